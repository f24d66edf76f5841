// The main character's creation and fix-up: its tuning and defaults, registration in the level's two
// slots and with the trigger boxes, the red hit flash, the shadow's render target, the leaf spheres,
// and a character destroyed at any point of its life.
#include "Game/CQFController.h"
#include "bDisplay/renderState.h"
#include "feCore/CFRenderParms.h"
#include "bMaths/quat.h"
#include "frRuntime/CFWorldNodeController.h"
#include "flight_support.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

// Needs nothing beyond the shared player fixture; each test decides for itself how far its
// characters are fixed up.
class PlayerCreation : public PlayerTest {};

TEST_F(PlayerCreation, TheControlProfileAndDefaultsAreTheTuningTable) {
  CPropMainCharacter* c = NewMainCharacter();
  const CCharacterControlProfile& p = c->m_xControlProfile;
  // Each row pairs a field's name with its live value, so a failure names the field. Integer
  // fields are cast to float to fit the one table.
  const struct {
    const char* field;
    float value, expected;
  } rows[] = {
      {"m_fMaxMovementSpeed", p.m_fMaxMovementSpeed, 9.0f},
      {"m_fMaxMovementAcceleration", p.m_fMaxMovementAcceleration, 2.0f},
      {"m_fMoveAnimScale", p.m_fMoveAnimScale, 0.46f},
      {"m_fJumpFloatLimit", p.m_fJumpFloatLimit, 0.24f},
      {"m_fSprintFloatLimit", p.m_fSprintFloatLimit, 0.75f},
      {"m_fJumpStrength", p.m_fJumpStrength, 11.5f},
      {"m_fDoubleJumpStrength", p.m_fDoubleJumpStrength, 11.5f},
      {"m_fJumpDriftAccelerationScale", p.m_fJumpDriftAccelerationScale, 1.0f},
      {"m_fTurnRate", p.m_fTurnRate, 0.15f},
      {"m_fSprintLeadUpTime60ths", p.m_fSprintLeadUpTime60ths, 28.0f},
      {"m_fSprintAccelerationScale", p.m_fSprintAccelerationScale, 10.0f},
      {"m_fSprintSpeedScale", p.m_fSprintSpeedScale, 2.0f},
      {"m_fSprintTurnRateScale", p.m_fSprintTurnRateScale, 0.15f},
      {"m_fSprintRecoilForce", p.m_fSprintRecoilForce, 20.0f},
      {"m_fUseTurningCircle", (float)p.m_fUseTurningCircle, 0.0f},
      {"m_fTurnCircleVelocityAdjust", p.m_fTurnCircleVelocityAdjust, 0.2f},
      {"m_fJumpUpThrust", p.m_fJumpUpThrust, -1.6f},
      {"m_fJumpDownThrust", p.m_fJumpDownThrust, -1.75f},
      {"m_fPickupCollectRadius", p.m_fPickupCollectRadius, 240.0f},
      {"m_fPickupAttractedRadius", p.m_fPickupAttractedRadius, 72.0f},
      {"m_fHitRecoilForce", p.m_fHitRecoilForce, 35.0f},
      {"m_fStartingHealth", p.m_fStartingHealth, 5.0f},
      {"m_fInvulnerableTime", p.m_fInvulnerableTime, 2.0f},
      {"m_fArmLength", p.m_fArmLength, 300.0f},
      {"m_fArmThrowAngle", p.m_fArmThrowAngle, 45.0f},
      {"m_fArmThrow", p.m_fArmThrow, 50.0f},
      {"m_fFullChargeTime", p.m_fFullChargeTime, 2.0f},
      {"m_fFullChargeHitPoints", p.m_fFullChargeHitPoints, 4.0f},
      {"m_fIceRayShotRate", p.m_fIceRayShotRate, 0.2f},
      {"m_fIceThawTime", p.m_fIceThawTime, 5.0f},
      {"m_fButtBounceLeadUpTime60ths", p.m_fButtBounceLeadUpTime60ths, 15.0f},
      {"m_fButtBounceLandTime60ths", p.m_fButtBounceLandTime60ths, 30.0f},
      {"m_fButtBounceAcceleration", p.m_fButtBounceAcceleration, 50.0f},
      {"m_fButtBounceMaxVelocity", p.m_fButtBounceMaxVelocity, 20.0f},
      // The character's own starting values.
      {"m_fHealth", c->m_fHealth, 5.0f},
      {"m_fFuel", c->m_fFuel, 100.0f},
      {"m_fSpeedScale", c->m_fSpeedScale, 1.0f},
      {"m_fSluggishScaleDown", c->m_fSluggishScaleDown, 4.0f},
      {"m_fWidthPercentage", c->m_fWidthPercentage, 100.0f},
      {"m_fMinimumTime", c->m_fMinimumTime, 10.0f},
      {"m_fLaserActiveTime", c->m_fLaserActiveTime, -1.0f},
      {"m_fLedgeGrabVerticalTolerance", c->m_fLedgeGrabVerticalTolerance, 0.02f},
      {"m_fHitFXTimer", c->m_fHitFXTimer, 0.3f},
      {"m_nCurrCostume", (float)c->m_nCurrCostume, -1.0f},
      {"m_bHeadlight", (float)c->m_bHeadlight, 1.0f},
      {"m_boInvulnerableFlash", (float)c->m_boInvulnerableFlash, 1.0f},
  };
  // Compared exactly, because a default has to be the very number in the row and not one near it.
  for (const auto& r : rows) EXPECT_EQ(r.value, r.expected) << r.field;
  // Kept out of the float table, where a value with all 32 bits set would be rounded.
  EXPECT_EQ(c->m_nMoveFlags, 0xFFFFFFFFu) << "every move";
  EXPECT_EQ(c->m_uCommonControlFlags, 0xC0000000u) << "movement and slowing enabled";
  EXPECT_EQ((int)c->m_eCurrentGameType, 5) << "not yet set up";
  // The last component of the orientation is the scalar part, which is 1 when there is no
  // rotation.
  EXPECT_EQ(c->m_xControlData.qOrientation[3], 1.0f);
  EXPECT_EQ(c->m_uGameObjectFlags.boCalculateHeight, 1u);
  // The starting angle has no single expected value, so only its range is checked, from 0 to a
  // full turn of two pi.
  EXPECT_GE(c->m_fCurrentShakeAngle, 0.0f);
  EXPECT_LE(c->m_fCurrentShakeAngle, 6.2831853f);
  // An index of -1 marks a sphere that is not registered with the leaves. Registration replaces it
  // with a slot number.
  EXPECT_EQ(c->m_xLeafCheckSphere.m_nIndex, -1);
  EXPECT_EQ(c->m_xImpactLeafCheckSphere.m_ePower, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  EXPECT_EQ(c->m_pxControlFlyingProfile, &defFlyingProfiles[0]);
  EXPECT_EQ(c->GetType(), EPROPBASE_MAIN_CHARACTER);
}

TEST_F(PlayerCreation, TheFirstFixupBindsAndRegistersTheCharacterAndRequestsMove) {
  // One more character than there are slots, so that the overflow case is covered too.
  CPropMainCharacter* c[3] = {NewMainCharacter(), NewMainCharacter(), NewMainCharacter()};
  // The first character's controller node holds the game's controller.
  CQFController pad;
  // Cleared beforehand so that the 1 found after the fix-up must have been set by it.
  pad.m_boUpdateRumble = 0;
  CFWorldNodeController padNode;
  // The node is placed directly as the tree's root, and the character's class refers to it by its
  // crc, so the lookup has exactly one node to find.
  padNode.controller = &pad;
  padNode.crc = 0xC0DEu;
  level->bsTreeRoot = &padNode;  // found by the entity class's fix-up
  Info(c[0])->controller.nodeCrc = padNode.crc;
  Info(c[0])->flyingLoopSound.attributeCRC = 0x1234;
  Info(c[0])->sprintingSound.attributeCRC = 0x5678;
  Info(c[0])->drivingProfileType = EPSEDRIVING_PROFILE_TYPE_DRIVING_PROFILE_TYPE_HOVERCRAFT;
  // The registration messages go to stderr, and capturing them is how the test sees which
  // characters were given a number.
  testing::internal::CaptureStderr();
  // The order matters: slots are handed out in the order of the fix-ups, so the first character
  // gets slot 0 and the third finds none left.
  for (CPropMainCharacter* m : c) m->PostLoadFixup(level, fFirstFixupPassNumber);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_globalData.m_axMainCharacters[0], c[0]);
  EXPECT_EQ(g_globalData.m_axMainCharacters[1], c[1]);
  EXPECT_NE(log.find("00000100 is main character 0"), std::string::npos) << log;
  // A full pair of slots is not an error for the third character. It goes without a number but is
  // still registered with the trigger boxes, as the count of three below shows.
  EXPECT_EQ(log.find("00000102 is main character"), std::string::npos) << "a third is not registered";
  EXPECT_NE(log.find("00000100 requests Move"), std::string::npos) << log;
  EXPECT_EQ(c[0]->Controller(), &pad);
  EXPECT_EQ(pad.m_boUpdateRumble, 1);
  // The fix-up only requests Move. The state becomes current at the first PostUpdate, further
  // down.
  EXPECT_EQ(c[0]->m_xStateSystem.m_nextState, &c[0]->m_xStates.xMove);
  EXPECT_EQ(c[0]->m_xFlyingSoundCRCS.m_nFlyingLoopCRC, 0x1234u);
  EXPECT_EQ(c[0]->m_nSprintSoundCRC, 0x5678u);
  EXPECT_EQ(c[0]->m_eVehicleProfile, 1);
  // All three registered for the checkpoint, deathbox and operator boxes.
  Util_CList& records = level->m_pxTriggerBoxManager->m_xCallbackData;
  // Has to stop the test on failure, because the first record is dereferenced next.
  ASSERT_EQ(records.GetNumEntries(), 3);
  const CTriggerCallBackData* first = static_cast<CTriggerCallBackData*>(records.GetFirst());
  // The three highest bits, one for each of the three kinds of box.
  EXPECT_EQ(first->exTriggerTypes.allFlags, 0xE0000000u);
  EXPECT_EQ(first->pxContext, c[0]);
  // The first PostUpdate applies Move.
  c[0]->PostUpdate();
  EXPECT_EQ(c[0]->m_xStateSystem.m_currentState, &c[0]->m_xStates.xMove);
  // Shut down, each leaves its slot and the trigger boxes.
  for (CPropMainCharacter* m : c) m->PreShutdown(fFirstShutdownPassNumber);
  EXPECT_EQ(g_globalData.m_axMainCharacters[0], nullptr);
  EXPECT_EQ(g_globalData.m_axMainCharacters[1], nullptr);
  EXPECT_EQ(records.GetNumEntries(), 0);
  // The controller and its node are locals of this test, so the links to them are cut before they
  // go out of scope and the level is torn down.
  padNode.controller = nullptr;
  level->bsTreeRoot = nullptr;
}

TEST_F(PlayerCreation, OnlyTheRedFlashStyleBuildsItsShellParameters) {
  const struct {
    EPSEMainCharacterHitReactStyle style;
    bool red;
  } rows[] = {{EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_ON_AND_OFF, false},
              {EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED, true},
              {EPSEMAIN_CHARACTER_HIT_REACT_STYLE_DISABLED, false}};
  for (const auto& r : rows) {
    CPropMainCharacter* c = NewMainCharacter();
    // The style has to be set before the fix-up, which reads it to decide whether to build the
    // parameters.
    Info(c)->hitReactStyle = r.style;
    FixUp(c);
    // Fixed up again, a character keeps one set.
    c->PostLoadFixup(level, fFirstFixupPassNumber);
    const CFRenderParms* parms = c->m_pxRedFlashRenderParms;
    EXPECT_EQ(parms != nullptr, r.red) << r.style;
    EXPECT_EQ(c->m_pxPreservedRenderParms, nullptr);
    // The remaining checks read the parameters, which exist for the red style alone.
    if (!parms) continue;
    EXPECT_EQ(parms->renderModes[0], BACTRENDERMODE_NORMAL);
    EXPECT_EQ(parms->renderModes[1], BACTRENDERMODE_SHELL);
    // The parameter entries go with the modes by index, so the shell's settings are found at 1,
    // next to the shell mode.
    const _TBActRenderMode_Shell& shell = parms->renderParms[1].shell;
    EXPECT_EQ(shell.thickness, 5.0f);
    EXPECT_EQ(shell.r, 255);
    EXPECT_EQ(shell.g, 32);
    EXPECT_EQ(shell.b, 32);
    EXPECT_EQ(shell.a, 0);
  }
}

TEST_F(PlayerCreation, APermanentShadowMakesTheSilhouetteTargetAndTheLeafSphereRegisters) {
  CPropMainCharacter* plain = NewMainCharacter();
  CPropMainCharacter* shadowed = NewMainCharacter();
  Info(shadowed)->shadow = EPSESHADOW_TYPE_SIMPLE_PERMANENT;
  Info(plain)->shadow = EPSESHADOW_TYPE_SIMPLE_TEMPORARY;
  // The plain character is fixed up first so that its movement sphere takes index 0, which is
  // checked below.
  FixUp(plain);
  FixUp(shadowed);
  EXPECT_EQ(plain->m_pxRenderTarget, nullptr);
  ASSERT_NE(shadowed->m_pxRenderTarget, nullptr);
  // The pointer is kept to tell, after the repeated pass, whether the target is still the same
  // object.
  const _TBRenderTarget* t = shadowed->m_pxRenderTarget;
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 64);
  // Colour without depth: the target has 32 bits of colour, 0 bits of depth and no depth data.
  EXPECT_EQ(t->rgbDepth, 32);
  EXPECT_EQ(t->zDepth, 0);
  EXPECT_EQ(t->flags, 1u);
  EXPECT_EQ(t->zData, nullptr);
  // A second last pass keeps the one target.
  shadowed->PostLoadFixup(level, fLastFixupPassNumber);
  EXPECT_EQ(shadowed->m_pxRenderTarget, t);
  // Each movement sphere is registered once, with the tuning of the table.
  EXPECT_EQ(leaves->m_nNumSpheres, 2);
  const CLeafCheckSphere& s = plain->m_xLeafCheckSphere;
  EXPECT_EQ(s.m_nIndex, 0);
  EXPECT_EQ(s.m_fRadius, 120.0f);
  EXPECT_EQ(s.m_fVelXZBlowMul, 0.07f);
  EXPECT_EQ(s.m_fKickupRandomThreshold, 40.0f);
  EXPECT_EQ(s.m_boBlast, 0);
  // Compares addresses and not coordinates: the sphere points at the node's position, so it
  // follows the character without being updated.
  EXPECT_EQ(s.m_pfPos, plain->transform->position) << "without a body, the node's place";
  EXPECT_EQ(plain->m_xImpactLeafCheckSphere.m_nIndex, -1) << "the impact sphere waits for a landing";
  EXPECT_EQ(plain->m_xImpactLeafCheckSphere.m_fSpeed, 40.0f);
  EXPECT_EQ(plain->m_xImpactLeafCheckSphere.m_boBlast, 1);
}

TEST_F(PlayerCreation, TheImpactSphereIsAddedOnceUntilItExpires) {
  CPropMainCharacter* c = NewMainCharacter();
  FixUp(c);
  c->AddImpactLeafSphere(PLAYER_LEAVES_LAND_LIFETIME, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  // Asks for a different lifetime and power while the first sphere is still alive. The checks
  // below show that this call changes nothing.
  c->AddImpactLeafSphere(PLAYER_LEAVES_BUTTBOUNCE_LIFETIME, EPSELEAF_BLOWING_POWER_NONE);
  const CLeafCheckSphere& s = c->m_xImpactLeafCheckSphere;
  // Index 0 is held by the movement sphere from the fix-up, so the impact sphere comes next.
  EXPECT_EQ(s.m_nIndex, 1);
  EXPECT_EQ(s.m_fLifetime, 5.0f) << "the first sphere's lifetime";
  EXPECT_EQ(s.m_ePower, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT) << "and power";
  EXPECT_EQ(s.m_fRadius, 0.0f);
  EXPECT_EQ(leaves->m_nNumSpheres, 2);
}

TEST_F(PlayerCreation, ACharacterDestroyedAtAnyPointOfItsFixupReleasesEachThingOnce) {
  // AddressSanitizer catches a release made twice.
  for (int passes = -1; passes <= fLastFixupPassNumber; ++passes) {
    // Built by hand because the loop deletes the character itself, and it must not be released a
    // second time elsewhere.
    CPropMainCharacter* c = new ("File", 0, 0x1001) CPropMainCharacter();
    c->InitNode();
    c->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
    // This style and the permanent shadow below turn on the optional allocations, the flash
    // parameters and the render target, so there is something to release twice if the shutdown and
    // the destructor both tried.
    static_cast<CECMainCharacter*>(c->entityClass)->hitReactStyle = EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED;
    static_cast<CECMainCharacter*>(c->entityClass)->shadow = EPSESHADOW_TYPE_SIMPLE_PERMANENT;
    for (int pass = 0; pass <= passes; ++pass) c->PostLoadFixup(level, pass);
    c->PreShutdown(fFirstShutdownPassNumber);
    delete c;
  }
  // A slot still filled would point at a deleted character.
  for (CPropMainCharacter* slot : g_globalData.m_axMainCharacters) EXPECT_EQ(slot, nullptr);
}

// Built on the flight fixture because these tests need its spline, its effects and its ready-made
// player.
class PlayerRegistration : public flighttest::FlightLevel {};

TEST_F(PlayerRegistration, AFlyingLevelSwitchesTheHeadlightOffAndTheSecondCharacterWearsItsFirstCostume) {
  playerClass->headlightEffect.nodePtr = NewEffect("headlight");
  const struct {
    EPSEGameType level;
    EPSEMainCharacterControlType control;
    // The first and third rows differ in the level alone, which shows that the level decides the
    // headlight. The second and third differ in the character alone, which decides the costume.
    int headlight, costume;
  } rows[] = {{EPSEGAMETYPE_FLYING, EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 0, -1},
              {EPSEGAMETYPE_PLATFORM, EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, 1, 0},
              {EPSEGAMETYPE_PLATFORM, EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 1, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.level << " " << r.control);
    level->m_eGameType = r.level;
    playerClass->controlType = r.control;
    // The rows share one player, so both fields go back to their creation defaults before it is
    // registered.
    player->m_bHeadlight = 1;
    player->m_nCurrCostume = -1;
    player->RegisterResourceClients(level, 0, 0);
    EXPECT_EQ(player->m_bHeadlight, r.headlight);
    EXPECT_EQ(player->m_nCurrCostume, r.costume);
    // Pairs with the registration above, so that the next row starts from an unregistered player.
    player->UnregisterResourceClients();
  }
}

TEST_F(PlayerRegistration, ASideOnLevelsLastFixupStartsTheCharacterAtTheTracksStart) {
  level->m_eGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  level->m_px2_5DTrackSpline = travel;
  // The track's time and the character's place are both moved off the start, so that the last
  // fix-up has something to put right.
  travel->ResetSplineTime(30.0f);
  player->transform->position[0] = 999.0f;
  player->PostLoadFixup(level, fLastFixupPassNumber);
  EXPECT_EQ(player->m_pxSplineTravelManager, travel);
  EXPECT_NE(travel->m_fTValue, 30.0f) << "the track back at its start";
  // Filled by the call below from the track itself, so the test does not depend on the numbers of
  // the fixture's spline.
  float start[4] = {0, 0, 0, 1}, along[4] = {0, 0, 0, 1};
  travel->GetCurrentSplinePosition(start, along);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(player->transform->position[k], start[k]) << "at the track's start, " << k;
    EXPECT_FLOAT_EQ(player->m_vLastSplinePos[0][k], start[k]);
    // Both entries of the history get the same place, so the first frame sees no movement between
    // them.
    EXPECT_FLOAT_EQ(player->m_vLastSplinePos[1][k], start[k]);
    EXPECT_FLOAT_EQ(player->m_vLastSplineOri[1][k], player->m_vLastSplineOri[0][k]);
    EXPECT_FLOAT_EQ(player->transform->orientation[k], along[k]) << "facing along it";
  }
  float direction[4];
  // The orientation history holds a direction and not a quaternion, so the track's rotation is
  // converted before the two are compared.
  bmVanillaQuatToDirection(direction, along, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(player->m_vLastSplineOri[0][k], direction[k], 1e-6f);
  // Takes the borrowed spline off the level again before the fixture tears both down.
  level->m_px2_5DTrackSpline = nullptr;
}

}  // namespace
