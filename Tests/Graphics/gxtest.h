// Helpers of the graphics tests: a frame buffer set up for screen-pixel drawing, flat quads and
// triangles, and pixel reads.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "qfgolden.h"
#include "sdk/gx.h"
#include "sdk/gxhost.h"

namespace gxtest {

constexpr int kW = PL_GX_EFB_WIDTH;
constexpr int kH = PL_GX_EFB_HEIGHT;

/// An address of 4 MB that nothing is mapped at, below 2 GB, for the tests of reads and writes outside
/// memory: a fixed address may be covered by the host's heap as it grows. Reserved without access
/// for the whole run, so nothing else is placed there.
inline uintptr_t UnmappedAddress() {
  static const uintptr_t at = [] {
    void* p = mmap(nullptr, 4u << 20, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    return p == MAP_FAILED ? (uintptr_t)0x1C000000 : (uintptr_t)p;
  }();
  return at;
}

/// An orthographic projection for screen pixels of a w x h viewport: x right, y down, z 0..1
/// mapped to the depth range.
inline void ScreenProjection(int w = kW, int h = kH) {
  const f32 p[4][4] = {{2.0f / w, 0, 0, -1}, {0, -2.0f / h, 0, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
  GXSetProjection(p, GX_ORTHOGRAPHIC);
}

/// Vertex format 0: float positions, RGBA8 colour 0, float texture coordinate 0.
inline void ColorTexFormat(bool tex) {
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  if (tex) GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

/// A frame buffer cleared to black with depth at its farthest, drawing vertex colours unchanged.
class GX : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_.assign(0x40000, 0);
    GXInit(fifo_.data(), (u32)fifo_.size());
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    GXSetCullMode(GX_CULL_NONE);
    ScreenProjection();
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_ALWAYS, 0);
    ColorTexFormat(false);
    PLGXResetStats();
  }

  /// 0xAARRGGBB at (x, y).
  static u32 Pixel(int x, int y) {
    u32 c;
    GXPeekARGB((u16)x, (u16)y, &c);
    return c;
  }
  static u32 Depth(int x, int y) {
    u32 z;
    GXPeekZ((u16)x, (u16)y, &z);
    return z;
  }

  /// A rectangle of one colour at depth z (0..1) in screen pixels.
  static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, GXColor c, f32 z = 0.5f) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      GXPosition3f32(xs[i], ys[i], z);
      GXColor4u8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
  }

  /// A rectangle with texture coordinates 0..1 over it.
  static void TexRect(f32 x0, f32 y0, f32 x1, f32 y1, GXColor c, f32 s1 = 1, f32 t1 = 1, f32 z = 0.5f) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const f32 ss[4] = {0, s1, s1, 0}, ts[4] = {0, 0, t1, t1};
    for (int i = 0; i < 4; ++i) {
      GXPosition3f32(xs[i], ys[i], z);
      GXColor4u8(c.r, c.g, c.b, c.a);
      GXTexCoord2f32(ss[i], ts[i]);
    }
    GXEnd();
  }

  std::vector<u8> fifo_;
};

inline u32 ARGB(int a, int r, int g, int b) { return ((u32)a << 24) | ((u32)r << 16) | ((u32)g << 8) | (u32)b; }

/// Memory aligned to 32 bytes, as the console's images are.
struct Aligned {
  explicit Aligned(size_t n) : raw(n + 64, 0) {
    uintptr_t p = ((uintptr_t)raw.data() + 31) & ~(uintptr_t)31;
    data = (u8*)p;
  }
  std::vector<u8> raw;
  u8* data;
};

using qftest::Image;
using qftest::ReadPng;

}  // namespace gxtest
