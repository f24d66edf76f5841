// End to end on the executable: the sample disc's start world "lv\effects", once the game has booted
// into its front end, starts the effects' level "effectsworld" through the transition world. Its
// directors switch the groups "Effects" (a particle fountain, sparks and trail particles) and "Marks"
// (the game's particle effects: a fountain that marks the floor's decal system and plays a looping
// beep, a cover-area box raining coloured sprites that bounce, small boxes thrown up as mesh
// particles) on with "Switch On Effect Recursive" and off again with "Switch Off Effect Recursive".
// The frames before, during and after are kept as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look
// at them before keeping them), two runs give the same frames and the same log, and the audio capture
// holds the beep's loop from its start to its fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <math.h>

#include "../GameAudio/wav_support.h"
#include "qflevelrun.h"
#include "sampleLevelWorlds.h"

namespace {

// The level's first update comes at about frame 1450 of a run, as for the screen effects' level.
constexpr int kLevelFirstFrame = 1450;
constexpr int kBefore = kLevelFirstFrame + qftools::kSampleEffectsOnFrame - 30;
constexpr int kDuring = kLevelFirstFrame + qftools::kSampleEffectsOnFrame + 90;
constexpr int kAfter = kLevelFirstFrame + qftools::kSampleEffectsOffFrame + 200;  // every particle gone
constexpr int kFrames = kAfter + 10;
const std::vector<int> kShots = {kBefore, kDuring, kAfter};
const char* const kNames[3] = {"effects_before", "effects_during", "effects_after"};
constexpr double kBeepHz = 880.0;
constexpr double kWindow = 0.25;                                                         // seconds
constexpr double kSwitchedOnSeconds = (qftools::kSampleEffectsOffFrame - qftools::kSampleEffectsOnFrame) / 50.0;

/// The power at hz of the left channel over [from, from + kWindow) seconds (Goertzel).
double Power(const audiotest::Wav& w, double from, double hz) {
  const size_t a = (size_t)(from * w.rate), b = std::min((size_t)((from + kWindow) * w.rate), w.samples.size() / 2);
  if (b <= a) return 0;
  const double c = 2 * cos(2 * 3.14159265358979 * hz / w.rate);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < b; ++i) {
    const double s = w.samples[i * 2] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / ((double)(b - a) * (double)(b - a));
}

}  // namespace

TEST(EffectsWorld, TheGroupOfEffectsIsSwitchedOnAndOffWholeAndTwoRunsLookAlike) {
  const qftest::LevelRun first =
      qftest::RunLevel(qftest::MakeTempDir("effects"), "lv/effects", kFrames, kShots, "", "--wav run.wav");
  const qftest::LevelRun second =
      qftest::RunLevel(qftest::MakeTempDir("effects"), "lv/effects", kFrames, kShots, "", "--wav run.wav");
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'effects' path 'lv\\'", "world 'effects': SUCCESS",
                           "CGlobalData: pushing FullFrontEnd", "world 'transab': SUCCESS",
                           "CFMode_World::SetWorld: world 'effectsworld' path ''", "CGlobalData: pushing Level",
                           "effectsworld loaded, 11 resources", "world 'effectsworld': SUCCESS",
                           "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p + 1;
  }
  for (const char* bad : {"'effectsworld' failed", "the run failed", "DUBIOUS", "refused", "ERROR", "WARNING",
                          "unknown entity class"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, first.dir), qftest::LogLinesOfRun(second.log, second.dir))
      << "the same log in both runs";
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(first.shots[i].width, 0) << kNames[i];
    EXPECT_EQ(first.shots[i].rgb, second.shots[i].rgb) << kNames[i] << ": the same frame in both runs";
  }
  EXPECT_NE(first.shots[1].rgb, first.shots[0].rgb) << "the effects show once switched on";
  EXPECT_NE(first.shots[2].rgb, first.shots[1].rgb) << "the particles are gone once they have run down";
  EXPECT_NE(first.shots[2].rgb, first.shots[0].rgb) << "but the fountain's marks stay on the floor";
  for (int i = 0; i < 3; ++i)
    qftest::ExpectGolden(first.shots[i], "Effects", kNames[i], first.dir + qftest::ShotFile(kShots[i]));

  // The audio: the same capture in both runs, and in it the looping beep, the only sound of the level at
  // its pitch: nothing there just before it starts, then every window of it until the switch-off, faded out within the
  // half second after that.
  const std::string wavBytes = qftest::ReadFile(first.dir + "/run.wav");
  EXPECT_EQ(wavBytes, qftest::ReadFile(second.dir + "/run.wav")) << "the same capture in both runs";
  const audiotest::Wav w = audiotest::ReadWav(wavBytes);
  ASSERT_GT(w.rate, 0u);
  const double seconds = (double)w.samples.size() / 2 / w.rate;
  double onset = -1;
  for (double t = 0; t + kWindow < seconds && onset < 0; t += kWindow)
    if (Power(w, t, kBeepHz) > 1e6) onset = t;
  ASSERT_GE(onset, 0.0) << "the looping beep is heard";
  // The front end's music plays earlier in the capture: the second before the loop is silent at its pitch.
  for (double t = onset > 1.0 ? onset - 1.0 : 0.0; t + kWindow <= onset - kWindow; t += kWindow)
    ASSERT_LT(Power(w, t, kBeepHz), 1e4) << t;
  for (double t = onset + kWindow; t < onset + kSwitchedOnSeconds - kWindow; t += kWindow)
    EXPECT_GT(Power(w, t, kBeepHz), 5e6) << t - onset << " s into the loop";
  for (double t = onset + kSwitchedOnSeconds + 0.75; t + kWindow < seconds; t += kWindow)
    EXPECT_LT(Power(w, t, kBeepHz), 1e4) << t - onset << " s after the loop began";
}
