// Collision hierarchies driven by an animated actor.
#include "bCollision/collisionActor.h"

#include <math.h>
#include <string.h>

#include "bActor/actorInstance.h"
#include "bKernel/debug.h"
#include "bMaths/maths.h"

// The top header's second reserved word marks a mesh whose shortfall of actor nodes was logged.
static const int kShortfallLogged = 0x4C4F47;

// Without an actor or a node the result is the identity matrix, so a mesh node with nothing to
// follow counts as unturned at the world origin.
static void NodeToWorld(TBMatrix m, const _TBActorInstance* actor, const _TBActorNodeInstance* node) {
  if (!actor || !node) {
    memcpy(m, bIdentityMatrix, sizeof(TBMatrix));
    return;
  }
  bmGCMatMultiply44(m, actor->objectToWorld, node->nodeToLocalWorld);
}

// Walks mesh siblings and actor siblings in step, calling func on a node before its children and
// on the children before the next sibling. Pairing goes by position alone: with three mesh
// siblings and two actor nodes, the third gets a null node and the identity matrix. A nonzero
// result from func ends the whole walk, because each level passes 1 up.
int bTraverseCollisionHierarchyNode(_TBCollisionMesh* mesh, _TBCollisionMesh* node, _TBActorInstance* actorInstance,
                                    _TBActorNodeInstance* rootNode, TBCollisionHierarchyFunc func, void* context) {
  if (!node) return 0;
  _TBActorNodeInstance* n = rootNode;
  _TBCollisionMesh* h = node;
  do {
    // mesh stays the top header throughout the recursion, so the mark holds for the whole
    // hierarchy.
    if (actorInstance && !n && mesh->pad[1] != kShortfallLogged) {
      bkPrintf("Collision hierarchy 0x%08x has more mesh nodes than its actor: the rest follow no node\n", mesh->crc);
      mesh->pad[1] = kShortfallLogged;
    }
    TBMatrix m;
    NodeToWorld(m, actorInstance, n);
    if (func(m, h, n, context)) return 1;
    if (h->children &&
        bTraverseCollisionHierarchyNode(mesh, h->children, actorInstance, n ? n->children : nullptr, func, context))
      return 1;
    h = h->next;
    // An actor's siblings may end in NULL or come round to the first again: either way they are used up.
    if (n) n = n->next == rootNode ? nullptr : n->next;
  } while (h && h != node);
  return 0;
}

int bTraverseCollisionHierarchy(_TBCollisionMesh* mesh, _TBActorInstance* actorInstance,
                                TBCollisionHierarchyFunc func, void* context) {
  // A null mesh or one of another type gives 0, the same as a walk that ran to its end.
  if (!mesh || mesh->type != BCOLLISIONMESHTYPE_HIERARCHICAL) return 0;
  return bTraverseCollisionHierarchyNode(mesh, mesh->root, actorInstance,
                                         actorInstance ? actorInstance->rootNodeInstance : nullptr, func, context);
}

void bcCollisionMeshSetControllingActorInstance(_TBCollisionMesh* mesh, _TBActorInstance* actorInstance) {
  mesh->actorInstance = actorInstance;
  // Detaching leaves placement and bounds as they were. Attaching copies the actor's bounds once,
  // at that moment.
  if (!actorInstance) return;
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(mesh->position, origin, sizeof(origin));
  memcpy(mesh->orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  mesh->flags &= ~(unsigned int)(BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED);
  for (int k = 0; k < 3; k++) {
    mesh->min[k] = actorInstance->boundsMin[k];
    mesh->max[k] = actorInstance->boundsMax[k];
  }
}

// Stores the node beside its matrix so that a later update of a single submesh can find it without
// a walk. Returning 0 keeps the traversal going.
int collisionMeshRecordLastMatrices(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                    void*) {
  memcpy(mesh->lastNodeToWorld, nodeToWorld, sizeof(TBMatrix));
  mesh->nodeInstance = node;
  return 0;
}

// Reads lastNodeToWorld as the earlier pose and leaves it unchanged, so the recording pass has to
// run before the actor moves.
int collisionMeshCalcVelocities(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance*,
                                void* context) {
  const float r = *(const float*)context;
  memcpy(mesh->nodeToWorld, nodeToWorld, sizeof(TBMatrix));
  // Row 3 holds the translation: going from x = 1.0 to 1.5 in a step of 0.25 gives r = 4 and a
  // velocity of 2.0.
  for (int k = 0; k < 3; k++) mesh->velocity[k] = (nodeToWorld[3][k] - mesh->lastNodeToWorld[3][k]) * r;
  mesh->velocity[3] = 1.0f;
  // The swing of the node's Z axis: a = Z through the last matrix, b = Z through this one.
  const float* a = mesh->lastNodeToWorld[2];
  const float* b = nodeToWorld[2];
  float axis[4] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0], 1.0f};
  bmVanillaVectorNorm(axis, axis);
  float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  // Rounding can carry the dot product of two unit vectors just past 1, where acosf returns NaN.
  d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
  const float angle = acosf(d);
  for (int k = 0; k < 3; k++) mesh->angularVelocity[k] = axis[k] * angle * r;
  return 0;
}

int bcCollisionMeshRecordAnimState(_TBCollisionMesh* mesh) {
  bTraverseCollisionHierarchy(mesh, mesh->actorInstance, collisionMeshRecordLastMatrices, nullptr);
  return 0;
}

int bcCollisionMeshUpdateAnimVelocities(_TBCollisionMesh* mesh, float timestep, _TBCollisionMesh* submesh) {
  // The negated test also turns away a NaN step; velocities then keep their earlier values.
  if (!(timestep > 0.0f)) return 0;  // no step, no velocity (a division by zero otherwise)
  float r = 1.0f / timestep;
  if (!submesh) {
    bTraverseCollisionHierarchy(mesh, mesh->actorInstance, collisionMeshCalcVelocities, &r);
    return 0;
  }
  TBMatrix m;
  NodeToWorld(m, mesh->actorInstance, submesh->nodeInstance);
  collisionMeshCalcVelocities(m, submesh, submesh->nodeInstance, &r);
  return 0;
}
