// Persistent contacts: the collisions a partial step responded to become rings of simultaneous contacts
// in the world's contact slots; rings are refreshed from new collisions or re-tested, dropped when the
// pair no longer touches, answered by the contact impulse pass, and summarised on each body (four
// partners and the ground contact). A world without persistent contacts pushes colliding bodies apart.
#include <math.h>

#include "bCollision/joint.h"
#include "bCollision/simulationStandIns.h"
#include "bMaths/maths.h"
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

int FreeSlot(const _TBSimulation* sim) {
  for (int s = 0; s < sim->maxCollisions; s++)
    if (!sim->contactBodyList[2 * s]) return s;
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

/// Fills a contact from a record (the normal snapped by the thresholds) and measures its velocity.
void FillContact(_TBSimulation* sim, _TBSimulationContact* c, _TBBody* b1, _TBBody* b2, const _TBCollision& record,
                 unsigned int flags, float vertical, float horizontal) {
  bCopyCollision(&c->collision, &record);
  c->body1 = b1, c->body2 = b2;
  Copy4(c->originalNormal, record.normal);
  c->flags = flags;
  bApplyNormalThresholds(c->collision.normal, vertical, horizontal);
  _TBBody* bodies[2] = {b1, b2};
  for (int k = 0; k < 2; k++) {
    float d[4];
    Sub(d, record.impact, bodies[k]->position);
    bmGCMatMultiply33Vector2(c->offsets[k], bodies[k]->invOrientationMatrix, d);
    c->offsets[k][3] = 1;
  }
  bGetRelativeVelocity(c->relativeVelocity, sim, b1, b2, c->collision.impact, c->collision.info3D.mesh1.get(),
                       c->collision.info3D.mesh2.get());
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
  const float vertical = fmaxf(b1->verticalNormalThreshold, b2->verticalNormalThreshold);
  const float horizontal = fmaxf(b1->horizontalNormalThreshold, b2->horizontalNormalThreshold);
  const int room = sim->maxCollisions - sim->contacts;
  if (n > room) n = room;
  _TBSimulationContact* first = nullptr;
  _TBSimulationContact* last = nullptr;
  int made = 0;
  for (int i = 0; i < n; i++) {
    const int slot = FreeSlot(sim);
    if (slot < 0) break;
    sim->contactBodyList[2 * slot] = b1;
    sim->contactBodyList[2 * slot + 1] = b2;
    if (slot > sim->maxContactIndex) sim->maxContactIndex = slot;
    sim->contacts++;
    _TBSimulationContact* c = &sim->contact[slot];
    FillContact(sim, c, b1, b2, records[i], flags, vertical, horizontal);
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
bool CallbacksAccept(_TBSimulation* sim, _TBSimulationContact* ring) {
  _TBBody* b1 = ring->body1;
  _TBBody* b2 = ring->body2;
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

void bcSimulationRemoveBodyContacts(_TBSimulation* sim, _TBBody* body) {
  bcBodyEnable(body, 0);
  if (sim->contact && sim->contactBodyList) {
    for (int s = 0; s <= sim->maxContactIndex; s++) {
      _TBBody* c1 = sim->contactBodyList[2 * s];
      _TBBody* c2 = sim->contactBodyList[2 * s + 1];
      if (!c1 || (c1 != body && c2 != body)) continue;
      bSimRemoveSimultaneousContacts(sim, &sim->contact[s], 0);
      updateContactStatus(sim, c1 == body ? c2 : c1, nullptr);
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
    n = KeepHeldPoints(sim, contact, records);
    records = sim->newCollisions;
  }
  unsigned int flags = (contact->flags & BSIMCONTACT_REFRESHED) | BSIMCONTACT_ACTIVE | BSIMCONTACT_UPDATED;
  if (PlatformRecord(records[0], b1, b2)) flags |= BSIMCONTACT_PLATFORM;
  const int duration = contact->duration + 1;
  const float vertical = fmaxf(b1->verticalNormalThreshold, b2->verticalNormalThreshold);
  const float horizontal = fmaxf(b1->horizontalNormalThreshold, b2->horizontalNormalThreshold);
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
    bSimRemoveSimultaneousContacts(sim, contact, 0);
    return MakeRing(sim, b1, b2, records, n, flags, duration);
  }
  _TBSimulationContact* c = contact;
  for (int i = 0; i < n; i++, c = c->next) {
    const bool wasGround1 = b1->groundContact == c, wasGround2 = b2->groundContact == c;
    FillContact(sim, c, b1, b2, records[i], flags, vertical, horizontal);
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
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact& c = sim->contact[s];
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

/// One impulse pass over the rings: each ring not yet handled answers its approaching contacts with
/// 1 / (its size) each. With `measure` the ring's relative velocities are taken anew, all of them before
/// any of its answers, so that the ring's shares add up to the whole closing speed the bodies have now.
/// Returns whether any contact was answered.
bool ContactImpulsePass(_TBSimulation* sim, bool measure) {
  // A closing speed under the world's speed floor is not worth another pass: the bodies' velocities
  // snap to rest within it anyway.
  const float settled = fmaxf(kContactSettledSpeed, sim->minSpeed);
  for (int s = 0; s < sim->maxCollisions; s++) sim->contact[s].flags &= ~BSIMCONTACT_HANDLED;
  bool answered = false;
  for (int s = 0; s <= sim->maxContactIndex; s++) {
    _TBSimulationContact* c = &sim->contact[s];
    if ((c->flags & (BSIMCONTACT_ACTIVE | BSIMCONTACT_HANDLED)) != BSIMCONTACT_ACTIVE) continue;
    if (c->collision.flags & BSIMCOLL_DUPLICATE) continue;
    if (!(c->body1->methodFlags & c->body2->methodFlags & 0x80)) continue;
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
    do {
      k->flags |= BSIMCONTACT_HANDLED;
      // A measured pass also asks a contact sunk deeper than the shallow give to part at a speed that
      // grows with the excess, so that what one pass let sink is won back over the next steps; it
      // answers only a closing speed that matters, so that the passes come to an end.
      const float excess = measure ? k->collision.penetration - minEnablingPenetration : 0.0f;
      const float target = excess > 0 ? kContactRecoveryRate * excess : 0.0f;
      const float vn = Dot(k->relativeVelocity, k->collision.normal);
      if (vn - target < (measure ? -settled : 0.0f)) {
        float kept[4];
        Copy4(kept, k->relativeVelocity);
        AddScaled(k->relativeVelocity, k->relativeVelocity, k->collision.normal, -target);
        sim->contactResponse(sim, k, factor);
        Copy4(k->relativeVelocity, kept);
        answered = true;
      }
      k = k->next;
    } while (k && k != c);
  }
  return answered;
}

}  // namespace

void bCheckContacts(_TBSimulation* sim, float) {
  if (!sim->contact) return;
  // The first pass answers the speeds measured when the contacts were found. A ring's answer changes the
  // speeds of its bodies' other rings (a box under another is pushed down by the one above once the
  // ground has stopped it), so further passes measure afresh and answer again until nothing closes.
  ContactImpulsePass(sim, false);
  for (int pass = 1; pass < kContactImpulsePasses; pass++)
    if (!ContactImpulsePass(sim, true)) break;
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
