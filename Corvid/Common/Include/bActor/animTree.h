// Animation trees: a hierarchy of blend nodes kept in a fixed pool inside a tree instance (instance
// flag 0x40). Leaves play segments, inner nodes hold a pose blended from their children; every node
// has a weight moving toward a target, a priority among its siblings, optional per-actor-node weights
// and a callback reporting its life events. The pool is made with the instance; nothing is allocated
// afterwards.
#pragma once
#include "bActor/actor.h"

enum EBAnimTreeNodeTypes {
  BANIMTREENODETYPE_UNUSED = 0,
  BANIMTREENODETYPE_INVALID = 1,
  BANIMTREENODETYPE_PLAYANIM = 2,
  BANIMTREENODETYPE_STATE = 3,
  BANIMTREENODETYPE_NOOF = 4,
};

/// Callback reasons; a node reports reason r when bit (1 << r) is in its callbackFlags.
enum EBAnimTreeCallbackReason {
  BANIMTREEREASON_COMPLETE = 0,
  BANIMTREEREASON_FLUSHED = 1,
  BANIMTREEREASON_STARTED = 2,
  BANIMTREEREASON_LOOPED = 3,
  BANIMTREEREASON_PREUPDATE = 4,
  BANIMTREEREASON_POSTUPDATE = 5,
  BANIMTREEREASON_BLENDTARGETREACHED = 6,
  BANIMTREEREASON_TYPECHANGED = 7,
};

#define BANIMTREEFLAG_TIMEINSECONDS 0x0001
#define BANIMTREEFLAG_STARTINSECONDS 0x0002
#define BANIMTREEFLAG_AUTOREMOVE 0x0004
#define BANIMTREEFLAG_PERMANENT 0x0008
#define BANIMTREEFLAG_RANDOMSEGMENT 0x0010
#define BANIMTREEFLAG_NOREPEATSEGMENT 0x0020
#define BANIMTREEFLAG_PROPAGATEWEIGHTS 0x0040
#define BANIMTREEFLAG_OVERLAY 0x0080
#define BANIMTREEFLAG_SEGMENTSTARTED 0x0100
#define BANIMTREEFLAG_UNIFORMWEIGHTS 0x0200
#define BANIMTREEFLAG_ADDITIVE 0x0400
#define BANIMTREEFLAG_SUBTRACT 0x0800

// Scopes of the blend setters.
#define BANIMTREEBLEND_NODE 0x1000
#define BANIMTREEBLEND_CHILDREN 0x2000

/// The most children one tree node holds.
#define BANIMTREE_MAX_CHILDREN 8
/// The most pool entries a tree addresses (indices are signed bytes).
#define BANIMTREE_MAX_POOL 127

struct _TBAnimTreeAnimState {
  TBVector position;
  TBVector scale;
  TBQuaternion orientation;
};
struct _TBAnimTreeAnimStateNoScale {
  TBVector position;
  TBQuaternion orientation;
};
static_assert(sizeof(_TBAnimTreeAnimState) == 48 && sizeof(_TBAnimTreeAnimStateNoScale) == 32, "pose records");

struct _TBAnimTreeNode;
typedef s32 (*TBAnimTreeCallback)(int reason, _TBActorInstance* instance, _TBAnimTreeNode* node, void* context);

struct _TBAnimTreeNode {
  u8 type;  // EBAnimTreeNodeTypes
  s8 index;
  s8 queuedAnimNode;
  s8 forceWeightsPriority;
  union {
    _TBAnimTreeAnimState* nodeStates;
    _TBAnimTreeAnimStateNoScale* nodeStatesNoScale;
  };
  u8* nodeBlends;  // per actor node: 0..254 weight, 255 inherit; the key hints follow at 32 bytes
  _TBAnimTreeNode* prev;
  _TBAnimTreeNode* next;
  _TBAnimTreeNode* parent;
  _TBAnimTreeNode* children;
  float blendTarget;
  float blend;
  float blendDelta;
  float t;
  float deltaT;
  union {
    _TBActorAnimSegment* segment;
    u32 stateCRC;
  };
  s8 repeatCount;
  u8 callbackFlags;
  u16 flags;
  TBAnimTreeCallback callback;
  void* context;
  TBVector motionVector;
  TBQuaternion motionOrientation;
  float blendOutTime;
};

/// Per-child weights of one level of the blend.
struct TBBlendDataWeights {
  u8 nodeWeights[BANIMTREE_MAX_CHILDREN];
  float blendWeights[BANIMTREE_MAX_CHILDREN];
};

// --- Structure --------------------------------------------------------------------------------------

/// Bytes a tree pool of poolSize entries needs beyond the node instances of an n-node actor.
unsigned int bAnimTreePoolBytes(int n, int poolSize, int noScale);
/// Lays the pool out in the block (entries, pose records, blend bytes and key hints) and makes entry 0
/// the permanent state root.
void InitActorAnimTree(_TBActorInstance* instance, _TBAnimTreeNode* animTreeNodes,
                       _TBAnimTreeAnimState* animTreeNodeAnimStates, unsigned char* animTreeNodeAnimBlends, int numNodes);
/// A new INVALID node under parent (NULL: the root) with the actor's rest pose; NULL when the
/// instance has no tree, the pool is full or the parent already has BANIMTREE_MAX_CHILDREN children.
_TBAnimTreeNode* baAnimTreeAttachNode(_TBActorInstance* instance, _TBAnimTreeNode* parent, signed char forceWeightsPriority);
/// Removes the node: its queued node takes its place and is returned, else it is flushed (NULL).
_TBAnimTreeNode* baAnimTreeRemoveNode(_TBActorInstance* instance, _TBAnimTreeNode* node);
/// Flushes the subtree of node (NULL: the root) and the node; 1 when the node itself went, 0 when it
/// or a node below refused (permanent).
int baAnimTreeFlush(_TBActorInstance* instance, _TBAnimTreeNode* node);
/// Makes the node play segment: segTime its play time (a multiple of the segment's length, or seconds
/// with BANIMTREEFLAG_TIMEINSECONDS), startPos its start (a fraction, or seconds).
void baAnimTreeSetNodeType_Animation(_TBActorInstance* instance, _TBAnimTreeNode* node, _TBActorAnimSegment* segment,
                                     float segTime, float startPos, unsigned short flags, int repeatCount);
/// Makes the node a state node named stateCRC.
void baAnimTreeSetNodeType_State(_TBActorInstance* instance, _TBAnimTreeNode* node, unsigned int stateCRC,
                                 unsigned short flags);
/// Starts a blend of the node (scope BANIMTREEBLEND_NODE) or of every node below it (CHILDREN);
/// a negative startBlend keeps the current weight; blendTime 0 changes at once.
void baAnimTreeSetNodeBlend(_TBAnimTreeNode* node, float blendTarget, float blendTime, float startBlend, unsigned int scope);
void baAnimTreeSetNodeBlendOutTime(_TBAnimTreeNode* node, float seconds);
/// 1.0 plays at the segment's own rate.
void baAnimTreeSetNodeAnimSpeed(_TBAnimTreeNode* node, float segDelta);
/// segPos a fraction, or seconds when absolute is non-zero.
void baAnimTreeSetNodeAnimPosition(_TBAnimTreeNode* node, float segPos, unsigned char absolute);
void baAnimTreeSetNodeCallback(_TBAnimTreeNode* node, TBAnimTreeCallback callback, void* context, unsigned char callbackFlags);
/// The weight of one actor node (negative: inherit from the parent actor node), by scope.
void baAnimTreeSetActorNodeBlend(_TBAnimTreeNode* node, _TBActorNodeInstance* nodeInstance, float weight, unsigned int scope);
/// The first node (pre-order from start, NULL: the root) playing a segment of that CRC or holding that
/// state; NULL when none.
_TBAnimTreeNode* baAnimTreeFindNode(_TBActorInstance* instance, unsigned int crc, _TBAnimTreeNode* start);

// Internals (the update and the tests use them).
_TBAnimTreeNode* bGetNextFreeTreeNode(_TBActorInstance* instance, signed char forceWeightsPriority);
void bAnimTreeAttachNode(_TBAnimTreeNode* node, _TBAnimTreeNode* parent);
void bAnimTreeMoveNode(_TBAnimTreeNode* node, _TBAnimTreeNode* newParent);
void bAnimTreeReplaceNode(_TBActorInstance* instance, _TBAnimTreeNode* oldNode, _TBAnimTreeNode* newNode);
void bResortAnimTree(_TBAnimTreeNode* parent);
int animTreeCompare(const void* a, const void* b);
/// The children of node in ring order into list (at most BANIMTREE_MAX_CHILDREN); their number.
int bAnimTreeGatherChildren(_TBAnimTreeNode* node, _TBAnimTreeNode** list);
/// Calls the node's callback for reason when its flags ask for it; the result is OR-ed into the
/// instance's callbackResult.
void bAnimTreeReport(_TBActorInstance* instance, _TBAnimTreeNode* node, int reason);
/// The number of actor nodes (pose records) of a tree instance.
int bAnimTreeNodeCount(const _TBActorInstance* instance);
/// The node's key hints: one (position, orientation) pair per actor node.
unsigned short* bAnimTreeKeyHints(const _TBActorInstance* instance, _TBAnimTreeNode* node);

// --- Update and blending --------------------------------------------------------------------------

void bUpdateAnimTree(_TBActorInstance* instance, float timeDelta);
void bUpdateAnimTreeHierarchy(_TBActorInstance* instance, float timeDelta, _TBAnimTreeNode* node);
void bUpdateAnimTree_NodeType_PlayAnim(_TBActorInstance* instance, float timeDelta, _TBAnimTreeNode* node);
void bUpdateAnimTree_NodeType_State(_TBActorInstance* instance, float timeDelta, _TBAnimTreeNode* node);
void bEvaluateAnimTreeAnimNode(_TBActorInstance* instance, _TBAnimTreeNode* node, int frame);
void bEvaluateAnimTreeAnimNodeNoScale(_TBActorInstance* instance, _TBAnimTreeNode* node, int frame);
void bEvaluateAnimTreeAnimNodeOffscreen(_TBActorInstance* instance, _TBAnimTreeNode* node, int frame);
void bBlendSingleAnimNode(_TBActorInstance* instance, _TBAnimTreeNode* node, _TBAnimTreeNode* child);
void bBlendAnimNodeChildren(_TBActorInstance* instance, _TBAnimTreeNode* node, int fastBlend);
void bBlendAnimNodeChildrenHierarchy(_TBActorInstance* instance, _TBAnimTreeNode* node, _TBActorNodeInstance* nodeInstance,
                                     TBBlendDataWeights* weights, unsigned char* flags, int fastBlend);
void bBlendAnimNodeChildrenOffscreen(_TBActorInstance* instance, _TBAnimTreeNode* node);
/// Fires the events of every node of the segment's actor keyed between the two frames (rounded to
/// whole frames; the smaller included, the larger excluded).
void PlayAnimTreeEvents(_TBActorInstance* instance, _TBActor* animActor, _TBActorAnimSegment* segment, int oldFrame,
                        int newFrame);
