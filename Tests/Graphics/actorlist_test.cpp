// What actor meshes ask of the graphics stand-in: display lists drawing 16-bit indexed vertices from
// arrays (positions of 12 bytes, normals of 3 signed bytes with 6 fraction bits, colours of 4 bytes,
// texture coordinates of 8), the 3 x 4 matrix loads and the current matrix, the vertex cache
// invalidation and the data-cache calls.
#include "gxtest.h"
#include "sdk/gd.h"
#include "sdk/os.h"

using namespace gxtest;

namespace {

class ActorLists : public GX {
 protected:
  void IndexedFormat() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  }
  // A quad of four indexed vertices as a strip, built with GD.
  u32 QuadList(u8* mem, u32 size) {
    GDLObj dl;
    GDInitGDLObj(&dl, mem, size);
    GDSetCurrent(&dl);
    GDWrite_u8((u8)((u32)GX_TRIANGLESTRIP | (u32)GX_VTXFMT1));
    GDWrite_u16(4);
    for (u16 i = 0; i < 4; ++i)
      for (int a = 0; a < 4; ++a) GDWrite_u16(i);
    GDPadCurr32();
    const u32 n = GDGetCurrOffset();
    GDSetCurrent(nullptr);
    return n;
  }
  f32 pos_[4][3] = {{10, 10, 0.5f}, {10, 30, 0.5f}, {30, 10, 0.5f}, {30, 30, 0.5f}};
  s8 nrm_[4][3] = {{0, 0, 32}, {0, 0, 32}, {0, 0, 32}, {0, 0, 32}};
  u8 clr_[4][4] = {{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}};
  f32 uv_[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
};

TEST_F(ActorLists, IndexedVerticesDrawFromTheirArrays) {
  IndexedFormat();
  GXSetArray(GX_VA_POS, pos_, 12);
  GXSetArray(GX_VA_NRM, nrm_, 3);
  GXSetArray(GX_VA_CLR0, clr_, 4);
  GXSetArray(GX_VA_TEX0, uv_, 8);
  Aligned list(256);
  const u32 size = QuadList(list.data, 256);
  DCStoreRange(list.data, size);
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(Pixel(20, 20), ARGB(255, 200, 100, 50));
  EXPECT_EQ(Pixel(35, 20), 0xFF000000u);
  // Arrays rewritten and the vertex cache dropped: the next call sees the new colours.
  for (auto& c : clr_) c[0] = 10;
  DCFlushRange(clr_, sizeof clr_);
  GXInvalidateVtxCache();
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(Pixel(20, 20), ARGB(255, 10, 100, 50));
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.errors, 0u);
}

TEST_F(ActorLists, ByteNormalsCarrySixFractionBits) {
  IndexedFormat();
  GXSetArray(GX_VA_POS, pos_, 12);
  GXSetArray(GX_VA_NRM, nrm_, 3);
  GXSetArray(GX_VA_CLR0, clr_, 4);
  GXSetArray(GX_VA_TEX0, uv_, 8);
  // A white light far along +z lights the quad by its normal alone.
  GXLightObj light;
  GXInitLightColor(&light, {255, 255, 255, 255});
  GXInitLightPos(&light, 20, 20, 1.0e6f);
  GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
  GXLoadLightObjImm(&light, GX_LIGHT0);
  GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
  GXSetChanAmbColor(GX_COLOR0A0, {0, 0, 0, 0});
  GXSetChanMatColor(GX_COLOR0A0, {255, 255, 255, 255});
  Aligned list(256);
  const u32 size = QuadList(list.data, 256);
  struct Case {
    s8 z;
    int want;
  } cases[] = {{64, 255}, {32, 128}};
  for (const Case& c : cases) {
    for (auto& n : nrm_) n[2] = c.z;
    GXInvalidateVtxCache();
    GXCallDisplayList(list.data, size);
    const int red = (int)((Pixel(20, 20) >> 16) & 255);
    EXPECT_NEAR(red, c.want, 2) << "normal z byte " << (int)c.z;
  }
}

TEST_F(ActorLists, PositionMatricesLoadInTheirThreeByFourForm) {
  ColorTexFormat(false);
  // Rows for column vectors: the translation is the fourth column.
  const f32 moved[3][4] = {{1, 0, 0, 100}, {0, 1, 0, 50}, {0, 0, 1, 0}};
  GXLoadPosMtxImm(moved, GX_PNMTX3);
  GXLoadNrmMtxImm(moved, GX_PNMTX3);
  GXSetCurrentMtx(GX_PNMTX3);
  Rect(0, 0, 10, 10, {0, 255, 0, 255});
  EXPECT_EQ(Pixel(105, 55), ARGB(255, 0, 255, 0));
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
  GXSetCurrentMtx(GX_PNMTX0);
  Rect(0, 0, 10, 10, {0, 0, 255, 255});
  EXPECT_EQ(Pixel(5, 5), ARGB(255, 0, 0, 255));
  DCInvalidateRange((void*)moved, sizeof moved);
}

}  // namespace
