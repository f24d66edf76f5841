// Helpers of the separating-axis tests between the round volumes (capsules, cylinders) and boxes or each
// other: the overlap interval rule over a run of axes, the frames the oriented tests are solved in, and
// the turn of their records back into the world.
#pragma once
#include <float.h>

#include "bMaths/maths.h"
#include "colTestInternal.h"

namespace bcol {

/// The overlap interval rule: A's and B's intervals on one axis either separate the two (false) or offer
/// A's push out along +axis and -axis, of which a strictly smaller depth than the best so far wins.
struct AxisSeparation {
  float best = FLT_MAX;
  float normal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bool won = false;  // whether the last axis tested became the best
  bool Axis(const float* axis, float aMin, float aMax, float bMin, float bMax) {
    won = false;
    if (bMax < aMin || aMax < bMin) return false;
    if ((bMax <= aMax || bMin <= aMin) && bMax - aMin < best) {
      best = bMax - aMin;
      Set4(normal, axis[0], axis[1], axis[2], 1.0f);
      won = true;
    }
    if ((bMax >= aMax || bMin >= aMin) && aMax - bMin < best) {
      best = aMax - bMin;
      Set4(normal, -axis[0], -axis[1], -axis[2], 1.0f);
      won = true;
    }
    return true;
  }
};

/// q with its turn undone: (-x, -y, -z, w).
inline void Conjugate(float* dest, const float* q) { Set4(dest, -q[0], -q[1], -q[2], q[3]); }

/// A frame placed at `origin` and turned by the quaternion `turn`: where a world point or orientation lies
/// in it, and how its records go back into the world.
struct Frame {
  const float* origin;
  TBMatrix R, Rinv;
  float inverse[4];
  Frame(const float* o, const float* turn) : origin(o) {
    bmVanillaQuatToMatrix33(R, turn);
    bmVanillaQuatInvToMatrix33(Rinv, turn);
    Conjugate(inverse, turn);
  }
  /// The world point p in the frame (w = 1).
  void PointIn(float* dest, const float* p) const {
    const float rel[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    bmGCMatMultiply33Vector2(dest, Rinv, rel);
    dest[3] = 1.0f;
  }
  /// An orientation q of the world as seen in the frame: q followed by the frame's inverse turn.
  void TurnIn(float* dest, const float* q) const { bmVanillaQuatMultiply(dest, q, inverse); }
  /// Records found in the frame carried back: impact R impact + origin, normal R normal, time 0 (a start
  /// contact), position the world reference point.
  void RecordsBack(_TBCollision* records, int n, const float* ref, int flags) const {
    for (int i = 0; i < n; i++) {
      _TBCollision* c = &records[i];
      if (flags & BCOLLFLAG_IMPACT) {
        float p[4];
        bmGCMatMultiply33Vector2(p, R, c->impact);
        Set4(c->impact, p[0] + origin[0], p[1] + origin[1], p[2] + origin[2], 1.0f);
      }
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_NORMAL) {
        bmGCMatMultiply33Vector(R, c->normal);
        c->normal[3] = 1.0f;
      }
      if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
    }
  }
};

/// A static test run on primitives carried into a frame: no motion, rotation or centre there, a moving
/// test's start contact marked (a boolean one stopping with nothing but its flag), the records carried
/// back. `inner` runs the frame test with the flags and room it is given.
template <typename Inner>
int InFrame(const Frame& frame, bool moving, const float* ref, int flags, _TBCollision* collisionInfo,
            int maxCollisions, Inner inner) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
  const int n = inner(quick ? flags & ~kAllFields : flags, maxCollisions);
  if (n <= 0) return 0;
  if (MarkStart(collisionInfo, moving, flags)) return 1;
  frame.RecordsBack(collisionInfo, n, ref, flags);
  return n;
}

/// The single start record of a static separating-axis test: impact (w = 1), time 0, the best normal, the
/// reference point, the best depth; a moving test's start contact marked first.
inline int PutAxisRecord(_TBCollision* c, const AxisSeparation& sep, const float* impact, bool moving,
                         const float* ref, int flags) {
  if (MarkStart(c, moving, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, impact);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = sep.best;
  return 1;
}

/// An oriented round primitive (a capsule or a cylinder: base, orientation, radius, height) against an
/// oriented box: the primitive carried into the box's frame and tested there by its test against the
/// box as an upright one, the records turned back into the world.
template <typename Round>
int RoundInBoxFrame(const Round* a, const _TBCollisionBox* b, const float* motion, const float* rotation,
                    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions,
                    int (*uprightBoxTest)(const Round*, const _TBCollisionAABox*, const float*, const float*,
                                          const float*, int, _TBCollision*, int)) {
  const Frame frame(b->position, b->orientation);
  _TBCollisionAABox local;
  Set4(local.min, -b->halfSize[0], -b->halfSize[1], -b->halfSize[2], 1.0f);
  Set4(local.max, b->halfSize[0], b->halfSize[1], b->halfSize[2], 1.0f);
  Round carried;
  frame.PointIn(carried.base, a->base);
  frame.TurnIn(carried.orientation, a->orientation);
  carried.radius = a->radius;
  carried.height = a->height;
  return InFrame(frame, motion || rotation, RefOf(centreOfRotation, a->base), flags, collisionInfo, maxCollisions,
                 [&](int f, int room) {
                   return uprightBoxTest(&carried, &local, nullptr, nullptr, nullptr, f, collisionInfo, room);
                 });
}

}  // namespace bcol
