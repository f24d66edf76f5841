// The heat haze: particles drifting through their box and wrapping across it, the warp offsets, the
// grid drawn over the capture, when nothing is drawn, the fade with height, and the records' and
// the allocations' failures.
#include <math.h>

#include "Effects/CHeatHazeParticleEffect.h"
#include "qexp_HeatHazeParticleEffect.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "screenfx_support.h"

namespace {

using screenfxtest::ScreenFxTest;

// Each call of Haze makes a new box and haze and points box and tuning at them, so a test that
// wants an earlier box deleted has to do it before calling again.
class HeatHaze : public ScreenFxTest {
 protected:
  /// A box of half size 5 at the point and a haze of the given particles in it, fixed up; its flags
  /// as the class holds them.
  CHeatHazeParticleEffect* Haze(float x, float y, float z, int particles, int gridU, int gridV,
                                TPSEHeatHazeFlagsBitfield flags = {},
                                bool fixup = true) {
    const float at[3] = {x, y, z};
    box = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), "hazebox", at);
    box->xMin = box->yMin = box->zMin = -5.0f;
    box->xMax = box->yMax = box->zMax = 5.0f;
    box->wMin = box->wMax = 1.0f;
    CHeatHazeParticleEffect* h = Add(new ("File", 0, 0x1001) CHeatHazeParticleEffect(), "haze", at);
    tuning = Tune<CECHeatHazeParticleEffect>(h);
    tuning->noofParticles = (unsigned short)particles;
    tuning->warpGridU = (unsigned char)gridU, tuning->warpGridV = (unsigned char)gridV;
    tuning->particleSize = 2.0f;
    tuning->warpAmount = 0.05f;
    tuning->heatHazeFlags = flags;
    // The haze is tied to its box by the node's crc, and the fixup sizes its buffers from the
    // tuning, so the link, the counts and the flags are all set before PostLoadFixup. With fixup
    // false the caller runs it later.
    tuning->boundingBox.nodeCrc = box->crc;
    h->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    if (fixup) h->PostLoadFixup(world, 0);
    return h;
  }
  // Runs f and returns what it wrote to stderr. The test library allows one capture of stderr at a
  // time, so calls must not be nested.
  static std::string Log(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  CFWorldNodeTriggerBox* box = nullptr;
  CECHeatHazeParticleEffect* tuning = nullptr;
};

TEST_F(HeatHaze, ParticlesLiveInTheBoxAndWrapAcrossIt) {
  CHeatHazeParticleEffect* h = Haze(0, 2, 20, 10, 3, 3);
  EXPECT_EQ(h->m_un32NoofParticles, 10u);
  EXPECT_EQ(h->m_un32NoofActiveParticles, 10u);
  EXPECT_EQ(h->m_pxInactiveList, nullptr);
  // A grid row of U cells takes 2 * (U + 1) strip vertices and two joins, which is 2 * U + 4. Here
  // that is 10 a row, 30 a particle and 300 for the ten, with one more for the buffer.
  EXPECT_EQ(h->m_un32NoofVertices, 10u * (2 * 3 + 4) * 3 + 1);
  EXPECT_EQ(h->foregroundPriority, 66);
  EXPECT_EQ(h->m_avLocalSpriteCoordinates[0][0], -1.0f);
  EXPECT_EQ(h->m_avLocalSpriteCoordinates[3][1], -1.0f) << "the bottom right";
  CHeatHazeParticleEffect::TPARTICLE* p = h->m_pxActiveList;
  ASSERT_NE(p, nullptr);
  // The box is 10 wide, and the overshoot is kept on wrapping: 4.5 + 10 * 0.1 = 5.5 lies past 5
  // and comes back as 5.5 - 10 = -4.5. The last row stays inside and simply moves.
  const struct {
    float start, drift, after;  // x in the box's space, units per second, x a tenth of a second later
  } rows[] = {{4.5f, 10.0f, -4.5f}, {-4.5f, -10.0f, 4.5f}, {0.0f, 10.0f, 1.0f}};
  for (const auto& r : rows) {
    // The box stands at x 0, so x reads the same in its space and in the world. Y and z are put at
    // the box's centre with no drift, so that only x can wrap.
    p->mPosition[3][0] = r.start, p->mPosition[3][1] = 2.0f, p->mPosition[3][2] = 20.0f;
    p->vDrift[0] = r.drift, p->vDrift[1] = p->vDrift[2] = 0.0f;
    Step(h, 1, 0.1f);
    EXPECT_NEAR(p->mPosition[3][0], r.after, 1e-4f) << r.start << " " << r.drift;
    EXPECT_NEAR(p->mPosition[3][1], 2.0f, 1e-5f);
  }
  // The haze is drawn exactly when its box is.
  box->pollFlags.visibleThisFrame = 0;
  Step(h, 1);
  EXPECT_EQ(h->pollFlags.visibleThisFrame, 0u);
  EXPECT_EQ(h->pollFlags.testVisibility, 0u);
  box->pollFlags.visibleThisFrame = 1;
  Step(h, 1);
  EXPECT_EQ(h->pollFlags.visibleThisFrame, 1u);
}

TEST_F(HeatHaze, TheWarpMovesOnlyInnerPointsAndAOneCellGridShowsTheScreenUnwarped) {
  // A point moves only if it is off the border in both directions. A 3 by 1 grid has inner columns
  // but just rows 0 and 1, both border, so it stays still; 3 by 3 has four inner points.
  const struct {
    int u, v;
    bool warped;
  } rows[] = {{1, 1, false}, {3, 1, false}, {3, 3, true}};
  for (const auto& r : rows) {
    CHeatHazeParticleEffect* h = Haze(0, 2, 20, 2, r.u, r.v);
    const CHeatHazeParticleEffect::TPARTICLE* p = h->m_pxActiveList;
    ASSERT_NE(p, nullptr);
    bool any = false;
    for (int y = 0; y <= r.v; ++y)
      for (int x = 0; x <= r.u; ++x) {
        const bool border = x == 0 || y == 0 || x == r.u || y == r.v;
        // The offsets lie row by row with U + 1 points to a row, so on the 3 by 3 grid point (1,
        // 1) is entry 5.
        const float* uv = p->av2UV[y * (r.u + 1) + x];
        if (border) {
          EXPECT_EQ(uv[0], 0.0f) << r.u << "x" << r.v << " " << x << "," << y;
          EXPECT_EQ(uv[1], 0.0f) << r.u << "x" << r.v << " " << x << "," << y;
        }
        any = any || uv[0] != 0.0f || uv[1] != 0.0f;
        // The bound is the warpAmount that Haze sets.
        EXPECT_LE(fabsf(uv[0]), 0.05f);
      }
    EXPECT_EQ(any, r.warped) << r.u << "x" << r.v;
    h->Delete();
    box->Delete();
  }
  // Drawn: the grid's vertices show the screen where they lie.
  CHeatHazeParticleEffect* h = Haze(0, 2, 20, 1, 1, 1);
  const unsigned int depthBefore = State(BDRENDERSTATE_ZTEST);
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { h->Render_Foreground(nullptr); });
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
  ASSERT_EQ(prims[0].verts.size(), 6u) << "one row: a join, two pairs, a join";
  for (const qftest::StreamVertex& v : prims[0].verts) {
    // Each vertex is projected to the screen, whose origin is the centre with y up, and must
    // sample the capture at that very place: screen x 0 gives u 0.5, and y 256, the top, gives v
    // 0.
    float world[4] = {v.x, v.y, v.z, 1.0f}, screen[4];
    bdProjectVertices(screen, world, 1);
    EXPECT_NEAR(v.u, (screen[0] + 320.0f) / 640.0f, 1e-4f);
    EXPECT_NEAR(v.v, (256.0f - screen[1]) / 512.0f, 1e-4f);
    EXPECT_EQ(v.rgba[0], 127);
  }
  EXPECT_EQ(wibble->m_xScreenTextureInfo.flags, 7);
  EXPECT_EQ(State(BDRENDERSTATE_ZTEST), depthBefore) << "the pushed states popped";
}

TEST_F(HeatHaze, NothingIsDrawnWhenEveryParticleHasAClippedCorner) {
  CHeatHazeParticleEffect* h = Haze(0, 2, -30, 4, 2, 2);  // behind the camera
  EXPECT_TRUE(Drawn([&] { h->Render_Foreground(nullptr); }).empty());
  CHeatHazeParticleEffect::TPARTICLE* p = h->m_pxActiveList;
  // No Step follows, so no update can wrap the particle back into its box, which spans z -35 to
  // -25. It alone is drawn, with 2 rows of 8 vertices.
  p->mPosition[3][2] = 20.0f;  // one brought in front
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { h->Render_Foreground(nullptr); });
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].verts.size(), (2u * 2 + 4) * 2);
}

TEST_F(HeatHaze, TheWarpFadesWithHeightStrongestAThirdUp) {
  // The factor climbs in a line from 0 at the bottom to 1 at a third, then falls in a line to 0 at
  // the top: at 2/3 it is (1 - 2/3) / (2/3) = 0.5.
  const struct {
    float t, k;
  } rows[] = {{0.0f, 0.0f}, {1.0f / 6.0f, 0.5f}, {1.0f / 3.0f, 1.0f}, {2.0f / 3.0f, 0.5f}, {1.0f, 0.0f}};
  for (const auto& r : rows) EXPECT_NEAR(CHeatHazeParticleEffect::HeightFade(r.t), r.k, 1e-5f) << r.t;
  TPSEHeatHazeFlagsBitfield both = {};
  both.bFadeWithHeight = both.bWarpEachFrame = 1;
  CHeatHazeParticleEffect* h = Haze(0, 2, 20, 1, 2, 2, both);
  EXPECT_EQ(h->m_boFadeWarpWithHeight, 1);
  EXPECT_EQ(h->m_boWarpEachFrame, 1);
  float before[2];
  // A 2 by 2 grid has 3 by 3 points, and entry 4, row 1 column 1, is the only inner one. The
  // border entries stay 0 and would show no change.
  memcpy(before, h->m_pxActiveList->av2UV[4], sizeof before);
  Step(h, 1);
  EXPECT_NE(memcmp(before, h->m_pxActiveList->av2UV[4], sizeof before), 0) << "redrawn every frame";
}

TEST_F(HeatHaze, FailuresAreReportedAndLeaveFewerParticlesOrNone) {
  CHeatHazeParticleEffect* h = nullptr;
  // The largest values the three tuning fields hold ask for about 8.6 thousand million vertices,
  // far beyond the heap.
  std::string log = Log([&] { h = Haze(0, 2, 20, 65535, 255, 255); });
  EXPECT_NE(log.find("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create render buffer for heathaze vertices\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(h->m_un32NoofParticles, 0u);
  EXPECT_EQ(h->m_pxVertexBuffer, nullptr);
  log = Log([&] { EXPECT_TRUE(Drawn([&] { h->Render_Foreground(nullptr); }).empty()); });
  EXPECT_NE(log.find("HZMK: CHeatHazeParticleEffect::Render_Foreground - Could not lock heathaze vertex buffer\n"),
            std::string::npos)
      << log;
  // Room for the buffer and only a particle or so: one block kept back while the heap is filled.
  h = Haze(0, 2, 20, 50, 1, 1, {}, false);
  // The bytes of the vertex buffer the fixup will ask for: 50 particles of 6 vertices and one more
  // make 301, at 36 bytes each, behind the header.
  const unsigned int vbBytes = (unsigned int)sizeof(_TBVertexBuffer) + (50u * 6u + 1u) * 36u;
  void* reserve = bkHeapAlloc(vbBytes + 64u + 320u, "File", 0, 0x2003);
  ASSERT_NE(reserve, nullptr);
  std::vector<void*> blocks;
  // Sizes go from large to small so that the gaps too small for one size are filled by the next.
  // What is left cannot serve the fixup, which then has only the freed reserve to live on.
  for (unsigned int size : {1u << 20, 65536u, 4096u, 256u, 64u, 16u, 1u})
    while (void* b = bkHeapAlloc(size, "File", 0, 0x2001)) blocks.push_back(b);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  ASSERT_LT(largest, 128) << "the heap is full";
  bkHeapFree(reserve);
  log = Log([&] { h->PostLoadFixup(world, 0); });
  // Which message appears depends on where the space runs out, at a particle or at its UV array,
  // so either will do.
  const bool particle = log.find("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create a new particle\n") !=
                        std::string::npos;
  const bool uvs = log.find("HZMK: CHeatHazeParticleEffect::PostLoadFixup - Could not create a new particle UV array\n") !=
                   std::string::npos;
  EXPECT_TRUE(particle || uvs) << log;
  EXPECT_LT(h->m_un32NoofParticles, 50u);
  // The count is lowered to the particles that were really made, and those stay active.
  EXPECT_EQ(h->m_un32NoofActiveParticles, h->m_un32NoofParticles);
  for (void* b : blocks) bkHeapFree(b);
}

}  // namespace
