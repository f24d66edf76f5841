// The transform calls: matrices, projection, viewport, scissor, culling, texture-coordinate
// generation and the lighting set-up (channels and lights).
#include <math.h>

#include "gxstate.h"

using namespace gx;

namespace {

// Turns matrices, projection, viewport, scissor, culling, texture generation and lighting into BP,
// CP and XF writes, with floats sent as their bit patterns. This record keeps values as the caller
// gave them, because the registers hold derived forms that the getters could not return directly.
// Light objects are different: the GXInitLight calls fill memory, and GXLoadLightObjImm later
// sends the finished object. Matrix ids are turned into XF addresses here, so immediate and
// indexed loads of an id reach the same place.
struct TransformShadow {
  f32 viewport[6] = {0, 0, 640, 480, 0, 1};
  u32 scissor[4] = {0, 0, 640, 480};
  f32 projection[7] = {};
  u32 cull = GX_CULL_BACK;
};
// Made on first use and not freed, so it can be used during static start-up and shutdown.
TransformShadow& T() {
  static TransformShadow* t = new TransformShadow();
  return *t;
}

// CP and XF both hold the matrix indices and must agree, so both pairs are sent after a change to
// either word.
void SendMtxIdx() {
  WriteCP(GX_CP_MTXIDX_A, Lib().mtxIdxA);
  WriteCP(GX_CP_MTXIDX_B, Lib().mtxIdxB);
  WriteXFReg(GX_XF_MTXIDX_A, Lib().mtxIdxA);
  WriteXFReg(GX_XF_MTXIDX_B, Lib().mtxIdxB);
}

void SendLoadIndexed(u8 op, u16 index, u32 addr, u32 len) {
  Put8(op);
  Put16(index);
  // Length less one goes in the top 4 bits and the address in the low 12, which limits a load to
  // 16 words. Position matrix 3 has address 12 and 12 words, giving 0xB00C.
  Put16((u16)(((len - 1) << 12) | (addr & 0xFFF)));
  Kick();
}

u32 TexMtxAddr(u32 id) {
  // An id counts rows of 4 words, so id 30 is address 120. Ids from GX_PTTEXMTX0 up count from the
  // start of the post-transform area instead.
  return id >= GX_PTTEXMTX0 ? GX_XF_PTMTX_BASE + (id - GX_PTTEXMTX0) * 4 : id * 4;
}

// Light objects hold the transform unit's words for one light: 3 colour, 4-6 angle attenuation,
// 7-9 distance attenuation, 10-12 position, 13-15 direction.
inline void SetLF(GXLightObj* lt, int word, f32 v) { lt->dummy[word] = AsBits(v); }

u32 ChanColor(GXColor c) { return ((u32)c.r << 24) | ((u32)c.g << 16) | ((u32)c.b << 8) | c.a; }

void SetChanColorReg(u32 reg, GXChannelID chan, GXColor c) {
  const u32 v = ChanColor(c);
  // A colour-only or alpha-only channel must leave the other part as it was, so the old value is
  // taken from the register copy, which is indexed from 0x1000.
  u32 old = Lib().xfReg[reg - 0x1000];
  u32 n;
  if (chan == GX_COLOR0 || chan == GX_COLOR1) n = (old & 0xFF) | (v & 0xFFFFFF00u);
  else if (chan == GX_ALPHA0 || chan == GX_ALPHA1) n = (old & 0xFFFFFF00u) | (v & 0xFF);
  else n = v;
  WriteXFReg(reg, n);
}

}  // namespace

extern "C" {

void GXLoadPosMtxImm(const f32 mtx[3][4], u32 id) {
  u32 w[12];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) w[r * 4 + c] = AsBits(mtx[r][c]);
  // A 3 by 4 matrix fills three rows, so ids need to be 3 apart to avoid overlap.
  WriteXF(GX_XF_POSMTX_BASE + id * 4, w, 12);
}

// The fourth column is left out, since normals are not translated.
void GXLoadNrmMtxImm(const f32 mtx[3][4], u32 id) {
  u32 w[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) w[r * 3 + c] = AsBits(mtx[r][c]);
  WriteXF(GX_XF_NRMMTX_BASE + id * 3, w, 9);
}

void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id) {
  u32 w[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) w[r * 3 + c] = AsBits(mtx[r][c]);
  WriteXF(GX_XF_NRMMTX_BASE + id * 3, w, 9);
}

void GXLoadPosMtxIndx(u16 mtxIndx, u32 id) { SendLoadIndexed(GX_CMD_LOAD_INDX_A, mtxIndx, id * 4, 12); }

void GXLoadNrmMtxIndx3x3(u16 mtxIndx, u32 id) {
  SendLoadIndexed(GX_CMD_LOAD_INDX_B, mtxIndx, GX_XF_NRMMTX_BASE + id * 3, 9);
}

void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type) {
  // A 2x4 matrix sends two rows, except in the post-transform area, where three rows are sent
  // whatever the type.
  int rows = (type == GX_MTX2x4 && id < GX_PTTEXMTX0) ? 2 : 3;
  u32 w[12];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) w[r * 4 + c] = AsBits(mtx[r][c]);
  WriteXF(TexMtxAddr(id), w, rows * 4);
}

void GXLoadTexMtxIndx(u16 mtxIndx, u32 id, GXTexMtxType type) {
  int rows = (type == GX_MTX2x4 && id < GX_PTTEXMTX0) ? 2 : 3;
  SendLoadIndexed(GX_CMD_LOAD_INDX_C, mtxIndx, TexMtxAddr(id), (u32)rows * 4);
}

void GXSetCurrentMtx(u32 id) {
  // The low 6 bits select the position matrix; the bits above belong to texture coordinates 0 to 3
  // and are kept.
  Lib().mtxIdxA = SetBits(Lib().mtxIdxA, 0, 6, id);
  SendMtxIdx();
}

void GXSetProjection(const f32 mtx[4][4], GXProjectionType type) {
  f32 p[7];
  p[0] = mtx[0][0];
  p[2] = mtx[1][1];
  p[4] = mtx[2][2];
  p[5] = mtx[2][3];
  // Just six matrix entries are sent. The off-centre terms sit in the fourth column for an
  // orthographic matrix and in the third for a perspective one.
  if (type == GX_ORTHOGRAPHIC) {
    p[1] = mtx[0][3];
    p[3] = mtx[1][3];
  } else {
    p[1] = mtx[0][2];
    p[3] = mtx[1][2];
  }
  p[6] = 0;
  // The type leads the array, the same layout GXGetProjectionv returns, so a saved projection can
  // be passed back to GXSetProjectionv.
  f32 v[7] = {(f32)type, p[0], p[1], p[2], p[3], p[4], p[5]};
  GXSetProjectionv(v);
}

void GXSetProjectionv(const f32* ptr) {
  TransformShadow& t = T();
  for (int i = 0; i < 7; ++i) t.projection[i] = ptr[i];
  u32 w[7];
  for (int i = 0; i < 6; ++i) w[i] = AsBits(ptr[1 + i]);
  // In the registers the type comes last, after the six values. A non-zero first element means
  // orthographic.
  w[6] = ptr[0] != 0.0f ? (u32)GX_ORTHOGRAPHIC : (u32)GX_PERSPECTIVE;
  for (int i = 0; i < 7; ++i) Lib().xfReg[GX_XF_PROJECTION - 0x1000 + i] = w[i];
  WriteXF(GX_XF_PROJECTION, w, 7);
}

void GXGetProjectionv(f32* ptr) {
  for (int i = 0; i < 7; ++i) ptr[i] = T().projection[i];
}

void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
  TransformShadow& t = T();
  f32 in[6] = {left, top, wd, ht, nearz, farz};
  // Stored before the half-line shift below, so GXGetViewportv returns the caller's own top.
  for (int i = 0; i < 6; ++i) t.viewport[i] = in[i];
  // Field 0 moves the picture up half a line. GXSetViewport passes 1 to avoid the shift.
  if (field == 0) top -= 0.5f;
  const f32 zmax = 16777215.0f;
  // The registers take half sizes, a depth range and a centre. For 640 by 480 at 0, 0 these are
  // 320 and -240 with the centre at 320, 240 plus the screen offset; the height is negative
  // because screen y runs downward. Depths 0 to 1 spread over 0 to 16777215.
  f32 v[6] = {wd * 0.5f, -ht * 0.5f, (farz - nearz) * zmax,
              left + wd * 0.5f + (f32)GX_SCREEN_OFFSET, top + ht * 0.5f + (f32)GX_SCREEN_OFFSET, farz * zmax};
  u32 w[6];
  for (int i = 0; i < 6; ++i) w[i] = AsBits(v[i]);
  WriteXF(GX_XF_VIEWPORT, w, 6);
}

void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
  GXSetViewportJitter(left, top, wd, ht, nearz, farz, 1);
}

void GXGetViewportv(f32* viewport) {
  for (int i = 0; i < 6; ++i) viewport[i] = T().viewport[i];
}

void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
  TransformShadow& t = T();
  t.scissor[0] = left;
  t.scissor[1] = top;
  t.scissor[2] = wd;
  t.scissor[3] = ht;
  const u32 x0 = left + GX_SCREEN_OFFSET, y0 = top + GX_SCREEN_OFFSET;
  // The lower right corner is inclusive: left 0 and width 640 give 639 plus the offset.
  const u32 x1 = left + wd - 1 + GX_SCREEN_OFFSET, y1 = top + ht - 1 + GX_SCREEN_OFFSET;
  WriteBP(GX_BP_SCISSOR_TL, (y0 & 0x7FF) | ((x0 & 0x7FF) << 12));
  WriteBP(GX_BP_SCISSOR_BR, (y1 & 0x7FF) | ((x1 & 0x7FF) << 12));
}

void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht) {
  const TransformShadow& t = T();
  if (left) *left = t.scissor[0];
  if (top) *top = t.scissor[1];
  if (wd) *wd = t.scissor[2];
  if (ht) *ht = t.scissor[3];
}

void GXSetScissorBoxOffset(s32 xOffset, s32 yOffset) {
  // Recorded; the stand-in's screen and frame buffer coordinates are the same.
  u32 x = (u32)((xOffset + GX_SCREEN_OFFSET) >> 1) & 0x3FF, y = (u32)((yOffset + GX_SCREEN_OFFSET) >> 1) & 0x3FF;
  // The offsets are halved to fit, so the lowest bit of an odd sum is lost.
  WriteBP(GX_BP_SCISSOR_OFFSET, x | (y << 10));
}

void GXSetCullMode(GXCullMode mode) {
  T().cull = mode;
  SetBPField(GX_BP_GENMODE, 14, 2, mode);
}

void GXGetCullMode(GXCullMode* mode) {
  if (mode) *mode = (GXCullMode)T().cull;
}

void GXSetCoPlanar(GXBool enable) { SetBPField(GX_BP_GENMODE, 19, 1, enable ? 1 : 0); }

void GXSetTexCoordGen2(GXTexCoordID dstCoord, GXTexGenType func, GXTexGenSrc srcParam, u32 mtx, GXBool normalize,
                       u32 postMtx) {
  if (dstCoord >= GX_MAX_TEXCOORD) return;
  const int n = dstCoord;
  WriteXFReg(GX_XF_TEXGEN + n, (u32)func | ((u32)srcParam << 4));
  // Post matrices are numbered from GX_PTTEXMTX0; a smaller id selects the identity.
  u32 pt = postMtx >= GX_PTTEXMTX0 ? postMtx - GX_PTTEXMTX0 : GX_PTIDENTITY - GX_PTTEXMTX0;
  WriteXFReg(GX_XF_POSTTEX + n, (pt & 63) | (normalize ? 0x100u : 0u));
  Library& l = Lib();
  // Word A has the position index first, so coordinate 2 starts at bit 18. Word B starts with
  // coordinate 4, so coordinate 5 starts at bit 6.
  if (n < 4) l.mtxIdxA = SetBits(l.mtxIdxA, 6 + 6 * n, 6, mtx);
  else l.mtxIdxB = SetBits(l.mtxIdxB, 6 * (n - 4), 6, mtx);
  SendMtxIdx();
}

// The count is held in both GENMODE and XF, and the two have to match.
void GXSetNumTexGens(u8 nTexGens) {
  SetBPField(GX_BP_GENMODE, 0, 4, nTexGens);
  WriteXFReg(GX_XF_NUM_TEXGENS, nTexGens);
}

void GXSetNumChans(u8 nChans) {
  SetBPField(GX_BP_GENMODE, 4, 3, nChans);
  WriteXFReg(GX_XF_NUM_COLORS, nChans);
}

void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
  u32 v = 0;
  if (matSrc == GX_SRC_VTX) v |= GX_XF_CHAN_MATSRC;
  if (enable) v |= GX_XF_CHAN_ENABLE;
  // The 8-light mask is stored as two separate groups of 4: mask 0x21 puts 1 in the low group and
  // 2 in the high one.
  v |= (lightMask & 15) << GX_XF_CHAN_LIGHTS_LO_SHIFT;
  v |= ((lightMask >> 4) & 15) << GX_XF_CHAN_LIGHTS_HI_SHIFT;
  if (ambSrc == GX_SRC_VTX) v |= GX_XF_CHAN_AMBSRC;
  v |= ((u32)diffFn & 3) << GX_XF_CHAN_DIFFUSE_SHIFT;
  // Spot attenuation sets both bits; another function besides GX_AF_NONE sets just the enable bit.
  if (attnFn != GX_AF_NONE) v |= GX_XF_CHAN_ATTN_ENABLE;
  if (attnFn == GX_AF_SPOT) v |= GX_XF_CHAN_ATTN_SPOT;
  switch (chan) {
    case GX_COLOR0: WriteXFReg(GX_XF_CHAN_COLOR0, v); break;
    case GX_COLOR1: WriteXFReg(GX_XF_CHAN_COLOR1, v); break;
    case GX_ALPHA0: WriteXFReg(GX_XF_CHAN_ALPHA0, v); break;
    case GX_ALPHA1: WriteXFReg(GX_XF_CHAN_ALPHA1, v); break;
    case GX_COLOR0A0:
      WriteXFReg(GX_XF_CHAN_COLOR0, v);
      WriteXFReg(GX_XF_CHAN_ALPHA0, v);
      break;
    case GX_COLOR1A1:
      WriteXFReg(GX_XF_CHAN_COLOR1, v);
      WriteXFReg(GX_XF_CHAN_ALPHA1, v);
      break;
    default: break;
  }
}

void GXSetChanAmbColor(GXChannelID chan, GXColor ambColor) {
  // Channels outside the second group fall to register 0, and SetChanColorReg then decides which
  // part changes.
  bool one = chan == GX_COLOR1 || chan == GX_ALPHA1 || chan == GX_COLOR1A1;
  SetChanColorReg(one ? GX_XF_AMBIENT1 : GX_XF_AMBIENT0, chan, ambColor);
}

void GXSetChanMatColor(GXChannelID chan, GXColor matColor) {
  bool one = chan == GX_COLOR1 || chan == GX_ALPHA1 || chan == GX_COLOR1A1;
  SetChanColorReg(one ? GX_XF_MATERIAL1 : GX_XF_MATERIAL0, chan, matColor);
}

void GXInitLightColor(GXLightObj* lt, GXColor color) { lt->dummy[3] = ChanColor(color); }

void GXInitLightPos(GXLightObj* lt, f32 x, f32 y, f32 z) {
  SetLF(lt, 10, x);
  SetLF(lt, 11, y);
  SetLF(lt, 12, z);
}

void GXInitLightDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
  SetLF(lt, 13, nx);
  SetLF(lt, 14, ny);
  SetLF(lt, 15, nz);
}

void GXInitLightAttn(GXLightObj* lt, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
  GXInitLightAttnA(lt, a0, a1, a2);
  GXInitLightAttnK(lt, k0, k1, k2);
}

void GXInitLightAttnA(GXLightObj* lt, f32 a0, f32 a1, f32 a2) {
  SetLF(lt, 4, a0);
  SetLF(lt, 5, a1);
  SetLF(lt, 6, a2);
}

void GXInitLightAttnK(GXLightObj* lt, f32 k0, f32 k1, f32 k2) {
  SetLF(lt, 7, k0);
  SetLF(lt, 8, k1);
  SetLF(lt, 9, k2);
}

// Angle attenuations that are 0 at the cut-off angle and 1 on the axis.
void GXInitLightSpot(GXLightObj* lt, f32 cutoff, GXSpotFn spotFn) {
  f32 a0 = 1, a1 = 0, a2 = 0;
  // A cut-off outside the range, or GX_SP_OFF, leaves 1, 0, 0: the same strength at every angle.
  if (cutoff > 0.0f && cutoff <= 90.0f && spotFn != GX_SP_OFF) {
    // The coefficients form a0 + a1 * x + a2 * x * x, where x is the cosine of the angle from the
    // axis. At 60 degrees cr is 0.5, and GX_SP_COS gives -1, 2, 0: 0 at the cut-off and 1 on the
    // axis.
    const f32 cr = cosf(cutoff * 3.14159265f / 180.0f);
    const f32 d = (1.0f - cr) * (1.0f - cr);
    switch (spotFn) {
      case GX_SP_FLAT: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0; break;
      case GX_SP_COS: a0 = -cr / (1.0f - cr); a1 = 1.0f / (1.0f - cr); a2 = 0; break;
      case GX_SP_COS2: a0 = 0; a1 = -cr / (1.0f - cr); a2 = 1.0f / (1.0f - cr); break;
      case GX_SP_SHARP: a0 = cr * (cr - 2.0f) / d; a1 = 2.0f / d; a2 = -1.0f / d; break;
      // Peaks between axis and cut-off. With cr 0.5 the terms are -8, 24, -16: 0 at x = 0.5 and x
      // = 1, but 1 at x = 0.75.
      case GX_SP_RING1: a0 = -4.0f * cr / d; a1 = 4.0f * (1.0f + cr) / d; a2 = -4.0f / d; break;
      case GX_SP_RING2: a0 = 1.0f - 2.0f * cr * cr / d; a1 = 4.0f * cr / d; a2 = -2.0f / d; break;
      default: break;
    }
  }
  GXInitLightAttnA(lt, a0, a1, a2);
}

void GXInitLightDistAttn(GXLightObj* lt, f32 refDistance, f32 refBrightness, GXDistAttnFn distFn) {
  f32 k0 = 1, k1 = 0, k2 = 0;
  // Out-of-range input keeps 1, 0, 0, which means no fall-off. It also keeps b and d from being
  // zero divisors.
  if (refDistance > 0.0f && refBrightness > 0.0f && refBrightness < 1.0f) {
    const f32 b = refBrightness, d = refDistance;
    // Strength is 1 / (k0 + k1 * d + k2 * d * d), solved to give b at distance d. For b 0.5 and d
    // 100, GX_DA_GENTLE has k1 0.01, so the sum is 2 and the strength 0.5.
    switch (distFn) {
      case GX_DA_GENTLE: k1 = (1.0f - b) / (b * d); break;
      case GX_DA_MEDIUM: k1 = 0.5f * (1.0f - b) / (b * d); k2 = 0.5f * (1.0f - b) / (b * d * d); break;
      case GX_DA_STEEP: k2 = (1.0f - b) / (b * d * d); break;
      default: break;
    }
  }
  GXInitLightAttnK(lt, k0, k1, k2);
}

void GXInitSpecularDir(GXLightObj* lt, f32 nx, f32 ny, f32 nz) {
  // The half-angle between the way to the light (-n) and the way to a viewer on +z.
  f32 hx = -nx, hy = -ny, hz = -nz + 1.0f;
  f32 len = sqrtf(hx * hx + hy * hy + hz * hz);
  // With n at 0, 0, 1 the sum is zero and has no direction, so it stays zero instead of being
  // divided by its length.
  if (len > 0.0f) {
    hx /= len;
    hy /= len;
    hz /= len;
  }
  GXInitSpecularDirHA(lt, nx, ny, nz, hx, hy, hz);
}

void GXInitSpecularDirHA(GXLightObj* lt, f32 nx, f32 ny, f32 nz, f32 hx, f32 hy, f32 hz) {
  // A light this far away lies in nearly the same direction from every vertex, so it acts as a
  // directional light. The direction words carry the half-angle vector.
  const f32 far = 1.0e18f;
  GXInitLightPos(lt, -nx * far, -ny * far, -nz * far);
  GXInitLightDir(lt, hx, hy, hz);
}

void GXGetLightColor(const GXLightObj* lt, GXColor* color) {
  u32 v = lt->dummy[3];
  color->r = (u8)(v >> 24);
  color->g = (u8)(v >> 16);
  color->b = (u8)(v >> 8);
  color->a = (u8)v;
}

// Light ids are single bits: 4 gives index 2. Zero or several bits together give -1, and the load
// calls then do nothing.
static int LightIndex(GXLightID light) {
  for (int i = 0; i < 8; ++i)
    if ((u32)light == (1u << i)) return i;
  return -1;
}

void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
  int i = LightIndex(light);
  if (i < 0) return;
  // A light takes 16 words, so the fourth one starts 48 words past the base.
  WriteXF(GX_XF_LIGHT_BASE + (u32)i * 16, lt->dummy, 16);
}

void GXLoadLightObjIndx(u32 ltObjIndx, GXLightID light) {
  int i = LightIndex(light);
  if (i < 0) return;
  SendLoadIndexed(GX_CMD_LOAD_INDX_D, (u16)ltObjIndx, GX_XF_LIGHT_BASE + (u32)i * 16, 16);
}

}  // extern "C"
