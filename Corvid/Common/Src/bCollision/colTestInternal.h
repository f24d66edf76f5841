// Helpers shared by the line, point and planar pair tests: writing the asked-for fields, marking a start
// contact, and the small sorted lists that swept contacts are gathered in.
#pragma once
#include "bMaths/maths.h"
#include "colInternal.h"

namespace bcol {

/// dest x, y, z = src, w = 1.
inline void PutPoint(float* dest, const float* src) {
  dest[0] = src[0];
  dest[1] = src[1];
  dest[2] = src[2];
  dest[3] = 1.0f;
}

inline void Cross(float* dest, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  dest[0] = x;
  dest[1] = y;
  dest[2] = z;
}

inline void Sub(float* dest, const float* a, const float* b) {
  dest[0] = a[0] - b[0];
  dest[1] = a[1] - b[1];
  dest[2] = a[2] - b[2];
}

/// The point of the segment from..to nearest p (s <= 0: from, s >= 1: to).
inline void NearestOnSegment(float* out, const float* from, const float* to, const float* p) {
  float d[3], w[3];
  Sub(d, to, from);
  Sub(w, p, from);
  const float dd = Dot(d, d);
  const float s = dd == 0.0f ? 0.0f : Dot(d, w) / dd;
  if (s <= 0.0f)
    Copy4(out, from);
  else if (s >= 1.0f)
    Copy4(out, to);
  else
    AddScaled(out, from, d, s);
}

/// The closest points of two segments (directions d1, d2) whose lines cross at parameters t1 and t2:
/// the crossing where it lies on both, else the nearer end of one taken onto the other.
inline void SegmentPointsAtCrossing(float* point1, float* point2, const _TBCollisionLine* line1,
                                    const _TBCollisionLine* line2, const float* d1, const float* d2, float t1,
                                    float t2) {
  const bool in1 = t1 >= 0.0f && t1 <= 1.0f, in2 = t2 >= 0.0f && t2 <= 1.0f;
  const float* near1 = t1 < 0.0f ? line1->start : line1->end;
  const float* far1 = t1 < 0.0f ? line1->end : line1->start;
  const float* near2 = t2 < 0.0f ? line2->start : line2->end;
  const float* far2 = t2 < 0.0f ? line2->end : line2->start;
  if (in1 && in2) {
    AddScaled(point1, line1->start, d1, t1);
    AddScaled(point2, line2->start, d2, t2);
  } else if (in1) {
    Copy4(point2, near2);
    NearestOnSegment(point1, line1->start, line1->end, point2);
  } else if (in2) {
    Copy4(point1, near1);
    NearestOnSegment(point2, line2->start, line2->end, point1);
  } else {
    NearestOnSegment(point1, far1, near1, near2);
    NearestOnSegment(point2, far2, near2, near1);
  }
}

/// The closest points of two parallel segments: line2 turned to run the same way, then compared along
/// line1's direction; where they overlap, the middle of the common stretch.
inline void ParallelSegmentPoints(float* point1, float* point2, const _TBCollisionLine* line1,
                                  const _TBCollisionLine* line2, const float* d1, const float* d2) {
  const float* a0 = line1->start;
  const float* a1 = line1->end;
  const bool flip = Dot(d2, d1) < 0.0f;
  const float* b0 = flip ? line2->end : line2->start;
  const float* b1 = flip ? line2->start : line2->end;
  const float L = Dot(d1, d1);
  float w[3];
  Sub(w, b0, a0);
  const float lo = Dot(w, d1), hi = lo + fabsf(Dot(d2, d1));
  if (L <= lo) {
    Copy4(point1, a1);
    Copy4(point2, b0);
  } else if (hi <= 0.0f) {
    Copy4(point1, a0);
    Copy4(point2, b1);
  } else {
    const float m = ((L < hi ? L : hi) + (lo > 0.0f ? lo : 0.0f)) * 0.5f;
    AddScaled(point1, a0, d1, m / L);
    AddScaled(point2, b0, d1, (m - lo) / L);
  }
}

/// The ends of a segment measured along a plane's normal n from a point v0 of it (ds, de): true when they
/// lie on both sides, or one of them in it, the only way a segment at rest meets a triangle of the plane.
/// The line-triangle test and the mesh walks that pass over triangles it cannot touch share it, so that
/// both judge every segment alike.
inline bool SegmentCrossesPlane(const float* start, const float* end, const float* v0, const float* n, float* ds,
                                float* de) {
  float rs[3], re[3];
  Sub(rs, start, v0);
  Sub(re, end, v0);
  *ds = Dot(rs, n);
  *de = Dot(re, n);
  return (*ds == 0.0f) != (*de == 0.0f) || *ds * *de < 0.0f;
}

/// Normalises x, y, z unless the raw normal is asked for; a vector shorter than FLT_MIN is left alone.
inline void NormalFor(float* v, int flags) {
  if (flags & BCOLLFLAG_RAWNORMAL) return;
  const float len = sqrtf(Dot(v, v));
  if (len < FLT_MIN) return;
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
}

/// Sets BCOLLRESULT_ATSTART on the first record of a moving test; true when the boolean flag asks the
/// test to stop there with 1.
inline bool MarkStart(_TBCollision* first, bool moving, int flags) {
  if (!moving) return false;
  first->flags |= BCOLLRESULT_ATSTART;
  return (flags & BCOLLFLAG_BOOLEAN) != 0;
}

/// Copies the record's flags and the fields the flags ask for (n floats of each vector).
inline void CopyAsked(_TBCollision* dest, const _TBCollision* src, int flags, int n = 4) {
  dest->flags = src->flags;
  if (flags & BCOLLFLAG_TIME) dest->time = src->time;
  if (flags & BCOLLFLAG_IMPACT) memcpy(dest->impact, src->impact, sizeof(float) * (size_t)n);
  if (flags & BCOLLFLAG_NORMAL) memcpy(dest->normal, src->normal, sizeof(float) * (size_t)n);
  if (flags & BCOLLFLAG_POSITION) memcpy(dest->position, src->position, sizeof(float) * (size_t)n);
  if (flags & BCOLLFLAG_PENETRATION) dest->penetration = src->penetration;
}

/// Swept contacts kept in order of time: a new one goes before the first with a strictly later time, and
/// the last drops off a full list. The list holds every field; Emit copies out only the asked ones.
struct SweepList {
  enum { kRoom = 6 };
  _TBCollision rec[kRoom];
  int count = 0;
  int cap;
  explicit SweepList(int maxCollisions) : cap(maxCollisions < kRoom ? maxCollisions : (int)kRoom) {}
  void Insert(const _TBCollision& c) {
    int i = 0;
    while (i < cap && i < count && !(rec[i].time > c.time)) i++;
    if (i >= cap) return;
    const int shift = count < cap ? count - i : cap - 1 - i;
    if (shift > 0) memmove((void*)&rec[i + 1], (const void*)&rec[i], sizeof(_TBCollision) * (size_t)shift);
    memcpy((void*)&rec[i], (const void*)&c, sizeof(_TBCollision));
    if (count < cap) count++;
  }
  int Emit(_TBCollision* out, int flags, int n = 4) const {
    for (int i = 0; i < count; i++) CopyAsked(&out[i], &rec[i], flags, n);
    return count;
  }
};

/// A sub-test's start contact under BCOLLFLAG_BOOLEAN carries only its flag: the test stops there.
inline bool BooleanStart(const _TBCollision& s, int flags, _TBCollision* collisionInfo) {
  if (!(flags & BCOLLFLAG_BOOLEAN) || !(s.flags & BCOLLRESULT_ATSTART)) return false;
  collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
  return true;
}

/// A record with every field cleared (flags 0, vectors (0, 0, 0, 1)).
inline void ClearRecord(_TBCollision* c) {
  memset((void*)c, 0, sizeof(_TBCollision));
  c->impact[3] = c->normal[3] = c->position[3] = 1.0f;
}

/// The axis dropped when projecting onto a plane of normal n: that of the largest |component|, ties going
/// to the later axis.
inline int DropAxis(const float* n) {
  const float ax = fabsf(n[0]), ay = fabsf(n[1]), az = fabsf(n[2]);
  if (ax > ay && ax > az) return 0;
  if (ax <= ay && ay > az) return 1;
  return 2;
}

/// The point P of the triangle's plane and the triangle's edges from its first corner, in the two
/// axes its normal leans least on, the edges ordered so that e2's second coordinate is the larger:
/// false when the triangle has no extent in that projection.
struct FaceFrame {
  float p[2], e1[2], e2[2];
};
inline bool FaceFrameOf(const float* P, const _TBCollisionTriangle* t, FaceFrame* f) {
  const int k = DropAxis(t->normal);
  const int a = k == 0 ? 1 : 0, b = k == 2 ? 1 : 2;
  const float* v0 = t->verts[0];
  f->p[0] = P[a] - v0[a], f->p[1] = P[b] - v0[b];
  f->e1[0] = t->verts[1][a] - v0[a], f->e1[1] = t->verts[1][b] - v0[b];
  f->e2[0] = t->verts[2][a] - v0[a], f->e2[1] = t->verts[2][b] - v0[b];
  if (fabsf(f->e2[1]) <= fabsf(f->e1[1])) {
    if (fabsf(f->e1[1]) < bcMinimumSize) return false;
    for (int i = 0; i < 2; i++) {
      const float x = f->e1[i];
      f->e1[i] = f->e2[i];
      f->e2[i] = x;
    }
  }
  return true;
}

/// Whether the point P of the triangle's plane lies on its face (within bcEpsilon in the face's own
/// coordinates): 1 on it, 0 off it, -1 when the triangle degenerates in the projection.
inline int OnTriangleFace(const float* P, const _TBCollisionTriangle* t) {
  FaceFrame f;
  if (!FaceFrameOf(P, t, &f)) return -1;
  const float r = f.e2[0] / f.e2[1];
  const float u = (f.p[0] - f.p[1] * r) / (f.e1[0] - f.e1[1] * r);
  const float v = (f.p[1] - u * f.e1[1]) / f.e2[1];
  const float eps = bcEpsilon;
  return u >= -eps && u <= 1.0f + eps && v >= -eps && v <= 1.0f + eps && u + v <= 1.0f + eps;
}

/// The reference point of a test of A: the centre of rotation, or A's own first vector.
inline const float* RefOf(const float* centreOfRotation, const float* own) {
  return centreOfRotation ? centreOfRotation : own;
}

/// dest = ref + motion x time, w = 1.
inline void SweptPoint(float* dest, const float* ref, const float* motion, float time) {
  for (int k = 0; k < 3; k++) dest[k] = ref[k] + (motion ? motion[k] * time : 0.0f);
  dest[3] = 1.0f;
}

/// The fraction of the motion from p to q, on the first axis that moves.
inline float TimeAlong3(const float* q, const float* p, const float* motion) {
  for (int k = 0; k < 3; k++)
    if (motion[k] != 0.0f) return (q[k] - p[k]) / motion[k];
  return 0.0f;
}

inline bool ZeroMotion(const float* motion) {
  return motion[0] == 0.0f && motion[1] == 0.0f && motion[2] == 0.0f;
}

/// The fields a test asks its sub-tests for when it keeps full records and writes out only the asked ones.
constexpr int kAllFields =
    BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION;

/// Rule 9: B's test with B moving the other way and turning back about A's reference point; normals
/// negated, impacts carried on by motion x time, position the reference point + motion x time.
template <typename A, typename B, typename Test>
int SwapRoles(const A* a, const B* b, const float* ownRef, Test test, const float* motion, const float* rotation,
              const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* centre = RefOf(centreOfRotation, ownRef);
  float back[4], inverse[4];
  if (motion) Set4(back, -motion[0], -motion[1], -motion[2], 1.0f);
  if (rotation) Set4(inverse, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
  _TBCollision s[4];
  s[0].flags = collisionInfo[0].flags;
  const int room = maxCollisions < 4 ? maxCollisions : 4;
  const int n = test(b, a, motion ? back : nullptr, rotation ? inverse : nullptr, centre, flags | kAllFields, s, room);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    if ((flags & BCOLLFLAG_BOOLEAN) && (s[i].flags & BCOLLRESULT_ATSTART)) {
      c->flags = s[i].flags;
      continue;
    }
    Set4(s[i].normal, -s[i].normal[0], -s[i].normal[1], -s[i].normal[2], 1.0f);
    if (motion) {
      AddScaled(s[i].impact, s[i].impact, motion, s[i].time);
      SweptPoint(s[i].position, centre, motion, s[i].time);
    }
    CopyAsked(c, &s[i], flags);
  }
  return n;
}

/// The upright form of an oriented kind: its base, radius and height, without its turn.
template <typename Upright, typename Oriented>
inline void UprightForm(Upright* dest, const Oriented* src) {
  Copy4(dest->base, src->base);
  dest->radius = src->radius;
  dest->height = src->height;
}

/// Records found in an oriented primitive's own frame turned back into the world: the asked-for impacts
/// about the pivot, normals by the orientation, time 0 (a start contact), position the reference point.
inline void TurnRecordsBack(_TBCollision* records, int n, const float* pivot, const float* orientation,
                            const float* ref, int flags) {
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, orientation);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &records[i];
    if (flags & BCOLLFLAG_IMPACT) {
      bcRotateAroundPointByMat(c->impact, c->impact, pivot, m);
      c->impact[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      bmGCMatMultiply33Vector(m, c->normal);
      c->normal[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  }
}

/// A line test run in an oriented primitive's own frame: the segment turned about the pivot by the
/// inverse orientation, the upright test run where it lies, its records turned back. `position` is the
/// world reference point (the frame's own start would mean nothing to the caller).
template <typename Local, typename Test>
int OrientedLineTest(const _TBCollisionLine* a, const Local* local, const float* pivot, const float* orientation,
                     Test test, const float* motion, const float* rotation, const float* centreOfRotation, int flags,
                     _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  TBMatrix m;
  bmVanillaQuatInvToMatrix33(m, orientation);
  _TBCollisionLine l;
  bcRotateAroundPointByMat(l.start, a->start, pivot, m);
  bcRotateAroundPointByMat(l.end, a->end, pivot, m);
  l.start[3] = a->start[3];
  l.end[3] = a->end[3];
  const bool moving = motion || rotation;
  const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
  const int n = test(&l, local, nullptr, nullptr, nullptr, quick ? flags & ~kAllFields : flags, collisionInfo,
                     maxCollisions);
  if (n == 0) return 0;
  if (moving) collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
  if (quick) return 1;
  TurnRecordsBack(collisionInfo, n, pivot, orientation, RefOf(centreOfRotation, a->start), flags);
  return n;
}

/// The start contact of a capsule's end `e` (at height s = n . e) within its radius r of the plane n . x = n[3]:
/// the impact the end moved onto the plane when it is above it, depth n[3] + r - s.
inline void PutCapsuleEndOnPlane(_TBCollision* c, const float* e, const float* n, float s, float r, const float* ref,
                                 int flags) {
  const float d = n[3];
  if (flags & BCOLLFLAG_IMPACT) {
    PutPoint(c->impact, e);
    if (s > d) AddScaled(c->impact, e, n, -(s - d));
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = d + r - s;
}

/// Two capsules' core segments within the sum of their radii: one record at the start (collAACapsule.cpp).
int CoresMeet(const _TBCollisionLine* coreA, const _TBCollisionLine* coreB, float rsum, const float* ref, bool moving,
              int flags, _TBCollision* collisionInfo);

/// Which side of a role-swapped triangle record names the triangle's feature.
enum class PartSide { None, TriangleIsA, TriangleIsB };

/// SwapRoles that also carries the triangle's feature across: with the triangle as A (the called test
/// had it as B) trianglePart1 takes the called test's trianglePart2; with the triangle as B the other
/// way round; the other side's part becomes EBTRIANGLEPART_UNKNOWN.
template <typename A, typename B, typename Test>
int SwapRolesParts(const A* a, const B* b, const float* ownRef, Test test, const float* motion,
                   const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                   int maxCollisions, PartSide side) {
  if (maxCollisions <= 0) return 0;
  const float* centre = RefOf(centreOfRotation, ownRef);
  float back[4], inverse[4];
  if (motion) Set4(back, -motion[0], -motion[1], -motion[2], 1.0f);
  if (rotation) Set4(inverse, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
  enum { kRoom = 8 };
  _TBCollision s[kRoom];
  for (int i = 0; i < kRoom; i++) ClearRecord(&s[i]);
  const int room = maxCollisions < kRoom ? maxCollisions : (int)kRoom;
  const int n = test(b, a, motion ? back : nullptr, rotation ? inverse : nullptr, centre, flags | kAllFields, s, room);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    if ((flags & BCOLLFLAG_BOOLEAN) && (s[i].flags & BCOLLRESULT_ATSTART)) {
      c->flags = s[i].flags;
      continue;
    }
    Set4(s[i].normal, -s[i].normal[0], -s[i].normal[1], -s[i].normal[2], 1.0f);
    if (motion) {
      AddScaled(s[i].impact, s[i].impact, motion, s[i].time);
      SweptPoint(s[i].position, centre, motion, s[i].time);
    }
    CopyAsked(c, &s[i], flags);
    if (side == PartSide::TriangleIsA) {
      c->info3D.trianglePart1 = s[i].info3D.trianglePart2;
      c->info3D.trianglePart2 = EBTRIANGLEPART_UNKNOWN;
    } else if (side == PartSide::TriangleIsB) {
      c->info3D.trianglePart2 = s[i].info3D.trianglePart1;
      c->info3D.trianglePart1 = EBTRIANGLEPART_UNKNOWN;
    }
  }
  return n;
}

/// Whether a moving boolean test may stop at a start contact with nothing but its flag: the static
/// sub-test is then run for a yes or no alone (see QuickStart).
inline bool WantsQuickStart(bool moving, int flags) { return moving && (flags & BCOLLFLAG_BOOLEAN) != 0; }

/// A static sub-test asked for a yes or no into a scratch record; a yes becomes a start contact that
/// carries only its flag.
template <typename Run>
int QuickStart(Run run, int flags, _TBCollision* collisionInfo) {
  _TBCollision scratch;
  ClearRecord(&scratch);
  if (run(flags & ~(kAllFields | BCOLLFLAG_BOOLEAN), &scratch, 1) <= 0) return 0;
  collisionInfo[0].flags = BCOLLRESULT_ATSTART;
  return 1;
}

/// Records of a static test run in a frame turned by R about `pivot` (or moved by `pivot` when `shift`)
/// turned back into the world: impacts, normals, time 0, position the reference point; a moving test's
/// first record marked as a start contact.
/// The 3 x 3 part of R applied to v in place, summed as the matrix library sums it (the same bits),
/// written here so that the hot box tests need no call.
inline void Turn33(const TBMatrix R, float* v) {
  const float x = v[0], y = v[1], z = v[2];
  v[0] = (x * R[0][0] + y * R[1][0]) + z * R[2][0];
  v[1] = (x * R[0][1] + y * R[1][1]) + z * R[2][1];
  v[2] = (x * R[0][2] + y * R[1][2]) + z * R[2][2];
}

inline int FrameRecordsBack(_TBCollision* records, int n, const TBMatrix R, const float* pivot, bool shift,
                            const float* ref, bool moving, int flags) {
  if (n <= 0) return 0;
  if (moving) records[0].flags |= BCOLLRESULT_ATSTART;
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &records[i];
    if (flags & BCOLLFLAG_IMPACT) {
      if (shift) {
        Turn33(R, c->impact);
        for (int k = 0; k < 3; k++) c->impact[k] += pivot[k];
      } else {
        bcRotateAroundPointByMat(c->impact, c->impact, pivot, R);
      }
      c->impact[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      Turn33(R, c->normal);
      c->normal[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  }
  return n;
}

/// An axis-aligned box as an oriented box, unturned.
inline void BoxOfAABox(_TBCollisionBox* dest, const _TBCollisionAABox* src) {
  for (int k = 0; k < 3; k++) {
    dest->position[k] = (src->min[k] + src->max[k]) * 0.5f;
    dest->halfSize[k] = (src->max[k] - src->min[k]) * 0.5f;
  }
  dest->position[3] = 1.0f;
  dest->halfSize[3] = 0.0f;
  Copy4(dest->orientation, bIdentityQuaternion);
}

/// The oriented box in its own frame about its position: [position - halfSize, position + halfSize].
inline void AABoxOfBox(_TBCollisionAABox* dest, const _TBCollisionBox* src, bool atOrigin) {
  float c[3];
  for (int k = 0; k < 3; k++) c[k] = atOrigin ? 0.0f : src->position[k];
  const float* h = src->halfSize;
  // Each corner stored whole: the tests read them as vectors straight after.
  Set4Whole(dest->min, c[0] - h[0], c[1] - h[1], c[2] - h[2], 1.0f);
  Set4Whole(dest->max, c[0] + h[0], c[1] + h[1], c[2] + h[2], 1.0f);
}

/// The upright box A against a box of centre cB and half size hB whose axes are the rows of R (in A's
/// space): the fifteen separating axes at the start, one record (collAABox.cpp).
int AABoxAgainstTurnedBox(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                          const float* centreOfRotation, int flags, _TBCollision* collisionInfo);

/// Whether the hot box tests (the box pair, the upright box against a turned one, the face points of
/// the simulation) run their AVX2 forms: the same source compiled for the wider instruction set, which
/// does the same operations lane by lane with no fused multiply-add, so that both forms give the same
/// bits. Set from the CPU at start-up (collisionDispatch.cpp); a test may turn it off to run the
/// baseline forms beside the wide ones.
extern bool wideBoxTests;
#if defined(__x86_64__) || defined(__i386__)
#define BCOL_WIDE __attribute__((target("avx2")))
#else
#define BCOL_WIDE
#endif

/// bcCollideBoxBox with A's turn matrix given where its rows are at hand (null: worked out from A's
/// orientation as QuatRows forms it, which the rows given must match bit for bit) (collBox.cpp).
int BoxAgainstBox(const _TBCollisionBox* a, const float (*axesA)[4], const _TBCollisionBox* b, const float* motion,
                  const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                  int maxCollisions);

/// bcCollide of two boxes, A's turn matrix given as for BoxAgainstBox: the dispatcher's own handling of the
/// records about the table's box-box test, or bcCollide itself where the table holds another test
/// (collisionDispatch.cpp).
int CollideBoxes(const _TBCollisionBox* a, const float (*axesA)[4], const _TBCollisionBox* b, const float* motion,
                 const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                 int maxCollisions);

/// The rotation matrix terms of QuatRows, handed row by row to put(row, x, y, z).
template <typename Put>
inline void QuatRowsTo(const float* q, Put put) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float x2 = x + x, y2 = y + y, z2 = z + z;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  put(0, 1.0f - (yy + zz), xy - wz, xz + wy);
  put(1, xy + wz, 1.0f - (xx + zz), yz - wx);
  put(2, xz - wy, yz + wx, 1.0f - (xx + yy));
}

/// The rotation matrix of a unit quaternion, as bmVanillaQuatToMatrix33 forms it (rows: the turned axes;
/// the same operations, so the same bits), inline for the box tests that form one per pair and for the
/// bodies' world copies. Rows is a matrix of three or four columns.
template <typename Rows>
inline void QuatRows(Rows dest, const float* q) {
  QuatRowsTo(q, [&](int r, float a, float b, float c) { dest[r][0] = a, dest[r][1] = b, dest[r][2] = c; });
}

/// QuatRows into rows of four with w 0, each row stored whole: the rows are read as vectors soon
/// after, and a vector read of floats stored one by one waits for the stores.
inline void QuatRowsWhole(float (*dest)[4], const float* q) {
  QuatRowsTo(q, [&](int r, float a, float b, float c) { Set4Whole(dest[r], a, b, c, 0.0f); });
}

/// The sign of x as a float (+1 for x > 0, -1 for x < 0, 0 for 0).
inline float SignOf(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

}  // namespace bcol
