// The pixel and copy calls: pixel format, depth, alpha compare, blending, write masks, fog, and
// the display and texture copies with their filters and clear values.
#include <math.h>

#include "gxdraw.h"

using namespace gx;

namespace {

// Turns pixel and copy settings into BP register writes. Calls that own a whole register build it
// afresh, while those sharing one change their bits in the value kept in Lib().bp. Copy
// rectangles, scale, gamma and clamp wait in Lib() until GXCopyDisp or GXCopyTex sends them, so
// they must be set before the copy. Both copies use this helper, which sends width and height less
// one, with 0 sent as 0. Peeks and pokes work on the frame buffer directly, after a Kick.
void SendCopySource(const u16 src[4]) {
  WriteBP(GX_BP_COPY_SRC_TL, ((u32)src[0] & 0x3FF) | (((u32)src[1] & 0x3FF) << 10));
  u32 w = src[2] ? src[2] - 1u : 0, h = src[3] ? src[3] - 1u : 0;
  WriteBP(GX_BP_COPY_SRC_WH, (w & 0x3FF) | ((h & 0x3FF) << 10));
}

// Gives the vertical step in 256ths: scale 1 gives 256 and scale 2 gives 128. The negated test
// also sends NaN to 256, as it does zero and negative scales. A step that comes out as 0, as for
// scale 300, becomes 256 too, so GXGetNumXfbLines can divide by it.
u32 StepOf(f32 vscale) {
  if (!(vscale > 0.0f)) return 256;
  u32 step = (u32)(256.0f / vscale) & 0x1FF;
  return step ? step : 256;
}

}  // namespace

extern "C" {

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
  // Bit 6 of this register belongs to GXSetZCompLoc, so the old value is kept and just bits 0 to 5
  // change.
  u32 v = Lib().bp[GX_BP_PE_CONTROL];
  v = SetBits(v, 0, 3, pixFmt);
  v = SetBits(v, 3, 3, zFmt);
  WriteBP(GX_BP_PE_CONTROL, v);
  // The 16-bit depth format is also flagged in GENMODE, so the two registers have to change
  // together.
  SetBPField(GX_BP_GENMODE, 9, 1, pixFmt == GX_PF_RGB565_Z16 ? 1 : 0);
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
  WriteBP(GX_BP_ZMODE, (compareEnable ? 1u : 0u) | ((u32)func << 1) | ((updateEnable ? 1u : 0u) << 4));
}

void GXSetZCompLoc(GXBool beforeTex) { SetBPField(GX_BP_PE_CONTROL, 6, 1, beforeTex ? 1 : 0); }

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
  // From the low end: ref0 and ref1 take 8 bits apiece, comp0 and comp1 3 bits apiece, then op
  // from bit 22.
  WriteBP(GX_BP_ALPHACOMPARE, (u32)ref0 | ((u32)ref1 << 8) | ((u32)comp0 << 16) | ((u32)comp1 << 19) | ((u32)op << 22));
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op) {
  // Dither, colour update and alpha update live in bits 2 to 4 of the same register and must
  // survive a change of blend mode.
  u32 v = Lib().bp[GX_BP_CMODE0];
  // Subtraction counts as blending too, so it sets bit 0 as well as its own bit 11.
  v = SetBits(v, 0, 1, type == GX_BM_BLEND || type == GX_BM_SUBTRACT);
  v = SetBits(v, 1, 1, type == GX_BM_LOGIC);
  v = SetBits(v, 11, 1, type == GX_BM_SUBTRACT);
  v = SetBits(v, 5, 3, dstFactor);
  v = SetBits(v, 8, 3, srcFactor);
  v = SetBits(v, 12, 4, op);
  WriteBP(GX_BP_CMODE0, v);
}

void GXSetColorUpdate(GXBool updateEnable) { SetBPField(GX_BP_CMODE0, 3, 1, updateEnable ? 1 : 0); }
void GXSetAlphaUpdate(GXBool updateEnable) { SetBPField(GX_BP_CMODE0, 4, 1, updateEnable ? 1 : 0); }
void GXSetDither(GXBool dither) { SetBPField(GX_BP_CMODE0, 2, 1, dither ? 1 : 0); }

void GXSetDstAlpha(GXBool enable, u8 alpha) { WriteBP(GX_BP_CMODE1, (u32)alpha | ((enable ? 1u : 0u) << 8)); }

void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
  f32 a = 0, b = 0, c = 0;
  // Keeps divisors away from zero: equal start and end distances give a very large coefficient
  // instead of a division by zero.
  auto safe = [](f32 v) { return fabsf(v) < 1e-20f ? 1e-20f : v; };
  // Bit 3 of the type selects the orthographic form, which is linear in depth and leaves b at 0.
  // With near 0, far 1000, start 100 and end 600, a is 2 and c is 0.2.
  if (type & 8) {
    a = (farz - nearz) / safe(endz - startz);
    c = (startz - nearz) / safe(endz - startz);
  } else if (type != GX_FOG_NONE) {
    // The perspective form carries the near and far planes in a and b. With near 1, far 101, start
    // 11 and end 111, a is 0.0101, b is 1.01 and c is 0.11.
    a = (farz * nearz) / safe((farz - nearz) * (endz - startz));
    b = farz / safe(farz - nearz);
    c = startz / safe(endz - startz);
  }
  WriteBP(GX_BP_FOG_A, Float24(a));
  WriteBP(GX_BP_FOG_B, Float24(b));
  WriteBP(GX_BP_FOG_C, Float24(c));
  WriteBP(GX_BP_FOG_TYPE, (u32)type & 15);
  WriteBP(GX_BP_FOG_COLOR, ((u32)color.r << 16) | ((u32)color.g << 8) | color.b);
}

void GXSetFieldMode(GXBool fieldMode, GXBool halfAspectRatio) {
  // Recorded; the stand-in renders whole frames.
  WriteBP(GX_BP_FIELDMODE, (fieldMode ? 1u : 0u) | ((halfAspectRatio ? 1u : 0u) << 1));
}

void GXSetFieldMask(GXBool oddMask, GXBool evenMask) {
  WriteBP(GX_BP_FIELDMASK, (evenMask ? 1u : 0u) | ((oddMask ? 1u : 0u) << 1));
}

void GXSetLineWidth(u8 width, GXTexOffset texOffsets) {
  (void)texOffsets;
  SetBPField(GX_BP_LINEPT, 0, 8, width);
}

void GXSetPointSize(u8 size, GXTexOffset texOffsets) {
  (void)texOffsets;
  SetBPField(GX_BP_LINEPT, 8, 8, size);
}

void GXPeekARGB(u16 x, u16 y, u32* color) {
  Kick();
  FinishEfb();
  u32 c = 0;
  // A position outside the frame buffer reads as 0 before the alpha rule below is applied.
  if (x < kEfbW && y < kEfbH) c = GP().color[(size_t)y * kEfbW + x];
  // Formats without alpha read it as 255.
  if (Field(GP().bp[GX_BP_PE_CONTROL], 0, 3) != GX_PF_RGBA6_Z24) c |= 0xFF000000u;
  // The frame buffer keeps red in the low byte and the caller wants blue there, so those two bytes
  // trade places while alpha and green stay.
  if (color) *color = (c & 0xFF00FF00u) | ((c & 255) << 16) | ((c >> 16) & 255);
}

void GXPokeARGB(u16 x, u16 y, u32 color) {
  Kick();
  // The last argument tells PokeEfb whether the value is colour (true) or depth (false, as in
  // GXPokeZ).
  PokeEfb(x, y, Pack((int)((color >> 16) & 255), (int)((color >> 8) & 255), (int)(color & 255), (int)(color >> 24)), true);
}

void GXPeekZ(u16 x, u16 y, u32* z) {
  Kick();
  FinishEfb();
  if (z) *z = (x < kEfbW && y < kEfbH) ? GP().depth[(size_t)y * kEfbW + x] : 0;
}

void GXPokeZ(u16 x, u16 y, u32 z) {
  Kick();
  PokeEfb(x, y, z, false);
}

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
  u16* s = Lib().dispSrc;
  s[0] = left;
  s[1] = top;
  s[2] = wd;
  s[3] = ht;
}

void GXSetDispCopyDst(u16 wd, u16 ht) {
  (void)ht;
  // Only the width is needed, for the stride; the line count follows from the source height and
  // the scale.
  Lib().dispDstWidth = wd;
}

u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale) { return (u16)((u32)efbHeight * 256 / StepOf(yScale)); }

f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
  if (efbHeight == 0) return 1.0f;
  // For 480 to 528 lines the first guess 1.1 has step 232 and gives 529 lines. Two reductions
  // bring it to about 1.098, step 233 and 527 lines.
  f32 scale = (f32)xfbHeight / (f32)efbHeight;
  // The step is kept in 256ths: take the largest scale that does not write more lines than asked.
  while (scale > 0.0f && GXGetNumXfbLines(efbHeight, scale) > xfbHeight) scale -= 1.0f / 1024.0f;
  return scale;
}

u32 GXSetDispCopyYScale(f32 vscale) {
  Lib().dispYScaleStep = StepOf(vscale);
  // The result uses the stored source height, so GXSetDispCopySrc has to be called first.
  return GXGetNumXfbLines(Lib().dispSrc[3], vscale);
}

void GXSetDispCopyFrame2Field(GXCopyMode mode) { (void)mode; }

void GXSetCopyClamp(GXFBClamp clamp) { Lib().copyClamp = (u32)clamp & 3; }

void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]) {
  for (int r = 0; r < 4; ++r) {
    u32 v = 0;
    if (aa && samplePattern) {
      for (int i = 0; i < 3; ++i) {
        v |= ((u32)samplePattern[r * 3 + i][0] & 15) << (i * 8);
        v |= ((u32)samplePattern[r * 3 + i][1] & 15) << (i * 8 + 4);
      }
    } else {
      // Without a pattern, the three samples in each register get 6 for both coordinates.
      v = 0x666666;
    }
    WriteBP(GX_BP_COPYFILTER0 + r, v);
  }
  // The default weights add up to 64, with the outer two on either side at 0.
  static const u8 kIdentity[7] = {0, 0, 21, 22, 21, 0, 0};
  const u8* f = (vf && vfilter) ? vfilter : kIdentity;
  WriteBP(GX_BP_COPYFILTER_V0, ((u32)f[0] & 63) | (((u32)f[1] & 63) << 6) | (((u32)f[2] & 63) << 12) | (((u32)f[3] & 63) << 18));
  WriteBP(GX_BP_COPYFILTER_V1, ((u32)f[4] & 63) | (((u32)f[5] & 63) << 6) | (((u32)f[6] & 63) << 12));
}

void GXSetDispCopyGamma(GXGamma gamma) { Lib().dispGamma = (u32)gamma & 3; }

void GXSetCopyClear(GXColor clearColor, u32 clearZ) {
  WriteBP(GX_BP_CLEAR_AR, (u32)clearColor.r | ((u32)clearColor.a << 8));
  WriteBP(GX_BP_CLEAR_GB, (u32)clearColor.b | ((u32)clearColor.g << 8));
  WriteBP(GX_BP_CLEAR_Z, clearZ & GX_MAX_Z24);
}

void GXCopyDisp(void* dest, GXBool clear) {
  Library& l = Lib();
  SendCopySource(l.dispSrc);
  // Two bytes per pixel, rounded up to 32-byte units: a width of 640 gives 1280 bytes and a stride
  // of 40.
  WriteBP(GX_BP_COPY_STRIDE, ((u32)l.dispDstWidth * 2 + 31) / 32);
  WriteBP(GX_BP_COPY_YSCALE, l.dispYScaleStep);
  WriteBP(GX_BP_COPY_DST, PLGXEncodeAddress24(dest));
  u32 control = l.copyClamp | (l.dispGamma << GX_COPY_GAMMA_SHIFT) | GX_COPY_TO_XFB;
  if (l.dispYScaleStep != 256) control |= GX_COPY_YSCALE;
  if (clear) control |= GX_COPY_CLEAR;
  // The control word goes last because the copy it asks for uses the registers written above.
  WriteBP(GX_BP_COPY_EXEC, control);
}

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
  u16* s = Lib().texSrc;
  s[0] = left;
  s[1] = top;
  s[2] = wd;
  s[3] = ht;
}

void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap) {
  Library& l = Lib();
  l.texDstWidth = wd;
  l.texDstHeight = ht;
  l.texFmt = fmt;
  l.texMipmap = mipmap != 0;
}

void GXCopyTex(void* dest, GXBool clear) {
  Library& l = Lib();
  SendCopySource(l.texSrc);
  WriteBP(GX_BP_COPY_STRIDE, l.texDstWidth & 0x3FF);
  WriteBP(GX_BP_COPY_DST, PLGXEncodeAddress24(dest));
  const u32 fmt = l.texFmt;
  // The format is split: its low 4 bits go in the format field, bits 4 and 5 become flags. Format
  // 0x11 gives field 1 with GX_COPY_ZFMT set.
  u32 control = l.copyClamp | ((fmt & 15) << GX_COPY_FMT_SHIFT);
  if (fmt & 0x20) control |= GX_COPY_CTF;
  if (fmt & 0x10) control |= GX_COPY_ZFMT;
  if (fmt <= GX_TF_IA8) control |= GX_COPY_INTENSITY;
  if (l.texMipmap) control |= GX_COPY_MIPMAP;
  if (clear) control |= GX_COPY_CLEAR;
  WriteBP(GX_BP_COPY_EXEC, control);
}

}  // extern "C"
