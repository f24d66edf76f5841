// The spline particles: spawn points from the particle count, the walk past the spline's end with and
// without exact spacing, decals held level, dead decals left out, the node flags record, and the
// emitter's own place when there is no path or the spacing is no length.
#include <math.h>

#include <functional>

#include "../GameActions/script_support.h"
#include "Effects/CFxSplineParticleSystem.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineBase.h"
#include "effect_support.h"
#include "qexp_SplineParticleEffect.h"

namespace {

using effecttest::Prim;

// Each test starts with a fresh straight path along +x. A distance along it is also an x position,
// so the tests can read births as plain x values.
class SplineParticles : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    // 1000 units straight along +x at height 5 and depth 50.
    spline = Add(new ("File", 0, 0x1001) CSplineBase(), "path");
    gametest::StraightSpline(spline, {{0.0f, 5.0f, 50.0f}, {1000.0f, 5.0f, 50.0f}});
    // The bounds are filled in by hand because the system places its node at their centre: (0 +
    // 1000) / 2 = 500, checked in the first test.
    spline->bounds.xMin = 0.0f, spline->bounds.xMax = 1000.0f, spline->bounds.yMin = spline->bounds.yMax = 5.0f;
    spline->bounds.zMin = spline->bounds.zMax = 50.0f;
  }
  // The tuning callback runs after the defaults but before the fixup passes, so the spacing worked
  // out there already sees the tuned values. With path false the spline reference is left as the
  // entity class had it.
  CFxSplineParticleSystem* Make(const std::function<void(CECSplineParticleEffect&)>& tune = {}, bool path = true) {
    auto* s = Add(new ("File", 0, 0x1001) CFxSplineParticleSystem(), ("sparks" + std::to_string(n_++)).c_str());
    CECSplineParticleEffect* t = Tune<CECSplineParticleEffect>(s);
    effecttest::PlainParticles(t);
    t->noofParticles = 10;
    if (path) t->spline.nodeCrc = spline->crc, t->spline.nodePtr = spline;
    if (tune) tune(*t);
    s->duration = 1000.0f;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    return s;
  }
  /// Where the system's next particle is born (a particle born at the emitter, moved by the callback).
  static float Born(CFxSplineParticleSystem* s, float* y = nullptr) {
    // Calling the callback directly moves the system's walk on by one spawn point, so each call
    // uses one up and the order of calls matters. The upward speed of 3 is there for decals to
    // lose.
    _TFParticle p = {};
    for (int i = 0; i < 3; ++i) p.position[i] = s->transform->position[i];
    p.velocityPerSecond[1] = 3.0f;
    s->ParticleAddedCallback(&p);
    if (y) *y = p.velocityPerSecond[1];
    return p.position[0];
  }
  CSplineBase* spline = nullptr;
  int n_ = 0;
};

}  // namespace

TEST_F(SplineParticles, DensityZeroGivesOneSpawnPointAParticleAndTheyFollowEachOther) {
  CFxSplineParticleSystem* s = Make();
  // 1000 units shared among 10 particles gives 100 a step.
  EXPECT_EQ(s->m_fSpawnInterval, 100.0f);
  EXPECT_EQ(s->m_nNumIntervalsAlongSpline, 10);
  EXPECT_EQ(s->addParticleCallback, &CFxSplineParticleSystem::ParticleAddedCallbackStatic);
  EXPECT_EQ(s->transform->position[0], 500.0f) << "the node sits at the spline's centre";
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(Born(s), 100.0f * (float)i, 1e-3f) << i;
  // A density above zero replaces the particle count as the divisor: 1000 / 4 = 250. The expected
  // count is then 5, one more than the density, where the count of particles gave 10 for 10.
  CFxSplineParticleSystem* dense = Make([](CECSplineParticleEffect& t) { t.particleDensity = 4.0f; });
  EXPECT_EQ(dense->m_fSpawnInterval, 250.0f);
  EXPECT_EQ(dense->m_nNumIntervalsAlongSpline, 5);
}

TEST_F(SplineParticles, PastTheEndExactSpacingStartsAgainAtZeroAndOtherwiseTheOvershootCarriesOn) {
  // With births every 300, the one after 900 would land at 1200, beyond the end at 1000. Exact
  // spacing drops the extra 200 and restarts at 0, while free spacing keeps it and goes on at 200,
  // then 500.
  const struct Row {
    const char* what;
    int exact;
    float afterEnd;  // where the particle after the one at 900 is born, then the next
    float next;
  } rows[] = {{"exact spacing", 1, 0.0f, 300.0f}, {"free spacing", 0, 200.0f, 500.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFxSplineParticleSystem* s = Make([&](CECSplineParticleEffect& t) {
      t.particleDensity = 1000.0f / 300.0f;  // every 300
      t.exactSpacing = (char)r.exact;
    });
    ASSERT_NEAR(s->m_fSpawnInterval, 300.0f, 1e-3f);
    EXPECT_NEAR(Born(s), 0.0f, 1e-3f);
    EXPECT_NEAR(Born(s), 300.0f, 1e-3f);
    EXPECT_NEAR(Born(s), 600.0f, 1e-3f);
    EXPECT_NEAR(Born(s), 900.0f, 1e-3f);
    EXPECT_NEAR(Born(s), r.afterEnd, 1e-2f);
    EXPECT_NEAR(Born(s), r.next, 1e-2f);
  }
}

TEST_F(SplineParticles, DecalParticlesNeverMoveVerticallyAndDeadOnesAreNotDrawn) {
  CFxSplineParticleSystem* s = Make([](CECSplineParticleEffect& t) { t.drawAsDecals = 1; });
  float vy = 0.0f;
  Born(s, &vy);
  EXPECT_EQ(vy, 0.0f);
  CFxSplineParticleSystem* plain = Make();
  Born(plain, &vy);
  EXPECT_EQ(vy, 3.0f) << "ordinary particles keep their rise";

  ASSERT_NE(s->particles, nullptr);
  // Particles 0 to 2 are alive, 3 to 5 have a life of exactly 0 and 6 to 9 a negative one, so both
  // forms of dead are covered. Three living at four vertices each make the 12 expected below.
  for (int i = 0; i < s->noofParticles; ++i) {
    _TFParticle& p = s->particles[i];
    p.position[0] = 10.0f * (float)i, p.position[1] = 0.0f, p.position[2] = 50.0f;
    p.size = 2.0f, p.startLife = 1.0f, p.life = i < 3 ? 0.5f : (i < 6 ? 0.0f : -1.0f);
  }
  const std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices.size(), 12u) << "three living, the rest left out";
  for (const _TBPrimVertex& v : prims[0].vertices) EXPECT_NEAR(v.y, 0.0f, 1e-4f) << "flat on the ground";
}

TEST_F(SplineParticles, TheNodeFlagsRecordRoundTrips) {
  CFxSplineParticleSystem* s = Make();
  s->nodeFlags.visible = 0, s->nodeFlags.enabled = 1;
  const unsigned int flags = s->nodeFlags.allFlags;
  std::vector<char> buffer(16, 0);
  char* cursor = buffer.data();
  // The save functions move the cursor through this global pointer to a local variable, so it has
  // to be cleared before the test returns.
  g_ppSaveDataPos = &cursor;
  s->UserFunction1(nullptr);
  EXPECT_EQ(cursor - buffer.data(), 4);
  // Both flags are turned over between writing and reading, so the comparison can hold only if the
  // read puts them back.
  s->nodeFlags.visible = 1, s->nodeFlags.enabled = 0;
  cursor = buffer.data();
  s->UserFunction2(nullptr);
  EXPECT_EQ(cursor - buffer.data(), 4);
  EXPECT_EQ(s->nodeFlags.allFlags, flags);
  g_ppSaveDataPos = nullptr;
}

TEST_F(SplineParticles, WithoutAPathParticlesAreBornAtTheEmitterAndASpacingOfNoLengthBecomesTheSplines) {
  CFxSplineParticleSystem* lost = Make({}, false);
  lost->transform->position[0] = 42.0f;
  EXPECT_EQ(Born(lost), 42.0f) << "an unresolved spline";
  // The length must be zero during the fixup and the birth, and is put back before the rows below,
  // which need the 1000 units again.
  spline->length = 0.0f;
  CFxSplineParticleSystem* flat = Make();
  flat->transform->position[0] = 7.0f;
  EXPECT_EQ(Born(flat), 7.0f) << "a spline of no length";
  spline->length = 1000.0f;
  // Dividing 1000 by these gives no usable step: by 0 particles nothing finite, by -2 a negative
  // step, by infinity a step of 0. Each has to fall back to the full length with one interval.
  const struct Row {
    const char* what;
    int particles;
    float density;
  } rows[] = {{"no particles", 0, 0.0f}, {"a density below 0", 10, -2.0f}, {"a density of no spacing", 10, INFINITY}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFxSplineParticleSystem* s = Make([&](CECSplineParticleEffect& t) {
      t.noofParticles = r.particles;
      t.particleDensity = r.density;
    });
    EXPECT_EQ(s->m_fSpawnInterval, 1000.0f);
    EXPECT_EQ(s->m_nNumIntervalsAlongSpline, 1);
    EXPECT_NEAR(Born(s), 0.0f, 1e-3f);
    EXPECT_NEAR(Born(s), 1000.0f, 1e-3f) << "the one spawn point and the end, no endless walk";
  }
}
