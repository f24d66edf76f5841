// STAND-INS for action lists, until the action system is built: the list entry (a ring of entries
// with its delays and repeats, and the registry row of its action),
// the node a list runs for, and the list operations the node base calls. With no action registry
// every action of a script is unknown: its record is read and dropped and no entry is made.
// Replaced by FunctionAction.h.
#pragma once

class CFMode_World;
class CFWorldNode;

/// What an action's handler is handed: the entry itself, seen through this base.
class CFFunctionActionParms {
 public:
  virtual ~CFFunctionActionParms() {}
};

class CFActionListEntry;

/// One row of the registry of simple actions: the handler, the name CRC, the entry factory, the name.
struct TFSimpleActionRegistryEntry {
  void (*action)(CFFunctionActionParms*);
  unsigned int crc;
  CFActionListEntry* (*actionFactory)();
  const char* ident;
};

/// Entry flags (flag n at 0x80000000 >> n).
union TFActionListEntryFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 26;
    unsigned int finished : 1;                // 5
    unsigned int repeatUntilFinished : 1;     // 4
    unsigned int blockSubsequentActions : 1;  // 3
    unsigned int currentDelayInFrames : 1;    // 2
    unsigned int useRepeatDelayInFrames : 1;  // 1
    unsigned int useDelayInFrames : 1;        // 0: 0x80000000
  };
};
static_assert(sizeof(TFActionListEntryFlags) == 4, "a flag word is 32 bits");

/// An entry of an action list: its flags, start and repeat delays (in frames or seconds, as the flags
/// say), its repeats, its registry row and its place in the ring of the list.
class CFActionListEntry : public CFFunctionActionParms {
 public:
  CFActionListEntry()
      : delayInFrames(0), repeatDelayInFrames(0), currentDelayInFrames(0), repeatCount(0), repeatsRemaining(0),
        simpleAction(nullptr), prev(this), next(this) {
    flags.allFlags = 0;
  }
  ~CFActionListEntry() override {
    prev->next = next;
    next->prev = prev;
  }
  virtual void FreeData() {}
  TFActionListEntryFlags flags;
  union {
    unsigned int delayInFrames;
    float delayInSeconds;
  };
  union {
    unsigned int repeatDelayInFrames;
    float repeatDelayInSeconds;
  };
  union {
    unsigned int currentDelayInFrames;
    float currentDelayInSeconds;
  };
  unsigned short repeatCount;
  unsigned short repeatsRemaining;
  TFSimpleActionRegistryEntry* simpleAction;
  CFActionListEntry* prev;
  CFActionListEntry* next;
};

extern CFWorldNode* fCurrentActionNode;

/// Advances the list by one frame; 1 when nothing remains to run.
int frExecActionList(CFActionListEntry** actionList);
void fPostLoadFixupActionList(CFActionListEntry* actions, CFMode_World* worldPtr);
void frRegisterActionList(CFActionListEntry* actionList, CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC);
void frUnregisterActionList(CFActionListEntry* actionList);
/// Runs every entry's handler once at once: with no registry, the test hook below for each entry.
void frExecCompleteActionList(CFActionListEntry* actionList);
/// Stands for the handlers until actions are registered: called with each entry a complete run reaches.
extern void (*fStandInActionRun)(CFActionListEntry* entry);
/// Frees a whole list and clears the owner's head.
void frFreeActionList(CFActionListEntry** actionList);
