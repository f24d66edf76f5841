// The save menu's mode handlers: saving (with the three-file chooser), loading (with its chooser
// and the offer to delete a corrupt save), the boot check, detection and deletion.
#include <string.h>

#include "saveMenuState.h"

namespace {

// A 32-byte card line from 16-bit text: at most 30 characters.
void CommentFrom(const unsigned short* src) {
  // The 30-character limit leaves at least two zero bytes at the end of the line. Unlike CardLine,
  // this takes no null source.
  int n = 0;
  for (; n < 30 && src[n]; ++n) gameSaveInfo.comment[n] = (char)src[n];
  memset(gameSaveInfo.comment + n, 0, (size_t)(32 - n));
}

void CloseFiles() { fileDisplayCallback(BSAVEMENUDISPLAYREASON_CLOSE, saveFiles, highlighted, fileDisplayContext); }

// The first frame of the chooser opens the file display, later frames poll it.
void ShowFiles() {
  // The -1 test also opens the display when the choice was reset without a new status. Opening
  // puts the cursor on the newest valid save.
  if (bGameSaveStatusCount == 0 || highlighted < 0) {
    highlighted = bExamineDirEntries();
    fileDisplayCallback(BSAVEMENUDISPLAYREASON_OPEN, saveFiles, highlighted, fileDisplayContext);
  } else {
    fileDisplayCallback(BSAVEMENUDISPLAYREASON_POLL, saveFiles, highlighted, fileDisplayContext);
    // Refreshes saveFiles for the code that follows, but drops the suggested file: using it would
    // pull the cursor back to the newest save each frame.
    bExamineDirEntries();
  }
}

// Steps through files 0 to 2, empty ones included, since a save may go into an empty file. Right
// from 2 gives 0 with wrap and stays at 2 without.
int Move(int from, int step, bool wrap) {
  int to = from + step;
  if (to > 2) to = wrap ? 0 : 2;
  if (to < 0) to = wrap ? 2 : 0;
  return to;
}

// The next file in the direction that is not empty; the selection stays where there is none.
int MoveToFilled(int from, int step, bool wrap) {
  // Looks at the two other files at most. With file 1 empty, right from 0 lands on 2; without
  // wrap, running off either end keeps the selection. Corrupt files count as filled.
  int at = from;
  for (int i = 0; i < 2; ++i) {
    int to = at + step;
    if (to > 2 || to < 0) {
      if (!wrap) return from;
      to = to > 2 ? 0 : 2;
    }
    if (saveFiles[to].status != 0) return to;
    at = to;
  }
  return from;
}

// Right wins when both directions are pressed, and the move comes before OK, so a move and OK in
// one frame choose the new file.
void SaveChooser(const TBSaveMenuInput& in) {
  ShowFiles();
  const bool wrap = (optionFlags & BSAVEMENU_WRAP) != 0;
  if (in.right)
    highlighted = Move(highlighted, 1, wrap);
  else if (in.left)
    highlighted = Move(highlighted, -1, wrap);
  if (in.ok) {
    // No answer goes to the card run yet. The status stays BGAMESAVE_SAVEYN, and the next frame
    // finds chosenFile set and asks for the save itself.
    chosenFile = highlighted;
    saveName = multiSaveNames[highlighted];
    CloseFiles();
    CommentFrom(displayNames[highlighted]);
    bSaveMenuReport(4);
  } else if (in.cancel) {
    CloseFiles();
    bSaveMenuCancel();
  }
}

void SaveQuestion(const TBSaveMenuInput& in) {
  // Quiet saving skips both the chooser and the overwrite question and answers OK in the first
  // frame.
  if (optionFlags & BSAVEMENU_QUIET) {
    dirToDelete = 0;
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, saveName, 0, &gameSaveInfo);
    return;
  }
  int message;
  if (!(optionFlags & BSAVEMENU_THREEFILES)) {
    dirToDelete = 0;
    message = cardDirCount > 0 ? 9 : 8;
  } else if (chosenFile >= 0) {
    const bool empty = saveFiles[chosenFile].status == 0;
    // An occupied file passes its listing index along with the answer; an empty one passes -1,
    // which TakeFile ignores. Message 8 goes with an empty file, 9 with an existing one.
    dirToDelete = empty ? -1 : saveFiles[chosenFile].dirIndex;
    message = empty ? 8 : 9;
  } else {
    SaveChooser(in);
    return;
  }
  bSaveMenuTexts(message, 22, 24, -1);
  if (in.ok)
    bSaveMenuConfirm(saveName, dirToDelete);
  else if (in.cancel)
    bSaveMenuCancel();
}

void LoadChooser(const TBSaveMenuInput& in) {
  ShowFiles();
  // Nothing to load: the run is canceled without a choice. The display just shown is closed by the
  // next poll, which sees the status leave BGAMESAVE_LOADYN.
  if (saveFiles[0].status == 0 && saveFiles[1].status == 0 && saveFiles[2].status == 0) {
    biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
    return;
  }
  const bool wrap = (optionFlags & BSAVEMENU_WRAP) != 0;
  if (in.right)
    highlighted = MoveToFilled(highlighted, 1, wrap);
  else if (in.left)
    highlighted = MoveToFilled(highlighted, -1, wrap);
  // The cursor can rest on a corrupt file, or on empty file 0 when no save is valid, so OK counts
  // only for a valid one. The load itself starts in the next frame, when chosenFile is set.
  if (in.ok && saveFiles[highlighted].status == 1) {
    chosenFile = highlighted;
    saveName = multiSaveNames[highlighted];
    CloseFiles();
    bSaveMenuReport(4);
  } else if (in.cancel) {
    CloseFiles();
    bSaveMenuCancel();
  }
}

// Ends the menu: the run closed, the result returned.
int Finish(EBGameSaveResponse answer, int result) {
  // The answer may still move the status, for instance from BGAMESAVE_DELETEFAILED to
  // BGAMESAVE_CHECKINGMEDIA, so biGameSaveEnd must follow to leave BGAMESAVE_NOSTATE.
  biGameSaveSetStatus(answer, nullptr, -1, &gameSaveInfo);
  biGameSaveEnd();
  return result;
}

}  // namespace

int saveMenuPoll_Save(EBGameSaveStatus status, const TBSaveMenuInput& in) {
  switch (status) {
    case BGAMESAVE_SAVEYN: SaveQuestion(in); break;
    case BGAMESAVE_SAVEINPROGRESS: bSaveMenuTexts(10, -1, -1, -1); break;
    case BGAMESAVE_SAVEOK:
      bSaveMenuTexts(11, 23, -1, -1);
      if (in.ok) {
        // The run is closed before the report, so the callback can find BGAMESAVE_NOSTATE when it
        // hears 4.
        Finish(BGAMESAVE_OKRESPONSE, 1);
        bSaveMenuReport(4);
        return 1;
      }
      break;
    case BGAMESAVE_SAVEFAILED:
      bSaveMenuTexts(12, -1, 24, -1);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_SAVECANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    case BGAMESAVE_MEDIAFULL:
      bSaveMenuTexts(7, -1, 24, 29);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_NOMEDIA:
      bSaveMenuTexts(1, -1, 24, 29);
      // Another card may be put in, so the earlier file choice and listing index no longer hold.
      bSaveMenuResetChooser();
      justFormatted = 0;
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_DAMAGEDSAVE:
      bSaveMenuTexts(13, 23, 24, 29);
      if (in.ok)
        bSaveMenuConfirm(saveName, 0);
      else if (in.cancel)
        bSaveMenuCancel();
      break;
    // Goes on to the save question, because an existing file can still be overwritten when there
    // is no room for a new one.
    case BGAMESAVE_NOSPACEFORNEWSAVES: bCurrentGameSaveStatus = BGAMESAVE_SAVEYN; break;
    default: break;
  }
  return 0;
}

int saveMenuPoll_Load(EBGameSaveStatus status, const TBSaveMenuInput& in) {
  switch (status) {
    case BGAMESAVE_LOADYN:
      // A single save, or a file already chosen, is loaded without a question. After a retry
      // chosenFile is still set, so the same file is tried again without the chooser.
      if (!(optionFlags & BSAVEMENU_THREEFILES) || chosenFile >= 0)
        biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, saveName, -1, &gameSaveInfo);
      else
        LoadChooser(in);
      break;
    case BGAMESAVE_LOADINPROGRESS: bSaveMenuTexts(15, -1, -1, -1); break;
    case BGAMESAVE_LOADOK:
      bSaveMenuTexts(16, 23, -1, -1);
      if (in.ok) {
        Finish(BGAMESAVE_OKRESPONSE, 1);
        bSaveMenuReport(4);
        return 1;
      }
      break;
    case BGAMESAVE_LOADFAILED:
      bSaveMenuTexts(17, -1, 26, -1);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_LOADNOTFOUND:
      bSaveMenuTexts(18, -1, 26, -1);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_LOADCANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    case BGAMESAVE_LOADFAILEDCRC:
      bSaveMenuTexts(37, 34, 26, 29);
      // The response table has no entry for BGAMESAVE_LOADFAILEDCRC, so an answer would not move
      // the status; the run is ended here directly.
      if (in.cancel) {
        biGameSaveEnd();
        bSaveMenuReport(5);
        return 2;
      }
      if (in.ok) {
        // The corrupt save is offered for deletion: a deletion run that lists only that file.
        biGameSaveEnd();
        // saveMode stays at 0, which is why the delete statuses are handled in this function and
        // not in saveMenuPoll_Delete. saveName is the full name of the chosen file, used as the
        // prefix of the new run.
        biGameSaveStart(BGAMESAVE_DELETE, menuData, saveName, menuDataSize, 3);
      }
      break;
    case BGAMESAVE_NOMEDIA:
      bSaveMenuTexts(1, -1, 26, 29);
      bSaveMenuResetChooser();
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_DAMAGEDSAVE:
      bSaveMenuTexts(14, -1, 26, -1);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_DELETEYN:
      bSaveMenuTexts(40, 34, 28, -1);
      if (in.ok) {
        // Nothing in the load path changes dirToDelete from 0, so this names the first listed
        // entry, which fits a run that lists a single file.
        bSaveMenuConfirm(saveName, dirToDelete);
      } else if (in.cancel) {
        biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
        bSaveMenuReport(4);
      }
      break;
    case BGAMESAVE_DELETEOK:
    case BGAMESAVE_DELETEFAILED:
      if (status == BGAMESAVE_DELETEOK)
        bSaveMenuTexts(41, 23, -1, -1);
      else
        bSaveMenuTexts(42, 23, -1, 29);
      if (in.ok) {
        Finish(BGAMESAVE_OKRESPONSE, 2);
        bSaveMenuReport(4);
        return 2;
      }
      break;
    // With no file left to delete there is nothing to ask; the load still counts as failed, so the
    // result is 2.
    case BGAMESAVE_DELETENOTFOUND: biGameSaveEnd(); return 2;
    case BGAMESAVE_DELETECANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    default: break;
  }
  return 0;
}

int saveMenuPoll_Boot(EBGameSaveStatus status, const TBSaveMenuInput& in) {
  switch (status) {
    case BGAMESAVE_SAVEYN:
      // The card can take a save; nothing is written.
      biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
      // The answer has just turned the status to BGAMESAVE_SAVECANCELED, which a later poll would
      // report as 2. The first nonzero result is therefore the one to keep.
      return 1;
    case BGAMESAVE_SAVEOK: return Finish(BGAMESAVE_OKRESPONSE, 1);
    case BGAMESAVE_SAVECANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    case BGAMESAVE_NOMEDIA:
      bSaveMenuTexts(19, -1, 24, 29);
      if (in.cancel) {
        biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
        bSaveMenuReport(4);
      }
      break;
    case BGAMESAVE_MEDIAFULL:
      bSaveMenuTexts(20, -1, 24, 29);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_SAVEFAILED:
      bSaveMenuTexts(12, -1, 24, -1);
      if (in.cancel) bSaveMenuCancel();
      break;
    case BGAMESAVE_DAMAGEDSAVE:
    case BGAMESAVE_NOSPACEFORNEWSAVES:
      if (status == BGAMESAVE_DAMAGEDSAVE)
        bSaveMenuTexts(14, 23, 24, 29);
      else
        bSaveMenuTexts(35, 32, 24, 29);
      if (in.ok)
        bSaveMenuConfirm(nullptr, -1);
      else if (in.cancel)
        bSaveMenuCancel();
      break;
    default: break;
  }
  return 0;
}

// Ignores the buttons, because detection never waits for the player. BGAMESAVE_SAVEOK is the
// successful end of a detect run as well.
int saveMenuPoll_Detect(EBGameSaveStatus status, const TBSaveMenuInput&) {
  switch (status) {
    case BGAMESAVE_SAVEOK: return Finish(BGAMESAVE_CANCELRESPONSE, 1);
    // A missing card ends detection with 1, not 2. The run is only canceled here, not closed with
    // biGameSaveEnd.
    case BGAMESAVE_NOMEDIA: biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo); return 1;
    case BGAMESAVE_SAVECANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    default: return 0;
  }
}

int saveMenuPoll_Delete(EBGameSaveStatus status, const TBSaveMenuInput&) {
  switch (status) {
    case BGAMESAVE_NOMEDIA: biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo); return 1;
    case BGAMESAVE_DELETEOK: return Finish(BGAMESAVE_CANCELRESPONSE, 1);
    case BGAMESAVE_DELETECANCELED:
    // Both canceled statuses end the menu the same way; Cancelled gives BGAMESAVE_DELETECANCELED
    // for a run in delete mode.
    case BGAMESAVE_SAVECANCELED: return Finish(BGAMESAVE_CANCELRESPONSE, 2);
    default: return 0;
  }
}
