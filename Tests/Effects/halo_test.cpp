// Halos and projectile trails: the halo's colour cycles (none, strobes, an instant switch), the
// running stagger, facing and distance fades, the batch (shared draws, flushes, no batch open), and the
// trail's first frame and length limit.
#include <math.h>

#include "Effects/FxHalo.h"
#include "Effects/FxProjectileTrail.h"
#include "bMaths/quat.h"
#include "effect_support.h"
#include "qexp_HaloEffect.h"
#include "qexp_ProjectileTrailEffect.h"

namespace {

const TFColour kMain = {100, 10, 20, 127}, kSecond = {5, 90, 40, 60};

bool Same(const TFColour& a, const TFColour& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class Halos : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    CFxHalo::s_fStaggerFraction = 0.0f;
  }
  /// A halo 500 ahead of the camera with its own tuning (or the one given), set by the caller and
  /// then fixed up.
  CFxHalo* Halo(void (*tune)(CECHaloEffect*), CECHaloEffect* shared = nullptr, float x = 0.0f) {
    const float at[3] = {x, 2.0f, 500.0f};
    CFxHalo* h = Add(new ("File", 0, 0x1001) CFxHalo(), "halo", at);
    if (shared) {
      if (h->entityClass) h->entityClass->Release();
      shared->AddRef();
      h->entityClass = shared;
    } else {
      CECHaloEffect* t = Tune<CECHaloEffect>(h);
      t->randomFadeDirection = 0;
      t->mainColour = kMain, t->secondColour = kSecond;
      if (tune) tune(t);
    }
    h->PostLoadFixup(world, 0);
    return h;
  }
  /// The draws of one batch around the halos' drawing.
  std::vector<effecttest::Prim> Batch(std::initializer_list<CFxHalo*> halos) {
    world->sharedVerts3D.Flip();
    dtest::Capture c(1 << 20);
    CFxHalo::RenderCallback_StartBatch(world, nullptr);
    for (CFxHalo* h : halos) h->Render_Foreground(nullptr);
    CFxHalo::RenderCallback_EndBatch(world, nullptr);
    c.End();
    return effecttest::Draws(c);
  }
};

TEST_F(Halos, TheColourCyclesAsTheirFluxSays) {
  // The strobes by the timer at the frame: an interval of 1.5 s has slots of 0.1 s, on in the first and
  // the third; the port strobe's timer starts a third early and its first on slot (k truncated to 0)
  // takes in the last fifteenth before 0. An interval of 0 or below has no slots: the main colour.
  const struct {
    const char* what;
    int flux;
    float interval;
    float timer;
    bool main;
  } strobes[] = {
      {"starboard, first slot", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 1.5f, 0.05f, true},
      {"starboard, second slot", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 1.5f, 0.15f, false},
      {"starboard, third slot", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 1.5f, 0.25f, true},
      {"starboard, fourth slot", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 1.5f, 0.35f, false},
      {"starboard, last slot", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 1.5f, 1.45f, false},
      {"port, the fifteenth before 0", EPSEHALO_FLUX_WINGTIP_STROBE_PORT, 1.5f, -0.05f, true},
      {"port, two fifteenths before 0", EPSEHALO_FLUX_WINGTIP_STROBE_PORT, 1.5f, -0.15f, false},
      {"port, third slot", EPSEHALO_FLUX_WINGTIP_STROBE_PORT, 1.5f, 0.25f, true},
      {"interval 0", EPSEHALO_FLUX_WINGTIP_STROBE_STARBOARD, 0.0f, 0.15f, true},
      {"interval below 0", EPSEHALO_FLUX_WINGTIP_STROBE_PORT, -1.0f, 0.15f, true},
  };
  for (const auto& c : strobes) {
    SCOPED_TRACE(c.what);
    static int flux;
    static float interval;
    flux = c.flux, interval = c.interval;
    CFxHalo* h = Halo([](CECHaloEffect* t) { t->flux = (EPSEHaloFlux)flux, t->interval = interval; });
    if (c.flux == EPSEHALO_FLUX_WINGTIP_STROBE_PORT) {
      EXPECT_FLOAT_EQ(h->m_timer, -c.interval / 3.0f);
    }
    h->m_timer = c.timer;
    Step(h, 1, 0.001f);
    EXPECT_TRUE(Same(h->m_mixedColour, c.main ? kMain : kSecond));
  }

  // No flux: the main colour, and the timer stands.
  CFxHalo* none = Halo([](CECHaloEffect* t) { t->mainColour = {1, 2, 3, 4}; });
  Step(none, 30, 0.05f);
  EXPECT_TRUE(Same(none->m_mixedColour, {1, 2, 3, 4}));
  EXPECT_EQ(none->m_timer, 0.0f);

  // A fade time of 0 switches at each phase change, every 0.2 s (frames of 0.03 s): the first change
  // turns the direction to the main colour, the second to the second colour, the third back.
  CFxHalo* instant = Halo([](CECHaloEffect* t) { t->flux = EPSEHALO_FLUX_FADE, t->interval = 0.2f, t->fadeTime = 0.0f; });
  for (int f = 0; f < 22; ++f) {
    Step(instant, 1, 0.03f);
    EXPECT_TRUE(Same(instant->m_mixedColour, f >= 14 && f < 21 ? kSecond : kMain)) << "frame " << f;
  }
}

TEST_F(Halos, HalosOfOneClassStartStaggeredAndTheRunningStaggerWraps) {
  CFxHalo* first = Halo([](CECHaloEffect* t) {
    t->flux = EPSEHALO_FLUX_FADE, t->interval = 2.0f, t->staggerFractionIncrement = 0.25f;
  });
  CFxHalo* second = Halo(nullptr, static_cast<CECHaloEffect*>(first->entityClass));
  EXPECT_FLOAT_EQ(first->m_timer, 0.5f);
  EXPECT_FLOAT_EQ(second->m_timer - first->m_timer, 0.5f) << "a quarter interval apart";
  CFxHalo::s_fStaggerFraction = 0.9f;
  CFxHalo* third = Halo(nullptr, static_cast<CECHaloEffect*>(first->entityClass));
  EXPECT_NEAR(CFxHalo::s_fStaggerFraction, 0.15f, 1e-6f);
  EXPECT_NEAR(third->m_timer, 0.3f, 1e-6f);
}

TEST_F(Halos, FacingAndDistanceSetTheSizeAndStrength) {
  // The camera looks down +z: a halo turned half round faces it, a quarter round is seen edge on.
  const struct {
    const char* what;
    float yTurn;
    float sqrDistance;
    bool drawn;
    float halfSize;
    int alpha;
  } cases[] = {
      {"seen from behind", 0.0f, 0.0f, false, 0, 0},
      {"face on", 3.14159265f, 0.0f, true, 100.0f, 127},
      {"all but edge on", 1.5717964f, 0.0f, true, 50.05f, 0},
      {"at the start of the fade", 3.14159265f, 5000.0f * 5000.0f, true, 100.0f, 127},
      // Squared distances: (56.25e6 - 25e6) / (100e6 - 25e6) of the way, strength 0.583.
      {"inside the fade", 3.14159265f, 7500.0f * 7500.0f, true, 100.0f, 74},
      {"beyond the end of the fade", 3.14159265f, 10001.0f * 10001.0f, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFxHalo* h = Halo([](CECHaloEffect* t) { t->directionalLocalZAxis = 1; });
    bmVanillaQuatYRotation(h->transform->orientation, c.yTurn);
    h->pollFlags.testVisibility = c.sqrDistance > 0.0f;
    h->sqrCurRenderDistance = c.sqrDistance;
    const std::vector<effecttest::Prim> draws = Batch({h});
    if (!c.drawn) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    float xs[4];
    for (int i = 0; i < 4; ++i) xs[i] = draws[0].vertices[i].x;
    EXPECT_NEAR(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4), 2.0f * c.halfSize, 0.01f);
    EXPECT_NEAR(draws[0].vertices[0].rgba[3], c.alpha, 1);
  }
}

TEST_F(Halos, EqualTextureAndBlendShareOneDrawAndAChangeFlushes) {
  auto* a = Halo(nullptr, nullptr, -100.0f);
  auto* b = Halo(nullptr, nullptr, 0.0f);
  auto* additive = Halo([](CECHaloEffect* t) { t->alphaBlendMode = EPSEALPHABLENDMODE_ADDITIVE; }, nullptr, 100.0f);
  const std::vector<effecttest::Prim> draws = Batch({a, b, additive});
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertices.size(), 8u) << "the first two halos in one draw";
  EXPECT_EQ(draws[1].vertices.size(), 4u);
  EXPECT_EQ(CFxHalo::s_verts, nullptr) << "the end leaves no room";
}

TEST_F(Halos, AHaloWithNoOpenBatchDrawsNothing) {
  CFxHalo* h = Halo(nullptr);
  Batch({h});  // a batch has come and gone
  dtest::Capture c;
  h->Render_Foreground(nullptr);
  EXPECT_EQ(c.End(), 0u);
  EXPECT_EQ(CFxHalo::s_currVert, nullptr);
}

class ProjectileTrails : public effecttest::EffectTest {};

TEST_F(ProjectileTrails, NothingInTheFrameAfterResetAndNeverLongerThanTheMaximum) {
  const float at[3] = {0, 0, 0};
  auto* trail = Add(new ("File", 0, 0x1001) CFxProjectileTrail(), "trail", at);
  CECProjectileTrailEffect* t = Tune<CECProjectileTrailEffect>(trail);
  trail->PostLoadFixup(world, 0);
  trail->PostLoadFixup(world, fLastFixupPassNumber);
  trail->Reset();
  EXPECT_TRUE(Rendered(trail).empty()) << "the frame after the start";
  trail->transform->position[2] = 2.0f * t->maxTrailLength;
  trail->nextTransform->position[2] = 2.0f * t->maxTrailLength;
  const std::vector<effecttest::Prim> draws = Rendered(trail);
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 6u);
  const _TBPrimVertex& tail = draws[0].vertices[0];
  EXPECT_FLOAT_EQ(2.0f * t->maxTrailLength - tail.z, t->maxTrailLength);
  EXPECT_EQ(tail.rgba[3], 0) << "clear at the tail";
  EXPECT_EQ(draws[0].vertices[1].rgba[3], t->colour.a);
  EXPECT_NEAR(draws[0].vertices[1].x, t->trailWidth * 0.5f, 1e-4f);
}

}  // namespace
