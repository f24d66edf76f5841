// Target markers: spinning sprites that show the player what to hit. Each CFxTargetPoint is a
// reference point with a colour, a size and a spin, usually hung on a reactive object or a button,
// hiding while that object is destroyed or the button is active. The points do not draw themselves:
// their parent CFxTargetPointList collects them at load and draws them all in one or two passes, each
// point as two counter-rotating squares when a second blend mode is given.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECTargetPointEffect;
class CECTargetPointListEffect;
class CPropReactiveObject;
class CPropInteractiveButton;

class CFxTargetPoint : public TGameNode<CFWorldNodeRefPoint> {
 public:
  CFxTargetPoint();
  ~CFxTargetPoint() override {}
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  const CECTargetPointEffect* Tuning() const;

  float m_fAngle;  // turns, kept within one turn
  float m_fTimeRunningSeconds;
  TFColour m_xColour;
  float m_fSize;  // half size of the sprite
  CPropReactiveObject* m_pxAttachParentReactiveObject;
  CPropInteractiveButton* m_pxAttachParentInteractiveButton;
};

class CFxTargetPointList : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxTargetPointList();
  ~CFxTargetPointList() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  int m_nNumPoints;
  CFxTargetPoint** m_apxTargetPoints;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECTargetPointListEffect* Tuning() const;
  /// Grows the emptied bounds box by every point and centres the node on it.
  void FitBounds();
  /// The squares of the visible points turned by sign x the spin; the vertices written.
  int PlotPoints(_TBPrimVertex* verts, float sign);
};
