// Helpers of the movie tests: source pictures and sounds made in code, I8 tiles read back, the
// player's YUV to RGB conversion, and a reader of the THP layout that checks what the writer made.
#pragma once
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "thpWriter.h"

namespace movietest {

/// A picture with smooth gradients, a few hard edges and some noise, so that its JPEG has detail in
/// every plane and its scan holds FF bytes.
inline qftools::ThpImage TestPicture(int w, int h, int seed) {
  qftools::ThpImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize((size_t)w * h * 3);
  uint32_t rng = 12345u + (uint32_t)seed * 7919u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      rng = rng * 1664525u + 1013904223u;
      const int noise = (int)(rng >> 29) - 4;
      // The box's edges fall between 2 x 2 blocks, where half-resolution colour can follow them.
      const bool box = x >= (w / 4 & ~1) && x < (w / 2 & ~1) && y >= (h / 3 & ~1) && y < (2 * h / 3 & ~1);
      const int r = 40 + 170 * x / w + seed * 9, g = 30 + 190 * y / h, b = box ? 200 : 60 + (x + y + seed * 13) % 32;
      uint8_t* o = &img.rgb[((size_t)y * w + x) * 3];
      o[0] = (uint8_t)std::min(255, std::max(0, r + noise));
      o[1] = (uint8_t)std::min(255, std::max(0, g + noise));
      o[2] = (uint8_t)std::min(255, std::max(0, b + noise));
    }
  }
  return img;
}

/// Two tones, different on each side, count sample frames at rate.
inline qftools::ThpSound TestSound(int channels, int rate, size_t count, double amplitude = 9000) {
  qftools::ThpSound s;
  s.channels = channels;
  s.rate = rate;
  s.samples.resize(count * (size_t)channels);
  for (size_t i = 0; i < count; ++i) {
    const double t = (double)i / rate;
    for (int c = 0; c < channels; ++c) {
      const double f = c == 0 ? 440.0 : 660.0;
      const double v = amplitude * sin(2 * M_PI * f * t) + amplitude * 0.3 * sin(2 * M_PI * 3 * f * t + c);
      s.samples[i * channels + c] = (int16_t)lround(v);
    }
  }
  return s;
}

/// A linear plane from I8 tiles (8 x 4 texels of 32 bytes).
inline std::vector<uint8_t> Untile(const uint8_t* tiles, int w, int h) {
  std::vector<uint8_t> out((size_t)w * h);
  const int tilesX = w / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[(size_t)y * w + x] = tiles[((size_t)(y / 4) * tilesX + x / 8) * 32 + (y % 4) * 8 + x % 8];
  return out;
}

/// Full-range YCbCr to RGB, as the player's drawing converts the planes.
inline void YuvToRgb(int y, int u, int v, uint8_t rgb[3]) {
  const double Y = y, U = u - 128.0, V = v - 128.0;
  const double c[3] = {Y + 1.402 * V, Y - 0.344 * U - 0.714 * V, Y + 1.772 * U};
  for (int i = 0; i < 3; ++i) rgb[i] = (uint8_t)std::min(255.0, std::max(0.0, floor(c[i] + 0.5)));
}

/// Differences between a decoded picture (linear planes) and its source.
struct PictureError {
  double meanAbs = 0;
  int maxAbs = 0;
};
inline PictureError Compare(const std::vector<uint8_t>& Y, const std::vector<uint8_t>& U,
                            const std::vector<uint8_t>& V, const qftools::ThpImage& src) {
  PictureError e;
  double sum = 0;
  const int w = src.width, h = src.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t rgb[3];
      const size_t c = (size_t)(y / 2) * (w / 2) + x / 2;
      YuvToRgb(Y[(size_t)y * w + x], U[c], V[c], rgb);
      for (int k = 0; k < 3; ++k) {
        const int d = abs((int)rgb[k] - (int)src.rgb[((size_t)y * w + x) * 3 + k]);
        sum += d;
        e.maxAbs = std::max(e.maxAbs, d);
      }
    }
  }
  e.meanAbs = sum / ((double)w * h * 3);
  return e;
}

inline uint32_t Be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
inline void SetBe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

/// One frame of a THP file as the player finds it.
struct Frame {
  size_t offset = 0;
  uint32_t size = 0, next = 0, prev = 0;
  std::vector<uint32_t> compSizes;
  std::vector<size_t> compOffsets;
};

/// The THP layout read back: the header's words, the component records and the frames found by
/// following the first frame's size and each frame's next size.
struct Movie {
  uint32_t version = 0, bufSize = 0, audioMaxSamples = 0, numFrames = 0, firstFrameSize = 0;
  uint32_t movieDataSize = 0, compInfo = 0, offsetTable = 0, movieData = 0, finalFrame = 0;
  float frameRate = 0;
  uint32_t numComponents = 0;
  uint8_t types[16] = {};
  uint32_t xSize = 0, ySize = 0, videoType = 0;
  uint32_t channels = 0, frequency = 0, numSamples = 0, numTracks = 0;
  std::vector<uint32_t> offsets;
  std::vector<Frame> frames;
};

/// Reads the layout; false when something lies outside the file.
inline bool ReadMovie(const std::vector<uint8_t>& f, Movie* m) {
  if (f.size() < 48 || memcmp(f.data(), "THP", 4) != 0) return false;
  const uint8_t* p = f.data();
  m->version = Be32(p + 4);
  m->bufSize = Be32(p + 8);
  m->audioMaxSamples = Be32(p + 12);
  uint32_t fr = Be32(p + 16);
  memcpy(&m->frameRate, &fr, 4);
  m->numFrames = Be32(p + 20);
  m->firstFrameSize = Be32(p + 24);
  m->movieDataSize = Be32(p + 28);
  m->compInfo = Be32(p + 32);
  m->offsetTable = Be32(p + 36);
  m->movieData = Be32(p + 40);
  m->finalFrame = Be32(p + 44);
  if ((size_t)m->compInfo + 20 > f.size()) return false;
  m->numComponents = Be32(p + m->compInfo);
  if (m->numComponents > 16) return false;
  memcpy(m->types, p + m->compInfo + 4, 16);
  size_t at = m->compInfo + 20;
  for (uint32_t i = 0; i < m->numComponents; ++i) {
    if (m->types[i] == 0) {
      if (at + 12 > f.size()) return false;
      m->xSize = Be32(p + at);
      m->ySize = Be32(p + at + 4);
      m->videoType = Be32(p + at + 8);
      at += 12;
    } else if (m->types[i] == 1) {
      if (at + 16 > f.size()) return false;
      m->channels = Be32(p + at);
      m->frequency = Be32(p + at + 4);
      m->numSamples = Be32(p + at + 8);
      m->numTracks = Be32(p + at + 12);
      at += 16;
    } else {
      return false;
    }
  }
  if (m->offsetTable && (size_t)m->offsetTable + (size_t)m->numFrames * 4 > f.size()) return false;
  for (uint32_t i = 0; m->offsetTable && i < m->numFrames; ++i) m->offsets.push_back(Be32(p + m->offsetTable + i * 4));
  size_t pos = m->movieData;
  uint32_t size = m->firstFrameSize;
  for (uint32_t i = 0; i < m->numFrames; ++i) {
    if (pos + size > f.size() || size < 8 + 4 * m->numComponents) return false;
    Frame fr;
    fr.offset = pos;
    fr.size = size;
    fr.next = Be32(p + pos);
    fr.prev = Be32(p + pos + 4);
    size_t data = pos + 8 + 4 * m->numComponents;
    for (uint32_t c = 0; c < m->numComponents; ++c) {
      fr.compSizes.push_back(Be32(p + pos + 8 + 4 * c));
      fr.compOffsets.push_back(data);
      data += fr.compSizes.back() * (m->types[c] == 1 ? m->numTracks : 1);
    }
    if (data > pos + size) return false;
    m->frames.push_back(fr);
    pos += size;
    size = fr.next;
  }
  return true;
}

/// True when an ffmpeg program can be run.
inline bool HaveFfmpeg() { return system("ffmpeg -version > /dev/null 2>&1") == 0; }

}  // namespace movietest
