// Reading the executable's audio capture (--wav): a 16-bit PCM WAV file.
#pragma once
#include <algorithm>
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

}  // namespace audiotest
