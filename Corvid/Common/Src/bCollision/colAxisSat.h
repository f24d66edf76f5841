// Helpers of the separating-axis tests between the round volumes (capsules, cylinders) and boxes or each
// other: the overlap interval rule over a run of axes, the frames the oriented tests are solved in, and
// the turn of their records back into the world; and the lanes in which the box tests form three axes
// at a time, with a box's axes as they hold them.
#pragma once
#include <float.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bMaths/maths.h"
#include "colTestInternal.h"

namespace bcol {

namespace lanes {

// Four lanes of floats and their lane masks (0 or all ones), in the compiler's generic vector types, so
// that the separating axes are formed three at a time. Each lane operation is the scalar IEEE operation,
// so every value has the bits of the scalar sums it stands for.
typedef float V4 __attribute__((vector_size(16)));
typedef int M4 __attribute__((vector_size(16)));

inline V4 Splat(float x) { return V4{x, x, x, x}; }
inline V4 Select(M4 m, V4 a, V4 b) { return (V4)((m & (M4)a) | (~m & (M4)b)); }
inline M4 Select(M4 m, M4 a, M4 b) { return (m & a) | (~m & b); }
inline V4 Abs(V4 a) { return (V4)((M4)a & M4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
inline float Least3(V4 v) {
  const float a = v[0] < v[1] ? v[0] : v[1];
  return a < v[2] ? a : v[2];
}
#if defined(__SSE2__)
/// a < b ? a : b in each lane.
inline V4 Min(V4 a, V4 b) { return _mm_min_ps(a, b); }
inline V4 Sqrt(V4 x) { return _mm_sqrt_ps(x); }
/// Bit k set for each lane k whose mask is set.
inline unsigned Bits(M4 m) { return (unsigned)_mm_movemask_ps((__m128)m); }
/// (x1, x2, x0, x3) and (x2, x0, x1, x3).
inline V4 Next(V4 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 2, 1)); }
inline V4 Last(V4 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 1, 0, 2)); }
/// (f, x0, x1, x2) and (f, f, x0, x1) for f = +infinity.
inline V4 Later1(V4 x) {
  return (V4)((M4)_mm_slli_si128((__m128i)x, 4) | M4{0x7f800000, 0, 0, 0});
}
inline V4 Later2(V4 x) {
  return (V4)((M4)_mm_slli_si128((__m128i)x, 8) | M4{0x7f800000, 0x7f800000, 0, 0});
}
#else
inline V4 Min(V4 a, V4 b) { return Select(a < b, a, b); }
inline V4 Sqrt(V4 x) { return V4{sqrtf(x[0]), sqrtf(x[1]), sqrtf(x[2]), sqrtf(x[3])}; }
inline unsigned Bits(M4 m) {
  return ((unsigned)m[0] >> 31) | ((unsigned)m[1] >> 31) << 1 | ((unsigned)m[2] >> 31) << 2 | ((unsigned)m[3] >> 31) << 3;
}
inline V4 Next(V4 x) { return V4{x[1], x[2], x[0], x[3]}; }
inline V4 Last(V4 x) { return V4{x[2], x[0], x[1], x[3]}; }
inline V4 Later1(V4 x) { return V4{INFINITY, x[0], x[1], x[2]}; }
inline V4 Later2(V4 x) { return V4{INFINITY, INFINITY, x[0], x[1]}; }
#endif

}  // namespace lanes

/// B's axes, the rows of its turn matrix, as the box tests use them: the matrix, its rows and its columns
/// in lanes (the fourth lane of a row 0, of a column a NaN, the padding the axis lanes expect).
struct TurnedAxes {
  TBMatrix R;
  lanes::V4 row[3], col[3];
};

/// The rows and columns of t->R in lanes (the rows' fourth entries set to 0 first).
inline void SetAxes(TurnedAxes* t) {
  for (int j = 0; j < 3; j++) t->R[j][3] = 0.0f;
#if defined(__SSE2__)
  const __m128 r0 = _mm_loadu_ps(t->R[0]), r1 = _mm_loadu_ps(t->R[1]), r2 = _mm_loadu_ps(t->R[2]);
  const __m128 pad = _mm_set1_ps(NAN);
  const __m128 lo01 = _mm_unpacklo_ps(r0, r1), lo2 = _mm_unpacklo_ps(r2, pad), hi01 = _mm_unpackhi_ps(r0, r1),
               hi2 = _mm_unpackhi_ps(r2, pad);
  t->row[0] = r0;
  t->row[1] = r1;
  t->row[2] = r2;
  t->col[0] = _mm_movelh_ps(lo01, lo2);
  t->col[1] = _mm_movehl_ps(lo2, lo01);
  t->col[2] = _mm_movelh_ps(hi01, hi2);
#else
  const float(*R)[4] = t->R;
  for (int j = 0; j < 3; j++) {
    t->row[j] = lanes::V4{R[j][0], R[j][1], R[j][2], 0.0f};
    t->col[j] = lanes::V4{R[0][j], R[1][j], R[2][j], NAN};
  }
#endif
}

/// The axes of a unit quaternion's turn, the rows as QuatRows forms them.
inline void TurnAxes(TurnedAxes* t, const float* q) {
  QuatRows(t->R, q);
  SetAxes(t);
}

/// The axes of a turn matrix given by its rows.
inline void AxesOfRows(TurnedAxes* t, const TBMatrix R) {
  for (int j = 0; j < 3; j++) memcpy(t->R[j], R[j], 3 * sizeof(float));
  SetAxes(t);
}

/// The upright box A against a box of centre cB and half size hB with the axes B (in A's space): the
/// fifteen separating axes at the start, one record (collAABox.cpp).
int AABoxAgainstTurnedAxes(const _TBCollisionAABox* a, const float* cB, const float* hB, const TurnedAxes& B,
                           const float* centreOfRotation, int flags, _TBCollision* collisionInfo);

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
