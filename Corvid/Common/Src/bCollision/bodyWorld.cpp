// World collision geometry: each body's world-space copy of its geometry's primitive, brought to the
// body's place, the world box it yields, and attaching and detaching a body's geometry (which also
// sets up the body's collision node).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bCollision/simulationContact.h"
#include "bodyInternal.h"
#include "colLanes.h"
#include "colTestInternal.h"

using namespace bcol;
using namespace bbody;

namespace {

void* Alloc(unsigned int size) { return bkHeapAlloc(size, "File", 0, 0x2009); }

bool IsAxisAligned(EBBodyType t) {
  switch (t) {
    case EBBODY_AACYLINDER: case EBBODY_AACYLINDER_SHELL: case EBBODY_AABOX: case EBBODY_AABOX_SHELL:
    case EBBODY_AACAPSULE: case EBBODY_AACAPSULE_SHELL: case EBBODY_AACONE: case EBBODY_AACONE_SHELL:
      return true;
    default:
      return false;
  }
}

bool IsOriented(EBBodyType t) {
  switch (t) {
    case EBBODY_CYLINDER: case EBBODY_CYLINDER_SHELL: case EBBODY_BOX: case EBBODY_BOX_SHELL: case EBBODY_CAPSULE:
    case EBBODY_CAPSULE_SHELL: case EBBODY_CONE: case EBBODY_CONE_SHELL:
      return true;
    default:
      return false;
  }
}

/// Types whose copy is one fixed-size primitive block.
bool IsPlainCopy(EBBodyType t) {
  return t == EBBODY_POINT || t == EBBODY_LINE || t == EBBODY_TRIANGLE || t == EBBODY_PLANE || t == EBBODY_SPHERE ||
         t == EBBODY_SPHERE_SHELL || IsAxisAligned(t) || IsOriented(t);
}

bool SharesPrimitive(EBBodyType t) {
  return t == EBBODY_BOUNDEDPLANE || t == EBBODY_TRIANGLELIST || t == EBBODY_USER;
}

void Transform(TBMatrix M, const float* p, const float* q) {
  TBMatrix R;
  bmVanillaQuatToMatrix(R, q);
  bmVanillaMatTransOr(M, p[0], p[1], p[2], R);
}

// Four floats in the lanes of one register: PlaceBox works out its sums lane by lane, each lane with the
// operations (in the order) the scalar forms give, so that the bits are the same.
using blanes::Lanes;
using blanes::LaneBits;
using blanes::Load;
using blanes::Splat;
using blanes::Store;
using blanes::WithUnitW;
/// v with w in its w lane.
inline Lanes WithW(Lanes v, float w) {
#if defined(__SSE2__)
  const __m128 x = (__m128)v, high = _mm_shuffle_ps(x, _mm_set_ss(w), _MM_SHUFFLE(0, 0, 2, 2));  // z z w w
  return (Lanes)_mm_shuffle_ps(x, high, _MM_SHUFFLE(2, 0, 1, 0));
#else
  v[3] = w;
  return v;
#endif
}
/// |v| in every lane, as fabsf gives it (the sign bit cleared).
inline Lanes Abs(Lanes v) { return (Lanes)((LaneBits)v & LaneBits{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}); }
/// (v[I], v[J], v[K], v[L]).
template <int I, int J, int K, int L>
inline Lanes Pick(Lanes v) {
#if defined(__SSE2__)
  return (Lanes)_mm_shuffle_ps((__m128)v, (__m128)v, _MM_SHUFFLE(L, K, J, I));
#else
  return Lanes{v[I], v[J], v[K], v[L]};
#endif
}
/// The rows of the turn matrix of q in lanes (w 0), as QuatRows forms them: each product, sum and
/// difference the same, worked out three at a time.
inline void TurnRows(Lanes rows[3], const float* q) {
#if defined(__SSE2__)
  const Lanes t = Load(q), t2 = t + t;                                         // x2 y2 z2
  const Lanes squares = t * t2;                                                // xx yy zz
  const Lanes cross = Pick<0, 0, 1, 3>(t) * Pick<1, 2, 2, 3>(t2);              // xy xz yz
  const Lanes spin = Pick<2, 1, 0, 3>(Splat(t[3]) * t2);                       // wz wy wx
  const Lanes plus = cross + spin, minus = cross - spin;
  const Lanes diagonal = Splat(1.0f) - (Pick<1, 0, 0, 3>(squares) + Pick<2, 2, 1, 3>(squares));
  const __m128 d = (__m128)diagonal, p = (__m128)plus, m = (__m128)minus;
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  // (d0 m0 p1) (p0 d1 m2) (m1 p2 d2)
  rows[0] = (Lanes)_mm_and_ps(_mm_shuffle_ps(_mm_unpacklo_ps(d, m), p, _MM_SHUFFLE(1, 1, 1, 0)), xyz);
  rows[1] = (Lanes)_mm_and_ps(_mm_shuffle_ps(_mm_unpacklo_ps(p, d), m, _MM_SHUFFLE(2, 2, 3, 0)), xyz);
  rows[2] = (Lanes)_mm_and_ps(_mm_shuffle_ps(_mm_shuffle_ps(m, p, _MM_SHUFFLE(2, 2, 1, 1)), d, _MM_SHUFFLE(2, 2, 2, 0)), xyz);
#else
  float R[3][4];
  QuatRows(R, q);
  R[0][3] = R[1][3] = R[2][3] = 0.0f;
  for (int k = 0; k < 3; k++) rows[k] = Load(R[k]);
#endif
}

inline LaneBits Differ(const float* a, const float* b) { return (LaneBits)Load(a) ^ (LaneBits)Load(b); }
/// Whether every lane is 0.
inline bool None(LaneBits d) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(_mm_cmpeq_epi32((__m128i)d, _mm_setzero_si128())) == 0xFFFF;
#else
  return (d[0] | d[1] | d[2] | d[3]) == 0;
#endif
}

/// The world copy of a body's own box (centre of mass at the centre of rotation) brought to position p
/// and orientation q, its world box made: the same operations as the general path below, in the same
/// order, with what depends on the turn alone (the turn matrix, the copy's orientation, the box's centre
/// turned, the half extents of its tight bounds) kept in the body's record and taken again while the
/// body, the box and its size keep their bits.
inline __attribute__((always_inline)) void PlaceBox(_TBBody* body, const _TBCollisionBox* box, _TBCollisionBox* world,
                                                   const float* pose, const float* turn, float radius) {
  // The pose as it comes, whatever the copy written below may share with it.
  const Lanes p = Load(pose);
  float q[4];
  memcpy(q, turn, sizeof(q));
  _TBBodyWorldBuild& r = body->worldBuild;
  if (!r.kept || !None(Differ(r.orientation, q) | Differ(r.boxOrientation, box->orientation) |
                       Differ(r.boxPosition, box->position) | Differ(r.halfSize, world->halfSize))) {
    r.kept = 0;
    // The turn matrix of q as bmVanillaQuatToMatrix forms it (the rows are the turned axes).
    Lanes R[3];
    TurnRows(R, q);
    const Lanes R0 = R[0], R1 = R[1], R2 = R[2];
    // bmGCMatMultiplyVector2's sums, up to the last term (the place, added below).
    const float* l = box->position;
    Store(r.turnedPosition, WithUnitW((Splat(l[0]) * R0 + Splat(l[1]) * R1) + Splat(l[2]) * R2));
    // bmVanillaQuatMultiply's sums: x, y and z in lanes, each ((w1 q + o w2) + o' q'') - o'' q' with
    // the components taken round in turn, and w alone.
    const float* b = box->orientation;
    const float w = b[3] * q[3] - (b[0] * q[0] + b[1] * q[1] + b[2] * q[2]);
    const Lanes o = Load(b), t = Load(q);
    const Lanes turned = WithW(((Splat(b[3]) * t + o * Splat(q[3])) + Pick<1, 2, 0, 3>(o) * Pick<2, 0, 1, 3>(t)) -
                                   Pick<2, 0, 1, 3>(o) * Pick<1, 2, 0, 3>(t),
                               w);
    Store(world->orientation, turned);
    Store(r.worldOrientation, turned);
    // The copy's turn matrix, kept for the face tests, and the tight bounds' half extents from it, as
    // bcBoxGetStaticExtent works them out from the inverse (its transpose, the same bits). An unturned
    // box in the body (the usual case) has the body's own orientation, whose matrix is R.
    Lanes A0 = R0, A1 = R1, A2 = R2;
    if (!None(Differ(r.worldOrientation, q))) {
      Lanes A[3];
      TurnRows(A, r.worldOrientation);
      A0 = A[0], A1 = A[1], A2 = A[2];
    }
    Store(r.axes[0], WithUnitW(A0));
    Store(r.axes[1], WithUnitW(A1));
    Store(r.axes[2], WithUnitW(A2));
    const float* h = world->halfSize;
    Store(r.extent, WithUnitW((Abs(A0) * Splat(h[0]) + Abs(A1) * Splat(h[1])) + Abs(A2) * Splat(h[2])));
    memcpy(r.orientation, q, sizeof(TBQuaternion));
    memcpy(r.boxOrientation, box->orientation, sizeof(TBQuaternion));
    memcpy(r.boxPosition, box->position, sizeof(TBVector));
    memcpy(r.halfSize, world->halfSize, sizeof(TBVector));
    r.kept = 1;
  } else {
    memcpy(world->orientation, r.worldOrientation, sizeof(TBQuaternion));
  }
  // The point's w is 1 as the matrix product takes it.
  const Lanes c = WithUnitW(Load(r.turnedPosition) + Splat(1.0f) * p);
  Store(world->position, c);
  if (body->flags & BBODYFLAG_HASBOUNDS) {
    // bcBoxStaticBoundsAt, in line.
    const Lanes e = Load(r.extent);
    Store(body->worldBoundingBox.min, WithUnitW(c - e));
    Store(body->worldBoundingBox.max, WithUnitW(c + e));
  } else {
    float at[4];
    Store(at, p);
    CubeAround(&body->worldBoundingBox, at, radius);
  }
  body->state &= ~BBODYSTATE_POSITIONCHANGED;
}

inline void Point(const TBMatrix M, float* v) {
  float t[4] = {v[0], v[1], v[2], 1.0f};
  bmGCMatMultiplyVector2(v, M, t);
  v[3] = 1.0f;
}

}  // namespace

_UBGeometryType bBodyCreateWorldCollisionGeometry(void* data, const _TBCollisionGeometry* g) {
  _UBGeometryType w;
  w.geometry = nullptr;
  if (!g) return w;
  const EBBodyType t = g->type;
  if (IsPlainCopy(t)) {
    w.geometry = data ? data : Alloc((unsigned int)bColSizeList[bUniqueCollisionTypes[t]]);
    if (!w.geometry) return w;
    if (!data) memset(w.geometry, 0, (size_t)bColSizeList[bUniqueCollisionTypes[t]]);
    float* first = (float*)w.geometry;
    if (t == EBBODY_TRIANGLE) {
      for (int i = 0; i < 3; i++) w.triangle->verts[i][3] = 1.0f;
      w.triangle->normal[3] = 1.0f;
    } else if (t == EBBODY_AABOX || t == EBBODY_AABOX_SHELL) {
      w.aabox->min[3] = w.aabox->max[3] = 1.0f;
    } else if (t == EBBODY_LINE) {
      w.line->start[3] = w.line->end[3] = 1.0f;
    } else if (t != EBBODY_PLANE) {
      first[3] = 1.0f;
    }
    return w;
  }
  if (SharesPrimitive(t)) {
    w.geometry = g->data.geometry;
    return w;
  }
  switch (t) {
    case EBBODY_MESH:
      w.geometry = data ? data : bkHeapAllocEx(sizeof(_TBCollisionMeshInstance), "File", 0, 0x2009, bGetCurrentGroup(), 0);
      if (w.geometry) memset(w.geometry, 0, sizeof(_TBCollisionMeshInstance));
      return w;
    case EBBODY_SPHERELIST: {
      const int n = g->data.sphereList ? g->data.sphereList->noof : 0;
      const unsigned int size = sizeof(_TBCollisionSphereList) + 8 + (unsigned int)n * sizeof(_TBCollisionSphere);
      w.geometry = data ? data : Alloc(size);
      if (!w.geometry) return w;
      w.sphereList->noof = n;
      // The spheres follow the header, 8 more bytes in so that their floats are aligned.
      _TBCollisionSphere* list = (_TBCollisionSphere*)((char*)w.geometry + sizeof(_TBCollisionSphereList) + 8);
      w.sphereList->list = list;
      for (int i = 0; i < n; i++) {
        list[i] = g->data.sphereList->list[i];
        list[i].centre[3] = 1.0f;
      }
      return w;
    }
    case EBBODY_COMBINED: {
      const int n = bCollisionGeometryChildren(g, nullptr, 0);
      _UBGeometryType* array = (_UBGeometryType*)Alloc((unsigned int)(n > 0 ? n : 1) * sizeof(_UBGeometryType));
      if (!array) return w;
      int i = 0;
      for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next, i++) {
        array[i] = bBodyCreateWorldCollisionGeometry(nullptr, c);
        if (!array[i].geometry && c->type != EBBODY_NONE && c->type != EBBODY_ALWAYS) {
          for (int k = 0; k < i; k++) {
            _TBCollisionGeometry* ck = g->head->next;
            for (int s = 0; s < k; s++) ck = ck->next;
            bBodyDeleteWorldCollisionGeometry(ck, array[k]);
          }
          bkHeapFree(array);
          return w;
        }
      }
      w.subGeometry = array;
      return w;
    }
    default:
      return w;
  }
}

int bBodyInitWorldCollisionGeometry(const _TBCollisionGeometry* g, _UBGeometryType w) {
  if (!g || !w.geometry || !g->data.geometry) return 1;
  const EBBodyType t = g->type;
  switch (t) {
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL:
      w.sphere->radius = g->data.sphere->radius;
      return 1;
    case EBBODY_BOX: case EBBODY_BOX_SHELL:
      Copy4(w.box->halfSize, g->data.box->halfSize);
      return 1;
    case EBBODY_PLANE:
      Copy4(w.plane->normal, g->data.plane->normal);
      return 1;
    case EBBODY_SPHERELIST:
      for (int i = 0; i < w.sphereList->noof && i < g->data.sphereList->noof; i++)
        w.sphereList->list[i].radius = g->data.sphereList->list[i].radius;
      return 1;
    case EBBODY_MESH:
      if (w.meshInstance->mesh) bcCollisionMeshInstanceDelete(w.meshInstance);
      return bcCollisionMeshInstanceCreate(w.meshInstance, g->data.mesh, bIdentityVector, bIdentityQuaternion) != nullptr;
    case EBBODY_COMBINED: {
      int i = 0, ok = 1;
      for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next, i++)
        ok &= bBodyInitWorldCollisionGeometry(c, w.subGeometry[i]);
      return ok;
    }
    default:
      if (IsAxisAligned(t) && t != EBBODY_AABOX && t != EBBODY_AABOX_SHELL) {
        w.aacylinder->radius = g->data.aacylinder->radius;
        w.aacylinder->height = g->data.aacylinder->height;
      } else if (IsOriented(t)) {
        w.cylinder->radius = g->data.cylinder->radius;
        w.cylinder->height = g->data.cylinder->height;
      }
      return 1;
  }
}

void bBodySetWorldCollisionGeometry(_TBBody* body, const _TBCollisionGeometry* g, _UBGeometryType w,
                                    const float* position, const float* orientation, const float* offsetIn,
                                    const float* angle) {
  if (!g || !g->data.geometry) return;
  const _TBCollisionGeometry* own = body->collision ? body->collision : g;
  float offsetBuf[4];
  const float* offset = offsetIn;
  bool centresDiffer = memcmp(own->centreOfMass, own->centreOfRotation, sizeof(TBVector)) != 0;
  if (centresDiffer) {
    for (int k = 0; k < 3; k++)
      offsetBuf[k] = own->centreOfMass[k] - own->centreOfRotation[k] + (offsetIn ? offsetIn[k] : 0.0f);
    offsetBuf[3] = 1.0f;
    offset = offsetBuf;
  }
  const EBBodyType t = g->type;
  if (g == body->collision && !offset && !angle && (t == EBBODY_BOX || t == EBBODY_BOX_SHELL) && w.geometry) {
    PlaceBox(body, g->data.box, w.box, position, orientation, own->boundingRadius);
    return;
  }
  TBMatrix M;
  Transform(M, position, orientation);
  if (offset && angle) {
    TBMatrix local, outer;
    memcpy(outer, M, sizeof(TBMatrix));
    Transform(local, offset, angle);
    bmGCMatMultiply44(M, outer, local);
  } else if (offset) {
    float t[4] = {offset[0], offset[1], offset[2], 1.0f}, p[4];
    bmGCMatMultiplyVector2(p, M, t);
    M[3][0] = p[0];
    M[3][1] = p[1];
    M[3][2] = p[2];
  }
  float o[4];
  if (angle)
    bmVanillaQuatMultiply(o, angle, orientation);
  else
    Copy4(o, orientation);

  const _UBGeometryType b = g->data;
  if (w.geometry) {
    switch (t) {
      case EBBODY_POINT:
        Copy4(w.point->position, b.point->position);
        Point(M, w.point->position);
        break;
      case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL:
        Copy4(w.sphere->centre, b.sphere->centre);
        Point(M, w.sphere->centre);
        break;
      case EBBODY_LINE:
        Copy4(w.line->start, b.line->start);
        Copy4(w.line->end, b.line->end);
        Point(M, w.line->start);
        Point(M, w.line->end);
        break;
      case EBBODY_TRIANGLE:
        for (int i = 0; i < 3; i++) {
          Copy4(w.triangle->verts[i], b.triangle->verts[i]);
          Point(M, w.triangle->verts[i]);
        }
        Apply33(w.triangle->normal, M, b.triangle->normal);
        break;
      case EBBODY_PLANE: {
        float n[4], nd[4];
        Apply33(n, M, b.plane->normal);
        const float d = b.plane->normal[3];
        const float p0[4] = {b.plane->normal[0] * d, b.plane->normal[1] * d, b.plane->normal[2] * d, 1};
        Apply33(nd, M, p0);
        for (int k = 0; k < 3; k++) nd[k] += position[k];
        Set4(w.plane->normal, n[0], n[1], n[2], Dot(n, nd));
        break;
      }
      case EBBODY_AABOX: case EBBODY_AABOX_SHELL:
        for (int k = 0; k < 3; k++) {
          const float s = position[k] + (offset ? offset[k] : 0.0f);
          w.aabox->min[k] = b.aabox->min[k] + s;
          w.aabox->max[k] = b.aabox->max[k] + s;
        }
        w.aabox->min[3] = w.aabox->max[3] = 1.0f;
        break;
      case EBBODY_MESH: {
        float p[4];
        Copy4(p, b.mesh->position);
        Point(M, p);
        bcCollisionMeshSetPosition(&w.meshInstance->header, p);
        float q[4];
        bmVanillaQuatMultiply(q, b.mesh->orientation, o);
        bcCollisionMeshSetOrientation(&w.meshInstance->header, q);
        break;
      }
      case EBBODY_SPHERELIST:
        for (int i = 0; i < w.sphereList->noof && i < b.sphereList->noof; i++) {
          Copy4(w.sphereList->list[i].centre, b.sphereList->list[i].centre);
          Point(M, w.sphereList->list[i].centre);
        }
        break;
      case EBBODY_COMBINED: {
        int i = 0;
        for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next, i++)
          bBodySetWorldCollisionGeometry(body, c, w.subGeometry[i], position, orientation, b.attachment[i].offset,
                                         b.attachment[i].angle);
        break;
      }
      default:
        if (IsAxisAligned(t)) {
          // Cylinders, capsules and cones share the base-first layout; the axis stays upright.
          Copy4(w.aacylinder->base, b.aacylinder->base);
          Point(M, w.aacylinder->base);
        } else if (IsOriented(t)) {
          if (t == EBBODY_BOX || t == EBBODY_BOX_SHELL) {
            bmVanillaQuatMultiply(w.box->orientation, b.box->orientation, o);
            Copy4(w.box->position, b.box->position);
            Point(M, w.box->position);
          } else {
            bmVanillaQuatMultiply(w.cylinder->orientation, b.cylinder->orientation, o);
            Copy4(w.cylinder->base, b.cylinder->base);
            Point(M, w.cylinder->base);
          }
        }
        break;
    }
  }
  CubeAround(&body->worldBoundingBox, M[3], own->boundingRadius);
  if ((body->flags & BBODYFLAG_HASBOUNDS) && w.geometry) {
    if (t == EBBODY_USER) {
      if (b.user->staticBoundsFunc)
        ((TBUserStaticBoundsFunc)(void*)b.user->staticBoundsFunc)(body, &body->worldBoundingBox);
    } else if (!(t == EBBODY_COMBINED || t == EBBODY_TRIANGLELIST || t == EBBODY_PLANE || t == EBBODY_BOUNDEDPLANE ||
                 (t == EBBODY_MESH && b.mesh->type == 2))) {
      if (TBStaticBoundsFunc f = bColPrimStaticBoundsList[bUniqueCollisionTypes[t]]) f(w.geometry, &body->worldBoundingBox);
    }
  }
  body->state &= ~BBODYSTATE_POSITIONCHANGED;
}

void bcBodySetWorldCollisionGeometry(_TBBody* body, const float* position, const float* orientation, int flags) {
  _TBCollisionGeometry* g = body->collision;
  if (!g || g->type == EBBODY_NONE || g->type == EBBODY_ALWAYS) return;
  if (flags & 1) bBodyInitWorldCollisionGeometry(g, body->worldCollision);
  const float* p = position ? position : body->position;
  const float* q = orientation ? orientation : body->orientation;
  // A body's own box about its centre of mass goes straight to its placing (as below).
  if ((g->type == EBBODY_BOX || g->type == EBBODY_BOX_SHELL) && g->data.geometry && body->worldCollision.geometry &&
      memcmp(g->centreOfMass, g->centreOfRotation, sizeof(TBVector)) == 0) {
    PlaceBox(body, g->data.box, body->worldCollision.box, p, q, g->boundingRadius);
    return;
  }
  bBodySetWorldCollisionGeometry(body, g, body->worldCollision, p, q, nullptr, nullptr);
}

void bBodyDeleteWorldCollisionGeometry(const _TBCollisionGeometry* g, _UBGeometryType w) {
  if (!g || !w.geometry) return;
  const EBBodyType t = g->type;
  if (t == EBBODY_COMBINED) {
    int i = 0;
    for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next, i++)
      bBodyDeleteWorldCollisionGeometry(c, w.subGeometry[i]);
    bkHeapFree(w.subGeometry);
  } else if (t == EBBODY_MESH) {
    if (w.meshInstance->mesh) bcCollisionMeshInstanceDelete(w.meshInstance);
    bkFreeAligned(w.geometry);
  } else if (IsPlainCopy(t) || t == EBBODY_SPHERELIST) {
    bkHeapFree(w.geometry);
  }
}

// --- Attaching a body's geometry ---

namespace {

/// The world copy of a single-block body lives in its block, right after the primitive.
void* SingleBlockWorldPart(_TBBody* body) {
  int bodyBytes, geomBytes, primBytes, worldBytes, nodeBytes;
  if (!bcBodyCalculateSizeNeeded(body->collision->type, &bodyBytes, &geomBytes, &primBytes, &worldBytes, &nodeBytes,
                                 nullptr))
    return nullptr;
  return (char*)body + bodyBytes + geomBytes + primBytes;
}

bool UsesBlockWorld(const _TBBody* body) {
  return (body->flags & BBODYFLAG_SINGLEBLOCK) && !(body->collision->flags & BGEOMFLAG_SEPARATEWORLD) &&
         IsPlainCopy(body->collision->type);
}

}  // namespace

int bBodyAddCollisionGeometry(_TBBody* body, _TBCollisionGeometry* g, const float* position) {
  body->collision = g;
  if (!g) {
    bcBodySetFlags(body, BBODYFLAG_NOCOLLISION, BBODYFLAG_NOCOLLISION);
    bBodySetPosition(body, position, EBBODYPOSREF_ORIGIN, 0);
    Copy4(body->lastPosition, body->position);
    bcCollisionNodePosition(body->cNode, body->position, body->motion, body->distance);
    return 1;
  }
  // The world copy first: when it cannot be had the body is left as without a geometry.
  _UBGeometryType w;
  bool block = UsesBlockWorld(body);
  w = bBodyCreateWorldCollisionGeometry(block ? SingleBlockWorldPart(body) : nullptr, g);
  if (!w.geometry && g->type != EBBODY_NONE && g->type != EBBODY_ALWAYS) {
    body->collision = nullptr;
    return 0;
  }
  body->worldCollision = w;
  if (!bBodyInitWorldCollisionGeometry(g, w)) {
    if (!block) bBodyDeleteWorldCollisionGeometry(g, w);
    body->worldCollision.geometry = nullptr;
    body->collision = nullptr;
    return 0;
  }
  unsigned int set = 0, mask = BBODYFLAG_HASBOUNDS;
  if (IsAxisAligned(g->type)) set |= BBODYFLAG_NOROTATION, mask |= BBODYFLAG_NOROTATION;
  if (g->type != EBBODY_PLANE) set |= BBODYFLAG_HASBOUNDS;
  bcBodySetFlags(body, mask, set);
  g->refCount++;

  bBodySetPosition(body, position, EBBODYPOSREF_ORIGIN, 0);
  Copy4(body->lastPosition, body->position);
  bBodySetWorldCollisionGeometry(body, g, w, body->position, body->orientation, nullptr, nullptr);
  bBodyUpdateWorldSpaceMomentOfInertia(body);

  _TBCollisionNode* node = body->cNode;
  const bool mesh = g->type == EBBODY_MESH;
  bcCollisionNodeSetCollisionGroups(node, 0xC, mesh ? 0x4 : 0x8, 0, 0, 1, 1);
  bcCollisionNodeSetFlags(node, 0x2000, mesh && g->data.mesh && g->data.mesh->type == 1 ? 0x2000 : 0);
  if (g->type == EBBODY_PLANE)
    bcCollisionNodeSetBounds(node, BCOLLNODE_UNBOUNDED_RADIUS, nullptr, w.plane);
  else
    bcCollisionNodeSetBounds(node, g->boundingRadius,
                             (body->flags & BBODYFLAG_HASBOUNDS) ? &body->worldBoundingBox : nullptr, nullptr);
  bcCollisionNodePosition(node, body->position, body->motion, body->distance);

  _TBSimulation* sim = body->simulation;
  if (sim && sim->space && !(body->flags & BBODYFLAG_NOCOLLISION) && g->type != EBBODY_NONE) {
    _TBCollisionNode* parent = node->spaceParent;
    bcCollisionNodeAdd(sim->space, node, parent);
    if (parent && parent->aaBoundingBox) {
      int f = 7;
      bCollisionNodeAutoUpdate(sim->space, parent, &f);
    }
  }
  if (g->mass == 0) {
    if (body->flags & BBODYFLAG_MOVABLE) bcBodySetFlags(body, BBODYFLAG_MOVABLE, 0);
  } else if (!(body->flags & BBODYFLAG_MOVABLE)) {
    g->massInverse = 0;
    memcpy(g->momentOfInertiaInverse, bZeroMatrix, sizeof(TBMatrix));
    memcpy(body->worldSpaceMoIInverse, bZeroMatrix, sizeof(TBMatrix));
  }
  const bool hierarchy = mesh && g->data.mesh && g->data.mesh->type == 2;
  bcBodySetFlags(body, BBODYFLAG_NOANIMVELOCITY, hierarchy ? 0 : BBODYFLAG_NOANIMVELOCITY);
  if (sim) bSimulationEnsureBodyPositionInList(sim, body);
  return 1;
}

void bBodyRemoveCollisionGeometry(_TBBody* body, _TBCollisionGeometry** geom) {
  _TBCollisionGeometry* g = body->collision;
  if (!g) {
    if (geom) *geom = nullptr;
    return;
  }
  bcBodyEnable(body, 0);
  if (body->simulation) bcSimulationRemoveBodyContacts(body->simulation, body);
  g->refCount--;
  if (body->cNode && body->cNode->space) bcCollisionNodeRemove(body->cNode->space, body->cNode, 0);
  if (!UsesBlockWorld(body)) bBodyDeleteWorldCollisionGeometry(g, body->worldCollision);
  body->worldCollision.geometry = nullptr;
  if (geom)
    *geom = g;
  else if (body->flags & BBODYFLAG_OWNSGEOMETRY)
    bcCollisionGeometryDelete(g, 1);
  body->collision = nullptr;
}
