// STAND-IN of the size-on-screen tracker that props use (see the header).
#include "PropEffectStandIns.h"

#include <math.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"

void CLODRes::Init(float minVal, float maxVal, float minSize, float maxSize, float updateInterval, int constrain) {
  m_fMinVal = minVal;
  m_fMaxVal = maxVal;
  m_fMinSize = minSize;
  m_fMaxSize = maxSize;
  m_fUpdateInterval = updateInterval;
  m_boConstrain = constrain;
  // A negative timer marks that no update has run yet; Update tests for it. m_fRadius is not
  // touched here, so a radius set before Init stays.
  m_fTimer = -1.0f;
  m_fValue = minVal;
}

void CLODRes::Update(const float* pos, int force) {
  if (m_fTimer < 0.0f) {
    // The countdown starts at a random part of the interval, and the forced flag makes this first
    // call measure whatever the timer says.
    m_fTimer = bmVanillaRandf() * m_fUpdateInterval;
    force = 1;
  }
  m_fTimer -= CFSystem::deltaTSeconds;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const int managerForces = level && level->m_pxCameraManager && level->m_pxCameraManager->m_boForceLODUpdate;
  if (!force && m_fTimer > 0.0f && !managerForces) return;
  // Adding the interval keeps the overshoot: at -0.02 with an interval of 0.5 the next wait is
  // 0.48. A forced measure with time left does not restart the countdown.
  if (m_fTimer <= 0.0f) m_fTimer += m_fUpdateInterval;
  const float dx = pos[0] - bViewInfo.position[0], dy = pos[1] - bViewInfo.position[1], dz = pos[2] - bViewInfo.position[2];
  const float distance = sqrtf(dx * dx + dy * dy + dz * dz);
  const float fovSin = bViewInfo.xFovSin > 0.0f ? bViewInfo.xFovSin : 1.0f;
  // At zero distance the greatest size stands in for the division.
  m_fSizeOnScreen = distance > 0.0f ? m_fRadius / (fovSin * distance) : m_fMaxSize;
  const float span = m_fMaxSize - m_fMinSize;
  // Equal size bounds give t = 1, thus the maximum value.
  float t = span != 0.0f ? (m_fSizeOnScreen - m_fMinSize) / span : 1.0f;
  if (m_boConstrain) t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  m_fValue = m_fMinVal + t * (m_fMaxVal - m_fMinVal);
}
