// The line segment as a collision primitive.
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collision2d.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "collLineAtRest.h"

using namespace bcol;

// Tests a line segment against planes, points, other segments, triangles and boxes, and works out
// its bounds, its distance to another line and a cylinder around it. The plane, point, segment and
// triangle tests look for contact where the segment starts, and only without one consider the
// motion; the plane, segment and triangle sweeps take translation alone. Results go into the
// caller's array, the return value is the number of records, and the flags choose which fields are
// filled. The tests lean on each other: a tiny second segment goes to the point test, the triangle
// sweep runs the segment test on each edge, and the oriented box reuses the axis-aligned one.
void bcLineGetStaticBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds) { LineBoundsAtRest(line, bounds); }

// A turning line is bounded as if it only translated.
void bcLineGetBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds, const float* motion, const float*,
                     const float*) {
  // The box at rest must be written first, because the sweep works on the bounds already in place.
  bcLineGetStaticBounds(line, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Segment geometry ---

float bcSegmentSegmentClosestPoint(float* point1, float* point2, const _TBCollisionLine* line1,
                                   const _TBCollisionLine* line2, float maximum) {
  float d1[3], d2[3];
  Sub(d1, line1->end, line1->start);
  Sub(d2, line2->end, line2->start);
  float t1 = 0.0f, t2 = 0.0f;
  // The parameters t1 and t2 belong to the infinite lines, so the crossing may lie beyond either
  // segment's ends. When no crossing is reported, the parallel routine supplies both points
  // instead.
  if (bmVanillaVectorIntersectInfiniteLines(line1->start, line1->end, line2->start, line2->end, nullptr, &t1, &t2)) {
    SegmentPointsAtCrossing(point1, point2, line1, line2, d1, d2, t1, t2);
  } else {
    ParallelSegmentPoints(point1, point2, line1, line2, d1, d2);
  }
  const float dist2 = bmVanillaVectorSquaredDistance(point1, point2);
  // A maximum of 0 means no limit. Both points have been written even when -1 is returned: with
  // maximum 2 and points 3 apart, 9 > 4 gives -1.
  if (maximum != 0.0f && dist2 > maximum * maximum) return -1.0f;
  return sqrtf(dist2);
}

// Measures between the infinite lines, not the segments, by projecting one point of each onto
// their common perpendicular. For a line along x at z = 0 and one along y at z = 3, n is (0, 0, 1)
// and the result is |0 - 3| = 3.
float bLineLineDist(const _TBCollisionLine* line1, const _TBCollisionLine* line2) {
  float d1[3], d2[3], n[4];
  Sub(d1, line1->end, line1->start);
  Sub(d2, line2->end, line2->start);
  Cross(n, d1, d2);
  bmVanillaVectorNorm(n, n);
  return fabsf(Dot(line1->start, n) - Dot(line2->start, n));
}

void bCylinderFromLine(_TBCollisionCylinder* cylinder, const _TBCollisionLine* line, float radius) {
  static const TBVector up = {0.0f, 1.0f, 0.0f, 1.0f};
  Copy4(cylinder->base, line->start);
  float d[4];
  Sub(d, line->end, line->start);
  // The fourth component only completes the vector for the quaternion call; the height comes from
  // x, y and z.
  d[3] = 1.0f;
  cylinder->height = sqrtf(Dot(d, d));
  cylinder->radius = radius;
  TBQuaternion q0, qd;
  bmVanillaDirectionToQuat(q0, up, 0.0f);
  bmVanillaDirectionToQuat(qd, d, 0.0f);
  // Negating the vector part of a unit quaternion inverts it, so the product below combines the
  // inverse of the up direction's rotation with the line's own.
  q0[0] = -q0[0];
  q0[1] = -q0[1];
  q0[2] = -q0[2];
  bmVanillaQuatMultiply(cylinder->orientation, q0, qd);
}

// --- Pair tests ---

namespace {

// Presence of a pointer is what counts: a zero motion vector still makes the call a moving one.
inline bool Moving(const float* motion, const float* rotation) { return motion || rotation; }

/// Writes a contact found where A lies: impact, time 0, normal, the reference point, penetration.
void PutStill(_TBCollision* c, int flags, const float* impact, const float* normal, const float* ref, float pen) {
  // Fields that were not asked for keep whatever the caller's record held.
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, impact);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
}

/// The normal of a point on the segment of direction d: d x defaultNormal, (1, 0, 0) along z.
void SegmentSideNormal(float* n, const float* d, int flags) {
  // Along z the cross product would have no length, hence the fixed x axis. Otherwise d = (2, 0,
  // 0) gives (0, -2, 0) before NormalFor.
  if (d[0] == 0.0f && d[1] == 0.0f) {
    Set4(n, 1.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  Set4(n, d[1], -d[0], 0.0f, 1.0f);
  NormalFor(n, flags);
}

}  // namespace

int bcCollideLinePlane(const _TBCollisionLine* a, const _TBCollisionPlane* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* n = b->normal;
  const float w = n[3];
  const float ds = Dot(n, a->start), de = Dot(n, a->end);
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  int count = 0;
  // An end on the plane or behind it is a contact, its penetration measured along the normal: with
  // w = 1 and ds = -0.5 it is 1.5. Each end can give its own record.
  if (ds <= w) {
    if (MarkStart(collisionInfo, moving, flags)) return 1;
    PutStill(collisionInfo, flags, a->start, n, ref, w - ds);
    count = 1;
    if (maxCollisions == 1) return 1;
  }
  if (de <= w) {
    if (MarkStart(collisionInfo, moving, flags)) return 1;
    _TBCollision* c = &collisionInfo[count];
    // Only record 0 was cleared on entry. If this is record 0, its flags may already carry what
    // MarkStart set and must not be wiped.
    if (count == 1) c->flags = 0;
    PutStill(c, flags, a->end, n, ref, w - de);
    return count + 1;
  }
  // Past this point both ends are in front of the plane and motion is not null, since moving
  // without rotation implies it.
  if (count || !moving || rotation) return count;
  const float* nearer = ds < de ? a->start : a->end;
  const float gap = w - Dot(n, nearer);
  const float m = Dot(n, motion);
  // Both values are signed along the normal and gap is negative here, so m has to be at least as
  // negative to reach the plane. That also keeps the division below away from zero. An end 2 in
  // front moving by -4 gives gap = -2, m = -4 and t = 0.5.
  if (m > gap) return 0;
  const float t = gap / m;
  _TBCollision* c = collisionInfo;
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) {
    AddScaled(c->impact, nearer, motion, t);
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollideLinePoint(const _TBCollisionLine* a, const _TBCollisionPoint* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* p = b->position;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  float d[3], w[3];
  Sub(d, a->end, a->start);
  Sub(w, p, a->start);
  _TBCollisionAABox box;
  bcLineGetStaticBounds(a, &box);
  // The test below holds for the whole infinite line, so the box is what confines the point to the
  // segment.
  bool inBox = true;
  for (int k = 0; k < 3; k++)
    if (p[k] < box.min[k] || p[k] > box.max[k]) inBox = false;
  const float wd = Dot(w, d);
  // The squared dot product equals the product of squared lengths only when w and d are parallel.
  // For a segment from the origin to (2, 2, 0), the point (1, 1, 0) gives 16 - 2 * 8 = 0 and
  // touches, while (1, 0, 0) is inside the box but gives 4 - 1 * 8 = -4.
  if (inBox && fabsf(wd * wd - Dot(w, w) * Dot(d, d)) <= bcSquaredEpsilon) {
    if (MarkStart(collisionInfo, moving, flags)) return 1;
    float n[4];
    SegmentSideNormal(n, d, flags);
    PutStill(collisionInfo, flags, p, n, ref, 0.0f);
    return 1;
  }
  if (!moving) return 0;
  // The point moves the other way against the line.
  float back[4], inverse[4];
  if (motion) Set4(back, -motion[0], -motion[1], -motion[2], 1.0f);
  // The inverse of a unit rotation: the vector part is negated and w is kept.
  if (rotation) Set4(inverse, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
  _TBCollision s[2];
  // The local array holds two records, so the request is capped at two whatever room the caller
  // has.
  const int room = maxCollisions < 2 ? maxCollisions : 2;
  // The time is requested whatever the caller's flags say, because the impact and position below
  // are worked out from it.
  const int n = bcCollidePointLine(b, a, motion ? back : nullptr, rotation ? inverse : nullptr, ref,
                                   BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, s, room);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    c->flags = s[i].flags;
    // For a boolean query that touches at the start, the flags are the whole answer and the other
    // fields are left alone.
    if ((flags & BCOLLFLAG_BOOLEAN) && (s[i].flags & BCOLLRESULT_ATSTART)) continue;
    const float t = s[i].time;
    if (flags & BCOLLFLAG_TIME) c->time = t;
    // The impact was found with the line held still and the point moving back, so the line's
    // travel up to time t is added to return to the caller's frame.
    if (flags & BCOLLFLAG_IMPACT) {
      if (motion)
        AddScaled(c->impact, s[i].impact, motion, t);
      else
        Copy4(c->impact, s[i].impact);
      c->impact[3] = 1.0f;
    }
    // The roles of the two shapes were swapped for the call, so the normal is turned round.
    if (flags & BCOLLFLAG_NORMAL) Set4(c->normal, -s[i].normal[0], -s[i].normal[1], -s[i].normal[2], 1.0f);
    if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  }
  return n;
}

int bcCollideLineLine(const _TBCollisionLine* a, const _TBCollisionLine* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  // A second segment shorter than bcMinimumSize on all three axes has no usable direction for the
  // cross product and is treated as a point at its start.
  bool pointLike = true;
  for (int k = 0; k < 3; k++)
    if (fabsf(b->start[k] - b->end[k]) >= bcMinimumSize) pointLike = false;
  if (pointLike) {
    _TBCollisionPoint p;
    Copy4(p.position, b->start);
    return bcCollideLinePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  collisionInfo[0].flags = 0;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  float d[3], dB[3], n[4];
  Sub(d, a->end, a->start);
  Sub(dB, b->end, b->start);
  Cross(n, d, dB);
  const float lens = Dot(d, d) * Dot(dB, dB);
  // The squared cross product is compared with the product of squared lengths, so the parallel
  // test depends on the angle and not on the segments' sizes. A zero-length first segment is
  // caught here too. The replacement normal is perpendicular to the first segment.
  if (lens == 0.0f || Dot(n, n) <= bcEpsilon * lens) {
    if (d[0] == 0.0f && d[1] == 0.0f)
      Set4(n, 1.0f, 0.0f, 0.0f, 1.0f);
    else
      Set4(n, d[1], -d[0], 0.0f, 1.0f);
  }
  bmVanillaVectorNorm(n, n);
  n[3] = 1.0f;
  float w[3];
  Sub(w, b->start, a->start);
  // Signed distance along n from the first segment's plane to the second's; the sweep below needs
  // the sign.
  const float dist = Dot(w, n);
  if ((flags & BCOLLFLAG_INPLANE) || fabsf(dist) <= bcEpsilon) {
    // Coplanar: the two segments meet in their plane, tested on the two axes the normal leans least on.
    const int k = DropAxis(n);
    // The two kept axes in rising order: dropping 0 keeps 1 and 2, dropping 1 keeps 0 and 2,
    // dropping 2 keeps 0 and 1.
    const int i0 = k == 0 ? 1 : 0, i1 = k == 2 ? 1 : 2;
    _TBCollisionLine2D a2, b2;
    a2.start[0] = a->start[i0], a2.start[1] = a->start[i1];
    a2.end[0] = a->end[i0], a2.end[1] = a->end[i1];
    b2.start[0] = b->start[i0], b2.start[1] = b->start[i1];
    b2.end[0] = b->end[i0], b2.end[1] = b->end[i1];
    _TBCollision s;
    if (bcCollideLineLine2D(&a2, &b2, nullptr, 0.0f, nullptr, BCOLLFLAG_IMPACT, &s, 1)) {
      if (MarkStart(collisionInfo, moving, flags)) return 1;
      _TBCollision* c = collisionInfo;
      if (flags & BCOLLFLAG_IMPACT) {
        float q[4];
        q[i0] = s.impact[0];
        q[i1] = s.impact[1];
        // Recovers the dropped coordinate from the plane through the first segment's start. With n
        // = (0, 0.6, 0.8), k = 2 and a y offset of 4, rest is 2.4 and z lies 3 below the start, as
        // 0.6 * 4 - 0.8 * 3 = 0.
        const float rest = n[i0] * (q[i0] - a->start[i0]) + n[i1] * (q[i1] - a->start[i1]);
        q[k] = a->start[k] - (n[k] != 0.0f ? rest / n[k] : rest);
        q[3] = 1.0f;
        Copy4(c->impact, q);
      }
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
      if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
      return 1;
    }
  }
  if (!moving || rotation || dist == 0.0f) return 0;
  // Swept until A lies in B's plane, then tested there.
  const float m = Dot(motion, n);
  // The motion must head towards the other plane and cover the whole distance. For dist = 2 and m
  // = 4, t is 0.5; a product of zero or less means moving away or alongside.
  if (m * dist <= 0.0f || fabsf(m) < fabsf(dist)) return 0;
  const float t = dist / m;
  _TBCollisionLine moved;
  AddScaled(moved.start, a->start, motion, t);
  AddScaled(moved.end, a->end, motion, t);
  moved.start[3] = a->start[3];
  moved.end[3] = a->end[3];
  // BCOLLFLAG_INPLANE skips the distance check, which rounding in the moved ends could otherwise
  // fail. With null motion and rotation the inner call cannot sweep again, so the recursion stops
  // at one level.
  if (!bcCollideLineLine(&moved, b, nullptr, nullptr, nullptr, flags | BCOLLFLAG_INPLANE, collisionInfo, 1)) return 0;
  _TBCollision* c = collisionInfo;
  // The normal's sign came from the order of the cross product, so it is turned to face against
  // the motion.
  if ((flags & BCOLLFLAG_NORMAL) && Dot(c->normal, motion) > 0.0f)
    Set4(c->normal, -c->normal[0], -c->normal[1], -c->normal[2], 1.0f);
  // The inner call tested a segment at rest and wrote time 0 and its own reference point, so both
  // are replaced after it.
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  return 1;
}

namespace {

/// The segment swept against the triangle: both ends against the face, the segment against each edge,
/// gathered by time. Kept apart from the start contact, which most calls end with.
__attribute__((noinline)) int SweptLineTriangle(const _TBCollisionLine* a, const _TBCollisionTriangle* b,
                                                const float* motion, const float* ref, int flags,
                                                _TBCollision* collisionInfo, int maxCollisions) {
  SweepList list(maxCollisions);
  // The list orders hits by time, so the sub-tests fill every field; the caller's own flags are
  // applied only by Emit.
  const int sub = flags | kAllFields;
  const float* ends[2] = {a->start, a->end};
  for (const float* e : ends) {
    _TBCollisionPoint p;
    Copy4(p.position, e);
    _TBCollision s;
    s.flags = 0;
    if (!bcCollidePointTriangle(&p, b, motion, nullptr, ref, sub, &s, 1)) continue;
    if (BooleanStart(s, flags, collisionInfo)) return 1;
    list.Insert(s);
  }
  // The corner pairs go once round the triangle. Edges need their own test because the segment's
  // middle can strike one while both its ends miss the face.
  const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}};
  for (const auto& o : order) {
    _TBCollisionLine edge;
    Copy4(edge.start, b->verts[o[0]]);
    Copy4(edge.end, b->verts[o[1]]);
    _TBCollision s;
    s.flags = 0;
    if (!bcCollideLineLine(a, &edge, motion, nullptr, ref, sub, &s, 1)) continue;
    if (BooleanStart(s, flags, collisionInfo)) return 1;
    list.Insert(s);
  }
  return list.Emit(collisionInfo, flags);
}

}  // namespace

int bcCollideLineTriangle(const _TBCollisionLine* a, const _TBCollisionTriangle* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = Moving(motion, rotation);
  float ds, de, P[4];
  EndDistances(a, b, &ds, &de);
  const int on = CrossesFaceFrom(a, b, ds, de, P);
  // A negative value marks a triangle with no extent in the face test's projection; it gives no
  // contact and is not swept either.
  if (on < 0) return 0;
  if (on == 0) {
    if (!moving || rotation || !motion) return 0;
    return SweptLineTriangle(a, b, motion, RefOf(centreOfRotation, a->start), flags, collisionInfo, maxCollisions);
  }
  if (MarkStart(collisionInfo, moving, flags)) return 1;
  StillLineContact(a, b, ds, de, P, RefOf(centreOfRotation, a->start), flags, collisionInfo);
  return 1;
}

int bcCollideLineAABox(const _TBCollisionLine* a, const _TBCollisionAABox* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  _TBCollision found[4];
  int count = 0;
  for (int k = 0; k < 3 && count < 4; k++) {
    for (int side = 0; side < 2 && count < 4; side++) {
      const float face = side == 0 ? b->min[k] : b->max[k];
      const float fa = face - a->start[k], fb = face - a->end[k];
      // The ends must lie strictly on opposite sides of the face plane. An end exactly on it does
      // not count, and a segment wholly inside the box gives no contact.
      if (!((fa < 0.0f && fb > 0.0f) || (fa > 0.0f && fb < 0.0f))) continue;
      const float as = fabsf(fa), ae = fabsf(fb);
      float P[4];
      // Each end is weighted by the other's distance: with the start 1 away and the end 3 away, P
      // = (3 * start + end) / 4, a quarter of the way along.
      for (int j = 0; j < 3; j++) P[j] = (ae * a->start[j] + as * a->end[j]) / (as + ae);
      // Puts the point exactly on the face, free of the rounding in the weighted sum.
      P[k] = face;
      P[3] = 1.0f;
      bool within = true;
      for (int j = 0; j < 3; j++)
        if (j != k && (P[j] < b->min[j] || P[j] > b->max[j])) within = false;
      if (!within) continue;
      // The caller's first record is cleared and marked once, at the first face hit; without a hit
      // it is left untouched.
      if (count == 0) {
        collisionInfo[0].flags = 0;
        if (MarkStart(collisionInfo, moving, flags)) return 1;
      }
      _TBCollision* c = &found[count++];
      ClearRecord(c);
      c->normal[k] = side == 0 ? -1.0f : 1.0f;
      Copy4(c->impact, P);
      PutPoint(c->position, ref);
      // Depth of the end on the inner side of this face. For a min face at 0 with ends at -1 and
      // 2, fa = 1 and fb = -2, so it is 2.
      c->penetration = side == 0 ? (fa < 0.0f ? -fa : -fb) : (fa > 0.0f ? fa : fb);
    }
  }
  const int n = count < maxCollisions ? count : maxCollisions;
  for (int i = 0; i < n; i++) {
    // Record 0 holds the flags from MarkStart, so they are saved across the copy and put back;
    // later records get 0.
    const unsigned int keep = i == 0 ? collisionInfo[0].flags : 0u;
    CopyAsked(&collisionInfo[i], &found[i], flags);
    collisionInfo[i].flags = keep;
  }
  return n;
}

int bcCollideLineBox(const _TBCollisionLine* a, const _TBCollisionBox* b, const float* motion, const float* rotation,
                     const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  // The box as it would stand unrotated about its centre: position 5 with half size 2 spans 3 to
  // 7. The orientation is passed on separately, with the axis-aligned test as the one to run.
  _TBCollisionAABox local;
  for (int k = 0; k < 3; k++) {
    local.min[k] = b->position[k] - b->halfSize[k];
    local.max[k] = b->position[k] + b->halfSize[k];
  }
  local.min[3] = local.max[3] = 1.0f;
  return OrientedLineTest(a, &local, b->position, b->orientation, bcCollideLineAABox, motion, rotation,
                          centreOfRotation, flags, collisionInfo, maxCollisions);
}
