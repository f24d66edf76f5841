// End to end on the executable, from power-on with no world named: the boot screens passed with A, the
// front end opens its top-level bubble menu; right turns the ring, left turns it back onto story mode, A
// opens the story group at its new game (no save is resident), and A on the new game bursts its bubble
// and fades the front end out over 2 s into the transition world, which loads the race. The frames of
// the idle ring, the ring mid-turn, the story group, the chosen bubble bursting, the transition world
// and the race's start (its countdown) are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look
// at them before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

const char* const kPadInput =
    "150-160 A\n"     // the health screen
    "1200-1204 RIGHT\n"  // the ring turns to the worlds
    "1300-1304 LEFT\n"   // and back to story mode
    "1400-1402 A\n"      // the story group
    "1550-1552 A\n";     // a new game
enum Shot { kIdleRing, kMidTurn, kStoryGroup, kBursting, kTransition, kRace, kShotCount };
const std::vector<int> kShots = {1150, 1210, 1500, 1556, 1750, 1800};
const char* const kNames[kShotCount] = {"frontend_idle_ring",         "frontend_mid_turn",   "frontend_story_group",
                                        "frontend_new_game_bursting", "frontend_transition", "frontend_race_start"};
constexpr int kFrames = 1805;

/// One headless run from power-on (no world on the command line) with the pad script and the shots.
qftest::LevelRun PowerOn(const std::string& dir) {
  qftest::LevelRun r;
  r.dir = dir;
  {
    std::ofstream f(dir + "/input.txt");
    f << kPadInput;
  }
  std::string list;
  for (int s : kShots) list += (list.empty() ? "" : ",") + std::to_string(s);
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(kFrames) + " --input " + dir +
                          "/input.txt --shots " + list + " >" + dir + "/stdout.txt 2>" + dir + "/stderr.txt";
  if (qftest::Run(cmd) != 0) r.log = "the run failed: " + qftest::ReadFile(dir + "/stderr.txt");
  r.log += qftest::ReadFile(dir + "/debugLog.txt");
  r.shots.resize(kShots.size());
  for (size_t i = 0; i < kShots.size(); ++i) qftest::ReadPng(dir + qftest::ShotFile(kShots[i]), &r.shots[i]);
  return r;
}

}  // namespace

TEST(FrontEndStory, TheTopMenuTurnsOpensStoryModeAndANewGameFadesThroughTheTransitionIntoTheRace) {
  // The second run side by side with the first, so that the check costs no more time than one run.
  std::future<qftest::LevelRun> again = std::async(std::launch::async, [] { return PowerOn(qftest::MakeTempDir("festory")); });
  const qftest::LevelRun first = PowerOn(qftest::MakeTempDir("festory"));
  const qftest::LevelRun second = again.get();
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CGlobalData: pushing FullFrontEnd",
                                               "CGameMode_FullFrontEnd: faded in, the front end is active",
                                               "CFMode_World::SetWorld: world 'L1 Loading TransWorld' path ''",
                                               "world 'L1 Loading TransWorld': SUCCESS",
                                               "CFMode_World::SetWorld: world 'QF 1_1_RACE' path ''",
                                               "world 'QF 1_1_RACE': SUCCESS"}));
  qftest::ExpectNoLevelErrors(first, "QF 1_1_RACE", {"stays closed", "not a menu bubble"});
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "FrontEndMenus");
}
