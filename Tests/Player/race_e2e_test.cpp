// End to end on the executable: the sample disc's start world "lv\race" starts the race "QF 1_1_RACE"
// through the transition world, and a pad script drives it: the throttle held through the countdown
// and on; first full left lock, a loop off the track that turns the car against it (the wrong-way
// message) and brings it back to the start facing along it; then full right lock round the track's
// ring, over the speed-up pad (its edge met by the car's body: the boost is logged and its sound heard,
// though at full lock the hard turn holds the car's speed), through the checkpoints and over the lap
// line, which ends the race. The
// frames of the countdown's stages, of the wrong-way message, of the first checkpoint's message and of
// the lap's message after the end are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at
// them before keeping them); two runs give the same frames, the same log and the same captured sound,
// in which the engine's loops sound at the pitch of the car's speed while it races and not at all
// once the race is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../GameAudio/wav_support.h"
#include "qflevelrun.h"
#include "sampleLevelRace.h"

namespace {

using audiotest::Power;

/// A tone of the engine's samples shifted by the semitones.
double Shifted(double hz, double semitones) { return hz * pow(2.0, semitones / 12.0); }

// The race's first update comes at about frame 1425 of a run; its countdown lasts three seconds, at
// 50 frames a second.
const char* const kPlayerInput =
    "1450-2390 A\n"               // the throttle, held through the countdown
    "1450-1850 stick=-127,0\n"    // full left lock: a loop against the track, back to the start
    "1851-2390 stick=127,0\n";    // full right lock: the car keeps to the track's ring
constexpr int kCountTwo = 1500, kCountOne = 1560, kWrongWay = 1685, kCheckpoint = 1960, kRaceOver = 2260;
constexpr int kFrames = 2400;
// Two seconds of the capture in the loop, at a steady speed, and two once the race is over; the boost's
// sound (a 660 Hz tone of 0.3 s) as the car meets the pad.
constexpr double kCruiseSeconds = 38.0, kOverSeconds = 48.5, kBoostSeconds = 34.8;
const std::vector<int> kShots = {kCountTwo, kCountOne, kWrongWay, kCheckpoint, kRaceOver};
const char* const kNames[5] = {"race_count_two", "race_count_one", "race_wrong_way", "race_checkpoint", "race_over"};

}  // namespace

TEST(RaceWorld, ThePadScriptDrivesTheCountdownTheWrongWayAndALapToTheRacesEndAndTwoRunsLookAndSoundAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("race"), "lv/race", kFrames, kShots, kPlayerInput, "--wav run.wav");
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("race"), "lv/race", kFrames, kShots, kPlayerInput, "--wav run.wav");
  const std::string hero = "CPropMainCharacter: cc38c549 ";
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'race' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'QF 1_1_RACE' path ''",
                                               "CGlobalData: pushing Level", "world 'QF 1_1_RACE': SUCCESS",
                                               hero + "enters Drive",
                                               "CMainCharacterStateDrive: a speed boost of x1.30 for 2.00 s",
                                               "CMainCharacterStateDrive: the race has ended",
                                               "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleRaceWorld);
  const std::string sound = qftest::ReadFile(first.dir + "/run.wav");
  EXPECT_TRUE(sound == qftest::ReadFile(second.dir + "/run.wav")) << "the same sound in both runs";
  // Cruising at full lock the car holds a speed of about 40, which the engine's smoothing has reached:
  // 40 - 8 of the span of 52 raises the low (220 Hz) and high (440 Hz) loops by 3 + 10 x 0.62
  // semitones; neither sounds at its own pitch, at the pitch at rest or at the top's.
  const audiotest::Wav wav = audiotest::ReadWav(sound);
  ASSERT_GT(wav.rate, 0u);
  const double semitones = 3.0 + 10.0 * (40.2 - 8.0) / 52.0;
  constexpr double kFrom = kCruiseSeconds, kTo = kCruiseSeconds + 2.0;
  const double high = Power(wav, kFrom, kTo, Shifted(440.0, semitones));
  const double low = Power(wav, kFrom, kTo, Shifted(220.0, semitones));
  for (double hz : {440.0, Shifted(440.0, 3.0), Shifted(440.0, 13.0)}) EXPECT_GT(high, 10.0 * Power(wav, kFrom, kTo, hz)) << hz;
  for (double hz : {220.0, Shifted(220.0, 3.0)}) EXPECT_GT(low, 10.0 * Power(wav, kFrom, kTo, hz)) << hz;
  // The pad's boost sounds once, as the car meets it, and not in the seconds before or after.
  const double boost = Power(wav, kBoostSeconds, kBoostSeconds + 0.3, 660.0);
  EXPECT_GT(boost, 100.0 * Power(wav, kBoostSeconds - 2.0, kBoostSeconds - 0.5, 660.0));
  EXPECT_GT(boost, 100.0 * Power(wav, kBoostSeconds + 0.6, kBoostSeconds + 2.0, 660.0));
  // The race's end stops the engine: none of its loops sounds at any pitch it had.
  for (double hz : {Shifted(220.0, semitones), Shifted(440.0, semitones), Shifted(220.0, 3.0)})
    EXPECT_LT(Power(wav, kOverSeconds, kOverSeconds + 2.0, hz), low / 100.0) << hz;
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "Player");
}
