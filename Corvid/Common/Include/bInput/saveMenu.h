// The memory-card user interface, in two layers over the card back-end (bInput/saveCard.h):
// - the game-save front end starts a run, polls it and feeds the player's answers back into the
//   status machine through a fixed response table;
// - the save menu runs a whole load, save, boot check, detection or deletion: it chooses the message
//   for each status, handles the OK, cancel, retry and left/right inputs, lets the player pick one
//   of three save files, and draws through the game's callbacks or simple defaults.
#pragma once
#include "bInput/saveCard.h"

struct _TBFont;
struct _TBFontFormatting;
struct _TBStringTable;
struct _TBStringTableString;
struct _TBTexture;

enum EBGameSaveResponse {
  BGAMESAVE_NORESPONSE = 0,
  BGAMESAVE_OKRESPONSE = 1,
  BGAMESAVE_CANCELRESPONSE = 2,
};

enum EBSaveMenuDisplayReason {
  BSAVEMENUDISPLAYREASON_OPEN = 0,
  BSAVEMENUDISPLAYREASON_POLL = 1,
  BSAVEMENUDISPLAYREASON_CLOSE = 2,
};

/// One of the three save files A, B, C as the menu sees them.
struct _TBSaveMenuFileStatus {
  _TBGameSaveDirEntry entry;
  int dirIndex;  // its index in the listing
  int status;    // 0 empty, 1 valid, 2 corrupt
};

/// The message indexes a screen shows, -1 for none.
struct _TBGameSaveScreenText {
  int menuText, okText, cancelText, retryText, yesText, noText;
};

/// stringType: 0 message, 1 OK, 2 cancel, 3 retry, 4 yes, 5 no; status 1 for the selected yes/no
/// answer; count the polls since the status changed.
typedef int (*TBSaveMenuTextCallback)(int stringType, _TBStringTableString* entry, const _TBFontFormatting* formatting,
                                      int status, int count, void* context);
typedef int (*TBSaveMenuFileCallback)(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files,
                                      int currentSelection, void* context);
/// simpleStatus: 0 idle, 1 succeeded, 2 failed or cancelled, 3 working or asking, 6 choosing a
/// file, 4 the player confirmed, 5 the player cancelled.
typedef void (*TBSaveMenuStatusCallback)(int simpleStatus, void* context);

#define BSAVEMENU_MESSAGES 46

/// Menu options (the flags of biSaveMenuStart).
#define BSAVEMENU_THREEFILES 1  // files A, B, C with a chooser
#define BSAVEMENU_WRAP 2        // the chooser wraps around
#define BSAVEMENU_QUIET 4       // any problem ends the run; a save replaces the first file unasked
#define BSAVEMENU_FULLISFULL 8  // a full card is MEDIAFULL, without offering the card management

/// The description of a menu run, filled by the game.
struct _TBSaveMenuInfo {
  int territory;
  char* fileName;  // the save-file name, and the prefix of the game's files
  unsigned short* displayName[3];
  void* data;
  int dataSize;
  unsigned short* saveDescription;
  int extraSize;
  _TBStringTable* stringTable;
  unsigned int* stringIDs;  // 46 CRCs, or NULL for bDefaultSaveMessageIDs
  _TBFont* font;
  _TBFontFormatting* messageFormat;
  _TBFontFormatting* okFormat;
  _TBFontFormatting* cancelFormat;
  _TBFontFormatting* retryFormat;
  _TBFontFormatting* yesFormat;
  _TBFontFormatting* noFormat;
  TBSaveMenuFileCallback displayFilesCallback;
  void* displayFilesContext;
  TBSaveMenuTextCallback displayTextCallback;
  void* displayTextContext;
  TBSaveMenuStatusCallback statusChangeCallback;
  void* statusChangeContext;
  unsigned int* detectSaveIDs;
  int* detectSaveResults;
  int detectSaveCount;
  _TBTexture* xboxIcon;  // other consoles' data, not used here
  int productCode;
  void* ps2Icon;
  int ps2IconSize;
  _TBTexture* gamecubeBanner;
  _TBTexture* gamecubeIcon;
  char* gameName;
  char companyCode[2];
  char pad[2];
  char* pspGameTitle;
  char* pspSaveDataTitle;
  char* pspDetail;
  unsigned char parentalLevel;
  unsigned char pad2[3];
  void* pspIcon0;
  int pspIcon0Size;
  void* pspIcon1;
  int pspIcon1Size;
  void* pspBackground;
  int pspBackgroundSize;
  void* pspMusic;
  int pspMusicSize;
};

/// The CRCs of the default message keys "SAVEMENU_00" to "SAVEMENU_45" (bkStringCRC, seed 0).
extern const unsigned int bDefaultSaveMessageIDs[BSAVEMENU_MESSAGES];

// --- Front end ---------------------------------------------------------------------------------

/// Starts a run: resets the back-end, CHECKINGMEDIA, the mode, data and prefix; no file chosen.
void biGameSaveStart(EBGameSaveMode loadSave, void* saveData, unsigned short* saveNamePrefix, int saveSize, int flags);
/// One poll of the back-end with the stored run; the status after it.
EBGameSaveStatus biGameSaveGetStatus(_TBGameSaveDirEntry* dirEntries, int numDirEntries, int* numFiles,
                                     _TBGameSaveInfo* saveInfo);
/// The player's answer to the current status.
void biGameSaveSetStatus(EBGameSaveResponse response, unsigned short* saveName, int deleteFile,
                         _TBGameSaveInfo* saveInfo);
/// Closes the run: mode NONE, status NOSTATE.
void biGameSaveEnd();

// --- Save menu ---------------------------------------------------------------------------------

/// Starts a menu: mode 0 load, 1 save, 2 boot check, 3 detection, 4 deletion; 1.
int biSaveMenuStart(int mode, _TBSaveMenuInfo* info, unsigned int flags);
/// One frame of the menu with the frame's press edges: 0 running, 1 finished, 2 cancelled or failed.
int biSaveMenuPoll(int userOK, int userCancel, int userRetry, int userCycleRight, int userCycleLeft);
/// The status's name for logging; "<unknown#%d>" for 15 and anything outside 0 to 38.
char* SaveStatusStr(int status);
