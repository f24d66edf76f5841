// The disc drive stand-in: names resolved inside the disc folder only, zero padding past the end of
// a file, priorities, callbacks at interrupt level, cancelling, drive states and injected errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "discFixture.h"
#include "sdk/os.h"

namespace {

using discfix::Bytes;
using discfix::DiscTest;

class Drive : public DiscTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because Put writes into the disc folder that it creates.
    DiscTest::SetUp();
    // A length of 100 is not a multiple of 32, so a read of 128 bytes runs 28 bytes past the end
    // of this file.
    Put("a.bin", std::string(100, 'a'));
    Put("Dir/Sub/b.bin", std::string("bbbb"));
  }
};

struct NameCase {
  const char* name;
  bool opens;
};

TEST_F(Drive, NamesResolveInsideTheDiscFolderOnly) {
  // A link that leads out of the disc folder is refused like "..".
  ASSERT_EQ(symlink("/etc/hostname", (disc + "/outside").c_str()), 0);
  // Either separator works, letter case is ignored, and empty or "." parts are skipped. A ".." is
  // refused even where the path would stay inside the disc, as in "Dir/../a.bin", and so are drive
  // prefixes, folders and the empty name.
  const NameCase cases[] = {
      {"a.bin", true},          {"\\a.bin", true},         {"/a.bin", true},          {"Dir\\Sub\\b.bin", true},
      {"Dir/Sub/b.bin", true},  {"dir\\SUB\\B.BIN", true}, {"./Dir//Sub/b.bin", true}, {"Dir/../a.bin", false},
      {"..\\a.bin", false},     {"c:\\a.bin", false},      {"x:a.bin", false},         {"", false},
      {"Dir", false},           {"missing.bin", false},    {"outside", false},         {"\\", false},
  };
  for (const NameCase& c : cases) {
    DVDFileInfo fi;
    BOOL ok = DVDOpen(c.name, &fi);
    EXPECT_EQ(ok != 0, c.opens) << c.name;
    if (ok) DVDClose(&fi);
  }
}

TEST_F(Drive, ANameThatIsThereButCannotBeOpenedSaysWhy) {
  ASSERT_EQ(symlink("/etc/hostname", (disc + "/outside").c_str()), 0);
  ASSERT_EQ(symlink("nothing-here", (disc + "/dangling").c_str()), 0);
  // A sparse file just over the largest a disc file can be: no space is used.
  Put("big.bin", std::string("x"));
  // 0x80000000 is 2147483648, one byte more than the limit of 2147483647 that the message names.
  ASSERT_EQ(truncate((disc + "/big.bin").c_str(), 0x80000000LL), 0);
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"Dir", "Dir is a folder, not a file"},
      {"outside", "outside is a link that leads outside the disc"},
      {"dangling", "dangling is a link that leads nowhere"},
      {"big.bin", "big.bin is larger than the 2147483647 bytes a disc file can hold"},
  };
  for (const auto& c : cases) {
    DVDFileInfo fi;
    // The reason is looked for as a part of the log, so whatever else the report puts around it
    // does not matter.
    std::string log = LogOf([&] { EXPECT_FALSE(DVDOpen(c.name, &fi)) << c.name; });
    EXPECT_NE(log.find(c.why), std::string::npos) << log;
  }
  // A name that is not there at all is simply not found.
  DVDFileInfo fi;
  EXPECT_EQ(LogOf([&] { EXPECT_FALSE(DVDOpen("missing.bin", &fi)); }), "");
}

// Record writes these on the drive's thread while the test reads them on its own, hence the
// atomics. gMainId is a plain variable, so ResetRecord has to set it before a read that may call
// Record is queued.
std::atomic<int> gResult{0};
std::atomic<int> gCalls{0};
std::atomic<int> gInterruptsWereEnabled{-1};
std::atomic<bool> gOnMainThread{false};
std::thread::id gMainId;

void Record(s32 result, DVDFileInfo*) {
  gResult = result;
  // OSDisableInterrupts returns the state it replaces, which makes it a probe of how the callback
  // was entered. Restoring FALSE then leaves interrupts disabled, as the callback is expected to
  // find them.
  gInterruptsWereEnabled = OSDisableInterrupts();
  OSRestoreInterrupts(FALSE);
  gOnMainThread = std::this_thread::get_id() == gMainId;
  // Counted last, so a test that sees the new count also sees the values that belong to it.
  ++gCalls;
}

void ResetRecord() {
  gResult = 0;
  gCalls = 0;
  // -1 is neither TRUE nor FALSE, so a callback that never ran cannot pass for one that ran with
  // interrupts disabled.
  gInterruptsWereEnabled = -1;
  gMainId = std::this_thread::get_id();
}

TEST_F(Drive, ReadsPastTheEndGiveZeroPaddingAndTheWholeLength) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  EXPECT_EQ(DVDGetLength(&fi), 100u);
  alignas(32) unsigned char buf[160];
  // The 0xEE fill proves that the zeros found later were written by the read, and shows a write
  // past byte 127.
  memset(buf, 0xEE, sizeof buf);
  ResetRecord();
  ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 128, 0, Record, 2));
  // The read finishes on another thread, so neither the buffer nor the record may be looked at
  // before the drive is idle.
  PLDVDWaitIdle();
  EXPECT_EQ(gCalls.load(), 1);
  // The result is the length asked for, 128, and not the 100 bytes that the file has.
  EXPECT_EQ(gResult.load(), 128);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(buf[i], 'a') << i;
  for (int i = 100; i < 128; ++i) ASSERT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[128], 0xEE) << "nothing written past the length asked for";
  // Wholly past the end: all zeros.
  memset(buf, 0xEE, sizeof buf);
  EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 4096, 2), 32);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(buf[i], 0);
  EXPECT_TRUE(DVDClose(&fi));
}

TEST_F(Drive, CallbacksRunOnTheDrivesThreadWithInterruptsDisabled) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  alignas(32) unsigned char buf[32];
  ResetRecord();
  ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 32, 0, Record, 2));
  PLDVDWaitIdle();
  ASSERT_EQ(gCalls.load(), 1);
  EXPECT_EQ(gInterruptsWereEnabled.load(), FALSE);
  EXPECT_FALSE(gOnMainThread.load());
  DVDClose(&fi);
}

TEST_F(Drive, HigherPrioritiesAreServedFirstAndEqualOnesInOrder) {
  Put("c.bin", std::string(64, 'c'));
  const char* names[5] = {"a.bin", "c.bin", "a.bin", "c.bin", "a.bin"};
  const s32 prios[5] = {3, 2, 0, 2, 1};
  DVDFileInfo fi[5];
  alignas(32) static unsigned char buf[5][32];
  // The queue is held before the first read, so that all five commands wait together. Otherwise
  // the drive could serve the first one before a more urgent one arrived.
  PLDVDHoldQueue(TRUE);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(DVDOpen(names[i], &fi[i]));
    // The tag, counted from 1, identifies the command in the list of served commands.
    fi[i].cb.userData = (void*)(uintptr_t)(i + 1);
    ASSERT_TRUE(DVDReadAsyncPrio(&fi[i], buf[i], 32, 0, nullptr, prios[i]));
  }
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
  EXPECT_EQ(DVDGetFileInfoStatus(&fi[0]), DVD_STATE_WAITING);
  PLDVDHoldQueue(FALSE);
  PLDVDWaitIdle();
  void* order[8];
  ASSERT_EQ(PLDVDServedOrder(order, 8), 5);
  // Priority 0 is the most urgent. Command 3 has priority 0, command 5 has 1, commands 2 and 4
  // share 2 and keep their queue order, and command 1 has 3.
  const uintptr_t expected[5] = {3, 5, 2, 4, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ((uintptr_t)order[i], expected[i]) << i;
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  for (DVDFileInfo& f : fi) DVDClose(&f);
}

TEST_F(Drive, RefusesASecondCommandOnAFileAndBadArguments) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  alignas(32) unsigned char buf[32];
  // The hold keeps the first command waiting; had it finished already, the second would be
  // accepted.
  PLDVDHoldQueue(TRUE);
  ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 32, 0, nullptr, 2));
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, buf, 32, 0, nullptr, 2)) << "one command per file";
  PLDVDHoldQueue(FALSE);
  PLDVDWaitIdle();
  // Nothing is pending on the file from here on, so each refusal comes from the bad argument
  // itself: offset, length, priority (0 to 3 are valid) or buffer.
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, buf, 32, -4, nullptr, 2));
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, buf, -32, 0, nullptr, 2));
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, buf, 32, 0, nullptr, 4));
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, nullptr, 32, 0, nullptr, 2));
  DVDClose(&fi);
  EXPECT_FALSE(DVDReadAsyncPrio(&fi, buf, 32, 0, nullptr, 2)) << "a closed file";
  EXPECT_FALSE(DVDClose(&fi));
}

TEST_F(Drive, CancellingAWaitingCommandReportsCancelled) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  alignas(32) unsigned char buf[32];
  ResetRecord();
  PLDVDHoldQueue(TRUE);
  ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 32, 0, Record, 2));
  EXPECT_EQ(DVDCancel(&fi.cb), 0);
  // No wait is needed here: the callback has already run when DVDCancel returns.
  EXPECT_EQ(gCalls.load(), 1);
  EXPECT_EQ(gResult.load(), DVD_RESULT_CANCELED);
  EXPECT_EQ(DVDGetFileInfoStatus(&fi), DVD_STATE_CANCELED);
  // Closing a file cancels what still waits on it.
  ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 32, 0, Record, 2));
  // The callback has run by the time DVDClose returns, so the file information and the buffer may
  // go out of scope afterwards.
  EXPECT_TRUE(DVDClose(&fi));
  EXPECT_EQ(gCalls.load(), 2);
  EXPECT_EQ(gResult.load(), DVD_RESULT_CANCELED);
  PLDVDHoldQueue(FALSE);
}

TEST_F(Drive, CancellingAWaitingSynchronousReadEndsIt) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  alignas(32) unsigned char buf[32];
  PLDVDHoldQueue(TRUE);
  std::atomic<s32> result{1};
  // DVDReadPrio blocks its caller, so it needs a thread of its own while the test cancels it.
  std::thread reader([&] { result = DVDReadPrio(&fi, buf, 32, 0, 2); });
  while (DVDGetFileInfoStatus(&fi) != DVD_STATE_WAITING) usleep(100);
  // The loop above waits until the reader has queued its command. A cancel that came earlier would
  // find nothing to end, and the reader would then block on the held queue and never be joined.
  EXPECT_EQ(DVDCancel(&fi.cb), 0);
  reader.join();
  EXPECT_EQ(result.load(), DVD_RESULT_CANCELED);
  PLDVDHoldQueue(FALSE);
  DVDClose(&fi);
}

TEST_F(Drive, ErrorStatesHoldCommandsUntilCleared) {
  const s32 states[] = {DVD_STATE_COVER_OPEN, DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY,
                        DVD_STATE_FATAL_ERROR};
  for (s32 state : states) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("a.bin", &fi));
    alignas(32) unsigned char buf[32];
    ResetRecord();
    PLDVDSetDriveState(state);
    EXPECT_EQ(DVDGetDriveStatus(), state);
    // Only a missing or wrong disk fails this check; an open cover, a retry and a fatal error
    // still pass it.
    EXPECT_EQ(DVDCheckDisk(), (state == DVD_STATE_NO_DISK || state == DVD_STATE_WRONG_DISK) ? FALSE : TRUE);
    ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf, 32, 0, Record, 2));
    PLDVDWaitIdle();
    // The idle wait returns although the command is still held, so this pause gives the drive's
    // thread time to serve it wrongly.
    usleep(2000);
    EXPECT_EQ(gCalls.load(), 0) << "state " << state;
    // Clearing the state is enough to let the held command run; it is not issued again.
    PLDVDSetDriveState(DVD_STATE_END);
    PLDVDWaitIdle();
    EXPECT_EQ(gCalls.load(), 1) << "state " << state;
    EXPECT_EQ(gResult.load(), 32);
    DVDClose(&fi);
  }
}

TEST_F(Drive, InjectedReadErrorsFailReadsButNotSeeks) {
  DVDFileInfo fi;
  ASSERT_TRUE(DVDOpen("a.bin", &fi));
  alignas(32) unsigned char buf[32];
  // The one failure is kept for a read: the seek succeeds without using it up, the first read
  // fails, and the second gives its 32 bytes.
  PLDVDFailNextReads(1);
  EXPECT_EQ(DVDSeekPrio(&fi, 32, 2), DVD_RESULT_GOOD);
  EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), DVD_RESULT_FATAL_ERROR);
  EXPECT_EQ(DVDGetFileInfoStatus(&fi), DVD_STATE_FATAL_ERROR);
  EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), 32);
  DVDClose(&fi);
}

TEST_F(Drive, KeepsTheDiscIdentity) {
  DVDDiskID* id = DVDGetCurrentDiskID();
  ASSERT_NE(id, nullptr);
  // The length is given because the four characters of gameName have no terminator.
  EXPECT_EQ(std::string(id->gameName, 4), "GQFP");
  bInitFileGC();
  EXPECT_EQ(memcmp(&bDiskID, id, sizeof bDiskID), 0);
}

}  // namespace
