// Segments and moving points against collision meshes: the heights a grid of vertical rays finds over a
// ground, a ramp and a step, in either layout and placed in the world; several layers in one probe,
// earliest first; slanted motions through the tree's node cull; and the contract over the mesh cells.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/collision.h"
#include "bMaths/maths.h"
#include "collMeshWriter.h"
#include "toolImage.h"
#include "pairHarness.h"

namespace {

using qftools::CollMeshLayout;
using qftools::CollMeshTriangle;

/// A quad from a to b to c to d (counter-clockwise seen from above), as two upward-facing triangles.
void Quad(std::vector<CollMeshTriangle>* tris, const float (&q)[4][3], int face) {
  const int order[2][3] = {{0, 3, 2}, {0, 2, 1}};
  for (const auto& o : order) {
    CollMeshTriangle t;
    for (int i = 0; i < 3; i++) memcpy(t.v[i], q[o[i]], sizeof(q[0]));
    t.faceId = face;
    tris->push_back(t);
  }
}

/// Flat ground at y 0 for x 0..4, a ramp rising to y 1 over x 4..6, a step at y 1.5 for x 6..8; z 0..4.
std::vector<CollMeshTriangle> Terrain() {
  std::vector<CollMeshTriangle> tris;
  const float ground[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  const float ramp[4][3] = {{4, 0, 0}, {6, 1, 0}, {6, 1, 4}, {4, 0, 4}};
  const float step[4][3] = {{6, 1.5f, 0}, {8, 1.5f, 0}, {8, 1.5f, 4}, {6, 1.5f, 4}};
  Quad(&tris, ground, 1);
  Quad(&tris, ramp, 2);
  Quad(&tris, step, 3);
  return tris;
}

/// The height the terrain was built with at x.
float TerrainHeight(float x) {
  if (x < 4.0f) return 0.0f;
  if (x < 6.0f) return (x - 4.0f) * 0.5f;
  return 1.5f;
}

/// Two layers over x, z 0..2: at y 0 and at y 1.
std::vector<CollMeshTriangle> Layers() {
  std::vector<CollMeshTriangle> tris;
  const float low[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  const float high[4][3] = {{0, 1, 0}, {2, 1, 0}, {2, 1, 2}, {0, 1, 2}};
  Quad(&tris, low, 10);
  Quad(&tris, high, 11);
  return tris;
}

void Set(float* v, float x, float y, float z) {
  v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f;
}

void Copy4(float* d, const float* s) { memcpy(d, s, 4 * sizeof(float)); }

constexpr int kAsk = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION;

class MeshRays : public discfix::DiscTest {
 protected:
  void TearDown() override {
    for (_TBCollisionMesh* m : loaded_) bDeleteCollisionMesh(m);
    pairharness::ArenaReset();
    DiscTest::TearDown();
  }
  _TBCollisionMesh* Fix(const std::vector<uint8_t>& image) {
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(m, nullptr);
    if (m) {
      m->resInfo.packageId.word = 0;
      loaded_.push_back(m);
    }
    return m;
  }
  _TBCollisionMesh* Load(const std::vector<CollMeshTriangle>& tris, CollMeshLayout layout) {
    qftools::CollMeshOptions o;
    o.layout = layout;
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    EXPECT_FALSE(image.empty()) << error;
    return Fix(image);
  }
  std::vector<_TBCollisionMesh*> loaded_;
};

/// The vertical probe (as a point and as a segment) at (x, z) from y 3 down by 5: the records.
int PointDown(const _TBCollisionMesh* m, float x, float z, _TBCollision* r, int max, float dx = 0.0f) {
  _TBCollisionPoint p = {{x, 3.0f, z, 1.0f}};
  const float motion[4] = {dx, -5.0f, 0.0f, 1.0f};
  memset(r, 0, sizeof(_TBCollision) * max);
  return bcCollidePointMesh(&p, m, motion, nullptr, nullptr, kAsk, r, max);
}

int LineDown(const _TBCollisionMesh* m, float x, float z, _TBCollision* r, int max) {
  _TBCollisionLine l = {{x, 3.0f, z, 1.0f}, {x, -2.0f, z, 1.0f}};
  memset(r, 0, sizeof(_TBCollision) * max);
  return bcCollideLineMesh(&l, m, nullptr, nullptr, nullptr, kAsk, r, max);
}

TEST_F(MeshRays, VerticalRaysOverTheTerrainFindItsHeightsInEitherLayout) {
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    _TBCollisionMesh* m = Load(Terrain(), layout);
    ASSERT_NE(m, nullptr);
    for (float x = 0.25f; x < 8.0f; x += 0.5f)
      for (float z = 0.3f; z < 4.0f; z += 0.9f) {
        _TBCollision r[4];
        const float h = TerrainHeight(x);
        ASSERT_EQ(PointDown(m, x, z, r, 4), 1) << x << ", " << z;
        EXPECT_NEAR(r[0].impact[1], h, 1e-4f) << "point at x " << x;
        EXPECT_NEAR(r[0].time, (3.0f - h) / 5.0f, 1e-4f);
        EXPECT_GT(r[0].normal[1], 0.5f);
        ASSERT_GE(LineDown(m, x, z, r, 4), 1) << x << ", " << z;
        EXPECT_NEAR(r[0].impact[1], h, 1e-4f) << "segment at x " << x;
        EXPECT_EQ(r[0].info3D.mesh2, m);
      }
    // Past the terrain's edge there is nothing.
    _TBCollision r[2];
    EXPECT_EQ(PointDown(m, 9.0f, 1.0f, r, 2), 0);
    EXPECT_EQ(LineDown(m, -1.0f, 1.0f, r, 2), 0);
  }
}

/// The top surface of the sample disc's mesh: a 20 x 20 ground, a ramp over x 0..4 rising from z 2 to
/// height 2 at z 6, and a step 2 high over x -6..-2, z 2..6.
float SampleHeight(float x, float z) {
  if (z > 2.0f && z < 6.0f) {
    if (x > 0.0f && x < 4.0f) return (z - 2.0f) * 0.5f;
    if (x > -6.0f && x < -2.0f) return 2.0f;
  }
  return 0.0f;
}

TEST_F(MeshRays, VerticalRaysOverTheSampleDiscsMeshGiveItsHeights) {
  std::vector<uint8_t> text;
  ASSERT_TRUE(qftools::ReadFileBytes(std::string(QF_SOURCE_DIR) + "/Data/packages/sample/ground.cmes.txt", &text));
  std::vector<CollMeshTriangle> tris;
  qftools::CollMeshOptions o;
  std::string error;
  ASSERT_TRUE(qftools::ReadCollisionMeshSource(std::string(text.begin(), text.end()), &tris, &o, &error)) << error;
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    o.layout = layout;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    ASSERT_FALSE(image.empty()) << error;
    _TBCollisionMesh* m = Fix(image);
    ASSERT_NE(m, nullptr);
    // A grid that keeps off the walls and edges: x and z at -9.85 + 0.7 i.
    for (int i = 0; i < 29; i++)
      for (int j = 0; j < 29; j++) {
        const float x = -9.85f + 0.7f * (float)i, z = -9.85f + 0.7f * (float)j;
        _TBCollision r[4];
        const float h = SampleHeight(x, z);
        ASSERT_GE(PointDown(m, x, z, r, 4), 1) << x << ", " << z;
        EXPECT_NEAR(r[0].impact[1], h, 1e-4f) << "point at " << x << ", " << z;
        ASSERT_GE(LineDown(m, x, z, r, 4), 1) << x << ", " << z;
        // The segment's records are filed by the walk: its highest crossing is the surface.
        float top = -1e9f;
        for (int i = 0; i < 4 && i < LineDown(m, x, z, r, 4); i++) top = fmaxf(top, r[i].impact[1]);
        EXPECT_NEAR(top, h, 1e-4f) << "segment at " << x << ", " << z;
      }
  }
}

TEST_F(MeshRays, APlacedMeshIsHitWhereItStandsInTheWorld) {
  // Moved by (10, 2, 0) and turned a quarter about y: the terrain's x runs along world -z.
  qftools::CollMeshOptions o;
  o.position[0] = 10.0f;
  o.position[1] = 2.0f;
  const float s = sqrtf(0.5f);
  o.orientation[1] = s;
  o.orientation[3] = s;
  std::string error;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(Terrain(), o, &error);
  ASSERT_FALSE(image.empty()) << error;
  _TBCollisionMesh* m = Fix(image);
  ASSERT_NE(m, nullptr);
  bcCollisionMeshSetPosition(m, o.position);
  bcCollisionMeshSetOrientation(m, o.orientation);
  float local[4] = {5.0f, 0.0f, 1.0f, 1.0f}, world[4];
  bmGCMatMultiplyVector2(world, m->nodeToWorld, local);
  _TBCollision r[2];
  // The turned mesh takes the general walk; the placed-only one the vertical walk.
  _TBCollisionPoint p = {{world[0], 6.0f, world[2], 1.0f}};
  const float motion[4] = {0.0f, -8.0f, 0.0f, 1.0f};
  ASSERT_EQ(bcCollidePointMesh(&p, m, motion, nullptr, nullptr, kAsk, r, 2), 1);
  EXPECT_NEAR(r[0].impact[0], world[0], 1e-4f);
  EXPECT_NEAR(r[0].impact[1], 2.5f, 1e-4f);
  EXPECT_NEAR(r[0].impact[2], world[2], 1e-4f);
  EXPECT_NEAR(r[0].position[1], 2.5f, 1e-4f);
  // The ramp's normal leans back along local -x, which the turn lays along world z.
  EXPECT_GT(fabsf(r[0].normal[2]), 0.4f);
  EXPECT_NEAR(r[0].normal[0], 0.0f, 1e-4f);
  _TBCollisionLine l = {{world[0], 6.0f, world[2], 1.0f}, {world[0], -2.0f, world[2], 1.0f}};
  ASSERT_GE(bcCollideLineMesh(&l, m, nullptr, nullptr, nullptr, kAsk, r, 2), 1);
  EXPECT_NEAR(r[0].impact[1], 2.5f, 1e-4f);
  const float none[4] = {0, 0, 0, 1};
  bcCollisionMeshSetOrientation(m, none);
  _TBCollisionPoint q = {{15.0f, 6.0f, 1.0f, 1.0f}};
  ASSERT_EQ(bcCollidePointMesh(&q, m, motion, nullptr, nullptr, kAsk, r, 2), 1);
  EXPECT_NEAR(r[0].impact[1], 2.5f, 1e-4f);
  EXPECT_NEAR(r[0].impact[0], 15.0f, 1e-4f);
}

TEST_F(MeshRays, AProbeThroughLayersReportsEachCrossingEarliestFirst) {
  std::vector<CollMeshTriangle> tris = Layers();
  // The high layer filed first, so that the order is the sort's, not the file's.
  std::rotate(tris.begin(), tris.begin() + 2, tris.end());
  qftools::CollMeshNode low, high;
  low.tris.assign(tris.begin() + 2, tris.end());
  high.tris.assign(tris.begin(), tris.begin() + 2);
  std::string error;
  std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({high, low}, {}, &error);
  ASSERT_FALSE(image.empty()) << error;
  _TBCollisionMesh* meshes[3] = {Load(tris, CollMeshLayout::BoxTree), Load(tris, CollMeshLayout::CellGrid),
                                 Fix(image)};
  for (_TBCollisionMesh* m : meshes) {
    ASSERT_NE(m, nullptr);
    for (float dx : {0.0f, 0.1f}) {
      SCOPED_TRACE(testing::Message() << "type " << m->type << ", dx " << dx);
      _TBCollision r[4];
      ASSERT_EQ(PointDown(m, 0.7f, 0.6f, r, 4, dx), 2);
      EXPECT_NEAR(r[0].time, 0.4f, 1e-4f);
      EXPECT_NEAR(r[1].time, 0.6f, 1e-4f);
      EXPECT_NEAR(r[0].impact[1], 1.0f, 1e-4f);
      EXPECT_NEAR(r[1].impact[1], 0.0f, 1e-4f);
      // With room for one, the earliest.
      ASSERT_EQ(PointDown(m, 0.7f, 0.6f, r, 1, dx), 1);
      EXPECT_NEAR(r[0].time, 0.4f, 1e-4f);
    }
  }
}

TEST_F(MeshRays, SlantedAndStillPoints) {
  _TBCollisionMesh* m = Load(Terrain(), CollMeshLayout::BoxTree);
  ASSERT_NE(m, nullptr);
  struct Case {
    float start[3], motion[3];
    int count;
    float y;  // of the impact
  } cases[] = {
      {{0.5f, 1.0f, 1.0f}, {2.0f, -2.0f, 0.0f}, 1, 0.0f},    // down onto the ground
      {{3.0f, 2.0f, 1.0f}, {2.0f, -2.0f, 1.0f}, 1, 1.0f / 3.0f},  // onto the ramp at x 14/3
      {{0.5f, 1.0f, 1.0f}, {2.0f, 0.5f, 0.0f}, 0, 0.0f},     // rising away
      {{0.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0, 0.0f},     // a still point sweeps nothing
      {{20.0f, 1.0f, 1.0f}, {1.0f, -3.0f, 0.0f}, 0, 0.0f},   // the tree's cull skips the mesh
  };
  for (const Case& c : cases) {
    _TBCollisionPoint p = {{c.start[0], c.start[1], c.start[2], 1.0f}};
    const float motion[4] = {c.motion[0], c.motion[1], c.motion[2], 1.0f};
    _TBCollision r[4];
    memset(r, 0, sizeof(r));
    const int n = bcCollidePointMesh(&p, m, motion, nullptr, nullptr, kAsk, r, 4);
    ASSERT_EQ(n, c.count) << c.start[0] << ", " << c.motion[0];
    for (int i = 0; i < n; i++) EXPECT_FALSE(isnan(r[i].time));
    if (n) {
      EXPECT_NEAR(r[0].impact[1], c.y, 1e-4f);
    }
  }
}

TEST_F(MeshRays, SpheresDropOntoTheTerrainInEveryLayoutAndPlacement) {
  std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({qftools::CollMeshNode{Terrain(), {}, {}}}, {});
  _TBCollisionMesh* meshes[3] = {Load(Terrain(), CollMeshLayout::BoxTree), Load(Terrain(), CollMeshLayout::CellGrid),
                                 Fix(image)};
  const float motion[4] = {0.0f, -5.0f, 0.0f, 1.0f};
  for (_TBCollisionMesh* m : meshes) {
    ASSERT_NE(m, nullptr);
    SCOPED_TRACE(testing::Message() << "type " << m->type);
    for (float x : {1.0f, 7.0f}) {
      _TBCollisionSphere s = {};
      Set(s.centre, x, 3.0f, 2.0f);
      s.radius = 0.5f;
      _TBCollision r[4];
      memset(r, 0, sizeof(r));
      const int n = bcCollideSphereMesh(&s, m, motion, nullptr, nullptr, kAsk, r, 4);
      ASSERT_GE(n, 1) << x;
      const float h = TerrainHeight(x);
      EXPECT_NEAR(r[0].time, (3.0f - 0.5f - h) / 5.0f, 1e-4f) << x;
      EXPECT_NEAR(r[0].impact[1], h, 1e-4f);
      EXPECT_NEAR(r[0].position[1], h + 0.5f, 1e-4f);
      for (int i = 1; i < n; i++) EXPECT_GE(r[i].time, r[i - 1].time);
    }
  }
  // Placed by (0, 2, 0): the same drop meets the ground two higher.
  _TBCollisionMesh* m = meshes[0];
  const float up[4] = {0.0f, 2.0f, 0.0f, 1.0f};
  bcCollisionMeshSetPosition(m, up);
  _TBCollisionSphere s = {};
  Set(s.centre, 1.0f, 4.0f, 2.0f);
  s.radius = 0.5f;
  _TBCollision r[4];
  ASSERT_GE(bcCollideSphereMesh(&s, m, motion, nullptr, nullptr, kAsk, r, 4), 1);
  EXPECT_NEAR(r[0].impact[1], 2.0f, 1e-4f);
  EXPECT_NEAR(r[0].time, 1.5f / 5.0f, 1e-4f);
  // Beside the terrain nothing is met.
  Set(s.centre, -3.0f, 4.0f, 2.0f);
  EXPECT_EQ(bcCollideSphereMesh(&s, m, motion, nullptr, nullptr, kAsk, r, 4), 0);
}

TEST_F(MeshRays, CapsulesAndCylindersStandingInTheTerrainInEveryLayoutAndPlacement) {
  std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({qftools::CollMeshNode{Terrain(), {}, {}}}, {});
  _TBCollisionMesh* meshes[3] = {Load(Terrain(), CollMeshLayout::BoxTree), Load(Terrain(), CollMeshLayout::CellGrid),
                                 Fix(image)};
  const float q = sqrtf(0.5f);
  for (_TBCollisionMesh* m : meshes) {
    ASSERT_NE(m, nullptr);
    for (int placement = 0; placement < 3; placement++) {
      SCOPED_TRACE(testing::Message() << "type " << m->type << ", placement " << placement);
      // 0: as built; 1: raised by 2; 2: raised by 2 and turned a half turn about y about (4, 2, 2)'s column.
      float shift[4] = {0.0f, placement ? 2.0f : 0.0f, 0.0f, 1.0f};
      const float turn[4] = {0.0f, placement == 2 ? 1.0f : 0.0f, 0.0f, placement == 2 ? 0.0f : 1.0f};
      if (placement == 2) shift[0] = 8.0f, shift[2] = 4.0f;  // the half turn about the origin, moved back over x 0..8
      if (m->type != BCOLLISIONMESHTYPE_HIERARCHICAL) {
        bcCollisionMeshSetPosition(m, shift);
        bcCollisionMeshSetOrientation(m, turn);
      } else if (placement) {
        continue;
      }
      for (float x : {1.0f, 7.0f}) {
        // World x of the terrain's local x.
        const float wx = placement == 2 ? 8.0f - x : x;
        const float h = TerrainHeight(x) + shift[1];
        _TBCollisionAACapsule c = {};
        Set(c.base, wx, h + 0.3f, 2.0f);
        c.radius = 0.5f;
        c.height = 1.0f;
        _TBCollisionCapsule o = {};
        Copy4(o.base, c.base);
        o.orientation[3] = 1.0f;
        o.radius = 0.5f;
        o.height = 1.0f;
        _TBCollision r[4];
        memset(r, 0, sizeof(r));
        int n = bcCollideAACapsuleMesh(&c, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        EXPECT_NEAR(r[0].normal[1], 1.0f, 1e-3f) << x;
        EXPECT_NEAR(r[0].impact[0], wx, 0.51f) << x;
        for (int i = 1; i < n; i++) EXPECT_GE(r[i - 1].penetration, r[i].penetration);
        memset(r, 0, sizeof(r));
        n = bcCollideCapsuleMesh(&o, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        EXPECT_NEAR(r[0].normal[1], 1.0f, 1e-3f) << x;
        // Lying on its side (a quarter about z), its side sinks in instead.
        const float side[4] = {0.0f, 0.0f, q, q};
        Copy4(o.orientation, side);
        o.base[0] = wx + 0.5f;
        n = bcCollideCapsuleMesh(&o, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        // Cylinders: upright with its bottom 0.2 in, and lying on its side 0.2 in.
        _TBCollisionAACylinder uc = {};
        Set(uc.base, wx, h - 0.2f, 2.0f);
        uc.radius = 0.5f;
        uc.height = 1.0f;
        n = bcCollideAACylinderMesh(&uc, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        EXPECT_NEAR(r[0].normal[1], 1.0f, 1e-3f) << x;
        _TBCollisionCylinder oc = {};
        Copy4(oc.base, uc.base);
        oc.orientation[3] = 1.0f;
        oc.radius = 0.5f;
        oc.height = 1.0f;
        n = bcCollideCylinderMesh(&oc, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        EXPECT_NEAR(r[0].normal[1], 1.0f, 1e-3f) << x;
        Copy4(oc.orientation, side);
        Set(oc.base, wx + 0.5f, h + 0.3f, 2.0f);
        n = bcCollideCylinderMesh(&oc, m, nullptr, nullptr, nullptr, 0x1F, r, 4);
        ASSERT_GE(n, 1) << x;
        EXPECT_NEAR(r[0].penetration, 0.2f, 1e-3f) << x;
        EXPECT_NEAR(r[0].normal[1], 1.0f, 1e-3f) << x;
      }
      const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      if (m->type != BCOLLISIONMESHTYPE_HIERARCHICAL) {
        bcCollisionMeshSetOrientation(m, none);
        bcCollisionMeshSetPosition(m, none);
      }
    }
  }
}

TEST(MeshRayCull, TheMovingPointsCullSkipsOnlyBoxesItsPathMisses) {
  _TBCollisionPoint p = {{0.0f, 2.0f, 0.0f, 1.0f}};
  const float motion[4] = {4.0f, -4.0f, 0.0f, 1.0f}, inv[4] = {0.25f, -0.25f, 0.0f, 0.0f};
  _TBCollisionParameters parms = {};
  parms.primitive = &p;
  parms.motion = motion;
  parms.invMotion = inv;
  const struct {
    float min[3], max[3];
    int skip;
  } boxes[] = {
      {{1.5f, -0.1f, -1.0f}, {2.5f, 0.1f, 1.0f}, 0},  // on the path
      {{3.0f, 1.5f, -1.0f}, {4.0f, 2.5f, 1.0f}, 1},   // inside the path's box, off the path
      {{9.0f, 0.0f, -1.0f}, {10.0f, 1.0f, 1.0f}, 1},  // outside the path's box
  };
  for (const auto& b : boxes) {
    _TBCollisionAABox box = {{b.min[0], b.min[1], b.min[2], 1}, {b.max[0], b.max[1], b.max[2], 1}};
    EXPECT_EQ(bMovingPointCollideBoundsCallback(&box, &parms), b.skip) << b.min[0] << ", " << b.min[1];
  }
}

TEST_F(MeshRays, TheMeshCellsOfTheMoversKeepTheContract) {
  _TBCollisionMesh* meshes[2] = {Load(Terrain(), CollMeshLayout::BoxTree), Load(Terrain(), CollMeshLayout::CellGrid)};
  const EBCollisionType kinds[7] = {EBCOLLISION_POINT,     EBCOLLISION_LINE,    EBCOLLISION_SPHERE,    EBCOLLISION_AACAPSULE,
                                    EBCOLLISION_CAPSULE, EBCOLLISION_AACYLINDER, EBCOLLISION_CYLINDER};
  pairharness::Rng rng(41);
  for (_TBCollisionMesh* m : meshes)
    for (EBCollisionType k : kinds)
      for (int i = 0; i < 60; i++) {
        void* a = pairharness::Generate(k, i % 5 == 4 ? pairharness::Case::Degenerate : pairharness::Case::Random, rng);
        const float shift[3] = {rng.Range(0.0f, 8.0f), rng.Range(-0.5f, 2.0f), rng.Range(0.0f, 4.0f)};
        pairharness::Translate(k, a, shift);
        float* motion = (float*)pairharness::ArenaAlloc(16);
        rng.Point(motion, 3.0f);
        if (i % 3 == 0) motion[0] = motion[2] = 0.0f;
        pairharness::PairCall call = {bColFuncList[(k << 5) | EBCOLLISION_MESH],
                                      a,
                                      m,
                                      i % 7 == 0 ? nullptr : motion,
                                      nullptr,
                                      nullptr,
                                      i % 3 == 2 ? (0x1F | BCOLLFLAG_BOOLEAN) : i % 2 ? 0x1F : (BCOLLFLAG_TIME | BCOLLFLAG_NORMAL),
                                      1 + i % 4};
        ASSERT_NE(call.f, nullptr);
        ASSERT_TRUE(pairharness::CheckContract(call)) << pairharness::Describe(call);
      }
}

}  // namespace
