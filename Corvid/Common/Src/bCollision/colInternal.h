// Small vector helpers shared by the collision sources (x, y, z only unless said otherwise).
#pragma once
#include <float.h>
#include <math.h>
#include <string.h>

#include "bCollision/collision.h"

namespace bcol {

inline float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Copy4(float* dest, const float* src) { memcpy(dest, src, 4 * sizeof(float)); }

inline void Set4(float* dest, float x, float y, float z, float w) {
  dest[0] = x;
  dest[1] = y;
  dest[2] = z;
  dest[3] = w;
}

/// Set4 with the four formed in a register and stored as one, for four floats read back as a vector
/// soon after: four narrow stores would make that read wait for them.
inline void Set4Whole(float* dest, float x, float y, float z, float w) {
  typedef float Four __attribute__((vector_size(16)));
  const Four v = {x, y, z, w};
  memcpy(dest, &v, sizeof(v));
}

/// dest = a + b * s (x, y, z).
inline void AddScaled(float* dest, const float* a, const float* b, float s) {
  dest[0] = a[0] + b[0] * s;
  dest[1] = a[1] + b[1] * s;
  dest[2] = a[2] + b[2] * s;
}

/// The box of one point (all four floats), to be widened by Widen.
inline void BoxFromPoint(_TBCollisionAABox* box, const float* p) {
  Copy4(box->min, p);
  Copy4(box->max, p);
}

/// Widens the box to hold p (x, y, z).
inline void Widen(_TBCollisionAABox* box, const float* p) {
  for (int k = 0; k < 3; k++) {
    if (p[k] < box->min[k]) box->min[k] = p[k];
    if (p[k] > box->max[k]) box->max[k] = p[k];
  }
}

/// The box centre +- (e, e, e) with w = 1.
inline void CubeAround(_TBCollisionAABox* box, const float* centre, float e) {
  Set4(box->min, centre[0] - e, centre[1] - e, centre[2] - e, 1.0f);
  Set4(box->max, centre[0] + e, centre[1] + e, centre[2] + e, 1.0f);
}

/// Inclusive overlap of two boxes on all three axes.
inline int BoxesOverlap(const _TBCollisionAABox* a, const _TBCollisionAABox* b) {
  for (int k = 0; k < 3; k++)
    if (a->max[k] < b->min[k] || b->max[k] < a->min[k]) return 0;
  return 1;
}

}  // namespace bcol
