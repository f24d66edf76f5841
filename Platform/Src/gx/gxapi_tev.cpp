// The texture-environment calls: stages, their order, inputs and operations, colour registers,
// konstant colours and the swap tables.
#include "gxstate.h"

using namespace gx;

namespace {

// Packs texture-environment settings into BP registers. A stage has one colour and one alpha
// register, which hold inputs, operation and, for alpha, the swap selects; stage order and
// konstant selects are packed two stages to a register. Setters therefore start from the value in
// Lib().bp and change just their own bits, which lets them be called in any order. GXSetTevOp is a
// preset built from the input and operation setters. This helper gives the 3-bit code for a colour
// channel, with 7 for values not listed.
u32 ChannelField(GXChannelID c) {
  switch (c) {
    case GX_COLOR0:
    case GX_ALPHA0:
    case GX_COLOR0A0: return 0;
    case GX_COLOR1:
    case GX_ALPHA1:
    case GX_COLOR1A1: return 1;
    case GX_ALPHA_BUMP: return 5;
    case GX_ALPHA_BUMPN: return 6;
    default: return 7;
  }
}

// Serves colour and alpha alike, since both registers keep the operation in bits 16 to 23. The
// inputs below those bits are left alone.
void SetOp(u32 reg, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID outReg) {
  u32 v = Lib().bp[reg];
  if (op <= GX_TEV_SUB) {
    v = SetBits(v, 16, 2, bias);
    v = SetBits(v, 18, 1, op);
    v = SetBits(v, 20, 2, scale);
  } else {
    // Bias 3 marks a comparison. The operation's low bit and the two above it then take the
    // subtract and scale fields, so the caller's bias and scale are ignored: op 11 stores 1 in bit
    // 18 and 1 in bits 20 and 21.
    v = SetBits(v, 16, 2, 3);
    v = SetBits(v, 18, 1, op & 1);
    v = SetBits(v, 20, 2, (op >> 1) & 3);
  }
  v = SetBits(v, 19, 1, clamp ? 1 : 0);
  v = SetBits(v, 22, 2, outReg);
  WriteBP(reg, v);
}

void SetRegister(int id, int r, int g, int b, int a, bool konst) {
  // Colour registers and konstant colours share register numbers; bit 23 tells them apart.
  const u32 type = konst ? 0x800000u : 0;
  // Components keep 11 bits, so negative values from GXSetTevColorS10 stay in two's complement: -1
  // becomes 0x7FF.
  WriteBP(GX_BP_TEV_REG_RA + 2 * (id & 3), ((u32)r & 0x7FF) | (((u32)a & 0x7FF) << 12) | type);
  WriteBP(GX_BP_TEV_REG_BG + 2 * (id & 3), ((u32)b & 0x7FF) | (((u32)g & 0x7FF) << 12) | type);
}

}  // namespace

extern "C" {

// Stored as the count less one, so 16 stages fit in 4 bits; 0 is treated as one stage.
void GXSetNumTevStages(u8 nStages) { SetBPField(GX_BP_GENMODE, 10, 4, nStages ? nStages - 1u : 0u); }

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color) {
  if (stage >= GX_MAX_TEVSTAGE) return;
  // Texturing is off for the null map and for a map carrying the disable flag, though the map's
  // low 3 bits are still stored.
  const bool enable = map != GX_TEXMAP_NULL && !(map & GX_TEX_DISABLE);
  const u32 f = ((u32)map & 7) | ((coord == GX_TEXCOORD_NULL ? 0u : (u32)coord & 7) << 3) | ((enable ? 1u : 0u) << 6) |
                (ChannelField(color) << 7);
  // Stage 5 goes to the third register at bit 12, stage 4 to the same register at bit 0.
  SetBPField(GX_BP_TREF + stage / 2, (stage & 1) ? 12 : 0, 10, f);
}

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
  // The stage is masked, so 16 lands on stage 0, whereas GXSetTevOrder ignores it.
  const u32 reg = GX_BP_TEV_COLOR + 2 * (stage & 15);
  u32 v = Lib().bp[reg];
  v = SetBits(v, 0, 4, d);
  v = SetBits(v, 4, 4, c);
  v = SetBits(v, 8, 4, b);
  v = SetBits(v, 12, 4, a);
  WriteBP(reg, v);
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
  const u32 reg = GX_BP_TEV_ALPHA + 2 * (stage & 15);
  u32 v = Lib().bp[reg];
  // Alpha inputs are 3 bits wide and start at bit 4, because bits 0 to 3 hold the selects written
  // by GXSetTevSwapMode.
  v = SetBits(v, 4, 3, d);
  v = SetBits(v, 7, 3, c);
  v = SetBits(v, 10, 3, b);
  v = SetBits(v, 13, 3, a);
  WriteBP(reg, v);
}

void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID outReg) {
  SetOp(GX_BP_TEV_COLOR + 2 * (stage & 15), op, bias, scale, clamp, outReg);
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp,
                     GXTevRegID outReg) {
  SetOp(GX_BP_TEV_ALPHA + 2 * (stage & 15), op, bias, scale, clamp, outReg);
}

void GXSetTevColor(GXTevRegID id, GXColor color) { SetRegister(id, color.r, color.g, color.b, color.a, false); }

void GXSetTevColorS10(GXTevRegID id, GXColorS10 color) {
  SetRegister(id, color.r, color.g, color.b, color.a, false);
}

void GXSetTevKColor(GXTevKColorID id, GXColor color) { SetRegister(id, color.r, color.g, color.b, color.a, true); }

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
  // Bits 0 to 3 of these registers belong to the swap tables. Stage 3 uses the second register at
  // bit 14, with its alpha select at bit 19.
  SetBPField(GX_BP_TEV_KSEL + (stage & 15) / 2, (stage & 1) ? 14 : 4, 5, sel);
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
  SetBPField(GX_BP_TEV_KSEL + (stage & 15) / 2, (stage & 1) ? 19 : 9, 5, sel);
}

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
  const u32 reg = GX_BP_TEV_ALPHA + 2 * (stage & 15);
  WriteBP(reg, SetBits(SetBits(Lib().bp[reg], 0, 2, rasSel), 2, 2, texSel));
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
  // One table spans two neighbouring registers, red and green first: table 2 uses offsets 4 and 5.
  const u32 rg = GX_BP_TEV_KSEL + 2 * (table & 3), ba = rg + 1;
  WriteBP(rg, SetBits(SetBits(Lib().bp[rg], 0, 2, red), 2, 2, green));
  WriteBP(ba, SetBits(SetBits(Lib().bp[ba], 0, 2, blue), 2, 2, alpha));
}

// A stage mixes a and b by c and adds d, that is d + (1 - c) * a + c * b. The caller still chooses
// map and channel with GXSetTevOrder.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) {
  // Stages after the first take the previous stage's result where the first takes the rasterised colour.
  const GXTevColorArg rc = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
  const GXTevAlphaArg ra = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
  switch (mode) {
    case GX_MODULATE:
      GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, rc, GX_CC_ZERO);
      GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, ra, GX_CA_ZERO);
      break;
    case GX_DECAL:
      // Texture alpha fades from the incoming colour to the texture colour; incoming alpha passes
      // through d.
      GXSetTevColorIn(stage, rc, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
      GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, ra);
      break;
    case GX_BLEND:
      // With b at one, the texture colour fades the incoming colour towards white.
      GXSetTevColorIn(stage, rc, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
      GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, ra, GX_CA_ZERO);
      break;
    case GX_REPLACE:
      GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
      GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
      break;
    default:
      GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, rc);
      GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, ra);
      break;
  }
  // Writing to GX_TEVPREV is what lets the next stage read this result as CPREV and APREV.
  GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

void GXSetTevDirect(GXTevStageID) {}

// Unlike the TEV stage count, this count is stored as given.
void GXSetNumIndStages(u8 nStages) { SetBPField(GX_BP_GENMODE, 16, 3, nStages); }

}  // extern "C"
