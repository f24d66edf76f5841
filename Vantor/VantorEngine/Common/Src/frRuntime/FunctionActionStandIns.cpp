// STAND-INS for action lists (see FunctionActionStandIns.h).
#include "frRuntime/FunctionActionStandIns.h"

#include "bKernel/debug.h"
#include "frRuntime/CFWorldFileParser.h"

CFWorldNode* fCurrentActionNode = nullptr;

CFActionListEntry* CFWorldFileParser::fParseActionList(int noofActions) {
  // No action is registered yet, so every entry takes the unknown-action road: its fixed items and
  // its counted tokens are read and dropped.
  for (int i = 0; i < noofActions && !fAtEnd(); ++i) {
    // A binary entry of the wrong token types would leave the position where it is: counted from the
    // script, the loop would then run on without reading anything.
    const unsigned char* start = vwtPos;
    const unsigned int actionCRC = fGetNextHex8(0);
    for (int item = 0; item < 7; ++item) fGetNextInt();
    if (vwtVersion <= 122) fGetNextInt();
    const int tokenCount = fGetNextInt();
    for (int t = 0; t < tokenCount && !fAtEnd(); ++t) fSkipNextToken();
    if (vwtPos == start) {
      ++parseWarnings;
      bkPrintf("CFWorldFileParser::fParseActionList: *** WARNING entry %d of %d is no action record (line %d)\n", i,
               noofActions, vwtLine);
      break;
    }
    bkPrintf("CFWorldFileParser::fParseActionList: action 0x%08x is not registered; skipped\n", actionCRC);
  }
  return nullptr;
}

int frExecActionList(CFActionListEntry** actionList) { return !actionList || !*actionList; }
void fPostLoadFixupActionList(CFActionListEntry*, CFMode_World*) {}
void frRegisterActionList(CFActionListEntry*, CFMode_World*, unsigned int, unsigned int) {}
void frUnregisterActionList(CFActionListEntry*) {}
void (*fStandInActionRun)(CFActionListEntry* entry) = nullptr;

void frExecCompleteActionList(CFActionListEntry* actionList) {
  if (!actionList || !fStandInActionRun) return;
  CFActionListEntry* e = actionList;
  do {
    fStandInActionRun(e);
    e = e->next;
  } while (e != actionList);
}

void frFreeActionList(CFActionListEntry** actionList) {
  CFActionListEntry* head = *actionList;
  if (!head) return;
  while (head->next != head) {
    CFActionListEntry* entry = head->next;
    entry->FreeData();
    delete entry;
  }
  head->FreeData();
  delete head;
  *actionList = nullptr;
}
