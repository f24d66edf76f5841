// The full-screen quad of the screen overlays: corners (-hx, -hy), (-hx, hy), (hx, -hy), (hx, hy) at
// z 0 in strip order, texture coordinates (0, 0) to (1, 1), one colour; hx and hy are half the screen.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "feCore/CFSystem.h"

/// Half the screen's width and height (the display's 640 x 512 before the system is up).
inline void ScreenOverlayHalfExtents(float* hx, float* hy) {
  *hx = feSystem && feSystem->halfXRes > 0.0f ? feSystem->halfXRes : 320.0f;
  *hy = feSystem && feSystem->halfYRes > 0.0f ? feSystem->halfYRes : 256.0f;
}

inline void ScreenOverlaySetColour(_TBPrimVertex* v, int count, int r, int g, int b, int a) {
  for (int i = 0; i < count; ++i) {
    v[i].rgba[0] = (unsigned char)r;
    v[i].rgba[1] = (unsigned char)g;
    v[i].rgba[2] = (unsigned char)b;
    v[i].rgba[3] = (unsigned char)a;
  }
}

inline void ScreenOverlayQuad(_TBPrimVertex* v, int r, int g, int b, int a) {
  float hx, hy;
  ScreenOverlayHalfExtents(&hx, &hy);
  for (int i = 0; i < 4; ++i) {
    v[i] = _TBPrimVertex{};
    v[i].x = i < 2 ? -hx : hx;
    v[i].y = (i & 1) ? hy : -hy;
    v[i].u = i < 2 ? 0.0f : 1.0f;
    v[i].v = (i & 1) ? 1.0f : 0.0f;
  }
  ScreenOverlaySetColour(v, 4, r, g, b, a);
}

/// The states every full-screen overlay draws under: orthographic, blended in the mode given, wrapped
/// texture coordinates, unlit, no depth write and no depth test.
inline void ScreenOverlayBeginDraw(unsigned int blendMode) {
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, blendMode, 0);
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_ALWAYS, 0);
}
