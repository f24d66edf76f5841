// A cubic Bezier segment evaluated at 201 fixed steps from a precomputed basis table.
#pragma once
#include "bMaths/mathsTypes.h"

#define BEZIER_LUT_STEPS 200

class CBezier {
 public:
  /// Fills the basis table (once per run).
  CBezier();
  /// The point at t snapped down to a 1/200 step (clamped to the segment); w = 1.
  void EvalBezierSegmentApprox(float t, float* out) const;

  /// The cubic Bernstein weight of control point i at t (0 when smaller than 1e-15 in size).
  static float Blend(int i, float t);
  static void FillBlendLUT();

  TBVector m_vPoints[4];
  static float blendLUT[4][BEZIER_LUT_STEPS + 1];
};
