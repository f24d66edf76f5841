// The word of a text effect (see the header).
#include "CTextEffectText.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "CTextEffect.h"
#include "qexp_TextEffect.h"
#include "Game/UtilLoadingText.h"
#include "bActor/actorInstance.h"
#include "bDisplay/font.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"

// Builds a word as a flat mesh of letter quads with shadows, once, then animates it through a
// matrix and a global alpha without touching the vertices again. Init reads the tuning record,
// sets the homers and has the mesh built; Update advances the homers and writes the object matrix
// that Draw uses, so Update must run before a new size or parent position shows. Shutdown may only
// start a delay, after which Update calls it again for the real exit. IsFinished reads the same
// timer and the alpha homer.
float TEXT_EFFECT_TEXT_WHACK_SCALE_START = 0.0f;
float TEXT_EFFECT_TEXT_WHACK_SCALE_FACTOR = 0.15f;
float TEXT_EFFECT_TEXT_WHACK_SCALE_INERTIA = 0.8f;
float TEXT_EFFECT_PINCH_AMPLITUDE = 8.0f;
float TEXT_EFFECT_PUNCH_AMPLITUDE = 8.0f;
float TEXT_EFFECT_SHEER_AMPLITUDE = 15.0f;
// A scale raised to the power of the amplitude, unlike the distances around it: amplitude 0 gives
// 1 (no lean), 1 gives 0.5 and 2 gives 0.25.
float TEXT_EFFECT_LEAN_FACTOR = 0.5f;
float TEXT_EFFECT_BEND_AMPLITUDE = 5.0f;

// --- Tuning ---
static const float TEXT_EFFECT_WIGGLE_AMPLITUDE = 5.0f;
static const float TEXT_EFFECT_DARK_CHANNEL = 30.0f;
static const float TEXT_EFFECT_DARK_SHADOW = 0.5f;

namespace {

const float kPi = 3.14159265f;

float U() { return (float)bmVanillaRand() / 32767.0f; }

void SetColour(_TBPrimVertex& v, const TFColour& c, int a) {
  v.rgba[0] = c.r, v.rgba[1] = c.g, v.rgba[2] = c.b, v.rgba[3] = (unsigned char)a;
}

// All three channels must be at most 30, so 30,30,30 is dark and 31,0,0 is not; alpha plays no
// part.
bool Dark(const TFColour& c) { return c.r <= TEXT_EFFECT_DARK_CHANNEL && c.g <= TEXT_EFFECT_DARK_CHANNEL && c.b <= TEXT_EFFECT_DARK_CHANNEL; }

}  // namespace

// The parent matrix is kept by reference and read at each Update, so it must outlive this object.
// Zero vertices make Draw return at once until a mesh exists.
CTextEffectText::CTextEffectText(TBMatrix& parentMatrix)
    : m_pxEntityClass(nullptr),
      m_nNoofVerts(0),
      m_vBounds{0.0f, 0.0f},
      m_mParentMatrix(parentMatrix),
      m_eTextStyle(EPSETEXT_EFFECT_TEXT_STYLE_PLAIN),
      m_eStyle(EPSETEXT_EFFECT_STYLE_POW),
      m_fShadowDepth(0.0f),
      m_fXScale(1.0f),
      m_fYScale(1.0f),
      m_fShutdownTimer(0.0f),
      m_fVibrateTimer(0.0f),
      m_fVibrateAmplitude(0.0f),
      m_fLifetime(0.0f) {
  memcpy(m_mObjectMatrix, bIdentityMatrix, sizeof(TBMatrix));
  memset(m_axVert, 0, sizeof m_axVert);
  m_xWidth.Init(0.0f, 0.0f, 0.0f, FLT_MAX, 0.0f, 0.0f, 0.0f);
  m_xHeight = m_xWidth;
  m_xAlpha.Init(0.0f, 0.0f, 0.0f);
}

// The owner must not be null, but its tuning may be: then nothing is set up, Shutdown does nothing
// and IsFinished answers 1.
void CTextEffectText::Init(CTextEffect* owner, const unsigned short* text, int textStyle, float amplitude) {
  m_pxEntityClass = owner->Tuning();
  const CECTextEffect* s = m_pxEntityClass;
  if (!s) return;
  m_fShutdownTimer = 0.0f;
  // In seconds, like the vibration timer that is divided by it.
  m_fLifetime = owner->duration + s->additionalLifetime;
  if (s->vibrateAmplitude != 0.0f) {
    // Starts just above zero because Update takes a timer of exactly 0 to mean no vibration.
    m_fVibrateTimer = 0.01f;
    m_fVibrateAmplitude = s->vibrateAmplitude;
  } else {
    m_fVibrateTimer = 0.0f;
  }
  m_eStyle = s->style;
  m_fShadowDepth = s->shadowOffset;
  const float w = s->width, h = s->height;
  // Start is a fraction of the full size: 1 begins at full size, 0 at nothing. Styles that fall to
  // the default case keep these values, with no kick and a fade-in.
  float start = 1.0f, factor = 0.15f, inertia = 0.8f, kickW = 0.0f, kickH = 0.0f;
  int styleDefault = EPSETEXT_EFFECT_TEXT_STYLE_PUNCH;
  bool fadeIn = true;
  switch (m_eStyle) {
    case EPSETEXT_EFFECT_STYLE_WHACK:
      start = TEXT_EFFECT_TEXT_WHACK_SCALE_START, factor = TEXT_EFFECT_TEXT_WHACK_SCALE_FACTOR;
      inertia = TEXT_EFFECT_TEXT_WHACK_SCALE_INERTIA;
      // The kick is scaled by the start size, so with a start of 0 it is 0 too; a start of 0.5
      // would give 50 and 100.
      kickW = start * 100.0f, kickH = start * 200.0f;
      styleDefault = EPSETEXT_EFFECT_TEXT_STYLE_SHEER, fadeIn = false;
      break;
    case EPSETEXT_EFFECT_STYLE_ZAP:
      kickW = 100.0f, kickH = 200.0f;
      styleDefault = EPSETEXT_EFFECT_TEXT_STYLE_PINCH, fadeIn = false;
      break;
    case EPSETEXT_EFFECT_STYLE_POOF: styleDefault = EPSETEXT_EFFECT_TEXT_STYLE_BEND_DOWN; break;
    case EPSETEXT_EFFECT_STYLE_POP:
      factor = 0.2f, kickW = 100.0f, kickH = 200.0f;
      styleDefault = EPSETEXT_EFFECT_TEXT_STYLE_SHEER, fadeIn = false;
      break;
    default: break;
  }
  m_xWidth.Init(w * start, w, factor, FLT_MAX, inertia, 2.0f * w, 0.0f);
  m_xHeight.Init(h * start, h, factor, FLT_MAX, inertia, 2.0f * h, 0.0f);
  m_xWidth.m_vel = kickW;
  m_xHeight.m_vel = kickH;
  if (fadeIn)
    m_xAlpha.Init(0.0f, 1.0f, 0.04f);
  else
    m_xAlpha.Init(1.0f, 1.0f, 1.0f);
  m_eTextStyle = textStyle == EPSETEXT_EFFECT_TEXT_STYLE_DEFAULT ? styleDefault : textStyle;
  // Dark text keeps its shadow close.
  if (Dark(s->textTopColour) && Dark(s->textBottomColour) && m_fShadowDepth > TEXT_EFFECT_DARK_SHADOW)
    m_fShadowDepth = TEXT_EFFECT_DARK_SHADOW;
  // Must come last: the shadow depth and text style settled above are baked into the vertices.
  InitTextVerts(text, amplitude);
}

// The order matters: letters are laid out, measured, coloured, deformed, spaced and only then
// copied as shadows, so that each shadow has the final shape of its letter. Null text leaves the
// mesh as it was.
void CTextEffectText::InitTextVerts(const unsigned short* text, float a) {
  CECTextEffect* s = m_pxEntityClass;
  if (!text || !s) return;
  _TBPrimVertex scratch[4 * TEXT_EFFECT_MAX_LETTERS];
  // True when kerning and shadow depth have opposite signs, for example kerning -1 with depth 2:
  // the letters close up while each shadow reaches towards the next one.
  const bool overlap = s->kerning * m_fShadowDepth < 0.0f && s->overlapShadows;
  // The overlapping layout reverses and interleaves the letters, which can't be done in place, so
  // they are first built in a separate array.
  _TBPrimVertex* letters = overlap ? scratch : m_axVert;
  int length = 0;
  while (text[length] && length < TEXT_EFFECT_MAX_LETTERS) ++length;
  const int count = length ? bdPrintFontLiteVerts(letters, UtilMainFont(), text, length, 0.0f, 0.0f, s->textTopColour.r,
                                                  s->textTopColour.g, s->textTopColour.b, 127, nullptr, nullptr)
                           : 0;
  // A negative count from the font becomes 0, and vertices that don't fill a quad are dropped.
  const int n = (count > 0 ? count : 0) / 4;
  m_nNoofVerts = (unsigned int)(4 * n);
  if (n == 0) return;
  // The lower right corner of the last letter, taken before any deformation or kerning. Update
  // divides by it, so the styles change the shape and not the scale.
  m_vBounds[0] = letters[4 * n - 1].x, m_vBounds[1] = letters[4 * n - 1].y;
  const float bx = m_vBounds[0], by = m_vBounds[1];
  if (s->autoScaleText) {
    // The word is fitted to the tuned size whatever its length: width 100 and scale 2 make it 200
    // wide.
    m_fXScale = s->textXScale, m_fYScale = s->textYScale;
  } else {
    // The width cancels out in Update, leaving the font's proportions: extent 50, width 100 and
    // scale 2 give 1 here, a settled width of 100 and thus a matrix scale of 2.
    m_fXScale = s->width != 0.0f ? bx / s->width * s->textXScale : 0.0f;
    m_fYScale = s->height != 0.0f ? -by / s->height * s->textYScale : 0.0f;
  }
  float A = 0.0f;
  switch (m_eTextStyle) {
    case EPSETEXT_EFFECT_TEXT_STYLE_PINCH: A = TEXT_EFFECT_PINCH_AMPLITUDE * a; break;
    case EPSETEXT_EFFECT_TEXT_STYLE_PUNCH: A = TEXT_EFFECT_PUNCH_AMPLITUDE * a; break;
    case EPSETEXT_EFFECT_TEXT_STYLE_BEND_UP:
    case EPSETEXT_EFFECT_TEXT_STYLE_BEND_DOWN: A = TEXT_EFFECT_BEND_AMPLITUDE * a; break;
    case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_BACK:
    case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_FORWARDS:
    case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_LEFT:
    case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_RIGHT: A = powf(TEXT_EFFECT_LEAN_FACTOR, a); break;
    default: break;
  }
  if (m_eTextStyle == EPSETEXT_EFFECT_TEXT_STYLE_SHEER || m_eTextStyle == EPSETEXT_EFFECT_TEXT_STYLE_LEAN_BACK ||
      m_eTextStyle == EPSETEXT_EFFECT_TEXT_STYLE_LEAN_FORWARDS)
    s->squareLetters = 0;
  // The gradient: each letter's lower edge takes the bottom colour.
  for (int c = 0; c < n; ++c) {
    // Vertices run lower left, upper left, upper right, lower right; 1 and 2 keep the top colour
    // given to the font call.
    SetColour(letters[4 * c + 0], s->textBottomColour, 127);
    SetColour(letters[4 * c + 3], s->textBottomColour, 127);
  }
  // Each column (or each letter, with square letters) is moved by the style as one: the offsets are
  // found on its reference edge (lower L, upper U) and given to every edge of the column.
  const bool square = s->squareLetters != 0;
  // Without square letters the columns are the edges between letters: 3 letters have 4 columns,
  // and neighbours stay joined because both sides of an edge get the same offset.
  const int columns = square ? n : n + 1;
  for (int c = 0; c < columns; ++c) {
    _TBPrimVertex *L, *Uv;
    if (c < n)
      L = &letters[4 * c + 0], Uv = &letters[4 * c + 1];
    else
      L = &letters[4 * (n - 1) + 3], Uv = &letters[4 * (n - 1) + 2];
    const float x = square ? (L->x + Uv->x) * 0.5f : L->x;
    // The sine is 0 at both ends of the word and 1 in its middle. With an extent of 50, x 25 gives
    // t 0.5, so a pinch of amplitude 1 moves the lower edge up 8 and the upper edge down 8.
    const float t = bx != 0.0f ? x / bx : 0.0f, sn = sinf(t * kPi);
    float dLx = 0.0f, dLy = 0.0f, dUx = 0.0f, dUy = 0.0f;
    switch (m_eTextStyle) {
      case EPSETEXT_EFFECT_TEXT_STYLE_WIGGLE:
        dLy = (2.0f * U() - 1.0f) * a * TEXT_EFFECT_WIGGLE_AMPLITUDE;
        dUy = (2.0f * U() - 1.0f) * a * TEXT_EFFECT_WIGGLE_AMPLITUDE;
        break;
      case EPSETEXT_EFFECT_TEXT_STYLE_PINCH: dLy = sn * A, dUy = -sn * A; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_PUNCH: dLy = -sn * A, dUy = sn * A; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_BEND_UP: dLy = dUy = sn * A; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_BEND_DOWN: dLy = dUy = -sn * A; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_SHEER:
        dLx = -TEXT_EFFECT_SHEER_AMPLITUDE * a, dUx = TEXT_EFFECT_SHEER_AMPLITUDE * a;
        break;
      // Draws the upper edge towards the word's middle: extent 100, x 80 and A 0.5 give -15, so
      // the vertex lands on 65. Leaning forwards does this to the lower edge.
      case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_BACK: dUx = (Uv->x - bx * 0.5f) * A + bx * 0.5f - Uv->x; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_FORWARDS: dLx = (L->x - bx * 0.5f) * A + bx * 0.5f - L->x; break;
      case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_LEFT:
      case EPSETEXT_EFFECT_TEXT_STYLE_LEAN_RIGHT: {
        // The height shrinks more towards one end. With 4 letters, column 1 weighs 0.75 when
        // leaning left and 0.25 when leaning right.
        const float f = m_eTextStyle == EPSETEXT_EFFECT_TEXT_STYLE_LEAN_LEFT ? 1.0f - (float)c / (float)n : (float)c / (float)n;
        dLy = ((L->y - by * 0.5f) * A + by * 0.5f - L->y) * f;
        dUy = ((Uv->y - by * 0.5f) * A + by * 0.5f - Uv->y) * f;
        break;
      }
      default: break;
    }
    // The edges of the column: the left edge of letter c and the right edge of letter c - 1 (a whole
    // letter with square letters).
    _TBPrimVertex* lower[2] = {nullptr, nullptr};
    _TBPrimVertex* upper[2] = {nullptr, nullptr};
    if (square) {
      lower[0] = &letters[4 * c + 0], upper[0] = &letters[4 * c + 1];
      lower[1] = &letters[4 * c + 3], upper[1] = &letters[4 * c + 2];
    } else {
      // The first column has no letter to its left and the last none to its right, so those
      // pointers stay null. Each vertex belongs to one column and is moved once.
      if (c < n) lower[0] = &letters[4 * c + 0], upper[0] = &letters[4 * c + 1];
      if (c > 0) lower[1] = &letters[4 * (c - 1) + 3], upper[1] = &letters[4 * (c - 1) + 2];
    }
    for (int k = 0; k < 2; ++k) {
      if (lower[k]) lower[k]->x += dLx, lower[k]->y += dLy;
      if (upper[k]) upper[k]->x += dUx, upper[k]->y += dUy;
    }
  }
  // Spacing spreads from the middle: with 4 letters and kerning -2 the first letter moves by +4
  // and the last by -2.
  if (s->kerning != 0.0f)
    for (int c = 0; c < n; ++c)
      for (int k = 0; k < 4; ++k) letters[4 * c + k].x += ((float)c - (float)n * 0.5f) * s->kerning;
  const auto shadowOf = [&](const _TBPrimVertex& letter) {
    _TBPrimVertex v = letter;
    v.rgba[0] = v.rgba[1] = v.rgba[2] = 0, v.rgba[3] = 127;
    v.x += m_fShadowDepth, v.y -= m_fShadowDepth;
    return v;
  };
  if (overlap) {
    // Each letter's shadow just before it, last letter first, so that a shadow lies over its left
    // neighbour.
    for (int j = 0; j < n; ++j) {
      const int c = n - 1 - j;
      for (int k = 0; k < 4; ++k) {
        // Three letters are stored as shadow 2, letter 2, shadow 1, letter 1, shadow 0, letter 0.
        // In that order the shadow of letter 0 comes after letter 1 and can fall on it.
        m_axVert[8 * j + k] = shadowOf(scratch[4 * c + k]);
        m_axVert[8 * j + 4 + k] = scratch[4 * c + k];
      }
    }
  } else {
    for (int i = 0; i < 4 * n; ++i) {
      // The letter must be copied to the upper half before its shadow overwrites it. All shadows
      // then precede all letters: 3 letters use 0 to 11 for shadows and 12 to 23 for letters.
      m_axVert[4 * n + i] = m_axVert[i];
      m_axVert[i] = shadowOf(m_axVert[i]);
    }
  }
}

void CTextEffectText::Update(float dt) {
  const CECTextEffect* s = m_pxEntityClass;
  if (m_fShutdownTimer > 0.0f) {
    m_fShutdownTimer -= dt;
    if (m_fShutdownTimer <= 0.0f) {
      // Set to -1 before the call, since a timer of 0 would make Shutdown start the delay again.
      m_fShutdownTimer = -1.0f;
      Shutdown();
    }
  }
  m_xWidth.Update(dt);
  m_xHeight.Update(dt);
  TBMatrix M;
  memcpy(M, bIdentityMatrix, sizeof M);
  if (m_vBounds[0] != 0.0f && m_vBounds[1] != 0.0f) {
    const float w = m_xWidth.m_value * m_fXScale, h = m_xHeight.m_value * m_fYScale;
    // Scales the mesh to w by h and centres it: extent 50 and w 100 give scale 2, so x runs 0 to
    // 100 and, after the shift, -50 to 50. The y extent is negative, hence the sign.
    M[0][0] = w / m_vBounds[0];
    M[1][1] = h / -m_vBounds[1];
    M[3][0] = -w * 0.5f;
    M[3][1] = h * 0.5f;
  }
  if (m_fVibrateTimer != 0.0f && s) {
    // The share of the lifetime gone, which blends the amplitude down: amplitude 10 with decay 4
    // gives 8 halfway. Past the lifetime the shaking goes on at the reduced amplitude.
    float f = m_fLifetime > 0.0f ? m_fVibrateTimer / m_fLifetime : 1.0f;
    if (f > 1.0f) f = 1.0f;
    m_fVibrateTimer += dt / 60.0f;
    M[3][1] += sinf(m_fVibrateTimer * s->vibrateFrequency * 2.0f * kPi) *
               (s->vibrateAmplitude * (1.0f - f) + (s->vibrateAmplitude - s->vibrateAmplitudeDecay) * f);
  }
  bmGCMatMultiply44(m_mObjectMatrix, m_mParentMatrix, M);
  m_xAlpha.Update(dt);
}

void CTextEffectText::Shutdown() {
  const CECTextEffect* s = m_pxEntityClass;
  if (!s) return;
  // The first call with an additional lifetime only starts the countdown, 0.5 seconds giving 30
  // sixtieths. A call made while it runs goes straight to the exit below.
  if (m_fShutdownTimer == 0.0f && s->additionalLifetime != 0.0f) {
    m_fShutdownTimer = s->additionalLifetime * 60.0f;
    return;
  }
  switch (m_eStyle) {
    case EPSETEXT_EFFECT_STYLE_WHACK:
    case EPSETEXT_EFFECT_STYLE_ZAP:
      m_xWidth.m_valueAim = m_xHeight.m_valueAim = 0.0f;
      // A positive speed against an aim of 0 pushes the word outwards as its collapse begins.
      m_xWidth.m_vel = m_xHeight.m_vel = 70.0f;
      break;
    case EPSETEXT_EFFECT_STYLE_POOF:
    case EPSETEXT_EFFECT_STYLE_POP: m_xAlpha.Init(0.0f, 0.04f); break;
    default: m_xAlpha.Init(0.0f, 0.06f); break;
  }
}

int CTextEffectText::IsFinished() {
  const CECTextEffect* s = m_pxEntityClass;
  if (!s) return 1;
  // Holds both before the shutdown and during its delay; only the -1 set by Update lets the style
  // decide.
  if (m_fShutdownTimer >= 0.0f && s->additionalLifetime != 0.0f) return 0;
  switch (m_eStyle) {
    case EPSETEXT_EFFECT_STYLE_WHACK:
    case EPSETEXT_EFFECT_STYLE_ZAP: return 1;
    // The exact comparison relies on the homer landing on 0 itself.
    default: return m_xAlpha.m_value == 0.0f;
  }
}

void CTextEffectText::Draw() {
  if (m_nNoofVerts == 0) return;
  const _TBFont* font = UtilMainFont();
  bdSetTexture(0, font ? (_TBTexture*)font->texture : nullptr);
  const int alpha = (int)(m_xAlpha.m_value * 127.0f);
  bSetGlobalAlpha(alpha);
  bGlobalActorAlphaScale = alpha;
  CTextEffect::TintSharedLight(TFColour{127, 127, 127, 127});
  bdSetObjectMatrix(m_mObjectMatrix);
  // Twice the letter vertices, as each letter has a shadow: 5 letters have 20 vertices and draw
  // 40.
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST_RING, m_axVert, (int)(2 * m_nNoofVerts));
  // Both alphas are global, so full opacity is put back for whatever is drawn next.
  bSetGlobalAlpha(127);
  bGlobalActorAlphaScale = 127;
}
