// End to end on the executable: the sample disc's start world "lv\wakey" goes through the transition
// world to "mini-Wakey Shakey World 1", which opens in the mini-game mode on its instructions page; one
// press of A leaves the page and the game runs. The tower's three floors ask for A B, X Y and B A in
// their windows. Pressing them in order brings a floor down with each pair (the giant strikes, the
// floor falls) until the tower is gone and the game is won; pressing a wrong button makes the giant
// fumble and gives the floor new random buttons, and with no more presses the clock runs out with the
// tower standing and the game is lost. Either way the doors open, the burger runs out, the results page
// follows, A leaves it and the mode leaves, its world unloaded. The buttons in the windows, a strike,
// the pages and a fumble are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them
// before keeping them); two runs of each script give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleMiniWakey.h"

namespace {

// The instructions page shows by frame 1500 and may be left a second later; the press at 1530 starts
// the game.
const char* const kStartPress = "1530-1531 A\n";
// The floors' buttons in order, each pair once the giant is ready again, then presses that leave the
// results page.
const char* const kWinInput = "1560-1561 A\n1580-1581 B\n1700-1701 X\n1720-1721 Y\n1840-1841 B\n1860-1861 A\n"
                              "2000-2001 A\n2020-2021 A\n2040-2041 A\n";
// A wrong button (Y where A is asked for) and nothing more until the clock has run out and the results
// page shows (by frame 2060); then presses that leave it.
const char* const kLoseInput = "1560-1561 Y\n2090-2091 A\n2110-2111 A\n2130-2131 A\n";

constexpr int kButtons = 1550, kStrike = 1600, kWonPage = 2010, kWonReturned = 2080;
constexpr int kFumble = 1570, kLostPage = 2080, kLostReturned = 2160;
constexpr int kWonFrames = 2090, kLostFrames = 2170;

const std::string kWorld = qftools::kSampleWakeyWorld;

/// The lines every run logs in order from the start world to the mode's leaving, the game's end between.
std::vector<std::string> RunLines(const std::string& end) {
  return {"CFMode_World::SetWorld: world 'wakey' path 'lv\\'",
          "world 'transab': SUCCESS",
          "CFMode_World::SetWorld: world '" + kWorld + "' path ''",
          "CGlobalData: pushing CGameMode_MiniGame",
          "world '" + kWorld + "': SUCCESS",
          "CPropMainCharacter: cc38c549 enters MiniGame_WakeyShakey",
          end,
          "CFPackage::fBeginUnload: mini-wakey shakey world 1 unloading",
          "Resource list is clean"};
}

}  // namespace

TEST(WakeyShakeyWorld, TheRightPressesBringTheTowerDownAndWinAndTwoRunsAlike) {
  const std::vector<int> shots = {kButtons, kStrike, kWonPage, kWonReturned};
  const std::string input = std::string(kStartPress) + kWinInput;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("wakey"), "lv/wakey", kWonFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("wakey"), "lv/wakey", kWonFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(
      first.log, RunLines("CWakeyShakeyController: the game is won (3 of 3 floors down, 6 correct, 0 wrong)")));
  EXPECT_EQ(first.log.find("the game is lost"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[4] = {"wakey_buttons", "wakey_strike", "wakey_won", "wakey_won_returned"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}

TEST(WakeyShakeyWorld, AWrongPressAndThenNoneLeaveTheTowerStandingAndLoseAndTwoRunsAlike) {
  const std::vector<int> shots = {kFumble, kLostPage, kLostReturned};
  const std::string input = std::string(kStartPress) + kLoseInput;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("wakey"), "lv/wakey", kLostFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("wakey"), "lv/wakey", kLostFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(
      first.log, RunLines("CWakeyShakeyController: the game is lost (0 of 3 floors down, 0 correct, 1 wrong)")));
  EXPECT_EQ(first.log.find("the game is won"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[3] = {"wakey_fumble", "wakey_lost", "wakey_lost_returned"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
