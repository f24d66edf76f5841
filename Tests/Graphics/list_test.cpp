// Display lists: recorded by GX and built by GD run the same as immediate calls; malformed lists
// are refused where they go wrong; draw syncs, the write-gather pipe and its redirection.
#include <functional>

#include <string.h>

#include "gxtest.h"
#include "sdk/gd.h"
#include "sdk/gxregs.h"

using namespace gxtest;

namespace {

class Lists : public GX {
 protected:
  std::vector<u32> Grab(int w, int h) {
    std::vector<u32> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // State and draws of a small scene: blending, depth, a texture, a fan and a strip.
  void Scene(u8* texels) {
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXTexObj obj;
    GXInitTexObj(&obj, texels, 8, 8, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    ColorTexFormat(true);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 5);
    const f32 fan[5][2] = {{32, 32}, {2, 2}, {62, 4}, {60, 60}, {4, 58}};
    for (int i = 0; i < 5; ++i) {
      GXPosition3f32(fan[i][0], fan[i][1], 0.5f);
      GXColor4u8((u8)(50 * i), 200, (u8)(255 - 40 * i), 255);
      GXTexCoord2f32(fan[i][0] / 16, fan[i][1] / 16);
    }
    GXEnd();
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    const f32 strip[4][3] = {{10, 40, 0.2f}, {50, 36, 0.7f}, {14, 63, 0.2f}, {58, 50, 0.7f}};
    for (auto& v : strip) {
      GXPosition3f32(v[0], v[1], v[2]);
      GXColor4u8(255, 0, 0, 128);
      GXTexCoord2f32(0, 0);
    }
    GXEnd();
  }
};

void FillTexels(Aligned& t) {
  for (int i = 0; i < 128; ++i) t.data[i] = (u8)(i * 37 + 11);
}

TEST_F(Lists, RecordedListDrawsWhatImmediateCallsDraw) {
  Aligned tex(128);
  FillTexels(tex);
  Scene(tex.data);
  std::vector<u32> immediate = Grab(64, 64);

  SetUp();
  Aligned list(64 * 1024);
  GXBeginDisplayList(list.data, 64 * 1024);
  Scene(tex.data);
  u32 size = GXEndDisplayList();
  ASSERT_GT(size, 0u);
  EXPECT_EQ(size % 32, 0u);
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u) << "recording draws nothing";
  SetUp();
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(Grab(64, 64), immediate);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.errors, 0u);
}

TEST_F(Lists, OverflowingListReturnsZero) {
  Aligned list(64);
  GXBeginDisplayList(list.data, 64);
  for (int i = 0; i < 40; ++i) GXSetCullMode(GX_CULL_NONE);
  EXPECT_EQ(GXEndDisplayList(), 0u);
}

// Builds, with GD, a list that sets colour-only drawing and draws an indexed quad.
u32 BuildIndexedQuad(u8* mem, u32 size, u32* patchAt) {
  GDLObj dl;
  GDInitGDLObj(&dl, mem, size);
  GDSetCurrent(&dl);
  GDWriteCPCmd(GX_CP_VCD_LO, (u32)GX_INDEX16 << 9 | (u32)GX_INDEX8 << 13);
  GDWriteCPCmd(GX_CP_VCD_HI, (u32)GX_DIRECT);  // texture coordinate 0 direct
  // Vertex format 3: positions XYZ float, colour RGBA8, texture coordinates ST float.
  GDWriteCPCmd(GX_CP_VAT_A + 3, 1u | (GX_F32 << 1) | (1u << 13) | (GX_RGBA8 << 14) | (1u << 21) | (GX_F32 << 22));
  GDWriteXFCmd(GX_XF_NUM_TEXGENS, 1);
  GDWriteBPCmd((u32)(GX_BP_TEV_COLOR) << 24 | 0x08FFF8u);  // d = TEXC: colour from the texture
  *patchAt = GDGetCurrOffset() + 2;
  GDWriteBPCmd((u32)GX_BP_TX_IMAGE3 << 24 | 0x000001u);  // patched below
  GDWrite_u8(GX_QUADS | 3);
  GDWrite_u16(4);
  const f32 st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    GDWrite_u16((u16)i);
    GDWrite_u8(0);
    GDWrite_f32(st[i][0]);
    GDWrite_f32(st[i][1]);
  }
  GDPadCurr32();
  EXPECT_FALSE(GDOverflowed());
  u32 n = GDGetCurrOffset();
  GDSetCurrent(nullptr);
  return n;
}

TEST_F(Lists, GDListWithAPatchedTextureAddress) {
  const f32 pos[4][3] = {{4, 4, 0.5f}, {12, 4, 0.5f}, {12, 12, 0.5f}, {4, 12, 0.5f}};
  const u8 col[1][4] = {{255, 255, 255, 255}};
  GXSetArray(GX_VA_POS, pos, 12);
  GXSetArray(GX_VA_CLR0, col, 4);
  // A one-colour I8 texture of 8 x 4 texels of 77.
  Aligned tex(32);
  memset(tex.data, 77, 32);
  GXTexObj obj;
  GXInitTexObj(&obj, tex.data, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);

  Aligned list(512);
  u32 patchAt = 0;
  u32 size = BuildIndexedQuad(list.data, 512, &patchAt);
  // Patch the image address as the actor loader does: move to the value and write the address.
  GDLObj dl;
  GDInitGDLObj(&dl, list.data, size);
  GDSetCurrent(&dl);
  GDSetCurrOffset(patchAt);
  GDPatchTexImgPtr(tex.data);
  GDSetCurrent(nullptr);
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(Pixel(8, 8), ARGB(255, 77, 77, 77));
  EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.errors, 0u);
}

TEST_F(Lists, MalformedListsAreRefusedWhereTheyGoWrong) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  } cases[] = {
      {"unknown command", {0x61, 0x43, 0, 0, 0, 0x05, 0, 0}},
      {"register load cut short", {0x61, 0x43, 0}},
      {"transform load longer than the list", {0x10, 0x00, 0x40, 0x10, 0x00, 0, 0, 0, 0}},
      {"primitive with more vertices than bytes", {0x90, 0x00, 0x03, 0x00, 0x00}},
      {"list calling a list", {0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}},
      {"indexed load from no array", {0x38, 0x00, 0x05, 0xF6, 0x00}},
      {"unknown primitive", {0xC0, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    SetUp();
    Aligned list(64);
    memcpy(list.data, c.bytes.data(), c.bytes.size());
    GXCallDisplayList(list.data, (u32)c.bytes.size());
    PLGXStats st;
    PLGXGetStats(&st);
    EXPECT_GE(st.errors, 1u) << c.name;
    // Drawing goes on afterwards.
    Rect(0, 0, 2, 2, {255, 255, 255, 255});
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu) << c.name;
  }
}

TEST_F(Lists, ListAtUnmappedMemoryIsRefused) {
  GXCallDisplayList((const void*)UnmappedAddress(), 64);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.errors, 1u);
}

TEST_F(Lists, DrawSyncTokensRetireInOrder) {
  for (u16 t : {1, 2, 0xFFFF}) {
    GXSetDrawSync(t);
    EXPECT_EQ(GXReadDrawSync(), t);
  }
  // A token inside a list is reached when the list runs.
  Aligned list(64);
  GXBeginDisplayList(list.data, 64);
  GXSetDrawSync(42);
  u32 size = GXEndDisplayList();
  EXPECT_EQ(GXReadDrawSync(), 0xFFFF);
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(GXReadDrawSync(), 42);
  GXDrawDone();
  GXBool readIdle, cmdIdle;
  GXGetGPStatus(nullptr, nullptr, &readIdle, &cmdIdle, nullptr);
  EXPECT_TRUE(readIdle && cmdIdle);
}

std::vector<u16> gTokensSeen;
void NoteToken(u16 token) { gTokensSeen.push_back(token); }

TEST_F(Lists, DrawSyncCallbackRunsWhenTheTokenIsReached) {
  gTokensSeen.clear();
  GXSetDrawSyncCallback(NoteToken);
  Aligned list(64);
  GXBeginDisplayList(list.data, 64);
  GXSetDrawSync(7);
  u32 size = GXEndDisplayList();
  EXPECT_TRUE(gTokensSeen.empty()) << "recording reaches no token";
  GXSetDrawSync(3);
  GXCallDisplayList(list.data, size);
  EXPECT_EQ(gTokensSeen, (std::vector<u16>{3, 7}));
  GXSetDrawSyncCallback(nullptr);
}

TEST_F(Lists, PrimitiveWithTheWrongVertexCountIsDropped) {
  // Two vertices too few or one too many: the primitive is refused, and what follows is not
  // read as its vertices.
  struct Case {
    const char* name;
    int announced, sent;
    bool recorded;
  } cases[] = {
      {"too few", 4, 2, false},
      {"too many", 4, 5, false},
      {"too few in a list", 4, 2, true},
  };
  for (const Case& c : cases) {
    SetUp();
    Aligned list(1024);
    if (c.recorded) GXBeginDisplayList(list.data, 1024);
    GXBegin(GX_QUADS, GX_VTXFMT0, (u16)c.announced);
    for (int i = 0; i < c.sent; ++i) {
      GXPosition3f32((f32)(i & 1) * 8, (f32)(i >> 1) * 8, 0.5f);
      GXColor4u8(0, 0, 255, 255);
    }
    GXEnd();
    Rect(0, 0, 2, 2, {255, 255, 255, 255});
    if (c.recorded) GXCallDisplayList(list.data, GXEndDisplayList());
    PLGXStats st;
    PLGXGetStats(&st);
    EXPECT_EQ(st.errors, 1u) << c.name;
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u) << c.name << ": nothing of the dropped primitive";
  }
}

TEST_F(Lists, WriteGatherPipe) {
  // The hang metric's raw writes are accepted and leave drawing alone.
  GXWGFifo.u8 = GX_CMD_LOAD_BP;
  GXWGFifo.u32 = 0x2402C004;
  GXWGFifo.u8 = GX_CMD_LOAD_BP;
  GXWGFifo.u32 = 0x23000020;
  GXWGFifo.u8 = GX_CMD_LOAD_XF;
  GXWGFifo.u16 = 0;
  GXWGFifo.u16 = 0x1006;
  GXWGFifo.u32 = 0x00084400;
  // A raw register write takes effect: colour updates off.
  GXWGFifo.u8 = GX_CMD_LOAD_BP;
  GXWGFifo.u32 = (u32)GX_BP_CMODE0 << 24 | 0x10;
  Rect(0, 0, 2, 2, {255, 255, 255, 255});
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0u);
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_EQ(st.errors, 0u);

  // Redirected, the pipe writes host-order values to memory.
  f32 out[4] = {};
  GXRedirectWriteGatherPipe(out);
  GXWGFifo.f32 = 1.5f;
  GXPosition3f32(2, 3, 4);
  GXRestoreWriteGatherPipe();
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[3], 4.0f);
}

TEST_F(Lists, LockedCacheLoadsCopyAtOnce) {
  // The loads the skinning streams through: the data is in the locked cache as soon as the call
  // returns, and waiting on the queue returns at once.
  u8* lc = (u8*)LCGetBase();
  ASSERT_NE(lc, nullptr);
  alignas(32) u8 src[256];
  for (int i = 0; i < 256; ++i) src[i] = (u8)(i * 7);
  EXPECT_EQ(LCLoadData(lc + 8192, src, sizeof src), 1u);
  EXPECT_EQ(memcmp(lc + 8192, src, sizeof src), 0);
  LCQueueWait(0);
  EXPECT_EQ(memcmp(lc + 8192, src, sizeof src), 0);
}

}  // namespace

namespace {

alignas(32) u8 gStaticTexels[32];

TEST(Addresses, DirectWhereTheyFitHandlesElsewhere) {
  // Memory of the program itself lies low: its address travels as itself.
  EXPECT_EQ(PLGXEncodeAddress24(gStaticTexels), (u32)((uintptr_t)gStaticTexels >> 5));
  EXPECT_EQ(PLGXEncodeAddress32(gStaticTexels), (u32)(uintptr_t)gStaticTexels);
  EXPECT_EQ(PLGXResolveAddress24(PLGXEncodeAddress24(gStaticTexels)), gStaticTexels);
  // An address that is not 32-byte aligned, or does not fit, travels as a handle.
  u8* odd = gStaticTexels + 4;
  u32 h = PLGXEncodeAddress24(odd);
  EXPECT_GE(h, 0xF00000u);
  EXPECT_EQ(PLGXResolveAddress24(h), odd);
  EXPECT_EQ(PLGXEncodeAddress24(odd), h) << "the same memory keeps its handle";
  std::vector<u8> host(64);
  EXPECT_EQ(PLGXResolveAddress32(PLGXEncodeAddress32(host.data())), host.data());
  EXPECT_EQ(PLGXResolveAddress24(0), nullptr);
  EXPECT_EQ(PLGXResolveAddress24(0xFFFFFF), nullptr) << "an unknown handle";
}

}  // namespace
