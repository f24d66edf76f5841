// Rope: its set-up from a built system and the air on its bodies.
#include "bCollision/cloth.h"

#include "bodyInternal.h"

// Gives a rope record empty starting values on top of a built system, and slows the rope's bodies
// with a force against their velocity that grows linearly with speed.
const int bRopeSystemSize = (int)sizeof(_TBRope), bRopeExtraSize = 0;

// The system must sit at the start of a record of bRopeSystemSize bytes, since fields beyond the
// system part are written.
void bRopeSetupFromSystem(_TBSimulationSystem* system) {
  _TBRope* r = reinterpret_cast<_TBRope*>(system);
  r->segments = 0;
  r->flags = 2;
  r->verts = nullptr;
  r->noofVerts = 0;
  r->collision = nullptr;
  r->sphere = nullptr;
}

void bRopeApplyAirResistance(_TBRope* r) {
  if (r->flags & BROPEFLAG_NOAIR) return;
  const _TBSimulationSystem& s = r->system;
  if (s.noofBodies <= 0 || !s.body[0] || !s.simulation) return;
  float drag = 0;
  // The first body's material, paired with itself, sets the drag for the whole rope.
  const int m = s.body[0]->material;
  bGetMaterialPairProperties(s.simulation, m, m, nullptr, nullptr, nullptr, &drag, nullptr, nullptr);
  const float k = r->dragCoefficient * drag * s.simulation->globalFluidViscosity;
  for (int i = 0; i < s.noofBodies; i++) {
    _TBBody* b = s.body[i];
    if (!b) continue;
    float f[4] = {-k * b->velocity[0], -k * b->velocity[1], -k * b->velocity[2], 1.0f};
    bcBodyApplyForce(b, f, nullptr, 0, 255, 0, 127);
  }
}
