// The fleeing crowd's block pool (see the header).
#include "FleeingCrowdMemoryBlocks.h"

#include "bKernel/heap.h"

// One allocation holds the blocks and a second holds a table with an element for each block. Every
// element sits on either the free or the used list, both doubly linked, and GetBlockFunc and
// ReleaseBlock move it between them. CreateMemoryBlocks must succeed before a block can be had.
unsigned int gs_un32NumBlocks = 0;
unsigned int gs_un32BlockSize = 0;
unsigned char* gs_pbBlockMemory = nullptr;
TBLOCKTABLEELEMENT* gs_pbBlockAllocTableMemory = nullptr;
TBLOCKTABLEELEMENT* gs_pxFreeTableBlockHead = nullptr;
TBLOCKTABLEELEMENT* gs_pxUsedTableBlockHead = nullptr;
unsigned int gs_un32BlocksUsed = 0;

namespace {
const unsigned kHeaderBytes = 16;
const unsigned short kHeapFlags = 0x2001;

// An element without a predecessor is taken to be the head, so the list passed must be the one
// that holds it.
void Unlink(TBLOCKTABLEELEMENT* e, TBLOCKTABLEELEMENT*& head) {
  if (e->pxPrev)
    e->pxPrev->pxNext = e->pxNext;
  else
    head = e->pxNext;
  if (e->pxNext) e->pxNext->pxPrev = e->pxPrev;
  e->pxNext = e->pxPrev = nullptr;
}

void PushFront(TBLOCKTABLEELEMENT* e, TBLOCKTABLEELEMENT*& head) {
  e->pxPrev = nullptr;
  e->pxNext = head;
  if (head) head->pxPrev = e;
  head = e;
}
}  // namespace

int CreateMemoryBlocks(unsigned int un32NumBlocks, unsigned int un32BlockSize) {
  // Adds the header and rounds the payload up to 16: a request for 20 gives 48, of which 32 are
  // usable.
  const unsigned int blockSize = (un32BlockSize + 31u) & ~15u;
  unsigned char* memory = static_cast<unsigned char*>(
      bkHeapAllocEx(un32NumBlocks * blockSize + kHeaderBytes, __FILE__, __LINE__, kHeapFlags, nullptr, 16));
  if (!memory) return 0;
  TBLOCKTABLEELEMENT* table = static_cast<TBLOCKTABLEELEMENT*>(
      bkHeapAlloc(un32NumBlocks * (unsigned int)sizeof(TBLOCKTABLEELEMENT), __FILE__, __LINE__, kHeapFlags));
  if (!table) {
    bkHeapFree(memory);
    return 0;
  }
  // The globals change only once both allocations have succeeded.
  gs_un32NumBlocks = un32NumBlocks;
  gs_un32BlockSize = blockSize;
  gs_pbBlockMemory = memory;
  gs_pbBlockAllocTableMemory = table;
  gs_pxUsedTableBlockHead = nullptr;
  gs_un32BlocksUsed = 0;
  for (unsigned int i = 0; i < un32NumBlocks; ++i) {
    table[i].pbBlock = memory + kHeaderBytes + i * blockSize;
    table[i].pxPrev = i ? &table[i - 1] : nullptr;
    table[i].pxNext = i + 1 < un32NumBlocks ? &table[i + 1] : nullptr;
  }
  gs_pxFreeTableBlockHead = un32NumBlocks ? &table[0] : nullptr;
  return 1;
}

void* GetBlockFunc(unsigned int xSize) {
  // The memory test comes first because without a pool the block size is 0 and the unsigned
  // subtraction would wrap.
  if (!gs_pbBlockMemory || xSize > gs_un32BlockSize - kHeaderBytes || !gs_pxFreeTableBlockHead) return nullptr;
  // A pool of 10 stops after 9 blocks, and a pool of 1 gives none.
  if (gs_un32BlocksUsed + 1 >= gs_un32NumBlocks) return nullptr;
  TBLOCKTABLEELEMENT* e = gs_pxFreeTableBlockHead;
  Unlink(e, gs_pxFreeTableBlockHead);
  PushFront(e, gs_pxUsedTableBlockHead);
  ++gs_un32BlocksUsed;
  *reinterpret_cast<TBLOCKTABLEELEMENT**>(e->pbBlock) = e;
  return e->pbBlock + kHeaderBytes;
}

// The header leads straight to the element, so no search is needed. The pointer must come from
// GetBlockFunc, be released only once, and have its header intact.
void ReleaseBlock(void* pBlock) {
  if (!pBlock) return;
  unsigned char* block = static_cast<unsigned char*>(pBlock) - kHeaderBytes;
  TBLOCKTABLEELEMENT* e = *reinterpret_cast<TBLOCKTABLEELEMENT**>(block);
  Unlink(e, gs_pxUsedTableBlockHead);
  // Going to the front makes this block the next one handed out.
  PushFront(e, gs_pxFreeTableBlockHead);
  --gs_un32BlocksUsed;
}

int DestroyMemoryBlocks() {
  if (gs_un32BlocksUsed) return 0;
  bkHeapFree(gs_pbBlockMemory);
  bkHeapFree(gs_pbBlockAllocTableMemory);
  gs_pbBlockMemory = nullptr;
  gs_pbBlockAllocTableMemory = nullptr;
  gs_pxFreeTableBlockHead = gs_pxUsedTableBlockHead = nullptr;
  gs_un32NumBlocks = gs_un32BlockSize = 0;
  return 1;
}
