// Copies out of the frame buffer: textures in their formats and re-used, depth copies, the
// display copy's YUV, filter and scale, and the clear that follows a copy.
#include <math.h>

#include "gxtest.h"
#include "host/plhost.h"
#include "sdk/vi.h"

using namespace gxtest;

namespace {

class Copy : public GX {
 protected:
  // A 4 x 4 pattern at (8, 8): each pixel a different colour.
  static GXColor PatternAt(int x, int y) { return {(u8)(x * 60 + 10), (u8)(y * 50 + 20), (u8)((x + y) * 30), 255}; }
  void DrawPattern() {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) Rect((f32)(8 + x), (f32)(8 + y), (f32)(9 + x), (f32)(9 + y), PatternAt(x, y));
  }
  void CopyTo(u8* dest, GXTexFmt fmt, bool mip = false, bool clear = false, u16 w = 4, u16 h = 4) {
    GXSetTexCopySrc(8, 8, w, h);
    GXSetTexCopyDst(mip ? w / 2 : w, mip ? h / 2 : h, fmt, mip);
    GXCopyTex(dest, clear);
  }
  // The 4 x 4 RGBA8 texture at `at` drawn 1:1 at (x, y), nearest texels, then back to plain colours.
  void DrawTexture(u8* at, f32 x, f32 y) {
    ColorTexFormat(true);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXTexObj obj;
    GXInitTexObj(&obj, at, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TexRect(x, y, x + 4, y + 4, {255, 255, 255, 255});
    ColorTexFormat(false);
    GXSetNumTexGens(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  }
};

TEST_F(Copy, TextureCopyIsReusedAsATexture) {
  DrawPattern();
  Aligned tex(256);
  CopyTo(tex.data, GX_TF_RGBA8);
  // Draw it 1:1 at (40, 40) and compare.
  DrawTexture(tex.data, 40, 40);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(40 + x, 40 + y), Pixel(8 + x, 8 + y)) << x << "," << y;
}

// A texture drawn, then a copy into its memory (or beside it), then the texture drawn again with no
// invalidation of the texture cache between: the copy's pixels show where the copy wrote the
// texture's memory, the texture's own where it did not; after GXInit nothing decoded is kept.
TEST_F(Copy, TexturesDecodedFromMemoryACopyWroteAreDecodedAnew) {
  Aligned tex(512);
  // Texture bytes of one grey (RGBA8: alpha-red pairs, then green-blue pairs).
  for (int i = 0; i < 64; ++i) tex.data[i] = tex.data[256 + i] = 0x80;
  DrawTexture(tex.data, 40, 40);
  DrawTexture(tex.data + 256, 50, 40);
  ASSERT_EQ(Pixel(41, 41) & 0xFFFFFF, 0x808080u);
  ASSERT_EQ(Pixel(51, 41) & 0xFFFFFF, 0x808080u);
  DrawPattern();
  CopyTo(tex.data, GX_TF_RGBA8);
  DrawTexture(tex.data, 40, 50);
  DrawTexture(tex.data + 256, 50, 50);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Pixel(40 + x, 50 + y), Pixel(8 + x, 8 + y)) << "the copy's pixels at " << x << "," << y;
      EXPECT_EQ(Pixel(50 + x, 50 + y) & 0xFFFFFF, 0x808080u) << "the texture beside the copy at " << x << "," << y;
    }
  // The copy's memory holds other bytes now: drawn after GXInit, they show.
  SetUp();
  for (int i = 0; i < 64; ++i) tex.data[i] = 0x40;
  DrawTexture(tex.data, 40, 60);
  EXPECT_EQ(Pixel(41, 61) & 0xFFFFFF, 0x404040u);
}

TEST_F(Copy, FormatsWriteTheirTiledBytes) {
  DrawPattern();
  // Pixel (1, 2) of the pattern: (70, 120, 90).
  const int r = 70, g = 120, b = 90, I = (77 * r + 150 * g + 29 * b + 128) >> 8;
  struct Case {
    const char* name;
    GXTexFmt fmt;
    size_t offset;  // the texel's first byte in the 4 x 4 copy
    std::vector<u8> bytes;
  } cases[] = {
      {"RGB565", GX_TF_RGB565, 2 * (2 * 4 + 1), {(u8)(((r >> 3) << 3) | (g >> 5)), (u8)(((g >> 2) << 5) | (b >> 3))}},
      {"RGB5A3 opaque", GX_TF_RGB5A3, 2 * (2 * 4 + 1),
       {(u8)(0x80 | ((r >> 3) << 2) | (g >> 6)), (u8)((((g >> 3) & 7) << 5) | (b >> 3))}},
      {"I8 takes the intensity", GX_TF_I8, 2 * 8 + 1, {(u8)I}},
      {"IA8", GX_TF_IA8, 2 * (2 * 4 + 1), {255, (u8)I}},
      {"R8", GX_CTF_R8, 2 * 8 + 1, {(u8)r}},
      {"A8", GX_CTF_A8, 2 * 8 + 1, {255}},
      {"RGBA8 alpha-red half", GX_TF_RGBA8, 2 * (2 * 4 + 1), {255, (u8)r}},
      {"RGBA8 green-blue half", GX_TF_RGBA8, 32 + 2 * (2 * 4 + 1), {(u8)g, (u8)b}},
  };
  for (const Case& c : cases) {
    Aligned tex(256);
    CopyTo(tex.data, c.fmt);
    for (size_t i = 0; i < c.bytes.size(); ++i)
      EXPECT_EQ(tex.data[c.offset + i], c.bytes[i]) << c.name << " byte " << i;
  }
  // I4 and R4: two texels a byte, the first in the high nibble; texels (0, 0) and (1, 0) in byte 0.
  Aligned tex(256);
  CopyTo(tex.data, GX_CTF_R4);
  EXPECT_EQ(tex.data[0], (u8)(((10 >> 4) << 4) | (70 >> 4)));
}

TEST_F(Copy, MipmapCopyHalvesWithABoxFilter) {
  DrawPattern();
  Aligned tex(256);
  CopyTo(tex.data, GX_CTF_R8, true);
  // The top-left 2 x 2 of red: 10, 70, 10, 70: (160 + 2) >> 2 = 40.
  EXPECT_EQ(tex.data[0], 40);
  EXPECT_EQ(tex.data[1], (130 + 190 + 130 + 190 + 2) >> 2);
}

TEST_F(Copy, DepthCopies) {
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(8, 8, 12, 12, {0, 0, 0, 255}, 0.25f);  // depth 0x400000
  Rect(9, 8, 10, 9, {0, 0, 0, 255}, 0.75f);   // depth 0xBFFFFF at texel (1, 0)
  EXPECT_EQ(Depth(9, 8), 0xBFFFFFu);
  struct Case {
    const char* name;
    GXTexFmt fmt;
    size_t offset;
    std::vector<u8> bytes;
  } cases[] = {
      {"Z24X8: the high bytes in the first half", GX_TF_Z24X8, 2, {0xFF, 0xBF}},
      {"Z24X8: the low bytes in the second half", GX_TF_Z24X8, 32 + 2, {0xFF, 0xFF}},
      {"Z16: the top sixteen bits", GX_TF_Z16, 2, {0xBF, 0xFF}},
      {"Z8: the top byte", GX_TF_Z8, 1, {0xBF}},
      {"Z8 middle byte", GX_CTF_Z8M, 0, {0x00}},
      {"Z8 of the other texels", GX_TF_Z8, 0, {0x40}},
  };
  for (const Case& c : cases) {
    Aligned tex(256);
    CopyTo(tex.data, c.fmt);
    for (size_t i = 0; i < c.bytes.size(); ++i)
      EXPECT_EQ(tex.data[c.offset + i], c.bytes[i]) << c.name << " byte " << i;
  }
}

TEST_F(Copy, DepthCopyAsADepthTexture) {
  // A Z16 copy used as a depth texture replaces the depth of what is drawn with it.
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(8, 8, 12, 12, {0, 0, 0, 255}, 0.25f);
  Aligned tex(256);
  CopyTo(tex.data, GX_TF_Z16);
  GXTexObj obj;
  GXInitTexObj(&obj, tex.data, 4, 4, GX_TF_Z16, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  ColorTexFormat(true);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z16, 0);
  TexRect(50, 50, 54, 54, {255, 255, 255, 255}, 1, 1, 0.9f);
  EXPECT_EQ(Depth(51, 51), 0x400000u);
}

TEST_F(Copy, ClearAfterTheCopyFollowsTheMasks) {
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(8, 8, 12, 12, {255, 255, 255, 255}, 0.25f);
  GXSetCopyClear({20, 40, 80, 120}, 0x123456);
  Aligned tex(256);
  GXSetAlphaUpdate(GX_FALSE);
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
  CopyTo(tex.data, GX_TF_RGBA8, false, true);
  EXPECT_EQ(Pixel(8, 8), ARGB(255, 20, 40, 81)) << "alpha kept";
  EXPECT_EQ(Depth(8, 8), 0x400000u) << "depth kept";
  EXPECT_EQ(Pixel(12, 12) & 0xFFFFFF, 0u) << "outside the copy";
  GXSetAlphaUpdate(GX_TRUE);
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  CopyTo(tex.data, GX_TF_RGBA8, false, true);
  EXPECT_EQ(Pixel(8, 8), ARGB(121, 20, 40, 81)) << "six bits a channel";
  EXPECT_EQ(Depth(8, 8), 0x123456u);
}

TEST_F(Copy, DisplayCopyWritesYuv) {
  Rect(0, 0, 2, 1, {255, 255, 255, 255});
  Rect(2, 0, 4, 1, {255, 0, 0, 255});
  Aligned xfb(16 * 2 * 2);
  GXSetDispCopySrc(0, 0, 16, 2);
  GXSetDispCopyDst(16, 2);
  EXPECT_EQ(GXSetDispCopyYScale(1.0f), 2u);
  GXCopyDisp(xfb.data, GX_FALSE);
  // White: Y 235, U and V 128. Red: Y 82, U 90, V 240.
  const u8 expect[8] = {235, 128, 235, 128, 82, 90, 82, 240};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(xfb.data[i], expect[i]) << i;
  EXPECT_EQ(xfb.data[32], 16) << "second line: black";
}

TEST_F(Copy, DisplayCopyVerticalFilter) {
  // A one-line white stripe with the deflicker filter (weights 16, 32, 16 of 64).
  Rect(0, 4, 16, 5, {255, 255, 255, 255});
  GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, GXPal528IntDf.vfilter);
  Aligned xfb(16 * 2 * 8);
  GXSetDispCopySrc(0, 0, 16, 8);
  GXSetDispCopyDst(16, 8);
  GXSetDispCopyYScale(1.0f);
  GXCopyDisp(xfb.data, GX_FALSE);
  auto Y = [&](int line) { return xfb.data[line * 32]; };
  // Centre: (32 x 255 + 32) >> 6 = 128; the lines beside it (16 x 255 + 32) >> 6 = 64.
  EXPECT_EQ(Y(4), ((66 * 128 + 129 * 128 + 25 * 128 + 128) >> 8) + 16);
  EXPECT_EQ(Y(3), ((66 * 64 + 129 * 64 + 25 * 64 + 128) >> 8) + 16);
  EXPECT_EQ(Y(5), Y(3));
  EXPECT_EQ(Y(2), 16);
}

// The display copy of a patch of varied colours, byte for byte against the conversion worked out
// here from the frame buffer's pixels: with and without the vertical filter and gamma, inside the
// frame and across its right edge (whose last column repeats).
TEST_F(Copy, DisplayCopyMatchesItsFormulasAcrossTheFrame) {
  constexpr int kCopyW = 64, kCopyH = 12;
  u32 seed = 99;
  for (int y = 0; y < kCopyH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      GXPokeARGB((u16)x, (u16)y, 0xFF000000u | (seed >> 8));
    }
  const struct {
    int left;
    GXGamma gamma;
    bool filter;
  } cases[] = {
      {8, GX_GM_1_0, false},   {8, GX_GM_1_0, true},   {8, GX_GM_2_2, false},   {8, GX_GM_1_7, true},
      {600, GX_GM_1_0, false}, {600, GX_GM_1_0, true}, {600, GX_GM_2_2, false}, {600, GX_GM_1_7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << ", gamma " << (int)c.gamma << ", filter " << c.filter);
    const u8* vf = GXPal528IntDf.vfilter;
    const int top = c.filter ? vf[0] + vf[1] : 0, mid = c.filter ? vf[2] + vf[3] + vf[4] : 64,
              bottom = c.filter ? vf[5] + vf[6] : 0;
    GXSetCopyFilter(GX_FALSE, nullptr, c.filter ? GX_TRUE : GX_FALSE, vf);
    GXSetDispCopyGamma(c.gamma);
    GXSetDispCopySrc((u16)c.left, 0, kCopyW, kCopyH);
    GXSetDispCopyDst(kCopyW, kCopyH);
    GXSetDispCopyYScale(1.0f);
    Aligned xfb(kCopyW * 2 * kCopyH);
    GXCopyDisp(xfb.data, GX_FALSE);
    GXDrawDone();
    const double g = c.gamma == GX_GM_1_0 ? 1.0 : c.gamma == GX_GM_1_7 ? 1.0 / 1.7 : 1.0 / 2.2;
    auto gamma = [&](int v) { return (int)floor(255.0 * pow(v / 255.0, g) + 0.5); };
    // The colour (r, g, b) of column x of line y after the filter and gamma.
    auto colour = [&](int x, int y, int* rgb) {
      x = x > kW - 1 ? kW - 1 : x;
      const u32 rows[3] = {Pixel(x, y > 0 ? y - 1 : 0), Pixel(x, y), Pixel(x, y < kCopyH - 1 ? y + 1 : kCopyH - 1)};
      for (int ch = 0; ch < 3; ++ch) {
        const int sh = 16 - 8 * ch;
        const int v = (top * (int)((rows[0] >> sh) & 255) + mid * (int)((rows[1] >> sh) & 255) +
                       bottom * (int)((rows[2] >> sh) & 255) + 32) >> 6;
        rgb[ch] = gamma(v > 255 ? 255 : v);
      }
    };
    int wrong = 0;
    for (int y = 0; y < kCopyH; ++y)
      for (int x = 0; x < kCopyW; x += 2) {
        int p[3], q[3];
        colour(c.left + x, y, p);
        colour(c.left + x + 1, y, q);
        const int a[3] = {(p[0] + q[0] + 1) >> 1, (p[1] + q[1] + 1) >> 1, (p[2] + q[2] + 1) >> 1};
        const int expect[4] = {((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16,
                               ((-38 * a[0] - 74 * a[1] + 112 * a[2] + 128) >> 8) + 128,
                               ((66 * q[0] + 129 * q[1] + 25 * q[2] + 128) >> 8) + 16,
                               ((112 * a[0] - 94 * a[1] - 18 * a[2] + 128) >> 8) + 128};
        for (int i = 0; i < 4; ++i) wrong += xfb.data[(size_t)y * kCopyW * 2 + (size_t)x * 2 + i] != expect[i];
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Copy, DisplayCopyScalesLines) {
  Rect(0, 1, 16, 2, {255, 255, 255, 255});
  Aligned xfb(16 * 2 * 8);
  GXSetDispCopySrc(0, 0, 16, 4);
  GXSetDispCopyDst(16, 8);
  EXPECT_EQ(GXSetDispCopyYScale(2.0f), 8u);
  GXCopyDisp(xfb.data, GX_FALSE);
  for (int line = 0; line < 8; ++line) EXPECT_EQ(xfb.data[line * 32], (line == 2 || line == 3) ? 235 : 16) << line;
}

TEST_F(Copy, CopyOutsideMemoryIsRefused) {
  GXSetTexCopySrc(0, 0, 64, 64);
  GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
  GXCopyTex((void*)UnmappedAddress(), GX_FALSE);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_GE(st.errors, 1u);
}

TEST_F(Copy, DisplayCopyShownByTheVideoInterface) {
  // The frame the VI shows (and a screenshot writes) is the copy converted back to RGB.
  Rect(0, 0, 640, 512, {255, 255, 255, 255});
  Rect(0, 0, 320, 256, {0, 0, 255, 255});
  Aligned xfb(640 * 512 * 2);
  GXRenderModeObj rm = GXPal528IntDf;
  rm.efbHeight = rm.xfbHeight = rm.viHeight = 512;
  VIInit();
  VIConfigure(&rm);
  GXSetDispCopySrc(0, 0, 640, 512);
  GXSetDispCopyDst(640, 512);
  GXSetDispCopyYScale(1.0f);
  GXCopyDisp(xfb.data, GX_FALSE);
  u32 shown = PLHostFramesShown();
  VISetNextFrameBuffer(xfb.data);
  VISetBlack(GX_FALSE);
  VIFlush();
  EXPECT_EQ(PLHostFramesShown(), shown + 1);
  std::string dir = ::testing::TempDir() + "gxvi";
  PLHostSetOutputDir(dir.c_str());
  ASSERT_EQ(PLHostWriteScreenshot("shown.png"), 1);
  Image png;
  ASSERT_TRUE(ReadPng(dir + "/shown.png", &png));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 512);
  EXPECT_EQ(png.At(0, 0), 0x0000FFu) << "blue survives the YUV round trip";
  EXPECT_EQ(png.At(639, 511), 0xFFFFFFu);
  VISetBlack(GX_TRUE);
  VIFlush();
  ASSERT_EQ(PLHostWriteScreenshot("black.png"), 1);
  ASSERT_TRUE(ReadPng(dir + "/black.png", &png));
  EXPECT_EQ(png.At(639, 511), 0u) << "a black picture";
}

}  // namespace
