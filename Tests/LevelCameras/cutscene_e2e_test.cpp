// End to end on the executable: the sample disc's start world "lv\cutscene" starts the cutscene level
// through the transition world; the main character starts inside the trigger box, whose condition plays
// the cutscene: the camera actor dollies in on the stage and zooms while the two actors bring the red and
// the gold box onto it and play their take, the level's line is spoken and the cutscene bars show; when
// the camera's take ends the boxes go back and the view comes back through black to the chase camera.
// Frames of the take's start, middle and end, of the way back and of the chase camera after it are kept
// as goldens (QF_REGEN_GOLDEN=1 writes them afresh; look at them before keeping them); two runs give the
// same frames, the same log and the same captured audio, which holds the spoken line.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qflevelrun.h"
#include "sampleLevelCutscene.h"
#include "sampleWorldWriter.h"

namespace {

// The level's first update comes at about frame 1425, and the cutscene plays from then on; the camera's
// take lasts 200 frames.
constexpr int kTakeStart = 1480, kTakeMiddle = 1550, kTakeEnd = 1615, kBack = 1645, kChase = 1700;
constexpr int kFrames = 1720;
const std::vector<int> kShots = {kTakeStart, kTakeMiddle, kTakeEnd, kBack, kChase};
const char* const kNames[5] = {"cutscene_take_start", "cutscene_take_middle", "cutscene_take_end", "cutscene_back",
                               "cutscene_chase"};

constexpr int kRate = 32000;  // the capture: 16-bit stereo after a 44-byte header

/// The loudest tenth of a second of the frequency in the capture's left channel (Goertzel), as an
/// amplitude.
double LoudestOf(const std::string& wav, double hz) {
  const size_t samples = wav.size() > 44 ? (wav.size() - 44) / 4 : 0;
  const auto left = [&](size_t i) { return (double)(int16_t)((uint8_t)wav[44 + 4 * i] | ((uint8_t)wav[45 + 4 * i] << 8)); };
  const size_t window = kRate / 10;
  const double c = 2 * cos(2 * 3.14159265358979 * hz / kRate);
  double loudest = 0;
  for (size_t from = 0; from + window <= samples; from += window) {
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + window; ++i) {
      const double s = left(i) + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    loudest = std::max(loudest, sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / (double)window);
  }
  return loudest;
}

}  // namespace

TEST(CutsceneWorld, ATriggerPlaysTheCutsceneWithItsActorsCameraBarsAndLineAndTheChaseCameraComesBack) {
  const std::string firstDir = qftest::MakeTempDir("cutscene"), secondDir = qftest::MakeTempDir("cutscene");
  const qftest::LevelRun first = qftest::RunLevel(firstDir, "lv/cutscene", kFrames, kShots, "", "--wav run.wav");
  const qftest::LevelRun second = qftest::RunLevel(secondDir, "lv/cutscene", kFrames, kShots, "", "--wav run.wav");
  ASSERT_TRUE(qftest::LinesInOrder(first.log, {"CFMode_World::SetWorld: world 'cutscene' path 'lv\\'", "world 'transab': SUCCESS",
                                               "CFMode_World::SetWorld: world 'cutsceneworld' path ''",
                                               "world 'cutsceneworld': SUCCESS", "Resource list is clean"}));
  qftest::ExpectNoLevelErrors(first, qftools::kSampleCutsceneWorld);
  const std::string firstWav = qftest::ReadFile(firstDir + "/run.wav");
  EXPECT_GT(LoudestOf(firstWav, qftools::kSampleAudioWorldSpeechHz), 1000.0) << "the line was spoken";
  EXPECT_EQ(firstWav, qftest::ReadFile(secondDir + "/run.wav")) << "the same audio in both runs";
  qftest::ExpectRunsAlikeWithGoldens(first, second, kShots, kNames, "LevelCameras");
}
