// The GiantHit state: the giant robot's reaction to electricity and nets. An electric shock throws it
// up and back from the shock's source; once it lands it slides on a second, slowing, and goes back to
// the giant state. A net holds it here until something else changes the state. Further hits are
// refused and no overlay animation starts meanwhile.
#pragma once
#include "CMainCharacterState.h"
#include "qexpEntityClassTypes.h"  // EPSEHitType

class CMainCharacterStateGiantHit : public CMainCharacterState {
 public:
  ~CMainCharacterStateGiantHit() override {}
  void Update() override;
  void LoseFocus() override;
  void GainFocus() override;
  int SafeToPlayOverlayAnim() override { return 0; }
  int Hit(EPSEHitType, CPropBase*, float*, float*, float) override { return 0; }

  float m_vHitSourcePosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vHitImpactPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vRepelDirection[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vVelocity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fSlideTimer = 0.0f;  // seconds
  int m_boPerformSlide = 0;
  EPSEHitType m_eHitType = EPSEHIT_TYPE_NOOF_ENTRIES;  // none
  CPropMainCharacter* m_pxCharacter = nullptr;
};
