// The point as a collision primitive.
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

using namespace bcol;

void bcPointGetStaticBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds) {
  BoxFromPoint(bounds, point->position);
}

// The rotation and its centre are left unnamed because turning does not widen the box here: only
// the motion stretches it. The static box must be written first, since bcSweepBounds works on the
// bounds already in place.
void bcPointGetBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds, const float* motion, const float*,
                      const float*) {
  bcPointGetStaticBounds(point, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Pair tests ---

namespace {

// Tests the pointers, not the values, so a motion of all zeros still counts as moving when a start
// contact is marked. PathSweep checks ZeroMotion separately before it divides the step into times.
inline bool Moving(const float* motion, const float* rotation) { return motion || rotation; }

// Turns the direction round in place; w is set to 1 rather than negated, so the result can be
// stored as a record's normal.
inline void Neg(float* v) { Set4(v, -v[0], -v[1], -v[2], 1.0f); }

// Writes the contact of a point that already touches at the start, hence time 0. Fields the caller
// did not ask for keep their old contents, and the record's own flags are not touched, so callers
// clear them before this.
void PutStill(_TBCollision* c, int flags, const float* impact, const float* normal, const float* ref, float pen) {
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, impact);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
}

// One common signature for the line tests, with the shape passed as an untyped pointer, so that
// PathSweep can be a single plain function instead of one copy per shape.
typedef int (*LineTest)(const _TBCollisionLine*, const void*, const float*, const float*, const float*, int,
                        _TBCollision*, int);

// Adapts a typed line test to LineTest. B and F are tied together at compile time, but the pointer
// given to PathSweep is not: it must point to the same B that was named here, because the cast is
// unchecked.
template <typename B, int (*F)(const _TBCollisionLine*, const B*, const float*, const float*, const float*, int,
                               _TBCollision*, int)>
int AsLineTest(const _TBCollisionLine* a, const void* b, const float* m, const float* r, const float* c, int f,
               _TBCollision* info, int n) {
  return F(a, (const B*)b, m, r, c, f, info, n);
}

/// The point swept as the segment from p to p + motion through a line test: each crossing of B's surface
/// is a contact, its normal facing the mover. A turning point, or one that does not move, sweeps nothing.
int PathSweep(const float* p, const void* b, LineTest test, int lineFlags, const float* motion,
              const float* rotation, const float* ref, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (!motion || rotation || ZeroMotion(motion)) return 0;
  _TBCollisionLine path;
  Copy4(path.start, p);
  // The end keeps the w of p, so both ends of the segment carry the same fourth component.
  Set4(path.end, p[0] + motion[0], p[1] + motion[1], p[2] + motion[2], p[3]);
  _TBCollision s[2];
  // The segment already holds the motion, so the line itself is tested as still. Two records are
  // enough room for an entry and an exit. The caller's raw normal request has to be passed on
  // here, since the normals come from this call.
  const int n = test(&path, b, nullptr, nullptr, nullptr, lineFlags | (flags & BCOLLFLAG_RAWNORMAL), s, 2);
  if (n == 0) return 0;
  _TBCollision r[2];
  for (int i = 0; i < n; i++) {
    ClearRecord(&r[i]);
    const float* Q = s[i].impact;
    float t = TimeAlong3(Q, p, motion);
    // the line tests allow a tolerance at the segment's ends
    r[i].time = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    Copy4(r[i].normal, s[i].normal);
    // The exit crossing has an outward normal that points along the motion. Moving by (4, 0, 0)
    // out through a face with normal (1, 0, 0), the product is 4, so the normal becomes (-1, 0, 0)
    // and faces the mover as the entry normal does.
    if (Dot(r[i].normal, motion) > 0.0f) Neg(r[i].normal);
    r[i].normal[3] = 1.0f;
    // The reference point travels as far as the point did, so it is shifted by Q - p. With p at x
    // = 0, Q at x = 3 and ref at x = 10, the position is x = 13.
    for (int k = 0; k < 3; k++) r[i].position[k] = ref[k] + Q[k] - p[k];
    PutPoint(r[i].impact, Q);
  }
  // Sorting comes before the cut to the caller's room, so that a caller with one slot gets the
  // earlier crossing. When time is not asked for, the order is whatever the line test gave.
  if (n == 2 && (flags & BCOLLFLAG_TIME) && r[0].time > r[1].time) {
    const _TBCollision t = r[0];
    r[0] = r[1];
    r[1] = t;
  }
  const int out = n == 2 && maxCollisions > 1 ? 2 : 1;
  for (int i = 0; i < out; i++) {
    // The first record keeps the flags it came in with, and the second starts from 0. The value is
    // read before CopyAsked and written back after it, so nothing copied from r can replace it.
    const unsigned int keep = i == 0 ? collisionInfo[0].flags : 0u;
    CopyAsked(&collisionInfo[i], &r[i], flags);
    collisionInfo[i].flags = keep;
  }
  return out;
}

// Asks the line tests for both crossings, along with the two fields PathSweep reads from their
// records: the impact, from which time and position are derived, and the normal.
constexpr int kSweepFlags = BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;

/// The start check of an oriented kind in its own frame, its contact turned back; 0 when it misses.
template <typename Local, typename Test>
int OrientedStart(const _TBCollisionPoint* a, const Local* local, const float* pivot, const float* orientation,
                  Test test, bool moving, const float* ref, int flags, _TBCollision* collisionInfo,
                  int maxCollisions) {
  // Negating the vector part gives the inverse turn only for a unit quaternion, so the orientation
  // must be normalised.
  const float inverse[4] = {-orientation[0], -orientation[1], -orientation[2], orientation[3]};
  _TBCollisionPoint p;
  bcRotateAroundPointByQuat(p.position, a->position, pivot, inverse);
  p.position[3] = a->position[3];
  // A moving query that wants just a yes or no needs no contact fields. They are stripped from the
  // flags, and nothing then has to be turned back to world space.
  const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
  // The test gets no motion, so it treats the point as still and does not sweep in the local
  // frame. The start mark is therefore added afterwards, and the sweep is left to the caller,
  // which runs it in world space.
  const int n = test(&p, local, nullptr, nullptr, nullptr, quick ? flags & ~kAllFields : flags, collisionInfo,
                     maxCollisions);
  if (n == 0) return 0;
  if (moving) collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
  if (quick) return 1;
  // The records are still in the shape's frame at this point; the forward orientation about the
  // same pivot brings them back. The world reference point is handed over because the local test
  // had no centre of rotation to work from.
  TurnRecordsBack(collisionInfo, n, pivot, orientation, ref, flags);
  return n;
}

}  // namespace

int bcCollidePointPlane(const _TBCollisionPoint* a, const _TBCollisionPlane* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  // Checked before collisionInfo is touched, because a caller with no room may have no record to
  // clear.
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  const float* n = b->normal;
  const float* ref = RefOf(centreOfRotation, p);
  // Zero or more when the point is on or behind the plane, where it serves as the penetration, and
  // negative in front of it. For normal (0, 1, 0) with n[3] = 0 and a point at y = 2, the gap is
  // -2.
  const float gap = n[3] - Dot(n, p);
  if (Dot(n, p) <= n[3]) {
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    PutStill(c, flags, p, n, ref, gap);
    return 1;
  }
  if (!motion || rotation) return 0;
  const float k = Dot(n, motion);
  // The gap is negative here, so any k that passes is at least as negative: the division cannot be
  // by zero and t lies in 0 to 1. With gap = -2 and k = -4 the point lands at t = 0.5; with k = -1
  // it stops short.
  if (k > gap) return 0;
  const float t = gap / k;
  float at[4];
  AddScaled(at, p, motion, t);
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, at);
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollidePointPoint(const _TBCollisionPoint* a, const _TBCollisionPoint* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  const float* q = b->position;
  const float* ref = RefOf(centreOfRotation, p);
  // Exact equality, w included. There is no tolerance for points that are merely close.
  if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == q[3]) {
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    PutStill(c, flags, p, defaultNormal, ref, 0.0f);
    return 1;
  }
  if (!motion || rotation || ZeroMotion(motion)) return 0;
  _TBCollisionLine path;
  Copy4(path.start, p);
  Set4(path.end, p[0] + motion[0], p[1] + motion[1], p[2] + motion[2], p[3]);
  // Swaps the roles: the still point b is tested against the path of a. The line test may call
  // back here when the path is shorter than bcMinimumSize on each axis, but it then passes no
  // motion, so the recursion ends and no hit is reported. The caller's record is used as scratch,
  // which is why its flags are cleared again below.
  if (!bcCollidePointLine(b, &path, nullptr, nullptr, nullptr, 0, c, 1)) return 0;
  c->flags = 0;
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, q);
  if (flags & BCOLLFLAG_TIME) c->time = TimeAlong3(q, p, motion);
  if (flags & BCOLLFLAG_NORMAL) {
    Set4(c->normal, -motion[0], -motion[1], -motion[2], 1.0f);
    NormalFor(c->normal, flags);
  }
  if (flags & BCOLLFLAG_POSITION) {
    for (int k = 0; k < 3; k++) c->position[k] = ref[k] + q[k] - p[k];
    c->position[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollidePointLine(const _TBCollisionPoint* a, const _TBCollisionLine* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  // A line whose ends nearly coincide has no usable direction for the tests below, so its start
  // stands in for it as a point.
  bool pointLike = true;
  for (int k = 0; k < 3; k++)
    if (fabsf(b->start[k] - b->end[k]) >= bcMinimumSize) pointLike = false;
  if (pointLike) {
    _TBCollisionPoint s;
    Copy4(s.position, b->start);
    return bcCollidePointPoint(a, &s, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  const float* ref = RefOf(centreOfRotation, p);
  float d[3], w[3];
  Sub(d, b->end, b->start);
  Sub(w, p, b->start);
  _TBCollisionAABox box;
  bcLineGetStaticBounds(b, &box);
  // The box test limits the point to the stretch between the ends, which the direction test below
  // cannot do. Its record goes to the shared bLastCollision, so whatever flags were held there can
  // be lost; with flags 0, PutStill writes no contact field into it.
  const bool inBox = bcCollidePointAABox(a, &box, nullptr, nullptr, nullptr, 0, bLastCollision, 2) != 0;
  const float wd = Dot(w, d), ww = Dot(w, w), dd = Dot(d, d);
  // A closed segment holds its start as it holds its end.
  const bool onLine = ww == 0.0f || (wd * wd > 0.999f * ww * dd && wd * wd < 1.001f * ww * dd);
  if (inBox && onLine) {
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    float n[4];
    // A line along z would make the perpendicular (d[1], -d[0], 0) a zero vector, so the x axis is
    // used instead.
    if (d[0] == 0.0f && d[1] == 0.0f) {
      Set4(n, 1.0f, 0.0f, 0.0f, 1.0f);
    } else {
      Set4(n, d[1], -d[0], 0.0f, 1.0f);
      NormalFor(n, flags);
    }
    PutStill(c, flags, p, n, ref, 0.0f);
    return 1;
  }
  if (!motion || rotation || ZeroMotion(motion)) return 0;
  _TBCollisionLine path;
  Copy4(path.start, p);
  Set4(path.end, p[0] + motion[0], p[1] + motion[1], p[2] + motion[2], p[3]);
  _TBCollision s;
  if (!bcCollideLineLine(&path, b, nullptr, nullptr, nullptr, BCOLLFLAG_IMPACT, &s, 1)) return 0;
  c->flags = 0;
  if (flags & BCOLLFLAG_TIME) c->time = TimeAlong3(s.impact, p, motion);
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, s.impact);
  if (flags & BCOLLFLAG_NORMAL) {
    float mx[3], n[4];
    Cross(mx, motion, d);
    // (motion x d) x d is the part of the motion across the line, reversed and scaled by the
    // squared length of d. Motion (0, -2, 0) against d = (1, 0, 0) gives (0, 2, 0), facing the
    // mover.
    Cross(n, mx, d);
    n[3] = 1.0f;
    // A motion along the line leaves a vector of almost no length, which cannot give a direction,
    // so the reversed motion is taken.
    if (Dot(n, n) < FLT_MIN) Set4(n, -motion[0], -motion[1], -motion[2], 1.0f);
    NormalFor(n, flags);
    Copy4(c->normal, n);
  }
  if (flags & BCOLLFLAG_POSITION) {
    for (int k = 0; k < 3; k++) c->position[k] = ref[k] + s.impact[k] - p[k];
    c->position[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollidePointTriangle(const _TBCollisionPoint* a, const _TBCollisionTriangle* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  // With a motion given, even a zero one, the swept test decides alone: the on-face check below is
  // not run, and the rotation is ignored there.
  if (motion)
    return bCollideFastPointTriangleMoving2(a, b, motion, rotation, centreOfRotation, flags, collisionInfo,
                                            maxCollisions);
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  float w[3];
  Sub(w, p, b->verts[0]);
  // Under BCOLLFLAG_INPLANE the caller vouches that the point lies in the plane, so the distance
  // counts as 0 and only the face test remains.
  const float dist = (flags & BCOLLFLAG_INPLANE) ? 0.0f : Dot(w, b->normal);
  if (fabsf(dist) > bcEpsilon) return 0;
  if (OnTriangleFace(p, b) != 1) return 0;
  if (MarkStart(c, rotation != nullptr, flags)) return 1;
  PutStill(c, flags, p, b->normal, RefOf(centreOfRotation, p), 0.0f);
  return 1;
}

namespace {

/// The contact of a point crossing a triangle's plane at t: normal facing the side it came from.
int PlaneCrossing(const _TBCollisionPoint* a, const _TBCollisionTriangle* b, const float* motion,
                  const float* centreOfRotation, int flags, _TBCollision* c, float t, bool inFront) {
  const float* p = a->position;
  const float* ref = RefOf(centreOfRotation, p);
  c->flags = 0;
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_IMPACT) {
    AddScaled(c->impact, p, motion, t);
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    PutPoint(c->normal, b->normal);
    // The triangle is two-sided, so a point coming from behind gets the reversed normal. A point
    // starting on the plane also arrives with inFront false; it got through by moving along the
    // normal, so the reversed one opposes its motion.
    if (!inFront) Neg(c->normal);
  }
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  return 1;
}

/// Whether the point reaches the plane within the step: num = (V0 - p) . n, den = motion . n.
inline bool Reaches(float num, float den) { return num < 0.0f ? den < num : den > num; }

// Zeros agree with either sign, so a path through an edge or a corner counts as a hit: (0, 2, 3)
// passes and (-1, 2, 3) does not.
inline bool SameSigns(float a, float b, float c) {
  const bool neg = a < 0.0f || b < 0.0f || c < 0.0f, pos = a > 0.0f || b > 0.0f || c > 0.0f;
  return !(neg && pos);
}

}  // namespace

int bCollideFastPointTriangleMoving2(const _TBCollisionPoint* a, const _TBCollisionTriangle* b, const float* motion,
                                     const float*, const float* centreOfRotation, int flags,
                                     _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0 || !motion) return 0;
  const float* p = a->position;
  float e[3];
  Sub(e, b->verts[0], p);
  const float num = Dot(e, b->normal), den = Dot(motion, b->normal);
  // Both comparisons are strict, so den is not zero and t falls in 0 up to but not including 1. A
  // point 2 in front has num = -2: den = -4 reaches at t = 0.5, while den = -2, ending exactly on
  // the plane, does not count.
  if (!Reaches(num, den)) return 0;
  float exm[3], e10[3], e02[3], v1p[3], v1xm[3], e21[3];
  Cross(exm, e, motion);
  Sub(e10, b->verts[1], b->verts[0]);
  Sub(e02, b->verts[0], b->verts[2]);
  Sub(v1p, b->verts[1], p);
  Cross(v1xm, v1p, motion);
  Sub(e21, b->verts[2], b->verts[1]);
  // Each product tells on which side of one edge the line of motion passes. Equal signs mean it
  // goes through the face, whichever way the corners are wound. Edges e10 and e02 meet at vertex
  // 0, so the one cross product exm serves both.
  if (!SameSigns(Dot(exm, e10), Dot(exm, e02), Dot(v1xm, e21))) return 0;
  return PlaneCrossing(a, b, motion, centreOfRotation, flags, collisionInfo, num / den, num < 0.0f);
}

int bCollideFastPointTriangleMovingVertical(const _TBCollisionPoint* a, const _TBCollisionTriangle* b,
                                            const float* motion, const float*, const float* centreOfRotation,
                                            int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0 || !motion) return 0;
  const float* p = a->position;
  float e[3];
  Sub(e, b->verts[0], p);
  // Only the y part of the motion is used from here on, so any sideways motion has no effect on
  // the hit or on the reported position. A triangle standing upright has normal[1] = 0 and is
  // rejected by Reaches.
  const float num = Dot(e, b->normal), den = motion[1] * b->normal[1];
  if (!Reaches(num, den)) return 0;
  // The side tests seen from above: with a vertical path, three dimensions reduce to x and z.
  auto cross = [](const float* u, const float* w) { return u[0] * w[2] - u[2] * w[0]; };
  float e10[3], e02[3], v1p[3], v12[3];
  Sub(e10, b->verts[1], b->verts[0]);
  Sub(e02, b->verts[0], b->verts[2]);
  Sub(v1p, b->verts[1], p);
  Sub(v12, b->verts[1], b->verts[2]);
  const float c1 = cross(e10, e), c2 = cross(e02, e), c3 = cross(v1p, v12);
  // c1 and c2 are both zero when the point stands directly over or under vertex 0, which is
  // accepted without looking at c3.
  if (!(c1 == 0.0f && c2 == 0.0f) && !SameSigns(c1, c2, c3)) return 0;
  const float t = num / den;
  const float vertical[4] = {0.0f, motion[1], 0.0f, 1.0f};
  PlaneCrossing(a, b, vertical, centreOfRotation, flags & ~BCOLLFLAG_IMPACT, collisionInfo, t, num < 0.0f);
  // Impact was masked out of the call above and is written here, with x and z copied straight from
  // the point.
  if (flags & BCOLLFLAG_IMPACT) Set4(collisionInfo->impact, p[0], p[1] + motion[1] * t, p[2], 1.0f);
  return 1;
}

int bcCollidePointAABox(const _TBCollisionPoint* a, const _TBCollisionAABox* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* p = a->position;
  const float* ref = RefOf(centreOfRotation, p);
  const bool moving = Moving(motion, rotation);
  bool in = true;
  for (int k = 0; k < 3; k++)
    if (p[k] < b->min[k] || p[k] > b->max[k]) in = false;
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  // BCOLLFLAG_INSIDE swaps the meaning of the test, so that being outside the box is the contact.
  // A point exactly on a face counts as in.
  if (in != inside) {
    _TBCollision* c = collisionInfo;
    c->flags = 0;
    if (MarkStart(c, moving, flags)) return 1;
    float n[4] = {-1.0f, 0.0f, 0.0f, 1.0f}, depth = p[0] - b->min[0];
    if (flags & (BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION)) {
      const float maxX = b->max[0] - p[0];
      if (inside ? !(maxX < depth) : maxX < depth) Set4(n, 1.0f, 0.0f, 0.0f, 1.0f), depth = maxX;
      // For a point in the box the shallowest face wins. In a box from 0 to 10 on each axis, (3,
      // 9, 5) starts with depth 3 at the low x face, then the high y face gives 1, and z offers 5
      // both ways: normal (0, 1, 0), depth 1. Equal depths keep the face found first.
      for (int k = 1; k < 3; k++) {
        const float lo = p[k] - b->min[k], hi = b->max[k] - p[k];
        if (lo < depth) Set4(n, 0, 0, 0, 1), n[k] = -1.0f, depth = lo;
        if (hi < depth) Set4(n, 0, 0, 0, 1), n[k] = 1.0f, depth = hi;
      }
    }
    PutStill(c, flags, p, n, ref, depth);
    return 1;
  }
  return PathSweep(p, b, AsLineTest<_TBCollisionAABox, bcCollideLineAABox>, kSweepFlags, motion, rotation, ref, flags,
                   collisionInfo, maxCollisions);
}

int bcCollidePointBox(const _TBCollisionPoint* a, const _TBCollisionBox* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  _TBCollisionAABox local;
  for (int k = 0; k < 3; k++) {
    local.min[k] = b->position[k] - b->halfSize[k];
    local.max[k] = b->position[k] + b->halfSize[k];
  }
  local.min[3] = local.max[3] = 1.0f;
  // The local box keeps its world centre and is merely left unturned, so turning the point about
  // that centre is enough to bring both into one frame. The sweep below takes the original box,
  // whose line test deals with the orientation.
  const int n = OrientedStart(a, &local, b->position, b->orientation, bcCollidePointAABox, Moving(motion, rotation),
                              ref, flags, collisionInfo, maxCollisions);
  if (n) return n;
  return PathSweep(a->position, b, AsLineTest<_TBCollisionBox, bcCollideLineBox>, kSweepFlags, motion, rotation, ref,
                   flags, collisionInfo, maxCollisions);
}

int bcCollidePointSphere(const _TBCollisionPoint* a, const _TBCollisionSphere* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* c = b->centre;
  const float r = b->radius;
  // A sphere this small is handled as its centre, which then needs an exact match or a path
  // through it.
  if (r < bcMinimumSize) {
    _TBCollisionPoint q;
    Copy4(q.position, c);
    return bcCollidePointPoint(a, &q, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  const float* p = a->position;
  const float* ref = RefOf(centreOfRotation, p);
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  float d[4];
  Sub(d, p, c);
  d[3] = 1.0f;
  const float dd = Dot(d, d);
  // The surface counts as outside, unlike the box and the capsule: a point at exactly r is no
  // start contact normally, but is one under BCOLLFLAG_INSIDE. With r = 5 and distance 3 the depth
  // is 2; under BCOLLFLAG_INSIDE distance 7 also gives 2, with the normal pointing inward.
  if (inside ? dd >= r * r : dd < r * r) {
    _TBCollision* rec = collisionInfo;
    rec->flags = 0;
    if (MarkStart(rec, Moving(motion, rotation), flags)) return 1;
    const float len = sqrtf(dd);
    float n[4];
    // The centre has no outward direction, and dividing by the length would fail, so a fixed
    // normal is used.
    if (len == 0.0f) {
      Copy4(n, defaultNormal);
    } else {
      Copy4(n, d);
      if (!(flags & BCOLLFLAG_RAWNORMAL)) Set4(n, d[0] / len, d[1] / len, d[2] / len, 1.0f);
      if (inside) Neg(n);
    }
    PutStill(rec, flags, p, n, ref, inside ? len - r : r - len);
    return 1;
  }
  return PathSweep(p, b, AsLineTest<_TBCollisionSphere, bcCollideLineSphere>, kSweepFlags, motion, rotation, ref,
                   flags, collisionInfo, maxCollisions);
}

int bcCollidePointAACapsule(const _TBCollisionPoint* a, const _TBCollisionAACapsule* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* p = a->position;
  const float* ref = RefOf(centreOfRotation, p);
  const float* base = b->base;
  const float rc = b->radius;
  // Base and top are the centres of the two end spheres, so the capsule reaches one radius beyond
  // each of them.
  const float top[4] = {base[0], base[1] + b->height, base[2], 1.0f};
  const float dx = p[0] - base[0], dz = p[2] - base[2], h = sqrtf(dx * dx + dz * dz);
  float vb[4], vt[4];
  Sub(vb, p, base);
  Sub(vt, p, top);
  const bool below = p[1] < base[1], above = p[1] > top[1];
  // The column test alone would let in the corners beside the round ends. With base at the origin,
  // height 4 and radius 1, (0.8, 4.8, 0) is within the column, but its squared distance to the top
  // centre is 1.28, so it is out.
  const bool in = p[1] >= base[1] - rc && p[1] <= top[1] + rc && dx * dx + dz * dz <= rc * rc &&
                  (!below || Dot(vb, vb) <= rc * rc) && (!above || Dot(vt, vt) <= rc * rc);
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  if (in != inside) {
    _TBCollision* c = collisionInfo;
    c->flags = 0;
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    float n[4] = {0.0f, 0.0f, 0.0f, 1.0f}, pen = 0.0f;
    bool writePen = (flags & BCOLLFLAG_PENETRATION) != 0;
    if (flags & (BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION)) {
      // The nearest point of the axis decides the normal: an end centre below or above, otherwise
      // the axis at the point's own height.
      if (below || above) {
        float v[4];
        Copy4(v, below ? vb : vt);
        v[3] = 1.0f;
        if (inside) Neg(v);
        const float len = sqrtf(Dot(v, v));
        // Beyond the ends, a raw normal is given only when penetration is not asked for too;
        // asking for both yields a unit normal. Along the side the raw form is kept either way.
        if ((flags & BCOLLFLAG_RAWNORMAL) && !writePen)
          Copy4(n, v);
        else if (len > 0.0f)
          Set4(n, v[0] / len, v[1] / len, v[2] / len, 1.0f);
        else
          Copy4(n, defaultNormal);
        pen = inside ? len - rc : rc - len;
      } else if (h == 0.0f) {
        Copy4(n, defaultNormal);
        pen = inside ? -rc : rc;
      } else {
        const float s = inside ? -1.0f : 1.0f;
        if (flags & BCOLLFLAG_RAWNORMAL)
          Set4(n, s * dx, 0.0f, s * dz, 1.0f);
        else
          Set4(n, s * dx / h, 0.0f, s * dz / h, 1.0f);
        pen = inside ? h - rc : rc - h;
      }
    }
    PutStill(c, flags, p, n, ref, pen);
    return 1;
  }
  return PathSweep(p, b, AsLineTest<_TBCollisionAACapsule, bcCollideLineAACapsuleFull>,
                   BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, motion, rotation, ref, flags, collisionInfo, maxCollisions);
}

int bcCollidePointCapsule(const _TBCollisionPoint* a, const _TBCollisionCapsule* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  _TBCollisionAACapsule local;
  UprightForm(&local, b);
  // The upright copy is tested about the capsule's base, so the base must be the pivot: the turn
  // leaves it where it is, and the two frames agree there.
  const int n = OrientedStart(a, &local, b->base, b->orientation, bcCollidePointAACapsule, Moving(motion, rotation),
                              ref, flags, collisionInfo, maxCollisions);
  if (n) return n;
  return PathSweep(a->position, b, AsLineTest<_TBCollisionCapsule, bcCollideLineCapsule>, kSweepFlags, motion,
                   rotation, ref, flags, collisionInfo, maxCollisions);
}

namespace {

/// The upright cylinder's start check, shared by the cone; 0 when the point is not in (or, under
/// BCOLLFLAG_INSIDE, not out of) it.
int UprightStart(const float* p, const float* base, float R, float H, const float* motion, const float* rotation,
                 const float* ref, int flags, _TBCollision* c) {
  const float dx = p[0] - base[0], dz = p[2] - base[2], h = sqrtf(dx * dx + dz * dz);
  const bool in = p[1] >= base[1] && p[1] <= base[1] + H && dx * dx + dz * dz <= R * R;
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  if (in == inside) return 0;
  c->flags = 0;
  if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
  float n[4] = {0.0f, 0.0f, 0.0f, 1.0f}, pen = 0.0f;
  const float s = inside ? -1.0f : 1.0f;
  auto radial = [&]() {
    // This close to the axis dx and dz give no dependable direction, and at h = 0 the division
    // would fail.
    if (h <= bcEpsilon)
      Copy4(n, defaultNormal);
    else if (flags & BCOLLFLAG_RAWNORMAL)
      Set4(n, s * dx, 0.0f, s * dz, 1.0f);
    else
      Set4(n, s * dx / h, 0.0f, s * dz / h, 1.0f);
    pen = inside ? h - R : R - h;
  };
  if (!inside) {
    const float topDepth = base[1] + H - p[1], bottom = p[1] - base[1];
    const float axial = bottom < topDepth ? bottom : topDepth;
    // The nearer of the end and the side gives the contact. With base y = 0, H = 10, R = 4 and h =
    // 1, a point at y = 9 is 1 from the top and 3 from the side, so the normal is up with depth 1.
    // At y = 5 the side wins with depth 3, and a tie goes to the side as well.
    if (axial < R - h) {
      n[1] = bottom < topDepth ? -1.0f : 1.0f;
      pen = axial;
    } else {
      radial();
    }
  } else if (p[1] < base[1] || p[1] > base[1] + H) {
    // Past an end, the normal points back towards the cylinder and the depth is measured along the
    // axis, even if the point is also beyond the radius.
    const bool low = p[1] < base[1];
    n[1] = low ? 1.0f : -1.0f;
    pen = low ? base[1] - p[1] : p[1] - (base[1] + H);
  } else {
    radial();
  }
  PutStill(c, flags, p, n, ref, pen);
  return 1;
}

}  // namespace

int bcCollidePointAACylinder(const _TBCollisionPoint* a, const _TBCollisionAACylinder* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  // The sweep runs only when there is no start contact, so a point that already touches yields one
  // record and no later crossings.
  if (UprightStart(a->position, b->base, b->radius, b->height, motion, rotation, ref, flags, collisionInfo)) return 1;
  return PathSweep(a->position, b, AsLineTest<_TBCollisionAACylinder, bcCollideLineAACylinder>, kSweepFlags, motion,
                   rotation, ref, flags, collisionInfo, maxCollisions);
}

int bcCollidePointAACone(const _TBCollisionPoint* a, const _TBCollisionAACone* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  if (UprightStart(a->position, b->base, b->radius, b->height, motion, rotation, ref, flags, collisionInfo)) return 1;
  return PathSweep(a->position, b, AsLineTest<_TBCollisionAACone, bcCollideLineAACone>, kSweepFlags, motion, rotation,
                   ref, flags, collisionInfo, maxCollisions);
}

int bcCollidePointCylinder(const _TBCollisionPoint* a, const _TBCollisionCylinder* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  _TBCollisionAACylinder local;
  UprightForm(&local, b);
  const int n = OrientedStart(a, &local, b->base, b->orientation, bcCollidePointAACylinder, Moving(motion, rotation),
                              ref, flags, collisionInfo, maxCollisions);
  if (n) return n;
  // BCOLLFLAG_NOCAPS changes which surfaces the line can cross, so it must be forwarded; PathSweep
  // passes on just the raw normal request by itself.
  return PathSweep(a->position, b, AsLineTest<_TBCollisionCylinder, bcCollideLineCylinder>,
                   kSweepFlags | (flags & BCOLLFLAG_NOCAPS), motion, rotation, ref, flags, collisionInfo,
                   maxCollisions);
}

int bcCollidePointCone(const _TBCollisionPoint* a, const _TBCollisionCone* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  _TBCollisionAACone local;
  UprightForm(&local, b);
  const int n = OrientedStart(a, &local, b->base, b->orientation, bcCollidePointAACone, Moving(motion, rotation), ref,
                              flags, collisionInfo, maxCollisions);
  if (n) return n;
  // The sweep meets the cone's own surface through its line test, in world space, with the
  // caller's choice about caps forwarded as for the cylinder.
  return PathSweep(a->position, b, AsLineTest<_TBCollisionCone, bcCollideLineCone>,
                   kSweepFlags | (flags & BCOLLFLAG_NOCAPS), motion, rotation, ref, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCylinderPoint(const _TBCollisionCylinder* a, const _TBCollisionPoint* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  // The point moves the other way, turning back about the cylinder's reference point.
  const float* centre = RefOf(centreOfRotation, a->base);
  float back[4], inverse[4];
  if (motion) Set4(back, -motion[0], -motion[1], -motion[2], 1.0f);
  if (rotation) Set4(inverse, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
  _TBCollision s[2];
  // A swept hit keeps the flags it finds in the first record, so the caller's value is put in for
  // it to keep.
  s[0].flags = collisionInfo[0].flags;
  const int room = maxCollisions < 2 ? maxCollisions : 2;
  // Every field is requested whatever the caller asked for, because the time is needed below to
  // move the contact. The cylinder's centre goes in as the reference point, so a still contact
  // already has the right position.
  const int n = bcCollidePointCylinder(b, a, motion ? back : nullptr, rotation ? inverse : nullptr, centre,
                                       flags | kAllFields, s, room);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    // A yes or no start contact comes back with its other fields unwritten, so just the flags may
    // be copied from it.
    if ((flags & BCOLLFLAG_BOOLEAN) && (s[i].flags & BCOLLRESULT_ATSTART)) {
      c->flags = s[i].flags;
      continue;
    }
    // The normal was found for the point as the mover; here the cylinder is, so it is reversed.
    Neg(s[i].normal);
    if (motion) {
      // The contact was found with the cylinder standing at its start, so it is carried along to
      // where the cylinder is at that time. With radius 1 at x = 0, motion 4 and a point at x = 3,
      // the crossing is at x = 1 and t = 0.5; adding 2 gives x = 3, where the point really is.
      AddScaled(s[i].impact, s[i].impact, motion, s[i].time);
      SweptPoint(s[i].position, centre, motion, s[i].time);
    }
    CopyAsked(c, &s[i], flags);
  }
  return n;
}
