// Collision geometry: creation with mass properties for every body type, composites, deletion, radius
// and volume, inertia storage, and scaling of primitives.
#include "bCollision/collGeometry.h"

#include "bCollision/collisionActor.h"
#include "bActor/actorInstance.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

namespace {

constexpr float kFourPiOverThree = 4.1887903f;
constexpr float kPi = 3.1415927f;
constexpr float kPiOverThree = 1.0471976f;
// Large but finite: its square, 1e36, still fits in a float, so a squared distance built on this
// radius does not overflow.
constexpr float kUnboundedRadius = 1e18f;

inline float Length3(const float* v) { return sqrtf(Dot(v, v)); }

inline void Sub3(float* v, const float* m) {
  v[0] -= m[0];
  v[1] -= m[1];
  v[2] -= m[2];
}

/// out = Rinv . I . R as arrays: a tensor given in a frame turned by R, expressed in the outer frame.
void TurnTensor(TBMatrix out, const TBMatrix I, const float* q) {
  TBMatrix R, Rinv, tmp;
  bmVanillaQuatToMatrix(R, q);
  bmGCMatTranspose(Rinv, R);
  bmGCMatMultiply44(tmp, R, I);
  bmGCMatMultiply44(out, tmp, Rinv);
}

// A rotation matrix with three ones on its diagonal is the identity, so the other entries need no
// check. A turn so small that its cosines round to 1.0f counts as none.
inline bool DiagonalIsOne(const float* q) {
  TBMatrix R;
  bmVanillaQuatToMatrix(R, q);
  return R[0][0] == 1.0f && R[1][1] == 1.0f && R[2][2] == 1.0f;
}

/// A mesh's bounds as creation and the radius use them: the actor's for a hierarchy bound to one.
void MeshBounds(const _TBCollisionMesh* mesh, float* mn, float* mx) {
  if (mesh->type == 2 && mesh->actorInstance) {
    const _TBActorInstance* actor = mesh->actorInstance;
    for (int k = 0; k < 3; k++) {
      mn[k] = actor->boundsMin[k];
      mx[k] = actor->boundsMax[k];
    }
    return;
  }
  for (int k = 0; k < 3; k++) {
    mn[k] = mesh->min[k];
    mx[k] = mesh->max[k];
  }
}

/// The axial types: their tensor type, radius, height and (for the oriented ones) orientation.
struct Axial {
  // base and orientation point into the primitive, so writing through them changes it; radius and
  // height are copies. A null orientation marks an axis-aligned shape.
  TBVector* base;
  float radius, height;
  float* orientation;
};
bool GetAxial(EBBodyType type, void* p, Axial* a) {
  switch (type) {
    case EBBODY_AACYLINDER: case EBBODY_AACYLINDER_SHELL: case EBBODY_AACONE: case EBBODY_AACONE_SHELL:
    case EBBODY_AACAPSULE: case EBBODY_AACAPSULE_SHELL: {
      _TBCollisionAACylinder* c = (_TBCollisionAACylinder*)p;  // the three share their layout
      *a = {&c->base, c->radius, c->height, nullptr};
      return true;
    }
    case EBBODY_CYLINDER: case EBBODY_CYLINDER_SHELL: case EBBODY_CONE: case EBBODY_CONE_SHELL:
    case EBBODY_CAPSULE: case EBBODY_CAPSULE_SHELL: {
      // The oriented cylinder, cone and capsule are read through this one struct, so their layouts
      // have to stay alike.
      _TBCollisionCylinder* c = (_TBCollisionCylinder*)p;
      *a = {&c->base, c->radius, c->height, c->orientation};
      return true;
    }
    default:
      return false;
  }
}

/// The tensor type of an axial shape: cones use the cylinder's tensor.
EBBodyType TensorType(EBBodyType type) {
  switch (type) {
    case EBBODY_AACONE: case EBBODY_CONE: return EBBODY_CYLINDER;
    case EBBODY_AACONE_SHELL: case EBBODY_CONE_SHELL: return EBBODY_CYLINDER_SHELL;
    default: return type;
  }
}

float TriangleRadius(const _TBCollisionTriangle* t) {
  // Distances are taken from the origin, so this is the radius about the centroid only after
  // MassProperties has moved the vertices onto it.
  float r = 0;
  for (int i = 0; i < 3; i++) r = fmaxf(r, Length3(t->verts[i]));
  return r;
}

/// Step 4 of creation: the centre of mass m (moving the primitive onto it) and the tensor I.
void MassProperties(_TBCollisionGeometry* g, float* m, TBMatrix I) {
  // A case that takes m from the primitive also shifts the primitive so that m becomes its origin,
  // and the tensor is then formed about that point. The radius code relies on this shift. The
  // writes go through g->data, which is the caller's own primitive unless creation made a copy.
  const float M = g->mass;
  void* p = g->data.geometry;
  memcpy(I, bZeroMatrix, sizeof(TBMatrix));
  I[3][3] = 1.0f;
  Set4(m, 0, 0, 0, 1);
  Axial ax;
  switch (g->type) {
    case EBBODY_POINT: {
      Copy4(m, g->data.point->position);
      Set4(g->data.point->position, 0, 0, 0, 1);
      bmSetMomentOfInertia(I, EBBODY_POINT, M, 0, 0, 0, 0);
      break;
    }
    case EBBODY_LINE: {
      _TBCollisionLine* l = g->data.line;
      for (int k = 0; k < 3; k++) m[k] = (l->start[k] + l->end[k]) * 0.5f;
      Sub3(l->start, m);
      Sub3(l->end, m);
      float d[3] = {l->end[0] - l->start[0], l->end[1] - l->start[1], l->end[2] - l->start[2]};
      int yForm = d[0] == 0.0f && d[2] == 0.0f;
      bmSetMomentOfInertia(I, EBBODY_LINE, M, Length3(d), 0, 0, yForm ? 1 : 0);
      break;
    }
    case EBBODY_TRIANGLE: {
      _TBCollisionTriangle* t = g->data.triangle;
      for (int k = 0; k < 3; k++) m[k] = (t->verts[0][k] + t->verts[1][k] + t->verts[2][k]) / 3.0f;
      for (int i = 0; i < 3; i++) Sub3(t->verts[i], m);
      // The sphere about the centroid that holds the three vertices.
      bmSetMomentOfInertia(I, EBBODY_SPHERE, M, TriangleRadius(t), 0, 0, 0);
      break;
    }
    case EBBODY_PLANE:
      memcpy(I, bZeroMatrix, sizeof(TBMatrix));
      break;
    case EBBODY_BOUNDEDPLANE: case EBBODY_TRIANGLELIST:
      bmSetMomentOfInertia(I, EBBODY_SPHERE, M, g->data.triangleList->boundingRadius * 0.5f, 0, 0, 0);
      break;
    case EBBODY_MESH: {
      _TBCollisionMesh* mesh = g->data.mesh;
      if (mesh->type < 2) {
        const float pos[4] = {-mesh->centreOfGravity[0], -mesh->centreOfGravity[1], -mesh->centreOfGravity[2], 1};
        bcCollisionMeshSetPosition(mesh, pos);
        memcpy(I, mesh->momentOfInertia, sizeof(TBMatrix));
      } else {
        // The actor is prepared before MeshBounds runs, because a type 2 mesh bound to an actor
        // takes its bounds from there. The tensor is a ball's, over half the diagonal: bounds of 2
        // by 3 by 6 have a diagonal of 7 and give a radius of 3.5.
        if (mesh->actorInstance) {
          baPrepActorInstance(mesh->actorInstance, 1);
          bcCollisionMeshRecordAnimState(mesh);
        }
        float mn[3], mx[3];
        MeshBounds(mesh, mn, mx);
        const float diag[3] = {mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
        bmSetMomentOfInertia(I, EBBODY_SPHERE, M, Length3(diag) * 0.5f, 0, 0, 0);
      }
      break;
    }
    case EBBODY_AABOX: case EBBODY_AABOX_SHELL: {
      _TBCollisionAABox* b = g->data.aabox;
      for (int k = 0; k < 3; k++) m[k] = (b->min[k] + b->max[k]) * 0.5f;
      Sub3(b->min, m);
      Sub3(b->max, m);
      bmSetMomentOfInertia(I, g->type, M, b->max[0] - b->min[0], b->max[1] - b->min[1], b->max[2] - b->min[2], 0);
      break;
    }
    case EBBODY_BOX: case EBBODY_BOX_SHELL: {
      _TBCollisionBox* b = g->data.box;
      Copy4(m, b->position);
      Set4(b->position, 0, 0, 0, 1);
      // The tensor takes full widths, hence the doubling, and comes out along the box's own axes.
      // It is turned only for a turned box, which keeps rounding out of a diagonal tensor.
      bmSetMomentOfInertia(I, g->type, M, 2 * b->halfSize[0], 2 * b->halfSize[1], 2 * b->halfSize[2], 0);
      if (!DiagonalIsOne(b->orientation)) {
        TBMatrix local;
        memcpy(local, I, sizeof(TBMatrix));
        TurnTensor(I, local, b->orientation);
      }
      break;
    }
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL: {
      _TBCollisionSphere* s = g->data.sphere;
      Copy4(m, s->centre);
      Set4(s->centre, 0, 0, 0, 1);
      bmSetMomentOfInertia(I, g->type, M, s->radius, 0, 0, 0);
      break;
    }
    case EBBODY_SPHERELIST: {
      _TBCollisionSphereList* sl = g->data.sphereList;
      _TBCollisionSphere* list = sl->list;
      float total = 0, sum[3] = {0, 0, 0};
      // Centres are weighed by volume, so radii 1 and 2 count 1 to 8. At x = 0 and x = 9 they put
      // m at x = 8, the centres become -8 and 1, and a mass of 9 is shared as 1 and 8.
      for (int i = 0; i < sl->noof; i++) {
        float v = kFourPiOverThree * list[i].radius * list[i].radius * list[i].radius;
        total += v;
        for (int k = 0; k < 3; k++) sum[k] += list[i].centre[k] * v;
      }
      // An empty list, or one whose radii are zero, has no volume to divide by, so m stays at the
      // origin and no ball adds inertia.
      if (total > 0)
        for (int k = 0; k < 3; k++) m[k] = sum[k] / total;
      for (int i = 0; i < sl->noof; i++) Sub3(list[i].centre, m);
      memcpy(I, bZeroMatrix, sizeof(TBMatrix));
      // This pass must follow the shift: each centre is now the offset from m that the sum takes
      // for the ball's distance.
      for (int i = 0; i < sl->noof && total > 0; i++) {
        float v = kFourPiOverThree * list[i].radius * list[i].radius * list[i].radius;
        float share = M * v / total;
        TBMatrix Is;
        bmSetMomentOfInertia(Is, EBBODY_SPHERE, share, list[i].radius, 0, 0, 0);
        bmAddMomentOfInertia(I, list[i].centre, Is, share);
      }
      I[3][3] = 1.0f;
      break;
    }
    case EBBODY_USER: {
      // The centre comes from the geometry itself, where creation kept the caller's value. Without
      // a callback the tensor stays zero.
      Copy4(m, g->centreOfMass);
      m[3] = 1.0f;
      memcpy(I, bZeroMatrix, sizeof(TBMatrix));
      _TBCollisionUser* u = g->data.user;
      if (u && u->setMOIFunc) ((TBUserSetMOIFunc)(void*)u->setMOIFunc)(u->context, M, I);
      break;
    }
    case EBBODY_NONE: case EBBODY_ALWAYS:
      bmSetMomentOfInertia(I, EBBODY_POINT, M, 0, 0, 0, 0);
      break;
    case EBBODY_COMBINED:
      memcpy(I, bZeroMatrix, sizeof(TBMatrix));
      break;
    default:
      if (GetAxial(g->type, p, &ax)) {
        // base is the middle of one end, so m lies half the height along the axis: an upright
        // shape at the origin with height 4 gets m = (0,2,0) and its base moves to (0,-2,0). An
        // oriented shape turns this vector first.
        float up[4] = {0, ax.height * 0.5f, 0, 1};
        if (ax.orientation) bmVanillaQuatRotateVector(ax.orientation, up);
        for (int k = 0; k < 3; k++) m[k] = (*ax.base)[k] + up[k];
        Sub3(*ax.base, m);
        bmSetMomentOfInertia(I, TensorType(g->type), M, ax.radius, ax.height, 0, 1);
        if (ax.orientation && !DiagonalIsOne(ax.orientation)) {
          TBMatrix local;
          memcpy(local, I, sizeof(TBMatrix));
          TurnTensor(I, local, ax.orientation);
        }
      }
      break;
  }
  m[3] = 1.0f;
}

void* Alloc(unsigned int size) { return bkHeapAlloc(size, "File", 0, 0x2009); }

}  // namespace

// --- Inertia ---

void bcCollisionGeometrySetMomentOfInertia(_TBCollisionGeometry* coll, const TBMatrix T) {
  // The tensor, its inverse, approxMOI and the isotropic flag are kept in step here, so change the
  // tensor through this method and not through the field.
  memcpy(coll->momentOfInertia, T, sizeof(TBMatrix));
  coll->flags &= ~(unsigned int)BGEOMFLAG_ISOTROPIC;
  TBMatrix& I = coll->momentOfInertia;
  TBMatrix& inv = coll->momentOfInertiaInverse;
  bool diagonal = I[0][1] == 0 && I[0][2] == 0 && I[1][0] == 0 && I[1][2] == 0 && I[2][0] == 0 && I[2][1] == 0;
  if (diagonal) {
    memcpy(inv, bZeroMatrix, sizeof(TBMatrix));
    // With three equal entries the body resists turning equally about any axis. A zero entry gets
    // a zero inverse, so an all-zero tensor counts as isotropic and does not divide by zero.
    if (I[0][0] == I[1][1] && I[1][1] == I[2][2]) {
      coll->flags |= BGEOMFLAG_ISOTROPIC;
      float r = I[0][0] != 0 ? 1.0f / I[0][0] : 0.0f;
      inv[0][0] = inv[1][1] = inv[2][2] = r;
      coll->approxMOI = I[0][0];
    } else {
      // Entries 2, 3 and 6 invert to 1/2, 1/3 and 1/6, and approxMOI becomes the smallest, 2.
      for (int i = 0; i < 3; i++) inv[i][i] = I[i][i] != 0 ? 1.0f / I[i][i] : 0.0f;
      coll->approxMOI = fminf(I[0][0], fminf(I[1][1], I[2][2]));
    }
    return;
  }
  const float kClamp = 1e11f;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) I[i][j] = fmaxf(-kClamp, fminf(kClamp, I[i][j]));
  coll->approxMOI = fminf(I[0][0], fminf(I[1][1], I[2][2]));
  if (!bmVanillaMatInverse(inv, I)) memcpy(inv, bZeroMatrix, sizeof(TBMatrix));
}

void bcCollisionGeometryGetMomentOfInertia(const _TBCollisionGeometry* coll, TBMatrix out) {
  memcpy(out, coll->momentOfInertia, sizeof(TBMatrix));
}

void bCollisionGeometryGetMomentOfInertiaInverse(const _TBCollisionGeometry* coll, TBMatrix out) {
  memcpy(out, coll->momentOfInertiaInverse, sizeof(TBMatrix));
}

// --- Creation ---

_TBCollisionGeometry* bcCollisionGeometryCreate(_TBCollisionGeometry* g, EBBodyType type, void* sourceData, float mass,
                                                void* userContext, unsigned int flags) {
  if ((unsigned int)type >= EBBODY_TYPES) return nullptr;
  void* data = sourceData;
  bool ownCopy = false;
  if (flags & BGEOMFLAG_COPYDATA) {
    // A negative size makes creation fail; a size of 0 goes on with null data and ignores
    // sourceData.
    int size = bColSizeList[bUniqueCollisionTypes[type]];
    if (size < 0) return nullptr;
    data = nullptr;
    if (size > 0) {
      data = Alloc((unsigned int)size);
      if (!data) return nullptr;
      memcpy(data, sourceData, (size_t)size);
      ownCopy = true;
    }
  }
  bool own = !g;
  if (own) {
    g = (_TBCollisionGeometry*)Alloc(sizeof(_TBCollisionGeometry));
    if (!g) {
      if (ownCopy) bkHeapFree(data);
      return nullptr;
    }
    memset(g, 0, sizeof(*g));
  } else {
    // A USER geometry's centre of mass is what the storage holds; keep it.
    TBVector keep;
    Copy4(keep, g->centreOfMass);
    // This also wipes the ring links and the reference count, so storage still attached to a
    // composite must not be passed in again.
    memset(g, 0, sizeof(*g));
    if (type == EBBODY_USER) Copy4(g->centreOfMass, keep);
    // This makes bcCollisionGeometryDelete mark the block and leave its memory to the caller.
    flags |= BGEOMFLAG_CALLERSTORAGE;
  }
  // The geometry frees the copy it made itself.
  if (ownCopy) flags |= BGEOMFLAG_OWNSDATA;
  // The flags have to be stored before the tensor is set, because that step changes the isotropic
  // bit in them.
  g->flags = flags;
  g->context = userContext;
  g->type = type;
  g->data.geometry = data;
  g->mass = mass;
  g->massInverse = mass != 0 ? 1.0f / mass : 0.0f;

  float m[4];
  TBMatrix I;
  // The three types named here can go without data because their cases never read it. Another type
  // with null data gets the origin and a zero tensor.
  if (data || type == EBBODY_NONE || type == EBBODY_ALWAYS || type == EBBODY_PLANE) {
    MassProperties(g, m, I);
  } else {
    Set4(m, 0, 0, 0, 1);
    memcpy(I, bZeroMatrix, sizeof(TBMatrix));
  }
  if (type == EBBODY_MESH && data && g->data.mesh->type < 2) Set4(m, 0, 0, 0, 1);
  bcCollisionGeometrySetMomentOfInertia(g, I);
  Copy4(g->centreOfMass, m);
  Copy4(g->centreOfGeometry, m);
  // The radius comes before the volume, which for some types is that of the bounding sphere, and
  // before centreOfRotation is copied, because triangle lists and user callbacks can replace the
  // centre of mass in this call.
  bCollisionGeometryUpdateRadius(g);
  bCollisionGeometryUpdateVolume(g);
  Copy4(g->centreOfRotation, g->centreOfMass);
  return g;
}

// --- Composites ---

int bCollisionGeometryChildren(const _TBCollisionGeometry* composite, _TBCollisionGeometry** out, int max) {
  if (!composite || composite->type != EBBODY_COMBINED || !composite->head) return 0;
  int n = 0;
  for (_TBCollisionGeometry* c = composite->head->next; c != composite->head; c = c->next) {
    if (out && n < max) out[n] = c;
    // Counting goes on past max, so a call with a null out and a max of 0 learns how many children
    // there are.
    n++;
  }
  return n;
}

namespace {

_TBCollisionGeometry* NewComposite(const _TBCollisionGeometry* child, int maxGeometries) {
  if (maxGeometries < 1) return nullptr;
  _TBCollisionGeometry* c = (_TBCollisionGeometry*)Alloc(sizeof(_TBCollisionGeometry));
  _TBCollisionGeometry* head = (_TBCollisionGeometry*)Alloc(sizeof(_TBCollisionGeometry));
  void* records = Alloc((unsigned int)maxGeometries * sizeof(_TBAttachedGeometry));
  if (!c || !head || !records) {
    bkHeapFree(c);
    bkHeapFree(head);
    bkHeapFree(records);
    return nullptr;
  }
  memset(c, 0, sizeof(*c));
  memset(head, 0, sizeof(*head));
  memset(records, 0, (size_t)maxGeometries * sizeof(_TBAttachedGeometry));
  c->type = EBBODY_COMBINED;
  // The composite inherits its first child's flags, including whether it owns its children, but
  // not the bits about that child's storage. The isotropic bit is decided anew by the next call,
  // which therefore has to follow.
  c->flags = child->flags & ~(BGEOMFLAG_CALLERSTORAGE | BGEOMFLAG_DELETED | BGEOMFLAG_ISOTROPIC);
  bcCollisionGeometrySetMomentOfInertia(c, bZeroMatrix);
  Set4(c->centreOfGeometry, 0, 0, 0, 1);
  Set4(c->centreOfMass, 0, 0, 0, 1);
  Set4(c->centreOfRotation, 0, 0, 0, 1);
  head->next = head->prev = head;
  c->head = head;
  c->data.attachment = (_TBAttachedGeometry*)records;
  c->maxGeometries = maxGeometries;
  return c;
}

}  // namespace

_TBCollisionGeometry* bcCollisionGeometryAttach(_TBCollisionGeometry* parent, _TBCollisionGeometry* child,
                                                const float* offset, const float* orientation, int maxGeometries) {
  if (!child) return nullptr;
  // A plain parent is wrapped in a new composite as its first child. The wrapper is what comes
  // back, and the caller must go on with that pointer. With a maxGeometries of 1 the parent fills
  // the wrapper, so the child is refused and the wrap undone.
  if (parent && parent->type != EBBODY_COMBINED) {
    _TBCollisionGeometry* wrap = bcCollisionGeometryAttach(nullptr, parent, bIdentityVector, bIdentityQuaternion,
                                                           maxGeometries);
    if (!wrap) return nullptr;
    if (!bcCollisionGeometryAttach(wrap, child, offset, orientation, maxGeometries)) {
      // Undo the wrap: the old parent leaves the new composite, which goes.
      parent->refCount--;
      // The ring is emptied first because deletion would otherwise walk to the old parent and
      // lower its count a second time.
      wrap->head->next = wrap->head->prev = wrap->head;
      wrap->flags &= ~(unsigned int)BGEOMFLAG_OWNSCHILDREN;
      bcCollisionGeometryDelete(wrap, 1);
      return nullptr;
    }
    return wrap;
  }
  bool made = false;
  if (!parent) {
    parent = NewComposite(child, maxGeometries);
    if (!parent) return nullptr;
    made = true;
  }
  // The count is also the index of the next free record: record i belongs to child i in ring
  // order, so children have to be added at the tail.
  int n = bCollisionGeometryChildren(parent, nullptr, 0);
  if (n >= parent->maxGeometries) {
    bkPrintf("bcCollisionGeometryAttach: the composite holds its %d geometries already; attachment refused\n",
             parent->maxGeometries);
    if (made) bcCollisionGeometryDelete(parent, 1);
    return nullptr;
  }
  _TBCollisionGeometry* head = parent->head;
  // The links live in the child itself, so a geometry can be in one ring at a time.
  child->prev = head->prev;
  child->next = head;
  head->prev->next = child;
  head->prev = child;
  child->refCount++;

  _TBAttachedGeometry* rec = &parent->data.attachment[n];
  // Creation moves a primitive onto its centre of mass, so using that centre as the default offset
  // puts the child back where it was first described.
  Copy4(rec->offset, offset ? offset : child->centreOfMass);
  rec->offset[3] = 1.0f;
  Copy4(rec->angle, orientation ? orientation : bIdentityQuaternion);
  Sub3(rec->offset, parent->centreOfMass);

  // Everything is summed again over the whole ring. A child of mass 1 at offset 0 joined by one of
  // mass 3 at x = 4 has moment 12 and mass 4: the centre shifts by 3 and the offsets become -3 and
  // 1.
  float mass = 0, moment[3] = {0, 0, 0};
  int i = 0;
  for (_TBCollisionGeometry* c = head->next; c != head; c = c->next, i++) {
    mass += c->mass;
    for (int k = 0; k < 3; k++) moment[k] += parent->data.attachment[i].offset[k] * c->mass;
  }
  parent->mass = mass;
  // Massless children leave the centre where it is: there is no mass to weigh their offsets by.
  float shift[3] = {0, 0, 0};
  if (mass != 0)
    for (int k = 0; k < 3; k++) shift[k] = moment[k] / mass;
  for (int k = 0; k < 3; k++) parent->centreOfMass[k] += shift[k];
  Copy4(parent->centreOfRotation, parent->centreOfMass);
  TBMatrix I;
  memcpy(I, bZeroMatrix, sizeof(TBMatrix));
  i = 0;
  for (_TBCollisionGeometry* c = head->next; c != head; c = c->next, i++) {
    // The centre gained the shift, so taking it off each offset leaves the children in place. It
    // has to happen before the tensor sum, which measures from the new centre.
    Sub3(parent->data.attachment[i].offset, shift);
    TBMatrix Ic;
    bcCollisionGeometryGetMomentOfInertia(c, Ic);
    bmAddMomentOfInertia(I, parent->data.attachment[i].offset, Ic, c->mass);
  }
  I[3][3] = 1.0f;
  bcCollisionGeometrySetMomentOfInertia(parent, I);
  // These read the offsets just settled and the children's stored radii and volumes. Changing a
  // child later does not update the composite.
  bCollisionGeometryUpdateRadius(parent);
  bCollisionGeometryUpdateVolume(parent);
  parent->massInverse = mass != 0 ? 1.0f / mass : 0.0f;
  return parent;
}

// --- Deletion ---

void bcCollisionGeometryDelete(_TBCollisionGeometry* g, int check) {
  (void)check;
  if (!g || g->refCount > 0) return;
  if (g->type == EBBODY_COMBINED) {
    bkHeapFree(g->data.attachment);
    g->data.attachment = nullptr;
    if (_TBCollisionGeometry* head = g->head) {
      _TBCollisionGeometry* c = head->next;
      while (c != head) {
        // Saved first, because the links are cleared and the child may be freed below.
        _TBCollisionGeometry* next = c->next;
        c->prev = c->next = nullptr;
        // The composite no longer holds the child, owned or not: a child kept by its creator can be
        // deleted once the composite is gone.
        c->refCount--;
        // Deletion refuses a count above zero, so the decrement has to come first; a child with
        // further references outlives the composite.
        if (g->flags & BGEOMFLAG_OWNSCHILDREN) bcCollisionGeometryDelete(c, 1);
        c = next;
      }
      bkHeapFree(head);
      g->head = nullptr;
    }
  } else if (g->flags & BGEOMFLAG_OWNSDATA) {
    bkHeapFree(g->data.geometry);
    g->data.geometry = nullptr;
  }
  if (g->flags & BGEOMFLAG_CALLERSTORAGE)
    g->flags |= BGEOMFLAG_DELETED;
  else
    bkHeapFree(g);
}

void bcCollisionGeometrySetControllingActorInstance(_TBCollisionGeometry* g, _TBActorInstance* actorInstance) {
  if (!g || g->type != EBBODY_MESH || !g->data.mesh) return;
  bcCollisionMeshSetControllingActorInstance(g->data.mesh, actorInstance);
  // The actor's pose has to be ready before the radius is taken from its bounds, and the volume
  // may depend on that radius. The tensor keeps its value from creation.
  if (actorInstance) baPrepActorInstance(actorInstance, 1);
  bcCollisionMeshRecordAnimState(g->data.mesh);
  bCollisionGeometryUpdateRadius(g);
  bCollisionGeometryUpdateVolume(g);
}

// --- Radius and volume ---

void bCollisionGeometryUpdateRadius(_TBCollisionGeometry* g) {
  void* p = g->data.geometry;
  Axial ax;
  // True while the radius is measured about the shape's own centre; it is then widened by the
  // distance from there to the centre of mass.
  bool grow = true;
  if (!p && g->type != EBBODY_POINT && g->type != EBBODY_NONE && g->type != EBBODY_PLANE &&
      g->type != EBBODY_ALWAYS && g->type != EBBODY_COMBINED)
    return;
  switch (g->type) {
    case EBBODY_POINT: case EBBODY_NONE:
      g->boundingRadius = 0;
      break;
    case EBBODY_LINE: {
      const _TBCollisionLine* l = g->data.line;
      float d[3] = {l->end[0] - l->start[0], l->end[1] - l->start[1], l->end[2] - l->start[2]};
      g->boundingRadius = Length3(d) * 0.5f;
      break;
    }
    case EBBODY_TRIANGLE:
      g->boundingRadius = TriangleRadius(g->data.triangle);
      break;
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL:
      g->boundingRadius = g->data.sphere->radius;
      break;
    case EBBODY_SPHERELIST: {
      float r = 0;
      const _TBCollisionSphereList* sl = g->data.sphereList;
      for (int i = 0; i < sl->noof; i++) r = fmaxf(r, Length3(sl->list[i].centre) + sl->list[i].radius);
      g->boundingRadius = r;
      break;
    }
    case EBBODY_AABOX: case EBBODY_AABOX_SHELL:
      g->boundingRadius = fmaxf(Length3(g->data.aabox->min), Length3(g->data.aabox->max));
      break;
    case EBBODY_BOX: case EBBODY_BOX_SHELL:
      g->boundingRadius = Length3(g->data.box->halfSize);
      break;
    case EBBODY_MESH: {
      float mn[3], mx[3], s = 0;
      MeshBounds(g->data.mesh, mn, mx);
      // The larger square on each axis finds the furthest corner even when the bounds are off
      // centre: x from -3 to 1, y from 0 to 4 and no depth give 9 + 16, a radius of 5.
      for (int k = 0; k < 3; k++) s += fmaxf(mn[k] * mn[k], mx[k] * mx[k]);
      g->boundingRadius = sqrtf(s);
      break;
    }
    case EBBODY_PLANE: case EBBODY_ALWAYS:
      g->boundingRadius = kUnboundedRadius;
      break;
    case EBBODY_BOUNDEDPLANE: case EBBODY_TRIANGLELIST: {
      _TBCollisionTriangleList* tl = g->data.triangleList;
      // A radius of 0 is read as bounds not yet worked out. The list's own centre then replaces
      // the one that creation stored.
      if (tl->boundingRadius == 0) bcTriangleListSetBounds(tl);
      g->boundingRadius = tl->boundingRadius;
      Copy4(g->centreOfMass, tl->centreOfMass);
      Copy4(g->centreOfGeometry, tl->centreOfMass);
      g->centreOfMass[3] = g->centreOfGeometry[3] = 1.0f;
      break;
    }
    case EBBODY_COMBINED: {
      grow = false;
      _TBCollisionGeometry* head = g->head;
      if (!head || head->next == head) {
        g->boundingRadius = 0;
        Set4(g->centreOfGeometry, 0, 0, 0, 1);
        break;
      }
      _TBCollisionAABox box;
      // The seed lies inside the first child's cube and so adds nothing. Each child counts as a
      // cube of its bounding radius, which holds it at any angle, so the stored angles are not
      // needed.
      BoxFromPoint(&box, g->data.attachment[0].offset);
      int i = 0;
      for (_TBCollisionGeometry* c = head->next; c != head; c = c->next, i++) {
        const float* o = g->data.attachment[i].offset;
        const float r = c->boundingRadius;
        const float lo[3] = {o[0] - r, o[1] - r, o[2] - r}, hi[3] = {o[0] + r, o[1] + r, o[2] + r};
        Widen(&box, lo);
        Widen(&box, hi);
      }
      g->boundingRadius = fmaxf(Length3(box.min), Length3(box.max));
      // Offsets are relative to the centre of mass, so it is added back to the middle of the box.
      for (int k = 0; k < 3; k++) g->centreOfGeometry[k] = (box.min[k] + box.max[k]) * 0.5f + g->centreOfMass[k];
      g->centreOfGeometry[3] = 1.0f;
      break;
    }
    case EBBODY_USER: {
      _TBCollisionUser* u = g->data.user;
      // A true result means the callback's radius stands as it is, with no widening afterwards.
      if (u->centreOfMassFunc &&
          ((TBUserCentreOfMassFunc)(void*)u->centreOfMassFunc)(u->context, g->centreOfMass, g->centreOfGeometry,
                                                                &g->boundingRadius))
        grow = false;
      break;
    }
    default:
      // Measured from the middle of the axis: a cylinder of radius 3 and height 8 reaches its rim
      // at 5. For radius 3 and height 2 an oriented capsule gets 1 + 3 = 4, an axis-aligned one
      // sqrt(16 + 9) = 5.
      if (!GetAxial(g->type, p, &ax)) return;
      if (g->type == EBBODY_AACAPSULE || g->type == EBBODY_AACAPSULE_SHELL)
        g->boundingRadius = sqrtf((ax.height * 0.5f + ax.radius) * (ax.height * 0.5f + ax.radius) + ax.radius * ax.radius);
      else if (g->type == EBBODY_CAPSULE || g->type == EBBODY_CAPSULE_SHELL)
        g->boundingRadius = ax.height * 0.5f + ax.radius;
      else
        g->boundingRadius = sqrtf(ax.radius * ax.radius + ax.height * ax.height * 0.25f);
      break;
  }
  if (grow) {
    const float d[3] = {g->centreOfMass[0] - g->centreOfGeometry[0], g->centreOfMass[1] - g->centreOfGeometry[1],
                        g->centreOfMass[2] - g->centreOfGeometry[2]};
    g->boundingRadius += Length3(d);
  }
}

void bCollisionGeometryUpdateVolume(_TBCollisionGeometry* g) {
  void* p = g->data.geometry;
  Axial ax;
  // Some cases below use this, so the radius must be up to date before the call.
  float r = g->boundingRadius;
  switch (g->type) {
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL: {
      float s = g->data.sphere->radius;
      g->volume = kFourPiOverThree * s * s * s;
      return;
    }
    case EBBODY_SPHERELIST: {
      float v = 0;
      for (int i = 0; i < g->data.sphereList->noof; i++) {
        float s = g->data.sphereList->list[i].radius;
        v += kFourPiOverThree * s * s * s;
      }
      g->volume = v;
      return;
    }
    case EBBODY_AABOX: case EBBODY_AABOX_SHELL: {
      const _TBCollisionAABox* b = g->data.aabox;
      g->volume = (b->max[0] - b->min[0]) * (b->max[1] - b->min[1]) * (b->max[2] - b->min[2]);
      return;
    }
    case EBBODY_BOX: case EBBODY_BOX_SHELL: {
      const float* h = g->data.box->halfSize;
      g->volume = 8 * h[0] * h[1] * h[2];
      return;
    }
    case EBBODY_MESH:
      g->volume = g->data.mesh->volume != 0 ? g->data.mesh->volume : kFourPiOverThree * r * r * r;
      return;
    case EBBODY_BOUNDEDPLANE: case EBBODY_TRIANGLELIST: case EBBODY_USER:
      g->volume = kFourPiOverThree * r * r * r;
      return;
    case EBBODY_COMBINED: {
      float v = 0;
      if (g->head)
        for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next) v += c->volume;
      g->volume = v;
      return;
    }
    default:
      break;
  }
  if (p && GetAxial(g->type, p, &ax)) {
    // The three kinds share this factor: radius 1 and height 3 give 3 pi for a cylinder and pi for
    // a cone. A capsule adds a full ball for its two ends, so its height does not include them.
    float base = ax.radius * ax.radius * ax.height;
    switch (g->type) {
      case EBBODY_AACONE: case EBBODY_AACONE_SHELL: case EBBODY_CONE: case EBBODY_CONE_SHELL:
        g->volume = kPiOverThree * base;
        return;
      case EBBODY_AACAPSULE: case EBBODY_AACAPSULE_SHELL: case EBBODY_CAPSULE: case EBBODY_CAPSULE_SHELL:
        g->volume = kFourPiOverThree * ax.radius * ax.radius * ax.radius + kPi * base;
        return;
      default:
        g->volume = kPi * base;
        return;
    }
  }
  g->volume = 0;
}

// --- Scaling ---

void bCollisionDataScale(_UBGeometryType data, EBBodyType type, float s) {
  // Positions and sizes are scaled about the origin, in the primitive alone: a geometry that uses
  // it keeps its old mass, tensor, radius and volume until they are refreshed. Meshes, triangle
  // lists and user shapes reach the default case and stay unchanged.
  if (s == 1.0f || !data.geometry) return;
  auto scale3 = [s](float* v) {
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
  };
  Axial ax;
  switch (type) {
    case EBBODY_POINT: scale3(data.point->position); return;
    case EBBODY_LINE: scale3(data.line->start); scale3(data.line->end); return;
    case EBBODY_TRIANGLE:
      for (int i = 0; i < 3; i++) scale3(data.triangle->verts[i]);
      return;
    case EBBODY_AABOX: case EBBODY_AABOX_SHELL: scale3(data.aabox->min); scale3(data.aabox->max); return;
    case EBBODY_BOX: case EBBODY_BOX_SHELL: scale3(data.box->position); scale3(data.box->halfSize); return;
    case EBBODY_SPHERE: case EBBODY_SPHERE_SHELL: scale3(data.sphere->centre); data.sphere->radius *= s; return;
    case EBBODY_SPHERELIST:
      for (int i = 0; i < data.sphereList->noof; i++) {
        scale3(data.sphereList->list[i].centre);
        data.sphereList->list[i].radius *= s;
      }
      return;
    default:
      if (GetAxial(type, data.geometry, &ax)) {
        _TBCollisionAACylinder* c = (_TBCollisionAACylinder*)data.geometry;
        // The radius and height in ax are copies, so the scaling is written through the struct
        // itself, and a null orientation tells which struct applies.
        if (ax.orientation) {
          _TBCollisionCylinder* oc = (_TBCollisionCylinder*)data.geometry;
          scale3(oc->base);
          oc->radius *= s;
          oc->height *= s;
        } else {
          scale3(c->base);
          c->radius *= s;
          c->height *= s;
        }
      }
      return;
  }
}
