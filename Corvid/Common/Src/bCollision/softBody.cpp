// Soft body: its surface triangles kept on its points and the forces of its own springs.
#include "bCollision/cloth.h"

#include <math.h>

#include "bCollision/collTriangle.h"
#include "bCollision/collision.h"
#include "bCollision/joint.h"
#include "bodyInternal.h"

using namespace bcol;

// Moves a soft body's collision surface along with its points, then applies the body's own spring
// forces. bSoftBodyUpdate first has the triangles rebuilt from each point's nextPosition, with
// their normals and the list's bounds, and then passes the list on to its collision body. The
// springs come last, need the OWNSPRINGS flag and read position instead.
void bSoftBodyUpdateTriList(_TBSoftBody* sb) {
  _TBCollisionTriangle* tris = sb->triList.list.get();
  if (!tris || !sb->triListIndices) return;
  const int n = sb->system.noofBodies;
  for (int t = 0; t < sb->triList.noof; t++) {
    bool whole = true;
    for (int v = 0; v < 3; v++) {
      const int i = sb->triListIndices[3 * t + v];
      // One missing corner does not stop the others from moving, but the triangle then keeps its
      // previous normal.
      if (i < 0 || i >= n || !sb->system.body[i]) {
        whole = false;
        continue;
      }
      const float* p = sb->system.body[i]->nextPosition;
      Set4(tris[t].verts[v], p[0], p[1], p[2], 1.0f);
    }
    if (whole) bcCalculateTriangleNormal(&tris[t]);
  }
  bcTriangleListSetBounds(&sb->triList);
}

void bSoftBodyUpdate(_TBSoftBody* sb, float timestep) {
  if (sb->triList.list) {
    bSoftBodyUpdateTriList(sb);
    bSystemPlaceTriangleListBody(sb->triListBody, &sb->triList, sb->triCollision);
  }
  if (!(sb->flags & BSOFTBODYFLAG_OWNSPRINGS)) return;
  const _TBSimulationSystem& s = sb->system;
  for (int k = 0; k < s.noofJoints; k++) {
    _TBSpring* spring = reinterpret_cast<_TBSpring*>(s.joint[k]);
    if (!spring || spring->type != EBJOINT_FASTSPRING) continue;
    _TBBody* A = spring->body1;
    _TBBody* B = spring->body2;
    if (!A || !B) continue;
    float d[4] = {B->position[0] - A->position[0], B->position[1] - A->position[1], B->position[2] - A->position[2], 1};
    const float len = sqrtf(Dot(d, d));
    // Two points at the same place give no direction to push along, and dividing by zero would
    // spoil both velocities.
    if (len == 0.0f) continue;
    float u[4] = {d[0] / len, d[1] / len, d[2] / len, 1};
    // Positive when stretched: length 3, rest length 2 and springForce 50 give 50, pulling A
    // towards B and B towards A. A compressed spring gives a negative value and pushes them apart.
    const float f = (len - spring->restLength) * spring->springForce;
    float fa[4] = {u[0] * f, u[1] * f, u[2] * f, 1};
    float fb[4] = {-fa[0], -fa[1], -fa[2], 1};
    bBodyApplyForce(A, 1.0f, fa, nullptr);
    bBodyApplyForce(B, 1.0f, fb, nullptr);
    float rel[4] = {A->velocity[0] - B->velocity[0], A->velocity[1] - B->velocity[1], A->velocity[2] - B->velocity[2], 1};
    // The half is there because both ends change by w. With a closing speed of 4, damping 10 and
    // timestep 0.02, w is 0.4 and the closing speed falls to 3.2.
    const float w = Dot(rel, u) * spring->springDamping * timestep * 0.5f;
    for (int j = 0; j < 3; j++) {
      A->velocity[j] -= u[j] * w;
      B->velocity[j] += u[j] * w;
    }
  }
}
