// The shader selector: the render modes of actor draw passes on the graphics processor, and the extra
// texture-environment stages that follow the stages a mode uses.
#include <math.h>
#include <string.h>

#include "bActor/actorShader.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"

// Sets up the combiner stages, colour channels and draw hooks for a pass's render mode and takes
// them down again. baShaderSelect saves the basic stage count, runs the set-up found in the shader
// table and lets bSetNumberOfActiveStages append the global-alpha, specular, frame-write and
// z-texture stages; baShaderDeselect runs the shutdown and puts the count back. The saved count
// and mode flags are single globals, so each select needs its deselect before the next. Modes that
// write to GX directly must keep bRenderState and the light records in step, or later binds act on
// stale state.
float bShaderScale[3] = {1.0f, 1.0f, 1.0f};
int bForceCPUSkinning = 0;
GXLightObj outlineLight;

namespace {

int gBasicStages = 1;  // the display's basic stage count saved by the last select
// Whether the cartoon light held a slot before the mode borrowed it; read again at shutdown.
int gLightWasOn = 0;
int gAlphaTestPushed = 0;

typedef void (*TBShaderFunc)(_TBActorInstance* instance, int pass);
struct _TBShaderFuncs {
  TBShaderFunc setup, shutdown;
};

GXColor Rgba(s32 r, s32 g, s32 b, s32 a) { return GXColor{(u8)r, (u8)g, (u8)b, (u8)a}; }

void TexEnable(int stage, int enable) { bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, (unsigned)stage, (unsigned)enable); }

/// Stage 0 back to the vertex colour and alpha.
void DefaultStage0() {
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

/// Stage 0 without texture: colour and alpha from the given inputs.
void Stage0(GXTevColorArg colour, GXTevScale colourScale, GXTevAlphaArg alpha, GXTevScale alphaScale) {
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  // The order was written past the binding code, so the cached channel must follow it by hand.
  bRenderState.currentChannelID[0] = GX_COLOR0A0;
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, colour);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, colourScale, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, alpha);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, alphaScale, GX_TRUE, GX_TEVPREV);
}

// Both hooks are replaced, as either may carry a pass's primitives; NormalHooks must follow at
// shutdown or later meshes stay inflated.
void InflatingHooks(float thickness) {
  bShaderScale[0] = bShaderScale[1] = bShaderScale[2] = thickness;
  bDrawPrimitiveActor = bDrawPrimitiveVBShaderScaled;
  bDrawPrimitiveActorIndexed = bDrawPrimitiveVBShaderScaled;
}

void NormalHooks() {
  bDrawPrimitiveActor = bdDrawPrimitiveVB;
  bDrawPrimitiveActorIndexed = bDrawPrimitiveVBIndexed;
}

/// Both channels unlit with the material from the vertex; one channel.
void UnlitChannels() {
  bLightSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  bLightSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetNumChans(1);
  bLightNumChans = 1;
}

/// After a mode that drew on the second colour channel as the main one: stage 0 back on the main
/// channel (a bind of the texture it already holds would leave its order alone).
void Stage0OnMainChannel() {
  if (bRenderState.currentChannelID[0] == bMainColourChannel) return;
  if (bRenderState.currentTexture[0])
    GXSetTevOrder(GX_TEVSTAGE0, bRenderState.textureCoord[0], GX_TEXMAP0, bMainColourChannel);
  else
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, bMainColourChannel);
  bRenderState.currentChannelID[0] = bMainColourChannel;
}

/// The direction from the camera to the instance in view space (z negated), normalised.
void CameraToInstance(const _TBActorInstance* in, float out[3]) {
  const float d[3] = {in->objectToWorld[3][0] - bViewInfo.xPos, in->objectToWorld[3][1] - bViewInfo.yPos,
                      in->objectToWorld[3][2] - bViewInfo.zPos};
  const TBMatrix& r = bViewInfo.rotMatrix;
  for (int j = 0; j < 3; ++j) out[j] = d[0] * r[0][j] + d[1] * r[1][j] + d[2] * r[2][j];
  const float len = sqrtf(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // An instance exactly at the camera keeps a zero vector rather than dividing by zero.
  if (len > 0.0f)
    for (int c = 0; c < 3; ++c) out[c] /= len;
  out[2] = -out[2];
}

// Takes over hardware light 7 and the one outlineLight object, so only one mode can use them at a
// time. a0 to a2 are the angle terms; distance does not dim the light, as its terms are 1, 0, 0.
// Under spot attenuation, angle terms 0, 1, 0 make the strength the cosine of the angle from dir.
void LoadOutlineLight(GXColor colour, const float pos[3], const float* dir, float a0, float a1, float a2) {
  memset(&outlineLight, 0, sizeof outlineLight);
  GXInitLightColor(&outlineLight, colour);
  GXInitLightPos(&outlineLight, pos[0], pos[1], pos[2]);
  if (dir) GXInitLightDir(&outlineLight, dir[0], dir[1], dir[2]);
  GXInitLightAttn(&outlineLight, a0, a1, a2, 1.0f, 0.0f, 0.0f);
  GXLoadLightObjImm(&outlineLight, GX_LIGHT7);
}

// An unchecked cast: renderParms[pass] must hold the block that belongs to renderMode[pass]. Null
// is handed on for the caller to test.
template <typename T>
T* Parms(_TBActorInstance* in, int pass) {
  return (T*)in->renderParms[pass];
}

// True for flags 2 or 3 but not for 6, because the 4 bit cancels the 2 bit. Set-up and shutdown
// both ask, so the flags must not change between them.
bool SkinSelfLit(const _TBActorInstance* in) { return (in->actor->softSkin.flags & 6) == 2; }

// --- Modes ---

void SetupZOnly(_TBActorInstance*, int) { GXSetColorUpdate(GX_FALSE); }
void ShutdownZOnly(_TBActorInstance*, int) {
  // Set-up turned colour writes off past the render-state cache, so the cached value is
  // invalidated and then sent again to bring the hardware back.
  bInvalidateRenderState(BDRENDERSTATE_FRAMEWRITE);
  u32 v2;
  const u32 v1 = bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, &v2);
  bSetRenderState(BDRENDERSTATE_FRAMEWRITE, v1, v2);
}

// Stage 1 multiplies the result of stage 0 by the ramp texture. Channel 0 carries no visible
// colour here: its red is the light's signed strength and its green names the ramp row, and
// together they supply the place in the ramp.
void SetupCartoon(_TBActorInstance* in, int pass) {
  _TBActRenderMode_CartoonLit* p = Parms<_TBActRenderMode_CartoonLit>(in, pass);
  if (!p || SkinSelfLit(in)) return;
  _TBLightsource* light = &p->lightsource;
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
  gLightWasOn = light->specInfo.id != -1;
  if (gLightWasOn) baEnableLight(light, 0);
  // A change of count rebuilds both channels from the active lights, so this must precede the
  // channel calls below or it would overwrite them. It also makes channel 1 the main one, which
  // frees channel 0 for the ramp.
  bSetNoofColourChannels(2, 0);
  bForceSetTexture(1, p->rampTexture, GX_COLOR0A0);
  TexEnable(1, 0);
  bdEnableTextureMatrix(1, BTEXTUREMATRIXTYPE_CARTOON);
  bRenderState.basicStages = 2;
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  light->specInfo.colourChannel = BLIGHTCOLOURCHANNEL_0;
  if (bLightAlpha) {
    bLightSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_SIGN, GX_AF_NONE);
  } else {
    bLightSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_SIGN, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  }
  bLightSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXInitLightColor(&light->specInfo.light, GXColor{255, 0, 0, 255});
  // Slot 0 is claimed only for the length of the pass, so that bUpdateLight accepts the light and
  // loads it into that slot's hardware light, the one the channel mask names.
  light->specInfo.id = 0;
  bUpdateLight(light);
  const int yDim = p->rampTexture ? p->rampTexture->yDim : 0;
  // Green is the middle of the ramp's row on a scale of 256: row 3 of 8 gives 96 + 16 = 112, away
  // from the neighbouring rows. Without a ramp, or with one of no height, it is 0, which also
  // avoids the division.
  const int green = yDim > 0 ? (p->rampNumber * 256) / yDim + (256 / yDim) / 2 : 0;
  bLightSetChanAmbColor(GX_COLOR0A0, GXColor{0, (u8)green, 0, 255});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 0, 255});
}

void ShutdownCartoon(_TBActorInstance* in, int pass) {
  _TBActRenderMode_CartoonLit* p = Parms<_TBActRenderMode_CartoonLit>(in, pass);
  if (!p || SkinSelfLit(in)) return;
  _TBLightsource* light = &p->lightsource;
  TexEnable(1, 1);
  bdDisableTextureMatrix(1);
  bSetTexture(1, nullptr, bMainColourChannel, 0);
  // With id -1 bSetSpecLightInfo restores colour, attenuation and default channel without loading
  // the light, because its bUpdateLight call returns early.
  light->specInfo.id = -1;
  bSetSpecLightInfo(light);
  // The mode borrowed hardware light 0: the light that holds slot 0 gets it back.
  bUpdateAllLights();
  if (gLightWasOn) baEnableLight(light, 1);
  bSetNoofColourChannels(1, 1);
  // Follows the channel count change, which is what moves bMainColourChannel.
  Stage0OnMainChannel();
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 2, 0);
}

// Three ways to colour the hull: doubled vertex colour with constant alpha, constant colour with
// doubled vertex alpha under an alpha test, or both constant. The constants sit in TEVREG0, read
// back as C0 and A0.
void OutlineCommon(_TBActorInstance*, GXColor reg0, u32 alphaRef, bool vertexColour) {
  GXSetTevColor(GX_TEVREG0, reg0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 2, 0);
  // Recorded because the two outline modes share one shutdown and only a set-up with an alphaRef
  // pushes the test; the pop must match.
  gAlphaTestPushed = 0;
  if (alphaRef) {
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 4, alphaRef);
    gAlphaTestPushed = 1;
  }
  bRenderState.textureEnable[0] = 0;
  if (vertexColour)
    Stage0(GX_CC_RASC, GX_CS_SCALE_2, GX_CA_A0, GX_CS_SCALE_1);
  else if (alphaRef)
    Stage0(GX_CC_C0, GX_CS_SCALE_1, GX_CA_RASA, GX_CS_SCALE_2);
  else
    Stage0(GX_CC_C0, GX_CS_SCALE_1, GX_CA_A0, GX_CS_SCALE_1);
  UnlitChannels();
}

void SetupOutline(_TBActorInstance* in, int pass) {
  _TBActRenderMode_Outlined* p = Parms<_TBActRenderMode_Outlined>(in, pass);
  if (!p) return;
  InflatingHooks(p->thickness);
  OutlineCommon(in, Rgba(p->r, p->g, p->b, p->a), p->alphaCtrlRef, false);
}

void SetupOutlineVertexColour(_TBActorInstance* in, int pass) {
  _TBActRenderMode_OutlinedVertexColour* p = Parms<_TBActRenderMode_OutlinedVertexColour>(in, pass);
  if (!p) return;
  InflatingHooks(p->thickness);
  OutlineCommon(in, Rgba(0, 0, 0, p->a), 0, true);
}

void ShutdownOutline(_TBActorInstance*, int) {
  NormalHooks();
  if (gAlphaTestPushed) bdPopRenderState(BDRENDERSTATE_ALPHATEST);
  gAlphaTestPushed = 0;
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  DefaultStage0();
  // A null cached texture makes the next bind a real one, which rewrites the stage order that
  // Stage0 replaced.
  bRenderState.currentTexture[0] = nullptr;
  bRenderState.textureEnable[0] = 1;
  bUpdateColourChannelStatus();
}

// Colour is constant and alpha comes from a light at the camera aimed at the instance: strongest
// where the surface faces the viewer, falling to nothing at the silhouette.
void SetupShell(_TBActorInstance* in, int pass) {
  _TBActRenderMode_Shell* p = Parms<_TBActRenderMode_Shell>(in, pass);
  if (!p) return;
  InflatingHooks(p->thickness);
  GXSetTevColor(GX_TEVREG0, Rgba(p->r, p->g, p->b, p->a));
  bRenderState.textureEnable[0] = 0;
  Stage0(GX_CC_C0, GX_CS_SCALE_1, GX_CA_RASA, GX_CS_SCALE_1);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  // bDrawMesh sets ALPHABLENDENABLE before each batch group, with 0 for solid ones at the neutral
  // alpha scale; the lock keeps blending on through that.
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  float dir[3];
  CameraToInstance(in, dir);
  const float origin[3] = {0, 0, 0};
  LoadOutlineLight(Rgba(p->r, p->g, p->b, p->a), origin, dir, 0.0f, 1.0f, 0.0f);
  bLightSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT7, GX_DF_CLAMP, GX_AF_SPOT);
  bLightSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
  bLightSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  GXSetNumChans(1);
  bLightNumChans = 1;
}

void ShutdownShell(_TBActorInstance*, int) {
  NormalHooks();
  // Unlocked first, so that the pop can take effect.
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  DefaultStage0();
  bRenderState.currentTexture[0] = nullptr;
  bRenderState.textureEnable[0] = 1;
  bUpdateColourChannelStatus();
}

void SetupShadow(_TBActorInstance* in, int pass) {
  _TBActRenderMode_Shadow* p = Parms<_TBActRenderMode_Shadow>(in, pass);
  if (!p) return;
  GXSetTevColor(GX_TEVREG0, Rgba(p->r, p->g, p->b, p->a));
  bRenderState.textureEnable[0] = 0;
  Stage0(GX_CC_C0, GX_CS_SCALE_1, GX_CA_A0, GX_CS_SCALE_1);
}

// No channel rebuild is needed, as this mode changes only stage 0.
void ShutdownShadow(_TBActorInstance*, int) {
  DefaultStage0();
  bRenderState.currentTexture[0] = nullptr;
  bRenderState.textureEnable[0] = 1;
}

// Stage 1 turns the surface black where it is nearly edge-on. Light 7 sits at the camera and
// lights only red; the compare keeps the previous colour where red exceeds thickness and gives 0
// elsewhere. With thickness 40, red 200 keeps the texture and red 30 becomes outline.
void SetupOutlineTexture(_TBActorInstance* in, int pass) {
  _TBActRenderMode_OutlinedTexture* p = Parms<_TBActRenderMode_OutlinedTexture>(in, pass);
  if (!p || SkinSelfLit(in)) return;
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
  const u8 t = (u8)p->thickness;
  GXSetTevColor(GX_TEVREG0, GXColor{t, t, t, t});
  bRenderState.basicStages = 2;
  // bChooseMeshBatchDrawer then counts one layer at most, so no batch's second texture is drawn on
  // the stage the outline uses.
  bRenderState.textureEnable[1] = 0;
  float dir[3];
  CameraToInstance(in, dir);
  const float origin[3] = {0, 0, 0};
  LoadOutlineLight(GXColor{255, 0, 0, 255}, origin, dir, 0.0f, 1.0f, 0.0f);
  bSetNoofColourChannels(2, bSpecularEnabled);
  GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  bRenderState.currentChannelID[1] = GX_COLOR0A0;
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_RASC, GX_CC_C0, GX_CC_CPREV, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_COMP_R8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
  GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  bLightSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT7, GX_DF_CLAMP, GX_AF_SPOT);
  GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  bLightSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  bLightSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
}

void ShutdownOutlineTexture(_TBActorInstance* in, int pass) {
  if (!Parms<_TBActRenderMode_OutlinedTexture>(in, pass) || SkinSelfLit(in)) return;
  bSetTexture(1, nullptr, bMainColourChannel, 0);
  bRenderState.textureEnable[1] = 1;
  bSetNoofColourChannels(1, 1);
  Stage0OnMainChannel();
  bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 2, 0);
}

int gEnvFlags = 0;

void SetupEnvironment(_TBActorInstance* in, int pass) {
  _TBActRenderMode_EnvironmentMap* p = Parms<_TBActRenderMode_EnvironmentMap>(in, pass);
  if (!p) return;
  // Decided anew at each set-up and stored in the parameters, because ShutdownEnvironment reads
  // the flag to know which stages to undo.
  if ((in->actor->flags & BACTORFLAG_SOFTSKIN) && (in->actor->softSkin.flags & BSOFTSKINFLAG_ENVMAP))
    p->flags |= BENVMAPFLAG_DLTEXGEN;
  else
    p->flags &= ~BENVMAPFLAG_DLTEXGEN;
  gEnvFlags = p->flags;
  int s = p->stage;
  // Folds an out-of-range stage to 0 and keeps the last stage free. The shutdown repeats this
  // test, and both must agree.
  if (s < 0 || s >= BDMAX_TEXTURE_STAGES - 1) s = 0;
  if (!p->mapTexture || !bForceSetTexture(s, p->mapTexture, bMainColourChannel))
    bkPrintf("Failed to set environment texture on stage %d\n", s);
  bSetWrapMode((unsigned)s, 12);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bCalcTotalMatrix();
  const GXTevStageID st = (GXTevStageID)s;
  // In the combiner the map is mixed with the stages before it and the frame buffer blend is set
  // to none. Otherwise the map is drawn alone, blended over the frame with its own depth test, and
  // the extra ZTEST push is popped only in that case.
  if (p->flags & BENVMAPFLAG_INTEV) {
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_NONE, 0);
    if (p->flags & BENVMAPFLAG_PREVALPHA) {
      bSetupTexureStageForBlending(s, p->alphaBlendMode, GX_CC_APREV, GX_CA_KONST, 0);
    } else if (!(p->flags & BENVMAPFLAG_PREVALPHACOMPARE)) {
      GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, (u8)(2 * p->alphaValue)});
      bSetupTexureStageForBlending(s, p->alphaBlendMode, GX_CC_A0, GX_CA_APREV, 0);
    } else {
      bSetupTexureStageForBlending(s, p->alphaBlendMode, GX_CC_APREV, GX_CA_APREV, 1);
    }
  } else {
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned)p->alphaBlendMode, 0);
    bdPushRenderState(BDRENDERSTATE_ZTEST, 2, 0);
    GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 0, (u8)(2 * p->alphaValue)});
    GXSetTevColorIn(st, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    GXSetTevColorOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                    (p->flags & (BENVMAPFLAG_PREVALPHA | BENVMAPFLAG_PREVALPHACOMPARE)) ? GX_CA_APREV : GX_CA_A0);
    GXSetTevAlphaOp(st, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  }
  // Display-list skins have their coordinates generated on the graphics processor: index 0 goes to
  // the map and the stages below take i + 1. Otherwise CPU skinning is forced.
  if (p->flags & BENVMAPFLAG_DLTEXGEN) {
    for (int i = 0; i < s; ++i) bEnableTextureGeneration(i, BTEXTUREMATRIXTYPE_TEXTURECOORD_NOMATRIX, i + 1);
    bEnableTextureGeneration(s, BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL_ANDPOST, 0);
    TexEnable(s, 0);
    bdSetTextureMatrix(s, bViewInfo.normalMatrix, bEnvTextureMatrix);
    bRenderState.environmentMapActive = 11;
    bForceCPUSkinning = 0;
  } else {
    GXSetTevOrder(st, (GXTexCoordID)s, (GXTexMapID)(GX_TEXMAP0 + s), bMainColourChannel);
    bRenderState.currentChannelID[s] = bMainColourChannel;
    bdEnableTextureMatrix(s, BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL_ANDPOST);
    bdSetTextureMatrix(s, bViewInfo.normalMatrix, bEnvTextureMatrix);
    TexEnable(s, 0);
    bRenderState.environmentMapActive = s + 1;
    bForceCPUSkinning = 1;
    bUpdateEnvironmentMapMatrix();
  }
  bRenderState.basicStages = s + 1;
}

void ShutdownEnvironment(_TBActorInstance* in, int pass) {
  _TBActRenderMode_EnvironmentMap* p = Parms<_TBActRenderMode_EnvironmentMap>(in, pass);
  if (!p) return;
  int s = p->stage;
  if (s < 0 || s >= BDMAX_TEXTURE_STAGES - 1) s = 0;
  if (p->flags & BENVMAPFLAG_DLTEXGEN)
    for (int i = 0; i < s; ++i) {
      bDisableTextureGeneration(i);
      bSetTexture(i, nullptr, bMainColourChannel, 0);
    }
  TexEnable(s, 1);
  bdDisableTextureMatrix(s);
  bSetTexture(s, nullptr, bMainColourChannel, 0);
  bForceCPUSkinning = 0;
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  if (!(p->flags & BENVMAPFLAG_INTEV)) bdPopRenderState(BDRENDERSTATE_ZTEST);
  bRenderState.environmentMapActive = 0;
}

void SetupLineDraw(_TBActorInstance* in, int pass) {
  _TBActRenderMode_LineDraw* p = Parms<_TBActRenderMode_LineDraw>(in, pass);
  if (!p) return;
  bLineColour = Rgba(p->r, p->g, p->b, p->a);
  bDrawPrimitiveActor = bDrawPrimitiveActorIndexed = bDrawPrimitiveVBLineDraw;
  bSetTexture(0, nullptr, bMainColourChannel, 0);
  TexEnable(0, 0);
}

void SetupNormalVector(_TBActorInstance* in, int pass) {
  _TBActRenderMode_NormalVector* p = Parms<_TBActRenderMode_NormalVector>(in, pass);
  if (!p) return;
  bNormalLength = p->length;
  bDrawPrimitiveActor = bDrawPrimitiveActorIndexed = bDrawPrimitiveVBNormalVector;
  bSetTexture(0, nullptr, bMainColourChannel, 0);
  TexEnable(0, 0);
}

void ShutdownLines(_TBActorInstance*, int) {
  NormalHooks();
  TexEnable(0, 1);
}

void SetupSolidTexture(_TBActorInstance*, int) {
  // Only the alpha input changes: it now comes from the vertex, without the texture's alpha.
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  bRenderState.textureAlphaEnable[0] = 0;
}
void SetupSolidTextureAndVertex(_TBActorInstance*, int) {
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
  bRenderState.textureAlphaEnable[0] = 0;
}
void SetupNoVertexColour(_TBActorInstance*, int) {
  // Doubles the texel and leaves the vertex colour out: 100 becomes 200.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  bRenderState.textureAlphaEnable[0] = 0;
}
void ShutdownTextureAlpha(_TBActorInstance*, int) { bRenderState.textureAlphaEnable[0] = 1; }

// Alpha runs from min where the surface is edge-on to the light up to max where it faces it: the
// ambient alpha is min, the light adds up to max - min, and the stage doubles the sum. With 20 and
// 100 that is 40 at the edge and 200 facing.
void SetupAlphaEdge(_TBActorInstance* in, int pass) {
  _TBActRenderMode_AlphaEdge* p = Parms<_TBActRenderMode_AlphaEdge>(in, pass);
  if (!p) return;
  bRenderState.textureAlphaEnable[0] = 0;
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  // The mode is locked as well, because BindFirst applies each texture's own blend mode in the
  // alpha pass.
  bdLockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  const TBMatrix& r = bViewInfo.rotMatrix;
  float pos[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  bool hasDir = false;
  auto normalise = [](float* v) {
    const float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
      for (int c = 0; c < 3; ++c) v[c] /= len;
  };
  auto rotate = [&](const float* v, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = v[0] * r[0][j] + v[1] * r[1][j] + v[2] * r[2][j];
  };
  // 1 lights from straight behind the viewer, 2 from the direction of userVector, 3 from the point
  // userVector turned into view axes, and 4 from the instance's direction to the camera. Any other
  // value leaves a light at the eye.
  switch (p->method) {
    case 1:
      hasDir = true;
      break;
    case 2:
      rotate(p->userVector, dir);
      normalise(dir);
      dir[2] = -dir[2];
      hasDir = true;
      break;
    case 3:
      rotate(p->userVector, pos);
      break;
    case 4: {
      const float v[3] = {bViewInfo.xPos - in->objectToWorld[3][0], bViewInfo.yPos - in->objectToWorld[3][1],
                          bViewInfo.zPos - in->objectToWorld[3][2]};
      rotate(v, dir);
      normalise(dir);
      dir[2] = -dir[2];
      hasDir = true;
      break;
    }
    default: break;
  }
  // A direction becomes a point so far off that its rays are parallel; 1e18 squared is 1e36, still
  // inside float range.
  if (hasDir)
    for (int c = 0; c < 3; ++c) pos[c] = dir[c] * 1e18f;
  LoadOutlineLight(GXColor{0, 0, 0, (u8)(p->max - p->min)}, pos, hasDir ? dir : nullptr, 1.0f, 0.0f, 0.0f);
  // Lights the alpha half alone; the colour half below stays on plain vertex colour.
  GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT7, GX_DF_CLAMP, GX_AF_NONE);
  bLightSetChanCtrl(GX_COLOR0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  bLightSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
  bLightSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, (u8)p->min});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
  GXSetNumChans(1);
  bLightNumChans = 1;
}

void ShutdownAlphaEdge(_TBActorInstance*, int) {
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdUnlockRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  bRenderState.currentTexture[0] = nullptr;
  bRenderState.textureAlphaEnable[0] = 1;
  bUpdateColourChannelStatus();
}

// Indexed directly by render mode, so rows must stay in the order of the mode values. A null pair
// needs no work beyond the stage count.
const _TBShaderFuncs shader[BACTRENDERMODE_NOOF] = {
    {nullptr, nullptr},                                    // none
    {nullptr, nullptr},                                    // normal
    {SetupCartoon, ShutdownCartoon},                       // cartoon lit
    {SetupZOnly, ShutdownZOnly},                           // z only
    {SetupOutline, ShutdownOutline},                       // outlined
    {SetupOutlineVertexColour, ShutdownOutline},           // outlined with vertex colour
    {SetupShell, ShutdownShell},                           // shell
    {SetupEnvironment, ShutdownEnvironment},               // environment
    {nullptr, nullptr},                                    // custom
    {SetupShadow, ShutdownShadow},                         // shadow
    {SetupOutlineTexture, ShutdownOutlineTexture},         // outlined texture
    {SetupLineDraw, ShutdownLines},                        // line draw
    {SetupNormalVector, ShutdownLines},                    // normal vector
    {SetupSolidTexture, ShutdownTextureAlpha},             // solid texture
    {SetupSolidTextureAndVertex, ShutdownTextureAlpha},    // solid texture and vertex
    {SetupNoVertexColour, ShutdownTextureAlpha},           // no vertex colour
    {SetupAlphaEdge, ShutdownAlphaEdge},                   // alpha edge
};

const _TBShaderFuncs* FuncsOf(const _TBActorInstance* in, int pass) {
  // Returns null for a pass outside 0 to 2 or an unknown mode; callers then skip the mode's
  // function but still settle the stages.
  if (pass < 0 || pass > 2) return nullptr;
  const int mode = in->renderMode[pass];
  return mode >= 0 && mode < BACTRENDERMODE_NOOF ? &shader[mode] : nullptr;
}

/// A stage passing the previous colour on, its order without texture on the given channel.
void PassOrder(int stage, GXChannelID channel) {
  GXSetTevOrder((GXTevStageID)stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, channel);
  bRenderState.currentChannelID[stage] = channel;
}

int ExtraBits() {
  int bits = bRenderState.stateActive;
  if (bGlobalActorAlphaScale != 127) bits |= BDSTATEACTIVE_GLOBALALPHA;
  return bits;
}

}  // namespace

void bInitShaderSelector() { baInitEnvTextureMatrix(); }

int baShaderSelect(_TBActorInstance* instance, int pass) { return baGenerateShader(instance, pass); }

int baGenerateShader(_TBActorInstance* instance, int pass) {
  // Taken before the set-up, which may raise basicStages for its own stages.
  gBasicStages = bRenderState.basicStages;
  const _TBShaderFuncs* f = FuncsOf(instance, pass);
  if (f && f->setup) f->setup(instance, pass);
  bSetNumberOfActiveStages(bRenderState.basicStages, 1);
  return 1;
}

int baShaderDeselect(_TBActorInstance* instance, int pass) {
  const _TBShaderFuncs* f = FuncsOf(instance, pass);
  if (f && f->shutdown) f->shutdown(instance, pass);
  bRenderState.basicStages = gBasicStages;
  bSetNumberOfActiveStages(gBasicStages, 2);
  return 1;
}

void bDrawPrimitiveVBShaderScaled(unsigned int primType, _TBVertexBuffer* vb, int firstVertex, int vertCount) {
  // A range that leaves the buffer draws nothing. The start is a byte offset: vertex 10 at 32
  // bytes each is 320.
  if (!vb || firstVertex < 0 || vertCount < 0 || firstVertex + vertCount > vb->noofVertices) return;
  bDrawPrimitiveScaled(primType, (u8*)vb->verts + (size_t)firstVertex * (size_t)vb->vertexSize, vertCount,
                       (unsigned)vb->vertexType, bShaderScale);
}

// GX yields d plus or minus ((1 - c) * a + c * b). In mode 0, f = 0.25 thus gives three quarters
// previous colour and one quarter texture; modes 1 and 3 add or subtract f times the texture; 5
// and 6 use the previous alpha whatever f is. An unknown mode keeps the colour set-up but still
// sets alpha.
void bSetupTexureStageForBlending(int stage, int mode, GXTevColorArg f, GXTevAlphaArg alphaValue, int alphaZeroToOne) {
  const GXTevStageID s = (GXTevStageID)stage;
  GXTevOp op = GX_TEV_ADD;
  GXTevScale scale = GX_CS_SCALE_1;
  bool set = true;
  switch (mode) {
    case 0: GXSetTevColorIn(s, GX_CC_CPREV, GX_CC_TEXC, f, GX_CC_ZERO); break;
    case 1: GXSetTevColorIn(s, GX_CC_ZERO, f, GX_CC_TEXC, GX_CC_CPREV); break;
    case 2:
      GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
      scale = GX_CS_SCALE_2;
      break;
    case 3:
      GXSetTevColorIn(s, GX_CC_ZERO, f, GX_CC_TEXC, GX_CC_CPREV);
      op = GX_TEV_SUB;
      break;
    case 4: GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC); break;
    case 5: GXSetTevColorIn(s, GX_CC_CPREV, GX_CC_TEXC, GX_CC_APREV, GX_CC_ZERO); break;
    case 6: GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_TEXC, GX_CC_APREV, GX_CC_CPREV); break;
    default: set = false; break;
  }
  if (set) GXSetTevColorOp(s, op, GX_TB_ZERO, scale, GX_TRUE, GX_TEVPREV);
  if (!alphaZeroToOne) {
    GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, alphaValue);
    GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  } else {
    // The compare adds KONST where alpha is exactly 0 and nothing elsewhere, so zero becomes KONST
    // and other values pass unchanged.
    GXSetTevAlphaIn(s, alphaValue, GX_CA_ZERO, GX_CA_KONST, alphaValue);
    GXSetTevAlphaOp(s, GX_TEV_COMP_A8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  }
}

int bSetGlobalAlphaStage(int stage) {
  // No room: the unchanged count tells the caller that no stage was added. The stage functions
  // below do the same.
  if (stage >= BDMAX_TEXTURE_STAGES) return stage;
  const GXTevStageID s = (GXTevStageID)stage;
  PassOrder(stage, bMainColourChannel);
  GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  // Multiplies the previous alpha by the alpha in TEVREG1.
  GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_APREV, GX_CA_A1, GX_CA_ZERO);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  return stage + 1;
}

int bSetSpecularLightingStage(int stage) {
  if (stage >= BDMAX_TEXTURE_STAGES) return stage;
  const GXTevStageID s = (GXTevStageID)stage;
  PassOrder(stage, GX_COLOR1A1);
  GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  // a passes whole because c is 0, so this is the previous colour plus channel 1, where the
  // specular light is, clamped at full.
  GXSetTevColorIn(s, GX_CC_CPREV, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  return stage + 1;
}

int bSetFrameWriteStage(int stage) {
  const u32 v = bRenderState.renderState[BDRENDERSTATE_FRAMEWRITE][0];
  // These values need no stage. 0xE, for one, has all three colour bits set, so no component is
  // masked.
  if (v <= 1 || v == 0xE || v == 0x10 || stage >= BDMAX_TEXTURE_STAGES) return stage;
  const GXTevStageID s = (GXTevStageID)stage;
  GXSetColorUpdate(GX_TRUE);
  // Per component, the compare keeps the colour where it is above C2. 0 lets it through; 255
  // cannot be exceeded, so a masked component is written as 0. v = 0x6 keeps red and green and
  // clears blue.
  GXSetTevColor(GX_TEVREG2, GXColor{(u8)((v & 0x2) ? 0 : 255), (u8)((v & 0x4) ? 0 : 255), (u8)((v & 0x8) ? 0 : 255), 0});
  GXSetAlphaUpdate((v & 0x10) ? GX_TRUE : GX_FALSE);
  PassOrder(stage, bMainColourChannel);
  GXSetTevColorIn(s, GX_CC_CPREV, GX_CC_C2, GX_CC_CPREV, GX_CC_ZERO);
  GXSetTevColorOp(s, GX_TEV_COMP_RGB8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(s, GX_CA_APREV, GX_CA_A2, GX_CA_APREV, GX_CA_ZERO);
  GXSetTevAlphaOp(s, GX_TEV_COMP_A8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  return stage + 1;
}

// The graphics processor takes the z texture from the last active stage, so this one is appended
// after all others.
int bSetZTextureStage(int stage) {
  if (!bRenderState.zTexture || stage >= BDMAX_TEXTURE_STAGES) return stage;
  const GXTevStageID s = (GXTevStageID)stage;
  GXLoadTexObj(bRenderState.zTexture, (GXTexMapID)(GX_TEXMAP0 + stage));
  GXSetTevOrder(s, (GXTexCoordID)stage, (GXTexMapID)(GX_TEXMAP0 + stage), bMainColourChannel);
  bRenderState.currentChannelID[stage] = bMainColourChannel;
  GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(s, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  return stage + 1;
}

void bSetNumberOfActiveStages(int basic, int mode) {
  _TBRenderStateInfo& rs = bRenderState;
  if (basic < 1) basic = 1;
  if (basic > BDMAX_TEXTURE_STAGES) basic = BDMAX_TEXTURE_STAGES;
  // Gives back the texture enables that mode 1 took from the extra stages; it uses the old counts,
  // so it must run before they are replaced.
  if (mode == 2)
    for (int i = rs.basicStagesLast; i < rs.activeStages && i < BDMAX_TEXTURE_STAGES; ++i)
      if (i >= 0) rs.textureEnable[i] = 1;
  const int bits = ExtraBits();
  // Nothing to rebuild, so no GX calls. Only the count, the state bits and stateChanged are
  // compared: a change to the frame-write mask, the z texture or the main channel has to raise
  // stateChanged to get new stages.
  if (rs.basicStagesLast == basic && rs.stateActiveLast == bits && !rs.stateChanged) {
    if (mode == 1)
      for (int i = basic; i < rs.activeStages && i < BDMAX_TEXTURE_STAGES; ++i) rs.textureEnable[i] = 0;
    return;
  }
  rs.stateChanged = 0;
  rs.stateActiveLast = bits;
  rs.basicStages = rs.basicStagesLast = rs.activeStages = basic;
  // Each call returns the next free stage. One basic stage with only global alpha and specular
  // active puts them on stages 1 and 2 and leaves activeStages at 3.
  int next = basic;
  if (bits & BDSTATEACTIVE_GLOBALALPHA) next = bSetGlobalAlphaStage(next);
  if (rs.specularActive) next = bSetSpecularLightingStage(next);
  next = bSetFrameWriteStage(next);
  next = bSetZTextureStage(next);
  rs.activeStages = next;
  if (mode == 1)
    for (int i = rs.basicStagesLast; i < rs.activeStages && i < BDMAX_TEXTURE_STAGES; ++i) rs.textureEnable[i] = 0;
  // Clears up to two stages past the end, so their cached texture is not taken for a current
  // binding when they come into use again.
  for (int i = rs.activeStages; i < rs.activeStages + 2 && i < BDMAX_TEXTURE_STAGES; ++i) {
    PassOrder(i, bMainColourChannel);
    rs.currentTexture[i] = nullptr;
  }
  GXSetNumTevStages((u8)rs.activeStages);
}
