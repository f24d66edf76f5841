// A package record: loading, fix-up, the two halves of unloading and the per-mode priorities.
#include "feCore/CFPackage.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/kernel.h"
#include "bKernel/resource.h"
#include "bKernel/timer.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFAnimActorResource.h"
#include "bSound/aram.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFMode_World.h"

// An estimate of the disc's rate before a package has been timed: 2 MB per second.
static const float kEstimatedBytesPerSecond = 2097152.0f;
// The bump pool of a package that is not in a slot.
static const unsigned int kFixupPoolSize = 0x40000;

static float SecondsSince(unsigned long long start) {
  return bkTimerToMilliseconds(bkTimerDelta(start, bkTimerRead())) / 1000.0f;
}

// The links must point at the record itself before fConstruct runs, because it unlinks through
// prev and next.
CFPackage::CFPackage() : prev(this), next(this) { fConstruct(nullptr); }

CFPackage::~CFPackage() { fDestroy(); }

// Resets a record for its first use or for reuse under a new name. Without a name, as for the list
// heads and spare records, it stays free: crc is 0 and inUse is clear.
void CFPackage::fConstruct(const char* vName) {
  unloadDelay = 0;
  loadStart = 0;
  loadingTime = 0.0f;
  nextReservedBlockGroup = reservedBlockGroup = 0;
  reservedBlockPtr = nullptr;
  for (_TFPackagePriority& p : priorities) p = {FPACKAGE_FREE_MODE, EFPACKAGEPRIORITY_INVALID};
  fixupPool = nullptr;
  flags.allFlags = 0;
  // Unlinking changes nothing when the record is in no list, since both links then point back at
  // it.
  prev->next = next;
  next->prev = prev;
  prev = next = this;
  state = EFPACKAGESTATE_NOTLOADED;
  name[0] = 0;
  crc = 0;
  priority = EFPACKAGEPRIORITY_NOTNEEDED;
  packagePtr = nullptr;
  size = 0;
  containingWorld = nullptr;
  loadFileCRC = 0;
  startFailed = 0;
  noRoomLogged = 0;
  neverFits = 0;
  unloadPriority = EFPACKAGEPRIORITY_NOTNEEDED;
  if (vName) {
    int i = 0;
    for (; vName[i] && i < FPACKAGE_NAME_LENGTH - 1; ++i)
      name[i] = (vName[i] >= 'A' && vName[i] <= 'Z') ? (char)(vName[i] - 'A' + 'a') : vName[i];
    name[i] = 0;
    if (vName[i]) bkPrintf("CFPackage::fConstruct: *** WARNING: package name '%s' cut to %d characters\n", vName, i);
    // The CRC is of the whole name, so that look-ups by the name the caller knows find the record.
    crc = bkStringLwrCRC(vName, 0);
    flags.inUse = 1;
  }
  bSetAnimEventCallbacks(FixupAnimationEvent, FreeAnimationEvent, PlayAnimationEvent);
}

// Unlinks the record and makes it free for GetPackageHandle to reuse. It closes nothing, so an
// open package has to be unloaded first.
void CFPackage::fDestroy() {
  prev->next = next;
  next->prev = prev;
  prev = next = this;
  flags.inUse = 0;
  flags.temporary = 0;
}

void CFPackage::fReport(EFPackageReason reason) {
  if (feModeStack) feModeStack->fPackageCallback(reason, this);
}

void CFPackage::fReleaseSlot() {
  if (fePackageHandler) fePackageHandler->fCancelBlockReservation(this);
  reservedBlockPtr = nullptr;
}

// Builds the file name without its extension and returns 0 when it does not fit. A per-language
// package gets the language code as an extra folder before the last part: with code "en",
// "levels\town" becomes "levels\en\town" and "town" becomes "en\town".
int CFPackage::fFileName(char* out, int outSize) const {
  int n;
  if (!flags.perLanguage) {
    n = snprintf(out, (size_t)outSize, "%s", name);
  } else {
    const char* code = bLanguageCode[(unsigned)bLanguage < BLANGUAGEID_NOOF ? bLanguage : BLANGUAGEID_NOOF];
    const char* last = strrchr(name, '\\');
    if (last)
      n = snprintf(out, (size_t)outSize, "%.*s\\%s%s", (int)(last - name), name, code, last);
    else
      n = snprintf(out, (size_t)outSize, "%s\\%s", code, name);
  }
  return n >= 0 && n < outSize;
}

// --- Loading ---

// Whether "name.gcp" is there (in the master package, or on the disc with the search) but holds
// nothing.
static int ExistsEmpty(_TBPackageIndex* master, const char* name) {
  char file[272];
  const int n = snprintf(file, sizeof file, "%s.gcp", name);
  if (n < 0 || n >= (int)sizeof file) return 0;
  if (master) {
    const _TBFileIndex* entry = bFindIndexFile(master, file);
    return entry && entry->size == 0;
  }
  _TBFileHandleType* fp = nullptr;
  if (!bkOpenFileReadOnlyWithSearch(file, &fp, nullptr, 0, 0)) return 0;
  bkCloseFile(fp);
  return 1;
}

// Starts the read of a package, or takes back one that is waiting to close. Returns 1 when the
// attempt was taken up, even if it already ended inside the call, and 0 when nothing started;
// notFound, didntAttemptLoad and startFailed then guide fChooseLoad.
int CFPackage::fLoad() {
  CFPackageHandler* handler = fePackageHandler;
  if (state == EFPACKAGESTATE_UNLOADING) {
    // Still open: its resources were never deleted, so its clients simply take it back.
    if (--handler->noofUnloading <= 0) {
      handler->noofUnloading = 0;
      handler->flags.unloading = 0;
    }
    state = EFPACKAGESTATE_LOADED;
    bkPrintf("CFPackage::fLoad: %s revived without a read\n", name);
    if (feResourceHandler) feResourceHandler->fLoadPackageResourceClients(this);
    fReport(EFPACKAGE_REASON_LOADED);
    return 1;
  }
  if (state != EFPACKAGESTATE_NOTLOADED) return 0;

  char fileName[256];
  if (!fFileName(fileName, sizeof fileName)) {
    flags.notFound = 1;
    return 0;
  }
  size = bkPackageFileLength(handler->masterPackagePtr, fileName, 1);
  if (size <= 0) {
    // A file that is there but holds nothing is not found either; the log says which it is.
    if (ExistsEmpty(handler->masterPackagePtr, fileName))
      bkPrintf("CFPackage::fLoad: %s is empty; not loaded\n", fileName);
    size = 0;
    flags.notFound = 1;
    return 0;
  }

  // The requested group becomes the current one here and not earlier: until the last slot is given
  // back, reservedBlockGroup must name the group that owns it, because fReleaseSlot finds the
  // group through it.
  reservedBlockGroup = nextReservedBlockGroup;
  flags.useReservedBlocks = reservedBlockGroup != 0 && !(bBkInitFlags & BKINITFLAG_NOCOMMANDLINE);
  flags.usingARAMHeap = 0;
  void* slot = nullptr;
  if (flags.useReservedBlocks) {
    CFReservedBlocks* group = handler->fGetReservedBlockGroup(reservedBlockGroup);
    if (!group) return 0;
    if (group->blockSize < size) {
      flags.notFound = 1;
      flags.tooBigForBlock = 1;
      bkPrintf("CFPackage::fLoad: %s (%d bytes) is larger than the slots of %s (%d bytes)\n", name, size, group->name,
               group->blockSize);
      return 0;
    }
    slot = handler->ReserveFreeBlock(this);
    if (!slot) return 0;
  } else {
    int largest = 0;
    const int freeSpace = bkHeapFreeSpace(&largest);
    // One block must hold the image and the cushion must remain on top: a file of 1,000,000 bytes
    // needs a free block of that size and, with a cushion of 0x40000, 1,262,144 bytes free in all.
    if (largest < size || freeSpace < size + handler->safetyCushionSize) {
      flags.didntAttemptLoad = 1;
      return 0;
    }
  }

  loadStart = bkTimerRead();
  flags.mustUnload = 0;
  handler->packageBeingLoaded = this;
  handler->flags.loading = 1;
  // The state goes first: a package inside an in-memory master package reports its end before the
  // start returns.
  state = EFPACKAGESTATE_LOADING;
  flags.usingReservedBlock = slot != nullptr;
  packagePtr = nullptr;
  // The callback compares this CRC with the one in the event, so it has to be set before the read
  // starts.
  loadFileCRC = bkStringCRC(fileName, 0);
  unsigned char* image;
  // An audio slot is an ARAM heap and not a buffer for the image: the loader then allocates the
  // image itself, and the slot is kept in aramHeapPtr for the fix-up.
  if (!slot || flags.usingARAMHeap) {
    if (flags.usingARAMHeap) aramHeapPtr = (_TBARAMHeap*)slot;
    handler->fPushAllocThreshold(EFPAKMEMAREA_PACKAGES);
    bkHeapGroupPush("PACKAGES");
    image = bkLoadPackageBkg(handler->masterPackagePtr, fileName, "PAKLOADED", nullptr, nullptr);
    bkHeapGroupPop();
    handler->fPopAllocThreshold();
  } else {
    reservedBlockPtr = slot;
    image = bkLoadPackageBkg(handler->masterPackagePtr, fileName, "PAKLOADED", &size, (unsigned char*)slot);
  }
  // There are two signs of an early end: a failed read has put the state back, a finished one has
  // set fixupPending while the state is still loading. In the second case packagePtr has to be
  // stored, since fFixup reads it.
  if (state != EFPACKAGESTATE_LOADING || (handler->fixupPending == this && image)) {
    // Ended inside the call; the load callback has done the bookkeeping.
    if (state == EFPACKAGESTATE_LOADING) packagePtr = (_TBPackageIndex*)image;
    return 1;
  }
  if (!image) {
    // The read could not be queued (the loader's queue is full, or no memory for the image): undo
    // the start so that a later frame tries again.
    handler->flags.loading = 0;
    handler->packageBeingLoaded = nullptr;
    state = EFPACKAGESTATE_NOTLOADED;
    fReleaseSlot();
    flags.usingReservedBlock = 0;
    flags.usingARAMHeap = 0;
    if (!startFailed) bkPrintf("CFPackage::fLoad: the read of %s could not be started; trying again later\n", name);
    startFailed = 1;
    return 0;
  }
  startFailed = 0;
  noRoomLogged = 0;
  packagePtr = (_TBPackageIndex*)image;
  // A first estimate until fFixup has timed a real load: 1,048,576 bytes give 0.5 seconds.
  if (loadingTime <= 0.0f) loadingTime = (float)size / kEstimatedBytesPerSecond;
  bkPrintf("CFPackage::fLoad: reading %s (%d bytes%s)\n", fileName, size, slot ? ", reserved slot" : "");
  return 1;
}

// --- Fix-up ---

void CFPackage::fFixup(int freeMemory) {
  // Turns the image that was read into live resources. Threshold, heap group and pool are set up
  // around the work and undone in reverse order at the end. The pool stays active across the
  // client calls, so what those allocate can come from it too.
  CFPackageHandler* handler = fePackageHandler;
  handler->fPushAllocThreshold(EFPAKMEMAREA_RESOURCES);
  bkHeapGroupPush("RESOURCES");
  fReport(EFPACKAGE_REASON_PRELOAD);
  bkARAMSetActiveHeap(flags.usingARAMHeap ? aramHeapPtr : nullptr);

  if (flags.poolMemory && !fixupPool) {
    if (flags.usingReservedBlock && !flags.usingARAMHeap) {
      CFReservedBlocks* group = handler->fGetReservedBlockGroup(reservedBlockGroup);
      // The unused end of the slot serves as the pool: an image of 80,000 bytes in a slot of
      // 100,000 leaves 20,000. An exact fit, or a group that is not found, leaves no pool.
      const int tail = group ? group->blockSize - size : 0;
      if (tail > 0) fixupPool = bHeapCreatePool((unsigned int)tail, (unsigned char*)reservedBlockPtr + size);
    } else {
      fixupPool = bHeapCreatePool(kFixupPoolSize, nullptr);
    }
  }
  if (fixupPool) bkHeapActivatePool(fixupPool);

  const int samplesOnlyFile = (packagePtr->flags & BPACKAGEFLAG_SAMPLESONLY) != 0;
  if (samplesOnlyFile) {
    handler->fPushAllocThreshold(EFPAKMEMAREA_SOUNDHEADERS);
    bkHeapGroupPush("SOUNDHEADERS");
  }
  const int created = bLoadPackageResources(packagePtr, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
  if (samplesOnlyFile) {
    bkHeapGroupPop();
    handler->fPopAllocThreshold();
  }
  if (freeMemory) fFreePackageMemory();

  ++handler->packagesLoaded;
  state = EFPACKAGESTATE_LOADED;
  loadingTime = SecondsSince(loadStart);
  bkPrintf("CFPackage::fFixup: %s loaded, %d resources, %.3f seconds\n", name, created, loadingTime);

  if (feResourceHandler) feResourceHandler->fLoadPackageResourceClients(this);
  fReport(EFPACKAGE_REASON_LOADED);
  if (handler->packageBeingLoaded == this) handler->packageBeingLoaded = nullptr;
  if (fixupPool) bkHeapDeactivatePool(fixupPool, 0);
  bkHeapGroupPop();
  handler->fPopAllocThreshold();
}

// Releases nothing itself: it marks a package whose file has samples only, and the mark makes
// fUpdatePendingFixup keep the package pending and release the image in later frames.
void CFPackage::fFreePackageMemory() {
  if (!flags.samplesOnly && packagePtr && (packagePtr->flags & BPACKAGEFLAG_SAMPLESONLY)) flags.samplesOnly = 1;
}

// --- Unloading ---

void CFPackage::fBeginUnload(int vMustUnload) {
  // First half of an unload. What happens depends on how far the package is: a read in progress is
  // cancelled, a read without its fix-up is closed at once, and a loaded package stays open for
  // the delay so that fLoad can still take it back. In the other states the call does nothing, so
  // a second call does not count the package twice.
  CFPackageHandler* handler = fePackageHandler;
  if (state == EFPACKAGESTATE_LOADING) {
    if (handler->fixupPending == this) {
      // Read but not fixed up: nothing uses it yet, so it closes at once.
      handler->fixupPending = nullptr;
      if (handler->packageBeingLoaded == this) handler->packageBeingLoaded = nullptr;
      state = EFPACKAGESTATE_NOTLOADED;
      fReleaseSlot();
      flags.samplesOnly = 0;
      flags.usingReservedBlock = 0;
      bkClosePackage(packagePtr);
      packagePtr = nullptr;
      bkPrintf("CFPackage::fBeginUnload: %s closed before its fix-up\n", name);
    } else {
      // The load callback finishes the job when the loader reports the cancel.
      bkCancelLoadPackageBkg(packagePtr);
      bkPrintf("CFPackage::fBeginUnload: cancelling the read of %s\n", name);
    }
    return;
  }
  if (state != EFPACKAGESTATE_LOADED) return;
  // A samples-only package waiting for its image to be released no longer needs that.
  if (handler->fixupPending == this) handler->fixupPending = nullptr;
  state = EFPACKAGESTATE_UNLOADING;
  fReport(EFPACKAGE_REASON_PRECLOSE);
  if (feResourceHandler) feResourceHandler->fUnloadPackageResourceClients(this);
  unloadDelay = handler->unloadDelay;
  ++handler->noofUnloading;
  handler->flags.unloading = 1;
  flags.mustUnload = vMustUnload & 1;
  unloadPriority = priority;
  bkPrintf("CFPackage::fBeginUnload: %s unloading%s\n", name, flags.mustUnload ? " (must unload)" : "");
}

// Second half, run when the delay is over. The resources have to go while the package is still
// open, because they are found through packagePtr->id; the pool is freed after them.
void CFPackage::fFinishUnload() {
  if (state != EFPACKAGESTATE_UNLOADING) return;
  CFPackageHandler* handler = fePackageHandler;
  // The heap that fFixup made active for this package has to be active again while its resources
  // are deleted.
  bkARAMSetActiveHeap(flags.usingARAMHeap ? aramHeapPtr : nullptr);
  fReport(EFPACKAGE_REASON_PREDELETERESOURCES);
  if (packagePtr) {
    bDeletePackageResources(packagePtr->id, 1u << EBRESTYPE_SOUNDPATCH);
    bDeletePackageResources(packagePtr->id, 0xFFFFFFFFu);
  }
  state = EFPACKAGESTATE_NOTLOADED;
  if (--handler->noofUnloading <= 0) {
    handler->noofUnloading = 0;
    handler->flags.unloading = 0;
  }
  fReleaseSlot();
  flags.samplesOnly = 0;
  flags.usingReservedBlock = 0;
  flags.usingARAMHeap = 0;
  bkClosePackage(packagePtr);
  if (fixupPool) bkHeapFreePool(fixupPool);
  fixupPool = nullptr;
  packagePtr = nullptr;
  bkPrintf("CFPackage::fFinishUnload: %s closed\n", name);
  fReport(EFPACKAGE_REASON_CLOSED);
}

// --- Priorities ---

EFPackagePriority CFPackage::fGetHighestPriority() {
  // Starting at NOTNEEDED covers a package that no mode wants. With LOW from one mode and NEEDED
  // from another the result is NEEDED; once the second mode withdraws, it falls to LOW.
  int highest = EFPACKAGEPRIORITY_NOTNEEDED;
  for (const _TFPackagePriority& p : priorities)
    if (p.priority != EFPACKAGEPRIORITY_INVALID && p.priority > highest) highest = p.priority;
  return (EFPackagePriority)highest;
}

// Records what one mode wants and lets the highest wish decide the list. Each mode has at most one
// entry, and NOTNEEDED removes it. With instantUnload at 1, losing the last wish starts the unload
// at once; otherwise a package that is not temporary stays loaded until something else unloads it.
void CFPackage::fSetPriority(EFPackagePriority vPriority, CFMode* mode, int instantUnload) {
  CFPackageHandler* handler = fePackageHandler;
  if (vPriority < EFPACKAGEPRIORITY_NOTNEEDED || vPriority > EFPACKAGEPRIORITY_NEEDED) {
    bkPrintf("CFPackage::fSetPriority: %s: priority %d refused\n", name, (int)vPriority);
    return;
  }
  _TFPackagePriority* pair = nullptr;
  for (_TFPackagePriority& p : priorities)
    if (p.priority != EFPACKAGEPRIORITY_INVALID && p.mode == mode) pair = &p;
  if (pair) {
    if (vPriority == EFPACKAGEPRIORITY_NOTNEEDED)
      *pair = {FPACKAGE_FREE_MODE, EFPACKAGEPRIORITY_INVALID};
    else
      pair->priority = vPriority;
    priority = fGetHighestPriority();
    // A missing package keeps its priority but is parked on the NOTNEEDED list, which fChooseLoad
    // does not search. The move is made even when the priority is the same, and puts the package
    // at the end of its list.
    handler->fMovePackageToQueue(this, flags.notFound ? EFPACKAGEPRIORITY_NOTNEEDED : priority, instantUnload);
    if ((instantUnload == 1 || flags.temporary) && priority == EFPACKAGEPRIORITY_NOTNEEDED &&
        (state == EFPACKAGESTATE_LOADING || state == EFPACKAGESTATE_LOADED))
      fBeginUnload(1);
  } else {
    if (vPriority != EFPACKAGEPRIORITY_NOTNEEDED) {
      _TFPackagePriority* freePair = nullptr;
      for (_TFPackagePriority& p : priorities)
        if (p.priority == EFPACKAGEPRIORITY_INVALID && !freePair) freePair = &p;
      if (freePair) {
        *freePair = {mode, vPriority};
        if (mode && mode->modeFlags.isWorld) containingWorld = static_cast<CFMode_World*>(mode);
      } else {
        bkPrintf("CFPackage::fSetPriority: %s: *** WARNING: three modes prioritise it already, setting dropped\n",
                 name);
      }
    }
    const EFPackagePriority highest = fGetHighestPriority();
    if (highest != priority) {
      priority = highest;
      handler->fMovePackageToQueue(this, flags.notFound ? EFPACKAGEPRIORITY_NOTNEEDED : priority, instantUnload);
    }
    if (instantUnload == 1 && state == EFPACKAGESTATE_LOADED && priority == EFPACKAGEPRIORITY_NOTNEEDED)
      fBeginUnload(1);
  }
  // This only asks for the deletion; the record goes in fDeleteTemporaryPackages once its package
  // is closed.
  if (flags.temporary && priority == EFPACKAGEPRIORITY_NOTNEEDED) handler->flags.deleteTemporary = 1;
}
