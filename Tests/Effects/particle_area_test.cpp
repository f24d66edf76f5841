// The particle area: the live count switching on and off (at once with no fade time), re-placing
// after a camera cut, fading out of the sphere or at the end of a life and rebirth inside, the colour
// variation, writing changed alphas and UVs for both display buffers only, the flip-book's UVs, and
// the tuning it mends (flip-book counts of 0, particles that start inside without a life).
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/FxParticleArea.h"
#include "bMaths/vector.h"
#include "qexp_ParticleAreaEffect.h"

namespace {

// Fixture for the area tests. Make builds and starts one area, a test then steps frames with Run
// and reads or overwrites the particles directly, so the tests depend on the fields of each
// particle as well as on the drawn vertices.
class Area : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    Level();
  }
  /// A particle area with the class's defaults and the changes of tune, fixed up and switched on.
  CFxParticleArea* Make(const std::function<void(CECParticleAreaEffect&)>& tune = {}, const float* at = nullptr) {
    CFxParticleArea* a = Add(new ("File", 0, 0x1001) CFxParticleArea(), "snow", at);
    // The tuning has to be complete before PostLoadFixup: tests read the fade speed, the lifetimes
    // and the vertex colours straight after Make, without running a frame.
    CECParticleAreaEffect* t = Tune<CECParticleAreaEffect>(a);
    // Set before tune runs, so a test may override it. The loops over 10 particles and 40 vertices
    // in the tests below rely on this count.
    t->numberOfParticles = 10;
    // The default argument is an empty std::function; calling it would throw, hence the check.
    if (tune) tune(*t);
    a->duration = 100.0f;
    a->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    a->PostLoadFixup(world, fFirstFixupPassNumber);
    a->SwitchOn();
    return a;
  }
  static _TBPrimVertex* Verts(CFxParticleArea* a) { return (_TBPrimVertex*)a->m_pxVertexBuffer->verts; }
  // Sums the m_nEnabled flags instead of reading the fading count, so it tells what the particles
  // themselves hold.
  static int Enabled(CFxParticleArea* a) {
    int n = 0;
    for (int i = 0; i < a->m_nMaxNumParticles; ++i) n += a->m_axParticles[i].m_nEnabled;
    return n;
  }
  // Measured from nextTransform, the position the tests also use as the centre of the sphere.
  static float Distance(CFxParticleArea* a, int i) {
    return sqrtf(bmVanillaVectorSquaredDistance(a->m_axParticles[i].m_vPosition, a->nextTransform->position));
  }
};

}  // namespace

TEST_F(Area, ASwitchedOffAreaLowersItsCountAtTheFadeRateAndFinishesWithParticleZero) {
  struct Case {
    float fadeTime;
    int framesToNone;  // frames after the switch-off until the count falls below 1
  } cases[] = {{0.0f, 1}, {1.0f, 54}, {0.5f, 27}};
  for (const Case& c : cases) {
    CFxParticleArea* a = Make([&](CECParticleAreaEffect& t) { t.fadeTime = c.fadeTime; });
    // The speed is in particles per second: 10 over 1 s, or 20 per second for 0.5 s. Falling from
    // 10 to below 1 means losing 9, which takes 0.9 s or 54 frames at 60 a second, and 27 at
    // double speed. A time of 0 cannot be divided by, so a factor of 10000 gives 100000 per
    // second, far more than 10 in a single frame.
    EXPECT_FLOAT_EQ(a->m_xNumberEnabled.m_speed, c.fadeTime > 0.0f ? 10.0f / c.fadeTime : 10.0f * 10000.0f);
    Run(a, 20);
    ASSERT_EQ(Enabled(a), 10);
    a->SwitchOff();
    // The count runs on through both loops, so the limit of 300 in the second is for the total.
    // The limits end the test if the area never gets there.
    int frames = 0;
    while (Enabled(a) > 0 && frames < 200) Run(a, 1), ++frames;
    EXPECT_NEAR(frames, c.framesToNone, 1) << "fade time " << c.fadeTime;
    while (!a->Flag(FEFFECTFLAG_FINISHED) && frames < 300) Run(a, 1), ++frames;
    EXPECT_TRUE(a->Flag(FEFFECTFLAG_FINISHED)) << "fade time " << c.fadeTime;
    EXPECT_EQ(a->m_axParticles[0].m_fAlpha, 0.0f) << "particle 0 invisible";
    EXPECT_EQ(a->m_axParticles[0].m_nEnabled, 0u);
  }
  // Switched on again, a zero fade time brings every particle back within one frame.
  CFxParticleArea* a = Make([](CECParticleAreaEffect& t) { t.fadeTime = 0.0f; });
  Run(a, 1);
  a->SwitchOff();
  Run(a, 1);
  ASSERT_EQ(Enabled(a), 0);
  a->SwitchOn();
  Run(a, 1);
  EXPECT_EQ(Enabled(a), 10);
}

TEST_F(Area, ACameraCutBeyondTheRestartDistanceRePlacesEveryParticleAtFullAlpha) {
  CFxParticleArea* a = Make();
  Run(a, 30);
  // The area rides the camera by default, so this jump of 5000 carries its centre along and leaves
  // the old particles far behind.
  camera->transform->position[0] = 5000.0f;
  Run(a, 1);
  for (int i = 0; i < 10; ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(fabsf(a->m_axParticles[i].m_vPosition[k] - a->nextTransform->position[k]), a->m_fRadius) << i;
    EXPECT_EQ(a->m_axParticles[i].m_fAlpha, 1.0f) << i << ": shown at once";
  }
  // A move within the restart distance keeps them where they are, fading out of the sphere.
  camera->transform->position[0] += 90.0f;
  Run(a, 1);
  int kept = 0;
  // A particle passes if it is still at full alpha or is already heading for 0. The move is from
  // 5000 to 5090, counted from where the cut left the camera.
  for (int i = 0; i < 10; ++i) kept += a->m_axParticles[i].m_fAlpha == 1.0f || a->m_axParticles[i].m_fTargetAlpha == 0.0f;
  EXPECT_EQ(kept, 10);
}

TEST_F(Area, AParticleOutsideFadesAtTenASecondAndOneWhoseLifeRanOutAtItsFadeSpeed) {
  struct Case {
    const char* name;
    float lifetime;
    bool pushOut;
    int frames;  // to fade from 1 to 0
  } cases[] = {{"drifting out", 0.0f, true, 6}, {"life ran out", 0.05f, false, 30}};
  for (const Case& c : cases) {
    CFxParticleArea* a = Make([&](CECParticleAreaEffect& t) {
      t.lifetime = c.lifetime;
      t.particleFadeSpeed = 2.0f;
    });
    Run(a, 1);
    // A reference into the area's own array, so the changes made by Run show up here.
    CFxParticleAreaParticle& p = a->m_axParticles[3];
    p.m_fAlpha = 1.0f;
    // The drifting case tunes a lifetime of 0, so its particle is given 1 second by hand and
    // starts with a positive life.
    p.m_fLifetime = c.lifetime != 0.0f ? c.lifetime : 1.0f;
    for (int k = 0; k < 3; ++k) p.m_vPosition[k] = a->nextTransform->position[k];
    // Two radii along x from the centre is outside the sphere; the other case stays at the centre,
    // so only its life can end it.
    if (c.pushOut) p.m_vPosition[0] += 2.0f * a->m_fRadius;
    int frames = 0;
    while (p.m_fAlpha > 0.0f && frames < 100) {
      Run(a, 1), ++frames;
      if (p.m_fTargetAlpha == 1.0f && p.m_fAlpha == 0.0f) break;  // reborn
    }
    // At 10 a second alpha falls from 1 to 0 in 0.1 s, 6 frames; at the tuned speed of 2 it takes
    // 0.5 s, 30 frames. The second case first lives out its 0.05 s, which is the 3 frames added.
    EXPECT_NEAR(frames, c.frames + (c.pushOut ? 0 : 3), 2) << c.name;
    EXPECT_EQ(p.m_fAlpha, 0.0f) << c.name;
    EXPECT_EQ(p.m_fTargetAlpha, 1.0f) << c.name << ": reborn, fading in";
    // 1.7321 is the square root of 3: a corner of a cube reaching one radius along each axis lies
    // that many radii from the centre.
    EXPECT_LE(Distance(a, 3), a->m_fRadius * 1.7321f) << c.name << ": inside the sphere's cube";
  }
}

TEST_F(Area, HsvVariationWithZeroSpreadsGivesTheBaseColourBack) {
  // Includes a grey, which has no hue, and a colour with a channel at 0, which is fully saturated.
  // The checks allow 1 for rounding on the way to HSV and back.
  const TFColour bases[] = {{100, 50, 26, 127}, {127, 0, 64, 127}, {20, 20, 20, 127}, {101, 37, 3, 90}};
  for (const TFColour& base : bases) {
    CFxParticleArea* a = Make([&](CECParticleAreaEffect& t) {
      t.colour = base;
      t.hSVColourVariation = 1;
    });
    for (int i = 0; i < 4 * 10; ++i) {
      const _TBPrimVertex& v = Verts(a)[i];
      EXPECT_NEAR(v.rgba[0], base.r, 1) << i;
      EXPECT_NEAR(v.rgba[1], base.g, 1) << i;
      EXPECT_NEAR(v.rgba[2], base.b, 1) << i;
      EXPECT_EQ(v.rgba[3], 0) << "alpha starts at 0";
    }
  }
}

TEST_F(Area, ChangedAlphasAndUvsAreWrittenForBothBuffersAndThenLeft) {
  CFxParticleArea* a = Make([](CECParticleAreaEffect& t) {
    t.numberOfRows = 2;
    t.numberOfFramesPerRow = 4;
    t.colour.a = 100;
  });
  Run(a, 1);
  CFxParticleAreaParticle& p = a->m_axParticles[2];
  p.m_fAlpha = 0.5f, p.m_nChangedAlpha = 2;
  p.m_nAnimFrame = 1, p.m_nAnimRow = 0, p.m_nChangedUV = 2;
  // Four vertices per particle, so particle 2 starts at vertex 8.
  _TBPrimVertex* q = Verts(a) + 8;
  for (int frame = 0; frame < 2; ++frame) {
    // Wrong values are planted before each draw, so both passes must write for the checks to hold.
    // The counters of 2 stand for the two display buffers.
    q[0].rgba[3] = 0, q[0].u = -1.0f;
    a->Render_Foreground(nullptr);
    EXPECT_EQ(q[0].rgba[3], 50) << "frame " << frame << ": alpha x the colour's";
    // Four frames per row make a cell 0.25 wide and two rows make it 0.5 high. Frame 1 of row 0
    // covers u 0.25 to 0.5 and v 0 to 0.5, and vertex 0 takes the largest of both.
    const float uv[4][2] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {0.25f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(q[k].u, uv[k][0]) << frame << " " << k;
      EXPECT_FLOAT_EQ(q[k].v, uv[k][1]) << frame << " " << k;
    }
  }
  q[0].rgba[3] = 7, q[0].u = -1.0f;
  a->Render_Foreground(nullptr);
  EXPECT_EQ(q[0].rgba[3], 7) << "left alone once both buffers have it";
  EXPECT_EQ(q[0].u, -1.0f);
}

TEST_F(Area, AnAreaThatStaysPutIsCulledByItsCube) {
  const float behind[3] = {0.0f, 0.0f, -5000.0f}, ahead[3] = {0.0f, 0.0f, 3000.0f};
  CFFrustum f;
  f.Setup(nullptr);
  // With positionAtCamera off the area keeps the position it was given, so its cube can lie wholly
  // out of view.
  CFxParticleArea* culled = Make([](CECParticleAreaEffect& t) { t.positionAtCamera = 0; }, behind);
  CFxParticleArea* seen = Make([](CECParticleAreaEffect& t) { t.positionAtCamera = 0; }, ahead);
  EXPECT_FALSE(culled->TestVisibility(&f, nullptr));
  EXPECT_TRUE(seen->TestVisibility(&f, nullptr));
  EXPECT_FLOAT_EQ(culled->bounds.yMin, -500.0f);
  EXPECT_FALSE(Make()->pollFlags.testVisibility) << "riding the camera it is never tested";
}

TEST_F(Area, FlipBookCountsOfZeroAreTakenAsOneLogged) {
  CFxParticleArea* a = nullptr;
  const std::string log = Log([&] {
    a = Make([](CECParticleAreaEffect& t) {
      t.numberOfRows = 0;
      t.numberOfFramesPerRow = 0;
      // At 30 a second the animation advances during the 10 frames run below, so wrapping within a
      // single frame and row is exercised too.
      t.animSpeed = 30.0f;
    });
  });
  EXPECT_NE(log.find("numberOfRows 0 raised to 1"), std::string::npos) << log;
  EXPECT_NE(log.find("numberOfFramesPerRow 0 raised to 1"), std::string::npos) << log;
  Run(a, 10);
  a->Render_Foreground(nullptr);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(std::isfinite(Verts(a)[i].u)) << i;
    ASSERT_TRUE(std::isfinite(Verts(a)[i].v)) << i;
  }
  EXPECT_EQ(a->m_axParticles[0].m_nAnimRow, 0);
}

TEST_F(Area, ParticlesStartingInsideTheSphereHaveTheirLifetimeFromTheStart) {
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  CFxParticleArea* a = Make(
      [](CECParticleAreaEffect& t) {
        t.positionAtCamera = 0;
        t.lifetime = 2.0f;
        t.lifetimeVariation = 0.5f;
      },
      origin);
  for (int i = 0; i < 10; ++i) {
    // 2 seconds plus or minus 0.5. One frame later even the shortest life is about 1.48, above the
    // 1.4 checked below.
    EXPECT_GE(a->m_axParticles[i].m_fLifetime, 1.5f) << i;
    EXPECT_LE(a->m_axParticles[i].m_fLifetime, 2.5f) << i;
  }
  Run(a, 1);
  EXPECT_GT(a->m_axParticles[0].m_fLifetime, 1.4f) << "counting down from its own, not from nothing";
}

TEST_F(Area, WithoutACameraOrALevelNothingUpdates) {
  // The drift would move particles in any frame that did update them, so an unchanged copy is
  // proof that none did.
  CFxParticleArea* a = Make([](CECParticleAreaEffect& t) { t.randomDriftSpeed = 100.0f; });
  Run(a, 2);
  const CFxParticleAreaParticle before = a->m_axParticles[4];
  CFCamera* saved = fCurrentCamera;
  fCurrentCamera = nullptr;
  Run(a, 2);
  // The camera is put back before the level is taken away, so each run lacks just one of the two.
  fCurrentCamera = saved;
  g_globalData.m_pxCurrentLevel = nullptr;
  Run(a, 2);
  g_globalData.m_pxCurrentLevel = level;
  EXPECT_EQ(memcmp(&before, &a->m_axParticles[4], sizeof before), 0);
}
