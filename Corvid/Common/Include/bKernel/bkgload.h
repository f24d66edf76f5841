// The background loader: a queue of up to 16 load commands over three channels (package data and two
// audio streams). A worker thread issues the disc reads one block at a time, taking the channels in
// turn; the main thread, once per frame, wakes the worker and finishes each ended load: it fixes a
// loaded package up and raises the command's event with {result, CRC}.
//
// Three contexts touch the loader: the main thread (queueing, cancelling, the per-frame step, the
// events), the worker (opening files, issuing reads) and the drive's completion callback (block
// accounting, at interrupt level). bkgQueueMutex guards the queue and the channels between the main
// thread and the worker; the callback only touches the channel whose read is in flight, and the
// words it shares with the others (bkgBusy, bkgLoadWake, a channel's ended bit) are atomic.
#pragma once
#include "bKernel/file.h"
#include "bKernel/package.h"
#include "sdk/os.h"

enum EBBkgChannel {
  EBBKGCHANNEL_DATA = 0,
  EBBKGCHANNEL_AUDIO1 = 1,
  EBBKGCHANNEL_AUDIO2 = 2,
  EBBKGCHANNEL_CHANNELS = 3,
  EBBKGCHANNEL_INVALID = 4,
};

enum EBBkgError {
  EBBKGERROR_NONE = 0,
  EBBKGERROR_NOTFOUND = 1,
  EBBKGERROR_LOADBUFFERTOSMALL = 2,
  EBBKGERROR_READERROR = 3,
  EBBKGERROR_PACKAGEEMPTY = 4,
  EBBKGERROR_SYSTEMERROR = 5,
  EBBKGERROR_CANCELLED = 6,
  EBBKGERROR_NOOF = 7,
};

#define BKG_MAX_COMMANDS 16
#define BKG_DATA_BLOCK 0x40000
#define BKG_AUDIO_BLOCK 0x20000

#define BKGCMD_COUNTBYTES 0x01  // count the bytes into the transfer totals
#define BKGCMD_SCHEDULED 0x04
#define BKGCMD_CANCEL 0x20
#define BKGCHANNEL_OWNFILE 0x02  // the channel opened the file and closes it
#define BKGCHANNEL_ENDED 0x10    // the load ended and waits for the main thread
#define BKGRESTYPE_PACKAGE 0x01
#define BKGRESTYPE_CALLERMEMORY 0x100

/// One queued load.
struct _TBBkgLoadCmd {
  char filename[256];  // the file to open, or "FP = 0x%X" for an open file
  char eventName[128];
  char eventFilename[256];  // reported with the event
  int resType;              // bits 0-7 the kind (1 a package), bit 8 the memory is the caller's
  unsigned char* address;
  unsigned int uid;
  int offset;
  int noofBytes;  // 0: the whole file
  _TBFileHandleType* fp;
  EBBkgChannel channel;
  volatile int flags;
  EBBkgError resultCode;
  unsigned int crc;
};

/// One channel of the scheduler.
struct _TBkgSchedulerChannel {
  char filename[256];
  _TBFileHandleType* fp;
  int offset;
  unsigned char* dest;
  int noofBytes;  // still to read
  int blockSize;
  int thisBlockSize;
  EBBkgChannel channel;
  const char* ident;
  void (*completeCallback)(void* context);
  void* callbackContext;
  int bytesRead;
  int orgNoofBytes;
  volatile int flags;
  volatile int state;  // bit 0: a load is on the channel
  unsigned int uid;
  EBBkgError resultCode;
  _TBFileHandleType ownFile;  // the handle of a file the channel opens itself
};

extern const char* const bBkgErrorCodeStrings[EBBKGERROR_NOOF];
extern _TBBkgLoadCmd bkgLoadList[BKG_MAX_COMMANDS];
extern int noofBkgLoadsInList;
extern int bNoofBkgLoadsInListOnChannel[EBBKGCHANNEL_CHANNELS];
extern _TBkgSchedulerChannel bkgChannel[EBBKGCHANNEL_CHANNELS];
extern unsigned int bkgCommandUid;
extern OSMutex bkgQueueMutex;
extern OSMutex bkgRunningMutex;
extern volatile int workerThreadRunning;
extern volatile int workerThreadWaiting;
extern volatile int quitThread;
extern volatile int bkgBusy;
extern volatile int bkgLoadWake;
extern int startChannel;
extern unsigned int bBytesTransferred;
extern unsigned int bLastBytesTransferred;
extern unsigned int bChannelBytesTransferred[EBBKGCHANNEL_CHANNELS];
extern unsigned int bChannelLastBytesTransferred[EBBKGCHANNEL_CHANNELS];

// --- Start and shutdown ---
/// Sets up the queue, the channels and the worker; 1.
int bKernelInitBkgLoad();
/// Stops the worker and deletes the mutexes; 0.
int bKernelShutdownBkgLoad();
/// The main thread's step, once per frame: wakes the worker, finishes ended loads.
void bUpdateBkgLoad();

// --- Loads ---
/// Starts loading the package "filename" (no extension) from the disc, or from inside parentIndex;
/// returns the destination buffer, the package's address inside an in-memory parent (fixed up, its
/// event raised before the return), or NULL when no load was started. A package missing from the
/// disc is still queued so that its event reports EBBKGERROR_NOTFOUND; the result is then NULL.
unsigned char* bkLoadPackageBkg(_TBPackageIndex* parentIndex, const char* filename, const char* eventName,
                                int* retSize, unsigned char* dataPtr);
/// Flags the queued package load into packageIndex for cancelling; 1 when one was found.
int bkCancelLoadPackageBkg(_TBPackageIndex* packageIndex);
/// Queues a load (and schedules it when its channel is free); 1, or 0 when 16 are queued already or
/// the arguments are unusable.
int bQueueBackgroundLoad(EBBkgChannel channel, unsigned char* dest, _TBFileHandleType* fp, const char* onDiskFilename,
                         const char* filename, unsigned int crc, int offset, int noofBytes, int flags,
                         const char* event, int resType);
/// Whether a load is on the channel.
int bIsBkgChannelBusy(EBBkgChannel channel);
