// Listening, automatically: a sample played headless reaches the sound output (the WAV capture) at
// its pitch, clean, and panned as asked.
#include <math.h>

#include "sound_support.h"

namespace {

using soundtest::SoundTest;

const double kPi = 3.14159265358979323846;

struct SineFit {
  double hz = 0, amplitude = 0, snrDb = 0;
};

// The frequency from the zero crossings, refined by the least-squares sine fit whose residual is
// least; the SNR is the fitted sine's power over the residual's.
SineFit FitSine(const std::vector<double>& x, double rate) {
  std::vector<double> crossings;
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) crossings.push_back((double)(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  SineFit best;
  if (crossings.size() < 3) return best;
  const double guess = (double)(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
  double bestResidual = 1e300;
  for (double hz = guess - 1.0; hz <= guess + 1.0; hz += 0.005) {
    const double w = 2 * kPi * hz / rate;
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t n = 0; n < x.size(); ++n) {
      const double s = sin(w * n), c = cos(w * n);
      ss += s * s;
      cc += c * c;
      sc += s * c;
      xs += x[n] * s;
      xc += x[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double residual = 0;
    for (size_t n = 0; n < x.size(); ++n) {
      const double e = x[n] - a * sin(w * n) - b * cos(w * n);
      residual += e * e;
    }
    if (residual < bestResidual) {
      bestResidual = residual;
      best.hz = hz;
      best.amplitude = sqrt(a * a + b * b);
    }
  }
  const double noise = bestResidual / (double)x.size();
  best.snrDb = 10 * log10(best.amplitude * best.amplitude / 2 / noise);
  return best;
}

double Rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  return sqrt(s / (double)x.size());
}

class Listening : public SoundTest {
 protected:
  // Plays the sample at the pan and returns half a second of each side of the output, from 50 ms
  // after the sound began.
  void Capture(_TBSample* s, int pan, std::vector<double>* left, std::vector<double>* right) {
    PLAudioStartCapture();
    ASSERT_GE(bsPlaySample(s, 255, pan, 0, 0), 0);
    for (int i = 0; i < 60; ++i) {
      PLClockAdvance(OS_TIMER_CLOCK / 60);
      PLPollAlarms();
    }
    EXPECT_EQ(PLAudioCaptureRate(), 32000u);
    std::vector<s16> out((size_t)PLAudioCapturedPairs() * 2);
    PLAudioCopyCapture(out.data(), 0, PLAudioCapturedPairs());
    PLAudioStopCapture(nullptr);
    size_t start = 0;
    while (start < out.size() / 2 && abs(out[start * 2]) + abs(out[start * 2 + 1]) < 200) ++start;
    start += 1600;
    ASSERT_LT(start + 16000, out.size() / 2) << "the sound is in the capture";
    for (size_t i = 0; i < 16000; ++i) {
      left->push_back(out[(start + i) * 2]);
      right->push_back(out[(start + i) * 2 + 1]);
    }
    bsStopAllChannels();
  }
};

TEST_F(Listening, AnAdpcmSineRecordedAt22050PlaysAtItsPitchCleanAndPanned) {
  qftools::SampleDesc d;
  d.format = qftools::kSampleAdpcm;
  d.rate = 22050;
  d.samples = qftools::SampleTone(22050, 1000.0, 1500, 0.5);
  _TBSample* s = Load(d);
  ASSERT_NE(s, nullptr);

  std::vector<double> left, right;
  Capture(s, -255, &left, &right);
  const SineFit fit = FitSine(left, 32000);
  EXPECT_NEAR(fit.hz, 1000.0, 5.0) << "within 0.5 %";
  EXPECT_GE(fit.snrDb, 30.0);
  EXPECT_NEAR(fit.amplitude, 0.5 * 32767, 0.5 * 32767 * 0.05) << "full level, hard left";
  EXPECT_LT(Rms(right), Rms(left) * 0.01) << "nothing on the right";

  left.clear();
  right.clear();
  Capture(s, 0, &left, &right);
  const double balance = 20 * log10(Rms(left) / Rms(right));
  EXPECT_NEAR(balance, 0.0, 0.2) << "the centre pan is even";
  EXPECT_NEAR(Rms(left), 0.5 * 32767 / sqrt(2.0) * 0.707, 0.5 * 32767 * 0.05) << "constant power";
  EXPECT_GE(FitSine(right, 32000).snrDb, 30.0);
}

}  // namespace
