// Light-matrix lookups: dense 3-byte and RGB565 points, octree leaves at every depth, a miss, and a
// matrix of neither form.
#include <gtest/gtest.h>

#include "bDisplay/lightMatrix.h"
#include "fontfix.h"
#include "lightMatrixWriter.h"

namespace {

// The tests build the bytes of a light matrix with the writer, let bFixupLightMatrixImage make a
// _TBLightMatrix of them, and compare what bdGetLightMatrixElement reports with the colours that
// went in. Make does the first two steps and records the heap block, even when the fix-up fails,
// so that TearDown can free it. Get does the lookup and can also hand back its success flag. The
// last test skips the image and looks up a zeroed struct.
struct LightMatrices : fontfix::FontHeap {
  _TBLightMatrix* Make(const std::vector<uint8_t>& image) {
    void* block = fontfix::HeapImage(image);
    _TBLightMatrix* m = bFixupLightMatrixImage(block, (int)image.size());
    EXPECT_NE(m, nullptr);
    blocks.push_back(block);
    return m;
  }
  void TearDown() override {
    for (void* b : blocks) bkHeapFree(b);
    FontHeap::TearDown();
  }
  std::vector<void*> blocks;
};

struct Rgb {
  int r, g, b;
};
Rgb Get(_TBLightMatrix* m, int x, int y, int z, int* result = nullptr) {
  // No colour channel can be -1, so a lookup that writes nothing can be told from one that returns
  // black.
  Rgb c = {-1, -1, -1};
  const int ok = bdGetLightMatrixElement(m, x, y, z, &c.r, &c.g, &c.b);
  if (result) *result = ok;
  return c;
}

TEST_F(LightMatrices, Rgb565PointsKeepTheirLowBitsZero) {
  const uint32_t colours[2] = {0xFFFFFF, 0xFF0000};
  _TBLightMatrix* m = Make(qftools::BuildDenseLightMatrix(2, 1, 1, true, [&](int x, int, int) { return colours[x]; }));
  Rgb white = Get(m, 0, 0, 0), red = Get(m, 1, 0, 0);
  // Five bits of red keep 255 >> 3 = 31, which comes back as 31 << 3 = 248; six bits of green give
  // 63 << 2 = 252. The high bits are not copied into the low ones.
  EXPECT_EQ(white.r, 248);
  EXPECT_EQ(white.g, 252);
  EXPECT_EQ(white.b, 248);
  EXPECT_EQ(red.r, 248);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.b, 0);
}

TEST_F(LightMatrices, DensePointsRunXThenZThenY) {
  // Each channel carries one coordinate plus one, so swapped axes show up as a wrong colour.
  auto colour = [](int x, int y, int z) { return (uint32_t)((x + 1) << 16 | (y + 1) << 8 | (z + 1)); };
  _TBLightMatrix* m = Make(qftools::BuildDenseLightMatrix(4, 3, 2, false, colour));
  for (int y = 0; y < 3; ++y)
    for (int z = 0; z < 2; ++z)
      for (int x = 0; x < 4; ++x) {
        Rgb c = Get(m, x, y, z);
        EXPECT_EQ(c.r, x + 1);
        EXPECT_EQ(c.g, y + 1);
        EXPECT_EQ(c.b, z + 1);
      }
  // Point number (1 * 2 + 1) * 4 + 2 = 14 starts at byte 42, and its first byte is red, x + 1 = 3.
  EXPECT_EQ(m->data.get()[(1 * 2 + 1) * 4 * 3 + 2 * 3], 3) << "point (2, 1, 1) is number (y x zPoints + z) x xPoints + x";
  int ok = 1;
  std::string log = LogOf([&] { Get(m, 4, 0, 0, &ok); });
  EXPECT_EQ(ok, 0) << "a point outside the grid";
  EXPECT_NE(log.find("outside the grid"), std::string::npos);
}

TEST_F(LightMatrices, AnOctreeAnswersEveryPointOfItsGrid) {
  // Uniform octants become leaves at the root; one octant is detailed down to single points.
  auto colour = [](int x, int y, int z) -> uint32_t {
    if (x >= 4 && y < 4 && z < 4) return (uint32_t)(x << 16 | y << 8 | z);
    return x < 4 ? 0x112233u : 0x445566u;
  };
  std::vector<uint8_t> image = qftools::BuildOctreeLightMatrix(8, colour);
  _TBLightMatrix* m = Make(image);
  const u32* words = (const u32*)m->data.get();
  EXPECT_EQ(words[0], 0x112233u) << "child 0 of the root is a leaf";
  EXPECT_TRUE(words[4] & BLIGHTMATRIX_OCTREE_LINK) << "child 4 (x high) links deeper";
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      for (int z = 0; z < 8; ++z) {
        const uint32_t want = colour(x, y, z);
        Rgb c = Get(m, x, y, z);
        ASSERT_EQ(c.r, (int)(want >> 16 & 255)) << x << y << z;
        ASSERT_EQ(c.g, (int)(want >> 8 & 255));
        ASSERT_EQ(c.b, (int)(want & 255));
      }
}

TEST_F(LightMatrices, AnOctreeMissReportsFailureAndWritesNothing) {
  // Depth 1 (2 points a side), but the root's child 0 links to a node instead of holding a leaf.
  std::vector<uint8_t> words(64, 0);
  for (int i = 0; i < 4; ++i) words[i] = (i == 0) ? 0x80 : 0;
  words[3] = 8;  // child 0 = link to word 8
  _TBLightMatrix* m = Make(qftools::BuildRawLightMatrix(qftools::kLtmxOctree, 2, 2, 2, words));
  int ok = 1;
  Rgb c;
  std::string log = LogOf([&] { c = Get(m, 0, 0, 0, &ok); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(c.r, -1) << "nothing written";
  EXPECT_NE(log.find("bdGetLightMatrixElement: Couldn't find light value in octree for index 0 0 0\n"), std::string::npos)
      << log;
  // The root's other children are zero words, which are black leaves, hence 0 and not the -1 of a
  // miss.
  EXPECT_EQ(Get(m, 1, 1, 1, &ok).r, 0);
  EXPECT_EQ(ok, 1) << "a leaf elsewhere still answers";
}

TEST_F(LightMatrices, AMatrixOfNeitherFormIsAnInvalidType) {
  _TBLightMatrix m = {};
  m.flags = 0;
  int ok = 1;
  Rgb c;
  std::string log = LogOf([&] { c = Get(&m, 0, 0, 0, &ok); });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(c.r, -1);
  EXPECT_NE(log.find("bdGetLightMatrixElement: Invalid light matrix type\n"), std::string::npos);
}

}  // namespace
