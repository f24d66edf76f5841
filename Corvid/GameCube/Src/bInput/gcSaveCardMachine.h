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

/// How the current save is written. A save goes to a copy named "~" and the save's name, which takes
/// the save's name (after the file it replaces is deleted) only once its data and status are on the
/// card, so that a card pulled or a write failed at any point leaves the old save or the new one
/// whole. Without room for the copy, a replaced save is written in place, its first sector zeroed
/// first.
struct TBGameSaveWriteState {
  int viaCopy;    // written to copyName, renamed at the end
  int replacing;  // an existing file of the save's name is replaced
  char copyName[CARD_FILENAME_MAX + 1];
};
extern TBGameSaveWriteState bGameSaveWriteState;

/// The copy's name for a save's name: "~" and the name; 0 when that is longer than a card name.
int bGameSaveCopyName(char out[CARD_FILENAME_MAX + 1], const char* name);
/// Whether a copy's status is the one written last, after all its data: the copy is whole.
int bGameSaveCopyIsWhole(const CARDStat* stat);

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
/// Mount, check, settle, delete, close and unmount, shared by every run; next is the sub-phase after
/// CHECK (and the settling of any copy an interrupted save left). Returns 1 when the sub-phase has
/// moved on to next without a card operation: the caller runs that step at once.
int bGameSaveCommon(EBGameSaveStatus passStatus, EBGameSaveStatus failStatus, EBGameSaveSubPhase next);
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
