// The sphere as a collision primitive.
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collMesh.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

using namespace bcol;

// Tests a sphere against points, lines, planes, spheres, boxes, cylinders and capsules, and
// computes its bounding box, at rest or swept. Each pair test returns a contact count and fills
// the caller's records with the fields its flags ask for; a maxCollisions of zero or less yields 0
// before the tests here touch a record. Upright shapes are solved directly. Oriented ones go
// through OrientedSphere, which turns the sphere into the shape's frame, runs the upright test and
// turns the contacts back. A moving sphere against a box is handed to a walk that calls back into
// the line and plane tests.
void bcSphereGetStaticBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds) {
  CubeAround(bounds, sphere->centre, sphere->radius);
}

// The order matters: the sweep works on the box that the static call has just filled. The two
// unnamed parameters have no effect on the result.
void bcSphereGetBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds, const float* motion,
                       const float*, const float*) {
  bcSphereGetStaticBounds(sphere, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Pair tests ---

namespace {

// Goes by the pointers alone, so a motion vector of all zeros still counts as moving. Callers that
// mean "at rest" must pass null for both.
inline bool Moving(const float* motion, const float* rotation) { return motion || rotation; }

// Flips x, y and z but sets w to 1 rather than negating it, keeping the w that the records'
// vectors carry here.
inline void Neg(float* v) { Set4(v, -v[0], -v[1], -v[2], 1.0f); }

}  // namespace

// The work is done by the point-first test; SwapRoles adapts the call, with the sphere's centre
// passed along as the reference point for this object.
int bcCollideSpherePoint(const _TBCollisionSphere* a, const _TBCollisionPoint* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  return SwapRoles(a, b, a->centre, bcCollidePointSphere, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideSphereLine(const _TBCollisionSphere* a, const _TBCollisionLine* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  return SwapRoles(a, b, a->centre, bcCollideLineSphere, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

// The plane is the set of points whose dot product with the normal equals normal[3], and the space
// behind it is solid: a centre far behind still collides. This is also the face callback of the
// moving box test.
int bcCollideSpherePlane(const _TBCollisionSphere* a, const _TBCollisionPlane* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* n = b->normal;
  const float* centre = a->centre;
  const float r = a->radius;
  const float* ref = RefOf(centreOfRotation, centre);
  // Signed distance from the sphere's nearest point to the plane, for a unit normal. With the
  // centre 3 in front and radius 1 the gap is 2; with the centre 0.5 in front it is -0.5, a
  // penetration of 0.5.
  const float gap = Dot(n, centre) - r - n[3];
  if (gap <= 0.0f) {
    // When MarkStart returns true the contact is complete as a start mark, and none of the fields
    // below are written.
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    if (flags & BCOLLFLAG_IMPACT) {
      // The deepest point of the sphere, one radius from the centre against the normal, not its
      // projection onto the plane.
      AddScaled(c->impact, centre, n, -r);
      c->impact[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = -gap;
    return 1;
  }
  // From here the sphere starts clear of the plane. Only a pure translation is swept; if a
  // rotation is given the result is no contact.
  if (!motion || rotation) return 0;
  const float k = Dot(n, motion);
  // The gap is positive here, so passing this check means k is negative and at least as large as
  // the gap. That rules out division by zero below and keeps t above 0 and at most 1. With gap 2
  // and k -4, t is 0.5; with k -1 the sphere stops short.
  if (k > -gap) return 0;
  const float t = -gap / k;
  if (flags & BCOLLFLAG_TIME) c->time = t;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) {
    // The centre carried to time t, then one radius back along the normal, which lands on the
    // plane.
    for (int i = 0; i < 3; i++) c->impact[i] = centre[i] + motion[i] * t - n[i] * r;
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollideSphereSphere(const _TBCollisionSphere* a, const _TBCollisionSphere* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float rA = a->radius, rB = b->radius;
  // A radius below bcMinimumSize is dropped and the sphere becomes a point. A is reduced only when
  // B is too; a tiny A against a normal B stays in the general code below.
  if (rB < bcMinimumSize) {
    _TBCollisionPoint q;
    Copy4(q.position, b->centre);
    if (rA < bcMinimumSize) {
      _TBCollisionPoint p;
      Copy4(p.position, a->centre);
      return bcCollidePointPoint(&p, &q, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
    }
    return bcCollideSpherePoint(a, &q, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* cA = a->centre;
  const float* cB = b->centre;
  const float* ref = RefOf(centreOfRotation, cA);
  float d[4];
  Sub(d, cB, cA);
  d[3] = 1.0f;
  const float D = sqrtf(Dot(d, d));
  // Without BCOLLFLAG_SOLID the spheres are shells, so one wholly inside the other does not touch.
  // For radii 3 and 1 at distance 1, the sum 4 is greater but the difference 2 is not reached, so
  // only the solid case reports contact.
  const bool touch = D < rA + rB && ((flags & BCOLLFLAG_SOLID) || D >= fabsf(rA - rB));
  if (touch) {
    if (MarkStart(c, Moving(motion, rotation), flags)) return 1;
    if (flags & BCOLLFLAG_IMPACT) {
      // The impact lies on A's surface towards B. Concentric spheres have no direction to divide
      // out, so the centre itself is used.
      if (D > 0.0f)
        AddScaled(c->impact, cA, d, rA / D);
      else
        Copy4(c->impact, cA);
      c->impact[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      // Points from B towards A, hence the negated offset; concentric spheres take the default
      // normal.
      if (D > 0.0f)
        Set4(c->normal, -d[0] / D, -d[1] / D, -d[2] / D, 1.0f);
      else
        Copy4(c->normal, defaultNormal);
    }
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
    if (flags & BCOLLFLAG_PENETRATION) c->penetration = rA + rB - D;
    return 1;
  }
  // A zero motion would give a path of no length, with no direction to measure time along, so it
  // leaves before the line is built.
  if (!motion || rotation || ZeroMotion(motion)) return 0;
  // The centre's path against B grown by A's radius.
  _TBCollisionLine path;
  Copy4(path.start, cA);
  Set4(path.end, cA[0] + motion[0], cA[1] + motion[1], cA[2] + motion[2], cA[3]);
  _TBCollisionSphere grown;
  Copy4(grown.centre, cB);
  grown.radius = rA + rB;
  _TBCollision s[2];
  // Impact and normal are requested whatever the caller asked for, because time, position and the
  // final impact are all derived from them. ALLCONTACTS allows for both crossings of the grown
  // sphere, hence two records.
  const int sub = BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_ALLCONTACTS | (flags & BCOLLFLAG_RAWNORMAL);
  const int n = bcCollideLineSphere(&path, &grown, nullptr, nullptr, nullptr, sub, s, 2);
  if (n == 0) return 0;
  _TBCollision r[2];
  for (int i = 0; i < n; i++) {
    ClearRecord(&r[i]);
    const float* Q = s[i].impact;
    const float t = TimeAlong3(Q, cA, motion);
    r[i].time = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);  // the line test's tolerance at the ends
    Copy4(r[i].normal, s[i].normal);
    // Turns the normal to oppose the motion, which also covers the crossing where the path leaves
    // the grown sphere.
    if (Dot(r[i].normal, motion) > 0.0f) Neg(r[i].normal);
    r[i].normal[3] = 1.0f;
    for (int k = 0; k < 3; k++) {
      // The reference point moves by the same displacement as the centre, from cA to Q.
      r[i].position[k] = ref[k] + Q[k] - cA[k];
      // Q is where A's centre is at contact, on the grown sphere. Scaling its offset by rB / (rA +
      // rB) brings it to B's real surface: with rA 1 and rB 3, a point 4 from cB ends up 3 from
      // it.
      r[i].impact[k] = cB[k] + (Q[k] - cB[k]) * rB / (rA + rB);
    }
  }
  // Puts the earlier contact first, so that it is the one kept when there is room for a single
  // record. Without BCOLLFLAG_TIME the line test's own order stands.
  if (n == 2 && (flags & BCOLLFLAG_TIME) && r[0].time > r[1].time) {
    const _TBCollision t = r[0];
    r[0] = r[1];
    r[1] = t;
  }
  const int out = n == 2 && maxCollisions > 1 ? 2 : 1;
  for (int i = 0; i < out; i++) {
    CopyAsked(&collisionInfo[i], &r[i], flags);
    collisionInfo[i].flags = 0;
  }
  return out;
}

// Tests the sphere where it stands; motion and rotation are ignored. The box is solid, so a centre
// inside it is a hit.
int bcCollideSphereAABoxStatic(const _TBCollisionSphere* a, const _TBCollisionAABox* b, const float*, const float*,
                               const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                               int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* rec = collisionInfo;
  rec->flags = 0;
  const float* c = a->centre;
  const float r = a->radius;
  float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; k++) {
    const float lo = b->min[k] - c[k], hi = c[k] - b->max[k];
    if (lo >= r || hi >= r) return 0;
    // v runs from the centre to the nearest point of the box, axis by axis, and is zero on an axis
    // where the centre lies within the box's extent. For a box from 0 to 10, centre 12 and radius
    // 3, hi is 2 and v is -2.
    v[k] = lo > 0.0f ? lo : (hi > 0.0f ? -hi : 0.0f);
  }
  const bool inside = v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
  const float vv = Dot(v, v);
  // The per-axis checks let through spheres near an edge or corner that are still too far away
  // diagonally; this compares the true distance.
  if (!inside && vv > r * r) return 0;
  if ((flags & kAllFields) == 0) return 1;
  float n[4] = {0.0f, 0.0f, 0.0f, 1.0f}, pen;
  float impact[4];
  if (inside) {
    Copy4(impact, c);
    int axis = 0;
    float best = 0.0f;
    for (int k = 0; k < 3; k++) {
      // Finds the nearest face, the shortest way out. For a box from 0 to 10, centre (1, 5, 5) and
      // radius 2, best is 1 on x, the normal is -x and the penetration is 3.
      const float s = fminf(c[k] - b->min[k], b->max[k] - c[k]);
      // x and y tie to y; z only when strictly smaller
      if (k == 0 || (k == 1 && s <= best) || (k == 2 && s < best)) axis = k, best = s;
    }
    // A centre midway between the two faces takes the positive side.
    n[axis] = c[axis] - b->min[axis] < b->max[axis] - c[axis] ? -1.0f : 1.0f;
    pen = r + best;
  } else {
    AddScaled(impact, c, v, 1.0f);
    impact[3] = 1.0f;
    // The normal points from the box towards the centre. Penetration is taken from vv, so it does
    // not depend on what NormalFor does to the length of n.
    Set4(n, -v[0], -v[1], -v[2], 1.0f);
    NormalFor(n, flags);
    pen = r - sqrtf(vv);
  }
  if (flags & BCOLLFLAG_IMPACT) PutPoint(rec->impact, impact);
  if (flags & BCOLLFLAG_NORMAL) Copy4(rec->normal, n);
  if (flags & BCOLLFLAG_PENETRATION) rec->penetration = pen;
  if (flags & BCOLLFLAG_TIME) rec->time = 0.0f;
  if (flags & BCOLLFLAG_POSITION) PutPoint(rec->position, RefOf(centreOfRotation, c));
  return 1;
}

// The cylinder stands on its base centre with its axis along y. Overlap is judged at the starting
// position; motion and rotation matter only to MarkStart.
int bcCollideSphereAACylinder(const _TBCollisionSphere* a, const _TBCollisionAACylinder* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* rec = collisionInfo;
  rec->flags = 0;
  const float* c = a->centre;
  const float r = a->radius, R = b->radius, H = b->height;
  float d[3];
  Sub(d, c, b->base);
  const float h = sqrtf(d[0] * d[0] + d[2] * d[2]);
  // Written as a negated conjunction so that a NaN in the inputs also ends as no contact.
  if (!(h < R + r && d[1] > -r && d[1] < H + r)) return 0;
  const bool radial = h > R, below = d[1] < 0.0f, above = d[1] > H;
  float impact[4] = {c[0], c[1], c[2], 1.0f}, n[4] = {0.0f, 0.0f, 0.0f, 1.0f}, pen = 0.0f;
  // Contact with the curved wall: a horizontal outward normal, and the centre slid along it to
  // radius R at its own height. On the axis there is no outward direction, so the default normal
  // is used and the impact stays at the centre.
  auto side = [&](float depth) {
    if (h == 0.0f) {
      Copy4(n, defaultNormal);
    } else {
      Set4(n, d[0] / h, 0.0f, d[2] / h, 1.0f);
      AddScaled(impact, c, n, R - h);
    }
    pen = depth;
  };
  // Contact with a flat end: impact keeps the centre's x and z and takes the height of that end.
  // The x and z of n must still be zero, as only y is set.
  auto cap = [&](bool top, float depth) {
    n[1] = top ? 1.0f : -1.0f;
    impact[1] = b->base[1] + (top ? H : 0.0f);
    pen = depth;
  };
  // Outside both the wall and an end, the nearest point is on the rim. For R 2, H 10, r 6 and d
  // (5, 14, 0), dh is 3 and dy is 4, so the distance is 5, the penetration 1 and the impact offset
  // from the base (2, 10, 0).
  if (radial && (above || below)) {
    const float dh = h - R, dy = above ? d[1] - H : d[1];
    if (!(dh * dh + dy * dy < r * r)) return 0;
    const float g[3] = {d[0] * dh / h, dy, d[2] * dh / h};
    for (int k = 0; k < 3; k++) impact[k] = c[k] - g[k];
    const float len = sqrtf(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (len > 0.0f)
      Set4(n, g[0] / len, g[1] / len, g[2] / len, 1.0f);
    else
      Copy4(n, defaultNormal);
    pen = r - len;
  } else if (radial) {
    side(r + R - h);
  } else if (below) {
    cap(false, c[1] + r - b->base[1]);
  } else if (above) {
    cap(true, b->base[1] + H - (c[1] - r));
  } else {
    // With the centre inside, the shallowest of the three exits wins. For R 3, H 10, r 1 and d (2,
    // 5, 0) the depths are 2, 6 and 6, so it leaves by the side. The side must be strictly
    // smallest, and equal ends go to the top.
    const float sideDepth = R + r - h, bottom = d[1] + r, top = H + r - d[1];
    if (sideDepth < bottom && sideDepth < top)
      side(sideDepth);
    else if (bottom < top)
      cap(false, bottom);
    else
      cap(true, top);
  }
  if (MarkStart(rec, Moving(motion, rotation), flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) Copy4(rec->impact, impact);
  if (flags & BCOLLFLAG_NORMAL) Copy4(rec->normal, n);
  if (flags & BCOLLFLAG_PENETRATION) rec->penetration = pen;
  if (flags & BCOLLFLAG_TIME) rec->time = 0.0f;
  if (flags & BCOLLFLAG_POSITION) PutPoint(rec->position, RefOf(centreOfRotation, c));
  return 1;
}

// The capsule is the set of points within its radius of an upright segment from base to base +
// height, so base is the centre of the lower cap, not its lowest point. If the moving test finds
// nothing, the static test below still runs on the starting position.
int bcCollideSphereAACapsule(const _TBCollisionSphere* a, const _TBCollisionAACapsule* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* c = a->centre;
  const float r = a->radius;
  const bool moving = Moving(motion, rotation);
  if (moving) {
    // The centre against the capsule grown by the radius; a contact moved back onto the real surface.
    _TBCollisionPoint p;
    Copy4(p.position, c);
    _TBCollisionAACapsule grown = *b;
    grown.radius = b->radius + r;
    _TBCollision s[2];
    s[0].flags = collisionInfo[0].flags;
    const int room = maxCollisions < 2 ? maxCollisions : 2;
    const int n = bcCollidePointAACapsule(&p, &grown, motion, rotation, centreOfRotation, flags | kAllFields, s, room);
    if (n > 0) {
      for (int i = 0; i < n; i++) {
        // A start contact in boolean mode passes on only its flags; its other fields are not
        // copied.
        if ((flags & BCOLLFLAG_BOOLEAN) && (s[i].flags & BCOLLRESULT_ATSTART)) {
          collisionInfo[i].flags = s[i].flags;
          continue;
        }
        // The point test's impact is the sphere's centre at contact, so it is drawn back by the
        // radius along the normal.
        if ((flags & BCOLLFLAG_IMPACT) && (flags & BCOLLFLAG_NORMAL)) AddScaled(s[i].impact, s[i].impact, s[i].normal, -r);
        CopyAsked(&collisionInfo[i], &s[i], flags);
      }
      return 1;
    }
  }
  _TBCollision* rec = collisionInfo;
  rec->flags = 0;
  float d[4];
  Sub(d, c, b->base);
  d[3] = 1.0f;
  const float R = b->radius + r, H = b->height;
  // Cheap rejection against the combined radius around the endless axis; the cap cases then need a
  // full distance check, the middle one does not.
  if (d[0] * d[0] + d[2] * d[2] >= R * R) return 0;
  float v[4], impact[4], fixed[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (d[1] < 0.0f) {
    Copy4(v, d);
    if (Dot(v, v) >= R * R) return 0;
    // In all three cases v runs from the nearest point of the segment to the centre, and impact is
    // the midpoint between the two. fixed is the normal to fall back on when v has no length.
    AddScaled(impact, b->base, d, 0.5f);
    fixed[1] = -1.0f;
  } else if (d[1] <= H) {
    Set4(v, d[0], 0.0f, d[2], 1.0f);
    AddScaled(impact, c, v, -0.5f);
    fixed[0] = 1.0f;
  } else {
    Set4(v, d[0], d[1] - H, d[2], 1.0f);
    if (Dot(v, v) >= R * R) return 0;
    const float topPoint[3] = {b->base[0], b->base[1] + H, b->base[2]};
    AddScaled(impact, topPoint, v, 0.5f);
    fixed[1] = 1.0f;
  }
  impact[3] = 1.0f;
  const float len = sqrtf(Dot(v, v));
  float n[4];
  if (len == 0.0f) {
    Copy4(n, fixed);
  } else {
    Copy4(n, v);
    n[3] = 1.0f;
    NormalFor(n, flags);
  }
  if (MarkStart(rec, moving, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) Copy4(rec->impact, impact);
  if (flags & BCOLLFLAG_NORMAL) Copy4(rec->normal, n);
  if (flags & BCOLLFLAG_PENETRATION) rec->penetration = R - len;
  if (flags & BCOLLFLAG_TIME) rec->time = 0.0f;
  if (flags & BCOLLFLAG_POSITION) PutPoint(rec->position, RefOf(centreOfRotation, c));
  return 1;
}

namespace {

/// A sphere test run in an oriented primitive's frame: the centre and the motion turned by the inverse
/// orientation about the pivot, the upright test run there, its records turned back; position the world
/// reference point + motion x time.
template <typename Local, typename Test>
int OrientedSphere(const _TBCollisionSphere* a, const Local* local, const float* pivot, const float* orientation,
                   Test test, const float* motion, const float* rotation, const float* centreOfRotation, int flags,
                   _TBCollision* collisionInfo, int maxCollisions) {
  // Checked here because collisionInfo[0] is written before the upright test gets to make its own
  // check.
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  TBMatrix m;
  bmVanillaQuatInvToMatrix33(m, orientation);
  _TBCollisionSphere s;
  bcRotateAroundPointByMat(s.centre, a->centre, pivot, m);
  s.centre[3] = a->centre[3];
  s.radius = a->radius;
  float localMotion[4];
  // Motion is a direction, so it is turned but not moved about the pivot. A null motion stays null
  // in the call below, since the upright tests tell moving from resting by the pointer.
  if (motion) {
    bmGCMatMultiply33Vector2(localMotion, m, motion);
    localMotion[3] = 1.0f;
  }
  _TBCollision r[2];
  r[0].flags = 0;
  const int room = maxCollisions < 2 ? maxCollisions : 2;
  // Asks for all fields because impact, normal and time are needed to rebuild the world-space
  // record; CopyAsked later narrows them to the caller's choice.
  const int n = test(&s, local, motion ? localMotion : nullptr, rotation, centreOfRotation, flags | kAllFields, r, room);
  if (n <= 0) return n;
  // m now holds the forward rotation, so nothing after this may use it to go into the local frame.
  bmVanillaQuatToMatrix33(m, orientation);
  const float* ref = RefOf(centreOfRotation, a->centre);
  for (int i = 0; i < n; i++) {
    // Must come before the fields are turned back, as a start mark may come without them.
    if ((flags & BCOLLFLAG_BOOLEAN) && (r[i].flags & BCOLLRESULT_ATSTART)) {
      collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
      return 1;
    }
    bcRotateAroundPointByMat(r[i].impact, r[i].impact, pivot, m);
    r[i].impact[3] = 1.0f;
    bmGCMatMultiply33Vector(m, r[i].normal);
    r[i].normal[3] = 1.0f;
    // Time needs no conversion, because turning the motion does not change the fraction travelled.
    // Position is therefore rebuilt from world values.
    SweptPoint(r[i].position, ref, motion, r[i].time);
    CopyAsked(&collisionInfo[i], &r[i], flags);
  }
  return n;
}

}  // namespace

// The pivot is the base, which the turn leaves fixed, so the upright form can stand on the same
// base.
int bcCollideSphereCylinder(const _TBCollisionSphere* a, const _TBCollisionCylinder* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  _TBCollisionAACylinder local;
  UprightForm(&local, b);
  return OrientedSphere(a, &local, b->base, b->orientation, bcCollideSphereAACylinder, motion, rotation,
                        centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideSphereCapsule(const _TBCollisionSphere* a, const _TBCollisionCapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  _TBCollisionAACapsule local;
  UprightForm(&local, b);
  return OrientedSphere(a, &local, b->base, b->orientation, bcCollideSphereAACapsule, motion, rotation,
                        centreOfRotation, flags, collisionInfo, maxCollisions);
}

// --- boxes ---

int bcCollideSphereAABox(const _TBCollisionSphere* a, const _TBCollisionAABox* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  // The resting case has a closed-form answer; only a moving sphere needs the walk over faces and
  // edges.
  if (!Moving(motion, rotation))
    return bcCollideSphereAABoxStatic(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  // The box walk: the moving sphere against the box's faces, then (unless they filled the records) its
  // edges.
  _TBCollisionParameters parms = {};
  parms.motion = motion;
  parms.rotation = rotation;
  parms.centreOfRotation = RefOf(centreOfRotation, a->centre);
  parms.flags = flags;
  parms.collisionInfo = collisionInfo;
  parms.maxCollisions = maxCollisions;
  parms.primitive = a;
  // The swept bounds cover the whole motion, so they must be computed from the same motion that is
  // handed to the walk.
  bcSphereGetBounds(a, &parms.objectBounds, motion, rotation, parms.centreOfRotation);
  // The walk takes untyped callbacks; bcCollideEntry adapts the typed line and plane tests, so its
  // sphere type must match the object stored in parms.primitive.
  bCollideAABox(b, (TBCollideFunc)&bcCollideEntry<_TBCollisionSphere, _TBCollisionLine, bcCollideSphereLine>,
                (TBCollideFunc)&bcCollideEntry<_TBCollisionSphere, _TBCollisionPlane, bcCollideSpherePlane>, &parms);
  return parms.collisions;
}

int bcCollideSphereBox(const _TBCollisionSphere* a, const _TBCollisionBox* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  _TBCollisionAABox local;
  for (int k = 0; k < 3; k++) {
    // The box without its orientation, still centred on its position, which is also the pivot.
    // Position 5 with half size 2 spans 3 to 7.
    local.min[k] = b->position[k] - b->halfSize[k];
    local.max[k] = b->position[k] + b->halfSize[k];
  }
  local.min[3] = local.max[3] = 1.0f;
  return OrientedSphere(a, &local, b->position, b->orientation, bcCollideSphereAABox, motion, rotation,
                        centreOfRotation, flags, collisionInfo, maxCollisions);
}
