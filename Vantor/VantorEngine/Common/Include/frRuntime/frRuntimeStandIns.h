// STAND-IN until the world runtime lands: the least of the world-node base, the action-list entry and
// the node-factory registry that the game's start-up hooks reach. The runtime's own headers replace
// this file; the names and signatures are the runtime's.
#pragma once

class CFEntityClass;
class CFTransform;

// --- World nodes ---
#define EFWORLDNODETYPE_EFFECT 5
#define EFWORLDNODETYPE_PORTAL 10
#define EFWORLDNODETYPE_CONDITION 17
#define EFWORLDNODETYPE_NOOF 29

union TFWorldNodeFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 30;
    unsigned int effectPoolSavedMember : 1;
    unsigned int cloned : 1;  // the most significant bit
  };
};

/// The world-node base: its kind, name CRC, entity class, flags, the ring of its sector's nodes of
/// its type, the transform that moves write into, the saved-state hooks, and a virtual destructor so
/// a node is deleted whole through its world-node pointer.
class CFWorldNode {
 public:
  CFWorldNode(int nodeType, int nodeSubType)
      : type((unsigned char)nodeType), subType((unsigned char)nodeSubType), crc(0), entityClass(nullptr),
        nextOfType(this), nextTransform(nullptr) {
    nodeFlags.allFlags = 0;
  }
  virtual ~CFWorldNode() {}
  /// Writes the node's saved state at *g_ppSaveDataPos; the base keeps none.
  virtual void UserFunction1(void*) {}
  /// Reads back what UserFunction1 wrote, in the same order.
  virtual void UserFunction2(void*) {}
  unsigned char type;
  unsigned char subType;
  unsigned int crc;
  CFEntityClass* entityClass;
  TFWorldNodeFlags nodeFlags;
  CFWorldNode* nextOfType;  // the ring of the sector's nodes of this type
  CFTransform* nextTransform;
};

/// A sector: the first node of each type's ring.
class CFWorldSector {
 public:
  CFWorldSector() : firstNodeOfType{} {}
  CFWorldNode* firstNodeOfType[EFWORLDNODETYPE_NOOF];
};

union TFPortalFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 30;
    unsigned int transparentFromRear : 1;
    unsigned int transparentFromFront : 1;
  };
};

class CFWorldNodePortal : public CFWorldNode {
 public:
  CFWorldNodePortal() : CFWorldNode(EFWORLDNODETYPE_PORTAL, 0) { portalFlags.allFlags = 0; }
  TFPortalFlags portalFlags;
};

class CFActionListEntry;

class CFWorldNodeCondition : public CFWorldNode {
 public:
  CFWorldNodeCondition()
      : CFWorldNode(EFWORLDNODETYPE_CONDITION, 0), state(0), thenActions(nullptr), nTimesRemaining(0),
        accumulator(0), actionListTime(0) {}
  int state;
  CFActionListEntry* thenActions;
  int nTimesRemaining;
  unsigned int accumulator;     // frames or seconds, as the schedule says
  unsigned int actionListTime;  // time or frame of the action list
};

class CFWorldNodeEffect : public CFWorldNode {
 public:
  CFWorldNodeEffect()
      : CFWorldNode(EFWORLDNODETYPE_EFFECT, 0), effectFlags(0), duration(0.0f), restartTime(0.0f),
        timeRunningSeconds(0.0f) {}
  unsigned int effectFlags;
  float duration;
  float restartTime;
  float timeRunningSeconds;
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
