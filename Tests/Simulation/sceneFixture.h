// The fixture of the collision, contact and response tests: a world over the body fixture, with
// builders of ground (a static square of two triangles), boxes and balls.
#pragma once
#include <vector>

#include "../Bodies/bodyFixture.h"
#include "../../Corvid/Common/Src/bCollision/simulationPhases.h"
#include "bCollision/collision.h"
#include "bCollision/simulation.h"

class SceneTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
  }
  void TearDown() override {
    if (sim_) bcSimulationDelete(sim_);
    for (void* p : blocks_) bkHeapFree(p);
    BodyTest::TearDown();
  }
  _TBSimulation* World(int maxCollisions = 32, unsigned int flags = 0, _TBMaterialPair* table = nullptr,
                       int materials = 0) {
    sim_ = bcSimulationCreate(nullptr, maxCollisions, flags, table, materials, 0, 8, nullptr, 24, 16);
    return sim_;
  }
  /// A static square of two upward triangles, half size h, at height y (the list lives in the heap).
  _TBBody* Ground(float h = 10, float y = 0) {
    auto* tris = static_cast<_TBCollisionTriangle*>(HeapBlock(2 * sizeof(_TBCollisionTriangle)));
    const float v[4][3] = {{-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}};
    const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; t++) {
      for (int k = 0; k < 3; k++) {
        for (int c = 0; c < 3; c++) tris[t].verts[k][c] = v[idx[t][k]][c];
        tris[t].verts[k][3] = 1;
      }
      tris[t].normal[0] = 0, tris[t].normal[1] = 1, tris[t].normal[2] = 0, tris[t].normal[3] = 1;
    }
    auto* list = static_cast<_TBCollisionTriangleList*>(HeapBlock(sizeof(_TBCollisionTriangleList)));
    list->noof = 2;
    list->list = tris;
    bcTriangleListSetBounds(list);
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_TRIANGLELIST, list, 0, nullptr, 0);
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr,
                              BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, 0, nullptr);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  /// A static plane facing up at height y.
  _TBBody* Plane(float y = 0) {
    _TBCollisionPlane pl = {{0, 1, 0, y}};
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_PLANE, &pl, 0, nullptr, BGEOMFLAG_COPYDATA);
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr,
                              BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, 0, nullptr);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  /// A movable upright cylinder (radius r, height h, mass m) with its centre at (x, y, z): the flat-based
  /// block of the stacking scenes.
  _TBBody* Block(float x, float y, float z, float r = 0.5f, float h = 1, float m = 1, unsigned int flags = 0) {
    _TBCollisionAACylinder cy;
    memset(&cy, 0, sizeof(cy));
    cy.base[1] = -h / 2, cy.base[3] = 1, cy.radius = r, cy.height = h;
    const float p[4] = {x, y, z, 1};
    _TBBody* b = Body(Geom(EBBODY_AACYLINDER, cy, m), p, nullptr,
                      BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION | flags);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  /// A movable box of half size h and mass m with its centre at (x, y, z).
  _TBBody* BoxBody(float x, float y, float z, float h = 0.5f, float m = 1, unsigned int flags = 0) {
    _TBCollisionBox box;
    memset(&box, 0, sizeof(box));
    box.position[3] = 1, box.orientation[3] = 1;
    box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = h, box.halfSize[3] = 1;
    const float p[4] = {x, y, z, 1};
    _TBBody* b = Body(Geom(EBBODY_BOX, box, m), p, nullptr,
                      BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION | flags);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  _TBBody* Ball(float x, float y, float z, float r = 0.5f, float m = 1, unsigned int flags = BBODYFLAG_MOVABLE) {
    const float p[4] = {x, y, z, 1};
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, r), m), p, nullptr, flags | BBODYFLAG_DELETEWITHSIMULATION);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  void* HeapBlock(size_t n) {
    void* p = bkHeapAlloc((unsigned int)n, __FILE__, __LINE__, 0);
    memset(p, 0, n);
    blocks_.push_back(p);
    return p;
  }
  _TBSimulation* sim_ = nullptr;
  std::vector<void*> blocks_;
};
