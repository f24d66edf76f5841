// A world sector: the nodes a world script places in one part of a world, grouped by node type in
// rings, with their per-frame passes (update, post-update, end of update with the simulation step,
// condition evaluation) and fix-up passes. The sector is a resource client of its own package and hears
// when it loads and unloads.
#pragma once
#include "bCollision/simulationQuery.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNode.h"

class CFMode_World;
class CFPackage;
class CFWorldNodeLightMatrix;
class CFWorldNodeSpriteBatches;
struct TBDataArrayWide;
class CFFrustum;

/// Sector flags (flag n at 0x80000000 >> n).
union TFSectorFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 16;
    unsigned int customReservedBlock : 1;  // 15
    unsigned int heapPoolPackageData : 1;  // 14
    unsigned int useReservedBlock : 1;     // 13
    unsigned int hideWhenNotLoaded : 1;    // 12
    unsigned int pauseWhenNotLoaded : 1;   // 11
    unsigned int alwaysVisible : 1;        // 10
    unsigned int alwaysLoaded : 1;         // 9
    unsigned int packageNeeded : 1;        // 8
    unsigned int foundVisible : 1;         // 7
    unsigned int rendered : 1;             // 6
    unsigned int visible : 1;              // 5
    unsigned int enabled : 1;              // 4
    unsigned int worldSector : 1;          // 3
    unsigned int fogEnabled : 1;           // 2
    unsigned int localAmbient : 1;         // 1
    unsigned int localFog : 1;             // 0: 0x80000000
  };
};
static_assert(sizeof(TFSectorFlags) == 4, "a flag word is 32 bits");

/// The passes of a world's frame; the last one a sector ran.
enum EFWorldPoll {
  EFWORLDPOLL_UPDATE = 0,
  EFWORLDPOLL_POSTUPDATE = 1,
  EFWORLDPOLL_ENDUPDATE = 2,
  EFWORLDPOLL_RENDERBACKGROUND = 3,
  EFWORLDPOLL_RENDERMIDGROUND = 4,
  EFWORLDPOLL_RENDERFOREGROUND = 5,
  EFWORLDPOLL_RENDEREXTRA = 6,
  EFWORLDPOLL_EVALCONDITIONS = 7,
  EFWORLDPOLL_TESTVISIBILITY = 8,
  EFWORLDPOLL_VISIBLETHISFRAME = 9,
  EFWORLDPOLL_SECTORLOAD = 10,
  EFWORLDPOLL_NOOF = 11,
};

class CFWorldSector : public CFResourceClient {
 public:
  CFWorldSector(const char* name, CFEntityClass* entityClass, CFMode_World* world);
  /// Lets go of a per-sector package, releases the entity class and destroys the nodes.
  ~CFWorldSector() override;
  /// The client's load, then SectorLoaded on the nodes that ask for it.
  int Load(_TBPackageIndex* pakIndex) override;
  /// SectorUnloaded on the nodes that ask for it, then the client's unload.
  void Unload() override;

  /// Every node through every fix-up pass up to passNumber, nodes made meanwhile included.
  virtual void PostLoadFixup(int passNumber);
  virtual void GlobalPackageLoaded() {}
  virtual void PreShutdown(int) {}
  /// Registers the sector with the resource handler for its world, then its entity class.
  virtual void RegisterResourceClients();
  virtual void UnregisterResourceClients();
  /// The update pass: Update on every node with the update poll that is not paused.
  virtual void UpdateNodes();
  /// The post-update pass over the advanced types.
  virtual void PostUpdateNodes();
  /// Simulation steps, simulation objects' new placements, then the moving nodes' next transforms.
  virtual void EndUpdate();
  virtual void SetVisible(int isVisible) { sectorFlags.visible = isVisible & 1; }
  /// Raises or lowers the sector's package for its world.
  virtual void SetPackageNeeded(int needed);
  virtual void SetAlwaysLoaded(int always);
  virtual void fReplicateSectorData(CFWorldSector* dest);

  /// The world's node of that CRC when it belongs to this sector, else null.
  CFWorldNode* FindNodeByCrc(unsigned int nodeCrc);
  CFWorldNode* FindNode(const char* name);
  void AttachSiblingNode(CFWorldNode* node, CFWorldNode* sibling);
  void AttachChildNode(CFWorldNode* node, CFWorldNode* parent);
  /// "%s%s_%s" of root path, world and sector with per-sector packages, else the world's "%s%s".
  void fGeneratePackageName();
  /// 1 without per-sector packages; else whether the package is loaded (or empty).
  int IsLoaded() const;
  /// The nearest hit of a ray through the sector's simulations; 0 without any.
  int CheckRayCollisions(float* start, float* dirIn, TBSimRayTestParams* params, TBSimRayCallback callback,
                         void* userContext, CFWorldNode* excludeNode);
  /// Orders the ring of condition nodes by priority, higher first.
  void PrioritiseConditionNodes();
  void fSetupNodeListWorldMatrices(CFWorldNode* nodeList, float* scale);
  /// Eval on every condition node with the poll whose global setting is global.
  void EvalConditions(int global);
  /// Rebuilds the unions of the types marked dirty.
  void ValidatePollFlags();

  // --- Visibility ---
  /// Portal mode: the nodes of the rooms the walk reached, through each of their rooms' views.
  void AddVisibleNodesToList(TBDataArrayWide* visibleNodeList, CFFrustum* cameraFrustum, float* cameraPos);
  /// Portal mode: the nodes that ignore portals and whose room the walk did not reach.
  void AddPortalIgnoringVisibleNodesToList(TBDataArrayWide* visibleNodeList, CFFrustum* cameraFrustum, float* cameraPos);
  /// Portal mode: the nodes seen only through a second room the walk reached.
  void AddSecondRoomVisibleNodesToList(TBDataArrayWide* visibleNodeList, CFFrustum* cameraFrustum, float* cameraPos);
  /// Plain mode: every node against the camera frustum.
  void TestVisibility(TBDataArrayWide* visibleNodeList, CFFrustum* cameraFrustum, float* cameraPos);

  CFWorldNode* nextNode;
  char ident[32];
  unsigned int crc;
  char packageName[64];
  unsigned int reservedGroup;
  // The client's packageCRC is the sector's: bkStringLwrCRC of packageName.
  CFPackage* package;
  TFSectorFlags sectorFlags;
  unsigned char ambientLightColour[3];
  unsigned char fogColour[3];
  unsigned char clearColour[4];
  float fogNearDist, fogFarDist;
  float fogFadeTimeSeconds;
  CFEntityClass* entityClass;
  int noofNodes;
  CFWorldNode* nodes;
  CFWorldNodeSpriteBatches* spriteBatches;
  CFWorldNode* firstNodeOfType[EFWORLDNODETYPE_NOOF];
  short nodeTypeCounts[EFWORLDNODETYPE_NOOF];
  TFWorldPollFlags pollFlags;
  TFWorldPollFlags nodePollFlags[EFWORLDNODETYPE_NOOF];
  unsigned int dirtyNodePolls;
  CFWorldNodeLightMatrix* lightMatrix;
  _TFBoundingBox bounds;
  CFMode_World* world;
  EFWorldPoll lastPoll;
  int userType;
  void* userPtr;

 private:
  /// Walks one type's ring with the cursor, calling handle on each node.
  template <class F>
  void fWalkType(int nodeType, F handle);
  /// The pause flags let the node take part in this pass.
  bool fPassesPauseTest(const CFWorldNode* node, int loaded) const;
};
