// Quaternion conversions, products, Euler angles, directions and interpolation.
#include <string.h>

#include "mathsTestUtil.h"

// Checks the quaternion functions by reaching the same rotation along two routes: through the
// matrix builders and matrix products, through inverse conversions, or against worked numbers.
// Quaternions are stored x, y, z, w, and q and -q stand for the same rotation, so round trips that
// may lose the sign are compared with QuatSameRotation. RandomUnitQuat feeds the random tests by
// normalising four draws, which the braced list takes in order. Each of those tests builds its own
// TestRandom from a fixed number, so no test depends on another having run.
static void RandomUnitQuat(float* q, TestRandom& rng) {
  const float raw[4] = {rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1)};
  bmVanillaQuatNorm(q, raw);
}

// The quaternion and matrix builders disagree on the sense of a positive angle. A quaternion built
// for an angle matches the matrix built for the negated angle, and code that mixes the two has to
// flip the sign.
TEST(Quat, AxisRotationTurnsOppositeToTheMatrixBuilder) {
  float q[4];
  bmVanillaQuatYRotation(q, 0.6f);
  // A quaternion holds half the angle: sin(0.3) = 0.29552 in the axis component and cos(0.3) =
  // 0.95534 in w.
  const float expected[4] = {0, 0.29552f, 0, 0.95534f};
  EXPECT_TRUE(FloatsNear(q, expected, 4, 1e-5f));
  struct {
    void (*quat)(float*, float);
    void (*mat)(TBMatrix, float);
  } const axes[] = {{bmVanillaQuatXRotation, bmVanillaMatXRotation},
                    {bmVanillaQuatYRotation, bmVanillaMatYRotation},
                    {bmVanillaQuatZRotation, bmVanillaMatZRotation}};
  for (const auto& a : axes) {
    TBMatrix fromQuat, builder;
    a.quat(q, 0.6f);
    bmVanillaQuatToMatrix(fromQuat, q);
    a.mat(builder, -0.6f);
    EXPECT_TRUE(MatNear(fromQuat, builder, 1e-6f));
  }
  // A positive angle about Y turns +Z toward -X.
  bmVanillaQuatYRotation(q, BM_HALFPI);
  float v[4] = {0, 0, 1, 5};
  // Turns v in place. The 5 in w must come through unchanged.
  bmVanillaQuatRotateVector(q, v);
  const float negX[4] = {-1, 0, 0, 5};
  EXPECT_TRUE(FloatsNear(v, negX, 4, 1e-6f));
}

// Takes m as the reference and derives the other forms from it. The inverse of a rotation is its
// transpose, so the expected values are elements of m itself and a tolerance of 0 can be asked
// for.
TEST(Quat, MatrixFormsAndAxes) {
  TestRandom rng(21);
  float q[4];
  RandomUnitQuat(q, rng);
  TBMatrix m, inv, m2, inv2, t;
  bmVanillaQuatToMatrix(m, q);
  bmVanillaQuatInvToMatrix(inv, q);
  bmGCMatTranspose(t, m);
  EXPECT_TRUE(MatNear(inv, t, 0.0f));
  // This overload fills the matrix and its inverse in one call and must give the same values as
  // the two separate calls.
  bmVanillaQuatToMatrix(m2, inv2, q);
  EXPECT_TRUE(MatNear(m2, m, 0.0f));
  EXPECT_TRUE(MatNear(inv2, inv, 0.0f));

  // The 33 forms leave the other seven elements.
  TBMatrix part;
  // Elements of a rotation matrix lie within -1 to 1, so a 42 that survives proves that the
  // element was not written.
  for (int k = 0; k < 16; k++) (&part[0][0])[k] = 42.0f;
  bmVanillaQuatToMatrix33(part, q);
  EXPECT_EQ(part[0][3], 42.0f);
  EXPECT_EQ(part[3][0], 42.0f);
  EXPECT_EQ(part[3][3], 42.0f);
  EXPECT_EQ(part[1][2], m[1][2]);
  // Reuses part, whose outer elements still hold 42 from the fill. Element [1][2] now equals
  // m[2][1], because the inverse is transposed.
  bmVanillaQuatInvToMatrix33(part, q);
  EXPECT_EQ(part[1][2], m[2][1]);
  EXPECT_EQ(part[3][1], 42.0f);
  TBMatrix p2, i2;
  // Both copies inherit the 42s, so the two-matrix form can be checked for stray writes as well.
  memcpy(p2, part, sizeof part);
  memcpy(i2, part, sizeof part);
  bmVanillaQuatToMatrix33(p2, i2, q);
  EXPECT_EQ(p2[2][3], 42.0f);
  EXPECT_EQ(i2[2][0], m[0][2]);

  float right[4], up[4], fwd[4], dir[4];
  bmVanillaQuatToRightVector(right, q);
  bmVanillaQuatToUpVector(up, q);
  bmVanillaQuatToForwardVector(fwd, q);
  bmVanillaQuatToDirection(dir, q, nullptr);
  // The rows of the matrix are the right, up and forward axes, each returned with w set to 1. The
  // direction is the negated third row, so an unrotated object looks along -Z although its forward
  // vector is +Z.
  const float rowR[4] = {m[0][0], m[0][1], m[0][2], 1}, rowU[4] = {m[1][0], m[1][1], m[1][2], 1};
  const float rowF[4] = {m[2][0], m[2][1], m[2][2], 1}, back[4] = {-m[2][0], -m[2][1], -m[2][2], 1};
  EXPECT_TRUE(FloatsNear(right, rowR, 4, 0.0f));
  EXPECT_TRUE(FloatsNear(up, rowU, 4, 0.0f));
  EXPECT_TRUE(FloatsNear(fwd, rowF, 4, 0.0f));
  EXPECT_TRUE(FloatsNear(dir, back, 4, 0.0f));
}

// The matrix of q equals the matrix of -q, so the conversion back cannot know which sign went in.
// Only the rotation is compared.
TEST(Quat, MatrixToQuatRoundTripsUpToSign) {
  TestRandom rng(23);
  for (int i = 0; i < 2000; i++) {
    float q[4], back[4];
    RandomUnitQuat(q, rng);
    TBMatrix m;
    bmVanillaQuatToMatrix(m, q);
    bmVanillaMatrixToQuat(back, m);
    ASSERT_TRUE(QuatSameRotation(back, q, 2e-5f)) << i;
  }
  // Every branch: trace above 0 and the X, Y and Z cases of a trace at or below 0 (half turns).
  const float cases[][4] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.6f, 0.8f, 0, 0}, {0, 0.8f, 0.6f, 0}};
  // For a unit quaternion the 3x3 diagonal sums to 4 * w * w - 1: the identity gives 3, a half
  // turn with w = 0 gives -1. In both mixed rows the Y component, 0.8, is the largest, once beside
  // X and once beside Z.
  for (const auto& q : cases) {
    TBMatrix m;
    float back[4];
    bmVanillaQuatToMatrix(m, q);
    bmVanillaMatrixToQuat(back, m);
    EXPECT_TRUE(QuatSameRotation(back, q, 1e-6f)) << q[0] << " " << q[1] << " " << q[2] << " " << q[3];
  }
}

// Fixes the order of composition. The matrix call takes its factors in the reverse order of the
// quaternion call, and swapping either pair would give a different rotation.
TEST(Quat, ProductMatchesTheMatrixProduct) {
  TestRandom rng(29);
  for (int i = 0; i < 100; i++) {
    float a[4], b[4], ab[4];
    RandomUnitQuat(a, rng);
    RandomUnitQuat(b, rng);
    bmVanillaQuatMultiply(ab, a, b);
    TBMatrix ma, mb, mab, product;
    bmVanillaQuatToMatrix(ma, a);
    bmVanillaQuatToMatrix(mb, b);
    bmVanillaQuatToMatrix(mab, ab);
    bmGCMatMultiply44(product, mb, ma);  // M(a) . M(b): a acts first
    EXPECT_TRUE(MatNear(mab, product, 1e-5f));
    // Safe in place too.
    bmVanillaQuatMultiply(a, a, b);
    // ab was computed before a was overwritten, so it serves as the reference. Writing the result
    // early over a source component would show up here.
    EXPECT_TRUE(FloatsNear(a, ab, 4, 0.0f));
  }
}

// The angles are passed as X, Y, Z whatever the order in the function's name. The name only
// decides how the three rotations are combined.
typedef void (*EulerToQuat)(float*, float, float, float);
typedef void (*QuatToEuler)(const float*, float*, float*, float*);
typedef void (*Builder3)(TBMatrix, float, float, float);

// Runs each order through two checks: the quaternion against the matrix builder at negated angles,
// then, where a factoring exists, the angles recovered from the quaternion against those put in.
TEST(Quat, EulerAnglesRoundTripAndMatchTheBuilderAtNegatedAngles) {
  struct {
    const char* order;
    EulerToQuat toQuat;
    QuatToEuler toEuler;  // NULL: no factoring for this order
    Builder3 builder;
    // Index into angles of the axis named second in the order: for YXZ that is X, index 0.
    int middle;
  } const orders[] = {
      {"XYZ", bmVanillaEulerToQuatXYZ, bmVanillaQuatToEulerXYZ, bmVanillaMatXYZRotation, 1},
      {"YXZ", bmVanillaEulerToQuatYXZ, bmVanillaQuatToEulerYXZ, bmVanillaMatYXZRotation, 0},
      {"YZX", bmVanillaEulerToQuatYZX, bmVanillaQuatToEulerYZX, bmVanillaMatYZXRotation, 2},
      {"ZXY", bmVanillaEulerToQuatZXY, bmVanillaQuatToEulerZXY, bmVanillaMatZXYRotation, 0},
      {"ZYX", bmVanillaEulerToQuatZYX, nullptr, bmVanillaMatZYXRotation, 1},
  };
  TestRandom rng(31);
  for (const auto& o : orders) {
    for (int i = 0; i < 200; i++) {
      float angles[3];
      // The middle angle stays just inside a quarter turn (1.5708), where the two outer rotations
      // would merge into one and could not be told apart. The outer angles stay inside pi, so that
      // they do not come back a whole turn away.
      for (int k = 0; k < 3; k++) angles[k] = k == o.middle ? rng.Next(-1.56f, 1.56f) : rng.Next(-3.1f, 3.1f);
      float q[4];
      o.toQuat(q, angles[0], angles[1], angles[2]);
      TBMatrix fromQuat, builder;
      bmVanillaQuatToMatrix(fromQuat, q);
      o.builder(builder, -angles[0], -angles[1], -angles[2]);
      ASSERT_TRUE(MatNear(fromQuat, builder, 1e-5f)) << o.order;
      if (o.toEuler) {
        float got[3];
        o.toEuler(q, &got[0], &got[1], &got[2]);
        // Looser than the matrix check: at a middle angle of 1.56 the terms that carry the outer
        // angles shrink by cos(1.56), about 0.011, which magnifies rounding errors some 90 times.
        ASSERT_TRUE(FloatsNear(got, angles, 3, 2e-3f)) << o.order;
      }
    }
  }
  // YXZ is q_Z (x) q_X (x) q_Y.
  float qx[4], qy[4], qz[4], zx[4], zxy[4], direct[4];
  // Three different angles, one of them negative, so that a swapped factor or a lost sign changes
  // the result.
  bmVanillaQuatXRotation(qx, 0.4f);
  bmVanillaQuatYRotation(qy, -1.2f);
  bmVanillaQuatZRotation(qz, 2.0f);
  bmVanillaQuatMultiply(zx, qz, qx);
  bmVanillaQuatMultiply(zxy, zx, qy);
  bmVanillaEulerToQuatYXZ(direct, 0.4f, -1.2f, 2.0f);
  EXPECT_TRUE(FloatsNear(direct, zxy, 4, 1e-6f));
  float y = 7;
  // Outputs that are not wanted may be null. The 7 lies outside the range of an angle here, so y
  // must really have been written.
  bmVanillaQuatToEulerYXZ(direct, nullptr, &y, nullptr);
  EXPECT_NEAR(y, -1.2f, 1e-5f);
}

// The four floats of a rotation are the axis in x, y, z and the angle in radians in w.
TEST(Quat, AxisAngleConversions) {
  float r[4];
  // A zero rotation has no axis of its own. The conversion answers with the Y axis and angle 0.
  bmVanillaQuatToRotation(r, bIdentityQuaternion);
  const float ident[4] = {0, 1, 0, 0};
  EXPECT_TRUE(FloatsNear(r, ident, 4, 0.0f));
  const float q[4] = {0.6f, 0, 0, 0.8f};
  bmVanillaQuatToRotation(r, q);
  // The angle is 2 * acos(0.8) = 1.287002, and the axis is 0.6 divided by sin(half angle) = 0.6,
  // which gives 1.
  const float xAxis[4] = {1, 0, 0, 1.287002f};
  EXPECT_TRUE(FloatsNear(r, xAxis, 4, 1e-6f));
  float back[4];
  bmVanillaRotationToQuat(back, r);
  EXPECT_TRUE(FloatsNear(back, q, 4, 1e-6f));
  // Negative w: an angle above pi.
  const float negW[4] = {0, 0.6f, 0, -0.8f};
  bmVanillaQuatToRotation(r, negW);
  // 2 * acos(-0.8) is about 4.996. Because the angle is not folded below pi, the way back restores
  // the negative w and not merely the same rotation.
  EXPECT_GT(r[3], BM_PI);
  bmVanillaRotationToQuat(back, r);
  EXPECT_TRUE(FloatsNear(back, negW, 4, 1e-6f));
  // The axis is used as given.
  const float longAxis[4] = {2, 0, 0, BM_PI};
  bmVanillaRotationToQuat(back, longAxis);
  // Half of pi has sine 1, so x becomes 2 * 1 = 2 and the quaternion is not of unit length.
  // Callers have to pass a unit axis to get a rotation.
  EXPECT_NEAR(back[0], 2.0f, 1e-6f);
}

TEST(Quat, DotNormAndCMulAdd) {
  TestRandom rng(37);
  float q[4], neg[4];
  RandomUnitQuat(q, rng);
  for (int k = 0; k < 4; k++) neg[k] = -q[k];
  // The plain dot product would be -1 here. The function returns the magnitude, so opposite signs
  // of one rotation count as equal.
  EXPECT_NEAR(bmVanillaQuatDot(q, neg), 1.0f, 1e-6f);
  const float a[4] = {1, 0, 0, 0}, b[4] = {0, 1, 0, 0};
  const float d = bmVanillaQuatDot(a, b);
  EXPECT_EQ(d, 0.0f);
  // A zero product comes back as -0.0. It compares equal to 0, so only the sign bit reveals it.
  EXPECT_TRUE(signbit(d));

  float n[4] = {5, 5, 5, 5};
  // A zero quaternion cannot be scaled to unit length; the identity is written instead, over the
  // 5s.
  bmVanillaQuatNorm(n, bZeroMatrix[0]);
  EXPECT_TRUE(FloatsNear(n, bIdentityQuaternion, 4, 0.0f));
  const float big[4] = {0, 3, 0, 4};
  bmVanillaQuatNormApprox(n, big);
  const float unit[4] = {0, 0.6f, 0, 0.8f};
  EXPECT_TRUE(FloatsNear(n, unit, 4, 1e-7f));

  // Half of a rotation, added twice, is the whole rotation.
  float qy[4], acc[4] = {0, 0, 0, 1};
  bmVanillaQuatYRotation(qy, 1.0f);
  // The factor scales the angle: two steps of 0.5 from the identity add up to the full 1.0 radian.
  bmVanillaQuatCMulAdd(acc, qy, 0.5f);
  bmVanillaQuatCMulAdd(acc, qy, 0.5f);
  EXPECT_TRUE(QuatSameRotation(acc, qy, 1e-6f));
  float self[4];
  memcpy(self, qy, sizeof self);
  bmVanillaQuatCMulAdd(self, self, 1.0f);  // dest may be src: qy (x) qy
  float qy2[4];
  bmVanillaQuatYRotation(qy2, 2.0f);
  EXPECT_TRUE(QuatSameRotation(self, qy2, 1e-6f));
}

// The form with a destination sets w to 1, while the in-place form leaves the vector's own w. Both
// must turn x, y, z as the matrix does.
TEST(Quat, RotateVectorKeepsOrSetsW) {
  float q[4];
  bmVanillaQuatZRotation(q, 0.7f);
  float v[4] = {1, 2, 3, 9}, dest[4] = {0, 0, 0, 5};
  bmVanillaQuatRotateVector2(dest, q, v);
  EXPECT_EQ(dest[3], 1.0f);
  TBMatrix m;
  bmVanillaQuatToMatrix(m, q);
  float byMatrix[4] = {0, 0, 0, 0};
  bmGCMatMultiply33Vector2(byMatrix, m, v);
  EXPECT_TRUE(FloatsNear(dest, byMatrix, 3, 1e-6f));
  // Overwrites v, so it has to come after both uses of v as a source.
  bmVanillaQuatRotateVector(q, v);
  EXPECT_EQ(v[3], 9.0f);
  EXPECT_TRUE(FloatsNear(v, byMatrix, 3, 1e-6f));
}

TEST(Quat, DirectionToQuatWithoutUpVector) {
  float q[4];
  const float up[4] = {0, 1, 0, 1}, down[4] = {0, -1, 0, 1};
  bmVanillaDirectionToQuat(q, up, nullptr);
  // A vertical direction yields fixed values rounded to 0.71, not 0.70711, which is why they are
  // compared exactly. Their squared length is 2 * 0.71 * 0.71 = 1.0082.
  const float eUp[4] = {-0.71f, 0, 0, 0.71f}, eDown[4] = {0.71f, 0, 0, 0.71f};
  EXPECT_TRUE(FloatsNear(q, eUp, 4, 0.0f));
  bmVanillaDirectionToQuat(q, down, nullptr);
  EXPECT_TRUE(FloatsNear(q, eDown, 4, 0.0f));
  // The vertical test looks at the direction's own slope, whatever its length.
  const float longUp[4] = {0, 5, 0, 1}, slanted[4] = {3, 4, 0, 1};
  bmVanillaDirectionToQuat(q, longUp, nullptr);
  EXPECT_TRUE(FloatsNear(q, eUp, 4, 0.0f));
  // y is 4, but the slope counts: 4 / 5 = 0.8 is not vertical, so the direction must come back as
  // 0.6, 0.8, 0.
  bmVanillaDirectionToQuat(q, slanted, nullptr);
  float dir[4];
  bmVanillaQuatToDirection(dir, q, nullptr);
  const float eSlanted[4] = {0.6f, 0.8f, 0, 1};
  EXPECT_TRUE(FloatsNear(dir, eSlanted, 4, 1e-5f));

  TestRandom rng(41);
  for (int i = 0; i < 200; i++) {
    const float d[4] = {rng.Next(-3, 3), rng.Next(-3, 3), rng.Next(-3, 3), 1};
    bmVanillaDirectionToQuat(q, d, nullptr);
    float unit[4];
    bmVanillaVectorNorm(unit, d);
    // Directions this close to vertical are left out, since the fixed vertical quaternions do not
    // reproduce a slight slant.
    if (fabsf(unit[1]) > 0.9999f) continue;
    bmVanillaQuatToDirection(dir, q, nullptr);
    ASSERT_TRUE(FloatsNear(dir, unit, 3, 1e-5f)) << i;
    float upAxis[4];
    bmVanillaQuatToUpVector(upAxis, q);
    EXPECT_GE(upAxis[1], 0.0f);  // the up axis points upward
  }
}

TEST(Quat, DirectionToQuatWithUpVector) {
  const float d[4] = {1, 0, 0, 1}, up[4] = {0, 1, 0, 1};
  float q[4];
  bmVanillaDirectionToQuat(q, d, up);
  TBMatrix m;
  bmVanillaQuatToMatrix(m, q);
  // The third row is the negated direction, -X. The up row stays +Y and the right row is direction
  // cross up, +Z.
  const TBMatrix expected = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
  EXPECT_TRUE(MatNear(m, expected, 1e-6f));
}

// A float as the third argument selects the tilt overload, a pointer the up-vector one. The
// direction needs no unit length.
TEST(Quat, DirectionAndTiltRoundTrip) {
  TestRandom rng(43);
  for (int i = 0; i < 200; i++) {
    const float d[4] = {rng.Next(-3, 3), rng.Next(-3, 3), rng.Next(-3, 3), 0};
    float q[4], dir[4], unit[4], tilt = 9;
    bmVanillaDirectionToQuat(q, d, 0.0f);
    bmVanillaQuatToDirection(dir, q, &tilt);
    bmVanillaVectorNorm(unit, d);
    // bmVanillaVectorNorm leaves w unset, while bmVanillaQuatToDirection writes 1 there.
    unit[3] = 1;
    ASSERT_TRUE(FloatsNear(dir, unit, 4, 1e-5f)) << i;
    EXPECT_NEAR(tilt, 0.0f, 1e-5f);
    // A tilt rolls about the forward axis, which stays.
    bmVanillaDirectionToQuat(q, d, 0.5f);
    bmVanillaQuatToDirection(dir, q, &tilt);
    EXPECT_TRUE(FloatsNear(dir, unit, 3, 1e-5f)) << i;
    // The tilt read back is the height of the right axis: the roll scaled by the pitch's cosine.
    const float pitch = atan2f(d[1], sqrtf(d[0] * d[0] + d[2] * d[2]));
    // For a level direction the cosine is 1 and 0.5 comes back. At a pitch of 60 degrees it is
    // asin(0.5 * 0.4794), about 0.242.
    EXPECT_NEAR(tilt, asinf(cosf(pitch) * sinf(0.5f)), 1e-5f) << i;

    bmVanillaYDirectionToQuat(q, d, 0.0f);
    float upAxis[4];
    bmVanillaQuatToUpVector(upAxis, q);
    EXPECT_TRUE(FloatsNear(upAxis, unit, 3, 1e-5f)) << i;
  }
  // A vertical direction needs no special case.
  const float vertical[4] = {0, 2, 0, 0};
  float q[4], dir[4];
  bmVanillaDirectionToQuat(q, vertical, 0.0f);
  bmVanillaQuatToDirection(dir, q, nullptr);
  EXPECT_NEAR(dir[1], 1.0f, 1e-6f);
}

TEST(Quat, SlerpEndpointsAndShorterArc) {
  TestRandom rng(47);
  for (int i = 0; i < 500; i++) {
    float a[4], b[4], r[4];
    RandomUnitQuat(a, rng);
    RandomUnitQuat(b, rng);
    bmVanillaQuatSlerp(r, a, b, 0.0f);
    ASSERT_TRUE(FloatsNear(r, a, 4, 1e-6f)) << i;
    bmVanillaQuatSlerp(r, a, b, 1.0f);
    // src2 itself, or its negation when that lies on the shorter arc.
    float nearer[4];
    float plus = 0, minus = 0;
    // plus is the squared distance from a to -b, minus the one from a to b. The smaller one marks
    // the end on the shorter arc; a tie counts as negated.
    for (int k = 0; k < 4; k++) plus += (a[k] + b[k]) * (a[k] + b[k]), minus += (a[k] - b[k]) * (a[k] - b[k]);
    const bool negate = minus >= plus;
    for (int k = 0; k < 4; k++) nearer[k] = negate ? -b[k] : b[k];
    ASSERT_TRUE(FloatsNear(r, nearer, 4, 2e-6f)) << i;
    // Halfway: the same angle from both ends.
    bmVanillaQuatSlerp(r, a, b, 0.5f);
    // Works for a negated end too, since bmVanillaQuatDot drops the sign.
    EXPECT_NEAR(bmVanillaQuatDot(r, a), bmVanillaQuatDot(r, b), 1e-5f);
  }
  // Nearly equal orientations: the linear blend.
  const float a[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const float b[4] = {0.500001f, 0.500001f, 0.500001f, 0.500001f};
  float r[4], lin[4];
  // With almost no angle between the ends, its sine is near 0 and useless as a divisor, so the
  // weights are simply 0.7 and 0.3.
  bmVanillaQuatSlerp(r, a, b, 0.3f);
  for (int k = 0; k < 4; k++) lin[k] = 0.7f * a[k] + 0.3f * b[k];
  EXPECT_TRUE(FloatsNear(r, lin, 4, 1e-7f));
}

TEST(Quat, SlerpApproxAndLerpStayNearTheExactSlerp) {
  TestRandom rng(53);
  for (int i = 0; i < 300; i++) {
    float a[4], b[4], exact[4], approx[4], lerp[4], lerpA[4];
    RandomUnitQuat(a, rng);
    RandomUnitQuat(b, rng);
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f}) {
      bmVanillaQuatSlerp(exact, a, b, t);
      bmVanillaQuatSlerpApprox(approx, a, b, t);
      ASSERT_TRUE(FloatsNear(approx, exact, 4, 3e-4f)) << i << " " << t;
      bmVanillaQuatLerp(lerp, a, b, t);
      bmVanillaQuatLerpApprox(lerpA, a, b, t);
      EXPECT_TRUE(FloatsNear(lerp, lerpA, 4, 0.0f));
      // The blend is brought back to unit length. A bare average of two unit quaternions is
      // shorter than 1 unless they are equal.
      EXPECT_NEAR(bmVanillaQuatDot(lerp, lerp), 1.0f, 1e-5f);
    }
    bmVanillaQuatSlerp(exact, a, b, 0.5f);
    bmVanillaQuatSlerpApprox(approx, a, b, 0.5f);
    // Halfway the approximation has to be far closer than the 3e-4 allowed across the other values
    // of t.
    EXPECT_TRUE(FloatsNear(approx, exact, 4, 2e-6f)) << i;
  }
}

TEST(Quat, SlerpAtFixedSpeedTurnsByAtMostTheSpeed) {
  float a[4], b[4], r[4];
  bmVanillaQuatYRotation(a, 0.0f);
  bmVanillaQuatYRotation(b, 1.0f);
  // Returns the whole angle between the two orientations, 1.0, not the 0.25 actually turned.
  EXPECT_NEAR(bmVanillaQuatSlerpAtFixedSpeed(r, a, b, 0.25f), 1.0f, 1e-5f);
  float expected[4];
  bmVanillaQuatYRotation(expected, 0.25f);
  EXPECT_TRUE(FloatsNear(r, expected, 4, 1e-5f));
  // Within reach: src2 copied as it is, even when its negation lies on the shorter arc.
  const float negB[4] = {-b[0], -b[1], -b[2], -b[3]};
  // The speed of 2.0 exceeds the angle of 1.0, so the target is reached in one call.
  EXPECT_NEAR(bmVanillaQuatSlerpAtFixedSpeed(r, a, negB, 2.0f), 1.0f, 1e-5f);
  EXPECT_TRUE(FloatsNear(r, negB, 4, 0.0f));
}

TEST(Quat, ConstantsAreTheVerticalFrames) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, qZtoY);
  float p[4] = {0, 0, 1, 1};
  bmGCMatMultiplyVector(m, p);
  const float y[4] = {0, 1, 0, 1};
  EXPECT_TRUE(FloatsNear(p, y, 4, 1e-6f));
  // Not a unit quaternion: 1.0082 is the squared length that two components of 0.71 give.
  EXPECT_NEAR(bmVanillaQuatDot(bUpQuaternion, bUpQuaternion), 1.0082f, 1e-4f);
}
