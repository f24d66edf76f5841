// Cloth: the surface triangles kept on the points, the points' normals and the air on the cloth.
#include "bCollision/cloth.h"

#include <string.h>

#include "bCollision/collTriangle.h"
#include "bCollision/collision.h"
#include "bodyInternal.h"

using namespace bcol;

namespace {

// Keeps a cloth's derived data in step with its point bodies and applies air forces to them. The
// update copies the points into the triangle list, moves the list's body to match and, unless the
// air model is off, rebuilds a normal per point. The air resistance step reads those normals, so
// it depends on an earlier update having filled them.
bool AirOff(int flags) { return (flags & BCLOTHFLAG_AIRMODEL) == BCLOTHFLAG_AIROFF; }

/// The drag of the material pair (m, m) of body 0's material times the world's fluid viscosity.
float MaterialDrag(const _TBSimulationSystem& s) {
  // Without a body or a simulation the drag is zero, which cancels the drag forces but not the
  // pressure term.
  if (s.noofBodies <= 0 || !s.body[0] || !s.simulation) return 0.0f;
  float drag = 0;
  const int m = s.body[0]->material;
  bGetMaterialPairProperties(s.simulation, m, m, nullptr, nullptr, nullptr, &drag, nullptr, nullptr);
  return drag * s.simulation->globalFluidViscosity;
}

}  // namespace

// Moves the surface body by placement alone: it is disabled and stopped, then set at the list's
// centre of mass.
void bSystemPlaceTriangleListBody(_TBBody* body, _TBCollisionTriangleList* triList, _TBCollisionGeometry* geometry) {
  if (!body) return;
  bcBodyEnable(body, 0);
  bBodyStop(body);
  bBodySetPosition(body, triList->centreOfMass, EBBODYPOSREF_CENTREOFROTATION, 0);
  if (body->simulation) bSimUpdateBodyContacts(body->simulation, body);
  if (geometry) {
    bCollisionGeometryUpdateRadius(geometry);
    Copy4(geometry->centreOfRotation, geometry->centreOfMass);
  }
}

void bClothUpdateTriList(_TBCloth* c) {
  _TBCollisionTriangle* tris = c->triList.list.get();
  if (!tris || !c->bodyIndices) return;
  const int ys = c->ySegments;
  // A strip of ys segments has 2 * ys + 2 indices and 2 * ys triangles, and the loop skips one
  // entry between strips. With ys = 3 that is 8 indices, 6 triangles and the next strip at 9.
  const int stripLength = 2 * ys + 2;
  const int n = c->system.noofBodies;
  int written = 0;
  for (int start = 0; start + stripLength <= c->noofVerts; start += stripLength + 1) {
    const int base = written;
    for (int k = 0; k < stripLength; k++) {
      const int index = c->bodyIndices[start + k];
      if (index < 0 || index >= n || !c->system.body[index]) continue;
      const float* p = c->system.body[index]->nextPosition;
      // Point k is vertex 0 of triangle k, 1 of triangle k - 1 and 2 of triangle k - 2.
      for (int v = 0; v < 3; v++) {
        const int t = k - v;
        if (t < 0 || t >= 2 * ys || base + t >= c->triList.noof) continue;
        Set4(tris[base + t].verts[v], p[0], p[1], p[2], 1.0f);
        // Vertex 2 is the last of a triangle's corners to be written, so the normal is taken only
        // then.
        if (v == 2) bcCalculateTriangleNormal(&tris[base + t]);
      }
    }
    // Advances by a whole strip even if points were skipped, so later strips keep their own
    // triangles.
    written += 2 * ys;
    if (written >= c->triList.noof) break;
  }
  bcTriangleListSetBounds(&c->triList);
}

void bClothUpdate(_TBCloth* c) {
  if (c->triList.list) {
    bClothUpdateTriList(c);
    bSystemPlaceTriangleListBody(c->triListBody, &c->triList, c->triCollision);
  }
  if (AirOff(c->flags) || !c->normals || !c->bodyIndices) return;
  const int stride = c->ySegments + 1;
  const int n = c->system.noofBodies;
  for (int e = 0; e < c->noofVerts; e++) {
    const int i = c->bodyIndices[e];
    if (i < 0 || i >= n || stride <= 0) continue;
    const int row = i / stride, col = i % stride;
    // Neighbours are the previous row and column, or the next ones on the first. With a stride of
    // 4, point 6 uses 2 and 5, while point 0 uses 4 and 1.
    const int rowN = row == 0 ? i + stride : i - stride;
    const int colN = col == 0 ? i + 1 : i - 1;
    if (rowN < 0 || rowN >= n || colN < 0 || colN >= n) continue;
    const _TBBody* P = c->system.body[i];
    const _TBBody* R = c->system.body[rowN];
    const _TBBody* C = c->system.body[colN];
    if (!P || !R || !C) continue;
    float e1[4], e2[4], nrm[4];
    for (int k = 0; k < 3; k++) {
      e1[k] = P->position[k] - R->position[k];
      e2[k] = P->position[k] - C->position[k];
    }
    bbody::Cross(nrm, e2, e1);
    const float len = bbody::ApproxSqrt(Dot(nrm, nrm));
    // A degenerate corner keeps its previous normal, and the division below is avoided.
    if (len == 0.0f) continue;
    // Taking the next neighbour instead of the previous one reverses an edge and so the cross
    // product. One reversal needs the minus; two cancel out.
    const float s = ((row == 0) != (col == 0) ? -1.0f : 1.0f) / len;
    Set4(c->normals[i], nrm[0] * s, nrm[1] * s, nrm[2] * s, 1.0f);
  }
}

void bClothApplyAirResistance(_TBCloth* c) {
  if (AirOff(c->flags) || !c->normals) return;
  const _TBSimulationSystem& s = c->system;
  int n = s.noofBodies;
  // With this flag the last body is not a cloth point, so it gets no air force and does not count
  // in the mean.
  if (c->flags & BCLOTHFLAG_LASTNOTPOINT) n--;
  if (n <= 0) return;
  const float drag = MaterialDrag(s);
  const float k = c->dragCoefficient * drag;
  const int model = c->flags & BCLOTHFLAG_AIRMODEL;
  float sum = 0;
  for (int i = 0; i < n; i++) {
    _TBBody* b = s.body[i];
    if (!b) continue;
    const float* N = c->normals[i];
    const float* v = b->velocity;
    const float vn = Dot(N, v);
    sum += vn;
    float f[4];
    if (model == 0) {
      Set4(f, -k * vn * N[0], -k * vn * N[1], -k * vn * N[2], 1.0f);
    } else if (model == BCLOTHFLAG_AIRLATERAL) {
      const float l = c->lateralDragCoefficient * drag;
      // Splits the velocity into its part along the normal and the remainder along the cloth, each
      // with its own coefficient.
      for (int j = 0; j < 3; j++) f[j] = -k * vn * N[j] - l * (v[j] - vn * N[j]);
      f[3] = 1.0f;
    } else {
      continue;
    }
    bcBodyApplyForce(b, f, nullptr, 0, 255, 0, 127);
  }
  if (model == 0) return;
  // The mean outward speed drives one pressure for the whole cloth, opposing its swelling or
  // shrinking. If every point moves outward at 2 and the multiplier is 3, p is -6 and each point
  // is pushed inward.
  const float p = -(sum / (float)n) * c->airPressureMultiplier;
  for (int i = 0; i < n; i++) {
    _TBBody* b = s.body[i];
    if (!b) continue;
    const float* N = c->normals[i];
    float f[4] = {p * N[0], p * N[1], p * N[2], 1.0f};
    bcBodyApplyForce(b, f, nullptr, 0, 255, 0, 127);
  }
}
