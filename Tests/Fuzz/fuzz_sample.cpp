// "SAMP" sample files (PCM and ADPCM) made twice from an in-memory package, uploaded to the auxiliary
// RAM, played with their own flags and with a loop forced on, and stopped.
#define QF_FUZZ_KERNEL
#include "bSound/aram.h"
#include "bSound/wave.h"
#include "fuzzSupport.h"
#include "sampleWriter.h"

namespace {

qftools::SampleDesc Ramp(qftools::SampleFormat format, size_t n, int channels = 1) {
  qftools::SampleDesc d;
  d.format = format;
  d.channels = channels;
  for (size_t i = 0; i < n * (size_t)channels; ++i) d.samples.push_back((int16_t)((i * 97) % 20000));
  return d;
}

void UseSample(_TBSample* s) {
  for (int i = 0; i < 8 && s->hal.aramBlock && !s->hal.uploadComplete; ++i) bUpdateARAM();
  for (u32 flags : {0u, (u32)BSPLAYFLAG_FORCELOOPON | BSPLAYFLAG_LOOPING}) {
    bPlaySample(s, 200, 0, s->frequency, flags | s->playbackFlags, 0);
    bsStopSample(s);
  }
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("pcm16", qftools::BuildSample(Ramp(qftools::kSamplePcm16, 100)));
  seeds.Add("pcm8_stereo", qftools::BuildSample(Ramp(qftools::kSamplePcm8, 40, 2)));
  qftools::SampleDesc adpcm = Ramp(qftools::kSampleAdpcm, 70);
  adpcm.loop = true;
  adpcm.loopStart = 14;
  seeds.Add("adpcm_loop", qftools::BuildSample(adpcm));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_SAMPLE, "SAMP", data, size,
                            [](_TBResourceInfo* r) { UseSample((_TBSample*)r); });
}
