// The sample writer's sources and the sample disc's sounds.
#include "sound_support.h"

namespace {

using soundtest::SoundTest;

TEST(SampleSource, SettingsBuildTheSoundAndBadOnesAreRefused) {
  qftools::SampleDesc d;
  std::string why;
  ASSERT_TRUE(qftools::ParseSampleSource("format pcm8\nrate 8000\ngroup 3\nflags 0x200\ntone 440 100 0.5\n"
                                         "silence 50 # then a pause\nloop 10\n",
                                         ".", &d, &why))
      << why;
  EXPECT_EQ(d.format, qftools::kSamplePcm8);
  EXPECT_EQ(d.rate, 8000);
  EXPECT_EQ(d.groupId, 3);
  EXPECT_EQ(d.flags, 0x200u);
  EXPECT_TRUE(d.loop);
  EXPECT_EQ(d.loopStart, 10u);
  EXPECT_EQ(d.samples.size(), 800u + 400u);
  const std::vector<uint8_t> image = qftools::BuildSample(d);
  ASSERT_EQ(image.size(), 32u + 1200u);
  EXPECT_EQ(image[qftools::samp::kFlags + 3], 0x10) << "a loop is the sample's default";
  const char* bad[] = {"format mp3\n", "rate 0\n", "tone 440\n", "noise 100 0.5 1.5\n", "wav missing.wav\n",
                       "volume 3\n"};
  for (const char* text : bad) {
    qftools::SampleDesc e;
    EXPECT_FALSE(qftools::ParseSampleSource(text, "/nonexistent", &e, &why)) << text;
    EXPECT_NE(why.find("line 1"), std::string::npos) << text;
  }
  qftools::SampleDesc stereo;
  stereo.format = qftools::kSampleAdpcm;
  stereo.channels = 2;
  stereo.samples = {1, 2, 3, 4};
  EXPECT_TRUE(qftools::BuildSample(stereo, &why).empty());
  EXPECT_EQ(why, "ADPCM samples are mono");
}

TEST(SampleSource, AdpcmNibbleAddressesAndSizes) {
  EXPECT_EQ(qftools::SampleAdpcmNibble(0), 2u);
  EXPECT_EQ(qftools::SampleAdpcmNibble(13), 15u);
  EXPECT_EQ(qftools::SampleAdpcmNibble(14), 18u);
  EXPECT_EQ(qftools::SampleAdpcmSize(1000), 574u);
  EXPECT_EQ(qftools::SampleAdpcmSize(14), 8u);
  // A sound of 15 samples is written as 16, so that its last frame fits the size the loader reads.
  qftools::SampleDesc d;
  d.format = qftools::kSampleAdpcm;
  d.samples.assign(15, 100);
  const std::vector<uint8_t> image = qftools::BuildSample(d);
  EXPECT_EQ(image[3], 16);
  EXPECT_EQ(image.size(), 128u + qftools::SampleAdpcmSize(16));
}

TEST_F(SoundTest, TheSampleDiscHasAClickABeepAndALoopingAmbience) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(qftools::ReadFileBytes(std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp", &bytes));
  _TBPackageIndex* p = bFixupPackage("sample.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  ASSERT_NE(p, nullptr);
  packages_.push_back(p);
  struct Case {
    const char* name;
    u32 format;
    int rate;
    bool loops;
  } cases[] = {{"click", BSAMPLEFORMAT_PCM16, 32000, false},
               {"beep", BSAMPLEFORMAT_PCM8, 22050, false},
               {"ambience", BSAMPLEFORMAT_ADPCM, 22050, true}};
  for (const Case& c : cases) {
    _TBSample* s = bLoadSampleByCRC(p, bkStringCRC(c.name, 0));
    ASSERT_NE(s, nullptr) << c.name;
    samples_.push_back(s);
    EXPECT_EQ(s->hal.format, c.format) << c.name;
    EXPECT_EQ(s->frequency, c.rate) << c.name;
    EXPECT_EQ((s->playbackFlags & BSPLAYFLAG_LOOPING) != 0, c.loops) << c.name;
  }
  bUpdateARAM();
  const int ch = bsPlaySample(samples_[2], 255, 0, 0, 0);
  ASSERT_GE(ch, 0);
  PLAXAdvance(64000, nullptr);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PLAYING) << "the ambience loops";
}

}  // namespace
