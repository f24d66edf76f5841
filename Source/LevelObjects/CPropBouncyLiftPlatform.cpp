// The bouncy lift (see the header). Both falls take the previous frame's stored velocity (per
// sixtieth) as this frame's step and divide the result by the frame time again, so the fall depends on
// the frame rate.
#include "CPropBouncyLiftPlatform.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

static const float kBounceGravityScale = 1.1f;

CPropBouncyLiftPlatform::CPropBouncyLiftPlatform() : m_fReBounceStrength(0.0f), m_boDoBounce(0), m_boCompletedBounce(0) {
  m_vReturnVelocity[0] = m_vReturnVelocity[1] = m_vReturnVelocity[2] = 0.0f;
  m_vReturnVelocity[3] = 1.0f;
}

void CPropBouncyLiftPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropLiftPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  if (CECBouncyLiftPlatform* ec = dynamic_cast<CECBouncyLiftPlatform*>(entityClass))
    m_fReBounceStrength = ec->rebounceStrength;
}

bool CPropBouncyLiftPlatform::TargetAbove(const float* v) const {
  // The unit direction from the point to the target points up exactly when the target is higher.
  return m_vTargetPosition[1] - (transform->position[1] + v[1]) > 0.0f;
}

void CPropBouncyLiftPlatform::Land() {
  StopPlatform();
  PlaceAt(m_vTargetPosition);
}

void CPropBouncyLiftPlatform::MovingUpdate() {
  if (m_eDirection != ELIFTPLATFORMDIRECTION_DOWN || !transform) {
    CPropLiftPlatform::MovingUpdate();
    return;
  }
  float v[4];
  memcpy(v, m_vVelocity, sizeof v);
  v[1] += g_globalData.m_fGravity * CFSystem::deltaTSeconds;
  if (TargetAbove(v)) {
    Land();
    m_boCompletedBounce = 0;
    m_boDoBounce = 0;
    m_eCurrentState = ELIFTPLATFORMSTATE_REACHEDSEGMENT_END;
    return;
  }
  memcpy(m_vReturnVelocity, v, sizeof v);
  SetStepVelocity(v);
}

void CPropBouncyLiftPlatform::FinishSegmentUpdate() {
  if (m_eDirection != ELIFTPLATFORMDIRECTION_DOWN || m_boCompletedBounce || m_fReBounceStrength == 0.0f || !transform) {
    CPropLiftPlatform::FinishSegmentUpdate();
    return;
  }
  if (!m_boDoBounce) {
    m_boDoBounce = 1;
    m_boCompletedBounce = 0;
    float v[4];
    memcpy(v, m_vReturnVelocity, sizeof v);
    v[1] = -(v[1] * m_fReBounceStrength);
    SetStepVelocity(v);
    return;
  }
  float v[4];
  memcpy(v, m_vVelocity, sizeof v);
  v[1] += g_globalData.m_fGravity * kBounceGravityScale * CFSystem::deltaTSeconds;
  if (m_vVelocity[1] < 0.0f && TargetAbove(v)) {
    Land();
    m_boCompletedBounce = 1;
    m_boDoBounce = 0;  // the next update goes on as a plain lift
    return;
  }
  SetStepVelocity(v);
}
