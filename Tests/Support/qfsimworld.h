// Helpers shared by the tests that need a simulation world with a few bodies in it: a world made in a
// simulation node (or in caller storage) and static bodies placed in it.
#pragma once
#include <string.h>

#include "bCollision/simulation.h"

namespace qftest {

/// A world of modest size in the given storage (a simulation node's own record, say).
inline _TBSimulation* MakeSimulation(_TBSimulation* storage, int maxBodies = 16) {
  return bcSimulationCreate(storage, 32, 0x400, nullptr, 0, 0, 4, nullptr, 24, maxBodies);
}

/// A body of the primitive's kind (a copy of it) placed at position, deleted with its world.
template <class P>
inline _TBBody* AddBody(_TBSimulation* sim, EBBodyType type, const P& primitive, const float* position,
                        unsigned int flags = 0, int material = 0) {
  P copy = primitive;
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, type, &copy, flags & BBODYFLAG_MOVABLE ? 1.0f : 0.0f,
                                                      nullptr, BGEOMFLAG_COPYDATA);
  if (!g) return nullptr;
  _TBBody* b = bcBodyCreate(nullptr, g, nullptr, position, nullptr,
                            flags | BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, material, nullptr);
  if (b) bcSimulationAddBody(sim, b);
  return b;
}

/// An unmovable sphere of radius r centred at (x, y, z).
inline _TBBody* AddStaticSphere(_TBSimulation* sim, float x, float y, float z, float r, unsigned int flags = 0) {
  _TBCollisionSphere s;
  memset(&s, 0, sizeof s);
  s.position[3] = 1.0f;
  s.radius = r;
  const float p[4] = {x, y, z, 1.0f};
  return AddBody(sim, EBBODY_SPHERE, s, p, flags);
}

}  // namespace qftest
