// Sound of THP movies: WAV sources, resampling, and the console's 4-bit ADPCM encoder.
//
// A frame of 14 samples picks one of 8 predictor pairs (c1, c2, in 1/2048 units) and a scale; each
// sample decodes as n x 2^scale + floor((c1 x h1 + c2 x h2) / 2048), clamped, with n a signed nibble
// and h1, h2 the two latest decoded samples. The encoder tries every predictor with the scales
// around the one the prediction error needs and keeps the pair with the least squared error,
// always tracking the decoder's own history so that errors do not build up.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "thpWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

const size_t kSamplesPerFrame = 14;

uint32_t Le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

int16_t Clamp16(int64_t v) { return (int16_t)std::min<int64_t>(32767, std::max<int64_t>(-32768, v)); }

int64_t FloorDiv2048(int64_t v) { return v >= 0 ? v / 2048 : -((-v + 2047) / 2048); }

// Fixed predictor pairs that suit most sound (silence, first and second order, gentle slopes);
// the eighth pair is fitted to the channel itself.
const int16_t kFixedPairs[7][2] = {{0, 0},         {2048, 0},      {4096, -2048}, {1536, 512},
                                   {3680, -1664}, {3136, -1856}, {3840, -1920}};

struct FrameChoice {
  int pred = 0;
  int scale = 0;
  int64_t error = -1;
  int8_t nibbles[kSamplesPerFrame] = {};
  int16_t h1 = 0, h2 = 0;
};

// Codes n samples with one predictor and scale, as the decoder will decode them.
void TryFrame(const int16_t* x, size_t n, size_t stride, int c1, int c2, int scale, int16_t h1, int16_t h2,
              FrameChoice* c) {
  int64_t err = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t base = FloorDiv2048((int64_t)c1 * h1 + (int64_t)c2 * h2);
    const int64_t step = (int64_t)1 << scale;
    const int64_t want = (int64_t)x[i * stride] - base;
    int64_t nib = want >= 0 ? (want + step / 2) / step : -((-want + step / 2) / step);
    nib = std::min<int64_t>(7, std::max<int64_t>(-8, nib));
    const int16_t s = Clamp16(nib * step + base);
    const int64_t d = (int64_t)x[i * stride] - s;
    err += d * d;
    c->nibbles[i] = (int8_t)nib;
    h2 = h1;
    h1 = s;
  }
  c->error = err;
  c->h1 = h1;
  c->h2 = h2;
}

// The smallest scale whose nibbles reach the largest prediction error of the frame.
int NeededScale(const int16_t* x, size_t n, size_t stride, int c1, int c2, int16_t h1, int16_t h2) {
  int64_t worst = 0;
  int64_t p1 = h1, p2 = h2;
  for (size_t i = 0; i < n; ++i) {
    const int64_t v = x[i * stride];
    worst = std::max<int64_t>(worst, std::llabs(v - FloorDiv2048(c1 * p1 + c2 * p2)));
    p2 = p1;
    p1 = v;
  }
  int scale = 0;
  while (scale < 12 && worst > 7 * ((int64_t)1 << scale)) ++scale;
  return scale;
}

}  // namespace

bool ParseWav(const std::vector<uint8_t>& bytes, ThpSound* sound, std::string* error) {
  const uint8_t* p = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0) {
    *error = "not a WAV file";
    return false;
  }
  int channels = 0, rate = 0, bits = 0, format = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint32_t len = Le32(p + pos + 4);
    const uint8_t* body = p + pos + 8;
    if (len > size - pos - 8) {
      *error = "WAV chunk runs past the end";
      return false;
    }
    if (memcmp(p + pos, "fmt ", 4) == 0 && len >= 16) {
      format = (int)Le16(body);
      channels = (int)Le16(body + 2);
      rate = (int)Le32(body + 4);
      bits = (int)Le16(body + 14);
      // WAVE_FORMAT_EXTENSIBLE names the real format in the first bytes of its sub-format.
      if (format == 0xFFFE && len >= 26) format = (int)Le16(body + 24);
    } else if (memcmp(p + pos, "data", 4) == 0) {
      data = body;
      dataSize = len;
    }
    pos += 8 + (size_t)len + (len & 1);
  }
  if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate <= 0 || !data) {
    *error = "WAV must be 16-bit PCM with 1 or 2 channels";
    return false;
  }
  sound->channels = channels;
  sound->rate = rate;
  sound->samples.resize(dataSize / 2 / (size_t)channels * (size_t)channels);
  for (size_t i = 0; i < sound->samples.size(); ++i) sound->samples[i] = (int16_t)Le16(data + i * 2);
  return true;
}

bool ReadWav(const std::string& path, ThpSound* sound, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, &bytes)) {
    *error = path + ": cannot read";
    return false;
  }
  if (!ParseWav(bytes, sound, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

ThpSound ResampleSound(const ThpSound& sound, int rate) {
  if (sound.rate == rate || sound.channels <= 0 || sound.rate <= 0 || rate <= 0) return sound;
  ThpSound out;
  out.channels = sound.channels;
  out.rate = rate;
  const size_t inFrames = sound.Frames();
  const size_t outFrames = (size_t)((double)inFrames * rate / sound.rate + 0.5);
  out.samples.resize(outFrames * (size_t)sound.channels);
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = (double)i * sound.rate / rate;
    const size_t k = (size_t)at;
    const double f = at - (double)k;
    for (int c = 0; c < sound.channels; ++c) {
      const double a = k < inFrames ? sound.samples[k * sound.channels + c] : 0;
      const double b = k + 1 < inFrames ? sound.samples[(k + 1) * sound.channels + c] : a;
      out.samples[i * sound.channels + c] = Clamp16((int64_t)lround(a + (b - a) * f));
    }
  }
  return out;
}

void ThpAdpcmChooseCoefficients(const int16_t* samples, size_t count, size_t stride, int16_t coef[16]) {
  for (int i = 0; i < 7; ++i) {
    coef[i * 2] = kFixedPairs[i][0];
    coef[i * 2 + 1] = kFixedPairs[i][1];
  }
  // Second-order linear prediction from the channel's autocorrelation.
  double r0 = 0, r1 = 0, r2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double v = samples[i * stride];
    r0 += v * v;
    if (i >= 1) r1 += v * samples[(i - 1) * stride];
    if (i >= 2) r2 += v * samples[(i - 2) * stride];
  }
  const double det = r0 * r0 - r1 * r1;
  double a1 = 2.0, a2 = -1.0;
  if (det > 1e-9 * r0 * r0 && r0 > 0) {
    a1 = r1 * (r0 - r2) / det;
    a2 = (r0 * r2 - r1 * r1) / det;
  }
  coef[14] = Clamp16(lround(a1 * 2048));
  coef[15] = Clamp16(lround(a2 * 2048));
}

size_t ThpAdpcmPackedSize(size_t count) {
  const size_t rest = count % kSamplesPerFrame;
  return count / kSamplesPerFrame * 8 + (rest ? 1 + (rest + 1) / 2 : 0);
}

void ThpAdpcmEncode(const int16_t* samples, size_t count, size_t stride, ThpAdpcmChannel* channel,
                    std::vector<uint8_t>* out) {
  for (size_t done = 0; done < count; done += kSamplesPerFrame) {
    const size_t n = std::min(kSamplesPerFrame, count - done);
    const int16_t* x = samples + done * stride;
    FrameChoice best;
    for (int pred = 0; pred < 8; ++pred) {
      const int c1 = channel->coef[pred * 2], c2 = channel->coef[pred * 2 + 1];
      const int need = NeededScale(x, n, stride, c1, c2, channel->yn1, channel->yn2);
      for (int scale = std::max(0, need - 1); scale <= std::min(12, need + 1); ++scale) {
        FrameChoice c;
        c.pred = pred;
        c.scale = scale;
        TryFrame(x, n, stride, c1, c2, scale, channel->yn1, channel->yn2, &c);
        if (best.error < 0 || c.error < best.error) best = c;
      }
    }
    out->push_back((uint8_t)(best.pred << 4 | best.scale));
    for (size_t i = 0; i < n; i += 2) {
      const uint8_t hi = (uint8_t)(best.nibbles[i] & 15);
      const uint8_t lo = i + 1 < n ? (uint8_t)(best.nibbles[i + 1] & 15) : 0;
      out->push_back((uint8_t)(hi << 4 | lo));
    }
    channel->yn1 = best.h1;
    channel->yn2 = best.h2;
  }
}

void ThpAudioTrack(const int16_t* samples, size_t count, int channels, ThpAdpcmChannel* state,
                   std::vector<uint8_t>* out) {
  ImageWriter w;
  const size_t channelSize = ThpAdpcmPackedSize(count);
  w.Put32((uint32_t)channelSize);
  w.Put32((uint32_t)count);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < 16; ++i) w.Put16((uint16_t)state[c].coef[i]);
  for (int c = 0; c < channels; ++c) {
    w.Put16((uint16_t)state[c].yn1);
    w.Put16((uint16_t)state[c].yn2);
  }
  out->insert(out->end(), w.Bytes().begin(), w.Bytes().end());
  for (int c = 0; c < channels; ++c) ThpAdpcmEncode(samples + c, count, (size_t)channels, &state[c], out);
}

}  // namespace qftools
