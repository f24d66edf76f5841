// Where a cover-area effect's new particle starts: on five faces of a box (never its base) or on the
// surface of a sphere around the effect, from the tuning's cover fields. The sprite and the actor
// cover-area effects share it; their tuning classes hold the same fields.
#pragma once
#include <math.h>

#include "Game/CGlobalData.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNode.h"
#include "qexpEntityClassTypes.h"

namespace coverarea {

inline float Rand01() { return (float)bmVanillaRand() * 3.0518509e-05f; }

/// Adds to position a point on a face of the box (chosen evenly among the four sides and the top),
/// turned by the effect's orientation; m_mObject is rebuilt at most once a game frame.
template <class TClass>
void AddBoxOffset(const TClass* t, CFWorldNode* effect, TBMatrix mObject, int* lastMatrixFrame, float* position) {
  float lo[3], hi[3];
  if (t->coverType == EPSECOVER_AREA_EFFECT_TYPE_BOUNDING_BOX) {
    CFWorldNode* cover = t->coverObject.Node();
    if (!cover) return;
    lo[0] = cover->bounds.xMin, lo[1] = cover->bounds.yMin, lo[2] = cover->bounds.zMin;
    hi[0] = cover->bounds.xMax, hi[1] = cover->bounds.yMax, hi[2] = cover->bounds.zMax;
  } else {
    const float X = t->coverBox[0], Y = t->coverBox[1], Z = t->coverBox[2];
    lo[0] = -0.5f * X, hi[0] = 0.5f * X;
    lo[2] = -0.5f * Z, hi[2] = 0.5f * Z;
    if (t->coverBoxBaseOrigin)
      lo[1] = 0.0f, hi[1] = Y;
    else
      lo[1] = -0.5f * Y, hi[1] = 0.5f * Y;
  }
  auto draw = [&](int axis) { return hi[axis] - Rand01() * (hi[axis] - lo[axis]); };
  float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const int face = bmVanillaRand() % 5;
  switch (face) {
    case 0:
    case 1:
      q[0] = face == 0 ? lo[0] : hi[0];
      q[1] = draw(1);
      q[2] = draw(2);
      break;
    case 2:
    case 3:
      q[2] = face == 2 ? lo[2] : hi[2];
      q[0] = draw(0);
      q[1] = draw(1);
      break;
    default:
      q[1] = hi[1];
      q[0] = draw(0);
      q[2] = draw(2);
      break;
  }
  if (*lastMatrixFrame != g_globalData.m_nFrameCounter) {
    *lastMatrixFrame = g_globalData.m_nFrameCounter;
    if (effect->transform)
      effect->transform->GetMatrix(mObject);
    else
      bmVanillaMatTranslate(mObject, 0.0f, 0.0f, 0.0f);
    mObject[3][0] = mObject[3][1] = mObject[3][2] = 0.0f;
    mObject[3][3] = 1.0f;
  }
  float out[4];
  bmGCMatMultiplyVector2(out, mObject, q);
  for (int k = 0; k < 3; ++k) position[k] += out[k];
}

/// Adds to position a point on the surface of the sphere (resting on the effect for the cover
/// object's bounding sphere), not turned by the effect's orientation.
template <class TClass>
void AddSphereOffset(const TClass* t, float* position) {
  float R, centre[3];
  if (t->coverType == EPSECOVER_AREA_EFFECT_TYPE_BOUNDING_SPHERE) {
    CFWorldNode* cover = t->coverObject.Node();
    if (!cover) return;
    R = cover->boundingRadius;
    centre[0] = 0.0f, centre[1] = R, centre[2] = 0.0f;
  } else {
    R = t->coverSphere;
    centre[0] = t->coverSphereOffset[0], centre[1] = t->coverSphereOffset[1], centre[2] = t->coverSphereOffset[2];
  }
  const float a1 = Rand01() * 6.2831855f;
  const float a2 = Rand01() * 6.2831855f;
  float v[4] = {0.0f, 0.0f, R, 1.0f};
  bmVanillaVectorRotateX(v, a1);
  bmVanillaVectorRotateY(v, a2);
  for (int k = 0; k < 3; ++k) position[k] += v[k] + centre[k];
}

}  // namespace coverarea
