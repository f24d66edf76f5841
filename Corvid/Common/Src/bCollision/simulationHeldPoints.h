// The point kernels of the contact impulse passes over held rings (the world's own contact response at
// a point, static friction within a limit, the closing speed and the normal impulse it took), inline so
// that a pass makes no call per point, over the ring's bodies as taken once a step and their velocities
// held apart from the bodies while the ring is answered. The same kernels run four points, or four
// rings (eight where the CPU runs AVX), at a time in lanes, each lane with the bits of the scalar form.
// The exported response functions are these same kernels, so both give the same bits.
#pragma once
#include <math.h>
#include <stddef.h>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "bCollision/simulationContact.h"
#include "simulationBodyMotion.h"
#include "simulationPhases.h"
#include "simulationVec.h"

/// The most held rings of one make that the contact passes answer together, in lanes: 16 where the CPU
/// runs the AVX-512 copies of the kernels (bcol::wide512), 8 where it runs AVX, else 4. `lanes` 4 or 8
/// asks for at most that many (a test compares the forms), 16 or 0 for the widest the CPU runs, anything
/// else changes nothing; returns the width the passes now take.
int bSimulationHeldLanes(int lanes);

namespace bheld {

#define BHELD_INLINE inline __attribute__((always_inline))

/// A body of a held ring as the passes of one step take it: what an impulse or a response at one of
/// its points reads of it that holds over the step (only velocities change there), taken once so that
/// a pass reads it without going through the body. `body` is NULL for a side that takes no part.
struct Side {
  _TBBody* body;
  float massInverse;  // 0 without collision geometry
  bool rotates;       // no body flag 0x800: impulses and responses turn it
  bool moves;         // awake and not kinematic: an impulse changes its velocity
  bool floored;       // in a world: velocity components within its speed floor come to rest
  float minSpeed;     // the world's speed floor
  float minSpeedBelow;  // and its negative
};

BHELD_INLINE Side SideOf(_TBBody* b) {
  Side s = {b, 0.0f, false, false, false, 0.0f, -0.0f};
  if (!b) return s;
  s.massInverse = b->collision ? b->collision->massInverse : 0.0f;
  s.rotates = !(b->flags & BBODYFLAG_NOROTATION);
  s.moves = !(b->state & BBODYSTATE_DISABLED) && !(b->flags & BBODYFLAG_KINEMATIC);
  s.floored = b->simulation != nullptr;
  s.minSpeed = s.floored ? b->simulation->minSpeed : 0.0f;
  s.minSpeedBelow = -s.minSpeed;
  return s;
}

/// The sides of a held pair: the bodies taking part (t) and those of them that yield (y).
struct Sides {
  Side t1, t2, y1, y2;
  bool m1, m2;  // the taking-part bodies are movable
  float restitution, friction;
};

BHELD_INLINE Sides SidesOf(const TBHeldPair* pair) {
  Sides s;
  s.t1 = SideOf(pair->t1), s.t2 = SideOf(pair->t2);
  // A yielding body is one of those taking part.
  s.y1 = pair->y1 == pair->t1 ? s.t1 : SideOf(pair->y1);
  s.y2 = pair->y2 == pair->t2 ? s.t2 : SideOf(pair->y2);
  s.m1 = pair->m1, s.m2 = pair->m2;
  s.restitution = pair->restitution, s.friction = pair->friction;
  return s;
}

/// A side copied field by field, each at its own width: a side formed elsewhere and copied in whole
/// would be read back with wide moves straight after its narrow stores, which waits for them.
BHELD_INLINE void PutSideCopy(Side& out, const Side& s) {
  out.body = s.body;
  out.massInverse = s.massInverse;
  out.rotates = s.rotates, out.moves = s.moves, out.floored = s.floored;
  out.minSpeed = s.minSpeed;
  out.minSpeedBelow = s.minSpeedBelow;
}

/// SideOf written into out field by field (PutSideCopy).
BHELD_INLINE void PutSideOf(Side& out, _TBBody* b) { PutSideCopy(out, SideOf(b)); }

/// SidesOf written into out field by field (PutSideOf); a yielding side whose body is its t side's
/// body is that side (as SidesOf has it), copied rather than formed again from the body.
BHELD_INLINE void PutSidesOf(Sides& out, const TBHeldPair* pair) {
  PutSideOf(out.t1, pair->t1), PutSideOf(out.t2, pair->t2);
  if (pair->y1 == pair->t1) PutSideCopy(out.y1, out.t1);
  else PutSideOf(out.y1, pair->y1);
  if (pair->y2 == pair->t2) PutSideCopy(out.y2, out.t2);
  else PutSideOf(out.y2, pair->y2);
  out.m1 = pair->m1, out.m2 = pair->m2;
  out.restitution = pair->restitution, out.friction = pair->friction;
}

/// bmotion::AccAlong for a side.
BHELD_INLINE float AccAlong(const Side& s, bmotion::Lanes r, bmotion::Lanes f) {
  using namespace bmotion;
  Lanes acc = f * Splat(s.massInverse);
  if (s.rotates) acc = acc + Cross(r, Turn(s.body->worldSpaceMoIInverse, Cross(f, r)));
  return Sum3(acc * f);
}
BHELD_INLINE float AccAlong(const Side& s, const float* offset, const float* force) {
  return AccAlong(s, bmotion::Load(offset), bmotion::Load(force));
}

/// The velocities of a held ring's two bodies (its contacts' first and second) while the ring's points
/// are answered: the points read and change only these, so they are taken from the bodies when the
/// ring starts and given back when it ends (GiveBack), and meanwhile kept apart from the bodies.
struct BodyMotion {
  bmotion::Lanes v, pv, w, pw;  // velocity, its copy before integration, spin, its copy
};
struct Motion {
  _TBBody* body[2];
  BodyMotion b[2];  // the first side's (t1, y1) and the second's (t2, y2)
  bool spins[2];    // a point's velocity takes the body's spin (no body flag 0x800, not only linear)
  bool changes[2];  // awake and not kinematic: the ring's impulses may change it
};

/// The motion of a contact's ring, as its bodies have it now.
BHELD_INLINE Motion MotionOf(const _TBSimulation* sim, _TBSimulationContact* c) {
  using bmotion::Load;
  Motion m;
  m.body[0] = c->body1, m.body[1] = c->body2;
  const bool linear = sim && (sim->flags & 0x10);
  for (int b = 0; b < 2; b++) {
    const _TBBody* body = m.body[b];
    m.b[b] = {Load(body->velocity), Load(body->preIntegrateVelocity), Load(body->angularVelocity),
              Load(body->preIntegrateAngularVelocity)};
    m.spins[b] = !linear && !(body->flags & BBODYFLAG_NOROTATION);
    m.changes[b] = !(body->state & BBODYSTATE_DISABLED) && !(body->flags & BBODYFLAG_KINEMATIC);
  }
  return m;
}

/// Gives the ring's motion back to the bodies that it may have changed.
BHELD_INLINE void GiveBack(const Motion& m) {
  using bmotion::Store3;
  for (int b = 0; b < 2; b++) {
    if (!m.changes[b]) continue;
    _TBBody* body = m.body[b];
    Store3(body->velocity, m.b[b].v), Store3(body->preIntegrateVelocity, m.b[b].pv);
    Store3(body->angularVelocity, m.b[b].w), Store3(body->preIntegrateAngularVelocity, m.b[b].pw);
  }
}

/// Adds a change of velocity dv and of spin dw to a side's body as bmotion::ApplyImpulse adds them
/// (the velocity's components within the speed floor come to rest), m its motion.
BHELD_INLINE void ApplyChange(BodyMotion& m, const Side& s, const bmotion::Lanes& dv, const bmotion::Lanes& dw) {
  using namespace bmotion;
  if (!s.moves) return;
  Lanes v = m.v + dv;
  m.pv = m.pv + dv;
  if (s.floored) {
    const LaneIndex within = (v <= Splat(s.minSpeed)) & (v >= Splat(s.minSpeedBelow));
    v = (Lanes)((LaneIndex)v & ~within);
  }
  m.v = v;
  if (!s.rotates) return;
  m.w = m.w + dw;
  m.pw = m.pw + dw;
}

/// bmotion::ApplyImpulse for a side (with a point).
BHELD_INLINE void ApplyImpulse(BodyMotion& m, const Side& s, float impulse, bmotion::Lanes dir, bmotion::Lanes point) {
  using namespace bmotion;
  if (!s.moves) return;
  const Lanes J = dir * Splat(impulse), dv = J * Splat(s.massInverse);
  ApplyChange(m, s, dv, s.rotates ? Turn(s.body->worldSpaceMoIInverse, Cross(J, point)) : Splat(0.0f));
}

/// The relative velocity of a contact's bodies at its point, as bGetRelativeVelocity measures it; r1 and
/// r2 are the point less each body's position.
BHELD_INLINE bmotion::Lanes ContactVelocityAt(Motion& m, _TBSimulation* sim, _TBSimulationContact* c,
                                              const float* r1, const float* r2) {
  using namespace bmotion;
  if (c->collision.info3D.mesh2.get()) {
    // The moving mesh piece is measured on the bodies.
    GiveBack(m);
    float out[4];
    bGetRelativeVelocity(out, sim, c->body1, c->body2, c->collision.impact, c->collision.info3D.mesh1.get(),
                         c->collision.info3D.mesh2.get());
    return Load(out);
  }
  // bmotion::RelativeVelocity with the offsets given (they are the point less the positions, lane for
  // lane).
  Lanes v1 = m.b[0].v, v2 = m.b[1].v;
  if (m.spins[0]) v1 = v1 + Cross(Load(r1), m.b[0].w);
  if (m.spins[1]) v2 = v2 + Cross(Load(r2), m.b[1].w);
  Lanes v = Splat(0.0f);
  v = v + v1 * Splat(1.0f);
  v = v + v2 * Splat(-1.0f);
  return v;
}

BHELD_INLINE float ClosingSpeedAt(Motion& m, _TBSimulation* sim, _TBSimulationContact* c, const float* r1,
                                  const float* r2) {
  return -bmotion::Sum3(ContactVelocityAt(m, sim, c, r1, r2) * bmotion::Load(c->collision.normal));
}

BHELD_INLINE float NormalImpulseAt(Motion& m, _TBSimulation* sim, _TBSimulationContact* c, const float* r1,
                                   const float* r2, float closingBefore, float response) {
  const float stopped = closingBefore - ClosingSpeedAt(m, sim, c, r1, r2);
  return response > 0 && stopped > 0 ? stopped / response : 0.0f;
}

/// The relative velocity of a contact's bodies at its point, as bGetRelativeVelocity measures it.
BHELD_INLINE void ContactVelocity(float* out, _TBSimulation* sim, _TBSimulationContact* c) {
  if (c->collision.info3D.mesh2.get()) {
    bGetRelativeVelocity(out, sim, c->body1, c->body2, c->collision.impact, c->collision.info3D.mesh1.get(),
                         c->collision.info3D.mesh2.get());
    return;
  }
  bmotion::Store3(out, bmotion::RelativeVelocity(c->body1, c->body2, c->collision.impact, sim && (sim->flags & 0x10)));
  out[3] = 1;
}

BHELD_INLINE float ClosingSpeed(_TBSimulation* sim, _TBSimulationContact* c) {
  float v[4];
  ContactVelocity(v, sim, c);
  return -bsim::Dot(v, c->collision.normal);
}

BHELD_INLINE float NormalImpulseFrom(_TBSimulation* sim, _TBSimulationContact* c, float closingBefore, float response) {
  const float stopped = closingBefore - ClosingSpeed(sim, c);
  return response > 0 && stopped > 0 ? stopped / response : 0.0f;
}

/// The change of the two bodies' relative velocity at their anchors along u for a unit impulse along
/// u (the first body pushed along u, the second against it); sides without a body do not yield.
BHELD_INLINE float PointResponse(const Side& y1, const Side& y2, const float* r1, const float* r2, const float* u) {
  float k = 0;
  if (y1.body) k += AccAlong(y1, r1, u);
  if (y2.body) k += AccAlong(y2, r2, u);
  return k;
}

/// Eight floats in lanes, for the rings answered eight at a time where the CPU runs AVX.
typedef float Lanes8 __attribute__((vector_size(32)));
/// Sixteen, for the rings answered sixteen at a time where the CPU runs AVX-512.
typedef float Lanes16 __attribute__((vector_size(64)));

/// The lanes' count of a float vector V (bmotion::Lanes, Lanes8 or Lanes16) and its mask (what its
/// comparisons give: all bits set in a lane where it holds).
template <class V>
constexpr int kLanesOf = (int)(sizeof(V) / sizeof(float));
template <class V>
using MaskOf = decltype(V{} < V{});

// The lane forms below pass vectors of eight by value only inside functions built for AVX (they are
// always inlined there), so the compiler's note that such a vector would pass differently between
// functions built with and without AVX does not apply; GCC gives it for the forms themselves at the
// end of the file that includes them, so it is left off from here on.
#pragma GCC diagnostic ignored "-Wpsabi"

/// x in every lane.
template <class V>
BHELD_INLINE V SplatIn(float x) {
  V v;
  #pragma GCC unroll 8
  for (int l = 0; l < kLanesOf<V>; l++) v[l] = x;
  return v;
}

/// Up to four points' (or eight rings') vectors, one in each lane, x, y and z apart: each lane takes the
/// same single multiplies, adds and subtracts in the same order as the xyz lanes of bmotion, so that a
/// point's results are the same to the bit either way.
template <class V>
struct QuadIn {
  V x, y, z;
};
using Quad = QuadIn<bmotion::Lanes>;

/// The square root of each lane (correctly rounded, as sqrtf).
BHELD_INLINE bmotion::Lanes Sqrt(bmotion::Lanes x) {
#if defined(__SSE2__)
  return (bmotion::Lanes)_mm_sqrt_ps((__m128)x);
#else
  return bmotion::Lanes{sqrtf(x[0]), sqrtf(x[1]), sqrtf(x[2]), sqrtf(x[3])};
#endif
}
/// Eight lanes at once: the forms of eight lanes are built for AVX (or AVX-512), whose one square root
/// of eight lanes is correctly rounded as each of two fours would be. Taken as two fours, the halves'
/// split and join lay two more steps on the chain of every answer; the instruction is written out
/// because the file itself is built without AVX and may not name its intrinsics.
template <class V>
BHELD_INLINE V Sqrt(const V& x) {
  static_assert(kLanesOf<V> == 8 || kLanesOf<V> == 16);
  // Clang checks an instruction written out against the function's own target, which lacks AVX, and
  // refuses it: there the two fours (or eights) are taken.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
  V r;
  __asm__("vsqrtps %1, %0" : "=v"(r) : "v"(x));
  return r;
#else
  if constexpr (kLanesOf<V> == 8) {
    const bmotion::Lanes low = Sqrt(__builtin_shufflevector(x, x, 0, 1, 2, 3));
    const bmotion::Lanes high = Sqrt(__builtin_shufflevector(x, x, 4, 5, 6, 7));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
  } else {
    const Lanes8 low = Sqrt(__builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7));
    const Lanes8 high = Sqrt(__builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
#endif
}

/// The x, y and z of four vectors, p[i] in lane i.
BHELD_INLINE Quad QuadOf(const float* const* p) {
  using bmotion::Lanes;
  const Lanes a = bmotion::Load(p[0]), b = bmotion::Load(p[1]), c = bmotion::Load(p[2]), d = bmotion::Load(p[3]);
  const Lanes ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5), cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Lanes ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7), cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  return {__builtin_shufflevector(ab01, cd01, 0, 1, 4, 5), __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7),
          __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5)};
}
/// The x, y and z of as many vectors as V has lanes, p[i] in lane i.
template <class V>
BHELD_INLINE QuadIn<V> QuadIn4s(const float* const* p) {
  if constexpr (kLanesOf<V> == 4) {
    return QuadOf(p);
  } else if constexpr (kLanesOf<V> == 16) {
    // Vectors i, i + 4, i + 8 and i + 12 in the four quarters of one, then the four transposed within
    // the quarters, as the eight are within their halves.
    using bmotion::Load;
    auto quarters = [p](int i) __attribute__((always_inline)) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
      // Each vector put in its quarter straight from memory, written out: the compiler joins the four
      // by loads and two rounds of shuffles, each join of halves a shuffle and a move more.
      typedef float Four[4];
      V r;
      __asm__("vmovups %1, %x0\n\t"
              "vinsertf32x4 $1, %2, %t0, %t0\n\t"
              "vinsertf32x4 $2, %3, %g0, %g0\n\t"
              "vinsertf32x4 $3, %4, %g0, %g0"
              : "=&v"(r)
              : "m"(*(const Four*)p[i]), "m"(*(const Four*)p[i + 4]), "m"(*(const Four*)p[i + 8]),
                "m"(*(const Four*)p[i + 12]));
      return r;
#else
      const Lanes8 low = __builtin_shufflevector(Load(p[i]), Load(p[i + 4]), 0, 1, 2, 3, 4, 5, 6, 7);
      const Lanes8 high = __builtin_shufflevector(Load(p[i + 8]), Load(p[i + 12]), 0, 1, 2, 3, 4, 5, 6, 7);
      return (V)__builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
    };
    const V a = quarters(0), b = quarters(1), c = quarters(2), d = quarters(3);
    const V ab01 = __builtin_shufflevector(a, b, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V cd01 = __builtin_shufflevector(c, d, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V ab23 = __builtin_shufflevector(a, b, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const V cd23 = __builtin_shufflevector(c, d, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    return {__builtin_shufflevector(ab01, cd01, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
            __builtin_shufflevector(ab01, cd01, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31),
            __builtin_shufflevector(ab23, cd23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29)};
  } else {
    // Vectors i and i + 4 in the two halves of one, then the four transposed within the halves: a
    // transpose of each four and a join of the halves after it takes twice the shuffles.
    using bmotion::Load;
    const V ae = __builtin_shufflevector(Load(p[0]), Load(p[4]), 0, 1, 2, 3, 4, 5, 6, 7);
    const V bf = __builtin_shufflevector(Load(p[1]), Load(p[5]), 0, 1, 2, 3, 4, 5, 6, 7);
    const V cg = __builtin_shufflevector(Load(p[2]), Load(p[6]), 0, 1, 2, 3, 4, 5, 6, 7);
    const V dh = __builtin_shufflevector(Load(p[3]), Load(p[7]), 0, 1, 2, 3, 4, 5, 6, 7);
    const V ab01 = __builtin_shufflevector(ae, bf, 0, 8, 1, 9, 4, 12, 5, 13);
    const V cd01 = __builtin_shufflevector(cg, dh, 0, 8, 1, 9, 4, 12, 5, 13);
    const V ab23 = __builtin_shufflevector(ae, bf, 2, 10, 3, 11, 6, 14, 7, 15);
    const V cd23 = __builtin_shufflevector(cg, dh, 2, 10, 3, 11, 6, 14, 7, 15);
    return {__builtin_shufflevector(ab01, cd01, 0, 1, 8, 9, 4, 5, 12, 13),
            __builtin_shufflevector(ab01, cd01, 2, 3, 10, 11, 6, 7, 14, 15),
            __builtin_shufflevector(ab23, cd23, 0, 1, 8, 9, 4, 5, 12, 13)};
  }
}

/// Lane i of q as an xyz vector in out[i] (the fourth float unused).
BHELD_INLINE void QuadStore(const Quad& q, bmotion::Lanes* out0, bmotion::Lanes* out1, bmotion::Lanes* out2,
                            bmotion::Lanes* out3) {
  using bmotion::Lanes;
  const Lanes xy01 = __builtin_shufflevector(q.x, q.y, 0, 4, 1, 5), xy23 = __builtin_shufflevector(q.x, q.y, 2, 6, 3, 7);
  *out0 = __builtin_shufflevector(xy01, q.z, 0, 1, 4, 4);
  *out1 = __builtin_shufflevector(xy01, q.z, 2, 3, 5, 5);
  *out2 = __builtin_shufflevector(xy23, q.z, 0, 1, 6, 6);
  *out3 = __builtin_shufflevector(xy23, q.z, 2, 3, 7, 7);
}
/// Lane i of q as an xyz vector with lane i of w after it in out[i], for every lane of V, each written
/// then by one store.
template <class V>
BHELD_INLINE void QuadStoreAllWith(const QuadIn<V>& q, const V& w, bmotion::Lanes* out) {
  if constexpr (kLanesOf<V> == 4) {
    const V xy01 = __builtin_shufflevector(q.x, q.y, 0, 4, 1, 5), xy23 = __builtin_shufflevector(q.x, q.y, 2, 6, 3, 7);
    const V z01 = __builtin_shufflevector(q.z, w, 0, 4, 1, 5), z23 = __builtin_shufflevector(q.z, w, 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(xy01, z01, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(xy01, z01, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(xy23, z23, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector(xy23, z23, 2, 3, 6, 7);
  } else if constexpr (kLanesOf<V> == 16) {
    // Lanes i, i + 4, i + 8 and i + 12 in one vector's quarters, as QuadIn4s takes them in.
    const V xy01 = __builtin_shufflevector(q.x, q.y, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V xy23 = __builtin_shufflevector(q.x, q.y, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const V z01 = __builtin_shufflevector(q.z, w, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const V z23 = __builtin_shufflevector(q.z, w, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const V v[4] = {
        __builtin_shufflevector(xy01, z01, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
        __builtin_shufflevector(xy01, z01, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31),
        __builtin_shufflevector(xy23, z23, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
        __builtin_shufflevector(xy23, z23, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31)};
    #pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
      out[i] = __builtin_shufflevector(v[i], v[i], 0, 1, 2, 3);
      out[i + 4] = __builtin_shufflevector(v[i], v[i], 4, 5, 6, 7);
      out[i + 8] = __builtin_shufflevector(v[i], v[i], 8, 9, 10, 11);
      out[i + 12] = __builtin_shufflevector(v[i], v[i], 12, 13, 14, 15);
    }
  } else {
    // Lane i and lane i + 4 in one vector's halves, as QuadIn4s takes them in.
    const V xy01 = __builtin_shufflevector(q.x, q.y, 0, 8, 1, 9, 4, 12, 5, 13);
    const V xy23 = __builtin_shufflevector(q.x, q.y, 2, 10, 3, 11, 6, 14, 7, 15);
    const V z01 = __builtin_shufflevector(q.z, w, 0, 8, 1, 9, 4, 12, 5, 13);
    const V z23 = __builtin_shufflevector(q.z, w, 2, 10, 3, 11, 6, 14, 7, 15);
    const V v[4] = {__builtin_shufflevector(xy01, z01, 0, 1, 8, 9, 4, 5, 12, 13),
                    __builtin_shufflevector(xy01, z01, 2, 3, 10, 11, 6, 7, 14, 15),
                    __builtin_shufflevector(xy23, z23, 0, 1, 8, 9, 4, 5, 12, 13),
                    __builtin_shufflevector(xy23, z23, 2, 3, 10, 11, 6, 7, 14, 15)};
    #pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
      out[i] = __builtin_shufflevector(v[i], v[i], 0, 1, 2, 3);
      out[i + 4] = __builtin_shufflevector(v[i], v[i], 4, 5, 6, 7);
    }
  }
}

/// Lane i of q as an xyz vector in out[i], for every lane of V (the fourth float unused: z again).
template <class V>
BHELD_INLINE void QuadStoreAll(const QuadIn<V>& q, bmotion::Lanes* out) {
  QuadStoreAllWith(q, q.z, out);
}

/// Lane i of q as an xyz vector with 1 after it in out[i], for every lane of V: what a contact's
/// vectors hold.
template <class V>
BHELD_INLINE void QuadStoreAllWithOne(const QuadIn<V>& q, bmotion::Lanes* out) {
  QuadStoreAllWith(q, SplatIn<V>(1.0f), out);
}

template <class V>
BHELD_INLINE QuadIn<V> operator*(const QuadIn<V>& a, const V& s) {
  return {a.x * s, a.y * s, a.z * s};
}
template <class V>
BHELD_INLINE QuadIn<V> operator+(const QuadIn<V>& a, const QuadIn<V>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class V>
BHELD_INLINE QuadIn<V> operator-(const QuadIn<V>& a, const QuadIn<V>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
/// x x + y y + z z of each lane, summed as bmotion::Sum3 and bcol::Dot sum.
template <class V>
BHELD_INLINE V Dot(const QuadIn<V>& a, const QuadIn<V>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
/// bmotion::Cross in each lane.
template <class V>
BHELD_INLINE QuadIn<V> Cross(const QuadIn<V>& a, const QuadIn<V>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// bmotion::Turn in each lane, by one matrix.
BHELD_INLINE Quad Turn(const TBMatrix m, const Quad& v) {
  using bmotion::Splat;
  return {v.x * Splat(m[0][0]) + v.y * Splat(m[1][0]) + v.z * Splat(m[2][0]),
          v.x * Splat(m[0][1]) + v.y * Splat(m[1][1]) + v.z * Splat(m[2][1]),
          v.x * Splat(m[0][2]) + v.y * Splat(m[1][2]) + v.z * Splat(m[2][2])};
}

/// AccAlong in each lane.
BHELD_INLINE bmotion::Lanes AccAlong(const Side& s, const Quad& r, const Quad& f) {
  Quad acc = f * bmotion::Splat(s.massInverse);
  if (s.rotates) acc = acc + Cross(r, Turn(s.body->worldSpaceMoIInverse, Cross(f, r)));
  return Dot(acc, f);
}

/// PointResponse in each lane (offsets r1 and r2, unit vectors u).
BHELD_INLINE bmotion::Lanes PointResponses(const Side& y1, const Side& y2, const float* const* r1,
                                           const float* const* r2, const float* const* u) {
  const Quad dir = QuadOf(u);
  bmotion::Lanes k = bmotion::Splat(0.0f);
  if (y1.body) k += AccAlong(y1, QuadOf(r1), dir);
  if (y2.body) k += AccAlong(y2, QuadOf(r2), dir);
  return k;
}

/// What the answer of a held point (PointAnswer) does to the bodies taking part: its part along the
/// normal and its part across it, each a change of velocity and of spin of the first body and of the
/// second. The answer reads only what holds while the bodies' velocities change (the contact's
/// measured velocity, the offsets, the bodies' masses and inertias), so the changes of a ring's points
/// are formed before any of them is given, four points at a time.
struct AnswerTerms {
  unsigned given;                     // bit 0: the part along is given, bit 1: the part across
  bmotion::Lanes dv[2][2], dw[2][2];  // [part][body]
};

/// The changes bmotion::ReduceAlong makes, with the points' offsets from the two bodies given, in each
/// lane: part `part` of the terms.
BHELD_INLINE void ReduceAlongTerms(const Sides& s, const Quad& r1, const Quad& r2, float fraction, const Quad& w,
                                   int part, AnswerTerms* out) {
  using namespace bmotion;
  const Lanes v = Sqrt(Dot(w, w));
  const Quad u = w * (Splat(1.0f) / v);
  Lanes k = Splat(0.0f);
  if (s.m1) k += AccAlong(s.t1, r1, u);
  if (s.m2) k += AccAlong(s.t2, r2, u);
  const LaneIndex given = (v != Splat(0.0f)) & (k * v != Splat(0.0f));
  const Lanes J = Splat(fraction) * v / k;
  for (int i = 0; i < 4; i++) out[i].given |= (unsigned)given[i] & (1u << part);
  const Side* sides[2] = {&s.t1, &s.t2};
  const bool takes[2] = {s.m1, s.m2};
  const Quad* offsets[2] = {&r1, &r2};
  for (int b = 0; b < 2; b++) {
    if (!takes[b] || !sides[b]->moves) continue;
    const Quad impulse = u * (b ? J : -J);
    const Quad dv = impulse * Splat(sides[b]->massInverse);
    QuadStore(dv, &out[0].dv[part][b], &out[1].dv[part][b], &out[2].dv[part][b], &out[3].dv[part][b]);
    if (!sides[b]->rotates) continue;
    const Quad dw = Turn(sides[b]->body->worldSpaceMoIInverse, Cross(impulse, *offsets[b]));
    QuadStore(dw, &out[0].dw[part][b], &out[1].dw[part][b], &out[2].dw[part][b], &out[3].dw[part][b]);
  }
}

/// The terms of the answers of four points (PointAnswer with their relative velocities vel, normals,
/// offsets and `factor`), point i in out[i]. A lane may repeat another's point. A held point's answer is
/// its part along the normal only: its friction is the pass's own (PointFriction), within the load its
/// ring carries, normal impulses of the answers included. Taking a share of the slide away at every
/// answer besides, whatever the load, was a drag that grew with the speed: a crate crept down gentle
/// slopes and slid down steep ones at a steady speed.
BHELD_INLINE void AnswerTerms4(const _TBSimulation*, const Sides& s, const float* const* vel,
                               const float* const* normal, const float* const* r1, const float* const* r2,
                               float factor, AnswerTerms* out) {
  const Quad n = QuadOf(normal), rv = QuadOf(vel), off1 = QuadOf(r1), off2 = QuadOf(r2);
  const Quad vn = n * Dot(n, rv);
  for (int i = 0; i < 4; i++) out[i].given = 0;
  ReduceAlongTerms(s, off1, off2, (s.restitution + 1) * factor, vn, 0, out);
}

/// Gives a point's answer formed by AnswerTerms4.
BHELD_INLINE void GiveAnswer(Motion& m, const Sides& s, const AnswerTerms& t) {
  for (int part = 0; part < 2; part++) {
    if (!(t.given & (1u << part))) continue;
    if (s.m1) ApplyChange(m.b[0], s.t1, t.dv[part][0], t.dw[part][0]);
    if (s.m2) ApplyChange(m.b[1], s.t2, t.dv[part][1], t.dw[part][1]);
  }
}

/// bSimulationHeldPointResponse.
BHELD_INLINE void PointAnswer(_TBSimulation* sim, const Sides& s, _TBSimulationContact* c, const float* r1,
                              const float* r2, float factor) {
  const float* vel[4] = {c->relativeVelocity, c->relativeVelocity, c->relativeVelocity, c->relativeVelocity};
  const float* normal[4] = {c->collision.normal, c->collision.normal, c->collision.normal, c->collision.normal};
  const float* off1[4] = {r1, r1, r1, r1};
  const float* off2[4] = {r2, r2, r2, r2};
  AnswerTerms t[4];
  AnswerTerms4(sim, s, vel, normal, off1, off2, factor, t);
  Motion m = MotionOf(sim, c);
  GiveAnswer(m, s, t[0]);
  GiveBack(m);
}

/// Whether a ring of `points` points is a face: three or more points in one plane, whose normal forces
/// take the turn that friction at its points would give the bodies about the face's own axes.
BHELD_INLINE bool IsFace(int points) { return points >= 3; }

/// The change of a side's point at offset r along u for a unit impulse along u there, through the
/// body's velocity and its spin about the face's normal n only (FaceImpulse).
BHELD_INLINE float FaceAlong(const Side& s, bmotion::Lanes r, bmotion::Lanes u, bmotion::Lanes n) {
  using namespace bmotion;
  if (!s.rotates) return s.massInverse;
  return s.massInverse + Sum3(n * bmotion::Turn(s.body->worldSpaceMoIInverse, bmotion::Cross(u, r))) * Sum3(u * bmotion::Cross(r, n));
}

/// An impulse along dir at offset r of a side's body that changes its velocity and its spin about the
/// face's normal n only: the face's normal forces hold the turn about its other axes (friction at a
/// crate's base tips it no more than its weight on the face lets it).
BHELD_INLINE void FaceImpulse(BodyMotion& m, const Side& s, float impulse, bmotion::Lanes dir, bmotion::Lanes r,
                              bmotion::Lanes n) {
  using namespace bmotion;
  if (!s.moves) return;
  const Lanes J = dir * Splat(impulse), dv = J * Splat(s.massInverse);
  ApplyChange(m, s, dv, s.rotates ? n * Splat(Sum3(n * bmotion::Turn(s.body->worldSpaceMoIInverse, bmotion::Cross(J, r)))) : Splat(0.0f));
}

/// The slide of a face's point (ContactVelocityAt) through the bodies' motion along the face only: their
/// velocities and their spins about the face's normal. A turn about the face's other axes is the normal
/// answers' to take, which friction through the face's motion could only turn into a slide.
BHELD_INLINE bmotion::Lanes FaceVelocityAt(Motion& m, _TBSimulation* sim, _TBSimulationContact* c, const float* r1,
                                           const float* r2) {
  using namespace bmotion;
  if (c->collision.info3D.mesh2.get()) return ContactVelocityAt(m, sim, c, r1, r2);
  const Lanes n = Load(c->collision.normal);
  Lanes v1 = m.b[0].v, v2 = m.b[1].v;
  if (m.spins[0]) v1 = v1 + bmotion::Cross(Load(r1), n * Splat(Sum3(m.b[0].w * n)));
  if (m.spins[1]) v2 = v2 + bmotion::Cross(Load(r2), n * Splat(Sum3(m.b[1].w * n)));
  return v1 - v2;
}

/// bSimulationHeldPointFriction. A point of a face (IsFace) stops its slide through the bodies' motion
/// along the face; a lone point or an edge's through the bodies' whole response there.
BHELD_INLINE float PointFriction(Motion& m, _TBSimulation* sim, const Sides& s, _TBSimulationContact* c,
                                 const float* r1, const float* r2, float limit, bool face) {
  const Side& y1 = s.y1;
  const Side& y2 = s.y2;
  if (!y1.body && !y2.body) return 0;
  // As the scalar forms of bsim (Dot, Scale, AddScaled, Sub) take them, lane for lane.
  using namespace bmotion;
  const Lanes n = Load(c->collision.normal);
  const Lanes v = face ? FaceVelocityAt(m, sim, c, r1, r2) : ContactVelocityAt(m, sim, c, r1, r2);
  const Lanes vt = v + n * Splat(-Sum3(v * n));
  const float speed = sqrtf(Sum3(vt * vt));
  if (speed == 0) return 0;
  const Lanes u = vt * Splat(1.0f / speed);
  float k = 0;
  if (face) {
    if (y1.body) k += FaceAlong(y1, Load(r1), u, n);
    if (y2.body) k += FaceAlong(y2, Load(r2), u, n);
  } else {
    if (y1.body) k += AccAlong(y1, Load(r1), u);
    if (y2.body) k += AccAlong(y2, Load(r2), u);
  }
  if (k <= 0) return 0;
  // The impulse of this pass so far (size and direction), the new one stopping the slide at the point,
  // and the sum cut back into the cone.
  const Lanes old = Load(c->tangent) * Splat(c->lastConstraintFrictionImpulse);
  Lanes sum = old + u * Splat(-speed / k);
  float size = sqrtf(Sum3(sum * sum));
  if (size > limit) {
    sum = sum * Splat(size > 0 ? limit / size : 0.0f);
    size = limit;
  }
  Lanes d = sum - old;
  const float change = sqrtf(Sum3(d * d));
  if (size > 0) {
    Store3(c->tangent, sum * Splat(1.0f / size));
    c->tangent[3] = 1;
  } else {
    bsim::Set4(c->tangent, 0, 0, 0, 1);
  }
  c->lastConstraintFrictionImpulse = size;
  if (change == 0) return 0;
  d = d * Splat(1.0f / change);
  if (face) {
    if (y1.body) FaceImpulse(m.b[0], y1, change, d, Load(r1), n);
    if (y2.body) FaceImpulse(m.b[1], y2, change, d * Splat(-1.0f), Load(r2), n);
    return change * k;
  }
  if (y1.body) ApplyImpulse(m.b[0], y1, change, d, Load(r1));
  if (y2.body) {
    d = d * Splat(-1.0f);
    ApplyImpulse(m.b[1], y2, change, d, Load(r2));
  }
  return change * k;
}

// --- Rings in lanes ---
// Rings whose bodies are all apart from each other's give the same bits taken in any order, so four (or,
// with AVX, eight, with AVX-512 sixteen) of them of one make (the same sides taking part, moving and
// turning, as many points) are answered together, a ring in each lane: the kernels above with each
// lane's own bodies, a point's answer given only in the lanes where the ring's kernel would give it. V is
// the float vector of the lanes (bmotion::Lanes, Lanes8 or Lanes16).

/// Whether any lane of m holds.
BHELD_INLINE bool Any(bmotion::LaneIndex m) {
#if defined(__SSE2__)
  return _mm_movemask_ps((__m128)m) != 0;
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
template <class M>
BHELD_INLINE bool Any(const M& m) {
  static_assert(sizeof(M) == 32 || sizeof(M) == 64);
  if constexpr (sizeof(M) == 64)
    return Any(__builtin_shufflevector(m, m, 0, 1, 2, 3, 4, 5, 6, 7) |
               __builtin_shufflevector(m, m, 8, 9, 10, 11, 12, 13, 14, 15));
  else
    return Any(__builtin_shufflevector(m, m, 0, 1, 2, 3) | __builtin_shufflevector(m, m, 4, 5, 6, 7));
}
/// Whether every lane of m holds.
template <class M>
BHELD_INLINE bool All(const M& m) {
  return !Any(~m);
}
template <class V>
BHELD_INLINE V Select(const MaskOf<V>& m, const V& a, const V& b) {
  return (V)(((MaskOf<V>)a & m) | ((MaskOf<V>)b & ~m));
}
template <class V>
BHELD_INLINE QuadIn<V> Select(const MaskOf<V>& m, const QuadIn<V>& a, const QuadIn<V>& b) {
  return {Select(m, a.x, b.x), Select(m, a.y, b.y), Select(m, a.z, b.z)};
}

/// The lanes where a and b compare as `predicate` has it (vcmpps's: 0 equal, 1 less, 2 less or equal,
/// 4 not equal, each as the operators ==, <, <= and != take them). Sixteen lanes are compared by the
/// instruction written out: the forms here are built without AVX-512 and inlined into its copies only
/// later, and the compiler takes their comparisons of sixteen lanes one lane at a time.
template <int predicate, class V>
BHELD_INLINE MaskOf<V> Compare(const V& a, const V& b) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
  if constexpr (kLanesOf<V> == 16) {
    MaskOf<V> r;
    __asm__("vcmpps %3, %2, %1, %%k1\n\tvpmovm2d %%k1, %0" : "=v"(r) : "v"(a), "v"(b), "i"(predicate) : "k1");
    return r;
  }
#endif
  if constexpr (predicate == 0) return a == b;
  else if constexpr (predicate == 1) return a < b;
  else if constexpr (predicate == 2) return a <= b;
  else {
    static_assert(predicate == 4);
    return a != b;
  }
}
template <class V>
BHELD_INLINE MaskOf<V> Less(const V& a, const V& b) { return Compare<1>(a, b); }
template <class V>
BHELD_INLINE MaskOf<V> LessOrEqual(const V& a, const V& b) { return Compare<2>(a, b); }
template <class V>
BHELD_INLINE MaskOf<V> Greater(const V& a, const V& b) { return Compare<1>(b, a); }
template <class V>
BHELD_INLINE MaskOf<V> NotEqual(const V& a, const V& b) { return Compare<4>(a, b); }

/// One side of the lanes' rings, a ring's body in each lane: what the kernels read of it.
template <class V>
struct SideLanes {
  V massInverse, minSpeed, minSpeedBelow;
  V inertia[3][3];  // the inverse inertia in the world, row by row
};

template <class V>
BHELD_INLINE SideLanes<V> SideLanesOf(const Side* const* s) {
  SideLanes<V> q;
  #pragma GCC unroll 16
  for (int l = 0; l < kLanesOf<V>; l++)
    q.massInverse[l] = s[l]->massInverse, q.minSpeed[l] = s[l]->minSpeed, q.minSpeedBelow[l] = s[l]->minSpeedBelow;
  // The lanes' sides share their flags: all turn, or none does (and the inertia is not read).
  if (!s[0]->rotates) return q;
  for (int i = 0; i < 3; i++) {
    const float* rows[kLanesOf<V>];
    #pragma GCC unroll 16
    for (int l = 0; l < kLanesOf<V>; l++) rows[l] = s[l]->body->worldSpaceMoIInverse[i];
    const QuadIn<V> row = QuadIn4s<V>(rows);
    q.inertia[i][0] = row.x, q.inertia[i][1] = row.y, q.inertia[i][2] = row.z;
  }
  return q;
}

/// bmotion::Turn in each lane, by each lane's inverse inertia.
template <class V>
BHELD_INLINE QuadIn<V> Turn(const SideLanes<V>& s, const QuadIn<V>& v) {
  const auto& m = s.inertia;
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

/// AccAlong in each lane; `make` is any of the lanes' sides (they share their flags).
template <class V>
BHELD_INLINE V AccAlong(const Side& make, const SideLanes<V>& s, const QuadIn<V>& r, const QuadIn<V>& f) {
  QuadIn<V> acc = f * s.massInverse;
  if (make.rotates) acc = acc + Cross(r, Turn(s, Cross(f, r)));
  return Dot(acc, f);
}

/// Motion of the lanes' rings' bodies on one side.
template <class V>
struct BodyMotionLanes {
  QuadIn<V> v, pv, w, pw;
};

/// ApplyChange in the lanes of `on`.
template <class V>
BHELD_INLINE void ApplyChange(BodyMotionLanes<V>& m, const Side& make, const SideLanes<V>& s, const MaskOf<V>& on,
                              const QuadIn<V>& dv, const QuadIn<V>& dw) {
  if (!make.moves) return;
  QuadIn<V> v = m.v + dv;
  const QuadIn<V> pv = m.pv + dv;
  if (make.floored) {
    // Kept in registers: components reached through pointers would be stored one vector at a time
    // and read back as one wider copy below, which waits for the stores.
    auto floor = [&s](const V& x) __attribute__((always_inline)) {
      const MaskOf<V> within = LessOrEqual(x, s.minSpeed) & LessOrEqual(s.minSpeedBelow, x);
      return (V)((MaskOf<V>)x & ~within);
    };
    v = {floor(v.x), floor(v.y), floor(v.z)};
  }
  // Picked by the mask even where every lane takes the change (the pick is then the change itself): a
  // choice between two whole sets of vectors would be made in memory, stored a vector at a time and
  // copied back wider, which waits for the stores.
  m.v = Select(on, v, m.v);
  m.pv = Select(on, pv, m.pv);
  if (!make.rotates) return;
  m.w = Select(on, m.w + dw, m.w);
  m.pw = Select(on, m.pw + dw, m.pw);
}

/// ApplyImpulse in the lanes of `on`.
template <class V>
BHELD_INLINE void ApplyImpulse(BodyMotionLanes<V>& m, const Side& make, const SideLanes<V>& s, const MaskOf<V>& on,
                               const V& impulse, const QuadIn<V>& dir, const QuadIn<V>& point) {
  if (!make.moves) return;
  const QuadIn<V> J = dir * impulse;
  const QuadIn<V> zero = {SplatIn<V>(0.0f), SplatIn<V>(0.0f), SplatIn<V>(0.0f)};
  ApplyChange(m, make, s, on, J * s.massInverse, make.rotates ? Turn(s, Cross(J, point)) : zero);
}

/// FaceVelocityAt in each lane (no mesh piece), n the points' normals.
template <class V>
BHELD_INLINE QuadIn<V> FaceVelocityLanes(const BodyMotionLanes<V>* m, bool spins1, bool spins2, const QuadIn<V>& r1,
                                         const QuadIn<V>& r2, const QuadIn<V>& n) {
  QuadIn<V> v1 = m[0].v, v2 = m[1].v;
  if (spins1) v1 = v1 + Cross(r1, n * Dot(m[0].w, n));
  if (spins2) v2 = v2 + Cross(r2, n * Dot(m[1].w, n));
  return v1 - v2;
}

/// FaceAlong in each lane.
template <class V>
BHELD_INLINE V FaceAlong(const Side& make, const SideLanes<V>& s, const QuadIn<V>& r, const QuadIn<V>& u,
                         const QuadIn<V>& n) {
  if (!make.rotates) return s.massInverse;
  return s.massInverse + Dot(n, Turn(s, Cross(u, r))) * Dot(u, Cross(r, n));
}

/// FaceImpulse in the lanes of `on`.
template <class V>
BHELD_INLINE void FaceImpulse(BodyMotionLanes<V>& m, const Side& make, const SideLanes<V>& s, const MaskOf<V>& on,
                              const V& impulse, const QuadIn<V>& dir, const QuadIn<V>& point, const QuadIn<V>& n) {
  if (!make.moves) return;
  const QuadIn<V> J = dir * impulse;
  const QuadIn<V> zero = {SplatIn<V>(0.0f), SplatIn<V>(0.0f), SplatIn<V>(0.0f)};
  ApplyChange(m, make, s, on, J * s.massInverse, make.rotates ? n * Dot(n, Turn(s, Cross(J, point))) : zero);
}

/// ContactVelocityAt in each lane (no mesh piece).
template <class V>
BHELD_INLINE QuadIn<V> ContactVelocityLanes(const BodyMotionLanes<V>* m, bool spins1, bool spins2,
                                            const QuadIn<V>& r1, const QuadIn<V>& r2) {
  QuadIn<V> v1 = m[0].v, v2 = m[1].v;
  if (spins1) v1 = v1 + Cross(r1, m[0].w);
  if (spins2) v2 = v2 + Cross(r2, m[1].w);
  const QuadIn<V> zero = {SplatIn<V>(0.0f), SplatIn<V>(0.0f), SplatIn<V>(0.0f)};
  return (zero + v1 * SplatIn<V>(1.0f)) + v2 * SplatIn<V>(-1.0f);
}

/// The changes of ReduceAlongTerms in each lane, each lane its own ring's sides and fraction; the lanes
/// where the part is given.
template <class V>
BHELD_INLINE MaskOf<V> ReduceAlongLanes(const Sides& make, const SideLanes<V>* q, const QuadIn<V>& r1,
                                        const QuadIn<V>& r2, const V& fraction, const QuadIn<V>& w, QuadIn<V>* dv,
                                        QuadIn<V>* dw) {
  const V v = Sqrt(Dot(w, w));
  const QuadIn<V> u = w * (SplatIn<V>(1.0f) / v);
  V k = SplatIn<V>(0.0f);
  if (make.m1) k += AccAlong(make.t1, q[0], r1, u);
  if (make.m2) k += AccAlong(make.t2, q[1], r2, u);
  const MaskOf<V> given = NotEqual(v, SplatIn<V>(0.0f)) & NotEqual(k * v, SplatIn<V>(0.0f));
  const V J = fraction * v / k;
  const Side* sides[2] = {&make.t1, &make.t2};
  const bool takes[2] = {make.m1, make.m2};
  const QuadIn<V>* offsets[2] = {&r1, &r2};
  for (int b = 0; b < 2; b++) {
    if (!takes[b] || !sides[b]->moves) continue;
    const QuadIn<V> impulse = u * (b ? J : -J);
    dv[b] = impulse * q[b].massInverse;
    if (sides[b]->rotates) dw[b] = Turn(q[b], Cross(impulse, *offsets[b]));
    else dw[b] = {SplatIn<V>(0.0f), SplatIn<V>(0.0f), SplatIn<V>(0.0f)};
  }
  return given;
}

#undef BHELD_INLINE

}  // namespace bheld
