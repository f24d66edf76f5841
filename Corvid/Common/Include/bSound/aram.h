// Auxiliary RAM: the split between virtual memory and sound, the ARAM heaps (a main heap and
// sub-heaps carved from it, one active at a time) that hand out blocks of it with first fit over
// an address-ordered free list, and the uploads from main RAM whose completions are collected once
// a frame and raise their events.
#pragma once
#include "bKernel/bTypes.h"
#include "sdk/ar.h"

struct _TBPackageIndex;
struct _TBARAMHeap;

/// A block of ARAM (its descriptor lives in main RAM).
struct _TARAMBlock {
  int offset;  // ARAM byte address
  u32 size;
  s16 used;    // 1 in use, 0 free
  u16 flags;   // the caller's tag
  _TBARAMHeap* heap;
  _TARAMBlock* typeNext;  // used list or free list
  _TARAMBlock* typePrev;
  _TARAMBlock* next;  // address order, a ring from the heap's root block
  _TARAMBlock* prev;
};

struct _TBARAMHeap {
  _TBARAMHeap* prev;
  _TBARAMHeap* next;  // ring of the main heap and its sub-heaps
  u32 aramAddr;
  u32 aramSize;
  int aramTotalAllocated;
  int aramPeakTotalAllocated;
  _TARAMBlock* primaryHeapBlock;  // a sub-heap's block of the main heap
  _TARAMBlock* aramRootBlock;
  _TARAMBlock aramUsedRoot;  // sentinels of the used and free lists
  _TARAMBlock aramFreeRoot;
};

#define BARAMREQFLAG_DONE 0x1
#define BARAMREQFLAG_TOMAINRAM 0x2

struct _TBARAMRequestInfo {
  ARQRequest task;  // first: the queue's callback finds the record from it
  u32 flags;
  const char* event;
  void* context;
  _TBPackageIndex* package;
  _TBARAMRequestInfo* next;
};

struct _TBARAMDMAInfo {
  ARQRequest request[8];
  volatile u32 flags;
  const char* event;
  u8* buffer;
  _TARAMBlock* block;
  u32 totalSize;
  u32 requestAt;
};

/// The ARAM given to virtual memory and its main-RAM swap (with init flag 0x80), and its address.
extern u32 aramVMSize, aramVMSwapSize, aramVM;
/// The 256 bytes of silence at the bottom of the sound area.
extern u32 aramAddrSilence;
extern _TBARAMHeap aramHeap;

/// Starts ARAM and, with flag 0x80, virtual memory over it; logs the split. 1.
int bInitVirtualMemory(u32 flags);
/// Starts the request queue and the main heap, and clears the silence. 1.
int bARAMInitHeap();
/// Reports leaks and the peak, and ends the heap (NULL: the main heap with its start-up buffers). 1.
int bARAMShutdownHeap(_TBARAMHeap* heap);
/// Makes a heap one free root block (NULL: the main heap over the sound area, which becomes active).
void bARAMHeapReset(_TBARAMHeap* heap);
/// A block of size bytes (rounded up to 8) from the active heap; NULL (logged) when none is large
/// enough.
_TARAMBlock* bARAMHeapAlloc(u32 size, u16 flags);
/// Returns a block to its own heap, merging it with free neighbours; NULL does nothing.
void bARAMHeapFree(_TARAMBlock* block);
/// Free bytes of the active heap less 32; largestFreeBlock, when given, gets the largest free block
/// less 32 (0 with none).
int bkARAMHeapFreeSpace(int* largestFreeBlock);
/// A sub-heap of size bytes carved from the main heap, linked at the end of the ring; the active
/// heap is unchanged. NULL when it cannot be had.
_TBARAMHeap* bkARAMCreateHeap(u32 size);
/// Shuts a sub-heap down, returning its area, and frees it.
void bkARAMDeleteHeap(_TBARAMHeap* heap);
/// Makes the heap the one allocations use; NULL selects the main heap.
void bkARAMSetActiveHeap(_TBARAMHeap* heap);
_TBARAMHeap* bkARAMGetActiveHeap();
/// Copies size bytes (the block's size for 0) of buffer to the block at offset. While it runs the
/// package (if given) is held; on completion the event (if given) is raised with context as its
/// data by the next bUpdateARAM. 1, or 0 (nothing posted) for a NULL block or a range outside it.
int bkARAMUpload(void* buffer, _TARAMBlock* block, const char* event, int offset, int size,
                 _TBPackageIndex* index, int priority, void* context);
/// Collects completed transfers (newest first): releases their packages and raises their events.
/// Returns the number still pending.
int bARAMFreeCompletedRequests();
/// bARAMFreeCompletedRequests, once a frame.
int bUpdateARAM();
