// Changes to a body's geometry in place: moving its centre of mass, offsetting its collision shape and
// scaling it.
#include "bCollision/simulationContact.h"
#include "bodyInternal.h"

using namespace bcol;
using namespace bbody;

namespace {

void Sub3(float* v, const float* d) {
  v[0] -= d[0];
  v[1] -= d[1];
  v[2] -= d[2];
}

/// Moves the primitive by -v; false for the types the centre of mass cannot move in.
bool MovePrimitive(_TBCollisionGeometry* g, const float* v) {
  // Copies only the pointers, so the changes below reach the geometry's own data.
  _UBGeometryType d = g->data;
  switch (g->type) {
    // On false, bcBodyAdjustCentreOfMass returns before it has changed anything.
    case EBBODY_PLANE: case EBBODY_BOUNDEDPLANE: case EBBODY_TRIANGLELIST: case EBBODY_USER:
      return false;
    case EBBODY_NONE: case EBBODY_ALWAYS:
      return true;
    case EBBODY_LINE: Sub3(d.line->start, v); Sub3(d.line->end, v); return true;
    case EBBODY_AABOX: case EBBODY_AABOX_SHELL: Sub3(d.aabox->min, v); Sub3(d.aabox->max, v); return true;
    case EBBODY_TRIANGLE:
      for (int i = 0; i < 3; i++) Sub3(d.triangle->verts[i], v);
      return true;
    case EBBODY_SPHERELIST:
      for (int i = 0; i < d.sphereList->noof; i++) Sub3(d.sphereList->list[i].centre, v);
      return true;
    case EBBODY_COMBINED: {
      const int n = bCollisionGeometryChildren(g, nullptr, 0);
      // Moving the attachment offsets carries the children along; their own shape data stays
      // untouched.
      for (int i = 0; i < n; i++) Sub3(d.attachment[i].offset, v);
      return true;
    }
    case EBBODY_MESH: {
      float p[4] = {d.mesh->position[0] - v[0], d.mesh->position[1] - v[1], d.mesh->position[2] - v[2], 1};
      bcCollisionMeshSetPosition(d.mesh, p);
      return true;
    }
    default:
      // POINT, SPHERE, BOX and every cylinder, capsule and cone: the first vector.
      if ((unsigned int)g->type >= EBBODY_TYPES || !d.geometry) return false;
      Sub3((float*)d.geometry, v);
      return true;
  }
}

/// Adds the joints of the list (circular, from head) that hang on the body, without duplicates.
void Gather(_TBJoint** list, int* n, int cap, _TBJoint* j, _TBBody* body) {
  j = bJointGetFirst(j);  // one entry per joint: adjusting a joint moves all its sub-joints
  for (int i = 0; i < *n; i++)
    if (list[i] == j) return;
  if ((j->body1 == body || j->body2 == body) && *n < cap) list[(*n)++] = j;
}

}  // namespace

// Moves the centre of mass while the shape stays put in the world: the primitive moves by -v and
// the body's position by +v. With an offset of 1 in y, a sphere centred at 0 gets centre -1 and
// the body rises by 1. A mass of -1 keeps the current mass.
void bcBodyAdjustCentreOfMass(_TBBody* body, const float* offset, float mass, const TBMatrix moiIn, int adjustJoints,
                              EBBodySpaceRefType spaceRef) {
  _TBCollisionGeometry* g = body->collision;
  if (!g) return;
  float v[4];
  if (spaceRef == EBBODYSPACEREF_WORLD)
    ToBody(body, v, offset);
  else
    Set4(v, offset[0], offset[1], offset[2], 1);
  if (!MovePrimitive(g, v)) return;
  if (mass != -1.0f) {
    g->mass = mass;
    // A zero mass gets a zero inverse, so displacements don't move the body. The mass is set
    // before the tensor because the shift below uses it.
    g->massInverse = mass != 0 ? 1.0f / mass : 0.0f;
  }
  if (moiIn) {
    bcBodySetMomentOfInertia(body, moiIn, EBBODYSPACEREF_BODY);
  } else {
    TBMatrix I, cur;
    // The sum is built up from zero: the current tensor, shifted by v with the mass now in force.
    memcpy(I, bZeroMatrix, sizeof(TBMatrix));
    bcCollisionGeometryGetMomentOfInertia(g, cur);
    bmAddMomentOfInertia(I, v, cur, g->mass);
    I[3][3] = 1.0f;
    bcBodySetMomentOfInertia(body, I, EBBODYSPACEREF_BODY);
  }
  AddScaled(g->centreOfMass, g->centreOfMass, v, 1.0f);
  AddScaled(g->centreOfRotation, g->centreOfRotation, v, 1.0f);
  // The radius depends on the moved primitive, and the collision node's bounds below depend on the
  // radius.
  bCollisionGeometryUpdateRadius(g);
  if (body->cNode)
    bcCollisionNodeSetBounds(body->cNode, g->boundingRadius,
                             (body->flags & BBODYFLAG_HASBOUNDS) ? &body->worldBoundingBox : nullptr, nullptr);
  float w[4];
  ToWorld(body, w, v);
  AddScaled(body->position, body->position, w, 1.0f);
  if (!adjustJoints) return;
  // Every joint on the body is adjusted, however many there are.
  int cap = 0;
  // Counts an upper bound for the list. A joint found in both the simulation and the system counts
  // twice, so Gather can't run out of room.
  if (body->simulation && body->simulation->jointList) {
    _TBJoint* j = body->simulation->jointList;
    do {
      cap++;
      j = j->next;
    } while (j && j != body->simulation->jointList);
  }
  if (body->system) cap += body->system->noofJoints;
  if (!cap) return;
  _TBJoint* stackList[64];
  _TBJoint** list = stackList;
  // Up to 64 joints fit on the stack; only more than that need the heap.
  if (cap > 64) {
    list = (_TBJoint**)bkHeapAlloc((unsigned int)cap * sizeof(_TBJoint*), "File", 0, 0x2009);
    if (!list) {
      bkPrintf("bcBodyAdjustCentreOfMass: no room to list %d joints; joints adjusted one by one\n", cap);
    }
  }
  int n = 0;
  if (body->simulation && body->simulation->jointList) {
    _TBJoint* j = body->simulation->jointList;
    do {
      if (list) Gather(list, &n, cap, j, body);
      else if ((j->body1 == body || j->body2 == body) && bJointGetFirst(j) == j) {
        const float mv[4] = {-v[0], -v[1], -v[2], 1};
        bJointAdjustOffsets(j, j->body1 == body ? mv : nullptr, j->body2 == body ? mv : nullptr);
      }
      j = j->next;
    } while (j && j != body->simulation->jointList);
  }
  // Joints are gathered from both places before any is adjusted, since one reached twice would be
  // shifted twice.
  if (body->system && list)
    for (int i = 0; i < body->system->noofJoints; i++)
      if (_TBJoint* j = body->system->joint[i]) Gather(list, &n, cap, j, body);
  // Joint offsets move against the centre of mass, like the primitive, so the joints keep their
  // place in the world.
  const float mv[4] = {-v[0], -v[1], -v[2], 1};
  for (int i = 0; i < n; i++) {
    _TBJoint* j = list[i];
    bJointAdjustOffsets(j, j->body1 == body ? mv : nullptr, j->body2 == body ? mv : nullptr);
  }
  if (list && list != stackList) bkHeapFree(list);
}

// Shifts the geometry's three centres and leaves the primitive's data alone. With
// maintainCollisionPos the body's position stays too; otherwise the body wakes and moves by the
// same offset.
void bcBodyOffsetCollision(_TBBody* body, const float* offset, int maintainCollisionPos, EBBodySpaceRefType spaceRef) {
  _TBCollisionGeometry* g = body->collision;
  if (!g) return;
  // Both forms are needed: the centres are in body space, the position in world space.
  float local[4], world[4];
  if (spaceRef == EBBODYSPACEREF_WORLD) {
    Set4(world, offset[0], offset[1], offset[2], 1);
    ToBody(body, local, offset);
  } else {
    Set4(local, offset[0], offset[1], offset[2], 1);
    ToWorld(body, world, offset);
  }
  AddScaled(g->centreOfGeometry, g->centreOfGeometry, local, 1.0f);
  AddScaled(g->centreOfMass, g->centreOfMass, local, 1.0f);
  AddScaled(g->centreOfRotation, g->centreOfRotation, local, 1.0f);
  if (maintainCollisionPos) return;
  bcBodyEnable(body, 0);
  AddScaled(body->position, body->position, world, 1.0f);
  bBodyChangedPosition(body, 1);
  // Contacts are updated last, from the position already changed.
  if (body->simulation) bSimUpdateBodyContacts(body->simulation, body);
}

// Scales the shape and what derives from its size, but not the mass. A scale of 2 doubles the
// radius, makes the volume 8 times as large and the inertia 4 times.
void bBodyScale(_TBBody* body, float scale) {
  _TBCollisionGeometry* g = body->collision;
  if (scale == 1.0f || !g) return;
  if (g->type == EBBODY_COMBINED) {
    int i = 0;
    // The list is circular and its head is no child. The index i counts along with it, so
    // attachments must be in the same order as the children.
    for (_TBCollisionGeometry* c = g->head->next; c != g->head; c = c->next, i++) {
      for (int k = 0; k < 3; k++) g->data.attachment[i].offset[k] *= scale;
      bCollisionDataScale(c->data, c->type, scale);
    }
  } else {
    bCollisionDataScale(g->data, g->type, scale);
  }
  for (int k = 0; k < 3; k++) {
    g->centreOfGeometry[k] *= scale;
    g->centreOfMass[k] *= scale;
    g->centreOfRotation[k] *= scale;
  }
  g->boundingRadius *= scale;
  g->volume *= scale * scale * scale;
  TBMatrix I;
  bcCollisionGeometryGetMomentOfInertia(g, I);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) I[i][j] *= scale * scale;
  // The loop scaled the corner element as well; it isn't part of the inertia, so its old value is
  // put back.
  I[3][3] = g->momentOfInertia[3][3];
  // Going through the setter also refreshes the world-space inverse that the solvers use.
  bcBodySetMomentOfInertia(body, I, EBBODYSPACEREF_BODY);
  bcBodySetWorldCollisionGeometry(body, nullptr, nullptr, 1);
}
