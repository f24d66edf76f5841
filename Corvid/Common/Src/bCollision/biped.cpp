// Ragdoll bipeds: set-up from a built system, the joint pass before the fast solver (limit springs,
// anchor separations, rotation damping, actor nodes), and getting up once the ragdoll lies at rest.
#include "bCollision/biped.h"

#include <math.h>
#include <string.h>

#include "bCollision/joint.h"
#include "bodyInternal.h"
#include "simulationPhases.h"

using namespace bcol;
using namespace bbody;

const int bBipedSystemSize = (int)sizeof(_TBBiped), bBipedExtraSize = 0;

namespace {

constexpr float kHalfPi = 1.5707963f;

// This is only a cast: it is valid where the system was allocated as a _TBBiped, and it checks
// nothing. bBipedGetUp therefore tests the system's type before calling it.
_TBBiped* Biped(_TBSimulationSystem* s) { return reinterpret_cast<_TBBiped*>(s); }

// The sum of the diagonal stays the same however the body's frame is turned, so the traces of two
// bodies can be compared directly. The caller makes sure that the body has a geometry.
float Trace(const _TBBody* b) {
  const TBMatrix& I = b->collision->momentOfInertia;
  return I[0][0] + I[1][1] + I[2][2];
}

// Gives the body the same inertia about every axis. The world-space inertia is derived from the
// geometry's, so it is brought up to date straight afterwards.
void SetDiagonalInertia(_TBBody* b, float each) {
  TBMatrix I;
  memcpy(I, bIdentityMatrix, sizeof(TBMatrix));
  I[0][0] = I[1][1] = I[2][2] = each;
  bcCollisionGeometrySetMomentOfInertia(b->collision, I);
  bBodyUpdateWorldSpaceMomentOfInertia(b);
}

/// A point in a body's frame turned into world orientation (the point as it is without a body).
void InFrame(float* out, const _TBBody* b, const float* v) {
  if (b)
    ToWorld(b, out, v);
  else
    Set4(out, v[0], v[1], v[2], 1.0f);
}

// A missing body stands for the world itself, placed at the origin, so a joint with one body ties
// it to a fixed point.
const float* BodyPosition(const _TBBody* b) {
  static const float zero[4] = {0, 0, 0, 1};
  return b ? b->position : zero;
}

/// A cone or twist limit record: the separation of its two points and, when the limit acts, a spring
/// force pushing the bodies back.
void UpdateLimit(_TBJoint* j, _TBJointParamRotationCone* R) {
  InFrame(R->worldPoint[0], j->body1, R->bodyPoint[0]);
  InFrame(R->worldPoint[1], j->body2, R->bodyPoint[1]);
  float s[4];
  // With the joint's two anchors taken as meeting, body 2 lies at worldP[0] - worldP[1] from body
  // 1, so this is the vector from limit point 0 to limit point 1. Drift between the anchors does
  // not enter, but worldP must be current, which is why UpdateJoint turns the anchors first.
  for (int k = 0; k < 3; k++) s[k] = j->worldP[0][k] - j->worldP[1][k] + R->worldPoint[1][k] - R->worldPoint[0][k];
  s[3] = 1.0f;
  Copy4(R->seperation, s);
  R->squaredDistance = Dot(s, s);
  R->distance = ApproxSqrt(R->squaredDistance);
  // Two points that coincide have no direction; the x axis stands in and the division by zero is
  // avoided.
  if (R->distance != 0.0f)
    Set4(R->unitSeperation, s[0] / R->distance, s[1] / R->distance, s[2] / R->distance, 1.0f);
  else
    Set4(R->unitSeperation, 1, 0, 0, 1);
  R->seperationDist = R->distance - R->distanceLimit;
  // With maxDistance set the limit acts beyond distanceLimit, otherwise at or inside it. For a
  // limit of 0.5 and a distance of 0.6, seperationDist is 0.1: a maximum limit acts and a minimum
  // limit rests.
  const bool acts = (R->seperationDist > 0 && R->maxDistance) || (R->seperationDist <= 0 && !R->maxDistance);
  if (!acts) {
    Set4(R->seperation, 0, 0, 0, 1);
    R->seperationDist = 0;
    return;
  }
  float F[4];
  // The overshoot keeps its sign. Past a maximum it is positive and body 1 is pushed towards the
  // other point; inside a minimum it is negative and the push turns round. Body 2 gets the same
  // vector with the opposite spring constant.
  for (int k = 0; k < 3; k++) F[k] = R->unitSeperation[k] * R->seperationDist;
  F[3] = 1.0f;
  Copy4(R->seperation, F);
  if (j->body1) bBodyApplyForce(j->body1, R->springForce, F, R->worldPoint[0]);
  if (j->body2) bBodyApplyForce(j->body2, -R->springForce, F, R->worldPoint[1]);
}

void UpdateJoint(_TBJoint* j, _TBActorInstance* actor, float timestep) {
  if (j->flags & BJOINTFLAG_FIRST) {
    // This comes before the node update, which overwrites the node's orientation with the
    // ragdoll's own pose.
    if (j->flags & BJOINTFLAG_FOLLOWACTOR) bJointForceFromActorNodes(j);
    bBipedJointUpdateActorNodes(j, actor);
  }
  _TBBody* b1 = j->body1;
  _TBBody* b2 = j->body2;
  // The world points are offsets from each body's position, turned but not moved; the positions
  // are added further down, when the anchors are compared.
  InFrame(j->worldP[0], b1, j->bodyP[0]);
  for (int k = 0; k < 3; k++) InFrame(j->worldAxis[k], b1, j->body1Axis[k]);
  InFrame(j->worldP[1], b2, j->bodyP[1]);
  if ((j->flags & BJOINTFLAG_ROTATIONCONE) && j->paramRot)
    UpdateLimit(j, static_cast<_TBJointParamRotationCone*>(j->paramRot));
  if ((j->flags & BJOINTFLAG_TWISTLIMIT) && j->paramTwist) {
    for (int k = 0; k < 3; k++) InFrame(j->worldRotationAxis[k], b1, j->body1RotationAxis[k]);
    InFrame(j->worldDirection, b2, j->body2Direction);
    InFrame(j->worldUp, b2, j->body2Up);
    // The twist axes, direction and up vector must be in world orientation before this call. The
    // twist record then goes through the same spring as the cone.
    bJointUpdateLimitedTwist(j);
    UpdateLimit(j, static_cast<_TBJointParamLimitedTwist*>(j->paramTwist));
  }
  const float* p1 = BodyPosition(b1);
  const float* p2 = BodyPosition(b2);
  for (int k = 0; k < 3; k++) j->seperation[k] = (j->worldP[1][k] + p2[k]) - (j->worldP[0][k] + p1[k]);
  j->seperation[3] = 1.0f;
  // Splits the gap from anchor 1 to anchor 2 into its parts along the joint's three axes.
  for (int k = 0; k < 3; k++) j->seperationDist[k] = Dot(j->seperation, j->worldAxis[k]);
  // Rotation damping: the relative spin of the two bodies, slowed by the joint's friction.
  if (!b1 || !b2) return;
  float dw[4];
  for (int k = 0; k < 3; k++) dw[k] = b2->angularVelocity[k] - b1->angularVelocity[k];
  const float n = sqrtf(Dot(dw, dw));
  if (!(n > 0)) return;
  float u[4] = {dw[0] / n, dw[1] / n, dw[2] / n, 1};
  float a[4], b[4];
  Apply33(a, b1->worldSpaceMoIInverse, u);
  Apply33(b, b2->worldSpaceMoIInverse, u);
  // The negated sum of both bodies' inverse inertias about the spin axis u. It is zero when
  // neither body can turn about u, and then there is nothing to slow.
  const float kk = -(Dot(a, u) + Dot(b, u));
  if (kk == 0.0f) return;
  // The relative spin along u drops by the fraction angularFriction * timestep: with 6 and 1/60 a
  // tenth of it goes. Both bodies get the same angular impulse with opposite signs, so their total
  // angular momentum is unchanged.
  const float s = -n * j->angularFriction * timestep / kk;
  for (int k = 0; k < 3; k++) {
    b1->angularVelocity[k] += a[k] * s;
    b2->angularVelocity[k] -= b[k] * s;
  }
}

}  // namespace

void bBipedSetupFromSystem(_TBSimulationSystem* s) {
  _TBBiped* biped = Biped(s);
  s->flags |= BSIMSYSTEMFLAG_OWNSOLVER;
  bcSystemSetJointFriction(s, 45.0f);
  const int joints = s->noofJoints < BBIPED_JOINTS ? s->noofJoints : BBIPED_JOINTS;
  for (int k = 0; k < joints; k++) {
    _TBJoint* j = s->joint[k];
    if (!j) continue;
    j->flags &= ~(BJOINTFLAG_WORLDAXES | BJOINTFLAG_SOFT);
    j->flags |= BJOINTFLAG_SOLVEDELSEWHERE;
  }
  // The bodies rest and wake together.
  for (int i = 0; i < s->noofBodies; i++)
    if (s->body[i]) s->body[i]->disabledNext = s->body[(i + 1) % s->noofBodies];
  for (int i = 0; i < s->noofBodies; i++) {
    _TBBody* b = s->body[i];
    if (!b || !b->collision) continue;
    _TBCollisionGeometry* g = b->collision;
    // A radius of -1 means that the body keeps its own inertia. Capsules and combined shapes get
    // that of a sphere instead, equal about every axis; a capsule of radius 0.1 and height 0.4
    // counts as a sphere of 0.3.
    float radius = -1;
    if (g->type == EBBODY_CAPSULE && g->data.capsule)
      radius = g->data.capsule->radius + 0.5f * g->data.capsule->height;
    else if (g->type == EBBODY_COMBINED)
      radius = g->boundingRadius;
    if (radius < 0) continue;
    TBMatrix I;
    memcpy(I, bIdentityMatrix, sizeof(TBMatrix));
    bmSetMomentOfInertia(I, EBBODY_SPHERE, g->mass, radius, 0, 0, 0);
    bcCollisionGeometrySetMomentOfInertia(g, I);
    bBodyUpdateWorldSpaceMomentOfInertia(b);
  }
  // Neighbouring bodies differ in inertia by at most a factor of 10.
  for (int k = 0; k < joints; k++) {
    _TBJoint* j = s->joint[k];
    if (!j || !j->body1 || !j->body2 || !j->body1->collision || !j->body2->collision) continue;
    const float t1 = Trace(j->body1), t2 = Trace(j->body2);
    // Only the lighter side is raised. With traces 30 and 1, body 2 gets 30 / 3 / 10 = 1 on each
    // diagonal entry, so its trace becomes 3, a tenth of 30. Traces are read afresh for each
    // joint, so a body raised by an earlier joint counts with its new value.
    if (t1 > 10 * t2)
      SetDiagonalInertia(j->body2, t1 / 3 / 10);
    else if (t2 > 10 * t1)
      SetDiagonalInertia(j->body1, t2 / 3 / 10);
  }
  bcSystemSetupFastConstraintSolver(s, 1);
  biped->state = EBBIPEDSTATE_NORMAL;
  biped->timer = 0;
  biped->actionType = EBBIPEDACTION_NONE;
  biped->action = nullptr;
}

void bBipedUpdateJoints(_TBSimulationSystem* s, float timestep) {
  const int joints = s->noofJoints < BBIPED_JOINTS ? s->noofJoints : BBIPED_JOINTS;
  for (int k = 0; k < joints; k++) {
    _TBJoint* j = s->joint[k];
    if (!j) continue;
    UpdateJoint(j, s->actorInstance, timestep);
    // A limited hinge's second part sits next to it in its block and is brought up to date with it.
    if (j->type == EBJOINT_LIMITEDHINGE && (j->flags & BJOINTFLAG_FIRST) && bJointGetNoof(j) > 1)
      UpdateJoint(j + 1, s->actorInstance, timestep);
  }
}

void bBipedJointUpdateActorNodes(_TBJoint* j, _TBActorInstance* actor) {
  _TBBody* b2 = j->body2;
  if (!actor || !b2 || !b2->actorData) return;
  // The actor resource's flag 0x1 picks the second node, as it does for the body coupling.
  const bool second = actor->actor && (actor->actor->flags & 0x1);
  _TBActorNodeInstance* node = second ? b2->actorData->node2 : b2->actorData->node1;
  if (!node) return;
  float conj[4] = {0, 0, 0, 1};
  // For a unit quaternion the conjugate is the inverse, so the node receives body 2's orientation
  // relative to body 1. Without a body 1 the identity leaves the world orientation.
  if (j->body1) Set4(conj, -j->body1->orientation[0], -j->body1->orientation[1], -j->body1->orientation[2],
                     j->body1->orientation[3]);
  bmVanillaQuatMultiply(node->animState.orientation, b2->orientation, conj);
  node->flags |= 0x80;
}

void bBipedSolveConstraints(_TBSimulationSystem* s, float timestep) {
  // The order matters: the separations must be current before the constraints are solved, and the
  // actor is prepared last, after its nodes have been written.
  bBipedUpdateJoints(s, timestep);
  // Joints beyond the biped's nine are solved with the rest but get only the world's own upkeep.
  for (int k = BBIPED_JOINTS; k < s->noofJoints; k++)
    if (s->joint[k]) bUpdateJoint(s->joint[k]);
  if (s->constraint) bFastConstraintSolveConstraints(s->constraint);
  if (s->actorInstance) baFastPrepActorInstance(s->actorInstance, 1);
}

void bBipedGetUpTimeoutCheck(_TBSimulationSystem* s, float timeStep) {
  _TBBiped* biped = Biped(s);
  if (biped->state == EBBIPEDSTATE_NORMAL) return;
  biped->timer -= timeStep;
  // The timer stops at zero, so once it has run out the torso's pose is tested on each call until
  // it lies low and flat enough.
  if (biped->timer < 0) biped->timer = 0;
  if (biped->timer > 0 || !biped->action || s->noofBodies <= 0 || !s->body[0]) return;
  _TBBody* torso = s->body[0];
  if (torso->position[1] > biped->action->maxHeight) return;
  const float zUp = torso->orientationMatrix[2][1];
  // zUp is the upward part of the torso's z axis: near 1 or -1 when lying on its back or front,
  // near 0 when upright. A maxTilt of 0.5 radians asks for at least 0.88 either way.
  if (fabsf(zUp) >= cosf(biped->action->maxTilt)) bBipedReadyToGetUp(torso->simulation, torso);
}

// Takes the arguments that bcBodyDisable passes to a disableCallback, and clears that callback
// first so that a later sleep does not start getting up again.
void bBipedReadyToGetUp(_TBSimulation*, _TBBody* torso) {
  torso->disableCallback = nullptr;
  torso->context = nullptr;
  bBipedGetUp(torso);
}

void bBipedGetUp(_TBBody* torso) {
  _TBSimulationSystem* s = torso->system;
  if (!s || s->type != EBSIMSYSTEM_BIPED || !s->actorInstance) return;
  _TBBiped* biped = Biped(s);
  if (!biped->action) return;
  _TBActorInstance* actor = s->actorInstance;
  const TBMatrix& m = torso->orientationMatrix;
  // The heading of the torso's y axis on the ground. Along +x it is 0, and the actor is turned by
  // a quarter turn one way when face up and the other way when face down, so the two cases face
  // opposite ways.
  const float yaw = atan2f(m[1][2], m[1][0]);
  _TBActorAnimSegment* segment;
  float turn;
  if (m[2][1] >= 0) {
    segment = biped->action->faceUpSegment;
    turn = yaw + kHalfPi;
  } else {
    segment = biped->action->faceDownSegment;
    turn = yaw - kHalfPi;
  }
  bmVanillaEulerToQuatXYZ(actor->orientation, 0, turn, 0);
  bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_ANIMATION, nullptr);
  // The old queue is emptied first, so that the get-up segment is not kept waiting behind it. The
  // biped itself is passed to the callback and must outlive the queue entry.
  baFlushAnimQueue(actor, 0);
  baQueueAnimNormal(actor, segment, biped->action->animDelta, -1, 0, bBipedGotUpCallback, biped, 1);
  biped->state = EBBIPEDSTATE_GETUP;
}

// Back in the normal state the biped is ignored by bBipedGetUpTimeoutCheck. Other reasons change
// nothing and return 0.
int bBipedGotUpCallback(EBQueueCallbackReason reason, _TBActorInstance*, _TBActorAnimSegment*, void* parameters) {
  if (reason != BANIMQUEUEREASON_ENTRYCOMPLETE) return 0;
  if (parameters) static_cast<_TBBiped*>(parameters)->state = EBBIPEDSTATE_NORMAL;
  return 1;
}
