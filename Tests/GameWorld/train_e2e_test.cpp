// End to end on the executable: the train-stopping level ("lv\train"), the playground's scenery and
// main character. The character starts in the trigger box whose condition starts the mini-game and
// three puffs from the level's pool of three ("Start Pooled Effect"): it is held at its mark before
// the red train, which stands halfway along its track and drives towards it in surges, the two
// onlookers either side. A pad script pressing A every fourth frame pushes the train back to the
// track's start, where it breaks down: its breakdown take starts a fourth puff, at high priority, which
// takes over the puff farthest from the view and shows before the train's front; the game is won, its
// success cutscene plays over the broken-down train and, back with the character, the won condition
// ("HasWonMiniGame") shows the green flag. Pressing nothing lets the train reach the track's end: the
// game is lost, its failed cutscene plays at the character's mark and the flag stays hidden. The frames
// of each run are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping
// them), and two runs of each script give the same frames and log.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelTrain.h"

namespace {

// The level first updates at about frame 1425 of a run and the game and the puffs start on it.
// Pushing from frame 1440 brings the train to the track's start before 1580, its breakdown take lasts
// a second and the success cutscene two, its fade back ending before 1700; the train left alone
// reaches the track's end before 1700, and the failed cutscene with its fade back is over before 1870.
constexpr int kTrainPushFrom = 1440, kTrainPushTo = 1640;
constexpr int kTrainPuffs = 1445, kTrainPushing = 1540, kTrainWonCutscene = 1610, kTrainWon = 1740, kTrainWinFrames = 1750;
constexpr int kTrainComing = 1550, kTrainLostCutscene = 1740, kTrainLost = 1870, kTrainLoseFrames = 1880;

const std::string kHero = "CPropMainCharacter: cc38c549 ";

/// A press of A every fourth frame, two frames long, over [from, to).
std::string Pushes(int from, int to) {
  std::string s;
  for (int f = from; f < to; f += 4) s += std::to_string(f) + "-" + std::to_string(f + 1) + " A\n";
  return s;
}

/// The manager's line on the game's outcome and the cutscene it plays for it.
std::string Outcome(bool won) {
  char line[128];
  snprintf(line, sizeof line, "CMiniGameManager: the game %08x is %s; its %s cutscene %08x plays",
           qftools::StringLwrCRC("TrainGame"), won ? "won" : "lost", won ? "success" : "failed",
           qftools::StringLwrCRC(won ? qftools::kSampleTrainWonCutscene : qftools::kSampleTrainLostCutscene));
  return line;
}

/// The lines every run logs in order: the level loaded, the character taken into the game and, once
/// the game is over, handed back and the outcome's cutscene started.
std::vector<std::string> RunLines(bool won) {
  return {"world '" + std::string(qftools::kSampleTrainWorld) + "': SUCCESS", kHero + "enters Move",
          kHero + "enters MiniGame_TrainStopers", kHero + "enters Move", Outcome(won), "Resource list is clean"};
}

}  // namespace

TEST(TrainLevel, PushingEveryFourthFrameWinsWithItsCutsceneAPuffTakenOverAndTheFlagAlikeInTwoRuns) {
  const std::string input = Pushes(kTrainPushFrom, kTrainPushTo);
  const std::vector<int> shots = {kTrainPuffs, kTrainPushing, kTrainWonCutscene, kTrainWon};
  const char* const names[4] = {"train_puffs", "train_pushing", "train_won_cutscene", "train_won"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainWinFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainWinFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines(true)));
  EXPECT_EQ(first.log.find(Outcome(false)), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find("CTrainStopersController"), std::string::npos) << first.log;
  EXPECT_EQ(first.log.find("CEffectPoolManager"), std::string::npos) << "the pool is built whole\n" << first.log;
  qftest::ExpectNoLevelErrors(first, qftools::kSampleTrainWorld);
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}

TEST(TrainLevel, PushingNothingLosesWithItsCutsceneAndTheFlagStaysHiddenAlikeInTwoRuns) {
  const std::vector<int> shots = {kTrainComing, kTrainLostCutscene, kTrainLost};
  const char* const names[3] = {"train_coming", "train_lost_cutscene", "train_lost"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainLoseFrames, shots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainLoseFrames, shots);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines(false)));
  EXPECT_EQ(first.log.find(Outcome(true)), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, qftools::kSampleTrainWorld);
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
