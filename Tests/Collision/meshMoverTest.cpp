// A moving collision mesh against primitives, planes and other meshes, the boxes, cones and triangles
// against meshes, and the mesh cells of the table under the contract.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collAABox.h"
#include "bCollision/collBox.h"
#include "bCollision/collCone.h"
#include "bCollision/collMesh.h"
#include "bCollision/collSphere.h"
#include "bCollision/collTriangle.h"
#include "bMaths/maths.h"
#include "collMeshWriter.h"
#include "pairHarness.h"

namespace {

using qftools::CollMeshLayout;
using qftools::CollMeshOptions;
using qftools::CollMeshTriangle;

CollMeshTriangle Tri(const float* a, const float* b, const float* c, int face) {
  CollMeshTriangle t;
  memcpy(t.v[0], a, 12);
  memcpy(t.v[1], b, 12);
  memcpy(t.v[2], c, 12);
  t.faceId = face;
  return t;
}

/// The cube of half side h about the origin, its faces turned outwards.
std::vector<CollMeshTriangle> Cube(float h) {
  std::vector<CollMeshTriangle> tris;
  for (int axis = 0; axis < 3; axis++)
    for (int side = -1; side <= 1; side += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      float q[4][3];
      const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
      for (int i = 0; i < 4; i++) {
        q[i][axis] = h * (float)side;
        q[i][u] = h * us[i];
        q[i][v] = h * vs[i];
      }
      const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& o : order) {
        CollMeshTriangle t = Tri(q[o[0]], q[o[1]], q[o[2]], 10 + axis);
        // (V1 - V0) x (V2 - V1) must point out of the cube
        float e1[3], e2[3];
        for (int k = 0; k < 3; k++) {
          e1[k] = t.v[1][k] - t.v[0][k];
          e2[k] = t.v[2][k] - t.v[1][k];
        }
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[axis] * (float)side < 0) {
          float tmp[3];
          memcpy(tmp, t.v[1], 12);
          memcpy(t.v[1], t.v[2], 12);
          memcpy(t.v[2], tmp, 12);
        }
        tris.push_back(t);
      }
    }
  return tris;
}

/// A floor of two triangles at y 0 over x, z -4..4, facing up.
std::vector<CollMeshTriangle> Floor() {
  const float a[3] = {-4, 0, -4}, b[3] = {-4, 0, 4}, c[3] = {4, 0, 4}, d[3] = {4, 0, -4};
  return {Tri(a, b, c, 1), Tri(a, c, d, 2)};
}

class MeshMovers : public discfix::DiscTest {
 protected:
  void TearDown() override {
    for (_TBCollisionMesh* m : loaded_) bDeleteCollisionMesh(m);
    pairharness::ArenaReset();
    DiscTest::TearDown();
  }
  _TBCollisionMesh* Load(const std::vector<CollMeshTriangle>& tris, CollMeshLayout layout, bool convex = false,
                         const float* position = nullptr) {
    CollMeshOptions o;
    o.layout = layout;
    o.convex = convex;
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    EXPECT_FALSE(image.empty()) << error;
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(m, nullptr);
    if (m) {
      m->resInfo.packageId.word = 0;
      loaded_.push_back(m);
      if (position) bcCollisionMeshSetPosition(m, position);
    }
    return m;
  }
  std::vector<_TBCollisionMesh*> loaded_;
};

constexpr int kAll = 0x1F;

}  // namespace

TEST_F(MeshMovers, AMovingMeshIsThePrimitivesTestTurnedRound) {
  _TBCollisionMesh* m = Load(Cube(1), CollMeshLayout::CellGrid);
  ASSERT_NE(m, nullptr);
  const _TBCollisionSphere s = {{{4, 0, 0, 1}}, 1};
  const float plusX[4] = {4, 0, 0, 1}, minusX[4] = {-4, 0, 0, 1};
  _TBCollision byMesh[4], bySphere[4];
  const int n1 = bcCollide(EBBODY_MESH, m, EBBODY_SPHERE, &s, plusX, nullptr, nullptr, kAll, byMesh, 4);
  const int n2 = bcCollide(EBBODY_SPHERE, &s, EBBODY_MESH, m, minusX, nullptr, nullptr, kAll, bySphere, 4);
  ASSERT_GE(n1, 1);  // the face's two triangles may both be met
  ASSERT_EQ(n1, n2);
  EXPECT_NEAR(byMesh[0].time, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(byMesh[0].time, bySphere[0].time);
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(byMesh[0].normal[k], -bySphere[0].normal[k]);
  EXPECT_EQ(byMesh[0].info3D.tri1, bySphere[0].info3D.tri2);
  EXPECT_EQ(byMesh[0].info3D.mesh1.get(), m);
  EXPECT_EQ(byMesh[0].info3D.mesh2.get(), nullptr);
  EXPECT_EQ(byMesh[0].info3D.tri2, 0);
  // the impact where the mesh has moved to: the sphere's nearest point
  EXPECT_NEAR(byMesh[0].impact[0], 3.0f, 1e-4f);

  // a sphere of radius 0.000001 is its centre point
  const _TBCollisionSphere dot = {{{0.5f, 0.5f, 0.5f, 1}}, 0.000001f};
  const _TBCollisionPoint p = {{0.5f, 0.5f, 0.5f, 1}};
  const float up[4] = {0, 2, 0, 1};
  _TBCollision r1[4], r2[4];
  const int a = bcCollideMeshSphere(m, &dot, up, nullptr, nullptr, kAll, r1, 4);
  ASSERT_EQ(a, bcCollideMeshPoint(m, &p, up, nullptr, nullptr, kAll, r2, 4));
  ASSERT_GE(a, 1);
  EXPECT_FLOAT_EQ(r1[0].time, r2[0].time);

  // against a triangle: the triangle's own normal, and the impact is the contact point
  _TBCollisionTriangle t = {{{-2, -2, 3, 1}, {2, -2, 3, 1}, {0, 2, 3, 1}}, {0, 0, 0, 1}};
  bcCalculateTriangleNormal(&t);
  const float plusZ[4] = {0, 0, 4, 1};
  _TBCollision r[4];
  const int nt = bcCollideMeshTriangle(m, &t, plusZ, nullptr, nullptr, kAll, r, 4);
  ASSERT_GE(nt, 1);
  EXPECT_NEAR(r[0].time, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(r[0].normal[2], t.normal[2]);
  EXPECT_NEAR(r[0].impact[2], 3.0f, 1e-4f);
}

TEST_F(MeshMovers, AgainstAPlane) {
  const float raised[4] = {0, 1.5f, 0, 1};
  _TBCollisionMesh* m = Load(Cube(1), CollMeshLayout::CellGrid, false, raised);
  ASSERT_NE(m, nullptr);
  const float motion[4] = {0, -2, 0, 1};
  _TBCollision r[8];
  // the cube's lowest face 0.5 above the floor, moving down by 2: the first vertex there at time 0.25
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  ASSERT_EQ(bcCollideMeshPlane(m, &ground, motion, nullptr, nullptr, kAll | BCOLLFLAG_FACEID, r, 8), 1);
  EXPECT_NEAR(r[0].time, 0.25f, 1e-5f);
  EXPECT_NEAR(r[0].impact[1], 0.0f, 1e-5f);
  EXPECT_EQ(r[0].info3D.mesh1.get(), m);
  EXPECT_EQ(r[0].info3D.typeID1, 10u);
  // the plane y <= 1: its four lowest vertices lie 0.5 under it, in vertex order, each a start contact
  const _TBCollisionPlane high = {{0, 1, 0, 1}};
  ASSERT_EQ(bcCollideMeshPlane(m, &high, motion, nullptr, nullptr, kAll, r, 8), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(r[i].penetration, 0.5f, 1e-5f);
    EXPECT_NEAR(r[i].impact[1], 0.5f, 1e-5f);
    EXPECT_EQ(r[i].flags, (unsigned)BCOLLRESULT_ATSTART);
  }
  const float turn[4] = {0, 0.38268343f, 0, 0.92387953f};
  EXPECT_EQ(bcCollideMeshPlane(m, &ground, motion, turn, nullptr, kAll, r, 8), 0);
}

TEST_F(MeshMovers, AgainstMeshes) {
  const float left[4] = {0, 0, 0, 1}, far[4] = {3, 0, 0, 1}, near[4] = {1.5f, 0.2f, 0, 1};
  _TBCollisionMesh* a = Load(Cube(1), CollMeshLayout::CellGrid, true, left);
  _TBCollisionMesh* b = Load(Cube(1), CollMeshLayout::CellGrid, true, far);
  _TBCollisionMesh* c = Load(Cube(1), CollMeshLayout::CellGrid, true, near);
  _TBCollisionMesh* tree = Load(Cube(1), CollMeshLayout::BoxTree);
  _TBCollisionMesh* floor = Load(Floor(), CollMeshLayout::CellGrid);
  ASSERT_TRUE(a && b && c && tree && floor);
  _TBCollision r[8];
  EXPECT_EQ(bcCollideMeshMeshConvex(a, b, nullptr, nullptr, nullptr, kAll, r, 8), 0);
  ASSERT_EQ(bcCollideMeshMesh(a, c, nullptr, nullptr, nullptr, kAll, r, 8), 1);
  EXPECT_GT(r[0].penetration, 0.0f);
  EXPECT_EQ(r[0].time, 0.0f);
  EXPECT_EQ(r[0].flags, 0u);
  EXPECT_LT(r[0].normal[0], 0.0f);  // from B towards A
  // a box tree as A and a mesh that is not convex: no test
  EXPECT_EQ(bcCollideMeshMesh(tree, floor, nullptr, nullptr, nullptr, kAll, r, 8), 0);
  // triangle by triangle: the cube's bottom face crossing the floor, deepest first
  const float sunk[4] = {0, 0.8f, 0, 1};
  _TBCollisionMesh* d = Load(Cube(1), CollMeshLayout::CellGrid, false, sunk);
  const int n = bcCollideMeshMesh(d, floor, nullptr, nullptr, nullptr, kAll, r, 8);
  ASSERT_GE(n, 1);
  for (int i = 1; i < n; i++) EXPECT_GE(r[i - 1].penetration, r[i].penetration);
  EXPECT_EQ(r[0].info3D.mesh1.get(), d);
  EXPECT_EQ(r[0].info3D.mesh2.get(), floor);
}

TEST_F(MeshMovers, BoxesConesAndTrianglesAgainstMeshes) {
  _TBCollisionMesh* floor = Load(Floor(), CollMeshLayout::BoxTree);
  ASSERT_NE(floor, nullptr);
  _TBCollision r[8];
  // a box sunk into the floor, one end deeper: the records deepest first
  _TBCollisionBox box = {{0, 0.5f, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
  bmVanillaQuatZRotation(box.orientation, 0.2f);
  const int n = bcCollideBoxMesh(&box, floor, nullptr, nullptr, nullptr, kAll, r, 8);
  ASSERT_GE(n, 2);
  for (int i = 1; i < n; i++) EXPECT_GE(r[i - 1].penetration, r[i].penetration);
  const _TBCollisionAABox aabox = {{-1, -0.3f, -1, 1}, {1, 1, 1, 1}};
  ASSERT_GE(bcCollideAABoxMesh(&aabox, floor, nullptr, nullptr, nullptr, kAll, r, 8), 1);
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  // placed: records in the world
  const float placed[4] = {10, 0, 0, 1};
  _TBCollisionMesh* moved = Load(Floor(), CollMeshLayout::CellGrid, false, placed);
  const _TBCollisionAABox there = {{9, -0.3f, -1, 1}, {11, 1, 1, 1}};
  ASSERT_GE(bcCollideAABoxMesh(&there, moved, nullptr, nullptr, nullptr, kAll, r, 8), 1);
  EXPECT_GT(r[0].impact[0], 8.9f);
  EXPECT_NEAR(r[0].position[0], 9.0f, 1e-5f);
  const _TBCollisionCone cone = {{0, -0.2f, 0, 1}, {0, 0, 0, 1}, 1, 2};
  ASSERT_GE(bcCollideConeMesh(&cone, floor, nullptr, nullptr, nullptr, kAll, r, 8), 1);
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
}

TEST_F(MeshMovers, TheMeshCellsOfTheTableKeepTheContract) {
  _TBCollisionMesh* meshes[2] = {Load(Cube(1), CollMeshLayout::BoxTree), Load(Cube(1), CollMeshLayout::CellGrid)};
  const EBCollisionType kinds[] = {EBCOLLISION_POINT,     EBCOLLISION_LINE,      EBCOLLISION_TRIANGLE,
                                   EBCOLLISION_PLANE,     EBCOLLISION_AACYLINDER, EBCOLLISION_CYLINDER,
                                   EBCOLLISION_AABOX,     EBCOLLISION_BOX,       EBCOLLISION_SPHERE,
                                   EBCOLLISION_AACAPSULE, EBCOLLISION_CAPSULE,   EBCOLLISION_AACONE,
                                   EBCOLLISION_CONE};
  pairharness::Rng rng(42);
  for (_TBCollisionMesh* m : meshes)
    for (EBCollisionType k : kinds)
      for (int i = 0; i < 60; i++) {
        void* prim = pairharness::Generate(k, i % 5 == 4 ? pairharness::Case::Degenerate : pairharness::Case::Random, rng);
        if (k == EBCOLLISION_PLANE && i % 5 == 4) continue;  // a plane without a normal
        float* motion = (float*)pairharness::ArenaAlloc(16);
        rng.Point(motion, 3.0f);
        // A boolean test gets room for every triangle: a walk that drops a record to file a start contact
        // leaves that slot's earlier fields in it (left to the walk's own tests).
        const bool quick = i % 3 == 2;
        const int flags = quick ? (kAll | BCOLLFLAG_BOOLEAN) : i % 2 ? kAll : (BCOLLFLAG_TIME | BCOLLFLAG_NORMAL);
        // the primitive against the mesh, and the mesh against the primitive
        for (int order = 0; order < 2; order++) {
          if (order == 0 && k == EBCOLLISION_PLANE) continue;
          const TBCollideFunc f =
              order == 0 ? bColFuncList[(k << 5) | EBCOLLISION_MESH] : bColFuncList[(EBCOLLISION_MESH << 5) | k];
          ASSERT_NE(f, nullptr) << k << " order " << order;
          pairharness::PairCall call = {f, order == 0 ? prim : (void*)m, order == 0 ? (void*)m : prim,
                                        i % 7 == 0 ? nullptr : motion, nullptr, nullptr, flags, quick ? 64 : 1 + i % 4};
          ASSERT_TRUE(pairharness::CheckContract(call)) << pairharness::Describe(call) << " kind " << k << " order "
                                                        << order;
        }
      }
  // mesh against mesh, convex and not
  _TBCollisionMesh* convex[2] = {Load(Cube(1), CollMeshLayout::CellGrid, true),
                                 Load(Cube(1), CollMeshLayout::CellGrid, true)};
  for (int i = 0; i < 40; i++) {
    float pos[4];
    rng.Point(pos, 2.5f);
    bcCollisionMeshSetPosition(convex[1], pos);
    for (_TBCollisionMesh* b : {convex[1], meshes[0]}) {
      pairharness::PairCall call = {bColFuncList[(EBCOLLISION_MESH << 5) | EBCOLLISION_MESH], convex[0], b, nullptr,
                                    nullptr, nullptr, i % 2 ? kAll : BCOLLFLAG_PENETRATION, 1 + i % 8};
      ASSERT_TRUE(pairharness::CheckContract(call)) << pairharness::Describe(call);
    }
  }
}
