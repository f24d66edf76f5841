// The disc drive: files opened by name, asynchronous reads and seeks with priorities served one at a
// time by the drive, completion callbacks with the length or an error code, synchronous reads,
// cancelling, the drive's status and the disc's identity.
//
// On this host the disc is a folder (the host's "--disc DIR"). Names are resolved inside that folder
// only: "\" and "/" both separate, a leading separator means the disc's root, "." parts are skipped,
// and a name with a ".." part or a drive letter ("x:...") is refused. Parts match without regard to
// case, as on the console's disc. Reads past the end of a file fill the rest with zero bytes and
// still report the whole length, as the drive reads whole sectors.
//
// Completion callbacks are interrupt-level code: they run on the drive's thread with interrupts
// disabled, one at a time.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Drive and command states (DVDGetDriveStatus, DVDGetCommandBlockStatus) -----------------------
#define DVD_STATE_FATAL_ERROR -1
#define DVD_STATE_END 0
#define DVD_STATE_BUSY 1
#define DVD_STATE_WAITING 2
#define DVD_STATE_COVER_CLOSED 3
#define DVD_STATE_NO_DISK 4
#define DVD_STATE_COVER_OPEN 5
#define DVD_STATE_WRONG_DISK 6
#define DVD_STATE_MOTOR_STOPPED 7
#define DVD_STATE_PAUSING 8
#define DVD_STATE_IGNORED 9
#define DVD_STATE_CANCELED 10
#define DVD_STATE_RETRY 11

// --- Results given to completion callbacks (a non-negative result is the length transferred) -------
#define DVD_RESULT_GOOD 0
#define DVD_RESULT_FATAL_ERROR -1
#define DVD_RESULT_IGNORED -2
#define DVD_RESULT_CANCELED -3

#define DVD_PRIO_HIGHEST 0
#define DVD_PRIO_NORMAL 2
#define DVD_PRIO_LOWEST 3

typedef struct DVDDiskID {
  char gameName[4];
  char company[2];
  u8 diskNumber;
  u8 gameVersion;
  u8 streaming;
  u8 streamingBufSize;
  u8 padding[22];
} DVDDiskID;

typedef struct DVDCommandBlock DVDCommandBlock;
typedef void (*DVDCBCallback)(s32 result, DVDCommandBlock* block);

/// One command for the drive. A file's command block is the first member of its DVDFileInfo, so a
/// file has one command outstanding at a time.
struct DVDCommandBlock {
  DVDCommandBlock* next;
  DVDCommandBlock* prev;
  u32 command;  // 1 read, 2 seek
  volatile s32 state;
  u32 offset;
  u32 length;
  void* addr;
  u32 currTransferSize;
  volatile u32 transferredSize;
  DVDDiskID* id;
  DVDCBCallback callback;
  void* userData;  // free for the owner of the command
  s32 priority;
  volatile u32 cancelRequested;
};

typedef struct DVDFileInfo DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo* fileInfo);

struct DVDFileInfo {
  DVDCommandBlock cb;
  u32 startAddr;  // the open file on the host side (0: closed)
  u32 length;     // the file's length in bytes
  DVDCallback callback;
};

#define DVDGetLength(fileInfo) ((fileInfo)->length)

/// Starts the drive; calling it again does nothing.
void DVDInit(void);
/// Opens a file of the disc; FALSE when the name is refused or names no file.
BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo);
/// Closes a file; a command still waiting is cancelled. FALSE for a file that is not open.
BOOL DVDClose(DVDFileInfo* fileInfo);

/// Queues a read of length bytes at offset into addr; FALSE (no callback) when it cannot be queued:
/// a closed file, a command already outstanding on it, a negative offset or length, a bad priority.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32 prio);
#define DVDReadAsync(fileInfo, addr, length, offset, callback) \
  DVDReadAsyncPrio((fileInfo), (addr), (length), (offset), (callback), DVD_PRIO_NORMAL)
/// Reads and waits; the length read, or a negative result.
s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio);
#define DVDRead(fileInfo, addr, length, offset) DVDReadPrio((fileInfo), (addr), (length), (offset), DVD_PRIO_NORMAL)
/// Queues a seek; its callback gets DVD_RESULT_GOOD.
BOOL DVDSeekAsyncPrio(DVDFileInfo* fileInfo, s32 offset, DVDCallback callback, s32 prio);
s32 DVDSeekPrio(DVDFileInfo* fileInfo, s32 offset, s32 prio);

/// Cancels a command: a waiting one ends at once with DVD_RESULT_CANCELED given to its callback; one
/// being served finishes its transfer and reports DVD_RESULT_CANCELED. Waits for that end unless
/// called with interrupts disabled. Returns 0, or -1 for no block.
s32 DVDCancel(DVDCommandBlock* block);
/// As DVDCancel, then calls callback (if any) with 0.
BOOL DVDCancelAsync(DVDCommandBlock* block, DVDCBCallback callback);

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block);
s32 DVDGetFileInfoStatus(const DVDFileInfo* fileInfo);
/// The drive's state: an error state (cover open, no disc, wrong disc, retry, fatal error) while one
/// holds, DVD_STATE_BUSY while commands are outstanding, else DVD_STATE_END.
s32 DVDGetDriveStatus(void);
DVDDiskID* DVDGetCurrentDiskID(void);
/// TRUE when the disc in the drive is the one the program started from.
BOOL DVDCheckDisk(void);

// --- Host controls for tests ------------------------------------------------------------------------
/// Puts the drive into a state: DVD_STATE_COVER_OPEN, _NO_DISK, _WRONG_DISK, _RETRY or _FATAL_ERROR
/// hold every command until DVD_STATE_END clears it.
void PLDVDSetDriveState(s32 state);
/// The next count reads complete with DVD_RESULT_FATAL_ERROR (seeks are not affected).
void PLDVDFailNextReads(int count);
/// While held, commands are queued but none is served (so a test can queue several first).
void PLDVDHoldQueue(BOOL hold);
/// From the next DVDOpen of the file on, each asynchronous read or seek on it completes no earlier than
/// `frames` retraces after it was queued (0 removes the delay); FALSE (logged) when the disc has no
/// such file. Synchronous commands are never delayed.
BOOL PLDVDSetFileDelay(const char* fileName, u32 frames);
/// Waits until no command is waiting or being served (commands held by the drive state excepted).
void PLDVDWaitIdle(void);
/// Bytes the drive has transferred since the last reset (padding past the end of files included).
u64 PLDVDBytesTransferred(void);
/// The order in which the last commands were served: each entry is the command's userData; at most
/// 64 are kept.
int PLDVDServedOrder(void** out, int max);
/// Clears the drive state, failed reads, the hold, the file delays, the byte count and the served order.
void PLDVDResetHost(void);

#ifdef __cplusplus
}
#endif
