// The world runtime's set-up and its two ways of making a node: by class name through a registry
// the engine and the game fill at start-up, or by kind through a fixed table of default classes per
// node type and subtype; the node-type keywords of world scripts; and three services of the node
// kinds (the package of a deploy location, applying a render-state block, an action list run as a
// render callback).
#pragma once
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNode.h"

class CECBaseRenderStateBlock;
class CFMode_World;
class CFWorldSector;

typedef CFWorldNode* (*TFNodeFactory)();
typedef CFWorldSector* (*TFSectorFactory)();

/// One node-type keyword of world scripts.
struct _TFNodeTypeInfo {
  const char* nodeTypeId;
  unsigned int nodeTypeCRC;  // bkStringLwrCRC of the keyword, set when a script's header is read
  EFWorldNodeType nodeType;
  EFWorldNodeSubType subType;
};

#define FNOOF_NODE_TYPE_KEYWORDS 38
#define FMAX_NODE_FACTORIES 256
#define FMAX_SECTOR_FACTORIES 8

/// The 38 keywords and a terminating entry {null, 0, 29, 8}.
extern _TFNodeTypeInfo fNodeTypeInfo[FNOOF_NODE_TYPE_KEYWORDS + 1];
/// The default factory of each node type and subtype; null where none.
extern TFNodeFactory fNodeFactories[EFWORLDNODETYPE_NOOF][EFWORLDNODESUBTYPE_NOOF];

struct TFRegisteredNodeFactory {
  TFNodeFactory nodeFactory;
  unsigned int classCRC;  // bkStringCRC of the class name, case kept
};
extern TFRegisteredNodeFactory fRegisteredNodeFactories[FMAX_NODE_FACTORIES];
extern int fNoofRegisteredNodeFactories;

struct TFRegisteredSectorFactory {
  TFSectorFactory sectorFactory;
  unsigned int classCRC;
};
extern TFRegisteredSectorFactory fRegisteredSectorFactories[FMAX_SECTOR_FACTORIES];
extern int fNoofRegisteredSectorFactories;

/// Sizes and fills the entity-class tables and registers the engine's 30 node classes by name.
void frInitRuntimeEx(int noofEntityClasses);
/// Releases the shared entity classes and empties the registry (for a later start-up).
void frShutdownRuntime();
/// Registers a factory under bkStringCRC(className); 0 when 256 are registered.
int frRegisterNodeFactory(const char* className, TFNodeFactory nodeFactory);
/// The first factory registered under that class-name CRC, or null.
TFNodeFactory frFindNodeFactory(unsigned int classCRC);
/// Sets every keyword's CRC (done when a script's header is read).
void frRefreshNodeTypeCRCs();
/// The keyword entry of that lower-case CRC; the terminating entry (type 29, subtype 8) for none.
const _TFNodeTypeInfo* frFindNodeTypeInfo(unsigned int keywordCRC);
/// The default node factory table as built.
void frResetNodeFactoryTable();

/// Formats into a name buffer of size bytes, cut to fit; 1 when all of it fitted.
int frFormatName(char* dst, unsigned int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

/// SECTOR: the sector's package; WORLD and SPOOF: the world's; anything else 0.
unsigned int feGetPackageCRCFromLocation(EFDeployLocation deployLocation, unsigned int sectorPackageCRC,
                                         unsigned int worldPackageCRC);
/// Applies each state of the block whose enable flag is set.
void frSetRenderStateBlock(CECBaseRenderStateBlock* renderStates);
/// A render callback that runs the action list given as its context to completion.
void ActionListRenderCallback(CFMode_World* worldPtr, void* context);
