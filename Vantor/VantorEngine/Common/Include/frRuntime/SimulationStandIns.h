// STAND-INS for the rigid-body simulation and its node kinds, until the simulation is built: a
// simulation is a set of spheres that rays can hit (each hit a collision record of the collision
// library); the simulation node steps it (doing nothing) and
// the ray test finds the spheres a ray meets. Replaced by the simulation library's headers and the
// simulation node kind.
#pragma once
#include "bCollision/colPrims.h"
#include "bCollision/simulation.h"
#include "frRuntime/CFWorldNode.h"

struct TBSimRayTestParams {
  unsigned int flags;  // 0x100: the nearest hit only
  int maxCollisionsPerBody;
  unsigned int collisionGroups;
  unsigned int excludeGroups;
  _TBCollision* collisionInfo;  // the hit found, when given
};
#define BSIMRAYTEST_NEAREST 0x100u

/// A simulation of the stand-in: spheres in world space (named apart from the simulation library's own
/// record, which the simulation node kind will hold).
struct _TBSphereSimulationStandIn {
  int noofSpheres;
  float spheres[8][4];  // centre x, y, z and radius
};

typedef int (*TBSimRayCallback)(_TBCollision* hit, void* context);

/// Casts the ray from startIn along dirIn (its length the ray's) through the simulation; the number of
/// spheres hit, the nearest into params' collisionInfo when given.
int bcSimulationCheckRayCollisions(_TBSphereSimulationStandIn* simulation, float* startIn, float* dirIn,
                                   TBSimRayTestParams* params,
                                   TBSimRayCallback callback, void* userContext);

/// The node holds its simulation world (the world's record is part of the node; `block` is set once
/// the world is made, and the world's feSimulationNode points back at the node).
class CFWorldNodeSimulation : public CFWorldNode, public _TBSimulation {
 public:
  CFWorldNodeSimulation();
  ~CFWorldNodeSimulation() override;
  /// Advances the world (once made) by the frame time, at most maxTimestep.
  virtual void SimulationStep();
  _TBSphereSimulationStandIn* simulation;
  float maxTimestep;
};
