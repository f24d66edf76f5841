// Bump pools: allocation, emptying, overflow, resizing, finalising, the slot table.
#include "heap_support.h"

namespace {

// Checks bump pools of the engine heap by reading their fields after each call. Most tests take a
// pool from ActivePool, so that later Alloc calls are served by it while it has room and by the
// heap's blocks otherwise. The two are told apart by address and by blocksAllocated, which a pool
// allocation leaves alone. A pool only counts its live allocations, so the pointers expected
// depend on the order of the calls.
void* Alloc(unsigned size) { return bkHeapAlloc(size, "File", 0, 0x2001); }

class HeapPoolTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    bkHeapEnablePooling(1);
  }
  // A pool whose memory the heap allocated, made active.
  _TBHeapPool* ActivePool(unsigned size) {
    _TBHeapPool* pool = bHeapCreatePool(size, nullptr);
    EXPECT_NE(nullptr, pool);
    if (pool) bkHeapActivatePool(pool);
    return pool;
  }
  // The heap block that holds the pool's memory.
  HeaderView PoolBlock(_TBHeapPool* pool) { return ViewOf(pool->base); }
};

// Runs on HeapTest itself because HeapPoolTest would turn pooling on. bkHeapEnablePooling returns
// the state before the call, 0 here.
TEST_F(HeapTest, PoolsNeedPoolingOn) {
  EXPECT_EQ(nullptr, bHeapCreatePool(1024, nullptr));
  EXPECT_EQ(0, bkHeapEnablePooling(0));
}

TEST_F(HeapPoolTest, AllocationsAreCarvedOneAfterAnotherWithoutHeaders) {
  _TBHeapPool* pool = ActivePool(4096);
  const int blocks = bHeap.blocksAllocated;
  u8* a = (u8*)Alloc(10);
  u8* b = (u8*)Alloc(50);
  EXPECT_EQ(pool->base, a);
  EXPECT_EQ(a + 32, b);
  EXPECT_EQ(b, pool->prevPtr);
  // Sizes round up to multiples of 32: 10 takes 32 bytes and 50 takes 64, so ptr ends 96 bytes
  // above base.
  EXPECT_EQ(b + 64, pool->ptr);
  EXPECT_EQ(2, pool->noofAllocs);
  EXPECT_EQ(blocks, bHeap.blocksAllocated);
  memset(a, 1, 10);
  memset(b, 2, 50);
  // Aligned requests start strictly above the next free byte, on the alignment.
  u8* c = (u8*)bkHeapAllocEx(16, "File", 0, 0x2001, "Default", 64);
  EXPECT_EQ(0u, (uintptr_t)c % 64);
  EXPECT_GT(c, b + 64);
  EXPECT_LT(c, pool->end);
}

TEST_F(HeapPoolTest, PoolIsEmptyAgainOnceEveryAllocationIsFreed) {
  _TBHeapPool* pool = ActivePool(4096);
  void* a = Alloc(100);
  void* b = Alloc(100);
  bkHeapFree(a);
  // One allocation is still live, so ptr stays put; the space comes back when the count reaches 0.
  EXPECT_NE(pool->base, pool->ptr);
  bkHeapFree(b);
  EXPECT_EQ(0, pool->noofAllocs);
  EXPECT_EQ(pool->base, pool->ptr);
  EXPECT_EQ(pool->base, pool->prevPtr);
  EXPECT_EQ(0, pool->peakAllocs);
  EXPECT_EQ(pool->base, Alloc(20));
}

TEST_F(HeapPoolTest, FreeingMoreThanWasMadeIsLoggedAndIgnored) {
  _TBHeapPool* pool = ActivePool(1024);
  void* a = Alloc(10);
  bkHeapFree(a);
  testing::internal::CaptureStderr();
  bkHeapFree(a);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("is not in use")) << log;
  EXPECT_EQ(0, pool->noofAllocs);
  // a is the pool's base, which is also the data address of the pool's heap block. A second free
  // taken for that block's would release the memory under the pool.
  EXPECT_EQ(1, PoolBlock(pool).used);
}

// Memory that the caller gives a pool may be a heap block of its own: while the pool holds it, a free
// of its start is a pool allocation's, which the idle pool refuses, and the block stays in use.
TEST_F(HeapPoolTest, FreeOfAPoolsMemoryIsThePoolsEvenWhereItIsABlock) {
  u8* block = (u8*)Alloc(256);
  _TBHeapPool* pool = bHeapCreatePool(256, block);
  ASSERT_NE(nullptr, pool);
  testing::internal::CaptureStderr();
  bkHeapFree(block);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("pool allocation")) << log;
  EXPECT_EQ(1, bkIsHeapBlock(block));
  // Once the pool is gone its slot no longer claims the address, so the same bkHeapFree call now
  // reaches the block.
  bkHeapFreePool(pool);
  EXPECT_EQ(1, bkIsHeapBlock(block));
  bkHeapFree(block);
  EXPECT_EQ(1, FreeBlocks());
}

TEST_F(HeapPoolTest, RequestThatDoesNotFitGoesToTheHeap) {
  _TBHeapPool* pool = ActivePool(256);
  void* a = Alloc(200);
  EXPECT_EQ(pool->base, a);
  const int blocks = bHeap.blocksAllocated;
  void* b = Alloc(100);
  EXPECT_TRUE((u8*)b < pool->base || (u8*)b >= pool->end);
  EXPECT_EQ(blocks + 1, bHeap.blocksAllocated);
  // 200 rounds to 224 and leaves 32 of the 256 bytes, too few for the 128 that 100 rounds to.
  // overflowBytes counts the rounded size.
  EXPECT_EQ(128, pool->overflowBytes);
  bkHeapFree(b);
  EXPECT_EQ(blocks, bHeap.blocksAllocated);
  EXPECT_EQ(1, pool->noofAllocs);
}

TEST_F(HeapPoolTest, LastAllocationGrowsInPlaceWhileThePoolHasRoom) {
  _TBHeapPool* pool = ActivePool(4096);
  // Keeps b off the pool's base, since the allocation at the base is moved on a resize, not grown
  // in place.
  Alloc(10);
  u8* b = (u8*)Alloc(10);
  memset(b, 0x33, 10);
  EXPECT_EQ(b, bkHeapRealloc(b, 200));
  EXPECT_EQ(b + 224, pool->ptr);
  EXPECT_EQ(0x33, b[9]);
  memset(b, 0x44, 200);
  EXPECT_EQ(b, bkHeapRealloc(b, 40));
  EXPECT_EQ(b + 64, pool->ptr);
}

// The pool's first allocation lies at the base of the pool's own heap block; resizing it must move it,
// never resize the pool's block.
TEST_F(HeapPoolTest, FirstAllocationIsCopiedOutNotResizedWithThePoolsBlock) {
  for (unsigned newSize : {100u, 2000u}) {  // the copy fits in the pool, or goes to the heap
    _TBHeapPool* pool = ActivePool(1024);
    const HeaderView before = PoolBlock(pool);
    u8* end = pool->end;
    u8* a = (u8*)Alloc(40);
    ASSERT_EQ(pool->base, a);
    for (int i = 0; i < 40; ++i) a[i] = (u8)i;
    u8* q = (u8*)bkHeapRealloc(a, newSize);
    ASSERT_NE(nullptr, q);
    EXPECT_NE(a, q);
    for (int i = 0; i < 40; ++i) ASSERT_EQ((u8)i, q[i]);
    EXPECT_EQ(before.size, PoolBlock(pool).size);
    EXPECT_EQ(end, pool->end);
    // For 100 the copy takes 128 bytes of the pool and is its one live allocation; for 2000 it is
    // a heap block, so the pool ends empty.
    EXPECT_EQ(newSize <= 512 ? 1 : 0, pool->noofAllocs);  // the old allocation is released
    EXPECT_HEAP_VALID();
    bkHeapFree(q);
    bkHeapDeactivatePool(pool, 0);
    bkHeapFreePool(pool);
    EXPECT_EQ(1, FreeBlocks());
  }
}

TEST_F(HeapPoolTest, EarlierAllocationIsCopiedOut) {
  _TBHeapPool* pool = ActivePool(4096);
  u8* a = (u8*)Alloc(40);
  u8* b = (u8*)Alloc(40);
  u8* c = (u8*)Alloc(40);
  memset(b, 0x5C, 40);
  memset(c, 0x6D, 40);
  // c lies right above b, so growing b in place would overwrite it.
  u8* q = (u8*)bkHeapRealloc(b, 300);
  ASSERT_NE(nullptr, q);
  EXPECT_NE(b, q);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(0x5C, q[i]);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(0x6D, c[i]);
  EXPECT_EQ(3, pool->noofAllocs);  // a, c and the copy
  (void)a;
}

TEST_F(HeapPoolTest, FinaliseShrinksThePoolsBlockToWhatItHolds) {
  _TBHeapPool* pool = ActivePool(4096);
  Alloc(100);
  bkHeapDeactivatePool(pool, 1);
  EXPECT_EQ(nullptr, bHeap.currPool);
  // 100 rounds to 128, and 8 more bytes are kept, giving 136. The block rounds that to 160 and
  // adds its 64-byte header.
  EXPECT_EQ(pool->base + 136, pool->end);
  EXPECT_EQ(160u + 64u, PoolBlock(pool).size);
  EXPECT_HEAP_VALID();

  _TBHeapPool* empty = ActivePool(4096);
  bkHeapDeactivatePool(empty, 1);
  // An empty pool keeps just the 8 extra bytes: 32 after rounding, 96 with the header.
  EXPECT_EQ(96u, PoolBlock(empty).size);
  EXPECT_EQ(empty->base + 8, empty->end);
}

TEST_F(HeapPoolTest, UserMemoryPoolIsNeverShrunkOrFreedByTheHeap) {
  static u8 memory[2048];
  _TBHeapPool* pool = bHeapCreatePool(sizeof memory, memory);
  ASSERT_NE(nullptr, pool);
  EXPECT_EQ(1, pool->userAllocated);
  bkHeapActivatePool(pool);
  EXPECT_EQ(memory, Alloc(10));
  bkHeapDeactivatePool(pool, 1);
  // Shrinking would have put end at memory + 40, the 32 bytes in use and 8 more.
  EXPECT_EQ(memory + sizeof memory, pool->end);
  const int blocks = bHeap.blocksAllocated;
  bkHeapFreePool(pool);
  EXPECT_EQ(blocks, bHeap.blocksAllocated);
  EXPECT_EQ(nullptr, pool->base);
}

TEST_F(HeapPoolTest, SuspendingPoolingParksTheActivePool) {
  _TBHeapPool* pool = ActivePool(4096);
  EXPECT_EQ(1, bkHeapEnablePooling(0));
  EXPECT_EQ(nullptr, bHeap.currPool);
  void* outside = Alloc(10);
  EXPECT_TRUE((u8*)outside < pool->base || (u8*)outside >= pool->end);
  // Pooling is already off, so this returns 0, and it must not lose the parked pool that the next
  // call makes active again.
  EXPECT_EQ(0, bkHeapEnablePooling(0));
  EXPECT_EQ(1, bkHeapEnablePooling(1));
  EXPECT_EQ(pool, bHeap.currPool);
  EXPECT_EQ(pool->base, Alloc(10));
}

TEST_F(HeapPoolTest, ActivatingReturnsThePreviousPool) {
  _TBHeapPool* first = ActivePool(1024);
  _TBHeapPool* second = bHeapCreatePool(1024, nullptr);
  EXPECT_EQ(first, bkHeapActivatePool(second));
  EXPECT_EQ(second, bHeap.currPool);
  EXPECT_EQ(second, bkHeapActivatePool(first));
}

TEST_F(HeapPoolTest, SixtyFourSlotsThenNone) {
  static u8 memory[BHEAP_MAX_POOLS][64];
  _TBHeapPool* pools[BHEAP_MAX_POOLS];
  for (int i = 0; i < BHEAP_MAX_POOLS; ++i) {
    pools[i] = bHeapCreatePool(64, memory[i]);
    ASSERT_NE(nullptr, pools[i]) << i;
  }
  // The pools above live in the caller's memory, so the heap still has room and it is the lack of
  // a slot that fails this call. A freed slot is handed out again at the same address.
  EXPECT_EQ(nullptr, bHeapCreatePool(64, nullptr));
  EXPECT_EQ(BHEAP_MAX_POOLS, bHeap.maxHeapPools);
  bkHeapFreePool(pools[5]);
  EXPECT_EQ(pools[5], bHeapCreatePool(64, memory[5]));
}

TEST_F(HeapPoolTest, FreeingTheActivePoolStopsAllocationsFromIt) {
  _TBHeapPool* pool = ActivePool(1024);
  u8* base = pool->base;
  bkHeapFreePool(pool);
  EXPECT_EQ(nullptr, bHeap.currPool);
  // The pool's block was the only one in use, so freeing it leaves the whole heap as one free
  // block.
  EXPECT_EQ(1, FreeBlocks());
  void* p = Alloc(10);
  EXPECT_EQ(1, bkIsHeapBlock(p));
  EXPECT_EQ(base - 64, ViewOf(p).addr);  // the heap reuses the pool's block
}

}  // namespace
