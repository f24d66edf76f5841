// The card back-end's machine, shared by its two files: the registers, the step mechanics and the
// per-run arguments of the current poll.
#pragma once
#include "bInput/saveCard.h"
#include "sdk/card.h"

extern volatile int functionInProgress;  // set by the main thread, cleared by the callbacks
extern int formatInProgress;
extern EBGameSaveSubPhase subPhase, subPhaseOnPass, subPhaseInProgress;
extern EBGameSaveStatus statusOnFail, statusOnPass;
extern int fileAt, filesFound;

extern void* cardWorkArea;
extern unsigned char* cardBuffer;
extern unsigned char* cardCorruptBuffer;
extern int cardHeaderBanner, cardHeaderIcons;
extern CARDFileInfo cardFileInfo;
extern CARDStat cardStatusInfo;
extern int cardFileLUT[CARD_MAX_FILE];

/// The current poll's arguments, which the callbacks and the steps read.
struct TBGameSavePollArgs {
  void* saveDataPtr;
  unsigned short* saveNamePrefix;
  unsigned short* saveDataName;
  int saveDataSize;
  _TBGameSaveDirEntry* dirEntries;
  int numDirEntries;
  int* numFiles;
  _TBGameSaveInfo* saveInfo;
  int deleteFile;
};
extern TBGameSavePollArgs bGameSavePollArgs;

/// Load progress kept between the header, the data and the close.
struct TBGameSaveLoadState {
  int repairStatus;  // the file's status has another data offset: mend it once the checks pass
  int headerOk;      // the header's CRC and version passed
  int checked;       // the data CRC was compared
  int dataOk;
};
extern TBGameSaveLoadState bGameSaveLoadState;

/// The fail status of the mode (FORMATFAILED while a format runs).
EBGameSaveStatus bGameSaveFailStatus();
/// Records the step about to run.
void bGameSaveSetStep(EBGameSaveSubPhase inProgress, EBGameSaveStatus onFail, EBGameSaveStatus onPass,
                      EBGameSaveSubPhase next);
/// The result mapping of a call's immediate result: 1 passed, 0 busy (retry), -1 failed.
int bGameSaveCheckError(int result);
/// Starts an asynchronous call whose immediate result is r (functionInProgress is set around it).
int bGameSaveIssue(int r);
void bGameSaveMainCallback(s32 chan, s32 result);
void bGameSaveDetachCallback(s32 chan, s32 result);
/// Mount, check, delete, close and unmount, shared by every run; next is the sub-phase after CHECK.
void bGameSaveCommon(EBGameSaveStatus passStatus, EBGameSaveStatus failStatus, EBGameSaveSubPhase next);
/// The save's file length and the room kept for the extra file (0 without one).
int bGameSaveNeed();
int bGameSaveExtra();
/// The 8-bit form of a 16-bit name, cut to the card's 32 characters.
void bGameSaveName8(char out[CARD_FILENAME_MAX + 1], const unsigned short* name);

void bGameSaveFormat();
void bGameSaveSave();
void bGameSaveLoad();
void bGameSaveDelete();
/// Reads the header of cardBuffer into the slot's record; 0 when its CRC or version fails (status set).
int bGameSaveTakeHeader(int copyData);
/// The status a load mends a file to: the one-frame layout of this system.
void verifyAndFixCardStatusInfo(CARDStat* stat);
