// The segment-triangle test where the segment meets the triangle at its start, against the same rules
// written out plainly, one sum at a time: every record bit for bit, over random segments and those that
// run along edges, through corners, parallel to the plane, ending in it, of no length, tiny, or NaN.
#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "bCollision/collLine.h"
#include "bCollision/collTriangle.h"
#include "bMaths/maths.h"

namespace {

float DotOf(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void SubOf(float* d, const float* a, const float* b) {
  for (int k = 0; k < 3; k++) d[k] = a[k] - b[k];
}

void CrossOf(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  d[0] = x, d[1] = y, d[2] = z;
}

/// Whether P (in the triangle's plane) lies on its face: 1, 0, or -1 for a triangle of no extent in the
/// projection onto the two axes its normal leans least on.
int PlainOnFace(const float* P, const _TBCollisionTriangle* t) {
  const float ax = fabsf(t->normal[0]), ay = fabsf(t->normal[1]), az = fabsf(t->normal[2]);
  const int k = ax > ay && ax > az ? 0 : (ax <= ay && ay > az ? 1 : 2);
  const int a = k == 0 ? 1 : 0, b = k == 2 ? 1 : 2;
  const float* v0 = t->verts[0];
  const float p[2] = {P[a] - v0[a], P[b] - v0[b]};
  float e1[2] = {t->verts[1][a] - v0[a], t->verts[1][b] - v0[b]};
  float e2[2] = {t->verts[2][a] - v0[a], t->verts[2][b] - v0[b]};
  if (fabsf(e2[1]) <= fabsf(e1[1])) {
    if (fabsf(e1[1]) < bcMinimumSize) return -1;
    for (int i = 0; i < 2; i++) {
      const float x = e1[i];
      e1[i] = e2[i];
      e2[i] = x;
    }
  }
  const float r = e2[0] / e2[1];
  const float u = (p[0] - p[1] * r) / (e1[0] - e1[1] * r);
  const float v = (p[1] - u * e1[1]) / e2[1];
  const float eps = bcEpsilon;
  return u >= -eps && u <= 1.0f + eps && v >= -eps && v <= 1.0f + eps && u + v <= 1.0f + eps;
}

constexpr int kSweeps = -2;  ///< the test goes on to sweep the segment: not restated here

/// The start contact of a segment with a triangle, each edge's distance taken by bLineLineDist.
int PlainLineTriangle(const _TBCollisionLine* a, const _TBCollisionTriangle* b, bool moving,
                      const float* centreOfRotation, int flags, _TBCollision* c) {
  c->flags = 0;
  const float* n = b->normal;
  float rs[3], re[3];
  SubOf(rs, a->start, b->verts[0]);
  SubOf(re, a->end, b->verts[0]);
  const float ds = DotOf(rs, n), de = DotOf(re, n);
  if ((ds == 0.0f) != (de == 0.0f) || ds * de < 0.0f) {
    const float as = fabsf(ds), ae = fabsf(de);
    float P[4];
    for (int k = 0; k < 3; k++) P[k] = (ae * a->start[k] + as * a->end[k]) / (as + ae);
    P[3] = 1.0f;
    const int on = PlainOnFace(P, b);
    if (on < 0) return 0;
    if (on) {
      if (moving) {
        c->flags |= BCOLLRESULT_ATSTART;
        if (flags & BCOLLFLAG_BOOLEAN) return 1;
      }
      if (flags & BCOLLFLAG_IMPACT) memcpy(c->impact, P, sizeof(P));
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      float normal[4], pen = as <= ae ? as : ae;
      auto facing = [&](bool flip) {
        normal[0] = flip ? -n[0] : n[0], normal[1] = flip ? -n[1] : n[1], normal[2] = flip ? -n[2] : n[2];
        normal[3] = 1.0f;
      };
      if (flags & BCOLLFLAG_ALLCONTACTS) {
        facing((ds < 0.0f && as > ae) || (ds >= 0.0f && as <= ae));
      } else if (flags & (BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION)) {
        const int ends[3][2] = {{0, 1}, {2, 1}, {2, 0}};
        int best = 0;
        float bestDist = 0.0f;
        for (int i = 0; i < 3; i++) {
          _TBCollisionLine edge;
          memcpy(edge.start, b->verts[ends[i][0]], sizeof(edge.start));
          memcpy(edge.end, b->verts[ends[i][1]], sizeof(edge.end));
          const float dd = bLineLineDist(a, &edge);
          if (i == 0 || dd < bestDist) best = i, bestDist = dd;
        }
        if (bestDist < pen) {
          pen = bestDist;
          float d[3], e[3], c2[4];
          SubOf(d, a->end, a->start);
          SubOf(e, b->verts[ends[best][1]], b->verts[ends[best][0]]);
          CrossOf(c2, d, e);
          c2[3] = 1.0f;
          if (!(flags & BCOLLFLAG_RAWNORMAL)) {
            const float len = sqrtf(DotOf(c2, c2));
            if (len >= FLT_MIN)
              for (int k = 0; k < 3; k++) c2[k] /= len;
          }
          float toEnd[3];
          SubOf(toEnd, b->verts[ends[best][1]], a->end);
          if (DotOf(c2, toEnd) < 0.0f)
            for (int k = 0; k < 3; k++) c2[k] = -c2[k];
          memcpy(normal, c2, sizeof(c2));
        } else {
          facing(as <= ae ? ds > 0.0f : de > 0.0f);
        }
      }
      if (flags & BCOLLFLAG_NORMAL) memcpy(c->normal, normal, sizeof(normal));
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
      if (flags & BCOLLFLAG_POSITION) {
        const float* ref = centreOfRotation ? centreOfRotation : a->start;
        for (int k = 0; k < 3; k++) c->position[k] = ref[k];
        c->position[3] = 1.0f;
      }
      return 1;
    }
  }
  return moving ? kSweeps : 0;
}

_TBCollisionTriangle TriangleOf(const float (*v)[3]) {
  _TBCollisionTriangle t;
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) t.verts[i][k] = v[i][k];
    t.verts[i][3] = 1.0f;
  }
  bcCalculateTriangleNormal(&t);
  return t;
}

struct Case {
  _TBCollisionTriangle tri;
  _TBCollisionLine line;
};

/// A point of the triangle by barycentric weights (u, v) of corners 1 and 2.
void OnTriangle(float* p, const _TBCollisionTriangle& t, float u, float v) {
  for (int k = 0; k < 3; k++)
    p[k] = t.verts[0][k] + u * (t.verts[1][k] - t.verts[0][k]) + v * (t.verts[2][k] - t.verts[0][k]);
  p[3] = 1.0f;
}

/// The segment from p - h * dir to p + g * dir.
_TBCollisionLine Through(const float* p, const float* dir, float h, float g) {
  _TBCollisionLine l;
  for (int k = 0; k < 3; k++) l.start[k] = p[k] - h * dir[k], l.end[k] = p[k] + g * dir[k];
  l.start[3] = l.end[3] = 1.0f;
  return l;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  unsigned int s = 12345u;
  auto rnd = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  // Triangles leaning on each axis, a sliver, and random ones.
  const float fixed[][3][3] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},      // y = 0, facing up
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},      // x = 0
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},      // z = 0
      {{0, 0, 0}, {1, 0.5f, 0}, {0, 0.3f, 1}},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 1e-6f}},  // a sliver
  };
  std::vector<_TBCollisionTriangle> tris;
  for (const auto& f : fixed) tris.push_back(TriangleOf(f));
  for (int i = 0; i < 40; i++) {
    float v[3][3];
    for (auto& c : v)
      for (float& x : c) x = rnd(-2.0f, 2.0f);
    tris.push_back(TriangleOf(v));
  }
  for (const auto& t : tris) {
    // Random segments about the triangle.
    for (int i = 0; i < 60; i++) {
      Case c{t, {}};
      for (int k = 0; k < 3; k++) c.line.start[k] = rnd(-3.0f, 3.0f), c.line.end[k] = rnd(-3.0f, 3.0f);
      c.line.start[3] = c.line.end[3] = 1.0f;
      cases.push_back(c);
    }
    // Through points of the face, its edges and its corners, at random slants, the ends at random
    // distances; with slants along the normal, and ending or starting in the plane.
    const float weights[][2] = {{0.2f, 0.3f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1},
                                {1.001f, 0}, {-0.002f, 0.5f}, {0.5f, 0.502f}, {0.7f, 0.7f}};
    for (const auto& w : weights) {
      float p[4];
      OnTriangle(p, t, w[0], w[1]);
      for (int i = 0; i < 6; i++) {
        float dir[3];
        for (float& x : dir) x = rnd(-1.0f, 1.0f);
        if (i == 0)
          for (int k = 0; k < 3; k++) dir[k] = t.normal[k];
        cases.push_back({t, Through(p, dir, rnd(0.01f, 2.0f), rnd(0.01f, 2.0f))});
        if (i == 1) cases.push_back({t, Through(p, dir, 0.0f, 1.0f)});
        if (i == 2) cases.push_back({t, Through(p, dir, 1.0f, 0.0f)});
      }
    }
    // Along an edge, lying in the plane and lifted off it; parallel to the plane; of no length.
    for (int e = 0; e < 3; e++) {
      const float* from = t.verts[e];
      const float* to = t.verts[(e + 1) % 3];
      float dir[3];
      for (int k = 0; k < 3; k++) dir[k] = to[k] - from[k];
      cases.push_back({t, Through(from, dir, 0.2f, 1.2f)});
      float lifted[4];
      for (int k = 0; k < 3; k++) lifted[k] = from[k] + 0.5f * t.normal[k];
      lifted[3] = 1.0f;
      cases.push_back({t, Through(lifted, dir, 0.0f, 1.0f)});
      cases.push_back({t, Through(t.verts[e], dir, 0.0f, 0.0f)});
    }
  }
  // NaN and infinity in the segment and in the triangle, and a triangle of tiny size (cross products
  // below FLT_MIN).
  const float nan = NAN, inf = INFINITY;
  const _TBCollisionTriangle ground = tris[0];
  const _TBCollisionLine odd[] = {
      {{0.2f, nan, 0.2f, 1}, {0.2f, -1, 0.2f, 1}}, {{0.2f, 1, 0.2f, 1}, {nan, -1, 0.2f, 1}},
      {{nan, nan, nan, 1}, {nan, nan, nan, 1}},    {{0.2f, 1, 0.2f, 1}, {0.2f, -inf, 0.2f, 1}},
      {{inf, 1, 0.2f, 1}, {0.2f, -1, 0.2f, 1}},    {{0.2f, 1, 0.2f, nan}, {0.2f, -1, 0.2f, nan}},
  };
  for (const auto& l : odd) cases.push_back({ground, l});
  _TBCollisionTriangle bad = ground;
  bad.verts[1][0] = nan;
  cases.push_back({bad, {{0.2f, 1, 0.2f, 1}, {0.2f, -1, 0.2f, 1}}});
  bad = ground;
  bad.normal[1] = nan;
  cases.push_back({bad, {{0.2f, 1, 0.2f, 1}, {0.2f, -1, 0.2f, 1}}});
  const float tiny[3][3] = {{0, 0, 0}, {0, 0, 1e-20f}, {1e-20f, 0, 0}};
  const _TBCollisionTriangle small = TriangleOf(tiny);
  for (int i = 0; i < 20; i++) {
    float p[4], dir[3];
    OnTriangle(p, small, rnd(0.0f, 0.5f), rnd(0.0f, 0.5f));
    for (float& x : dir) x = rnd(-1e-20f, 1e-20f);
    dir[1] = 1e-20f;
    cases.push_back({small, Through(p, dir, 1.0f, 1.0f)});
  }
  return cases;
}

TEST(LineTriangle, StartContactsMatchThePlainRulesBitForBit) {
  const float centre[4] = {0.25f, -3.0f, 7.0f, 1.0f};
  const float down[4] = {0.0f, -1.0f, 0.0f, 1.0f};
  const int all = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION;
  struct Ask {
    int flags;
    bool moving;
    bool centred;
  };
  const Ask asks[] = {
      {0, false, false},
      {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, false, false},
      {BCOLLFLAG_NORMAL, false, false},
      {BCOLLFLAG_PENETRATION, false, false},
      {all, false, true},
      {all | BCOLLFLAG_RAWNORMAL, false, false},
      {all | BCOLLFLAG_ALLCONTACTS, false, false},
      {all | BCOLLFLAG_BOOLEAN, false, false},
      {all, true, false},
      {all | BCOLLFLAG_BOOLEAN, true, true},
  };
  const std::vector<Case> cases = Cases();
  int hits = 0, compared = 0;
  for (const Ask& ask : asks) {
    for (size_t i = 0; i < cases.size(); i++) {
      const Case& c = cases[i];
      _TBCollision want[4], got[4];
      memset((void*)want, 0xA5, sizeof(want));
      memset((void*)got, 0xA5, sizeof(got));
      const float* cor = ask.centred ? centre : nullptr;
      const int n = PlainLineTriangle(&c.line, &c.tri, ask.moving, cor, ask.flags, want);
      if (n == kSweeps) continue;
      const float* motion = ask.moving ? down : nullptr;
      const int m = bcCollideLineTriangle(&c.line, &c.tri, motion, nullptr, cor, ask.flags, got, 4);
      ASSERT_EQ(m, n) << "case " << i << ", flags " << ask.flags;
      ASSERT_EQ(memcmp(want, got, sizeof(want)), 0) << "case " << i << ", flags " << ask.flags;
      hits += n;
      compared++;
    }
  }
  // The cases reach both answers in good number.
  EXPECT_GT(hits, compared / 10);
  EXPECT_LT(hits, compared * 9 / 10);
}

}  // namespace
