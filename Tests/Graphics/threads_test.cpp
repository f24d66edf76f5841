// The rasteriser's threads: a varied scene (every depth function, blend modes, alpha compare, a
// bilinear texture, fog, perspective and flat triangles across many tiles, lines and points, a
// scissor) drawn at several thread counts leaves the same colour and depth in every pixel.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "gxtest.h"

using namespace gxtest;

namespace {

class Threads : public GX {
 protected:
  void TearDown() override { PLGXSetRasterThreads(saved_); }
  /// Runs draw from a fresh state at 1, 2 and 8 threads: the frame (colours and depths) and the counts
  /// of triangles and pixels must be one thread's, whose counts are returned.
  template <typename Draw>
  PLGXStats SameAtEveryThreadCount(Draw draw);
  int saved_ = PLGXRasterThreads();
};

// A small tiled RGB565 texture with a stripe, so bilinear filtering shows.
void StripeTexture(Aligned& t) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      u16 v = (((x / 4) + (y / 4)) & 1) ? 0x07FF : 0xF8A0;
      if (x == y) v = 0xFFFF;
      const size_t tile = ((size_t)(y / 4) * 4 + x / 4) * 32;
      const int i = (y % 4) * 4 + (x % 4);
      t.data[tile + 2 * i] = (u8)(v >> 8);
      t.data[tile + 2 * i + 1] = (u8)v;
    }
}

u32 Rd(const u8* p) { return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3]; }

struct Lcg {
  u32 s = 12345;
  u32 Next() { return s = s * 1664525u + 1013904223u; }
  f32 Unit() { return (f32)(Next() >> 8) / 16777216.0f; }
};

void Scene(u8* tex) {
  Lcg r;
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  GXTexObj obj;
  GXInitTexObj(&obj, tex, 16, 16, GX_TF_RGB565, GX_REPEAT, GX_MIRROR, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
  const GXCompare funcs[] = {GX_LEQUAL, GX_LESS, GX_GREATER, GX_ALWAYS, GX_GEQUAL, GX_NEQUAL, GX_EQUAL};
  for (int pass = 0; pass < 14; ++pass) {
    const bool persp = pass & 1;
    if (persp) {
      const f32 p[4][4] = {{1.2f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
      GXSetProjection(p, GX_PERSPECTIVE);
    } else {
      ScreenProjection();
    }
    GXSetTevOp(GX_TEVSTAGE0, pass % 3 == 0 ? GX_PASSCLR : pass % 3 == 1 ? GX_MODULATE : GX_DECAL);
    GXSetZMode(GX_TRUE, funcs[pass % 7], pass % 4 != 3);
    GXSetZCompLoc(pass % 5 != 4);
    switch (pass % 4) {
      case 0: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP); break;
      case 1: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP); break;
      case 2: GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP); break;
      default: GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR); break;
    }
    GXSetAlphaCompare(pass == 5 ? GX_GREATER : GX_ALWAYS, 90, GX_AOP_AND, GX_ALWAYS, 0);
    if (pass == 6)
      GXSetFog(GX_FOG_LIN, 0.2f, 0.9f, 0.1f, 1.0f, {30, 90, 200, 255});
    else
      GXSetFog(GX_FOG_NONE, 0, 1, 0.1f, 1, {0, 0, 0, 0});
    if (pass == 8) GXSetScissor(37, 51, 411, 300);
    if (pass == 9) GXSetScissor(0, 0, kW, kH);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * 40);
    for (int i = 0; i < 3 * 40; ++i) {
      f32 x, y, z;
      if (persp) {
        z = -1.5f - 3.0f * r.Unit();
        x = (r.Unit() * 2 - 1) * -z;
        y = (r.Unit() * 2 - 1) * -z;
      } else {
        x = r.Unit() * 700 - 30;
        y = r.Unit() * 580 - 26;
        z = r.Unit();
      }
      GXPosition3f32(x, y, z);
      GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
      GXTexCoord2f32(r.Unit() * 3, r.Unit() * 3);
    }
    GXEnd();
  }
  ScreenProjection();
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  GXSetLineWidth(18, GX_TO_ZERO);
  GXSetPointSize(30, GX_TO_ZERO);
  GXBegin(GX_LINESTRIP, GX_VTXFMT0, 24);
  for (int i = 0; i < 24; ++i) {
    GXPosition3f32(r.Unit() * kW, r.Unit() * kH, r.Unit());
    GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), 255);
    GXTexCoord2f32(r.Unit(), r.Unit());
  }
  GXEnd();
  GXBegin(GX_POINTS, GX_VTXFMT0, 64);
  for (int i = 0; i < 64; ++i) {
    GXPosition3f32(r.Unit() * kW, r.Unit() * kH, r.Unit());
    GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), 255);
    GXTexCoord2f32(r.Unit(), r.Unit());
  }
  GXEnd();
  GXDrawDone();
}

// Colour and depth of every pixel, as RGBA8 and Z24X8 texture copies of the whole frame.
/// How many entries of two frames of one size differ (a count reads better than a dump of both).
template <typename T>
size_t Differing(const std::vector<T>& a, const std::vector<T>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

std::vector<u8> Frame() {
  std::vector<u8> frame;
  for (GXTexFmt fmt : {GX_TF_RGBA8, GX_TF_Z24X8}) {
    Aligned copy((size_t)kW * kH * 4);
    GXSetTexCopySrc(0, 0, kW, kH);
    GXSetTexCopyDst(kW, kH, fmt, GX_FALSE);
    GXCopyTex(copy.data, GX_FALSE);
    GXDrawDone();
    frame.insert(frame.end(), copy.data, copy.data + (size_t)kW * kH * 4);
  }
  return frame;
}

// Vertices of a position and a colour, both direct, drawn into a frame buffer of colour and depth.
void PositionsAndColoursDirect() {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
}

// One long draw of a kind of primitive: thousands of small, overlapping, half-transparent
// primitives through a perspective view, some crossing the near plane, so that the draw is set up
// in many blocks side by side and the frame shows the order they were drawn in.
void LongDraw(GXPrimitive kind, bool depthWrite) {
  Lcg r;
  PositionsAndColoursDirect();
  const f32 p[4][4] = {{1.2f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
  GXSetProjection(p, GX_PERSPECTIVE);
  GXSetZMode(GX_TRUE, GX_LEQUAL, depthWrite ? GX_TRUE : GX_FALSE);
  GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
  GXSetLineWidth(30, GX_TO_ZERO);
  GXSetPointSize(42, GX_TO_ZERO);
  constexpr int kVertices = 3000;
  GXBegin(kind, GX_VTXFMT0, kVertices);
  f32 cx = 0, cy = 0, cz = -2;
  for (int i = 0; i < kVertices; ++i) {
    if (kind == GX_TRIANGLEFAN) {
      // Thin slices of a spiral around the first vertex, turning many times.
      const f32 a = 0.05f * (f32)i, radius = i == 0 ? 0 : 0.2f + 2.2f * (f32)i / kVertices;
      GXPosition3f32(radius * cosf(a), radius * sinf(a), -2.0f - (r.Unit() - 0.5f) * 2.4f);
    } else {
      // Every few vertices a new neighbourhood, so the primitives stay small but cover the view.
      if (i % 6 == 0) {
        cz = -1.5f - 3.0f * r.Unit();
        cx = (r.Unit() * 2.2f - 1.1f) * -cz;
        cy = (r.Unit() * 2.2f - 1.1f) * -cz;
      }
      GXPosition3f32(cx + (r.Unit() - 0.5f) * 0.2f, cy + (r.Unit() - 0.5f) * 0.2f, cz + (r.Unit() - 0.5f) * 1.2f);
    }
    GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)(64 + (r.Next() & 127)));
  }
  GXEnd();
  GXDrawDone();
}

template <typename Draw>
PLGXStats Threads::SameAtEveryThreadCount(Draw draw) {
  std::vector<u8> first;
  PLGXStats firstStats = {};
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    SetUp();
    PLGXSetRasterThreads(threads);
    draw();
    const std::vector<u8> frame = Frame();
    PLGXStats stats;
    PLGXGetStats(&stats);
    if (first.empty()) {
      first = frame;
      firstStats = stats;
      continue;
    }
    EXPECT_EQ(Differing(frame, first), 0u);
    EXPECT_EQ(stats.triangles, firstStats.triangles);
    EXPECT_EQ(stats.pixels, firstStats.pixels);
  }
  return firstStats;
}

TEST_F(Threads, LongDrawsOfEachKindDrawTheSameFrameAtEveryThreadCount) {
  const struct {
    GXPrimitive kind;
    bool depthWrite;
  } cases[] = {
      {GX_QUADS, true},          {GX_TRIANGLES, false}, {GX_TRIANGLES, true}, {GX_TRIANGLESTRIP, true},
      {GX_TRIANGLEFAN, false},   {GX_LINES, true},      {GX_LINESTRIP, false}, {GX_POINTS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "primitive 0x" << std::hex << (int)c.kind << ", depth writes " << c.depthWrite);
    EXPECT_GT(SameAtEveryThreadCount([&] { LongDraw(c.kind, c.depthWrite); }).triangles, 500u);
  }
}

// A long draw of triangles (set up behind the calls, in many blocks) and at once a draw of the kind
// whose primitives share their vertices, whose whole list of vertices is made first: the list must
// not be touched by what is left of the triangles' set-up when it is finished on the same thread.
void TrianglesThenShared(GXPrimitive kind) {
  Lcg r;
  GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
  const f32 p[4][4] = {{1.2f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, -0.01f, -1.01f}, {0, 0, -1, 0}};
  GXSetProjection(p, GX_PERSPECTIVE);
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  GXSetLineWidth(24, GX_TO_ZERO);
  auto vertex = [&r] {
    const f32 z = -1.5f - 3.0f * r.Unit();
    GXPosition3f32((r.Unit() * 2.2f - 1.1f) * -z, (r.Unit() * 2.2f - 1.1f) * -z, z);
    GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), 255);
  };
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * 2000);
  for (int i = 0; i < 3 * 2000; ++i) vertex();
  GXEnd();
  GXBegin(kind, GX_VTXFMT0, 40);
  for (int i = 0; i < 40; ++i) vertex();
  GXEnd();
  GXDrawDone();
}

TEST_F(Threads, SharedVerticesRightAfterALongDrawDrawTheSameFrameAtEveryThreadCount) {
  for (GXPrimitive kind : {GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_LINESTRIP}) {
    SCOPED_TRACE(testing::Message() << "primitive 0x" << std::hex << (int)kind);
    std::vector<u8> first;
    // Whether the rest of the set-up falls to the drawing thread depends on the timing: each count
    // is tried a few times.
    for (int threads : {1, 2, 2, 2, 2, 8, 8, 8, 8}) {
      SCOPED_TRACE(threads);
      SetUp();
      PLGXSetRasterThreads(threads);
      TrianglesThenShared(kind);
      const std::vector<u8> frame = Frame();
      if (first.empty()) {
        first = frame;
        continue;
      }
      EXPECT_EQ(Differing(frame, first), 0u);
    }
  }
}

// Large textures are decoded in bands of tiles side by side: a texture of each layout, its height
// no whole number of bands, drawn 1:1 (colour and alpha), looks the same at every thread count.
TEST_F(Threads, LargeTexturesDecodeTheSameAtEveryThreadCount) {
  constexpr int kTexW = 232, kTexH = 190;
  const GXTexFmt formats[] = {GX_TF_I4,     GX_TF_I8,     GX_TF_IA4,   GX_TF_IA8, GX_TF_RGB565,
                              GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR};
  Aligned img(kTexW * kTexH * 4 + 4096);
  Lcg r;
  for (size_t i = 0; i < (size_t)kTexW * kTexH * 4 + 4096; ++i) img.data[i] = (u8)(r.Next() >> 24);
  for (GXTexFmt fmt : formats) {
    SCOPED_TRACE(testing::Message() << "format " << (int)fmt);
    std::vector<u8> first;
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      SetUp();
      PLGXSetRasterThreads(threads);
      ColorTexFormat(true);
      GXSetNumTexGens(1);
      GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
      GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
      GXTexObj obj;
      GXInitTexObj(&obj, img.data, kTexW, kTexH, fmt, GX_CLAMP, GX_CLAMP, GX_FALSE);
      GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
      GXLoadTexObj(&obj, GX_TEXMAP0);
      GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
      TexRect(0, 0, kTexW, kTexH, {255, 255, 255, 255});
      GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXA);
      TexRect(kTexW, 0, 2 * kTexW, kTexH, {255, 255, 255, 255});
      const std::vector<u8> frame = Frame();
      if (first.empty()) {
        first = frame;
        continue;
      }
      EXPECT_EQ(Differing(frame, first), 0u);
    }
  }
}

// The clear that goes with a display copy, with each of its writes on or off, of part of the frame
// or all of it, alone or with a second one before anything is drawn, with or without drawing after
// it: the frame is the same at every thread count, and the clear took where nothing drew after it.
TEST_F(Threads, CopyClearsLeaveTheSameFrameAtEveryThreadCount) {
  const struct {
    bool color, alpha, z;
    int x, y, w, h;
    bool twice, drawAfter;
  } cases[] = {
      {true, true, true, 0, 0, kW, kH, false, false},     {true, true, true, 0, 0, kW, kH, false, true},
      {true, true, true, 48, 40, 300, 200, false, true},  {true, false, true, 100, 70, 402, 310, false, false},
      {false, true, false, 0, 0, kW, kH, false, true},    {true, true, false, 0, 0, kW, kH, true, true},
      {false, false, true, 48, 40, 300, 200, true, false}, {false, false, false, 0, 0, kW, kH, false, false},
  };
  Aligned xfb((size_t)kW * kH * 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.color << ", alpha " << c.alpha << ", depth " << c.z << ", "
                                    << c.w << " x " << c.h << " at " << c.x << ", " << c.y << ", twice "
                                    << c.twice << ", drawn after " << c.drawAfter);
    std::vector<u8> first;
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      SetUp();
      PLGXSetRasterThreads(threads);
      GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
      GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
      for (int i = 0; i < 6; ++i)
        Rect((f32)(i * 97 - 20), (f32)(i * 61 - 10), (f32)(i * 97 + 260), (f32)(i * 61 + 300),
             {(u8)(40 * i), (u8)(255 - 30 * i), (u8)(90 + 20 * i), (u8)(30 + 40 * i)}, 0.2f + 0.1f * (f32)i);
      GXSetColorUpdate(c.color);
      GXSetAlphaUpdate(c.alpha);
      GXSetZMode(GX_TRUE, GX_LEQUAL, c.z);
      GXSetCopyClear({200, 100, 50, 80}, 0x123456);
      GXSetDispCopySrc((u16)c.x, (u16)c.y, (u16)c.w, (u16)c.h);
      GXSetDispCopyDst((u16)c.w, (u16)c.h);
      GXSetDispCopyYScale(1.0f);
      GXCopyDisp(xfb.data, GX_TRUE);
      if (c.twice) {
        GXSetCopyClear({10, 220, 130, 250}, 0x654321);
        GXCopyDisp(xfb.data, GX_TRUE);
      }
      GXDrawDone();
      const int mx = c.x + c.w / 2, my = c.y + c.h / 2;
      if (!c.drawAfter && c.z) {
        EXPECT_EQ(Depth(mx, my), c.twice ? 0x654321u : 0x123456u);
      }
      GXSetColorUpdate(GX_TRUE);
      GXSetAlphaUpdate(GX_TRUE);
      GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
      if (c.drawAfter) {
        Rect(30, 20, 520, 400, {250, 250, 20, 200}, 0.3f);
        Rect(200, 150, 600, 500, {20, 60, 250, 100}, 0.01f);
      }
      const std::vector<u8> frame = Frame();
      if (first.empty()) {
        first = frame;
        continue;
      }
      EXPECT_EQ(Differing(frame, first), 0u);
    }
  }
}

// Draws of many lit quads, each followed at once by calls that change what its vertices are
// transformed and lit with (position and normal matrices, the current matrix, the light, the
// material, the projection) and by a new list in the memory of the display list it was sent from:
// each draw shows the state it was sent with, at every thread count.
TEST_F(Threads, DrawsKeepTheTransformTheyWereSentWith) {
  Aligned list(64 * 1024);
  std::vector<u8> first;
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    SetUp();
    PLGXSetRasterThreads(threads);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, {40, 40, 40, 255});
    Lcg r;
    auto quads = [&r](int count) {
      GXBegin(GX_QUADS, GX_VTXFMT0, (u16)(4 * count));
      for (int q = 0; q < count; ++q) {
        const f32 x = (r.Unit() - 0.5f) * 3.0f, y = (r.Unit() - 0.5f) * 2.4f, z = -2.0f - 2.0f * r.Unit();
        const f32 corner[4][2] = {{0, 0.3f}, {0.3f, 0.3f}, {0.3f, 0}, {0, 0}};
        const u8 c[4] = {(u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)(100 + (r.Next() & 127))};
        for (const auto& k : corner) {
          GXPosition3f32(x + k[0], y + k[1], z);
          GXNormal3f32(r.Unit() - 0.5f, r.Unit() - 0.5f, 1.0f);
          GXColor4u8(c[0], c[1], c[2], c[3]);
        }
      }
      GXEnd();
    };
    for (int draw = 0; draw < 12; ++draw) {
      const f32 a = 0.2f * (f32)draw, sa = sinf(a), ca = cosf(a);
      const f32 m[3][4] = {{ca, -sa, 0, 0.1f * (f32)draw}, {sa, ca, 0, 0}, {0, 0, 1, -0.05f * (f32)draw}};
      const u32 slot = draw % 2 ? GX_PNMTX1 : GX_PNMTX0;
      GXLoadPosMtxImm(m, slot);
      GXLoadNrmMtxImm(m, slot);
      GXSetCurrentMtx(slot);
      GXLightObj light;
      GXInitLightColor(&light, {(u8)(255 - 15 * draw), (u8)(100 + 10 * draw), 200, 255});
      GXInitLightPos(&light, 1e5f * sa, 1e5f, 1e6f);
      GXLoadLightObjImm(&light, GX_LIGHT0);
      GXSetChanMatColor(GX_COLOR0A0, {(u8)(200 + 4 * draw), 255, (u8)(150 + 8 * draw), 255});
      const f32 n = 1, f = 50, w = 0.8f + 0.02f * (f32)draw;
      const f32 p[4][4] = {{n / w, 0, 0, 0}, {0, n / (0.8f * w), 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)},
                           {0, 0, -1, 0}};
      GXSetProjection(p, GX_PERSPECTIVE);
      if (draw % 3 == 2) {
        // From a display list, whose memory is then written with the next one.
        GXBeginDisplayList(list.data, 64 * 1024);
        quads(200);
        const u32 size = GXEndDisplayList();
        ASSERT_GT(size, 0u);
        GXCallDisplayList(list.data, size);
        memset(list.data, 0, size);
      } else {
        quads(200);
      }
    }
    const std::vector<u8> frame = Frame();
    if (first.empty()) {
      first = frame;
      continue;
    }
    EXPECT_EQ(Differing(frame, first), 0u);
  }
}

// A wall of many quads, then large draws of quads about its depth (behind it, about it, in front
// of it), frame after frame with a clearing copy between them: on several threads a draw of quads
// may have what was gathered before it drawn first and pass over its hidden quads, and the frames
// and the counts of triangles and pixels are the same as on one.
TEST_F(Threads, QuadsAboutEarlierDrawsDrawTheSameFrameAtEveryThreadCount) {
  const struct {
    const char* name;
    f32 offset;  // of the later draws' depths from the wall's
    GXCompare func;
    bool update, blend;
  } cases[] = {
      {"behind, written", 0.2f, GX_LEQUAL, true, false},
      {"about, blended", 0.0f, GX_LEQUAL, false, true},
      {"about, less", 0.0f, GX_LESS, true, false},
      {"in front", -0.3f, GX_LEQUAL, true, false},
  };
  // A grid of nx x ny quads over the rectangle, each corner's depth from the wave (and tilt).
  auto grid = [](int nx, int ny, f32 x0, f32 y0, f32 x1, f32 y1, f32 z, f32 tilt, u8 alpha) {
    GXBegin(GX_QUADS, GX_VTXFMT0, (u16)(4 * nx * ny));
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& k : corner) {
          const f32 u = (f32)(i + k[0]) / (f32)nx, v = (f32)(j + k[1]) / (f32)ny;
          const f32 depth = z + 0.15f * sinf(9 * u) * cosf(7 * v) + tilt * (f32)(k[0] - k[1]);
          GXPosition3f32(x0 + (x1 - x0) * u, y0 + (y1 - y0) * v, std::min(0.99f, std::max(0.01f, depth)));
          GXColor4u8((u8)(37 * i), (u8)(53 * j), (u8)(90 + 3 * i + 5 * j), alpha);
        }
      }
    GXEnd();
  };
  Aligned xfb((size_t)kW * kH * 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SameAtEveryThreadCount([&] {
      GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
      GXSetCopyClear({20, 30, 40, 255}, GX_MAX_Z24);
      GXSetDispCopySrc(0, 0, kW, kH);
      GXSetDispCopyDst(kW, kH);
      GXSetDispCopyYScale(1.0f);
      for (int frame = 0; frame < 3; ++frame) {
        if (frame > 0) GXCopyDisp(xfb.data, GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        grid(40, 30, -10, -6, 600, 470, 0.5f, 0, 255);
        GXSetZMode(GX_TRUE, c.func, c.update);
        if (c.blend) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        grid(32, 30, 20, 10, 650, 520, 0.5f + c.offset, 0.02f * (f32)frame, 150);
        grid(25, 20, 5, 40, 560, 500, 0.55f + c.offset, 0.03f, 200);
      }
      GXDrawDone();
    });
  }
}

TEST_F(Threads, EveryThreadCountDrawsTheSameFrame) {
  Aligned tex(16 * 16 * 2);
  StripeTexture(tex);
  std::vector<u32> first;
  PLGXStats firstStats = {};
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    SetUp();
    PLGXSetRasterThreads(threads);
    EXPECT_EQ(PLGXRasterThreads(), threads);
    Scene(tex.data);
    std::vector<u32> frame;
    frame.reserve((size_t)kW * kH * 2);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        frame.push_back(Pixel(x, y));
        frame.push_back(Depth(x, y));
      }
    // The display copy of the frame, made on the same threads.
    Aligned xfb((size_t)kW * kH * 2);
    GXSetDispCopySrc(0, 0, kW, kH);
    GXSetDispCopyDst(kW, kH);
    GXSetDispCopyYScale(1.0f);
    GXCopyDisp(xfb.data, GX_FALSE);
    GXDrawDone();
    for (size_t i = 0; i + 3 < (size_t)kW * kH * 2; i += 4) frame.push_back(Rd(xfb.data + i));
    PLGXStats stats;
    PLGXGetStats(&stats);
    if (first.empty()) {
      first = frame;
      firstStats = stats;
      // The scene is not trivial: it draws much of the frame in many colours and depths.
      std::vector<u32> colours;
      for (size_t i = 0; i < frame.size(); i += 2) colours.push_back(frame[i]);
      std::sort(colours.begin(), colours.end());
      EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 5000);
      EXPECT_GT(stats.pixels, (u64)kW * kH);
      continue;
    }
    EXPECT_EQ(Differing(frame, first), 0u);
    EXPECT_EQ(stats.triangles, firstStats.triangles);
    EXPECT_EQ(stats.pixels, firstStats.pixels);
  }
}

// A display copy (with its clear) sent right after the draws, so that its lines are made as the
// step after the pass over the tiles, by the same threads: it copies the finished frame, the same
// at every thread count, and the frame buffer is cleared after it. The tiles of the top rows, which
// the copy reads first, have the least to draw, so they are drawn last.
TEST_F(Threads, ADisplayCopyRightAfterTheDrawsCopiesTheFinishedFrame) {
  std::vector<u32> first;
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    SetUp();
    PLGXSetRasterThreads(threads);
    ScreenProjection();
    PositionsAndColoursDirect();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetDispCopySrc(0, 0, kW, kH);
    GXSetDispCopyDst(kW, kH);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyClear({200, 100, 50, 80}, 0x123456);
    for (int layer = 0; layer < 30; ++layer)
      Rect((f32)(layer % 7), layer < 6 ? 0.0f : 64.0f, (f32)(kW - layer % 5), (f32)kH,
           {(u8)(40 * layer), (u8)(255 - 7 * layer), (u8)(90 + 5 * layer), 120}, 0.01f * (f32)layer);
    Aligned xfb((size_t)kW * kH * 2);
    GXCopyDisp(xfb.data, GX_TRUE);
    GXDrawDone();
    std::vector<u32> frame;
    for (size_t i = 0; i + 3 < (size_t)kW * kH * 2; i += 4) frame.push_back(Rd(xfb.data + i));
    EXPECT_EQ(Depth(kW / 2, kH / 2), 0x123456u);
    if (first.empty()) {
      first = frame;
      EXPECT_NE(frame[(size_t)kW / 4], frame[(size_t)kW / 2 * (kH - 1)]);
      continue;
    }
    EXPECT_EQ(Differing(frame, first), 0u);
  }
}

}  // namespace
