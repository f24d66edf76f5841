// The segment against the round kinds: spheres, upright and oriented capsules, cylinders and cones.
// The walls of the upright kinds are circles in the XZ plane, crossed by the segment's projection.
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collision2d.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"

using namespace bcol;

namespace {

// Tests a segment against spheres, capsules, cylinders and cones, answering with contact records
// that hold only the fields the caller's flags ask for. Oriented kinds are reduced to an upright
// form and handed to the matching upright test through OrientedLineTest. Tests that can find
// several contacts gather full records in a Gathered and copy them out at the end. MarkStart is
// called at the first contact, and when it returns true the test ends at once with a count of 1.
// Only the sphere test goes on to sweep the motion; the upright tests judge the starting
// placement.
inline bool Moving(const float* motion, const float* rotation) { return motion || rotation; }

inline void Neg(float* v) { Set4(v, -v[0], -v[1], -v[2], 1.0f); }

/// Records kept in full while a test gathers them; Emit copies out the asked fields, the first record's
/// flags or-ed into the caller's.
struct Gathered {
  // Six is the most one test gathers: the full capsule test can take two crossings from each of
  // its two cap spheres and two from its wall. A test that gathers more must raise this.
  enum { kRoom = 6 };
  _TBCollision rec[kRoom];
  int count = 0;
  int cap;
  // The limit is the smaller of the caller's room and kRoom, so Full protects both arrays at once.
  explicit Gathered(int maxCollisions) : cap(maxCollisions < kRoom ? maxCollisions : (int)kRoom) {}
  bool Full() const { return count >= cap; }
  // There is no bounds check here, so the caller must know there is room, normally by testing Full
  // first.
  _TBCollision* Add() {
    _TBCollision* c = &rec[count++];
    ClearRecord(c);
    return c;
  }
  int Emit(_TBCollision* out, int flags) const {
    for (int i = 0; i < count; i++) {
      // The caller's flags are read before the copy and or-ed back after it, so what was set in
      // the first record before gathering is not lost.
      const unsigned int keep = i == 0 ? out[0].flags : 0u;
      CopyAsked(&out[i], &rec[i], flags);
      out[i].flags |= keep;
    }
    return count;
  }
};

/// The segment's projection onto XZ crossing the circle of the upright kind's wall (at most 2 records,
/// impact and normal always, penetration and raw normal as the caller asks).
int WallCrossings(const _TBCollisionLine* a, const float* base, float radius, int flags, _TBCollision* q) {
  // World X becomes the plane's first axis and world Z its second, so in the records that come
  // back impact[1] and normal[1] are Z values.
  _TBCollisionLine2D seg;
  seg.start[0] = a->start[0], seg.start[1] = a->start[2];
  seg.end[0] = a->end[0], seg.end[1] = a->end[2];
  _TBCollisionCircle2D circle;
  circle.centre[0] = base[0], circle.centre[1] = base[2];
  circle.radius = radius;
  const int sub = BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | (flags & (BCOLLFLAG_RAWNORMAL | BCOLLFLAG_PENETRATION));
  return bcCollideLineCircle2D(&seg, &circle, nullptr, 0.0f, nullptr, sub | BCOLLFLAG_PENETRATION, q, 2);
}

/// The height of the segment at the planar point (x, z); false when its projection is a point.
bool HeightAt(const _TBCollisionLine* a, float x, float z, float* y) {
  int k;
  float v;
  // Interpolation needs an axis on which the ends differ, otherwise the weights below would sum to
  // zero. X is preferred and Z is used only when both ends share the same X.
  if (a->start[0] != a->end[0])
    k = 0, v = x;
  else if (a->start[2] != a->end[2])
    k = 2, v = z;
  else
    return false;
  // Each end's height is weighted by the distance to the other end. From (x 0, y 0) to (x 10, y
  // 20), the point x = 4 gives ws = 4 and we = 6, so y = (4 * 20 + 6 * 0) / 10 = 8.
  const float ws = fabsf(a->start[k] - v), we = fabsf(a->end[k] - v);
  *y = (ws * a->end[1] + we * a->start[1]) / (ws + we);
  return true;
}

// Guards the wall tests: a segment this close to upright projects to almost a point, which gives
// no usable crossing of the circle.
bool NearlyVertical(const _TBCollisionLine* a) {
  return fabsf(a->start[0] - a->end[0]) <= bcEpsilon && fabsf(a->start[2] - a->end[2]) <= bcEpsilon;
}

/// The upright cylinder's test, shared by the cone (tested as the cylinder that encloses it).
int LineUpright(const _TBCollisionLine* a, const float* base, float R, float height, const float* motion,
                const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  const float y0 = base[1], y1 = base[1] + height;
  Gathered g(maxCollisions);
  // Runs MarkStart for the first contact only. True means the caller must return 1 straight away,
  // without gathering a record.
  auto mark = [&]() {
    if (g.count == 0 && MarkStart(collisionInfo, moving, flags)) return true;
    return false;
  };
  if (!(flags & BCOLLFLAG_NOCAPS)) {
    // The top disc comes first, so it supplies record 0 when both are crossed, and with room for
    // one record the bottom disc is not looked at after a top hit.
    for (int disc = 0; disc < 2; disc++) {
      const float yc = disc == 0 ? y1 : y0;
      const float da = a->start[1] - yc, db = a->end[1] - yc;
      // The ends must lie strictly on opposite sides of the disc's plane. An end exactly on the
      // plane is no crossing, which also keeps as + ae above zero.
      if (!((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))) continue;
      const float as = fabsf(da), ae = fabsf(db);
      float P[4];
      // Each end is weighted by the other end's distance from the plane. With the disc at 10, a
      // start at 14 and an end at 4, as = 4 and ae = 6, so P is 0.6 of the start plus 0.4 of the
      // end.
      for (int k = 0; k < 3; k++) P[k] = (ae * a->start[k] + as * a->end[k]) / (as + ae);
      // The weighted sum may miss the plane by rounding, so the height is set exactly.
      P[1] = yc;
      P[3] = 1.0f;
      const float dx = P[0] - base[0], dz = P[2] - base[2];
      // A crossing right on the rim is refused here; the wall test below, whose height range
      // includes both discs, can still take it.
      if (!(dx * dx + dz * dz < R * R)) continue;
      if (mark()) return 1;
      _TBCollision* c = g.Add();
      Set4(c->normal, 0.0f, disc == 0 ? 1.0f : -1.0f, 0.0f, 1.0f);
      Copy4(c->impact, P);
      PutPoint(c->position, ref);
      // the depth of the end lying between the discs
      c->penetration = disc == 0 ? (da < 0.0f ? -da : -db) : (da > 0.0f ? da : db);
      if (disc == 0 && maxCollisions == 1) return g.Emit(collisionInfo, flags);
      if (disc == 1 && g.Full()) return g.Emit(collisionInfo, flags);
    }
  }
  // A straight line meets the surface of a convex solid at most twice, so two disc crossings leave
  // nothing for the wall to add.
  if (g.count < 2 && !NearlyVertical(a)) {
    _TBCollision q[2];
    const int n = WallCrossings(a, base, R, flags, q);
    for (int i = 0; i < n && !g.Full(); i++) {
      float y;
      // The circle stands for a wall of endless height, so a crossing counts only if the segment's
      // height there lies from y0 to y1, both included.
      if (!HeightAt(a, q[i].impact[0], q[i].impact[1], &y) || y < y0 || y > y1) continue;
      if (mark()) return 1;
      _TBCollision* c = g.Add();
      c->flags = q[i].flags;
      Set4(c->normal, q[i].normal[0], 0.0f, q[i].normal[1], 1.0f);
      Set4(c->impact, q[i].impact[0], y, q[i].impact[1], 1.0f);
      PutPoint(c->position, ref);
      c->penetration = q[i].penetration;
    }
  }
  // Without BCOLLFLAG_ALLCONTACTS an entry and an exit are merged into record 0. If the planar
  // test below finds nothing, both records go out unmerged.
  if (!(flags & BCOLLFLAG_ALLCONTACTS) && g.count == 2) {
    // A pass through: one record for how deep the chord lies, from the circle against the chord.
    const float* I0 = g.rec[0].impact;
    const float* I1 = g.rec[1].impact;
    _TBCollisionCircle2D circle;
    circle.centre[0] = base[0], circle.centre[1] = base[2];
    circle.radius = R;
    _TBCollisionLine2D chord;
    chord.start[0] = I0[0], chord.start[1] = I0[2];
    chord.end[0] = I1[0], chord.end[1] = I1[2];
    _TBCollision s;
    const int sub = (flags & BCOLLFLAG_SOLID) | BCOLLFLAG_PENETRATION | BCOLLFLAG_NORMAL | BCOLLFLAG_IMPACT;
    if (bcCollideCircleLine2D(&circle, &chord, nullptr, 0.0f, nullptr, sub, &s, 1)) {
      _TBCollision* c = &g.rec[0];
      // The circle is the first object in this planar test, while the segment is the first in
      // ours, so the normal is turned round.
      Set4(c->normal, -s.normal[0], 0.0f, -s.normal[1], 1.0f);
      const float X = s.impact[0], Z = s.impact[1];
      if (I0[0] != I1[0] || I0[2] != I1[2]) {
        const bool alongX = I0[0] != I1[0];
        const int k = alongX ? 0 : 2;
        const float v = alongX ? X : Z;
        // The same weighting by the opposite distance as above: with the chord from x = 0 to x = 8
        // and the contact at x = 2, wa = 6 and wb = 2, so the impact's x is (0 * 6 + 8 * 2) / 8 =
        // 2.
        const float wa = fabsf(I1[k] - v), wb = fabsf(I0[k] - v);
        const float ea[3] = {I0[0], alongX ? I0[1] : y1, I0[2]};
        const float eb[3] = {I1[0], alongX ? I1[1] : y0, I1[2]};
        for (int j = 0; j < 3; j++) c->impact[j] = (ea[j] * wa + eb[j] * wb) / (wa + wb);
      } else {
        // An upright segment through both discs leaves a chord of no length to interpolate along,
        // so the middle height is taken: base 2 and height 6 give 5.
        Set4(c->impact, I0[0], y0 + height * 0.5f, I0[2], 1.0f);
      }
      c->impact[3] = 1.0f;
      c->penetration = s.penetration;
      g.count = 1;
    }
  }
  return g.Emit(collisionInfo, flags);
}

/// The distance of the sphere's centre from the segment, for the penetration of its records.
float SphereDepth(const float* w, const float* we, const float* d, float dist, float R, int flags) {
  // Here w and we run from the start and the end to the centre, d from start to end, and dist is
  // the centre's distance from the endless line.
  const float ww = Dot(w, w), wewe = Dot(we, we);
  // With BCOLLFLAG_INSIDE the farther end decides: ends 2 and 3 away from the centre of a sphere
  // of radius 5 give 2.
  if (flags & BCOLLFLAG_INSIDE) return fabsf(sqrtf(ww > wewe ? ww : wewe) - R);
  float D;
  // Only the nearer end needs checking, since the foot of the perpendicular can fall off the
  // segment only on that side. If it does, the distance to that end replaces the perpendicular
  // one.
  if (ww < wewe)
    D = Dot(d, w) > 0.0f ? fabsf(dist) : sqrtf(ww);
  else
    D = Dot(d, we) < 0.0f ? fabsf(dist) : sqrtf(wewe);
  return fabsf(D - R);
}

}  // namespace

// Without BCOLLFLAG_ALLCONTACTS it finds the point of the segment nearest the centre and gives one
// record; with it, the crossings of the surface, or a middle point for a segment within the solid.
// If neither finds a contact, a pure translation is swept.
int bcCollideLineSphere(const _TBCollisionLine* a, const _TBCollisionSphere* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* c = b->centre;
  const float R = b->radius;
  // A sphere below the minimum size is tested as a point, before any of the divisions and
  // comparisons that rely on the radius.
  if (R < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, c);
    return bcCollideLinePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  collisionInfo[0].flags = 0;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  const bool inside = (flags & BCOLLFLAG_INSIDE) != 0;
  float d[3], w[3], we[3];
  Sub(d, a->end, a->start);
  Sub(w, c, a->start);
  Sub(we, c, a->end);
  const float L = sqrtf(Dot(d, d));
  Gathered g(maxCollisions);
  if (!(flags & BCOLLFLAG_ALLCONTACTS)) {
    float p[4], dxw[3];
    Cross(dxw, d, w);
    float dist = 0.0f;
    // The cross product vanishes when the centre is on the segment's line or the segment has no
    // length. No perpendicular exists then, so the default normal stands in and dist stays 0.
    if (Dot(dxw, dxw) == 0.0f) {
      Copy4(p, defaultNormal);
    } else {
      // This product is the part of w at right angles to the segment, pointing from the line to
      // the centre. For a segment from (-5, 0, 0) to (5, 0, 0) and a centre at (0, 3, 0), p is (0,
      // 1, 0) and dist is 3; radius 5 then gives a penetration of 2 at the origin.
      Cross(p, dxw, d);
      bmVanillaVectorNorm(p, p);
      dist = Dot(w, p);
    }
    const float proj = L > 0.0f ? Dot(w, d) / L : 0.0f;
    if (dist <= R && proj >= -R && proj <= L + R) {
      float normal[4], impact[4], pen = 0.0f;
      bool hit;
      // The centre projects past an end, so that end is the nearest point. The earlier check was
      // only a coarse one, and the true distance to the end must still be within R.
      if (proj < 0.0f || proj > L || L == 0.0f) {
        const bool atStart = proj < 0.0f || L == 0.0f;
        const float* wv = atStart ? w : we;
        const float len = sqrtf(Dot(wv, wv));
        hit = len <= R;
        if (len > 0.0f)
          Set4(normal, -wv[0] / len, -wv[1] / len, -wv[2] / len, 1.0f);
        else
          Copy4(normal, defaultNormal);
        PutPoint(impact, atStart ? a->start : a->end);
        pen = R - len;
      } else {
        hit = true;
        Set4(normal, -p[0], -p[1], -p[2], 1.0f);
        Set4(impact, c[0] - dist * p[0], c[1] - dist * p[1], c[2] - dist * p[2], 1.0f);
        pen = R - fabsf(dist);
      }
      if (hit) {
        if (MarkStart(collisionInfo, moving, flags)) return 1;
        _TBCollision* r = collisionInfo;
        if (flags & BCOLLFLAG_NORMAL) Copy4(r->normal, normal);
        if (flags & BCOLLFLAG_IMPACT) Copy4(r->impact, impact);
        if (flags & BCOLLFLAG_PENETRATION) r->penetration = pen;
        if (flags & BCOLLFLAG_POSITION) PutPoint(r->position, ref);
        if (flags & BCOLLFLAG_TIME) r->time = 0.0f;
        return 1;
      }
    }
  } else {
    float u[4] = {0.0f, 0.0f, 0.0f, 1.0f}, p[4], uxw[4];
    if (L > 0.0f) Set4(u, d[0] / L, d[1] / L, d[2] / L, 1.0f);
    Cross(uxw, u, w);
    float dist = 0.0f;
    if (Dot(uxw, uxw) == 0.0f) {
      Cross(uxw, u, defaultNormal);
      bmVanillaVectorNorm(uxw, uxw);
      Cross(p, uxw, u);
    } else {
      bmVanillaVectorNorm(uxw, uxw);
      Cross(p, uxw, u);
      dist = Dot(p, w);
    }
    const float R2 = R * R, ww = Dot(w, w), wewe = Dot(we, we);
    // A centre within R of the endless line is not enough. There is no crossing when the segment
    // starts outside and leads away, when it stops outside before reaching the centre, or when
    // both ends are inside.
    const bool crosses = fabsf(dist) <= R && !((Dot(d, w) < 0.0f && R2 < ww) || (Dot(d, we) > 0.0f && R2 < wewe) ||
                                                (R2 > ww && R2 > wewe));
    if (crosses) {
      if (MarkStart(collisionInfo, moving, flags)) return 1;
      // Half the chord cut from the line: radius 5 and distance 3 give 4. Rounding can push hh
      // just below zero at a tangent, hence the check before the root.
      const float hh = R2 - dist * dist, h = hh > 0.0f ? sqrtf(hh) : 0.0f;
      float F[3];
      for (int k = 0; k < 3; k++) F[k] = c[k] - dist * p[k];
      const float pen = SphereDepth(w, we, d, dist, R, flags);
      _TBCollisionAABox box;
      bcLineGetStaticBounds(a, &box);
      // The crossing farther along the segment comes first, so it is the one kept when there is
      // room for a single record. A tangent has h = 0 and gives one record, not two equal ones.
      for (int i = 0; i < (h == 0.0f ? 1 : 2) && !g.Full(); i++) {
        float Q[4];
        AddScaled(Q, F, u, i == 0 ? h : -h);
        Q[3] = 1.0f;
        bool out = false;
        // The two points lie on the endless line. One outside the segment's own box, grown by
        // bcEpsilon, is dropped, which leaves one record when an end is inside the sphere.
        for (int k = 0; k < 3; k++)
          if (Q[k] < box.min[k] - bcEpsilon || Q[k] > box.max[k] + bcEpsilon) out = true;
        if (out) continue;
        _TBCollision* r = g.Add();
        Copy4(r->impact, Q);
        Sub(r->normal, Q, c);
        // Q lies on the sphere, so this is (Q - c) / R, without the rounding of a tiny radius.
        NormalFor(r->normal, flags);
        if (inside) Neg(r->normal);
        PutPoint(r->position, ref);
        r->penetration = pen;
      }
      return g.Emit(collisionInfo, flags);
    }
    if (flags & BCOLLFLAG_SOLID) {
      const bool startInside = R2 > ww;
      // No crossing means the segment is wholly on one side, so its start speaks for all of it.
      // With BCOLLFLAG_INSIDE the solid part is the space around the sphere, and the test is
      // reversed.
      if (inside ? !startInside : startInside) {
        if (MarkStart(collisionInfo, moving, flags)) return 1;
        _TBCollision* r = g.Add();
        float M[4];
        for (int k = 0; k < 3; k++) M[k] = (a->start[k] + a->end[k]) * 0.5f;
        M[3] = 1.0f;
        if (M[0] == c[0] && M[1] == c[1] && M[2] == c[2]) {
          Copy4(r->normal, defaultNormal);
        } else {
          Sub(r->normal, M, c);
          NormalFor(r->normal, flags);
          if (inside) Neg(r->normal);
        }
        Copy4(r->impact, M);
        PutPoint(r->position, ref);
        r->penetration = SphereDepth(w, we, d, dist, R, flags);
        return g.Emit(collisionInfo, flags);
      }
    }
  }
  // Only translation is swept; with a rotation, a miss at the start is the final answer.
  if (!moving || rotation || !motion) return 0;
  // Swept: both ends as points, then the side of the segment as the cylinder around it against the centre.
  _TBCollision s[3];
  int count = 0;
  // Every field is gathered whatever the caller asked, because the steps below read time, normal
  // and impact; CopyAsked cuts them down at the end.
  const int sub = flags | kAllFields;
  const float* ends[2] = {a->start, a->end};
  for (const float* e : ends) {
    _TBCollisionPoint pt;
    Copy4(pt.position, e);
    s[count].flags = 0;
    // A miss leaves count alone, so the next test reuses the same slot.
    if (!bcCollidePointSphere(&pt, b, motion, nullptr, ref, sub, &s[count], 1)) continue;
    if (BooleanStart(s[count], flags, collisionInfo)) return 1;
    count++;
  }
  _TBCollisionCylinder side;
  bCylinderFromLine(&side, a, R);
  _TBCollisionPoint centre;
  Copy4(centre.position, c);
  s[count].flags = 0;
  // The discs are left out because the ends of the segment were already swept as points against
  // the sphere.
  if (bcCollideCylinderPoint(&side, &centre, motion, nullptr, ref, sub | BCOLLFLAG_NOCAPS, &s[count], 1)) {
    if (BooleanStart(s[count], flags, collisionInfo)) return 1;
    _TBCollision* r = &s[count++];
    // The contact found is the centre itself: moved onto the surface, towards the segment.
    float v[3];
    for (int k = 0; k < 3; k++) v[k] = a->start[k] + motion[k] * r->time - r->impact[k];
    AddScaled(r->impact, r->impact, r->normal, Dot(v, r->normal) > 0.0f ? R : -R);
    r->impact[3] = 1.0f;
  }
  // Records are put in time order only when times were asked for, and only as many places are
  // settled as will be returned. Otherwise the order is start, end, side.
  if (count > 1 && (flags & BCOLLFLAG_TIME)) {
    for (int i = 0; i < count && i < maxCollisions; i++)
      for (int j = i + 1; j < count; j++)
        if (s[j].time < s[i].time) {
          _TBCollision t = s[i];
          s[i] = s[j];
          s[j] = t;
        }
  }
  const int n = count < maxCollisions ? count : maxCollisions;
  for (int i = 0; i < n; i++) {
    const unsigned int keep = i == 0 ? collisionInfo[0].flags : 0u;
    CopyAsked(&collisionInfo[i], &s[i], flags);
    collisionInfo[i].flags |= keep;
  }
  return n;
}

int bcCollideLineAACapsule(const _TBCollisionLine* a, const _TBCollisionAACapsule* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollisionLine core;
  Copy4(core.start, b->base);
  Copy4(core.end, b->base);
  core.start[3] = core.end[3] = 1.0f;
  core.end[1] += b->height;
  float p1[4], p2[4];
  // The capsule is every point within the radius of its core, so the test is the distance between
  // two segments. A negative result is a miss, and returning on it leaves the caller's record
  // untouched.
  const float D = bcSegmentSegmentClosestPoint(p1, p2, a, &core, b->radius);
  if (D < 0.0f) return 0;
  collisionInfo[0].flags = 0;
  if (MarkStart(collisionInfo, Moving(motion, rotation), flags)) return 1;
  _TBCollision* c = collisionInfo;
  // The impact is halfway between the closest points of the segment and the core, not a point on
  // the capsule's surface.
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (p1[0] + p2[0]) * 0.5f, (p1[1] + p2[1]) * 0.5f, (p1[2] + p2[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    Sub(c->normal, p1, p2);
    c->normal[3] = 1.0f;
    // A segment through the core has no direction out of it.
    if (Dot(c->normal, c->normal) < FLT_MIN)
      Copy4(c->normal, defaultNormal);
    else
      NormalFor(c->normal, flags);
  }
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->start));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = b->radius - D;
  return 1;
}

int bcCollideLineAACapsuleFull(const _TBCollisionLine* a, const _TBCollisionAACapsule* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->start);
  const bool moving = Moving(motion, rotation);
  // The caller's solid and inside flags are not passed on, so the spheres report surface crossings
  // only.
  const int sub = BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION |
                  (flags & BCOLLFLAG_RAWNORMAL);
  Gathered g(maxCollisions);
  const float top = b->base[1] + b->height;
  for (int end = 0; end < 2; end++) {
    _TBCollisionSphere cap;
    Copy4(cap.centre, b->base);
    cap.centre[1] = end == 0 ? b->base[1] : top;
    cap.radius = b->radius;
    _TBCollision s[2];
    // Whole spheres are tested without motion, and the half that lies within the capsule's body is
    // discarded below. The comparison is strict, leaving a crossing level with the cap's centre to
    // the wall.
    const int n = bcCollideLineSphere(a, &cap, nullptr, nullptr, nullptr, sub, s, 2);
    for (int i = 0; i < n && !g.Full(); i++) {
      // only the crossings on the cap's own half count
      if (end == 0 ? !(s[i].impact[1] < cap.centre[1]) : !(s[i].impact[1] > cap.centre[1])) continue;
      if (g.count == 0) {
        collisionInfo[0].flags = 0;
        if (MarkStart(collisionInfo, moving, flags)) return 1;
      }
      _TBCollision* r = g.Add();
      Copy4(r->impact, s[i].impact);
      Copy4(r->normal, s[i].normal);
      r->penetration = s[i].penetration;
      PutPoint(r->position, ref);
    }
  }
  if (!NearlyVertical(a)) {
    _TBCollision q[2];
    const int n = WallCrossings(a, b->base, b->radius, flags, q);
    for (int i = 0; i < n && !g.Full(); i++) {
      float y;
      if (!HeightAt(a, q[i].impact[0], q[i].impact[1], &y) || y < b->base[1] || y > top) continue;
      if (g.count == 0) {
        collisionInfo[0].flags = 0;
        if (MarkStart(collisionInfo, moving, flags)) return 1;
      }
      _TBCollision* r = g.Add();
      r->flags = q[i].flags;
      Set4(r->normal, q[i].normal[0], 0.0f, q[i].normal[1], 1.0f);
      Set4(r->impact, q[i].impact[0], y, q[i].impact[1], 1.0f);
      PutPoint(r->position, ref);
      r->penetration = q[i].penetration;
    }
  }
  return g.Emit(collisionInfo, flags);
}

int bcCollideLineCapsule(const _TBCollisionLine* a, const _TBCollisionCapsule* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  _TBCollisionAACapsule local;
  UprightForm(&local, b);
  // The closest-point test gives a single record, so a caller wanting all contacts is sent to the
  // one that gathers crossings.
  return OrientedLineTest(a, &local, b->base, b->orientation,
                          (flags & BCOLLFLAG_ALLCONTACTS) ? bcCollideLineAACapsuleFull : bcCollideLineAACapsule,
                          motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideLineAACylinder(const _TBCollisionLine* a, const _TBCollisionAACylinder* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  return LineUpright(a, b->base, b->radius, b->height, motion, rotation, centreOfRotation, flags, collisionInfo,
                     maxCollisions);
}

int bcCollideLineAACone(const _TBCollisionLine* a, const _TBCollisionAACone* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  // Space between the slope and the enclosing cylinder counts as a hit: for radius 4 and height 8,
  // a level segment crossing at half height 3 from the axis is reported, though the cone is only 2
  // wide there.
  return LineUpright(a, b->base, b->radius, b->height, motion, rotation, centreOfRotation, flags, collisionInfo,
                     maxCollisions);
}

int bcCollideLineCylinder(const _TBCollisionLine* a, const _TBCollisionCylinder* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  _TBCollisionAACylinder local;
  UprightForm(&local, b);
  return OrientedLineTest(a, &local, b->base, b->orientation, bcCollideLineAACylinder, motion, rotation,
                          centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideLineCone(const _TBCollisionLine* a, const _TBCollisionCone* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  _TBCollisionAACone local;
  UprightForm(&local, b);
  return OrientedLineTest(a, &local, b->base, b->orientation, bcCollideLineAACone, motion, rotation,
                          centreOfRotation, flags, collisionInfo, maxCollisions);
}
