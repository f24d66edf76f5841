// The Puff state: while the attack button is held the character inflates and blows a cone of air
// forward that pushes nearby simulation objects, slows down and plays a looping blow sound; on release
// the puff collapses and the character goes back to moving.
#pragma once
#include "CMainCharacterState.h"

class CFWorldNodeEffect;
class CFSoundResource;


enum EPuffSubstate {
  EPUFFSUBSTATE_START = 0,  // inflating
  EPUFFSUBSTATE_PUFF = 1,   // fully blown
  EPUFFSUBSTATE_END = 2,    // collapsing
};

/// The largest puff.
#define PUFF_MAX_SIZE 500.0f

class CMainCharacterStatePuff : public CMainCharacterState {
 public:
  CMainCharacterStatePuff() {}
  ~CMainCharacterStatePuff() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;

  /// How hard the blow pushes an object at the offset (seen from the blow, its z forward) with the
  /// object's radius: 1 inside the cone's inner radius, 0 beyond its outer, linear between.
  static float BlowStrength(const float* i_vLocal, float i_fRadius);

  float m_fPuffSize = 0.0f;
  EPuffSubstate m_ePuffSubstate = EPUFFSUBSTATE_START;
  // The wind-cone effect node (a CFxWindCone; the effect base is all the state needs).
  CFWorldNodeEffect* m_pxWindConeEffect = nullptr;
  CFWorldNodeEffect* m_pxBlowBubblesEffect = nullptr;
  CFSoundResource* m_pxPuffSound = nullptr;

 private:
  void Blow();
};
