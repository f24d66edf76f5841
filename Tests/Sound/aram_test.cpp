// The auxiliary-RAM heaps and uploads.
#include <string.h>

#include "sound_support.h"

namespace {

using soundtest::SoundTest;

// The main heap's area: everything after the silence, less the 4 KB swap block taken at start.
int FreeNow() { return bkARAMHeapFreeSpace(nullptr); }

TEST_F(SoundTest, StartUpSplitsAuxiliaryRAMAndClearsTheSilence) {
  const std::string log = Log();
  EXPECT_NE(log.find("ARAM Initialised for 1048576 bytes [1 MB]\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Virtual memory not used\n"), std::string::npos);
  EXPECT_NE(log.find("Clearing first 256 bytes of ARAM to zero\n"), std::string::npos);
  EXPECT_NE(log.find("Cleared first 256 bytes of ARAM to zero\n"), std::string::npos);
  EXPECT_EQ(aramAddrSilence, 0u);
  EXPECT_EQ(aramHeap.aramAddr, 256u);
  EXPECT_EQ(aramHeap.aramSize, (1u << 20) - 256u);
  EXPECT_EQ(aramHeap.aramTotalAllocated, 4096) << "the swap block";
  // The full 1048576 bytes less the silence, the swap block and a further 32 that the free-space
  // figure holds back: 1044192.
  EXPECT_EQ(FreeNow(), (int)((1u << 20) - 256 - 4096 - 32));
}

TEST_F(SoundTest, AllocationRoundsToEightAndAnExactFitDoesNotSplit) {
  _TARAMBlock* a = bARAMHeapAlloc(1, 7);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 8u);
  EXPECT_EQ(a->flags, 7);
  EXPECT_EQ(a->used, 1);
  EXPECT_EQ(a->heap, &aramHeap);
  _TARAMBlock* b = bARAMHeapAlloc(100, 0);
  ASSERT_NE(b, nullptr);
  // The second block starts right after the rounded 8 bytes, so nothing is stored between the two
  // in auxiliary RAM itself.
  EXPECT_EQ(b->offset, a->offset + 8);
  EXPECT_EQ(b->size, 104u);
  bARAMHeapFree(a);
  // The freed 8 bytes are the first fit for 8 and are taken whole.
  _TARAMBlock* c = bARAMHeapAlloc(8, 0);
  EXPECT_EQ(c, a) << "the free descriptor itself is handed out";
  EXPECT_EQ(c->next, b);
  bARAMHeapFree(b);
  bARAMHeapFree(c);
}

TEST_F(SoundTest, FreeingThreeBlocksOfAFullSubHeapInTheOrderACBLeavesOneRoot) {
  _TBARAMHeap* heap = bkARAMCreateHeap(3 * 1024);
  ASSERT_NE(heap, nullptr);
  // bARAMHeapAlloc takes no heap argument and draws on the active heap, so this comes before the
  // three allocations, which fill the 3072 bytes exactly.
  bkARAMSetActiveHeap(heap);
  _TARAMBlock* a = bARAMHeapAlloc(1024, 0);
  _TARAMBlock* b = bARAMHeapAlloc(1024, 0);
  _TARAMBlock* c = bARAMHeapAlloc(1024, 0);
  ASSERT_TRUE(a && b && c);
  int largest = -1;
  bkARAMHeapFreeSpace(&largest);
  EXPECT_EQ(largest, 0) << "no free block";
  EXPECT_EQ(bARAMHeapAlloc(8, 0), nullptr);
  EXPECT_NE(Log().find("bARAMHeapAlloc: Out of memory (wanted 8 bytes)\n"), std::string::npos);
  // Free space is reported 32 below the real figure, so a full heap shows 0 - 32 = -32, and a
  // request for 8 lacks 8 + 32 = 40.
  EXPECT_NE(Log().find("bARAMHeapAlloc: (only -32 bytes available: 40 more required) ***\n"), std::string::npos);
  bARAMHeapFree(a);
  // Blocks a and c are not neighbours, so two separate free blocks exist until b goes; freeing b
  // then has to merge with both sides.
  bARAMHeapFree(c);
  bARAMHeapFree(b);
  _TARAMBlock* root = heap->aramRootBlock;
  EXPECT_EQ(root->next, root) << "one block in the address ring";
  EXPECT_EQ(root->used, 0);
  EXPECT_EQ(root->size, 3u * 1024u);
  // The free and used lists are rings with a sentinel in the heap record: the one free block
  // points back to its sentinel, and the empty used list points to itself.
  EXPECT_EQ(heap->aramFreeRoot.typeNext, root);
  EXPECT_EQ(root->typeNext, &heap->aramFreeRoot);
  EXPECT_EQ(heap->aramUsedRoot.typeNext, &heap->aramUsedRoot);
  EXPECT_EQ(heap->aramPeakTotalAllocated, 3 * 1024);
  bkARAMSetActiveHeap(nullptr);
  bkARAMDeleteHeap(heap);
}

TEST_F(SoundTest, ASubHeapTakesItsSizeFromTheMainHeapUntilDeleted) {
  const int before = FreeNow();
  _TBARAMHeap* heap = bkARAMCreateHeap(64 * 1024);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(bkARAMGetActiveHeap(), &aramHeap) << "creation does not activate it";
  EXPECT_EQ(FreeNow(), before - 64 * 1024);
  EXPECT_EQ(aramHeap.prev, heap) << "linked at the end of the ring";
  EXPECT_EQ(heap->next, &aramHeap);
  bkARAMSetActiveHeap(heap);
  _TARAMBlock* inside = bARAMHeapAlloc(1000, 0);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->heap, heap);
  // Offsets in a sub-heap are not counted from its own start; they lie within the range of the
  // block it took from the main heap.
  EXPECT_GE(inside->offset, heap->primaryHeapBlock->offset);
  EXPECT_LT(inside->offset, heap->primaryHeapBlock->offset + (int)heap->primaryHeapBlock->size);
  bkARAMSetActiveHeap(nullptr);
  // Freed into its own heap whichever heap is active.
  bARAMHeapFree(inside);
  EXPECT_EQ(heap->aramTotalAllocated, 0);
  EXPECT_EQ(bkARAMGetActiveHeap(), &aramHeap);
  bkARAMSetActiveHeap(heap);
  bkARAMDeleteHeap(heap);
  EXPECT_EQ(bkARAMGetActiveHeap(), &aramHeap) << "the main heap takes over from a deleted active heap";
  EXPECT_EQ(FreeNow(), before);
  EXPECT_EQ(aramHeap.next, &aramHeap);
  const std::string log = Log();
  // The peak was 1000 bytes and whole kilobytes are printed: 1000 / 1024 gives 0.
  EXPECT_NE(log.find("nARAM Heap is clean (usage peaked at 0 Kb).\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Shutting down ARAM subheap 0x"), std::string::npos);
  EXPECT_EQ(bkARAMCreateHeap(2u << 20), nullptr) << "larger than the main heap";
  EXPECT_EQ(FreeNow(), before);
}

TEST_F(SoundTest, ShutdownReportsLeaksAndTheCleanHeap) {
  _TARAMBlock* leak = bARAMHeapAlloc(2048, 0);
  ASSERT_NE(leak, nullptr);
  char line[64];
  // The offset is known only at run time, so the expected leak line is built here, with the size
  // padded to eight columns.
  snprintf(line, sizeof line, "0x%08x, %8d bytes\n", (unsigned)leak->offset, 2048);
  bkShutdown();
  std::string log = Log();
  EXPECT_NE(log.find("\nARAM Memory leaks detected!\n"), std::string::npos) << log;
  EXPECT_NE(log.find(line), std::string::npos);
  // 4096 for the swap block plus 2048 leaked is 6144 bytes, or 6 Kb. After the restart the swap
  // block alone gives 4 Kb and is not reported as a leak.
  EXPECT_NE(log.find("nARAM Heap usage peaked at 6 Kb.\n"), std::string::npos);
  EXPECT_NE(log.find("Shutting down ARAM\n"), std::string::npos);
  ASSERT_EQ(bkInit(nullptr, 16u << 20, InitFlags()), 1);
  bkShutdown();
  log = Log();
  EXPECT_NE(log.find("nARAM Heap is clean (usage peaked at 4 Kb).\n"), std::string::npos) << log;
  ASSERT_EQ(bkInit(nullptr, 16u << 20, InitFlags()), 1);
}

// The context points to two ints: the number of calls, then the data of the latest call.
void CountEvent(const char*, const char*, void* data, void* context) {
  int* count = (int*)context;
  ++count[0];
  count[1] = (int)(intptr_t)data;
}

TEST_F(SoundTest, AnUploadRaisesItsEventOnceOnTheNextCollectionAndHoldsItsPackage) {
  int seen[2] = {0, 0};
  bkCreateEvent("_TestDMA");
  _TBEventClient* client = bkTrapEventCallback("_TestDMA", CountEvent, seen);
  _TARAMBlock* block = bARAMHeapAlloc(64, 0);
  u8* buffer = discfix::HeapCopy(std::vector<uint8_t>(64, 0x5A));
  // A package not held in memory: its record is the package system's and must survive.
  _TBPackageIndex* index = (_TBPackageIndex*)bkHeapAlloc(sizeof(_TBPackageIndex), "Test", 0, 0x2001);
  memset(index, 0, sizeof *index);
  // Holding completions keeps the transfer in flight, so the state before it finishes can be
  // checked.
  PLARQHoldCompletions(1);
  // Offset 0 with size 0 sends the whole block, which the check of byte 63 below confirms. The
  // package's use count rises here and falls when bUpdateARAM collects the finished request.
  ASSERT_EQ(bkARAMUpload(buffer, block, "_TestDMA", 0, 0, index, 0, (void*)(intptr_t)77), 1);
  EXPECT_EQ(index->noofFilesUsingDMA, 1);
  EXPECT_EQ(bUpdateARAM(), 1) << "still in flight";
  EXPECT_EQ(seen[0], 0);
  PLARQHoldCompletions(0);
  EXPECT_EQ(seen[0], 0) << "completion only marks the request";
  EXPECT_EQ(bUpdateARAM(), 0);
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 77);
  EXPECT_EQ(index->noofFilesUsingDMA, 0);
  EXPECT_EQ(bkIsHeapBlock(index), 1) << "the index is left to its owner";
  EXPECT_EQ(bUpdateARAM(), 0);
  EXPECT_EQ(seen[0], 1) << "raised once";
  EXPECT_EQ(PLARHostAddress((u32)block->offset, 64)[63], 0x5A);
  bkHeapFree(index);
  bkHeapFree(buffer);
  bARAMHeapFree(block);
  bkDeleteEventClient(client);
  bkDeleteEvent("_TestDMA");
}

TEST_F(SoundTest, UploadsOutsideTheirBlockOrWithoutOneAreRefused) {
  _TARAMBlock* block = bARAMHeapAlloc(64, 0);
  u8* buffer = discfix::HeapCopy(std::vector<uint8_t>(128, 1));
  // Logging has to be on before the refused calls, or finding no ARQPostRequest entry would prove
  // nothing.
  PLSoundLogEnable(1);
  struct Case {
    const char* name;
    _TARAMBlock* block;
    int offset, size;
  } cases[] = {{"no block", nullptr, 0, 0},
               {"past the end", block, 32, 64},
               {"whole block from an offset", block, 8, 0},
               {"negative offset", block, -8, 16},
               {"negative size", block, 0, -8}};
  // Size 0 stands for all 64 bytes, so from offset 8 it would end at 72. Offset -8 with 16 bytes
  // ends at 8 and would pass a check of the end alone, so the start matters too.
  for (const Case& c : cases) {
    EXPECT_EQ(bkARAMUpload(buffer, c.block, nullptr, c.offset, c.size, nullptr, 0, nullptr), 0) << c.name;
  }
  EXPECT_EQ(PLSoundLogFind("ARQPostRequest", 0), -1) << "nothing posted";
  EXPECT_NE(Log().find("bkARAMUpload: 64 bytes at offset 32 do not fit the block of 64 bytes; refused\n"),
            std::string::npos);
  EXPECT_EQ(bkARAMUpload(buffer, block, nullptr, 32, 32, nullptr, 1, nullptr), 1) << "the last 32 bytes fit";
  EXPECT_GE(PLSoundLogFind("ARQPostRequest(0, 0, 1, ", 0), 0) << "high priority";
  // The request is collected before its source buffer and target block are freed.
  EXPECT_EQ(bUpdateARAM(), 0);
  bkHeapFree(buffer);
  bARAMHeapFree(block);
}

TEST_F(SoundTest, HeldTransfersCompleteHighPriorityFirstThenInOrder) {
  std::vector<int> order;
  // The completion callback captures nothing, so that it converts to a plain function pointer; it
  // reaches the local vector through this static pointer.
  static std::vector<int>* sOrder;
  sOrder = &order;
  ARQRequest r[3];
  u8* buffer = discfix::HeapCopy(std::vector<uint8_t>(32, 0));
  PLARQHoldCompletions(1);
  auto done = [](ARQRequest* q) { sOrder->push_back((int)q->owner); };
  // The owner values 1, 2 and 3 serve as labels. All three transfers share one target address,
  // since only their order is checked.
  ARQPostRequest(&r[0], 1, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, PL_ADDR32(buffer), 0x1000, 32, done);
  ARQPostRequest(&r[1], 2, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, PL_ADDR32(buffer), 0x1000, 32, done);
  ARQPostRequest(&r[2], 3, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, PL_ADDR32(buffer), 0x1000, 32, done);
  EXPECT_EQ(PLARQPending(), 3u);
  PLARQCompleteAll();
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
  bkHeapFree(buffer);
}

// Runs the same fixture with 16 MB of auxiliary RAM and flags that include bit 0x80, which turns
// on the virtual-memory split.
class VirtualMemoryTest : public SoundTest {
  unsigned int InitFlags() const override { return 0x80000284u; }
  unsigned int ARAMSize() const override { return 16u << 20; }
};

TEST_F(VirtualMemoryTest, Flag80GivesEightMegabytesToVirtualMemory) {
  const std::string log = Log();
  EXPECT_NE(log.find("ARAM Initialised for 16777216 bytes [16 MB]\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Virtual memory uses 8388608 bytes of ARAM [and 2097152 bytes main RAM]\n"), std::string::npos);
  EXPECT_NE(log.find("ARAM left for sound 8388608 bytes [8 MB]\n"), std::string::npos);
  // Virtual memory takes the low 8 MB, so the silence moves from 0 to 0x800000 and the heap starts
  // 256 bytes later, at 0x800100.
  EXPECT_EQ(aramAddrSilence, 0x800000u);
  EXPECT_EQ(aramHeap.aramAddr, 0x800100u);
  EXPECT_EQ(aramVM, 0x7E000000u);
}

}  // namespace
