// The motion-vector platform (see the header).
#include "CPropMotionVectorPlatform.h"

#include <math.h>
#include <string.h>

#include "Game/UtilSaveStream.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// Moves and turns a platform in timed runs. SetupMovementState records the pose a run starts from
// and chooses its direction, Update advances the timer and passes the elapsed fraction to
// ApplyPlatformMotion, and UpdateEndAction decides between another run, a wait and a stop. Each
// frame's target is worked out from the start pose, not added to the last one, so rounding does
// not pile up within a run. Velocities carry the platform until the last frame, which sets the
// exact end pose. m_boSetupMovementState is the request, raised in several places, for a new run
// at the next active update.
static const float kDegToRad = 0.017453292f;
static const float kPi = 3.14159265f;

CPropMotionVectorPlatform::CPropMotionVectorPlatform()
    : m_pxEntityInfo(nullptr),
      m_fRunningTimer(0.0f),
      m_fDelayTimer(0.0f),
      m_fRunningTimerReset(0.0f),
      m_unMovementCount(0),
      m_boAtEnd(0),
      m_boSetupMovementState(0),
      m_ePlatformState(EMOTIONVECTOR_PLATFORM_STATE_NOOF),
      m_ePlatformDirection(EMOTIONVECTOR_PLATFORM_DIRECTION_NOOF) {
  const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The same four numbers serve as the identity rotation and as a position at the origin with a
  // fourth component of 1.
  for (float* v : {m_qOriginalOrientation, m_qPreviousOrientation, m_vOriginalPosition, m_vPreviousPosition})
    memcpy(v, identity, sizeof identity);
}

void CPropMotionVectorPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECMotionVectorPlatform*>(entityClass);
    // The authored pose has to be stored before the last pass, whose Reset puts the platform back
    // to it.
    if (transform) {
      memcpy(m_qOriginalOrientation, transform->orientation, sizeof(TBQuaternion));
      memcpy(m_vOriginalPosition, transform->position, sizeof(TBVector));
    }
  }
  if (i_nFixupPass == fLastFixupPassNumber) Reset();
}

void CPropMotionVectorPlatform::Reset() {
  CPropPlatform::Reset();
  if (nextTransform) {
    memcpy(nextTransform->orientation, m_qOriginalOrientation, sizeof(TBQuaternion));
    PlaceAt(m_vOriginalPosition);
  }
  // The flag alone is enough to start afresh: SetupMovementState then takes the restored pose as
  // the run's start and sets the state to MOVING.
  m_boSetupMovementState = 1;
  m_boAtEnd = 0;
  m_unMovementCount = 0;
}

void CPropMotionVectorPlatform::ContinueMovement() {
  m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_MOVING;
  m_boSetupMovementState = 1;
  // Update returns early while this is set, so a platform that has stopped for good moves again
  // only once it is cleared. The new run starts from where the platform stands, not from its
  // original place.
  m_boAtEnd = 0;
  m_unMovementCount = 0;
  StartSound();
}

void CPropMotionVectorPlatform::SetupMovementState() {
  // Starts with the time by which the last run overshot its end, so back-to-back runs keep their
  // rhythm. If a 2 s run ended at 2.03 s, this one begins at 0.03 s.
  m_fRunningTimer = m_fRunningTimerReset;
  m_fDelayTimer = 0.0f;
  m_boSetupMovementState = 0;
  m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_MOVING;
  if (transform) {
    memcpy(m_vPreviousPosition, transform->position, sizeof(TBVector));
    memcpy(m_qPreviousOrientation, transform->orientation, sizeof(TBQuaternion));
  }
  const EPSEMotionPlatformType method = m_pxEntityInfo ? m_pxEntityInfo->motionMethod : EPSEMOTION_PLATFORM_TYPE_CONTINUOUS;
  // The first run and every continuous run go forward. The ping-pong methods flip the direction at
  // each setup, and any other method keeps the one it has.
  if (m_ePlatformDirection == EMOTIONVECTOR_PLATFORM_DIRECTION_NOOF || method == EPSEMOTION_PLATFORM_TYPE_CONTINUOUS)
    m_ePlatformDirection = EMOTIONVECTOR_PLATFORM_DIRECTION_FORWARD;
  else if (method == EPSEMOTION_PLATFORM_TYPE_PING_PONG || method == EPSEMOTION_PLATFORM_TYPE_PING_PONG_ONCE)
    m_ePlatformDirection = m_ePlatformDirection == EMOTIONVECTOR_PLATFORM_DIRECTION_FORWARD
                               ? EMOTIONVECTOR_PLATFORM_DIRECTION_REVERSE
                               : EMOTIONVECTOR_PLATFORM_DIRECTION_FORWARD;
}

void CPropMotionVectorPlatform::Update() {
  CPropPlatform::Update();
  if (!m_xPlatformFlags.boActive || m_boAtEnd || !m_pxEntityInfo) return;
  const float dt = CFSystem::deltaTSeconds;
  // Done before the switch, so a new run already moves in this update.
  if (m_boSetupMovementState) SetupMovementState();
  switch (m_ePlatformState) {
    case EMOTIONVECTOR_PLATFORM_STATE_MOVING: {
      const float total = m_pxEntityInfo->motionTime;
      m_fRunningTimer += dt;
      // The timer is held at the run's length, so the fraction never passes 1 and the surplus is
      // kept for the next run.
      if (m_fRunningTimer >= total) {
        m_fRunningTimerReset = m_fRunningTimer - total;
        m_fRunningTimer = total;
      }
      // A run of no length is over at once.
      ApplyPlatformMotion(total > 0.0f ? m_fRunningTimer / total : 1.0f);
      // The equality is exact because the timer was just assigned this value. The end action comes
      // after the motion, so the final pose is set first.
      if (m_fRunningTimer == total) UpdateEndAction();
      break;
    }
    case EMOTIONVECTOR_PLATFORM_STATE_WAITING:
      StopPlatform();
      m_fDelayTimer -= dt;
      if (m_fDelayTimer <= 0.0f) {
        m_boSetupMovementState = 1;
        m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_MOVING;
        // Counting restarts after a wait, which lets a ping-pong-once platform go out and back
        // again.
        m_unMovementCount = 0;
        m_fDelayTimer = 0.0f;
        StartSound();
      }
      break;
    // Reached one update after the final pose was set. From then on m_boAtEnd keeps Update out
    // until ContinueMovement or Reset.
    case EMOTIONVECTOR_PLATFORM_STATE_END:
      StopPlatform();
      m_unMovementCount = 0;
      m_boAtEnd = 1;
      break;
    default:
      break;
  }
}

void CPropMotionVectorPlatform::ApplyPlatformMotion(float t) {
  const CECMotionVectorPlatform* ec = m_pxEntityInfo;
  // Half a sine wave eases both ends while 0, 0.5 and 1 map to themselves. A quarter of the time
  // gives 0.5 + 0.5 * sin(-pi/4), about 0.15 of the way.
  if (ec->smoothStartAndStop) t = 0.5f + 0.5f * sinf((t - 0.5f) * kPi);
  const float s = m_ePlatformDirection == EMOTIONVECTOR_PLATFORM_DIRECTION_REVERSE ? -1.0f : 1.0f;
  const bool last = m_fRunningTimer >= ec->motionTime;
  const float t60 = CFSystem::deltaT60ths > 0.0f ? CFSystem::deltaT60ths : 1.0f;
  // Cleared first, so that the last frame and a platform that only turns leave no old velocity
  // behind.
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
  if (ec->movementControlled && transform) {
    float m[4] = {ec->movementVector[0] * s, ec->movementVector[1] * s, ec->movementVector[2] * s, 1.0f};
    // The offset is given in the platform's original axes. Using the original orientation keeps
    // the path straight while the platform turns.
    bmVanillaQuatRotateVector(m_qOriginalOrientation, m);
    const float target[4] = {m_vPreviousPosition[0] + m[0] * t, m_vPreviousPosition[1] + m[1] * t,
                             m_vPreviousPosition[2] + m[2] * t, 1.0f};
    // The last frame places the platform exactly. Earlier ones aim from where it really is, so a
    // small error is made up in the next frame: 1 unit short in a frame of 2 sixtieths gives 0.5
    // per sixtieth.
    if (last)
      PlaceAt(target);
    else
      SetTransformVelocity((target[0] - transform->position[0]) / t60, (target[1] - transform->position[1]) / t60,
                           (target[2] - transform->position[2]) / t60);
  }
  if (const float* v = MovingVelocity()) memcpy(m_vVelocity, v, sizeof(TBVector));
  _TBBody* own = PlatformBody();
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (!ec->rotationControled || !transform) {
    if (own) bcBodySetAngularVelocity(own, zero, EBBODYSPACEREF_WORLD);
    return;
  }
  // The angle reached so far, in radians. A 90 degree turn, half done in reverse, is -45 degrees
  // or about -0.785.
  const float k = t * s * kDegToRad;
  float q[4], target[4];
  bmVanillaEulerToQuatXYZ(q, ec->rotationVector[0] * k, ec->rotationVector[1] * k, ec->rotationVector[2] * k);
  bmVanillaQuatMultiply(target, q, m_qPreviousOrientation);
  if (last) {
    if (nextTransform) memcpy(nextTransform->orientation, target, sizeof target);
    if (own) {
      bcBodySetOrientation(own, target, EBBODYPOSREF_CENTREOFROTATION);
      bcBodySetAngularVelocity(own, zero, EBBODYSPACEREF_WORLD);
    }
    return;
  }
  // For a unit quaternion the conjugate is the inverse, so the product below is the turn still
  // missing between the present orientation and the target.
  float conj[4] = {-transform->orientation[0], -transform->orientation[1], -transform->orientation[2],
                   transform->orientation[3]};
  float rest[4], x = 0.0f, y = 0.0f, z = 0.0f;
  bmVanillaQuatMultiply(rest, conj, target);
  bmVanillaQuatToEulerXYZ(rest, &x, &y, &z);
  // Turns radians per frame into radians per second. With 2 sixtieths per frame the factor is 30,
  // so 0.02 radians left becomes 0.6 per second.
  const float scale = 60.0f / t60;
  const float spin[4] = {x * scale, y * scale, z * scale, 1.0f};
  if (own) bcBodySetAngularVelocity(own, spin, EBBODYSPACEREF_WORLD);
}

void CPropMotionVectorPlatform::NextRun() {
  if (m_pxEntityInfo->delayAtEndTime > 0.0f) {
    // A wait breaks the rhythm, so the overshoot is dropped and the next run starts at zero.
    m_fRunningTimerReset = 0.0f;
    m_fDelayTimer = m_pxEntityInfo->delayAtEndTime;
    m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_WAITING;
  } else {
    m_boSetupMovementState = 1;  // next update, with the overshoot carried over
  }
}

void CPropMotionVectorPlatform::UpdateEndAction() {
  // For ping-pong once, 1 means the way out has ended and the return follows at once; 2 means the
  // platform is back and may stop or wait.
  const unsigned int n = ++m_unMovementCount;
  const CECMotionVectorPlatform* ec = m_pxEntityInfo;
  switch (ec->motionMethod) {
    case EPSEMOTION_PLATFORM_TYPE_CONTINUOUS:
    case EPSEMOTION_PLATFORM_TYPE_PING_PONG:
      if (ec->stopAtEnd)
        m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_END;
      else
        NextRun();
      break;
    case EPSEMOTION_PLATFORM_TYPE_PING_PONG_ONCE:
      if (n == 1)
        m_boSetupMovementState = 1;  // the return run starts without a wait
      else if (ec->stopAtEnd)
        m_ePlatformState = EMOTIONVECTOR_PLATFORM_STATE_END;
      else
        NextRun();
      break;
    default:
      m_boSetupMovementState = 1;
      break;
  }
}

// --- Snapshot record -------------------------------------------------------------------------------

int CPropMotionVectorPlatform::UserFunction1(void* i_pParms) {
  // The order is shared with UserFunction2: seven values of four bytes, then the start pose,
  // without which a half-finished run could not find its targets again.
  CPropPlatform::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteFloat(c, m_fRunningTimer);
  UtilWriteFloat(c, m_fDelayTimer);
  UtilWriteUint32(c, m_unMovementCount);
  UtilWriteInt(c, m_boAtEnd);
  UtilWriteInt(c, m_boSetupMovementState);
  UtilWriteInt(c, (int)m_ePlatformState);
  UtilWriteInt(c, (int)m_ePlatformDirection);
  UtilWriteShortVector(c, m_vPreviousPosition, false);
  UtilWriteShortVector(c, m_qPreviousOrientation, true);
  return 0;
}

int CPropMotionVectorPlatform::UserFunction2(void* i_pParms) {
  if (!CPropPlatform::UserFunction2(i_pParms)) return 0;
  char** c = g_ppSaveDataPos;
  if (!RecordFits(28, true, "CPropMotionVectorPlatform", "")) return 0;
  float running = 0.0f, delay = 0.0f;
  unsigned int count = 0;
  int atEnd = 0, setup = 0, state = 0, direction = 0;
  UtilReadFloat(c, &running);
  UtilReadFloat(c, &delay);
  UtilReadUint32(c, &count);
  UtilReadInt(c, &atEnd);
  UtilReadInt(c, &setup);
  UtilReadInt(c, &state);
  UtilReadInt(c, &direction);
  // The NOOF values are accepted, since the constructor sets them and they stand until the first
  // run is set up. Everything is checked in locals before a member changes.
  if (state < 0 || state > (int)EMOTIONVECTOR_PLATFORM_STATE_NOOF || direction < 0 ||
      direction > (int)EMOTIONVECTOR_PLATFORM_DIRECTION_NOOF) {
    bkPrintf("CPropMotionVectorPlatform::UserFunction2: node %08x: state %d or direction %d out of range; the record is "
             "not read\n",
             crc, state, direction);
    return 0;
  }
  // A short vector and a short quaternion.
  if (!RecordFits(8 + 6, false, "CPropMotionVectorPlatform", "start")) return 0;
  m_fRunningTimer = running, m_fDelayTimer = delay;
  m_unMovementCount = count;
  m_boAtEnd = atEnd ? 1 : 0, m_boSetupMovementState = setup ? 1 : 0;
  m_ePlatformState = (EMotionVector_Platform_State)state;
  m_ePlatformDirection = (EMotionVector_Platform_Direction)direction;
  UtilReadShortVector(c, m_vPreviousPosition, false);
  UtilReadShortVector(c, m_qPreviousOrientation, true);
  return 1;
}
