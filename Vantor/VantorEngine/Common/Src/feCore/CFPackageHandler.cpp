// The package handler: records and lists, priorities, questions, flushing, reserved groups, the load
// callback, the per-frame step, the loading statistics and shutdown.
#include "feCore/CFPackageHandler.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFModeStack.h"
#include "bSound/aram.h"

// Keeps the package records in one list per priority and feeds the loader one read at a time from
// them. Modes set priorities; each frame fUpdate then runs a fixed chain: fix up a finished read,
// close unloads whose delay is over, settle the reserved groups, choose the next load, trim memory
// and drop temporary records. A step that returns 0 ends the chain until the next frame. The
// loader answers through fLoadCallback, which records the result and leaves the fix-up to the
// chain. fInitialise comes first, and fShutdown before destruction, since the event client holds a
// pointer to the handler.
CFPackageHandler* fePackageHandler = nullptr;

static const int kDefaultMaxPackages = 256;
static const int kDefaultReservedGroups = 4;
static const float kUnknownLoadingTime = 1.5f;

static float SecondsSince(unsigned long long start) {
  return bkTimerToMilliseconds(bkTimerDelta(start, bkTimerRead())) / 1000.0f;
}

CFPackageHandler::CFPackageHandler()
    : clearBlocksPending(0),
      allocateBlocksPending(0),
      packages(nullptr),
      noofPackages(0),
      noofUnloading(0),
      estimatedLoadingTime(0.0f),
      currentLoadingTime(0.0f),
      packageLoadingTime(0.0f),
      loadingStarted(0),
      packagesToLoad(0),
      packagesLoaded(0),
      loadingProgress(0.0f),
      reservedBlockGroups(nullptr),
      noofReservedBlockGroups(0),
      packageBeingLoaded(nullptr),
      masterPackagePtr(nullptr),
      maxTransferRate(6000),
      safetyCushionSize(0x40000),
      unloadDelay(2),
      fixupPending(nullptr),
      allocThresholds{0x4000000, 0, 0x4000000, 0x4000000, 0},
      fPrevAllocThreshold{0, 0, 0, 0},
      allocStackLevel(0),
      loadEventClient(nullptr),
      initialised(0) {
  flags.allFlags = 0;
  masterPackageName[0] = 0;
  memset(&loadMutex, 0, sizeof loadMutex);
}

// Deleting the records unlinks each from its list, which works because the list heads are members
// and outlive this body. Open packages, the event and the mutex are not handled here; fShutdown
// does that.
CFPackageHandler::~CFPackageHandler() {
  delete[] packages;
  packages = nullptr;
  noofPackages = 0;
  if (reservedBlockGroups) bkHeapFree(reservedBlockGroups);
  reservedBlockGroups = nullptr;
  noofReservedBlockGroups = 0;
}

// Reads the sizes, replaces values out of range by the defaults, and creates the records, groups,
// event and mutex. When an allocation fails the matching count is 0, so that the loops over
// records or groups do nothing.
void CFPackageHandler::fInitialise() {
  int maxPackages = feGetVarInt("maxpackages", "maxp", kDefaultMaxPackages);
  if (maxPackages < 1 || maxPackages > 4096) {
    bkPrintf("CFPackageHandler::fInitialise: maxpackages %d is outside 1 to 4096, using %d\n", maxPackages,
             kDefaultMaxPackages);
    maxPackages = kDefaultMaxPackages;
  }
  int groups = feGetVarInt("reservedgroups", "rg", kDefaultReservedGroups);
  if (groups < 0 || groups > 64) {
    bkPrintf("CFPackageHandler::fInitialise: reservedgroups %d is outside 0 to 64, using %d\n", groups,
             kDefaultReservedGroups);
    groups = kDefaultReservedGroups;
  }
  packages = new ("File", 0, BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE) CFPackage[maxPackages];
  noofPackages = packages ? maxPackages : 0;
  if (groups) {
    reservedBlockGroups = (CFReservedBlocks*)bkHeapCalloc((unsigned int)(groups * (int)sizeof(CFReservedBlocks)), 0,
                                                          "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE);
    noofReservedBlockGroups = reservedBlockGroups ? groups : 0;
  }
  if (!packages) bkPrintf("CFPackageHandler::fInitialise: no memory for %d package records\n", maxPackages);
  bkCreateEvent("PAKLOADED");
  loadEventClient = bkTrapEventCallback("PAKLOADED", fLoadCallback, this);
  bkCreateMutex(&loadMutex);
  loadingStarted = bkTimerRead();
  initialised = 1;
}

// --- Thresholds ---

void CFPackageHandler::fPushAllocThreshold(EFPackageAllocType type) {
  // Saves the current threshold and sets the one for the memory area. Levels beyond the array are
  // counted without being saved, so pushes and pops still pair up, and the last saved level
  // restores the threshold from before it. Each push needs its pop.
  if (allocStackLevel < FPACKAGEHANDLER_THRESHOLD_STACK) fPrevAllocThreshold[allocStackLevel] = bkHeapGetLargeBlockThreshold();
  ++allocStackLevel;
  bkHeapSetLargeBlockThreshold(allocThresholds[type]);
}

void CFPackageHandler::fPopAllocThreshold() {
  if (allocStackLevel <= 0) return;
  --allocStackLevel;
  if (allocStackLevel < FPACKAGEHANDLER_THRESHOLD_STACK) bkHeapSetLargeBlockThreshold(fPrevAllocThreshold[allocStackLevel]);
}

// --- Lists and records ---

void CFPackageHandler::fUnlink(CFPackage* package) {
  package->prev->next = package->next;
  package->next->prev = package->prev;
  package->prev = package->next = package;
}

// Appends to the end of a list, so packages of one priority wait in the order they were queued. An
// out-of-range priority counts as NOTNEEDED. Setting listUpdate makes fChooseLoad look again. The
// list may differ from package->priority, as for missing packages parked on NOTNEEDED.
void CFPackageHandler::fMovePackageToQueue(CFPackage* package, EFPackagePriority priority, int) {
  if ((unsigned)priority >= EFPACKAGEPRIORITY_NOOF) priority = EFPACKAGEPRIORITY_NOTNEEDED;
  if (package->state != EFPACKAGESTATE_LOADED) flags.finishedLoading = 0;
  if (priority != EFPACKAGEPRIORITY_NOTNEEDED) package->flags.temporary = 0;
  fUnlink(package);
  CFPackage* list = &packageLists[priority];
  package->next = list;
  package->prev = list->prev;
  // The old last entry is reached through list->prev, so this has to happen before list->prev is
  // changed.
  list->prev->next = package;
  list->prev = package;
  flags.listUpdate = 1;
}

void CFPackageHandler::fPushToListHead(CFPackage* package) {
  CFPackage* list = &packageLists[package->flags.notFound ? EFPACKAGEPRIORITY_NOTNEEDED : package->priority];
  fUnlink(package);
  package->prev = list;
  package->next = list->next;
  list->next->prev = package;
  list->next = package;
}

// Finds records that are in a list; free ones are in none. The walk begins after each head and
// ends on it, so the heads themselves, which have crc 0, are not compared.
CFPackage* CFPackageHandler::GetPackageHandleByCRC(unsigned int crc) {
  for (CFPackage& list : packageLists)
    for (CFPackage* p = list.next; p != &list; p = p->next)
      if (p->crc == crc) return p;
  return nullptr;
}

// Finds the record or sets up a free one; no read starts until a priority is set. Look-up and
// set-up use the same CRC function, so a second call with the same name returns the same record.
// Null comes back for a null name or when all records are in use.
CFPackage* CFPackageHandler::GetPackageHandle(const char* name) {
  if (!name) return nullptr;
  if (CFPackage* p = GetPackageHandleByCRC(bkStringLwrCRC(name, 0))) return p;
  for (int i = 0; i < noofPackages; ++i) {
    CFPackage* p = &packages[i];
    if (p->flags.inUse) continue;
    p->fConstruct(name);
    fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
    return p;
  }
  bkPrintf("CFPackageHandler::GetPackageHandle: *** WARNING: all %d package records are in use, %s refused\n",
           noofPackages, name);
  return nullptr;
}

// --- Priorities ---

CFPackage* CFPackageHandler::SetPackagePriority(CFPackage* package, EFPackagePriority priority, CFMode* mode,
                                                int instantUnload) {
  if (!package) return nullptr;
  package->fSetPriority(priority, mode, instantUnload);
  if (package->state != EFPACKAGESTATE_LOADED) flags.finishedLoading = 0;
  return package;
}

CFPackage* CFPackageHandler::SetPackagePriority(const char* name, EFPackagePriority priority, CFMode* mode,
                                                int instantUnload) {
  return SetPackagePriority(GetPackageHandle(name), priority, mode, instantUnload);
}

void CFPackageHandler::ClearPriorites(CFMode* mode) {
  // Goes through the array and not the lists, because fSetPriority moves packages between lists.
  for (int i = 0; i < noofPackages; ++i) {
    CFPackage* p = &packages[i];
    if (p->flags.inUse) p->fSetPriority(EFPACKAGEPRIORITY_NOTNEEDED, mode, 0);
  }
  flags.listUpdate = 1;
}

// --- Questions ---

int CFPackageHandler::IsPackageLoaded(unsigned int crc, int allowSpecial) {
  CFPackage* p = GetPackageHandleByCRC(crc);
  if (!p) return 0;
  if (p->state == EFPACKAGESTATE_LOADED) return 1;
  // allowSpecial is a mask over the flag bits: a package that is not loaded still counts when it
  // has one of them. With 0 only the loaded state counts, and a package waiting to close does not.
  return (p->flags.allFlags & (unsigned int)allowSpecial) != 0;
}

int CFPackageHandler::IsPackageLoaded(const char* name, int allowSpecial) {
  return name ? IsPackageLoaded(bkStringLwrCRC(name, 0), allowSpecial) : 0;
}

// For LOW the stored flag answers; for other priorities the lists are walked from NEEDED down to
// the given one. Missing packages are skipped, or a single absent file would keep the answer at 0.
int CFPackageHandler::FinishedLoading(EFPackagePriority pakPriority) {
  if (pakPriority == EFPACKAGEPRIORITY_LOW) return flags.finishedLoading;
  if (pakPriority > EFPACKAGEPRIORITY_NEEDED) return 1;
  const int lowest = pakPriority < EFPACKAGEPRIORITY_NOTNEEDED ? EFPACKAGEPRIORITY_NOTNEEDED : pakPriority;
  for (int list = EFPACKAGEPRIORITY_NEEDED; list >= lowest; --list)
    for (CFPackage* p = packageLists[list].next; p != &packageLists[list]; p = p->next)
      if (p->state != EFPACKAGESTATE_LOADED && !p->flags.notFound) return 0;
  return 1;
}

// --- Unloading ---

void CFPackageHandler::Flush(int flushTheUnflushable, int perLanguageOnly) {
  // Starts unloading what may be given up and gives missing packages another chance. Priorities
  // stay as they are, so a package that is still wanted can be read again after it has closed.
  for (int i = 0; i < noofPackages; ++i) {
    CFPackage* p = &packages[i];
    if (!p->flags.inUse || (perLanguageOnly && !p->flags.perLanguage)) continue;
    // A missing package may be there now; one that can never fit stays refused.
    if (p->flags.notFound && !p->neverFits) {
      p->flags.notFound = 0;
      p->flags.tooBigForBlock = 0;
      fMovePackageToQueue(p, p->priority, 0);
    } else if ((p->state == EFPACKAGESTATE_LOADING || p->state == EFPACKAGESTATE_LOADED) &&
               (!p->flags.usingReservedBlock || perLanguageOnly) && (!p->flags.unflushable || flushTheUnflushable)) {
      p->fBeginUnload(1);
    }
  }
  flags.listUpdate = 1;
  flags.finishedLoading = 1;
}

// Starts unloading one package from a list below maxPriority, beginning with the least needed, and
// returns whether it found one. With groupCRC 0 it considers packages outside slots; otherwise
// only those in a slot of that group, since another one would free no usable slot. A loaded
// package gives its memory back only after the unload delay.
int CFPackageHandler::UnloadLowPriorityPackage(EFPackagePriority maxPriority, unsigned int groupCRC) {
  if (maxPriority <= EFPACKAGEPRIORITY_NOTNEEDED) return 0;
  for (int list = EFPACKAGEPRIORITY_NOTNEEDED; list < maxPriority && list < EFPACKAGEPRIORITY_NOOF; ++list) {
    for (CFPackage* p = packageLists[list].next; p != &packageLists[list]; p = p->next) {
      if (p->state != EFPACKAGESTATE_LOADING && p->state != EFPACKAGESTATE_LOADED) continue;
      if (groupCRC ? (!p->flags.usingReservedBlock || p->reservedBlockGroup != groupCRC) : p->flags.usingReservedBlock)
        continue;
      bkPrintf("CFPackageHandler::UnloadLowPriorityPackage: unloading %s (priority %d) to make room\n", p->name,
               (int)p->priority);
      p->fBeginUnload(0);
      return 1;
    }
  }
  return 0;
}

// --- Reserved block groups ---

void CFPackageHandler::AddReservedBlockGroup(int num, int size, const char* groupName, bool singleMalloc,
                                             bool audioPackages) {
  for (int i = 0; i < noofReservedBlockGroups; ++i) {
    if (reservedBlockGroups[i].flags.inUse) continue;
    reservedBlockGroups[i].Allocate(num, size, groupName, singleMalloc, audioPackages);
    return;
  }
  bkPrintf("CFPackageHandler::AddReservedBlockGroup: *** WARNING: all %d groups are in use, %s refused\n",
           noofReservedBlockGroups, groupName ? groupName : "(null)");
}

void CFPackageHandler::ClearReservedBlocks(unsigned int groupCRC) {
  if (!groupCRC) return;
  for (int i = 0; i < noofReservedBlockGroups; ++i) {
    CFReservedBlocks* g = &reservedBlockGroups[i];
    if (!g->flags.inUse || g->flags.freePending) continue;
    if (groupCRC != FPACKAGEHANDLER_ANYGROUP && g->crc != groupCRC) continue;
    ++clearBlocksPending;
    // A set-up that has not happened yet is called off together with its count;
    // fUpdateReservedBlocks would otherwise keep waiting for it.
    if (g->flags.allocPending) {
      g->flags.allocPending = 0;
      --allocateBlocksPending;
    }
    g->flags.freePending = 1;
    g->fClearReservedBlocksNow();
  }
}

CFReservedBlocks* CFPackageHandler::fGetReservedBlockGroup(unsigned int groupCRC) {
  for (int i = 0; i < noofReservedBlockGroups; ++i)
    if (reservedBlockGroups[i].flags.inUse && reservedBlockGroups[i].crc == groupCRC) return &reservedBlockGroups[i];
  return nullptr;
}

// Gives the package the first slot that has memory and no owner, and returns null while the group
// is waiting to be set up or torn down. Writing the owner makes the reservation;
// fCancelBlockReservation undoes it.
void* CFPackageHandler::ReserveFreeBlock(CFPackage* pak) {
  CFReservedBlocks* g = fGetReservedBlockGroup(pak->reservedBlockGroup);
  if (!g || g->flags.allocPending || g->flags.freePending) return nullptr;
  for (int i = 0; i < g->noofBlocks; ++i) {
    if (g->packages[i] || !g->blocks[i]) continue;
    g->packages[i] = pak;
    pak->flags.usingARAMHeap = g->flags.audioPackages;
    return g->blocks[i];
  }
  return nullptr;
}

int CFPackageHandler::ReservedBlockAvailable(unsigned int groupCRC) {
  CFReservedBlocks* g = fGetReservedBlockGroup(groupCRC);
  return g ? g->ReservedBlockAvailable() : 0;
}

void CFPackageHandler::fCancelBlockReservation(CFPackage* pak) {
  if (CFReservedBlocks* g = fGetReservedBlockGroup(pak->reservedBlockGroup)) g->fCancelReservation(pak);
}

// --- The load callback ---

void CFPackageHandler::fLoadCallback(const char*, const char* parms, void* data, void* context) {
  CFPackageHandler* self = (CFPackageHandler*)context;
  if (!self || !data) return;
  // The event data begins with the result code, followed by the CRC that is matched against
  // loadFileCRC.
  const u32* words = (const u32*)data;
  const EBBkgError result = (EBBkgError)words[0];
  const int lock = !(bBkInitFlags & BKINITFLAG_NOCOMMANDLINE);
  if (lock) bkWaitMutex(&self->loadMutex);
  CFPackage* p = self->packageBeingLoaded;
  if (!self->flags.loading || !p || p->state != EFPACKAGESTATE_LOADING || p->loadFileCRC != words[1]) {
    // Not the read the handler is waiting for (a load someone else started under this event).
    if (lock) bkReleaseMutex(&self->loadMutex);
    return;
  }
  self->flags.loading = 0;
  if (result == EBBKGERROR_NONE) {
    self->fixupPending = p;
    bkPrintf("CFPackageHandler::fLoadCallback: %s read, fix-up next frame\n", p->name);
  } else {
    // The loader has freed the image (unless it was a slot), so nothing may keep pointing at it.
    p->fReleaseSlot();
    p->state = EFPACKAGESTATE_NOTLOADED;
    p->packagePtr = nullptr;
    p->flags.usingReservedBlock = 0;
    p->flags.usingARAMHeap = 0;
    if (result == EBBKGERROR_PACKAGEEMPTY) {
      p->flags.empty = 1;
      self->fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
    } else if (result == EBBKGERROR_NOTFOUND) {
      p->flags.notFound = 1;
      // The package leaves the lists that fChooseLoad searches but keeps its priority, which Flush
      // uses to queue it again.
      self->fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
    } else if (result != EBBKGERROR_CANCELLED) {
      // A read error: the package is tried again when the handler next looks for work.
      self->flags.listUpdate = 1;
    }
    if (result != EBBKGERROR_CANCELLED) {
      bkPrintf("CFPackageHandler::fLoadCallback: %s: %s (%s)\n", p->name,
               (unsigned)result < EBBKGERROR_NOOF ? bBkgErrorCodeStrings[result] : "Undefined Error",
               parms ? parms : "");
    } else {
      bkPrintf("CFPackageHandler::fLoadCallback: the read of %s was cancelled\n", p->name);
    }
    if (self->packageBeingLoaded == p) self->packageBeingLoaded = nullptr;
    if (feModeStack) feModeStack->fPackageCallback(EFPACKAGE_REASON_LOADFAILED, p);
  }
  if (lock) bkReleaseMutex(&self->loadMutex);
}

// --- The per-frame step ---

// Step 1: the fix-up of a finished read, or the release of a samples-only package's image.
int CFPackageHandler::fUpdatePendingFixup() {
  // Returns 0 while a samples-only package still waits for its image to be released, and that
  // holds back the rest of the chain. The release is tried in the frames after the fix-up until
  // bkFreePackageMemory reports success. A package that is in neither state any more is simply
  // forgotten.
  CFPackage* p = fixupPending;
  if (!p) return 1;
  if (p->state == EFPACKAGESTATE_LOADING) {
    p->fFixup(1);
    if (p->flags.samplesOnly) return 0;
    fixupPending = nullptr;
    return 1;
  }
  if (p->state == EFPACKAGESTATE_LOADED) {
    fPushAllocThreshold(EFPAKMEMAREA_SOUNDHEADERS);
    bkHeapGroupPush("SOUNDHEADERS");
    const int released = bkFreePackageMemory(&p->packagePtr);
    bkHeapGroupPop();
    fPopAllocThreshold();
    if (!released) return 0;
    fixupPending = nullptr;
    bkARAMSetActiveHeap(nullptr);
    return 1;
  }
  fixupPending = nullptr;
  return 1;
}

// Step 3: unloading packages count their delay down and close when it has run out. While some are
// still unloading the step waits for the memory to come back, unless one of them is wanted again:
// then the walk runs, so that it is revived inside its delay.
int CFPackageHandler::fUpdateUnloads() {
  if (!flags.unloading) return 1;
  for (int list = EFPACKAGEPRIORITY_NEEDED; list >= EFPACKAGEPRIORITY_NOTNEEDED; --list) {
    CFPackage* p = packageLists[list].next;
    while (p != &packageLists[list]) {
      CFPackage* next = p->next;
      // The test uses the value before the decrement: a delay of 2 is seen as 2, 1 and 0, so the
      // package closes at the third step.
      if (p->state == EFPACKAGESTATE_UNLOADING && p->unloadDelay-- <= 0) p->fFinishUnload();
      p = next;
    }
  }
  if (!flags.unloading) return 1;
  for (int list = EFPACKAGEPRIORITY_NEEDED; list >= EFPACKAGEPRIORITY_LOW; --list)
    for (CFPackage* p = packageLists[list].next; p != &packageLists[list]; p = p->next)
      if (p->fWantedAgain()) return 1;
  return 0;
}

// Step 4: tear-downs first, then set-ups; the step waits while any is pending.
int CFPackageHandler::fUpdateReservedBlocks() {
  if (!clearBlocksPending && !allocateBlocksPending) return 1;
  for (int i = 0; i < noofReservedBlockGroups; ++i)
    if (reservedBlockGroups[i].flags.inUse && reservedBlockGroups[i].flags.freePending)
      reservedBlockGroups[i].fClearReservedBlocksNow();
  if (!clearBlocksPending)
    for (int i = 0; i < noofReservedBlockGroups; ++i)
      if (reservedBlockGroups[i].flags.inUse && reservedBlockGroups[i].flags.allocPending)
        reservedBlockGroups[i].fSetupReservedBlocksNow();
  return !clearBlocksPending && !allocateBlocksPending;
}

// Whether Flush(0, 0) would unload anything.
static int AnyFlushable(const CFPackageHandler* h) {
  // The conditions mirror those Flush applies for (0, 0). If the two drift apart, fChooseLoad
  // could refuse a package too early or go on flushing without gain.
  for (int i = 0; i < h->noofPackages; ++i) {
    const CFPackage* p = &h->packages[i];
    if (p->flags.inUse && (p->state == EFPACKAGESTATE_LOADING || p->state == EFPACKAGESTATE_LOADED) &&
        !p->flags.usingReservedBlock && !p->flags.unflushable)
      return 1;
  }
  return 0;
}

// A package to load: not loaded (and not known to be missing), or unloading and wanted again.
static int IsCandidate(const CFPackage* p) {
  if (p->flags.notFound || p->neverFits) return 0;
  return p->state == EFPACKAGESTATE_NOTLOADED || p->fWantedAgain();
}

// Step 5: the first candidate of each list from NEEDED down to LOW; 0 when the step ends here.
int CFPackageHandler::fChooseLoad() {
  if (flags.loading || !flags.listUpdate) return 1;
  for (int list = EFPACKAGEPRIORITY_NEEDED; list >= EFPACKAGEPRIORITY_LOW; --list) {
    CFPackage* p = packageLists[list].next;
    while (p != &packageLists[list] && !IsCandidate(p)) p = p->next;
    if (p == &packageLists[list]) continue;

    // Below the cushion no load is tried at all; didntAttemptLoad then marks the lack of memory as
    // the reason, so the package is not taken for one that cannot be loaded.
    const int cushion = bkHeapFreeSpace() >= safetyCushionSize;
    if (cushion && p->fLoad()) {
      // With a read under way or a fix-up waiting, the step is done. Otherwise the package was
      // revived or its read has already failed, and the next lower list gets its turn.
      if (flags.loading || fixupPending) return 1;
      continue;
    }
    if (p->startFailed) {
      // The loader could not take the read: nothing to make room for, so try again next frame.
      return 0;
    }
    if (!cushion) p->flags.didntAttemptLoad = 1;
    if (p->flags.notFound) {
      bkPrintf("CFPackageHandler::fUpdate: package %s not found\n", p->name);
      fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
      flags.finishedLoading = 0;
      return 0;
    }
    // Memory or slots may be on their way back, so nothing more is pushed out before those unloads
    // have finished.
    if (flags.unloading) return 0;
    if (UnloadLowPriorityPackage((EFPackagePriority)list, p->reservedBlockGroup)) continue;
    if (p->size == 0 && !p->flags.didntAttemptLoad) {
      p->flags.notFound = 1;
      bkPrintf("CFPackageHandler::fUpdate: package %s cannot be loaded\n", p->name);
      fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
      flags.finishedLoading = 0;
      return 0;
    }
    if (list == EFPACKAGEPRIORITY_NEEDED && !p->reservedBlockGroup) {
      // Flushed for once already and nothing left that a flush would unload: flushing again changes
      // nothing, so the package is refused (once) instead of flushing every frame for ever.
      if (p->noRoomLogged && !AnyFlushable(this)) {
        int largest = 0;
        const int freeSpace = bkHeapFreeSpace(&largest);
        bkPrintf("CFPackageHandler::fUpdate: %s (%d bytes) can never fit the heap: %d bytes free (largest block %d, "
                 "cushion %d) with everything flushable gone; refused\n",
                 p->name, p->size, freeSpace, largest, safetyCushionSize);
        p->neverFits = 1;
        p->flags.notFound = 1;
        p->flags.didntAttemptLoad = 0;
        fMovePackageToQueue(p, EFPACKAGEPRIORITY_NOTNEEDED, 0);
        flags.finishedLoading = 0;
        return 0;
      }
      if (!p->noRoomLogged) bkPrintf("CFPackageHandler::fUpdate: no room for %s (%d bytes), flushing\n", p->name, p->size);
      // The first failure sets this mark and flushes; a later one with nothing left to flush ends
      // in the refusal above. The package goes to the head of its list so that it is considered
      // before the others there.
      p->noRoomLogged = 1;
      fPushToListHead(p);
      Flush(0, 0);
    } else {
      // A package of lower priority, or one that needs a slot, does not flush the heap; the search
      // stops until something sets listUpdate again.
      flags.listUpdate = 0;
    }
    flags.finishedLoading = !flags.loading;
    p->flags.didntAttemptLoad = 0;
    return 0;
  }
  return 1;
}

// Step 7: temporary records that are unneeded and unloaded go.
void CFPackageHandler::fDeleteTemporaryPackages() {
  if (!flags.deleteTemporary) return;
  // The delete flag stays set while a temporary package is still open, so that later frames come
  // back for it.
  int waiting = 0;
  CFPackage* list = &packageLists[EFPACKAGEPRIORITY_NOTNEEDED];
  CFPackage* p = list->next;
  while (p != list) {
    // fDestroy makes the record point at itself, so the link is read first; otherwise the loop
    // would not end.
    CFPackage* next = p->next;
    if (p->flags.temporary) {
      if (p->state == EFPACKAGESTATE_NOTLOADED)
        p->fDestroy();
      else
        ++waiting;
    }
    p = next;
  }
  if (!waiting) flags.deleteTemporary = 0;
}

void CFPackageHandler::fUpdate() {
  if (!initialised) return;
  bkWaitMutex(&loadMutex);
  if (fUpdatePendingFixup()) {
    flags.wasLoading = flags.loading;
    flags.finishedLoading = 0;
    // Evaluated from left to right, a step that returns 0 stops those after it: no load is chosen
    // while unloads or reserved groups still hold up the chain.
    if (fUpdateUnloads() && fUpdateReservedBlocks() && fChooseLoad()) {
      // If the heap is still below the cushion, one package from a list below NEEDED goes per
      // frame, unless unloads are already returning memory.
      if (bkHeapFreeSpace() < safetyCushionSize && !flags.unloading)
        UnloadLowPriorityPackage(EFPACKAGEPRIORITY_NEEDED, 0);
      fDeleteTemporaryPackages();
    }
  }
  fUpdateLoadingTimes();
  bkReleaseMutex(&loadMutex);
  flags.finishedLoading = !flags.loading;
}

// --- Statistics ---

void CFPackageHandler::fUpdateLoadingTimes() {
  // While nothing is loading all figures are reset, and the start time moves along so that a new
  // loading phase counts from its beginning.
  if (!IsLoading()) {
    estimatedLoadingTime = currentLoadingTime = loadingProgress = 0.0f;
    packageLoadingTime = 0.0f;
    loadingStarted = bkTimerRead();
    packagesToLoad = packagesLoaded = 0;
    return;
  }
  currentLoadingTime = SecondsSince(loadingStarted);
  packagesToLoad = 0;
  float estimate = 0.0f;
  const CFPackage* list = &packageLists[EFPACKAGEPRIORITY_NEEDED];
  for (const CFPackage* p = list->next; p != list; p = p->next) {
    if (p->state == EFPACKAGESTATE_LOADED) continue;
    ++packagesToLoad;
    if (p->loadingTime > 0.0f) {
      // A known time is not believed below what the transfer rate allows: 12,288,000 bytes at 6000
      // KB per second take 2.0 seconds, so a measured 1.5 becomes 2.0. A rate of 0 falls back to
      // 10,240,000 bytes per second.
      const float atRate =
          maxTransferRate ? (float)p->size / ((float)maxTransferRate * 1024.0f) : (float)p->size / 10240000.0f;
      estimate += p->loadingTime > atRate ? p->loadingTime : atRate;
    } else {
      estimate += kUnknownLoadingTime;
    }
  }
  packageLoadingTime = packageBeingLoaded ? SecondsSince(packageBeingLoaded->loadStart) : 0.0f;
  // The seconds already spent on the current read are taken off; when it runs longer than
  // expected, the next line keeps the estimate from going negative.
  estimate -= packageLoadingTime;
  estimatedLoadingTime = estimate > 0.0f ? estimate : 0.0f;
  const float total = estimatedLoadingTime + currentLoadingTime;
  const float progress = total > 0.0f ? currentLoadingTime / total : 1.0f;
  // Progress is elapsed time over elapsed plus remaining: 3 seconds gone and 1 to go give 0.75.
  // The larger value is kept, so the figure does not fall when more packages are queued.
  if (progress > loadingProgress) loadingProgress = progress;
}

// --- Shutdown ---

// One frame of waiting: the flip runs the kernel update (where the loader reports), and the loader's
// step runs once more in case no display is open.
static void WaitAFrame() {
  bdFlip(0, 0, 0, 127, 1);
  bUpdateBkgLoad();
  bkSleep(10, 1);
}

// Lets a running read end, withdraws all priorities, starts the unloads and keeps updating until
// they have closed. The master package and the reserved groups go after the packages, because a
// package may lie inside the one or occupy a slot of the other. initialised is cleared last, since
// fUpdate does nothing without it.
void CFPackageHandler::fShutdown() {
  if (!initialised) return;
  while (flags.loading) WaitAFrame();
  // Every record loses every priority, so that the updates below start no new read.
  for (int i = 0; i < noofPackages; ++i) {
    CFPackage* p = &packages[i];
    if (!p->flags.inUse) continue;
    for (const _TFPackagePriority& pair : p->priorities)
      if (pair.priority != EFPACKAGEPRIORITY_INVALID) p->fSetPriority(EFPACKAGEPRIORITY_NOTNEEDED, pair.mode, 0);
    if (p->state == EFPACKAGESTATE_LOADING || p->state == EFPACKAGESTATE_LOADED) p->fBeginUnload(0);
  }
  while (flags.unloading || flags.loading) {
    fUpdate();
    WaitAFrame();
  }
  if (masterPackagePtr) bkClosePackage(masterPackagePtr);
  masterPackagePtr = nullptr;
  ClearReservedBlocks(FPACKAGEHANDLER_ANYGROUP);
  // A slot still naming an unloaded package is released by the first attempt and freed by the next.
  for (int attempt = 0; attempt < 2 && clearBlocksPending; ++attempt)
    for (int i = 0; i < noofReservedBlockGroups; ++i)
      if (reservedBlockGroups[i].flags.freePending) reservedBlockGroups[i].fClearReservedBlocksNow();
  if (loadEventClient) bkDeleteEventClient(loadEventClient);
  loadEventClient = nullptr;
  bkDeleteEvent("PAKLOADED");
  bkDeleteMutex(&loadMutex);
  initialised = 0;
}
