/*
 * Builds the player's character, ties it to its level and draws its shadow picture. The
 * constructor registers the states with the state system; the load passes then find the settings,
 * controller and trigger manager, and PreShutdown and the destructor release what was taken.
 * Drawing, hold and cutscene calls go to the base class first and then to the current state.
 * DrawShadowSilhouette renders the actor into a private target, which SwapShadowTextureCallback
 * binds in place of the decal system's shadow texture. The global main-character slots tell that
 * callback whether its character still exists.
 */
#include "CPropMainCharacter.h"

#include <stdio.h>
#include <string.h>

#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameOptions.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CQFController.h"
#include "Game/CStringCRC.h"
#include "LevelObjects/CSplineManager.h"
#include "bCollision/body.h"
#include "Effects/CDecalSystemBase.h"
#include "bActor/actorInstance.h"
#include "bActor/actorShader.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

// The leaf spheres: the movement sphere and the impact sphere of a landing.
const float PLAYER_LEAVES_RADIUS = 120.0f;
// LastFixup copies the values without BUTTBOUNCE in their names into m_xLeafCheckSphere and those
// with it into m_xImpactLeafCheckSphere. The two lifetimes are not part of that set-up, as
// AddImpactLeafSphere takes a lifetime with each call.
const float PLAYER_LEAVES_VEL_XZ_BLOW_FACTOR = 0.07f;
const float PLAYER_LEAVES_VEL_Y_BLOW_FACTOR = 0.2f;
const float PLAYER_LEAVES_VEL_XZ_KICKUP_FACTOR = 1.5f;
const float PLAYER_LEAVES_VEL_Y_KICKUP_BASE = 1.0f;
const float PLAYER_LEAVES_VEL_Y_KICKUP_RAND = 0.5f;
const float PLAYER_LEAVES_VEL_XZ_KICKUP_RAND = 0.1f;
const float PLAYER_LEAVES_KICKUP_SPEED_THRESHOLD = 2.0f;
const float PLAYER_LEAVES_KICKUP_RAND_THRESHOLD = 40.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_SPEED = 40.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_BLOW_FACTOR = 0.5f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_BLOW_FACTOR = 0.6f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_KICKUP_FACTOR = 5.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_KICKUP_BASE = 3.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_KICKUP_RAND = 1.5f;
const float PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_KICKUP_RAND = 0.1f;
const float PLAYER_LEAVES_BUTTBOUNCE_KICKUP_SPEED_THRESHOLD = 0.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_KICKUP_RAND_THRESHOLD = 40.0f;
const float PLAYER_LEAVES_LAND_LIFETIME = 5.0f;
const float PLAYER_LEAVES_BUTTBOUNCE_LIFETIME = 18.0f;

// The main character's collision group; the red hit flash's shell; the silhouette's render target.
static const float kRedFlashShellThickness = 5.0f;
// Used for both width and height. DrawShadowSilhouette reads the viewport size from the target
// itself, so a change here needs no second edit there.
static const int kShadowTargetSize = 64;
// The bonus entries that swap the hit effect and the flying gun's sound; the level of the latter.
static const int kBonusAltHitEffect = 1, kBonusDuckGun = 6, kDuckGunMajorLevel = 6;
// Body flags of the game types: a car's, and the still body of a flying level.
static const unsigned int kBodyFlagDriving = 0x800, kBodyFlagFlying = 0x100;
// The top three trigger types: checkpoint, deathbox and operator.
static const unsigned int kCharacterTriggerTypes = 0xE0000000u;
// Moves and common control flags (the first the most significant bit).
static const unsigned int kAllMoves = 0xFFFFFFFFu;
// Bits 31 and 30. The constructor sets both, which makes m_uCommonControlFlags start at
// 0xC0000000.
static const unsigned int kControlEnableMovement = 0x80000000u, kControlEnableSlowing = 0x40000000u;

// The values are matched to the fields of CCharacterControlProfile by position alone. A field
// added or moved in the middle of that struct shifts each later number to the wrong field, often
// without a compile error.
static const CCharacterControlProfile kDefaultControlProfile = {
    9.0f,   2.0f,  0.46f, 0.24f, 0.75f, 11.5f, 11.5f, 1.0f,   0.15f, 28.0f, 10.0f, 2.0f,  0.15f, 20.0f, 0,    0.2f,  -1.6f,
    -1.75f, 240.0f, 72.0f, 35.0f, 5.0f, 2.0f, 300.0f, 45.0f, 50.0f, 2.0f, 4.0f, 0.2f, 5.0f, 15.0f, 30.0f, 50.0f, 20.0f};

// Writes four floats, so v must have room for four. As a quaternion, 0, 0, 0, 1 is the identity;
// as a position it is the origin.
static void SetVector(float* v, float x, float y, float z, float w) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }

/// Whether the level (the running one when the world is not a game level) is a driving level.
static bool IsLevelOfType(CFMode_World* i_pxWorld, EPSEGameType i_eType) {
  // The cast gives null both for a null world and for a world of another class, so either case
  // falls back to the running level. With no running level the answer is false.
  const CGameMode_World* level = dynamic_cast<CGameMode_World*>(i_pxWorld);
  if (!level) level = g_globalData.m_pxCurrentLevel;
  return level && level->m_eGameType == i_eType;
}

static bool IsDrivingLevel(CFMode_World* i_pxWorld) { return IsLevelOfType(i_pxWorld, EPSEGAMETYPE_DRIVING); }

// Reads no level data; that waits for the load passes. The shake angle starts at a random point of
// the circle: the draw is multiplied by two pi over 32767, so a draw of 16384 gives about 3.14,
// half a turn.
CPropMainCharacter::CPropMainCharacter()
    : m_pxRenderTarget(nullptr),
      m_boShadowCallbackSet(0),
      m_fSweatTimer(0.0f),
      m_xStateSystem(this),
      m_eCurrentGameType(MAIN_CHARACTER_GAME_TYPE_NOT_SET),
      m_eMoveState(EPROPCHARACTERMOVESTATE_STANDING),
      m_fInvulnerable(0.0f),
      m_boInvulnerableFlash(1),
      m_bBubbleTrail(0),
      m_nCurrCostume(-1),
      m_boUpdateLevelStartActions(0),
      m_pxRedFlashRenderParms(nullptr),
      m_pxPreservedRenderParms(nullptr),
      m_xControlProfile(kDefaultControlProfile),
      m_pxControlFlyingProfile(&defFlyingProfiles[0]),
      m_nFlyingControlSet(0),
      m_fAirTimeSeconds(0.0f),
      m_fLastShotTime(0.0f),
      m_fGunTemperature(0.0f),
      m_boGunOverheat(0),
      m_fFlyRoll(0.0f),
      m_fFuel(100.0f),
      m_bFlipYAxis(0),
      m_fFlyCatchupDistance(0.0f),
      m_fFlyBackwards(defFlyingProfiles[0].m_fFlyingBackwards),
      m_fSpeedScale(1.0f),
      m_fFlightHitTimer(0.0f),
      m_fCurrBounceVel(0.0f),
      m_boApplyBounce(0),
      m_boRecoil(0),
      m_fRecoilTime(0.0f),
      m_eHoldMoveState(0),
      m_bHeld(0),
      m_nForceInvisible(0),
      m_nReadyToSaveCount(0),
      m_bHeadlight(1),
      m_nHeadlightType(0),
      m_fSluggishScaleDown(4.0f),
      m_boStartTeleport(0),
      m_nMoveFlags(kAllMoves),
      m_uCommonControlFlags(kControlEnableMovement | kControlEnableSlowing),
      m_fFlyTilt(0.0f),
      m_fFlightPitchAdjustDeg(0.0f),
      m_nFlyReset(0),
      m_pLastCallback(nullptr),
      m_pLastContactCallback(nullptr),
      m_bGodMode(0),
      m_boInfiniteLives(0),
      m_pxSplineCamera(nullptr),
      m_pxSplineTravelManager(nullptr),
      m_boEnableShooting(0),
      m_nCountdownSoundStep(0),
      m_boStopPlayerBackWalking(0),
      m_fWidthPercentage(100.0f),
      m_fHeightPercentage(100.0f),
      m_afMessageTimeLeft{},
      m_uFlightEffects(0),
      m_fShakeLevel(0.0f),
      m_fRollLevel(0.0f),
      m_bLaserEye(0),
      m_pxLaserSource(nullptr),
      m_fLaserActiveTime(-1.0f),
      m_pxLaserTransform(new ("File", 0, 0x1001) CFTransform(0u)),
      m_boLaserActive(0),
      m_xWarningFlags(0),
      m_fHorizVelocity(0.0f),
      m_fSplineTime(0.0f),
      m_fMinimumTime(10.0f),
      m_nLastXControlDirection(0),
      m_fCurrSkidSpeed(0.0f),
      m_fSkidSpeed(0.0f),
      m_fLastSplinePosTime{0.0f, 0.0f},
      m_boInContactWithWall(0),
      m_boWallContactFront(0),
      m_boDebug2_5DSpline(0),
      m_pxBunletBossNode(nullptr),
      m_boLaunched(0),
      m_fLaunchCycle(0.0f),
      m_fLandTime(0.0f),
      m_fDistance(0.0f),
      m_boSaveMinimum(0),
      m_boUseJumpCamera(0),
      m_boIncontactWithPlatform(0),
      m_eVehicleProfile(0),
      m_fLedgeGrabVerticalTolerance(0.02f),
      m_pxAnimationActorResource(nullptr),
      m_xFlyingSoundCRCS{},
      m_nSprintSoundCRC(0),
      m_fHitFXTimer(0.3f),
      m_boUpdateHitFXTimer(0),
      m_fShakeDuration(0.0f),
      m_fCurrentShakeAngle((float)bmVanillaRand() * (6.2831853f / 32767.0f)),
      m_xControlData{},
      m_pxController(nullptr) {
  // The states in member order: named, and listed in the system in that order.
  struct {
    // A new state needs a row here and a higher MAIN_CHARACTER_STATE_COUNT. Too many rows fail to
    // compile, but too few leave null pointers at the end, and the loop below would call Setup
    // through them.
    Util_CState* state;
    const char* name;
  } const states[MAIN_CHARACTER_STATE_COUNT] = {
      {&m_xStates.xMove, "Move"},
      {&m_xStates.xJump, "Jump"},
      {&m_xStates.xButtBounce, "ButtBounce"},
      {&m_xStates.xSprint, "Sprint"},
      {&m_xStates.xFly, "Fly"},
      {&m_xStates.xStall, "Stall"},
      {&m_xStates.xDeath, "Death"},
      {&m_xStates.xDrive, "Drive"},
      {&m_xStates.xOperate, "Operate"},
      {&m_xStates.xGiantNimbrel, "GiantNimbrel"},
      {&m_xStates.xAttack, "Attack"},
      {&m_xStates.xStretchArms, "StretchArms"},
      {&m_xStates.xPuff, "Puff"},
      {&m_xStates.xGiantHit, "GiantHit"},
      {&m_xStates.xHit, "Hit"},
      {&m_xStates.xGrab, "Grab"},
      {&m_xStates.xTrip, "Trip"},
      {&m_xStates.xTeleport, "Teleport"},
      {&m_xStates.xMiniGame_Ownership, "MiniGame_Ownership"},
      {&m_xStates.xMiniGame_WakeyShakey, "MiniGame_WakeyShakey"},
      {&m_xStates.xMiniGame_SneakySneaky, "MiniGame_SneakySneaky"},
      {&m_xStates.xMiniGame_TrainStopers, "MiniGame_TrainStopers"},
      {&m_xStates.xShrinkRay, "ShrinkRay"},
  };
  // Setup gives the state its name and its owning system. FirstFixup later walks the system's list
  // and logs these names.
  for (const auto& s : states) s.state->Setup(s.name, &m_xStateSystem);
  m_fHealth = 5.0f;
  for (float* v : {m_vMovementVelocity60ths, m_vAdditionalMotion, m_vAdditionalVelocity60ths, m_vRecoilImpactPoint,
                   m_vHoldVelocity, m_vHoldInputVelocity, m_vHoldExtraVelocity, m_vCurrentOrientation,
                   m_vLastSplinePos[0], m_vLastSplinePos[1], m_vLastSplineOri[0], m_vLastSplineOri[1]})
    SetVector(v, 0.0f, 0.0f, 0.0f, 1.0f);
  m_xSkidLevel.Init(0.0f, 0.0f, 0.05f);
  // Facing +Z with +Y up: the identity orientation.
  SetVector(m_xControlData.qOrientation, 0.0f, 0.0f, 0.0f, 1.0f);
  m_uGameObjectFlags.boCalculateHeight = 1;
}

// Runs in the last shutdown pass and again in the destructor; the second run finds nothing left to
// clear. The loop takes the slots by reference, because a copy of the pointer would leave the
// global array unchanged.
void CPropMainCharacter::ClearMainCharacterSlots() {
  for (CPropMainCharacter*& slot : g_globalData.m_axMainCharacters)
    if (slot == this) slot = nullptr;
}

CPropMainCharacter::~CPropMainCharacter() {
  // A character deleted without its shutdown passes leaves no slot pointing at it.
  ClearMainCharacterSlots();
  // Nor a leaf sphere the leaf manager would still age or read.
  if (CLeafManager* leaves = g_globalData.m_pxLeafManager) {
    // The impact sphere joins the manager on demand and may never have been added, so
    // RemoveCheckSphere has to accept a sphere it does not hold.
    leaves->RemoveCheckSphere(&m_xLeafCheckSphere);
    leaves->RemoveCheckSphere(&m_xImpactLeafCheckSphere);
  }
  if (m_pxLaserTransform) m_pxLaserTransform->Release(EFREFTYPE_HARD);
  m_pxLaserTransform = nullptr;
  if (m_pxRedFlashRenderParms) m_pxRedFlashRenderParms->Release();
  m_pxRedFlashRenderParms = nullptr;
  // The shadow texture may still carry this character as its callback context. The slots were
  // cleared first, so SwapShadowTextureCallback turns the context down before it would read the
  // deleted target.
  if (m_pxRenderTarget) bdDeleteRenderTarget(m_pxRenderTarget);
  m_pxRenderTarget = nullptr;
  DeleteGameTypeData(1);
}

// Gives null when there is no entity class or when it is of another kind, so callers test the
// result before use. Each call repeats the cast, which is why the longer methods keep the pointer
// in a local.
CECMainCharacter* CPropMainCharacter::MainCharacterInfo() const {
  return entityClass ? dynamic_cast<CECMainCharacter*>(entityClass) : nullptr;
}

// Answers by pointer identity: a different transform at the same place does not count. Missing
// settings, a null transform, a conductor node that is not a group and a group without an array
// all give 0.
int CPropMainCharacter::OwnsConductorTransform(CFTransform* i_pxTransform) const {
  const CECMainCharacter* info = MainCharacterInfo();
  CFWorldNode* node = info && i_pxTransform ? info->electricityConductorGroup.Node() : nullptr;
  const CFWorldNodeGroup* group = node ? dynamic_cast<const CFWorldNodeGroup*>(node) : nullptr;
  if (!group || !group->nodePtrs) return 0;
  // Both limits apply, so a count beyond the array cannot read past it: with firstFreeItem 5 and
  // maxGroupItems 4 the loop visits 0 to 3. Entries inside the range may still be null.
  for (int i = 0; i < group->firstFreeItem && i < group->maxGroupItems; ++i) {
    const CFWorldNode* member = group->nodePtrs[i];
    if (member && member->transform == i_pxTransform) return 1;
  }
  return 0;
}

// A character without main-character settings counts as the Quillfin platform type, so code that
// tests for that type, such as the arm drawing, also runs for it.
EPSEMainCharacterControlType CPropMainCharacter::ControlType() const {
  const CECMainCharacter* info = MainCharacterInfo();
  return info ? info->controlType : EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN;
}

CFController* CPropMainCharacter::Controller() const { return m_pxController ? m_pxController->controller : nullptr; }

// Null stands for no controller, no channel table, or an index at or past the active count. i
// counts from 0: with 4 active inputs, 3 is the last index that can give a channel.
const _TBIInputChannel* CPropMainCharacter::InputChannel(int i) const {
  const CFController* pad = Controller();
  return pad && pad->channels && i < pad->fNoofActiveInputs ? pad->channels[i] : nullptr;
}

// --- Life cycle -----------------------------------------------------------------------------------------

void CPropMainCharacter::ParseNode(CFMode_World* i_pxWorld) {
  // The base parses first, and the body is looked up after that. Without a body the method stops,
  // leaving collisionGroups as the base set it.
  CPropCharacter::ParseNode(i_pxWorld);
  _TBBody* body = Body();
  if (!body) return;
  // The groups are stored in the node's own field and also pushed into the body's collision node
  // when there is one. Both must name the same groups.
  collisionGroups = MAIN_CHARACTER_COLLISION_GROUPS;
  if (body->cNode)
    bcCollisionNodeSetCollisionGroups(body->cNode, (int)0xFFFF0000, MAIN_CHARACTER_COLLISION_GROUPS, (int)0xFFFF0000,
                                      MAIN_CHARACTER_COLLISION_GROUPS, 1, 1);
}

void CPropMainCharacter::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropBase::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  if (IsLevelOfType(worldPtr, EPSEGAMETYPE_FLYING)) SwitchHeadlight(0, -1);
  // Paired with GlobalShutdown in the last pass of PreShutdown, which makes the same driving-level
  // test. Change both conditions together, or the calls no longer balance.
  if (!IsDrivingLevel(worldPtr)) m_xStates.xStretchArms.GlobalInit();
  if (ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE) m_xStates.xAttack.SetCostume(0);
}

// The base goes first in every pass, so the two steps here work on a node it has already handled.
// If the first and last pass numbers are equal, FirstFixup still runs before LastFixup.
void CPropMainCharacter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) FirstFixup(i_pxWorld);
  if (i_nFixupPass == fLastFixupPassNumber) LastFixup(i_pxWorld);
}

void CPropMainCharacter::FirstFixup(CFMode_World* i_pxWorld) {
  CECMainCharacter* info = MainCharacterInfo();
  CGameMode_World* level = dynamic_cast<CGameMode_World*>(i_pxWorld);
  // Null when there are no settings, when they name no controller, or when the node is of another
  // class. Controller() and InputChannel() then give null as well.
  m_pxController = info ? dynamic_cast<CFWorldNodeController*>(info->controller.Node()) : nullptr;
  if (CQFController* controller = dynamic_cast<CQFController*>(Controller())) controller->m_boUpdateRumble = 1;
  m_eCurrentGameType = MAIN_CHARACTER_GAME_TYPE_NOT_SET;
  // The states, as listed, for the log.
  char states[MAIN_CHARACTER_STATE_COUNT * 24] = "";
  // Each entry is a space and a name, and the loop stops unless more than 24 bytes are left. The
  // longest names have 21 characters, so with the space and the terminator they take 23 bytes and
  // fit. The walk ends at the list's own head as well as at null, since the head is not a state.
  size_t used = 0;
  for (Util_CListEntry* e = m_xStateSystem.GetFirst(); e && e != &m_xStateSystem.m_head && used + 24 < sizeof states;
       e = e->m_next)
    used += (size_t)snprintf(states + used, sizeof states - used, " %s", static_cast<Util_CState*>(e)->m_name);
  bkPrintf("CPropMainCharacter: %08x has %d states:%s\n", crc, m_xStateSystem.GetNumEntries(), states);
  // Move is requested first whatever the level's game type; no other state is chosen here.
  m_xStateSystem.ChangeToState(&m_xStates.xMove);
  bkPrintf("CPropMainCharacter: %08x requests %s\n", crc, m_xStates.xMove.m_name);
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (info && progress && progress->m_axBonusItemSelections[kBonusAltHitEffect].boEffectSelected && level)
    if (CFWorldNode* alt = level->FindNode("Tobble Hit Alt", nullptr, 0)) {
      // This changes the settings object itself, so every later reader of hitFX1 gets the
      // alternative effect. The sector mark is cleared along with it, because the reference now
      // holds a plain node. If the level has no node of that name, the configured effect stays.
      info->hitFX1.nodePtr = alt;
      info->hitFX1.isSector = 0;
    }
  SetCollisionCallback(CommonCollisionCallback);
  // Releasing the old set first lets this pass run twice without leaking one. With a hit style
  // other than the red flash the pointer stays null.
  if (m_pxRedFlashRenderParms) m_pxRedFlashRenderParms->Release();
  m_pxRedFlashRenderParms = nullptr;
  if (info && info->hitReactStyle == EPSEMAIN_CHARACTER_HIT_REACT_STYLE_FLASH_RED) {
    m_pxRedFlashRenderParms = new ("File", 0, 0x1001) CFRenderParms();
    m_pxRedFlashRenderParms->SetRenderMode_Normal(0);
    // The shell goes into layer 1, over the normal drawing in layer 0: 5 units thick and coloured
    // 255, 32, 32.
    m_pxRedFlashRenderParms->SetRenderMode_Shell(1, kRedFlashShellThickness, 255, 32, 32, 0);
  }
  m_pxPreservedRenderParms = nullptr;
  if (level) {
    // The character may gain one of the global slots through this call. The loop after it logs
    // which one, and logs nothing if the character is in neither.
    level->AddMainCharacter(this);
    for (int slot = 0; slot < 2; ++slot)
      if (g_globalData.m_axMainCharacters[slot] == this) bkPrintf("CPropMainCharacter: %08x is main character %d\n", crc, slot);
  }
  if (_TBBody* body = Body()) body->horizontalNormalThreshold = 0.7f;
  // The callback record is filled completely before it is registered. It is a member handed over
  // by address, and the first shutdown pass unregisters it by that same address.
  xCallbackData.exTriggerTypes.allFlags = kCharacterTriggerTypes;
  xCallbackData.pxCallback = InTriggerBoxCallback;
  xCallbackData.pxTargetNode = this;
  xCallbackData.pxContext = this;
  if (level && level->m_pxTriggerBoxManager) level->m_pxTriggerBoxManager->RegisterTriggerCallback(&xCallbackData);
  // Without settings the sound CRCs and the vehicle profile keep the zeros from the constructor.
  if (!info) return;
  m_xFlyingSoundCRCS.m_nFlyingFiringCRC = info->flyingFiringSound.attributeCRC;
  // Has to follow the copy from the settings, which would otherwise overwrite the replacement.
  // Both the bonus selection and the level's major number, 6, must match; in other levels the
  // configured firing sound stays.
  if (level && progress && progress->m_axBonusItemSelections[kBonusDuckGun].boEffectSelected) {
    const CECWorldSector* settings = level->GetWorldSectorSettings();
    if (settings && CGameProgress::ConvertLevelReferenceToLevelMajorName(settings->levelReferenceName) == kDuckGunMajorLevel)
      m_xFlyingSoundCRCS.m_nFlyingFiringCRC = g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_DUCK_GUN);
  }
  m_xFlyingSoundCRCS.m_nFlyingLoopCRC = info->flyingLoopSound.attributeCRC;
  m_xFlyingSoundCRCS.m_nFlyingMoveLoopCRC = info->flyingMoveLoopSound.attributeCRC;
  m_xFlyingSoundCRCS.m_nFlyingOutOfFuelLoopCRC = info->flyingOutOfFuelSound.attributeCRC;
  m_xFlyingSoundCRCS.m_nFlyingMoveReleaseCRC = info->flyingMoveReleaseSound.attributeCRC;
  m_xFlyingSoundCRCS.m_nFlyingStartEngineCRC = info->flyingEngineStartSound.attributeCRC;
  m_xFlyingSoundCRCS.m_nFlyingStallAlarmCRC = info->flyingStallAlarmSound.attributeCRC;
  m_nSprintSoundCRC = info->sprintingSound.attributeCRC;
  m_eVehicleProfile = info->drivingProfileType;
}

// Ten floats stand in a row, so two swapped arguments compile without complaint; keep the order
// when editing a call. Position, velocity, blowing power and lifetime are not set here and are
// left to the callers.
static void SetUpLeafSphere(CLeafCheckSphere& s, float radius, float speed, float xzBlow, float yBlow, float xzKickup,
                            float yKickupBase, float yKickupRand, float xzKickupRand, float speedThreshold,
                            float randThreshold, int blast) {
  s.m_fRadius = radius, s.m_fSpeed = speed;
  s.m_fVelXZBlowMul = xzBlow, s.m_fVelYBlowMul = yBlow;
  s.m_fVelXZKickupMul = xzKickup, s.m_fVelYKickupBase = yKickupBase, s.m_fVelYKickupRand = yKickupRand;
  s.m_fVelXZKickupRand = xzKickupRand;
  s.m_fKickupSpeedThreshold = speedThreshold, s.m_fKickupRandomThreshold = randThreshold;
  s.m_boBlast = blast;
}

// Does the set-up that depends on the game type, then prepares the leaf spheres and the shadow
// target.
void CPropMainCharacter::LastFixup(CFMode_World* i_pxWorld) {
  CGameMode_World* level = dynamic_cast<CGameMode_World*>(i_pxWorld);
  _TBBody* body = Body();
  m_pxAnimationActorResource = actorResource;
  // Unlike IsLevelOfType, this does not fall back to the running level. A world that is not a game
  // level gives the type NONE, and the branches by type below are passed over.
  const EPSEGameType type = level ? level->m_eGameType : EPSEGAMETYPE_NONE;
  if (type == EPSEGAMETYPE_2_5D_PLATFORM) SetVector(m_vLastVel, 0.0f, 0.0f, 0.0f, 1.0f);
  if (type == EPSEGAMETYPE_DRIVING && body) bcBodySetFlags(body, kBodyFlagDriving, kBodyFlagDriving);
  if (type == EPSEGAMETYPE_FLYING && body) bcBodySetFlags(body, kBodyFlagFlying, kBodyFlagFlying);
  if (type == EPSEGAMETYPE_PLATFORM || type == EPSEGAMETYPE_2_5D_PLATFORM) {
    SetCharacter(1, 1, 1, 1);
    if (character) {
      SetVector(character->inputVelocity, 0.0f, 0.0f, 0.0f, 1.0f);
      SetVector(character->originalInputVelocity, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    // A 2.5D character starts where the track starts, facing along it.
    if (type == EPSEGAMETYPE_2_5D_PLATFORM && level) m_pxSplineTravelManager = level->m_px2_5DTrackSpline;
    if (type == EPSEGAMETYPE_2_5D_PLATFORM && m_pxSplineTravelManager) {
      m_pxSplineTravelManager->ResetSplineTime(-1.0f);
      float position[4] = {0.0f, 0.0f, 0.0f, 1.0f}, orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      m_pxSplineTravelManager->GetCurrentSplinePosition(position, orientation);
      memcpy(m_vLastSplinePos[0], position, sizeof m_vLastSplinePos[0]);
      // The stored orientation is a direction vector made from the track's quaternion, although
      // the name suggests the quaternion itself. TeleportToPoint below still receives the
      // quaternion.
      bmVanillaQuatToDirection(m_vLastSplineOri[0], orientation, nullptr);
      // Entry 1 becomes a copy of entry 0, so the two remembered track points show no movement at
      // the start.
      memcpy(m_vLastSplinePos[1], m_vLastSplinePos[0], sizeof m_vLastSplinePos[0]);
      memcpy(m_vLastSplineOri[1], m_vLastSplineOri[0], sizeof m_vLastSplineOri[0]);
      TeleportToPoint(position, orientation, nullptr);
    }
  }
  // Tested apart from the platform branch, because any game type whose node has a character gets
  // these two values.
  if (character) {
    character->velocityLerpFactor60th = 0.9f;
    character->groundContactDelay = 3;
  }
  SetUpLeafSphere(m_xLeafCheckSphere, PLAYER_LEAVES_RADIUS, 0.0f, PLAYER_LEAVES_VEL_XZ_BLOW_FACTOR,
                  PLAYER_LEAVES_VEL_Y_BLOW_FACTOR, PLAYER_LEAVES_VEL_XZ_KICKUP_FACTOR, PLAYER_LEAVES_VEL_Y_KICKUP_BASE,
                  PLAYER_LEAVES_VEL_Y_KICKUP_RAND, PLAYER_LEAVES_VEL_XZ_KICKUP_RAND,
                  PLAYER_LEAVES_KICKUP_SPEED_THRESHOLD, PLAYER_LEAVES_KICKUP_RAND_THRESHOLD, 0);
  m_xLeafCheckSphere.m_ePower = EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT;
  // The sphere holds pointers to the live velocity and position, so it follows the character
  // without being updated each frame. It must therefore leave the leaf manager before the
  // character's memory goes, which the destructor sees to.
  m_xLeafCheckSphere.m_pfVel = movingTransform ? movingTransform->velocityPer60th : nullptr;
  m_xLeafCheckSphere.m_pfPos = transform ? transform->position : nullptr;
  if (body) {
    body->maxMeshContactPoints = 4;
    // Replaces the transform's position set just above; the transform serves as the source when
    // there is no body.
    m_xLeafCheckSphere.m_pfPos = body->position;
  }
  // Prepared here but not handed to the leaf manager; AddImpactLeafSphere does that when an impact
  // needs it.
  SetUpLeafSphere(m_xImpactLeafCheckSphere, 0.0f, PLAYER_LEAVES_BUTTBOUNCE_SPEED,
                  PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_BLOW_FACTOR, PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_BLOW_FACTOR,
                  PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_KICKUP_FACTOR, PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_KICKUP_BASE,
                  PLAYER_LEAVES_BUTTBOUNCE_VEL_Y_KICKUP_RAND, PLAYER_LEAVES_BUTTBOUNCE_VEL_XZ_KICKUP_RAND,
                  PLAYER_LEAVES_BUTTBOUNCE_KICKUP_SPEED_THRESHOLD, PLAYER_LEAVES_BUTTBOUNCE_KICKUP_RAND_THRESHOLD, 1);
  if (g_globalData.m_pxLeafManager) g_globalData.m_pxLeafManager->AddCheckSphere(&m_xLeafCheckSphere);
  // Other shadow types get no render target, and without one DrawShadowSilhouette returns at once
  // and the texture callback is never installed.
  const CECMainCharacter* info = MainCharacterInfo();
  // A second last pass keeps the one target.
  if (info && info->shadow == EPSESHADOW_TYPE_SIMPLE_PERMANENT && !m_pxRenderTarget)
    m_pxRenderTarget = bdCreateRenderTarget(kShadowTargetSize, kShadowTargetSize, 32, 0, 1);
  if (info)
    if (CFWorldNode* laser = info->giantNimbrelLazerEffect.Node())
      if (CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(laser)) effect->SwitchOff();
}

// Handles its own part of each pass before calling the base, the reverse of PostLoadFixup, so the
// base's teardown comes after the work that still needs its objects.
void CPropMainCharacter::PreShutdown(int i_nShutdownPass) {
  // The level the character was fixed up in (registered with), else the running one.
  CGameMode_World* level = m_pxWorld ? m_pxWorld : g_globalData.m_pxCurrentLevel;
  if (i_nShutdownPass == fFirstShutdownPassNumber) {
    if (level && level->m_pxTriggerBoxManager) level->m_pxTriggerBoxManager->UnRegisterTriggerCallback(&xCallbackData);
    if (m_pxPreservedRenderParms) {
      // The actor gets its kept parameters back before the character drops its reference. In the
      // other order the release could free them while they are still needed.
      if (actorResource) actorResource->SetRenderParms(m_pxPreservedRenderParms);
      m_pxPreservedRenderParms->Release();
      m_pxPreservedRenderParms = nullptr;
    }
  }
  if (i_nShutdownPass == fLastShutdownPassNumber) {
    if (level) level->RemoveMainCharacter(this);
    // Also covers the case where no level was found and RemoveMainCharacter could not be called.
    ClearMainCharacterSlots();
    if (const CECMainCharacter* info = MainCharacterInfo())
      if (CFWorldNode* aircraft = info->aircraft.Node()) {
        // The aircraft and its auxiliary model are detached, disabled and hidden, while the
        // effects after them are just detached. All of this depends on the settings naming an
        // aircraft; without one the effects are not touched either.
        for (CFWorldNode* part : {aircraft, info->aircraftAuxModel.Node()})
          if (part) {
            part->BreakAttachment();
            part->EnableNode(0);
            part->ShowNode(0);
          }
        for (const TFWorldNodeRef* ref : {&info->smokeEffect, &info->propEffectL, &info->propEffectR,
                                          &info->burgerPickleEffect, &info->burgerTomatoEffect, &info->headlightEffect})
          if (CFWorldNode* effect = ref->Node()) effect->BreakAttachment();
      }
    if (!IsDrivingLevel(level)) m_xStates.xStretchArms.GlobalShutdown();
    // Deleting null is harmless, so no test is needed. The pointer is cleared because the base's
    // shutdown still runs afterwards.
    delete m_pxCharacterAnimSystem;
    m_pxCharacterAnimSystem = nullptr;
  }
  CPropCharacter::PreShutdown(i_nShutdownPass);
}

// --- The frame --------------------------------------------------------------------------------------------

void CPropMainCharacter::PostSimulation() { CFWorldNodeSimulationObject::PostSimulation(); }

// Calls CPropBase directly, whereas the foreground pass goes through CPropCharacter. The current
// state draws after the base in both.
void CPropMainCharacter::Render_Midground(TFRoomViewInfo* roomView) {
  CPropBase::Render_Midground(roomView);
  m_xStateSystem.Render_Midground(roomView);
}

// The stretch arms come last, after the character and its state. They need the Quillfin control
// type, both anchor nodes and a next transform; if one is missing, neither arm is drawn.
void CPropMainCharacter::Render_Foreground(TFRoomViewInfo* roomView) {
  CPropCharacter::Render_Foreground(roomView);
  m_xStateSystem.Render_Foreground(roomView);
  if (ControlType() != EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN || !m_pxArmAnchorNodes[0] ||
      !m_pxArmAnchorNodes[1] || !nextTransform)
    return;
  // Both arms are placed before either is drawn.
  for (int i = 0; i < 2; ++i) {
    // If the actor or the node's instance is missing, the anchor stays at the origin and the arm
    // is still updated and drawn from there.
    float anchor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (actorResource && m_pxArmAnchorNodes[i]->nodeInstance)
      actorResource->GetNodeInfo(m_pxArmAnchorNodes[i], anchor, nullptr, nullptr);
    m_axArms[i].PreRenderUpdate(nextTransform->orientation, anchor);
  }
  for (CStretchArm& arm : m_axArms) arm.RenderArm(nextTransform);
}

// The cast is unchecked and relies on the system holding nothing but main-character states. A
// system with no current state gives null, which callers must test.
static CMainCharacterState* Current(CMainCharacterStateSystem& system) {
  return static_cast<CMainCharacterState*>(system.m_currentState);
}

void CPropMainCharacter::EnableMovement(int i_boEnable) {
  if (CMainCharacterState* state = Current(m_xStateSystem)) state->EnableMovement(i_boEnable);
}

// The character prepares itself before its state does, so the state works on a character already
// set up for the hold. PrepareForCutscene follows the same order.
void CPropMainCharacter::PrepareForHoldState(unsigned int i_nIsHeld) {
  CPropCharacter::PrepareForHoldState(i_nIsHeld);
  if (CMainCharacterState* state = Current(m_xStateSystem)) state->PrepareForHoldState(i_nIsHeld);
}

void CPropMainCharacter::PrepareForCutscene() {
  CPropCharacter::PrepareForCutscene();
  if (CMainCharacterState* state = Current(m_xStateSystem)) state->PrepareForCutscene();
}

void CPropMainCharacter::ClearMessages() {
  for (float& t : m_afMessageTimeLeft) t = 0.0f;
  m_xWarningFlags = 0;
}

// With no current state the answer is 0, so no overlay animation is allowed.
int CPropMainCharacter::CanPlayOverlayAnim() {
  CMainCharacterState* state = Current(m_xStateSystem);
  return state ? state->SafeToPlayOverlayAnim() : 0;
}

EPropBaseType CPropMainCharacter::GetType() { return EPROPBASE_MAIN_CHARACTER; }
int CPropMainCharacter::GetMoveState() { return m_eMoveState; }

// There is one impact sphere, and an index of -1 marks it as free. While the manager holds it,
// further calls are dropped, not merged: a call with lifetime 18 during a blast started with 5
// changes nothing.
void CPropMainCharacter::AddImpactLeafSphere(float i_fLifetime, EPSELeafBlowingPower i_ePower) {
  if (m_xImpactLeafCheckSphere.m_nIndex != -1 || !g_globalData.m_pxLeafManager) return;
  m_xImpactLeafCheckSphere.m_ePower = i_ePower;
  _TBBody* body = Body();
  m_xImpactLeafCheckSphere.m_pfPos = body ? body->position : (transform ? transform->position : nullptr);
  m_xImpactLeafCheckSphere.m_pfVel = movingTransform ? movingTransform->velocityPer60th : nullptr;
  // The sphere is reused, so the radius goes back to 0 whatever the last blast left in it.
  m_xImpactLeafCheckSphere.m_fRadius = 0.0f;
  m_xImpactLeafCheckSphere.m_fLifetime = i_fLifetime;
  g_globalData.m_pxLeafManager->AddCheckSphere(&m_xImpactLeafCheckSphere);
}

// Set while DrawShadowSilhouette draws the real shadow texture into the target. Without it the
// callback would bind the target as the source of a drawing into itself.
int usingOriginalTex = 0;

// The character is the context only while it holds a main-character slot: the shadow texture belongs
// to the decal system and outlives a character deleted before it.
static bool IsRegisteredMainCharacter(const void* i_pContext) {
  // Compares addresses and never reads through the context, so a pointer to a deleted character
  // can be passed in. A null context matches no slot.
  for (CPropMainCharacter* slot : g_globalData.m_axMainCharacters)
    if (slot && slot == i_pContext) return true;
  return false;
}

// Returns 1 to let the shadow texture be used as it is, and 0 once the character's render target
// has been bound in its place.
int CPropMainCharacter::SwapShadowTextureCallback(_TBTexture*, int, void* i_pContext) {
  if (usingOriginalTex || !IsRegisteredMainCharacter(i_pContext)) return 1;
  CPropMainCharacter* character = static_cast<CPropMainCharacter*>(i_pContext);
  if (!character->MainCharacterInfo() || !character->m_pxRenderTarget) return 1;
  bdSetRenderTargetAsTexture(character->m_pxRenderTarget, 0);
  return 0;
}

// A far eye with a narrow angle keeps perspective distortion small, close to a parallel
// projection. Taken as a full angle, 1 degree at 7000 units spans about 122 units, and the giant's
// 7 degrees at 17000 span about 2080. Distance and angle must be tuned together to keep the figure
// in the picture.
static const float kSilhouetteDistance = 7000.0f, kSilhouetteFovDegrees = 1.0f;
static const float kGiantSilhouetteDistance = 17000.0f, kGiantSilhouetteFovDegrees = 7.0f;
static const int kSilhouetteLockedStates = 17;  // render states 0 to 16

// Draws the actor from below as a flat shape, lays the shadow texture over it, then puts the
// display back. The checks for missing parts come before any display state changes, so an early
// return has nothing to restore.
void CPropMainCharacter::DrawShadowSilhouette() {
  CECMainCharacter* info = MainCharacterInfo();
  if (!m_pxRenderTarget || !info || !transform) return;
  CFActorResource* actor = actorResource;
  // A visible auxiliary model with an actor instance takes the character's place in the
  // silhouette; otherwise the character's own actor is drawn.
  if (CFWorldNodeProp* aux = dynamic_cast<CFWorldNodeProp*>(info->auxModel.Node()))
    if (aux->nodeFlags.visible && aux->actorResource && aux->actorResource->actorInstance) actor = aux->actorResource;
  _TBActorInstance* instance = actor ? actor->actorInstance : nullptr;
  CDecalSystemBase* decals = ShadowDecalSystem();
  _TBTexture* shadowTexture = decals ? decals->texturePtr : nullptr;
  if (!instance || !shadowTexture) return;

  // Copied before the target is set, because the field of view and look-at calls below replace the
  // current view.
  const _TBViewInfo savedView = bViewInfo;
  if (!bdSetRenderTarget(m_pxRenderTarget, 0, 0, 0, 0, 1.0f, BDSETRENDERTARGET_CLEARRGB)) return;
  const EPSEMainCharacterControlType control = ControlType();
  const bool giant = control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL ||
                     control == EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL;
  const float distance = giant ? kGiantSilhouetteDistance : kSilhouetteDistance;
  const float fov = (giant ? kGiantSilhouetteFovDegrees : kSilhouetteFovDegrees) * 3.14159265f / 180.0f;
  const float* at = transform->position;
  // The eye sits straight below the character: at height 100 and distance 7000 its height is
  // -6900, looking up.
  const float eye[4] = {at[0], at[1] - distance, at[2], 1.0f};
  bdSetViewport(0, 0, m_pxRenderTarget->width, m_pxRenderTarget->height);
  bdSetFOV(fov, 0.0f);
  bdSetViewLookAt(eye, at, -3.14159265f / 2.0f);
  bdSetupView();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 1);

  // The actor flat grey on each of its layers in use, textures and render states held.
  static _TBActRenderMode_Shadow flat = {127, 127, 127, 127};
  EBActRenderMode modes[3];
  void* parms[3];
  // Each layer's mode and parameters are saved before being replaced. Layer 0 is switched to the
  // flat mode in any case, layers 1 and 2 only when in use, so an empty layer does not start
  // drawing.
  for (int layer = 0; layer < 3; ++layer) {
    modes[layer] = (EBActRenderMode)instance->renderMode[layer];
    parms[layer] = instance->renderParms[layer];
    if (layer == 0 || modes[layer] != BACTRENDERMODE_NONE)
      baSetActorRenderMode(instance, layer, BACTRENDERMODE_SHADOW, &flat);
  }
  bdSetTexture(0, nullptr);
  // The locks go on after the flat mode and the empty texture are set, and come off straight after
  // the draw. One left on would hold its state through the quad below and later drawing.
  for (int state = 0; state < kSilhouetteLockedStates; ++state) bdLockRenderState((EBRenderState)state);
  baDrawActorInstance(instance, 7);
  for (int state = 0; state < kSilhouetteLockedStates; ++state) bdUnlockRenderState((EBRenderState)state);
  for (int layer = 0; layer < 3; ++layer) baSetActorRenderMode(instance, layer, modes[layer], parms[layer]);

  // The shadow texture over the whole target (orthographic coordinates: the display's half sizes).
  const float w = (float)bDisplayInfo.xResHalf, h = (float)bDisplayInfo.yResHalf;
  _TBPrimVertex quad[4];
  // Corners in triangle-strip order. With half sizes of 320 and 224, vertex 0 is at (-320, 224)
  // with texture corner (0, 0) and vertex 3 at (320, -224) with (1, 1).
  const float xs[4] = {-w, -w, w, w}, ys[4] = {h, -h, h, -h}, us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    memset(&quad[i], 0, sizeof quad[i]);
    quad[i].x = xs[i], quad[i].y = ys[i], quad[i].zn = 1.0f;
    quad[i].rgba[0] = quad[i].rgba[1] = quad[i].rgba[2] = 100, quad[i].rgba[3] = 127;
    quad[i].u = us[i], quad[i].v = vs[i];
  }
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdSetIdentityObjectMatrix();
  // Raised before the texture is set and lowered after it is removed, so the callback stands aside
  // for exactly this quad.
  usingOriginalTex = 1;
  bdSetTexture(0, shadowTexture);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, quad, 4);
  bdSetTexture(0, nullptr);
  usingOriginalTex = 0;
  bdPopProjectionMode();

  // Back to the normal target, this time without a clear flag, so what the frame already holds is
  // kept.
  bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0);
  // The copy also brings back the old dirtyMatrix value, so the flag has to be set after it.
  bViewInfo = savedView;
  bViewInfo.dirtyMatrix = 1;  // the graphics processor still holds the silhouette's matrices
  // Assigning the structure changes memory alone; these calls pass the old viewport and projection
  // on to the display.
  bdSetViewport((int)savedView.xTopLeft, (int)savedView.yTopLeft, (int)savedView.width, (int)savedView.height);
  bdSetProjectionMode(savedView.projectionMode, 1);
  // Installed once, after the first finished silhouette, so the shadow texture is not swapped for
  // a target that holds no picture yet.
  if (!m_boShadowCallbackSet) {
    bdSetTextureCallback(shadowTexture, EBTEXTURECALLBACK_SET, SwapShadowTextureCallback, this);
    m_boShadowCallbackSet = 1;
  }
}
