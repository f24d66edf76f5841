// A package as the upper layer manages it: who wants it and how much (a priority per mode), where it
// stands in its life (not loaded, loading, loaded, unloading), where its memory comes from (the heap
// or a slot of a reserved block group) and how long its last load took. The package handler owns
// every record and keeps each in the list of its priority.
//
// Life of a record: NOTLOADED -> LOADING (fLoad starts the background read) -> LOADED (fFixup creates
// its resources and loads its resource clients) -> UNLOADING (fBeginUnload lets the clients go) ->
// NOTLOADED (fFinishUnload, some frames later, deletes the resources and closes the package). An
// UNLOADING package comes back to LOADED through fLoad without a read unless it must unload.
#pragma once
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "feCore/CFMode.h"

class CFMode_World;
struct _TBARAMHeap;

enum EFPackagePriority {
  EFPACKAGEPRIORITY_NOTNEEDED = 0,
  EFPACKAGEPRIORITY_LOW = 1,
  EFPACKAGEPRIORITY_MEDIUM = 2,
  EFPACKAGEPRIORITY_HIGH = 3,
  EFPACKAGEPRIORITY_NEEDED = 4,
  EFPACKAGEPRIORITY_NOOF = 5,
  EFPACKAGEPRIORITY_INVALID = 6,
};

enum EFPackageState {
  EFPACKAGESTATE_NOTLOADED = 0,
  EFPACKAGESTATE_LOADING = 1,
  EFPACKAGESTATE_LOADED = 2,
  EFPACKAGESTATE_UNLOADING = 3,
};

/// Which of the handler's heap thresholds an allocation uses.
enum EFPackageAllocType {
  EFPAKMEMAREA_PACKAGES = 0,
  EFPAKMEMAREA_PACKAGEHEADERS = 1,
  EFPAKMEMAREA_RESOURCES = 2,
  EFPAKMEMAREA_SLOTS = 3,
  EFPAKMEMAREA_SOUNDHEADERS = 4,
  EFPAKMEMAREA_NOOF = 5,
};

// The package flag bits as masks of the flag word (for IsPackageLoaded's allowSpecial).
#define FPACKAGEFLAG_SAMPLESONLY 0x80000000u
#define FPACKAGEFLAG_UNFLUSHABLE 0x40000000u
#define FPACKAGEFLAG_USERESERVEDBLOCKS 0x20000000u
#define FPACKAGEFLAG_USINGRESERVEDBLOCK 0x10000000u
#define FPACKAGEFLAG_NOTFOUND 0x08000000u
#define FPACKAGEFLAG_EMPTY 0x04000000u
#define FPACKAGEFLAG_PERLANGUAGE 0x02000000u
#define FPACKAGEFLAG_MUSTUNLOAD 0x01000000u
#define FPACKAGEFLAG_TEMPORARY 0x00800000u
#define FPACKAGEFLAG_DIDNTATTEMPTLOAD 0x00400000u
#define FPACKAGEFLAG_INUSE 0x00200000u
#define FPACKAGEFLAG_POOLMEMORY 0x00100000u
#define FPACKAGEFLAG_TOOBIGFORBLOCK 0x00080000u
#define FPACKAGEFLAG_USINGARAMHEAP 0x00040000u

union _TFPackageFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 18;
    unsigned int usingARAMHeap : 1;
    unsigned int tooBigForBlock : 1;
    unsigned int poolMemory : 1;        // create its resources in a bump pool
    unsigned int inUse : 1;             // the record is allocated
    unsigned int didntAttemptLoad : 1;  // not enough memory to try
    unsigned int temporary : 1;         // destroyed once unneeded and unloaded
    unsigned int mustUnload : 1;        // an unloading package that fLoad does not revive
    unsigned int perLanguage : 1;       // the file lives in the language's folder
    unsigned int empty : 1;
    unsigned int notFound : 1;  // the file does not exist, or never fits its slots
    unsigned int usingReservedBlock : 1;
    unsigned int useReservedBlocks : 1;
    unsigned int unflushable : 1;  // survives Flush unless forced
    unsigned int samplesOnly : 1;  // 0x80000000: its image is released after fix-up
  };
};
static_assert(sizeof(_TFPackageFlags) == 4, "a flag word is 32 bits");

/// One mode's priority on a package; a free pair is {FPACKAGE_FREE_MODE, EFPACKAGEPRIORITY_INVALID}.
struct _TFPackagePriority {
  CFMode* mode;
  EFPackagePriority priority;
};
#define FPACKAGE_FREE_MODE ((CFMode*)(uintptr_t)0xDEADBEEFu)
#define FPACKAGE_PRIORITY_PAIRS 3
#define FPACKAGE_NAME_LENGTH 64

class CFPackage {
 public:
  CFPackage();
  ~CFPackage();
  /// Clears the record and unlinks it; with a name (lower-cased, at most 63 characters) it names the
  /// record and marks it in use.
  void fConstruct(const char* vName);
  /// Unlinks the record and marks it free.
  void fDestroy();

  /// Starts the background read, or revives an unloading package without one; 1 when done, 0 when
  /// the package cannot load now (see the flags: notFound, didntAttemptLoad) or the read could not be
  /// started (startFailed).
  int fLoad();
  /// First half of unloading: a loaded package lets its clients go (the rest follows after the
  /// handler's delay); a loading one is cancelled. Bit 0 of mustUnload keeps it from being revived.
  void fBeginUnload(int mustUnload);
  /// Second half: deletes the resources and closes the package.
  void fFinishUnload();
  /// Creates the resources of a read package and loads its clients (on the main thread, one frame).
  void fFixup(int freeMemory);
  /// Marks a samples-only package so that the handler releases its image.
  void fFreePackageMemory();
  /// Sets (or with NOTNEEDED clears) one mode's priority; the record moves to the list of its highest.
  void fSetPriority(EFPackagePriority vPriority, CFMode* mode, int instantUnload);
  /// The highest priority of the used pairs; NOTNEEDED when none.
  EFPackagePriority fGetHighestPriority();
  /// The reserved block group (bkStringCRC of its name, 0 for the heap) the next load uses.
  void SetReservedBlockGroup(unsigned int groupCRC) { nextReservedBlockGroup = groupCRC; }

  /// The file name to read: the name, or for a per-language package the name with the language's
  /// folder inserted before its last part; 0 when that does not fit the buffer.
  int fFileName(char* out, int size) const;

  int unloadDelay;
  unsigned long long loadStart;
  float loadingTime;
  unsigned int nextReservedBlockGroup;
  unsigned int reservedBlockGroup;
  union {
    void* reservedBlockPtr;
    _TBARAMHeap* aramHeapPtr;
  };
  _TFPackagePriority priorities[FPACKAGE_PRIORITY_PAIRS];
  _TBHeapPool* fixupPool;
  _TFPackageFlags flags;
  CFPackage* prev;
  CFPackage* next;
  EFPackageState state;
  char name[FPACKAGE_NAME_LENGTH];
  unsigned int crc;
  EFPackagePriority priority;
  _TBPackageIndex* packagePtr;
  int size;
  CFMode_World* containingWorld;
  // Host-side bookkeeping of the current read.
  unsigned int loadFileCRC;  // bkStringCRC of the file name read, as the load event reports it
  int startFailed;           // the last start of a read could not be queued
  int noRoomLogged;          // the lack of room for it has been logged since its last read began
  int neverFits;             // refused: with everything flushable gone the heap still had no room for it
  EFPackagePriority unloadPriority;  // its priority when its unload began

  /// An unloading package that may come back: not forced to unload and wanted more than when its
  /// unload began.
  int fWantedAgain() const {
    return state == EFPACKAGESTATE_UNLOADING && !flags.mustUnload && !flags.notFound && priority > unloadPriority;
  }

  /// Gives its reserved slot back (if it holds one).
  void fReleaseSlot();

 private:
  void fReport(EFPackageReason reason);
};
