// Collision spaces: the broad phase. Every object that takes part in collision has a collision node
// (bounding sphere, optional box or plane, motion, flags, group masks) in a space that is either one
// flat ring (LIST) or rings of rings in which a parent bounds its children (TREE). The space prunes
// by groups, spheres, boxes and planes and calls its owner back for the pairs, ray hits and node
// contacts that remain. These are run-time structures only; their links are plain pointers.
#pragma once
#include "bCollision/colPrims.h"

class CFWorldNodeCollisionNode;
struct _TBCollisionSpace;

enum EBCollisionSpaceType {
  BCOLLSPACETYPE_LIST = 0,
  BCOLLSPACETYPE_TREE = 1,
  BCOLLSPACETYPE_GRIDXZ = 2,  ///< declared; nothing places, walks or checks its nodes
  BCOLLSPACETYPES = 3,
};

// Node flags.
#define BCOLLNODE_MOVABLE 0x1
#define BCOLLNODE_SWEPT 0x2
#define BCOLLNODE_NOSELFTEST 0x4
#define BCOLLNODE_NOBOUNDSCHECK 0x8
#define BCOLLNODE_NOBODY 0x10
#define BCOLLNODE_SWEPTCHECKED 0x20
#define BCOLLNODE_AUTOBOUNDS 0x40
#define BCOLLNODE_EXCLUDED 0x80
#define BCOLLNODE_NOSIBLINGTEST 0x100
#define BCOLLNODE_NORINGTEST 0x200
#define BCOLLNODE_OWNBOX 0x400
#define BCOLLNODE_AUTOGROUPS 0x800
#define BCOLLNODE_WHOLEVSCHILDREN 0x1000
#define BCOLLNODE_CALLERSTORAGE 0x80000000u

// Space flags.
#define BCOLLSPACE_STATICPARENT 0x1
#define BCOLLSPACE_NOSWEPT 0x2
/// The space lives in caller storage and is not freed on delete.
#define BCOLLSPACE_CALLERSTORAGE 0x80000000u

/// The radius that marks an unbounded node (a plane).
#define BCOLLNODE_UNBOUNDED_RADIUS 1e18f

struct _TBCollisionNode;

/// A ring head: the first four fields of a node, so that heads and nodes are walked alike.
struct TBCollisionNodeDummyHead {
  _TBCollisionNode* spacePrev;
  _TBCollisionNode* spaceNext;
  _TBCollisionNode* spaceChild;
  _TBCollisionNode* spaceParent;
};

struct _TBCollisionNode {
  _TBCollisionNode* spacePrev;
  _TBCollisionNode* spaceNext;   ///< NULL: in no ring
  _TBCollisionNode* spaceChild;  ///< the head of the child ring (the node's dummyChildArea), or NULL
  _TBCollisionNode* spaceParent;
  _TBCollisionSpace* space;
  union {
    struct _TBBody* body;
    void* bodyVoid;
  };
  _TBCollisionAABox* aaBoundingBox;
  _TBCollisionPlane* plane;
  int flags;
  int noofBodies;  ///< nodes with a body in the subtree, itself included
  CFWorldNodeCollisionNode* feCollisionNode;
  _TBCollisionNode* storedParent;
  TBVector position;
  TBVector motion;
  TBVector nextPosition;
  float radius;
  float distance;
  int collisionGroups;
  int excludeGroups;
  TBCollisionNodeDummyHead dummyChildArea;
};

struct _TBCollisionSpaceGridBucket {
  _TBCollisionNode* node;
};
struct _TBCollisionSpaceGridXZ {
  float min_x, max_x, min_z, max_z, res_x, res_z;
  int max_buckets;
  _TBCollisionSpaceGridBucket* grid;
  _TBCollisionSpaceGridBucket* buckets;
};

struct _TBCollisionSpace {
  EBCollisionSpaceType type;
  int flags;
  _TBCollisionNode* head;  ///< the top ring's head, stored right behind the space
  union {
    void* parms;
    _TBCollisionSpaceGridXZ* gridXZ;
  };
  _TBCollisionNode* staticParent;
  int noofNodes;
  TBCollisionNodeDummyHead removedNodesHead;
  _TBCollisionNode noCollisionNode;
};

/// Storage for a space in caller memory: the space and its top-ring head.
struct _TBCollisionSpaceStorage {
  _TBCollisionSpace space;
  _TBCollisionNode head;
};

/// The ray of a ray check.
struct _TBCollRay {
  TBVector start;
  TBVector unitDir;  ///< w: the ray's current length
  TBVector invDir;   ///< per axis 1 / the whole displacement, 0 where it is 0
  int collisionGroups, excludeGroups;
  float shortenFactor;
  _TBCollisionAABox aabox;
};

typedef void (*TBCollSpaceVisitor)(_TBCollisionSpace* space, _TBCollisionNode* node, void* context);
/// -1 stops the check, 0 accepts nothing below the pair, anything else descends.
typedef int (*TBCollSpacePairCallback)(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* node2,
                                       void* context);
/// -1 stops the check, 0 neither counts nor descends, anything else counts one hit and descends.
typedef int (*TBCollSpaceRayCallback)(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollRay* ray,
                                      void* context);

// --- Spaces ---
/// A space in caller storage (a _TBCollisionSpaceStorage) or, with NULL, in a new heap block; NULL when
/// the heap has no room.
_TBCollisionSpace* bCollisionSpaceCreate(_TBCollisionSpace* space, EBCollisionSpaceType type, int flags, void* parms);
/// Detaches every node (they stay with their owners), frees the static parent and the space's block.
void bCollisionSpaceDelete(_TBCollisionSpace* space);
void bCollisionSpaceTraverse(_TBCollisionSpace* space, TBCollSpaceVisitor visitor, void* context, int flagCheck,
                             int noDisable, int noEmptyBranches);
void bCollSpaceTraverseTreeTopDown(_TBCollisionSpace* space, _TBCollisionNode* list, TBCollSpaceVisitor visitor,
                                   void* context, int flagCheck, int noDisabled, int noEmptyBranches);
void bCollSpaceTraverseTreeBottomUp(_TBCollisionSpace* space, _TBCollisionNode* list, TBCollSpaceVisitor visitor,
                                    void* context, int flagCheck, int noDisabled, int noEmptyBranches);
/// Recomputes every grouping node's bounds and groups from its children, bottom-up.
void bCollisionSpaceAutoUpdate(_TBCollisionSpace* space);
/// The pairs that may touch, through the callback; -1 when a callback stopped it, else 0.
int bCollisionSpaceCheck(_TBCollisionSpace* space, TBCollSpacePairCallback callback, void* context);
/// The nodes the ray may hit; the number of hits counted (a TREE space: -1 when stopped).
int bCollisionSpaceCheckRay(_TBCollisionSpace* space, _TBCollRay* ray, TBCollSpaceRayCallback callback, void* context);
/// The nodes one node (in the space or not) may touch. Returns 0.
int bCollisionSpaceCheckNode(_TBCollisionSpace* space, _TBCollisionNode* node, TBCollSpacePairCallback callback,
                             void* context);

// --- Nodes ---
/// A node in caller storage or, with NULL, in a new heap block (with a private box under
/// BCOLLNODE_AUTOBOUNDS or BCOLLNODE_OWNBOX when no box is given); NULL when the heap has no room.
_TBCollisionNode* bcCollisionNodeInit(_TBCollisionNode* node, int flags, void* userBodyContext,
                                      _TBCollisionAABox* aaBoundingBox);
void bcCollisionNodeDelete(_TBCollisionNode* node);
void bcCollisionNodeSetFlags(_TBCollisionNode* node, int flagMask, int newStatesIn);
void bcCollisionNodeSetCollisionGroups(_TBCollisionNode* node, int groupMask, int groups, int excludeMask, int exclude,
                                       int updateParents, int recurseChildren);
void bcCollisionNodeSetBounds(_TBCollisionNode* node, float radius, _TBCollisionAABox* aabox,
                              _TBCollisionPlane* plane);
void bcCollisionNodePosition(_TBCollisionNode* node, const float* pos, const float* motion, float distance);
void bcCollisionNodeAdd(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* parent);
void bcCollisionNodeRemove(_TBCollisionSpace* space, _TBCollisionNode* node, int withChildren);
void bcCollisionNodeMove(_TBCollisionNode* node, _TBCollisionNode* parent);
void bcCollisionNodeMoveToNoCollisionArea(_TBCollisionNode* node);
void bcCollisionNodeReturnFromNoCollisionArea(_TBCollisionNode* node);
/// flagsVoid points at an int: 1 bounds, 2 groups, 4 go on to the parent.
void bCollisionNodeAutoUpdate(_TBCollisionSpace* space, _TBCollisionNode* node, void* flagsVoid);

// --- Bounds checks: 1 when the exact test may find contact ---
int bCollisionSpaceBoundsCheck(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* node2);
int bCollisionSpacePlaneBoundsCheck(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* planeNode);
int bCollisionSpaceRayBoundsCheck(const _TBCollisionNode* node, const _TBCollRay* ray);
int bcFastRayAABoxCheck(const _TBCollRay* ray, const _TBCollisionAABox* aabox);
int bcFastRaySphereCheck(const _TBCollRay* ray, const float* centre, float radiusSquared);
