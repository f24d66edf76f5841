// A heap started over a region inside the arena for each test, and a validator of the heap's lists.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/heap.h"
#include "sdk/os.h"

// Headers and free blocks are poisoned under AddressSanitizer; the helpers that read them are not
// instrumented, like the heap's own code.
#if defined(__SANITIZE_ADDRESS__)
#define HEAPTEST_RAW __attribute__((no_sanitize("address")))
#else
#define HEAPTEST_RAW
#endif

/// A link field's address, read without the field's own (instrumented) conversion.
template <typename T>
HEAPTEST_RAW inline T* R(const TBPtr32<T>& field) {
  return (T*)(uintptr_t)field.addr;
}

/// What a block header holds, read without tripping the poisoning.
struct HeaderView {
  u8* addr;
  u32 offset;
  u32 size;
  int used;
  u16 flags;
  const char* group;
};

HEAPTEST_RAW inline HeaderView ViewBlock(const _TBHeapBlock* b) {
  return {(u8*)b, b->offset, b->size, b->used, b->flags, R(b->group)};
}

inline HeaderView ViewOf(void* data) { return ViewBlock(GetBlockHeader(data)); }

/// Every block in address order, starting at the root block.
HEAPTEST_RAW inline std::vector<HeaderView> AddressList() {
  std::vector<HeaderView> out;
  _TBHeapBlock* b = bHeap.rootBlock;
  if (!b) return out;
  do {
    out.push_back(ViewBlock(b));
    b = R(b->next);
  } while (b != bHeap.rootBlock && out.size() < 100000);
  return out;
}

/// The free list's blocks in list order.
HEAPTEST_RAW inline std::vector<HeaderView> FreeList() {
  std::vector<HeaderView> out;
  for (_TBHeapBlock* b = R(bHeap.freeRoot.typeNext); b != &bHeap.freeRoot && out.size() < 100000; b = R(b->typeNext))
    out.push_back(ViewBlock(b));
  return out;
}

/// A free block's child in the free-space tree (0 left, 1 right), or NULL.
HEAPTEST_RAW inline _TBHeapBlock* RawTreeChild(const _TBHeapBlock* b, int side) {
  return (_TBHeapBlock*)(uintptr_t)b->treeChild[side];
}

/// The free-space tree: in address order it is the free list; every node's parent link and largest
/// subtree size are right, and parents outrank their children.
HEAPTEST_RAW inline std::string FreeTreeProblems() {
  struct Frame {
    _TBHeapBlock* node;
    bool expanded;
  };
  std::vector<_TBHeapBlock*> inOrder;
  std::vector<Frame> stack;
  if (bHeap.freeTree) {
    if (bHeap.freeTree->treeParent) return "the tree's root has a parent";
    stack.push_back({bHeap.freeTree, false});
  }
  while (!stack.empty() && inOrder.size() < 1000000) {
    Frame f = stack.back();
    stack.pop_back();
    _TBHeapBlock* n = f.node;
    _TBHeapBlock* l = (_TBHeapBlock*)(uintptr_t)n->treeChild[0];
    _TBHeapBlock* r = (_TBHeapBlock*)(uintptr_t)n->treeChild[1];
    if (f.expanded) {
      inOrder.push_back(n);
      continue;
    }
    // A free block's request and alignment words hold its left and right subtrees' largest sizes.
    if (n->requested != (l ? l->treeMax : 0u)) return "a tree node's record of its left subtree is wrong";
    if (n->alignment != (r ? r->treeMax : 0u)) return "a tree node's record of its right subtree is wrong";
    u32 m = n->size;
    for (_TBHeapBlock* c : {l, r}) {
      if (!c) continue;
      if ((_TBHeapBlock*)(uintptr_t)c->treeParent != n) return "a tree node's parent link is wrong";
      if (c->pad0 > n->pad0) return "a tree node outranks its parent";
      if (c->treeMax > m) m = c->treeMax;
    }
    if (m != n->treeMax) return "a tree node's largest size is wrong";
    if (r) stack.push_back({r, false});
    stack.push_back({n, true});
    if (l) stack.push_back({l, false});
  }
  size_t i = 0;
  for (_TBHeapBlock* f = R(bHeap.freeRoot.typeNext); f != &bHeap.freeRoot; f = R(f->typeNext), ++i)
    if (i >= inOrder.size() || inOrder[i] != f) return "the free-space tree is not the free list in address order";
  if (i != inOrder.size()) return "the free-space tree holds blocks that are not free";
  return "";
}

/// Checks every invariant of the heap's lists; returns "" when they hold, else what is wrong.
HEAPTEST_RAW inline std::string HeapProblems() {
  char msg[256];
  if (bHeap.heapSize == 0) return "heap not running";
  u8* base = bHeap.heapBase;
  u8* end = base + bHeap.heapSize;
  _TBHeapBlock* root = bHeap.rootBlock;
  if ((u8*)root != base) return "root block is not at the heap base";

  // Address list: contiguous, every byte in exactly one block, links both ways, no free neighbours.
  u64 sum = 0;
  int blocks = 0, freeBlocks = 0, usedBlocks = 0;
  u64 usedBytes = 0;
  _TBHeapBlock* b = root;
  do {
    if (b->offset != (u32)((u8*)b - base)) return "offset field does not match the header's place";
    if (b->size < 64 || (b->size & 31)) return "block size is not a multiple of 32 of at least 64";
    if (b->marker != BHEAP_BLOCK_MARKER) return "marker overwritten";
    if (R(R(b->next)->prev) != b) return "address list links disagree";
    u8* after = (u8*)b + b->size;
    if (R(b->next) == root) {
      if (after != end) return "last block does not end at the heap's end";
    } else {
      if (after != (u8*)R(b->next)) return "blocks are not contiguous";
      if (!b->used && !R(b->next)->used) {
        snprintf(msg, sizeof msg, "free neighbours at offsets %u and %u", b->offset, R(b->next)->offset);
        return msg;
      }
    }
    sum += b->size;
    ++blocks;
    if (b->used) {
      ++usedBlocks;
      usedBytes += b->size;
    } else {
      ++freeBlocks;
    }
    b = R(b->next);
  } while (b != root && blocks < 1000000);
  if (sum != (u64)bHeap.heapSize) return "blocks do not cover the heap";

  // Free list: ascending addresses, only free blocks, all of them.
  int n = 0;
  _TBHeapBlock* prev = nullptr;
  for (_TBHeapBlock* f = R(bHeap.freeRoot.typeNext); f != &bHeap.freeRoot; f = R(f->typeNext)) {
    if (f->used) return "a block in the free list is marked used";
    if (R(R(f->typeNext)->typePrev) != f) return "free list links disagree";
    if (prev && prev >= f) return "free list is not in ascending address order";
    prev = f;
    ++n;
  }
  if (n != freeBlocks) return "free list does not hold every free block";
  if (n != bHeap.blocksFree) return "blocksFree does not count the free blocks";
  std::string tree = FreeTreeProblems();
  if (!tree.empty()) return tree;

  // Used list: ascending addresses, only used blocks, all of them; statistics match.
  n = 0;
  prev = nullptr;
  for (_TBHeapBlock* u = R(bHeap.usedRoot.typeNext); u != &bHeap.usedRoot; u = R(u->typeNext)) {
    if (u->used != 1) return "a block in the used list is not marked used";
    if (R(R(u->typeNext)->typePrev) != u) return "used list links disagree";
    if (prev && prev >= u) return "used list is not in ascending address order";
    prev = u;
    ++n;
  }
  if (n != usedBlocks) return "used list does not hold every used block";
  if (n != bHeap.blocksAllocated) return "blocksAllocated does not count the used blocks";
  if (usedBytes != (u64)bHeap.totalAllocated) return "totalAllocated is not the sum of the used blocks";
  return "";
}

#define EXPECT_HEAP_VALID() EXPECT_EQ("", HeapProblems())

/// A heap of kHeapSize bytes inside the arena, started for each test and shut down after it.
class HeapTest : public ::testing::Test {
 protected:
  static constexpr unsigned kHeapSize = 256 * 1024;

  void SetUp() override {
    base_ = (u8*)OSGetArenaLo() + 4096;
    ASSERT_EQ(1, bInitHeap(base_, kHeapSize));
    ASSERT_EQ("", HeapProblems());
  }
  void TearDown() override {
    EXPECT_HEAP_VALID();
    bkHeapEnablePooling(0);
    bShutdownHeap();
  }

  u8* HeapBase() const { return bHeap.heapBase; }
  u8* HeapEnd() const { return bHeap.heapBase + bHeap.heapSize; }
  int FreeBlocks() const { return (int)FreeList().size(); }

  u8* base_ = nullptr;
};
