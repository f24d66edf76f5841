/*
 * Carries a dead character from the moment of death to its respawn. GainFocus picks the wait and
 * the animation by game type, Update counts the wait down, starts the fade-out once and calls
 * Respawn when that fade has finished, and LoseFocus undoes the camera and animation changes.
 * m_boFadeDown holds the place in this sequence: it is set when the fade-out starts and cleared
 * once Respawn has asked for the fade-in. The fade-in then reports to ScreenFadeCallback, which
 * lets the held body go and turns the pad check back on.
 */
#include "CMainCharacterStateDeath.h"

#include "CPropMainCharacter.h"
#include "Cameras/CChaseCamera.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGlobalData.h"
#include "Game/CStringCRC.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// A const at namespace scope is local to its file by default; the extern declarations in the
// header are what let other files link to these five.
const float DEATH_STATE_WAIT_TIME = 2.5f;
const float DEATH_STATE_GIANT_WAIT_TIME = 1.5f;
const float DEATH_STATE_FADE_TIME = 0.75f;
const float DEATH_STATE_GIANT_COLLISION_RADIUS = 250.0f;
const float DEATH_STATE_GIANT_COLLISION_HEIGHT = 2000.0f;
// The plane's drop while it goes down, per sixtieth per sixtieth.
static const float kFlyingDeathDrop = -0.3f;
// The death animations' blends, and the small hop of a character that dies on the ground.
static const float kDeathAnimBlendIn = 0.2f, kDeathAnimBlendOut = 0.2f;
// Only y is set, so the hop goes straight up; the fourth component is the 1 that vectors carry
// throughout this code.
static const float kDeathHop[4] = {0.0f, 1.0f, 0.0f, 1.0f};
// A car's body flag, set on the first player's body at a race restart.
static const unsigned int kBodyFlagDriving = 0x800u;
// The giant's collapse hits what it meets with this damage.
static const float kGiantCollapseDamage = 5.0f;
static const unsigned int kGiantCollapseMaxResults = 32;

// Without a level this gives NONE, which takes the default branch of each switch below: no
// animation on entry, and a fade-out after the ordinary wait.
static EPSEGameType LevelGameType() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_eGameType : EPSEGAMETYPE_NONE;
}

// The cast is unchecked, so the state has to belong to a CMainCharacterStateSystem. It is used
// here to reach m_nPassingData, the word handed over with the request for a state.
static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

// Null at any step (no level, no camera manager, no active node, another node class) gives null,
// so callers need only the one test.
CChaseCamera* CMainCharacterStateDeath::ActiveChaseCamera() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraBaseNode* node = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
  if (!node || !node->IsNodeOfEntityClass((EFEntityClassId)EFENTITYCLASSID_CHASE_CAMERA, false)) return nullptr;
  return dynamic_cast<CChaseCamera*>(node->m_pxCamera);
}

void CMainCharacterStateDeath::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  m_boActiveCutsceneCamera = 0;
  m_fDeathWaitTime = DEATH_STATE_WAIT_TIME;
  // The fall bit is copied now because Update clears the passing word when the fade-out starts,
  // while LoseFocus still has to know whether there is a camera flag to restore.
  m_boFallDeath = ((unsigned int)System(m_stateSystem)->m_nPassingData & MAIN_CHARACTER_PASS_DEATH_FALL) != 0;
  if (m_boFallDeath) {
    // The camera stops following and the character falls out of view; the fade starts at once.
    if (CChaseCamera* chase = ActiveChaseCamera()) {
      // The old value is kept so that LoseFocus can put it back; writing 0 there would switch the
      // camera on even if it had been disabled before the death.
      m_boOldDisableMovementState = chase->m_pxChaseCamFlags.boDisableMovement;
      chase->m_pxChaseCamFlags.boDisableMovement = 1;
    }
    // With no wait left, the default branch of Update starts the fade on its first run.
    m_fDeathWaitTime = 0.0f;
  } else {
    // Only a death that is not a fall is stopped; a falling character keeps its speed and drops
    // on.
    c->StopSimulationMovement();
  }
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
  c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  // Stays -1 for a control type without a death animation here, and the test after the choices
  // then plays nothing.
  int anim = -1;
  const EPSEMainCharacterControlType control = c->ControlType();
  switch (LevelGameType()) {
    case EPSEGAMETYPE_PLATFORM:
      if (control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN) {
        // The pick is an offset from DEATH_1, so the three death ids have to stay consecutive.
        // Which one was picked is not stored, so LoseFocus stops all three.
        anim = EPSEOVERLAY_ANIM_ID_DEATH_1 + bmVanillaRand() % 3;
      } else if (control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE) {
        anim = EPSEOVERLAY_ANIM_ID_DEATH_1;
      } else if (control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) {
        // Replaces the wait chosen above. The radius and height are set only on this path, and
        // Update runs the collapse test only for this same control type.
        m_fDeathWaitTime = DEATH_STATE_GIANT_WAIT_TIME;
        m_fNimbrelCollisionRadius = DEATH_STATE_GIANT_COLLISION_RADIUS;
        m_fNimbrelCollisionHeight = DEATH_STATE_GIANT_COLLISION_HEIGHT;
        anim = EPSEOVERLAY_ANIM_ID_DEATH_1;
      }
      if (anim >= 0 && anims) anims->OverlaySingleAnim(anim, kDeathAnimBlendIn, kDeathAnimBlendOut, 0);
      c->SetInvulernability(0.0f, 0, 0);
      break;
    case EPSEGAMETYPE_2_5D_PLATFORM:
      if (control == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL && anims)
        anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_DEATH_1, kDeathAnimBlendIn, kDeathAnimBlendOut, 0);
      break;
    default:
      break;
  }
  // The ground test keeps the hop from overwriting the velocity of a character that is in the air.
  if (c->character && c->OnGround(nullptr, nullptr)) c->Character_SetVelocity(kDeathHop, 1, 0);
  c->ClearMessages();
}

// Flight input is passed on only in the flying game; elsewhere a dead character gets just the base
// class's input step.
void CMainCharacterStateDeath::Input() {
  CMainCharacterState::Input();
  if (LevelGameType() == EPSEGAMETYPE_FLYING) MainCharacter()->FlightInput(2);
}

// m_fFade is 1 when the screen is fully faded out and 0 when it is clear, so the fade's type
// decides which end counts as finished. Any other type counts as done, so that Update does not
// wait on it.
bool CMainCharacterStateDeath::FadeDone() {
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (!fade) return true;
  if (fade->m_eFadeType == EFADETYPE_FADEOUT) return fade->m_fFade >= 1.0f;
  if (fade->m_eFadeType == EFADETYPE_FADEIN || fade->m_eFadeType == EFADETYPE_PACKAGEDELAYED_FADEIN)
    return fade->m_fFade <= 0.0f;
  return true;
}

// The pad check goes off before the screen darkens and comes back on only when the fade-in reports
// completion to ScreenFadeCallback, so the two calls form a pair across the whole respawn.
static void StartFadeOut() {
  g_globalData.EnablePadRemovalChecking(0);
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade)
    fade->StartFade(EFADETYPE_FADEOUT, DEATH_STATE_FADE_TIME, nullptr, nullptr, 0, 1);
}

void CMainCharacterStateDeath::Update() {
  if (m_fDeathWaitTime > 0.0f) {
    m_fDeathWaitTime -= CFSystem::deltaTSeconds;
    // The clamp matters because the default branch below compares with exactly 0. With 0.01 s left
    // and a frame of 0.033 s the wait would become -0.023 and the fade-out would not start.
    if (m_fDeathWaitTime < 0.0f) m_fDeathWaitTime = 0.0f;
  }
  CPropMainCharacter* c = MainCharacter();
  const EPSEGameType type = LevelGameType();
  if (type == EPSEGAMETYPE_PLATFORM && c->ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL)
    UpdateGiantNimbrelCollision();
  CMainCharacterState::Update();
  switch (type) {
    case EPSEGAMETYPE_FLYING:
      // The drop is an acceleration, so it builds up: over 60 sixtieths the vertical speed changes
      // by -18 units per sixtieth. The case then falls through, and the plane fades out at once
      // like the car, without looking at the wait.
      if (c->movingTransform) c->movingTransform->velocityPer60th[1] += kFlyingDeathDrop * CFSystem::deltaT60ths;
      [[fallthrough]];
    case EPSEGAMETYPE_DRIVING:
      if (!m_boFadeDown) {
        StartFadeOut();
        m_boFadeDown = 1;
      }
      break;
    default:
      // m_boFadeDown makes this a single request per death, since the wait stays at 0 on the
      // following frames.
      if (!m_boFadeDown && m_fDeathWaitTime == 0.0f) {
        StartFadeOut();
        // Cleared so that the fall bit is not still there for the next state; m_boFallDeath keeps
        // what this state needs.
        System(m_stateSystem)->m_nPassingData = 0;
        m_boFadeDown = 1;
      }
      break;
  }
  // Respawn uses m_pxScreenFade without a test of its own, so the null check here is its
  // precondition.
  if (!m_boFadeDown || !g_globalData.m_pxScreenFade || !FadeDone()) return;
  Respawn();
}

void CMainCharacterStateDeath::Respawn() {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  _TBBody* body = c->Body();
  const float starting = c->m_xControlProfile.m_fStartingHealth;
  if (level && level->m_pxCheckpointManager) {
    switch (level->m_eGameType) {
      case EPSEGAMETYPE_DRIVING: {
        // EndRace stops the old race's sounds and wheel effects and sets m_boRaceEnded, so it
        // comes before the set-up of the new race. InitialiseForReset in the Drive state clears
        // that flag again.
        c->m_xStates.xDrive.EndRace();
        c->InitDriving(1);
        if (c->movingTransform)
          c->movingTransform->velocityPer60th[0] = c->movingTransform->velocityPer60th[1] =
              c->movingTransform->velocityPer60th[2] = 0.0f;
        if (body) bcBodySetFlags(body, DEATH_STATE_BODY_HOLD_FLAG, DEATH_STATE_BODY_HOLD_FLAG);
        CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
        // The Drive state clears this flag and the hold flag from the first player's body when its
        // countdown passes zero.
        if (_TBBody* leadBody = lead ? lead->Body() : nullptr) bcBodySetFlags(leadBody, kBodyFlagDriving, kBodyFlagDriving);
        break;
      }
      case EPSEGAMETYPE_FLYING:
        c->m_nFlyReset = 1;
        m_stateSystem->ChangeToState(&c->m_xStates.xFly);
        // Zeroed before the two updates, so that both work from no time left.
        c->m_fInvulnerable = 0.0f;
        c->UpdateInvulnerable();
        c->UpdateFlashState();
        if (c->m_fHealth <= 0.0f) c->m_fHealth = starting;
        // The boss's eye laser stops, and the player's laser ends on the next flight update.
        if (CPropGiantNimbrelBoss* boss = g_globalData.m_pxGiantNimbrel) boss->EnableNimbrelLaser(0);
        c->m_fLaserDuration = 0.0f;
        break;
      default:
        // Example: a platform character that falls with 2 health left keeps the 2 and takes
        // InitPlatform(0, 0), while one at 0 is refilled and takes InitPlatform(0, 1). In the 2.5D
        // game the refill comes first, so with a starting health above 0 the second call is the
        // one made.
        if (level->m_eGameType == EPSEGAMETYPE_2_5D_PLATFORM) c->m_fHealth = starting;
        if (c->m_fHealth <= 0.0f) {
          c->m_fHealth = starting;
          c->InitPlatform(0, 1);
        } else {
          c->InitPlatform(0, 0);
        }
        if (c->ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) {
          c->GiantNimbrelGeneralInit();
          c->m_xStates.xGiantNimbrel.m_boDontResetLazer = 0;
        } else {
          m_stateSystem->ChangeToState(&c->m_xStates.xMove);
        }
        if (body) bcBodySetFlags(body, DEATH_STATE_BODY_HOLD_FLAG, DEATH_STATE_BODY_HOLD_FLAG);
        break;
    }
  } else if (Util_CState* start = c->GameTypeStartState()) {
    // Without a checkpoint manager nothing is respawned; the game type's start state is asked for so
    // that play goes on instead of the death fading out again on the next frame.
    m_stateSystem->ChangeToState(start);
  }
  g_globalData.m_pxScreenFade->StartFade(EFADETYPE_PACKAGEDELAYED_FADEIN, DEATH_STATE_FADE_TIME, ScreenFadeCallback,
                                         nullptr, 0, 1);
  // Clearing this ends the sequence: another Update in this state does not respawn again, and the
  // next death can start its own fade-out.
  m_boFadeDown = 0;
}

// Static, so that it can be handed over as a plain function pointer. It ignores its context and
// finds the first player through the globals, and so does not depend on the Death state still
// being current.
void CMainCharacterStateDeath::ScreenFadeCallback(EScreenFadeReason i_eReason, void*) {
  if (i_eReason == ESCREENFADEREASON_PACKAGES_LOADED) {
    const EPSEGameType type = LevelGameType();
    // The flying game is left out because its respawn does not set the hold flag.
    if (type != EPSEGAMETYPE_PLATFORM && type != EPSEGAMETYPE_DRIVING && type != EPSEGAMETYPE_2_5D_PLATFORM) return;
    CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
    if (_TBBody* body = lead ? lead->Body() : nullptr) bcBodySetFlags(body, DEATH_STATE_BODY_HOLD_FLAG, 0);
  } else if (i_eReason == ESCREENFADEREASON_COMPLETED) {
    g_globalData.EnablePadRemovalChecking(1);
  }
}

// Puts a cylinder at the character's position, tilts it with the neck bone, and hits the props
// that the world trace finds in it. Nothing remembers earlier hits, so a prop that stays inside is
// hit again on the next frame.
void CMainCharacterStateDeath::UpdateGiantNimbrelCollision() {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !c->movingTransform) return;
  USweptVolumeData volume = {};
  _TBCollisionCylinder& cylinder = volume.cylinder;
  for (int k = 0; k < 3; ++k) cylinder.base[k] = c->movingTransform->position[k];
  cylinder.base[3] = 1.0f;
  // The identity orientation stands when the actor or its neck node cannot be found.
  cylinder.orientation[0] = cylinder.orientation[1] = cylinder.orientation[2] = 0.0f, cylinder.orientation[3] = 1.0f;
  // The neck's world orientation.
  _TBActorInstance* instance = c->actorResource ? c->actorResource->actorInstance : nullptr;
  if (instance && instance->rootNodeInstance)
    if (_TBActorNodeInstance* neck =
            baFindNodeByCRC(instance->rootNodeInstance, g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_NECK])) {
      // The node's matrix acts first, then the actor's.
      TBMatrix world;
      bmGCMatMultiply44(world, instance->objectToWorld, neck->nodeToLocalWorld);
      bmVanillaMatrixToQuat(cylinder.orientation, world);
    }
  cylinder.radius = m_fNimbrelCollisionRadius;
  cylinder.height = m_fNimbrelCollisionHeight;
  static const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo results[kGiantCollapseMaxResults];
  // The displacement is zero, so the swept test becomes an overlap test at the current spot.
  const unsigned int found = level->TraceVolumeIntoWorld(EBBODY_CYLINDER, &volume, still, results,
                                                         kGiantCollapseMaxResults, 1, c->Body(), 0, 0,
                                                         (unsigned int)c->collisionGroups);
  // The second bound keeps the loop inside the array even if the count returned were larger than
  // the 32 records it holds.
  for (unsigned int i = 0; i < found && i < kGiantCollapseMaxResults; ++i) {
    CPropBase* prop = results[i].pxSimObject;
    if (!prop) continue;
    float* impact = results[i].xCollisionInfo.impact;
    // Points from the cylinder's base to the impact and is not normalised, so its length is the
    // distance between them.
    float direction[4] = {impact[0] - cylinder.base[0], impact[1] - cylinder.base[1], impact[2] - cylinder.base[2], 1.0f};
    // The net copters and the trip hazard take the collapse as a projectile.
    const bool hazard = prop->IsNodeOfEntityClass(EFENTITYCLASSID_NET_COPTERS_ANIM_HAZARD, false) ||
                        prop->IsNodeOfEntityClass(EFENTITYCLASSID_TRIP_ANIM_HAZARD, false);
    prop->Hit(hazard ? EPSEHIT_TYPE_PLAYER_PROJECTILE : EPSEHIT_TYPE_PLAYER_GENERAL, c, direction, impact,
              kGiantCollapseDamage);
  }
}

void CMainCharacterStateDeath::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  c->SetInvulernability(0.0f, 0, 0);
  m_boActiveCutsceneCamera = 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // Cuts back to the level's initial camera only when there is one and another camera is active,
  // so an ordinary death causes no needless switch.
  if (CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr)
    if (cameras->m_pxInitialCamera && cameras->m_pxActiveCamera != cameras->m_pxInitialCamera)
      cameras->SwitchToCamera(cameras->m_pxInitialCamera, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, 1.0f, 0, 0,
                              0, 0, 0);
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    for (int id : {EPSEOVERLAY_ANIM_ID_DEATH_1, EPSEOVERLAY_ANIM_ID_DEATH_2, EPSEOVERLAY_ANIM_ID_DEATH_3})
      anims->StopOverlayAnim(id, 0.0f);
  // The saved flag is valid only after a fall with a chase camera, so this has to be read before
  // m_boFallDeath is cleared below.
  if (m_boFallDeath)
    if (CChaseCamera* chase = ActiveChaseCamera()) chase->m_pxChaseCamFlags.boDisableMovement = m_boOldDisableMovementState;
  m_boFallDeath = 0;
  System(m_stateSystem)->m_nPassingData = 0;
}
