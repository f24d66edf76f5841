// End to end on the executable: the playground ("lv\play") with its three patrolling enemies, who bounce
// along their route on the ground left of the main character's start, bounded by their navigation mesh.
// A pad script walks the main character left onto their mesh, within their attack range: all three
// notice it and join the attack list, the budget lets two attack (5 points each of 10) and sends the
// third into retreat. The character spins (B) again and again: each attacker it reaches is hit, hit again
// once its second of invulnerability is over, dies and pops; with the two gone the third has the budget
// to itself, attacks and is spun down too. The log shows the states and the pops in that order; the
// frames standing, with the attackers closing in, spinning among them, the third coming alone and the
// ground cleared are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The playground's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1500-1560 stick=-127,0\n"  // turning left and walking onto the enemies' mesh
    "1640-1644 B\n1700-1704 B\n1760-1764 B\n1820-1824 B\n"  // spins as the attackers come
    "1880-1884 B\n1940-1944 B\n2000-2004 B\n2060-2064 B\n";
constexpr int kStanding = 1490, kClosingIn = 1620, kSpinning = 1700, kThirdAlone = 1900, kCleared = 2100;
constexpr int kFrames = 2150;
const std::vector<int> kShots = {kStanding, kClosingIn, kSpinning, kThirdAlone, kCleared};
const char* const kNames[5] = {"playground_enemies_standing", "playground_enemies_closing_in",
                               "playground_enemies_spinning", "playground_enemies_third_alone",
                               "playground_enemies_cleared"};

}  // namespace

TEST(PlaygroundEnemies, TheyNoticeThePlayerShareTheBudgetAttackAreSpunDownAndPopTheSameOnEveryRun) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("playground_enemies"), "lv/play", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("playground_enemies"), "lv/play", kFrames, kShots, kPlayerInput);
  // The enemies by name: "Grunt1" at the route's near end, "Grunt2" in its middle, "Grunt3" at its far end.
  const std::string grunt1 = "2245f8ac ", grunt2 = "2f06de75 ", grunt3 = "2bc7c3c2 ";
  const std::string state = "CPropPlatformEnemy: ", pop = "CPropPatrollingEnemy: ";
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"CFMode_World::SetWorld: world 'playground' path ''",
                                          "playground loaded, 3 resources",
                                          "world 'playground': SUCCESS",
                                          hero + "enters Move",
                                          // Noticed together: the two nearer attack, the third is over budget.
                                          state + grunt1 + "enters Attack",
                                          state + grunt2 + "enters Attack",
                                          state + grunt3 + "enters Retreat",
                                          hero + "enters Attack",
                                          // Each attacker is hit twice: hurt, then killed.
                                          state + grunt1 + "enters Hit",
                                          state + grunt2 + "enters Hit",
                                          state + grunt1 + "enters FATALITY!",
                                          state + grunt2 + "enters FATALITY!",
                                          // The budget freed, the third attacks.
                                          state + grunt3 + "enters Attack",
                                          pop + grunt1 + "pops",
                                          pop + grunt2 + "pops",
                                          state + grunt3 + "enters Hit",
                                          state + grunt3 + "enters FATALITY!",
                                          pop + grunt3 + "pops",
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // Nothing reports before the player comes near: patrolling along the route is no change of state.
  EXPECT_GT(first.log.find(state), first.log.find(hero + "enters Move")) << first.log;
  // Each dies once and pops once; the third never attacked while the other two were on the list.
  for (const std::string& grunt : {grunt1, grunt2, grunt3}) {
    const size_t death = first.log.find(state + grunt + "enters FATALITY!");
    EXPECT_EQ(first.log.find(state + grunt + "enters FATALITY!", death + 1), std::string::npos) << grunt;
    const size_t popped = first.log.find(pop + grunt + "pops");
    EXPECT_EQ(first.log.find(pop + grunt + "pops", popped + 1), std::string::npos) << grunt;
    EXPECT_EQ(first.log.find(state + grunt, popped), std::string::npos) << grunt << ": no state after popping";
  }
  const size_t thirdAttacks = first.log.find(state + grunt3 + "enters Attack");
  EXPECT_GT(thirdAttacks, first.log.find(state + grunt2 + "enters FATALITY!")) << first.log;
  // The player is never hurt into Death by them.
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "playground");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Enemies");
}
