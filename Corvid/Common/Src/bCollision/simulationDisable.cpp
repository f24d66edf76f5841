// Auto-disable: the rest test run on each body after its integration, and the passes that put resting
// bodies to sleep after all are integrated: group by group (a stack or a jointed structure sleeps only
// when all of it rests) or quickly (free single bodies and whole ragdolls only).
#include <math.h>

#include <vector>

#include "bCollision/simulationContact.h"
#include "simulationPhases.h"

namespace {

constexpr unsigned int kResting = BBODYSTATE_DISABLECANDIDATE;  // 0x2
constexpr unsigned int kMark = 0x4;
constexpr unsigned int kSlow = BBODYSTATE_STABLE;  // 0x40
constexpr unsigned int kTouchesMovable = 0x100;

float Sq(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

bool Resting(const _TBBody* b) { return (b->state & kResting) != 0; }
bool Asleep(const _TBBody* b) { return (b->state & BBODYSTATE_DISABLED) != 0; }

/// The systems of the world's circular list after its sentinel.
template <typename F>
void ForEachSystem(_TBSimulation* sim, F f) {
  _TBSimulationSystem* head = sim->systemList;
  if (!head) return;
  for (_TBSimulationSystem* s = head->next; s && s != head;) {
    _TBSimulationSystem* next = s->next;
    f(s);
    s = next;
  }
}

/// Joints that a system's own solver holds are out of the world's list, so the grouping never saw them;
/// the bodies they join must rest and wake together all the same (a limb asleep stops being held by
/// the system's joints while the rest of it still moves). Each such joint between two awake movable
/// bodies puts them, and everything already grouped with either, in one group. Springs are soft and
/// link nothing.
void GroupSystemJoints(_TBSimulation* sim, int next) {
  ForEachSystem(sim, [&](_TBSimulationSystem* s) {
    if (!s->joint) return;
    for (int k = 0; k < s->noofJoints; k++) {
      _TBJoint* j = s->joint[k];
      if (!j || j->type == EBJOINT_FASTSPRING || j->simulation || !(j->flags & BJOINTFLAG_ENABLED)) continue;
      _TBBody* a = j->body1;
      _TBBody* b = j->body2;
      if (!a || !b || Asleep(a) || Asleep(b) || !(a->flags & BBODYFLAG_MOVABLE) || !(b->flags & BBODYFLAG_MOVABLE))
        continue;
      const int ga = a->constraintGroup, gb = b->constraintGroup;
      if (!ga && !gb) {
        a->constraintGroup = b->constraintGroup = next++;
      } else if (!ga) {
        a->constraintGroup = gb;
      } else if (!gb) {
        b->constraintGroup = ga;
      } else if (ga != gb) {
        for (_TBBody* o = sim->enabledBodyList; o; o = o->nextEnabled)
          if (o->constraintGroup == gb) o->constraintGroup = ga;
      }
    }
  });
}

}  // namespace

void autoDisable(_TBSimulation* sim, _TBBody* body, float) {
  const float v2 = Sq(body->velocity), w2 = Sq(body->angularVelocity);
  const float a2 = Sq(body->acceleration), al2 = Sq(body->angularAcceleration);
  auto rest = [&] { body->state |= kResting | kSlow; };
  auto move = [&] { body->state &= ~(kResting | kSlow); };
  if (body->flags & BBODYFLAG_SETTLESQUARE) {
    const bool upright = fabsf(body->orientationMatrix[0][1]) > 0.9998f || fabsf(body->orientationMatrix[1][1]) > 0.9998f ||
                         fabsf(body->orientationMatrix[2][1]) > 0.9998f;
    if (!upright) {
      // Off its faces such a body may only sleep perfectly still.
      if (v2 == 0 && w2 == 0 && a2 == 0 && al2 == 0) rest();
      else move();
      return;
    }
  }
  if (v2 >= sim->disablingVelSqrd || w2 >= sim->disablingAngVelSqrd) {
    move();
    return;
  }
  const bool stable = (sim->flags & BSIMFLAG_STABLEVELOCITY) != 0;
  if (stable && !(body->state & kSlow)) {
    for (int c = 0; c < 4; c++) {
      body->stableVelocityPosition[c] = body->position[c];
      body->stableVelocityOrientation[c] = body->orientation[c];
    }
    body->stableVelocityTime = sim->timeStepAt;
  }
  if (a2 < sim->disablingAccSqrd && al2 < sim->disablingAngAccSqrd) {
    rest();
    return;
  }
  body->state &= ~kResting;
  if (stable && (body->state & kSlow)) {
    // Slow but pushed: at rest once it has stayed put for the stable time.
    if (body->stableVelocityTime + sim->stableVelocityDisableTime < sim->timeStepAt) {
      float d[3];
      for (int c = 0; c < 3; c++) d[c] = body->position[c] - body->stableVelocityPosition[c];
      const float* q = body->orientation;
      const float* p = body->stableVelocityOrientation;
      const float dot = q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3] * p[3];
      if (Sq(d) < sim->stableVelocityMaxDistanceSqrd && 1 - dot < sim->stableVelocityMaxRotation) body->state |= kResting;
      else body->state &= ~kSlow;
    }
  } else {
    body->state |= kSlow;
  }
}

namespace {

/// The group walk of bDisableBodies over a copy of the awake list taken after the grouping, each
/// group's members listed once: the same rings, the same bodies put to sleep in the same order, without
/// walking the rest of the list for every group. Disabling a body only takes it out of the awake list,
/// so the copy stands for the list as the walk goes, less the bodies it has put to sleep.
struct DisableWalk {
  std::vector<_TBBody*> order;
  std::vector<int> group, start, member;
  std::vector<char> gone;

  size_t NextLive(size_t i) const {
    for (i++; i < order.size() && gone[i]; i++) {
    }
    return i;
  }
  void Disable(size_t i, int leaveNext) {
    bcBodyDisable(order[i], leaveNext, 0, 0);
    if (order[i]->state & BBODYSTATE_DISABLED) gone[i] = 1;
  }

  void Run(_TBSimulation* sim) {
    order.clear();
    int groups = 1;
    for (_TBBody* b = sim->enabledBodyList; b; b = b->nextEnabled) {
      order.push_back(b);
      if (b->constraintGroup >= groups) groups = b->constraintGroup + 1;
    }
    const size_t n = order.size();
    group.assign(n, 0);
    gone.assign(n, 0);
    start.assign((size_t)groups + 1, 0);
    for (size_t i = 0; i < n; i++) group[i] = order[i]->constraintGroup, start[(size_t)group[i] + 1]++;
    for (int g = 0; g < groups; g++) start[(size_t)g + 1] += start[(size_t)g];
    member.assign(n, 0);
    {
      std::vector<int> fill(start.begin(), start.end() - 1);
      for (size_t i = 0; i < n; i++) member[(size_t)fill[(size_t)group[i]]++] = (int)i;
    }
    for (size_t i = 0; i < n;) {
      _TBBody* body = order[i];
      if (!(body->state & kMark)) {
        i = NextLive(i);
        continue;
      }
      const int g = group[i];
      if (g == 0) {
        body->state &= ~kMark;
        if (Resting(body)) Disable(i, 0);
        i = NextLive(i);
        continue;
      }
      // The group's later members (this body is its first awake one) chained into a ring from it.
      bool all = Resting(body);
      _TBBody* last = body;
      const int first = start[(size_t)g], end = start[(size_t)g + 1];
      for (int k = first; k < end; k++) {
        const size_t m = (size_t)member[(size_t)k];
        if (m <= i || gone[m]) continue;
        _TBBody* o = order[m];
        o->state &= ~kMark;
        last->disabledNext = o;
        last = o;
        all = all && Resting(o);
      }
      if (all) {
        size_t after = i;  // the first later awake body outside the group: where the walk goes on
        do after = NextLive(after);
        while (after < n && group[after] == g);
        last->disabledNext = body;
        body->state &= ~kMark;
        Disable(i, 1);
        for (int k = first; k < end; k++) {
          const size_t m = (size_t)member[(size_t)k];
          if (m > i && !gone[m]) Disable(m, 1);
        }
        i = after;
      } else {
        // Not all resting: no ring is kept (the marks of the others are cleared, the body's stays).
        for (_TBBody* m = body; m && m != last;) {
          _TBBody* nx = m->disabledNext;
          m->disabledNext = nullptr;
          m = nx;
        }
        last->disabledNext = nullptr;
        i = NextLive(i);
      }
    }
  }
};

/// The same walk over the live awake list, for worlds where a body's disable callback may change it.
void WalkLiveList(_TBSimulation* sim) {
  for (_TBBody* body = sim->enabledBodyList; body;) {
    _TBBody* next = body->nextEnabled;
    if (!(body->state & kMark)) {
      body = next;
      continue;
    }
    const int g = body->constraintGroup;
    if (g == 0) {
      body->state &= ~kMark;
      if (Resting(body)) bcBodyDisable(body, 0, 0, 0);
      body = next;
      continue;
    }
    // Chain the later awake bodies of the group into a ring from this one.
    bool all = Resting(body);
    _TBBody* last = body;
    _TBBody* after = nullptr;  // the first later awake body outside the group: where the walk goes on
    for (_TBBody* o = next; o; o = o->nextEnabled) {
      if (o->constraintGroup != g) {
        if (!after) after = o;
        continue;
      }
      o->state &= ~kMark;
      last->disabledNext = o;
      last = o;
      all = all && Resting(o);
    }
    if (all) {
      last->disabledNext = body;
      body->state &= ~kMark;
      _TBBody* m = body;
      do {
        _TBBody* n = m->disabledNext;
        bcBodyDisable(m, 1, 0, 0);
        m = n;
      } while (m && m != body);
      body = after;
    } else {
      // Not all resting: no ring is kept (the marks of the others are cleared, the body's stays).
      for (_TBBody* m = body; m && m != last;) {
        _TBBody* n = m->disabledNext;
        m->disabledNext = nullptr;
        m = n;
      }
      last->disabledNext = nullptr;
      body = next;
    }
  }
}

}  // namespace

void bDisableBodies(_TBSimulation* sim) {
  GroupSystemJoints(sim, bSetupConstraintGroups(sim, 3));
  bool callbacks = false;
  for (_TBBody* b = sim->enabledBodyList; b; b = b->nextEnabled) {
    b->state |= kMark;
    callbacks = callbacks || b->disableCallback;
  }
  if (callbacks) {
    WalkLiveList(sim);
    return;
  }
  thread_local DisableWalk walk;
  walk.Run(sim);
}

void bDisableBodiesQuick(_TBSimulation* sim) {
  ForEachSystem(sim, [&](_TBSimulationSystem* s) {
    if (s->type != EBSIMSYSTEM_BIPED || s->animType != EBSIMSYSTEMANIMTYPE_PHYSICS || s->noofBodies <= 0 || !s->body)
      return;
    for (int i = 0; i < s->noofBodies; i++) {
      const _TBBody* b = s->body[i];
      if (!b || !Resting(b) || Asleep(b) || (b->state & kTouchesMovable) || b->jointGroup) return;
    }
    for (int i = 1; i < s->noofBodies; i++) bcBodyDisable(s->body[i], 1, 0, 0);
    bcBodyDisable(s->body[0], 1, 0, 0);
  });
  for (_TBBody* body = sim->enabledBodyList; body;) {
    _TBBody* next = body->nextEnabled;
    if (Resting(body) && !(body->state & kTouchesMovable) && !body->jointGroup && !body->system)
      bcBodyDisable(body, 0, 0, 0);
    body = next;
  }
}
