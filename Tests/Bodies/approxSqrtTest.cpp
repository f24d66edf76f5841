// The cheap square root of bounds, controllers and the multi-body systems: the exponent-halving guess
// refined by one Newton step.
#include <math.h>

#include <gtest/gtest.h>

#include "../../Corvid/Common/Src/bCollision/bodyInternal.h"

namespace {

TEST(ApproxSqrt, WorkedValues) {
  struct Case {
    float x, want;
  } cases[] = {
      {4, 2},               // guess 2 exactly
      {0.25f, 0.5f},        // guess 0.5 exactly
      {1, 1},               // guess 1
      {2, 1.4166667f},      // guess 1.5: (2 / 1.5 + 1.5) / 2
      {10, 3.1634615f},     // guess 3.25: (10 / 3.25 + 3.25) / 2
      {0, 0},               // nothing to take the root of
      {-4, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(bbody::ApproxSqrt(c.x), c.want) << c.x;
}

TEST(ApproxSqrt, NeverBelowTheRootAndWithinItsBound) {
  // The guess is at most 6.07% above the root (at odd powers of two); one Newton step leaves
  // e^2 / (2 (1 + e)), under 0.175%.
  float worst = 0;
  for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
    const float r = bbody::ApproxSqrt(x), exact = sqrtf(x);
    const float err = (r - exact) / exact;
    EXPECT_GE(err, -1e-6f) << x;
    if (err > worst) worst = err;
  }
  EXPECT_LE(worst, 0.00175f);
  EXPECT_GT(worst, 0.0015f) << "the bound is reached near odd powers of two";
}

}  // namespace
