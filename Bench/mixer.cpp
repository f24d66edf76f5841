// The mixer's cost per voice: one second of output at 32 kHz with 1, 16 and 64 voices of DSP-ADPCM
// or 16-bit PCM, resampled from 22050 Hz, each sending to the reverb, which is on. Beside it the
// same voices mixed plainly (16-bit PCM read, linear interpolation, two float gains, no reverb), so
// the ratio shows. The figure is the time per voice per output sample ("time/voice-sample", in ns).
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "host/plaudio.h"
#include "host/plsound.h"
#include "sampleWriter.h"
#include "sdk/ai.h"
#include "sdk/axfx.h"
#include "sdk/mix.h"
#include "sdk/os.h"

namespace {

const u32 kRate = 32000;
const int kSourceRate = 22050;
const size_t kSourceSamples = 22050;  // one second, looped

// The peaks add up to at most 15000, well inside 16 bits. Both tones make whole numbers of cycles
// in 22050 samples, so the loop joins without a click.
std::vector<int16_t> Source() {
  std::vector<int16_t> s(kSourceSamples);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = (int16_t)(12000 * sin(2 * M_PI * 440.0 * i / kSourceRate) + 3000 * sin(2 * M_PI * 3150.0 * i / kSourceRate));
  return s;
}

struct Mixer {
  // The registered callback is given this member's address, so the Mixer must stay where it is
  // until its destructor has unhooked the callback.
  AXFX_REVERBSTD reverb = {};
  std::vector<AXVPB*> voices;

  Mixer(int count, bool adpcm) {
    PLSoundReset();
    PLAIReset();
    ARInit(nullptr, 0);
    AXInit();
    MIXInit();
    // The frames run by hand: no DMA.
    AIStopDMA();
    reverb.time = 1.9f;
    reverb.preDelay = 0.007f;
    reverb.damping = 0.3f;
    reverb.coloration = 1.0f;
    reverb.mix = 0.5f;
    AXFXReverbStdInit(&reverb);
    AXRegisterAuxACallback(AXFXReverbStdCallback, &reverb);
    qftools::SampleDesc d;
    d.format = adpcm ? qftools::kSampleAdpcm : qftools::kSamplePcm16;
    d.rate = kSourceRate;
    d.samples = Source();
    d.loop = true;
    const std::vector<uint8_t> image = qftools::BuildSample(d);
    // The sample data starts at this offset in the image; what comes before is header and is not
    // copied to audio memory.
    const size_t at = adpcm ? 128 : 32;
    const u32 base = 0x1000, bytes = (u32)(image.size() - at);
    memcpy(PLARHostAddress(base, bytes), image.data() + at, bytes);
    AXPBADPCM dec = {};
    AXPBADPCMLOOP loop = {};
    if (adpcm) {
      // The coefficients are 16 big-endian words from byte 60, stored in pairs: i = 5 reads bytes
      // 70 and 71 into a[2][1].
      for (int i = 0; i < 16; ++i) dec.a[i / 2][i % 2] = (u16)(image[60 + i * 2] << 8 | image[61 + i * 2]);
      dec.pred_scale = (u16)(image[94] << 8 | image[95]);
      // The loop returns to the first sample, so it takes the same predictor and scale as the
      // start, with the sample history left at zero.
      loop.loop_pred_scale = dec.pred_scale;
    }
    // Voice addresses count in units of the format: nibbles for ADPCM, where the first two are the
    // frame header and are skipped, and 16-bit words for PCM. Base 0x1000 therefore gives 0x2002
    // or 0x800.
    const u32 start = adpcm ? 2 * base + 2 : base / 2;
    const u32 n = (u32)image[0] << 24 | (u32)image[1] << 16 | (u32)image[2] << 8 | image[3];
    // The end address is that of the last sample itself, hence n - 1. For PCM with n = 22050 it is
    // 2048 + 22049 = 24097.
    const u32 end = adpcm ? 2 * base + qftools::SampleAdpcmNibble(n - 1) : base / 2 + n - 1;
    for (int v = 0; v < count; ++v) {
      AXVPB* voice = AXAcquireVoice(15, nullptr, (u32)v);
      // The 32-bit addresses go in as high and low halves, in the order loop, end, current. Loop
      // and current are both the start, so a voice repeats the whole second and never runs out.
      AXPBADDR addr = {1, (u16)(adpcm ? AX_PB_FORMAT_ADPCM : AX_PB_FORMAT_PCM16), (u16)(start >> 16), (u16)start,
                       (u16)(end >> 16), (u16)end, (u16)(start >> 16), (u16)start};
      AXSetVoiceAddr(voice, &addr);
      AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
      AXSetVoiceSrcRatio(voice, (float)kSourceRate / kRate);
      if (adpcm) {
        AXSetVoiceAdpcm(voice, &dec);
        AXSetVoiceAdpcmLoop(voice, &loop);
      }
      // The pan spreads the voices from 0 to 127: of 16 voices, number 1 gets 8 and number 15 gets
      // 127. A single voice divides by 1 instead of 0.
      MIXInitChannel(voice, 0, -60, -100, -904, v * 127 / (count > 1 ? count - 1 : 1), 127, 0);
      // The voice is set running last, once its address, rate, decoder and mix are in place.
      AXSetVoiceState(voice, AX_PB_STATE_RUN);
      voices.push_back(voice);
    }
  }
  ~Mixer() {
    // Unhooked before the reverb is shut down, so that the callback can't run on a reverb that is
    // gone.
    AXRegisterAuxACallback(nullptr, nullptr);
    AXFXReverbStdShutdown(&reverb);
    PLSoundReset();
    PLAIReset();
  }
};

void BM_Mixer(benchmark::State& state) {
  const int count = (int)state.range(0);
  Mixer mixer(count, state.range(1) != 0);
  std::vector<s16> out(kRate * 2);
  for (auto _ : state) {
    PLAXAdvance(kRate, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  const double work = (double)state.iterations() * count * kRate;
  state.SetItemsProcessed((int64_t)work);
  // Inverting the rate gives seconds per unit of work. One pass with 16 voices is 512,000
  // voice-samples, so 5.12 ms would show as 10 ns.
  state.counters["time/voice-sample"] = benchmark::Counter(work, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The plain mix: each voice reads 16-bit samples, interpolates and adds with two gains.
void BM_PlainMix(benchmark::State& state) {
  const int count = (int)state.range(0);
  const std::vector<int16_t> source = Source();
  std::vector<float> left(kRate), right(kRate);
  std::vector<s16> out(kRate * 2);
  for (auto _ : state) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    for (int v = 0; v < count; ++v) {
      const float gl = 0.7f, gr = 0.5f;
      double pos = 0;
      const double step = (double)kSourceRate / kRate;
      for (u32 i = 0; i < kRate; ++i) {
        const size_t k = (size_t)pos;
        const float f = (float)(pos - (double)k);
        // In the last steps pos reaches about 22049.3, so k + 1 is 22050 and wraps to sample 0, as
        // the looped source requires.
        const float a = source[k % kSourceSamples], b = source[(k + 1) % kSourceSamples];
        const float s = a + (b - a) * f;
        left[i] += s * gl;
        right[i] += s * gr;
        pos += step;
      }
    }
    for (u32 i = 0; i < kRate; ++i) {
      // Clamped before the cast, because converting a float outside the 16-bit range is undefined.
      // With 64 voices in phase the left sum can come near 64 * 15000 * 0.7 = 672,000.
      out[i * 2] = (s16)std::max(-32768.0f, std::min(32767.0f, left[i]));
      out[i * 2 + 1] = (s16)std::max(-32768.0f, std::min(32767.0f, right[i]));
    }
    benchmark::DoNotOptimize(out.data());
  }
  const double work = (double)state.iterations() * count * kRate;
  state.SetItemsProcessed((int64_t)work);
  state.counters["time/voice-sample"] = benchmark::Counter(work, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// The product of the two lists gives six runs: each voice count with PCM (0) and with ADPCM (1).
BENCHMARK(BM_Mixer)->ArgsProduct({{1, 16, 64}, {0, 1}})->ArgNames({"voices", "adpcm"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMix)->Arg(1)->Arg(16)->Arg(64)->ArgName("voices")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
