// A front-end bubble's bent label (see the header).
#include "COverlayFrontEndBubbleLabel.h"

#include "bMaths/vector.h"
#include "qexp_OverlayFrontEndBubbleLabel.h"

// Radians of arc per unit of glyph width at text scale 1.0; PostProcessGlyphs divides it by
// textScaleX.
const float COverlayFrontEndBubbleLabel::fAngleMulStatic = 0.01f;
const float COverlayFrontEndBubbleLabel::fMaxAngle = 3.5f;
const float COverlayFrontEndBubbleLabel::fTextHeight = 15.0f;

static const float LABEL_PI = 3.14159265f;
static const float LABEL_DEFAULT_START_ANGLE = 225.0f;
static const float LABEL_DEFAULT_RADIUS = 25.0f;

// The callback is static, so it casts the overlay it receives back to this class before bending
// the glyphs.
COverlayFrontEndBubbleLabel::COverlayFrontEndBubbleLabel() { postProcessGlyphsCallback = PostProcessGlyphsCallback; }

void COverlayFrontEndBubbleLabel::PostLoadFixup(CFMode_World* world, int i_nFixupPass) {
  CFWorldNodeStringOverlay::PostLoadFixup(world, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  // Null when the entity class is of another type; PostProcessGlyphs then falls back to 225
  // degrees and radius 25.
  m_pxEntityInfo = dynamic_cast<CECOverlayFrontEndBubbleLabel*>(entityClass);
  shadowOffset = 1.0f;
  textScaleX = textScaleY = 1.0f;
}

void COverlayFrontEndBubbleLabel::PreShutdown(int pass) { CFWorldNode::PreShutdown(pass); }

void COverlayFrontEndBubbleLabel::PostProcessGlyphs(_TFGlyphPosColour* glyphs, int n) {
  const float startAngle = m_pxEntityInfo ? m_pxEntityInfo->startAngle : LABEL_DEFAULT_START_ANGLE;
  const float r = m_pxEntityInfo ? m_pxEntityInfo->radius : LABEL_DEFAULT_RADIUS;
  const float R = r + fTextHeight;
  float m = textScaleX != 0.0f ? fAngleMulStatic / textScaleX : fAngleMulStatic;
  float W = 0.0f;
  for (int i = 0; i < n; ++i) W += glyphs[i].xPos[1] - glyphs[i].xPos[0];
  // Narrows the step so that the arc stays within the limit. At scale 1.0 a width of 100 spans 1
  // radian, while a width of 700 lowers m from 0.01 to 0.005 and spans 3.5.
  if (W != 0.0f && fMaxAngle / W < m) m = fMaxAngle / W;
  // Starts half the arc before the centre; each glyph then lowers the angle by its own width.
  float a = W * 0.5f * m - startAngle * LABEL_PI / 180.0f;
  for (int i = 0; i < n; ++i) {
    _TFGlyphPosColour& g = glyphs[i];
    // Must be read before the corners below overwrite xPos.
    const float next = a - (g.xPos[1] - g.xPos[0]) * m;
    const float unit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float p[4], q[4];
    bmVanillaVectorRotateY(p, unit, a);
    bmVanillaVectorRotateY(q, unit, next);
    // Corners 0 and 1 lie on the inner radius, 2 and 3 on the outer one.
    g.xPos[0] = p[0] * r, g.yPos[0] = p[2] * r;
    g.xPos[1] = q[0] * r, g.yPos[1] = q[2] * r;
    g.xPos[2] = p[0] * R, g.yPos[2] = p[2] * R;
    g.xPos[3] = q[0] * R, g.yPos[3] = q[2] * R;
    a = next;
  }
}

void COverlayFrontEndBubbleLabel::PostProcessGlyphsCallback(CFWorldNodeStringOverlay* overlay, void*,
                                                            _TFGlyphPosColour* glyphs, int count) {
  if (COverlayFrontEndBubbleLabel* label = dynamic_cast<COverlayFrontEndBubbleLabel*>(overlay))
    label->PostProcessGlyphs(glyphs, count);
}
