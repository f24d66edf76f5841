// The moving sphere against one triangle: the face, else the nearest edge or corner, at the start and
// along the motion, honouring the edges a mesh walk excludes in the test flags' top byte.
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

using namespace bcol;

namespace {

// With all three bits set no edge or corner can count, and both the start test and the sweep end
// after the face test.
constexpr int kEdgeBits = BCOLLFLAG_NOEDGE0 | BCOLLFLAG_NOEDGE1 | BCOLLFLAG_NOEDGE2;
// Keeps the triangle's own normal at the start even when the centre is behind the plane, and
// measures the depth as r - dist. With r = 1 and dist = -0.25 the depth is 1.25; without the bit
// the normal is flipped and the depth is 0.75.
constexpr unsigned int kFrontFace = 0x80000000u;

inline float Len(const float* v) { return sqrtf(Dot(v, v)); }

inline void Neg3(float* v) { Set4(v, -v[0], -v[1], -v[2], 1.0f); }

/// A unit vector along v unless raw (v itself); defaultNormal for a zero vector.
void UnitOr(float* dest, const float* v, int flags) {
  Set4(dest, v[0], v[1], v[2], 1.0f);
  // The bound is on the squared length, so a vector that is tiny but not exactly zero also gets
  // defaultNormal instead of a division by next to nothing.
  if (Dot(v, v) < FLT_MIN) {
    Copy4(dest, defaultNormal);
    return;
  }
  NormalFor(dest, flags);
}

/// Where a point of the plane lies in the triangle: its coordinates along edges 0 and 2 and its region on
/// each edge (0 before the edge's first vertex, 1 along it, 2 past its second).
struct FacePoint {
  float a, b;
  int region[3];
  // The tolerance widens the face slightly on every side, so a point on a shared border is taken
  // by the face and not left to the edge tests.
  bool OnFace() const {
    const float e = bcEpsilon;
    return a >= -e && a <= 1.0f + e && b >= -e && b <= 1.0f + e && a + b <= 1.0f + e;
  }
};

/// Projects the point onto the face; false when the triangle degenerates in the projection.
bool Project(const _TBCollisionTriangle* t, const float* point, FacePoint* fp) {
  // Works in the two axes left after DropAxis and solves P = a * e1 + b * e2 there. With e1 = (4,
  // 0), e2 = (0, 2) and P = (1, 1), e2 is the divisor, f = 1 / 4 and g = 1 / 2, so a = 0.25, b =
  // 0.5 and the point is on the face.
  const int k = DropAxis(t->normal);
  const int i0 = k == 0 ? 1 : 0, i1 = k == 2 ? 1 : 2;
  const float* v0 = t->verts[0];
  const float P[2] = {point[i0] - v0[i0], point[i1] - v0[i1]};
  const float e1[2] = {t->verts[1][i0] - v0[i0], t->verts[1][i1] - v0[i1]};
  const float e2[2] = {t->verts[2][i0] - v0[i0], t->verts[2][i1] - v0[i1]};
  // The edge with the larger second coordinate becomes the divisor E, which keeps E[1] as far from
  // zero as the triangle allows. f then belongs to the other edge F, hence the exchange when a and
  // b are stored.
  const bool pivotE1 = fabsf(e2[1]) <= fabsf(e1[1]);
  const float* E = pivotE1 ? e1 : e2;
  const float* F = pivotE1 ? e2 : e1;
  if (fabsf(E[1]) < bcMinimumSize) return false;
  const float r = E[0] / E[1];
  const float f = (P[0] - P[1] * r) / (F[0] - F[1] * r);
  const float g = (P[1] - f * F[1]) / E[1];
  fp->a = pivotE1 ? g : f;
  fp->b = pivotE1 ? f : g;
  // Compares the dot product with the squared edge length, which avoids a division. The bands are
  // those of the projected edges, not of the edges in space. An edge of no length gives 0.
  auto region = [](float t, float len2) { return t <= 0.0f ? 0 : (t >= len2 ? 2 : 1); };
  const float e21[2] = {e2[0] - e1[0], e2[1] - e1[1]};
  const float p1[2] = {P[0] - e1[0], P[1] - e1[1]};
  fp->region[0] = region(P[0] * e1[0] + P[1] * e1[1], e1[0] * e1[0] + e1[1] * e1[1]);
  fp->region[1] = region(p1[0] * e21[0] + p1[1] * e21[1], e21[0] * e21[0] + e21[1] * e21[1]);
  fp->region[2] = region(P[0] * e2[0] + P[1] * e2[1], e2[0] * e2[0] + e2[1] * e2[1]);
  return true;
}

/// The ends of each edge and the parts of a contact on its start, its end and itself.
struct Edge {
  int from, to;
  EBTrianglePart startPart, endPart, edgePart;
  int bit;
};
// Edge 2 runs from vertex 0 to vertex 2, not back round the triangle. FacePoint::region uses the
// same directions, so turning an edge round here means changing Project and the vertex choice too.
const Edge kEdges[3] = {
    {0, 1, EBTRIANGLEPART_VERT0, EBTRIANGLEPART_VERT1, EBTRIANGLEPART_EDGE0, BCOLLFLAG_NOEDGE0},
    {1, 2, EBTRIANGLEPART_VERT1, EBTRIANGLEPART_VERT2, EBTRIANGLEPART_EDGE1, BCOLLFLAG_NOEDGE1},
    {0, 2, EBTRIANGLEPART_VERT0, EBTRIANGLEPART_VERT2, EBTRIANGLEPART_EDGE2, BCOLLFLAG_NOEDGE2},
};
/// The two edges that meet at each vertex.
const int kVertexEdges[3][2] = {{0, 2}, {0, 1}, {2, 1}};

// A corner drops out only when both of its edges are excluded. With NOEDGE0 and NOEDGE2 set vertex
// 0 is out, while vertices 1 and 2 still count through edge 1.
bool VertexExcluded(int v, int flags) {
  return (flags & kEdges[kVertexEdges[v][0]].bit) && (flags & kEdges[kVertexEdges[v][1]].bit);
}

}  // namespace

// Overlap at rest, where exact touching counts. The normal runs from the point to the centre. A
// centre right on the point gives defaultNormal and the full radius as depth.
int bCollideFastSpherePoint(const _TBCollisionSphere* sphere, const float* point, int flags, _TBCollision* c) {
  float d[4];
  Sub(d, sphere->centre, point);
  const float dd = Dot(d, d), r = sphere->radius;
  if (dd > r * r) return 0;
  UnitOr(c->normal, d, flags);
  PutPoint(c->impact, point);
  c->penetration = r - sqrtf(dd);
  c->time = 0.0f;
  PutPoint(c->position, sphere->centre);
  return 1;
}

// Finds where the centre's path enters the ball of radius r around the point. With r = 5, the
// point 13 ahead and 3 aside and a motion of length 18, s = 4, contact comes after 13 - 4 = 9 and
// time is 0.5. On a miss c is left untouched.
int bCollideFastSpherePointMoving(const _TBCollisionSphere* sphere, const float* point, const float* motion, int,
                                  _TBCollision* c) {
  float u[4];
  const float L = bmVanillaVectorNorm(u, motion);
  if (L == 0.0f) return 0;
  const float r = sphere->radius;
  float d[3], q[3];
  Sub(d, point, sphere->centre);
  const float a = Dot(u, d);
  if (a < 0.0f) return 0;
  AddScaled(q, d, u, -a);
  const float h = r * r - Dot(q, q);
  // A path that just grazes the ball is a miss, unlike touching at rest in
  // bCollideFastSpherePoint.
  if (h <= 0.0f) return 0;
  const float s = sqrtf(h);
  // A negative a - s means that the sphere overlaps the point already, which is the start test's
  // business; beyond L the motion ends too early.
  if (a - s < 0.0f || a - s > L) return 0;
  float v[3], dv[3];
  AddScaled(v, q, u, s);
  // |v| = r: -v / r, normalised so that a tiny radius does not round it off unit length (raw or not)
  const float back[3] = {-v[0], -v[1], -v[2]};
  UnitOr(c->normal, back, 0);
  PutPoint(c->impact, point);
  c->penetration = 0.0f;
  Set4(c->position, point[0] - v[0], point[1] - v[1], point[2] - v[2], 1.0f);
  Sub(dv, d, v);
  c->time = Dot(u, dv) / L;
  return 1;
}

// The foot is not clamped to the ends, so the impact may lie beyond either of them; the caller has
// to pick an edge that the centre is beside. A line of no length is treated as the point start.
int bCollideFastSphereInfiniteLine(const _TBCollisionSphere* sphere, const float* start, const float* end, int flags,
                                   _TBCollision* c) {
  float e[3], w[3], q[4];
  Sub(e, end, start);
  Sub(w, sphere->centre, start);
  const float ee = Dot(e, e);
  const float s = ee == 0.0f ? 0.0f : Dot(e, w) / ee;
  AddScaled(q, w, e, -s);
  const float r = sphere->radius;
  if (Dot(q, q) > r * r) return 0;
  UnitOr(c->normal, q, flags);
  Set4(c->impact, sphere->centre[0] - q[0], sphere->centre[1] - q[1], sphere->centre[2] - q[2], 1.0f);
  c->penetration = r - Len(q);
  c->time = 0.0f;
  PutPoint(c->position, sphere->centre);
  return 1;
}

// Returns the part that was hit, or 0 for none, so the parts passed in must not be 0. On a return
// of 0, c may still hold a corner hit that was rejected on the way.
int bCollideFastSphereLineMoving(const _TBCollisionSphere* sphere, const float* start, const float* end,
                                 const float* motion, int flags, _TBCollision* c, EBTrianglePart startPart,
                                 EBTrianglePart endPart, EBTrianglePart edgePart) {
  const float* centre = sphere->centre;
  float e[3], w0[3], w1[3], c1[4];
  Sub(e, end, start);
  const float ee = Dot(e, e);
  if (ee == 0.0f) return bCollideFastSpherePointMoving(sphere, start, motion, flags, c) ? startPart : 0;
  const float k = 1.0f / ee;
  AddScaled(c1, centre, motion, 1.0f);
  c1[3] = 1.0f;
  Sub(w0, centre, start);
  Sub(w1, c1, start);
  // The centre's place along the edge before and after the motion, 0 at start and 1 at end. If
  // both lie beyond the same end, so does the whole path, and that corner is all it can hit.
  const float s0 = Dot(e, w0) * k, s1 = Dot(e, w1) * k;
  auto along = [&](const _TBCollision& rec) {
    float at[3], rel[3];
    AddScaled(at, centre, motion, rec.time);
    Sub(rel, at, start);
    return Dot(e, rel) * k;
  };
  if (s0 < 0.0f && s1 < 0.0f) return bCollideFastSpherePointMoving(sphere, start, motion, flags, c) ? startPart : 0;
  if (s0 > 1.0f && s1 > 1.0f) return bCollideFastSpherePointMoving(sphere, end, motion, flags, c) ? endPart : 0;
  // The corner counts only if the centre is still beyond that end at the moment of contact;
  // otherwise the body of the edge is met first and the code below handles it.
  if ((s0 < 0.0f || s1 < 0.0f) && bCollideFastSpherePointMoving(sphere, start, motion, flags | BCOLLFLAG_TIME, c) &&
      along(*c) <= 0.0f)
    return startPart;
  if ((s0 > 1.0f || s1 > 1.0f) && bCollideFastSpherePointMoving(sphere, end, motion, flags | BCOLLFLAG_TIME, c) &&
      along(*c) >= 1.0f)
    return endPart;
  float delta = 0.0f, T0 = 0.0f;
  if (!bmVanillaVectorIntersectInfiniteLines(centre, c1, start, end, &delta, &T0, nullptr)) return 0;
  const float r = sphere->radius;
  if (delta >= r) return 0;
  const float h = sqrtf(r * r - delta * delta);
  float exm[3], n[4];
  Cross(exm, e, motion);
  // n ends up opposite to the part of the motion that is square to the edge, so j is negative and
  // h / j steps back from the closest approach to the entry. With r = 5 and delta = 3, h = 4; with
  // j = -8 and T0 = 0.75, T is 0.25.
  Cross(n, e, exm);
  bmVanillaVectorNorm(n, n);
  const float j = Dot(n, motion);
  if (j == 0.0f) return 0;
  const float T = T0 + h / j;
  float C[3], rel[3];
  AddScaled(C, centre, motion, T);
  const float mm = Dot(motion, motion);
  Sub(rel, C, centre);
  const float time = mm == 0.0f ? 0.0f : Dot(motion, rel) / mm;
  if (time < 0.0f || time > 1.0f) return 0;
  Sub(rel, C, start);
  const float s = Dot(e, rel) * k;
  // The solution is for the endless line, so contacts past the ends are dropped here; the corners
  // have had their turn above.
  if (s < 0.0f || s > 1.0f) return 0;
  float impact[4], out[4];
  AddScaled(impact, start, e, s);
  impact[3] = 1.0f;
  Copy4(c->impact, impact);
  c->time = time;
  Sub(out, C, impact);
  UnitOr(c->normal, out, flags);
  SweptPoint(c->position, centre, motion, time);
  c->penetration = 0.0f;
  return edgePart;
}

// Writes at most one record. The start pose is tested first; the sweep runs only if that finds
// nothing and there is a motion.
int bcCollideSphereTriangle(const _TBCollisionSphere* a, const _TBCollisionTriangle* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* out = collisionInfo;
  out->flags = 0;
  const float* c = a->centre;
  const float r = a->radius;
  const float* n = b->normal;
  const float* ref = RefOf(centreOfRotation, c);
  const bool moving = motion || rotation;
  const float dist = Dot(n, c) - Dot(n, b->verts[0]);
  _TBCollision s;
  ClearRecord(&s);
  // Replaces the position set by the helpers, which is the sphere's centre, with that of the
  // reference point. The flags in out go into s before CopyAsked, so they stay as they are whether
  // or not it copies flags. The part is written whatever was asked for.
  auto finish = [&](int part, bool atStart, float time) {
    if (atStart && MarkStart(out, moving, flags)) return 1;
    if (atStart) s.time = 0.0f;
    SweptPoint(s.position, ref, atStart ? nullptr : motion, time);
    s.flags = out->flags;
    CopyAsked(out, &s, flags);
    out->info3D.trianglePart1 = (unsigned short)part;
    return 1;
  };
  FacePoint first;
  const bool touchesPlane = fabsf(dist) <= r;
  if (touchesPlane) {
    float P[4];
    AddScaled(P, c, n, -dist);
    P[3] = 1.0f;
    if (!Project(b, P, &first)) return 0;
    if (first.OnFace()) {
      const bool front = (flags & (int)kFrontFace) != 0;
      PutPoint(s.impact, P);
      Set4(s.normal, n[0], n[1], n[2], 1.0f);
      if (!(dist >= 0.0f || front)) Neg3(s.normal);
      s.penetration = front ? r - dist : r - fabsf(dist);
      return finish(EBTRIANGLEPART_PLANE, true, 0.0f);
    }
    // A sphere that already cuts the plane beside the face can reach the triangle only across its
    // border, so with all edges excluded nothing is left to find.
    if ((flags & kEdgeBits) == kEdgeBits) return 0;
    const int* rg = first.region;
    // A foot beyond both edges at a vertex belongs to that vertex; otherwise the negative
    // coordinate names the side. With projected corners (0, 0), (4, 0), (0, 2) and the foot at (1,
    // -1), b = -0.5 and region[0] = 1, which picks edge 0.
    int vertex = -1, edge = -1;
    if (rg[0] == 0 && rg[2] == 0)
      vertex = 0;
    else if (rg[1] == 0 && rg[0] == 2)
      vertex = 1;
    else if (rg[2] == 2 && rg[1] == 2)
      vertex = 2;
    else if (first.a < 0.0f)
      edge = rg[2] == 1 ? 2 : (rg[2] == 0 ? 0 : 1);
    else if (first.b < 0.0f)
      edge = rg[0] == 1 ? 0 : 1;
    else
      edge = 1;
    if (vertex >= 0 && !VertexExcluded(vertex, flags) && bCollideFastSpherePoint(a, b->verts[vertex], flags, &s))
      return finish(EBTRIANGLEPART_VERT0 + vertex, true, 0.0f);
    // A miss here or at the vertex does not end the test, as the motion may still bring the sphere
    // into contact.
    if (edge >= 0 && !(flags & kEdges[edge].bit) &&
        bCollideFastSphereInfiniteLine(a, b->verts[kEdges[edge].from], b->verts[kEdges[edge].to], flags, &s))
      return finish(kEdges[edge].edgePart, true, 0.0f);
  }
  // Rotation alone is not swept: without a translation the start test is the whole answer.
  if (!motion || ZeroMotion(motion)) return 0;
  const float k = Dot(n, motion);
  if (!touchesPlane) {
    float t, Q[4];
    if (dist > 0.0f) {
      if (dist + k >= r) return 0;
      // Having passed the check above, k is negative and the division is sound. With dist = 5, r =
      // 1 and k = -8, t = 4 / 8 = 0.5. Q is the point where the sphere then touches the plane.
      t = (dist - r) / -k;
      for (int i = 0; i < 3; i++) Q[i] = c[i] + motion[i] * t - n[i] * r;
    } else {
      if (dist + k <= -r) return 0;
      t = -(dist + r) / k;
      for (int i = 0; i < 3; i++) Q[i] = c[i] + motion[i] * t + n[i] * r;
    }
    Q[3] = 1.0f;
    if (!Project(b, Q, &first)) return 0;
    if (first.OnFace()) {
      Copy4(s.impact, Q);
      s.time = t;
      Set4(s.normal, n[0], n[1], n[2], 1.0f);
      if (!(dist > 0.0f)) Neg3(s.normal);
      s.penetration = 0.0f;
      return finish(EBTRIANGLEPART_PLANE, false, t);
    }
    if ((flags & kEdgeBits) == kEdgeBits) return 0;
  }
  auto sweep = [&](int edge, _TBCollision* rec) -> int {
    if (flags & kEdges[edge].bit) return 0;
    const Edge& e = kEdges[edge];
    ClearRecord(rec);
    return bCollideFastSphereLineMoving(a, b->verts[e.from], b->verts[e.to], motion, flags, rec, e.startPart,
                                        e.endPart, e.edgePart);
  };
  auto single = [&](int edge) {
    const int part = sweep(edge, &s);
    return part ? finish(part, false, s.time) : 0;
  };
  // first is the foot at the start, or where the sphere first touches the plane. The face is ruled
  // out by now, so one negative coordinate, or a sum over 1 with none negative, names a single
  // edge. Two failing conditions name a corner: a = 1.5 and b = -0.25 give corner 1.
  const float fa = first.a, fb = first.b;
  int corner;
  if (fa + fb <= 1.0f) {
    if (fa >= 0.0f) return single(0);
    if (fb >= 0.0f) return single(2);
    corner = 0;
  } else {
    if (fa >= 0.0f && fb >= 0.0f) return single(1);
    corner = fa < 0.0f ? 2 : 1;
  }
  if (VertexExcluded(corner, flags)) return 0;
  // A second sample of the path decides which of the corner's two edges it passes.
  float second[4];
  // The sample is the end of the motion, or earlier if the sphere passes right through the plane,
  // where it loses touch with it. With dist = -1, r = 2 and k = 6, t2 = 3 / 6 = 0.5.
  float t2 = 1.0f;
  if (dist <= 0.0f && dist + k > r)
    t2 = (r - dist) / k;
  else if (dist >= 0.0f && dist + k < -r)
    t2 = -(dist + r) / k;
  AddScaled(second, c, motion, t2);
  const float sd = Dot(n, second) - Dot(n, b->verts[0]);
  AddScaled(second, second, n, -sd);
  second[3] = 1.0f;
  FacePoint next;
  if (!Project(b, second, &next)) return 0;
  const int E = kVertexEdges[corner][0], F = kVertexEdges[corner][1];
  auto within = [](const FacePoint& p, int edge) { return p.region[edge] == 1; };
  if (!next.OnFace()) {
    if (!within(first, E) && !within(next, E)) return single(F);
    if (!within(first, F) && !within(next, F)) return single(E);
  }
  if (within(first, F) && within(next, F)) return single(F);
  if (within(first, E) && within(next, E)) return single(E);
  _TBCollision hits[2];
  int parts[2], found = 0;
  // A miss leaves found as it is, so the next sweep clears and reuses the same slot.
  static const int kOrder[3] = {0, 2, 1};
  for (int edge : kOrder) {
    if (edge != E && edge != F) continue;
    const int part = sweep(edge, &hits[found]);
    if (part) parts[found++] = part;
  }
  if (found == 0) return 0;
  // The earlier hit wins only when the time is asked for; otherwise, and on a tie, the first in
  // kOrder stands.
  const int pick = found == 2 && (flags & BCOLLFLAG_TIME) && hits[1].time < hits[0].time ? 1 : 0;
  s = hits[pick];
  return finish(parts[pick], false, s.time);
}

int bcCollideSphereAACone(const _TBCollisionSphere* a, const _TBCollisionAACone* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* c = a->centre;
  const float r = a->radius, R = b->radius, H = b->height;
  float d[3];
  Sub(d, c, b->base);
  float h = sqrtf(d[0] * d[0] + d[2] * d[2]);
  if (!(h < R + r && d[1] > -r && d[1] < H + r)) return 0;
  // On the axis every vertical plane will do; a small step along x gives the scaling below a
  // direction and keeps it from dividing by zero.
  if (h <= 0.0f) h = 0.01f, d[0] = 0.01f;
  // The cone's cross-section in the vertical plane through its axis and the sphere's centre.
  const float w[3] = {d[0] * R / h, 0.0f, d[2] * R / h};
  _TBCollisionTriangle t;
  for (int k = 0; k < 3; k++) {
    t.verts[0][k] = b->base[k] + w[k];
    t.verts[1][k] = b->base[k] - w[k];
    t.verts[2][k] = b->base[k];
  }
  t.verts[2][1] += H;
  t.verts[0][3] = t.verts[1][3] = t.verts[2][3] = 1.0f;
  // The triangle test takes its normal as a unit vector.
  Set4(t.normal, R > 0.0f ? -w[2] / R : 0.0f, 0.0f, R > 0.0f ? w[0] / R : 0.0f, 1.0f);
  return bcCollideSphereTriangle(a, &t, motion, rotation, RefOf(centreOfRotation, c), flags, collisionInfo,
                                 maxCollisions);
}

// Turns the sphere and its motion into the cone's frame about the base, runs the upright test
// there and turns the result back.
int bcCollideSphereCone(const _TBCollisionSphere* a, const _TBCollisionCone* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  TBMatrix m;
  bmVanillaQuatInvToMatrix33(m, b->orientation);
  _TBCollisionSphere s;
  bcRotateAroundPointByMat(s.centre, a->centre, b->base, m);
  s.centre[3] = a->centre[3];
  s.radius = a->radius;
  float localMotion[4];
  if (motion) {
    bmGCMatMultiply33Vector2(localMotion, m, motion);
    localMotion[3] = 1.0f;
  }
  _TBCollisionAACone local;
  UprightForm(&local, b);
  _TBCollision rec;
  rec.flags = 0;
  const float* ref = RefOf(centreOfRotation, a->centre);
  // All fields are requested whatever the caller wants, since the impact, normal and time are
  // needed to build the final record.
  const int n = bcCollideSphereAACone(&s, &local, motion ? localMotion : nullptr, rotation, ref, flags | kAllFields,
                                      &rec, 1);
  if (n <= 0) return n;
  if ((flags & BCOLLFLAG_BOOLEAN) && (rec.flags & BCOLLRESULT_ATSTART)) {
    collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
    return 1;
  }
  bmVanillaQuatToMatrix33(m, b->orientation);
  bcRotateAroundPointByMat(rec.impact, rec.impact, b->base, m);
  rec.impact[3] = 1.0f;
  bmGCMatMultiply33Vector(m, rec.normal);
  rec.normal[3] = 1.0f;
  // The position is rebuilt from the unturned reference point and motion, because the local test
  // combined that point with the turned motion.
  SweptPoint(rec.position, ref, motion, rec.time);
  CopyAsked(collisionInfo, &rec, flags);
  collisionInfo[0].info3D.trianglePart1 = rec.info3D.trianglePart1;
  return 1;
}
