// Actor resources: the resource client through which the upper layer and the game place a 3D model.
// Loaded, it owns one actor instance placed by a transform, with up to five levels of detail chosen
// by camera distance or projected size, frame skipping at low detail, the solid, colour-key and alpha
// passes with a per-resource alpha, light-map set-up, texture animation, render parameters, stable
// handles to named nodes, node queries, mesh swapping and pose copying.
#pragma once
#include "bActor/actor.h"
#include "feCore/CFResourceClient.h"

class CFTransform;
class CFRenderParms;
class CFActorResource;

/// The most levels of detail an actor resource holds.
#define FACTOR_MAX_LODS 5

// Actor flags (masks of _TFActorFlags::allFlags, for the constructors' flags argument).
#define FACTORFLAG_ANIMPLAYING 0x80000000u
#define FACTORFLAG_ALWAYSUPDATELODS 0x40000000u
#define FACTORFLAG_PREPNODESONCE 0x20000000u
#define FACTORFLAG_PREPNODESALWAYS 0x10000000u
#define FACTORFLAG_PREPONCE 0x08000000u
#define FACTORFLAG_PREPALWAYS 0x04000000u
#define FACTORFLAG_DOSOLIDPASS 0x02000000u
#define FACTORFLAG_DOCKEYPASS 0x01000000u
#define FACTORFLAG_DOALPHAPASS 0x00800000u
#define FACTORFLAG_CREATETRANSFORM 0x00400000u
#define FACTORFLAG_CREATEANIMRESOURCE 0x00200000u
#define FACTORFLAG_HASANIMATEDTEXTURES 0x00100000u
#define FACTORFLAG_ANIMATETEXTURES 0x00080000u
#define FACTORFLAG_HIDDEN 0x00040000u
#define FACTORFLAG_FIRSTUPDATE 0x00020000u
#define FACTORFLAG_DOPOSTUPDATE 0x00010000u
#define FACTORFLAG_SIMULATIONSYSTEMACTOR 0x00008000u
#define FACTORFLAG_HASDONENODEPREP 0x00004000u
#define FACTORFLAG_HASDONEPOSITIONPREP 0x00002000u
#define FACTORFLAG_ISANIMACTOR 0x00001000u
#define FACTORFLAG_PS2SPECULAR 0x00000800u
#define FACTORFLAG_USEANIMTREE 0x00000400u
#define FACTORFLAG_ALLOWDEFERREDANIMATION 0x00000200u
#define FACTORFLAG_NOSCALE 0x00000100u
#define FACTORFLAG_HASMORPHTARGETS 0x00000080u
#define FACTORFLAG_FASTOFFSCREENUPDATE 0x00000040u
#define FACTORFLAG_DEFAULTANIMOFTYPE 0x00000020u

union _TFActorFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 5;
    unsigned int defaultAnimOfType : 1;
    unsigned int fastOffscreenUpdate : 1;
    unsigned int hasMorphTargets : 1;
    unsigned int noScale : 1;
    unsigned int allowDeferredAnimation : 1;
    unsigned int useAnimTree : 1;
    unsigned int ps2Specular : 1;
    unsigned int isAnimActor : 1;
    unsigned int hasDonePositionPrep : 1;
    unsigned int hasDoneNodePrep : 1;
    unsigned int simulationSystemActor : 1;
    unsigned int doPostUpdate : 1;
    unsigned int firstUpdate : 1;
    unsigned int hidden : 1;
    unsigned int animateTextures : 1;
    unsigned int hasAnimatedTextures : 1;
    unsigned int createAnimResource : 1;
    unsigned int createTransform : 1;
    unsigned int doAlphaPass : 1;
    unsigned int doCKeyPass : 1;
    unsigned int doSolidPass : 1;
    unsigned int prepAlways : 1;
    unsigned int prepOnce : 1;
    unsigned int prepNodesAlways : 1;
    unsigned int prepNodesOnce : 1;
    unsigned int alwaysUpdateLODs : 1;
    unsigned int animPlaying : 1;  // the most significant bit
  };
};
static_assert(sizeof(_TFActorFlags) == 4, "actor flags are one word");

/// A stable handle to a named node of the instance: NULL while unloaded.
struct _TFNodeInstancePtr {
  _TBActorNodeInstance* nodeInstance;
  unsigned int crc;
  CFActorResource* actorResource;
  _TFNodeInstancePtr* nextPtr;
};

typedef void (*TFChangedLODCallback)(CFActorResource* resource, int newLevel, int oldLevel, void* context);
typedef int (*TFGetLODCallback)(CFActorResource* resource, void* context);

class CFActorResource : public CFResourceClient {
 public:
  CFActorResource(unsigned int pakNameCRC, const char* actorName, int queueLength, int flags);
  CFActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, int queueLength, int flags);
  ~CFActorResource() override;
  /// Creates the instance from the level-0 mesh; 0 when no mesh of any level is found.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  // --- Virtual operations, in slot order ---
  virtual int IsAnimPlaying();
  /// Advances the instance; 1 when its nodes were brought up to date this frame.
  virtual int Update(float deltaT60ths);
  virtual void PostUpdate(float) {}
  virtual void PreparePosition();
  virtual void RefreshRenderPassFlags();
  virtual void fRenderSolid();
  virtual void fRenderCKey();
  virtual void fRenderAlpha();
  virtual void CopyStateFrom(CFActorResource* srcActor, int forceRemap);

  void SetTransform(CFTransform* vTransform);
  /// Appends a level (a distance above 1 is stored squared); the mesh's CRC, 0 (logged) beyond five.
  unsigned int AddLevelOfDetail(const char* meshName, float distance);
  int SetLevelOfDetail(int lodLevel);
  int GetLevelOfDetailByDist(float squaredDistance);
  void SetMesh(unsigned int meshCRC, int lod, int forceReload);
  _TBActorNodeInstance* FindNode(unsigned int nodeCRC);
  _TFNodeInstancePtr* GetNewNodeInstancePtr(unsigned int nodeCRC);
  _TFNodeInstancePtr* FindNodeInstancePtr(unsigned int nodeCRC);
  int GetNodeInfo(unsigned int nodeCRC, float* position, const float* posOffset, float* orientation);
  int GetNodeInfo(_TFNodeInstancePtr* handle, float* position, const float* posOffset, float* orientation);
  int GetNodeInfo(_TBActorNodeInstance* node, float* position, const float* posOffset, float* orientation);
  void PrepareNodes();
  void PrepareRenderModes();
  void SetRenderParms(CFRenderParms* newRenderParms);
  void SetupForLightmapRendering();
  void RestoreFromLightmapRendering();
  void SetupForVertexAlphaTextureBlend() {}
  void RestoreFromVertexAlphaTextureBlend() {}

  TFChangedLODCallback changedLODCallback;
  void* changedLODContext;
  TFGetLODCallback getLODCallback;
  void* getLODContext;
  CFRenderParms* renderParms;
  TFValidationHandle renderParmsValid;
  char lightmapInSeperatePass;
  _TFNodeInstancePtr* nodeInstancePtrs;
  unsigned int actorCRCs[FACTOR_MAX_LODS];
  _TBActor* actorPtrs[FACTOR_MAX_LODS];
  float squaredDistances[FACTOR_MAX_LODS];
  char lodUpdateRate[FACTOR_MAX_LODS];
  char noofDetailLevels;
  char currentDetailLevel;
  char framesSinceUpdate;
  float updateAccum;
  float lastDistance;
  _TFActorFlags actorFlags;
  float fActorAlpha;
  CFTransform* transform;
  _TBActorInstance* actorInstance;
  short animQueueLength;
  short textureFixedFrame;
  float textureAnimTime;
  float textureAnimSpeed;

 protected:
  void fConstruct();
  void ResolveNodeHandles(bool clear);
  void AnimateTextures();
  void ApplyRenderParmsIfChanged();
};
