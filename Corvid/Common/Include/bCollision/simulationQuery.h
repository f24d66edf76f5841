// Ray and swept-volume queries of a simulation world: what a ray, or a primitive moving along a motion,
// would hit among the world's bodies. A query walks the world's collision space, tests each candidate
// body's world geometry, filters the records by groups, excluded mesh faces and the bounds of large
// planes, and either reports every body hit to a callback or keeps only the nearest. Queries change no
// body.
#pragma once
#include "bCollision/simulation.h"

/// The query's settings and results.
struct TBSimRayTestParams {
  /// Low byte: the primitive-test flags (BCOLLFLAG_TIME .. BCOLLFLAG_PENETRATION); BSIMRAYTEST_NEAREST.
  unsigned int flags;
  int maxCollisionsPerBody;   ///< records one body may give (a mesh may give several)
  unsigned int collisionGroups;  ///< the query's groups (group 0x80 is always added)
  unsigned int excludeGroups;
  _TBCollision* collisionInfo;  ///< at least maxCollisionsPerBody records, or NULL
  _TBBody* body;                ///< result: the body of the last records kept, NULL when nothing was hit
  unsigned int excludeMaterialFlags;  ///< mesh faces whose face id shares a bit with it are not hit
};
/// Only the nearest hit is kept (reported once, at the end).
#define BSIMRAYTEST_NEAREST 0x100u
/// The group every query belongs to.
#define BSIMRAYTEST_QUERYGROUP 0x80u

/// Called for each body hit (or once, for the nearest, in nearest mode); non-zero ends the query.
typedef int (*TBSimRayCallback)(_TBSimulation* sim, _TBBody* body, const float* start, const float* dir,
                                _TBCollision* records, int count, void* userContext);
typedef int (*TBSimSweptVolumeCallback)(_TBSimulation* sim, _TBBody* body, EBBodyType type, const void* data,
                                        const float* motion, _TBCollision* records, int count, void* userContext);

/// flags 0, one collision per body, no groups, records, body or excluded materials.
void bcSimRayTestParamsReset(TBSimRayTestParams* params);
/// The ray from start to start + dir through the world; the number of records of the last body kept
/// (its records at the start of params' collisionInfo when given).
int bcSimulationCheckRayCollisions(_TBSimulation* sim, const float* start, const float* dir, TBSimRayTestParams* params,
                                   TBSimRayCallback callback, void* userContext);
/// The primitive (a body type with its world-space geometry) moved by motion (NULL: a static overlap test);
/// returns as the ray query. Points, planes, meshes, combined bodies, triangle lists, cones and user
/// geometry are not swept: 0.
int bcSimulationCheckSweptVolumeCollisions(_TBSimulation* sim, EBBodyType type, const void* data, const float* motion,
                                           TBSimRayTestParams* params, TBSimSweptVolumeCallback callback,
                                           void* userContext);

/// The ray (a moving point) against one body: the records kept after the face and plane filters.
/// simCollideFlags 0x4: the plane filter (an unmovable body's hits beyond its bounds are dropped).
int bSimulationCollideRay(_TBBody* body, const _TBCollRay* ray, int flags, _TBCollision* collisionInfoIn,
                          int maxCollisions, int simCollideFlags, unsigned int excludeMaterialFlags);
/// The space walk's callback of a ray query (context: the query): tests the node's body and keeps its
/// records; 0 for no hit, 1 to go on (in nearest mode with the ray cut at the hit), -1 to stop.
int bCheckGeometryRayCollision(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollRay* ray, void* context);
/// The space walk's callback of a swept-volume query (context: the query): tests the query's
/// primitive against the node's body; returns as the ray's.
int bCheckGeometrySweptVolumeCollision(_TBCollisionSpace* space, _TBCollisionNode* sweptNode, _TBCollisionNode* node,
                                       void* context);
