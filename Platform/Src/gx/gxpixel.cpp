// The pixel pipeline: texture environment (TEV) stages, alpha compare, depth, fog, blending and the
// write into the frame buffer in its pixel format. All colour arithmetic is integer and defined
// here to the bit:
//
//   TEV stage:  c' = c, or 256 when c is 255;  lerp = a (256 - c') + b c'  (a, b, c 8-bit)
//               acc = 256 d +/- lerp + 256 bias;  scaled by 1, 2, 4 or 1/2 (arithmetic shift);
//               out = (acc + 128) >> 8, clamped to 0..255 or to -1024..1023.
//               So a modulate by 128 at scale 2 gives the texture unchanged, and c = 255 selects b.
//   Compare:    out = d + (a <op> b ? c : 0), with a, b, c 8-bit.
//   Blending:   f' = f + (f >> 7) for each factor (0..256; complementary factors sum to 256);
//               out = (src f's + dst f'd + 128) >> 8, clamped to 255. Subtract: dst - src (the
//               factors are not used), clamped at 0. Logic operations act on the 8-bit values.
//   Fog:        w = fog factor x 256 rounded; out = (c (256 - w) + fog w + 128) >> 8.
//   RGBA6:      each channel keeps its top six bits and reads back as (v6 << 2) | (v6 >> 4);
//               RGB565 likewise with five and six bits. Formats without alpha read alpha as 255.
#include "gxhot.h"
#include <math.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "gxdraw.h"

namespace gx {

namespace {

GX_INLINE int SignExtend11(u32 v) { return (int)(v & 0x7FF) - ((v & 0x400) ? 0x800 : 0); }

int KonstFraction(int sel) {
  static const int k[8] = {255, 223, 191, 159, 128, 96, 64, 32};
  return k[sel & 7];
}

GX_INLINE int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One TEV operation (add or subtract, bias, scale, clamp) in a form without branches, so the
// stage's loops over a run compile to vector code: acc = ((256 d +/- lerp + bias) x mul) >> shr.
struct TevOp {
  int sign, bias, mul, shr, lo, hi;
};

TevOp MakeTevOp(int bias, int scale, bool sub, bool clamp) {
  TevOp o;
  o.sign = sub ? -1 : 1;
  o.bias = bias == GX_TB_ADDHALF ? 128 * 256 : bias == GX_TB_SUBHALF ? -128 * 256 : 0;
  o.mul = scale == GX_CS_SCALE_2 ? 2 : scale == GX_CS_SCALE_4 ? 4 : 1;
  o.shr = scale == GX_CS_DIVIDE_2 ? 1 : 0;
  o.lo = clamp ? 0 : -1024;
  o.hi = clamp ? 255 : 1023;
  return o;
}

GX_INLINE int Combine(const TevOp& o, int a, int b, int c, int d) {
  a &= 255;
  b &= 255;
  c &= 255;
  const int cc = c + (c == 255 ? 1 : 0);
  const int lerp = a * (256 - cc) + b * cc;
  const int acc = ((d * 256 + o.sign * lerp + o.bias) * o.mul) >> o.shr;
  const int v = (acc + 128) >> 8;
  return v < o.lo ? o.lo : v > o.hi ? o.hi : v;
}

GX_INLINE bool CompareValue(int op, u32 a, u32 b) { return (op & 1) ? a == b : a > b; }

GX_INLINE int ClampOut(int v, bool clamp) {
  if (clamp) return Clamp8(v);
  return v < -1024 ? -1024 : v > 1023 ? 1023 : v;
}

// The pixel's table of values: rows 0-3 the TEV registers (PREV, REG0-2), 4 the texture, 5 the
// rasterised colour, 6 the konstant, 7 one, 8 a half, 9 zero; each row red, green, blue, alpha.
enum { kRowTex = 4, kRowRas = 5, kRowKonst = 6, kRowOne = 7, kRowHalf = 8, kRowZero = 9, kRows = 10 };

void ColorSource(int sel, u8* row, bool* alpha) {
  static const u8 rows[16] = {0, 0, 1, 1, 2, 2, 3, 3, kRowTex, kRowTex, kRowRas, kRowRas, kRowOne, kRowHalf, kRowKonst, kRowZero};
  *row = rows[sel & 15];
  *alpha = sel < GX_CC_ONE && (sel & 1);
}

u8 AlphaSource(int sel) {
  static const u8 rows[8] = {0, 1, 2, 3, kRowTex, kRowRas, kRowKonst, kRowZero};
  return rows[sel & 7];
}

GX_INLINE u32 Composite(const int v[3], int op) {
  // R8, GR16 and BGR24 compare the red, green-red and blue-green-red composites.
  switch ((op - GX_TEV_COMP_R8_GT) >> 1) {
    case 0: return (u32)(v[0] & 255);
    case 1: return ((u32)(v[1] & 255) << 8) | (u32)(v[0] & 255);
    default: return ((u32)(v[2] & 255) << 16) | ((u32)(v[1] & 255) << 8) | (u32)(v[0] & 255);
  }
}

GX_INLINE bool AlphaTest(int cmp, int a, int ref) {
  switch (cmp) {
    case GX_NEVER: return false;
    case GX_LESS: return a < ref;
    case GX_EQUAL: return a == ref;
    case GX_LEQUAL: return a <= ref;
    case GX_GREATER: return a > ref;
    case GX_NEQUAL: return a != ref;
    case GX_GEQUAL: return a >= ref;
    default: return true;
  }
}

GX_INLINE void Fill(int* p, int n, int v) {
  for (int i = 0; i < n; ++i) p[i] = v;
}

// A blend factor (0..255) for channel ch of each pixel of a run.
void BlendFactors(int f, const int (*src)[kSpanMax], const int (*dst)[kSpanMax], int ch, bool isSrc, int n, int* out) {
  // As a source factor the colour factors name the destination's colour, as a destination factor the source's.
  const int* other = isSrc ? dst[ch] : src[ch];
  switch (f) {
    case GX_BL_ZERO: Fill(out, n, 0); return;
    case GX_BL_ONE: Fill(out, n, 255); return;
    case GX_BL_SRCCLR: memcpy(out, other, sizeof(int) * (size_t)n); return;
    case GX_BL_INVSRCCLR: for (int i = 0; i < n; ++i) out[i] = 255 - other[i]; return;
    case GX_BL_SRCALPHA: memcpy(out, src[3], sizeof(int) * (size_t)n); return;
    case GX_BL_INVSRCALPHA: for (int i = 0; i < n; ++i) out[i] = 255 - src[3][i]; return;
    case GX_BL_DSTALPHA: memcpy(out, dst[3], sizeof(int) * (size_t)n); return;
    default: for (int i = 0; i < n; ++i) out[i] = 255 - dst[3][i]; return;
  }
}

GX_INLINE int Logic(int op, int s, int d) {
  switch (op) {
    case GX_LO_CLEAR: return 0;
    case GX_LO_AND: return s & d;
    case GX_LO_REVAND: return s & ~d & 255;
    case GX_LO_COPY: return s;
    case GX_LO_INVAND: return ~s & d & 255;
    case GX_LO_NOOP: return d;
    case GX_LO_XOR: return s ^ d;
    case GX_LO_OR: return s | d;
    case GX_LO_NOR: return ~(s | d) & 255;
    case GX_LO_EQUIV: return ~(s ^ d) & 255;
    case GX_LO_INV: return ~d & 255;
    case GX_LO_REVOR: return (s | ~d) & 255;
    case GX_LO_INVCOPY: return ~s & 255;
    case GX_LO_INVOR: return (~s | d) & 255;
    case GX_LO_NAND: return ~(s & d) & 255;
    default: return 255;
  }
}

bool HasAlpha(int fmt) { return fmt == GX_PF_RGBA6_Z24; }

// log2 of a positive float to 1/256 of a unit: the exponent plus a table of the mantissa's top bits.
struct Log2Table {
  float t[256];
  Log2Table() {
    for (int i = 0; i < 256; ++i) t[i] = log2f(1.0f + (float)i / 256.0f);
  }
};
const Log2Table kLog2;

GX_INLINE float Log2(float v) {
  u32 bits = AsBits(v);
  int e = (int)((bits >> 23) & 255) - 127;
  return (float)e + kLog2.t[(bits >> 15) & 255];
}

float FogFactor(const PixelSetup& p, u32 z) {
  const float zs = (float)z / 16777215.0f;
  float ze;
  if (p.fogType & 8) {
    ze = p.fogA * zs - p.fogC;
  } else {
    float den = p.fogB - zs;
    ze = den > 0.0f ? p.fogA / den - p.fogC : 1.0f;
  }
  float f = ze < 0.0f ? 0.0f : ze > 1.0f ? 1.0f : ze;
  switch (p.fogType & 7) {
    case 4: f = 1.0f - exp2f(-8.0f * f); break;
    case 5: f = 1.0f - exp2f(-8.0f * f * f); break;
    case 6: f = exp2f(-8.0f * (1.0f - f)); break;
    case 7: f = exp2f(-8.0f * (1.0f - f) * (1.0f - f)); break;
    default: break;
  }
  return f;
}

}  // namespace

u32 QuantizeColor(u32 rgba, int pixelFmt) {
  u32 r = rgba & 255, g = (rgba >> 8) & 255, b = (rgba >> 16) & 255, a = rgba >> 24;
  switch (pixelFmt) {
    case GX_PF_RGBA6_Z24:
      r = (r & 0xFC) | (r >> 6);
      g = (g & 0xFC) | (g >> 6);
      b = (b & 0xFC) | (b >> 6);
      a = (a & 0xFC) | (a >> 6);
      break;
    case GX_PF_RGB565_Z16:
      r = (r & 0xF8) | (r >> 5);
      g = (g & 0xFC) | (g >> 6);
      b = (b & 0xF8) | (b >> 5);
      a = 255;
      break;
    default:
      a = 255;
      break;
  }
  return r | (g << 8) | (b << 16) | (a << 24);
}

namespace {

// Whether the set-up takes the specialised pixel path of ShadeSpan, and where that path finds the
// inputs of the one stage. With one stage the registers hold their loaded values throughout, so
// every input other than the texel and the rasterised colour is a constant of the draw. A stage
// without a texture reads its texel as zeros, as the general path does.
void ChooseFastPath(PixelSetup* p) {
  static u64 stamps = 0;
  p->fastStamp = ++stamps;
  p->fast = false;
  p->fastConsts = 0;
  const TevStage& st = p->stage[0];
  if (p->numStages != 1 || st.ccompare || st.acompare || st.cdest != GX_TEVPREV || st.adest != GX_TEVPREV) return;
  if (st.texEnable) {
    // Each axis clamps, or repeats over a power-of-two size (a mask).
    const Sampler& sm = p->sampler[st.texMap];
    if (!sm.image || sm.needLod || sm.magFilter != GX_LINEAR) return;
    auto axis = [](int wrap, int size) {
      return size > 0 && (wrap == GX_CLAMP || (wrap == GX_REPEAT && (size & (size - 1)) == 0));
    };
    if (!axis(sm.wrapS, sm.image->width) || !axis(sm.wrapT, sm.image->height)) return;
  }
  if (p->zTexOp != GX_ZT_DISABLE || p->fogType != GX_FOG_NONE) return;
  if (p->blendMode != GX_BM_NONE && p->blendMode != GX_BM_BLEND) return;
  // The texel's and the rasterised colour's channels are 8-bit already; the constants of the
  // inputs a, b and c are kept as the operation takes them, to their low eight bits.
  auto input = [p, &st](int row, int ch, bool low8) -> u8 {
    if (row == kRowTex) return (u8)ch;
    if (row == kRowRas) return (u8)(4 + ch);
    int v = row < 4 ? p->regInit[row][ch] : row == kRowKonst ? st.konst[ch] : row == kRowOne ? 255
                                           : row == kRowHalf ? 128 : 0;
    if (low8) v &= 255;
    for (int j = 0; j < p->fastConsts; ++j)
      if (p->fastConst[j] == v) return (u8)(8 + j);
    p->fastConst[p->fastConsts] = v;
    return (u8)(8 + p->fastConsts++);
  };
  for (int k = 0; k < 4; ++k) {
    for (int ch = 0; ch < 3; ++ch) p->fastIn[k * 3 + ch] = input(st.cRow[k], st.cAlpha[k] ? 3 : ch, k < 3);
    p->fastIn[12 + k] = input(st.aRow[k], 3, k < 3);
  }
  const TevOp ops[2] = {MakeTevOp(st.cbias, st.cscale, st.cop == GX_TEV_SUB, st.cclamp),
                        MakeTevOp(st.abias, st.ascale, st.aop == GX_TEV_SUB, st.aclamp)};
  for (int k = 0; k < 2; ++k) {
    const TevOp& o = ops[k];
    const int f[6] = {o.bias, o.lo, o.hi, o.mul == 4 ? 2 : o.mul == 2 ? 1 : 0, o.shr, o.sign < 0 ? 1 : 0};
    memcpy(p->fastOp[k], f, sizeof f);
  }
  p->fast = true;
}

}  // namespace

void BuildPixelSetup(PixelSetup* p) {
  const Processor& gp = GP();
  const u32* bp = gp.bp;
  p->numStages = (int)Field(bp[GX_BP_GENMODE], 10, 4) + 1;
  for (int i = 0; i < 16; ++i) {
    TevStage& s = p->stage[i];
    u32 tref = bp[GX_BP_TREF + i / 2] >> ((i & 1) ? 12 : 0);
    s.texMap = (int)Field(tref, 0, 3);
    s.texCoord = (int)Field(tref, 3, 3);
    s.texEnable = Field(tref, 6, 1) != 0;
    u32 ch = Field(tref, 7, 3);
    s.chan = ch == 0 ? 0 : ch == 1 ? 1 : -1;
    u32 c = bp[GX_BP_TEV_COLOR + 2 * i];
    s.cd = (int)Field(c, 0, 4);
    s.cc = (int)Field(c, 4, 4);
    s.cb = (int)Field(c, 8, 4);
    s.ca = (int)Field(c, 12, 4);
    s.cbias = (int)Field(c, 16, 2);
    s.cclamp = Field(c, 19, 1) != 0;
    s.cscale = (int)Field(c, 20, 2);
    s.cdest = (int)Field(c, 22, 2);
    s.ccompare = s.cbias == 3;
    s.cop = s.ccompare ? GX_TEV_COMP_R8_GT + (int)((Field(c, 20, 2) << 1) | Field(c, 18, 1)) : (int)Field(c, 18, 1);
    u32 a = bp[GX_BP_TEV_ALPHA + 2 * i];
    s.rswap = (int)Field(a, 0, 2);
    s.tswap = (int)Field(a, 2, 2);
    s.ad = (int)Field(a, 4, 3);
    s.ac = (int)Field(a, 7, 3);
    s.ab = (int)Field(a, 10, 3);
    s.aa = (int)Field(a, 13, 3);
    s.abias = (int)Field(a, 16, 2);
    s.aclamp = Field(a, 19, 1) != 0;
    s.ascale = (int)Field(a, 20, 2);
    s.adest = (int)Field(a, 22, 2);
    s.acompare = s.abias == 3;
    s.aop = s.acompare ? GX_TEV_COMP_R8_GT + (int)((Field(a, 20, 2) << 1) | Field(a, 18, 1)) : (int)Field(a, 18, 1);
    u32 ks = bp[GX_BP_TEV_KSEL + i / 2];
    s.kcsel = (int)Field(ks, (i & 1) ? 14 : 4, 5);
    s.kasel = (int)Field(ks, (i & 1) ? 19 : 9, 5);
    const int cin[4] = {s.ca, s.cb, s.cc, s.cd}, ain[4] = {s.aa, s.ab, s.ac, s.ad};
    s.usesRas = s.usesTex = s.usesKonst = false;
    for (int k = 0; k < 4; ++k) {
      ColorSource(cin[k], &s.cRow[k], &s.cAlpha[k]);
      s.aRow[k] = AlphaSource(ain[k]);
      s.usesRas = s.usesRas || s.cRow[k] == kRowRas || s.aRow[k] == kRowRas;
      s.usesTex = s.usesTex || s.cRow[k] == kRowTex || s.aRow[k] == kRowTex;
      s.usesKonst = s.usesKonst || s.cRow[k] == kRowKonst || s.aRow[k] == kRowKonst;
    }
  }
  for (int r = 0; r < 4; ++r) {
    u32 ra = bp[GX_BP_TEV_REG_RA + 2 * r], bg = bp[GX_BP_TEV_REG_BG + 2 * r];
    p->regInit[r][0] = SignExtend11(ra);
    p->regInit[r][3] = SignExtend11(ra >> 12);
    p->regInit[r][2] = SignExtend11(bg);
    p->regInit[r][1] = SignExtend11(bg >> 12);
    u32 kra = gp.konst[2 * r], kbg = gp.konst[2 * r + 1];
    p->konst[r][0] = (int)Field(kra, 0, 8);
    p->konst[r][3] = (int)Field(kra, 12, 8);
    p->konst[r][2] = (int)Field(kbg, 0, 8);
    p->konst[r][1] = (int)Field(kbg, 12, 8);
  }
  for (int t = 0; t < 4; ++t) {
    u32 rg = bp[GX_BP_TEV_KSEL + 2 * t], ba = bp[GX_BP_TEV_KSEL + 2 * t + 1];
    p->swap[t][0] = (int)Field(rg, 0, 2);
    p->swap[t][1] = (int)Field(rg, 2, 2);
    p->swap[t][2] = (int)Field(ba, 0, 2);
    p->swap[t][3] = (int)Field(ba, 2, 2);
  }
  for (int i = 0; i < 16; ++i) {
    TevStage& st = p->stage[i];
    int* k = st.konst;
    if (st.kcsel < 8) {
      k[0] = k[1] = k[2] = KonstFraction(st.kcsel);
    } else if (st.kcsel >= 0x0C && st.kcsel < 0x10) {
      for (int c = 0; c < 3; ++c) k[c] = p->konst[st.kcsel - 0x0C][c];
    } else if (st.kcsel >= 0x10) {
      k[0] = k[1] = k[2] = p->konst[st.kcsel & 3][(st.kcsel - 0x10) >> 2];
    } else {
      k[0] = k[1] = k[2] = 0;
    }
    if (st.kasel < 8) k[3] = KonstFraction(st.kasel);
    else if (st.kasel >= 0x10) k[3] = p->konst[st.kasel & 3][(st.kasel - 0x10) >> 2];
    else k[3] = 0;
  }
  p->regRead = 1;
  for (int i = 0; i < p->numStages; ++i)
    for (int k = 0; k < 4; ++k) {
      if (p->stage[i].cRow[k] < 4) p->regRead |= 1 << p->stage[i].cRow[k];
      if (p->stage[i].aRow[k] < 4) p->regRead |= 1 << p->stage[i].aRow[k];
    }
  bool mapUsed[8] = {};
  for (int i = 0; i < p->numStages; ++i)
    if (p->stage[i].texEnable) mapUsed[p->stage[i].texMap] = true;
  for (int m = 0; m < 8; ++m) {
    Sampler& sm = p->sampler[m];
    sm = Sampler();
    if (!mapUsed[m]) continue;
    const int o = m & 3;
    const u32 mode0 = bp[(m < 4 ? GX_BP_TX_MODE0 : GX_BP_TX_MODE0_4) + o];
    const u32 mode1 = bp[(m < 4 ? GX_BP_TX_MODE1 : GX_BP_TX_MODE1_4) + o];
    const u32 image0 = bp[(m < 4 ? GX_BP_TX_IMAGE0 : GX_BP_TX_IMAGE0_4) + o];
    const u32 image3 = bp[(m < 4 ? GX_BP_TX_IMAGE3 : GX_BP_TX_IMAGE3_4) + o];
    const u32 tlut = bp[(m < 4 ? GX_BP_TX_TLUT : GX_BP_TX_TLUT_4) + o];
    sm.image = GetTexture(mode0, mode1, image0, image3, tlut);
    sm.wrapS = (int)Field(mode0, 0, 2);
    sm.wrapT = (int)Field(mode0, 2, 2);
    sm.magFilter = (int)Field(mode0, 4, 1);
    sm.minFilter = (int)Field(mode0, 5, 3);
    sm.lodBias = (float)(s8)Field(mode0, 9, 8) / 32.0f;
    sm.minLod = (float)Field(mode1, 0, 8) / 16.0f;
    sm.maxLod = (float)Field(mode1, 8, 8) / 16.0f;
    bool minMip = sm.minFilter >= GX_NEAR_MIP_NEAR;
    int minBase = (sm.minFilter == GX_LINEAR || sm.minFilter == GX_LIN_MIP_NEAR || sm.minFilter == GX_LIN_MIP_LIN) ? 1 : 0;
    sm.mip = minMip && sm.image && sm.image->levels > 1;
    sm.needLod = sm.mip || minBase != sm.magFilter;
  }
  u32 ac = bp[GX_BP_ALPHACOMPARE];
  p->aref0 = (int)Field(ac, 0, 8);
  p->aref1 = (int)Field(ac, 8, 8);
  p->acmp0 = (int)Field(ac, 16, 3);
  p->acmp1 = (int)Field(ac, 19, 3);
  p->aop = (int)Field(ac, 22, 2);
  p->alphaAlways = (p->aop == GX_AOP_OR && (p->acmp0 == GX_ALWAYS || p->acmp1 == GX_ALWAYS)) ||
                   (p->aop == GX_AOP_AND && p->acmp0 == GX_ALWAYS && p->acmp1 == GX_ALWAYS);
  u32 zm = bp[GX_BP_ZMODE];
  p->zEnable = Field(zm, 0, 1) != 0;
  p->zFunc = (int)Field(zm, 1, 3);
  p->zUpdate = Field(zm, 4, 1) != 0;
  u32 pe = bp[GX_BP_PE_CONTROL];
  p->pixelFmt = (int)Field(pe, 0, 3);
  u32 zt = bp[GX_BP_ZTEX_MODE];
  p->zTexFmt = (int)Field(zt, 0, 2);
  p->zTexOp = (int)Field(zt, 2, 2);
  p->zTexBias = bp[GX_BP_ZTEX_BIAS] & 0xFFFFFF;
  // A depth texture needs the texture first, so depth is then always tested late.
  p->zEarly = Field(pe, 6, 1) != 0 && p->zTexOp == GX_ZT_DISABLE;
  u32 cm = bp[GX_BP_CMODE0];
  if (Field(cm, 11, 1)) p->blendMode = GX_BM_SUBTRACT;
  else if (Field(cm, 1, 1)) p->blendMode = GX_BM_LOGIC;
  else if (Field(cm, 0, 1)) p->blendMode = GX_BM_BLEND;
  else p->blendMode = GX_BM_NONE;
  p->colorUpdate = Field(cm, 3, 1) != 0;
  p->alphaUpdate = Field(cm, 4, 1) != 0;
  p->dstFactor = (int)Field(cm, 5, 3);
  p->srcFactor = (int)Field(cm, 8, 3);
  p->logicOp = (int)Field(cm, 12, 4);
  u32 cm1 = bp[GX_BP_CMODE1];
  p->dstAlpha = (int)Field(cm1, 0, 8);
  p->dstAlphaEnable = Field(cm1, 8, 1) != 0;
  p->fogType = (int)Field(bp[GX_BP_FOG_TYPE], 0, 4);
  p->fogA = FromFloat24(bp[GX_BP_FOG_A]);
  p->fogB = FromFloat24(bp[GX_BP_FOG_B]);
  p->fogC = FromFloat24(bp[GX_BP_FOG_C]);
  u32 fc = bp[GX_BP_FOG_COLOR];
  p->fogColor[0] = (int)Field(fc, 16, 8);
  p->fogColor[1] = (int)Field(fc, 8, 8);
  p->fogColor[2] = (int)Field(fc, 0, 8);
  ChooseFastPath(p);
}

namespace {

// The table of values of a run of pixels: each row of ShadeSpan's table as four channel arrays.
// The constant rows (one, a half, zero) are filled once.
struct SpanTable {
  int row[kRows][4][kSpanMax];
  SpanTable() {
    const int consts[3] = {255, 128, 0};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kSpanMax; ++i) row[kRowOne + r][c][i] = consts[r];
  }
};

GX_INLINE u32 Composite(int r, int g, int b, int op) {
  const int v[3] = {r, g, b};
  return Composite(v, op);
}

GX_INLINE bool AlphaPass(const PixelSetup& p, int a) {
  const bool t0 = AlphaTest(p.acmp0, a, p.aref0), t1 = AlphaTest(p.acmp1, a, p.aref1);
  switch (p.aop) {
    case GX_AOP_AND: return t0 && t1;
    case GX_AOP_OR: return t0 || t1;
    case GX_AOP_XOR: return t0 != t1;
    default: return t0 == t1;
  }
}

// One stage over the run: its texture and rasterised colour, then the colour and alpha operations.
void RunStage(const PixelSetup& p, const TevStage& st, const Span& sp, SpanTable& tb, const float*& lastS,
              const float*& lastT) {
  static const float kZero[kSpanMax] = {};
  const int n = sp.n;
  int (*tex)[kSpanMax] = tb.row[kRowTex];
  if (st.texEnable) {
    const Sampler& sm = p.sampler[st.texMap];
    const int tc = st.texCoord;
    // A coordinate without a generator reads as zero.
    const bool valid = tc < p.numTexGens;
    const float* S = valid ? sp.s[tc] : kZero;
    const float* T = valid ? sp.t[tc] : kZero;
    const int* sw = p.swap[st.tswap];
    const int sh0 = 8 * sw[0], sh1 = 8 * sw[1], sh2 = 8 * sw[2], sh3 = 8 * sw[3];
    const bool lodNeeded = sm.needLod && sm.image;
    const float W = sm.image ? (float)sm.image->width : 0.0f, H = sm.image ? (float)sm.image->height : 0.0f;
    const int iw = sm.image ? sm.image->width : 0, ih = sm.image ? sm.image->height : 0;
    const bool inlineBilinear = !gGeneralOnly && sm.image && !sm.needLod && sm.magFilter == GX_LINEAR &&
                                sm.wrapS == GX_REPEAT && sm.wrapT == GX_REPEAT && (iw & (iw - 1)) == 0 &&
                                (ih & (ih - 1)) == 0;
    if (inlineBilinear) {
      // The common case of one level, bilinear and repeating over a power-of-two size: the
      // sampler's own arithmetic, inline and without its choices per texel.
      const u32* texels = sm.image->texels.data();
      int U[kSpanMax], V[kSpanMax];
      u32 texel[kSpanMax];
      for (int i = 0; i < n; ++i) {
        U[i] = FloorInt(S[i] * W * 256.0f - 128.0f);
        V[i] = FloorInt(T[i] * H * 256.0f - 128.0f);
      }
      // The texels are looked up over whole groups of eight pixels (those past the run read
      // texel 0 and are never used), so the loop compiles to vector code with gathers.
      const int n8 = (n + 7) & ~7;
      for (int i = n; i < n8; ++i) U[i] = V[i] = 0;
      const int mw = iw - 1, mh = ih - 1;
      for (int i0 = 0; i0 < n8; i0 += 8)
      for (int i = i0; i < i0 + 8; ++i) {
        const int fu = U[i] & 255, fv = V[i] & 255;
        const int x0 = (U[i] >> 8) & mw, x1 = ((U[i] >> 8) + 1) & mw;
        const int y0 = (V[i] >> 8) & mh, y1 = ((V[i] >> 8) + 1) & mh;
        const int r0 = y0 * iw, r1 = y1 * iw;  // within the image: the sizes are at most 1024
        texel[i] = BilinearTexel(texels[r0 + x0], texels[r0 + x1], texels[r1 + x0], texels[r1 + x1], fu, fv);
      }
      for (int i0 = 0; i0 < n8; i0 += 8)
        for (int i = i0; i < i0 + 8; ++i) {
          const u32 v = texel[i];
          tex[0][i] = (int)((v >> sh0) & 255);
          tex[1][i] = (int)((v >> sh1) & 255);
          tex[2][i] = (int)((v >> sh2) & 255);
          tex[3][i] = (int)((v >> sh3) & 255);
        }
    } else if (!lodNeeded && sm.image && !gGeneralOnly) {
      // One level and one filter throughout: the run's texels looked up together.
      u32 texel[kSpanMax];
      SampleTextureRun(sm, S, T, n, texel);
      for (int i = 0; i < n; ++i) {
        const u32 v = texel[i];
        tex[0][i] = (int)((v >> sh0) & 255);
        tex[1][i] = (int)((v >> sh1) & 255);
        tex[2][i] = (int)((v >> sh2) & 255);
        tex[3][i] = (int)((v >> sh3) & 255);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        float lod = 0.0f;
        if (lodNeeded) {
          float rho2 = 0.0f;
          if (valid) {
            float ax = sp.dsdx[tc][i] * W, ay = sp.dtdx[tc][i] * H;
            float bx = sp.dsdy[tc][i] * W, by = sp.dtdy[tc][i] * H;
            const float r0 = ax * ax + ay * ay, r1 = bx * bx + by * by;
            rho2 = r0 < r1 ? r1 : r0;
          }
          lod = rho2 > 1e-30f ? 0.5f * Log2(rho2) : -16.0f;
        }
        const u32 v = SampleTexture(sm, S[i], T[i], lod);
        tex[0][i] = (int)((v >> sh0) & 255);
        tex[1][i] = (int)((v >> sh1) & 255);
        tex[2][i] = (int)((v >> sh2) & 255);
        tex[3][i] = (int)((v >> sh3) & 255);
      }
    }
    lastS = S;
    lastT = T;
  } else if (st.usesTex) {
    for (int c = 0; c < 4; ++c) memset(tex[c], 0, sizeof(int) * (size_t)n);
  }
  if (st.usesRas) {
    int (*ras)[kSpanMax] = tb.row[kRowRas];
    if (st.chan >= 0 && st.chan < p.numColors) {
      const int* sw = p.swap[st.rswap];
      for (int c = 0; c < 4; ++c) memcpy(ras[c], sp.color[st.chan][sw[c]], sizeof(int) * (size_t)n);
    } else {
      for (int c = 0; c < 4; ++c) memset(ras[c], 0, sizeof(int) * (size_t)n);
    }
  }
  if (st.usesKonst) {
    for (int c = 0; c < 4; ++c) Fill(tb.row[kRowKonst][c], kSpanMax, st.konst[c]);
  }

  // The operations run over whole groups of eight pixels, so they compile to vector code: every
  // lane of the table holds a value of some earlier pixel or of its initial fill, and the lanes
  // past the run are computed but never used.
  const int n8 = (n + 7) & ~7;
  const int* in[4][3];
  const int* ain[4];
  for (int k = 0; k < 4; ++k) {
    int (*r)[kSpanMax] = tb.row[st.cRow[k]];
    for (int ch = 0; ch < 3; ++ch) in[k][ch] = st.cAlpha[k] ? r[3] : r[ch];
    ain[k] = tb.row[st.aRow[k]][3];
  }
  int outC[3][kSpanMax], outA[kSpanMax];
  if (!st.ccompare) {
    const TevOp op = MakeTevOp(st.cbias, st.cscale, st.cop == GX_TEV_SUB, st.cclamp);
    for (int ch = 0; ch < 3; ++ch) {
      const int *a = in[0][ch], *b = in[1][ch], *c = in[2][ch], *d = in[3][ch];
      for (int i0 = 0; i0 < n8; i0 += 8)
        for (int i = i0; i < i0 + 8; ++i) outC[ch][i] = Combine(op, a[i], b[i], c[i], d[i]);
    }
  } else if (st.cop >= GX_TEV_COMP_RGB8_GT) {
    for (int ch = 0; ch < 3; ++ch) {
      const int *a = in[0][ch], *b = in[1][ch], *c = in[2][ch], *d = in[3][ch];
      for (int i = 0; i < n; ++i)
        outC[ch][i] =
            ClampOut(d[i] + (CompareValue(st.cop, (u32)(a[i] & 255), (u32)(b[i] & 255)) ? (c[i] & 255) : 0), st.cclamp);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const bool pass = CompareValue(st.cop, Composite(in[0][0][i], in[0][1][i], in[0][2][i], st.cop),
                                     Composite(in[1][0][i], in[1][1][i], in[1][2][i], st.cop));
      for (int ch = 0; ch < 3; ++ch) outC[ch][i] = ClampOut(in[3][ch][i] + (pass ? (in[2][ch][i] & 255) : 0), st.cclamp);
    }
  }
  {
    const int *a = ain[0], *b = ain[1], *c = ain[2], *d = ain[3];
    if (!st.acompare) {
      const TevOp op = MakeTevOp(st.abias, st.ascale, st.aop == GX_TEV_SUB, st.aclamp);
      for (int i0 = 0; i0 < n8; i0 += 8)
        for (int i = i0; i < i0 + 8; ++i) outA[i] = Combine(op, a[i], b[i], c[i], d[i]);
    } else if (st.aop >= GX_TEV_COMP_A8_GT) {
      for (int i = 0; i < n; ++i)
        outA[i] = ClampOut(d[i] + (CompareValue(st.aop, (u32)(a[i] & 255), (u32)(b[i] & 255)) ? (c[i] & 255) : 0),
                           st.aclamp);
    } else {
      // The composite compares of the alpha stage look at the colour inputs.
      for (int i = 0; i < n; ++i) {
        const bool pass = CompareValue(st.aop, Composite(in[0][0][i], in[0][1][i], in[0][2][i], st.aop),
                                       Composite(in[1][0][i], in[1][1][i], in[1][2][i], st.aop));
        outA[i] = ClampOut(d[i] + (pass ? (c[i] & 255) : 0), st.aclamp);
      }
    }
  }
  // Written only now: the inputs may be the stage's own output register.
  for (int ch = 0; ch < 3; ++ch) memcpy(tb.row[st.cdest][ch], outC[ch], sizeof(int) * (size_t)n);
  memcpy(tb.row[st.adest][3], outA, sizeof(int) * (size_t)n);
}

}  // namespace

// The pixel path of the common states, compiled for any x86-64 processor and, where the compiler
// can, for those with 256-bit integer vectors, gathers and population counts; the right one is
// chosen when first used. The helpers of that path take and return vectors and are always
// inlined, so no call passes one: the compiler's note on how such calls would pass them does not
// apply (it is given at the end of the file, so it is turned off for the rest of it).
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
namespace fastbase {
#define QF_FAST_AVX2 0
#define QF_FAST_AVX512 0
#include "gxfastpixels.inc"
#undef QF_FAST_AVX512
#undef QF_FAST_AVX2
}  // namespace fastbase

#if QF_GX_X86
QF_WIDE_BEGIN
namespace fastavx2 {
#define QF_FAST_AVX2 1
#define QF_FAST_AVX512 0
#include "gxfastpixels.inc"
#undef QF_FAST_AVX512
#undef QF_FAST_AVX2
}  // namespace fastavx2
QF_WIDE_END
QF_WIDE512_BEGIN
namespace fastavx512 {
#define QF_FAST_AVX2 1
#define QF_FAST_AVX512 1
#include "gxfastpixels.inc"
#undef QF_FAST_AVX512
#undef QF_FAST_AVX2
}  // namespace fastavx512
QF_WIDE512_END
#endif

namespace {

// The narrowest copy of the pixel path the tests ask for (see PLGXSetRasterBaseVectors): 0 the
// widest the processor has, 1 the baseline, 2 the 256-bit copy without the AVX-512 instructions.
int gVectorLimit = 0;

PixelVectorSet WidestVectors() {
#if QF_GX_X86
  static const PixelVectorSet widest = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt")) return kVectorsBase;
    const bool wide512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return wide512 ? kVectorsAvx512 : kVectorsAvx2;
  }();
  return widest;
#else
  return kVectorsBase;
#endif
}

__attribute__((noinline)) u32 ShadeFastSpan(const PixelSetup& p, const Span& sp) {
#if QF_GX_X86
  switch (PixelVectors()) {
    case kVectorsAvx512: return fastavx512::ShadeFastEntry(p, sp);
    case kVectorsAvx2: return fastavx2::ShadeFastEntry(p, sp);
    default: break;
  }
#endif
  return fastbase::ShadeFastEntry(p, sp);
}

}  // namespace

PixelVectorSet PixelVectors() {
  const PixelVectorSet widest = WidestVectors();
  if (gVectorLimit == 1) return kVectorsBase;
  if (gVectorLimit == 2 && widest == kVectorsAvx512) return kVectorsAvx2;
  return widest;
}

namespace {

// Whether ShadeSpan takes the pixel path of the common states: chosen with the set-up, and with a
// texture, its coordinate has a generator (one without reads as zero on the general path).
GX_INLINE bool FastApplies(const PixelSetup& p) {
  const TevStage& st = p.stage[0];
  return p.fast && !gGeneralOnly && (!st.texEnable || st.texCoord < p.numTexGens);
}

}  // namespace

bool ShadesRowsFast(const PixelSetup& p, int texCoord) {
  const TevStage& st = p.stage[0];
  return FastApplies(p) && (!st.texEnable || st.texCoord == texCoord) &&
         (st.chan == 0 || !(st.chan >= 0 && st.chan < p.numColors));
}

extern "C" void PLGXSetRasterBaseVectors(int base) {
  FinishEfb();
  gVectorLimit = base == 0 ? 0 : base == 2 ? 2 : 1;
}

u64 ShadeRowsFast(const PixelSetup& p, const FastRows& rows, const FastRows* other) {
#if QF_GX_X86
  switch (PixelVectors()) {
    case kVectorsAvx512: return fastavx512::ShadeRowsFastEntry(p, rows, other);
    case kVectorsAvx2: return fastavx2::ShadeRowsFastEntry(p, rows, other);
    default: break;
  }
#endif
  return fastbase::ShadeRowsFastEntry(p, rows, other);
}

// The general path compiled twice, for processors with 256-bit integer vectors and for the rest,
// the right one chosen when the program starts: the arithmetic is integer, so both give the same
// pixels. clang (the fuzz build) cannot combine the clones with flatten; only g++ flattens them.
#if defined(__clang__)
#define QF_SHADE_SPAN_ATTRIBUTES __attribute__((target_clones("avx2", "default")))
#else
#define QF_SHADE_SPAN_ATTRIBUTES __attribute__((target_clones("avx2", "default"), flatten))
#endif
QF_SHADE_SPAN_ATTRIBUTES u32 ShadeSpan(const PixelSetup& p, const Span& sp) {
  Processor& gp = GP();
  const int n = sp.n;
  if (n <= 0) return 0;
  if (FastApplies(p)) return ShadeFastSpan(p, sp);
  const size_t base = (size_t)sp.y * kEfbW + (size_t)sp.x;
  u32* const depth = gp.depth.data() + base;
  u32* const color = gp.color.data() + base;
  u32 z[kSpanMax];
  bool live[kSpanMax];
  int alive = n;
  for (int i = 0; i < n; ++i) {
    z[i] = QuantizeDepth(sp.z[i], p.pixelFmt);
    live[i] = true;
  }
  const bool depthEarly = p.zEarly && p.zEnable;
  // The rasteriser may have tested (and written) depth already, handing over only what passed.
  if (depthEarly && !sp.depthDone) {
    alive = 0;
    for (int i = 0; i < n; ++i) {
      live[i] = DepthTest(p.zFunc, z[i], depth[i]);
      if (!live[i]) continue;
      if (p.zUpdate) depth[i] = z[i];
      ++alive;
    }
    if (alive == 0) return 0;
  }

  static thread_local SpanTable table;
  SpanTable& tb = table;
  // The registers start from their loaded values; those no stage reads (other than PREV, the
  // result) need none. Whole rows are filled: a loop of constant length compiles to vector stores.
  for (int r = 0; r < 4; ++r)
    if (p.regRead & (1 << r))
      for (int c = 0; c < 4; ++c) Fill(tb.row[r][c], kSpanMax, p.regInit[r][c]);
  const float* lastS = nullptr;
  const float* lastT = nullptr;
  int lastTexStage = -1;
  for (int s = 0; s < p.numStages; ++s) {
    RunStage(p, p.stage[s], sp, tb, lastS, lastT);
    if (p.stage[s].texEnable) lastTexStage = s;
  }
  const int (*prev)[kSpanMax] = tb.row[0];

  // The stages' result, then the tests that may still drop pixels.
  // Whole groups of eight pixels where that lets the loops compile to vector code (the lanes
  // past the run hold defined values and are never written out).
  const int n8 = (n + 7) & ~7;
  int src[4][kSpanMax];
  for (int c = 0; c < 4; ++c)
    for (int i0 = 0; i0 < n8; i0 += 8)
      for (int i = i0; i < i0 + 8; ++i) src[c][i] = Clamp8(prev[c][i]);
  if (!p.alphaAlways)
    for (int i = 0; i < n; ++i) live[i] = live[i] && AlphaPass(p, src[3][i]);
  if (p.zTexOp != GX_ZT_DISABLE && lastTexStage >= 0) {
    const Sampler& sm = p.sampler[p.stage[lastTexStage].texMap];
    for (int i = 0; i < n; ++i) {
      if (!live[i]) continue;
      const u32 zt = SampleDepthTexel(sm, lastS[i], lastT[i], p.zTexFmt);
      const u32 nz = (p.zTexOp == GX_ZT_ADD ? z[i] : 0) + zt + p.zTexBias;
      z[i] = QuantizeDepth(nz > GX_MAX_Z24 ? GX_MAX_Z24 : nz, p.pixelFmt);
    }
  }
  if (!depthEarly && p.zEnable) {
    for (int i = 0; i < n; ++i) {
      if (!live[i]) continue;
      live[i] = DepthTest(p.zFunc, z[i], depth[i]);
      if (live[i] && p.zUpdate) depth[i] = z[i];
    }
  }
  if (p.fogType != GX_FOG_NONE) {
    for (int i = 0; i < n; ++i) {
      if (!live[i]) continue;
      const int w = FloorInt(FogFactor(p, z[i]) * 256.0f + 0.5f);
      for (int ch = 0; ch < 3; ++ch) src[ch][i] = (src[ch][i] * (256 - w) + p.fogColor[ch] * w + 128) >> 8;
    }
  }

  // Blending with what the frame buffer holds.
  int dst[4][kSpanMax];
  const u32 alphaFill = HasAlpha(p.pixelFmt) ? 0u : 255u;
  for (int i = 0; i < n; ++i) {
    const u32 old = color[i];
    dst[0][i] = (int)(old & 255);
    dst[1][i] = (int)((old >> 8) & 255);
    dst[2][i] = (int)((old >> 16) & 255);
    dst[3][i] = (int)((old >> 24) | alphaFill);
  }
  for (int c = 0; c < 4; ++c)
    for (int i = n; i < n8; ++i) dst[c][i] = 0;
  int blended[4][kSpanMax];
  // Without blending the result is the stages' own (src is not read again past this point).
  const bool blends = p.blendMode == GX_BM_BLEND || p.blendMode == GX_BM_SUBTRACT || p.blendMode == GX_BM_LOGIC;
  int (*out)[kSpanMax] = blends ? blended : src;
  switch (p.blendMode) {
    case GX_BM_BLEND:
      for (int ch = 0; ch < 4; ++ch) {
        int fs[kSpanMax], fd[kSpanMax];
        BlendFactors(p.srcFactor, src, dst, ch, true, n8, fs);
        BlendFactors(p.dstFactor, src, dst, ch, false, n8, fd);
        for (int i0 = 0; i0 < n8; i0 += 8)
          for (int i = i0; i < i0 + 8; ++i) {
            const int f0 = fs[i] + (fs[i] >> 7), f1 = fd[i] + (fd[i] >> 7);
            const int v = (src[ch][i] * f0 + dst[ch][i] * f1 + 128) >> 8;
            out[ch][i] = v > 255 ? 255 : v;
          }
      }
      break;
    case GX_BM_SUBTRACT:
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < n; ++i) {
          const int v = dst[ch][i] - src[ch][i];
          out[ch][i] = v < 0 ? 0 : v;
        }
      break;
    case GX_BM_LOGIC:
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < n; ++i) out[ch][i] = Logic(p.logicOp, src[ch][i], dst[ch][i]);
      break;
    default:
      break;
  }
  if (p.dstAlphaEnable) Fill(out[3], n, p.dstAlpha);
  if (!p.colorUpdate) memcpy(out, dst, sizeof(int) * 3 * kSpanMax);
  if (!p.alphaUpdate) memcpy(out[3], dst[3], sizeof(int) * (size_t)n);

  u32 written = 0;
  for (int i = 0; i < n; ++i) {
    if (!live[i]) continue;
    color[i] = QuantizeColor(Pack(out[0][i], out[1][i], out[2][i], out[3][i]), p.pixelFmt);
    ++written;
  }
  return written;
}

}  // namespace gx
