// Listening to patches, automatically: an enveloped patch's output follows its envelope, and a
// positional part keeps its pan, with the engine run by the kernel's update on the sound clock.
#include <math.h>

#include "bank_support.h"

namespace {

using soundtest::BankTest;

class PatchListening : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    qftools::SampleDesc sine;
    sine.rate = 32000;
    sine.samples = qftools::SampleTone(32000, 1000.0, 100, 0.5);  // 100 whole cycles: loops seamlessly
    sine.loop = true;
    qftools::SoundBankDesc d;
    qftools::SoundPartDesc swell = soundtest::Part("sine", 1000);
    swell.volume.present = true;
    swell.volume.flags = 0x1000;
    swell.volume.nodes = {{0, 64}, {0.5f, 255}, {1, 64}};
    d.patches.push_back(soundtest::Patch("swell", {swell}));
    qftools::SoundPartDesc side = soundtest::Part("sine", 1000);
    side.masterPan = 100;
    d.patches.push_back(soundtest::Patch("side", {side}));
    std::string why;
    std::vector<qftools::PackageFile> files = {{"sine", qftools::BuildSample(sine), {qftools::Tag("SAMP")}},
                                               {"bank", qftools::BuildSoundBank(d, &why), {qftools::Tag("SBNK")}}};
    _TBPackageIndex* p = Package(files, "listen");
    ASSERT_NE(p, nullptr);
    bLoadPackageResources(p, (1u << EBRESTYPE_SAMPLE) | (1u << EBRESTYPE_SOUNDBANK), 0, 0);
    bUpdateARAM();
  }

  // Runs the frames (audio and the kernel's sound update) for the milliseconds; both sides out.
  void Run(int ms, std::vector<s16>* out) {
    PLAudioStartCapture();
    for (int t = 0; t < ms; t += 10) {
      PLClockAdvance(OS_TIMER_CLOCK / 100);
      PLPollAlarms();
      bkUpdate(0x40);
    }
    out->resize((size_t)PLAudioCapturedPairs() * 2);
    PLAudioCopyCapture(out->data(), 0, PLAudioCapturedPairs());
    PLAudioStopCapture(nullptr);
  }

  static double Rms(const std::vector<s16>& out, size_t from, size_t n, int side) {
    double s = 0;
    for (size_t i = from; i < from + n; ++i) s += (double)out[i * 2 + side] * out[i * 2 + side];
    return sqrt(s / (double)n);
  }
};

// The envelope's value (0..1 of full level) at a relative time.
double Swell(double x) { return (x < 0.5 ? 64 + (255 - 64) * x / 0.5 : 255 - (255 - 64) * (x - 0.5) / 0.5) / 255.0; }

TEST_F(PatchListening, AnEnvelopedPatchFollowsItsNodesWindowByWindow) {
  ASSERT_NE(bsPlaySoundPatch(Find("swell"), 255, 0, 0, 0, nullptr, nullptr), 0u);
  std::vector<s16> out;
  Run(1200, &out);
  const size_t pairs = out.size() / 2;
  size_t start = 0;
  while (start < pairs && abs(out[start * 2]) < 300) ++start;
  ASSERT_LT(start + 32000, pairs) << "the patch sounds";
  // Full level of the left side at the centre pan: the sine's peak times the pan's cosine.
  const double full = 0.5 * 32767 * cos(63.0 / 127.0 * M_PI / 2);
  // Tolerance per 10 ms window: the engine steps the level once a 10 ms update and the mixer takes
  // it up a 5 ms frame later, so a window may lag by up to one step of the slope (0.04 of full).
  const double tolerance = 0.06;
  int windows = 0;
  for (size_t w = 1; w < 99; ++w) {
    const double measured = Rms(out, start + w * 320, 320, 0) * sqrt(2.0) / full;
    const double expected = Swell((w * 10.0 + 5.0) / 1000.0) * 254.0 / 255.0;
    EXPECT_NEAR(measured, expected, tolerance) << "window " << w;
    ++windows;
  }
  EXPECT_EQ(windows, 98);
}

TEST_F(PatchListening, APannedPositionalPartStaysAtItsPan) {
  float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  bsSetListener(identity);
  float pos[4] = {0, 0, 5, 1};
  const u32 id = bsPlayPositionalSoundPatch(Find("side"), pos, 255, 0, 0, 10, 100, nullptr);
  ASSERT_NE(id, 0u);
  std::vector<s16> out;
  Run(600, &out);
  const _TBSoundPartInstance& e = bPlayingParts[0];
  ASSERT_EQ(e.handle, id);
  ASSERT_GE(e.channelID, 0);
  EXPECT_EQ(bSoundChannel[e.channelID].pan, 100) << "the positional pan (0 here) plus the part's, every update";
  // The mixer's pan 88 of 127: the right side 5.4 dB over the left, early and late alike.
  const double early = 20 * log10(Rms(out, 3200, 3200, 1) / Rms(out, 3200, 3200, 0));
  const size_t late = out.size() / 2 - 3200;
  const double lateDb = 20 * log10(Rms(out, late, 3200, 1) / Rms(out, late, 3200, 0));
  const double angle = 88.0 / 127.0 * M_PI / 2;
  EXPECT_NEAR(early, 20 * log10(tan(angle)), 0.3);
  EXPECT_NEAR(lateDb, early, 0.2);
}

}  // namespace
