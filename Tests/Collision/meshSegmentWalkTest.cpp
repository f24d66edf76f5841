// Segments at rest against collision meshes walk only the boxes and cells they pass through. The walks
// must leave exactly the records of the full walks over every box and cell the segment's bounds touch,
// which are kept here as the reference: random meshes (height fields with shared corners, stacked layers,
// loose triangles), random segments (long, short, along the grid lines and through corners) and every
// filing rule (by time, by penetration, in arrival order, boolean, few and many slots).
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "collMeshWriter.h"
#include "pairHarness.h"

namespace {

using qftools::CollMeshLayout;
using qftools::CollMeshTriangle;

/// The segment test over a mesh as it walked before the segment walks: every node and cell that the
/// segment's bounds reach.
int ReferenceLineMesh(const _TBCollisionLine* line, const _TBCollisionMesh* mesh, int flags, _TBCollision* out,
                      int max) {
  _TBCollisionParameters parms = {};
  parms.flags = flags;
  parms.collisionInfo = out;
  parms.maxCollisions = max;
  parms.primitive = line;
  bcLineGetBounds(line, &parms.objectBounds, nullptr, nullptr, nullptr);
  if (mesh->type == BCOLLISIONMESHTYPE_CELLBASED)
    bCollideCellBasedMesh(mesh, nullptr, bColPrimTriFuncList[EBCOLLISION_LINE], &parms);
  else
    bCollideAABBMesh(mesh, nullptr, bColPrimTriFuncList[EBCOLLISION_LINE], &parms);
  return parms.collisions;
}

struct Random {
  unsigned int s;
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  }
  int Int(int n) { return (int)Next(0.0f, (float)n) % n; }
};

/// A height field of n x n unit quads with shared corners, a second one stacked above it when layered,
/// and a few loose triangles of any slant.
std::vector<CollMeshTriangle> RandomMesh(Random* rnd, int n, bool layered) {
  std::vector<CollMeshTriangle> tris;
  std::vector<float> h((size_t)(n + 1) * (n + 1));
  for (float& v : h) v = rnd->Int(3) == 0 ? 0.0f : rnd->Next(-0.6f, 0.6f);  // some quads flat, for ties
  const int layers = layered ? 2 : 1;
  for (int layer = 0; layer < layers; layer++)
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        auto at = [&](int x, int z, float* v) {
          v[0] = (float)x, v[1] = h[(size_t)x * (n + 1) + z] + 1.5f * (float)layer, v[2] = (float)z;
        };
        float a[3], b[3], c[3], d[3];
        at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
        const float* quad[2][3] = {{a, d, c}, {a, c, b}};
        for (auto& t : quad) {
          CollMeshTriangle tri;
          for (int v = 0; v < 3; v++) memcpy(tri.v[v], t[v], sizeof(tri.v[v]));
          tri.faceId = layer + 1;
          tris.push_back(tri);
        }
      }
  for (int k = 0; k < 6; k++) {
    CollMeshTriangle tri;
    const float c[3] = {rnd->Next(0.0f, (float)n), rnd->Next(-1.0f, 2.5f), rnd->Next(0.0f, (float)n)};
    for (int v = 0; v < 3; v++)
      for (int a = 0; a < 3; a++) tri.v[v][a] = c[a] + rnd->Next(-1.5f, 1.5f);
    tri.faceId = 9;
    tris.push_back(tri);
  }
  return tris;
}

/// A segment over a field of side n: long and slanted, short, vertical through a grid corner or along
/// a grid line, lying in a flat quad's plane, starting or ending exactly in it, or wholly outside.
_TBCollisionLine RandomSegment(Random* rnd, int n) {
  _TBCollisionLine l;
  const float side = (float)n;
  const int kind = rnd->Int(8);
  switch (kind) {
    case 0:  // long and slanted, from high above to deep below
      for (int k = 0; k < 3; k++) l.start[k] = rnd->Next(-2.0f, side + 2.0f), l.end[k] = rnd->Next(-2.0f, side + 2.0f);
      l.start[1] = rnd->Next(2.0f, 8.0f), l.end[1] = rnd->Next(-8.0f, 0.0f);
      break;
    case 1:  // short
      for (int k = 0; k < 3; k++) l.start[k] = rnd->Next(0.0f, side), l.end[k] = l.start[k] + rnd->Next(-1.0f, 1.0f);
      l.start[1] = rnd->Next(-1.0f, 3.0f), l.end[1] = l.start[1] + rnd->Next(-2.0f, 2.0f);
      break;
    case 2: {  // vertical through a grid corner
      const float x = (float)rnd->Int(n + 1), z = (float)rnd->Int(n + 1);
      l.start[0] = l.end[0] = x, l.start[2] = l.end[2] = z;
      l.start[1] = 4.0f, l.end[1] = -4.0f;
      break;
    }
    case 3: {  // along a grid line, slanting down
      const float z = (float)rnd->Int(n + 1);
      l.start[0] = rnd->Next(-1.0f, side + 1.0f), l.end[0] = rnd->Next(-1.0f, side + 1.0f);
      l.start[2] = l.end[2] = z;
      l.start[1] = 3.0f, l.end[1] = -3.0f;
      break;
    }
    case 4:  // level at height 0, where the flat quads lie
      for (int k = 0; k < 3; k++) l.start[k] = rnd->Next(-1.0f, side + 1.0f), l.end[k] = rnd->Next(-1.0f, side + 1.0f);
      l.start[1] = l.end[1] = 0.0f;
      break;
    case 5:    // from above or below to a point exactly in the flat quads' plane
    case 6: {  // from such a point away, up or down
      float on[3] = {rnd->Next(0.0f, side), 0.0f, rnd->Next(0.0f, side)}, off[3];
      for (int k = 0; k < 3; k++) off[k] = on[k] + rnd->Next(-1.0f, 1.0f);
      off[1] = rnd->Int(2) ? rnd->Next(0.0f, 2.0f) : -rnd->Next(0.0f, 2.0f);
      const bool ends = kind == 5;
      for (int k = 0; k < 3; k++) l.start[k] = ends ? off[k] : on[k], l.end[k] = ends ? on[k] : off[k];
      break;
    }
    default:  // anywhere, often outside the mesh
      for (int k = 0; k < 3; k++)
        l.start[k] = rnd->Next(-3.0f * side, 3.0f * side), l.end[k] = rnd->Next(-3.0f * side, 3.0f * side);
      break;
  }
  l.start[3] = l.end[3] = 1.0f;
  return l;
}

class SegmentWalks : public discfix::DiscTest {
 protected:
  void TearDown() override {
    for (_TBCollisionMesh* m : loaded_) bDeleteCollisionMesh(m);
    pairharness::ArenaReset();
    DiscTest::TearDown();
  }
  _TBCollisionMesh* Load(const std::vector<CollMeshTriangle>& tris, const qftools::CollMeshOptions& o) {
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    EXPECT_FALSE(image.empty()) << error;
    if (image.empty()) return nullptr;
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(m, nullptr);
    if (m) {
      m->resInfo.packageId.word = 0;
      loaded_.push_back(m);
    }
    return m;
  }
  std::vector<_TBCollisionMesh*> loaded_;
};

/// Fills records with a pattern of their slot, so that fields a walk leaves alone show too.
void Prefill(_TBCollision* r, int n) {
  for (int i = 0; i < n; i++) memset(&r[i], 0x40 + i, sizeof(r[i]));
}

TEST_F(SegmentWalks, LeaveTheRecordsOfTheFullWalksInEveryLayoutAndFilingRule) {
  const int kFlags[] = {
      BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL,
      BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION |
          BCOLLFLAG_FACEID,
      BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,  // by depth
      BCOLLFLAG_IMPACT,                          // in arrival order
      BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME,
      BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_TIME | BCOLLFLAG_NORMAL,
  };
  const int kSlots[] = {1, 2, 4, 8};
  Random rnd = {20261227u};
  int hits = 0, many = 0, compared = 0;
  for (int meshNo = 0; meshNo < 12; meshNo++) {
    const int n = 3 + rnd.Int(6);
    const bool layered = meshNo % 2 == 1;
    const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, layered);
    qftools::CollMeshOptions o;
    o.layout = meshNo % 3 == 0 ? CollMeshLayout::BoxTree : CollMeshLayout::CellGrid;
    o.cellRes[0] = 1 + rnd.Int(6), o.cellRes[1] = 1 + rnd.Int(3), o.cellRes[2] = 1 + rnd.Int(6);
    for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
      o.layout = layout;
      _TBCollisionMesh* m = Load(tris, o);
      ASSERT_NE(m, nullptr);
      for (int s = 0; s < 300; s++) {
        const _TBCollisionLine line = RandomSegment(&rnd, n);
        const int flags = kFlags[rnd.Int((int)(sizeof(kFlags) / sizeof(kFlags[0])))];
        const int slots = kSlots[rnd.Int(4)];
        _TBCollision want[8], got[8];
        Prefill(want, 8);
        Prefill(got, 8);
        const int w = ReferenceLineMesh(&line, m, flags, want, slots);
        const int g = bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, flags, got, slots);
        ASSERT_EQ(g, w) << "mesh " << meshNo << " segment " << s;
        ASSERT_EQ(memcmp(want, got, sizeof(want)), 0) << "mesh " << meshNo << " segment " << s << " flags " << flags;
        hits += w > 0;
        many += w > 1;
        compared++;
      }
    }
  }
  // The runs must have met hits, and several records at once, to mean anything.
  EXPECT_GT(hits, compared / 5);
  EXPECT_GT(many, compared / 50);
}

TEST_F(SegmentWalks, TheSegmentsBoxCullKeepsBoxesItPassesThroughOrNearly) {
  _TBCollisionLine line = {{0.0f, 2.0f, 0.0f, 1.0f}, {4.0f, -2.0f, 0.0f, 1.0f}};
  qftools::CollMeshOptions o;
  std::vector<CollMeshTriangle> one(1);
  for (int v = 0; v < 3; v++) one[0].v[v][0] = (float)v, one[0].v[v][1] = 0.0f, one[0].v[v][2] = (float)(v % 2);
  _TBCollisionMesh* m = Load(one, o);
  ASSERT_NE(m, nullptr);
  _TBSegmentWalk walk = {};
  walk.parms.primitive = &line;
  bSegmentWalkInit(&walk, m);
  const struct {
    float min[3], max[3];
    int rejected;
  } boxes[] = {
      {{1.5f, -0.1f, -1.0f}, {2.5f, 0.1f, 1.0f}, 0},      // on the path
      {{3.0f, 1.5f, -1.0f}, {4.0f, 2.5f, 1.0f}, 1},       // within the segment's bounds, off its path
      {{1.0f, 1.0f + 0.003f, -1.0f}, {1.0f, 1.5f, 1.0f}, 0},  // off by less than the test's reach
      {{9.0f, 0.0f, -1.0f}, {10.0f, 1.0f, 1.0f}, 1},      // beyond the segment's end
      {{1.0f, 0.0f, 0.5f}, {3.0f, 2.0f, 0.5f}, 1},        // beside it, flat across z
      {{1.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, 0},        // flat, in its plane
  };
  for (const auto& b : boxes) {
    _TBCollisionAABox box = {{b.min[0], b.min[1], b.min[2], 1}, {b.max[0], b.max[1], b.max[2], 1}};
    EXPECT_EQ(bSegmentRejectsBox(&box, &walk.parms), b.rejected) << b.min[0] << ", " << b.min[1] << ", " << b.min[2];
  }
}

}  // namespace
