// The hot-or-cold tracker and the sleepy-seed locator: the temperature over the ranges (a zero mid
// range included), tracking a new node while on; seeds collected on an earlier visit staying hidden,
// the progress count's cap, the indicator's flash speed, retargeting, the detector unlockable and the
// 30-seed list.
#include <math.h>

#include "../Props/prop_support.h"
#include "qexp_VariableTextureOverlay.h"
#include "FrontEnd/COverlayVariableTexture.h"
#include "Game/CGameProgress.h"
#include "LevelObjects/CHotOrColdManager.h"
#include "LevelObjects/CPropSleepySeed.h"
#include "LevelObjects/CSleepySeedLocator.h"
#include "bDisplay/display.h"
#include "qexp_WorldSector.h"

namespace {

// Fixture with one target at the origin, so the player's x is also the distance to it. The tests
// check a reading of 1 within the hot range that falls in a straight line to 0 at the maximum
// range and on to a floor of -1 at twice the band beyond the hot range.
class Tracker : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    target = Prop<CPropBase>("target");
    Place(target, 0.0f, 0.0f, 0.0f);
  }
  void PlayerAt(float x) { Place(player, x, 0.0f, 0.0f); }
  // The temperature is only recomputed in Update, so the player has to be moved first and one
  // update run before the member is read.
  float TemperatureAt(CHotOrColdManager& t, float x) {
    PlayerAt(x);
    t.Update();
    return t.m_fTemperature;
  }
  CPropBase* target = nullptr;
};

TEST_F(Tracker, MaximumFromTheStartingDistanceGivesTheTemperatureOverTheBand) {
  CHotOrColdManager t;
  PlayerAt(1000.0f);
  // A maximum of -1 means the distance at this moment is taken as the maximum. The player
  // therefore has to be placed before the call: 1000 away less the hot range of 100 leaves a band
  // of 900.
  t.SetNodeToTrack(target, 100.0f, 1, -1.0f);
  EXPECT_NEAR(t.m_fMidRange, 900.0f, 1.0f);
  EXPECT_FLOAT_EQ(t.m_fTemperature, 0.0f) << "at the start";
  EXPECT_EQ(t.m_bTracking, 1);
  const struct {
    float x, temperature;
  } rows[] = {{1000.0f, 0.0f}, {100.0f, 1.0f}, {40.0f, 1.0f}, {550.0f, 0.5f}, {1900.0f, -1.0f}, {2600.0f, -1.0f}};
  for (const auto& r : rows) EXPECT_NEAR(TemperatureAt(t, r.x), r.temperature, 0.002f) << r.x;
}

// An explicit maximum makes the band 500 - 100 = 400 from both starts, one inside the hot range
// and one far beyond the maximum, so the start distance must not leak into the result.
TEST_F(Tracker, FixedMaximumIsColdZeroThereWhateverTheStart) {
  for (float start : {50.0f, 3000.0f}) {
    CHotOrColdManager t;
    PlayerAt(start);
    t.SetNodeToTrack(target, 100.0f, 1, 500.0f);
    EXPECT_FLOAT_EQ(t.m_fMidRange, 400.0f);
    EXPECT_NEAR(TemperatureAt(t, 500.0f), 0.0f, 0.002f) << start;
  }
}

TEST_F(Tracker, ZeroMidRangeIsHotWithinTheHotRangeAndColdBeyond) {
  CHotOrColdManager t;
  PlayerAt(100.0f);
  // Hot range and maximum are equal, so the band is 0 and the usual division by it has no meaning.
  // The reading must be a plain step from 1 to -1, which is why the checks below are exact and not
  // within a tolerance.
  t.SetNodeToTrack(target, 100.0f, 1, 100.0f);
  ASSERT_EQ(t.m_fMidRange, 0.0f);
  for (float x : {0.0f, 60.0f, 99.9f}) EXPECT_EQ(TemperatureAt(t, x), 1.0f) << x;
  for (float x : {101.0f, 5000.0f}) EXPECT_EQ(TemperatureAt(t, x), -1.0f) << x;
}

TEST_F(Tracker, OffKeepsItsTemperatureAndANewNodeWithoutStartKeepsTrackingOn) {
  CHotOrColdManager t;
  PlayerAt(1000.0f);
  t.SetNodeToTrack(target, 100.0f, 1, -1.0f);
  EXPECT_NEAR(TemperatureAt(t, 100.0f), 1.0f, 0.002f);
  t.ActivateTracker(0);
  const float last = t.m_fTemperature;
  EXPECT_EQ(TemperatureAt(t, 5000.0f), last) << "off: the last reading stays";
  t.ActivateTracker(1);
  CPropBase* other = Prop<CPropBase>("other");
  Place(other, 200.0f, 0.0f, 0.0f);
  PlayerAt(0.0f);
  // The start argument of 0 must not switch off a tracker that is already on; it only replaces the
  // node and the ranges. The new band is 450 - 50 = 400, and at 200 away the reading is 1 - 150 /
  // 400 = 0.625.
  t.SetNodeToTrack(other, 50.0f, 0, 450.0f);  // the script's startTracking 0
  EXPECT_EQ(t.m_bTracking, 1);
  EXPECT_EQ(t.m_pTrackingNode, other);
  EXPECT_NEAR(TemperatureAt(t, 0.0f), 0.625f, 0.002f) << "200 away over the band 50 to 450";
}

TEST_F(Tracker, WithoutANodeNothingChanges) {
  CHotOrColdManager t;
  // A value that neither the hot nor the cold clamp would give, so a write by either call below
  // would show.
  t.m_fTemperature = 0.25f;
  t.SetNodeToTrack(nullptr, 100.0f, 1, -1.0f);
  t.Update();
  EXPECT_EQ(t.m_fTemperature, 0.25f);
}

// Fixture for the locator that belongs to the level. Seeds made by Seed() register themselves with
// it during their fixup, and Frame() drives it with a chosen frame number, because retargeting
// depends on that number and not on elapsed time.
class Seeds : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    progress->InitGameProgress();
    progress->ClearLevelPickupStatusToStartupState();
    // Unlocked for all the tests of this fixture; the one that needs the detector locked sets it
    // back to 0 itself.
    progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 1);
    worldClass = new ("File", 0, 0x1001) CIECWorldSector();
    // The level reference chosen here is the second index used in Stored(), so the two have to be
    // changed together.
    worldClass->levelReferenceName = (EPSELevelReferenceName)3;
    sector->entityClass = worldClass;
    level->worldSector = sector;
    locator = level->m_pxSleepySeedLocator;
    ASSERT_NE(locator, nullptr);
    locator->ClearList();
    CSleepySeedLocator::m_boVisible = 0;
    bFlipCount = 0;
  }
  void TearDown() override {
    // Both links are cut before the class is deleted, so that nothing in the base teardown can
    // reach it through the sector or the level.
    sector->entityClass = nullptr;
    level->worldSector = nullptr;
    delete worldClass;
    PropTest::TearDown();
  }
  /// A tobble seed at x, shown and enabled, fixed up (it registers with the locator).
  CPropSleepySeed* Seed(const char* name, float x, float detect = 1000.0f) {
    CPropSleepySeed* s = AddBare(new ("File", 0, 0x1001) CPropSleepySeed(), name);
    CIECPropSleepySeed* c = new ("File", 0, 0x1001) CIECPropSleepySeed();
    c->InitEntityClass();  // a tobble seed
    c->detectableDistance = detect;
    s->entityClass = c;
    s->nodeFlags.visible = s->nodeFlags.enabled = 1;
    Place(s, x, 0.0f, 0.0f);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(level, pass);
    return s;
  }
  FP_CBitBlock& Stored() { return progress->m_axSavedPickupsCollected[EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE][3]; }
  FP_CBitBlock& Current() {
    return progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE];
  }
  /// The indicator the locator finds by name, flashing at its default speed.
  CECVariableTextureOverlay* Indicator() {
    COverlayVariableTexture* o = AddBare(new ("File", 0, 0x1001) COverlayVariableTexture(), "SleepySeed Overlay Set");
    CECVariableTextureOverlay* e = new ("File", 0, 0x1001) CECVariableTextureOverlay();
    e->InitEntityClass();
    // The entity class and the overlay's own info pointer share one object, so a speed written
    // through either is seen in the returned one.
    o->entityClass = o->m_pxEntityInfo = e;
    return e;
  }
  void Frame(unsigned flip) {
    bFlipCount = flip;
    locator->Update();
  }
  CIECWorldSector* worldClass = nullptr;
  CSleepySeedLocator* locator = nullptr;
};

TEST_F(Seeds, ACollectedSeedFromAnEarlierVisitStaysHiddenAndDisabled) {
  // In the stored record a cleared bit means collected. Bit 0 belongs to the first seed
  // registered, so the order of the two Seed calls decides which of them is the collected one.
  Stored().ClearBit(0);  // collected last time
  CPropSleepySeed* seed = Seed("seed", 500.0f);
  CPropSleepySeed* other = Seed("other", 700.0f);
  seed->ShowNode(0);
  seed->ShowNode(1);
  seed->EnableNode(1);
  EXPECT_EQ(seed->nodeFlags.visible, 0u);
  EXPECT_EQ(seed->nodeFlags.enabled, 0u);
  other->ShowNode(0);
  other->ShowNode(1);
  EXPECT_EQ(other->nodeFlags.visible, 1u) << "an uncollected seed follows the script";
  locator->RefreshSleepySeeds();
  EXPECT_EQ(locator->m_nNumTobbleSeeds, 2);
  EXPECT_EQ(locator->m_nNumTobbleSeedsCollected, 1);
  g_globalData.m_uFlags.boStoryMode = 1;  // story mode reads the level's own record instead
  EXPECT_EQ(seed->IsCollected(), 0);
  // The flag is global and would carry over into later tests if it were left set.
  g_globalData.m_uFlags.boStoryMode = 0;
}

TEST_F(Seeds, CountsOfTheProgressStopAt27AndOtherKindsAreIgnored) {
  // One below the cap: the first call brings the total to 27 and the second leaves it there, while
  // the locator's own count for the level still rises to 2.
  progress->m_nNumTobbleSleepySeedsCollected = 26;
  locator->CollectedSeed(EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE, 1);
  locator->CollectedSeed(EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE, 1);
  EXPECT_EQ(progress->m_nNumTobbleSleepySeedsCollected, 27);
  EXPECT_EQ(locator->m_nNumTobbleSeedsCollected, 2);
  locator->CollectedSeed(EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL, 0);
  EXPECT_EQ(progress->m_nNumNimbrelSleepySeedsCollected, 0) << "without modifying the totals";
  EXPECT_EQ(locator->m_nNumNimbrelSeedsCollected, 1);
  locator->CollectedSeed(EPSEPICKUP_TYPE_FUELCAN, 1);
  // Two tobble and one nimbrel seed make 3; the fuel can adds to neither count.
  EXPECT_EQ(locator->m_nNumTobbleSeedsCollected + locator->m_nNumNimbrelSeedsCollected, 3);
}

TEST_F(Seeds, TheIndicatorFlashesFasterNearerAndHidesWhenCold) {
  CECVariableTextureOverlay* indicator = Indicator();
  // The band is 1100 - 100 = 1000. At 600 away the temperature is 1 - 500 / 1000 = 0.5, and at
  // 1200 it is 1 - 1100 / 1000 = -0.1, which stops the flashing and hides the indicator.
  Seed("seed", 600.0f, 1100.0f);  // hot within 100, cold (0) at 1100
  locator->Init();
  ASSERT_EQ(locator->m_bTracking, 1);
  locator->SetActive(1);
  Place(player, 0.0f, 0.0f, 0.0f);  // 600 away: temperature 0.5
  Frame(1);
  EXPECT_NEAR(locator->m_fTemperature, 0.5f, 0.002f);
  EXPECT_NEAR(indicator->fadeSpeed, 1.0f / 2.25f, 0.001f);
  EXPECT_EQ(CSleepySeedLocator::m_boVisible, 1);
  Place(player, -600.0f, 0.0f, 0.0f);  // 1200 away: below 0
  Frame(2);
  EXPECT_EQ(indicator->fadeSpeed, 0.0f);
  EXPECT_EQ(CSleepySeedLocator::m_boVisible, 0);
}

TEST_F(Seeds, CollectingTheTrackedSeedMovesOnWithin16FramesAndTheLastSwitchesOff) {
  CPropSleepySeed* near = Seed("near", 200.0f);
  CPropSleepySeed* far = Seed("far", 900.0f);
  locator->Init();
  locator->SetActive(1);
  EXPECT_EQ(locator->m_pxCurrentNode, near);
  near->CollectPickup();
  EXPECT_EQ(locator->m_nNumTobbleSeedsCollected, 1);
  // Frames 1 to 15 must keep the old node even though its seed is already collected and counted.
  // The search for the next one runs at frame 16 and again at 32, so a change is noticed at most
  // 16 frames late.
  for (unsigned f = 1; f < 16; ++f) Frame(f);
  EXPECT_EQ(locator->m_pxCurrentNode, near) << "not before the 16th frame";
  Frame(16);
  EXPECT_EQ(locator->m_pxCurrentNode, far);
  // The locator's current seed and the node of the tracker beneath it are separate members and
  // have to change together.
  EXPECT_EQ(locator->m_pTrackingNode, far);
  far->CollectPickup();
  Frame(32);
  EXPECT_EQ(locator->m_pxCurrentNode, nullptr);
  EXPECT_EQ(locator->m_bTracking, 0);
}

TEST_F(Seeds, WithoutTheDetectorUnlockedTrackingStaysOff) {
  progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 0);
  Seed("seed", 200.0f);
  // Both ways of switching on are tried, the tracker's own call and the locator's, since each has
  // to respect the lock.
  locator->ActivateTracker(1);
  EXPECT_EQ(locator->m_bTracking, 0);
  locator->SetActive(1);
  EXPECT_EQ(locator->m_bTracking, 0);
}

TEST_F(Seeds, SeedsPastThirtyAreNeitherTrackedNorCounted) {
  char name[16];
  CPropSleepySeed* last = nullptr;
  for (int i = 0; i < 31; ++i) {
    snprintf(name, sizeof name, "seed%d", i);
    // Positions run from 5000 down to 4700. The refused seed would win any search by distance if
    // it had been listed, so the last check cannot pass by luck.
    last = Seed(name, 5000.0f - 10.0f * i);  // the 31st the nearest
  }
  EXPECT_EQ(locator->m_nCurrentNumSeeds, 30);
  EXPECT_EQ(locator->m_nNumTobbleSeeds, 30);
  EXPECT_NE(locator->FindNextClosestSeed(), last);
}

}  // namespace
