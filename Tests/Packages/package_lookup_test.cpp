// Files found by CRC through the look-up table built at open and fix-up give exactly what the binary
// search of the sorted index gives: every present CRC, absent ones at and around the edges of the
// CRC range and of 0x80000000, runs of a repeated CRC, packages of one and two files, and records that
// no longer have a table (shrunk, or a table of another record).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"

namespace {

using discfix::DiscTest;
using discfix::Get32;
using discfix::HeapCopy;
using discfix::Set32;
namespace pak = qftools::pak;

// The plain binary search over the sorted index, as the look-up was before it had a table.
_TBFileIndex* PlainSearch(_TBPackageIndex* index, u32 crc) {
  if (!index || index->noofFiles <= 0 || !index->index) return nullptr;
  _TBFileIndex* e = index->index;
  int lo = 0, hi = index->noofFiles - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (e[mid].crc == crc) return &e[mid];
    if (e[mid].crc < crc)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

std::vector<qftools::PackageFile> Files(int n) {
  std::vector<qftools::PackageFile> files;
  for (int i = 0; i < n; ++i) files.push_back({"dir\\f" + std::to_string(i) + ".bin", {(uint8_t)i}, {}});
  return files;
}

// Every CRC of the index, its neighbours, and the edges of the range, looked up both ways.
void ExpectSameAsPlainSearch(_TBPackageIndex* index) {
  std::vector<u32> probes = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (int i = 0; i < index->noofFiles; ++i) {
    const u32 c = index->index.get()[i].crc;
    probes.insert(probes.end(), {c, c - 1, c + 1, c ^ 0x80000000u});
  }
  for (u32 crc : probes) ASSERT_EQ(PlainSearch(index, crc), bFindIndexFileByCRC(index, crc)) << std::hex << crc;
}

class PackageLookup : public DiscTest {};

TEST_F(PackageLookup, TableGivesWhatTheBinarySearchGivesForEverySize) {
  for (int n : {1, 2, 3, 40, 1000}) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> image = qftools::BuildPackage("look", Files(n));
    _TBPackageIndex* fixed = bFixupPackage("look.gcp", 1, HeapCopy(image), (int)image.size());
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(0u, fixed->pad) << "a look-up table was built";
    bool low = false, high = false;
    for (int i = 0; i < n; ++i) (fixed->index.get()[i].crc < 0x80000000u ? low : high) = true;
    if (n >= 40) {
      ASSERT_TRUE(low && high) << "the CRCs must straddle 0x80000000";
    }
    ExpectSameAsPlainSearch(fixed);
    bkClosePackage(fixed);

    Put("look.gcp", image);
    _TBPackageIndex* opened = bkOpenPackage("look");
    ASSERT_NE(opened, nullptr);
    ExpectSameAsPlainSearch(opened);
    bkClosePackage(opened);
  }
}

TEST_F(PackageLookup, RepeatedCRCsFindTheEntryTheBinarySearchFinds) {
  std::vector<uint8_t> image = qftools::BuildPackage("dups", Files(64));
  const size_t index = Get32(image, pak::kIndexOffset) * Get32(image, pak::kPauSize);
  // Runs of two, three and five equal CRCs (the index stays sorted), one of them at the very start.
  for (auto [from, count] : {std::pair<int, int>{0, 2}, {10, 3}, {40, 5}}) {
    const u32 crc = Get32(image, index + (size_t)from * pak::kEntryBytes + pak::kEntryCRC);
    for (int k = 1; k < count; ++k) Set32(image, index + (size_t)(from + k) * pak::kEntryBytes + pak::kEntryCRC, crc);
  }
  _TBPackageIndex* fixed = bFixupPackage("dups.gcp", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(fixed, nullptr);
  ExpectSameAsPlainSearch(fixed);
  bkClosePackage(fixed);
}

TEST_F(PackageLookup, ARecordWithoutItsOwnTableIsSearchedPlainly) {
  std::vector<uint8_t> image = qftools::BuildPackage("own", Files(40));
  _TBPackageIndex* a = bFixupPackage("own.gcp", 1, HeapCopy(image), (int)image.size());
  ASSERT_NE(a, nullptr);
  // A copy of the record carries the field but not the table: it is not the record the table is for.
  _TBPackageIndex copy;
  memcpy(&copy, a, sizeof copy);
  ExpectSameAsPlainSearch(&copy);
  copy.noofFiles = 20;
  ExpectSameAsPlainSearch(&copy);
  copy.pad = 0;
  ExpectSameAsPlainSearch(&copy);
  // A table is only ever freed for the record it was built for.
  bkPackageReleaseCRCTable(&copy);
  EXPECT_NE(0u, a->pad);
  ExpectSameAsPlainSearch(a);
  bkClosePackage(a);
}

}  // namespace
