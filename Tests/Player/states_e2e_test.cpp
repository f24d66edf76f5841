// End to end on the executable: the states level ("lv\states"), the playground's scenery with its main
// character as the puffing kind. A pad script holds Z at the start: the character puffs at the crate
// ahead, which spins up and, fully blown, glides away along its spline; it walks left onto the route of
// the guard patrolling there, which walks into it and hurts it (the Hit state: knocked up and back, it
// lands from a fall); then it turns and runs right into the trigger box, whose condition teleports it
// behind a screen fade onto the step. The log shows the states in that order; the frames of the puff,
// the crate gliding off, the guard met, the hit, the fade and the character on the step are kept as
// goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs give
// the same frames, the same log and the same captured audio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"

namespace {

// The level's first update comes at about frame 1425 of a run; the pad script follows it.
const char* const kPlayerInput =
    "1450-1540 Z\n"             // the puff
    "1570-1605 stick=-127,0\n"  // walking left onto the guard's route, where it walks into the character
    "1700-1790 stick=127,0\n";  // turning right and running into the teleport box
constexpr int kPuffing = 1500, kBlown = 1560, kMeetingTheGuard = 1600, kHit = 1640, kFading = 1760, kOnStep = 1860;
constexpr int kFrames = 1900;
const std::vector<int> kShots = {kPuffing, kBlown, kMeetingTheGuard, kHit, kFading, kOnStep};
const char* const kNames[6] = {"states_puffing", "states_blown",  "states_meeting_the_guard",
                               "states_hit",     "states_fading", "states_on_step"};

}  // namespace

TEST(PlaygroundStates, TheCharacterPuffsIsHitAndTeleportsAlikeInTwoRuns) {
  const std::string firstDir = qftest::MakeTempDir("states"), secondDir = qftest::MakeTempDir("states");
  const qftest::LevelRun first =
      qftest::RunLevel(firstDir, "lv/states", kFrames, kShots, kPlayerInput, "--wav run.wav");
  const qftest::LevelRun second =
      qftest::RunLevel(secondDir, "lv/states", kFrames, kShots, kPlayerInput, "--wav run.wav");
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  const std::vector<std::string> lines = {"world 'statesworld': SUCCESS",
                                          hero + "enters Move",
                                          hero + "enters Puff",
                                          hero + "enters Move",  // Z let go, the puff let out
                                          hero + "enters Hit",
                                          hero + "enters Jump",  // knocked off its feet, it falls
                                          hero + "enters Move",
                                          hero + "enters Teleport",
                                          hero + "enters Move",  // on the step
                                          "Resource list is clean"};
  ASSERT_TRUE(qftest::LinesInOrder(first.log, lines));
  // One hit, one teleport: the guard's second of invulnerability and the box's single shot.
  for (const char* once : {"enters Hit", "enters Teleport"}) {
    const size_t at = first.log.find(hero + once);
    EXPECT_EQ(first.log.find(hero + once, at + 1), std::string::npos) << once << "\n" << first.log;
  }
  EXPECT_EQ(first.log.find(hero + "enters Death"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, "statesworld");
  const std::string firstWav = qftest::ReadFile(firstDir + "/run.wav");
  EXPECT_FALSE(firstWav.empty()) << "the audio captured";
  EXPECT_EQ(firstWav, qftest::ReadFile(secondDir + "/run.wav")) << "the same audio in both runs";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
