// The least of the actor library's graphics-pipeline state that the display needs until the actor
// library's shader and lighting code arrives: the texture-stage manager with the global-alpha and
// frame-write stages, no texture projectors and no camera instance.
#include "bActor/actorStandIns.h"
#include "bDisplay/display.h"

TBTextureProjector* bActiveProjector[BMAX_ACTIVE_PROJECTORS] = {};

namespace {

int gLastStageCount = -1;
int gLastStateActive = -1;

/// A stage without texture or colour input that passes the previous colour on, its alpha from the
/// given inputs.
void PassStage(int stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
  const GXTevStageID s = (GXTevStageID)stage;
  GXSetTevOrder(s, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  GXSetTevColorIn(s, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  GXSetTevColorOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(s, a, b, c, d);
  GXSetTevAlphaOp(s, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

/// A stage that scales the previous stage's alpha by the global alpha in TEV register 1.
int GlobalAlphaStage(int stage) {
  PassStage(stage, GX_CA_ZERO, GX_CA_APREV, GX_CA_A1, GX_CA_ZERO);
  return stage + 1;
}

}  // namespace

void bSetNumberOfActiveStages(int stages, int mode) {
  _TBRenderStateInfo& rs = bRenderState;
  if (stages < 1) stages = 1;
  if (stages > BDMAX_TEXTURE_STAGES) stages = BDMAX_TEXTURE_STAGES;
  if (mode == 2)
    for (int i = stages; i < BDMAX_TEXTURE_STAGES; ++i) rs.textureEnable[i] = 1;
  if (mode == 1)
    for (int i = stages; i < BDMAX_TEXTURE_STAGES; ++i) rs.textureEnable[i] = 0;
  if (mode == 0 && stages == gLastStageCount && rs.stateActive == gLastStateActive && !rs.stateChanged) return;
  rs.basicStages = rs.activeStages = stages;
  int next = stages;
  if ((rs.stateActive & BDSTATEACTIVE_GLOBALALPHA) && next < BDMAX_TEXTURE_STAGES) next = GlobalAlphaStage(next);
  if ((rs.stateActive & BDSTATEACTIVE_FRAMEWRITE) && next < BDMAX_TEXTURE_STAGES) next = bSetFrameWriteStage(next);
  if (next < BDMAX_TEXTURE_STAGES) {
    GXSetTevOrder((GXTevStageID)next, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    if (next + 1 < BDMAX_TEXTURE_STAGES)
      GXSetTevOrder((GXTevStageID)(next + 1), GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  }
  GXSetNumTevStages((u8)next);
  rs.stateActiveLast = rs.stateActive;
  rs.basicStagesLast = stages;
  rs.stateChanged = 0;
  gLastStageCount = stages;
  gLastStateActive = rs.stateActive;
}

int bSetFrameWriteStage(int stage) {
  const u32 mask = bRenderState.renderState[BDRENDERSTATE_FRAMEWRITE][0];
  if (mask == 0 || mask == 1 || mask == 0xE || mask == 0x10 || stage >= BDMAX_TEXTURE_STAGES) return stage;
  // Colour register 2 holds 0 for each channel to write and 255 for the others; the stage passes the
  // previous colour on (the actor library's shader combines the register with it).
  const GXColor keep = {(u8)((mask & 0x2) ? 0 : 255), (u8)((mask & 0x4) ? 0 : 255), (u8)((mask & 0x8) ? 0 : 255), 0};
  GXSetTevColor(GX_TEVREG2, keep);
  PassStage(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  GXSetColorUpdate(GX_TRUE);
  GXSetAlphaUpdate((mask & 0x10) ? GX_TRUE : GX_FALSE);
  return stage + 1;
}

int bUpdateViewFromCamera() { return 0; }
void bInitShaderSelector() { baInitEnvTextureMatrix(); }
