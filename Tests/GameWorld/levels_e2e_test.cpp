// End to end on the executable: the sample disc's start world, once the game has booted into its
// front end (the health screen's A pressed by the pad script), starts level A through the loading
// transition world; level A prepares the same transition world towards level B, and when its cart
// crosses the gate the level ends through it: the level fades out and leaves, the transition world
// waits its two seconds, loads level B hidden and reveals it. Level A's HUD shows the game
// information a script action gives it, slides its objective counter on when a script action shows
// the objective's group and off after its time on screen, and keeps its timer on screen. The frames
// in level A (its counter sliding on; the whole HUD on screen; after the counter's and the
// information's time), in the transition and in level B are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them
// before keeping them), two runs give the same frames and the same log, and the run's screenshot is
// its last frame.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qfgolden.h"
#include "qftest.h"
#include "sampleLevelWorlds.h"

namespace {

// The frames shot: level A with its cart on the way to the gate (its HUD's objective counter sliding
// on, then the whole HUD on screen, then only its timer), the transition after level A has gone, and
// level B.
constexpr int kInLevelA = 1470, kHudOnScreen = 1480, kHudAfterItsTime = 1500, kInTransition = 1580,
              kInLevelB = 1700, kFrames = 1750;

struct LevelsRun {
  std::string log;
  qftest::Image levelA, hudOnScreen, hudAfter, transition, levelB;
  qftest::Image last, screenshot;  // the last frame shot, and the screenshot written at the end
};

LevelsRun RunLevels(const std::string& dir) {
  LevelsRun r;
  {
    std::ofstream f(dir + "/input.txt");
    f << "150-160 A\n";
  }
  const std::string shots = std::to_string(kInLevelA) + "," + std::to_string(kHudOnScreen) + "," +
                            std::to_string(kHudAfterItsTime) + "," + std::to_string(kInTransition) + "," +
                            std::to_string(kInLevelB) + "," + std::to_string(kFrames);
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(kFrames) + " --input " + dir +
                          "/input.txt --shots " + shots + " world=lv/start >" + dir + "/stdout.txt 2>" + dir +
                          "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  r.log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kInLevelA), &r.levelA)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kHudOnScreen), &r.hudOnScreen)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kHudAfterItsTime), &r.hudAfter)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kInTransition), &r.transition)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kInLevelB), &r.levelB)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + qftest::ShotFile(kFrames), &r.last)) << dir;
  EXPECT_TRUE(qftest::ReadPng(dir + "/screenshot.png", &r.screenshot)) << dir;
  return r;
}

/// Whether the frame's centre shows the colour (the frame buffer's format keeps a few bits less).
bool CentreIs(const qftest::Image& image, const int (&colour)[4]) {
  const size_t at = ((size_t)(image.height / 2) * (size_t)image.width + (size_t)(image.width / 2)) * 3;
  if (image.rgb.size() < at + 3) return false;
  for (int i = 0; i < 3; ++i)
    if (abs((int)image.rgb[at + i] - colour[i]) > 3) return false;
  return true;
}

}  // namespace

TEST(SampleLevels, LevelAEndsThroughItsTransitionWorldIntoLevelB) {
  static_assert(kInLevelA > qftools::kSampleLevelStartFrame, "the shots come after the start world has acted");
  const std::string dirs[2] = {qftest::MakeTempDir("levels"), qftest::MakeTempDir("levels")};
  const LevelsRun first = RunLevels(dirs[0]), second = RunLevels(dirs[1]);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'start' path 'lv\\'", "world 'start': SUCCESS",
                           "CGlobalData: pushing CGameMode_ResidentData", "CGlobalData: pushing FullFrontEnd",
                           // The start world's way into level A.
                           "CFMode_World::SetWorld: world 'transab' path ''", "CGlobalData: pushing CGameMode_TransitionWorld",
                           "world 'transab': SUCCESS", "CFMode_World::SetWorld: world 'levela' path ''",
                           "CGlobalData: pushing Level",
                           // Level A's player: its 23 states, Move asked for at the first fix-up and slot 0
                           // (Move is entered at its first post-update, checked below).
                           "CPropMainCharacter: cc38c549 has 23 states: Move Jump ButtBounce Sprint Fly Stall Death "
                           "Drive Operate GiantNimbrel Attack StretchArms Puff GiantHit Hit Grab Trip Teleport "
                           "MiniGame_Ownership MiniGame_WakeyShakey MiniGame_SneakySneaky MiniGame_TrainStopers "
                           "ShrinkRay",
                           "CPropMainCharacter: cc38c549 requests Move", "CPropMainCharacter: cc38c549 is main character 0",
                           "world 'levela': SUCCESS",
                           // Level A's own transition, prepared at its start, and level B after it.
                           "CFMode_World::SetWorld: world 'transab' path ''", "world 'transab': SUCCESS",
                           "CFMode_World::SetWorld: world 'levelb' path ''", "CGlobalData: pushing Level",
                           "world 'levelb': SUCCESS", "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p + 1;
  }
  const size_t entered = first.log.find("CPropMainCharacter: cc38c549 enters Move");
  EXPECT_NE(entered, std::string::npos) << first.log;
  EXPECT_GT(entered, first.log.find("world 'levela': SUCCESS"));
  for (const char* bad : {"'levela' failed", "'levelb' failed", "'transab' failed", "DUBIOUS", "refused", "ERROR",
                          "not registered"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, dirs[0]), qftest::LogLinesOfRun(second.log, dirs[1]))
      << "the same log in both runs";

  // Each world's own clear colour: level A's, level B's, and between them neither: the start world
  // goes to level A past the front end, which stays on the stack under the loading screen (the menus
  // leave it through its own fade-out, which the start world does not take), so its background shows.
  const qftools::WsSector a = qftools::SampleLevelAWorld().sectors[0], b = qftools::SampleLevelBWorld().sectors[0];
  EXPECT_TRUE(CentreIs(first.levelA, a.clear)) << "level A";
  EXPECT_FALSE(CentreIs(first.transition, a.clear)) << "level A gone";
  EXPECT_FALSE(CentreIs(first.transition, b.clear)) << "level B not shown yet";
  EXPECT_TRUE(CentreIs(first.levelB, b.clear)) << "level B";
  // The run's screenshot is the last frame shown, not the black the shutdown leaves on the display.
  EXPECT_TRUE(CentreIs(first.screenshot, b.clear)) << "the run ends in level B";
  EXPECT_TRUE(first.screenshot.rgb == first.last.rgb) << "the screenshot is frame " << kFrames;
  EXPECT_EQ(first.levelA.rgb, second.levelA.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.hudOnScreen.rgb, second.hudOnScreen.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.hudAfter.rgb, second.hudAfter.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.transition.rgb, second.transition.rgb) << "the same frames in both runs";
  EXPECT_EQ(first.levelB.rgb, second.levelB.rgb) << "the same frames in both runs";
  qftest::ExpectGolden(first.levelA, "GameWorld", "levels_in_a", dirs[0] + qftest::ShotFile(kInLevelA));
  qftest::ExpectGolden(first.hudOnScreen, "GameWorld", "levels_a_hud_on_screen", dirs[0] + qftest::ShotFile(kHudOnScreen));
  qftest::ExpectGolden(first.hudAfter, "GameWorld", "levels_a_hud_after_its_time", dirs[0] + qftest::ShotFile(kHudAfterItsTime));
  qftest::ExpectGolden(first.transition, "GameWorld", "levels_in_transition", dirs[0] + qftest::ShotFile(kInTransition));
  qftest::ExpectGolden(first.levelB, "GameWorld", "levels_in_b", dirs[0] + qftest::ShotFile(kInLevelB));
}
