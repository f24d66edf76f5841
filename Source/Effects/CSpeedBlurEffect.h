// The speed blur: a radial streak blur of the captured frame, four rings of a strip from the screen's
// corners in to a small inner circle, each ring's texture stretched a little less and drawn a little
// more opaque. A screen blur draws it in place of its layers while the debug switch g_boDrovaneBlur
// is set (it is off in the game).
#pragma once
#include "bDisplay/primitive.h"
#include "feCore/fColour.h"

#define SPEED_BLUR_VERTICES 200

class CSpeedBlurEffect {
 public:
  CSpeedBlurEffect();
  /// Draws the strip over the texture bound to stage 0 (the caller binds the capture).
  void Draw();

  _TBPrimVertex m_vert[SPEED_BLUR_VERTICES];
  float m_prevCameraPosition[4];
  float m_center[4];
  TFColour m_colour;
  float m_innerAlpha;
  float m_outerAlpha;
  float m_innerRadius;
  float m_innerStretch;
  float m_outerStretch;
  float m_strength;
  float m_strengthAim;  // not read
  float m_fAlphaMultiplier;
  int m_nAlphaBlendMode;
};

/// Debug switches of the screen blur, off in the game: draw the speed blur in place of the layers,
/// and lay the layers out again every frame.
extern int g_boDrovaneBlur;
extern int g_boScreenBlurInitVertsEveryFrame;
