// The transform unit: position and normal matrices, the projection, per-vertex lighting of the two
// colour channels, and texture-coordinate generation. Lighting runs in single precision in a fixed
// order and each channel's result is rounded to 8 bits per vertex, as the hardware lights vertices.
#include "gxhot.h"
#include <emmintrin.h>
#include <math.h>
#include <stddef.h>

#include "gxdraw.h"

namespace gx {

namespace {

// The transform unit's memory, read by word address. Every address read lies within it: matrix
// and post-matrix indices have six bits (rows up to 63 * 4 + 11 past their base), normal matrices
// five, and lights are eight.
struct XfWords {
  const u32* mem;
  GX_INLINE float operator()(int addr) const { return AsFloat(mem[addr]); }
};
static_assert(GX_XF_PTMTX_BASE + 63 * 4 + 11 < kXfMemWords && GX_XF_LIGHT_BASE + 7 * 16 + 15 < kXfMemWords &&
                  GX_XF_NRMMTX_BASE + 31 * 3 + 8 < GX_XF_PTMTX_BASE && 63 * 4 + 11 < GX_XF_NRMMTX_BASE,
              "the matrices and lights lie within the transform unit's memory");

// Row r of a matrix of four columns at word address base (position, texture and post matrices).
GX_INLINE void Apply34(const XfWords& XfMem, int base, const float in[4], float out[3]) {
  for (int r = 0; r < 3; ++r) {
    int a = base + r * 4;
    out[r] = XfMem(a) * in[0] + XfMem(a + 1) * in[1] + XfMem(a + 2) * in[2] + XfMem(a + 3) * in[3];
  }
}

struct Rgba {
  float r, g, b, a;
};

Rgba Unpack(u32 v) {  // 0xRRGGBBAA
  return Rgba{(float)(v >> 24), (float)((v >> 16) & 255), (float)((v >> 8) & 255), (float)(v & 255)};
}

// k / 255 for the byte values k, worked out once: colours reach the lighting as whole numbers.
struct Unit255 {
  float v[256];
  constexpr Unit255() : v{} {
    for (int k = 0; k < 256; ++k) v[k] = (float)k / 255.0f;
  }
};
constexpr Unit255 kUnit;

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

inline float Round255(float v) {
  if (!(v > 0.0f)) return 0.0f;
  if (v >= 255.0f) return 255.0f;
  return (float)(int)(v + 0.5f);
}

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The weight of one light for one channel: the diffuse term times the attenuation.
GX_INLINE float LightWeight(const XfWords& XfMem, u32 ctrl, int light, const float pos[3], const float nrm[3]) {
  const int base = GX_XF_LIGHT_BASE + light * 16;
  float lp[3] = {XfMem(base + 10), XfMem(base + 11), XfMem(base + 12)};
  float ld[3] = {XfMem(base + 13), XfMem(base + 14), XfMem(base + 15)};
  float L[3] = {lp[0] - pos[0], lp[1] - pos[1], lp[2] - pos[2]};
  float d2 = Dot3(L, L);
  float d = sqrtf(d2);
  if (d > 0.0f) {
    L[0] /= d;
    L[1] /= d;
    L[2] /= d;
  }
  float nl = Dot3(nrm, L);
  float diffuse = 1.0f;
  switch (Field(ctrl, GX_XF_CHAN_DIFFUSE_SHIFT, 2)) {
    case GX_DF_SIGN: diffuse = nl; break;
    case GX_DF_CLAMP: diffuse = nl > 0.0f ? nl : 0.0f; break;
    default: break;
  }
  float atten = 1.0f;
  if (ctrl & GX_XF_CHAN_ATTN_ENABLE) {
    float a0 = XfMem(base + 4), a1 = XfMem(base + 5), a2 = XfMem(base + 6);
    float k0 = XfMem(base + 7), k1 = XfMem(base + 8), k2 = XfMem(base + 9);
    float c, dist;
    if (ctrl & GX_XF_CHAN_ATTN_SPOT) {
      // The angle between the light's direction and the way from the light to the vertex.
      float toV[3] = {-L[0], -L[1], -L[2]};
      c = Dot3(toV, ld);
      if (c < 0.0f) c = 0.0f;
      dist = d;
    } else {
      // Specular: the direction holds the half-angle vector; nothing when facing away.
      if (nl <= 0.0f) return 0.0f;
      c = Dot3(nrm, ld);
      if (c < 0.0f) c = 0.0f;
      dist = c;
    }
    float aa = a0 + a1 * c + a2 * c * c;
    if (aa < 0.0f) aa = 0.0f;
    float dd = k0 + k1 * dist + k2 * dist * dist;
    atten = dd > 0.0f ? aa / dd : 0.0f;
  }
  return diffuse * atten;
}

u32 LightMask(u32 ctrl) {
  return Field(ctrl, GX_XF_CHAN_LIGHTS_LO_SHIFT, 4) | (Field(ctrl, GX_XF_CHAN_LIGHTS_HI_SHIFT, 4) << 4);
}

void LightChannel(const XfPlan& plan, int chan, const InVertex& in, const float pos[3], const float nrm[3],
                  float out[4]) {
  const XfWords XfMem{plan.xf.mem};
  const XfChanPlan& c = plan.chan[chan];
  const u32 cc = c.cc, ac = c.ac;
  const u8* const clr = in.clr[chan];
  Rgba vtx{(float)clr[0], (float)clr[1], (float)clr[2], (float)clr[3]};
  const Rgba matReg{c.mat[0], c.mat[1], c.mat[2], c.mat[3]};

  // The weights of the lights the colour used, for the alpha when it weighs the lights alike.
  float weight[8];

  // Colour.
  Rgba mat = (cc & GX_XF_CHAN_MATSRC) ? vtx : matReg;
  if (!(cc & GX_XF_CHAN_ENABLE)) {
    out[0] = mat.r;
    out[1] = mat.g;
    out[2] = mat.b;
  } else {
    float sum[3] = {c.ambUnit[0], c.ambUnit[1], c.ambUnit[2]};
    if (cc & GX_XF_CHAN_AMBSRC) {
      sum[0] = kUnit.v[clr[0]];
      sum[1] = kUnit.v[clr[1]];
      sum[2] = kUnit.v[clr[2]];
    }
    for (int k = 0; k < c.numColorLights; ++k) {
      const int i = c.colorLight[k];
      float w = LightWeight(XfMem, cc, i, pos, nrm);
      weight[i] = w;
      sum[0] += w * c.colorLightUnit[k][0];
      sum[1] += w * c.colorLightUnit[k][1];
      sum[2] += w * c.colorLightUnit[k][2];
    }
    out[0] = Round255(mat.r * Clamp01(sum[0]));
    out[1] = Round255(mat.g * Clamp01(sum[1]));
    out[2] = Round255(mat.b * Clamp01(sum[2]));
  }

  // Alpha.
  float matA = (ac & GX_XF_CHAN_MATSRC) ? vtx.a : matReg.a;
  if (!(ac & GX_XF_CHAN_ENABLE)) {
    out[3] = matA;
  } else {
    float sum = (ac & GX_XF_CHAN_AMBSRC) ? kUnit.v[clr[3]] : c.ambUnit[3];
    for (int k = 0; k < c.numAlphaLights; ++k) {
      const int i = c.alphaLight[k];
      float w = c.alphaReusesWeight[k] ? weight[i] : LightWeight(XfMem, ac, i, pos, nrm);
      sum += w * c.alphaLightUnit[k];
    }
    out[3] = Round255(matA * Clamp01(sum));
  }
}

}  // namespace

void MakeXfPlan(const XfState& xf, XfPlan* plan) {
  plan->xf = xf;
  const u32* pr = &xf.reg[GX_XF_PROJECTION - 0x1000];
  for (int i = 0; i < 6; ++i) plan->proj[i] = AsFloat(pr[i]);
  plan->ortho = pr[6] == GX_ORTHOGRAPHIC;
  plan->numColors = (int)(xf.reg[GX_XF_NUM_COLORS - 0x1000] & 3);
  for (int chan = 0; chan < 2; ++chan) {
    XfChanPlan& c = plan->chan[chan];
    c.cc = xf.reg[GX_XF_CHAN_COLOR0 - 0x1000 + chan];
    c.ac = xf.reg[GX_XF_CHAN_ALPHA0 - 0x1000 + chan];
    const u32 mat = xf.reg[GX_XF_MATERIAL0 - 0x1000 + chan], amb = xf.reg[GX_XF_AMBIENT0 - 0x1000 + chan];
    const Rgba m = Unpack(mat);
    c.mat[0] = m.r;
    c.mat[1] = m.g;
    c.mat[2] = m.b;
    c.mat[3] = m.a;
    for (int k = 0; k < 4; ++k) c.ambUnit[k] = kUnit.v[(amb >> (24 - 8 * k)) & 255];
    // The lights in order, with their colours as the sums take them.
    c.numColorLights = c.numAlphaLights = 0;
    const u32 colorMask = LightMask(c.cc), alphaMask = LightMask(c.ac);
    // The bits of a channel's control that LightWeight reads: the alpha takes the colour's weight
    // of a light where the colour is lit by it and the two weigh the lights alike.
    constexpr u32 kWeighs = (3u << GX_XF_CHAN_DIFFUSE_SHIFT) | GX_XF_CHAN_ATTN_ENABLE | GX_XF_CHAN_ATTN_SPOT;
    const u32 weighed = (c.cc & GX_XF_CHAN_ENABLE) && !((c.ac ^ c.cc) & kWeighs) ? colorMask : 0;
    for (int i = 0; i < 8; ++i) {
      const u32 color = xf.mem[GX_XF_LIGHT_BASE + i * 16 + 3];
      if (colorMask & (1u << i)) {
        const int k = c.numColorLights++;
        c.colorLight[k] = i;
        for (int ch = 0; ch < 3; ++ch) c.colorLightUnit[k][ch] = kUnit.v[(color >> (24 - 8 * ch)) & 255];
      }
      if (alphaMask & (1u << i)) {
        const int k = c.numAlphaLights++;
        c.alphaLight[k] = i;
        c.alphaLightUnit[k] = kUnit.v[color & 255];
        c.alphaReusesWeight[k] = (weighed >> i) & 1;
      }
    }
  }
  int numTexGens = (int)(xf.reg[GX_XF_NUM_TEXGENS - 0x1000] & 15);
  plan->numTexGens = numTexGens > 8 ? 8 : numTexGens;
  for (int n = 0; n < plan->numTexGens; ++n) {
    const u32 tg = xf.reg[GX_XF_TEXGEN - 0x1000 + n], post = xf.reg[GX_XF_POSTTEX - 0x1000 + n];
    XfTexGenPlan& t = plan->texGen[n];
    t.func = (int)Field(tg, 0, 4);
    t.src = (int)Field(tg, 4, 5);
    t.normalize = (post & 0x100) != 0;
    t.post = (int)Field(post, 0, 6);
  }
  // What TransformVertices does four at a time (see there); anything else goes vertex by vertex.
  bool four = true;
  for (int chan = 0; chan < 2 && chan < plan->numColors; ++chan)
    for (u32 ctrl : {plan->chan[chan].cc, plan->chan[chan].ac})
      if ((ctrl & GX_XF_CHAN_ENABLE) && (ctrl & GX_XF_CHAN_ATTN_ENABLE)) four = false;
  for (int n = 0; n < plan->numTexGens; ++n) {
    const XfTexGenPlan& t = plan->texGen[n];
    const bool source = t.src <= GX_TG_TANGENT || (t.src >= GX_TG_TEX0 && t.src <= GX_TG_TEX7);
    if ((t.func != GX_TG_MTX3x4 && t.func != GX_TG_MTX2x4) || !source || t.normalize ||
        t.post != GX_PTIDENTITY - GX_PTTEXMTX0)
      four = false;
  }
  plan->fourAtOnce = four;
}

void TransformVertex(const XfPlan& plan, const InVertex& in, Vertex* out) {
  const XfWords XfMem{plan.xf.mem};
  const float p4[4] = {in.pos[0], in.pos[1], in.pos[2], 1.0f};
  float vp[3];
  Apply34(XfMem, in.pnIdx * 4, p4, vp);

  // Normal matrices lie three words a row; the slot follows the position matrix's row.
  float vn[3] = {0, 0, 0};
  if (in.hasNrm) {
    int nb = GX_XF_NRMMTX_BASE + (in.pnIdx & 31) * 3;
    for (int r = 0; r < 3; ++r)
      vn[r] = XfMem(nb + r * 3) * in.nrm[0] + XfMem(nb + r * 3 + 1) * in.nrm[1] + XfMem(nb + r * 3 + 2) * in.nrm[2];
  }

  const float* const p = plan.proj;
  if (plan.ortho) {
    out->clip[0] = p[0] * vp[0] + p[1];
    out->clip[1] = p[2] * vp[1] + p[3];
    out->clip[2] = p[4] * vp[2] + p[5];
    out->clip[3] = 1.0f;
  } else {
    out->clip[0] = p[0] * vp[0] + p[1] * vp[2];
    out->clip[1] = p[2] * vp[1] + p[3] * vp[2];
    out->clip[2] = p[4] * vp[2] + p[5];
    out->clip[3] = -vp[2];
  }

  for (int c = 0; c < 2; ++c) {
    if (c < plan.numColors) {
      LightChannel(plan, c, in, vp, vn, out->color[c]);
    } else {
      out->color[c][0] = out->color[c][1] = out->color[c][2] = out->color[c][3] = 0.0f;
    }
  }

  const int numTexGens = plan.numTexGens;
  // The coordinates past numTexGens stay zero.
  for (int n = numTexGens; n < 8; ++n) out->tex[n][0] = out->tex[n][1] = out->tex[n][2] = 0.0f;
  for (int n = 0; n < numTexGens; ++n) {
    const int func = plan.texGen[n].func, src = plan.texGen[n].src;
    float r[3] = {0, 0, 1};
    if (func == GX_TG_SRTG) {
      // The colour channel's red and green become s and t.
      const float* col = out->color[src == GX_TG_COLOR1 ? 1 : 0];
      r[0] = col[0] / 256.0f;
      r[1] = col[1] / 256.0f;
    } else {
      float s4[4] = {0, 0, 1, 1};
      if (src == GX_TG_POS) {
        s4[0] = in.pos[0];
        s4[1] = in.pos[1];
        s4[2] = in.pos[2];
      } else if (src == GX_TG_NRM || src == GX_TG_BINRM || src == GX_TG_TANGENT) {
        s4[0] = in.nrm[0];
        s4[1] = in.nrm[1];
        s4[2] = in.nrm[2];
      } else if (src >= GX_TG_TEX0 && src <= GX_TG_TEX7) {
        s4[0] = in.tex[src - GX_TG_TEX0][0];
        s4[1] = in.tex[src - GX_TG_TEX0][1];
      } else if (src >= GX_TG_TEXCOORD0 && src <= GX_TG_TEXCOORD6) {
        const float* prev = out->tex[src - GX_TG_TEXCOORD0];
        float q = prev[2] != 0.0f ? prev[2] : 1.0f;
        s4[0] = prev[0] / q;
        s4[1] = prev[1] / q;
      } else if (src == GX_TG_COLOR0 || src == GX_TG_COLOR1) {
        const float* col = out->color[src == GX_TG_COLOR1 ? 1 : 0];
        s4[0] = col[0] / 256.0f;
        s4[1] = col[1] / 256.0f;
      }
      if (func >= GX_TG_BUMP0 && func <= GX_TG_BUMP7) {
        // Emboss bump offsets are not modelled: the coordinate passes through.
        r[0] = s4[0];
        r[1] = s4[1];
      } else {
        int base = in.texIdx[n] * 4;
        if (func == GX_TG_MTX2x4) {
          for (int k = 0; k < 2; ++k) {
            int a = base + k * 4;
            r[k] = XfMem(a) * s4[0] + XfMem(a + 1) * s4[1] + XfMem(a + 2) * s4[2] + XfMem(a + 3) * s4[3];
          }
          r[2] = 1.0f;
        } else {
          Apply34(XfMem, base, s4, r);
        }
        if (plan.texGen[n].normalize) {
          float len = sqrtf(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
          if (len > 0.0f) {
            r[0] /= len;
            r[1] /= len;
            r[2] /= len;
          }
        }
        const int pt = plan.texGen[n].post;
        if (pt != GX_PTIDENTITY - GX_PTTEXMTX0) {
          float in4[4] = {r[0], r[1], r[2], 1.0f};
          Apply34(XfMem, GX_XF_PTMTX_BASE + pt * 4, in4, r);
        }
      }
    }
    out->tex[n][0] = r[0];
    out->tex[n][1] = r[1];
    out->tex[n][2] = r[2];
  }
}

namespace {

// Four vertices, one in each lane of a vector: the operations of TransformVertex in the same order
// on each lane, so that each lane's result is the one TransformVertex gives (the build does not
// fuse multiplies and adds; square roots and quotients are exact in both).
using V4 = __m128;

GX_INLINE V4 Splat(float v) { return _mm_set1_ps(v); }
GX_INLINE V4 Select(V4 mask, V4 a, V4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
GX_INLINE V4 Lanes(const InVertex* in, float (*get)(const InVertex&)) {
  return _mm_setr_ps(get(in[0]), get(in[1]), get(in[2]), get(in[3]));
}

// Clamp01 and Round255 lane by lane, a NaN taken as they take it.
GX_INLINE V4 Clamp01x4(V4 v) {
  const V4 zero = _mm_setzero_ps(), one = Splat(1.0f);
  return _mm_andnot_ps(_mm_cmplt_ps(v, zero), Select(_mm_cmpgt_ps(v, one), one, v));
}
GX_INLINE V4 Round255x4(V4 v) {
  const V4 rounded = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(v, Splat(0.5f))));
  const V4 top = Select(_mm_cmpge_ps(v, Splat(255.0f)), Splat(255.0f), rounded);
  return _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), top);
}

// LightWeight of a light without attenuation.
GX_INLINE V4 LightWeightx4(const XfWords& XfMem, u32 ctrl, int light, const V4 pos[3], const V4 nrm[3]) {
  const int base = GX_XF_LIGHT_BASE + light * 16;
  V4 L[3];
  for (int k = 0; k < 3; ++k) L[k] = _mm_sub_ps(Splat(XfMem(base + 10 + k)), pos[k]);
  const V4 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(L[0], L[0]), _mm_mul_ps(L[1], L[1])), _mm_mul_ps(L[2], L[2]));
  const V4 d = _mm_sqrt_ps(d2);
  const V4 apart = _mm_cmpgt_ps(d, _mm_setzero_ps());
  for (int k = 0; k < 3; ++k) L[k] = Select(apart, _mm_div_ps(L[k], d), L[k]);
  const V4 nl = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nrm[0], L[0]), _mm_mul_ps(nrm[1], L[1])), _mm_mul_ps(nrm[2], L[2]));
  switch (Field(ctrl, GX_XF_CHAN_DIFFUSE_SHIFT, 2)) {
    case GX_DF_SIGN: return nl;
    case GX_DF_CLAMP: return _mm_and_ps(_mm_cmpgt_ps(nl, _mm_setzero_ps()), nl);
    default: return Splat(1.0f);
  }
}

// LightChannel into out[component] (lane i: vertex i).
void LightChannelx4(const XfPlan& plan, int chan, const InVertex* in, const V4 pos[3], const V4 nrm[3], V4 out[4]) {
  const XfWords XfMem{plan.xf.mem};
  const XfChanPlan& c = plan.chan[chan];
  const u32 cc = c.cc, ac = c.ac;
  V4 vtx[4], unit[4];
  for (int k = 0; k < 4; ++k) {
    const u8 c0 = in[0].clr[chan][k], c1 = in[1].clr[chan][k], c2 = in[2].clr[chan][k], c3 = in[3].clr[chan][k];
    vtx[k] = _mm_setr_ps((float)c0, (float)c1, (float)c2, (float)c3);
    unit[k] = _mm_setr_ps(kUnit.v[c0], kUnit.v[c1], kUnit.v[c2], kUnit.v[c3]);
  }
  V4 weight[8];
  if (!(cc & GX_XF_CHAN_ENABLE)) {
    for (int k = 0; k < 3; ++k) out[k] = (cc & GX_XF_CHAN_MATSRC) ? vtx[k] : Splat(c.mat[k]);
  } else {
    V4 sum[3];
    for (int k = 0; k < 3; ++k) sum[k] = (cc & GX_XF_CHAN_AMBSRC) ? unit[k] : Splat(c.ambUnit[k]);
    for (int j = 0; j < c.numColorLights; ++j) {
      const int i = c.colorLight[j];
      const V4 w = LightWeightx4(XfMem, cc, i, pos, nrm);
      weight[i] = w;
      for (int k = 0; k < 3; ++k) sum[k] = _mm_add_ps(sum[k], _mm_mul_ps(w, Splat(c.colorLightUnit[j][k])));
    }
    for (int k = 0; k < 3; ++k) {
      const V4 mat = (cc & GX_XF_CHAN_MATSRC) ? vtx[k] : Splat(c.mat[k]);
      out[k] = Round255x4(_mm_mul_ps(mat, Clamp01x4(sum[k])));
    }
  }
  const V4 matA = (ac & GX_XF_CHAN_MATSRC) ? vtx[3] : Splat(c.mat[3]);
  if (!(ac & GX_XF_CHAN_ENABLE)) {
    out[3] = matA;
  } else {
    V4 sum = (ac & GX_XF_CHAN_AMBSRC) ? unit[3] : Splat(c.ambUnit[3]);
    for (int j = 0; j < c.numAlphaLights; ++j) {
      const int i = c.alphaLight[j];
      const V4 w = c.alphaReusesWeight[j] ? weight[i] : LightWeightx4(XfMem, ac, i, pos, nrm);
      sum = _mm_add_ps(sum, _mm_mul_ps(w, Splat(c.alphaLightUnit[j])));
    }
    out[3] = Round255x4(_mm_mul_ps(matA, Clamp01x4(sum)));
  }
}

// The row of a matrix of four columns at word address a applied to (x, y, z, 1) of each lane.
GX_INLINE V4 Row34x4(const XfWords& XfMem, int a, V4 x, V4 y, V4 z) {
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(XfMem(a)), x), _mm_mul_ps(Splat(XfMem(a + 1)), y)),
                               _mm_mul_ps(Splat(XfMem(a + 2)), z)),
                    Splat(XfMem(a + 3) * 1.0f));
}

// The four components v[0 .. 3] of the four vertices (a vertex a lane) into each vertex's floats
// from at on, count of them.
GX_INLINE void Scatter(const V4* v, int count, Vertex* out, size_t at) {
  V4 c0 = v[0], c1 = v[1], c2 = v[2], c3 = count == 4 ? v[3] : _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
  const V4 vertex[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i) {
    float* const d = (float*)&out[i] + at;
    if (count == 4) {
      _mm_storeu_ps(d, vertex[i]);
    } else {
      _mm_storel_pi((__m64*)d, vertex[i]);
      _mm_store_ss(d + 2, _mm_movehl_ps(vertex[i], vertex[i]));
    }
  }
}
constexpr size_t kClipAt = offsetof(Vertex, clip) / sizeof(float);
constexpr size_t kColorAt = offsetof(Vertex, color) / sizeof(float);
constexpr size_t kTexAt = offsetof(Vertex, tex) / sizeof(float);
constexpr size_t kVertexEnd = sizeof(Vertex) / sizeof(float);
static_assert(kTexAt + 8 * 3 == kVertexEnd, "the coordinates end the vertex");

// The first part of TransformFour: the positions in view space (vp) and the clip positions.
GX_INLINE void FourPositions(const XfPlan& plan, const InVertex* in, Vertex* out, V4 vp[3]) {
  const XfWords XfMem{plan.xf.mem};
  const V4 px = Lanes(in, [](const InVertex& v) { return v.pos[0]; });
  const V4 py = Lanes(in, [](const InVertex& v) { return v.pos[1]; });
  const V4 pz = Lanes(in, [](const InVertex& v) { return v.pos[2]; });
  for (int r = 0; r < 3; ++r) vp[r] = Row34x4(XfMem, in[0].pnIdx * 4 + r * 4, px, py, pz);
  const float* const p = plan.proj;
  V4 clip[4];
  if (plan.ortho) {
    clip[0] = _mm_add_ps(_mm_mul_ps(Splat(p[0]), vp[0]), Splat(p[1]));
    clip[1] = _mm_add_ps(_mm_mul_ps(Splat(p[2]), vp[1]), Splat(p[3]));
    clip[2] = _mm_add_ps(_mm_mul_ps(Splat(p[4]), vp[2]), Splat(p[5]));
    clip[3] = Splat(1.0f);
  } else {
    clip[0] = _mm_add_ps(_mm_mul_ps(Splat(p[0]), vp[0]), _mm_mul_ps(Splat(p[1]), vp[2]));
    clip[1] = _mm_add_ps(_mm_mul_ps(Splat(p[2]), vp[1]), _mm_mul_ps(Splat(p[3]), vp[2]));
    clip[2] = _mm_add_ps(_mm_mul_ps(Splat(p[4]), vp[2]), Splat(p[5]));
    clip[3] = _mm_xor_ps(vp[2], Splat(-0.0f));  // the sign flipped, as the negation does
  }
  Scatter(clip, 4, out, kClipAt);
}

// The rest of TransformFour, from the positions in view space: the colours and the coordinates.
GX_INLINE void FourRest(const XfPlan& plan, const InVertex* in, const V4 vp[3], Vertex* out) {
  const XfWords XfMem{plan.xf.mem};
  const V4 nx = Lanes(in, [](const InVertex& v) { return v.nrm[0]; });
  const V4 ny = Lanes(in, [](const InVertex& v) { return v.nrm[1]; });
  const V4 nz = Lanes(in, [](const InVertex& v) { return v.nrm[2]; });
  V4 vn[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  if (in[0].hasNrm) {
    const int nb = GX_XF_NRMMTX_BASE + (in[0].pnIdx & 31) * 3;
    for (int r = 0; r < 3; ++r)
      vn[r] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(XfMem(nb + r * 3)), nx), _mm_mul_ps(Splat(XfMem(nb + r * 3 + 1)), ny)),
                         _mm_mul_ps(Splat(XfMem(nb + r * 3 + 2)), nz));
  }

  for (int c = 0; c < 2; ++c) {
    V4 color[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    if (c < plan.numColors) LightChannelx4(plan, c, in, vp, vn, color);
    Scatter(color, 4, out, kColorAt + 4 * (size_t)c);
  }

  // The coordinates past those generated are zeros: all of them are zeroed, four floats a store,
  // and the generated ones written after.
  static_assert((kVertexEnd - kTexAt) % 4 == 0, "the coordinates are whole groups of four floats");
  // (Written out, so that the compiler keeps the vector stores: as a loop it makes a string store of
  // them, whose start costs more than the stores.)
  #pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    #pragma GCC unroll 8
    for (size_t j = kTexAt; j < kVertexEnd; j += 4) _mm_storeu_ps((float*)&out[i] + j, _mm_setzero_ps());
  }
  for (int n = 0; n < plan.numTexGens; ++n) {
    const int src = plan.texGen[n].src;
    V4 s4[3];
    if (src == GX_TG_POS) {
      s4[0] = Lanes(in, [](const InVertex& v) { return v.pos[0]; });
      s4[1] = Lanes(in, [](const InVertex& v) { return v.pos[1]; });
      s4[2] = Lanes(in, [](const InVertex& v) { return v.pos[2]; });
    } else if (src <= GX_TG_TANGENT) {
      s4[0] = nx, s4[1] = ny, s4[2] = nz;
    } else {
      const int t = src - GX_TG_TEX0;
      s4[0] = _mm_setr_ps(in[0].tex[t][0], in[1].tex[t][0], in[2].tex[t][0], in[3].tex[t][0]);
      s4[1] = _mm_setr_ps(in[0].tex[t][1], in[1].tex[t][1], in[2].tex[t][1], in[3].tex[t][1]);
      s4[2] = Splat(1.0f);
    }
    const int base = in[0].texIdx[n] * 4;
    V4 r[3];
    r[0] = Row34x4(XfMem, base, s4[0], s4[1], s4[2]);
    r[1] = Row34x4(XfMem, base + 4, s4[0], s4[1], s4[2]);
    r[2] = plan.texGen[n].func == GX_TG_MTX2x4 ? Splat(1.0f) : Row34x4(XfMem, base + 8, s4[0], s4[1], s4[2]);
    Scatter(r, 3, out, kTexAt + 3 * (size_t)n);
  }
}

// Four vertices of a plan that allows it, which share their matrices and whether they have normals.
void TransformFour(const XfPlan& plan, const InVertex* in, Vertex* out) {
  V4 vp[3];
  FourPositions(plan, in, out, vp);
  FourRest(plan, in, vp, out);
}

// Whether four vertices share what TransformFour reads once for them all.
GX_INLINE bool ShareMatrices(const XfPlan& plan, const InVertex* in) {
  for (int i = 1; i < 4; ++i) {
    if (in[i].pnIdx != in[0].pnIdx || in[i].hasNrm != in[0].hasNrm) return false;
    for (int n = 0; n < plan.numTexGens; ++n)
      if (in[i].texIdx[n] != in[0].texIdx[n]) return false;
  }
  return true;
}

}  // namespace

void TransformVertices(const XfPlan& plan, const InVertex* in, int n, Vertex* out) {
  int i = 0;
  if (plan.fourAtOnce && !gGeneralOnly) {
    for (; i + 4 <= n; i += 4) {
      if (ShareMatrices(plan, in + i)) {
        TransformFour(plan, in + i, out + i);
      } else {
        for (int k = i; k < i + 4; ++k) TransformVertex(plan, in[k], &out[k]);
      }
    }
  }
  for (; i < n; ++i) TransformVertex(plan, in[i], &out[i]);
}

void TransformFourPositions(const XfPlan& plan, const InVertex* in, Vertex* out, XfFour* four) {
  V4 vp[3];
  FourPositions(plan, in, out, vp);
  for (int r = 0; r < 3; ++r) _mm_store_ps(four->view[r], vp[r]);
}

void TransformFourRest(const XfPlan& plan, const InVertex* in, const XfFour& four, Vertex* out) {
  const V4 vp[3] = {_mm_load_ps(four.view[0]), _mm_load_ps(four.view[1]), _mm_load_ps(four.view[2])};
  FourRest(plan, in, vp, out);
}

}  // namespace gx
