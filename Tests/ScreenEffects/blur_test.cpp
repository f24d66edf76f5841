// The screen blur: its layers as laid out in its vertex buffer, what one frame draws and the states it
// leaves, the centre behind the viewer, the fades and the priority.
#include <math.h>

#include "qexp_ScreenBlurEffect.h"
#include "Effects/CScreenBlur.h"
#include "Effects/CSpeedBlurEffect.h"
#include "bActor/actorInstance.h"
#include "screenfx_support.h"

namespace {

using screenfxtest::ScreenFxTest;

// Fixture for the screen blur tests. Blur makes the node and its own tuning, and Fixup then runs
// the two fixup passes that lay out the vertex buffer from them. A test therefore writes to the
// tuning between the two calls, because the layers take their count, shifts and alphas from it at
// fixup. The tuning pointer follows the latest Blur call, so a loop over rows has to set it again
// for each new node.
class ScreenBlur : public ScreenFxTest {
 protected:
  /// A blur node with its own tuning, fixed up and running.
  CScreenBlur* Blur(const float* pos = nullptr) {
    CScreenBlur* b = Add(new ("File", 0, 0x1001) CScreenBlur(), "blur", pos);
    tuning = Tune<CECScreenBlurEffect>(b);
    b->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    return b;
  }
  // Runs pass 0 and then the last pass on the node alone. The buffer, the layer counts and the
  // raised priority are only checked after both.
  void Fixup(CScreenBlur* b) {
    b->PostLoadFixup(world, 0);
    b->PostLoadFixup(world, fLastFixupPassNumber);
  }
  // Valid only after Fixup has made the buffer. Layer n starts at vertex n * m_nNumVertsPerLayer,
  // and layer 0 is the mask.
  const _TBPrimVertex* Verts(CScreenBlur* b) { return (const _TBPrimVertex*)b->m_pxVertexBuffer->verts; }
  CECScreenBlurEffect* tuning = nullptr;
};

TEST_F(ScreenBlur, TheLayersZoomAndFadeOrShiftAsTheirTuningSays) {
  const struct {
    const char* what;
    int offsetForm, layers, alphaBlend;
    float viewWidth, viewHeight;
    int perLayer, drawnLayers;
  } rows[] = {{"the zoom form at 640 x 512", 0, 3, 0, 640, 512, 6, 3},
              {"a view twice as wide: two columns", 0, 1, 0, 1280, 1024, 12, 1},
              {"the offset form draws four, whatever numLayers says", 1, 1, 1, 640, 512, 6, 4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CScreenBlur* b = Blur();
    tuning->numLayers = r.layers;
    tuning->usePositionOffset = r.offsetForm;
    tuning->positionOffset = 3.0f;
    tuning->alphaBlend = (EPSEAlphaBlendMode)r.alphaBlend;
    const float savedW = bViewInfo.width, savedH = bViewInfo.height;
    // The view size matters only while Fixup lays out the grid. It is put back before the first
    // ASSERT, so a failing row can't leave the changed size behind for later tests.
    bViewInfo.width = r.viewWidth, bViewInfo.height = r.viewHeight;
    Fixup(b);
    bViewInfo.width = savedW, bViewInfo.height = savedH;
    ASSERT_NE(b->m_pxVertexBuffer, nullptr);
    EXPECT_EQ(b->m_nNumVertsPerLayer, r.perLayer);
    EXPECT_EQ(b->m_nNumLayers, r.drawnLayers);
    // The extra layer is the mask in front of the drawn ones: 6 x (3 + 1) = 24 vertices for the
    // zoom form, 6 x (4 + 1) = 30 for the offset form.
    EXPECT_EQ(b->m_pxVertexBuffer->noofVertices, r.perLayer * (r.drawnLayers + 1));
    const _TBPrimVertex* v = Verts(b);
    if (r.perLayer == 6) {
      // One strip of a copy, the top pair, the bottom pair and a copy.
      const float xs[6] = {-320, -320, 320, -320, 320, 320}, ys[6] = {256, 256, 256, -256, -256, -256};
      // Vertices 0 and 5 repeat their neighbours, which lets successive layers join into one strip
      // through triangles of no area. The real corners are 1 to 4, so the checks below read +1 as
      // the top left and +4 as the bottom right.
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, xs[i]) << i;
        EXPECT_EQ(v[i].y, ys[i]) << i;
      }
    }
    if (!r.offsetForm && r.layers == 3) {
      // Each layer zooms 1.05 times further than the one before and has half its alpha, rounded
      // down. Layer 1 samples u from 0.5 - 0.5 / 1.05 = 0.0238 to 0.9762, a smaller part of the
      // capture stretched over the same quad.
      const float zooms[4] = {1.0f, 1.05f, 1.1025f, 1.157625f};
      const int alphas[4] = {127, 63, 31, 15};
      for (int layer = 0; layer < 4; ++layer) {
        const _TBPrimVertex& first = v[layer * 6 + 1];
        const _TBPrimVertex& last = v[layer * 6 + 4];
        EXPECT_NEAR(first.u, 0.5f - 0.5f / zooms[layer], 1e-5f) << layer;
        EXPECT_NEAR(last.u, 0.5f + 0.5f / zooms[layer], 1e-5f) << layer;
        EXPECT_NEAR(last.v, 0.5f + 0.5f / zooms[layer], 1e-5f) << layer;
        EXPECT_EQ(first.rgba[3], alphas[layer]) << layer;
        EXPECT_EQ(first.rgba[0], 127) << "white unless alphaBlend";
      }
    }
    if (r.offsetForm) {
      // Here the quads move by positionOffset while the texture coordinates stay at the full 0 to
      // 1. The mask layer stays in place, and the alpha does not halve from layer to layer.
      const float shifts[5][2] = {{0, 0}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}};
      for (int layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(v[layer * 6 + 1].x, -320.0f + shifts[layer][0]) << layer;
        EXPECT_EQ(v[layer * 6 + 1].y, 256.0f + shifts[layer][1]) << layer;
        EXPECT_EQ(v[layer * 6 + 1].u, 0.0f);
        EXPECT_EQ(v[layer * 6 + 4].u, 1.0f);
        EXPECT_EQ(v[layer * 6 + 1].rgba[3], 63) << "each at the blur's alpha";
        EXPECT_EQ(v[layer * 6 + 1].rgba[0], 63) << "grey at the alpha with alphaBlend";
      }
    }
    b->Delete();
  }
}

TEST_F(ScreenBlur, AFrameDrawsTheMaskThenTheLayersOverTheCapture) {
  CScreenBlur* b = Blur();
  tuning->numLayers = 3;
  Fixup(b);
  EXPECT_EQ(b->foregroundPriority, 100) << "raised to the blur's least priority";
  EXPECT_EQ(b->pollFlags.renderForeground, 1u);
  EXPECT_EQ(b->pollFlags.testVisibility, 0u);
  EXPECT_EQ(b->nodeFlags.effectPoolSavedMember, 1u);
  b->m_fAlphaT.Init(0.5f, 0.5f, 0.0f);
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { b->Render_Foreground(nullptr); });
  // The clear of the frame's alpha (a quad of the display's), the mask layer, the layers in one call.
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[1].op, GX_TRIANGLESTRIP);
  EXPECT_EQ(prims[1].verts.size(), 6u) << "the mask layer";
  // 3 layers x 6 vertices; the mask's own 6 went out in the call before.
  EXPECT_EQ(prims[2].verts.size(), 18u) << "three layers in one call";
  EXPECT_EQ(State(BDRENDERSTATE_FRAMEWRITE), 14u);
  EXPECT_EQ(State(BDRENDERSTATE_ALPHABLENDMODE), (unsigned)BDBLENDMODE_BLEND) << "no mask texture: as tuned";
  EXPECT_EQ(State(BDRENDERSTATE_ZWRITE), 0u);
  EXPECT_EQ(State(BDRENDERSTATE_TEXTUREWRAP), 12u);
  EXPECT_EQ(State(BDRENDERSTATE_WORLDMATRIX2D), 0u);
  EXPECT_EQ(bGlobalActorAlphaScale, 127) << "the global alpha back";
  EXPECT_EQ(wibble->m_xScreenTextureInfo.flags, 7);
  // Nothing at an alpha or a scale of 0.
  b->m_fAlphaT.Init(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Drawn([&] { b->Render_Foreground(nullptr); }).empty());
  // The alpha goes back to 1 so that only the scale of 0 can account for the empty frame.
  b->m_fAlphaT.Init(1.0f, 1.0f, 0.0f);
  b->m_xScale.Init(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(Drawn([&] { b->Render_Foreground(nullptr); }).empty());
  // Over a mask texture the blends take the mask's inverse.
  const int modes[][3] = {{BDBLENDMODE_BLEND, BDBLENDMODE_INVERSEBLEND, BDBLENDMODE_BLEND},
                          {BDBLENDMODE_SUBTRACTIVE, BDBLENDMODE_INVERSESUBTRACTIVE, BDBLENDMODE_SUBTRACTIVE},
                          {BDBLENDMODE_ADDITIVE, BDBLENDMODE_INVERSEADDITIVE, BDBLENDMODE_ADDITIVE},
                          {BDBLENDMODE_MULTIPLY, BDBLENDMODE_MULTIPLY, BDBLENDMODE_MULTIPLY}};
  // Each row is the tuned mode, the result with a mask texture and the result without. Multiply
  // has no inverse here and comes back unchanged both ways.
  for (const auto& m : modes) {
    EXPECT_EQ(CScreenBlur::LayerBlendMode(m[0], 1), m[1]) << m[0];
    EXPECT_EQ(CScreenBlur::LayerBlendMode(m[0], 0), m[2]) << m[0];
  }
}

TEST_F(ScreenBlur, AWorldCentreBehindTheViewerSuppressesTheFrame) {
  const struct {
    const char* what;
    float z;
    size_t draws;
  } rows[] = {{"ahead", 20.0f, 3}, {"behind", -20.0f, 0}};
  for (const auto& r : rows) {
    const float pos[3] = {1.0f, 2.0f, r.z};
    CScreenBlur* b = Blur(pos);
    tuning->useWorldSpacePosition = 1;
    Fixup(b);
    // Compares addresses: the centre points at the transform's own position instead of holding a
    // copy.
    EXPECT_EQ(b->m_pvWorldSpaceCentre, b->transform->position) << r.what;
    // Behind the viewer even the clear of the frame's alpha is left out, hence 0 draws and not 1.
    EXPECT_EQ(Drawn([&] { b->Render_Foreground(nullptr); }).size(), r.draws) << r.what;
    b->Delete();
  }
}

TEST_F(ScreenBlur, ItFadesInWhenSwitchedOnAndOutWhenSwitchedOff) {
  const struct {
    const char* what;
    float fadeOn, fadeOff;
    float afterOn;   // the alpha after 0.5 s switched on
    int offFrames;   // updates after the switch-off until it is hidden
  } rows[] = {{"at once both ways", 0.0f, 0.0f, 1.0f, 1}, {"over a second each", 1.0f, 1.0f, 0.5f, 60}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CScreenBlur* b = Blur();
    tuning->fadeOnTime = r.fadeOn;
    tuning->fadeOffTime = r.fadeOff;
    b->nodeFlags.enabled = 0;
    Fixup(b);
    b->SetFlag(FEFFECTFLAG_FINISHED, 1);
    b->SwitchOn();
    // 30 updates are half a second, so a fade of one second stands at 0.5. The 60 that follow
    // complete it, and the switch-off starts from full alpha.
    Step(b, 30);
    EXPECT_NEAR(b->m_fAlphaT.m_value, r.afterOn, 1e-4f);
    Step(b, 60);
    b->SwitchOff();
    int frames = 0;
    // Visibility ends the loop because the node stays visible while it fades out. The limit of 200
    // stops a blur that never hides from hanging the test.
    while (b->nodeFlags.visible && frames < 200) {
      Step(b, 1);
      ++frames;
    }
    EXPECT_NEAR(frames, r.offFrames, 1) << "hidden once its alpha is 0";
    EXPECT_TRUE(b->Flag(FEFFECTFLAG_FINISHED));
    b->Delete();
  }
}

TEST_F(ScreenBlur, TheFourthUserFunctionAimsTheAlpha) {
  CScreenBlur* b = Blur();
  Fixup(b);
  b->foregroundPriority = 120;
  // A second fixup on the same node: the priority is the larger of 120 and the blur's least of
  // 100.
  b->PostLoadFixup(world, fLastFixupPassNumber);
  EXPECT_EQ(b->foregroundPriority, 120) << "a higher priority stays";
  EXPECT_EQ(b->UserFunction4(nullptr), 1);
  EXPECT_EQ(b->m_fAlphaT.m_valueAim, 0.0f) << "null aims at 0";
  b->SwitchOff();
  Step(b, 5);
  // The blur has to be off at this point, or the checks after the next call would prove nothing.
  ASSERT_FALSE(b->nodeFlags.enabled);
  float half = 0.5f;
  EXPECT_EQ(b->UserFunction4(&half), 1);
  EXPECT_TRUE(b->nodeFlags.enabled) << "a non-zero aim switches it on";
  EXPECT_TRUE(b->nodeFlags.visible);
}

TEST_F(ScreenBlur, TheDebugSwitchDrawsTheSpeedBlurInstead) {
  CScreenBlur* b = Blur();
  Fixup(b);
  g_boDrovaneBlur = 1;
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { b->Render_Foreground(nullptr); });
  // Cleared before any ASSERT can leave the test, since the switch is global and would change
  // later blurs.
  g_boDrovaneBlur = 0;
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].verts.size(), 200u) << "four rings of 25 steps, two vertices a step";
  ASSERT_NE(b->m_pxDrovaneBlur, nullptr) << "made on first use";
  // 49/24 of pi is a full turn plus pi / 24. The factor 1.4142135 on the half sizes puts the outer
  // edge through the corners of the view, so the ring reaches the whole screen.
  const float a = 49.0f * 3.14159265f / 24.0f, hx = bViewInfo.halfWidth, hy = bViewInfo.halfHeight;
  const qftest::StreamVertex& outer = prims[0].verts[0];
  EXPECT_NEAR(outer.x, sinf(a) * 1.4142135f * hx, 1e-2f);
  EXPECT_NEAR(outer.y, cosf(a) * 1.4142135f * hy, 1e-2f);
  EXPECT_EQ(outer.rgba[3], 51) << "0.2 of 255";
  EXPECT_EQ(prims[0].verts[1].rgba[3], 0) << "the inner circle clear";
  // Each ring takes 25 x 2 = 50 vertices, so the fourth starts at 150. Its alpha is 0.2 x 1.728 x
  // 255 = 88.1, cut to 88.
  EXPECT_EQ(prims[0].verts[150].rgba[3], 88) << "the fourth ring: 0.2 x 1.2^3 of 255";
  EXPECT_EQ(State(BDRENDERSTATE_ZTEST), 2u);
  b->Delete();
}

}  // namespace
