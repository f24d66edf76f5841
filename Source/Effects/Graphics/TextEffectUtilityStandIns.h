// STAND-IN until the effects' utility lands: the one plotting function the text, super-nova, teleport
// and flash effects call, with the utility's own signature. Replaced by the effects' utility.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/view.h"
#include "bMaths/scalar.h"

/// The positions of a camera-facing square of half side i_dim turned by i_ang in the screen plane, in
/// strip order: centre + A, centre + B, centre - B, centre - A, where A is the corner offset on the
/// view's axes and B = A x forward (a quarter turn). Colours and texture coordinates are left alone.
inline void UtilPlotFlatSprite3D_Reduced(const float* i_centre, float i_dim, float i_ang, _TBPrimVertex* i_destVerts) {
  float ax = i_dim, ay = -i_dim;
  if (i_ang != 0.0f) {
    const float s = bmVanillaSinApprox(i_ang), c = bmVanillaCosApprox(i_ang);
    ax = i_dim * (s + c), ay = i_dim * (s - c);
  }
  const float* R0 = bViewInfo.invRotMatrix[0];
  const float* R1 = bViewInfo.invRotMatrix[1];
  const float* R2 = bViewInfo.invRotMatrix[2];
  const float A[3] = {ax * R0[0] + ay * R1[0], ax * R0[1] + ay * R1[1], ax * R0[2] + ay * R1[2]};
  const float B[3] = {A[1] * R2[2] - A[2] * R2[1], A[2] * R2[0] - A[0] * R2[2], A[0] * R2[1] - A[1] * R2[0]};
  const float sign[4][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    i_destVerts[i].x = i_centre[0] + sign[i][0] * A[0] + sign[i][1] * B[0];
    i_destVerts[i].y = i_centre[1] + sign[i][0] * A[1] + sign[i][1] * B[1];
    i_destVerts[i].z = i_centre[2] + sign[i][0] * A[2] + sign[i][1] * B[2];
  }
}
