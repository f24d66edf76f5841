// The game's per-frame view service: the near clip plane's centre and the radius around its rectangle
// (for effects that must know whether the camera is inside them), moving a point along its line of
// sight (halos pulled in front of nearby geometry), the colour channels colour effects may write, and
// the camera's accumulated sideways travel that props scroll their environment maps with.
#pragma once
#include "bMaths/mathsTypes.h"

class CGameDisplay {
 public:
  /// Nothing: the owner calls Init.
  CGameDisplay() {}
  /// Colour effects write red, green and blue; every cached value must be computed on request; the
  /// previous camera at the origin and no travel yet.
  void Init();
  /// Once per frame before rendering: the near-clip centre and the inverse view matrix become stale,
  /// and the camera's move since the last Prep is added to the environment-map value.
  void Prep();
  /// destPosOut = srcPosIn moved by depthAdjustIn along its line of sight: the same place on screen, at
  /// depth + depthAdjustIn but never nearer than just beyond the near plane. A point at depth 0 is
  /// returned unchanged. Both points are in the space of the current object matrix.
  void AdjustDepth(float* destPosOut, float const* srcPosIn, float const depthAdjustIn);
  /// The centre of the near clip plane in the world (w = 1), recomputed at most once per Prep.
  void GetNearClipPositionPtr(float const** const o_pvNearClipPosPtrOut);
  /// The distance from that centre to a corner of the near clip rectangle, computed once after Init.
  void GetNearClipRadius(float* const o_pfClipRadiusOut);

  unsigned int m_boViewToObjectDirty : 1;
  unsigned int m_boNearClipPosDirty : 1;
  unsigned int m_boNearClipRadiusDirty : 1;
  TBMatrix m_mViewToObject;
  float m_vNearClipPos[4];
  float m_fNearClipRadius;
  float m_vPrevCamPos[4];
  float m_fEnvMapValue;
  unsigned int m_nRgbFramewriteChannels;
};
