// Memory-card saves: the game's saves kept as files on the console's memory cards, driven by
// polling. The owner (the game-save front end) calls bGameSavePoll once per frame; the back-end
// advances one card operation at a time and reports its progress, and every question for the
// player, as an EBGameSaveStatus. The player's answers come back through the front end
// (biGameSaveSetStatus, bInput/saveMenu.h).
//
// A save file on the card (all multi-byte values big-endian; n icon frames):
//   0              32 bytes  game name, 8-bit, "\n" appended, zero-terminated, zero-filled
//   32             32 bytes  comment, the same way
//   64             3072      banner: 96 x 32 8-bit palette indices, as the texture's lock gives them
//   3136           512       banner palette: 256 entries of 16 bits
//   3648           1024 n    icon frames: 32 x 32 8-bit indices each
//   3648 + 1024 n  512       icon palette
//   H = 4160 + 1024 n        the 96-byte _TBMemoryCardHeader
//   H + 96                   the game's data, dataSize bytes
// The file's length is H + 96 + dataSize rounded up to the card's sector size (8192 bytes). With
// the one-frame icon H is 5184 and the data starts at 5280.
#pragma once
#include "bKernel/bTypes.h"

struct _TBTexture;

enum EBGameSaveMode {
  BGAMESAVE_LOAD = 0,
  BGAMESAVE_SAVE = 1,
  BGAMESAVE_DELETE = 2,
  BGAMESAVE_DETECT = 3,
  BGAMESAVE_NONE = 4,
};

/// The states of a card run. The names ending in YN are questions for the player.
enum EBGameSaveStatus {
  BGAMESAVE_NOSTATE = 0,
  BGAMESAVE_CHECKINGMEDIA = 1,
  BGAMESAVE_NOMEDIA = 2,
  BGAMESAVE_INVALIDMEDIA = 3,
  BGAMESAVE_SELECTYN = 4,
  BGAMESAVE_READINGFILESYSTEM = 5,
  BGAMESAVE_UNFORMATED = 6,
  BGAMESAVE_BROKENFORMATMEDIAYN = 7,
  BGAMESAVE_FORMATMEDIAYN = 8,
  BGAMESAVE_FORMATCONFIRMYN = 9,
  BGAMESAVE_FORMATINPROGRESS = 10,
  BGAMESAVE_FORMATFAILED = 11,
  BGAMESAVE_FORMATSUCCESSFUL = 12,
  BGAMESAVE_MEDIAFULL = 13,
  BGAMESAVE_MEDIAFULL_MANAGEYN = 14,
  BGAMESAVE_MANAGECONFIRMYN = 15,
  BGAMESAVE_SAVEYN = 16,
  BGAMESAVE_SAVEINPROGRESS = 17,
  BGAMESAVE_SAVEOK = 18,
  BGAMESAVE_SAVEFAILED = 19,
  BGAMESAVE_SAVECANCELED = 20,
  BGAMESAVE_LOADYN = 21,
  BGAMESAVE_LOADNOTFOUND = 22,
  BGAMESAVE_LOADINPROGRESS = 23,
  BGAMESAVE_LOADOK = 24,
  BGAMESAVE_LOADFAILED = 25,
  BGAMESAVE_LOADFAILEDCRC = 26,
  BGAMESAVE_LOADCANCELED = 27,
  BGAMESAVE_DAMAGEDSAVE = 28,
  BGAMESAVE_DAMAGEDCARDRETRYYN = 29,
  BGAMESAVE_DELETEYN = 30,
  BGAMESAVE_DELETENOTFOUND = 31,
  BGAMESAVE_DELETEINPROGRESS = 32,
  BGAMESAVE_DELETEOK = 33,
  BGAMESAVE_DELETEFAILED = 34,
  BGAMESAVE_DELETECANCELED = 35,
  BGAMESAVE_NOSPACEFORNEWSAVES = 36,
  BGAMESAVE_MAXSAVESPRESENT = 37,
  BGAMESAVE_FORMATABORTED = 38,
};

/// The sub-phases of a run: one card operation each.
enum EBGameSaveSubPhase {
  SUBPHASE_PREPARE = 0,
  SUBPHASE_MOUNT = 1,
  SUBPHASE_CHECK = 2,
  SUBPHASE_FREE = 3,
  SUBPHASE_FILELIST = 4,
  SUBPHASE_DELETE = 5,
  SUBPHASE_OPEN = 6,
  SUBPHASE_CREATE = 7,
  SUBPHASE_READ_HEADER = 8,
  SUBPHASE_READ = 9,
  SUBPHASE_WRITE_HEADER = 10,
  SUBPHASE_WRITE = 11,
  SUBPHASE_GETSTATUSINFO = 12,
  SUBPHASE_SETSTATUSINFO = 13,
  SUBPHASE_CLOSE = 14,
  SUBPHASE_UMOUNT_DONE = 15,
  SUBPHASE_UMOUNT_FAIL = 16,
  SUBPHASE_CORRUPT_EXISTING_FILE_OPEN = 17,
  SUBPHASE_CORRUPT_EXISTING_FILE_WRITE = 18,
  // A save is written as a copy beside the file it replaces, and takes the file's name once whole.
  SUBPHASE_SETTLE = 19,      // a copy left by an interrupted save: finished or removed after the check
  SUBPHASE_REMOVE_OLD = 20,  // the replaced file goes once the new copy is whole
  SUBPHASE_RENAME = 21,      // the copy takes the save's name
};

/// What the card file shows besides the data.
struct _TBGameSaveInfo {
  char gameName[32];
  char comment[32];
  _TBTexture* banner;  // 96 x 32, 8-bit indexed with a 256-entry palette
  _TBTexture* icon;    // 32 x 32 frames, 8-bit indexed with a 256-entry palette
  char companyCode[2];
};

/// One listed save.
struct _TBGameSaveDirEntry {
  unsigned short filename[128];
  unsigned short description[32];
  int size;  // the file's length
  unsigned char cSec, cMin, cHour, cDay, cMonth;
  unsigned short cYear;
  unsigned char mSec, mMin, mHour, mDay, mMonth;
  unsigned short mYear;
};

/// Card slot flags.
#define BCARDINFO_PRESENT 1
#define BCARDINFO_FORMATFAILED 2
#define BCARDINFO_UNUSABLE 4
#define BCARDINFO_WRONGSECTORSIZE 8

struct _TBMemoryCardInfo {
  int flags;
  int sectorSize;
  int memorySize;  // bytes; -1 unknown
  int memoryFree;  // bytes
  int filesFree;   // -1 unknown
  int bufferSize;
  void* buffer;    // the caller's data buffer
  int lastBytesTransfered;
  int fileSize;
  int fileOffset;
  int bufferOffset;
  // The header last read.
  int version;
  unsigned short description[32];
  unsigned int dataSize;
  unsigned int header_crc;
  unsigned int data_crc;
};

/// The header after the display data (big-endian on the card).
struct _TBMemoryCardHeader {
  s32 version;
  u32 dataSize;
  u32 data_crc;
  u32 header_crc;  // over the file's bytes before the header, then version, dataSize and data_crc
  u16 description[40];
};
static_assert(sizeof(_TBMemoryCardHeader) == 96, "the card header is 96 bytes");

#define BGAMESAVE_VERSION 4
#define BGAMESAVE_SECTORSIZE 8192
#define BGAMESAVE_HEADEROFFSET 5184  // H with the one-frame icon
#define BGAMESAVE_MAXDETECTFILES 16

extern EBGameSaveMode bCurrentGameSaveMode;
extern EBGameSaveStatus bCurrentGameSaveStatus;
extern unsigned int bGameSaveFlags;  // 1 slot choice, 2 ask again before formatting, 4 card management
extern int bGameSaveExtraSize;       // room a save must leave for another file, 0 for none
extern unsigned int* bDetectSaveIDs;
extern int* bDetectSaveResults;
extern int bDetectSaveCount;
extern unsigned short bSaveDescription[128];
extern int cardSlot;
extern _TBMemoryCardInfo cardInfo[2];
extern char bDetectFileEntry[BGAMESAVE_MAXDETECTFILES][128];
extern int bDetectGetDirCount;
extern int cardHeaderSize;

/// Starts the card library and the buffers; 1. Called by bInitInput.
int bInitGameSave();
void bShutdownGameSave();
/// One step of the machine. saveNamePrefix selects the game's files, saveDataName names the file
/// to load, save or delete, deleteFile is the listed index of a file to replace or delete (-1 none).
void bGameSavePoll(void* saveDataPtr, unsigned short* saveNamePrefix, unsigned short* saveDataName, int saveDataSize,
                   _TBGameSaveDirEntry* dirEntries, int numDirEntries, int* numFiles, _TBGameSaveInfo* saveInfo,
                   int deleteFile);
/// Clears the format flag, the header size and the sub-phase.
void bGameSaveReset();
/// 1 while a format, save or load is running (the reset check waits for it).
int bGameSaveActive();
/// Selects the slot when slot choice is allowed, the media check is on and the slot holds a usable
/// card; 1 when selected.
int biGameSaveSetActiveCardSlot(int slot);
/// 1 when name begins one of the file names found by the last detection.
int biGameSaveCheckExistence(unsigned short* name, unsigned int productID);
/// Builds the display data and the header in the sector buffer; 0 when a texture cannot be used.
int bGameSavePrepareHeader(const char* GameName, const char* comment, _TBTexture* banner, _TBTexture* icon,
                           const void* saveData, int saveDataSize);
