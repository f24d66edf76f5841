// A body made of a collision mesh: its geometry takes the mesh's stored mass properties, its world copy
// is an instance of the mesh placed with the body, and its node joins the mesh group.
#include <string>
#include <vector>

#include "bCollision/collMesh.h"
#include "bodyFixture.h"
#include "collMeshWriter.h"

namespace {

using MeshBodies = BodyTest;

TEST_F(MeshBodies, ATreeMeshBodyPlacesItsInstance) {
  std::vector<qftools::CollMeshTriangle> tris(2);
  const float v[2][3][3] = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}};
  for (int i = 0; i < 2; i++) memcpy(tris[i].v, v[i], sizeof(v[i]));
  qftools::CollMeshOptions o;
  o.layout = qftools::CollMeshLayout::BoxTree;
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
  ASSERT_FALSE(image.empty()) << error;
  unsigned char* copy = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "test", 0, 0);
  memcpy(copy, image.data(), image.size());
  _TBCollisionMesh* mesh = bFixupCollisionMesh(copy, (int)image.size());
  ASSERT_NE(mesh, nullptr);
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_MESH, mesh, 0, nullptr, 0);
  ASSERT_NE(g, nullptr);
  const float pos[4] = {5, 0, 0, 1};
  _TBBody* b = bcBodyCreate(nullptr, g, nullptr, pos, nullptr, 0, 0, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->cNode->collisionGroups & 0xC, 0x4);
  EXPECT_EQ(b->cNode->flags & 0x2000, 0x2000) << "a box-tree mesh";
  EXPECT_TRUE(b->flags & BBODYFLAG_NOANIMVELOCITY);
  EXPECT_EQ(b->worldCollision.meshInstance->mesh, mesh);
  EXPECT_EQ(mesh->refCount, 1);
  ExpectVec(b->worldCollision.meshInstance->header.position, 5, 0, 0);
  EXPECT_TRUE(mesh->flags & 0x1) << "the placed mesh is marked translated";
  bcBodyDelete(b, 1);
  EXPECT_EQ(mesh->refCount, 0);
  bcCollisionGeometryDelete(g, 1);
  bDeleteCollisionMesh(mesh);
}

}  // namespace
