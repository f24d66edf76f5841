// Start and shutdown of the region, the leak report, bad frees, out of memory, operator new and
// delete, and the stop when the C library's allocator would be reached.
#include <stdio.h>
#include <string.h>
#include <sys/single_threaded.h>

#include <utility>

#include "bKernel/kernel.h"
#include "heap_support.h"

namespace {

std::string Hex(const void* p) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", PL_ADDR32(p));
  return text;
}

TEST_F(HeapTest, LeakReportListsEveryBlockStillInUse) {
  char* text = (char*)bkHeapAlloc(11, "File", 0, 0x2006);
  memcpy(text, "hello\tworld", 11);
  bkHeapGroupPush("Level");
  char* object = new ("File", 0, 0x1001) char[40];
  bkHeapGroupPop();
  memset(object, 'A', 40);
  void* untagged = bkHeapAlloc(0, "File", 0, 0x0003);
  void* freed = bkHeapAlloc(10, "File", 0, 0x2006);
  bkHeapFree(freed);

  testing::internal::CaptureStderr();
  bkHeapReportLeaks();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ("\n " + Hex(text) + ",       32 bytes [Default Malloc in bKernel] 'hello.world'\n" + "\n " + Hex(object) +
                ",       64 bytes [Level New in User] '" + std::string(32, 'A') + "'\n" + "\n " + Hex(untagged) +
                ",        0 bytes [Default  in bDisplay] ''\n",
            log);
}

// The report walks the blocks in ascending address order, whichever end of the heap each came from
// and in whatever order they were taken.
TEST_F(HeapTest, LeakReportListsBlocksFromBothEndsInAddressOrder) {
  bkHeapSetLargeBlockThreshold(0);
  char* top = (char*)bkHeapAlloc(3, "File", 0, 0x2006);
  memcpy(top, "top", 3);
  bkHeapSetLargeBlockThreshold(0x100000);
  char* low = (char*)bkHeapAlloc(3, "File", 0, 0x2006);
  memcpy(low, "low", 3);
  char* gone = (char*)bkHeapAlloc(3, "File", 0, 0x2006);
  char* mid = (char*)bkHeapAlloc(3, "File", 0, 0x2006);
  memcpy(mid, "mid", 3);
  bkHeapFree(gone);

  testing::internal::CaptureStderr();
  bkHeapReportLeaks();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ("\n " + Hex(low) + ",       32 bytes [Default Malloc in bKernel] 'low'\n" + "\n " + Hex(mid) +
                ",       32 bytes [Default Malloc in bKernel] 'mid'\n" + "\n " + Hex(top) +
                ",       32 bytes [Default Malloc in bKernel] 'top'\n",
            log);
}

// Only a block of the heap's own address ring counts: a header left inside another block, by a merge
// or by a reset, is no block, even where its links still agree with the stale headers around it.
TEST_F(HeapTest, IsHeapBlockAnswersOnlyForTheHeapsOwnBlocks) {
  static u8 outside[64];
  const struct {
    const char* name;
    u8* (*make)();
    int expected;
  } cases[] = {
      {"a block in use", [] { return (u8*)bkHeapAlloc(100, "File", 0, 0x2001); }, 1},
      {"an aligned block in use", [] { return (u8*)bkHeapAllocEx(100, "File", 0, 0x2001, "G", 256); }, 1},
      {"a block from the top in use",
       [] {
         bkHeapSetLargeBlockThreshold(0);
         return (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
       },
       1},
      {"a freed block between two in use",
       [] {
         bkHeapAlloc(100, "File", 0, 0x2001);
         u8* b = (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapFree(b);
         return b;
       },
       -1},
      {"a freed block merged into the free one below it",
       [] {
         bkHeapAlloc(100, "File", 0, 0x2001);
         u8* b = (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
         u8* c = (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapFree(b);
         bkHeapFree(c);
         return c;
       },
       0},
      {"a block in use between two others in use when the heap was reset",
       [] {
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         u8* b = (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapReset();
         return b;
       },
       0},
      {"such a block once a new block in use covers it",
       [] {
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         u8* b = (u8*)bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapAlloc(100, "File", 0, 0x2001);
         bkHeapReset();
         bkHeapAlloc(1000, "File", 0, 0x2001);
         return b;
       },
       0},
      {"memory outside the heap", [] { return outside + 32; }, 0},
  };
  for (const auto& c : cases) {
    bkHeapReset();
    u8* p = c.make();
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_EQ(c.expected, bkIsHeapBlock(p)) << c.name;
    EXPECT_HEAP_VALID() << c.name;
  }
}

TEST_F(HeapTest, OutOfMemoryReturnsNullWithTheMessage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(nullptr, bkHeapAlloc(kHeapSize, "Game.cpp", 42, 0x2001));
  EXPECT_EQ(nullptr, bkHeapAlloc(0xFFFFFFF0u, "Game.cpp", 43, 0x2001));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Game.cpp(42) : bkHeapAllocDebug: Out of memory (wanted 262144 bytes)\n"))
      << log;
  EXPECT_NE(std::string::npos, log.find("Game.cpp(43) : bkHeapAllocDebug: Out of memory")) << log;
  EXPECT_EQ(1, FreeBlocks());
  EXPECT_NE(nullptr, bkHeapAlloc(kHeapSize - 64, "Game.cpp", 44, 0x2001));  // exactly the whole heap
  EXPECT_EQ(0, FreeBlocks());
}

TEST_F(HeapTest, DoubleFreeIsLoggedAndLeavesTheListsUntouched) {
  void* a = bkHeapAlloc(100, "File", 0, 0x2001);
  void* b = bkHeapAlloc(100, "File", 0, 0x2001);
  void* c = bkHeapAlloc(100, "File", 0, 0x2001);
  bkHeapFree(b);
  bkHeapFree(a);  // b's header now lies inside the free block that starts at a
  const std::vector<HeaderView> before = AddressList();
  const int freeBefore = bkHeapFreeSpace();

  testing::internal::CaptureStderr();
  bkHeapFree(a);
  bkHeapFree(b);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("bkHeapFree: block " + Hex(a) + " is not in use\n")) << log;
  EXPECT_NE(std::string::npos, log.find("bkHeapFree: block " + Hex(b) + " is not in use\n")) << log;
  EXPECT_EQ(before.size(), AddressList().size());
  EXPECT_EQ(freeBefore, bkHeapFreeSpace());
  EXPECT_EQ(-1, bkIsHeapBlock(a));
  EXPECT_EQ(1, bkIsHeapBlock(c));
  EXPECT_HEAP_VALID();
}

TEST_F(HeapTest, PointerIntoTheMiddleOfABlockIsRefused) {
  u8* a = (u8*)bkHeapAlloc(200, "File", 0, 0x2001);
  memset(a, 0, 200);
  testing::internal::CaptureStderr();
  bkHeapFree(a + 64);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("is not a heap block")) << log;
  EXPECT_EQ(1, bkIsHeapBlock(a));
  EXPECT_EQ(0, bkIsHeapBlock(a + 64));
  EXPECT_EQ(0u, bkHeapGetBlockSize(a + 64));
}

// Frees that the free's common case must leave to the full checks, or serve as they would: each
// made once while the heap has no pool, where bkHeapFree's common case looks first, and once with a
// pool's slot in use, where every free takes the full checks. The log and the blocks must be the
// same either way.
struct FreeCase {
  const char* name;
  u8* (*make)();    // builds the blocks over an empty heap and returns the pointer to free
  const char* log;  // what the free logs, "" for a block it frees
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

u8* HeapAlloc(unsigned size) { return (u8*)bkHeapAlloc(size, "File", 0, 0x2001); }
u8* TopAlloc(unsigned size) {
  bkHeapSetLargeBlockThreshold(0);
  u8* p = HeapAlloc(size);
  bkHeapSetLargeBlockThreshold(0x100000);
  return p;
}

// A header written into the data of a block at the heap's top, 256 bytes into it, reaching to the
// region's end with extra bytes more; the pointer after it is returned.
u8* ForgedHeader(int offsetSkew, int extra) {
  u8* data = TopAlloc(1000);
  _TBHeapBlock* h = (_TBHeapBlock*)(data + 256);
  u8* end = bHeap.heapBase + bHeap.heapSize;
  memset(h, 0, sizeof *h);
  h->offset = (u32)((u8*)h - bHeap.heapBase) + offsetSkew;
  h->size = (u32)(end - (u8*)h) + extra;
  h->used = 1;
  h->marker = BHEAP_BLOCK_MARKER;
  return (u8*)(h + 1);
}

struct Outcome {
  std::string log;
  std::vector<std::pair<u8*, int>> blocks;  // each block's header and whether it is in use
  std::string problems;
};

class HeapFreeCases : public HeapTest, public ::testing::WithParamInterface<FreeCase> {
 protected:
  Outcome Free() {
    u8* p = GetParam().make();
    testing::internal::CaptureStderr();
    bkHeapFree(p);
    Outcome o{testing::internal::GetCapturedStderr(), {}, HeapProblems()};
    for (const HeaderView& v : AddressList()) o.blocks.push_back({v.addr, v.used});
    return o;
  }
};

TEST_P(HeapFreeCases, CommonCaseDecidesAsTheFullChecks) {
  // Once the process has started a thread, every free takes the lock and the full checks.
  if (!__libc_single_threaded) GTEST_SKIP() << "the common case runs only in a process of one thread";
  const Outcome plain = Free();
  bShutdownHeap();
  ASSERT_EQ(1, bInitHeap(base_, kHeapSize));
  bkHeapEnablePooling(1);
  static u8 poolMemory[64];
  ASSERT_NE(nullptr, bHeapCreatePool(sizeof poolMemory, poolMemory));
  const Outcome checked = Free();
  EXPECT_EQ("", plain.problems);
  EXPECT_EQ(checked.log, plain.log);
  EXPECT_EQ(checked.blocks, plain.blocks);
  const std::string want = GetParam().log;
  if (want.empty())
    EXPECT_EQ("", plain.log);
  else
    EXPECT_NE(std::string::npos, plain.log.find(want)) << plain.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeapFreeCases,
    ::testing::Values(FreeCase{"LowestBlock", [] { return HeapAlloc(100); }, ""},
                      FreeCase{"ZeroByteBlockAtTheRegionsEnd", [] { return TopAlloc(0); }, ""},
                      FreeCase{"AlignedBlock",
                               [] { return (u8*)bkHeapAllocEx(100, "File", 0, 0x2001, "Default", 128); }, ""},
                      FreeCase{"BelowTheLowestBlocksData",
                               [] {
                                 HeapAlloc(100);
                                 return bHeap.heapBase + 32;
                               },
                               "is not a heap block"},
                      FreeCase{"BlockAlreadyFree",
                               [] {
                                 u8* a = HeapAlloc(100);
                                 HeapAlloc(100);
                                 bkHeapFree(a);
                                 return a;
                               },
                               "is not in use"},
                      FreeCase{"HeaderReachingPastTheRegionsEnd", [] { return ForgedHeader(0, 32); },
                               "is not a heap block"},
                      FreeCase{"HeaderWithAnotherPlacesOffset", [] { return ForgedHeader(32, 0); },
                               "is not a heap block"},
                      FreeCase{"HeaderOfASizeNotAMultipleOf32", [] { return ForgedHeader(0, -16); },
                               "is not a heap block"}),
    [](const ::testing::TestParamInfo<FreeCase>& i) { return std::string(i.param.name); });

struct Counted {
  static int alive;
  int value = 7;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

TEST_F(HeapTest, DeleteReturnsEngineObjectsToTheHeapAndHostObjectsToTheHost) {
  const int blocks = bHeap.blocksAllocated;
  Counted* engine = BNEW(0x1001) Counted;
  Counted* many = new ("File", 0, 0x1001) Counted[3];
  EXPECT_EQ(blocks + 2, bHeap.blocksAllocated);
  EXPECT_EQ(1, bkIsHeapBlock(engine));
  EXPECT_EQ(4, Counted::alive);
  delete engine;
  delete[] many;
  EXPECT_EQ(0, Counted::alive);
  EXPECT_EQ(blocks, bHeap.blocksAllocated);

  Counted* host = new Counted;
  EXPECT_EQ(0, bkIsHeapBlock(host));
  EXPECT_EQ(blocks, bHeap.blocksAllocated);
  delete host;
  std::vector<int> hostVector(100, 1);  // the host's containers keep the host allocator
  EXPECT_EQ(blocks, bHeap.blocksAllocated);
}

TEST_F(HeapTest, TaggedNewReturnsNullWithoutConstructingWhenOutOfMemory) {
  struct Big {
    char bytes[512 * 1024];
    Big() { bytes[0] = 1; }
  };
  testing::internal::CaptureStderr();
  Big* big = BNEW(0x1001) Big;
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(nullptr, big);
}

TEST(HeapRegion, StartsAtAGivenBaseInsideTheArenaOnly) {
  u8* lo = (u8*)OSGetArenaLo();
  u8* hi = (u8*)OSGetArenaHi();
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, bInitHeap(hi - 4096, 8192));
  EXPECT_EQ(0, bInitHeap(nullptr, (unsigned)(hi - lo) + 32));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Unable to allocate memory of 8192 bytes from specified base")) << log;
  EXPECT_NE(std::string::npos, log.find("Unable to allocate aligned memory of")) << log;
  EXPECT_EQ(0, bHeap.heapSize);
  EXPECT_EQ(lo, OSGetArenaLo());  // a failed start leaves the arena as it was
}

TEST(HeapRegion, WholeArenaFlagTakesAllBut1024BytesAndGivesItBack) {
  u8* lo = (u8*)OSGetArenaLo();
  u8* hi = (u8*)OSGetArenaHi();
  const u32 savedFlags = bBkInitFlags;
  bBkInitFlags = BKINITFLAG_WHOLEARENA;
  testing::internal::CaptureStderr();
  ASSERT_EQ(1, bInitHeap(nullptr, 4096));
  std::string log = testing::internal::GetCapturedStderr();
  bBkInitFlags = savedFlags;
  EXPECT_EQ((int)(hi - lo - 1024), bHeap.heapSize);
  EXPECT_EQ(lo, bHeap.heapBase);
  EXPECT_EQ(1, bHeap.dynamicHeap);
  EXPECT_EQ(OSGetArenaHi(), OSGetArenaLo());  // the arena is used up
  EXPECT_EQ(1024, bkGetSystemFreeMemory());   // the rest is the OS heap
  EXPECT_NE(std::string::npos, log.find("Allocating from " + Hex(lo) + " [0]\n")) << log;
  EXPECT_EQ(0, bInitHeap(nullptr, 4096));  // already running
  EXPECT_EQ("", HeapProblems());
  bShutdownHeap();
  EXPECT_EQ(lo, OSGetArenaLo());
  EXPECT_EQ(hi, OSGetArenaHi());
}

TEST(HeapRegion, FreeingAfterShutdownDoesNothing) {
  u8* base = (u8*)OSGetArenaLo() + 8192;
  ASSERT_EQ(1, bInitHeap(base, 64 * 1024));
  void* p = bkHeapAlloc(100, "File", 0, 0x2001);
  Counted* object = BNEW(0x1001) Counted;
  bShutdownHeap();
  bkHeapFree(p);
  operator delete(object);
  EXPECT_EQ(nullptr, bkHeapRealloc(p, 200));
  bkHeapReportLeaks();
  EXPECT_EQ(0, bHeap.heapSize);
  --Counted::alive;
}

TEST(HeapRegionDeathTest, AllocatingWithoutAHeapStopsWithTheLibraryError) {
  ASSERT_EQ(0, bHeap.heapSize);
  EXPECT_DEATH(bkMalloc(10), "\\*\\*\\* Library error \\*\\*\\*\nAn external call has been made to 'malloc'");
}

TEST(HeapRegionDeathTest, ForcingTheSystemHeapStops) {
  EXPECT_DEATH(
      {
        bInitHeap((u8*)OSGetArenaLo() + 4096, 64 * 1024);
        bHeap.forceUseSystemHeap = 1;
        bkHeapAlloc(10, "File", 0, 0x2001);
      },
      "An external call has been made to 'malloc'");
}

TEST(HeapRegionDeathTest, FreeingAPointerFromOutsideTheArenaStops) {
  static int notFromTheHeap[4];
  EXPECT_DEATH(
      {
        bInitHeap((u8*)OSGetArenaLo() + 4096, 64 * 1024);
        bkFree(&notFromTheHeap[2]);
      },
      "An external call has been made to 'free'");
}

#if defined(__SANITIZE_ADDRESS__)
// Overruns inside the heap are caught as the host allocator's would be.
TEST(HeapRegionDeathTest, OverrunIntoTheNextHeaderIsCaught) {
  EXPECT_DEATH(
      {
        bInitHeap((u8*)OSGetArenaLo() + 4096, 64 * 1024);
        volatile u8* p = (u8*)bkHeapAlloc(40, "File", 0, 0x2001);
        p[40] = 1;
      },
      "use-after-poison");
}

TEST(HeapRegionDeathTest, UseAfterFreeIsCaught) {
  EXPECT_DEATH(
      {
        bInitHeap((u8*)OSGetArenaLo() + 4096, 64 * 1024);
        volatile u8* p = (u8*)bkHeapAlloc(40, "File", 0, 0x2001);
        bkHeapFree((void*)p);
        (void)p[0];
      },
      "use-after-poison");
}

TEST(HeapRegionDeathTest, PoolTailIsPoisoned) {
  EXPECT_DEATH(
      {
        bInitHeap((u8*)OSGetArenaLo() + 4096, 64 * 1024);
        bkHeapEnablePooling(1);
        bkHeapActivatePool(bHeapCreatePool(1024, nullptr));
        volatile u8* p = (u8*)bkHeapAlloc(40, "File", 0, 0x2001);
        p[64] = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
