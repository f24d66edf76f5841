// The planar pair tests: points, segments and circles in two dimensions.
#include "bCollision/collision2d.h"

#include "bMaths/geom.h"
#include "colTestInternal.h"

using namespace bcol;

// Finds where two flat shapes touch, at rest or during a move and turn, and writes the contacts as
// records whose time is a fraction of the move. The tests lean on one another: a moving point
// becomes a static path segment or circle, and moving segments and circles are broken down into
// moving points. A point's sweep ends in static tests, so the chain of calls comes to an end. The
// starting pose is checked before any sweep. maxCollisions limits the number of records, and flags
// picks the fields written.
const TBVector2D defaultNormal2D = {1.0f, 0.0f};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr int kChords = 15;
// What a sub-test must return for a sweep to be rebuilt; position and penetration are worked out
// by the outer test. BCOLLFLAG_RAWNORMAL is left out, so inner normals are scaled to unit length,
// and so is BCOLLFLAG_SOLID, so an inner circle is just its rim.
constexpr int kSubFlags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;

inline float Dot2(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1]; }
inline void Set2(float* d, float x, float y) {
  d[0] = x;
  d[1] = y;
}
inline bool Equal2(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1]; }

/// R(a) v: a positive angle turns x towards y.
inline void Turn2(float* dest, const float* v, float a) {
  const float c = cosf(a), s = sinf(a);
  const float x = v[0] * c - v[1] * s, y = v[0] * s + v[1] * c;
  Set2(dest, x, y);
}

/// Normalises unless raw; a vector shorter than FLT_MIN is left alone.
inline void Norm2For(float* v, int flags) {
  if (flags & BCOLLFLAG_RAWNORMAL) return;
  const float len = sqrtf(Dot2(v, v));
  if (len < FLT_MIN) return;
  v[0] /= len;
  v[1] /= len;
}

// Rounding can push a cosine just past 1 or -1, where acosf gives NaN, and a NaN angle would upset
// the comparisons that order and limit the crossings.
inline float ClampedAcos(float c) {
  if (c > 1.0f) return 0.0f;
  if (c < -1.0f) return kPi;
  return acosf(c);
}

// Without a centre of rotation the body turns about its own reference point, so that point is both
// the pivot and the one reported as position.
inline const float* RefPoint(const float* centreOfRotation, const float* own) {
  return centreOfRotation ? centreOfRotation : own;
}

/// position = ref + motion x time (x, y).
inline void SweptPosition(float* dest, const float* ref, const float* motion, float time) {
  Set2(dest, ref[0] + (motion ? motion[0] * time : 0.0f), ref[1] + (motion ? motion[1] * time : 0.0f));
}

/// The fraction of the motion from p to q, on the first axis that moves.
inline float TimeAlong(const float* q, const float* p, const float* motion) {
  // The motion must be non-zero on at least one axis, which the callers check first. From p = (0,
  // 0) with motion (4, 0), q = (1, 0) gives 0.25.
  return motion[0] != 0.0f ? (q[0] - p[0]) / motion[0] : (q[1] - p[1]) / motion[1];
}

typedef int (*PointTest2D)(const _TBCollisionPoint2D*, const void*, const float*, float, const float*, int,
                           _TBCollision*, int);

/// A point that both turns and moves follows its arc as 15 chords, each a straight sweep of its own.
int ChordWalk(const _TBCollisionPoint2D* a, const void* b, PointTest2D test, const float* motion, float rotation,
              const float* ref, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  // rotation and motion cover the whole move, so every chord takes a fifteenth of each: a rotation
  // of 1.5 gives steps of 0.1. The turning is about ref, which itself travels with the motion.
  const float step = rotation / (float)kChords;
  const float share[2] = {motion[0] / (float)kChords, motion[1] / (float)kChords};
  float v[2] = {a->position[0] - ref[0], a->position[1] - ref[1]}, turned[2];
  Turn2(turned, v, step);
  float arc[2] = {turned[0] - v[0], turned[1] - v[1]};
  _TBCollisionPoint2D p;
  Set2(p.position, a->position[0], a->position[1]);
  int count = 0;
  for (int i = 0; i < kChords; i++) {
    const float disp[2] = {arc[0] + share[0], arc[1] + share[1]};
    _TBCollision s;
    s.flags = 0;
    // No rotation and no centre make this a plain straight sweep, so the test does not come back
    // into ChordWalk. One record per chord is asked for, hence at most 15 contacts in all.
    if (test(&p, b, disp, 0.0f, nullptr, kSubFlags, &s, 1)) {
      _TBCollision* c = &collisionInfo[count];
      if (count > 0) c->flags = 0;
      // Turns the time within the chord into one for the whole move: halfway along chord 3 is 3.5
      // / 15 = 0.233.
      float t = (s.time + (float)i) / (float)kChords;
      if (t > 1.0f) t = 1.0f;
      if (flags & BCOLLFLAG_TIME) c->time = t;
      if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, s.impact[0], s.impact[1]);
      if (flags & BCOLLFLAG_NORMAL) Set2(c->normal, s.normal[0], s.normal[1]);
      if (flags & BCOLLFLAG_POSITION) SweptPosition(c->position, ref, motion, t);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
      if (++count >= maxCollisions) return count;
    }
    // The walk goes on after a hit, so later crossings of the same shape are found too.
    Set2(p.position, p.position[0] + disp[0], p.position[1] + disp[1]);
    Turn2(arc, arc, step);
  }
  return count;
}

int PointLineTest(const _TBCollisionPoint2D* a, const void* b, const float* m, float r, const float* c, int f,
                  _TBCollision* info, int n) {
  return bcCollidePointLine2D(a, (const _TBCollisionLine2D*)b, m, r, c, f, info, n);
}
int PointCircleTest(const _TBCollisionPoint2D* a, const void* b, const float* m, float r, const float* c, int f,
                    _TBCollision* info, int n) {
  return bcCollidePointCircle2D(a, (const _TBCollisionCircle2D*)b, m, r, c, f, info, n);
}

/// A crossing of a turning point's circle, by its angle from the point in the turning sense.
struct Crossing {
  float angle;
  float q[2];
};

/// Orders the crossings of a turning point and records them turn by turn, earliest first. `normal`
/// writes the normal at a crossing for the remaining angle r; `tolerance` widens the reach test.
template <typename NormalAt>
int RecordTurns(Crossing* cr, int n, float rotation, const float* centre, float tolerance, bool clampFirst,
                int flags, _TBCollision* collisionInfo, int maxCollisions, NormalAt normal) {
  if (n == 2 && cr[1].angle < cr[0].angle) {
    const Crossing t = cr[0];
    cr[0] = cr[1];
    cr[1] = t;
  }
  // For a clockwise turn the angles are measured the other way, which also reverses their order.
  // Angles 1 and 5 become -5.28 and -1.28 and are swapped, so with a rotation of -2 the crossing
  // at -1.28 is a hit at time 0.64 and the other is out of reach.
  if (rotation < 0.0f) {
    for (int i = 0; i < n; i++) cr[i].angle -= kTwoPi;
    if (n == 2) {
      const Crossing t = cr[0];
      cr[0] = cr[1];
      cr[1] = t;
    }
  }
  int count = 0;
  float r = rotation;
  for (int k = 0;; k++) {
    if (fabsf(cr[0].angle) >= fabsf(r) + tolerance || count >= maxCollisions) return count;
    for (int j = 0; j < n; j++) {
      if (j > 0 && !(fabsf(cr[j].angle) < fabsf(r) + tolerance)) break;
      const float turns = kTwoPi * (float)k;
      // Whole turns are added back so that the time refers to the full rotation. With rotation 7
      // and an angle of 0.5 the first pass gives 0.071; then r is 0.717, still past 0.5, and the
      // second gives (0.5 + 6.283) / 7 = 0.969.
      float t = (rotation > 0.0f ? cr[j].angle + turns : cr[j].angle - turns) / rotation;
      if ((j > 0 || clampFirst) && t > 1.0f) t = 1.0f;
      _TBCollision* c = &collisionInfo[count];
      if (count > 0) c->flags = 0;
      if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, cr[j].q[0], cr[j].q[1]);
      if (flags & BCOLLFLAG_TIME) c->time = t;
      if (flags & BCOLLFLAG_NORMAL) {
        normal(c->normal, cr[j].q, r);
        Norm2For(c->normal, flags);
      }
      if (flags & BCOLLFLAG_POSITION) Set2(c->position, centre[0], centre[1]);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
      if (++count >= maxCollisions) return count;
    }
    if (fabsf(r) < kTwoPi) return count;
    r += r > 0.0f ? -kTwoPi : kTwoPi;
  }
}

/// The record of a swept 2-D contact in a list, all fields set.
void SweptRecord(_TBCollision* c, unsigned int flags, float time, const float* impact, const float* normal,
                 const float* ref, const float* motion) {
  ClearRecord(c);
  c->flags = flags;
  c->time = time;
  Set2(c->impact, impact[0], impact[1]);
  Set2(c->normal, normal[0], normal[1]);
  SweptPosition(c->position, ref, motion, time);
  c->penetration = 0.0f;
}

/// A swept contact counts only when it lies strictly after the start.
void InsertLater(SweepList& list, const _TBCollision& c) {
  // Sub-tests work with tolerances such as bcEpsilon and can report a touch at time 0 where the
  // outer test found no contact at the start; those are dropped here.
  if (c.time > 0.0f) list.Insert(c);
}

}  // namespace

// The result is signed: positive to the right of the direction from start to end. For (0, 0) to
// (4, 0) the point (1, -3) gives 3 and (1, 3) gives -3. The line counts as endless, and one of no
// length gives 0 for every point.
float perpPointLineDist(const float* point, const _TBCollisionLine2D* line) {
  const float p[2] = {line->end[1] - line->start[1], line->start[0] - line->end[0]};
  const float len = sqrtf(Dot2(p, p));
  if (len == 0.0f) return 0.0f;
  const float w[2] = {point[0] - line->start[0], point[1] - line->start[1]};
  return Dot2(p, w) / len;
}

// Turns the point about the centre first and then shifts it, both by the fraction time of the
// whole move. For (1, 0) about the origin with rotation pi, motion (2, 0) and time 0.5 that is (0,
// 1) and then (1, 1). src is read before dest is written, so both may be the same array. Without a
// centre the rotation is ignored.
void bcNewPos(float* dest, const float* src, const float* motion, float rotation, const float* centreOfRotation,
              float time) {
  float x = src[0], y = src[1];
  if (rotation != 0.0f && time != 0.0f && centreOfRotation) {
    const float v[2] = {x - centreOfRotation[0], y - centreOfRotation[1]};
    float t[2];
    Turn2(t, v, rotation * time);
    x = centreOfRotation[0] + t[0];
    y = centreOfRotation[1] + t[1];
  }
  if (time != 0.0f && motion && (motion[0] != 0.0f || motion[1] != 0.0f)) {
    x += motion[0] * time;
    y += motion[1] * time;
  }
  Set2(dest, x, y);
}

// Tries the starting pose first, then one of three paths: a straight sweep, chords for moving and
// turning together, or a circle for turning alone. A null motion with no rotation asks for the
// static test. With maxCollisions of 0 or less nothing is written, not even the flags.
int bcCollidePointLine2D(const _TBCollisionPoint2D* a, const _TBCollisionLine2D* b, const float* motion,
                         float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  const float* ref = RefPoint(centreOfRotation, p);
  const bool moving = motion || rotation != 0.0f;
  const float d[2] = {b->end[0] - b->start[0], b->end[1] - b->start[1]};
  // The test below measures against the endless line, so this box limits it to the segment. It has
  // no margin: for a level segment the point must have exactly its y.
  const bool outside = (p[0] > b->start[0] && p[0] > b->end[0]) || (p[1] > b->start[1] && p[1] > b->end[1]) ||
                       (p[0] < b->start[0] && p[0] < b->end[0]) || (p[1] < b->start[1] && p[1] < b->end[1]);
  if (!outside) {
    const float w[2] = {p[0] - b->start[0], p[1] - b->start[1]};
    const float wd = Dot2(w, d);
    // The difference equals minus the squared cross product, in size (distance * length) squared,
    // so the distance allowed shrinks as the segment grows. With length 10, a distance of 0.02
    // gives 0.04 and counts as a touch; 0.04 gives 0.16 and does not.
    if (fabsf(wd * wd - Dot2(w, w) * Dot2(d, d)) <= bcSquaredEpsilon) {
      // When MarkStart returns true, the test ends with one record and the fields below are not
      // written.
      if (MarkStart(c, moving, flags)) return 1;
      if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, p[0], p[1]);
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_NORMAL) {
        Set2(c->normal, -d[1], d[0]);
        Norm2For(c->normal, flags);
      }
      if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
      return 1;
    }
  }
  if (!moving) return 0;
  if (rotation == 0.0f) {
    if (motion[0] == 0.0f && motion[1] == 0.0f) return 0;
    _TBCollisionLine2D path;
    Set2(path.start, p[0], p[1]);
    Set2(path.end, p[0] + motion[0], p[1] + motion[1]);
    if (flags == 0) return bcCollideLineLine2D(&path, b, nullptr, 0.0f, nullptr, 0, c, 1);
    _TBCollision s;
    if (!bcCollideLineLine2D(&path, b, nullptr, 0.0f, nullptr, BCOLLFLAG_IMPACT, &s, 1)) return 0;
    c->flags = 0;
    if (flags & BCOLLFLAG_TIME) c->time = TimeAlong(s.impact, p, motion);
    if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, s.impact[0], s.impact[1]);
    if (flags & BCOLLFLAG_NORMAL) {
      float n[2] = {d[1], -d[0]};
      if (Dot2(n, motion) > 0.0f) Set2(n, -n[0], -n[1]);
      Norm2For(n, flags);
      Set2(c->normal, n[0], n[1]);
    }
    if (flags & BCOLLFLAG_POSITION) Set2(c->position, s.impact[0] - p[0] + ref[0], s.impact[1] - p[1] + ref[1]);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
    return 1;
  }
  if (motion) return ChordWalk(a, b, PointLineTest, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  // Turning only: the point runs on the circle about the centre; the segment's crossings of that circle,
  // by their angle ahead of the point, give the contacts, turn after turn.
  const float v[2] = {p[0] - ref[0], p[1] - ref[1]};
  const float vv = Dot2(v, v);
  if (vv == 0.0f) return 0;
  _TBCollisionCircle2D path;
  Set2(path.centre, ref[0], ref[1]);
  path.radius = sqrtf(vv);
  _TBCollision q[2];
  const int n = bcCollideLineCircle2D(b, &path, nullptr, 0.0f, nullptr, BCOLLFLAG_IMPACT, q, 2);
  if (n == 0) return 0;
  Crossing cr[2] = {};
  for (int i = 0; i < n; i++) {
    const float u[2] = {q[i].impact[0] - ref[0], q[i].impact[1] - ref[1]};
    float angle = ClampedAcos(Dot2(v, u) / vv);
    const float cw[2] = {v[1], -v[0]};
    // The arc cosine cannot tell the two sides apart, so a crossing on the clockwise side is given
    // its counter-clockwise angle: 1 becomes 5.28.
    if (angle * angle <= rotation * rotation + bcEpsilon && Dot2(cw, u) > 0.0f) angle = kTwoPi - angle;
    cr[i].angle = angle;
    Set2(cr[i].q, q[i].impact[0], q[i].impact[1]);
  }
  const float n0[2] = {d[1], -d[0]};
  return RecordTurns(cr, n, rotation, ref, bcEpsilon, false, flags, collisionInfo, maxCollisions,
                     [&](float* out, const float* at, float r) {
                       const float u[2] = {at[0] - ref[0], at[1] - ref[1]};
                       const float back[2] = {u[1], -u[0]};
                       // s is positive when n0 already faces against the turning. When the
                       // movement runs along the segment, s is near zero and the normal is made to
                       // face the pivot instead.
                       const float s = r * Dot2(back, n0);
                       const bool flip = s < -bcEpsilon || (fabsf(s) < bcEpsilon && Dot2(u, n0) > 0.0f);
                       Set2(out, flip ? -n0[0] : n0[0], flip ? -n0[1] : n0[1]);
                     });
}

// Works on the rim unless BCOLLFLAG_SOLID is set; BCOLLFLAG_INSIDE then makes the outside of the
// circle the solid part. The paths are those of bcCollidePointLine2D, but a straight sweep can
// report both entry and exit.
int bcCollidePointCircle2D(const _TBCollisionPoint2D* a, const _TBCollisionCircle2D* b, const float* motion,
                           float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                           int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* p = a->position;
  const float* ctr = b->centre;
  const float* ref = RefPoint(centreOfRotation, p);
  const bool moving = motion || rotation != 0.0f;
  const float R = b->radius;
  const float e[2] = {p[0] - ctr[0], p[1] - ctr[1]};
  const float dist = sqrtf(Dot2(e, e));
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  const bool onRim = fabsf(dist - R) <= bcEpsilon;
  const bool solidHit = !onRim && (flags & BCOLLFLAG_SOLID) && (inside ? dist >= R : dist < R);
  if (onRim || solidHit) {
    if (MarkStart(c, moving, flags)) return 1;
    if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, p[0], p[1]);
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      float n[2] = {e[0], e[1]};
      if (solidHit && inside) Set2(n, -e[0], -e[1]);
      else if (solidHit && dist == 0.0f) Set2(n, 1.0f, 0.0f);
      Norm2For(n, flags);
      Set2(c->normal, n[0], n[1]);
    }
    if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = onRim ? 0.0f : fabsf(dist - R);
    return 1;
  }
  if (!moving) return 0;
  if (rotation == 0.0f) {
    if (motion[0] == 0.0f && motion[1] == 0.0f) return 0;
    _TBCollisionLine2D path;
    Set2(path.start, p[0], p[1]);
    Set2(path.end, p[0] + motion[0], p[1] + motion[1]);
    _TBCollision q[2];
    int n = bcCollideLineCircle2D(&path, b, nullptr, 0.0f, nullptr, BCOLLFLAG_IMPACT, q, 2);
    const int axis = motion[0] != 0.0f ? 0 : 1;
    int order[2] = {0, 1};
    // The crossings come with the one farther along the path first, so they are put in order of
    // travel.
    if (n == 2 && fabsf(q[1].impact[axis] - p[axis]) < fabsf(q[0].impact[axis] - p[axis])) order[0] = 1, order[1] = 0;
    int first = 0;
    if (n > 0 && fabsf(q[order[0]].impact[axis] - p[axis]) == 0.0f) first = 1;
    int count = 0;
    for (int i = first; i < n && count < maxCollisions; i++) {
      const float* Q = q[order[i]].impact;
      _TBCollision* r = &collisionInfo[count];
      if (count > 0) r->flags = 0;
      float t = TimeAlong(Q, p, motion);
      // Crossings up to bcEpsilon past the end of the path are accepted, which could give a time
      // just over 1.
      if (t > 1.0f) t = 1.0f;
      if (flags & BCOLLFLAG_IMPACT) Set2(r->impact, Q[0], Q[1]);
      if (flags & BCOLLFLAG_TIME) r->time = t;
      if (flags & BCOLLFLAG_NORMAL) {
        float nn[2] = {Q[0] - ctr[0], Q[1] - ctr[1]};
        // Facing against the motion holds for leaving as well: a point going from (-3, 0) by (6,
        // 0) through a unit circle at the origin has normal (-1, 0) at both crossings, at times
        // 0.333 and 0.667.
        if (Dot2(nn, motion) > 0.0f) Set2(nn, -nn[0], -nn[1]);
        Norm2For(nn, flags);
        Set2(r->normal, nn[0], nn[1]);
      }
      if (flags & BCOLLFLAG_POSITION) Set2(r->position, ref[0] + Q[0] - p[0], ref[1] + Q[1] - p[1]);
      if (flags & BCOLLFLAG_PENETRATION) r->penetration = 0.0f;
      count++;
    }
    return count;
  }
  if (motion) return ChordWalk(a, b, PointCircleTest, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  const float v[2] = {p[0] - ref[0], p[1] - ref[1]};
  const float vv = Dot2(v, v);
  if (vv == 0.0f) return 0;
  _TBCollisionCircle2D path;
  Set2(path.centre, ref[0], ref[1]);
  path.radius = sqrtf(vv);
  _TBCollision q[2];
  const int n = bcCollideCircleCircle2D(&path, b, nullptr, 0.0f, nullptr, BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_IMPACT,
                                        q, 2);
  if (n == 0) return 0;
  Crossing cr[2] = {};
  for (int i = 0; i < n; i++) {
    const float u[2] = {q[i].impact[0] - ref[0], q[i].impact[1] - ref[1]};
    float angle = ClampedAcos(Dot2(u, v) / vv);
    const float ccw[2] = {-v[1], v[0]};
    if (Dot2(u, ccw) < 0.0f) angle = kTwoPi - angle;
    cr[i].angle = angle;
    Set2(cr[i].q, q[i].impact[0], q[i].impact[1]);
  }
  return RecordTurns(cr, n, rotation, ref, 0.0f, true, flags, collisionInfo, maxCollisions,
                     [&](float* out, const float* at, float r) {
                       const float u[2] = {at[0] - ref[0], at[1] - ref[1]};
                       // The velocity of the turning point, with the sense taken from the sign of
                       // r; the normal is flipped if it points along it.
                       const float vel[2] = {-r * u[1], r * u[0]};
                       float nn[2] = {at[0] - ctr[0], at[1] - ctr[1]};
                       if (Dot2(vel, nn) > 0.0f) Set2(nn, -nn[0], -nn[1]);
                       Set2(out, nn[0], nn[1]);
                     });
}

// Two segments that are apart at the start first meet at an end of one of them, so the sweep tries
// A's ends against B and B's ends against A, and gathers the results in one list.
int bcCollideLineLine2D(const _TBCollisionLine2D* a, const _TBCollisionLine2D* b, const float* motion,
                        float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* ref = RefPoint(centreOfRotation, a->start);
  const bool moving = motion || rotation != 0.0f;
  if (bmGeomLineLine2D(a, b)) {
    if (MarkStart(c, moving, flags)) return 1;
    float d0 = 0.0f, d1 = 0.0f;
    if (flags & (BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION)) {
      d0 = fabsf(perpPointLineDist(a->start, b));
      d1 = fabsf(perpPointLineDist(a->end, b));
    }
    if (flags & BCOLLFLAG_IMPACT) {
      if (d0 >= bcEpsilon || d1 >= bcEpsilon) {
        // The distances of A's ends from B's line split A in their ratio: 1 and 3 put the crossing
        // a quarter of the way along A. The test above keeps the divisor from being zero.
        const float f = d0 / (d0 + d1);
        Set2(c->impact, a->start[0] + f * (a->end[0] - a->start[0]), a->start[1] + f * (a->end[1] - a->start[1]));
      } else {
        // A lies along B's line: A's start where it is within B, else the nearer end of B.
        const int k = b->start[0] == b->end[0] ? 1 : 0;
        const float s = a->start[k], lo = fminf(b->start[k], b->end[k]), hi = fmaxf(b->start[k], b->end[k]);
        const float* at = a->start;
        if (s < lo)
          at = b->start[k] < b->end[k] ? b->start : b->end;
        else if (s > hi)
          at = b->start[k] > b->end[k] ? b->start : b->end;
        Set2(c->impact, at[0], at[1]);
      }
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      float n[2] = {b->end[1] - b->start[1], b->start[0] - b->end[0]};
      Norm2For(n, flags);
      // The normal faces the side holding the farther end of A, so pushing A along it by the
      // penetration, the smaller distance, brings the nearer end back to B's line.
      const float* far = d0 <= d1 ? a->end : a->start;
      const float w[2] = {far[0] - b->start[0], far[1] - b->start[1]};
      if (Dot2(w, n) < 0.0f) Set2(n, -n[0], -n[1]);
      Set2(c->normal, n[0], n[1]);
    }
    if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = d0 <= d1 ? d0 : d1;
    return 1;
  }
  if (!moving) return 0;
  SweepList list(maxCollisions);
  const float back[2] = {motion ? -motion[0] : 0.0f, motion ? -motion[1] : 0.0f};
  const float* ends[2] = {a->start, a->end};
  for (const float* e : ends) {
    _TBCollisionPoint2D pt;
    Set2(pt.position, e[0], e[1]);
    _TBCollision s;
    // An end that is the pivot does not turn, so it gets a plain straight sweep instead of chords.
    const float rot = Equal2(e, ref) ? 0.0f : rotation;
    if (!bcCollidePointLine2D(&pt, b, motion, rot, ref, kSubFlags, &s, 1)) continue;
    _TBCollision r;
    SweptRecord(&r, s.flags, s.time, s.impact, s.normal, ref, motion);
    InsertLater(list, r);
  }
  const float* bends[2] = {b->start, b->end};
  for (const float* e : bends) {
    _TBCollisionPoint2D pt;
    Set2(pt.position, e[0], e[1]);
    _TBCollision s;
    const float rot = Equal2(e, ref) ? 0.0f : -rotation;
    if (!bcCollidePointLine2D(&pt, a, motion ? back : nullptr, rot, ref, kSubFlags, &s, 1)) continue;
    // A turning point's first crossing may lie up to bcEpsilon past the rotation, which gives a
    // time just over 1.
    float t = s.time > 1.0f ? 1.0f : s.time;
    float impact[2], normal[2];
    // The contact was found with A in its starting pose, so the impact is carried along with A and
    // the normal turned with it. The normal is then reversed, since it was found for B moving
    // against A.
    bcNewPos(impact, s.impact, motion, rotation, ref, s.time);
    if (rotation != 0.0f) {
      Turn2(normal, s.normal, rotation * t);
    } else {
      Set2(normal, s.normal[0], s.normal[1]);
    }
    Set2(normal, -normal[0], -normal[1]);
    _TBCollision r;
    SweptRecord(&r, s.flags, t, impact, normal, ref, motion);
    InsertLater(list, r);
  }
  return list.Emit(collisionInfo, flags, 2);
}

namespace {

/// The penetration of a segment's crossing of a circle (and of a segment lying inside it).
float SegmentCirclePenetration(const float* w, const float* we, const float* d, float dist, float R, int flags) {
  // Without BCOLLFLAG_INSIDE the segment's nearest point to the centre counts: radius 5 and a line
  // passing at 3 give 2. With it the farther end counts, the one that sticks out most. dist must
  // be measured with a unit perpendicular.
  const float ww = Dot2(w, w), wewe = Dot2(we, we);
  if (flags & BCOLLFLAG_INSIDE) return fabsf(sqrtf(ww > wewe ? ww : wewe) - R);
  float D;
  if (ww < wewe)
    D = Dot2(d, w) > 0.0f ? fabsf(dist) : sqrtf(ww);
  else
    D = Dot2(d, we) < 0.0f ? fabsf(dist) : sqrtf(wewe);
  return fabsf(D - R);
}

}  // namespace

int bcCollideLineCircle2D(const _TBCollisionLine2D* a, const _TBCollisionCircle2D* b, const float* motion,
                          float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* ref = RefPoint(centreOfRotation, a->start);
  const bool moving = motion || rotation != 0.0f;
  const float* ctr = b->centre;
  const float R = b->radius, R2 = R * R;
  const float d[2] = {a->end[0] - a->start[0], a->end[1] - a->start[1]};
  float p[2] = {d[1], -d[0]};
  const float plen = sqrtf(Dot2(p, p));
  if (plen >= FLT_MIN) Set2(p, p[0] / plen, p[1] / plen);
  const float w[2] = {ctr[0] - a->start[0], ctr[1] - a->start[1]};
  const float we[2] = {ctr[0] - a->end[0], ctr[1] - a->end[1]};
  const float dist = Dot2(w, p), ww = Dot2(w, w), wewe = Dot2(we, we);
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  // The rim is missed when the line passes too far away, when the segment stops short of the
  // circle at either end, or when both ends lie inside. An end exactly on the rim still counts as
  // a crossing.
  const bool crosses = !(fabsf(dist) > R || (Dot2(d, w) < 0.0f && R2 < ww) || (Dot2(d, we) > 0.0f && R2 < wewe) ||
                         (R2 > ww && R2 > wewe));
  if (crosses) {
    if (MarkStart(c, moving, flags)) return 1;
    // F is the foot of the perpendicular from the centre and h half the chord: radius 5 and
    // distance 3 give h = 4, so the crossings lie 4 to either side of F.
    const float F[2] = {ctr[0] - dist * p[0], ctr[1] - dist * p[1]};
    const float hh = R2 - dist * dist;
    const float h = hh > 0.0f ? sqrtf(hh) : 0.0f;
    float u[2] = {0.0f, 0.0f};
    if (plen >= FLT_MIN) Set2(u, d[0] / plen, d[1] / plen);
    const float cand[2][2] = {{F[0] + h * u[0], F[1] + h * u[1]}, {F[0] - h * u[0], F[1] - h * u[1]}};
    const int noof = h == 0.0f ? 1 : 2;
    const float pen = (flags & BCOLLFLAG_PENETRATION) ? SegmentCirclePenetration(w, we, d, dist, R, flags) : 0.0f;
    int k = 0;
    for (int i = 0; i < noof; i++) {
      const float* Q = cand[i];
      bool out = false;
      // The crossings belong to the endless line, so those beyond the segment's box are dropped,
      // with a margin of bcEpsilon for rounding.
      for (int j = 0; j < 2; j++)
        if (Q[j] < fminf(a->start[j], a->end[j]) - bcEpsilon || Q[j] > fmaxf(a->start[j], a->end[j]) + bcEpsilon)
          out = true;
      if (out) continue;
      _TBCollision* r = &collisionInfo[k];
      if (k > 0) r->flags = 0;
      if (flags & BCOLLFLAG_IMPACT) Set2(r->impact, Q[0], Q[1]);
      if (flags & BCOLLFLAG_TIME) r->time = 0.0f;
      if (flags & BCOLLFLAG_NORMAL) {
        float n[2] = {Q[0] - ctr[0], Q[1] - ctr[1]};
        // Q lies on the circle, so this is (Q - c) / R, without the rounding of a tiny radius.
        Norm2For(n, flags);
        if (inside) Set2(n, -n[0], -n[1]);
        Set2(r->normal, n[0], n[1]);
      }
      if (flags & BCOLLFLAG_POSITION) Set2(r->position, ref[0], ref[1]);
      if (flags & BCOLLFLAG_PENETRATION) r->penetration = pen;
      if (++k >= maxCollisions) break;
    }
    return k;
  }
  if (flags & BCOLLFLAG_SOLID) {
    // No crossing means that both ends lie on the same side of the rim, so testing the start is
    // enough.
    const bool startInside = R2 > ww;
    if (inside ? !startInside : startInside) {
      if (MarkStart(c, moving, flags)) return 1;
      const float M[2] = {(a->start[0] + a->end[0]) * 0.5f, (a->start[1] + a->end[1]) * 0.5f};
      if (flags & BCOLLFLAG_NORMAL) {
        float n[2] = {defaultNormal2D[0], defaultNormal2D[1]};
        if (!Equal2(M, ctr)) {
          Set2(n, M[0] - ctr[0], M[1] - ctr[1]);
          Norm2For(n, flags);
          if (inside) Set2(n, -n[0], -n[1]);
        }
        Set2(c->normal, n[0], n[1]);
      }
      if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, M[0], M[1]);
      if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = SegmentCirclePenetration(w, we, d, dist, R, flags);
      return 1;
    }
  }
  if (!moving) return 0;
  SweepList list(maxCollisions);
  const float* ends[2] = {a->start, a->end};
  for (const float* e : ends) {
    _TBCollisionPoint2D pt;
    Set2(pt.position, e[0], e[1]);
    _TBCollision s;
    if (!bcCollidePointCircle2D(&pt, b, motion, Equal2(e, ref) ? 0.0f : rotation, ref, kSubFlags, &s, 1)) continue;
    _TBCollision r;
    SweptRecord(&r, s.flags, s.time, s.impact, s.normal, ref, motion);
    InsertLater(list, r);
  }
  // The circle's centre swept the other way against the segment moved out by the radius on each side.
  const float back[2] = {motion ? -motion[0] : 0.0f, motion ? -motion[1] : 0.0f};
  for (int side = 0; side < 2; side++) {
    // The circle touches a side when its centre is one radius away from it, so the centre is swept
    // as a point against that shifted copy. The ends were dealt with by the loop above.
    const float k = side == 0 ? R : -R;
    _TBCollisionLine2D shifted;
    Set2(shifted.start, a->start[0] + k * p[0], a->start[1] + k * p[1]);
    Set2(shifted.end, a->end[0] + k * p[0], a->end[1] + k * p[1]);
    _TBCollisionPoint2D pt;
    Set2(pt.position, ctr[0], ctr[1]);
    _TBCollision s;
    if (!bcCollidePointLine2D(&pt, &shifted, motion ? back : nullptr, -rotation, ref, kSubFlags, &s, 1)) continue;
    // Takes the hit on the shifted copy back by k onto the segment itself before moving it along
    // with A.
    float impact[2] = {s.impact[0] - k * p[0], s.impact[1] - k * p[1]}, normal[2];
    bcNewPos(impact, impact, motion, rotation, ref, s.time);
    Turn2(normal, s.normal, rotation * s.time);
    Set2(normal, -normal[0], -normal[1]);
    _TBCollision r;
    SweptRecord(&r, s.flags, s.time, impact, normal, ref, motion);
    InsertLater(list, r);
  }
  const int n = list.Emit(collisionInfo, flags, 2);
  return n;
}

// Without BCOLLFLAG_ALLCONTACTS the circle counts as a filled disc at the start, whether or not
// BCOLLFLAG_SOLID is set, and one contact at the segment's nearest point is given. With it, the
// contacts are taken from bcCollideLineCircle2D and their normals replaced by ones for A.
int bcCollideCircleLine2D(const _TBCollisionCircle2D* a, const _TBCollisionLine2D* b, const float* motion,
                          float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* ctr = a->centre;
  const float* ref = RefPoint(centreOfRotation, ctr);
  const bool moving = motion || rotation != 0.0f;
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  const float R = a->radius;
  const float d[2] = {b->end[0] - b->start[0], b->end[1] - b->start[1]};
  const float w0[2] = {ctr[0] - b->start[0], ctr[1] - b->start[1]};
  const float w1[2] = {ctr[0] - b->end[0], ctr[1] - b->end[1]};
  if (flags & BCOLLFLAG_ALLCONTACTS) {
    const int n = bcCollideLineCircle2D(b, a, nullptr, 0.0f, nullptr, flags, collisionInfo, maxCollisions);
    if (n > 0) {
      if (MarkStart(c, moving, flags)) return 1;
      for (int i = 0; i < n; i++) {
        _TBCollision* r = &collisionInfo[i];
        if (flags & BCOLLFLAG_NORMAL) {
          float nn[2];
          // Chooses the part of the segment nearest to the centre: start, end or side. The normal
          // points from there to the circle's centre, unless BCOLLFLAG_INSIDE reverses it.
          if (Dot2(d, w0) < 0.0f)
            Set2(nn, w0[0], w0[1]);
          else if (Dot2(d, w1) > 0.0f)
            Set2(nn, w1[0], w1[1]);
          else {
            Set2(nn, d[1], -d[0]);
            if (Dot2(nn, w0) < 0.0f) Set2(nn, -nn[0], -nn[1]);
          }
          if (inside) Set2(nn, -nn[0], -nn[1]);
          Norm2For(nn, flags);
          Set2(r->normal, nn[0], nn[1]);
        }
        if (flags & BCOLLFLAG_POSITION) Set2(r->position, ref[0], ref[1]);
        if (flags & BCOLLFLAG_TIME) r->time = 0.0f;
      }
      return n;
    }
  } else {
    const float L = sqrtf(Dot2(d, d));
    float e[2] = {d[0], d[1]};
    if (L >= FLT_MIN) Set2(e, d[0] / L, d[1] / L);
    const float p[2] = {e[1], -e[0]};
    const float dist = Dot2(w0, p), proj = Dot2(w0, e);
    // A quick test against the box around the segment widened by R. Its corners lie out of the
    // circle's reach: with R = 1 and the centre at (-0.9, 0.9) from the start of a level segment
    // the test passes, but len is 1.27, so hit becomes false.
    if (!(fabsf(dist) > R || proj < -R || proj > L + R)) {
      bool hit = true;
      float normal[2], impact[2], pen;
      // A segment of no length is its start point (its middle would have no side to push out of).
      if (proj < 0.0f || proj > L || L < FLT_MIN) {
        const bool atStart = proj < 0.0f || L < FLT_MIN;
        const float* wv = atStart ? w0 : w1;
        const float* end = atStart ? b->start : b->end;
        const float len = sqrtf(Dot2(wv, wv));
        Set2(normal, defaultNormal2D[0], defaultNormal2D[1]);
        if (len >= FLT_MIN) Set2(normal, wv[0] / len, wv[1] / len);
        if (inside) Set2(normal, -normal[0], -normal[1]);
        hit = len <= R;
        Set2(impact, end[0], end[1]);
        pen = R - len;
      } else {
        Set2(normal, p[0], p[1]);
        if (dist < 0.0f) Set2(normal, -normal[0], -normal[1]);
        if (inside) Set2(normal, -normal[0], -normal[1]);
        Set2(impact, ctr[0] - dist * p[0], ctr[1] - dist * p[1]);
        pen = R - fabsf(dist);
      }
      if (hit) {
        if (MarkStart(c, moving, flags)) return 1;
        if (flags & BCOLLFLAG_NORMAL) Set2(c->normal, normal[0], normal[1]);
        if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, impact[0], impact[1]);
        if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
        if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
        if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
        return 1;
      }
    }
  }
  if (!moving) return 0;
  // The segment swept the other way against the circle, each contact carried back along A's motion.
  const float back[2] = {motion ? -motion[0] : 0.0f, motion ? -motion[1] : 0.0f};
  _TBCollision s[SweepList::kRoom];
  const int room = maxCollisions < SweepList::kRoom ? maxCollisions : (int)SweepList::kRoom;
  const int n = bcCollideLineCircle2D(b, a, motion ? back : nullptr, -rotation, ref, kSubFlags, s, room);
  for (int i = 0; i < n; i++) {
    float impact[2], normal[2];
    // Undoes the change of view: the contact is carried forward with A, and the normal turned and
    // reversed because it was found for the segment.
    bcNewPos(impact, s[i].impact, motion, rotation, ref, s[i].time);
    Turn2(normal, s[i].normal, rotation * s[i].time);
    _TBCollision r;
    SweptRecord(&r, s[i].flags, s[i].time, impact, normal, ref, motion);
    Set2(r.normal, -normal[0], -normal[1]);
    CopyAsked(&collisionInfo[i], &r, flags, 2);
  }
  return n;
}

int bcCollideCircleCircle2D(const _TBCollisionCircle2D* a, const _TBCollisionCircle2D* b, const float* motion,
                            float rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                            int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* c1 = a->centre;
  const float* c2 = b->centre;
  const float* ref = RefPoint(centreOfRotation, c1);
  const bool moving = motion || rotation != 0.0f;
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  const float r1 = a->radius, r2 = b->radius;
  const float e[2] = {c1[0] - c2[0], c1[1] - c2[1]};
  const float D = sqrtf(Dot2(e, e));
  auto centreNormal = [&](float* n) {
    if (D == 0.0f) {
      Set2(n, defaultNormal2D[0], defaultNormal2D[1]);
      return;
    }
    Set2(n, inside ? -e[0] : e[0], inside ? -e[1] : e[1]);
    Norm2For(n, flags);
  };
  if (fabsf(r1 - r2) <= D && D <= r1 + r2) {
    if (MarkStart(c, moving, flags)) return 1;
    if (!(flags & BCOLLFLAG_ALLCONTACTS)) {
      if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
      if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
      if (flags & BCOLLFLAG_IMPACT) {
        float u[2] = {e[0], e[1]};
        if (D >= FLT_MIN) Set2(u, e[0] / D, e[1] / D);
        // The contact lies on B's rim on the side of A's centre, except when A is the larger
        // circle around B; there the rims are closest on the far side.
        const float k = (inside && r1 > r2) ? -r2 : r2;
        Set2(c->impact, c2[0] + k * u[0], c2[1] + k * u[1]);
      }
      // Normally the overlap of the radii counts: 2 + 3 - 4 = 1. With BCOLLFLAG_INSIDE it is how
      // far the smaller circle sticks out: radii 1 and 5 at distance 4.5 give 0.5.
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = inside ? D - fabsf(r2 - r1) : r1 + r2 - D;
      if (flags & BCOLLFLAG_NORMAL) centreNormal(c->normal);
      return 1;
    }
    const int both = maxCollisions > 1 ? 2 : 1;
    for (int i = 0; i < both; i++) {
      if (flags & BCOLLFLAG_TIME) collisionInfo[i].time = 0.0f;
      if (flags & BCOLLFLAG_POSITION) Set2(collisionInfo[i].position, ref[0], ref[1]);
    }
    const float pen = r1 + r2 - D;
    // The special cases give one point each.
    float impact[2], normal[2];
    bool single = true;
    // Equal centres get here only with equal radii, so the rims coincide and there is no crossing
    // to choose; the centre is given as impact.
    if (D == 0.0f) {
      Set2(impact, c1[0], c1[1]);
      Set2(normal, defaultNormal2D[0], defaultNormal2D[1]);
    } else if (D == r1 + r2 || D == r2 - r1 || D == r1 - r2) {
      const float k = D == r1 + r2 || D == r2 - r1 ? r2 / D : -r2 / D;
      Set2(impact, c2[0] + e[0] * k, c2[1] + e[1] * k);
      Set2(normal, D == r1 + r2 ? e[0] : -e[0], D == r1 + r2 ? e[1] : -e[1]);
      Norm2For(normal, flags);
    } else {
      single = false;
    }
    if (single) {
      if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, impact[0], impact[1]);
      if (flags & BCOLLFLAG_NORMAL) Set2(c->normal, normal[0], normal[1]);
      if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
      return 1;
    }
    float alpha = 0.0f, beta = 0.0f;
    if (flags & (BCOLLFLAG_IMPACT | BCOLLFLAG_ANGLE2D)) {
      // By the law of cosines, alpha is the angle at B's centre between the line to A and a
      // crossing. beta is the direction to A, counter-clockwise from +y. Two circles of radius 5
      // at distance 6 with A straight above give beta 0 and cos alpha 0.6, so the crossings are
      // (-4, 3) and (4, 3) from B's centre.
      alpha = ClampedAcos((r2 * r2 + D * D - r1 * r1) / (2.0f * r2 * D));
      beta = ClampedAcos(e[1] / D);
      if (e[0] > 0.0f) beta = kTwoPi - beta;
    }
    float n[2] = {e[0] / D, e[1] / D};
    if (D < r2) Set2(n, -n[0], -n[1]);
    const float angles[2] = {beta + alpha, beta - alpha};
    for (int i = 0; i < both; i++) {
      _TBCollision* r = &collisionInfo[i];
      if (i > 0) r->flags = 0;
      if (flags & BCOLLFLAG_IMPACT) Set2(r->impact, c2[0] - r2 * sinf(angles[i]), c2[1] + r2 * cosf(angles[i]));
      if (flags & BCOLLFLAG_NORMAL) Set2(r->normal, n[0], n[1]);
      if (flags & BCOLLFLAG_ANGLE2D) r->u = angles[i];
      if (flags & BCOLLFLAG_PENETRATION) r->penetration = pen;
    }
    return both;
  }
  if (flags & BCOLLFLAG_SOLID) {
    float pen;
    if (!inside && (D < r2 - r1 || D < r1 - r2))
      pen = r1 + r2 - D;
    else if (inside && D > r1 + r2)
      pen = D - fabsf(r2 - r1);
    else
      return 0;
    if (MarkStart(c, moving, flags)) return 1;
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_POSITION) Set2(c->position, ref[0], ref[1]);
    if (flags & BCOLLFLAG_IMPACT) Set2(c->impact, c1[0], c1[1]);
    if (flags & BCOLLFLAG_NORMAL) centreNormal(c->normal);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = pen;
    return 1;
  }
  if (!moving) return 0;
  // A moving circle is its centre against B grown by A's radius (or, to stay inside, shrunk by it).
  _TBCollisionPoint2D centre;
  Set2(centre.position, c1[0], c1[1]);
  _TBCollisionCircle2D grown;
  Set2(grown.centre, c2[0], c2[1]);
  // The shift onto the rim needs the normal and InsertLater needs the time, even if the caller
  // asked for neither. The radius chosen for grown already covers the inside case, so
  // BCOLLFLAG_INSIDE is taken out.
  const int subFlags = (flags | BCOLLFLAG_NORMAL | BCOLLFLAG_TIME) & ~BCOLLFLAG_INSIDE;
  auto rimShift = [&](_TBCollision* r, float k, bool check) {
    float n[2] = {r->normal[0], r->normal[1]};
    const float q[2] = {r->impact[0] - c2[0], r->impact[1] - c2[1]};
    // The hit is at A's centre, so it is moved to the rim along a normal facing B's centre. With
    // radii 1 and 2 and a centre stopped at (3, 0) from B, the step of 1 gives (2, 0). Just the
    // local copy is flipped; the record keeps its normal.
    if (check && Dot2(q, n) > 0.0f) Set2(n, -n[0], -n[1]);
    Set2(r->impact, r->impact[0] + k * n[0], r->impact[1] + k * n[1]);
  };
  if (!inside) {
    grown.radius = r1 + r2;
    _TBCollision s[2];
    const int n = bcCollidePointCircle2D(&centre, &grown, motion, rotation, centreOfRotation, subFlags, s,
                                         maxCollisions < 2 ? maxCollisions : 2);
    for (int i = 0; i < n; i++) {
      rimShift(&s[i], r1, true);
      CopyAsked(&collisionInfo[i], &s[i], flags, 2);
    }
    return n;
  }
  if (r1 == r2) return 0;
  // A circle of radius 1 inside one of radius 5 can move its centre 4 from B's centre before the
  // rims touch. Equal radii would leave a circle of radius 0, hence the return above.
  grown.radius = r1 < r2 ? r2 - r1 : r1 - r2;
  _TBCollision s[2];
  const int n = bcCollidePointCircle2D(&centre, &grown, motion, rotation, centreOfRotation, subFlags, s, 2);
  SweepList list(maxCollisions);
  for (int i = 0; i < n; i++) {
    rimShift(&s[i], -r1, r1 < r2);
    InsertLater(list, s[i]);
  }
  return list.Emit(collisionInfo, flags, 2);
}
