// The game display service (depth adjustment along the line of sight, the near clip's centre and
// radius, the environment-map travel) and distance level of detail (when it re-evaluates, the value it
// interpolates, the size on screen at zero distance).
#include <float.h>
#include <math.h>

#include "Effects/GameDisplay.h"
#include "Effects/LODRes.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "effect_support.h"

namespace {

class GameDisplayTest : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    bdSetIdentityObjectMatrix();
    display.Init();
  }
  /// The point's place on screen: x and y over the depth in front of the camera.
  static void ScreenPlace(const float* p, float* out) {
    float v[4];
    bmVanillaMatMultiplyVector2(v, bViewInfo.objectToView, p);
    out[0] = v[0] / -v[2], out[1] = v[1] / -v[2], out[2] = -v[2];
  }
  CGameDisplay display;
};

TEST_F(GameDisplayTest, AdjustDepthMovesAlongTheLineOfSightButNeverInFrontOfTheNearPlane) {
  EXPECT_EQ(display.m_nRgbFramewriteChannels, 14u);
  const float nearest = bViewInfo.nearClip + 0.01f;
  const struct {
    const char* what;
    float point[4];
    float adjust;
    float depth;
  } cases[] = {
      {"pushed away", {30, 12, 400, 1}, 100.0f, 500.0f},
      {"pulled nearer", {-30, 5, 400, 1}, -150.0f, 250.0f},
      {"pulled past the near plane", {20, -8, 50, 1}, -200.0f, nearest},
      {"behind the camera, held just beyond the near plane", {10, 2, -40, 1}, 0.0f, nearest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float out[4], before[3], after[3];
    display.AdjustDepth(out, c.point, c.adjust);
    ScreenPlace(c.point, before);
    ScreenPlace(out, after);
    EXPECT_NEAR(after[2], c.depth, 1e-3f * c.depth);
    if (before[2] > 0.0f) {
      EXPECT_NEAR(after[0], before[0], 1e-4f);
      EXPECT_NEAR(after[1], before[1], 1e-4f);
    }
  }
  // A point in the camera's plane (depth 0) comes back as it was, w included.
  const float inPlane[4] = {55, 2, 0, 7};
  float out[4];
  display.AdjustDepth(out, inPlane, 300.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], inPlane[i]);
}

TEST_F(GameDisplayTest, TheNearClipRadiusIsComputedOnceAfterInitAndTheCentreEachFrame) {
  float radius = 0.0f;
  display.GetNearClipRadius(&radius);
  const float n = bViewInfo.nearClip;
  EXPECT_NEAR(radius, sqrtf(powf(n / bViewInfo.xFovCot, 2) + powf(n / bViewInfo.yFovCot, 2)), 1e-5f);
  const float* centre = nullptr;
  display.GetNearClipPositionPtr(&centre);
  EXPECT_NEAR(centre[2], n, 1e-5f) << "the camera looks down +z";
  EXPECT_NEAR(centre[1], 2.0f, 1e-5f);
  EXPECT_EQ(centre[3], 1.0f);

  camera->SetClipPlanes(5.0f, 2000.0f);
  camera->transform->position[2] = 100.0f;
  camera->SetupView(nullptr);
  display.Prep();
  float again = 0.0f;
  display.GetNearClipRadius(&again);
  EXPECT_EQ(again, radius) << "kept after Init";
  display.GetNearClipPositionPtr(&centre);
  EXPECT_NEAR(centre[2], 105.0f, 1e-4f) << "the centre follows the camera after Prep";
  display.Init();
  display.GetNearClipRadius(&again);
  EXPECT_NEAR(again, radius * 5.0f, 1e-4f);
}

TEST_F(GameDisplayTest, TheEnvironmentMapValueAddsTheLargerOfTheSidewaysAndForwardMoves) {
  display.Prep();  // from the origin to the camera at (0, 2, 0): x and z moves of 0
  EXPECT_EQ(display.m_fEnvMapValue, 0.0f);
  const struct {
    float dx, dz, added;
  } moves[] = {{10, 3, -10}, {-2, 6, -6}, {4, -4, 4}};
  float total = 0.0f;
  for (const auto& m : moves) {
    camera->transform->position[0] += m.dx;
    camera->transform->position[2] += m.dz;
    camera->SetupView(nullptr);
    display.Prep();
    total += m.added;
    EXPECT_NEAR(display.m_fEnvMapValue, total, 1e-4f) << m.dx << ", " << m.dz;
  }
}

class LODTest : public GameDisplayTest {};

TEST_F(LODTest, TheFirstUpdateEvaluatesAtOnceAndTheSecondAfterARandomFractionOfTheInterval) {
  CLODRes lod;
  lod.Init(0.334f);
  EXPECT_FLOAT_EQ(lod.m_fTimer, 1.334f);
  const float pos[4] = {0, 2, 500, 1};
  bmVanillaSRand(7);
  unsigned int state = 7u * 214013u + 2531011u;
  const float fraction = (float)((state >> 16) & 0x7FFF) / 32767.0f;
  EXPECT_EQ(lod.Update(pos, 0), 1);
  // The evaluation and the update each count the frame's time.
  const float start = fraction * 0.334f + 2.0f * CFSystem::deltaTSeconds;
  EXPECT_NEAR(lod.m_fTimer, start, 1e-6f);
  int frames = 0;
  while (!lod.Update(pos, 0)) ++frames;
  const int expected = (int)ceilf((0.334f - start) / CFSystem::deltaTSeconds);
  EXPECT_NEAR(frames, expected, 1);
  // From then on every interval, forced updates at any time.
  EXPECT_NEAR(lod.m_fTimer, CFSystem::deltaTSeconds * 2, 1e-6f);
  EXPECT_EQ(lod.Update(pos, 1), 1);
}

TEST_F(LODTest, TheValueFollowsTheSizeOnScreen) {
  const float sinX = bViewInfo.xFovSin;
  // Radius 50 at distance d: size 50 / (sin x d).
  const struct {
    const char* what;
    float minSize, maxSize;
    int constrain;
    float distance;
    float value;
  } cases[] = {
      {"constrained above the greatest size", 0.1f, 0.5f, 1, 50.0f / (sinX * 2.0f), 8.0f},
      {"constrained below the least size", 0.1f, 0.5f, 1, 50.0f / (sinX * 0.01f), 2.0f},
      {"unconstrained extrapolates", 0.1f, 0.5f, 0, 50.0f / (sinX * 0.9f), 2.0f + 6.0f * 2.0f},
      {"halfway", 0.1f, 0.5f, 1, 50.0f / (sinX * 0.3f), 5.0f},
      {"equal sizes give the least value", 0.3f, 0.3f, 0, 50.0f / (sinX * 0.9f), 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLODRes lod;
    lod.Init(2.0f, 8.0f, c.minSize, c.maxSize, 0.5f, c.constrain);
    EXPECT_EQ(lod.UpdateForDistance(c.distance, 0), 1);
    EXPECT_NEAR(lod.m_fValue, c.value, 1e-3f);
  }
  CLODRes lod;
  lod.Init(2.0f, 8.0f, 0.1f, 0.5f, 0.5f, 1);
  lod.UpdateForDistance(0.0f, 1);
  EXPECT_EQ(lod.m_fSizeOnScreen, FLT_MAX) << "a zero full-screen radius";
  EXPECT_EQ(lod.m_fValue, 8.0f);
}

}  // namespace
