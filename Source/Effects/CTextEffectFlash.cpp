// The burst behind a caption's word (see the header).
#include "CTextEffectFlash.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "CTextEffect.h"
#include "qexp_TextEffect.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"

// Builds, animates and draws the flash as one triangle strip in unit size. Init picks the homers'
// settings by style and ends in InitVerts; Update then turns the current width and height into two
// matrices, one for the body and a larger one for the border, both on top of the caption's matrix.
// Fading works in one of two ways: vertex alpha that Update rewrites, or, when the tuning has an
// alpha threshold speed, an alpha test that Draw tightens. Shutdown gives the homers their closing
// aims, after which IsFinished has a meaning.
float TEXT_EFFECT_POW_SCALE_INERTIA = 0.8f;
float TEXT_EFFECT_WHACK_SCALE_FACTOR = 0.05f;
float TEXT_EFFECT_WHACK_SCALE_INERTIA = 0.85f;

// --- Tuning ---
static const int TEXT_EFFECT_FLASH_DIRECTIONS = 12;
// Twelve directions of two vertices make 24 for the outer band, plus two joining vertices; the
// inner band's 24 bring the strip to 50.
static const int TEXT_EFFECT_FLASH_INNER_BAND = 26;  // the first vertex of the inner fan band
static const float TEXT_EFFECT_POP_INNER_FADE_TIME = 14.0f;  // sixtieths
static const float TEXT_EFFECT_POP_FADE_TIME = 16.0f;

namespace {

const float kPi = 3.14159265f;

float U() { return (float)bmVanillaRand() / 32767.0f; }

void Corner(_TBPrimVertex& v, float x, float y, float u, float vv) {
  v.x = x, v.y = y, v.z = 0.0f;
  v.xn = v.yn = 0.0f, v.zn = 1.0f;
  v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 127;
  v.u = u, v.v = vv;
}

}  // namespace

CTextEffectFlash::CTextEffectFlash(TBMatrix& parentMatrix)
    : m_pxOwner(nullptr),
      m_mParentMatrix(parentMatrix),
      m_fRandomEdge(0.0f),
      m_fAngle(0.0f),
      m_fRotation(0.0f),
      m_eStyle(EPSETEXT_EFFECT_STYLE_POW),
      m_ePaletteIndex(6) {
  memcpy(m_mForeMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(m_mBackMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memset(m_axVert, 0, sizeof m_axVert);
  m_xWidth.Init(0.0f, 0.0f, 0.0f, FLT_MAX, 0.0f, 0.0f, 0.0f);
  m_xHeight = m_xWidth;
  m_xAlpha.Init(1.0f, 1.0f, 1.0f);
  m_xInnerAlpha = m_xAlpha;
}

void CTextEffectFlash::Init(CTextEffect* owner) {
  m_pxOwner = owner;
  const CECTextEffect* s = owner ? owner->Tuning() : nullptr;
  if (!s) return;
  m_eStyle = s->style;
  m_xAlpha.Init(1.0f, 1.0f, 1.0f);
  m_xInnerAlpha.Init(1.0f, 1.0f, 1.0f);
  // These defaults serve the styles that have no case of their own; the cases below change just
  // what differs.
  float factor = 0.1f, inertia = TEXT_EFFECT_POW_SCALE_INERTIA, kick = 0.0f;
  bool spin = true;
  m_fRandomEdge = 0.2f;
  switch (m_eStyle) {
    case EPSETEXT_EFFECT_STYLE_WHACK:
      m_fRandomEdge = 0.0f, factor = TEXT_EFFECT_WHACK_SCALE_FACTOR, inertia = TEXT_EFFECT_WHACK_SCALE_INERTIA;
      kick = 100.0f, spin = false;
      break;
    case EPSETEXT_EFFECT_STYLE_ZAP: m_fRandomEdge = 0.0f, inertia = 0.7f, kick = 100.0f, spin = false; break;
    case EPSETEXT_EFFECT_STYLE_POOF: m_fRandomEdge = 0.3f, inertia = 0.5f; break;
    case EPSETEXT_EFFECT_STYLE_POP: m_fRandomEdge = 0.1f, inertia = 0.4f, spin = false; break;
    default: break;
  }
  // The size starts at 0 and may overshoot to twice its aim: a width of 300 can reach 600 before
  // it settles.
  m_xWidth.Init(0.0f, s->width, factor, FLT_MAX, inertia, 2.0f * s->width, 0.0f);
  m_xHeight.Init(0.0f, s->height, factor, FLT_MAX, inertia, 2.0f * s->height, 0.0f);
  m_xWidth.m_vel = 0.0f;
  // Set after Init so that no speed is left from an earlier run. A kick of 100 makes the flash
  // shoot up in height ahead of its width.
  m_xHeight.m_vel = kick;
  m_fAngle = 0.0f;
  m_fRotation = 0.0f;
  if (spin) {
    const float x = (2.0f * U() - 1.0f) * 0.01f;
    // Moves the spin away from zero, so that it is noticeable: 0.004 becomes 0.014 radians a
    // sixtieth, about 48 degrees a second.
    m_fRotation = x + (x > 0.0f ? 0.01f : x < 0.0f ? -0.01f : 0.0f);
  }
  InitVerts();
}

void CTextEffectFlash::InitVerts() {
  const CECTextEffect* s = m_pxOwner ? m_pxOwner->Tuning() : nullptr;
  if (!s) return;
  const float e = m_fRandomEdge;
  const float inner = s->solidInnerAreaFraction;
  // Zero sections count as one, which avoids a division by zero.
  const float step = 1.0f / (float)(s->numTextureSections ? s->numTextureSections : 1);
  float u = 0.0f, du = step, radius = 1.0f;
  for (int k = 0; k < TEXT_EFFECT_FLASH_DIRECTIONS; ++k) {
    // Dividing by 11 puts direction 11 a full turn from direction 0, which closes the ring.
    float angle = (float)k * 2.0f * kPi / 11.0f;
    if (e != 0.0f) {
      // The two end directions get no jitter, or the ring would show a gap.
      if (k >= 1 && k <= 10) angle += (2.0f * U() - 1.0f) * e / (2.0f * kPi);
      // Direction 11 is odd, so this test must come before the odd one. An even direction in
      // between keeps the radius of the odd one before it.
      if (k == 0 || k == 11)
        radius = 1.0f;
      else if (k & 1)
        radius = (2.0f * U() - 1.0f) * e + 1.0f;
    } else {
      radius = 1.0f;
    }
    // The Y axis turned about Z by the angle.
    const float dx = -sinf(angle) * radius, dy = cosf(angle) * radius;
    Corner(m_axVert[2 * k], dx, dy, u, 0.0f);
    Corner(m_axVert[2 * k + 1], dx * inner, dy * inner, u, 1.0f);
    Corner(m_axVert[TEXT_EFFECT_FLASH_INNER_BAND + 2 * k], dx * inner, dy * inner, u, 1.0f);
    Corner(m_axVert[TEXT_EFFECT_FLASH_INNER_BAND + 2 * k + 1], 0.0f, 0.0f, u, 1.0f);
    // The texture runs along the ring section by section, mirrored at each end.
    u += du;
    // The margins absorb rounding in the sums. With two sections u runs 0, 0.5, 1, 0.5, 0 and so
    // on.
    if (u >= 0.999f)
      du = -step;
    else if (u <= 0.001f)
      du = step;
  }
  // Repeated vertices give triangles without area, which lead the strip from the outer band to the
  // inner one unseen.
  m_axVert[24] = m_axVert[23];
  m_axVert[25] = m_axVert[TEXT_EFFECT_FLASH_INNER_BAND];
}

void CTextEffectFlash::Update(float dt, float t) {
  const CECTextEffect* s = m_pxOwner ? m_pxOwner->Tuning() : nullptr;
  if (!s) return;
  m_xWidth.Update(dt);
  m_xHeight.Update(dt);
  const float w = m_xWidth.m_value, h = m_xHeight.m_value;
  TBMatrix fore, back;
  bmVanillaMatScale(fore, w, h, 1.0f);
  // The border grows in proportion to the flash: with width 300 and border 30, a current width of
  // 150 gives 165. A zero width or height gets no border, as it cannot be divided by.
  bmVanillaMatScale(back, w + (s->width != 0.0f ? s->borderWidth * w / s->width : 0.0f),
                    h + (s->height != 0.0f ? s->borderWidth * h / s->height : 0.0f), 1.0f);
  if (m_fRotation != 0.0f) {
    m_fAngle += m_fRotation * dt;
    TBMatrix turn;
    bmVanillaMatZRotation(turn, m_fAngle);
    bmGCMatMultiply44(fore, turn, fore);
    bmGCMatMultiply44(back, turn, back);
  }
  bmGCMatMultiply44(m_mForeMatrix, m_mParentMatrix, fore);
  bmGCMatMultiply44(m_mBackMatrix, m_mParentMatrix, back);
  // Vertices are rewritten just while a fade is under way; a full alpha is 127.
  if (m_xAlpha.m_value != m_xAlpha.m_valueAim || m_xInnerAlpha.m_value != m_xInnerAlpha.m_valueAim) {
    m_xAlpha.Update(dt);
    m_xInnerAlpha.Update(dt);
    if (s->alphaThresholdSpeed == 0.0f) {
      const unsigned char outer = (unsigned char)(int)(m_xAlpha.m_value * 127.0f);
      // The inner fade comes on top of the outer one: 0.5 and 0.5 give 31.
      const unsigned char innerA = (unsigned char)(int)(m_xInnerAlpha.m_value * m_xAlpha.m_value * 127.0f);
      for (int i = 0; i < TEXT_EFFECT_FLASH_VERTS; ++i) m_axVert[i].rgba[3] = outer;
      if (m_xInnerAlpha.m_value != 1.0f) {
        for (int i = TEXT_EFFECT_FLASH_INNER_BAND; i < TEXT_EFFECT_FLASH_VERTS; ++i) m_axVert[i].rgba[3] = innerA;
        // Vertex 25 repeats the first inner vertex and must share its alpha.
        m_axVert[25].rgba[3] = innerA;
      }
    }
  }
  if (m_eStyle == EPSETEXT_EFFECT_STYLE_POP) {
    // This style fades by itself without waiting for Shutdown: at 15 sixtieths the centre alone is
    // fading, past 16 the whole flash.
    if (t > TEXT_EFFECT_POP_FADE_TIME)
      m_xAlpha.Init(0.0f, 0.2f);
    else if (t > TEXT_EFFECT_POP_INNER_FADE_TIME)
      m_xInnerAlpha.Init(0.0f, 0.3f);
  }
}

void CTextEffectFlash::Shutdown() {
  const CECTextEffect* s = m_pxOwner ? m_pxOwner->Tuning() : nullptr;
  if (!s) return;
  if (s->alphaThresholdSpeed != 0.0f) {
    // The burst swells while it dissolves.
    m_xAlpha.Init(1.0f, 0.0f, s->alphaThresholdSpeed);
    for (CHomerBouncy* size : {&m_xWidth, &m_xHeight}) {
      const float value = size->m_value, aim = size->m_valueAim;
      // Starts from the size aimed at and grows towards the current size times the final scale: at
      // 300 with a scale of 1.5 it heads for 450.
      size->Init(aim, value * s->alphaThresholdFinalScale, 0.02f, FLT_MAX, 0.7f, FLT_MAX, 0.0f);
    }
    return;
  }
  switch (m_eStyle) {
    case EPSETEXT_EFFECT_STYLE_WHACK: m_xAlpha.Init(0.0f, 0.1f); break;
    case EPSETEXT_EFFECT_STYLE_ZAP:
      m_xWidth.m_valueAim = m_xHeight.m_valueAim = 0.0f;
      // The outward speed makes the flash swell briefly before it collapses to 0.
      m_xWidth.m_vel = m_xHeight.m_vel = 70.0f;
      break;
    case EPSETEXT_EFFECT_STYLE_POOF:
      m_xWidth.Init(0.0f, 0.02f, FLT_MAX, 0.7f, m_xWidth.m_maxVal, 0.0f);
      m_xHeight.Init(0.0f, 0.02f, FLT_MAX, 0.7f, m_xHeight.m_maxVal, 0.0f);
      break;
    // Sets value and aim to 0 at once, so IsFinished reports true straight away.
    case EPSETEXT_EFFECT_STYLE_POP: m_xAlpha.Init(0.0f, 0.0f, m_xAlpha.m_speed); break;
    default:
      // Height is pulled in harder than width, so the flash flattens as it goes.
      m_xWidth.Init(0.0f, 0.03f, FLT_MAX, 0.7f, FLT_MAX, 0.0f);
      m_xHeight.Init(0.0f, 0.08f, FLT_MAX, 0.7f, FLT_MAX, 0.0f);
      break;
  }
}

int CTextEffectFlash::IsFinished() {
  // One condition is enough. Sizes also start at 0, so the answer counts just after Shutdown,
  // which is when the caption asks.
  return m_xAlpha.m_value == 0.0f || m_xWidth.m_value < 0.1f || m_xHeight.m_value < 0.1f;
}

void CTextEffectFlash::Draw(_TBTexture* fore, _TBTexture* back) {
  const CECTextEffect* s = m_pxOwner ? m_pxOwner->Tuning() : nullptr;
  if (!s) return;
  const bool dissolve = s->alphaThresholdSpeed != 0.0f;
  if (dissolve) {
    bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    // The reference rises as the alpha falls: at 0.25 it is 95, so more and more of the texture
    // drops out.
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 5, (unsigned int)(int)((1.0f - m_xAlpha.m_value) * 127.0f));
  }
  // The border is drawn first so that the body covers its middle; both use the same vertices.
  m_pxOwner->SetBackColour();
  bdSetTexture(0, back);
  bdSetObjectMatrix(m_mBackMatrix);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_axVert, TEXT_EFFECT_FLASH_VERTS);
  m_pxOwner->SetForeColour();
  bdSetTexture(0, fore);
  bdSetObjectMatrix(m_mForeMatrix);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_axVert, TEXT_EFFECT_FLASH_VERTS);
  if (dissolve) {
    bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
    bdPopRenderState(BDRENDERSTATE_ALPHATEST);
  }
}
