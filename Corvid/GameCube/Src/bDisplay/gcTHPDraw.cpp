// Drawing a movie frame: the Y, U and V planes go to the graphics processor as three I8 textures
// and four texture-environment stages convert them to RGB (full-range YCbCr):
//   R = Y + 1.402 (V - 0.5), G = Y - 0.344 (U - 0.5) - 0.714 (V - 0.5), B = Y + 1.772 (U - 0.5).
// Red and blue are built in the colour of stages 0 and 1, green in their alpha; stage 2 adds Y to
// both, and stage 3 picks green out of the alpha. Afterwards the display library's cached state is
// put back, as the drawing went round it.
#include "bDisplay/display.h"
#include "bDisplay/texture.h"
#include "bDisplay/thpPlayer.h"

namespace {

const f32 kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// An orthographic projection with GX's depth convention (near 0, far -1 as the set-up asks).
void Ortho(f32 m[4][4], f32 t, f32 b, f32 l, f32 r, f32 n, f32 f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = 0;
  m[0][0] = 2.0f / (r - l);
  m[0][3] = -(r + l) / (r - l);
  m[1][1] = 2.0f / (t - b);
  m[1][3] = -(t + b) / (t - b);
  m[2][2] = -1.0f / (f - n);
  m[2][3] = -f / (f - n);
  m[3][3] = 1.0f;
}

void LoadPlane(GXTexObj* obj, u8* plane, u16 width, u16 height, GXTexMapID map) {
  GXInitTexObj(obj, plane, width, height, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(obj, map);
}

void ReapplyRenderState(unsigned int state) {
  unsigned int value2 = 0;
  const unsigned int value1 = bdGetRenderState(state, &value2);
  bSetRenderState(state, value1, value2);
}

}  // namespace

void THPGXYuv2RgbSetup(GXRenderModeObj* rmode) {
  const f32 w = rmode->fbWidth, h = rmode->efbHeight;
  GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
  f32 projection[4][4];
  Ortho(projection, 0.0f, h, 0.0f, w, 0.0f, -1.0f);
  GXSetProjection(projection, GX_ORTHOGRAPHIC);
  GXSetViewport(0.0f, 0.0f, w, h, 0.0f, 1.0f);
  GXSetScissor(0, 0, rmode->fbWidth, rmode->efbHeight);
  GXLoadPosMtxImm(kIdentity, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
  GXSetZMode(GX_ENABLE, GX_ALWAYS, GX_DISABLE);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
  GXSetColorUpdate(GX_ENABLE);
  GXSetAlphaUpdate(GX_DISABLE);
  GXSetDispCopyGamma(GX_GM_1_0);
  GXSetNumChans(0);
  GXSetNumTexGens(2);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXInvalidateTexAll();
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_U16, 0);

  GXSetNumTevStages(4);
  // Stage 0: C0 + U x K0 in the colour, A0 - U x K0 in the alpha.
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_KONST, GX_CC_TEXC, GX_CC_C0);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_KONST, GX_CA_TEXA, GX_CA_A0);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
  GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
  // Stage 1: 2 x (previous + V x K1) in the colour, previous - V x K1 in the alpha.
  GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP2, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_KONST, GX_CC_TEXC, GX_CC_CPREV);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_FALSE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_KONST, GX_CA_TEXA, GX_CA_APREV);
  GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K1);
  GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K1_A);
  // Stage 2: previous + Y in both, clamped.
  GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  GXSetTevColorOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetTevAlphaOp(GX_TEVSTAGE2, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  // Stage 3: red and blue from the previous colour, green from the previous alpha (K2 chooses).
  GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE3, GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
  GXSetTevAlphaOp(GX_TEVSTAGE3, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  GXSetTevKColorSel(GX_TEVSTAGE3, GX_TEV_KCSEL_K2);

  GXSetTevKColor(GX_KCOLOR0, GXColor{0x00, 0x00, 0xE2, 0x58});
  GXSetTevKColor(GX_KCOLOR1, GXColor{0xB3, 0x00, 0x00, 0xB6});
  GXSetTevKColor(GX_KCOLOR2, GXColor{0xFF, 0x00, 0xFF, 0x80});
  GXSetTevColorS10(GX_TEVREG0, GXColorS10{-90, 0, -114, 135});
}

void THPGXYuv2RgbDraw(u8* yTexture, u8* uTexture, u8* vTexture, s16 x, s16 y, s16 textureWidth, s16 textureHeight,
                      s16 polygonWidth, s16 polygonHeight) {
  GXTexObj yObj, uObj, vObj;
  LoadPlane(&yObj, yTexture, (u16)textureWidth, (u16)textureHeight, GX_TEXMAP0);
  LoadPlane(&uObj, uTexture, (u16)(textureWidth / 2), (u16)(textureHeight / 2), GX_TEXMAP1);
  LoadPlane(&vObj, vTexture, (u16)(textureWidth / 2), (u16)(textureHeight / 2), GX_TEXMAP2);
  const s16 x1 = (s16)(x + polygonWidth), y1 = (s16)(y + polygonHeight);
  GXBegin(GX_QUADS, GX_VTXFMT7, 4);
  GXPosition3s16(x, y, 0);
  GXTexCoord2u16(0, 0);
  GXPosition3s16(x1, y, 0);
  GXTexCoord2u16(1, 0);
  GXPosition3s16(x1, y1, 0);
  GXTexCoord2u16(1, 1);
  GXPosition3s16(x, y1, 0);
  GXTexCoord2u16(0, 1);
  GXEnd();
}

void THPGXRestore() {
  GXSetZMode(GX_ENABLE, GX_ALWAYS, GX_DISABLE);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
  GXSetNumTexGens(1);
  GXSetNumChans(0);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
  GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
  for (int s = GX_TEVSTAGE0; s <= GX_TEVSTAGE3; ++s) GXSetTevSwapMode((GXTevStageID)s, GX_TEV_SWAP0, GX_TEV_SWAP0);
  GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
  GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
  GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_GREEN, GX_CH_GREEN, GX_CH_GREEN, GX_CH_ALPHA);
  GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_BLUE, GX_CH_BLUE, GX_CH_ALPHA);
  THPGXReset();
}

void THPGXReset() {
  const s32 cachedFormat = bLastVtxFormat, cachedFlags = bLastVtxFlags;
  bdSetProjectionMode(bViewInfo.projectionMode, 1);
  GXSetViewport(0.0f, 0.0f, bDisplayInfo.rmode.fbWidth, bDisplayInfo.rmode.xfbHeight, 0.0f, 1.0f);
  bdSetViewport(0, 0, bDisplayInfo.xRes, bDisplayInfo.yRes);
  ReapplyRenderState(BDRENDERSTATE_ZTEST);
  ReapplyRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  ReapplyRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  ReapplyRenderState(BDRENDERSTATE_FRAMEWRITE);
  bUpdateColourChannelStatus();
  bTextureInit();
  bSetNumberOfActiveStages(bRenderState.basicStages, 0);
  bLastVtxFormat = -1;
  bSetupVtxDesc(0, 0);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY);
  GXInvalidateVtxCache();
  GXInvalidateTexAll();
  // The identity object matrix is cached: without these the set below would not reload it.
  bViewInfo.objectMatrixIsIdentity = 0;
  bViewInfo.dirtyMatrix = 1;
  bdSetIdentityObjectMatrix();
  bLastVtxFormat = -1;
  bLastVtxFlags = -1;
  if (cachedFormat >= 0) bSetupVtxDesc(cachedFormat, cachedFlags);
  bSetupVtxAttrFmts();
  for (int s = GX_TEVSTAGE1; s <= GX_TEVSTAGE3; ++s) {
    GXSetTevOrder((GXTevStageID)s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp((GXTevStageID)s, GX_PASSCLR);
  }
  GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 0});
}
