// Simulation particle systems: emission, the per-step motion of the particles, clumps, and their
// collisions with the simulation's bodies through the system's bounding body.
#include "bCollision/particleSystem.h"

#include <math.h>
#include <string.h>

#include "bodyInternal.h"

using namespace bcol;

namespace {

// Moves a fixed pool of particles step by step and bounces them off the bodies that meet the
// system's single bounding body. A slot is in use while its lifetime is non-zero: emission takes
// the first free slot, and the step frees it once its time has run out. The step records where a
// particle started and how far it moved, and the collision functions sweep a point over that path,
// so lastPosition, motion and the at-rest flag have to agree. Hits from simple, composite and mesh
// shapes end in one shared response, which corrects the particle and pushes a movable body back.
_TBSimParticleSystem* Particles(_TBSimulationSystem* s) { return reinterpret_cast<_TBSimParticleSystem*>(s); }

// The limit applies to each axis by itself, not to the length of the motion, and a component
// exactly at bcMinimumMotion still counts as rest.
bool AtRest(const float* motion) {
  for (int k = 0; k < 3; k++)
    if (motion[k] > bcMinimumMotion || motion[k] < -bcMinimumMotion) return false;
  return true;
}

// Has to run after motion is rewritten: the collision tests skip particles flagged at rest, so a
// stale flag would let a moving particle pass through a body.
void SetRest(_TBSimParticle* p) {
  if (AtRest(p->motion))
    p->flags |= BSIMPARTICLEFLAG_ATREST;
  else
    p->flags &= ~BSIMPARTICLEFLAG_ATREST;
}

// Compares with exactly zero, so a negative lifetime still counts as live and freeing a slot means
// storing 0.0f.
bool Live(const _TBSimParticleSystem* s, int i) { return s->particleLifetime[i] != 0.0f; }

/// Tests every live moving particle as a point along its motion against the primitive; the first hit
/// of each gets the response.
void TestPrimitive(_TBSimParticleSystem* s, _TBBody* body, EBBodyType type, const void* prim) {
  if (!prim) return;
  const int material = s->system.body[0]->material;
  for (int i = 0; i < s->maxParticles; i++) {
    if (!Live(s, i)) continue;
    _TBSimParticle* p = &s->particle[i];
    if (p->flags & BSIMPARTICLEFLAG_ATREST) continue;
    _TBCollision records[2];
    memset(records, 0, sizeof records);
    // The sweep starts at lastPosition, because position already includes this step's motion.
    // There is room for two records, but only the first is used.
    if (bcCollide(EBBODY_POINT, p->lastPosition, type, prim, p->motion, nullptr, nullptr, 6, records, 2) > 0)
      bParticleSystemCollisionResponse(s, i, p, s->particleMass, material, body, &records[0]);
  }
}

/// Whether the segment from a to b lies on one outer side of the box on some axis.
bool OutsideOnOneSide(const float* a, const float* b, const _TBCollisionAABox& box) {
  // A cheap rejection ahead of the exact test. With a box from 0 to 1 on x, a segment from -2 to
  // -1 is rejected, while one from -1 to 2 is kept. False does not prove a touch, since a segment
  // may pass a corner diagonally.
  for (int k = 0; k < 3; k++) {
    if (a[k] < box.min[k] && b[k] < box.min[k]) return true;
    if (a[k] > box.max[k] && b[k] > box.max[k]) return true;
  }
  return false;
}

}  // namespace

void bParticleInit(_TBSimParticleSystem* s, _TBSimParticle* p) {
  // A new particle starts at the bounding body's position, or at the origin if the system has no
  // body yet.
  const _TBBody* bounds = s->system.body ? s->system.body[0] : nullptr;
  float pos[4] = {0, 0, 0, 1};
  if (bounds) Copy4(pos, bounds->position);
  pos[3] = 1.0f;
  Copy4(p->position, pos);
  Copy4(p->lastPosition, pos);
  for (float* v : {p->force, p->acceleration, p->velocity, p->motion}) Set4(v, 0, 0, 0, 1);
  // Motion is zero here, so the flag matches it; bParticleStep works the flag out again from the
  // velocity the emitter has set.
  p->flags = BSIMPARTICLEFLAG_ATREST;
  p->bodies = p->touching = 0;
  p->next = p->prev = p->first = p->last = nullptr;
}

_TBSimParticleSystem* bcParticleSystemCreate(_TBSimParticleSystem* system, int maxParticles, int particleMaterial,
                                             float particleMass, EBBodyType boundsType, void* boundsData, int flags,
                                             void* userContext, int maxTriangles) {
  if (maxParticles < 0) maxParticles = 0;
  if (maxTriangles < 0) maxTriangles = 0;
  // One extra block holds four arrays. This sum has to match the carving below in both sizes and
  // counts.
  const size_t extra = (size_t)maxParticles * sizeof(_TBSimParticle) + (size_t)maxTriangles * sizeof(_TBCollisionTriangle) +
                       (size_t)maxTriangles * sizeof(_TBCollisionAABox) + (size_t)maxParticles * sizeof(float);
  _TBSimulationSystem* head =
      bSimulationSystemCreate(reinterpret_cast<_TBSimulationSystem*>(system), EBSIMSYSTEM_PARTICLE,
                              (int)sizeof(_TBSimParticleSystem), (int)extra, 1, 0, 0, 512);
  if (!head) return nullptr;
  _TBSimParticleSystem* s = Particles(head);
  // Clears only what follows the system header. The header was filled by bSimulationSystemCreate,
  // and its extraData is read just below.
  memset(reinterpret_cast<char*>(s) + sizeof(_TBSimulationSystem), 0,
         sizeof(_TBSimParticleSystem) - sizeof(_TBSimulationSystem));
  s->maxTris = maxTriangles;
  s->flags = flags;
  s->maxParticles = maxParticles;
  s->particleMass = particleMass;
  char* block = static_cast<char*>(head->extraData);
  s->particle = reinterpret_cast<_TBSimParticle*>(block);
  block += (size_t)maxParticles * sizeof(_TBSimParticle);
  s->triList = reinterpret_cast<_TBCollisionTriangle*>(block);
  block += (size_t)maxTriangles * sizeof(_TBCollisionTriangle);
  s->triBounds = reinterpret_cast<_TBCollisionAABox*>(block);
  block += (size_t)maxTriangles * sizeof(_TBCollisionAABox);
  // The lifetimes come last: with 100 particles and 50 triangles they begin after 100 particles,
  // 50 triangles and 50 boxes.
  s->particleLifetime = reinterpret_cast<float*>(block);

  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, boundsType, boundsData, 1, userContext, 7);
  _TBBody* body = g ? bcBodyCreate(nullptr, g, nullptr, bIdentityVector, bIdentityQuaternion, 0x4998001,
                                   particleMaterial, userContext)
                    : nullptr;
  // Either creation may have failed. The geometry is deleted here only if it was made, then the
  // system goes too, so the caller gets a complete system or null.
  if (!body) {
    if (g) bcCollisionGeometryDelete(g, 1);
    bcSystemDelete(head);
    return nullptr;
  }
  bcBodySetMethodFlags(body, 0x20000000u, 0x20000000u);
  body->collisionCallback = bParticleSystemCollisionCallback;
  bBodySetSystem(body, head);
  // Has to come before the loop, because bParticleInit reads body[0] to place each particle.
  head->body[0] = body;
  for (int i = 0; i < maxParticles; i++) {
    bParticleInit(s, &s->particle[i]);
    s->particleLifetime[i] = 0.0f;
  }
  return s;
}

_TBSimParticle* bcParticleSystemEmitManual(_TBSimParticleSystem* s, float life) {
  // Takes the lowest free slot and returns null when the pool is full. The caller gets a pointer
  // into the pool, and the slot can be handed out again once its lifetime has ended.
  for (int i = 0; i < s->maxParticles; i++) {
    if (Live(s, i)) continue;
    _TBSimParticle* p = &s->particle[i];
    bParticleInit(s, p);
    s->particleLifetime[i] = life;
    s->activeParticles++;
    return p;
  }
  return nullptr;
}

_TBSimParticle* bParticleFormClump(_TBSimParticle* p1, _TBSimParticle* p2) {
  // Joins two chains end to end. If p1 is A in A-B and p2 is D in C-D, then last is B and head2 is
  // C, giving A-B-C-D with A returned.
  _TBSimParticle* last = p1;
  while (last->next) last = last->next;
  _TBSimParticle* head1 = p1;
  while (head1->prev) head1 = head1->prev;
  _TBSimParticle* head2 = p2;
  while (head2->prev) head2 = head2->prev;
  // Both are already in one chain; linking its tail to its own head would make a ring, and the
  // walks along next and prev would never end.
  if (head1 == head2) return head1;
  last->next = head2;
  head2->prev = last;
  return head1;
}

void bParticleStep(_TBSimParticleSystem* s, _TBSimParticle* p, float timestep) {
  // A mass of zero is read as 1, which avoids a division by zero.
  const float m = s->particleMass != 0.0f ? s->particleMass : 1.0f;
  for (int k = 0; k < 3; k++) p->acceleration[k] = p->force[k] / m;
  float v[4];
  // Velocity is advanced first and the motion uses the new value, so a force acts on the position
  // within the same step.
  for (int k = 0; k < 3; k++) v[k] = p->velocity[k] + p->acceleration[k] * timestep;
  v[3] = 1.0f;
  Set4(p->motion, v[0] * timestep, v[1] * timestep, v[2] * timestep, 1.0f);
  SetRest(p);
  // Velocity is stored even when the particle is at rest, so small accelerations add up over
  // several steps until the motion passes the limit.
  Copy4(p->velocity, v);
  if (!(p->flags & BSIMPARTICLEFLAG_ATREST))
    for (int k = 0; k < 3; k++) p->position[k] += p->motion[k];
}

void bParticleSystemStep(_TBSimParticleSystem* s, float timestep) {
  s->age += timestep;
  if (s->emitterCallback) {
    // A period of zero means one callback per step, whatever the timestep. Emission comes before
    // the early return below, so an empty system can gain its first particles.
    if (s->emitDelta == 0.0f) {
      s->emitterCallback(s, s->emitterData, timestep);
    } else if (s->activeParticles < s->maxParticles && timestep > 0) {
      if (s->age < s->lastEmit) {
        s->lastEmit = 0;  // the age was reset
      } else {
        // Calls the emitter once for each period that has passed. With lastEmit 1.0, emitDelta
        // 0.25 and age 1.6 it fires for 1.25 and 1.5, and the remaining 0.1 carries over. The
        // period is read again each time because the callback may change it.
        for (float t = s->lastEmit + s->emitDelta; t < s->age && s->emitDelta != 0.0f; t += s->emitDelta) {
          s->lastEmit = t;
          s->emitterCallback(s, s->emitterData, timestep);
          if (s->emitDelta <= 0.0f) break;  // a period turned negative would never end the loop
        }
      }
    }
  }
  _TBSimulation* sim = s->system.simulation;
  if (!sim || !(timestep > 0) || s->activeParticles <= 0) return;
  if (s->particleParticleCallback && (s->flags & (BSIMPARTICLESYSFLAG_CLUMPS | BSIMPARTICLESYSFLAG_COUNTTOUCHING))) {
    // Links and counts are rebuilt from nothing each step; without this, clumps from the previous
    // step would stay joined after their particles had parted.
    for (int i = 0; i < s->maxParticles; i++) {
      _TBSimParticle* p = &s->particle[i];
      if (s->flags & BSIMPARTICLESYSFLAG_CLUMPS) p->next = p->prev = p->first = p->last = nullptr;
      if (s->flags & BSIMPARTICLESYSFLAG_COUNTTOUCHING) p->touching = 0;
    }
  }
  for (int i = 0; i < s->maxParticles; i++) {
    if (!Live(s, i)) continue;
    s->particleLifetime[i] -= timestep;
    _TBSimParticle* p = &s->particle[i];
    if (s->particleLifetime[i] > 0) {
      Copy4(p->lastPosition, p->position);
      Set4(p->force, 0, 0, 0, 1);
      if (!(s->flags & BSIMPARTICLESYSFLAG_NOGRAVITY))
        for (int k = 0; k < 3; k++) p->force[k] += sim->gravity[k];
      if (s->particleParticleCallback) {
        // Starting at i + 1 offers a pair at most once, so a touch adds one to both particles and
        // no particle is paired with itself.
        for (int j = i + 1; j < s->maxParticles; j++) {
          if (!Live(s, j) || !s->particleParticleCallback(s, p, &s->particle[j])) continue;
          if (s->flags & BSIMPARTICLESYSFLAG_COUNTTOUCHING) {
            p->touching++;
            s->particle[j].touching++;
          }
          if (s->flags & BSIMPARTICLESYSFLAG_CLUMPS) bParticleFormClump(p, &s->particle[j]);
        }
      }
      bParticleStep(s, p, timestep);
    } else {
      // With 0.02 left and a timestep of 0.05 the lifetime would be -0.03, which Live would still
      // accept, so exactly zero is stored.
      s->particleLifetime[i] = 0.0f;
      s->activeParticles--;
    }
  }
  // Cleared after the motion, so bodies holds the hits counted since this point in the latest full
  // step.
  if (s->flags & BSIMPARTICLESYSFLAG_COUNTBODIES)
    for (int i = 0; i < s->maxParticles; i++) s->particle[i].bodies = 0;
}

int bParticleSystemCollisionCallback(_TBSimulation*, _TBBody* body, _TBBody* body2, _TBSimulationCollision*, int) {
  _TBSimulationSystem* head = body->system;
  // Only the first body is looked at as the particle system's own, so the bounding body has to
  // arrive as body and the other one as body2.
  if (!head || head->type != EBSIMSYSTEM_PARTICLE || !body2 || !body2->collision) return 1;
  _TBSimParticleSystem* s = Particles(head);
  if (s->activeParticles <= 0) return 1;
  if (head->flags & 0x2) return 0;
  // Bodies that belong to a different particle system are turned away before the shape is looked
  // at.
  if (body2->system && body2->system != head && body2->system->type == EBSIMSYSTEM_PARTICLE) return 0;
  switch (body2->collision->type) {
    case EBBODY_MESH: bParticleSystemMeshCollision(s, body2); break;
    case EBBODY_COMBINED: bParticleSystemCompositeCollision(s, body2); break;
    default: bParticleSystemCollision(s, body2); break;
  }
  return 1;
}

void bParticleSystemCollision(_TBSimParticleSystem* s, _TBBody* body) {
  TestPrimitive(s, body, body->collision->type, body->worldCollision.geometry);
}

void bParticleSystemCompositeCollision(_TBSimParticleSystem* s, _TBBody* body) {
  _TBCollisionGeometry* children[32];
  const int n = bCollisionGeometryChildren(body->collision, children, 32);
  if (!body->worldCollision.subGeometry) return;
  // A child and its world-space geometry share the same index. Children are tested one after
  // another, so a particle may respond to more than one of them.
  for (int i = 0; i < n; i++)
    if (children[i]) TestPrimitive(s, body, children[i]->type, body->worldCollision.subGeometry[i].geometry);
}

void bParticleSystemMeshCollision(_TBSimParticleSystem* s, _TBBody* body) {
  if (s->maxTris <= 0 || !body->collision->data.mesh) return;
  const _TBBody* bounds = s->system.body[0];
  // triList and triBounds are scratch space refilled for each mesh body, limited to the triangles
  // inside the bounding body's world box.
  const int n = bcCollisionMeshTrianglesWithinAABox(body->collision->data.mesh, &bounds->worldBoundingBox, s->triList,
                                                    s->maxTris, nullptr, s->triBounds, 0);
  if (n <= 0) return;
  const int material = bounds->material;
  for (int i = 0; i < s->maxParticles; i++) {
    if (!Live(s, i)) continue;
    _TBSimParticle* p = &s->particle[i];
    if (p->flags & BSIMPARTICLEFLAG_ATREST) continue;
    // The second condition keeps t inside both buffers even if the returned count is larger than
    // maxTris.
    for (int t = 0; t < n && t < s->maxTris; t++) {
      if (OutsideOnOneSide(p->position, p->lastPosition, s->triBounds[t])) continue;
      _TBCollision records[2];
      memset(records, 0, sizeof records);
      if (bcCollide(EBBODY_POINT, p->lastPosition, EBBODY_TRIANGLE, &s->triList[t], p->motion, nullptr, nullptr, 6,
                    records, 2) > 0) {
        bParticleSystemCollisionResponse(s, i, p, s->particleMass, material, body, &records[0]);
        // Stops at the first triangle in list order that is hit, so a particle gets at most one
        // response per call.
        break;
      }
    }
  }
}

void bParticleSystemCollisionResponse(_TBSimParticleSystem* s, int, _TBSimParticle* p, float particleMass,
                                      int particleMaterial, _TBBody* body, _TBCollision* c) {
  // A non-zero result means the callback has dealt with the hit: nothing is counted, moved or
  // pushed here.
  if (s->collisionCallback && s->collisionCallback(s, p, particleMass, particleMaterial, body, c)) return;
  if (s->flags & BSIMPARTICLESYSFLAG_COUNTBODIES) p->bodies++;
  float e = s->coefficientOfRestitution;
  // A system restitution of zero means that the material pair decides, so zero cannot be used to
  // force a bounce without rebound.
  if (e == 0.0f) bGetMaterialPairProperties(s->system.simulation, particleMaterial, body->material, &e, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
  float r[4];
  bcReflectImpact(r, p->position, c->impact, c->normal, e);
  for (int k = 0; k < 3; k++) p->position[k] = c->impact[k] + r[k] + c->normal[k] * s->collisionOffsetDistance;
  // Both ends of the path are moved to the corrected point, so a later test in the same step
  // starts there and not behind the surface.
  Copy4(p->lastPosition, p->position);
  float old[4];
  Copy4(old, p->velocity);
  bcReflectVelocity(p->velocity, c->normal, e);
  const float dt = s->system.simulation ? s->system.simulation->subStepLast : 0.0f;
  Set4(p->motion, p->velocity[0] * dt, p->velocity[1] * dt, p->velocity[2] * dt, 1.0f);
  SetRest(p);
  if (body->flags & BBODYFLAG_MOVABLE) {
    bcBodyEnable(body, 0);
    float d[4] = {p->velocity[0] - old[0], p->velocity[1] - old[1], p->velocity[2] - old[2], 1};
    const float len = sqrtf(Dot(d, d));
    // No change of velocity means no impulse, and the division by len is avoided.
    if (len > 0) {
      float dir[4] = {-d[0] / len, -d[1] / len, -d[2] / len, 1};
      float at[4] = {c->impact[0] - body->position[0], c->impact[1] - body->position[1],
                     c->impact[2] - body->position[2], 1};
      // The body receives the opposite of the particle's change in momentum. With mass 2 and a
      // velocity going from -3 to 1 on y, the change is 4, so the body gets an impulse of 8
      // downwards at the impact's offset from its position.
      bBodyApplyImpulse(body, len * particleMass, dir, at);
    }
  }
}
