// STAND-IN until the world runtime lands: the least of the world-node base, the action-list entry and
// the node-factory registry that the game's start-up hooks reach. The runtime's own headers replace
// this file; the names and signatures are the runtime's.
#pragma once

// --- World nodes ---
/// The world-node base: only its kind, and a virtual destructor so a node is deleted whole through
/// its world-node pointer.
class CFWorldNode {
 public:
  CFWorldNode(int nodeType, int nodeSubType) : type((unsigned char)nodeType), subType((unsigned char)nodeSubType) {}
  virtual ~CFWorldNode() {}
  unsigned char type;
  unsigned char subType;
};

// --- The node-factory registry ---
typedef CFWorldNode* (*TFNodeFactory)();

struct TFRegisteredNodeFactory {
  TFNodeFactory nodeFactory;
  unsigned int classCRC;  // bkStringCRC of the class name, letter case kept
};

#define FR_MAX_NODE_FACTORIES 256

extern TFRegisteredNodeFactory fRegisteredNodeFactories[FR_MAX_NODE_FACTORIES];
extern int fNoofRegisteredNodeFactories;
extern int fNoofEntityClasses;

/// Appends {factory, bkStringCRC(className)}; 1 when registered, 0 when the registry is full.
int frRegisterNodeFactory(char* className, CFWorldNode* (*nodeFactory)());
/// Sizes the global entity-class table and registers the engine's 30 node factories behind those
/// already registered.
void frInitRuntimeEx(int noofEntityClasses);
/// The reader's look-up: the first registered factory whose CRC is the class CRC, or null.
TFNodeFactory frFindNodeFactory(unsigned int classCRC);

// --- Action lists ---
class CFFunctionActionParms {
 public:
  virtual ~CFFunctionActionParms() {}
};

class CFActionListEntry;

struct TFSimpleActionRegistryEntry {
  void (*action)(CFFunctionActionParms*);
  unsigned int crc;
  CFActionListEntry* (*actionFactory)();
  const char* ident;
};

union TFActionListEntryFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 26;
    unsigned int finished : 1;
    unsigned int repeatUntilFinished : 1;
    unsigned int blockSubsequentActions : 1;
    unsigned int currentDelayInFrames : 1;
    unsigned int useRepeatDelayInFrames : 1;
    unsigned int useDelayInFrames : 1;  // the most significant bit
  };
};

class CFActionListEntry : public CFFunctionActionParms {
 public:
  CFActionListEntry() : simpleAction(nullptr), prev(this), next(this) {
    flags.allFlags = 0;
    delayInFrames = repeatDelayInFrames = currentDelayInFrames = 0;
    repeatCount = repeatsRemaining = 0;
  }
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
