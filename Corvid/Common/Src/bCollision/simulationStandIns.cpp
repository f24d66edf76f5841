// Stand-in of the simulation world's calls that bodies make (see simulationStandIns.h).
#include "bCollision/simulationStandIns.h"

#include "bCollision/bodyActorStandIns.h"
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

void bcSimulationRemoveBodyContacts(_TBSimulation*, _TBBody*) {}

void bSimUpdateBodyContacts(_TBSimulation*, _TBBody*) {}

void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int) { Copy4(position, system->position); }

namespace {

bool Movable(const _TBBody* b) { return b && (b->flags & BBODYFLAG_MOVABLE) && !(b->flags & BBODYFLAG_KINEMATIC); }

/// out = a x b.
void Cross3(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

void PointVelocity(float* out, const _TBBody* b, const float* point) {
  const float r[3] = {point[0] - b->position[0], point[1] - b->position[1], point[2] - b->position[2]};
  float w[3];
  Cross3(w, r, b->angularVelocity);
  for (int k = 0; k < 3; k++) out[k] = b->velocity[k] + w[k];
}

void PointAcceleration(float* out, const _TBBody* b, const float* point) {
  const float mi = b->collision ? b->collision->massInverse : 0.0f;
  const float r[3] = {point[0] - b->position[0], point[1] - b->position[1], point[2] - b->position[2]};
  float t[4] = {b->torque[0], b->torque[1], b->torque[2], 1}, alpha[4], w[3];
  bmGCMatMultiply33Vector2(alpha, b->worldSpaceMoIInverse, t);
  Cross3(w, r, alpha);
  for (int k = 0; k < 3; k++) out[k] = b->force[k] * mi + w[k];
}

}  // namespace

void bGetRelativeVelocity(float* out, _TBSimulation*, _TBBody* body1, _TBBody* body2, const float* point,
                          const _TBCollisionMesh*, const _TBCollisionMesh*) {
  Set4(out, 0, 0, 0, 1);
  float v[3];
  if (body1 && (body1->flags & BBODYFLAG_MOVABLE)) {
    PointVelocity(v, body1, point);
    for (int k = 0; k < 3; k++) out[k] += v[k];
  }
  if (body2 && (body2->flags & BBODYFLAG_MOVABLE)) {
    PointVelocity(v, body2, point);
    for (int k = 0; k < 3; k++) out[k] -= v[k];
  }
}

void bGetRelativeAcceleration(float* out, _TBSimulation*, _TBBody* body1, _TBBody* body2, const float* point, bool) {
  Set4(out, 0, 0, 0, 1);
  float v[3];
  if (Movable(body1)) {
    PointAcceleration(v, body1, point);
    for (int k = 0; k < 3; k++) out[k] += v[k];
  }
  if (Movable(body2)) {
    PointAcceleration(v, body2, point);
    for (int k = 0; k < 3; k++) out[k] -= v[k];
  }
}
