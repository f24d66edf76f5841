// The segment, the moving point, the moving sphere, the capsules and the cylinders against a collision mesh: the primitive is moved
// into the mesh's own space when the mesh is placed, walked over its cells, its box tree or its hierarchy of child meshes,
// and the records found are moved back into the world.
#include "bCollision/collAABox.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACone.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collBox.h"
#include "bCollision/collCone.h"
#include "bCollision/collTriangle.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/colSpace.h"
#include "bCollision/collisionActor.h"

#include "bMaths/maths.h"
#include "colInternal.h"
#include "colTestInternal.h"
#include "collLineAtRest.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace bcol;

namespace {

// Either flag means the mesh's own space differs from the world's, so the primitive must go in
// through invNodeToWorld and the records must come out through nodeToWorld. With neither flag the
// callers use the world values directly and skip both steps.
inline bool Placed(const _TBCollisionMesh* mesh) {
  return (mesh->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED)) != 0;
}

/// A point of the block moved into mesh space (w = 1).
inline void MovePoint(float* dest, const TBMatrix inv, const float* src) {
  bmGCMatMultiplyVector2(dest, inv, src);
  dest[3] = 1.0f;
}

/// The block's centre and motion moved into mesh space, each only when the block has it.
void MoveCentreAndMotion(const TBMatrix inv, _TBCollisionParameters* parms, float* motion, float* centre) {
  // An output whose input is null is left unwritten. The callers therefore point the block at
  // their local motion or centre only when the original was given.
  if (parms->centreOfRotation) MovePoint(centre, inv, parms->centreOfRotation);
  if (parms->motion) {
    // A motion is a difference between two points, so the mesh's displacement must not be added to
    // it; the 3x3 part alone turns it.
    bmGCMatMultiply33Vector2(motion, inv, parms->motion);
    motion[3] = 1.0f;
  }
}

/// The block filled for a primitive against a mesh, with no records yet.
_TBCollisionParameters Block(const void* primitive, const float* motion, const float* rotation,
                             const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                             int maxCollisions) {
  // Clearing the whole block first leaves invMotion null and objectBounds zero. The bounds must
  // still be set before the block is handed to a walk.
  _TBCollisionParameters p = {};
  p.motion = motion;
  p.rotation = rotation;
  p.centreOfRotation = centreOfRotation;
  p.flags = flags;
  p.collisionInfo = collisionInfo;
  p.maxCollisions = maxCollisions;
  p.primitive = primitive;
  p.collisions = 0;
  return p;
}

/// Block's fields written in place, all but objectBounds, which the caller sets next.
void FillBlock(_TBCollisionParameters* p, const void* primitive, const float* motion, const float* rotation,
               const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  p->motion = motion;
  // The block written here may be uninitialised storage, as it is in bcCollideLineMesh, so the
  // pointer has to be cleared explicitly. A field added to the block needs a line here as well as
  // the zeroing that Block gives it.
  p->invMotion = nullptr;
  p->rotation = rotation;
  p->centreOfRotation = centreOfRotation;
  p->flags = flags;
  p->collisionInfo = collisionInfo;
  p->maxCollisions = maxCollisions;
  p->primitive = primitive;
  p->collisions = 0;
}

/// Records from `start` on, earliest first: each record in turn takes any later one that is strictly
/// earlier than it.
void SortByTime(_TBCollision* r, int n) {
  // An exchange sort for short lists. Times of 0.6, 0.2, 0.4 become 0.2, 0.6, 0.4 after the first
  // place is settled and 0.2, 0.4, 0.6 after the second. The times must have been asked for, which
  // is why the callers check BCOLLFLAG_TIME first.
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (r[j].time < r[i].time) {
        _TBCollision t;
        bCopyCollision(&t, &r[i]);
        bCopyCollision(&r[i], &r[j]);
        bCopyCollision(&r[j], &t);
      }
}

/// Runs one child mesh of a hierarchy in its own space and adds its records to the walk's; 1 stops the
/// walk once the records are full.
template <typename Prim, void (*Translate)(const TBMatrix, const TBMatrix, _TBCollisionParameters*, Prim*, float*,
                                           float*),
          int (*Test)(const Prim*, const _TBCollisionMesh*, const float*, const float*, const float*, int,
                      _TBCollision*, int)>
int ChildMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, void* context) {
  _TBCollisionParameters* parms = (_TBCollisionParameters*)context;
  // The record array is shared by all the children, and this check keeps a child from being tested
  // with no room left.
  if (parms->collisions >= parms->maxCollisions) return 1;
  TBMatrix inv;
  // The inverse is taken from the matrix the traversal hands over, which is the one the records
  // are carried back through below.
  bmVanillaMatInverseNonSingular(inv, nodeToWorld);
  Prim local;
  float motion[4], centre[4];
  // The block itself stays untouched: the primitive, motion and centre go into locals, so the next
  // child again starts from the values the walk was given.
  Translate(nodeToWorld, inv, parms, &local, motion, centre);
  const int start = parms->collisions;
  // Records are appended after those of earlier children, with only the remaining room offered.
  // With 8 allowed and 3 found, this child writes from index 3 and may add 5.
  const int n = Test(&local, mesh, parms->motion ? motion : nullptr, nullptr, parms->centreOfRotation ? centre : nullptr,
                     parms->flags, parms->collisionInfo + start, parms->maxCollisions - start);
  // Only this child's records are moved out of its space. Starting at 0 would move the records of
  // earlier children a second time.
  if (n > 0) bTranslateCollisionInfo(nodeToWorld, parms->flags, parms->collisionInfo, start, n);
  parms->collisions += n;
  return parms->collisions >= parms->maxCollisions ? 1 : 0;
}

// This and the similar forwarders below fit the Translate parameter of ChildMesh, so that one
// template serves each kind of primitive.
void TranslateLine(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                   _TBCollisionLine* line, float* motion, float* centre) {
  bTranslateLineWorldToMesh(nodeToWorld, inv, parms, line, motion, centre);
}

void TranslatePoint(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                    _TBCollisionPoint* point, float* motion, float* centre) {
  bTranslatePointWorldToMesh(nodeToWorld, inv, parms, point, motion, centre);
}

void TranslateSphere(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                     _TBCollisionSphere* sphere, float* motion, float* centre) {
  bTranslateSphereWorldToMesh(nodeToWorld, inv, parms, sphere, motion, centre);
}

void TranslateCapsule(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                      _TBCollisionCapsule* capsule, float* motion, float* centre) {
  bTranslateCapsuleWorldToMesh(nodeToWorld, inv, parms, capsule, motion, centre);
}

/// Records by decreasing penetration: for each place the first of the largest that remain.
void SortByPenetration(_TBCollision* r, int n) {
  // Finds the largest first and then exchanges once, so a place costs at most three record copies.
  // Depths of 1, 3, 2 become 3, 1, 2 and then 3, 2, 1.
  for (int i = 0; i < n - 1; i++) {
    int best = i;
    for (int j = i + 1; j < n; j++)
      if (r[j].penetration > r[best].penetration) best = j;
    if (best == i) continue;
    _TBCollision t;
    bCopyCollision(&t, &r[i]);
    bCopyCollision(&r[i], &r[best]);
    bCopyCollision(&r[best], &t);
  }
}

/// An oriented kind (base, orientation, radius, height) moved into a mesh's space: its turn followed by
/// the mesh's inverse turn.
template <typename Prim>
void TurnedIntoMesh(const TBMatrix inv, _TBCollisionParameters* parms, Prim* dest, float* motion, float* centre) {
  // The primitive is read through an untyped pointer, so the block must really hold a Prim; a
  // mismatched instantiation would compile and read the wrong fields.
  const Prim* src = (const Prim*)parms->primitive;
  MovePoint(dest->base, inv, src->base);
  TBMatrix own, turn, both;
  bmVanillaQuatToMatrix(own, src->orientation);
  memcpy(turn, inv, sizeof(TBMatrix));
  // Clearing the translation row leaves the pure turn. The displacement has already been applied
  // to the base and has no place in an orientation.
  turn[3][0] = turn[3][1] = turn[3][2] = 0.0f;
  // The product has the primitive's own turn on the right and the mesh's inverse turn on the left,
  // so the own turn acts first. Swapping the factors would give a different orientation whenever
  // the two axes differ.
  bmGCMatMultiply44(both, turn, own);
  bmVanillaMatrixToQuat(dest->orientation, both);
  // Radius and height are copied unchanged, which relies on the mesh's matrix holding a turn and a
  // displacement but no scale.
  dest->radius = src->radius;
  dest->height = src->height;
  MoveCentreAndMotion(inv, parms, motion, centre);
}

void TranslateCylinder(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                       _TBCollisionCylinder* cylinder, float* motion, float* centre) {
  bTranslateCylinderWorldToMesh(nodeToWorld, inv, parms, cylinder, motion, centre);
}

/// The upright kind as its oriented one, unturned.
template <typename Oriented, typename Upright>
void OrientedForm(Oriented* dest, const Upright* src) {
  Copy4(dest->base, src->base);
  // The identity turn makes the oriented form cover the same volume, so tests written for the
  // oriented kind can stand in for the upright one.
  Copy4(dest->orientation, bIdentityQuaternion);
  dest->radius = src->radius;
  dest->height = src->height;
}

/// Whether a segment walk over the mesh (a cell grid or a box tree) meets nothing because the segment's
/// bounds miss the mesh's box, which each walk tests before anything else. A box-tree instance may walk
/// its quick-start list ahead of that test, so it is never judged here.
bool BoundsMissMeshBox(const _TBCollisionMesh* mesh, const _TBCollisionAABox& bounds) {
  if (mesh->type == BCOLLISIONMESHTYPE_AABBTREE && (mesh->flags & BCOLLMESHFLAG_INSTANCE)) return false;
#if defined(__SSE2__)
  // The three axes at once (four-float loads: the bounds' w and the field after each corner of the
  // header are passed over).
  const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(bounds.max), _mm_loadu_ps(mesh->min)),
                                 _mm_cmplt_ps(_mm_loadu_ps(mesh->max), _mm_loadu_ps(bounds.min)));
  // The mask drops the fourth lane, whose contents are unrelated fields. Bounds ending at x = 2
  // against a mesh starting at x = 3 set bit 0 and count as a miss.
  return (_mm_movemask_ps(apart) & 7) != 0;
#else
  // This must give the same answers as the vector form above: the comparisons are strict, so boxes
  // that merely touch are not a miss and the walk goes ahead.
  for (int k = 0; k < 3; k++)
    if (bounds.max[k] < mesh->min[k] || mesh->max[k] < bounds.min[k]) return true;
  return false;
#endif
}

/// The triangles of a mesh of any kind offered to a test: cell-based and tree meshes by the triangle
/// test, a hierarchy by its nodes' visitor.
void WalkMesh(const _TBCollisionMesh* mesh, TBCollideFunc triFunc, TBCollisionHierarchyFunc visitor,
              _TBCollisionParameters* parms) {
  // Both the primitive and objectBounds in the block must already be in the mesh's space. The
  // results are left in the block, as its records and its count, and a type not listed here leaves
  // the count as it was.
  switch (mesh->type) {
    case BCOLLISIONMESHTYPE_CELLBASED:
      bCollideCellBasedMesh(mesh, nullptr, triFunc, parms);
      break;
    case BCOLLISIONMESHTYPE_AABBTREE:
      bCollideAABBMesh(mesh, nullptr, triFunc, parms);
      break;
    case BCOLLISIONMESHTYPE_HIERARCHICAL:
      // The visitor receives the block as its untyped context and has to match the primitive's
      // type, since it casts the block's primitive back to that type.
      bTraverseCollisionHierarchy((_TBCollisionMesh*)mesh, mesh->actorInstance.get(), visitor, parms);
      break;
    default:
      break;
  }
}

}  // namespace

// --- into a mesh's space ---

void bTranslateLineWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                               _TBCollisionLine* lineInMeshSpace, float* motionInMeshSpace,
                               float* centreOfRotationInMeshSpace) {
  // The world primitive is taken from the block, and the block is not redirected here. The caller
  // does that afterwards; done beforehand, the function would read its own unwritten output.
  const _TBCollisionLine* line = (const _TBCollisionLine*)parms->primitive;
  MovePoint(lineInMeshSpace->start, mInvNodeToWorld, line->start);
  MovePoint(lineInMeshSpace->end, mInvNodeToWorld, line->end);
  MoveCentreAndMotion(mInvNodeToWorld, parms, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslatePointWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                                _TBCollisionPoint* pointInMeshSpace, float* motionInMeshSpace,
                                float* centreOfRotationInMeshSpace) {
  const _TBCollisionPoint* point = (const _TBCollisionPoint*)parms->primitive;
  MovePoint(pointInMeshSpace->position, mInvNodeToWorld, point->position);
  MoveCentreAndMotion(mInvNodeToWorld, parms, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslateSphereWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                                 _TBCollisionSphere* sphereInMeshSpace, float* motionInMeshSpace,
                                 float* centreOfRotationInMeshSpace) {
  const _TBCollisionSphere* sphere = (const _TBCollisionSphere*)parms->primitive;
  *sphereInMeshSpace = *sphere;
  // The whole sphere was copied first so that the radius comes along; only its centre depends on
  // the mesh's place.
  MovePoint(sphereInMeshSpace->centre, mInvNodeToWorld, sphere->centre);
  MoveCentreAndMotion(mInvNodeToWorld, parms, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslateCapsuleWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                                  _TBCollisionCapsule* capsuleInMeshSpace, float* motionInMeshSpace,
                                  float* centreOfRotationInMeshSpace) {
  TurnedIntoMesh(mInvNodeToWorld, parms, capsuleInMeshSpace, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslateCylinderWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                                   _TBCollisionCylinder* cylInMeshSpace, float* motionInMeshSpace,
                                   float* centreOfRotationInMeshSpace) {
  TurnedIntoMesh(mInvNodeToWorld, parms, cylInMeshSpace, motionInMeshSpace, centreOfRotationInMeshSpace);
}

// --- the hierarchy visitors ---

int bCollideVoidLineCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                  void* context) {
  // Each visitor leads back to the full mesh test of its primitive, so a child is dispatched on
  // its own type and flags just as a top-level mesh is. The actor node instance is not used.
  return ChildMesh<_TBCollisionLine, TranslateLine, bcCollideLineMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidPointCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                   void* context) {
  return ChildMesh<_TBCollisionPoint, TranslatePoint, bcCollidePointMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidSphereCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                    void* context) {
  return ChildMesh<_TBCollisionSphere, TranslateSphere, bcCollideSphereMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidCapsuleCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                     void* context) {
  return ChildMesh<_TBCollisionCapsule, TranslateCapsule, bcCollideCapsuleMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidCylinderCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                      void* context) {
  return ChildMesh<_TBCollisionCylinder, TranslateCylinder, bcCollideCylinderMesh>(nodeToWorld, mesh, context);
}

int bMovingPointCollideBoundsCallback(const _TBCollisionAABox* aabox, _TBCollisionParameters* params) {
  const _TBCollisionPoint* point = (const _TBCollisionPoint*)params->primitive;
  // Describes the point's whole path as a ray: its start, the inverse motion prepared by
  // bcCollidePointMesh, and a box around both ends.
  _TBCollRay ray = {};
  Copy4(ray.start, point->position);
  if (params->invMotion) Copy4(ray.invDir, params->invMotion);
  float end[4];
  // The motion is read without a check, so this callback may be installed only when the point
  // moves.
  AddScaled(end, point->position, params->motion, 1.0f);
  BoxFromPoint(&ray.aabox, point->position);
  Widen(&ray.aabox, end);
  // The ray check's answer is turned over for the walk: a non-zero check gives 0 and a zero check
  // gives 1.
  return bcFastRayAABoxCheck(&ray, aabox) ? 0 : 1;
}

// --- the pair tests ---

int bcCollideLineMesh(const _TBCollisionLine* a, const _TBCollisionMesh* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  // The block is the segment walk's own, so that a segment at rest starts its walk without a copy.
  _TBSegmentWalk walk;
  _TBCollisionParameters& parms = walk.parms;
  FillBlock(&parms, a, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  _TBCollisionLine local;
  float localMotion[4], localCentre[4];
  const bool placed = Placed(b);
  // The local segment, motion and centre live in this function's frame and the block points at
  // them, so they must stay in scope until the walk has ended.
  if (placed) {
    bTranslateLineWorldToMesh(b->nodeToWorld, b->invNodeToWorld, &parms, &local, localMotion, localCentre);
    parms.primitive = &local;
    if (motion) parms.motion = localMotion;
    if (centreOfRotation) parms.centreOfRotation = localCentre;
  }
  if (parms.motion)
    bcLineGetBounds((const _TBCollisionLine*)parms.primitive, &parms.objectBounds, parms.motion, parms.rotation,
                    parms.centreOfRotation);
  else
    LineBoundsAtRest((const _TBCollisionLine*)parms.primitive, &parms.objectBounds);
  // Judged on the block after the move into mesh space; moving the values does not change whether
  // a motion or rotation was given.
  const bool still = !parms.motion && !parms.rotation;
  if (still && (b->type == BCOLLISIONMESHTYPE_CELLBASED || b->type == BCOLLISIONMESHTYPE_AABBTREE)) {
    // A segment that passes beside the mesh needs no walk set up.
    if (BoundsMissMeshBox(b, parms.objectBounds)) return 0;
    // A segment at rest reaches only the boxes it passes through, not all those its bounds touch.
    bSegmentWalkInit(&walk, b);
    if (b->type == BCOLLISIONMESHTYPE_CELLBASED)
      bCollideCellBasedMeshAlongSegment(b, bColPrimTriFuncList[EBCOLLISION_LINE], &walk);
    else
      bCollideAABBMeshAlongSegment(b, bColPrimTriFuncList[EBCOLLISION_LINE], &walk);
  } else {
    // Reached by a segment that moves or turns, and by a hierarchy even at rest, because the walks
    // along the segment exist here only for cells and box trees.
    WalkMesh(b, bColPrimTriFuncList[EBCOLLISION_LINE], bCollideVoidLineCellBasedMesh, &parms);
  }
  if (placed && parms.collisions > 0)
    bTranslateCollisionInfo(b->nodeToWorld, flags, collisionInfo, 0, parms.collisions);
  // Unlike the point and sphere tests, this one does not sort: the records stay in the order the
  // walk met them.
  return parms.collisions;
}

int bcCollideVerticalPointMesh(const _TBCollisionPoint* point, const _TBCollisionMesh* mesh, float motion, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  // A copy is moved, since the caller's point is const and has to stay in the world.
  _TBCollisionPoint local = *point;
  const bool placed = Placed(mesh);
  if (placed) {
    TBMatrix inv;
    bmVanillaMatInverseNonSingular(inv, mesh->nodeToWorld);
    MovePoint(local.position, inv, point->position);
  }
  // The motion is used along the mesh's own y axis without being turned. That is right only for a
  // mesh without BCOLLMESHFLAG_TURNED, which bcCollidePointMesh checks before coming here and any
  // other caller must ensure.
  const float move[4] = {0.0f, motion, 0.0f, 1.0f};
  _TBCollisionParameters parms = Block(&local, move, nullptr, nullptr, flags, collisionInfo, maxCollisions);
  float end[4];
  AddScaled(end, local.position, move, 1.0f);
  // The bounds cover the whole path, not only the start. A point at y = 5 moving by -8 gives a box
  // from y = -3 to y = 5, with no width in x and z.
  BoxFromPoint(&parms.objectBounds, local.position);
  Widen(&parms.objectBounds, end);
  parms.objectBounds.min[3] = parms.objectBounds.max[3] = 1.0f;
  // The triangle test for vertical movement is wrapped to fit the generic signature the walks call
  // through.
  TBCollideFunc vertical = (TBCollideFunc)&bcCollideEntry<_TBCollisionPoint, _TBCollisionTriangle,
                                                            bCollideFastPointTriangleMovingVertical>;
  // For a hierarchy the visitor runs bcCollidePointMesh on each child, which decides afresh
  // whether the vertical route fits that child.
  WalkMesh(mesh, vertical, bCollideVoidPointCellBasedMesh, &parms);
  if (placed && parms.collisions > 0)
    bTranslateCollisionInfo(mesh->nodeToWorld, flags, collisionInfo, 0, parms.collisions);
  if ((flags & BCOLLFLAG_TIME) && parms.collisions > 1) SortByTime(collisionInfo, parms.collisions);
  return parms.collisions;
}

int bcCollidePointMesh(const _TBCollisionPoint* a, const _TBCollisionMesh* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  // The comparison with zero is exact, so a slight sideways drift takes the general route. A
  // motion of zero length also passes and is handled as a vertical move of 0.
  if (motion && motion[0] == 0.0f && motion[2] == 0.0f && !(b->flags & BCOLLMESHFLAG_TURNED))
    return bcCollideVerticalPointMesh(a, b, motion[1], flags, collisionInfo, maxCollisions);
  _TBCollisionParameters parms =
      Block(a, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  _TBCollisionPoint local;
  float localMotion[4], localCentre[4];
  const bool placed = Placed(b);
  if (placed) {
    bTranslatePointWorldToMesh(b->nodeToWorld, b->invNodeToWorld, &parms, &local, localMotion, localCentre);
    parms.primitive = &local;
    if (motion) parms.motion = localMotion;
    if (centreOfRotation) parms.centreOfRotation = localCentre;
  }
  // The bounds are taken after the block has been pointed at the local values; taken earlier they
  // would describe the world path and select the wrong cells or boxes.
  bcPointGetBounds((const _TBCollisionPoint*)parms.primitive, &parms.objectBounds, parms.motion, parms.rotation,
                   parms.centreOfRotation);
  float invMotion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  switch (b->type) {
    case BCOLLISIONMESHTYPE_AABBTREE:
      if (parms.motion) {
        // The inverse comes from the motion in mesh space, the space the tree's boxes are in. A
        // motion of (2, 0, -4) gives (0.5, 0, -0.25): a component of zero is stored as 0 instead
        // of dividing by it.
        for (int k = 0; k < 3; k++) invMotion[k] = parms.motion[k] != 0.0f ? 1.0f / parms.motion[k] : 0.0f;
        parms.invMotion = invMotion;
      }
      // The bounds callback goes in only with a motion, because it reads both the motion and its
      // inverse. A point at rest walks the tree without one.
      bCollideAABBMesh(b, parms.motion ? bMovingPointCollideBoundsCallback : nullptr,
                       bColPrimTriFuncList[EBCOLLISION_POINT], &parms);
      break;
    case BCOLLISIONMESHTYPE_CELLBASED:
      bCollideCellBasedMesh(b, nullptr, bColPrimTriFuncList[EBCOLLISION_POINT], &parms);
      break;
    case BCOLLISIONMESHTYPE_HIERARCHICAL:
      bTraverseCollisionHierarchy((_TBCollisionMesh*)b, b->actorInstance.get(), bCollideVoidPointCellBasedMesh,
                                  &parms);
      break;
    default:
      break;
  }
  if (placed && parms.collisions > 0)
    bTranslateCollisionInfo(b->nodeToWorld, flags, collisionInfo, 0, parms.collisions);
  // The walks meet triangles in storage order, not in order of contact, so the earliest hit
  // reaches the front only here, and only when times were asked for.
  if ((flags & BCOLLFLAG_TIME) && parms.collisions > 1) SortByTime(collisionInfo, parms.collisions);
  return parms.collisions;
}

int bcCollideSphereMesh(const _TBCollisionSphere* a, const _TBCollisionMesh* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  // With no centre given the sphere turns about its own. The centre in the block is therefore
  // always set, which is why it is redirected without a check below, unlike in the point test.
  const float* ref = centreOfRotation ? centreOfRotation : a->centre;
  _TBCollisionParameters parms = Block(a, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  _TBCollisionSphere local;
  float localMotion[4], localCentre[4];
  const bool placed = Placed(b);
  if (placed) {
    bTranslateSphereWorldToMesh(b->nodeToWorld, b->invNodeToWorld, &parms, &local, localMotion, localCentre);
    parms.primitive = &local;
    if (motion) parms.motion = localMotion;
    parms.centreOfRotation = localCentre;
  }
  bcSphereGetBounds((const _TBCollisionSphere*)parms.primitive, &parms.objectBounds, parms.motion, parms.rotation,
                    parms.centreOfRotation);
  TBCollideFunc triFunc =
      (TBCollideFunc)&bcCollideEntry<_TBCollisionSphere, _TBCollisionTriangle, bcCollideSphereTriangle>;
  WalkMesh(b, triFunc, bCollideVoidSphereCellBasedMesh, &parms);
  if (placed && parms.collisions > 0)
    bTranslateCollisionInfo(b->nodeToWorld, flags, collisionInfo, 0, parms.collisions);
  // Records are put in order of time only; asking for penetration does not reorder a sphere's
  // records.
  if ((flags & BCOLLFLAG_TIME) && parms.collisions > 1) SortByTime(collisionInfo, parms.collisions);
  return parms.collisions;
}

namespace {

/// A primitive's own reference point, the default centre of its mesh tests.
inline const float* OwnRef(const _TBCollisionCapsule* p) { return p->base; }
inline const float* OwnRef(const _TBCollisionCylinder* p) { return p->base; }
inline const float* OwnRef(const _TBCollisionCone* p) { return p->base; }
inline const float* OwnRef(const _TBCollisionBox* p) { return p->position; }
// A triangle has no centre of its own in the record, so its first corner serves. The overloads let
// OrientedMesh pick the right field by type.
inline const float* OwnRef(const _TBCollisionTriangle* p) { return p->verts[0]; }

/// An oriented kind against a mesh: in the mesh's own space when the mesh is placed, deepest first with
/// BCOLLFLAG_PENETRATION.
template <typename Prim>
int OrientedMesh(const Prim* a, const _TBCollisionMesh* b, const float* motion, const float* rotation,
                 const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions,
                 void (*translate)(const TBMatrix, const TBMatrix, _TBCollisionParameters*, Prim*, float*, float*),
                 void (*bounds)(const Prim*, _TBCollisionAABox*, const float*, const float*, const float*),
                 TBCollideFunc triFunc, TBCollisionHierarchyFunc visitor, bool deepestFirst = true) {
  // The centre is settled before the block is built, so the translation always has one to move and
  // localCentre is always filled.
  _TBCollisionParameters parms =
      Block(a, motion, rotation, RefOf(centreOfRotation, OwnRef(a)), flags, collisionInfo, maxCollisions);
  Prim local;
  float localMotion[4], localCentre[4];
  const bool placed = Placed(b);
  if (placed) {
    translate(b->nodeToWorld, b->invNodeToWorld, &parms, &local, localMotion, localCentre);
    parms.primitive = &local;
    if (motion) parms.motion = localMotion;
    parms.centreOfRotation = localCentre;
  }
  // Measured on whichever primitive the block now holds, the local one for a placed mesh, because
  // the walk compares these bounds with the mesh's own boxes.
  bounds((const Prim*)parms.primitive, &parms.objectBounds, parms.motion, parms.rotation, parms.centreOfRotation);
  WalkMesh(b, triFunc, visitor, &parms);
  // The depths are written only when asked for, so without the flag there would be nothing valid
  // to sort by. Sorting before the move back is harmless, as it compares depths and not positions.
  if (deepestFirst && (flags & BCOLLFLAG_PENETRATION) && parms.collisions > 1)
    SortByPenetration(collisionInfo, parms.collisions);
  if (placed && parms.collisions > 0)
    bTranslateCollisionInfo(b->nodeToWorld, flags, collisionInfo, 0, parms.collisions);
  return parms.collisions;
}

/// An upright kind against a mesh: a turned mesh by the oriented kind's test, a displaced one with the
/// volume moved into it, a hierarchy walked with the oriented form.
/// The walk of an unturned mesh for an upright primitive already set in parms (moved by minus the
/// mesh's position when displaced): cells or box tree with triFunc, a hierarchy with the oriented form
/// and its visitor; then deepest first with BCOLLFLAG_PENETRATION and the records moved back.
static int WalkUnturnedMesh(const _TBCollisionMesh* b, TBCollideFunc triFunc, const void* oriented,
                            TBCollisionHierarchyFunc visitor, _TBCollisionParameters& parms, int flags,
                            _TBCollision* collisionInfo, bool displaced) {
  switch (b->type) {
    case BCOLLISIONMESHTYPE_CELLBASED:
      bCollideCellBasedMesh(b, nullptr, triFunc, &parms);
      break;
    case BCOLLISIONMESHTYPE_AABBTREE:
      bCollideAABBMesh(b, nullptr, triFunc, &parms);
      break;
    case BCOLLISIONMESHTYPE_HIERARCHICAL:
      // The hierarchy visitors read the primitive as its oriented type, so the block has to switch
      // to that form before the traversal. Leaving the upright one in place would have them read
      // an orientation that is not there.
      parms.primitive = oriented;
      bTraverseCollisionHierarchy((_TBCollisionMesh*)b, b->actorInstance.get(), visitor, &parms);
      break;
    default:
      break;
  }
  if ((flags & BCOLLFLAG_PENETRATION) && parms.collisions > 1) SortByPenetration(collisionInfo, parms.collisions);
  if (displaced)
    for (int i = 0; i < parms.collisions; i++)
      for (int k = 0; k < 3; k++) {
        // A pure displacement leaves normals, times and depths as they are, so only the two points
        // are moved, each only if it was written. With the mesh at x = 10, an impact found at x =
        // 2 is reported at x = 12.
        if (flags & BCOLLFLAG_IMPACT) collisionInfo[i].impact[k] += b->position[k];
        if (flags & BCOLLFLAG_POSITION) collisionInfo[i].position[k] += b->position[k];
      }
  return parms.collisions;
}

template <typename Upright, typename Oriented>
int UprightMesh(const Upright* a, const _TBCollisionMesh* b, const float* motion, const float* rotation,
                const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions,
                int (*orientedTest)(const Oriented*, const _TBCollisionMesh*, const float*, const float*, const float*,
                                    int, _TBCollision*, int),
                void (*bounds)(const Upright*, _TBCollisionAABox*, const float*, const float*, const float*),
                TBCollideFunc triFunc, TBCollisionHierarchyFunc visitor) {
  const float* ref = RefOf(centreOfRotation, a->base);
  Oriented oriented;
  OrientedForm(&oriented, a);
  // In the space of a turned mesh an upright volume no longer stands upright, so its triangle test
  // would not apply. The oriented test takes over completely, including the move into the mesh and
  // back.
  if (b->flags & BCOLLMESHFLAG_TURNED)
    return orientedTest(&oriented, b, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  _TBCollisionParameters parms = Block(a, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  // A displaced mesh: the volume and the centre moved by minus its position.
  const bool displaced = (b->flags & BCOLLMESHFLAG_PLACED) != 0;
  // Built as a full copy, so that radius and height are already right and only the base needs
  // moving.
  Upright local = *a;
  float localCentre[4];
  if (displaced) {
    for (int k = 0; k < 3; k++) {
      // Without a turn, entering the mesh's space is a subtraction and needs no matrix. A base at
      // y = 5 against a mesh at y = 3 becomes 2, and the centre is shifted alike to keep its place
      // relative to the volume.
      local.base[k] = a->base[k] - b->position[k];
      localCentre[k] = ref[k] - b->position[k];
    }
    localCentre[3] = 1.0f;
    parms.primitive = &local;
    parms.centreOfRotation = localCentre;
  }
  // Motion and rotation go in as given: with the mesh unturned, its axes are those of the world
  // and a displacement does not alter a direction.
  bounds((const Upright*)parms.primitive, &parms.objectBounds, motion, rotation, parms.centreOfRotation);
  return WalkUnturnedMesh(b, triFunc, &oriented, visitor, parms, flags, collisionInfo, displaced);
}

}  // namespace

int bcCollideCapsuleMesh(const _TBCollisionCapsule* a, const _TBCollisionMesh* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  // The capsule's bounds, triangle test and visitor must all belong to the same primitive type,
  // since the last two receive it through untyped pointers.
  return OrientedMesh(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                      bTranslateCapsuleWorldToMesh, bcCapsuleGetBounds, bColPrimTriFuncList[EBCOLLISION_CAPSULE],
                      bCollideVoidCapsuleCellBasedMesh);
}

int bcCollideAACapsuleMesh(const _TBCollisionAACapsule* a, const _TBCollisionMesh* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  // Two sets of pieces are needed: the upright bounds and triangle test for cells and box trees,
  // and the oriented test and visitor for turned meshes and hierarchies.
  return UprightMesh<_TBCollisionAACapsule, _TBCollisionCapsule>(
      a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, bcCollideCapsuleMesh,
      bcAACapsuleGetBounds, bColPrimTriFuncList[EBCOLLISION_AACAPSULE], bCollideVoidCapsuleCellBasedMesh);
}

int bcCollideCylinderMesh(const _TBCollisionCylinder* a, const _TBCollisionMesh* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  return OrientedMesh(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                      bTranslateCylinderWorldToMesh, bcCylinderGetBounds, bColPrimTriFuncList[EBCOLLISION_CYLINDER],
                      bCollideVoidCylinderCellBasedMesh);
}

int bcCollideAACylinderMesh(const _TBCollisionAACylinder* a, const _TBCollisionMesh* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  return UprightMesh<_TBCollisionAACylinder, _TBCollisionCylinder>(
      a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, bcCollideCylinderMesh,
      bcAACylinderGetBounds, bColPrimTriFuncList[EBCOLLISION_AACYLINDER], bCollideVoidCylinderCellBasedMesh);
}

// --- the boxes, cones and triangles against a mesh ---

namespace {

/// The box's or cone's turn followed by the mesh's inverse turn.
void TurnIntoMesh(float* dest, const float* orientation, const TBMatrix inv) {
  // The same composition as in TurnedIntoMesh, kept apart for the box, whose position and half
  // sizes do not fit the base, radius and height that template expects.
  TBMatrix own, turn, both;
  bmVanillaQuatToMatrix(own, orientation);
  memcpy(turn, inv, sizeof(TBMatrix));
  // Without this the mesh's displacement would enter the product with the box's turn.
  turn[3][0] = turn[3][1] = turn[3][2] = 0.0f;
  bmGCMatMultiply44(both, turn, own);
  bmVanillaMatrixToQuat(dest, both);
}

void TranslateBox(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms, _TBCollisionBox* box,
                  float* motion, float* centre) {
  bTranslateBoxWorldToMesh(nodeToWorld, inv, parms, box, motion, centre);
}

void TranslateCone(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                   _TBCollisionCone* cone, float* motion, float* centre) {
  bTranslateConeWorldToMesh(nodeToWorld, inv, parms, cone, motion, centre);
}

void TranslateTriangle(const TBMatrix nodeToWorld, const TBMatrix inv, _TBCollisionParameters* parms,
                       _TBCollisionTriangle* tri, float* motion, float* centre) {
  bTranslateTriangleWorldToMesh(nodeToWorld, inv, parms, tri, motion, centre);
}

}  // namespace

void bTranslateBoxWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                              _TBCollisionBox* boxInMeshSpace, float* motionInMeshSpace,
                              float* centreOfRotationInMeshSpace) {
  const _TBCollisionBox* box = (const _TBCollisionBox*)parms->primitive;
  MovePoint(boxInMeshSpace->position, mInvNodeToWorld, box->position);
  TurnIntoMesh(boxInMeshSpace->orientation, box->orientation, mInvNodeToWorld);
  // The half sizes are measured along the box's own axes, so turning the box into the mesh does
  // not change them.
  Copy4(boxInMeshSpace->halfSize, box->halfSize);
  MoveCentreAndMotion(mInvNodeToWorld, parms, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslateConeWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                               _TBCollisionCone* coneInMeshSpace, float* motionInMeshSpace,
                               float* centreOfRotationInMeshSpace) {
  TurnedIntoMesh(mInvNodeToWorld, parms, coneInMeshSpace, motionInMeshSpace, centreOfRotationInMeshSpace);
}

void bTranslateTriangleWorldToMesh(const TBMatrix, const TBMatrix mInvNodeToWorld, _TBCollisionParameters* parms,
                                   _TBCollisionTriangle* triInMeshSpace, float* motionInMeshSpace,
                                   float* centreOfRotationInMeshSpace) {
  const _TBCollisionTriangle* tri = (const _TBCollisionTriangle*)parms->primitive;
  // The corners are points and take the full matrix, displacement included.
  for (int i = 0; i < 3; i++) MovePoint(triInMeshSpace->verts[i], mInvNodeToWorld, tri->verts[i]);
  // The normal is a direction and is only turned. Under a matrix without scale it keeps its
  // length, so it need not be normalised again.
  bmGCMatMultiply33Vector2(triInMeshSpace->normal, mInvNodeToWorld, tri->normal);
  triInMeshSpace->normal[3] = 1.0f;
  MoveCentreAndMotion(mInvNodeToWorld, parms, motionInMeshSpace, centreOfRotationInMeshSpace);
}

int bCollideVoidBoxCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                 void* context) {
  // The box test run on the child puts that child's records deepest first before they are
  // appended, but the records of different children are put in order only when the walk as a whole
  // has ended.
  return ChildMesh<_TBCollisionBox, TranslateBox, bcCollideBoxMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidConeCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                  void* context) {
  return ChildMesh<_TBCollisionCone, TranslateCone, bcCollideConeMesh>(nodeToWorld, mesh, context);
}

int bCollideVoidTriangleCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                      void* context) {
  return ChildMesh<_TBCollisionTriangle, TranslateTriangle, bcCollideTriangleMesh>(nodeToWorld, mesh, context);
}

int bcCollideBoxMesh(const _TBCollisionBox* a, const _TBCollisionMesh* b, const float* motion, const float* rotation,
                     const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  // With no centre given, the box turns about its position, which is the reference point chosen
  // for it by OwnRef.
  return OrientedMesh(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                      bTranslateBoxWorldToMesh, bcBoxGetBounds, bColPrimTriFuncList[EBCOLLISION_BOX],
                      bCollideVoidBoxCellBasedMesh);
}

int bcCollideConeMesh(const _TBCollisionCone* a, const _TBCollisionMesh* b, const float* motion, const float* rotation,
                      const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return OrientedMesh(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                      bTranslateConeWorldToMesh, bcConeGetBounds, bColPrimTriFuncList[EBCOLLISION_CONE],
                      bCollideVoidConeCellBasedMesh);
}

int bcCollideTriangleMesh(const _TBCollisionTriangle* a, const _TBCollisionMesh* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  // The final false turns off the sort by depth, so the records come back in walk order.
  // bcCollideMeshMesh runs this test once per triangle and orders the whole list itself at the
  // end.
  return OrientedMesh(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                      bTranslateTriangleWorldToMesh, bcTriangleGetBounds, bColPrimTriFuncList[EBCOLLISION_TRIANGLE],
                      bCollideVoidTriangleCellBasedMesh, false);
}

int bcCollideAAConeMesh(const _TBCollisionAACone* a, const _TBCollisionMesh* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  // The cone follows the same split as the other upright kinds: its base is the default centre,
  // and a turned mesh sends it on to bcCollideConeMesh as an unturned oriented cone.
  return UprightMesh<_TBCollisionAACone, _TBCollisionCone>(
      a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, bcCollideConeMesh,
      bcAAConeGetBounds, bColPrimTriFuncList[EBCOLLISION_AACONE], bCollideVoidConeCellBasedMesh);
}

// The upright box: a turned mesh by the oriented box's test, a displaced one with the box moved by minus
// its position, a hierarchy walked with the oriented form.
int bcCollideAABoxMesh(const _TBCollisionAABox* a, const _TBCollisionMesh* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  // The default centre is the box's lowest corner. It is also passed on to the oriented test for a
  // turned mesh, so the box turns about the same point there and not about the oriented box's
  // position.
  const float* ref = RefOf(centreOfRotation, a->min);
  _TBCollisionBox oriented;
  // Made before any branch because two routes need it: the turned mesh below and the hierarchy
  // walk at the end.
  BoxOfAABox(&oriented, a);
  if (b->flags & BCOLLMESHFLAG_TURNED)
    return bcCollideBoxMesh(&oriented, b, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  _TBCollisionParameters parms = Block(a, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  const bool displaced = (b->flags & BCOLLMESHFLAG_PLACED) != 0;
  _TBCollisionAABox local = *a;
  float localCentre[4];
  if (displaced) {
    for (int k = 0; k < 3; k++) {
      // Both corners are shifted by the same amount, which keeps the size of the box. A box from x
      // = 4 to x = 6 against a mesh at x = 3 becomes 1 to 3. UprightMesh cannot serve here, as it
      // moves a single base.
      local.min[k] = a->min[k] - b->position[k];
      local.max[k] = a->max[k] - b->position[k];
      localCentre[k] = ref[k] - b->position[k];
    }
    localCentre[3] = 1.0f;
    parms.primitive = &local;
    parms.centreOfRotation = localCentre;
  }
  // Takes the shifted box and centre but the original motion and rotation, which a displacement
  // leaves unchanged.
  bcAABoxGetBounds((const _TBCollisionAABox*)parms.primitive, &parms.objectBounds, motion, rotation,
                   parms.centreOfRotation);
  const TBCollideFunc triFunc = bColPrimTriFuncList[EBCOLLISION_AABOX];
  // The shared walk also sorts by depth and adds the mesh's position back, so the records must not
  // be moved again here.
  return WalkUnturnedMesh(b, triFunc, &oriented, bCollideVoidBoxCellBasedMesh, parms, flags, collisionInfo, displaced);
}
