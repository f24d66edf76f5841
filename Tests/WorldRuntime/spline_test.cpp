// Splines: the record, evaluation by distance, segment and fraction under each loop mode, the roll,
// the approximate Bezier table and the spline transform.
#include <math.h>

#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "kind_support.h"

using qftools::SplineRecordDesc;
using qftools::WorldScript;
using namespace worldtest;

namespace {

// Checks spline nodes against hand-worked values, for the most part on a straight track along x
// where distance, segment, fraction and x coordinate can be derived from one another. A
// SplineRecordDesc is written into a WorldScript, ParseKind reads that into a node in text or
// binary form, and the node is then evaluated directly. The last test puts a CFSplineTransform on
// top of such a node and reads the position and facing it produces. Nodes are added to the
// fixture's world, but each test deletes the ones it made before it ends.
class SplineTest : public KindTest {
 protected:
  /// A spline read from a record of straight segments through the points.
  CFWorldNodeSpline* Straight(const std::vector<std::vector<float>>& points, float speed = 1.0f, bool binary = false,
                              const qftools::NodeRecordDesc& record = {}) {
    // Callers get a node that is parsed and has had fix-up pass 0, and they delete it themselves.
    // Without a record argument the node keeps the default placement.
    WorldScript data;
    qftools::WriteSplineRecord(data, qftools::WsStraightSpline(points, speed));
    CFWorldNodeSpline* spline = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "track");
    ParseKind(spline, data, binary, record);
    spline->PostLoadFixup(world, 0);
    return spline;
  }
};

// Four knots make three segments of length 10, so distance d lies in segment d / 10: 25 is segment
// 2 at fraction 0.5.
const std::vector<std::vector<float>> kThreeTens = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};

}  // namespace

TEST_F(SplineTest, ThreeStraightSegmentsUnderEachMode) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    CFWorldNodeSpline* s = Straight(kThreeTens, 1.0f, binary);
    // A rejected record would have set the status to FAILED. Reading one node by itself leaves it
    // at PARSING, so that is the good outcome here.
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_PARSING);
    ASSERT_EQ(s->noofSegments, 3);
    EXPECT_FLOAT_EQ(s->speedBasedLength, 30.0f);
    EXPECT_FLOAT_EQ(s->length, 30.0f);
    // The unit of t depends on pos: a distance, thousandths of a segment (1500 is segment 1 at
    // 0.5) or thousandths of the whole spline (500 is the middle). Past the end, LOOP subtracts
    // the length (35 - 30 = 5) and YOYO runs back (60 - 35 = 25). By segment a full YOYO cycle is
    // 6000, so 5250 lies 750 from the start on the way back: segment 0 at 0.75.
    const struct {
      const char* name;
      float t;
      EPSEEvalSplinePosition pos;
      EPSEEvalSplineLoopMode loop;
      // The value EvalSpline returns; u is the fraction within that segment.
      int segment;
      float u, x;
    } cases[] = {
        {"25 by distance is halfway along the third", 25, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_LOOP, 2, 0.5f, 25},
        {"35 under CLAMP is the end", 35, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 2, 1.0f, 30},
        {"35 under LOOP is halfway along the first", 35, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_LOOP, 0, 0.5f, 5},
        {"35 under YOYO comes back to 25", 35, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_YOYO, 2, 0.5f, 25},
        {"below 0 under CLAMP is the start", -4, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 0, 0.0f, 0},
        {"-5 under LOOP wraps to 25", -5, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_LOOP, 2, 0.5f, 25},
        {"-5 under YOYO mirrors to 5", -5, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_YOYO, 0, 0.5f, 5},
        {"segment 1500 is mid segment 1", 1500, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_LOOP, 1, 0.5f, 15},
        {"YOYO 3500 goes back along segment 2", 3500, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_YOYO, 2, 0.5f, 25},
        {"YOYO 5250 is segment 0 at 0.75", 5250, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_YOYO, 0, 0.75f, 7.5f},
        {"segment 4000 under CLAMP is the end", 4000, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_CLAMP, 2, 1.0f, 30},
        {"segment -500 under LOOP wraps into the last", -500, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_LOOP, 2, 0.5f, 25},
        {"segment -500 under YOYO wraps into the first, going back", -500, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_YOYO, 0, 0.5f, 5},
        {"segment -500 under CLAMP is the start", -500, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_CLAMP, 0, 0.0f, 0},
        {"spline 500 is half of the length", 500, EPSEEVALSPLINEPOSITION_BYSPLINE, EPSEEVALSPLINELOOPMODE_CLAMP, 1, 0.5f, 15},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The -1 presets make an output that was not written show up as a mismatch.
      float pos[4] = {-1, -1, -1, -1}, u = -1, roll = -1;
      EXPECT_EQ(s->EvalSpline(pos, &roll, c.t, c.pos, c.loop, 1, &u), c.segment);
      EXPECT_NEAR(u, c.u, 1e-5);
      EXPECT_NEAR(pos[0], c.x, 1e-4);
      EXPECT_EQ(pos[3], 1.0f);
    }
    s->Delete();
  }
}

TEST_F(SplineTest, SpeedScalesTheExtentAndThePointsFollowTheTransform) {
  qftools::NodeRecordDesc placed;
  // The knots all have z 0, so a z of 100 in a result can only come from the node's own placement.
  placed.placement.position[2] = 100.0f;
  CFWorldNodeSpline* s = Straight({{0, 0, 0}, {10, 0, 0}}, 2.0f, false, placed);
  EXPECT_FLOAT_EQ(s->speedBasedLength, 5.0f) << "a segment of length 10 at speed 2 spans 5";
  float pos[4];
  // The distance is in speed-scaled units: 2.5 of 5 is the middle of the segment, hence x 5 and
  // not 2.5. Roll and fraction may both be null when the caller does not want them.
  EXPECT_EQ(s->EvalSpline(pos, nullptr, 2.5f, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_CLAMP, 1, nullptr), 0);
  EXPECT_NEAR(pos[0], 5.0f, 1e-5);
  EXPECT_NEAR(pos[2], 100.0f, 1e-5) << "carried into world space by the node's matrix";
  float knot[4];
  s->GetTransformedKnotPosition(1, knot);
  EXPECT_NEAR(knot[0], 10.0f, 1e-5);
  EXPECT_NEAR(knot[2], 100.0f, 1e-5);
  s->Delete();
}

TEST_F(SplineTest, RollRunsThroughTheTwistControlValues) {
  SplineRecordDesc d = qftools::WsStraightSpline(kThreeTens);
  // Neighbouring twists are averaged at the joints, which gives segment 1 the end values (30 + 60)
  // / 2 = 45 and (60 + 90) / 2 = 75.
  d.segments[0].twist = 30, d.segments[1].twist = 60, d.segments[2].twist = 90;
  WorldScript data;
  qftools::WriteSplineRecord(data, d);
  CFWorldNodeSpline* s = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "twisted");
  ParseKind(s, data, false);
  s->PostLoadFixup(world, 0);
  const TFSplineSegment& mid = s->segments[1];
  EXPECT_FLOAT_EQ(mid.tcp[0], 45.0f);
  EXPECT_FLOAT_EQ(mid.tcp[3], 75.0f);
  // The inner values pull towards the segment's own twist of 60, one third end value and two
  // thirds twist: (45 + 2 * 60) / 3 = 55.
  EXPECT_FLOAT_EQ(mid.tcp[1], (45.0f + 120.0f) / 3.0f);
  // With segment 2 as its predecessor, segment 0 starts at (90 + 30) / 2 = 60.
  EXPECT_FLOAT_EQ(s->segments[0].tcp[0], 60.0f) << "the path is taken as closed: the last segment comes before the first";
  // Twists are given in degrees while EvalSpline returns the roll in radians; this is pi / 180.
  const float rad = 0.017453292f;
  // Halfway, the cubic through 45, 55, 65 and 75 gives (45 + 3 * 55 + 3 * 65 + 75) / 8 = 60. The
  // last t stops just short of 2000, which would already be the start of segment 2.
  const struct {
    float t, degrees;
  } rolls[] = {{1000, 45}, {1500, 60}, {1999.9f, 75}};
  for (const auto& r : rolls) {
    float pos[4], roll = 0;
    s->EvalSpline(pos, &roll, r.t, EPSEEVALSPLINEPOSITION_BYSEGMENT, EPSEEVALSPLINELOOPMODE_LOOP, 1, nullptr);
    EXPECT_NEAR(roll, r.degrees * rad, 1e-3) << r.t;
  }
  s->Delete();
}

TEST_F(SplineTest, ApproximateBezierUsesTheBlendTable) {
  // The index is the fraction times 200, cut off and not rounded (99.98 becomes 99), then held
  // within 0 to 200.
  EXPECT_EQ(CFWorldNodeSpline::BlendIndex(0.4999f), 99);
  EXPECT_EQ(CFWorldNodeSpline::BlendIndex(1.2f), 200);
  EXPECT_EQ(CFWorldNodeSpline::BlendIndex(-0.5f), 0);
  CFWorldNodeSpline::FillBlendLUT();
  // The first subscript picks the control point and the second the fraction in steps of 1/200.
  // Entry [1][100] is the cubic Bernstein weight 3 * 0.5 * 0.5 * 0.5 = 0.375.
  EXPECT_FLOAT_EQ(CFWorldNodeSpline::blendLUT[0][0], 1.0f);
  EXPECT_EQ(CFWorldNodeSpline::blendLUT[3][0], 0.0f);
  EXPECT_FLOAT_EQ(CFWorldNodeSpline::blendLUT[1][100], 0.375f);

  SplineRecordDesc d;
  d.knots.resize(2);
  d.knots[1].position[0] = 30;
  qftools::WsSplineSegment g;
  g.bezier = 1;
  // An arch from (0, 0) to (30, 0). At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x is (30 + 60
  // + 30) / 8 = 15 and y is (30 + 30) / 8 = 7.5.
  g.cp1[0] = 10, g.cp1[1] = 10, g.cp2[0] = 20, g.cp2[1] = 10;
  g.length = 30;
  d.segments.push_back(g);
  WorldScript data;
  qftools::WriteSplineRecord(data, d);
  CFWorldNodeSpline* s = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "curve");
  ParseKind(s, data, true);
  ASSERT_EQ(s->noofSegments, 1);
  EXPECT_EQ(s->segments[0].tcp1, 1.0f);
  float exact[4], approx[4];
  s->EvalBezierSegment(&s->segments[0], 0.5f, exact, nullptr);
  // 0.5 falls exactly on table entry 100, so the two results can be compared closely; a fraction
  // between entries would use the lower one.
  s->EvalBezierSegmentApprox(&s->segments[0], 0.5f, approx, nullptr);
  EXPECT_NEAR(exact[0], 15.0f, 1e-4);
  EXPECT_NEAR(exact[1], 7.5f, 1e-4);
  EXPECT_NEAR(approx[1], exact[1], 1e-4);
  s->EvalBezierSegmentApprox(&s->segments[0], 1.2f, approx, nullptr);
  EXPECT_NEAR(approx[0], 30.0f, 1e-4) << "past the end the table's last entry: the exit knot";
  EXPECT_NEAR(approx[1], 0.0f, 1e-4);
  s->Delete();
}

TEST_F(SplineTest, NoSegmentsAndNoStepsLeaveThingsAlone) {
  CFWorldNodeSpline* s = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "empty");
  // The 7s must survive: with no segments EvalSpline returns -1 and writes none of its outputs, so
  // a caller has to check the result before using them.
  float pos[4] = {7, 7, 7, 7}, roll = 7, u = 7;
  EXPECT_EQ(s->EvalSpline(pos, &roll, 10, EPSEEVALSPLINEPOSITION_BYDISTANCE, EPSEEVALSPLINELOOPMODE_LOOP, 1, &u), -1);
  EXPECT_EQ(pos[0], 7.0f);
  EXPECT_EQ(roll, 7.0f);
  EXPECT_EQ(u, 7.0f);
  s->Delete();

  CFWorldNodeSpline* t = Straight(kThreeTens);
  float p[4];
  EXPECT_FLOAT_EQ(t->EvalSplineInterpolated(p, nullptr, -2.0f, 10.0f, EPSEEVALSPLINELOOPMODE_LOOP, 1, 3), 8.0f)
      << "a step of 0 or less is taken as it is";
  EXPECT_NEAR(p[0], 8.0f, 1e-5);
  // A positive step of 3 from 10 is a move in world units, which on this straight track at speed 1
  // ends at 13.
  EXPECT_NEAR(t->EvalSplineInterpolated(p, nullptr, 3.0f, 10.0f, EPSEEVALSPLINELOOPMODE_LOOP, 1, 3), 13.0f, 1e-4);
  t->Delete();
}

TEST_F(SplineTest, MalformedRecordsFailTheLoad) {
  // Each case spoils one field of an otherwise valid record. Four knots have the indices 0 to 3,
  // so entry knot 4 is the first one out of range, and a speed of 0 would leave the segment's
  // length divided by zero.
  const struct {
    const char* name;
    std::function<void(SplineRecordDesc&)> spoil;
  } cases[] = {
      {"entry knot past the knots", [](SplineRecordDesc& d) { d.segments[1].entryKnot = 4; }},
      {"negative exit knot", [](SplineRecordDesc& d) { d.segments[0].exitKnot = -1; }},
      {"speed 0", [](SplineRecordDesc& d) { d.segments[2].speed = 0; }},
      {"negative speed", [](SplineRecordDesc& d) { d.segments[0].speed = -1; }},
      {"negative knot count", [](SplineRecordDesc& d) { d.knotCount = -3; }},
  };
  for (bool binary : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      SplineRecordDesc d = qftools::WsStraightSpline(kThreeTens);
      c.spoil(d);
      WorldScript data;
      qftools::WriteSplineRecord(data, d);
      CFWorldNodeSpline* s = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "bad");
      // Keeps the expected load errors out of the test output. Google Test allows one stderr
      // capture at a time, so it has to be ended before the next case starts.
      testing::internal::CaptureStderr();
      ParseKind(s, data, binary);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      s->Delete();
    }
}

TEST_F(SplineTest, SplineTransformCarriesANodeAlong) {
  CFWorldNodeSpline* s = Straight(kThreeTens);
  CFSplineTransform* t = new ("File", 0, 0x1001) CFSplineTransform(s);
  EXPECT_TRUE(t->flags.splineTransform);
  EXPECT_TRUE(t->flags.orientation);
  EXPECT_EQ(t->loopMode, EPSEEVALSPLINELOOPMODE_LOOP);
  EXPECT_EQ(t->posMode, EPSEEVALSPLINEPOSITION_BYSPLINE);
  EXPECT_EQ(t->maxIterations, 3);
  // Cleared so that the check below proves SetEvaluation marks the transform as changed.
  t->flags.dirtyTransform = 0;
  t->SetEvaluation(EPSEEVALSPLINELOOPMODE_CLAMP, EPSEEVALSPLINEPOSITION_BYSPLINE, 1.0f, 500.0f);
  EXPECT_NEAR(t->position[0], 15.0f, 1e-4);
  EXPECT_TRUE(t->flags.dirtyTransform);
  // Facing along the path: the forward axis points down +x.
  TBMatrix m;
  t->GetMatrix(m);
  EXPECT_NEAR(m[2][0], 1.0f, 1e-4);
  // By distance the transform is moved on by the step in world units.
  t->SetEvaluation(EPSEEVALSPLINELOOPMODE_LOOP, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f, 5.0f);
  // The argument is the new position on the path, not an increment: from 5 it ends at 12, not 17.
  t->Evaluate(12.0f);
  EXPECT_NEAR(t->position[0], 12.0f, 1e-3);
  // The transform was built on the spline, so it is released before the spline is deleted.
  t->Release(EFREFTYPE_HARD);
  s->Delete();
}
