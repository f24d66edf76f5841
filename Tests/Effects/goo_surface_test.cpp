// The goo surface: its grid from the trigger box and the tile size, the one strip its rows make, a
// flat surface whose brightness still follows the phase, the texture scroll's wrap, rows out of view
// or out of room skipped, and the set-up it refuses (no trigger box, no tile size) or mends (a
// brightness modulation that would take the troughs below black).
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/FxGooSurface.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "qexp_GooSurfaceEffect.h"

namespace {

// Tests the goo surface by laying it over a trigger box and reading back the triangle strip it
// draws. The box has to be made first, since Make hands it to the surface and runs the fixup,
// which sizes the grid or leaves the surface inert. Frame then draws the midground through the
// level's shared vertex buffer, which SetUp provides and which limits how many rows fit. Tests set
// visibilityResult themselves before drawing.
class Goo : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    Level();
    // Room for 4096 vertices, far more than the small pools here need, so rows run out of room
    // only in the test that shrinks the buffer.
    level->noofSharedVerts3D = 4096;
    level->sharedVerts3D.Create(BVERTTYPE_SINGLE, level->noofSharedVerts3D);
  }
  /// A trigger box at `at` reaching lo..hi about it.
  CFWorldNodeTriggerBox* Box(const float* at, const float* lo, const float* hi) {
    CFWorldNodeTriggerBox* b = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), "poolbox", at);
    b->xMin = lo[0], b->yMin = lo[1], b->zMin = lo[2], b->wMin = 1.0f;
    b->xMax = hi[0], b->yMax = hi[1], b->zMax = hi[2], b->wMax = 1.0f;
    return b;
  }
  /// A goo over the box at `at`, tiles of 100 unless tuned otherwise, fixed up in the last pass.
  CFxGooSurface* Make(CFWorldNode* box, const std::function<void(CECGooSurfaceEffect&)>& tune = {},
                      const float* at = nullptr) {
    CFxGooSurface* g = Add(new ("File", 0, 0x1001) CFxGooSurface(), "goo", at);
    CECGooSurfaceEffect* t = Tune<CECGooSurfaceEffect>(g);
    t->tileSize = 100.0f;
    t->texture.resourceCrc = 0;
    // Without a box the crc is still set while the pointer is null, which makes a link that leads
    // nowhere and not an empty one.
    t->triggerBox.nodeCrc = box ? box->crc : 0x1234u, t->triggerBox.nodePtr = box;
    t->maxYMod = 10.0f, t->maxXZMod = 5.0f, t->maxUVMod = 0.1f, t->maxColMod = 40;
    t->minRotSpeed = 30.0f, t->maxRotSpeed = 90.0f;
    if (tune) tune(*t);
    g->PostLoadFixup(world, fLastFixupPassNumber);
    return g;
  }
  std::vector<qftest::StreamPrim> Frame(CFxGooSurface* g) {
    return Drawn([&] { g->Render_Midground(nullptr); });
  }
  // Adds up the vertices of all primitives, so the total does not depend on how many strips the
  // surface was drawn in.
  static size_t Count(const std::vector<qftest::StreamPrim>& p) {
    size_t n = 0;
    for (const qftest::StreamPrim& s : p) n += s.verts.size();
    return n;
  }
};

const float kOrigin[3] = {0.0f, 0.0f, 0.0f};

}  // namespace

TEST_F(Goo, TheGridHasAPointEveryTileSizeAcrossTheBoxPlusTwo) {
  // The count is the whole number of tiles that fit, plus two: 250 / 100 gives 2 + 2 = 4, 99.9
  // gives 0 + 2 = 2, and a box without width still gets 2.
  struct Case {
    float width, depth;
    int u, v;
  } cases[] = {{100, 100, 3, 3}, {250, 100, 4, 3}, {0, 399, 2, 5}, {99.9f, 1000, 2, 12}};
  for (const Case& c : cases) {
    const float lo[3] = {-c.width / 2, -50, -c.depth / 2}, hi[3] = {c.width / 2, 50, c.depth / 2};
    CFxGooSurface* g = Make(Box(kOrigin, lo, hi));
    EXPECT_EQ(g->m_nUElements, c.u) << c.width;
    EXPECT_EQ(g->m_nVElements, c.v) << c.depth;
  }
}

TEST_F(Goo, TheRowsMakeOneStripJoinedByTwoDegenerateVerticesAtTheTopOfTheBox) {
  const float at[3] = {0.0f, 0.0f, 400.0f}, lo[3] = {-100, -50, -100}, hi[3] = {100, 50, 100};
  CFxGooSurface* g = Make(Box(at, lo, hi), {}, at);
  ASSERT_EQ(g->m_nUElements, 4);
  g->visibilityResult = 1;
  const std::vector<qftest::StreamPrim> drawn = Frame(g);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].op, GX_TRIANGLESTRIP);
  const int V = g->m_nVElements;
  // The box is 200 wide and deep, so U and V are both 4. Four lines of points bound three rows: 8
  // vertices for the first and 10 for each of the others, 28 in all.
  ASSERT_EQ(drawn[0].verts.size(), (size_t)(2 * V + 2 * (2 * V + 2))) << "2V for the first row, 2V + 2 for each further";
  EXPECT_FLOAT_EQ(g->bounds.yMax, 50.0f) << "hanging from the box's top";
  // Make sets a height modulation of 10, so the lower bound is 50 - 2 * 10 = 30.
  EXPECT_FLOAT_EQ(g->bounds.yMin, 30.0f) << "down by twice the height modulation";
}

TEST_F(Goo, WithoutHeightModulationTheSurfaceIsFlatAndItsBrightnessStillFollowsThePhase) {
  const float lo[3] = {-100, -50, -100}, hi[3] = {100, 50, 100};
  CFxGooSurface* g = Make(Box(kOrigin, lo, hi), [](CECGooSurfaceEffect& t) { t.maxYMod = 0.0f; });
  g->visibilityResult = 1;
  // Ten frames move the phases on before the shades are compared.
  Run(g, 10);
  const std::vector<qftest::StreamPrim> drawn = Frame(g);
  ASSERT_EQ(drawn.size(), 1u);
  int shades = 0;
  for (const qftest::StreamVertex& v : drawn[0].verts) {
    EXPECT_FLOAT_EQ(v.y, 50.0f);
    shades += v.rgba[0] != drawn[0].verts[0].rgba[0];
  }
  EXPECT_GT(shades, 0) << "the brightness moves with each point's phase";
  const CGooVertex& p = g->m_axGooVertices[0];
  // The first vertex drawn is the first point of the grid. Its phase is brought within one turn
  // before the call, and 40 is the brightness modulation set by Make.
  EXPECT_EQ(drawn[0].verts[0].rgba[0], CFxGooSurface::Brightness(fmodf(p.fYModulation, 6.2831855f), 40));
}

// The middle is 255 less the modulation, and the sine of the phase swings about it: with 40 that
// is 215, from 175 to 255. With 200 the trough would be 55 - 200 = -145, and 0 is expected.
TEST_F(Goo, TheBrightnessRunsFromTroughToCrestAndStaysWithinAByte) {
  struct Case {
    float a;
    int mod, k;
  } cases[] = {{1.5707964f, 40, 255}, {-1.5707964f, 40, 175}, {0.0f, 40, 215}, {-1.5707964f, 200, 0}, {1.5707964f, 255, 255}};
  for (const Case& c : cases) EXPECT_EQ(CFxGooSurface::Brightness(c.a, c.mod), c.k) << c.a << " " << c.mod;
}

TEST_F(Goo, TheScrollWrapsEveryTenSecondsAtATenthASecond) {
  const float lo[3] = {-100, -50, -100}, hi[3] = {100, 50, 100};
  CFxGooSurface* g = Make(Box(kOrigin, lo, hi), [](CECGooSurfaceEffect& t) { t.uScrollSpeed = 0.1f; });
  // Starting just short of 1 brings the wrap within a few frames: 0.2 s at 0.1 a second adds 0.02,
  // giving 1.01, which wraps to 0.01.
  g->m_fUOffset = 0.99f;
  Run(g, 12);  // 0.2 s: 0.01 past the wrap
  EXPECT_NEAR(g->m_fUOffset, 0.01f, 1e-4f);
  // With the 12 frames before, this makes 600, or 10 s, one full round. The margin is wider
  // because rounding errors add up over so many small steps.
  Run(g, 588);
  EXPECT_NEAR(g->m_fUOffset, 0.99f, 1e-3f) << "round again after 10 s";
}

TEST_F(Goo, RowsOutOfViewOrOutOfRoomAreSkippedAndTheStripStaysJoined) {
  // From (0, 2, 0) along +z, a pool 6000 wide at z 500: only its middle rows are in view.
  const float at[3] = {0.0f, 0.0f, 500.0f}, lo[3] = {-3000, -50, -100}, hi[3] = {3000, 50, 100};
  CFxGooSurface* g = Make(Box(at, lo, hi), [](CECGooSurfaceEffect& t) { t.tileSize = 200.0f; }, at);
  // Visibility 2 is used here, where other tests use 1, and with it the rows outside the view drop
  // out.
  g->visibilityResult = 2;
  const std::vector<qftest::StreamPrim> drawn = Frame(g);
  ASSERT_EQ(drawn.size(), 1u);
  // 6000 / 200 + 2 gives 32 lines of points and V is 3, so the whole pool would take 6 + 30 * 8 =
  // 246 vertices. The 2 taken from the line count stands for the first row, counted separately,
  // and for the last line, which starts no row.
  const size_t V = (size_t)g->m_nVElements, all = 2 * V + (size_t)(g->m_nUElements - 2) * (2 * V + 2);
  const size_t n = drawn[0].verts.size();
  EXPECT_LT(n, all / 2);
  EXPECT_EQ((n - 2 * V) % (2 * V + 2), 0u) << "whole rows, each joined to the last";
  for (const qftest::StreamVertex& v : drawn[0].verts) EXPECT_LT(fabsf(v.x), 1500.0f);

  // A buffer with room for one row and a half draws the first row alone.
  level->sharedVerts3D.Destroy();
  // Room for 9 vertices: the first row takes 6, and the 3 left are too few for the 8 of a joined
  // row.
  level->noofSharedVerts3D = (int)(3 * V);
  level->sharedVerts3D.Create(BVERTTYPE_SINGLE, level->noofSharedVerts3D);
  g->visibilityResult = 1;
  EXPECT_EQ(Count(Frame(g)), 2 * V) << "the rows that no longer fit are skipped";
}

TEST_F(Goo, WithoutATriggerBoxOrATileSizeTheGooStaysInertLogged) {
  const float lo[3] = {-100, -50, -100}, hi[3] = {100, 50, 100};
  CFWorldNodeTriggerBox* box = Box(kOrigin, lo, hi);
  struct Case {
    const char* name;
    // Kept as a function so that the surface is made inside the log capture below, where the
    // fixup's message can be read.
    std::function<CFxGooSurface*()> make;
    const char* logged;
  } cases[] = {
      {"unresolved", [&] { return Make(nullptr); }, "is no trigger box"},
      {"another kind of node", [&] { return Make(Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "other")); },
       "is no trigger box"},
      {"tile size 0", [&] { return Make(box, [](CECGooSurfaceEffect& t) { t.tileSize = 0.0f; }); }, "tileSize 0"},
      {"negative tile size", [&] { return Make(box, [](CECGooSurfaceEffect& t) { t.tileSize = -5.0f; }); }, "tileSize -5"},
  };
  for (const Case& c : cases) {
    CFxGooSurface* g = nullptr;
    const std::string log = Log([&] { g = c.make(); });
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
    EXPECT_TRUE(g->IsInert()) << c.name;
    // An inert surface must still stand being updated. It is then marked visible, so that an empty
    // frame comes from its being inert and not from its being out of view.
    Run(g, 2);
    g->visibilityResult = 1;
    EXPECT_TRUE(Frame(g).empty()) << c.name;
  }
}
