// Sets: the grid's layout after loading, textures found by name, the vertex buffer and out-code table,
// what deletion frees, a set made again from its package, and the malformed images refused.
#include <functional>

#include "actorfix.h"
#include "bActor/set.h"
#include "setWriter.h"

namespace {

using namespace actorfix;
using ImageBytes = std::vector<uint8_t>;

// Overwrites four bytes in big-endian order, the order the stored image uses: 1000 becomes 00 00
// 03 E8.
void Put32(ImageBytes& b, size_t at, uint32_t v) {
  // A write that does not fit is dropped silently. A wrong offset would therefore leave the image
  // valid, and the refusal check would fail.
  if (b.size() < at + 4) return;  // the probe run before the image is built
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// A set of 2 x 1 x 3 cells: cell 0 holds two primitives (four vertices), cell 1 none, cell 2 one
// (three vertices).
SetDesc SmallSet() {
  SetDesc d;
  d.xCells = 2, d.yCells = 1, d.zCells = 3;
  // Three cells are described although the grid has 2 x 1 x 3 = 6. The other three still appear in
  // the built image, as empty cells.
  d.cells.resize(3);
  for (int v = 0; v < 7; ++v) {
    SetVertex sv;
    // Position and alpha depend on the index, so a misplaced vertex is noticed: vertex 5 has x 5,
    // z -5 and alpha 45.
    sv.x = (float)v, sv.y = 0.5f, sv.z = -(float)v;
    sv.r = 10, sv.g = 20, sv.b = 30, sv.a = (uint8_t)(40 + v);
    sv.u = 0.25f;
    d.vertices.push_back(sv);
  }
  SetPrim red;
  red.texture = StringCRC("red");
  red.noofVerts = 2;
  // Copies the first texture and the count of 2, so the two primitives together account for the
  // cell's four vertices.
  SetPrim both = red;
  both.texture2 = StringCRC("blue");
  SetPrim missing;
  // No texture of this name is packed by LoadSet, so the lookup has to end in null without the set
  // being refused.
  missing.texture = StringCRC("nothing");
  missing.noofVerts = 3;
  d.cells[0].prims = {red, both};
  d.cells[0].noofVerts = 4;
  d.cells[2].prims = {missing};
  // Follows on from cell 0's four vertices; 4 + 3 reaches exactly the total of 7, the largest
  // range that is still valid.
  d.cells[2].firstVert = 4;
  d.cells[2].noofVerts = 3;
  return d;
}

class SetTest : public ActorTest {
 public:
  /// The set built from desc, loaded with the red and blue textures through an in-memory package.
  _TBSetRegCells* LoadSet(const SetDesc& desc, std::string* log = nullptr) {
    PackageFile s;
    s.name = "set";
    s.data = BuildSet(desc);
    s.tags = {Tag("SET")};
    // Numbered by the packages loaded so far, which keeps names distinct when a test loads more
    // than one.
    const std::string name = "pkg" + std::to_string(packages_.size());
    std::vector<uint8_t> image =
        BuildPackage(name, {Texture("red", 0xFF0000FFu), Texture("blue", 0x0000FFFFu), s});
    // The image is fixed up in place, so it is copied into a heap block that must outlive the
    // resources found in it.
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    pkg_ = bFixupPackage((name + ".gcp").c_str(), 1, block, (int)image.size());
    EXPECT_NE(pkg_, nullptr);
    if (!pkg_) return nullptr;
    packages_.push_back(pkg_);
    // The capture is closed again before anything is looked up, because Google Test allows one
    // stderr capture at a time.
    testing::internal::CaptureStderr();
    bLoadPackageResources(pkg_, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    if (log) *log = out;
    // Comes back null when the loader refused the set, which the malformed-set test relies on.
    return (_TBSetRegCells*)bkFindResourceByCRC(EBRESTYPE_SET, bkStringCRC("set", 0), pkg_->id, BRESOURCE_ANYGROUP, 1);
  }
  // Searches the package loaded last, so LoadSet must have succeeded in fixing up a package before
  // this is called.
  _TBTexture* Tex(const char* name) {
    return (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC(name, 0), pkg_->id, BRESOURCE_ANYGROUP, 1);
  }
  _TBPackageIndex* pkg_ = nullptr;
};

TEST_F(SetTest, TheGridItsPrimitivesAndTheirTexturesAreLaidOutAsStored) {
  _TBSetRegCells* s = LoadSet(SmallSet());
  ASSERT_NE(s, nullptr);
  const u8* base = (const u8*)s;
  EXPECT_EQ((const u8*)s->cells.get(), base + 176);
  EXPECT_EQ((const u8*)s->cells[0].prims.get(), base + 176 + 6 * 64) << "primitives from offset 560";
  // Each cell's pointer is a running total of the primitives before it: 0, 2, 2, 3, 3, 3. Empty
  // cells thus hold a valid position but must be read by their count.
  EXPECT_EQ(s->cells[1].prims.get(), s->cells[0].prims.get() + 2) << "an empty cell points where the next begins";
  EXPECT_EQ(s->cells[2].prims.get(), s->cells[0].prims.get() + 2);
  EXPECT_EQ(s->cells[3].prims.get(), s->cells[0].prims.get() + 3);
  EXPECT_EQ(s->cells[5].prims.get(), s->cells[0].prims.get() + 3);
  EXPECT_EQ(s->cells[2].firstVert, 4);
  EXPECT_EQ(s->cells[2].noofVerts, 3);

  _TBTexture *red = Tex("red"), *blue = Tex("blue");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(s->cells[0].prims[0].texture.get(), red);
  EXPECT_EQ(s->cells[0].prims[0].texture2.get(), nullptr) << "no second texture";
  EXPECT_EQ(s->cells[0].prims[1].texture2.get(), blue);
  EXPECT_EQ(s->cells[2].prims[0].texture.get(), nullptr) << "a texture not in the package";
  EXPECT_EQ(s->cells[2].prims[0].noofVerts, 3);

  ASSERT_NE(s->hal.vertBuffer.get(), nullptr);
  _TBVertexBuffer* vb = s->hal.vertBuffer;
  EXPECT_EQ(vb->noofVertices, 7);
  EXPECT_EQ(vb->vertexType, (s32)BVERTTYPE_SINGLE);
  // The buffer points into the set's own image, not at a copy, so it cannot be used once that
  // memory is gone.
  EXPECT_EQ((const u8*)vb->verts, (const u8*)(s->cells[0].prims.get() + 3)) << "vertices right after the primitives";
  const _TBPrimVertex* v = (const _TBPrimVertex*)vb->verts;
  // Positions and texture coordinates are multi-byte values and are swapped to the host's order;
  // the colour is four single bytes and must not be.
  EXPECT_EQ(v[5].x, 5.0f);
  EXPECT_EQ(v[5].z, -5.0f);
  EXPECT_EQ(v[5].u, 0.25f);
  EXPECT_EQ(v[5].rgba[0], 10);
  EXPECT_EQ(v[5].rgba[3], 45) << "colour bytes keep their order";
  ASSERT_NE(s->hal.outCodes.get(), nullptr);
  // Cells share corners, so an axis of n cells has n + 1: 24 words, or 96 bytes. The test is for
  // at least that much because the heap may round a block up.
  EXPECT_GE(bkHeapBlockSize(s->hal.outCodes), 24u * 4) << "3 x 2 x 4 corner words";
}

TEST_F(SetTest, DeletingFreesWhatTheSetOwnsButNotThePackagesMemoryAndItLoadsAgain) {
  const int before = bkHeapFreeSpace();
  _TBSetRegCells* s = LoadSet(SmallSet());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->resInfo.packageId.loaded);
  // Deleting the set must therefore not free the set itself; the memory belongs to the package.
  EXPECT_FALSE(bkIsHeapBlock(s)) << "a slice of the package's block";
  const int loaded = bkHeapFreeSpace();
  EXPECT_LT(loaded, before);
  // The mask has one bit for each resource type, so the textures stay loaded and can be found
  // again below.
  bDeletePackageResources(pkg_->id, 1u << EBRESTYPE_SET);
  // Reading through s is still valid after the deletion, because the package's block remains
  // allocated.
  EXPECT_EQ(s->hal.vertBuffer.get(), nullptr);
  EXPECT_EQ(s->hal.outCodes.get(), nullptr);
  EXPECT_GT(bkHeapFreeSpace(), loaded) << "the vertex buffer and out-codes are freed";

  // Made again from the same image: the textures are found again by name.
  ASSERT_EQ(bLoadPackageResources(pkg_, 1u << EBRESTYPE_SET, BRESOURCE_KEEPGROUP, 0), 1);
  _TBSetRegCells* again =
      (_TBSetRegCells*)bkFindResourceByCRC(EBRESTYPE_SET, bkStringCRC("set", 0), pkg_->id, BRESOURCE_ANYGROUP, 1);
  // The set is rebuilt where it stood, so the loader meets data it has already converted.
  ASSERT_EQ(again, s);
  EXPECT_EQ(again->cells[0].prims[1].texture2.get(), Tex("blue"));
  EXPECT_EQ(again->cells[2].prims[0].texture.get(), nullptr);
  ASSERT_NE(again->hal.vertBuffer.get(), nullptr);
  // A second swap would turn 5.0, stored as 40A00000, into 0000A040, which is no longer 5.
  EXPECT_EQ(((const _TBPrimVertex*)again->hal.vertBuffer->verts)[5].x, 5.0f) << "not swapped twice";
}

TEST_F(SetTest, ASetReadAloneIsFreedWhole) {
  const std::vector<uint8_t> image = BuildSet(SmallSet());
  const int start = bkHeapFreeSpace();
  void* block = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
  memcpy(block, image.data(), image.size());
  // No package is involved here: the set starts the heap block, so bDeleteSet has to release the
  // block as well as what the set allocated.
  _TBSet* s = bFixupSetImage(block, (int)image.size(), bkPackageID(0));
  ASSERT_NE(s, nullptr);
  bDeleteSet(s);
  // The starting figure was taken before the block was allocated, so equality covers the image,
  // the vertex buffer and the out-codes together.
  EXPECT_EQ(bkHeapFreeSpace(), start);
}

TEST_F(SetTest, ADisplayListSetHasNoVertexBuffer) {
  SetDesc d = SmallSet();
  d.displayList.assign(32, 0);
  // A nonzero first byte lets the last check tell the stored list from a cleared one.
  d.displayList[0] = 0x98;
  _TBSetRegCells* s = LoadSet(d);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->hal.vertBuffer.get(), nullptr);
  ASSERT_NE(s->hal.displayList.get(), nullptr);
  EXPECT_EQ(*(const u8*)s->hal.displayList.get(), 0x98) << "the list's bytes stay as stored";
}

TEST_F(SetTest, MalformedSetsAreRefusedWithALogLine) {
  using namespace qftools::setimg;
  // The end of the cell table and the start of the primitives: 176 + 6 x 64 = 560.
  const size_t cellsEnd = kHeaderSize + 6 * kCellSize;
  struct Case {
    const char* name;
    // Receives both the description and the image, since some faults must be built in and others
    // patched into finished bytes. A case changes whichever it needs.
    std::function<void(SetDesc&, ImageBytes&)> spoil;
    const char* logged;
  };
  // Cell n starts at the header size plus 64 x n, so an added 128 addresses cell 2. Moving that
  // cell's first vertex to 6 makes its range end at 6 + 3 = 9, beyond the set's 7.
  const std::vector<Case> cases = {
      {"another method", [](SetDesc& d, ImageBytes&) { d.method = 1; }, "method 1"},
      {"a negative count", [](SetDesc& d, ImageBytes&) { d.yCells = -1; }, "grid of"},
      {"no cells", [](SetDesc& d, ImageBytes&) { d.zCells = 0; }, "grid of"},
      {"cells past the end", [](SetDesc&, ImageBytes& b) { Put32(b, kXCells, 1000); }, "cells run past"},
      {"a huge grid",
       [](SetDesc&, ImageBytes& b) {
         for (size_t at : {kXCells, kYCells, kZCells}) Put32(b, at, 0x7FFFFFFF);
       },
       "cells run past"},
      {"counts whose product wraps around to 0",
       [](SetDesc&, ImageBytes& b) {
         // The counts are 2^22, 2^21 and 2^21, whose product is 2^64 and becomes 0 in 64 bits. A
         // size check on the plain product would take this grid for an empty one.
         Put32(b, kXCells, 0x400000);
         Put32(b, kYCells, 0x200000);
         Put32(b, kZCells, 0x200000);
       },
       "cells run past"},
      {"a negative primitive count",
       [](SetDesc&, ImageBytes& b) { Put32(b, kHeaderSize + 64 + kCellNoofPrims, 0xFFFFFFFFu); }, "primitives"},
      {"primitives past the end", [](SetDesc&, ImageBytes& b) { Put32(b, kHeaderSize + kCellNoofPrims, 5000); },
       "primitives run past"},
      {"vertices past the end", [](SetDesc&, ImageBytes& b) { Put32(b, kTotalVertices, 1000); }, "vertices run past"},
      {"a cell's vertices beyond the set's", [](SetDesc&, ImageBytes& b) { Put32(b, kHeaderSize + 128 + kCellFirstVert, 6); },
       "uses vertices"},
      {"a negative first vertex", [](SetDesc&, ImageBytes& b) { Put32(b, kHeaderSize + kCellFirstVert, 0x80000000u); },
       "uses vertices"},
      {"a vertex range too large to add up",
       [](SetDesc&, ImageBytes& b) {
         // Twice this value is E6E6E6E6, more than a signed 32-bit sum can hold. Added that way it
         // would turn negative and slip under an upper limit.
         Put32(b, kHeaderSize + kCellFirstVert, 0x73737373u);
         Put32(b, kHeaderSize + kCellNoofVerts, 0x73737373u);
       },
       "uses vertices"},
      {"a display list past the end", [](SetDesc&, ImageBytes& b) { Put32(b, kDisplayList, 0x100000); }, "display list"},
      {"a data stream past the end", [](SetDesc&, ImageBytes& b) { Put32(b, kDataStreams + 8, 0xFFFFFFF0u); },
       "data stream 2"},
      {"a head cut short", [](SetDesc&, ImageBytes& b) { b.resize(100); }, "cannot hold a set"},
      {"the primitives cut short", [cellsEnd](SetDesc&, ImageBytes& b) { b.resize(cellsEnd + 30); }, "primitives run past"},
  };
  for (const Case& c : cases) {
    SetDesc d = SmallSet();
    ImageBytes probe;
    // The first call is there for its effect on the description. Its byte vector starts empty and
    // is thrown away, so what a case does to it does not matter.
    c.spoil(d, probe);
    ImageBytes image = BuildSet(d);
    // The second call patches the real image; repeating the change to the description has no
    // effect now that the image is built.
    c.spoil(d, image);
    const int before = bkHeapFreeSpace();
    void* block = bkHeapAllocEx((unsigned)image.size() + 4, "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    testing::internal::CaptureStderr();
    _TBSet* s = bFixupSetImage(block, (int)image.size(), bkPackageID(0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr) << c.name;
    EXPECT_NE(log.find("set refused"), std::string::npos) << c.name << ": " << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
    // A refused image stays the caller's to free, unlike an accepted one, which bDeleteSet
    // releases.
    bkHeapFree(block);
    // Also shows that a refusal part of the way through leaves no allocation behind.
    EXPECT_EQ(bkHeapFreeSpace(), before) << c.name;
  }
  // Through a package the loader answers null and the package's other members still load.
  SetDesc d = SmallSet();
  d.method = 2;
  std::string log;
  EXPECT_EQ(LoadSet(d, &log), nullptr);
  EXPECT_NE(log.find("set 0x"), std::string::npos) << log;
  // One refused member must not stop the rest of the package from loading.
  EXPECT_NE(Tex("red"), nullptr);
}

TEST_F(SetTest, TheSampleDiscsSetLoadsWithItsTexture) {
  std::vector<uint8_t> image;
  // Reads a package from the build directory, so it has to be there before the test runs.
  ASSERT_TRUE(ReadFileBytes(std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp", &image));
  unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
  memcpy(block, image.data(), image.size());
  _TBPackageIndex* p = bFixupPackage("sample.gcp", 1, block, (int)image.size());
  ASSERT_NE(p, nullptr);
  packages_.push_back(p);
  testing::internal::CaptureStderr();
  // Both types are requested because the set's texture pointer is compared with the loaded texture
  // below.
  bLoadPackageResources(p, (1u << EBRESTYPE_TEXTURE) | (1u << EBRESTYPE_SET), BRESOURCE_KEEPGROUP, 0);
  testing::internal::GetCapturedStderr();
  _TBSetRegCells* s =
      (_TBSetRegCells*)bkFindResourceByCRC(EBRESTYPE_SET, bkStringCRC("courtyard", 0), p->id, BRESOURCE_ANYGROUP, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->xNoofCells * s->yNoofCells * s->zNoofCells, 2);
  ASSERT_EQ(s->cells[1].noofPrims, 1);
  EXPECT_EQ((_TBResourceInfo*)s->cells[1].prims[0].texture.get(),
            bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC("sample_checker", 0), p->id, BRESOURCE_ANYGROUP, 1));
  // Needed beside the comparison above, which would also hold if the set's pointer and the lookup
  // were both null.
  EXPECT_NE(s->cells[1].prims[0].texture.get(), nullptr);
  ASSERT_NE(s->hal.vertBuffer.get(), nullptr);
  EXPECT_EQ(s->hal.vertBuffer->noofVertices, 8);
  EXPECT_EQ(s->xBoundMax, 10.0f);
}

}  // namespace
