// The wind manager: local winds (the 99 a frame, directional and radial pushes fading to nothing at
// their radius), the level wind from the room's, sector's or world's settings, and its staying as it
// was without any.
#include <math.h>

#include "../Props/prop_support.h"
#include "LevelObjects/CWindManager.h"
#include "qexp_NormalSector.h"
#include "qexp_WorldSector.h"

namespace {

// The fixture hangs a world sector of its own on the test sector and level it inherits. Only tests
// that call WorldWind have settings; in the others the wind manager finds none.
class Wind : public proptest::PropTest {
 protected:
  // Both pointers to worldClass are cleared before it is deleted, so the base's teardown never
  // meets a freed object. In tests without WorldWind the delete gets null and does nothing.
  void TearDown() override {
    sector->entityClass = nullptr;
    level->worldSector = nullptr;
    delete worldClass;
    PropTest::TearDown();
  }
  /// The world sector's settings: a steady wind of the speed towards the direction (degrees).
  void WorldWind(float directionDegrees, float speed, bool set) {
    worldClass = new ("File", 0, 0x1001) CIECWorldSector();
    _TFEEnvironmentalSettingPSD& s = worldClass->environmentalSettingPSD;
    s.setWind = set ? 1 : 0;
    s.windDirection = directionDegrees;
    // Equal minimum and maximum leave the speed no range to vary in, so a test can expect one
    // exact wind.
    s.windMinSpeed = s.windMaxSpeed = speed;
    s.windVarSpeed = 1.0f;
    sector->entityClass = worldClass;
    level->worldSector = sector;
  }
  static void At(CWindManager& w, float x, float y, float z, float* out) {
    const float p[4] = {x, y, z, 1.0f};
    w.GetWindForPosition(out, p, 0.0f);
  }
  CIECWorldSector* worldClass = nullptr;
};

// Of 120 pushes the first 99 are kept and the count stays there.
TEST_F(Wind, TheHundredthLocalWindOfAFrameIsRefused) {
  CWindManager w;
  const float p[4] = {0, 0, 0, 1}, v[4] = {1, 0, 0, 1};
  for (int i = 0; i < 120; ++i) w.ReactToPosition(p, v, 10.0f);
  EXPECT_EQ(w.m_un32NoofTempLocalWinds, 99u);
  // Set back to 98, the count leaves one place: the first radial push takes it and the second must
  // be refused.
  w.m_un32NoofTempLocalWinds = 98;
  w.ReactToPosition(p, 5.0f, 10.0f);
  w.ReactToPosition(p, 5.0f, 10.0f);
  EXPECT_EQ(w.m_un32NoofTempLocalWinds, 99u) << "radial winds share the limit";
}

// Both pushes lie below the size at which a wind is recorded, so neither uses up one of the
// frame's places.
TEST_F(Wind, StillMoversAndTinyGustsAddNothing) {
  CWindManager w;
  const float p[4] = {0, 0, 0, 1}, still[4] = {0.005f, 0, 0, 1};
  w.ReactToPosition(p, still, 10.0f);
  w.ReactToPosition(p, 0.00005f, 10.0f);
  EXPECT_EQ(w.m_un32NoofTempLocalWinds, 0u);
}

// The strength falls as 1 - d²/r². At z = 70.71 with radius 100 that is 1 - 5000/10000 = 0.5, so
// 30 of the 60 units are added to the level wind's -2. Fifty units from the gust it is 1 -
// 2500/10000 = 0.75, so 30 of its 40.
TEST_F(Wind, LocalWindsFadeToNothingAtTheirRadius) {
  CWindManager w;
  w.m_fWindDirX = 3.0f, w.m_fWindDirZ = -2.0f;
  const float p[4] = {0, 0, 0, 1}, v[4] = {0, 0, 1, 1};  // 60 units a second along z
  w.ReactToPosition(p, v, 100.0f);
  const float gust[4] = {500, 0, 0, 1};
  w.ReactToPosition(gust, 40.0f, 100.0f);
  float o[4];
  const struct {
    const char* name;
    float x, y, z;
    float want[3];
  } rows[] = {
      {"directional, half way in squared distance", 0.0f, 0.0f, 70.7106781f, {3.0f, 0.0f, -2.0f + 60.0f * 0.5f}},
      {"on the directional wind's radius", 100.0f, 0.0f, 0.0f, {3.0f, 0.0f, -2.0f}},
      {"outside both", 300.0f, 0.0f, 0.0f, {3.0f, 0.0f, -2.0f}},
      {"radial, away from the gust", 550.0f, 0.0f, 0.0f, {3.0f + 40.0f * 0.75f, 0.0f, -2.0f}},
      {"radial upwards", 500.0f, 50.0f, 0.0f, {3.0f, 40.0f * 0.75f, -2.0f}},
      {"on the gust's radius", 500.0f, 0.0f, 100.0f, {3.0f, 0.0f, -2.0f}},
      {"at the gust's centre", 500.0f, 0.0f, 0.0f, {3.0f, 0.0f, -2.0f}},
  };
  // Each result includes the level wind (3, 0, -2), which is all that remains on a radius, beyond
  // it, or at the gust's centre, where a radial push has no direction.
  for (const auto& r : rows) {
    At(w, r.x, r.y, r.z, o);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], r.want[i], 0.01f) << r.name << " " << i;
    EXPECT_EQ(o[3], 1.0f);
  }
}

// Ninety degrees points along positive z, so x comes out near zero and z carries the whole speed
// times WIND_MULTIPLIER.
TEST_F(Wind, TheLevelWindFollowsTheSettingsAndClearsTheLocalWinds) {
  WorldWind(90.0f, 2.0f, false);  // the world sector's settings count whatever setWind says
  CWindManager w;
  const float p[4] = {0, 0, 0, 1};
  w.ReactToPosition(p, 5.0f, 10.0f);
  CFSystem::deltaTSeconds = 0.02f;
  w.Update();
  EXPECT_NEAR(w.m_fWindDirX, 0.0f, 0.01f);
  EXPECT_NEAR(w.m_fWindDirZ, 2.0f * WIND_MULTIPLIER, 0.01f);
  EXPECT_EQ(w.m_un32NoofTempLocalWinds, 0u);
}

// Z is not written here, so the 1.0 expected is the value the manager is constructed with. The
// pending local wind also outlives this Update, unlike one with settings.
TEST_F(Wind, WithoutAnySettingsTheLevelWindAndTheLocalWindsStay) {
  CWindManager w;
  w.m_fWindDirX = 7.0f;
  const float p[4] = {0, 0, 0, 1};
  w.ReactToPosition(p, 5.0f, 10.0f);
  w.Update();
  EXPECT_EQ(w.m_fWindDirX, 7.0f);
  EXPECT_EQ(w.m_fWindDirZ, 1.0f);
  EXPECT_EQ(w.m_un32NoofTempLocalWinds, 1u);
}

}  // namespace
