// Helpers of the player tests: the kernel up headless with the display open at 640 x 512 PAL and a
// disc folder of its own, movies written onto it by the THP writer, the movie's sound decoded as the
// player decodes it, and pictures read back from the embedded frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

#include "bDisplay/display.h"
#include "bDisplay/movie.h"
#include "bDisplay/thpPlayer.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plaudio.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "movie_support.h"
#include "qftest.h"
#include "sdk/ai.h"
#include "sdk/dvd.h"
#include "sdk/gx.h"
#include "sdk/thp.h"
#include "sdk/vi.h"
#include "toolImage.h"

namespace playertest {

/// The pictures' JPEG tolerance: mean absolute difference per channel from the source, over the
/// picture, after the round trip through JPEG (quality 90, 4:2:0) and the conversion to RGB.
constexpr double kMeanTolerance = 6.0;

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kRate = 32000;

/// A movie made by the writer, with what it was made from.
struct TestMovie {
  std::vector<qftools::ThpImage> frames;
  qftools::ThpSound sound;
  bool withSound = false;
  float fps = 25.0f;
  std::vector<uint8_t> file;
};

inline TestMovie MakeMovie(int frames, float fps, bool withSound) {
  TestMovie m;
  m.fps = fps;
  m.withSound = withSound;
  for (int i = 0; i < frames; ++i) m.frames.push_back(movietest::TestPicture(kW, kH, i * 3));
  if (withSound) m.sound = movietest::TestSound(2, kRate, (size_t)(frames * kRate / fps));
  std::string error;
  EXPECT_TRUE(qftools::MakeThp(m.frames, fps, 90, withSound ? &m.sound : nullptr, &m.file, &error)) << error;
  return m;
}

/// The movie's sound as the player decodes it: track 0 of every frame, one after the other.
inline std::vector<s16> DecodedSound(const std::vector<uint8_t>& file) {
  movietest::Movie m;
  std::vector<s16> out;
  if (!movietest::ReadMovie(file, &m)) return out;
  for (const movietest::Frame& f : m.frames) {
    for (uint32_t c = 0; c < m.numComponents; ++c) {
      if (m.types[c] != 1) continue;
      std::vector<s16> pairs((size_t)m.audioMaxSamples * 2);
      const s32 n = THPAudioDecode(pairs.data(), file.data() + f.compOffsets[c], 0, f.compSizes[c], m.channels,
                                   m.audioMaxSamples);
      if (n > 0) out.insert(out.end(), pairs.begin(), pairs.begin() + (size_t)n * 2);
    }
  }
  return out;
}

/// The RGB of a w x h rectangle of the embedded frame buffer at (x, y).
inline std::vector<uint8_t> ReadEfb(int x, int y, int w, int h) {
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      u32 c = 0;
      GXPeekARGB((u16)(x + i), (u16)(y + j), &c);
      uint8_t* o = &rgb[((size_t)j * w + i) * 3];
      o[0] = (uint8_t)(c >> 16);
      o[1] = (uint8_t)(c >> 8);
      o[2] = (uint8_t)c;
    }
  }
  return rgb;
}

inline double MeanDifference(const std::vector<uint8_t>& a, const qftools::ThpImage& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.rgb.size(); ++i) sum += abs((int)a[i] - (int)b.rgb[i]);
  return sum / (double)a.size();
}

/// The source frame closest to a picture, and how close.
inline int BestMatch(const std::vector<uint8_t>& rgb, const TestMovie& movie, double* mean) {
  int best = -1;
  *mean = 1e9;
  for (size_t i = 0; i < movie.frames.size(); ++i) {
    const double d = MeanDifference(rgb, movie.frames[i]);
    if (d < *mean) {
      *mean = d;
      best = (int)i;
    }
  }
  return best;
}

/// The kernel up headless, the display open, an empty disc.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("movie");
    disc_ = qftest::MakeTempDir("moviedisc");
    PLHostSetDiscDir(disc_.c_str());
    PLDVDResetHost();
    PLVISetTvFormat(VI_PAL);
    PLAIReset();
    THPPlayerSetSettle(1);
    ::testing::internal::CaptureStderr();
    // The console's 32 kHz output, as the game starts it; the sound library's mixer then owns the
    // audio DMA's callback.
    ASSERT_EQ(bkInit(nullptr, 24u << 20, BKINITFLAG_DSP32K), 1);
    mixerCallback_ = AIRegisterDMACallback(nullptr);
    AIRegisterDMACallback(mixerCallback_);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL | BDDISPLAYFLAG_DOUBLEBUFFER), 1);
    bFileSearchFlags = 0;
    bFileSearchPaths = 0;
    bHomeDirectory[0] = 0;
  }
  void TearDown() override {
    PLAudioStopCapture(nullptr);
    PLAIReset();
    PLDVDResetHost();
    THPPlayerSetSettle(1);
    if (bDisplayInfo.flags & BDDISPLAYFLAG_OPEN) bdCloseDisplay();
    bExclusiveMap = nullptr;
    bkShutdown();
    ::testing::internal::GetCapturedStderr();
    PLPadResetHost();
  }

  /// Puts bytes on the disc as `name` (relative to its root).
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(qftools::WriteFileBytes(disc_ + "/" + name, bytes)) << name;
  }

  std::string Log() const { return qftest::ReadFile(dir_ + "/debugLog.txt"); }

  std::string dir_, disc_;
  AIDCallback mixerCallback_ = nullptr;
};

}  // namespace playertest
