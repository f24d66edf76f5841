// The save menu's state, shared by the menu's frame (saveMenu.cpp) and its mode handlers
// (saveMenuModes.cpp).
#pragma once
#include "bInput/saveMenu.h"

struct TBSaveMenuInput {
  int ok, cancel, retry, right, left;
};

extern int saveMode;
extern int prevStatus;
extern int prevSimpleStatus;
extern unsigned short* saveName;
extern int chosenFile, highlighted, dirToDelete, yesNoSelection, justFormatted;
extern int bGameSaveStatusCount;
extern unsigned int optionFlags;
extern _TBGameSaveScreenText screenText;
extern _TBGameSaveDirEntry cardDirEntries[16];
extern int cardDirCount;
extern _TBGameSaveInfo gameSaveInfo;
extern unsigned short displayNames[3][128];
extern unsigned short saveNameSingle[128];
extern unsigned short multiSaveNames[3][128];
extern _TBSaveMenuFileStatus saveFiles[3];
extern TBSaveMenuFileCallback fileDisplayCallback;
extern void* fileDisplayContext;
extern void* menuData;
extern int menuDataSize;

/// The cancel text of the menu: 26 in the load menu, 24 in the others.
int bSaveMenuCancelText();
/// Reports a simple status to the game's status-change callback (when it differs from the last).
void bSaveMenuReport(int simpleStatus);
/// The answer OK then the report 4 (confirmed), and CANCEL then 5 (cancelled).
void bSaveMenuConfirm(unsigned short* name, int deleteFile);
void bSaveMenuCancel();
/// Sets the screen's texts (-1 for none).
void bSaveMenuTexts(int menu, int ok, int cancel, int retry);
/// The three files from the listing; the index of the newest valid one (0 when none).
int bExamineDirEntries();
/// The chooser starts afresh (after the card was taken out).
void bSaveMenuResetChooser();

int saveMenuPoll_Save(EBGameSaveStatus status, const TBSaveMenuInput& in);
int saveMenuPoll_Load(EBGameSaveStatus status, const TBSaveMenuInput& in);
int saveMenuPoll_Boot(EBGameSaveStatus status, const TBSaveMenuInput& in);
int saveMenuPoll_Detect(EBGameSaveStatus status, const TBSaveMenuInput& in);
int saveMenuPoll_Delete(EBGameSaveStatus status, const TBSaveMenuInput& in);
