// The main character's on-foot movement: the control data turned into the character controller's
// input velocity under an acceleration limit, the jump and fall tests, the jump impulse and the
// recoil from a hit. Velocities kept here are per sixtieth of a second; the controller takes them
// per second.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// Turns the control data into a horizontal velocity for the character controller and decides when
// the character jumps, falls, sprints or recoils. CommonMovement turns the facing first, builds a
// target velocity, moves the kept velocity towards it and hands the result to the controller. The
// tests share its air time and jump permissions and act by changing the state machine's state. A
// hit is recorded by ApplyRecoil and carried out by later UpdateRecoil calls, which go through
// ApplyJump for the upward part.
static const float kMoveRunRatio = 0.5f, kMoveWalkRatio = 0.1f;
static const float kRecoilTime = 0.25f, kRecoilUpRatio = 2.0f, kAirborneJumpFactor = 0.2f;
static const float kRecoilExtraFade = 0.07f, kJumpSlopeFade = 0.25f;

static float HorizontalLength(const float* v) { return sqrtf(v[0] * v[0] + v[2] * v[2]); }

// Side-on, the facing keeps this share of its turn towards the track each sixtieth.
static const float kSideOnTurnKeep = 0.8f;

// The order of the steps matters: turning-circle movement follows the facing as already turned in
// this call, and the move state is measured from the velocity after the acceleration limit.
void CPropMainCharacter::CommonMovement() {
  const CCharacterControlProfile& p = m_xControlProfile;
  if (p.m_fUseTurningCircle) m_uCommonControlFlags |= COMMONCONTROL_boTurnCircle;
  // 2. On a platform the character takes the platform's velocity.
  if (CPlatformManager* platforms = g_globalData.m_pxPlatformManager) {
    CPlatformData data;
    m_boIncontactWithPlatform =
        platforms->InContactWithPlatform(Body(), transform, &data, m_boIncontactWithPlatform, 1, 1);
    if (m_boIncontactWithPlatform)
      for (int k = 0; k < 3; ++k) m_vExternalVelocities[k] += data.vVelocity[k];
  } else {
    m_boIncontactWithPlatform = 0;
  }
  const int onGround = OnGround(nullptr, nullptr);
  if (onGround) {
    m_xStates.xJump.m_boCanSingleJump = 1;
    m_xStates.xJump.m_boCanDoubleJump = 1;
  } else {
    // Air time grows here and is cleared by FallTest on the ground, so both have to run for the
    // float limits to hold.
    m_fAirTimeSeconds += CFSystem::deltaTSeconds;
  }
  const unsigned int flags = m_uCommonControlFlags;
  const bool sideOn = m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM;
  // 4. Turning towards the wanted facing (side-on, the track decides the facing instead).
  if (m_xControlData.nMagnitude > 0.0f && nextTransform && !sideOn) {
    float rate = p.m_fTurnRate;
    if (flags & COMMONCONTROL_boSluggish) rate /= m_fSluggishScaleDown;
    if (flags & COMMONCONTROL_boTurnCircle) {
      rate *= p.m_fSprintTurnRateScale;
      if (!(flags & COMMONCONTROL_boSprint)) {
        const float speed = movingTransform ? HorizontalLength(movingTransform->velocityPer60th) : 0.0f;
        // Standing still adds the whole adjustment and top speed adds none; an adjustment of 0.1
        // at half the top speed adds 0.05.
        rate += p.m_fTurnCircleVelocityAdjust * (1.0f - speed / p.m_fMaxMovementSpeed);
      }
    }
    // The rate is the share of the remaining turn made in one sixtieth: 0.2 over a frame of two
    // sixtieths gives t = 0.4.
    rate = std::min(std::max(rate, 0.0f), 1.0f);
    float q[4];
    // Beyond 1 (a long frame) the slerp would carry the facing past the wanted one.
    const float t = std::min(rate * CFSystem::deltaT60ths, 1.0f);
    bmVanillaQuatSlerp(q, nextTransform->orientation, m_xControlData.qOrientation, t);
    bmVanillaQuatNorm(nextTransform->orientation, q);
    nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  }
  // 5. Side-on, the character turns to face along the track the way the stick last pointed.
  if (sideOn && nextTransform) {
    float along[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GetSplineForwardDirection(along, m_nLastXControlDirection);
    float dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(along, dir);
    dir[1] = 0.0f;
    // With the height removed, a track running straight up or down leaves no heading, and the
    // facing stays as it is.
    if (dir[0] != 0.0f || dir[2] != 0.0f) {
      float wanted[4], q[4];
      bmVanillaDirectionToQuat(wanted, dir, 0.0f);
      // The power makes the turn independent of the frame rate: one sixtieth turns 1 - 0.8 = 0.2
      // of the way, two turn 1 - 0.64 = 0.36, the same as two single steps.
      bmVanillaQuatSlerp(q, nextTransform->orientation, wanted, 1.0f - powf(kSideOnTurnKeep, CFSystem::deltaT60ths));
      bmVanillaQuatNorm(nextTransform->orientation, q);
      nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    }
  }
  // 6. The target velocity.
  float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A sprint runs at full speed however far the stick is pushed, even when it is centred.
  const float factor = (flags & COMMONCONTROL_boSprint) ? 1.0f : m_xControlData.nMagnitude;
  if ((flags & COMMONCONTROL_boEnableMovement) && factor != 0.0f) {
    float dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float* q = (flags & COMMONCONTROL_boTurnCircle) && nextTransform ? nextTransform->orientation
                                                                            : m_xControlData.qOrientation;
    bmVanillaQuatRotateVector(q, dir);
    bmVanillaVectorNorm(dir, dir);
    const float scale = factor * p.m_fMaxMovementSpeed * m_fSpeedScale;
    // Travel goes against the rotated z axis, hence the negated x and z.
    target[0] = -dir[0] * scale, target[1] = dir[1] * scale, target[2] = -dir[2] * scale;
    _TBBody* body = Body();
    Util_CState* current = m_xStateSystem.m_currentState;
    if (onGround && body && (current == &m_xStates.xMove || current == &m_xStates.xSprint) &&
        m_vLastShadowNormal[1] > 1.0f - body->verticalNormalThreshold) {
      // Taking out the part along the ground normal lays the target along the slope. A target of
      // (1, 0, 0) on a normal of (0.6, 0.8, 0) gives d = 0.6 and becomes (0.64, -0.48, 0).
      const float* n = m_vLastShadowNormal;
      const float d = target[0] * n[0] + target[1] * n[1] + target[2] * n[2];
      for (int k = 0; k < 3; ++k) target[k] -= d * n[k];
    }
  } else if (flags & COMMONCONTROL_boEnableSlowing) {
    // The horizontal target stays zero, so the character brakes under the limit below, while the
    // vertical part is left unchanged.
    target[1] = m_vMovementVelocity60ths[1];
  }
  // 7, 8. At most the acceleration limit a frame, except on a platform.
  float delta[3] = {target[0] - m_vMovementVelocity60ths[0], target[1] - m_vMovementVelocity60ths[1],
                    target[2] - m_vMovementVelocity60ths[2]};
  float scale = 1.0f;
  if (m_xStateSystem.m_currentState == &m_xStates.xJump)
    scale = p.m_fJumpDriftAccelerationScale;
  else if (flags & COMMONCONTROL_boSprint)
    scale = p.m_fSprintAccelerationScale;
  const float limit = p.m_fMaxMovementAcceleration * scale;
  const float h = HorizontalLength(delta);
  // Scaling x and z together keeps the direction of the change: a limit of 0.02 against (0.03,
  // 0.04), length 0.05, leaves (0.012, 0.016). The vertical change is not limited.
  if (h > limit && !m_boIncontactWithPlatform) delta[0] *= limit / h, delta[2] *= limit / h;
  for (int k = 0; k < 3; ++k) m_vMovementVelocity60ths[k] += delta[k];
  // 9.
  if (character) {
    const float input[4] = {m_vMovementVelocity60ths[0] * 60.0f, 0.0f, m_vMovementVelocity60ths[2] * 60.0f, 1.0f};
    Character_SetInputVelocity(input, 0);
  }
  // 11. The move state by the share of the top speed.
  float ratio = HorizontalLength(m_vMovementVelocity60ths) / p.m_fMaxMovementSpeed;
  // Raising a small ratio to the walking threshold makes the slowest drift count as walking: 0.03
  // becomes 0.1, and standing is left for exactly zero.
  if (ratio > 0.0f) ratio = std::max(ratio, kMoveWalkRatio);
  m_eMoveState = ratio >= kMoveRunRatio   ? EPROPCHARACTERMOVESTATE_RUNNING
                 : ratio >= kMoveWalkRatio ? EPROPCHARACTERMOVESTATE_WALKING
                                           : EPROPCHARACTERMOVESTATE_STANDING;
  if ((flags & COMMONCONTROL_boSurpressRunAnim) && m_eMoveState > EPROPCHARACTERMOVESTATE_WALKING)
    m_eMoveState = EPROPCHARACTERMOVESTATE_WALKING;
  // 12.
  if (sideOn) Update2_5D(1);
}

void CPropMainCharacter::StopPlayerMovement() {
  for (float* v : {m_vMovementVelocity60ths, m_vAdditionalMotion}) v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
}

// Returns 1 when it has switched to the jump state. An air time equal to the limit is not yet a
// fall.
int CPropMainCharacter::FallTest(int i_boSprintFallTest) {
  if (OnGround(nullptr, nullptr)) {
    m_fAirTimeSeconds = 0.0f;
    return 0;
  }
  const float limit = i_boSprintFallTest ? m_xControlProfile.m_fSprintFloatLimit : m_xControlProfile.m_fJumpFloatLimit;
  if (m_fAirTimeSeconds <= limit) return 0;
  // Set before the change of state, so that the jump state is entered as a fall and not as a fresh
  // jump.
  m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
  m_xStateSystem.ChangeToState(&m_xStates.xJump);
  return 1;
}

int CPropMainCharacter::JumpTest() {
  if (!(m_xControlData.m_uFlags & CONTROL_boJumpDown)) return 0;
  // A jump is still accepted shortly after walking off an edge, while the air time is below the
  // float limit.
  if (!OnGround(nullptr, nullptr) && !(m_fAirTimeSeconds < m_xControlProfile.m_fJumpFloatLimit)) return 0;
  if (!m_xStates.xJump.m_boCanSingleJump) return 0;
  m_xStateSystem.ChangeToState(&m_xStates.xJump);
  return 1;
}

void CPropMainCharacter::SprintTest() {
  if (!(m_xControlData.m_uFlags & CONTROL_boSpecialDown) || m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM ||
      !OnGround(nullptr, nullptr) || !(m_nMoveFlags & MOVE_bSprint))
    return;
  m_xStateSystem.ChangeToState(&m_xStates.xSprint);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlayAdvancedSound(m_nSprintSoundCRC, 255, 0, nullptr, nullptr, 0, 0, 0, (unsigned int)-1, 0.0f);
}

// The strength is per second, so callers holding a value per sixtieth multiply it by 60 first, as
// UpdateRecoil does.
void CPropMainCharacter::ApplyJump(float i_fStrength) {
  const float jump[4] = {0.0f, i_fStrength, 0.0f, 1.0f};
  _TBBody* body = Body();
  if (character && body && OnGround(nullptr, nullptr)) {
    const float d[4] = {body->position[0] - character->groundContactPosition[0],
                        body->position[1] - character->groundContactPosition[1],
                        body->position[2] - character->groundContactPosition[2], 1.0f};
    const float* in = character->originalInputVelocity;
    const bool some = (in[0] != 0.0f || in[1] != 0.0f || in[2] != 0.0f) && (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f);
    if (some) {
      const float a = bmVanillaAngleBetweenVectors(in, d);
      // The angle is between the input and the line from the contact point to the body. Up to 90
      // degrees, as on flat ground, nothing is added; 112.5 degrees gives k = 0.5, and from 135
      // degrees the extra velocity is the whole input reversed.
      const float k = std::min((a - 1.57079633f) / 0.78539816f, 1.0f);
      if (k > 0.0f) {
        const float extra[4] = {in[0] * -k, in[1] * -k, in[2] * -k, 1.0f};
        Character_SetExtraVelocity(extra, 0, kJumpSlopeFade);
      }
    }
    // Released before the upward velocity is set, since a character still locked to the ground
    // could not leave it.
    character->characterFlags.lockedToGround = 0;
  }
  if (character) Character_SetVelocity(jump, 1, 0);
}

// Only records the hit; UpdateRecoil applies it. A hit during a running recoil is ignored, so it
// neither restarts nor adds to it.
void CPropMainCharacter::ApplyRecoil(float* i_vImpactPoint) {
  if (m_boRecoil) return;
  m_boRecoil = 1;
  m_fRecoilTime = 0.0f;
  if (i_vImpactPoint) {
    memcpy(m_vRecoilImpactPoint, i_vImpactPoint, sizeof m_vRecoilImpactPoint);
  } else if (transform) {
    float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(transform->orientation, forward);
    // Without an impact point, one is placed a unit away on the side the character travels
    // towards, so the recoil pushes it backwards.
    for (int k = 0; k < 3; ++k) m_vRecoilImpactPoint[k] = transform->position[k] - forward[k];
    m_vRecoilImpactPoint[3] = 1.0f;
  }
}

// The impact point must not be null when there is a transform. The result is per sixtieth of a
// second.
void CPropMainCharacter::GetRecoilForce(float* o_vForce, float* i_vImpactPoint) {
  float d[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (transform) {
    for (int k = 0; k < 3; ++k) d[k] = transform->position[k] - i_vImpactPoint[k];
    // An impact straight above or below gives no horizontal direction to normalise, so the
    // character's own axis is used.
    if (d[0] == 0.0f && d[2] == 0.0f) {
      d[0] = 0.0f, d[1] = 0.0f, d[2] = 1.0f;
      bmVanillaQuatRotateVector(transform->orientation, d);
    }
  }
  d[1] = 0.0f;
  bmVanillaVectorNorm(d, d);
  // Two up for one across: after normalising, the force is about 0.447 across and 0.894 up, times
  // the profile's recoil force.
  d[1] = kRecoilUpRatio;
  bmVanillaVectorNorm(d, d);
  for (int k = 0; k < 3; ++k) o_vForce[k] = d[k] * m_xControlProfile.m_fHitRecoilForce;
  o_vForce[3] = 1.0f;
}

void CPropMainCharacter::UpdateRecoil() {
  if (!m_boRecoil) return;
  // A time of zero marks the first step, where the push is given once; later steps only count the
  // time.
  if (m_fRecoilTime == 0.0f) {
    float force[4];
    GetRecoilForce(force, m_vRecoilImpactPoint);
    StopSimulationMovement();
    const float strength = m_xControlProfile.m_fJumpStrength * 60.0f;
    ApplyJump(OnGround(nullptr, nullptr) ? strength : strength * kAirborneJumpFactor);
    // Only the horizontal part of the force is used, because ApplyJump has already supplied the
    // upward motion.
    const float extra[4] = {force[0] * 60.0f, 0.0f, force[2] * 60.0f, 1.0f};
    if (character) Character_SetExtraVelocity(extra, 0, kRecoilExtraFade);
  }
  m_fRecoilTime += CFSystem::deltaTSeconds;
  // The time must exceed the limit: with steps of 0.1 s the recoil ends on the third, at 0.3.
  // Zeroing it readies the first-step test for the next hit.
  if (m_fRecoilTime > kRecoilTime) m_boRecoil = 0, m_fRecoilTime = 0.0f;
}
