// End to end on the executable: the machines level ("lv\machines"), the playground's scenery with its
// main character on a lane right of the ramp. Two pad scripts from the same start:
// - the winch: the character walks left into the operator box and presses B there, which puts it in
//   the Operate state (not a spin): it walks to the winch's handle and turns towards it; the stick
//   turned round and round winds the winch, raising the gate until the gate locks at its end, its
//   completion actions show the hidden flag, the winch locks and lets the character go back to Move;
// - the ground moves: the character spins the crate beside it open (B), sprints along the lane (Y held
//   with the stick), lets go, jumps and jumps again, and butt-bounces (X) down onto the enemy standing
//   there, which the drop ends, bouncing back up into a jump; its body, still there, rebounds the
//   character before it lands.
// Each script's log shows the states in order; its frames are kept as goldens (QF_REGEN_GOLDEN=1 writes
// them afresh; look at them before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

const std::string kHero = "CPropMainCharacter: cc38c549 ";

/// The stick turned clockwise round its eight directions, three frames each, over [from, to).
std::string StickTurns(int from, int to) {
  static const int kDirections[8][2] = {{0, 127}, {90, 90}, {127, 0}, {90, -90}, {0, -127}, {-90, -90}, {-127, 0}, {-90, 90}};
  std::string script;
  for (int f = from, i = 0; f + 2 < to; f += 3, ++i)
    script += std::to_string(f) + "-" + std::to_string(f + 2) + " stick=" + std::to_string(kDirections[i % 8][0]) + "," +
              std::to_string(kDirections[i % 8][1]) + "\n";
  return script;
}

/// How often the line stands in the log.
int Count(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(MachinesLevel, TheCharacterWindsTheWinchUntilTheGateLocksAndShowsTheFlagAlikeInTwoRuns) {
  // The level's first update comes at about frame 1425 of a run; the pad script follows it.
  const std::string input = "1440-1455 stick=-127,0\n"  // walking left into the operator box
                            "1470-1476 B\n" +           // B there: Operate, the walk to the handle
                            StickTurns(1510, 1582);     // winding until the gate is up
  constexpr int kWalkingIn = 1450, kAtTheHandle = 1505, kRaising = 1545, kFlagShown = 1610;
  const std::vector<int> shots = {kWalkingIn, kAtTheHandle, kRaising, kFlagShown};
  const char* const names[4] = {"machines_walking_in", "machines_at_the_handle", "machines_raising",
                                "machines_flag_shown"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("winch"), "lv/machines", 1640, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("winch"), "lv/machines", 1640, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'machinesworld': SUCCESS", kHero + "enters Move",
                                               kHero + "enters Operate", kHero + "enters Move",
                                               "Resource list is clean"}));
  EXPECT_EQ(Count(first.log, kHero + "enters Operate"), 1) << first.log;
  // B in the box operates the winch: the character never spins there.
  EXPECT_EQ(Count(first.log, kHero + "enters Attack"), 0) << first.log;
  qftest::ExpectNoLevelErrors(first, "machinesworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "Player");
}

TEST(MachinesLevel, TheCharacterSpinsTheCrateOpenSprintsAndButtBouncesOnTheEnemyAlikeInTwoRuns) {
  const std::string input =
      "1450-1454 B\n"               // the spin, the crate within its reach
      "1500-1540 Y stick=0,127\n"   // the sprint: its charge, then the run along the lane, let go
      "1580-1584 A stick=0,127\n"   // a jump towards the enemy
      "1585-1600 stick=0,127\n"
      "1592-1594 A\n"               // and again in the air, over it
      "1602-1604 X\n"               // the butt-bounce down onto it
      "1626-1660 stick=0,127\n";    // the stick held on through the bounce
  constexpr int kBeforeTheSpin = 1440, kSpinning = 1456, kCrateGone = 1470, kSprinting = 1530, kOverTheEnemy = 1605,
                kBounced = 1640, kLanded = 1720;
  const std::vector<int> shots = {kBeforeTheSpin, kSpinning, kCrateGone, kSprinting, kOverTheEnemy, kBounced, kLanded};
  const char* const names[7] = {"machines_before_the_spin", "machines_spinning",       "machines_crate_gone",
                                "machines_sprinting",       "machines_over_the_enemy", "machines_bounced",
                                "machines_landed"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("ground"), "lv/machines", 1760, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("ground"), "lv/machines", 1760, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'machinesworld': SUCCESS", kHero + "enters Move",
                                               kHero + "enters Attack",  // the spin
                                               kHero + "enters Move", kHero + "enters Sprint",
                                               kHero + "enters Move",  // let go short of the enemy
                                               kHero + "enters Jump", kHero + "enters ButtBounce",
                                               kHero + "enters Jump",  // bounced off the enemy
                                               "CPropPlatformEnemy: b28173e1 enters FATALITY!",  // which it ended
                                               kHero + "enters Hit",  // rebounded off its remains
                                               kHero + "enters Move", "Resource list is clean"}));
  EXPECT_EQ(Count(first.log, "CPropPlatformEnemy: b28173e1 enters"), 1) << "only the drop reaches the enemy";
  // The sprint is let go before the enemy and the jump clears it: the one knock-back is the rebound
  // off the ended enemy's body under the bounce, which any touch of it gives.
  EXPECT_EQ(Count(first.log, kHero + "enters Hit"), 1) << first.log;
  qftest::ExpectNoLevelErrors(first, "machinesworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "Player");
}
