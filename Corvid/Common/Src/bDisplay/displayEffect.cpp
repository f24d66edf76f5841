// Display effects, the platform-independent part: the four records, their defaults and setters, and
// the frame's entry point.
#include "bDisplay/displayEffect.h"

#include <string.h>

#include "bDisplay/display.h"

// Stores the settings of the depth of field, bloom, fog and greyscale effects and runs bloom for
// the frame. bInitDisplayEffects sets the defaults, the setters change single fields, and
// bdApplyDisplayEffects acts on the bloom record. The other three records are only filled here.
_TBEffectDepthOfField bEffectDepthOfField;
_TBEffectBloom bEffectBloom;
_TBEffectFog bEffectFog;
_TBEffectGreyscale bEffectGreyscale;
_TBScreenAsTextureInfo* bEffectUserScreenAsTextureInfo = nullptr;
int bBlurEffectBlendTab[4] = {32, 32, 32, 32};

// Shared by depth of field and bloom, which differ in noof and filter.
static void bInitBlur(_TBEffectBlur* blur, int noof, int filter) {
  blur->bufWidth = 256;
  blur->bufHeight = 224;
  blur->xyShift[0] = 16;
  blur->xyShift[1] = 16;
  blur->noof = noof;
  blur->showBuf = 0;
  blur->filter = filter;
  blur->mult = 1.0f;
  blur->renderCallback = nullptr;
}

// Clears the four records first, which switches the effects off and drops earlier settings and
// callbacks, so it has to run before the setters. bInitBlur must follow each memset or its values
// would be wiped.
void bInitDisplayEffects() {
  memset(&bEffectDepthOfField, 0, sizeof bEffectDepthOfField);
  bInitBlur(&bEffectDepthOfField.blur, 2, 1);

  memset(&bEffectBloom, 0, sizeof bEffectBloom);
  bEffectBloom.diffRGB[0] = bEffectBloom.diffRGB[1] = bEffectBloom.diffRGB[2] = 160;
  bInitBlur(&bEffectBloom.blur, 1, 0);

  memset(&bEffectFog, 0, sizeof bEffectFog);
  bEffectFog.blends[0] = 0.0f;
  bEffectFog.blends[1] = 1.0f;

  memset(&bEffectGreyscale, 0, sizeof bEffectGreyscale);
  // The usual luma weights for red, green and blue. They add up to 1, so white keeps its
  // brightness, while a pure green of 200 becomes 118.
  bEffectGreyscale.luminance[0] = 0.3f;
  bEffectGreyscale.luminance[1] = 0.59f;
  bEffectGreyscale.luminance[2] = 0.11f;
}

void bdEnableDepthOfField(int enable) { bEffectDepthOfField.enabled = enable; }
void bdSetDepthOfFieldRenderCallback(TBEffectRenderCallback callback) { bEffectDepthOfField.blur.renderCallback = callback; }
void bdEnableFog(int enable) { bEffectFog.enabled = enable; }
void bdSetFogBlends(float nearBlend, float farBlend) {
  bEffectFog.blends[0] = nearBlend;
  bEffectFog.blends[1] = farBlend;
}
void bdEnableGreyscale(int enable) { bEffectGreyscale.enabled = enable; }
void bdEnableBloom(int enable) { bEffectBloom.enabled = enable; }
void bdSetBloomDifference(int r, int g, int b) {
  bEffectBloom.diffRGB[0] = r;
  bEffectBloom.diffRGB[1] = g;
  bEffectBloom.diffRGB[2] = b;
}
void bdSetBloomRenderCallback(TBEffectRenderCallback callback) { bEffectBloom.blur.renderCallback = callback; }

// Begin and end both clear texture stage 0, so bloom does not start with the scene's last texture
// and does not leave its own bound.
void bBeginDisplayEffects() { bForceSetTexture(0, nullptr, bMainColourChannel); }
void bEndDisplayEffects() { bForceSetTexture(0, nullptr, bMainColourChannel); }

void bdApplyDisplayEffects() {
  // With bloom off, the texture stage is not touched.
  if (!bEffectBloom.enabled) return;
  bBeginDisplayEffects();
  bApplyEffectBloom();
  bEndDisplayEffects();
}
