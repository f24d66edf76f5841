// The game's maths helpers: safe quaternions, points and angles, noise, Bezier, boxes and bit blocks.
#include <gtest/gtest.h>
#include <math.h>

#include "Game/CBezier.h"
#include "Game/CNoiseGenerator.h"
#include "Game/CNoisyValue.h"
#include "Game/FP_CBitBlock.h"
#include "Game/UtilMaths.h"
#include "Game/Util_CBox.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "qftest.h"

// Calls the maths helpers with small inputs whose results can be worked by hand, edge cases
// included: zero lengths, clamped parameters, destinations that are also sources. Most tests stand
// alone. The noise test seeds the random generator and then rebuilds the shared g_noise tables, in
// that order, and the bit block tests run on a heap that their fixture starts and shuts down
// around each one. Many quaternion checks compare absolute values, so they hold for either sign of
// the rotation.
static const float kPi = 3.14159265358979f;

TEST(GameMaths, QuatNormSafeGivesTheIdentityForAZeroQuaternion) {
  const float zero[4] = {0, 0, 0, 0};
  // Filled with 9 so that a component left unwritten would show.
  float out[4] = {9, 9, 9, 9};
  QuatNormSafe(out, zero);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 1.0f);
  // The length is 5, so the result is 3/5 and 4/5.
  const float q[4] = {0, 3, 0, 4};
  QuatNormSafe(out, q);
  EXPECT_FLOAT_EQ(out[1], 0.6f);
  EXPECT_FLOAT_EQ(out[3], 0.8f);
}

TEST(GameMaths, QuatHasSmallValuesFindsOrRepairsTinyNonZeroComponents) {
  float q[4] = {1e-7f, 0.0f, -1e-8f, 1.0f};
  EXPECT_EQ(QuatHasSmallValues(q, 0, 1e-6f), 1);
  EXPECT_EQ(q[0], 1e-7f);  // without repair nothing changes
  // The repairing call still returns 1 for what it found; only the next call sees a clean
  // quaternion. Size is judged by magnitude, so -1e-8 counts as small too.
  EXPECT_EQ(QuatHasSmallValues(q, 1, 1e-6f), 1);
  EXPECT_EQ(q[0], 0.0f);
  EXPECT_EQ(q[2], 0.0f);
  EXPECT_EQ(QuatHasSmallValues(q, 1, 1e-6f), 0);  // exact zeros are not small
}

TEST(GameMaths, QuatAnglesAndAddsAgreeWithTheEngineRotations) {
  float q[4] = {0, 0, 0, 1};
  QuatYAdd(q, 0.5f);
  EXPECT_NEAR(fabsf(QuatYAngle(q)), 0.5f, 1e-5f);
  float x[4];
  const float axisAngle[4] = {1, 0, 0, 0.7f};
  bmVanillaRotationToQuat(x, axisAngle);
  EXPECT_NEAR(fabsf(QuatXAngle(x)), 0.7f, 1e-5f);
  // A half turn about Y leaves no x or w to take an angle from, and the answer must be 0.
  const float flat[4] = {0, 1, 0, 0};
  EXPECT_EQ(QuatXAngle(flat), 0.0f);  // x and w both 0
  float z[4] = {0, 0, 0, 1};
  QuatZAdd(z, kPi);
  EXPECT_NEAR(fabsf(z[2]), 1.0f, 1e-5f);
}

TEST(GameMaths, SlerpSafeMayWriteIntoASource) {
  float a[4] = {0, 0, 0, 1};
  const float b[4] = {0, 1, 0, 0};
  // The destination is also the first source, so the result must not disturb components that are
  // still to be read.
  QuatSlerpSafe(a, a, b, 1.0f);
  EXPECT_NEAR(fabsf(a[1]), 1.0f, 1e-5f);
  float c[4] = {0, 0, 0, 1};
  const float angle = QuatSlerpAtFixedSpeedSafe(c, c, b, 0.1f);
  // The return is the whole angle between the two rotations, half a turn, not the 0.1 radian
  // stepped.
  EXPECT_NEAR(angle, kPi, 1e-4f);
  EXPECT_NEAR(fabsf(QuatYAngle(c)), 0.1f, 1e-4f);
}

TEST(GameMaths, ClosestPointOnASegmentClampsToItsEnds) {
  const float s[4] = {0, 0, 0, 1}, e[4] = {10, 0, 0, 1};
  const struct {
    float target[4];
    float t, x;
  } cases[] = {{{15, 3, 0, 1}, 1.0f, 10.0f}, {{-4, 3, 0, 1}, 0.0f, 0.0f}, {{2.5f, 7, 0, 1}, 0.25f, 2.5f}};
  for (const auto& c : cases) {
    float p[4] = {0, 0, 0, 0};
    EXPECT_FLOAT_EQ(GetClosestPointOnLineSegment(p, s, e, c.target), c.t);
    EXPECT_FLOAT_EQ(p[0], c.x);
  }
  float p[4];
  const float at[4] = {0, 0, 0, 1};
  EXPECT_EQ(GetClosestPointOnLineSegment(p, s, s, at), 0.0f);  // a zero-length segment: no division by 0
  // p was not set before the call, so this also checks that the point is written for a zero-length
  // segment.
  EXPECT_EQ(p[0], 0.0f);
}

TEST(GameMaths, MovePointTowardsPointStepsOrLands) {
  float p[4] = {0, 0, 0, 1};
  const float target[4] = {3, 4, 0, 7};
  // The target is 5 away, so a step of 1 gives (0.6, 0.8) and returns 0; the later step of 10
  // exceeds the 4 left, lands and returns 1.
  EXPECT_EQ(MovePointTowardsPoint(p, target, 1.0f), 0);
  EXPECT_FLOAT_EQ(p[0], 0.6f);
  EXPECT_FLOAT_EQ(p[1], 0.8f);
  EXPECT_EQ(MovePointTowardsPoint(p, target, 10.0f), 1);
  EXPECT_EQ(p[3], 7.0f);  // all four components of the target
  float projection[4];
  const float v[4] = {1, 2, 3, 1}, n[4] = {0, 1, 0, 0};
  GetProjectionOfVectorOntoPlane(projection, v, n);
  // The part along the normal, 2, is taken out of (1, 2, 3), leaving (1, 0, 3).
  EXPECT_FLOAT_EQ(projection[1], 0.0f);
  EXPECT_FLOAT_EQ(projection[2], 3.0f);
}

TEST(GameMaths, AabsBringsAnglesIntoOneTurn) {
  EXPECT_FLOAT_EQ(Aabs(3.5f), 3.5f - 2.0f * kPi);
  // The lower end, -pi, belongs to the range and is not moved to +pi.
  EXPECT_EQ(Aabs(-kPi), -kPi);
  EXPECT_EQ(Aabs(1.0f), 1.0f);
  EXPECT_NEAR(Aabs(-3.5f), -3.5f + 2.0f * kPi, 1e-6f);
  // Four whole turns have to come off here; taking off a single one would leave 5 pi + 0.25.
  EXPECT_NEAR(Aabs(7.0f * kPi + 0.25f), -kPi + 0.25f, 1e-5f);
}

TEST(GameMaths, MatLookAtAndDirectionToMatrixFaceTheirDirection) {
  TBMatrix m;
  const float f[4] = {0, 0, 2, 0}, up[4] = {0, 1, 0, 0};
  EXPECT_EQ(MatLookAt(m, f, up, 0), 1);
  // The forward vector has length 2, so a 1 here shows that the row is normalised.
  EXPECT_FLOAT_EQ(m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);  // right = up x forward
  EXPECT_EQ(m[3][3], 1.0f);
  // The last argument set to 1 turns the forward row round, hence -1 below.
  EXPECT_EQ(MatLookAt(m, f, up, 1), 1);
  EXPECT_FLOAT_EQ(m[2][2], -1.0f);
  const float dir[4] = {1, 0, 0, 0};
  DirectionToMatrix(m, dir, 0.0f);
  EXPECT_NEAR(fabsf(m[2][0]), 1.0f, 1e-5f);  // forward row along the direction
}

TEST(GameMaths, NoiseIsSmoothZeroOnTheLatticeAndRepeatable) {
  // The seed comes before Init, which draws its tables from the generator, so each run tests the
  // same noise.
  bmVanillaSRand(12345);
  g_noise.Init();
  // Every permutation entry appears once, and the copy closes the table.
  int seen[256] = {};
  for (int i = 0; i < 256; ++i) ++seen[CNoiseGenerator::s_permutation[i]];
  for (int i = 0; i < 256; ++i) EXPECT_EQ(seen[i], 1);
  // Entries 256 to 513 repeat entries 0 to 257, so an index up to 513 reads the same value as its
  // remainder by 256.
  for (int i = 0; i < 258; ++i) EXPECT_EQ(CNoiseGenerator::s_permutation[256 + i], CNoiseGenerator::s_permutation[i]);
  for (int i = 0; i < 256; ++i) {
    const float* g = CNoiseGenerator::s_gradient3[i];
    EXPECT_NEAR(g[0] * g[0] + g[1] * g[1] + g[2] * g[2], 1.0f, 1e-5f);
  }
  EXPECT_EQ(g_noise.Noise(3.0f), 0.0f);
  const float lattice[2] = {2.0f, 5.0f};
  EXPECT_EQ(g_noise.Noise2(lattice), 0.0f);
  float prev = g_noise.Noise(0.5f);
  // The samples run from 0.5 to 1.49 and so cross the lattice point at 1, where a bad join between
  // cells would show as a jump.
  for (int i = 1; i < 100; ++i) {
    const float v = g_noise.Noise(0.5f + i * 0.01f);
    EXPECT_LT(fabsf(v - prev), 0.05f);
    EXPECT_LE(fabsf(v), 1.0f);
    prev = v;
  }
  // The y = 0 plane agrees with the full 3-D noise just off it.
  const float on[3] = {1.3f, 0.0f, 2.7f}, near[3] = {1.3f, 1e-6f, 2.7f};
  EXPECT_NEAR(g_noise.Noise3(on), g_noise.Noise3(near), 1e-4f);
  CNoisyValue value;
  value.minValue = 10.0f;
  value.halfRange = 2.0f;
  value.noiseScale = 1.0f;
  // The value is 10 + 2 * (noise + 1): 12 for noise 0, and 10 to 14 for noise from -1 to 1.
  EXPECT_FLOAT_EQ(value.Value(4.0f), 12.0f);  // noise 0 on the lattice: the middle of the range
  const float v3[3] = {0.3f, 0.4f, 0.5f};
  EXPECT_GE(value.Value3(v3), 10.0f - 1e-4f);
  EXPECT_LE(value.Value3(v3), 14.0f + 1e-4f);
}

TEST(GameMaths, BezierSnapsToItsTableAndHitsItsEndPoints) {
  CBezier curve;
  const float pts[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 5}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) curve.m_vPoints[i][c] = pts[i][c];
  float out[4];
  curve.EvalBezierSegmentApprox(1.0f, out);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[2], 5.0f);
  EXPECT_EQ(out[3], 1.0f);
  curve.EvalBezierSegmentApprox(0.004f, out);  // below the first step
  EXPECT_EQ(out[0], 0.0f);
  // The exact curve would already have y near 0.024 at this parameter; 0 shows the snap to the
  // table's first entry.
  EXPECT_EQ(out[1], 0.0f);
  curve.EvalBezierSegmentApprox(7.0f, out);  // clamped
  EXPECT_EQ(out[0], 4.0f);
  // The second weight is 3 t (1 - t)^2, here 3 * 0.5 * 0.25 = 0.375.
  EXPECT_FLOAT_EQ(CBezier::Blend(1, 0.5f), 0.375f);
  // The cube is 1e-18, small enough to be returned as an exact 0.
  EXPECT_EQ(CBezier::Blend(3, 1e-6f), 0.0f);  // below 1e-15
}

TEST(GameMaths, BoxIncludesAndTestsSpheresByTheirBoundingCube) {
  Util_CBox box;
  box.Init();
  const float p[4] = {0, 0, 0, 1};
  EXPECT_EQ(box.ContainsPoint(p, 0.0f), 0);  // empty
  box.Include(p, 1.0f);
  const float q[4] = {4, 2, -1, 1};
  box.Include(q, 0.0f);
  // The first point's radius of 1 took the box to -1 on each axis, and the second point only
  // widens it.
  EXPECT_EQ(box.m_minPos[0], -1.0f);
  EXPECT_EQ(box.m_maxPos[0], 4.0f);
  const float justOutside[4] = {4.5f, 0, 0, 1};
  EXPECT_EQ(box.ContainsPoint(justOutside, 0.0f), 0);
  // The point is 0.5 outside the x face, within the radius of 0.6.
  EXPECT_EQ(box.ContainsPoint(justOutside, 0.6f), 1);
  // The minimum y, 5, now lies above the maximum, 2; FixUp swaps the two.
  box.m_minPos[1] = 5.0f;
  box.FixUp();
  EXPECT_EQ(box.m_minPos[1], 2.0f);
  EXPECT_EQ(box.m_maxPos[1], 5.0f);
}

class BitBlock : public ::testing::Test {
 protected:
  // Init with a null buffer needs the heap for its storage. Blocks declared in a test body are
  // destroyed before TearDown, while the heap is still up.
  void SetUp() override { qftest::StartHeap(1u * 1024u * 1024u); }
  void TearDown() override { bShutdownHeap(); }
};

TEST_F(BitBlock, NineBitsUseTwoBytesAndBitEightIsTheSecondBytesLowest) {
  FP_CBitBlock bits;
  bits.Init(9, nullptr);
  EXPECT_EQ(bits.m_numBytes, 2u);
  EXPECT_TRUE(bits.m_dynamic);
  bits.SetBit(8);
  EXPECT_EQ(bits.m_data[1], 1);
  bits.SetBit(8);
  EXPECT_EQ(bits.m_numBitsSet, 1u);  // counted once
  bits.ClearBit(3);                  // clear already: nothing
  EXPECT_EQ(bits.m_numBitsSet, 1u);
  // Bit 9 would fit in the second byte, but the limit is the number of bits asked for, not the
  // bytes behind them.
  bits.SetBit(9);  // beyond the last bit: ignored
  EXPECT_EQ(bits.GetBit(9), 0);
  EXPECT_EQ(bits.m_data[1], 1);
  // SetBits takes a first bit and a count, so this sets 2, 3 and 4, while AreBitsSet takes a first
  // and a last bit, both included.
  bits.SetBits(2, 3);
  EXPECT_EQ(bits.AreBitsSet(2, 4), 1);
  EXPECT_EQ(bits.AreBitsSet(2, 5), 0);
  // A last bit below the first makes an empty range, which counts as set.
  EXPECT_EQ(bits.AreBitsSet(5, 4), 1);
  EXPECT_EQ(bits.IsBitSet(4), 16);  // the masked byte
  EXPECT_EQ(bits.GetBit(4), 1);
  bits.ClearBits(2, 2);
  // Bits 2 and 3 are cleared, which leaves 4 and 8.
  EXPECT_EQ(bits.m_numBitsSet, 2u);
}

TEST_F(BitBlock, AHandedInBufferIsClearedAndCopiesCompareByTheirBits) {
  unsigned char buffer[2] = {0xFF, 0xFF};
  FP_CBitBlock a, b;
  a.Init(12, buffer);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_FALSE(a.m_dynamic);
  b.Init(12, nullptr);
  buffer[0] = 0x81;
  buffer[1] = 0xF2;  // bits beyond the twelfth differ from b's
  // Writing straight into the buffer bypasses the count, so DataChanged has to recount: bits 0, 7
  // and 9 are set among the first twelve.
  a.DataChanged();
  EXPECT_EQ(a.m_numBitsSet, 3u);  // only the twelve bits count
  EXPECT_EQ(a.Equals(&b, 12), 0);
  a.CopyToOtherBitfield(&b);
  EXPECT_EQ(b.m_numBitsSet, 3u);
  EXPECT_EQ(a.Equals(&b, 12), 1);
  // The copy took whole bytes, so b's bit 12 was set like a's and is now cleared; only a
  // comparison of thirteen bits sees it.
  b.m_data[1] ^= 0x10;  // bit 12
  EXPECT_EQ(a.Equals(&b, 12), 1);
  EXPECT_EQ(a.Equals(&b, 13), 0);
  FP_CBitBlock other;
  other.Init(30, nullptr);
  a.CopyToOtherBitfield(&other);  // different size: nothing
  EXPECT_EQ(other.m_numBitsSet, 0u);
}
