// The Teleport state: the screen fades out, the character is moved to a target node (cutting to a given
// camera), the screen fades back in, the 3-2-1-Go countdown runs when asked for, and control returns.
// The script action "TeleportFadePlayer" arms it; the character's frame sees m_boStartTeleport.
#pragma once
#include "CMainCharacterState.h"
#include "Game/CGameMode_ScreenFade.h"

class CFWorldNode;
class CCameraBaseNode;

/// The character's body flag held while the level's packages load behind the fade.
#define TELEPORT_BODY_HOLD_FLAG 0x100u

class CMainCharacterStateTeleport : public CMainCharacterState {
 public:
  CMainCharacterStateTeleport() {}
  ~CMainCharacterStateTeleport() override {}
  void Update() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// The fade-in's callback, acting on player one: its completion hands control back, the loaded
  /// packages free the body.
  static void ScreenFadeCallback(EScreenFadeReason i_eReason, void* i_pContext);

  int m_boFadeDown = 0;
  int m_boOldDisableMovementState = 0;
  int m_boHasCountdown = 0;
  int m_boFadeComplete = 0;
  CFWorldNode* m_pxTeleportNode = nullptr;
  CCameraBaseNode* m_pxTeleportCam = nullptr;
  float m_fTeleportFadeTime = 1.0f;  // seconds
};
