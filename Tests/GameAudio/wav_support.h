// Reading the executable's audio capture (--wav): a 16-bit PCM WAV file.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

/// The 16-bit stereo samples of a capture, with its rate (0 when the file is not such a WAV).
struct Wav {
  unsigned rate = 0, channels = 0;
  std::vector<int16_t> samples;
};

inline unsigned Le(const std::string& b, size_t at, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | (unsigned char)b[at + (size_t)i];
  return v;
}

inline Wav ReadWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") || bytes.compare(36, 4, "data"))
    return w;
  if (Le(bytes, 34, 2) != 16) return w;
  w.channels = Le(bytes, 22, 2);
  w.rate = Le(bytes, 24, 4);
  const size_t n = std::min<size_t>(Le(bytes, 40, 4), bytes.size() - 44) / 2;
  for (size_t i = 0; i < n; ++i) w.samples.push_back((int16_t)Le(bytes, 44 + i * 2, 2));
  return w;
}

/// The power of one frequency in the left channel over [from, to) seconds (Goertzel), per sample.
inline double Power(const Wav& w, double from, double to, double hz) {
  const size_t a = (size_t)(from * w.rate), b = std::min((size_t)(to * w.rate), w.samples.size() / 2);
  if (b <= a) return 0;
  const double c = 2 * cos(2 * 3.14159265358979 * hz / w.rate);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < b; ++i) {
    const double s = w.samples[i * 2] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / ((double)(b - a) * (double)(b - a));
}

}  // namespace audiotest
