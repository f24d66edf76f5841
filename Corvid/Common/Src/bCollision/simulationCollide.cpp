// Collisions of a partial step: detection (bodies placed in the collision space, candidate pairs
// filtered and tested), processing (per-pair limits, duplicates against static geometry, pairs handed
// to their persistent contacts, the earliest records kept), validation by the callbacks, and
// resolution (a partial step to the first impact, or the whole step completed).
#include <string.h>

#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "bCollision/simulationContact.h"
#include "bMaths/maths.h"
#include "bActor/actorInstance.h"
#include "simulationVec.h"
#include "simulationPhases.h"
#include "colTestInternal.h"

using namespace bsim;

int bSimIgnoreDuplicateCollisions = 1;
int bSimMaxSphereMeshCollisionPoints = 1;
int bSimMaxCapsuleMeshCollisionPoints = 2;

namespace {

/// Whether node a is the parent of node b within one actor instance.
bool IsParentNode(const _TBBodyActorData* a, const _TBBodyActorData* b) {
  return a->node2 && b->node2 && a->node2 != b->node2 && a->actorInstance == b->actorInstance &&
         b->node2->parentNodeIndex == a->node2->nodeIndex;
}

/// |v| from one Heron step after a first guess that halves the exponent.
float QuickLength(float x) {
  int bits;
  memcpy(&bits, &x, sizeof(bits));
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float g;
  memcpy(&g, &bits, sizeof(g));
  return (x / g + g) * 0.5f;
}

/// The world copy of a piece of geometry as the pair tests take it (a mesh is its instance's header).
const void* TestData(EBBodyType type, _UBGeometryType w) {
  if (type == EBBODY_MESH && w.meshInstance) return &w.meshInstance->header;
  return w.geometry;
}

bool IsBox(EBBodyType t) { return t == EBBODY_BOX || t == EBBODY_AABOX; }

typedef int (*TBUserCollideFunc)(_TBBody*, _TBBody*, const float*, const float*, const float*, int, _TBCollision*,
                                 int);

/// Tests one piece of the first body (type1, w1) against the second body's geometry (piece by piece
/// when it is combined); the records written.
int CollidePieces(EBBodyType type1, const void* data1, const _TBCollisionGeometry* g2, _UBGeometryType w2,
                  const float* motion, const float* rotation, const float* centre, int flags, _TBCollision* out,
                  int max) {
  if (g2->type != EBBODY_COMBINED) {
    return bcCollide(type1, data1, g2->type, TestData(g2->type, w2), motion, rotation, centre, flags, out, max);
  }
  int n = 0, i = 0;
  for (_TBCollisionGeometry* c = g2->head->next; c != g2->head && n < max; c = c->next, i++)
    n += bcCollide(type1, data1, c->type, TestData(c->type, w2.subGeometry[i]), motion, rotation, centre, flags,
                   out + n, max - n);
  return n;
}

/// The box-tree mesh instance that a combined body against this geometry may narrow down to the nodes
/// inside its box: an unturned instance of a box-tree mesh; else null.
_TBCollisionMeshInstance* NarrowableMesh(const _TBCollisionGeometry* g, _UBGeometryType w) {
  if (g->type != EBBODY_MESH || !w.meshInstance) return nullptr;
  _TBCollisionMesh* mesh = &w.meshInstance->header;
  if (mesh->type != BCOLLISIONMESHTYPE_AABBTREE || (mesh->flags & (BCOLLMESHFLAG_TURNED | BCOLLMESHFLAG_INSTANCE)) !=
                                                        BCOLLMESHFLAG_INSTANCE)
    return nullptr;
  return w.meshInstance;
}

/// Lists, on the mesh instance, its nodes inside the combined body's world box (swept along the motion);
/// the number listed (0: the body cannot touch the mesh). The list lives in the caller's nodes and box
/// until ClearNodeList.
int ListNodesNear(_TBCollisionMeshInstance* inst, const _TBBody* combined, const float* motion,
                  _TBCollMeshNodeInfo* nodes, _TBCollisionAABox* limit) {
  _TBCollisionAABox box = combined->worldBoundingBox;
  if (motion)
    for (int k = 0; k < 3; k++) {
      if (motion[k] < 0.0f) box.min[k] += motion[k];
      else box.max[k] += motion[k];
    }
  return bcGetAABBMeshNodesIntersectingBox(&inst->header, &box, 4, nodes, limit, 0, 1);
}

void ClearNodeList(_TBCollisionMeshInstance* inst) {
  inst->nodeInfo = nullptr;
  inst->noofNodeInfo = 0;
  inst->nodeInfoLimitBox = nullptr;
}

/// A pair's run of consecutive records in the world's collision list: [first, end).
int RunEnd(const _TBSimulation* sim, int first, int count) {
  int end = first + 1;
  while (end < count && sim->collision[end].body1 == sim->collision[first].body1 &&
         sim->collision[end].body2 == sim->collision[first].body2)
    end++;
  return end;
}

/// Whether other lies within 1 unit of the line through this impact along this normal, on the same
/// normal (any normal for a body that does not turn).
bool SameContact(const _TBCollision& c, const float* impact, const float* normal, bool anyNormal) {
  if (!anyNormal && Dot(c.normal, normal) < 0.999f) return false;
  float d[4], across[4];
  Sub(d, c.impact, impact);
  AddScaled(across, d, normal, -Dot(d, normal));
  return Dot(across, across) <= 1.0f;
}

/// Marks the record or the other as the duplicate.
void MarkDuplicate(_TBCollision* record, _TBCollision* other, bool moving, int flags) {
  if (moving || !(flags & BCOLLFLAG_PENETRATION) || !other || record->penetration <= other->penetration)
    record->flags |= BSIMCOLL_DUPLICATE;
  else
    other->flags |= BSIMCOLL_DUPLICATE;
}

}  // namespace

int bAllowCollision(_TBBody* b1, _TBBody* b2) {
  const unsigned int f = b1->flags | b2->flags;
  if ((f & 0x10) && b1->jointGroup && b1->jointGroup == b2->jointGroup) return 0;
  if (b1->systemType != b2->systemType) return 1;
  if (!b1->system) return 1;
  if (f & 0x40) return 0;
  if (b1->system != b2->system) return 1;
  if (f & 0x20) return 0;
  if (!b1->actorData || !b2->actorData) return 1;
  if ((b1->actorData->flags & 0x2) && (b2->actorData->flags & 0x2)) return 0;
  if (!(b1->system->flags & 0x4)) return 1;
  const _TBBodyActorData* a1 = b1->actorData;
  const _TBBodyActorData* a2 = b2->actorData;
  if (a1->node2 && a1->node2 == a2->node2) return 0;
  if ((a1->node1 && a1->node1 == a2->node2) || (a2->node1 && a2->node1 == a1->node2)) return 0;
  if (IsParentNode(a1, a2) || IsParentNode(a2, a1)) return 0;
  return 1;
}

namespace {

/// Two boxes (the usual pair of a world of crates): the first one's turn matrix comes kept with its world
/// copy where it is.
inline int CollideTwoBoxes(_TBBody* b1, _TBBody* b2, const float* motion, const float* rotation,
                           const float* centreOfRotation, int flags, _TBCollision* out, int maxCollisions) {
  const _TBCollisionBox* a = b1->worldCollision.box;
  return bcol::CollideBoxes(a, KeptBoxAxes(b1, a), b2->worldCollision.box, motion, rotation, centreOfRotation,
                            flags | 0x800000, out, maxCollisions);
}

/// bSimulationCollide of any two bodies, timed where the world profiles.
__attribute__((noinline)) int CollideAny(_TBBody* b1, _TBBody* b2, const float* motion, const float* rotation,
                                         const float* centreOfRotation, int flags, _TBCollision* out,
                                         int maxCollisions) {
  const _TBCollisionGeometry* g1 = b1->collision;
  const _TBCollisionGeometry* g2 = b2->collision;
  if (!g1 || !g2 || maxCollisions <= 0) return 0;
  _TBSimulation* sim = b1->simulation ? b1->simulation : b2->simulation;
  const bool profile = sim && (sim->flags & BSIMFLAG_PROFILE);
  unsigned int start = profile ? bkTimerRead() : 0;
  int n = 0;
  if (g1->type == EBBODY_BOX && g2->type == EBBODY_BOX) {
    n = CollideTwoBoxes(b1, b2, motion, rotation, centreOfRotation, flags, out, maxCollisions);
  } else if ((IsBox(g1->type) && g2->type == EBBODY_PLANE) || (g1->type == EBBODY_PLANE && IsBox(g2->type))) {
    n = bcCollide(g1->type, TestData(g1->type, b1->worldCollision), g2->type, TestData(g2->type, b2->worldCollision),
                  motion, rotation, centreOfRotation, flags | 0x801000, out, maxCollisions);
  } else {
    flags |= 0x800000;
    if (g1->type == EBBODY_USER || g2->type == EBBODY_USER) {
      const _TBCollisionGeometry* u = g1->type == EBBODY_USER ? g1 : g2;
      TBUserCollideFunc f = (TBUserCollideFunc)(void*)u->data.user->collideFunc;
      if (f) n = f(b1, b2, motion, rotation, centreOfRotation, flags, out, maxCollisions);
    } else {
      // A combined body against a box-tree mesh: its pieces walk only the mesh nodes inside its box.
      _TBCollisionMeshInstance* narrowed = nullptr;
      _TBCollMeshNodeInfo nodes[4];
      _TBCollisionAABox limit;
      if (g1->type == EBBODY_COMBINED) narrowed = NarrowableMesh(g2, b2->worldCollision);
      else if (g2->type == EBBODY_COMBINED) narrowed = NarrowableMesh(g1, b1->worldCollision);
      bool apart = false;
      if (narrowed) apart = ListNodesNear(narrowed, g1->type == EBBODY_COMBINED ? b1 : b2, motion, nodes, &limit) == 0;
      if (apart) {
        // Nothing of the mesh lies near the body.
      } else if (g1->type != EBBODY_COMBINED) {
        n = CollidePieces(g1->type, TestData(g1->type, b1->worldCollision), g2, b2->worldCollision, motion, rotation,
                          centreOfRotation, flags, out, maxCollisions);
      } else {
        int i = 0;
        for (_TBCollisionGeometry* c = g1->head->next; c != g1->head && n < maxCollisions; c = c->next, i++)
          n += CollidePieces(c->type, TestData(c->type, b1->worldCollision.subGeometry[i]), g2, b2->worldCollision,
                             motion, rotation, centreOfRotation, flags, out + n, maxCollisions - n);
      }
      if (narrowed) ClearNodeList(narrowed);
    }
  }
  if (profile) {
    _TBStopwatch& s = sim->stopwatch[EBSIMSTOPWATCH_COLLPRIMTESTS];
    s.accum += bkTimerDelta(start, bkTimerRead());
  }
  return n;
}

/// bSimulationCollide, two boxes of a world that does not profile tested straight away.
inline int Collide(_TBBody* b1, _TBBody* b2, const float* motion, const float* rotation, const float* centreOfRotation,
                   int flags, _TBCollision* out, int maxCollisions) {
  const _TBCollisionGeometry* g1 = b1->collision;
  const _TBCollisionGeometry* g2 = b2->collision;
  if (g1 && g2 && maxCollisions > 0 && g1->type == EBBODY_BOX && g2->type == EBBODY_BOX) {
    const _TBSimulation* sim = b1->simulation ? b1->simulation : b2->simulation;
    if (!sim || !(sim->flags & BSIMFLAG_PROFILE))
      return CollideTwoBoxes(b1, b2, motion, rotation, centreOfRotation, flags, out, maxCollisions);
  }
  return CollideAny(b1, b2, motion, rotation, centreOfRotation, flags, out, maxCollisions);
}

}  // namespace

int bSimulationCollide(_TBBody* b1, _TBBody* b2, const float* motion, const float* rotation,
                       const float* centreOfRotation, int flags, _TBCollision* out, int maxCollisions) {
  return Collide(b1, b2, motion, rotation, centreOfRotation, flags, out, maxCollisions);
}

int bSimulationProcessCollisions(_TBBody* b1, _TBBody* b2, int moving, int flags, _TBCollision* records, int n,
                                 int simCollideFlags) {
  _TBSimulation* sim = b1->simulation ? b1->simulation : b2->simulation;
  const _TBCollisionGeometry* g1 = b1->collision;
  const _TBCollisionGeometry* g2 = b2->collision;
  if (g2 && g2->type == EBBODY_MESH && g1) {
    int limit = b1->maxMeshContactPoints;
    if (limit == 0) {
      if (g1->type == EBBODY_SPHERE || g1->type == EBBODY_SPHERE_SHELL) limit = bSimMaxSphereMeshCollisionPoints;
      else if (g1->type == EBBODY_CAPSULE || g1->type == EBBODY_AACAPSULE) limit = bSimMaxCapsuleMeshCollisionPoints;
    }
    if (limit > 0 && n > limit) {
      if (flags & BCOLLFLAG_PENETRATION) bcOrderCollisions(records, n, 1);
      n = limit;
    }
  }
  const bool unmovable2 = !IsMovable(b2);
  const bool anyNormal = (b1->flags & BBODYFLAG_NOROTATION) != 0;
  for (int i = 0; i < n; i++) {
    _TBCollision* r = &records[i];
    r->flags &= ~BSIMCOLL_DUPLICATE;
    if (unmovable2 && (simCollideFlags & 0x4)) {
      bool outside;
      if (b2->flags & BBODYFLAG_HASBOUNDS) {
        const _TBCollisionAABox& box = b2->worldBoundingBox;
        outside = false;
        for (int k = 0; k < 3; k++) outside = outside || r->impact[k] < box.min[k] || r->impact[k] > box.max[k];
      } else {
        float d[4];
        Sub(d, r->impact, b2->position);
        const float radius = g2 ? g2->boundingRadius : 0.0f;
        outside = Dot(d, d) > radius * radius;
      }
      if (outside) {
        bMoveCollisions(r, r + 1, n - i - 1);
        n--, i--;
        continue;
      }
    }
    if (!bSimIgnoreDuplicateCollisions || !unmovable2 || !sim) continue;
    if (simCollideFlags & 0x1) {
      for (int k = 0; k < sim->collisions && k < sim->maxCollisions; k++) {
        _TBSimulationCollision& o = sim->collision[k];
        if (o.body1 != b1 || o.body2 == b2 || IsMovable(o.body2)) continue;
        if (SameContact(o.collision, r->impact, r->normal, anyNormal)) {
          MarkDuplicate(r, &o.collision, moving != 0, flags);
          break;
        }
      }
    }
    if ((simCollideFlags & 0x2) && sim->contact && b1->contact[0].body2) {
      // The partners the body's summary lists: a pair already listed before an unmovable partner has
      // its own contact to compare with.
      bool search = true;
      for (int e = 0; e < 4; e++) {
        _TBBody* p = b1->contact[e].body2;
        if (!p) continue;
        if (p == b2) search = false;
        if (p == b2 || !IsMovable(p)) break;
      }
      for (int s = 0; s <= sim->maxContactIndex && search; s++) {
        _TBBody* c1 = sim->contactBodyList[2 * s];
        _TBBody* c2 = sim->contactBodyList[2 * s + 1];
        if (!c1) continue;
        if (c1 == b1 && c2 == b2) break;
        if (c1 != b1 || IsMovable(c2)) continue;
        _TBSimulationContact& con = sim->contact[s];
        if (!(con.flags & BSIMCONTACT_ACTIVE)) continue;
        if (SameContact(con.collision, r->impact, r->normal, anyNormal)) {
          MarkDuplicate(r, &con.collision, moving != 0, flags);
          search = false;
        }
      }
    }
  }
  return n;
}

namespace {

/// bCheckCollision, in line in the space walk's pair callback.
inline void CheckCollision(_TBSimulation* sim, _TBBody* b1, _TBBody* b2) {
  if (sim->collisions >= sim->maxCollisions) return;
  _TBSimulationContact* contact = nullptr;
  if ((b1->state & 0x80) && (b2->state & 0x80) &&
      (!(IsMovable(b1) && IsMovable(b2)) || ((b1->state & 0x100) && (b2->state & 0x100))))
    contact = bSimIsBodyInContactWithBody(sim, b1, b2);
  const bool nodeSwept = b1->cNode && (b1->cNode->flags & BCOLLNODE_SWEPTCHECKED);
  float relMotion[4];
  const float* motion = nullptr;
  int flags;
  unsigned int collFlags = 0;
  if (contact) {
    if (nodeSwept || (contact->flags & BSIMCONTACT_LEFTALONE)) return;
    flags = 0x56;
  } else if (nodeSwept) {
    for (int k = 0; k < 3; k++) relMotion[k] = b1->motion[k] - (IsMovable(b2) ? b2->motion[k] : 0.0f);
    relMotion[3] = 1;
    bool none = true;
    for (int k = 0; k < 3; k++) none = none && relMotion[k] < bcMinimumMotion && relMotion[k] > -bcMinimumMotion;
    if (none) {
      flags = 0x1056;
    } else {
      flags = 0x1057;
      motion = relMotion;
      collFlags = BSIMCOLL_SWEPT;
    }
  } else {
    flags = 0x1056;
  }
  const int n = Collide(b1, b2, motion, nullptr, nullptr, flags, sim->newCollisions, sim->maxPointsPerContact);
  for (int i = 0; i < n; i++) {
    if (sim->collisions < sim->maxCollisions) {
      _TBSimulationCollision& c = sim->collision[sim->collisions];
      memcpy(&c.collision, &sim->newCollisions[i], sizeof(_TBCollision));  // bCopyCollision, in line
      c.body1 = b1, c.body2 = b2;
      c.contact = contact;
      c.flags = collFlags;
      Set4(c.relativeVelocity, 0, 0, 0, 1);
    }
    sim->collisions++;
  }
}

}  // namespace

void bCheckCollision(_TBSimulation* sim, _TBBody* b1, _TBBody* b2) { CheckCollision(sim, b1, b2); }

int bCheckGeometryCollisions(_TBCollisionSpace*, _TBCollisionNode* node1, _TBCollisionNode* node2, void* context) {
  _TBSimulation* sim = static_cast<_TBSimulation*>(context);
  if ((node1->flags & BCOLLNODE_NOBODY) || (node2->flags & BCOLLNODE_NOBODY)) return 0;
  _TBBody* b1 = node1->body;
  _TBBody* b2 = node2->body;
  if (!b1 || !b2 || b1 == b2) return 0;
  // The movable body first; of two movable bodies the one at the lower address, a fixed order per pair.
  if (!IsMovable(b1) || (IsMovable(b2) && b2 < b1)) {
    _TBBody* t = b1;
    b1 = b2, b2 = t;
  }
  if (bAllowCollision(b1, b2)) CheckCollision(sim, b1, b2);
  return 0;
}

void bCheckCollisions(_TBSimulation* sim, float) {
  for (_TBBody* b = sim->enabledBodyList; b; b = b->nextEnabled) {
    Copy4(b->lastPosition, b->position);
    Copy4(b->lastOrientation, b->orientation);
    b->flags &= ~BBODYFLAG_SKIPMOVE;
    b->state &= ~BBODYSTATE_INFLUID;
    b->distance = QuickLength(Dot(b->motion, b->motion));
    if (b->flags & BBODYFLAG_NOCOLLISION) continue;
    if ((b->flags & BBODYFLAG_SWEPT) && !(sim->flags & BSIMFLAG_NOPARTIALSTEPS))
      bcBodySetWorldCollisionGeometry(b, b->position, b->orientation, 0);
    else
      bcBodySetWorldCollisionGeometry(b, b->nextPosition, b->nextOrientation, 0);
    _TBCollisionNode* node = b->cNode;
    if (!node || !b->collision) continue;
    bcCollisionNodePosition(node, b->position, b->motion, b->distance);
    if (b->collision->type == EBBODY_PLANE)
      bcCollisionNodeSetBounds(node, BCOLLNODE_UNBOUNDED_RADIUS, node->aaBoundingBox, b->worldCollision.plane);
    else
      bcCollisionNodeSetBounds(node, b->collision->boundingRadius, &b->worldBoundingBox, nullptr);
  }
  if (sim->flags & BSIMFLAG_NOPARTIALSTEPS)
    sim->space->flags |= BCOLLSPACE_NOSWEPT;
  else
    sim->space->flags &= ~BCOLLSPACE_NOSWEPT;
  bCollisionSpaceAutoUpdate(sim->space);
  for (int i = 0; i < sim->collisions && i < sim->maxCollisions; i++) sim->collision[i].flags = 0;
  sim->collisions = 0;
  bCollisionSpaceCheck(sim->space, bCheckGeometryCollisions, sim);
}

void bProcessCollisions(_TBSimulation* sim, float) {
  if (sim->collisions > sim->maxCollisions) sim->collisions = sim->maxCollisions;
  const int count = sim->collisions;
  int kept = 0;
  for (int first = 0; first < count;) {
    const int end = RunEnd(sim, first, count);
    // The pair's bodies, flags and contact, read before the kept records are written over the list.
    struct {
      _TBBody *body1, *body2;
      unsigned int flags;
      _TBSimulationContact* contact;
    } run = {sim->collision[first].body1, sim->collision[first].body2, sim->collision[first].flags,
             sim->collision[first].contact};
    int n = end - first;
    if (n > sim->maxPointsPerContact) n = sim->maxPointsPerContact;
    // Of a pair with a movable partner that is no mesh (two crates) the processing keeps every record
    // and only clears its duplicate mark, done here as each is copied.
    const _TBCollisionGeometry* g2 = run.body2->collision;
    const bool plain = IsMovable(run.body2) && !(g2 && g2->type == EBBODY_MESH);
    const bool unitTime = !(run.flags & BSIMCOLL_SWEPT) || run.contact;
    _TBCollision* records = sim->newCollisions;
    const _TBSimulationCollision* from = &sim->collision[first];
    for (int i = 0; i < n; i++) {
      memcpy(&records[i], &from[i].collision, sizeof(_TBCollision));
      if (unitTime) records[i].time = 1.0f;
      if (plain) records[i].flags &= ~BSIMCOLL_DUPLICATE;
    }
    // Records kept so far are the earlier pairs': the duplicate search reads them.
    sim->collisions = kept;
    if (!plain) {
      const int testFlags = run.contact ? 0x56 : ((run.flags & BSIMCOLL_SWEPT) ? 0x1057 : 0x1056);
      const bool plane = g2 && g2->type == EBBODY_PLANE;
      n = bSimulationProcessCollisions(run.body1, run.body2, (run.flags & BSIMCOLL_SWEPT) != 0, testFlags, records,
                                       n, plane ? 6 : 2);
    }
    if (run.contact) {
      _TBSimulationContact* c = bUpdateContact(sim, run.contact, sim->newCollisions, n);
      if (c) {
        _TBSimulationContact* k = c;
        do {
          k->flags |= BSIMCONTACT_REFRESHED;
          k = k->next;
        } while (k && k != c);
      }
    } else if (n > 0) {
      const float t = sim->newCollisions[0].time;
      for (int i = 0; i < n && sim->newCollisions[i].time == t; i++) {
        _TBSimulationCollision& c = sim->collision[kept++];
        memcpy(&c.collision, &sim->newCollisions[i], sizeof(_TBCollision));
        c.body1 = run.body1, c.body2 = run.body2;
        c.flags = BSIMCOLL_VELOCITY | (run.flags & BSIMCOLL_SWEPT);
        c.contact = nullptr;
        bGetRelativeVelocity(c.relativeVelocity, sim, c.body1, c.body2, c.collision.impact,
                             c.collision.info3D.mesh1.get(), c.collision.info3D.mesh2.get());
      }
    }
    sim->collisions = count;
    first = end;
  }
  sim->collisions = kept;
}

int bIsMovingPlatformCollision(_TBSimulationCollision* coll, _TBBody* b1, _TBBody* b2) {
  if (!IsMovable(b2) || !b1->collision || !b2->collision) return 0;
  const float m1 = b1->collision->mass, m2 = b2->collision->mass;
  if (m2 > 99 * m1 && coll->collision.normal[1] > 0.71f) return 1;
  if (m1 > 99 * m2 && coll->collision.normal[1] < -0.71f) return 2;
  return 0;
}

void bValidateCollisions(_TBSimulation* sim) {
  const int count = sim->collisions;
  int kept = 0;
  for (int first = 0; first < count;) {
    const int end = RunEnd(sim, first, count);
    _TBBody* b1 = sim->collision[first].body1;
    _TBBody* b2 = sim->collision[first].body2;
    const int n = end - first;
    bool keep = !sim->userCollisionCheck || sim->userCollisionCheck(sim, b1, b2);
    if (keep) {
      if (bIsMovingPlatformCollision(&sim->collision[first], b1, b2))
        for (int i = first; i < end; i++) sim->collision[i].flags |= BSIMCOLL_PLATFORM;
      if (b1->collisionCallback && !b1->collisionCallback(sim, b1, b2, &sim->collision[first], n)) keep = false;
      if (keep && b2 != b1 && b2->collisionCallback && !b2->collisionCallback(sim, b2, b1, &sim->collision[first], n))
        keep = false;
      if ((b1->methodFlags | b2->methodFlags) & 0x20000000u) keep = false;
    }
    if (keep) {
      if (kept != first) memmove(&sim->collision[kept], &sim->collision[first], (size_t)n * sizeof(_TBSimulationCollision));
      kept += n;
    }
    first = end;
  }
  sim->collisions = kept;
}

namespace {

void MoveAll(_TBSimulation* sim) {
  for (_TBBody* b = sim->enabledBodyList; b;) {
    _TBBody* next = b->nextEnabled;
    if (!(b->flags & BBODYFLAG_SKIPMOVE)) bBodyMove(b);
    b = next;
  }
}

/// Resolves the records first..last: runs of one pair starting at a record at time t (any record when
/// all is set), each record marked responded to and the approaching ones answered.
void Respond(_TBSimulation* sim, int first, int last, float t, bool all) {
  for (int i = first; i <= last;) {
    if (!all && sim->collision[i].collision.time != t) {
      i++;
      continue;
    }
    int end = i + 1;
    while (end <= last && sim->collision[end].body1 == sim->collision[i].body1 &&
           sim->collision[end].body2 == sim->collision[i].body2)
      end++;
    const float factor = 1.0f / (float)(end - i);
    for (int k = i; k < end; k++) {
      _TBSimulationCollision& c = sim->collision[k];
      c.flags |= BSIMCOLL_RESPONDED;
      const bool impulse = (sim->methodFlags & c.body1->methodFlags & c.body2->methodFlags & 0x100) != 0 ||
                           ((c.body1->flags | c.body2->flags) & BBODYFLAG_SWEPT);
      if (impulse && Dot(c.relativeVelocity, c.collision.normal) < 0 && !(c.collision.flags & BSIMCOLL_DUPLICATE))
        sim->collisionResponse(sim, &c, factor);
    }
    i = end;
  }
}

}  // namespace

float bResolveCollisions(_TBSimulation* sim, float dt) {
  if (sim->collisions == 0) {
    MoveAll(sim);
    return dt;
  }
  float t = 2;
  int first = 0, last = sim->collisions - 1;
  if (sim->flags & BSIMFLAG_NOPARTIALSTEPS) {
    t = 1;
  } else {
    for (int i = 0; i < sim->collisions; i++) {
      const float ti = sim->collision[i].collision.time;
      if (ti < t) t = ti, first = last = i;
      else if (ti == t) last = i;
    }
    if (t == 2) {
      MoveAll(sim);
      return dt;
    }
  }
  if (t < 1 && !(sim->flags & BSIMFLAG_COMPLETESTEP)) {
    const float partial = dt * t;
    for (_TBBody* b = sim->enabledBodyList; b;) {
      _TBBody* next = b->nextEnabled;
      if (b->flags & BBODYFLAG_MOVABLE) sim->integrate(sim, b, partial, 0);
      bBodyMove(b);
      b = next;
    }
    Respond(sim, first, last, t, false);
    return partial;
  }
  Respond(sim, 0, sim->collisions - 1, t, (sim->flags & (BSIMFLAG_COMPLETESTEP | BSIMFLAG_NOPARTIALSTEPS)) != 0);
  MoveAll(sim);
  return dt;
}
