// The corners of the region where two boxes touch over a face, for the rings of persistent contacts.
#include <math.h>
#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "bCollision/simulationContact.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "colWide512.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

namespace {

/// How far a corner may stand off the reference face and still count (the break distance of the
/// points a ring keeps), and the points of one region at most (the corners of a face).
constexpr float kFacePointReach = 0.02f;
constexpr int kFacePointsMax = 4;
/// Corners a cut polygon holds at most, and corners made over the four cuts at most.
constexpr int kPolygonMax = 16;
constexpr int kCornersMax = 4 + 4 * kPolygonMax;

float DistSq(const float* a, const float* b) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

/// A corner of the polygon being cut, and its offsets along the reference face's two side axes from
/// the face's centre line (Dot(p, axis) - Dot(centre, axis)), taken once for the cuts that read them.
struct Corner {
  float p[4];
  float off[2];
};

// Four lanes of floats and their lane masks, in the compiler's generic vector types: each lane
// operation is the scalar IEEE operation, so every lane has the bits of the scalar sum it stands for.
typedef float V4 __attribute__((vector_size(16)));
typedef int M4 __attribute__((vector_size(16)));

/// Bit k set for each lane k whose mask is set.
inline unsigned int Bits(M4 m) {
#if defined(__SSE2__)
  return (unsigned int)_mm_movemask_ps((__m128)m);
#else
  return ((unsigned int)m[0] >> 31) | ((unsigned int)m[1] >> 31) << 1 | ((unsigned int)m[2] >> 31) << 2 |
         ((unsigned int)m[3] >> 31) << 3;
#endif
}

inline V4 Splat(float x) { return V4{x, x, x, x}; }
/// The four floats at p.
inline V4 Load4(const float* p) {
  V4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
/// The four vectors r0..r3 turned about: out[k] holds entry k of each (out[3] only where asked for).
template <int kRows>
inline void Transpose(V4* out, V4 r0, V4 r1, V4 r2, V4 r3) {
  const V4 lo01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), lo23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const V4 hi01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), hi23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
  if (kRows > 3) out[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}
/// a where the mask is set, b elsewhere (a mask's lanes are all ones or zero: its sign picks, one blend
/// where the machine has it).
inline V4 Select(M4 m, V4 a, V4 b) { return m < 0 ? a : b; }
/// (a[I], a[J], b[K], b[L]), one shuffle instruction where the machine has it.
template <int I, int J, int K, int L>
inline V4 Pick(V4 a, V4 b) {
#if defined(__SSE2__)
  return (V4)_mm_shuffle_ps((__m128)a, (__m128)b, _MM_SHUFFLE(L, K, J, I));
#else
  return V4{a[I], a[J], b[K], b[L]};
#endif
}
/// (x1, x2, x3, x0): in lane i the corner after corner i round the polygon.
inline V4 Following(V4 x) { return Pick<1, 2, 3, 0>(x, x); }

/// The reference face as the cuts see it: its two side axes, their centre lines (the offsets of the
/// face's centre along them) and the face's half widths along them.
struct SideFrame {
  const float* axis[2];
  float centre[2];
  float limit[2];
  V4 across[2][3], line[2];  // each axis's components and its centre line in every lane
  SideFrame(const float* a0, const float* a1, const float* position, float h0, float h1)
      : axis{a0, a1}, centre{Dot(position, a0), Dot(position, a1)}, limit{h0, h1} {
#pragma GCC unroll 2
    for (int a = 0; a < 2; a++) {
#pragma GCC unroll 3
      for (int c = 0; c < 3; c++) across[a][c] = Splat(axis[a][c]);
      line[a] = Splat(centre[a]);
    }
  }
  /// Dot(corner, axis a) - centre a in each lane, summed as Dot sums it.
  V4 Offsets(int a, const V4* p) const {
    return ((p[0] * across[a][0] + p[1] * across[a][1]) + p[2] * across[a][2]) - line[a];
  }
};

/// A four-cornered polygon, a corner to a lane: its x, y and z, and its offsets along the reference
/// face's side axes.
struct Quad {
  V4 p[3];
  V4 off[2];
};

/// The lanes of the polygon after a cut where two neighbouring corners lie strictly beyond the side
/// and two strictly inside (`in`, the lanes inside): the two beyond give way to the crossings of the
/// edges that leave them, in the order a walk of the edges from corner 0 takes them. x holds in lane i
/// the crossing of the edge from corner i to the next.
template <unsigned int kIn>
inline __attribute__((always_inline)) V4 Arranged(V4 p, V4 x) {
  switch (kIn) {
    case 0x9: {  // p0 x0 x2 p3
      const V4 t = Pick<0, 3, 0, 2>(p, x);
      return Pick<0, 2, 3, 1>(t, t);
    }
    case 0x3: return Pick<0, 1, 1, 3>(p, x);  // p0 p1 x1 x3
    case 0x6: {  // x0 p1 p2 x2
      const V4 t = Pick<1, 2, 0, 2>(p, x);
      return Pick<2, 0, 1, 3>(t, t);
    }
    default: {  // x1 p2 p3 x3 (0xC)
      const V4 t = Pick<2, 3, 1, 3>(p, x);
      return Pick<2, 0, 1, 3>(t, t);
    }
  }
}

/// The polygon's lanes after such a cut. Of the offsets only those the later cuts read are carried (as
/// the crossings have them: see CutLane). Always inlined: a call (which the compiler makes for the last
/// side's cuts otherwise) would pass both polygons through memory, built for the baseline machine, and
/// the corners read back from it straight after wait for its stores.
template <int kSide, unsigned int kIn>
inline __attribute__((always_inline)) void Arrange(Quad* q, const Quad& x) {
#pragma GCC unroll 3
  for (int c = 0; c < 3; c++) q->p[c] = Arranged<kIn>(q->p[c], x.p[c]);
  if (kSide == 0) q->off[0] = Arranged<kIn>(q->off[0], x.off[0]);
  if (kSide < 3) q->off[1] = Arranged<kIn>(q->off[1], x.off[1]);
}

/// Cuts the lanes' polygon to one side of the reference face (0, 1: along +-the first side axis; 2,
/// 3: the second) where the cut leaves four corners: false where another kind of cut needs the walk
/// over a list.
template <int kSide>
inline __attribute__((always_inline)) bool CutLane(Quad* q, const SideFrame& f) {
  constexpr int a = kSide >> 1;
  const V4 bv = ((kSide & 1) ? -q->off[a] : q->off[a]) - Splat(f.limit[a]);
  const unsigned int in = Bits(bv < Splat(0)), out = Bits(bv > Splat(0));
  // Every corner strictly inside: the side cuts nothing.
  if (in == 0xF) return true;
  // Two neighbouring corners strictly beyond the side and two strictly inside (a face over another
  // of its size, shifted a little across the side) are cut here; any other cut is walked.
  if ((in | out) != 0xF || !(in == 0x3 || in == 0x6 || in == 0x9 || in == 0xC)) return false;
  // Every edge's crossing of the side, t = dp / (dp - dq) of the way from corner i to the next, and
  // the crossings' offsets that the later cuts read: along the first axis for the second cut, along
  // the second for the last two.
  const V4 t = bv / (bv - Following(bv));
  Quad x;
#pragma GCC unroll 3
  for (int c = 0; c < 3; c++) x.p[c] = q->p[c] + t * (Following(q->p[c]) - q->p[c]);
  if (kSide == 0) x.off[0] = f.Offsets(0, x.p);
  if (kSide < 3) x.off[1] = f.Offsets(1, x.p);
  switch (in) {
    case 0x9: Arrange<kSide, 0x9>(q, x); break;
    case 0x3: Arrange<kSide, 0x3>(q, x); break;
    case 0x6: Arrange<kSide, 0x6>(q, x); break;
    default: Arrange<kSide, 0xC>(q, x); break;
  }
  return true;
}

/// Cuts the lanes' polygon to the reference face's four sides while every cut leaves four corners:
/// the side reached where another kind of cut needs the walk over a list (4: all cut).
inline __attribute__((always_inline)) int CutLanes(Quad* q, const SideFrame& f) {
  if (!CutLane<0>(q, f)) return 0;
  if (!CutLane<1>(q, f)) return 1;
  if (!CutLane<2>(q, f)) return 2;
  if (!CutLane<3>(q, f)) return 3;
  return 4;
}

/// The points of a region: their places and their depths below the reference face.
struct Region {
  const float* point[kPolygonMax];
  float depth[kPolygonMax];
  int count = 0;
};

/// Cuts a list of corners (the lanes' polygon handed over at `side`) to the remaining sides, one at a
/// time (a corner on the far side of a cut is dropped, an edge crossing it is cut where it crosses);
/// the corners left, in order, into poly (their number returned).
int CutList(const Quad& q, const SideFrame& f, int side, Corner* corner, int* poly) {
  int made = 0;
  for (int v = 0; v < 4; v++) {
    for (int c = 0; c < 3; c++) corner[v].p[c] = q.p[c][v];
    corner[v].p[3] = 1;
    corner[v].off[0] = q.off[0][v], corner[v].off[1] = q.off[1][v];
    poly[v] = v;
  }
  made = 4;
  int count = 4;
  int buffer[kPolygonMax];
  int* cur = poly;
  int* next = buffer;
  float beyond[kPolygonMax];
  // The offsets a corner made by a cut needs for the later cuts (as in CutLanes).
  auto offsetsAfter = [&](int s, const float* p, float* off) {
    off[0] = s == 0 ? Dot(p, f.axis[0]) - f.centre[0] : 0.0f;
    off[1] = s < 3 ? Dot(p, f.axis[1]) - f.centre[1] : 0.0f;
  };
  // The corner where the edge from cur[v] to cur[w] crosses the side of this cut.
  auto cut = [&](int s, int v, int w) {
    const float* p = corner[cur[v]].p;
    const float* r = corner[cur[w]].p;
    const float dp = beyond[v], dq = beyond[w];
    Corner& m = corner[made];
    const float t = dp / (dp - dq);
    for (int c = 0; c < 3; c++) m.p[c] = p[c] + t * (r[c] - p[c]);
    m.p[3] = 1;
    offsetsAfter(s, m.p, m.off);
    return made++;
  };
  for (; side < 4 && count > 0; side++) {
    const int a = side >> 1;
    const bool minus = (side & 1) != 0;
    // Each corner's distance beyond the side, taken once for the two edges it ends.
    bool inside = true;
    for (int v = 0; v < count; v++) {
      const float off = corner[cur[v]].off[a];
      beyond[v] = (minus ? -off : off) - f.limit[a];
      inside = inside && beyond[v] < 0;
    }
    // Every corner strictly inside: the side cuts nothing and the polygon stays as it is.
    if (inside) continue;
    // Walk the edges: a corner inside or on the side stays, an edge crossing it is cut there.
    int kept = 0;
    for (int v = 0; v < count; v++) {
      const int w = v + 1 < count ? v + 1 : 0;
      const float dp = beyond[v], dq = beyond[w];
      if (dp <= 0 && kept < kPolygonMax) next[kept++] = cur[v];
      if ((dp < 0) != (dq < 0) && dp != dq && kept < kPolygonMax) next[kept++] = cut(side, v, w);
    }
    count = kept;
    int* t = cur;
    cur = next, next = t;
  }
  if (cur != poly) memcpy(poly, cur, sizeof(int) * (size_t)count);
  return count;
}

/// Of the region's points, the deepest first, then each the furthest from the nearest of those taken
/// (a distance that is not a number counts for nothing), `limit` at most; their indices, the count.
int ChoosePoints(const Region& region, int limit, int* chosen) {
  const int kept = region.count;
  int taken = 0;
  bool used[kPolygonMax] = {};
  int deepest = 0;
  for (int v = 1; v < kept; v++)
    if (region.depth[v] > region.depth[deepest]) deepest = v;
  chosen[taken++] = deepest, used[deepest] = true;
  float nearest[kPolygonMax];
  for (int v = 0; v < kept; v++) nearest[v] = 1e30f;
  while (taken < limit && taken < kept) {
    if (taken == kept - 1) {
      // One corner left: it is the furthest whatever its distances (they are never a NaN).
      int v = 0;
      while (used[v]) v++;
      chosen[taken++] = v, used[v] = true;
      break;
    }
    const float* last = region.point[chosen[taken - 1]];
    int far = -1;
    float farthest = -1;
    for (int v = 0; v < kept; v++) {
      if (used[v]) continue;
      const float d = DistSq(region.point[v], last);
      if (d < nearest[v]) nearest[v] = d;
      if (nearest[v] > farthest) farthest = nearest[v], far = v;
    }
    if (far < 0) break;
    chosen[taken++] = far, used[far] = true;
  }
  return taken;
}

/// ChoosePoints over the lanes' polygon, the lanes within reach in `eligible` (two at least): the
/// same choices; lane indices.
int ChooseLanes(const Quad& q, V4 depthLanes, unsigned int eligible, int limit, int* chosen) {
  float p[3][4], depth[4];
  for (int c = 0; c < 3; c++) memcpy(p[c], &q.p[c], sizeof(p[c]));
  memcpy(depth, &depthLanes, sizeof(depth));
  int kept = 0, deepest = -1;
  for (int v = 0; v < 4; v++) {
    if (!(eligible >> v & 1)) continue;
    kept++;
    if (deepest < 0 || depth[v] > depth[deepest]) deepest = v;
  }
  int taken = 0;
  chosen[taken++] = deepest;
  unsigned int unused = eligible & ~(1u << deepest);
  float nearest[4] = {1e30f, 1e30f, 1e30f, 1e30f};
  while (taken < limit && taken < kept) {
    if (taken == kept - 1) {
      chosen[taken++] = __builtin_ctz(unused);
      break;
    }
    const int l = chosen[taken - 1];
    const float lx = p[0][l], ly = p[1][l], lz = p[2][l];
    int far = -1;
    float farthest = -1;
    for (int v = 0; v < 4; v++) {
      if (!(unused >> v & 1)) continue;
      const float x = p[0][v] - lx, y = p[1][v] - ly, z = p[2][v] - lz;
      const float d = x * x + y * y + z * z;
      if (d < nearest[v]) nearest[v] = d;
      if (nearest[v] > farthest) farthest = nearest[v], far = v;
    }
    if (far < 0) break;
    chosen[taken++] = far;
    unused &= ~(1u << far);
  }
  return taken;
}

/// The first lane holding the largest of v's four values, none of which is a NaN: the lane a walk from
/// lane 0 that takes a value only when it is larger than the largest so far ends on. Taken by compares
/// in lanes, with no branch on the values.
inline __attribute__((always_inline)) int FirstLargestNumber(V4 v) {
  const V4 swapped = Pick<1, 0, 3, 2>(v, v);
  const V4 pairs = Select(v > swapped, v, swapped);
  const V4 halves = Pick<2, 3, 0, 1>(pairs, pairs);
  const V4 most = Select(pairs > halves, pairs, halves);
  // Lane 3's bit set besides: should a NaN ever reach here, no lane equals the largest, and the choice
  // still stays within the four.
  return __builtin_ctz(Bits(v == most) | 8u);
}

/// ChooseLanes where all four lanes are within reach, written out: the deepest, the furthest of the
/// other three from it, the further of the last two from those taken, the last. The squared distances
/// to a point taken are formed four at a time, as DistSq sums them. Depths are never a NaN (the depth of
/// a corner whose place is one is 0) and neither are the nearest distances (a distance that is not a
/// number leaves the one before it), so each choice is the first lane holding the largest value left.
/// Each choice would wait on the one before: the distances from every corner, and the later choices
/// for every corner that may come first, are formed away from that chain, so that the deepest corner
/// only picks its own.
inline __attribute__((always_inline)) int ChooseFour(const Quad& q, V4 depthLanes, int limit,
                                                      int* chosen) {
  const V4 none = Splat(1e30f);
  // Row l: each lane's squared distance to corner l, and the same capped at 1e30 (where a distance
  // that is not a number leaves the cap: the nearest distance to the first corner taken).
  V4 row[4], capped[4];
#pragma GCC unroll 4
  for (int l = 0; l < 4; l++) {
    const V4 x = q.p[0] - Splat(q.p[0][l]), y = q.p[1] - Splat(q.p[1][l]), z = q.p[2] - Splat(q.p[2][l]);
    row[l] = (x * x + y * y) + z * z;
    capped[l] = Select(row[l] < none, row[l], none);
  }
  // The choices after the first, made for each corner that may come first (the corner then furthest
  // from it, and the further of the last two from both), while the depths are formed: the deepest
  // corner then only picks its own.
  const M4 lane = {0, 1, 2, 3};
  int farOf[4], thirdOf[4];
#pragma GCC unroll 4
  for (int f = 0; f < 4; f++) {
    const M4 takenF = lane == f;
    const V4 nearest = capped[f];
    const int far = FirstLargestNumber(Select(takenF, Splat(-2.0f), nearest));
    const V4 second = row[far];
    const V4 nearer = Select(second < nearest, second, nearest);
    farOf[f] = far;
    thirdOf[f] = FirstLargestNumber(Select(takenF | (lane == far), Splat(-2.0f), nearer));
  }
  const int d = FirstLargestNumber(depthLanes);
  chosen[0] = d;
  if (limit < 2) return 1;
  // The deepest corner's own, picked by masks rather than read back through memory by its index.
  auto own = [d](const int* of) {
    return (of[0] & -(d == 0)) | (of[1] & -(d == 1)) | (of[2] & -(d == 2)) | (of[3] & -(d == 3));
  };
  const int far = own(farOf);
  chosen[1] = far;
  if (limit < 3) return 2;
  const int third = own(thirdOf);
  chosen[2] = third;
  if (limit < 4) return 3;
  chosen[3] = 6 - d - far - third;  // the lane left (0 + 1 + 2 + 3 = 6)
  return 4;
}

/// Each point a copy of the record with its own place and depth, into the world's scratch records.
/// The record may be the first of them: the later ones are written from it first, and it last.
template <typename Place>
int WritePoints(_TBSimulation* sim, const _TBCollision* record, int taken, Place place) {
  _TBCollision* out = sim->newCollisions;
  _TBCollision held;
  if (record > out && record < out + taken) {
    memcpy(&held, record, sizeof(held));
    record = &held;
  }
  for (int t = taken - 1; t >= 0; t--) {
    _TBCollision& r = out[t];
    if (&r != record) r = *record;
    r.penetration = place(t, r.impact);
    r.flags &= ~BSIMCOLL_DUPLICATE;
  }
  return taken;
}

/// The lanes' points chosen (`chosen`, `taken` of them) as copies of the record, each with its own
/// place (w = 1) and depth and the duplicate mark cleared, into the world's scratch records. The record
/// is read whole before any is written, so it may be one of them.
inline __attribute__((always_inline)) int WriteLanePoints(_TBSimulation* sim, const _TBCollision* record, int taken,
                                                           const Quad& q, V4 depthLanes, const int* chosen) {
  static_assert(sizeof(_TBCollision) == 7 * sizeof(V4) && offsetof(_TBCollision, flags) == 12 &&
                    offsetof(_TBCollision, impact) == 16 && offsetof(_TBCollision, penetration) == 64,
                "a record is seven rows of four: its flags last in the first, its impact the second, its depth "
                "first in the fifth");
  // The rows read from the record one vector each, straight into registers: copied whole onto the
  // stack they were read back from inside wider stores, which waits for the stores.
  const char* in = reinterpret_cast<const char*>(record);
  V4 row[7];
#pragma GCC unroll 7
  for (int k = 0; k < 7; k++) memcpy(&row[k], in + sizeof(V4) * k, sizeof(V4));
  row[0] = (V4)((M4)row[0] & M4{-1, -1, -1, (int)~BSIMCOLL_DUPLICATE});
  V4 corner[4];
  Transpose<4>(corner, q.p[0], q.p[1], q.p[2], Splat(1.0f));
  float depth[4];
  memcpy(depth, &depthLanes, sizeof(depth));
  char* out = (char*)sim->newCollisions;
  for (int t = 0; t < taken; t++, out += sizeof(_TBCollision)) {
    const int l = chosen[t];
    V4 tail = row[4];
    tail[0] = depth[l];
    memcpy(out, &row[0], sizeof(V4));
    memcpy(out + 16, &corner[l], sizeof(V4));
    memcpy(out + 32, &row[2], sizeof(V4));
    memcpy(out + 48, &row[3], sizeof(V4));
    memcpy(out + 64, &tail, sizeof(V4));
    memcpy(out + 80, &row[5], sizeof(V4));
    memcpy(out + 96, &row[6], sizeof(V4));
  }
  return taken;
}

/// The reference face is the face of either box that faces the other most squarely along the record's
/// normal; the facing face of the other box is cut to its four sides, one side at a time (a corner on
/// the far side of a cut is dropped, an edge crossing it is cut where it crosses), and what is left
/// within the reach of the reference face gives the region's corners with their depths below it.
/// Compiled into a baseline and a wide form (see bcol::wideBoxTests).
inline __attribute__((always_inline)) int FacePoints(_TBSimulation* sim, _TBBody* b1, _TBBody* b2,
                                                      const _TBCollision* record) {
  const _TBCollisionGeometry* g1 = b1->collision;
  const _TBCollisionGeometry* g2 = b2->collision;
  if (!g1 || !g2 || g1->type != EBBODY_BOX || g2->type != EBBODY_BOX || !b1->worldCollision.box ||
      !b2->worldCollision.box)
    return 0;
  const _TBCollisionBox* box[2] = {b1->worldCollision.box, b2->worldCollision.box};
  const float* n = record->normal;
  TBMatrix own[2];
  const float (*axes[2])[4] = {BoxAxes(b1, box[0], own[0]), BoxAxes(b2, box[1], own[1])};
  // Each box's axes along the normal, and the one along which it lies most squarely.
  float along3[2][3];
  int best[2] = {0, 0};
  float along[2] = {0, 0};
#pragma GCC unroll 2
  for (int b = 0; b < 2; b++)
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) {
      along3[b][k] = Dot(axes[b][k], n);
      const float d = fabsf(along3[b][k]);
      if (d > along[b]) along[b] = d, best[b] = k;
    }
  // Only a face that faces the other squarely makes a region of corners.
  if (along[0] < 0.9f && along[1] < 0.9f) return 0;
  const int ref = along[1] >= along[0] ? 1 : 0, inc = 1 - ref;
  const _TBCollisionBox& rb = *box[ref];
  const _TBCollisionBox& ib = *box[inc];
  const float (*ra)[4] = axes[ref];
  const float (*ia)[4] = axes[inc];
  // The reference face's outward normal points to the other box: along n for the second body. An
  // axis along u is the axis along n, negated for the first body (the same bits as the sum along u).
  const float toU = ref == 1 ? 1.0f : -1.0f;
  float u[4];
  Scale(u, n, toU);
  const int k = best[ref];
  const float sk = toU * along3[ref][k] > 0 ? 1.0f : -1.0f;
  float refCentre[4];
  AddScaled(refCentre, rb.position, ra[k], sk * rb.halfSize[k]);
  const int i1 = k == 2 ? 0 : k + 1, i2 = k == 0 ? 2 : k - 1;
  // The incident face: the other box's face turned most against u.
  int kk = 0;
  float most = -1;
  for (int j = 0; j < 3; j++) {
    const float d = fabsf(along3[inc][j]);
    if (d > most) most = d, kk = j;
  }
  const float sj = toU * along3[inc][kk] > 0 ? -1.0f : 1.0f;
  const int j1 = kk == 2 ? 0 : kk + 1, j2 = kk == 0 ? 2 : kk - 1;
  // The reference face's side axes, their centre lines and half widths.
  const SideFrame frame(ra[i1], ra[i2], rb.position, rb.halfSize[i1], rb.halfSize[i2]);
  // The incident face's corners, (+,+), (-,+), (-,-), (+,-) along its two edges from its centre, one
  // to a lane, with their offsets along the two side axes.
  Quad quad;
  {
    // Formed a corner to a vector (the face's centre, then its two half edges added or taken away, as
    // a corner's components are summed), then turned into a component to a vector.
    const V4 base = Load4(ib.position) + Load4(ia[kk]) * Splat(sj * ib.halfSize[kk]);
    const V4 e1 = Load4(ia[j1]) * Splat(ib.halfSize[j1]), e2 = Load4(ia[j2]) * Splat(ib.halfSize[j2]);
    const V4 plus = base + e1, minus = base - e1, back = -e2;
    Transpose<3>(quad.p, plus + e2, minus + e2, minus + back, plus + back);
#pragma GCC unroll 2
    for (int a = 0; a < 2; a++) quad.off[a] = frame.Offsets(a, quad.p);
  }
  const float unit = sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f;
  const float reach = kFacePointReach * unit;
  const int limitPoints = sim->maxPointsPerContact < kFacePointsMax ? sim->maxPointsPerContact : kFacePointsMax;
  int chosen[kFacePointsMax];
  const int side = CutLanes(&quad, frame);
  if (side == 4) {
    // The usual case: every cut left four corners, still one to a lane. Their depths below the
    // reference face, Dot(refCentre - corner, u), formed four at a time.
    const V4 below = ((Splat(refCentre[0]) - quad.p[0]) * Splat(u[0]) + (Splat(refCentre[1]) - quad.p[1]) * Splat(u[1])) +
                     (Splat(refCentre[2]) - quad.p[2]) * Splat(u[2]);
    const unsigned int eligible = ~Bits(below < Splat(-reach)) & 0xF;
    if ((eligible & (eligible - 1)) == 0) return 0;  // fewer than two
    const V4 depth = Select(below > Splat(0), below, Splat(0));
    // The choosers read corners by lane index, from memory: they are handed a copy, so that the
    // polygon itself never has its address taken and stays in registers over the cuts.
    const Quad corners = quad;
    const int taken = eligible == 0xF ? ChooseFour(corners, depth, limitPoints, chosen)
                                         : ChooseLanes(corners, depth, eligible, limitPoints, chosen);
    return WriteLanePoints(sim, record, taken, quad, depth, chosen);
  }
  // Any other cut goes through the walk over a list of corners, from the side reached on.
  Corner corner[kCornersMax];
  int poly[kPolygonMax];
  const Quad listed = quad;
  const int count = CutList(listed, frame, side, corner, poly);
  // The corners within reach of the reference face, with their depths below it.
  Region region;
  for (int v = 0; v < count; v++) {
    const float* p = corner[poly[v]].p;
    float d[4];
    Sub(d, refCentre, p);
    const float below = Dot(d, u);
    if (below < -reach) continue;
    region.point[region.count] = p;
    region.depth[region.count++] = below > 0 ? below : 0.0f;
  }
  if (region.count < 2) return 0;
  const int taken = ChoosePoints(region, limitPoints, chosen);
  return WritePoints(sim, record, taken, [&](int t, float* impact) {
    Copy4(impact, region.point[chosen[t]]);
    return region.depth[chosen[t]];
  });
}

int FacePointsBase(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
  return FacePoints(sim, b1, b2, record);
}

BCOL_WIDE int FacePointsWide(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
  return FacePoints(sim, b1, b2, record);
}

#if defined(__x86_64__) || defined(__i386__)
BCOL_WIDE512 int FacePointsWide512(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
  return FacePoints(sim, b1, b2, record);
}
#endif

}  // namespace

int BoxFacePoints(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
#if defined(__x86_64__) || defined(__i386__)
  if (bcol::wideBoxTests && bcol::wide512) return FacePointsWide512(sim, b1, b2, record);
#endif
  return bcol::wideBoxTests ? FacePointsWide(sim, b1, b2, record) : FacePointsBase(sim, b1, b2, record);
}
