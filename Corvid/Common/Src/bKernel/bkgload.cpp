// The background loader: the queue, the scheduler run by the worker thread, the block completion run
// by the drive's callback, and the main thread's per-frame step.
#include "bKernel/bkgload.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "bKernel/resource.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "sdk/dvd.h"

// Streams files into memory one block at a time while frames go on, and reports results as named
// events. A command is copied onto its channel; bUpdateBkgLoad wakes the worker, which starts one
// read, and the drive's callback books the block and raises bkgLoadWake for the next update. An
// ended channel waits until an update has fixed up the package, sent the event and removed the
// command. bkgQueueMutex is held while commands are added or removed. bKernelInitBkgLoad must come
// first, and loads advance only while bUpdateBkgLoad keeps being called.
const char* const bBkgErrorCodeStrings[EBBKGERROR_NOOF] = {
    "Undefined Error", "Not Found", "Load Buffer Too Small", "Read Error", "Package Empty", "System Error", "Cancelled"};

// Packed in queueing order: entries from noofBkgLoadsInList on are unused, and a removal moves the
// later ones down. A command is therefore found again by its uid, not by its index.
_TBBkgLoadCmd bkgLoadList[BKG_MAX_COMMANDS];
int noofBkgLoadsInList = 0;
int bNoofBkgLoadsInListOnChannel[EBBKGCHANNEL_CHANNELS];
_TBkgSchedulerChannel bkgChannel[EBBKGCHANNEL_CHANNELS];
unsigned int bkgCommandUid = 0;
OSMutex bkgQueueMutex;
OSMutex bkgRunningMutex;
volatile int workerThreadRunning = 0;
volatile int workerThreadWaiting = 0;
volatile int quitThread = 0;
volatile int bkgBusy = 0;
// Set when the worker may have something to do. bUpdateBkgLoad turns it into one signal of
// kickThread.
volatile int bkgLoadWake = 0;
int startChannel = 0;
unsigned int bBytesTransferred = 0;
unsigned int bLastBytesTransferred = 0;
unsigned int bChannelBytesTransferred[EBBKGCHANNEL_CHANNELS];
unsigned int bChannelLastBytesTransferred[EBBKGCHANNEL_CHANNELS];

static OSSemaphore kickThread;
// Two records taken in turn, so a new worker never reuses the record of one still ending.
static OSThread threadHandles[2];
static int threadIndex = 0;
static u8 workerStack[4096] __attribute__((aligned(32)));
static int bkgInitialised = 0;
// Set while bUpdateBkgLoad runs, so that an event handler calling it again returns at once instead
// of collecting the same ended channel twice.
static int bkgUpdating = 0;

// The loads acquire and the stores release: a thread that sees a flag set also sees the plain
// fields written before it, such as a channel's resultCode before its ended bit.
static int AtomicLoad(const volatile int* p) { return __atomic_load_n(p, __ATOMIC_ACQUIRE); }
static void AtomicStore(volatile int* p, int v) { __atomic_store_n(p, v, __ATOMIC_RELEASE); }
static void AtomicOr(volatile int* p, int bits) { __atomic_fetch_or(p, bits, __ATOMIC_ACQ_REL); }
static void AtomicAnd(volatile int* p, int bits) { __atomic_fetch_and(p, bits, __ATOMIC_ACQ_REL); }

// An ended channel is not free although nothing is loading on it: its uid, bytesRead and
// resultCode are still needed by BackgroundLoadFreeRequest.
static int bChannelFree(const _TBkgSchedulerChannel* ch) {
  return !(AtomicLoad(&ch->state) & 1) && !(AtomicLoad(&ch->flags) & BKGCHANNEL_ENDED);
}

// --- ending a load ----------------------------------------------------------------------------------

static void BackgroundLoadComplete(void* context) {
  _TBkgSchedulerChannel* ch = (_TBkgSchedulerChannel*)context;
  AtomicOr(&ch->flags, BKGCHANNEL_ENDED);
  AtomicStore(&bkgLoadWake, 1);
}

// Runs on the worker or in the drive's callback, on the channel it owns at that moment.
static void bEndLoad(_TBkgSchedulerChannel* ch, EBBkgError result) {
  ch->resultCode = result;
  // Only a file opened by bkgOpenFile is closed here; a handle passed in by the caller stays open
  // and remains the caller's.
  if (ch->flags & BKGCHANNEL_OWNFILE) {
    bCloseFile(ch->fp, 0);
    AtomicAnd(&ch->flags, ~BKGCHANNEL_OWNFILE);
  }
  ch->fp = nullptr;
  // The channel reads as free only once the main thread has taken the ended bit off, so the load
  // bit goes first.
  AtomicAnd(&ch->state, ~1);
  if (ch->completeCallback) ch->completeCallback(ch->callbackContext);
}

// --- the drive's completion -------------------------------------------------------------------------

static void BkgIOCompletion(s32 result, DVDFileInfo* fileInfo) {
  _TBkgSchedulerChannel* ch = (_TBkgSchedulerChannel*)fileInfo->cb.userData;
  // A short read fails too: if 32768 bytes were asked for and 20000 arrived, the load ends with a
  // system error and the partial block is not counted.
  if (result == DVD_RESULT_FATAL_ERROR || result == DVD_RESULT_CANCELED || result != ch->thisBlockSize) {
    bEndLoad(ch, EBBKGERROR_SYSTEMERROR);
  } else {
    ch->noofBytes -= result;
    ch->bytesRead += result;
    ch->offset += result;
    ch->dest += result;
    // The transferred total runs on from load to load, while the "last" figure is the progress of
    // the current load and restarts at 0 in bScheduleLoad.
    bChannelBytesTransferred[ch->channel] += (unsigned int)result;
    bChannelLastBytesTransferred[ch->channel] = (unsigned int)ch->bytesRead;
    if (ch->channel == EBBKGCHANNEL_DATA) {
      if (ch->flags & BKGCMD_COUNTBYTES) bBytesTransferred += (unsigned int)result;
      bLastBytesTransferred = (unsigned int)ch->bytesRead;
    }
    // resultCode still holds the EBBKGERROR_NONE set by bScheduleLoad, so running out of bytes
    // means success.
    if (ch->noofBytes == 0) bEndLoad(ch, ch->resultCode);
  }
  // Cleared only after the channel is updated, because the scheduler and the shutdown both take 0
  // to mean that the callback is done with it. The wake follows: raised first, it could be spent
  // on a pass that still finds the drive busy and starts nothing.
  AtomicStore(&bkgBusy, 0);
  AtomicStore(&bkgLoadWake, 1);
}

// --- the worker -------------------------------------------------------------------------------------

static int bkgOpenFile(_TBkgSchedulerChannel* ch) {
  _TBFileHandleType* fp = &ch->ownFile;
  if (!bOpenFileReadOnly(ch->filename, &fp, 0)) return 0;
  ch->fp = fp;
  AtomicOr(&ch->flags, BKGCHANNEL_OWNFILE);
  // A length of 0 means the rest of the file: with 5000 bytes and an offset of 1000, 4000 are
  // read. An offset at or past the end gives 0, and the load then ends without reading. Loads with
  // a caller's handle never come here, so for them 0 simply means nothing to read.
  if (ch->noofBytes == 0) {
    const int rest = bFileLength(fp) - ch->offset;
    ch->noofBytes = ch->orgNoofBytes = rest > 0 ? rest : 0;
  }
  return 1;
}

// Takes no lock itself; the worker already holds bkgQueueMutex around the whole scheduler pass.
static int bCancelQueuedOn(EBBkgChannel channel) {
  for (int i = 0; i < noofBkgLoadsInList; ++i)
    if (bkgLoadList[i].channel == channel && (bkgLoadList[i].flags & BKGCMD_CANCEL)) return 1;
  return 0;
}

// One pass over the channels, starting one further round each time; at most one read in flight.
static void KickScheduler() {
  if (AtomicLoad(&bkgBusy)) return;
  // The pass returns at the first read it starts, so a fixed starting point would let one long
  // load take every turn. With three channels the starts go 1, 2, 0, 1.
  startChannel = (startChannel + 1) % EBBKGCHANNEL_CHANNELS;
  for (int k = 0; k < EBBKGCHANNEL_CHANNELS; ++k) {
    _TBkgSchedulerChannel* ch = &bkgChannel[(startChannel + k) % EBBKGCHANNEL_CHANNELS];
    if (!(AtomicLoad(&ch->state) & 1) || (AtomicLoad(&ch->flags) & BKGCHANNEL_ENDED)) continue;
    // No handle yet means a load by name on its first visit. Opening is left to the worker so that
    // the caller of the queue does not wait for it.
    if (!ch->fp) {
      if (!bkgOpenFile(ch)) {
        bEndLoad(ch, EBBKGERROR_NOTFOUND);
        continue;
      }
      // Checked after the open, because only then is a length given as 0 known. bEndLoad closes
      // the file just opened.
      if (!ch->dest || bkHeapBlockSize(ch->dest) < (unsigned int)ch->noofBytes) {
        bEndLoad(ch, EBBKGERROR_LOADBUFFERTOSMALL);
        continue;
      }
    }
    // Cancelling takes effect between blocks; a read already in flight is left to finish. The pass
    // stops here, and the wake raised by bEndLoad brings the next one for the other channels.
    if (bCancelQueuedOn(ch->channel)) {
      bEndLoad(ch, EBBKGERROR_CANCELLED);
      return;
    }
    if (ch->noofBytes <= 0) {
      bEndLoad(ch, ch->resultCode);
      continue;
    }
    // With 80000 bytes left and a block size of 32768, three passes read 32768, 32768 and 14464
    // bytes.
    ch->thisBlockSize = ch->noofBytes < ch->blockSize ? ch->noofBytes : ch->blockSize;
    ch->fp->handle.cb.userData = ch;
    // Busy before the read starts: its completion may come before this call returns.
    AtomicStore(&bkgBusy, 1);
    if (DVDReadAsyncPrio(&ch->fp->handle, ch->dest, ch->thisBlockSize, ch->offset, BkgIOCompletion, 2)) return;
    // A read that did not start brings no callback, so the flag is taken back here; left set, it
    // would stop every later pass at its first line.
    AtomicStore(&bkgBusy, 0);
    bEndLoad(ch, EBBKGERROR_READERROR);
  }
  AtomicStore(&bkgBusy, 0);
}

// Does one scheduler pass per signal. workerThreadWaiting tells the signalling side that the
// worker has finished its last pass and is on its way to the semaphore.
static void* bKernelWorkerThread(void*) {
  bkWaitMutex(&bkgRunningMutex);
  while (!AtomicLoad(&quitThread)) {
    AtomicStore(&workerThreadWaiting, 1);
    // As in a condition wait, the running mutex is free while the worker sleeps.
    bkReleaseMutex(&bkgRunningMutex);
    bkSemaphoreWait(&kickThread);
    bkWaitMutex(&bkgRunningMutex);
    AtomicStore(&workerThreadWaiting, 0);
    // Shutdown wakes the worker through the same semaphore, so the quit flag is looked at again
    // before any work is started.
    if (AtomicLoad(&quitThread)) break;
    // Held for the whole pass, file opening included, so queueing a load can block for that long.
    bkWaitMutex(&bkgQueueMutex);
    KickScheduler();
    bkReleaseMutex(&bkgQueueMutex);
  }
  bkReleaseMutex(&bkgRunningMutex);
  // Cleared after the last use of the mutexes, since shutdown waits for this before it deletes
  // them.
  AtomicStore(&workerThreadRunning, 0);
  return nullptr;
}

// --- start and shutdown -----------------------------------------------------------------------------

int bKernelInitBkgLoad() {
  // A kernel start that failed half way never shut the loader down.
  if (bkgInitialised) bKernelShutdownBkgLoad();
  memset(bkgLoadList, 0, sizeof bkgLoadList);
  // -1 marks an unused entry; the same value is put back when an entry is given up or removed.
  for (_TBBkgLoadCmd& cmd : bkgLoadList) cmd.resType = -1;
  noofBkgLoadsInList = 0;
  memset(bNoofBkgLoadsInListOnChannel, 0, sizeof bNoofBkgLoadsInListOnChannel);
  memset(bkgChannel, 0, sizeof bkgChannel);
  static const char* const idents[EBBKGCHANNEL_CHANNELS] = {"DATA", "AUDIO1", "AUDIO2"};
  for (int c = 0; c < EBBKGCHANNEL_CHANNELS; ++c) {
    bkgChannel[c].channel = (EBBkgChannel)c;
    bkgChannel[c].ident = idents[c];
    bkgChannel[c].blockSize = c == EBBKGCHANNEL_DATA ? BKG_DATA_BLOCK : BKG_AUDIO_BLOCK;
  }
  bkgCommandUid = 0;
  bkgBusy = 0;
  bkgLoadWake = 0;
  startChannel = 0;
  quitThread = 0;
  workerThreadWaiting = 0;
  bBytesTransferred = bLastBytesTransferred = 0;
  memset(bChannelBytesTransferred, 0, sizeof bChannelBytesTransferred);
  memset(bChannelLastBytesTransferred, 0, sizeof bChannelLastBytesTransferred);
  bkCreateMutex(&bkgQueueMutex);
  bkCreateMutex(&bkgRunningMutex);
  bkSemaphoreCreate(&kickThread, "kickThread");
  // Running from the start, so a wake before the thread first runs is not lost.
  workerThreadRunning = 1;
  threadIndex ^= 1;
  if (!bkCreateThread(&threadHandles[threadIndex], bKernelWorkerThread, nullptr, 0, 16, workerStack,
                      sizeof workerStack, "bkgLoad")) {
    // Without this, updates and the shutdown would wait for a thread that never ran.
    workerThreadRunning = 0;
    bkPrintf("bKernelInitBkgLoad: the loader thread could not be created\n");
  }
  bkgInitialised = 1;
  return 1;
}

// Gives up after ten million sleeps and does not tell the caller which way it ended, so a stuck
// thread cannot hang the shutdown forever.
static void bYieldUntil(volatile int* word, int value) {
  for (long spins = 0; AtomicLoad(word) != value && spins < 10000000; ++spins) bkSleep(0, 1);
}

int bKernelShutdownBkgLoad() {
  if (!bkgInitialised) return 0;
  // Set before the signal, so that the worker finds it when it wakes.
  AtomicStore(&quitThread, 1);
  if (AtomicLoad(&workerThreadRunning)) {
    for (long spins = 0; !AtomicLoad(&workerThreadWaiting) && AtomicLoad(&workerThreadRunning) && spins < 10000000;
         ++spins)
      bkSleep(0, 1);
    bkSemaphoreSignal(&kickThread);
  }
  bYieldUntil(&workerThreadRunning, 0);
  // The running flag drops shortly before the thread function returns. The thread itself must have
  // ended too, because the next start hands the same workerStack to a new thread.
  for (long spins = 0; !OSIsThreadTerminated(&threadHandles[threadIndex]) && spins < 10000000; ++spins) bkSleep(0, 1);
  // A read still in flight ends in the drive's callback, which touches the channel and its file.
  bYieldUntil(&bkgBusy, 0);
  bkDeleteMutex(&bkgQueueMutex);
  bkDeleteMutex(&bkgRunningMutex);
  bkSemaphoreDelete(&kickThread);
  bkgInitialised = 0;
  return 0;
}

// --- queueing ---------------------------------------------------------------------------------------

// Puts a command on its channel; 0 while the channel has a load or an ended load waiting.
static int bScheduleLoad(_TBBkgLoadCmd* cmd) {
  // Both callers hold bkgQueueMutex. On a refusal the command stays in the list unscheduled, to be
  // picked up by a later BackgroundLoadFreeRequest.
  _TBkgSchedulerChannel* ch = &bkgChannel[cmd->channel];
  if (!bChannelFree(ch)) return 0;
  ch->offset = cmd->offset;
  ch->noofBytes = ch->orgNoofBytes = cmd->noofBytes;
  ch->dest = cmd->address;
  ch->uid = cmd->uid;
  ch->bytesRead = 0;
  ch->resultCode = EBBKGERROR_NONE;
  bChannelLastBytesTransferred[cmd->channel] = 0;
  if (cmd->channel == EBBKGCHANNEL_DATA) bLastBytesTransferred = 0;
  // Null for a load by name, which is what makes KickScheduler open ch->filename.
  ch->fp = cmd->fp;
  memcpy(ch->filename, cmd->filename, sizeof ch->filename);
  ch->completeCallback = BackgroundLoadComplete;
  ch->callbackContext = ch;
  // The two channel bits start cleared whatever the command carries: a stale own-file bit would
  // make bEndLoad close a caller's handle.
  AtomicStore(&ch->flags, cmd->flags & ~(BKGCHANNEL_OWNFILE | BKGCHANNEL_ENDED));
  // The load bit is set last, once every field the worker reads is in place.
  AtomicOr(&ch->state, 1);
  AtomicOr(&cmd->flags, BKGCMD_SCHEDULED);
  AtomicStore(&bkgLoadWake, 1);
  return 1;
}

// Refuses a name that does not fit instead of cutting it, as a cut path could name another file.
// The size includes the terminator, so 8 bytes hold at most 7 characters. Null is stored as an
// empty name.
static int bCopyName(char* dst, size_t size, const char* src) {
  if (!src) src = "";
  if (strlen(src) >= size) return 0;
  strcpy(dst, src);
  return 1;
}

int bQueueBackgroundLoad(EBBkgChannel channel, unsigned char* dest, _TBFileHandleType* fp, const char* onDiskFilename,
                         const char* filename, unsigned int crc, int offset, int noofBytes, int flags,
                         const char* event, int resType) {
  if (!bkgInitialised || noofBkgLoadsInList >= BKG_MAX_COMMANDS) return 0;
  // The unsigned cast turns a negative channel into a huge number, so one comparison covers both
  // ends of the range.
  if ((unsigned)channel >= EBBKGCHANNEL_CHANNELS || offset < 0 || noofBytes < 0 || (!fp && !onDiskFilename)) return 0;
  bkWaitMutex(&bkgQueueMutex);
  // Asked again under the mutex, since the first look was made without it.
  if (noofBkgLoadsInList >= BKG_MAX_COMMANDS) {
    bkReleaseMutex(&bkgQueueMutex);
    return 0;
  }
  // The entry just past the end is filled first and counted only when complete, so a name that is
  // too long leaves the list as it was.
  _TBBkgLoadCmd* cmd = &bkgLoadList[noofBkgLoadsInList];
  memset(cmd, 0, sizeof *cmd);
  int ok = bCopyName(cmd->eventName, sizeof cmd->eventName, event) &&
           bCopyName(cmd->eventFilename, sizeof cmd->eventFilename, filename);
  if (fp) {
    // Only a label here: with a handle present the scheduler never opens a file by this name.
    snprintf(cmd->filename, sizeof cmd->filename, "FP = 0x%X", (unsigned)(uintptr_t)fp);
  } else {
    ok = ok && bCopyName(cmd->filename, sizeof cmd->filename, onDiskFilename);
  }
  if (!ok) {
    bkPrintf("bQueueBackgroundLoad: a name is too long for the queue\n");
    cmd->resType = -1;
    bkReleaseMutex(&bkgQueueMutex);
    return 0;
  }
  cmd->resType = resType;
  cmd->address = dest;
  cmd->uid = bkgCommandUid++;
  cmd->offset = offset;
  cmd->noofBytes = noofBytes;
  cmd->fp = fp;
  cmd->channel = channel;
  cmd->flags = flags & ~(BKGCMD_SCHEDULED | BKGCMD_CANCEL);
  cmd->resultCode = EBBKGERROR_NONE;
  cmd->crc = crc;
  ++noofBkgLoadsInList;
  int result = 1;
  // Only the first command on an idle channel starts at once; others return 1 and wait their turn.
  // A load queued from an event handler on the same channel also waits, because the ended command
  // is still counted at that point.
  if (++bNoofBkgLoadsInListOnChannel[channel] == 1 && bChannelFree(&bkgChannel[channel])) result = bScheduleLoad(cmd);
  bkReleaseMutex(&bkgQueueMutex);
  return result;
}

// Looks at the load bit alone, so it can already return 0 while the ended load's event is still to
// come.
int bIsBkgChannelBusy(EBBkgChannel channel) {
  if ((unsigned)channel >= EBBKGCHANNEL_CHANNELS) return 0;
  return AtomicLoad(&bkgChannel[channel].state) & 1;
}

// Takes the address that bkLoadPackageBkg returned and only marks the command. The memory is
// released and the cancelled event sent later, by bFixupResource, so the caller must not free a
// buffer the loader allocated.
int bkCancelLoadPackageBkg(_TBPackageIndex* packageIndex) {
  if (!packageIndex || !bkgInitialised) return 0;
  bkWaitMutex(&bkgQueueMutex);
  int found = 0;
  for (int i = 0; i < noofBkgLoadsInList && !found; ++i) {
    _TBBkgLoadCmd* cmd = &bkgLoadList[i];
    // The type is in the low byte, so flags held above it do not disturb the comparison.
    if ((cmd->resType & 0xFF) == BKGRESTYPE_PACKAGE && cmd->address == (unsigned char*)packageIndex) {
      AtomicOr(&cmd->flags, BKGCMD_CANCEL);
      found = 1;
    }
  }
  bkReleaseMutex(&bkgQueueMutex);
  return found;
}

// --- the main thread's step -------------------------------------------------------------------------

static void bGenerateLoadEvent(const char* eventName, const char* eventFilename, EBBkgError result, unsigned int crc) {
  // A load queued without an event name ends silently.
  if (!eventName || !eventName[0]) return;
  u32 data[2] = {(u32)result, crc};
  bkGenerateEvent(eventName, eventFilename, data, 1);
}

// Cuts the extension off the last part of a path.
static void bCutExtension(char* path) {
  char* dot = strrchr(path, '.');
  char* sep = strrchr(path, '\\');
  char* slash = strrchr(path, '/');
  // Takes the later of the two separators, so a dot in a directory name is left alone:
  // "a.b/menu.gcp" becomes "a.b/menu", and "a.b/menu" stays as it is.
  if (slash > sep) sep = slash;
  if (dot && dot > sep) *dot = 0;
}

static void bFixupResource(_TBBkgLoadCmd* cmd, int bytesRead) {
  // A cancel wins even over a load whose last block has already arrived, so the caller still gets
  // the cancelled event.
  if (cmd->flags & BKGCMD_CANCEL) cmd->resultCode = EBBKGERROR_CANCELLED;
  const int isPackage = (cmd->resType & 0xFF) == BKGRESTYPE_PACKAGE;
  if (cmd->resultCode != EBBKGERROR_NONE) {
    // After a failed load the buffer is gone before the event is sent, unless the caller supplied
    // it. A handler must not use the pointer it got when it started the load.
    if (!(cmd->resType & BKGRESTYPE_CALLERMEMORY)) bkHeapFree(cmd->address);
    cmd->address = nullptr;
  } else if (isPackage) {
    // New bytes from the disc: whatever was fixed up in this memory before is gone.
    bkForgetFixedUpImages(cmd->address, (unsigned int)bytesRead);
    if (!bFixupPackage(cmd->eventFilename, cmd->resType, cmd->address, bytesRead))
      cmd->resultCode = EBBKGERROR_PACKAGEEMPTY;
  }
  // Cut only after the fixup, which is given the name with its extension. The event for "menu.gcp"
  // carries "menu".
  if (isPackage) bCutExtension(cmd->eventFilename);
  bGenerateLoadEvent(cmd->eventName, cmd->eventFilename, cmd->resultCode, cmd->crc);
}

static int bFindCommand(unsigned int uid) {
  for (int i = 0; i < noofBkgLoadsInList; ++i)
    if (bkgLoadList[i].uid == uid) return i;
  return -1;
}

// Works in two locked steps with the fixup and the event between them unlocked, so the worker is
// not held up meanwhile. Commands queued by a handler are appended behind, which keeps the index
// found in the first step valid.
static void BackgroundLoadFreeRequest(_TBkgSchedulerChannel* ch) {
  bkWaitMutex(&bkgQueueMutex);
  const int at = bFindCommand(ch->uid);
  bkReleaseMutex(&bkgQueueMutex);
  // Only this thread removes commands, so the command stays where it is while its event runs.
  if (at >= 0) {
    _TBBkgLoadCmd* cmd = &bkgLoadList[at];
    cmd->resultCode = ch->resultCode;
    bFixupResource(cmd, ch->bytesRead);
  }
  bkWaitMutex(&bkgQueueMutex);
  if (at >= 0) {
    const EBBkgChannel channel = bkgLoadList[at].channel;
    // Moving the rest down keeps the queueing order: removing the first of A, B, C leaves B, C.
    for (int i = at; i + 1 < noofBkgLoadsInList; ++i) bkgLoadList[i] = bkgLoadList[i + 1];
    --noofBkgLoadsInList;
    bkgLoadList[noofBkgLoadsInList].resType = -1;
    --bNoofBkgLoadsInListOnChannel[channel];
  }
  // Must come before the search below, or the channel just emptied would still count as occupied.
  AtomicAnd(&ch->flags, ~BKGCHANNEL_ENDED);
  for (int i = 0; i < noofBkgLoadsInList; ++i) {
    _TBBkgLoadCmd* cmd = &bkgLoadList[i];
    // The oldest waiting command whose channel is free goes next, so loads on one channel run in
    // the order they were queued. One is enough, as one channel was released.
    if (!(cmd->flags & BKGCMD_SCHEDULED) && bChannelFree(&bkgChannel[cmd->channel])) {
      bScheduleLoad(cmd);
      break;
    }
  }
  bkReleaseMutex(&bkgQueueMutex);
}

void bUpdateBkgLoad() {
  if (!bkgInitialised || bkgUpdating) return;
  bkgUpdating = 1;
  if (AtomicLoad(&bkgLoadWake)) {
    // Lowered before the worker is signalled, so a wake raised during its pass is kept for the
    // next call.
    AtomicStore(&bkgLoadWake, 0);
    if (AtomicLoad(&workerThreadRunning)) {
      for (long spins = 0; !AtomicLoad(&workerThreadWaiting) && AtomicLoad(&workerThreadRunning) && spins < 10000000;
           ++spins)
        bkSleep(0, 1);
      bkSemaphoreSignal(&kickThread);
    }
  }
  // Done on every call, whether or not there was a wake, so an ended load is never left behind.
  for (_TBkgSchedulerChannel& ch : bkgChannel)
    if (AtomicLoad(&ch.flags) & BKGCHANNEL_ENDED) BackgroundLoadFreeRequest(&ch);
  bkgUpdating = 0;
}

// --- starting a package load ------------------------------------------------------------------------

static unsigned char* LoadSingleFileBkg(const char* name, unsigned int crc, const char* eventName, int* retSize,
                                        unsigned char* dataPtr) {
  char fullpath[256];
  snprintf(fullpath, sizeof fullpath, "%s", name);
  int length = 0;
  unsigned char* buffer = dataPtr;
  int allocated = 0;
  // The size is looked up only when the caller asks for it or memory must be allocated. Otherwise
  // 0 is queued, and the worker takes the length when it opens the file.
  if (retSize || !dataPtr) {
    _TBFileHandleType* fp = nullptr;
    const int found = bkOpenFileReadOnlyWithSearch(name, &fp, fullpath, sizeof fullpath, 0);
    if (found) {
      length = bFileLength(fp);
      bkCloseFile(fp);
    } else {
      snprintf(fullpath, sizeof fullpath, "%s", name);
    }
    if (retSize) *retSize = length;
    // A missing file is queued all the same: its event reports that it was not found.
    if (found) {
      // When the file was not found and no memory was passed in, this is skipped and the function
      // returns null, although the queued load still reports through its event.
      buffer = bEnsureAlloc(dataPtr, length);
      if (!buffer) return nullptr;
      allocated = !dataPtr;
    }
  }
  const int resType = BKGRESTYPE_PACKAGE | (dataPtr ? BKGRESTYPE_CALLERMEMORY : 0);
  if (!bQueueBackgroundLoad(EBBKGCHANNEL_DATA, buffer, nullptr, fullpath, fullpath, crc, 0, length, BKGCMD_COUNTBYTES,
                            eventName, resType)) {
    // Only a buffer allocated here is released; the caller's own stays untouched.
    if (allocated) bkHeapFree(buffer);
    return nullptr;
  }
  return buffer;
}

unsigned char* bkLoadPackageBkg(_TBPackageIndex* parentIndex, const char* filename, const char* eventName,
                                int* retSize, unsigned char* dataPtr) {
  if (!filename) return nullptr;
  // Taken from the name as passed, before ".gcp" is added, and handed on to the event so that a
  // handler can tell loads apart.
  const unsigned int crc = bkStringCRC(filename, 0);
  char name[256];
  int n = snprintf(name, sizeof name, "%s.gcp", filename);
  if (n < 0 || n >= (int)sizeof name) return nullptr;
  if (!parentIndex) return LoadSingleFileBkg(name, crc, eventName, retSize, dataPtr);

  _TBFileIndex* entry = bFindIndexFile(parentIndex, name);
  // Nothing is queued here, so a package missing from the parent's index gives null and no event.
  if (!entry || entry->size <= 0) return nullptr;
  if (retSize) *retSize = entry->size;
  // Index offsets count units of pauSize: offset 3 with units of 2048 starts at byte 6144.
  const unsigned int start = (unsigned int)entry->offset * parentIndex->pauSize;
  // With the parent already in memory nothing is read, and the event is sent before this function
  // returns. Callers must be ready for it that early.
  if (parentIndex->id.loaded) {
    if (!parentIndex->data) return nullptr;
    unsigned char* address = parentIndex->data.get() + start;
    // The package is used in place, so it is fixed up here: its memory is the parent's.
    _TBPackageIndex* package = bFixupPackage(name, BKGRESTYPE_PACKAGE | BKGRESTYPE_CALLERMEMORY, address, entry->size);
    bGenerateLoadEvent(eventName, filename, package ? EBBKGERROR_NONE : EBBKGERROR_PACKAGEEMPTY, crc);
    return package ? address : nullptr;
  }
  unsigned char* buffer = bEnsureAlloc(dataPtr, entry->size);
  if (!buffer) return nullptr;
  char path[256];
  n = snprintf(path, sizeof path, "%s%s.gcp", bHomeDirectory, parentIndex->pakFilename);
  const int resType = BKGRESTYPE_PACKAGE | (dataPtr ? BKGRESTYPE_CALLERMEMORY : 0);
  // Reads just this entry's bytes out of the parent's file: path is what gets opened, while name
  // goes to the fixup and the event.
  if (n < 0 || n >= (int)sizeof path ||
      !bQueueBackgroundLoad(EBBKGCHANNEL_DATA, buffer, nullptr, path, name, crc, (int)start, entry->size,
                            BKGCMD_COUNTBYTES, eventName, resType)) {
    if (!dataPtr) bkHeapFree(buffer);
    return nullptr;
  }
  return buffer;
}
