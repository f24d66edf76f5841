// Collision hierarchies driven by an animated actor: each child mesh of a hierarchical mesh follows the
// actor node at the same place in the actor's node tree, and the matrices of two steps give each child
// its linear and angular velocity.
#pragma once
#include "bCollision/collMesh.h"

struct _TBActorInstance;
struct _TBActorNodeInstance;

/// Called for each child mesh with its node-to-world matrix, the header and the paired actor node (or
/// NULL); non-zero stops the whole walk.
typedef int (*TBCollisionHierarchyFunc)(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh,
                                        _TBActorNodeInstance* node, void* context);

/// Walks the hierarchy with the actor's node tree (identity matrices and no nodes without an actor).
/// 1 when a visitor stopped the walk, else 0.
int bTraverseCollisionHierarchy(_TBCollisionMesh* mesh, _TBActorInstance* actorInstance,
                                TBCollisionHierarchyFunc func, void* context);
/// Walks one sibling ring (and the rings below it) paired with rootNode's ring. A mesh node past the
/// actor's nodes is walked as without an actor (logged once per mesh).
int bTraverseCollisionHierarchyNode(_TBCollisionMesh* mesh, _TBCollisionMesh* node, _TBActorInstance* actorInstance,
                                    _TBActorNodeInstance* rootNode, TBCollisionHierarchyFunc func, void* context);
/// Binds the hierarchy to an actor instance (NULL unbinds); with one, the placement is cleared and the
/// actor's bounds become the mesh's.
void bcCollisionMeshSetControllingActorInstance(_TBCollisionMesh* mesh, _TBActorInstance* actorInstance);
/// Records every child's current matrix as its last one. Returns 0.
int bcCollisionMeshRecordAnimState(_TBCollisionMesh* mesh);
/// Each child's velocities over the step since the recording (timestep in seconds, above 0); with a
/// submesh, that child alone. Returns 0 (also, doing nothing, for a timestep that is not above 0).
int bcCollisionMeshUpdateAnimVelocities(_TBCollisionMesh* mesh, float timestep, _TBCollisionMesh* submesh);
/// The visitors of the two calls above.
int collisionMeshRecordLastMatrices(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                    void* context);
int collisionMeshCalcVelocities(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                void* context);
