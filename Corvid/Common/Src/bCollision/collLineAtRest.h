// A segment at rest: its bounds, and the line-triangle test of it, shared by the line tests and by the
// mesh walks, which run that test on each triangle they reach without going through the dispatch table:
// where the segment crosses the triangle's plane and face, and the contact it then gives.
#pragma once
#include <float.h>
#include <math.h>
#include <string.h>

#include "colInternal.h"
#include "colTestInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bcol {

#if defined(__SSE2__)
/// x, y and z of a point, 0 in the fourth lane, by a load each: a caller's point written a field at a
/// time, just before, is taken straight from those stores, where a four-float load spanning them would
/// wait until they were all written.
inline __m128 PointByFields(const float* p) {
  const __m128 x = _mm_load_ss(p), y = _mm_load_ss(p + 1), z = _mm_load_ss(p + 2);
  return _mm_movelh_ps(_mm_unpacklo_ps(x, y), z);
}
#endif

/// bcLineGetStaticBounds: the box of the segment's ends, w = 1.
inline void LineBoundsAtRest(const _TBCollisionLine* line, _TBCollisionAABox* bounds) {
#if defined(__SSE2__)
  // The end where it lies beyond the start, else the start (NaN in the end leaves the start). The
  // ends are the caller's, read a field at a time (the first reads of a segment that may just have
  // been written).
  const __m128 s = PointByFields(line->start), e = PointByFields(line->end);
  const __m128 w = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  _mm_storeu_ps(bounds->min, _mm_or_ps(_mm_and_ps(_mm_min_ps(e, s), xyz), w));
  _mm_storeu_ps(bounds->max, _mm_or_ps(_mm_and_ps(_mm_max_ps(e, s), xyz), w));
#else
  Set4(bounds->min, line->start[0], line->start[1], line->start[2], 1.0f);
  Copy4(bounds->max, bounds->min);
  Widen(bounds, line->end);
#endif
}

/// Where the segment crosses the plane, its ends lying as and ae from it (w = 1): the ends weighted by
/// each other's distance, all three axes at once.
inline void CrossingPoint(float* P, const _TBCollisionLine* a, float as, float ae) {
#if defined(__SSE2__)
  const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ae), _mm_loadu_ps(a->start)),
                                _mm_mul_ps(_mm_set1_ps(as), _mm_loadu_ps(a->end)));
  // w = 1 set in the register, so that the point is one store, which the face test's load of it right
  // after takes straight from the store (a load that spans a store of w after it would wait for both).
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  _mm_storeu_ps(P, _mm_or_ps(_mm_and_ps(_mm_div_ps(sum, _mm_set1_ps(as + ae)), xyz), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f)));
#else
  for (int k = 0; k < 3; k++) P[k] = (ae * a->start[k] + as * a->end[k]) / (as + ae);
  P[3] = 1.0f;
#endif
}

/// OnTriangleFace for the crossing point, by the same sums: a point off the face across the first
/// coordinate is turned away before the second is worked out. Taken into its callers whole, so that the
/// crossing point and the triangle reach it in registers rather than through memory.
__attribute__((always_inline)) inline int CrossingOnFace(const float* P, const _TBCollisionTriangle* t) {
  FaceFrame f;
#if defined(__SSE2__)
  // FaceFrameOf: the differences from corner 0 on all three axes at once, then the two axes the normal
  // leans least on brought to the low lanes.
  const __m128 v0 = _mm_loadu_ps(t->verts[0]);
  __m128 p = _mm_sub_ps(_mm_loadu_ps(P), v0), e1 = _mm_sub_ps(_mm_loadu_ps(t->verts[1]), v0),
         e2 = _mm_sub_ps(_mm_loadu_ps(t->verts[2]), v0);
  const int k = DropAxis(t->normal);
  if (k == 0) {
    p = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 2, 1));
    e1 = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 3, 2, 1));
    e2 = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 3, 2, 1));
  } else if (k == 1) {
    p = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 2, 0));
    e1 = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 3, 2, 0));
    e2 = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 3, 2, 0));
  }
  alignas(16) float lanes[3][4];
  _mm_store_ps(lanes[0], p);
  _mm_store_ps(lanes[1], e1);
  _mm_store_ps(lanes[2], e2);
  f.p[0] = lanes[0][0], f.p[1] = lanes[0][1];
  f.e1[0] = lanes[1][0], f.e1[1] = lanes[1][1];
  f.e2[0] = lanes[2][0], f.e2[1] = lanes[2][1];
  if (fabsf(f.e2[1]) <= fabsf(f.e1[1])) {
    if (fabsf(f.e1[1]) < bcMinimumSize) return -1;
    for (int i = 0; i < 2; i++) {
      const float x = f.e1[i];
      f.e1[i] = f.e2[i];
      f.e2[i] = x;
    }
  }
#else
  if (!FaceFrameOf(P, t, &f)) return -1;
#endif
  const float eps = bcEpsilon;
  const float r = f.e2[0] / f.e2[1];
  const float u = (f.p[0] - f.p[1] * r) / (f.e1[0] - f.e1[1] * r);
  if (!(u >= -eps && u <= 1.0f + eps)) return 0;
  const float v = (f.p[1] - u * f.e1[1]) / f.e2[1];
  return v >= -eps && v <= 1.0f + eps && u + v <= 1.0f + eps;
}

/// The segment against the three edges of a triangle it crosses, edge by lane: edge 0 from corner 0 to
/// 1, edge 1 from 2 to 1, edge 2 from 2 to 0.
struct EdgeDistances {
  alignas(16) float dist[4];       ///< bLineLineDist of the segment and each edge
  alignas(16) float across[3][4];  ///< the segment's direction x the edge's, by axis
  alignas(16) float length[4];     ///< the length of each of those
};

/// The three edges' distances from the segment by bLineLineDist's sums, lane by lane, keeping the
/// cross products and their lengths for the normal of the nearest.
inline void NearestEdges(EdgeDistances* out, const _TBCollisionLine* a, const _TBCollisionTriangle* t) {
  float d[3];
  Sub(d, a->end, a->start);
#if defined(__SSE2__)
  __m128 x = _mm_loadu_ps(t->verts[0]), y = _mm_loadu_ps(t->verts[1]), z = _mm_loadu_ps(t->verts[2]);
  __m128 w = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(x, y, z, w);  // x = the corners' x, corner by lane (lane 3 zero), and so on
  // Each edge from its start (corners 0, 2, 2) to its end (corners 1, 1, 0); lane 3 is an edge of no
  // length, its results unused.
  const __m128 sx = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 2, 2, 0)), sy = _mm_shuffle_ps(y, y, _MM_SHUFFLE(0, 2, 2, 0)),
               sz = _mm_shuffle_ps(z, z, _MM_SHUFFLE(0, 2, 2, 0));
  const __m128 ex = _mm_sub_ps(_mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 0, 1, 1)), sx),
               ey = _mm_sub_ps(_mm_shuffle_ps(y, y, _MM_SHUFFLE(0, 0, 1, 1)), sy),
               ez = _mm_sub_ps(_mm_shuffle_ps(z, z, _MM_SHUFFLE(0, 0, 1, 1)), sz);
  const __m128 dx = _mm_set1_ps(d[0]), dy = _mm_set1_ps(d[1]), dz = _mm_set1_ps(d[2]);
  const __m128 nx = _mm_sub_ps(_mm_mul_ps(dy, ez), _mm_mul_ps(dz, ey));
  const __m128 ny = _mm_sub_ps(_mm_mul_ps(dz, ex), _mm_mul_ps(dx, ez));
  const __m128 nz = _mm_sub_ps(_mm_mul_ps(dx, ey), _mm_mul_ps(dy, ex));
  const __m128 len =
      _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
  // bmVanillaVectorNorm: times the reciprocal of the length, or 0 for a length below FLT_MIN.
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), len);
  const __m128 tiny = _mm_cmplt_ps(len, _mm_set1_ps(FLT_MIN));
  const __m128 ux = _mm_andnot_ps(tiny, _mm_mul_ps(nx, inv)), uy = _mm_andnot_ps(tiny, _mm_mul_ps(ny, inv)),
               uz = _mm_andnot_ps(tiny, _mm_mul_ps(nz, inv));
  const __m128 px = _mm_set1_ps(a->start[0]), py = _mm_set1_ps(a->start[1]), pz = _mm_set1_ps(a->start[2]);
  const __m128 along = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, ux), _mm_mul_ps(py, uy)), _mm_mul_ps(pz, uz));
  const __m128 edge = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, ux), _mm_mul_ps(sy, uy)), _mm_mul_ps(sz, uz));
  _mm_store_ps(out->dist, _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(along, edge)));
  _mm_store_ps(out->across[0], nx);
  _mm_store_ps(out->across[1], ny);
  _mm_store_ps(out->across[2], nz);
  _mm_store_ps(out->length, len);
#else
  static const int kFrom[3] = {0, 2, 2}, kTo[3] = {1, 1, 0};
  for (int i = 0; i < 3; i++) {
    float e[3], n[3], u[3];
    Sub(e, t->verts[kTo[i]], t->verts[kFrom[i]]);
    Cross(n, d, e);
    const float len = sqrtf(Dot(n, n));
    if (len < FLT_MIN) {
      u[0] = u[1] = u[2] = 0.0f;
    } else {
      const float inv = 1.0f / len;
      for (int k = 0; k < 3; k++) u[k] = n[k] * inv;
    }
    out->dist[i] = fabsf(Dot(a->start, u) - Dot(t->verts[kFrom[i]], u));
    for (int k = 0; k < 3; k++) out->across[k][i] = n[k];
    out->length[i] = len;
  }
#endif
}

/// Whether ends lying ds and de along a plane's normal lie on both sides of it, or one of them in it
/// (SegmentCrossesPlane's judgement of the distances it gives).
/// (Ends of opposite signs, the usual crossing, are told first: their product alone decides.)
inline bool EndsCross(float ds, float de) { return ds * de < 0.0f || (ds == 0.0f) != (de == 0.0f); }

/// The ends' distances along the triangle's normal from its corner 0 (SegmentCrossesPlane's sums), the
/// two ends side by side.
inline void EndDistances(const _TBCollisionLine* a, const _TBCollisionTriangle* b, float* ds, float* de) {
#if defined(__SSE2__)
  const __m128 v0 = _mm_loadu_ps(b->verts[0]), n = _mm_loadu_ps(b->normal);
  const __m128 ps = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(a->start), v0), n);
  const __m128 pe = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(a->end), v0), n);
  // (x + y) + z of each, the start's in lane 0 and the end's in lane 1.
  const __m128 lo = _mm_unpacklo_ps(ps, pe), hi = _mm_unpackhi_ps(ps, pe);
  const __m128 sum = _mm_add_ps(_mm_add_ps(lo, _mm_movehl_ps(lo, lo)), hi);
  *ds = _mm_cvtss_f32(sum);
  *de = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
#else
  SegmentCrossesPlane(a->start, a->end, b->verts[0], b->normal, ds, de);
#endif
}

/// The contact of a segment at rest that crosses the triangle's face at P, its ends lying ds and de
/// along the normal: impact P, time 0, and the shortest push out (through the nearer end, or sideways
/// past the nearest edge) as normal and penetration, as far as the flags ask; the position is ref.
inline void StillLineContact(const _TBCollisionLine* a, const _TBCollisionTriangle* b, float ds, float de,
                             const float* P, const float* ref, int flags, _TBCollision* c) {
  const float* n = b->normal;
  const float as = fabsf(ds), ae = fabsf(de);
  if (flags & BCOLLFLAG_IMPACT) Copy4(c->impact, P);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  float normal[4], pen = as <= ae ? as : ae;
  const bool shallowStart = as <= ae;
  if (flags & BCOLLFLAG_ALLCONTACTS) {
    const bool flip = (ds < 0.0f && as > ae) || (ds >= 0.0f && as <= ae);
    Set4(normal, flip ? -n[0] : n[0], flip ? -n[1] : n[1], flip ? -n[2] : n[2], 1.0f);
  } else if (flags & (BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION)) {
    // The shortest push out may be sideways, past the nearest edge.
    EdgeDistances edges;
    NearestEdges(&edges, a, b);
    int best = 0;
    float bestDist = edges.dist[0];
    for (int i = 1; i < 3; i++)
      if (edges.dist[i] < bestDist) best = i, bestDist = edges.dist[i];
    if (bestDist < pen) {
      pen = bestDist;
      float c2[4] = {edges.across[0][best], edges.across[1][best], edges.across[2][best], 1.0f};
      if (!(flags & BCOLLFLAG_RAWNORMAL)) {
        // NormalFor's division by the length, that length being the one the distance was measured by.
        const float len = edges.length[best];
        if (!(len < FLT_MIN)) {
          c2[0] /= len;
          c2[1] /= len;
          c2[2] /= len;
        }
      }
      // The edge's far end (corner 1, 1 or 0) against the segment's end.
      static const int kFar[3] = {1, 1, 0};
      float toEnd[3];
      Sub(toEnd, b->verts[kFar[best]], a->end);
      if (Dot(c2, toEnd) < 0.0f) Set4(c2, -c2[0], -c2[1], -c2[2], 1.0f);
      Copy4(normal, c2);
    } else {
      const bool flip = shallowStart ? ds > 0.0f : de > 0.0f;
      Set4(normal, flip ? -n[0] : n[0], flip ? -n[1] : n[1], flip ? -n[2] : n[2], 1.0f);
    }
  }
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, normal);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
}

/// Whether the segment at rest, its ends lying ds and de along the normal (EndDistances), meets the
/// triangle: 1 where it crosses the face, with the crossing point P; 0 where it does not; -1 for a
/// triangle of no extent in the projection the face test takes. (Taken into its callers whole, as the
/// face test is.)
__attribute__((always_inline)) inline int CrossesFaceFrom(const _TBCollisionLine* a, const _TBCollisionTriangle* b,
                                                          float ds, float de, float* P) {
  if (!EndsCross(ds, de)) return 0;
  CrossingPoint(P, a, fabsf(ds), fabsf(de));
  return CrossingOnFace(P, b);
}

/// bcCollideLineTriangle for a segment at rest, its ends lying ds and de along the normal: the one
/// record (its flags cleared) where the segment crosses the face, and 1; else 0.
inline int StillLineTriangle(const _TBCollisionLine* a, const _TBCollisionTriangle* b, float ds, float de,
                             const float* ref, int flags, _TBCollision* c) {
  c->flags = 0;
  float P[4];
  if (CrossesFaceFrom(a, b, ds, de, P) <= 0) return 0;
  StillLineContact(a, b, ds, de, P, ref, flags, c);
  return 1;
}

}  // namespace bcol
