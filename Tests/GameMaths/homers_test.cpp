// Homers: the power table and each kind's step.
#include <gtest/gtest.h>
#include <math.h>

#include "Game/CHomerAngleInertia.h"
#include "Game/CHomerBouncy.h"
#include "Game/CHomerIndependentVectorInertia.h"
#include "Game/CHomerInertia.h"
#include "Game/CHomerLinear.h"
#include "Game/CHomerQuaternionInertia.h"
#include "Game/CHomerVectorInertia.h"
#include "Game/PowLookUpTables.h"

// Steps each kind of homer by chosen time steps and compares its value, aim and velocity with
// results worked by hand. The homers are locals of each test; the power table is the one thing
// they share, and the fixture fills it before the first test. The tests only read it afterwards,
// so their order does not matter.
static const float kPi = 3.14159265358979f;

class Homers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitPowLookUpTables(); }
};

TEST_F(Homers, ThePowTableHoldsTwentyRowsOfTenthPowers) {
  // Row r holds the power (r + 1) / 10 and column c the base c / 1000, so [19][500] is 0.5
  // squared, 0.25.
  EXPECT_EQ(g_powLookUpTables[0][0], 0.0f);
  EXPECT_EQ(g_powLookUpTables[19][1000], 1.0f);
  EXPECT_FLOAT_EQ(g_powLookUpTables[9][500], 0.5f);  // dt 1.0
  EXPECT_FLOAT_EQ(g_powLookUpTables[19][500], 0.25f);
  // dt 0.12 takes row 0 (power 0.1); 0.04 too; 2.05 and above are computed in full.
  EXPECT_EQ(HomerPow(0.5f, 0.12f), g_powLookUpTables[0][500]);
  EXPECT_EQ(HomerPow(0.5f, 0.04f), g_powLookUpTables[0][500]);
  EXPECT_EQ(HomerPow(0.5f, 2.05f), powf(0.5f, 2.05f));
  EXPECT_EQ(HomerPow(0.5f, -1.0f), powf(0.5f, -1.0f));
  // 1.96 takes row 19, power 2.0: the time step goes to the nearest tenth, not down to 1.9.
  EXPECT_EQ(HomerPow(0.25f, 1.96f), g_powLookUpTables[19][250]);
}

TEST_F(Homers, AFactorOutsideZeroToOneIsClampedBeforeTheTableIsRead) {
  EXPECT_EQ(HomerPow(1.7f, 1.0f), 1.0f);
  EXPECT_EQ(HomerPow(-0.5f, 1.0f), 0.0f);
  CHomerInertia h;
  h.Init(0.0f, 10.0f, -0.5f, 100.0f);  // 1 - factor = 1.5
  h.Update(1.0f);
  // The base 1.5 is clamped to 1, so the whole distance is still left after the step and the value
  // stays put.
  EXPECT_EQ(h.m_value, 0.0f);
  CHomerBouncy b;
  b.Init(0.0f, 1.0f, 0.5f, 100.0f, 3.0f, 10.0f, -10.0f);  // inertia 3
  b.Update(1.0f);
  EXPECT_LE(fabsf(b.m_vel), 100.0f);
}

TEST_F(Homers, LinearHomerStepsAndLandsExactly) {
  CHomerLinear h;
  h.Init(0.0f, 1.0f, 0.4f);
  EXPECT_FLOAT_EQ(h.Update(1.0f), 0.4f);
  EXPECT_FLOAT_EQ(h.Update(1.0f), 0.4f);
  // From 0.8 a full step would reach 1.2, so the last one is cut to the 0.2 that remains.
  EXPECT_FLOAT_EQ(h.Update(1.0f), 1.0f - 0.8f);  // the signed distance left
  EXPECT_EQ(h.m_value, 1.0f);
  h.Init(-1.0f, 0.5f);  // keeps the value
  EXPECT_EQ(h.m_value, 1.0f);
  h.Update(1.0f);
  EXPECT_FLOAT_EQ(h.m_value, 0.5f);
}

TEST_F(Homers, InertiaFactorOneReachesAtOnceAndZeroNeverMoves) {
  CHomerInertia h;
  h.Init(0.0f, 10.0f, 1.0f, 100.0f);
  h.Update(1.0f);
  EXPECT_EQ(h.m_value, 10.0f);
  // Factor 1 asks for the whole 10, and the cap of 2 per unit of time cuts it to 2.
  h.Init(0.0f, 10.0f, 1.0f, 2.0f);  // the speed cap
  h.Update(1.0f);
  EXPECT_EQ(h.m_value, 2.0f);
  h.Init(0.0f, 10.0f, 0.0f, 100.0f);
  h.Update(1.0f);
  EXPECT_EQ(h.m_value, 0.0f);
  h.m_value = 5.0f;
  // Unlike this one, the short forms of the linear, angle and bouncy homers keep the value.
  h.Init(3.0f, 0.5f, 1.0f);  // the short form restarts the value at 0
  EXPECT_EQ(h.m_value, 0.0f);
}

TEST_F(Homers, AngleHomerFromThreeToMinusThreeTurnsUpThroughPi) {
  CHomerAngleInertia h;
  h.Init(3.0f, -3.0f, 0.9f, 10.0f);
  const float delta = h.Update(1.0f);
  // The short way is up by about 0.283; nine tenths of it gives 3.255, which wraps to about
  // -3.028.
  EXPECT_GT(delta, 0.0f);
  EXPECT_LT(h.m_value, -3.0f);  // came out near -pi, not down through 0
  EXPECT_GT(h.m_value, -kPi);
  h.Init(8.0f, 0.5f, 1.0f);  // keeps the value, wraps the aim
  EXPECT_NEAR(h.m_valueAim, 8.0f - 2.0f * kPi, 1e-5f);
}

TEST_F(Homers, BouncyHomerStopsAtItsLimitAndNeverExceedsItsSpeed) {
  CHomerBouncy h;
  h.Init(0.0f, 100.0f, 1.0f, 3.0f, 1.0f, 5.0f, -5.0f);
  for (float dt : {1.0f, 2.0f, 4.0f}) {
    h.Update(dt);
    EXPECT_LE(fabsf(h.m_vel), 3.0f);
  }
  // The aim of 100 lies past the upper limit of 5, so the homer ends against the limit with its
  // velocity zeroed.
  for (int i = 0; i < 3; ++i) h.Update(1.0f);
  EXPECT_EQ(h.m_value, 5.0f);
  EXPECT_EQ(h.m_vel, 0.0f);
  h.m_vel = 2.0f;
  h.Init(1.0f, 0.5f, 3.0f, 0.5f, 5.0f, -5.0f);  // the short form keeps the value, resets the velocity
  EXPECT_EQ(h.m_value, 5.0f);
  EXPECT_EQ(h.m_vel, 0.0f);
}

TEST_F(Homers, VectorHomersMoveAlongTheLineOrPerComponent) {
  CHomerVectorInertia v = {{1, 2, 3, 9}, {1, 2, 3, 1}, 0.5f, 10.0f};
  v.Update(1.0f);  // aim equals value: untouched
  EXPECT_EQ(v.m_value[0], 1.0f);
  // The aim's fourth component is 1, so the 9 shows that nothing was written.
  EXPECT_EQ(v.m_value[3], 9.0f);
  CHomerVectorInertia w = {{0, 0, 0, 1}, {3, 4, 0, 1}, 1.0f, 1.0f};
  w.Update(1.0f);
  // The distance is 5 and the cap 1, which gives one unit along the line: 3/5 and 4/5.
  EXPECT_FLOAT_EQ(w.m_value[0], 0.6f);
  EXPECT_FLOAT_EQ(w.m_value[1], 0.8f);
  CHomerIndependentVectorInertia iv = {{0, 0, 0, 0}, {10, 10, 10, 0}, {1, 0, 1, 0}, {100, 100, 2, 0}};
  iv.Update(1.0f);
  EXPECT_EQ(iv.m_value[0], 10.0f);
  EXPECT_EQ(iv.m_value[1], 0.0f);
  EXPECT_EQ(iv.m_value[2], 2.0f);
  // The fourth component becomes 1 although value and aim both hold 0 there.
  EXPECT_EQ(iv.m_value[3], 1.0f);
}

TEST_F(Homers, QuaternionHomerSlerpsByTheFractionOrTurnsByTheCap) {
  const float s = sinf(0.5f), c = cosf(0.5f);  // a turn of 1 radian about Y
  CHomerQuaternionInertia near = {{0, 0, 0, 1}, {0, s, 0, c}, 0.5f, 10.0f};
  EXPECT_NEAR(near.Update(1.0f), 0.5f, 1e-5f);
  EXPECT_NEAR(2.0f * asinf(near.m_value[1]), 0.5f, 1e-4f);
  CHomerQuaternionInertia capped = {{0, 0, 0, 1}, {0, s, 0, c}, 0.5f, 0.1f};
  // Half of the 1 radian would be 0.5, so the cap decides, and the return is the angle really
  // turned.
  EXPECT_FLOAT_EQ(capped.Update(1.0f), 0.1f);
  EXPECT_NEAR(2.0f * asinf(capped.m_value[1]), 0.1f, 1e-4f);
}
