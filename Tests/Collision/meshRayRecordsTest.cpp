// The records of a fixed set of segments against a rolling height field of 10,000 triangles, in either
// layout, hashed whole and compared with the hashes recorded when they were first checked: any change
// to the walks or the line-triangle test that moves a bit of a record (its time, impact, normal,
// triangle, flags, the order of the records, or a field left alone) shows here. The field and the
// segments are the collision benchmark's.
#include <stdint.h>
#include <string.h>

#include <ios>
#include <vector>

#include "../../Corvid/Common/Src/bCollision/collMeshCache.h"
#include "../Files/discFixture.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "collMeshWriter.h"
#include "pairHarness.h"
#include "rayField.h"

namespace {

using qftools::CollMeshLayout;

constexpr int kSegments = 1024;

/// The benchmark's rays as segments.
std::vector<_TBCollisionLine> Segments(bool longOnes) {
  std::vector<_TBCollisionLine> lines;
  for (const qftools::RayFieldRay& r : qftools::RayFieldRays(longOnes, kSegments)) {
    _TBCollisionLine l;
    for (int k = 0; k < 3; k++) l.start[k] = r.start[k], l.end[k] = r.end[k];
    l.start[3] = l.end[3] = 1.0f;
    lines.push_back(l);
  }
  return lines;
}

/// FNV-1a over bytes, 64 bits.
void Mix(uint64_t* h, const void* p, size_t n) {
  const unsigned char* b = (const unsigned char*)p;
  for (size_t i = 0; i < n; i++) *h = (*h ^ b[i]) * 1099511628211ull;
}

struct Case {
  const char* name;
  CollMeshLayout layout;
  bool longOnes;
  int flags, slots;
  uint64_t hash;  ///< as recorded
  int hits;       ///< segments with a record, as recorded
};

constexpr int kBenchFlags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;
constexpr int kEveryField = kBenchFlags | BCOLLFLAG_POSITION | BCOLLFLAG_PENETRATION | BCOLLFLAG_FACEID;

const Case kCases[] = {
    {"short segments over the tree", CollMeshLayout::BoxTree, false, kBenchFlags, 4, 0xac457c3e725275dfull, 512},
    {"long segments over the tree", CollMeshLayout::BoxTree, true, kBenchFlags, 4, 0x8f176044e16e4dabull, 512},
    {"short segments over the cells", CollMeshLayout::CellGrid, false, kBenchFlags, 4, 0xac457c3e725275dfull, 512},
    {"long segments over the cells", CollMeshLayout::CellGrid, true, kBenchFlags, 4, 0x8f176044e16e4dabull, 512},
    {"long segments over the tree, every field, one slot",
     CollMeshLayout::BoxTree, true, kEveryField, 1, 0xe8e6cfa85cb8175dull, 512},
    {"long segments over the cells, every field, one slot",
     CollMeshLayout::CellGrid, true, kEveryField, 1, 0xe8e6cfa85cb8175dull, 512},
    {"long segments over the tree, every field, eight slots",
     CollMeshLayout::BoxTree, true, kEveryField, 8, 0x88789627689813acull, 512},
    {"long segments over the cells, every field, eight slots",
     CollMeshLayout::CellGrid, true, kEveryField, 8, 0x88789627689813acull, 512},
};

class MeshRayRecords : public discfix::DiscTest {
 protected:
  void TearDown() override {
    for (_TBCollisionMesh* m : loaded_) bDeleteCollisionMesh(m);
    pairharness::ArenaReset();
    DiscTest::TearDown();
  }
  _TBCollisionMesh* Load(CollMeshLayout layout) {
    qftools::CollMeshOptions o;
    o.layout = layout;
    o.cellRes[0] = 32, o.cellRes[1] = 1, o.cellRes[2] = 16;
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMesh(qftools::RayFieldTriangles(), o, &error);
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

/// The hash of every segment's count and records (all slots, each prefilled with a pattern of its
/// slot, the mesh's address in them made a constant); the segments with a record through *hits.
uint64_t HashOf(const _TBCollisionMesh* m, const std::vector<_TBCollisionLine>& lines, int flags, int slots,
                int* hits) {
  uint64_t h = 14695981039346656037ull;
  const uint32_t self = (uint32_t)(uintptr_t)m;
  *hits = 0;
  for (const _TBCollisionLine& l : lines) {
    _TBCollision r[8];
    for (int i = 0; i < 8; i++) memset(&r[i], 0x40 + i, sizeof(r[i]));
    const int n = bcCollideLineMesh(&l, m, nullptr, nullptr, nullptr, flags, r, slots);
    *hits += n > 0;
    for (int i = 0; i < slots; i++) {
      if (r[i].info3D.mesh1.raw() == self) r[i].info3D.mesh1 = nullptr;
      if (r[i].info3D.mesh2.raw() == self) r[i].info3D.mesh2 = nullptr;
    }
    Mix(&h, &n, sizeof(n));
    Mix(&h, r, sizeof(_TBCollision) * (size_t)slots);
  }
  return h;
}

TEST_F(MeshRayRecords, TheBenchmarksSegmentsGiveTheRecordedRecordsWithTheWorkingCopyAndWithout) {
  for (const Case& c : kCases) {
    _TBCollisionMesh* m = Load(c.layout);
    ASSERT_NE(m, nullptr) << c.name;
    ASSERT_NE(bcol::MeshCacheFind(m), nullptr) << c.name;
    const std::vector<_TBCollisionLine> lines = Segments(c.longOnes);
    int hits = 0;
    const uint64_t withCopy = HashOf(m, lines, c.flags, c.slots, &hits);
    EXPECT_EQ(withCopy, c.hash) << c.name << ": " << std::hex << withCopy;
    EXPECT_EQ(hits, c.hits) << c.name;
    bcol::MeshCacheFree(m);
    int hitsWithout = 0;
    EXPECT_EQ(HashOf(m, lines, c.flags, c.slots, &hitsWithout), withCopy) << c.name << ", without the copy";
    EXPECT_EQ(hitsWithout, hits) << c.name;
    bDeleteCollisionMesh(m);
    loaded_.pop_back();
  }
}

}  // namespace
