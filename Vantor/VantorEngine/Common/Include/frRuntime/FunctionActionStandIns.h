// STAND-INS for action lists, until the action system is built: the list entry (a ring of entries),
// the node a list runs for, and the list operations the node base calls. With no action registry
// every action of a script is unknown: its record is read and dropped and no entry is made.
// Replaced by FunctionAction.h.
#pragma once

class CFMode_World;
class CFWorldNode;

class CFActionListEntry {
 public:
  CFActionListEntry() : prev(this), next(this) {}
  virtual ~CFActionListEntry() {
    prev->next = next;
    next->prev = prev;
  }
  virtual void FreeData() {}
  CFActionListEntry* prev;
  CFActionListEntry* next;
};

extern CFWorldNode* fCurrentActionNode;

/// Advances the list by one frame; 1 when nothing remains to run.
int frExecActionList(CFActionListEntry** actionList);
void fPostLoadFixupActionList(CFActionListEntry* actions, CFMode_World* worldPtr);
void frRegisterActionList(CFActionListEntry* actionList, CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC);
void frUnregisterActionList(CFActionListEntry* actionList);
/// Runs every entry's handler once at once (none without a registry).
void frExecCompleteActionList(CFActionListEntry* actionList);
/// Frees a whole list and clears the owner's head.
void frFreeActionList(CFActionListEntry** actionList);
