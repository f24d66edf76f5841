// The arm's ribbon on the graphics command stream: a strip over each of the four buffers, newest
// first, the alpha halving from pass to pass and fading at the ends of the trail, the texture
// coordinates and normals it writes, the render states given back, and one frame of both arms kept
// as a golden image.
#include <string.h>

#include "../Effects/effect_support.h"
#include "Player/CStretchArm.h"
#include "bActor/actorLight.h"
#include "Props/CPropGameObject.h"
#include "qfgolden.h"

namespace {

class StretchRibbon : public effecttest::EffectTest {
 protected:
  /// An arm stretched for some frames (eight unless asked) from the anchor, towards the target when one is given,
  /// placed after every frame (so all four buffers hold a placed shape).
  void Stretch(CStretchArm& a, int left, const float* anchor, float* target, int frames = 8) {
    CPropBase* hand = Add(new ("File", 0, 0x1001) CPropGameObject(), left ? "lhand" : "rhand");
    CPropBase* sleeve = Add(new ("File", 0, 0x1001) CPropGameObject(), left ? "lsleeve" : "rsleeve");
    made_.push_back(hand), made_.push_back(sleeve);
    a.GlobalInit(nullptr, hand, sleeve, nullptr, left);
    ASSERT_EQ(a.StartArm(target, 300.0f, nullptr), 1);
    float at[4];
    memcpy(at, anchor, sizeof at);
    for (int i = 0; i < frames; ++i) {
      a.Update();
      float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      a.PreRenderUpdate(q, at);
    }
  }
  void SetUp() override {
    EffectTest::SetUp();
    trans_ = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  }
  void TearDown() override {
    trans_->Release(EFREFTYPE_HARD);
    for (CFWorldNode* n : made_) delete n;
    EffectTest::TearDown();
  }
  std::vector<CFWorldNode*> made_;
  CFTransform* trans_ = nullptr;  // the character's: identity, so the normals point up
};

TEST_F(StretchRibbon, FourStripsNewestFirstTheAlphaHalvingAndTheTrailFadingAtItsEnds) {
  CStretchArm arm;
  const float anchor[4] = {0.0f, 0.0f, 400.0f, 1.0f};
  Stretch(arm, 0, anchor, nullptr);
  // The states the passes change, set to values of their own beforehand.
  const unsigned int states[] = {BDRENDERSTATE_LIGHTING, BDRENDERSTATE_BACKFACECULL, BDRENDERSTATE_ZWRITE,
                                 BDRENDERSTATE_ALPHABLENDENABLE, BDRENDERSTATE_ZTEST, BDRENDERSTATE_ALPHABLENDMODE};
  const unsigned int before[] = {0, 1, 0, 1, 1, 2};
  for (int i = 0; i < 6; ++i) bdSetRenderState(states[i], before[i], 0);
  world->sharedVerts3D.Flip();
  dtest::Capture capture(1 << 20);
  arm.RenderArm(trans_);
  capture.End();
  const std::vector<effecttest::Prim> prims = effecttest::Draws(capture);
  ASSERT_EQ(prims.size(), 4u);
  const int alpha[4] = {127, 63, 31, 15};
  const int middle = prims[0].vertices[40].rgba[3];
  for (int pass = 0; pass < 4; ++pass) {
    SCOPED_TRACE(pass);
    const effecttest::Prim& p = prims[pass];
    EXPECT_EQ(p.op, GX_TRIANGLESTRIP);
    ASSERT_EQ(p.vertices.size(), 80u) << "two vertices a point";
    const int n = 80;
    EXPECT_EQ(p.vertices[40].rgba[3], middle * alpha[pass] / 127) << "the alpha halves each pass";
    EXPECT_EQ(p.vertices[40].rgba[0], prims[0].vertices[40].rgba[0]) << "one colour";
    for (int j : {0, 1, 2, 3, 9, n - 10, n - 2, n - 1}) {
      SCOPED_TRACE(j);
      int expected = middle * alpha[pass] / 127;
      if (pass > 0 && j <= 9) expected = (int)((float)expected * (float)(j & ~1) / 10.0f);
      if (pass > 0 && j >= n - 10) expected = (int)((float)expected * (float)((n - j) & ~1) / 10.0f);
      EXPECT_NEAR(p.vertices[j].rgba[3], expected, 1) << "faded at the trail's ends";
    }
    const struct {
      int j;
      float u, v;
    } uvs[] = {{0, 0.0f, 1.0f}, {1, 0.0f, 0.0f}, {2, 0.5f, 1.0f}, {3, 0.5f, 0.0f}, {n - 2, 1.0f, 1.0f}, {n - 1, 1.0f, 0.0f}};
    for (const auto& uv : uvs) {
      EXPECT_EQ(p.vertices[uv.j].u, uv.u) << uv.j;
      EXPECT_EQ(p.vertices[uv.j].v, uv.v) << uv.j;
    }
    EXPECT_EQ(p.vertices[5].yn, 1.0f) << "the transform's up as the normal";
  }
  for (int i = 0; i < 6; ++i) {
    unsigned int second = 0;
    EXPECT_EQ(bdGetRenderState(states[i], &second), before[i]) << "state " << states[i] << " given back";
  }
}

TEST_F(StretchRibbon, NothingIsDrawnForAnArmThatIsOffOrHasNoPlacedShape) {
  CStretchArm arm;
  const float anchor[4] = {0.0f, 0.0f, 400.0f, 1.0f};
  Stretch(arm, 0, anchor, nullptr);
  const struct {
    const char* name;
    bool off;
  } rows[] = {{"off", true}, {"no shape yet", false}};
  for (const auto& r : rows) {
    if (r.off)
      arm.StopArm();
    else
      arm.StartArm(nullptr, 300.0f, nullptr);
    world->sharedVerts3D.Flip();
    dtest::Capture capture(1 << 16);
    arm.RenderArm(trans_);
    capture.End();
    EXPECT_TRUE(effecttest::Draws(capture).empty()) << r.name;
  }
}

TEST_F(StretchRibbon, BothArmsStretchedMakeOneGoldenFrame) {
  LookThroughCamera();
  CStretchArm right, left;
  const float rightAnchor[4] = {12.0f, -10.0f, 120.0f, 1.0f}, leftAnchor[4] = {-12.0f, -10.0f, 120.0f, 1.0f};
  float rightTarget[4] = {60.0f, 30.0f, 160.0f, 1.0f}, leftTarget[4] = {-60.0f, 30.0f, 160.0f, 1.0f};
  // Fully out and holding their points, the hold's vibration still on.
  Stretch(right, 0, rightAnchor, rightTarget, 28);
  Stretch(left, 1, leftAnchor, leftTarget, 28);
  ASSERT_EQ(right.m_eArmState, ESTRETCHARMSTATE_OUT_WOBBLE);
  // The ribbon is lit: a white ambient light shows its own colour.
  s32 saved[3];
  memcpy(saved, bAmbientLight, sizeof saved);
  bAmbientLight[0] = bAmbientLight[1] = bAmbientLight[2] = 127;
  BeginUntexturedScene();
  right.RenderArm(trans_);
  left.RenderArm(trans_);
  bdFlip(0, 0, 0, 127, 0);
  memcpy(bAmbientLight, saved, sizeof saved);
  qftest::ExpectScreenshotGolden("Player", "stretch_arms", dir_);
}

}  // namespace
