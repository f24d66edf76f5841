// The dangerous particles: the test area gating the test, the particle kind that never hurts, a hit
// for each living particle that touches the body at the nearest point of the emitter's axis, the
// share of particles tested a frame and its carry-over, a turned node's area, no player, and the save
// record. The cloud puffs: fading by size or by alpha with alpha-tested passes, the widened inner
// coordinates with the flips kept, the puffs that carry interior lines, the random flips drawn only
// when allowed, the 250 highest puffs, nothing at all without particles, and a golden frame.
#include <math.h>

#include <functional>
#include <type_traits>

#include "../Textures/texfix.h"
#include "Effects/CCloudParticleEffect.h"
#include "Effects/CFxDangerousParticle.h"
#include "Game/UtilSaveStream.h"
#include "bMaths/scalar.h"
#include "feCore/CFTextureResource.h"
#include "grime_support.h"
#include "qexp_CloudParticleEffect.h"
#include "qfgolden.h"

namespace {

using effecttest::Prim;

class DangerousParticles : public effecttest::GrimeTest {
 protected:
  void SetUp() override {
    GrimeTest::SetUp();
    LookThroughCamera();
  }
  void TearDown() override {
    // The texture is deleted and its pointer cleared before Release, so Release cannot meet a
    // pointer to freed memory.
    for (CFTextureResource* t : textures_) {
      bDeleteTexture(t->texturePtr);
      t->texturePtr = nullptr;
      t->Release();
    }
    GrimeTest::TearDown();
  }
  /// A system of class T at pos with n still particles and its own tuning, fixed up over every pass
  /// and running.
  template <class T = CFxDangerousParticle, class C = CECDangerousParticleSystem>
  T* Make(int n, const std::type_identity_t<std::function<void(C&)>>& tune = {}, const float* pos = nullptr,
          const float* orientation = nullptr) {
    // type_identity_t keeps tune out of template deduction, so a bare lambda converts to the
    // function type and C comes from the explicit arguments or the default. The plain settings go
    // in first and tune runs after them, so a test can override them before the fixup passes.
    T* s = Add(new ("File", 0, 0x1001) T(), ("danger" + std::to_string(count_++)).c_str(), pos);
    C* t = Tune<C>(s);
    effecttest::PlainParticles(t);
    t->noofParticles = n;
    t->particleLife = 100.0f;
    t->speed = 0.0f;
    t->releaseTime = 1000.0f;
    t->releaseNumber = 0;
    if (tune) tune(*t);
    if (orientation) {
      // The turn has to be in the transform before the fixup passes: the turned-node test reads
      // the area straight after Make, with no Update in between.
      s->transform->flags.orientation = 1;
      for (int i = 0; i < 4; ++i) s->transform->orientation[i] = orientation[i];
    }
    s->duration = 1000.0f;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    s->SwitchOn();
    return s;
  }
  /// Particle i alive at (x, y, z) with that size and life (of a start life of 10).
  static void Live(CFWorldNodeParticleSystem* s, int i, float x, float y, float z, float size = 2.0f, float life = 5.0f) {
    // Writes the particle directly and checks no bounds, so i must be below the count given to
    // Make. A life of 0 counts as dead, and particles a test never passes here stay dead too.
    _TFParticle& p = s->particles[i];
    p.position[0] = x, p.position[1] = y, p.position[2] = z, p.position[3] = 1.0f;
    p.size = size, p.life = life, p.startLife = 10.0f, p.angle = 0.0f;
  }
  /// A loaded 16 x 16 texture client: an opaque disc on a clear ground.
  CFTextureResource* Disc() {
    qftools::TextureDesc d;
    d.format = qftools::kTexRGBA8;
    qftools::RgbaImage im = qftools::MakeImage(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The centre of 16 pixels lies at 7.5. Pixel (1, 7) gives 42.25 + 0.25 = 42.5, under 49,
        // and is opaque; (0, 7) gives 56.5 and is clear, so the disc stops short of the border.
        const float dx = (float)x - 7.5f, dy = (float)y - 7.5f;
        im.Set(x, y, dx * dx + dy * dy < 49.0f ? 0xFFFFFFFFu : 0xFFFFFF00u);
      }
    d.frames.push_back(im);
    auto* t = new ("File", 0, 0x1001) CFTextureResource(0, 0xD15Cu + (unsigned)textures_.size());
    t->texturePtr = texfix::HeapTexture(d);
    t->noofFrames = 1;
    textures_.push_back(t);
    return t;
  }
  /// The alpha-compare references written before a draw (the last one counts).
  static int AlphaRef(const Prim& p) {
    // Stays -1 when no word addresses register 0xF3. The top byte of a word is the register and
    // the low byte the reference: a word ending in 0x3C gives 60.
    int ref = -1;
    for (unsigned int w : p.bp)
      if ((w >> 24) == 0xF3) ref = (int)(w & 0xFF);
    return ref;
  }
  int count_ = 0;
  std::vector<CFTextureResource*> textures_;
};

}  // namespace

// Each row updates only its own new system, so the earlier rows' systems add no hits. Body and
// particle share y 3 and z 4, which leaves x as the whole distance: 12 is more than 10 + 1 and
// misses. At 58 the body reaches down to 48 and overlaps the area; at 70 it reaches only to 60 and
// does not, though the particle sits right on it.
TEST_F(DangerousParticles, OnlyALivingParticleTouchingTheBodyInsideTheAreaHurtsAndTheNotDangerousKindNever) {
  const struct Row {
    const char* what;
    EPSEDangerousParticleTestType type;
    float playerX;        // the area spans -50 .. 50; the body's radius is 10
    float particleX;      // the particle's size is 2: it touches within 11
    float life;
    size_t hits;
  } rows[] = {
      {"touching, inside the area", EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK, 0.0f, 5.0f, 5.0f, 1},
      {"the body overlapping the area's edge", EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK, 58.0f, 60.0f, 5.0f, 1},
      {"the body beyond the area", EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK, 70.0f, 70.0f, 5.0f, 0},
      {"inside the area, the particle out of reach", EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK, 0.0f, 12.0f, 5.0f, 0},
      {"a dead particle", EPSEDANGEROUS_PARTICLE_TEST_TYPE_DISTANCE_CHECK, 0.0f, 0.0f, 0.0f, 0},
      {"the kind that never hurts", EPSEDANGEROUS_PARTICLE_TEST_TYPE_NOT_DANGEROUS, 0.0f, 0.0f, 5.0f, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFxDangerousParticle* s = Make(1, [&](CECDangerousParticleSystem& t) {
      t.dangerTestType = r.type;
      t.particlesToSkip = 0;
    });
    PlacePlayer(r.playerX, 3.0f, 4.0f);
    Live(s, 0, r.particleX, 3.0f, 4.0f, 2.0f, r.life);
    // The player outlives the rows, so the hits of the row before would be counted again.
    player->hits.clear();
    s->Update();
    ASSERT_EQ(player->hits.size(), r.hits);
    if (r.hits) {
      const auto& h = player->hits[0];
      EXPECT_EQ(h.type, EPSEHIT_TYPE_ENEMY_GENERAL);
      EXPECT_EQ(h.damage, 1.0f);
      // The emitter at the origin points along +z: the nearest point of its axis to (x, 3, 4).
      EXPECT_NEAR(h.impact[0], 0.0f, 1e-5f);
      EXPECT_NEAR(h.impact[1], 0.0f, 1e-5f);
      EXPECT_NEAR(h.impact[2], 4.0f, 1e-5f);
    }
  }
}

// The step is particlesToSkip + 1, and the index reached, less the particle count once, is where
// the next call starts. With 4 particles and 1 skipped, a call tests 0 and 2, reaches 4 and starts
// again at 0, hence 2 hits each time. With 3 particles and 4 skipped, 0 + 5 - 3 = 2 comes next,
// then 2 + 5 - 3 = 4, which lies past the end and tests nothing.
TEST_F(DangerousParticles, EveryStepThParticleIsTestedAndTheNextFrameGoesOnWhereTheLastStopped) {
  const struct Row {
    const char* what;
    int particles, skip;
    std::vector<int> hitsPerFrame;
  } rows[] = {
      {"nothing skipped: all of them every frame", 3, 0, {3, 3, 3}},
      {"one skipped", 4, 1, {2, 2, 2}},
      {"more skipped than there are", 3, 4, {1, 1, 0, 1, 0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFxDangerousParticle* s = Make(r.particles, [&](CECDangerousParticleSystem& t) { t.particlesToSkip = (unsigned char)r.skip; });
    // All particles lie on one spot within the player's reach, so the number of hits equals the
    // number of particles tested.
    for (int i = 0; i < r.particles; ++i) Live(s, i, 0.0f, 0.0f, 0.0f, 2.0f, 50.0f);
    for (size_t f = 0; f < r.hitsPerFrame.size(); ++f) {
      player->hits.clear();
      s->DistanceCheck();
      EXPECT_EQ((int)player->hits.size(), r.hitsPerFrame[f]) << "frame " << f;
    }
  }
  // The 3-with-4-skipped walk: 0, 2, (nothing: 4 lowered to 1), 1, (nothing: 3 lowered to 0), 0.
  CFxDangerousParticle* s = Make(3, [](CECDangerousParticleSystem& t) { t.particlesToSkip = 4; });
  const int starts[] = {0, 2, 4, 1, 3, 0};
  for (int start : starts) {
    // The start is read before the call that moves it on. No particle is made alive for this walk:
    // the index advances over dead ones just the same.
    EXPECT_EQ(s->m_nCheckParticle, start);
    s->DistanceCheck();
  }
}

TEST_F(DangerousParticles, ATurnedNodesAreaIsTheBoxSpannedByItsTwoTurnedCorners) {
  const float half = 0.38268343f, c = 0.9238795f;  // 45 degrees about y
  const float q[4] = {0.0f, half, 0.0f, c};
  CFxDangerousParticle* s = Make(1, [](CECDangerousParticleSystem& t) {
    t.testBoundingBox[0] = 100.0f, t.testBoundingBox[1] = 20.0f, t.testBoundingBox[2] = 100.0f;
  }, nullptr, q);
  // Two opposite corners are turned with x' = (x - z) * 0.7071 and z' = (x + z) * 0.7071, so (-50,
  // -50) goes to x 0 and z -70.71. The turn is about y, so the -10 and 10 there stay.
  const Util_CBox& b = s->m_xTestArea;
  // The corners (-50, -10, -50) and (50, 10, 50) turn onto x = 0: the area is flat in x, although the
  // turned box itself reaches 70.7 either way in x and z.
  EXPECT_NEAR(b.m_minPos[0], 0.0f, 1e-3f);
  EXPECT_NEAR(b.m_maxPos[0], 0.0f, 1e-3f);
  EXPECT_NEAR(b.m_minPos[1], -10.0f, 1e-4f);
  EXPECT_NEAR(b.m_maxPos[1], 10.0f, 1e-4f);
  EXPECT_NEAR(b.m_minPos[2], -70.71068f, 1e-3f) << "min and max put in order";
  EXPECT_NEAR(b.m_maxPos[2], 70.71068f, 1e-3f);
}

TEST_F(DangerousParticles, WithoutAPlayerTheTestIsSkipped) {
  CFxDangerousParticle* s = Make(1);
  Live(s, 0, 0.0f, 0.0f, 0.0f);
  g_globalData.m_axMainCharacters[0] = nullptr;
  s->Update();
  EXPECT_EQ(s->m_nCheckParticle, 0);
  // The global outlives this test, so the entry is put back.
  g_globalData.m_axMainCharacters[0] = player;
  EXPECT_TRUE(player->hits.empty());
}

TEST_F(DangerousParticles, TheSaveRecordRoundTripsTheNodeAndEffectStateAndItsPosition) {
  CFxDangerousParticle* s = Make(1);
  s->transform->position[0] = 120.0f, s->transform->position[1] = -40.0f, s->transform->position[2] = 8.0f;
  s->duration = 7.5f, s->restartTime = 2.25f;
  s->SetFlag(FEFFECTFLAG_RESTART, 1);
  const unsigned int nodeFlags = s->nodeFlags.allFlags, effectFlags = s->effectFlags;
  std::vector<char> buffer(64, 0);
  char* cursor = buffer.data();
  // The save functions find the buffer through this pointer to a cursor and move the cursor on by
  // what they write or read, which is how the record's size is measured.
  g_ppSaveDataPos = &cursor;
  EXPECT_EQ(s->UserFunction1(nullptr), 0);
  EXPECT_EQ(cursor - buffer.data(), 24) << "flags, flags, two floats and a short vector";
  // The values checked below are spoiled before the read, so a match can come from the record
  // alone.
  s->nodeFlags.visible = 0;
  s->effectFlags = 0, s->duration = 0.0f, s->restartTime = 0.0f;
  s->transform->position[0] = s->transform->position[1] = s->transform->position[2] = 0.0f;
  cursor = buffer.data();
  EXPECT_EQ(s->UserFunction2(nullptr), 0);
  EXPECT_EQ(cursor - buffer.data(), 24);
  EXPECT_EQ(s->nodeFlags.allFlags, nodeFlags);
  EXPECT_EQ(s->effectFlags, effectFlags);
  EXPECT_EQ(s->duration, 7.5f);
  EXPECT_EQ(s->restartTime, 2.25f);
  EXPECT_NEAR(s->transform->position[0], 120.0f, 0.05f);
  EXPECT_NEAR(s->transform->position[1], -40.0f, 0.05f);
  EXPECT_NEAR(s->transform->position[2], 8.0f, 0.05f);
  // A record cut short is refused and leaves the node alone.
  const char* savedEnd = g_pSaveDataRecordEnd;
  cursor = buffer.data();
  // Half of the 24 bytes. The buffer still holds the duration of 7.5, so reading it in spite of
  // the short end would replace the 1.0 set below.
  g_pSaveDataRecordEnd = buffer.data() + 12;
  s->duration = 1.0f;
  s->UserFunction2(nullptr);
  EXPECT_EQ(s->duration, 1.0f);
  // Both are globals, and the cursor is a local of this test: a pointer left behind would dangle.
  g_pSaveDataRecordEnd = savedEnd;
  g_ppSaveDataPos = nullptr;
}

// --- Clouds -------------------------------------------------------------------------------------------

TEST_F(DangerousParticles, AFadingPuffShrinksOrWithThresholdsKeepsItsSizeAndFadesByAlphaUnderAlphaTests) {
  // At a life of 0.5 and a fade-out of 1.0 the factor is one half. With thresholds off, the half
  // side of 2 shrinks to 1 and alpha stays 127. With them on, the half side stays 2 and alpha
  // becomes 127 * 0.5 = 63.5, cut to 63. An outlineRef of -1 means that the row leaves the
  // outline's reference unchecked.
  const struct Row {
    const char* what;
    int threshold;
    float halfSize;
    int alpha, outlineRef, innerRef;
  } rows[] = {
      {"thresholds off", 0, 1.0f, 127, -1, 125},
      {"thresholds on", 1, 2.0f, 63, 15, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(1, [&](CECCloudParticleEffect& t) {
      t.alphaThresholdOnOff = (char)r.threshold;
      t.particleFadeOut = 1.0f;
      t.allowUFlip = t.allowVFlip = 0;
    });
    Live(cloud, 0, 0.0f, 2.0f, 20.0f, 2.0f, 0.5f);  // half way through its fade-out
    const std::vector<Prim> prims = Rendered(cloud);
    ASSERT_EQ(prims.size(), 2u) << "the outline and the inner pass; no line texture";
    for (const Prim& p : prims) {
      ASSERT_EQ(p.vertices.size(), 4u);
      EXPECT_EQ(p.vertices[0].rgba[3], r.alpha);
      float far = 0.0f;
      for (const _TBPrimVertex& v : p.vertices) far = fmaxf(far, fabsf(v.y - 2.0f));
      EXPECT_NEAR(far, r.halfSize, 1e-3f) << "the square's half side";
    }
    // The display doubles a reference of the 0..127 scale into the compare's 0..255.
    if (r.outlineRef >= 0) {
      EXPECT_EQ(AlphaRef(prims[0]), 2 * r.outlineRef);
    }
    EXPECT_EQ(AlphaRef(prims[1]), 2 * r.innerRef);
  }
}

TEST_F(DangerousParticles, TheInnerPassWidensItsCoordinatesByTheOutlineAndKeepsTheFlips) {
  // Each unit of thickness pushes both ends out by 0.03: at 2, the range 0..1 becomes -0.06..1.06.
  // A flip swaps the ends, so the first vertex starts from 0 instead of 1 and moves to -0.03 at a
  // thickness of 1.
  const struct Row {
    const char* what;
    float thickness;
    int uFlip, vFlip;
    float u0, v0;  // the first vertex's
  } rows[] = {
      {"no outline", 0.0f, 0, 0, 1.0f, 1.0f},
      {"an outline of 1", 1.0f, 0, 0, 1.03f, 1.03f},
      {"flipped in u", 1.0f, 1, 0, -0.03f, 1.03f},
      {"flipped in v", 2.0f, 0, 1, 1.06f, -0.06f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(
        1, [&](CECCloudParticleEffect& t) { t.outlineThickness = r.thickness; });
    // Set after Make, since the random flips are drawn inside Make and would overwrite these.
    cloud->m_axFlags[0].m_boUFlip = (unsigned)r.uFlip, cloud->m_axFlags[0].m_boVFlip = (unsigned)r.vFlip;
    Live(cloud, 0, 0.0f, 2.0f, 20.0f);
    const std::vector<Prim> prims = Rendered(cloud);
    ASSERT_EQ(prims.size(), 2u);
    // A quad goes out as its vertices 1, 3, 2, 0: the sprite's first corner is the fourth sent.
    const _TBPrimVertex& outline = prims[0].vertices[3];
    EXPECT_EQ(outline.u, r.uFlip ? 0.0f : 1.0f) << "the outline keeps 0..1";
    EXPECT_EQ(outline.v, r.vFlip ? 0.0f : 1.0f);
    EXPECT_NEAR(prims[1].vertices[3].u, r.u0, 1e-5f);
    EXPECT_NEAR(prims[1].vertices[3].v, r.v0, 1e-5f);
    EXPECT_NEAR(prims[1].vertices[1].u, 1.0f - r.u0, 1e-5f) << "the opposite corner";
    EXPECT_NEAR(prims[1].vertices[1].v, 1.0f - r.v0, 1e-5f);
  }
}

// The puffs stand 10 apart in x, so a quad's mean x names its index: 40 is puff 4. With a step of
// 4, the multiples among six puffs are 4 and 0. Zero needs a row of its own because index % 0 is
// undefined.
TEST_F(DangerousParticles, InteriorLinesGoOnEveryStepThPuffAndAStepOfZeroSelectsIndexZeroAlone) {
  CFTextureResource* lines = Disc();
  const struct Row {
    int step;
    std::vector<int> indices;  // of the puffs carrying lines, highest first
  } rows[] = {{1, {5, 4, 3, 2, 1, 0}}, {4, {4, 0}}, {0, {0}}, {3, {3, 0}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.step);
    auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(6, [&](CECCloudParticleEffect& t) {
      t.interiorDetailStep = (unsigned char)r.step;
      t.interiorLineTexture.clientPtr = lines;
      t.allowUFlip = t.allowVFlip = 0;
    });
    for (int i = 0; i < 6; ++i) Live(cloud, i, 10.0f * (float)i, 2.0f, 50.0f);
    const std::vector<Prim> prims = Rendered(cloud);
    ASSERT_EQ(prims.size(), 3u);
    ASSERT_EQ(prims[2].vertices.size(), 4 * r.indices.size());
    for (size_t k = 0; k < r.indices.size(); ++k) {
      float cx = 0.0f;
      for (int c = 0; c < 4; ++c) cx += prims[2].vertices[4 * k + c].x / 4.0f;
      EXPECT_NEAR(cx, 10.0f * (float)r.indices[k], 1e-3f) << k;
    }
  }
  auto* bare = Make<CCloudParticleEffect, CECCloudParticleEffect>(2, [&](CECCloudParticleEffect& t) {
    t.interiorLineTexture.clientPtr = nullptr;
  });
  Live(bare, 0, 0.0f, 2.0f, 50.0f);
  EXPECT_EQ(Rendered(bare).size(), 2u) << "no line texture, no lines";
}

TEST_F(DangerousParticles, FlipsAreDrawnOnlyWhenAllowedAndOnlyThe250HighestPuffsAreDrawn) {
  for (int allow : {0, 1}) {
    SCOPED_TRACE(allow);
    // The same seed goes in before each of the two systems, so their generator states can be
    // compared. The plain system shows what 8 particles draw without flips.
    bmVanillaSRand(99);
    auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(
        8, [&](CECCloudParticleEffect& t) { t.allowUFlip = t.allowVFlip = (char)allow; });
    const unsigned int after = bHoldRand;
    bmVanillaSRand(99);
    auto* plain = Make<CFxDangerousParticle>(8);
    (void)plain;
    EXPECT_EQ(after == bHoldRand, !allow) << "random numbers only for the flips allowed";
    int flipped = 0;
    for (int i = 0; i < 8; ++i) flipped += cloud->m_axFlags[i].m_boUFlip + cloud->m_axFlags[i].m_boVFlip;
    if (!allow) {
      EXPECT_EQ(flipped, 0);
    }
  }
  auto* crowd = Make<CCloudParticleEffect, CECCloudParticleEffect>(260);
  for (int i = 0; i < 260; ++i) Live(crowd, i, (float)i, 2.0f, 500.0f, 0.5f);
  const std::vector<Prim> prims = Rendered(crowd);
  ASSERT_EQ(prims.size(), 2u);
  // 250 quads of 4 vertices. The last starts at vertex 249 * 4 = 996 and is puff 259 - 249 = 10,
  // so 0 to 9 are dropped.
  ASSERT_EQ(prims[0].vertices.size(), 1000u);
  float first = 0.0f, last = 0.0f;
  for (int c = 0; c < 4; ++c) first += prims[0].vertices[c].x / 4.0f, last += prims[0].vertices[996 + c].x / 4.0f;
  EXPECT_NEAR(first, 259.0f, 1e-3f) << "from the highest index down";
  EXPECT_NEAR(last, 10.0f, 1e-3f) << "the ten lowest are left out";
}

TEST_F(DangerousParticles, ACloudOfNoLivingPuffsDrawsAndTouchesNothing) {
  // 0 is a system without particles, 3 one whose particles exist but are all dead; both have to
  // draw nothing.
  for (int n : {0, 3}) {
    SCOPED_TRACE(n);
    auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(n);
    world->sharedVerts3D.Flip();
    dtest::Capture c(1 << 16);
    cloud->Render_Foreground(nullptr);
    c.End();
    EXPECT_TRUE(effecttest::Draws(c).empty());
    EXPECT_TRUE(player->hits.empty());
    cloud->Update();
  }
}

TEST_F(DangerousParticles, GoldenOutlinedPuffs) {
  CFTextureResource* disc = Disc();
  // Seeded before Make, which draws the flips; otherwise the picture could change from run to run.
  bmVanillaSRand(5);
  auto* cloud = Make<CCloudParticleEffect, CECCloudParticleEffect>(5, [&](CECCloudParticleEffect& t) {
    t.innerTexture.clientPtr = t.outlineTexture.clientPtr = t.interiorLineTexture.clientPtr = disc;
    t.outlineColour = TFColour{20, 10, 60, 255};
    // At 0.03 a unit the inner coordinates run from -0.24 to 1.24, so the inner disc comes out 1 /
    // 1.48, about 0.68, of the outline's size and leaves a rim.
    t.outlineThickness = 8.0f;
    t.startColour = TFColour{250, 250, 250, 255};
    t.interiorDetailStep = 2;
  });
  const float xs[5] = {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f};
  for (int i = 0; i < 5; ++i) Live(cloud, i, xs[i], 2.0f + (float)(i % 2), 20.0f, 1.5f + 0.25f * (float)i);
  bdFlip(30, 60, 110, 127, 0);
  camera->SetupView(nullptr);
  world->sharedVerts3D.Flip();
  cloud->Render_Foreground(nullptr);
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("Effects", "cloud_puffs", dir_);
}
