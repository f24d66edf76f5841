// Actor instances: creation (node instances in depth-first order with their rest pose), release,
// the preparations that turn poses into matrices (full, fast, the spring step and the single node),
// the drawing entry point and the render-mode and node-flag setters.
#include <math.h>
#include <string.h>

#include "bActor/actor.h"
#include "bActor/actorSoftSkin.h"
#include "bActor/actorMorph.h"
#include "bActor/animTree.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"

namespace {

// Builds instances of an actor, poses them and hands them to the drawing code. The node instances
// sit in one depth-first array, linked both as a flat list (nextInList) and as circular sibling
// rings (next, prev, children). Because a parent stands before its children, one walk of the flat
// list finds the parent's matrix ready. A frame runs from the outside in: the object matrix and
// visibility, then the inverse if it is stale, then morph targets, then the nodes. The fast node
// pass drops scale and adds springs; the full pass handles scale. Nodes under the motion bone are
// placed as if directly under the object.
const unsigned short kActorHeapFlags = 0x2002;
const int kPaletteEntryBytes = 196;

/// X followed by Y: a point is carried by x first, then by y.
inline void Follow(TBMatrix dest, const TBMatrix x, const TBMatrix y) { bmGCMatMultiply44(dest, y, x); }

/// The local matrix of a pose: rotation of q, translation p (no scale).
inline void Local(TBMatrix dest, const float* q, const float* p) {
  TBMatrix r;
  bmVanillaQuatToMatrix(r, q);
  bmVanillaMatTransOr(dest, p[0], p[1], p[2], r);
}

// Each channel is chosen separately: evaluated from the segment's keys when the node has a key
// array, else set to a neutral value (zero position, unit scale, identity rotation). A key array
// with a count of zero writes nothing, so that channel keeps what the node instance already held.
void RestPose(_TBActorNodeInstance* ni, _TBActorNode* node, _TBActorAnimSegment* first, int firstFrame) {
  _TBAnimState& s = ni->animState;
  const _TBActorAnimNode* rec = nullptr;
  // A segment may cover fewer nodes than the actor: with noofNodes 20, node index 20 gets no
  // record and takes the neutral pose.
  if (first && node->nodeIndex < first->noofNodes) rec = first->animNode[node->nodeIndex];
  // A one-key track is evaluated at its key's own time, so it always yields its key.
  auto time3 = [&](int n, const _TBAnimKey3* k) { return n == 1 ? k[0].time * 1024 : firstFrame; };
  if (rec && rec->positionKeys) {
    if (rec->noofPositionKeys)
      bEvalAnimTrack3(s.position, &node->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys,
                      time3(rec->noofPositionKeys, rec->positionKeys));
  } else {
    s.position[0] = s.position[1] = s.position[2] = 0.0f;
  }
  if (rec && rec->scaleKeys) {
    if (rec->noofScaleKeys)
      bEvalAnimTrack3(s.scale, &node->scaleQuantisationNode, rec->noofScaleKeys, rec->scaleKeys,
                      time3(rec->noofScaleKeys, rec->scaleKeys));
  } else {
    s.scale[0] = s.scale[1] = s.scale[2] = 1.0f;
  }
  if (rec && rec->orientationKeys) {
    if (rec->noofOrientationKeys)
      bEvalAnimTrack4(s.orientation, &node->orientationQuantisationNode, rec->noofOrientationKeys,
                      rec->orientationKeys,
                      rec->noofOrientationKeys == 1 ? rec->orientationKeys[0].time * 1024 : firstFrame);
  } else {
    s.orientation[0] = s.orientation[1] = s.orientation[2] = 0.0f;
    s.orientation[3] = 1.0f;
  }
}

}  // namespace

// Fills one sibling ring, recursing into children, and returns the first slot after everything it
// filled. For a root A with children B and C, A takes slot 0, the recursion puts B in 1 and C in 2
// and returns 3. The caller must provide enough slots and have set
// actorInstance->rootNodeInstance, since indices are counted from it.
_TBActorNodeInstance* InitActorNodeInstances(_TBActorNode* rootNode, _TBActorNodeInstance* rootInstance,
                                             _TBActorNodeInstance* parentInstance, _TBActorInstance* actorInstance) {
  _TBActorNodeInstance* const base = actorInstance->rootNodeInstance;
  int firstFrame = 0;
  _TBActorAnimSegment* first = baGetFirstFrame(actorInstance->actor, &firstFrame);
  _TBActorNodeInstance* slot = rootInstance;
  _TBActorNode* node = rootNode;
  for (;;) {
    _TBActorNodeInstance* ni = slot;
    ni->flags = node->flags;
    // These two bits drive bPrepActorNodeMorphTargetList: 0x200 makes it visit the node, 0x800
    // makes it pass 2 as the last argument instead of 0.
    if (node->morphTargetData && (node->morphTargetData->flags & 2)) ni->flags |= 0x200 | 0x800;
    ni->noofNodes = CountActorNodesFromNode(node);
    ni->actorNode = node;
    ni->animNode = node->nodeIndex;
    ni->parent = parentInstance;
    ni->crc = node->crc;
    ni->nodeIndex = (u16)(ni - base);
    // Zero stands both for "no parent" and for "child of node 0", so test the parent pointer to
    // tell a root from a child.
    ni->parentNodeIndex = parentInstance ? (u16)(parentInstance - base) : 0;
    memcpy(ni->referenceMatrix, bIdentityMatrix, sizeof(TBMatrix));
    memcpy(ni->nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
    memcpy(ni->inheritedXForm, bIdentityMatrix, sizeof(TBMatrix));
    ni->context.i = 0;
    ni->controller = nullptr;
    _TBActorNodeInstance* after = ni + 1;
    // The last node's link points one past the array until bInitActorInstance cuts it.
    ni->nextInList = ni + 1;
    if (node->children) {
      ni->children = ni + 1;
      after = InitActorNodeInstances(node->children, ni + 1, ni, actorInstance);
    } else {
      ni->children = nullptr;
    }
    RestPose(ni, node, first, firstFrame);
    node = node->next;
    // Node rings are circular, so coming back to the first sibling ends the level and closes the
    // instance ring in the same way.
    if (node == rootNode) {
      ni->next = rootInstance;
      rootInstance->prev = ni;
      return after;
    }
    // The next sibling starts where this node's subtree ended. Its prev can be written before the
    // slot is filled, because filling a slot leaves prev alone.
    ni->next = after;
    after->prev = ni;
    slot = after;
  }
}

// Works in the caller's storage or, when given NULL, allocates the record. The caller's storage is
// wiped, so it must not still own blocks from an earlier use. Returns NULL on bad arguments or
// when an allocation fails.
_TBActorInstance* bInitActorInstance(_TBActorInstance* actorInstance, _TBActor* actor, int queueSize, unsigned int flags,
                                     const char* file, int line) {
  // The queue size is stored in a u8, hence the upper limit of 255.
  if (!actor || !actor->rootNode || queueSize < 0 || queueSize > 255) {
    bkPrintf("bInitActorInstance: no instance of %s actor with a queue of %d\n", actor ? "a node-less" : "no", queueSize);
    return nullptr;
  }
  const bool tree = (flags & BACTORINSTFLAG_ANIMTREE) != 0;
  if (tree && queueSize > BANIMTREE_MAX_POOL) {
    bkPrintf("bInitActorInstance: an animation tree holds at most %d nodes, not %d\n", BANIMTREE_MAX_POOL, queueSize);
    return nullptr;
  }
  const unsigned int palette = actor->matrixPaletteSize * kPaletteEntryBytes;
  // Rounded up to 64 so that a palette placed behind the record keeps the block's alignment: 1000
  // bytes would become 1024.
  const unsigned int record = (sizeof(_TBActorInstance) + 63) & ~63u;
  void* allocated = nullptr;
  if (!actorInstance) {
    allocated = bkHeapAllocEx(record + palette, "File", 0, kActorHeapFlags, nullptr, 64);
    if (!allocated) return nullptr;
    actorInstance = (_TBActorInstance*)allocated;
    memset((void*)actorInstance, 0, sizeof *actorInstance);
    // Marks record and palette as one block; baFreeActorInstance reads this to decide what to
    // free.
    actorInstance->flags = BACTORINSTFLAG_ALLOCATED;
    actorInstance->matrixPalette = palette ? (float*)((u8*)allocated + record) : nullptr;
  } else {
    memset((void*)actorInstance, 0, sizeof *actorInstance);
    if (palette) {
      actorInstance->matrixPalette = (float*)bkHeapAllocEx(palette, "File", 0, kActorHeapFlags, nullptr, 64);
      if (!actorInstance->matrixPalette) return nullptr;
    }
  }
  _TBActorInstance* in = actorInstance;
  // After the memset only the non-zero defaults need writing: w components, unit scale, identity
  // rotation and identity matrices.
  in->position[3] = 1.0f;
  in->scale[0] = in->scale[1] = in->scale[2] = in->scale[3] = 1.0f;
  in->orientation[3] = 1.0f;
  memcpy(in->orientationMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(in->objectToWorld, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(in->objectToWorldNoScale, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(in->worldToObject, bIdentityMatrix, sizeof(TBMatrix));
  in->motionVector[3] = 1.0f;
  in->motionOrientation[3] = 1.0f;
  in->boundsMin[0] = actor->xMin, in->boundsMin[1] = actor->yMin, in->boundsMin[2] = actor->zMin;
  in->boundsMax[0] = actor->xMax, in->boundsMax[1] = actor->yMax, in->boundsMax[2] = actor->zMax;
  in->actor = actor;
  in->queueSize = (u8)queueSize;
  in->lastQueue = 255;
  const unsigned int n = CountActorNodes(actor->rootNode);
  const unsigned int nodesBytes = n * (unsigned)sizeof(_TBActorNodeInstance);
  const int noScale = (flags & BACTORINSTFLAG_NOSCALE) ? 1 : 0;
  // Node instances and the queue or tree pool share one block, with the nodes first. Freeing
  // rootNodeInstance therefore releases both.
  const unsigned int block =
      nodesBytes + (tree ? bAnimTreePoolBytes((int)n, queueSize, noScale)
                         : (unsigned)queueSize * (unsigned)sizeof(_TBQueuedAnim));
  in->rootNodeInstance = (_TBActorNodeInstance*)bkHeapCallocEx(block, 0, file, line, kActorHeapFlags, nullptr, 64);
  if (!in->rootNodeInstance) {
    // A record allocated here already contains its palette, so one call frees both; with the
    // caller's record only the palette is ours to free.
    if (allocated)
      bkHeapFree(allocated);
    else
      bkHeapFree(in->matrixPalette);
    return nullptr;
  }
  // Must follow the assignment of rootNodeInstance, and must come before the motion bone search,
  // which compares the CRCs filled in here.
  InitActorNodeInstances(actor->rootNode, in->rootNodeInstance, nullptr, in);
  if (tree) {
    in->flags |= BACTORINSTFLAG_ANIMTREE;
    if (noScale) in->flags |= BACTORINSTFLAG_NOSCALE;
    u8* pool = (u8*)(in->rootNodeInstance + n);
    // The pool holds the tree nodes, then the animation states, then the rest, with the first two
    // sizes rounded up to 32. For 5 nodes and a queue of 3 with scale, the states need 5 * 3 * 48
    // = 720 bytes, rounded to 736. bAnimTreePoolBytes has to allow for this same layout.
    const unsigned entries = ((unsigned)queueSize * (unsigned)sizeof(_TBAnimTreeNode) + 31u) & ~31u;
    const unsigned states = ((unsigned)n * (unsigned)queueSize * (noScale ? 32u : 48u) + 31u) & ~31u;
    InitActorAnimTree(in, (_TBAnimTreeNode*)pool, (_TBAnimTreeAnimState*)(pool + entries), pool + entries + states, (int)n);
    in->animQueue = nullptr;
  } else {
    in->animQueue = queueSize ? (_TBQueuedAnim*)(in->rootNodeInstance + n) : nullptr;
  }
  // Ends the flat list; the walks over the whole instance stop at this NULL.
  in->rootNodeInstance[n - 1].nextInList = nullptr;
  in->motionBone = baFindNode(in->rootNodeInstance, "motion");
  if (in->motionBone) in->motionBone->flags |= BNODEINSTFLAG_MOTIONBONE;
  in->renderMode[0] = BACTRENDERMODE_NORMAL;
  in->renderMode[1] = in->renderMode[2] = BACTRENDERMODE_NONE;
  in->alpha = 255;
  // PLAIN and NOSCALE together select the fast node pass in bPrepActorInstance_NodeList.
  in->flags |= BACTORINSTFLAG_PLAIN;
  if (flags & BACTORINSTFLAG_NOSCALE) in->flags |= BACTORINSTFLAG_NOSCALE;
  return in;
}

// The node block goes first, while the record holding its pointer still exists. For a record in
// the caller's storage the palette is freed separately and both pointers are cleared; the storage
// itself stays with the caller.
void baFreeActorInstance(_TBActorInstance* actorInstance) {
  if (!actorInstance) return;
  bkHeapFree(actorInstance->rootNodeInstance);
  actorInstance->rootNodeInstance = nullptr;
  if (actorInstance->flags & BACTORINSTFLAG_ALLOCATED) {
    bkHeapFree(actorInstance);
    return;
  }
  bkHeapFree(actorInstance->matrixPalette);
  actorInstance->matrixPalette = nullptr;
}

// --- Preparation -------------------------------------------------------------------------------------------

void bPrepActorInstance_Position(_TBActorInstance* in) {
  TBMatrix r;
  bmVanillaQuatToMatrix(r, in->orientation);
  // Without scale only objectToWorld is written and objectToWorldNoScale is left as it was. With
  // scale, the unscaled matrix is built first because the scaled one is derived from it.
  if (in->flags & BACTORINSTFLAG_NOSCALE) {
    bmVanillaMatTransOr(in->objectToWorld, in->position[0], in->position[1], in->position[2], r);
  } else {
    bmVanillaMatTransOr(in->objectToWorldNoScale, in->position[0], in->position[1], in->position[2], r);
    bmVanillaMatPreApplyScale(in->objectToWorld, in->objectToWorldNoScale, in->scale);
  }
  // The object has been placed anew, so worldToObject is stale. It is recomputed only when
  // bPrepActorInstance_NodeList next runs.
  in->flags &= ~BACTORINSTFLAG_INVVALID;
}

namespace {

inline bool IsSoftBone(const _TBActorNodeInstance* n) {
  return n->actorNode && n->actorNode->type == BACTORNODETYPE_SOFTBONE;
}

/// The node instances a walk from root covers: the whole list from the instance's first node (every
/// ring of the root, siblings included), else the root's own subtree.
_TBActorNodeInstance* WalkEnd(_TBActorNodeInstance* root, _TBActorInstance* in) {
  // NULL means "to the end of the list". For a subtree root at index 4 with noofNodes 3, the walk
  // covers 4, 5 and 6 and stops at 7.
  if (root == in->rootNodeInstance) return nullptr;
  _TBActorNodeInstance* end = root;
  for (u32 i = 0; i < root->noofNodes && end; ++i) end = end->nextInList;
  return end;
}

}  // namespace

// The pass that honours scale. Each node gets two matrices: nodeToLocalWorld with its own scale,
// and inheritedXForm without it for its children. A parent's scale thus moves its direct
// children's offsets but does not resize them: under a parent scaled by 2, a child at (1, 0, 0)
// with an identity reference matrix lands at (2, 0, 0) and keeps its own size.
void bPrepActorNodeList(_TBActorNodeInstance* root, _TBActorInstance* in) {
  const bool override = (in->flags & BACTORINSTFLAG_OVERRIDELOCKS) != 0;
  _TBActorNodeInstance* const end = WalkEnd(root, in);
  for (_TBActorNodeInstance* n = root; n && n != end; n = n->nextInList) {
    // An external node keeps the matrices it has, and its children still build on its
    // inheritedXForm. The override flag poses it like the others.
    if ((n->flags & BNODEINSTFLAG_EXTERNAL) && !override) continue;
    const TBMatrix* m = &bIdentityMatrix;
    float s[3] = {1.0f, 1.0f, 1.0f};
    // Roots and children of the motion bone start from identity and unit scale.
    if (n->parent && n->parent != in->motionBone) {
      m = &n->parent->inheritedXForm;
      s[0] = n->parent->animState.scale[0], s[1] = n->parent->animState.scale[1], s[2] = n->parent->animState.scale[2];
    }
    TBMatrix q, r;
    bmVanillaQuatToMatrix(q, n->animState.orientation);
    // The reference matrix acts before the pose rotation; its translation row is added to the
    // position below.
    Follow(r, n->referenceMatrix, q);
    const float t[3] = {(n->animState.position[0] + n->referenceMatrix[3][0]) * s[0],
                        (n->animState.position[1] + n->referenceMatrix[3][1]) * s[1],
                        (n->animState.position[2] + n->referenceMatrix[3][2]) * s[2]};
    TBMatrix local;
    bmVanillaMatTransOrScale(local, t[0], t[1], t[2], r, n->animState.scale[0], n->animState.scale[1],
                             n->animState.scale[2]);
    Follow(n->nodeToLocalWorld, local, *m);
    if (IsSoftBone(n)) bSetMatrixPaletteEntry(in, n);
    // Identity here keeps the motion bone's own movement out of what is handed down.
    if (n == in->motionBone) {
      memcpy(n->inheritedXForm, bIdentityMatrix, sizeof(TBMatrix));
    } else {
      TBMatrix plain;
      bmVanillaMatTransOr(plain, t[0], t[1], t[2], r);
      Follow(n->inheritedXForm, plain, *m);
    }
  }
}

// The pass without scale: node scales and reference matrices are ignored, so a parent's
// nodeToLocalWorld can serve its children directly. Spring nodes wait for a second walk, because
// they need their parent's finished matrix and may turn that parent.
void bFastPrepActorNodeList(_TBActorNodeInstance* root, _TBActorInstance* in) {
  const bool override = (in->flags & BACTORINSTFLAG_OVERRIDELOCKS) != 0;
  auto active = [&](const _TBActorNodeInstance* n) {
    return override || !(n->flags & (BNODEINSTFLAG_EXTERNAL | BNODEINSTFLAG_SPRING));
  };
  u32 gathered = 0;
  _TBActorNodeInstance* const end = WalkEnd(root, in);
  for (_TBActorNodeInstance* n = root; n && n != end; n = n->nextInList) {
    // Collecting the flags of all walked nodes lets the second walk be skipped when none of them
    // is a spring.
    gathered |= n->flags;
    if (!active(n)) continue;
    TBMatrix local;
    Local(local, n->animState.orientation, n->animState.position);
    // Nodes under the motion bone hang directly under the object.
    if (!n->parent || n->parent == in->motionBone)
      memcpy(n->nodeToLocalWorld, local, sizeof(TBMatrix));
    else
      Follow(n->nodeToLocalWorld, local, n->parent->nodeToLocalWorld);
    if (IsSoftBone(n)) bSetMatrixPaletteEntry(in, n);
  }
  if (!(gathered & BNODEINSTFLAG_SPRING)) return;
  // A longer frame takes two spring steps: a delta of 0.033 gives 2, while 0.016 or exactly 0.025
  // gives 1.
  const int steps = in->timeDeltaLast > 0.025f ? 2 : 1;
  for (_TBActorNodeInstance* n = root->nextInList; n && n != end; n = n->nextInList)
    if (n->flags & BNODEINSTFLAG_SPRING) bFastPrepActorNodeWithPhysics(n, in, steps);
}

namespace {

// An approximate root: halving the float's bit pattern gives a first guess, and one Newton step
// refines it. For 4 the guess is about 1.977 and the result about 2.0001. Zero and negative input
// return 0 before the division.
float FastSqrt(float x) {
  if (x <= 0.0f) return 0.0f;
  u32 bits;
  memcpy(&bits, &x, 4);
  bits = 0x1FBD1DF5u + (bits >> 1);
  float y;
  memcpy(&y, &bits, 4);
  return 0.5f * (y + x / y);
}

// d must not overlap a or b, since it is written while they are still being read.
inline void Cross(float* d, const float* a, const float* b) {
  d[0] = a[1] * b[2] - a[2] * b[1];
  d[1] = a[2] * b[0] - a[0] * b[2];
  d[2] = a[0] * b[1] - a[1] * b[0];
}

inline float Len(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Moves a node's point towards its animated place like a spring, in world space. For such a node
// referenceMatrix is not a transform: row 0 holds the point, row 2 its velocity, and row 3
// damping, stiffness and stretch. Point and velocity carry over from frame to frame.
// in->worldToObject must be up to date, and the parent's matrix already built.
void bFastPrepActorNodeWithPhysics(_TBActorNodeInstance* node, _TBActorInstance* in, int steps) {
  _TBActorNodeInstance* parent = node->parent;
  if (!parent) return;
  float* point = node->referenceMatrix[0];
  float* velocity = node->referenceMatrix[2];
  const float damping = node->referenceMatrix[3][0], stiffness = node->referenceMatrix[3][1],
              stretch = node->referenceMatrix[3][2];
  TBMatrix local, w, wp;
  Local(local, node->animState.orientation, node->animState.position);
  Follow(node->nodeToLocalWorld, local, parent->nodeToLocalWorld);
  Follow(w, node->nodeToLocalWorld, in->objectToWorld);
  Follow(wp, parent->nodeToLocalWorld, in->objectToWorld);
  const float target[3] = {w[3][0], w[3][1], w[3][2]};
  const float pp[3] = {wp[3][0], wp[3][1], wp[3][2]};
  const float* rest = node->animState.position;
  // The length of the rest offset: both the radius kept around the parent and the unit of the
  // stretch limit.
  const float r = FastSqrt(rest[0] * rest[0] + rest[1] * rest[1] + rest[2] * rest[2]);
  for (int step = 0; step < steps; ++step) {
    const bool last = step == steps - 1;
    float d[3], next[3];
    for (int k = 0; k < 3; ++k) {
      d[k] = target[k] - point[k];
      // Stiffness blends the velocity towards the full remaining distance. With target 10, point
      // 0, velocity 0 and stiffness 0.5, the velocity becomes 5 and the point moves to 5; damping
      // 0.1 then leaves a velocity of 4.5.
      velocity[k] = velocity[k] + (d[k] - velocity[k]) * stiffness;
    }
    // This equals the point's new place minus the target, -5 in that example. If stretch * r is 4,
    // the last step puts the point at 6 instead of 5.
    const float off[3] = {velocity[0] - d[0], velocity[1] - d[1], velocity[2] - d[2]};
    const float offLen = Len(off);
    if (last && offLen > stretch * r) {
      for (int k = 0; k < 3; ++k) next[k] = target[k] + off[k] / offLen * (stretch * r);
    } else {
      for (int k = 0; k < 3; ++k) next[k] = point[k] + velocity[k];
    }
    // The final step puts the point back at distance r from the parent, so the bone keeps its
    // length. When the point falls exactly on the parent there is no direction to use, and it
    // stays there.
    if (last) {
      const float away[3] = {next[0] - pp[0], next[1] - pp[1], next[2] - pp[2]};
      const float awayLen = Len(away);
      if (awayLen > 0.0f)
        for (int k = 0; k < 3; ++k) next[k] = pp[k] + away[k] / awayLen * r;
    }
    for (int k = 0; k < 3; ++k) {
      point[k] = next[k];
      velocity[k] *= 1.0f - damping;
    }
  }
  point[3] = 1.0f;
  float orientation[4];
  // A parent can aim at only one point, so it is turned only when the sibling ring holds just this
  // node.
  if (parent->children == node && node->next == node) {
    // The only child: its parent turns to aim at the point.
    TBMatrix inv;
    bmVanillaMatInverseNonSingular(inv, wp);
    float lp[4] = {point[0], point[1], point[2], 1.0f};
    bmGCMatMultiplyVector(inv, lp);
    float axis[4];
    Cross(axis, rest, lp);
    TBMatrix parentWorld;
    // Parallel vectors give no axis to turn about, and the parent then keeps its matrix.
    if (axis[0] != 0.0f || axis[1] != 0.0f || axis[2] != 0.0f) {
      axis[3] = bmVanillaAngleBetweenVectors(rest, lp);
      float q[4], aimed[4];
      bmVanillaRotationToQuat(q, axis);
      // The turn goes into the parent's matrix only. Its animState stays as animated, so the
      // correction does not build up over frames.
      bmVanillaQuatMultiply(aimed, q, parent->animState.orientation);
      TBMatrix plocal;
      Local(plocal, aimed, parent->animState.position);
      _TBActorNodeInstance* gp = parent->parent;
      if (gp && gp != in->motionBone)
        Follow(parent->nodeToLocalWorld, plocal, gp->nodeToLocalWorld);
      else
        memcpy(parent->nodeToLocalWorld, plocal, sizeof(TBMatrix));
      // The parent's palette entry was filled from the matrix before the turn and has to be
      // written again.
      if (IsSoftBone(parent)) bSetMatrixPaletteEntry(in, parent);
    }
    // Read after the turn, so that the node's orientation follows the aimed parent.
    Follow(parentWorld, parent->nodeToLocalWorld, in->objectToWorld);
    float pq[4], combined[4];
    bmVanillaMatrixToQuat(pq, parentWorld);
    bmVanillaQuatMultiply(combined, node->animState.orientation, pq);
    bmVanillaQuatNormApprox(orientation, combined);
  } else {
    bmVanillaMatrixToQuat(orientation, w);
  }
  TBMatrix placed;
  Local(placed, orientation, point);
  // The point is in world space while node matrices are relative to the object, hence the inverse.
  Follow(node->nodeToLocalWorld, placed, in->worldToObject);
  if (IsSoftBone(node)) bSetMatrixPaletteEntry(in, node);
}

// Poses one node, and with recurse its subtree, by the full pass's scale rule but without the
// reference matrix or the external-node test. The parent's inheritedXForm must already be current.
void bPrepActorNode(_TBActorInstance* in, _TBActorNodeInstance* n, int recurse) {
  TBMatrix r;
  bmVanillaQuatToMatrix(r, n->animState.orientation);
  const float* pos = n->animState.position;
  float p[3] = {pos[0], pos[1], pos[2]};
  TBMatrix local;
  if (n->parent) {
    for (int k = 0; k < 3; ++k) p[k] *= n->parent->animState.scale[k];
    bmVanillaMatTransOrScale(local, p[0], p[1], p[2], r, n->animState.scale[0], n->animState.scale[1], n->animState.scale[2]);
    Follow(n->nodeToLocalWorld, local, n->parent->inheritedXForm);
  } else {
    bmVanillaMatTransOrScale(n->nodeToLocalWorld, p[0], p[1], p[2], r, n->animState.scale[0], n->animState.scale[1],
                             n->animState.scale[2]);
  }
  if (IsSoftBone(n)) bSetMatrixPaletteEntry(in, n);
  // inheritedXForm serves the children, so a leaf skips it unless its flag asks for it.
  if (!n->children && !(n->flags & BNODEINSTFLAG_KEEPINHERITED)) return;
  if (n == in->motionBone) {
    memcpy(n->inheritedXForm, bIdentityMatrix, sizeof(TBMatrix));
  } else {
    TBMatrix plain;
    bmVanillaMatTransOr(plain, p[0], p[1], p[2], r);
    if (n->parent)
      Follow(n->inheritedXForm, plain, n->parent->inheritedXForm);
    else
      memcpy(n->inheritedXForm, plain, sizeof(TBMatrix));
  }
  if (recurse && n->children) {
    _TBActorNodeInstance* c = n->children;
    do {
      bPrepActorNode(in, c, 1);
      c = c->next;
    } while (c != n->children);
  }
}

void bPrepActorNodeMorphTargetList(_TBActorInstance* in) {
  for (_TBActorNodeInstance* n = in->rootNodeInstance; n; n = n->nextInList)
    if (n->flags & 0x200)
      baSetMorphTargetList(in, n, 6, n->animState.targets, n->animState.morphWeights, (n->flags & 0x800) ? 2 : 0);
}

void bPrepActorInstance_NodeList(_TBActorInstance* in) {
  // The flag means that worldToObject matches objectToWorld. This comes before the node pass
  // because the springs use the inverse.
  if (!(in->flags & BACTORINSTFLAG_INVVALID)) {
    bmVanillaMatInverseNonSingular(in->worldToObject, in->objectToWorld);
    in->flags |= BACTORINSTFLAG_INVVALID;
  }
  if (in->actor->flags & BACTORFLAG_MORPHTARGETS) bPrepActorNodeMorphTargetList(in);
  if ((in->flags & BACTORINSTFLAG_NOSCALE) && (in->flags & BACTORINSTFLAG_PLAIN))
    bFastPrepActorNodeList(in->rootNodeInstance, in);
  else
    bPrepActorNodeList(in->rootNodeInstance, in);
}

void baPrepActorInstance(_TBActorInstance* in, int flags) {
  if (!in) return;
  bPrepActorInstance_Position(in);
  // Needs the objectToWorld just built. The result is only stored; the node work depends on flags
  // alone.
  in->bbVisible = (u16)(bdTestBBVisibility(in->objectToWorld, in->boundsMin, in->boundsMax) ? 1 : 0);
  if (flags & 1) bPrepActorInstance_NodeList(in);
}

void baFastPrepActorInstance(_TBActorInstance* in, int flags) { baPrepActorInstance(in, flags); }

// --- Drawing and setters ---------------------------------------------------------------------------------

void baDrawActorInstance(_TBActorInstance* in, int alpha) {
  if (!in || !in->actor) return;
  const u32 flags = in->actor->flags;
  // With stencil shadows off, an actor is skipped unless a requested pass matches its content: bit
  // 1 solid, 2 colour-keyed, 4 alpha. An actor with only SOLID set is drawn for alpha 5 but not
  // for 4.
  if (!bStencilShadowsOn && !((alpha & 1) && (flags & BACTORFLAG_SOLID)) && !((alpha & 2) && (flags & BACTORFLAG_CKEY)) &&
      !((alpha & 4) && (flags & BACTORFLAG_ALPHA)))
    return;
  bGCLightMapTextureFixEnabled = (flags & BACTORFLAG_LIGHTMAPFIX) ? 1 : 0;
  if (flags & BACTORFLAG_SOFTSKIN)
    bDrawSoftSkin(in, alpha);
  else
    bSetupActorNodeList(in->rootNodeInstance, in, alpha);
}

int baSetActorRenderMode(_TBActorInstance* in, int stage, EBActRenderMode mode, void* parms) {
  if (!in || stage < 0 || stage > 2) return 0;
  in->renderMode[stage] = mode;
  // Only the pointer is kept, so parms must stay valid for as long as the mode is set.
  in->renderParms[stage] = parms;
  return 1;
}

namespace {

void SetFlags(_TBActorNodeInstance* n, unsigned int values, unsigned int mask, int recurse) {
  // Mask bits are cleared, then values are set, including any outside the mask: flags 5 with mask
  // 4 and values 2 gives 3.
  n->flags = (n->flags & ~mask) | values;
  if (!recurse || !n->children) return;
  _TBActorNodeInstance* c = n->children;
  do {
    SetFlags(c, values, mask, 1);
    c = c->next;
  } while (c != n->children);
}

}  // namespace

void baSetActorNodeFlags(_TBActorInstance* in, _TBActorNodeInstance* node, unsigned int flagValues,
                         unsigned int flagMask, int recurse) {
  if (node) {
    SetFlags(node, flagValues, flagMask, recurse);
    return;
  }
  // Without a node, the change goes to every root in the ring, and to the whole tree when recurse
  // is set.
  if (!in || !in->rootNodeInstance) return;
  _TBActorNodeInstance* n = in->rootNodeInstance;
  do {
    SetFlags(n, flagValues, flagMask, recurse);
    n = n->next;
  } while (n != in->rootNodeInstance);
}

// Searches depth first and returns the first match. The ring is followed until it returns to root,
// so root's siblings are searched as well as its subtree.
_TBActorNodeInstance* baFindNodeByCRC(_TBActorNodeInstance* root, unsigned int crc) {
  if (!root) return nullptr;
  _TBActorNodeInstance* node = root;
  do {
    if (node->crc == crc) return node;
    if (node->children)
      if (_TBActorNodeInstance* found = baFindNodeByCRC(node->children, crc)) return found;
    node = node->next;
  } while (node && node != root);
  return nullptr;
}

_TBActorNodeInstance* baFindNode(_TBActorNodeInstance* root, const char* name) {
  return name ? baFindNodeByCRC(root, bkStringCRC(name, 0)) : nullptr;
}
