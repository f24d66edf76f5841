// Resizing blocks: in place into a free successor, by moving, shrinking, and the edge requests.
#include "heap_support.h"

namespace {

void* Alloc(unsigned size) { return bkHeapAlloc(size, "File", 0, 0x2001); }

void Fill(void* p, unsigned n, u8 seed) {
  for (unsigned i = 0; i < n; ++i) ((u8*)p)[i] = (u8)(seed + i);
}
bool Holds(const void* p, unsigned n, u8 seed) {
  for (unsigned i = 0; i < n; ++i)
    if (((const u8*)p)[i] != (u8)(seed + i)) return false;
  return true;
}

struct ReallocCase {
  const char* name;
  unsigned data;      // the block's request
  bool succFree;      // its address successor is free (else in use)
  unsigned succData;  // the successor's request
  unsigned newSize;
  bool moves;
  u32 finalSize;  // block size afterwards (when it stays)
  u32 freeAfter;  // size of the free block right after it, 0 when the successor is in use
};

class HeapRealloc : public HeapTest, public ::testing::WithParamInterface<ReallocCase> {};

TEST_P(HeapRealloc, ResizesAsTheSuccessorAllows) {
  const ReallocCase& c = GetParam();
  bkHeapGroupPush("Resized");
  void* p = bkHeapAlloc(c.data, "File", 0, 0x2003);
  bkHeapGroupPop();
  void* succ = Alloc(c.succData);
  void* guard = Alloc(1);
  if (c.succFree) bkHeapFree(succ);
  const unsigned keep = c.data < c.newSize ? c.data : c.newSize;
  Fill(p, c.data, 7);

  void* q = bkHeapRealloc(p, c.newSize);
  ASSERT_NE(nullptr, q);
  EXPECT_TRUE(Holds(q, keep, 7));
  EXPECT_HEAP_VALID();
  HeaderView h = ViewOf(q);
  EXPECT_EQ(0x2003, h.flags);
  EXPECT_STREQ("Resized", h.group);
  if (c.moves) {
    EXPECT_NE(p, q);
    EXPECT_EQ(0, AddressList()[0].used);  // the old block is free again
  } else {
    EXPECT_EQ(p, q);
    EXPECT_EQ(c.finalSize, h.size);
    std::vector<HeaderView> all = AddressList();
    const HeaderView& next = all[1];
    if (c.freeAfter) {
      EXPECT_EQ(0, next.used);
      EXPECT_EQ(c.freeAfter, next.size);
    } else {
      EXPECT_EQ(1, next.used);
    }
  }
  bkHeapFree(q);
  bkHeapFree(guard);
  if (!c.succFree) bkHeapFree(succ);
  EXPECT_EQ(1, FreeBlocks());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeapRealloc,
    ::testing::Values(
        // 192-byte block, 256-byte free successor: 448 is all of both, so a rest of 64 is absorbed.
        ReallocCase{"GrowAbsorbsSuccessorWhenRestIs64", 128, true, 192, 320, false, 448, 0},
        ReallocCase{"GrowTakesPartOfSuccessor", 128, true, 448, 256, false, 320, 384},
        ReallocCase{"GrowMovesWhenSuccessorInUse", 128, false, 192, 320, true, 0, 0},
        ReallocCase{"GrowMovesWhenSuccessorTooSmall", 128, true, 32, 400, true, 0, 0},
        ReallocCase{"SameRoundedSizeChangesNothing", 100, false, 10, 128, false, 192, 0},
        ReallocCase{"ShrinkBy32KeepsBlockBesideUsedSuccessor", 128, false, 10, 96, false, 192, 0},
        ReallocCase{"ShrinkBy64KeepsBlockBesideUsedSuccessor", 128, false, 10, 64, false, 192, 0},
        ReallocCase{"ShrinkMakesFreeBlockOfTheRest", 1000, false, 10, 100, false, 192, 896},
        ReallocCase{"ShrinkMergesRestWithFreeSuccessor", 1000, true, 192, 100, false, 192, 896 + 256},
        ReallocCase{"ShrinkBy32MergesWithFreeSuccessor", 128, true, 192, 96, false, 160, 32 + 256}),
    [](const ::testing::TestParamInfo<ReallocCase>& i) { return std::string(i.param.name); });

TEST_F(HeapTest, ReallocOfNullAllocatesAndOfSizeZeroFrees) {
  void* p = bkHeapRealloc(nullptr, 50);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0x2006, ViewOf(p).flags);
  EXPECT_EQ(nullptr, bkHeapRealloc(p, 0));
  EXPECT_EQ(1, FreeBlocks());
}

TEST_F(HeapTest, ReallocThatCannotBeServedLeavesTheOldBlock) {
  void* p = Alloc(100);
  Alloc(10);  // in use beside it, so growing must move
  Fill(p, 100, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(nullptr, bkHeapRealloc(p, kHeapSize));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("bkHeapAllocDebug: Out of memory")) << log;
  EXPECT_EQ(1, bkIsHeapBlock(p));
  EXPECT_TRUE(Holds(p, 100, 3));
  EXPECT_HEAP_VALID();
}

TEST_F(HeapTest, ReallocOfAlignedBlockKeepsItsAlignment) {
  void* p = bkHeapAllocEx(100, "File", 0, 0x2001, "Default", 256);
  Fill(p, 100, 9);
  void* q = bkHeapRealloc(p, 1000);
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(0u, (uintptr_t)q % 256);
  EXPECT_TRUE(Holds(q, 100, 9));
  void* r = bkHeapRealloc(q, 40);
  EXPECT_EQ(0u, (uintptr_t)r % 256);
  EXPECT_TRUE(Holds(r, 40, 9));
  bkHeapFree(r);
  EXPECT_EQ(1, FreeBlocks());
}

}  // namespace
