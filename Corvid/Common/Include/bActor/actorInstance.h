// Actor instances: placed, posed copies of a loaded actor, their preparation into matrices and their
// drawing (included by bActor/actor.h).
#pragma once
#include "bActor/actor.h"

enum EBActRenderMode {
  BACTRENDERMODE_NONE = 0,
  BACTRENDERMODE_NORMAL = 1,
  BACTRENDERMODE_CARTOONLIT = 2,
  BACTRENDERMODE_ZONLY = 3,
  BACTRENDERMODE_OUTLINED = 4,
  BACTRENDERMODE_OUTLINED_VERTEXCOLOUR = 5,
  BACTRENDERMODE_SHELL = 6,
  BACTRENDERMODE_ENVIRONMENT = 7,
  BACTRENDERMODE_CUSTOM = 8,
  BACTRENDERMODE_SHADOW = 9,
  BACTRENDERMODE_OUTLINED_TEXTURE = 10,
  BACTRENDERMODE_LINEDRAW = 11,
  BACTRENDERMODE_NORMALVECTOR = 12,
  BACTRENDERMODE_SOLIDTEXTURE = 13,
  BACTRENDERMODE_SOLIDTEXTUREANDVERTEX = 14,
  BACTRENDERMODE_NOVERTEXCOLOUR = 15,
  BACTRENDERMODE_ALPHAEDGE = 16,
  BACTRENDERMODE_NOOF = 17,
};

struct _TBAnimState {
  TBVector position;
  TBVector scale;
  TBQuaternion orientation;
  float morphWeights[6];
  u8 targets[6];
  u8 pad[2];
};

typedef int (*TBActorNodeController)(_TBActorInstance* instance, _TBActorNodeInstance* node, void* context);

// Node-instance flags.
#define BNODEINSTFLAG_LOCKED 0x20
#define BNODEINSTFLAG_HIDELAYER0 0x1000
#define BNODEINSTFLAG_HIDDEN 0x7000
#define BNODEINSTFLAG_KEEPINHERITED 0x8000
#define BNODEINSTFLAG_EXTERNAL 0x10000
#define BNODEINSTFLAG_SPRING 0x20000
#define BNODEINSTFLAG_MOTIONBONE 0x40000

struct _TBActorNodeInstance {
  u16 nodeIndex;
  u16 parentNodeIndex;
  s32 animNode;  // the actor node's nodeIndex, -1 for none
  u32 flags;
  float blendVal;
  _TBAnimState animState;
  u32 noofNodes;  // this node and its descendants
  u32 crc;
  u32 pad[2];
  TBMatrix nodeToLocalWorld;
  TBMatrix inheritedXForm;
  TBMatrix referenceMatrix;  // a spring node keeps its spring state here
  TBVector savedPosition, savedScale;
  TBQuaternion savedOrientation;
  _TBActorNodeInstance* parent;
  _TBActorNodeInstance* prev;
  _TBActorNodeInstance* next;
  _TBActorNodeInstance* children;
  _TBActorNodeInstance* nextInList;
  _TBActorNode* actorNode;
  UBContext32 context;
  TBActorNodeController controller;
};

struct _TBActorAnimSegment;
struct _TBAnimTreeNode;

enum EBAnimTypes {
  BANIMTYPE_INVALID = 0,
  BANIMTYPE_NORMAL = 1,
  BANIMTYPE_BLENDSTATE = 2,
  BANIMTYPE_FORCE32 = 0x7FFFFFFF,
};

enum EBQueueCallbackReason {
  BANIMQUEUEREASON_ENTRYCOMPLETE = 0,
  BANIMQUEUEREASON_FLUSHED = 1,
  BANIMQUEUEREASON_STARTED = 2,
  BANIMQUEUEREASON_LOOPED = 3,
};

typedef int (*TBQueueCallback)(EBQueueCallbackReason reason, _TBActorInstance* instance, _TBActorAnimSegment* segment,
                               void* context);

// Queue entry flags.
#define BANIMQUEUEFLAG_LOOP 0x1
#define BANIMQUEUEFLAG_NOCALLBACKS 0x4
#define BANIMQUEUEFLAG_FIRSTUPDATE 0x8
#define BANIMQUEUEFLAG_RANDOM 0x10
#define BANIMQUEUEFLAG_NOREPEAT 0x20

/// One entry of an instance's animation queue.
struct _TBQueuedAnim {
  u8 active;
  u8 pad1;
  u16 flags;
  s32 type;  // EBAnimTypes
  _TBActorAnimSegment* animSeg1;
  float t;
  float deltaT;
  s32 frame1;
  s32 deltaFrame1;
  TBQueueCallback callback;
  void* context;
  _TBActorNodeInstance* srcNodeInstance;
  s32 repeatCount;
};

// Instance flags.
#define BACTORINSTFLAG_ALLOCATED 0x1
#define BACTORINSTFLAG_INVVALID 0x2
#define BACTORINSTFLAG_PREPPENDING 0x4
#define BACTORINSTFLAG_ANIMTREE 0x40
#define BACTORINSTFLAG_PLAIN 0x80
#define BACTORINSTFLAG_OVERRIDELOCKS 0x800
#define BACTORINSTFLAG_NOSCALE 0x1000
#define BACTORINSTFLAG_SKIPINVISIBLE 0x2000
#define BACTORINSTFLAG_SNAPFRAMES 0x4000
#define BACTORINSTFLAG_MOTIONVECTOR 0x8000

struct _TBActorInstance {
  TBMatrix objectToWorld;
  TBMatrix objectToWorldNoScale;
  TBMatrix worldToObject;
  TBMatrix orientationMatrix;
  TBVector position;
  TBVector scale;
  TBQuaternion orientation;
  u16 flags;
  u16 bbVisible;
  u8 lastQueue;
  u8 currentQueue;
  u8 alpha;
  u8 queueSize;
  s32 targetFrame;
  float timeDeltaLast;
  TBVector boundsMin, boundsMax;
  TBVector motionVector;
  TBQuaternion motionOrientation;
  EBActRenderMode renderMode[3];
  s32 callbackResult;
  void* renderParms[3];
  UBContext32 context;
  _TBActor* actor;
  _TBActorNodeInstance* rootNodeInstance;
  _TBQueuedAnim* animQueue;
  _TBActorNodeInstance* motionBone;
  float* matrixPalette;
  void* feActorResourcePtr;
  _TBAnimTreeNode* animTreeRoot;
  _TBAnimTreeNode* animTreeNodes;
};

// --- Instances ------------------------------------------------------------------------------------------

/// Makes an instance of the actor (a new record when actorInstance is NULL) with queueSize queue
/// entries; flags 0x1000 asks for a scale-less instance, 0x40 for an animation tree whose pool has
/// queueSize entries (at most 127). NULL (logged) on failure, with nothing left allocated.
_TBActorInstance* bInitActorInstance(_TBActorInstance* actorInstance, _TBActor* actor, int queueSize, unsigned int flags,
                                     const char* file, int line);
#define baInitActorInstance(inst, actor, queueSize, flags) bInitActorInstance(inst, actor, queueSize, flags, __FILE__, __LINE__)
/// Releases the node block and the palette, and the record when the module allocated it.
void baFreeActorInstance(_TBActorInstance* actorInstance);
/// Object matrices and the visibility result; with flags bit 1 also the node matrices.
void baPrepActorInstance(_TBActorInstance* actorInstance, int flags);
void baFastPrepActorInstance(_TBActorInstance* actorInstance, int flags);
/// Draws the instance for the passes in the mask alpha (1 solid, 2 colour-key, 4 alpha).
void baDrawActorInstance(_TBActorInstance* actorInstance, int alpha);
/// Sets layer stage (0, 1 or 2) to mode with parms; 0 for another stage.
int baSetActorRenderMode(_TBActorInstance* actorInstance, int stage, EBActRenderMode mode, void* parms);
/// flags = (flags & ~flagMask) | flagValues on the node (and its descendants with recurse); a NULL node
/// means every node of the root ring.
void baSetActorNodeFlags(_TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance, unsigned int flagValues,
                         unsigned int flagMask, int recurse);
/// The node named name (letter case kept), searched depth first from root; NULL when none.
_TBActorNodeInstance* baFindNode(_TBActorNodeInstance* root, const char* name);
/// The node whose name CRC is crc; NULL when there is none or root is NULL.
_TBActorNodeInstance* baFindNodeByCRC(_TBActorNodeInstance* root, unsigned int crc);

// Preparation internals (exposed for the node operations and the tests).
void bPrepActorInstance_Position(_TBActorInstance* actorInstance);
void bPrepActorInstance_NodeList(_TBActorInstance* actorInstance);
/// Hands each morphing node instance's six targets and weights to its morph blend.
void bPrepActorNodeMorphTargetList(_TBActorInstance* actorInstance);
void bPrepActorNodeList(_TBActorNodeInstance* rootNode, _TBActorInstance* actorInstance);
void bFastPrepActorNodeList(_TBActorNodeInstance* rootNode, _TBActorInstance* actorInstance);
void bFastPrepActorNodeWithPhysics(_TBActorNodeInstance* instanceNode, _TBActorInstance* actorInstance, int steps);
void bPrepActorNode(_TBActorInstance* actorInstance, _TBActorNodeInstance* instanceNode, int recurse);

// --- Mesh drawing ---------------------------------------------------------------------------------------

typedef void (*TBDrawPrimitiveHook)(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
typedef void (*TBMeshBatchDrawer)(_TBActorInstance* actorInstance, int noofBatches, _TBMeshBatch* batch,
                                  _TBMeshPrim* prim, int firstVertex, int alphaPass, _TBVertexBuffer* vertexBuffer);

extern TBDrawPrimitiveHook bDrawPrimitiveActor;
extern TBDrawPrimitiveHook bDrawPrimitiveActorIndexed;
extern _TBMesh* bMeshAt;
extern int bDLSegmentAt;
extern TBMeshBatchDrawer bMeshDrawUserCallback;
extern int bGCLightMapTextureFixEnabled;
extern int bStencilShadowsOn;
extern int bGlobalActorAlphaScale;
extern const TBMeshBatchDrawer drawFuncLUT[6];

/// Draws the node ring from rootNode and all descendants; the number of geometry nodes drawn.
int bSetupActorNodeList(_TBActorNodeInstance* rootNode, _TBActorInstance* actorInstance, int alpha);
/// Draws one mesh with the object matrix already set.
void bDrawMesh(_TBMesh* mesh, _TBActorInstance* actorInstance, int alpha, _TBActorNodeInstance* nodeInstance);
void bDrawPatchMesh(_TBPatchHeader* header);
/// The batch drawer of a mesh for the current texture-stage enables and wrap lock (the user callback
/// aside).
TBMeshBatchDrawer bChooseMeshBatchDrawer(const _TBMesh* mesh, const _TBActorNodeInstance* node);
void bDrawPrimitiveDL(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);

void DrawMeshBatches_Async(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*);
void DrawMeshBatches_NoTextureNotComplex(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*);
void DrawMeshBatches_Texture1NotComplex(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*);
void DrawMeshBatches_Texture1Complex(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*);
void DrawMeshBatches_Texture1and2NotComplex(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int,
                                            _TBVertexBuffer*);
void DrawMeshBatches_Texture1and2Complex(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*);

/// Writes the soft-bone node's palette entry (3 x 4) and returns it; NULL when the instance has no
/// palette.
float* bSetMatrixPaletteEntry(_TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance);
/// The first rows rows of the transpose of src2 x src1, row by row into dest.
void bMatMultiplyTranspose(float* dest, const float* src1, const float* src2, int rows);
/// 3 x 4 to 4 x 4 with the last column (0, 0, 0, 1).
void bMatCopyTranspose(float* dest, const float* src);
/// 4 x 4 to the graphics processor's 3 x 4.
void bmMatTransposeGCPos(float* dest, const float* src);
void bmMatTransposeGCTex(float* dest, const float* src);
/// The normal matrix (inverse of the upper-left 3 x 3) into dest, and as 3 x 4 into tex when given;
/// 0 (nothing written) for a singular matrix.
int bmMatInverseGCNorm(float* dest, float* tex, const float* in);

/// Frames of every animated texture of the actor's kind-2 meshes and soft skin; 1 if any was set.
int baSetActorTextureFrames(_TBActor* actor, int frame);
int baSetActorTextureFramesByTime(_TBActor* actor, int time);
/// The same for the meshes of a node ring and its descendants.
int bSetActorTextureFramesNodes(_TBActorNode* node, int frame);
int bSetActorTextureFramesByTimeNodes(_TBActorNode* node, int time);

// --- Segments, queue and events -----------------------------------------------------------------------

/// A deferred queue call-back, run at the end of the update that recorded it.
struct _TAnimUpdateCallbackInfo {
  EBQueueCallbackReason reasonCode;
  _TBActorInstance* actor;
  _TBActorNodeInstance* node;
  _TBActorAnimSegment* segment;
  void* parameters;
  TBQueueCallback callback;
  u32 pad[2];
};
#define BMAX_ANIM_CALLBACKS 8
extern _TAnimUpdateCallbackInfo actorCallbackQueue[BMAX_ANIM_CALLBACKS];
extern int actorCallbackQueueSize;

/// The first segment, in array order, whose frames hold animTime; NULL when none does.
_TBActorAnimSegment* baGetAnimSegmentFromFrame(_TBActor* actor, int animTime);
/// seconds as a fraction of the segment's length; 0 for a segment of one frame.
float baAnimSegmentTimeToDelta(_TBActorAnimSegment* segment, float seconds);
float baAnimSegmentDeltaToTime(_TBActorAnimSegment* segment, float delta);
int baAnimSegmentDeltaToFrame(_TBActorAnimSegment* segment, float delta);
/// (frame - startFrame) / length; 0 for a segment of one frame.
float baAnimSegmentFrameToDelta(_TBActorAnimSegment* segment, int frame);

/// Queues the segment; 1 when queued, 0 for another type than normal or blend-state, an instance
/// without queue entries or a full queue.
int baQueueAnim(_TBActorInstance* actorInstance, unsigned char animType, _TBActorAnimSegment* anim1, int anim1Delta,
                int startFrame1, float deltaT, unsigned int flags, TBQueueCallback callback, void* context, int repeatCount);
int baQueueAnimNormal(_TBActorInstance* actorInstance, _TBActorAnimSegment* anim, int animDelta, int startFrame,
                      unsigned int flags, TBQueueCallback callback, void* context, int repeatCount);
/// Saves the pose and removes the entries from the flushFrom-th one behind the current entry on.
void baFlushAnimQueue(_TBActorInstance* actorInstance, int flushFrom);
/// 1 when the current entry is active (its segment into *anim when given).
int baIsActorAnimPlaying(_TBActorInstance* actorInstance, _TBActorAnimSegment** anim);
/// Poses the instance t of the way from its pose to that of actor at frame.
void baSetAnimBlendTargetValue(_TBActorInstance* actorInstance, _TBActor* actor, unsigned int frame, float t);
void bActorQueueCallback(EBQueueCallbackReason reasonCode, _TBActorInstance* actorInstance, _TBQueuedAnim* qEntry);
/// Fires the events of one actor node crossed between two frames.
void bPlayAnimEvents(_TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance, _TBActorNode* node,
                     int oldFrame, int newFrame, int frameMod, int first, _TBActorAnimSegment* animSeg);

// --- The per-frame update --------------------------------------------------------------------------

/// Advances the queue, poses the nodes, extracts root motion and runs the deferred call-backs; the
/// number of queue entries visited.
int baUpdateNodes(_TBActorInstance* actorInstance, float timeDelta, float* motionVector, float* motionQuaternion);
/// The queue path of the node update: the queue's entries advanced and the pose set from the one kept;
/// the entries visited are added to *counter.
void bUpdateAnimQueue(_TBActorInstance* actorInstance, float timeDelta, int* counter);
int bUpdateNormalNodeAnimState(_TBActorInstance* actorInstance, float* t, float timeDelta, int first, _TBQueuedAnim* qEntry);
int bUpdateBlendStateNodeAnimState(_TBActorInstance* actorInstance, float* t, float timeDelta, int first,
                                   _TBQueuedAnim* qEntry);
/// Whether evaluations use the key cache of the actor's quantisation records (1, the default); a
/// measuring switch for the benchmarks.
extern int bAnimKeyCacheEnabled;

// --- Node operations ------------------------------------------------------------------------------

void baSetActorInstanceFrame(_TBActorInstance* actorInstance, _TBActor* actor, unsigned int frame);
void baSetAnimSegmentFrame(_TBActorInstance* actorInstance, _TBActorAnimSegment* segment, float animPos);
void baForceNodeInstanceFrame(_TBActorInstance* actorInstance, _TBActor* actor, unsigned int frame);
void baNodeLookAtUnconstrained(_TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance,
                               float* worldFocusPoint, float* refVector, float t, float maxAngleFactor, unsigned int flags);
void baSetAdditionalNodePosition(_TBActorNodeInstance* node, const float* pos, _TBActorInstance* actorInstance);
void baSetAdditionalNodeOrientation(_TBActorNodeInstance* node, const float* orientation, _TBActorInstance* actorInstance);
void baSetActorNodeScale(_TBActorNodeInstance* node, const float* scale, _TBActorInstance* actorInstance);
int baCountMorphTargets(_TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance);
/// Six weights and target numbers of a morph-weight track at animTime.
void baEvalAnimTrackTarget3(float* weights, unsigned char* targets, _TBAnimTrackTarget3* track, int animTime);

// --- Retargeting, environment matrices, stencil shadows ----------------------------------------------

void baRetargetActorAnimation(_TBActor* source, _TBActorInstance* dest);
void baRetargetActorMesh(_TBActor* source, _TBActorInstance* dest);
void bRetargetMeshNode(_TBActorNode* source, _TBActorNodeInstance* dest);
extern TBMatrix bDefaultEnvTextureMatrix;
extern TBMatrix bEnvTextureMatrix;
void baInitEnvTextureMatrix();
void baSetEnvTextureMatrixForSpecular(float* lightDir, float* actorPos, float hvBias);
void baEnableStencilShadows();
void baDisableStencilShadows();
void baBeginStencilShadow();
void baEndStencilShadow(int alpha, unsigned int flags);
