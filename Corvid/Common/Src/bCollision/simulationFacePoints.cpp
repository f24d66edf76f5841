// The corners of the region where two boxes touch over a face, for the rings of persistent contacts.
#include <math.h>
#include <string.h>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "bCollision/simulationStandIns.h"
#include "bMaths/maths.h"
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

inline V4 Load(const float* p) {
  V4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
inline V4 Splat(float x) { return V4{x, x, x, x}; }

/// A four-cornered polygon, a corner to a lane: its x, y and z, and its offsets along the reference
/// face's side axes.
struct Quad {
  float p[3][4];
  float off[2][4];
  /// Dot(corner, axis) - centre in each lane, summed as Dot sums it.
  void Offsets(int a, const float* axis, float centre) {
    const V4 o = ((Load(p[0]) * Splat(axis[0]) + Load(p[1]) * Splat(axis[1])) + Load(p[2]) * Splat(axis[2])) -
                 Splat(centre);
    memcpy(off[a], &o, sizeof(o));
  }
};

}  // namespace

/// The reference face is the face of either box that faces the other most squarely along the record's
/// normal; the facing face of the other box is cut to its four sides, one side at a time (a corner on
/// the far side of a cut is dropped, an edge crossing it is cut where it crosses), and what is left
/// within the reach of the reference face gives the region's corners with their depths below it.
int BoxFacePoints(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
  const _TBCollisionGeometry* g1 = b1->collision;
  const _TBCollisionGeometry* g2 = b2->collision;
  if (!g1 || !g2 || g1->type != EBBODY_BOX || g2->type != EBBODY_BOX || !b1->worldCollision.box ||
      !b2->worldCollision.box)
    return 0;
  const _TBCollisionBox* box[2] = {b1->worldCollision.box, b2->worldCollision.box};
  const float* n = record->normal;
  TBMatrix own[2];
  const float (*axes[2])[4] = {BoxAxes(b1, box[0], own[0]), BoxAxes(b2, box[1], own[1])};
  int best[2] = {0, 0};
  float along[2] = {0, 0};
  for (int b = 0; b < 2; b++)
    for (int k = 0; k < 3; k++) {
      const float d = fabsf(Dot(axes[b][k], n));
      if (d > along[b]) along[b] = d, best[b] = k;
    }
  // Only a face that faces the other squarely makes a region of corners.
  if (along[0] < 0.9f && along[1] < 0.9f) return 0;
  const int ref = along[1] >= along[0] ? 1 : 0, inc = 1 - ref;
  const _TBCollisionBox& rb = *box[ref];
  const _TBCollisionBox& ib = *box[inc];
  const float (*ra)[4] = axes[ref];
  const float (*ia)[4] = axes[inc];
  // The reference face's outward normal points to the other box: along n for the second body.
  float u[4];
  Scale(u, n, ref == 1 ? 1.0f : -1.0f);
  const int k = best[ref];
  const float sk = Dot(ra[k], u) > 0 ? 1.0f : -1.0f;
  float refCentre[4];
  AddScaled(refCentre, rb.position, ra[k], sk * rb.halfSize[k]);
  const int i1 = k == 2 ? 0 : k + 1, i2 = k == 0 ? 2 : k - 1;
  // The incident face: the other box's face turned most against u.
  int kk = 0;
  float most = -1;
  for (int j = 0; j < 3; j++) {
    const float d = fabsf(Dot(ia[j], u));
    if (d > most) most = d, kk = j;
  }
  const float sj = Dot(ia[kk], u) > 0 ? -1.0f : 1.0f;
  const int j1 = kk == 2 ? 0 : kk + 1, j2 = kk == 0 ? 2 : kk - 1;
  // The reference face's side axes, their centre lines and half widths.
  const float* sideAxis[2] = {ra[i1], ra[i2]};
  const float centre[2] = {Dot(rb.position, sideAxis[0]), Dot(rb.position, sideAxis[1])};
  const float limit[2] = {rb.halfSize[i1], rb.halfSize[i2]};
  // The incident face's corners, (+,+), (-,+), (-,-), (+,-) along its two edges from its centre, one
  // to a lane, with their offsets along the two side axes.
  Quad quad;
  {
    float base[4], e1[3], e2[3];
    AddScaled(base, ib.position, ia[kk], sj * ib.halfSize[kk]);
    for (int c = 0; c < 3; c++) e1[c] = ia[j1][c] * ib.halfSize[j1], e2[c] = ia[j2][c] * ib.halfSize[j2];
    for (int c = 0; c < 3; c++) {
      const float plus = base[c] + e1[c], minus = base[c] - e1[c];
      quad.p[c][0] = plus + e2[c], quad.p[c][1] = minus + e2[c];
      quad.p[c][2] = minus - e2[c], quad.p[c][3] = plus - e2[c];
    }
    for (int a = 0; a < 2; a++) quad.Offsets(a, sideAxis[a], centre[a]);
  }
  // The polygon's corners in order: the lanes of the quad while each cut leaves four corners (the
  // usual case), else as a list of corners.
  Corner corner[kCornersMax];
  int made = 0;
  int bufferA[kPolygonMax], bufferB[kPolygonMax];
  int* poly = bufferA;
  int* next = bufferB;
  int count = 4;
  float beyond[kPolygonMax];
  // The offsets a corner made by a cut needs for the later cuts: along the first axis for the second
  // cut, along the second for the last two.
  auto offsetsAfter = [&](int side, const float* p, float* off) {
    off[0] = side == 0 ? Dot(p, sideAxis[0]) - centre[0] : 0.0f;
    off[1] = side < 3 ? Dot(p, sideAxis[1]) - centre[1] : 0.0f;
  };
  int side = 0;
  bool lanes = true;
  for (; side < 4; side++) {
    const int a = side >> 1;
    const V4 off = Load(quad.off[a]);
    const V4 bv = ((side & 1) ? -off : off) - Splat(limit[a]);
    const unsigned int in = Bits(bv < Splat(0)), out = Bits(bv > Splat(0));
    // Every corner strictly inside: the side cuts nothing.
    if (in == 0xF) continue;
    if ((in | out) != 0xF || !(in == 0x3 || in == 0x6 || in == 0x9 || in == 0xC)) {
      // Any other cut goes through the walk below, from this side on.
      for (int v = 0; v < 4; v++) {
        for (int c = 0; c < 3; c++) corner[v].p[c] = quad.p[c][v];
        corner[v].p[3] = 1;
        corner[v].off[0] = quad.off[0][v], corner[v].off[1] = quad.off[1][v];
        poly[v] = v;
      }
      made = 4;
      lanes = false;
      break;
    }
    // Two neighbouring corners strictly beyond the side and two strictly inside (a face over another
    // of its size, shifted a little across the side): the two beyond give way to the crossings of the
    // edges that leave them, in the order the walk below takes.
    float m[2][4], mo[2][2];
    int from[2][2];
    switch (in) {
      case 0xC: from[0][0] = 1, from[0][1] = 2, from[1][0] = 3, from[1][1] = 0; break;
      case 0x9: from[0][0] = 0, from[0][1] = 1, from[1][0] = 2, from[1][1] = 3; break;
      case 0x3: from[0][0] = 1, from[0][1] = 2, from[1][0] = 3, from[1][1] = 0; break;
      default: from[0][0] = 0, from[0][1] = 1, from[1][0] = 2, from[1][1] = 3; break;
    }
    for (int e = 0; e < 2; e++) {
      const int v = from[e][0], w = from[e][1];
      const float dp = bv[v], dq = bv[w];
      const float t = dp / (dp - dq);
      for (int c = 0; c < 3; c++) m[e][c] = quad.p[c][v] + t * (quad.p[c][w] - quad.p[c][v]);
      m[e][3] = 1;
      offsetsAfter(side, m[e], mo[e]);
    }
    // The lanes of the new polygon, kept corners (k) and crossings (x) as the walk orders them, written
    // over the old: the kept corners stay in their lanes, but those of the last two lanes, which move
    // down one between the crossings.
    auto crossing = [&](int lane, int e) {
      for (int c = 0; c < 3; c++) quad.p[c][lane] = m[e][c];
      quad.off[0][lane] = mo[e][0], quad.off[1][lane] = mo[e][1];
    };
    if (in == 0xC)
      for (int lane = 1; lane < 3; lane++) {
        for (int c = 0; c < 3; c++) quad.p[c][lane] = quad.p[c][lane + 1];
        quad.off[0][lane] = quad.off[0][lane + 1], quad.off[1][lane] = quad.off[1][lane + 1];
      }
    switch (in) {
      case 0x9: crossing(1, 0), crossing(2, 1); break;  // k x x k
      case 0x3: crossing(2, 0), crossing(3, 1); break;  // k k x x
      default: crossing(0, 0), crossing(3, 1); break;   // x k k x (0xC, 0x6)
    }
  }
  if (!lanes) {
    // The corner where the edge from poly[v] to poly[w] crosses the side of this cut.
    auto cut = [&](int side, int v, int w) {
      const float* p = corner[poly[v]].p;
      const float* q = corner[poly[w]].p;
      const float dp = beyond[v], dq = beyond[w];
      Corner& m = corner[made];
      const float t = dp / (dp - dq);
      for (int c = 0; c < 3; c++) m.p[c] = p[c] + t * (q[c] - p[c]);
      m.p[3] = 1;
      offsetsAfter(side, m.p, m.off);
      return made++;
    };
    for (; side < 4 && count > 0; side++) {
      const int a = side >> 1;
      const bool minus = (side & 1) != 0;
      // Each corner's distance beyond the side, taken once for the two edges it ends.
      bool inside = true;
      for (int v = 0; v < count; v++) {
        const float off = corner[poly[v]].off[a];
        beyond[v] = (minus ? -off : off) - limit[a];
        inside = inside && beyond[v] < 0;
      }
      // Every corner strictly inside: the side cuts nothing and the polygon stays as it is.
      if (inside) continue;
      // Walk the edges: a corner inside or on the side stays, an edge crossing it is cut there.
      int kept = 0;
      for (int v = 0; v < count; v++) {
        const int w = v + 1 < count ? v + 1 : 0;
        const float dp = beyond[v], dq = beyond[w];
        if (dp <= 0 && kept < kPolygonMax) next[kept++] = poly[v];
        if ((dp < 0) != (dq < 0) && dp != dq && kept < kPolygonMax) next[kept++] = cut(side, v, w);
      }
      count = kept;
      int* t = poly;
      poly = next, next = t;
    }
  } else {
    for (int v = 0; v < 4; v++) {
      for (int c = 0; c < 3; c++) corner[v].p[c] = quad.p[c][v];
      corner[v].p[3] = 1;
      poly[v] = v;
    }
  }
  // The corners within reach of the reference face, with their depths below it.
  const float unit = sim->unitDistanceInWorldScale > 0 ? sim->unitDistanceInWorldScale : 1.0f;
  const float reach = kFacePointReach * unit;
  const float* point[kPolygonMax];
  float depth[kPolygonMax];
  int kept = 0;
  for (int v = 0; v < count; v++) {
    const float* p = corner[poly[v]].p;
    float d[4];
    Sub(d, refCentre, p);
    const float below = Dot(d, u);
    if (below < -reach) continue;
    point[kept] = p;
    depth[kept++] = below > 0 ? below : 0.0f;
  }
  if (kept < 2) return 0;
  const int limitPoints = sim->maxPointsPerContact < kFacePointsMax ? sim->maxPointsPerContact : kFacePointsMax;
  int chosen[kFacePointsMax];
  int taken = 0;
  bool used[kPolygonMax] = {};
  int deepest = 0;
  for (int v = 1; v < kept; v++)
    if (depth[v] > depth[deepest]) deepest = v;
  chosen[taken++] = deepest, used[deepest] = true;
  // Each corner's squared distance to the nearest of those taken (a distance that is not a number
  // counts for nothing).
  float nearest[kPolygonMax];
  for (int v = 0; v < kept; v++) nearest[v] = 1e30f;
  while (taken < limitPoints && taken < kept) {
    if (taken == kept - 1) {
      // One corner left: it is the furthest whatever its distances (they are never a NaN).
      int v = 0;
      while (used[v]) v++;
      chosen[taken++] = v, used[v] = true;
      break;
    }
    const float* last = point[chosen[taken - 1]];
    int far = -1;
    float farthest = -1;
    for (int v = 0; v < kept; v++) {
      if (used[v]) continue;
      const float d = DistSq(point[v], last);
      if (d < nearest[v]) nearest[v] = d;
      if (nearest[v] > farthest) farthest = nearest[v], far = v;
    }
    if (far < 0) break;
    chosen[taken++] = far, used[far] = true;
  }
  // Each point is a copy of the record with its own place and depth. The record may be the first of
  // the scratch records: the later ones are written from it first, and it last.
  _TBCollision* out = sim->newCollisions;
  _TBCollision held;
  if (record > out && record < out + taken) {
    memcpy(&held, record, sizeof(held));
    record = &held;
  }
  for (int t = taken - 1; t >= 0; t--) {
    _TBCollision& r = out[t];
    if (&r != record) memcpy(&r, record, sizeof(r));
    Copy4(r.impact, point[chosen[t]]);
    r.penetration = depth[chosen[t]];
    r.flags &= ~BSIMCOLL_DUPLICATE;
  }
  return taken;
}
