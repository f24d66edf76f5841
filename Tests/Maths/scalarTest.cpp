// Scalar and angle maths and the shared random generator.
#include <math.h>

#include "mathsTestUtil.h"

// Checks the angle functions against tables of worked values and sweeps, and the random generator
// against known draws. A row holds a function pointer with its input and expected result, so one
// loop can run different functions and print the row's name on failure; TwoAngleCase does the same
// for functions of two angles. The random test works on the global state bHoldRand, which it saves
// first and puts back at the end.
struct ScalarCase {
  const char* name;
  float (*fn)(float);
  float x;
  float expected;
};

// The limit removes whole turns until the angle lies within -pi to pi: 3.2 - 6.283185 = -3.083185,
// and 100 loses 16 turns to give about -0.53097.
TEST(Scalar, SineCosineAndAngularLimitGiveTheWorkedValues) {
  const ScalarCase cases[] = {
      {"sin(1)", bmVanillaSinApprox, 1.0f, 0.8414710f},
      {"cos(1)", bmVanillaCosApprox, 1.0f, 0.5403023f},
      {"sin(7) reduced by a whole turn", bmVanillaSinApprox, 7.0f, 0.6569865f},
      {"sin(7) on the -pi..pi form is meaningless", bmVanillaSinApproxMinusPiToPi, 7.0f, 0.5925936f},
      {"limit 3.2", bmVanillaAngularLimit, 3.2f, -3.083185f},
      {"limit -3.2", bmVanillaAngularLimit, -3.2f, 3.083185f},
      {"limit 7", bmVanillaAngularLimit, 7.0f, 0.716815f},
      {"limit 3pi", bmVanillaAngularLimit, 9.424778f, -3.1415927f},
      {"limit 4pi", bmVanillaAngularLimit, 4.0f * BM_PI, 0.0f},
      {"limit 100", bmVanillaAngularLimit, 100.0f, -0.530968f},
  };
  for (const ScalarCase& c : cases) EXPECT_NEAR(c.fn(c.x), c.expected, 2e-6f) << c.name;
}

// Both ends of the range are kept, so pi and -pi remain two different results for the same
// direction.
TEST(Scalar, AngularLimitKeepsPiAndMinusPiUnchanged) {
  EXPECT_EQ(bmVanillaAngularLimit(BM_PI), BM_PI);
  EXPECT_EQ(bmVanillaAngularLimit(-BM_PI), -BM_PI);
  EXPECT_EQ(bmVanillaAngularLimit(0.5f), 0.5f);
}

TEST(Scalar, ApproximationsStayWithinTheirErrorOverManyTurns) {
  float worst = 0.0f;
  for (float x = -40.0f; x <= 40.0f; x += 0.001f) {
    // One running maximum covers both functions over some 80000 steps, so a failure is reported
    // once and not per step.
    worst = fmaxf(worst, fabsf(bmVanillaSinApprox(x) - sinf(x)));
    worst = fmaxf(worst, fabsf(bmVanillaCosApprox(x) - cosf(x)));
  }
  EXPECT_LT(worst, 5e-6f);
  // The series overshoots at the fold.
  EXPECT_NEAR(bmVanillaSinApproxMinusPiToPi(BM_HALFPI), 1.0000035f, 1e-6f);
}

TEST(Scalar, ZeroToTwoPiFormLowersTheUpperHalf) {
  // 5 lies above pi and has to be lowered by a turn to -1.283 before the series applies.
  EXPECT_NEAR(bmVanillaSinApprox0To2Pi(5.0f), sinf(5.0f), 5e-6f);
  EXPECT_NEAR(bmVanillaCosApprox0To2Pi(4.0f), cosf(4.0f), 5e-6f);
  EXPECT_NEAR(bmVanillaCosApproxMinusPiToPi(-3.0f), cosf(-3.0f), 5e-6f);
}

struct TwoAngleCase {
  const char* name;
  float (*fn)(float, float);
  float a, b, expected;
};

// From 3 to -3 the plain difference is -6; adding a turn gives 0.28319. The unsigned form
// subtracts the distance from one turn when it exceeds pi, so 7 gives 6.28319 - 7, a negative
// result.
TEST(Scalar, ShortestAnglesTakeTheShortWayAcrossTheSeam) {
  const TwoAngleCase cases[] = {
      {"unsigned 3 to -3", bmVanillaFindShortestAngle, 3.0f, -3.0f, 0.28319f},
      {"signed 3 to -3", bmVanillaFindShortestAngleSigned, 3.0f, -3.0f, 0.28319f},
      {"signed -3 to 3", bmVanillaFindShortestAngleSigned, -3.0f, 3.0f, -0.28319f},
      {"unsigned 0 to 7 removes one turn only", bmVanillaFindShortestAngle, 0.0f, 7.0f, -0.71681f},
      {"unsigned inside half a turn", bmVanillaFindShortestAngle, 1.0f, -1.0f, 2.0f},
      {"signed inside half a turn", bmVanillaFindShortestAngleSigned, 1.0f, -1.0f, -2.0f},
  };
  for (const TwoAngleCase& c : cases) EXPECT_NEAR(c.fn(c.a, c.b), c.expected, 1e-5f) << c.name;
  // Exactly half a turn is +pi, never -pi.
  EXPECT_NEAR(bmVanillaFindShortestAngleSigned(0.0f, -BM_PI), BM_PI, 1e-6f);
}

// From 3 the short way to -3 is 0.28319, and half of it added to 3 gives 3.14159.
TEST(Scalar, AngleSlerpBlendsTheShortWayAndRemovesWholeTurns) {
  struct {
    float src, dest, t, expected;
  } const cases[] = {
      {3.0f, -3.0f, 0.5f, 3.1415927f},  // halfway across the seam
      {6.0f, 0.5f, 1.0f, 0.5f},
      {7.0f, 7.0f, 0.0f, 0.71681f},
      {1.0f, -1.0f, 0.5f, 0.0f},
      {-7.0f, -7.0f, 0.0f, -0.71681f},  // whole turns removed toward 0, sign kept
  };
  for (const auto& c : cases)
    EXPECT_NEAR(bmVanillaAngleSlerp(c.src, c.dest, c.t), c.expected, 1e-5f) << c.src << " " << c.dest << " " << c.t;
}

// 1e30 radians are about 1.6e29 turns. Converting a float that large to int is undefined behaviour
// in C++.
TEST(Scalar, HugeAnglesAreReducedWithoutOverflow) {
  // The integer part of turns beyond any int: the result is meaningless but finite and defined.
  EXPECT_TRUE(isfinite(bmVanillaAngularLimit(1e30f)));
  EXPECT_TRUE(isfinite(bmVanillaAngleSlerp(1e30f, 0.0f, 0.0f)));
}

TEST(Random, SharedGeneratorGivesTheWorkedDrawsAndScales) {
  const unsigned int saved = bHoldRand;
  bmVanillaSRand(1);
  // The state becomes 1 * 214013 + 2531011 = 2745024, and dividing by 65536 gives 41.
  EXPECT_EQ(bmVanillaRand(), 41);
  EXPECT_EQ(bmVanillaRand(), 18467);
  EXPECT_EQ(bmVanillaRand(), 6334);
  // Each call is one step of the state, which callers may also step themselves.
  bmVanillaSRand(1);
  // This step by hand takes the place of the first draw, so the next call returns the second
  // value, 18467.
  bHoldRand = bHoldRand * 214013u + 2531011u;
  EXPECT_EQ(bmVanillaRand(), 18467);
  bmVanillaSRand(1);
  EXPECT_FLOAT_EQ(bmVanillaRandf(), 41.0f * 3.0518509e-05f);
  // Maps 0..32767 onto -1..1: 18467 gives about 0.127.
  EXPECT_FLOAT_EQ(bmVanillaRandfSigned(), 18467.0f * 6.103702e-05f - 1.0f);
  // EXPECT checks carry on after a failure, so the state is restored even then.
  bHoldRand = saved;
}

TEST(Maths, ModuleStartsAndStops) {
  EXPECT_EQ(bInitMaths(), 1);
  bShutdownMaths();
}
