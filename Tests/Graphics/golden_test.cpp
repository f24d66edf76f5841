// Whole frames through the whole path: drawing, the display copy with the render mode's filter, the
// video interface's conversion and the screenshot, compared exactly with the images kept under
// golden/. Set QF_REGEN_GOLDEN=1 to write the images afresh (then look at them before keeping them).
#include <math.h>
#include <stdlib.h>

#include <functional>

#include "gxtest.h"
#include "host/plhost.h"
#include "sdk/vi.h"

using namespace gxtest;

namespace {

// Three scenes are drawn into a 320 x 240 corner of the frame buffer, each by one test on a shared
// fixture. The fixture sets up video and graphics state and clears the buffer before a test body
// runs; the body then sets its own projection, vertex layout and texture stages, draws, and ends
// with Check, which copies the frame out and compares it. Graphics state is global and stays set
// from draw to draw, so within a test the order of the state calls decides the picture. The
// helpers above the fixture build texture data, matrices and a cube.
constexpr int kFrameW = 320, kFrameH = 240;

// Tiled RGB565 texture of 32 x 32: a checker of two colours with a diagonal stripe.
void CheckerTexture(Aligned& t) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Squares are 8 texels wide: (9, 5) gives 1 + 0, odd, so dark.
      bool dark = ((x / 8) + (y / 8)) & 1;
      u16 v = dark ? 0x2945 : 0xFE60;
      if (x == y || x == y + 1) v = 0xF800;
      // RGB565 is stored in tiles of 4 x 4 texels, 32 bytes each, 8 tiles to a row here. Texel (9,
      // 5) lies in tile 1 * 8 + 2 = 10, at byte 320, and is entry 5 in it, so it fills bytes 330
      // and 331.
      size_t tile = ((size_t)(y / 4) * 8 + x / 4) * 32;
      int i = (y % 4) * 4 + (x % 4);
      // High byte first, the console's byte order, whatever the host's is.
      t.data[tile + 2 * i] = (u8)(v >> 8);
      t.data[tile + 2 * i + 1] = (u8)v;
    }
}

// Wraps by repeating, which the callers rely on: their coordinates run past 1. One filter serves
// for both shrinking and enlarging, and there are no mipmaps.
void LoadTexture(u8* data, GXTexFmt fmt, int w, int h, GXTexMapID map, GXTexFilter filt = GX_LINEAR) {
  GXTexObj obj;
  GXInitTexObj(&obj, data, (u16)w, (u16)h, fmt, GX_REPEAT, GX_REPEAT, GX_FALSE);
  GXInitTexObjLOD(&obj, filt, filt, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, map);
}

// fovY is in radians. The third row gives GX's clip depth, -1 at the near plane and 0 at the far
// one: at z = -n it yields -n over w = n, at z = -f it yields 0.
void Perspective(f32 fovY, f32 aspect, f32 n, f32 f) {
  f32 c = 1.0f / tanf(fovY * 0.5f);
  const f32 p[4][4] = {{c / aspect, 0, 0, 0}, {0, c, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
  GXSetProjection(p, GX_PERSPECTIVE);
}

// A rotation about y then x, and a translation, as a 3 x 4 matrix.
void ModelView(f32 ay, f32 ax, f32 tx, f32 ty, f32 tz, f32 m[3][4]) {
  f32 cy = cosf(ay), sy = sinf(ay), cx = cosf(ax), sx = sinf(ax);
  // The product Rx * Ry, so the turn about y is applied to a point first. It is a pure rotation,
  // which lets the caller load the same matrix for normals.
  const f32 r[3][3] = {{cy, 0, sy}, {sx * sy, cx, -sx * cy}, {-cx * sy, sx, cx * cy}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
  }
  m[0][3] = tx;
  m[1][3] = ty;
  m[2][3] = tz;
}

// size is half the edge: corners lie at plus and minus size on each axis. Each vertex sends
// position, normal, colour and texture coordinate, so the vertex descriptor must enable exactly
// these four.
void Cube(f32 size) {
  const f32 n[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  GXBegin(GX_QUADS, GX_VTXFMT0, 24);
  for (int f = 0; f < 6; ++f) {
    // Two axes in the face, chosen so the corners run clockwise seen from outside.
    f32 u[3], v[3];
    const f32* N = n[f];
    // A helper axis not parallel to the normal, or the cross product would be zero: x for the top
    // and bottom faces, y for the others. For N = (0, 0, 1) it is y, giving u = (1, 0, 0) and v =
    // (0, 1, 0).
    f32 a[3] = {N[1] != 0 ? 1.0f : 0.0f, N[1] != 0 ? 0.0f : 1.0f, 0};
    // u = a x N, v = N x u
    u[0] = a[1] * N[2] - a[2] * N[1];
    u[1] = a[2] * N[0] - a[0] * N[2];
    u[2] = a[0] * N[1] - a[1] * N[0];
    v[0] = N[1] * u[2] - N[2] * u[1];
    v[1] = N[2] * u[0] - N[0] * u[2];
    v[2] = N[0] * u[1] - N[1] * u[0];
    const f32 corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
      f32 p[3];
      for (int i = 0; i < 3; ++i) p[i] = size * (N[i] + corners[k][0] * u[i] + corners[k][1] * v[i]);
      GXPosition3f32(p[0], p[1], p[2]);
      GXNormal3f32(N[0], N[1], N[2]);
      // Each face gets its own tint: a normal component of 1, 0 or -1 becomes 228, 128 or 28.
      GXColor4u8((u8)(128 + 100 * N[0]), (u8)(128 + 100 * N[1]), (u8)(128 + 100 * N[2]), 255);
      // Runs from 0 to 1.5, so the texture repeats one and a half times across a face.
      GXTexCoord2f32((corners[k][0] + 1) * 0.75f, (corners[k][1] + 1) * 0.75f);
    }
  }
  GXEnd();
}

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_.assign(0x40000, 0);
    mode_ = GXNtsc480IntDf;
    // All sizes are made equal, so the picture is not scaled between frame buffer, display copy
    // and video output.
    mode_.fbWidth = kFrameW;
    mode_.efbHeight = kFrameH;
    mode_.xfbHeight = kFrameH;
    mode_.viWidth = kFrameW;
    mode_.viHeight = kFrameH;
    VIInit();
    VIConfigure(&mode_);
    GXInit(fifo_.data(), (u32)fifo_.size());
    GXSetViewport(0, 0, kFrameW, kFrameH, 0, 1);
    GXSetScissor(0, 0, kFrameW, kFrameH);
    GXSetDispCopySrc(0, 0, kFrameW, kFrameH);
    GXSetDispCopyDst(kFrameW, kFrameH);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyFilter(mode_.aa, mode_.sample_pattern, GX_TRUE, mode_.vfilter);
    // This format keeps destination alpha, which the shadow mask test needs, at 6 bits a channel.
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetCopyClear({30, 40, 60, 0}, GX_MAX_Z24);
    Aligned clearXfb(kFrameW * kFrameH * 2);
    // The copied image is thrown away; the call is made for its GX_TRUE, which clears the colour,
    // alpha and depth behind the copy.
    GXCopyDisp(clearXfb.data, GX_TRUE);  // start from the clear colour
  }

  // Shows the frame drawn so far and compares the screenshot with golden/<name>.png.
  void Check(const char* name) {
    // Two bytes a pixel, as the display format packs them. The buffer has to outlive the
    // comparison, since the video interface is pointed at it.
    Aligned xfb(kFrameW * kFrameH * 2);
    GXCopyDisp(xfb.data, GX_TRUE);
    // Waits until drawing and the copy have finished before the buffer is shown.
    GXDrawDone();
    VISetNextFrameBuffer(xfb.data);
    VISetBlack(GX_FALSE);
    // The buffer and black settings above are only pending until they are flushed.
    VIFlush();
    std::string dir = ::testing::TempDir() + "gxgolden";
    PLHostSetOutputDir(dir.c_str());
    qftest::ExpectScreenshotGolden("Graphics", name, dir);
  }

  std::vector<u8> fifo_;
  GXRenderModeObj mode_;
};

TEST_F(Golden, LitTexturedCubesWithFog) {
  Aligned tex(32 * 32 * 2);
  CheckerTexture(tex);
  LoadTexture(tex.data, GX_TF_RGB565, 32, 32, GX_TEXMAP0);
  Perspective(1.0f, (f32)kFrameW / kFrameH, 1, 100);
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  GXSetCullMode(GX_CULL_BACK);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXLightObj light;
  GXInitLightColor(&light, {255, 240, 220, 255});
  // So far away that its direction is practically the same for all the cubes, like sunlight from
  // the upper left, behind the viewer.
  GXInitLightPos(&light, -1e6f, 1e6f, 1e6f);
  GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
  GXLoadLightObjImm(&light, GX_LIGHT0);
  GXSetNumChans(1);
  GXSetChanAmbColor(GX_COLOR0A0, {60, 60, 80, 255});
  // The material colour comes from the vertices, so the cube's face tints are what the light and
  // ambient colour multiply.
  GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  // The stage computes d + (1 - c) * a + c * b, here texture times lit colour. The doubling below
  // offsets the darkening of that product, and results above 255 are clamped.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  // The fog has the clear colour's RGB, so distant cubes fade into the background; 1 and 100 must
  // match the projection's planes. The cube at 6 stays in front of the start at 8, while the
  // centre of the one at 20 is (20 - 8) / 22, about 55 percent, fogged.
  GXSetFog(GX_FOG_PERSP_LIN, 8, 30, 1, 100, {30, 40, 60, 255});
  const struct {
    f32 ay, ax, x, y, z, s;
  } cubes[] = {{0.6f, 0.4f, -1.2f, 0.3f, -6, 1.0f}, {1.9f, -0.3f, 2.0f, -0.5f, -9, 1.2f}, {0.2f, 1.0f, 4.5f, 3.5f, -20, 2.0f}};
  for (const auto& c : cubes) {
    f32 m[3][4];
    ModelView(c.ay, c.ax, c.x, c.y, c.z, m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXLoadNrmMtxImm(m, GX_PNMTX0);
    Cube(c.s);
  }
  Check("lit_cubes");
}

TEST_F(Golden, TwoDimensionalBlendingAndPrimitives) {
  // Screen-pixel drawing: translucent quads in the display's blend modes, an alpha-tested
  // texture with a palette, lines and points.
  ScreenProjection(kFrameW, kFrameH);
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  GXSetCullMode(GX_CULL_NONE);
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  ColorTexFormat(true);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // Colour a goes to the top edge and b to the bottom. The texture coordinate is sent even while
  // no texture is used, because the vertex descriptor declares it and the vertex data would
  // otherwise fall out of step.
  auto quad = [](f32 x0, f32 y0, f32 x1, f32 y1, GXColor a, GXColor b) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      GXColor c = i < 2 ? a : b;
      GXPosition3f32(xs[i], ys[i], 0.5f);
      GXColor4u8(c.r, c.g, c.b, c.a);
      GXTexCoord2f32(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
    }
    GXEnd();
  };
  quad(10, 10, 150, 110, {255, 80, 0, 255}, {0, 80, 255, 255});
  // In order: ordinary translucency, additive, twice the product of source and destination, and
  // destination minus source, which ignores the factors.
  const struct {
    GXBlendMode mode;
    GXBlendFactor s, d;
  } blends[] = {{GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
                {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},
                {GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR},
                {GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_ONE}};
  for (int i = 0; i < 4; ++i) {
    GXSetBlendMode(blends[i].mode, blends[i].s, blends[i].d, GX_LO_NOOP);
    // Quads are 70 wide at a step of 60, so neighbours overlap by 10 pixels and blend with each
    // other as well as with what lies below.
    quad(20.0f + 60 * i, 60, 90.0f + 60 * i, 150, {200, 200, 40, 160}, {40, 200, 200, 60});
  }
  // A C8 texture with an RGB5A3 palette whose odd entries are transparent, drawn alpha-tested.
  Aligned img(16 * 16), lut(512);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // C8 tiles are 8 x 4 texels of one byte, two to a row here. Texel (9, 5) is in tile 3, at
      // byte 96 + 9 = 105.
      size_t tile = ((size_t)(y / 4) * 2 + x / 8) * 32;
      img.data[tile + (y % 4) * 8 + (x % 8)] = (u8)((x * x + y * 3) & 255);
    }
  for (int i = 0; i < 256; ++i) {
    // With the top bit set an RGB5A3 entry is opaque with 5 bits a colour; with it clear, the next
    // three bits are alpha, which the mask leaves at 0. Entry 2 becomes 0x80F6, entry 3 becomes
    // 0x0003.
    u16 v = (i & 1) ? (u16)(0x0000 | (i & 0x0FFF)) : (u16)(0x8000 | ((i * 123) & 0x7FFF));
    lut.data[2 * i] = (u8)(v >> 8);
    lut.data[2 * i + 1] = (u8)v;
  }
  GXTlutObj tl;
  GXInitTlutObj(&tl, lut.data, GX_TL_RGB5A3, 256);
  GXLoadTlut(&tl, GX_TLUT0);
  GXTexObj obj;
  GXInitTexObjCI(&obj, img.data, 16, 16, GX_TF_C8, GX_REPEAT, GX_REPEAT, GX_FALSE, GX_TLUT0);
  // Nearest sampling keeps palette entries unmixed, so alpha reaches the test below as fully
  // opaque or zero.
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  // Passes alpha above 100. Blending is off, so the holes come from this test alone.
  GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0);
  quad(180, 20, 300, 140, {255, 255, 255, 255}, {255, 128, 255, 255});
  GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // Widths are in sixths of a pixel: 9 is 1.5 pixels, and the point size of 24 below is 4.
  GXSetLineWidth(9, GX_TO_ZERO);
  GXBegin(GX_LINESTRIP, GX_VTXFMT0, 5);
  for (int i = 0; i < 5; ++i) {
    GXPosition3f32(20.0f + 70 * i, 200.0f - 30 * (i & 1), 0.5f);
    GXColor4u8((u8)(60 * i), 255, (u8)(255 - 60 * i), 255);
    GXTexCoord2f32(0, 0);
  }
  GXEnd();
  GXSetPointSize(24, GX_TO_ZERO);
  GXBegin(GX_POINTS, GX_VTXFMT0, 6);
  for (int i = 0; i < 6; ++i) {
    GXPosition3f32(30.0f + 50 * i, 225, 0.5f);
    GXColor4u8(255, (u8)(40 * i), 90, 255);
    GXTexCoord2f32(0, 0);
  }
  GXEnd();
  Check("blend_2d");
}

TEST_F(Golden, RenderToTextureAndShadowMask) {
  // A small scene is copied to a texture (halved), then shown on a tilted quad with the
  // destination-alpha shadow passes darkening a band across the frame.
  ScreenProjection(kFrameW, kFrameH);
  GXSetCullMode(GX_CULL_NONE);
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  ColorTexFormat(true);
  auto tri = [](f32 x, f32 y, f32 s, GXColor c) {
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    const f32 v[3][2] = {{x, y - s}, {x + s, y + s}, {x - s, y + s}};
    for (int i = 0; i < 3; ++i) {
      GXPosition3f32(v[i][0], v[i][1], 0.5f);
      // Red falls and blue rises from corner to corner: 255, 127, 85 and 0, 100, 200 for the
      // colour passed in below. The given alpha is not used.
      GXColor4u8((u8)(c.r / (i + 1)), c.g, (u8)(c.b * i / 2), 255);
      GXTexCoord2f32(0, 0);
    }
    GXEnd();
  };
  for (int i = 0; i < 5; ++i) tri(20.0f + 22 * i, 30.0f + 9 * i, 18, {255, (u8)(50 * i), 200, 255});
  Aligned tex(128 * 64 * 4);
  GXSetTexCopySrc(0, 0, 128, 64);
  // The size is that of the result; GX_TRUE averages each 2 x 2 block of the 128 x 64 source.
  GXSetTexCopyDst(64, 32, GX_TF_RGB5A3, GX_TRUE);
  // Also clears the copied area, so the triangles remain only in the texture.
  GXCopyTex(tex.data, GX_TRUE);
  LoadTexture(tex.data, GX_TF_RGB5A3, 64, 32, GX_TEXMAP1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  // Each row is x, y, s, t; coordinates up to 2 repeat the texture twice each way.
  const f32 q[4][4] = {{40, 20, 0, 0}, {300, 50, 2, 0}, {280, 220, 2, 2}, {20, 180, 0, 2}};
  for (auto& v : q) {
    GXPosition3f32(v[0], v[1], 0.5f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(v[2], v[3]);
  }
  GXEnd();
  // The shadow passes over a band.
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // The right end sits 30 pixels lower than the left, so the calls from -40 to 280 still cover the
  // frame's corners.
  auto band = [](f32 y0, f32 y1, u8 a) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 v[4][2] = {{0, y0}, {320, y0 + 30}, {320, y1 + 30}, {0, y1}};
    for (auto& p : v) {
      GXPosition3f32(p[0], p[1], 0.5f);
      GXColor4u8(0, 0, 0, a);
      GXTexCoord2f32(0, 0);
    }
    GXEnd();
  };
  // From here until colour is switched on again the passes change only destination alpha, building
  // the mask.
  GXSetColorUpdate(GX_FALSE);
  // Writes 127 whatever the vertex alpha, one below the value that sets the top bit. It must be
  // off again before the next passes, whose own alpha counts.
  GXSetDstAlpha(GX_TRUE, 127);
  band(0, 240, 0);
  GXSetDstAlpha(GX_FALSE, 0);
  GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  // Leaving aside 6-bit rounding, the band rises to 131 and the rest stays at 127. The AND with
  // 128 turns these into 128 and 0, and subtracting 28 leaves 100 and 0, clamped at zero.
  band(100, 160, 4);
  GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND);
  band(-40, 280, 128);
  GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
  band(-40, 280, 128 - 100);
  GXSetColorUpdate(GX_TRUE);
  GXSetAlphaUpdate(GX_FALSE);
  // Black is weighted by the stored alpha: inside the band colours keep 1 - 100 / 255, about 61
  // percent, and outside they are unchanged. The vertex alpha of 255 plays no part.
  GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_NOOP);
  band(-40, 280, 255);
  Check("copy_shadow");
}

}  // namespace
