// Constraint groups and solver dispatch: awake bodies linked by the chosen contacts and joints share a
// group number, each group's contacts and joints chained into rings for the solver; the method flags
// choose which solver levels (forces, impulses, displacements) run, over which sets and in which order.
#include <math.h>

#include <vector>

#include "bCollision/constraint.h"
#include "bCollision/simulationContact.h"
#include "bKernel/timer.h"
#include "simulationHeldPoints.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

namespace {

constexpr unsigned int kPassive = BBODYFLAG_KINEMATIC;

bool Asleep(const _TBBody* b) { return !b || (b->state & BBODYSTATE_DISABLED); }

/// The joints of the world's circular list in walk order (the one after the head first, the head last).
template <typename F>
void ForEachJoint(_TBSimulation* sim, F f) {
  _TBJoint* head = sim->jointList;
  if (!head) return;
  _TBJoint* j = head->next ? head->next : head;
  for (;;) {
    _TBJoint* next = j->next;
    f(j);
    if (j == head || !next) break;
    j = next;
  }
}

/// Puts c into the ring after head.
template <typename T>
void JoinRing(T* head, T* c) {
  if (head == c) return;
  c->constraintGroupNext = head->constraintGroupNext ? head->constraintGroupNext : head;
  head->constraintGroupNext = c;
}

/// Splices the ring through b into the ring through a.
template <typename T>
void SpliceRings(T* a, T* b) {
  if (!a || !b || a == b) return;
  T* an = a->constraintGroupNext;
  T* bn = b->constraintGroupNext;
  a->constraintGroupNext = bn;
  b->constraintGroupNext = an;
}

/// The solver marks of the contacts the contact pass takes (bSimulationMarkSolverContacts): the slots
/// lifted and those marked parting by the last marking, and a world whose marking waits for its next
/// grouping.
struct SolverMarks {
  std::vector<int> lifted, parting;
  size_t liftedCount = 0, partingCount = 0;
  const _TBSimulation* pending = nullptr;
};

/// One walk of the marking: where its slots go and the speed above which a point parts, kept apart
/// from the lists so that the walk holds them in registers.
struct MarkWalk {
  _TBSimulation* sim = nullptr;
  int* liftedOut = nullptr;
  int* partingOut = nullptr;
  size_t lifted = 0, parting = 0;
  float settled = 0;

  /// Makes room in the lists for every slot of s.
  void Start(_TBSimulation* s, SolverMarks& m) {
    sim = s;
    m.liftedCount = m.partingCount = 0;
    settled = fmaxf(bContactSettledSpeed, s->minSpeed);
    const int last = s->maxContactIndex;
    const size_t slots = last >= 0 ? (size_t)last + 1 : 0;
    if (m.lifted.size() < slots) m.lifted.resize(slots), m.parting.resize(slots);
    liftedOut = m.lifted.data(), partingOut = m.parting.data();
  }
  /// The marks of one slot. Marks are changed on the contacts alone, and each slot's only of its own:
  /// the slots may be taken by any walk in slot order.
  inline __attribute__((always_inline)) void Slot(_TBSimulationContact& c, int s) {
    if (!(c.flags & BSIMCONTACT_ACTIVE) || (c.collision.flags & BSIMCOLL_DUPLICATE) ||
        !(c.body1->methodFlags & c.body2->methodFlags & 0x80))
      return;
    if (c.flags & BSIMCONTACT_SHALLOW) {
      c.flags &= ~BSIMCONTACT_SHALLOW;
      liftedOut[lifted++] = s;
    }
    if (c.flags & BSIMCONTACT_NOTGROUPED) return;
    // Measured in line (bGetRelativeVelocity's own path where no moving mesh piece is there), the
    // speed along the normal summed in lanes as Dot sums it.
    float along;
    if (c.collision.info3D.mesh2.get()) {
      float v[4];
      bheld::ContactVelocity(v, sim, &c);
      along = Dot(v, c.collision.normal);
    } else {
      const bmotion::Lanes v = bmotion::RelativeVelocity(c.body1, c.body2, c.collision.impact, (sim->flags & 0x10) != 0);
      along = bmotion::Sum3(v * bmotion::Load(c.collision.normal));
    }
    if (!(along > settled)) return;
    c.flags |= BSIMCONTACT_NOTGROUPED;
    c.lastConstraintForce = c.lastConstraintFrictionForce = 0;
    partingOut[parting++] = s;
  }
  void End(SolverMarks& m) const { m.liftedCount = lifted, m.partingCount = parting; }
};

/// Every slot of sim marked in one walk of its own.
void MarkAll(_TBSimulation* sim, SolverMarks& m) {
  MarkWalk walk;
  walk.Start(sim, m);
  _TBSimulationContact* const contacts = sim->contact;
  for (int s = 0, last = sim->maxContactIndex; s <= last; s++) walk.Slot(contacts[s], s);
  walk.End(m);
}
thread_local SolverMarks solverMarks;

struct Grouping {
  _TBSimulation* sim;
  int mode;
  int next = 1;
  bool contactsTaken = false;

  bool ContactGrouped(const _TBSimulationContact& c) const {
    return (c.flags & BSIMCONTACT_ACTIVE) && !(c.flags & BSIMCONTACT_UNGROUPED);
  }
  static bool InGroup(const _TBBody* b, int g) { return b && IsMovable(b) && b->constraintGroup == g; }

  /// The first grouped contact (before slot end) with a body in group g; first bodies only with firstOnly.
  _TBSimulationContact* ContactOfGroup(int g, int end, bool firstOnly) {
    for (int s = 0; s < end; s++) {
      _TBSimulationContact& c = sim->contact[s];
      if (!ContactGrouped(c)) continue;
      if (InGroup(c.body1, g) || (!firstOnly && InGroup(c.body2, g))) return &c;
    }
    return nullptr;
  }
  /// Moves every grouped contact's bodies of group from into group to, splicing the rings.
  void MergeContacts(int from, int to, int end) {
    _TBSimulationContact* ringFrom = ContactOfGroup(from, end, false);
    _TBSimulationContact* ringTo = ContactOfGroup(to, end, false);
    for (int s = 0; s < end; s++) {
      _TBSimulationContact& c = sim->contact[s];
      if (!ContactGrouped(c)) continue;
      if (InGroup(c.body1, from)) c.body1->constraintGroup = to;
      if (InGroup(c.body2, from)) c.body2->constraintGroup = to;
    }
    if (ringFrom && ringTo) SpliceRings(ringTo, ringFrom);
  }
  // While the contacts are grouped, each group keeps the slots of its grouped contacts as a list, with
  // the lowest slot of any of them and the lowest whose first body is movable: the movable bodies of a
  // grouped contact always share one group, so these answer the ring-head searches and the merges
  // without walking every slot before the current one.
  // The arrays keep their room from pass to pass: a group's entries are cleared when the group is
  // made, and a slot's link when the slot joins a list, so only what a pass reads is ever written.
  struct GroupLists {
    std::vector<int> head, tail, first, firstOfFirstBody, nextSlot;
    /// Room for the groups and slots, the groups below `groups` made empty.
    void Reset(int room, int slots, int groups) {
      if (head.size() < (size_t)room) {
        head.resize((size_t)room), tail.resize((size_t)room);
        first.resize((size_t)room), firstOfFirstBody.resize((size_t)room);
      }
      if (nextSlot.size() < (size_t)slots) nextSlot.resize((size_t)slots);
      for (int g = 0; g < groups; g++) Open(g);
    }
    void Open(int g) { head[g] = tail[g] = first[g] = firstOfFirstBody[g] = -1; }
    void Add(int g, int s, bool firstBodyMovable) {
      nextSlot[s] = -1;
      if (tail[g] < 0) head[g] = s;
      else nextSlot[tail[g]] = s;
      tail[g] = s;
      if (first[g] < 0) first[g] = s;
      if (firstBodyMovable && firstOfFirstBody[g] < 0) firstOfFirstBody[g] = s;
    }
    static int Lower(int a, int b) { return a < 0 ? b : b < 0 ? a : (a < b ? a : b); }
  };

  _TBSimulationContact* Slot(int s) const { return s >= 0 ? &sim->contact[s] : nullptr; }
  /// The lists of the last grouping of contacts, kept for bSimulationFetchGroupContacts: the world they
  /// were made for and its slots then.
  static thread_local GroupLists groupLists;
  static thread_local const _TBSimulation* groupListsOf;
  static thread_local int groupListSlots;

  /// MergeContacts over the lists: group from's contacts move to group to, their rings spliced.
  void MergeListed(GroupLists& L, int from, int to) {
    _TBSimulationContact* ringFrom = Slot(L.first[from]);
    _TBSimulationContact* ringTo = Slot(L.first[to]);
    for (int s = L.head[from]; s >= 0; s = L.nextSlot[s]) {
      _TBSimulationContact& c = sim->contact[s];
      if (InGroup(c.body1, from)) c.body1->constraintGroup = to;
      if (InGroup(c.body2, from)) c.body2->constraintGroup = to;
    }
    if (L.head[from] >= 0) {
      if (L.tail[to] < 0) L.head[to] = L.head[from];
      else L.nextSlot[L.tail[to]] = L.head[from];
      L.tail[to] = L.tail[from];
    }
    L.first[to] = GroupLists::Lower(L.first[to], L.first[from]);
    L.firstOfFirstBody[to] = GroupLists::Lower(L.firstOfFirstBody[to], L.firstOfFirstBody[from]);
    L.head[from] = L.tail[from] = L.first[from] = L.firstOfFirstBody[from] = -1;
    if (ringFrom && ringTo) SpliceRings(ringTo, ringFrom);
  }

  /// Groups the contacts in slot order. With `clear`, each slot's group marks are cleared as the walk
  /// reaches it (what bSetupConstraintGroups would otherwise do in a walk of its own): the walk at a slot
  /// reads and changes the rings of lower slots only, which it has cleared already. With `marks`, each
  /// slot's solver marks are made first (the grouping reads a slot's marks only at the slot).
  template <bool clear, bool mark>
  void Contacts(SolverMarks* marks) {
    const unsigned int exclude = mode == 3 ? BSIMCONTACT_SHALLOW : (BSIMCONTACT_SHALLOW | BSIMCONTACT_NOTGROUPED);
    GroupLists& L = groupLists;
    const int slots = sim->maxContactIndex + 1;
    // Every contact makes at most one new group; a first body that cannot move may carry a number
    // from an earlier contact, which stays below the next one given.
    L.Reset(next + slots + 1, slots > 0 ? slots : 1, next);
    groupListsOf = sim, groupListSlots = slots > 0 ? slots : 0;
    _TBSimulationContact* const contact = sim->contact;
    MarkWalk walk;
    if constexpr (mark) walk.Start(sim, *marks);
    for (int s = 0; s < slots; s++) {
      _TBSimulationContact* c = &contact[s];
      if constexpr (mark) walk.Slot(*c, s);
      if constexpr (clear) c->constraintGroupPrev = nullptr;
      if (!(c->flags & BSIMCONTACT_ACTIVE) || (c->flags & exclude)) {
        if constexpr (clear) c->flags |= BSIMCONTACT_UNGROUPED, c->constraintGroupNext = nullptr;
        continue;
      }
      _TBBody* b1 = c->body1;
      _TBBody* b2 = c->body2;
      const bool movable2 = IsMovable(b2);
      const int g1 = b1->constraintGroup, g2 = movable2 ? b2->constraintGroup : 0;
      _TBSimulationContact* head = nullptr;
      if (!g1 && !g2) {
        b1->constraintGroup = next;
        if (movable2) b2->constraintGroup = next;
        L.Open(next++);
      } else if (g1 && !g2) {
        if (movable2) b2->constraintGroup = g1;
        head = Slot(L.first[g1]);
      } else if (!g1 && g2) {
        b1->constraintGroup = g2;
        head = Slot(L.first[g2]);
      } else if (g1 == g2) {
        head = Slot(L.firstOfFirstBody[g1]);
      } else {
        MergeListed(L, g2, g1);
        b2->constraintGroup = g1;
        head = Slot(L.first[g1]);
      }
      c->flags &= ~BSIMCONTACT_UNGROUPED;
      c->constraintGroupNext = c;
      if (head) JoinRing(head, c);
      const bool movable1 = IsMovable(b1);
      const int g = movable1 ? b1->constraintGroup : (movable2 ? b2->constraintGroup : 0);
      if (g) L.Add(g, s, movable1);
    }
    if constexpr (mark) walk.End(*marks);
  }

  // While the joints are grouped, each group keeps its grouped joints as a list with the first of them
  // in walk order: the ring head a joint joins and the joints a merge moves, without walking the list.
  struct JointLists {
    std::vector<_TBJoint*> joint;  // by walk position
    std::vector<int> head, tail, first, nextJoint;
    // Kept from pass to pass as the contacts' lists are.
    void Reset(int room, int joints, int groups) {
      if (joint.size() < (size_t)joints) joint.resize((size_t)joints), nextJoint.resize((size_t)joints);
      if (head.size() < (size_t)room) head.resize((size_t)room), tail.resize((size_t)room), first.resize((size_t)room);
      for (int g = 0; g < groups; g++) Open(g);
    }
    void Open(int g) { head[g] = tail[g] = first[g] = -1; }
    _TBJoint* First(int g) const { return first[g] >= 0 ? joint[first[g]] : nullptr; }
    void Add(int g, int position, _TBJoint* j) {
      joint[position] = j;
      nextJoint[position] = -1;
      if (tail[g] < 0) head[g] = position;
      else nextJoint[tail[g]] = position;
      tail[g] = position;
      if (first[g] < 0 || position < first[g]) first[g] = position;
    }
  };

  /// Group from's joints, and their bodies still in group from, move to group to, the rings spliced.
  void MergeJointLists(JointLists& J, int from, int to) {
    _TBJoint* ringFrom = J.First(from);
    _TBJoint* ringTo = J.First(to);
    for (int p = J.head[from]; p >= 0; p = J.nextJoint[p]) {
      _TBJoint* j = J.joint[p];
      j->constraintGroup = to;
      _TBBody* bodies[2] = {j->body1, j->body2};
      for (_TBBody* b : bodies)
        if (b && b->constraintGroup == from && !(b->flags & kPassive)) b->constraintGroup = to;
    }
    if (J.head[from] >= 0) {
      if (J.tail[to] < 0) J.head[to] = J.head[from];
      else J.nextJoint[J.tail[to]] = J.head[from];
      J.tail[to] = J.tail[from];
    }
    J.first[to] = GroupLists::Lower(J.first[to], J.first[from]);
    J.head[from] = J.tail[from] = J.first[from] = -1;
    if (ringFrom && ringTo) SpliceRings(ringTo, ringFrom);
  }

  void Joints() {
    const bool strict = mode != 3;
    const bool relinkContacts = mode == 3 || (contactsTaken && !(sim->constraintFlags & 0x8));
    int joints = 0;
    ForEachJoint(sim, [&](_TBJoint*) { joints++; });
    thread_local JointLists J;
    // Every joint makes at most one new group.
    J.Reset(next + joints + 1, joints > 0 ? joints : 1, next);
    int position = -1;
    ForEachJoint(sim, [&](_TBJoint* j) {
      position++;
      if (!(j->flags & BJOINTFLAG_ENABLED)) return;
      if (strict && (j->flags & (BJOINTFLAG_SOLVEDELSEWHERE | BJOINTFLAG_TEMPNOCONSTRAINT | BJOINTFLAG_SOFT))) return;
      if (Asleep(j->body1) && Asleep(j->body2)) return;
      auto usable = [&](_TBBody* b) { return b && IsMovable(b) && !(strict && (b->flags & kPassive)); };
      _TBBody* b1 = usable(j->body1) ? j->body1 : nullptr;
      _TBBody* b2 = usable(j->body2) ? j->body2 : nullptr;
      if (!b1) b1 = b2, b2 = nullptr;
      if (!b1) return;
      _TBJoint* head = nullptr;
      int g;
      if (!b2) {
        g = b1->constraintGroup;
        if (g) {
          head = J.First(g);
        } else {
          g = b1->constraintGroup = next++;
          J.Open(g);
        }
      } else {
        const int g1 = b1->constraintGroup, g2 = b2->constraintGroup;
        if (!g1 && !g2) {
          g = next++;
          J.Open(g);
          b1->constraintGroup = b2->constraintGroup = g;
        } else if (g1 && !g2) {
          g = b2->constraintGroup = g1;
          head = J.First(g);
        } else if (!g1 && g2) {
          g = b1->constraintGroup = g2;
          head = J.First(g);
        } else if (g1 == g2) {
          g = g1;
          head = J.First(g);
        } else {
          g = g1;
          MergeJointLists(J, g2, g1);
          if (relinkContacts && sim->contact) MergeContacts(g2, g1, sim->maxContactIndex + 1);
          b2->constraintGroup = g1;
          head = J.First(g);
        }
      }
      j->constraintGroup = g;
      j->flags &= ~BJOINTFLAG_INMATRIX;
      j->constraintGroupNext = j;
      if (head) JoinRing(head, j);
      J.Add(g, position, j);
    });
  }
};

thread_local Grouping::GroupLists Grouping::groupLists;
thread_local const _TBSimulation* Grouping::groupListsOf = nullptr;
thread_local int Grouping::groupListSlots = 0;

bool ModeTakesContacts(const _TBSimulation* sim, int mode) {
  static const unsigned int bit[3] = {0x1, 0x2, 0x4};
  return mode == 3 || (sim->methodFlags & bit[mode]);
}
bool ModeTakesJoints(const _TBSimulation* sim, int mode) {
  static const unsigned int bit[3] = {0x8, 0x10, 0x20};
  return mode == 3 || (sim->methodFlags & bit[mode]);
}

}  // namespace

int bSetupConstraintGroups(_TBSimulation* sim, int mode) {
  for (_TBBody* b = sim->enabledBodyList; b; b = b->nextEnabled) b->constraintGroup = 0;
  const bool takesContacts = sim->contact && ModeTakesContacts(sim, mode);
  // Where the grouping walks every slot in use, it clears each slot's marks as it reaches it. The
  // bodies' groups are cleared first from the slots' body pairs (a slot in use, and only such a slot,
  // has its pair there), so no slot is read twice.
  const bool clearInGrouping = takesContacts && sim->maxContactIndex < sim->maxCollisions;
  // Solver marks left for this grouping are made in its walk where it takes every slot, else first.
  SolverMarks& marks = solverMarks;
  const bool marking = sim->contact && marks.pending == sim;
  if (marking) {
    marks.pending = nullptr;
    if (!clearInGrouping) MarkAll(sim, marks);
  }
  if (clearInGrouping) {
    _TBBody* const* pairs = sim->contactBodyList;
    for (int s = 0, end = sim->maxContactIndex + 1; s < end; s++)
      if (_TBBody* b1 = pairs[2 * s]) b1->constraintGroup = pairs[2 * s + 1]->constraintGroup = 0;
  } else if (sim->contact) {
    // Slots above the highest in use hold no live contact, and a slot is filled afresh when a contact
    // takes it: only the slots up to the highest need their group marks cleared.
    // The slot stores could reach the world's fields as far as the compiler knows: the bounds are
    // read once.
    _TBSimulationContact* const contact = sim->contact;
    const int end = sim->maxContactIndex + 1 < sim->maxCollisions ? sim->maxContactIndex + 1 : sim->maxCollisions;
    for (int s = 0; s < end; s++) {
      _TBSimulationContact& c = contact[s];
      c.flags |= BSIMCONTACT_UNGROUPED;
      c.constraintGroupNext = c.constraintGroupPrev = nullptr;
      // Sleeping partners keep no group from an earlier pass.
      if (c.flags & BSIMCONTACT_ACTIVE) c.body1->constraintGroup = c.body2->constraintGroup = 0;
    }
  }
  ForEachJoint(sim, [](_TBJoint* j) {
    j->flags |= BJOINTFLAG_INMATRIX;
    j->constraintGroup = 0;
    j->constraintGroupNext = nullptr;
    if (j->body1) j->body1->constraintGroup = 0;
    if (j->body2) j->body2->constraintGroup = 0;
  });
  Grouping g{sim, mode};
  if (takesContacts) {
    g.contactsTaken = true;
    if (marking && clearInGrouping) g.Contacts<true, true>(&marks);
    else if (clearInGrouping) g.Contacts<true, false>(nullptr);
    else g.Contacts<false, false>(nullptr);
  }
  if (ModeTakesJoints(sim, mode)) g.Joints();
  return g.next;
}

void bSimulationMarkSolverContacts(_TBSimulation* sim, int mark) {
  SolverMarks& marks = solverMarks;
  if (mark) {
    marks.pending = nullptr;
    MarkAll(sim, marks);
    return;
  }
  // Marks no grouping made are made now: nothing read them in between.
  if (marks.pending == sim) {
    marks.pending = nullptr;
    MarkAll(sim, marks);
  }
  _TBSimulationContact* contacts = sim->contact;
  const int* at = marks.parting.data();
  for (size_t i = 0, n = marks.partingCount; i < n; i++) contacts[at[i]].flags &= ~BSIMCONTACT_NOTGROUPED;
  at = marks.lifted.data();
  for (size_t i = 0, n = marks.liftedCount; i < n; i++) contacts[at[i]].flags |= BSIMCONTACT_SHALLOW;
  marks.liftedCount = marks.partingCount = 0;
}

void bSimulationMarkSolverContactsInGrouping(_TBSimulation* sim) {
  solverMarks.liftedCount = solverMarks.partingCount = 0;
  solverMarks.pending = sim->contact ? sim : nullptr;
}

void bSimulationFetchGroupContacts(const _TBSimulation* sim, int group) {
  const Grouping::GroupLists& L = Grouping::groupLists;
  if (Grouping::groupListsOf != sim || !sim->contact || group <= 0 || (size_t)group >= L.head.size()) return;
  const int slots = Grouping::groupListSlots < sim->maxCollisions ? Grouping::groupListSlots : sim->maxCollisions;
  // A list is never longer than the slots grouped; the bound also ends the walk of a list a later
  // change to the lists left unfinished.
  int count = 0;
  for (int s = L.head[(size_t)group]; s >= 0 && s < slots && count < slots; s = L.nextSlot[(size_t)s], count++) {
    const _TBSimulationContact* c = &sim->contact[s];
    __builtin_prefetch(c->collision.impact);
    __builtin_prefetch(&c->body1);
    __builtin_prefetch(&c->flags);
  }
}

namespace {

typedef int (*LevelFunc)(_TBSimulation*, int);
const LevelFunc kLevels[3] = {bApplyConstraintSolverForces, bApplyConstraintSolverImpulses,
                              bApplyConstraintSolverDisplacements};
const int kWatches[3] = {EBSIMSTOPWATCH_CONSTRAINT, EBSIMSTOPWATCH_CONSTRAINT2, EBSIMSTOPWATCH_CONSTRAINT3};

int Level(_TBSimulation* sim, int level, int constraints) {
  const bool profile = (sim->flags & BSIMFLAG_PROFILE) != 0;
  const unsigned int start = profile ? bkTimerRead() : 0;
  const int r = kLevels[level](sim, constraints);
  if (profile) sim->stopwatch[kWatches[level]].accum += bkTimerDelta(start, bkTimerRead());
  return r;
}

/// The most rounds a pass can take: every round settles a group, and there are no more groups than
/// contacts and joints.
int RoundLimit(const _TBSimulation* sim) { return sim->maxCollisions + sim->joints + 2; }

/// One level alone: grouped in its own mode, called until no group is left. `later`: another level
/// follows in the step, which may solve a matrix this one eliminated again.
void Alone(_TBSimulation* sim, int level, bool later) {
  bSetupConstraintGroups(sim, level);
  bcConstraintBeginPass(sim);
  bcConstraintKeepEliminations(later);
  bcConstraintPassOfOneLevel(1);
  for (int i = 0, limit = RoundLimit(sim); i < limit && Level(sim, level, 0); i++) {
  }
  bcConstraintEndPass();
}

/// Several levels group by group: each round the first chosen level sets up the next group and the
/// others reuse its rows.
void Together(_TBSimulation* sim, int mode, const bool use[3]) {
  bSetupConstraintGroups(sim, mode);
  bcConstraintBeginPass(sim);
  for (int i = 0, limit = RoundLimit(sim); i < limit; i++) {
    int r = 0;
    bool stop = false;
    for (int level = 0; level < 3 && !stop; level++) {
      if (!use[level]) continue;
      r = Level(sim, level, r);
      if (!r) stop = true;
    }
    if (stop || !r) break;
  }
  bcConstraintEndPass();
}

}  // namespace

void doConstraintSolving(_TBSimulation* sim, float) {
  const unsigned int m = sim->methodFlags;
  const int F = ((m & 0x1) ? 2 : 0) | ((m & 0x8) ? 1 : 0);
  const int I = ((m & 0x2) ? 2 : 0) | ((m & 0x10) ? 1 : 0);
  const int D = ((m & 0x4) ? 2 : 0) | ((m & 0x20) ? 1 : 0);
  // A world made without solver arrays has no room for a single row.
  if ((!F && !I && !D) || sim->matrixSize <= 0) return;
  auto compatible = [](int a, int b) { return a == 0 || b == 0 || a == b; };
  const bool fd = compatible(F, D), fi = compatible(F, I), di = compatible(D, I);
  const int pairs = (int)fd + (int)fi + (int)di;
  if (pairs == 3) {
    const bool use[3] = {F != 0, I != 0, D != 0};
    Together(sim, F ? 0 : (I ? 1 : 2), use);
  } else if (pairs != 1) {
    // A later level solves a matrix again only where its rows are the same: contacts, or joints
    // where the world has any.
    auto solvesAgain = [sim](int set) { return (set & 2) || ((set & 1) && sim->joints > 0); };
    if (F) Alone(sim, 0, solvesAgain(I) || solvesAgain(D));
    if (I) Alone(sim, 1, solvesAgain(D));
    if (D) Alone(sim, 2, false);
  } else if (di) {
    if (F) Alone(sim, 0, true);
    const bool use[3] = {false, I != 0, D != 0};
    Together(sim, 1, use);
  } else if (fi) {
    const bool use[3] = {F != 0, I != 0, false};
    Together(sim, 0, use);
    if (D) Alone(sim, 2, false);
  } else {
    if (I) Alone(sim, 1, true);
    const bool use[3] = {F != 0, false, D != 0};
    Together(sim, 0, use);
  }
}
