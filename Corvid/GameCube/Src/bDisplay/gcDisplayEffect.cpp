// Display effects, the console part: the bloom's shifted additive passes over a screen capture.
#include "bDisplay/display.h"
#include "bDisplay/displayEffect.h"
#include "bMaths/matrix.h"
#include "sdk/gx.h"

namespace {

// The states the bloom pushes, in push order, with their values; popped in the same order.
const unsigned int kBloomStates[][2] = {
    {BDRENDERSTATE_TEXTUREFILTER, 2}, {BDRENDERSTATE_LIGHTING, 0},      {BDRENDERSTATE_ZWRITE, 0},
    {BDRENDERSTATE_ALPHABLENDENABLE, 1}, {BDRENDERSTATE_ZTEST, 1},      {BDRENDERSTATE_DISTANCEFOG, 0},
    {BDRENDERSTATE_FRAMEWRITE, 1},    {BDRENDERSTATE_WORLDMATRIX2D, 0}, {BDRENDERSTATE_ALPHATEST, 1},
    {BDRENDERSTATE_TEXTUREWRAP, 12},  {BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_ADDITIVE},
};

inline u8 Byte(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// Draws the captured screen back over itself, each quad moved slightly through the texture matrix.
// It returns before anything is pushed when there is no capture, so the pushes and pops below stay
// balanced.
void bApplyEffectBloom() {
  _TBScreenAsTextureInfo* capture = bEffectUserScreenAsTextureInfo;
  if (!capture) return;
  int xRes = 0, yRes = 0;
  bdGetDisplayInfo(&xRes, &yRes, nullptr, nullptr);
  const int xh = xRes >> 1, yh = yRes >> 1;

  bdPushProjectionMode(0);
  bdSetIdentityObjectMatrix();
  for (const auto& s : kBloomStates) bdPushRenderState(s[0], s[1], 0);
  if (!bdSetScreenAsTexture(0, capture)) bdSetTexture(0, nullptr);

  const _TBEffectBlur& blur = bEffectBloom.blur;
  // Shifts are held in sixteenths of a texel: 32 on a 320-texel capture gives 32 / 16 / 320 =
  // 0.00625, two texels. An empty capture keeps both at 0 and avoids the division.
  float du = 0.0f, dv = 0.0f;
  if (blur.noof && capture->texWidth > 0 && capture->texHeight > 0) {
    du = (float)blur.xyShift[0] / 16.0f / (float)capture->texWidth;
    dv = (float)blur.xyShift[1] / 16.0f / (float)capture->texHeight;
  }
  const float offsets[4][2] = {{0.0f, -dv}, {du, 0.0f}, {0.0f, dv}, {-du, 0.0f}};

  // The gain above 1 is capped, then shared among the passes: mult 3 with noof 2 gives m = 1 and k
  // = 2. Without blur, or with mult at or below 1, k is 1.
  float m = blur.mult < 7.99999f ? blur.mult - 1.0f : 6.99999f;
  m = (blur.noof > 0 && m > 0.0f) ? m / (float)blur.noof : 0.0f;
  const float k = m + 1.0f;

  // The texture colour minus the vertex colour, clamped at 0: what lies above the threshold.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ONE, GX_CC_RASC, GX_CC_TEXC);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  bdEnableTextureMatrix(0, BTEXTUREMATRIXTYPE_TEXTURECOORD);

  // With noof 3 this makes 3 passes of 4 shifted quads, 12 in all; with noof 0 a single unshifted
  // quad.
  const int passes = blur.noof > 1 ? blur.noof : 1;
  const int draws = blur.noof ? 4 : 1;
  for (int p = 0; p < passes; ++p) {
    for (int i = 0; i < draws; ++i) {
      TBMatrix shift;
      bmVanillaMatTranslate(shift, blur.noof ? offsets[i][0] : 0.0f, blur.noof ? offsets[i][1] : 0.0f, 0.0f);
      bdSetTextureMatrix(0, shift, nullptr);
      const int intensity = blur.noof ? (int)((float)bBlurEffectBlendTab[i] * k) : (int)(128.0f * k);
      // Coordinates are centred on the screen. Subtracting the half from the full size keeps an
      // odd width whole: 641 runs from -320 to 321.
      const float xs[4] = {(float)-xh, (float)-xh, (float)(xRes - xh), (float)(xRes - xh)};
      const float ys[4] = {(float)-yh, (float)(yRes - yh), (float)-yh, (float)(yRes - yh)};
      const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
      const float vs[4] = {1.0f, 0.0f, 1.0f, 0.0f};
      _TBPrimVertex quad[4];
      for (int v = 0; v < 4; ++v) {
        quad[v].x = xs[v];
        quad[v].y = ys[v];
        quad[v].z = 0.0f;
        quad[v].xn = quad[v].yn = 0.0f;
        quad[v].zn = 1.0f;
        // This is the threshold the TEV stage subtracts: diffRGB 55 gives 200, so a texel of 230
        // leaves 30. A larger diffRGB lets darker texels through.
        quad[v].rgba[0] = Byte(255 - bEffectBloom.diffRGB[0]);
        quad[v].rgba[1] = Byte(255 - bEffectBloom.diffRGB[1]);
        quad[v].rgba[2] = Byte(255 - bEffectBloom.diffRGB[2]);
        quad[v].rgba[3] = Byte(intensity);
        quad[v].u = us[v];
        quad[v].v = vs[v];
      }
      bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, quad, 4);
    }
  }

  bdDisableTextureMatrix(0);
  for (const auto& s : kBloomStates) bdPopRenderState(s[0]);
  bdPopProjectionMode();
}
