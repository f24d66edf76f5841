// The target pointer: an overlay set whose arrow sits at the screen position of a target node,
// clamped to the safe frame and mirrored through the centre when the target is behind the view,
// points towards the target, prods in and out, and flips its picture when the target passes from
// one side of the screen to the other. It is shown exactly while its target is.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CFWorldNodeTextureOverlay;
class CECTargetPointerOverlay;

class COverlayTargetPointer : public CFWorldNodeOverlaySet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override { CFWorldNodeOverlaySet::PreShutdown(i_nShutdownPass); }
  void Update() override;
  /// Advances a running flip: the arrow narrows to nothing, swaps its picture and widens again.
  void FlipPointer();

  CFWorldNode* m_pxTarget = nullptr;
  CFWorldNodeTextureOverlay* m_pxPointer = nullptr;
  CECTargetPointerOverlay* m_pxEntityInfo = nullptr;
  float m_fProdTimer = 0.0f;
  float m_fHalfXRes = 0.0f, m_fHalfYRes = 0.0f;
  float m_fUMin = 0.0f, m_fUMax = 0.0f;
  float m_fFlipTimer = 0.0f;
  float m_fPointerWidth = 0.0f;
  int m_boUVsFlipped = 0;
  int m_boFlipping = 0;
  int m_boUVsSwitched = 0;

 private:
  /// The target's screen position clamped to the safe frame (the arrow's anchor).
  void ClampedScreenPosition(float* v) const;
};

/// Whether the current level's active camera looks away from the point (the dot product of its
/// facing direction and the way to the point is 0 or more); false without a camera.
bool OverlayPointBehindCurrentCamera(const float* point);
