// Sound banks and patch plays: loading, play ids, tables, stop, pause, status, setters, refusals.
#include <string.h>

#include "bank_support.h"

namespace {

using qftools::SoundBankDesc;
using soundtest::BankTest;
using soundtest::Part;
using soundtest::Patch;

// Builds sound banks in memory, loads them through the package registry and checks both the loaded
// records and the playback tables behind them. Most tests use the bank made here: patches that
// play normally, one with more parts than the part table holds, and one whose sample cannot be
// found. A play only enters its parts in the table; bUpdateSoundPatches then moves them through
// their states on a clock passed in milliseconds, so the tests step time by hand. Later tests
// delete samples and banks that are still referenced, then load images with single words altered.
SoundBankDesc Basic() {
  SoundBankDesc d;
  d.patches.push_back(Patch("three", {Part("tone", 1000), Part("tone", 1000), Part("loop", 100)}));
  std::vector<qftools::SoundPartDesc> many;
  // Fifty parts are two more than the 48 entries the part table holds, so one play of this patch
  // overflows it.
  for (int i = 0; i < 50; ++i) many.push_back(Part("tone", 1000));
  d.patches.push_back(Patch("fifty", many));
  d.patches.push_back(Patch("short", {Part("tone", 10)}));
  // LoadBank packs only "tone" and "loop", so this name stays unresolved and the part ends up with
  // a null sample.
  d.patches.push_back(Patch("nosample", {Part("missing", 100)}));
  return d;
}

TEST_F(BankTest, ABankRegistersItsPatchesAndResolvesTheirSamples) {
  _TBPackageIndex* p = LoadBank(Basic());
  _TBSoundPatch* three = Find("three");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->resInfo.type, EBRESTYPE_SOUNDPATCH);
  EXPECT_EQ(three->numParts, 3);
  // The lookup is bound to this package's id, so the part must point to the sample loaded from its
  // own package.
  EXPECT_EQ(three->parts.get()[0].samplePtr.get(),
            (_TBSample*)bkFindResourceByCRC(EBRESTYPE_SAMPLE, bkStringCRC("tone", 0), p->id, 0xFFFF, 0));
  // A missing sample does not make the bank fail: the patch is still registered and still counts
  // among the four below.
  EXPECT_EQ(Find("nosample")->parts.get()[0].samplePtr.get(), nullptr);
  _TBSoundBank* bank = BankOf(p);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->numPatches, 4);
  EXPECT_EQ(bank->resInfo.pad1, 1) << "a heap copy";
}

TEST_F(BankTest, PlayIdsAreSharedByAPatchsPartsAndWrapPastZero) {
  LoadBank(Basic());
  // With the counter at its last value, the first play gets 0xFFFFFFFF and the next would get 0.
  // That value has to be skipped, because a play returns 0 when it fails and bsStopSoundPatch
  // takes 0 to mean every play.
  bSoundPartHandle = 0xFFFFFFFFu;
  const u32 a = bsPlaySoundPatch(Find("three"), 255, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(a, 0xFFFFFFFFu);
  EXPECT_EQ(Entries(), 3);
  EXPECT_EQ(bsGetSoundPatchIDStatus(a), BSPATCHSTATUS_PLAYING) << "pending counts as playing";
  const u32 b = bsPlaySoundPatch(Find("short"), 255, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(b, 1u) << "0 is skipped";
  // The return value counts the entries stopped: three for the first patch, which leaves the
  // single part of "short".
  EXPECT_EQ(bsStopSoundPatch(a), 3);
  EXPECT_EQ(bsGetSoundPatchIDStatus(a), BSPATCHSTATUS_STOPPED);
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(bsStopSoundPatch(0), 1) << "0 stops all";
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(bsPlaySoundPatch(nullptr, 255, 0, 0, 0, nullptr, nullptr), 0u);
}

TEST_F(BankTest, TheTableHoldsFortyEightPartsAndAPartWithoutSampleNeverStarts) {
  LoadBank(Basic());
  const u32 id = bsPlaySoundPatch(Find("fifty"), 255, 0, 0, 0, nullptr, nullptr);
  // A play that found room for some of its parts still succeeds and returns an id. Only a play
  // that finds the table full before its first part returns 0.
  EXPECT_NE(id, 0u);
  EXPECT_EQ(Entries(), 48) << "the last two parts are dropped";
  EXPECT_EQ(bsPlaySoundPatch(Find("short"), 255, 0, 0, 0, nullptr, nullptr), 0u) << "table full before the first part";
  bsStopAllSoundPatches();
  const u32 none = bsPlaySoundPatch(Find("nosample"), 255, 0, 0, 0, nullptr, nullptr);
  // A nonzero id does not prove that anything sounds. The part without a sample takes no entry, so
  // the id reads as stopped at once.
  EXPECT_NE(none, 0u);
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(bsGetSoundPatchIDStatus(none), BSPATCHSTATUS_STOPPED);
  // An update runs before the channels are checked, since channels are taken during updates and
  // not by the play call.
  bUpdateSoundPatches(0);
  for (int ch = 0; ch < noofSampleChannels; ++ch) EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_IDLE);
}

TEST_F(BankTest, PausingWorksOnPendingAndPlayingButNotEndingEntries) {
  LoadBank(Basic());
  const u32 id = bsPlaySoundPatch(Find("short"), 255, 0, 0, 0, nullptr, nullptr);
  // The first update moves the pending entry to playing and gives it a channel. Its 10 ms of
  // duration count from here.
  bUpdateSoundPatches(1000);
  EXPECT_EQ(bPlayingParts[0].state, BSPATCHSTATUS_PLAYING);
  const int ch = bPlayingParts[0].channelID;
  ASSERT_GE(ch, 0);
  EXPECT_EQ(bSoundChannel[ch].flags & BSCHFLAG_PATCHPART, (u32)BSCHFLAG_PATCHPART);
  // As with stopping, id 0 addresses every play, and the result is the number of entries changed.
  EXPECT_EQ(bsPauseSoundPatch(0, 1), 1);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_PAUSED);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PAUSED);
  // The clock jumps 4000 ms, far beyond the part's 10 ms. If paused time counted, the entry would
  // be ending by now.
  bUpdateSoundPatches(5000);
  EXPECT_EQ(bPlayingParts[0].state, BSPATCHSTATUS_PAUSED) << "paused time does not count";
  EXPECT_EQ(bsPauseSoundPatch(id, 0), 1);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_PLAYING);
  // Twenty ms after the resume the 10 ms part has run out, but it passes through the ending state
  // first. It takes one more update, at 5040, before the entry is stopped and its channel is idle
  // again.
  bUpdateSoundPatches(5020);
  EXPECT_EQ(bPlayingParts[0].state, BSPATCHSTATUS_ENDING);
  EXPECT_EQ(bsPauseSoundPatch(id, 1), 0) << "an ending entry is not paused";
  bUpdateSoundPatches(5040);
  EXPECT_EQ(bPlayingParts[0].state, BSPATCHSTATUS_STOPPED);
  EXPECT_EQ(bsGetChannelStatus(ch), BSCHSTATUS_IDLE);
  EXPECT_EQ(bSoundChannel[ch].flags & BSCHFLAG_PATCHPART, 0u);
}

TEST_F(BankTest, APositionalPlayBeyondItsRangeTakesNoEntryAndSettersIgnoreIdZero) {
  LoadBank(Basic());
  float far[4] = {0, 0, 500, 1};
  // The position is 500 away and the outer range is 100, so the play is refused with 0. At 50,
  // between the inner range 10 and the outer 100, the same patch is accepted.
  EXPECT_EQ(bsPlayPositionalSoundPatch(Find("three"), far, 255, 0, 0, 10, 100, nullptr), 0u);
  EXPECT_EQ(Entries(), 0);
  float near[4] = {0, 0, 50, 1};
  const u32 id = bsPlayPositionalSoundPatch(Find("three"), near, 255, 0, 0, 10, 100, nullptr);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(bPlayingParts[0].info3d.type, 1);
  // The entry is the table's first because the refused play took none.
  bUpdateSoundPatches(100);
  // For the setters id 0 matches nothing and they return 0, unlike stop and pause, where it means
  // all plays.
  EXPECT_EQ(bsSetPatchVolume(0, 10), 0);
  EXPECT_EQ(bsSetPatchPitchShift(0u, 3.0f), 0);
  EXPECT_EQ(bsSetPatchPitchShift(0u, 1.0f, 2.0f), 0);
  EXPECT_EQ(bsSetPatchRange(0, 1, 2), 0);
  EXPECT_EQ(bsSetPatchVolume(id, 128), 3);
  EXPECT_EQ(bPlayingParts[0].userVolume, 128);
  // The user volume scales the part's level with a shift by 8: 255 * 128 = 32640, and 32640 >> 8
  // gives 127.
  EXPECT_EQ(bPlayingParts[0].initialVolume, (255 * 128) >> 8);
  EXPECT_EQ(bsSetPatchPitchShift(id, 2.0f), 3) << "both forms exist";
  EXPECT_EQ(bsSetPatchPitchShift(id, 0.0f, 1.0f), 3);
  EXPECT_EQ(bsSetPatchRange(id, 10, 200), 3);
  // The new range must reach the sample channel as well as the entry. The entry has a channel to
  // look at only because of the update at 100 above.
  EXPECT_FLOAT_EQ(bSoundChannel[bPlayingParts[0].channelID].maxSoundDistance, 200.0f);
}

TEST_F(BankTest, ABankOfAReleasedPackageLivesInItsHeapCopyUntilDeleted) {
  _TBPackageIndex* p = LoadBank(Basic(), "rel", true);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->flags & 0x2, 0u);
  _TBSoundBank* bank = BankOf(p);
  ASSERT_NE(bank, nullptr);
  // Read as a raw byte, so the mark's place inside the record is checked and not just its value.
  EXPECT_EQ(((const u8*)bank)[7], 1) << "byte 7: a heap copy";
  EXPECT_EQ(bkIsHeapBlock(bank), 1);
  // Free space is measured while the bank is still loaded, so the later rise can only come from
  // memory the deletion gives back.
  const int before = bkHeapFreeSpace();
  const u32 id = bsPlaySoundPatch(Find("three"), 255, 0, 0, 0, nullptr, nullptr);
  bUpdateSoundPatches(0);
  // The bank and its patches are registered under separate resource types, so both bits are set.
  // The play started above is still running when they go.
  bDeletePackageResources(p->id, (1u << EBRESTYPE_SOUNDBANK) | (1u << EBRESTYPE_SOUNDPATCH));
  EXPECT_GT(bkHeapFreeSpace(), before) << "the copy is freed";
  EXPECT_EQ(Find("three"), nullptr);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_STOPPED) << "its plays end with it";
}

TEST_F(BankTest, ASequenceFindsOnlyPatchesRegisteredBeforeIt) {
  SoundBankDesc first;
  qftools::SoundPatchDesc seq;
  seq.name = "seq";
  seq.sequence = true;
  seq.tracks.resize(1);
  seq.tracks[0].segments.resize(1);
  // One reference at delay 0 with two patches to choose from. The first is in the same bank, the
  // second only in a bank loaded later.
  seq.tracks[0].segments[0].refs.push_back({0, 0, {"mine", "later"}});
  first.patches.push_back(seq);
  // Added after the sequence in the description, yet its reference resolves once the bank is
  // loaded.
  first.patches.push_back(Patch("mine", {Part("tone", 100)}));
  LoadBank(first, "one");
  SoundBankDesc second;
  second.patches.push_back(Patch("later", {Part("tone", 100)}));
  LoadBank(second, "two");
  _TBSoundPatch* s = Find("seq");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->resInfo.groupId, 0xFFFF);
  _TBSoundPatchRef* ref = s->tracks.get()[0].segments.get()[0].data.get();
  EXPECT_EQ(ref->numRefs, 2);
  EXPECT_EQ(ref->refs()[0].get(), Find("mine")) << "written before the sequence";
  // References are resolved when their own bank loads. Loading the second bank does not go back to
  // fill in the null pointer, although "later" can be found by then.
  EXPECT_EQ(ref->refs()[1].get(), nullptr) << "a later bank's patch";
}

TEST_F(BankTest, DeletedSamplesAndBanksLeaveNoPointerBehind) {
  SoundBankDesc first;
  first.patches.push_back(Patch("early", {Part("tone", 1000)}));
  _TBPackageIndex* one = LoadBank(first, "one");
  SoundBankDesc second;
  qftools::SoundPatchDesc seq;
  seq.name = "seq";
  seq.sequence = true;
  seq.tracks.resize(1);
  seq.tracks[0].segments.resize(1);
  // "early" is already registered by the first package, so this reference crosses from one bank
  // into another.
  seq.tracks[0].segments[0].refs.push_back({0, 0, {"early"}});
  second.patches.push_back(seq);
  LoadBank(second, "two");
  _TBSoundPatchRef* ref = Find("seq")->tracks.get()[0].segments.get()[0].data.get();
  // The pointer must be set at this point, or finding it null after the deletion would prove
  // nothing.
  ASSERT_EQ(ref->refs()[0].get(), Find("early"));
  const u32 id = bsPlaySoundPatch(Find("early"), 255, 0, 0, 0, nullptr, nullptr);
  bUpdateSoundPatches(0);
  // The sample goes first: the playing part stops and the patch loses its sample.
  _TBResourceInfo* tone = bkFindResourceByCRC(EBRESTYPE_SAMPLE, bkStringCRC("tone", 0), one->id, 0xFFFF, 1);
  ASSERT_NE(tone, nullptr);
  // Both packages hold a sample called "tone", so it was looked up by the first package's id. The
  // part that is playing uses that copy.
  bDeleteResource(tone);
  EXPECT_EQ(bsGetSoundPatchIDStatus(id), BSPATCHSTATUS_STOPPED);
  EXPECT_EQ(Find("early")->parts.get()[0].samplePtr.get(), nullptr);
  // Then its bank: the other bank's sequence no longer points into it.
  bDeletePackageResources(one->id, 0xFFFFFFFFu);
  // The reference record itself lies in the second bank, which is still loaded, so it can be read
  // after the first bank is gone.
  EXPECT_EQ(ref->refs()[0].get(), nullptr);
  const u32 s = bsPlaySoundPatch(Find("seq"), 255, 0, 0, 0, nullptr, nullptr);
  // Ten updates, from 0 to 90, go past the third one, where a reference at delay 0 fires. With its
  // only choice null, it must add no part.
  for (u32 t = 0; t < 100; t += 10) bUpdateSoundPatches(t);
  EXPECT_EQ(bNumPlayingParts, 0);
  bsStopSoundPatch(s);
}

TEST_F(BankTest, MalformedBanksAreRefusedWithALogLine) {
  const std::vector<uint8_t> good = qftools::BuildSoundBank(Basic());
  SoundBankDesc env;
  qftools::SoundPartDesc withEnv = Part("tone", 100);
  withEnv.volume.present = true;
  withEnv.volume.flags = 0x1000;
  withEnv.volume.nodes = {{0, 0}, {1, 255}};
  // Two parts are needed so that a case can point the second part's pitch envelope at the first
  // part's volume envelope.
  env.patches.push_back(Patch("e", {withEnv, Part("tone", 100)}));
  const std::vector<uint8_t> envBank = qftools::BuildSoundBank(env);
  SoundBankDesc wide;
  qftools::SoundPatchDesc seq;
  seq.name = "wide";
  seq.sequence = true;
  // One track over the limit of 64.
  seq.tracks.resize(65);
  wide.patches.push_back(seq);
  // Takes the image by value, so each case damages its own copy and the good image stays whole.
  // The word is stored high byte first: 0x80000000 becomes 80 00 00 00, which reads back as a
  // negative count.
  auto set32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (24 - 8 * i));
    return b;
  };
  auto get32 = [](const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
  };
  // The patch records start at byte 64, while the part list is found through its offset in the
  // header. Adding 2 to that offset breaks its alignment, and adding 40 makes the second patch's
  // list start inside the first one's.
  const size_t firstPatch = 64, firstPart = get32(good, qftools::sbnk::kPartList);
  const size_t envPart = get32(envBank, qftools::sbnk::kPartList);
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    const char* log;
  } cases[] = {
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 40), "does not fit the file"},
      {"total size past the file", set32(good, qftools::sbnk::kTotalSize, (uint32_t)good.size() + 4), "does not fit"},
      {"negative patch count", set32(good, qftools::sbnk::kNumPatches, 0xFFFFFFFFu), "a negative count"},
      {"patch list outside", set32(good, qftools::sbnk::kPatchList, (uint32_t)good.size() - 8), "patch list lies outside"},
      {"part list of a patch outside",
       set32(good, firstPatch + qftools::sbnk::kPatchParts, (uint32_t)good.size() + 64), "part list lies outside"},
      {"negative part count", set32(good, firstPatch + qftools::sbnk::kPatchNumParts, 0x80000000u),
       "a patch has a negative count"},
      {"misaligned part list", set32(good, firstPatch + qftools::sbnk::kPatchParts, (uint32_t)firstPart + 2),
       "part list lies outside"},
      {"envelope used by two parts",
       set32(envBank, envPart + qftools::sbnk::kPart + qftools::sbnk::kPartEnvelopePitch,
             get32(envBank, envPart + qftools::sbnk::kPartEnvelopeVolume)),
       "an envelope is used twice"},
      {"envelope outside", set32(envBank, envPart + qftools::sbnk::kPartEnvelopeVolume, 0x7FFFFFF0u),
       "an envelope lies outside"},
      {"65 tracks", qftools::BuildSoundBank(wide), "more than 64 tracks"},
      // Found by fuzzing: a record swapped twice, or read as two records, changed values after their
      // checks (a misaligned envelope, addresses outside the bank).
      {"two patches sharing their parts",
       set32(good, firstPatch + qftools::sbnk::kPatch + qftools::sbnk::kPatchParts, (uint32_t)firstPart + 40),
       "two of its records share bytes"},
      {"an envelope inside a part list",
       set32(envBank, envPart + qftools::sbnk::kPart + qftools::sbnk::kPartEnvelopePitch,
             (uint32_t)envPart + qftools::sbnk::kPart + 8),
       "two of its records share bytes"},
  };
  for (const Case& c : cases) {
    _TBPackageIndex* p = Package({{"bank", c.image, {qftools::Tag("SBNK")}}}, "bad" + std::to_string(packages_.size()));
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_SOUNDBANK, 0, 0), 0) << c.name;
    EXPECT_NE(Log().find(c.log), std::string::npos) << c.name;
  }
  // The unaltered image loads, so the refusals above come from the changed words. It also loads
  // without any samples in its package.
  _TBPackageIndex* p = Package({{"bank", good, {qftools::Tag("SBNK")}}}, "fine");
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_SOUNDBANK, 0, 0), 1);
}

TEST_F(BankTest, AnEmptyListsOffsetIsNeverUsedAndAnyNumbersOfAPartPlayInRange) {
  // Found by fuzzing: a sequence of no tracks kept its stored offset, which the fix-up turned into an
  // address past the 32-bit image space; a part's base frequency and pitch shifted past what a
  // frequency word holds.
  SoundBankDesc d;
  qftools::SoundPatchDesc empty;
  empty.name = "empty";
  empty.sequence = true;
  d.patches.push_back(empty);
  qftools::SoundPartDesc high = Part("tone", 100);
  // Nearly the largest 32-bit value, raised further by the master pitch. At ten units to a
  // semitone, 2400 is 240 semitones or twenty octaves, far more than 32 bits can hold.
  high.baseFrequency = 0xFFFFFFF0u;
  high.masterPitch = 2400;
  high.varyPitch = 200;
  d.patches.push_back(Patch("high", {high}));
  std::vector<uint8_t> image = qftools::BuildSoundBank(d);
  ASSERT_FALSE(image.empty());
  // Stores the offset 0xFFFFFFFF for a list of length zero. The bank must still load, with the
  // pointer set to null instead of computed from the offset.
  for (int i = 0; i < 4; ++i) image[64 + qftools::sbnk::kPatchParts + i] = 0xFF;  // the empty sequence's tracks
  _TBPackageIndex* p = Package({{"tone", qftools::BuildSample(soundtest::Pcm16(3200)), {qftools::Tag("SAMP")}},
                                {"bank", image, {qftools::Tag("SBNK")}}});
  ASSERT_NE(p, nullptr);
  // The sample and the bank count as one resource each. The two patches registered from the bank
  // do not add to the result.
  ASSERT_EQ(bLoadPackageResources(p, (1u << EBRESTYPE_SAMPLE) | (1u << EBRESTYPE_SOUNDBANK), 0, 0), 2);
  bUpdateARAM();
  _TBSoundPatch* e = Find("empty");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->tracks.get(), nullptr);
  _TBSoundPatch* h = Find("high");
  ASSERT_NE(h, nullptr);
  for (_TBSoundPatch* patch : {e, h}) bsPlaySoundPatch(patch, 255, 0, 0, 0, nullptr, nullptr);
  for (u32 t = 0; t < 100; t += 16) bUpdateSoundPatches(t);
  for (int i = 0; i < bNumPlayingParts; ++i) EXPECT_LE(bPlayingParts[i].curFrequency, 100000u);
  bsStopAllSoundPatches();
}

}  // namespace
