// The ground marks: the ring of points both trails keep (its wrap, the reuse of a two-point segment,
// the hidden joins of segments), the scorch's spacing, bridging arcs and cooling, the skid marks'
// darkness, and spacings of 0 that the scorch must not divide by.
#include <math.h>

#include "Effects/CFxScorch.h"
#include "Effects/CFxSkidMarks.h"
#include "effect_support.h"
#include "qexp_ScorchEffect.h"
#include "qexp_SkidmarkEffect.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Builds a scorch or a skid trail, gives it a tuning class and runs its first fixup pass; the
// tests then push points in by hand. They read the result back in two ways: from the ring's own
// fields (count, oldest and newest index, stored points) and from the strip that Rendered
// captures, which has two vertices for each point. Most tests feed both trails or one of them with
// small round coordinates, so that a slot can be recognised by the x stored in it.
class Marks : public EffectTest {
 protected:
  template <class F>
  CFxScorch* Scorch(F tune) {
    auto* s = Add(new ("File", 0, 0x1001) CFxScorch(), "scorch");
    CECScorchEffect* t = Tune<CECScorchEffect>(s);
    // The test's values go in before the fixup, so whatever the fixup takes from the tuning is
    // already the changed value.
    tune(t);
    s->PostLoadFixup(world, fFirstFixupPassNumber);
    return s;
  }
  CFxSkidMarks* Skids() {
    auto* s = Add(new ("File", 0, 0x1001) CFxSkidMarks(), "skids");
    Tune<CECSkidmarkEffect>(s)->width = 10.0f;
    s->PostLoadFixup(world, fFirstFixupPassNumber);
    return s;
  }
  /// Lays a point at (x, 0, z) of the scorch; a new segment when asked.
  void Lay(CFxScorch* s, float x, float z, int newSegment = 0) {
    float pos[4] = {x, 0.0f, z, 1.0f}, normal[4] = {0.0f, 1.0f, 0.0f, 1.0f}, origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    s->AddScorchPoint(pos, normal, origin, 1.0f, newSegment);
  }
  const float up_[4] = {0.0f, 1.0f, 0.0f, 1.0f};
};

TEST_F(Marks, TheRingDropsItsOldestPointAtTheTwoHundredAndFirst) {
  CFxScorch* scorch = Scorch([](CECScorchEffect*) {});
  CFxSkidMarks* skids = Skids();
  for (int i = 0; i < 201; ++i) {
    // Each trail gets its own array, because AddPoint takes a writable point; what one trail did
    // to it cannot reach the other. The x is the index, so slot contents show which call wrote
    // them.
    float a[4] = {(float)i, 0, 0, 1}, b[4] = {(float)i, 0, 0, 1};
    scorch->AddPoint(a, 0.0f, 0.0f, a, 0, 1);
    skids->AddPoint(b, 0.0f, 50, up_, 0, 1);
  }
  EXPECT_EQ(scorch->m_numPoints, 200);
  // With 200 slots, the calls for x = 0 to 199 fill the ring and x = 200 lands in slot 0. The
  // oldest survivor is then x = 1 in slot 1.
  EXPECT_EQ(scorch->m_oldestIndex, 1) << "drawing starts at the next slot";
  EXPECT_EQ(scorch->m_newestIndex, 0) << "the oldest slot was overwritten";
  EXPECT_EQ(scorch->m_xScorchPoints[0].vPoint[0], 200.0f);
  EXPECT_EQ(skids->m_nNumPoints, 200);
  EXPECT_EQ(skids->m_nOldestIndex, 1);
  EXPECT_EQ(skids->m_avPoints[0][0], 200.0f);
  const std::vector<Prim> prims = Rendered(skids);
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].vertices.size(), 400u);
  // The trail runs along x, so its width spreads along z and the first vertex keeps the x of its
  // point, here 1.
  EXPECT_NEAR(prims[0].vertices[0].x, 1.0f, 1e-4f) << "the strip begins at the oldest point";
}

TEST_F(Marks, ANewSegmentAfterATwoPointSegmentReusesItsSecondSlot) {
  CFxSkidMarks* s = Skids();
  float p0[4] = {0, 0, 0, 1}, p1[4] = {0, 0, 10, 1}, p2[4] = {50, 0, 0, 1};
  // The last two arguments are the segment start and the choice between adding a point (1) and
  // moving the newest (0).
  s->AddPoint(p0, 0.0f, 80, up_, 1, 1);
  s->AddPoint(p1, 0.0f, 80, up_, 0, 1);
  s->AddPoint(p2, 0.0f, 80, up_, 1, 1);
  EXPECT_EQ(s->m_nNumPoints, 2) << "the lone second point's slot holds the new start";
  EXPECT_EQ(s->m_nNewestIndex, 1);
  EXPECT_EQ(s->m_avPoints[1][0], 50.0f);
  EXPECT_EQ(s->m_avPoints[1][3], 0.0f) << "a segment start";
  // The call asked for a darkness of 80, but a start stores 0, so the skid fades in from its first
  // point.
  EXPECT_EQ(s->m_anAlphas[1], 0) << "a skid segment starts without darkness";
  EXPECT_EQ(p2[3], 1.0f) << "the caller's w is the point's flag before the segment mark";
}

TEST_F(Marks, ASegmentStartHidesTheStripPieceLeadingIntoIt) {
  // Steps of 10 lie between these limits, so each call lays exactly one point and no bridging
  // changes the count of 5 that the vertex check relies on.
  CFxScorch* scorch = Scorch([](CECScorchEffect* t) { t->minDist = 1.0f, t->maxDist = 1000.0f; });
  Lay(scorch, 0, 0, 1);
  Lay(scorch, 0, 10);
  Lay(scorch, 0, 20);
  Lay(scorch, 50, 50, 1);
  Lay(scorch, 50, 60);
  CFxSkidMarks* skids = Skids();
  float q[][4] = {{0, 0, 0, 1}, {0, 0, 10, 1}, {0, 0, 20, 1}, {50, 0, 50, 1}, {50, 0, 60, 1}};
  const int starts[] = {1, 0, 0, 1, 0};
  for (int i = 0; i < 5; ++i) skids->AddPoint(q[i], 0.0f, 90, up_, starts[i], 1);
  for (CFWorldNodeAdvanced* node : {(CFWorldNodeAdvanced*)scorch, (CFWorldNodeAdvanced*)skids}) {
    const std::vector<Prim> prims = Rendered(node);
    ASSERT_EQ(prims.size(), 1u);
    const std::vector<_TBPrimVertex>& v = prims[0].vertices;
    ASSERT_EQ(v.size(), 10u);
    std::vector<int> alphas;
    // Only zero or not zero is kept, since the two trails use different alphas but must hide the
    // same points.
    for (const _TBPrimVertex& x : v) alphas.push_back(x.rgba[3] != 0);
    // Read in pairs, one for each point: the last point before a start (the third) is hidden along
    // with the start (the fourth). Both ends of the joining piece are then at alpha 0, and nothing
    // shows between the two segments.
    EXPECT_EQ(alphas, (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 1, 1})) << "starts and the pieces into them";
  }
}

TEST_F(Marks, TheScorchMovesAddsOrBridgesByTheDistanceFromItsLastPoint) {
  struct Case {
    const char* what;
    float x;    // the second point's x (the first at the origin's +500 on z)
    int points;  // in the ring afterwards
  } cases[] = {{"closer than minDist: the newest point moves", 50.0f, 1},
               {"exactly minDist: a new point", 100.0f, 2},
               {"between: a new point", 300.0f, 2},
               {"exactly maxDist: one point inserted half way", 500.0f, 3},
               {"twice maxDist and more: two inserted", 1100.0f, 4}};
  for (const Case& c : cases) {
    // With tileDistance at 500 the texture coordinate is x / 500: 0.1 for the moved point at 50,
    // and 2.2 at 1100, bridged or not.
    CFxScorch* s = Scorch([](CECScorchEffect* t) { t->minDist = 100.0f, t->maxDist = 500.0f, t->tileDistance = 500.0f; });
    float a[4] = {0, 0, 500, 1}, b[4] = {c.x, 0, 500, 1}, n[4] = {0, 1, 0, 1}, o[4] = {0, 0, 0, 1};
    s->AddScorchPoint(a, n, o, 0.0f, 1);
    // Dimmed by hand, so that the move case, which reuses this slot, proves that the colour is set
    // back to 1.
    s->m_xScorchPoints[0].fColMod = 0.25f;
    s->AddScorchPoint(b, n, o, 0.0f, 0);
    EXPECT_EQ(s->m_numPoints, c.points) << c.what;
    const CFxScorchPoint& newest = s->m_xScorchPoints[s->m_newestIndex];
    EXPECT_EQ(newest.vPoint[0], c.x) << c.what;
    EXPECT_EQ(newest.fColMod, 1.0f) << c.what << ": full colour again";
    EXPECT_NEAR(newest.fU, c.x / 500.0f, 1e-5f) << c.what;
    if (c.points == 3) {
      // Half way on the arc about the origin: radius lerp(500, |(500, 500)|, 0.5) along (250, 500).
      const float r = 0.5f * 500.0f + 0.5f * sqrtf(500.0f * 500.0f * 2.0f);
      // h is the length of (250, 500), about 559.0, and r is about 603.6. The inserted point is
      // therefore near (269.9, 539.8), pushed out from the straight line between its neighbours
      // onto the arc.
      const float h = sqrtf(250.0f * 250.0f + 500.0f * 500.0f);
      EXPECT_NEAR(s->m_xScorchPoints[1].vPoint[0], 250.0f * r / h, 1e-2f);
      EXPECT_NEAR(s->m_xScorchPoints[1].vPoint[2], 500.0f * r / h, 1e-2f);
      EXPECT_NEAR(s->m_xScorchPoints[1].fU, 0.5f, 1e-5f);
    }
    if (c.points == 1) {
      // The newest point moved to 50 but the remembered position is still 0, so short steps can
      // add up towards minDist instead of starting over at each move.
      EXPECT_EQ(s->m_vPrevPos[0], 0.0f) << "the last accepted point stays";
    }
    s->Delete();
  }
}

TEST_F(Marks, ScorchPointsCoolAndThenFadeOut) {
  CFxScorch* s = Scorch([](CECScorchEffect* t) {
    t->colModSpeed = 0.3f;
    t->rGBMin = 10, t->rGBMax = 120, t->aMin = 64, t->aMax = 127;
  });
  s->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
  s->SetFlag(FEFFECTFLAG_FINISHED, 0);
  Lay(s, 0, 100, 1);
  Lay(s, 0, 300);
  auto colour = [&]() {
    const std::vector<Prim> prims = Rendered(s);
    EXPECT_EQ(prims.size(), 1u);
    // Vertex 2 is the first of the second point; the first point starts the segment and is hidden.
    // The at() calls throw on an empty capture, because a lambda that returns a value cannot use
    // ASSERT.
    const _TBPrimVertex& v = prims.at(0).vertices.at(2);
    return std::vector<int>{v.rgba[0], v.rgba[3]};
  };
  EXPECT_EQ(colour(), (std::vector<int>{120, 127})) << "full when laid";
  // 0.3 a second for 3.33 s takes fColMod from 1 to 0, where the colours reach their minimums of
  // 10 and 64. The next 3.33 s take it to -1, and the alpha from 64 to 0.
  Step(s, 200, 1.0f / 60.0f);  // 3.33 s
  const std::vector<int> cooled = colour();
  EXPECT_NEAR(cooled[0], 10, 1);
  EXPECT_NEAR(cooled[1], 64, 1);
  Step(s, 200, 1.0f / 60.0f);  // 6.67 s
  EXPECT_LE(colour()[1], 1) << "faded out";
  // Two more steps of 0.005 would give -1.01 if the value were not held.
  Step(s, 2, 1.0f / 60.0f);
  EXPECT_EQ(s->m_xScorchPoints[1].fColMod, -1.0f) << "held at the end";
  EXPECT_EQ(s->m_numPoints, 2) << "still in the ring";
}

TEST_F(Marks, ASpacingOf0NeitherBridgesNorStepsTheTextureAndIsLoggedOnce) {
  CFxScorch* s = Scorch([](CECScorchEffect* t) { t->minDist = 10.0f, t->maxDist = 0.0f, t->tileDistance = 0.0f; });
  testing::internal::CaptureStderr();
  Lay(s, 0, 0, 1);
  Lay(s, 0, 400);
  Lay(s, 0, 800);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s->m_numPoints, 3) << "one point each, no bridging";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->m_xScorchPoints[i].fU, 0.0f) << i;
  size_t n = 0;
  // Two of the three calls have a gap to bridge, so a message for each would be counted twice
  // here.
  for (size_t at = log.find("no bridging"); at != std::string::npos; at = log.find("no bridging", at + 1)) ++n;
  EXPECT_EQ(n, 1u) << log;
}

TEST_F(Marks, MovingTheNewestPointOfAnEmptyRingAddsIt) {
  CFxSkidMarks* s = Skids();
  float p[4] = {1, 2, 3, 1};
  // The final 0 asks for a move, though there is nothing to move yet. The 0.5 lifts the point
  // along the normal, from y = 2 to 2.5.
  s->AddPoint(p, 0.5f, 40, up_, 0, 0);
  EXPECT_EQ(s->m_nNumPoints, 1);
  EXPECT_EQ(s->m_nNewestIndex, 0);
  EXPECT_EQ(s->m_avPoints[0][1], 2.5f);
  EXPECT_EQ(s->m_anAlphas[0], 40);
  EXPECT_TRUE(Rendered(s).empty()) << "fewer than 2 points draw nothing";
}

}  // namespace
