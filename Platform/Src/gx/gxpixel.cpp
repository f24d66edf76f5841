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
#include <math.h>

#include "gxdraw.h"

namespace gx {

namespace {

inline int SignExtend11(u32 v) { return (int)(v & 0x7FF) - ((v & 0x400) ? 0x800 : 0); }

int KonstFraction(int sel) {
  static const int k[8] = {255, 223, 191, 159, 128, 96, 64, 32};
  return k[sel & 7];
}

struct Color4 {
  int c[4];
};

inline int Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

inline int Combine(int a, int b, int c, int d, int bias, int scale, bool sub, bool clamp) {
  a &= 255;
  b &= 255;
  c &= 255;
  const int cc = c == 255 ? 256 : c;
  const int lerp = a * (256 - cc) + b * cc;
  int acc = d * 256 + (sub ? -lerp : lerp);
  if (bias == GX_TB_ADDHALF) acc += 128 * 256;
  else if (bias == GX_TB_SUBHALF) acc -= 128 * 256;
  switch (scale) {
    case GX_CS_SCALE_2: acc *= 2; break;
    case GX_CS_SCALE_4: acc *= 4; break;
    case GX_CS_DIVIDE_2: acc >>= 1; break;
    default: break;
  }
  int v = (acc + 128) >> 8;
  if (clamp) return Clamp8(v);
  return v < -1024 ? -1024 : v > 1023 ? 1023 : v;
}

inline bool CompareValue(int op, u32 a, u32 b) { return (op & 1) ? a == b : a > b; }

inline int ClampOut(int v, bool clamp) {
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

inline u32 Composite(const int v[3], int op) {
  // R8, GR16 and BGR24 compare the red, green-red and blue-green-red composites.
  switch ((op - GX_TEV_COMP_R8_GT) >> 1) {
    case 0: return (u32)(v[0] & 255);
    case 1: return ((u32)(v[1] & 255) << 8) | (u32)(v[0] & 255);
    default: return ((u32)(v[2] & 255) << 16) | ((u32)(v[1] & 255) << 8) | (u32)(v[0] & 255);
  }
}

inline bool AlphaTest(int cmp, int a, int ref) {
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

inline bool DepthTest(int func, u32 z, u32 dst) {
  switch (func) {
    case GX_NEVER: return false;
    case GX_LESS: return z < dst;
    case GX_EQUAL: return z == dst;
    case GX_LEQUAL: return z <= dst;
    case GX_GREATER: return z > dst;
    case GX_NEQUAL: return z != dst;
    case GX_GEQUAL: return z >= dst;
    default: return true;
  }
}

inline int Factor(int f, const int src[4], const int dst[4], int ch, bool isSrc) {
  switch (f) {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 255;
    case GX_BL_SRCCLR: return isSrc ? dst[ch] : src[ch];
    case GX_BL_INVSRCCLR: return 255 - (isSrc ? dst[ch] : src[ch]);
    case GX_BL_SRCALPHA: return src[3];
    case GX_BL_INVSRCALPHA: return 255 - src[3];
    case GX_BL_DSTALPHA: return dst[3];
    default: return 255 - dst[3];
  }
}

inline int Logic(int op, int s, int d) {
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
float Log2(float v) {
  static const float* table = [] {
    static float t[256];
    for (int i = 0; i < 256; ++i) t[i] = log2f(1.0f + (float)i / 256.0f);
    return t;
  }();
  u32 bits = AsBits(v);
  int e = (int)((bits >> 23) & 255) - 127;
  return (float)e + table[(bits >> 15) & 255];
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

u32 QuantizeDepth(u32 z, int pixelFmt) {
  z &= GX_MAX_Z24;
  if (pixelFmt == GX_PF_RGB565_Z16) z &= 0xFFFF00;
  return z;
}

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
    s.usesRas = false;
    for (int k = 0; k < 4; ++k) {
      ColorSource(cin[k], &s.cRow[k], &s.cAlpha[k]);
      s.aRow[k] = AlphaSource(ain[k]);
      s.usesRas = s.usesRas || s.cRow[k] == kRowRas || s.aRow[k] == kRowRas;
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
}

void ShadeFragment(const PixelSetup& p, Fragment& f) {
  Processor& gp = GP();
  const size_t idx = (size_t)f.y * kEfbW + (size_t)f.x;
  u32 z = QuantizeDepth(f.z, p.pixelFmt);
  bool depthDone = false;
  if (p.zEarly && p.zEnable) {
    if (!DepthTest(p.zFunc, z, gp.depth[idx])) return;
    if (p.zUpdate) gp.depth[idx] = z;
    depthDone = true;
  }

  int val[kRows][4];
  memcpy(val, p.regInit, sizeof p.regInit);
  for (int c = 0; c < 4; ++c) {
    val[kRowOne][c] = 255;
    val[kRowHalf][c] = 128;
    val[kRowZero][c] = 0;
  }
  int lastTexStage = -1;
  float lastS = 0, lastT = 0;
  for (int i = 0; i < p.numStages; ++i) {
    const TevStage& st = p.stage[i];
    int* texel = val[kRowTex];
    if (st.texEnable) {
      const Sampler& sm = p.sampler[st.texMap];
      const int tc = st.texCoord;
      float lod = 0.0f;
      if (sm.needLod && sm.image) {
        const float W = (float)sm.image->width, H = (float)sm.image->height;
        float ax = f.dsdx[tc] * W, ay = f.dtdx[tc] * H;
        float bx = f.dsdy[tc] * W, by = f.dtdy[tc] * H;
        float rho2 = std::max(ax * ax + ay * ay, bx * bx + by * by);
        lod = rho2 > 1e-30f ? 0.5f * Log2(rho2) : -16.0f;
      }
      u32 v = SampleTexture(sm, f.s[tc], f.t[tc], lod);
      int raw[4] = {(int)(v & 255), (int)((v >> 8) & 255), (int)((v >> 16) & 255), (int)(v >> 24)};
      const int* sw = p.swap[st.tswap];
      texel[0] = raw[sw[0]];
      texel[1] = raw[sw[1]];
      texel[2] = raw[sw[2]];
      texel[3] = raw[sw[3]];
      lastTexStage = i;
      lastS = f.s[tc];
      lastT = f.t[tc];
    } else {
      texel[0] = texel[1] = texel[2] = texel[3] = 0;
    }
    if (st.usesRas) {
      int* ras = val[kRowRas];
      if (st.chan >= 0) {
        const int* c = f.color[st.chan];
        const int* sw = p.swap[st.rswap];
        ras[0] = c[sw[0]];
        ras[1] = c[sw[1]];
        ras[2] = c[sw[2]];
        ras[3] = c[sw[3]];
      } else {
        ras[0] = ras[1] = ras[2] = ras[3] = 0;
      }
    }
    memcpy(val[kRowKonst], st.konst, sizeof st.konst);

    int in[4][3];
    for (int k = 0; k < 4; ++k) {
      const int* row = val[st.cRow[k]];
      if (st.cAlpha[k]) {
        in[k][0] = in[k][1] = in[k][2] = row[3];
      } else {
        in[k][0] = row[0];
        in[k][1] = row[1];
        in[k][2] = row[2];
      }
    }
    const int* ca = in[0];
    const int* cb = in[1];
    const int* cc = in[2];
    const int* cd = in[3];
    const int aa = val[st.aRow[0]][3], ab = val[st.aRow[1]][3], ac = val[st.aRow[2]][3], ad = val[st.aRow[3]][3];

    int outC[3];
    if (!st.ccompare) {
      for (int ch = 0; ch < 3; ++ch)
        outC[ch] = Combine(ca[ch], cb[ch], cc[ch], cd[ch], st.cbias, st.cscale, st.cop == GX_TEV_SUB, st.cclamp);
    } else if (st.cop >= GX_TEV_COMP_RGB8_GT) {
      for (int ch = 0; ch < 3; ++ch)
        outC[ch] = ClampOut(cd[ch] + (CompareValue(st.cop, (u32)(ca[ch] & 255), (u32)(cb[ch] & 255)) ? (cc[ch] & 255) : 0),
                            st.cclamp);
    } else {
      bool pass = CompareValue(st.cop, Composite(ca, st.cop), Composite(cb, st.cop));
      for (int ch = 0; ch < 3; ++ch) outC[ch] = ClampOut(cd[ch] + (pass ? (cc[ch] & 255) : 0), st.cclamp);
    }
    int outA;
    if (!st.acompare) {
      outA = Combine(aa, ab, ac, ad, st.abias, st.ascale, st.aop == GX_TEV_SUB, st.aclamp);
    } else if (st.aop >= GX_TEV_COMP_A8_GT) {
      outA = ClampOut(ad + (CompareValue(st.aop, (u32)(aa & 255), (u32)(ab & 255)) ? (ac & 255) : 0), st.aclamp);
    } else {
      // The composite compares of the alpha stage look at the colour inputs.
      bool pass = CompareValue(st.aop, Composite(ca, st.aop), Composite(cb, st.aop));
      outA = ClampOut(ad + (pass ? (ac & 255) : 0), st.aclamp);
    }
    val[st.cdest][0] = outC[0];
    val[st.cdest][1] = outC[1];
    val[st.cdest][2] = outC[2];
    val[st.adest][3] = outA;
  }
  const int (*reg)[4] = val;
  int src[4] = {Clamp8(reg[0][0]), Clamp8(reg[0][1]), Clamp8(reg[0][2]), Clamp8(reg[0][3])};

  if (!p.alphaAlways) {
    bool t0 = AlphaTest(p.acmp0, src[3], p.aref0), t1 = AlphaTest(p.acmp1, src[3], p.aref1);
    bool pass;
    switch (p.aop) {
      case GX_AOP_AND: pass = t0 && t1; break;
      case GX_AOP_OR: pass = t0 || t1; break;
      case GX_AOP_XOR: pass = t0 != t1; break;
      default: pass = t0 == t1; break;
    }
    if (!pass) return;
  }

  if (p.zTexOp != GX_ZT_DISABLE && lastTexStage >= 0) {
    const Sampler& sm = p.sampler[p.stage[lastTexStage].texMap];
    u32 zt = SampleDepthTexel(sm, lastS, lastT, p.zTexFmt);
    u32 nz = (p.zTexOp == GX_ZT_ADD ? z : 0) + zt + p.zTexBias;
    z = QuantizeDepth(nz > GX_MAX_Z24 ? GX_MAX_Z24 : nz, p.pixelFmt);
  }
  if (!depthDone && p.zEnable) {
    if (!DepthTest(p.zFunc, z, gp.depth[idx])) return;
    if (p.zUpdate) gp.depth[idx] = z;
  }

  if (p.fogType != GX_FOG_NONE) {
    int w = FloorInt(FogFactor(p, z) * 256.0f + 0.5f);
    for (int ch = 0; ch < 3; ++ch) src[ch] = (src[ch] * (256 - w) + p.fogColor[ch] * w + 128) >> 8;
  }

  const u32 old = gp.color[idx];
  int dst[4] = {(int)(old & 255), (int)((old >> 8) & 255), (int)((old >> 16) & 255), (int)(old >> 24)};
  if (!HasAlpha(p.pixelFmt)) dst[3] = 255;
  int out[4];
  switch (p.blendMode) {
    case GX_BM_BLEND:
      for (int ch = 0; ch < 4; ++ch) {
        int fs = Factor(p.srcFactor, src, dst, ch, true), fd = Factor(p.dstFactor, src, dst, ch, false);
        fs += fs >> 7;
        fd += fd >> 7;
        int v = (src[ch] * fs + dst[ch] * fd + 128) >> 8;
        out[ch] = v > 255 ? 255 : v;
      }
      break;
    case GX_BM_SUBTRACT:
      for (int ch = 0; ch < 4; ++ch) out[ch] = std::max(0, dst[ch] - src[ch]);
      break;
    case GX_BM_LOGIC:
      for (int ch = 0; ch < 4; ++ch) out[ch] = Logic(p.logicOp, src[ch], dst[ch]);
      break;
    default:
      for (int ch = 0; ch < 4; ++ch) out[ch] = src[ch];
      break;
  }
  if (p.dstAlphaEnable) out[3] = p.dstAlpha;
  if (!p.colorUpdate) {
    out[0] = dst[0];
    out[1] = dst[1];
    out[2] = dst[2];
  }
  if (!p.alphaUpdate) out[3] = dst[3];
  gp.color[idx] = QuantizeColor(Pack(out[0], out[1], out[2], out[3]), p.pixelFmt);
  gp.stats.pixels++;
}

}  // namespace gx
