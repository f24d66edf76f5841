// The word of a text effect: a mesh of letter quads from the main font, deformed by a text style
// (wiggle, pinch, punch, bend, sheer, lean), given a drop shadow, sized and shaken by homers, and
// drawn in view space under the caption's matrix.
#pragma once
#include "Game/CHomerBouncy.h"
#include "Game/CHomerLinear.h"
#include "bDisplay/primitive.h"
#include "bMaths/mathsTypes.h"

class CTextEffect;
class CECTextEffect;

/// The most letters a caption shows, and the vertices of their letters and shadows.
#define TEXT_EFFECT_MAX_LETTERS 17
#define TEXT_EFFECT_TEXT_VERTS (8 * TEXT_EFFECT_MAX_LETTERS)

extern float TEXT_EFFECT_TEXT_WHACK_SCALE_START;
extern float TEXT_EFFECT_TEXT_WHACK_SCALE_FACTOR;
extern float TEXT_EFFECT_TEXT_WHACK_SCALE_INERTIA;
extern float TEXT_EFFECT_PINCH_AMPLITUDE;
extern float TEXT_EFFECT_PUNCH_AMPLITUDE;
extern float TEXT_EFFECT_SHEER_AMPLITUDE;
extern float TEXT_EFFECT_LEAN_FACTOR;
extern float TEXT_EFFECT_BEND_AMPLITUDE;

class CTextEffectText {
 public:
  explicit CTextEffectText(TBMatrix& parentMatrix);
  /// The word's lifetime, vibration, style and shadow, its size and alpha homers by style, then its
  /// mesh; textStyle DEFAULT takes the style's own.
  void Init(CTextEffect* owner, const unsigned short* text, int textStyle, float amplitude);
  /// Builds the mesh of the first 17 letters of text (nothing for null).
  void InitTextVerts(const unsigned short* text, float amplitude);
  void Update(float dt);
  void Shutdown();
  int IsFinished();
  void Draw();

  CECTextEffect* m_pxEntityClass;
  TBMatrix m_mObjectMatrix;
  _TBPrimVertex m_axVert[TEXT_EFFECT_TEXT_VERTS];
  unsigned int m_nNoofVerts;  // the font's vertices (4 a letter); 0 draws nothing
  float m_vBounds[2];         // the word's extent in font units (y negative)
  CHomerBouncy m_xWidth, m_xHeight;
  CHomerLinear m_xAlpha;
  TBMatrix& m_mParentMatrix;
  int m_eTextStyle;  // EPSETextEffectTextStyle
  int m_eStyle;      // EPSETextEffectStyle
  float m_fShadowDepth;
  float m_fXScale, m_fYScale;
  float m_fShutdownTimer;  // sixtieths before the delayed shutdown; -1 once fired
  float m_fVibrateTimer;   // seconds of shaking; 0: none
  float m_fVibrateAmplitude;
  float m_fLifetime;
};
