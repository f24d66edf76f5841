// The bobbing object (see the header).
#include "CPropBobbingObject.h"

#include <math.h>
#include <string.h>

#include "Effects/CDecalSystemAdvanced.h"
#include "Game/UtilMaths.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFSplineTransform.h"

// Builds a floating pose afresh in each Update from a base point, three sine phases and an
// optional spline. The last fix-up pass draws the random phases and amplitudes, stores the base
// point and finds where on the spline to start, so it has to run before Update has anything to
// show. Update first moves the base point along the spline, then advances the waves, writes
// position and orientation to the next transform, and drops a ripple if one is due. Since the bob
// and tilt are added to the base and not to the previous pose, they never build up over time.
static const float kTwoPi = 6.2831855f;
static const float kDegToRad = 0.017453292f;
static const float kSampleStep = 10.0f;       // spacing of the nearest-point search along the spline
static const float kHomerFactor = 0.01f;      // the spin homer's factor and its largest speed
static const float kHomerMaxSpeed = 1.0f;

CPropBobbingObject::CPropBobbingObject() {
  // Every member is set at the last fix-up pass; zero until then.
  memset(m_vStartPosition, 0, sizeof m_vStartPosition);
  m_fBobSinWaveTime = m_fTiltXSinWaveTime = m_fTiltZSinWaveTime = m_fBobUpRange = m_fBobSpeed = 0.0f;
  m_fMaxTiltXRange = m_fMinTiltXRange = m_fMaxTiltZRange = m_fMinTiltZRange = 0.0f;
  m_fTiltXRange = m_fTiltZRange = m_fTiltXSpeed = m_fTiltZSpeed = m_fDecalDelay = 0.0f;
  m_pxSpline = nullptr;
  m_pxSourceSplineTrans = nullptr;
  m_xSpinYHomer.Init(0.0f, kHomerFactor, kHomerMaxSpeed);
  m_fYAngOfSpline = m_spinY = m_fRotationModifier = m_fDistAlongSpline = m_fSplineSpeed = 0.0f;
  m_fOnSplineHeightOffset = 0.0f;
}

CPropBobbingObject::~CPropBobbingObject() {
  // The spline transform is owned through this one hard reference, which PreShutdown may already
  // have dropped and nulled.
  if (m_pxSourceSplineTrans) m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
}

const CECBobbingObject* CPropBobbingObject::Info() const {
  return entityClass ? dynamic_cast<const CECBobbingObject*>(entityClass) : nullptr;
}

static float SplineYaw(const float* q) {
  float y = 0.0f;
  bmVanillaQuatToEulerXYZ(q, nullptr, &y, nullptr);
  return y;
}

void CPropBobbingObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  const CECBobbingObject* ec = Info();
  // Releases the transform of an earlier run, so that repeating the last pass does not leak it.
  if (m_pxSourceSplineTrans) m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
  m_pxSourceSplineTrans = nullptr;
  if (transform) memcpy(m_vStartPosition, transform->position, sizeof(TBVector));
  if (!ec) return;
  // The draws come in this order from the shared generator.
  m_fBobSinWaveTime = bmVanillaRandf() * kTwoPi;
  m_fTiltXSinWaveTime = bmVanillaRandf() * kTwoPi;
  m_fTiltZSinWaveTime = bmVanillaRandf() * kTwoPi;
  m_fBobUpRange = 0.5f * (ec->maxBobRange + bmVanillaRandf() * (ec->maxBobRange - ec->minBobRange));
  m_fBobSpeed = ec->bobSpeed;
  m_fMaxTiltXRange = ec->maxXTilt, m_fMinTiltXRange = ec->minXTilt;
  m_fMaxTiltZRange = ec->maxZTilt, m_fMinTiltZRange = ec->minZTilt;
  // The range is half a drawn angle in degrees: with limits of 4 and 10 and a draw of 0.5 it is
  // 0.5 * (4 + 3) = 3.5, so the object rocks 3.5 degrees to each side.
  m_fTiltXRange = 0.5f * (m_fMinTiltXRange + bmVanillaRandf() * (m_fMaxTiltXRange - m_fMinTiltXRange));
  m_fTiltZRange = 0.5f * (m_fMinTiltZRange + bmVanillaRandf() * (m_fMaxTiltZRange - m_fMinTiltZRange));
  m_fTiltXSpeed = ec->tiltXSpeed, m_fTiltZSpeed = ec->tiltZSpeed;
  CFWorldNode* followed = ec->followSpline.Node();
  m_pxSpline = followed ? dynamic_cast<CFWorldNodeSpline*>(followed) : nullptr;
  // The first ripple waits a random part of the delay, so objects of the same class need not start
  // together. A delay of 0 takes no draw from the generator.
  m_fDecalDelay = ec->rippleDelay != 0.0f ? bmVanillaRandf() * ec->rippleDelay : 0.0f;
  if (!m_pxSpline || !transform) return;
  m_fSplineSpeed = ec->splineSpeed;
  m_fRotationModifier = ec->rotationModifier;
  float at[3] = {transform->position[0], transform->position[1], transform->position[2]};
  m_fDistAlongSpline = FindNearestPointOnSpline(&at);
  if (m_fDistAlongSpline < 0.0f) m_fDistAlongSpline = 0.0f;  // a spline of no length: its start
  m_pxSourceSplineTrans = new ("File", 0, 0x1001) CFSplineTransform(m_pxSpline);
  if (!m_pxSourceSplineTrans) return;
  m_pxSourceSplineTrans->SetEvaluation(ec->splineMode, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f, m_fDistAlongSpline);
  // Evaluated here because the height offset and the starting yaw below are read from the result.
  EvaluateSpline(m_pxSourceSplineTrans, m_fDistAlongSpline);
  // Remembers how far the spline lies above the object. If the spline is at 12 and the object at
  // 10, the offset is 2, and where the spline later rises to 15 the object floats at 13.
  m_fOnSplineHeightOffset = m_pxSourceSplineTrans->position[1] - m_vStartPosition[1];
  if (ec->rotateOnSpline) {
    // Gives the first Update a yaw to compare with, so the object does not turn by the spline's
    // whole heading at once.
    m_fYAngOfSpline = SplineYaw(m_pxSourceSplineTrans->orientation);
    m_xSpinYHomer.Init(0.0f, kHomerFactor, kHomerMaxSpeed);
    m_spinY = 0.0f;
  }
}

void CPropBobbingObject::PreShutdown(int i_nShutdownPass) {
  CPropBase::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass == 0 && m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
    // Nulling it keeps the destructor from releasing the same reference again, and makes Update
    // skip the spline.
    m_pxSourceSplineTrans = nullptr;
  }
}

float CPropBobbingObject::FindNearestPointOnSpline(float (*i_vpNearestTo)[3]) {
  if (!i_vpNearestTo) return 0.0f;
  if (!m_pxSpline || !(m_pxSpline->length > 0.0f)) return -1.0f;
  const float* p = *i_vpNearestTo;
  float best = 0.0f, bestDistance = 0.0f;
  bool any = false;
  // Samples lie at multiples of the step below the length: a spline of 25 is tested at 0, 10 and
  // 20, and one of those distances is returned.
  for (float d = 0.0f; d < m_pxSpline->length; d += kSampleStep) {
    float q[4];
    // A failed evaluation ends the search with the best sample so far, or 0 if there was none.
    if (m_pxSpline->EvalSpline(q, nullptr, d, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 1,
                               nullptr) < 0)
      break;
    const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Squared distances order the samples just as real ones would, without a square root.
    if (!any || d2 < best) best = d2, bestDistance = d, any = true;
  }
  return bestDistance;
}

/// Advances a wave's phase, back to 0 past a whole turn; whether it wrapped.
static bool Advance(float& phase, float speed, float dt) {
  phase += speed * dt;
  if (phase <= kTwoPi) return false;
  // The overshoot is dropped, so each cycle begins exactly at phase 0.
  phase = 0.0f;
  return true;
}

void CPropBobbingObject::Update() {
  const CECBobbingObject* ec = Info();
  const float dt = CFSystem::deltaTSeconds;
  float ripple[4];
  // Ripples appear at the resting point, without the bob; on a spline this is replaced below by
  // the spline's own position, without the height offset.
  memcpy(ripple, m_vStartPosition, sizeof ripple);
  if (ec && m_pxSpline && m_pxSourceSplineTrans) {
    const float L = m_pxSpline->speedBasedLength;
    m_fDistAlongSpline += m_fSplineSpeed * dt;
    // Looping keeps the remainder, so on a length of 100 a distance of 103 becomes 3. Yo-yo counts
    // there and back as one trip and wraps at 200, and clamping stays at 100. One subtraction is
    // enough as long as a frame's step is shorter than the wrap distance.
    if (ec->splineMode == EPSEEVALSPLINELOOPMODE_LOOP && m_fDistAlongSpline > L) m_fDistAlongSpline -= L;
    if (ec->splineMode == EPSEEVALSPLINELOOPMODE_YOYO && m_fDistAlongSpline > 2.0f * L) m_fDistAlongSpline -= 2.0f * L;
    if (ec->splineMode == EPSEEVALSPLINELOOPMODE_CLAMP && m_fDistAlongSpline > L) m_fDistAlongSpline = L;
    EvaluateSpline(m_pxSourceSplineTrans, m_fDistAlongSpline);
    memcpy(m_vStartPosition, m_pxSourceSplineTrans->position, sizeof(TBVector));
    m_vStartPosition[1] -= m_fOnSplineHeightOffset;
    if (ec->rotateOnSpline) {
      const float yaw = SplineYaw(m_pxSourceSplineTrans->orientation);
      // The aim is the yaw change since the last Update, not the yaw itself. The homer smooths
      // that change, and its value is added up in m_spinY, so bends turn the object gradually.
      m_xSpinYHomer.m_valueAim = m_fYAngOfSpline - yaw;
      m_xSpinYHomer.Update(CFSystem::deltaT60ths);
      m_spinY += m_xSpinYHomer.m_value * m_fRotationModifier;
      // Past either end of a full turn the angle jumps to the other end, which is the same
      // heading.
      if (m_spinY > kTwoPi) m_spinY = 0.0f;
      if (m_spinY < 0.0f) m_spinY = kTwoPi;
      m_fYAngOfSpline = yaw;
    }
    memcpy(ripple, m_pxSourceSplineTrans->position, sizeof ripple);
  }
  Advance(m_fBobSinWaveTime, m_fBobSpeed, dt);
  // A new amplitude is drawn only as the phase wraps to 0, where the sine is 0, so the tilt does
  // not jump.
  if (Advance(m_fTiltXSinWaveTime, m_fTiltXSpeed, dt))
    m_fTiltXRange = 0.5f * (m_fMinTiltXRange + bmVanillaRandf() * (m_fMaxTiltXRange - m_fMinTiltXRange));
  if (Advance(m_fTiltZSinWaveTime, m_fTiltZSpeed, dt))
    m_fTiltZRange = 0.5f * (m_fMinTiltZRange + bmVanillaRandf() * (m_fMaxTiltZRange - m_fMinTiltZRange));
  if (nextTransform) {
    memcpy(nextTransform->position, m_vStartPosition, sizeof(TBVector));
    // With a range of 2 the height swings between 2 above and 2 below the base point.
    nextTransform->position[1] += bmVanillaSinApprox(m_fBobSinWaveTime) * m_fBobUpRange;
    nextTransform->position[3] = 1.0f;
    // Axis and angle in one vector: the first three values are the axis, the fourth the angle in
    // radians, converted from the range in degrees.
    const float xRot[4] = {1.0f, 0.0f, 0.0f, bmVanillaSinApprox(m_fTiltXSinWaveTime) * m_fTiltXRange * kDegToRad};
    const float zRot[4] = {0.0f, 0.0f, 1.0f, bmVanillaSinApprox(m_fTiltZSinWaveTime) * m_fTiltZRange * kDegToRad};
    float qx[4], qz[4], q[4];
    bmVanillaRotationToQuat(qx, xRot);
    bmVanillaRotationToQuat(qz, zRot);
    bmVanillaQuatMultiply(q, qx, qz);
    if (ec && ec->rotateOnSpline && m_pxSpline) {
      const float yRot[4] = {0.0f, 1.0f, 0.0f, ec->inverseRotate ? m_spinY : -m_spinY};
      float qy[4];
      bmVanillaRotationToQuat(qy, yRot);
      bmVanillaQuatMultiply(q, q, qy);
    }
    memcpy(nextTransform->orientation, q, sizeof q);
    nextTransform->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
  }
  CFWorldNode* decals = ec ? ec->rippleDecalSystem.Node() : nullptr;
  if (CDecalSystemAdvanced* ripples = decals ? dynamic_cast<CDecalSystemAdvanced*>(decals) : nullptr) {
    m_fDecalDelay -= dt;
    // The delay keeps running off screen, so an overdue ripple is left in the first Update in
    // which the object is visible again.
    if (m_fDecalDelay <= 0.0f && pollFlags.visibleThisFrame) {
      m_fDecalDelay = ec->rippleDelay;
      static const float kUp[4] = {0.0f, 1.0f, 0.0f, 1.0f};
      ripples->AddDecal(ripple, kUp, 0, 0, 0.0f, 1);
    }
  }
  // Runs last, after the new pose has been written to the next transform.
  CPropBase::Update();
}
