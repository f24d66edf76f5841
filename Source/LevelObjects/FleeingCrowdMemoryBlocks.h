// The fleeing crowd's pool of fixed-size blocks: one per program, shared by every crowd record (the
// waypoint records, the characters' state blocks and the characters queued for drawing). Each block
// starts with a 16-byte header whose first word points back to its table element; the caller gets the
// address 16 bytes in. At most one block fewer than the pool holds is ever handed out.
#pragma once

struct TBLOCKTABLEELEMENT {
  unsigned char* pbBlock;
  TBLOCKTABLEELEMENT* pxNext;
  TBLOCKTABLEELEMENT* pxPrev;
};

extern unsigned int gs_un32NumBlocks;
extern unsigned int gs_un32BlockSize;
extern unsigned char* gs_pbBlockMemory;
extern TBLOCKTABLEELEMENT* gs_pbBlockAllocTableMemory;
extern TBLOCKTABLEELEMENT* gs_pxFreeTableBlockHead;
extern TBLOCKTABLEELEMENT* gs_pxUsedTableBlockHead;
extern unsigned int gs_un32BlocksUsed;

/// Creates the pool: blocks of (un32BlockSize + 31) rounded down to 16 bytes, all free. 0 when an
/// allocation fails (nothing is kept then).
int CreateMemoryBlocks(unsigned int un32NumBlocks, unsigned int un32BlockSize);
/// A block for xSize bytes; null when it does not fit, when none is free, or when it would be the
/// pool's last block.
void* GetBlockFunc(unsigned int xSize);
/// Gives a block from GetBlockFunc back (null is ignored).
void ReleaseBlock(void* pBlock);
/// Frees the pool, only while no block is in use: 1 when freed, 0 when blocks are still out.
int DestroyMemoryBlocks();
