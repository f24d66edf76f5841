// Body dynamics: the inertia tensor in body and world space, velocities, impulses, displacements,
// forces and torques, and the queries the solvers use. A force F at offset r turns the body by F x r;
// a point at offset r moves with the velocity plus r x the angular velocity.
#include "bCollision/simulationContact.h"
#include "bodyInternal.h"
#include "simulationBodyMotion.h"

using namespace bcol;
using namespace bbody;

namespace {

inline bool Asleep(const _TBBody* b) { return (b->state & BBODYSTATE_DISABLED) != 0; }
inline bool Kinematic(const _TBBody* b) { return (b->flags & BBODYFLAG_KINEMATIC) != 0; }

/// The drag coefficients of a material paired with itself, scaled by k, as the pair lookup gives them.
__attribute__((noinline)) void DragOfPair(_TBSimulation* simulation, int material, float k, float* dragC,
                                          float* angularDragC) {
  float drag = 0, angularDrag = 0;
  bGetMaterialPairProperties(simulation, material, material, nullptr, nullptr, nullptr, &drag, &angularDrag, nullptr);
  if (dragC) *dragC = k * drag;
  if (angularDragC) *angularDragC = k * angularDrag;
}

}  // namespace

void bBodyUpdateWorldSpaceMomentOfInertia(_TBBody* body) {
  const _TBCollisionGeometry* g = body->collision;
  if (!g) return;
  if (g->flags & BGEOMFLAG_ISOTROPIC) {
    memcpy(body->worldSpaceMoIInverse, g->momentOfInertiaInverse, sizeof(TBMatrix));
    return;
  }
  // Rinv . I^-1 . R as arrays: a world vector goes to body space, through the inverse, and back.
  TBMatrix tmp;
  bmGCMatMultiply44(tmp, body->orientationMatrix, g->momentOfInertiaInverse);
  bmGCMatMultiply44(body->worldSpaceMoIInverse, tmp, body->invOrientationMatrix);
}

void bcBodySetMomentOfInertia(_TBBody* body, const TBMatrix T, EBBodySpaceRefType reference) {
  if (body->collision) {
    if (reference == EBBODYSPACEREF_BODY) {
      bcCollisionGeometrySetMomentOfInertia(body->collision, T);
    } else if (reference == EBBODYSPACEREF_WORLD) {
      TBMatrix tmp, local;
      bmGCMatMultiply44(tmp, body->invOrientationMatrix, T);
      bmGCMatMultiply44(local, tmp, body->orientationMatrix);
      bcCollisionGeometrySetMomentOfInertia(body->collision, local);
    }
  }
  bBodyUpdateWorldSpaceMomentOfInertia(body);
}

void bcBodyGetMomentOfInertia(const _TBBody* body, TBMatrix out, EBBodySpaceRefType reference) {
  if (!body->collision) return;
  if (reference == EBBODYSPACEREF_BODY) {
    bcCollisionGeometryGetMomentOfInertia(body->collision, out);
  } else if (reference == EBBODYSPACEREF_WORLD) {
    TBMatrix tmp;
    bmGCMatMultiply44(tmp, body->orientationMatrix, body->collision->momentOfInertia);
    bmGCMatMultiply44(out, tmp, body->invOrientationMatrix);
  }
}

void bBodyGetMomentOfInertiaInverse(const _TBBody* body, TBMatrix out, EBBodySpaceRefType reference) {
  if (reference == EBBODYSPACEREF_BODY) {
    if (body->collision) bCollisionGeometryGetMomentOfInertiaInverse(body->collision, out);
  } else if (reference == EBBODYSPACEREF_WORLD) {
    memcpy(out, body->worldSpaceMoIInverse, sizeof(TBMatrix));
  }
}

void bcBodyScaleMomentOfInertia(_TBBody* body, const float* s) {
  if (!body->collision) return;
  TBMatrix I;
  bcCollisionGeometryGetMomentOfInertia(body->collision, I);
  if (s[0] == s[1] && s[1] == s[2]) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) I[i][j] *= s[0];
  } else {
    const float q[3] = {ApproxSqrt(s[0]), ApproxSqrt(s[1]), ApproxSqrt(s[2])};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) I[i][j] *= q[i] * q[j];
  }
  bcBodySetMomentOfInertia(body, I, EBBODYSPACEREF_BODY);
}

// --- Velocities ---

void bcBodySetVelocity(_TBBody* body, const float* v, EBBodySpaceRefType reference) {
  bcBodyEnable(body, 0);
  if (reference == EBBODYSPACEREF_BODY) {
    ToWorld(body, body->velocity, v);
  } else if (reference == EBBODYSPACEREF_WORLD) {
    Copy4(body->velocity, v);
  }
  if (reference == EBBODYSPACEREF_BODY || reference == EBBODYSPACEREF_WORLD) SnapToMinSpeed(body, body->velocity);
  Copy4(body->preIntegrateVelocity, body->velocity);
}

void bcBodyGetVelocity(const _TBBody* body, float* out, EBBodySpaceRefType reference) {
  if (reference == EBBODYSPACEREF_WORLD)
    Copy4(out, body->velocity);
  else if (reference == EBBODYSPACEREF_BODY)
    ToBody(body, out, body->velocity);
}

void bcBodySetAngularVelocity(_TBBody* body, const float* w, EBBodySpaceRefType reference) {
  bcBodyEnable(body, 0);
  if (reference == EBBODYSPACEREF_BODY)
    ToWorld(body, body->angularVelocity, w);
  else if (reference == EBBODYSPACEREF_WORLD)
    Copy4(body->angularVelocity, w);
  body->angularVelocity[3] = 1.0f;
  Copy4(body->preIntegrateAngularVelocity, body->angularVelocity);
}

void bcBodyGetAngularVelocity(const _TBBody* body, float* out, EBBodySpaceRefType reference) {
  if (reference == EBBODYSPACEREF_WORLD)
    Copy4(out, body->angularVelocity);
  else if (reference == EBBODYSPACEREF_BODY)
    ToBody(body, out, body->angularVelocity);
}

void bcBodyLerpToVelocity(_TBBody* body, const float* target, float fraction, int ignoreY) {
  bcBodyEnable(body, 0);
  float d[3] = {target[0] - body->velocity[0], target[1] - body->velocity[1], target[2] - body->velocity[2]};
  if (ignoreY) d[1] = 0;
  AddScaled(body->velocity, body->velocity, d, fraction);
  SnapToMinSpeed(body, body->velocity);
  Copy4(body->preIntegrateVelocity, body->velocity);
}

// --- Impulses, displacements, forces, torques ---

// The solvers call these for every contact point many times a step: they work on local copies so that
// nothing is read back from the body between the steps of one sum, with the same operations in the
// same order as the vector helpers.

void bBodyApplyImpulse(_TBBody* body, float impulse, const float* dir, const float* point) {
  bmotion::ApplyImpulse(body, impulse, dir, point);
}

void bBodyApplyDisplacement(_TBBody* body, float displacement, const float* dir, const float* point) {
  if (Asleep(body)) return;
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  AddScaled(body->position, body->position, dir, displacement * mi);
  if (!point || (body->flags & BBODYFLAG_NOROTATION)) return;
  float D[4] = {dir[0] * displacement, dir[1] * displacement, dir[2] * displacement, 1.0f};
  float c[4], a[4];
  Cross(c, D, point);
  Apply33(a, body->worldSpaceMoIInverse, c);
  const float aq[4] = {a[0], a[1], a[2], 0.0f};
  float dq[4];
  bmVanillaQuatMultiply(dq, body->orientation, aq);
  for (int k = 0; k < 4; k++) body->orientation[k] += 0.5f * dq[k];
  bmVanillaQuatNormApprox(body->orientation, body->orientation);
}

void bBodyApplyTorque(_TBBody* body, const float* F, const float* r) {
  if (Asleep(body) || Kinematic(body)) return;
  float t[4];
  Cross(t, F, r);
  AddScaled(body->torque, body->torque, t, 1.0f);
}

void bBodyApplyForce(_TBBody* body, float force, const float* dir, const float* r) {
  if (Asleep(body) || Kinematic(body)) return;
  const float F[4] = {dir[0] * force, dir[1] * force, dir[2] * force, 1.0f};
  AddScaled(body->force, body->force, F, 1.0f);
  if (r && !(body->flags & BBODYFLAG_NOROTATION)) {
    // bBodyApplyTorque(body, F, r) in line: the solver applies every row's force through here, and the
    // body's state was checked above.
    float t[4];
    Cross(t, F, r);
    AddScaled(body->torque, body->torque, t, 1.0f);
  }
}

void bcBodyApplyForce(_TBBody* body, const float* force, const float* offset, int, int, int, int) {
  if (Kinematic(body)) return;
  bcBodyEnable(body, 0);
  bBodyApplyForce(body, 1.0f, force, offset);
}

void bBodyApplyTorque(_TBBody* body, const float* t) {
  bcBodyEnable(body, 0);
  float w[4];
  ToWorld(body, w, t);
  AddScaled(body->torque, body->torque, w, 1.0f);
}

void bBodyApplyWorldTorque(_TBBody* body, const float* t) {
  bcBodyEnable(body, 0);
  AddScaled(body->torque, body->torque, t, 1.0f);
}

// --- Queries ---

void bBodyGetAccDueToForceAtOffset(const _TBBody* body, float* acc, const float* offset, const float* force) {
  float a[3];
  bmotion::AccDueToForceAtOffset(body, a, offset, force);
  Set4(acc, a[0], a[1], a[2], 1.0f);
}

float bBodyGetAccDueToForceAtOffset(const _TBBody* body, const float* offset, const float* force) {
  return bmotion::AccAlong(body, offset, force);
}

void bBodyGetTorqueToProduceRelativeAngAcc(const _TBBody* body1, const _TBBody* body2, float* torque,
                                           const float* relAngAcc) {
  const bool iso = body1->collision && body2->collision && (body1->collision->flags & BGEOMFLAG_ISOTROPIC) &&
                   (body2->collision->flags & BGEOMFLAG_ISOTROPIC);
  if (iso) {
    float s = body1->worldSpaceMoIInverse[0][0] + body2->worldSpaceMoIInverse[0][0];
    float k = s != 0 ? 1.0f / s : 0.0f;
    Set4(torque, relAngAcc[0] * k, relAngAcc[1] * k, relAngAcc[2] * k, 1.0f);
    return;
  }
  TBMatrix sum;
  memcpy(sum, bIdentityMatrix, sizeof(TBMatrix));
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) sum[i][j] = body1->worldSpaceMoIInverse[i][j] + body2->worldSpaceMoIInverse[i][j];
  bmVanillaMatrix33Solve(sum, torque, relAngAcc);
  torque[3] = 1.0f;
}

void bBodyDefaultDragCoefficient(_TBSimulation* simulation, _TBBody* body, const float*, const float*, float* dragC,
                                 float* angularDragC) {
  const float k = 18.849556f * (body->collision ? body->collision->boundingRadius : 0.0f);
  // The body's material paired with itself. Of a table with a row per material that is the row's own
  // drag, read here without the pair lookup (every awake body asks each step).
  const int m = body->material & 0xFF;
  if (simulation && simulation->materialTable && m < simulation->noofMaterials &&
      !(simulation->createFlags & (BSIMCREATE_PACKEDMATERIALTABLE | BSIMCREATE_FULLMATERIALTABLE))) {
    const _TBMaterialPair& own = simulation->materialTable[m];
    if (dragC) *dragC = k * own.coefficientOfDrag;
    if (angularDragC) *angularDragC = k * own.coefficientOfAngularDrag;
    return;
  }
  DragOfPair(simulation, body->material, k, dragC, angularDragC);
}
