// Audio tracks: the decoder's arithmetic on a hand-made track, sound written by the THP writer
// decoding back within the ADPCM tolerance, and malformed tracks refused without touching memory
// beyond them.
#include <gtest/gtest.h>

#include <memory>

#include "movie_support.h"
#include "sdk/thp.h"

namespace {

// 4-bit ADPCM of two tones keeps the error at least 30 dB below the signal.
const double kMinSnrDb = 30.0;

s32 Decode(const std::vector<uint8_t>& track, u32 channels, u32 maxPairs, std::vector<s16>* out) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[track.size() + (track.empty() ? 1 : 0)]);
  if (!track.empty()) memcpy(exact.get(), track.data(), track.size());
  out->assign((size_t)maxPairs * 2, (s16)0x7E7E);
  return THPAudioDecode(out->data(), exact.get(), 0, (u32)track.size(), channels, maxPairs);
}

void Put16(std::vector<uint8_t>* v, int x) {
  v->push_back((uint8_t)((uint16_t)x >> 8));
  v->push_back((uint8_t)x);
}
void Put32(std::vector<uint8_t>* v, uint32_t x) {
  Put16(v, (int)(x >> 16));
  Put16(v, (int)(x & 0xFFFF));
}

// A mono track of 17 samples: a full frame and a short one of 3.
std::vector<uint8_t> HandMadeTrack() {
  std::vector<uint8_t> t;
  Put32(&t, 11);  // channel size: 8 + 1 + 2
  Put32(&t, 17);
  const int coef[16] = {1024, 0, 0, 0, 4096, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int c : coef) Put16(&t, c);
  Put16(&t, -3);  // yn1
  Put16(&t, 0);   // yn2
  // Frame 1: predictor 0 (half the last sample), scale 0, all nibbles 0.
  t.push_back(0x00);
  for (int i = 0; i < 7; ++i) t.push_back(0x00);
  // Frame 2: predictor 1 (none), scale 12: 7 and -8; then predictor 2 would double, but a frame has
  // one predictor, so the last sample is 7 << 12 again.
  t.push_back(0x1C);
  t.push_back(0x78);
  t.push_back(0x70);
  return t;
}

TEST(ThpAudio, DecodesWithoutRoundingTermAndCarriesHistory) {
  std::vector<s16> out;
  ASSERT_EQ(17, Decode(HandMadeTrack(), 1, 32, &out));
  // floor(1024 x -3 / 2048) = -2, then floor(-1 / 2) = -1 for ever; a rounding term would give -1
  // and then 0.
  EXPECT_EQ(-2, out[0]);
  for (int i = 1; i < 14; ++i) EXPECT_EQ(-1, out[i * 2]) << i;
  EXPECT_EQ(28672, out[28]);
  EXPECT_EQ(-32768, out[30]);
  EXPECT_EQ(28672, out[32]);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(out[i * 2], out[i * 2 + 1]) << "mono plays on both sides";
  EXPECT_EQ((s16)0x7E7E, out[34]) << "nothing written past the samples";
}

TEST(ThpAudio, PredictionClampsToSixteenBits) {
  std::vector<uint8_t> t = HandMadeTrack();
  // Second frame with predictor 2 (twice the last sample) and scale 12, nibble 7: the first sample
  // is 2 x -1 + 28672, the second 2 x 28670 - 32768 = 24572, the third clamps at 32767.
  t[8 + 32 + 4 + 8] = 0x2C;
  t[8 + 32 + 4 + 9] = 0x78;
  t[8 + 32 + 4 + 10] = 0x70;
  std::vector<s16> out;
  ASSERT_EQ(17, Decode(t, 1, 17, &out));
  EXPECT_EQ(28670, out[28]);
  EXPECT_EQ(24572, out[30]);
  EXPECT_EQ(32767, out[32]);
}

struct Decoded {
  std::vector<s16> pcm;  // interleaved pairs of all frames
  bool ok = true;
};

// Writes the sound as consecutive tracks of frameSamples each, then decodes each track alone.
Decoded RoundTrip(const qftools::ThpSound& s, size_t frameSamples) {
  qftools::ThpAdpcmChannel state[2];
  for (int c = 0; c < s.channels; ++c)
    qftools::ThpAdpcmChooseCoefficients(s.samples.data() + c, s.Frames(), (size_t)s.channels, state[c].coef);
  Decoded d;
  for (size_t first = 0; first < s.Frames(); first += frameSamples) {
    const size_t n = std::min(frameSamples, s.Frames() - first);
    std::vector<uint8_t> track;
    qftools::ThpAudioTrack(s.samples.data() + first * s.channels, n, s.channels, state, &track);
    std::vector<s16> out;
    if (Decode(track, (u32)s.channels, (u32)n, &out) != (s32)n) d.ok = false;
    d.pcm.insert(d.pcm.end(), out.begin(), out.begin() + (ptrdiff_t)n * 2);
  }
  return d;
}

double SnrDb(const qftools::ThpSound& s, const std::vector<s16>& pairs, int channel) {
  double sig = 0, err = 0;
  for (size_t i = 0; i < s.Frames(); ++i) {
    const double a = s.samples[i * s.channels + channel], b = pairs[i * 2 + channel];
    sig += a * a;
    err += (a - b) * (a - b);
  }
  return 10 * log10(sig / std::max(err, 1.0));
}

TEST(ThpAudio, StereoSoundDecodesWithinAdpcmTolerance) {
  const qftools::ThpSound s = movietest::TestSound(2, 32000, 32000);
  const Decoded d = RoundTrip(s, 1280);  // 25 frames a second
  ASSERT_TRUE(d.ok);
  EXPECT_GE(SnrDb(s, d.pcm, 0), kMinSnrDb);
  EXPECT_GE(SnrDb(s, d.pcm, 1), kMinSnrDb);
}

TEST(ThpAudio, MonoSoundPlaysOnBothSides) {
  const qftools::ThpSound s = movietest::TestSound(1, 32000, 8000);
  const Decoded d = RoundTrip(s, 1067);
  ASSERT_TRUE(d.ok);
  EXPECT_GE(SnrDb(s, d.pcm, 0), kMinSnrDb);
  for (size_t i = 0; i < s.Frames(); ++i) ASSERT_EQ(d.pcm[i * 2], d.pcm[i * 2 + 1]) << i;
}

TEST(ThpAudio, LoudAndSilentSoundKeepsItsShape) {
  // Full-scale square-ish edges next to silence: the encoder must reach the scale it needs and
  // come back to zero.
  qftools::ThpSound s;
  s.channels = 1;
  s.rate = 32000;
  for (int i = 0; i < 4000; ++i) s.samples.push_back((int16_t)(i < 2000 ? ((i / 40) % 2 ? 32000 : -32000) : 0));
  const Decoded d = RoundTrip(s, 1000);
  ASSERT_TRUE(d.ok);
  EXPECT_GE(SnrDb(s, d.pcm, 0), 15.0);
  for (int i = 2100; i < 4000; ++i) ASSERT_LE(abs(d.pcm[(size_t)i * 2]), 2) << i;
}

TEST(ThpAudio, ShortLastFramesArePackedExactly) {
  const size_t counts[] = {0, 1, 2, 13, 14, 15, 28, 29};
  const size_t packed[] = {0, 2, 2, 8, 8, 10, 16, 18};
  const qftools::ThpSound s = movietest::TestSound(2, 32000, 29);
  for (size_t k = 0; k < sizeof counts / sizeof counts[0]; ++k) {
    EXPECT_EQ(packed[k], qftools::ThpAdpcmPackedSize(counts[k]));
    qftools::ThpAdpcmChannel state[2];
    for (auto& st : state) qftools::ThpAdpcmChooseCoefficients(s.samples.data(), s.Frames(), 2, st.coef);
    std::vector<uint8_t> track;
    qftools::ThpAudioTrack(s.samples.data(), counts[k], 2, state, &track);
    EXPECT_EQ(8 + 72 + 2 * packed[k], track.size()) << counts[k];
    std::vector<s16> out;
    EXPECT_EQ((s32)counts[k], Decode(track, 2, 29, &out)) << counts[k];
  }
}

TEST(ThpAudio, MalformedTracksAreRefused) {
  const qftools::ThpSound s = movietest::TestSound(2, 32000, 100);
  qftools::ThpAdpcmChannel state[2];
  std::vector<uint8_t> good;
  qftools::ThpAudioTrack(s.samples.data(), 100, 2, state, &good);
  const size_t dataAt = 8 + 72;
  struct Case {
    const char* name;
    std::vector<uint8_t> track;
    u32 channels, maxPairs;
  };
  std::vector<Case> cases;
  auto with = [&](auto change) {
    std::vector<uint8_t> t = good;
    change(t);
    return t;
  };
  cases.push_back({"empty", {}, 2, 100});
  cases.push_back({"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 60), 2, 100});
  cases.push_back({"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 2, 100});
  cases.push_back({"more samples than the buffer holds", good, 2, 99});
  cases.push_back({"sample count beyond the channel size",
                   with([](std::vector<uint8_t>& t) { movietest::SetBe32(&t[4], 200); }), 2, 1000});
  cases.push_back({"channel size beyond the track",
                   with([](std::vector<uint8_t>& t) { movietest::SetBe32(&t[0], 0x40000000); }), 2, 100});
  cases.push_back({"huge sample count",
                   with([](std::vector<uint8_t>& t) { movietest::SetBe32(&t[4], 0xFFFFFFF0u); }), 2, 0xFFFFFFFFu});
  cases.push_back({"predictor outside the table", with([&](std::vector<uint8_t>& t) { t[dataAt + 16] |= 0x80; }), 2,
                   100});
  cases.push_back({"second channel's predictor outside the table",
                   with([&](std::vector<uint8_t>& t) { t[dataAt + movietest::Be32(&t[0])] = 0x90; }), 2, 100});
  cases.push_back({"no channels", good, 0, 100});
  cases.push_back({"three channels", good, 3, 100});
  for (const Case& c : cases) {
    std::vector<s16> out;
    const u32 room = std::min<u32>(c.maxPairs, 1000);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.track.size() + 1]);
    if (!c.track.empty()) memcpy(exact.get(), c.track.data(), c.track.size());
    out.assign((size_t)room * 2, (s16)0x7E7E);
    // The buffer holds at most 1000 pairs: a decoder that trusted a larger count would overrun it.
    EXPECT_EQ(-1, THPAudioDecode(out.data(), exact.get(), 0, (u32)c.track.size(), c.channels, c.maxPairs)) << c.name;
    for (s16 v : out) ASSERT_EQ((s16)0x7E7E, v) << c.name << ": the buffer must stay untouched";
  }
  std::vector<s16> out(200);
  EXPECT_EQ(-1, THPAudioDecode(out.data(), good.data(), 1, (u32)good.size(), 2, 100)) << "flag must be 0";
  EXPECT_EQ(-1, THPAudioDecode(nullptr, good.data(), 0, (u32)good.size(), 2, 100));
}

}  // namespace
