// The decal system: a pool of flat marks laid on surfaces (scorches, footprints, splats, shadows). One
// vertex buffer holds every decal, a run-length map marks which vertices are in use, and a table of
// records (one per minVertsPerDecal vertices, found by division) describes the decals. Decals age and
// vanish; when the pool is full the oldest is recycled if the system allows it. Decals may follow a
// moving node or turn towards the camera. All of them draw as one triangle strip.
#pragma once
#include "bDisplay/display.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeAdvanced.h"

struct _TBVertexBuffer;
struct _TBTexture;

/// The system's flag: recycle the oldest decal when full.
#define FDECALSYSTEMFLAG_REPLACEOLDDECALS FFLAGBIT(0)

/// A decal's flags (a byte, from the top bit).
#define FDECALFLAG_ACTIVE 0x80u
#define FDECALFLAG_PERMANENT 0x40u
#define FDECALFLAG_MOVING 0x20u
#define FDECALFLAG_CAMERAFACING 0x10u
#define FDECALFLAG_DONTREMOVETHISFRAME 0x08u

/// The largest float: the life of a permanent decal.
#define FDECAL_PERMANENT_LIFE 3.4028235e38f

/// k > 0: a free run of k vertices starts here; -k: a used run with k vertices from here to its end.
struct _TFDecalVertInfo {
  short emptySpace;
};

struct _TFDecalMovingInfo;
struct _TFDecalCameraFacingInfo;

struct _TFDecalInfo {
  short firstVertIndex;
  unsigned char noofVerts;
  unsigned char flags;
  float life;
  union {
    _TFDecalMovingInfo* movingInfo;
    _TFDecalCameraFacingInfo* cameraFacingInfo;
  };
};

struct _TFDecalMovingInfo {
  CFWorldNodeAdvanced* attachedNode;
  int used;
  float vertex[6][4];  // the decal's first six vertices in the node's space
  float normal[4];
};

struct _TFDecalCameraFacingInfo {
  int used;
  float dotProductLimit;
  float distanceLimit;
  float vertex[6][4];  // as the decal was made
  float centre[4];
  float normal[4];     // the current facing direction
};

enum EFDecalType {
  EFDECALTYPE_NORMAL = 0,
  EFDECALTYPE_MOVING = 1,
  EFDECALTYPE_CAMERAFACING = 2,
  EFDECALTYPE_ANY = 3,
};

struct _TDecalSystemNodeParams {
  int maxVerts, maxDecals, maxMovingDecals, minVertsPerDecal, maxVertsPerDecal, maxCameraFacingDecals;
};

/// The largest vertex count: vertex indices and run marks are signed 16-bit.
#define FDECAL_MAX_VERTS 32767

class CFWorldNodeDecalSystem : public CFWorldNodeAdvanced, public CFResourceClient {
 public:
  CFWorldNodeDecalSystem();
  ~CFWorldNodeDecalSystem() override;
  /// The advanced record, then the capacities, texture, bounds, camera-facing defaults and the recycle
  /// flag (values out of range brought in with a warning); then the memory.
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override { CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber); }
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  /// Ages the decals, finds the oldest, refreshes camera-facing decals in turn; polls off when empty.
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  int Load(_TBPackageIndex* pakIndex) override;
  void Unload() override;

  virtual void AllocateMemory();
  virtual void UpdateMovingDecals();
  virtual void RemoveDecalsAttachedTo(CFWorldNodeAdvanced* node);
  virtual void AttachDecalToNode(_TFDecalInfo* decal, CFWorldNodeAdvanced* node);
  virtual void MakeDecalCameraFacing(_TFDecalInfo* decal, float dotProductLimit, float distanceLimit);
  virtual _TFDecalInfo* AddSimpleDecal(const float* pos, const float* normal, float size, unsigned r, unsigned g, unsigned b,
                                       unsigned a, float life, float uMin, float vMin, float uMax, float vMax,
                                       const float* forward);
  virtual _TFDecalInfo* AddSimpleTriDecal(const float* pos, const float* normal, float size, unsigned r, unsigned g,
                                          unsigned b, unsigned a, float life, float uMin, float vMin, float uMax, float vMax,
                                          const float* forward);
  virtual void AdjustSimpleDecal(_TFDecalInfo* decal, const float* pos, const float* normal, float size, const float* forward);
  virtual void AdjustSimpleTriDecal(_TFDecalInfo* decal, const float* pos, const float* normal, float size,
                                    const float* forward);
  /// A decal of the caller's vertices; null when its size (max(decalSize, n), plus 2 with
  /// makeDegenerates) passes 255 or no room is found.
  virtual _TFDecalInfo* AddCustomDecal(_TBPrimVertex* vertsIn, unsigned char noofVertsIn, float life, unsigned char decalSize,
                                       int makeDegenerates);
  /// Same, for a caller whose counts are wider than a byte: sizes past 255 are refused with a warning.
  _TFDecalInfo* AddCustomDecalChecked(_TBPrimVertex* vertsIn, int noofVertsIn, float life, int decalSize, int makeDegenerates);

  /// The first index of a run of n vertices (a decal's record is free there), or -1.
  int AllocateVertices(unsigned char noofVertsNeeded);
  void FreeVertices(int firstVertIndex, int curtailingDecal);
  _TFDecalMovingInfo* AllocateDecalMovingInfo();
  _TFDecalCameraFacingInfo* AllocateDecalCameraFacingInfo();
  void SetDecalAlpha(_TFDecalInfo* decal, unsigned a);
  void PositionDecalFromNode(_TFDecalInfo* decal);
  void UpdateCameraFacingDecal(_TFDecalInfo* decal, const float* cameraPos);
  _TFDecalInfo* FindOldestDecal(EFDecalType type);
  int RemoveOldestDecal(EFDecalType type);
  /// The decal's record by its first vertex.
  _TFDecalInfo* Record(int firstVertIndex) const { return &decalInfo[firstVertIndex / minVertsPerDecal]; }

  unsigned int decalFlags;
  _TFDecalVertInfo* vertInfo;
  _TFDecalInfo* decalInfo;
  _TFDecalMovingInfo* decalMovingInfo;
  _TFDecalCameraFacingInfo* decalCameraFacingInfo;
  int noofDecals, noofMovingDecals, noofCameraFacingDecals, noofVerts;
  int maxVerts, maxDecals, maxMovingDecals, maxCameraFacingDecals;
  int allocatedDecals;
  int maxVertIndex;
  int firstFreeVertIndex;
  unsigned char minVertsPerDecal, maxVertsPerDecal;
  _TBVertexBuffer* vertexBuffer;
  EFDeployLocation textureDeployLocation;
  unsigned int textureCRC;
  _TBTexture* texturePtr;
  float zBias;
  float oldestDecalLife;
  _TFDecalInfo* oldestDecal;
  struct {
    int updateDelayFrames;
    float dotProductLimit;
    float distanceLimit;
  } cameraFacingParams;

 private:
  void RemoveDecal(_TFDecalInfo* decal);
  void PollsOn(int on);
  _TFDecalInfo* StartDecal(int first, int n, float life);
  void GapCopy(_TBPrimVertex* verts, int first, int n);
  void SquareCorners(float corners[4][3], const float* pos, const float* normal, float size, const float* forward) const;
  void TriCorners(float corners[3][3], const float* pos, const float* normal, float size, const float* forward) const;
  int SetCorners(_TFDecalInfo* decal, const float (*corners)[3], int count, const float* normal);
  void* block = nullptr;
  int updateCountdown = 0;
};
