// Text bent around a circle and text scrolling through its rectangle.
#include <cmath>

#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_CircularStringOverlay.h"
#include "qexp_ScrollingStringOverlay.h"

// Supplies the two glyph post-processing passes for string overlays. Each constructor installs a
// callback that casts the node back to its own type and passes it the laid-out glyph quads, which
// are then edited in place. Both passes take their phase from the current mode's running time
// rather than accumulating it, so no scroll or rotation state is kept here.
static const float kPi = 3.14159265358979f;

/// The current mode's running time in seconds.
static float ModeSeconds() {
  CFMode* mode = feModeStack ? feModeStack->currentMode : nullptr;
  return mode ? mode->timeRunning60ths / 60.0f : 0.0f;
}

// The cast is unchecked, so T must be the node's real type; each constructor ensures this by
// installing the instance for its own class.
template <class T>
static void CallPostProcess(CFWorldNodeStringOverlay* node, void*, _TFGlyphPosColour* glyphPos, int noofGlyphs) {
  static_cast<T*>(node)->PostProcessGlyphs(glyphPos, noofGlyphs);
}

CFWorldNodeCircularStringOverlay::CFWorldNodeCircularStringOverlay() {
  postProcessGlyphsCallback = CallPostProcess<CFWorldNodeCircularStringOverlay>;
}

void CFWorldNodeCircularStringOverlay::PostProcessGlyphs(_TFGlyphPosColour* g, int n) {
  const CECCircularStringOverlay* ec = dynamic_cast<const CECCircularStringOverlay*>(entityClass);
  const float rotateSpeed = ec ? ec->rotateSpeed : 0.5f;
  const float angle = ec ? ec->angle : 180.0f;
  if (totalWidth == 0.0f) return;
  // Radians per unit of x, so the full text width spans `angle` degrees: at 180 and a width of
  // 200, x = 100 turns a glyph by 90 degrees. The y coordinate becomes the radius.
  const float k = angle * kPi / 180.0f / totalWidth;
  const float a0 = ModeSeconds() * rotateSpeed * 2.0f * kPi;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      const float x = g[i].xPos[c], y = g[i].yPos[c];
      g[i].xPos[c] = y * cosf(x * k + a0);
      g[i].yPos[c] = y * sinf(x * k + a0);
    }
  }
}

CFWorldNodeScrollingStringOverlay::CFWorldNodeScrollingStringOverlay() {
  postProcessGlyphsCallback = CallPostProcess<CFWorldNodeScrollingStringOverlay>;
}

/// t brought into [0, period).
static float Wrap(float t, float period) {
  // Written as a negated test so that a NaN period is caught along with zero and negative ones.
  if (!(period > 0.0f)) return 0.0f;
  t = fmodf(t, period);
  // fmodf keeps the sign of t, so leftward or downward speeds need the shift: -30 with period 400
  // gives 370.
  return t < 0.0f ? t + period : t;
}

static void ScaleAlpha(TFColour& c, float f) {
  if (f <= 0.0f)
    c.a = 0;
  else if (f < 1.0f)
    c.a = (unsigned char)(c.a * f);
}

void CFWorldNodeScrollingStringOverlay::PostProcessGlyphs(_TFGlyphPosColour* g, int n) {
  const CECScrollingStringOverlay* ec = dynamic_cast<const CECScrollingStringOverlay*>(entityClass);
  if (!ec) return;
  const float w = size[0], h = size[1];
  const float left = -w * pivot[0], right = left + w, top = pivot[1] * h, bottom = top - h;
  const float s = ModeSeconds();
  float dx = 0.0f, dy = 0.0f, fx = -1.0f, fy = -1.0f;
  if (ec->xSpeed != 0.0f) {
    // Runs from -totalWidth to w, so the text enters from beyond one edge and leaves past the
    // other before repeating. The format adjustments below cancel the offset that centred or
    // right-aligned layout gave the glyphs.
    dx = Wrap(ec->xSpeed * s, totalWidth + w) - totalWidth;
    if (horzFormat == EFSTRINGFORMATHORZ_CENTRE) dx += (totalWidth - w) / 2.0f;
    if (horzFormat == EFSTRINGFORMATHORZ_RIGHT) dx += totalWidth - w;
    // Capped at half the width so the two fade bands cannot overlap. The initial -1 marks an axis
    // that doesn't scroll and skips its clipping.
    fx = ec->fadeDistance < w / 2.0f ? ec->fadeDistance : w / 2.0f;
  }
  if (ec->ySpeed != 0.0f) {
    dy = Wrap(ec->ySpeed * s, totalHeight + h) - totalHeight;
    fy = ec->fadeDistance < h / 2.0f ? ec->fadeDistance : h / 2.0f;
  }
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) g[i].xPos[c] += dx, g[i].yPos[c] += dy;
    if (fx > 0.0f) {
      const float x0 = g[i].xPos[0], x1 = g[i].xPos[1];
      // With fading, a glyph is hidden once any part crosses an edge, where its alpha has already
      // reached zero; with no fade distance, only when wholly outside.
      if (x1 > right || x0 < left)
        g[i].colour.a = 0;
      else if (x1 > right - fx)
        ScaleAlpha(g[i].colour, (right - x1) / fx);
      else if (x0 < left + fx)
        ScaleAlpha(g[i].colour, (x0 - left) / fx);
    } else if (fx == 0.0f && (g[i].xPos[0] > right || g[i].xPos[1] < left)) {
      g[i].colour.a = 0;
    }
    if (fy > 0.0f) {
      const float y0 = g[i].yPos[0], y2 = g[i].yPos[2];
      if (y0 > top || y2 < bottom)
        g[i].colour.a = 0;
      else if (y0 > top - fy)
        ScaleAlpha(g[i].colour, (top - y0) / fy);
      else if (y2 < bottom + fy)
        ScaleAlpha(g[i].colour, (y2 - bottom) / fy);
    } else if (fy == 0.0f && (g[i].yPos[2] > top || g[i].yPos[0] < bottom)) {
      g[i].colour.a = 0;
    }
  }
}
