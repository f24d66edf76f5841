// Animation and actor coupling inside a partial step: actors bound to bodies are advanced by the partial
// step, bodies follow their actors' nodes, are pushed by them or by an impulse towards the animation's
// velocity, and actors' nodes follow their bodies. The passes walk only the actor bodies, which the world
// keeps at the head of its lists, and stop at the first body that is not one.
#include "bActor/actorInstance.h"
#include "bCollision/collisionActor.h"
#include "bCollision/joint.h"
#include "bCollision/simulationContact.h"
#include "simulationPhases.h"

float bSimActorImpulseFraction = 0.2f;

namespace {

constexpr unsigned int kActive = 0x1, kFollowsActor = 0x2, kPushesActor = 0x10, kForcedByActor = 0x20;
constexpr unsigned int kNoVertical = 0x80, kImpulse = 0x100, kRecordedMotion = 0x200;
constexpr unsigned int kNeedsPreparing = 0x4;

bool ActorBody(const _TBBody* b) { return (b->flags & BBODYFLAG_ACTORDRIVEN) != 0; }

_TBCollisionMesh* MeshOf(const _TBBody* b) {
  const _TBCollisionGeometry* g = b->collision;
  return g && g->type == EBBODY_MESH ? g->data.mesh : nullptr;
}

/// Advances the actor by T sixtieths; its root motion goes into motion and onto its position.
void Advance(_TBActorInstance* actor, float T, float* motion) {
  float m[4] = {0, 0, 0, 0};
  baUpdateNodes(actor, T, m, nullptr);
  for (int c = 0; c < 3; c++) actor->position[c] += m[c];
  if (motion)
    for (int c = 0; c < 3; c++) motion[c] = m[c];
}

/// Prepares the actor's matrices (an instance not bound to its actor resource has nothing to prepare).
void Prep(_TBActorInstance* actor) {
  if (actor && actor->actor) baPrepActorInstance(actor, 1);
}

template <typename F>
void ForEachJoint(_TBSimulation* sim, F f) {
  _TBJoint* head = sim->jointList;
  if (!head) return;
  _TBJoint* j = head;
  do {
    _TBJoint* next = j->next;
    f(j);
    j = next;
  } while (j && j != head);
}

/// The animation impulse: towards the velocity the actor's motion implies, never into a contact with a
/// body that blocks animation impulses.
void AnimationImpulse(_TBSimulation* sim, _TBBody* body, _TBActorInstance* actor, unsigned int f, float T) {
  float motion[3] = {0, 0, 0};
  if (f & kRecordedMotion) {
    if (actor->timeDeltaLast != 0)
      for (int c = 0; c < 3; c++) motion[c] = actor->motionVector[c] * (T / actor->timeDeltaLast);
  } else {
    Advance(actor, T, motion);
  }
  const float dt = sim->subStepLast;
  float dv[4] = {0, 0, 0, 1};
  for (int c = 0; c < 3; c++) dv[c] = (dt > 0 ? motion[c] / dt : 0.0f) - body->velocity[c];
  if (f & kNoVertical) dv[1] = 0;
  for (const _TBBodyContactInfo& e : body->contact) {
    if (!e.body2 || !(e.body2->flags & BBODYFLAG_BLOCKSANIMATED) || !sim->contact) continue;
    if (e.index < 0 || e.index >= sim->maxCollisions) continue;
    const _TBSimulationContact& c = sim->contact[e.index];
    const float* n = c.collision.normal;
    const float d = n[0] * dv[0] + n[1] * dv[1] + n[2] * dv[2];
    if ((c.body2 == body && d > 0) || (c.body1 == body && d < 0))
      for (int k = 0; k < 3; k++) dv[k] -= d * n[k];
  }
  float fraction = bSimActorImpulseFraction;
  if (body->system && body->system->actorImpulseFraction >= 0) fraction = body->system->actorImpulseFraction;
  if (fraction != 0 && body->collision) bBodyApplyImpulse(body, body->collision->mass * fraction, dv, nullptr);
}

}  // namespace

void bUpdateAnimation(_TBSimulation* sim) {
  const float T = sim->subStepLast * 60;
  _TBActorInstance* last = nullptr;
  for (_TBBody* body = sim->bodyList; body && ActorBody(body); body = body->next) {
    _TBCollisionGeometry* g = body->collision;
    if (g && g->type == EBBODY_MESH && !(g->flags & BGEOMFLAG_NOACTORDRIVE)) {
      _TBCollisionMesh* mesh = g->data.mesh;
      last = mesh ? mesh->actorInstance.get() : nullptr;
      if (last) {
        Advance(last, T, nullptr);
        Prep(last);
      }
    }
    _TBRenderGeometry* r = body->render;
    if (r && r->type == EBRENDER_ACTOR && r->data.actorInstance != last) {
      last = r->data.actorInstance;
      if (last && !(r->flags & 0x10)) {
        Advance(last, T, nullptr);
        Prep(last);
      }
    }
    _TBBodyActorData* a = body->actorData;
    if (!a || !(a->flags & kActive) || !a->actorInstance || a->actorInstance == last) continue;
    _TBActorInstance* actor = last = a->actorInstance;
    const unsigned int f = a->flags;
    if (f & (kFollowsActor | kForcedByActor)) {
      if (!(f & kImpulse)) {
        if (!(f & kRecordedMotion)) Advance(actor, T, nullptr);
      } else {
        AnimationImpulse(sim, body, actor, f, T);
      }
    }
    if (f & kForcedByActor) {
      baSetActorInstanceFrame(actor, actor->actor, (unsigned int)actor->targetFrame);
      Prep(actor);
    } else if ((f & kFollowsActor) && !(f & kRecordedMotion)) {
      Prep(actor);
    }
  }
}

int bUpdateAnimationVelocity(_TBSimulation*, _TBBody* body, void* context) {
  if (!ActorBody(body)) return 1;
  _TBCollisionMesh* mesh = MeshOf(body);
  if (mesh && mesh->type == 2 && context) bcCollisionMeshUpdateAnimVelocities(mesh, *(float*)context, nullptr);
  return 1;
}

int bRecordLastAnimation(_TBSimulation*, _TBBody* body, void*) {
  _TBCollisionMesh* mesh = MeshOf(body);
  if (mesh && mesh->type == 2) bcCollisionMeshRecordAnimState(mesh);
  return 1;
}

void bUpdateBodiesFromActor(_TBSimulation* sim, float timestep) {
  for (_TBBody* body = sim->bodyList; body && ActorBody(body); body = body->next) {
    const _TBBodyActorData* a = body->actorData;
    if (!a) continue;
    if (a->flags & kFollowsActor) bBodyUpdateFromActorNodes(body, timestep, 1);
    else if (a->flags & kForcedByActor) bBodyForceFromActorNodes(body, timestep);
  }
  ForEachJoint(sim, [](_TBJoint* j) {
    if (j->flags & BJOINTFLAG_FOLLOWACTOR) bJointForceFromActorNodes(j);
  });
}

void bUpdateActorFromBodies(_TBSimulation* sim) {
  const float timestep = sim->subStepLast;
  ForEachJoint(sim, [&](_TBJoint* j) {
    if ((j->flags & BJOINTFLAG_ACTORDRIVEN) && !(j->flags & BJOINTFLAG_SOLVEDELSEWHERE))
      bJointUpdateActorNodes(j, timestep);
  });
  for (_TBBody* body = sim->enabledBodyList; body && ActorBody(body); body = body->nextEnabled) {
    const _TBBodyActorData* a = body->actorData;
    if (!a || (a->flags & (kPushesActor | kActive)) != (kPushesActor | kActive)) continue;
    bBodyUpdateActorNodes(body, timestep);
    // Bodies and systems owned by world nodes leave preparing the actor to their node.
    const bool owned = body->feSimulationObjectNode || (body->system && body->system->feSimulationObjectNode);
    _TBActorInstance* actor = a->actorInstance;
    if (!owned && actor && (actor->flags & kNeedsPreparing) && (sim->flags & BSIMFLAG_LASTSUBSTEP)) {
      Prep(actor);
      actor->flags &= (unsigned short)~kNeedsPreparing;
    }
  }
}
