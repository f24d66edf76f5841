// The water plane: the sheet at rest, the springs' heights and their clamp, the pinned borders and
// the shaded strips.
#include "effect_support.h"
#include "frRuntime/CFWorldNodeWaterPlane.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// A test gets a switched-on sheet from Sheet, then either moves it on with Step and reads its
// points, or checks the triangle strips that Rendered returns.
class Water : public EffectTest {
 protected:
  // Resolution and grid size go in ahead of PostLoadFixup, so the points a test reads straight
  // afterwards are laid out from them.
  CFWorldNodeWaterPlane* Sheet(int x, int z, float grid = 100.0f) {
    auto* w = Add(new ("File", 0, 0x1001) CFWorldNodeWaterPlane(), "water");
    w->xRes = x, w->zRes = z, w->gridSize = grid;
    w->duration = 1000.0f;
    w->PostLoadFixup(world, 0);
    w->SwitchOn();
    return w;
  }
};

TEST_F(Water, AfterAResetTheInsideIsAtRestAndTheBordersPullIn) {
  auto* w = Sheet(50, 50);
  // Column 25 starts 5 units past its grid line, 25 * 100 + 5, while the borders are pinned on
  // theirs, at 0 and 49 * 100 = 4900. That mismatch disturbs the sheet from the edges inwards.
  EXPECT_EQ(w->Point(25, 25)->position[0], 2505.0f);
  EXPECT_EQ(w->bounds.xMax, 5000.0f);
  Step(w, 1);
  EXPECT_EQ(w->Point(25, 25)->position[1], 0.0f);
  EXPECT_EQ(w->Point(25, 25)->impulse[0], 0.0f);
  EXPECT_EQ(w->Point(0, 25)->position[0], 0.0f) << "pinned to its border line";
  EXPECT_EQ(w->Point(49, 25)->position[0], 4900.0f);
  Step(w, 1);
  EXPECT_NE(w->Point(1, 25)->position[1], 0.0f) << "the border's neighbour rises or falls";
  EXPECT_EQ(w->Point(25, 25)->position[1], 0.0f) << "the ripple has not reached the middle";
}

TEST_F(Water, CompressionBecomesHeightUpToItsClamp) {
  // The height is half of grid minus spacing, held within 128 either way: (100 - 90) / 2 = 5, but
  // (1000 - 0) / 2 = 500 becomes 128.
  struct Case {
    float grid, spacing;
    float height;
  } cases[] = {{100.0f, 90.0f, 5.0f}, {100.0f, 110.0f, -5.0f}, {1000.0f, 0.0f, 128.0f}, {1000.0f, 2000.0f, -128.0f}};
  for (const Case& c : cases) {
    auto* w = Sheet(2, 1, c.grid);
    // A sheet of 2 by 1 has a single spring, so both its ends must show the same height.
    w->Point(1, 0)->position[0] = w->Point(0, 0)->position[0] + c.spacing;
    Step(w, 1);
    EXPECT_FLOAT_EQ(w->Point(0, 0)->position[1], c.height) << c.spacing;
    EXPECT_FLOAT_EQ(w->Point(1, 0)->position[1], c.height) << c.spacing;
    w->Delete();
  }
}

TEST_F(Water, AFlatSheetShadesEvenly) {
  auto* w = Sheet(3, 3);
  std::vector<Prim> prims = Rendered(w);
  ASSERT_EQ(prims.size(), 2u);
  for (const Prim& p : prims) {
    EXPECT_EQ(p.op, GX_TRIANGLESTRIP);
    for (const _TBPrimVertex& v : p.vertices) {
      EXPECT_EQ(v.rgba[0], 64);
      EXPECT_EQ(v.rgba[1], 64);
      EXPECT_EQ(v.rgba[2], 128);
      EXPECT_EQ(v.rgba[3], 127);
    }
  }
  // Texture coordinates grow by 0.2 a cell, so column 2 and row 2 both give 0.4.
  EXPECT_FLOAT_EQ(prims[1].vertices[1].u, 0.4f) << "column 2";
  EXPECT_FLOAT_EQ(prims[1].vertices[5].v, 0.4f) << "row 2";
}

TEST_F(Water, AFiftyByFiftySheetDrawsFortyNineStrips) {
  // The buffer is replaced before the sheet is made and drawn; 49 strips of 100 vertices need 4900
  // places, and the count must match what Create is given.
  world->sharedVerts3D.Destroy();
  world->noofSharedVerts3D = 8192;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 8192);
  auto* w = Sheet(50, 50);
  Step(w, 3);
  std::vector<Prim> prims = Rendered(w);
  ASSERT_EQ(prims.size(), 49u);
  // Each strip spans two neighbouring columns and takes two vertices from each of the 50 rows.
  for (const Prim& p : prims) EXPECT_EQ(p.vertices.size(), 100u);
}

}  // namespace
