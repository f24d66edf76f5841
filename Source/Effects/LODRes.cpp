/*
 * Turns the distance from the viewpoint into a size on screen and, after the full Init, into a
 * value interpolated by that size. Update works out the distance and hands it to
 * UpdateForDistance, which holds the timer test and the arithmetic; a caller with its own distance
 * can go there directly. The timer counts up and an evaluation runs once it exceeds the interval.
 * One of the Init calls has to come first, since the constructor leaves the timer and the interval
 * at zero.
 */
#include "LODRes.h"

#include <math.h>

#include "Cameras/CCameraManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"

namespace {

/// The radius a user measures until it sets its own.
const float LOD_DEFAULT_RADIUS = 50.0f;
/// The size on screen when the full-screen radius is zero (the viewpoint at the thing).
const float LOD_GREATEST_SIZE = 3.4028235e38f;

// The pointers are tested in order, so with no level or no camera manager nothing is forced.
bool ManagerForcesUpdate() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level && level->m_pxCameraManager && level->m_pxCameraManager->m_boForceLODUpdate;
}

}  // namespace

CLODRes::CLODRes()
    : m_fUpdateInterval(0.0f),
      m_fTimer(0.0f),
      m_fValue(0.0f),
      m_boFirstUpdate(0),
      m_boConstrain(0),
      m_boSizeOnScreenOnly(0),
      m_fFullScreenRadius(0.0f),
      m_fMinVal(0.0f),
      m_fMaxVal(0.0f),
      m_fMinSize(0.0f),
      m_fMaxSize(0.0f),
      m_fSizeOnScreen(0.0f),
      m_fDistanceFromViewpoint(0.0f),
      m_eDistCalc(ELODRESDISTCALC_FULL),
      m_fRadius(LOD_DEFAULT_RADIUS) {}

void CLODRes::Init(float const i_fMinVal, float const i_fMaxVal, float const i_fMinSize, float const i_fMaxSize,
                   float const i_fUpdateInterval, int const i_boConstrain) {
  m_fMinVal = m_fValue = i_fMinVal;
  m_fMaxVal = i_fMaxVal;
  m_fMinSize = i_fMinSize;
  m_fMaxSize = i_fMaxSize;
  m_fUpdateInterval = i_fUpdateInterval;
  m_boConstrain = i_boConstrain & 1;
  m_boFirstUpdate = 1;
  m_fTimer = i_fUpdateInterval + 1.0f;  // above the interval: the first Update evaluates at once
  m_fRadius = LOD_DEFAULT_RADIUS;
}

// The value, its bounds and the size bounds are left as they were, because UpdateForDistance skips
// the interpolation in this mode.
void CLODRes::Init(float const i_fUpdateInterval) {
  m_boFirstUpdate = 1;
  m_boSizeOnScreenOnly = 1;
  m_fUpdateInterval = i_fUpdateInterval;
  m_fTimer = i_fUpdateInterval + 1.0f;
  m_fRadius = LOD_DEFAULT_RADIUS;
}

int CLODRes::Update(float const* i_vPos, int const i_boForceUpdate) {
  // The manager's wish is folded in here and passed on, as UpdateForDistance does not ask the
  // manager itself.
  const int forced = i_boForceUpdate || ManagerForcesUpdate();
  if (!forced && !(m_fTimer > m_fUpdateInterval)) {
    m_fTimer += CFSystem::deltaTSeconds;
    return 0;
  }
  float distance;
  if (m_eDistCalc == ELODRESDISTCALC_LOS) {
    distance = 0.0f;
    // Dot product with the view's forward axis: the depth is signed, negative for a point behind
    // the viewpoint.
    for (int i = 0; i < 3; ++i) distance += (i_vPos[i] - bViewInfo.position[i]) * bViewInfo.invRotMatrix[2][i];
  } else {
    distance = bmVanillaVectorDistanceApprox(i_vPos, bViewInfo.position);
  }
  UpdateForDistance(distance, forced);
  m_fTimer += CFSystem::deltaTSeconds;
  return 1;
}

int CLODRes::UpdateForDistance(float const i_fDistance, int const i_boForceUpdate) {
  // Stored ahead of the timer test, so the distance is current even when the size is not evaluated
  // again.
  m_fDistanceFromViewpoint = i_fDistance;
  if (!i_boForceUpdate && !(m_fTimer > m_fUpdateInterval)) {
    m_fTimer += CFSystem::deltaTSeconds;
    return 0;
  }
  m_fFullScreenRadius = bViewInfo.xFovSin * i_fDistance;
  m_fSizeOnScreen = m_fFullScreenRadius != 0.0f ? m_fRadius / m_fFullScreenRadius : LOD_GREATEST_SIZE;
  if (!m_boSizeOnScreenOnly) {
    // Radius 50 at distance 200 with xFovSin 0.5 gives 50 / 100 = 0.5; sizes 0.1 to 0.9 then give
    // t = 0.5, and values 0 to 10 give 5. Equal size bounds would divide by zero, so t is 0 and
    // the value is the minimum.
    float t = m_fMaxSize != m_fMinSize ? (m_fSizeOnScreen - m_fMinSize) / (m_fMaxSize - m_fMinSize) : 0.0f;
    if (m_boConstrain) t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    m_fValue = m_fMinVal + t * (m_fMaxVal - m_fMinVal);
  }
  if (m_boFirstUpdate) {
    m_boFirstUpdate = 0;
    m_fTimer = (float)bmVanillaRand() * (1.0f / 32767.0f) * m_fUpdateInterval;
  } else {
    m_fTimer = 0.0f;
  }
  m_fTimer += CFSystem::deltaTSeconds;
  return 1;
}
