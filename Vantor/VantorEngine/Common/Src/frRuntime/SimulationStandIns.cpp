// STAND-INS for the simulation's ray test (see SimulationStandIns.h).
#include "frRuntime/SimulationStandIns.h"

#include <math.h>
#include <string.h>

#include "feCore/CFSystem.h"

// Tests a ray against up to eight spheres and steps the simulation node. The ray is the segment
// from start to start + dir, so hit times run from 0 to 1. The callback gets each hit in array
// order, not by distance; the nearest goes to params->collisionInfo, which stays untouched on a
// miss.
int bcSimulationCheckRayCollisions(_TBSphereSimulationStandIn* simulation, float* start, float* dir, TBSimRayTestParams* params,
                                   TBSimRayCallback callback, void* userContext) {
  if (!simulation) return 0;
  int hits = 0;
  float nearest = 2.0f;
  const float a = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
  if (a <= 0.0f) return 0;
  for (int i = 0; i < simulation->noofSpheres && i < 8; ++i) {
    const float* s = simulation->spheres[i];
    const float o[3] = {start[0] - s[0], start[1] - s[1], start[2] - s[2]};
    const float b = 2.0f * (o[0] * dir[0] + o[1] * dir[1] + o[2] * dir[2]);
    const float c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - s[3] * s[3];
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) continue;
    // The smaller root is the entry point, so a ray starting inside a sphere gets a negative t and
    // no hit. Example: start 0, dir (10,0,0), sphere at x = 5 with radius 1 gives a = 100, b =
    // -100, c = 24, disc = 400, t = 0.4, impact x = 4.
    const float t = (-b - sqrtf(disc)) / (2.0f * a);
    if (t < 0.0f || t > 1.0f) continue;
    ++hits;
    if (t < nearest) nearest = t;
    _TBCollision hit;
    memset((void*)&hit, 0, sizeof hit);
    hit.time = t;
    for (int k = 0; k < 3; ++k) hit.impact[k] = start[k] + dir[k] * t;
    hit.impact[3] = 1.0f;
    if (callback) callback(&hit, userContext);
  }
  if (hits && params && params->collisionInfo) {
    _TBCollision* out = params->collisionInfo;
    out->time = nearest;
    for (int k = 0; k < 3; ++k) out->impact[k] = start[k] + dir[k] * nearest;
    out->impact[3] = 1.0f;
  }
  return hits;
}

CFWorldNodeSimulation::CFWorldNodeSimulation()
    : CFWorldNode(EFWORLDNODETYPE_SIMULATION, EFWORLDNODESUBTYPE_FIRST), _TBSimulation(), simulation(nullptr),
      maxTimestep(0.0f) {}

CFWorldNodeSimulation::~CFWorldNodeSimulation() {
  if (block) bcSimulationDelete(this);
}

void CFWorldNodeSimulation::SimulationStep() {
  if (!block) return;
  // Caps a long frame at maxTimestep, which the constructor sets to 0, so time advances only once
  // it has been raised.
  const float dt = CFSystem::deltaTSeconds < maxTimestep ? CFSystem::deltaTSeconds : maxTimestep;
  bcSimulationStep(this, dt, (int)0x80000000, (int)constraintFlags, 0);
}
