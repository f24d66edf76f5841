// End to end on the executable: the living level ("lv\living"), the playground's scenery with the giant
// robot as its character, under a sky dome whose cloud layer turns over its still sky, with plants
// swaying in the level's wind. At the start a crowd idles far ahead beyond the plateau, out of the
// giant's reach, and a sleepy seed lies on the plateau, tracked by the hot-or-cold tracker. A pad
// script steps the giant forward: the background character beside the lane turns to greet it (the
// greeting asks for its line, which the sample disc does not hold) and the crowd, now within the
// giant's reach, throws up its arms and flees to its refuge further off; a second walk brings the
// seed within the giant's pull and it is taken. The frames of the calm start, the greeting and the
// flight, the crowd further off and the seed taken are kept as goldens (QF_REGEN_GOLDEN=1 writes
// them afresh; look at them before keeping them), and two runs give the same frames and the same log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1480-1490 stick=0,127\n"  // a step forward: the greeting and the crowd's flight
    "1600-1615 stick=0,127\n";  // on towards the plateau: the seed is drawn in and taken
constexpr int kCalm = 1470, kGreeted = 1520, kFleeing = 1580, kSeedTaken = 1680;
constexpr int kFrames = 1700;
const std::vector<int> kShots = {kCalm, kGreeted, kFleeing, kSeedTaken};
const char* const kNames[4] = {"living_calm", "living_greeted", "living_fleeing", "living_seed_taken"};

}  // namespace

TEST(LivingLevel, TheGiantIsGreetedScaresTheCrowdAndTakesTheSeedAlikeInTwoRuns) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("living"), "lv/living", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("living"), "lv/living", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'livingworld': SUCCESS", hero + "enters GiantNimbrel",
                                               "CConversationManager: speech group 0 has no string table; line",
                                               "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, "livingworld", {"CPropFoliage:"});
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "LevelObjects");
}
