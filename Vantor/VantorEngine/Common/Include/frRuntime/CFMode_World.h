// The world mode: a mode on the stack that is also the token reader of its world's script. It keeps
// the world's name and path, its sectors, the lookup tree of its nodes, the rings of nodes per entity
// class, the union of its sectors' poll flags and the pool of attachment records. (Loading, updating
// and drawing a world are still to come.)
#pragma once
#include "feCore/CFMode.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/TFAttachmentInfo.h"

class CFWorldSector;

/// World flags (flag n at 0x80000000 >> n).
union TFWorldFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 12;
    unsigned int userHeapPoolNodes : 1;     // 19
    unsigned int dontSetListenerPos : 1;    // 18
    unsigned int dontUpdateNodes : 1;       // 17
    unsigned int testPortalCrossing : 1;    // 16
    unsigned int lightingInfo : 1;          // 15
    unsigned int usingWorldLighting : 1;    // 14
    unsigned int heapPoolNodes : 1;         // 13
    unsigned int quickReload : 1;           // 12
    unsigned int poolSectorPackages : 1;    // 11
    unsigned int sendNodeTransform : 1;     // 10
    unsigned int drawOrderInfo : 1;         // 9
    unsigned int sectorInfo : 1;            // 8
    unsigned int timeNodes : 1;             // 7
    unsigned int usingPortalVisibility : 1; // 6
    unsigned int storageOnly : 1;           // 5
    unsigned int languagesAsPackages : 1;   // 4
    unsigned int showCameraDebug : 1;       // 3
    unsigned int showLightingDebug : 1;     // 2
    unsigned int _legacy_ : 1;              // 1
    unsigned int individualPackages : 1;    // 0: 0x80000000
  };
};
static_assert(sizeof(TFWorldFlags) == 4, "a flag word is 32 bits");

#define FWORLD_NOOF_ATTACHMENTS 128

/// How the world's and the sectors' packages take memory.
enum EFWorldPackageAllocation {
  EFWORLDALLOCATION_UNLIMITED = 0,
  EFWORLDALLOCATION_LIMITDEPLOY = 1,
  EFWORLDALLOCATION_CREATEGROUP = 2,  // a reserved block group is created for these packages
  EFWORLDALLOCATION_USEGROUP = 3,     // an existing group, named in the script
  EFWORLDALLOCATION_CREATEGROUPSINGLE = 4,
};

class CFMode_World : public CFMode, public CFWorldFileParser {
 public:
  CFMode_World(unsigned int flags, const char* name);
  ~CFMode_World() override;
  /// Names the world (at most 31 characters) and the root path of its packages.
  virtual void SetWorld(const char* world, const char* rootPath, CFMode_World* parent);

  /// The node of that name CRC in the lookup tree (its sector through sectorPtr); without one, and
  /// with noSectors 0, the first sector of that CRC (as a node pointer); else null.
  CFWorldNode* FindNodeByCrc(unsigned int crc, CFWorldSector** sectorPtr, int noSectors);
  /// A new node of that type and subtype by the default factories; null for none.
  virtual CFWorldNode* ReturnParseNode(char nodeType, char subType, unsigned int nodeCRC, CFEntityClass* entityClass);
  /// Brings every sector's poll-flag unions and the world's union over its sectors up to date.
  void ValidatePollFlags();
  /// A free attachment record, or null when all are in use.
  TFAttachmentInfo* fAllocateAttachmentInfo();
  /// Returns a record to the pool (cleared).
  void fFreeAttachmentInfo(TFAttachmentInfo* attachmentInfo);

  CFWorldNode* bsTreeRoot;
  char worldName[32];
  TFWorldFlags worldFlags;
  int currentFixupPassNumber;
  int noofSectors;
  CFWorldSector** sectors;
  CFWorldSector* worldSector;
  CFWorldSector* currentSector;
  char rootPath[128];  // the packages' root path
  EFWorldPackageAllocation worldPackageAllocation;
  EFWorldPackageAllocation sectorPackageAllocation;
  char worldPackageGroupName[38];
  char sectorPackageGroupName[32];
  TFWorldPollFlags sectorPollFlags;
  int dirtySectorPolls;
  CFWorldNode** ecNodeList;  // one ring head per entity-class id
  CFWorldNodeRoom* currentRoom;
  TFAttachmentInfo fAttachmentInfo[FWORLD_NOOF_ATTACHMENTS];
  short noofAttachments;
  short firstFreeAttachment;
  short lastAttachment;
  int fixupTime;
  int manageLights;
  int renderCallbacks;
};
