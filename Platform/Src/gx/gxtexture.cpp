// Textures: the console's tiled layouts decoded into RGBA texels, palettes, and sampling with wrap,
// clamp and mirror, nearest and linear filters and mipmaps. Decoded images are kept like the
// console's texture cache: until the texture cache is invalidated (GXInvalidateTexAll, every flip)
// or a copy writes memory an image was decoded from.
#include "gxhot.h"
#include <math.h>

#include <unordered_map>

#include "gxdraw.h"

namespace gx {

namespace {

// Two lookups share a decoded image only if all five fields match. The texel bytes in memory are
// not part of the key, so a change to them goes unnoticed until the entry is invalidated.
struct Key {
  u32 image3, image0, tlut, tlutGen, levels;
  bool operator==(const Key& o) const {
    return image3 == o.image3 && image0 == o.image0 && tlut == o.tlut && tlutGen == o.tlutGen && levels == o.levels;
  }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    size_t h = k.image3;
    h = h * 1000003u ^ k.image0;
    h = h * 1000003u ^ k.tlut;
    h = h * 1000003u ^ k.tlutGen;
    h = h * 1000003u ^ k.levels;
    return h;
  }
};

// The shared pointer lets a holder keep using an image after its entry is erased. src and bytes
// give the memory range that InvalidateTexturesIn tests for overlap.
struct Cached {
  std::shared_ptr<const TexImage> image;
  const u8* src;  // the memory it was decoded from
  u32 bytes;
};
// texels is the sum of the texel counts of all entries in images, so whatever adds or removes an
// entry must adjust it too.
struct Cache {
  std::unordered_map<Key, Cached, KeyHash> images;
  size_t texels = 0;
};
// Made at first use and never deleted, so no destructor runs at exit. No lock is taken, so the
// cache must not be changed from two threads at once.
Cache& C() {
  static Cache* c = new Cache();
  return *c;
}
constexpr size_t kCacheTexels = 32u << 20;  // 128 MB of decoded texels

// The Expand helpers repeat the top bits in the empty low ones, so zero stays 0 and the largest
// value becomes 255. Here 5 (binary 101) gives 160 + 20 + 2 = 182. The input must already fit its
// width.
GX_INLINE u8 Expand3(u32 v) { return (u8)((v << 5) | (v << 2) | (v >> 1)); }
GX_INLINE u8 Expand4(u32 v) { return (u8)((v << 4) | v); }
GX_INLINE u8 Expand5(u32 v) { return (u8)((v << 3) | (v >> 2)); }
GX_INLINE u8 Expand6(u32 v) { return (u8)((v << 2) | (v >> 4)); }

// v must be a 16-bit value: the red field is shifted down but not masked.
u32 FromRGB565(u32 v) { return Pack(Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255); }

// The top bit picks the form: set means opaque with five bits per colour, clear means three bits
// of alpha and four per colour. 0x3F00 has alpha 3, which expands to 109, and red 15, which
// expands to 255.
u32 FromRGB5A3(u32 v) {
  if (v & 0x8000) return Pack(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), 255);
  return Pack(Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand3((v >> 12) & 7));
}

u32 FromIA8(u32 v) {
  u32 i = v & 255;
  return Pack((int)i, (int)i, (int)i, (int)(v >> 8));
}

// The low ten bits of tlutField give the base in steps of 16 entries, the next two the entry
// format. The mask wraps an index past the end of palette memory and relies on kTlutEntries being
// a power of two.
u32 PaletteEntry(u32 index, u32 tlutField) {
  const Processor& gp = GP();
  u32 base = (tlutField & 0x3FF) * 16;
  u32 v = gp.tlut[(base + index) & (kTlutEntries - 1)];
  switch (Field(tlutField, 10, 2)) {
    case GX_TL_RGB565: return FromRGB565(v);
    case GX_TL_RGB5A3: return FromRGB5A3(v);
    default: return FromIA8(v);
  }
}

// A palette texture decodes differently when its palette changes: the key carries the entries' hash.
u32 PaletteHash(u32 layout, u32 tlutField) {
  const Processor& gp = GP();
  // Only entries the layout can index are hashed. A 14-bit index wraps over the whole palette
  // memory, so that layout hashes all 8192 entries, at every GetTexture call.
  u32 n = layout == GX_TF_C4 ? 16 : layout == GX_TF_C8 ? 256 : (u32)kTlutEntries;
  u32 base = (tlutField & 0x3FF) * 16;
  u32 h = 2166136261u;
  for (u32 i = 0; i < n; ++i) h = (h ^ gp.tlut[(base + i) & (kTlutEntries - 1)]) * 16777619u;
  return h;
}

// The texel i (y * tile width + x) of a tile t of one layout, x and y its place in the tile.
template <u32 kLayout>
GX_INLINE u32 TexelOf(const u8* t, int i, int x, int y, u32 tlutField) {
  // kLayout is a template constant, so each instance can be reduced to its own case and the inner
  // decoding loop needs no choice of format.
  switch (kLayout) {
    case GX_TF_I4: {
      // The even texel sits in the high half of the byte: 0xA3 holds 10 and then 3, expanded to
      // 170 and 51. The intensity also serves as alpha.
      const u8 v = Expand4((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 15);
      return Pack(v, v, v, v);
    }
    case GX_TF_I8: return Pack(t[i], t[i], t[i], t[i]);
    case GX_TF_IA4: {
      const u8 a = Expand4(t[i] >> 4), v = Expand4(t[i] & 15);
      return Pack(v, v, v, a);
    }
    case GX_TF_IA8: return FromIA8(Rd16(t + 2 * i));
    case GX_TF_RGB565: return FromRGB565(Rd16(t + 2 * i));
    case GX_TF_RGB5A3: return FromRGB5A3(Rd16(t + 2 * i));
    // A 64-byte tile keeps alpha and red pairs in its first 32 bytes, green and blue pairs in the
    // rest. Texel 5 has alpha at byte 10, red at 11, green at 42 and blue at 43.
    case GX_TF_RGBA8: return Pack(t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], t[2 * i]);
    case GX_TF_C4: return PaletteEntry((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 15, tlutField);
    case GX_TF_C8: return PaletteEntry(t[i], tlutField);
    case GX_TF_C14X2: return PaletteEntry(Rd16(t + 2 * i) & 0x3FFF, tlutField);
    case GX_TF_CMPR: {
      // Four 4 x 4 blocks of eight bytes: top left, top right, bottom left, bottom right.
      const u8* b = t + ((y >> 2) * 2 + (x >> 2)) * 8;
      // The raw 16-bit colours are kept beside the expanded ones because their order, compared
      // below, selects the block's mode.
      const u32 c0 = Rd16(b), c1 = Rd16(b + 2);
      const u32 p0 = FromRGB565(c0), p1 = FromRGB565(c1);
      // Each row of a block is one byte with the leftmost texel in the top two bits, so x = 1
      // shifts by 4.
      const u32 sel = (b[4 + (y & 3)] >> (6 - 2 * (x & 3))) & 3;
      auto mix = [&](int w0, int w1, int den) {
        int r = ((int)(p0 & 255) * w0 + (int)(p1 & 255) * w1) / den;
        int g = ((int)((p0 >> 8) & 255) * w0 + (int)((p1 >> 8) & 255) * w1) / den;
        int bb = ((int)((p0 >> 16) & 255) * w0 + (int)((p1 >> 16) & 255) * w1) / den;
        return Pack(r, g, bb, 255);
      };
      if (sel == 0) return p0;
      if (sel == 1) return p1;
      // With c0 greater, selectors 2 and 3 are blends at one and two thirds: reds 255 and 0 give
      // 170 and 85. Otherwise selector 2 is the midpoint (127) and selector 3 is transparent
      // black.
      if (c0 > c1) return sel == 2 ? mix(2, 1, 3) : mix(1, 2, 3);
      return sel == 2 ? mix(1, 1, 2) : 0;
    }
    default: return 0;
  }
}

// Decodes one level of one layout: w x h texels from the tiled data at src into out (row-major).
// The texels of tiles past the level's edge are not written.
template <u32 kLayout>
void DecodeLevelOf(const u8* src, int w, int h, u32 tlutField, u32* out) {
  int tw, th, tb;
  TileSize(kLayout, &tw, &th, &tb);
  // Rounded up, since a partly used tile is stored whole: a width of 10 with tiles of 8 needs two,
  // the second giving two columns. tilesX is also the source's stride in tiles.
  const int tilesX = (w + tw - 1) / tw, tilesY = (h + th - 1) / th;
  for (int ty = 0; ty < tilesY; ++ty) {
    const int rows = std::min(th, h - ty * th);
    for (int tx = 0; tx < tilesX; ++tx) {
      const u8* t = src + ((size_t)ty * tilesX + tx) * tb;
      const int cols = std::min(tw, w - tx * tw);
      u32* const corner = out + (size_t)ty * th * w + (size_t)tx * tw;
      for (int y = 0; y < rows; ++y) {
        u32* const line = corner + (size_t)y * w;
        for (int x = 0; x < cols; ++x) line[x] = TexelOf<kLayout>(t, y * tw + x, x, y, tlutField);
      }
    }
  }
}

// Decodes one level: w x h texels from the tiled data at src into out (row-major).
void DecodeLevel(u32 layout, const u8* src, int w, int h, u32 tlutField, u32* out) {
  // Turns the run-time layout into a template argument once per call, not once per texel.
  switch (layout) {
    case GX_TF_I4: return DecodeLevelOf<GX_TF_I4>(src, w, h, tlutField, out);
    case GX_TF_I8: return DecodeLevelOf<GX_TF_I8>(src, w, h, tlutField, out);
    case GX_TF_IA4: return DecodeLevelOf<GX_TF_IA4>(src, w, h, tlutField, out);
    case GX_TF_IA8: return DecodeLevelOf<GX_TF_IA8>(src, w, h, tlutField, out);
    case GX_TF_RGB565: return DecodeLevelOf<GX_TF_RGB565>(src, w, h, tlutField, out);
    case GX_TF_RGB5A3: return DecodeLevelOf<GX_TF_RGB5A3>(src, w, h, tlutField, out);
    case GX_TF_RGBA8: return DecodeLevelOf<GX_TF_RGBA8>(src, w, h, tlutField, out);
    case GX_TF_C4: return DecodeLevelOf<GX_TF_C4>(src, w, h, tlutField, out);
    case GX_TF_C8: return DecodeLevelOf<GX_TF_C8>(src, w, h, tlutField, out);
    case GX_TF_C14X2: return DecodeLevelOf<GX_TF_C14X2>(src, w, h, tlutField, out);
    case GX_TF_CMPR: return DecodeLevelOf<GX_TF_CMPR>(src, w, h, tlutField, out);
    // 0xFF matches no case in TexelOf, so an unknown layout fills the level with zero texels.
    default: return DecodeLevelOf<0xFFu>(src, w, h, tlutField, out);
  }
}

GX_INLINE int FloorToInt(float v) { return FloorInt(v); }

// Brings any texel coordinate into 0..n-1; n must be at least 1.
GX_INLINE int Wrap(int x, int n, int mode) {
  switch (mode) {
    case GX_REPEAT:
      // For a power of two the mask also handles negatives: -1 & 7 is 7. The remainder below keeps
      // the sign of x, so it needs the correction.
      if ((n & (n - 1)) == 0) return x & (n - 1);
      x %= n;
      return x < 0 ? x + n : x;
    case GX_MIRROR: {
      // The pattern repeats every 2n texels, with the second half reversed. For n = 4, x = 5
      // becomes 7 - 5 = 2, and x = -1 becomes 7 and then 0.
      int p = 2 * n;
      if ((n & (n - 1)) == 0) x &= p - 1;
      else {
        x %= p;
        if (x < 0) x += p;
      }
      return x >= n ? p - 1 - x : x;
    }
    default:
      return x < 0 ? 0 : x >= n ? n - 1 : x;
  }
}

// The image must not be null and level must be below its level count; neither is checked here.
GX_INLINE u32 SampleLevel(const Sampler& sm, int level, bool linear, float s, float t) {
  const TexImage& im = *sm.image;
  const int W = im.levelW[level], H = im.levelH[level];
  const u32* tex = im.texels.data() + im.levelOffset[level];
  if (!linear) {
    int x = Wrap(FloorToInt(s * (float)W), W, sm.wrapS);
    int y = Wrap(FloorToInt(t * (float)H), H, sm.wrapT);
    return tex[(size_t)y * W + x];
  }
  // Coordinates get eight fraction bits, less half a texel, so a texel's centre returns that texel
  // unblended. For W = 8, s = 0.4375 gives 768: column 3, fraction 0. s = 0.5 gives 896: halfway
  // between columns 3 and 4.
  int U = FloorToInt(s * (float)W * 256.0f - 128.0f);
  int V = FloorToInt(t * (float)H * 256.0f - 128.0f);
  int fu = U & 255, fv = V & 255;
  // Both neighbours are wrapped separately, so under GX_REPEAT the last column blends with the
  // first, while clamping blends the edge texel with itself.
  int x0 = Wrap(U >> 8, W, sm.wrapS), x1 = Wrap((U >> 8) + 1, W, sm.wrapS);
  int y0 = Wrap(V >> 8, H, sm.wrapT), y1 = Wrap((V >> 8) + 1, H, sm.wrapT);
  u32 a = tex[(size_t)y0 * W + x0], b = tex[(size_t)y0 * W + x1];
  u32 c = tex[(size_t)y1 * W + x0], d = tex[(size_t)y1 * W + x1];
  return BilinearTexel(a, b, c, d, fu, fv);
}

// Blends the four bytes separately, rounding by the added 128. f = 0 returns a and f = 256 returns
// b exactly.
GX_INLINE u32 Mix(u32 a, u32 b, int f) {  // f in 0..256
  u32 out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    int v = ((int)((a >> sh) & 255) * (256 - f) + (int)((b >> sh) & 255) * f + 128) >> 8;
    out |= (u32)v << sh;
  }
  return out;
}

}  // namespace

// Bit 0x20 is tested before 0x10, so it decides when both are set. Formats without either bit are
// already layouts.
u32 LayoutOf(u32 fmt) {
  if (fmt & 0x20) {
    switch (fmt & 0xF) {
      case 0x0: return GX_TF_I4;
      case 0x2: return GX_TF_IA4;
      case 0x3: case 0xB: case 0xC: return GX_TF_IA8;
      case 0x6: return GX_TF_RGBA8;
      default: return GX_TF_I8;
    }
  }
  if (fmt & 0x10) {
    switch (fmt & 0xF) {
      case 0x1: return GX_TF_I8;
      case 0x3: return GX_TF_IA8;
      default: return GX_TF_RGBA8;
    }
  }
  return fmt & 0xF;
}

// Sizes here must agree with the offsets TexelOf reads within a tile. Unknown layouts count as 4 x
// 4 tiles of 32 bytes.
void TileSize(u32 layout, int* tileW, int* tileH, int* tileBytes) {
  switch (layout) {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_TF_CMPR: *tileW = 8; *tileH = 8; *tileBytes = 32; return;
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_C8: *tileW = 8; *tileH = 4; *tileBytes = 32; return;
    case GX_TF_RGBA8: *tileW = 4; *tileH = 4; *tileBytes = 64; return;
    default: *tileW = 4; *tileH = 4; *tileBytes = 32; return;
  }
}

// Partial tiles count in full: a 10 x 5 level in GX_TF_I8 takes 2 x 2 tiles, 128 bytes.
u32 LevelSize(u32 layout, int w, int h) {
  int tw, th, tb;
  TileSize(layout, &tw, &th, &tb);
  return (u32)(((w + tw - 1) / tw) * ((h + th - 1) / th) * tb);
}

// Halves each side down to 1, as GetTexture does when it places the levels; the two must stay in
// step. A 16 x 16 GX_TF_RGB565 texture of three levels takes 512 + 128 + 32 = 672 bytes.
u32 TextureSize(u32 layout, int w, int h, int levels) {
  u32 size = 0;
  for (int i = 0; i < levels; ++i) {
    size += LevelSize(layout, w, h);
    if (w == 1 && h == 1) break;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return size;
}

// Returns the cached image or decodes it now. Null means unreadable memory; that failure is not
// cached, so the next call tries and reports again.
std::shared_ptr<const TexImage> GetTexture(u32 mode0, u32 mode1, u32 image0, u32 image3, u32 tlut) {
  // Sizes are stored less one, so each side is 1 to 1024.
  const int w = (int)Field(image0, 0, 10) + 1, h = (int)Field(image0, 10, 10) + 1;
  const u32 layout = Field(image0, 20, 4);
  int levels = 1;
  if (Field(mode0, 5, 3) >= GX_NEAR_MIP_NEAR) {
    // The largest level of detail is in sixteenths and is rounded up, plus one for the base level:
    // 33 gives 3 + 1 = 4. Eleven levels cover 1024 down to 1.
    levels = (int)((Field(mode1, 8, 8) + 15) / 16) + 1;
    if (levels > 11) levels = 11;
  }
  // No more levels than halvings down to one texel.
  int maxLevels = 1;
  for (int ww = w, hh = h; ww > 1 || hh > 1; ww = ww > 1 ? ww / 2 : 1, hh = hh > 1 ? hh / 2 : 1) ++maxLevels;
  if (levels > maxLevels) levels = maxLevels;
  const bool ci = layout == GX_TF_C4 || layout == GX_TF_C8 || layout == GX_TF_C14X2;
  // The palette fields are zero for direct-colour layouts, so a leftover palette setting does not
  // cause a second decoding of the same image.
  Key key{image3 & 0xFFFFFF, image0, ci ? tlut : 0, ci ? PaletteHash(layout, tlut) : 0, (u32)levels};
  Cache& cache = C();
  auto it = cache.images.find(key);
  if (it != cache.images.end()) return it->second.image;

  const u8* src = PLGXResolveAddress24(image3);
  const u32 bytes = TextureSize(layout, w, h, levels);
  // The whole mipmap chain is checked before decoding, because the decoders do no bounds checks of
  // their own.
  if (!src || !PLGXReadable(src, bytes)) {
    Error("texture image 0x%06x (%d x %d, format %u) outside memory", image3 & 0xFFFFFF, w, h, layout);
    return nullptr;
  }
  auto im = std::make_shared<TexImage>();
  im->width = w;
  im->height = h;
  im->levels = levels;
  size_t total = 0;
  // All levels are placed first so that the texel array is sized once and pointers into it stay
  // valid while decoding.
  for (int i = 0, ww = w, hh = h; i < levels; ++i) {
    im->levelW[i] = ww;
    im->levelH[i] = hh;
    im->levelOffset[i] = (int)total;
    total += (size_t)ww * hh;
    ww = ww > 1 ? ww / 2 : 1;
    hh = hh > 1 ? hh / 2 : 1;
  }
  im->texels.resize(total);
  const u8* p = src;
  for (int i = 0; i < levels; ++i) {
    const int lw = im->levelW[i], lh = im->levelH[i];
    u32* const out = im->texels.data() + im->levelOffset[i];
    // With more than one rasteriser thread, a large level is decoded in bands of rows of tiles on
    // the threads: each band from its own tiles alone.
    int tw, th, tb;
    TileSize(layout, &tw, &th, &tb);
    const int tilesX = (lw + tw - 1) / tw, tilesY = (lh + th - 1) / th;
    // A band is as many tile rows as fit in 4096 texels, at least one. A 256 x 256 level with 4 x
    // 4 tiles has 1024 texels per tile row, so four rows per band and 16 bands.
    const int bandTiles = std::max(1, 4096 / std::max(1, tilesX * tw * th));
    const int bands = lw * lh >= 16384 && PLGXRasterThreads() > 1 ? (tilesY + bandTiles - 1) / bandTiles : 1;
    const u8* const level = p;
    ParallelFor(bands, [&](int b) {
      // Bands start on a tile boundary, so they share neither source tiles nor output rows. The
      // last is cut to the level's height, and a single band takes the full height whatever
      // bandTiles is.
      const int y0 = b * bandTiles * th;
      const int rows = bands == 1 ? lh : std::min(lh - y0, bandTiles * th);
      DecodeLevel(layout, level + (size_t)b * bandTiles * tilesX * tb, lw, rows, tlut, out + (size_t)y0 * lw);
    });
    p += LevelSize(layout, lw, lh);
  }
  // When the budget would be exceeded, everything is dropped instead of picking old entries.
  // Images still held through shared pointers survive.
  if (cache.texels + total > kCacheTexels) {
    cache.images.clear();
    cache.texels = 0;
  }
  cache.texels += total;
  std::shared_ptr<const TexImage> out = im;
  cache.images[key] = Cached{out, src, bytes};
  return out;
}

// The bias is applied before the limits, and maxLod wins if the limits cross. Without an image the
// result is zero.
u32 SampleTexture(const Sampler& sm, float s, float t, float lod) {
  if (!sm.image) return 0;
  float l = lod + sm.lodBias;
  if (l < sm.minLod) l = sm.minLod;
  if (l > sm.maxLod) l = sm.maxLod;
  // At or below level 0 the texture is magnified, so magFilter applies in place of minFilter.
  if (!sm.needLod || l <= 0.0f) return SampleLevel(sm, 0, sm.magFilter == GX_LINEAR, s, t);
  const int f = sm.minFilter;
  const bool linear = f == GX_LINEAR || f == GX_LIN_MIP_NEAR || f == GX_LIN_MIP_LIN;
  if (!sm.mip) return SampleLevel(sm, 0, linear, s, t);
  const int last = sm.image->levels - 1;
  if (f == GX_NEAR_MIP_NEAR || f == GX_LIN_MIP_NEAR) {
    // Rounds to the nearest level: 1.4 picks level 1 and 1.5 picks level 2.
    int level = FloorToInt(l + 0.5f);
    if (level > last) level = last;
    return SampleLevel(sm, level, linear, s, t);
  }
  // The whole part picks the finer level and the rest the weight of the next: 2.25 gives level 2
  // and 64 of 256. The test against last keeps l0 + 1 within the image.
  int l0 = FloorToInt(l);
  int frac = FloorToInt((l - (float)l0) * 256.0f);
  if (l0 >= last) return SampleLevel(sm, last, linear, s, t);
  u32 a = SampleLevel(sm, l0, linear, s, t);
  if (frac == 0) return a;
  return Mix(a, SampleLevel(sm, l0 + 1, linear, s, t), frac);
}

namespace {

// SampleTextureRun with the wrap modes (GX_CLAMP, GX_REPEAT or GX_MIRROR) and the filter fixed.
template <int kWrapS, int kWrapT, bool kLinear>
void SampleRunOf(const Sampler& sm, const float* s, const float* t, int n, u32* out) {
  // Reads level 0 only and, unlike SampleTexture, does not check for a null image. The arithmetic
  // repeats SampleLevel's and must change with it, or runs and single samples would differ.
  const TexImage& im = *sm.image;
  const int W = im.levelW[0], H = im.levelH[0];
  const u32* const tex = im.texels.data() + im.levelOffset[0];
  for (int i = 0; i < n; ++i) {
    if (!kLinear) {
      const int x = Wrap(FloorToInt(s[i] * (float)W), W, kWrapS);
      const int y = Wrap(FloorToInt(t[i] * (float)H), H, kWrapT);
      out[i] = tex[(size_t)y * W + x];
      continue;
    }
    const int U = FloorToInt(s[i] * (float)W * 256.0f - 128.0f);
    const int V = FloorToInt(t[i] * (float)H * 256.0f - 128.0f);
    const int fu = U & 255, fv = V & 255;
    const int x0 = Wrap(U >> 8, W, kWrapS), x1 = Wrap((U >> 8) + 1, W, kWrapS);
    const int y0 = Wrap(V >> 8, H, kWrapT), y1 = Wrap((V >> 8) + 1, H, kWrapT);
    const u32 a = tex[(size_t)y0 * W + x0], b = tex[(size_t)y0 * W + x1];
    const u32 c = tex[(size_t)y1 * W + x0], d = tex[(size_t)y1 * W + x1];
    out[i] = BilinearTexel(a, b, c, d, fu, fv);
  }
}

typedef void (*SampleRunFn)(const Sampler&, const float*, const float*, int, u32*);

template <int kWrapS, int kWrapT>
constexpr SampleRunFn kSampleRunOf[2] = {SampleRunOf<kWrapS, kWrapT, false>, SampleRunOf<kWrapS, kWrapT, true>};

// By wrap mode of s, of t (a mode past GX_MIRROR clamps, as Wrap does), then filter.
constexpr const SampleRunFn* kSampleRun[3][3] = {
    {kSampleRunOf<GX_CLAMP, GX_CLAMP>, kSampleRunOf<GX_CLAMP, GX_REPEAT>, kSampleRunOf<GX_CLAMP, GX_MIRROR>},
    {kSampleRunOf<GX_REPEAT, GX_CLAMP>, kSampleRunOf<GX_REPEAT, GX_REPEAT>, kSampleRunOf<GX_REPEAT, GX_MIRROR>},
    {kSampleRunOf<GX_MIRROR, GX_CLAMP>, kSampleRunOf<GX_MIRROR, GX_REPEAT>, kSampleRunOf<GX_MIRROR, GX_MIRROR>},
};

}  // namespace

void SampleTextureRun(const Sampler& sm, const float* s, const float* t, int n, u32* out) {
  // The result indexes the table directly, so GX_CLAMP, GX_REPEAT and GX_MIRROR must be 0, 1 and 2
  // in the table's order.
  auto mode = [](int wrap) { return wrap == GX_REPEAT || wrap == GX_MIRROR ? wrap : GX_CLAMP; };
  kSampleRun[mode(sm.wrapS)][mode(sm.wrapT)][sm.magFilter == GX_LINEAR ? 1 : 0](sm, s, t, n, out);
}

u32 SampleDepthTexel(const Sampler& sm, float s, float t, int zfmt) {
  if (!sm.image) return 0;
  // Nearest only: the channels are bytes of one number, and blending them separately would give
  // wrong depths.
  u32 v = SampleLevel(sm, 0, false, s, t);
  u32 r = v & 255, g = (v >> 8) & 255, b = (v >> 16) & 255, a = v >> 24;
  switch (zfmt) {
    case 0: return r << 16;                       // Z8: the top byte
    // The high byte was decoded into alpha and the low one into red, so a stored 0x1234 gives
    // 0x123400.
    case 1: return ((a << 8) | r) << 8;           // Z16: the top two bytes
    default: return (r << 16) | (g << 8) | b;     // Z24X8
  }
}

void LoadTlut(u32 addressField, u32 destField) {
  Processor& gp = GP();
  const u8* src = PLGXResolveAddress24(addressField);
  u32 dest = (destField & 0x3FF) * 16;
  // The count is in groups of 16 entries and can exceed the palette memory; the mask in the loop
  // then wraps and later entries overwrite earlier ones.
  u32 count = Field(destField, 10, 11) * 16;
  if (count == 0) return;
  if (!src || !PLGXReadable(src, count * 2)) {
    Error("palette 0x%06x (%u entries) outside memory", addressField & 0xFFFFFF, count);
    return;
  }
  for (u32 i = 0; i < count; ++i) gp.tlut[(dest + i) & (kTlutEntries - 1)] = Rd16(src + 2 * i);
  // No image needs dropping, as the palette hash in the key changes with the entries; the next
  // draw only has to look its textures up again.
  gp.dirty = true;
}

void InvalidateTextureCache() {
  Cache& c = C();
  c.images.clear();
  c.texels = 0;
  GP().dirty = true;
}

void InvalidateTexturesIn(const u8* dest, size_t bytes) {
  if (bytes == 0) return;  // a copy refused: nothing was written
  Cache& c = C();
  bool dropped = false;
  for (auto it = c.images.begin(); it != c.images.end();) {
    const Cached& e = it->second;
    // Both ranges exclude their end, so a copy that stops exactly where an image starts leaves it
    // cached.
    if (e.src < dest + bytes && dest < e.src + e.bytes) {
      // Must come before the erase, which destroys the entry e refers to.
      c.texels -= e.image->texels.size();
      it = c.images.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  // Set only if an image went, so copies to memory no cached image came from do not force a new
  // draw set-up.
  if (dropped) GP().dirty = true;
}

}  // namespace gx
