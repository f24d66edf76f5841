// Collision meshes: placement, bounds, per-triangle queries and instances.
#include "bCollision/collMesh.h"

#include <stddef.h>

#include "bKernel/heap.h"

#include "bMaths/maths.h"
#include "colInternal.h"
#include "collMeshCache.h"

using namespace bcol;

// Places collision meshes, bounds them, reads out single triangles and makes instances. The
// setters store the placement, then bring the matrix, the PLACED and TURNED flags and the inverse
// into step; the static bounds and triangle queries choose their path by those flags. An instance
// is a copy of the mesh's header with its own placement, counted on the mesh it came from until it
// is deleted.
static_assert(offsetof(_TBCollisionMesh, cellRes) == 32 && offsetof(_TBCollisionMesh, type) == 60 &&
                  offsetof(_TBCollisionMesh, actorInstance) == 92 && offsetof(_TBCollisionMesh, next) == 112 &&
                  offsetof(_TBCollisionMesh, noofVertices) == 128 && offsetof(_TBCollisionMesh, position) == 144 &&
                  offsetof(_TBCollisionMesh, lastNodeToWorld) == 208 &&
                  offsetof(_TBCollisionMesh, momentOfInertia) == 400 && offsetof(_TBCollisionMesh, volume) == 480,
              "the mesh header's fields lie where the file puts them");

// The cube of the larger corner distance holds the mesh however it is turned about its origin.
void bcMeshGetBounds(const _TBCollisionMesh* mesh, _TBCollisionAABox* bounds, const float* motion, const float*,
                     const float*) {
  const float a = Dot(mesh->min, mesh->min), b = Dot(mesh->max, mesh->max);
  CubeAround(bounds, mesh->position, sqrtf(a > b ? a : b));
  bcSweepBounds(bounds, motion);
}

void bcMeshGetStaticBounds(const _TBCollisionMesh* mesh, _TBCollisionAABox* bounds) {
  // A turned box no longer lies along the axes, so all eight corners are transformed and a new box
  // is put around them.
  if (mesh->flags & BCOLLMESHFLAG_TURNED) {
    TBMatrix m;
    bmVanillaQuatToMatrix(m, mesh->orientation);
    m[3][0] = mesh->position[0];
    m[3][1] = mesh->position[1];
    m[3][2] = mesh->position[2];
    for (int i = 0; i < 8; i++) {
      // The bits of i choose the corner: i = 5 takes the largest x, the smallest y and the largest
      // z.
      float corner[4] = {(i & 1) ? mesh->max[0] : mesh->min[0], (i & 2) ? mesh->max[1] : mesh->min[1],
                         (i & 4) ? mesh->max[2] : mesh->min[2], 1.0f};
      bmGCMatMultiplyVector(m, corner);
      if (i == 0)
        BoxFromPoint(bounds, corner);
      else
        Widen(bounds, corner);
    }
    bounds->min[3] = bounds->max[3] = 1.0f;
    return;
  }
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  // Without the PLACED flag the stored position is ignored and the local box is returned as it is.
  const float* shift = (mesh->flags & BCOLLMESHFLAG_PLACED) ? mesh->position : zero;
  Set4(bounds->min, mesh->min[0] + shift[0], mesh->min[1] + shift[1], mesh->min[2] + shift[2], 1.0f);
  Set4(bounds->max, mesh->max[0] + shift[0], mesh->max[1] + shift[1], mesh->max[2] + shift[2], 1.0f);
}

// --- Placement ---

static void UpdateInverse(_TBCollisionMesh* mesh) {
  // Reads the flags, so the setters must update them first. An unplaced, unturned mesh gets an
  // exact identity and no inversion.
  if (mesh->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED))
    bmVanillaMatInverseNonSingular(mesh->invNodeToWorld, mesh->nodeToWorld);
  else
    memcpy(mesh->invNodeToWorld, bIdentityMatrix, sizeof(TBMatrix));
}

void bcCollisionMeshSetPosition(_TBCollisionMesh* mesh, const float* pos) {
  Copy4(mesh->position, pos);
  // A hierarchy only records the value; its matrix, flags and inverse are left as they were.
  if (mesh->type == BCOLLISIONMESHTYPE_HIERARCHICAL) return;
  mesh->nodeToWorld[3][0] = pos[0];
  mesh->nodeToWorld[3][1] = pos[1];
  mesh->nodeToWorld[3][2] = pos[2];
  if (pos[0] != 0.0f || pos[1] != 0.0f || pos[2] != 0.0f)
    mesh->flags |= BCOLLMESHFLAG_PLACED;
  else
    mesh->flags &= ~BCOLLMESHFLAG_PLACED;
  UpdateInverse(mesh);
}

void bcCollisionMeshSetOrientation(_TBCollisionMesh* mesh, const float* orientation) {
  Copy4(mesh->orientation, orientation);
  if (mesh->type == BCOLLISIONMESHTYPE_HIERARCHICAL) return;
  bmVanillaQuatToMatrix33(mesh->nodeToWorld, orientation);
  // The comparison is by bytes, so a quaternion that turns nothing but is written differently,
  // such as the negated identity, still sets the flag. That costs some work but gives the same
  // placement.
  if (memcmp(orientation, bIdentityQuaternion, sizeof(TBQuaternion)) != 0)
    mesh->flags |= BCOLLMESHFLAG_TURNED;
  else
    mesh->flags &= ~BCOLLMESHFLAG_TURNED;
  UpdateInverse(mesh);
}

// --- Queries ---

int bcCollisionMeshTriangleGetInfo(const _TBCollisionMesh* mesh, unsigned int index, _TBCollisionTriangle* triangle,
                                   int* faceId, int* triFlags, EBCollisionSpaceRefType space) {
  if (!mesh || index >= mesh->noofTris || !mesh->tris) return 0;
  const _TBCollisionMeshTri& tri = mesh->tris.get()[index];
  if (faceId) *faceId = tri.faceId;
  // The flag byte goes into the top eight bits: 0x40 becomes 0x40000000. The shift is done
  // unsigned because 0x80 would reach the sign bit.
  if (triFlags) *triFlags = (int)((unsigned int)tri.flags << 24);
  if (!triangle) return 1;
  MeshTriangleLocal(mesh, tri, triangle);
  // For a mesh neither placed nor turned, local and world space are the same and the triangle is
  // already right.
  if (space == EBCOLLISIONSPACEREF_WORLD && (mesh->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED))) {
    for (int i = 0; i < 3; i++) bmGCMatMultiplyVector(mesh->nodeToWorld, triangle->verts[i]);
    // The normal is a direction, so it takes the rotation alone; the translation would spoil it.
    if (mesh->flags & BCOLLMESHFLAG_TURNED) bmGCMatMultiply33Vector(mesh->nodeToWorld, triangle->normal);
  }
  return 1;
}

// --- Instances ---

_TBCollisionMeshInstance* bcCollisionMeshInstanceCreate(_TBCollisionMeshInstance* instance, _TBCollisionMesh* mesh,
                                                        const float* position, const float* orientation) {
  if (!mesh) return nullptr;
  if (instance) {
    // The header is copied whole, so the instance points at the mesh's own arrays, and the mesh
    // must outlive it.
    memcpy(&instance->header, mesh, sizeof(_TBCollisionMesh));
    instance->header.flags |= BCOLLMESHFLAG_CALLERSTORAGE;
  } else {
    instance = (_TBCollisionMeshInstance*)bkHeapAllocEx(sizeof(_TBCollisionMeshInstance), "File", 0, 0x2009,
                                                        bGetCurrentGroup(), 0);
    if (!instance) return nullptr;
    memcpy(&instance->header, mesh, sizeof(_TBCollisionMesh));
    // The copied header may carry this flag from the mesh, and keeping it would stop the delete
    // from freeing this block.
    instance->header.flags &= ~BCOLLMESHFLAG_CALLERSTORAGE;
  }
  instance->header.flags &= ~BCOLLMESHFLAG_DELETED;
  instance->mesh = mesh;
  // Counted on the mesh after the copy, so the count inside the instance's header is an old one
  // and is not kept up.
  mesh->refCount++;
  instance->nodeInfo = nullptr;
  instance->noofNodeInfo = 0;
  instance->nodeInfoLimitBox = nullptr;
  instance->header.flags |= BCOLLMESHFLAG_INSTANCE;
  // The setters touch only the instance's header. A null position or orientation keeps what was
  // copied from the mesh.
  if (position) bcCollisionMeshSetPosition(&instance->header, position);
  if (orientation) bcCollisionMeshSetOrientation(&instance->header, orientation);
  return instance;
}

void bcCollisionMeshInstanceDelete(_TBCollisionMeshInstance* instance) {
  if (!instance) return;
  if (instance->header.flags & BCOLLMESHFLAG_DELETED) return;  // deleted before: counted off already
  if (_TBCollisionMesh* mesh = instance->mesh) mesh->refCount--;
  // Storage owned by the caller is only marked, which lets a repeated delete be recognised above.
  // A heap instance is gone after this call and must not be passed in again.
  if (instance->header.flags & BCOLLMESHFLAG_CALLERSTORAGE)
    instance->header.flags |= BCOLLMESHFLAG_DELETED;
  else
    bkFreeAligned(instance);
}
