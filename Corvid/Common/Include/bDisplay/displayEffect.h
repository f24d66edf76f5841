// Display effects: full-screen post-processing of the finished frame. Four records hold their
// switches and parameters (depth of field, bloom, fog blends, greyscale); the bloom is drawn: it adds
// back, in shifted full-screen passes, the part of each pixel's colour above a per-channel threshold,
// taken from the published screen capture.
#pragma once
#include "bDisplay/screenTexture.h"

typedef void (*TBEffectRenderCallback)();

struct _TBEffectBlur {
  int bufWidth, bufHeight;  // not used by the bloom
  int xyShift[2];           // shift of the blur samples in sixteenths of a texel
  int noof;                 // blur passes; 0 = one unshifted draw
  int showBuf, filter;      // recorded, not used by the bloom
  float mult;               // brightness multiplier
  TBEffectRenderCallback renderCallback;  // recorded, not called
};

struct _TBEffectDepthOfField {
  int enabled;
  float blends[3];
  float nearFocus, farFocus;
  int flags;
  _TBEffectBlur blur;
};

struct _TBEffectBloom {
  int enabled;
  int diffRGB[3];  // red, green, blue difference 0..255: the threshold is 255 minus it
  _TBEffectBlur blur;
};

struct _TBEffectFog {
  int enabled;
  u32 maxZ;
  float fogPlane;
  float blends[2];  // near and far
  int flags;
};

struct _TBEffectGreyscale {
  int enabled;
  float luminance[3];
  int flags;
};

extern _TBEffectDepthOfField bEffectDepthOfField;
extern _TBEffectBloom bEffectBloom;
extern _TBEffectFog bEffectFog;
extern _TBEffectGreyscale bEffectGreyscale;
/// The screen capture that the bloom draws from; NULL (the start value) disables the bloom.
extern _TBScreenAsTextureInfo* bEffectUserScreenAsTextureInfo;
/// The intensity of each of the four shifted draws of a pass.
extern int bBlurEffectBlendTab[4];

/// The records' defaults (display initialisation).
void bInitDisplayEffects();

void bdEnableDepthOfField(int enable);
void bdSetDepthOfFieldRenderCallback(TBEffectRenderCallback callback);
void bdEnableFog(int enable);
void bdSetFogBlends(float nearBlend, float farBlend);
void bdEnableGreyscale(int enable);
void bdEnableBloom(int enable);
/// The bloom's difference, red, green, blue.
void bdSetBloomDifference(int r, int g, int b);
void bdSetBloomRenderCallback(TBEffectRenderCallback callback);

/// Draws the bloom when it is enabled (once per frame, after the scene); nothing when it is off.
void bdApplyDisplayEffects();
/// Unbind stage 0's texture around the effects.
void bBeginDisplayEffects();
void bEndDisplayEffects();
/// The bloom's passes; nothing without a published screen capture.
void bApplyEffectBloom();
