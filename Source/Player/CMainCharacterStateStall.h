// The Stall state: the aircraft's engine has failed after a crash or an empty tank. It costs a fuel
// segment (or a skydiver's life), shakes, sounds the alarms, sputters the propellers and pulses a warning
// outline on the plane; after two seconds with fuel the flight goes on, after the profile's stall time
// the character dies.
#pragma once
#include "CMainCharacterState.h"

class CFRenderParms;

class CMainCharacterStateStall : public CMainCharacterState {
 public:
  CMainCharacterStateStall();
  ~CMainCharacterStateStall() override;
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// The out-of-fuel loop and the stall alarm: silent under cutscene bars or while held.
  void UpdateAlarmSound();

  float m_fRestartTime = 0.0f;
  int m_boReleaseStall = 0;
  int m_boAlarmSoundsActive = 0;
  int m_nCountdownSoundStep = 0;
  int m_bBubbles = 0;
  float m_fBubbleTime = 0.0f;
  float m_fBubbleDuration = 0.0f;
  CFRenderParms* m_pxPlaneStallRenderParms = nullptr;
  CFRenderParms* m_pxPreservedPlaneRenderParms = nullptr;
};
