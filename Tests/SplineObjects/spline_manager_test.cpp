// The spline base's maths and the spline manager: distance and parameter conversions, the closest point,
// the speed ramp, catch-up, the ends by traversal style, the triggers and the chain.
#include <cmath>

#include "spline_support.h"

namespace {

using namespace splinetest;

class SplineManagerTest : public SplineTest {
 protected:
  /// Frames until the time has passed.
  static void Run(CFWorldNode* node, float seconds) {
    const int frames = (int)(seconds / CFSystem::deltaTSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) node->Update();
  }
};

TEST_F(SplineManagerTest, DistanceAndParameterConvertBothWays) {
  // Segments of 100, 50 and 50 along x.
  CSplineBase* s = NewSpline("path", {{0, 0, 0}, {100, 0, 0}, {150, 0, 0}, {200, 0, 0}});
  EXPECT_EQ(s->length, 200.0f);
  EXPECT_FLOAT_EQ(s->GetTValueOfDistance(120.0f), 1.4f);
  EXPECT_FLOAT_EQ(s->GetDistanceOfTValue(2.5f), 175.0f);
  EXPECT_EQ(s->GetTValueOfDistance(0.0f), 0.0f);
  EXPECT_EQ(s->GetTValueOfDistance(500.0f), 3.0f) << "beyond the last segment";
  EXPECT_EQ(s->GetDistanceOfTValue(3.0f), 200.0f);
  EXPECT_EQ(s->GetMaxT(), 3.0f);
  float p[4];
  s->GetPointOnCurveFromDistance(120.0f, p, 0, 1);
  EXPECT_FLOAT_EQ(p[0], 120.0f);
  s->GetPointOnCurve(9.0f, p, 0, 1);
  EXPECT_FLOAT_EQ(p[0], 200.0f) << "t clamped to the segment count";
  EXPECT_EQ(s->m_closed, 0);
}

TEST_F(SplineManagerTest, TheClosestPointRefinesABezierAndTakesAStraightSegmentAtOnce) {
  CSplineBase* s = NewSpline("path", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
  // The node's bounds, as the level's reader would give them: the proximity test reads them.
  for (int a = 0; a < 3; ++a) s->bounds.min[a] = 0.0f;
  s->bounds.max[0] = 150.0f, s->bounds.max[1] = 0.0f, s->bounds.max[2] = 100.0f;
  float on[4], reach = 50.0f;
  const float near[4] = {60.0f, 0.0f, 10.0f, 1.0f};
  EXPECT_FLOAT_EQ(s->GetClosestPoint(on, near, 0, &reach, FP_GET_POINT_HIGH_RES, -1.0f), 0.6f);
  EXPECT_FLOAT_EQ(on[0], 60.0f);
  EXPECT_FLOAT_EQ(reach, 10.0f);
  // The second segment as a curve bulging out to x 150: the refined point lies on the curve, nearer
  // than its chord.
  TFSplineSegment& curve = s->segments[1];
  curve.bezier = 1;
  for (float* cp : {curve.cp1, curve.cp2}) cp[0] = 150.0f, cp[3] = 1.0f;
  curve.cp1[2] = 25.0f, curve.cp2[2] = 75.0f;
  const float outside[4] = {130.0f, 0.0f, 50.0f, 1.0f};
  float far = 1000.0f;
  const float t = s->GetClosestPoint(on, outside, 0, &far, FP_GET_POINT_HIGH_RES, -1.0f);
  EXPECT_NEAR(t, 1.5f, 0.02f);
  EXPECT_NEAR(on[0], 137.5f, 0.5f) << "the middle of the cubic, not the chord at 100";
  EXPECT_LT(far, 30.0f);
  float tooShort = 1.0f;
  EXPECT_EQ(s->GetClosestPoint(on, outside, 0, &tooShort, FP_GET_POINT_LOW_RES, -1.0f), -1.0f) << "out of reach";
}

TEST_F(SplineManagerTest, TheSpeedRampsToItsTargetOrJumpsWithoutAcceleration) {
  CSplineManager* m = NewManager("path", {{0, 0, 0}, {100000, 0, 0}});
  FixUp(m);
  m->SetSpeed(1000.0f);
  m->SetTargetSpeed(2000.0f, 500.0f);
  Run(m, 1.0f);
  EXPECT_FLOAT_EQ(m->m_fSpeed, 1500.0f);
  Run(m, 1.0f);
  EXPECT_EQ(m->m_fSpeed, 2000.0f) << "2 seconds";
  Run(m, 1.0f);
  EXPECT_EQ(m->m_fSpeed, 2000.0f) << "never past it";
  m->SetTargetSpeed(700.0f, 0.0f);
  m->Update();
  EXPECT_EQ(m->m_fSpeed, 700.0f) << "at once";
}

TEST_F(SplineManagerTest, CatchUpSpeedsUpAndSlowsDownWithinItsLimits) {
  struct Row {
    const char* what;
    float targetX;        // the target's distance from the tracking position along x
    float acceleration;
    int reverse;
    float expected;       // the range speed after 2 seconds (the set speed is 1000)
  } rows[] = {
      {"far: faster, at once", 900.0f, 0.0f, 0, 1250.0f},
      {"near: slower, at once", 300.0f, 0.0f, 0, 750.0f},
      {"far: faster, ramped to the limit", 900.0f, 400.0f, 0, 1250.0f},
      {"near: slower, ramped to the limit", 300.0f, 400.0f, 0, 750.0f},
      {"far, reversed: slower", 900.0f, 0.0f, 1, 750.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CSplineManager* m = NewManager(r.what, {{0, 0, 0}, {100000, 0, 0}});
    FixUp(m);
    m->SetSpeed(1000.0f);
    m->m_fRangeSpeed = 1000.0f;
    m->m_eTrackingState = ETRACKINGSTATE_RANGE;
    m->m_fMinimumDistance = 400.0f, m->m_fMaximumDistance = 800.0f;
    m->m_fRangeAcceleration = r.acceleration;
    m->m_boReverseCatchup = r.reverse;
    CFWorldNode* target = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST),
                                  (std::string(r.what) + " target").c_str());
    target->InitNode();
    m->m_pxRangeTarget = target;
    for (int i = 0; i < 100; ++i) {
      // The target keeps its distance ahead of the tracking position, 50 units above it.
      Place(target, m->trackingTrans->position[0] + r.targetX, 50.0f, 0.0f);
      m->Update();
    }
    EXPECT_FLOAT_EQ(m->m_fRangeSpeed, r.expected);
    EXPECT_FLOAT_EQ(m->m_fLastDistance, r.targetX) << "measured at the tracking position's height";
  }
}

TEST_F(SplineManagerTest, InsideTheBandTheSpeedFollowsTheTargetsDrift) {
  CSplineManager* m = NewManager("path", {{0, 0, 0}, {100000, 0, 0}});
  FixUp(m);
  m->SetSpeed(1000.0f);
  m->m_eTrackingState = ETRACKINGSTATE_RANGE;
  m->m_fRangeSpeed = 1000.0f;
  m->m_fMinimumDistance = 400.0f, m->m_fMaximumDistance = 800.0f;
  m->m_fRangeAcceleration = 100.0f;  // 2 a frame, 4 while below the set speed
  CFWorldNode* target = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "t");
  target->InitNode();
  m->m_pxRangeTarget = target;
  Place(target, 600.0f, 0.0f, 0.0f);
  m->m_fLastDistance = 610.0f;
  m->Update();  // the target came nearer
  EXPECT_FLOAT_EQ(m->m_fRangeSpeed, 998.0f) << "2 less, and no more once below the set speed";
  Place(target, m->trackingTrans->position[0] + 700.0f, 0.0f, 0.0f);
  m->Update();  // the target draws away
  EXPECT_FLOAT_EQ(m->m_fLastDistance, 700.0f);
  EXPECT_FLOAT_EQ(m->m_fRangeSpeed, 1000.0f) << "2 more, and no more once at the set speed";
  Place(target, m->trackingTrans->position[0] + 700.0f, 0.0f, 0.0f);
  m->Update();  // it keeps its distance
  EXPECT_FLOAT_EQ(m->m_fRangeSpeed, 1000.0f);
}

TEST_F(SplineManagerTest, TheEndsByTraversalStyle) {
  // YOYO overshooting by 5 comes back at length - 5 with the speed negated.
  CSplineManager* yoyo = NewManager("yoyo", {{0, 0, 0}, {1000, 0, 0}}, EPSESPLINE_TRAVERSAL_STYLE_YOYO);
  FixUp(yoyo);
  yoyo->SetSpeed(250.0f);  // 5 a frame
  yoyo->ResetSplineTime(1000.0f);
  yoyo->m_fTValue = 1000.0f;
  yoyo->Update();
  EXPECT_FLOAT_EQ(yoyo->m_fTValue, 995.0f);
  EXPECT_EQ(yoyo->m_fSpeed, -250.0f);
  EXPECT_EQ(yoyo->m_bForwardTravel, 0);
  // BOUNDED at the end of its chain stops there.
  CSplineManager* bounded = NewManager("bounded", {{0, 0, 0}, {100, 0, 0}}, EPSESPLINE_TRAVERSAL_STYLE_BOUNDED);
  FixUp(bounded);
  bounded->SetSpeed(1000.0f);
  for (int i = 0; i < 10; ++i) bounded->Update();
  EXPECT_EQ(bounded->m_fTValue, 100.0f);
  EXPECT_EQ(bounded->GetCurrentSpline(), bounded);
  EXPECT_FLOAT_EQ(bounded->trackingTrans->position[0], 100.0f);
  // NORMAL with an empty chain starts the same spline again, carrying the excess.
  CSplineManager* normal = NewManager("normal", {{0, 0, 0}, {100, 0, 0}});
  FixUp(normal);
  EXPECT_EQ(normal->GetNextSpline(normal), normal);
  EXPECT_EQ(normal->GetPrevSpline(normal), normal);
  normal->SetSpeed(3000.0f);  // 60 a frame
  normal->Update();
  normal->Update();
  EXPECT_FLOAT_EQ(normal->m_fTValue, 20.0f);
  EXPECT_EQ(normal->GetCurrentSpline(), normal);
}

TEST_F(SplineManagerTest, AChainCarriesTheTransformOntoTheNextSplineAndBoundedStopsAtItsEnd) {
  CSplineManager* first = NewManager("first", {{0, 0, 0}, {100, 0, 0}}, EPSESPLINE_TRAVERSAL_STYLE_BOUNDED);
  CSplineManager* second = NewManager("second", {{100, 0, 0}, {100, 0, 100}}, EPSESPLINE_TRAVERSAL_STYLE_BOUNDED);
  static_cast<CECSplineManager*>(first->entityClass)->nextSpline.nodeCrc = second->crc;  // resolved at fix-up
  FixUp(first);
  FixUp(second);
  EXPECT_TRUE(first->IsNextSpline(first));
  EXPECT_FALSE(first->IsNextSpline(second));
  first->SetSpeed(3000.0f);
  first->Update();
  first->Update();
  EXPECT_EQ(first->GetCurrentSpline(), second);
  EXPECT_FLOAT_EQ(first->m_fTValue, 20.0f);
  EXPECT_FLOAT_EQ(first->trackingTrans->position[2], 20.0f);
  EXPECT_EQ(first->m_bEnabled, 0) << "the spline left fires no more";
  EXPECT_EQ(second->m_bEnabled, 1);
  for (int i = 0; i < 5; ++i) first->Update();
  EXPECT_EQ(first->m_fTValue, 100.0f) << "the chain ends there";
}

TEST_F(SplineManagerTest, TriggersFireInOrderReversedAfterATurnAndOnEachPass) {
  CSplineManager* m = NewManager("yoyo", {{0, 0, 0}, {400, 0, 0}}, EPSESPLINE_TRAVERSAL_STYLE_YOYO);
  // Children in the opposite order to their places: the fix-up sorts them by distance.
  CRefPointSplineTrigger* late = NewTrigger("at 300", m, 300.0f, 20.0f, 0.0f);
  CRefPointSplineTrigger* early = NewTrigger("at 100", m, 100.0f, 0.0f, 5.0f);
  FixUp(m);
  FixUp(late);
  FixUp(early);
  EXPECT_EQ(early->m_fSplineTime, 100.0f);
  EXPECT_EQ(late->m_fSplineTime, 300.0f);
  EXPECT_EQ(m->m_eStatus, ESPLINEMANAGER_LIST_SORTED);
  m->SetSpeed(1000.0f);  // 20 a frame
  static const char* const names[] = {"100", "300"};
  std::vector<std::string> log;
  for (int frame = 0; frame < 50; ++frame) {
    m->Update();
    Fired({early, late}, log, names);
  }
  // Out to 400, back to 0 past both, and out again to 200.
  EXPECT_EQ(log, (std::vector<std::string>{"100", "300", "300", "100", "100"}));
}

TEST_F(SplineManagerTest, ResetSplineTimeOnItsOwnSplineFiresNone) {
  CSplineManager* m = NewManager("path", {{0, 0, 0}, {400, 0, 0}});
  CRefPointSplineTrigger* t = NewTrigger("at 100", m, 100.0f, 0.0f, 0.0f);
  FixUp(m);
  FixUp(t);
  EXPECT_EQ(m->ResetSplineTime(250.0f), 250.0f);
  EXPECT_FLOAT_EQ(m->sourceSplineTrans->position[0], 250.0f);
  EXPECT_FLOAT_EQ(m->trackingTrans->position[0], 250.0f);
  EXPECT_EQ(t->nodeFlags.actionListEnabled, 0u);
  EXPECT_EQ(m->ResetSplineTime(-1.0f), 0.0f) << "forward: the start";
  EXPECT_EQ(t->nodeFlags.actionListEnabled, 0u);
  // A look elsewhere leaves the transform and the trigger cursor as they were.
  float there[4];
  m->GetSplinePosition(300.0f, there, nullptr, nullptr);
  EXPECT_FLOAT_EQ(there[0], 300.0f);
  EXPECT_FLOAT_EQ(m->sourceSplineTrans->position[0], 0.0f);
  EXPECT_EQ(m->m_pCurrentTrigger, t);
}

TEST_F(SplineManagerTest, KnotQueriesAndTheClosestSample) {
  CSplineManager* m = NewManager("path", {{0, 0, 0}, {100, 0, 0}, {150, 0, 0}});
  FixUp(m);
  struct Row {
    unsigned int knot;
    float distance;
    int after;
    int past;
  } rows[] = {{0, 0.0f, 1, 0}, {0, 1.0f, 1, 1}, {1, 100.0f, 1, 0}, {1, 101.0f, 1, 1}, {1, 99.0f, 0, 1},
              {0, -5.0f, 0, 0}, {3, 500.0f, 1, 0}, {2, 149.0f, 0, 1}};
  for (const Row& r : rows)
    EXPECT_EQ(CSplineManager::IsDistancePastSplineKnot(m, r.knot, r.distance, r.after), r.past)
        << r.knot << " " << r.distance << " " << r.after;
  EXPECT_EQ(CSplineManager::GetDistanceoFKnotAlongSpline(m, 2), 150.0f);
  EXPECT_EQ(CSplineManager::GetDistanceoFKnotAlongSpline(m, 3), 0.0f) << "beyond the knots";
  EXPECT_EQ(CSplineManager::GetDistanceoFKnotAlongSpline(nullptr, 1), 0.0f);
  EXPECT_EQ(CSplineManager::GetLastSplineKnotPast(m, 120.0f), 1u);
  EXPECT_EQ(CSplineManager::GetLastSplineKnotPast(m, 150.0f), 2u);
  float p[4] = {62.0f, 30.0f, 0.0f, 1.0f};
  EXPECT_EQ(m->GetClosestPointOnSpline(p, -1.0f), 60.0f);
  EXPECT_EQ(m->GetClosestPointOnSpline(nullptr, 5.0f), 0.0f);
}

}  // namespace
