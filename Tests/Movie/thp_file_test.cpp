// The THP writer's file layout as the movie player reads it, the thpmake tool, and the outside check:
// a movie the writer makes decodes in ffmpeg without a single error message, to the same sound and
// (within the IDCT's rounding) the same pictures as the platform's decoder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/plhost.h"
#include "movie_support.h"
#include "qftest.h"
#include "sdk/thp.h"
#include "toolImage.h"

namespace {

using movietest::Movie;

// The index goes in as TestPicture's last argument, so frames are requested with 0, 1, 2 and so
// on, and a test can rebuild frame i's source by asking for the same number.
std::vector<qftools::ThpImage> Pictures(int count, int w, int h) {
  std::vector<qftools::ThpImage> v;
  for (int i = 0; i < count; ++i) v.push_back(movietest::TestPicture(w, h, i));
  return v;
}

// Encodes at quality 85. The check is EXPECT, since a function that returns a value cannot use
// ASSERT; after a failed write the caller still gets the vector, and its own ReadMovie assertion
// is what stops the test.
std::vector<uint8_t> MakeMovie(int frames, int w, int h, float fps, const qftools::ThpSound* sound) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(qftools::MakeThp(Pictures(frames, w, h), fps, 85, sound, &file, &error)) << error;
  return file;
}

// The sound of every frame of a movie, decoded by the platform's decoder.
std::vector<s16> DecodeSound(const std::vector<uint8_t>& file, const Movie& m) {
  std::vector<s16> all;
  for (const movietest::Frame& f : m.frames) {
    // The buffer is sized for the longest frame, and two values are needed per sample because the
    // decoder writes left/right pairs even for a mono track.
    std::vector<s16> out((size_t)m.audioMaxSamples * 2);
    const s32 n = THPAudioDecode(out.data(), file.data() + f.compOffsets[1], 0, f.compSizes[1], m.channels,
                                 m.audioMaxSamples);
    EXPECT_GE(n, 0);
    // A refused track returns a negative count; clamping it to 0 keeps the insert range valid, so
    // the frame adds nothing and the EXPECT above reports it.
    all.insert(all.end(), out.begin(), out.begin() + std::max(n, 0) * 2);
  }
  return all;
}

TEST(ThpFile, LayoutWithSound) {
  ASSERT_TRUE(THPInit());
  const qftools::ThpSound sound = movietest::TestSound(2, 32000, 8000);
  const std::vector<uint8_t> file = MakeMovie(5, 32, 32, 30.0f, &sound);
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  EXPECT_EQ(0x11000u, m.version);
  EXPECT_EQ(30.0f, m.frameRate);
  EXPECT_EQ(5u, m.numFrames);
  EXPECT_EQ(2u, m.numComponents);
  EXPECT_EQ(0, m.types[0]);
  EXPECT_EQ(1, m.types[1]);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(255, m.types[i]);
  EXPECT_EQ(32u, m.xSize);
  EXPECT_EQ(32u, m.ySize);
  EXPECT_EQ(0u, m.videoType);
  EXPECT_EQ(2u, m.channels);
  EXPECT_EQ(32000u, m.frequency);
  EXPECT_EQ(1u, m.numTracks);
  // 5 frames at 30 fps carry floor(5 x 32000 / 30) samples, 1066 or 1067 a frame.
  EXPECT_EQ(5333u, m.numSamples);
  EXPECT_EQ(1067u, m.audioMaxSamples);

  ASSERT_EQ(5u, m.frames.size());
  uint32_t sum = 0, biggest = 0;
  for (size_t i = 0; i < 5; ++i) {
    const movietest::Frame& f = m.frames[i];
    EXPECT_EQ(0u, f.size % 32) << i;
    // Each frame stores its predecessor's size, and the ring closes: for i = 4, (4 + 1) % 5 is 0,
    // so the first frame's prev is the size of the last.
    EXPECT_EQ(f.size, m.frames[(i + 1) % 5].prev) << i;
    // The link forward is also a size, that of the following frame; the last frame holds the first
    // frame's size, which the header repeats as firstFrameSize.
    EXPECT_EQ(i + 1 < 5 ? m.frames[i + 1].size : m.firstFrameSize, f.next) << "frame " << i;
    sum += f.size;
    biggest = std::max(biggest, f.size);
    ASSERT_EQ(m.offsets.size(), 5u);
    // Entries are running totals, so entry i is the end of frame i measured from movieData, not
    // its start.
    EXPECT_EQ(sum, m.offsets[i]) << "offset table entry " << i;
  }
  EXPECT_EQ(sum, m.movieDataSize);
  EXPECT_GE(m.bufSize, biggest);
  EXPECT_EQ(m.frames[4].offset, m.finalFrame);
  EXPECT_EQ(0u, m.movieData % 32);
  // Starting at frame n reads entries n - 1 and n of the table.
  EXPECT_EQ(m.frames[3].offset, m.movieData + m.offsets[2]);
  // Two neighbouring entries give both start and size: frame 3 begins where entry 2 ends and is
  // entry 3 minus entry 2 bytes long. Frame 0 has no entry before it and starts at movieData
  // itself.
  EXPECT_EQ(m.frames[3].size, m.offsets[3] - m.offsets[2]);

  // Every component decodes with the sizes the layout gives.
  std::vector<uint8_t> y(32 * 32), u(256), v(256);
  for (const movietest::Frame& f : m.frames)
    EXPECT_EQ(THP_OK, THPVideoDecode(file.data() + f.compOffsets[0], y.data(), u.data(), v.data(), nullptr,
                                     f.compSizes[0], 32, 32));
  // 5333 pairs make 10666 values. The source had 8000 samples, so this also shows that sound
  // running past the last picture is cut.
  EXPECT_EQ(5333u * 2, DecodeSound(file, m).size());
}

TEST(ThpFile, LayoutWithoutSound) {
  const std::vector<uint8_t> file = MakeMovie(3, 16, 16, 25.0f, nullptr);
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  EXPECT_EQ(1u, m.numComponents);
  EXPECT_EQ(255, m.types[1]);
  EXPECT_EQ(0u, m.audioMaxSamples);
  ASSERT_EQ(3u, m.frames.size());
  EXPECT_EQ(m.firstFrameSize, m.frames[2].next);
  EXPECT_EQ(3u, m.offsets.size());
}

// With one frame the ring of sizes closes on itself, so both links carry the frame's own size.
TEST(ThpFile, SingleFrameIsItsOwnNeighbour) {
  const std::vector<uint8_t> file = MakeMovie(1, 16, 16, 25.0f, nullptr);
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  ASSERT_EQ(1u, m.frames.size());
  EXPECT_EQ(m.frames[0].size, m.frames[0].next);
  EXPECT_EQ(m.frames[0].size, m.frames[0].prev);
}

TEST(ThpFile, SoundIsCutOrPaddedToTheMovie) {
  const qftools::ThpSound shortSound = movietest::TestSound(1, 32000, 100);
  const std::vector<uint8_t> file = MakeMovie(2, 16, 16, 25.0f, &shortSound);
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  // Two frames at 25 fps last 2 x 32000 / 25 = 2560 samples, while the source has only 100.
  EXPECT_EQ(2560u, m.numSamples);
  const std::vector<s16> pcm = DecodeSound(file, m);
  ASSERT_EQ(2560u * 2, pcm.size());
  // The check starts at 200, well past the 100 real samples, and allows 2 steps because ADPCM is
  // lossy and need not settle on exact zero.
  for (size_t i = 200; i < 2560; ++i) ASSERT_LE(abs(pcm[i * 2]), 2) << "padding is silence, at " << i;
}

TEST(ThpFile, WriterRefusesWhatThePlayerCannotShow) {
  std::vector<uint8_t> file;
  std::string error;
  // The refusals in order: no pictures, a width of 24 that is not a multiple of 16, a frame rate
  // of zero, pictures of different sizes, and a sound whose channel count was never set.
  EXPECT_FALSE(qftools::MakeThp({}, 25.0f, 85, nullptr, &file, &error));
  EXPECT_FALSE(qftools::MakeThp(Pictures(1, 24, 16), 25.0f, 85, nullptr, &file, &error));
  EXPECT_FALSE(qftools::MakeThp(Pictures(1, 16, 16), 0.0f, 85, nullptr, &file, &error));
  std::vector<qftools::ThpImage> mixed = Pictures(1, 16, 16);
  mixed.push_back(movietest::TestPicture(32, 16, 0));
  EXPECT_FALSE(qftools::MakeThp(mixed, 25.0f, 85, nullptr, &file, &error));
  qftools::ThpSound noChannels;
  noChannels.rate = 32000;
  EXPECT_FALSE(qftools::MakeThp(Pictures(1, 16, 16), 25.0f, 85, &noChannels, &file, &error));
}

// A 16-bit PCM WAV file.
std::vector<uint8_t> WavBytes(const qftools::ThpSound& s) {
  std::vector<uint8_t> b;
  // Appends the low n bytes of v, least significant first, as WAV fields require.
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back((uint8_t)(v >> (8 * i)));
  };
  const uint32_t data = (uint32_t)s.samples.size() * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for the WAVE tag, 24 for the fmt chunk and 8
  // for the data chunk's header make 36, plus the samples.
  le(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4);
  le(1, 2);
  le((uint32_t)s.channels, 2);
  le((uint32_t)s.rate, 4);
  // Bytes per second, then bytes per sample pair: 44100 Hz stereo gives 176400 and 4.
  le((uint32_t)(s.rate * s.channels * 2), 4);
  le((uint32_t)(s.channels * 2), 2);
  le(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le(data, 4);
  for (int16_t v : s.samples) le((uint16_t)v, 2);
  return b;
}

TEST(ThpFile, ThpmakeBuildsAMovieFromPngsAndAWav) {
  const std::string tool = std::string(QF_BINARY_DIR) + "/thpmake";
  struct stat st;
  if (stat(tool.c_str(), &st) != 0) GTEST_SKIP() << "thpmake is not built";
  const std::string dir = qftest::MakeTempDir("thpmake");
  for (int i = 0; i < 2; ++i) {
    const qftools::ThpImage img = movietest::TestPicture(48, 32, i);
    ASSERT_TRUE(PLHostWritePNG((dir + "/p" + std::to_string(i) + ".png").c_str(), img.rgb.data(), 48, 32));
  }
  // 44.1 kHz sound is resampled to the console's 32 kHz.
  ASSERT_TRUE(qftools::WriteFileBytes(dir + "/s.wav", WavBytes(movietest::TestSound(2, 44100, 4410))));
  // Two pictures held for 3 frames each give the 6 frames expected below.
  const std::string cmd = tool + " --fps 25 --hold 3 --sound " + dir + "/s.wav " + dir + "/m.thp " + dir +
                          "/p0.png " + dir + "/p1.png > " + dir + "/log.txt 2>&1";
  ASSERT_EQ(0, qftest::Run(cmd)) << qftest::ReadFile(dir + "/log.txt");
  std::vector<uint8_t> file;
  ASSERT_TRUE(qftools::ReadFileBytes(dir + "/m.thp", &file));
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  EXPECT_EQ(6u, m.numFrames);
  EXPECT_EQ(48u, m.xSize);
  EXPECT_EQ(32000u, m.frequency);
  // 32000 / 25 is 1280 samples a frame. The 0.1 s of sound covers only about 3200 of the 7680, so
  // the rest is padding.
  EXPECT_EQ(6u * 1280, m.numSamples);
  // Held frames repeat the same picture.
  EXPECT_EQ(m.frames[0].compSizes[0], m.frames[2].compSizes[0]);
  // A picture of the wrong size is refused with a message.
  ASSERT_TRUE(PLHostWritePNG((dir + "/odd.png").c_str(), std::vector<u8>(20 * 20 * 3).data(), 20, 20));
  EXPECT_NE(0, qftest::Run(tool + " " + dir + "/bad.thp " + dir + "/odd.png > " + dir + "/log2.txt 2>&1"));
  EXPECT_NE(std::string::npos, qftest::ReadFile(dir + "/log2.txt").find("multiple of 16"));
}

// Fixture for the checks against ffmpeg. A skip in SetUp also keeps the test body from running, so
// machines without ffmpeg report a skip, not a failure.
class ThpFfmpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!movietest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(THPInit());
    dir_ = qftest::MakeTempDir("thpffmpeg");
  }
  // Runs ffmpeg quietly; true when it exits 0 and prints nothing.
  bool Ffmpeg(const std::string& args, std::string* messages) {
    const std::string log = dir_ + "/ffmpeg.txt";
    // At this log level only errors are printed, so any text counts as failure even when ffmpeg
    // exits with 0. The log is overwritten by each call, so messages belong to the latest run.
    const int rc = qftest::Run("ffmpeg -nostdin -hide_banner -v error " + args + " 2> " + log);
    *messages = qftest::ReadFile(log);
    return rc == 0 && messages->empty();
  }
  std::string dir_;
};

TEST_F(ThpFfmpeg, MovieWithSoundDecodesWithoutErrors) {
  const int w = 64, h = 48, frames = 6;
  const qftools::ThpSound sound = movietest::TestSound(2, 32000, 9000);
  const std::vector<uint8_t> file = MakeMovie(frames, w, h, 25.0f, &sound);
  ASSERT_TRUE(qftools::WriteFileBytes(dir_ + "/m.thp", file));
  std::string messages;
  EXPECT_TRUE(Ffmpeg("-i " + dir_ + "/m.thp -f null -", &messages)) << messages;

  // The sound ffmpeg decodes is the platform decoder's, sample for sample.
  ASSERT_TRUE(Ffmpeg("-i " + dir_ + "/m.thp -map 0:a -f s16le -acodec pcm_s16le " + dir_ + "/a.raw", &messages))
      << messages;
  Movie m;
  ASSERT_TRUE(movietest::ReadMovie(file, &m));
  const std::vector<s16> ours = DecodeSound(file, m);
  const std::string theirs = qftest::ReadFile(dir_ + "/a.raw");
  // One s16 is two bytes: 6 frames of 1280 stereo pairs are 15360 values, or 30720 bytes. The
  // movie is stereo, so the decoder's pairs line up with ffmpeg's interleaved channels.
  ASSERT_EQ(ours.size() * 2, theirs.size());
  EXPECT_EQ(0, memcmp(ours.data(), theirs.data(), theirs.size()));

  // The pictures agree with the platform decoder's planes up to IDCT rounding.
  ASSERT_TRUE(Ffmpeg("-i " + dir_ + "/m.thp -map 0:v -f rawvideo -pix_fmt yuvj420p " + dir_ + "/v.raw", &messages))
      << messages;
  const std::string video = qftest::ReadFile(dir_ + "/v.raw");
  // 4:2:0 stores a full luma plane and two quarter-size chroma planes: 64 x 48 x 3 / 2 = 4608
  // bytes a frame.
  const size_t frameBytes = (size_t)w * h * 3 / 2;
  ASSERT_EQ(frameBytes * frames, video.size());
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> y((size_t)w * h), u((size_t)w * h / 4), v((size_t)w * h / 4);
    ASSERT_EQ(THP_OK, THPVideoDecode(file.data() + m.frames[f].compOffsets[0], y.data(), u.data(), v.data(), nullptr,
                                     m.frames[f].compSizes[0], w, h));
    // The platform decoder writes tiled planes while ffmpeg writes plain rows, so ours are untiled
    // before comparing.
    const std::vector<uint8_t> planes[3] = {movietest::Untile(y.data(), w, h), movietest::Untile(u.data(), w / 2, h / 2),
                                            movietest::Untile(v.data(), w / 2, h / 2)};
    const uint8_t* theirPlane = (const uint8_t*)video.data() + frameBytes * f;
    for (const std::vector<uint8_t>& plane : planes) {
      for (size_t i = 0; i < plane.size(); ++i) ASSERT_LE(abs((int)plane[i] - (int)theirPlane[i]), 2) << f;
      // The raw frame holds Y, U and V back to back, so the planes array must keep that order; the
      // pointer moves on by 3072, then 768.
      theirPlane += plane.size();
    }
  }
}

// Covers a file with a single component per frame, at a larger picture size; only ffmpeg's silence
// is checked, not the pixels.
TEST_F(ThpFfmpeg, MovieWithoutSoundDecodesWithoutErrors) {
  const std::vector<uint8_t> file = MakeMovie(4, 320, 240, 30.0f, nullptr);
  ASSERT_TRUE(qftools::WriteFileBytes(dir_ + "/m.thp", file));
  std::string messages;
  EXPECT_TRUE(Ffmpeg("-i " + dir_ + "/m.thp -f null -", &messages)) << messages;
}

}  // namespace
