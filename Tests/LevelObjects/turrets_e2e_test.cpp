// End to end on the executable: the turrets' level ("lv\turrets"), the playground's scenery with its
// main character standing still five metres before a row of four closed turrets. As the level begins
// the director starts their group, and two seconds later two turrets of the four, drawn at random, open, turn to the
// character and fire a shot each from their barrels; the shots fly across and hit it (it enters Hit and
// survives), the turrets stay open a while and close, and the director stops the group after that one
// wave. The frames of the turrets opening, the shots in flight, the hit and the turrets closed again
// are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two
// runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

constexpr int kOpening = 1550, kInFlight = 1620, kHit = 1665, kClosed = 1770;
constexpr int kFrames = 1790;
const std::vector<int> kShots = {kOpening, kInFlight, kHit, kClosed};
const char* const kNames[4] = {"turrets_opening", "turrets_in_flight", "turrets_hit", "turrets_closed"};

}  // namespace

TEST(LevelObjects, TheTurretGroupsWaveHitsTheCharacterWhoSurvivesAlikeInTwoRuns) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("turrets"), "lv/turrets", kFrames, kShots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("turrets"), "lv/turrets", kFrames, kShots);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'turretsworld': SUCCESS", hero + "enters Move",
                                               hero + "enters Hit", hero + "enters Move", "Resource list is clean"}));
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "turretsworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "LevelObjects");
}
