// The background loader: "PAKLOADED" with its result and CRC, the 16-command queue, channels served
// round robin, cancelling, packages missing, empty, malformed or inside a parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bKernel/bkgload.h"

namespace {

using discfix::Bytes;
using discfix::DiscTest;
using discfix::Pattern;

// The result and CRC are the first two 32-bit words of the event's data, in that order.
struct LoadEvent {
  std::string parm;
  u32 result, crc;
};
// Global because the event callback is a plain function; SetUp empties it for each test.
std::vector<LoadEvent> gEvents;

// The parameter is copied into a string, so the record does not depend on how long the loader
// keeps its text. A null one is stored as empty.
void OnLoaded(const char*, const char* parm, void* data, void*) {
  const u32* words = (const u32*)data;
  gEvents.push_back({parm ? parm : "", words[0], words[1]});
}

// A package of one file of `bytes` bytes (so it takes several 256 KB blocks when large).
std::vector<uint8_t> PackageOf(const std::string& name, size_t bytes) {
  return qftools::BuildPackage(name, {{"data.bin", Pattern(bytes), {}}});
}

// Each test queues loads, runs frames by hand and reads the events gathered in gEvents. Packages
// that a test leaves open go into `opened`, and TearDown closes them before it compares the free
// heap with the figure taken in SetUp, so a buffer the loader failed to free fails the test.
class Loader : public DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    gEvents.clear();
    bkCreateEvent("PAKLOADED");
    ASSERT_NE(bkTrapEventCallback("PAKLOADED", OnLoaded, nullptr), nullptr);
    bKernelInitBkgLoad();
    // Taken after the event and its callback exist. TearDown compares before deleting the event,
    // so the event is present in both measurements.
    freeAtStart = bkHeapFreeSpace();
  }
  void TearDown() override {
    bKernelShutdownBkgLoad();
    // Closed in the order they were added, so a nested package must be pushed before its parent.
    for (_TBPackageIndex* p : opened) bkClosePackage(p);
    bkDeleteAllResources();
    bkDeleteFilenameTable(0);
    EXPECT_EQ(bkHeapFreeSpace(), freeAtStart) << "blocks left allocated";
    checkLeaks = false;
    bkDeleteEvent("PAKLOADED");
    DiscTest::TearDown();
  }

  // A channel whose load has ended but still awaits the next update does not count as running,
  // otherwise Frame would go on waiting for a worker with nothing left to do.
  static bool AnyLoadRunning() {
    for (const _TBkgSchedulerChannel& ch : bkgChannel)
      if ((ch.state & 1) && !(ch.flags & BKGCHANNEL_ENDED)) return true;
    return false;
  }
  // One frame of the loader, then wait until what the worker was woken for has happened: a block
  // read or a load ended (either sets the wake word), or nothing left to do.
  void Frame() {
    bUpdateBkgLoad();
    // The number of yields is bounded, so a wake-up that never comes ends in a failed expectation
    // and not in a hang.
    for (int i = 0; i < 2000000 && !bkgLoadWake && AnyLoadRunning(); ++i) sched_yield();
    PLDVDWaitIdle();
  }
  // Frames until n events have arrived (at most max frames); the frames it took.
  int RunUntilEvents(size_t n, int max = 200) {
    int frames = 0;
    while (gEvents.size() < n && frames < max) {
      Frame();
      ++frames;
    }
    return frames;
  }

  std::vector<_TBPackageIndex*> opened;
};

// With no buffer passed the loader allocates one and returns it at once, with the size already
// filled in. The contents may be used only after the event, and the channel stays busy until then.
TEST_F(Loader, APackageLoadRaisesPakloadedWithItsResultAndCRC) {
  std::vector<uint8_t> image = PackageOf("level", 1000);
  Put("PACKAGES_GCN/level.gcp", image);
  bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
  int size = 0;
  unsigned char* buffer = bkLoadPackageBkg(nullptr, "level", "PAKLOADED", &size, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, (int)image.size());
  EXPECT_TRUE(bIsBkgChannelBusy(EBBKGCHANNEL_DATA));
  RunUntilEvents(1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_NONE);
  EXPECT_EQ(gEvents[0].crc, bkStringCRC("level", 0));
  EXPECT_EQ(gEvents[0].parm, "PACKAGES_GCN\\level") << "the path without its extension";
  _TBPackageIndex* p = (_TBPackageIndex*)buffer;
  EXPECT_TRUE(p->id.loaded);
  EXPECT_NE(bFindIndexFile(p, "data.bin"), nullptr);
  EXPECT_EQ(bBytesTransferred, image.size());
  EXPECT_EQ(noofBkgLoadsInList, 0);
  EXPECT_FALSE(bIsBkgChannelBusy(EBBKGCHANNEL_DATA));
  opened.push_back(p);
}

// The null return still comes with an event, so code that waits only for PAKLOADED gets its
// answer. The parameter is the name as it was asked for, with no folder.
TEST_F(Loader, AMissingPackageIsReportedNotFound) {
  EXPECT_EQ(bkLoadPackageBkg(nullptr, "nowhere", "PAKLOADED", nullptr, nullptr), nullptr);
  RunUntilEvents(1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_NOTFOUND);
  EXPECT_EQ(gEvents[0].parm, "nowhere");
}

TEST_F(Loader, EmptyAndMalformedPackagesAreReportedEmpty) {
  Put("empty.gcp", qftools::BuildPackage("empty", {}));
  std::vector<uint8_t> bad = PackageOf("bad", 100);
  // Zeroing this size field spoils the package's header while the file itself stays readable, so
  // the load starts normally and fails only at the fix-up.
  discfix::Set32(bad, qftools::pak::kPauSize, 0);
  Put("bad.gcp", bad);
  ASSERT_NE(bkLoadPackageBkg(nullptr, "empty", "PAKLOADED", nullptr, nullptr), nullptr);
  ASSERT_NE(bkLoadPackageBkg(nullptr, "bad", "PAKLOADED", nullptr, nullptr), nullptr);
  std::string log = LogOf([&] { RunUntilEvents(2); });
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_PACKAGEEMPTY);
  EXPECT_EQ(gEvents[1].result, (u32)EBBKGERROR_PACKAGEEMPTY);
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  // Both images were freed by the fix-up (checked when the test ends).
}

// The limit is on the whole list: the commands are spread over three channels by i % 3, and the
// seventeenth is refused although no single channel holds more than six.
TEST_F(Loader, TheSeventeenthCommandIsRefused) {
  Put("f.bin", Pattern(64));
  std::vector<unsigned char*> buffers;
  // With the disc queue held no read can complete, so no command leaves the list while it is being
  // filled.
  PLDVDHoldQueue(TRUE);
  for (int i = 0; i < BKG_MAX_COMMANDS; ++i) {
    buffers.push_back((unsigned char*)bkHeapAlloc(64, "Test", 0, 0x2001));
    EXPECT_EQ(bQueueBackgroundLoad((EBBkgChannel)(i % 3), buffers.back(), nullptr, "f.bin", "f.bin", 0, 0, 64, 0, "",
                                   BKGRESTYPE_CALLERMEMORY),
              1)
        << i;
  }
  EXPECT_EQ(noofBkgLoadsInList, 16);
  EXPECT_EQ(bQueueBackgroundLoad(EBBKGCHANNEL_DATA, buffers[0], nullptr, "f.bin", "f.bin", 0, 0, 64, 0, "",
                                 BKGRESTYPE_CALLERMEMORY),
            0);
  PLDVDHoldQueue(FALSE);
  // The list must drain before the buffers are compared and freed, since pending reads still write
  // into them.
  for (int f = 0; f < 100 && noofBkgLoadsInList > 0; ++f) Frame();
  EXPECT_EQ(noofBkgLoadsInList, 0);
  for (unsigned char* b : buffers) {
    EXPECT_EQ(memcmp(b, Pattern(64).data(), 64), 0);
    bkHeapFree(b);
  }
}

// At 256 KB (262144 bytes) a block, 600000 bytes take two full blocks and a third of about 75 KB,
// and 300000 take one full and one short.
TEST_F(Loader, AnAudioCommandIsServedBetweenTheBlocksOfPackageLoads) {
  Put("one.gcp", PackageOf("one", 600000));  // three DATA blocks
  Put("two.gcp", PackageOf("two", 300000));  // two DATA blocks
  Put("stream.bin", Pattern(0x30000));        // two AUDIO1 blocks
  unsigned char* one = bkLoadPackageBkg(nullptr, "one", "PAKLOADED", nullptr, nullptr);
  unsigned char* two = bkLoadPackageBkg(nullptr, "two", "PAKLOADED", nullptr, nullptr);
  ASSERT_TRUE(one && two);
  // The audio command is queued only after this frame, so the first read served is certain to be a
  // data block.
  Frame();  // the first block of "one"
  unsigned char* audio = (unsigned char*)bkHeapAlloc(0x30000, "Test", 0, 0x2001);
  ASSERT_EQ(bQueueBackgroundLoad(EBBKGCHANNEL_AUDIO1, audio, nullptr, "stream.bin", "stream.bin", 0, 0, 0x30000, 0, "",
                                 BKGRESTYPE_CALLERMEMORY),
            1);
  RunUntilEvents(2);
  // The second event comes with the last data block of "two", while the last audio block is still
  // to be read; the audio buffer may not be freed before that.
  for (int f = 0; f < 50 && noofBkgLoadsInList > 0; ++f) Frame();  // the audio load's last block
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0].parm, "one");
  EXPECT_EQ(gEvents[1].parm, "two");
  ASSERT_EQ(noofBkgLoadsInList, 0);
  // The disc layer names each served read by the channel it was made for, so comparing addresses
  // turns the list into letters.
  void* order[64];
  const int n = PLDVDServedOrder(order, 64);
  std::string served;
  for (int i = 0; i < n; ++i) {
    if (order[i] == &bkgChannel[EBBKGCHANNEL_DATA]) served += 'D';
    if (order[i] == &bkgChannel[EBBKGCHANNEL_AUDIO1]) served += 'A';
  }
  // One read a frame, each pass starting one channel further round: the audio blocks fall between
  // the data blocks, the first right after "one" ended and the second between blocks of "two".
  EXPECT_EQ(served, "DDDADDA") << served;
  EXPECT_EQ(memcmp(audio, Pattern(0x30000).data(), 0x30000), 0);
  EXPECT_EQ(bChannelBytesTransferred[EBBKGCHANNEL_AUDIO1], 0x30000u);
  bkHeapFree(audio);
  opened.push_back((_TBPackageIndex*)one);
  opened.push_back((_TBPackageIndex*)two);
}

// Both loads share the DATA channel, and cancelling the second also ends the one in progress ahead
// of it. Events keep the queue's order, so "one" is reported first.
TEST_F(Loader, CancellingALoadQueuedBehindAnotherEndsBothCancelled) {
  Put("one.gcp", PackageOf("one", 600000));
  Put("two.gcp", PackageOf("two", 1000));
  unsigned char* one = bkLoadPackageBkg(nullptr, "one", "PAKLOADED", nullptr, nullptr);
  unsigned char* two = bkLoadPackageBkg(nullptr, "two", "PAKLOADED", nullptr, nullptr);
  ASSERT_TRUE(one && two);
  Frame();  // "one" reads its first block
  // A return of 1 means only that the cancel was accepted; the loads end, and are reported, in
  // later frames.
  EXPECT_EQ(bkCancelLoadPackageBkg((_TBPackageIndex*)two), 1);
  EXPECT_EQ(bkCancelLoadPackageBkg(nullptr), 0);
  // A load is found by the exact start of its buffer, so an address 64 bytes inside it matches
  // nothing.
  EXPECT_EQ(bkCancelLoadPackageBkg((_TBPackageIndex*)(one + 64)), 0) << "no load into that address";
  RunUntilEvents(2);
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0].parm, "one");
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_CANCELLED) << "the load being served ends at the next pass";
  EXPECT_EQ(gEvents[1].parm, "two");
  EXPECT_EQ(gEvents[1].result, (u32)EBBKGERROR_CANCELLED);
  // Both loader-allocated buffers were freed (checked when the test ends).
}

TEST_F(Loader, ABufferTooSmallOrAFailedReadIsReportedAndTheCallersBufferKept) {
  Put("big.gcp", PackageOf("big", 5000));
  unsigned char* small = (unsigned char*)bkHeapAlloc(1000, "Test", 0, 0x2001);
  int size = 0;
  // Asking for the size makes the call look it up first, so 1000 bytes are refused for a package
  // of over 5000 and no event follows: the count is still one after the next load. Without the
  // size pointer the call returns the buffer and the error arrives by event.
  EXPECT_EQ(bkLoadPackageBkg(nullptr, "big", "PAKLOADED", &size, small), nullptr) << "refused at once when sized";
  EXPECT_EQ(bkLoadPackageBkg(nullptr, "big", "PAKLOADED", nullptr, small), small);
  RunUntilEvents(1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_LOADBUFFERTOSMALL);
  // The loader frees only buffers it allocated itself; this one is still the caller's to free.
  EXPECT_EQ(bkIsHeapBlock(small), 1);
  bkHeapFree(small);

  // Only the next read fails. This load uses the loader's own buffer, which TearDown's heap check
  // expects to be freed.
  PLDVDFailNextReads(1);
  ASSERT_NE(bkLoadPackageBkg(nullptr, "big", "PAKLOADED", nullptr, nullptr), nullptr);
  RunUntilEvents(2);
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[1].result, (u32)EBBKGERROR_SYSTEMERROR);
}

// The child's bytes are already in memory, so nothing is read and no frame is run. The address
// returned points into the parent's data, and is valid only as long as the parent is open.
TEST_F(Loader, APackageInsideAnInMemoryParentIsReportedBeforeTheCallReturns) {
  std::vector<uint8_t> child = PackageOf("child", 700);
  std::vector<uint8_t> parent = qftools::BuildPackage("master", {{"child.gcp", child, {}}, {"x", Bytes("x"), {}}});
  _TBPackageIndex* master = bFixupPackage("master.gcp", 1, discfix::HeapCopy(parent), (int)parent.size());
  ASSERT_NE(master, nullptr);
  int size = 0;
  unsigned char* address = bkLoadPackageBkg(master, "child", "PAKLOADED", &size, nullptr);
  ASSERT_EQ(gEvents.size(), 1u) << "raised before the call returned";
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_NONE);
  EXPECT_EQ(gEvents[0].parm, "child");
  EXPECT_EQ(size, (int)child.size());
  ASSERT_NE(address, nullptr);
  EXPECT_GT(address, master->data.get());
  _TBPackageIndex* nested = (_TBPackageIndex*)address;
  EXPECT_TRUE(nested->id.loaded);
  EXPECT_NE(bFindIndexFile(nested, "data.bin"), nullptr) << "fixed up in place";
  // Closed here, before TearDown closes the parent that owns its memory, and so not added to
  // `opened`.
  bkClosePackage(nested);  // its memory is the parent's
  opened.push_back(master);
}

// Here the parent is open from disc without its data in memory, so the child is read into a buffer
// of its own and its event takes frames to arrive.
TEST_F(Loader, APackageInsideAnOpenParentIsReadFromTheParentsFile) {
  std::vector<uint8_t> child = PackageOf("child", 3000);
  Put("master.gcp", qftools::BuildPackage("master", {{"a", Pattern(77), {}}, {"child.gcp", child, {}}}));
  _TBPackageIndex* master = bkOpenPackage("master");
  ASSERT_NE(master, nullptr);
  unsigned char* buffer = bkLoadPackageBkg(master, "child", "PAKLOADED", nullptr, nullptr);
  ASSERT_NE(buffer, nullptr);
  // A name the parent lacks gives null and leaves the child's load undisturbed; its event is still
  // the first.
  EXPECT_EQ(bkLoadPackageBkg(master, "none", "PAKLOADED", nullptr, nullptr), nullptr);
  RunUntilEvents(1);
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].result, (u32)EBBKGERROR_NONE);
  EXPECT_EQ(gEvents[0].parm, "child");
  _TBPackageIndex* nested = (_TBPackageIndex*)buffer;
  unsigned char* data = bkLoadFileByCRC(nested, bkStringCRC("data.bin", 0), nullptr, nullptr, nullptr, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(memcmp(data, Pattern(3000).data(), 3000), 0);
  // The nested package goes first, so it is closed while its parent is still open.
  opened.push_back(nested);
  opened.push_back(master);
}

}  // namespace
