// The transform unit: lighting against hand-computed values, texture-coordinate generation,
// matrix indices per vertex, indexed arrays and indexed matrix loads.
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gxtest.h"

using namespace gxtest;

namespace {

// A perspective view with a 90 degree field of view, near 1 and far 100.
void Perspective() {
  // Dividing by w = -z turns view depth into -1 at the near plane and 0 at the far one: for z =
  // -1, (1 - 100) / 99 / 1 = -1; for z = -100, (100 - 100) / 99 / 100 = 0.
  const f32 n = 1, f = 100;
  const f32 p[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
  GXSetProjection(p, GX_PERSPECTIVE);
}

// Lights one quad at the screen centre through channel 0 and reads the result back as a single
// pixel. Black ambient and white material make that pixel the plain sum of the lights until a test
// changes them.
class Lighting : public GX {
 protected:
  void SetUp() override {
    GX::SetUp();
    Perspective();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetChanAmbColor(GX_COLOR0A0, {0, 0, 0, 0});
    GXSetChanMatColor(GX_COLOR0A0, {255, 255, 255, 255});
  }

 public:
  // A small quad at view depth 10 over the centre of the screen, every vertex with this normal.
  void Quad(f32 nx, f32 ny, f32 nz, GXColor c = {255, 255, 255, 255}) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // At depth 10 the corners project to 0.05 / 10 = 0.005 either side of the centre, so the
    // direction to a light hardly varies and the pixel can be worked out for the one point (0, 0,
    // -10).
    const f32 s = 0.05f;
    const f32 xy[4][2] = {{-s, s}, {s, s}, {s, -s}, {-s, -s}};
    for (auto& v : xy) {
      GXPosition3f32(v[0], v[1], -10);
      GXNormal3f32(nx, ny, nz);
      GXColor4u8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
  }
  // Fills light slot 0. a holds the angle coefficients and k the distance ones: with c the cosine
  // off the light's direction and d the distance, the factor is (a0 + a1 c + a2 c^2) / (k0 + k1 d
  // + k2 d^2). A channel set to GX_AF_NONE ignores it.
  void Light(f32 px, f32 py, f32 pz, f32 dx, f32 dy, f32 dz, const f32 a[3], const f32 k[3], GXColor c) {
    GXLightObj lt;
    GXInitLightColor(&lt, c);
    GXInitLightPos(&lt, px, py, pz);
    GXInitLightDir(&lt, dx, dy, dz);
    GXInitLightAttn(&lt, a[0], a[1], a[2], k[0], k[1], k[2]);
    GXLoadLightObjImm(&lt, GX_LIGHT0);
  }
  u32 Centre() { return Pixel(kW / 2, kH / 2); }
};

const f32 kA1[3] = {1, 0, 0}, kK1[3] = {1, 0, 0};
const GXColor kWhite = {255, 255, 255, 255};

TEST_F(Lighting, HandComputedValues) {
  struct Case {
    const char* name;
    std::function<void(Lighting*)> run;
    u32 expected;  // 0xRRGGBB at the centre
  } cases[] = {
      {"diffuse 0.8 from a far light, white material: 0.8 x 255 = 204",
       [](Lighting* t) {
         // A light a million units out shines practically along the z axis, so N.L is the normal's
         // z, 0.8, and 204 is 0xCC.
         t->Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, kWhite);
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
         t->Quad(0.6f, 0, 0.8f);
       },
       0xCCCCCC},
      {"ambient 50 and a coloured light on material (200, 100, 255)",
       [](Lighting* t) {
         // The light's share is 255 x 0.8 = 204 red and 128 x 0.8 = 102.4 green. The results
         // settle at 199, 60 and 50, which are 0xC7, 0x3C and 0x32.
         t->Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, {255, 128, 0, 255});
         GXSetChanAmbColor(GX_COLOR0A0, {50, 50, 50, 255});
         GXSetChanMatColor(GX_COLOR0A0, {200, 100, 255, 255});
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
         t->Quad(0.6f, 0, 0.8f);
       },
       // r: 200 x (50 + 204) / 255 = 199.2; g: 100 x (50 + 102.4) / 255 = 59.8; b: 255 x 50 / 255.
       0xC73C32},
      {"point light 10 away with distance attenuation 0.25: 255 / 2.5",
       [](Lighting* t) {
         // The light sits at the eye and the quad 10 in front of it, so the divisor is 0 + 0.25 x
         // 10 = 2.5 and the full diffuse 255 becomes 102, 0x66.
         const f32 k[3] = {0, 0.25f, 0};
         t->Light(0, 0, 0, 0, 0, -1, kA1, k, kWhite);
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
         t->Quad(0, 0, 1);
       },
       0x666666},
      {"spot at 45 degrees with cos squared: diffuse 0.707 x 0.5",
       [](Lighting* t) {
         // From (0, 0, -10) the light lies along (10, 0, 10), so both the diffuse term and the
         // cosine off the light's axis are 0.707. The third angle coefficient squares the cosine
         // to 0.5: 255 x 0.707 x 0.5 = 90.2, 0x5A.
         const f32 a[3] = {0, 0, 1};
         t->Light(10, 0, 0, 0, 0, -1, a, kK1, kWhite);
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
         t->Quad(0, 0, 1);
       },
       0x5A5A5A},
      {"specular: (N.H)^2 / (0.5 + 0.5 (N.H)^2) with N.H 0.8",
       [](Lighting* t) {
         GXLightObj lt;
         GXInitLightColor(&lt, kWhite);
         // The half-angle vector comes from this call, so the light is built here and not through
         // Light. Direction (0, 0, -1) gives H = (0, 0, 1), N.H is 0.8, and 0.64 / (0.5 + 0.32) =
         // 0.78 of 255 is 199, 0xC7.
         GXInitSpecularDir(&lt, 0, 0, -1);
         GXInitLightAttn(&lt, 0, 0, 1, 0.5f, 0, 0.5f);
         GXLoadLightObjImm(&lt, GX_LIGHT0);
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPEC);
         t->Quad(0.6f, 0, 0.8f);
       },
       0xC7C7C7},
      {"sign diffuse facing away takes away the ambient",
       [](Lighting* t) {
         t->Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, kWhite);
         // The light adds 255 x -1 to the ambient 128; the sum of -127 is held at zero.
         GXSetChanAmbColor(GX_COLOR0A0, {128, 128, 128, 255});
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_SIGN, GX_AF_NONE);
         t->Quad(0, 0, -1);
       },
       0x000000},
      {"clamp diffuse facing away keeps the ambient",
       [](Lighting* t) {
         t->Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, kWhite);
         GXSetChanAmbColor(GX_COLOR0A0, {128, 128, 128, 255});
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
         t->Quad(0, 0, -1);
       },
       0x808080},
      {"ambient from the vertex, no lights",
       [](Lighting* t) {
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
         t->Quad(0, 0, 1, {100, 20, 0, 255});
       },
       0x641400},
      {"a light not in the mask does nothing",
       [](Lighting* t) {
         t->Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, kWhite);
         GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT1, GX_DF_CLAMP, GX_AF_NONE);
         t->Quad(0, 0, 1);
       },
       0x000000},
      {"a disabled channel gives the vertex colour",
       [](Lighting* t) {
         GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
         t->Quad(0, 0, 1, {1, 2, 3, 255});
       },
       0x010203},
  };
  for (const Case& c : cases) {
    // Cases change the ambient, material and channel control, so each one starts again from the
    // fixture's state.
    SetUp();
    c.run(this);
    EXPECT_EQ(Centre() & 0xFFFFFF, c.expected) << c.name << " got " << std::hex << (Centre() & 0xFFFFFF);
  }
}

TEST_F(Lighting, AlphaChannelIsLitOnItsOwn) {
  // Alpha: light alpha 128 x diffuse 0.8 = 102.4; the colour channel stays unlit.
  Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, {255, 255, 255, 128});
  GXSetChanCtrl(GX_COLOR0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
  // The stage copies the rasterised alpha into red, green and blue, where the test can read it:
  // 102 shows as 0x666666. The vertex alpha of 7 plays no part, as the alpha's material comes from
  // the register.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASA);
  Quad(0.6f, 0, 0.8f, {7, 7, 7, 7});
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x666666u);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  Quad(0.6f, 0, 0.8f, {7, 7, 7, 7});
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x070707u);
}

TEST_F(Lighting, AlphaWeighsTheSameLightByItsOwnFunction) {
  // One light behind the surface: the colour clamps its diffuse term to nothing and keeps the
  // ambient, the alpha takes the light whole (no diffuse function).
  Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, {255, 255, 255, 128});
  // Ambient alpha is 0, so the alpha result of 128 can come only from the light, while the
  // colour's 64 can come only from the ambient.
  GXSetChanAmbColor(GX_COLOR0A0, {64, 64, 64, 0});
  GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
  GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_NONE);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  Quad(0, 0, -1);
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x404040u);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASA);
  Quad(0, 0, -1);
  EXPECT_EQ(Centre() & 0xFFFFFF, 0x808080u);
}

TEST_F(Lighting, ByteNormalsHaveSixFractionBits) {
  // Vertex format 1 carries normals as signed bytes: 32 is 0.5, so a light straight on gives half.
  const s8 nrm[1][3] = {{0, 0, 32}};
  struct Case {
    const char* name;
    GXAttrType kind;
  } cases[] = {{"direct", GX_DIRECT}, {"indexed, stride 3", GX_INDEX16}};
  for (const Case& c : cases) {
    SetUp();
    // The normal is used at the length it has: (0, 0, 32 / 64) gives N.L = 0.5, and 255 x 0.5 =
    // 127.5 shows as 0x80.
    Light(0, 0, 1e6f, 0, 0, -1, kA1, kK1, kWhite);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetVtxDesc(GX_VA_NRM, c.kind);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_NRM, nrm, 3);
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    const f32 s = 0.05f;
    const f32 xy[4][2] = {{-s, s}, {s, s}, {s, -s}, {-s, -s}};
    for (auto& v : xy) {
      GXPosition3f32(v[0], v[1], -10);
      if (c.kind == GX_DIRECT) GXNormal3s8(0, 0, 32);
      else GXNormal1x16(0);
      GXColor4u8(255, 255, 255, 255);
    }
    GXEnd();
    EXPECT_EQ(Centre() & 0xFFFFFF, 0x808080u) << c.name;
  }
}

// A 2 x 2 RGBA8 texture: red, green / blue, white.
void Load2x2(gxtest::Aligned& img) {
  const u8 px[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    // RGBA8 is stored in 4 x 4 tiles of 64 bytes, alpha-red pairs in the first 32 and green-blue
    // pairs in the last 32, so even a 2 x 2 image takes a whole tile. Texel 2 (second row, first
    // column) has idx 4: bytes 8, 9 and 40, 41.
    int idx = (i >> 1) * 4 + (i & 1);
    img.data[2 * idx] = px[i][3];
    img.data[2 * idx + 1] = px[i][0];
    img.data[32 + 2 * idx] = px[i][1];
    img.data[32 + 2 * idx + 1] = px[i][2];
  }
  GXTexObj obj;
  GXInitTexObj(&obj, img.data, 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
}

// Makes generated coordinates visible as colours: GX_REPLACE passes the texel through without the
// vertex colour, so a pixel tells which quarter of the texture its coordinate fell in.
class TexGen : public GX {
 protected:
  void SetUp() override {
    GX::SetUp();
    GXSetNumTexGens(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    Load2x2(img_);
  }
  // The 8 x 8 square at the origin must show the texture's four texels as 4 x 4 blocks.
  void ExpectQuadrants(const char* name) {
    EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0xFF0000u) << name;
    EXPECT_EQ(Pixel(6, 1) & 0xFFFFFF, 0x00FF00u) << name;
    EXPECT_EQ(Pixel(1, 6) & 0xFFFFFF, 0x0000FFu) << name;
    EXPECT_EQ(Pixel(6, 6) & 0xFFFFFF, 0xFFFFFFu) << name;
  }
  gxtest::Aligned img_{64};
};

TEST_F(TexGen, CoordinatesFromPositionsThroughAMatrix) {
  struct Case {
    const char* name;
    GXTexGenType type;
    f32 m[3][4];
  } cases[] = {
      {"2x4: s = x / 8, t = y / 8", GX_TG_MTX2x4, {{0.125f, 0, 0, 0}, {0, 0.125f, 0, 0}, {0, 0, 0, 0}}},
      {"3x4 with q = 2: s = (x / 4) / 2", GX_TG_MTX3x4, {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0, 2}}},
  };
  for (const Case& c : cases) {
    SetUp();
    // The load size goes with the generator type: two rows for 2x4, three for 3x4, whose third row
    // gives q. At pixel centre 6.5 both cases reach s = 0.8125, as 6.5 / 8 and as 6.5 / 4 / 2.
    GXLoadTexMtxImm(c.m, GX_TEXMTX3, c.type == GX_TG_MTX2x4 ? GX_MTX2x4 : GX_MTX3x4);
    GXSetTexCoordGen(GX_TEXCOORD0, c.type, GX_TG_POS, GX_TEXMTX3);
    Rect(0, 0, 8, 8, {255, 255, 255, 255});
    ExpectQuadrants(c.name);
  }
}

TEST_F(TexGen, PostMatrixAfterTheTextureMatrix) {
  // The texture coordinates 0..2 are halved by the post matrix.
  ColorTexFormat(true);
  const f32 post[3][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}};
  GXLoadTexMtxImm(post, GX_PTTEXMTX2, GX_MTX3x4);
  // The input passes through the identity, skips normalisation and then meets the post matrix: at
  // pixel centre 6.5, s is 1.625 and becomes 0.8125, in the right-hand texel. The post matrix's
  // third row keeps q at 1.
  GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTTEXMTX2);
  TexRect(0, 0, 8, 8, {255, 255, 255, 255}, 2, 2);
  ExpectQuadrants("post matrix");
}

TEST_F(TexGen, TextureMatrixIndexPerVertex) {
  // Two texture matrices; the vertex picks the one that shows the square whole.
  ColorTexFormat(true);
  GXSetVtxDesc(GX_VA_TEX0MTXIDX, GX_DIRECT);
  const f32 zero[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  const f32 id[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  GXLoadTexMtxImm(zero, GX_TEXMTX0, GX_MTX2x4);
  GXLoadTexMtxImm(id, GX_TEXMTX5, GX_MTX2x4);
  // The generator names the zero matrix, which would put every pixel on texel (0, 0). The four
  // colours appear only if the index in the vertex wins over it.
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const f32 xs[4] = {0, 8, 8, 0}, ys[4] = {0, 0, 8, 8}, ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    GXMatrixIndex1u8(GX_TEXMTX5);
    GXPosition3f32(xs[i], ys[i], 0.5f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(ss[i], ts[i]);
  }
  GXEnd();
  ExpectQuadrants("matrix index");
}

TEST_F(TexGen, MatrixCacheEntriesLoadedByIndex) {
  // Entries of 132 bytes (position 3 x 4, normal 3 x 3, texture 3 x 4 at 0, 48 and 84), read by the
  // indexed loads into position slot 3 and texture slot 33: entry 1 moves the square 20 to the right
  // and maps its coordinates whole; entry 0 would show one texel.
  struct Entry {
    f32 pos[3][4];
    f32 nrm[3][3];
    f32 tex[3][4];
  };
  static_assert(sizeof(Entry) == 132, "a cache entry");
  alignas(32) static Entry cache[2];
  memset(cache, 0, sizeof cache);
  for (int i = 0; i < 2; ++i)
    for (int r = 0; r < 3; ++r) cache[i].pos[r][r] = cache[i].nrm[r][r] = 1;
  cache[1].pos[0][3] = 20;
  for (int r = 0; r < 3; ++r) cache[1].tex[r][r] = 1;
  // With its s and t rows zero and q = 1, entry 0 turns every coordinate into (0, 0), a plain red
  // square if it were picked.
  cache[0].tex[2][3] = 1;
  ColorTexFormat(true);
  GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0MTXIDX, GX_DIRECT);
  GXSetArray(GX_POS_MTX_ARRAY, cache, 132);
  GXSetArray(GX_NRM_MTX_ARRAY, (u8*)cache + 48, 132);
  // An indexed load reads at base plus index times stride: entry 1's texture matrix starts 84 +
  // 132 = 216 bytes into the cache.
  GXSetArray(GX_TEX_MTX_ARRAY, (u8*)cache + 84, 132);
  GXLoadPosMtxIndx(1, GX_PNMTX1);
  GXLoadNrmMtxIndx3x3(1, GX_PNMTX1);
  GXLoadTexMtxIndx(1, GX_TEXMTX1, GX_MTX3x4);
  GXLoadTexMtxIndx(0, GX_TEXMTX0, GX_MTX3x4);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_TEXMTX0);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const f32 xs[4] = {0, 8, 8, 0}, ys[4] = {0, 0, 8, 8}, ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    // The position-normal index goes first, then the texture matrix index. Both are single bytes,
    // so the reverse order would swap their meaning without any mismatch in size.
    GXMatrixIndex1u8(GX_PNMTX1);
    GXMatrixIndex1u8(GX_TEXMTX1);
    GXPosition3f32(xs[i], ys[i], 0.5f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(ss[i], ts[i]);
  }
  GXEnd();
  EXPECT_EQ(Pixel(21, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(26, 1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Pixel(21, 6) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(26, 6) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0u) << "nothing at the origin";
}

TEST_F(TexGen, ColourChannelAsCoordinates) {
  // s = red / 256, t = green / 256: (64, 192) falls in the bottom-left texel.
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY);
  // 64 / 256 = 0.25 is column 0 and 192 / 256 = 0.75 is row 1, the blue texel. The rectangle has
  // one colour throughout, so every pixel gets the same coordinate.
  Rect(0, 0, 4, 4, {64, 192, 0, 255});
  EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(TexGen, ACoordinateWithoutAGeneratorReadsAsZero) {
  // Stage 0 reads coordinate 2 while one generator runs: every pixel samples texel (0, 0), the same
  // in every run.
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY);
  // Generator 0 passes positions on, so coordinate 0 has left the first texel well before pixel 3.
  // Red at pixels 3 and 6 shows that coordinate 2 did not pick up its values.
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD2, GX_TEXMAP0, GX_COLOR0A0);
  Rect(0, 0, 8, 8, {9, 9, 9, 255});
  for (int y = 0; y < 8; y += 3)
    for (int x = 0; x < 8; x += 3) EXPECT_EQ(Pixel(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
}

class Arrays : public GX {};

TEST_F(Arrays, IndexedPositionsColoursAndMatrices) {
  // Positions and colours from host arrays by index; the position matrix from an array too.
  const f32 pos[4][3] = {{0, 0, 0.5f}, {6, 0, 0.5f}, {6, 6, 0.5f}, {0, 6, 0.5f}};
  const u8 col[2][4] = {{10, 20, 30, 255}, {200, 150, 100, 255}};
  const f32 mtx[3][4] = {{1, 0, 0, 20}, {0, 1, 0, 10}, {0, 0, 1, 0}};
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
  GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
  GXSetArray(GX_VA_POS, pos, 12);
  GXSetArray(GX_VA_CLR0, col, 4);
  GXSetArray(GX_POS_MTX_ARRAY, mtx, 48);
  GXLoadPosMtxIndx(0, GX_PNMTX2);
  // The load only fills slot PNMTX2; this call puts it in use, since the vertices carry no matrix
  // index.
  GXSetCurrentMtx(GX_PNMTX2);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  for (u16 i = 0; i < 4; ++i) {
    GXPosition1x16(i);
    GXColor1x8(1);
  }
  GXEnd();
  // The square 0..6 moves by (20, 10) to x 20..26 and y 10..16, so this pixel is inside; colour
  // entry 1, (200, 150, 100), is 0xC89664.
  EXPECT_EQ(Pixel(22, 12) & 0xFFFFFF, 0xC89664u);
  EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0u) << "the matrix moved it";
}

TEST_F(Arrays, PositionMatrixIndexPerVertex) {
  const f32 moved[3][4] = {{1, 0, 0, 30}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  GXLoadPosMtxImm(moved, GX_PNMTX4);
  GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const f32 xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 4, 4};
  for (int i = 0; i < 4; ++i) {
    GXMatrixIndex1u8(GX_PNMTX4);
    GXPosition3f32(xs[i], ys[i], 0.5f);
    GXColor4u8(9, 9, 9, 255);
  }
  GXEnd();
  EXPECT_EQ(Pixel(32, 2) & 0xFFFFFF, 0x090909u);
  EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0u);
}

TEST_F(Arrays, FixedPointFormats) {
  // Positions as 16-bit integers with 4 fraction bits, colours as RGB565, normals unused.
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
  GXBegin(GX_QUADS, GX_VTXFMT7, 4);
  // Four fraction bits divide by 16: 160 is 10, 224 is 14, and the z of 8 is 0.5.
  const s16 xs[4] = {16 * 10, 16 * 14, 16 * 14, 16 * 10}, ys[4] = {0, 0, 16 * 4, 16 * 4};
  for (int i = 0; i < 4; ++i) {
    GXPosition3s16(xs[i], ys[i], 8);
    GXColor1u16(0xF800 | 0x07E0);  // red and green full
  }
  GXEnd();
  EXPECT_EQ(Pixel(11, 1) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(Pixel(9, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(14, 1) & 0xFFFFFF, 0u);
}

TEST_F(Arrays, IndexOutsideMemoryIsRefused) {
  const f32 pos[1][3] = {{0, 0, 0}};
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
  GXSetArray(GX_VA_POS, (const void*)UnmappedAddress(), 12);
  GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
  // Index 0xFFFF with stride 12 points 786420 bytes past an address that is itself unmapped. The
  // fetch has to be turned away and counted in errors, as a plain read there would end the test
  // process.
  for (int i = 0; i < 3; ++i) GXPosition1x16(0xFFFF);
  GXEnd();
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_GE(st.errors, 1u);
  (void)pos;
}

// Vertices transformed four at a time against vertex by vertex (as with the general paths only):
// a table of lighting and coordinate-generation states, each drawing lit, textured triangles of
// differing positions, normals and colours, as a list (runs of four and a remainder), as a strip
// and as quads; every pixel's colour and depth must be the same. Some states are of those the transform
// takes vertex by vertex in any case, and one case gives the vertices their own matrices.
struct FourCase {
  // Becomes the last part of the test's name, so it must be unique and hold only characters a test
  // name allows.
  const char* name;
  // Runs after Draw's common state, so it may override whatever was set there.
  std::function<void()> state;
  bool ownMatrices;  // a position-normal matrix index in each vertex, changing within the runs
};

// Draw renders one fixed scene, with the general paths forced or not, and returns samples of
// colour and depth for the test to compare.
class FourAtOnce : public GX, public ::testing::WithParamInterface<FourCase> {
 protected:
  std::vector<u32> Draw(bool general) {
    SetUp();
    const f32 n = 1, f = 100;
    const f32 p[4][4] = {{1.2f, 0, 0.1f, 0}, {0, 1.4f, -0.1f, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(p, GX_PERSPECTIVE);
    const f32 m0[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const f32 m1[3][4] = {{0.9f, 0.2f, 0, 0.3f}, {-0.2f, 0.9f, 0.1f, -0.2f}, {0, -0.1f, 1.1f, 0.4f}};
    GXLoadPosMtxImm(m0, GX_PNMTX0);
    GXLoadNrmMtxImm(m0, GX_PNMTX0);
    GXLoadPosMtxImm(m1, GX_PNMTX1);
    GXLoadNrmMtxImm(m1, GX_PNMTX1);
    // The third row depends on the input, so the 3x4 cases divide by a q that differs from vertex
    // to vertex.
    const f32 t[3][4] = {{2.0f, 0.3f, 0.1f, 0.2f}, {-0.4f, 1.7f, 0.2f, -0.1f}, {0.1f, 0.1f, 0.9f, 1.0f}};
    GXLoadTexMtxImm(t, GX_TEXMTX0, GX_MTX3x4);
    GXLoadTexMtxImm(t, GX_PTTEXMTX0, GX_MTX3x4);
    const f32 lights[2][6] = {{3, 4, 2, 0.3f, 0.4f, -0.8f}, {-5, 1, -1, -0.6f, 0, -0.8f}};
    const GXColor colours[2] = {{250, 200, 90, 180}, {60, 120, 240, 90}};
    for (int i = 0; i < 2; ++i) {
      GXLightObj lt;
      GXInitLightColor(&lt, colours[i]);
      GXInitLightPos(&lt, lights[i][0], lights[i][1], lights[i][2]);
      GXInitLightDir(&lt, lights[i][3], lights[i][4], lights[i][5]);
      GXInitLightAttn(&lt, 0.5f, 0.3f, 0.1f, 1.0f, 0.05f, 0.01f);
      GXLoadLightObjImm(&lt, i == 0 ? GX_LIGHT0 : GX_LIGHT1);
    }
    GXSetChanAmbColor(GX_COLOR0A0, {40, 50, 60, 70});
    GXSetChanMatColor(GX_COLOR0A0, {230, 210, 190, 200});
    GXSetChanAmbColor(GX_COLOR1A1, {20, 90, 30, 10});
    GXSetChanMatColor(GX_COLOR1A1, {140, 250, 160, 240});
    Texture(64);

    GXClearVtxDesc();
    // Layout and stream must agree: the vertex lambda sends an index under this same condition.
    if (GetParam().ownMatrices) GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR1, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);

    // Both channels reach the colour: the texture times colour 0, plus colour 1; the alpha blends
    // with the background.
    GXSetNumChans(2);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_RASC, GX_CC_HALF, GX_CC_CPREV);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_RASA, GX_CA_APREV, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GetParam().state();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Blending and depth writes make a pixel depend on source alpha and on the order of the
    // triangles, so a wrong alpha or a reordered primitive can show in the samples.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);

    PLGXSetRasterGeneral(general ? 1 : 0);
    // The same seed in every call gives the same vertices. All of them draw from this one stream,
    // so a value taken in only one of the modes would change every later vertex.
    Lcg r{7};
    auto vertex = [&](int i) {
      // (i * 7 / 3) % 2 flips every three vertices: 0, 0, 0, 1, 1, 1, 0. A triangle of the list
      // keeps one matrix, but a run of four such as vertices 0 to 3 mixes both.
      if (GetParam().ownMatrices) GXMatrixIndex1x8((i * 7 / 3) % 2 ? GX_PNMTX1 : GX_PNMTX0);
      const f32 z = -3.0f - 4.0f * r.Unit();
      // Scaling by -z cancels the perspective divide: under the identity matrix x ends between
      // -1.06 and 0.86 and y between -0.88 and 1.08, so some vertices can fall just outside the
      // view.
      GXPosition3f32((r.Unit() * 1.6f - 0.8f) * -z, (r.Unit() * 1.4f - 0.7f) * -z, z);
      GXNormal3f32(r.Unit() - 0.5f, r.Unit() - 0.5f, r.Unit());
      GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
      GXColor4u8((u8)r.Next(), (u8)r.Next(), (u8)r.Next(), (u8)r.Next());
      GXTexCoord2f32(r.Unit() * 3, r.Unit() * 3);
    };
    // 69 vertices make 17 runs of four and one over. The strip's 27 make six and three over, and
    // the 52 of the quads divide evenly.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3 * 23);
    for (int i = 0; i < 3 * 23; ++i) vertex(i);
    GXEnd();
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 27);
    for (int i = 0; i < 27; ++i) vertex(i);
    GXEnd();
    // Quads are transformed in two parts, their positions first.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4 * 13);
    for (int i = 0; i < 4 * 13; ++i) vertex(i);
    GXEnd();
    GXDrawDone();
    // Set back only after GXDrawDone, when the draws are finished, so the choice holds for all of
    // them and does not reach other tests.
    PLGXSetRasterGeneral(0);
    std::vector<u32> out;
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) {
        // Colour and depth alternate in the result, and the test walks it in steps of two. Every
        // second pixel in both directions is sampled.
        out.push_back(Pixel(x, y));
        out.push_back(Depth(x, y));
      }
    return out;
  }

  struct Lcg {
    u32 s;
    u32 Next() { return s = s * 1664525u + 1013904223u; }
    // The top 24 bits fit a float exactly, so the result is a multiple of 1 / 16777216 from 0 up
    // to but not including 1, with no rounding up to 1.
    f32 Unit() { return (f32)(Next() >> 8) / 16777216.0f; }
  };

  void Texture(int size) {
    // Replacing the buffer frees the one before, whose Draw ended in GXDrawDone. Held in a member,
    // the new one lasts while the texture is sampled.
    tex_ = std::make_unique<Aligned>((size_t)size * size * 4);
    Lcg r{5};
    for (int i = 0; i < size * size * 4; ++i) tex_->data[i] = (u8)(r.Next() >> 24);
    GXTexObj obj;
    GXInitTexObj(&obj, tex_->data, (u16)size, (u16)size, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
  }

  std::unique_ptr<Aligned> tex_;
};

TEST_P(FourAtOnce, SameFramesAsVertexByVertex) {
  const std::vector<u32> one = Draw(true);
  // At one rasteriser thread and at several (where the triangles are gathered for the tiles).
  const int saved = PLGXRasterThreads();
  for (int threads : {1, 4}) {
    PLGXSetRasterThreads(threads);
    const std::vector<u32> four = Draw(false);
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < one.size(); i += 2) {
      differing += one[i] != four[i] || one[i + 1] != four[i + 1];
      // A depth of 0xFFFFFF is taken as background that no triangle touched.
      drawn += one[i + 1] != 0xFFFFFFu;
    }
    EXPECT_EQ(differing, 0u) << threads << " thread(s)";
    // The vector has two entries a sample, so a twentieth of its size is a tenth of the samples.
    // This keeps two equally empty frames from passing.
    EXPECT_GT(drawn, one.size() / 20) << "the triangles cover part of the frame";
  }
  // The thread count is a setting outside the fixture, so it is put back for later tests. EXPECT
  // checks do not leave the function, so a mismatch still gets here.
  PLGXSetRasterThreads(saved);
}

const FourCase kFourCases[] = {
    {"ClampedDiffuseOneLight",
     [] { GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE); }, false},
    {"OwnMatrices",
     [] { GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE); }, true},
    {"SignedDiffuseTwoLightsAmbientFromVertex",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0 | GX_LIGHT1, GX_DF_SIGN, GX_AF_NONE);
       GXSetChanCtrl(GX_COLOR1A1, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT1, GX_DF_NONE, GX_AF_NONE);
     },
     false},
    {"AlphaLitApart",
     [] {
       GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_NONE);
       GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_VTX, GX_SRC_VTX, GX_LIGHT1, GX_DF_SIGN, GX_AF_NONE);
       GXSetChanCtrl(GX_COLOR1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
       GXSetChanCtrl(GX_ALPHA1, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
     },
     false},
    {"UnlitChannels",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
       GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
     },
     false},
    {"OneChannel",
     [] {
       GXSetNumChans(1);
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT1, GX_DF_CLAMP, GX_AF_NONE);
       // With one channel generated, stage 1 must not ask for channel 1; it reads channel 0 a
       // second time.
       GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
     },
     false},
    {"CoordinatesFromPositions",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
       // Here q = 0.1 x + 0.1 y + 0.9 z + 1. With x within 0.8 and y within 0.7 of the depth, and
       // depth at least 3, q is at most 1 - 0.75 x 3 = -1.25, so the divide stays away from zero.
       GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
     },
     false},
    {"CoordinatesFromNormals",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
       GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_NRM, GX_TEXMTX0);
     },
     false},
    {"OrthographicProjection",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
       // w stays 1, and z from -3 to -7 becomes -0.4 to -0.8, inside the -1 to 0 depth range that
       // the perspective cases use.
       const f32 p[4][4] = {{0.12f, 0, 0, 0.1f}, {0, 0.14f, 0, -0.1f}, {0, 0, 0.1f, -0.1f}, {0, 0, 0, 1}};
       GXSetProjection(p, GX_ORTHOGRAPHIC);
     },
     false},
    // Vertex by vertex in any case.
    {"SpotLight",
     [] { GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT); }, false},
    {"NormalisedPostTransformed",
     [] {
       GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
       // GX_TRUE normalises the coordinate between the texture matrix and the post matrix.
       GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_TEXMTX0, GX_TRUE, GX_PTTEXMTX0);
     },
     false},
};

// The generator function ends each test's name with the case's own name, where the default would
// be its index in the table.
INSTANTIATE_TEST_SUITE_P(States, FourAtOnce, ::testing::ValuesIn(kFourCases),
                         [](const ::testing::TestParamInfo<FourCase>& info) { return std::string(info.param.name); });

}  // namespace
