// Persistent contacts: the collisions a partial step responded to become rings of simultaneous contacts
// in the world's contact slots; rings are refreshed from new collisions or re-tested, dropped when the
// pair no longer touches, answered by the contact impulse pass, and summarised on each body (four
// partners and the ground contact). A world without persistent contacts pushes colliding bodies apart.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <utility>
#include <vector>

#include "bCollision/joint.h"
#include "bCollision/simulationContact.h"
#include "bMaths/maths.h"
#include "colWide512.h"
#include "simulationBodyMotion.h"
#include "simulationHeldPoints.h"
#include "simulationHeldShares.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

float minEnablingPenetration = 0.1f;
float bContactEpsilon = 0.001f;

namespace {

bool Asleep(const _TBBody* b) { return (b->state & BBODYSTATE_DISABLED) != 0; }

// A sticky block is maxSprings consecutive springs of the world's sticky array; its first spring carries
// the block's free mark, each spring in use its enabled bit.
constexpr unsigned int kSpringUsed = 0x1, kBlockFree = 0x2;
/// Passes of the contact impulse pass at most, and the closing speed below which a later pass leaves a
/// contact be.
constexpr int kContactImpulsePasses = 16;
constexpr float kContactSettledSpeed = 1e-4f;
/// The parting speed asked of a contact per unit of depth beyond the shallow give.
constexpr float kContactRecoveryRate = 7.0f;

/// fmaxf without the call: of two that compare equal (0 and -0) the second, as the C library gives it.
inline float Larger(float a, float b) { return a == a && b == b ? (a > b ? a : b) : fmaxf(a, b); }

float DistSq(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

/// Takes every spring of the contact's block out of the world and marks the block free again.
void ReleaseStickyBlock(_TBSimulation* sim, _TBSimulationContact* c) {
  _TBSpring* block = static_cast<_TBSpring*>(c->stickySpring);
  c->stickySpring = nullptr;
  if (!block || !sim->stickyParams) return;
  for (int i = 0; i < sim->stickyParams->maxSprings; i++) {
    if (!(block[i].flags & kSpringUsed)) continue;
    bSimulationRemoveSpring(sim, &block[i]);
    block[i].flags &= ~kSpringUsed;
  }
  block[0].flags |= kBlockFree;
}

/// The lowest free slot from `from` on (every slot below it taken); -1 when none is free.
int FreeSlot(const _TBSimulation* sim, int from = 0) {
  _TBBody* const* pairs = sim->contactBodyList;
  const int end = sim->maxCollisions;
  int s = from;
  // Four slots a turn while all four are taken: the slots in use are usually one run from the first.
  while (s <= end - 4 && pairs[2 * s] && pairs[2 * s + 2] && pairs[2 * s + 4] && pairs[2 * s + 6]) s += 4;
  for (; s < end; s++)
    if (!pairs[2 * s]) return s;
  return -1;
}

void SummaryAdd(_TBBody* body, _TBBody* other, int slot) {
  for (_TBBodyContactInfo& e : body->contact)
    if (e.body2 == other) return;
  for (_TBBodyContactInfo& e : body->contact)
    if (!e.body2) {
      e.body2 = other, e.index = slot;
      return;
    }
}

void SummaryRemove(_TBBody* body, _TBBody* other) {
  for (_TBBodyContactInfo& e : body->contact)
    if (e.body2 == other) e = {nullptr, -1};
}

bool SummaryFull(const _TBBody* body) {
  for (const _TBBodyContactInfo& e : body->contact)
    if (!e.body2) return false;
  return true;
}

bool GroupsExclude(const _TBBody* b1, const _TBBody* b2) {
  const _TBCollisionNode* n1 = b1->cNode;
  const _TBCollisionNode* n2 = b2->cNode;
  if (!n1 || !n2) return false;
  return (n1->collisionGroups & n2->excludeGroups) || (n2->collisionGroups & n1->excludeGroups);
}

bool PlatformRecord(const _TBCollision& c, const _TBBody* b1, const _TBBody* b2) {
  if (!IsMovable(b2) || !b1->collision || !b2->collision) return false;
  const float m1 = b1->collision->mass, m2 = b2->collision->mass;
  return (m2 > 99 * m1 && c.normal[1] > 0.71f) || (m1 > 99 * m2 && c.normal[1] < -0.71f);
}

/// How upward a contact faces for the body: its normal's y for its first body, else minus that.
float Up(const _TBSimulationContact* c, const _TBBody* body) {
  return c->body1 == body ? c->collision.normal[1] : -c->collision.normal[1];
}

/// How far a contact's point lies apart from the other body along the normal, at least, where the two
/// bodies are boxes (0 otherwise, and where it lies in both). The point lies on one box; the other box
/// lies wholly behind its own extreme plane across the normal, so the distance of the point beyond
/// that plane is a distance it lies off that box. Each box's plane is taken, the point's own giving
/// at most 0.
float BoxSeparation(const _TBSimulationContact* c) {
  const _TBBody* bodies[2] = {c->body1, c->body2};
  for (const _TBBody* b : bodies)
    if (!b->collision || b->collision->type != EBBODY_BOX || !b->worldCollision.box) return 0;
  const float* n = c->collision.normal;
  float apart = 0;
  for (int b = 0; b < 2; b++) {
    const _TBCollisionBox* box = bodies[b]->worldCollision.box;
    TBMatrix own;
    const float (*m)[4] = BoxAxes(bodies[b], box, own);
    float reach = 0;
    for (int k = 0; k < 3; k++) reach += box->halfSize[k] * fabsf(m[k][0] * n[0] + m[k][1] * n[1] + m[k][2] * n[2]);
    float d[4];
    Sub(d, c->collision.impact, box->position);
    // The normal points from the second body towards the first: the first box's plane faces against it.
    const float beyond = (b == 1 ? Dot(d, n) : -Dot(d, n)) - reach;
    if (beyond > apart) apart = beyond;
  }
  return apart;
}

/// What filling the contacts of one pair reads of its two bodies, taken once for the pair's ring:
/// filling a contact moves neither body nor changes its velocity.
struct PairFill {
  _TBSimulation* sim;
  _TBBody* body[2];
  bmotion::Lanes position[2], velocity[2], spin[2];
  bmotion::Lanes turn[2][3];  // the rows of each body's inverse orientation
  bool spins[2];              // a point's velocity takes the body's spin
  float vertical, horizontal;  // the pair's normal thresholds
};

/// Stores x, y and z of v and 1 after them.
inline void StoreWithOne(float* out, bmotion::Lanes v) {
  const bmotion::Lanes w = __builtin_shufflevector(v, bmotion::Splat(1.0f), 0, 1, 2, 4);
  memcpy(out, &w, sizeof(w));
}

inline __attribute__((always_inline)) PairFill PairFillOf(_TBSimulation* sim, _TBBody* b1, _TBBody* b2) {
  PairFill f;
  f.sim = sim;
  f.body[0] = b1, f.body[1] = b2;
  const bool linear = sim && (sim->flags & 0x10);
  for (int k = 0; k < 2; k++) {
    const _TBBody* b = f.body[k];
    f.position[k] = bmotion::Load(b->position);
    f.velocity[k] = bmotion::Load(b->velocity);
    f.spin[k] = bmotion::Load(b->angularVelocity);
    for (int r = 0; r < 3; r++) f.turn[k][r] = bmotion::Load(b->invOrientationMatrix[r]);
    f.spins[k] = !linear && !(b->flags & BBODYFLAG_NOROTATION);
  }
  f.vertical = Larger(b1->verticalNormalThreshold, b2->verticalNormalThreshold);
  f.horizontal = Larger(b1->horizontalNormalThreshold, b2->horizontalNormalThreshold);
  return f;
}

/// Fills a contact of the pair from a record (the normal snapped by the thresholds) and measures its
/// velocity, as bGetRelativeVelocity measures it.
inline __attribute__((always_inline)) void FillContact(const PairFill& f, _TBSimulationContact* c, const _TBCollision& record,
                                                   unsigned int flags) {
  using namespace bmotion;
  memcpy(&c->collision, &record, sizeof(_TBCollision));  // bCopyCollision, in line
  c->body1 = f.body[0], c->body2 = f.body[1];
  Copy4(c->originalNormal, record.normal);
  c->flags = flags;
  // Thresholds of 0 leave the normal as it is.
  if (f.vertical != 0 || f.horizontal != 0) bApplyNormalThresholds(c->collision.normal, f.vertical, f.horizontal);
  const Lanes impact = Load(record.impact);
  for (int k = 0; k < 2; k++) {
    // bmotion::Turn by the inverse orientation.
    const Lanes d = impact - f.position[k];
    StoreWithOne(c->offsets[k], Splat(d[0]) * f.turn[k][0] + Splat(d[1]) * f.turn[k][1] + Splat(d[2]) * f.turn[k][2]);
  }
  if (c->collision.info3D.mesh2.get()) {
    bheld::ContactVelocity(c->relativeVelocity, f.sim, c);
  } else {
    // bmotion::RelativeVelocity at the impact.
    Lanes v1 = f.velocity[0], v2 = f.velocity[1];
    if (f.spins[0]) v1 = v1 + Cross(impact - f.position[0], f.spin[0]);
    if (f.spins[1]) v2 = v2 + Cross(impact - f.position[1], f.spin[1]);
    Lanes v = Splat(0.0f);
    v = v + v1 * Splat(1.0f);
    v = v + v2 * Splat(-1.0f);
    StoreWithOne(c->relativeVelocity, v);
  }
  // A point given no depth may stand off the other body (a corner of a tilted box's face).
  c->separation = c->collision.penetration > 0 ? 0.0f : BoxSeparation(c);
}

/// A pair test that reports one point (the deepest) of a touching region describes only that point: a
/// box lying flat on another would stand on one corner at a time. The ring's other points are kept with
/// the new one while the two bodies still hold them: each kept point follows its anchors in the two
/// bodies' spaces, its depth changed by how far the anchors have moved apart along the normal. A point
/// whose anchors have slid apart, or that has parted by more than the break distance, is dropped, and so
/// is one standing where the new point is (the new one replaces it).
constexpr float kKeptPointBreak = 0.02f;
constexpr float kKeptPointSlide = 0.05f;
constexpr float kKeptPointMerge = 0.1f;
/// Points of one region at most: the corners of a face.
constexpr int kKeptPointsMax = 4;

/// The record of the one new point of the pair followed by the ring's points still held, in the world's
/// scratch records (at most four, and at most maxPointsPerContact); the count.
int KeepHeldPoints(_TBSimulation* sim, _TBSimulationContact* ring, const _TBCollision* record) {
  _TBCollision* out = sim->newCollisions;
  if (out != record) bCopyCollision(&out[0], record);
  const float unit = sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f;
  const float* n = out[0].normal;
  int count = 1;
  _TBSimulationContact* k = ring;
  do {
    if (count >= sim->maxPointsPerContact || count >= kKeptPointsMax) break;
    float w[2][4];
    _TBBody* bodies[2] = {ring->body1, ring->body2};
    for (int b = 0; b < 2; b++) {
      bmGCMatMultiply33Vector2(w[b], bodies[b]->orientationMatrix, k->offsets[b]);
      for (int c = 0; c < 3; c++) w[b][c] += bodies[b]->position[c];
      w[b][3] = 1;
    }
    float d[4];
    Sub(d, w[0], w[1]);
    const float along = Dot(d, n);
    const float depth = k->collision.penetration - along;
    float slide[4];
    AddScaled(slide, d, n, -along);
    const float slideLimit = kKeptPointSlide * unit, merge = kKeptPointMerge * unit;
    bool keep = depth > -kKeptPointBreak * unit && Dot(slide, slide) < slideLimit * slideLimit;
    for (int i = 0; keep && i < count; i++) keep = DistSq(w[0], out[i].impact) >= merge * merge;
    if (keep) {
      _TBCollision& r = out[count++];
      bCopyCollision(&r, &k->collision);
      Copy4(r.normal, out[0].normal);
      Copy4(r.impact, w[0]);
      r.penetration = depth > 0 ? depth : 0.0f;
      r.flags &= ~BSIMCOLL_DUPLICATE;
    }
    k = k->next;
  } while (k && k != ring);
  return count;
}

/// Makes a ring of up to n contacts from the records in free slots (cut to the free room); the last
/// contact made, NULL when no slot was free.
_TBSimulationContact* MakeRing(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* records, int n,
                               unsigned int flags, int duration) {
  const PairFill fill = PairFillOf(sim, b1, b2);
  const int room = sim->maxCollisions - sim->contacts;
  if (n > room) n = room;
  _TBSimulationContact* first = nullptr;
  _TBSimulationContact* last = nullptr;
  int made = 0;
  // Each slot taken is the lowest free one: the next is searched for above it.
  for (int i = 0, from = 0; i < n; i++) {
    const int slot = FreeSlot(sim, from);
    if (slot < 0) break;
    from = slot + 1;
    sim->contactBodyList[2 * slot] = b1;
    sim->contactBodyList[2 * slot + 1] = b2;
    if (slot > sim->maxContactIndex) sim->maxContactIndex = slot;
    sim->contacts++;
    _TBSimulationContact* c = &sim->contact[slot];
    FillContact(fill, c, records[i], flags);
    c->duration = duration;
    c->stickySpring = nullptr;
    c->constraintGroupNext = c->constraintGroupPrev = nullptr;
    c->lastConstraintForce = c->lastConstraintFrictionForce = 0;
    c->lastConstraintImpulse = c->lastConstraintFrictionImpulse = 0;
    b1->state |= 0x80;
    b2->state |= 0x180;
    if (IsMovable(b2)) b1->state |= 0x100;
    bSimUpdateBodyGroundContact(sim, b1, nullptr, c);
    if (IsMovable(b2)) bSimUpdateBodyGroundContact(sim, b2, nullptr, c);
    if (!first) first = c;
    c->prev = last;
    if (last) last->next = c;
    last = c;
    made++;
  }
  if (!first) return nullptr;
  first->prev = last;
  last->next = first;
  for (_TBSimulationContact* c = first;; c = c->next) {
    c->noofSimultaneousContacts = made;
    if (c == last) break;
  }
  SummaryAdd(b1, b2, last->ID);
  SummaryAdd(b2, b1, last->ID);
  return last;
}

/// The contact callbacks of a ring's two bodies; false when either refuses it.
inline __attribute__((always_inline)) bool CallbacksAccept(_TBSimulation* sim, _TBSimulationContact* ring) {
  _TBBody* b1 = ring->body1;
  _TBBody* b2 = ring->body2;
  if (!b1->contactCallback && !b2->contactCallback) return true;
  const int n = ring->noofSimultaneousContacts;
  if (b1->contactCallback && !b1->contactCallback(sim, b1, b2, ring, n)) return false;
  if (b2 != b1 && b2->contactCallback && !b2->contactCallback(sim, b2, b1, ring, n)) return false;
  return true;
}

/// The ring's contact in the lowest slot: one contact stands for its ring in slot walks.
bool LeadsRing(const _TBSimulationContact* c) {
  for (const _TBSimulationContact* k = c->next; k && k != c; k = k->next)
    if (k->ID < c->ID) return false;
  return true;
}

void SetOnRing(_TBSimulationContact* c, unsigned int set, unsigned int clear) {
  _TBSimulationContact* k = c;
  do {
    k->flags = (k->flags & ~clear) | set;
    k = k->next;
  } while (k && k != c);
}

}  // namespace

const float bContactSettledSpeed = kContactSettledSpeed;

void bSimUpdateBodyGroundContact(_TBSimulation* sim, _TBBody* body, _TBSimulationContact* removed,
                                 _TBSimulationContact* added) {
  if (removed && removed == body->groundContact) {
    body->groundContact = nullptr;
    float best = 0;
    for (const _TBBodyContactInfo& e : body->contact) {
      if (!e.body2 || e.index < 0 || !sim->contact) continue;
      _TBSimulationContact* c = &sim->contact[e.index];
      if (c == removed || !(c->flags & BSIMCONTACT_ACTIVE)) continue;
      const float up = Up(c, body);
      if (up > 0.5f && (!body->groundContact || up > best)) body->groundContact = c, best = up;
    }
  }
  if (added) {
    const float up = Up(added, body);
    if (up > 0.5f && (!body->groundContact || up > fabsf(body->groundContact->collision.normal[1])))
      body->groundContact = added;
  }
}

void updateContactStatus(_TBSimulation* sim, _TBBody* b1, _TBBody* b2) {
  _TBBody* bodies[2] = {b1, b2};
  for (_TBBody* b : bodies) {
    if (!b) continue;
    bool any = false, movable = false;
    for (int s = 0; s <= sim->maxContactIndex && sim->contactBodyList; s++) {
      _TBBody* c1 = sim->contactBodyList[2 * s];
      _TBBody* c2 = sim->contactBodyList[2 * s + 1];
      if (!c1 || (c1 != b && c2 != b)) continue;
      any = true;
      _TBBody* partner = c1 == b ? c2 : c1;
      if (IsMovable(partner) || c2 == b) movable = true;
      SummaryAdd(b, partner, s);
    }
    b->state = (b->state & ~0x180u) | (any ? 0x80u : 0) | (movable ? 0x100u : 0);
    if (b2 && !any && !b->jointGroup) b->constraintGroup = 0;
  }
}

void bSimRemoveSimultaneousContacts(_TBSimulation* sim, _TBSimulationContact* contact, int update) {
  _TBBody* b1 = contact->body1;
  _TBBody* b2 = contact->body2;
  SummaryRemove(b1, b2);
  SummaryRemove(b2, b1);
  _TBSimulationContact* c = contact;
  bool ground1 = false, ground2 = false;
  _TBSimulationContact* removedGround1 = nullptr;
  _TBSimulationContact* removedGround2 = nullptr;
  do {
    _TBSimulationContact* next = c->next;
    c->flags = 0;
    sim->contacts--;
    sim->contactBodyList[2 * c->ID] = nullptr;
    sim->contactBodyList[2 * c->ID + 1] = nullptr;
    ReleaseStickyBlock(sim, c);
    if (b1->groundContact == c) ground1 = true, removedGround1 = c;
    if (b2->groundContact == c) ground2 = true, removedGround2 = c;
    c->next = c->prev = nullptr;
    c = next;
  } while (c && c != contact);
  if (ground1) bSimUpdateBodyGroundContact(sim, b1, removedGround1, nullptr);
  if (ground2) bSimUpdateBodyGroundContact(sim, b2, removedGround2, nullptr);
  if (update) updateContactStatus(sim, b1, b2);
}

namespace {

/// The slot of a summary entry where it names a live slot of the body's pair with its partner; -1 where
/// it does not.
int SummarySlot(const _TBSimulation* sim, const _TBBody* body, const _TBBodyContactInfo& e) {
  if (!e.body2 || e.body2 == body || e.index < 0 || e.index > sim->maxContactIndex || e.index >= sim->maxCollisions)
    return -1;
  const _TBBody* c1 = sim->contactBodyList[2 * e.index];
  const _TBBody* c2 = sim->contactBodyList[2 * e.index + 1];
  return (c1 == body && c2 == e.body2) || (c2 == body && c1 == e.body2) ? e.index : -1;
}

/// The contact states of a body whose summary lists every partner it has, from the summary's slots
/// (what updateContactStatus finds walking every slot, its summary left as it is); false where an
/// entry does not name a slot of its pair, for the walk to answer.
bool StatusFromSummary(_TBSimulation* sim, _TBBody* b) {
  bool any = false, movable = false;
  for (const _TBBodyContactInfo& e : b->contact) {
    if (!e.body2) continue;
    const int s = SummarySlot(sim, b, e);
    if (s < 0) return false;
    any = true;
    if (IsMovable(e.body2) || sim->contactBodyList[2 * s + 1] == b) movable = true;
  }
  b->state = (b->state & ~0x180u) | (any ? 0x80u : 0) | (movable ? 0x100u : 0);
  return true;
}

/// The lowest slot of each of the body's rings, in slot order, from its summary where that lists every
/// partner (it has room left) and names a slot of each pair; false otherwise.
bool RingsFromSummary(const _TBSimulation* sim, const _TBBody* body, int* lowest, int* count) {
  if (SummaryFull(body)) return false;
  *count = 0;
  for (const _TBBodyContactInfo& e : body->contact) {
    if (!e.body2) continue;
    const int s = SummarySlot(sim, body, e);
    if (s < 0) return false;
    const _TBSimulationContact* c = &sim->contact[s];
    int low = c->ID;
    for (const _TBSimulationContact* k = c->next; k && k != c; k = k->next) low = k->ID < low ? k->ID : low;
    int at = *count;
    for (int i = 0; i < *count; i++)
      if (lowest[i] == low) return false;
    while (at > 0 && lowest[at - 1] > low) lowest[at] = lowest[at - 1], at--;
    lowest[at] = low;
    (*count)++;
  }
  return true;
}

}  // namespace

void bcSimulationRemoveBodyContacts(_TBSimulation* sim, _TBBody* body) {
  bcBodyEnable(body, 0);
  if (sim->contact && sim->contactBodyList) {
    // A body whose summary lists all its partners has its rings found from it, and so has each partner
    // whose summary did before its ring went; the others are found walking every slot. Either way the
    // rings go in the order of their lowest slots.
    int lowest[4], rings = 0;
    if (RingsFromSummary(sim, body, lowest, &rings)) {
      for (int r = 0; r < rings; r++) {
        const int s = lowest[r];
        _TBBody* c1 = sim->contactBodyList[2 * s];
        _TBBody* partner = c1 == body ? sim->contactBodyList[2 * s + 1] : c1;
        const bool listed = !SummaryFull(partner);
        bSimRemoveSimultaneousContacts(sim, &sim->contact[s], 0);
        if (!listed || !StatusFromSummary(sim, partner)) updateContactStatus(sim, partner, nullptr);
      }
    } else {
      for (int s = 0; s <= sim->maxContactIndex; s++) {
        _TBBody* c1 = sim->contactBodyList[2 * s];
        _TBBody* c2 = sim->contactBodyList[2 * s + 1];
        if (!c1 || (c1 != body && c2 != body)) continue;
        bSimRemoveSimultaneousContacts(sim, &sim->contact[s], 0);
        updateContactStatus(sim, c1 == body ? c2 : c1, nullptr);
      }
    }
  }
  body->groundContact = nullptr;
  body->state &= ~0x180u;
}

_TBSimulationContact* bUpdateContact(_TBSimulation* sim, _TBSimulationContact* contact, _TBCollision* records, int n) {
  _TBBody* b1 = contact->body1;
  _TBBody* b2 = contact->body2;
  if (!records) {
    if ((Asleep(b1) && Asleep(b2)) || ((b1->flags | b2->flags) & BBODYFLAG_NOCOLLISION) || GroupsExclude(b1, b2)) {
      bSimRemoveSimultaneousContacts(sim, contact, 1);
      return nullptr;
    }
    records = sim->newCollisions;
    n = bSimulationCollide(b1, b2, nullptr, nullptr, nullptr, 0x56, records, sim->maxPointsPerContact);
    const bool plane = b2->collision && b2->collision->type == EBBODY_PLANE;
    n = bSimulationProcessCollisions(b1, b2, 0, 0x56, records, n, plane ? 6 : 2);
  }
  if (n <= 0) {
    bSimRemoveSimultaneousContacts(sim, contact, 1);
    return nullptr;
  }
  if (n == 1 && sim->maxPointsPerContact > 1 && sim->newCollisions) {
    const int face = BoxFacePoints(sim, b1, b2, records);
    n = face > 0 ? face : KeepHeldPoints(sim, contact, records);
    records = sim->newCollisions;
  }
  unsigned int flags = (contact->flags & BSIMCONTACT_REFRESHED) | BSIMCONTACT_ACTIVE | BSIMCONTACT_UPDATED;
  if (PlatformRecord(records[0], b1, b2)) flags |= BSIMCONTACT_PLATFORM;
  const int duration = contact->duration + 1;
  const float pen = records[0].penetration;
  if (pen == 0 || pen > minEnablingPenetration) {
    if (Asleep(b1) || Asleep(b2)) {
      bcBodyEnable(b1, 0);
      bcBodyEnable(b2, 0);
    }
  } else {
    flags |= BSIMCONTACT_SHALLOW;
  }
  if (n != contact->noofSimultaneousContacts) {
    // The load the solver put on the ring stays with the pair, shared by the new ring's points, so that
    // the friction of a contact whose points change is not lost for a step.
    float load = 0;
    _TBSimulationContact* k = contact;
    do {
      load += k->lastConstraintForce;
      k = k->next;
    } while (k && k != contact);
    bSimRemoveSimultaneousContacts(sim, contact, 0);
    _TBSimulationContact* ring = MakeRing(sim, b1, b2, records, n, flags, duration);
    for (k = ring; k;) {
      k->lastConstraintForce = load / (float)k->noofSimultaneousContacts;
      k = k->next;
      if (k == ring) break;
    }
    return ring;
  }
  const PairFill fill = PairFillOf(sim, b1, b2);
  _TBSimulationContact* c = contact;
  for (int i = 0; i < n; i++, c = c->next) {
    const bool wasGround1 = b1->groundContact == c, wasGround2 = b2->groundContact == c;
    FillContact(fill, c, records[i], flags);
    c->duration = duration;
    if (wasGround1) bSimUpdateBodyGroundContact(sim, b1, c, nullptr);
    bSimUpdateBodyGroundContact(sim, b1, nullptr, c);
    if (IsMovable(b2)) {
      if (wasGround2) bSimUpdateBodyGroundContact(sim, b2, c, nullptr);
      bSimUpdateBodyGroundContact(sim, b2, nullptr, c);
    }
  }
  SummaryAdd(b1, b2, contact->ID);
  SummaryAdd(b2, b1, contact->ID);
  return contact;
}

void bAddNewContacts(_TBSimulation* sim) {
  if (!sim->contact) return;
  for (int first = 0; first < sim->collisions;) {
    _TBSimulationCollision& r = sim->collision[first];
    int end = first + 1;
    while (end < sim->collisions && sim->collision[end].body1 == r.body1 && sim->collision[end].body2 == r.body2) end++;
    int n = 0;
    for (int i = first; i < end && (sim->collision[i].flags & BSIMCOLL_RESPONDED); i++) n++;
    if (!(r.flags & BSIMCOLL_RESPONDED)) {
      first = end;
      continue;
    }
    _TBBody* b1 = r.body1;
    _TBBody* b2 = r.body2;
    unsigned int flags = BSIMCONTACT_ACTIVE | BSIMCONTACT_REFRESHED;
    const float pen = r.collision.penetration;
    if (pen == 0 || pen > minEnablingPenetration) {
      bcBodyEnable(b1, 0);
      bcBodyEnable(b2, 0);
    } else {
      flags |= BSIMCONTACT_SHALLOW;
    }
    if (sim->maxCollisions - sim->contacts <= 0) return;
    if (r.flags & BSIMCOLL_PLATFORM) flags |= BSIMCONTACT_PLATFORM;
    // The records of the run, gathered so that the ring is made from consecutive records.
    if (n > sim->maxPointsPerContact) n = sim->maxPointsPerContact;
    for (int i = 0; i < n; i++) bCopyCollision(&sim->newCollisions[i], &sim->collision[first + i].collision);
    _TBSimulationContact* ring = MakeRing(sim, b1, b2, sim->newCollisions, n, flags, 0);
    if (ring && !CallbacksAccept(sim, ring->next)) bSimRemoveSimultaneousContacts(sim, ring, 1);
    first = end;
  }
}

void bUpdateOldContacts(_TBSimulation* sim) {
  if (!sim->contact) return;
  int highest = -1;
  _TBSimulationContact* contacts = sim->contact;
  for (int s = 0, last = sim->maxContactIndex; s <= last; s++) {
    _TBSimulationContact& c = contacts[s];
    if (!(c.flags & BSIMCONTACT_ACTIVE)) continue;
    c.flags &= ~BSIMCONTACT_UPDATED;
    highest = s;
  }
  sim->maxContactIndex = highest;
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact* c = &sim->contact[s];
    if (!(c->flags & BSIMCONTACT_ACTIVE) || (c->flags & (BSIMCONTACT_UPDATED | BSIMCONTACT_LEFTALONE))) continue;
    _TBBody* b1 = c->body1;
    _TBBody* b2 = c->body2;
    _TBSimulationContact* ring = c;
    if (!((b1->flags | b2->flags) & BBODYFLAG_SWEPT)) {
      if (!(c->flags & BSIMCONTACT_REFRESHED) || (Asleep(b1) && Asleep(b2)) ||
          ((b1->flags | b2->flags) & BBODYFLAG_NOCOLLISION) || GroupsExclude(b1, b2)) {
        bSimRemoveSimultaneousContacts(sim, c, 1);
        continue;
      }
    } else {
      ring = bUpdateContact(sim, c, nullptr, 0);
      if (!ring) continue;
    }
    if (!CallbacksAccept(sim, ring)) {
      bSimRemoveSimultaneousContacts(sim, ring, 1);
      continue;
    }
    SetOnRing(ring, BSIMCONTACT_UPDATED, BSIMCONTACT_REFRESHED);
  }
}

namespace {

bool HoldsContacts(const _TBSimulation* sim) { return bSimulationHoldsContacts(sim) != 0; }

/// Depth a held contact may keep without being pushed out: a little sinking keeps the contact and its
/// points from flickering; and the passes of the push at most.
constexpr float kHeldSlop = 0.005f;
constexpr int kHeldPushPasses = 16;
/// The share of the slop within which a pass's largest push ends the push-out: what later passes would
/// still pass on through a stack is a small part of the slop (a resting stack otherwise takes every pass
/// to chase its rounding), and the next step takes up what is left.
constexpr float kHeldPushSettled = 0.1f;
/// The share of the world's speed floor within which the held passes count a ring as settled.
constexpr float kHeldSettledShare = 0.2f;
/// A point whose friction stayed below this share of its limit held by static friction.
constexpr float kHeldStaticShare = 0.999f;

bool InPass(const _TBSimulationContact* c) {
  return !(c->collision.flags & BSIMCOLL_DUPLICATE) && (c->body1->methodFlags & c->body2->methodFlags & 0x80);
}

/// A held ring as the impulse passes and the push-out of one step take it. The passes walk the rings in
/// the order of their first slot the pass takes (the lowest of their contacts in the pass), the same
/// each pass, so the rings are gathered once a step with what holds over the passes: only velocities
/// change there, so the bodies' positions, orientations, sleep states and materials, and with them each
/// point's offsets from the bodies, its normal response and the ring's share, hold.
struct HeldPoint {
  _TBSimulationContact* contact;
  float r1[4], r2[4];  // the point less each body's position
  float response;      // the normal response
  float forceLoad;     // the solver's normal force on the point over the step (none when it pulls)
  // The closing speed the passes leave the point: none where it touches (within the slop), else the
  // speed that closes how far it stands off the other body now within the step.
  float target;
};
struct HeldRing {
  _TBSimulationContact* start;  // the contact the passes take the ring at
  int first, count;             // its points in heldPoints, in ring order from start
  // What the schedule reads of the ring (ScheduleHeldRings), taken while the gathering has the bodies
  // at hand: its make (MakeOf) and its contacts' bodies that the passes may change (NULL for one
  // that stays).
  unsigned int make;
  _TBBody* moving[2];
  TBHeldPair pair;
  bheld::Sides sides;  // the pair's bodies as the passes take them
  float factor;    // 1 / (ring size), the share of the first pass
  float share;     // the answering share of the measuring passes (NaN until taken)
  float measured;  // that share with the pair's restitution (MeasuredShare; NaN until taken)
  float friction;  // the friction coefficient at start (NaN until taken)
  bool meshPiece;  // a point's contact is on a mesh piece of the second body (measured on the bodies)
  // The change the ring's impulses made to the velocity of its first body against its second, as the
  // bodies took it: with what the world's speed floor took to rest after an impulse.
  bmotion::Lanes stopped;
  // Left unfilled: the gathering writes each field in place in the list.
  HeldRing() {}
};
thread_local std::vector<HeldPoint> heldPoints;
thread_local std::vector<HeldRing> heldRings;
/// A pass takes the rings in units: one ring, or four, eight or sixteen of one make answered together
/// (PassRings4, PassRings8, PassRings16Wide512). A unit's rings share no body that they move with the
/// rings of any earlier unit they pass over, so the units' order gives the same bits as the rings' own.
struct HeldUnit {
  int ring[16];
  int lanes;  // 1, 4, 8 or 16
};
thread_local std::vector<HeldUnit> heldUnits;

/// How far a contact's point that stood off the other body when it was filled stands off it now: its
/// separation then, and how far its anchors in the two bodies have moved apart along the normal since.
float PointGap(const _TBSimulationContact* c) {
  const _TBBody* bodies[2] = {c->body1, c->body2};
  bmotion::Lanes w[2];
  for (int b = 0; b < 2; b++)
    w[b] = bmotion::Turn(bodies[b]->orientationMatrix, bmotion::Load(c->offsets[b])) + bmotion::Load(bodies[b]->position);
  return c->separation + bmotion::Sum3((w[0] - w[1]) * bmotion::Load(c->collision.normal));
}

/// A body whose velocity the passes may change: awake and not kinematic.
bool Moves(const _TBBody* b) { return !(b->state & BBODYSTATE_DISABLED) && !(b->flags & BBODYFLAG_KINEMATIC); }

bool IsMesh(const _TBBody* b) { return b && b->collision && b->collision->type == EBBODY_MESH; }

/// The normal responses of a gathered ring's points, four at a time (a short batch repeats its last
/// point in the lanes left).
void FormResponses(const HeldRing& ring) {
  HeldPoint* points = &heldPoints[(size_t)ring.first];
  for (int first = 0; first < ring.count; first += 4) {
    HeldPoint* p = points + first;
    const int last = (ring.count - first < 4 ? ring.count - first : 4) - 1;
    const int i1 = last < 1 ? last : 1, i2 = last < 2 ? last : 2;
    const float* r1[4] = {p[0].r1, p[i1].r1, p[i2].r1, p[last].r1};
    const float* r2[4] = {p[0].r2, p[i1].r2, p[i2].r2, p[last].r2};
    const float* normal[4] = {p[0].contact->collision.normal, p[i1].contact->collision.normal,
                              p[i2].contact->collision.normal, p[last].contact->collision.normal};
    const bmotion::Lanes k = bheld::PointResponses(ring.sides.y1, ring.sides.y2, r1, r2, normal);
    if (last == 3) {
      p[0].response = k[0], p[1].response = k[1], p[2].response = k[2], p[3].response = k[3];
    } else {
      for (int i = 0; i <= last; i++) p[i].response = k[i];
    }
  }
}

void ScheduleHeldRings();
unsigned int MakeOf(const _TBSimulation* sim, const HeldRing& ring);

/// The velocity with which a body moved over the step of `timestep` that its recorded velocity no longer
/// shows: the move keeps the part along gravity of what it dropped with the velocity components under
/// the speed floor (bBodyMove), so a crate at rest on a slope moves down the pull by that much while its
/// velocity reads nothing there. Zero for a body that does not move. Made once for a gathering: the
/// pull, and the answer of a body that dropped nothing (none of its velocity components 0), which is
/// the same for every such body.
struct KeptMove {
  bool pulls = false;  // there is a pull and a step to spread it over
  bmotion::Lanes pull, none;
  float scale = 0;  // the pull's square length times the step
  KeptMove(const _TBSimulation* sim, float timestep) {
    using namespace bmotion;
    const float* g = sim->gravity;
    const float g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    pull = Lanes{g[0], g[1], g[2], 0.0f};
    none = Splat(0.0f);
    if (!(timestep > 0) || !(g2 > 0)) return;
    pulls = true;
    scale = g2 * timestep;
    none = pull * Splat(Sum3(Splat(0.0f) * pull) / scale);
  }
  bmotion::Lanes Of(const _TBBody* b) const {
    using namespace bmotion;
    if (!pulls || !b || !IsMovable(b) || !Moves(b)) return Splat(0.0f);
    const Lanes v = Load(b->velocity);
    if (v[0] != 0 && v[1] != 0 && v[2] != 0) return none;
    // The move's components where the velocity reads 0, picked in lanes: set one lane at a time in
    // memory, the vector read back would wait for the stores.
    const LaneIndex zero = (v == Splat(0.0f)) & LaneIndex{-1, -1, -1, 0};
    const Lanes dropped = (Lanes)((LaneIndex)Load(b->motion) & zero);
    return pull * Splat(Sum3(dropped * pull) / scale);
  }
};

/// A point less a body's position, w = 1 (bsim::Sub in lanes).
inline void Offset(float* out, bmotion::Lanes point, const float* position) {
  StoreWithOne(out, point - bmotion::Load(position));
}

/// How the gathering finds the contacts' handled marks and the impulses of the passes.
enum class HeldMarks {
  kSet,      // the marks of an earlier pass may be set: cleared first
  kCleared,  // no contact is marked handled yet
  // Every slot up to the highest in use is still to be made ready for the passes (no impulses, no
  // tangent, not handled, as bCheckContacts makes them): done as the walk reaches the slot, or its
  // ring, in one walk with the gathering's own.
  kToClear,
};

/// Makes a slot ready for the impulse passes: no impulses kept, no tangent, and of its flags only those
/// of keep (by default every one but the handled mark).
inline void ReadyForPasses(_TBSimulationContact& c, unsigned int keep = ~BSIMCONTACT_HANDLED) {
  c.lastConstraintImpulse = c.lastConstraintFrictionImpulse = 0;
  Set4(c.tangent, 0, 0, 0, 1);
  c.flags &= keep;
}

/// Gathers the step's held rings (marking their contacts handled, as a pass leaves them), the point
/// terms that hold over the step's passes formed for a step of `timestep`.
void GatherHeldRings(_TBSimulation* sim, float timestep, HeldMarks marks) {
  heldRings.clear();
  const float unit = sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f;
  const float slop = kHeldSlop * unit;
  // With kToClear, the slots a ring gathered before the walk reached them were made ready with it.
  thread_local std::vector<unsigned char> readied;
  const int lastSlot = sim->maxContactIndex;
  const bool toClear = marks == HeldMarks::kToClear;
  if (toClear) readied.assign(lastSlot >= 0 ? (size_t)lastSlot + 1 : 0, 0);
  // Slots above the highest in use hold no live contact, and a slot is filled afresh when a contact
  // takes it.
  if (marks == HeldMarks::kSet) {
    _TBSimulationContact* contacts = sim->contact;
    for (int s = 0, last = sim->maxContactIndex, room = sim->maxCollisions; s <= last && s < room; s++)
      contacts[s].flags &= ~BSIMCONTACT_HANDLED;
  }
  // Each live contact is one point at most: the points are written in place, room for every slot
  // made first, and the list cut to those taken at the end.
  size_t points = 0;
  const size_t slots = sim->maxContactIndex >= 0 ? (size_t)sim->maxContactIndex + 1 : 0;
  if (heldPoints.size() < slots) heldPoints.resize(slots);
  HeldPoint* held = heldPoints.data();
  size_t room = heldPoints.size();
  const KeptMove kept(sim, timestep);
  _TBSimulationContact* const contacts = sim->contact;
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact* c = &contacts[s];
    if (toClear && !readied[(size_t)s]) ReadyForPasses(*c);
    if ((c->flags & (BSIMCONTACT_ACTIVE | BSIMCONTACT_HANDLED)) != BSIMCONTACT_ACTIVE) continue;
    if (!InPass(c)) continue;
    // The ring's points in slots the walk has still to reach are made ready before they are read.
    if (toClear)
      for (_TBSimulationContact* k = c->next; k && k != c; k = k->next) {
        const ptrdiff_t at = k - contacts;
        if (at > s && at <= lastSlot && !readied[(size_t)at]) ReadyForPasses(*k), readied[(size_t)at] = 1;
      }
    HeldRing& ring = heldRings.emplace_back();
    ring.start = c;
    ring.first = (int)points;
    bSimulationHeldPairOf(sim, c, &ring.pair);
    bheld::PutSidesOf(ring.sides, &ring.pair);
    ring.factor = 1.0f / (float)(c->noofSimultaneousContacts > 0 ? c->noofSimultaneousContacts : 1);
    ring.share = ring.measured = ring.friction = NAN;
    // Where neither side is a mesh (whose faces carry materials of their own) the contact's friction
    // coefficient is the pair's, as the bodies' materials give it.
    if (!IsMesh(c->body1) && !IsMesh(c->body2))
      ring.friction = (sim->flags & 0x80) ? 0.0f : ring.pair.friction > 0 ? ring.pair.friction : 0.0f;
    // The step's slide that the take-back of a held ring answers counts what the move kept of the
    // velocity the speed floor dropped (KeptMove) as stopped already.
    ring.stopped = bmotion::Splat(0.0f);
    if (ring.pair.t1) ring.stopped -= kept.Of(ring.pair.t1);
    if (ring.pair.t2) ring.stopped += kept.Of(ring.pair.t2);
    ring.meshPiece = false;
    _TBSimulationContact* k = c;
    do {
      k->flags |= BSIMCONTACT_HANDLED;
      if (k->collision.info3D.mesh2.get()) ring.meshPiece = true;
      if (points == room) heldPoints.resize(2 * points + 4), held = heldPoints.data(), room = heldPoints.size();
      HeldPoint& p = held[points++];
      p.contact = k;
      const bmotion::Lanes impact = bmotion::Load(k->collision.impact);
      Offset(p.r1, impact, k->body1->position);
      Offset(p.r2, impact, k->body2->position);
      const float force = k->lastConstraintForce;
      p.forceLoad = (force > 0 ? force : 0.0f) * timestep;
      const float gap = k->separation > 0 ? PointGap(k) : 0.0f;
      // Held contacts ask for no parting speed: the push-out takes back what they sink. One standing
      // off by more than the slop may close at the speed that closes its gap (within the slop a point
      // counts as touching, as it counts as resting within the slop of depth).
      p.target = gap > slop ? -gap / timestep : 0.0f;
      k = k->next;
    } while (k && k != c);
    ring.count = (int)points - ring.first;
    ring.make = MakeOf(sim, ring);
    ring.moving[0] = Moves(c->body1) ? c->body1 : nullptr;
    ring.moving[1] = Moves(c->body2) ? c->body2 : nullptr;
    FormResponses(ring);
  }
  heldPoints.resize(points);
  ScheduleHeldRings();
}

/// The make of a ring that four rings of one make answer together: what its kernels branch on (which
/// sides take part, move, turn and come to rest within the speed floor, and its number of points); 0
/// for a ring taken alone (a mesh piece, a friction of its faces' own, too many points).
unsigned int MakeOf(const _TBSimulation* sim, const HeldRing& ring) {
  const _TBSimulationContact* c = ring.start;
  if (ring.count < 1 || ring.count > 8 || isnan(ring.friction) || c->body1 == c->body2 || ring.meshPiece) return 0;
  const bheld::Sides& s = ring.sides;
  const bool linear = sim->flags & 0x10;
  unsigned int make = 1;
  auto mark = [&make](int bit, bool on) { make |= (unsigned int)on << bit; };
  mark(1, s.t1.body), mark(2, s.t2.body), mark(3, s.y1.body), mark(4, s.y2.body), mark(5, s.m1), mark(6, s.m2);
  mark(7, s.t1.rotates), mark(8, s.t1.moves), mark(9, s.t1.floored);
  mark(10, s.t2.rotates), mark(11, s.t2.moves), mark(12, s.t2.floored);
  mark(13, !linear && !(c->body1->flags & BBODYFLAG_NOROTATION)), mark(14, !linear && !(c->body2->flags & BBODYFLAG_NOROTATION));
  mark(15, Moves(c->body1)), mark(16, Moves(c->body2));
  return make | (unsigned int)ring.count << 20;
}

/// The most rings the held passes answer in lanes as asked (4, 8 or 16); 0 for the widest the CPU runs.
int heldLanes = 0;

}  // namespace

int bSimulationHeldLanes(int lanes) {
  // Whether the CPU runs AVX is asked when the width is first wanted, once; the AVX-512 copies are
  // taken as the kernels' switch has it now (a test turns it off and on).
  static const bool avx = __builtin_cpu_supports("avx");
  if (lanes == 0 || lanes == 4 || lanes == 8 || lanes == 16) heldLanes = lanes;
  const int asked = heldLanes ? heldLanes : 16;
#if defined(__x86_64__) || defined(__i386__)
  if (asked >= 16 && bcol::wide512) return 16;
#endif
  return asked >= 8 && avx ? 8 : 4;
}

namespace {

/// Puts the gathered rings into the pass's units. Each ring goes at the level after the last of the
/// rings before it that move one of its bodies, so that rings of one level share no moving body; a
/// level's rings of one make go sixteen at a time where the CPU runs AVX-512, eight where it runs AVX
/// (bSimulationHeldLanes), then what is left of them eight and four at a time, the others alone.
/// The units are a function of the rings' makes and moving bodies, in order, and of the widest lanes
/// alone: where those are the last schedule's (a resting scene keeps its rings step after step), its
/// units stand.
void ScheduleHeldRings() {
  const size_t n = heldRings.size();
  const HeldRing* rings = heldRings.data();
  const int widest = bSimulationHeldLanes(-1);
  struct Key {
    const _TBBody* moving[2];
    unsigned int make;
  };
  thread_local std::vector<Key> lastKeys;
  thread_local int lastWidest = 0;
  bool same = widest == lastWidest && lastKeys.size() == n;
  lastKeys.resize(n);
  for (size_t r = 0; r < n; r++) {
    const Key key = {{rings[r].moving[0], rings[r].moving[1]}, rings[r].make};
    Key& last = lastKeys[r];
    if (last.moving[0] != key.moving[0] || last.moving[1] != key.moving[1] || last.make != key.make)
      same = false, last = key;
  }
  lastWidest = widest;
  if (same) return;
  heldUnits.clear();
  thread_local std::vector<std::pair<const _TBBody*, int>> table;
  thread_local std::vector<size_t> taken;
  thread_local std::vector<int> level, order;
  size_t tableSize = 64;
  while (tableSize < 4 * n) tableSize *= 2;
  if (table.size() < tableSize) table.assign(tableSize, {nullptr, 0});
  tableSize = table.size();
  taken.clear();
  level.assign(n, 0);
  auto last = [&](const _TBBody* b) -> int& {
    const uint64_t mixed = ((uint64_t)(uintptr_t)b >> 4) * 0x9E3779B97F4A7C15ull;
    for (size_t h = (size_t)(mixed >> 40);; h++) {
      std::pair<const _TBBody*, int>& e = table[h & (tableSize - 1)];
      if (e.first == b) return e.second;
      if (!e.first) {
        e = {b, 0};
        taken.push_back(h & (tableSize - 1));
        return e.second;
      }
    }
  };
  int levels = 0;
  for (size_t r = 0; r < n; r++) {
    const HeldRing& ring = rings[r];
    int at = 1;
    // Each moving body's entry, looked up once (a ring of a body with itself finds the one entry twice).
    int* entry[2] = {nullptr, nullptr};
    for (int b = 0; b < 2; b++)
      if (ring.moving[b]) {
        entry[b] = &last(ring.moving[b]);
        if (*entry[b] + 1 > at) at = *entry[b] + 1;
      }
    for (int* e : entry)
      if (e) *e = at;
    level[r] = at;
    if (at > levels) levels = at;
  }
  for (size_t e : taken) table[e] = {nullptr, 0};
  // The rings level by level, each level in the rings' order.
  thread_local std::vector<int> starts;
  starts.assign((size_t)levels + 2, 0);
  for (size_t r = 0; r < n; r++) starts[(size_t)level[r] + 1]++;
  for (int l = 1; l <= levels + 1; l++) starts[(size_t)l] += starts[(size_t)l - 1];
  order.resize(n);
  for (size_t r = 0; r < n; r++) order[(size_t)starts[(size_t)level[r]]++] = (int)r;
  struct Open {
    unsigned int make;
    HeldUnit unit;
  };
  thread_local std::vector<Open> open;
  auto alone = [](int r) { return HeldUnit{{r}, 1}; };
  for (size_t at = 0; at < n;) {
    size_t end = at;
    while (end < n && level[(size_t)order[end]] == level[(size_t)order[at]]) end++;
    open.clear();
    for (size_t i = at; i < end; i++) {
      const int r = order[i];
      const unsigned int make = rings[r].make;
      if (!make) {
        heldUnits.push_back(alone(r));
        continue;
      }
      Open* o = nullptr;
      for (Open& candidate : open)
        if (candidate.make == make) o = &candidate;
      if (!o) {
        open.push_back({make, {{r}, 0}});
        o = &open.back();
      }
      o->unit.ring[o->unit.lanes++] = r;
      if (o->unit.lanes == widest) {
        heldUnits.push_back(o->unit);
        o->unit.lanes = 0;
      }
    }
    // What is left of a make: eight together, then four, where there are as many, the rest alone.
    for (const Open& o : open) {
      int l = 0;
      for (int width = widest / 2; width >= 4; width /= 2) {
        if (o.unit.lanes - l < width) continue;
        HeldUnit part;
        for (int i = 0; i < width; i++) part.ring[i] = o.unit.ring[l + i];
        part.lanes = width;
        heldUnits.push_back(part);
        l += width;
      }
      for (; l < o.unit.lanes; l++) heldUnits.push_back(alone(o.unit.ring[l]));
    }
    at = end;
  }
}

/// The linear velocity of the pair's first body against its second (the bodies an impulse moves), in
/// the ring's motion.
bmotion::Lanes PairVelocity(const TBHeldPair& pair, const bheld::Motion& m) {
  bmotion::Lanes v = bmotion::Splat(0.0f);
  if (pair.t1) v += m.b[0].v;
  if (pair.t2) v -= m.b[1].v;
  return v;
}

float FrictionOf(_TBSimulation* sim, HeldRing& ring) {
  if (isnan(ring.friction)) ring.friction = bSimulationContactFrictionCoefficient(sim, ring.start);
  return ring.friction;
}

/// The share of its own closing speed that each point of a held ring answers in the passes that measure
/// afresh. Closing at one speed v, the two bodies as a whole are stopped by v / (their inverse masses);
/// a point answering s v / k (k its normal response) gives the ring s v (the sum of 1 / k over its
/// points), so s = 1 / (inverse masses x that sum): a cube standing on its four corners answers its
/// whole closing in one pass where a quarter at each corner takes a quarter of it. The share is kept
/// between 1 / (ring size), the share of the first pass, and 1, so that no point answers more than its
/// own closing speed and no ring overshoots where its points lie close together.
float HeldShare(HeldRing& ring) {
  if (!isnan(ring.share)) return ring.share;
  ring.share = ring.factor;
  float share1, share2, inverseMass;
  if (!bSimulationHeldContactShares(ring.start, &share1, &share2, &inverseMass)) return ring.share;
  float give = 0;
  const HeldPoint* points = &heldPoints[(size_t)ring.first];
  for (int i = 0; i < ring.count; i++) {
    const float response = points[i].response;
    if (!(response > 0)) return ring.share;
    give += 1.0f / response;
  }
  const float share = 1.0f / (inverseMass * give);
  if (share > ring.factor) ring.share = share < 1.0f ? share : 1.0f;
  return ring.share;
}

/// The share a point of a held ring answers in a pass that measures afresh, with the pair's restitution:
/// the ring's share (HeldShare), cut so that the point's answer with its restitution stops its closing
/// and sends it no further back; the bounce is the answer of the impact, not of the later passes. Never
/// below the first pass's 1 / (ring size).
float MeasuredShare(HeldRing& ring) {
  if (!isnan(ring.measured)) return ring.measured;
  float share = HeldShare(ring);
  const float restitution = ring.pair.restitution;
  if (restitution > 0) share = fminf(share, 1.0f / (1.0f + restitution));
  ring.measured = Larger(share, ring.factor);
  return ring.measured;
}

/// The ring's load over the step (the normal forces the solver put on its points over the step and the
/// normal impulses of the pass so far).
float RingLoad(const HeldRing& ring) {
  float load = 0;
  const HeldPoint* points = &heldPoints[(size_t)ring.first];
  for (int i = 0; i < ring.count; i++) {
    const HeldPoint& p = points[i];
    load += p.forceLoad + p.contact->lastConstraintImpulse;
  }
  return load;
}

/// One held ring's part of a pass (HeldImpulsePass); whether it answered a closing speed above the
/// settled speed or moved by friction by more.
bool PassRing(_TBSimulation* sim, HeldRing& ring, bool measure, float settled) {
  const float closingFloor = measure ? -settled : 0.0f;
  bool answered = false;
  HeldPoint* points = &heldPoints[(size_t)ring.first];
  bheld::Motion motion = bheld::MotionOf(sim, ring.start);
  const bmotion::Lanes before = PairVelocity(ring.pair, motion);
  if (measure)
    for (int i = 0; i < ring.count; i++) {
      float* v = points[i].contact->relativeVelocity;
      bmotion::Store3(v, bheld::ContactVelocityAt(motion, sim, points[i].contact, points[i].r1, points[i].r2));
      v[3] = 1;
    }
  // Until the ring's first answer its measured speeds are the bodies' speeds now.
  bool fresh = measure;
  const float share = measure ? MeasuredShare(ring) : ring.factor;
  for (int first = 0; first < ring.count; first += 4) {
    // The answers of the next four points, formed from the speeds measured for them.
    const int batch = ring.count - first < 4 ? ring.count - first : 4;
    float vel[4][4];
    const float* velOf[4];
    const float* normalOf[4];
    const float* r1Of[4];
    const float* r2Of[4];
    for (int i = 0; i < 4; i++) {
      const HeldPoint& p = points[first + (i < batch ? i : batch - 1)];
      _TBSimulationContact* k = p.contact;
      // A point standing off answers only what closes faster than its target.
      AddScaled(vel[i], k->relativeVelocity, k->collision.normal, -p.target);
      vel[i][3] = 1;
      velOf[i] = vel[i], normalOf[i] = k->collision.normal, r1Of[i] = p.r1, r2Of[i] = p.r2;
    }
    bheld::AnswerTerms terms[4];
    bheld::AnswerTerms4(sim, ring.sides, velOf, normalOf, r1Of, r2Of, share, terms);
    for (int i = 0; i < batch; i++) {
      HeldPoint& p = points[first + i];
      _TBSimulationContact* k = p.contact;
      const float* n = k->collision.normal;
      const float vn = Dot(k->relativeVelocity, n);
      if (!(vn - p.target < closingFloor)) continue;
      const float closing = fresh ? -vn : bheld::ClosingSpeedAt(motion, sim, k, p.r1, p.r2);
      bheld::GiveAnswer(motion, ring.sides, terms[i]);
      k->lastConstraintImpulse += bheld::NormalImpulseAt(motion, sim, k, p.r1, p.r2, closing, p.response);
      fresh = false;
      if (vn - p.target < -settled) answered = true;
    }
  }
  // The ring's load bounds the friction each point may give.
  const float load = RingLoad(ring);
  const float limit = load > 0 ? FrictionOf(sim, ring) * load * ring.factor : 0.0f;
  const bool face = bheld::IsFace(ring.count);
  if (limit > 0)
    for (int i = 0; i < ring.count; i++) {
      HeldPoint& p = points[i];
      const float change = bheld::PointFriction(motion, sim, ring.sides, p.contact, p.r1, p.r2, limit, face);
      if (change > settled) answered = true;
    }
  ring.stopped += PairVelocity(ring.pair, motion) - before;
  bheld::GiveBack(motion);
  return answered;
}

/// PassRing for as many rings of one make, whose bodies are all apart, as V has lanes, a ring in each
/// lane.
#define BHELD_LANES_INLINE __attribute__((always_inline))

template <class V>
inline __attribute__((always_inline)) bool PassRingsIn(_TBSimulation* sim, HeldRing* const* rings, bool measure,
                                                      float settled) {
  using bmotion::Lanes;
  using bmotion::Store3;
  using bheld::QuadIn;
  using bheld::Select;
  using Mask = bheld::MaskOf<V>;
  using Quad = QuadIn<V>;
  constexpr int N = bheld::kLanesOf<V>;
  // Every helper here is inlined: the AVX form must make no call that passes or returns its lanes, as a
  // function built without AVX would take them another way.
  auto splat = [](float x) BHELD_LANES_INLINE { return bheld::SplatIn<V>(x); };
  const bheld::Sides& make = rings[0]->sides;
  const bheld::Side* t1[N];
  const bheld::Side* t2[N];
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) t1[l] = &rings[l]->sides.t1, t2[l] = &rings[l]->sides.t2;
  const bheld::SideLanes<V> q[2] = {bheld::SideLanesOf<V>(t1), bheld::SideLanesOf<V>(t2)};
  _TBBody* bodies[2][N];
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) bodies[0][l] = rings[l]->start->body1, bodies[1][l] = rings[l]->start->body2;
  bheld::BodyMotionLanes<V> m[2];
  bool spins[2], changes[2];
  const bool linear = sim->flags & 0x10;
  for (int b = 0; b < 2; b++) {
    const float* v[N];
    const float* pv[N];
    const float* w[N];
    const float* pw[N];
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) {
      v[l] = bodies[b][l]->velocity, pv[l] = bodies[b][l]->preIntegrateVelocity;
      w[l] = bodies[b][l]->angularVelocity, pw[l] = bodies[b][l]->preIntegrateAngularVelocity;
    }
    m[b] = {bheld::QuadIn4s<V>(v), bheld::QuadIn4s<V>(pv), bheld::QuadIn4s<V>(w), bheld::QuadIn4s<V>(pw)};
    const _TBBody* body = bodies[b][0];
    spins[b] = !linear && !(body->flags & BBODYFLAG_NOROTATION);
    changes[b] = !(body->state & BBODYSTATE_DISABLED) && !(body->flags & BBODYFLAG_KINEMATIC);
  }
  auto pairVelocity = [&]() BHELD_LANES_INLINE {
    Quad v = {splat(0.0f), splat(0.0f), splat(0.0f)};
    if (make.t1.body) v = v + m[0].v;
    if (make.t2.body) v = v - m[1].v;
    return v;
  };
  const Quad before = pairVelocity();
  const int count = rings[0]->count;
  const HeldPoint* points[N];
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) points[l] = &heldPoints[(size_t)rings[l]->first];
  // The points' terms that hold over the pass, point i of each ring in lanes.
  constexpr int kMost = 8;
  _TBSimulationContact* k[kMost][N];
  Quad r1[kMost], r2[kMost];
  for (int i = 0; i < count; i++) {
    const float* p1[N];
    const float* p2[N];
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) {
      const HeldPoint& p = points[l][i];
      k[i][l] = p.contact, p1[l] = p.r1, p2[l] = p.r2;
    }
    r1[i] = bheld::QuadIn4s<V>(p1), r2[i] = bheld::QuadIn4s<V>(p2);
  }
  // The points' normals, and their responses, loads and targets (x, y and z of a point's three floats
  // taken as a vector).
  static_assert(offsetof(HeldPoint, forceLoad) == offsetof(HeldPoint, response) + sizeof(float) &&
                offsetof(HeldPoint, target) == offsetof(HeldPoint, response) + 2 * sizeof(float) &&
                offsetof(HeldPoint, response) + sizeof(Lanes) <= sizeof(HeldPoint));
  Quad normal[kMost], terms[kMost];
  for (int i = 0; i < count; i++) {
    const float* n[N];
    const float* t[N];
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) n[l] = k[i][l]->collision.normal, t[l] = &points[l][i].response;
    normal[i] = bheld::QuadIn4s<V>(n), terms[i] = bheld::QuadIn4s<V>(t);
  }
  // The relative velocities the pass answers: measured anew (and kept on the contacts), or as the
  // contacts have them.
  Lanes out[N];
  Quad rvs[kMost];
  for (int i = 0; i < count; i++) {
    if (measure) {
      rvs[i] = bheld::ContactVelocityLanes(m, spins[0], spins[1], r1[i], r2[i]);
      bheld::QuadStoreAllWithOne(rvs[i], out);
      #pragma GCC unroll 16
      for (int l = 0; l < N; l++) memcpy(k[i][l]->relativeVelocity, &out[l], sizeof(out[l]));
    } else {
      const float* rvOf[N];
      #pragma GCC unroll 16
      for (int l = 0; l < N; l++) rvOf[l] = k[i][l]->relativeVelocity;
      rvs[i] = bheld::QuadIn4s<V>(rvOf);
    }
  }
  V share, restitution, factor;
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) {
    share[l] = measure ? MeasuredShare(*rings[l]) : rings[l]->factor;
    restitution[l] = rings[l]->sides.restitution;
    factor[l] = rings[l]->factor;
  }
  // The points' normal impulses of the pass so far.
  V impulses[kMost];
  for (int i = 0; i < count; i++) {
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) impulses[i][l] = k[i][l]->lastConstraintImpulse;
  }
  bool answered = false;
  // Until a ring's first answer its measured speeds are the bodies' speeds now.
  Mask fresh = {};
  if (measure) fresh = ~fresh;
  const V floor = splat(measure ? -settled : 0.0f);
  for (int i = 0; i < count; i++) {
    const Quad n = normal[i], rv = rvs[i];
    const V target = terms[i].z;
    const V vn = rv.x * n.x + rv.y * n.y + rv.z * n.z;
    const Mask on = bheld::Less(vn - target, floor);
    if (!bheld::Any(on)) continue;
    const Quad v0 = bheld::ContactVelocityLanes(m, spins[0], spins[1], r1[i], r2[i]);
    const V closing = Select(fresh, -vn, -Dot(v0, n));
    // The point's answer with its relative velocity less its target along the normal.
    const Quad shifted = rv + n * -target;
    const Quad along = n * Dot(n, shifted);
    Quad dv[2], dw[2];
    const Mask given0 = on & bheld::ReduceAlongLanes(make, q, r1[i], r2[i], (restitution + 1) * share, along, dv, dw);
    if (make.m1) bheld::ApplyChange(m[0], make.t1, q[0], given0, dv[0], dw[0]);
    if (make.m2) bheld::ApplyChange(m[1], make.t2, q[1], given0, dv[1], dw[1]);
    const V response = terms[i].x;
    const V stopped = closing - -Dot(bheld::ContactVelocityLanes(m, spins[0], spins[1], r1[i], r2[i]), n);
    const V impulse = Select(bheld::Greater(response, splat(0.0f)) & bheld::Greater(stopped, splat(0.0f)),
                             stopped / response, splat(0.0f));
    impulses[i] = Select(on, impulses[i] + impulse, impulses[i]);
    // Written in every lane, with no branch on the lane's mark: a lane left out writes back the
    // impulse it read from the same contact.
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) k[i][l]->lastConstraintImpulse = impulses[i][l];
    fresh &= ~on;
    if (bheld::Any(on & bheld::Less(vn - target, splat(-settled)))) answered = true;
  }
  // The rings' loads bound the friction each point may give.
  V load = splat(0.0f);
  for (int i = 0; i < count; i++) load += terms[i].y + impulses[i];
  V mu;
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) mu[l] = rings[l]->friction;
  const V limit = Select(bheld::Greater(load, splat(0.0f)), mu * load * factor, splat(0.0f));
  const Mask held = bheld::Greater(limit, splat(0.0f));
  const bool face = bheld::IsFace(count);
  if (bheld::Any(held) && (make.y1.body || make.y2.body))
    for (int i = 0; i < count; i++) {
      const Quad n = normal[i];
      const Quad v = face ? bheld::FaceVelocityLanes(m, spins[0], spins[1], r1[i], r2[i], n)
                          : bheld::ContactVelocityLanes(m, spins[0], spins[1], r1[i], r2[i]);
      const Quad vt = v + n * -Dot(v, n);
      const V speed = bheld::Sqrt(Dot(vt, vt));
      Mask on = held & bheld::NotEqual(speed, splat(0.0f));
      const Quad u = vt * (splat(1.0f) / speed);
      V kk = splat(0.0f);
      if (face) {
        if (make.y1.body) kk += bheld::FaceAlong(make.y1, q[0], r1[i], u, n);
        if (make.y2.body) kk += bheld::FaceAlong(make.y2, q[1], r2[i], u, n);
      } else {
        if (make.y1.body) kk += bheld::AccAlong(make.y1, q[0], r1[i], u);
        if (make.y2.body) kk += bheld::AccAlong(make.y2, q[1], r2[i], u);
      }
      on &= ~bheld::LessOrEqual(kk, splat(0.0f));
      if (!bheld::Any(on)) continue;
      // The impulse of this pass so far (size and direction), the new one stopping the slide at the
      // point, and the sum cut back into the cone.
      const float* tangentOf[N];
      V lastFriction;
      #pragma GCC unroll 16
      for (int l = 0; l < N; l++) tangentOf[l] = k[i][l]->tangent, lastFriction[l] = k[i][l]->lastConstraintFrictionImpulse;
      const Quad old = bheld::QuadIn4s<V>(tangentOf) * lastFriction;
      Quad sum = old + u * (-speed / kk);
      V size = bheld::Sqrt(Dot(sum, sum));
      const Mask over = bheld::Greater(size, limit);
      sum = Select(over, sum * Select(bheld::Greater(size, splat(0.0f)), limit / size, splat(0.0f)), sum);
      size = Select(over, limit, size);
      Quad d = sum - old;
      const V change = bheld::Sqrt(Dot(d, d));
      const Mask sized = bheld::Greater(size, splat(0.0f));
      const Quad zero = {splat(0.0f), splat(0.0f), splat(0.0f)};
      const Quad tangent = Select(sized, sum * (splat(1.0f) / size), zero);
      bheld::QuadStoreAllWithOne(tangent, out);
      #pragma GCC unroll 16
      for (int l = 0; l < N; l++) {
        if (!on[l]) continue;
        memcpy(k[i][l]->tangent, &out[l], sizeof(out[l]));
        k[i][l]->lastConstraintFrictionImpulse = size[l];
      }
      const Mask moved = on & bheld::NotEqual(change, splat(0.0f));
      d = d * (splat(1.0f) / change);
      if (face) {
        if (make.y1.body) bheld::FaceImpulse(m[0], make.y1, q[0], moved, change, d, r1[i], n);
        if (make.y2.body) bheld::FaceImpulse(m[1], make.y2, q[1], moved, change, d * splat(-1.0f), r2[i], n);
      } else {
        if (make.y1.body) bheld::ApplyImpulse(m[0], make.y1, q[0], moved, change, d, r1[i]);
        if (make.y2.body) {
          d = d * splat(-1.0f);
          bheld::ApplyImpulse(m[1], make.y2, q[1], moved, change, d, r2[i]);
        }
      }
      if (bheld::Any(moved & bheld::Greater(change * kk, splat(settled)))) answered = true;
    }
  bheld::QuadStoreAll(pairVelocity() - before, out);
  #pragma GCC unroll 16
  for (int l = 0; l < N; l++) rings[l]->stopped += out[l];
  // Each lane's x, y and z into its body's vector, whose fourth float is kept: a whole vector is written.
  auto put = [&](const Quad& v, _TBBody* const* lanes, float (_TBBody::*field)[4]) BHELD_LANES_INLINE {
    bheld::QuadStoreAll(v, out);
    #pragma GCC unroll 16
    for (int l = 0; l < N; l++) {
      float* dest = lanes[l]->*field;
      Lanes x = out[l];
      x[3] = dest[3];
      memcpy(dest, &x, sizeof(x));
    }
  };
  for (int b = 0; b < 2; b++) {
    if (!changes[b]) continue;
    put(m[b].v, bodies[b], &_TBBody::velocity);
    put(m[b].pv, bodies[b], &_TBBody::preIntegrateVelocity);
    put(m[b].w, bodies[b], &_TBBody::angularVelocity);
    put(m[b].pw, bodies[b], &_TBBody::preIntegrateAngularVelocity);
  }
  return answered;
}

#undef BHELD_LANES_INLINE

/// PassRing for four rings of one make whose bodies are all apart, a ring in each lane.
bool PassRings4(_TBSimulation* sim, HeldRing* const* rings, bool measure, float settled) {
  return PassRingsIn<bmotion::Lanes>(sim, rings, measure, settled);
}

/// PassRings4 for eight rings, with AVX.
__attribute__((target("avx"))) bool PassRings8(_TBSimulation* sim, HeldRing* const* rings, bool measure,
                                               float settled) {
  return PassRingsIn<bheld::Lanes8>(sim, rings, measure, settled);
}

#if defined(__x86_64__) || defined(__i386__)
/// PassRings8 with AVX-512.
BCOL_WIDE512 bool PassRings8Wide512(_TBSimulation* sim, HeldRing* const* rings, bool measure, float settled) {
  return PassRingsIn<bheld::Lanes8>(sim, rings, measure, settled);
}

/// PassRings8 for sixteen rings, with AVX-512.
BCOL_WIDE512 bool PassRings16Wide512(_TBSimulation* sim, HeldRing* const* rings, bool measure, float settled) {
  return PassRingsIn<bheld::Lanes16>(sim, rings, measure, settled);
}
#endif

/// PassRings8 in the widest form the CPU runs.
bool PassRings8Widest(_TBSimulation* sim, HeldRing* const* rings, bool measure, float settled) {
#if defined(__x86_64__) || defined(__i386__)
  if (bcol::wide512) return PassRings8Wide512(sim, rings, measure, settled);
#endif
  return PassRings8(sim, rings, measure, settled);
}

/// One impulse pass over the held rings where the world's own contact response answers: each ring
/// answers its approaching contacts with 1 / (its size) each (a point standing off the other body by
/// more than the slop answers only what closes faster than it can close its gap within the step, its
/// HeldPoint target, so that a tilted box's raised corner comes down instead of being held in the air); with
/// `measure` its relative velocities are taken anew, all of them before any of its answers, so that the
/// ring's shares add up to the whole closing speed the bodies have now, and each point answers with
/// MeasuredShare. The normal impulses are kept on the contacts and the ring's points then get friction
/// within their share of the ring's load over the step. The rings go in the units the gathering made
/// (HeldUnit). Returns whether any contact was answered a closing speed above the settled speed,
/// or moved by friction by more than that.
bool HeldImpulsePass(_TBSimulation* sim, bool measure) {
  // Held rings are answered until their closing speeds and friction changes are within a share of the
  // world's speed floor: a face's turn about its own axes is the normal answers' to take (its friction
  // moves it along the face only), and a turn that leaves its corners closing under the floor itself
  // was left to rock a crate on a slope, or a tower's cubes, on.
  const float settled = fmaxf(kContactSettledSpeed, kHeldSettledShare * sim->minSpeed);
  bool answered = false;
  for (const HeldUnit& unit : heldUnits) {
    if (unit.lanes == 1) {
      if (PassRing(sim, heldRings[(size_t)unit.ring[0]], measure, settled)) answered = true;
      continue;
    }
    HeldRing* rings[16];
    for (int l = 0; l < unit.lanes; l++) rings[l] = &heldRings[(size_t)unit.ring[l]];
    bool unitAnswered;
#if defined(__x86_64__) || defined(__i386__)
    // Sixteen together only where the schedule found the AVX-512 copies switched on.
    if (unit.lanes == 16) unitAnswered = PassRings16Wide512(sim, rings, measure, settled);
    else
#endif
      unitAnswered = unit.lanes == 8 ? PassRings8Widest(sim, rings, measure, settled)
                                     : PassRings4(sim, rings, measure, settled);
    if (unitAnswered) answered = true;
  }
  return answered;
}

/// One impulse pass over the rings where contacts are not held, or where a response of the world's own
/// answers held ones: each ring not yet handled answers its approaching contacts with 1 / (its size)
/// each. With `measure` the ring's relative velocities are taken anew, all of them before any of its
/// answers. Where the world does not push held contacts out, a measured pass also asks a contact sunk
/// deeper than the shallow give to part at a speed that grows with the excess. With `held` the normal
/// impulses are kept on the contacts and the ring's points then get friction within their share of the
/// ring's load over the step (of `timestep`). Returns whether any contact was answered a closing speed
/// above the world's settled speed, or moved by friction by more than that.
bool ContactImpulsePass(_TBSimulation* sim, bool measure, bool held, float timestep) {
  // A closing speed under the world's speed floor is not worth another pass: the bodies' velocities
  // snap to rest within it anyway.
  const float settled = fmaxf(kContactSettledSpeed, sim->minSpeed);
  for (int s = 0; s < sim->maxCollisions; s++) sim->contact[s].flags &= ~BSIMCONTACT_HANDLED;
  bool answered = false;
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact* c = &sim->contact[s];
    if ((c->flags & (BSIMCONTACT_ACTIVE | BSIMCONTACT_HANDLED)) != BSIMCONTACT_ACTIVE) continue;
    if (!InPass(c)) continue;
    const float factor = 1.0f / (float)(c->noofSimultaneousContacts > 0 ? c->noofSimultaneousContacts : 1);
    _TBSimulationContact* k = c;
    if (measure) {
      do {
        bGetRelativeVelocity(k->relativeVelocity, sim, k->body1, k->body2, k->collision.impact,
                             k->collision.info3D.mesh1.get(), k->collision.info3D.mesh2.get());
        k = k->next;
      } while (k && k != c);
    }
    k = c;
    // Until the ring's first answer its measured speeds are the bodies' speeds now.
    bool fresh = measure;
    do {
      k->flags |= BSIMCONTACT_HANDLED;
      // Where the world does not push held contacts out, a measured pass also asks a contact sunk
      // deeper than the shallow give to part at a speed that grows with the excess, so that what one
      // pass let sink is won back over the next steps; it answers only a closing speed that matters,
      // so that the passes come to an end.
      const float excess = measure && !held ? k->collision.penetration - minEnablingPenetration : 0.0f;
      const float target = excess > 0 ? kContactRecoveryRate * excess : 0.0f;
      const float vn = Dot(k->relativeVelocity, k->collision.normal);
      if (vn - target < (measure ? -settled : 0.0f)) {
        float kept[4];
        Copy4(kept, k->relativeVelocity);
        AddScaled(k->relativeVelocity, k->relativeVelocity, k->collision.normal, -target);
        const float closing = !held  ? 0.0f
                              : fresh ? -Dot(kept, k->collision.normal)
                                      : bSimulationContactClosingSpeed(sim, k);
        sim->contactResponse(sim, k, factor);
        if (held) k->lastConstraintImpulse += bSimulationContactNormalImpulse(sim, k, closing);
        fresh = false;
        Copy4(k->relativeVelocity, kept);
        if (vn - target < -settled) answered = true;
      }
      k = k->next;
    } while (k && k != c);
    if (!held) continue;
    float load = 0;
    k = c;
    do {
      load += fmaxf(k->lastConstraintForce, 0.0f) * timestep + k->lastConstraintImpulse;
      k = k->next;
    } while (k && k != c);
    if (load <= 0) continue;
    const float limit = bSimulationContactFrictionCoefficient(sim, c) * load * factor;
    if (limit <= 0) continue;
    TBHeldPair pair;
    bSimulationHeldPairOf(sim, c, &pair);
    k = c;
    do {
      float r1[4], r2[4];
      Sub(r1, k->collision.impact, k->body1->position);
      Sub(r2, k->collision.impact, k->body2->position);
      if (bSimulationHeldPointFriction(sim, &pair, k, r1, r2, limit) > settled) answered = true;
      k = k->next;
    } while (k && k != c);
  }
  return answered;
}

/// Pushes the held contacts' bodies apart along their normals by what each ring lies deeper than the
/// slop (its deepest point), moving positions only, so that nothing is added to the bodies' motion. The
/// rings are taken a few times over, each seeing the pushes given so far (a box pushed up into the one
/// above), until a pass pushes no ring by more than a tenth of the slop, and the bodies are moved once at the end.
/// A ring whose points all held by static friction in the pass just run (none at the edge of its cone)
/// also takes back the slide of the step just moved: the bodies moved before the friction stopped them
/// (a crate on a gentle slope would creep down). Where the passes gathered the rings first, the slide
/// is the velocity across the normal that the ring's impulses took from its bodies, measured on the
/// bodies, so that what the world's speed floor took to rest after an impulse is taken back too (a
/// stack's bottom crate, pushed sideways a little each step by the tilted ones above, would creep).
/// Takes the rings the passes gathered, in the order of their lowest slots.
void PushOutHeldContacts(_TBSimulation* sim, float timestep, bool measured) {
  struct Ring {
    _TBSimulationContact* contact;
    int body[2];
    float share[2];
    float depth;
    float slide[3];  // the relative slide to take back, of the first body from the second
  };
  thread_local std::vector<Ring> rings;
  thread_local std::vector<_TBBody*> bodies;
  thread_local std::vector<bmotion::Lanes> moved;
  // Each body's place in `bodies`, found by an open table keyed by the body's address (twice as many
  // entries as the world's contacts, at least 64, a power of two; a pushed body has a contact). The
  // table is left empty after each use: only the entries taken are cleared.
  thread_local std::vector<std::pair<const _TBBody*, int>> index;
  thread_local std::vector<size_t> taken;
  rings.clear(), bodies.clear(), taken.clear();
  size_t tableSize = 64;
  while (tableSize < 4 * (size_t)(sim->maxContactIndex + 1)) tableSize *= 2;
  if (index.size() != tableSize) index.assign(tableSize, {nullptr, -1});
  const float unit = sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f;
  const float slop = kHeldSlop * unit;
  auto slot = [&](_TBBody* b) {
    const uint64_t mixed = ((uint64_t)(uintptr_t)b >> 4) * 0x9E3779B97F4A7C15ull;
    for (size_t h = (size_t)(mixed >> 40);; h++) {
      std::pair<const _TBBody*, int>& e = index[h & (tableSize - 1)];
      if (e.first == b) return e.second;
      if (!e.first) {
        e = {b, (int)bodies.size()};
        taken.push_back(h & (tableSize - 1));
        bodies.push_back(b);
        return e.second;
      }
    }
  };
  for (HeldRing& ring : heldRings) {
    // The ring's lead, the one that stands for it in slot walks, is its lowest-numbered contact: the
    // ring's points are its contacts in ring order from start, so it is found with the deepest point
    // in one walk of the gathered points.
    _TBSimulationContact* c = ring.start;
    float deepest = 0;
    const HeldPoint* points = &heldPoints[(size_t)ring.first];
    for (int i = 0; i < ring.count; i++) {
      _TBSimulationContact* k = points[i].contact;
      if (k->ID < c->ID) c = k;
      deepest = Larger(deepest, k->collision.penetration);
    }
    // A ring whose lowest slot the passes leave out is not pushed.
    if (!InPass(c)) continue;
    Ring r = {c, {-1, -1}, {0, 0}, deepest, {0, 0, 0}};
    float inverseMass = 0;
    if (!bshares::ContactShares(c, &r.share[0], &r.share[1], &inverseMass)) continue;
    // The ring's friction impulse of the pass, when every point held within its share of the load (the
    // slide taken back where the passes did not gather the rings first).
    float load = 0, impulse[4] = {0, 0, 0, 1};
    _TBSimulationContact* k = c;
    do {
      load += Larger(k->lastConstraintForce, 0.0f) * timestep + k->lastConstraintImpulse;
      if (!measured) AddScaled(impulse, impulse, k->tangent, k->lastConstraintFrictionImpulse);
      k = k->next;
    } while (k && k != c);
    const float mu = c == ring.start ? FrictionOf(sim, ring) : bSimulationContactFrictionCoefficient(sim, c);
    const float limit = mu * load / (float)(c->noofSimultaneousContacts > 0 ? c->noofSimultaneousContacts : 1);
    // A face holds by static friction while its points' friction impulses together stay within the
    // face's cone (its points' limits summed): a point at its own limit hands the rest of the slide on
    // to the face's other points. A lone point or an edge holds while each point stays within its own.
    bool held = true;
    if (bheld::IsFace(c->noofSimultaneousContacts)) {
      bmotion::Lanes sum = bmotion::Splat(0.0f);
      k = c;
      do {
        sum += bmotion::Load(k->tangent) * bmotion::Splat(k->lastConstraintFrictionImpulse);
        k = k->next;
      } while (k && k != c);
      held = sqrtf(bmotion::Sum3(sum * sum)) < kHeldStaticShare * mu * load;
    } else {
      k = c;
      do {
        held = held && k->lastConstraintFrictionImpulse < kHeldStaticShare * limit;
        k = k->next;
      } while (k && k != c);
    }
    if (held) {
      if (measured) {
        // The part of the velocity the ring stopped that lies across its normal.
        const bmotion::Lanes n = bmotion::Load(c->collision.normal);
        const bmotion::Lanes across = ring.stopped - n * bmotion::Splat(bmotion::Sum3(ring.stopped * n));
        for (int a = 0; a < 3; a++) r.slide[a] = across[a] * timestep;
      } else {
        for (int a = 0; a < 3; a++) r.slide[a] = impulse[a] * inverseMass * timestep;
      }
    }
    const bool slides = r.slide[0] != 0 || r.slide[1] != 0 || r.slide[2] != 0;
    if (deepest <= slop && !slides) continue;
    if (r.share[0] > 0) r.body[0] = slot(c->body1);
    if (r.share[1] > 0) r.body[1] = slot(c->body2);
    // Kept field by field: the record copied whole would read its fields just stored one by one back
    // as vectors, which waits for the stores.
    Ring& kept = rings.emplace_back();
    kept.contact = r.contact;
    kept.body[0] = r.body[0], kept.body[1] = r.body[1];
    kept.share[0] = r.share[0], kept.share[1] = r.share[1];
    kept.depth = r.depth;
    kept.slide[0] = r.slide[0], kept.slide[1] = r.slide[1], kept.slide[2] = r.slide[2];
  }
  for (size_t e : taken) index[e] = {nullptr, -1};
  if (rings.empty()) return;
  // Each body's move so far, x, y and z in the lanes of four (the fourth lane unused).
  moved.assign(bodies.size(), bmotion::Splat(0.0f));
  for (const Ring& r : rings)
    for (int b = 0; b < 2; b++) {
      if (r.body[b] < 0) continue;
      const float m = (b ? -1.0f : 1.0f) * r.share[b];
      const bmotion::Lanes slide = {r.slide[0], r.slide[1], r.slide[2], 0.0f};
      moved[(size_t)r.body[b]] += slide * bmotion::Splat(m);
    }
  const float settledPush = kHeldPushSettled * slop;
  for (int pass = 0; pass < kHeldPushPasses; pass++) {
    float largest = 0;
    for (const Ring& r : rings) {
      const float* n = r.contact->collision.normal;
      const bmotion::Lanes normal = bmotion::Load(n);
      float apart = 0;
      for (int b = 0; b < 2; b++)
        if (r.body[b] >= 0) apart += (b ? -1.0f : 1.0f) * bmotion::Sum3(moved[(size_t)r.body[b]] * normal);
      const float excess = r.depth - apart - slop;
      if (excess <= 0) continue;
      if (excess > largest) largest = excess;
      for (int b = 0; b < 2; b++) {
        if (r.body[b] < 0) continue;
        const float m = (b ? -excess : excess) * r.share[b];
        moved[(size_t)r.body[b]] += normal * bmotion::Splat(m);
      }
    }
    if (largest <= settledPush) break;
  }
  for (size_t i = 0; i < bodies.size(); i++) {
    const bmotion::Lanes m = moved[i];
    if (m[0] == 0 && m[1] == 0 && m[2] == 0) continue;
    float p[4];
    Set4(p, bodies[i]->position[0] + m[0], bodies[i]->position[1] + m[1], bodies[i]->position[2] + m[2], 1);
    bBodySetPosition(bodies[i], p, EBBODYPOSREF_CENTREOFROTATION, 0);
  }
}

}  // namespace

int bSimulationHoldsContacts(const _TBSimulation* sim) { return (sim->methodFlags & 0x5) == 0x1 && sim->contact; }

void bCheckContacts(_TBSimulation* sim, float timestep) {
  if (!sim->contact) return;
  const bool held = HoldsContacts(sim);
  const bool measured = held && sim->contactResponse == bSimulationSimpleContactResponse;
  // Where the held rings are gathered first, their handled marks are cleared too, and the gathering's
  // walk of the slots does it all (HeldMarks::kToClear).
  const bool readyInGathering = measured && sim->maxContactIndex < sim->maxCollisions;
  if (held && !readyInGathering) {
    const unsigned int keep = measured ? ~BSIMCONTACT_HANDLED : ~0u;
    _TBSimulationContact* contacts = sim->contact;
    for (int s = 0, last = sim->maxContactIndex; s <= last; s++) ReadyForPasses(contacts[s], keep);
  }
  // The first pass answers the speeds measured when the contacts were found. A ring's answer changes the
  // speeds of its bodies' other rings (a box under another is pushed down by the one above once the
  // ground has stopped it), so further passes measure afresh and answer again until nothing closes.
  // Where the first pass found nothing closing faster than the settled speed and friction moved nothing
  // by more, the held contacts rest: a pass that measures afresh would find the same.
  if (measured) {
    GatherHeldRings(sim, timestep, readyInGathering ? HeldMarks::kToClear : HeldMarks::kSet);
    if (HeldImpulsePass(sim, false))
      for (int pass = 1; pass < kContactImpulsePasses; pass++)
        if (!HeldImpulsePass(sim, true)) break;
  } else {
    if (ContactImpulsePass(sim, false, held, timestep) || !held)
      for (int pass = 1; pass < kContactImpulsePasses; pass++)
        if (!ContactImpulsePass(sim, true, held, timestep)) break;
    if (held) GatherHeldRings(sim, timestep, HeldMarks::kSet);
  }
  if (held) PushOutHeldContacts(sim, timestep, measured);
}

void bSimUpdateBodyContacts(_TBSimulation* sim, _TBBody* body) {
  if (!sim->contact) return;
  if (SummaryFull(body)) {
    for (const _TBBodyContactInfo& e : body->contact) {
      if (!e.body2 || e.index < 0) continue;
      _TBSimulationContact* c = &sim->contact[e.index];
      if (!(c->flags & BSIMCONTACT_ACTIVE) || (c->flags & BSIMCONTACT_LEFTALONE) || !(c->flags & BSIMCONTACT_REFRESHED))
        continue;
      if (_TBSimulationContact* ring = bUpdateContact(sim, c, nullptr, 0)) SetOnRing(ring, BSIMCONTACT_REFRESHED, 0);
    }
    return;
  }
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact* c = &sim->contact[s];
    if (!(c->flags & BSIMCONTACT_ACTIVE) || (c->body1 != body && c->body2 != body)) continue;
    if ((c->flags & BSIMCONTACT_LEFTALONE) || !(c->flags & BSIMCONTACT_REFRESHED) || !LeadsRing(c)) continue;
    if (_TBSimulationContact* ring = bUpdateContact(sim, c, nullptr, 0)) SetOnRing(ring, BSIMCONTACT_REFRESHED, 0);
  }
}

_TBSimulationContact* bSimIsBodyInContactWithBody(_TBSimulation* sim, _TBBody* b1, _TBBody* b2) {
  if (!sim->contact) return nullptr;
  _TBBody* pair[2][2] = {{b1, b2}, {b2, b1}};
  for (auto& p : pair) {
    bool full = true;
    for (const _TBBodyContactInfo& e : p[0]->contact) {
      if (e.body2 == p[1] && e.index >= 0) return &sim->contact[e.index];
      if (!e.body2) full = false;
    }
    if (!full) return nullptr;
  }
  _TBBody* first = b1;
  _TBBody* second = b2;
  if (!IsMovable(first) || (IsMovable(second) && second < first)) first = b2, second = b1;
  for (int s = 0; s <= sim->maxContactIndex; s++)
    if (sim->contactBodyList[2 * s] == first && sim->contactBodyList[2 * s + 1] == second) return &sim->contact[s];
  return nullptr;
}

_TBSimulationContact* bSimIsBodyInContactWithSystem(_TBSimulation* sim, _TBBody* body, _TBSimulationSystem* system) {
  if (!sim->contact) return nullptr;
  for (const _TBBodyContactInfo& e : body->contact)
    if (e.body2 && e.body2->system == system && e.index >= 0) return &sim->contact[e.index];
  if (!SummaryFull(body)) return nullptr;
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBBody* c1 = sim->contactBodyList[2 * s];
    _TBBody* c2 = sim->contactBodyList[2 * s + 1];
    if (!c1) continue;
    if ((c1 == body && c2->system == system) || (c2 == body && c1->system == system)) return &sim->contact[s];
  }
  return nullptr;
}

void bResolveNewContacts(_TBSimulation* sim) {
  for (int i = 0; i < sim->collisions; i++) {
    _TBSimulationCollision& c = sim->collision[i];
    if (!(c.flags & BSIMCOLL_RESPONDED) || (c.collision.flags & BSIMCOLL_DUPLICATE)) continue;
    bcBodyEnable(c.body1, 0);
    bcBodyEnable(c.body2, 0);
    const bool movable2 = IsMovable(c.body2);
    const float eps = bContactEpsilon * sim->unitDistanceInWorldScale * (movable2 ? 0.5f : 1.0f);
    const float d = c.collision.penetration + eps;
    float p[4];
    AddScaled(p, c.body1->position, c.collision.normal, d);
    p[3] = 1;
    bBodySetPosition(c.body1, p, EBBODYPOSREF_CENTREOFROTATION, 0);
    if (movable2) {
      AddScaled(p, c.body2->position, c.collision.normal, -d);
      p[3] = 1;
      bBodySetPosition(c.body2, p, EBBODYPOSREF_CENTREOFROTATION, 0);
    }
  }
}

// --- Sticky contacts ---

void bDoStickyContact(_TBSimulation* sim, _TBSimulationContact* contact, float stickiness) {
  _TBStickyParams* params = sim->stickyParams;
  if (!params || !params->spring || params->maxSprings <= 0 || params->maxContacts <= 0) return;
  _TBSpring* springs = static_cast<_TBSpring*>(params->spring);
  _TBSpring* block = static_cast<_TBSpring*>(contact->stickySpring);
  if (!block) {
    // The first free block, else the first one, shared.
    block = springs;
    for (int b = 0; b < params->maxContacts; b++) {
      _TBSpring* candidate = springs + b * params->maxSprings;
      if (candidate->flags & kBlockFree) {
        block = candidate;
        break;
      }
    }
    block->flags &= ~kBlockFree;
    contact->stickySpring = block;
  }
  int unused = -1;
  for (int i = 0; i < params->maxSprings; i++) {
    const _TBSpring& s = block[i];
    if (!(s.flags & kSpringUsed)) {
      unused = i;
      continue;
    }
    if (DistSq(s.bodyP[0], contact->offsets[0]) < 0.0025f && DistSq(s.bodyP[1], contact->offsets[1]) < 0.0025f)
      return;  // this point is held already
  }
  // Every spring of the block in use: the contact is held by those it has.
  if (unused < 0) return;
  _TBSpring* s = &block[unused];
  const unsigned int keep = s->flags & kBlockFree;
  bJointCreateFastSpring(s, contact->body1, contact->body2, contact->offsets[0], contact->offsets[1],
                         250 * stickiness, 10, 0, 125 * stickiness, 0x5, nullptr);
  s->flags |= keep;
  bSimulationAddSpring(sim, s);
}
