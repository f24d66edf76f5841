// Shadow projectors: a shadow rendered into a render target, cast on a texture stage in one of three
// styles, and the fading variant that composes the shadow with a fade texture before casting it.
#include "bActor/projector.h"

#include "bDisplay/primitive.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "sdk/gx.h"

namespace {

// Render states used here: 1 texture filter, 2 stage 0's wrap, 5 z write, 6 alpha blending, 7 depth
// compare, 10 blend mode, 11 frame write, 13 a stage's ordinary texturing, 15 alpha test.
const unsigned kStateFilter = 1, kStateWrap = 2, kStateZWrite = 5, kStateBlend = 6, kStateDepthCompare = 7,
               kStateBlendMode = 10, kStateFrameWrite = 11, kStateStageEnable = 13, kStateAlphaTest = 15;
const unsigned kWrapClamp = 3, kWrapRepeat = 12;
const unsigned kCompareAlways = 1, kCompareLessEqual = 2, kCompareEqual = 6;
const unsigned kFilterLinear = 2, kBlendModeNone = 4, kFrameWriteAlphaOnly = 0x10;

bool ValidStage(const char* who, int stage) {
  if (stage >= 0 && stage < BMAX_ACTIVE_PROJECTORS) return true;
  bkPrintf("%s: texture stage %d is out of range, ignored\n", who, stage);
  return false;
}

// A stage's colour d + (1 - c) a + c b and alpha likewise, added and clamped into the previous register.
void Combine(int stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevAlphaArg aa,
             GXTevAlphaArg ab, GXTevAlphaArg ac, GXTevAlphaArg ad) {
  const GXTevStageID s = (GXTevStageID)stage;
  GXSetTevColorIn(s, a, b, c, d);
  GXSetTevAlphaIn(s, aa, ab, ac, ad);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// The stage shows its texture: colour and alpha as sampled.
void TextureOnly(int stage) {
  Combine(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
}

// The previous stages' colour times the texture's, their alpha kept.
void MultiplyPrevious(int stage) {
  Combine(stage, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
}

bool PassesOnStageZero(EBShadowProjectorStyle style) {
  return style == EBSHADOWPROJECTORSTYLE_SECONDPASS || style == EBSHADOWPROJECTORSTYLE_MULTISECONDPASS;
}

}  // namespace

CBShadowProjector::~CBShadowProjector() {
  if (target) bdDeleteRenderTarget(target);
}

void CBShadowProjector::Enable(int stage) { Enable(stage, EBSHADOWPROJECTORSTYLE_SECONDPASS, nullptr); }

void CBShadowProjector::Enable(int stage, EBShadowProjectorStyle style, _TBRenderTarget* shadowTarget) {
  if (!ValidStage("CBShadowProjector::Enable", stage)) return;
  stageSet = stage;
  SetUpMatrices(stage);
  // The wrap is recorded before the bind so that the shadow's image is bound clamped.
  bSetWrapMode((unsigned)stage, kWrapRepeat);
  if (stage == 0) bdLockRenderState(kStateWrap);
  bdSetRenderTargetAsTexture(shadowTarget ? shadowTarget : target, stage);
  stageStyles[stage] = style;
  const bool multiply = (createFlags & BSHADOWPROJECTORFLAG_MULTIPLY) != 0;
  if (stage == 0 && PassesOnStageZero(style)) {
    // The pass that lays the shadow over what was drawn: blending is the projector's until Disable.
    if (multiply)
      GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, GX_LO_NOOP);
    else
      GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    TextureOnly(stage);
    bdPushRenderState(kStateDepthCompare, kCompareLessEqual, 0);
    bdLockRenderState(kStateBlend);
  } else if (style == EBSHADOWPROJECTORSTYLE_MULTISECONDPASS) {
    // A further shadow of the same pass: its darkness adds to the stages before it.
    if (multiply)
      MultiplyPrevious(stage);
    else
      Combine(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
  } else if (style == EBSHADOWPROJECTORSTYLE_SINGLEPASS) {
    // Darkens the geometry's own colour as it is drawn.
    if (multiply)
      MultiplyPrevious(stage);
    else
      Combine(stage, GX_CC_CPREV, GX_CC_ZERO, GX_CC_TEXA, GX_CC_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  }
  bdEnableTextureMatrix(stage, BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION);
  bSetNumberOfActiveStages(stage + 1, 0);
  bdSetRenderState(kStateStageEnable, (unsigned)stage, 0);
  bActiveProjector[stage] = this;
}

void CBShadowProjector::SetRecievingGeometryMatrix(const float objectMatrix[4][4]) { LoadReceivingMatrix(objectMatrix); }

void CBShadowProjector::Disable(int stage) {
  if (!ValidStage("CBShadowProjector::Disable", stage)) return;
  bActiveProjector[stage] = nullptr;
  bSetNumberOfActiveStages(1, 0);
  bdDisableTextureMatrix(stage);
  if (stage == 0 && PassesOnStageZero(stageStyles[stage])) {
    bdUnlockRenderState(kStateBlend);
    // Blending was set behind the cache's back: set it through the back-end again.
    bSetRenderState(kStateBlendMode, 0, 0);
    bdPopRenderState(kStateDepthCompare);
  }
  bdSetRenderState(kStateStageEnable, (unsigned)stage, 1);
  if (stage == 0) bdUnlockRenderState(kStateWrap);
  bSetWrapMode((unsigned)stage, kWrapClamp);
  bdSetTexture(stage, nullptr);
}

void CBShadowProjector::UnSetTarget() { bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0); }

CBFadeShadowProjector::~CBFadeShadowProjector() {
  if (fadeTarget) bdDeleteRenderTarget(fadeTarget);
}

void CBFadeShadowProjector::Enable(int stage) { CBShadowProjector::Enable(stage, EBSHADOWPROJECTORSTYLE_SECONDPASS, fadeTarget); }

void CBFadeShadowProjector::Disable(int stage) { CBShadowProjector::Disable(stage); }

void CBFadeShadowProjector::UnSetTarget() {
  bdSetRenderTarget(fadeTarget, 0, 0, 0, 0, 1.0f, BDSETRENDERTARGET_CLEARRGB | BDSETRENDERTARGET_CLEARZ);
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdSetIdentityObjectMatrix();
  // Only alpha is written, unblended, everywhere the quad covers.
  bdPushRenderState(kStateBlend, 0, 0);
  bdPushRenderState(kStateBlendMode, kBlendModeNone, 0);
  bdPushRenderState(kStateFrameWrite, kFrameWriteAlphaOnly, 0);
  bdPushRenderState(kStateDepthCompare, kCompareAlways, 0);
  bdPushRenderState(kStateZWrite, 0, 0);
  bdPushRenderState(kStateFilter, kFilterLinear, 0);
  bdPushRenderState(kStateAlphaTest, kCompareAlways, 0);
  // The fade's alpha over the whole target, then zero wherever the shadow target holds no shadow.
  bdSetTexture(0, fadeTexture);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, primVerts, 4);
  bdSetRenderTargetAsTexture(target, 0);
  bdSetRenderState(kStateAlphaTest, kCompareEqual, 0);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, primVerts, 4);
  bdPopRenderState(kStateAlphaTest);
  bdPopRenderState(kStateFilter);
  bdPopRenderState(kStateZWrite);
  bdPopRenderState(kStateDepthCompare);
  bdPopRenderState(kStateFrameWrite);
  bdPopRenderState(kStateBlendMode);
  bdPopRenderState(kStateBlend);
  bdPopProjectionMode();
  CBShadowProjector::UnSetTarget();
}
