// Segments at rest against collision meshes walk only the boxes and cells they pass through. The walks
// must leave exactly the records of the full walks over every box and cell the segment's bounds touch,
// which are kept here as the reference: random meshes (height fields with shared corners, stacked layers,
// loose triangles), random segments (long, short, along the grid lines and through corners) and every
// filing rule (by time, by penetration, in arrival order, boolean, few and many slots).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../Corvid/Common/Src/bCollision/collMeshCache.h"
#include "../Files/discFixture.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "bKernel/package.h"
#include "collMeshWriter.h"
#include "pairHarness.h"
#include "qftest.h"
#include "rayField.h"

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

// The writer's options for a cell grid of x by y by z cells.
qftools::CollMeshOptions CellGrid(int x, int y, int z) {
  qftools::CollMeshOptions o;
  o.layout = CollMeshLayout::CellGrid;
  o.cellRes[0] = x, o.cellRes[1] = y, o.cellRes[2] = z;
  return o;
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
  /// Fixes the image's heap copy up while the heap's largest free block holds no more than about `keep`
  /// bytes (the blocks that fill it are freed afterwards); the loader's log in `log`.
  _TBCollisionMesh* LoadWithLargestFree(const std::vector<uint8_t>& image, int keep, std::string* log) {
    unsigned char* copy = discfix::HeapCopy(image);
    std::vector<void*> fill;
    for (int largest = 0; bkHeapFreeSpace(&largest), largest > keep;)
      fill.push_back(bkHeapAlloc((unsigned int)(largest - keep > keep ? largest - keep : largest), "Test", 0, 0x2001));
    _TBCollisionMesh* m = nullptr;
    *log = LogOf([&] { m = bFixupCollisionMesh(copy, (int)image.size()); });
    for (void* f : fill) bkHeapFree(f);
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

/// The segment's records against the mesh in `slots` slots (up to 8), compared byte for byte with the
/// full walk's, every slot prefilled; how many records there were through *records.
::testing::AssertionResult SameAsFullWalk(const _TBCollisionLine& line, const _TBCollisionMesh* m, int flags,
                                          int slots, int* records) {
  _TBCollision want[8], got[8];
  Prefill(want, 8);
  Prefill(got, 8);
  const int w = ReferenceLineMesh(&line, m, flags, want, slots);
  const int g = bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, flags, got, slots);
  *records = w;
  if (g != w) return ::testing::AssertionFailure() << g << " records against the full walk's " << w;
  if (memcmp(want, got, sizeof(want)) != 0) return ::testing::AssertionFailure() << "other records, flags " << flags;
  return ::testing::AssertionSuccess();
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
        int w = 0;
        ASSERT_TRUE(SameAsFullWalk(line, m, flags, slots, &w)) << "mesh " << meshNo << " segment " << s;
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

TEST_F(SegmentWalks, AGridsWalkAlongASegmentLeavesTheCallersFlagsButTheFiledTrianglesByte) {
  // The walk entered directly, its block the caller's: the triangles it tries along the way must leave
  // no trace in the block's flags. With no record they come back as given; with one, only the triangle
  // byte differs, holding that record's triangle's flags (where there was room for more: the one filed);
  // the records are the full walk's throughout.
  // Every triangle carries edge flags, and the caller's byte is one no triangle has.
  Random rnd = {907u};
  const int n = 5;
  std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  for (size_t i = 0; i < tris.size(); i++) tris[i].flags = (uint8_t)(0x10u << (i % 3));
  const unsigned int kCallerByte = 0x0Fu << 24;
  const int kFlags[] = {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,
                        BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME};
  int none = 0, one = 0;
  for (const qftools::CollMeshOptions& o : {CellGrid(1, 1, 1), CellGrid(4, 1, 3), CellGrid(7, 3, 6)}) {
    _TBCollisionMesh* m = Load(tris, o);
    ASSERT_NE(m, nullptr);
    for (int s = 0; s < 400; s++) {
      const _TBCollisionLine line = RandomSegment(&rnd, n);
      const int flags = (int)((unsigned int)kFlags[s % 3] | kCallerByte);
      const int slots = 1 + s % 4;
      _TBCollision want[4], got[4];
      Prefill(want, 4);
      Prefill(got, 4);
      _TBCollisionParameters full = {};
      full.flags = flags, full.collisionInfo = want, full.maxCollisions = slots, full.primitive = &line;
      bcLineGetBounds(&line, &full.objectBounds, nullptr, nullptr, nullptr);
      bCollideCellBasedMesh(m, nullptr, bColPrimTriFuncList[EBCOLLISION_LINE], &full);
      _TBSegmentWalk walk = {};
      walk.parms = full;
      walk.parms.flags = flags, walk.parms.collisionInfo = got, walk.parms.collisions = 0;
      bSegmentWalkInit(&walk, m);
      bCollideCellBasedMeshAlongSegment(m, bColPrimTriFuncList[EBCOLLISION_LINE], &walk);
      const _TBCollisionParameters& p = walk.parms;
      ASSERT_EQ(p.collisions, full.collisions) << "segment " << s;
      ASSERT_EQ(memcmp(want, got, sizeof(want)), 0) << "segment " << s;
      ASSERT_EQ((unsigned int)p.flags & ~BCOLLFLAG_TRIANGLEBYTE, (unsigned int)flags & ~BCOLLFLAG_TRIANGLEBYTE);
      if (p.collisions == 0) {
        ASSERT_EQ(p.flags, flags) << "segment " << s;
        none++;
      } else if (p.collisions == 1 && slots > 1 && !(flags & BCOLLFLAG_BOOLEAN)) {
        // (With room for more, the one record is the only one filed.)
        const unsigned int byte = (unsigned int)m->tris.get()[got[0].info3D.tri2].flags << 24;
        ASSERT_EQ((unsigned int)p.flags & BCOLLFLAG_TRIANGLEBYTE, byte) << "segment " << s;
        one++;
      }
    }
  }
  // Both kinds must have come up often to mean anything.
  EXPECT_GT(none, 200);
  EXPECT_GT(one, 100);
}

// An instance of a box tree walks a segment from the root over the working copy, or, where it has a
// quick-start list and the segment's bounds lie within the list's limit box, from the list's entries
// (records of equal time then arrive in the list's order): either way with the records of the full walk
// over the instance.
TEST_F(SegmentWalks, AnInstanceGivesTheFullWalksRecordsFromItsRootOrItsQuickStartList) {
  constexpr int kFlags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_FACEID;
  Random rnd = {20270101u};
  const int n = 6;
  qftools::CollMeshOptions o;
  o.layout = CollMeshLayout::BoxTree;
  _TBCollisionMesh* m = Load(RandomMesh(&rnd, n, true), o);
  ASSERT_NE(m, nullptr);
  static _TBCollisionMeshInstance own;  // the records point at it in 32 bits
  _TBCollisionMeshInstance* inst = bcCollisionMeshInstanceCreate(&own, m, nullptr, nullptr);
  ASSERT_NE(inst, nullptr);
  // The list for the middle of the field, kept on the instance with its limit box.
  _TBCollMeshNodeInfo list[8];
  static _TBCollisionAABox limit;
  const _TBCollisionAABox middle = {{2.2f, -1.0f, 2.2f, 1.0f}, {3.8f, 3.0f, 3.8f, 1.0f}};
  ASSERT_GT(bcGetAABBMeshNodesIntersectingBox(&inst->header, &middle, 8, list, &limit, 0, 1), 0);
  const int keep = useFastAABBMeshNodeLists;
  int hits = 0;
  for (int lists = 0; lists < 2; lists++) {
    useFastAABBMeshNodeLists = lists;
    for (int s = 0; s < 400; s++) {
      // Half of them within the middle box, where the list serves.
      _TBCollisionLine line = RandomSegment(&rnd, n);
      if (s % 2 == 0)
        for (int k = 0; k < 3; k++) {
          line.start[k] = rnd.Next(middle.min[k], middle.max[k]);
          line.end[k] = rnd.Next(middle.min[k], middle.max[k]);
        }
      _TBCollision want[4], got[4];
      Prefill(want, 4);
      Prefill(got, 4);
      const int w = ReferenceLineMesh(&line, &inst->header, kFlags, want, 4);
      const int g = bcCollideLineMesh(&line, &inst->header, nullptr, nullptr, nullptr, kFlags, got, 4);
      ASSERT_EQ(g, w) << "segment " << s << (lists ? " with" : " without") << " the list";
      ASSERT_EQ(memcmp(want, got, sizeof(want)), 0)
          << "segment " << s << (lists ? " with" : " without") << " the list";
      hits += w > 0;
    }
  }
  useFastAABBMeshNodeLists = keep;
  EXPECT_GT(hits, 200);
  bcCollisionMeshInstanceDelete(inst);
}

TEST_F(SegmentWalks, SegmentsShorterThanACellGiveTheRecordsOfTheFullWalk) {
  // Cells several quads wide, and segments well inside one cell's width on the axes the grid divides
  // (the cell search judges a block's boxes by the segment's bounds before its path there), against
  // others as long as the mesh: every filing rule of the common flags and a boolean one.
  const int kFlags[] = {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,
                        BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME};
  Random rnd = {5150u};
  int hits = 0, compared = 0;
  for (bool layered : {false, true}) {
    const int n = 8;
    const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, layered);
    qftools::CollMeshOptions o = CellGrid(2, 1, 3);
    _TBCollisionMesh* m = Load(tris, o);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
    for (int s = 0; s < 600; s++) {
      _TBCollisionLine line;
      const float reach = s % 3 == 0 ? (float)n : 0.8f;
      for (int k = 0; k < 3; k++) {
        line.start[k] = rnd.Next(0.0f, (float)n);
        line.end[k] = line.start[k] + rnd.Next(-reach, reach);
      }
      line.start[1] = rnd.Next(-1.0f, 3.0f), line.end[1] = line.start[1] + rnd.Next(-3.0f, 3.0f);
      line.start[3] = line.end[3] = 1.0f;
      const int flags = kFlags[s % 3];
      const int slots = 1 + rnd.Int(4);
      int w = 0;
      ASSERT_TRUE(SameAsFullWalk(line, m, flags, slots, &w)) << "segment " << s;
      hits += w > 0;
      compared++;
    }
  }
  EXPECT_GT(hits, compared / 5);
}

TEST_F(SegmentWalks, ShortSegmentsAtTheGridsFacesGiveTheRecordsOfTheFullWalk) {
  // Segments lying in one cell on every axis, hugging the mesh's box: each end just inside or just
  // outside a face of it (below its min or above its max by less than the segment's length, or by
  // exactly nothing), so that the stretch the walk clips to the box may lie short of the grid's first
  // cell or past its last.
  Random rnd = {7321u};
  int hits = 0, compared = 0;
  for (bool layered : {false, true}) {
    const int n = 8;
    const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, layered);
    qftools::CollMeshOptions o = CellGrid(3, 2, 2);
    _TBCollisionMesh* m = Load(tris, o);
    ASSERT_NE(m, nullptr);
    for (int s = 0; s < 800; s++) {
      _TBCollisionLine line;
      for (int k = 0; k < 3; k++) {
        const float face = rnd.Int(2) ? m->max[k] : m->min[k];
        const float off = s % 4 == 0 ? 0.0f : rnd.Next(-0.3f, 0.3f);
        line.start[k] = face + off;
        line.end[k] = line.start[k] + rnd.Next(-0.3f, 0.3f);
      }
      // Through the surface now and then on y.
      if (s % 2) line.start[1] = rnd.Next(m->min[1], m->max[1]), line.end[1] = line.start[1] + rnd.Next(-2.0f, 2.0f);
      line.start[3] = line.end[3] = 1.0f;
      const int flags = s % 3 ? BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL : BCOLLFLAG_PENETRATION;
      const int slots = 1 + rnd.Int(4);
      int w = 0;
      ASSERT_TRUE(SameAsFullWalk(line, m, flags, slots, &w)) << "segment " << s;
      hits += w > 0;
      compared++;
    }
  }
  EXPECT_GT(hits, compared / 100);  // hits at the faces are few, but some there must be
}

TEST_F(SegmentWalks, SegmentsCrossingManyCellsEveryWayGiveTheRecordsOfTheFullWalk) {
  // A grid finer than the quads on every axis, so that each triangle lies in several cells and a
  // segment crosses many walls: along each of the 26 ways (each axis forwards, backwards or not at
  // all), through random points and through the grid's lines and corners (where walls on two or three
  // axes are crossed at once), from beyond the mesh on one side to beyond it on the other.
  const int kFlags[] = {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,
                        BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME, BCOLLFLAG_IMPACT};
  Random rnd = {2612u};
  int hits = 0, many = 0, compared = 0;
  const int n = 6;
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  qftools::CollMeshOptions o = CellGrid(9, 4, 7);
  _TBCollisionMesh* m = Load(tris, o);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
  for (int way = 0; way < 27; way++) {
    const float d[3] = {(float)(way % 3 - 1), (float)(way / 3 % 3 - 1), (float)(way / 9 - 1)};
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f) continue;
    for (int s = 0; s < 40; s++) {
      float p[3];
      for (int k = 0; k < 3; k++) {
        // On a grid line every fourth segment, else anywhere in the mesh's box.
        const float size = (m->max[k] - m->min[k]) / (float)o.cellRes[k];
        p[k] = s % 4 == 0 ? m->min[k] + size * (float)rnd.Int(o.cellRes[k] + 1) : rnd.Next(m->min[k], m->max[k]);
      }
      _TBCollisionLine line;
      const float reach = 2.0f * (float)n;
      for (int k = 0; k < 3; k++) line.start[k] = p[k] - d[k] * reach, line.end[k] = p[k] + d[k] * reach;
      line.start[3] = line.end[3] = 1.0f;
      const int flags = kFlags[s % 4];
      const int slots = 1 + rnd.Int(8);
      int w = 0;
      ASSERT_TRUE(SameAsFullWalk(line, m, flags, slots, &w)) << "way " << way << " segment " << s;
      hits += w > 0;
      many += w > 1;
      compared++;
    }
  }
  EXPECT_GT(hits, compared / 5);
  EXPECT_GT(many, compared / 20);
}

TEST_F(SegmentWalks, SegmentsCuttingACornerOfFourCellsGiveTheRecordsOfTheFullWalk) {
  // A floor of two by two quads in four cells, two by two, and a wall standing beside it, which takes
  // the triangles' reach from far below the floor to far above it: a segment slanting down across the
  // floor, with all of it within that reach, crosses three of the cells and passes beside the fourth,
  // whose triangles its box reaches and its path does not (the cell search takes the four cells at once,
  // where a walk from wall to wall would take three). Each way across the corner, down and up.
  std::vector<CollMeshTriangle> tris;
  auto add = [&](const float a[3], const float b[3], const float c[3]) {
    CollMeshTriangle t;
    memcpy(t.v[0], a, sizeof(t.v[0]));
    memcpy(t.v[1], b, sizeof(t.v[1]));
    memcpy(t.v[2], c, sizeof(t.v[2]));
    t.faceId = (int)tris.size() + 1;
    tris.push_back(t);
  };
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) {
      const float x0 = (float)i, z0 = (float)j, x1 = x0 + 1.0f, z1 = z0 + 1.0f;
      const float a[3] = {x0, 0.0f, z0}, b[3] = {x1, 0.0f, z0}, c[3] = {x1, 0.0f, z1}, d[3] = {x0, 0.0f, z1};
      add(a, d, c);
      add(a, c, b);
    }
  const float w0[3] = {2.2f, -3.0f, 0.0f}, w1[3] = {2.2f, 3.0f, 0.0f}, w2[3] = {2.2f, 0.0f, 2.0f};
  add(w0, w1, w2);
  _TBCollisionMesh* m = Load(tris, CellGrid(2, 1, 2));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
  // From high over the floor near one corner of the block to low under it near the other, mirrored.
  const float kFrom[3] = {0.2f, 2.0f, 0.6f}, kTo[3] = {1.8f, -2.0f, 1.9f};
  const int kFlags[] = {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT,
                        BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME};
  int hits = 0;
  for (int way = 0; way < 8; way++) {
    const bool mirrorX = way & 1, mirrorZ = way & 2, up = way & 4;
    _TBCollisionLine line;
    for (int k = 0; k < 3; k++) {
      float from = kFrom[k], to = kTo[k];
      if ((k == 0 && mirrorX) || (k == 2 && mirrorZ)) from = 2.0f - from, to = 2.0f - to;
      line.start[k] = up ? to : from;
      line.end[k] = up ? from : to;
    }
    line.start[3] = line.end[3] = 1.0f;
    for (int f = 0; f < 3; f++)
      for (int slots = 1; slots <= 3; slots++) {
        int w = 0;
        ASSERT_TRUE(SameAsFullWalk(line, m, kFlags[f], slots, &w)) << "way " << way << " flags " << f;
        hits += w > 0;
      }
  }
  EXPECT_EQ(hits, 8 * 3 * 3);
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


// --- the working copy of a mesh: a box tree decoded, a grid's triangle boxes ---

/// Every child box of the tree below node (its box min..max, its row of the copy `at`) as the copy holds
/// it against the node's own decoding, bit for bit, with the segment walk's judgement figures beside them
/// and the links to the children: triangles by index, nodes by row, the left child's the next row.
void ExpectRowsDecodeAsTheNodes(const _TBCollisionMesh* m, const bcol::MeshCache* cache, unsigned int index,
                                unsigned int at, const float* min, const float* max, int* rows) {
  const _TBCollisionMeshNode& node = m->nodes.get()[index];
  _TBCollisionAABox child[2];
  bDecodeAABBMeshNode(&node, min, max, &child[0], &child[1]);
  ASSERT_LT(at, cache->noofNodes);
  const bcol::TreeChildBoxes& row = cache->boxes[at];
  const bcol::TreeLinks& links = cache->links[at];
  const unsigned short link[2] = {node.left, node.right};
  for (int s = 0; s < 2; s++) {
    const float min[3] = {row.Min(s, 0), row.Min(s, 1), row.Min(s, 2)};
    const float max[3] = {row.Max(s, 0), row.Max(s, 1), row.Max(s, 2)};
    EXPECT_EQ(memcmp(min, child[s].min, 3 * sizeof(float)), 0) << "node " << index << " child " << s;
    EXPECT_EQ(memcmp(max, child[s].max, 3 * sizeof(float)), 0) << "node " << index << " child " << s;
    const float e[3] = {child[s].max[0] - child[s].min[0], child[s].max[1] - child[s].min[1],
                        child[s].max[2] - child[s].min[2]};
    EXPECT_EQ(row.Diagonal2(s), e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    EXPECT_EQ(row.Reach(s), bcol::SegmentReach(e));
    (*rows)++;
    const bool leaf = (node.flags & (s == 0 ? 0x40 : 0x80)) != 0;
    ASSERT_EQ((links.leaves >> s) & 1, leaf ? 1 : 0) << "node " << index << " child " << s;
    if (leaf) {
      EXPECT_EQ(s == 0 ? links.left : links.right, link[s]) << "node " << index;
      continue;
    }
    const unsigned int childRow = s == 0 ? at + 1 : links.right;
    ExpectRowsDecodeAsTheNodes(m, cache, link[s], childRow, child[s].min, child[s].max, rows);
  }
}

/// Segments that take the box tests' edge cases: lying along each axis (the clip's still axes), a
/// point, exactly on the grid's node faces, through a corner, NaN and infinite coordinates, a
/// direction so small its reciprocal is infinite, and passing just outside the field.
std::vector<_TBCollisionLine> EdgeSegments(int n) {
  const float side = (float)n, nan = NAN, inf = INFINITY;
  const float ends[][6] = {
      {0.5f, 3.0f, 0.5f, 0.5f, -3.0f, 0.5f},          // along y through a quad
      {-1.0f, 0.25f, 1.5f, side + 1.0f, 0.25f, 1.5f},  // along x
      {1.5f, 0.0f, -1.0f, 1.5f, 0.0f, side + 1.0f},    // along z, in the flat quads' plane
      {1.0f, 0.1f, 1.0f, 1.0f, 0.1f, 1.0f},            // a point
      {1.0f, 2.0f, 1.0f, 1.0f, -2.0f, 1.0f},           // down a grid corner
      {0.0f, 2.0f, 0.0f, side, -2.0f, side},           // corner to corner
      {side, 2.0f, 0.0f, side, -2.0f, 0.0f},           // down the field's edge
      {nan, 2.0f, 1.0f, 1.0f, -2.0f, 1.0f},            // NaN start
      {1.0f, 2.0f, 1.0f, 1.0f, -2.0f, nan},            // NaN end
      {1.0f, inf, 1.0f, 1.0f, -2.0f, 1.0f},            // from infinitely high
      {-inf, 0.0f, 1.5f, inf, 0.0f, 1.5f},             // along x without end
      {1.5f, 2.0f, 1.5f, 1.5f + 1e-40f, -2.0f, 1.5f},  // a denormal step across x
      {side + 0.001f, 3.0f, 1.5f, side + 0.001f, -3.0f, 1.5f},  // just off the field's edge
      {-0.001f, 3.0f, 0.5f, 0.001f, -3.0f, -0.001f},            // just past a corner, slanting
  };
  std::vector<_TBCollisionLine> lines;
  for (const auto& e : ends) {
    _TBCollisionLine l = {{e[0], e[1], e[2], 1.0f}, {e[3], e[4], e[5], 1.0f}};
    lines.push_back(l);
  }
  return lines;
}

/// The records of every segment against the mesh, for each filing rule, one after another.
std::vector<_TBCollision> RecordsOf(const _TBCollisionMesh* m, const std::vector<_TBCollisionLine>& lines) {
  const int kFlags[] = {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL,
                        BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT | BCOLLFLAG_FACEID, BCOLLFLAG_IMPACT,
                        BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME};
  std::vector<_TBCollision> all;
  for (const _TBCollisionLine& line : lines)
    for (int flags : kFlags)
      for (int slots : {1, 4}) {
        _TBCollision got[4];
        Prefill(got, 4);
        const int n = bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, flags, got, slots);
        _TBCollision count;
        memset(&count, 0, sizeof(count));
        count.flags = n;
        all.push_back(count);
        all.insert(all.end(), got, got + 4);
      }
  return all;
}

/// Two walks' records of the same segments (five filings a segment) the same, record for record, and
/// more than 20 of the segments hitting, so that the comparison means something.
void ExpectTheSameRecords(const std::vector<_TBCollision>& a, const std::vector<_TBCollision>& b) {
  ASSERT_EQ(a.size(), b.size());
  int hits = 0;
  for (size_t i = 0; i < a.size(); i += 5) {
    ASSERT_EQ(memcmp(&a[i], &b[i], 5 * sizeof(_TBCollision)), 0) << "segment " << i / 5 / 8;
    hits += a[i].flags > 0;
  }
  EXPECT_GT(hits, 20);
}

/// The records of every segment against the mesh with its working copy and without it (the copy made
/// again after): the same, record for record; hits and compared count the filings that hit and all those
/// compared.
void SameRecordsWithoutCopy(_TBCollisionMesh* m, const std::vector<_TBCollisionLine>& lines, float offset, float scale,
                            int* hits, int* compared) {
  ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
  const std::vector<_TBCollision> with = RecordsOf(m, lines);
  bcol::MeshCacheFree(m);
  const std::vector<_TBCollision> without = RecordsOf(m, lines);
  bcol::MeshCacheMake(m);
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); i += 5) {
    ASSERT_EQ(memcmp(&with[i], &without[i], 5 * sizeof(_TBCollision)), 0)
        << "offset " << offset << " scale " << scale << " segment " << i / 5 / 8;
    *hits += with[i].flags > 0;
    (*compared)++;
  }
}

/// Every box two levels below node (its box min..max, its grand row `at`) as the copy's grand rows hold
/// it against the nodes' own decoding, bit for bit, lane by lane in the order a walk meets them, with
/// what each lane stands for: a triangle by index, a node's grandchildren by their grand row; the lanes
/// past them unused, holding a box no bounds reach.
void ExpectGrandRowsDecodeAsTheNodes(const _TBCollisionMesh* m, const bcol::MeshCache* cache, unsigned int index,
                                     unsigned int at, const float* min, const float* max, int* rows) {
  ASSERT_LT(at, cache->noofGrand);
  const bcol::TreeGrandBoxes& row = cache->grand[at];
  (*rows)++;
  int lane = 0;
  auto expectLane = [&](const _TBCollisionAABox& box, unsigned int entry) {
    ASSERT_LT(lane, 4) << "node " << index;
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(memcmp(&row.min[k][lane], &box.min[k], sizeof(float)), 0) << "node " << index << " lane " << lane;
      const float max = -row.negMax[k][lane];
      EXPECT_EQ(memcmp(&max, &box.max[k], sizeof(float)), 0) << "node " << index << " lane " << lane;
    }
    EXPECT_EQ(row.entry[lane], entry) << "node " << index << " lane " << lane;
    const float e[3] = {box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
    EXPECT_EQ(row.diagonal2[lane], e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) << "node " << index << " lane " << lane;
    // The reach kept beside the row, which the walk widens the box by: the box's own, bit for bit.
    const float reach = bcol::SegmentReach(e);
    EXPECT_EQ(memcmp(&cache->grandReach[at][lane], &reach, sizeof(float)), 0) << "node " << index << " lane " << lane;
    lane++;
  };
  const _TBCollisionMeshNode& node = m->nodes.get()[index];
  _TBCollisionAABox child[2];
  bDecodeAABBMeshNode(&node, min, max, &child[0], &child[1]);
  const unsigned short link[2] = {node.left, node.right};
  // The grand rows of the grandchildren that are nodes, checked once this row's lanes are.
  struct Below {
    unsigned int index, row;
    _TBCollisionAABox box;
  };
  std::vector<Below> below;
  for (int s = 0; s < 2; s++) {
    if (node.flags & (s == 0 ? 0x40 : 0x80)) {
      expectLane(child[s], bcol::kGrandTriangle | link[s]);
      continue;
    }
    const _TBCollisionMeshNode& c = m->nodes.get()[link[s]];
    _TBCollisionAABox grand[2];
    bDecodeAABBMeshNode(&c, child[s].min, child[s].max, &grand[0], &grand[1]);
    const unsigned short cLink[2] = {c.left, c.right};
    for (int t = 0; t < 2; t++) {
      if (c.flags & (t == 0 ? 0x40 : 0x80)) {
        expectLane(grand[t], bcol::kGrandTriangle | cLink[t]);
        continue;
      }
      ASSERT_LT(lane, 4);
      below.push_back({cLink[t], row.entry[lane], grand[t]});
      expectLane(grand[t], row.entry[lane]);
      EXPECT_GT(row.entry[lane], at) << "node " << index;  // the rows follow the tree depth first
    }
  }
  for (; lane < 4; lane++) {
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(row.min[k][lane], INFINITY);
      EXPECT_EQ(row.negMax[k][lane], INFINITY);
    }
    EXPECT_EQ(row.entry[lane], 0u);
    EXPECT_EQ(row.diagonal2[lane], 0.0f);
  }
  for (const Below& b : below) ExpectGrandRowsDecodeAsTheNodes(m, cache, b.index, b.row, b.box.min, b.box.max, rows);
}

TEST_F(SegmentWalks, TheDecodedTreeHoldsEachNodesChildBoxesAsTheNodeDecodesThem) {
  // A tree's copy holds its grand rows alone where it can make them, else a row for each node: either
  // way each box as the nodes decode it.
  Random rnd = {7u};
  for (bool layered : {false, true}) {
    _TBCollisionMesh* m = Load(RandomMesh(&rnd, 9, layered), {});
    ASSERT_NE(m, nullptr);
    const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->grand, nullptr);
    EXPECT_EQ(cache->boxes, nullptr);
    EXPECT_EQ(cache->links, nullptr);
    int rows = 0;
    ExpectGrandRowsDecodeAsTheNodes(m, cache, 1, 0, m->min, m->max, &rows);
    EXPECT_EQ(rows, (int)cache->noofGrand);
    EXPECT_EQ(cache->noofNodes, m->noofTris - 1);
    // Without grand rows (a node whose insets turn its left child inside out on x), the rows.
    _TBCollisionMeshNode& root = m->nodes.get()[1];
    root.flags = (unsigned char)((root.flags & ~3u) | 3u);
    root.extentMin[0] = root.extentMax[0] = 200;
    bcol::MeshCacheMake(m);
    cache = bcol::MeshCacheFind(m);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->grand, nullptr);
    ASSERT_NE(cache->boxes, nullptr);
    rows = 0;
    ExpectRowsDecodeAsTheNodes(m, cache, 1, 0, m->min, m->max, &rows);
    EXPECT_EQ(rows, 2 * (int)m->noofTris - 2);  // a full binary tree over the triangles, less the root
    EXPECT_EQ(cache->noofNodes, m->noofTris - 1);
  }
}

TEST_F(SegmentWalks, ACopysTrianglesAndTheirFlagsAreTheMeshsOwnAndWalkWithTheSameRecords) {
  // The segment walks over a tree's grand rows and over a grid's rows test each triangle on the copy's
  // own of it: its corners and normal must be the mesh's bit for bit, and its flag byte (which the
  // records' filing reads) its own, so that the walks' records are those of the walk without the copy,
  // flags and all.
  Random rnd = {4040u};
  for (const qftools::CollMeshOptions& o : {qftools::CollMeshOptions{}, CellGrid(3, 2, 2), CellGrid(1, 1, 1)}) {
    for (bool layered : {false, true}) {
      std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, 6, layered);
      const uint8_t kFlags[] = {0x00, 0x10, 0x20, 0x40, 0x70};
      for (CollMeshTriangle& t : tris) t.flags = kFlags[rnd.Int(5)];
      _TBCollisionMesh* m = Load(tris, o);
      ASSERT_NE(m, nullptr);
      const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
      ASSERT_NE(cache, nullptr);
      const bool grid = o.layout == CollMeshLayout::CellGrid;
      ASSERT_NE(grid ? (const void*)cache->blocks : (const void*)cache->grand, nullptr);
      ASSERT_NE(cache->corners, nullptr);
      ASSERT_NE(cache->triFlags, nullptr);
      for (unsigned int t = 0; t < m->noofTris; t++) {
        _TBCollisionTriangle own;
        bcol::MeshTriangleLocal(m, m->tris.get()[t], &own);
        EXPECT_EQ(memcmp(&cache->corners[t], &own, sizeof(own)), 0) << "triangle " << t;
        EXPECT_EQ(cache->triFlags[t], m->tris.get()[t].flags) << "triangle " << t;
      }
      std::vector<_TBCollisionLine> lines = EdgeSegments(6);
      for (int i = 0; i < 200; i++) lines.push_back(RandomSegment(&rnd, 6));
      int hits = 0, compared = 0;
      SameRecordsWithoutCopy(m, lines, 0.0f, 1.0f, &hits, &compared);
      EXPECT_GT(hits, compared / 5);  // the runs must have met hits to mean anything
    }
  }
}

TEST_F(SegmentWalks, AGridsCopyHoldsEachCellsTriangleBoxesRoundedOutwardAndOpenWhereUnjudged) {
  Random rnd = {8u};
  std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, 5, true);
  CollMeshTriangle far;  // corners near the top of the float range: their sum is not finite, the box unjudged
  const float corners[3][3] = {{1.0f, 3e38f, 1.0f}, {2.0f, 3e38f, 1.0f}, {1.0f, 3e38f, 2.0f}};
  memcpy(far.v, corners, sizeof(corners));
  // Enough of them for their cells to have group rows, whose lanes for their blocks are then open.
  constexpr int kFar = 9;
  for (int i = 0; i < kFar; i++) tris.push_back(far);
  qftools::CollMeshOptions o = CellGrid(3, 2, 2);
  _TBCollisionMesh* m = Load(tris, o);
  ASSERT_NE(m, nullptr);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->blocks, nullptr);
  const float* step = cache->cellStep;
  auto lower = [&](const bcol::CellRow& r, int k, int lane) { return bcol::RowBound(r.base[k], r.lo[k][lane], step[k]); };
  auto upper = [&](const bcol::CellRow& r, int k, int lane) { return bcol::RowBound(r.base[k], r.hi[k][lane], step[k]); };
  int references = 0, unjudged = 0, groupedBlocks = 0, openGroups = 0;
  for (int c = 0; c < 3 * 2 * 2; c++) {
    const _TBCollisionMeshCell& cell = m->cells.get()[c];
    const int noofBlocks = (cell.noofReferences + 3) / 4;
    const bool grouped = noofBlocks >= bcol::kGroupedBlocks;
    ASSERT_EQ(cache->cellBlocks[c + 1] - cache->cellBlocks[c],
              (unsigned int)(noofBlocks + (grouped ? (noofBlocks + 3) / 4 : 0)))
        << c;
    // Block n's row, after the row of its group of four when the cell has group rows.
    auto rowOf = [&](int n) { return cache->cellBlocks[c] + (grouped ? n / 4 * 5 + 1 + n % 4 : n); };
    for (int i = 0; i < cell.noofReferences; i++, references++) {
      const unsigned int index = ((unsigned int)cell.indexBase + cell.references.get()[i]) & 0xFFFFu;
      _TBCollisionTriangle t;
      ASSERT_EQ(bcCollisionMeshTriangleGetInfo(m, index, &t, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
      const bcol::CellRow& block = cache->blocks[rowOf(i / 4)];
      const int lane = i % 4;
      const bool isFar = index + kFar >= m->noofTris;
      EXPECT_EQ((block.open >> lane) & 1u, isFar ? 1u : 0u) << c << ", " << i;
      unjudged += isFar;
      float min[3], max[3], e[3];
      for (int k = 0; k < 3; k++) {
        min[k] = std::min({t.verts[0][k], t.verts[1][k], t.verts[2][k]});
        max[k] = std::max({t.verts[0][k], t.verts[1][k], t.verts[2][k]});
        e[k] = max[k] - min[k];
      }
      const float reach = bcol::SegmentReach(e);
      // Outside the box widened by its reach, and by no more than a few thousandths of a cell.
      for (int k = 0; k < 3 && !isFar; k++) {
        EXPECT_LT(lower(block, k, lane), min[k] - reach) << c << ", " << i << ", " << k;
        EXPECT_GT(upper(block, k, lane), max[k] + reach) << c << ", " << i << ", " << k;
        EXPECT_GT(lower(block, k, lane), min[k] - reach - 0.01f) << c << ", " << i << ", " << k;
        EXPECT_LT(upper(block, k, lane), max[k] + reach + 0.01f) << c << ", " << i << ", " << k;
      }
      if (!grouped) continue;
      // The group row's lane for the block holds the block's boxes, or is open when one of them is.
      const bcol::CellRow& group = cache->blocks[rowOf(i / 4) - 1 - i / 4 % 4];
      const int j = i / 4 % 4;
      const unsigned int lanesOfBlock = (1u << std::min(4, cell.noofReferences - i / 4 * 4)) - 1u;
      const bool blockOpen = (block.open & lanesOfBlock) != 0;
      EXPECT_EQ((group.open >> j) & 1u, blockOpen ? 1u : 0u) << c << ", " << i;
      for (int k = 0; k < 3 && !blockOpen; k++) {
        EXPECT_LE(lower(group, k, j), lower(block, k, lane)) << c << ", " << i;
        EXPECT_GE(upper(group, k, j), upper(block, k, lane)) << c << ", " << i;
      }
      groupedBlocks += lane == 0;
      openGroups += lane == 0 && blockOpen;
    }
  }
  EXPECT_GE(references, (int)m->noofTris);
  EXPECT_GE(unjudged, 1);
  EXPECT_GE(groupedBlocks, 3);  // the fixture's cells are full enough to have group rows
  EXPECT_GE(openGroups, 1);
}

/// The line-triangle test through a function of its own, which the walks cannot tell for the line
/// test and so run as any other triangle test, through the call and its records.
int LineTriangleAsAnyTest(const void* a, const void* b, const float* motion, const float* rotation,
                          const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideLineTriangle((const _TBCollisionLine*)a, (const _TBCollisionTriangle*)b, motion, rotation,
                               centreOfRotation, flags, collisionInfo, maxCollisions);
}

/// The full walk over the segment's bounds with the given triangle test (and centre of rotation).
int FullWalk(const _TBCollisionLine* line, const _TBCollisionMesh* mesh, TBCollideFunc test, const float* centre,
             int flags, _TBCollision* out, int max) {
  _TBCollisionParameters parms = {};
  parms.flags = flags;
  parms.collisionInfo = out;
  parms.maxCollisions = max;
  parms.primitive = line;
  parms.centreOfRotation = centre;
  bcLineGetBounds(line, &parms.objectBounds, nullptr, nullptr, nullptr);
  if (mesh->type == BCOLLISIONMESHTYPE_CELLBASED)
    bCollideCellBasedMesh(mesh, nullptr, test, &parms);
  else
    bCollideAABBMesh(mesh, nullptr, test, &parms);
  return parms.collisions;
}

TEST_F(SegmentWalks, TheLineTestRunInPlaceGivesTheRecordsOfTheTestCalledThroughItsEntry) {
  // The walks run the line-triangle test of a segment at rest in place, sharing its sums with the test
  // for the triangle's plane; every record must come out as the test called like any other gives it:
  // segments through corners, along edges, in a plane, ending in it, of no length, NaN and infinite.
  const int kFlags[] = {
      BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL,
      BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION |
          BCOLLFLAG_FACEID,
      BCOLLFLAG_PENETRATION | BCOLLFLAG_NORMAL | BCOLLFLAG_RAWNORMAL,
      BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION,
      BCOLLFLAG_IMPACT,
      BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME,
  };
  const float centre[4] = {0.25f, 5.0f, -0.5f, 1.0f};
  Random rnd = {777u};
  int hits = 0, compared = 0;
  for (int meshNo = 0; meshNo < 6; meshNo++) {
    const int n = 3 + rnd.Int(5);
    const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, meshNo % 2 == 1);
    qftools::CollMeshOptions o;
    o.cellRes[0] = 1 + rnd.Int(5), o.cellRes[1] = 1 + rnd.Int(2), o.cellRes[2] = 1 + rnd.Int(5);
    std::vector<_TBCollisionLine> lines = EdgeSegments(n);
    for (int s = 0; s < 150; s++) lines.push_back(RandomSegment(&rnd, n));
    for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
      o.layout = layout;
      _TBCollisionMesh* m = Load(tris, o);
      ASSERT_NE(m, nullptr);
      for (size_t s = 0; s < lines.size(); s++) {
        const int flags = kFlags[s % (sizeof(kFlags) / sizeof(kFlags[0]))];
        const int slots = 1 + (int)(s / 3 % 4) * 2;  // 1, 3, 5, 7
        const float* ref = s % 5 == 0 ? centre : nullptr;
        _TBCollision want[8], inPlace[8], along[8];
        Prefill(want, 8), Prefill(inPlace, 8), Prefill(along, 8);
        const int w = FullWalk(&lines[s], m, LineTriangleAsAnyTest, ref, flags, want, slots);
        const int p = FullWalk(&lines[s], m, bColPrimTriFuncList[EBCOLLISION_LINE], ref, flags, inPlace, slots);
        const int a = bcCollideLineMesh(&lines[s], m, nullptr, nullptr, ref, flags, along, slots);
        ASSERT_EQ(p, w) << "mesh " << meshNo << " segment " << s;
        ASSERT_EQ(a, w) << "mesh " << meshNo << " segment " << s;
        ASSERT_EQ(memcmp(want, inPlace, sizeof(want)), 0) << "mesh " << meshNo << " segment " << s << " in place";
        ASSERT_EQ(memcmp(want, along, sizeof(want)), 0) << "mesh " << meshNo << " segment " << s << " along it";
        hits += w > 0;
        compared++;
      }
    }
  }
  EXPECT_GT(hits, compared / 5);  // the runs must have met hits to mean anything
}

TEST_F(SegmentWalks, TheWorkingCopyGivesTheRecordsOfTheWalkWithoutIt) {
  Random rnd = {31415u};
  int hits = 0, compared = 0;
  for (int meshNo = 0; meshNo < 8; meshNo++) {
    const int n = 3 + rnd.Int(6);
    qftools::CollMeshOptions o;
    o.layout = meshNo < 4 ? CollMeshLayout::BoxTree : CollMeshLayout::CellGrid;
    o.cellRes[0] = 1 + rnd.Int(6), o.cellRes[1] = 1 + rnd.Int(3), o.cellRes[2] = 1 + rnd.Int(6);
    _TBCollisionMesh* m = Load(RandomMesh(&rnd, n, meshNo % 2 == 1), o);
    ASSERT_NE(m, nullptr);
    std::vector<_TBCollisionLine> lines = EdgeSegments(n);
    for (int s = 0; s < 200; s++) lines.push_back(RandomSegment(&rnd, n));
    ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
    const std::vector<_TBCollision> decoded = RecordsOf(m, lines);
    bcol::MeshCacheFree(m);
    ASSERT_EQ(bcol::MeshCacheFind(m), nullptr);
    const std::vector<_TBCollision> decoding = RecordsOf(m, lines);
    ASSERT_EQ(decoded.size(), decoding.size());
    for (size_t i = 0; i < decoded.size(); i += 5) {
      ASSERT_EQ(memcmp(&decoded[i], &decoding[i], 5 * sizeof(_TBCollision)), 0)
          << "mesh " << meshNo << " segment " << i / 5 / 8;
      hits += decoded[i].flags > 0;
      compared++;
    }
  }
  EXPECT_GT(hits, compared / 5);  // the runs must have met hits to mean anything
}

TEST_F(SegmentWalks, TheGrandRowsAndTheirEntriesGiveTheRecordsOfTheWalkOverTheRows) {
  // A tree's copy holds its boxes two levels at a time, and where a segment's bounds are narrow the walk
  // starts from the entry of the cell they lie in (both of its rows, one after the other, where the
  // cell names two); wider bounds are cut down to the stretch of the segment within the triangles' reach,
  // and start from an entry, or a wide entry, where they then fit: the records must be those of the
  // walk over every level of the decoded rows from the root, byte for byte, and so those with the
  // bounds left whole and those with no wide entries.
  Random rnd = {2718u};
  int hits = 0, compared = 0;
  for (int meshNo = 0; meshNo < 8; meshNo++) {
    const int n = 3 + rnd.Int(9);
    _TBCollisionMesh* m = Load(RandomMesh(&rnd, n, meshNo % 2 == 1), {});
    ASSERT_NE(m, nullptr);
    std::vector<_TBCollisionLine> lines = EdgeSegments(n);
    for (int s = 0; s < 300; s++) lines.push_back(RandomSegment(&rnd, n));
    bcol::MeshCache* cache = const_cast<bcol::MeshCache*>(bcol::MeshCacheFind(m));
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->grand, nullptr) << "mesh " << meshNo;
    ASSERT_NE(cache->entries, nullptr) << "mesh " << meshNo;
    ASSERT_NE(cache->wideEntries, nullptr) << "mesh " << meshNo;
    ASSERT_TRUE(cache->reachBounded) << "mesh " << meshNo;
    const std::vector<_TBCollision> fromEntries = RecordsOf(m, lines);
    unsigned int* wideEntries = cache->wideEntries;
    cache->wideEntries = nullptr;
    const std::vector<_TBCollision> noWide = RecordsOf(m, lines);
    cache->reachBounded = false;
    const std::vector<_TBCollision> wholeBounds = RecordsOf(m, lines);
    unsigned int* entries = cache->entries;
    cache->entries = nullptr;
    const std::vector<_TBCollision> fromRoot = RecordsOf(m, lines);
    bcol::TreeGrandBoxes* grand = cache->grand;
    cache->grand = nullptr;
    const std::vector<_TBCollision> overRows = RecordsOf(m, lines);
    cache->grand = grand;
    cache->entries = entries;
    cache->reachBounded = true;
    cache->wideEntries = wideEntries;
    const struct {
      const std::vector<_TBCollision>& records;
      const char* how;
    } runs[] = {{fromEntries, "from its entry"},
                {noWide, "without the wide entries"},
                {wholeBounds, "with its bounds left whole"},
                {fromRoot, "from the root"}};
    for (const auto& run : runs) ASSERT_EQ(run.records.size(), overRows.size()) << run.how;
    for (size_t i = 0; i < overRows.size(); i += 5) {
      for (const auto& run : runs)
        ASSERT_EQ(memcmp(&run.records[i], &overRows[i], 5 * sizeof(_TBCollision)), 0)
            << "mesh " << meshNo << " segment " << i / 5 / 8 << " " << run.how;
      hits += overRows[i].flags > 0;
      compared++;
    }
  }
  EXPECT_GT(hits, compared / 5);  // the runs must have met hits to mean anything
}

/// The triangles below grand row g, in the order a walk over the rows meets them.
void TrianglesBelow(const bcol::MeshCache* cache, unsigned int g, std::vector<unsigned int>* out) {
  const bcol::TreeGrandBoxes& row = cache->grand[g];
  for (int lane = 0; lane < 4; lane++) {
    if (row.min[0][lane] == INFINITY) continue;  // a lane left unused
    const unsigned int e = row.entry[lane];
    if (e & bcol::kGrandTriangle)
      out->push_back(e & ~bcol::kGrandTriangle);
    else
      TrianglesBelow(cache, e, out);
  }
}

TEST_F(SegmentWalks, EachCellOfATreesEntriesNamesSubtreesHoldingEveryTriangleNearItOnceInWalkOrder) {
  // A walk starts from the rows its cell names and from nowhere else, so they must hold every triangle
  // whose box reaches into the cell; a cell across two subtrees names both, the second walked
  // after the first, so they must not share a triangle (it would be filed twice) and must come in the
  // order the walk from the root meets them (or records of equal time would be filed out of order).
  qftools::CollMeshOptions o;
  o.layout = CollMeshLayout::BoxTree;
  _TBCollisionMesh* m = Load(qftools::RayFieldTriangles(), o);
  ASSERT_NE(m, nullptr);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->grand, nullptr);
  std::vector<unsigned int> order;
  TrianglesBelow(cache, 0, &order);
  ASSERT_EQ(order.size(), (size_t)m->noofTris);
  std::vector<int> placeOf(m->noofTris, -1);
  for (size_t i = 0; i < order.size(); i++) placeOf[order[i]] = (int)i;
  std::vector<float> boxes(6 * (size_t)m->noofTris);
  for (unsigned int t = 0; t < m->noofTris; t++) ASSERT_TRUE(bcol::TriangleBox(m, t, &boxes[6 * t], &boxes[6 * t + 3]));
  const struct {
    const unsigned int* entries;
    const float* const* edges;
    const unsigned int* res;
    const char* name;
  } sets[] = {{cache->entries, cache->entryEdges, cache->entryRes, "entries"},
              {cache->wideEntries, cache->wideEdges, cache->wideRes, "wide entries"}};
  int pairs = 0, checked = 0;
  for (const auto& set : sets) {
    ASSERT_NE(set.entries, nullptr) << set.name;
    const unsigned int cells = set.res[0] * set.res[1] * set.res[2];
    for (unsigned int c = 0; c < cells; c += 7) {
      const unsigned int at[3] = {c / (set.res[1] * set.res[2]), c / set.res[2] % set.res[1], c % set.res[2]};
      float min[3], max[3];
      for (int k = 0; k < 3; k++) min[k] = set.edges[k][at[k]], max[k] = set.edges[k][at[k] + 2];
      const unsigned int word = set.entries[c];
      std::vector<unsigned int> named;
      if (word != bcol::kNoEntry) {
        named.push_back(word & 0xFFFFu);
        if (word >> 16 != bcol::kEntryNone) named.push_back(word >> 16);
      }
      pairs += named.size() == 2;
      std::vector<int> held(m->noofTris, 0);
      int last = -1;
      for (unsigned int g : named) {
        ASSERT_LT(g, cache->noofGrand) << set.name << " cell " << c;
        std::vector<unsigned int> below;
        TrianglesBelow(cache, g, &below);
        for (unsigned int t : below) {
          held[t]++;
          EXPECT_GT(placeOf[t], last) << set.name << " cell " << c << " triangle " << t;
          last = placeOf[t];
        }
      }
      for (unsigned int t = 0; t < m->noofTris; t++) {
        const float* b = &boxes[6 * t];
        bool clear = false;  // of the cell, as the entries judge it
        for (int k = 0; k < 3; k++) clear |= b[k] >= max[k] || b[3 + k] <= min[k];
        EXPECT_LE(held[t], 1) << set.name << " cell " << c << " triangle " << t;
        if (!clear) {
          EXPECT_EQ(held[t], 1) << set.name << " cell " << c << " triangle " << t;
        }
      }
      checked++;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(pairs, checked / 10);  // cells across two subtrees are common on the field
}

TEST_F(SegmentWalks, ATreeWithAnInvertedBoxIsWalkedOverEveryLevelWithTheRecordsOfTheWalkWithoutACopy) {
  // Walking two levels at a time takes a box kept to mean the box above it is kept, which holds only for
  // boxes within their parents'. A node whose insets turn its left child inside out on x leaves the copy
  // without grand rows, and the walk over its rows gives the records of the walk that decodes each node.
  Random rnd = {1618u};
  _TBCollisionMesh* m = Load(RandomMesh(&rnd, 6, false), {});
  ASSERT_NE(m, nullptr);
  _TBCollisionMeshNode& root = m->nodes.get()[1];
  root.flags = (unsigned char)((root.flags & ~3u) | 3u);  // the left child takes both insets on x
  root.extentMin[0] = root.extentMax[0] = 200;
  bcol::MeshCacheMake(m);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->grand, nullptr);
  EXPECT_EQ(cache->entries, nullptr);
  std::vector<_TBCollisionLine> lines = EdgeSegments(6);
  for (int s = 0; s < 300; s++) lines.push_back(RandomSegment(&rnd, 6));
  const std::vector<_TBCollision> overRows = RecordsOf(m, lines);
  bcol::MeshCacheFree(m);
  ASSERT_EQ(bcol::MeshCacheFind(m), nullptr);
  ExpectTheSameRecords(overRows, RecordsOf(m, lines));
}

TEST_F(SegmentWalks, AGridsRoundedRowsKeepWhatTheFloatBoxesKeepFarFromTheOriginAndAtAnyScale) {
  // The rows' bounds are rounded to steps of each cell's base: far from the origin, and for tiny or
  // huge triangles, the walk with the copy must still meet every triangle the walk without it meets.
  // Besides random segments, vertical ones just outside each triangle's box on x, where only the
  // widening keeps the triangle for the test.
  const struct {
    float offset, scale;
  } frames[] = {{0.0f, 1.0f}, {10000.0f, 1.0f}, {-250000.0f, 3.0f}, {0.5f, 0.001f}, {-3000.0f, 400.0f}};
  Random rnd = {5151u};
  int hits = 0, compared = 0;
  for (const auto& f : frames) {
    const int n = 5;
    std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
    auto place = [&](float* v) {
      for (int k = 0; k < 3; k++) v[k] = v[k] * f.scale + f.offset;
    };
    for (CollMeshTriangle& t : tris)
      for (auto& v : t.v) place(v);
    qftools::CollMeshOptions o = CellGrid(3, 2, 3);
    _TBCollisionMesh* m = Load(tris, o);
    ASSERT_NE(m, nullptr);
    std::vector<_TBCollisionLine> lines;
    for (int s = 0; s < 120; s++) {
      _TBCollisionLine l = RandomSegment(&rnd, n);
      place(l.start), place(l.end);
      lines.push_back(l);
    }
    for (size_t i = 0; i < tris.size(); i += 3) {
      const float x = std::max({tris[i].v[0][0], tris[i].v[1][0], tris[i].v[2][0]});
      const float z = (tris[i].v[0][2] + tris[i].v[1][2] + tris[i].v[2][2]) / 3.0f;
      for (float d : {0.0f, 1e-4f, 1e-3f, 4e-3f}) {
        const float at = x + d * f.scale;
        lines.push_back({{at, f.offset + 4.0f * f.scale, z, 1.0f}, {at, f.offset - 4.0f * f.scale, z, 1.0f}});
      }
    }
    SameRecordsWithoutCopy(m, lines, f.offset, f.scale, &hits, &compared);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(hits, compared / 5);
}

TEST_F(SegmentWalks, LongSegmentsGrazingATrianglesBoxKeepItAsTheFloatBoxesDoFarFromTheOriginAndAtAnyScale) {
  // A segment longer than a cell has its rows' path judged by sums that differ from the float boxes'
  // by their rounding, with a widening that must cover it: slanted, nearly level and nearly vertical
  // segments passing just beside each triangle's box (where the walk's slack alone keeps it, or not),
  // far from the origin and at any scale, give the records of the walk without the copy.
  const struct {
    float offset, scale;
  } frames[] = {{0.0f, 1.0f}, {10000.0f, 1.0f}, {-250000.0f, 3.0f}, {0.5f, 0.001f}, {-3000.0f, 400.0f}};
  // Each way, and the axis it passes beside the box on (its side past the box's upper bound). Among
  // the slanted ones, each of the eight ways of running up or down the three axes, which tell each
  // box's near side from its far side.
  const struct {
    float dir[3];
    int beside;
  } ways[] = {{{0.3f, -1.0f, 0.2f}, 0},
              {{-0.7f, 0.5f, -0.9f}, 2},
              {{1.0f, -1e-3f, 1e-4f}, 1},
              {{1e-5f, -1.0f, 2e-5f}, 0},
              {{-2e-6f, 1e-6f, 1.0f}, 1},
              {{0.6f, 0.8f, 0.5f}, 2},
              {{-0.9f, 0.4f, 0.3f}, 1},
              {{-0.4f, -1.0f, 0.3f}, 0},
              {{0.9f, 0.2f, -0.6f}, 1},
              {{0.2f, -0.9f, -0.8f}, 0},
              {{-0.5f, -0.6f, -1.0f}, 2}};
  Random rnd = {6262u};
  int hits = 0, compared = 0;
  for (const auto& f : frames) {
    const int n = 5;
    std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
    for (CollMeshTriangle& t : tris)
      for (auto& v : t.v)
        for (int k = 0; k < 3; k++) v[k] = v[k] * f.scale + f.offset;
    _TBCollisionMesh* m = Load(tris, CellGrid(3, 2, 3));
    ASSERT_NE(m, nullptr);
    std::vector<_TBCollisionLine> lines;
    for (size_t i = 0; i < tris.size(); i += 2) {
      const CollMeshTriangle& t = tris[i];
      for (const auto& w : ways)
        for (float d : {-1e-4f, 0.0f, 1e-4f, 1e-3f, 4e-3f}) {
          // Through the triangle's centre but on the axis beside, just past its box's upper bound.
          float at[3];
          for (int k = 0; k < 3; k++) at[k] = (t.v[0][k] + t.v[1][k] + t.v[2][k]) / 3.0f;
          at[w.beside] = std::max({t.v[0][w.beside], t.v[1][w.beside], t.v[2][w.beside]}) + d * f.scale;
          _TBCollisionLine l;
          for (int k = 0; k < 3; k++) {
            l.start[k] = at[k] - 4.0f * f.scale * w.dir[k];
            l.end[k] = at[k] + 4.0f * f.scale * w.dir[k];
          }
          l.start[3] = l.end[3] = 1.0f;
          lines.push_back(l);
        }
    }
    SameRecordsWithoutCopy(m, lines, f.offset, f.scale, &hits, &compared);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(hits, compared / 10);
}

TEST_F(SegmentWalks, AGridWhoseCellsReferFarTrianglesGivesTheSameRecordsWithItsCopy) {
  // The writer's cells refer to the triangles that touch them, which lets the walk pass over cells away
  // from the triangles it found; a grid whose cells refer anywhere (cell 0 given the last cell's list)
  // is walked in full, with the same records as without the copy.
  Random rnd = {2718u};
  const int n = 6;
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  qftools::CollMeshOptions o = CellGrid(3, 1, 3);
  std::string error;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
  ASSERT_FALSE(image.empty()) << error;
  std::vector<uint8_t> swapped = image;
  const size_t cells = discfix::Get32(image, qftools::cmes::kCells), last = cells + 8 * qftools::cmes::kCellBytes;
  for (size_t b = 0; b < qftools::cmes::kCellBytes; b++) std::swap(swapped[cells + b], swapped[last + b]);
  for (const std::vector<uint8_t>* bytes : {&image, &swapped}) {
    _TBCollisionMesh* m = bFixupCollisionMesh(discfix::HeapCopy(*bytes), (int)bytes->size());
    ASSERT_NE(m, nullptr);
    m->resInfo.packageId.word = 0;
    loaded_.push_back(m);
    const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->refsTouchCells, bytes == &image);
    std::vector<_TBCollisionLine> lines = EdgeSegments(n);
    for (int s = 0; s < 150; s++) lines.push_back(RandomSegment(&rnd, n));
    const std::vector<_TBCollision> with = RecordsOf(m, lines);
    bcol::MeshCacheFree(m);
    const std::vector<_TBCollision> without = RecordsOf(m, lines);
    bcol::MeshCacheMake(m);
    ASSERT_EQ(with.size(), without.size());
    int many = 0;
    for (size_t i = 0; i < with.size(); i += 5) {
      ASSERT_EQ(memcmp(&with[i], &without[i], 5 * sizeof(_TBCollision)), 0) << "segment " << i / 5 / 8;
      many += with[i].flags > 1;
    }
    EXPECT_GT(many, 10);  // several triangles found at once: the walk over the cells again
  }
}

TEST_F(SegmentWalks, TrianglesFoundTogetherAreFiledFromTheFirstCellTouchingTheirBoxesOnlyAtAFace) {
  // Two cells along x, split at x = 1. Triangle 0 lies in the second cell alone; triangle 1's box starts
  // at x = 1, so the first cell refers to it too while touching it only at that face. A segment slanting
  // through both from the first cell files them as the full walk meets them: triangle 1 in the first
  // cell, then triangle 0 in the second (a walk passing over the first cell would file them by the
  // second cell's order, 0 then 1). A third triangle keeps the mesh's box, and the first cell, at x = 0.
  std::vector<CollMeshTriangle> tris;
  auto add = [&](std::initializer_list<float> v) {
    CollMeshTriangle t;
    const float* f = v.begin();
    for (int c = 0; c < 3; c++)
      for (int k = 0; k < 3; k++) t.v[c][k] = f[3 * c + k];
    t.faceId = (int)tris.size() + 1;
    tris.push_back(t);
  };
  add({1.05f, 1.0f, 0.0f, 1.05f, 1.0f, 1.0f, 1.8f, 1.0f, 0.0f});
  add({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f});
  add({0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.5f, -1.0f, 0.0f});
  _TBCollisionMesh* m = Load(tris, CellGrid(2, 1, 1));
  ASSERT_NE(m, nullptr);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_TRUE(cache->refsTouchCells);
  const _TBCollisionMeshCell& first = m->cells[0];
  bool refersToTouching = false;
  for (int i = 0; i < first.noofReferences; i++)
    refersToTouching |= (((unsigned int)first.indexBase + first.references[i]) & 0xFFFFu) == 1u;
  ASSERT_TRUE(refersToTouching);
  // Through triangle 0 at x = 1.12 (y = 1) and triangle 1 at x = 1.44 (y = 0), from x = 0.8.
  const _TBCollisionLine line = {{0.8f, 2.0f, 0.4f, 1.0f}, {1.6f, -0.5f, 0.4f, 1.0f}};
  for (int slots = 1; slots <= 3; slots++) {
    int w = 0;
    ASSERT_TRUE(SameAsFullWalk(line, m, BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, slots, &w)) << slots;
    EXPECT_EQ(w, slots < 2 ? 1 : 2) << slots;
  }
  _TBCollision got[2];
  ASSERT_EQ(bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, BCOLLFLAG_TIME, got, 2), 2);
  EXPECT_EQ(got[0].info3D.tri2, 1);
  EXPECT_EQ(got[1].info3D.tri2, 0);
}

TEST_F(SegmentWalks, JustOutsideATrianglesBoxTheWalksStillMeetWhatTheTestMeets) {
  // Two triangles apart: segments 0.001 outside the first one's box that the test still meets (its
  // tolerance is bcEpsilon), so only the widening of the boxes the walks judge keeps them. Straight
  // down beside the corner (1, 0, 0) the grid meets it; the tree's full walk already leaves out a box
  // the segment's bounds do not overlap. Slanting past, the walks keep the triangle for the test.
  // The second is placed so that the tree's byte insets give the first its box exactly (191/255 of
  // the mesh's 255/64).
  std::vector<CollMeshTriangle> tris(2);
  const float a[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
              b[3][3] = {{2.984375f, 1, 2.984375f}, {3.984375f, 1, 2.984375f}, {2.984375f, 1, 3.984375f}};
  memcpy(tris[0].v, a, sizeof(a));
  memcpy(tris[1].v, b, sizeof(b));
  const struct {
    float x, z;
    int treeHits, gridHits;  // straight down
  } beside[] = {{1.001f, 0.0f, 0, 1}, {-0.001f, 0.5f, 0, 0}, {0.5f, -0.001f, 0, 0}, {-0.001f, -0.001f, 0, 0}};
  int hits = 0;
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    qftools::CollMeshOptions o;
    o.layout = layout;
    _TBCollisionMesh* m = Load(tris, o);
    ASSERT_NE(m, nullptr);
    for (const auto& at : beside) {
      const _TBCollisionLine down = {{at.x, 1.0f, at.z, 1.0f}, {at.x, -1.0f, at.z, 1.0f}};
      const _TBCollisionLine slant = {{at.x - 0.5f, 0.5f, at.z, 1.0f}, {at.x + 0.5f, -0.5f, at.z, 1.0f}};
      // Across the corner (1, 0, 0) diagonally, meeting the triangle's plane 0.0005 beyond x = 1.
      const _TBCollisionLine corner = {{1.5005f, 0.5f, -0.4995f, 1.0f}, {0.5005f, -0.5f, 0.5005f, 1.0f}};
      for (const _TBCollisionLine* line : {&down, &slant, &corner}) {
        ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
        const std::vector<_TBCollision> with = RecordsOf(m, {*line});
        if (line == &down) {
          EXPECT_EQ(with[0].flags, layout == CollMeshLayout::BoxTree ? at.treeHits : at.gridHits) << at.x << ", " << at.z;
        }
        if (line == &corner) {
          EXPECT_EQ(with[0].flags, 1);
        }
        hits += with[0].flags > 0;
        bcol::MeshCacheFree(m);
        const std::vector<_TBCollision> without = RecordsOf(m, {*line});
        bcol::MeshCacheMake(m);
        ASSERT_EQ(with.size(), without.size());
        EXPECT_EQ(memcmp(with.data(), without.data(), with.size() * sizeof(_TBCollision)), 0) << at.x << ", " << at.z;
      }
    }
  }
  EXPECT_GE(hits, 4);
}

TEST_F(SegmentWalks, LongSegmentsMeetingTheOutermostTrianglesJustBeyondTheirEdgesGiveTheFullWalksRecords) {
  // A tilted square of two triangles, y = (x + z) / 4 over 0..2, as a grid of four cells and as a box
  // tree: each walk takes only the part of a segment that the triangles' boxes widened by the test's
  // reach hold. Long slanted segments cross the square's plane just beyond its outer edges and corners,
  // from well inside the test's tolerance (bcEpsilon of the legs of 2, 0.004 across) to just past it:
  // each gives the full walk's records, with the working copy and without it.
  std::vector<CollMeshTriangle> tris(2);
  const float a[3] = {0, 0, 0}, b[3] = {2, 0.5f, 0}, c[3] = {2, 1, 2}, d[3] = {0, 0.5f, 2};
  const float* quad[2][3] = {{a, d, c}, {a, c, b}};
  for (int t = 0; t < 2; t++)
    for (int v = 0; v < 3; v++) memcpy(tris[t].v[v], quad[t][v], sizeof(tris[t].v[v]));
  qftools::CollMeshOptions tree;
  tree.layout = CollMeshLayout::BoxTree;
  const struct {
    const char* name;
    qftools::CollMeshOptions layout;
  } layouts[] = {{"as a grid", CellGrid(2, 1, 2)}, {"as a tree", tree}};
  for (const auto& [name, layout] : layouts) {
    _TBCollisionMesh* m = Load(tris, layout);
    ASSERT_NE(m, nullptr);
    const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->reachBounded);
    const float kBeyond[] = {0.0f, 0.001f, 0.002f, 0.0035f, 0.0039f, 0.0041f, 0.005f};
    // Where along the edge (or at a corner: 0 or 2 along both), and which way is out.
    const struct {
      float x, z, outX, outZ;
    } edges[] = {{2, 0.7f, 1, 0}, {0, 1.3f, -1, 0}, {0.4f, 2, 0, 1}, {1.6f, 0, 0, -1},
                 {2, 2, 1, 1},    {0, 0, -1, -1},   {2, 0, 1, -1},   {0, 2, -1, 1}};
    const float kSlants[][2] = {{4.0f, 3.0f}, {-5.0f, 2.5f}, {0.5f, -6.0f}};
    int beyondHits = 0, beyondMisses = 0;
    for (const auto& e : edges)
      for (float beyond : kBeyond)
        for (const auto& slant : kSlants) {
          const float x = e.x + e.outX * beyond, z = e.z + e.outZ * beyond, y = 0.25f * (x + z);
          const _TBCollisionLine line = {{x - slant[0], y + 3.0f, z - slant[1], 1.0f},
                                         {x + slant[0], y - 3.0f, z + slant[1], 1.0f}};
          const std::string where = std::to_string(x) + ", " + std::to_string(z);
          int records = 0;
          for (int flags :
               {BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL, BCOLLFLAG_PENETRATION | BCOLLFLAG_IMPACT})
            for (int slots : {1, 4})
              EXPECT_TRUE(SameAsFullWalk(line, m, flags, slots, &records)) << where << " " << name;
          if (beyond > 0.0f) (records > 0 ? beyondHits : beyondMisses)++;
          const std::vector<_TBCollision> with = RecordsOf(m, {line});
          bcol::MeshCacheFree(m);
          const std::vector<_TBCollision> without = RecordsOf(m, {line});
          bcol::MeshCacheMake(m);
          ASSERT_EQ(with.size(), without.size());
          EXPECT_EQ(memcmp(with.data(), without.data(), with.size() * sizeof(_TBCollision)), 0)
              << where << " " << name;
        }
    // The crossings beyond the edges must have straddled the tolerance to mean anything.
    EXPECT_GT(beyondHits, 8);
    EXPECT_GT(beyondMisses, 8);
  }
}

TEST_F(SegmentWalks, SegmentsGrazingTinyTrianglesAtCellFacesAndCornersMeetThemWithTheCopy) {
  // Triangles a hundredth across in a mesh two across, near the origin: the walk's slack and the test's
  // reach past such a triangle are then only a few of the rows' steps, so the rows' bounds lie only a
  // few steps outside the triangles' boxes, and a walk that judged them by counts a few steps too
  // narrow would lose the triangles these segments meet. Below them two large triangles, one in each
  // of the cells' halves, which the segments stop short of, give every cell its extent.
  std::vector<CollMeshTriangle> tris;
  auto add = [&](const float (&v)[3][3]) {
    CollMeshTriangle t;
    memcpy(t.v, v, sizeof(v));
    tris.push_back(t);
  };
  add({{-1.0f, -0.5f, -1.0f}, {-1.0f, -0.5f, 1.0f}, {1.0f, -0.5f, 1.0f}});
  add({{-1.0f, -0.5f, -1.0f}, {1.0f, -0.5f, 1.0f}, {1.0f, -0.5f, -1.0f}});
  constexpr float kLeg = 0.01f;
  struct Tiny {
    float x, z, sx, sz;  // the right-angle corner, and the legs' directions along x and z
  };
  std::vector<Tiny> tiny = {
      // At the corner the four cells share, one in each.
      {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, -1.0f}, {0.0f, 0.0f, -1.0f, -1.0f},
      // On the face x = 0 and the face z = 0, from either side.
      {0.0f, 0.5f, 1.0f, 1.0f}, {0.0f, -0.5f, -1.0f, -1.0f}, {-0.5f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, -1.0f, -1.0f},
  };
  // Enough in one cell for group rows, side by side, so that each lies at its block's bounds.
  for (int i = 0; i < 12; i++)
    tiny.push_back({0.3f + 0.05f * (float)(i % 4), 0.3f + 0.05f * (float)(i / 4), 1.0f, -1.0f});
  for (const Tiny& t : tiny) {
    const float a[3] = {t.x, 0.0f, t.z}, b[3] = {t.x + kLeg * t.sx, 0.0f, t.z}, c[3] = {t.x, 0.0f, t.z + kLeg * t.sz};
    add({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}});
  }
  qftools::CollMeshOptions o = CellGrid(2, 1, 2);
  _TBCollisionMesh* m = Load(tris, o);
  ASSERT_NE(m, nullptr);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->blocks, nullptr);
  // The fixture means something only where the rows' steps are not much finer than the slack.
  ASSERT_GT(cache->cellStep[0], 2e-5f);
  ASSERT_GT(cache->cellStep[2], 2e-5f);
  auto down = [](float x, float z) { return _TBCollisionLine{{x, 0.5f, z, 1.0f}, {x, -0.25f, z, 1.0f}}; };
  // Through the point (x, 0, z), slanting along z (in the plane of constant x) or along x.
  auto alongZ = [](float x, float z) {
    return _TBCollisionLine{{x, 0.5f, z - 0.25f, 1.0f}, {x, -0.25f, z + 0.125f, 1.0f}};
  };
  auto alongX = [](float x, float z) {
    return _TBCollisionLine{{x - 0.25f, 0.5f, z, 1.0f}, {x + 0.125f, -0.25f, z, 1.0f}};
  };
  int cases = 0;
  for (size_t n = 0; n < tiny.size(); n++) {
    const Tiny& t = tiny[n];
    const float farX = t.x + kLeg * t.sx, farZ = t.z + kLeg * t.sz, midX = t.x + 0.5f * kLeg * t.sx,
                midZ = t.z + 0.5f * kLeg * t.sz;
    const struct {
      const char* what;
      _TBCollisionLine line;
    } meets[] = {
        {"down through the right-angle corner", down(t.x, t.z)},
        {"down through the corner along x", down(farX, t.z)},
        {"down through the corner along z", down(t.x, farZ)},
        {"down through the leg along x", down(midX, t.z)},
        {"down through the leg along z", down(t.x, midZ)},
        {"slanting in the plane of the leg along z", alongZ(t.x, midZ)},
        {"slanting in the plane of the leg along x", alongX(midX, t.z)},
        {"slanting across the right-angle corner", alongX(t.x, t.z)},
    };
    for (const auto& c : meets) {
      ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
      _TBCollision got[4];
      const int hits = bcCollideLineMesh(&c.line, m, nullptr, nullptr, nullptr, BCOLLFLAG_TIME, got, 4);
      // Only the small triangles lie where the segments reach; those at the shared corner meet there.
      ASSERT_GE(hits, 1) << "triangle " << n << ": " << c.what;
      EXPECT_GE(got[0].info3D.tri2, 2) << "triangle " << n << ": " << c.what;
      const std::vector<_TBCollision> with = RecordsOf(m, {c.line});
      bcol::MeshCacheFree(m);
      const std::vector<_TBCollision> without = RecordsOf(m, {c.line});
      bcol::MeshCacheMake(m);
      ASSERT_EQ(with.size(), without.size());
      EXPECT_EQ(memcmp(with.data(), without.data(), with.size() * sizeof(_TBCollision)), 0)
          << "triangle " << n << ": " << c.what;
      cases++;
    }
  }
  EXPECT_EQ(cases, 8 * (int)tiny.size());
}

TEST_F(SegmentWalks, TheWorkingCopyIsMadeAtFixUpSharedByInstancesAndFreedWithTheMesh) {
  Random rnd = {99u};
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, 6, false);
  EXPECT_EQ(bcol::MeshCacheCount(), 0);
  _TBCollisionMesh* m = Load(tris, {});
  ASSERT_NE(m, nullptr);
  unsigned int bytes = 0;
  EXPECT_EQ(bcol::MeshCacheCount(&bytes), 1);
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->grand, nullptr);
  EXPECT_GE(bytes, cache->noofGrand * sizeof(bcol::TreeGrandBoxes));  // a grand row for every other level
  // Instances share it, placed or not, in caller storage or the heap.
  static _TBCollisionMeshInstance own;  // the records point at it in 32 bits
  const float at[4] = {3.0f, -1.0f, 2.0f, 1.0f};
  _TBCollisionMeshInstance* placed = bcCollisionMeshInstanceCreate(&own, m, at, nullptr);
  _TBCollisionMeshInstance* heaped = bcCollisionMeshInstanceCreate(nullptr, m, nullptr, nullptr);
  ASSERT_NE(heaped, nullptr);
  EXPECT_EQ(bcol::MeshCacheFind(&placed->header), cache);
  EXPECT_EQ(bcol::MeshCacheFind(&heaped->header), cache);
  // A placed instance answers as the mesh moved by its position.
  _TBCollisionLine line = {{2.5f, 3.0f, 2.5f, 1.0f}, {2.5f, -3.0f, 2.5f, 1.0f}};
  _TBCollisionLine moved = line;
  for (int k = 0; k < 3; k++) moved.start[k] += at[k], moved.end[k] += at[k];
  _TBCollision a[4], b[4];
  const int hits = bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, BCOLLFLAG_TIME, a, 4);
  EXPECT_GE(hits, 1);
  EXPECT_EQ(bcCollideLineMesh(&moved, &placed->header, nullptr, nullptr, nullptr, BCOLLFLAG_TIME, b, 4), hits);
  for (int i = 0; i < hits; i++) {
    EXPECT_EQ(a[i].time, b[i].time) << i;
    EXPECT_EQ(a[i].info3D.tri2, b[i].info3D.tri2) << i;
  }
  bcCollisionMeshInstanceDelete(placed);
  bcCollisionMeshInstanceDelete(heaped);
  // A grid of the same triangles has a copy of its own; deleting a mesh frees its copy alone (the
  // fixture checks the heap is whole).
  qftools::CollMeshOptions grid;
  grid.layout = CollMeshLayout::CellGrid;
  _TBCollisionMesh* g = Load(tris, grid);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(bcol::MeshCacheCount(), 2);
  EXPECT_NE(bcol::MeshCacheFind(g), cache);
  bDeleteCollisionMesh(m);
  loaded_.erase(loaded_.begin());
  EXPECT_EQ(bcol::MeshCacheCount(), 1);
  EXPECT_NE(bcol::MeshCacheFind(g), nullptr);
}

TEST_F(SegmentWalks, EachMeshOfAHierarchyHasItsCopyFreedWithTheHierarchy) {
  Random rnd = {5u};
  qftools::CollMeshNode tree, grid, below;
  tree.tris = RandomMesh(&rnd, 3, false);
  grid.tris = RandomMesh(&rnd, 3, false);
  grid.options.layout = CollMeshLayout::CellGrid;
  below.tris = RandomMesh(&rnd, 4, true);
  grid.children.push_back(below);
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({tree, grid}, {}, &error);
  ASSERT_FALSE(image.empty()) << error;
  _TBCollisionMesh* h = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
  ASSERT_NE(h, nullptr);
  h->resInfo.packageId.word = 0;
  EXPECT_EQ(bcol::MeshCacheCount(), 3);  // the tree and the grid of the ring, and the tree below the grid
  _TBCollisionMesh* first = h->root;
  EXPECT_NE(bcol::MeshCacheFind(first), nullptr);
  EXPECT_NE(bcol::MeshCacheFind(first->next.get()), nullptr);
  EXPECT_NE(bcol::MeshCacheFind(first->next.get()->children.get()), nullptr);
  bDeleteCollisionMesh(h);
  EXPECT_EQ(bcol::MeshCacheCount(), 0);
}

TEST_F(SegmentWalks, AMeshOfAnInMemoryPackageHasItsCopyMadeAgainWithTheMesh) {
  Random rnd = {12u};
  std::string error;
  const std::vector<uint8_t> mesh = qftools::BuildCollisionMesh(RandomMesh(&rnd, 4, false), {}, &error);
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"mesh", mesh, {qftools::Tag("CMES")}}});
  _TBPackageIndex* p = bFixupPackage("t.gcp", 1, discfix::HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_COLLISIONMESH, 0, 0), 1);
    _TBCollisionMesh* m =
        (_TBCollisionMesh*)bkFindResourceByCRC(EBRESTYPE_COLLISIONMESH, bkStringCRC("mesh", 0), p->id, 0, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(bcol::MeshCacheFind(m), nullptr) << round;
    EXPECT_EQ(bcol::MeshCacheCount(), 1) << round;
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
    EXPECT_EQ(bcol::MeshCacheCount(), 0) << round;  // the image stays in the package; its copy goes
  }
  bkClosePackage(p);
}

TEST_F(SegmentWalks, AMeshWithNoHeapToSpareIsWalkedWithoutACopyAndNothingIsLogged) {
  Random rnd = {4242u};
  const int n = 8;
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    qftools::CollMeshOptions o;
    o.layout = layout;
    std::string error;
    const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
    // The heap filled until its largest free block holds the loader's own check and little more.
    std::string log;
    _TBCollisionMesh* m = LoadWithLargestFree(image, (int)image.size() / 16 + 1024, &log);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(log, "");
    EXPECT_EQ(bcol::MeshCacheFind(m), nullptr);
    std::vector<_TBCollisionLine> lines = EdgeSegments(n);
    for (int s = 0; s < 100; s++) lines.push_back(RandomSegment(&rnd, n));
    const std::vector<_TBCollision> without = RecordsOf(m, lines);
    bcol::MeshCacheMake(m);  // room again
    ASSERT_NE(bcol::MeshCacheFind(m), nullptr);
    const std::vector<_TBCollision> with = RecordsOf(m, lines);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_EQ(memcmp(with.data(), without.data(), with.size() * sizeof(_TBCollision)), 0);
  }
}

/// The records of the mesh's edges and 200 random segments over m's working copy as it stands, expected
/// again once the copy is made with room to spare, when it holds its `field` (which it lacked before).
template <class Field>
void ExpectTheRecordsOnceTheCopyHasRoom(_TBCollisionMesh* m, Random* rnd, int n, Field bcol::MeshCache::*field) {
  std::vector<_TBCollisionLine> lines = EdgeSegments(n);
  for (int s = 0; s < 200; s++) lines.push_back(RandomSegment(rnd, n));
  const std::vector<_TBCollision> before = RecordsOf(m, lines);
  bcol::MeshCacheMake(m);  // room again
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->*field, nullptr);
  ExpectTheSameRecords(before, RecordsOf(m, lines));
}

TEST_F(SegmentWalks, ATreeWithRoomForItsRowsButNotItsGrandRowsIsWalkedOverItsRowsWithTheSameRecords) {
  // The grand rows are made from rows decoded into a scratch block beside them; a heap whose largest
  // free block holds the rows alone gives the tree a copy of its rows, silently, whose walk leaves the
  // records of the walk over the grand rows.
  Random rnd = {5151u};
  const int n = 8;
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, {}, &error);
  // Twice the rows' copy (the room the copy leaves spare), the loader's own check, and a little more;
  // the grand rows would want twice their entries alone (8,192 cells of 4 bytes).
  const int rows = (int)(sizeof(bcol::MeshCache) + 64 +
                         (tris.size() - 1) * (sizeof(bcol::TreeChildBoxes) + sizeof(bcol::TreeLinks)));
  const int keep = 2 * rows + (int)image.size() / 16 + 1024 + 4096;
  ASSERT_LT(keep, 2 * 8192 * 4);
  std::string log;
  _TBCollisionMesh* m = LoadWithLargestFree(image, keep, &log);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(log, "");
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->grand, nullptr);
  ASSERT_NE(cache->boxes, nullptr);
  ExpectTheRecordsOnceTheCopyHasRoom(m, &rnd, n, &bcol::MeshCache::grand);
}

TEST_F(SegmentWalks, AGridWithRoomForItsRowsButNotItsTrianglesIsWalkedOverItsRowsWithTheSameRecords) {
  // A heap whose largest free block holds a grid's rows but not its triangles too gives it a copy of
  // its rows alone, silently, whose walks read the mesh's own triangles and leave the same records.
  Random rnd = {6161u};
  const int n = 8;
  const std::vector<CollMeshTriangle> tris = RandomMesh(&rnd, n, true);
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, CellGrid(4, 2, 3), &error);
  // The copy's block with room to spare (its triangles, a line each and a flag byte, counted out).
  unsigned int copyBytes = 0;
  {
    _TBCollisionMesh* whole = Load(tris, CellGrid(4, 2, 3));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(bcol::MeshCacheFind(whole), nullptr);
    ASSERT_NE(bcol::MeshCacheFind(whole)->corners, nullptr);
    ASSERT_EQ(bcol::MeshCacheCount(&copyBytes), 1);
  }
  const int triangleBytes = 64 + (int)tris.size() * (int)(sizeof(_TBCollisionTriangle) + 1);
  const int rows = (int)copyBytes - triangleBytes;
  // Twice the rows' copy, the loader's own check, and a little more: short of twice the whole copy.
  const int keep = 2 * rows + (int)image.size() / 16 + 1024 + 4096;
  ASSERT_LT(keep, 2 * (int)copyBytes);
  std::string log;
  _TBCollisionMesh* m = LoadWithLargestFree(image, keep, &log);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(log, "");
  const bcol::MeshCache* cache = bcol::MeshCacheFind(m);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->blocks, nullptr);
  EXPECT_EQ(cache->corners, nullptr);
  EXPECT_EQ(cache->triFlags, nullptr);
  ExpectTheRecordsOnceTheCopyHasRoom(m, &rnd, n, &bcol::MeshCache::corners);
}

TEST(MeshWorkingCopies, AHeapRestartedUnderAnUndeletedMeshLeavesNothingStaleToFreeOrUse) {
  Random rnd = {77u};
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(RandomMesh(&rnd, 5, false), {}, &error);
  qftest::StartHeap(4u * 1024u * 1024u);
  bInitResources();
  _TBCollisionMesh* lost = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
  ASSERT_NE(lost, nullptr);
  // The heap starts again with the mesh never deleted; the same image lands where it was.
  qftest::StartHeap(4u * 1024u * 1024u);
  bInitResources();
  const int freeAtStart = bkHeapFreeSpace();
  _TBCollisionMesh* m = nullptr;
  testing::internal::CaptureStderr();
  m = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, lost);
  EXPECT_EQ(log, "");
  EXPECT_NE(bcol::MeshCacheFind(m), nullptr);
  _TBCollisionLine line = {{2.5f, 3.0f, 2.5f, 1.0f}, {2.5f, -3.0f, 2.5f, 1.0f}};
  _TBCollision r[2];
  EXPECT_GT(bcCollideLineMesh(&line, m, nullptr, nullptr, nullptr, BCOLLFLAG_TIME, r, 2), 0);
  m->resInfo.packageId.word = 0;
  bDeleteCollisionMesh(m);
  EXPECT_EQ(bcol::MeshCacheCount(), 0);
  EXPECT_EQ(bkHeapFreeSpace(), freeAtStart);
  bShutdownHeap();
}

}  // namespace
