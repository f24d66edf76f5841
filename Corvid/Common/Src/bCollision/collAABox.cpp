// The axis-aligned box as a collision primitive: its bounds, its plane and box tests, and the tests of
// the other kinds against it turned round.
#include "bCollision/collAABox.h"

#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collAACone.h"
#include "bCollision/collCone.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/collTriangle.h"
#include "colTestInternal.h"
#include "colWide512.h"
#include "colTriangleSat.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace bcol;

void bcAABoxGetStaticBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds) { *bounds = *aabox; }

// A turning box is bounded over its translation only.
void bcAABoxGetBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds, const float* motion, const float*,
                      const float*) {
  *bounds = *aabox;
  bcSweepBounds(bounds, motion);
}

namespace {

/// Corner i of the box in the plane test's order: bit 0 of (1, 2, 2, 1) picks x, bit 1 y, bit 2 z.
void Corner(float* p, const _TBCollisionAABox* box, int i) {
  static const int kX[8] = {0, 1, 1, 0, 0, 1, 1, 0}, kY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  p[0] = kX[i] ? box->max[0] : box->min[0];
  p[1] = kY[i] ? box->max[1] : box->min[1];
  p[2] = i >= 4 ? box->max[2] : box->min[2];
  p[3] = 1.0f;
}

/// The plane test's record of one corner.
void PutCorner(_TBCollision* c, const float* p, const float* n, float depth, const float* ref, int flags) {
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, p);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = depth;
}

}  // namespace

int bcCollideAABoxPlane(const _TBCollisionAABox* a, const _TBCollisionPlane* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* n = b->normal;
  const float d = n[3];
  const float* ref = RefOf(centreOfRotation, a->min);
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  float k[4];
  for (int i = 0; i < 3; i++) k[i] = n[i] > 0.0f ? a->min[i] : a->max[i];
  k[3] = 1.0f;
  const float s = Dot(n, k);
  if (s <= d) {
    if (MarkStart(c, motion || rotation, flags)) return 1;
    PutCorner(c, k, n, d - s, ref, flags);
    if (!(flags & BCOLLFLAG_ALLCONTACTS)) return 1;
    int count = 0;
    for (int i = 0; i < 8 && count < maxCollisions; i++) {
      float p[4];
      Corner(p, a, i);
      const float sp = Dot(n, p);
      if (sp > d) continue;
      if (count > 0) collisionInfo[count].flags = 0;
      PutCorner(&collisionInfo[count], p, n, d - sp, ref, flags);
      count++;
    }
    return count;
  }
  if (!motion || rotation) return 0;
  const float m = Dot(n, motion);
  if (m > d - s || m >= 0.0f) return 0;
  const float t = (d - s) / m;
  if (flags & BCOLLFLAG_TIME) c->time = t;  // only the asked-for fields are written
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) SweptPoint(c->impact, k, motion, t);
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollideAABoxAABox(const _TBCollisionAABox* a, const _TBCollisionAABox* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    lo[k] = a->min[k] > b->min[k] ? a->min[k] : b->min[k];
    hi[k] = a->max[k] < b->max[k] ? a->max[k] : b->max[k];
    if (lo[k] > hi[k]) return 0;
  }
  if (MarkStart(c, motion || rotation, flags)) return 1;
  int least = 0;
  for (int k = 1; k < 3; k++)
    if (hi[k] - lo[k] < hi[least] - lo[least]) least = k;
  if (flags & BCOLLFLAG_NORMAL) {
    float nrm[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; k++) {
      if (lo[k] == a->min[k])
        nrm[k] = hi[k] == a->max[k] ? 0.0f : 1.0f;
      else
        nrm[k] = hi[k] == b->max[k] ? 0.0f : -1.0f;
    }
    if (nrm[0] == 0.0f && nrm[1] == 0.0f && nrm[2] == 0.0f) {
      // Contained on every axis: out along the least overlap, from B's centre towards A's.
      const float s = SignOf((a->min[least] + a->max[least]) - (b->min[least] + b->max[least]));
      if (s == 0.0f)
        Copy4(nrm, defaultNormal);
      else
        nrm[least] = s;
    }
    NormalFor(nrm, flags);
    Copy4(c->normal, nrm);
  }
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->min));
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = hi[least] - lo[least];
  return 1;
}

namespace bcol {

namespace {

// Four lanes of floats and their lane masks (0 or all ones), in the compiler's generic vector types, so
// that the separating axes are formed three at a time. Each lane operation is the scalar IEEE operation,
// so every value has the bits of the scalar sums it stands for.
typedef float V4 __attribute__((vector_size(16)));
typedef int M4 __attribute__((vector_size(16)));

inline V4 Splat(float x) { return V4{x, x, x, x}; }
/// a where the mask is set, b elsewhere (a mask's lanes are all ones or zero: its sign picks, one blend
/// where the machine has it).
inline V4 Select(M4 m, V4 a, V4 b) { return m < 0 ? a : b; }
inline M4 Select(M4 m, M4 a, M4 b) { return m < 0 ? a : b; }
inline V4 Abs(V4 a) { return (V4)((M4)a & M4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
/// fminf(fmaxf(x, lo), hi) without the calls: each picks the other value where one is a NaN and,
/// between equal values (+0 and -0), the second, as the library's do.
inline float ClampLikeLibrary(float x, float lo, float hi) {
  const float up = lo != lo ? x : (x > lo ? x : lo);
  return hi != hi ? up : (up < hi ? up : hi);
}
/// The four floats at p.
inline V4 Load4(const float* p) {
  V4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
/// The lanes of a where the mask is set, +0 elsewhere.
inline V4 Keep(M4 m, V4 a) { return (V4)(m & (M4)a); }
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
/// The first three columns of the matrix of rows r0, r1, r2 and r3.
inline void Columns(V4* col, V4 r0, V4 r1, V4 r2, V4 r3) {
  const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);
  const __m128 t2 = _mm_unpackhi_ps(r0, r1), t3 = _mm_unpackhi_ps(r2, r3);
  col[0] = _mm_movelh_ps(t0, t1);
  col[1] = _mm_movehl_ps(t1, t0);
  col[2] = _mm_movelh_ps(t2, t3);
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
inline void Columns(V4* col, V4 r0, V4 r1, V4 r2, V4 r3) {
  for (int k = 0; k < 3; k++) col[k] = V4{r0[k], r1[k], r2[k], r3[k]};
}
#endif

/// The overlap interval rule on three axes at once: A's and B's intervals either separate the two
/// (`apart`) or offer A's push out along +axis (`up`, depth bHi - aLo) and along -axis (`down`, aHi - bLo),
/// each where its rule allows it and its depth could beat the starting best, FLT_MAX; +infinity where
/// not. A lane holding a NaN offers nothing and separates nothing.
struct Offers {
  V4 up, down;
  M4 apart;
};
inline Offers Offer(V4 aLo, V4 aHi, V4 bLo, V4 bHi) {
  const V4 inf = Splat(INFINITY), top = Splat(FLT_MAX);
  const V4 dUp = bHi - aLo, dDown = aHi - bLo;
  return {Select(((bHi <= aHi) | (bLo <= aLo)) & (dUp < top), dUp, inf),
          Select(((bHi >= aHi) | (bLo >= aLo)) & (dDown < top), dDown, inf), (bHi < aLo) | (aHi < bLo)};
}

/// The first least offer so far in each lane and its place in the order of the scan (2 axis + side,
/// side 1 for -axis): an offer of a later axis replaces it only when strictly smaller.
struct Leader {
  V4 value = Splat(INFINITY);
  M4 place = {-1, -1, -1, -1};
  void Take(V4 offer, M4 at) {
    place = Select(offer < value, at, place);
    value = Min(offer, value);
  }
  void Take(const Offers& o, int firstAxis) {
    const M4 up = M4{0, 2, 4, 0} + 2 * firstAxis;
    Take(o.up, up);
    Take(o.down, up + 1);
  }
};

/// The fifteen axes tested one by one in the order of the scan, an edge axis measured only where its
/// overlap without the length may beat the best so far: the place of the best offer (as Leader has it,
/// -1 for none) and its overlap.
int ScanAxes(const _TBCollisionAABox* a, const float* cA, const float* hA, const float* cB, const float* hB,
             const TBMatrix R, float* overlap) {
  float absR[3][3];
  for (int j = 0; j < 3; j++)
    for (int k = 0; k < 3; k++) absR[j][k] = fabsf(R[j][k]);
  float best = FLT_MAX;
  int place = -1;
  auto axis = [&](float aLo, float aHi, float bLo, float bHi, int at) {
    if ((bHi <= aHi || bLo <= aLo) && bHi - aLo < best) {
      best = bHi - aLo;
      place = 2 * at;
    }
    if ((bHi >= aHi || bLo >= aLo) && aHi - bLo < best) {
      best = aHi - bLo;
      place = 2 * at + 1;
    }
  };
  for (int i = 0; i < 3; i++) {
    const float eB = absR[0][i] * hB[0] + absR[1][i] * hB[1] + absR[2][i] * hB[2];
    axis(a->min[i], a->max[i], cB[i] - eB, cB[i] + eB, i);
  }
  for (int j = 0; j < 3; j++) {
    const float* b = R[j];
    const float pA = Dot(cA, b), eA = absR[j][0] * hA[0] + absR[j][1] * hA[1] + absR[j][2] * hA[2];
    const float pB = Dot(cB, b);
    axis(pA - eA, pA + eA, pB - hB[j], pB + hB[j], 3 + j);
  }
  static const int kNext[3] = {1, 2, 0}, kLast[3] = {2, 0, 1};
  for (int i = 0; i < 3; i++) {
    const int i1 = kNext[i], i2 = kLast[i];
    for (int j = 0; j < 3; j++) {
      const float* b = R[j];
      const float v1 = -b[i2], v2 = b[i1];
      const float l2 = v1 * v1 + v2 * v2;
      if (!(l2 > 0.0f)) continue;
      const int j1 = kNext[j], j2 = kLast[j];
      const float eA = fabsf(v1) * hA[i1] + fabsf(v2) * hA[i2];
      const float eB = absR[j2][i] * hB[j1] + absR[j1][i] * hB[j2];
      const float pA = cA[i1] * v1 + cA[i2] * v2, pB = cB[i1] * v1 + cB[i2] * v2;
      const float aLo = pA - eA, aHi = pA + eA, bLo = pB - eB, bHi = pB + eB;
      const float limit = best * best * l2;
      const bool up = (bHi <= aHi || bLo <= aLo) && (bHi - aLo) * (bHi - aLo) < limit;
      const bool down = (bHi >= aHi || bLo >= aLo) && (aHi - bLo) * (aHi - bLo) < limit;
      if (!up && !down) continue;
      const float len = sqrtf(l2);
      axis(aLo / len, aHi / len, bLo / len, bHi / len, 6 + 3 * i + j);
    }
  }
  *overlap = best;
  return place;
}

/// The closest points of two edges, by the same operations as bcSegmentSegmentClosestPoint (whose
/// distance the impact does not need): the crossing parameters of the two lines, clamped to the edges,
/// or for parallel edges the middle of their common stretch.
void EdgeClosestPoints(float* point1, float* point2, const _TBCollisionLine* line1, const _TBCollisionLine* line2) {
  float d1[3], d2[3], n[3];
  Sub(d1, line1->end, line1->start);
  Sub(d2, line2->end, line2->start);
  Cross(n, d1, d2);
  const float q = Dot(n, n);
  if (!(q < FLT_MIN)) {
    float w[3], c[3];
    Sub(w, line2->start, line1->start);
    Cross(c, n, w);
    const float t1 = Dot(d2, c) / q, t2 = Dot(d1, c) / q;
    SegmentPointsAtCrossing(point1, point2, line1, line2, d1, d2, t1, t2);
    return;
  }
  ParallelSegmentPoints(point1, point2, line1, line2, d1, d2);
}

// The fifteen axes with B's axes as the rows of R: the projections of B on A's faces, of A on B's
// faces and of both on the edge axes follow from R's entries (B's axes are orthonormal), so that only
// the edge axes need a length. The axes are formed three at a time (A's faces, B's faces, the edge axes
// e_i x b_j of each i), without branches but one per group. The best axis is the first of the least
// overlap in that order, +axis before -axis, as a scan keeping a strictly smaller overlap finds it.
// Compiled into a baseline and a wide form (see wideBoxTests).
inline __attribute__((always_inline)) int TurnedBox(const _TBCollisionAABox* a, const float* cB, const float* hB,
                                                     const TBMatrix R, const float* centreOfRotation, int flags,
                                                     _TBCollision* collisionInfo) {
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  // A's centre and half size, lane by lane as Centre and the differences make them.
  const V4 vcA = (Load4(a->min) + Load4(a->max)) * Splat(0.5f), vhA = Load4(a->max) - vcA;
  float cA[4], hA[4];
  memcpy(cA, &vcA, sizeof(cA));
  memcpy(hA, &vhA, sizeof(hA));
  cA[3] = 1.0f;
  // B's axes as rows and as columns of R; the fourth lane is padding, a NaN wherever it could reach an
  // offer, so that it never takes part. The rows, B's centre and size and A's corners are taken whole
  // (their fourth entries replaced) and the columns by a transpose.
  const float pad = NAN;
  const M4 xyz = {-1, -1, -1, 0};
  const V4 padLane = {0.0f, 0.0f, 0.0f, pad};
  const V4 raw[3] = {Load4(R[0]), Load4(R[1]), Load4(R[2])};
  const V4 row[3] = {Keep(xyz, raw[0]), Keep(xyz, raw[1]), Keep(xyz, raw[2])};
  V4 col[3];
  Columns(col, raw[0], raw[1], raw[2], Splat(pad));
  const V4 absCol[3] = {Abs(col[0]), Abs(col[1]), Abs(col[2])};
  const V4 vcB = Keep(xyz, Load4(cB)), vhB = Keep(xyz, Load4(hB));
  // A's faces, lane i: B's extent |R[0][i]| hB0 + |R[1][i]| hB1 + |R[2][i]| hB2 about cB[i].
  const V4 eB = Abs(row[0]) * Splat(hB[0]) + Abs(row[1]) * Splat(hB[1]) + Abs(row[2]) * Splat(hB[2]);
  const Offers faceA = Offer(Select(xyz, Load4(a->min), padLane), Select(xyz, Load4(a->max), padLane), vcB - eB,
                             vcB + eB);
  // B's faces, lane j: A's centre and extent on b_j, B's centre on it.
  const V4 pA = col[0] * Splat(cA[0]) + col[1] * Splat(cA[1]) + col[2] * Splat(cA[2]);
  const V4 eA = absCol[0] * Splat(hA[0]) + absCol[1] * Splat(hA[1]) + absCol[2] * Splat(hA[2]);
  const V4 pB = col[0] * Splat(cB[0]) + col[1] * Splat(cB[1]) + col[2] * Splat(cB[2]);
  const Offers faceB = Offer(pA - eA, pA + eA, pB - vhB, pB + vhB);
  if (Bits(faceA.apart | faceB.apart)) return 0;
  Leader lead;
  lead.Take(faceA, 0);
  lead.Take(faceB, 3);
  const float faceBest = Least3(lead.value) < FLT_MAX ? Least3(lead.value) : FLT_MAX;
  // The edge axes, lane j of group i: e_i x b_j = (0, -b_j[i2], b_j[i1]) in the components i1, i2; B's
  // other axes b_m project on it as the i-th entry of b_j x b_m, which is plus or minus the third axis.
  // The intervals are formed on the axis as it comes (length sqrt(1 - R[j][i]^2)), where the separation
  // is decided; an axis of no length is passed over (its centre a NaN). The scan measures an edge axis
  // in units of its length only where its overlap o may beat the best so far (o^2 < best^2 length^2):
  // never where it may not beat the best face, so a group of which no axis may is passed over. Where
  // the quick test turns away an axis that would have won, the scan is run as such.
  static const int kNext[3] = {1, 2, 0}, kLast[3] = {2, 0, 1};
  const V4 hBNext = Next(vhB), hBLast = Last(vhB), inf = Splat(INFINITY);
  float least = faceBest;
  M4 missed = {0, 0, 0, 0};
#pragma GCC unroll 3
  for (int i = 0; i < 3; i++) {
    const int i1 = kNext[i], i2 = kLast[i];
    const V4 v1 = -col[i2], v2 = col[i1];
    const V4 l2 = v1 * v1 + v2 * v2;
    const V4 eAe = absCol[i2] * Splat(hA[i1]) + absCol[i1] * Splat(hA[i2]);
    const V4 eBe = Last(absCol[i]) * hBNext + Next(absCol[i]) * hBLast;
    const V4 pAe = Select(l2 > Splat(0.0f), Splat(cA[i1]) * v1 + Splat(cA[i2]) * v2, Splat(pad));
    const V4 pBe = Splat(cB[i1]) * v1 + Splat(cB[i2]) * v2;
    const V4 aLo = pAe - eAe, aHi = pAe + eAe, bLo = pBe - eBe, bHi = pBe + eBe;
    if (Bits((bHi < aLo) | (aHi < bLo))) return 0;
    const V4 oUp = bHi - aLo, oDown = aHi - bLo;
    // A group none of whose overlaps, on either side, may beat the best face is passed over before
    // the sides' rules are formed (the quick test below asks for both).
    const V4 faceLimit = Splat(faceBest) * Splat(faceBest) * l2;
    if (!Bits((oUp * oUp < faceLimit) | (oDown * oDown < faceLimit))) continue;
    const M4 upRaw = (bHi <= aHi) | (bLo <= aLo), downRaw = (bHi >= aHi) | (bLo >= aLo);
    auto quick = [&](V4 best) {
      const V4 limit = best * best * l2;
      return (upRaw & (oUp * oUp < limit)) | (downRaw & (oDown * oDown < limit));
    };
    const M4 mayWin = quick(Splat(faceBest));
    if (!Bits(mayWin)) continue;
    const V4 len = Sqrt(l2);
    Offers edge = Offer(aLo / len, aHi / len, bLo / len, bHi / len);
    edge.up = Select(mayWin, edge.up, inf);
    edge.down = Select(mayWin, edge.down, inf);
    // The best before each axis of the group.
    const V4 e = Min(edge.up, edge.down);
    const V4 before = Min(Min(Splat(least), Later1(e)), Later2(e));
    missed |= ((edge.up < before) | (edge.down < before)) & ~quick(before);
    lead.Take(edge, 6 + 3 * i);
    const float l = Least3(e);
    least = l < least ? l : least;
  }
  // The first least offer of the three lanes.
  float best = lead.value[0];
  int index = lead.place[0];
  for (int k = 1; k < 3; k++)
    if (lead.value[k] < best || (lead.value[k] == best && lead.place[k] < index)) {
      best = lead.value[k];
      index = lead.place[k];
    }
  if (!(best < FLT_MAX)) index = -1, best = FLT_MAX;
  if (Bits(missed)) index = ScanAxes(a, cA, hA, cB, hB, R, &best);
  // The best axis: its kind (0 a face of A, 1 a face of B, 2 an edge pair, -1 none), the axes that make
  // it and the side the normal points to.
  float side = 1.0f;
  int kind = -1, wi = 0, wj = 0;
  if (index >= 0) {
    const int axis = index >> 1, g = axis / 3, lane = axis - 3 * g;
    side = index & 1 ? -1.0f : 1.0f;
    kind = g < 2 ? g : 2;
    wi = g < 2 ? lane : g - 2;
    wj = g < 2 ? 0 : lane;
  }
  // Zero entries keep the sign of the side, as a negated axis has them.
  const float zero = side * 0.0f;
  float nrm[4] = {zero, zero, zero, 1.0f};
  // The vertex of B furthest along dir, and the signs that pick it in B's frame.
  auto vertexB = [&](float* p, const float* dir, float* sgn) {
    const V4 along = col[0] * Splat(dir[0]) + col[1] * Splat(dir[1]) + col[2] * Splat(dir[2]);
    const V4 s = Select(along > Splat(0.0f), Splat(1.0f), Splat(-1.0f)), step = s * vhB;
    const V4 v = ((vcB + row[0] * Splat(step[0])) + row[1] * Splat(step[1])) + row[2] * Splat(step[2]);
    Set4(p, v[0], v[1], v[2], 1.0f);
    for (int j = 0; j < 3; j++) sgn[j] = s[j];
  };
  auto vertexA = [&](float* p, const float* dir) {
    const V4 v = Select(V4{dir[0], dir[1], dir[2], 0.0f} > Splat(0.0f), V4{a->max[0], a->max[1], a->max[2], 0.0f},
                        V4{a->min[0], a->min[1], a->min[2], 0.0f});
    Set4(p, v[0], v[1], v[2], 1.0f);
  };
  const bool impact = (flags & BCOLLFLAG_IMPACT) != 0;
  float sgn[3];
  if (kind == 0) {
    nrm[wi] = side;
    if (impact) {
      // The deepest corner of one box lies outside the other where it is the larger (a crate on a wide
      // floor): the point is taken into the box whose face won, where the two touch.
      vertexB(c->impact, nrm, sgn);  // B's deepest corner in A
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) c->impact[k] = ClampLikeLibrary(c->impact[k], a->min[k], a->max[k]);
    }
  } else if (kind == 1) {
    for (int k = 0; k < 3; k++) nrm[k] = side * R[wi][k];
    const float back[3] = {-nrm[0], -nrm[1], -nrm[2]};
    if (impact) {
      vertexA(c->impact, back);  // A's deepest corner in B, taken into B as above
      float d[4], t[3];
      Sub(d, c->impact, cB);
      bool outside = false;
      // Written out over the three axes so that t stays in registers.
#pragma GCC unroll 3
      for (int j = 0; j < 3; j++) {
        const float u = Dot(d, R[j]);
        t[j] = ClampLikeLibrary(u, -hB[j], hB[j]);
        outside = outside || t[j] != u;
      }
      if (outside) {
        // cB plus each axis scaled by its clamped offset, in axis order, summed in registers.
        float x = cB[0], y = cB[1], z = cB[2];
#pragma GCC unroll 3
        for (int j = 0; j < 3; j++) x = x + R[j][0] * t[j], y = y + R[j][1] * t[j], z = z + R[j][2] * t[j];
        Set4(c->impact, x, y, z, 1.0f);
      }
    }
  } else {
    if (kind == 2) {
      const float v1 = -R[wj][kLast[wi]], v2 = R[wj][kNext[wi]];
      const float len = sqrtf(v1 * v1 + v2 * v2);
      nrm[kNext[wi]] = side * (v1 / len);
      nrm[kLast[wi]] = side * (v2 / len);
    } else {
      nrm[0] = nrm[1] = 0.0f;
      nrm[2] = 1.0f;
    }
    if (impact) {
      // The midpoint of the closest points of A's and B's edges along the axis.
      const float back[3] = {-nrm[0], -nrm[1], -nrm[2]};
      _TBCollisionLine edgeA, edgeB;
      vertexA(edgeA.start, back);
      Copy4(edgeA.end, edgeA.start);
      edgeA.end[wi] = edgeA.start[wi] < cA[wi] ? a->max[wi] : a->min[wi];
      vertexB(edgeB.start, nrm, sgn);
      AddScaled(edgeB.end, edgeB.start, R[wj], -2.0f * sgn[wj] * hB[wj]);
      edgeB.end[3] = 1.0f;
      float pA[4], pB[4];
      EdgeClosestPoints(pA, pB, &edgeA, &edgeB);
      Set4(c->impact, (pA[0] + pB[0]) * 0.5f, (pA[1] + pB[1]) * 0.5f, (pA[2] + pB[2]) * 0.5f, 1.0f);
    }
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, nrm);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->min));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = best;
  return 1;
}

int TurnedBoxBase(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                  const float* centreOfRotation, int flags, _TBCollision* collisionInfo) {
  return TurnedBox(a, cB, hB, R, centreOfRotation, flags, collisionInfo);
}

BCOL_WIDE int TurnedBoxWide(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                            const float* centreOfRotation, int flags, _TBCollision* collisionInfo) {
  return TurnedBox(a, cB, hB, R, centreOfRotation, flags, collisionInfo);
}

#if defined(__x86_64__) || defined(__i386__)
BCOL_WIDE512 int TurnedBoxWide512(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                                  const float* centreOfRotation, int flags, _TBCollision* collisionInfo) {
  return TurnedBox(a, cB, hB, R, centreOfRotation, flags, collisionInfo);
}
#endif

}  // namespace

int AABoxAgainstTurnedBox(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                          const float* centreOfRotation, int flags, _TBCollision* collisionInfo) {
#if defined(__x86_64__) || defined(__i386__)
  if (wideBoxTests && wide512) return TurnedBoxWide512(a, cB, hB, R, centreOfRotation, flags, collisionInfo);
#endif
  return wideBoxTests ? TurnedBoxWide(a, cB, hB, R, centreOfRotation, flags, collisionInfo)
                      : TurnedBoxBase(a, cB, hB, R, centreOfRotation, flags, collisionInfo);
}

}  // namespace bcol

int bcCollideAABoxBox(const _TBCollisionAABox* a, const _TBCollisionBox* b, const float*, const float*,
                      const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  TBMatrix R;
  QuatRowsWhole(R, b->orientation);
  return AABoxAgainstTurnedBox(a, b->position, b->halfSize, R, centreOfRotation, flags, collisionInfo);
}

// --- the other kinds' tests turned round (no turn is handed on) ---

int bcCollideAABoxPoint(const _TBCollisionAABox* a, const _TBCollisionPoint* b, const float* motion, const float*,
                        const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollidePointAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxLine(const _TBCollisionAABox* a, const _TBCollisionLine* b, const float* motion, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideLineAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxTriangle(const _TBCollisionAABox* a, const _TBCollisionTriangle* b, const float* motion,
                           const float*, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                           int maxCollisions) {
  return SwapRolesParts(a, b, a->min, bcCollideTriangleAABox, motion, nullptr, centreOfRotation, flags,
                        collisionInfo, maxCollisions, PartSide::TriangleIsB);
}

int bcCollideAABoxSphere(const _TBCollisionAABox* a, const _TBCollisionSphere* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAABoxPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->min, bcCollideSphereAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxAACone(const _TBCollisionAABox* a, const _TBCollisionAACone* b, const float* motion, const float*,
                         const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAAConeAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxCone(const _TBCollisionAABox* a, const _TBCollisionCone* b, const float* motion, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideConeAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxAACapsule(const _TBCollisionAABox* a, const _TBCollisionAACapsule* b, const float* motion,
                            const float*, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                            int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAACapsuleAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxCapsule(const _TBCollisionAABox* a, const _TBCollisionCapsule* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideCapsuleAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAABoxAACylinder(const _TBCollisionAABox* a, const _TBCollisionAACylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAACylinderAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAABoxCylinder(const _TBCollisionAABox* a, const _TBCollisionCylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideCylinderAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}
