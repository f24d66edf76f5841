// Action lists: the parameter block every script action and condition is given (its base), the list
// entry every action's block derives from, the registries that turn a script's name CRC into a
// handler and a block factory, and the operations that read, fix up, run, re-arm, copy and free a list.
//
// A list is a circular, doubly linked chain of entries referred to by its head: the head's prev is the
// last entry, the last entry's next is the head, one entry points at itself both ways, and an empty
// list is a null head. Whoever holds the head owns the list and frees it with frFreeActionList.
#pragma once

class CFMode_World;
class CFWorldFileParser;
class CFWorldNode;
class CFActionListEntry;

/// The base of every parameter block: the world it was read from, its layout CRC and its operations.
class CFFunctionActionParms {
 public:
  CFFunctionActionParms() : world(nullptr), psdContentsCrc(0xFFFFFFFFu) {}
  virtual ~CFFunctionActionParms() {}
  /// Reads the block's own fields; the base stores the parser's world and reads nothing.
  virtual void Parse(CFWorldFileParser* parser);
  /// Registers the resources the block uses with the world's and the sector's package CRCs.
  virtual void RegisterResourceClients(CFMode_World*, unsigned int, unsigned int) {}
  virtual void UnregisterResourceClients() {}
  /// Frees what Parse allocated (a nested action list); safe to call twice.
  virtual void FreeData() {}
  /// Resolves the block's node and sector references.
  virtual void PostLoadFixup(CFMode_World*) {}
  virtual const char* GetObjectName() { return "CFFunctionActionParms"; }
  /// Copies the block's own fields from src, a block of the same class: values as they are, nested
  /// lists as replicas, asset references without their clients (the copy registers its own).
  virtual void CopyParameters(const CFFunctionActionParms* src) { world = src->world; }

  CFMode_World* world;
  unsigned int psdContentsCrc;  // 0xFFFFFFFF accepts any stored layout CRC
};

/// The entry flags, the first declared flag the most significant bit.
union TFActionListEntryFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 26;
    unsigned int finished : 1;
    unsigned int repeatUntilFinished : 1;
    unsigned int blockSubsequentActions : 1;
    unsigned int currentDelayInFrames : 1;
    unsigned int useRepeatDelayInFrames : 1;
    unsigned int useDelayInFrames : 1;  // 0x80000000
  };
};
static_assert(sizeof(TFActionListEntryFlags) == 4, "a flag word is 32 bits");

/// One row of the action registry.
struct TFSimpleActionRegistryEntry {
  void (*action)(CFFunctionActionParms*);
  unsigned int crc;
  CFActionListEntry* (*actionFactory)();
  const char* ident;
};

/// One row of the condition registry.
struct TFSimpleFunctionRegistryEntry {
  int (*function)(CFFunctionActionParms*);
  unsigned int crc;
  CFFunctionActionParms* (*pbFactory)();
  const char* ident;
};

#define FSIMPLEREGISTRY_MAX_ROWS 512

struct TFSimpleActionRegistry {
  int noofActions;  // rows in use, the empty row 0 included
  TFSimpleActionRegistryEntry actions[FSIMPLEREGISTRY_MAX_ROWS];
};

struct TFSimpleFunctionRegistry {
  int noofFunctions;
  TFSimpleFunctionRegistryEntry functions[FSIMPLEREGISTRY_MAX_ROWS];
};

/// The tables, sorted by CRC (unsigned) after the empty row 0; made when the program is built.
extern TFSimpleActionRegistry fSimpleActionRegistry;
extern TFSimpleFunctionRegistry fSimpleFunctionRegistry;

/// The action row of that name CRC; null for 0 or a CRC no row holds.
TFSimpleActionRegistryEntry* fFindSimpleAction(unsigned int crc);
/// The condition row of that name CRC; null for 0 or a CRC no row holds.
TFSimpleFunctionRegistryEntry* fFindSimpleFunction(unsigned int crc);
/// The registry key of a script name: the lower-case CRC of the name with its blanks removed.
unsigned int fSimpleActionKey(const char* ident);

/// An entry of an action list: its flags, start and repeat delays (frames or seconds, as the flags
/// say), its runs, its registry row and its place in the list. Every action's block derives from it.
class CFActionListEntry : public CFFunctionActionParms {
 public:
  CFActionListEntry()
      : delayInFrames(0), repeatDelayInFrames(0), currentDelayInFrames(0), repeatCount(0), repeatsRemaining(0),
        simpleAction(nullptr), prev(this), next(this) {
    flags.allFlags = 0;
  }
  /// Unlinks the entry from its list (its neighbours are joined).
  ~CFActionListEntry() override {
    prev->next = next;
    next->prev = prev;
  }
  const char* GetObjectName() override { return "CFActionListEntry"; }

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

/// The node on whose behalf a list is being run; set by whoever runs a node's list, never cleared.
extern CFWorldNode* fCurrentActionNode;

/// How deep action lists may nest inside the blocks of other lists; a deeper list fails the load.
#define FACTIONLIST_MAX_NESTING 16

/// Calls PostLoadFixup of every entry that has a registry row. A null list does nothing.
void fPostLoadFixupActionList(CFActionListEntry* actions, CFMode_World* worldPtr);
/// Calls RegisterResourceClients of every entry.
void frRegisterActionList(CFActionListEntry* actionList, CFMode_World* worldPtr, unsigned int globalCRC,
                          unsigned int localCRC);
/// Calls UnregisterResourceClients of every entry.
void frUnregisterActionList(CFActionListEntry* actionList);
/// Advances the list by one frame; 1 when nothing remains to run, 0 otherwise. Takes the owner's head
/// pointer so that a handler may clear it (which ends the walk).
int frExecActionList(CFActionListEntry** actionList);
/// Runs every entry's handler once at once, in list order, ignoring delays, repeats and flags.
void frExecCompleteActionList(CFActionListEntry* actionList);
/// Re-arms every entry: current delay from the start delay, all runs to come, not finished.
void fRearmActionList(CFActionListEntry* actionList);
/// A new list with one new entry per entry, in order, entry fields and block parameters copied (not
/// re-armed); null for a null list or when the heap runs out (nothing is kept then).
CFActionListEntry* frReplicateActionList(CFActionListEntry* actionList);
/// Frees a whole list (FreeData, then delete, for each entry after the head, then the head) and clears
/// the owner's head pointer. A null head does nothing.
void frFreeActionList(CFActionListEntry** actionList);
/// Links entry at the end of the list whose head is *head (the first entry becomes the head).
void frAppendActionListEntry(CFActionListEntry** head, CFActionListEntry* entry);
