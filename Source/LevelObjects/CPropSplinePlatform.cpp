// The spline platform (see the header).
#include "CPropSplinePlatform.h"

#include <math.h>
#include <string.h>

#include "CSplineManager.h"
#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFSplineTransform.h"

static const float kEndMargin = 0.05f;         // a clamped or ping-pong run stops this short of an end
static const float kBrokenLoopMargin = 5.0f;   // a broken loop restarts this near its end
static const float kLookAhead = 5.0f;          // the orientation looks along this much of the spline
// Keeps an eased run creeping forward. Without it the velocity could fall to zero or below just
// short of the end, and the end test in EndOfRun would not be met.
static const float kMinDecelerationSpeed = 5.0f;
static const float kPi = 3.14159265f;

/// The angle brought into (-pi, pi].
static float Shortest(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a <= -kPi) a += 2.0f * kPi;
  // Going from 3.0 to -3.0 is a difference of -6.0, which comes out as about 0.283: the short way
  // across pi instead of almost a full turn back.
  return a;
}

static float Yaw(const float* q) {
  float y = 0.0f;
  bmVanillaQuatToEulerZXY(q, nullptr, &y, nullptr);
  return y;
}

CPropSplinePlatform::CPropSplinePlatform()
    : m_pxEntityInfo(nullptr),
      m_pxSplineManager(nullptr),
      m_pxSourceSplineTrans(nullptr),
      m_pxSpline(nullptr),
      m_fSpeed(0.0f),
      m_fVelocity(0.0f),
      m_fTargetVelocity(0.0f),
      m_fDistance(0.0f),
      m_fWaitTime(0.0f),
      m_fWaitTimer(0.0f),
      m_fTravelTime(0.0f),
      m_fSplineTime(0.0f),
      m_fAccelerationPercent(0.0f),
      m_fDecelerationPercent(0.0f),
      m_fAccelerationTime(0.0f),
      m_fDecelerationTime(0.0f),
      m_fAccelerationDistance(0.0f),
      m_fDecelerationDistance(0.0f),
      m_fMidDistance(0.0f),
      m_fAccTime(0.0f),
      m_fDecTime(0.0f),
      m_fMidTime(0.0f),
      m_eSplineMode(EPSEEVALSPLINELOOPMODE_NOOF_ENTRIES),
      m_eOrientationType(EPSEPLATFORM_ORIENTATION_TYPE_NOOF_ENTRIES),
      m_ePlatformType(EPSESPLINE_PLATFORM_TYPE_NOOF_ENTRIES),
      m_boSoundPerKnot(0),
      m_unPerKnotSoundCRC(0),
      m_unCurrentKnotIndex(0),
      m_nLastKnotSoundIndex(-1) {
  m_qLastOrientation[0] = m_qLastOrientation[1] = m_qLastOrientation[2] = 0.0f;
  m_qLastOrientation[3] = 1.0f;
  // Clears all the flags together, so the direction has to be set after it. The NOOF values above
  // mark modes not yet chosen, and MakeSplineTransform treats such a loop mode as CLAMP.
  m_xFlags.m_unAllFlags = 0;
  m_xFlags.m_boForwardDirection = 1;
  m_boCanTilt = 0;
}

CPropSplinePlatform::~CPropSplinePlatform() {
  // Only needed when PreShutdown's pass 0 has not run, as that pass releases the reference and
  // clears the pointer.
  if (m_pxSourceSplineTrans) m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
}

// This is the length of the platform's own spline, 0 without one, so code that divides by it tests
// it first.
float CPropSplinePlatform::Length() const { return m_pxSpline ? m_pxSpline->length : 0.0f; }

// Both the body's spin and the transform's velocity must be cleared, or the platform would keep
// the motion it was last given.
void CPropSplinePlatform::Halt() {
  if (_TBBody* own = PlatformBody()) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bcBodySetAngularVelocity(own, zero, EBBODYSPACEREF_WORLD);
  }
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void CPropSplinePlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  // The first pass reads the entity's settings and resolves either the manager or the platform's
  // own spline. The last builds the spline transform, places the platform and works out the
  // easing, in that order, since each step uses the one before.
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECSplinePlatform*>(entityClass);
    m_fVelocity = m_fTargetVelocity = m_fDistance = m_fWaitTimer = 0.0f;
    m_xFlags.m_boWait = 0;
    m_xFlags.m_boForwardDirection = 1;
    if (const CECSplinePlatform* ec = m_pxEntityInfo) {
      m_ePlatformType = ec->platformType;
      m_xFlags.m_boUseSplineManager = ec->useSplineManager ? 1 : 0;
      m_xFlags.m_boUseSplineOrientation = ec->useSplineOrientation ? 1 : 0;
      m_eOrientationType = ec->orientationType;
      m_xFlags.m_boFlipMeshDirection = ec->flipMeshDirection ? 1 : 0;
      m_eSplineMode = ec->splineMode;
      m_xFlags.m_boBrokenLoopSpline = ec->brokenLoopSpline ? 1 : 0;
      m_fWaitTime = ec->waitTime;
      m_xFlags.m_boTimeControlled = ec->specifySplineTime ? 1 : 0;
      m_fSplineTime = ec->splineTime;
      // Despite the names these hold fractions: an entity value of 25 becomes 0.25.
      m_fAccelerationPercent = ec->accelerationPercent / 100.0f;
      m_fDecelerationPercent = ec->decelerationPercent / 100.0f;
      m_fSpeed = ec->speed;
      // A node of the wrong kind gives null here, and Update then finds no target and halts the
      // platform.
      CFWorldNode* node = ec->spline.Node();
      if (m_xFlags.m_boUseSplineManager)
        m_pxSplineManager = node ? dynamic_cast<CSplineManager*>(node) : nullptr;
      else
        m_pxSpline = node ? dynamic_cast<CFWorldNodeSpline*>(node) : nullptr;
    }
    // A body of axis-aligned geometry never turns, so the platform cannot turn with the spline.
    if (_TBBody* own = PlatformBody())
      if (own->flags & BBODYFLAG_NOROTATION) m_xFlags.m_boUseSplineOrientation = 0;
    // OrientationFrom returns this fixed orientation whenever the spline's own is not used.
    if (nextTransform) memcpy(m_qInitialOrientation, nextTransform->orientation, sizeof(TBQuaternion));
  }
  if (i_nFixupPass == fLastFixupPassNumber) {
    const bool own = !m_xFlags.m_boUseSplineManager;
    if (own && m_pxSpline) MakeSplineTransform(m_pxSpline, m_pxEntityInfo ? m_pxEntityInfo->distancePerFrame : 1.0f, m_fDistance);
    Reset();
    // Needs the spline's length and the travel time that Reset has just put back, so it cannot
    // come earlier.
    if (own) CalculateAccelerationTimes();
    if (m_pxEntityInfo && m_pxEntityInfo->knotSound.attributeCRC) {
      m_boSoundPerKnot = 1;
      m_unPerKnotSoundCRC = m_pxEntityInfo->knotSound.attributeCRC;
      m_unCurrentKnotIndex = 0;
    }
  }
}

void CPropSplinePlatform::PreShutdown(int i_nShutdownPass) {
  CPropPlatform::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass == 0 && m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
    // Cleared so that the destructor does not release the same reference again.
    m_pxSourceSplineTrans = nullptr;
  }
}

void CPropSplinePlatform::Reset() {
  CPropPlatform::Reset();
  // Set before ResetSplineData, which would otherwise start a platform that was travelling
  // backwards at the far end.
  m_xFlags.m_boForwardDirection = 1;
  m_xFlags.m_boDisabledAfterCompleted = 0;
  ResetSplineData();
  if (nextTransform) memcpy(m_qLastOrientation, nextTransform->orientation, sizeof(TBQuaternion));
  m_xFlags.m_boResetPerformed = 1;
}

void CPropSplinePlatform::MakeSplineTransform(CFWorldNodeSpline* i_pxSpline, float i_fScale, float i_fStart) {
  // One spline transform serves the platform for its whole life; a change of spline only points it
  // elsewhere and sets its evaluation again.
  if (!m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans = new ("File", 0, 0x1001) CFSplineTransform(i_pxSpline);
    if (!m_pxSourceSplineTrans) return;
  }
  m_pxSourceSplineTrans->spline = i_pxSpline;
  const EPSEEvalSplineLoopMode mode =
      m_eSplineMode < EPSEEVALSPLINELOOPMODE_NOOF_ENTRIES ? m_eSplineMode : EPSEEVALSPLINELOOPMODE_CLAMP;
  m_pxSourceSplineTrans->SetEvaluation(mode, EPSEEVALSPLINEPOSITION_BYDISTANCE, i_fScale, i_fStart);
}

// Turns a spline orientation into the platform's: the fixed initial one when the spline's is not
// used, otherwise flipped by half a turn if asked and then kept whole or cut down to its yaw. Yaw
// alone keeps the platform level on a sloping spline.
void CPropSplinePlatform::OrientationFrom(const float* i_qOrientation, float* o_qOrientation) const {
  if (!m_xFlags.m_boUseSplineOrientation) {
    memcpy(o_qOrientation, m_qInitialOrientation, sizeof(TBQuaternion));
    return;
  }
  float q[4];
  memcpy(q, i_qOrientation, sizeof q);
  if (m_xFlags.m_boFlipMeshDirection) {
    float half[4];
    bmVanillaQuatYRotation(half, kPi);
    bmVanillaQuatMultiply(q, half, q);
  }
  if (m_eOrientationType == EPSEPLATFORM_ORIENTATION_TYPE_FULL_ORIENTATION)
    memcpy(o_qOrientation, q, sizeof q);
  else
    bmVanillaQuatYRotation(o_qOrientation, Yaw(q));
}

void CPropSplinePlatform::ResetSplineData() {
  m_xFlags.m_boDisabledAfterCompleted = 0;
  m_fTravelTime = m_fWaitTimer = m_fDistance = 0.0f;
  // With a manager the platform only copies the pose of the manager's tracking transform; its own
  // distance and travel time play no part in its motion.
  if (m_xFlags.m_boUseSplineManager) {
    CSplineManager* manager = m_pxSplineManager;
    if (!manager) return;
    manager->ResetSplineTime(-1.0f);
    manager->SetSpeed(m_fSpeed);
    manager->EnableSplineManager(1);
    const CFTransform* from = manager->trackingTrans;
    if (!from || !nextTransform) return;
    memcpy(nextTransform->position, from->position, sizeof(TBVector));
    OrientationFrom(from->orientation, nextTransform->orientation);
    nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    memcpy(m_qLastOrientation, nextTransform->orientation, sizeof(TBQuaternion));
    return;
  }
  if (!m_pxSourceSplineTrans) return;
  if (!m_xFlags.m_boForwardDirection) {
    m_fTravelTime = m_fSplineTime;
    // A backward run starts just inside the far end: distance 999.95 on a spline of 1000.
    // TelportToDistance then derives the travel time from that distance.
    m_fDistance = Length() - kEndMargin;
  }
  TelportToDistance(m_fDistance);
}

// --- Distance and timing ---------------------------------------------------------------------------------

float CPropSplinePlatform::GetCalculatedDistance() {
  if (!m_xFlags.m_boTimeControlled) {
    if (m_fSpeed == 0.0f) return m_fDistance;
    m_fVelocity = m_fSpeed;
    const float step = m_fSpeed * CFSystem::deltaTSeconds;
    return m_xFlags.m_boForwardDirection ? m_fDistance + step : m_fDistance - step;
  }
  // Without easing, 4 s of a 10 s run along 500 units gives 200. A spline time of 0 leaves the
  // platform where it is.
  if (!IsEased()) return m_fSplineTime > 0.0f ? m_fTravelTime / m_fSplineTime * Length() : m_fDistance;
  UpdateDistance();
  return m_fDistance;
}

void CPropSplinePlatform::UpdateDistance() {
  const float dt = CFSystem::deltaTSeconds;
  const float T = m_fSplineTime, t = m_fTravelTime;
  const bool accel = m_fAccelerationPercent != 0.0f, decel = m_fDecelerationPercent != 0.0f;
  const bool forward = m_xFlags.m_boForwardDirection;
  // The travel time counts down on the way back, so a backward run accelerates near T and
  // decelerates near 0. Where the two phases overlap, acceleration wins.
  const bool accelerating = forward ? accel && t <= m_fAccTime : accel && t > T - m_fAccTime;
  const bool decelerating = forward ? decel && t >= T - m_fDecTime : decel && t <= m_fDecTime;
  if (accelerating) {
    m_fVelocity += m_fAccelerationTime * dt;
  } else if (decelerating) {
    // The deceleration rate is negative, so this addition slows the platform.
    m_fVelocity += m_fDecelerationTime * dt;
    if (m_fVelocity < kMinDecelerationSpeed) m_fVelocity = kMinDecelerationSpeed;
  } else {
    m_fVelocity = m_fTargetVelocity;
  }
  m_fDistance += forward ? m_fVelocity * dt : -m_fVelocity * dt;
}

void CPropSplinePlatform::CalculateAccelerationTimes() {
  if (!m_xFlags.m_boTimeControlled || !IsEased()) return;
  const float T = m_fSplineTime, t = m_fTravelTime, L = Length();
  // The part of the acceleration phase already run, measured with the m_fAccTime of the previous
  // call, so it must be read before that field is set again below.
  float spent = 0.0f;
  if (m_xFlags.m_boForwardDirection && t <= m_fAccTime)
    spent = t;
  else if (t > T - m_fAccTime)
    spent = T - t;
  const bool accel = m_fAccelerationPercent != 0.0f, decel = m_fDecelerationPercent != 0.0f;
  m_fAccTime = accel ? T * m_fAccelerationPercent - spent : 0.0f;
  m_fDecTime = decel ? T * m_fDecelerationPercent : 0.0f;
  m_fMidTime = T - m_fAccTime - m_fDecTime;
  // A ramp covers half the distance of full speed over the same time. With T = 10, both fractions
  // 0.2 and L = 800, the ramps take 2 s each and the middle 6 s: the span is 8, the full speed 100
  // and the rates 50 and -50.
  const float span = 0.5f * m_fAccTime + m_fMidTime + 0.5f * m_fDecTime;
  m_fTargetVelocity = span > 0.0f ? L / span : 0.0f;
  // With no acceleration (or deceleration) time left the phase has no rate: dividing by it would not
  // give one.
  m_fAccelerationTime = accel && m_fAccTime > 0.0f ? m_fTargetVelocity / m_fAccTime : 0.0f;
  m_fDecelerationTime = decel && m_fDecTime > 0.0f ? -m_fTargetVelocity / m_fDecTime : 0.0f;
  m_fAccelerationDistance = 0.5f * m_fTargetVelocity * m_fAccTime;
  m_fDecelerationDistance = 0.5f * m_fTargetVelocity * m_fDecTime;
  // In that example each ramp covers 100 units and the middle the other 600.
  m_fMidDistance = L - m_fAccelerationDistance - m_fDecelerationDistance;
  m_fVelocity = T > 0.0f ? t / T * m_fAccelerationTime : 0.0f;
}

// Places only the spline transform at the given distance; m_fDistance and the platform's own
// transforms are left to the caller.
void CPropSplinePlatform::MyEvaluate(float i_tValue) {
  CFSplineTransform* s = m_pxSourceSplineTrans;
  if (!s || !s->spline) return;
  s->t = i_tValue * s->splineDelta;
  s->spline->EvalSpline(s->position, &s->rollRadians, s->t, EPSEEVALSPLINEPOSITION_BYDISTANCE, s->loopMode, 1, nullptr);
  s->position[3] = 1.0f;
  if (s->flags.orientation) {
    const float L = Length();
    const bool forward = m_xFlags.m_boForwardDirection;
    // The facing comes from a second point a little further on in the direction of travel.
    float offset = forward ? kLookAhead : -kLookAhead;
    if (m_eSplineMode == EPSEEVALSPLINELOOPMODE_YOYO) {
      // A YOYO run looks towards the spline's end in both directions, so the platform does not
      // turn round for the way back. At 98 of 100 the look-ahead shrinks to 2.
      offset = L - i_tValue < kLookAhead ? L - i_tValue : kLookAhead;
    } else if (m_eSplineMode == EPSEEVALSPLINELOOPMODE_CLAMP) {
      if (forward && L - i_tValue < kLookAhead) offset = L - i_tValue;
      // Travelling backwards at distance 3 the look-ahead is -3, so it does not reach past the
      // start.
      if (!forward && i_tValue < kLookAhead) offset = -i_tValue;
    }
    float ahead[4];
    s->spline->EvalSpline(ahead, nullptr, s->t + offset, EPSEEVALSPLINEPOSITION_BYDISTANCE, s->loopMode, 1, nullptr);
    const float dir[4] = {s->position[0] - ahead[0], s->position[1] - ahead[1], s->position[2] - ahead[2], 0.0f};
    // At the very end the two points coincide and give no direction, so the last orientation
    // stays.
    if (dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f) bmVanillaDirectionToQuat(s->orientation, dir, -s->rollRadians);
  }
  s->flags.dirtyTransform = 1;
}

// --- Knots -------------------------------------------------------------------------------------------------

int CPropSplinePlatform::IsPlatformPastKnot(unsigned int i_unKnot) {
  // The knot is tested against whichever spline drives the platform, with that spline's own
  // distance and direction.
  if (m_xFlags.m_boUseSplineManager) {
    CSplineManager* m = m_pxSplineManager;
    if (!m || !m->sourceSplineTrans || !m->sourceSplineTrans->spline) return 0;
    return CSplineManager::IsDistancePastSplineKnot(m->sourceSplineTrans->spline, i_unKnot, m->m_fTValue,
                                                    m->m_bForwardTravel);
  }
  if (!m_pxSourceSplineTrans || !m_pxSpline) return 0;
  return CSplineManager::IsDistancePastSplineKnot(m_pxSpline, i_unKnot, m_fDistance, m_xFlags.m_boForwardDirection);
}

int CPropSplinePlatform::IsPlatformAtEndOfSpline() {
  float d = 0.0f, L = 0.0f;
  int forward = 1;
  if (m_xFlags.m_boUseSplineManager) {
    CSplineManager* m = m_pxSplineManager;
    if (!m || !m->sourceSplineTrans || !m->sourceSplineTrans->spline) return 0;
    d = m->m_fTValue, L = m->sourceSplineTrans->spline->length, forward = m->m_bForwardTravel;
  } else {
    if (!m_pxSourceSplineTrans || !m_pxSpline) return 0;
    d = m_fDistance, L = Length(), forward = m_xFlags.m_boForwardDirection;
  }
  // The direction decides which end counts: at distance 0 a platform moving forward is not at an
  // end, but one moving backward is.
  return forward ? d >= L : d <= 0.0f;
}

void CPropSplinePlatform::PlayKnotSoundAndEffect() {
  CFWorldNode* effect = m_pxEntityInfo ? m_pxEntityInfo->knotEffect.Node() : nullptr;
  if (!m_boSoundPerKnot && !effect) return;
  const int knots = m_pxSpline ? m_pxSpline->noofKnots : 0;
  const int forward = m_xFlags.m_boForwardDirection ? 1 : 0;
  // After sounding knot 3 going forward the index is 4. On turning back it becomes 3, which
  // matches m_nLastKnotSoundIndex and passes in silence; knot 2 is the next to sound.
  if (forward != m_boKnotIndexForward) {
    // The index points one knot on in the old direction; the next knot the other way is the one just
    // passed (already sounded).
    m_unCurrentKnotIndex += forward ? 1 : -1;
    if (m_unCurrentKnotIndex < 0) m_unCurrentKnotIndex = 0;
    if (m_unCurrentKnotIndex > knots) m_unCurrentKnotIndex = knots;
    m_boKnotIndexForward = forward;
  }
  if (m_unCurrentKnotIndex < 0 || !IsPlatformPastKnot((unsigned int)m_unCurrentKnotIndex)) return;
  // The index may equal the number of knots, one past the last, and nothing is played there.
  if (m_unCurrentKnotIndex < knots && m_unCurrentKnotIndex != m_nLastKnotSoundIndex && transform) {
    m_nLastKnotSoundIndex = m_unCurrentKnotIndex;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (m_boSoundPerKnot && level && level->m_pxSFXManager)
      level->m_pxSFXManager->PlaySound(m_unPerKnotSoundCRC, 255, transform->position, 1, PlatformInfo()->minSfxRange,
                                       PlatformInfo()->maxSfxRange);
    if (effect && g_globalData.m_pxEffectManager) {
      float at[4] = {transform->position[0], transform->position[1] + m_pxEntityInfo->knotEffectYOffset,
                     transform->position[2], 1.0f};
      g_globalData.m_pxEffectManager->StartEffect(effect, at, nullptr, this, 1, 0, 1, 0);
    }
  }
  // The index moves one knot per call, so when a frame passes several knots the rest follow in the
  // next frames.
  m_unCurrentKnotIndex += m_xFlags.m_boForwardDirection ? 1 : -1;
  if (m_unCurrentKnotIndex < 0) m_unCurrentKnotIndex = 0;
  if (m_unCurrentKnotIndex > knots) m_unCurrentKnotIndex = knots;
}

// --- Teleports ---------------------------------------------------------------------------------------------

void CPropSplinePlatform::TelportToDistance(float i_fDistance) {
  if (!m_pxSpline || !m_pxSourceSplineTrans) return;
  // Distance, travel time, pose and knot index must all agree after a jump, so they are set
  // together here. Distance 250 of 500 on a 10 s run gives a travel time of 5 s.
  m_fDistance = i_fDistance;
  const float L = Length();
  m_fTravelTime = m_xFlags.m_boTimeControlled && L > 0.0f ? i_fDistance / L * m_fSplineTime : 0.0f;
  MyEvaluate(i_fDistance);
  if (nextTransform) {
    memcpy(nextTransform->position, m_pxSourceSplineTrans->position, sizeof(TBVector));
    OrientationFrom(m_pxSourceSplineTrans->orientation, nextTransform->orientation);
    nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    // Taking the new orientation as the last one keeps the jump from counting as a turn in the
    // next OrientationStep.
    memcpy(m_qLastOrientation, nextTransform->orientation, sizeof(TBQuaternion));
  }
  Halt();
  // No knot counts as just sounded after a teleport, so any of them may sound again.
  m_nLastKnotSoundIndex = -1;
  m_unCurrentKnotIndex = (int)CSplineManager::GetLastSplineKnotPast(m_pxSpline, i_fDistance);
  m_boKnotIndexForward = m_xFlags.m_boForwardDirection ? 1 : 0;
}

void CPropSplinePlatform::TelportToSplineKnot(unsigned int i_unKnot) {
  // Eased runs are refused, which is why TelportToSpline starts them at the beginning whatever
  // knot it is given.
  if (m_xFlags.m_boUseSplineManager || IsEased() || !m_pxSpline || i_unKnot >= (unsigned int)m_pxSpline->noofKnots)
    return;
  TelportToDistance(CSplineManager::GetDistanceoFKnotAlongSpline(m_pxSpline, i_unKnot));
  if (m_boSoundPerKnot) {
    m_unCurrentKnotIndex = (int)i_unKnot;
    m_nLastKnotSoundIndex = -1;
  }
}

void CPropSplinePlatform::TelportToSpline(CSplineData* i_pxSplineData, int i_boUseCurrentSettings,
                                          int i_boOriginalPlatformSettings) {
  // The settings come from one of three places: the given data, the entity when both switches are
  // set, or the platform's present values when only the first is. The second switch has no effect
  // without the first.
  if (m_xFlags.m_boUseSplineManager || !i_pxSplineData || !i_pxSplineData->pxSpline) return;
  const CSplineData& data = *i_pxSplineData;
  const CECSplinePlatform* ec = m_pxEntityInfo;
  m_pxSpline = data.pxSpline;
  if (!i_boUseCurrentSettings)
    m_eSplineMode = data.eSplineMode;
  else if (i_boOriginalPlatformSettings && ec)
    m_eSplineMode = ec->splineMode;
  // The loop mode has to be settled first, because this hands it to the spline transform.
  MakeSplineTransform(m_pxSpline, 1.0f, 0.0f);
  m_xFlags.m_boForwardDirection = 1;
  if (!i_boUseCurrentSettings) {
    m_xFlags.m_boTimeControlled = data.boTimeControlled ? 1 : 0;
    m_fSplineTime = data.fSplineTime;
    m_fSpeed = data.fSplineSpeed;
    m_xFlags.m_boFlipMeshDirection = data.m_boFlipMesh ? 1 : 0;
    m_xFlags.m_boBrokenLoopSpline = data.boBrokenLoopSpline ? 1 : 0;
    m_xFlags.m_boUseSplineOrientation = data.boUseSplineOrientation ? 1 : 0;
    m_eOrientationType = data.eOrientationType;
    // The given data already holds fractions, while the entity's percentages further down are
    // divided by 100.
    m_fAccelerationPercent = data.fAccelerationPercent;
    m_fDecelerationPercent = data.fDecelerationPercent;
  } else if (i_boOriginalPlatformSettings && ec) {
    m_xFlags.m_boTimeControlled = ec->specifySplineTime ? 1 : 0;
    m_fSplineTime = ec->splineTime;
    m_fSpeed = ec->speed;
    m_xFlags.m_boFlipMeshDirection = ec->flipMeshDirection ? 1 : 0;
    m_xFlags.m_boBrokenLoopSpline = ec->brokenLoopSpline ? 1 : 0;
    m_xFlags.m_boUseSplineOrientation = ec->useSplineOrientation ? 1 : 0;
    m_eOrientationType = ec->orientationType;
    m_fAccelerationPercent = ec->accelerationPercent / 100.0f;
    m_fDecelerationPercent = ec->decelerationPercent / 100.0f;
  }
  ResetSplineData();
  if (data.unKnot == 0 || IsEased()) {
    m_unCurrentKnotIndex = 0;
    m_nLastKnotSoundIndex = -1;
  } else {
    TelportToSplineKnot(data.unKnot);
  }
  // Comes after the teleport, since it uses the travel time that the teleport has set.
  CalculateAccelerationTimes();
}

void CPropSplinePlatform::TelportToDistanceAlongSpline(CFWorldNodeSpline* i_pxSpline, float i_fDistance) {
  // A null spline changes nothing at all, neither the position nor the timing.
  if (m_xFlags.m_boUseSplineManager || !i_pxSpline) return;
  m_pxSpline = i_pxSpline;
  MakeSplineTransform(i_pxSpline, 1.0f, 0.0f);
  TelportToDistance(i_fDistance);
  CalculateAccelerationTimes();
}

// --- The frame -----------------------------------------------------------------------------------------------

int CPropSplinePlatform::EndOfRun(float i_fTimeOvershoot) {
  // Returns 1 when the platform should still be moved to its distance this frame and 0 when the
  // frame ends here. In CLAMP and YOYO the end is only noted on the frame that reaches it and
  // acted on in the next, so the platform gets to the end pose first.
  const float L = Length();
  const bool forward = m_xFlags.m_boForwardDirection;
  float& d = m_fDistance;
  switch (m_eSplineMode) {
    case EPSEEVALSPLINELOOPMODE_CLAMP:
      // Once a clamped run has completed it stays finished until a reset clears this flag.
      if (m_xFlags.m_boDisabledAfterCompleted) return 0;
      if (m_xFlags.m_boPerformCompletionAction) {
        PerfomCompleteAction();
        m_xFlags.m_boPerformCompletionAction = 0;
        m_xFlags.m_boDisabledAfterCompleted = 1;
        if (m_eCompletionState == EPSEPLATFORM_COMPLETION_STATES_CONTINUIOUS)
          StopPlatform();
        else
          Halt();
        return 0;
      }
      if (forward && d >= L - kEndMargin) {
        m_xFlags.m_boPerformCompletionAction = 1;
        d = L - kEndMargin;
      } else if (!forward && d <= kEndMargin) {
        m_xFlags.m_boPerformCompletionAction = 1;
        d = kEndMargin;
      }
      return 1;
    case EPSEEVALSPLINELOOPMODE_YOYO:
      if (m_xFlags.m_boPerformCompletionAction) {
        m_xFlags.m_boPerformCompletionAction = 0;
        m_xFlags.m_boForwardDirection = !m_xFlags.m_boForwardDirection;
        // The way back starts from rest, so that an eased run accelerates again.
        m_fVelocity = 0.0f;
        if (!PerfomCompleteAction()) {
          Halt();
          return 0;
        }
      }
      if (m_xFlags.m_boForwardDirection && d >= L - kEndMargin) {
        // The run back counts the travel time down, so it has to start from the full time.
        m_fTravelTime = m_fSplineTime;
        m_xFlags.m_boPerformCompletionAction = 1;
        d = L - kEndMargin;
      } else if (!m_xFlags.m_boForwardDirection && d <= 0.0f) {
        m_xFlags.m_boPerformCompletionAction = 1;
        d = 0.0f;
        m_fTravelTime = 0.0f;
      }
      return 1;
    case EPSEEVALSPLINELOOPMODE_LOOP:
      if (m_xFlags.m_boBrokenLoopSpline) {
        m_xFlags.m_boPerformCompletionAction = forward ? d >= L - kBrokenLoopMargin : d <= kBrokenLoopMargin;
        if (!m_xFlags.m_boPerformCompletionAction) return 1;
        m_xFlags.m_boPerformCompletionAction = 0;
        if (!PerfomCompleteAction()) {
          Halt();
          return 0;
        }
        // Within 5 units of its end a broken loop is teleported back to its start, so the gap
        // between its two ends is not travelled. That has already placed the platform, hence the 0
        // below.
        ResetSplineData();
        CalculateAccelerationTimes();
        return 0;
      }
      {
        const bool timed = m_xFlags.m_boTimeControlled, eased = IsEased();
        const float T = m_fSplineTime;
        bool wrapped = false;
        if (forward && d >= L) {
          wrapped = true;
          if (!timed) {
            // The distance beyond the end carries over so that the motion stays even: 1004 on a
            // loop of 1000 becomes 4.
            d -= L;
          } else if (eased) {
            d -= L;
            // An eased run takes its new travel time from the distance left over, and its phases
            // are then worked out again from that time.
            m_fTravelTime = L > 0.0f ? d / L * T : 0.0f;
            CalculateAccelerationTimes();
          } else {
            m_fTravelTime = i_fTimeOvershoot;
            // A timed run carries over time instead: 0.02 s too many on a 10 s loop of 1000 units
            // gives distance 2.
            d = T > 0.0f ? i_fTimeOvershoot / T * L : 0.0f;
          }
        } else if (!forward && d <= 0.0f) {
          wrapped = true;
          if (!timed) {
            d = L;
          } else if (eased) {
            d += L;
            m_fTravelTime = L > 0.0f ? d / L * T : 0.0f;
            CalculateAccelerationTimes();
          } else {
            m_fTravelTime = T - i_fTimeOvershoot;
            // Backwards the same 0.02 s gives a travel time of 9.98 and a distance of 998.
            d = T > 0.0f ? m_fTravelTime / T * L : 0.0f;
          }
        }
        if (wrapped) m_xFlags.m_boPerformCompletionAction = 1;
        if (m_xFlags.m_boPerformCompletionAction && !PerfomCompleteAction()) {
          m_xFlags.m_boPerformCompletionAction = 0;
          Halt();
          return 0;
        }
      }
      return 1;
    default:
      return 1;
  }
}

int CPropSplinePlatform::DistanceStep() {
  float overshoot = 0.0f;
  if (m_xFlags.m_boTimeControlled) {
    const float dt = CFSystem::deltaTSeconds;
    if (m_xFlags.m_boForwardDirection) {
      m_fTravelTime += dt;
      // The surplus is kept for the loop to carry over, and the clamp puts an uneased run exactly
      // on the spline's length, which the end tests in EndOfRun rely on.
      if (m_fTravelTime > m_fSplineTime) overshoot = m_fTravelTime - m_fSplineTime, m_fTravelTime = m_fSplineTime;
    } else {
      m_fTravelTime -= dt;
      if (m_fTravelTime < 0.0f) overshoot = -m_fTravelTime, m_fTravelTime = 0.0f;
    }
    if (m_pxSourceSplineTrans->spline) m_fDistance = GetCalculatedDistance();
  } else {
    m_fDistance = GetCalculatedDistance();
  }
  // The knots are checked before EndOfRun, which may wrap or reset the distance; afterwards the
  // last knots of a loop would no longer count as passed.
  PlayKnotSoundAndEffect();
  if (!EndOfRun(overshoot)) return 0;
  MyEvaluate(m_fDistance);
  return 1;
}

// Turns the platform by giving its body a spin that would close the whole angle in one frame,
// without writing the orientation. Pitch and roll follow the spline only with the full orientation
// type.
void CPropSplinePlatform::OrientationStep(CFTransform* i_pxTarget) {
  if (!transform) return;
  float target[4];
  memcpy(target, i_pxTarget->orientation, sizeof target);
  if (m_xFlags.m_boFlipMeshDirection) {
    float half[4];
    bmVanillaQuatYRotation(half, kPi);
    bmVanillaQuatMultiply(target, half, target);
  }
  float cx = 0.0f, cy = 0.0f, cz = 0.0f, tx = 0.0f, ty = 0.0f, tz = 0.0f;
  bmVanillaQuatToEulerZXY(transform->orientation, &cx, &cy, &cz);
  bmVanillaQuatToEulerZXY(target, &tx, &ty, &tz);
  float w[4] = {0.0f, Shortest(ty - cy), 0.0f, 1.0f};
  if (m_eOrientationType == EPSEPLATFORM_ORIENTATION_TYPE_FULL_ORIENTATION) w[0] = Shortest(tx - cx), w[2] = Shortest(tz - cz);
  // Makes an angle per frame into radians per second: 0.1 over a frame of two sixtieths gives 3.
  const float per60 = CFSystem::deltaT60ths > 0.0f ? 60.0f / CFSystem::deltaT60ths : 0.0f;
  for (int a = 0; a < 3; ++a) w[a] *= per60;
  if (_TBBody* own = PlatformBody()) bcBodySetAngularVelocity(own, w, EBBODYSPACEREF_WORLD);
  // Records how far the platform's yaw really moved since the previous call, so the last
  // orientation may only be replaced afterwards.
  bmVanillaQuatYRotation(m_qOrientationChange, Shortest(cy - Yaw(m_qLastOrientation)));
  memcpy(m_qLastOrientation, transform->orientation, sizeof(TBQuaternion));
}

void CPropSplinePlatform::Update() {
  CPropPlatform::Update();
  const bool managed = m_xFlags.m_boUseSplineManager;
  CFTransform* target = nullptr;
  if (managed && m_pxSplineManager)
    target = m_pxSplineManager->trackingTrans;
  else if (!managed && m_pxSpline)
    target = m_pxSourceSplineTrans;
  // An inactive platform, or one without a spline or manager, is halted in every frame.
  if (!target || !m_xPlatformFlags.boActive) {
    Halt();
    return;
  }
  // A manager moves its tracking transform itself, so only a platform on its own spline advances
  // the distance here.
  if (!managed && !DistanceStep()) return;
  if (m_xFlags.m_boUseSplineOrientation) OrientationStep(target);
  if (!transform || !(CFSystem::deltaT60ths > 0.0f)) return;
  // The platform is moved by velocity: the gap to the target over the frame's length in sixtieths,
  // so 6 units in two sixtieths give 3. The division is why a frame of zero length leaves above.
  for (int a = 0; a < 3; ++a) m_vVelocity[a] = (target->position[a] - transform->position[a]) / CFSystem::deltaT60ths;
  m_vVelocity[3] = 1.0f;
  SetTransformVelocity(m_vVelocity[0], m_vVelocity[1], m_vVelocity[2]);
}

void CPropSplinePlatform::GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) {
  if (i_pxTransform && transform) {
    // The height difference is left out, so only the horizontal offset from the platform's centre
    // gives a lever arm to its spin.
    const float r[3] = {i_pxTransform->position[0] - transform->position[0], 0.0f,
                        i_pxTransform->position[2] - transform->position[2]};
    float w[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (_TBBody* own = PlatformBody()) bcBodyGetAngularVelocity(own, w, EBBODYSPACEREF_WORLD);
    // This is the cross product of spin and offset. The spin is per second and the velocity per
    // sixtieth: 3 radians per second at 20 units along x gives 1 unit per sixtieth along z.
    m_vVelocity[0] += (w[1] * r[2] - w[2] * r[1]) / 60.0f;
    m_vVelocity[1] += (w[2] * r[0] - w[0] * r[2]) / 60.0f;
    m_vVelocity[2] += (w[0] * r[1] - w[1] * r[0]) / 60.0f;
  }
  m_vVelocity[3] = 1.0f;
  memcpy(o_vVelocity, m_vVelocity, sizeof(TBVector));
}

// --- Snapshot ------------------------------------------------------------------------------------------------

static const int kSplinePlatformRecordBytes = 4 + 8 + 16 * 4 + 12;

int CPropSplinePlatform::UserFunction1(void* i_pParms) {
  CPropPlatform::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  // UserFunction2 reads the fields back in this order and size, so the two and
  // kSplinePlatformRecordBytes (4 + 8 + 64 + 12 = 88) must change together. A CRC of 0 stands for
  // no spline.
  UtilWriteUint32(c, m_pxSpline ? m_pxSpline->crc : 0u);
  UtilWriteShortVector(c, m_qLastOrientation, true);
  for (float f : {m_fSpeed, m_fVelocity, m_fTargetVelocity, m_fDistance, m_fWaitTime, m_fWaitTimer, m_fTravelTime,
                  m_fSplineTime, m_fAccelerationTime, m_fDecelerationTime, m_fAccelerationDistance,
                  m_fDecelerationDistance, m_fMidDistance, m_fAccTime, m_fDecTime, m_fMidTime})
    UtilWriteFloat(c, f);
  UtilWriteUint32(c, m_xFlags.m_unAllFlags);
  UtilWriteUint32(c, (unsigned int)m_eSplineMode);
  UtilWriteUint32(c, (unsigned int)m_eOrientationType);
  return 0;
}

int CPropSplinePlatform::UserFunction2(void* i_pParms) {
  if (!CPropPlatform::UserFunction2(i_pParms)) return 0;
  // The size is checked before anything is read, so a short record is refused whole.
  if (!RecordFits(kSplinePlatformRecordBytes, true, "CPropSplinePlatform", "")) return 0;
  char** c = g_ppSaveDataPos;
  // The values are read into locals and checked first, so a refused record leaves this class's
  // fields as they were; the base class has already read its part by then.
  unsigned int splineCrc = 0, flags = 0, mode = 0, orientationType = 0;
  float q[4], f[16];
  UtilReadUint32(c, &splineCrc);
  UtilReadShortVector(c, q, true);
  for (float& v : f) UtilReadFloat(c, &v);
  UtilReadUint32(c, &flags);
  UtilReadUint32(c, &mode);
  UtilReadUint32(c, &orientationType);
  // The loop mode and the orientation type are used as they stand; the saved spline must be one of the
  // level's.
  if (mode >= (unsigned int)EPSEEVALSPLINELOOPMODE_NOOF_ENTRIES ||
      orientationType >= (unsigned int)EPSEPLATFORM_ORIENTATION_TYPE_NOOF_ENTRIES) {
    bkPrintf("CPropSplinePlatform::UserFunction2: node %08x: loop mode %u or orientation type %u out of range; the "
             "record is not read\n",
             crc, mode, orientationType);
    return 0;
  }
  CFWorldNodeSpline* spline = nullptr;
  if (splineCrc) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    CFWorldNode* node = level ? (CFWorldNode*)level->FindNodeByCrc(splineCrc, nullptr, 1) : nullptr;
    spline = node ? dynamic_cast<CFWorldNodeSpline*>(node) : nullptr;
    if (!spline) {
      bkPrintf("CPropSplinePlatform::UserFunction2: node %08x: the saved spline %08x is not a spline of the level; the "
               "record is not read\n",
               crc, splineCrc);
      return 0;
    }
  }
  m_pxSpline = spline;
  float* fields[16] = {&m_fSpeed, &m_fVelocity, &m_fTargetVelocity, &m_fDistance, &m_fWaitTime, &m_fWaitTimer,
                       &m_fTravelTime, &m_fSplineTime, &m_fAccelerationTime, &m_fDecelerationTime,
                       &m_fAccelerationDistance, &m_fDecelerationDistance, &m_fMidDistance, &m_fAccTime,
                       &m_fDecTime, &m_fMidTime};
  for (int i = 0; i < 16; ++i) *fields[i] = f[i];
  // The flags and the loop mode must be in place before the teleport, which depends on whether a
  // manager is used, the direction and the time control. With a manager or without a spline it
  // does nothing.
  m_xFlags.m_unAllFlags = flags;
  m_eSplineMode = (EPSEEvalSplineLoopMode)mode;
  m_eOrientationType = (EPSEPlatformOrientationType)orientationType;
  TelportToDistanceAlongSpline(m_pxSpline, m_fDistance);
  // The teleport places the platform and its spline transform; the run's timing and phases are the
  // saved ones, not a fresh calculation from the distance, so the run goes on as it was.
  for (int i = 0; i < 16; ++i) *fields[i] = f[i];
  // The teleport has overwritten this with its own orientation, so the saved one goes in last.
  memcpy(m_qLastOrientation, q, sizeof q);
  return 1;
}
