// The heap's allocator written the plain way: every block in a vector in address order, each request
// answered by walking it from the bottom or from the top for the first free block that is large
// enough. It models the addresses the engine heap must give (blocks, splits, merges, resizes, bump
// pools, alignment), so that a trace replayed through both must see the same pointer every time.
#pragma once
#include <stdint.h>

#include <vector>

namespace heapref {

// Computes the addresses a heap would hand out as plain numbers, without touching the memory they
// name. RefHeap's blocks cover the region without gaps, so the next vector entry is the address
// neighbour. Alloc tries the active pool before the blocks; Free and Realloc ask PoolOf before
// BlockOf, because a pool's memory can itself be a block's data. Free merges with both neighbours,
// so two free blocks do not stay side by side. An address of 0 stands for null.
struct Block {
  uint64_t at;  // the header's address
  uint32_t size;
  bool used;
  uint32_t alignment;
};

// Allocations lie from base up to ptr, and prevPtr is the start of the newest one. A base of 0
// marks a free slot.
struct Pool {
  uint64_t base = 0, ptr = 0, prevPtr = 0, end = 0;
  int noofAllocs = 0;
  bool userAllocated = false;
};

class RefHeap {
 public:
  static constexpr uint32_t kHeader = 64;
  static constexpr int kMaxPools = 64;

  RefHeap(uint64_t base, uint32_t size) : base_(base), size_(size) { blocks_.push_back({base, size, false, 0}); }

  uint32_t threshold = 0x100000;
  bool pooling = false;
  int currPool = -1;  // slot, -1 none
  // One past the highest slot used so far; FreePool does not lower it.
  int maxPools = 0;
  Pool pools[kMaxPools];

  const std::vector<Block>& Blocks() const { return blocks_; }

  uint64_t Alloc(uint32_t size, uint32_t alignment) {
    if (alignment <= 32) alignment = 0;
    // Summed in 64 bits so that a size near 4 GB is refused below instead of wrapping to a small
    // one. Alignment is paid for in full: 100 at 256 takes 384 bytes.
    const uint64_t rounded64 = Round32((uint64_t)size + alignment);
    if (rounded64 > size_) return 0;
    const uint32_t rounded = (uint32_t)rounded64;
    if (currPool >= 0) {
      Pool& p = pools[currPool];
      uint64_t cand = p.ptr;
      if (alignment) cand = (cand + alignment) & ~(uint64_t)(alignment - 1);
      // The comparison is strict, so a 256-byte pool refuses a 256-byte request, though Realloc
      // may grow the newest allocation right up to end.
      if (cand >= p.base && cand + rounded < p.end) {
        p.prevPtr = cand;
        p.ptr = cand + rounded;
        ++p.noofAllocs;
        return cand;
      }
    }
    const uint32_t need = rounded + kHeader;
    const bool fromTop = threshold == 0 || rounded >= threshold;
    int found = -1;
    if (fromTop) {
      for (int i = (int)blocks_.size() - 1; i >= 0 && found < 0; --i)
        if (!blocks_[i].used && blocks_[i].size >= need) found = i;
    } else {
      for (int i = 0; i < (int)blocks_.size() && found < 0; ++i)
        if (!blocks_[i].used && blocks_[i].size >= need) found = i;
    }
    if (found < 0) return 0;
    int taken = found;
    Block& b = blocks_[found];
    // A rest of 64 bytes or less stays with the block. A request of 100 needs 192: a block of 256
    // is handed out whole, one of 288 leaves 96 free.
    if (b.size > need + kHeader) {
      if (fromTop) {
        Block top = {b.at + b.size - need, need, false, 0};
        // Must precede the insert, which may move the vector's storage and leave b dangling.
        b.size -= need;
        blocks_.insert(blocks_.begin() + found + 1, top);
        taken = found + 1;
      } else {
        Block rest = {b.at + need, b.size - need, false, 0};
        b.size = need;
        blocks_.insert(blocks_.begin() + found + 1, rest);
      }
    }
    Block& t = blocks_[taken];
    t.used = true;
    t.alignment = alignment;
    return DataOf(t);
  }

  void Free(uint64_t p) {
    if (int pool = PoolOf(p); pool >= 0) {
      Pool& q = pools[pool];
      if (q.noofAllocs <= 0) return;
      if (--q.noofAllocs == 0) q.ptr = q.prevPtr = q.base;
      return;
    }
    const int i = BlockOf(p);
    if (i < 0 || !blocks_[i].used) return;
    blocks_[i].used = false;
    blocks_[i].alignment = 0;
    if (i > 0 && !blocks_[i - 1].used) {
      MergeWithNext(i - 1);
      // The first merge erased entry i, so this index now names the old successor.
      if (i < (int)blocks_.size() && !blocks_[i].used) MergeWithNext(i - 1);
    } else if (i + 1 < (int)blocks_.size() && !blocks_[i + 1].used) {
      MergeWithNext(i);
    }
  }

  uint64_t Realloc(uint64_t p, uint32_t newSize) {
    if (!p) return Alloc(newSize, 0);
    if (newSize == 0) {
      Free(p);
      return 0;
    }
    const uint64_t rounded = Round32(newSize);
    const int owner = PoolOf(p);
    if (currPool >= 0) {
      Pool& q = pools[currPool];
      // Only the active pool's newest allocation is resized in place, growing or shrinking, and
      // not when it lies at base.
      if (p == q.prevPtr && p > q.base && p < q.end && q.end - p >= rounded) {
        q.ptr = p + rounded;
        return p;
      }
    }
    if (owner >= 0) {
      if (pools[owner].noofAllocs <= 0) return 0;
      return Move(p, 0, newSize);
    }
    const int i = BlockOf(p);
    if (i < 0 || !blocks_[i].used) return 0;
    const uint32_t alignment = blocks_[i].alignment;
    // An aligned block is moved even when it shrinks.
    if (!alignment && Resize(i, rounded)) return p;
    return Move(p, alignment, newSize);
  }

  int CreatePool(uint32_t size) {
    if (!pooling) return -1;
    int slot = -1;
    for (int i = 0; i < kMaxPools && slot < 0; ++i)
      if (!pools[i].base) slot = i;
    if (slot < 0) return -1;
    const uint64_t mem = Alloc(size, 0);
    if (!mem) return -1;
    pools[slot] = {mem, mem, mem, mem + size, 0, false};
    if (slot + 1 > maxPools) maxPools = slot + 1;
    return slot;
  }

  void ActivatePool(int slot) {
    if (!pooling) return;
    currPool = slot;
  }

  void DeactivatePool(bool finalise) {
    if (!pooling || currPool < 0) return;
    Pool& q = pools[currPool];
    if (finalise && q.base && !q.userAllocated && q.ptr < q.end) {
      const uint32_t keep = (uint32_t)(q.ptr - q.base) + 8;
      // Finds nothing when the pool's memory was carved from another pool, as CreatePool's Alloc
      // may do; end then stays put.
      const int i = BlockOf(q.base);
      if (i >= 0 && blocks_[i].used && Resize(i, Round32(keep))) q.end = q.base + keep;
    }
    currPool = -1;
  }

  void FreePool(int slot) {
    if (!pooling || !pools[slot].base) return;
    const uint64_t mem = pools[slot].base;
    const bool heapMemory = !pools[slot].userAllocated;
    if (currPool == slot) currPool = -1;
    // Cleared before Free, or PoolOf would claim mem as this pool's allocation and the block would
    // stay in use.
    pools[slot] = Pool();
    if (heapMemory) Free(mem);
  }

 private:
  static uint64_t Round32(uint64_t n) { return (n + 31) & ~(uint64_t)31; }

  static uint64_t DataOf(const Block& b) {
    uint64_t data = b.at + kHeader;
    // Moves up even from an aligned address: 0x1100 at 256 gives 0x1200. The alignment that Alloc
    // added to the size covers the gap.
    if (b.alignment) data = (data + b.alignment) & ~(uint64_t)(b.alignment - 1);
    return data;
  }

  int PoolOf(uint64_t p) const {
    for (int i = 0; i < maxPools; ++i) {
      const Pool& q = pools[i];
      if (!q.base) continue;
      if (q.base == q.end ? p == q.base : (p >= q.base && p < q.end)) return i;
    }
    return -1;
  }

  int BlockOf(uint64_t p) const {
    for (int i = 0; i < (int)blocks_.size(); ++i)
      if (blocks_[i].used && DataOf(blocks_[i]) == p) return i;
    return -1;
  }

  void MergeWithNext(int i) {
    blocks_[i].size += blocks_[i + 1].size;
    blocks_.erase(blocks_.begin() + i + 1);
  }

  // Resizes an unaligned block where it lies; false when it must grow and cannot.
  bool Resize(int i, uint64_t rounded) {
    if (rounded > size_) return false;
    const uint32_t need = (uint32_t)rounded + kHeader;
    Block& b = blocks_[i];
    const uint32_t old = b.size;
    if (need == old) return true;
    const bool hasNext = i + 1 < (int)blocks_.size();
    const bool succFree = hasNext && !blocks_[i + 1].used;
    if (need > old) {
      if (!succFree || blocks_[i + 1].size < need - old) return false;
      const uint32_t rest = old + blocks_[i + 1].size - need;
      // A 192-byte block beside a free one of 256, resized to 320, needs 384; the 64 left over are
      // absorbed and the block becomes 448.
      if (rest <= kHeader) {
        MergeWithNext(i);
      } else {
        blocks_[i + 1] = {b.at + need, rest, false, 0};
        blocks_[i].size = need;
      }
      return true;
    }
    const uint32_t rest = old - need;
    // Beside a block in use a small rest stays as slack, while a free successor takes a rest of
    // any size.
    if (!succFree && rest <= kHeader) return true;
    if (succFree) {
      blocks_[i + 1] = {b.at + need, rest + blocks_[i + 1].size, false, 0};
    } else {
      blocks_.insert(blocks_.begin() + i + 1, {b.at + need, rest, false, 0});
    }
    blocks_[i].size = need;
    return true;
  }

  uint64_t Move(uint64_t p, uint32_t alignment, uint32_t newSize) {
    const uint64_t q = Alloc(newSize, alignment);
    if (!q) return 0;
    // Freed last, so the new allocation cannot overlap the old one and a failed Alloc leaves the
    // old one in use.
    Free(p);
    return q;
  }

  uint64_t base_;
  uint32_t size_;
  std::vector<Block> blocks_;
};

}  // namespace heapref
