// The plume: nothing drawn below two points, one span for two, the ring overwriting its oldest point,
// the collapse of a plume without shut-down time, the far level of detail and fade, the halved colour
// without a texture, a frame without buffer space, and the ring and sections brought into the
// tables' range at fix-up.
#include <math.h>

#include <functional>

#include "Effects/CFxPlume.h"
#include "effect_support.h"
#include "qexp_PlumeEffect.h"

namespace {

using effecttest::Prim;

// Fixture for the plume tests. Make builds a plume without switching it on, Column fills its ring
// of points by hand, and Rendered returns what it draws, so shapes can be checked without waiting
// for points to rise.
class Plumes : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // Runs after the base set-up, on which it builds.
    LookThroughCamera();
  }
  CFxPlume* Make(const std::function<void(CECPlumeEffect&)>& tune = {}) {
    const float at[3] = {0.0f, 0.0f, 600.0f};
    // The counter gives each plume its own name, as several tests make one per table row in the
    // same world.
    CFxPlume* p = Add(new ("File", 0, 0x1001) CFxPlume(), ("plume" + std::to_string(n_++)).c_str(), at);
    CECPlumeEffect* t = Tune<CECPlumeEffect>(p);
    if (tune) tune(*t);
    p->duration = 1000.0f;
    p->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    p->PostLoadFixup(world, fFirstFixupPassNumber);
    return p;
  }
  /// n points stacked 100 apart upwards from the foot, the youngest (lowest) last.
  static void Column(CFxPlume* p, int n) {
    for (int i = 0; i < n; ++i) {
      CFxPlumePoint* q = p->GetNewPoint();
      q->m_boFirst = 0;
      q->m_v2DPos[0] = 0.0f, q->m_v2DPos[1] = 100.0f * (float)(n - 1 - i);
      // Both control points sit on the point itself, so the curve between two points is straight
      // and its first and last samples fall exactly on them.
      for (int c = 0; c < 2; ++c) q->m_v2DLoControl[c] = q->m_v2DHiControl[c] = q->m_v2DPos[c];
      q->m_fWidthMul = q->m_fAlphaT = 1.0f;
    }
  }
  // Starts from 0, so a primitive without vertices gives 0.
  static int MaxAlpha(const Prim& p) {
    int m = 0;
    for (const _TBPrimVertex& v : p.vertices) m = v.rgba[3] > m ? v.rgba[3] : m;
    return m;
  }
  int n_ = 0;
};

}  // namespace

TEST_F(Plumes, OneLivePointDrawsNothingAndTwoDrawOneSpan) {
  CFxPlume* p = Make();
  Column(p, 1);
  EXPECT_TRUE(Rendered(p).empty());
  // Empties the ring; otherwise the two points below would join the first and make two spans.
  p->Reset();
  Column(p, 2);
  const std::vector<Prim> prims = Rendered(p);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, 0x98) << "a triangle strip";
  ASSERT_EQ(prims[0].vertices.size(), 20u) << "ten samples, two vertices each";
  EXPECT_EQ(prims[0].vertices[0].y, 100.0f) << "from the older point";
  EXPECT_EQ(prims[0].vertices[19].y, 0.0f) << "to the younger";
  Column(p, 1);
  // Two spans of ten samples give 40 vertices, not 38: the shared point is sampled at the end of
  // one span and again at the start of the next.
  EXPECT_EQ(Rendered(p)[0].vertices.size(), 40u) << "each further point adds a span";
}

TEST_F(Plumes, AFullRingOverwritesItsOldestPoint) {
  CFxPlume* p = Make([](CECPlumeEffect& t) { t.numberOfPoints = 3; });
  ASSERT_EQ(p->m_nNumPoints, 3);
  const struct {
    // The fourth point wraps round to slot 0, which held the oldest, so the oldest becomes slot 1
    // while the used count stays at 3.
    int used, youngest, oldest;
  } rows[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {3, 0, 1}, {3, 1, 2}};
  for (const auto& r : rows) {
    p->GetNewPoint();
    EXPECT_EQ(p->m_nNumPointsUsed, r.used);
    EXPECT_EQ(p->m_nYoungestIndex, r.youngest);
    EXPECT_EQ(p->m_nOldestIndex, r.oldest);
  }
  for (int i = 0; i < 3; ++i) p->DiscardOldestPoint();
  EXPECT_EQ(p->m_nNumPointsUsed, 0);
  // An index of -1 marks an empty ring, so it must not be used to reach a point.
  EXPECT_EQ(p->m_nOldestIndex, -1);
  EXPECT_EQ(p->m_nYoungestIndex, -1);
  p->DiscardOldestPoint();
  EXPECT_EQ(p->m_nNumPointsUsed, 0) << "an empty ring stays empty";
}

TEST_F(Plumes, ThePlumeRisesAndCollapsesOverItsShutDownTimeOrAtOnceWithoutOne) {
  const struct {
    float shutdown;
    int framesBefore, framesToFinish;  // standing, then gone (the second allows for rounding)
  } rows[] = {{0.0f, 0, 1}, {0.5f, 29, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shutdown);
    CFxPlume* p = Make([&](CECPlumeEffect& t) { t.shutdownTime = r.shutdown; });
    p->SwitchOn();
    // Two seconds, enough to reach the full height of 500 before the collapse is timed.
    Step(p, 120);
    EXPECT_GE(p->m_nNumPointsUsed, 2) << "points are born one wavelength apart as they rise";
    EXPECT_EQ(p->m_fHeight, 500.0f);
    p->SwitchOff();
    Step(p, r.framesBefore);
    EXPECT_FALSE(p->Flag(FEFFECTFLAG_FINISHED));
    Step(p, r.framesToFinish);
    EXPECT_TRUE(p->Flag(FEFFECTFLAG_FINISHED) || !p->nodeFlags.enabled) << "the column is gone";
    EXPECT_LE(p->m_fHeight, 0.0f);
  }
}

TEST_F(Plumes, FarAwayASpanHasTwoSamplesAndThePlumeFadesOverTheLastTenthOfItsDistance) {
  const struct {
    float distance;
    size_t vertices;
    float alphaT;
  } rows[] = {{0.0f, 20u, 1.0f}, {5000.0f, 12u, 1.0f}, {9500.0f, 4u, 0.5f}, {12000.0f, 4u, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    CFxPlume* p = Make([](CECPlumeEffect& t) { t.colour = TFColour{255, 255, 255, 100}; });
    Column(p, 2);
    // Set by hand as a square, in place of the distance that the plume's position would give.
    p->sqrCurRenderDistance = r.distance * r.distance;
    const std::vector<Prim> prims = Rendered(p);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].vertices.size(), r.vertices) << "10 samples near, 2 at the render distance";
    EXPECT_NEAR(p->m_fAlphaT, r.alphaT, 1e-4f);
    EXPECT_LE(MaxAlpha(prims[0]), (int)(100.0f * r.alphaT));
  }
}

TEST_F(Plumes, WithoutATextureTheColourIsHalvedAndWithoutBufferSpaceNothingIsDrawn) {
  CFxPlume* p = Make([](CECPlumeEffect& t) { t.colour = TFColour{200, 100, 50, 127}; });
  Column(p, 2);
  const std::vector<Prim> prims = Rendered(p);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices[0].rgba[0], 100);
  EXPECT_EQ(prims[0].vertices[0].rgba[1], 50);
  EXPECT_EQ(prims[0].vertices[0].rgba[2], 25);

  world->sharedVerts3D.Flip();
  dtest::Capture c(1 << 20);
  int available = 0;
  _TBPrimVertex* fill = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  ASSERT_NE(fill, nullptr);
  // Takes all but ten vertices of the buffer. The plume needs 20 for its one span, so it has to
  // give up the whole strip.
  memset(fill, 0, sizeof(_TBPrimVertex) * (size_t)(available - 10));
  static char label[] = "fill";
  world->UnlockAndDraw3DVertexBuffer(available - 10, BDPRIMTYPE_TRIANGLESTRIP, label);
  p->Render_Foreground(nullptr);
  c.End();
  EXPECT_EQ(effecttest::Draws(c).size(), 1u) << "only the filler: ten vertices left, twenty wanted";
}

TEST_F(Plumes, TheRingAndTheSectionsAreBroughtIntoTheTablesRange) {
  const struct {
    int points, sections, keptPoints, keptSections;
  } rows[] = {{10, 10, 10, 10}, {1, 10, 2, 10}, {0, 0, 2, 2}, {10, 1, 10, 2}, {255, 255, 255, 4}, {129, 8, 129, 8}, {129, 9, 129, 8}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.points << " points, " << r.sections << " sections");
    CFxPlume* p = Make([&](CECPlumeEffect& t) {
      t.numberOfPoints = (unsigned char)r.points;
      t.numberOfSections = (unsigned char)r.sections;
    });
    EXPECT_EQ(p->m_nNumPoints, r.keptPoints);
    EXPECT_EQ(p->m_nNumSections, r.keptSections);
    EXPECT_LE(p->m_nNumSections * (p->m_nNumPoints - 1), 1024);
    Column(p, p->m_nNumPoints);
    const std::vector<Prim> prims = Rendered(p);
    if (2 * r.keptSections * (r.keptPoints - 1) <= 4096) {
      ASSERT_EQ(prims.size(), 1u);
      EXPECT_EQ((int)prims[0].vertices.size(), 2 * r.keptSections * (r.keptPoints - 1));
    }
  }
}
