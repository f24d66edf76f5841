// Placing a spline transform on its spline: position, and the direction taken ahead or, near the
// clamped end of a spline measured by distance, behind.
#include <gtest/gtest.h>
#include <math.h>

#include "Game/UtilMaths.h"
#include "bMaths/quat.h"
#include "frRuntime/CFSplineTransform.h"
#include "qftest.h"

namespace {

class EvaluateSplineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    // 90 units along x, then 10 up z: 100 long, with a bend that tells ahead from behind.
    spline = new ("File", 0, 0x1001) CFWorldNodeSpline();
    TFSplineParams params = {3, 2};
    spline->InitialiseFromStructure(&params);
    spline->knots[1].localX = 90.0f;
    spline->knots[2].localX = 90.0f;
    spline->knots[2].localZ = 10.0f;
    for (int i = 0; i < 2; ++i) {
      TFSplineSegment& s = spline->segments[i];
      s.entryKnot = &spline->knots[i];
      s.exitKnot = &spline->knots[i + 1];
      s.xDelta = s.exitKnot->localX - s.entryKnot->localX;
      s.yDelta = 0.0f;
      s.zDelta = s.exitKnot->localZ - s.entryKnot->localZ;
      s.length = i == 0 ? 90.0f : 10.0f;
    }
    spline->length = spline->speedBasedLength = 100.0f;
  }
  void TearDown() override {
    spline->Delete();
    bShutdownHeap();
  }
  CFWorldNodeSpline* spline = nullptr;
};

void ExpectFacing(const CFSplineTransform& t, float dx, float dy, float dz) {
  float expected[4];
  const float direction[4] = {dx, dy, dz, 0.0f};
  bmVanillaDirectionToQuat(expected, direction, -t.rollRadians);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.orientation[i], expected[i], 1e-4f) << i;
}

}  // namespace

TEST_F(EvaluateSplineTest, NearTheClampedEndItLooksBackAndElsewhereAhead) {
  CFSplineTransform t(nullptr);
  t.spline = spline;
  t.posMode = EPSEEVALSPLINEPOSITION_BYDISTANCE;
  t.loopMode = EPSEEVALSPLINELOOPMODE_CLAMP;
  t.splineDelta = 1.0f;
  // At 92 the end is within 10: the point 5 back (87, 0, 0), direction that point minus this one.
  EvaluateSpline(&t, 92.0f);
  EXPECT_FLOAT_EQ(t.t, 92.0f);
  EXPECT_NEAR(t.position[0], 90.0f, 1e-4f);
  EXPECT_NEAR(t.position[2], 2.0f, 1e-4f);
  ExpectFacing(t, -3.0f, 0.0f, -2.0f);
  // At 88 it looks 5 ahead (90, 0, 3): this point minus that one.
  EvaluateSpline(&t, 88.0f);
  EXPECT_NEAR(t.position[0], 88.0f, 1e-4f);
  ExpectFacing(t, -2.0f, 0.0f, -3.0f);
  // Looping, the end is no reason to look back: at 92 the point ahead is (90, 0, 7).
  t.loopMode = EPSEEVALSPLINELOOPMODE_LOOP;
  EvaluateSpline(&t, 92.0f);
  ExpectFacing(t, 0.0f, 0.0f, -5.0f);
}

TEST_F(EvaluateSplineTest, TheDeltaScalesTAndMissingPartsAreHandled) {
  EvaluateSpline(nullptr, 1.0f);  // nothing
  CFSplineTransform t(nullptr);
  t.splineDelta = 2.0f;
  EvaluateSpline(&t, 3.0f);  // no spline: only t
  EXPECT_FLOAT_EQ(t.t, 6.0f);
  t.spline = spline;
  t.posMode = EPSEEVALSPLINEPOSITION_BYDISTANCE;
  t.loopMode = EPSEEVALSPLINELOOPMODE_CLAMP;
  t.flags.orientation = 0;
  const float before[4] = {t.orientation[0], t.orientation[1], t.orientation[2], t.orientation[3]};
  EvaluateSpline(&t, 20.0f);
  EXPECT_NEAR(t.position[0], 40.0f, 1e-4f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.orientation[i], before[i]) << "without the flag the orientation stays";
}
