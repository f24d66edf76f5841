// The GameCube side of the file layer: opening files on the disc, foreground reads and seeks that
// wait on the drive while keeping the pads, the reset button and the disc-error poll alive, the
// disc-error loop, and the development host's file server.
#include <string.h>

#include "bDisplay/movie.h"
#include "bInput/input.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "host/plhost.h"
#include "sdk/dvd.h"
#include "sdk/vi.h"

DVDDiskID bDiskID;

// Foreground reads and seeks share one completion flag and length: main thread only, one at a time.
static volatile int bForegroundDone;
static volatile s32 bForegroundLength;

void bInitFileGC() {
  DVDInit();
  memcpy(&bDiskID, DVDGetCurrentDiskID(), sizeof bDiskID);
}

// --- open and close ---------------------------------------------------------------------------------

int bOpenFileReadOnly(const char* filename, _TBFileHandleType** fpPtr, int usemalloc) {
  if (!filename || !fpPtr) return 0;
  char path[256];
  size_t n = strlen(filename);
  if (n >= sizeof path) return 0;
  for (size_t i = 0; i <= n; ++i) path[i] = filename[i] == '\\' ? '/' : filename[i];
  _TBFileHandleType* fp = *fpPtr;
  if (usemalloc) {
    fp = (_TBFileHandleType*)bkHeapAlloc(sizeof(_TBFileHandleType), "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
    if (!fp) return 0;
  }
  if (!fp) return 0;
  if (!DVDOpen(path, &fp->handle)) {
    if (usemalloc) bkHeapFree(fp);
    return 0;
  }
  fp->offset = 0;
  *fpPtr = fp;
  return 1;
}

int bkOpenFileReadOnly(const char* filename, _TBFileHandleType** fpPtr) { return bOpenFileReadOnly(filename, fpPtr, 1); }

void bCloseFile(_TBFileHandleType* fp, int usemalloc) {
  if (!fp) return;
  DVDClose(&fp->handle);
  if (usemalloc) bkHeapFree(fp);
}

void bkCloseFile(_TBFileHandleType* fp) { bCloseFile(fp, 1); }

int bFileLength(_TBFileHandleType* fp) { return fp ? (int)DVDGetLength(&fp->handle) : 0; }

// --- foreground reads -------------------------------------------------------------------------------

static void bForegroundLoadReadCallback(s32 result, DVDFileInfo*) {
  bForegroundLength = result;
  bForegroundDone = 1;
}

// Waits for the outstanding foreground command, keeping the pads, the disc-error poll and the reset
// button alive; returns the command's result.
static s32 bWaitForeground() {
  u32 retrace = VIGetRetraceCount();
  while (!bForegroundDone) {
    u32 now = VIGetRetraceCount();
    if (now != retrace) {
      retrace = now;
      bReadPhysicalInputDevices(0);
    }
    bHandleDVDErrors(nullptr);
    bResetCheck(0);
    bkSleep(0, 1);
  }
  return bForegroundLength;
}

// One disc read into dest; the length read, or a negative result when it failed or did not start.
static s32 bForegroundRead(_TBFileHandleType* fp, void* dest, int length, int offset) {
  bForegroundDone = 0;
  bForegroundLength = 0;
  if (!DVDReadAsyncPrio(&fp->handle, dest, length, offset, bForegroundLoadReadCallback, 2)) return -1;
  return bWaitForeground();
}

int bkReadFromFile(_TBFileHandleType* fp, void* data, int noofBytes) {
  if (!fp || !data || noofBytes <= 0) return 0;
  if (((uintptr_t)data & 31) == 0 && (noofBytes & 31) == 0) {
    s32 got = bForegroundRead(fp, data, noofBytes, fp->offset);
    if (got < 0) return 0;
    if (got > noofBytes) got = noofBytes;
    fp->offset += got;
    return got;
  }
  // The drive reads whole 32-byte units into 32-byte aligned memory: go through a buffer.
  u8* buffer = (u8*)bkHeapAlloc(BFILE_FOREGROUND_BUFFER, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
  if (!buffer) return 0;
  u8* dest = (u8*)data;
  int total = 0;
  while (total < noofBytes) {
    int step = noofBytes - total;
    if (step > BFILE_FOREGROUND_BUFFER) step = BFILE_FOREGROUND_BUFFER;
    int rounded = (step + 31) & ~31;
    s32 got = bForegroundRead(fp, buffer, rounded, fp->offset);
    if (got < 0) break;
    int copy = got < step ? (int)got : step;
    memcpy(dest, buffer, (size_t)copy);
    dest += copy;
    total += copy;
    fp->offset += copy;
    if (copy < step) break;
  }
  bkHeapFree(buffer);
  return total;
}

int bkSeekFile(_TBFileHandleType* fp, int position, EBHostSeekMode mode) {
  if (!fp) return 0;
  long long target;
  switch (mode) {
    case EHOSTSEEK_SET:
      target = position;
      break;
    case EHOSTSEEK_CUR:
      target = (long long)fp->offset + position;
      break;
    case EHOSTSEEK_END:
      target = (long long)bFileLength(fp) + position;
      break;
    default:
      return 0;
  }
  if (target < 0 || target > 0x7FFFFFFF) return 0;
  bForegroundDone = 0;
  bForegroundLength = 0;
  if (!DVDSeekAsyncPrio(&fp->handle, (s32)target, bForegroundLoadReadCallback, 2)) return 0;
  if (bWaitForeground() < 0) return 0;
  fp->offset = (int)target;
  return 1;
}

// --- disc errors ------------------------------------------------------------------------------------

static char bDiskErrorCode(s32 status) {
  switch (status) {
    case DVD_STATE_COVER_OPEN:
      return BDISKERROR_COVER_OPEN;
    case DVD_STATE_NO_DISK:
      return BDISKERROR_NO_DISK;
    case DVD_STATE_WRONG_DISK:
      return BDISKERROR_WRONG_DISK;
    case DVD_STATE_RETRY:
      return BDISKERROR_RETRY;
    case DVD_STATE_FATAL_ERROR:
      return BDISKERROR_FATAL_ERROR;
    default:
      return 0;
  }
}

int bHandleDVDErrors(char* buf) {
  // An event handler that waits on the disc must not start a second loop inside the first.
  if (bInsideEventCallback) return 0;
  if (!buf) buf = bDiskErrorString;
  int paused = 0;
  for (;;) {
    s32 status = DVDGetDriveStatus();
    if (status == DVD_STATE_COVER_OPEN || status == DVD_STATE_FATAL_ERROR || status == DVD_STATE_RETRY) {
      bVideoPause();
      paused = 1;
    }
    buf[0] = bDiskErrorCode(status);
    buf[1] = 0;
    if (buf[0] == 0) break;
    bkGenerateEvent("_DiskError", buf, nullptr, 1);
    biReadDevices(1.0f / 60.0f);
    bResetCheck(0);
    bStopAllAudioStreams();
    // A handler may clear the code to end the wait early.
    if (buf[0] == 0) break;
  }
  bVideoContinue();
  return paused;
}

// --- the development host's file server -------------------------------------------------------------

int bkHostCreateFile(const char* filename, int* fpPtr) {
  int fd = PLHostFileCreate(filename);
  if (fpPtr) *fpPtr = fd;
  return fd >= 0 ? 1 : 0;
}

int bkHostWriteToFile(int fp, const void* data, int noofBytes) { return PLHostFileWrite(fp, data, noofBytes); }

int bkHostCloseFile(int fp) { return PLHostFileClose(fp); }
