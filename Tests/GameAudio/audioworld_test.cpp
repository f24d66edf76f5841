// End to end on the executable: the sample disc's audio world runs headless as a level with its mixed
// audio captured. The start world "lv\audiostart" waits through the boot screens into the front end,
// which plays its own track, and starts the level "audioworld" through the transition
// world; the level names "music" as its music (the radio's action asks for the same track, which
// changes nothing) and loads its own speech group with the line's table from its package. The cart,
// carried along its spline, crosses the gate, and the condition's then-list changes the music to the
// second track "chase" and starts a simple conversation of the line "LINE_A" in the level's group.
// The capture holds the first track before the crossing, the second after it and the line's tone
// mixed in over it for the line's length, and two runs give the same capture sample for sample and
// the same log.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qftest.h"
#include "wav_support.h"

namespace {

using audiotest::ReadWav;
using audiotest::Wav;

constexpr double kFirstTrackHz = 261.63;  // middle C, in the first bar of the sample music
constexpr double kSecondTrackHz = 1000.0;  // the "chase" track's tone
constexpr double kSpeechHz = 1500.0;       // the spoken line's tone
constexpr double kSpeechSeconds = 1.5;     // its length

using audiotest::Power;

/// The frames of a run: past the boot screens (the health screen's A at frames 150 to 160) into the
/// front end, which starts the music, through the transition into the level and on past the cart's
/// crossing and the line.
constexpr int kFrames = 2000;

struct WorldRun {
  std::string log;
  Wav wav;
};

WorldRun RunAudioWorld(const std::string& dir) {
  WorldRun r;
  {
    std::ofstream f(dir + "/input.txt");
    f << "150-160 A\n";
  }
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames " + std::to_string(kFrames) + " --input " + dir +
                          "/input.txt --wav run.wav world=lv/audiostart >" + dir + "/stdout.txt 2>" + dir + "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  r.log = qftest::ReadFile(dir + "/debugLog.txt");
  r.wav = ReadWav(qftest::ReadFile(dir + "/run.wav"));
  return r;
}

/// The start (in seconds, to a tenth) of the first tenth of a second at or after `from` in which the
/// frequency sounds, or -1.
double Onset(const Wav& w, double from, double hz) {
  for (double t = from; t + 0.1 <= (double)w.samples.size() / 2 / w.rate; t += 0.1)
    if (Power(w, t, t + 0.1, hz) > 1e4) return t;
  return -1;
}

}  // namespace

TEST(AudioWorld, TheGateChangesTheMusicAndSpeaksALineAndTwoRunsSoundAlike) {
  const std::string dirs[2] = {qftest::MakeTempDir("audioworld"), qftest::MakeTempDir("audioworld")};
  const WorldRun first = RunAudioWorld(dirs[0]), second = RunAudioWorld(dirs[1]);
  size_t at = 0;
  for (const char* line : {"CFMode_World::SetWorld: world 'audiostart' path 'lv\\'", "world 'audiostart': SUCCESS",
                           "CGlobalData: pushing CGameMode_ResidentData", "CGlobalData: pushing FullFrontEnd",
                           "world 'transab': SUCCESS", "CFMode_World::SetWorld: world 'audioworld' path ''",
                           "CGlobalData: pushing Level", "audioworld_vwtm loaded", "world 'audioworld': PARSING",
                           "audioworld loaded, 2 resources", "lipsync_l1 loaded", "world 'audioworld': SUCCESS",
                           "lipsync_l1 unloading", "Resource list is clean"}) {
    const size_t p = first.log.find(line, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = p;
  }
  for (const char* bad : {"'audioworld' failed to load", "'audiostart' failed", "'transab' failed", "DUBIOUS", "no stream group", "cannot open", "ERROR",
                          "has no string table", "WARNING"})
    EXPECT_EQ(first.log.find(bad), std::string::npos) << bad << "\n" << first.log;
  EXPECT_EQ(qftest::LogLinesOfRun(first.log, dirs[0]), qftest::LogLinesOfRun(second.log, dirs[1]))
      << "the same log in both runs";

  const Wav& w = first.wav;
  ASSERT_EQ(w.rate, 32000u);
  ASSERT_EQ(w.channels, 2u);
  // The first track starts with the level; the gate changes it to the second a while later.
  const double music = Onset(w, 0.0, kFirstTrackHz);
  ASSERT_GT(music, 0.0) << "the level music sounds";
  const double crossing = Onset(w, music, kSecondTrackHz);
  ASSERT_GT(crossing, music + 1.0) << "the second track after a while of the first";
  ASSERT_GE((double)w.samples.size() / 2 / w.rate, crossing + 2.0);
  // Before the crossing the first track alone; after it (its fade of 0.1 s over) the second alone.
  const double firstBefore = Power(w, crossing - 1.0, crossing - 0.2, kFirstTrackHz);
  const double secondBefore = Power(w, crossing - 1.0, crossing - 0.2, kSecondTrackHz);
  const double firstAfter = Power(w, crossing + 0.4, crossing + 2.0, kFirstTrackHz);
  const double secondAfter = Power(w, crossing + 0.4, crossing + 2.0, kSecondTrackHz);
  EXPECT_GT(firstBefore, 1e4);
  EXPECT_GT(firstBefore, 100 * secondBefore) << "the first track before the gate";
  EXPECT_GT(secondAfter, 1e4);
  EXPECT_GT(secondAfter, 100 * firstAfter) << "the second track after the gate";
  EXPECT_LT(Power(w, 0.0, music, kSecondTrackHz), 1.0) << "nothing of the second track before the music";
  // The line starts with the crossing (once its stream has pre-seeked) and sounds for its length
  // over the second track, and nothing of it sounds before the gate or after its end.
  const double line = Onset(w, crossing - 0.5, kSpeechHz);
  ASSERT_GE(line, crossing - 0.1) << "the line after the crossing";
  ASSERT_LE(line, crossing + 0.5) << "the line soon after the crossing";
  const double spoken = Power(w, line + 0.2, line + kSpeechSeconds - 0.2, kSpeechHz);
  EXPECT_GT(spoken, 1e5);
  EXPECT_LT(Power(w, music, crossing - 0.2, kSpeechHz), spoken / 1000) << "no line before the gate";
  EXPECT_GT(Power(w, line + 0.2, line + kSpeechSeconds - 0.2, kSecondTrackHz), 1e4) << "the music under the line";
  ASSERT_GE((double)w.samples.size() / 2 / w.rate, line + kSpeechSeconds + 1.0);
  EXPECT_LT(Power(w, line + kSpeechSeconds + 0.3, line + kSpeechSeconds + 1.0, kSpeechHz), spoken / 1000)
      << "the line is over";

  EXPECT_TRUE(second.wav.samples == first.wav.samples) << "identical captures";
}
