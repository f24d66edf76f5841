// The separating-axis test of an upright volume (capsule or cylinder) against a triangle, shared by the
// two kinds: the vertical axis, the face normal, the edges crossed with the vertical and the normal, the
// axes from the core segment to the vertices and to the edges; the winning axis names the triangle's
// feature in the record.
#pragma once
#include <float.h>

#include "bCollision/collLine.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

namespace bcol {

/// The overlap interval rule, remembering the triangle feature of the winning axis.
struct TriangleSeparation {
  float best = FLT_MAX;
  float normal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  int feature = EBTRIANGLEPART_NONE;
  bool won = false;  // whether the last axis tested became the best
  bool Axis(const float* axis, float aMin, float aMax, float bMin, float bMax, int part) {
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
    if (won) feature = part;
    return true;
  }
};


/// Prim has base, radius and height; verticalPad widens its interval on the vertical axis; snapToFace
/// turns a best axis close to the face normal into the face.
template <typename Prim>
int UprightTriangleSat(const Prim* a, const _TBCollisionTriangle* b, const float* motion, const float* rotation,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions,
                       float verticalPad, void (*project)(float*, float*, const Prim*, const float*),
                       void (*furthest)(float*, const float*, const Prim*), bool snapToFace) {
  if (maxCollisions <= 0) return 0;
  const float* P[3] = {b->verts[0], b->verts[1], b->verts[2]};
  const float* n = b->normal;
  const float r = a->radius, H = a->height;
  TriangleSeparation sep;
  auto test = [&](const float* axis, int part) {
    float aMin, aMax, tMin, tMax;
    project(&aMin, &aMax, a, axis);
    bProjectTriangleOntoVector(&tMin, &tMax, b, axis);
    return sep.Axis(axis, aMin, aMax, tMin, tMax, part);
  };
  // 1. The vertical axis, its feature the highest or the lowest vertex.
  int hi = P[0][1] > P[1][1] ? 0 : 1, lo = 1 - hi;
  if (P[2][1] > P[hi][1])
    hi = 2;
  else if (P[2][1] < P[lo][1])
    lo = 2;
  {
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float aMin = a->base[1] - verticalPad, aMax = a->base[1] + H + verticalPad, tMin = P[lo][1], tMax = P[hi][1];
    const int part = (tMax <= aMax || tMin <= aMin) ? EBTRIANGLEPART_VERT0 + hi : EBTRIANGLEPART_VERT0 + lo;
    if (!sep.Axis(up, aMin, aMax, tMin, tMax, part)) return 0;
  }
  // 2. The face normal.
  {
    float aMin, aMax;
    project(&aMin, &aMax, a, n);
    const float t = Dot(n, P[0]);
    if (!sep.Axis(n, aMin, aMax, t, t, EBTRIANGLEPART_PLANE)) return 0;
  }
  // 3. Each edge crossed with the vertical and with the face normal.
  const int edgeOrder[3][3] = {{0, 1, EBTRIANGLEPART_EDGE0}, {0, 2, EBTRIANGLEPART_EDGE2}, {2, 1, EBTRIANGLEPART_EDGE1}};
  for (const auto& eo : edgeOrder) {
    float e[3], axis[4];
    Sub(e, P[eo[0]], P[eo[1]]);
    if (e[0] != 0.0f || e[2] != 0.0f) {
      Set4(axis, -e[2], 0.0f, e[0], 1.0f);
      bmVanillaVectorNorm(axis, axis);
      if (!test(axis, eo[2])) return 0;
    }
    Cross(axis, e, n);
    // a zero axis (a degenerate triangle) separates nothing and has no direction to push along
    if (bmVanillaVectorNorm(axis, axis) > 0.0f && !test(axis, eo[2])) return 0;
  }
  // 4. From the core's nearest point to each vertex.
  for (int i = 0; i < 3; i++) {
    float d[4];
    Sub(d, P[i], a->base);
    if (d[1] > H)
      d[1] -= H;
    else if (d[1] > 0.0f)
      d[1] = 0.0f;
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f) continue;
    bmVanillaVectorNorm(d, d);
    if (!test(d, EBTRIANGLEPART_VERT0 + i)) return 0;
  }
  // 5. Between the core and each edge; the contact point is remembered for an edge axis that wins.
  _TBCollisionLine core;
  PutPoint(core.start, a->base);
  PutPoint(core.end, a->base);
  core.end[1] += H;
  float edgeContact[4];
  bool edgeWon = false;
  for (int k = 0; k < 3; k++) {
    _TBCollisionLine edge;
    Copy4(edge.start, P[k]);
    Copy4(edge.end, P[(k + 1) % 3]);
    float pA[4], pE[4], axis[4];
    bcSegmentSegmentClosestPoint(pA, pE, &core, &edge, 0.0f);
    Sub(axis, pE, pA);
    if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f) continue;
    bmVanillaVectorNorm(axis, axis);
    if (!test(axis, EBTRIANGLEPART_EDGE0 + k)) return 0;
    if (sep.won) {
      AddScaled(edgeContact, pA, axis, r);
      edgeContact[3] = 1.0f;
    }
    if (sep.won) edgeWon = true;
  }
  // 6. A best axis within about 10 degrees of the face normal is the face (when asked).
  const float c = Dot(n, sep.normal);
  if (snapToFace && sep.feature != EBTRIANGLEPART_PLANE && (c > 0.985f || c < -0.985f)) {
    const float s = c > 0.0f ? 1.0f : -1.0f;
    Set4(sep.normal, s * n[0], s * n[1], s * n[2], 1.0f);
    sep.feature = EBTRIANGLEPART_PLANE;
  }
  _TBCollision* rec = collisionInfo;
  rec->flags = 0;
  // Every moving test that touches at the start says so.
  if (MarkStart(rec, motion || rotation, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) {
    if (edgeWon) {
      Copy4(rec->impact, edgeContact);
    } else {
      const float back[3] = {-sep.normal[0], -sep.normal[1], -sep.normal[2]};
      furthest(rec->impact, back, a);
    }
  }
  if (flags & BCOLLFLAG_TIME) rec->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(rec->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(rec->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) rec->penetration = sep.best;
  rec->info3D.trianglePart2 = (unsigned short)sep.feature;
  return 1;
}

}  // namespace bcol
