// The collision module's shared vocabulary: tuning constants, the body-type map, the operations on
// records, the rotations, reflections and projections the pair tests share, and the bounds of the
// plane and the two compound kinds.
#include "bCollision/collision.h"

#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// Gives the pair tests their common steps: copying, sorting and re-framing contact records,
// bouncing motions off a normal, reducing round bodies to axis lines, projecting shapes onto a
// direction and building boxes. The routines work on records and boxes the caller owns. A list's
// box is first taken at rest, then stretched by bcSweepBounds along the motion. bcTriListGetBounds
// reads the centre and radius that bcTriangleListSetBounds stores, so those must be set
// beforehand.
const float bcEpsilon = 0.002f;
// A tolerance of its own, not the square of bcEpsilon, which would be 0.000004.
// bcCollidePointLine2D compares it with a squared cross product.
const float bcSquaredEpsilon = 0.1f;
const float bcMinimumMotion = 0.0002f;
const float bcMinimumMotionInternal = 0.0001f;
const float bcMinimumSize = 0.00001f;
const TBVector defaultNormal = {0.0f, 0.0f, 1.0f, 1.0f};

_TBCollision bLastCollision[2];

// Indexed by body type, so the entries must stay in the order of that enum. An entry left out at
// the end still compiles, and its place is filled with zero.
const EBCollisionType bUniqueCollisionTypes[EBBODY_TYPES] = {
    EBCOLLISION_POINT,        EBCOLLISION_LINE,       EBCOLLISION_TRIANGLE,  EBCOLLISION_PLANE,
    EBCOLLISION_BOUNDEDPLANE, EBCOLLISION_MESH,       EBCOLLISION_AACYLINDER, EBCOLLISION_AACYLINDER,
    EBCOLLISION_CYLINDER,     EBCOLLISION_CYLINDER,   EBCOLLISION_AABOX,     EBCOLLISION_AABOX,
    EBCOLLISION_BOX,          EBCOLLISION_BOX,        EBCOLLISION_SPHERE,    EBCOLLISION_SPHERE,
    EBCOLLISION_AACAPSULE,    EBCOLLISION_AACAPSULE,  EBCOLLISION_CAPSULE,   EBCOLLISION_CAPSULE,
    EBCOLLISION_COMBINED,     EBCOLLISION_TRILIST,    EBCOLLISION_AACONE,    EBCOLLISION_AACONE,
    EBCOLLISION_CONE,         EBCOLLISION_CONE,       EBCOLLISION_USER,      EBCOLLISION_NONE,
    EBCOLLISION_ALWAYS,       EBCOLLISION_SPHERELIST,
};

int bcIsSolidBodyType(unsigned int type) {
  switch (type) {
    case EBBODY_AACYLINDER:
    case EBBODY_CYLINDER:
    case EBBODY_AABOX:
    case EBBODY_BOX:
    case EBBODY_SPHERE:
    case EBBODY_AACAPSULE:
    case EBBODY_CAPSULE:
    case EBBODY_AACONE:
    case EBBODY_CONE:
    case EBBODY_SPHERELIST:
      return 1;
    default:
      return 0;
  }
}

// --- Records ---

void bCopyCollision(_TBCollision* dest, const _TBCollision* src) { memcpy(dest, src, sizeof(_TBCollision)); }

// The ranges must not overlap, as memcpy does not allow it. The test on n also keeps a negative
// count from turning into a huge size_t.
void bCopyCollisions(_TBCollision* dest, const _TBCollision* src, int n) {
  if (n > 0) memcpy(dest, src, (size_t)n * sizeof(_TBCollision));
}

void bMoveCollisions(_TBCollision* dest, const _TBCollision* src, int n) {
  if (n > 0) memmove(dest, src, (size_t)n * sizeof(_TBCollision));
}

// Selection sort in place. Penetrations 1, 3, 2 with maxFirst become 3, 1, 2 and then 3, 2, 1. The
// penetration must have been filled in for the whole range; a count of 0 or 1 does nothing.
void bcOrderCollisions(_TBCollision* collisionInfo, int collisions, int maxFirst) {
  for (int i = 0; i < collisions - 1; i++) {
    int best = i;
    for (int j = i + 1; j < collisions; j++) {
      const float p = collisionInfo[j].penetration, b = collisionInfo[best].penetration;
      if (maxFirst ? p > b : p < b) best = j;
    }
    if (best != i) {
      _TBCollision temp;
      bCopyCollision(&temp, &collisionInfo[i]);
      bCopyCollision(&collisionInfo[i], &collisionInfo[best]);
      bCopyCollision(&collisionInfo[best], &temp);
    }
  }
}

void bTranslateCollisionInfo(const TBMatrix mNodeToWorld, int flags, _TBCollision* collisionInfo, int start, int n) {
  for (int i = start; i < start + n; i++) {
    _TBCollision* c = &collisionInfo[i];
    if (flags & BCOLLFLAG_IMPACT) {
      // The fourth component must be 1 for the matrix's translation to act on the point. The
      // normal is a direction and goes through the 3x3 part alone.
      c->impact[3] = 1.0f;
      bmGCMatMultiplyVector(mNodeToWorld, c->impact);
    }
    if (flags & BCOLLFLAG_NORMAL) bmGCMatMultiply33Vector(mNodeToWorld, c->normal);
    if (flags & BCOLLFLAG_POSITION) {
      c->position[3] = 1.0f;
      bmGCMatMultiplyVector(mNodeToWorld, c->position);
    }
  }
}

// --- Rotations, reflections, axes ---

void bcRotateAroundPointByQuat(float* dest, const float* src, const float* point, const float* rot) {
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, rot);
  bcRotateAroundPointByMat(dest, src, point, m);
}

// The offset from the pivot is taken before dest is written, so dest may be the same array as src.
void bcRotateAroundPointByMat(float* dest, const float* src, const float* point, const TBMatrix rot) {
  const float rel[3] = {src[0] - point[0], src[1] - point[1], src[2] - point[2]};
  float turned[4];
  bmGCMatMultiply33Vector2(turned, rot, rel);
  dest[0] = turned[0] + point[0];
  dest[1] = turned[1] + point[1];
  dest[2] = turned[2] + point[2];
}

// A distance of exactly 0 counts as the positive side. So a segment coming down from 3 to 0
// reports nothing, while one going from -1 to 0 does cross. point is left unwritten when the
// result is 0.
int bcIntersectLinePlane(float* point, const _TBCollisionPlane* plane, const float* start, const float* end) {
  const float s = Dot(plane->normal, start) - plane->normal[3];
  const float e = Dot(plane->normal, end) - plane->normal[3];
  if ((s < 0.0f) == (e < 0.0f)) return 0;
  const float as = fabsf(s), ae = fabsf(e);
  // Weights each end by the other's distance: s = 3 and e = -1 give (start + 3 end) / 4. The
  // divisor cannot be zero, since one of the distances is below zero here.
  for (int k = 0; k < 3; k++) point[k] = (start[k] * ae + end[k] * as) / (as + ae);
  return 1;
}

void bcReflectImpact(float* dest, const float* end, const float* impact, const float* normal,
                     float coefficientOfRestitution) {
  const float v[3] = {end[0] - impact[0], end[1] - impact[1], end[2] - impact[2]};
  const float vn = Dot(v, normal);
  const float k = vn < 0.0f ? (1.0f + coefficientOfRestitution) * vn : 0.0f;
  for (int i = 0; i < 3; i++) dest[i] = v[i] - k * normal[i];
}

void bcReflectVelocity(float* velocity, const float* normal, float coefficientOfRestitution) {
  const float vn = Dot(velocity, normal);
  if (vn >= 0.0f) return;
  AddScaled(velocity, velocity, normal, -(1.0f + coefficientOfRestitution) * vn);
}

/// The local +Y axis of an orientation, found as the direction of "straight up" turned by it.
static void AxisOfOrientation(float* dir, const float* orientation) {
  static const TBVector up = {0.0f, 1.0f, 0.0f, 1.0f};
  TBQuaternion q0, q;
  bmVanillaDirectionToQuat(q0, up, 0.0f);
  bmVanillaQuatMultiply(q, q0, orientation);
  bmVanillaQuatToDirection(dir, q, nullptr);
}

// adjust pulls both ends in by that many radii: radius 1, height 4 and adjust 1 run from 1 to 3
// along the axis. Once 2 * adjust * radius exceeds the height, start lies beyond end.
static void AxisLine(_TBCollisionLine* line, const float* base, const float* orientation, float radius, float height,
                     float adjust) {
  TBVector dir;
  AxisOfOrientation(dir, orientation);
  const float k = adjust * radius;
  AddScaled(line->start, base, dir, k);
  AddScaled(line->end, base, dir, height - k);
  line->start[3] = line->end[3] = 1.0f;
}

void bcLineFromCylinder(_TBCollisionLine* line, const _TBCollisionCylinder* cylinder, float adjust) {
  AxisLine(line, cylinder->base, cylinder->orientation, cylinder->radius, cylinder->height, adjust);
}

void bcLineFromCone(_TBCollisionLine* line, const _TBCollisionCone* cone, float adjust) {
  AxisLine(line, cone->base, cone->orientation, cone->radius, cone->height, adjust);
}

void bcLineFromCapsule(_TBCollisionLine* line, const _TBCollisionCapsule* capsule) {
  TBVector up;
  bmVanillaQuatToUpVector(up, capsule->orientation);
  Copy4(line->start, capsule->base);
  AddScaled(line->end, capsule->base, up, capsule->height);
  line->end[3] = capsule->base[3];
}

// --- Projections ---

void bProjectAABoxOntoVector(float* min, float* max, const _TBCollisionAABox* box, const float* v) {
  float c[3], h[3];
  for (int k = 0; k < 3; k++) {
    c[k] = (box->min[k] + box->max[k]) * 0.5f;
    h[k] = box->max[k] - c[k];
  }
  bProjectAABoxOntoVector(min, max, v, h, c);
}

void bProjectAABoxOntoVector(float* min, float* max, const float* v, const float* halfSize, const float* centre) {
  const float s = Dot(centre, v);
  // The reach of the farthest corner along v, each half size taken with the sign that adds. Half
  // sizes (1, 2, 3) and v = (0.6, 0.8, 0) give 2.2.
  const float r = fabsf(halfSize[0] * v[0]) + fabsf(halfSize[1] * v[1]) + fabsf(halfSize[2] * v[2]);
  *min = s - r;
  *max = s + r;
}

void bProjectTriangleOntoVector(float* min, float* max, const _TBCollisionTriangle* triangle, const float* v) {
  const float d0 = Dot(triangle->verts[0], v), d1 = Dot(triangle->verts[1], v), d2 = Dot(triangle->verts[2], v);
  float lo = d0 > d1 ? d1 : d0, hi = d0 > d1 ? d0 : d1;
  if (d2 > hi)
    hi = d2;
  else if (d2 < lo)
    lo = d2;
  *min = lo;
  *max = hi;
}

// The axis runs along +y, so the far end's projection differs by height * v[1]. The radius is
// added unscaled, which fits a v of unit length.
void bProjectAACapsuleOntoVector(float* min, float* max, const _TBCollisionAACapsule* capsule, const float* v) {
  const float p0 = Dot(capsule->base, v), p1 = p0 + capsule->height * v[1];
  *min = (p1 > p0 ? p0 : p1) - capsule->radius;
  *max = (p1 > p0 ? p1 : p0) + capsule->radius;
}

// --- Bounds of the plane and the compound kinds ---

void bcSweepBounds(_TBCollisionAABox* bounds, const float* motion) {
  // Stretches the box on the side the motion heads for: x from 0 to 1 with a motion of -3 becomes
  // -3 to 1.
  if (!motion) return;
  for (int k = 0; k < 3; k++) {
    if (motion[k] >= 0.0f)
      bounds->max[k] += motion[k];
    else
      bounds->min[k] += motion[k];
  }
}

void bcPlaneGetBounds(const _TBCollisionPlane* plane, _TBCollisionAABox* bounds, const float*, const float*,
                      const float*) {
  Set4(bounds->min, -FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f);
  Set4(bounds->max, FLT_MAX, FLT_MAX, FLT_MAX, 1.0f);
  if (plane->normal[0] != 0.0f || plane->normal[2] != 0.0f) return;
  // The solid half-space n . p <= d lies below y = d for a plane facing up, above y = -d for one facing
  // down; only the open side may be cut.
  if (plane->normal[1] > 0.0f)
    bounds->max[1] = plane->normal[3];
  else if (plane->normal[1] < 0.0f)
    bounds->min[1] = -plane->normal[3];
}

void bcTriListGetBounds(const _TBCollisionTriangleList* triList, _TBCollisionAABox* bounds, const float* motion,
                        const float*, const float*) {
  CubeAround(bounds, triList->centreOfMass, triList->boundingRadius);
  bcSweepBounds(bounds, motion);
}

void bcSphereListGetStaticBounds(const _TBCollisionSphereList* sphereList, _TBCollisionAABox* bounds) {
  if (sphereList->noof <= 0 || !sphereList->list) {
    CubeAround(bounds, bIdentityVector, 0.0f);
    return;
  }
  const _TBCollisionSphere* spheres = sphereList->list;
  CubeAround(bounds, spheres[0].centre, spheres[0].radius);
  for (int i = 1; i < sphereList->noof; i++) {
    _TBCollisionAABox one;
    CubeAround(&one, spheres[i].centre, spheres[i].radius);
    Widen(bounds, one.min);
    Widen(bounds, one.max);
  }
}

void bcSphereListGetBounds(const _TBCollisionSphereList* sphereList, _TBCollisionAABox* bounds, const float* motion,
                           const float*, const float*) {
  bcSphereListGetStaticBounds(sphereList, bounds);
  bcSweepBounds(bounds, motion);
}

// Must be run again after the triangles change. The centre is the plain average of the corners,
// with no weight for area, and a corner shared by several triangles counts once for each. An empty
// list ends with radius 0 at the origin.
void bcTriangleListSetBounds(_TBCollisionTriangleList* triList) {
  Set4(triList->centreOfMass, 0.0f, 0.0f, 0.0f, 1.0f);
  triList->boundingRadius = 0.0f;
  if (triList->noof <= 0 || !triList->list) return;
  const _TBCollisionTriangle* tris = triList->list;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < triList->noof; i++)
    for (int v = 0; v < 3; v++)
      for (int k = 0; k < 3; k++) sum[k] += tris[i].verts[v][k];
  const float n = 3.0f * (float)triList->noof;
  for (int k = 0; k < 3; k++) triList->centreOfMass[k] = sum[k] / n;
  float largest = 0.0f;
  for (int i = 0; i < triList->noof; i++)
    for (int v = 0; v < 3; v++) {
      const float d = bmVanillaVectorSquaredDistance(triList->centreOfMass, tris[i].verts[v]);
      if (d > largest) largest = d;
    }
  triList->boundingRadius = sqrtf(largest);
}
