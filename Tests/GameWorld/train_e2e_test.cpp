// End to end on the executable: the train-stopping level ("lv\train"), the playground's scenery and
// main character. The character starts in the trigger box whose condition starts the mini-game: it is
// held at its mark before the red train, which stands halfway along its track and drives towards it in
// surges, the two onlookers either side. A pad script pressing A every fourth frame pushes the train
// back to the track's start, where it breaks down: the game is won, the character goes back to moving
// and the won condition shows the green flag. Pressing nothing lets the train reach the track's end:
// the game is lost and the flag stays hidden. The frames of each run are kept as goldens
// (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them), and two runs of each
// script give the same frames and log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelTrain.h"

namespace {

// The level first updates at about frame 1425 of a run and the game starts on it. Pushing from frame
// 1440 wins well before 1640 (the presses left over make the character jump once it moves again); the
// train left alone reaches the track's end before frame 1750.
constexpr int kTrainPushFrom = 1440, kTrainPushTo = 1640;
constexpr int kTrainBefore = 1438, kTrainPushing = 1540, kTrainWon = 1700, kTrainWinFrames = 1710;
constexpr int kTrainComing = 1550, kTrainLost = 1800, kTrainLoseFrames = 1810;

const std::string kHero = "CPropMainCharacter: cc38c549 ";

/// A press of A every fourth frame, two frames long, over [from, to).
std::string Pushes(int from, int to) {
  std::string s;
  for (int f = from; f < to; f += 4) s += std::to_string(f) + "-" + std::to_string(f + 1) + " A\n";
  return s;
}

/// The lines every run logs in order: the level loaded, the character taken into the game and, once
/// the game is over, handed back.
std::vector<std::string> RunLines() {
  return {"world '" + std::string(qftools::kSampleTrainWorld) + "': SUCCESS", kHero + "enters Move",
          kHero + "enters MiniGame_TrainStopers", kHero + "enters Move", "Resource list is clean"};
}

}  // namespace

TEST(TrainLevel, PushingEveryFourthFrameStopsTheTrainAndShowsTheFlagAlikeInTwoRuns) {
  const std::string input = Pushes(kTrainPushFrom, kTrainPushTo);
  const std::vector<int> shots = {kTrainBefore, kTrainPushing, kTrainWon};
  const char* const names[3] = {"train_before", "train_pushing", "train_won"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainWinFrames, shots, input);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainWinFrames, shots, input);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines()));
  EXPECT_EQ(first.log.find("CTrainStopersController"), std::string::npos) << first.log;
  qftest::ExpectNoLevelErrors(first, qftools::kSampleTrainWorld);
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}

TEST(TrainLevel, PushingNothingLetsTheTrainReachTheEndAndTheFlagStaysHiddenAlikeInTwoRuns) {
  const std::vector<int> shots = {kTrainComing, kTrainLost};
  const char* const names[2] = {"train_coming", "train_lost"};
  const qftest::LevelRun first = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainLoseFrames, shots);
  const qftest::LevelRun second = qftest::RunLevel(qftest::MakeTempDir("train"), "lv/train", kTrainLoseFrames, shots);
  ASSERT_TRUE(qftest::LinesInOrder(first.log, RunLines()));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleTrainWorld);
  qftest::ExpectRunsAlikeWithGoldens(first, second, shots, names, "GameWorld");
}
