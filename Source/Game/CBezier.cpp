/*
 * Tabulates the four cubic Bernstein weights at fixed steps on the first construction, so that
 * evaluating a point needs table reads and a weighted sum per axis instead of powers.
 */
#include "CBezier.h"

#include <math.h>

float CBezier::blendLUT[4][BEZIER_LUT_STEPS + 1];

CBezier::CBezier() : m_vPoints{} { FillBlendLUT(); }

float CBezier::Blend(int i, float t) {
  static const float kCoef[4] = {1.0f, 3.0f, 3.0f, 1.0f};
  const float w = kCoef[i] * powf(t, (float)i) * powf(1.0f - t, (float)(3 - i));
  return fabsf(w) < 1e-15f ? 0.0f : w;
}

void CBezier::FillBlendLUT() {
  static bool s_filled = false;
  if (s_filled) return;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k <= BEZIER_LUT_STEPS; ++k) blendLUT[i][k] = Blend(i, (float)k / BEZIER_LUT_STEPS);
  s_filled = true;
}

void CBezier::EvalBezierSegmentApprox(float t, float* out) const {
  // The cast truncates, so t = 0.507 gives 101.4 and step 101; the clamps keep k inside the table.
  int k = (int)(t * BEZIER_LUT_STEPS);
  if (k < 0) k = 0;
  if (k > BEZIER_LUT_STEPS) k = BEZIER_LUT_STEPS;
  for (int c = 0; c < 3; ++c) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += m_vPoints[i][c] * blendLUT[i][k];
    out[c] = sum;
  }
  out[3] = 1.0f;
}
