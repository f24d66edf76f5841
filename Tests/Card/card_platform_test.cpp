// The CARD stand-in: slots as host folders, asynchronous completion at the next alarm poll in
// completion context, atomic file replacement, pulling cards, broken cards and injected faults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/plcard.h"
#include "host/plhost.h"
#include "qftest.h"
#include "sdk/card.h"
#include "sdk/os.h"

namespace {

// What one callback recorded. The starting values are ones a right completion does not leave: 99
// is not CARD_RESULT_READY, and interruptsWereOn starts TRUE, so a test that expects FALSE also
// proves that the callback ran.
struct Done {
  int calls = 0;
  s32 result = 99;
  BOOL interruptsWereOn = TRUE;
};
// Shared by the tests because the callbacks are plain functions with no user pointer; SetUp clears
// both, or counts would carry over from one test to the next.
Done gDone, gDetach;

void OnDone(s32, s32 result) {
  ++gDone.calls;
  gDone.result = result;
  // OSDisableInterrupts returns the state it found, which is the only way the callback learns it;
  // the restore then puts that same state back, so the measurement changes nothing for the caller.
  gDone.interruptsWereOn = OSDisableInterrupts();
  OSRestoreInterrupts(gDone.interruptsWereOn);
}
// Told of a card leaving its slot, separately from the completion of an operation; it does not
// record the interrupt state, so gDetach.interruptsWereOn keeps its starting value.
void OnDetach(s32, s32 result) {
  ++gDetach.calls;
  gDetach.result = result;
}

// Slot 0 holds a fresh 4-megabit card with 8192-byte sectors, inserted but not mounted, so a test
// that needs files calls Mount first. Time moves by a virtual clock, and completions come only
// when the test polls.
class CardPlatform : public testing::Test {
 protected:
  void SetUp() override {
    PLClockSetVirtual(1);
    dir_ = qftest::MakeTempDir("cardpl");
    // The output folder also decides where the default cards live, so it is set before the reset
    // that returns the slots to those defaults.
    PLHostSetOutputDir(dir_.c_str());
    PLCardResetHost();
    card_ = dir_ + "/a";
    ASSERT_EQ(PLCardMakeImage(card_.c_str(), 4, 8192), 1);
    PLCardInsert(0, card_.c_str());
    CARDInit();
    gDone = Done();
    gDetach = Done();
  }
  // Returns the slots to their defaults, so that no later test finds this test's temporary folder
  // in slot 0.
  void TearDown() override { PLCardResetHost(); }

  /// Runs an accepted asynchronous call to its completion; its result.
  static s32 Complete(s32 accepted) {
    EXPECT_EQ(accepted, CARD_RESULT_READY);
    const int before = gDone.calls;
    PLPollAlarms();
    EXPECT_EQ(gDone.calls, before + 1);
    return gDone.result;
  }
  void Mount() { ASSERT_EQ(Complete(CARDMountAsync(0, work_, OnDetach, OnDone)), CARD_RESULT_READY); }
  s32 Create(const char* name, u32 size, CARDFileInfo* fi) { return Complete(CARDCreateAsync(0, name, size, fi, OnDone)); }

  std::string dir_, card_;
  // The card library works in this buffer for as long as the card is mounted and wants it aligned
  // to 32 bytes. It is static, so one buffer serves every test, which holds as long as only one
  // card is mounted at a time.
  alignas(32) static inline u8 work_[CARD_WORKAREA_SIZE];
};

TEST_F(CardPlatform, AsyncCallCompletesAtTheNextPollInCompletionContextAndIsBusyMeanwhile) {
  EXPECT_EQ(CARDMountAsync(0, work_, OnDetach, OnDone), CARD_RESULT_READY);
  EXPECT_EQ(gDone.calls, 0);
  EXPECT_EQ(CARDCheckAsync(0, OnDone), CARD_RESULT_BUSY);
  s32 mem = 0, sector = 0;
  EXPECT_EQ(CARDProbeEx(0, &mem, &sector), CARD_RESULT_BUSY);
  PLPollAlarms();
  EXPECT_EQ(gDone.calls, 1);
  EXPECT_EQ(gDone.result, CARD_RESULT_READY);
  EXPECT_FALSE(gDone.interruptsWereOn) << "callbacks run with interrupts disabled";
  PLPollAlarms();
  // The refused check left nothing queued: a second poll brings no further callback.
  EXPECT_EQ(gDone.calls, 1);
}

TEST_F(CardPlatform, ProbeGivesSizeSectorSizeOrWhyNot) {
  s32 mem = 0, sector = 0;
  EXPECT_EQ(CARDProbeEx(0, &mem, &sector), CARD_RESULT_READY);
  EXPECT_EQ(mem, 4);
  EXPECT_EQ(sector, 8192);
  std::string big = dir_ + "/big";
  ASSERT_EQ(PLCardMakeImage(big.c_str(), 16, 16384), 1);
  PLCardInsert(1, big.c_str());
  EXPECT_EQ(CARDProbeEx(1, &mem, &sector), CARD_RESULT_READY);
  EXPECT_EQ(mem, 16);
  EXPECT_EQ(sector, 16384);
  // The state belongs to the card now in slot 1, so it is set after the insertion.
  PLCardSetState(1, PL_CARD_STATE_WRONGDEVICE);
  EXPECT_EQ(CARDProbeEx(1, &mem, &sector), CARD_RESULT_WRONGDEVICE);
  PLCardPull(1);
  EXPECT_EQ(CARDProbeEx(1, &mem, &sector), CARD_RESULT_NOCARD);
  EXPECT_EQ(PLCardFolder(1), nullptr);
}

TEST_F(CardPlatform, FilesAreCreatedWrittenReadAndDeletedAsWholeHostFiles) {
  Mount();
  CARDFileInfo fi;
  ASSERT_EQ(Create("SAVE", 2 * 8192, &fi), CARD_RESULT_READY);
  // A duplicate name is accepted at the call and refused only at completion, through the
  // callback's result.
  EXPECT_EQ(Create("SAVE", 8192, &fi), CARD_RESULT_EXIST);
  s32 freeBytes = 0, freeFiles = 0;
  ASSERT_EQ(CARDFreeBlocks(0, &freeBytes, &freeFiles), CARD_RESULT_READY);
  // 4 megabits are 524288 bytes, or 64 sectors of 8192. The file system takes 5 and SAVE takes 2,
  // which leaves 57 sectors, or 466944 bytes. The refused duplicate took no space and no directory
  // entry: 126 of 127 are left.
  EXPECT_EQ(freeBytes, (4 * 131072 / 8192 - 5 - 2) * 8192);
  EXPECT_EQ(freeFiles, 126);
  ASSERT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_READY);
  std::vector<u8> sector(8192);
  for (size_t i = 0; i < sector.size(); ++i) sector[i] = (u8)(i * 3);
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, sector.data(), 8192, 8192, OnDone)), CARD_RESULT_READY);
  EXPECT_EQ(CARDGetXferredBytes(0), 8192);
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, sector.data(), 512, 0, OnDone)), CARD_RESULT_FATAL_ERROR)
      << "writes are whole sectors";
  // The file is 16384 bytes long, so this offset is the first one past its end.
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, sector.data(), 8192, 16384, OnDone)), CARD_RESULT_LIMIT);
  // Filled with another value first, so that a read which reports success but delivers nothing
  // cannot pass the comparison.
  std::vector<u8> back(8192, 0xEE);
  EXPECT_EQ(Complete(CARDReadAsync(&fi, back.data(), 8192, 8192, OnDone)), CARD_RESULT_READY);
  EXPECT_EQ(back, sector);
  // The host file: the 64-byte status block, then the sectors; no temporary file is left.
  std::string host = qftest::ReadFile(card_ + "/file000.gci");
  ASSERT_EQ(host.size(), 64u + 2 * 8192);
  EXPECT_EQ(memcmp(host.data() + 64 + 8192, sector.data(), 8192), 0);
  // The status block begins with the 4-byte game code, the 2-byte company and two single bytes,
  // which puts the file name at byte 8.
  EXPECT_EQ(host.substr(8, 4), "SAVE");
  struct stat st;
  EXPECT_NE(stat((card_ + "/file000.gci.new").c_str(), &st), 0);
  CARDStat status;
  ASSERT_EQ(CARDGetStatus(0, fi.fileNo, &status), CARD_RESULT_READY);
  EXPECT_EQ(status.length, 2u * 8192);
  EXPECT_EQ(CARDGetStatus(0, fi.fileNo + 1, &status), CARD_RESULT_NOFILE);
  EXPECT_EQ(Complete(CARDFastDeleteAsync(0, fi.fileNo, OnDone)), CARD_RESULT_READY);
  EXPECT_NE(stat((card_ + "/file000.gci").c_str(), &st), 0);
  EXPECT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_NOFILE);
}

TEST_F(CardPlatform, RenamingKeepsTheFileItsNumberAndDataUnderTheNewName) {
  Mount();
  CARDFileInfo fi;
  ASSERT_EQ(Create("~SAVE", 2 * 8192, &fi), CARD_RESULT_READY);
  ASSERT_EQ(Create("OTHER", 8192, &fi), CARD_RESULT_READY);
  // Creating OTHER reused fi, so the file under test is opened again before its number is noted
  // and its data written.
  ASSERT_EQ(CARDOpen(0, "~SAVE", &fi), CARD_RESULT_READY);
  const s32 fileNo = fi.fileNo;
  std::vector<u8> sector(8192);
  for (size_t i = 0; i < sector.size(); ++i) sector[i] = (u8)(i * 5);
  ASSERT_EQ(Complete(CARDWriteAsync(&fi, sector.data(), 8192, 8192, OnDone)), CARD_RESULT_READY);
  // One character more than the 32 a card file name can hold.
  const std::string name33(33, 'N');
  const struct {
    const char* what;
    const char* from;
    const char* to;
    s32 want;
  } refused[] = {
      {"no such file", "NONE", "SAVE", CARD_RESULT_NOFILE},
      {"the new name is taken", "~SAVE", "OTHER", CARD_RESULT_EXIST},
      {"a name too long", "~SAVE", name33.c_str(), CARD_RESULT_NAMETOOLONG},
  };
  for (const auto& r : refused) {
    const s32 accepted = CARDRenameAsync(0, r.from, r.to, OnDone);
    // A refusal may come from the call itself or from the callback. Complete insists on an
    // accepted call, so it is used only for those; otherwise the returned code is already the
    // answer.
    EXPECT_EQ(accepted == CARD_RESULT_READY ? Complete(accepted) : accepted, r.want) << r.what;
    EXPECT_EQ(CARDOpen(0, "~SAVE", &fi), CARD_RESULT_READY) << r.what << ": the file keeps its name";
  }
  // Counted after the refused cases, so the total below does not depend on whether those count as
  // operations.
  const u32 renames = PLCardOperations(0, PL_CARD_OP_RENAME);
  PLCardFailOperation(0, PL_CARD_OP_RENAME, 1, CARD_RESULT_IOERROR);
  EXPECT_EQ(Complete(CARDRenameAsync(0, "~SAVE", "SAVE", OnDone)), CARD_RESULT_IOERROR);
  EXPECT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_NOFILE);
  EXPECT_EQ(Complete(CARDRenameAsync(0, "~SAVE", "SAVE", OnDone)), CARD_RESULT_READY);
  // The failed rename counts as well as the one that succeeded. The fault was spent on the first,
  // which is why the same call then works.
  EXPECT_EQ(PLCardOperations(0, PL_CARD_OP_RENAME), renames + 2);
  EXPECT_EQ(CARDOpen(0, "~SAVE", &fi), CARD_RESULT_NOFILE);
  ASSERT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_READY);
  EXPECT_EQ(fi.fileNo, fileNo);
  std::vector<u8> back(8192, 0xEE);
  EXPECT_EQ(Complete(CARDReadAsync(&fi, back.data(), 8192, 8192, OnDone)), CARD_RESULT_READY);
  EXPECT_EQ(back, sector);
  // The card read afresh from its folder holds the file under its new name.
  CARDUnmount(0);
  PLCardInsert(0, card_.c_str());
  Mount();
  EXPECT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_READY);
  EXPECT_EQ(PLCardGetFile(0, "~SAVE", nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(CardPlatform, StatusOffsetsFollowTheAddressesAndFormats) {
  Mount();
  CARDFileInfo fi;
  ASSERT_EQ(Create("SAVE", 8192, &fi), CARD_RESULT_READY);
  CARDStat st;
  ASSERT_EQ(CARDGetStatus(0, fi.fileNo, &st), CARD_RESULT_READY);
  CARDSetCommentAddress(&st, 0);
  CARDSetIconAddress(&st, 64);
  CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
  CARDSetIconFormat(&st, 0, CARD_STAT_ICON_C8);
  CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_MIDDLE);
  ASSERT_EQ(CARDSetStatus(0, fi.fileNo, &st), CARD_RESULT_READY);
  CARDStat got;
  ASSERT_EQ(CARDGetStatus(0, fi.fileNo, &got), CARD_RESULT_READY);
  // Each part follows the one before it. The banner starts at the icon address, 64; its 96 * 32 =
  // 3072 texels end at 3136, and its 512-byte palette at 3648. The one icon frame takes 32 * 32 =
  // 1024 bytes up to 4672, and the icon palette 512 more, so the data starts at 5184.
  EXPECT_EQ(got.offsetBanner, 64u);
  EXPECT_EQ(got.offsetBannerTlut, 3136u);
  EXPECT_EQ(got.offsetIcon[0], 3648u);
  EXPECT_EQ(got.offsetIconTlut, 4672u);
  EXPECT_EQ(got.offsetData, 5184u);
  CARDSetIconFormat(&got, 1, CARD_STAT_ICON_C8);
  CARDSetIconSpeed(&got, 1, CARD_STAT_SPEED_SLOW);
  ASSERT_EQ(Complete(CARDSetStatusAsync(0, fi.fileNo, &got, OnDone)), CARD_RESULT_READY);
  ASSERT_EQ(CARDGetStatus(0, fi.fileNo, &got), CARD_RESULT_READY);
  // A second frame adds only its 1024 texels, giving 6208, because C8 icon frames share one
  // palette.
  EXPECT_EQ(got.offsetData, 5184u + 1024u);
}

TEST_F(CardPlatform, PullingTheCardEndsTheOperationAndDetaches) {
  Mount();
  CARDFileInfo fi;
  // Called without Complete, since the card has to be pulled between the acceptance and the poll
  // that would finish the operation.
  ASSERT_EQ(CARDCreateAsync(0, "SAVE", 8192, &fi, OnDone), CARD_RESULT_READY);
  PLCardPull(0);
  PLPollAlarms();
  EXPECT_EQ(gDone.result, CARD_RESULT_NOCARD);
  EXPECT_EQ(gDetach.calls, 1);
  PLCardInsert(0, card_.c_str());
  Mount();
  EXPECT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_NOFILE) << "nothing was created";
}

TEST_F(CardPlatform, AnInjectedFaultFailsThatOperationAndChangesNothing) {
  Mount();
  CARDFileInfo fi;
  ASSERT_EQ(Create("SAVE", 8192, &fi), CARD_RESULT_READY);
  ASSERT_EQ(CARDOpen(0, "SAVE", &fi), CARD_RESULT_READY);
  const std::string before = qftest::ReadFile(card_ + "/file000.gci");
  std::vector<u8> sector(8192, 0x5A);
  // The count runs from here: the first write goes through and the second fails. The three
  // contents, as created, 0x5A and 0x77, tell which write reached the host file.
  PLCardFailOperation(0, PL_CARD_OP_WRITE, 2, CARD_RESULT_IOERROR);
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, sector.data(), 8192, 0, OnDone)), CARD_RESULT_READY);
  const std::string once = qftest::ReadFile(card_ + "/file000.gci");
  EXPECT_NE(once, before);
  std::vector<u8> other(8192, 0x77);
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, other.data(), 8192, 0, OnDone)), CARD_RESULT_IOERROR);
  EXPECT_EQ(qftest::ReadFile(card_ + "/file000.gci"), once);
  // A pull injected at an operation takes the card out right then.
  PLCardFailOperation(0, PL_CARD_OP_ANY, 1, CARD_RESULT_NOCARD);
  EXPECT_EQ(Complete(CARDWriteAsync(&fi, other.data(), 8192, 0, OnDone)), CARD_RESULT_NOCARD);
  EXPECT_EQ(gDetach.calls, 1);
  EXPECT_EQ(qftest::ReadFile(card_ + "/file000.gci"), once);
  EXPECT_EQ(PLCardFolder(0), nullptr);
}

// A failed mount does not stop the sequence: the check and the format still run on the card, as a
// game needs them to in order to repair it. A repairable card differs from a broken one only in
// that its check succeeds.
TEST_F(CardPlatform, DamagedFileSystemsAsTheirStateSays) {
  struct Case {
    int state;
    s32 mount, check;
  };
  const Case cases[] = {
      {PL_CARD_STATE_OK, CARD_RESULT_READY, CARD_RESULT_READY},
      {PL_CARD_STATE_REPAIRABLE, CARD_RESULT_BROKEN, CARD_RESULT_READY},
      {PL_CARD_STATE_BROKEN, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
      {PL_CARD_STATE_ENCODING, CARD_RESULT_ENCODING, CARD_RESULT_ENCODING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Made anew for each case, because the format at the end of the previous one left the card in
    // order.
    ASSERT_EQ(PLCardMakeImage(card_.c_str(), 4, 8192), 1);
    PLCardInsert(0, card_.c_str());
    PLCardSetState(0, c.state);
    EXPECT_EQ(Complete(CARDMountAsync(0, work_, OnDetach, OnDone)), c.mount);
    EXPECT_EQ(Complete(CARDCheckAsync(0, OnDone)), c.check);
    EXPECT_EQ(Complete(CARDFormatAsync(0, OnDone)), CARD_RESULT_READY);
    EXPECT_EQ(Complete(CARDCheckAsync(0, OnDone)), CARD_RESULT_READY) << "a format mends every state";
    CARDUnmount(0);
  }
}

// For the descriptions, the log must name the file and line or the kind of mistake. The last one
// has valid words but an impossible card: 4 megabits in sectors of 131072 bytes are 4 sectors,
// fewer than the 5 the file system takes.
TEST_F(CardPlatform, BadHostDataIsRefusedWithALog) {
  // A description that cannot be read leaves the slot empty, with the fault logged.
  const struct {
    const char* text;
    const char* log;
  } descriptions[] = {
      {"megabits 5\n", "card.txt:1"},
      {"megabits 4\nsector-size 12288\n", "card.txt:2"},
      {"state melted\n", "unknown state"},
      {"colour blue\n", "bad line"},
      {"megabits\n", "expected"},
      {"megabits 4\nsector-size 131072\n", "no room"},
  };
  std::string bad = dir_ + "/bad";
  for (const auto& d : descriptions) {
    SCOPED_TRACE(d.text);
    ASSERT_EQ(PLCardMakeImage(bad.c_str(), 4, 8192), 1);
    {
      std::ofstream f(bad + "/card.txt");
      f << d.text;
    }
    testing::internal::CaptureStderr();
    PLCardInsert(1, bad.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(d.log), std::string::npos) << err;
    EXPECT_EQ(CARDProbeEx(1, nullptr, nullptr), CARD_RESULT_NOCARD);
  }
  std::string err;
  // A host file whose size does not match its status block is left out, and its number not reused.
  {
    std::ofstream f(card_ + "/file000.gci", std::ios::binary);
    f << std::string(100, 'x');
  }
  testing::internal::CaptureStderr();
  // The folder's files are read at the mount, not at the insertion in SetUp, so a file added in
  // between is seen here and the log is captured around this call.
  Mount();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("file000.gci"), std::string::npos) << err;
  CARDStat st;
  EXPECT_EQ(CARDGetStatus(0, 0, &st), CARD_RESULT_NOFILE);
  CARDFileInfo fi;
  ASSERT_EQ(Create("NEW", 8192, &fi), CARD_RESULT_READY);
  // Number 0 stays taken by the host file that was left out. Reusing it would overwrite that file,
  // whose 100 bytes are checked to be unchanged.
  EXPECT_EQ(fi.fileNo, 1);
  EXPECT_EQ(qftest::ReadFile(card_ + "/file000.gci"), std::string(100, 'x'));
}

TEST_F(CardPlatform, LinksLeadingOutOfTheCardFolderAreRefused) {
  // A description that is a link to a file outside the folder: the slot stays empty.
  std::string linked = dir_ + "/linked";
  ASSERT_EQ(PLCardMakeImage(linked.c_str(), 4, 8192), 1);
  {
    std::ofstream f(dir_ + "/elsewhere.txt");
    // The text is a valid description, so only the link can be the reason for the refusal.
    f << "megabits 4\n";
  }
  // The real description has to go first, as symlink fails on a path that exists.
  ASSERT_EQ(unlink((linked + "/card.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/elsewhere.txt").c_str(), (linked + "/card.txt").c_str()), 0);
  testing::internal::CaptureStderr();
  PLCardInsert(1, linked.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("card.txt leads outside the card folder"), std::string::npos) << err;
  EXPECT_EQ(CARDProbeEx(1, nullptr, nullptr), CARD_RESULT_NOCARD);
  // A card file that is a link out of the folder is left out, and nothing is read through it.
  {
    std::ofstream f(dir_ + "/secret", std::ios::binary);
    // The size is right for a file of one sector, a 64-byte status block and 8192 bytes, so the
    // size check cannot be what keeps it out.
    f << std::string(64 + 8192, 's');
  }
  ASSERT_EQ(symlink((dir_ + "/secret").c_str(), (card_ + "/file000.gci").c_str()), 0);
  testing::internal::CaptureStderr();
  Mount();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("file000.gci leads outside the card folder"), std::string::npos) << err;
  CARDStat st;
  EXPECT_EQ(CARDGetStatus(0, 0, &st), CARD_RESULT_NOFILE);
}

TEST_F(CardPlatform, FillLeavesTheRoomAsked) {
  ASSERT_EQ(PLCardFill(0, 3 * 8192), 1);
  Mount();
  s32 freeBytes = 0, freeFiles = 0;
  ASSERT_EQ(CARDFreeBlocks(0, &freeBytes, &freeFiles), CARD_RESULT_READY);
  EXPECT_EQ(freeBytes, 3 * 8192);
  CARDFileInfo fi;
  // Four sectors are asked for where three are free; the refusal arrives at completion.
  EXPECT_EQ(Create("BIG", 4 * 8192, &fi), CARD_RESULT_INSSPACE);
}

TEST_F(CardPlatform, DefaultCardsLiveInTheOutputFolder) {
  // Takes out the card that SetUp inserted, so both slots fall back to their default folders.
  PLCardResetHost();
  EXPECT_EQ(std::string(PLCardFolder(0)), dir_ + "/card-a");
  EXPECT_EQ(std::string(PLCardFolder(1)), dir_ + "/card-b");
  EXPECT_EQ(CARDProbeEx(1, nullptr, nullptr), CARD_RESULT_READY);
  EXPECT_NE(qftest::ReadFile(dir_ + "/card-b/card.txt").find("megabits 4"), std::string::npos);
}

}  // namespace
