// Display effects: the records' defaults and setters, and the bloom's additive passes checked in
// pixels.
#include "bDisplay/displayEffect.h"
#include "texfix.h"

namespace {

using qftools::TextureDesc;

class Bloom : public texfix::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Begin2D();
    ASSERT_EQ(bdBeginScreenAsTexture(BDSCREENASTEXTURE_32BIT, &capture), 1);
    bEffectUserScreenAsTextureInfo = &capture;
    bdEnableBloom(1);
  }
  void TearDown() override {
    bEffectUserScreenAsTextureInfo = nullptr;
    bInitDisplayEffects();
    bdEndScreenAsTexture(&capture);
    DisplayTest::TearDown();
  }
  // A scene of two flat halves with an opaque alpha, no texture.
  void Scene(uint32_t left, uint32_t right) {
    bdSetTexture(0, nullptr);
    Quad(0, 0, 320, 512, left);
    Quad(320, 0, 320, 512, right);
  }
  static int Channel(uint32_t argb, int shift) { return (int)((argb >> shift) & 255); }
  // Expects each of red, green and blue near base + added.
  static void ExpectNear(uint32_t argb, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_NEAR(Channel(argb, 16), r > 255 ? 255 : r, tolerance) << what;
    EXPECT_NEAR(Channel(argb, 8), g > 255 ? 255 : g, tolerance) << what;
    EXPECT_NEAR(Channel(argb, 0), b > 255 ? 255 : b, tolerance) << what;
  }
  _TBScreenAsTextureInfo capture = {};
};

// The embedded frame buffer keeps 6 bits per channel (RGBA6), expanded to 8 when read.
int Efb(int v) {
  v = v < 0 ? 0 : v > 255 ? 255 : v;
  return ((v >> 2) << 2) | (v >> 6);
}

// A channel of base after draws additive draws of what lies above 255 - diff, each weighted by alpha.
int Bloomed(int base, int diff, int draws, int alpha) {
  const int b = Efb(base);
  const int excess = b > 255 - diff ? b - (255 - diff) : 0;
  int v = b;
  for (int i = 0; i < draws; ++i) v = Efb(v + (excess * alpha + 127) / 255);
  return v;
}

TEST(DisplayEffects, DefaultsAndSetters) {
  bInitDisplayEffects();
  EXPECT_EQ(bEffectBloom.enabled, 0);
  EXPECT_EQ(bEffectBloom.diffRGB[0], 160);
  EXPECT_EQ(bEffectBloom.blur.noof, 1);
  EXPECT_EQ(bEffectBloom.blur.filter, 0);
  EXPECT_EQ(bEffectBloom.blur.xyShift[1], 16);
  EXPECT_EQ(bEffectBloom.blur.bufHeight, 224);
  EXPECT_EQ(bEffectDepthOfField.blur.noof, 2);
  EXPECT_EQ(bEffectDepthOfField.blur.filter, 1);
  EXPECT_EQ(bEffectFog.blends[1], 1.0f);
  EXPECT_EQ(bEffectGreyscale.luminance[1], 0.59f);
  EXPECT_EQ(bBlurEffectBlendTab[3], 32);
  bdSetBloomDifference(1, 2, 3);
  EXPECT_EQ(bEffectBloom.diffRGB[0], 1);
  EXPECT_EQ(bEffectBloom.diffRGB[2], 3);
  bdSetFogBlends(0.25f, 0.75f);
  EXPECT_EQ(bEffectFog.blends[0], 0.25f);
  bdEnableGreyscale(1);
  bdEnableDepthOfField(1);
  bdEnableFog(1);
  EXPECT_EQ(bEffectGreyscale.enabled + bEffectDepthOfField.enabled + bEffectFog.enabled, 3);
  bInitDisplayEffects();
}

TEST_F(Bloom, ASingleUnshiftedDrawAddsTheColourAboveTheThreshold) {
  bEffectBloom.blur.noof = 0;
  Scene(0x9678'3CFFu, 0x2020'20FFu);  // (150, 120, 60) and (32, 32, 32)
  bdApplyDisplayEffects();
  // Threshold 95: (55, 25, 0) added at full weight; the dark half stays.
  // Threshold 95; intensity 128 doubled by the stage's alpha: the excess at full weight.
  ExpectNear(Pixel(160, 256), Bloomed(150, 160, 1, 255), Bloomed(120, 160, 1, 255), Efb(60), 1, "bright half");
  ExpectNear(Pixel(480, 256), Efb(32), Efb(32), Efb(32), 0, "dark half");
}

TEST_F(Bloom, TheDefaultPassAddsFourShiftedQuarterDraws) {
  Scene(0x9678'3CFFu, 0x2020'20FFu);
  bdApplyDisplayEffects();
  // Four draws at intensity 32, doubled by the stage's alpha.
  ExpectNear(Pixel(160, 256), Bloomed(150, 160, 4, 64), Bloomed(120, 160, 4, 64), Efb(60), 2, "inside");
  // At the edge of the bright half, the draw shifted one texel away reads the dark half.
  const int edge = Channel(Pixel(319, 256), 16);
  EXPECT_LT(edge, Channel(Pixel(160, 256), 16));
  EXPECT_GT(edge, 150);
}

TEST_F(Bloom, ALargeMultiplierSaturatesEachDrawAndADifferenceOf255AddsTheWholeColour) {
  bEffectBloom.blur.mult = 9.0f;  // k = 7.99999: intensity 255 per draw
  Scene(0x4020'10FFu, 0x2020'20FFu);  // (64, 32, 16): below the threshold, nothing added
  bdApplyDisplayEffects();
  ExpectNear(Pixel(160, 256), Efb(64), Efb(32), Efb(16), 0, "below the threshold");
  bdSetBloomDifference(255, 255, 255);
  bEffectBloom.blur.noof = 0;
  bEffectBloom.blur.mult = 1.0f;
  Scene(0x4020'10FFu, 0x2020'20FFu);
  bdApplyDisplayEffects();
  ExpectNear(Pixel(160, 256), Bloomed(64, 255, 1, 255), Bloomed(32, 255, 1, 255), Bloomed(16, 255, 1, 255), 1,
             "a black vertex colour adds the whole screen colour");
}

TEST_F(Bloom, WithoutACaptureNothingIsDrawnOrPushedButStageZeroIsUnbound) {
  TextureDesc d;
  d.frames = {qftools::MakeImage(4, 4, 0xFFFFFFFFu)};
  bdSetTexture(0, Make(d));
  bEffectUserScreenAsTextureInfo = nullptr;
  Scene(0xF0F0F0FFu, 0xF0F0F0FFu);
  int depths[BDRENDERSTATE_NOOF];
  memcpy(depths, bRenderState.stateStackDepth, sizeof depths);
  bdApplyDisplayEffects();
  EXPECT_EQ(memcmp(depths, bRenderState.stateStackDepth, sizeof depths), 0);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
  ExpectNear(Pixel(160, 256), Efb(240), Efb(240), Efb(240), 0, "unchanged");
}

TEST_F(Bloom, TheOtherEffectsAndABloomSwitchedOffChangeNothingOnScreen) {
  bdEnableBloom(0);
  bdEnableDepthOfField(1);
  bdEnableFog(1);
  bdEnableGreyscale(1);
  Scene(0xF0A060FFu, 0x2020'20FFu);
  bdApplyDisplayEffects();
  ExpectNear(Pixel(160, 256), Efb(240), Efb(160), Efb(96), 0, "unchanged");
}

TEST_F(Bloom, EveryPushedStateAndTheProjectionAreRestored) {
  bEffectBloom.blur.noof = 2;
  Scene(0xF0A060FFu, 0x2020'20FFu);
  int depths[BDRENDERSTATE_NOOF];
  memcpy(depths, bRenderState.stateStackDepth, sizeof depths);
  const unsigned int blend = bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr);
  const unsigned int wrap = bdGetRenderState(BDRENDERSTATE_TEXTUREWRAP, nullptr);
  bdApplyDisplayEffects();
  EXPECT_EQ(memcmp(depths, bRenderState.stateStackDepth, sizeof depths), 0);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), blend);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_TEXTUREWRAP, nullptr), wrap);
  EXPECT_EQ(bRenderState.textureGeneration[0], 0);
  EXPECT_EQ(bRenderState.currentTexture[0], nullptr);
}

}  // namespace
