// A reserved block group: fixed-size memory slots set aside for packages that must always find room,
// either heap blocks (one block each, or all slots in one block) or, for audio packages, one
// auxiliary-RAM heap per slot. Setting the slots up and tearing them down may take several frames:
// the package handler retries while allocPending or freePending is set, unloading lower-priority
// packages to make room.
#pragma once

class CFPackage;
struct _TBARAMHeap;

#define FRESERVEDBLOCKS_NAME_LENGTH 32

union TFReservedBlocksFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int audioPackages : 1;  // each slot is an auxiliary-RAM heap
    unsigned int singleMalloc : 1;   // all slots in one heap block
    unsigned int freePending : 1;
    unsigned int allocPending : 1;
    unsigned int inUse : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFReservedBlocksFlags) == 4, "a flag word is 32 bits");

class CFReservedBlocks {
 public:
  /// Defines the group (nothing with init flag 0x4000) and makes one attempt at setting it up. The
  /// block size is rounded up to 32 bytes, the heap's block granularity.
  void Allocate(int num, int size, const char* groupName, bool singleMalloc, bool audioPackages);
  /// One attempt at setting up the missing slots.
  void fSetupReservedBlocksNow();
  /// One attempt at tearing the group down; slots still held by packages make it wait.
  void fClearReservedBlocksNow();
  /// Makes each slot of a single-block group look like a heap block of its own.
  void fFakeHeaders();
  /// Frees the slot the package holds.
  void fCancelReservation(CFPackage* pak);
  /// 1 when a slot is free or held by a package that is unneeded or unloading.
  int ReservedBlockAvailable();

  char name[FRESERVEDBLOCKS_NAME_LENGTH];
  unsigned int crc;
  int noofBlocks;
  int blockSize;
  TFReservedBlocksFlags flags;
  union {
    void** blocks;
    _TBARAMHeap** aramHeaps;
  };
  CFPackage** packages;
  void* singleBlock;  // the one block of a single-block group
};
