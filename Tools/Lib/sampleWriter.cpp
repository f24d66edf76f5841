// The sample writer (see sampleWriter.h). The ADPCM coding is the movie writer's encoder; the
// histories and frame headers the loop needs are taken by decoding what it wrote.
#include "sampleWriter.h"

#include <math.h>

#include <algorithm>
#include <sstream>

#include "packageWriter.h"
#include "thpWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

// A full frame takes 8 bytes, or 16 nibbles: two for the predictor-and-scale byte and 14 for
// samples. The size and address formulas below rest on this.
const size_t kFrame = 14;

// Clamps before the cast, since converting an out-of-range double to int16_t is undefined;
// fractions drop toward zero.
int16_t Clamp16(double v) { return (int16_t)std::max(-32768.0, std::min(32767.0, v)); }

struct Decoded {
  std::vector<int16_t> samples;
  std::vector<uint8_t> frameHeader;
};

// Decodes the frames as the mixer does (the history starts at 0).
Decoded DecodeAdpcm(const std::vector<uint8_t>& data, size_t n, const int16_t coef[16]) {
  // Reads without bounds checks, so data must hold a header byte and (count + 1) / 2 sample bytes
  // for each frame of the n samples.
  Decoded d;
  int64_t h1 = 0, h2 = 0;
  size_t at = 0;
  for (size_t done = 0; done < n; done += kFrame) {
    const uint8_t ps = data[at++];
    d.frameHeader.push_back(ps);
    const int pred = (ps >> 4) & 7, scale = ps & 15;
    const size_t count = std::min(kFrame, n - done);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t b = data[at + i / 2];
      // The high nibble comes first. Values 8 to 15 stand for -8 to -1.
      int nib = (i & 1) ? (b & 15) : (b >> 4);
      if (nib >= 8) nib -= 16;
      // The coefficients have 11 fraction bits, so the nibble term is multiplied by 2048 to match
      // before the shift. With zero history, nibble 3 at scale 4 gives 3 * 16 = 48.
      int64_t v = ((int64_t)nib * ((int64_t)1 << scale) * 2048 + coef[pred * 2] * h1 + coef[pred * 2 + 1] * h2) >> 11;
      v = std::max<int64_t>(-32768, std::min<int64_t>(32767, v));
      h2 = h1;
      h1 = v;
      d.samples.push_back((int16_t)v);
    }
    at += (count + 1) / 2;
  }
  return d;
}

// Writes exactly 32 bytes, so PCM data or the ADPCM header follows at offset 32. perChannel counts
// the samples of one channel, not the interleaved total.
void PutHeader(ImageWriter& w, const SampleDesc& d, size_t perChannel, int bitDepth, bool encoded) {
  w.Put32((uint32_t)perChannel);
  w.Put32((uint32_t)d.rate);
  w.Put16((uint16_t)bitDepth);
  w.Put16((uint16_t)d.channels);
  w.Put32(d.flags | (d.loop ? 0x10u : 0u));
  w.Put32((uint32_t)d.groupId);
  w.Put32(encoded ? 1u : 0u);
  w.Put32(0);
  w.Put32(0);
}

}  // namespace

// The samples of a partial frame count twice, so the result can exceed what the frames fill: 20
// samples need 8 + 4 = 12 bytes but give 14. BuildSample fills the difference with zeros. For 15
// samples it gives 9 where the frames need 10.
size_t SampleAdpcmSize(size_t n) { return (n + 2 * (n / kFrame) + n % kFrame) / 2; }

// Skips the two header nibbles of each frame: sample 0 is at 2, sample 13 at 15 and sample 14 at
// 18.
uint32_t SampleAdpcmNibble(size_t i) { return (uint32_t)(16 * (i / kFrame) + 2 + i % kFrame); }

std::vector<uint8_t> BuildSample(const SampleDesc& desc, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return std::vector<uint8_t>();
  };
  // The channel count is tested first because the remainder and the later division both use it.
  if (desc.channels < 1 || desc.channels > 255 || desc.samples.size() % (size_t)desc.channels != 0)
    return fail("the samples do not divide into the channels");
  if (desc.rate <= 0) return fail("the rate must be positive");
  if (desc.samples.empty()) return fail("a sample needs at least one sample");
  ImageWriter w;
  const size_t perChannel = desc.samples.size() / (size_t)desc.channels;
  if (desc.format == kSamplePcm16 || desc.format == kSamplePcm8) {
    PutHeader(w, desc, perChannel, desc.format == kSamplePcm16 ? 16 : 8, false);
    // 8-bit output keeps the signed high byte, so 0x1234 becomes 0x12. PCM images do not store
    // loopStart; a loop shows just as play flag 0x10.
    for (int16_t s : desc.samples) {
      if (desc.format == kSamplePcm16)
        w.Put16((uint16_t)s);
      else
        w.Put8((uint8_t)(int8_t)(s >> 8));
    }
    return w.Bytes();
  }
  if (desc.channels != 1) return fail("ADPCM samples are mono");
  // Keeps loopAt a valid index into the decoded samples and frame headers below.
  if (desc.loop && desc.loopStart >= perChannel) return fail("the loop starts past the end");
  // A last frame of one sample would hold more bytes than the loader reads: one more sample of
  // silence avoids it.
  std::vector<int16_t> sound = desc.samples;
  if (sound.size() % kFrame == 1) sound.push_back(0);
  const size_t n = sound.size();
  ThpAdpcmChannel channel;
  ThpAdpcmChooseCoefficients(sound.data(), n, 1, channel.coef);
  std::vector<uint8_t> data;
  ThpAdpcmEncode(sound.data(), n, 1, &channel, &data);
  // The loop history has to be what a decoder has reached at that point, which differs from the
  // input because the coding is lossy.
  const Decoded decoded = DecodeAdpcm(data, n, channel.coef);
  data.resize(std::max(data.size(), SampleAdpcmSize(n)), 0);

  // From here the count is n, including any added silent sample. The bit depth is given as 16,
  // that of the decoded sound.
  PutHeader(w, desc, n, 16, true);
  w.Put32((uint32_t)n);
  // The length in nibbles, frame headers included: 20 samples give 16 + 6 + 2 = 24, while 28 fill
  // two frames and give 32.
  w.Put32((uint32_t)(16 * (n / kFrame) + (n % kFrame ? n % kFrame + 2 : 0)));
  w.Put32((uint32_t)desc.rate);
  w.Put16(desc.loop ? 1 : 0);
  w.Put16(0);  // format: ADPCM
  const size_t loopAt = desc.loop ? desc.loopStart : 0;
  w.Put32(SampleAdpcmNibble(0));
  w.Put32(SampleAdpcmNibble(n - 1));
  w.Put32(SampleAdpcmNibble(loopAt));
  for (int i = 0; i < 16; ++i) w.Put16((uint16_t)channel.coef[i]);
  w.Put16(0);  // gain
  w.Put16(decoded.frameHeader[0]);
  w.Put16(0);  // the history before the first sample
  w.Put16(0);
  // A decoder jumping back needs the state in force there. For loopStart 30 that is the header of
  // frame 2 and samples 29 and 28; before the start of the sound the history is 0.
  w.Put16(decoded.frameHeader[loopAt / kFrame]);
  w.Put16((uint16_t)(loopAt >= 1 ? decoded.samples[loopAt - 1] : 0));
  w.Put16((uint16_t)(loopAt >= 2 ? decoded.samples[loopAt - 2] : 0));
  // Brings the ADPCM header to 96 bytes, so the data starts at offset 128.
  w.PutZeros(22);
  w.PutBytes(data.data(), data.size());
  return w.Bytes();
}

// Replaces the samples in desc rather than appending, and leaves format, flags, group and loop as
// they were.
bool SampleFromWav(const std::vector<uint8_t>& wav, SampleDesc* desc, std::string* error) {
  ThpSound sound;
  if (!ParseWav(wav, &sound, error)) return false;
  desc->rate = sound.rate;
  desc->channels = sound.channels;
  desc->samples = sound.samples;
  return true;
}

// The length rounds down to whole samples: 5 ms at 32000 Hz gives 160. Levels above 1 are clipped.
std::vector<int16_t> SampleTone(int rate, double hz, int ms, double level) {
  const size_t n = (size_t)rate * (size_t)ms / 1000;
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = Clamp16(level * 32767.0 * sin(2.0 * M_PI * hz * (double)i / rate));
  return out;
}

bool ParseSampleSource(const std::string& text, const std::string& folder, SampleDesc* desc, std::string* why) {
  // The fixed seed makes the same source give the same samples on every run. Click and noise
  // settings draw from this one sequence, so adding one changes those after it.
  uint32_t noise = 12345;
  auto next = [&noise]() {
    noise = noise * 1664525u + 1013904223u;
    // Read as signed and divided by 2^31, the state gives a value from -1 to just below 1.
    return (double)(int32_t)noise / 2147483648.0;
  };
  // Sound settings append to desc->samples using the rate held at that moment; a later rate
  // setting does not resample them. Error returns use the comma operator: they store the message,
  // then yield false.
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* w) -> bool {
    if (key == "format") {
      std::string f;
      in >> f;
      if (f == "pcm16") desc->format = kSamplePcm16;
      else if (f == "pcm8") desc->format = kSamplePcm8;
      else if (f == "adpcm") desc->format = kSampleAdpcm;
      else return *w = "format must be pcm16, pcm8 or adpcm", false;
      return true;
    }
    if (key == "rate") return ReadSourceInt(in, "rate", &desc->rate, w, 1, 1000000);
    if (key == "group") return ReadSourceInt(in, "group", &desc->groupId, w);
    if (key == "flags") return ReadSourceInt(in, "flags", &desc->flags, w);
    if (key == "loop") {
      desc->loop = true;
      // A bare "loop" is valid and leaves loopStart as it was, 0 by default.
      return !SourceHasMore(in) || ReadSourceInt(in, "loop start", &desc->loopStart, w, 0, UINT32_MAX);
    }
    if (key == "silence") {
      int ms = 0;
      if (!ReadSourceInt(in, "silence ms", &ms, w, 0, 600000)) return false;
      desc->samples.resize(desc->samples.size() + (size_t)desc->rate * ms / 1000, 0);
      return true;
    }
    if (key == "tone") {
      double hz = 0, level = 0;
      int ms = 0;
      if (!ReadSourceFloat(in, "tone hz", &hz, w) || !ReadSourceInt(in, "tone ms", &ms, w, 0, 600000) ||
          !ReadSourceFloat(in, "tone level", &level, w))
        return false;
      if (hz <= 0) return *w = "tone hz: above 0", false;
      std::vector<int16_t> t = SampleTone(desc->rate, hz, ms, level);
      // A short fade at both ends keeps the tone from clicking.
      const size_t fade = std::min(t.size() / 2, (size_t)desc->rate / 200);
      for (size_t i = 0; i < fade; ++i) {
        t[i] = (int16_t)(t[i] * (double)i / fade);
        t[t.size() - 1 - i] = (int16_t)(t[t.size() - 1 - i] * (double)i / fade);
      }
      desc->samples.insert(desc->samples.end(), t.begin(), t.end());
      return true;
    }
    if (key == "click") {
      double level = 0;
      int ms = 0;
      if (!ReadSourceInt(in, "click ms", &ms, w, 1, 600000) || !ReadSourceFloat(in, "click level", &level, w)) return false;
      const size_t n = (size_t)desc->rate * ms / 1000;
      // The envelope falls from 1 to about exp(-6), or 0.0025, so the click dies away without a
      // separate fade.
      for (size_t i = 0; i < n; ++i)
        desc->samples.push_back(Clamp16(level * 32767.0 * next() * exp(-6.0 * (double)i / n)));
      return true;
    }
    if (key == "noise") {
      double level = 0, smooth = 0;
      int ms = 0;
      if (!ReadSourceInt(in, "noise ms", &ms, w, 0, 600000) || !ReadSourceFloat(in, "noise level", &level, w)) return false;
      if (SourceHasMore(in) && !ReadSourceFloat(in, "noise smoothing", &smooth, w)) return false;
      // Smoothing of 1 would make the divisor below zero.
      if (smooth < 0 || smooth >= 1) return *w = "smoothing must be 0 to below 1", false;
      const size_t n = (size_t)desc->rate * ms / 1000;
      double y = 0;
      for (size_t i = 0; i < n; ++i) {
        // A one-pole low-pass filter: the nearer smooth is to 1, the slower y moves.
        y = y * smooth + next() * (1.0 - smooth);
        // Smoothing weakens the noise, so this gain makes up part of the loss: 1 at smoothing 0,
        // 1.1 at 0.5 and 1.9 at 0.9. Peaks may then pass full scale, hence the clamp.
        desc->samples.push_back(Clamp16(level * 32767.0 * y / (1.0 - smooth) * (1.0 - smooth * 0.9)));
      }
      return true;
    }
    if (key == "wav") {
      std::string file;
      if (!(in >> file)) return false;
      std::vector<uint8_t> bytes;
      if (!ReadFileBytes(folder + "/" + file, &bytes)) return *w = "cannot read " + file, false;
      // Parsed into its own description because SampleFromWav would overwrite the sounds already
      // gathered. The file's rate and channel count then replace those of desc.
      SampleDesc wav;
      if (!SampleFromWav(bytes, &wav, w)) return false;
      desc->rate = wav.rate;
      desc->channels = wav.channels;
      desc->samples.insert(desc->samples.end(), wav.samples.begin(), wav.samples.end());
      return true;
    }
    *w = "unknown setting " + key;
    return false;
  };
  return ReadSourceSettings(text, setting, why);
}

bool CompileSampleSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error) {
  auto compile = [&folder](const PackageFile& f, std::string* why) {
    // A fresh description for each source keeps settings from carrying over to the next. Empty
    // bytes signal failure, from the parser and from BuildSample alike.
    SampleDesc desc;
    if (!ParseSampleSource(std::string(f.data.begin(), f.data.end()), folder, &desc, why)) return std::vector<uint8_t>();
    return BuildSample(desc, why);
  };
  return CompileSources(files, ".samp.txt", "SAMP", compile, error);
}

}  // namespace qftools
