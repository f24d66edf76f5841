// Matrix builders, products, transforms, Euler factoring, inverses and decomposition.
#include <string.h>

#include "mathsTestUtil.h"

// Checks the matrix routines mostly by comparing one with another or by undoing a result, and
// otherwise by following single points. Points are row vectors and the translation sits in row 3;
// bmGCMatMultiply44(dest, a, b) yields the transform that applies b first and a second, and most
// expected values rest on these two conventions. Transform carries one point through a matrix, and
// RandomAffine mixes rotation, scale and translation from a seeded generator. The factoring tests
// take each builder together with its inverse routine from kFactorOrders.
static void Transform(float* out, const TBMatrix m, float x, float y, float z) {
  const float p[4] = {x, y, z, 1.0f};
  bmGCMatMultiplyVector2(out, m, p);
}

// Scales stay at 0.2 or above, so the matrix always has an inverse and never mirrors. It is built
// as scale, then rotation, then translation.
static void RandomAffine(TBMatrix m, TestRandom& rng) {
  TBMatrix r;
  bmVanillaMatXYZRotation(r, rng.Next(-3, 3), rng.Next(-1.5f, 1.5f), rng.Next(-3, 3));
  bmVanillaMatTransOrScale(m, rng.Next(-50, 50), rng.Next(-50, 50), rng.Next(-50, 50), r, rng.Next(0.2f, 5),
                           rng.Next(0.2f, 5), rng.Next(0.2f, 5));
}

TEST(Matrix, SingleAxisRotationsTurnInTheirSense) {
  TBMatrix m;
  float p[4];
  // The three rotations follow one cycle, X to Y to Z to X: about Y, +Z goes to +X; about X, +Y to
  // +Z; about Z, +X to +Y. A sine with the wrong sign would send each point the opposite way.
  bmVanillaMatYRotation(m, BM_HALFPI);
  Transform(p, m, 0, 0, 1);  // forward goes right
  const float right[4] = {1, 0, 0, 1};
  EXPECT_TRUE(FloatsNear(p, right, 4, 1e-6f));
  Transform(p, m, 1, 0, 0);
  const float back[4] = {0, 0, -1, 1};
  EXPECT_TRUE(FloatsNear(p, back, 4, 1e-6f));

  bmVanillaMatXRotation(m, BM_HALFPI);
  Transform(p, m, 0, 1, 0);  // +Y toward +Z
  const float fwd[4] = {0, 0, 1, 1};
  EXPECT_TRUE(FloatsNear(p, fwd, 4, 1e-6f));
  bmVanillaMatZRotation(m, BM_HALFPI);
  Transform(p, m, 1, 0, 0);  // +X toward +Y
  const float up[4] = {0, 1, 0, 1};
  EXPECT_TRUE(FloatsNear(p, up, 4, 1e-6f));
}

TEST(Matrix, TranslateAndScaleBuilders) {
  TBMatrix m;
  float p[4];
  bmVanillaMatTranslate(m, 1, 2, 3);
  Transform(p, m, 10, 20, 30);
  const float moved[4] = {11, 22, 33, 1};
  // Small whole numbers are exact in float, so no tolerance is needed.
  EXPECT_TRUE(FloatsNear(p, moved, 4, 0.0f));
  EXPECT_EQ(m[3][0], 1.0f);  // translation in row 3
  bmVanillaMatScale(m, 2, 3, 4);
  Transform(p, m, 1, 1, 1);
  const float scaled[4] = {2, 3, 4, 1};
  EXPECT_TRUE(FloatsNear(p, scaled, 4, 0.0f));
  const float t[3] = {5, 6, 7}, s[3] = {2, 2, 2};
  // The scale acts before the translation: 1 * 2 + 5 = 7, where the other order would give (1 + 5)
  // * 2 = 12.
  bmVanillaMatTransScale(m, t, s);
  Transform(p, m, 1, 1, 1);
  const float both[4] = {7, 8, 9, 1};
  EXPECT_TRUE(FloatsNear(p, both, 4, 0.0f));
}

// Function pointer types, so that a table or loop can run the same checks on several builders.
typedef void (*Builder3)(TBMatrix, float, float, float);
typedef void (*Builder1)(TBMatrix, float);

TEST(Matrix, SeveralAxisBuildersEqualTheProductsOfSingleAxes) {
  struct {
    const char* order;
    Builder3 build;
  } const builders[] = {
      {"XYZ", bmVanillaMatXYZRotation}, {"XZY", bmVanillaMatXZYRotation}, {"YXZ", bmVanillaMatYXZRotation},
      {"YZX", bmVanillaMatYZXRotation}, {"ZXY", bmVanillaMatZXYRotation}, {"ZYX", bmVanillaMatZYXRotation},
  };
  // Different sizes and signs, with 2.2 beyond a quarter turn so that its cosine is negative;
  // swapped angles or a lost sign cannot cancel out.
  const float x = 0.3f, y = -1.1f, z = 2.2f;
  for (const auto& b : builders) {
    TBMatrix single[3];
    for (int k = 0; k < 3; k++) {
      // The k-th letter of the name selects both the angle and the single-axis builder for
      // single[k].
      const char axis = b.order[k];
      const float a = axis == 'X' ? x : axis == 'Y' ? y : z;
      Builder1 one = axis == 'X' ? bmVanillaMatXRotation : axis == 'Y' ? bmVanillaMatYRotation : bmVanillaMatZRotation;
      one(single[k], a);
    }
    // R_C . R_B . R_A: bmGCMatMultiply44 with R_A as src1 and R_C . R_B as src2.
    TBMatrix cb, expected, built;
    bmGCMatMultiply44(cb, single[1], single[2]);
    // cb already applies single[2] and then single[1], so single[0] comes last: XYZ turns a point
    // about Z, then Y, then X.
    bmGCMatMultiply44(expected, single[0], cb);
    // The angles are passed as x, y, z whatever the order in the name.
    b.build(built, x, y, z);
    EXPECT_TRUE(MatNear(built, expected, 2e-6f)) << b.order;
  }
  TBMatrix rx, ry, expected, built;
  bmVanillaMatXRotation(rx, x);
  bmVanillaMatYRotation(ry, y);
  // The second operand acts first, so XY turns about Y and then X; the YX product below has the
  // operands exchanged.
  bmGCMatMultiply44(expected, rx, ry);  // R_Y . R_X
  bmVanillaMatXYRotation(built, x, y);
  EXPECT_TRUE(MatNear(built, expected, 2e-6f));
  bmGCMatMultiply44(expected, ry, rx);  // R_X . R_Y
  bmVanillaMatYXRotation(built, x, y);
  EXPECT_TRUE(MatNear(built, expected, 2e-6f));
}

// Writes the x, y and z angles; returns 1 for a unique result and 0 at a pole.
typedef int (*Factor)(const TBMatrix, float*, float*, float*);

// One Euler order with its builder and the routine that undoes it. The indices follow from the
// name: the middle letter gives middle, and the last letter, which acts on a point first, gives
// first. For YZX these are z = 2 and x = 0.
struct FactorOrder {
  const char* name;
  Builder3 build;
  Factor factor;
  int middle;  // 0 x, 1 y, 2 z: the angle read by asin
  int first;   // the angle a point undergoes first: set to 0 at a pole
};

static const FactorOrder kFactorOrders[] = {
    {"XYZ", bmVanillaMatXYZRotation, bmVanillaMatFactorXYZ, 1, 2},
    {"YXZ", bmVanillaMatYXZRotation, bmVanillaMatFactorYXZ, 0, 2},
    {"YZX", bmVanillaMatYZXRotation, bmVanillaMatFactorYZX, 2, 0},
    {"ZXY", bmVanillaMatZXYRotation, bmVanillaMatFactorZXY, 0, 1},
};

TEST(Matrix, EulerFactoringInvertsItsBuilder) {
  TestRandom rng(11);
  for (const FactorOrder& o : kFactorOrders) {
    for (int i = 0; i < 200; i++) {
      float angles[3];
      // The middle angle stays short of a quarter turn (1.5708) and the others short of half a
      // turn. Outside these limits another set of angles describes the same rotation, and got
      // would rightly differ from angles.
      for (int k = 0; k < 3; k++) angles[k] = k == o.middle ? rng.Next(-1.56f, 1.56f) : rng.Next(-3.1f, 3.1f);
      TBMatrix m, rebuilt;
      o.build(m, angles[0], angles[1], angles[2]);
      float got[3];
      ASSERT_EQ(o.factor(m, &got[0], &got[1], &got[2]), 1) << o.name;
      // Looser than the matrix check below, because near a sine of 1 a small rounding error in the
      // matrix moves the angle a lot.
      EXPECT_TRUE(FloatsNear(got, angles, 3, 2e-3f)) << o.name;
      o.build(rebuilt, got[0], got[1], got[2]);
      EXPECT_TRUE(MatNear(rebuilt, m, 2e-5f)) << o.name;
    }
  }
}

TEST(Matrix, EulerFactoringAtThePolesZeroesTheFirstAngle) {
  for (const FactorOrder& o : kFactorOrders) {
    for (float pole : {-BM_HALFPI, BM_HALFPI}) {
      float angles[3] = {0.7f, -0.4f, 1.9f};
      // With the middle angle at a quarter turn the two outer axes coincide, and only the sum or
      // difference of their angles can be read from the matrix.
      angles[o.middle] = pole;
      TBMatrix m, rebuilt;
      o.build(m, angles[0], angles[1], angles[2]);
      // No valid angle is 9, so an output that is not written shows.
      float got[3] = {9, 9, 9};
      EXPECT_EQ(o.factor(m, &got[0], &got[1], &got[2]), 0) << o.name << " " << pole;
      EXPECT_EQ(got[o.first], 0.0f) << o.name;
      EXPECT_FLOAT_EQ(got[o.middle], pole) << o.name;
      o.build(rebuilt, got[0], got[1], got[2]);
      // The remaining angle takes up both turns and need not match the input, so the rebuilt
      // matrix is what has to agree.
      EXPECT_TRUE(MatNear(rebuilt, m, 2e-6f)) << o.name << " " << pole;
    }
  }
}

TEST(Matrix, EulerFactoringClampsDriftAndSkipsNullOutputs) {
  TBMatrix m;
  bmVanillaMatXYZRotation(m, 0.2f, 0.0f, 0.0f);
  // This element is the sine of y in the XYZ order; asin of a value beyond 1 would be NaN unless
  // it is clamped first.
  m[2][0] = 1.0000001f;  // slightly beyond 1 through drift
  float y = 0;
  // x and z are not wanted here; the null pointers must be skipped in the pole branch as well.
  EXPECT_EQ(bmVanillaMatFactorXYZ(m, nullptr, &y, nullptr), 0);
  EXPECT_EQ(y, 1.5707964f);
  m[2][0] = -1.0000001f;
  EXPECT_EQ(bmVanillaMatFactorXYZ(m, nullptr, &y, nullptr), 0);
  EXPECT_EQ(y, -1.5707964f);
  bmVanillaMatYXZRotation(m, 0.1f, 0.2f, 0.3f);
  // This matrix is away from the poles, so here the regular branch meets three null outputs.
  EXPECT_EQ(bmVanillaMatFactorYXZ(m, nullptr, nullptr, nullptr), 1);
}

TEST(Matrix, InverseRefusesSingularInputAndLeavesDestUntouched) {
  // Row 1 is twice row 0, so the 3x3 determinant is 0 although no row is zero.
  const TBMatrix singular = {{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 1, 5, 0}, {7, 8, 9, 1}};
  TBMatrix dest, before;
  // An uncommon fill, so that even a partial write before the refusal would show in the memcmp.
  for (int i = 0; i < 16; i++) (&dest[0][0])[i] = (float)i * 0.37f;
  memcpy(before, dest, sizeof dest);
  EXPECT_EQ(bmVanillaMatInverse(dest, singular), 0);
  EXPECT_EQ(memcmp(dest, before, sizeof dest), 0);
  EXPECT_EQ(bmVanillaMatInverse(dest, bZeroMatrix), 0);
  EXPECT_EQ(memcmp(dest, before, sizeof dest), 0);
  // A scale of 0 along Y: the other axes are regular, but nothing can undo the flattening.
  const TBMatrix zeroAxis = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(bmVanillaMatInverse(dest, zeroAxis), 0);
  EXPECT_EQ(memcmp(dest, before, sizeof dest), 0);
}

TEST(Matrix, InverseOfATinyRegularMatrix) {
  TBMatrix m, inv;
  // The determinant is about 1e-18, tiny but valid; a fixed threshold on it would wrongly refuse
  // this matrix.
  bmVanillaMatScale(m, 1e-6f, 1e-6f, 1e-6f);
  ASSERT_EQ(bmVanillaMatInverse(inv, m), 1);
  TBMatrix expected;
  bmVanillaMatScale(expected, 1e6f, 1e6f, 1e6f);
  EXPECT_TRUE(MatNear(inv, expected, 1.0f));  // 1e6 to within float rounding
}

// M . M^-1 = I within 1e-4 per element for affine matrices with rotations, scales 0.2..5 and
// translations up to 50 (the translation row carries the largest rounding).
TEST(Matrix, InverseTimesMatrixIsTheIdentity) {
  TestRandom rng(3);
  for (int i = 0; i < 500; i++) {
    TBMatrix m, inv, inv2, product;
    RandomAffine(m, rng);
    // The input's column 3 has no influence.
    TBMatrix withColumn;
    memcpy(withColumn, m, sizeof m);
    // The product below uses m with its own column 3, so it only gives the identity if these
    // values were ignored.
    withColumn[0][3] = 5.0f, withColumn[1][3] = -2.0f, withColumn[3][3] = 9.0f;
    ASSERT_EQ(bmVanillaMatInverse(inv, withColumn), 1);
    bmGCMatMultiply44(product, m, inv);
    EXPECT_TRUE(MatNear(product, bIdentityMatrix, 1e-4f)) << i;
    // Both orders are checked, as the translation row is formed differently in each.
    bmGCMatMultiply44(product, inv, m);
    EXPECT_TRUE(MatNear(product, bIdentityMatrix, 1e-4f)) << i;
    bmVanillaMatInverseNonSingular(inv2, m);
    // The tolerance grows with the inverse's translation, whose error scales with its size:
    // components 100, 200 and 0 allow 1e-5 * 301, about 0.003.
    EXPECT_TRUE(MatNear(inv2, inv, 1e-5f * (1.0f + fabsf(inv[3][0]) + fabsf(inv[3][1]) + fabsf(inv[3][2])))) << i;
    // In place.
    ASSERT_EQ(bmVanillaMatInverse(m, m), 1);
    // The same arithmetic on the same values must give identical results, so the tolerance is 0.
    EXPECT_TRUE(MatNear(m, inv, 0.0f));
  }
}

TEST(Matrix, PlatformProductEqualsThePortableOneAndAllowsAliasing) {
  TestRandom rng(5);
  for (int i = 0; i < 100; i++) {
    TBMatrix a, b, gc, plain;
    for (int k = 0; k < 16; k++) (&a[0][0])[k] = rng.Next(-4, 4), (&b[0][0])[k] = rng.Next(-4, 4);
    bmGCMatMultiply44(gc, a, b);
    bmVanillaMatMultiplyUnaligned44(plain, a, b);
    // Holds the operand order itself: two products that agree with each other could still both be
    // the wrong way round.
    EXPECT_EQ(memcmp(gc, plain, sizeof gc), 0);
    // dest[i][j] = sum b[i][k] a[k][j]: b acts first.
    EXPECT_FLOAT_EQ(gc[1][2], b[1][0] * a[0][2] + b[1][1] * a[1][2] + b[1][2] * a[2][2] + b[1][3] * a[3][2]);

    TBMatrix c;
    memcpy(c, a, sizeof a);
    // dest is the first operand here, the second one below, and finally both. Writing elements as
    // they are computed would destroy inputs that later sums still need.
    bmGCMatMultiply44(c, c, b);
    EXPECT_EQ(memcmp(c, plain, sizeof c), 0);
    memcpy(c, b, sizeof b);
    bmGCMatMultiply44(c, a, c);
    EXPECT_EQ(memcmp(c, plain, sizeof c), 0);
    memcpy(c, a, sizeof a);
    bmGCMatMultiply44(c, b);  // two operands: c = b . c
    EXPECT_EQ(memcmp(c, plain, sizeof c), 0);
    TBMatrix square;
    // The reference for the cases where all operands are the same matrix; it goes to a separate
    // destination.
    bmVanillaMatMultiplyUnaligned44(square, a, a);
    memcpy(c, a, sizeof a);
    bmGCMatMultiply44(c, c, c);
    EXPECT_EQ(memcmp(c, square, sizeof c), 0);
    memcpy(c, a, sizeof a);
    bmGCMatMultiply44(c, c);
    EXPECT_EQ(memcmp(c, square, sizeof c), 0);
  }
}

TEST(Matrix, ProductAppliesItsSecondOperandFirst) {
  TBMatrix rot, move, m;
  bmVanillaMatYRotation(rot, BM_HALFPI);
  bmVanillaMatTranslate(move, 10, 0, 0);
  bmGCMatMultiply44(m, move, rot);  // rotate, then move
  float p[4];
  // (0, 0, 1) turns to (1, 0, 0) and moves to (11, 0, 0). Moving first would give (10, 0, 1) and
  // then (1, 0, -10).
  Transform(p, m, 0, 0, 1);
  const float expected[4] = {11, 0, 0, 1};
  EXPECT_TRUE(FloatsNear(p, expected, 4, 1e-5f));
}

TEST(Matrix, VectorTransformsDifferOnlyInTheirUseOfW) {
  TBMatrix m;
  bmVanillaMatXYZRotation(m, 0.3f, 0.5f, 0.7f);
  m[3][0] = 4, m[3][1] = 5, m[3][2] = 6;
  m[0][3] = 0.25f;  // a projection-like column, so w results are visible
  const float half[4] = {1, 2, 3, 0.5f}, one[4] = {1, 2, 3, 1};
  float vanilla[4], gc[4], gcOne[4], inPlace[4], withW[4];
  // Both calls read w = 0.5, but this one counts it as 1: its result w is 0.25 * 1 + 1 = 1.25,
  // where the platform form gives 0.25 + 0.5 = 0.75.
  bmVanillaMatMultiplyVector2(vanilla, m, half);
  bmGCMatMultiplyVector2(gc, m, half);
  bmGCMatMultiplyVector2(gcOne, m, one);
  EXPECT_EQ(memcmp(vanilla, gcOne, sizeof vanilla), 0);  // w taken as 1, vec[3] ignored
  // Half of the translation 4 is missing from x, that is 2.
  EXPECT_FLOAT_EQ(gc[0], gcOne[0] - 0.5f * 4.0f);         // the platform form scales row 3 by w
  memcpy(inPlace, half, sizeof half);
  bmGCMatMultiplyVector(m, inPlace);
  EXPECT_EQ(memcmp(inPlace, gc, sizeof gc), 0);
  memcpy(withW, half, sizeof half);
  bmVanillaMatMultiplyVectorWithW(m, withW);
  EXPECT_EQ(memcmp(withW, gc, sizeof gc), 0);

  // Three different markers in element 3, which the 3x3 forms must leave as they are, both in
  // place and with a separate destination.
  float d33[4] = {0, 0, 0, 42}, v33[4] = {1, 2, 3, 17}, vd33[4] = {0, 0, 0, 43};
  bmGCMatMultiply33Vector2(d33, m, half);
  bmVanillaMatMultiply33Vector2(vd33, m, half);
  bmGCMatMultiply33Vector(m, v33);
  EXPECT_EQ(d33[3], 42.0f);
  EXPECT_EQ(vd33[3], 43.0f);
  EXPECT_EQ(v33[3], 17.0f);
  EXPECT_TRUE(FloatsNear(d33, vd33, 3, 0.0f));
  EXPECT_TRUE(FloatsNear(d33, v33, 3, 0.0f));
  EXPECT_FLOAT_EQ(d33[0], gcOne[0] - 4.0f);  // no translation
}

TEST(Matrix, TransposeInPlace) {
  TBMatrix m, t;
  for (int k = 0; k < 16; k++) (&m[0][0])[k] = (float)k;
  // The separate copy is made first, since the next call overwrites m.
  bmGCMatTranspose(t, m);
  bmGCMatTranspose(m, m);
  EXPECT_EQ(memcmp(m, t, sizeof m), 0);
  // Element k = 4 was at [1][0]; likewise 11 was at [2][3].
  EXPECT_EQ(m[0][1], 4.0f);
  EXPECT_EQ(m[3][2], 11.0f);
}

TEST(Matrix, TransOrInPlaceWritesOnlyTheTranslation) {
  TBMatrix m;
  bmVanillaMatXRotation(m, 0.5f);
  // Column 3 gets values unlike those of a plain transform, so that a rewrite of it would show.
  m[0][3] = 1.0f;
  m[3][3] = 3.0f;
  bmVanillaMatTransOr(m, 7, 8, 9, m);
  EXPECT_EQ(m[0][3], 1.0f);
  EXPECT_EQ(m[3][3], 3.0f);
  EXPECT_EQ(m[3][1], 8.0f);

  TBMatrix d;
  // With a separate destination the rotation is copied, but column 3 is set to 0, 0, 0, 1 instead
  // of taking the 1 and 3 that m holds.
  bmVanillaMatTransOr(d, 7, 8, 9, m);
  EXPECT_EQ(d[0][3], 0.0f);
  EXPECT_EQ(d[3][3], 1.0f);
  EXPECT_EQ(d[1][2], m[1][2]);
}

TEST(Matrix, TransOrScaleScalesFirstThenRotatesThenMoves) {
  TBMatrix r, m;
  bmVanillaMatYRotation(r, BM_HALFPI);
  bmVanillaMatTransOrScale(m, 1, 2, 3, r, 2, 3, 4);
  float p[4];
  Transform(p, m, 0, 0, 1);  // scaled to (0, 0, 4), turned to (4, 0, 0), moved
  const float expected[4] = {5, 2, 3, 1};
  EXPECT_TRUE(FloatsNear(p, expected, 4, 1e-5f));
  // Must be gone after the in-place call, or r would differ from m, which was built from the clean
  // rotation.
  r[0][3] = 5.0f;
  bmVanillaMatTransOrScale(r, 1, 2, 3, r, 2, 3, 4);  // in place: all sixteen written
  EXPECT_TRUE(MatNear(r, m, 0.0f));
}

TEST(Matrix, ScaleAndTranslationBeforeOrAfter) {
  TBMatrix r, m, d;
  bmVanillaMatZRotation(r, BM_HALFPI);
  bmVanillaMatTransOr(m, 10, 0, 0, r);
  const float scale[3] = {2, 3, 4};
  float p[4];
  bmVanillaMatPreApplyScale(d, m, scale);  // scale, then m
  Transform(p, d, 1, 0, 0);  // (2, 0, 0) -> (0, 2, 0) -> (10, 2, 0)
  const float pre[4] = {10, 2, 0, 1};
  EXPECT_TRUE(FloatsNear(p, pre, 4, 1e-5f));
  // Scaling afterwards also scales the translation, 10 to 20; scaling beforehand left it at 10.
  bmVanillaMatPostApplyScale(d, m, scale);  // m, then scale
  Transform(p, d, 1, 0, 0);  // (10, 1, 0) -> (20, 3, 0)
  const float post[4] = {20, 3, 0, 1};
  EXPECT_TRUE(FloatsNear(p, post, 4, 1e-5f));

  const float trans[3] = {1, 2, 3};
  for (int k = 0; k < 16; k++) (&d[0][0])[k] = -7.0f;
  // Adds to the translation row: 10 + 1 = 11.
  bmVanillaMatPostApplyTrans(d, m, trans);
  EXPECT_EQ(d[0][3], -7.0f);  // a separate dest keeps its column 3
  EXPECT_EQ(d[3][3], -7.0f);
  EXPECT_FLOAT_EQ(d[3][0], 11.0f);
  // The separate d still has -7 in column 3 and is no usable transform, so the point check runs on
  // the in-place result.
  bmVanillaMatPostApplyTrans(m, m, trans);
  Transform(p, m, 1, 0, 0);
  const float moved[4] = {11, 3, 3, 1};
  EXPECT_TRUE(FloatsNear(p, moved, 4, 1e-5f));
}

TEST(Matrix, CombineRotationActsFirstInTheMatrixFrame) {
  TestRandom rng(9);
  TBMatrix m;
  RandomAffine(m, rng);
  for (Builder1 one : {bmVanillaMatYRotation, bmVanillaMatZRotation}) {
    TBMatrix r, expected, got;
    one(r, 0.8f);
    // r is the second operand and therefore acts before m.
    bmGCMatMultiply44(expected, m, r);  // r . m
    // The combine calls work in place, and m is needed unchanged for the next axis and for the row
    // check.
    memcpy(got, m, sizeof m);
    // Comparing the function pointer selects the combine call that belongs to the axis being
    // tested.
    if (one == bmVanillaMatYRotation)
      bmVanillaMatCombineYRotation(got, 0.8f);
    else
      bmVanillaMatCombineZRotation(got, 0.8f);
    EXPECT_TRUE(MatNear(got, expected, 1e-4f));
    EXPECT_EQ(memcmp(got[3], m[3], sizeof m[3]), 0);  // the translation row stays
  }
}

TEST(Matrix, DecomposeRecoversTranslationScaleAndRotation) {
  TestRandom rng(13);
  for (int i = 0; i < 100; i++) {
    float q[4];
    // The rotation starts as a quaternion so that the decomposed orientation can be compared with
    // it directly.
    bmVanillaEulerToQuatXYZ(q, rng.Next(-3, 3), rng.Next(-1.5f, 1.5f), rng.Next(-3, 3));
    TBMatrix r, m;
    bmVanillaQuatToMatrix(r, q);
    const float t[3] = {rng.Next(-9, 9), rng.Next(-9, 9), rng.Next(-9, 9)};
    // Scales stay positive: a negative one would make the matrix a mirror, whose signs come back
    // differently, as the next test shows.
    const float s[3] = {rng.Next(0.3f, 4), rng.Next(0.3f, 4), rng.Next(0.3f, 4)};
    bmVanillaMatTransOrScale(m, t[0], t[1], t[2], r, s[0], s[1], s[2]);
    float pos[4], scale[4], orient[4];
    bmVanillaMatDecompose(m, pos, scale, orient);
    const float ePos[4] = {t[0], t[1], t[2], 1}, eScale[4] = {s[0], s[1], s[2], 1};
    // The translation is read straight from row 3, so it must match exactly.
    EXPECT_TRUE(FloatsNear(pos, ePos, 4, 0.0f));
    EXPECT_TRUE(FloatsNear(scale, eScale, 4, 1e-5f));
    // q and -q are the same rotation, and the decomposition may return either.
    EXPECT_TRUE(QuatSameRotation(orient, q, 1e-5f));
  }
}

TEST(Matrix, DecomposeOfAMirrorGivesNegativeScales) {
  TBMatrix m;
  memcpy(m, bIdentityMatrix, sizeof m);
  // diag(-2, 1, 1) has a negative determinant, so it is no pure rotation with positive scales.
  m[0][0] = -2.0f;
  float pos[4], scale[4], orient[4];
  bmVanillaMatDecompose(m, pos, scale, orient);
  // All three scales turn negative, not just X: the sign of the mirror cannot be assigned to one
  // axis, and negating three rows makes the remaining matrix a proper rotation.
  const float eScale[4] = {-2, -1, -1, 1};
  EXPECT_TRUE(FloatsNear(scale, eScale, 4, 0.0f));
  // The rows negated: diag(1, -1, -1), half a turn about X.
  const float eQuat[4] = {1, 0, 0, 0};
  EXPECT_TRUE(QuatSameRotation(orient, eQuat, 1e-6f));

  // A zero row scales to 0 and stays unnormalised.
  m[0][0] = 0.0f;
  bmVanillaMatDecompose(m, pos, scale, orient);
  // With a length of 0 there is nothing to divide by, so only the scale is checked here.
  EXPECT_EQ(scale[0], 0.0f);
}

TEST(Matrix, Solve33IsExactForDiagonalAndCloseForDominantMatrices) {
  TBMatrix a;
  bmVanillaMatScale(a, 2, 4, 8);
  const float b[3] = {1, 2, 3};
  float x[3];
  bmVanillaMatrix33Solve(a, x, b);
  // 1 / 2, 2 / 4 and 3 / 8, all exact in float, hence the tolerance of 0.
  const float exact[3] = {0.5f, 0.5f, 0.375f};
  EXPECT_TRUE(FloatsNear(x, exact, 3, 0.0f));

  // Each diagonal element far outweighs the rest of its row, which keeps the solution insensitive
  // to rounding.
  const TBMatrix dominant = {{10, 0.1f, -0.2f, 0}, {0.3f, 12, 0.1f, 0}, {-0.1f, 0.2f, 9, 0}, {0, 0, 0, 1}};
  const float want[3] = {0.7f, -1.3f, 2.1f};
  float rhs[4];
  // The right-hand side is made from a known solution, so solving must lead back to want; x
  // multiplies the matrix from the left, as a row vector.
  bmVanillaMatMultiply33Vector2(rhs, dominant, want);  // rhs = want . A
  bmVanillaMatrix33Solve(dominant, x, rhs);
  EXPECT_TRUE(FloatsNear(x, want, 3, 1e-4f));
  // Overwrites rhs, so the separate solve into x has to come first.
  bmVanillaMatrix33Solve(dominant, rhs, rhs);  // x may be b
  EXPECT_TRUE(FloatsNear(rhs, x, 3, 0.0f));
}
