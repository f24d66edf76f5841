// End to end on the executable: the sample disc's start world "lv\grime" starts the grime level
// through the transition world, and a pad script walks the main character along the path through
// the oil spill (whose decals stain its feet) into the steam over the vent, whose puffs hurt it, and
// once it has landed walks it off the path to the right and back, the oily feet leaving a trail of
// footprints on the clean ground. The frames standing, in the oil, in the steam, after and of the
// footprints are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs give the same frames and the same log. A second script walks the character back
// from the steam through the checkpoint behind the start, which saves the level, into the deathbox: the
// level is restored from the checkpoint's snapshot and the grime stays as it was saved (the oil, the
// trail of prints, the steam).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelGrime.h"

namespace {

// The level's first update comes at about frame 1425 of a run, as the playground's; the walk follows.
const char* const kPlayerInput =
    "1500-1575 stick=0,127\n"     // up the path through the oil into the steam
    "1650-1700 stick=127,-127\n";  // off the path to the right and back, leaving oily prints
constexpr int kStanding = 1490, kInOil = 1525, kInSteam = 1590, kAfter = 1680, kFootprints = 1700;
constexpr int kFrames = 1720;
const std::vector<int> kShots = {kStanding, kInOil, kInSteam, kAfter, kFootprints};
const char* const kNames[5] = {"grime_standing", "grime_in_oil", "grime_in_steam", "grime_after", "grime_footprints"};

}  // namespace

TEST(GrimeWorld, ThePlayerWalksThroughTheOilIntoTheSteamAndTakesAHitAndTwoRunsLookAlike) {
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("grime"), "lv/grime", kFrames, kShots, kPlayerInput);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("grime"), "lv/grime", kFrames, kShots, kPlayerInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'grime' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'grimeworld' path ''",
                                               "CGlobalData: pushing Level", "world 'grimeworld': SUCCESS",
                                               hero + "enters Move", hero + "enters Hit", "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, "grimeworld");
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Effects");
}

namespace {

// Back from the steam the character walks 2.5 m behind the start through the checkpoint and 5 m behind it
// into the deathbox; the screen fades out and in and the character stands at the checkpoint.
const char* const kBackInput =
    "1500-1575 stick=0,127\n"     // up the path through the oil into the steam
    "1630-1800 stick=0,-127\n";   // back down it, through the checkpoint into the deathbox
constexpr int kWalkingBack = 1700, kRestored = 1840, kRestoredLater = 1880;
constexpr int kBackFrames = 1900;
const std::vector<int> kBackShots = {kWalkingBack, kRestored, kRestoredLater};
const char* const kBackNames[3] = {"grime_walking_back", "grime_restored", "grime_restored_later"};

}  // namespace

TEST(GrimeWorld, ALevelRestoredFromTheCheckpointKeepsItsGrimeAndTwoRunsLookAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("grimeback"), "lv/grime", kBackFrames, kBackShots, kBackInput);
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("grimeback"), "lv/grime", kBackFrames, kBackShots, kBackInput);
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"world 'grimeworld': SUCCESS", hero + "enters Move", hero + "enters Hit",
                                               hero + "enters Death",  // in the deathbox
                                               hero + "enters Move",   // put back at the checkpoint, the level restored
                                               "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, "grimeworld", {"cut short", "not read"});
  qftest::ExpectRunsAlikeWithGoldens(first, second, kBackShots, kBackNames, "Effects");
}
