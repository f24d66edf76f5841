// Coverage, culling, scissor, depth and the frame buffer's pixel formats.
#include <algorithm>

#include "gxtest.h"

using namespace gxtest;

namespace {

const GXColor kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255};

class Raster : public GX {};

TEST_F(Raster, RectangleCoversExactlyItsPixels) {
  Rect(10, 20, 14, 23, kRed);
  for (int y = 18; y < 26; ++y) {
    for (int x = 8; x < 16; ++x) {
      bool in = x >= 10 && x < 14 && y >= 20 && y < 23;
      EXPECT_EQ(Pixel(x, y), in ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
  }
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.pixels, 12u);
}

TEST_F(Raster, TrianglesSharingAnEdgeDrawEachPixelOnce) {
  // Two triangles of a quad split along a diagonal; additive blending shows any pixel drawn twice.
  GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
  const f32 v[6][2] = {{3.3f, 2.7f}, {17.6f, 4.1f}, {5.2f, 15.9f}, {17.6f, 4.1f}, {16.4f, 18.2f}, {5.2f, 15.9f}};
  for (auto& p : v) {
    GXPosition3f32(p[0], p[1], 0.5f);
    GXColor4u8(0, 100, 0, 255);
  }
  GXEnd();
  int drawn = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      u32 c = Pixel(x, y);
      EXPECT_TRUE(c == 0xFF000000u || c == ARGB(255, 0, 100, 0)) << x << "," << y << " " << std::hex << c;
      drawn += c != 0xFF000000u;
    }
  EXPECT_GT(drawn, 150);
}

TEST_F(Raster, CullingByWinding) {
  struct Case {
    const char* name;
    GXCullMode mode;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {
      {"none", GX_CULL_NONE, true, true},
      {"back culls counter-clockwise", GX_CULL_BACK, true, false},
      {"front culls clockwise", GX_CULL_FRONT, false, true},
      {"all", GX_CULL_ALL, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetCullMode(c.mode);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
    // Clockwise on the screen (y down): left, right, bottom.
    const f32 cw[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    const f32 ccw[3][2] = {{20, 0}, {20, 10}, {30, 0}};
    for (auto& p : cw) {
      GXPosition3f32(p[0], p[1], 0.5f);
      GXColor4u8(255, 255, 255, 255);
    }
    for (auto& p : ccw) {
      GXPosition3f32(p[0], p[1], 0.5f);
      GXColor4u8(255, 255, 255, 255);
    }
    GXEnd();
    EXPECT_EQ(Pixel(2, 2) != 0xFF000000u, c.clockwiseDrawn) << c.name;
    EXPECT_EQ(Pixel(22, 2) != 0xFF000000u, c.counterDrawn) << c.name;
  }
}

TEST_F(Raster, EachHalfOfAQuadIsCulledByItsOwnWinding) {
  // A bent quad: its first half (a, b, c) runs clockwise on the screen, its second (a, c, d), which
  // holds the first, counter-clockwise. (40, 12) lies in the second half alone.
  const struct {
    GXCullMode mode;
    bool inBoth, inSecond;
  } cases[] = {{GX_CULL_NONE, true, true}, {GX_CULL_BACK, true, false}, {GX_CULL_FRONT, true, true},
               {GX_CULL_ALL, false, false}};
  for (const auto& c : cases) {
    SetUp();
    GXSetCullMode(c.mode);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 v[4][2] = {{10, 10}, {30, 10}, {30, 30}, {50, 10}};
    for (const auto& p : v) {
      GXPosition3f32(p[0], p[1], 0.5f);
      GXColor4u8(255, 255, 255, 255);
    }
    GXEnd();
    EXPECT_EQ(Pixel(25, 15) == 0xFFFFFFFFu, c.inBoth) << "cull mode " << (int)c.mode;
    EXPECT_EQ(Pixel(40, 12) == 0xFFFFFFFFu, c.inSecond) << "cull mode " << (int)c.mode;
  }
}

TEST_F(Raster, ScissorLimitsDrawing) {
  GXSetScissor(5, 6, 3, 2);
  Rect(0, 0, 20, 20, kGreen);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      bool in = x >= 5 && x < 8 && y >= 6 && y < 8;
      EXPECT_EQ(Pixel(x, y), in ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(Raster, DepthCompareAndUpdate) {
  struct Case {
    const char* name;
    GXCompare func;
    bool update;
    f32 secondZ;
    u32 colour;
    u32 depth;
  } cases[] = {
      // The first rectangle is red at z 0.5; the second blue.
      {"less passes nearer", GX_LESS, true, 0.25f, 0xFF0000FFu, 0x400000u},
      {"less fails farther", GX_LESS, true, 0.75f, 0xFFFF0000u, 0x800000u},
      {"less fails equal", GX_LESS, true, 0.5f, 0xFFFF0000u, 0x800000u},
      {"lequal passes equal", GX_LEQUAL, true, 0.5f, 0xFF0000FFu, 0x800000u},
      {"greater passes farther", GX_GREATER, true, 0.75f, 0xFF0000FFu, 0xBFFFFFu},
      {"equal fails nearer", GX_EQUAL, true, 0.25f, 0xFFFF0000u, 0x800000u},
      {"nequal passes nearer", GX_NEQUAL, true, 0.25f, 0xFF0000FFu, 0x400000u},
      {"gequal passes equal", GX_GEQUAL, true, 0.5f, 0xFF0000FFu, 0x800000u},
      {"never", GX_NEVER, true, 0.25f, 0xFFFF0000u, 0x800000u},
      {"always without update keeps depth", GX_ALWAYS, false, 0.25f, 0xFF0000FFu, 0x800000u},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Rect(0, 0, 4, 4, kRed, 0.5f);
    GXSetZMode(GX_TRUE, c.func, c.update);
    Rect(0, 0, 4, 4, kBlue, c.secondZ);
    EXPECT_EQ(Pixel(1, 1), c.colour) << c.name;
    EXPECT_EQ(Depth(1, 1), c.depth) << c.name;
  }
}

TEST_F(Raster, DepthOffWritesNoDepth) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_TRUE);
  Rect(0, 0, 4, 4, kRed, 0.25f);
  EXPECT_EQ(Depth(1, 1), GX_MAX_Z24);
}

TEST_F(Raster, PixelFormatsKeepTheirPrecision) {
  struct Case {
    const char* name;
    GXPixelFmt fmt;
    GXColor in;
    u32 out;
  } cases[] = {
      {"RGB8 keeps eight bits, alpha reads 255", GX_PF_RGB8_Z24, {0x13, 0x57, 0x9B, 0x40}, 0xFF13579Bu},
      // Six bits a channel: 0x13 -> 0x10 | 0x10 >> 6 = 0x10; 0x57 -> 0x54 | 1; 0x9B -> 0x98 | 2; 0x40 -> 0x41.
      {"RGBA6 keeps six bits", GX_PF_RGBA6_Z24, {0x13, 0x57, 0x9B, 0x40}, ARGB(0x41, 0x10, 0x55, 0x9A)},
      {"RGBA6 full scale stays full", GX_PF_RGBA6_Z24, {255, 255, 255, 255}, 0xFFFFFFFFu},
      {"RGBA6 three reads back as zero", GX_PF_RGBA6_Z24, {3, 4, 7, 127}, ARGB(0x7D, 0, 4, 4)},
      {"RGB565", GX_PF_RGB565_Z16, {0x13, 0x57, 0x9B, 0x40}, ARGB(255, 0x10, 0x55, 0x9C)},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetPixelFmt(c.fmt, GX_ZC_LINEAR);
    Rect(0, 0, 2, 2, c.in);
    EXPECT_EQ(Pixel(0, 0), c.out) << c.name << " " << std::hex << Pixel(0, 0);
  }
}

TEST_F(Raster, Rgb565KeepsSixteenBitsOfDepth) {
  GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(0, 0, 2, 2, kRed, 0.3f);
  EXPECT_EQ(Depth(0, 0) & 0xFF, 0u);
}

TEST_F(Raster, LinesAndPointsCoverTheirWidth) {
  GXSetLineWidth(12, GX_TO_ZERO);  // two pixels
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  GXPosition3f32(2, 5, 0.5f);
  GXColor4u8(255, 255, 255, 255);
  GXPosition3f32(12, 5, 0.5f);
  GXColor4u8(255, 255, 255, 255);
  GXEnd();
  EXPECT_EQ(Pixel(6, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(6, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(6, 6), 0xFF000000u);
  GXSetPointSize(18, GX_TO_ZERO);  // three pixels
  GXBegin(GX_POINTS, GX_VTXFMT0, 1);
  GXPosition3f32(30.5f, 30.5f, 0.5f);
  GXColor4u8(0, 0, 255, 255);
  GXEnd();
  int n = 0;
  for (int y = 25; y < 36; ++y)
    for (int x = 25; x < 36; ++x) n += Pixel(x, y) == 0xFF0000FFu;
  EXPECT_EQ(n, 9);
}

// Whether the centre of pixel (x, y) lies in the triangle of the given corners, in sixteenths of a
// pixel: every edge function non-negative, those of edges that are neither top nor left edges
// strictly positive.
bool CentreInside(const long long (*v)[2], int x, int y) {
  long long X[3] = {v[0][0], v[1][0], v[2][0]}, Y[3] = {v[0][1], v[1][1], v[2][1]};
  if ((X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]) < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  const long long px = x * 16 + 8, py = y * 16 + 8;
  for (int i = 0; i < 3; ++i) {
    const int a = (i + 1) % 3, b = (i + 2) % 3;
    const long long dx = X[b] - X[a], dy = Y[b] - Y[a];
    const long long e = dx * (py - Y[a]) - dy * (px - X[a]);
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    if (e < (topLeft ? 0 : 1)) return false;
  }
  return true;
}

TEST_F(Raster, TrianglesCoverThePixelsWhoseCentresTheyHold) {
  // Corners in sixteenths of a pixel: slivers, steep and flat edges, edges that cross many rows
  // between two columns and many columns between two rows, triangles across tiles and past the
  // frame's edges, at one thread and at several (where tiles cut the rows).
  struct Case {
    const char* name;
    long long v[3][2];
  } cases[] = {
      {"small", {{40, 30}, {300, 90}, {120, 260}}},
      {"sliver along a row", {{100, 800}, {9000, 830}, {4000, 812}}},
      {"sliver down a column", {{2000, 16}, {2013, 7000}, {2030, 3500}}},
      {"steep edges", {{1000, 100}, {1037, 7900}, {980, 4100}}},
      {"flat top", {{160, 160}, {6000, 160}, {3000, 5000}}},
      {"flat bottom", {{3000, 200}, {6000, 5000}, {160, 5000}}},
      {"across tiles", {{950, 900}, {3200, 1300}, {1500, 3100}}},
      {"past the left and top edges", {{-3000, -2000}, {2500, 300}, {400, 2900}}},
      {"past the right and bottom edges", {{9800, 7600}, {10600, 8900}, {8900, 8700}}},
      {"on pixel centres", {{8, 8}, {1048, 8}, {8, 1048}}},
  };
  const int saved = PLGXRasterThreads();
  for (int threads : {1, 8}) {
    for (const Case& c : cases) {
      SetUp();
      PLGXSetRasterThreads(threads);
      GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
      for (const auto& p : c.v) {
        // A tenth of a step past the sixteenth, so the corner rounds to it whatever the transform's
        // last bit.
        GXPosition3f32(((f32)p[0] + 0.1f) / 16.0f, ((f32)p[1] + 0.1f) / 16.0f, 0.5f);
        GXColor4u8(255, 255, 255, 255);
      }
      GXEnd();
      long long x0 = c.v[0][0], x1 = x0, y0 = c.v[0][1], y1 = y0;
      for (const auto& p : c.v) {
        x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
      }
      int wrong = 0, covered = 0;
      for (int y = std::max(0LL, y0 / 16 - 2); y <= std::min<long long>(kH - 1, y1 / 16 + 2); ++y)
        for (int x = std::max(0LL, x0 / 16 - 2); x <= std::min<long long>(kW - 1, x1 / 16 + 2); ++x) {
          const bool in = CentreInside(c.v, x, y);
          covered += in;
          if ((Pixel(x, y) == 0xFFFFFFFFu) != in && wrong++ < 4)
            ADD_FAILURE() << c.name << " at " << threads << " threads: pixel " << x << "," << y
                          << (in ? " not drawn" : " drawn");
        }
      EXPECT_EQ(wrong, 0) << c.name << " at " << threads << " threads";
      EXPECT_GT(covered, 0) << c.name;
    }
  }
  PLGXSetRasterThreads(saved);
}

// Quads with a corner beyond each clip plane in turn (near, far, each side of the guard band,
// behind the eye) under a perspective projection draw what their two triangles drawn apart draw.
TEST_F(Raster, QuadsAcrossEachClipPlaneDrawAsTheirTriangles) {
  const struct {
    const char* name;
    f32 x, y, z;  // the moved corner
  } cases[] = {
      {"inside", 1.0f, 1.0f, -3.0f},    {"near", 0.5f, 0.5f, -0.5f},   {"far", 2.0f, 2.0f, -40.0f},
      {"right", 80.0f, 1.0f, -3.0f},    {"left", -80.0f, 1.0f, -3.0f}, {"top", 1.0f, 80.0f, -3.0f},
      {"bottom", 1.0f, -80.0f, -3.0f}, {"behind the eye", 0.5f, 0.5f, 2.0f},
  };
  auto draw = [](GXPrimitive prim, const f32 (*v)[3]) {
    const f32 p[4][4] = {{1.2f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, -1.0f / 9, -10.0f / 9}, {0, 0, -1, 0}};
    GXSetProjection(p, GX_PERSPECTIVE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    GXBegin(prim, GX_VTXFMT0, prim == GX_QUADS ? 4 : 6);
    for (int i = 0; i < (prim == GX_QUADS ? 4 : 6); ++i) {
      const int corner = prim == GX_QUADS ? i : order[i];
      GXPosition3f32(v[corner][0], v[corner][1], v[corner][2]);
      GXColor4u8((u8)(60 * corner + 20), 200, (u8)(255 - 50 * corner), 255);
    }
    GXEnd();
    GXDrawDone();
  };
  for (const auto& c : cases) {
    const f32 v[4][3] = {{-1.5f, -1.2f, -3.0f}, {1.4f, -1.3f, -3.5f}, {c.x, c.y, c.z}, {-1.3f, 1.2f, -2.5f}};
    std::vector<u32> frames[2];
    for (int k = 0; k < 2; ++k) {
      SetUp();
      draw(k == 0 ? GX_QUADS : GX_TRIANGLES, v);
      for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 3) {
          frames[k].push_back(Pixel(x, y));
          frames[k].push_back(Depth(x, y));
        }
    }
    size_t differ = 0, drawn = 0;
    for (size_t i = 0; i < frames[0].size(); i += 2) {
      differ += frames[0][i] != frames[1][i] || frames[0][i + 1] != frames[1][i + 1];
      drawn += frames[0][i + 1] != 0xFFFFFFu;
    }
    EXPECT_EQ(differ, 0u) << c.name;
    EXPECT_GT(drawn, 0u) << c.name;
  }
}

TEST_F(Raster, PrimitiveKindsCoverTheSameSquare) {
  // Four ways of drawing the square (0,0)-(8,8) each cover its 64 pixels.
  struct Case {
    const char* name;
    GXPrimitive prim;
    std::vector<std::pair<f32, f32>> v;
  } cases[] = {
      {"quads", GX_QUADS, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}},
      {"triangles", GX_TRIANGLES, {{0, 0}, {8, 0}, {8, 8}, {0, 0}, {8, 8}, {0, 8}}},
      {"strip", GX_TRIANGLESTRIP, {{0, 0}, {8, 0}, {0, 8}, {8, 8}}},
      {"fan", GX_TRIANGLEFAN, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}},
  };
  for (const Case& c : cases) {
    SetUp();
    GXSetCullMode(GX_CULL_BACK);  // every triangle of each kind must face the same way
    GXBegin(c.prim, GX_VTXFMT0, (u16)c.v.size());
    for (auto& p : c.v) {
      GXPosition3f32(p.first, p.second, 0.5f);
      GXColor4u8(255, 255, 255, 255);
    }
    GXEnd();
    int n = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) n += Pixel(x, y) == 0xFFFFFFFFu;
    EXPECT_EQ(n, 64) << c.name;
  }
}

}  // namespace
