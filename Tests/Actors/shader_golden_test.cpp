// Golden frames of a small lit actor drawn in the render modes whose output on a flat actor is worth
// keeping, and the normal drawing unchanged after every mode.
#include <functional>

#include "actorfix.h"
#include "bActor/actorShader.h"

namespace {

using namespace actorfix;

/// A textured quad with a vertex-coloured quad in front of it, normals tilted across the quads.
ActorDesc LitQuads() {
  ActorDesc d;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -300;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 300;
  d.nodes.push_back(Node("mesh", -1, BACTORNODETYPE_MESH));
  ActorMeshDesc& m = d.nodes[0].mesh;
  AddQuad(m, m.solid, StringCRC("checker"), -20, -20, 20, 20, 0.5f, 0xFFFFFFFFu);
  AddQuad(m, m.solid, 0, -8, -8, 8, 8, 0.4f, 0x40C0F0C0u);
  for (ActorVertex& v : m.vertices) {
    v.normal[0] = v.pos[0] / 40.0f;
    v.normal[1] = v.pos[1] / 40.0f;
    v.normal[2] = 0.8f;
  }
  return d;
}

class ShaderGolden : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    bdSetProjectionMode(0, 0);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    TextureDesc t;
    t.frames.push_back(MakeImage(8, 8, 0xD0A060FFu));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if ((x + y) & 1) t.frames[0].Set(x, y, 0x5060A0FFu);
    PackageFile checker;
    checker.name = "checker";
    checker.data = BuildTexture(t);
    checker.tags = {Tag("TEXR")};
    actor_ = Load(LitQuads(), {checker, Texture("ramp", 0x808080FFu, 8, 4), Texture("env", 0x60F060FFu)});
    ASSERT_NE(actor_, nullptr);
    in_ = baInitActorInstance(nullptr, actor_, 0, 0);
    ASSERT_NE(in_, nullptr);
    baPrepActorInstance(in_, 1);
    // Earlier tests of the process may have left other texels cached at these addresses.
    GXInvalidateTexAll();
  }
  void TearDown() override {
    if (in_) baFreeActorInstance(in_);
    ActorTest::TearDown();
  }
  /// The 64 x 64 pixels at the centre after drawing pass 0 in mode, lit.
  qftest::Image Draw(EBActRenderMode mode, void* parms) {
    bdClear(20, 20, 40, 127, 1.0f, 0, 0x1F);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
    baSetActorRenderMode(in_, 0, mode, parms);
    baDrawActorInstance(in_, 7);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    return Grab(bDisplayInfo.xResHalf - 32, bDisplayInfo.yResHalf - 32, 64, 64);
  }
  _TBActor* actor_ = nullptr;
  _TBActorInstance* in_ = nullptr;
};

TEST_F(ShaderGolden, OneFramePerRenderModeThatDraws) {
  _TBTexture* ramp = (_TBTexture*)bFindResource(bkStringCRC("ramp", 0), EBRESTYPE_TEXTURE);
  _TBTexture* env = (_TBTexture*)bFindResource(bkStringCRC("env", 0), EBRESTYPE_TEXTURE);
  ASSERT_TRUE(ramp && env);
  _TBLightsource sun = {};
  baCreateLight(&sun, 0);
  const float dir[4] = {0.3f, -0.4f, 0.85f, 0};
  baSetDirectionalLight(&sun, dir);
  baSetLightColour(&sun, 127, 120, 100);
  baEnableLight(&sun, 1);
  baSetAmbientLight(30, 30, 40);

  _TBActRenderMode_CartoonLit cartoon = {};
  cartoon.rampTexture = ramp;
  cartoon.rampNumber = 2;
  baCreateLight(&cartoon.lightsource, 0);
  baSetDirectionalLight(&cartoon.lightsource, dir);
  _TBActRenderMode_Outlined outline = {3.0f, 250, 40, 40, 255, 0};
  _TBActRenderMode_OutlinedVertexColour outlineVc = {3.0f, 255};
  _TBActRenderMode_Shell shell = {2.0f, 40, 200, 250, 255};
  _TBActRenderMode_EnvironmentMap envMap = {env, BDBLENDMODE_ADDITIVE, 64, 1, 0};
  _TBActRenderMode_Custom custom = {nullptr, nullptr};
  _TBActRenderMode_Shadow shadow = {10, 10, 30, 255};
  _TBActRenderMode_OutlinedTexture outlineTex = {96, 0, 0, 0, 255};
  _TBActRenderMode_AlphaEdge edge = {20, 110, 1, {0, 0, 1, 0}};
  // Golden frames: the plain draw, the cartoon ramp, the environment map added into the frame, the
  // flat shadow colour and the custom mode (the extra stages only, so the plain draw's pixels). The
  // other modes are checked for what their deselect leaves behind.
  struct Mode {
    const char* name;  // NULL: no golden frame
    EBActRenderMode mode;
    void* parms;
  } modes[] = {
      {"mode_normal", BACTRENDERMODE_NORMAL, nullptr},
      {"mode_cartoonlit", BACTRENDERMODE_CARTOONLIT, &cartoon},
      {nullptr, BACTRENDERMODE_OUTLINED, &outline},
      {nullptr, BACTRENDERMODE_OUTLINED_VERTEXCOLOUR, &outlineVc},
      {nullptr, BACTRENDERMODE_SHELL, &shell},
      {"mode_environment", BACTRENDERMODE_ENVIRONMENT, &envMap},
      {"mode_normal", BACTRENDERMODE_CUSTOM, &custom},
      {"mode_shadow", BACTRENDERMODE_SHADOW, &shadow},
      {nullptr, BACTRENDERMODE_OUTLINED_TEXTURE, &outlineTex},
      {nullptr, BACTRENDERMODE_SOLIDTEXTURE, nullptr},
      {nullptr, BACTRENDERMODE_SOLIDTEXTUREANDVERTEX, nullptr},
      {nullptr, BACTRENDERMODE_NOVERTEXCOLOUR, nullptr},
      {nullptr, BACTRENDERMODE_ALPHAEDGE, &edge},
  };
  const qftest::Image normal = Draw(BACTRENDERMODE_NORMAL, nullptr);
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode);
    const qftest::Image got = Draw(m.mode, m.parms);
    if (m.name) qftest::ExpectGolden(got, "Actors", m.name);
    // The deselect leaves the normal drawing as it was.
    const qftest::Image again = Draw(BACTRENDERMODE_NORMAL, nullptr);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < again.rgb.size(); ++i)
      if (again.rgb[i] != normal.rgb[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at " << (first / 3) % 64 << "," << (first / 3) / 64 << ": " << (int)again.rgb[first]
                          << " for " << (int)normal.rgb[first];
  }
  baSetActorRenderMode(in_, 0, BACTRENDERMODE_NORMAL, nullptr);
  baDeleteLight(&cartoon.lightsource);
  baDeleteLight(&sun);
}

}  // namespace
