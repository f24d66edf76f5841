// The triangle as a collision primitive: its geometry (normal, furthest vertex, clamping), its bounds,
// its own tests against planes, triangles and boxes, and the other kinds' tests against it turned round.
#include "bCollision/collTriangle.h"

#include "bCollision/collAACapsule.h"
#include "bCollision/collAACone.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCone.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

void bcTriangleGetStaticBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds) {
  BoxFromPoint(bounds, tri->verts[0]);
  Widen(bounds, tri->verts[1]);
  Widen(bounds, tri->verts[2]);
}

// A turning triangle is bounded over its translation only.
void bcTriangleGetBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds, const float* motion,
                         const float*, const float*) {
  // The resting box has to be filled first, as bcSweepBounds works on the box it is given.
  bcTriangleGetStaticBounds(tri, bounds);
  bcSweepBounds(bounds, motion);
}

// Taking the second edge from vertex 1 gives the same cross product as taking it from vertex 0.
// Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1), so swapping two vertices flips the
// normal. A triangle of no area gets a zero normal, not a unit one.
void bcCalculateTriangleNormal(_TBCollisionTriangle* triangle) {
  float e1[4], e2[4], n[4];
  Sub(e1, triangle->verts[1], triangle->verts[0]);
  Sub(e2, triangle->verts[2], triangle->verts[1]);
  Cross(n, e1, e2);
  n[3] = 1.0f;
  if (bmVanillaVectorNorm(n, n) <= 0.0f) n[0] = n[1] = n[2] = 0.0f;
  Set4(triangle->normal, n[0], n[1], n[2], 1.0f);
}

// Returns the vertex index, which bcCollideTriangleAABox adds to EBTRIANGLEPART_VERT0. On a tie
// vertex 1 beats vertex 0, and vertex 2 wins only if it is strictly further.
int bFurthestTrianglePointAlongVector(float* furthest, const float* v, const _TBCollisionTriangle* triangle) {
  const float d0 = Dot(triangle->verts[0], v), d1 = Dot(triangle->verts[1], v), d2 = Dot(triangle->verts[2], v);
  int i;
  if (d0 > d1)
    i = d2 > d0 ? 2 : 0;
  else
    i = d2 > d1 ? 2 : 1;
  Copy4(furthest, triangle->verts[i]);
  return i;
}

// A segment of no length clamps to its start.
void bcClampPointToLine(const float* start, const float* end, float* point) {
  float e[3], w[3];
  Sub(e, end, start);
  Sub(w, point, start);
  const float ee = Dot(e, e);
  const float t = ee > 0.0f ? Dot(w, e) / ee : 0.0f;
  if (t <= 0.0f)
    Copy4(point, start);
  else if (t > 1.0f)
    Copy4(point, end);
  else
    AddScaled(point, start, e, t);
}

// Drops the point onto the plane, keeps it if it lands on the face and otherwise clamps it to one
// edge. It works in place and needs a unit normal. A triangle that degenerates in the projection
// leaves the point as it came in.
void bcClampPointToTriangle(const _TBCollisionTriangle* triangle, float* point) {
  const float* V0 = triangle->verts[0];
  const float* n = triangle->normal;
  float d[3], p[3];
  Sub(d, point, V0);
  const float dn = Dot(d, n);
  for (int k = 0; k < 3; k++) p[k] = d[k] - n[k] * dn;
  const int k = DropAxis(n);
  const int a = k == 0 ? 1 : 0, b = k == 2 ? 1 : 2;
  const float e1[2] = {triangle->verts[1][a] - V0[a], triangle->verts[1][b] - V0[b]};
  const float e2[2] = {triangle->verts[2][a] - V0[a], triangle->verts[2][b] - V0[b]};
  // E is the edge with the larger second coordinate, since that is the divisor. The size check
  // below is needed only when e1 is chosen: e2 is chosen only when it is strictly larger, so it
  // cannot be zero there.
  const bool fIsE1 = fabsf(e2[1]) > fabsf(e1[1]);
  const float* E = fIsE1 ? e2 : e1;
  const float* F = fIsE1 ? e1 : e2;
  if (!fIsE1 && fabsf(e1[1]) < bcMinimumSize) return;
  const float den = F[0] - F[1] * E[0] / E[1];
  if (den == 0.0f) return;  // a triangle of no area in this projection
  const float s = (p[a] - p[b] * E[0] / E[1]) / den;
  const float r = (p[b] - s * F[1]) / E[1];
  const float eps = bcEpsilon;
  if (s >= -eps && s <= 1.0f + eps && r >= -eps && r <= 1.0f + eps && s + r <= 1.0f + eps) {
    for (int i = 0; i < 3; i++) point[i] = V0[i] + p[i];
    return;
  }
  const float* V1 = triangle->verts[1];
  const float* V2 = triangle->verts[2];
  // s goes with F and r with E, so a negative s lies beyond edge E and a negative r beyond edge F.
  // The point itself is passed on, not its projection: the two differ along the normal only, which
  // does not change the nearest point on an edge.
  if (s < 0.0f)
    bcClampPointToLine(V0, fIsE1 ? V2 : V1, point);
  else if (r < 0.0f)
    bcClampPointToLine(V0, fIsE1 ? V1 : V2, point);
  else
    bcClampPointToLine(V1, V2, point);
}

// --- against a plane ---

int bcCollideTrianglePlane(const _TBCollisionTriangle* a, const _TBCollisionPlane* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  const float* ref = RefOf(centreOfRotation, a->verts[0]);
  const float* n = b->normal;
  const float d = n[3];
  float s[3];
  int count = 0;
  for (int i = 0; i < 3; i++) {
    s[i] = Dot(n, a->verts[i]);
    if (s[i] > d) continue;
    _TBCollision* c = &collisionInfo[count];
    // The first record's flags were cleared on entry; later ones are cleared when they are first
    // used, so records beyond the count are left untouched.
    if (count > 0) c->flags = 0;
    if (moving) {
      c->flags |= BCOLLRESULT_ATSTART;
      if (flags & BCOLLFLAG_BOOLEAN) return 1;
    }
    if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, a->verts[i]);
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = d - s[i];
    if (++count >= maxCollisions) return count;
  }
  if (count > 0) return count;
  // From here on all three vertices are in front of the plane. The sweep covers pure translation
  // only, so a rotation ends the test with no hit.
  if (!motion || rotation) return 0;
  int k;
  if (s[0] < s[1])
    k = s[0] < s[2] ? 0 : 2;
  else
    k = s[1] < s[2] ? 1 : 2;
  const float m = Dot(motion, n);
  // d - s[k] is negative, so the motion must go against the normal by at least that much. With d =
  // 1, the nearest vertex at 5 and m = -8, t = -4 / -8 = 0.5; m = -4 gives t = 1, which still
  // counts.
  if (m > d - s[k] || m >= 0.0f) return 0;
  const float t = (d - s[k]) / m;
  _TBCollision* c = collisionInfo;
  if (flags & BCOLLFLAG_TIME) c->time = t;  // only the asked-for fields are written
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) SweptPoint(c->impact, a->verts[k], motion, t);
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

// Hands the pair to the triangle-first test with the roles exchanged, so a change to
// bcCollideTrianglePlane shows up here too. b's first vertex goes along as the reference point,
// the same one that test uses.
int bcCollidePlaneTriangle(const _TBCollisionPlane* a, const _TBCollisionTriangle* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRolesParts(a, b, b->verts[0], bcCollideTrianglePlane, motion, rotation, centreOfRotation, flags,
                        collisionInfo, maxCollisions, PartSide::TriangleIsB);
}

// --- against an upright box: thirteen separating axes at the start ---

int bcCollideTriangleAABox(const _TBCollisionTriangle* a, const _TBCollisionAABox* b, const float*, const float*,
                           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* n = a->normal;
  float centre[4], half[4];
  for (int k = 0; k < 3; k++) {
    centre[k] = (b->min[k] + b->max[k]) * 0.5f;
    half[k] = b->max[k] - centre[k];
  }
  centre[3] = half[3] = 1.0f;
  // The box as A of the interval rule, so that the winning normal is the best axis from the triangle's
  // side; the record's normal is its negation.
  TriangleSeparation sep;
  enum { kVertex, kFace, kEdge };
  int kind = kVertex, edge = 0, boxAxis = 0;
  for (int k = 0; k < 3; k++) {
    float axis[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    axis[k] = 1.0f;
    float tLo = a->verts[0][k], tHi = tLo;
    for (int i = 1; i < 3; i++) {
      if (a->verts[i][k] < tLo) tLo = a->verts[i][k];
      if (a->verts[i][k] > tHi) tHi = a->verts[i][k];
    }
    // sep.won tells whether the latest axis became the best one, so it has to be read straight
    // after each call to keep kind in step with sep.normal.
    if (!sep.Axis(axis, b->min[k], b->max[k], tLo, tHi, 0)) return 0;
    if (sep.won) kind = kVertex;
  }
  {
    float bLo, bHi;
    bProjectAABoxOntoVector(&bLo, &bHi, n, half, centre);
    // The whole triangle projects to one value on its own normal, so its interval has no width.
    const float t = Dot(n, a->verts[0]);
    if (!sep.Axis(n, bLo, bHi, t, t, 0)) return 0;
    if (sep.won) kind = kFace;
  }
  // The order follows the edge numbering, because e is both the shift from BCOLLFLAG_NOEDGE0 and
  // the offset from EBTRIANGLEPART_EDGE0.
  const int ends[3][2] = {{0, 1}, {2, 1}, {0, 2}};
  for (int e = 0; e < 3; e++) {
    float d[3];
    Sub(d, a->verts[ends[e][0]], a->verts[ends[e][1]]);
    const bool excluded = (flags & (BCOLLFLAG_NOEDGE0 << e)) != 0;
    for (int k = 0; k < 3; k++) {
      float axis[4];
      if (k == 0)
        Set4(axis, 0.0f, d[2], -d[1], 1.0f);
      else if (k == 1)
        Set4(axis, -d[2], 0.0f, d[0], 1.0f);
      else
        Set4(axis, d[1], -d[0], 0.0f, 1.0f);
      // An edge parallel to box axis k has a zero cross product, which gives no direction to test
      // and could not be normalised.
      if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f) continue;
      // Unit length makes the depths on different axes comparable.
      bmVanillaVectorNorm(axis, axis);
      float tLo, tHi, bLo, bHi;
      bProjectTriangleOntoVector(&tLo, &tHi, a, axis);
      bProjectAABoxOntoVector(&bLo, &bHi, axis, half, centre);
      // An excluded edge may still prove that the shapes are apart, but its axis must not become
      // the contact normal. Intervals that merely touch are not apart.
      if (excluded) {
        if (tHi < bLo || bHi < tLo) return 0;
        continue;
      }
      if (!sep.Axis(axis, bLo, bHi, tLo, tHi, 0)) return 0;
      if (sep.won) {
        kind = kEdge;
        edge = e;
        boxAxis = k;
      }
    }
  }
  float best[4];
  Copy4(best, sep.normal);
  if (kind != kFace) {
    const float c = Dot(best, n);
    // A winning axis within about ten degrees of the face normal is replaced by that normal, with
    // its sign kept: c = -0.99 gives -n. The contact is then handled as a face contact, while the
    // depth in sep.best stays that of the axis that won.
    if (c > 0.985f || c < -0.985f) {
      const float s = c > 0.0f ? 1.0f : -1.0f;
      Set4(best, s * n[0], s * n[1], s * n[2], 1.0f);
      kind = kFace;
    }
  }
  const float* ref = RefOf(centreOfRotation, a->verts[0]);
  const float neg[4] = {-best[0], -best[1], -best[2], 1.0f};
  // The part goes out together with the impact, so a caller that does not ask for BCOLLFLAG_IMPACT
  // gets no part either.
  auto fill = [&](_TBCollision* c, const float* impact, float depth, int part) {
    if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, impact);
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, neg);
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = depth;
    if (flags & BCOLLFLAG_IMPACT) c->info3D.trianglePart1 = (unsigned short)part;
  };
  // The box corner furthest along dir; a zero component takes the min side.
  auto cornerAlong = [&](float* p, const float* dir) {
    for (int k = 0; k < 3; k++) p[k] = dir[k] > 0.0f ? b->max[k] : b->min[k];
    p[3] = 1.0f;
  };
  auto clampIntoBox = [&](float* p) {
    for (int k = 0; k < 3; k++) p[k] = p[k] < b->min[k] ? b->min[k] : (p[k] > b->max[k] ? b->max[k] : p[k]);
  };
  float impact[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  int part = EBTRIANGLEPART_PLANE;
  if (kind == kVertex) {
    // The triangle's deepest vertex is the contact, pulled back into the box if it sticks out on
    // the other side.
    part = EBTRIANGLEPART_VERT0 + bFurthestTrianglePointAlongVector(impact, best, a);
    impact[3] = 1.0f;
    clampIntoBox(impact);
  } else if (kind == kFace) {
    // With room for more than three records, each box corner that is past the face and above or
    // below the triangle becomes a contact with its own depth. At triAlong = 2 a corner at 1.5 is
    // 0.5 deep. If no corner qualifies, the single contact below is used.
    if (maxCollisions > 3 && (flags & BCOLLFLAG_IMPACT)) {
      const float triAlong = Dot(best, a->verts[0]);
      int count = 0;
      for (int i = 0; i < 8 && count < maxCollisions; i++) {
        static const int kX[8] = {0, 1, 1, 0, 0, 1, 1, 0}, kY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        float p[4] = {kX[i] ? b->max[0] : b->min[0], kY[i] ? b->max[1] : b->min[1], i >= 4 ? b->max[2] : b->min[2],
                      1.0f};
        const float along = Dot(best, p);
        if (!(along < triAlong)) continue;
        float onPlane[4];
        const float h = Dot(n, p) - Dot(n, a->verts[0]);
        AddScaled(onPlane, p, n, -h);
        if (OnTriangleFace(onPlane, a) != 1) continue;
        _TBCollision* c = &collisionInfo[count];
        if (count > 0) c->flags = 0;
        fill(c, p, triAlong - along, EBTRIANGLEPART_PLANE);
        count++;
      }
      if (count > 0) return count;
    }
    // One contact for the face: the box corner that reaches furthest through it, moved to the
    // nearest place on the triangle.
    cornerAlong(impact, neg);
    bcClampPointToTriangle(a, impact);
    impact[3] = 1.0f;
  } else {
    _TBCollisionLine boxEdge, triEdge;
    cornerAlong(boxEdge.start, neg);
    Copy4(boxEdge.end, boxEdge.start);
    // The box edge runs from the deepest corner along the winning box axis to the opposite side.
    // With min 0 and max 4, a start at 4 ends at 0.
    boxEdge.end[boxAxis] = boxEdge.start[boxAxis] >= centre[boxAxis] ? b->min[boxAxis] : b->max[boxAxis];
    Copy4(triEdge.start, a->verts[ends[edge][0]]);
    Copy4(triEdge.end, a->verts[ends[edge][1]]);
    float p1[4], p2[4];
    bcSegmentSegmentClosestPoint(p1, p2, &boxEdge, &triEdge, 0.0f);
    // Midway between the closest points of the two edges. The box clamp comes last, so the final
    // impact is certain to lie within the box.
    Set4(impact, (p1[0] + p2[0]) * 0.5f, (p1[1] + p2[1]) * 0.5f, (p1[2] + p2[2]) * 0.5f, 1.0f);
    bcClampPointToTriangle(a, impact);
    clampIntoBox(impact);
    impact[3] = 1.0f;
    part = EBTRIANGLEPART_EDGE0 + edge;
  }
  fill(collisionInfo, impact, sep.best, part);
  return 1;
}

// Turns the triangle into the box's frame about the box's centre and runs the upright test there.
// That test is given no motion, so here too a contact is one at the start; motion and rotation
// matter only for how it is reported.
int bcCollideTriangleBox(const _TBCollisionTriangle* a, const _TBCollisionBox* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, b->orientation);
  _TBCollisionAABox box;
  AABoxOfBox(&box, b, false);
  _TBCollisionTriangle local;
  for (int i = 0; i < 3; i++) {
    bcRotateAroundPointByMat(local.verts[i], a->verts[i], b->position, inv);
    local.verts[i][3] = 1.0f;
  }
  bmGCMatMultiply33Vector2(local.normal, inv, a->normal);
  local.normal[3] = 1.0f;
  {
    // A cheap rejection before the full set of axes: with the centre taken relative to a vertex
    // the triangle's plane lies at 0, so the box must span 0 along the normal.
    float c[4], lo, hi;
    Sub(c, b->position, local.verts[0]);
    c[3] = 1.0f;
    bProjectAABoxOntoVector(&lo, &hi, local.normal, b->halfSize, c);
    if (hi < 0.0f || lo > 0.0f) return 0;
  }
  auto run = [&](int f, _TBCollision* out, int room) {
    return bcCollideTriangleAABox(&local, &box, nullptr, nullptr, nullptr, f, out, room);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  const int n = run(flags, collisionInfo, maxCollisions);
  TBMatrix R;
  bmVanillaQuatToMatrix33(R, b->orientation);
  // The records are still in the box's frame. The reference point is passed in afresh because the
  // inner call, given no centre of rotation, worked from the turned triangle's first vertex.
  return FrameRecordsBack(collisionInfo, n, R, b->position, false, RefOf(centreOfRotation, a->verts[0]), moving,
                          flags);
}

// --- against another triangle ---

namespace {

// Compares axis by axis, not by distance. It keeps segments of almost no length away from
// bcCollideLineLine.
bool NearlySame(const float* p, const float* q) {
  for (int k = 0; k < 3; k++)
    if (fabsf(p[k] - q[k]) >= bcMinimumSize) return false;
  return true;
}

}  // namespace

// At rest, the segment where triangle 1 cuts triangle 2's plane is tested against triangle 2. Only
// if that gives no contact and there is movement are edges and vertices swept against each other.
int bcCollideTriangleTriangle(const _TBCollisionTriangle* a, const _TBCollisionTriangle* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  const float* ref = RefOf(centreOfRotation, a->verts[0]);
  _TBCollisionPlane plane2;
  PutPoint(plane2.normal, b->normal);
  plane2.normal[3] = Dot(b->normal, b->verts[0]);
  const float* N2 = b->normal;
  // 2. Where triangle 1's edges cross triangle 2's plane.
  float cross[2][4];
  int crossings = 0;
  const int cuts[3][2] = {{0, 1}, {0, 2}, {2, 1}};
  for (int e = 0; e < 3 && crossings < 2; e++) {
    // If neither edge at vertex 0 crosses the plane, all three vertices are on one side and the
    // third edge cannot cross it either.
    if (e == 2 && crossings != 1) break;
    if (bcIntersectLinePlane(cross[crossings], &plane2, a->verts[cuts[e][0]], a->verts[cuts[e][1]])) {
      cross[crossings][3] = 1.0f;
      crossings++;
    }
  }
  int count = 0;
  if (crossings > 0) {
    // A single crossing is doubled into a segment of no length, so both cases run through the same
    // code; NearlySame then skips it in the edge pass.
    if (crossings == 1) Copy4(cross[1], cross[0]);
    // 3. The side triangle 1 lies mostly on gives the normal and the depth.
    float s[3];
    for (int i = 0; i < 3; i++) s[i] = Dot(N2, a->verts[i]) - plane2.normal[3];
    // The vertex furthest from the plane picks the side, and the depth is how far the triangle
    // reaches through to the other. With s = (3, -1, 2), big = 3, the normal is N2 and the depth
    // is 1. All contacts found at rest share this normal and depth.
    float big;
    if (fabsf(s[0]) > fabsf(s[1]) && fabsf(s[0]) > fabsf(s[2]))
      big = s[0];
    else if (fabsf(s[0]) <= fabsf(s[1]) && fabsf(s[1]) > fabsf(s[2]))
      big = s[1];
    else
      big = s[2];
    float nrm[4], depth;
    if (big >= 0.0f) {
      Set4(nrm, N2[0], N2[1], N2[2], 1.0f);
      depth = fabsf(fminf(s[0], fminf(s[1], s[2])));
    } else {
      Set4(nrm, -N2[0], -N2[1], -N2[2], 1.0f);
      depth = fabsf(fmaxf(s[0], fmaxf(s[1], s[2])));
    }
    auto complete = [&](_TBCollision* c, const float* impact) {
      if (count > 0) c->flags = 0;
      // The start mark goes on the first record only.
      if (moving && count == 0) c->flags |= BCOLLRESULT_ATSTART;
      if (impact && (flags & BCOLLFLAG_IMPACT)) PutPoint(c->impact, impact);
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, nrm);
      if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = depth;
      count++;
    };
    const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
    bool inside[2];
    for (int i = 0; i < 2; i++) {
      _TBCollisionPoint p;
      Copy4(p.position, cross[i]);
      // The first two entries of the shared bLastCollision serve as scratch space, so whatever
      // they held before is lost.
      bLastCollision[i].flags = 0;
      inside[i] = bcCollidePointTriangle(&p, b, nullptr, nullptr, nullptr, BCOLLFLAG_INPLANE, &bLastCollision[i], 1) > 0;
    }
    for (int i = 0; i < 2; i++) {
      if (!inside[i]) continue;
      if (quick) {
        collisionInfo[0].flags = BCOLLRESULT_ATSTART;
        return 1;
      }
      complete(&collisionInfo[count], cross[i]);
      if (count >= maxCollisions) return count;
    }
    // With both ends inside triangle 2 the whole segment is inside and crosses no edge. If either
    // end is outside, the places where it crosses the border are contacts too.
    if (!inside[0] || !inside[1]) {
      _TBCollisionLine pq;
      Copy4(pq.start, cross[0]);
      Copy4(pq.end, cross[1]);
      const int edges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
      for (const auto& ed : edges) {
        if (NearlySame(pq.start, pq.end) || NearlySame(b->verts[ed[0]], b->verts[ed[1]])) continue;
        _TBCollisionLine edge;
        Copy4(edge.start, b->verts[ed[0]]);
        Copy4(edge.end, b->verts[ed[1]]);
        _TBCollision hit;
        ClearRecord(&hit);
        if (bcCollideLineLine(&pq, &edge, nullptr, nullptr, nullptr, BCOLLFLAG_INPLANE | BCOLLFLAG_IMPACT, &hit, 1) <=
            0)
          continue;
        if (quick) {
          collisionInfo[0].flags = BCOLLRESULT_ATSTART;
          return 1;
        }
        complete(&collisionInfo[count], hit.impact);
        if (count >= maxCollisions) return count;
      }
    }
  }
  if (!moving || count > 0) return count;
  // 7. No contact at rest: the edges and vertices swept, earliest first. The fifteen candidates at most
  // are kept whole and written out with the asked-for fields.
  struct {
    // Nine edge pairs and three vertices from each triangle make fifteen. Insert does not check
    // the limit, so another kind of candidate needs a larger array.
    _TBCollision rec[15];
    int count = 0;
    // Keeps the records sorted by time. A new one goes behind those of equal time, so ties stay in
    // the order they were found: 0.2 inserted into 0.2, 0.5 lands second. Equal contacts are not
    // merged.
    void Insert(const _TBCollision& c) {
      int i = 0;
      while (i < count && !(rec[i].time > c.time)) i++;
      for (int j = count; j > i; j--) bCopyCollision(&rec[j], &rec[j - 1]);
      bCopyCollision(&rec[i], &c);
      count++;
    }
  } found;
  _TBCollision c;
  // The sort needs the time and the sign check needs the normal, even if the caller asked for
  // neither.
  const int asked = flags | kAllFields;
  const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}};
  for (const auto& ea : order)
    for (const auto& eb : order) {
      _TBCollisionLine la, lb;
      Copy4(la.start, a->verts[ea[0]]);
      Copy4(la.end, a->verts[ea[1]]);
      Copy4(lb.start, b->verts[eb[0]]);
      Copy4(lb.end, b->verts[eb[1]]);
      ClearRecord(&c);
      if (bcCollideLineLine(&la, &lb, motion, rotation, ref, asked, &c, 1) <= 0) continue;
      // Turns the normal of an edge pair against the motion, so that it does not point the way
      // triangle 1 is going.
      if (motion && Dot(c.normal, motion) > 0.0f) Set4(c.normal, -c.normal[0], -c.normal[1], -c.normal[2], 1.0f);
      found.Insert(c);
    }
  for (int i = 0; i < 3; i++) {
    _TBCollisionPoint p;
    Copy4(p.position, a->verts[i]);
    ClearRecord(&c);
    if (bcCollidePointTriangle(&p, b, motion, rotation, ref, asked, &c, 1) > 0) found.Insert(c);
  }
  for (int i = 0; i < 3; i++) {
    _TBCollisionPoint p;
    Copy4(p.position, b->verts[i]);
    ClearRecord(&c);
    if (bcCollideTrianglePoint(a, &p, motion, rotation, ref, asked, &c, 1) > 0) found.Insert(c);
  }
  // The list is sorted, so a short buffer keeps the earliest contacts.
  count = found.count < maxCollisions ? found.count : maxCollisions;
  for (int i = 0; i < count; i++) {
    const _TBCollision& r = found.rec[i];
    _TBCollision* out = &collisionInfo[i];
    // For a plain yes or no, a hit at the start passes on its flags alone and leaves the other
    // fields unwritten.
    if ((flags & BCOLLFLAG_BOOLEAN) && (r.flags & BCOLLRESULT_ATSTART)) {
      out->flags = r.flags;
      continue;
    }
    CopyAsked(out, &r, flags);
  }
  return count;
}

// --- the other kinds' tests turned round ---

#define BC_TRIANGLE_SWAP(name, B, test)                                                                        \
  int name(const _TBCollisionTriangle* a, const B* b, const float* motion, const float* rotation,              \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {         \
    return SwapRolesParts(a, b, a->verts[0], test, motion, rotation, centreOfRotation, flags, collisionInfo,   \
                          maxCollisions, PartSide::TriangleIsA);                                               \
  }

// Each line defines a complete function that runs the other kind's test with the roles exchanged
// and the triangle's first vertex as reference. The test named must take the other shape first and
// the triangle second.
BC_TRIANGLE_SWAP(bcCollideTrianglePoint, _TBCollisionPoint, bcCollidePointTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleLine, _TBCollisionLine, bcCollideLineTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleAACylinder, _TBCollisionAACylinder, bcCollideAACylinderTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleCylinder, _TBCollisionCylinder, bcCollideCylinderTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleAACone, _TBCollisionAACone, bcCollideAAConeTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleCone, _TBCollisionCone, bcCollideConeTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleAACapsule, _TBCollisionAACapsule, bcCollideAACapsuleTriangle)
BC_TRIANGLE_SWAP(bcCollideTriangleCapsule, _TBCollisionCapsule, bcCollideCapsuleTriangle)

int bcCollideTriangleSphere(const _TBCollisionTriangle* a, const _TBCollisionSphere* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  // A sphere with next to no radius is tested as a point at its centre, so such spheres follow
  // bcCollidePointTriangle and not bcCollideSphereTriangle.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideTrianglePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRolesParts(a, b, a->verts[0], bcCollideSphereTriangle, motion, rotation, centreOfRotation, flags,
                        collisionInfo, maxCollisions, PartSide::TriangleIsA);
}
