// The world mode: a mode on the stack that is also the token reader of its world's script. It keeps
// the world's name and path, its sectors, the lookup tree of its nodes, the rings of nodes per entity
// class, the union of its sectors' poll flags and the pool of attachment records; it loads its world
// over several frames and then runs it every frame: the sectors' passes, the current sector and room,
// and the nodes made while it runs. (Drawing a world is still to come.)
#pragma once
#include <cstddef>

#include "feCore/CFMode.h"
#include "feCore/CFSharedVertexBuffer.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/TFAttachmentInfo.h"

class CFWorldSector;
class CFCamera;
class CFWorldNodePortal;
class CFMode_World;

/// A render callback, called between the draw entries by its priority.
typedef void (*TFWorldRenderCallback)(CFMode_World* world, void* context);
/// Render-callback flags: before the entries of its priority, after them, only when there are some.
#define FWORLDRENDERCALLBACK_BEFORE 0x01
#define FWORLDRENDERCALLBACK_AFTER 0x02
#define FWORLDRENDERCALLBACK_ONLYWITHENTRIES 0x04

struct _TFWorldRenderCallbackEntry {
  TFWorldRenderCallback callback;
  void* context;
  unsigned int handle;
  signed char priority;
  unsigned char flags;
};

class CFWorldNodeLight;
class CFWorldNodeCamera;
class CFDisplayContext;

struct _TFLightingRigLight {
  CFWorldNodeLight* lightPtr;
  int fade;  // 1..256: the light's present strength
};

/// A selection of lights for one target, one block with room for maxLights entries.
struct TFLightingRig {
  unsigned char maxLights;
  unsigned char noofLights;
  char firstPass;  // lights of the next selection enter at full strength
  unsigned char fadeSpeed;
  CFTransform* transform;  // the target's at the last selection
  float targetRadius;
  _TFLightingRigLight lights[1];  // maxLights entries
};

/// The most candidates one selection keeps (the nearest).
#define FWORLD_MAX_LIGHT_CANDIDATES 32
#define FWORLD_NOOF_VIEWPORTS 4

struct TFViewportInfo {
  CFDisplayContext* dispContext;  // one reference
  CFWorldNodeCamera* camera;      // the camera node seen through the viewport, or null
};

/// The passes a draw entry is drawn in.
enum EFRenderPass {
  EFRENDERPASS_BACKGROUND = 0,
  EFRENDERPASS_MIDGROUND = 1,
  EFRENDERPASS_FOREGROUND = 2,
  EFRENDERPASS_EXTRA = 3,
  EFRENDERPASS_DEBUG = 4,
  EFRENDERPASS_NOOF = 5,
};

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
#define FWORLD_NOOF_AUDIO_PACKAGES 6
/// The most sectors a world may have (the enabled-sector bit array holds this many).
#define FWORLD_MAX_SECTORS 1280
/// The deepest nesting of node lists a script may have.
#define FWORLD_MAX_NODE_LIST_DEPTH 64
/// The script format version and format of world scripts.
#define FWORLD_VWT_VERSION 124
#define FWORLD_VWT_FORMAT 2

class CFActorResource;
class CFCamera;
class CFDisplayContext;
class CFWorldNodeCamera;
class CFLightsource;
class CFDataResource;
struct TBDataArrayWide;
class CFPackage;
class CFWorldNodeSpriteBatches;
struct TFSpriteEntry;
struct TFSpriteBatch;

/// The stage of a script's load while it is being parsed.
enum EFFixupStage {
  EFFIXUPSTAGE_PARSEHEADER = 0,
  EFFIXUPSTAGE_PARSEDATA = 1,
  EFFIXUPSTAGE_FREEVWT = 2,
  EFFIXUPSTAGE_BALANCETREE = 3,
  EFFIXUPSTAGE_SECTORS = 4,
  EFFIXUPSTAGE_POSTPARSE = 5,
  EFFIXUPSTAGE_TIDYUP = 6,
};

/// How much the world manages the lights.
enum EFLightManagement {
  EFLIGHTMANAGEMENT_NONE = 0,
  EFLIGHTMANAGEMENT_BASIC = 1,
  EFLIGHTMANAGEMENT_FULL = 2,
};

/// How the world's and the sectors' packages take memory.
enum EFWorldPackageAllocation {
  EFWORLDALLOCATION_UNLIMITED = 0,
  EFWORLDALLOCATION_LIMITDEPLOY = 1,
  EFWORLDALLOCATION_CREATEGROUP = 2,  // a reserved block group is created for these packages
  EFWORLDALLOCATION_USEGROUP = 3,     // an existing group, named in the script
  EFWORLDALLOCATION_CREATEGROUPSINGLE = 4,
};

/// What a lookup by name found. Nodes and sectors share one name space, and where no node has the name
/// and sectors are allowed, the sector of that name is found instead. A sector is not a node: the
/// lookup converts to a node pointer that is null for a sector, so only a caller that accepts sectors
/// (and reads `sector`) ever sees one.
struct TFNodeLookup {
  TFNodeLookup() : node(nullptr), sector(nullptr) {}
  TFNodeLookup(std::nullptr_t) : TFNodeLookup() {}
  /// The node found; null when nothing or a sector was found.
  operator CFWorldNode*() const { return node; }
  /// A sector was found in place of a node.
  bool IsSector() const { return sector != nullptr; }
  CFWorldNode* node;
  CFWorldSector* sector;
};


/// CreateNode's flags: the entity class is a private instance; the node is left unplaced and unfixed.
#define FCREATENODE_PRIVATEENTITYCLASS 0x40000000u
#define FCREATENODE_NOINIT 0x20000000u

class CFMode_World : public CFMode, public CFWorldFileParser {
 public:
  CFMode_World(unsigned int flags, const char* name);
  ~CFMode_World() override;

  // --- The mode ---
  /// Takes the attachment pool and registers the script's data resource.
  void Pushed(void* context) override;
  /// Frees the loaded world; the mode can be pushed again and loads its world again.
  void PostPop(void* context) override;
  /// The contexts (the sound listener follows the active camera), then by parse status: waiting,
  /// parsing, waiting for packages, failed, or the running world's passes.
  void Update() override;
  /// Asks for the script's package whenever the world is visible to updates and has its script still
  /// to read.
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  /// Lets go of the script's package, unless the reader is in the middle of it.
  void LostVisibility(TFModeStackFocusFlags flags) override;
  /// The script is still to be read: not yet parsing, or parsing its header or its blocks.
  bool fScriptStillRead() const;

  // --- Settings ---
  /// Names the world (at most 31 characters), sets the root path and the package group names.
  virtual void SetWorld(const char* vWorldName, const char* vPackagePath, CFMode_World* oldWorld);
  /// The root path of the world's packages, with one final backslash when not empty.
  void SetRootPath(const char* path);
  virtual void SetReservedPackageGroup(const char* name);
  virtual void SetAudioHeapGroup(const char* name);
  /// Keeps the audio packages the list still names and exchanges the others.
  virtual void SetAudioPackages(const char* const* names, int noofPackages);
  /// Releases everything the load made.
  void Free();

  // --- Making nodes and sectors ---
  /// A new node of that type and subtype by the default factories; null for none.
  virtual CFWorldNode* ReturnParseNode(char nodeType, char subType, unsigned int nodeCRC, CFEntityClass* entityClass);
  /// A new sector for a sector block.
  virtual CFWorldSector* ReturnParseSector(const char* sectorName, CFEntityClass* entityClass);

  // --- Reading the script ---
  /// Starts reading size bytes of script data; 0 (and FAILED) for a bad version or format.
  int ParseVWTHeader(const char* data, unsigned int size, unsigned int parseFlags);
  /// Reads blocks within the frame's budget; 1 when read to "end" or failed, 0 to go on next frame.
  int ParseVWTData();
  void ParseWorldBlock();
  void ParseSectorBlock();
  void ParseNodeList(CFWorldNode* parentNode, CFWorldSector* sector, CFWorldNodeRoom* room);
  /// Ends the load as FAILED with a logged reason.
  void fFailParse(const char* reason);

  // --- The load stages ---
  virtual void Update_WaitingForScript();
  virtual void Update_ParsingScript();
  virtual void Update_WaitingForGlobalPackage();
  virtual void Update_ScriptParseFailed() {}
  /// The update pass of the enabled sectors, then the viewports' display contexts.
  virtual void Update_Main();
  /// The condition pass: each sector's global conditions, then its others while its package is loaded.
  virtual void EvalConditions();
  /// The post-update pass of the enabled sectors.
  virtual void PostUpdate_Main();
  /// The enabled sectors' end of update, every attachment once, then the camera against the portals.
  virtual void EndUpdate_Main();
  /// Moves the current room with the camera when it passes through a portal.
  virtual void TestCameraAgainstPortals();
  /// 1 when every sector is fixed up and registered; 0 when the budget ran out.
  virtual int FixupSectors();
  virtual void PostLoadFixup(int passNumber, int sectorNum);
  virtual void RegisterResourceClients(int sectorNum);
  virtual void UnregisterResourceClients() {}
  virtual void PreShutdown(int) {}
  virtual void GlobalPackageLoaded() {}
  virtual void PostScriptParse();
  void BalanceBinarySearchTree();
  /// Makes the sector current, fading to its fog and clear colour (the world sector's without local
  /// fog); 0 when it already was.
  virtual int SetCurrentSector(CFWorldSector* sectorPtr);
  /// Leaves the current room (its exit list), enters roomPtr (its enter list, its sector, its sectors'
  /// packages, its own fog); null leaves without running anything. 0 when it already was current.
  virtual int SetCurrentRoom(CFWorldNodeRoom* roomPtr);
  /// With a room that names sectors: raises their packages (and the always-loaded ones), lowers the rest.
  virtual void LoadRequiredSectors(CFWorldNodeRoom* roomPtr);
  int GetVWTDataSize() const { return fVwtMemoryEstimate; }
  /// Milliseconds since the budget's start exceed the budget.
  bool fBudgetExceeded(unsigned long long startTicks) const;

  // --- Drawing: the visibility pass, the draw entries, the render callbacks, the camera's room ---
  /// The mode's render poll: the visibility pass, the preparation and the drawing of the entries.
  void Render() override;
  virtual void TestVisibility();
  virtual void PrepForRender();
  virtual void RenderNodes();
  /// The handle, or 0 when every entry is used.
  unsigned int AddRenderCallback(char priority, TFWorldRenderCallback callback, void* contextPtr, char flags, unsigned int handle);
  /// 1 when a callback with the handle was removed.
  int RemoveRenderCallback(unsigned int handle);
  virtual void CameraMovedThroughPortal(CFCamera* currentCamera, CFWorldNodePortal* portal, CFWorldNodeRoom* newRoom);

  // --- Lighting rigs and viewports ---
  /// A zero-filled rig with room for maxLights entries (null for none); the caller frees it.
  TFLightingRig* CreateLightingRig(int maxLights, unsigned char fadeSpeed);
  virtual void ClearLightingRig(TFLightingRig* lightingRig);
  /// Selects the lights that influence the node most (the camera for null); the rig's new count.
  virtual int GetMostInfluentialLights(CFWorldNode* node, TFLightingRig* lightingRig, unsigned int lightGroups, char* debugString);
  /// Binds the rig's lights to the pool of light sources (null: every light off).
  virtual void SetLightingRig(TFLightingRig* lightingRig);
  /// The ambient colour at the node (the camera for null): r, g and b written.
  virtual void GetAmbientLight(CFWorldNode* node, TFColour* colour, char* debugString);
  /// Switches viewport 0..3 on; others are ignored.
  void EnableViewport(int viewportNo);
  /// The camera node seen through viewport 0..3 (null for none); others are ignored.
  void SetViewportCamera(CFWorldNodeCamera* camera, int viewportNo);

  // --- Shared vertex buffers: the world's own when it has them, else the system's ---
  void* Lock2DVertexBuffer(int* vertsAvailable, int noofVertsRequired);
  void* Lock3DVertexBuffer(int* vertsAvailable, int noofVertsRequired);
  void* LockTextVertexBuffer(int* vertsAvailable, int noofVertsRequired);
  void UnlockAndDraw2DVertexBuffer(int noofVertsAdded, int primType, char* description);
  void UnlockAndDraw3DVertexBuffer(int noofVertsAdded, int primType, char* description);
  void UnlockAndDrawTextVertexBuffer(int noofVertsAdded, int primType, char* description);
  /// Keeps the current camera's position as lastCameraPos.
  void fTakeCameraPosition();

  // --- Nodes ---
  /// The node of that name CRC in the lookup tree (its sector through sectorPtr); without one, and
  /// with noSectors 0, the first sector of that CRC (sectorPtr untouched); else nothing.
  TFNodeLookup FindNodeByCrc(unsigned int crc, CFWorldSector** sectorPtr, int noSectors);
  /// FindNodeByCrc with the lower-case CRC of the name.
  TFNodeLookup FindNode(const char* name, CFWorldSector** sectorPtr, int noSectors);
  /// The first sector of that name CRC, or null.
  CFWorldSector* FindSectorByCrc(unsigned int crc);
  /// A node made while the world runs, by the factory of nodeCRC (0: the entity class's runtime
  /// class), under parent or at the top of sector; placed and fixed up unless FCREATENODE_NOINIT;
  /// named (case kept) when name is given. Null when no factory makes it.
  CFWorldNode* CreateNode(CFWorldSector* sector, CFWorldNode* parent, unsigned int entityClassCRC, unsigned int nodeCRC,
                          unsigned int createNodeFlags, char* name, void* params);
  /// Brings every sector's poll-flag unions and the world's union over its sectors up to date.
  void ValidatePollFlags();
  /// Makes the pool of noofAttachments records (done when the mode is pushed).
  void fCreateAttachmentPool();
  /// A free attachment record, or null when all are in use.
  TFAttachmentInfo* fAllocateAttachmentInfo();
  /// Returns a record to the pool (cleared).
  void fFreeAttachmentInfo(TFAttachmentInfo* attachmentInfo);

  int nextSectorIndex;
  CFWorldNode* bsTreeRoot;
  float unitsPerMetre;
  char worldName[64];
  TFWorldFlags worldFlags;
  EFLightManagement manageLights;
  EFFixupStage fixupStage;
  int currentFixupPassNumber;
  int currentFixupSector;
  int doneRegister;
  float fixupTimeMS;
  int noofSectors;
  CFWorldSector** sectors;
  CFWorldSector* worldSector;
  CFWorldSector* currentSector;
  void* spriteVertices;
  int noofSpriteVertices;  // 2D vertices the block's vertex part holds
  TFSpriteEntry* nextFreeSpriteEntry;
  TFSpriteBatch* nextFreeSpriteBatch;
  TFSpriteEntry* endSpriteEntries;  // the sprite block's bounds
  TFSpriteBatch* endSpriteBatches;
  CFSharedVertexBuffer sharedVerts2D, sharedVerts3D;
  CFSharedVertexBuffer* sharedTextVerts;  // the buffer text is drawn from: sharedVerts3D
  int noofSharedVerts2D, noofSharedVerts3D;
  EFWorldPackageAllocation worldPackageAllocation;
  EFWorldPackageAllocation sectorPackageAllocation;
  int noofSectorSlots;
  int worldPackageSizeLimit, sectorPackageSizeLimit;
  char worldPackageGroupName[38];
  char sectorPackageGroupName[32];
  EFWorldPackageAllocation audioPackageAllocation;
  char audioHeapGroupName[32];
  int audioHeapSizeLimit, noofAudioHeaps;
  char worldAudioPackagePath[128];
  CFPackage* worldAudioPackage;
  CFPackage* audioPackages[FWORLD_NOOF_AUDIO_PACKAGES];
  char packagePath[128];
  CFDataResource* vwtResource;
  _TBHeapPool* vwtHeapPool;
  int fVwtMemoryEstimate;
  TFWorldPollFlags sectorPollFlags;
  int dirtySectorPolls;
  CFWorldNode** ecNodeList;  // one ring head per entity-class id
  CFWorldNodeRoom* currentRoom;
  int maxRenderCallbacks;
  int noofRenderCallbackActionLists;
  CFActionListEntry** renderCallbackActionLists;
  _TFBoundingBox bounds;
  TBDataArrayWide* visibleNodeList;    // made when the load tidies up; none for a storage-only world
  TBDataArrayWide* visibleSectorList;
  CFActorResource** prepList;
  int prepListCount;
  float lastCameraPos[4];
  int maxVisibleNodes;
  CFLightsource* lightPool[8];  // the lights added under full light management
  TFAttachmentInfo* fAttachmentInfo;  // the pool, while pushed
  unsigned short maxActiveLights;
  short noofAttachments;
  short firstFreeAttachment;
  short lastAttachment;
  int currentPoll;
  /// Bit i (word i / 32, from the least significant bit) is set while sector i is enabled; rebuilt
  /// every frame before the passes.
  unsigned int sectorEnabledFlags[FWORLD_MAX_SECTORS / 32];
  int noofRoomViews = 0;
  TFRoomViewInfo roomViews[FWORLD_MAX_ROOM_VIEWS];
  _TFWorldRenderCallbackEntry* renderCallbacks = nullptr;  // maxRenderCallbacks entries, made at construction
  int noofRenderCallbacks = 0;
  short nextRenderCallbackHandle = 1;
  int currViewport = 0;
  unsigned int activeViewports = 0;
  TFViewportInfo viewportInfo[FWORLD_NOOF_VIEWPORTS] = {};
  TFLightingRig* globalLightingRig = nullptr;
  TFColour ambientColour = {0, 0, 0, 0};

 private:
  /// The running world's passes in order, with currentPoll naming each.
  void fRunMainUpdate();
  /// Places the sound listener at the active camera.
  void fSetListenerAtCamera(CFCamera* camera);
  int fNodeListDepth;
};
