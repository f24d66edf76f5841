// CARD library of the console: the two memory-card slots, their file system and files.
//
// Asynchronous calls return READY when the operation was accepted (or a failure at once); the
// operation completes at the next retrace, when its callback runs in completion context (interrupts
// disabled, one callback at a time). While an operation of a slot is in flight, every other call
// on the slot answers BUSY.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CARD_SLOT_A 0
#define CARD_SLOT_B 1
#define CARD_MAX_FILE 127
#define CARD_FILENAME_MAX 32
#define CARD_WORKAREA_SIZE (5 * 8 * 1024)
#define CARD_READ_SIZE 512
#define CARD_SYSTEM_BLOCKS 5

#define CARD_RESULT_READY 0
#define CARD_RESULT_BUSY -1
#define CARD_RESULT_WRONGDEVICE -2
#define CARD_RESULT_NOCARD -3
#define CARD_RESULT_NOFILE -4
#define CARD_RESULT_IOERROR -5
#define CARD_RESULT_BROKEN -6
#define CARD_RESULT_EXIST -7
#define CARD_RESULT_NOENT -8
#define CARD_RESULT_INSSPACE -9
#define CARD_RESULT_NOPERM -10
#define CARD_RESULT_LIMIT -11
#define CARD_RESULT_NAMETOOLONG -12
#define CARD_RESULT_ENCODING -13
#define CARD_RESULT_CANCELED -14
#define CARD_RESULT_FATAL_ERROR -128

// Banner and icon formats, icon speeds (status block fields).
#define CARD_STAT_BANNER_NONE 0
#define CARD_STAT_BANNER_C8 1
#define CARD_STAT_BANNER_RGB5A3 2
#define CARD_STAT_BANNER_MASK 3
#define CARD_STAT_ICON_NONE 0
#define CARD_STAT_ICON_C8 1
#define CARD_STAT_ICON_RGB5A3 2
#define CARD_STAT_ICON_MASK 3
#define CARD_STAT_SPEED_END 0
#define CARD_STAT_SPEED_FAST 1
#define CARD_STAT_SPEED_MIDDLE 2
#define CARD_STAT_SPEED_SLOW 3
#define CARD_STAT_SPEED_MASK 3
#define CARD_ICON_MAX 8
#define CARD_BANNER_WIDTH 96
#define CARD_BANNER_HEIGHT 32
#define CARD_ICON_WIDTH 32
#define CARD_ICON_HEIGHT 32

typedef void (*CARDCallback)(s32 chan, s32 result);

// An open file: which slot and file number, and where the last transfer was.
typedef struct CARDFileInfo {
  s32 chan;
  s32 fileNo;
  s32 offset;
  s32 length;
  u16 iBlock;
  u16 pad;
} CARDFileInfo;

// A file's status block. The offsets are computed from the addresses and formats by CARDGetStatus;
// CARDSetStatus stores the addresses and formats.
typedef struct CARDStat {
  char fileName[CARD_FILENAME_MAX];
  u32 length;         // bytes, a whole number of sectors
  u32 time;           // seconds of the time base when the file was last changed
  u8 gameName[4];
  u8 company[2];
  u8 bannerFormat;
  u8 pad;
  u32 iconAddr;       // where the banner (then the icons) start; 0xFFFFFFFF for none
  u16 iconFormat;     // 2 bits per frame, frame 0 lowest
  u16 iconSpeed;      // 2 bits per frame; the first END ends the animation
  u32 commentAddr;    // two 32-byte lines; 0xFFFFFFFF for none
  u32 offsetBanner;
  u32 offsetBannerTlut;
  u32 offsetIcon[CARD_ICON_MAX];
  u32 offsetIconTlut;
  u32 offsetData;     // the first byte after the display data
} CARDStat;

#define CARDGetBannerFormat(stat) ((stat)->bannerFormat & CARD_STAT_BANNER_MASK)
#define CARDGetIconFormat(stat, n) (((stat)->iconFormat >> (2 * (n))) & CARD_STAT_ICON_MASK)
#define CARDGetIconSpeed(stat, n) (((stat)->iconSpeed >> (2 * (n))) & CARD_STAT_SPEED_MASK)
#define CARDSetBannerFormat(stat, f) ((stat)->bannerFormat = (u8)(((stat)->bannerFormat & ~CARD_STAT_BANNER_MASK) | (f)))
#define CARDSetIconFormat(stat, n, f) \
  ((stat)->iconFormat = (u16)(((stat)->iconFormat & ~(CARD_STAT_ICON_MASK << (2 * (n)))) | ((f) << (2 * (n)))))
#define CARDSetIconSpeed(stat, n, f) \
  ((stat)->iconSpeed = (u16)(((stat)->iconSpeed & ~(CARD_STAT_SPEED_MASK << (2 * (n)))) | ((f) << (2 * (n)))))
#define CARDSetIconAddress(stat, addr) ((stat)->iconAddr = (u32)(addr))
#define CARDSetCommentAddress(stat, addr) ((stat)->commentAddr = (u32)(addr))

void CARDInit(void);
/// Whether a card is in the slot: READY with its size in megabits and its sector size in bytes,
/// WRONGDEVICE, NOCARD, or BUSY while the slot is working.
s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize);
s32 CARDMountAsync(s32 chan, void* workArea, CARDCallback detachCallback, CARDCallback attachCallback);
/// Checks the mounted card's file system and repairs what can be repaired.
s32 CARDCheckAsync(s32 chan, CARDCallback callback);
s32 CARDUnmount(s32 chan);
s32 CARDFormatAsync(s32 chan, CARDCallback callback);
/// Free bytes and free file entries of the mounted card.
s32 CARDFreeBlocks(s32 chan, s32* byteNotUsed, s32* filesNotUsed);
/// The status of a file number (0 to 126): NOFILE when no file has it.
s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat);
s32 CARDSetStatus(s32 chan, s32 fileNo, CARDStat* stat);
s32 CARDSetStatusAsync(s32 chan, s32 fileNo, CARDStat* stat, CARDCallback callback);
/// Opens a file of this program (its game code and company) by name; NOFILE when there is none.
s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo);
s32 CARDClose(CARDFileInfo* fileInfo);
/// Creates a file of size bytes (a whole number of sectors) for this program.
s32 CARDCreateAsync(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo, CARDCallback callback);
/// Reads length bytes at offset (both multiples of CARD_READ_SIZE) into buf.
s32 CARDReadAsync(CARDFileInfo* fileInfo, void* buf, s32 length, s32 offset, CARDCallback callback);
/// Writes length bytes at offset (both multiples of the sector size).
s32 CARDWriteAsync(CARDFileInfo* fileInfo, const void* buf, s32 length, s32 offset, CARDCallback callback);
s32 CARDFastDeleteAsync(s32 chan, s32 fileNo, CARDCallback callback);
/// Gives a file of this program a new name: NOFILE when oldName is none of its files, EXIST when
/// newName already is one, NAMETOOLONG for a name of more than 32 characters. The file keeps its
/// number, status and data; the card's directory changes in one step.
s32 CARDRenameAsync(s32 chan, const char* oldName, const char* newName, CARDCallback callback);
/// Bytes moved by the slot's last transfer.
s32 CARDGetXferredBytes(s32 chan);

#ifdef __cplusplus
}
#endif
