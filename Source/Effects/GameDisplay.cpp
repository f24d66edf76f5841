/*
 * Keeps values derived from the global bViewInfo and recomputes them on request, guarded by dirty
 * bits. Init must run first, since the constructor sets nothing. Prep then marks the
 * view-dependent values stale, and the first use after it refills them, so a view that changes
 * later goes unnoticed until the next Prep.
 */
#include "GameDisplay.h"

#include <math.h>

#include "bDisplay/view.h"
#include "bMaths/matrix.h"

namespace {

/// How far beyond the near plane AdjustDepth may bring a point at the nearest.
const float offsetFromNearPlane = 0.01f;

}  // namespace

void CGameDisplay::Init() {
  m_nRgbFramewriteChannels = 14;
  m_boViewToObjectDirty = 1;
  m_boNearClipPosDirty = 1;
  m_boNearClipRadiusDirty = 1;
  m_vPrevCamPos[0] = m_vPrevCamPos[1] = m_vPrevCamPos[2] = 0.0f;
  m_vPrevCamPos[3] = 1.0f;
  m_fEnvMapValue = 0.0f;
}

void CGameDisplay::Prep() {
  // The radius depends only on the clip distance and the field of view, which a level keeps: it stays.
  m_boViewToObjectDirty = 1;
  m_boNearClipPosDirty = 1;
  float d[4] = {m_vPrevCamPos[0] - bViewInfo.position[0], m_vPrevCamPos[1] - bViewInfo.position[1],
                m_vPrevCamPos[2] - bViewInfo.position[2], 0.0f};
  bmGCMatMultiply33Vector(bViewInfo.rotMatrix, d);
  // The component of larger magnitude is added with its sign: an offset of (3, 0, -5) adds -5.
  m_fEnvMapValue += fabsf(d[0]) > fabsf(d[2]) ? d[0] : d[2];
  for (int i = 0; i < 4; ++i) m_vPrevCamPos[i] = bViewInfo.position[i];
}

void CGameDisplay::AdjustDepth(float* destPosOut, float const* srcPosIn, float const depthAdjustIn) {
  float v[4];
  bmVanillaMatMultiplyVector2(v, bViewInfo.objectToView, srcPosIn);
  // The view looks down negative z. Scaling x and y by d / z keeps the point's place on screen:
  // depth 10 adjusted by -4 gives the factor 0.6.
  const float z = -v[2];
  if (z == 0.0f) {
    for (int i = 0; i < 4; ++i) destPosOut[i] = srcPosIn[i];
    return;
  }
  float d = z + depthAdjustIn;
  const float nearest = bViewInfo.nearClip + offsetFromNearPlane;
  if (d < nearest) d = nearest;
  v[0] *= d / z;
  v[1] *= d / z;
  v[2] = -d;
  v[3] = 1.0f;
  if (m_boViewToObjectDirty) {
    bmVanillaMatInverseNonSingular(m_mViewToObject, bViewInfo.objectToView);
    m_boViewToObjectDirty = 0;
  }
  bmVanillaMatMultiplyVector2(destPosOut, m_mViewToObject, v);
}

void CGameDisplay::GetNearClipPositionPtr(float const** const o_pvNearClipPosPtrOut) {
  if (m_boNearClipPosDirty) {
    for (int i = 0; i < 3; ++i)
      m_vNearClipPos[i] = bViewInfo.position[i] + bViewInfo.invRotMatrix[2][i] * bViewInfo.nearClip;
    m_vNearClipPos[3] = 1.0f;
    m_boNearClipPosDirty = 0;
  }
  *o_pvNearClipPosPtrOut = m_vNearClipPos;
}

void CGameDisplay::GetNearClipRadius(float* const o_pfClipRadiusOut) {
  if (m_boNearClipRadiusDirty) {
    const float n = bViewInfo.nearClip;
    // Half the rectangle's width and height; 3 and 4 would give a radius of 5.
    const float x = n / bViewInfo.xFovCot, y = n / bViewInfo.yFovCot;
    m_fNearClipRadius = sqrtf(x * x + y * y);
    m_boNearClipRadiusDirty = 0;
  }
  *o_pfClipRadiusOut = m_fNearClipRadius;
}
