// The mesh walks, driven by a scripted triangle test that records its calls and returns given records:
// culling by cells and tree boxes, filing records in order, redundant contacts, quick-start lists, the
// triangles within a box and the box-face walk.
#include <math.h>
#include <string.h>

#include <functional>
#include <utility>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "collMeshWriter.h"

namespace {

using qftools::CollMeshLayout;
using qftools::CollMeshTriangle;

/// The script of the stand-in triangle test: called with the triangle, the records and the room.
std::function<int(const _TBCollisionTriangle*, _TBCollision*, int)> gScript;
std::vector<_TBCollisionTriangle> gCalls;

int ScriptedTriangleTest(const void*, const void* b, const float*, const float*, const float*, int,
                         _TBCollision* collisionInfo, int maxCollisions) {
  const _TBCollisionTriangle* t = (const _TBCollisionTriangle*)b;
  gCalls.push_back(*t);
  return gScript ? gScript(t, collisionInfo, maxCollisions) : 0;
}

/// One record with the given key values and triangle part.
int OneRecord(_TBCollision* r, int max, float time, float penetration, int part = EBTRIANGLEPART_NONE) {
  if (max < 1) return 0;
  memset(r, 0, sizeof(*r));
  r->time = time;
  r->penetration = penetration;
  r->info3D.trianglePart2 = (unsigned short)part;
  return 1;
}

CollMeshTriangle Square(float x0, float z0, int half, int face) {
  CollMeshTriangle t;
  const float a[3][3] = {{x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}};
  const float b[3][3] = {{x0, 0, z0}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}};
  memcpy(t.v, half == 0 ? a : b, sizeof(a));
  t.faceId = face;
  return t;
}

/// Squares (two triangles each) at the given x positions along z 0 to 1.
std::vector<CollMeshTriangle> Squares(std::initializer_list<float> xs) {
  std::vector<CollMeshTriangle> tris;
  int face = 100;
  for (float x : xs) {
    tris.push_back(Square(x, 0, 0, face++));
    tris.push_back(Square(x, 0, 1, face++));
  }
  return tris;
}

class Walks : public discfix::DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    gScript = nullptr;
    gCalls.clear();
  }
  void TearDown() override {
    for (_TBCollisionMesh* m : loaded_) bDeleteCollisionMesh(m);
    gScript = nullptr;
    DiscTest::TearDown();
  }
  _TBCollisionMesh* Load(const std::vector<CollMeshTriangle>& tris, CollMeshLayout layout, int cellsX = 4) {
    qftools::CollMeshOptions o;
    o.layout = layout;
    o.cellRes[0] = cellsX;
    o.cellRes[1] = o.cellRes[2] = 1;
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    EXPECT_FALSE(image.empty()) << error;
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(m, nullptr);
    if (m) {
      m->resInfo.packageId.word = 0;
      loaded_.push_back(m);
    }
    return m;
  }
  /// A block over the given box with room for max records.
  _TBCollisionParameters Block(const float* min, const float* max, int flags, int maxCollisions) {
    _TBCollisionParameters p = {};
    p.flags = flags;
    p.collisionInfo = records_;
    p.maxCollisions = maxCollisions;
    static const int primitive = 0;
    p.primitive = &primitive;
    Copy(p.objectBounds.min, min);
    Copy(p.objectBounds.max, max);
    memset(records_, 0, sizeof(records_));
    return p;
  }
  static void Copy(float* d, const float* s) {
    for (int k = 0; k < 3; k++) d[k] = s[k];
    d[3] = 1.0f;
  }
  _TBCollision records_[8];
  std::vector<_TBCollisionMesh*> loaded_;
};

int CallsAtX(float x) {
  int n = 0;
  for (const auto& t : gCalls) n += t.verts[0][0] == x;
  return n;
}

TEST_F(Walks, ATouchedTreeChildIsSkippedButATouchedCellIsVisited) {
  const auto tris = Squares({0, 3});
  _TBCollisionMesh* tree = Load(tris, CollMeshLayout::BoxTree);
  _TBCollisionMesh* grid = Load(tris, CollMeshLayout::CellGrid);
  ASSERT_TRUE(tree && grid);
  _TBCollisionAABox left, right;
  bDecodeAABBMeshNode(&tree->nodes.get()[1], tree->min, tree->max, &left, &right);
  ASSERT_LT(left.max[0], right.min[0]);
  // The box reaches exactly the far square's child box: not visited.
  const float edge = right.min[0];
  const float min[3] = {edge - 0.5f, -1, -1}, max[3] = {edge, 1, 2};
  _TBCollisionParameters p = Block(min, max, 0x1F, 4);
  bCollideAABBMesh(tree, nullptr, ScriptedTriangleTest, &p);
  EXPECT_EQ(CallsAtX(3), 0);
  EXPECT_EQ(CallsAtX(0), 0);
  // The box reaching exactly the cell at x = 3 (cells of 1 along x) visits it: the far square's two
  // triangles, listed in the cells at x = 2 and x = 3 and giving no record, are tested in both.
  const float cellMin[3] = {2.5f, -1, -1}, cellMax[3] = {3.0f, 1, 2};
  p = Block(cellMin, cellMax, 0x1F, 4);
  bCollideCellBasedMesh(grid, nullptr, ScriptedTriangleTest, &p);
  EXPECT_EQ(CallsAtX(3), 4);
  // A reject callback keeps the walk out of every box it turns down.
  gCalls.clear();
  const float all[3] = {-5, -1, -1}, allMax[3] = {9, 1, 2};
  p = Block(all, allMax, 0x1F, 4);
  bCollideAABBMesh(tree, [](const _TBCollisionAABox* b, _TBCollisionParameters*) { return b->min[0] >= 2.0f ? 1 : 0; },
                   ScriptedTriangleTest, &p);
  EXPECT_EQ(CallsAtX(0), 2);
  EXPECT_EQ(CallsAtX(3), 0);
}

/// The boxes a tree walk's reject callback is asked about, and a rule that turns down every third.
std::vector<_TBCollisionAABox> gAsked;
int RejectEveryThird(const _TBCollisionAABox* box, _TBCollisionParameters*) {
  gAsked.push_back(*box);
  return gAsked.size() % 3 == 0 ? 1 : 0;
}

bool StrictlyOverlaps(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
  for (int k = 0; k < 3; k++)
    if (!(aMax[k] > bMin[k] && aMin[k] < bMax[k])) return false;
  return true;
}

/// The tree walk by recursion, as the walk must behave: each child the bounds overlap strictly is put
/// to reject() and, kept, walked (left child and its subtree before the right child).
void ReferenceTreeWalk(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node, const float* min,
                       const float* max, const _TBCollisionAABox& ob,
                       const std::function<bool(const _TBCollisionAABox&)>& reject, std::vector<unsigned>* tris) {
  _TBCollisionAABox child[2];
  bDecodeAABBMeshNode(node, min, max, &child[0], &child[1]);
  const unsigned short link[2] = {node->left, node->right};
  for (int s = 0; s < 2; s++) {
    if (!StrictlyOverlaps(ob.min, ob.max, child[s].min, child[s].max) || reject(child[s])) continue;
    if (node->flags & (s == 0 ? 0x40 : 0x80))
      tris->push_back(link[s]);
    else
      ReferenceTreeWalk(mesh, &mesh->nodes.get()[link[s]], child[s].min, child[s].max, ob, reject, tris);
  }
}

TEST_F(Walks, TheTreeWalkGoesDepthFirstLeftBeforeRightAskingAboutEachBoxInTurn) {
  // An 8 x 8 field of squares, walked over several boxes with a reject callback whose answers depend
  // on how many boxes it was asked about before: the triangles tested, and the boxes asked about, come
  // in the order of the walk by recursion.
  std::vector<CollMeshTriangle> tris;
  for (int i = 0; i < 64; i++)
    for (int half = 0; half < 2; half++) tris.push_back(Square((float)(i % 8) * 1.5f, (float)(i / 8) * 1.5f, half, i));
  _TBCollisionMesh* tree = Load(tris, CollMeshLayout::BoxTree);
  ASSERT_NE(tree, nullptr);
  const struct {
    float min[3], max[3];
    bool culled;
  } boxes[] = {
      {{-1, -1, -1}, {13, 1, 13}, false}, {{2, -1, 2}, {9, 1, 6}, false}, {{-1, -1, -1}, {13, 1, 13}, true},
      {{3.8f, -1, 0}, {4.6f, 1, 12}, true}, {{0, -1, 6.8f}, {12, 1, 7.7f}, true},
  };
  for (const auto& b : boxes) {
    std::vector<unsigned> want;
    std::vector<_TBCollisionAABox> wantAsked;
    _TBCollisionAABox ob;
    Copy(ob.min, b.min);
    Copy(ob.max, b.max);
    int asked = 0;
    auto reject = [&](const _TBCollisionAABox& box) {
      if (!b.culled) return false;
      wantAsked.push_back(box);
      return ++asked % 3 == 0;
    };
    _TBCollisionAABox whole;
    Copy(whole.min, tree->min);
    Copy(whole.max, tree->max);
    if (!reject(whole)) ReferenceTreeWalk(tree, &tree->nodes.get()[1], tree->min, tree->max, ob, reject, &want);
    ASSERT_GT(want.size(), 1u);

    gCalls.clear();
    gAsked.clear();
    _TBCollisionParameters p = Block(b.min, b.max, 0x1F, 8);
    bCollideAABBMesh(tree, b.culled ? RejectEveryThird : nullptr, ScriptedTriangleTest, &p);
    ASSERT_EQ(gCalls.size(), want.size()) << b.min[0] << ", " << b.min[2];
    for (size_t i = 0; i < want.size(); i++) {
      _TBCollisionTriangle t;
      bcCollisionMeshTriangleGetInfo(tree, want[i], &t, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL);
      EXPECT_EQ(memcmp(&gCalls[i], &t, sizeof(t)), 0) << "triangle " << i;
    }
    ASSERT_EQ(gAsked.size(), wantAsked.size());
    for (size_t i = 0; i < wantAsked.size(); i++)
      EXPECT_EQ(memcmp(&gAsked[i], &wantAsked[i], sizeof(_TBCollisionAABox)), 0) << "box " << i;
  }
}

/// Whether the box min..max lies wholly on one side of the triangle's plane, by the sums written out one
/// at a time: the box's centre and half extents projected on the normal from corner 0.
bool PlainBoxOffPlane(const _TBCollisionTriangle& t, const float* min, const float* max) {
  float half[3], centre[3];
  for (int k = 0; k < 3; k++) {
    half[k] = (max[k] - min[k]) * 0.5f;
    centre[k] = (min[k] + max[k]) * 0.5f - t.verts[0][k];
  }
  const float* v = t.normal;
  const float along = centre[0] * v[0] + centre[1] * v[1] + centre[2] * v[2];
  const float r = fabsf(half[0] * v[0]) + fabsf(half[1] * v[1]) + fabsf(half[2] * v[2]);
  return along + r < 0.0f || along - r > 0.0f;
}

TEST_F(Walks, ATriangleIsTestedUnlessTheBoxLiesWhollyOnOneSideOfItsPlane) {
  // A slanted triangle, so that every axis of the normal takes part and the sums round: boxes on it,
  // a hair off it on either side, flat and of no extent, far, infinite and NaN.
  CollMeshTriangle slant;
  const float corners[3][3] = {{0.3f, 0.1f, 0.2f}, {1.7f, 0.9f, 0.4f}, {0.6f, 1.3f, 1.9f}};
  memcpy(slant.v, corners, sizeof(corners));
  slant.faceId = 7;
  slant.flags = 0x20;
  _TBCollisionMesh* m = Load({slant}, CollMeshLayout::BoxTree);
  ASSERT_NE(m, nullptr);
  _TBCollisionTriangle t;
  ASSERT_EQ(bcCollisionMeshTriangleGetInfo(m, 0, &t, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
  struct Box {
    float min[3], max[3];
  };
  std::vector<Box> boxes;
  const float nan = NAN, inf = INFINITY;
  boxes.push_back({{0, 0, 0}, {2, 2, 2}});                 // around it
  boxes.push_back({{0, 5, 0}, {2, 6, 2}});                 // above
  boxes.push_back({{0, -6, 0}, {2, -5, 2}});               // below
  boxes.push_back({{0.3f, 0.1f, 0.2f}, {0.3f, 0.1f, 0.2f}});  // corner 0 itself, of no extent
  boxes.push_back({{1.7f, 0.9f, 0.4f}, {1.7f, 0.9f, 0.4f}});  // corner 1, where the sums round
  boxes.push_back({{nan, 0, 0}, {2, 2, 2}});
  boxes.push_back({{0, 0, 0}, {2, nan, 2}});
  boxes.push_back({{-inf, 0, 0}, {inf, 0.5f, 0.5f}});
  boxes.push_back({{-inf, -inf, -inf}, {inf, inf, inf}});
  boxes.push_back({{1e30f, 1e30f, 1e30f}, {3e30f, 3e30f, 3e30f}});
  // Points of the face and boxes around them nudged along the normal by a few steps of their size.
  unsigned int seed = 99;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 3000; i++) {
    const float u = next(0, 1), v = next(0, 1 - u);
    float p[3];
    for (int k = 0; k < 3; k++)
      p[k] = t.verts[0][k] + u * (t.verts[1][k] - t.verts[0][k]) + v * (t.verts[2][k] - t.verts[0][k]);
    const float nudge = next(-4, 4) * 1.2e-7f, size = i % 3 == 0 ? 0.0f : next(0, 1) * (i % 3 == 1 ? 1e-6f : 0.5f);
    Box b;
    for (int k = 0; k < 3; k++) {
      const float c = p[k] + t.normal[k] * nudge;
      const float e = size * next(0, 1);
      b.min[k] = c - e, b.max[k] = c + e;
    }
    boxes.push_back(b);
  }
  gScript = [](const _TBCollisionTriangle*, _TBCollision* r, int room) { return OneRecord(r, room, 0.5f, 0.1f); };
  int kept = 0, turned = 0;
  for (size_t i = 0; i < boxes.size(); i++) {
    const bool off = PlainBoxOffPlane(t, boxes[i].min, boxes[i].max);
    gCalls.clear();
    _TBCollisionParameters p = Block(boxes[i].min, boxes[i].max, BCOLLFLAG_TIME | 0x0A000000, 4);
    const int n = bCollideMeshTriangle(m, 0, ScriptedTriangleTest, &p);
    ASSERT_EQ(gCalls.empty(), off) << "box " << i;
    EXPECT_EQ(n, off ? 0 : 1) << "box " << i;
    // The triangle's byte of the flags is set for the test it is given to, and only then.
    EXPECT_EQ((unsigned int)p.flags >> 24, off ? 0x0Au : 0x20u) << "box " << i;
    (off ? turned : kept)++;
  }
  // Both answers, many times over, among the boxes a hair off the face.
  EXPECT_GT(kept, 500);
  EXPECT_GT(turned, 500);
}

TEST_F(Walks, RecordsAreFiledByTimeOrPenetration) {
  _TBCollisionMesh* m = Load(Squares({0, 2, 4}), CollMeshLayout::BoxTree);
  ASSERT_NE(m, nullptr);
  const float min[3] = {-10, -1, -10}, max[3] = {10, 1, 10};
  struct Step {
    float key;
    std::vector<float> after;
  };
  const struct {
    int flags;
    std::vector<Step> steps;
  } cases[] = {
      {BCOLLFLAG_TIME | BCOLLFLAG_PENETRATION,
       {{0.2f, {0.2f}}, {0.5f, {0.2f, 0.5f}}, {0.3f, {0.2f, 0.3f}}, {0.6f, {0.2f, 0.3f}}, {0.2f, {0.2f, 0.2f}}}},
      {BCOLLFLAG_PENETRATION, {{0.2f, {0.2f}}, {0.5f, {0.5f, 0.2f}}, {0.3f, {0.5f, 0.3f}}, {0.1f, {0.5f, 0.3f}}}},
  };
  for (const auto& c : cases) {
    _TBCollisionParameters p = Block(min, max, c.flags, 2);
    unsigned int tri = 0;
    for (const Step& s : c.steps) {
      const float key = s.key;
      gScript = [key](const _TBCollisionTriangle*, _TBCollision* r, int room) { return OneRecord(r, room, key, key); };
      bCollideMeshTriangle(m, tri++, ScriptedTriangleTest, &p);
      ASSERT_EQ(p.collisions, (int)s.after.size());
      for (size_t i = 0; i < s.after.size(); i++) {
        const float got = (c.flags & BCOLLFLAG_TIME) ? records_[i].time : records_[i].penetration;
        EXPECT_EQ(got, s.after[i]) << "after " << key << ", record " << i;
      }
    }
    if (c.flags & BCOLLFLAG_TIME) {
      EXPECT_EQ(records_[0].info3D.tri2, 0);  // the first 0.2 stays first, the second follows it
      EXPECT_EQ(records_[1].info3D.tri2, 4);
    }
    EXPECT_EQ(records_[0].info3D.mesh2.get(), m);
  }
  // The face id comes with BCOLLFLAG_FACEID; a triangle beside the box's reach is never tested.
  gScript = [](const _TBCollisionTriangle*, _TBCollision* r, int room) { return OneRecord(r, room, 0, 0); };
  _TBCollisionParameters p = Block(min, max, BCOLLFLAG_FACEID, 2);
  bCollideMeshTriangle(m, 3, ScriptedTriangleTest, &p);
  EXPECT_EQ(records_[0].info3D.typeID2, 103u);
  const float above[3] = {-10, 0.5f, -10}, aboveMax[3] = {10, 1, 10};
  gCalls.clear();
  p = Block(above, aboveMax, 0, 2);
  EXPECT_EQ(bCollideMeshTriangle(m, 0, ScriptedTriangleTest, &p), 0);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(Walks, SharedEdgeContactsAreRemovedOnlyWhenSwitchedOn) {
  _TBCollisionMesh* m = Load(Squares({0}), CollMeshLayout::BoxTree);
  ASSERT_NE(m, nullptr);
  // Triangle 0's edge 2 (v2 to v0) is triangle 1's edge 0: the diagonal both report.
  gScript = [](const _TBCollisionTriangle* t, _TBCollision* r, int room) {
    const bool first = t->verts[2][2] == 1.0f;
    return OneRecord(r, room, 0.5f, 0, first ? EBTRIANGLEPART_EDGE2 : EBTRIANGLEPART_EDGE0);
  };
  const float min[3] = {-1, -1, -1}, max[3] = {2, 1, 2};
  for (int on : {1, 0}) {
    bRemoveRedundant = on;
    _TBCollisionParameters p = Block(min, max, BCOLLFLAG_TIME, 4);
    bCollideAABBMesh(m, nullptr, ScriptedTriangleTest, &p);
    EXPECT_EQ(p.collisions, on ? 1 : 2);
    if (on) {
      EXPECT_EQ(records_[0].info3D.tri2, 1);
    }
    for (int i = 0; i < p.collisions; i++) EXPECT_EQ(records_[i].flags & BCOLLRESULT_REDUNDANT, 0u);
  }
  bRemoveRedundant = 1;
  // the answers of the part check
  const _TBCollisionMeshTri* t = m->tris;
  EXPECT_EQ(bCheckForRedundantTrianglePart(&t[0], EBTRIANGLEPART_NONE, &t[1], EBTRIANGLEPART_NONE), 0);
  EXPECT_EQ(bCheckForRedundantTrianglePart(&t[0], EBTRIANGLEPART_VERT1, &t[1], EBTRIANGLEPART_VERT0), 2);
  EXPECT_EQ(bCheckForRedundantTrianglePart(&t[0], EBTRIANGLEPART_PLANE, &t[1], EBTRIANGLEPART_PLANE), 0);
}

TEST_F(Walks, ACellWalkTestsATriangleAgainOnlyWhileItHasGivenNoRecord) {
  // one long triangle across four cells, and a square in the first
  std::vector<CollMeshTriangle> tris = Squares({0});
  CollMeshTriangle longTri;
  const float v[3][3] = {{0, 0, 0}, {0, 0, 1}, {4, 0, 1}};
  memcpy(longTri.v, v, sizeof(v));
  tris.push_back(longTri);
  _TBCollisionMesh* m = Load(tris, CollMeshLayout::CellGrid, 4);
  ASSERT_NE(m, nullptr);
  const float min[3] = {-1, -1, -1}, max[3] = {5, 1, 2};
  for (bool hits : {true, false}) {
    gCalls.clear();
    gScript = [hits](const _TBCollisionTriangle* t, _TBCollision* r, int room) {
      return hits && t->verts[2][0] == 4.0f ? OneRecord(r, room, 0.5f, 0) : 0;
    };
    _TBCollisionParameters p = Block(min, max, BCOLLFLAG_TIME, 4);
    bCollideCellBasedMesh(m, nullptr, ScriptedTriangleTest, &p);
    int longCalls = 0;
    for (const auto& t : gCalls) longCalls += t.verts[2][0] == 4.0f;
    EXPECT_EQ(longCalls, hits ? 1 : 4);
    EXPECT_EQ(p.collisions, hits ? 1 : 0);
  }
}

TEST_F(Walks, QuickStartListsAndTrianglesWithinABox) {
  _TBCollisionMesh* m = Load(Squares({0, 2, 4, 6}), CollMeshLayout::BoxTree);
  ASSERT_NE(m, nullptr);
  _TBCollMeshNodeInfo list[4];
  _TBCollisionAABox limit;
  const _TBCollisionAABox everything = {{-1, -1, -1, 1}, {8, 1, 2, 1}};
  EXPECT_EQ(bcGetAABBMeshNodesIntersectingBox(m, &everything, 1, list, &limit, 0, 0), 1);
  EXPECT_EQ(list[0].node.get(), &m->nodes.get()[1]);
  EXPECT_EQ(list[0].flags, BCOLLNODEINFO_FULL);
  // A box over the third square only: the list narrows to what reaches it and every entry's box does.
  const _TBCollisionAABox third = {{4.2f, -1, 0.2f, 1}, {4.8f, 1, 0.8f, 1}};
  const int n = bcGetAABBMeshNodesIntersectingBox(m, &third, 4, list, &limit, 0, 0);
  ASSERT_GE(n, 1);
  for (int i = 0; i < n; i++) {
    EXPECT_LT(list[i].min[0], third.max[0]);
    EXPECT_GT(list[i].max[0], third.min[0]);
  }
  EXPECT_LE(limit.min[0], third.min[0]);
  EXPECT_GE(limit.max[0], third.max[0]);
  // The walk from an instance's list finds what the full walk finds.
  _TBCollisionMeshInstance* inst = bcCollisionMeshInstanceCreate(nullptr, m, nullptr, nullptr);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(bcGetAABBMeshNodesIntersectingBox(&inst->header, &third, 4, list, &limit, 0, 1), n);
  EXPECT_EQ(inst->noofNodeInfo, n);
  gScript = [](const _TBCollisionTriangle*, _TBCollision* r, int room) { return OneRecord(r, room, 0.5f, 0); };
  _TBCollisionParameters p = Block(third.min, third.max, BCOLLFLAG_TIME, 8);
  bCollideAABBMesh(&inst->header, nullptr, ScriptedTriangleTest, &p);
  const int quick = p.collisions;
  inst->noofNodeInfo = 0;
  p = Block(third.min, third.max, BCOLLFLAG_TIME, 8);
  bCollideAABBMesh(&inst->header, nullptr, ScriptedTriangleTest, &p);
  EXPECT_EQ(quick, p.collisions);
  EXPECT_EQ(quick, 2);
  bcCollisionMeshInstanceDelete(inst);

  // triangles within a box, capped by maxTris
  _TBCollisionTriangle out[8];
  int index[8];
  _TBCollisionAABox boxes[8];
  EXPECT_EQ(bcCollisionMeshTrianglesWithinAABox(m, &third, out, 1, index, boxes, 0), 1);
  EXPECT_EQ(bcCollisionMeshTrianglesWithinAABox(m, &third, out, 8, index, boxes, 0), 2);
  EXPECT_EQ(out[0].verts[0][0], 4.0f);
  for (CollMeshLayout layout : {CollMeshLayout::CellGrid}) {
    _TBCollisionMesh* g = Load(Squares({0, 2, 4, 6}), layout, 4);
    EXPECT_EQ(bcCollisionMeshTrianglesWithinAABox(g, &third, out, 8, nullptr, nullptr, 0), 2);
    EXPECT_EQ(bcCollisionMeshTrianglesWithinAABox(g, &everything, out, 8, index, nullptr, 0), 8);
  }
}

// A boolean test that meets a start contact answers yes with that one record, which carries only its
// flag and its triangle, however the records found before it filled and moved through the slots.
TEST_F(Walks, ABooleanStartContactIsTheOneRecordAndCarriesOnlyItsFlag) {
  const float min[3] = {-10, -1, -10}, max[3] = {10, 1, 10};
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    _TBCollisionMesh* m = Load(Squares({0, 2, 4}), layout);
    ASSERT_NE(m, nullptr);
    // The squares at x = 0 and 4 meet the primitive later on; the one at x = 2 touches it at the start.
    gScript = [](const _TBCollisionTriangle* t, _TBCollision* r, int room) {
      if (t->verts[0][0] != 2.0f) return OneRecord(r, room, t->verts[0][0] == 0.0f ? 0.5f : 0.25f, 0.1f);
      if (room < 1) return 0;
      r->flags = BCOLLRESULT_ATSTART;
      r->info3D.trianglePart2 = EBTRIANGLEPART_NONE;
      return 1;
    };
    for (int room : {1, 2, 4}) {
      _TBCollisionParameters p = Block(min, max, 0x1F | BCOLLFLAG_BOOLEAN, room);
      memset(records_, 0xCD, sizeof(records_));
      for (_TBCollision& r : records_) r.flags = 0;
      if (layout == CollMeshLayout::BoxTree)
        bCollideAABBMesh(m, nullptr, ScriptedTriangleTest, &p);
      else
        bCollideCellBasedMesh(m, nullptr, ScriptedTriangleTest, &p);
      ASSERT_EQ(p.collisions, 1) << room;
      const _TBCollision& r = records_[0];
      EXPECT_EQ(r.flags, (unsigned int)BCOLLRESULT_ATSTART);
      const unsigned char* bytes = (const unsigned char*)&r.time;
      EXPECT_EQ(bytes[0], 0xCD);
      EXPECT_EQ(r.impact[0], records_[7].impact[0]);  // as the caller left it
      EXPECT_EQ(r.penetration, records_[7].penetration);
      _TBCollisionTriangle t;
      bcCollisionMeshTriangleGetInfo(m, r.info3D.tri2, &t, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL);
      EXPECT_EQ(t.verts[0][0], 2.0f);
    }
    gScript = nullptr;
  }
}

TEST_F(Walks, BoxFaceContactsMustLieOnTheFace) {
  const _TBCollisionAABox box = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  static float beyond;
  auto plane = [](const void*, const void* b, const float*, const float*, const float*, int, _TBCollision* r,
                  int room) -> int {
    const _TBCollisionPlane* pl = (const _TBCollisionPlane*)b;
    if (pl->normal[1] != 1.0f || room < 1) return 0;
    memset(r, 0, sizeof(*r));
    const float impact[4] = {1.0f + beyond, 1, 0.5f, 1};
    memcpy(r->impact, impact, sizeof(impact));
    return 1;
  };
  const struct {
    float beyond;
    int kept;
  } cases[] = {{0.003f, 0}, {0.001f, 1}, {-0.5f, 1}};
  for (const auto& c : cases) {
    beyond = c.beyond;
    const float min[3] = {0.2f, 0.9f, 0.2f}, max[3] = {0.8f, 1.1f, 0.8f};
    _TBCollisionParameters p = Block(min, max, 0x1F, 4);
    EXPECT_EQ(bCollideAABox(&box, nullptr, plane, &p), 0);
    EXPECT_EQ(p.collisions, c.kept) << c.beyond;
  }
}

// The face check reads each record's impact, which the face test writes whatever the caller asked for;
// the caller's record gets only the asked-for fields, and a boolean start contact only its flag, even in
// a slot that a rejected record passed through first.
TEST_F(Walks, BoxFaceRecordsCarryOnlyWhatTheCallerAsked) {
  const _TBCollisionAABox box = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  // +x: a contact 0.5 beyond the face's edge (rejected); +y: a start contact on the face.
  auto plane = [](const void*, const void* b, const float*, const float*, const float*, int flags, _TBCollision* r,
                  int room) -> int {
    const _TBCollisionPlane* pl = (const _TBCollisionPlane*)b;
    if (room < 1 || (pl->normal[0] != 1.0f && pl->normal[1] != 1.0f)) return 0;
    const bool start = pl->normal[1] == 1.0f;
    if (start) r->flags = BCOLLRESULT_ATSTART;
    if (start && (flags & BCOLLFLAG_BOOLEAN)) return 1;
    const float impact[4] = {start ? 0.5f : 1.0f, start ? 1.0f : 1.5f, 0.5f, 1.0f};
    if (flags & BCOLLFLAG_IMPACT) memcpy(r->impact, impact, sizeof(impact));
    if (flags & BCOLLFLAG_TIME) r->time = 0.25f;
    if (flags & BCOLLFLAG_PENETRATION) r->penetration = 0.125f;
    return 1;
  };
  const float min[3] = {0.2f, 0.2f, 0.2f}, max[3] = {1.2f, 1.2f, 0.8f};
  const _TBCollision zero = {};
  for (const int flags : {(int)BCOLLFLAG_TIME, 0x1F | BCOLLFLAG_BOOLEAN}) {
    _TBCollisionParameters p = Block(min, max, flags, 4);
    EXPECT_EQ(bCollideAABox(&box, nullptr, plane, &p), 0);
    ASSERT_EQ(p.collisions, 1) << flags;
    const _TBCollision& r = records_[0];
    EXPECT_EQ(r.flags, (unsigned int)BCOLLRESULT_ATSTART);
    EXPECT_EQ(memcmp(r.impact, zero.impact, sizeof(r.impact)), 0) << flags;
    EXPECT_EQ(r.penetration, 0.0f) << flags;
    EXPECT_EQ(r.time, flags & BCOLLFLAG_BOOLEAN ? 0.0f : 0.25f);
  }
}

}  // namespace

namespace {

using discfix::Get32;
using discfix::Set32;
namespace cmes = qftools::cmes;

class MeshLayouts : public Walks {
 protected:
  _TBCollisionMesh* LoadImage(const std::vector<uint8_t>& image) {
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(m, nullptr);
    if (m) {
      m->resInfo.packageId.word = 0;
      loaded_.push_back(m);
    }
    return m;
  }
};

TEST_F(MeshLayouts, TheLastCellReachesToTheMeshsMax) {
  // Two triangles at x 0 to 1 and 9 to 10; the grid's two cells are cut at x = 4 (cellSize 4, so the
  // last cell spans 4 to 10).
  std::vector<CollMeshTriangle> tris = {Square(0, 0, 0, 1), Square(9, 0, 0, 2)};
  qftools::CollMeshOptions o;
  o.layout = CollMeshLayout::CellGrid;
  o.cellRes[0] = 2, o.cellRes[1] = o.cellRes[2] = 1;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o);
  float four = 4.0f;
  uint32_t bits;
  memcpy(&bits, &four, 4);
  Set32(image, cmes::kCellSize, bits);
  _TBCollisionMesh* m = LoadImage(image);
  ASSERT_NE(m, nullptr);
  const struct {
    float x0, x1;
    int firstCalls, secondCalls;
  } cases[] = {{4.2f, 4.8f, 0, 1}, {8.5f, 8.9f, 0, 1}, {3.0f, 3.5f, 1, 0}};
  for (const auto& c : cases) {
    gCalls.clear();
    const float min[3] = {c.x0, -1, -1}, max[3] = {c.x1, 1, 2};
    _TBCollisionParameters p = Block(min, max, 0x1F, 4);
    bCollideCellBasedMesh(m, nullptr, ScriptedTriangleTest, &p);
    EXPECT_EQ(CallsAtX(0), c.firstCalls) << c.x0;
    EXPECT_EQ(CallsAtX(9), c.secondCalls) << c.x0;
  }
}

TEST_F(MeshLayouts, CellReferencesWrapAroundSixteenBits) {
  std::vector<CollMeshTriangle> tris = {Square(0, 0, 0, 1)};
  qftools::CollMeshOptions o;
  o.layout = CollMeshLayout::CellGrid;
  o.cellRes[0] = o.cellRes[1] = o.cellRes[2] = 1;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o);
  const size_t cell = Get32(image, cmes::kCells);
  Set32(image, cell + cmes::kCellIndexBase, 1);
  const size_t refs = Get32(image, cell + cmes::kCellReferences);  // from the header at 0
  image[refs] = 0xFF, image[refs + 1] = 0xFF;                       // 1 + 65535 is triangle 0
  _TBCollisionMesh* m = LoadImage(image);
  ASSERT_NE(m, nullptr);
  const float min[3] = {-1, -1, -1}, max[3] = {2, 1, 2};
  _TBCollisionParameters p = Block(min, max, 0x1F, 4);
  bCollideCellBasedMesh(m, nullptr, ScriptedTriangleTest, &p);
  EXPECT_EQ(CallsAtX(0), 1);
}

TEST_F(MeshLayouts, TreeNodeInsetsMoveOneChildsFace) {
  _TBCollisionMeshNode node = {};
  node.flags = 0x01;  // min x moves in the left child
  node.extentMin[0] = 255;
  const float min[3] = {0, 0, 0}, max[3] = {8, 2, 2};
  _TBCollisionAABox left, right;
  bDecodeAABBMeshNode(&node, min, max, &left, &right);
  EXPECT_EQ(left.min[0], 8.0f);
  EXPECT_EQ(right.min[0], 0.0f);
  node.flags = 0x08;  // max y moves in the left child; min x now in the right
  node.extentMin[0] = 51;
  node.extentMax[1] = 255;
  bDecodeAABBMeshNode(&node, min, max, &left, &right);
  EXPECT_EQ(left.min[0], 0.0f);
  EXPECT_FLOAT_EQ(right.min[0], 51.0f * 8.0f / 255.0f);
  EXPECT_EQ(left.max[1], 0.0f);
  EXPECT_EQ(right.max[1], 2.0f);
}

TEST_F(MeshLayouts, TreeNodeInsetsRoundAsTheFloatDivisionByTheirScale) {
  // Every inset byte over boxes of many sizes and places, tiny, huge, negative and empty: each face
  // comes out bit for bit as min + byte x extent / 255 (and max - ...) in float arithmetic.
  const float boxes[][2] = {{0.0f, 8.0f},        {-3.25f, 17.0f},   {1e-30f, 3e-30f},  {-1e30f, 2e30f},
                            {5.0f, 5.0f},        {0.1f, 0.30000001f}, {-7e-39f, 9e-39f}, {-2.5f, -0.0f},
                            {12345.678f, 99999.5f}, {-0.0f, 1.0f}};
  unsigned int seed = 77u;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(seed >> 8) / 16777216.0f;
  };
  std::vector<std::pair<float, float>> ranges;
  for (const auto& b : boxes) ranges.push_back({b[0], b[1]});
  for (int i = 0; i < 200; i++) {
    const float a = next(-1000.0f, 1000.0f), b = a + next(0.0f, 50.0f) * next(0.0f, 50.0f);
    ranges.push_back({a, b});
  }
  for (const auto& r : ranges)
    for (int byte = 0; byte < 256; byte++) {
      _TBCollisionMeshNode node = {};
      node.flags = 0x01 | 0x02;  // x's insets in the left child
      node.extentMin[0] = node.extentMax[0] = (unsigned char)byte;
      const float min[3] = {r.first, 0, 0}, max[3] = {r.second, 1, 1};
      _TBCollisionAABox left, right;
      bDecodeAABBMeshNode(&node, min, max, &left, &right);
      volatile float e = r.second - r.first, scaled = (float)byte * e;
      const float wantMin = r.first + scaled / 255.0f, wantMax = r.second - scaled / 255.0f;
      ASSERT_EQ(memcmp(&left.min[0], &wantMin, 4), 0) << r.first << " .. " << r.second << " byte " << byte;
      ASSERT_EQ(memcmp(&left.max[0], &wantMax, 4), 0) << r.first << " .. " << r.second << " byte " << byte;
    }
}

}  // namespace
