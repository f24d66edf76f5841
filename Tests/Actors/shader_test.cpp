// The shader selector: the extra stages behind a mode's stages, the cartoon ramp row, the alpha
// edge's light, the inflating modes' draw hook and the environment mode's missing texture.
#include <functional>

#include "actorfix.h"
#include "bActor/actorShader.h"

namespace {

using namespace actorfix;

// The tests read the global render state while a mode is selected on a one-quad actor, and again
// after it is deselected. The fixture loads that actor with a four-row ramp texture and makes one
// instance of it; Around sets the mode for pass 0, selects it, runs the checks and deselects it.
// Expectations inside a lambda therefore describe what a mode sets up, and those after Around
// describe what deselecting has to put back. Lights, the alpha scale and the draw hooks are global
// too, so a test that changes them undoes the change before its next case.
ActorDesc Plain() {
  ActorDesc d;
  d.nodes.push_back(Node("mesh", -1, BACTORNODETYPE_MESH));
  AddQuad(d.nodes[0].mesh, d.nodes[0].mesh.solid, 0, -10, -10, 10, 10, 0.5f);
  return d;
}

class Shader : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 0xE, 0);
    actor_ = Load(Plain(), {Texture("ramp", 0xFFFFFFFFu, 8, 4)});
    ASSERT_NE(actor_, nullptr);
    in_ = baInitActorInstance(nullptr, actor_, 0, 0);
    ASSERT_NE(in_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, so in_ can still be null here.
    if (in_) baFreeActorInstance(in_);
    bGlobalActorAlphaScale = 127;
    ActorTest::TearDown();
  }
  /// Selects mode with parms for pass 0, runs check, then deselects.
  void Around(EBActRenderMode mode, void* parms, const std::function<void()>& check) {
    baSetActorRenderMode(in_, 0, mode, parms);
    baShaderSelect(in_, 0);
    // A fatal assertion inside check only leaves the lambda, so the deselect below still runs.
    check();
    baShaderDeselect(in_, 0);
  }
  _TBActor* actor_ = nullptr;
  _TBActorInstance* in_ = nullptr;
};

TEST_F(Shader, ExtraStagesFollowTheBasicStages) {
  // Read before any selection, this is also the index of the first extra stage: were it 1, the two
  // extras below would be stages 1 and 2, with three active.
  const int basic = bRenderState.basicStages;
  Around(BACTRENDERMODE_NORMAL, nullptr, [&] { EXPECT_EQ(bRenderState.activeStages, basic); });
  EXPECT_EQ(bRenderState.basicStages, basic);
  EXPECT_EQ(bRenderState.activeStages, basic);

  // A global alpha and one specular light: the global-alpha stage first, then the specular one on
  // the second colour channel.
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  _TBLightsource specular = {};
  baCreateLight(&specular, BLIGHTFLAG_SPECULAR);
  const float dir[4] = {0, 0, 1, 0};
  baSetDirectionalLight(&specular, dir);
  baEnableLight(&specular, 1);
  // Anything below the neutral 127 calls for the global-alpha stage.
  bGlobalActorAlphaScale = 64;
  Around(BACTRENDERMODE_NORMAL, nullptr, [&] {
    EXPECT_EQ(bRenderState.activeStages, basic + 2);
    EXPECT_EQ(bRenderState.currentChannelID[basic], bMainColourChannel);
    EXPECT_EQ(bRenderState.currentChannelID[basic + 1], GX_COLOR1A1);
  });
  baDeleteLight(&specular);
  bGlobalActorAlphaScale = 127;
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  Around(BACTRENDERMODE_CUSTOM, nullptr, [&] { EXPECT_EQ(bRenderState.activeStages, basic); });
}

TEST_F(Shader, CartoonRampRowAndAlphaEdgeLight) {
  _TBActRenderMode_CartoonLit cartoon = {};
  cartoon.rampTexture = (_TBTexture*)bFindResource(bkStringCRC("ramp", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(cartoon.rampTexture, nullptr);
  ASSERT_EQ(cartoon.rampTexture->yDim, 4);
  cartoon.rampNumber = 1;
  baCreateLight(&cartoon.lightsource, 0);
  const float dir[4] = {0, 0, 1, 0};
  baSetDirectionalLight(&cartoon.lightsource, dir);
  baEnableLight(&cartoon.lightsource, 1);
  Around(BACTRENDERMODE_CARTOONLIT, &cartoon, [&] {
    // The value fits the middle of row 1 of the ramp's four: 1.5 / 4 * 256 = 96.
    EXPECT_EQ(bLightAmbientColour[0].g, 96);
    EXPECT_EQ(bRenderState.basicStages, 2);
    EXPECT_EQ(bColourChannels, 2);
    // The mode's own light takes slot 0 and is the only one in the channel's mask.
    EXPECT_EQ(cartoon.lightsource.specInfo.id, 0);
    EXPECT_EQ(bLightChannelState[0].lightMask, (u32)GX_LIGHT0);
    // The signed function keeps negative values for surfaces turned away from the light, where the
    // clamped one would give 0.
    EXPECT_EQ(bLightChannelState[0].diffuseFn, GX_DF_SIGN);
  });
  EXPECT_EQ(bColourChannels, 1);
  EXPECT_TRUE(cartoon.lightsource.flags & BLIGHTFLAG_ON) << "switched back on";
  EXPECT_EQ(bRenderState.textureEnable[1], 1);
  baDeleteLight(&cartoon.lightsource);

  _TBActRenderMode_AlphaEdge edge = {};
  edge.min = 20;
  edge.max = 100;
  edge.method = 1;
  Around(BACTRENDERMODE_ALPHAEDGE, &edge, [&] {
    GXColor c;
    GXGetLightColor(&outlineLight, &c);
    // The light carries max - min = 100 - 20 = 80 and the ambient carries min, so alpha runs from
    // 20 unlit to 100 fully lit.
    EXPECT_EQ(c.a, 80);
    EXPECT_EQ(bLightAmbientColour[0].a, 20);
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, nullptr), 1u);
  });
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_ALPHABLENDENABLE], 0);
  EXPECT_EQ(bRenderState.textureAlphaEnable[0], 1);
}

TEST_F(Shader, InflatingModesDrawThroughTheScaledHookAndRestoreIt) {
  // The thickness comes first in each block, and the three differ so that a scale left over from
  // the previous case would be noticed.
  _TBActRenderMode_Outlined outline = {2.5f, 255, 0, 0, 255, 0};
  _TBActRenderMode_OutlinedVertexColour vertexColour = {1.5f, 200};
  _TBActRenderMode_Shell shell = {0.75f, 10, 20, 30, 40};
  struct Case {
    EBActRenderMode mode;
    void* parms;
    float thickness;
  } cases[] = {{BACTRENDERMODE_OUTLINED, &outline, 2.5f},
               {BACTRENDERMODE_OUTLINED_VERTEXCOLOUR, &vertexColour, 1.5f},
               {BACTRENDERMODE_SHELL, &shell, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Around(c.mode, c.parms, [&] {
      EXPECT_EQ(bDrawPrimitiveActor, &bDrawPrimitiveVBShaderScaled);
      EXPECT_EQ(bDrawPrimitiveActorIndexed, &bDrawPrimitiveVBShaderScaled);
      for (float s : bShaderScale) EXPECT_EQ(s, c.thickness);
      EXPECT_EQ(bRenderState.textureEnable[0], 0);
    });
    // The hooks are global function pointers: left in place, they would inflate later draws in
    // other modes.
    EXPECT_EQ(bDrawPrimitiveActor, &bdDrawPrimitiveVB);
    EXPECT_EQ(bDrawPrimitiveActorIndexed, &bDrawPrimitiveVBIndexed);
    EXPECT_EQ(bRenderState.textureEnable[0], 1);
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_BACKFACECULL, nullptr), 0u);
  }
  // An outline with an alpha reference pushes the alpha test and pops it again.
  const int depth = bRenderState.stateStackDepth[BDRENDERSTATE_ALPHATEST];
  outline.alphaCtrlRef = 30;
  Around(BACTRENDERMODE_OUTLINED, &outline, [&] {
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHATEST, nullptr), 4u);
  });
  // Comparing depths catches a push without its pop even if the state's value happens to look
  // right.
  EXPECT_EQ(bRenderState.stateStackDepth[BDRENDERSTATE_ALPHATEST], depth);
  // The scaled hook draws nothing for a range past the buffer.
  PLGXResetStats();
  // The quad has four vertices, and 2 + 3 = 5 runs past them.
  bDrawPrimitiveVBShaderScaled(BDPRIMTYPE_TRIANGLESTRIP, actor_->rootNode->mesh.mesh.vertexBuffer, 2, 3);
  PLGXStats stats;
  PLGXGetStats(&stats);
  EXPECT_EQ(stats.vertices, 0u);
}

TEST_F(Shader, AMissingEnvironmentTextureIsLogged) {
  // Zeroing the block leaves its texture null, which is the fault under test.
  _TBActRenderMode_EnvironmentMap env = {};
  env.alphaBlendMode = BDBLENDMODE_ADDITIVE;
  env.alphaValue = 64;
  env.stage = 1;
  // The message is written during selection, so the capture has to start before Around.
  testing::internal::CaptureStderr();
  Around(BACTRENDERMODE_ENVIRONMENT, &env, [&] {
    // The value is the stage plus one, 1 + 1 = 2, which leaves 0 to mean that no environment map
    // is active.
    EXPECT_EQ(bRenderState.environmentMapActive, 2);
    EXPECT_EQ(bRenderState.basicStages, 2);
    EXPECT_EQ(bForceCPUSkinning, 1);
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to set environment texture on stage 1"), std::string::npos) << log;
  EXPECT_EQ(bRenderState.environmentMapActive, 0);
  EXPECT_EQ(bForceCPUSkinning, 0);
  EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_ALPHABLENDENABLE], 0);
}

}  // namespace
