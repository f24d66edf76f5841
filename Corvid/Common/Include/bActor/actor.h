// Actors: the "ACTR" resource (one big-endian memory image used in place: the header, node rings,
// animation segments with quantised key tracks, events with their string pool, rigid meshes in the
// vertex-buffer or the display-list form, one soft skin, patches and morph headers), actor instances
// (node instances in depth-first order, poses, matrices, the spring step), rigid mesh drawing and the
// matrix conversions between the engine's 4 x 4 row-vector matrices and the graphics processor's forms.
//
// The loader checks every offset, count and index of an image against its size before it touches it
// (a malformed image is refused with a log line and left as it was), then one walker swaps every
// field to host order and turns offsets into addresses. Pointer fields of the image are 32-bit
// (TBPtr32); the run-time records of instances hold host pointers.
#pragma once
#include "bDisplay/patch.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "bMaths/dataArray.h"
#include "bMaths/mathsTypes.h"

struct _TBActor;
struct _TBActorNode;
struct _TBActorInstance;
struct _TBActorNodeInstance;

// --- Keys and quantisation ------------------------------------------------------------------------------

struct _TBAnimKey3 {
  u16 time;  // whole frame
  u16 x, y, z;
};
struct _TBAnimKey4 {
  u16 time;
  u16 x, y, z, w;
};
struct _TBAnimKeyTarget3 {
  u16 time;
  u16 weight[3];
  u8 target[3];
  u8 pad;
};
static_assert(sizeof(_TBAnimKey3) == 8 && sizeof(_TBAnimKey4) == 10 && sizeof(_TBAnimKeyTarget3) == 12, "keys");

struct _TBAnimQuantisation3 {
  float xQuantBase, yQuantBase, zQuantBase;
  u16 lastKeyOffset;  // run-time key cache
  u16 pad;
  float xQuantScale, yQuantScale, zQuantScale;
  TBPtr32<_TBAnimKey3> lastAnimTrack;  // run-time key cache
};
struct _TBAnimQuantisation4 {
  float xQuantBase, yQuantBase, zQuantBase, wQuantBase;
  float xQuantScale, yQuantScale, zQuantScale, wQuantScale;
  u16 lastKeyOffset;
  u16 pad;
  u32 pad2[2];
  TBPtr32<_TBAnimKey4> lastAnimTrack;
};
static_assert(sizeof(_TBAnimQuantisation3) == 32 && sizeof(_TBAnimQuantisation4) == 48, "quantisation records");

struct _TBAnimTrackTarget3 {
  float quantBase[3];
  u16 noofKeys;
  u16 lastKeyOffset;
  float quantScale[3];
  TBPtr32<_TBAnimKeyTarget3> keys;
};
static_assert(sizeof(_TBAnimTrackTarget3) == 32, "weight track");

/// Morph targets of a mesh node or the soft skin: the header, then 1 + targets blocks of noofVerts
/// 32-byte vertex records.
struct _TBMorphHeader {
  s32 targets;
  s32 noofVerts;
  u32 flags;  // 2: carries a weight track
  u32 pad;
  s32 first, last;
  u32 pad2[2];
  _TBAnimTrackTarget3 morpher;
};
struct _TBMorphVertex {
  float x, y, z;
  u32 index;
  float xn, yn, zn;
  u32 pad;
};
static_assert(sizeof(_TBMorphHeader) == 64 && sizeof(_TBMorphVertex) == 32, "morph records");

// --- Events and segments --------------------------------------------------------------------------------

enum EBAnimEventType {
  EBANIMEVENTTYPE_EVENTSTRING = 0,
  EBANIMEVENTTYPE_ACTIONLIST = 1,
};

struct _TBActorAnimEvent {
  s32 frame;              // whole frame
  TBPtr32<char> event;    // name, in the event string pool
  union {
    TBPtr32<char> argument;  // text, in the event string pool
    TBPtr32<void> actions;   // an action-list event after the fix-up hook
  };
  u8 type;  // EBAnimEventType
  u8 noofActions;
  u16 pad;
};
static_assert(sizeof(_TBActorAnimEvent) == 16, "an event record is 16 bytes");

struct _TBActorAnimNode {
  u16 noofPositionKeys;
  u16 noofScaleKeys;
  u16 noofOrientationKeys;
  u8 pad;
  u8 flags;
  TBPtr32<_TBAnimKey3> positionKeys;
  TBPtr32<_TBAnimKey3> scaleKeys;
  TBPtr32<_TBAnimKey4> orientationKeys;
};
static_assert(sizeof(_TBActorAnimNode) == 20, "an animation record is 20 bytes");

#define BANIMSEGFLAG_HASEVENTS 0x2
#define BANIMSEGFLAG_ADDITIVE 0x4

struct _TBActorAnimSegment {
  u32 crc;
  s32 startFrame;  // 1/1024 frames
  s32 endFrame;    // inclusive
  s32 ticksPerFrame;
  UBContext32 context;
  TBPtr32<_TBActor> actor;
  u32 typeCrc;
  u8 typeIndex;
  u8 animsOfType;
  u16 flags;
  s32 noofNodes;
  s32 index;
  TBPtr32<TBPtr32<_TBActorAnimNode>> animNode;  // noofNodes entries, by node index
  TBPtr32<char> name;
};
static_assert(sizeof(_TBActorAnimSegment) == 48, "a segment record is 48 bytes");

// --- Geometry ---------------------------------------------------------------------------------------------

#define BMESHFLAG_COMPLEX 0x1
#define BMESHFLAG_ONELAYER 0x2
#define BMESHFLAG_UNTEXTURED 0x4
#define BMESHFLAG_DISPLAYLIST 0x10

struct _TBMeshBatch {
  s32 noofPrims;
  union {
    u32 textureCRC1;
    TBPtr32<_TBTexture> texture1;
  };
  union {
    u32 textureCRC2;
    TBPtr32<_TBTexture> texture2;
  };
  u32 flags;  // bit 0: no primitive of the batch clamps
};
struct _TBMeshPrim {
  u8 primType;  // primitive kind + 1
  u8 flags;     // bit 0 clamp U, bit 1 clamp V
  u16 noofVertices;
  u16 noofDrawPrims;
  u16 pad;
};
struct _TBDLSegment {
  u32 offset;
  u32 size;
};
struct _TBDLTextureOffset {
  u32 offset1, offset2;
};
struct _TBShadowVolumeFace {
  float xNorm, yNorm, zNorm;
  u16 v1, v2, v3, pad;
  u32 sign;
};
struct _TBShadowVolumeEdge {
  u16 vert1, vert2, face1, face2;
};
static_assert(sizeof(_TBMeshBatch) == 16 && sizeof(_TBMeshPrim) == 8 && sizeof(_TBDLSegment) == 8, "mesh records");
static_assert(sizeof(_TBShadowVolumeFace) == 24 && sizeof(_TBShadowVolumeEdge) == 8, "shadow records");

struct _TBMesh {
  s32 noofVertices;
  union {
    TBPtr32<u8> vertices;                 // file: the vertex array
    TBPtr32<_TBVertexBuffer> vertexBuffer;  // after load
  };
  s32 noofBatches;
  TBPtr32<_TBMeshBatch> batches;
  TBPtr32<_TBMeshPrim> primitives;
  s32 noofSolidBatches, noofCKeyBatches, noofAlphaBatches;
  s32 firstCKeyPrim, firstAlphaPrim;
  s32 firstCKeyPrimVert, firstAlphaPrimVert;
  TBPtr32<float> svVerts;
  TBPtr32<_TBShadowVolumeFace> svFaces;
  TBPtr32<_TBShadowVolumeEdge> svEdges;
  s32 svNoofFaces;
  u32 svEdgeFlags;
  s32 svNoofEdges;
  s32 svNoofVerts;
  u32 flags;
  TBPtr32<u8> positionData;
  TBPtr32<u8> normalData;
  TBPtr32<u8> textureCoordData;
  TBPtr32<u8> colourData;
  TBPtr32<u8> displayList;
  u32 displayListSize;
  union {
    TBPtr32<_TBDLSegment> displaySegments;
    TBPtr32<_TBDLTextureOffset> displayTextureOffsets;
  };
  u32 pad;
};
static_assert(sizeof(_TBMesh) == 112, "a mesh record is 112 bytes");

struct _TBStoredGeometry {
  s32 noofVertices;
  s32 noofTriangles;
  u32 pad[2];
  TBPtr32<float> dataStreams[4];
};
static_assert(sizeof(_TBStoredGeometry) == 32, "stored geometry");

#define BSOFTSKINFLAG_NOTCOMPLEX 0x1
#define BSOFTSKINFLAG_DISPLAYLIST 0x2
#define BSOFTSKINFLAG_ENVMAP 0x8
#define BSOFTSKINFLAG_SINGLEBONE 0x10

/// The most bone matrices one soft-skin primitive uses (the hardware's matrix slots).
#define BSOFTSKIN_MAX_PRIM_MATRICES 10
/// Palette entries the locked cache holds for processor skinning.
#define BSOFTSKIN_MAX_CPU_PALETTE 170

struct _TBSoftSkinBatch {
  s32 noofPrims;
  union {
    u32 textureCRC1;
    TBPtr32<_TBTexture> texture1;
  };
  union {
    u32 textureCRC2;
    TBPtr32<_TBTexture> texture2;
  };
  u32 pad;
};
/// The primType of a soft-skin primitive that is the control mesh of the next patch of the skin's
/// patch block (the others are a primitive kind + 1, 1 to 7).
#define BSOFTSKINPRIM_PATCH 8
struct _TBSoftSkinPrim {
  u8 primType;  // kind + 1, or BSOFTSKINPRIM_PATCH
  u8 flags;     // bit 0 clamp U, bit 1 clamp V, bit 2 not outlined
  u16 noofVertices;
  u8 noofMatrices;
  u8 noofDrawPrims;
  u16 pad;
  u8 matrixIndices[BSOFTSKIN_MAX_PRIM_MATRICES];
};
static_assert(sizeof(_TBSoftSkinBatch) == 16 && sizeof(_TBSoftSkinPrim) == 18, "soft-skin records");

struct _TBSoftSkin {
  s32 noofVertices;
  union {
    TBPtr32<u8> vertices;
    TBPtr32<_TBVertexBuffer> vertexBuffer;
    TBPtr32<u8> vertExtra;
  };
  s32 noofBatches;
  TBPtr32<_TBSoftSkinBatch> batches;
  TBPtr32<_TBSoftSkinPrim> primitives;
  s32 noofSolidBatches, noofCKeyBatches, noofAlphaBatches;
  s32 firstCKeyPrim, firstAlphaPrim;
  s32 firstCKeyPrimVert, firstAlphaPrimVert;
  u8 bonesPerVertex;
  u8 pad;
  u16 flags;
  TBPtr32<_TBDLSegment> displaySegments;
  TBPtr32<u8> displayList;
  u32 displayListSize;
  TBPtr32<u8> positionData;
  TBPtr32<u8> normalData;
  TBPtr32<u8> textureCoordData;
  TBPtr32<u8> colourData;
  s32 positions;
  s32 normals;
  TBPtr32<_TBMorphHeader> morphTargetData;
  TBPtr32<_TBPatchHeader> patchData;
  TBPtr32<u8> vertNormExtra;
  u32 padding[7];
};
static_assert(sizeof(_TBSoftSkin) == 128, "the soft-skin record is 128 bytes");

// --- Nodes and the actor ------------------------------------------------------------------------------------

enum EBActorNodeType {
  BACTORNODETYPE_NULL = 0,
  BACTORNODETYPE_SOFTBONE = 1,
  BACTORNODETYPE_MESH = 2,
  BACTORNODETYPE_LINK = 3,
  BACTORNODETYPE_ASYNCMESH = 4,
  BACTORNODETYPE_PATCH = 5,
  BACTORNODETYPE_MESHPATCH = 6,
};

#define BACTORNODEFLAG_POSITION 0x1
#define BACTORNODEFLAG_ORIENTATION 0x2
#define BACTORNODEFLAG_SCALE 0x4
#define BACTORNODEFLAG_LOCKED 0x20

struct _TBActorInfo_SoftBone {
  TBMatrix invBoneReference;
  s32 matrixPaletteIndex;
  u32 pad2[3];
};
struct _TBActorInfo_Mesh {
  _TBMesh mesh;
  _TBStoredGeometry storedGeometry;
};

struct _TBActorNode {
  _TBAnimQuantisation3 positionQuantisationNode;
  _TBAnimQuantisation4 orientationQuantisationNode;
  _TBAnimQuantisation3 scaleQuantisationNode;
  u8 type;  // EBActorNodeType
  u8 flags;
  u16 pad;
  s32 nodeIndex;
  u32 crc;
  s32 noofActAnimEvents;
  union {
    _TBActorInfo_SoftBone softBone;
    _TBActorInfo_Mesh mesh;
    _TBActorInfo_Mesh asyncMesh;
  };
  TBPtr32<_TBActorNode> next;
  TBPtr32<_TBActorNode> prev;
  TBPtr32<_TBActorNode> parent;
  TBPtr32<_TBActorNode> children;
  TBPtr32<_TBActorAnimEvent> actAnimEvents;
  TBPtr32<_TBMorphHeader> morphTargetData;
  TBPtr32<_TBPatchHeader> patchData;
  TBPtr32<_TBActor> actor;
  TBPtr32<char> name;
};
static_assert(sizeof(_TBActorNode) == 308, "a node record is 308 bytes");
static_assert(__builtin_offsetof(_TBActorNode, mesh) == 128 && __builtin_offsetof(_TBActorNode, next) == 272,
              "node layout");

#define BACTORFLAG_SOFTSKIN 0x1
#define BACTORFLAG_SKINONELAYER 0x10
#define BACTORFLAG_SOLID 0x20
#define BACTORFLAG_CKEY 0x40
#define BACTORFLAG_ALPHA 0x80
#define BACTORFLAG_SKINUNTEXTURED 0x200
#define BACTORFLAG_SKINCOMPLEX 0x400
#define BACTORFLAG_SKINSHAREDTEX1 0x800
#define BACTORFLAG_SKINSHAREDTEX2 0x1000
#define BACTORFLAG_LIGHTMAPFIX 0x4000
#define BACTORFLAG_MORPHTARGETS 0x40000

struct _TBActor {
  _TBResourceInfo resInfo;
  _TBSoftSkin softSkin;
  TBPtr32<_TBActorNode> rootNode;
  u32 flags;
  s32 lastFrame;
  s32 maxPrimVertices;
  s32 maxTotalPrimVertices;
  TBPtr32<TBPtr32<_TBActorAnimSegment>> animSegments;  // numAnimSegments entries
  u32 numAnimSegments;
  float maxRadius;
  float xMin, xMax, yMin, yMax, zMin, zMax;
  u8 matrixPaletteSize;
  u8 vertexType;  // EVertexType
  u16 drawSync;
  TBPtr32<char> animEventData;
  TBPtr32<char> animSegmentNames;
  u32 nodeNames;  // kept as stored
  u32 lastFrameCount;
  TBPtr32<TBPtr32<_TBActorNode>> nodePtrs;  // noofNodes entries, by node index
  u8 lightmapFormat;
  u8 noofNodes;
  u8 blendModeFlags;
  u8 pad;
};
static_assert(sizeof(_TBActor) == 244, "the actor header is 244 bytes");
static_assert(__builtin_offsetof(_TBActor, rootNode) == 160 && __builtin_offsetof(_TBActor, matrixPaletteSize) == 216 &&
                  __builtin_offsetof(_TBActor, nodePtrs) == 236,
              "actor layout");

// --- Module ---------------------------------------------------------------------------------------------

/// Brings the actor module up (platform hooks, lights, sets, cameras, extras); 1, or 0 on failure.
int bInitActor();
/// Takes the module down in the reverse order.
void bShutdownActor();
/// Sets the mesh-draw hooks; 1.
int bInitActorPlatformSpecific();
void bShutdownActorPlatformSpecific();

// --- Resources ------------------------------------------------------------------------------------------

/// The load function of EBRESTYPE_ACTOR: the "ACTR" file crc of the package, checked, swapped and
/// fixed up in place; NULL (logged) when it is missing or malformed.
_TBResourceInfo* bLoadActorByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// The delete function of EBRESTYPE_ACTOR: releases what the fix-up made and frees the image unless it
/// lives in an in-memory package.
void bDeleteActor(_TBResourceInfo* resource);
static inline void bDeleteActor(_TBActor* actor) { bDeleteActor(&actor->resInfo); }
/// Checks an "ACTR" image of size bytes (still big-endian) and fixes it up in place; NULL with a log
/// line naming the fault when it is malformed (the image is then left as it was). packageId is stored
/// in the header (the package's id word, its loaded bit saying whether the image is the package's).
_TBActor* bFixupActorImage(void* image, int size, _TBPackageID packageId, const char* name);

/// Nodes of the sibling ring of rootNode and all their descendants.
unsigned int CountActorNodes(_TBActorNode* rootNode);
/// The node and all its descendants.
unsigned int CountActorNodesFromNode(_TBActorNode* rootNode);

// --- Animation-event hooks ------------------------------------------------------------------------------

typedef void (*TBAnimEventFixupCallback)(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
typedef void (*TBAnimEventPlayCallback)(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance,
                                        _TBActorAnimEvent* event, _TBActorAnimSegment* segment, int oldFrame,
                                        int newFrame);
/// Stores the three callbacks the actor library calls for action-list events (NULL: none).
void bSetAnimEventCallbacks(TBAnimEventFixupCallback fixup, TBAnimEventFixupCallback free,
                            TBAnimEventPlayCallback play);
extern TBAnimEventFixupCallback bAnimEventFixupCallback;
extern TBAnimEventFixupCallback bAnimEventFreeCallback;
extern TBAnimEventPlayCallback bAnimEventPlayCallback;

// --- Geometry fix-up and release ------------------------------------------------------------------------

void bFixupMesh(unsigned char* image, _TBActorNode* node, _TBActor* actor);
void bFixupAsyncMesh(_TBMesh* mesh, unsigned char* image, _TBActor* actor);
/// Resolves textures, derives the mesh flags, wraps the vertex array and sets the actor's pass flags.
void bFixupMeshData(unsigned char* image, _TBMesh* mesh, _TBActor* actor);
void bFixupPatchMesh(unsigned char* image, _TBPatchHeader* header, _TBActor* actor);
/// relocate: the skin's offsets are turned into addresses (0 when the image was fixed up before).
void bFixupSoftSkin(_TBActor* actor, bool relocate = true);
void bDeleteMesh(_TBActorNode* node);
void bDeleteAsyncMesh(_TBActorNode* node);
void bDeleteSoftSkin(_TBActor* actor);
void bDeletePatchMesh(_TBPatchHeader* header);

// --- Track evaluation -------------------------------------------------------------------------------------

/// Position or scale at animTime (1/1024 frames) from noofKeys >= 1 keys.
void bEvalAnimTrack3(float* destVec, _TBAnimQuantisation3* quantisation, int noofKeys, _TBAnimKey3* keys, int animTime);
/// Orientation at animTime.
void bEvalAnimTrack4(float* destVec, _TBAnimQuantisation4* quantisation, int noofKeys, _TBAnimKey4* keys, int animTime);

// --- Segments -----------------------------------------------------------------------------------------------

/// The segment with the lowest startFrame (the first of equals), that frame into animTime when given;
/// NULL when the actor has none.
_TBActorAnimSegment* baGetFirstFrame(_TBActor* actor, int* animTime);
/// The actor's segment with that name CRC; NULL when it has none (or actor is NULL).
_TBActorAnimSegment* baFindAnimSegmentByCRC(_TBActor* actor, unsigned int crc);
/// Member index of the type group typeCrc (a random member when index is negative); NULL when the
/// actor is NULL, no group matches or index >= animsOfType.
_TBActorAnimSegment* baFindAnimSegmentOfTypeByCRC(_TBActor* actor, unsigned int typeCrc, int index);

#include "bActor/actorInstance.h"
