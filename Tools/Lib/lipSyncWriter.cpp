// The lip-sync writer (see lipSyncWriter.h).
#include "lipSyncWriter.h"

#include <math.h>

#include <algorithm>

#include "packageWriter.h"
#include "thpWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

const char kArrayName[] = "__lipsyncarray__";

// Clamps to 0..255 and then drops the fraction, so 9.78 is stored as 9.
uint8_t Byte(double v) { return (uint8_t)std::max(0.0, std::min(255.0, v)); }

// The count is a parameter because its source differs: levels.size() for recorded speech,
// noofSamples for a synthesised record and 0 for the terminator.
void PutRecord(ImageWriter& w, const LipSyncDesc& d, uint32_t count, uint32_t crc) {
  const std::vector<uint8_t> head = ResourceImage(d.groupId, {}, 0, crc);
  w.PutBytes(head.data(), head.size());
  w.Put32(count);
  w.Put32(d.flags);
  w.Put8(d.peakVolume);
  w.Put8(d.averageVolume);
  w.PutZeros(6);  // pseudo-frequencies: set by the loader
}

// The level of one band: the RMS of the samples through a two-pole resonator at the centre.
double BandLevel(const int16_t* x, size_t n, double centre, int rate) {
  // r is the pole radius; staying below 1 makes the resonator's response die away. The filter
  // state starts at zero on each call, so one entry's level does not depend on the entry before
  // it.
  const double w = 2 * M_PI * centre / rate, r = 0.95;
  double y1 = 0, y2 = 0, sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double y = (1 - r) * x[i] + 2 * r * cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    sum += y * y;
  }
  return n ? sqrt(sum / (double)n) : 0;
}

}  // namespace

LipSyncDesc LipSyncFromSound(const std::vector<int16_t>& samples, int rate, bool withFrequency, bool withBands) {
  LipSyncDesc d;
  // Bands are flagged only together with the frequency, since the band bytes are stored behind
  // each frequency byte. Asking for bands alone yields levels only.
  if (withFrequency) d.flags |= kLipSyncFrequency;
  if (withFrequency && withBands) d.flags |= kLipSyncBands;
  double total = 0;
  // Entry k covers the samples from k / 60 s to (k + 1) / 60 s.
  const size_t entries = rate > 0 ? (samples.size() * 60 + (size_t)rate - 1) / (size_t)rate : 0;
  for (size_t k = 0; k < entries; ++k) {
    // Both ends are computed from k rather than by adding a step, so rounding does not build up.
    // At 22050 Hz entry 0 takes samples 0 to 366 and entry 1 takes 367 to 734. The minimum below
    // shortens the last entry when the sound ends inside it.
    const size_t at = k * (size_t)rate / 60;
    const size_t n = std::min((k + 1) * (size_t)rate / 60, samples.size()) - at;
    const int16_t* x = samples.data() + at;
    double sum = 0;
    size_t crossings = 0;
    for (size_t i = 0; i < n; ++i) {
      sum += (double)x[i] * x[i];
      // Zero counts as positive, so silence gives no crossings.
      if (i && ((x[i - 1] < 0) != (x[i] < 0))) ++crossings;
    }
    // The factor 2 makes an RMS of half full scale, 16384, already reach 255; anything louder is
    // clamped.
    const uint8_t level = Byte(sqrt(sum / (double)n) / 32768.0 * 255.0 * 2.0);
    d.levels.push_back(level);
    d.peakVolume = std::max(d.peakVolume, level);
    total += level;
    // Two crossings make one cycle: 14 crossings in 367 samples at 22050 Hz are about 420 Hz,
    // stored as 9.
    if (withFrequency) d.frequencies.push_back(Byte((double)crossings / 2.0 * rate / (double)n / 43.0));
    if (withFrequency && withBands) {
      std::array<uint8_t, 8> b{};
      // This k hides the entry index of the outer loop. The centres double from 86 Hz to 11008 Hz.
      for (int k = 0; k < 8; ++k) b[k] = Byte(BandLevel(x, n, 86.0 * (1 << k), rate) / 32768.0 * 255.0 * 4.0);
      d.bands.push_back(b);
    }
  }
  d.noofSamples = (uint32_t)d.levels.size();
  d.averageVolume = d.levels.empty() ? 0 : Byte(total / (double)d.levels.size());
  return d;
}

bool LipSyncFromWav(const std::vector<uint8_t>& wav, bool withFrequency, bool withBands, LipSyncDesc* desc,
                    std::string* error) {
  ThpSound sound;
  // On failure *desc is left untouched.
  if (!ParseWav(wav, &sound, error)) return false;
  std::vector<int16_t> mono(sound.Frames());
  for (size_t i = 0; i < mono.size(); ++i) {
    int sum = 0;
    for (int c = 0; c < sound.channels; ++c) sum += sound.samples[i * (size_t)sound.channels + (size_t)c];
    // The channels are added up as int, so two loud samples cannot overflow 16 bits before the
    // division.
    mono[i] = (int16_t)(sum / sound.channels);
  }
  *desc = LipSyncFromSound(mono, sound.rate, withFrequency, withBands);
  return true;
}

LipSyncDesc LipSyncSynthesised(uint32_t noofSamples, uint8_t averageVolume, uint8_t peakVolume) {
  LipSyncDesc d;
  d.flags = kLipSyncSynthesised;
  d.noofSamples = noofSamples;
  d.averageVolume = averageVolume;
  d.peakVolume = peakVolume;
  return d;
}

std::vector<uint8_t> BuildLipSync(const LipSyncDesc& d) {
  ImageWriter w;
  const bool synthesised = (d.flags & kLipSyncSynthesised) != 0;
  // For recorded data the length of levels decides, and noofSamples is ignored.
  const uint32_t count = synthesised ? d.noofSamples : (uint32_t)d.levels.size();
  PutRecord(w, d, count, d.crc);
  if (!synthesised) {
    w.PutBytes(d.levels.data(), d.levels.size());
    if (d.flags & kLipSyncFrequency) {
      for (size_t i = 0; i < count; ++i) {
        // Missing frequencies or bands are written as 0, so each entry keeps its fixed size of 1
        // byte, or 9 with bands.
        w.Put8(i < d.frequencies.size() ? d.frequencies[i] : 0);
        if (d.flags & kLipSyncBands)
          for (int b = 0; b < 8; ++b) w.Put8(i < d.bands.size() ? d.bands[i][b] : 0);
      }
    }
  }
  return w.Bytes();
}

std::vector<uint8_t> BuildLipSyncArray(const std::vector<LipSyncDesc>& records) {
  ImageWriter w;
  for (const LipSyncDesc& d : records) {
    const bool synthesised = (d.flags & kLipSyncSynthesised) != 0;
    PutRecord(w, d, synthesised ? d.noofSamples : (uint32_t)d.levels.size(), d.crc);
  }
  LipSyncDesc end;
  // The terminator has a count of 0 and is recognisable by the CRC of the array's name. An empty
  // list still produces it.
  PutRecord(w, end, 0, StringCRC(kArrayName));
  return w.Bytes();
}

}  // namespace qftools
