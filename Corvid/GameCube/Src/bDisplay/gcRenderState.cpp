// Render states, the console back-end: each state's graphics calls, the alpha blend table, fog, wrap,
// global alpha, the z texture and the environment map matrix, and the reset of the whole record.
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"

namespace {

// Indexed by the BDCOMPARE value, so the order must match that enumeration. Entry 3, GX_LESS, is
// the depth test used as default.
const GXCompare compareLUT[BDCOMPARE_NOOF] = {GX_NEVER, GX_ALWAYS, GX_LEQUAL, GX_LESS,
                                               GX_GEQUAL, GX_GREATER, GX_EQUAL, GX_NEQUAL};
// bSetRenderState indexes this with the raw state value and relies on bCheckRenderStateValue to
// have refused anything out of range.
const GXCullMode cullLUT[BDCULL_NOOF] = {GX_CULL_NONE, GX_CULL_BACK, GX_CULL_FRONT};

struct BlendMode {
  GXBlendMode mode;
  GXBlendFactor src, dst;
};
// The row number is the blend mode value. The first row at a source alpha of 0.25 gives a quarter
// of the new colour plus three quarters of the old.
const BlendMode blendModes[BDBLENDMODE_NOOF] = {
    {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},  // BLEND
    {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE},          // ADDITIVE
    {GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR},         // MULTIPLY
    {GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_ONE},       // SUBTRACTIVE
    {GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO},              // NONE
    {GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA},  // INVERSEBLEND
    {GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_ONE},          // INVERSEADDITIVE
    {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE},               // RGBADDITIVE
    {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE},            // RGBSUBTRACTIVE
    {GX_BM_BLEND, GX_BL_ZERO, GX_BL_ONE},              // BOOST
    {GX_BM_BLEND, GX_BL_ONE, GX_BL_SRCALPHA},          // REVERSESUBTRACTIVE
    {GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_ONE},          // INVERSESUBTRACTIVE
};

// Widens the engine's 0 to 127 alpha range to the hardware's 0 to 255: 64 gives 128, 127 gives
// 254, and anything above saturates at 255.
u8 DoubledAlpha(u32 alpha) { return alpha > 127 ? 255 : (u8)(alpha * 2); }

// Sends the recorded fog values together with the view's current clip distances, so a later change
// of those distances needs another call to take effect.
void ApplyFog() {
  const _TBRenderStateInfo& rs = bRenderState;
  if (rs.renderState[BDRENDERSTATE_DISTANCEFOG][0])
    GXSetFog(GX_FOG_PERSP_LIN, rs.fogNear, rs.fogFar, bViewInfo.nearClip, bViewInfo.farClip, rs.fogColor);
  else
    GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, rs.fogColor);
}

// The hardware takes depth test and depth write in one call, so a change to either sends both from
// the record.
void ApplyZMode() {
  const u32 compare = bRenderState.renderState[BDRENDERSTATE_ZTEST][0];
  // The comparison stays enabled even when the test always passes, since the hardware writes no
  // depth with it off. An unknown compare value falls back to GX_LESS.
  GXSetZMode(GX_TRUE, compareLUT[compare < BDCOMPARE_NOOF ? compare : 3],
             bRenderState.renderState[BDRENDERSTATE_ZWRITE][0] ? GX_TRUE : GX_FALSE);
}

void ApplyFrameWrite(u32 mask) {
  _TBRenderStateInfo& rs = bRenderState;
  rs.stateChanged = 1;
  // Cleared first, so going back to a simple mask also drops the request for the extra stage.
  rs.stateActive &= ~BDSTATEACTIVE_FRAMEWRITE;
  if (mask != 0 && mask != 1 && mask != 0xE && mask != 0x10) {
    // A mask the pixel engine cannot apply directly: the stage set-up adds a stage for it.
    rs.stateActive |= BDSTATEACTIVE_FRAMEWRITE;
    return;
  }
  // Stages count from 0, so basicStages is the index of the first stage after the basic ones; with
  // one basic stage that is stage 1. An index outside the table falls back to 0.
  const int stage = rs.basicStages >= 0 && rs.basicStages < BDMAX_TEXTURE_STAGES ? rs.basicStages : 0;
  GXSetTevOrder((GXTevStageID)stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  rs.currentChannelID[stage] = GX_COLOR0A0;
  // Mask 1 writes colour and alpha, 0xE colour alone, 0x10 alpha alone, and 0 neither.
  GXSetColorUpdate(mask == 1 || mask == 0xE ? GX_TRUE : GX_FALSE);
  GXSetAlphaUpdate(mask == 1 || mask == 0x10 ? GX_TRUE : GX_FALSE);
}

void ApplyTextureModulate(u32 modulate) {
  if (!bRenderState.currentTexture[0]) return;
  // The stage computes (1 - c) * a + c * b + d. Modulated, this is texture times vertex colour, so
  // 0.5 and 0.5 give 0.25; otherwise the texture passes through as d.
  if (modulate)
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
  else
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

}  // namespace

void bSetRenderState(unsigned int state, unsigned int value1, unsigned int value2) {
  if (state >= BDRENDERSTATE_NOOF) {
    bkPrintf("bSetRenderState: render state %u is out of range, ignored\n", state);
    return;
  }
  // A refused value is not recorded either.
  if (!bCheckRenderStateValue(state, value1)) return;
  _TBRenderStateInfo& rs = bRenderState;
  // Recorded before it is applied, because the helpers below read the record and not their
  // arguments.
  rs.renderState[state][0] = value1;
  rs.renderState[state][1] = value2;
  switch (state) {
    case BDRENDERSTATE_TEXTUREFILTER:
      for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage)
        if (rs.currentTexture[stage]) bForceSetCurrentTexture(stage);
      break;
    case BDRENDERSTATE_TEXTUREWRAP:
      // This state governs stage 0 alone; bSetWrapMode sets the other stages.
      rs.wrapMode[0] = (int)value1;
      if (rs.currentTexture[0]) bForceSetCurrentTexture(0);
      break;
    case BDRENDERSTATE_LIGHTING: bUpdateColourChannelStatus(); break;
    case BDRENDERSTATE_BACKFACECULL: GXSetCullMode(cullLUT[value1]); break;
    case BDRENDERSTATE_ZWRITE:
    case BDRENDERSTATE_ZTEST: ApplyZMode(); break;
    // Sends the recorded mode again, as bSetAlphaBlendMode looks at the enable state just stored
    // to choose between blending and none.
    case BDRENDERSTATE_ALPHABLENDENABLE: bSetAlphaBlendMode(rs.renderState[BDRENDERSTATE_ALPHABLENDMODE][0]); break;
    case BDRENDERSTATE_DISTANCEFOG: ApplyFog(); break;
    case BDRENDERSTATE_ALPHABLENDMODE: bSetAlphaBlendMode(value1); break;
    case BDRENDERSTATE_FRAMEWRITE: ApplyFrameWrite(value1); break;
    case BDRENDERSTATE_WORLDMATRIX2D:
      if (bViewInfo.projectionMode == BDPROJECTION_ORTHO) bViewInfo.dirtyMatrix = 1;
      break;
    // Here value1 is the stage and value2 its setting, so the state record holds just the stage
    // set last, while textureEnable keeps them all.
    case BDRENDERSTATE_TEXTUREENABLE: rs.textureEnable[value1] = (int)value2; break;
    case BDRENDERSTATE_ALPHATEST: {
      const u8 ref = DoubledAlpha(value2);
      // Both halves hold the same test, so joining them with OR amounts to a single comparison
      // against the doubled reference.
      GXSetAlphaCompare(compareLUT[value1], ref, GX_AOP_OR, compareLUT[value1], ref);
      break;
    }
    case BDRENDERSTATE_TEXTUREMODULATE: ApplyTextureModulate(value1); break;
    default: break;  // anti-alias, clear and force-clip are only recorded
  }
}

// Clears the whole record, including state locks and texture pointers, then presets what the
// initial states depend on before applying them.
void bSetDefaultRenderStates() {
  _TBRenderStateInfo& rs = bRenderState;
  memset(&rs, 0, sizeof rs);
  memset(rs.invalidRenderState, 1, sizeof rs.invalidRenderState);
  rs.stateActive = 0;
  // The previous values are made to differ from the current ones, here and for basicStages, so
  // comparing the two shows a change.
  rs.stateActiveLast = 1;
  rs.basicStages = 1;
  rs.basicStagesLast = 0;
  rs.activeStages = 1;
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage) {
    rs.textureCoord[stage] = (GXTexCoordID)(GX_TEXCOORD0 + stage);
    rs.wrapMode[stage] = 3;
    rs.currentTexture[stage] = nullptr;
    rs.currentChannelID[stage] = GX_COLOR_NULL;
    rs.textureGeneration[stage] = 0;
    rs.uvScrolling[stage] = 0;
    rs.textureAlphaEnable[stage] = 1;
  }
  rs.fogNear = 10.0f;
  rs.fogFar = 10000.0f;
  // Equals 1 / (fogFar - fogNear), the same relation bdSetFogRange maintains.
  rs.fogRange = 1.0f / 9990.0f;
  // The z-mode calls made while the states are applied one by one read their partner's value.
  rs.renderState[BDRENDERSTATE_ZTEST][0] = 3;
  rs.renderState[BDRENDERSTATE_TEXTUREWRAP][0] = 3;
  // These presets must come before bSetInitialRenderStates. With the record still zero, a depth
  // write applied ahead of the depth test would send entry 0, GX_NEVER.
  rs.renderState[BDRENDERSTATE_ZWRITE][0] = 1;
  bSetInitialRenderStates(BDMAX_TEXTURE_STAGES);
  rs.textureLod = 0.0f;
}

// Does not record the mode. A later change of ALPHABLENDENABLE applies the recorded one, so a mode
// meant to last has to go through bSetRenderState.
void bSetAlphaBlendMode(unsigned int value1) {
  if (value1 >= BDBLENDMODE_NOOF) {
    bkPrintf("bSetAlphaBlendMode: blend mode %u is out of range, ignored\n", value1);
    return;
  }
  if (bRenderState.renderState[BDRENDERSTATE_ALPHABLENDENABLE][0]) {
    const BlendMode& b = blendModes[value1];
    GXSetBlendMode(b.mode, b.src, b.dst, GX_LO_NOOP);
  } else {
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
  }
}

void bSetWrapMode(unsigned int stage, unsigned int mode) {
  if (stage >= BDMAX_TEXTURE_STAGES) {
    bkPrintf("bSetWrapMode: texture stage %u is out of range, ignored\n", stage);
    return;
  }
  if (stage == 0) {
    // A lock on the wrap state protects stage 0 completely; the other stages have no such check.
    if (bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP]) return;
    bRenderState.renderState[BDRENDERSTATE_TEXTUREWRAP][0] = mode;
  }
  // Stored without setting the bound texture again, unlike the wrap state in bSetRenderState.
  bRenderState.wrapMode[stage] = (int)mode;
}

void bdSetFogRange(float nearDist, float farDist) {
  bRenderState.fogNear = nearDist;
  bRenderState.fogFar = farDist;
  // The reciprocal of the fog depth: 100 to 600 gives 0.002. Equal distances give 0 to avoid
  // dividing by zero.
  bRenderState.fogRange = farDist != nearDist ? 1.0f / (farDist - nearDist) : 0.0f;
  // While fog is off the values are just stored; ApplyFog picks them up when it is enabled.
  if (bRenderState.renderState[BDRENDERSTATE_DISTANCEFOG][0]) ApplyFog();
}

void bdSetFogColour(int red, int green, int blue) {
  // Components are cut to 8 bits and not clamped, so 300 becomes 44.
  bRenderState.fogColor = {(u8)red, (u8)green, (u8)blue, 255};
  if (bRenderState.renderState[BDRENDERSTATE_DISTANCEFOG][0]) ApplyFog();
}

void bSetGlobalAlpha(int newAlphaScale) {
  // Negative values are raised to 0 before the unsigned conversion, which would otherwise turn
  // them into full alpha.
  const GXColor colour = {0, 0, 0, DoubledAlpha(newAlphaScale < 0 ? 0u : (u32)newAlphaScale)};
  GXSetTevColor(GX_TEVREG1, colour);
  // Exactly 127 counts as neutral and needs no extra work. Larger values also saturate, yet they
  // leave the global alpha flag set.
  if (newAlphaScale == 127)
    bRenderState.stateActive &= ~BDSTATEACTIVE_GLOBALALPHA;
  else
    bRenderState.stateActive |= BDSTATEACTIVE_GLOBALALPHA;
}

void bSetNoZTexture() {
  _TBRenderStateInfo& rs = bRenderState;
  if (!rs.zTexture) return;
  // The record is cleared before the texture is set again below, so that call already sees no z
  // texture.
  rs.zTexture = nullptr;
  rs.stateActive &= ~BDSTATEACTIVE_ZTEXTURE;
  GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
  // The last active stage is set again from the record; with 3 active stages that is stage 2.
  const int stage = rs.activeStages - 1;
  if (stage >= 0 && stage < BDMAX_TEXTURE_STAGES) bForceSetCurrentTexture(stage);
}

int bUpdateEnvironmentMapMatrix() {
  const int slot = bRenderState.environmentMapActive;
  // Slots count from 1, with 0 meaning no environment map, so slot 1 writes texture matrix 0.
  // Returns 0 when nothing was set.
  if (slot < 1 || slot > 10) return 0;
  // Brings the view's matrices up to date before normalMatrix is read.
  bCalcTotalMatrix();
  bdSetTextureMatrix(slot - 1, bViewInfo.normalMatrix, nullptr);
  return 1;
}
