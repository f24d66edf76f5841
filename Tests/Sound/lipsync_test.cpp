// Lip-sync records: loading one or an array, the values at a time, deletion, malformed files.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "../Files/discFixture.h"
#include "bKernel/crc.h"
#include "bKernel/package.h"
#include "bSound/lipSync.h"
#include "lipSyncWriter.h"
#include "packageWriter.h"
#include "sampleWriter.h"

namespace {

using discfix::DiscTest;
using qftools::PackageFile;

// Writes lip-sync records into packages, loads them and checks what bsGetLipSyncData returns at
// chosen times. Times are in 1/1024 s and entries last 1/60 s, so the entry for time t is t * 60 /
// 1024, rounded down. Records come in three forms: recorded ones with stored values, synthesised
// ones whose level is computed, and arrays whose records share one heap block. Tests close their
// packages at the end, which deletes whatever records are still registered. The last test covers
// the writer alone, from sound samples to a finished record.
PackageFile Record(const std::string& name, const qftools::LipSyncDesc& d) {
  return {name, qftools::BuildLipSync(d), {qftools::Tag("LIPS")}};
}

// The values are derived from the index, so a wrong entry shows at once: entry 60 has level 61,
// frequency 140 and bands 60 to 67.
qftools::LipSyncDesc Recorded(size_t n, uint32_t flags = 0) {
  qftools::LipSyncDesc d;
  d.flags = flags;
  for (size_t i = 0; i < n; ++i) {
    d.levels.push_back((uint8_t)(i + 1));
    d.frequencies.push_back((uint8_t)(200 - i));
    std::array<uint8_t, 8> b;
    for (int k = 0; k < 8; ++k) b[k] = (uint8_t)(i + k);
    d.bands.push_back(b);
  }
  return d;
}

class LipSync : public DiscTest {
 protected:
  // The package is built in memory and given to the kernel as a heap copy, so no file on the disc
  // is involved.
  _TBPackageIndex* InMemory(const std::vector<PackageFile>& files) {
    std::vector<uint8_t> bytes = qftools::BuildPackage("lips", files);
    return bFixupPackage("lips.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  }
  _TBLipSync* Find(const char* name) {
    return (_TBLipSync*)bFindResource(bkStringCRC(name, 0), EBRESTYPE_LIPSYNC);
  }
};

TEST_F(LipSync, ARecordedRecordGivesItsEntryAtEachSixtiethOfASecond) {
  _TBPackageIndex* p = InMemory({Record("speech", Recorded(120, qftools::kLipSyncFrequency | qftools::kLipSyncBands)),
                                 Record("plain", Recorded(120))});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 2);
  _TBLipSync* s = Find("speech");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->noofSamples, 120u);
  EXPECT_EQ(s->pseudoFreqs[0], 1310);
  EXPECT_EQ(s->pseudoFreqs[1], 37);
  EXPECT_EQ(s->pseudoFreqs[2], 154);
  int vol = -9, freq = -9, levels[8];
  // 1024 * 60 / 1024 is entry 60. The stored frequency counts steps of 43 Hz, so 140 is returned
  // as 6020.
  EXPECT_EQ(bsGetLipSyncData(s, 1024.0f, &vol, &freq, levels), 1);
  EXPECT_EQ(vol, 61) << "entry 60";
  EXPECT_EQ(freq, 43 * 140);
  EXPECT_EQ(levels[0], 60);
  EXPECT_EQ(levels[7], 67);
  // 2047 * 60 / 1024 is 119.9, still the last entry, number 119 with level 120. At 2048 the index
  // equals the count and the data has ended.
  EXPECT_EQ(bsGetLipSyncData(s, 2047.0f, &vol, nullptr, nullptr), 1);
  EXPECT_EQ(vol, 120);
  EXPECT_EQ(bsGetLipSyncData(s, 2048.0f, &vol, &freq, levels), 0);
  // At the end the outputs are set to 0, so a caller that ignores the result does not keep the
  // last mouth position.
  EXPECT_EQ(vol, 0);
  EXPECT_EQ(freq, 0);
  EXPECT_EQ(levels[3], 0);
  EXPECT_EQ(bsGetLipSyncData(s, 100.0f, nullptr, nullptr, nullptr), 1) << "only whether data remains";
  EXPECT_EQ(bsGetLipSyncData(s, 5000.0f, nullptr, nullptr, nullptr), 0);
  _TBLipSync* plain = Find("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(bsGetLipSyncData(plain, 0.0f, &vol, &freq, levels), 1);
  EXPECT_EQ(vol, 1);
  EXPECT_EQ(freq, -1) << "no frequency data";
  EXPECT_EQ(levels[1], 0);
  bkClosePackage(p);
}

TEST_F(LipSync, ASynthesisedRecordMakesUpALevelWithinItsBound) {
  // 60000 entries last 1,024,000 time units, so the time of about 115,000 used below lies well
  // inside the record.
  _TBPackageIndex* p = InMemory({Record("made", qftools::LipSyncSynthesised(60000, 0)),
                                 Record("loud", qftools::LipSyncSynthesised(600, 255))});
  ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 2);
  _TBLipSync* made = Find("made");
  // Two terms at the top of their sine and one at 0: 2 x 0.25 x 64.
  made->pseudoFreqs[0] = made->pseudoFreqs[1] = 1;
  made->pseudoFreqs[2] = 0;
  const float quarter = 1.5707964f * 3.14159274f / 180.0f;  // f whose angle is pi / 2
  // The first band starts at 1 to show that the call clears it; a synthesised record has no band
  // data.
  int vol = 0, freq = 0, levels[8] = {1};
  EXPECT_EQ(bsGetLipSyncData(made, quarter * 4194304.0f, &vol, &freq, levels), 1);
  EXPECT_EQ(vol, 32);
  EXPECT_EQ(freq, -1);
  EXPECT_EQ(levels[0], 0);
  _TBLipSync* loud = Find("loud");
  // Each of three terms gives at most a quarter of 255 * 0.05 + 64 = 76.75, together 57.56, cut to
  // 57.
  const int bound = (int)(3 * 0.25 * (255 * 0.05 + 64));
  int highest = 0;
  // 600 entries last 10240 units, or ten seconds. The step of 7 is shorter than an entry, so each
  // entry is visited.
  for (int t = 0; t < 600 * 1024 / 60; t += 7) {
    ASSERT_EQ(bsGetLipSyncData(loud, (float)t, &vol, nullptr, nullptr), 1);
    EXPECT_LE(vol, bound);
    highest = std::max(highest, vol);
  }
  EXPECT_GT(highest, 10) << "the mouth moves";
  // 10240 is the first time past the end.
  EXPECT_EQ(bsGetLipSyncData(loud, 600 * 1024 / 60, &vol, nullptr, nullptr), 0);
  EXPECT_EQ(vol, 0);
  bkClosePackage(p);
}

TEST_F(LipSync, AnArrayRegistersItsRecordsAndIsFreedWhenTheLastIsDeleted) {
  // Records in an array are found by the name checksum they carry, so each has to be given one
  // here.
  qftools::LipSyncDesc a = qftools::LipSyncSynthesised(60, 100), b = Recorded(30);
  a.crc = bkStringCRC("line_a", 0);
  b.crc = bkStringCRC("line_b", 0);
  b.groupId = 7;
  // Written to the disc this time, so the package is opened by name and its files are read when
  // the resources are loaded.
  Put("arr.gcp", qftools::BuildPackage("arr", {{"__lipsyncarray__", qftools::BuildLipSyncArray({a, b}), {}},
                                               Record("single", Recorded(10))}));
  _TBPackageIndex* p = bkOpenPackage("arr");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id.loaded, 0u) << "not held in memory";
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 3) << "the array's two and the single file";
  _TBLipSync* ra = Find("line_a");
  _TBLipSync* rb = Find("line_b");
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->flags & BLIPSYNCFLAG_ARRAY, (u32)BLIPSYNCFLAG_ARRAY);
  EXPECT_EQ(rb->resInfo.groupId, 7);
  EXPECT_EQ(rb->pseudoFreqs[0], 1310);
  int vol = -1;
  // The record reports that time remains, since its 30 entries are not over, but gives level 0
  // because an array stores only the records.
  EXPECT_EQ(bsGetLipSyncData(rb, 0.0f, &vol, nullptr, nullptr), 1);
  EXPECT_EQ(vol, 0) << "an array record has no data: silent";
  EXPECT_EQ(bsGetLipSyncData(ra, 10.0f, nullptr, nullptr, nullptr), 1);
  // The terminator follows the last record, and its context points to the first one, the start of
  // the heap block.
  const _TBLipSync* end = rb + 1;
  EXPECT_EQ(end->resInfo.pContext.get(), (void*)ra);
  EXPECT_EQ(end->resInfo.type, EBRESTYPE_LIPSYNC);
  EXPECT_TRUE(bkPackageIDsEqual(end->resInfo.packageId, p->id));
  bDeleteResource(ra);  // out of the registry, then its delete function
  // Reading a deleted record is valid here only because the block is kept until its last record
  // goes.
  EXPECT_EQ(ra->flags & BLIPSYNCFLAG_DELETED, (u32)BLIPSYNCFLAG_DELETED);
  EXPECT_EQ(bkIsHeapBlock(ra), 1) << "kept while one record is left";
  bkClosePackage(p);  // deletes the rest: the leak check sees the array freed
}

TEST_F(LipSync, MalformedFilesAreRefusedWithALogLine) {
  std::vector<uint8_t> shortData = qftools::BuildLipSync(Recorded(50, qftools::kLipSyncFrequency | qftools::kLipSyncBands));
  // 50 entries need 50 levels, 50 frequencies and 400 band bytes, 500 in all; one is missing.
  shortData.resize(shortData.size() - 1);
  std::vector<uint8_t> cut = qftools::BuildLipSync(Recorded(5));
  // A record is 48 bytes long, so 40 cannot hold one.
  cut.resize(40);
  std::vector<uint8_t> hugeCount = qftools::BuildLipSync(Recorded(5));
  // Changes the entry count to far more than the five entries that follow.
  hugeCount[32] = 0xFF;
  std::vector<uint8_t> noEnd = qftools::BuildLipSyncArray({qftools::LipSyncSynthesised(5, 5)});
  noEnd.resize(noEnd.size() - 1);
  struct Case {
    const char* name;
    std::vector<PackageFile> files;
    const char* log;
  } cases[] = {{"data shorter than its entries", {Record("x", {})}, "hold less than its"},
               {"record cut", {{"x", cut, {qftools::Tag("LIPS")}}}, "cannot hold its record"},
               {"count past the data", {{"x", hugeCount, {qftools::Tag("LIPS")}}}, "hold less than its"},
               {"array without terminator", {{"__lipsyncarray__", noEnd, {}}}, "no terminator"}};
  // The table entry was made from an empty record to get its name and tag, and only its bytes are
  // replaced.
  cases[0].files[0].data = shortData;
  for (Case& c : cases) {
    _TBPackageIndex* p = InMemory(c.files);
    ASSERT_NE(p, nullptr) << c.name;
    // The log is captured around this one load, so a message from an earlier case cannot satisfy
    // the check.
    const std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 0) << c.name; });
    EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
    bkClosePackage(p);
  }
  // A terminator alone: nothing to register.
  _TBPackageIndex* p = InMemory({{"__lipsyncarray__", qftools::BuildLipSyncArray({}), {}}});
  // An empty array is valid input: the loader returns 0 because there are no records.
  EXPECT_EQ(bLoadLipSyncArray(p), 0);
  bkClosePackage(p);
}

TEST_F(LipSync, NoRecordIsTakenForSwappedByItsOwnBytesAndAnImageIsMadeAsOneKind) {
  // A record, and the records of an array, whose headers set the flag byte's bit 0 (as a run's own
  // mark would be): the bit meant "swapped already", so their counts and flags were read in the file's
  // byte order. The array is tagged "LIPS" too, so both loaders meet its image: the single-record
  // loader used to swap the first record again while the registry held it. Each is made twice from
  // the in-memory package, the second time from the image the first made.
  std::vector<uint8_t> single = qftools::BuildLipSync(Recorded(20, qftools::kLipSyncFrequency));
  // Byte 7 is the pad1 field of the resource header, which is checked after loading.
  single[7] |= 1;
  qftools::LipSyncDesc a = qftools::LipSyncSynthesised(60, 100), b = qftools::LipSyncSynthesised(90, 10);
  a.crc = bkStringCRC("line_a", 0);
  b.crc = bkStringCRC("line_b", 0);
  b.groupId = 7;
  std::vector<uint8_t> array = qftools::BuildLipSyncArray({a, b});
  // Marks three records: the two real ones and the terminator.
  for (size_t r = 0; r < 3; ++r) array[r * sizeof(_TBLipSync) + 7] |= 1;
  _TBPackageIndex* p = InMemory({{"single", single, {qftools::Tag("LIPS")}},
                                 {"__lipsyncarray__", array, {qftools::Tag("LIPS")}}});
  ASSERT_NE(p, nullptr);
  for (int round = 0; round < 2; ++round) {
    // Three records on both rounds. The array's image reaches both loaders, but only the array
    // loader may register from it; the other logs its refusal.
    std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 3) << round; });
    EXPECT_NE(log.find("made as another kind"), std::string::npos) << round << ": " << log;
    _TBLipSync* s = Find("single");
    _TBLipSync* ra = Find("line_a");
    _TBLipSync* rb = Find("line_b");
    ASSERT_TRUE(s && ra && rb) << round;
    EXPECT_EQ(s->noofSamples, 20u) << round;
    EXPECT_EQ(s->flags, (u32)qftools::kLipSyncFrequency) << round;
    // The bit set in the file must not survive loading.
    EXPECT_EQ(s->resInfo.pad1, 0) << round;
    int vol = -1, freq = -1;
    // Five and a half entries in gives entry 5, with level 6 and frequency 200 - 5 = 195.
    EXPECT_EQ(bsGetLipSyncData(s, 5.5f * 1024.0f / 60.0f, &vol, &freq, nullptr), 1) << round;
    EXPECT_EQ(vol, 6) << round;
    EXPECT_EQ(freq, 43 * 195) << round;
    EXPECT_EQ(ra->noofSamples, 60u) << round;
    EXPECT_EQ(rb->noofSamples, 90u) << round;
    EXPECT_EQ(rb->resInfo.groupId, 7) << round;
    // The loader adds the array flag itself, so it is masked out before the file's flags are
    // compared.
    EXPECT_EQ(rb->flags & ~(u32)BLIPSYNCFLAG_ARRAY, (u32)qftools::kLipSyncSynthesised) << round;
    // Empties the registry while the package stays open, so the second round has to load from
    // images that were already converted.
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(bResourceListEmpty());
  bkClosePackage(p);
  // Closing the package must also drop its entries from the table of converted images.
  EXPECT_EQ(bkNoofFixedUpImages(), 0u);
}

TEST(LipSyncWriter, RecordedSpeechGivesLevelsAtSixtyASecond) {
  std::vector<int16_t> speech = qftools::SampleTone(32000, 200.0, 500, 0.5);
  // 16000 samples of tone and 16000 of silence make one second, or 60 entries. Entry 10 falls in
  // the tone and entry 50 in the silence.
  speech.resize(speech.size() + 16000, 0);  // then half a second of silence
  const qftools::LipSyncDesc d = qftools::LipSyncFromSound(speech, 32000, true, true);
  ASSERT_EQ(d.noofSamples, 60u);
  EXPECT_GT(d.levels[10], 100);
  EXPECT_EQ(d.levels[50], 0);
  // 200 Hz lies between steps 4 and 5 of 43 Hz, which are 172 and 215, so an error of one step is
  // allowed.
  EXPECT_NEAR(d.frequencies[10] * 43, 200, 43);
  EXPECT_GT(d.bands[10][1], d.bands[10][6]) << "the 172 Hz band over the 5.5 kHz band";
  EXPECT_EQ(d.peakVolume, *std::max_element(d.levels.begin(), d.levels.end()));
  // A 48-byte record, 60 levels, and for each entry one frequency and eight band bytes: 48 + 60 +
  // 540 = 648.
  EXPECT_EQ(qftools::BuildLipSync(d).size(), 48u + 60u + 60u * 9u);
  // The same speech as a stereo WAV file.
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
                              0x00, 0x7D, 0, 0, 0, 0xF4, 1, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
  // Two channels of 16 bits take 4 bytes per sample pair, 128000 bytes for the second of sound.
  // The size goes into the header at byte 40, low byte first.
  const uint32_t bytes = (uint32_t)speech.size() * 4;
  for (int i = 0; i < 4; ++i) wav[40 + i] = (uint8_t)(bytes >> (8 * i));
  for (int16_t v : speech)
    for (int c = 0; c < 2; ++c) {
      // The same sample is written to both channels, low byte first, so reducing the stereo sound
      // to levels must give the same result as the mono source.
      wav.push_back((uint8_t)v);
      wav.push_back((uint8_t)((uint16_t)v >> 8));
    }
  qftools::LipSyncDesc fromWav;
  std::string why;
  ASSERT_TRUE(qftools::LipSyncFromWav(wav, false, false, &fromWav, &why)) << why;
  EXPECT_EQ(fromWav.levels, d.levels);
  // Frequencies and bands were not asked for, so neither flag is set.
  EXPECT_EQ(fromWav.flags, 0u);
}

}  // namespace
