// The slowdown lift (see the header).
#include "CPropSlowdownLiftPlatform.h"

#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"

// Scales down the lift's velocity as it nears its target. The base lift moves first at each
// update; then the squared distance to the target decides when easing begins and how strong it is.
// Starting an update run or finishing a segment clears the easing, so each segment begins at full
// speed.
CPropSlowdownLiftPlatform::CPropSlowdownLiftPlatform()
    : m_fSlowdownTime(0.0f),
      m_fSlowdownAmount(0.0f),
      m_fSlowdownValue(0.0f),
      m_fSlowdownMark(0.0f),
      m_fSlowdownDistanceSQR(0.0f),
      m_fMaxDistance(0.0f),
      m_boSlowDown(0) {}

void CPropSlowdownLiftPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropLiftPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  if (CECSlowdownLiftPlatform* ec = dynamic_cast<CECSlowdownLiftPlatform*>(entityClass)) {
    m_fSlowdownTime = ec->slowdownTime;
    // Squared once here, so the moving update can compare distances without a square root.
    m_fSlowdownDistanceSQR = ec->slowdownTime * ec->slowdownTime;
    m_fSlowdownAmount = ec->slowdownAmount;
  }
}

void CPropSlowdownLiftPlatform::StartUpdate() {
  CPropLiftPlatform::StartUpdate();
  m_boSlowDown = 0;
  m_fSlowdownValue = 0.0f;
}

void CPropSlowdownLiftPlatform::FinishSegmentUpdate() {
  CPropLiftPlatform::FinishSegmentUpdate();
  m_boSlowDown = 0;
  m_fSlowdownValue = 0.0f;
}

void CPropSlowdownLiftPlatform::MovingUpdate() {
  CPropLiftPlatform::MovingUpdate();
  if (!transform) return;
  float d2 = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float d = m_vTargetPosition[k] - transform->position[k];
    d2 += d * d;
  }
  if (m_boSlowDown) {
    float x = d2 - m_fSlowdownMark;
    if (x < 0.0f) x = 0.0f;
    // Easing begun at the knot itself has no distance to spread over: the full slowdown at once.
    const float left = m_fMaxDistance > 0.0f ? x / m_fMaxDistance : 0.0f;
    // With an amount of 0.8 and easing begun at a squared distance of 100, a squared distance of
    // 25 leaves 0.25 and gives a factor of 0.4.
    m_fSlowdownValue = 1.0f - m_fSlowdownAmount * (1.0f - left);
  } else if (d2 < m_fSlowdownDistanceSQR) {
    m_fMaxDistance = d2;
    m_fSlowdownMark = 0.0f;
    m_boSlowDown = 1;  // the factor applies from the next update
  }
  // Before easing has set a factor, the base velocity is left untouched.
  if (const float* v = MovingVelocity(); m_fSlowdownValue > 0.0f && v) {
    m_vVelocity[0] = v[0] * m_fSlowdownValue, m_vVelocity[1] = v[1] * m_fSlowdownValue,
    m_vVelocity[2] = v[2] * m_fSlowdownValue, m_vVelocity[3] = 1.0f;
    SetTransformVelocity(m_vVelocity[0], m_vVelocity[1], m_vVelocity[2]);
  }
}
