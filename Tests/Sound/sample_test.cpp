// Samples: the loader and its refusals, plays and their flags, the distance model, the pitch shift.
#include <math.h>
#include <string.h>

#include "sdk/mix.h"
#include "sound_support.h"

namespace {

using soundtest::SoundTest;

// Overwrites four bytes in big-endian order, as the sample header stores them. There is no bounds
// check, so at + 3 must lie inside the image.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = (uint8_t)(v >> 8);
  b[at + 1] = (uint8_t)v;
}

class Samples : public SoundTest {
 protected:
  // The channel's voice may be null. State then returns a zeroed struct, so a check that expects
  // zero also passes on a channel with no voice; check the channel number first.
  AXVPB* Voice(int channel) { return bSoundChannel[channel].hal.soundBuffer; }
  PLAXVoiceState State(int channel) {
    PLAXVoiceState s = {};
    if (Voice(channel)) PLAXGetVoiceState(Voice(channel)->index, &s);
    return s;
  }
};

TEST_F(Samples, SizesFollowTheFormatsRules) {
  // Data lengths round up to 32 bytes: 1000 16-bit samples are 2000 bytes and become 2016. For
  // ADPCM only dataLength is rounded, 574 to 576, while sampleLength keeps the unrounded size.
  struct Case {
    const char* name;
    qftools::SampleDesc desc;
    u32 sampleLength, dataLength, format;
  } cases[] = {{"16-bit PCM of 1000", soundtest::Pcm16(1000), 2016, 2016, BSAMPLEFORMAT_PCM16},
               {"ADPCM of 1000", soundtest::Adpcm(1000), 574, 576, BSAMPLEFORMAT_ADPCM}};
  for (Case& c : cases) {
    _TBSample* s = Load(c.desc);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->hal.sampleLength, c.sampleLength) << c.name;
    EXPECT_EQ(s->hal.dataLength, c.dataLength) << c.name;
    EXPECT_EQ(s->hal.format, c.format) << c.name;
    EXPECT_EQ(s->hal.uploadComplete, 1) << c.name;
    ASSERT_NE(s->hal.aramBlock, nullptr);
    EXPECT_EQ(s->hal.aramBlock->size, c.dataLength) << c.name;
    EXPECT_EQ(s->resInfo.type, EBRESTYPE_SAMPLE);
    EXPECT_EQ(s->resInfo.crc, bkStringCRC("s", 0));
  }
  qftools::SampleDesc pcm8 = soundtest::Pcm16(33);
  pcm8.format = qftools::kSamplePcm8;
  pcm8.groupId = 0x12345;
  pcm8.flags = 0x10;
  _TBSample* s = Load(pcm8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->hal.format, (u32)BSAMPLEFORMAT_PCM8);
  // 33 one-byte samples round up to two 32-byte units.
  EXPECT_EQ(s->hal.sampleLength, 64u);
  EXPECT_EQ(s->resInfo.groupId, 0x2345) << "the low 16 bits";
  EXPECT_EQ(s->playbackFlags, 0x10u);
}

TEST_F(Samples, AChannelCountOfZeroIsMonoAndIsWrittenBack) {
  std::vector<uint8_t> image = qftools::BuildSample(soundtest::Pcm16(64));
  Put16(image, qftools::samp::kNoofChannels, 0);
  _TBPackageIndex* index = nullptr;
  _TBSample* s = LoadImage(image, &index);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->noofChannels, 1);
  // Fetches the package's own image, to show that the corrected count went into the file's header
  // (bytes 10 and 11, big-endian) as well as into the sample.
  const u8* file = bkLoadFileByCRC(index, bkStringCRC("s", 0), nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(file[10] << 8 | file[11], 1);
}

TEST_F(Samples, TheUploadReadsOnlyTheFileAndClearsTheBlocksTail) {
  // 1001 16-bit samples: 2002 bytes, the block 2016; the next file is all 0xFF.
  std::vector<uint8_t> image = qftools::BuildSample(soundtest::Pcm16(1001));
  // The filler bytes tell two faults apart: 0xFF in the block's tail would mean the upload ran on
  // into the next file, 0xEE that the tail was left unwritten.
  _TBPackageIndex* p = Package({{"s", image, {qftools::Tag("SAMP")}}, {"t", std::vector<uint8_t>(64, 0xFF), {}}});
  ASSERT_NE(p, nullptr);
  // Stale bytes where the block will be.
  memset(PLARHostAddress(0, 1u << 20) + 256 + 4096, 0xEE, 4096);
  _TBSample* s = bLoadSampleByCRC(p, bkStringCRC("s", 0));
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  // The file stays counted as in use by DMA until bUpdateARAM collects the finished transfer,
  // because the upload reads straight from the package's image.
  EXPECT_EQ(p->noofFilesUsingDMA, 1) << "held until collected";
  bUpdateARAM();
  EXPECT_EQ(p->noofFilesUsingDMA, 0);
  const u8* aram = PLARHostAddress((u32)s->hal.aramBlock->offset, s->hal.dataLength);
  ASSERT_NE(aram, nullptr);
  // The PCM data starts right after the 32-byte header; 1001 samples give 2002 bytes, leaving 14
  // to be cleared.
  EXPECT_EQ(memcmp(aram, image.data() + 32, 2002), 0);
  for (u32 i = 2002; i < 2016; ++i) EXPECT_EQ(aram[i], 0) << i;
}

TEST_F(Samples, MalformedSamplesAreRefusedWithALogLine) {
  const std::vector<uint8_t> pcm = qftools::BuildSample(soundtest::Pcm16(100));
  const std::vector<uint8_t> adpcm = qftools::BuildSample(soundtest::Adpcm(100));
  const u32 adpcmBytes = (u32)qftools::SampleAdpcmSize(100);
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    const char* log;
  };
  std::vector<Case> cases;
  // Takes the image by value, so each edit changes a copy and the shared pcm and adpcm images stay
  // valid for the later cases.
  auto with = [](std::vector<uint8_t> b, auto edit) {
    edit(b);
    return b;
  };
  cases.push_back({"shorter than the header", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 31),
                   "cannot hold its header"});
  cases.push_back({"negative count", with(pcm, [](auto& b) { Put32(b, 0, 0xFFFFFFFFu); }), "negative sample count -1"});
  // Twice this count does not fit in a signed 32-bit integer, so a size check that wrapped could
  // accept it.
  cases.push_back({"huge count", with(pcm, [](auto& b) { Put32(b, 0, 0x7FFFFFFFu); }), "hold less than"});
  cases.push_back({"bit depth 12", with(pcm, [](auto& b) { Put16(b, 8, 12); }), "bit depth 12 is neither 8 nor 16"});
  cases.push_back({"PCM one byte short", std::vector<uint8_t>(pcm.begin(), pcm.end() - 1),
                   "hold less than its 200 bytes"});
  // The 200 bytes present suit one channel; the header now claims two, which need 400.
  cases.push_back({"two channels of data for one", with(pcm, [](auto& b) { Put16(b, 10, 2); }), "hold less than"});
  // ADPCM data begins at byte 128, so a cut at 100 leaves part of the header missing as well as
  // the data.
  cases.push_back({"ADPCM header cut", std::vector<uint8_t>(adpcm.begin(), adpcm.begin() + 100), "hold less than"});
  cases.push_back({"ADPCM one byte short", std::vector<uint8_t>(adpcm.begin(), adpcm.begin() + 128 + adpcmBytes - 1),
                   "hold less than"});
  // ADPCM addresses count nibbles, two to a byte, so 2 * adpcmBytes is the first address past the
  // data and tests the exact boundary.
  cases.push_back({"start past the data", with(adpcm, [&](auto& b) { Put32(b, qftools::samp::kAdpcmSa, 2 * adpcmBytes); }),
                   "lies past its"});
  cases.push_back({"end past the data", with(adpcm, [](auto& b) { Put32(b, qftools::samp::kAdpcmEa, 0xFFFFFFF0u); }),
                   "lies past its"});
  cases.push_back({"loop past the data", with(adpcm, [&](auto& b) { Put32(b, qftools::samp::kAdpcmCa, 2 * adpcmBytes + 5); }),
                   "lies past its"});
  for (const Case& c : cases) {
    EXPECT_EQ(LoadImage(c.image), nullptr) << c.name;
    EXPECT_NE(Log().find(c.log), std::string::npos) << c.name;
  }
  // Exactly the data the rule asks for is enough.
  EXPECT_NE(LoadImage(std::vector<uint8_t>(adpcm.begin(), adpcm.begin() + 128 + adpcmBytes)), nullptr);
  EXPECT_NE(LoadImage(pcm), nullptr);
}

TEST_F(Samples, ASamplesImageIsMadeAgainAsASampleAndAsNoOtherKind) {
  // In an in-memory package the sample's image stays the package's: another loader taking it would
  // swap its header in place (the lip-sync loader its first 48 bytes), and a sample read from an
  // image another loader fixed up would write its channel count into that resource.
  const std::vector<uint8_t> pcm = qftools::BuildSample(soundtest::Pcm16(100));
  _TBPackageIndex* p = Package({{"s", pcm, {qftools::Tag("SAMP")}}}, "kinds");
  ASSERT_NE(p, nullptr);
  const unsigned int crc = bkStringCRC("s", 0);
  _TBSample* s = bLoadSampleByCRC(p, crc);
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  bUpdateARAM();
  int size = 0;
  const u8* image = bkLoadFileByCRC(p, crc, nullptr, &size, nullptr, 0);
  ASSERT_NE(image, nullptr);
  // A copy is needed because image points at the package's own bytes, which a refused loader might
  // have altered in place. The comparison after the loop reads through the same pointer.
  const std::vector<uint8_t> before(image, image + size);
  for (EBResourceType other : {EBRESTYPE_LIPSYNC, EBRESTYPE_COLLISIONMESH, EBRESTYPE_ACTOR, EBRESTYPE_TEXTURE}) {
    EXPECT_EQ(bLoadResourceByCRC(p, crc, other, 0), nullptr) << other;
    EXPECT_NE(Log().find("made as another kind"), std::string::npos) << other;
  }
  EXPECT_EQ(std::vector<uint8_t>(image, image + size), before);
  _TBSample* again = bLoadSampleByCRC(p, crc);
  ASSERT_NE(again, nullptr) << "a sample again from its own image";
  samples_.push_back(again);
  bUpdateARAM();
  EXPECT_EQ(again->hal.sampleLength, s->hal.sampleLength);
}

TEST_F(Samples, APlayBeforeTheUploadCompletesIsRefused) {
  std::vector<uint8_t> image = qftools::BuildSample(soundtest::Pcm16(500));
  _TBPackageIndex* p = Package({{"s", image, {qftools::Tag("SAMP")}}});
  // With completions held, the upload stays pending after the load returns. Releasing them
  // finishes the transfer, but the sample becomes playable only once bUpdateARAM has collected it,
  // hence the two refusals before the play that succeeds.
  PLARQHoldCompletions(1);
  _TBSample* s = bLoadSampleByCRC(p, bkStringCRC("s", 0));
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  EXPECT_EQ(bsPlaySample(s, 255, 0, 0, 0), -1);
  PLARQHoldCompletions(0);
  EXPECT_EQ(bsPlaySample(s, 255, 0, 0, 0), -1) << "complete, but not yet collected";
  bUpdateARAM();
  EXPECT_EQ(bsPlaySample(s, 255, 0, 0, 0), 0);
}

TEST_F(Samples, PlayFlagsStopRefuseAndForceTheLoop) {
  qftools::SampleDesc d = soundtest::Pcm16(5000);
  d.groupId = 4;
  _TBSample* a = Load(d);
  _TBSample* b = Load(d);  // the same group
  // Sample a takes channel 0. Below, 0x2 refuses if the same sample is playing, 0x8 if its group
  // is, 0x1 stops the same sample first and 0x4 stops the whole group first.
  const int first = bsPlaySample(a, 255, 0, 0, 0);
  ASSERT_EQ(first, 0);
  EXPECT_EQ(bsPlaySample(a, 255, 0, 0, 0x2), -1) << "already playing";
  EXPECT_EQ(bsPlaySample(b, 255, 0, 0, 0x8), -1) << "its group is playing";
  EXPECT_EQ(bsPlaySample(b, 255, 0, 0, 0x2), 1) << "another sample";
  const int again = bsPlaySample(a, 255, 0, 0, 0x1);
  EXPECT_EQ(again, 0) << "the other instance stopped first and its channel is found";
  EXPECT_EQ(bsGetChannelStatus(1), BSCHSTATUS_PLAYING);
  EXPECT_EQ(bsPlaySample(b, 255, 0, 0, 0x4), 0) << "stops channels 0 and 1 of group 4, takes the lowest";
  EXPECT_EQ(bsGetChannelStatus(1), BSCHSTATUS_IDLE);
  // Only the lowest of the four bits counts: 0x1 with 0x2 stops and plays.
  EXPECT_GE(bsPlaySample(b, 255, 0, 0, 0x3), 0);
  bsStopAllChannels();
  // Flag 0x10 inverts the sample's own loop flag, so setting it in both places gives a one-shot.
  // 0x20 forces looping on and 0x40 forces it off; with both set, as 0x60, looping wins.
  struct Loop {
    u32 sampleFlags, flags;
    u16 loop;
  } loops[] = {{0, 0, 0}, {0, 0x10, 1}, {0x10, 0, 1}, {0x10, 0x10, 0}, {0, 0x20, 1}, {0x10, 0x40, 0}, {0, 0x60, 1}};
  for (const Loop& l : loops) {
    a->playbackFlags = l.sampleFlags;
    const int ch = bsPlaySample(a, 255, 0, 0, l.flags);
    ASSERT_GE(ch, 0);
    EXPECT_EQ(State(ch).loopFlag, l.loop) << l.sampleFlags << " " << l.flags;
    bsStopChannel(ch);
  }
}

TEST_F(Samples, VoiceAddressesCountInTheFormatsUnits) {
  _TBSample* pcm = Load(soundtest::Pcm16(1000));
  _TBSample* adpcm = Load(soundtest::Adpcm(1000));
  const u32 o = (u32)pcm->hal.aramBlock->offset, q = (u32)adpcm->hal.aramBlock->offset;
  int ch = bsPlaySample(pcm, 255, 0, 0, 0x10);
  EXPECT_EQ(State(ch).current, o / 2);
  // The end address is the last word of the padded 2016-byte block, not the first one after it, so
  // it is o / 2 + 1007.
  EXPECT_EQ(State(ch).end, (o + 2016 - 1) / 2);
  EXPECT_EQ(State(ch).loop, o / 2);
  ch = bsPlaySample(pcm, 255, 0, 0, 0);
  EXPECT_EQ(State(ch).loop, aramAddrSilence / 2) << "a one-shot loops to the silence";
  // With this flag the loop address equals the end address instead of pointing at the silence.
  ch = bsPlaySample(pcm, 255, 0, 0, 0x10000000);
  EXPECT_EQ(State(ch).loop, State(ch).end);
  ch = bsPlaySample(adpcm, 255, 0, 0, 0x10);
  // Nibble addressing doubles the byte offset, and the 2 skips the header byte that opens an ADPCM
  // frame.
  EXPECT_EQ(State(ch).current, 2 * q + 2);
  EXPECT_EQ(State(ch).end, 2 * q + qftools::SampleAdpcmNibble(999));
  EXPECT_EQ(State(ch).loop, 2 * q + 2);
  ch = bsPlaySample(adpcm, 255, 0, 0, 0);
  EXPECT_EQ(State(ch).loop, 2 * aramAddrSilence + 2);
  // The ratio is the play frequency over the mixer's 32000 Hz. Frequency 0 takes the sample's own
  // rate, here 32000, so the ratio is 1; 16000 gives 0.5.
  EXPECT_FLOAT_EQ(State(ch).ratio, 1.0f);
  ch = bsPlaySample(adpcm, 255, 0, 16000, 0);
  EXPECT_FLOAT_EQ(State(ch).ratio, 0.5f);
  bsSetChannelFrequency(ch, 64000);
  EXPECT_FLOAT_EQ(State(ch).ratio, 2.0f);
  EXPECT_EQ(bsGetChannelFrequency(ch), 64000);
}

TEST_F(Samples, ALoopingAdpcmVoiceWrapsWithItsLoopStateAndAOneShotEnds) {
  qftools::SampleDesc d = soundtest::Adpcm(700);
  d.loop = true;
  d.loopStart = 140;
  _TBSample* s = Load(d);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->hal.adpcmHeader->ca, qftools::SampleAdpcmNibble(140));
  const int ch = bsPlaySample(s, 255, 0, 0, 0);  // the sample's flags loop
  ASSERT_GE(ch, 0);
  // The first wrap comes after 700 samples and the next ones at 1260 and 1820. A fourth would need
  // 2380, so 2000 samples give three.
  PLAXAdvance(2000, nullptr);
  PLAXVoiceState v = State(ch);
  EXPECT_EQ(v.state, AX_PB_STATE_RUN);
  EXPECT_EQ(v.loops, 3u) << "700 then 560 a lap";
  // 0x40 overrides the sample's loop flag. The first voice is still looping, so this play gets a
  // channel of its own, and it stops after exactly 700 samples.
  const int once = bsPlaySample(s, 255, 0, 0, 0x40);
  PLAXAdvance(2000, nullptr);
  EXPECT_EQ(State(once).state, AX_PB_STATE_STOP);
  EXPECT_EQ(State(once).samplesPlayed, 700u);
}

TEST_F(Samples, PositionalPlaysFollowTheDistanceModel) {
  _TBSample* s = Load(soundtest::Pcm16(5000));
  float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  bsSetListener(identity);
  float far[4] = {0, 0, 100, 1};
  // -2 means out of earshot, as distinct from the -1 of a refused play. The variant on a chosen
  // channel starts the voice anyway, at an input level of -1000.
  EXPECT_EQ(bsPlayPositionalSample(s, far, 255, 0, 0, 10, 100), -2) << "at the far edge: inaudible";
  EXPECT_EQ(bsGetChannelStatus(0), BSCHSTATUS_IDLE) << "nothing started";
  const int silent = bsPlayPositionalSampleOnChannel(7, s, far, 255, 0, 0, 10, 100);
  EXPECT_EQ(silent, 7);
  EXPECT_EQ(MIXGetInput(Voice(7)), -1000) << "a silent voice";
  float near[4] = {0, 0, 5, 1};
  const int loud = bsPlayPositionalSample(s, near, 200, 0, 0, 10, 100);
  ASSERT_GE(loud, 0);
  EXPECT_EQ(bSoundChannel[loud].positionalFactor, 255);
  // The shift divides by 256, not 255, so even a factor of 255 loses a little: 200 * 255 >> 8 is
  // 199. clientVolume keeps the 200 that was asked for.
  EXPECT_EQ(bSoundChannel[loud].volume, (200 * 255) >> 8);
  EXPECT_EQ(bSoundChannel[loud].clientVolume, 200);
  int v = 0, pan = 0;
  float mid[4] = {0, 0, 55, 1};
  // Returns how far the distance lies between min and max, 0 at min and 1 at max: (55 - 10) / 90 =
  // 0.5. The volume is 255 less the truncated 127.5, so 128.
  EXPECT_FLOAT_EQ(CalculatePositionalVolumes(mid, &v, &pan, 10, 100), 0.5f);
  EXPECT_EQ(v, 255 - 127);
  float at[4] = {0, 0, 10, 1};
  EXPECT_FLOAT_EQ(CalculatePositionalVolumes(at, &v, &pan, 10, 10), 0.0f) << "min equal to max is widened";
  EXPECT_EQ(v, 255);
  float listener[4] = {0, 0, 0, 1};
  CalculatePositionalVolumes(listener, &v, &pan, 10, 100);
  EXPECT_EQ(pan, 0) << "a zero view vector pans to the centre";
  // A tracking sound is silent until the next update.
  float moving[4] = {0, 0, 20, 1};
  const int track = bsPlayTrackingSample(s, moving, 255, 0, 0, nullptr, nullptr, 10, 100);
  ASSERT_GE(track, 0);
  EXPECT_EQ(MIXGetInput(Voice(track)), -1000);
  // 256 is one above the 0 to 255 that the distance model yields, so it cannot be mistaken for a
  // computed factor.
  EXPECT_EQ(bSoundChannel[track].positionalFactor, 256);
  bsUpdate();
  // At distance 20 the fraction is 10 / 90, which takes 28 from 255 and leaves 227; 255 * 227 >> 8
  // is 226.
  EXPECT_EQ(bSoundChannel[track].volume, (255 * (255 - (int)(10.0f / 90.0f * 255.0f))) >> 8);
  EXPECT_GT(MIXGetInput(Voice(track)), -1000);
  // A null matrix gives up the listener set above and turns bAutoListener back on.
  bsSetListener(nullptr);
  EXPECT_EQ(bAutoListener, 1);
}

TEST_F(Samples, PlaysOnAChosenChannelStopItsOldVoiceFirst) {
  _TBSample* s = Load(soundtest::Pcm16(5000));
  ASSERT_EQ(bsPlaySampleOnChannel(5, s, 255, 0, 0, 0), 5);
  AXVPB* old = Voice(5);
  ASSERT_EQ(bsPlaySampleOnChannel(5, s, 255, 0, 0, 0), 5);
  int busy = 0;
  // A free voice has priority 0, so this counts the voices still held. Two would mean that the
  // second play on channel 5 had overwritten its voice pointer without freeing the voice.
  for (u32 i = 0; i < AX_MAX_VOICES; ++i) {
    PLAXVoiceState v;
    PLAXGetVoiceState(i, &v);
    busy += v.priority != 0;
  }
  EXPECT_EQ(busy, 1) << "the first voice was freed, not orphaned";
  (void)old;
  EXPECT_EQ(bsPlaySampleOnChannel(56, s, 255, 0, 0, 0), -1);
  EXPECT_EQ(bsPlaySampleOnChannel(-1, s, 255, 0, 0, 0), -1);
}

TEST_F(Samples, PitchShiftsBySemitones) {
  const float f = 22050.0f;
  EXPECT_FLOAT_EQ(bSoundPatchShiftPitch(f, 12), 2 * f);
  EXPECT_FLOAT_EQ(bSoundPatchShiftPitch(f, -24), f / 4);
  EXPECT_FLOAT_EQ(bSoundPatchShiftPitch(f, 30), 4 * f) << "clamped";
  // Fractions of a semitone are interpolated linearly between neighbouring table entries, so half
  // a semitone is the mean of 1 and 1.0594631, not the exact power of two.
  EXPECT_FLOAT_EQ(bSoundPatchShiftPitch(f, 0.5f), f * (1 + 1.0594631f) / 2);
  EXPECT_FLOAT_EQ(bSoundPatchShiftPitch(f, 0), f);
  EXPECT_NEAR(bSoundPatchShiftPitch(f, -0.5f), f * (1 + 0.9438743f) / 2, 0.01f);
  // The table starts at -24 semitones, so index 24 is no shift and 25 is one semitone up. That
  // range is why 30 is clamped to 24, a factor of 4.
  EXPECT_FLOAT_EQ(pitchShiftLookups[25], 1.0594631f);
}

TEST_F(Samples, DeletingASamplePlayingOnThreeChannelsStopsAllThree) {
  _TBSample* s = Load(soundtest::Pcm16(5000));
  _TBSample* other = Load(soundtest::Pcm16(5000));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(bsPlaySample(s, 255, 0, 0, 0), i);
  ASSERT_EQ(bsPlaySample(other, 255, 0, 0, 0), 3);
  // Returns the number of channels stopped, so a second call finds none.
  EXPECT_EQ(bsStopSample(s), 3);
  EXPECT_EQ(bsStopSample(s), 0);
  for (int i = 0; i < 3; ++i) ASSERT_GE(bsPlaySample(s, 255, 0, 0, 0), 0);
  const int freeBefore = bkARAMHeapFreeSpace(nullptr);
  // Takes s off the fixture's list before it is deleted, so that the list keeps no dangling
  // pointer. This relies on s being the first entry, as the first sample loaded.
  samples_.erase(samples_.begin());
  // Deleting must stop the channels as well, since the block goes back to the heap and could be
  // handed out while a voice still read it. The other sample on channel 3 plays on.
  bDeleteSample(s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bsGetChannelStatus(i), BSCHSTATUS_IDLE) << i;
  EXPECT_EQ(bsGetChannelStatus(3), BSCHSTATUS_PLAYING);
  // 5000 16-bit samples are 10000 bytes, rounded up to 10016, and the whole block comes back.
  EXPECT_EQ(bkARAMHeapFreeSpace(nullptr), freeBefore + 10016);
}

TEST_F(Samples, PackagesLoadAndDeleteTheirSamplesThroughTheRegistry) {
  std::vector<uint8_t> image = qftools::BuildSample(soundtest::Adpcm(2000));
  _TBPackageIndex* p = Package({{"boom", image, {qftools::Tag("SAMP")}}});
  ASSERT_NE(p, nullptr);
  // The second argument is a mask with one bit per resource type, and the result counts the single
  // sample loaded.
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_SAMPLE, 0, 0), 1);
  _TBSample* s = (_TBSample*)bkFindResourceByCRC(EBRESTYPE_SAMPLE, bkStringCRC("boom", 0), p->id, 0xFFFF, 0);
  ASSERT_NE(s, nullptr);
  // Without this collection the upload would still count as incomplete and the play below would be
  // refused.
  bUpdateARAM();
  EXPECT_GE(bsPlaySample(s, 255, 0, 0, 0), 0);
  const int freeBefore = bkARAMHeapFreeSpace(nullptr);
  // Deletes by package id and the same kind of type mask. The sample is still playing on channel
  // 0, so this path must stop it too before its memory is freed.
  bDeletePackageResources(p->id, 1u << EBRESTYPE_SAMPLE);
  EXPECT_GT(bkARAMHeapFreeSpace(nullptr), freeBefore);
  EXPECT_EQ(bsGetChannelStatus(0), BSCHSTATUS_IDLE);
}

}  // namespace
