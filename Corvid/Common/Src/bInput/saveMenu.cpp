// The save menu's frame: starting a menu, the per-frame poll with its common handler, the texts
// drawn through the text callback, the three-file view of the listing, and the default callbacks.
#include "bInput/saveMenu.h"

#include <string.h>

#include "bDisplay/font.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "bKernel/stringTable.h"
#include "saveMenuState.h"

namespace {

// CRC-32 with polynomial 0x04C11DB7, top bit first, starting from 0 and without a final inversion,
// so an empty string gives 0. The results are looked up through bkFindStringByCRC, so the hash has
// to agree with the ids in the string table.
constexpr unsigned int KeyCRC(const char* s) {
  unsigned int accum = 0;
  for (; *s; ++s) {
    unsigned int c = ((accum >> 24) ^ (unsigned char)*s) << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
    accum = (accum << 8) ^ c;
  }
  return accum;
}

}  // namespace

// Stringizing keeps the digits as written, leading zero included: message index 7 gets the key of
// "SAVEMENU_07".
#define BSAVEMENU_KEY(n) KeyCRC("SAVEMENU_" #n)
const unsigned int bDefaultSaveMessageIDs[BSAVEMENU_MESSAGES] = {
    BSAVEMENU_KEY(00), BSAVEMENU_KEY(01), BSAVEMENU_KEY(02), BSAVEMENU_KEY(03), BSAVEMENU_KEY(04), BSAVEMENU_KEY(05),
    BSAVEMENU_KEY(06), BSAVEMENU_KEY(07), BSAVEMENU_KEY(08), BSAVEMENU_KEY(09), BSAVEMENU_KEY(10), BSAVEMENU_KEY(11),
    BSAVEMENU_KEY(12), BSAVEMENU_KEY(13), BSAVEMENU_KEY(14), BSAVEMENU_KEY(15), BSAVEMENU_KEY(16), BSAVEMENU_KEY(17),
    BSAVEMENU_KEY(18), BSAVEMENU_KEY(19), BSAVEMENU_KEY(20), BSAVEMENU_KEY(21), BSAVEMENU_KEY(22), BSAVEMENU_KEY(23),
    BSAVEMENU_KEY(24), BSAVEMENU_KEY(25), BSAVEMENU_KEY(26), BSAVEMENU_KEY(27), BSAVEMENU_KEY(28), BSAVEMENU_KEY(29),
    BSAVEMENU_KEY(30), BSAVEMENU_KEY(31), BSAVEMENU_KEY(32), BSAVEMENU_KEY(33), BSAVEMENU_KEY(34), BSAVEMENU_KEY(35),
    BSAVEMENU_KEY(36), BSAVEMENU_KEY(37), BSAVEMENU_KEY(38), BSAVEMENU_KEY(39), BSAVEMENU_KEY(40), BSAVEMENU_KEY(41),
    BSAVEMENU_KEY(42), BSAVEMENU_KEY(43), BSAVEMENU_KEY(44), BSAVEMENU_KEY(45),
};
#undef BSAVEMENU_KEY

int saveMode = -1;
int prevStatus = -1;
int prevSimpleStatus = -1;
unsigned short* saveName = nullptr;
// highlighted is the file under the cursor and chosenFile the one the player confirmed; both use
// -1 for none.
int chosenFile = -1, highlighted = -1, dirToDelete = 0, yesNoSelection = 0, justFormatted = 0;
// Polls since the status last changed. It is 0 in the frame that first sees a status, which is
// what makes the chooser open its display.
int bGameSaveStatusCount = 0;
unsigned int optionFlags = 0;
_TBGameSaveScreenText screenText;
_TBGameSaveDirEntry cardDirEntries[16];
int cardDirCount = 0;
_TBGameSaveInfo gameSaveInfo;
unsigned short displayNames[3][128];
// Serves as the name prefix of the run. In three-file mode the names in multiSaveNames are this
// one with a letter added, so one prefix covers all three.
unsigned short saveNameSingle[128];
unsigned short multiSaveNames[3][128];
_TBSaveMenuFileStatus saveFiles[3];
TBSaveMenuFileCallback fileDisplayCallback = nullptr;
void* fileDisplayContext = nullptr;
void* menuData = nullptr;
int menuDataSize = 0;

namespace {

TBSaveMenuTextCallback textDisplayCallback = nullptr;
void* textDisplayContext = nullptr;
TBSaveMenuStatusCallback statusChangeCallback = nullptr;
void* statusChangeContext = nullptr;
const _TBFontFormatting* formats[6];  // message, OK, cancel, retry, yes, no
_TBStringTable* stringTable = nullptr;
const unsigned int* saveMessageIDs = bDefaultSaveMessageIDs;
const _TBFont* curFont = nullptr;

// Indexed by status value, so the order must follow the enum. Entry 15 has no name, and
// SaveStatusStr prints its number instead.
const char* const kStatusNames[] = {
    "BGAMESAVE_NOSTATE", "BGAMESAVE_CHECKINGMEDIA", "BGAMESAVE_NOMEDIA", "BGAMESAVE_INVALIDMEDIA",
    "BGAMESAVE_SELECTYN", "BGAMESAVE_READINGFILESYSTEM", "BGAMESAVE_UNFORMATED", "BGAMESAVE_BROKENFORMATMEDIAYN",
    "BGAMESAVE_FORMATMEDIAYN", "BGAMESAVE_FORMATCONFIRMYN", "BGAMESAVE_FORMATINPROGRESS", "BGAMESAVE_FORMATFAILED",
    "BGAMESAVE_FORMATSUCCESSFUL", "BGAMESAVE_MEDIAFULL", "BGAMESAVE_MEDIAFULL_MANAGEYN", nullptr,
    "BGAMESAVE_SAVEYN", "BGAMESAVE_SAVEINPROGRESS", "BGAMESAVE_SAVEOK", "BGAMESAVE_SAVEFAILED",
    "BGAMESAVE_SAVECANCELED", "BGAMESAVE_LOADYN", "BGAMESAVE_LOADNOTFOUND", "BGAMESAVE_LOADINPROGRESS",
    "BGAMESAVE_LOADOK", "BGAMESAVE_LOADFAILED", "BGAMESAVE_LOADFAILEDCRC", "BGAMESAVE_LOADCANCELED",
    "BGAMESAVE_DAMAGEDSAVE", "BGAMESAVE_DAMAGEDCARDRETRYYN", "BGAMESAVE_DELETEYN", "BGAMESAVE_DELETENOTFOUND",
    "BGAMESAVE_DELETEINPROGRESS", "BGAMESAVE_DELETEOK", "BGAMESAVE_DELETEFAILED", "BGAMESAVE_DELETECANCELED",
    "BGAMESAVE_NOSPACEFORNEWSAVES", "BGAMESAVE_MAXSAVESPRESENT", "BGAMESAVE_FORMATABORTED",
};

// The cast through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, where a
// signed char would give 0xFFE9. Stops at 127 characters; null gives an empty string.
void Widen(unsigned short* dst, const char* src) {
  int n = 0;
  if (src)
    for (; n < 127 && src[n]; ++n) dst[n] = (unsigned char)src[n];
  dst[n] = 0;
}

void Copy16(unsigned short* dst, const unsigned short* src) {
  int n = 0;
  if (src)
    for (; n < 127 && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}

// A 32-byte card line from 16-bit text: at most 30 characters (the line takes "\n" and the end).
void CardLine(char* dst, const unsigned short* src) {
  // Only the low byte of each character is kept, and the rest of the 32 bytes is zeroed, so no old
  // text stays behind a shorter line.
  int n = 0;
  if (src)
    for (; n < 30 && src[n]; ++n) dst[n] = (char)src[n];
  memset(dst + n, 0, (size_t)(32 - n));
}

// Folds the statuses into the few codes the status callback gets: 0 for none or a blocked card, 1
// for success, 2 for failure or cancel, 3 for work or a question, 6 for a save or load question in
// three-file mode. Codes 4 and 5 come from bSaveMenuConfirm and bSaveMenuCancel. A status not
// listed, such as BGAMESAVE_NOMEDIA, counts as 3.
int SimpleStatus(int status) {
  switch (status) {
    case BGAMESAVE_NOSTATE:
    case BGAMESAVE_NOSPACEFORNEWSAVES:
    case BGAMESAVE_MAXSAVESPRESENT:
    case BGAMESAVE_FORMATABORTED: return 0;
    case BGAMESAVE_FORMATSUCCESSFUL:
    case BGAMESAVE_SAVEOK:
    case BGAMESAVE_LOADOK:
    case BGAMESAVE_DELETEOK: return 1;
    case BGAMESAVE_INVALIDMEDIA:
    case BGAMESAVE_FORMATFAILED:
    case BGAMESAVE_SAVEFAILED:
    case BGAMESAVE_SAVECANCELED:
    case BGAMESAVE_LOADNOTFOUND:
    case BGAMESAVE_LOADFAILED:
    case BGAMESAVE_LOADFAILEDCRC:
    case BGAMESAVE_LOADCANCELED:
    case BGAMESAVE_DAMAGEDSAVE:
    case BGAMESAVE_DELETENOTFOUND:
    case BGAMESAVE_DELETEFAILED:
    case BGAMESAVE_DELETECANCELED: return 2;
    case BGAMESAVE_SAVEYN:
    case BGAMESAVE_LOADYN: return (optionFlags & BSAVEMENU_THREEFILES) ? 6 : 3;
    default: return 3;
  }
}

// Reads optionFlags, so they must be set first. With three files, "GAME" gives "GAMEA", "GAMEB"
// and "GAMEC", the names bExamineDirEntries matches against the listing.
void bGenerateSaveName(const char* fileName) {
  Widen(saveNameSingle, fileName);
  if (optionFlags & BSAVEMENU_THREEFILES) {
    for (int i = 0; i < 3; ++i) {
      Copy16(multiSaveNames[i], saveNameSingle);
      const int n = bkStringLength16(multiSaveNames[i]);
      if (n < 127) {
        multiSaveNames[i][n] = (unsigned short)('A' + i);
        multiSaveNames[i][n + 1] = 0;
      }
    }
  }
}

// Fills what a written save carries besides its data. The texts are copied, while banner, icon and
// the detection arrays are used through the caller's pointers and must outlive the run.
void bPrepareSaveData(const _TBSaveMenuInfo* info) {
  bGameSaveExtraSize = info->extraSize;
  const int names = (optionFlags & BSAVEMENU_THREEFILES) ? 3 : 1;
  for (int i = 0; i < names; ++i) Copy16(displayNames[i], info->displayName[i]);
  Copy16(bSaveDescription, info->saveDescription);
  memset(&gameSaveInfo, 0, sizeof gameSaveInfo);
  if (info->gameName) {
    if (strlen(info->gameName) > 30) bkPrintf("biSaveMenuStart: the game name is cut to 30 characters\n");
    strncpy(gameSaveInfo.gameName, info->gameName, 30);
  }
  // The card comment starts as the first file's name; SaveChooser replaces it once the player
  // picks a file.
  CardLine(gameSaveInfo.comment, displayNames[0]);
  gameSaveInfo.banner = info->gamecubeBanner;
  gameSaveInfo.icon = info->gamecubeIcon;
  memcpy(gameSaveInfo.companyCode, info->companyCode, 2);
  bDetectSaveIDs = info->detectSaveIDs;
  bDetectSaveResults = info->detectSaveResults;
  bDetectSaveCount = info->detectSaveCount;
  // Clears old results before the run, so an id that is not found cannot show a result from an
  // earlier detection. A null result array is skipped.
  for (int i = 0; i < bDetectSaveCount && bDetectSaveResults; ++i) bDetectSaveResults[i] = 0;
}

// Starts or restarts the run for a menu mode: 0 load, 1 save, 2 boot check, 3 detect, 4 delete.
// The retry button comes through here too, so the player's file choice is deliberately left
// untouched: after a retry chosenFile and saveName still hold.
void saveMenuStart(int mode) {
  static const EBGameSaveMode kRunMode[5] = {BGAMESAVE_LOAD, BGAMESAVE_SAVE, BGAMESAVE_SAVE, BGAMESAVE_DETECT,
                                             BGAMESAVE_DELETE};
  // Bit 2 is set in all five, so a format is confirmed in every mode. Bit 4 is missing for the
  // boot check and deletion, where accepting the offer to manage the card restarts without a
  // second question.
  static const int kRunFlags[5] = {7, 7, 3, 7, 3};
  if (mode >= 0 && mode < 5) biGameSaveStart(kRunMode[mode], menuData, saveNameSingle, menuDataSize, kRunFlags[mode]);
  biGameSaveSetActiveCardSlot(0);
  saveMode = mode;
  // No status is -1, so the next poll treats whatever it finds as a change and reports it.
  prevStatus = -1;
  bGameSaveStatusCount = 0;
}

// Draws at alpha 127, or 255 when status is 1, which marks the selected one of yes and no.
int bDefaultTextDisplayCallback(int, _TBStringTableString* entry, const _TBFontFormatting* formatting, int status, int,
                                void*) {
  if (entry && entry->string)
    bdPrintFont(curFont, entry->string, bkStringLength16(entry->string), formatting, 127, 127, 127,
                status == 1 ? 255 : 127, nullptr, nullptr);
  return 0;
}

// Draws one line per file and needs no opening or closing work, so CLOSE returns at once and OPEN
// and POLL draw the same thing.
int bDefaultFileDisplayCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int currentSelection,
                                void*) {
  if (reason == BSAVEMENUDISPLAYREASON_CLOSE) return 1;
  static const char* const kState[3] = {"empty", "valid", "corrupt"};
  for (int i = 0; i < 3; ++i) {
    char description[33], line[96];
    bkString16to8(description, files[i].entry.description);
    // A status outside the table is shown as "empty" instead of indexing past kState.
    const int state = files[i].status >= 0 && files[i].status <= 2 ? files[i].status : 0;
    bkStringNPrintf(line, sizeof line, "Game %c (%s), %s", 'A' + i, description, kState[state]);
    unsigned short wide[96];
    bkString8to16(wide, line);
    // The lines are 50 units apart: files A, B and C get 50, 0 and -50.
    const _TBFontFormatting box = {-200.0f, 50.0f - 50.0f * (float)i, 400.0f, 200.0f, EBFONTFORMATTING_CENTRE,
                                   EBFONTFORMATTING_TOP, 1, 0.0f};
    const int rb = i == currentSelection ? 0 : 127;  // the selected line is green
    bdPrintFont(curFont, wide, bkStringLength16(wide), &box, rb, 127, rb, 127, nullptr, nullptr);
  }
  return 1;
}

// Index -1 means no text this frame, and a message missing from the string table is skipped
// without a call. stringType also picks the format, so its values must follow the order of
// formats.
void bProcessTextDisplayCallback(int stringType, int index, int status) {
  if (index < 0 || index >= BSAVEMENU_MESSAGES || !textDisplayCallback) return;
  _TBStringTableString* entry = bkFindStringByCRC(stringTable, saveMessageIDs[index], 0);
  if (!entry) return;
  textDisplayCallback(stringType, entry, formats[stringType], status, bGameSaveStatusCount, textDisplayContext);
}

// The statuses every menu handles alike; 1 when it handled the status.
int saveMenuPoll_Common(EBGameSaveStatus status, const TBSaveMenuInput& in) {
  // Works from the status and the buttons of this frame only. Texts must be set again in each
  // frame, since the poll clears them first.
  const bool detect = saveMode == 3, boot = saveMode == 2;
  const int cancel = bSaveMenuCancelText();
  switch (status) {
    case BGAMESAVE_CHECKINGMEDIA:
    case BGAMESAVE_READINGFILESYSTEM: bSaveMenuTexts(0, -1, -1, -1); return 1;
    case BGAMESAVE_INVALIDMEDIA:
      // Detection puts no questions to the player: a card problem is answered with cancel at once,
      // the run goes to BGAMESAVE_SAVECANCELED, and saveMenuPoll_Detect ends it with 2.
      if (detect) {
        bSaveMenuCancel();
        return 1;
      }
      bSaveMenuTexts(2, -1, cancel, 29);
      if (in.cancel) bSaveMenuCancel();
      return 1;
    case BGAMESAVE_SELECTYN:
      // The slot question is never shown; slot 0 is picked and confirmed in the same frame.
      biGameSaveSetActiveCardSlot(0);
      biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, nullptr, -1, &gameSaveInfo);
      return 1;
    case BGAMESAVE_UNFORMATED: return 1;
    case BGAMESAVE_BROKENFORMATMEDIAYN:
    case BGAMESAVE_FORMATMEDIAYN:
      if (detect) {
        bSaveMenuCancel();
        return 1;
      }
      bSaveMenuTexts(3, 21, status == BGAMESAVE_FORMATMEDIAYN ? 27 : cancel, 29);
      if (in.ok)
        bSaveMenuConfirm(nullptr, -1);
      else if (in.cancel)
        bSaveMenuCancel();
      return 1;
    case BGAMESAVE_FORMATCONFIRMYN:
      // The question is put the other way round: OK keeps the card as it is, cancel formats it.
      bSaveMenuTexts(4, 44, 45, -1);
      // The boot check goes to BGAMESAVE_FORMATABORTED, which shows its own message and waits for
      // cancel; the other modes cancel directly. The status is written straight to the global
      // because the response table has no step to it from here.
      if (in.ok) {
        if (boot)
          bCurrentGameSaveStatus = BGAMESAVE_FORMATABORTED;
        else
          bSaveMenuCancel();
      } else if (in.cancel) {
        bSaveMenuConfirm(nullptr, -1);
      }
      return 1;
    case BGAMESAVE_FORMATINPROGRESS:
      bSaveMenuTexts(5, -1, -1, -1);
      justFormatted = 1;
      return 1;
    case BGAMESAVE_FORMATFAILED:
      bSaveMenuTexts(6, -1, cancel, 29);
      justFormatted = 0;
      if (in.cancel) {
        if (boot)
          bCurrentGameSaveStatus = BGAMESAVE_FORMATABORTED;
        else
          bSaveMenuCancel();
      }
      return 1;
    case BGAMESAVE_MEDIAFULL_MANAGEYN:
      // The option drops the offer to manage the card. The next poll sees BGAMESAVE_MEDIAFULL,
      // which is left to the mode handlers.
      if (optionFlags & BSAVEMENU_FULLISFULL) {
        bCurrentGameSaveStatus = BGAMESAVE_MEDIAFULL;
        return 1;
      }
      if (detect) {
        bSaveMenuCancel();
        return 1;
      }
      bSaveMenuTexts(38, 32, cancel, 29);
      if (in.ok)
        bSaveMenuConfirm(nullptr, -1);
      else if (in.cancel)
        bSaveMenuCancel();
      return 1;
    case BGAMESAVE_MANAGECONFIRMYN:
      bSaveMenuTexts(39, 23, 33, -1);
      if (in.ok)
        bSaveMenuConfirm(nullptr, -1);
      else if (in.cancel)
        bSaveMenuCancel();
      return 1;
    case BGAMESAVE_DAMAGEDCARDRETRYYN:
      if (detect) {
        bSaveMenuCancel();
        return 1;
      }
      bSaveMenuTexts(14, -1, cancel, 29);
      if (in.cancel) bSaveMenuCancel();
      return 1;
    case BGAMESAVE_MAXSAVESPRESENT:
      // Outside the boot check the run moves on to BGAMESAVE_SAVEYN, so a save menu can still
      // offer to overwrite a file when no new one fits.
      if (!boot) {
        bCurrentGameSaveStatus = BGAMESAVE_SAVEYN;
        return 1;
      }
      bSaveMenuTexts(36, 32, 24, 29);
      if (in.ok)
        bSaveMenuConfirm(nullptr, -1);
      else if (in.cancel)
        bSaveMenuCancel();
      return 1;
    case BGAMESAVE_FORMATABORTED:
      bSaveMenuTexts(43, -1, cancel, 29);
      if (in.cancel) bSaveMenuCancel();
      return 1;
    default: return 0;
  }
}

}  // namespace

// --- shared with the mode handlers ----------------------------------------------------------------

int bSaveMenuCancelText() { return saveMode == 0 ? 26 : 24; }

// Passes on changes only, so the callback does not hear the same code in frame after frame. The
// new code is stored before the call.
void bSaveMenuReport(int simpleStatus) {
  if (simpleStatus == prevSimpleStatus) return;
  prevSimpleStatus = simpleStatus;
  if (statusChangeCallback) statusChangeCallback(simpleStatus, statusChangeContext);
}

// The answer goes in first, so the callback already finds the new status when it hears 4.
void bSaveMenuConfirm(unsigned short* name, int deleteFile) {
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, deleteFile, &gameSaveInfo);
  bSaveMenuReport(4);
}

// Closes nothing itself: the canceled status it usually leads to is picked up by the mode handler
// in a later poll, which ends the run and returns 2.
void bSaveMenuCancel() {
  biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
  bSaveMenuReport(5);
}

// Takes message indices, with -1 for a text not shown. A retry index also arms the retry button,
// because biSaveMenuPoll accepts a retry only while that text is set.
void bSaveMenuTexts(int menu, int ok, int cancel, int retry) {
  screenText.menuText = menu;
  screenText.okText = ok;
  screenText.cancelText = cancel;
  screenText.retryText = retry;
}

// Forgets the player's choice when the card is gone. With highlighted at -1, ShowFiles opens the
// display anew and picks a default from the new listing.
void bSaveMenuResetChooser() {
  highlighted = -1;
  chosenFile = -1;
  dirToDelete = 0;
  saveName = saveNameSingle;
}

// Rebuilds the three-file view from the listing and returns the file to highlight: the newest
// valid one, or 0 when none is valid. It needs multiSaveNames, and only the 16 entries of
// cardDirEntries are read even if the count is larger.
int bExamineDirEntries() {
  for (int i = 0; i < 3; ++i) {
    memset(&saveFiles[i], 0, sizeof saveFiles[i]);
    // The memset makes the file empty (status 0), but 0 is a real listing index, so "not on the
    // card" needs -1.
    saveFiles[i].dirIndex = -1;
  }
  for (int d = 0; d < cardDirCount && d < 16; ++d) {
    for (int i = 0; i < 3; ++i) {
      if (bkStringCompare16(cardDirEntries[d].filename, multiSaveNames[i], 0) != 0) continue;
      // A size of -1 marks a corrupt file (2), which is shown but never becomes the default.
      saveFiles[i].status = cardDirEntries[d].size == -1 ? 2 : 1;
      saveFiles[i].dirIndex = d;
      saveFiles[i].entry = cardDirEntries[d];
      break;
    }
  }
  int best = -1;
  for (int i = 0; i < 3; ++i) {
    if (saveFiles[i].status != 1) continue;
    if (best < 0) {
      best = i;
      continue;
    }
    // Compares from year down to second, and the first field that differs decides: 2004-01-01
    // beats 2003-12-31 on the year alone. Equal times keep the earlier file.
    const _TBGameSaveDirEntry &a = saveFiles[i].entry, &b = saveFiles[best].entry;
    const int ka[6] = {a.mYear, a.mMonth, a.mDay, a.mHour, a.mMin, a.mSec};
    const int kb[6] = {b.mYear, b.mMonth, b.mDay, b.mHour, b.mMin, b.mSec};
    for (int k = 0; k < 6; ++k) {
      if (ka[k] == kb[k]) continue;
      if (ka[k] > kb[k]) best = i;
      break;
    }
  }
  return best < 0 ? 0 : best;
}

// --- entry points ----------------------------------------------------------------------------------

char* SaveStatusStr(int status) {
  // Shared by all calls, so a second unknown status overwrites the text of the first; copy the
  // result before calling again.
  static char unknown[32];
  if (status >= 0 && status <= BGAMESAVE_FORMATABORTED && kStatusNames[status]) return (char*)kStatusNames[status];
  bkStringNPrintf(unknown, sizeof unknown, "<unknown#%d>", status);
  return unknown;
}

// Names and gameSaveInfo are copied from info, but the data, font, formats, string table, message
// ids and callback contexts are kept as pointers and must live as long as the menu. info itself
// must not be null.
int biSaveMenuStart(int mode, _TBSaveMenuInfo* info, unsigned int flags) {
  highlighted = -1;
  chosenFile = -1;
  dirToDelete = 0;
  justFormatted = 0;
  // Set before bGenerateSaveName and bPrepareSaveData, which both look at the three-file option.
  optionFlags = flags;
  saveName = saveNameSingle;
  prevSimpleStatus = -1;
  bGenerateSaveName(info->fileName);
  curFont = info->font;
  stringTable = info->stringTable;
  saveMessageIDs = info->stringIDs ? info->stringIDs : bDefaultSaveMessageIDs;
  formats[0] = info->messageFormat;
  formats[1] = info->okFormat;
  formats[2] = info->cancelFormat;
  formats[3] = info->retryFormat;
  formats[4] = info->yesFormat;
  formats[5] = info->noFormat;
  fileDisplayCallback = info->displayFilesCallback ? info->displayFilesCallback : bDefaultFileDisplayCallback;
  fileDisplayContext = info->displayFilesContext;
  textDisplayCallback = info->displayTextCallback ? info->displayTextCallback : bDefaultTextDisplayCallback;
  textDisplayContext = info->displayTextContext;
  statusChangeCallback = info->statusChangeCallback;
  statusChangeContext = info->statusChangeContext;
  // Loading and deletion skip bPrepareSaveData, so the extra size of an earlier save must be
  // cleared here.
  bGameSaveExtraSize = 0;
  menuData = info->data;
  menuDataSize = info->dataSize;
  if (mode >= 1 && mode <= 3) bPrepareSaveData(info);
  saveMenuStart(mode);
  return 1;
}

// One frame of the menu: poll the card, announce a status change, let the common handler or else
// the mode's handler set texts and answer, then draw. Returns 0 while the menu goes on, 1 for
// success and 2 for cancel or failure.
int biSaveMenuPoll(int userOK, int userCancel, int userRetry, int userCycleRight, int userCycleLeft) {
  screenText = _TBGameSaveScreenText{-1, -1, -1, -1, -1, -1};
  const EBGameSaveStatus status = biGameSaveGetStatus(cardDirEntries, 16, &cardDirCount, &gameSaveInfo);
  ++bGameSaveStatusCount;
  if ((int)status != prevStatus) {
    // Covers a chooser cut short by a status change, such as a pulled card. A cancel in the
    // chooser has already sent CLOSE and still gets here with chosenFile at -1, so the callback
    // must accept CLOSE twice.
    if ((optionFlags & BSAVEMENU_THREEFILES) && chosenFile < 0 &&
        (prevStatus == BGAMESAVE_SAVEYN || prevStatus == BGAMESAVE_LOADYN))
      fileDisplayCallback(BSAVEMENUDISPLAYREASON_CLOSE, saveFiles, highlighted, fileDisplayContext);
    char from[32];
    // Copied because both names may sit in SaveStatusStr's one buffer; right after a start the old
    // status prints as "<unknown#-1>".
    bkStringNPrintf(from, sizeof from, "%s", SaveStatusStr(prevStatus));
    bkPrintf("\nSTATUS CHANGE: %s -> %s\n", from, SaveStatusStr(status));
    bSaveMenuReport(SimpleStatus(status));
    prevStatus = status;
    yesNoSelection = 0;
    bGameSaveStatusCount = 0;
  }
  // Quiet mode gives up on problems that need the player: it cancels, closes the run and returns 2
  // before any text is drawn.
  if (optionFlags & BSAVEMENU_QUIET) {
    switch (status) {
      case BGAMESAVE_NOMEDIA:
      case BGAMESAVE_BROKENFORMATMEDIAYN:
      case BGAMESAVE_FORMATCONFIRMYN:
      case BGAMESAVE_MEDIAFULL:
      case BGAMESAVE_MEDIAFULL_MANAGEYN:
      case BGAMESAVE_MANAGECONFIRMYN:
      case BGAMESAVE_SAVEFAILED:
      case BGAMESAVE_DAMAGEDSAVE:
      case BGAMESAVE_DAMAGEDCARDRETRYYN:
        biGameSaveSetStatus(BGAMESAVE_CANCELRESPONSE, nullptr, -1, &gameSaveInfo);
        biGameSaveEnd();
        return 2;
      default: break;
    }
  }
  const TBSaveMenuInput in{userOK, userCancel, userRetry, userCycleRight, userCycleLeft};
  int result = 0;
  // A status the common handler takes never reaches the mode's handler, and the result then stays
  // 0.
  if (!saveMenuPoll_Common(status, in)) {
    switch (saveMode) {
      case 0: result = saveMenuPoll_Load(status, in); break;
      case 1: result = saveMenuPoll_Save(status, in); break;
      case 2: result = saveMenuPoll_Boot(status, in); break;
      case 3: result = saveMenuPoll_Detect(status, in); break;
      case 4: result = saveMenuPoll_Delete(status, in); break;
      default: break;
    }
  }
  // Flipped after the handlers, so they see the selection as it was drawn last frame. With two
  // choices, left and right do the same.
  if (userCycleLeft || userCycleRight) yesNoSelection = !yesNoSelection;
  bProcessTextDisplayCallback(0, screenText.menuText, 0);
  bProcessTextDisplayCallback(1, screenText.okText, 0);
  bProcessTextDisplayCallback(2, screenText.cancelText, 0);
  bProcessTextDisplayCallback(4, screenText.yesText, yesNoSelection == 1);
  bProcessTextDisplayCallback(5, screenText.noText, yesNoSelection == 0);
  bProcessTextDisplayCallback(3, screenText.retryText, 0);
  // Comes last, after the handler has set this frame's texts, so a retry works only on screens
  // that offer it. It restarts the menu's own mode, even if the load menu had gone over to a
  // deletion run.
  if (screenText.retryText >= 0 && userRetry) {
    biGameSaveEnd();
    saveMenuStart(saveMode);
  }
  return result;
}
