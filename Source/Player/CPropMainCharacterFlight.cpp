// The flight: the character flies along the spline of its spline camera and steers only inside a
// window around the spline point, across the flight direction. This file holds the steering, the
// flight's frame (fuel, bank and pitch, shake, catching up with the spline point, the fatal
// fall-behind, messages and the player laser), shooting, the headlight and the low-fuel warning.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Cameras/CSplineCamera.h"
#include "CPropMainCharacter.h"
#include "FlightNodes.h"
#include "FlightMessages.h"
#include "Effects/FxLazer.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CSplineManager.h"
#include "bCollision/colPrims.h"
#include "bKernel/crc.h"
#include "bMaths/geom.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_EnableShooting.h"
#include "qexp_StartPlayerLaser.h"

static const float kPi = 3.14159265f;
static const float kDegToRad = kPi / 180.0f;
// Steering.
static const float kTiltPerCameraTurn = 200000.0f;
static const float kDeadSteeringScale = 0.1f;
// Attitude.
static const float kTiltPerRollRate = 400.0f, kTiltDecay = 0.98f;
// Caps the decay loop on a long frame: 24 steps leave 0.98^24, about 62 percent of the tilt,
// however long the frame was.
static const int kMostTiltDecaySteps = 24;
static const float kPitchAdjustDecay = 0.9f, kStallLoopSixtieths = 60.0f;
// Bank works out in radians. The 0.6 limit also keeps the tangent taken in FlightUpdate well away
// from its pole; tan(0.6) is about 0.68.
static const float kTiltBankScale = 10000.0f, kVelocityBankScale = 25.0f, kMostBank = 0.6f;
static const float kOrientationSlerp = 0.3f;
// Catching up with the spline point.
static const float kCatchupSpeedShare = 0.1f, kCatchupStep = 100.0f, kCatchupLerp = 0.3f;
// Messages.
static const int kMessageCount = 16;
// The share of the stall time that passes before the countdown's first message and ping.
static const float kCountdownStart = 0.2f;
// Sounds.
static const unsigned char kFullVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// Indexed by the countdown step in FlightUpdate, so the order matters: steps 0 to 4 are pings, and
// step 5, reached when the stall time is used up, is the fail sound.
static const char* const kCountdownSounds[6] = {"s_timer_ping_05.wav", "s_timer_ping_04.wav", "s_timer_ping_03.wav",
                                                "s_timer_ping_02.wav", "s_timer_ping_01.wav", "s_timer_ping_fail.wav"};
static const char* const kScrapeLoopSound = "s_plane_scrape_loop.wav";
static const char* const kFuelBeepSound = "s_low_fuel_bleep.wav";
// Fuel warning.
static const float kLowFuel = 0.25f, kFirstBeepDelay = 0.75f, kShortestBeepDelay = 0.3f, kBeepDelayPerPercent = 0.04f;
static const float kSliderFlashShare = 0.85f;
static const unsigned char kSliderFlashAlpha = 127;
// Shooting: the spread across the flight direction and how far ahead the shots start.
static const float kShotSpread = 160.0f, kShotAhead = 100.0f;
// The laser.
static const float kLaserSourceDistance = 1000.0f, kLaserHitDistance = 170.0f;
// The headlight's light rides this far ahead of the camera.
static const float kHeadlightAhead = 1500.0f;
static const unsigned int kHeadlightAttachFlags = 0xD0000000u;

static CGameMode_World* Level() { return g_globalData.m_pxCurrentLevel; }

/// Player one (the flight's direction and spin are read from it), or the character itself without one.
static CPropMainCharacter* PlayerOne(CPropMainCharacter* i_pxSelf) {
  CPropMainCharacter* one = g_globalData.m_axMainCharacters[0];
  return one ? one : i_pxSelf;
}

static void MoveTowards(float* io_fValue, float i_fTarget, float i_fMostStep) {
  // Anything nearer than one step snaps to the target, so the value never overshoots: from 10 with
  // a step of 5, a target of 20 gives 15 and a target of 12 gives 12.
  if (i_fTarget - *io_fValue > i_fMostStep)
    *io_fValue += i_fMostStep;
  else if (*io_fValue - i_fTarget > i_fMostStep)
    *io_fValue -= i_fMostStep;
  else
    *io_fValue = i_fTarget;
}

// Starts at the spline point, moves along the spline camera's forward axis, then adds the steering
// offset turned into the spline's frame. o_qOrientation may be null; o_vPosition is always
// written. Steering, catch-up, shots and the laser source share this point, so a change here moves
// all of them.
void CPropMainCharacter::GetFlyingPosition(float* o_vPosition, float* o_qOrientation, float i_fForwardOffset,
                                           int i_bExcludePlayerOffset) {
  float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float local[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float* q = o_qOrientation ? o_qOrientation : local;
  float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The identity stays in place when there is no spline manager, so the results are still defined.
  q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f;
  if (m_pxSplineTravelManager) m_pxSplineTravelManager->GetCurrentSplinePosition(point, q);
  // The product is written to q, so its left operand has to be a copy.
  const float spline[4] = {q[0], q[1], q[2], q[3]};
  bmVanillaQuatMultiply(q, spline, m_qSkyDiveSpin);
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (m_pxSplineCamera && m_pxSplineCamera->transform)
    bmVanillaQuatRotateVector(m_pxSplineCamera->transform->orientation, forward);
  const CCharacterControlFlyingProfile* p = m_pxControlFlyingProfile;
  // m_fPlayerOnSpline fades the profile's offset out: at 1 the character sits on the spline point,
  // at 0 it rides the full offset ahead. The caller's own offset is not scaled.
  const float ahead = (p ? p->m_fFlyForwardOffset * (1.0f - p->m_fPlayerOnSpline) : 0.0f) + i_fForwardOffset;
  for (int k = 0; k < 3; ++k) point[k] += forward[k] * ahead;
  // Leaving the offset out gives the centre of the steering window, which the laser source uses so
  // that it does not follow the player's steering.
  if (!i_bExcludePlayerOffset) memcpy(offset, m_xFlyTrans.position, sizeof offset);
  bmVanillaQuatRotateVector(q, offset);
  for (int k = 0; k < 3; ++k) o_vPosition[k] = point[k] + offset[k];
  o_vPosition[3] = 1.0f;
}

// --- Steering ------------------------------------------------------------------------------------------

/// The velocity moved towards the target by at most the acceleration.
static float Accelerate(float i_fVelocity, float i_fTarget, float i_fMostAcceleration) {
  MoveTowards(&i_fVelocity, i_fTarget, i_fMostAcceleration);
  return i_fVelocity;
}

/// Near a border the velocity towards it eases to nothing at the border itself.
static void EaseAtBorder(float i_fPosition, float* io_fVelocity, float i_fExtent, float i_fLimit) {
  // A limit of 1 or more would make the divisor below zero or negative, and without an extent
  // there is no share to compute.
  if (i_fExtent <= 0.0f || i_fLimit >= 1.0f) return;
  float share = 0.0f;
  // Only velocity towards the nearer border is eased, so steering back inwards keeps its full
  // speed even at the border itself.
  if (i_fPosition > i_fExtent * i_fLimit && *io_fVelocity > 0.0f)
    share = i_fPosition / i_fExtent;
  else if (i_fPosition < -i_fExtent * i_fLimit && *io_fVelocity < 0.0f)
    share = i_fPosition / -i_fExtent;
  else
    return;
  // With a limit of 0.8, a position at 0.9 of the extent gives 1 - 0.1 / 0.2 = 0.5, so half the
  // velocity remains; at 1.0 nothing remains.
  const float k = std::clamp(1.0f - (share - i_fLimit) / (1.0f - i_fLimit), 0.0f, 1.0f);
  *io_fVelocity *= k;
}

/// The moving-transform rule: position and velocity integrated over dt sixtieths, the motion bone added.
static void IntegrateMovingTransform(CFMovingTransform* t, float dt) {
  if (t->flags.allFlags & FTRANSFORMFLAG_NOVELOCITY) return;
  for (int k = 0; k < 3; ++k) {
    // The position uses the velocity from before this step plus half the acceleration times dt
    // squared, so it has to be updated before the velocity is.
    t->position[k] += t->velocityPer60th[k] * dt + t->acceleration[k] * dt * dt * 0.5f;
    t->velocityPer60th[k] += t->acceleration[k] * dt;
  }
  if (t->flags.allFlags & FTRANSFORMFLAG_MOTIONBONE) {
    // The motion bone's movement is added whole, once per call, and is not scaled by dt.
    for (int k = 0; k < 3; ++k) t->position[k] += t->motionVector[k];
    const float q[4] = {t->orientation[0], t->orientation[1], t->orientation[2], t->orientation[3]};
    bmVanillaQuatMultiply(t->orientation, q, t->motionOrientation);
  }
  t->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
}

// Turns the stick into a velocity of m_xFlyTrans, the offset from the spline point inside the
// steering window. i_nStalled 0 gives full steering, 1 the profile's stall scale and 2 a tenth.
// The world position is not touched here: FlightUpdate later pulls the character towards the point
// that GetFlyingPosition builds from this offset.
void CPropMainCharacter::FlightInput(int i_nStalled) {
  const CCharacterControlFlyingProfile* p = m_pxControlFlyingProfile;
  if (!p) return;
  // The width and height percentages shrink the window: an extent of 500 at 50 percent leaves 250
  // to either side.
  const float xExtent = p->m_fMaxXExtent * m_fWidthPercentage / 100.0f;
  const float yExtent = p->m_fMaxYExtent * m_fHeightPercentage / 100.0f;
  float scale = 1.0f;
  if (i_nStalled == 2) scale = kDeadSteeringScale;
  if (i_nStalled == 1) scale = p->m_fStallSlowingScale;
  // The camera's turn banks the plane and drifts the steering.
  float driftX = 0.0f, driftY = 0.0f;
  if (m_pxSplineCamera) {
    float* change = m_pxSplineCamera->m_qAngularChange;
    float ex, ey, ez;
    bmVanillaQuatToEulerYXZ(change, &ex, &ey, &ez);
    // Has to be read before the quaternion is normalised below. The test keeps a profile without
    // sideways speed from dividing by zero.
    if (p->m_fXMaxSpeed != 0.0f) m_fFlyTilt -= ey * kTiltPerCameraTurn / p->m_fXMaxSpeed;
    // Normalises the camera's own field in place, not a copy; the drift angles are then taken from
    // the result.
    bmVanillaQuatNorm(change, change);
    bmVanillaQuatToEulerXYZ(change, &driftX, &driftY, &ez);
  }
  const CPropMainCharacter* one = PlayerOne(this);
  const float* stick = m_xControlData.vRawStickVector;
  float* velocity = m_xFlyTrans.velocityPer60th;
  float xTarget = stick[0] * p->m_fXMaxSpeed * scale;
  // Left and right swap with the flight direction, which is read from player one so that both
  // characters agree on it. The drift is added afterwards and keeps its sign.
  if (!(one->m_fFlyBackwards > 0.5f)) xTarget = -xTarget;
  xTarget += driftY * p->m_fDriftScale;
  velocity[0] = Accelerate(velocity[0], xTarget, p->m_fXMaxAcceleration);
  const float yTarget = -stick[2] * p->m_fYMaxSpeed * scale + driftX * p->m_fDriftScale;
  velocity[1] = Accelerate(velocity[1], yTarget, p->m_fYMaxAcceleration);
  float* position = m_xFlyTrans.position;
  // The clamp runs before this frame's integration, so a step that crosses the border is pulled
  // back on the next call. Clamping first also keeps the share in EaseAtBorder at 1 or below.
  position[0] = std::clamp(position[0], -xExtent, xExtent);
  position[1] = std::clamp(position[1], -yExtent, yExtent);
  EaseAtBorder(position[0], &velocity[0], xExtent, p->m_fFlyBorderLimit);
  EaseAtBorder(position[1], &velocity[1], yExtent, p->m_fFlyBorderLimit);
  // The two -1 arguments toggle the headlight and keep its current type.
  if (m_xControlData.m_uFlags & CONTROL_boAttack1) SwitchHeadlight(-1, -1);
  CSFXManager* sounds = FlightLevelSounds();
  const unsigned int horn = g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLANE_HORN];
  // The playing test keeps a held button from stacking a new horn on every frame.
  if (sounds && (m_xControlData.m_uFlags & CONTROL_boAttack3) && !sounds->IsSoundPlaying(horn))
    sounds->PlayAdvancedSound(horn, kFullVolume, 0, transform, nullptr, 1, 0, 0, (unsigned int)-1, 0.0f);
  IntegrateMovingTransform(&m_xFlyTrans, CFSystem::deltaT60ths);
}

// --- The flight's frame ----------------------------------------------------------------------------------

/// The bank from the tilt and the sideways velocity: the stronger when both agree, their sum otherwise.
static float Bank(float i_fTilt, float i_fSideways) {
  // Tilt 5000 and sideways 10 give 0.5 and 0.4, so the bank is 0.5; tilt -5000 with sideways 10
  // gives -0.1. Taking the stronger keeps a turn and a steer to the same side from adding up.
  const float b1 = i_fTilt / kTiltBankScale, b2 = i_fSideways / kVelocityBankScale;
  if (b1 > 0.0f && b2 > 0.0f) return std::max(b1, b2);
  if (b1 <= 0.0f && b2 <= 0.0f) return std::min(b1, b2);
  return b1 + b2;
}

// Runs one frame of the flight, and the order counts: fuel may start the stall that the pitch and
// messages ask about, and the attitude sets the roll that shooting uses. A cosmetic update skips
// fuel use and the fatal fall-behind but still moves, banks and shakes the character. Only the
// spline manager is required; steps that need the profile are skipped without one.
void CPropMainCharacter::FlightUpdate(int i_boCosmeticUpdate) {
  CSplineManager* manager = m_pxSplineTravelManager;
  if (!manager) return;
  // A pending reset takes the whole frame, so nothing below works on the state from before the
  // reset.
  if (m_nFlyReset) {
    m_xStateSystem.ChangeToState(&m_xStates.xFly);
    ResetSplineTravelLevel(0);
    return;
  }
  const float dt = CFSystem::deltaTSeconds, dt60 = CFSystem::deltaT60ths, t = CFSystem::timeRunningSeconds;
  const CCharacterControlFlyingProfile* p = m_pxControlFlyingProfile;
  CPropMainCharacter* one = PlayerOne(this);
  CSFXManager* sounds = FlightLevelSounds();
  // 3. The scrape after a crash.
  if (m_fFlightHitTimer > 0.0f) {
    // Stopping at exactly zero lets the equality test below catch the one frame on which the timer
    // runs out, so the loop is stopped once.
    m_fFlightHitTimer = std::max(0.0f, m_fFlightHitTimer - dt);
    if (m_fFlightHitTimer == 0.0f && sounds) sounds->StopSound(bkStringCRC(kScrapeLoopSound, 0));
  }
  // 4. Fuel.
  if (!i_boCosmeticUpdate && m_eFlyingPlayerType != 1 && p) {
    CGameProgress* progress = g_globalData.m_pxGameProgress;
    const int infinite = progress && progress->m_boInfiniteFuel;
    // Fuel burns per second, and only while the character is not held and the spline is moving.
    if (!infinite && !m_bHeld && manager->GetSpeed() > 0.0f) m_fFuel -= p->m_fFuelUseRate * dt;
    UpdateFuelBeepWarning();
    if (m_fFuel <= 0.0f) {
      // The out-of-fuel message below compares the fuel with exactly 0, so a negative remainder
      // must not survive.
      m_fFuel = 0.0f;
      m_xStateSystem.ChangeToState(&m_xStates.xStall);
    }
  }
  // 5. The turn's bank decays once for every started sixtieth of the frame.
  m_fFlyTilt += manager->m_fRollRate * kTiltPerRollRate;
  if (dt > 0.0f) {
    // The small subtraction absorbs rounding, so a frame of one sixtieth does not count as two. A
    // frame of 0.02 seconds is 1.2 sixtieths, hence two steps, and the tilt keeps 0.9604 of its
    // value.
    const int steps = std::clamp((int)ceilf(dt * 60.0f - 1e-4f), 1, kMostTiltDecaySteps);
    for (int i = 0; i < steps; ++i) m_fFlyTilt *= kTiltDecay;
  }
  // 6, 7. Pitch: the base of the flight direction, and the loop of a stall's first second.
  const float pitchDeg = defFlyingProfiles[0].m_fFlyVisualPitch +
                         (defFlyingProfiles[1].m_fFlyVisualPitch - defFlyingProfiles[0].m_fFlyVisualPitch) * m_fFlyBackwards;
  if (m_xStates.xStall.IsActive()) {
    m_fFlightPitchAdjustDeg = 0.0f;
    // Over the first 60 sixtieths the angle runs from 0 through 180 at the half to 360. Dropping
    // to 0 afterwards is the same attitude, so no jump shows. A stall left midway lets the angle
    // decay instead.
    const float stallTime = m_xStateSystem.m_timeInCurrentState60ths;
    if (stallTime < kStallLoopSixtieths && m_eFlyingPlayerType != 1)
      m_fFlightPitchAdjustDeg = (1.0f - cosf(kPi * stallTime / kStallLoopSixtieths)) * 180.0f;
  } else {
    m_fFlightPitchAdjustDeg *= kPitchAdjustDecay;
  }
  // 8 to 10.
  float euler[3] = {(pitchDeg + m_fFlightPitchAdjustDeg) * kDegToRad, kPi, 0.0f};
  float bank = Bank(m_fFlyTilt, m_xFlyTrans.velocityPer60th[0]) * dt60;
  bank = std::clamp(bank, -kMostBank, kMostBank);
  if (one->m_fFlyBackwards > 0.5f) bank = -bank;
  euler[2] -= m_fFlightPitchAdjustDeg * kDegToRad + tanf(bank);
  // 11. The orientation on the spline's tracking frame, spun for the skydiver.
  float q[4], ignoreX, ignoreY;
  bmVanillaEulerToQuatYZX(q, euler[0], euler[1], euler[2]);
  // Taken before the spline's frame is applied, so it is the roll relative to the flight
  // direction. FlightShootingUpdate tilts the row of shots by it.
  bmVanillaQuatToEulerXYZ(q, &ignoreX, &ignoreY, &m_fFlyRoll);
  float q2[4] = {q[0], q[1], q[2], q[3]};
  if (manager->trackingTrans) bmVanillaQuatMultiply(q2, q, manager->trackingTrans->orientation);
  // The skydive spin is kept on player one: its quaternion is advanced here and then applied to
  // this character's orientation.
  if (one->m_fSkyDiveSpinAmount > 0.0f) {
    QuatZAdd(one->m_qSkyDiveSpin, one->m_fSkyDiveSpinAmount * dt60);
    const float spun[4] = {q2[0], q2[1], q2[2], q2[3]};
    bmVanillaQuatMultiply(q2, spun, one->m_qSkyDiveSpin);
  }
  // 12.
  if (nextTransform) {
    const float from[4] = {nextTransform->orientation[0], nextTransform->orientation[1], nextTransform->orientation[2],
                           nextTransform->orientation[3]};
    // Each call covers 30 percent of the remaining turn, which smooths sudden changes of bank and
    // direction. The target goes into nextTransform; the current transform is only renormalised.
    bmVanillaQuatSlerpApprox(nextTransform->orientation, from, q2, kOrientationSlerp);
    nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  }
  if (transform) bmVanillaQuatNorm(transform->orientation, transform->orientation);
  // 13. Catching up with the flying point.
  float flying[4];
  GetFlyingPosition(flying, nullptr, 0.0f, 0);
  float d[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Without a nextTransform the difference stays zero, so the distance below is 0 and cannot
  // trigger the fall-behind.
  if (nextTransform)
    for (int k = 0; k < 3; ++k) d[k] = flying[k] - nextTransform->position[k];
  // Stored before the difference is rescaled, because the fall-behind test needs the real
  // distance.
  m_fFlyCatchupDistance = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Beyond a tenth of the target speed only the direction is kept, with a fixed length of 100: at
  // a target speed of 2000 this begins at a distance of 200.
  if (manager->m_fTargetSpeed > 0.0f && m_fFlyCatchupDistance > kCatchupSpeedShare * manager->m_fTargetSpeed)
    bmVanillaVectorScaleToLength(d, kCatchupStep);
  float* velocity = movingTransform ? movingTransform->velocityPer60th : nullptr;
  if (velocity) {
    const float from[4] = {velocity[0], velocity[1], velocity[2], 1.0f};
    // The velocity takes 30 percent of the difference per call, so a gap closes gradually instead
    // of in one jump.
    bmVanillaVectorLerp(velocity, from, d, kCatchupLerp);
    velocity[3] = 1.0f;
  }
  // 14. Too far behind: death, or with god mode back to the flying point.
  if (!i_boCosmeticUpdate && p && m_fFlyCatchupDistance > p->m_fFlyingMaxCatchupDistance) {
    if (!m_bGodMode) {
      m_xStateSystem.ChangeToState(&m_xStates.xDeath);
    } else {
      float camera[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      if (m_pxSplineCamera && m_pxSplineCamera->transform) memcpy(camera, m_pxSplineCamera->transform->orientation, sizeof camera);
      CGameMode_World* level = Level();
      TeleportToPoint(flying, camera, level ? level->currentRoom : nullptr);
    }
  }
  // 15, 16. Shake while stalling, and the bobbing every frame.
  if (m_uFlightEffects & FLIGHT_EFFECT_boShake)
    m_fShakeLevel = std::min(1.0f, m_fShakeLevel + dt);
  else
    m_fShakeLevel = std::max(0.0f, m_fShakeLevel - dt);
  if (velocity) {
    // Added after the catch-up blend so that the blend does not weaken it this frame. The level
    // scales it between 0 and 1; the three axes swing at about 30, 1.9 and 9 cycles a second, so
    // the motion does not look like one regular swing.
    if (m_fShakeLevel != 0.0f) {
      velocity[0] += sinf(188.0f * t) * 5.0f * m_fShakeLevel;
      velocity[1] += sinf(11.73f * t) * 3.0f * m_fShakeLevel;
      velocity[2] += sinf(56.0f * t) * 5.0f * m_fShakeLevel;
    }
    velocity[0] += sinf(2.8f * t) * 8.0f;
    velocity[1] += (cosf(3.9f * t) + sinf(4.8f * t)) * 2.0f;
    velocity[2] += cosf(2.3f * t) * 8.0f;
  }
  // 17. The messages the flight drives: overheat, out of fuel and the stall's countdown.
  float* messages = m_afMessageTimeLeft;
  // In this array 0 means off, a positive value is the seconds left, and a negative value stays on
  // until it is rewritten. The messages driven by the flight are therefore set afresh on every
  // call.
  messages[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_OVERHEAT] = m_boGunOverheat ? -1.0f : 0.0f;
  messages[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_OUT_OF_FUEL] = 0.0f;
  // Relies on the enum counting up from MESSAGE_5 to MESSAGE_1 without gaps; the countdown index
  // below does too.
  for (int m = EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_5; m <= EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_1; ++m) messages[m] = 0.0f;
  if (m_xStates.xStall.IsActive() && m_fFuel == 0.0f && p && p->m_fStallTime > 0.0f) {
    messages[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_OUT_OF_FUEL] = -1.0f;
    const float k = m_xStateSystem.m_timeInCurrentState60ths / 60.0f / p->m_fStallTime;
    if (k >= kCountdownStart) {
      // Spreads the rest of the stall time over five equal steps: a share of 0.2 gives 0, 0.6
      // gives 2, and 1.0 gives about 5.
      const int n = (int)((k - kCountdownStart) * 5.0f / (1.0f - kCountdownStart));
      // Step 5 has a sound but no message of its own, so the last message stays up.
      messages[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_5 + std::min(n, 4)] = -1.0f;
      // The counter moves on with the sound, so a step that spans many frames is heard once. The
      // range test guards the six-entry table.
      if (n == m_nCountdownSoundStep && n >= 0 && n < 6) {
        if (sounds)
          sounds->PlaySound(bkStringCRC(kCountdownSounds[n], 0), kFullVolume, nullptr, 0, kSoundMinRange, kSoundMaxRange);
        ++m_nCountdownSoundStep;
      }
    }
  }
  // 18. The message timers and their warning bits (message i is bit i from the top).
  for (int m = 0; m < kMessageCount; ++m) {
    const unsigned int bit = 0x80000000u >> m;
    if (messages[m] == 0.0f) {
      m_xWarningFlags &= ~bit;
    } else {
      m_xWarningFlags |= bit;
      // A timer that reaches 0 here keeps its warning bit for this frame; the next call clears it.
      if (messages[m] > 0.0f) messages[m] = std::max(0.0f, messages[m] - dt);
    }
  }
  // 19. The player laser.
  if (m_bLaserEye) UpdatePlayerLaser();
  // 20.
  UpdateInvulnerable();
}

// Runs the beam that StartPlayerLaser armed: switches it on, counts its time, sweeps its target
// and tests it against the character. The beam effect itself belongs to the boss, so without a
// boss the time still runs but nothing is drawn or hit.
void CPropMainCharacter::UpdatePlayerLaser() {
  const float dt = CFSystem::deltaTSeconds;
  CPropGiantNimbrelBoss* boss = g_globalData.m_pxGiantNimbrel;
  CFWorldNode* beamNode = boss ? boss->lazerEffect : nullptr;
  CFWorldNodeEffect* beam = beamNode ? dynamic_cast<CFWorldNodeEffect*>(beamNode) : nullptr;
  // A time of exactly 0 marks the first frame after arming, so this test has to come before the
  // time is advanced.
  if (beam && m_fLaserActiveTime == 0.0f) {
    PlayLaserSFX(1, nullptr);
    beam->SwitchOn();
  }
  m_fLaserActiveTime += dt;
  if (m_fLaserActiveTime >= m_fLaserDuration) {
    m_bLaserEye = 0;
    if (beam) {
      PlayLaserSFX(0, nullptr);
      beam->SwitchOff();
    }
    // A negative time cannot pass for a fresh start; only StartPlayerLaser sets it back to 0.
    m_fLaserActiveTime = -1.0f;
  }
  // Without a start target the beam has nowhere to point: it is neither aimed nor checked.
  CFWorldNode* first = m_pxLaserTarget[0];
  if (!beam || m_fLaserDuration <= 0.0f || !first || !first->transform) return;
  float source[4];
  GetLaserSourcePosition(source);
  // The laser's sound plays from this transform, so updating it lets the sound follow a moving
  // source.
  if (m_pxLaserTransform) memcpy(m_pxLaserTransform->position, source, sizeof source);
  float target[4];
  memcpy(target, first->transform->position, sizeof target);
  CFWorldNode* second = m_pxLaserTarget[1];
  // With a second target the beam sweeps from the first to the second over its duration: half a
  // second into two seconds it is a quarter of the way. With one target it stays there.
  if (second && second->transform)
    bmVanillaVectorLerp(target, first->transform->position, second->transform->position,
                        m_fLaserActiveTime / m_fLaserDuration);
  target[3] = 1.0f;
  LaserCollisionCheck(source, target);
  if (CFxLazer* lazer = dynamic_cast<CFxLazer*>(beam)) lazer->SetTarget(source, target, room);
}

// --- Shooting -------------------------------------------------------------------------------------------

void CPropMainCharacter::FlightShootingUpdate() {
  const CCharacterControlFlyingProfile* p = m_pxControlFlyingProfile;
  const float now = CFSystem::timeRunningSeconds;
  // Fires only while the jump control is set and more than m_fShotRate seconds have passed since
  // the last volley, so a smaller value shoots faster.
  if (!p || !m_boEnableShooting || !(m_fLastShotTime + p->m_fShotRate < now) || !(m_xControlData.m_uFlags & CONTROL_boJump))
    return;
  CGameMode_World* level = Level();
  CProjectileManager* projectiles = level ? level->m_pxProjectileManager : nullptr;
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  const int bonusEntry = ControlType() == EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_TOBBLE_FORWARD ? 4 : 6;
  const int altShot = progress && progress->m_axBonusItemSelections[bonusEntry].boEffectSelected;
  const float shots = p->m_fShotMutiplier;
  // The loop runs one pass beyond the shots: with a count of 3, passes 0 to 2 create projectiles
  // and pass 3 plays the firing sound once, from the middle of the row.
  for (int i = 0; (float)i <= shots; ++i) {
    float position[4];
    // Fetched again on each pass because the previous pass moved the position by its own offset.
    GetFlyingPosition(position, nullptr, 0.0f, 0);
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_pxSplineCamera && m_pxSplineCamera->nextTransform) memcpy(q, m_pxSplineCamera->nextTransform->orientation, sizeof q);
    QuatYAdd(q, -kPi * m_fFlyBackwards);
    float offset[4] = {0.0f, 0.0f, kShotAhead, 1.0f};
    // Three shots start at -80, 0 and 80 across the flight direction. A single shot stays in the
    // middle, and the test also keeps shots - 1 from being a zero divisor.
    if (shots > 1.0f && (float)i < shots) offset[0] = (float)i * kShotSpread / (shots - 1.0f) - kShotSpread * 0.5f;
    const float a = -m_fFlyRoll;
    // Both values are copied first, since offset[0] is overwritten before offset[1] is computed.
    // At a roll of a quarter turn a sideways 80 becomes a vertical 80, so the row follows the
    // wings.
    const float x = offset[0], y = offset[1];
    offset[0] = x * cosf(a) + y * sinf(a);
    offset[1] = y * cosf(a) - x * sinf(a);
    bmVanillaQuatRotateVector(q, offset);
    for (int k = 0; k < 3; ++k) position[k] += offset[k];
    if ((float)i < shots) {
      if (!projectiles) continue;
      CPropProjectile* shot = nullptr;
      if (altShot)
        shot = projectiles->Create(EPSEPROJECTILE_TYPE_PROJECTILE_TYPE_PLAYER_ALT, room, position, q, 1, 1, 0, nullptr);
      // Also the fallback when the alternative projectile could not be created.
      if (!shot) projectiles->Create(EPSEPROJECTILE_TYPE_PROJECTILETYPE1, room, position, q, 1, 1, 0, nullptr);
    } else if (CSFXManager* sounds = FlightLevelSounds()) {
      sounds->PlaySound(m_xFlyingSoundCRCS.m_nFlyingFiringCRC, kFullVolume, position, 0, kSoundMinRange, kSoundMaxRange);
    }
  }
  // Set once for the whole volley, so the shot rate spaces volleys and not single shots.
  m_fLastShotTime = now;
}

// --- Headlight ------------------------------------------------------------------------------------------

/// Re-attached in the node tree under the room's simulation node, or the room without one.
static void UnderRoom(CFWorldNode* i_pxNode, CFWorldNodeRoom* i_pxRoom) {
  if (!i_pxRoom) return;
  CFWorldNode* parent = i_pxRoom->simulation ? (CFWorldNode*)i_pxRoom->simulation : (CFWorldNode*)i_pxRoom;
  i_pxNode->ReattachNode(parent, nullptr);
}

// A state of -1 toggles and a type of -1 keeps the current type. Without a headlight effect node
// the call returns before it changes any state.
void CPropMainCharacter::SwitchHeadlight(int i_state, int i_type) {
  CECMainCharacter* info = MainCharacterInfo();
  CFWorldNode* effectNode = info ? info->headlightEffect.Node() : nullptr;
  if (!effectNode) return;
  // The toggle relies on the flag being 0 or 1, so callers should pass only those or -1.
  m_bHeadlight = i_state == -1 ? 1 - m_bHeadlight : i_state;
  if (i_type != -1) m_nHeadlightType = i_type;
  CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(effectNode);
  CFWorldNode* light = info->headlightDynamicLight.Node();
  if (!m_bHeadlight) {
    if (effect) effect->SwitchOff();
    if (light) light->EnableNode(0);
    return;
  }
  // Only type 0 shows the effect; the dynamic light below comes on for every type.
  if (m_nHeadlightType == 0) {
    if (effect) effect->SwitchOn();
    UnderRoom(effectNode, room);
  }
  if (light) {
    light->EnableNode(1);
    UnderRoom(light, room);
    // The headlight may be switched on while already on, so the old attachment goes before a new
    // one is made.
    light->BreakAttachment();
    if (m_pxSplineCamera) {
      CFTransform* offset = new ("File", 0, 0x1001) CFTransform(0u);
      offset->position[0] = 0.0f, offset->position[1] = 0.0f, offset->position[2] = kHeadlightAhead;
      light->MakeAttachment(m_pxSplineCamera, 0, kHeadlightAttachFlags, offset);
      offset->Release(EFREFTYPE_HARD);  // the attachment holds its own reference
    }
  }
}

// --- The player laser -----------------------------------------------------------------------------------

void CPropMainCharacter::StartPlayerLaser(CFStartPlayerLaser* i_pxParms) {
  CPropMainCharacter* one = g_globalData.m_axMainCharacters[0];
  if (!one || !i_pxParms) return;
  // Everything is stored on player one, whichever character receives the call; UpdatePlayerLaser
  // picks it up from there.
  one->m_bLaserEye = 1;
  // Zero is what tells UpdatePlayerLaser to switch on the sound and the beam, so arming again
  // during a beam starts it over.
  one->m_fLaserActiveTime = 0.0f;
  one->m_fLaserDuration = i_pxParms->duration;
  one->m_fLaserSourceAngle = i_pxParms->angle;
  one->m_pxLaserTarget[0] = i_pxParms->targetStart.Node();
  one->m_pxLaserTarget[1] = i_pxParms->targetEnd.Node();
  one->m_pxLaserSource = i_pxParms->sourcePoint.Node();
}

void CPropMainCharacter::GetLaserSourcePosition(float* o_vPosition) {
  if (m_pxLaserSource && m_pxLaserSource->transform) {
    memcpy(o_vPosition, m_pxLaserSource->transform->position, 4 * sizeof(float));
    return;
  }
  CPropMainCharacter* one = PlayerOne(this);
  const float a = m_fLaserSourceAngle * kDegToRad;
  // Without a source node the beam comes from 1000 units off the spline point, across the flight
  // direction: angle 0 gives (0, 1000), and 90 degrees gives (-1000, 0), before the turn into the
  // spline's frame.
  float offset[4] = {sinf(a) * -kLaserSourceDistance, cosf(a) * kLaserSourceDistance, 0.0f, 1.0f};
  float base[4], q[4];
  one->GetFlyingPosition(base, q, 0.0f, 1);
  bmVanillaQuatRotateVector(q, offset);
  for (int k = 0; k < 3; ++k) o_vPosition[k] = base[k] + offset[k];
  o_vPosition[3] = 1.0f;
}

// Hits when this character's next position lies closer than 170 to the beam, and returns 1 then.
// The hit goes to player one, and nothing here spaces out repeated hits while the beam stays
// close.
int CPropMainCharacter::LaserCollisionCheck(float* i_vStart, float* i_vEnd) {
  if (!nextTransform) return 0;
  _TBCollisionLine line;
  memcpy(line.start, i_vStart, sizeof line.start);
  memcpy(line.end, i_vEnd, sizeof line.end);
  float closest[4];
  if (bmGeomDistanceFromLine(&line, nextTransform->position, closest) >= kLaserHitDistance) return 0;
  PlayerOne(this)->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, nullptr, nullptr, nullptr, 1.0f);
  return 1;
}

void CPropMainCharacter::PlayLaserSFX(int i_boPlay, float* vPosition) {
  // Start and stop compute the same id from the object's crc, which is how the stop finds the
  // sound that the start began.
  const unsigned int id = bkStringLwrCRC("laser", crc);
  CSFXManager* sounds = FlightLevelSounds();
  if (!i_boPlay) {
    m_boLaserActive = 0;
    if (sounds) sounds->StopSoundByID(id);
    return;
  }
  m_boLaserActive = 1;
  // The transform is placed before the sound starts, so the sound does not begin at the previous
  // beam's position.
  if (m_pxLaserTransform) {
    if (vPosition)
      memcpy(m_pxLaserTransform->position, vPosition, 4 * sizeof(float));
    else
      GetLaserSourcePosition(m_pxLaserTransform->position);
  }
  if (sounds)
    sounds->PlayAdvancedSound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_NIMBREL_LASER], kFullVolume, 0,
                              m_pxLaserTransform, nullptr, 1, 0, id, (unsigned int)-1, 0.0f);
}

// --- Fuel warning, messages, shooting switch ---------------------------------------------------------------

void CPropMainCharacter::UpdateFuelBeepWarning() {
  // The timer is left as it is while stalled or held, so the warning carries on from there.
  if (m_xStates.xStall.IsActive() || m_bHeld) return;
  const float f = m_fFuel / 100.0f;
  if (!m_boFuelGettingLow || f >= kLowFuel) {
    // Entering or leaving the low range restarts the warning's timer.
    if (m_boFuelGettingLow != (f < kLowFuel ? 1 : 0)) {
      // The call that enters the low range only arms the warning, so the first beep comes 0.75
      // seconds later.
      m_boFuelGettingLow = f < kLowFuel ? 1 : 0;
      m_fCurrentBeepDelay = kFirstBeepDelay;
      m_fFuelBeepTimer = 0.0f;
    }
    return;
  }
  m_fFuelBeepTimer += CFSystem::deltaTSeconds;
  if (m_fFuelBeepTimer < m_fCurrentBeepDelay || !Level()) return;
  if (CFWorldNodeOverlay* slider = g_globalData.m_pxFuelSliderTexture
                                       ? dynamic_cast<CFWorldNodeOverlay*>(g_globalData.m_pxFuelSliderTexture)
                                       : nullptr)
    slider->AlterAlpha(0, kSliderFlashAlpha, kSliderFlashShare * m_fCurrentBeepDelay, 0.0f, 0, 0);
  CSFXManager* sounds = FlightLevelSounds();
  // Cutscene bars silence the beep only; the slider still flashes and the rhythm goes on.
  if (!FlightCutsceneBarsShowing() && sounds)
    sounds->PlaySound(bkStringCRC(kFuelBeepSound, 0), kFullVolume, nullptr, 0, kSoundMinRange, kSoundMaxRange);
  // Each percent below 25 shortens the wait by 0.04 seconds: 20 percent fuel gives 0.55, and from
  // 13.75 percent down it stays at 0.3. Computed after the flash, which is timed by the delay that
  // has just run out.
  m_fCurrentBeepDelay = std::max(kShortestBeepDelay, kFirstBeepDelay - (kLowFuel - f) * 100.0f * kBeepDelayPerPercent);
  m_fFuelBeepTimer = 0.0f;
}

void CPropMainCharacter::EnableShooting(CFEnableShooting* i_pxParms) {
  // The switch reaches player one only; FlightShootingUpdate tests each character's own flag.
  CPropMainCharacter* one = g_globalData.m_axMainCharacters[0];
  if (one && i_pxParms) one->m_boEnableShooting = (int)(signed char)i_pxParms->enable;
}
