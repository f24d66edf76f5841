// The package handler (fePackageHandler): owns every package record, keeps them in five lists by
// priority and, once a frame, finishes the last read (fix-up), finishes delayed unloads, sets up or
// tears down reserved block groups, and starts the next read: the first loadable package of the
// highest non-empty list, keeping a safety cushion of free heap and unloading lower-priority
// packages to make room. It also answers whether packages are loaded and estimates load progress.
//
// The background loader reports a finished read with "PAKLOADED" from the kernel update (on the main
// thread, during the flip); the callback and the update both take loadMutex.
#pragma once
#include "bKernel/event.h"
#include "feCore/CFPackage.h"
#include "feCore/CFReservedBlocks.h"
#include "sdk/os.h"

union TFPackageHandlerFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 26;
    unsigned int deleteTemporary : 1;
    unsigned int unloading : 1;  // packages are waiting to finish unloading
    unsigned int listUpdate : 1;  // the lists changed: look for a package to load
    unsigned int finishedLoading : 1;
    unsigned int wasLoading : 1;
    unsigned int loading : 1;  // 0x80000000: a read is in progress
  };
};
static_assert(sizeof(TFPackageHandlerFlags) == 4, "a flag word is 32 bits");

#define FPACKAGEHANDLER_THRESHOLD_STACK 4
#define FPACKAGEHANDLER_MASTER_NAME 128
#define FPACKAGEHANDLER_ANYGROUP 0xFFFFFFFFu

class CFPackageHandler {
 public:
  CFPackageHandler();
  ~CFPackageHandler();
  /// Reads "maxpackages" and "reservedgroups", allocates the records, traps "PAKLOADED".
  void fInitialise();
  /// Waits for a read in progress, unloads every package, tears the reserved groups down.
  void fShutdown();

  // --- Priorities ---
  /// Sets the mode's priority on the package; the package, or NULL for NULL or when no record is free.
  CFPackage* SetPackagePriority(CFPackage* package, EFPackagePriority priority, CFMode* mode, int instantUnload);
  CFPackage* SetPackagePriority(const char* name, EFPackagePriority priority, CFMode* mode, int instantUnload);
  /// Removes the mode's priority from every package.
  void ClearPriorites(CFMode* mode);

  // --- Records ---
  /// The record of that name, made (in the NOTNEEDED list) when there is none; NULL when all are used.
  CFPackage* GetPackageHandle(const char* name);
  /// The record with that name CRC (bkStringLwrCRC), or NULL.
  CFPackage* GetPackageHandleByCRC(unsigned int crc);

  // --- Questions ---
  /// 1 when LOADED, else whether any of its flag bits is in allowSpecial; 0 without a record.
  int IsPackageLoaded(const char* name, int allowSpecial);
  int IsPackageLoaded(unsigned int crc, int allowSpecial);
  int IsLoading() { return flags.loading || flags.wasLoading; }
  /// LOW: the finishedLoading flag; above NEEDED: 1; else whether every package from NEEDED down to
  /// pakPriority is LOADED or not found.
  int FinishedLoading(EFPackagePriority pakPriority);

  // --- Unloading ---
  /// Unloads every package it may (not the unflushable unless forced; with perLanguageOnly only
  /// per-language ones) and lets not-found packages be tried again.
  void Flush(int flushTheUnflushable, int perLanguageOnly);
  /// Begins unloading the first loaded package below maxPriority, from NOTNEEDED up, that uses the
  /// group (0: no reserved blocks); 1 when one began.
  int UnloadLowPriorityPackage(EFPackagePriority maxPriority, unsigned int groupCRC);

  // --- Reserved block groups ---
  void AddReservedBlockGroup(int num, int size, const char* groupName, bool singleMalloc, bool audioPackages);
  /// Tears down the group with that CRC, or every group for FPACKAGEHANDLER_ANYGROUP (nothing for 0).
  void ClearReservedBlocks(unsigned int groupCRC);
  CFReservedBlocks* fGetReservedBlockGroup(unsigned int groupCRC);
  /// Gives the package the first free slot of its group: the slot's memory or its auxiliary-RAM heap,
  /// or NULL when none is free.
  void* ReserveFreeBlock(CFPackage* pak);
  int ReservedBlockAvailable(unsigned int groupCRC);
  void fCancelBlockReservation(CFPackage* pak);

  // --- Lists ---
  void fMovePackageToQueue(CFPackage* package, EFPackagePriority priority, int instantUnload);
  void fPushToListHead(CFPackage* package);

  // --- The frame ---
  /// The "PAKLOADED" callback: data is {EBBkgError result, CRC of the file name}.
  static void fLoadCallback(const char* name, const char* parms, void* data, void* context);
  void fUpdate();
  void fUpdateLoadingTimes();

  // --- Heap thresholds around the handler's allocations ---
  void fPushAllocThreshold(EFPackageAllocType type);
  void fPopAllocThreshold();

  int clearBlocksPending, allocateBlocksPending;
  CFPackage packageLists[EFPACKAGEPRIORITY_NOOF];
  CFPackage* packages;
  int noofPackages;
  TFPackageHandlerFlags flags;
  int noofUnloading;
  OSMutex loadMutex;
  float estimatedLoadingTime, currentLoadingTime, packageLoadingTime;
  unsigned long long loadingStarted;
  int packagesToLoad, packagesLoaded;
  float loadingProgress;
  CFReservedBlocks* reservedBlockGroups;
  int noofReservedBlockGroups;
  CFPackage* packageBeingLoaded;
  char masterPackageName[FPACKAGEHANDLER_MASTER_NAME];
  _TBPackageIndex* masterPackagePtr;
  int maxTransferRate;    // KB per second, for estimates
  int safetyCushionSize;  // bytes of heap that must stay free
  int unloadDelay;        // frames an unloading package stays open
  CFPackage* fixupPending;
  unsigned int allocThresholds[EFPAKMEMAREA_NOOF];
  unsigned int fPrevAllocThreshold[FPACKAGEHANDLER_THRESHOLD_STACK];
  int allocStackLevel;

 private:
  // The step's stages; each returns 0 when the step ends there.
  int fUpdatePendingFixup();
  int fUpdateUnloads();
  int fUpdateReservedBlocks();
  int fChooseLoad();
  void fDeleteTemporaryPackages();
  void fUnlink(CFPackage* package);
  _TBEventClient* loadEventClient;
  int initialised;
};

extern CFPackageHandler* fePackageHandler;
