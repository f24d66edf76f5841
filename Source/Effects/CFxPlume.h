// The plume: a column of smoke or steam drawn as one textured triangle strip rising from the node,
// swaying sideways in an S-shaped wave, widening with height, fading in at its foot and out at its
// top, and turned to face the camera about the vertical axis. A ring of control points carries it:
// they are born below the foot, rise with a little random drift and are dropped once past the top.
// Switched off, the column collapses from the top down over its shut-down time and then finishes.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECPlumeEffect;

/// The capacity of the per-sample tables: sections x (points - 1) never exceeds it.
#define PLUME_MAX_SAMPLES 1024

/// One point of the ring, in the node's vertical plane (x sideways, y up from the node).
struct CFxPlumePoint {
  float m_v2DPos[2];
  float m_v2DLoControl[2];  // the Bezier control point below the point
  float m_v2DHiControl[2];  // the control point above it
  float m_v2DVel[2];        // units per second
  float m_fWidthMul;
  float m_fAlphaT;
  int m_boFirst;  // the first point of a fresh column
};

class CFxPlume : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxPlume();
  ~CFxPlume() override;
  /// On the first pass the ring and the column's shape from the tuning; sections and points brought
  /// into the tables' range.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// The effect base's reset; the ring empties and the column grows again from the foot.
  void Reset() override;
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Fills the strip's 2 x s x (used - 1) vertices, s samples a span.
  void GenerateVerts(_TBPrimVertex* verts, int s);
  /// The next ring slot as the youngest point, overwriting the oldest when the ring is full.
  CFxPlumePoint* GetNewPoint();
  void DiscardOldestPoint();

  int m_nNumPoints;
  CFxPlumePoint* m_axPoints;
  int m_nYoungestIndex;
  int m_nOldestIndex;
  int m_nNumPointsUsed;
  int m_nNumVerts;
  float m_fHeight;
  float m_fHeightDelta;
  float m_fBaseThickness;
  float m_fExtraThickness;
  TFColour m_xColour;
  float m_fBottomFadeDist;
  float m_fTopFadeDist;
  float m_fSpeed;
  float m_fTextureLength;
  float m_fTextureScrollRate;
  float m_fTextureYPos;
  float m_fWavelength;
  float m_fAmplitude;
  float m_fXWind;
  float m_fYWind;
  float m_fAlphaT;
  float m_fMaxRenderDistance;
  /// Samples a span when near: the tuning's sections, as the fix-up bounded them.
  int m_nNumSections;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECPlumeEffect* Tuning() const;
  void EmptyRing();
};
