// Stencil shadows in destination alpha: the begin pass sets every pixel's alpha to 127, each volume
// adds 4 for the faces on one side of the scene and subtracts 4 for the other, and the end pass turns
// the counts into a mask (128 inside a volume) and blends the masked pixels toward the shadow colour.
#include "bActor/actorStencil.h"
#include "bDisplay/display.h"

int bUseZFailShadowVolumes = 1;
GXColor bStencilShadowGxCol = {0, 0, 0, 0};

namespace {

/// Texture stage 0 outputs a constant alpha (colour register 0's).
void ConstantAlpha(u8 alpha) {
  GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, alpha});
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

void DrawScreenQuad() {
  const float x0 = (float)-bDisplayInfo.xResHalf, y0 = (float)-bDisplayInfo.yResHalf;
  const float x1 = (float)(bDisplayInfo.xRes - bDisplayInfo.xResHalf), y1 = (float)(bDisplayInfo.yRes - bDisplayInfo.yResHalf);
  _TBPrimVertex v[4] = {};
  const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = 0.0f;
    v[i].colour = 0xFFFFFFFFu;
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, v, 4, BVERTTYPE_SINGLE);
}

}  // namespace

void bBeginStencilShadow() {
  GXSetDstAlpha(GX_TRUE, 127);
  bdClear(0, 0, 0, 0, 0.0f, 0, BDCLEARFLAG_ALPHA);
  GXSetDstAlpha(GX_FALSE, 0);
  bSetTexture(0, nullptr, bMainColourChannel, 0);
  // The cull mode is kept too: the volume passes leave it off.
  bdPushRenderState(BDRENDERSTATE_BACKFACECULL, bdGetRenderState(BDRENDERSTATE_BACKFACECULL, nullptr), 0);
  bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, 0x10, 0);
  bdLockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdLockRenderState(BDRENDERSTATE_ZWRITE);
  bdPushRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHATEST);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdLockRenderState(BDRENDERSTATE_LIGHTING);
}

void bDrawStencilShadows_Mesh(_TBMesh* mesh, _TBActorInstance* in, _TBActorNodeInstance* node) {
  ConstantAlpha(4);
  bStencilShadowsOn = 0;
  const bool zFail = bUseZFailShadowVolumes != 0;
  bdPushRenderState(BDRENDERSTATE_ZTEST, zFail ? 4 : 2, 0);
  bdLockRenderState(BDRENDERSTATE_ZTEST);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, zFail ? 2 : 1, 0);
  GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
  bDrawMesh(mesh, in, 7, node);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, zFail ? 1 : 2, 0);
  // The mesh draw may have bound textures: the count stays a constant alpha.
  ConstantAlpha(4);
  GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
  bDrawMesh(mesh, in, 7, node);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  bdUnlockRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bStencilShadowsOn = 1;
}

void bEndStencilShadow(int alpha) {
  // The mask holds 128 inside a volume: a strength beyond it would wrap to no shadow at all.
  if (alpha < 0) alpha = 0;
  if (alpha > 128) alpha = 128;
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdPushRenderState(BDRENDERSTATE_WORLDMATRIX2D, 0, 0);
  bdPushRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  bSetTexture(0, nullptr, bMainColourChannel, 0);

  // Mask: 128 where the count was 128 or more, 0 elsewhere.
  ConstantAlpha(128);
  GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND);
  DrawScreenQuad();
  // Strength: the masked pixels hold alpha, the others 0.
  ConstantAlpha((u8)(128 - alpha));
  GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
  DrawScreenQuad();
  // Darken: colour = shadow colour x destination alpha + colour x (1 - destination alpha).
  bdUnlockRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 0xE, 0);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
  GXSetTevColor(GX_TEVREG0, bStencilShadowGxCol);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_CLEAR);
  DrawScreenQuad();

  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_WORLDMATRIX2D);
  bdPopProjectionMode();
  bdUnlockRenderState(BDRENDERSTATE_LIGHTING);
  bdPopRenderState(BDRENDERSTATE_LIGHTING);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bInvalidateRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdUnlockRenderState(BDRENDERSTATE_ALPHATEST);
  bdPopRenderState(BDRENDERSTATE_ALPHATEST);
  bdUnlockRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPopRenderState(BDRENDERSTATE_BACKFACECULL);
  bSetAlphaBlendMode(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr));
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  bForceSetTexture(0, nullptr, bMainColourChannel);
}
