// The bloom requests: the envelope and the blend as the display receives them frame by frame, the
// stack's pushes and removals, the level's own bloom, and the display's enable flag.
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "screenfx_support.h"

namespace {

using screenfxtest::ScreenFxTest;

class Bloom : public ScreenFxTest {
 protected:
  void TearDown() override {
    if (level) {
      level->worldSector = nullptr;
      level->Release();
    }
    delete levelSector;
    g_globalData.m_pxCurrentLevel = nullptr;
    ScreenFxTest::TearDown();
  }
  /// A request of the envelope and threshold, pushed.
  CBloomEffectController* Push(float attack, float sustain, float decay, int threshold) {
    CBloomEffectController* c = bloom->GetNewBloom(0);
    if (!c) return nullptr;
    c->Init();
    c->m_fAttackSeconds = attack, c->m_fSustainSeconds = sustain, c->m_fDecaySeconds = decay;
    for (int& d : c->m_xBloomData.diffRGB) d = threshold;
    return c;
  }
  /// Frames of the given length.
  void Run(int frames, float seconds) {
    CFSystem::deltaTSeconds = seconds;
    for (int i = 0; i < frames; ++i) bloom->Update();
  }
  /// A current level whose world sector has the bloom multiplier.
  void Level(float multiplier) {
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    levelSector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
    CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
    settings->bloomMultiplier = multiplier;
    levelSector->entityClass = settings;
    level->worldSector = levelSector;
    g_globalData.m_pxCurrentLevel = level;
  }
  CGameMode_World* level = nullptr;
  CFWorldSector* levelSector = nullptr;
};

TEST_F(Bloom, TheEnvelopeReachesTheDisplayAsDifferencesAndSwitchesItsBloomOn) {
  ASSERT_NE(Push(2.0f, 1.0f, 2.0f, 180), nullptr);
  const struct {
    float at;      // seconds since the push
    int enabled;
    int diff;      // what the display receives per channel
  } rows[] = {{0.5f, 1, 255 - ((255 * (65536 - 16384) + 180 * 16384) >> 16)},
              {1.0f, 1, 38},  // W = 32768: (255 + 180) x 32768 >> 16 = 217
              {2.0f, 1, 75},  {2.5f, 1, 75}, {3.0f, 1, 75},
              {4.0f, 1, 38},  // halfway down the decay
              {5.0f, 0, -1},  {6.0f, 0, -1}};
  float now = 0.0f;
  for (const auto& r : rows) {
    while (now < r.at) {
      Run(1, 0.5f);
      now += 0.5f;
    }
    EXPECT_EQ(bEffectBloom.enabled, r.enabled) << r.at;
    if (r.diff < 0) continue;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bEffectBloom.diffRGB[i], r.diff) << r.at;
  }
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, -1) << "gone once its envelope has run";
  // The other blended values start from the state without bloom.
  bloom->Update();
  EXPECT_EQ(bEffectBloom.enabled, 0);
}

TEST_F(Bloom, ASecondRequestAtWeightZeroLeavesExactlyTheFirst) {
  CBloomEffectController* first = Push(0.0f, 100.0f, 1.0f, 120);
  first->m_xBloomData.blur.mult = 2.5f, first->m_xBloomData.blur.noof = 5, first->m_xBloomData.blur.bufWidth = 320;
  Run(1, 0.25f);
  const _TBEffectBloom alone = bEffectBloom;
  CBloomEffectController* second = Push(4.0f, 1.0f, 1.0f, 10);
  second->m_fTimeRunningSeconds = -0.25f;  // its first frame brings it to 0
  Run(1, 0.25f);
  EXPECT_EQ(memcmp(bEffectBloom.diffRGB, alone.diffRGB, sizeof alone.diffRGB), 0);
  EXPECT_EQ(bEffectBloom.blur.mult, alone.blur.mult);
  EXPECT_EQ(bEffectBloom.blur.noof, 5);
  EXPECT_EQ(bEffectBloom.blur.bufWidth, 320);
  EXPECT_EQ(bEffectBloom.diffRGB[0], 255 - 120);
  // Halfway up its attack it is half of the way from the first.
  Run(8, 0.25f);
  EXPECT_EQ(bEffectBloom.diffRGB[0], 255 - ((120 * 32768 + 10 * 32768) >> 16));
  bloom->m_boActive = 0;
  Run(1, 0.0f);
  EXPECT_EQ(bEffectBloom.enabled, 0) << "an inactive blend shows nothing";
}

TEST_F(Bloom, TheStackPushesReplacesAndFillsUp) {
  EXPECT_EQ(bloom->GetNewBloom(1), &bloom->m_axControllers[0]) << "replacing on an empty stack pushes";
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, 0);
  EXPECT_EQ(bloom->GetNewBloom(1), &bloom->m_axControllers[0]) << "replacing hands out the top";
  for (int i = 1; i < 5; ++i) EXPECT_EQ(bloom->GetNewBloom(0), &bloom->m_axControllers[i]);
  EXPECT_EQ(bloom->GetNewBloom(0), nullptr) << "a sixth";
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, 4);
  // Run out in the middle: the requests above move down in order, each aged once a frame.
  for (int i = 0; i < 5; ++i) {
    bloom->m_axControllers[i].Init();
    bloom->m_axControllers[i].m_fDecaySeconds = 10.0f + (float)i;
  }
  bloom->m_axControllers[2].m_fTimeRunningSeconds = 13.5f;  // a + s + d = 14
  Run(1, 0.5f);
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, 3);
  const float decays[4] = {10, 11, 13, 14};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bloom->m_axControllers[i].m_fDecaySeconds, decays[i]) << i;
    EXPECT_EQ(bloom->m_axControllers[i].m_fTimeRunningSeconds, 0.5f) << i;
  }
  bloom->RemoveAllBlooms();
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, -1);
  bloom->RemoveCurrentBloom(1.0f, 0);
  bloom->RevertToLevelBloom();
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, -1) << "nothing on an empty stack";
}

TEST_F(Bloom, ADecayOfZeroEndsWithItsSustain) {
  Push(0.0f, 1.0f, 0.0f, 100);
  Run(3, 0.25f);
  EXPECT_EQ(bEffectBloom.diffRGB[0], 155);
  Run(1, 0.25f);
  EXPECT_EQ(bloom->m_nCurrentControllerIndex, -1) << "removed on the frame its sustain ends";
  EXPECT_EQ(bEffectBloom.enabled, 0);
}

TEST_F(Bloom, RemovalsKeepTheLevelsOwnBloomAsAsked) {
  const struct {
    const char* what;
    float multiplier;  // the level's; below 0: no current level
    int scriptBlooms;
    int removeDefaultKept;  // RemoveCurrentBloom(0.5, 1) leaves the top running
    int afterRevert;        // the top index after RevertToLevelBloom
  } rows[] = {{"the level's bloom alone", 1.5f, 0, 1, 0},
              {"a script bloom over it", 1.5f, 1, 0, 0},
              {"a level without a default", 0.0f, 0, 0, -1},
              {"two script blooms, no default", 0.0f, 2, 0, -1},
              {"no current level", -1.0f, 1, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    bloom->RemoveAllBlooms();
    if (level) {
      level->worldSector = nullptr;
      level->Release();
      level = nullptr;
      delete levelSector;
      levelSector = nullptr;
      g_globalData.m_pxCurrentLevel = nullptr;
    }
    if (r.multiplier >= 0.0f) Level(r.multiplier);
    Push(0.0f, 3.4028235e38f, 1.0f, 180);
    for (int i = 0; i < r.scriptBlooms; ++i) Push(0.5f, 5.0f, 1.0f, 100);
    Run(4, 0.25f);  // every request at full weight
    CBloomEffectController& top = bloom->m_axControllers[bloom->m_nCurrentControllerIndex];
    const float running = top.m_fTimeRunningSeconds;
    bloom->RemoveCurrentBloom(0.5f, 1);
    if (r.removeDefaultKept) {
      EXPECT_EQ(top.m_fSustainSeconds, 3.4028235e38f);
    } else {
      EXPECT_EQ(top.m_fAttackSeconds, 0.0f);
      EXPECT_EQ(top.m_fSustainSeconds, running);
      EXPECT_EQ(top.m_fDecaySeconds, 0.5f);
      const int before = bloom->m_nCurrentControllerIndex;
      Run(1, 0.25f);
      EXPECT_EQ(bloom->m_nCurrentControllerIndex, before) << "halfway through its fade";
      Run(1, 0.25f);
      EXPECT_EQ(bloom->m_nCurrentControllerIndex, before - 1) << "faded out over 0.5 s";
    }
    for (int i = 0; i < 2; ++i) Push(0.0f, 10.0f, 1.0f, 50);
    bloom->RevertToLevelBloom();
    if (r.afterRevert <= 0) {
      EXPECT_EQ(bloom->m_nCurrentControllerIndex, r.afterRevert) << "cut down at once";
    } else {
      EXPECT_GE(bloom->m_nCurrentControllerIndex, 2) << "nothing without a current level";
    }
  }
}

}  // namespace
