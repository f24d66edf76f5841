// End to end on the executable: the sample disc's start world "lv\asteroids" goes through the
// transition world to "mini-Asteroids World", which opens in the mini-game mode on its instructions
// page; one press of A leaves the page and the game runs. Two cross asteroids come down the turret's
// lane. Pressing A (the cross's button) as they come destroys each with one shot and, once the schedule
// is cleared, the game is won; pressing nothing lets both strike the shield and the station's two points
// of health are gone. Either way the results page follows, A leaves it and the mode leaves, its world
// unloaded, and with no level under it the game goes back to the front end. The pages, an asteroid
// shot, the struck shield (its glow and a flash) and the front end after the return are kept as
// goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs of each
// script give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleMiniAsteroids.h"

namespace {

// The instructions page shows by frame 1500 and may be left a second later; the press at 1530 starts
// the game, whose first asteroid leaves at once and the second 1.5 s (75 frames) later, each reaching
// the station 5 s (250 frames) after it left.
const char* const kStartPress = "1530-1531 A\n";
// Shots at the two asteroids as they come (and one spare), then presses that leave the results page.
const char* const kWinInput = "1630-1631 A\n1650-1651 A\n1670-1671 A\n1820-1821 A\n1840-1841 A\n1860-1861 A\n";
// Nothing pressed in play; then presses that leave the results page.
const char* const kLoseInput = "1920-1921 A\n1940-1941 A\n1960-1961 A\n";

constexpr int kInstructions = 1510, kIncoming = 1625, kShot = 1632, kWonPage = 1790, kWonReturned = 1920;
constexpr int kWinFrames = 1930;
constexpr int kStruck = 1790, kLostPage = 1900, kLostReturned = 2020;
constexpr int kLoseFrames = 2030;

const std::string kWorld = qftools::kSampleAsteroidsWorld;

/// The lines every run logs in order from the start world to the front end's return, the game's end
/// between.
std::vector<std::string> RunLines(const std::string& end) {
  return {"CFMode_World::SetWorld: world 'asteroids' path 'lv\\'",
          "world 'transab': SUCCESS",
          "CFMode_World::SetWorld: world '" + kWorld + "' path ''",
          "CGlobalData: pushing CGameMode_MiniGame",
          "world '" + kWorld + "': SUCCESS",
          end,
          "CFPackage::fBeginUnload: mini-asteroids world unloading",
          "CGameMode_FullFrontEnd: faded in, the front end is active",
          "Resource list is clean"};
}

}  // namespace

TEST(AsteroidsWorld, TheMatchingButtonShootsBothAsteroidsAndWinsAndTwoRunsAlike) {
  const std::vector<int> shots = {kInstructions, kIncoming, kShot, kWonPage, kWonReturned};
  const std::string input = std::string(kStartPress) + kWinInput;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("asteroids"), "lv/asteroids", kWinFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("asteroids"), "lv/asteroids", kWinFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines("CAsteroidsController: the game is won (station health 2, 0 Z points)")));
  EXPECT_EQ(first.log.find("the game is lost"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[5] = {"asteroids_instructions", "asteroids_incoming", "asteroids_shot", "asteroids_won",
                                "asteroids_won_returned"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}

TEST(AsteroidsWorld, PressingNothingLetsBothStrikeTheShieldAndLosesAndTwoRunsAlike) {
  const std::vector<int> shots = {kStruck, kLostPage, kLostReturned};
  const std::string input = std::string(kStartPress) + kLoseInput;
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("asteroids"), "lv/asteroids", kLoseFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("asteroids"), "lv/asteroids", kLoseFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines("CAsteroidsController: the game is lost (station health 0, 0 Z points)")));
  EXPECT_EQ(first.log.find("the game is won"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, kWorld);
  const char* const names[3] = {"asteroids_struck_shield", "asteroids_lost", "asteroids_lost_returned"};
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
