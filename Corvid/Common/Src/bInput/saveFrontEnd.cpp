// The game-save front end: starts a card run, polls it, and turns the player's answers into the
// status machine's next state through a fixed response table.
#include <string.h>

#include "bInput/saveCard.h"
#include "bInput/saveMenu.h"
#include "bKernel/kernel.h"

// Runs one card operation at a time on shared global state. biGameSaveStart records the caller's
// buffer, size and name prefix and sets the status to BGAMESAVE_CHECKINGMEDIA; biGameSaveGetStatus
// then lets bGameSavePoll work and returns the status it leaves. When that status is a question,
// biGameSaveSetStatus maps the player's answer to the next status, and biGameSaveEnd closes the
// run. The data buffer is held by pointer, so it must stay valid while the run is polled.
void* bSaveDataPtr = nullptr;
int bSaveDataSize = 0;
unsigned short bSaveNamePrefix[128];
unsigned short bSaveDataName[128];
int bDeleteFile = -1;

namespace {

// Copies at most 127 characters and ends with 0, which fills a 128-entry buffer exactly; a null
// source gives an empty name.
void CopyName(unsigned short* dst, const unsigned short* src) {
  int n = 0;
  if (src)
    for (; n < 127 && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}

// Goes by the run's own mode, so a BGAMESAVE_DETECT run also ends in BGAMESAVE_SAVECANCELED.
EBGameSaveStatus Cancelled() {
  switch (bCurrentGameSaveMode) {
    case BGAMESAVE_LOAD: return BGAMESAVE_LOADCANCELED;
    case BGAMESAVE_DELETE: return BGAMESAVE_DELETECANCELED;
    default: return BGAMESAVE_SAVECANCELED;
  }
}

// The console restarts into its own menu, where cards are managed.
void RestartToMenu() { bResetCheck(2); }

// A null name or a negative index leaves the stored value alone. biGameSaveSetStatus has cleared
// bDeleteFile by then, so a negative index leaves it at -1.
void TakeFile(unsigned short* saveName, int deleteFile) {
  if (saveName) CopyName(bSaveDataName, saveName);
  if (deleteFile >= 0) bDeleteFile = deleteFile;
}

}  // namespace

void biGameSaveStart(EBGameSaveMode loadSave, void* saveData, unsigned short* saveNamePrefix, int saveSize, int flags) {
  bGameSaveFlags = (unsigned int)flags;
  bGameSaveReset();
  // Written after bGameSaveReset, so status and mode stand whatever the reset leaves.
  bCurrentGameSaveStatus = BGAMESAVE_CHECKINGMEDIA;
  bCurrentGameSaveMode = loadSave;
  bSaveDataPtr = saveData;
  bSaveDataSize = saveSize;
  CopyName(bSaveNamePrefix, saveNamePrefix);
  bSaveDataName[0] = 0;
  bDeleteFile = -1;
}

EBGameSaveStatus biGameSaveGetStatus(_TBGameSaveDirEntry* dirEntries, int numDirEntries, int* numFiles,
                                     _TBGameSaveInfo* saveInfo) {
  if (numDirEntries > 64) numDirEntries = 64;
  bGameSavePoll(bSaveDataPtr, bSaveNamePrefix, bSaveDataName, bSaveDataSize, dirEntries, numDirEntries, numFiles,
                saveInfo, bDeleteFile);
  return bCurrentGameSaveStatus;
}

void biGameSaveSetStatus(EBGameSaveResponse response, unsigned short* saveName, int deleteFile, _TBGameSaveInfo*) {
  if (response == BGAMESAVE_NORESPONSE) return;
  // A delete index belongs to a single answer; without this, the index from an earlier question
  // would still reach the poll.
  bDeleteFile = -1;
  const bool ok = response == BGAMESAVE_OKRESPONSE;
  EBGameSaveStatus& s = bCurrentGameSaveStatus;
  switch (s) {
    case BGAMESAVE_NOMEDIA:
    case BGAMESAVE_INVALIDMEDIA:
      // OK changes nothing here: the status moves on only when the poll changes it.
      if (!ok) s = Cancelled();
      break;
    case BGAMESAVE_SELECTYN: s = ok ? BGAMESAVE_READINGFILESYSTEM : Cancelled(); break;
    case BGAMESAVE_UNFORMATED:
    case BGAMESAVE_FORMATFAILED:
    case BGAMESAVE_MEDIAFULL:
    case BGAMESAVE_SAVEFAILED:
    case BGAMESAVE_FORMATABORTED: s = ok ? BGAMESAVE_CHECKINGMEDIA : Cancelled(); break;
    case BGAMESAVE_BROKENFORMATMEDIAYN:
    case BGAMESAVE_FORMATMEDIAYN:
      // Flag bit 2 puts a second question before the format: flags 3 lead to
      // BGAMESAVE_FORMATCONFIRMYN, flags 1 start formatting at once.
      s = !ok ? Cancelled() : (bGameSaveFlags & 2) ? BGAMESAVE_FORMATCONFIRMYN : BGAMESAVE_FORMATINPROGRESS;
      break;
    case BGAMESAVE_FORMATCONFIRMYN: s = ok ? BGAMESAVE_FORMATINPROGRESS : Cancelled(); break;
    case BGAMESAVE_MEDIAFULL_MANAGEYN:
    case BGAMESAVE_NOSPACEFORNEWSAVES:
    case BGAMESAVE_MAXSAVESPRESENT:
      // Flag bit 4 asks before the restart: flags 7 lead to BGAMESAVE_MANAGECONFIRMYN, while flags
      // 3 restart straight away.
      if (!ok)
        s = Cancelled();
      else if (bGameSaveFlags & 4)
        s = BGAMESAVE_MANAGECONFIRMYN;
      else
        RestartToMenu();
      break;
    case BGAMESAVE_MANAGECONFIRMYN:
      if (ok)
        RestartToMenu();
      else
        s = Cancelled();
      break;
    case BGAMESAVE_SAVEYN:
    case BGAMESAVE_DAMAGEDSAVE:
      if (ok) {
        s = BGAMESAVE_SAVEINPROGRESS;
        TakeFile(saveName, deleteFile);
      } else {
        s = BGAMESAVE_SAVECANCELED;
      }
      break;
    case BGAMESAVE_LOADYN:
      if (ok) {
        s = BGAMESAVE_LOADINPROGRESS;
        TakeFile(saveName, -1);
      } else {
        s = BGAMESAVE_LOADCANCELED;
      }
      break;
    case BGAMESAVE_LOADNOTFOUND:
    case BGAMESAVE_LOADFAILED: s = ok ? BGAMESAVE_CHECKINGMEDIA : BGAMESAVE_LOADCANCELED; break;
    case BGAMESAVE_DAMAGEDCARDRETRYYN: s = ok ? BGAMESAVE_READINGFILESYSTEM : Cancelled(); break;
    case BGAMESAVE_DELETEYN:
      if (ok) {
        s = BGAMESAVE_DELETEINPROGRESS;
        TakeFile(saveName, deleteFile);
      } else {
        s = BGAMESAVE_DELETECANCELED;
      }
      break;
    case BGAMESAVE_DELETENOTFOUND:
    case BGAMESAVE_DELETEFAILED: s = ok ? BGAMESAVE_CHECKINGMEDIA : BGAMESAVE_DELETECANCELED; break;
    default: break;
  }
}

void biGameSaveEnd() {
  bCurrentGameSaveMode = BGAMESAVE_NONE;
  bCurrentGameSaveStatus = BGAMESAVE_NOSTATE;
}
