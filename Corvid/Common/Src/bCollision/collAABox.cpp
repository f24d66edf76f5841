// The axis-aligned box as a collision primitive: its bounds, its plane and box tests, and the tests of
// the other kinds against it turned round.
#include "bCollision/collAABox.h"

#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collAACone.h"
#include "bCollision/collCone.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/collTriangle.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

void bcAABoxGetStaticBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds) { *bounds = *aabox; }

// A turning box is bounded over its translation only.
void bcAABoxGetBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds, const float* motion, const float*,
                      const float*) {
  *bounds = *aabox;
  bcSweepBounds(bounds, motion);
}

namespace {

/// Corner i of the box in the plane test's order: bit 0 of (1, 2, 2, 1) picks x, bit 1 y, bit 2 z.
void Corner(float* p, const _TBCollisionAABox* box, int i) {
  static const int kX[8] = {0, 1, 1, 0, 0, 1, 1, 0}, kY[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  p[0] = kX[i] ? box->max[0] : box->min[0];
  p[1] = kY[i] ? box->max[1] : box->min[1];
  p[2] = i >= 4 ? box->max[2] : box->min[2];
  p[3] = 1.0f;
}

inline void Centre(float* c, const _TBCollisionAABox* box) {
  for (int k = 0; k < 3; k++) c[k] = (box->min[k] + box->max[k]) * 0.5f;
  c[3] = 1.0f;
}

/// The plane test's record of one corner.
void PutCorner(_TBCollision* c, const float* p, const float* n, float depth, const float* ref, int flags) {
  if (flags & BCOLLFLAG_IMPACT) PutPoint(c->impact, p);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = depth;
}

}  // namespace

int bcCollideAABoxPlane(const _TBCollisionAABox* a, const _TBCollisionPlane* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* n = b->normal;
  const float d = n[3];
  const float* ref = RefOf(centreOfRotation, a->min);
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  float k[4];
  for (int i = 0; i < 3; i++) k[i] = n[i] > 0.0f ? a->min[i] : a->max[i];
  k[3] = 1.0f;
  const float s = Dot(n, k);
  if (s <= d) {
    if (MarkStart(c, motion || rotation, flags)) return 1;
    PutCorner(c, k, n, d - s, ref, flags);
    if (!(flags & BCOLLFLAG_ALLCONTACTS)) return 1;
    int count = 0;
    for (int i = 0; i < 8 && count < maxCollisions; i++) {
      float p[4];
      Corner(p, a, i);
      const float sp = Dot(n, p);
      if (sp > d) continue;
      if (count > 0) collisionInfo[count].flags = 0;
      PutCorner(&collisionInfo[count], p, n, d - sp, ref, flags);
      count++;
    }
    return count;
  }
  if (!motion || rotation) return 0;
  const float m = Dot(n, motion);
  if (m > d - s || m >= 0.0f) return 0;
  const float t = (d - s) / m;
  if (flags & BCOLLFLAG_TIME) c->time = t;  // only the asked-for fields are written
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_IMPACT) SweptPoint(c->impact, k, motion, t);
  if (flags & BCOLLFLAG_POSITION) SweptPoint(c->position, ref, motion, t);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

int bcCollideAABoxAABox(const _TBCollisionAABox* a, const _TBCollisionAABox* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    lo[k] = a->min[k] > b->min[k] ? a->min[k] : b->min[k];
    hi[k] = a->max[k] < b->max[k] ? a->max[k] : b->max[k];
    if (lo[k] > hi[k]) return 0;
  }
  if (MarkStart(c, motion || rotation, flags)) return 1;
  int least = 0;
  for (int k = 1; k < 3; k++)
    if (hi[k] - lo[k] < hi[least] - lo[least]) least = k;
  if (flags & BCOLLFLAG_NORMAL) {
    float nrm[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; k++) {
      if (lo[k] == a->min[k])
        nrm[k] = hi[k] == a->max[k] ? 0.0f : 1.0f;
      else
        nrm[k] = hi[k] == b->max[k] ? 0.0f : -1.0f;
    }
    if (nrm[0] == 0.0f && nrm[1] == 0.0f && nrm[2] == 0.0f) {
      // Contained on every axis: out along the least overlap, from B's centre towards A's.
      const float s = SignOf((a->min[least] + a->max[least]) - (b->min[least] + b->max[least]));
      if (s == 0.0f)
        Copy4(nrm, defaultNormal);
      else
        nrm[least] = s;
    }
    NormalFor(nrm, flags);
    Copy4(c->normal, nrm);
  }
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->min));
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = hi[least] - lo[least];
  return 1;
}

namespace bcol {

// The fifteen axes with B's axes as the rows of R: the projections of B on A's faces, of A on B's
// faces and of both on the edge axes follow from R's entries (B's axes are orthonormal), so that only
// the edge axes need a length.
int AABoxAgainstTurnedBox(const _TBCollisionAABox* a, const float* cB, const float* hB, const TBMatrix R,
                          const float* centreOfRotation, int flags, _TBCollision* collisionInfo) {
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  float cA[4], hA[3], absR[3][3];
  Centre(cA, a);
  for (int k = 0; k < 3; k++) hA[k] = a->max[k] - cA[k];
  for (int j = 0; j < 3; j++)
    for (int k = 0; k < 3; k++) absR[j][k] = fabsf(R[j][k]);
  // The best axis so far: its overlap, its kind (0 a face of A, 1 a face of B, 2 an edge pair), the
  // axes that make it and the side the normal points to. The normal itself is formed once, at the end.
  float best = FLT_MAX, side = 1.0f;
  int kind = -1, wi = 0, wj = 0;
  auto axis = [&](float aLo, float aHi, float bLo, float bHi, int k, int i, int j) {
    if (bHi < aLo || aHi < bLo) return false;
    bool won = false;
    if ((bHi <= aHi || bLo <= aLo) && bHi - aLo < best) {
      best = bHi - aLo;
      side = 1.0f;
      won = true;
    }
    if ((bHi >= aHi || bLo >= aLo) && aHi - bLo < best) {
      best = aHi - bLo;
      side = -1.0f;
      won = true;
    }
    if (won) {
      kind = k;
      wi = i;
      wj = j;
    }
    return true;
  };
  // A's faces: the world axes.
  for (int i = 0; i < 3; i++) {
    const float eB = absR[0][i] * hB[0] + absR[1][i] * hB[1] + absR[2][i] * hB[2];
    if (!axis(a->min[i], a->max[i], cB[i] - eB, cB[i] + eB, 0, i, 0)) return 0;
  }
  // B's faces.
  for (int j = 0; j < 3; j++) {
    const float* b = R[j];
    const float pA = Dot(cA, b), eA = absR[j][0] * hA[0] + absR[j][1] * hA[1] + absR[j][2] * hA[2];
    const float pB = Dot(cB, b);
    if (!axis(pA - eA, pA + eA, pB - hB[j], pB + hB[j], 1, j, 0)) return 0;
  }
  // The edge pairs: axis e_i x b_j; B's other axes b_m project on it as the i-th entry of b_j x b_m,
  // which is plus or minus the third axis. The intervals are formed on the axis as it comes (its length
  // is sqrt(1 - R[j][i]^2)): separation does not depend on the length, and an overlap is measured in
  // units of it only when it may beat the best so far.
  static const int kNext[3] = {1, 2, 0}, kLast[3] = {2, 0, 1};
#pragma GCC unroll 3
  for (int i = 0; i < 3; i++) {
    const int i1 = kNext[i], i2 = kLast[i];
#pragma GCC unroll 3
    for (int j = 0; j < 3; j++) {
      const float* b = R[j];
      const float v1 = -b[i2], v2 = b[i1];
      if (v1 == 0.0f && v2 == 0.0f) continue;
      const float l2 = v1 * v1 + v2 * v2;
      if (!(l2 > 0.0f)) continue;
      const int j1 = kNext[j], j2 = kLast[j];
      const float eA = fabsf(v1) * hA[i1] + fabsf(v2) * hA[i2];
      const float eB = absR[j2][i] * hB[j1] + absR[j1][i] * hB[j2];
      const float pA = cA[i1] * v1 + cA[i2] * v2, pB = cB[i1] * v1 + cB[i2] * v2;
      const float aLo = pA - eA, aHi = pA + eA, bLo = pB - eB, bHi = pB + eB;
      if (bHi < aLo || aHi < bLo) return 0;
      const float limit = best * best * l2;  // an overlap o wins when o / length < best
      const bool up = (bHi <= aHi || bLo <= aLo) && (bHi - aLo) * (bHi - aLo) < limit;
      const bool down = (bHi >= aHi || bLo >= aLo) && (aHi - bLo) * (aHi - bLo) < limit;
      if (!up && !down) continue;
      const float len = sqrtf(l2);
      if (!axis(aLo / len, aHi / len, bLo / len, bHi / len, 2, i, j)) return 0;
    }
  }
  // Zero entries keep the sign of the side, as a negated axis has them.
  const float zero = side * 0.0f;
  float nrm[4] = {zero, zero, zero, 1.0f};
  if (kind == 0) {
    nrm[wi] = side;
  } else if (kind == 1) {
    for (int k = 0; k < 3; k++) nrm[k] = side * R[wi][k];
  } else if (kind == 2) {
    const float v1 = -R[wj][kLast[wi]], v2 = R[wj][kNext[wi]];
    const float len = sqrtf(v1 * v1 + v2 * v2);
    nrm[kNext[wi]] = side * (v1 / len);
    nrm[kLast[wi]] = side * (v2 / len);
  } else {
    nrm[0] = nrm[1] = 0.0f;
    nrm[2] = 1.0f;
  }
  const float* axesB[3] = {R[0], R[1], R[2]};
  // The vertex of B furthest along dir, and the signs that pick it in B's frame.
  auto vertexB = [&](float* p, const float* dir, float* sgn) {
    PutPoint(p, cB);
    for (int j = 0; j < 3; j++) {
      sgn[j] = Dot(axesB[j], dir) > 0.0f ? 1.0f : -1.0f;
      AddScaled(p, p, axesB[j], sgn[j] * hB[j]);
    }
  };
  auto vertexA = [&](float* p, const float* dir) {
    for (int k = 0; k < 3; k++) p[k] = dir[k] > 0.0f ? a->max[k] : a->min[k];
    p[3] = 1.0f;
  };
  if (flags & BCOLLFLAG_IMPACT) {
    float sgn[3];
    const float back[3] = {-nrm[0], -nrm[1], -nrm[2]};
    // The deepest corner of one box lies outside the other where it is the larger (a crate on a wide
    // floor): the point is taken into the box whose face won, where the two touch.
    if (kind == 0) {
      vertexB(c->impact, nrm, sgn);  // B's deepest corner in A
      for (int k = 0; k < 3; k++) c->impact[k] = fminf(fmaxf(c->impact[k], a->min[k]), a->max[k]);
    } else if (kind == 1) {
      vertexA(c->impact, back);  // A's deepest corner in B
      float d[4], t[3];
      Sub(d, c->impact, cB);
      bool outside = false;
      for (int j = 0; j < 3; j++) {
        const float u = Dot(d, axesB[j]);
        t[j] = fminf(fmaxf(u, -hB[j]), hB[j]);
        outside = outside || t[j] != u;
      }
      if (outside) {
        PutPoint(c->impact, cB);
        for (int j = 0; j < 3; j++) AddScaled(c->impact, c->impact, axesB[j], t[j]);
      }
    } else {
      _TBCollisionLine edgeA, edgeB;
      vertexA(edgeA.start, back);
      Copy4(edgeA.end, edgeA.start);
      edgeA.end[wi] = edgeA.start[wi] < cA[wi] ? a->max[wi] : a->min[wi];
      vertexB(edgeB.start, nrm, sgn);
      AddScaled(edgeB.end, edgeB.start, axesB[wj], -2.0f * sgn[wj] * hB[wj]);
      edgeB.end[3] = 1.0f;
      float pA[4], pB[4];
      bcSegmentSegmentClosestPoint(pA, pB, &edgeA, &edgeB, 0.0f);
      Set4(c->impact, (pA[0] + pB[0]) * 0.5f, (pA[1] + pB[1]) * 0.5f, (pA[2] + pB[2]) * 0.5f, 1.0f);
    }
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, nrm);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->min));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = best;
  return 1;
}

}  // namespace bcol

int bcCollideAABoxBox(const _TBCollisionAABox* a, const _TBCollisionBox* b, const float*, const float*,
                      const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  TBMatrix R;
  QuatRows(R, b->orientation);
  return AABoxAgainstTurnedBox(a, b->position, b->halfSize, R, centreOfRotation, flags, collisionInfo);
}

// --- the other kinds' tests turned round (no turn is handed on) ---

int bcCollideAABoxPoint(const _TBCollisionAABox* a, const _TBCollisionPoint* b, const float* motion, const float*,
                        const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollidePointAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxLine(const _TBCollisionAABox* a, const _TBCollisionLine* b, const float* motion, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideLineAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxTriangle(const _TBCollisionAABox* a, const _TBCollisionTriangle* b, const float* motion,
                           const float*, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                           int maxCollisions) {
  return SwapRolesParts(a, b, a->min, bcCollideTriangleAABox, motion, nullptr, centreOfRotation, flags,
                        collisionInfo, maxCollisions, PartSide::TriangleIsB);
}

int bcCollideAABoxSphere(const _TBCollisionAABox* a, const _TBCollisionSphere* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAABoxPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->min, bcCollideSphereAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxAACone(const _TBCollisionAABox* a, const _TBCollisionAACone* b, const float* motion, const float*,
                         const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAAConeAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxCone(const _TBCollisionAABox* a, const _TBCollisionCone* b, const float* motion, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideConeAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxAACapsule(const _TBCollisionAABox* a, const _TBCollisionAACapsule* b, const float* motion,
                            const float*, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                            int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAACapsuleAABox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAABoxCapsule(const _TBCollisionAABox* a, const _TBCollisionCapsule* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideCapsuleAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAABoxAACylinder(const _TBCollisionAABox* a, const _TBCollisionAACylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideAACylinderAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAABoxCylinder(const _TBCollisionAABox* a, const _TBCollisionCylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->min, bcCollideCylinderAABox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}
