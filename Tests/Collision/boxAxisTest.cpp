// The oriented box pair tests decide the best of the fifteen separating axes three axes at a time.
// Here they are checked against the plain axis-by-axis scan they are built to match, kept below as it
// stood: on seeded random pairs (turned at random, by quarter turns, about one axis, flat and coincident
// boxes) and on the cases where ties and axes of no length decide, every record must match bytewise.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "bCollision/collAABox.h"
#include "bCollision/collBox.h"
#include "bCollision/collLine.h"
#include "pairHarness.h"

namespace {

// --- the axis-by-axis scan, as the box tests first ran it ---
namespace scan {

typedef float Matrix[4][4];

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void PutPoint(float* d, const float* s) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
  d[3] = 1.0f;
}
// Leaves d[3] alone, so callers set it themselves. d may be the same array as a, which is how
// corners are built up one axis at a time.
void AddScaled(float* d, const float* a, const float* b, float s) {
  for (int k = 0; k < 3; k++) d[k] = a[k] + b[k] * s;
}

// Row j is the direction the box's own axis j points in. With q = (0, 0, 0.7071, 0.7071), wz is 1
// and row 0 becomes about (0, -1, 0). Only the upper 3 by 3 part is written, and q is not
// normalised, so a length error carries into the rows.
void QuatRows(Matrix dest, const float* q) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float x2 = x + x, y2 = y + y, z2 = z + z;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  dest[0][0] = 1.0f - (yy + zz), dest[0][1] = xy - wz, dest[0][2] = xz + wy;
  dest[1][0] = xy + wz, dest[1][1] = 1.0f - (xx + zz), dest[1][2] = yz - wx;
  dest[2][0] = xz - wy, dest[2][1] = yz + wx, dest[2][2] = 1.0f - (xx + yy);
}

// Tests the three axes of a, the three rows of R, then their nine cross products, and returns 0 at
// the first that separates the boxes. Otherwise it keeps the shallowest overlap and writes the
// fields asked for. The order matters: a later axis must be strictly shallower to win, so ties go
// to the earlier one.
int UprightAgainstTurned(const _TBCollisionAABox* a, const float* cB, const float* hB, const Matrix R,
                         const float* centreOfRotation, int flags, _TBCollision* c) {
  c->flags = 0;
  float cA[4], hA[3], absR[3][3];
  // The half size is taken from the rounded centre, not as half the difference of the corners.
  // Results are compared byte by byte, so even an equivalent formula could break the match in the
  // last bit.
  for (int k = 0; k < 3; k++) cA[k] = (a->min[k] + a->max[k]) * 0.5f;
  cA[3] = 1.0f;
  for (int k = 0; k < 3; k++) hA[k] = a->max[k] - cA[k];
  for (int j = 0; j < 3; j++)
    for (int k = 0; k < 3; k++) absR[j][k] = fabsf(R[j][k]);
  float best = FLT_MAX, side = 1.0f;
  int kind = -1, wi = 0, wj = 0;
  auto axis = [&](float aLo, float aHi, float bLo, float bHi, int k, int i, int j) {
    // Touching intervals are not apart. In [-1, 1] against [1, 3] the boxes meet with depth 0, and
    // the pair is reported as a hit.
    if (bHi < aLo || aHi < bLo) return false;
    bool won = false;
    // bHi - aLo is how far a must move up the axis to clear b, and aHi - bLo how far down. An exit
    // is skipped when b sticks out of a on that side only. For a = [-1, 1] and b = [0.5, 3] just
    // the second is open, with depth 0.5 and side -1.
    if ((bHi <= aHi || bLo <= aLo) && bHi - aLo < best) {
      best = bHi - aLo;
      side = 1.0f;
      won = true;
    }
    // This compares against a best that the first exit may just have lowered, so equal depths keep
    // side = 1. Two identical intervals [-1, 1] give 2 both ways and stay with the positive
    // direction.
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
  for (int i = 0; i < 3; i++) {
    // The reach of b along axis i is the sum of its half sizes, each scaled by how far its row
    // leans that way. A unit cube an eighth turn about Y reaches 1.414 along x; centred at 1.9 it
    // starts at 0.486 and overlaps a unit cube at the origin by 0.514.
    const float eB = absR[0][i] * hB[0] + absR[1][i] * hB[1] + absR[2][i] * hB[2];
    if (!axis(a->min[i], a->max[i], cB[i] - eB, cB[i] + eB, 0, i, 0)) return 0;
  }
  for (int j = 0; j < 3; j++) {
    const float* b = R[j];
    const float pA = Dot(cA, b), eA = absR[j][0] * hA[0] + absR[j][1] * hA[1] + absR[j][2] * hA[2];
    const float pB = Dot(cB, b);
    if (!axis(pA - eA, pA + eA, pB - hB[j], pB + hB[j], 1, j, 0)) return 0;
  }
  static const int kNext[3] = {1, 2, 0}, kLast[3] = {2, 0, 1};
  for (int i = 0; i < 3; i++) {
    const int i1 = kNext[i], i2 = kLast[i];
    for (int j = 0; j < 3; j++) {
      const float* b = R[j];
      // The cross product of unit axis i with b has no component along i, so two numbers describe
      // it and the projections below need two terms each. For i = 0 it is (0, -b[2], b[1]). It is
      // not yet of unit length.
      const float v1 = -b[i2], v2 = b[i1];
      if (v1 == 0.0f && v2 == 0.0f) continue;
      const float l2 = v1 * v1 + v2 * v2;
      // Components that are not zero can still have squares that underflow to zero. The divisions
      // by the length further down rely on such axes being skipped here, as NaN is too.
      if (!(l2 > 0.0f)) continue;
      const int j1 = kNext[j], j2 = kLast[j];
      const float eA = fabsf(v1) * hA[i1] + fabsf(v2) * hA[i2];
      // Row j itself adds nothing along this axis. The other two rows project by the size of each
      // other's component i, which is why j1 and j2 appear crossed over.
      const float eB = absR[j2][i] * hB[j1] + absR[j1][i] * hB[j2];
      const float pA = cA[i1] * v1 + cA[i2] * v2, pB = cB[i1] * v1 + cB[i2] * v2;
      const float aLo = pA - eA, aHi = pA + eA, bLo = pB - eB, bHi = pB + eB;
      // Whether two intervals are apart does not depend on the length of the axis, so this needs
      // no square root.
      if (bHi < aLo || aHi < bLo) return 0;
      // Depths here are too large or small by the axis length, so their squares are compared with
      // best squared times l2. The square root is then taken only for axes that may win.
      const float limit = best * best * l2;
      const bool up = (bHi <= aHi || bLo <= aLo) && (bHi - aLo) * (bHi - aLo) < limit;
      const bool down = (bHi >= aHi || bLo >= aLo) && (aHi - bLo) * (aHi - bLo) < limit;
      if (!up && !down) continue;
      const float len = sqrtf(l2);
      // The divided intervals decide again, and rounding can make them disagree with the squared
      // test above. The win and the recorded depth come from this call, so both tests are needed
      // to reproduce the same choice.
      if (!axis(aLo / len, aHi / len, bLo / len, bHi / len, 2, i, j)) return 0;
    }
  }
  // Carries the sign of side into the components that are zero. With side = -1 they are -0.0,
  // which equals 0.0 as a number but differs in the byte comparison.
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
    // Reached only when no depth was below FLT_MAX, as with NaN input. For ordered intervals at
    // least one of the two exits is open.
    nrm[0] = nrm[1] = 0.0f;
    nrm[2] = 1.0f;
  }
  // Finds the corner of b farthest along dir. A row at right angles to dir counts as negative,
  // which fixes the corner when several are equally far. The signs are handed back so that the
  // edge case can step to the other end of an edge.
  auto vertexB = [&](float* p, const float* dir, float* sgn) {
    PutPoint(p, cB);
    for (int j = 0; j < 3; j++) {
      sgn[j] = Dot(R[j], dir) > 0.0f ? 1.0f : -1.0f;
      AddScaled(p, p, R[j], sgn[j] * hB[j]);
    }
  };
  auto vertexA = [&](float* p, const float* dir) {
    for (int k = 0; k < 3; k++) p[k] = dir[k] > 0.0f ? a->max[k] : a->min[k];
    p[3] = 1.0f;
  };
  if (flags & BCOLLFLAG_IMPACT) {
    float sgn[3];
    const float back[3] = {-nrm[0], -nrm[1], -nrm[2]};
    // The normal is the way a has to move, so b's deepest corner is the one farthest along it, and
    // a's deepest corner the one farthest against it.
    if (kind == 0) {
      vertexB(c->impact, nrm, sgn);
      for (int k = 0; k < 3; k++) c->impact[k] = fminf(fmaxf(c->impact[k], a->min[k]), a->max[k]);
    } else if (kind == 1) {
      vertexA(c->impact, back);
      float d[3], t[3];
      bool outside = false;
      for (int k = 0; k < 3; k++) d[k] = c->impact[k] - cB[k];
      for (int j = 0; j < 3; j++) {
        const float u = Dot(d, R[j]);
        t[j] = fminf(fmaxf(u, -hB[j]), hB[j]);
        outside = outside || t[j] != u;
      }
      // The point is rebuilt from b's axes only when clamping changed it. Rebuilding a point
      // already inside b would alter its last bits for nothing.
      if (outside) {
        PutPoint(c->impact, cB);
        for (int j = 0; j < 3; j++) AddScaled(c->impact, c->impact, R[j], t[j]);
      }
    } else {
      _TBCollisionLine edgeA, edgeB;
      vertexA(edgeA.start, back);
      memcpy(edgeA.end, edgeA.start, sizeof edgeA.end);
      // Makes the edge of a that is parallel to axis wi: the end differs from the start only
      // there, on the opposite side of the box.
      edgeA.end[wi] = edgeA.start[wi] < cA[wi] ? a->max[wi] : a->min[wi];
      vertexB(edgeB.start, nrm, sgn);
      // Going back twice the half size along row wj leads from the deepest corner to the other end
      // of its edge. The impact is then halfway between the closest points of the two edges.
      AddScaled(edgeB.end, edgeB.start, R[wj], -2.0f * sgn[wj] * hB[wj]);
      edgeB.end[3] = 1.0f;
      float pA[4], pB[4];
      bcSegmentSegmentClosestPoint(pA, pB, &edgeA, &edgeB, 0.0f);
      for (int k = 0; k < 3; k++) c->impact[k] = (pA[k] + pB[k]) * 0.5f;
      c->impact[3] = 1.0f;
    }
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) memcpy(c->normal, nrm, sizeof nrm);
  // Without a centre of rotation the position falls back to the low corner of a. BoxBox passes
  // none and replaces the value afterwards.
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, centreOfRotation ? centreOfRotation : a->min);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = best;
  return 1;
}

int UprightBox(const _TBCollisionAABox* a, const _TBCollisionBox* b, const float* centreOfRotation, int flags,
               _TBCollision* out, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  Matrix R;
  QuatRows(R, b->orientation);
  return UprightAgainstTurned(a, b->position, b->halfSize, R, centreOfRotation, flags, out);
}

// Takes a vector from the box's own axes to the world as a sum of rows. The inputs are copied
// first because v is overwritten in place, and the brackets fix the order of the additions and so
// the rounding.
void Turn33(const Matrix R, float* v) {
  const float x = v[0], y = v[1], z = v[2];
  v[0] = (x * R[0][0] + y * R[1][0]) + z * R[2][0];
  v[1] = (x * R[0][1] + y * R[1][1]) + z * R[2][1];
  v[2] = (x * R[0][2] + y * R[1][2]) + z * R[2][2];
}

// Solves the pair in a's own frame, where a is upright, then turns the results back to the world.
// Motion and rotation matter only by being passed or not: their values are never read, so even a
// zero motion counts as moving.
int BoxBox(const _TBCollisionBox* a, const _TBCollisionBox* b, const float* motion, const float* rotation,
           const float* centreOfRotation, int flags, _TBCollision* out, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  out[0].flags = 0;
  const bool moving = motion || rotation;
  float d[4];
  for (int k = 0; k < 3; k++) d[k] = b->position[k] - a->position[k];
  const float reach = sqrtf(Dot(a->halfSize, a->halfSize)) + sqrtf(Dot(b->halfSize, b->halfSize));
  // Boxes whose enclosing spheres are apart cannot meet. Two unit cubes 2 apart have a reach of
  // 3.46, so 4 against 12 goes on to the axes.
  if (Dot(d, d) > reach * reach) return 0;
  _TBCollisionAABox box;
  for (int k = 0; k < 3; k++) {
    // Subtracting from zero gives 0.0 for a flat side, where negating the half size would give
    // -0.0.
    box.min[k] = 0.0f - a->halfSize[k];
    box.max[k] = 0.0f + a->halfSize[k];
  }
  box.min[3] = box.max[3] = 1.0f;
  Matrix RA, local;
  QuatRows(RA, a->orientation);
  float centre[4];
  for (int k = 0; k < 3; k++) centre[k] = Dot(d, RA[k]);
  centre[3] = 1.0f;
  const float* q1 = b->orientation;
  // The conjugate undoes a's turn, so row j of the resulting matrix is b's axis j measured along
  // a's axes. It is the inverse only at unit length; a length error in either orientation carries
  // through.
  const float q2[4] = {-a->orientation[0], -a->orientation[1], -a->orientation[2], a->orientation[3]};
  const float turn[4] = {q1[3] * q2[0] + q1[0] * q2[3] + q1[1] * q2[2] - q1[2] * q2[1],
                         q1[3] * q2[1] + q1[1] * q2[3] + q1[2] * q2[0] - q1[0] * q2[2],
                         q1[3] * q2[2] + q1[2] * q2[3] + q1[0] * q2[1] - q1[1] * q2[0],
                         q1[3] * q2[3] - (q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2])};
  QuatRows(local, turn);
  if (moving && (flags & BCOLLFLAG_BOOLEAN)) {
    _TBCollision scratch;
    memset((void*)&scratch, 0, sizeof scratch);
    scratch.impact[3] = scratch.normal[3] = scratch.position[3] = 1.0f;
    const int all = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION;
    // The contact goes to a scratch record and the detail flags are cleared, so a moving yes-or-no
    // query changes nothing in out[0] but its flags. A still pair with the same flag takes the
    // path below and does fill the fields asked for.
    if (UprightAgainstTurned(&box, centre, b->halfSize, local, nullptr, flags & ~(all | BCOLLFLAG_BOOLEAN), &scratch) <= 0)
      return 0;
    out[0].flags = BCOLLRESULT_ATSTART;
    return 1;
  }
  const int n = UprightAgainstTurned(&box, centre, b->halfSize, local, nullptr, flags, out);
  if (n <= 0) return 0;
  // Has to follow the call, which resets the flags to zero.
  if (moving) out[0].flags |= BCOLLRESULT_ATSTART;
  _TBCollision* c = out;
  if (flags & BCOLLFLAG_IMPACT) {
    // The impact is a point, so it is turned and then shifted by a's position. The normal is a
    // direction and is only turned.
    Turn33(RA, c->impact);
    for (int k = 0; k < 3; k++) c->impact[k] += a->position[k];
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    Turn33(RA, c->normal);
    c->normal[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, centreOfRotation ? centreOfRotation : a->position);
  return n;
}

}  // namespace scan

// --- pairs ---

void Quarter(float* q, int axis, int turns) {
  // Each pair is the sine and cosine of half the angle: one quarter turn is 90 degrees, so both
  // are those of 45. The mask wraps other counts, so 5 turns act as 1.
  static const float kHalf[4][2] = {{0.0f, 1.0f}, {0.70710678f, 0.70710678f}, {1.0f, 0.0f}, {0.70710678f, -0.70710678f}};
  q[0] = q[1] = q[2] = 0.0f;
  q[axis] = kHalf[turns & 3][0];
  q[3] = kHalf[turns & 3][1];
}

/// An orientation: unturned, quarter turns, a turn about one axis, at random, or a little off unit length.
void Orientation(pairharness::Rng& rng, float* q) {
  switch (rng.Below(6)) {
    case 0:
      Quarter(q, 0, 0);
      return;
    case 1:
      Quarter(q, rng.Below(3), rng.Below(4));
      return;
    case 2: {
      const float angle = rng.Range(-3.2f, 3.2f);
      q[0] = q[1] = q[2] = 0.0f;
      q[rng.Below(3)] = sinf(angle * 0.5f);
      q[3] = cosf(angle * 0.5f);
      return;
    }
    default: {
      float len = 0.0f;
      for (int k = 0; k < 4; k++) {
        q[k] = rng.Range(-1.0f, 1.0f);
        len += q[k] * q[k];
      }
      len = sqrtf(len);
      // A vector this short has no dependable direction to normalise, so the box is left unturned.
      if (len < 1e-3f) return Quarter(q, 0, 0);
      // One random orientation in four is made 0.1 percent too long, so the match is also checked
      // for matrices that are not quite rotations.
      const float scale = rng.Below(4) == 0 ? 1.001f : 1.0f;
      for (int k = 0; k < 4; k++) q[k] = q[k] / len * scale;
    }
  }
}

/// A box near `near` (or anywhere): flat or a cube now and then, sometimes on the same centre or the
/// same plane as `near`.
_TBCollisionBox RandomBox(pairharness::Rng& rng, const float* near) {
  _TBCollisionBox b;
  memset(&b, 0, sizeof b);
  const int shape = rng.Below(10), place = rng.Below(6);
  for (int k = 0; k < 3; k++) {
    b.position[k] = near ? near[k] + rng.Range(-1.5f, 1.5f) : rng.Range(-5.0f, 5.0f);
    // Shape 0 draws for each side separately, so a box may have anything from none to three sides
    // of zero. Shape 1 is a cube of half size 0.5, which makes equal depths likely.
    b.halfSize[k] = shape == 0 && rng.Below(3) == 0 ? 0.0f : shape == 1 ? 0.5f : rng.Range(0.05f, 1.5f);
  }
  if (near && place == 0) memcpy(b.position, near, 3 * sizeof(float));
  if (near && place == 1) b.position[rng.Below(3)] = near[rng.Below(3)];
  b.position[3] = 1.0f;
  Orientation(rng, b.orientation);
  return b;
}

// Keeps the position and half sizes but drops the orientation, so the upright test generally sees
// a different pair from the box test.
_TBCollisionAABox Upright(const _TBCollisionBox& b) {
  _TBCollisionAABox a;
  for (int k = 0; k < 3; k++) {
    a.min[k] = b.position[k] - b.halfSize[k];
    a.max[k] = b.position[k] + b.halfSize[k];
  }
  a.min[3] = a.max[3] = 1.0f;
  return a;
}

// The sets ask for everything, single fields and nothing, since a field not asked for must stay
// unwritten. The last joins the yes-or-no flag with all the details, which still and moving pairs
// treat differently.
const int kFlagSets[] = {
    BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION,
    BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION,
    BCOLLFLAG_NORMAL | BCOLLFLAG_RAWNORMAL,
    BCOLLFLAG_IMPACT,
    BCOLLFLAG_BOOLEAN,
    0,
    BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION | BCOLLFLAG_BOOLEAN,
};

/// Both pair tests of `a` and `b` against the scan, records compared bytewise (each array filled with
/// a pattern first, so that a field written by one and not the other shows).
void ExpectSameAsScan(const _TBCollisionBox& a, const _TBCollisionBox& b, int flags, const float* motion,
                      const float* centre, const char* what) {
  // Room for two records is offered though the scan fills at most one, so comparing both arrays
  // also shows a write to the second.
  _TBCollision got[2], want[2];
  memset((void*)got, 0xA5, sizeof got);
  memset((void*)want, 0xA5, sizeof want);
  const int n = bcCollideBoxBox(&a, &b, motion, nullptr, centre, flags, got, 2);
  const int m = scan::BoxBox(&a, &b, motion, nullptr, centre, flags, want, 2);
  ASSERT_EQ(n, m) << what << ": box against box, flags " << flags;
  ASSERT_EQ(memcmp(got, want, sizeof got), 0) << what << ": box against box, flags " << flags;
  const _TBCollisionAABox upright = Upright(a);
  memset((void*)got, 0xA5, sizeof got);
  memset((void*)want, 0xA5, sizeof want);
  // The upright test is run without motion even when the box test above had one.
  const int u = bcCollideAABoxBox(&upright, &b, nullptr, nullptr, centre, flags, got, 2);
  const int v = scan::UprightBox(&upright, &b, centre, flags, want, 2);
  ASSERT_EQ(u, v) << what << ": upright box against box, flags " << flags;
  ASSERT_EQ(memcmp(got, want, sizeof got), 0) << what << ": upright box against box, flags " << flags;
}

TEST(BoxAxes, RandomPairsMatchTheScan) {
  // A fixed seed gives the same pairs on every run, so the pair number in a failure leads back to
  // the same boxes.
  pairharness::Rng rng(4242);
  int hits = 0;
  for (int i = 0; i < 60000; i++) {
    const _TBCollisionBox a = RandomBox(rng, nullptr), b = RandomBox(rng, a.position);
    const int flags = kFlagSets[rng.Below((int)(sizeof kFlagSets / sizeof *kFlagSets))];
    const float motion[4] = {rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1), 1.0f};
    const float centre[4] = {rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1), 1.0f};
    // One third of the pairs are still, one third move and one third have a centre of rotation;
    // motion and centre are never passed together.
    const int how = rng.Below(3);
    ExpectSameAsScan(a, b, flags, how == 1 ? motion : nullptr, how == 2 ? centre : nullptr, "random pair");
    // A fatal assertion leaves only the helper it fails in, so the loop has to look for it and
    // stop by itself.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "pair " << i;
      return;
    }
    _TBCollision r[1];
    // Counts overlaps with a plain still query, apart from the flags and motion drawn above. Too
    // few or too many would mean the generator no longer exercises both the early exits and the
    // contact code.
    hits += bcCollideBoxBox(&a, &b, nullptr, nullptr, nullptr, 0, r, 1);
  }
  // Both outcomes are well represented.
  EXPECT_GT(hits, 10000);
  EXPECT_LT(hits, 50000);
}

_TBCollisionBox Make(float x, float y, float z, float hx, float hy, float hz, const float* q) {
  _TBCollisionBox b;
  memset(&b, 0, sizeof b);
  b.position[0] = x, b.position[1] = y, b.position[2] = z, b.position[3] = 1.0f;
  b.halfSize[0] = hx, b.halfSize[1] = hy, b.halfSize[2] = hz;
  memcpy(b.orientation, q, sizeof b.orientation);
  return b;
}

TEST(BoxAxes, TiesAndAxesOfNoLengthMatchTheScan) {
  float none[4], quarterY[4], halfZ[4], eighthY[4];
  Quarter(none, 0, 0);
  Quarter(quarterY, 1, 1);
  Quarter(halfZ, 2, 2);
  eighthY[0] = eighthY[2] = 0.0f, eighthY[1] = 0.38268343f, eighthY[3] = 0.92387953f;
  // Found by the random pairs: coincident centres where an edge axis's quick test and its measured
  // overlap disagree on the best.
  const float tiltA[4] = {0.0f, 0.0f, -0x1.e0a3bp-1f, 0x1.60df62p-2f}, tiltB[4] = {-0x1.1c1964p-2f, 0.0f, 0.0f, 0x1.ebe67ap-1f};
  // Hexadecimal floats state the exact bits. These cases hang on rounding, and a shortened decimal
  // could lose them.
  const float tiltC[4] = {0.0f, -0x1.871798p-3f, 0.0f, 0x1.f693eap-1f};
  const struct {
    const char* what;
    _TBCollisionBox a, b;
  } kCases[] = {
      {"the same box twice", Make(0, 0, 0, 1, 1, 1, none), Make(0, 0, 0, 1, 1, 1, none)},
      {"a cube inside a cube, a quarter turn apart", Make(0, 0, 0, 2, 2, 2, none), Make(0, 0, 0, 1, 1, 1, quarterY)},
      {"half a turn, touching faces", Make(0, 0, 0, 1, 1, 1, none), Make(2, 0, 0, 1, 1, 1, halfZ)},
      {"an eighth turn, overlapping on x", Make(0, 0, 0, 1, 1, 1, none), Make(1.9f, 0, 0, 1, 1, 1, eighthY)},
      {"a flat box through a cube", Make(0, 0, 0, 1, 1, 1, quarterY), Make(0.5f, 0, 0, 2, 0, 2, eighthY)},
      {"two boxes of no size on one point", Make(1, 1, 1, 0, 0, 0, none), Make(1, 1, 1, 0, 0, 0, eighthY)},
      {"an edge axis turned away by its quick test",
       Make(-0x1.8ecf74p+1f, -0x1.52b5cp-2f, -0x1.90ffap-2f, 0x1.e19f14p-5f, 0x1.b8fc3p-3f, 0x1.301056p-1f, tiltA),
       Make(-0x1.8ecf74p+1f, -0x1.52b5cp-2f, -0x1.90ffap-2f, 0x1.208284p-1f, 0x1.660362p-1f, 0x1.39ec62p-1f, tiltB)},
      {"a flat box on the centre of another",
       Make(-0x1.047f1ap+2f, -0x1.fe7af8p+0f, -0x1.7d7c3cp+1f, 0x1.84ad36p-1f, 0.0f, 0x1.e2487p-2f, none),
       Make(-0x1.047f1ap+2f, -0x1.fe7af8p+0f, -0x1.7d7c3cp+1f, 0x1.a1eb46p-2f, 0x1.5765c6p-3f, 0x1.78967p-1f, tiltC)},
  };
  const float motion[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (const auto& t : kCases)
    for (int flags : kFlagSets) {
      ExpectSameAsScan(t.a, t.b, flags, nullptr, nullptr, t.what);
      // Swapping the boxes changes whose faces are tried first, and so which axis wins a tie. This
      // order also runs with a motion, which covers the moving path. A failing case does not stop
      // the loop, so every mismatch is reported.
      ExpectSameAsScan(t.b, t.a, flags, motion, nullptr, t.what);
    }
}

}  // namespace
