// Packages: opened for random access and fixed up in memory, files found by CRC on both sides of
// 0x80000000, empty packages refused, samples-only packages shrunk, and a table of malformed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "simDataWriter.h"

namespace {

using discfix::Bytes;
using discfix::DiscTest;
using discfix::Get32;
using discfix::HeapCopy;
using discfix::Pattern;
using discfix::Set32;
namespace pak = qftools::pak;

// 40 files whose CRCs fall on both sides of 0x80000000, some with tags.
std::vector<qftools::PackageFile> ManyFiles() {
  std::vector<qftools::PackageFile> files;
  for (int i = 0; i < 40; ++i) {
    qftools::PackageFile f;
    f.name = "file" + std::to_string(i) + ".dat";
    // Sizes run from 10 bytes (i = 0) to 517 (i = 39) in steps of 13, so hardly any two neighbours
    // end alike, and a wrong size or offset shows up in the comparison.
    f.data = Pattern(10 + i * 13, (uint8_t)i);
    // Files 0, 3, 6 up to 39 get two tags and the others none. The second tag differs per file
    // (file 3 has 0x1237), so tags taken from another file would not compare equal.
    if (i % 3 == 0) f.tags = {qftools::Tag("TEXR"), 0x1234u + (uint32_t)i};
    files.push_back(f);
  }
  return files;
}

// Runs one check over both kinds of package: opened ones, where a load hands out a heap block, and
// fixed-up ones, where it hands out a pointer into the image.
class Packages : public DiscTest {
 protected:
  // Every file found by CRC with its data and tags.
  void ExpectAllFound(_TBPackageIndex* index, const std::vector<qftools::PackageFile>& files) {
    for (const qftools::PackageFile& f : files) {
      const unsigned int crc = bkStringCRC(f.name.c_str(), 0);
      int size = -1;
      // Both results start at -1, a value no file can have, so a load that leaves them unwritten
      // fails the comparisons below.
      _TBFileTagInfo tags = {nullptr, -1};
      unsigned char* data = bkLoadFileByCRC(index, crc, nullptr, &size, &tags, 0);
      ASSERT_NE(data, nullptr) << f.name;
      EXPECT_EQ(size, (int)f.data.size());
      EXPECT_EQ(memcmp(data, f.data.data(), f.data.size()), 0) << f.name;
      // Fatal, because the loop below reads tags.tags up to the expected count. It ends only this
      // helper, not the test that called it.
      ASSERT_EQ(tags.noofTags, (int)f.tags.size()) << f.name;
      for (size_t t = 0; t < f.tags.size(); ++t) EXPECT_EQ(tags.tags[t], f.tags[t]);
      EXPECT_EQ(bkFileLength(index, f.name.c_str(), 0), (int)f.data.size());
      // Data from an in-memory package is part of its image and must not be freed on its own. From
      // an opened package the block belongs to the caller, and keeping it would count as a leak.
      if (!index->id.loaded) bkHeapFree(data);
    }
  }
};

TEST_F(Packages, AreFoundByCRCOnBothSidesOf0x80000000OpenedOrInMemory) {
  std::vector<qftools::PackageFile> files = ManyFiles();
  bool low = false, high = false;
  // The conditional picks which flag to set: a CRC of 0x7FFFFFFF sets low, 0x80000000 sets high.
  // Both must be set, or a signed comparison of CRCs in the search could go unnoticed.
  for (const auto& f : files) (bkStringCRC(f.name.c_str(), 0) < 0x80000000u ? low : high) = true;
  ASSERT_TRUE(low && high) << "the fixture must straddle 0x80000000";
  std::vector<uint8_t> image = qftools::BuildPackage("many", files);
  Put("many.gcp", image);

  _TBPackageIndex* opened = bkOpenPackage("many");
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->id.loaded);
  EXPECT_EQ(opened->noofFiles, 40);
  EXPECT_STREQ(opened->pakFilename, "many");
  ExpectAllFound(opened, files);
  // A CRC that no file has, right below the middle of the range: the search has to end with null
  // and not with a neighbouring entry.
  EXPECT_EQ(bFindIndexFileByCRC(opened, 0x7FFFFFFFu), nullptr);
  bkClosePackage(opened);

  // The fix-up works inside the block it is given, hence a heap copy: the vector stays as built.
  // On success the block is the package, and bkClosePackage gives it back.
  _TBPackageIndex* fixed = bFixupPackage("many.gcp", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(fixed, nullptr);
  EXPECT_TRUE(fixed->id.loaded);
  // Setting the lowest bit on both sides takes it out of the comparison; the rest of the word must
  // match the ID the tools compute from the name.
  EXPECT_EQ(fixed->id.word | 1u, qftools::PackageID("many") | 1u);
  EXPECT_STREQ(fixed->pakFilename, "many");
  // The record lies at the very start of the image, so file offsets count from the record itself.
  EXPECT_EQ((u8*)fixed->data.get(), (u8*)fixed);
  ExpectAllFound(fixed, files);
  // From an in-memory package the data is the file inside the image.
  const unsigned int crc = bkStringCRC("file5.dat", 0);
  // Size and tags may be passed as null when not wanted. The entry's offset counts units of
  // pauSize, not bytes: offset 3 with units of 32 bytes would be byte 96 of the image.
  EXPECT_EQ(bkLoadFileByCRC(fixed, crc, nullptr, nullptr, nullptr, 0),
            fixed->data.get() + bFindIndexFileByCRC(fixed, crc)->offset * fixed->pauSize);
  bkClosePackage(fixed);
}

TEST_F(Packages, APackageFoundUnderASearchPathIsNamedByIt) {
  Put("PACKAGES_GCN/level.gcp", qftools::BuildPackage("level", {{"a", Bytes("x"), {}}}));
  // The package is found in the first of the two directories. Its recorded name is that directory,
  // a backslash and the name without extension, although the file was put there with a forward
  // slash.
  bkSetFileSearchPath(0, 2, "PACKAGES_GCN", "AUDIOGCN");
  _TBPackageIndex* index = bkOpenPackage("level");
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index->pakFilename, "PACKAGES_GCN\\level");
  // This is the length of the whole package file, not of a file inside it; a package that isn't
  // there gives 0, not an error value.
  EXPECT_EQ(bkPackageFileLength(nullptr, "level", 1), (int)qftools::BuildPackage("level", {{"a", Bytes("x"), {}}}).size());
  EXPECT_EQ(bkPackageFileLength(nullptr, "nothing", 1), 0);
  bkClosePackage(index);
}

TEST_F(Packages, EmptyPackagesAreRefusedAndTheirImageFreedUnlessTheCallers) {
  std::vector<uint8_t> empty = qftools::BuildPackage("empty", {});
  Put("empty.gcp", empty);
  EXPECT_EQ(bkOpenPackage("empty"), nullptr);
  EXPECT_EQ(bFixupPackage("empty.gcp", 1, HeapCopy(empty), (int)empty.size()), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), freeAtStart) << "the fix-up freed the image";
  unsigned char* mine = HeapCopy(empty);
  // The added 0x100 tells the fix-up that the memory is the caller's. With plain 1, as above, a
  // refused image is freed by the fix-up, and freeing it here too would be a double free.
  EXPECT_EQ(bFixupPackage("empty.gcp", 0x101, mine, (int)empty.size()), nullptr);
  EXPECT_EQ(bkIsHeapBlock(mine), 1) << "the caller's memory is kept";
  bkHeapFree(mine);
}

TEST_F(Packages, APackageWithoutTagsHasNoTagTable) {
  std::vector<uint8_t> image = qftools::BuildPackage("plain", {{"a", Bytes("xyz"), {}}});
  EXPECT_EQ(Get32(image, pak::kNoofTags), 0u);
  _TBPackageIndex* index = bFixupPackage("plain", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->tags.get(), nullptr);
  // Left uninitialised on purpose of the checks below: the load has to write both fields even for
  // a file that has no tags.
  _TBFileTagInfo tags;
  ASSERT_NE(bkLoadFileByCRC(index, bkStringCRC("a", 0), nullptr, nullptr, &tags, 0), nullptr);
  EXPECT_EQ(tags.noofTags, 0);
  EXPECT_EQ(tags.tags, nullptr);
  bkClosePackage(index);
}

TEST_F(Packages, FixingUpAFixedImageAgainLeavesItsIndexAndTags) {
  std::vector<qftools::PackageFile> files = ManyFiles();
  std::vector<uint8_t> image = qftools::BuildPackage("many", files);
  // The same block goes through both fix-ups, so the second one meets a header whose offsets have
  // already become pointers. Converting them again would send index and tags astray.
  unsigned char* data = HeapCopy(image);
  _TBPackageIndex* first = bFixupPackage("many.gcp", 1, data, (int)image.size());
  ASSERT_NE(first, nullptr);
  _TBFileIndex* index = first->index;
  u32* tags = first->tags;
  bkDeleteFilenameTable(first->id);
  _TBPackageIndex* second = bFixupPackage("many.gcp", 1, data, (int)image.size());
  ASSERT_EQ(second, first);
  EXPECT_EQ(second->index.get(), index);
  EXPECT_EQ(second->tags.get(), tags);
  ExpectAllFound(second, files);
  // Closed once only: first and second are the same record in the same block.
  bkClosePackage(second);
}

TEST_F(Packages, OnlyASamplesOnlyPackageIsShrunkAndOnlyWhenNoFileIsInTransfer) {
  std::vector<qftools::PackageFile> files = ManyFiles();
  std::vector<uint8_t> plain = qftools::BuildPackage("plain", files);
  _TBPackageIndex* index = bFixupPackage("plain", 1, HeapCopy(plain), (int)plain.size());
  ASSERT_NE(index, nullptr);
  _TBPackageIndex* before = index;
  // A result of 1 doesn't say that memory was released; a package that isn't samples-only also
  // gives 1. Whether the record was replaced shows in the pointer, which is why its address is
  // passed.
  EXPECT_EQ(bkFreePackageMemory(&index), 1);
  EXPECT_EQ(index, before) << "not samples-only: nothing changes";
  bkClosePackage(index);

  qftools::PackageOptions samples;
  samples.samplesOnly = true;
  std::vector<uint8_t> image = qftools::BuildPackage("sounds", files, samples);
  index = bFixupPackage("sounds", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(index, nullptr);
  // While the count is above zero the call gives 0 and the package stays whole, so the same
  // package can be shrunk further down once the count is back at zero.
  index->noofFilesUsingDMA = 2;
  EXPECT_EQ(bkFreePackageMemory(&index), 0);
  index->noofFilesUsingDMA = 0;
  // A resource made from the package, living outside the image (as the sample loader's headers do).
  _TBResourceInfo* res = (_TBResourceInfo*)bkHeapCalloc(sizeof(_TBResourceInfo), 0, "Test", 0, 0x2001);
  res->crc = 0x1234;
  bAddGlobalResource(res, index, EBRESTYPE_MATERIAL, 3);
  // Taken by value, since the shrinking replaces the record that index points to.
  const _TBPackageID id = index->id;
  EXPECT_EQ(bkFreePackageMemory(&index), 1);
  ASSERT_NE(index, nullptr);
  // What remains is a small record without files, index or data, so look-ups by CRC give null
  // instead of reading the released image.
  EXPECT_EQ(index->noofFiles, 0);
  EXPECT_EQ(index->index.get(), nullptr);
  EXPECT_EQ(index->data.get(), nullptr);
  EXPECT_EQ(index->id.word, id.word) << "the copy keeps the package's identity";
  EXPECT_EQ(bFindIndexFileByCRC(index, bkStringCRC("file1.dat", 0)), nullptr);
  EXPECT_EQ(bFindResource(0x1234, EBRESTYPE_MATERIAL), res) << "the resources survive the shrinking";
  bkClosePackage(index);
  EXPECT_EQ(bFindResource(0x1234, EBRESTYPE_MATERIAL), nullptr) << "closing deletes them";
  // Closing took the resource off the list but left its memory, which the test allocated and frees
  // itself.
  bkHeapFree(res);
}

// A package wrongly marked samples-only whose resources are used in place keeps its image: releasing it
// would leave them pointing into freed memory.
TEST_F(Packages, ASamplesOnlyPackageWithResourcesInPlaceKeepsItsImage) {
  qftools::PackageOptions samples;
  samples.samplesOnly = true;
  std::vector<qftools::PackageFile> files = {{"pad.dat", Pattern(100, 7), {}},
                                             {"sim", qftools::BuildSimulationData(qftools::SimData{}), {qftools::Tag("SIMD")}}};
  std::vector<uint8_t> image = qftools::BuildPackage("mixed", files, samples);
  _TBPackageIndex* index = bFixupPackage("mixed", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(index, nullptr);
  // Loading makes the "SIMD" file a resource that is used where it lies in the image, unlike the
  // separately allocated one in the test above.
  ASSERT_EQ(bLoadPackageResources(index, 0xFFFFFFFFu, 0, 0), 1);
  _TBResourceInfo* sim = bFindResource(bkStringCRC("sim", 0), EBRESTYPE_SIMULATIONDATA);
  ASSERT_NE(sim, nullptr);
  _TBPackageIndex* before = index;
  // The call still gives 1 when it keeps the image, so the log line and the unchanged pointer are
  // what tell this case from a real release.
  std::string log = LogOf([&] { EXPECT_EQ(bkFreePackageMemory(&index), 1); });
  EXPECT_NE(log.find("bkFreePackageMemory: mixed keeps its image"), std::string::npos) << log;
  EXPECT_EQ(index, before) << "the record and its image stay";
  EXPECT_NE(index->data.get(), nullptr);
  EXPECT_NE(bFindIndexFileByCRC(index, bkStringCRC("pad.dat", 0)), nullptr);
  EXPECT_EQ(bFindResource(bkStringCRC("sim", 0), EBRESTYPE_SIMULATIONDATA), sim);
  // Once the resource in place is gone the image can be released.
  bDeletePackageResources(index->id, 0xFFFFFFFFu);
  // With no resource left inside the image the same call now does release it, and index is moved
  // to the small copy; before must not be read after this, only compared.
  EXPECT_EQ(bkFreePackageMemory(&index), 1);
  EXPECT_NE(index, before);
  EXPECT_EQ(index->data.get(), nullptr);
  bkClosePackage(index);
}

// --- malformed packages ---------------------------------------------------------------------------------

struct Malformed {
  const char* name;
  // A plain function pointer is enough because none of the lambdas in the table captures anything.
  void (*mutate)(std::vector<uint8_t>& image);
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

// Three files with one, two and no tags, so that the cases below have tagged and untagged entries
// to spoil.
std::vector<uint8_t> GoodImage() {
  std::vector<qftools::PackageFile> files = {
      {"a.bin", Pattern(100), {qftools::Tag("TEXR")}},
      {"b.bin", Pattern(64), {qftools::Tag("ACTR"), 7}},
      {"c.bin", Pattern(40), {}},
  };
  return qftools::BuildPackage("bad", files);
}

// The header stores the index position in units: offset 5 with units of 32 bytes gives byte 160.
// Both fields are read from the image as it is now, so a mutation must work out its position
// before it changes either.
size_t IndexAt(const std::vector<uint8_t>& image) { return Get32(image, pak::kIndexOffset) * Get32(image, pak::kPauSize); }
// Entries are sorted by CRC, so i is a place in that order and not in GoodImage's list: entry 0
// need not be a.bin.
size_t EntryAt(const std::vector<uint8_t>& image, int i) { return IndexAt(image) + (size_t)i * pak::kEntryBytes; }

// Each case gets a fresh good image and spoils one property of it, so a refusal can be put down to
// that property.
const Malformed kMalformed[] = {
    {"truncated header", [](std::vector<uint8_t>& m) { m.resize(100); }},
    {"truncated index", [](std::vector<uint8_t>& m) { m.resize(IndexAt(m) + 40); }},
    {"negative file count", [](std::vector<uint8_t>& m) { Set32(m, pak::kNoofFiles, 0xFFFFFFFFu); }},
    {"file count past the end", [](std::vector<uint8_t>& m) { Set32(m, pak::kNoofFiles, 100000); }},
    {"negative tag count", [](std::vector<uint8_t>& m) { Set32(m, pak::kNoofTags, 0x80000000u); }},
    {"zero unit size", [](std::vector<uint8_t>& m) { Set32(m, pak::kPauSize, 0); }},
    {"unit size not a multiple of 4", [](std::vector<uint8_t>& m) { Set32(m, pak::kPauSize, 6); }},
    {"huge unit size", [](std::vector<uint8_t>& m) { Set32(m, pak::kPauSize, 0x40000000u); }},
    {"index past the end", [](std::vector<uint8_t>& m) { Set32(m, pak::kIndexOffset, 0x7FFFFFF0u); }},
    {"index over the header", [](std::vector<uint8_t>& m) { Set32(m, pak::kIndexOffset, 0); }},
    {"tags past the end", [](std::vector<uint8_t>& m) { Set32(m, pak::kTagOffset, 0x10000); }},
    {"tags over the index", [](std::vector<uint8_t>& m) { Set32(m, pak::kTagOffset, Get32(m, pak::kIndexOffset)); }},
    {"names past the end", [](std::vector<uint8_t>& m) { Set32(m, pak::kFilenameTableSize, 0x100000); }},
    {"names of zero size", [](std::vector<uint8_t>& m) { Set32(m, pak::kFilenameTableSize, 0); }},
    {"data past the end", [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 1) + pak::kEntrySize, 0x100000); }},
    {"negative data size", [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 1) + pak::kEntrySize, 0xFFFFFF00u); }},
    {"negative data offset", [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 0) + pak::kEntryOffset, 0xFFFFFFFFu); }},
    {"data over the index",
     [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 0) + pak::kEntryOffset, Get32(m, pak::kIndexOffset)); }},
    {"data of two files overlapping",
     [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 2) + pak::kEntryOffset, Get32(m, EntryAt(m, 1))); }},
    {"tags outside the tag table", [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 0) + pak::kEntryNoofTags, 9); }},
    {"misaligned tag offset", [](std::vector<uint8_t>& m) {
       // Which entries carry tags depends on the CRC order, so all three are tried and those
       // without tags left alone. An offset of 2 can't be the start of a four-byte tag.
       for (int i = 0; i < 3; ++i)
         if (Get32(m, EntryAt(m, i) + pak::kEntryNoofTags)) Set32(m, EntryAt(m, i) + pak::kEntryTagOffset, 2);
     }},
    {"name outside the names", [](std::vector<uint8_t>& m) { Set32(m, EntryAt(m, 2) + pak::kEntryFilenameOffset, 5000); }},
    {"index not sorted", [](std::vector<uint8_t>& m) {
       // The largest possible CRC in the first place puts every smaller one after it out of order.
       Set32(m, EntryAt(m, 0) + pak::kEntryCRC, 0xFFFFFFFFu);
     }},
    {"names not terminated", [](std::vector<uint8_t>& m) {
       // The last byte of the name table, which ends the last name: table offset 6, units of 32
       // and size 20 give 192 + 20 - 1 = 211. Overwritten, that name has no end within the table.
       size_t at = Get32(m, pak::kFilenameTableOffset) * Get32(m, pak::kPauSize) + Get32(m, pak::kFilenameTableSize) - 1;
       m[at] = 'x';
     }},
};

class MalformedPackages : public Packages, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedPackages, AreRefusedWithALogLineWhetherOpenedOrFixedUp) {
  std::vector<uint8_t> image = GoodImage();
  // Shows that the image is accepted before the mutation, so that a refusal later is due to the
  // mutation alone. The fix-up gets a copy and the vector stays unspoilt.
  _TBPackageIndex* good = bFixupPackage("good", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(good, nullptr) << "the image loads before it is spoilt";
  bkClosePackage(good);
  GetParam().mutate(image);
  Put("bad.gcp", image);
  std::string log = LogOf([&] { EXPECT_EQ(bkOpenPackage("bad"), nullptr); });
  EXPECT_TRUE(log.find("refused") != std::string::npos || log.find("not terminated") != std::string::npos) << log;
  // The copy isn't freed here: a refused fix-up frees it, as its memory wasn't marked as the
  // caller's.
  log = LogOf([&] { EXPECT_EQ(bFixupPackage("bad.gcp", 1, HeapCopy(image), (int)image.size()), nullptr); });
  EXPECT_TRUE(log.find("refused") != std::string::npos || log.find("not terminated") != std::string::npos) << log;
  // Nothing of either attempt is left allocated (checked when the test ends).
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedPackages, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "zero unit size" becomes zero_unit_size. Names must still
                           // differ after the replacement.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

}  // namespace
