// The file layer: the search with each search flag, foreground reads and seeks, the disc-error loop,
// loading a package's file when the read fails, and the file-name tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discFixture.h"

namespace {

using discfix::Bytes;
using discfix::DiscTest;
using discfix::Pattern;

class Files : public DiscTest {
 protected:
  // Opens by the search and returns the file's text ("" when not found).
  std::string OpenText(const char* name, std::string* fullpath = nullptr, int flags = 0) {
    _TBFileHandleType* fp = nullptr;
    // The starting text shows that a failed search really empties the string instead of leaving it
    // alone.
    char full[256] = "junk";
    if (!bkOpenFileReadOnlyWithSearch(name, &fp, full, sizeof full, flags)) {
      EXPECT_STREQ(full, "") << "emptied on entry";
      return "";
    }
    // An empty file would give the same "" as a missing one, so the files looked up through this
    // helper need some text in them.
    std::string text(bFileLength(fp), 0);
    EXPECT_EQ(bkReadFromFile(fp, text.data(), (int)text.size()), (int)text.size());
    bkCloseFile(fp);
    // Set only on success; after a failed search the caller's string keeps its old value.
    if (fullpath) *fullpath = full;
    return text;
  }
};

struct SearchCase {
  int flags;
  bool inHome, inFirst;  // the second search path always has a copy
  const char* expected;  // which copy opens
};

// With flags 0 the home directory is tried before the search paths. With 1 and 2 a copy in a
// search path wins over the one in the home directory, and the check at the end shows that 2 does
// not fall back to the home directory at all.
TEST_F(Files, TheSearchFollowsTheHomeDirectoryFlag) {
  const SearchCase cases[] = {
      {0, true, true, "home"},    {1, true, true, "first"},   {2, true, true, "first"},
      {0, false, true, "first"},  {1, true, false, "second"}, {2, true, false, "second"},
      {0, false, false, "second"},
  };
  // The home directory carries its own trailing separator, because it is put directly in front of
  // the name.
  strcpy(bHomeDirectory, "game\\");
  for (const SearchCase& c : cases) {
    // Copies left by the case before would be found again; the third case, for example, needs the
    // home copy gone.
    std::filesystem::remove_all(disc + "/game");
    if (c.inHome) Put("game/x.txt", "home");
    if (c.inFirst) Put("game/PATH1/x.txt", "first");
    Put("game/PATH2/x.txt", "second");
    // The second argument is the number of search paths that follow it.
    bkSetFileSearchPath(c.flags, 2, "PATH1", "PATH2");
    EXPECT_EQ(OpenText("x.txt"), c.expected) << "flags " << c.flags << " home " << c.inHome << " first " << c.inFirst;
  }
  // With flags 2 a file that is only in the home directory is not found.
  std::filesystem::remove_all(disc + "/game");
  Put("game/only.txt", "home");
  bkSetFileSearchPath(2, 2, "PATH1", "PATH2");
  EXPECT_EQ(OpenText("only.txt"), "");
}

TEST_F(Files, TheFoundPathOrSearchPathIsReported) {
  strcpy(bHomeDirectory, "game\\");
  Put("game/PATH2/x.txt", "second");
  Put("game/y.txt", "home");
  bkSetFileSearchPath(0, 2, "PATH1", "PATH2");
  std::string full;
  // Flags 0 report the whole path that was opened, while flags 1 report only the search path that
  // led to the file.
  EXPECT_EQ(OpenText("x.txt", &full, 0), "second");
  EXPECT_EQ(full, "game\\PATH2\\x.txt");
  EXPECT_EQ(OpenText("x.txt", &full, 1), "second");
  EXPECT_EQ(full, "PATH2");
  EXPECT_EQ(OpenText("y.txt", &full, 1), "home");
  EXPECT_EQ(full, "") << "not found through a search path";
}

TEST_F(Files, ANameStartingWithTheHomeDirectoryOpensAsItIs) {
  strcpy(bHomeDirectory, "game\\");
  // With this suffix "data.bin" becomes "game\data.bin.gc". The two files hold different text, so
  // the text read tells which one was opened.
  strcpy(bHomeSuffix, ".gc");
  Put("game/data.bin", "plain");
  Put("game/data.bin.gc", "suffixed");
  Put("root.txt.gc", "root");
  bkSetFileSearchPath(0, 0);
  EXPECT_EQ(OpenText("game\\data.bin"), "plain") << "no search, no suffix";
  EXPECT_EQ(OpenText("data.bin"), "suffixed") << "relative names take home and suffix";
  // Joined to the home directory this would lead up to root.txt.gc, which does exist on the disc,
  // so only the refusal of ".." explains the empty result.
  EXPECT_EQ(OpenText("\\..\\root.txt"), "") << "no climbing out of the disc";
  std::filesystem::create_directories(disc + "/game/sub");
  Put("game/sub/z.gc", "z");
  EXPECT_EQ(OpenText("\\sub\\z"), "z") << "a leading separator goes under the home directory";
  // 8 is the length of "suffixed", which shows that the length is taken from the same file that
  // the search opens.
  EXPECT_EQ(bkFileLength("data.bin", 1), 8);
  EXPECT_EQ(bkFileLength("data.bin", 0), 0) << "without the search the exact path is missing";
}

TEST_F(Files, AlignedReadsGoStraightToTheBuffer) {
  std::vector<uint8_t> content = Pattern(256);
  Put("f.bin", content);
  _TBFileHandleType* fp;
  ASSERT_TRUE(bkOpenFileReadOnly("f.bin", &fp));
  unsigned char* buf = (unsigned char*)bkHeapAlloc(64, "Test", 0, 0x2001);
  // Sets the count of transferred bytes back to zero, so that the check below sees this read
  // alone. The file opened before it stays usable.
  PLDVDResetHost();
  EXPECT_EQ(bkReadFromFile(fp, buf, 64), 64);
  // Exactly the 64 bytes asked for came off the disc, so nothing was rounded up or read twice.
  EXPECT_EQ(PLDVDBytesTransferred(), 64u);
  EXPECT_EQ(memcmp(buf, content.data(), 64), 0);
  EXPECT_EQ(fp->offset, 64);
  bkHeapFree(buf);
  bkCloseFile(fp);
}

TEST_F(Files, AnUnalignedReadOf100BytesReads128AndCopiesExactly100) {
  std::vector<uint8_t> content = Pattern(300);
  Put("f.bin", content);
  _TBFileHandleType* fp;
  ASSERT_TRUE(bkOpenFileReadOnly("f.bin", &fp));
  std::vector<uint8_t> buf(120, 0xEE);
  PLDVDResetHost();
  // The odd address rules out a direct transfer, so the data has to pass through an aligned
  // buffer.
  EXPECT_EQ(bkReadFromFile(fp, buf.data() + 1, 100), 100);
  // 100 rounded up to a multiple of 32 is 128. The 28 extra bytes must stay out of the caller's
  // buffer, which has room for only 119 from this address.
  EXPECT_EQ(PLDVDBytesTransferred(), 128u);
  EXPECT_EQ(memcmp(buf.data() + 1, content.data(), 100), 0);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(buf[101], 0xEE) << "not a byte past the 100 asked for";
  // The offset moves by the 100 bytes delivered and not by the 128 transferred, so the next read
  // goes on at the right byte.
  EXPECT_EQ(fp->offset, 100);
  EXPECT_EQ(bkReadFromFile(fp, buf.data(), 0), 0) << "0 bytes read nothing";
  EXPECT_EQ(fp->offset, 100);
  bkCloseFile(fp);
}

TEST_F(Files, ALongUnalignedReadGoesThroughTheBufferInSteps) {
  std::vector<uint8_t> content = Pattern(150001, 3);
  Put("big.bin", content);
  _TBFileHandleType* fp;
  ASSERT_TRUE(bkOpenFileReadOnly("big.bin", &fp));
  std::vector<uint8_t> buf(content.size() + 2);
  // Starting at byte 1 makes the file offset unaligned as well as the address. From there 150000
  // bytes reach exactly to the end of the file at 150001.
  ASSERT_TRUE(bkSeekFile(fp, 1, EHOSTSEEK_SET));
  EXPECT_EQ(bkReadFromFile(fp, buf.data() + 1, 150000), 150000);
  EXPECT_EQ(memcmp(buf.data() + 1, content.data() + 1, 150000), 0);
  EXPECT_EQ(fp->offset, 150001);
  bkCloseFile(fp);
}

struct SeekCase {
  int position;
  int mode;
  int expectedResult, expectedOffset;
};

TEST_F(Files, SeeksByModeAndRefusesUnknownModes) {
  Put("f.bin", Pattern(1000));
  _TBFileHandleType* fp;
  ASSERT_TRUE(bkOpenFileReadOnly("f.bin", &fp));
  // The cases share one open file, so each starts at the offset the last one left: 100, then 100 +
  // 50 = 150, then 1000 - 10 = 990. Mode 3 is unknown and 990 - 5000 is negative, so both are
  // refused and the offset stays at 990.
  const SeekCase cases[] = {
      {100, EHOSTSEEK_SET, 1, 100}, {50, EHOSTSEEK_CUR, 1, 150}, {-10, EHOSTSEEK_END, 1, 990},
      {5, 3, 0, 990},               {-5000, EHOSTSEEK_CUR, 0, 990}, {0, EHOSTSEEK_SET, 1, 0},
  };
  for (const SeekCase& c : cases) {
    // The mode is kept as an int and cast here so that a value outside the enumeration can be
    // passed.
    EXPECT_EQ(bkSeekFile(fp, c.position, (EBHostSeekMode)c.mode), c.expectedResult) << c.position << " " << c.mode;
    EXPECT_EQ(fp->offset, c.expectedOffset);
  }
  bkCloseFile(fp);
}

// --- disc errors --------------------------------------------------------------------------------------

std::vector<std::string> gDiskErrors;
// These two steer OnDiskError: the number of recorded events after which it sets the drive right,
// and a buffer whose first character it clears, or null for none.
int gCloseAfter = 0;
char* gClearBuffer = nullptr;

void OnDiskError(const char*, const char* parm, void*, void*) {
  // The parameter is copied because the events are examined only after the wait is over; a null
  // one is recorded as text, since a string cannot be built from it.
  gDiskErrors.push_back(parm ? std::string(parm) : std::string("(null)"));
  if ((int)gDiskErrors.size() >= gCloseAfter) PLDVDSetDriveState(DVD_STATE_END);
  if (gClearBuffer) gClearBuffer[0] = 0;
}

TEST_F(Files, AForegroundReadWithTheCoverOpenRaisesDiskErrorUntilItCloses) {
  Put("f.bin", Pattern(64));
  _TBFileHandleType* fp;
  ASSERT_TRUE(bkOpenFileReadOnly("f.bin", &fp));
  ASSERT_NE(bkTrapEventCallback("_DiskError", OnDiskError, nullptr), nullptr);
  gDiskErrors.clear();
  // The first three events leave the cover open and the fourth closes it, so exactly four are
  // recorded.
  gCloseAfter = 4;
  gClearBuffer = nullptr;
  PLDVDSetDriveState(DVD_STATE_COVER_OPEN);
  std::vector<uint8_t> buf(40);
  // Nothing but the event handler closes the cover, so this call returns only if the read loop
  // keeps raising the event while it waits.
  EXPECT_EQ(bkReadFromFile(fp, buf.data(), 40), 40) << "the read completes once the cover closes";
  ASSERT_EQ(gDiskErrors.size(), 4u);
  // The event's parameter is a string of one character, whose value is the error code.
  for (const std::string& p : gDiskErrors) EXPECT_EQ(p, std::string(1, (char)BDISKERROR_COVER_OPEN));
  EXPECT_EQ(bDiskErrorString[0], 0);
  bkCloseFile(fp);
  bkDeleteEventTraps("_DiskError");
}

TEST_F(Files, EachDriveStateIsReportedWithItsCode) {
  ASSERT_NE(bkTrapEventCallback("_DiskError", OnDiskError, nullptr), nullptr);
  const struct {
    s32 state;
    char code;
    int paused;
  } cases[] = {
      {DVD_STATE_COVER_OPEN, BDISKERROR_COVER_OPEN, 1}, {DVD_STATE_NO_DISK, BDISKERROR_NO_DISK, 0},
      {DVD_STATE_WRONG_DISK, BDISKERROR_WRONG_DISK, 0}, {DVD_STATE_RETRY, BDISKERROR_RETRY, 1},
      {DVD_STATE_FATAL_ERROR, BDISKERROR_FATAL_ERROR, 1}, {DVD_STATE_END, 0, 0},
  };
  char buf[2];
  for (const auto& c : cases) {
    gDiskErrors.clear();
    // Far more events than a case raises, so the handler does not change the drive state and the
    // wait can end only through the cleared buffer.
    gCloseAfter = 1000;
    gClearBuffer = buf;  // the handler ends the wait early
    PLDVDSetDriveState(c.state);
    // No disk and wrong disk raise their event too but return 0, whereas an open cover, a retry
    // and a fatal error return 1. A ready drive returns 0 without an event.
    EXPECT_EQ(bHandleDVDErrors(buf), c.paused) << c.state;
    if (c.code) {
      ASSERT_EQ(gDiskErrors.size(), 1u);
      EXPECT_EQ(gDiskErrors[0], std::string(1, c.code));
    } else {
      EXPECT_TRUE(gDiskErrors.empty());
    }
  }
  // The pointer refers to a local array, so it must not outlive this test.
  gClearBuffer = nullptr;
  PLDVDSetDriveState(DVD_STATE_END);
  bkDeleteEventTraps("_DiskError");
}

// --- files of a package ---------------------------------------------------------------------------------

TEST_F(Files, AFailedReadOfAPackageFileReturnsNullAndFreesOnlyItsOwnBuffer) {
  std::vector<qftools::PackageFile> files = {{"one.bin", Pattern(500), {}}, {"two.bin", Pattern(40), {}}};
  Put("p.gcp", qftools::BuildPackage("p", files));
  _TBPackageIndex* pak = bkOpenPackage("p");
  ASSERT_NE(pak, nullptr);
  const unsigned int crc = bkStringCRC("one.bin", 0);
  // Measured after the package is open, so its index and name table do not count as a difference.
  const int before = bkHeapFreeSpace();
  PLDVDFailNextReads(1);
  // With no destination given, the loader allocates the block itself and has to free it when the
  // read fails.
  std::string log = LogOf([&] { EXPECT_EQ(bkLoadFileByCRC(pak, crc, nullptr, nullptr, nullptr, 0), nullptr); });
  EXPECT_NE(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(bkHeapFreeSpace(), before) << "the block it allocated is freed";
  // 512 is the 500 bytes of the file plus 12, so the later loads can test the limit from both
  // sides.
  unsigned char* mine = (unsigned char*)bkHeapAlloc(512, "Test", 0, 0x2001);
  ASSERT_EQ(bkHeapBlockSize(mine), 512u);
  PLDVDFailNextReads(1);
  LogOf([&] { EXPECT_EQ(bkLoadFileByCRC(pak, crc, mine, nullptr, nullptr, 0), nullptr); });
  EXPECT_EQ(bkIsHeapBlock(mine), 1) << "the caller's buffer stays the caller's";
  // And when the read works: the data, the size, extra bytes, a buffer too small.
  int size = 0;
  // 500 + 12 fills the block exactly and is accepted. The caller's own pointer comes back, and the
  // size reported leaves out the extra bytes.
  EXPECT_EQ(bkLoadFileByCRC(pak, crc, mine, &size, nullptr, 12), mine);
  EXPECT_EQ(size, 500);
  EXPECT_EQ(memcmp(mine, files[0].data.data(), 500), 0);
  EXPECT_EQ(bkLoadFileByCRC(pak, crc, mine, nullptr, nullptr, 13), nullptr) << "500 + 13 > 512";
  EXPECT_EQ(bkLoadFileByCRC(pak, 0x12345678, nullptr, nullptr, nullptr, 0), nullptr);
  bkHeapFree(mine);
  bkClosePackage(pak);
}

// --- file-name tables -----------------------------------------------------------------------------------

int TableCount() {
  int n = 0;
  for (_TBFilenameTableHeader* t = filenameTable.next; t != &filenameTable; t = t->next) ++n;
  return n;
}

TEST_F(Files, AFileNameTableIsSharedByReferenceCount) {
  std::vector<qftools::PackageFile> files = {{"alpha.txt", Bytes("a"), {}}, {"beta.txt", Bytes("b"), {}}};
  Put("p.gcp", qftools::BuildPackage("p", files));
  _TBPackageIndex* pak = bkOpenPackage("p");
  ASSERT_NE(pak, nullptr);
  ASSERT_EQ(TableCount(), 1);
  _TBFilenameTableHeader* t = filenameTable.next;
  EXPECT_EQ(t->refCount, 1);
  EXPECT_EQ(t->noofFiles, 2u);
  EXPECT_STREQ(t->filename, "p");
  // The pairs, then the names they point into.
  const u32* pairs = (const u32*)((u8*)t + ((sizeof(_TBFilenameTableHeader) + 63) & ~(size_t)63));
  // Two pairs of two 32-bit values take 16 bytes, which are padded to 64 before the names start.
  // The 64 counts bytes, since the cast applies before the addition.
  const char* names = (const char*)pairs + 64;
  // Each pair holds a name's CRC and then the offset of that name, so hashing the text found at
  // the offset must give the CRC back.
  for (unsigned i = 0; i < 2; ++i) EXPECT_EQ(bkStringCRC(names + pairs[i * 2 + 1], 0), pairs[i * 2]);
  EXPECT_EQ(bkLoadFilenameTable(pak, "p"), 0) << "a second load adds a reference";
  EXPECT_EQ(TableCount(), 1);
  EXPECT_EQ(t->refCount, 2);
  // The result is the number of references left. The table stays in the list at 1 and leaves it at
  // 0.
  EXPECT_EQ(bkDeleteFilenameTable(pak->id), 1);
  EXPECT_EQ(TableCount(), 1);
  EXPECT_EQ(bkDeleteFilenameTable(pak->id), 0);
  EXPECT_EQ(TableCount(), 0);
  EXPECT_EQ(bkDeleteFilenameTable(pak->id), -1) << "no table left";
  bkClosePackage(pak);
}

TEST_F(Files, FileNameTablesCanBeSwitchedOff) {
  Put("p.gcp", qftools::BuildPackage("p", {{"alpha.txt", Bytes("a"), {}}}));
  // The result is the previous setting, which the fixture had set to 1.
  EXPECT_EQ(bkEnableFilenameTables(0), 1);
  _TBPackageIndex* pak = bkOpenPackage("p");
  ASSERT_NE(pak, nullptr);
  EXPECT_EQ(TableCount(), 0);
  // While tables are switched off this gives 0, not the -1 that reports a missing table when they
  // are on.
  EXPECT_EQ(bkDeleteFilenameTable(pak->id), 0);
  bkClosePackage(pak);
  // Switched on again, so that the second package lacks a table because of its missing names and
  // not because of the switch.
  bkEnableFilenameTables(1);
  // A package written without names has no table either.
  qftools::PackageOptions noNames;
  noNames.fileNames = false;
  Put("q.gcp", qftools::BuildPackage("q", {{"alpha.txt", Bytes("a"), {}}}, noNames));
  pak = bkOpenPackage("q");
  ASSERT_NE(pak, nullptr);
  EXPECT_EQ(TableCount(), 0);
  bkClosePackage(pak);
}

}  // namespace
