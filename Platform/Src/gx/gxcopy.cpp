// Copies out of the embedded frame buffer: to the external frame buffer as YUV 4:2:2 (with the
// vertical filter, vertical scale and gamma), and to textures in their tiled layouts (colour,
// intensity and depth formats, optionally halved by a box filter); and the clear that may follow.
#include "gxhot.h"
#include <immintrin.h>
#include <math.h>

#include "gxdraw.h"

namespace gx {

namespace {

struct Rect {
  int x, y, w, h;
};

struct VFilter {
  int top, mid, bottom;
  bool identity;
};

VFilter ReadFilter() {
  const Processor& gp = GP();
  u32 a = gp.bp[GX_BP_COPYFILTER_V0], b = gp.bp[GX_BP_COPYFILTER_V1];
  int v[7] = {(int)Field(a, 0, 6), (int)Field(a, 6, 6), (int)Field(a, 12, 6), (int)Field(a, 18, 6),
              (int)Field(b, 0, 6), (int)Field(b, 6, 6), (int)Field(b, 12, 6)};
  VFilter f{v[0] + v[1], v[2] + v[3] + v[4], v[5] + v[6], false};
  f.identity = f.top == 0 && f.bottom == 0 && f.mid == 64;
  return f;
}

GX_INLINE int ClampRow(int y, const Rect& r, u32 control) {
  if (y < r.y && (control & GX_COPY_CLAMP_TOP)) y = r.y;
  if (y >= r.y + r.h && (control & GX_COPY_CLAMP_BOTTOM)) y = r.y + r.h - 1;
  return y < 0 ? 0 : y >= kEfbH ? kEfbH - 1 : y;
}

GX_INLINE u32 Efb(int x, int y) {
  x = x < 0 ? 0 : x >= kEfbW ? kEfbW - 1 : x;
  y = y < 0 ? 0 : y >= kEfbH ? kEfbH - 1 : y;
  u32 c = GP().color[(size_t)y * kEfbW + x];
  // Formats without alpha read it as 255.
  return Field(GP().bp[GX_BP_PE_CONTROL], 0, 3) == GX_PF_RGBA6_Z24 ? c : c | 0xFF000000u;
}

GX_INLINE u32 EfbDepth(int x, int y) {
  x = x < 0 ? 0 : x >= kEfbW ? kEfbW - 1 : x;
  y = y < 0 ? 0 : y >= kEfbH ? kEfbH - 1 : y;
  return GP().depth[(size_t)y * kEfbW + x];
}

// The colour at (x, y) after the vertical filter; alpha is not filtered.
u32 Filtered(int x, int y, const Rect& r, const VFilter& f, u32 control) {
  u32 c = Efb(x, ClampRow(y, r, control));
  if (f.identity) return c;
  u32 up = Efb(x, ClampRow(y - 1, r, control)), down = Efb(x, ClampRow(y + 1, r, control));
  u32 out = c & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    int v = (f.top * (int)((up >> sh) & 255) + f.mid * (int)((c >> sh) & 255) + f.bottom * (int)((down >> sh) & 255) + 32) >> 6;
    out |= (u32)(v > 255 ? 255 : v) << sh;
  }
  return out;
}

}  // namespace

// Eight 32-bit lanes: the row loops below take eight pixels (or pairs) a step in these, with the
// same integer formulas as one at a time, then finish the rest one at a time.
typedef u32 U32x8 __attribute__((vector_size(32)));
typedef int I32x8 __attribute__((vector_size(32)));

// One pixel after the vertical filter: up, c and down are the pixels above, at and below.
GX_INLINE u32 FilterPixel(u32 up, u32 c, u32 down, int top, int middle, int bottom) {
  u32 v = c & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    const u32 t = (u32)(top * (int)((up >> sh) & 255) + middle * (int)((c >> sh) & 255) + bottom * (int)((down >> sh) & 255) + 32) >> 6;
    v |= (t > 255 ? 255 : t) << sh;
  }
  return v;
}

// Filtered() of the pixels of three rows that lie inside the frame buffer, a whole run at a time.
__attribute__((target_clones("avx2", "default"))) void FilterRun(const u32* up, const u32* mid, const u32* down,
                                                                  int count, int top, int middle, int bottom,
                                                                  bool identity, u32 fill, u32* out) {
  int k = 0;
  if (identity) {
    for (; k + 8 <= count; k += 8) {
      U32x8 c;
      memcpy(&c, mid + k, sizeof c);
      c |= fill;
      memcpy(out + k, &c, sizeof c);
    }
    for (; k < count; ++k) out[k] = mid[k] | fill;
    return;
  }
  for (; k + 8 <= count; k += 8) {
    U32x8 c, a, b;
    memcpy(&c, mid + k, sizeof c);
    memcpy(&a, up + k, sizeof a);
    memcpy(&b, down + k, sizeof b);
    c |= fill;
    U32x8 v = c & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
      const U32x8 t = ((a >> sh) & 255u) * (u32)top + ((c >> sh) & 255u) * (u32)middle + ((b >> sh) & 255u) * (u32)bottom + 32u;
      const U32x8 q = t >> 6;
      v |= (q > 255u ? 255u : q) << sh;
    }
    memcpy(out + k, &v, sizeof v);
  }
  for (; k < count; ++k) out[k] = FilterPixel(up[k], mid[k] | fill, down[k], top, middle, bottom);
}

// The YUV 4:2:2 pair of pixels p0, p1 (colours through the gamma table, if any): Y0 U Y1 V, U and V
// of the pair's average colour.
GX_INLINE void YuvPair(u32 p0, u32 p1, const u8* gamma, u8* out) {
  int r0 = (int)(p0 & 255), g0 = (int)((p0 >> 8) & 255), b0 = (int)((p0 >> 16) & 255);
  int r1 = (int)(p1 & 255), g1 = (int)((p1 >> 8) & 255), b1 = (int)((p1 >> 16) & 255);
  if (gamma) {
    r0 = gamma[r0], g0 = gamma[g0], b0 = gamma[b0];
    r1 = gamma[r1], g1 = gamma[g1], b1 = gamma[b1];
  }
  const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
  const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
  const int ra = (r0 + r1 + 1) >> 1, ga = (g0 + g1 + 1) >> 1, ba = (b0 + b1 + 1) >> 1;
  const int u = ((-38 * ra - 74 * ga + 112 * ba + 128) >> 8) + 128;
  const int v = ((112 * ra - 94 * ga - 18 * ba + 128) >> 8) + 128;
  out[0] = (u8)y0;
  out[1] = (u8)u;
  out[2] = (u8)y1;
  out[3] = (u8)v;
}

#if defined(__x86_64__)
// YuvRun's pairs without a gamma table, eight pairs a step, by the 256-bit vectors' multiply-adds of
// 16-bit values: each pixel's red and blue (and green and alpha) in the halves of its lane, so that
// one multiply-add makes 66 r + 25 b and another 129 g (the weights of alpha are zero); the pair's
// averages are made in the same halves, and its U and V the same way. The sums are the formulas'
// (each fits its lane), and every result lies within 0 .. 255. Returns the pixels made.
// (rb w + ga wg + 128) >> 8 plus add, of each lane: YuvPairsWide's weighted sums.
__attribute__((target("avx2"), always_inline)) inline __m256i YuvSum(const __m256i& rb, const __m256i& ga,
                                                                       const __m256i& w, const __m256i& wg, int add) {
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(rb, w), _mm256_madd_epi16(ga, wg));
  return _mm256_add_epi32(_mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8), _mm256_set1_epi32(add));
}

__attribute__((target("avx2"))) int YuvPairsWide(const u32* line, int width, u8* out) {
  const __m256i m8 = _mm256_set1_epi32(0x00FF00FF), one = _mm256_set1_epi32(0x00010001);
  const __m256i yRB = _mm256_set1_epi32(66 | 25 << 16), yG = _mm256_set1_epi32(129);
  const __m256i uRB = _mm256_set1_epi32((-38 & 0xFFFF) | (112 << 16)), uG = _mm256_set1_epi32(-74 & 0xFFFF);
  const __m256i vRB = _mm256_set1_epi32(112 | ((-18 & 0xFFFF) << 16)), vG = _mm256_set1_epi32(-94 & 0xFFFF);
  const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    // Each half's even pixels, then its odd ones; the halves' even ones together, and odd ones.
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(line + x)), even);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(line + x + 8)), even);
    const __m256i p0 = _mm256_permute2x128_si256(a, b, 0x20), p1 = _mm256_permute2x128_si256(a, b, 0x31);
    const __m256i rb0 = _mm256_and_si256(p0, m8), ga0 = _mm256_and_si256(_mm256_srli_epi32(p0, 8), m8);
    const __m256i rb1 = _mm256_and_si256(p1, m8), ga1 = _mm256_and_si256(_mm256_srli_epi32(p1, 8), m8);
    const __m256i y0 = YuvSum(rb0, ga0, yRB, yG, 16), y1 = YuvSum(rb1, ga1, yRB, yG, 16);
    const __m256i rbA = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(rb0, rb1), one), 1), m8);
    const __m256i gaA = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(ga0, ga1), one), 1), m8);
    const __m256i u = YuvSum(rbA, gaA, uRB, uG, 128), v = YuvSum(rbA, gaA, vRB, vG, 128);
    const __m256i word = _mm256_or_si256(_mm256_or_si256(y0, _mm256_slli_epi32(u, 8)),
                                         _mm256_or_si256(_mm256_slli_epi32(y1, 16), _mm256_slli_epi32(v, 24)));
    _mm256_storeu_si256((__m256i*)(out + x * 2), word);
  }
  return x;
}
#endif

// The YUV 4:2:2 pairs of a row of pixels (width even); gamma is the table the colours go
// through, or null where it changes nothing.
__attribute__((target_clones("avx2", "default"))) void YuvRun(const u32* line, int width, const u8* gamma, u8* out) {
  int x = 0;
#if defined(__x86_64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static const bool wide = __builtin_cpu_supports("avx2");
  if (!gamma && wide) x = YuvPairsWide(line, width, out);
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight pairs a step: the even and odd pixels apart, and the four bytes of a pair as one lane.
  if (!gamma) {
    for (; x + 16 <= width; x += 16) {
      U32x8 lo, hi;
      memcpy(&lo, line + x, sizeof lo);
      memcpy(&hi, line + x + 8, sizeof hi);
      const I32x8 p0 = (I32x8)__builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
      const I32x8 p1 = (I32x8)__builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
      const I32x8 r0 = p0 & 255, g0 = (p0 >> 8) & 255, b0 = (p0 >> 16) & 255;
      const I32x8 r1 = p1 & 255, g1 = (p1 >> 8) & 255, b1 = (p1 >> 16) & 255;
      const I32x8 y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
      const I32x8 y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
      const I32x8 ra = (r0 + r1 + 1) >> 1, ga = (g0 + g1 + 1) >> 1, ba = (b0 + b1 + 1) >> 1;
      const I32x8 u = ((-38 * ra - 74 * ga + 112 * ba + 128) >> 8) + 128;
      const I32x8 v = ((112 * ra - 94 * ga - 18 * ba + 128) >> 8) + 128;
      const U32x8 word = (U32x8)(y0 & 255) | (U32x8)(u & 255) << 8 | (U32x8)(y1 & 255) << 16 | (U32x8)(v & 255) << 24;
      memcpy(out + x * 2, &word, sizeof word);
    }
  }
#endif
  for (; x < width; x += 2) YuvPair(line[x], line[x + 1], gamma, out + x * 2);
}

namespace {

// Filtered() of the pixels x0 .. x0 + count - 1 of row y, into out: a whole row at a time.
void FilteredRow(int x0, int count, int y, const Rect& r, const VFilter& f, u32 control, u32* out) {
  const Processor& gp = GP();
  const u32 fill = Field(gp.bp[GX_BP_PE_CONTROL], 0, 3) == GX_PF_RGBA6_Z24 ? 0u : 0xFF000000u;
  const u32* mid = gp.color.data() + (size_t)ClampRow(y, r, control) * kEfbW;
  const u32* up = gp.color.data() + (size_t)ClampRow(y - 1, r, control) * kEfbW;
  const u32* down = gp.color.data() + (size_t)ClampRow(y + 1, r, control) * kEfbW;
  // Columns outside the frame buffer repeat its edge; those inside run as one.
  const int in0 = std::min(count, std::max(0, -x0)), in1 = std::max(in0, std::min(count, kEfbW - x0));
  auto edge = [&](int k) {
    const int x = x0 + k < 0 ? 0 : kEfbW - 1;
    FilterRun(up + x, mid + x, down + x, 1, f.top, f.mid, f.bottom, f.identity, fill, out + k);
  };
  for (int k = 0; k < in0; ++k) edge(k);
  if (in1 > in0)
    FilterRun(up + x0 + in0, mid + x0 + in0, down + x0 + in0, in1 - in0, f.top, f.mid, f.bottom, f.identity, fill,
              out + in0);
  for (int k = in1; k < count; ++k) edge(k);
}

void GammaTable(int gamma, u8 table[256]) {
  for (int i = 0; i < 256; ++i) {
    if (gamma == GX_GM_1_0) {
      table[i] = (u8)i;
    } else {
      float g = gamma == GX_GM_1_7 ? 1.0f / 1.7f : 1.0f / 2.2f;
      table[i] = (u8)floorf(255.0f * powf((float)i / 255.0f, g) + 0.5f);
    }
  }
}

size_t DisplayCopy(const Rect& r, u8* dest, u32 control) {
  const Processor& gp = GP();
  const u32 stride = Field(gp.bp[GX_BP_COPY_STRIDE], 0, 10) * 32;
  u32 step = (control & GX_COPY_YSCALE) ? Field(gp.bp[GX_BP_COPY_YSCALE], 0, 9) : 256;
  if (step == 0) step = 256;
  const int lines = (int)((u32)r.h * 256 / step);
  const int width = r.w & ~1;
  if (stride < (u32)width * 2) {
    FinishEfb();
    Error("display copy %d pixels wide into lines of %u bytes", width, stride);
    return 0;
  }
  if (!dest || !PLGXWritable(dest, (size_t)stride * lines)) {
    FinishEfb();
    Error("display copy to 0x%06x (%d lines of %u bytes) outside memory", gp.bp[GX_BP_COPY_DST], lines, stride);
    return 0;
  }
  const VFilter f = ReadFilter();
  u8 gamma[256];
  const int gammaMode = (int)Field(control, GX_COPY_GAMMA_SHIFT, 2);
  GammaTable(gammaMode, gamma);
  const u8* const table = gammaMode == GX_GM_1_0 ? nullptr : gamma;
  // Bands of lines on the rasteriser's threads, once what waits to be drawn is drawn (by the same
  // threads, at the same wake): each line is made from the frame buffer alone.
  constexpr int kBand = 16;
  FinishEfbThen((lines + kBand - 1) / kBand, [&](int band) {
    u32 line[1024];
    for (int j = band * kBand; j < std::min(lines, band * kBand + kBand); ++j) {
      int sy = r.y + (int)(((u32)j * step) >> 8);
      FilteredRow(r.x, width, sy, r, f, control, line);
      YuvRun(line, width, table, dest + (size_t)j * stride);
    }
  });
  return (size_t)stride * lines;
}

GX_INLINE int Intensity(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

// Writes one texel's bytes (b0, b1 for 16-bit layouts; all four for RGBA8) at (x, y).
void PutTexel(u32 layout, u8* dest, int width, int x, int y, u32 value) {
  int tw, th, tb;
  TileSize(layout, &tw, &th, &tb);
  const int tilesX = (width + tw - 1) / tw;
  u8* t = dest + ((size_t)(y / th) * tilesX + (size_t)(x / tw)) * tb;
  const int i = (y % th) * tw + (x % tw);
  switch (layout) {
    case GX_TF_I4: {
      u8& b = t[i >> 1];
      if (i & 1) b = (u8)((b & 0xF0) | (value & 15));
      else b = (u8)((b & 0x0F) | ((value & 15) << 4));
      break;
    }
    case GX_TF_I8:
    case GX_TF_IA4: t[i] = (u8)value; break;
    case GX_TF_RGBA8:  // value = A R G B
      t[2 * i] = (u8)(value >> 24);
      t[2 * i + 1] = (u8)(value >> 16);
      t[32 + 2 * i] = (u8)(value >> 8);
      t[32 + 2 * i + 1] = (u8)value;
      break;
    default:
      t[2 * i] = (u8)(value >> 8);
      t[2 * i + 1] = (u8)value;
      break;
  }
}

u32 EncodeColor(u32 fmt, u32 c) {
  const int r = (int)(c & 255), g = (int)((c >> 8) & 255), b = (int)((c >> 16) & 255), a = (int)(c >> 24);
  const int I = Intensity(r, g, b);
  switch (fmt) {
    case GX_TF_I4: return (u32)I >> 4;
    case GX_TF_I8: return (u32)I;
    case GX_TF_IA4: return (u32)((a >> 4) << 4 | (I >> 4));
    case GX_TF_IA8: return (u32)(a << 8 | I);
    case GX_TF_RGB565: return (u32)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case GX_TF_RGB5A3:
      if (a >= 0xE0) return 0x8000u | (u32)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      return (u32)((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    case GX_TF_RGBA8:
    case GX_CTF_YUVA8: return (u32)a << 24 | (u32)r << 16 | (u32)g << 8 | (u32)b;
    case GX_CTF_R4: return (u32)r >> 4;
    case GX_CTF_RA4: return (u32)((a >> 4) << 4 | (r >> 4));
    case GX_CTF_RA8: return (u32)(a << 8 | r);
    case GX_CTF_A8: return (u32)a;
    case GX_CTF_R8: return (u32)r;
    case GX_CTF_G8: return (u32)g;
    case GX_CTF_B8: return (u32)b;
    case GX_CTF_RG8: return (u32)(r << 8 | g);
    case GX_CTF_GB8: return (u32)(g << 8 | b);
    default: return 0;
  }
}

u32 EncodeDepth(u32 fmt, u32 z) {
  switch (fmt) {
    case GX_TF_Z8: return z >> 16;
    case GX_TF_Z16: return z >> 8;
    case GX_TF_Z24X8: return 0xFF000000u | z;
    case GX_CTF_Z4: return z >> 20;
    case GX_CTF_Z8M: return (z >> 8) & 255;
    case GX_CTF_Z8L: return z & 255;
    case GX_CTF_Z16L: return z & 0xFFFF;
    default: return 0;
  }
}

u32 Average4(u32 a, u32 b, u32 c, u32 d) {
  u32 out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    u32 v = (((a >> sh) & 255) + ((b >> sh) & 255) + ((c >> sh) & 255) + ((d >> sh) & 255) + 2) >> 2;
    out |= v << sh;
  }
  return out;
}

size_t TextureCopy(const Rect& r, u8* dest, u32 control) {
  const u32 fmt = Field(control, GX_COPY_FMT_SHIFT, 4) | ((control & GX_COPY_CTF) ? 0x20 : 0) |
                  ((control & GX_COPY_ZFMT) ? 0x10 : 0);
  const bool depth = (control & GX_COPY_ZFMT) != 0;
  const bool mip = (control & GX_COPY_MIPMAP) != 0;
  const int dw = mip ? std::max(1, r.w / 2) : r.w, dh = mip ? std::max(1, r.h / 2) : r.h;
  const u32 layout = LayoutOf(fmt);
  const u32 size = LevelSize(layout, dw, dh);
  if (!dest || !PLGXWritable(dest, size)) {
    Error("texture copy to 0x%06x (%d x %d, format 0x%02x) outside memory", GP().bp[GX_BP_COPY_DST], dw, dh, fmt);
    return 0;
  }
  const VFilter f = ReadFilter();
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      u32 v;
      if (depth) {
        u32 z;
        if (mip) {
          int sx = r.x + 2 * x, sy = r.y + 2 * y;
          u64 sum = (u64)EfbDepth(sx, sy) + EfbDepth(sx + 1, sy) + EfbDepth(sx, sy + 1) + EfbDepth(sx + 1, sy + 1);
          z = (u32)((sum + 2) >> 2);
        } else {
          z = EfbDepth(r.x + x, r.y + y);
        }
        v = EncodeDepth(fmt, z);
      } else {
        u32 c;
        if (mip) {
          int sx = r.x + 2 * x, sy = r.y + 2 * y;
          c = Average4(Filtered(sx, sy, r, f, control), Filtered(sx + 1, sy, r, f, control),
                       Filtered(sx, sy + 1, r, f, control), Filtered(sx + 1, sy + 1, r, f, control));
        } else {
          c = Filtered(r.x + x, r.y + y, r, f, control);
        }
        v = EncodeColor(fmt, c);
      }
      PutTexel(layout, dest, dw, x, y, v);
    }
  }
  return size;
}

void Clear(const Rect& r) {
  Processor& gp = GP();
  const u32 cm = gp.bp[GX_BP_CMODE0];
  const bool color = Field(cm, 3, 1) != 0, alpha = Field(cm, 4, 1) != 0;
  const bool z = Field(gp.bp[GX_BP_ZMODE], 4, 1) != 0;
  const int fmt = (int)Field(gp.bp[GX_BP_PE_CONTROL], 0, 3);
  const u32 ar = gp.bp[GX_BP_CLEAR_AR], gb = gp.bp[GX_BP_CLEAR_GB];
  const u32 clear = QuantizeColor(Pack((int)Field(ar, 0, 8), (int)Field(gb, 8, 8), (int)Field(gb, 0, 8), (int)Field(ar, 8, 8)), fmt);
  const u32 clearZ = QuantizeDepth(gp.bp[GX_BP_CLEAR_Z], fmt);
  u32 keep = 0;
  if (!color) keep |= 0x00FFFFFFu;
  if (!alpha) keep |= 0xFF000000u;
  const EfbClear c{std::max(0, r.x), std::max(0, r.y), std::min(kEfbW, r.x + r.w), std::min(kEfbH, r.y + r.h),
                   keep, clear, z, clearZ};
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  ClearEfb(c);
}

}  // namespace

void ExecuteCopy(u32 control) {
  Processor& gp = GP();
  const u32 tl = gp.bp[GX_BP_COPY_SRC_TL], wh = gp.bp[GX_BP_COPY_SRC_WH];
  Rect r{(int)Field(tl, 0, 10), (int)Field(tl, 10, 10), (int)Field(wh, 0, 10) + 1, (int)Field(wh, 10, 10) + 1};
  u8* dest = PLGXResolveAddress24(gp.bp[GX_BP_COPY_DST]);
  // The display copy finishes the drawing itself, its lines made as the drawing's last step.
  if (!(control & GX_COPY_TO_XFB)) FinishEfb();
  const size_t written = (control & GX_COPY_TO_XFB) ? DisplayCopy(r, dest, control) : TextureCopy(r, dest, control);
  if (control & GX_COPY_CLEAR) Clear(r);
  // The images decoded from the memory written are out of date.
  InvalidateTexturesIn(dest, written);
}

void PokeEfb(int x, int y, u32 rgba, bool writeColor) {
  FinishEfb();
  if (x < 0 || y < 0 || x >= kEfbW || y >= kEfbH) return;
  Processor& gp = GP();
  size_t i = (size_t)y * kEfbW + x;
  if (writeColor) {
    gp.color[i] = QuantizeColor(rgba, (int)Field(gp.bp[GX_BP_PE_CONTROL], 0, 3));
  } else {
    gp.depth[i] = rgba & GX_MAX_Z24;
    DepthChanged(x, y, x + 1, y + 1);
  }
}

}  // namespace gx
