// Texture formats decoded from known tiled images, palettes, wrap modes, filters and mipmaps.
#include <functional>

#include "gxtest.h"

using namespace gxtest;

namespace {

constexpr int kTex = 16;

u8 E3(u32 v) { return (u8)((v << 5) | (v << 2) | (v >> 1)); }
u8 E4(u32 v) { return (u8)(v * 17); }
u8 E5(u32 v) { return (u8)((v << 3) | (v >> 2)); }
u8 E6(u32 v) { return (u8)((v << 2) | (v >> 4)); }

struct Rgba {
  u8 r, g, b, a;
};

Rgba From565(u32 v) { return {E5(v >> 11), E6((v >> 5) & 63), E5(v & 31), 255}; }
Rgba From5A3(u32 v) {
  if (v & 0x8000) return {E5((v >> 10) & 31), E5((v >> 5) & 31), E5(v & 31), 255};
  return {E4((v >> 8) & 15), E4((v >> 4) & 15), E4(v & 15), E3((v >> 12) & 7)};
}

// Where texel (x, y) lies in a tiled image: byte offset of its tile, and its index inside.
struct TileAt {
  size_t tile;
  int index;
};
TileAt Locate(int x, int y, int width, int tw, int th, int tileBytes) {
  int tilesX = (width + tw - 1) / tw;
  return {((size_t)(y / th) * tilesX + x / tw) * tileBytes, (y % th) * tw + (x % tw)};
}

u32 Hash(u32 x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// A texture format case: fills a tiled image and says what each texel must read as.
struct FormatCase {
  const char* name;
  GXTexFmt fmt;
  int ci;  // 0, or 4 / 8 for palette formats
  GXTlutFmt tlutFmt;
  std::function<void(u8* img, std::vector<u16>* lut, Rgba* expect)> build;
};

void Build4(u8* img, int x, int y, u32 v) {
  TileAt t = Locate(x, y, kTex, 8, 8, 32);
  u8& b = img[t.tile + t.index / 2];
  b = (u8)((t.index & 1) ? ((b & 0xF0) | v) : ((b & 0x0F) | (v << 4)));
}
void Build8(u8* img, int x, int y, u32 v) {
  TileAt t = Locate(x, y, kTex, 8, 4, 32);
  img[t.tile + t.index] = (u8)v;
}
void Build16(u8* img, int x, int y, u32 v) {
  TileAt t = Locate(x, y, kTex, 4, 4, 32);
  img[t.tile + 2 * t.index] = (u8)(v >> 8);
  img[t.tile + 2 * t.index + 1] = (u8)v;
}

Rgba Lut(const std::vector<u16>& lut, u32 i, GXTlutFmt f) {
  u32 v = lut[i];
  if (f == GX_TL_RGB565) return From565(v);
  if (f == GX_TL_RGB5A3) return From5A3(v);
  return {(u8)(v & 255), (u8)(v & 255), (u8)(v & 255), (u8)(v >> 8)};
}

std::vector<FormatCase> Cases() {
  std::vector<FormatCase> c;
  c.push_back({"I4", GX_TF_I4, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u32 v = Hash(x + y * 17) & 15;
                     Build4(img, x, y, v);
                     e[y * kTex + x] = {E4(v), E4(v), E4(v), E4(v)};
                   }
               }});
  c.push_back({"I8", GX_TF_I8, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u8 v = (u8)Hash(x * 3 + y * 101);
                     Build8(img, x, y, v);
                     e[y * kTex + x] = {v, v, v, v};
                   }
               }});
  c.push_back({"IA4", GX_TF_IA4, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u8 v = (u8)Hash(x * 7 + y * 13);
                     Build8(img, x, y, v);
                     e[y * kTex + x] = {E4(v & 15), E4(v & 15), E4(v & 15), E4(v >> 4)};
                   }
               }});
  c.push_back({"IA8", GX_TF_IA8, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u16 v = (u16)Hash(x * 5 + y * 31);
                     Build16(img, x, y, v);
                     e[y * kTex + x] = {(u8)v, (u8)v, (u8)v, (u8)(v >> 8)};
                   }
               }});
  c.push_back({"RGB565", GX_TF_RGB565, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u16 v = (u16)Hash(x * 11 + y * 7);
                     Build16(img, x, y, v);
                     e[y * kTex + x] = From565(v);
                   }
               }});
  c.push_back({"RGB5A3", GX_TF_RGB5A3, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u16 v = (u16)Hash(x * 13 + y * 3);  // both forms: opaque and translucent
                     Build16(img, x, y, v);
                     e[y * kTex + x] = From5A3(v);
                   }
               }});
  c.push_back({"RGBA8", GX_TF_RGBA8, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 for (int y = 0; y < kTex; ++y)
                   for (int x = 0; x < kTex; ++x) {
                     u32 v = Hash(x + y * 1000);
                     Rgba px = {(u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24)};
                     TileAt t = Locate(x, y, kTex, 4, 4, 64);
                     img[t.tile + 2 * t.index] = px.a;
                     img[t.tile + 2 * t.index + 1] = px.r;
                     img[t.tile + 32 + 2 * t.index] = px.g;
                     img[t.tile + 32 + 2 * t.index + 1] = px.b;
                     e[y * kTex + x] = px;
                   }
               }});
  for (GXTlutFmt lf : {GX_TL_RGB565, GX_TL_RGB5A3, GX_TL_IA8}) {
    const char* n4 = lf == GX_TL_RGB565 ? "C4 with an RGB565 palette" : lf == GX_TL_RGB5A3 ? "C4 with an RGB5A3 palette" : "C4 with an IA8 palette";
    const char* n8 = lf == GX_TL_RGB565 ? "C8 with an RGB565 palette" : lf == GX_TL_RGB5A3 ? "C8 with an RGB5A3 palette" : "C8 with an IA8 palette";
    c.push_back({n4, (GXTexFmt)GX_TF_C4, 4, lf, [lf](u8* img, std::vector<u16>* lut, Rgba* e) {
                   lut->resize(16);
                   for (int i = 0; i < 16; ++i) (*lut)[i] = (u16)Hash(i + 77);
                   for (int y = 0; y < kTex; ++y)
                     for (int x = 0; x < kTex; ++x) {
                       u32 v = Hash(x * 3 + y * 5) & 15;
                       Build4(img, x, y, v);
                       e[y * kTex + x] = Lut(*lut, v, lf);
                     }
                 }});
    c.push_back({n8, (GXTexFmt)GX_TF_C8, 8, lf, [lf](u8* img, std::vector<u16>* lut, Rgba* e) {
                   lut->resize(256);
                   for (int i = 0; i < 256; ++i) (*lut)[i] = (u16)Hash(i * 9 + 1);
                   for (int y = 0; y < kTex; ++y)
                     for (int x = 0; x < kTex; ++x) {
                       u32 v = Hash(x * 19 + y * 23) & 255;
                       Build8(img, x, y, v);
                       e[y * kTex + x] = Lut(*lut, v, lf);
                     }
                 }});
  }
  c.push_back({"CMPR", GX_TF_CMPR, 0, GX_TL_IA8, [](u8* img, std::vector<u16>*, Rgba* e) {
                 // Sixteen 4 x 4 blocks; odd blocks have c0 <= c1 (three colours and transparent).
                 for (int by = 0; by < 4; ++by)
                   for (int bx = 0; bx < 4; ++bx) {
                     int n = by * 4 + bx;
                     u16 c0 = (u16)Hash(n * 2 + 1), c1 = (u16)Hash(n * 2 + 2);
                     if ((n & 1) != (c0 <= c1)) std::swap(c0, c1);
                     if (c0 == c1) c1 ^= 1;
                     // Tile (bx / 2, by / 2), sub-block (bx % 2, by % 2) in the order TL, TR, BL, BR.
                     u8* b = img + ((by / 2) * 2 + bx / 2) * 32 + ((by % 2) * 2 + (bx % 2)) * 8;
                     b[0] = (u8)(c0 >> 8);
                     b[1] = (u8)c0;
                     b[2] = (u8)(c1 >> 8);
                     b[3] = (u8)c1;
                     Rgba p0 = From565(c0), p1 = From565(c1);
                     for (int y = 0; y < 4; ++y) {
                       u8 row = (u8)Hash(n * 100 + y);
                       b[4 + y] = row;
                       for (int x = 0; x < 4; ++x) {
                         int sel = (row >> (6 - 2 * x)) & 3;
                         Rgba px;
                         auto mix = [&](int w0, int w1, int d) {
                           return Rgba{(u8)((p0.r * w0 + p1.r * w1) / d), (u8)((p0.g * w0 + p1.g * w1) / d),
                                       (u8)((p0.b * w0 + p1.b * w1) / d), 255};
                         };
                         if (sel == 0) px = p0;
                         else if (sel == 1) px = p1;
                         else if (c0 > c1) px = sel == 2 ? mix(2, 1, 3) : mix(1, 2, 3);
                         else px = sel == 2 ? mix(1, 1, 2) : Rgba{0, 0, 0, 0};
                         e[(by * 4 + y) * kTex + bx * 4 + x] = px;
                       }
                     }
                   }
               }});
  return c;
}

class Texture : public GX {
 protected:
  void SetUp() override {
    GX::SetUp();
    ColorTexFormat(true);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
  }
  // Draws the bound texture 1:1 at the origin, colour then alpha, and returns what was drawn.
  std::vector<Rgba> DrawBack(int w, int h) {
    std::vector<Rgba> out((size_t)w * h);
    TexRect(0, 0, (f32)w, (f32)h, {255, 255, 255, 255});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        u32 c = Pixel(x, y);
        out[(size_t)y * w + x] = {(u8)(c >> 16), (u8)(c >> 8), (u8)c, 0};
      }
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXA);
    TexRect(0, 0, (f32)w, (f32)h, {255, 255, 255, 255});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out[(size_t)y * w + x].a = (u8)Pixel(x, y);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    return out;
  }
};

// Loads the case's image of w x h texels (and its palette, kept in lutMem) as texture map 0, clamped
// and sampled by nearest texel.
void LoadCase(const FormatCase& c, u8* img, const std::vector<u16>& lut, Aligned* lutMem, int w, int h) {
  GXTexObj obj;
  if (c.ci) {
    for (size_t i = 0; i < lut.size(); ++i) {
      lutMem->data[2 * i] = (u8)(lut[i] >> 8);
      lutMem->data[2 * i + 1] = (u8)lut[i];
    }
    GXTlutObj tl;
    GXInitTlutObj(&tl, lutMem->data, c.tlutFmt, (u16)lut.size());
    GXLoadTlut(&tl, GX_TLUT3);
    GXInitTexObjCI(&obj, img, (u16)w, (u16)h, (GXCITexFmt)c.fmt, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT3);
  } else {
    GXInitTexObj(&obj, img, (u16)w, (u16)h, c.fmt, GX_CLAMP, GX_CLAMP, GX_FALSE);
  }
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
}

// A case's image built whole (kTex x kTex), with its palette and the texels it must read as.
struct BuiltCase {
  Aligned img{kTex * kTex * 4};
  std::vector<u16> lut;
  Rgba expect[kTex * kTex];
  Aligned lutMem{512};
  const FormatCase& c;
  explicit BuiltCase(const FormatCase& fc) : c(fc) { c.build(img.data, &lut, expect); }
  // Loads the first w x h texels' worth of the image as texture map 0.
  void Load(int w, int h) { LoadCase(c, img.data, lut, &lutMem, w, h); }
};

// Adds a failure for a texel read other than expected, the first four of a case only.
void ExpectTexel(const char* name, int x, int y, const Rgba& g, const Rgba& e, int* bad) {
  if (*bad >= 4 || (g.r == e.r && g.g == e.g && g.b == e.b && g.a == e.a)) return;
  ++*bad;
  ADD_FAILURE() << name << " texel " << x << "," << y << ": got " << (int)g.r << " " << (int)g.g << " " << (int)g.b
                << " " << (int)g.a << ", expected " << (int)e.r << " " << (int)e.g << " " << (int)e.b << " "
                << (int)e.a;
}

TEST_F(Texture, EveryFormatDecodesItsTiledLayout) {
  for (const FormatCase& c : Cases()) {
    SetUp();
    BuiltCase b(c);
    b.Load(kTex, kTex);
    std::vector<Rgba> got = DrawBack(kTex, kTex);
    int bad = 0;
    for (int i = 0; i < kTex * kTex; ++i) ExpectTexel(c.name, i % kTex, i / kTex, got[(size_t)i], b.expect[i], &bad);
  }
}

// A size that cuts the last column and row of tiles short in every format, with the same tiles in
// each row as the whole image: the texels kept read as in the whole image, and the ones past the
// edge are left out.
TEST_F(Texture, EveryFormatDecodesTilesCutByTheEdge) {
  constexpr int kW = 13, kH = 11;
  for (const FormatCase& c : Cases()) {
    SetUp();
    BuiltCase b(c);
    b.Load(kW, kH);
    GXInvalidateTexAll();
    std::vector<Rgba> got = DrawBack(kW, kH);
    int bad = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ExpectTexel(c.name, x, y, got[(size_t)y * kW + x], b.expect[y * kTex + x], &bad);
  }
}

// A 2 x 2 RGBA8 texture: red, green / blue, white.
void Load2x2(Aligned& img, GXTexWrapMode s, GXTexWrapMode t, GXTexFilter filt) {
  const u8 px[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    int x = i & 1, y = i >> 1, idx = y * 4 + x;
    img.data[2 * idx] = px[i][3];
    img.data[2 * idx + 1] = px[i][0];
    img.data[32 + 2 * idx] = px[i][1];
    img.data[32 + 2 * idx + 1] = px[i][2];
  }
  GXTexObj obj;
  GXInitTexObj(&obj, img.data, 2, 2, GX_TF_RGBA8, s, t, GX_FALSE);
  GXInitTexObjLOD(&obj, filt, filt, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  GXInvalidateTexAll();
}

TEST_F(Texture, WrapModesAtTwiceTheRange) {
  // The texture is drawn over 8 x 8 pixels with coordinates 0..2: each texel covers 2 x 2 pixels.
  struct Case {
    const char* name;
    GXTexWrapMode mode;
    u32 row0[4];  // the first row of texels as drawn, from s 0 to 2
  } cases[] = {
      {"repeat", GX_REPEAT, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}},
      {"clamp", GX_CLAMP, {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00}},
      {"mirror", GX_MIRROR, {0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000}},
  };
  for (const Case& c : cases) {
    SetUp();
    Aligned img(64);
    Load2x2(img, c.mode, c.mode, GX_NEAR);
    TexRect(0, 0, 8, 8, {255, 255, 255, 255}, 2, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(2 * i, 0) & 0xFFFFFF, c.row0[i]) << c.name << " " << i;
  }
}

TEST_F(Texture, LinearFilterBlendsNeighbours) {
  Aligned img(64);
  Load2x2(img, GX_CLAMP, GX_CLAMP, GX_LINEAR);
  // 4 x 4 pixels over the 2 x 2 texels: pixel 1's centre (s = 0.375 = texel 0.75) is 1/4 of the way to texel 1.
  TexRect(0, 0, 4, 4, {255, 255, 255, 255});
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "clamped corner";
  // Red 255 * 3/4 + green 0, green 255 / 4: (255 * 192 + 0 * 64 + 128) >> 8 per the 8-bit weights.
  u32 c = Pixel(1, 0);
  EXPECT_EQ((c >> 16) & 255, 191u);
  EXPECT_EQ((c >> 8) & 255, 64u);
  EXPECT_EQ(c & 255, 0u);
}

TEST_F(Texture, MipmapLevelFollowsTheScreenSize) {
  // Three levels of an 8 x 8 I8 texture: 8 x 8 of 10, 4 x 4 of 100, 2 x 2 of 200, 1 x 1 of 250.
  Aligned img(4096);
  const u8 level[4] = {10, 100, 200, 250};
  u32 off = 0;
  for (int l = 0, w = 8; l < 4; ++l, w /= 2) {
    u32 size = GXGetTexBufferSize((u16)w, (u16)w, GX_TF_I8, GX_FALSE, 0);
    memset(img.data + off, level[l], size);
    off += size;
  }
  EXPECT_EQ(GXGetTexBufferSize(8, 8, GX_TF_I8, GX_TRUE, 4), off);
  struct Case {
    const char* name;
    f32 size;
    f32 bias;
    int expected;
  } cases[] = {
      {"one texel a pixel: level 0", 8, 0, 10},
      {"half size: level 1", 4, 0, 100},
      {"quarter size: level 2", 2, 0, 200},
      {"a bias of one from half size: level 2", 4, 1.0f, 200},
      {"an eighth: the last level", 1, 0, 250},
  };
  for (const Case& c : cases) {
    SetUp();
    GXTexObj obj;
    GXInitTexObj(&obj, img.data, 8, 8, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_TRUE);
    GXInitTexObjLOD(&obj, GX_NEAR_MIP_NEAR, GX_NEAR, 0, 3, c.bias, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    TexRect(0, 0, c.size, c.size, {255, 255, 255, 255});
    EXPECT_EQ((int)(Pixel(0, 0) & 255), c.expected) << c.name;
  }
}

TEST_F(Texture, TextureTimesVertexColourAtScaleTwoShowsTheTexture) {
  // The display's stage 0: texture x rasterised colour x 2; a vertex colour of 128 leaves the texture.
  Aligned img(64);
  Load2x2(img, GX_CLAMP, GX_CLAMP, GX_NEAR);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  TexRect(0, 0, 2, 2, {128, 128, 128, 128});
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Texture, ImageOutsideMemoryIsRefused) {
  GXTexObj obj;
  GXInitTexObj(&obj, (void*)UnmappedAddress(), 64, 64, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  TexRect(0, 0, 4, 4, {255, 255, 255, 255});
  PLGXStats st;
  PLGXGetStats(&st);
  EXPECT_GE(st.errors, 1u);
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0u) << "an unusable texture samples as zero";
}

}  // namespace
