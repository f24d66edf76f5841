// Comparison helpers for the maths tests.
#pragma once
#include <gtest/gtest.h>
#include <math.h>

#include "bMaths/maths.h"

/// Element-wise |a - b| <= tol over n floats, reporting the first index that differs.
inline ::testing::AssertionResult FloatsNear(const float* a, const float* b, int n, float tol) {
  for (int i = 0; i < n; i++)
    if (!(fabsf(a[i] - b[i]) <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i] << " (tol " << tol << ")";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatNear(const TBMatrix a, const TBMatrix b, float tol) {
  return FloatsNear(&a[0][0], &b[0][0], 16, tol);
}

/// Equal as quaternions (the same rotation): q or -q within tol.
inline ::testing::AssertionResult QuatSameRotation(const float* a, const float* b, float tol) {
  const float neg[4] = {-b[0], -b[1], -b[2], -b[3]};
  if (FloatsNear(a, b, 4, tol) || FloatsNear(a, neg, 4, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") vs +-("
                                       << b[0] << ", " << b[1] << ", " << b[2] << ", " << b[3] << ")";
}

/// A deterministic generator for the property tests (independent of the engine's shared state).
struct TestRandom {
  unsigned int state;
  explicit TestRandom(unsigned int seed) : state(seed) {}
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(state >> 8) * (1.0f / 16777216.0f);
  }
};
