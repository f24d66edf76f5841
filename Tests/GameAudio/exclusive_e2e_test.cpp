// End to end on the executable: a world's action plays, with faPlaySound2D, a sequence that plays one
// patch twice, half a second apart, and the mixed audio is captured. The sample is a steady level, so
// the capture shows how many plays sound at once: an exclusive patch (polyMode 2) is cut by its second
// play and one level goes on; an allowed one (polyMode 0) sounds twice over, doubling the level while
// the plays overlap.
#include <gtest/gtest.h>

#include <math.h>

#include "qfdisc.h"
#include "sampleWriter.h"
#include "soundBankWriter.h"
#include "wav_support.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;

constexpr int kLevel = 6000;          // the sample's steady level
constexpr double kPlaySeconds = 1.5;  // one play's length
constexpr double kGapSeconds = 0.5;   // the second play's delay in the sequence

/// The disc with the world "lv\soundworld": a refpoint whose action plays the sequence "twice" on
/// frame 20, and the sector's package holding the sample "level" and the bank.
std::string SoundDisc(uint16_t polyMode) {
  SampleDesc level;
  level.samples.assign((size_t)(32000 * kPlaySeconds), (int16_t)kLevel);
  SoundPatchDesc beep;
  beep.name = "beep";
  beep.polyMode = polyMode;
  SoundPartDesc part;
  part.sample = "level";
  part.baseDurationMS = (float)(kPlaySeconds * 1000);
  part.baseFrequency = 32000;
  beep.parts = {part};
  SoundPatchDesc twice;
  twice.name = "twice";
  twice.sequence = true;
  SoundTrackDesc track;
  SoundSegmentDesc segment;
  SoundPatchRefDesc first, second;
  first.patches = second.patches = {"beep"};
  second.delay = (float)(kGapSeconds * 1000);
  segment.refs = {first, second};
  track.segments = {segment};
  twice.tracks = {track};
  SoundBankDesc bank;
  bank.patches = {beep, twice};
  const std::vector<PackageFile> files = {{"level", BuildSample(level), {Tag("SAMP")}},
                                          {"bank", BuildSoundBank(bank), {Tag("SBNK")}}};
  WsWorld w;
  WsSector main;
  main.name = "World";
  main.packageNeeded = 1;
  WsNode speaker = SamplePlacedNode("refpoint", "Speaker", 0, 0, 0);
  speaker.record.isStatic = 0;
  speaker.record.actionListEnabled = 1;
  const WsActionList play = {
      SampleTimedEntry("faPlaySound2D", 20).Set("soundName", {0, (double)StringLwrCRC("twice")}).Set("volume", {255})};
  speaker.record.actionCount = (int)play.size();
  WriteActionList(speaker.record.actions, play);
  main.nodes = {speaker};
  w.sectors = {main};
  return qftest::DiscWithWorld("lv", "soundworld", w, files);
}

/// The mean level of the left channel over [from, to) seconds.
double Level(const audiotest::Wav& w, double from, double to) {
  const size_t a = (size_t)(from * w.rate), b = std::min((size_t)(to * w.rate), w.samples.size() / 2);
  if (b <= a) return 0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += fabs((double)w.samples[i * 2]);
  return sum / (double)(b - a);
}

}  // namespace

TEST(ExclusivePatch, ASequencePlayingItTwiceCutsTheFirstPlayAndAnAllowedOneSoundsTwice) {
  for (uint16_t polyMode : {(uint16_t)2, (uint16_t)0}) {
    const std::string disc = SoundDisc(polyMode), dir = qftest::MakeTempDir("exclusive");
    const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + disc +
                            " --frames 240 --wav run.wav world=lv/soundworld >" + dir + "/stdout.txt 2>" + dir +
                            "/stderr.txt";
    ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
    const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
    EXPECT_NE(log.find("world 'soundworld': SUCCESS"), std::string::npos) << log;
    const audiotest::Wav w = audiotest::ReadWav(qftest::ReadFile(dir + "/run.wav"));
    ASSERT_GT(w.rate, 0u) << "no capture";
    const double seconds = (double)w.samples.size() / 2 / w.rate;
    // The first play's onset, to a hundredth of a second.
    double onset = -1;
    for (double t = 0; t + 0.01 <= seconds && onset < 0; t += 0.01)
      if (Level(w, t, t + 0.01) > 0.1 * kLevel) onset = t;
    ASSERT_GE(onset, 0) << "polyMode " << polyMode << ": nothing sounds";
    ASSERT_LT(onset + kGapSeconds + kPlaySeconds + 0.5, seconds) << "the capture ends too soon";
    const double one = Level(w, onset + 0.1, onset + kGapSeconds - 0.1);
    const double overlap = Level(w, onset + kGapSeconds + 0.1, onset + kPlaySeconds - 0.1);
    const double tail = Level(w, onset + kPlaySeconds + 0.1, onset + kGapSeconds + kPlaySeconds - 0.1);
    const double after = Level(w, onset + kGapSeconds + kPlaySeconds + 0.1, onset + kGapSeconds + kPlaySeconds + 0.4);
    EXPECT_GT(one, 0.2 * kLevel) << "polyMode " << polyMode;
    EXPECT_NEAR(tail / one, 1.0, 0.1) << "polyMode " << polyMode << ": the second play sounds to its end";
    EXPECT_LT(after, 0.05 * one) << "polyMode " << polyMode << ": silence after the second play";
    const double expected = polyMode == 2 ? 1.0 : 2.0;
    EXPECT_NEAR(overlap / one, expected, 0.1 * expected)
        << (polyMode == 2 ? "the second play cuts the first: one play sounds at a time" : "both plays sound while they overlap");
  }
}
