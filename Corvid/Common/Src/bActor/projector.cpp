// Texture and render-target projectors: their matrices, the stage set-up they own while enabled, and
// the frustum mask.
#include "bActor/projector.h"

#include <string.h>

#include "bDisplay/primitive.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "sdk/gx.h"

// Casts a texture or a render target onto geometry through a texture stage whose matrix turns
// object-space positions into the projector's texture space. Enable builds the matrices, binds the
// image and takes the stage; SetRecievingGeometryMatrix then folds in the object matrix of the
// geometry about to be drawn, and Disable gives the stage back. Enable pushes and locks render
// states that Disable pops and unlocks, so the two must be paired on the same stage.
TBTextureProjector* bActiveProjector[BMAX_ACTIVE_PROJECTORS] = {};

namespace {

// Render states used here: 2 stage 0's wrap, 4 culling, 7 depth compare, 13 a stage's ordinary
// texturing.
const unsigned kStateWrap = 2, kStateCull = 4, kStateDepthCompare = 7, kStateStageEnable = 13;
const unsigned kWrapClamp = 3, kWrapRepeat = 12;
const unsigned kDepthLessEqual = 2;

// Null clears the entry; a stage outside the table changes nothing here.
void Register(int stage, CBProjector* p) {
  if (stage >= 0 && stage < BMAX_ACTIVE_PROJECTORS) bActiveProjector[stage] = p;
}

// The stage's colour and alpha taken from its texture.
void TextureColourStage(int stage) {
  const GXTevStageID s = (GXTevStageID)stage;
  // The combiner gives d + (1 - c) a + c b, so with a, b and c zero the sampled texel passes
  // through and the earlier stages' result is replaced.
  GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

// What both projectors do once their texture is bound: own the stage and register.
void TakeStage(CBProjector* p, int stage) {
  // Enable has to set the wrap before this lock, and GiveStageBack unlocks before it sets the wrap
  // again.
  if (stage == 0) bdLockRenderState(kStateWrap);
  bdEnableTextureMatrix(stage, BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION);
  bSetNumberOfActiveStages(stage + 1, 0);
  p->stageSet = stage;
  bdSetRenderState(kStateStageEnable, (unsigned)stage, 0);
  bdPushRenderState(kStateDepthCompare, kDepthLessEqual, 0);
  Register(stage, p);
}

void GiveStageBack(int stage, unsigned wrapAfter) {
  Register(stage, nullptr);
  bdDisableTextureMatrix(stage);
  bSetNumberOfActiveStages(1, 0);
  bdSetRenderState(kStateStageEnable, (unsigned)stage, 1);
  bdSetTexture(stage, nullptr);
  bdPopRenderState(kStateDepthCompare);
  if (stage == 0) bdUnlockRenderState(kStateWrap);
  bSetWrapMode((unsigned)stage, wrapAfter);
}

}  // namespace

void CBProjector::SetUpMatrices(int stage) {
  TBMatrix translate, worldToProjector;
  // A projector at (0, 0, 10) moves the world point (0, 0, 10) to the origin, the centre the
  // orientation turns about.
  bmVanillaMatTranslate(translate, -position[0], -position[1], -position[2]);
  // The translation acts first, then the orientation; then the projection into texture space.
  bmGCMatMultiply44(worldToProjector, orientation, translate);
  bmGCMatMultiply44(viewToProjector, projProjection, worldToProjector);
  if (projectorFlags & BPROJECTORFLAG_DRAWFRUSTUM) DrawMaskFrustum(worldToProjector);
  bdEnableTextureMatrix(stage, BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION);
  bdSetTextureMatrix(stage, viewToProjector, nullptr);
}

// Relies on viewToProjector and stageSet, so Enable must come first. The object matrix applies
// first, taking vertices to the world space that viewToProjector expects.
void CBProjector::LoadReceivingMatrix(const float objectMatrix[4][4]) {
  TBMatrix m;
  bmGCMatMultiply44(m, viewToProjector, objectMatrix);
  bdSetTextureMatrix(stageSet, m, nullptr);
}

// The corners are given in projector space and the inverse places them in the world. That object
// matrix is still set on return.
void CBProjector::DrawMaskFrustum(float worldToProjector[4][4]) {
  TBMatrix projectorToWorld;
  bmVanillaMatInverse(projectorToWorld, worldToProjector);
  bdSetObjectMatrix(projectorToWorld);
  bdPushRenderState(kStateCull, 0, 0);
  // The slanted edge, not the depth, is farClip long: a 60 degree xFov and a farClip of 100 give
  // sx = 50 and c of about 86.6.
  const float sx = bmVanillaSinApprox(xFov * 0.5f) * farClip, sy = bmVanillaSinApprox(yFov * 0.5f) * farClip;
  const float c = bmVanillaCosApprox(xFov * 0.5f) * farClip;
  // The apex, four far corners and the first corner again, closing the fan into four sides with no
  // far cap.
  const float corners[6][3] = {{0, 0, 0}, {-sx, sy, c}, {sx, sy, c}, {sx, -sy, c}, {-sx, -sy, c}, {-sx, sy, c}};
  _TBPrimVertex fan[6];
  memset(fan, 0, sizeof fan);
  for (int i = 0; i < 6; ++i) {
    fan[i].x = corners[i][0];
    fan[i].y = corners[i][1];
    fan[i].z = corners[i][2];
    fan[i].colour = 0xFFFFFFFFu;
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLEFAN, fan, 6);
  bdPopRenderState(kStateCull);
}

void CBTextureProjector::Enable(int stage) {
  SetUpMatrices(stage);
  bdSetTexture(stage, texture);
  TextureColourStage(stage);
  bSetWrapMode((unsigned)stage, (projectorFlags & BPROJECTORFLAG_CLAMP) ? kWrapClamp : kWrapRepeat);
  TakeStage(this, stage);
}

void CBTextureProjector::SetRecievingGeometryMatrix(const float objectMatrix[4][4]) { LoadReceivingMatrix(objectMatrix); }

void CBTextureProjector::Disable(int stage) {
  // A clamping projector left the stage's wrap as it found it.
  GiveStageBack(stage, kWrapClamp);
}

// Unlike the texture projector, this leaves the stage's colour and alpha inputs as they are.
void CBTargetProjector::Enable(int stage) {
  SetUpMatrices(stage);
  bdSetRenderTargetAsTexture(target, stage);
  bSetWrapMode((unsigned)stage, kWrapRepeat);
  TakeStage(this, stage);
}

void CBTargetProjector::SetRecievingGeometryMatrix(const float objectMatrix[4][4]) { LoadReceivingMatrix(objectMatrix); }

void CBTargetProjector::Disable(int stage) { GiveStageBack(stage, kWrapClamp); }
