// The speed blur (see the header).
#include "CSpeedBlurEffect.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "bDisplay/renderState.h"
#include "bDisplay/view.h"

int g_boDrovaneBlur = 0;
int g_boScreenBlurInitVertsEveryFrame = 0;

// --- Tuning ---
static const int SPEED_BLUR_RINGS = 4;
// Twenty-five steps of 15 degrees span 24 gaps, a full turn, so the last pair of a ring repeats
// the first and closes it. Four rings of 25 pairs fill exactly the 200 vertices of m_vert; raising
// either count needs a larger SPEED_BLUR_VERTICES.
static const int SPEED_BLUR_STEPS = 25;
static const float SPEED_BLUR_FIRST_ANGLE = 49.0f * 3.14159265f / 24.0f;
static const float SPEED_BLUR_ANGLE_STEP = 3.14159265f / 12.0f;
static const float SPEED_BLUR_ROOT2 = 1.4142135f, SPEED_BLUR_HALF_ROOT2 = 0.7071068f;

CSpeedBlurEffect::CSpeedBlurEffect()
    : m_colour{127, 127, 127, 127},
      m_innerAlpha(0.0f),
      m_outerAlpha(0.2f),
      m_innerRadius(0.1f),
      m_innerStretch(0.0f),
      m_outerStretch(0.025f),
      m_strength(1.0f),
      m_strengthAim(0.0f),
      m_fAlphaMultiplier(1.2f),
      m_nAlphaBlendMode(0) {
  memset(m_vert, 0, sizeof m_vert);
  memcpy(m_prevCameraPosition, bViewInfo.position, sizeof m_prevCameraPosition);
  m_center[0] = m_center[1] = m_center[2] = 0.0f;
  m_center[3] = 1.0f;
}

// Turns a 0..1 alpha and the strength into a byte held to 0..127; 0.2 at strength 1 gives 51.
static unsigned char AlphaByte(float alpha, float strength) {
  const int a = (int)(alpha * 255.0f * strength);
  return (unsigned char)(a < 0 ? 0 : a > 127 ? 127 : a);
}

void CSpeedBlurEffect::Draw() {
  const float hx = bViewInfo.halfWidth, hy = bViewInfo.halfHeight;
  const float zoom = bViewInfo.viewZoom > 0.0f ? bViewInfo.viewZoom : 1.0f;
  const float zx = bViewInfo.xZoomCentre, zy = bViewInfo.yZoomCentre;
  float inner = m_innerAlpha, outer = m_outerAlpha;
  int n = 0;
  for (int ring = 0; ring < SPEED_BLUR_RINGS; ++ring) {
    const float stretch = (float)(SPEED_BLUR_RINGS - ring);
    // A larger divisor pulls the texture coordinates towards the middle while the positions stay
    // put, which magnifies the picture. With the defaults, ring 0 divides by 1.1 and ring 3 by
    // 1.025.
    const float kOuter = SPEED_BLUR_HALF_ROOT2 / (1.0f + stretch * m_outerStretch * m_strength);
    const float kInner = m_innerRadius * 0.5f * SPEED_BLUR_ROOT2 / (1.0f + stretch * m_innerStretch * m_strength);
    const unsigned char outerA = AlphaByte(outer, m_strength), innerA = AlphaByte(inner, m_strength);
    for (int step = 0; step < SPEED_BLUR_STEPS; ++step) {
      const float a = SPEED_BLUR_FIRST_ANGLE - (float)step * SPEED_BLUR_ANGLE_STEP;
      const float s = sinf(a), c = cosf(a);
      _TBPrimVertex& o = m_vert[n++];
      // The root 2 makes the outer ellipse pass through the screen's corners: at 45 degrees s
      // times root 2 is 1, so x is hx. Neither position depends on the ring, so the strip's step
      // from one ring to the next has no area and needs no join.
      o.x = s * SPEED_BLUR_ROOT2 * hx, o.y = c * SPEED_BLUR_ROOT2 * hy, o.z = 0.0f;
      o.xn = o.yn = 0.0f, o.zn = 1.0f;
      o.rgba[0] = m_colour.r, o.rgba[1] = m_colour.g, o.rgba[2] = m_colour.b, o.rgba[3] = outerA;
      o.u = 0.5f + kOuter * s, o.v = 0.5f - kOuter * c;
      _TBPrimVertex& i = m_vert[n++];
      i.x = m_center[0] + s * m_innerRadius * SPEED_BLUR_ROOT2 * hx;
      i.y = m_center[1] + c * m_innerRadius * SPEED_BLUR_ROOT2 * hy;
      i.z = 0.0f;
      i.xn = i.yn = 0.0f, i.zn = 1.0f;
      i.rgba[0] = i.rgba[1] = i.rgba[2] = 127, i.rgba[3] = innerA;
      // The centre's offset is carried into texture space, halved because the half width covers
      // 0.5 of u; v takes it negated because it runs against y.
      i.u = 0.5f + kInner * s + (hx != 0.0f ? m_center[0] / hx : 0.0f) * 0.5f;
      i.v = 0.5f - kInner * c - (hy != 0.0f ? m_center[1] / hy : 0.0f) * 0.5f;
      for (_TBPrimVertex* v : {&o, &i}) {
        // Scales about the zoom centre, which maps to itself: zoom 0.5 about 0.5 takes 1.0 to
        // 0.75.
        v->u = v->u * zoom + (1.0f - zoom) * zx;
        v->v = v->v * zoom + (1.0f - zoom) * zy;
      }
    }
    // With the defaults the outer alpha bytes run 51, 61, 73, 88 from ring to ring.
    inner *= m_fAlphaMultiplier;
    outer *= m_fAlphaMultiplier;
  }
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)m_nAlphaBlendMode, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  // The wrap is forced: the cache may hold a value the hardware no longer has.
  bInvalidateRenderState(BDRENDERSTATE_TEXTUREWRAP);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, 12, 0);
  bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetIdentityObjectMatrix();
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_vert, n);
  // The depth test is the one state set again after the draw; blending, depth writes, wrap, fog
  // and lighting stay as set above.
  bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
}
