// Collision meshes: bounds.
#include "bCollision/collMesh.h"

#include <stddef.h>

#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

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
  if (mesh->flags & BCOLLMESHFLAG_TURNED) {
    TBMatrix m;
    bmVanillaQuatToMatrix(m, mesh->orientation);
    m[3][0] = mesh->position[0];
    m[3][1] = mesh->position[1];
    m[3][2] = mesh->position[2];
    for (int i = 0; i < 8; i++) {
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
  const float* shift = (mesh->flags & BCOLLMESHFLAG_PLACED) ? mesh->position : zero;
  Set4(bounds->min, mesh->min[0] + shift[0], mesh->min[1] + shift[1], mesh->min[2] + shift[2], 1.0f);
  Set4(bounds->max, mesh->max[0] + shift[0], mesh->max[1] + shift[1], mesh->max[2] + shift[2], 1.0f);
}
