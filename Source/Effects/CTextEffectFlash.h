// The burst behind a caption's word: a jagged ring-shaped triangle strip drawn twice, a border in the
// background colour and the body in the foreground colour, sized and faded by homers.
#pragma once
#include "Game/CHomerBouncy.h"
#include "Game/CHomerLinear.h"
#include "bDisplay/primitive.h"
#include "bMaths/mathsTypes.h"

class CTextEffect;
struct _TBTexture;

#define TEXT_EFFECT_FLASH_VERTS 50

extern float TEXT_EFFECT_POW_SCALE_INERTIA;
extern float TEXT_EFFECT_WHACK_SCALE_FACTOR;
extern float TEXT_EFFECT_WHACK_SCALE_INERTIA;

class CTextEffectFlash {
 public:
  explicit CTextEffectFlash(TBMatrix& parentMatrix);
  /// The style's size homers and outline, full alpha, then the vertices.
  void Init(CTextEffect* owner);
  /// Twelve directions (the last repeats the first) of the outer band and the inner fan, joined into
  /// one strip of 50.
  void InitVerts();
  void Update(float dt, float effectTime60ths);
  void Shutdown();
  int IsFinished();
  void Draw(_TBTexture* fore, _TBTexture* back);

  CTextEffect* m_pxOwner;
  TBMatrix m_mForeMatrix, m_mBackMatrix;
  _TBPrimVertex m_axVert[TEXT_EFFECT_FLASH_VERTS];
  CHomerBouncy m_xWidth, m_xHeight;
  TBMatrix& m_mParentMatrix;
  CHomerLinear m_xAlpha, m_xInnerAlpha;
  float m_fRandomEdge;
  float m_fAngle, m_fRotation;  // radians; radians a sixtieth
  int m_eStyle;                 // EPSETextEffectStyle
  int m_ePaletteIndex;          // EPSETextEffectPalette
};
