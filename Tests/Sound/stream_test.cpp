// Audio streams: loading, the ring scheme with its notifications, the setters, stopping, disc
// trouble, and what the output holds.
#include <math.h>

#include "stream_support.h"

namespace {

using streamtest::Count;
using streamtest::Notes;
using streamtest::Record;
using streamtest::StreamTest;

// Samples per channel that fill k blocks of a mono or stereo one-sub-stream stream exactly.
size_t BlockSamples(int channels) { return (size_t)(0x20000 / channels) / 8 * 14; }

// The lag and largest difference between the captured channel and the decoded source from its start.
struct Fit {
  int lag = -1;
  int worst = 1 << 30;
  size_t compared = 0;
};
Fit Compare(const std::vector<s16>& pairs, int channel, const std::vector<int16_t>& source, size_t count) {
  Fit best;
  for (int lag = -4; lag < 8; ++lag) {
    int worst = 0;
    size_t n = 0;
    for (size_t i = 0; i < count && ((long)i + lag) * 2 + channel < (long)pairs.size(); ++i) {
      if ((long)i + lag < 0) continue;
      worst = std::max(worst, abs((int)pairs[((long)i + lag) * 2 + channel] - (int)source[i]));
      ++n;
    }
    if (worst < best.worst) best = {lag, worst, n};
  }
  return best;
}

// Where the captured output first sounds, less a few pairs (the sound may start with silence).
size_t FirstSound(const std::vector<s16>& pairs) {
  for (size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i]) return i / 2 > 4 ? i / 2 - 4 : 0;
  return pairs.size() / 2;
}

TEST_F(StreamTest, AThreeBlockStereoStreamPlaysItsSourceSampleForSampleAcrossEveryHalf) {
  const size_t n = BlockSamples(2) * 2 + 50000;  // a short third block
  qftools::PackageStream s = Stream("tune", Desc(n, 2));
  ASSERT_EQ(s.image.noofBlocks, 3);
  ASSERT_TRUE(Disc("streams", {s}));
  _TBAudioStream* stream = Find("tune");
  ASSERT_NE(stream, nullptr) << Log();
  keep_ = true;
  ASSERT_EQ(bsPlayAudioStream(stream, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_FINISHED) > 0; }));
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 1);
  const size_t start = FirstSound(captured_);
  std::vector<s16> played(captured_.begin() + (long)start * 2, captured_.end());
  for (int c = 0; c < 2; ++c) {
    Fit fit = Compare(played, c, s.image.decoded[0][c], n);
    EXPECT_GE(fit.compared, n - 8) << "channel " << c;
    EXPECT_LE(fit.worst, 1) << "channel " << c << " lag " << fit.lag;
  }
}

TEST_F(StreamTest, ALoopingStreamJoinsItsEndToItsStartWithoutAClick) {
  const size_t n = BlockSamples(2) + 30000;  // two blocks, the second short
  qftools::StreamDesc d = Desc(n, 2);
  d.loop = true;
  qftools::PackageStream s = Stream("loop", d);
  ASSERT_TRUE(Disc("streams", {s}));
  _TBAudioStream* stream = Find("loop");
  ASSERT_NE(stream, nullptr) << Log();
  keep_ = true;
  ASSERT_EQ(bsPlayAudioStream(stream, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_LOOPED) > 0; }));
  for (int i = 0; i < 200; ++i) Frame();
  // A loop plays the last block's half whole (its cleared tail), then the first block again.
  const std::vector<int16_t>& src = s.image.decoded[0][0];
  const size_t start = FirstSound(captured_);
  std::vector<s16> played(captured_.begin() + (long)start * 2, captured_.end());
  Fit first = Compare(played, 0, src, n);
  EXPECT_LE(first.worst, 1);
  // The second pass starts after two ring halves of samples.
  const size_t pass = 2 * BlockSamples(2);
  ASSERT_GT(played.size() / 2, pass + 20000);
  std::vector<s16> again(played.begin() + (long)pass * 2, played.end());
  Fit second = Compare(again, 0, src, 20000);
  EXPECT_EQ(second.lag, first.lag);
  EXPECT_LE(second.worst, 1);
}

}  // namespace
