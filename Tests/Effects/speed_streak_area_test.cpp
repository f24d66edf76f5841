// The speed-streak area: where its sphere rides, how long its streaks are, how many are drawn and
// with which colours, lines at width 0, re-placing a streak that leaves the sphere, the intensity
// hook, culling of an area that stays put, and the set-up it mends (streaks never placed, no camera).
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/FxSpeedStreakArea.h"
#include "bActor/actorInstance.h"
#include "bMaths/scalar.h"
#include "feCore/CFFrustum.h"
#include "qexp_SpeedStreakAreaEffect.h"

namespace {

// Drives a speed-streak area with a fixed camera and checks its streaks both as stored and as sent
// for drawing. Make tunes an area and runs its first fixup pass, which already creates the vertex
// buffer and writes the colours; Run then places and moves the streaks, and Render_Foreground
// fills in the vertex positions. A test must therefore run the area before it looks at streak
// places, and draw it before it reads positions through Verts.
class Streaks : public bursttest::BurstTest {
 protected:
  /// A speed-streak area with the class's defaults and the changes of tune, fixed up, not updated.
  CFxSpeedStreakArea* Make(const std::function<void(CECSpeedStreakAreaEffect&)>& tune = {}, const float* at = nullptr) {
    CFxSpeedStreakArea* a = Add(new ("File", 0, 0x1001) CFxSpeedStreakArea(), "streaks", at);
    CECSpeedStreakAreaEffect* t = Tune<CECSpeedStreakAreaEffect>(a);
    // Changes the class defaults before the fixup, which sizes the vertex buffer by the number of
    // streaks and by the width.
    if (tune) tune(*t);
    a->duration = 100.0f;
    a->PostLoadFixup(world, fFirstFixupPassNumber);
    return a;
  }
  static _TBPrimVertex* Verts(CFxSpeedStreakArea* a) { return (_TBPrimVertex*)a->m_pxVertexBuffer->verts; }
  static float Length(const CFxSpeedStreak& s) {
    float d = 0.0f;
    for (int c = 0; c < 3; ++c) d += (s.m_vTailPos[c] - s.m_vHeadPos[c]) * (s.m_vTailPos[c] - s.m_vHeadPos[c]);
    return sqrtf(d);
  }
  // Value and aim are the same, so the intensity stays at i over the frames that follow.
  static void SetIntensity(CFxSpeedStreakArea* a, float i) { a->m_fIntensityT.Init(i, i, 1.0f); }
};

void ExpectColour(const _TBPrimVertex& v, int r, int g, int b, int a, const char* what) {
  EXPECT_EQ(v.rgba[0], r) << what;
  EXPECT_EQ(v.rgba[1], g) << what;
  EXPECT_EQ(v.rgba[2], b) << what;
  EXPECT_EQ(v.rgba[3], a) << what;
}

}  // namespace

TEST_F(Streaks, WithTheDefaultsTheSphereRidesTwoThousandAheadAndItsFogRunsToItsFarSide) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) { t.fog = 1; });
  Run(a, 1);
  const float* c = a->nextTransform->position;
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], 2.0f) << "the camera's height";
  EXPECT_FLOAT_EQ(c[2], 2000.0f) << "R x 1 + 500 along the view";
  for (int i = 0; i < a->m_nNumStreaks; ++i) {
    const float z = a->m_axStreaks[i].m_vHeadPos[2];
    // The centre at 2000 less and plus the radius of 1500; the fog below ends at the same far
    // side.
    ASSERT_GE(z, 500.0f) << i;
    ASSERT_LE(z, 3500.0f) << i;
  }
  const std::vector<qftest::StreamPrim> drawn = Drawn([&] { a->Render_Foreground(nullptr); });
  EXPECT_FLOAT_EQ(bRenderState.fogNear, 0.0f);
  EXPECT_FLOAT_EQ(bRenderState.fogFar, 3500.0f);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_DISTANCEFOG, nullptr), 0u) << "the fog is for the ribbons alone";
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].op, GX_QUADS);
  // 100 streaks with four vertices each.
  EXPECT_EQ(drawn[0].verts.size(), 400u);
}

TEST_F(Streaks, AStreakTrailsItsHeadByTheLengthFractionOfItsMotionShortenedByTheIntensity) {
  struct Case {
    const char* name;
    bool bLength;
    float intensity, length;
  } cases[] = {
      {"full length", false, 1.0f, 150.0f},
      {"length flag at intensity 1", true, 1.0f, 150.0f},
      {"length flag at half intensity", true, 0.5f, 75.0f},
      {"intensity alone does not shorten", false, 0.5f, 150.0f},
  };
  for (const Case& c : cases) {
    CFxSpeedStreakArea* a = Make([&](CECSpeedStreakAreaEffect& t) {
      // The tail lies 0.15 of a second's motion behind the head, so 1000 gives 150, and 75 when
      // the length flag applies an intensity of one half.
      t.towardsCameraSpeed = 1000.0f;
      t.numberOfStreaks = 8;
      t.intensityControls.bLength = c.bLength;
    });
    // Has to come before the run: the tails are placed in the update, not in the draw.
    SetIntensity(a, c.intensity);
    Run(a, 3);
    for (int i = 0; i < a->m_nNumStreaks; ++i) {
      EXPECT_NEAR(Length(a->m_axStreaks[i]), c.length, 0.05f) << c.name;
      EXPECT_GT(a->m_axStreaks[i].m_vTailPos[2], a->m_axStreaks[i].m_vHeadPos[2]) << c.name << ": behind, away from the camera";
    }
  }
}

TEST_F(Streaks, TheNumberFlagDrawsTheFirstStreaksInProportionNeverMoreThanAll) {
  struct Case {
    float intensity;
    bool bNumber;
    size_t verts;
  } cases[] = {{0.5f, true, 200}, {0.0f, true, 0}, {1.7f, true, 400}, {0.5f, false, 400}, {0.999f, true, 396}};
  for (const Case& c : cases) {
    CFxSpeedStreakArea* a = Make([&](CECSpeedStreakAreaEffect& t) {
      t.intensityControls.bNumber = c.bNumber;
    });
    Run(a, 1);
    // Set after the update, since the draw itself turns it into a number of streaks. That number
    // is cut down to a whole one and held to the total: 0.999 of 100 gives 99 streaks or 396
    // vertices, and 1.7 gives all 100.
    SetIntensity(a, c.intensity);
    const std::vector<qftest::StreamPrim> drawn = Drawn([&] { a->Render_Foreground(nullptr); });
    // Summed over the primitives, so that drawing nothing at intensity 0 counts as 0 vertices.
    size_t sent = 0;
    for (const qftest::StreamPrim& p : drawn) sent += p.verts.size();
    EXPECT_EQ(sent, c.verts) << "intensity " << c.intensity << (c.bNumber ? " with" : " without") << " the flag";
    EXPECT_EQ(bGlobalActorAlphaScale, 127) << "the global alpha is back to full after the draw";
  }
}

TEST_F(Streaks, ColoursAreWrittenOnceHeadAndTailTheAdditiveTailPremultiplied) {
  struct Case {
    const char* name;
    EPSEAlphaBlendMode mode;
    float width;
    int tail[4];
  } cases[] = {
      {"additive ribbons", EPSEALPHABLENDMODE_ADDITIVE, 4.0f, {0, 0, 0, 127}},
      {"additive lines", EPSEALPHABLENDMODE_ADDITIVE, 0.0f, {0, 0, 0, 127}},
      {"blended ribbons keep the tail", EPSEALPHABLENDMODE_BLEND, 4.0f, {255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    const u32 flips = bFlipCount;
    CFxSpeedStreakArea* a = Make([&](CECSpeedStreakAreaEffect& t) {
      t.blendMode = c.mode;
      t.width = c.width;
      t.numberOfStreaks = 3;
    });
    EXPECT_EQ(bFlipCount, flips) << c.name << ": the flip count is put back after the second write";
    // A ribbon has four vertices and a line two. In both, even indices belong to the head and odd
    // ones to the tail, which the loop below relies on.
    const int per = c.width != 0.0f ? 4 : 2;
    ASSERT_EQ(a->m_pxVertexBuffer->noofVertices, 3 * per) << c.name;
    for (int i = 0; i < 3 * per; ++i)
      if (i % 2 == 0)
        ExpectColour(Verts(a)[i], 255, 255, 255, 127, c.name);
      else
        ExpectColour(Verts(a)[i], c.tail[0], c.tail[1], c.tail[2], c.tail[3], c.name);
  }
  // A tail brighter than full alpha is held at a byte, not wrapped.
  CFxSpeedStreakArea* bright = Make([](CECSpeedStreakAreaEffect& t) {
    // The additive tail is multiplied by alpha / 127, here 255 / 127 or about 2.01: red 255 would
    // be 512 and is held at 255, and green 64 becomes 128.
    t.tailColour = TFColour{255, 64, 0, 255};
    t.numberOfStreaks = 1;
  });
  ExpectColour(Verts(bright)[1], 255, 128, 0, 127, "bright tail");
}

TEST_F(Streaks, AtWidthZeroTheStreaksAreLinesFromHeadToTailWithoutFog) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) {
    t.width = 0.0f;
    t.fog = 1;
    t.numberOfStreaks = 10;
    t.towardsCameraSpeed = 500.0f;
  });
  Run(a, 1);
  // A known range set beforehand. The far value is still 2 after the draw only if lines leave the
  // fog alone, even with the fog switched on in the tuning.
  bdSetFogRange(1.0f, 2.0f);
  const std::vector<qftest::StreamPrim> drawn = Drawn([&] { a->Render_Foreground(nullptr); });
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].op, GX_LINES);
  ASSERT_EQ(drawn[0].verts.size(), 20u);
  EXPECT_FLOAT_EQ(bRenderState.fogFar, 2.0f) << "no fog prepared";
  // Each line takes two vertices, so streak i has its head at 2 * i and its tail right after it.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(drawn[0].verts[2 * i].z, a->m_axStreaks[i].m_vHeadPos[2]);
    EXPECT_FLOAT_EQ(drawn[0].verts[2 * i + 1].z, a->m_axStreaks[i].m_vTailPos[2]);
  }
}

TEST_F(Streaks, ARibbonIsHalfItsWidthEitherSideOfTheStreakAcrossTheView) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) {
    t.width = 10.0f;
    t.numberOfStreaks = 1;
    t.velocity[0] = 300.0f;  // sideways, so the ribbon spreads along y
  });
  Run(a, 1);
  // The corner positions are written during the draw; until then the buffer does not hold them.
  a->Render_Foreground(nullptr);
  const CFxSpeedStreak& s = a->m_axStreaks[0];
  const _TBPrimVertex* v = Verts(a);
  const float* ends[4] = {s.m_vHeadPos, s.m_vTailPos, s.m_vHeadPos, s.m_vTailPos};
  const float side[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[k].x, ends[k][0], 1e-3f) << k;
    EXPECT_NEAR(fabsf(v[k].y - ends[k][1]), 5.0f, 1e-3f) << k;
    EXPECT_NEAR(v[k].z, ends[k][2], 1e-3f) << k;
    // Compares each corner with corner 0 instead of with a fixed sign, so the test does not care
    // which side of the streak comes first.
    EXPECT_EQ((v[k].y - ends[k][1]) * side[k] > 0.0f, (v[0].y - ends[0][1]) > 0.0f) << k << ": the sides alternate in pairs";
  }
}

TEST_F(Streaks, AHeadLeavingTheSphereReappearsAnywhereInsideWithItsTailBehindIt) {
  // Each frame moves every head 5000 towards the camera: out of a sphere of radius 1500, every time.
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) { t.towardsCameraSpeed = 300000.0f; });
  Run(a, 2);
  const float* c = a->nextTransform->position;
  int nearHalf = 0;
  for (int i = 0; i < a->m_nNumStreaks; ++i) {
    const CFxSpeedStreak& s = a->m_axStreaks[i];
    // Compares squared distances, with a small allowance for rounding when a head lands close to
    // the surface.
    ASSERT_LE(bmVanillaVectorSquaredDistance(s.m_vHeadPos, c), a->m_fRadiusSquared * 1.0001f) << i;
    // A head that was just placed gets its full tail in the same frame, 300000 x 0.15 = 45000, far
    // longer than the sphere is wide.
    EXPECT_NEAR(s.m_vTailPos[2] - s.m_vHeadPos[2], 300000.0f * 0.15f, 1.0f) << i << ": behind with this frame's motion";
    nearHalf += s.m_vHeadPos[2] < c[2];
  }
  // About 50 of the 100 heads should fall in the near half. The limits are wide because the places
  // are random.
  EXPECT_GT(nearHalf, 20) << "not only at the far side";
  EXPECT_LT(nearHalf, 80);
}

TEST_F(Streaks, APlacementDrawsXYZInOrderRetryingTheThreeTogetherThenTheTwoSpeeds) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) {
    t.numberOfStreaks = 1;
    t.towardsCameraSpeed = 100.0f;
    t.towardsCameraSpeedVariation = 50.0f;
  });
  for (unsigned seed : {1u, 7u, 12345u}) {
    // The expected numbers are drawn first from the same seed, and the generator is then seeded
    // again for InitStreak. Any change in the number or order of its draws makes the two sequences
    // part.
    bmVanillaSRand(seed);
    float p[3];
    do
      for (float& x : p) x = bmVanillaRandf() * 3000.0f - 1500.0f;
    while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1500.0f * 1500.0f);
    // The order of the two declarations matters: the first uses the first draw after the position
    // and gives 50 to 150, the second gives 0.5 to 1.5.
    const float towards = bmVanillaRandfSigned() * 50.0f + 100.0f, random = bmVanillaRandfSigned() * 0.5f + 1.0f;
    bmVanillaSRand(seed);
    a->InitStreak(&a->m_axStreaks[0]);
    const CFxSpeedStreak& s = a->m_axStreaks[0];
    // The drawn point is an offset from the sphere's centre, not a place in the world.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(s.m_vHeadPos[k], a->Centre()[k] + p[k]) << seed;
    EXPECT_FLOAT_EQ(s.m_fTowardsCameraSpeed, towards) << seed;
    EXPECT_FLOAT_EQ(s.m_fRandomSpeed, random) << seed;
    // Placing a streak gives it no length yet; the update puts the tail behind the head.
    EXPECT_EQ(s.m_vTailPos[2], s.m_vHeadPos[2]) << seed;
  }
}

TEST_F(Streaks, TheIntensityHookAimsFinishesAtZeroAndSwitchesOnAgain) {
  CFxSpeedStreakArea* a = Make();
  a->SwitchOn();
  Run(a, 1);
  ASSERT_FALSE(a->Flag(FEFFECTFLAG_FINISHED));
  float zero = 0.0f, half = 0.5f;
  EXPECT_EQ(a->UserFunction4(&zero), 1);
  EXPECT_FLOAT_EQ(a->m_fIntensityT.m_valueAim, 0.0f);
  Run(a, 58);
  EXPECT_FALSE(a->Flag(FEFFECTFLAG_FINISHED)) << "still fading after 59 frames";
  // The intensity falls by 1/60 a frame: 58 frames leave about 2/60, and three more reach 0 with
  // one to spare.
  Run(a, 3);
  EXPECT_EQ(a->m_fIntensityT.m_value, 0.0f);
  EXPECT_TRUE(a->Flag(FEFFECTFLAG_FINISHED)) << "at 0 after one second";
  EXPECT_EQ(a->UserFunction4(&zero), 1);
  EXPECT_TRUE(a->Flag(FEFFECTFLAG_FINISHED)) << "0 switches nothing on";
  EXPECT_EQ(a->UserFunction4(&half), 1);
  EXPECT_FALSE(a->Flag(FEFFECTFLAG_FINISHED)) << "a non-zero aim switches it on again";
  // The climb starts at 0 and not at the aim, so one frame gives 1/60 whatever value was asked
  // for.
  Run(a, 1);
  EXPECT_NEAR(a->m_fIntensityT.m_value, 1.0f / 60.0f, 1e-6f) << "climbing back from where it was";
  EXPECT_EQ(a->UserFunction4(nullptr), 1);
  EXPECT_FLOAT_EQ(a->m_fIntensityT.m_valueAim, 0.0f) << "no value is 0";
}

TEST_F(Streaks, WithoutStreaksNothingMovesOrIsDrawn) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) { t.numberOfStreaks = 0; });
  // An area with no streaks at all must still get through updates and a draw.
  Run(a, 3);
  EXPECT_TRUE(Drawn([&] { a->Render_Foreground(nullptr); }).empty());
}

TEST_F(Streaks, AnAreaThatStaysPutIsCulledByItsCubeOneAtTheCameraNever) {
  const float ahead[3] = {0.0f, 0.0f, 3000.0f}, behind[3] = {0.0f, 0.0f, -5000.0f};
  CFFrustum f;
  f.Setup(nullptr);
  // With positionAtCamera at 0 the area stays where it was put. The first spans z from 1500 to
  // 4500 in front of the camera, the second from -6500 to -3500, wholly behind it.
  CFxSpeedStreakArea* seen = Make([](CECSpeedStreakAreaEffect& t) { t.positionAtCamera = 0; }, ahead);
  CFxSpeedStreakArea* culled = Make([](CECSpeedStreakAreaEffect& t) { t.positionAtCamera = 0; }, behind);
  CFxSpeedStreakArea* riding = Make({}, behind);
  EXPECT_TRUE(seen->pollFlags.testVisibility);
  EXPECT_FLOAT_EQ(culled->boundingRadius, 1500.0f);
  // The bounds are relative to the area's own position, so they read 1500 and -1500 although the
  // area lies at z = -5000.
  EXPECT_FLOAT_EQ(culled->bounds.xMax, 1500.0f);
  EXPECT_FLOAT_EQ(culled->bounds.zMin, -1500.0f);
  EXPECT_TRUE(seen->TestVisibility(&f, nullptr));
  EXPECT_FALSE(culled->TestVisibility(&f, nullptr));
  EXPECT_FALSE(riding->pollFlags.testVisibility) << "riding the camera it is never tested";
}

TEST_F(Streaks, TheFirstUpdatePlacesEveryStreakEvenThoseAlreadyInsideTheSphere) {
  // At the origin the sphere already holds every head: each must still get a place and its speeds.
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  CFxSpeedStreakArea* a = Make(
      [](CECSpeedStreakAreaEffect& t) {
        t.positionAtCamera = 0;
        t.towardsCameraSpeed = 10.0f;
      },
      origin);
  Run(a, 1);
  int atOrigin = 0;
  for (int i = 0; i < a->m_nNumStreaks; ++i) {
    const CFxSpeedStreak& s = a->m_axStreaks[i];
    ASSERT_GE(s.m_fRandomSpeed, 0.5f) << i;
    ASSERT_LE(s.m_fRandomSpeed, 1.5f) << i;
    EXPECT_FLOAT_EQ(s.m_fTowardsCameraSpeed, 10.0f) << i;
    // A random place has practically no chance of x and y both being exactly 0, so a head still
    // found there was never placed.
    atOrigin += s.m_vHeadPos[0] == 0.0f && s.m_vHeadPos[1] == 0.0f;
  }
  EXPECT_EQ(atOrigin, 0);
}

TEST_F(Streaks, WithoutACameraNothingMovesOrIsDrawn) {
  CFxSpeedStreakArea* a = Make([](CECSpeedStreakAreaEffect& t) { t.towardsCameraSpeed = 1000.0f; });
  Run(a, 1);
  // A copy of one streak as it was with the camera present. At a speed of 1000 a single further
  // update would move it by about 16.7, which the byte comparison below would show.
  const CFxSpeedStreak before = a->m_axStreaks[5];
  CFCamera* saved = fCurrentCamera;
  fCurrentCamera = nullptr;
  Run(a, 3);
  EXPECT_EQ(memcmp(&before, &a->m_axStreaks[5], sizeof before), 0);
  EXPECT_TRUE(Drawn([&] { a->Render_Foreground(nullptr); }).empty());
  // The current camera is a global, so it is put back for whatever runs after this test.
  fCurrentCamera = saved;
}
