// The world node: the base of everything a world script places in a world. A node sits in four linked
// structures: the tree of parents and children of its sector (sibling rings), its sector's ring of nodes
// of the same type, its world's ring of nodes of the same entity class, and its world's lookup tree by
// name CRC. It carries flags, per-frame poll flags, a transform and a next transform, bounds, an entity
// class, an action list and an attachment to another node.
#pragma once
#include "feCore/CFFrustum.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFEntityClass.h"

class CFMode_World;
class CFWorldSector;
class CFWorldNodeRoom;
class CFMovingTransform;
class CFSplineTransform;
class CFActionListEntry;
class CECBaseRenderStateBlock;
struct TFAttachmentInfo;

/// Node types: they index the sectors' per-type rings and the node-factory table.
enum EFWorldNodeType {
  EFWORLDNODETYPE_SIMULATIONOBJECT = 0,
  EFWORLDNODETYPE_PROP = 1,
  EFWORLDNODETYPE_BACKGROUND = 2,
  EFWORLDNODETYPE_CAMERA = 3,
  EFWORLDNODETYPE_REFPOINT = 4,
  EFWORLDNODETYPE_EFFECT = 5,
  EFWORLDNODETYPE_OVERLAYSET = 6,
  EFWORLDNODETYPE_SPRITEBATCHES = 7,
  EFWORLDNODETYPE_SYSTEM = 8,
  EFWORLDNODETYPE_LIGHT = 9,
  EFWORLDNODETYPE_PORTAL = 10,
  EFWORLDNODETYPE_SPLINE = 11,
  EFWORLDNODETYPE_GROUP = 12,
  EFWORLDNODETYPE_ROOM = 13,
  EFWORLDNODETYPE_TRIGGER = 14,
  EFWORLDNODETYPE_COLLISIONNODE = 15,
  EFWORLDNODETYPE_SIMULATION = 16,
  EFWORLDNODETYPE_CONDITION = 17,
  EFWORLDNODETYPE_LIGHTMATRIX = 18,
  EFWORLDNODETYPE_CELLARRAY = 19,
  EFWORLDNODETYPE_SOUNDEMITTER = 20,
  EFWORLDNODETYPE_OVERLAY = 21,
  EFWORLDNODETYPE_AI = 22,
  EFWORLDNODETYPE_DUMMY = 23,
  EFWORLDNODETYPE_NODE = 24,
  EFWORLDNODETYPE_AUDIOSTREAMEMITTER = 25,
  EFWORLDNODETYPE_JOINT = 26,
  EFWORLDNODETYPE_DATATABLE = 27,
  EFWORLDNODETYPE_CONTROLLER = 28,
  EFWORLDNODETYPE_NOOF = 29,
  EFWORLDNODETYPE_ADVANCED_FIRST = 0,
  EFWORLDNODETYPE_ADVANCED_LAST = 14,
  EFWORLDNODETYPE_BASIC_FIRST = 14,
  EFWORLDNODETYPE_BASIC_LAST = 29,
};

/// Subtypes, 0 to 7 within each type.
enum EFWorldNodeSubType {
  EFWORLDNODESUBTYPE_FIRST = 0,
  EFWORLDNODESUBTYPE_ADVANCED = 1,
  EFWORLDNODESUBTYPE_USER1 = 0,
  EFWORLDNODESUBTYPE_USER2 = 1,
  EFWORLDNODESUBTYPE_USER3 = 2,
  EFWORLDNODESUBTYPE_USER4 = 3,
  EFWORLDNODESUBTYPE_USER5 = 4,
  EFWORLDNODESUBTYPE_USER6 = 5,
  EFWORLDNODESUBTYPE_USER7 = 6,
  EFWORLDNODESUBTYPE_USER8 = 7,
  EFWORLDNODESUBTYPE_TRIGGERBOX = 0,
  EFWORLDNODESUBTYPE_TRIGGERSPHERE = 1,
  EFWORLDNODESUBTYPE_TRIGGERPLANE = 2,
  EFWORLDNODESUBTYPE_TRIGGERBEAM = 3,
  EFWORLDNODESUBTYPE_OVERLAY = 0,
  EFWORLDNODESUBTYPE_TEXTUREOVERLAY = 1,
  EFWORLDNODESUBTYPE_STRINGOVERLAY = 2,
  EFWORLDNODESUBTYPE_MESHOVERLAY = 3,
  EFWORLDNODESUBTYPE_TEXTUREBOXOVERLAY = 4,
  EFWORLDNODESUBTYPE_DECALSYSTEM = 0,
  EFWORLDNODESUBTYPE_NAVMESH = 0,
  EFWORLDNODESUBTYPE_SKYBOX = 0,
  EFWORLDNODESUBTYPE_SPLASHSCREEN = 1,
  EFWORLDNODESUBTYPE_NOOF = 8,
};

/// Flag n of a flag word is this mask.
#define FFLAGBIT(n) (0x80000000u >> (n))

/// Node flags (flag n at 0x80000000 >> n).
union TFWorldNodeFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 3;
    unsigned int justReplicated : 1;           // 28
    unsigned int useBoundingBoxCentre : 1;     // 27
    unsigned int dontSetRenderStates : 1;      // 26
    unsigned int hideWhenRoomNotCurrent : 1;   // 25
    unsigned int volatileBounds : 1;           // 24
    unsigned int missingEntityClass : 1;       // 23
    unsigned int registered : 1;               // 22
    unsigned int timerActive : 1;              // 21
    unsigned int actionListEnabled : 1;        // 20
    unsigned int advanced : 1;                 // 19
    unsigned int customBoundingBox : 1;        // 18
    unsigned int pauseWhenNotLoaded : 1;       // 17
    unsigned int pauseWhenSectorNotCurrent : 1;// 16
    unsigned int pauseWhenRoomNotCurrent : 1;  // 15
    unsigned int pauseWhenSectorNotVisible : 1;// 14
    unsigned int pauseWhenRoomNotVisible : 1;  // 13
    unsigned int portalTests : 1;              // 12
    unsigned int pauseWhenNotVisible : 1;      // 11
    unsigned int isStatic : 1;                 // 10
    unsigned int enabled : 1;                  // 9
    unsigned int visible : 1;                  // 8
    unsigned int userFlag8 : 1;                // 7
    unsigned int userFlag7 : 1;                // 6
    unsigned int userFlag6 : 1;                // 5
    unsigned int userFlag5 : 1;                // 4
    unsigned int effectPoolSavedMember : 1;    // 3
    unsigned int preRendered : 1;              // 2
    unsigned int saveStatus : 1;               // 1
    unsigned int cloned : 1;                   // 0: 0x80000000
  };
};
static_assert(sizeof(TFWorldNodeFlags) == 4, "a flag word is 32 bits");

#define FWORLDNODEFLAG_CLONED FFLAGBIT(0)
#define FWORLDNODEFLAG_ENABLED FFLAGBIT(9)
#define FWORLDNODEFLAG_ADVANCED FFLAGBIT(19)
#define FWORLDNODEFLAG_REGISTERED FFLAGBIT(22)
#define FWORLDNODEFLAG_JUSTREPLICATED FFLAGBIT(28)

/// Poll flags: the per-frame passes that call the node (flag n at 0x80000000 >> n).
union TFWorldPollFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 17;
    unsigned int hasDonePreRender : 1;          // 14
    unsigned int preRender : 1;                 // 13
    unsigned int secondRoomInOtherSector : 1;   // 12
    unsigned int ignorePortalVisibility : 1;    // 11
    unsigned int sectorLoad : 1;                // 10
    unsigned int visibleThisFrame : 1;          // 9
    unsigned int testVisibility : 1;            // 8
    unsigned int evalConditions : 1;            // 7
    unsigned int renderExtra : 1;               // 6
    unsigned int renderForeground : 1;          // 5
    unsigned int renderMidground : 1;           // 4
    unsigned int renderBackground : 1;          // 3
    unsigned int endUpdate : 1;                 // 2
    unsigned int postUpdate : 1;                // 1
    unsigned int update : 1;                    // 0: 0x80000000
  };
};
static_assert(sizeof(TFWorldPollFlags) == 4, "a flag word is 32 bits");

#define FWORLDPOLLFLAG_UPDATE FFLAGBIT(0)
#define FWORLDPOLLFLAG_POSTUPDATE FFLAGBIT(1)
#define FWORLDPOLLFLAG_ENDUPDATE FFLAGBIT(2)
#define FWORLDPOLLFLAG_RENDERFOREGROUND FFLAGBIT(5)
#define FWORLDPOLLFLAG_EVALCONDITIONS FFLAGBIT(7)
#define FWORLDPOLLFLAG_TESTVISIBILITY FFLAGBIT(8)
#define FWORLDPOLLFLAG_VISIBLETHISFRAME FFLAGBIT(9)
#define FWORLDPOLLFLAG_SECTORLOAD FFLAGBIT(10)
#define FWORLDPOLLFLAG_IGNOREPORTALVISIBILITY FFLAGBIT(11)
#define FWORLDPOLLFLAG_SECONDROOMINOTHERSECTOR FFLAGBIT(12)

// A node's bounds in its own space are the frustum's box (_TFBoundingBox, feCore/CFFrustum.h).
static_assert(sizeof(_TFBoundingBox) == 32, "eight floats");

/// How a copy is linked: as a child or as a sibling of the given node.
enum EFWorldNodeAttach {
  EFWORLDNODEATTACH_CHILD = 0,
  EFWORLDNODEATTACH_SIBLING = 1,
};

/// The fix-up and shutdown pass numbers.
extern int fFirstFixupPassNumber;
extern int fLastFixupPassNumber;
extern int fRegisterFixupPassNumber;
extern int fFirstShutdownPassNumber;
extern int fLastShutdownPassNumber;

class CFWorldNode {
 public:
  /// Type and subtype stored; polls testVisibility and visibleThisFrame; no node flags; rings of itself.
  CFWorldNode(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType);
  virtual ~CFWorldNode();

  /// Reads the common node record.
  virtual void ParseNode(CFMode_World* world);
  virtual void PostLoadFixup(CFMode_World* worldPtr, int passNumber);
  virtual void GlobalPackageLoaded() {}
  /// Pass 0: ends the node's own attachment and every attachment to it.
  virtual void PreShutdown(int passNumber);
  virtual void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC);
  virtual void UnregisterResourceClients();
  /// Runs the action list (while enabled) and advances the timer (while active).
  virtual void Update();
  virtual void fReplicateNodeData(CFWorldNode* destPtr);
  /// Unregisters, runs the shutdown passes and destroys the node.
  virtual void Delete();
  /// Moves the node at once to nextTransform.
  virtual void Teleport();
  /// Moves the node under newParent, or beside newSibling, or to the top of its sector.
  virtual void ReattachNode(CFWorldNode* newParent, CFWorldNode* newSibling);
  virtual void TeleportToNode(CFWorldNode* targetNode, bool setOrientation, bool setScale);
  virtual void ShowNode(int isVisible) { nodeFlags.visible = isVisible & 1; }
  virtual void EnableNode(int isEnabled);
  virtual void SectorLoaded() {}
  virtual void SectorUnloaded() {}
  virtual void Reset() {}
  virtual int CalculateBounds() { return 1; }
  virtual int UserFunction1(void*) { return 0; }
  virtual int UserFunction2(void*) { return 0; }
  virtual int UserFunction3(void*) { return 0; }
  virtual int UserFunction4(void*) { return 0; }
  virtual int UserFunction5(void*) { return 0; }
  virtual int UserFunction6(void*) { return 0; }
  virtual int UserFunction7(void*) { return 0; }
  virtual int UserFunction8(void*) { return 0; }
  virtual void InitialiseFromStructure(void*) {}
  virtual void MakeAttachment(CFWorldNode* attachTo, unsigned int actorNodeCRC, unsigned int newFlags, CFTransform* offset);
  virtual void FixupAttachment();
  virtual void BreakAttachment();

  // --- Set-up ---
  /// A run-time node's placement: an identity transform, moving unless isStatic.
  void InitNode();
  void SetTransform(CFTransform* vTransform);
  void SetNextTransform(CFTransform* vTransform);
  CFMovingTransform* GetSafeTransform() const { return (CFMovingTransform*)transform; }
  void SetPtrToMe(CFWorldNode** ptr);
  /// pollFlags = (pollFlags & ~flagMask) | newFlags, then the node's type and the world's sector polls
  /// are marked dirty.
  void SetPollingFlags(unsigned int newFlags, unsigned int flagMask);
  void EnableActionList(int enable) { nodeFlags.actionListEnabled = enable & 1; }
  int IsNodeOfType(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType) const {
    return type == nodeType && subType == nodeSubType;
  }
  /// The node's class is classID or derives from it (exactClass changes nothing).
  int IsNodeOfEntityClass(EFEntityClassId classID, bool exactClass) const;
  /// The centre of the bounds in world space (0, 0, 0, 1 without a transform).
  void GetBoundingBoxCentre(float* centre) const;
  /// 1 when every sector the node's room needs (with portals), or its own sector, is loaded.
  int AreRequiredSectorsLoaded() const;

  // --- Replication and attachments ---
  /// A working copy of the node (and of its children and siblings when asked) named by the source's
  /// name followed by nameFix, linked under or beside attachTo in sectorPtr; null when no factory makes
  /// the node's kind.
  CFWorldNode* ReplicateNode(CFWorldNode* attachTo, CFWorldSector* sectorPtr, EFWorldNodeAttach attach,
                             const char* nameFix, int recurseChildren, int recurseSiblings);
  void BreakChildAttachments();
  void SetAttachmentOffset(CFTransform* offset);
  void UpdateAttachment();

  // --- List walkers over a sibling ring and the subtrees ---
  void fGlobalPackageLoadedList();
  void fPreShutdownList(int passNumber);
  void fRegisterResourceClientsList(CFMode_World* worldPtr);
  void fUnregisterResourceClientsList();
  void fDeleteNodeList();

  // --- Membership ---
  void fAttachToSector(CFWorldSector* newSector);
  void fDetachFromSector();
  /// Leaves the sibling ring and the sector; parent stays.
  void Detach();
  void fAddBSTreeNode(CFWorldNode* node);
  void fDetachFromBSTree();

  CFWorldNode* bsParent;
  CFWorldNode* bsChild1;
  CFWorldNode* bsChild2;
  unsigned int crc;
  unsigned int nodeClassNameCrc;
  float nodeTimer;
  int nodeCounter;
  CFWorldNode* next;
  CFWorldNode* prev;
  CFWorldNode* parent;
  CFWorldNode* children;
  TFWorldNodeFlags nodeFlags;
  TFWorldPollFlags pollFlags;
  unsigned int viewportFlags;
  CFWorldNode* nextOfType;
  CFWorldNode* prevOfType;
  CFWorldNode* nextOfEC;
  CFWorldNode* prevOfEC;
  CFWorldSector* sector;
  CFWorldNodeRoom* room;
  CFWorldNodeRoom* secondRoom;  // holds the room's name CRC from parsing until fix-up pass 0
  union {
    CFTransform* transform;
    CFMovingTransform* movingTransform;
  };
  union {
    CFTransform* nextTransform;
    CFSplineTransform* splineTransform;
  };
  _TFBoundingBox bounds;
  float boundingRadius;
  signed char type;
  signed char subType;
  signed char postLoadFixupStage;
  unsigned char _spare_;
  CFEntityClass* entityClass;
  CFActionListEntry* nodeActions;
  CECBaseRenderStateBlock* renderStates;
  CFWorldNode** ptrToMe;
  TFAttachmentInfo* attachmentInfo;
  TFAttachmentInfo* childAttachmentInfo;
  int userType;
  void* userPtr;

  /// The order in which a removal from the lookup tree puts the two subtrees back.
  static int secondChildFirst;

 private:
  CFMode_World* fWorld() const;
  /// Reads a placement (position, scale, orientation) into a transform.
  void fParsePlacement(CFWorldFileParser* parser, CFTransform* t);
};
