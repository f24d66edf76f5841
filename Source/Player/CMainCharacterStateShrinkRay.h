// The ShrinkRay state: the main character mounted on a roof-top shrink-ray cannon. The player charges
// the ray by hammering the charge button (quick presses add nearly a full step each, slow ones less);
// at a full charge the ray fires, which the cannon sees and carries out. While mounted the character
// stands still, breathes, cannot be hurt and shows the charge on the HUD; leaving puts it back where it
// mounted.
#pragma once
#include "CMainCharacterState.h"

class CMainCharacterStateShrinkRay : public CMainCharacterState {
 public:
  ~CMainCharacterStateShrinkRay() override {}
  void Input() override;
  void Update() override;
  void LoseFocus() override;
  void GainFocus() override;

  CPropMainCharacter* m_pPlayer = nullptr;
  /// What the next press adds: a full step, less the seconds since the last press.
  float m_fValueToAdd = 0.0f;
  /// The charge, 0 to 8.
  float m_fValueTotal = 0.0f;
  /// The charge as a share of full (the cannon turns towards its target by it).
  float m_fChargedFactor = 0.0f;
  /// The HUD's prompt text ("SHRINKRAY_BASH_TO_CHARGE").
  unsigned int m_nChargeStringCRC = 0;
  /// Set when the charge is full: the cannon fires.
  int m_boFireLaserNow = 0;
  /// Where the character is put back when it leaves (set by the cannon as it mounts).
  float m_vRestorePosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
