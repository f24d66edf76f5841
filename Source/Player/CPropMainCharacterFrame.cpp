// The main character's frame: the controller read into the control data, the character's update
// around its current state, the post-update that applies a requested change of state, holding the
// player still, the character shake and the flying gun's cooling.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "bMaths/vector.h"
#include "CPropMainCharacter.h"
#include "Cameras/CCamera2_5D.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGlobalData.h"
#include "Game/CLoadSaveManager.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CWindManager.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorNodeTransform.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/FunctionAction.h"
#include "bInput/input.h"

// Turns controller channels into control flags, a stick magnitude and a wanted facing, then drives
// the current state with them. Input fills m_xControlData and passes control to the state system,
// Update settles the game type and the hold before it runs the state, and PostUpdate lets the
// state system take up the state asked for. The level's boPlayer flag gates the first two: while
// it is off, Input leaves the control data alone and Update holds the player and returns before
// the states run. HoldPlayer stores the motion on the way in and puts it back on release.
static const float kDeadZoneRescale = 0.9f;
static const float kHitFXTimerLimit = 0.3f;
static const int kReadyToSaveCountLimit = 5;
static const float kHoldInvulnerability = 31536000.0f;
// The wind a character makes where it stands: its strength and its reach in body radii.
static const float kStaticWindStrength = 250.0f, kStaticWindRadiusMul = 1.5f;

// Takes the squared length. Zero or a negative value gives 0 without reaching the approximate
// root.
float MainCharacterStickLength(float i_fLengthSquared) {
  return i_fLengthSquared > 0.0f ? bmApproxSqrt(i_fLengthSquared) : 0.0f;
}

// Counts as in progress for as long as the fade is above 0, so Input withholds control until the
// screen is fully clear. With no fade object there is nothing to wait for.
static int ScreenFadeInProgress() {
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  return fade && fade->m_fFade > 0.0f;
}

/// The upright orientation facing along a horizontal direction (forward axis = -direction).
static void UprightFacing(float* o_q, const float* i_vDirection) {
  float d[4] = {i_vDirection[0], 0.0f, i_vDirection[2], 1.0f};
  // A zero direction has no heading to convert, so it yields the identity orientation.
  if (d[0] == 0.0f && d[2] == 0.0f) {
    o_q[0] = o_q[1] = o_q[2] = 0.0f, o_q[3] = 1.0f;
    return;
  }
  bmVanillaDirectionToQuat(o_q, d, 0.0f);
}

/// The channel's value and edge; a missing channel reads as released.
static const _TBIInputChannel* Channel(const CFController* c, int i) {
  return c && c->channels && i < c->fNoofActiveInputs ? c->channels[i] : nullptr;
}

// When the level has switched the player off, the control data keeps its last values. During a
// screen fade the flags and magnitude are cleared first, so no button or push lingers, and the
// states get no input. Without a controller the states still run, on the cleared data.
void CPropMainCharacter::Input() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && !level->m_uUpdateFlags.boPlayer) return;
  m_xControlData.m_uFlags = 0;
  m_xControlData.nMagnitude = 0.0f;
  if (ScreenFadeInProgress()) return;
  if (m_pxController) PlayerUpdate();
  m_xStateSystem.Input();
}

void CPropMainCharacter::PlayerUpdate() {
  const CFController* c = Controller();
  const _TBIInputChannel* ch[11];
  // Missing channels become null here, and the reads below test for that, so a controller with
  // fewer inputs acts as if the rest were released.
  for (int i = 0; i < 11; ++i) ch[i] = Channel(c, i);
  // 1, 2. The stick (side-on, only its sideways part) and its length.
  float* stick = m_xControlData.vRawStickVector;
  stick[0] = ch[0] ? -(float)ch[0]->value * MAIN_CHARACTER_STICK_SCALE : 0.0f;
  stick[1] = 0.0f;
  stick[2] = ch[1] ? (float)ch[1]->value * MAIN_CHARACTER_STICK_SCALE : 0.0f;
  stick[3] = 1.0f;
  const bool sideOn = m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM;
  if (sideOn) LimitInput2_5D(stick);
  const float x = stick[0], z = stick[2];
  const float m = MainCharacterStickLength(x * x + z * z);
  if (m <= MAIN_CHARACTER_DEAD_ZONE) {
    // 3. At rest the wanted facing is the present one.
    m_xControlData.nMagnitude = 0.0f;
    // UprightFacing expects the opposite of the forward axis, hence the negated components.
    // Dropping y removes pitch and roll, so a tilted character at rest still gets an upright
    // wanted facing.
    if (nextTransform) {
      float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
      bmVanillaQuatRotateVector(nextTransform->orientation, forward);
      const float along[4] = {-forward[0], 0.0f, -forward[2], 1.0f};
      UprightFacing(m_xControlData.qOrientation, along);
    }
  } else {
    // 4. The stick turned by the active camera (its first and third rows negated), made horizontal.
    const float nx = x / m, nz = z / m;
    // Measured from the edge of the dead zone, so movement starts from 0 instead of jumping. A
    // stick 0.45 past the edge gives 0.45 / 0.9 = 0.5, and anything 0.9 or more past it is capped
    // at 1.
    m_xControlData.nMagnitude = std::min((m - MAIN_CHARACTER_DEAD_ZONE) / kDeadZoneRescale, 1.0f);
    // The fallback when no camera is active. It equals what the loop below gives for an unrotated
    // camera.
    float world[4] = {-nx, 0.0f, -nz, 1.0f};
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    const CCameraBaseNode* camera = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
    if (camera && camera->transform) {
      TBMatrix r;
      bmVanillaQuatToMatrix33(r, camera->transform->orientation);
      for (int k = 0; k < 3; ++k) world[k] = -nx * r[0][k] - nz * r[2][k];
    }
    static const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float flat[4];
    // A pitched camera gives the direction a vertical part. It has to go before the facing is
    // built, or the character would be asked to lean.
    GetProjectionOfVectorOntoPlane(flat, world, up);
    UprightFacing(m_xControlData.qOrientation, flat);
  }
  // 5. Side-on, the last sideways direction of the stick (mirrored when the 2.5D camera looks from
  // the other side).
  if (sideOn && m_xControlData.nMagnitude > 0.0f) {
    // Changed only while the stick is pushed, so the last side survives a return to rest. A
    // stick[0] of -0.5 gives 1, and a flipped side camera turns that into -1.
    m_nLastXControlDirection = stick[0] < 0.0f ? 1 : -1;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CCameraBaseNode* active = level && level->m_pxCameraManager ? level->m_pxCameraManager->m_pxActiveCamera : nullptr;
    CCamera2_5D* sideCamera = active && active->m_pxCamera ? dynamic_cast<CCamera2_5D*>(active->m_pxCamera) : nullptr;
    if (sideCamera && sideCamera->m_boFlipSide) m_nLastXControlDirection = -m_nLastXControlDirection;
  }
  // 6. The buttons.
  unsigned int f = 0;
  // Edge 2 and any positive edge are kept apart for attacks 2 and 3: edge 1 on channel 6 sets
  // boAttack2 but not boAttack2Hit. Jump, attack 1, special and humour react to edge 2 alone.
  auto edge = [&](int i) { return ch[i] ? ch[i]->edge : 0; };
  auto held = [&](int i) { return ch[i] && ch[i]->value != 0; };
  if (edge(4) == 2) f |= CONTROL_boJump;
  if (held(4)) f |= CONTROL_boJumpDown;
  if (edge(5) == 2) f |= CONTROL_boAttack1;
  if (held(5)) f |= CONTROL_boAttack1Down;
  if (edge(6) > 0) f |= CONTROL_boAttack2;
  if (edge(6) == 2) f |= CONTROL_boAttack2Hit;
  if (held(6)) f |= CONTROL_boAttack2Down;
  if (edge(7) > 0) f |= CONTROL_boAttack3;
  if (edge(7) == 2) f |= CONTROL_boAttack3Hit;
  if (held(7)) f |= CONTROL_boAttack3Down;
  if (edge(8) == 2) f |= CONTROL_boSpecial;
  if (held(8)) f |= CONTROL_boSpecialDown;
  if (edge(10) == 2) f |= CONTROL_boHumourButton;
  m_xControlData.m_uFlags = f;
  // 7.
  UpdateInvulnerable();
  // 8. The bubble trail: particles at random offsets about the character, the system off after.
  const CECMainCharacter* info = MainCharacterInfo();
  if (m_bBubbleTrail && info)
    if (CFWorldNodeParticleSystem* bubbles = dynamic_cast<CFWorldNodeParticleSystem*>(info->bubbleRunTrailFX.Node())) {
      _TBBody* body = Body();
      // The body's velocity is per second and the moving transform's per 60th, so the latter is
      // multiplied by 60 to make the threshold of 10 below mean the same for both.
      const float vy = body ? body->velocity[1] : (movingTransform ? movingTransform->velocityPer60th[1] * 60.0f : 0.0f);
      const float* pos = transform ? transform->position : nullptr;
      // Emits about two particles per 60th of a second whatever the frame rate: a deltaT60ths of 1
      // gives 2, 1.5 gives 3, and 0.3 still gives 1.
      for (int i = 0; (float)i < 2.0f * CFSystem::deltaT60ths; ++i) {
        const float ox = bmVanillaRandf() * 60.0f - 30.0f;
        const float oz = bmVanillaRandf() * 60.0f - 30.0f;
        // Moving fast up or down, the bubbles start 50 to 100 above the position. Otherwise they
        // spread from 10 to 90.
        const float oy = fabsf(vy) > 10.0f ? bmVanillaRandf() * 50.0f + 50.0f : bmVanillaRandf() * 80.0f + 10.0f;
        if (pos && bubbles->transform) {
          float* at = bubbles->transform->position;
          at[0] = pos[0] + ox, at[1] = pos[1] + oy, at[2] = pos[2] + oz, at[3] = 1.0f;
          bubbles->transform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
        }
        bubbles->SwitchOn();
        bubbles->AddParticle(1);
      }
      bubbles->SwitchOff();
    }
  // 9. A bounce left by the collision.
  if (m_boApplyBounce) {
    // Replaces the vertical velocity and keeps the horizontal one. The request is dropped
    // afterwards even if there was no body or no upward speed, so it can't fire late.
    if (m_fCurrBounceVel > 0.0f)
      if (_TBBody* body = Body()) {
        float v[4] = {body->velocity[0], m_fCurrBounceVel, body->velocity[2], 1.0f};
        Character_SetVelocity(v, 1, 0);
      }
    m_boApplyBounce = 0;
  }
  // 10.
  UpdateRecoil();
  UpdateGun();
}

void CPropMainCharacter::UpdateGun() {
  if (!m_pxControlFlyingProfile) return;
  m_fGunTemperature = std::max(0.0f, m_fGunTemperature - m_pxControlFlyingProfile->m_fTemperatureDropRate);
  // The overheat ends below the safe zone, not as soon as cooling starts. With a safe zone of 30,
  // a temperature of 30 keeps the gun overheated and 29.9 frees it.
  if (m_boGunOverheat && m_fGunTemperature < m_pxControlFlyingProfile->m_fOverheatSafeZone) m_boGunOverheat = 0;
}

// The order matters. The game type is checked before the hold, so a change is set up even while
// the player is held, and the hold is settled before the state runs.
void CPropMainCharacter::Update() {
  CPropCharacter::Update();
  if (movingTransform) {
    const float* v = movingTransform->velocityPer60th;
    m_xLeafCheckSphere.m_fSpeed = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  // 3. The level's start actions, until the list reports itself finished.
  if (m_boUpdateLevelStartActions) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CECWorldSector* sector = level ? level->GetWorldSectorSettings() : nullptr;
    // A missing level, sector or list counts as finished. Otherwise the list is executed again on
    // each update until it returns nonzero.
    if (!sector || !sector->levelStartActions || frExecActionList(&sector->levelStartActions))
      m_boUpdateLevelStartActions = 0;
  }
  // 4. Sweat.
  const CECMainCharacter* info = MainCharacterInfo();
  if (m_fSweatTimer != 0.0f && info)
    if (CFWorldNodeEffect* sweat = dynamic_cast<CFWorldNodeEffect*>(info->sweatEffect.Node())) {
      // Set to exactly 0 on expiry, because the test above treats any other value, negative ones
      // included, as a running timer.
      m_fSweatTimer -= CFSystem::deltaTSeconds;
      if (m_fSweatTimer > 0.0f) {
        sweat->SwitchOn();
      } else {
        sweat->SwitchOff();
        m_fSweatTimer = 0.0f;
      }
    }
  // 6. The giant's antenna follows its segments (the arcs' look belongs to the ladder effect).
  if (m_pxFxAntenna)
    for (CFTransform** side : {m_pxNimbrelAntennaLeft, m_pxNimbrelAntennaRight})
      for (int i = 0; i < 5; ++i)
        if (CFActorNodeTransform* segment = static_cast<CFActorNodeTransform*>(side[i])) segment->Evaluate();
  // Returns 0 on the frame a new type is set up and during a cutscene, and the states are then
  // skipped.
  const int runStates = CheckCurrentGameType();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && !level->m_uUpdateFlags.boPlayer) {
    // 7. Held by the level (the flight and the stretch arms keep their own animation when they land);
    // the fast flyer keeps bobbing, without fuel use or crashes, and the arms finish.
    if (!m_bHeld) HoldPlayer(1);
    if (ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_TOBBLE_FORWARD && !MainCharacterCutscenePlaying())
      FlightUpdate(1);
    if (level->m_eGameType == EPSEGAMETYPE_PLATFORM) m_xStates.xStretchArms.ArmFinishUpdate();
    return;
  }
  if (m_bHeld) HoldPlayer(0);
  CLoadSaveManager* saves = g_globalData.m_pxLoadSaveManager;
  // The count advances only while the level isn't yet ready to save and the player is free.
  // Starting from 0, the sixth such update passes the limit of 5 and sets the flag.
  if (saves && !saves->m_boLevelReadyToSave && !m_bHeld && ++m_nReadyToSaveCount > kReadyToSaveCountLimit)
    saves->m_boLevelReadyToSave = 1;
  if (m_boStartTeleport) {
    // Cleared before the request so that one teleport is asked for per flag.
    m_boStartTeleport = 0;
    m_xStateSystem.ChangeToState(&m_xStates.xTeleport);
  }
  if (runStates) {
    m_xStateSystem.Update();
    if (level && level->m_eGameType == EPSEGAMETYPE_PLATFORM && Body()) m_xStates.xStretchArms.ArmFinishUpdate();
    // The state's own update may have removed the body, so it is looked up again before going on.
    if (!Body()) return;
  }
  if (m_boUpdateHitFXTimer && (m_fHitFXTimer += CFSystem::deltaTSeconds) > kHitFXTimerLimit) m_boUpdateHitFXTimer = 0;
  if (m_fShakeDuration > 0.0f) UpdateCharacterShake();
}

// The current state finishes its post-update before the change is checked, so the outgoing state
// sees the whole frame.
void CPropMainCharacter::PostUpdate() {
  CPropCharacter::PostUpdate();
  // The character stirs the air where it stands, moving or not (leaves and grass lean away from it).
  if (_TBBody* body = Body())
    if (g_globalData.m_pxWindManager && body->collision)
      g_globalData.m_pxWindManager->ReactToPosition(body->position, kStaticWindStrength,
                                                    body->collision->boundingRadius * kStaticWindRadiusMul);
  m_xStateSystem.PostUpdate();
  Util_CState* before = m_xStateSystem.m_currentState;
  m_xStateSystem.CheckForStateChange();
  if (m_xStateSystem.m_currentState != before && m_xStateSystem.m_currentState)
    bkPrintf("CPropMainCharacter: %08x enters %s\n", crc, m_xStateSystem.m_currentState->m_name);
  // With no character object the moving transform is the source of motion, and the body is made to
  // match it: 2 per 60th becomes 120 per second.
  if (!character && movingTransform)
    if (_TBBody* body = Body())
      for (int k = 0; k < 3; ++k) body->velocity[k] = movingTransform->velocityPer60th[k] * 60.0f;
  DrawShadowSilhouette();
}

// --- Holding the player --------------------------------------------------------------------------------

void CPropMainCharacter::HoldPlayer(int i_bHold) {
  if (i_bHold && !m_bHeld) {
    // Saved before StopSimulationMovement, so that release restores the motion from before the
    // hold. The m_bHeld test keeps a repeated hold from overwriting the saved values with those of
    // a stopped player.
    if (movingTransform) memcpy(m_vHoldVelocity, movingTransform->velocityPer60th, sizeof m_vHoldVelocity);
    m_eHoldMoveState = m_eMoveState;
    m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
    StopSimulationMovement();
    m_bHeld = 1;
    // A stretch in progress can't be resumed after the hold, so the move state is requested
    // instead and the ground is tested at once.
    if (m_xStates.xStretchArms.IsActive()) {
      m_xStateSystem.ChangeToState(&m_xStates.xMove);
      FallTest(0);
    }
  } else if (!i_bHold && m_bHeld) {
    if (movingTransform) memcpy(movingTransform->velocityPer60th, m_vHoldVelocity, sizeof m_vHoldVelocity);
    m_eMoveState = m_eHoldMoveState;
    if (character) {
      Character_SetInputVelocity(m_vHoldInputVelocity, 0);
      Character_SetExtraVelocity(m_vHoldExtraVelocity, 0, 0.0f);
    }
    m_bHeld = 0;
  }
}

// --- The character shake -------------------------------------------------------------------------------

static int CameraHoldsPlayer() { return 0; }  // the cameras' hold states belong to the camera manager

// The shake lasts only on the ground: leaving it ends the shake outright instead of pausing it.
// Both endings reach the code below the if, which zeroes the extra velocity so the last push
// doesn't carry on.
void CPropMainCharacter::UpdateCharacterShake() {
  if (!CameraHoldsPlayer() && OnGround(nullptr, nullptr)) {
    m_fShakeDuration -= CFSystem::deltaTSeconds;
    if (m_fShakeDuration >= 0.0f) {
      if ((m_fShakeVelTimer -= CFSystem::deltaTSeconds) < 0.0f) SetupShakeVel();
      return;
    }
  }
  m_fShakeDuration = 0.0f;
  static const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (character) Character_SetExtraVelocity(zero, 1, 0.008f);
}

void CPropMainCharacter::SetupShakeVel() {
  if (CameraHoldsPlayer() || !OnGround(nullptr, nullptr)) return;
  // The heading turns by at most a quarter turn either way from the last push, so the shake
  // wanders instead of jumping about. An angle of 0 pushes along z, and a quarter turn pushes
  // along x.
  m_fCurrentShakeAngle += bmVanillaRandf() * 3.14159265f - 1.57079633f;
  const float speed = bmVanillaRandf() * 80.0f + 100.0f;
  // The next push comes 0.4 to 0.8 seconds later, when UpdateCharacterShake finds this timer below
  // 0.
  m_fShakeVelTimer = bmVanillaRandf() * 0.4f + 0.4f;
  float push[4] = {sinf(m_fCurrentShakeAngle) * speed, 0.0f, cosf(m_fCurrentShakeAngle) * speed, 1.0f};
  if (character) Character_SetExtraVelocity(push, 1, 0.0f);
}
