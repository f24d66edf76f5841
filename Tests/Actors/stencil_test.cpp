// Stencil shadows in destination alpha: pixels outside every volume keep their colour, pixels inside
// one are blended toward the shadow colour, and the end pass leaves every render state as it was.
#include <functional>

#include "actorfix.h"
#include "bActor/actorStencil.h"

namespace {

using namespace actorfix;

/// A flat quad at depth z, its strip reversed when flip is set (facing the other way).
void Quad(ActorMeshDesc& m, float x0, float y0, float x1, float y1, float z, uint32_t rgba, bool flip) {
  AddQuad(m, m.solid, 0, x0, y0, x1, y1, z, rgba);
  if (flip) {
    std::vector<uint16_t>& ix = m.solid.back().prims[0].indices;
    std::swap(ix[0], ix[1]);
    std::swap(ix[2], ix[3]);
    // The vertex-buffer form draws the vertices in stored order.
    const size_t f = m.vertices.size() - 4;
    std::swap(m.vertices[f], m.vertices[f + 1]);
    std::swap(m.vertices[f + 2], m.vertices[f + 3]);
  }
}

ActorDesc OneMesh(const std::function<void(ActorMeshDesc&)>& build) {
  ActorDesc d;
  d.vertexType = BVERTTYPE_SINGLE;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -300;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 300;
  d.nodes.push_back(Node("mesh", -1, BACTORNODETYPE_MESH));
  build(d.nodes[0].mesh);
  return d;
}

class Stencil : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    bdSetProjectionMode(0, 0);
    bdSetRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }
  void TearDown() override {
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    baDisableStencilShadows();
    ActorTest::TearDown();
  }
  _TBActorInstance* Instance(_TBActor* actor) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
    EXPECT_NE(in, nullptr);
    if (in) {
      baPrepActorInstance(in, 1);
      instances_.push_back(in);
    }
    return in;
  }
  /// The scene (a quad half-way into the depth range over the middle of the screen) and a shadow
  /// volume of two caps in front of it and behind it over the 16 x 16 pixels at the centre.
  void DrawSceneAndShadow(int alpha) {
    _TBActor* scene = Load(OneMesh([](ActorMeshDesc& m) { Quad(m, -64, -64, 64, 64, 0.5f, 0xC86432FFu, false); }));
    _TBActor* volume = Load(OneMesh([](ActorMeshDesc& m) {
      // The caps face outward: the near one toward the viewer (which the screen's y flip makes the
      // reversed strip), the far one away.
      Quad(m, -8, -8, 8, 8, 0.25f, 0xFFFFFFFFu, true);
      Quad(m, -8, -8, 8, 8, 0.75f, 0xFFFFFFFFu, false);
    }));
    ASSERT_TRUE(scene && volume);
    _TBActorInstance* s = Instance(scene);
    _TBActorInstance* v = Instance(volume);
    ASSERT_TRUE(s && v);
    bdClear(20, 20, 40, 0, 1.0f, 0, 0x1F);
    baDrawActorInstance(s, 7);
    scene_ = Pixel(bDisplayInfo.xResHalf, bDisplayInfo.yResHalf) & 0xFFFFFFu;
    background_ = Pixel(bDisplayInfo.xResHalf + 200, bDisplayInfo.yResHalf) & 0xFFFFFFu;
    baEnableStencilShadows();
    baBeginStencilShadow();
    baDrawActorInstance(v, 7);
    baEndStencilShadow(alpha, 0);
    baDisableStencilShadows();
  }
  std::vector<_TBActorInstance*> instances_;
  uint32_t scene_ = 0, background_ = 0;  // the colours before the shadow pass
};

int Channel(uint32_t argb, int shift) { return (int)((argb >> shift) & 0xFF); }

TEST_F(Stencil, PixelsInsideAVolumeAreBlendedTowardTheShadowColour) {
  const int cx = bDisplayInfo.xResHalf, cy = bDisplayInfo.yResHalf;
  // Depth-fail counting at two strengths, then depth-pass counting.
  const int runs[3][2] = {{128, 1}, {64, 1}, {100, 0}};
  for (const auto& run : runs) {
    const int alpha = run[0];
    SCOPED_TRACE(testing::Message() << "alpha " << alpha << ", depth-fail " << run[1]);
    bUseZFailShadowVolumes = run[1];
    DrawSceneAndShadow(alpha);
    bUseZFailShadowVolumes = 1;
    // Outside every volume: the scene's colour, on the scene and off it.
    EXPECT_NEAR(Channel(scene_, 16), 0xC8, 4) << "the pixel format keeps 6 bits";
    EXPECT_EQ(Pixel(cx + 40, cy) & 0xFFFFFFu, scene_);
    EXPECT_EQ(Pixel(cx - 40, cy + 30) & 0xFFFFFFu, scene_);
    EXPECT_EQ(Pixel(cx + 200, cy) & 0xFFFFFFu, background_);
    // Inside: toward black by alpha / 255 (the pixel format's alpha steps give a little slack).
    for (int dx : {-6, 0, 5}) {
      const uint32_t in = Pixel(cx + dx, cy + dx);
      const float keep = 1.0f - alpha / 255.0f;
      for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(in, shift), Channel(scene_, shift) * keep, 6.0f) << std::hex << in;
    }
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    instances_.clear();
  }
}

TEST_F(Stencil, TheEndPassRestoresEveryStateTheBeginChanged) {
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_ADDITIVE, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 4, 50);
  bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 1, 0);
  const unsigned states[] = {BDRENDERSTATE_LIGHTING,       BDRENDERSTATE_BACKFACECULL, BDRENDERSTATE_ZWRITE,
                             BDRENDERSTATE_ALPHABLENDENABLE, BDRENDERSTATE_ZTEST,        BDRENDERSTATE_ALPHABLENDMODE,
                             BDRENDERSTATE_FRAMEWRITE,     BDRENDERSTATE_WORLDMATRIX2D, BDRENDERSTATE_ALPHATEST};
  unsigned before[17][2];
  int locks[17], depth[17];
  for (unsigned s : states) {
    before[s][0] = bdGetRenderState(s, &before[s][1]);
    locks[s] = bRenderState.renderStateLock[s];
    depth[s] = bRenderState.stateStackDepth[s];
  }
  const u32 projection = bViewInfo.projectionMode;
  DrawSceneAndShadow(100);
  for (unsigned s : states) {
    SCOPED_TRACE(s);
    unsigned v2;
    EXPECT_EQ(bdGetRenderState(s, &v2), before[s][0]);
    EXPECT_EQ(v2, before[s][1]);
    EXPECT_EQ(bRenderState.renderStateLock[s], locks[s]);
    EXPECT_EQ(bRenderState.stateStackDepth[s], depth[s]);
  }
  EXPECT_EQ(bViewInfo.projectionMode, projection);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
}

}  // namespace
