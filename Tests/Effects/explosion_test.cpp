// The explosion: its length by radius, scale and speed, staying idle until started, the ground glow
// over ground and over nothing, the camera shake by range, the bounds with and without streakers, new
// values for every explosion after the first, the smoke's first frame, the streakers' trail and head
// qualities, the smoke turning once a frame, and the counts from the script.
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/FxExplosion.h"
#include "feCore/CFCameraContext.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qexp_ExplosionEffect.h"
#include "qfsimworld.h"

namespace {

/// A camera context that keeps the last wobble asked of it.
class WobbleRecorder : public CFCameraContext {
 public:
  WobbleRecorder() : CFCameraContext("CFCameraContext") {}
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    // The four arguments go into one float array in the order of the signature, so style becomes
    // 3.0 for 3 and is compared as a float.
    ++calls;
    last[0] = amplitude, last[1] = duration, last[2] = (float)style, last[3] = wobblesPerSec;
  }
  // The count shows whether last means anything. The values of an earlier wobble stay in last when
  // the count is set back to 0.
  int calls = 0;
  float last[4] = {};
};

// Make stops short of starting the explosion, so each test picks its own moment for SwitchOn or
// Explode and can look at the state between fix-up and start.
class Explosions : public bursttest::BurstTest {
 protected:
  /// An explosion at the place, tuned (no shake unless asked), fixed up and not started.
  CFxExplosion* Make(const std::function<void(CECExplosionEffect&)>& tune = {}, const float* at = nullptr) {
    const float origin[3] = {0.0f, 0.0f, 1000.0f};
    CFxExplosion* e = Add(new ("File", 0, 0x1001) CFxExplosion(), "explosion", at ? at : origin);
    CECExplosionEffect* t = Tune<CECExplosionEffect>(e);
    // The shake is cleared before the test's own tuning runs, so a test that wants it can still
    // turn it on.
    t->cameraShake = 0;
    if (tune) tune(*t);
    e->duration = 100.0f;  // longer than any explosion here: the base's shut-down would restart the clock
    // The fix-up comes after all tuning because it already uses the values: with numParticles at
    // -3 the particle array is null as soon as Make returns.
    e->PostLoadFixup(world, fFirstFixupPassNumber);
    return e;
  }
  /// Updates at 60 Hz until the explosion finishes; the seconds it ran (0 after 1000 frames).
  float RunToEnd(CFxExplosion* e) {
    // Frames count from 1, so the update that finishes the explosion is part of the time. The
    // limit of 1000 frames is about 16.7 seconds, well over the longest expected run of 5, and a
    // result of 0 therefore means it never finished.
    for (int frame = 1; frame <= 1000; ++frame) {
      e->Update();
      if (e->Flag(FEFFECTFLAG_FINISHED)) return (float)frame / 60.0f;
    }
    return 0.0f;
  }
  // Fire and streakers go, smoke stays, and so does the glow, which is why tests using this expect
  // two primitives from a drawing.
  static void OnlySmoke(CECExplosionEffect& t) { t.enableStreakers = t.enableFire = 0; }
};

}  // namespace

TEST_F(Explosions, ItLastsTwoAndAHalfScaledSecondsByRadiusScaleAndSpeed) {
  // The rows follow 2.5 * radius / 500 / speed: radius 1000 gives 5 seconds, and speed 2 gives
  // 1.25. The fourth row shows that the node's scale doubles the raw radius to 1000 but does not
  // lengthen the explosion.
  const struct {
    float radius, scale, speed, seconds;
  } rows[] = {{500, 1, 1, 2.5f}, {1000, 1, 1, 5.0f}, {500, 1, 2, 1.25f}, {500, 2, 1, 2.5f}, {250, 1, 1, 1.25f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.radius);
    CFxExplosion* e = Make([&](CECExplosionEffect& t) { t.radius = r.radius, t.speedMultiplier = r.speed; });
    for (int i = 0; i < 3; ++i) e->transform->scale[i] = r.scale;
    // The scale was changed after the fix-up in Make, so the properties are worked out again
    // before the raw radius is read.
    e->ProcessProperties();
    EXPECT_FLOAT_EQ(e->m_fRawRadius, r.radius * r.scale);
    e->SwitchOn();
    // The end is seen only on whole frames, so the time may be off by one and a half frames, 0.025
    // seconds.
    EXPECT_NEAR(RunToEnd(e), r.seconds, 1.5f / 60.0f) << r.scale;
  }
}

TEST_F(Explosions, NeverSwitchedOnItNeitherAdvancesNorDraws) {
  CFxExplosion* e = Make();
  // Half a second of updates must leave both clocks at exactly 0, which is why they are compared
  // without a tolerance.
  Run(e, 30);
  EXPECT_EQ(e->timeRunningSeconds, 0.0f);
  EXPECT_EQ(e->m_fTimeRunning_scaled, 0.0f);
  EXPECT_TRUE(Drawn([&] { e->Render_Foreground(nullptr); }).empty());
}

TEST_F(Explosions, TheGroundGlowNeedsAHitAndFadesOutByOnePointThree) {
  // A ball whose top is the ground at y 0 under z 1000, and nothing under x 5000.
  CFWorldNodeSimulation simulation;
  ASSERT_TRUE(qftest::MakeSimulation(simulation.Simulation()));
  // The centre is 1000 below y 0 and the radius is 1000, so the top of the ball touches y 0 right
  // under the explosion.
  qftest::AddStaticSphere(simulation.Simulation(), 0.0f, -1000.0f, 1000.0f, 1000.0f);
  // The simulation has to be in the sector before SwitchOn, since whether there is ground below is
  // already settled when SwitchOn returns.
  simulation.fAttachToSector(sector);
  const float over[3] = {0.0f, 100.0f, 1000.0f}, beside[3] = {5000.0f, 100.0f, 1000.0f};
  // With smoke, fire and streakers off, a drawing holds just the ground glow and the glow, so the
  // two can be told apart by count and order.
  auto glow = [](CECExplosionEffect& t) { OnlySmoke(t), t.enableSmoke = 0, t.enableGroundGlow = 1; };
  CFxExplosion* nothing = Make(glow, beside);
  nothing->SwitchOn();
  EXPECT_EQ(nothing->m_boDrawGroundGlow, 0) << "a ray over empty space";

  CFxExplosion* e = Make(glow, over);
  e->SwitchOn();
  ASSERT_EQ(e->m_boDrawGroundGlow, 1);
  EXPECT_NEAR(e->m_vGroundPos[1], 0.0f, 1e-2f);
  EXPECT_NEAR(e->m_axGroundGlowVerts[0].y, 1.0f, 1e-2f) << "raised by 1";
  // The default radius of 500 times 1.8 is 900. The absolute value is taken because the first
  // corner may lie on either side.
  EXPECT_NEAR(fabsf(e->m_axGroundGlowVerts[0].x), 900.0f, 1.0f) << "1.8 radii";
  for (float seconds : {0.0f, 0.65f, 1.25f}) {
    SCOPED_TRACE(seconds);
    while (e->m_fTimeRunning_scaled < seconds) e->Update();
    const std::vector<qftest::StreamPrim> prims = Drawn([&] { e->Render_Foreground(nullptr); });
    ASSERT_EQ(prims.size(), 2u) << "the ground glow, then the glow";
    ASSERT_EQ(prims[0].verts.size(), 4u);
    // The expected alpha uses the explosion's own clock, not the sampled second, because the loop
    // above can overshoot by part of a frame. It runs from 127 at 0 through about 63 at 0.65 to
    // about 4 at 1.25, cut down to a whole number.
    const int alpha = (int)((1.0f - e->m_fTimeRunning_scaled / 1.3f) * 127.0f);
    for (const qftest::StreamVertex& v : prims[0].verts) EXPECT_EQ(v.rgba[3], alpha);
  }
  while (e->m_fTimeRunning_scaled <= 1.3f) e->Update();
  EXPECT_EQ(e->m_boDrawGroundGlow, 0);
  EXPECT_EQ(Drawn([&] { e->Render_Foreground(nullptr); }).size(), 1u) << "only the glow";
  // The simulation is a local of this test, so the sector must let go of it before it is
  // destroyed.
  simulation.fDetachFromSector();
}

TEST_F(Explosions, TheCameraShakesByItsDistanceWithinTheRange) {
  Level();
  WobbleRecorder context;
  context.activeCamera = camera;  // at (0, 2, 0)
  level->cameraContext = &context;
  // The amplitude is 20 * (1 - distance / range): 250 of 1000 leaves three quarters, 15. At
  // exactly the range it reaches 0 and no wobble is asked for. A range of 0 means no limit, so
  // 5000 away still gets the full 20.
  const struct {
    float range, distance, amplitude;  // amplitude 0: no wobble
  } rows[] = {{0, 5000, 20}, {1000, 250, 15}, {1000, 1000, 0}, {1000, 1500, 0}, {1000, 0, 20}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    context.calls = 0;
    // The height equals the camera's, so the distance between the two is simply the z value.
    const float at[3] = {0.0f, 2.0f, r.distance};
    CFxExplosion* e = Make([&](CECExplosionEffect& t) { t.cameraShake = 1, t.cameraShakeMaxRange = r.range; }, at);
    e->Explode();
    EXPECT_EQ(context.calls, r.amplitude > 0.0f ? 1 : 0);
    // Without a call, last still holds the row before, so there is nothing to compare.
    if (!context.calls) continue;
    EXPECT_FLOAT_EQ(context.last[0], r.amplitude);
    // Twenty frames at 60 Hz, a third of a second, whatever the distance.
    EXPECT_FLOAT_EQ(context.last[1], 20.0f / 60.0f);
    EXPECT_EQ(context.last[2], 3.0f);
    EXPECT_EQ(context.last[3], 2.0f);
  }
  // The context lives on this test's stack, so the level must not keep pointing at it.
  level->cameraContext = nullptr;
}

TEST_F(Explosions, TheBoundsAreWiderWhileStreakersFly) {
  // With the default radius of 500 the bounds come to 675 without streakers and 950 with them.
  const struct {
    int streakers;
    float factor;
  } rows[] = {{0, 1.35f}, {1, 1.9f}};
  for (const auto& r : rows) {
    CFxExplosion* e = Make([&](CECExplosionEffect& t) { t.enableStreakers = (char)r.streakers; });
    // Switched-off streakers get no array at all, so code that walks the array has to allow for
    // null.
    EXPECT_EQ(e->m_axStreakers != nullptr, r.streakers == 1);
    e->SwitchOn();
    Run(e, 15);  // every streaker is launched by 0.15
    e->TestVisibility(nullptr, nullptr);
    EXPECT_EQ(e->m_boStreakersAlive, r.streakers);
    EXPECT_FLOAT_EQ(e->boundingRadius, 500.0f * r.factor);
  }
}

TEST_F(Explosions, EveryExplosionAfterTheFirstDrawsNewValues) {
  CFxExplosion* e = Make();
  const float fixedUp = e->m_axParticles[0].fTextureAngle;
  e->Explode();
  EXPECT_EQ(e->m_axParticles[0].fTextureAngle, fixedUp) << "the first uses the values drawn at fix-up";
  e->SwitchOn();
  const float first = e->m_axParticles[0].fBasicRadius;
  RunToEnd(e);
  e->SwitchOn();
  // The second SwitchOn draws again, while the values made at fix-up served the first explosion
  // unchanged.
  EXPECT_NE(e->m_axParticles[0].fBasicRadius, first);
  for (int i = 0; i < e->NumParticles(); ++i) {
    // The limits are 450 less and plus 30 per cent, and the 0.01 allows for float rounding.
    EXPECT_GE(e->m_axParticles[i].fBasicRadius, 315.0f - 0.01f);
    EXPECT_LE(e->m_axParticles[i].fBasicRadius, 585.0f + 0.01f);
  }
}

TEST_F(Explosions, TheFirstFrameDrawsEverySmokeParticleSolidAndLaterFramesFadeTheFarOnes) {
  CFxExplosion* e = Make(OnlySmoke);
  e->SwitchOn();
  // Thirty updates pass without a drawing, yet the first drawing is still all solid. What counts
  // is the first drawn frame, not the first update.
  Run(e, 30);
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<qftest::StreamPrim> prims = Drawn([&] { e->Render_Foreground(nullptr); });
    ASSERT_EQ(prims.size(), 2u) << "smoke, then glow";
    // Forty particles of one quad each, 160 vertices in a single primitive.
    ASSERT_EQ(prims[0].verts.size(), 4u * 40);
    int solid = 0;
    // Alpha 127 is full strength here, so this counts the vertices that are not faded at all.
    for (const qftest::StreamVertex& v : prims[0].verts) solid += v.rgba[3] == 127;
    if (frame == 0)
      EXPECT_EQ(solid, 4 * 40);
    else
      EXPECT_LT(solid, 4 * 40);
    // The second drawing needs an update in between to count as a later frame.
    e->Update();
  }
}

TEST_F(Explosions, TrailQualityOneKeepsTheLaunchDirectionAndParticleQualityOneTheSimpleHead) {
  for (int quality : {1, 3}) {
    SCOPED_TRACE(quality);
    CFxExplosion* e = Make([&](CECExplosionEffect& t) {
      t.enableSmoke = t.enableFire = 0, t.numStreakers = 4, t.streakerTrailQuality = quality,
      t.streakerParticleQuality = quality;
    });
    e->SwitchOn();
    Run(e, 40);  // past full length: heads dive and tails rise
    const SExplosionStreaker& s = e->m_axStreakers[0];
    // The two unit vectors are compared part by part, and the trail counts as unturned when all
    // three agree to a millionth.
    const bool along = fabsf(s.vStreakDirVec_unit[0] - s.vInitialDirVec_unit[0]) < 1e-6f &&
                       fabsf(s.vStreakDirVec_unit[1] - s.vInitialDirVec_unit[1]) < 1e-6f &&
                       fabsf(s.vStreakDirVec_unit[2] - s.vInitialDirVec_unit[2]) < 1e-6f;
    EXPECT_EQ(along, quality == 1);
    const std::vector<qftest::StreamPrim> prims = Drawn([&] { e->Render_Foreground(nullptr); });
    ASSERT_EQ(prims.size(), 2u) << "streaks, then glow";
    // Each of the 4 streakers takes two quads, 8 vertices, so vertices 0 to 3 are the first
    // streaker's trail and 4 to 7 its head.
    ASSERT_EQ(prims[0].verts.size(), 8u * 4);
    const float simple[4][2] = {{0.625f, 0.0f}, {0.625f, 0.078125f}, {0.9375f, 0.0f}, {0.9375f, 0.078125f}};
    bool fixed = true;
    for (int i = 0; i < 4; ++i) {
      // The offset of 4 skips the trail quad. At quality 1 the head's corners must match the fixed
      // texture rectangle in order, and at quality 3 at least one must differ.
      const qftest::StreamVertex& v = bursttest::QuadSource(prims[0], 4 + i);
      fixed = fixed && fabsf(v.u - simple[i][0]) < 1e-6f && fabsf(v.v - simple[i][1]) < 1e-6f;
    }
    EXPECT_EQ(fixed, quality == 1);
  }
}

TEST_F(Explosions, TwoDrawingsWithoutAnUpdateTurnTheSmokeOnce) {
  CFxExplosion* e = Make(OnlySmoke);
  e->SwitchOn();
  Run(e, 20);
  const float before = e->m_axParticles[3].fTextureAngle;
  // The turn happens in the drawing, so the first one changes the angle. The second finds no
  // update since and must leave the angle exactly as it was.
  Drawn([&] { e->Render_Foreground(nullptr); });
  const float once = e->m_axParticles[3].fTextureAngle;
  Drawn([&] { e->Render_Foreground(nullptr); });
  EXPECT_NE(once, before);
  EXPECT_EQ(e->m_axParticles[3].fTextureAngle, once);
}

TEST_F(Explosions, CountsBelowZeroFromTheScriptAreZeroAndLogged) {
  CFxExplosion* e = nullptr;
  // Make runs inside Log because the warning is written during the fix-up. The explosion is handed
  // out through the captured pointer.
  const std::string log = Log([&] { e = Make([](CECExplosionEffect& t) { t.numParticles = -3, t.numStreakers = -1; }); });
  EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
  EXPECT_EQ(e->NumParticles(), 0);
  EXPECT_EQ(e->NumStreakers(), 0);
  EXPECT_EQ(e->m_axParticles, nullptr);
  // Counts of zero are a valid set-up, unlike the failed allocation in the next test, so the
  // explosion still runs.
  EXPECT_FALSE(e->IsInert());
  e->SwitchOn();
  EXPECT_GT(RunToEnd(e), 0.0f) << "an explosion of glow alone still runs its course";
}

TEST_F(Explosions, ArraysThatCannotBeHadLeaveTheExplosionInertAndLogged) {
  CFxExplosion* e = nullptr;
  const std::string log = Log([&] { e = Make([](CECExplosionEffect& t) { t.numParticles = 10000000; }); });
  EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
  EXPECT_TRUE(e->IsInert());
  // A failure for the particles leaves the streaker array null as well, so an inert explosion
  // holds neither.
  EXPECT_EQ(e->m_axParticles, nullptr);
  EXPECT_EQ(e->m_axStreakers, nullptr);
  // An inert explosion must still accept being started, updated and drawn with both arrays null,
  // and draw nothing.
  e->SwitchOn();
  Run(e, 5);
  EXPECT_TRUE(Drawn([&] { e->Render_Foreground(nullptr); }).empty());
}
