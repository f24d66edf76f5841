// World collision geometry: each body's world-space copy of its geometry's primitive, brought to the
// body's place, the world box it yields, and attaching and detaching a body's geometry (which also
// sets up the body's collision node).
#include "bCollision/simulationStandIns.h"
#include "bodyInternal.h"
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

/// Whether two runs of `n` floats (a multiple of 2) hold the same bits.
inline bool SameBits(const float* a, const float* b, int n) {
  unsigned long long d = 0;
  for (int i = 0; i < n; i += 2) {
    unsigned long long x, y;
    memcpy(&x, a + i, sizeof(x));
    memcpy(&y, b + i, sizeof(y));
    d |= x ^ y;
  }
  return d == 0;
}

/// The world copy of a body's own box (centre of mass at the centre of rotation) brought to position p
/// and orientation q, its world box made: the same operations as the general path below, in the same
/// order, with what depends on the turn alone (the turn matrix, the copy's orientation, the box's centre
/// turned, the half extents of its tight bounds) kept in the body's record and taken again while the
/// body, the box and its size keep their bits.
void PlaceBox(_TBBody* body, const _TBCollisionBox* box, _TBCollisionBox* world, const float* pose, const float* turn,
              float radius) {
  // The pose as it comes, whatever the copy written below may share with it.
  float p[4], q[4];
  memcpy(p, pose, sizeof(p));
  memcpy(q, turn, sizeof(q));
  _TBBodyWorldBuild& r = body->worldBuild;
  if (!r.kept || !SameBits(r.orientation, q, 4) || !SameBits(r.boxOrientation, box->orientation, 4) ||
      !SameBits(r.boxPosition, box->position, 4) || !SameBits(r.halfSize, world->halfSize, 4)) {
    r.kept = 0;
    // The turn matrix of q as bmVanillaQuatToMatrix forms it (the rows are the turned axes).
    float R[3][3];
    QuatRows(R, q);
    // bmGCMatMultiplyVector2's sums, up to the last term (the place, added below).
    const float* l = box->position;
    for (int j = 0; j < 3; j++) r.turnedPosition[j] = (l[0] * R[0][j] + l[1] * R[1][j]) + l[2] * R[2][j];
    r.turnedPosition[3] = 1.0f;
    // bmVanillaQuatMultiply's sums.
    const float* o = box->orientation;
    const float x1 = o[0], y1 = o[1], z1 = o[2], w1 = o[3], x2 = q[0], y2 = q[1], z2 = q[2], w2 = q[3];
    world->orientation[0] = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
    world->orientation[1] = w1 * y2 + y1 * w2 + z1 * x2 - x1 * z2;
    world->orientation[2] = w1 * z2 + z1 * w2 + x1 * y2 - y1 * x2;
    world->orientation[3] = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);
    memcpy(r.worldOrientation, world->orientation, sizeof(TBQuaternion));
    // The copy's turn matrix, kept for the face tests, and the tight bounds' half extents from it, as
    // bcBoxGetStaticExtent works them out from the inverse (its transpose, the same bits). An unturned
    // box in the body (the usual case) has the body's own orientation, whose matrix is R.
    float A[3][3];
    if (SameBits(world->orientation, q, 4))
      memcpy(A, R, sizeof(A));
    else
      QuatRows(A, world->orientation);
    const float* h = world->halfSize;
    for (int k = 0; k < 3; k++) {
      for (int j = 0; j < 3; j++) r.axes[k][j] = A[k][j];
      r.axes[k][3] = 1.0f;
      r.extent[k] = fabsf(A[0][k]) * h[0] + fabsf(A[1][k]) * h[1] + fabsf(A[2][k]) * h[2];
    }
    r.extent[3] = 1.0f;
    memcpy(r.orientation, q, sizeof(TBQuaternion));
    memcpy(r.boxOrientation, box->orientation, sizeof(TBQuaternion));
    memcpy(r.boxPosition, box->position, sizeof(TBVector));
    memcpy(r.halfSize, world->halfSize, sizeof(TBVector));
    r.kept = 1;
  } else {
    memcpy(world->orientation, r.worldOrientation, sizeof(TBQuaternion));
  }
  const float one = 1.0f;  // the point's w, as the matrix product takes it
  for (int j = 0; j < 3; j++) world->position[j] = r.turnedPosition[j] + one * p[j];
  world->position[3] = 1.0f;
  if (body->flags & BBODYFLAG_HASBOUNDS) {
    // bcBoxStaticBoundsAt, in line.
    const float* c = world->position;
    const float* e = r.extent;
    Set4(body->worldBoundingBox.min, c[0] - e[0], c[1] - e[1], c[2] - e[2], 1.0f);
    Set4(body->worldBoundingBox.max, c[0] + e[0], c[1] + e[1], c[2] + e[2], 1.0f);
  } else {
    CubeAround(&body->worldBoundingBox, p, radius);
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
