/*
 * Runs a teleport in two steps around the screen fade. TeleportFadePlayer stores the target,
 * camera and fade time before it raises the character's start flag, and GainFocus begins the
 * fade-out. Update waits for the fade-out to end, moves the character, cuts the camera and starts
 * the fade-in, then waits for m_boFadeComplete and changes to the state that suits the control
 * type. ScreenFadeCallback reports on the fade-in and works through player one's state.
 */
#include "CMainCharacterStateTeleport.h"

#include "CPropMainCharacter.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGlobalData.h"
#include "bCollision/body.h"
#include "qexp_TeleportFadePlayer.h"

// A year of seconds: invulnerable for the whole teleport.
static const float kTeleportInvulnerability = 31536000.0f;
static const float kFadeInSeconds = 0.2f;
static const float kCameraCutTime = 1.0f;

static bool PlatformLevel() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level && level->m_eGameType == EPSEGAMETYPE_PLATFORM;
}

static void HoldBody(CPropMainCharacter* c, int i_boHold) {
  // Only the hold bit is in the mask, so 0 as the value clears it and leaves the body's other
  // flags out of the call.
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, TELEPORT_BODY_HOLD_FLAG, i_boHold ? TELEPORT_BODY_HOLD_FLAG : 0);
}

void CMainCharacterStateTeleport::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
  if (PlatformLevel()) {
    c->SetInvulernability(kTeleportInvulnerability, 0, 0);
    c->HoldPlayer(1);
  }
  g_globalData.EnablePadRemovalChecking(0);
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade)
    fade->StartFade(EFADETYPE_FADEOUT, m_fTeleportFadeTime, nullptr, nullptr, 0, 0);
  // Sends Update into its fade-out branch first, so an m_boFadeComplete left at 1 by an earlier
  // teleport has no effect before Update sets it anew.
  m_boFadeDown = 1;
  c->ClearMessages();
}

/// Whether the screen fade has reached its end.
static bool FadeDone(const CGameMode_ScreenFade* fade) {
  // m_fFade is 1 when faded out and 0 when clear: a fade-out at 0.6 is still running. Other fade
  // types count as done, so waiting on them ends at once.
  switch (fade->m_eFadeType) {
    case EFADETYPE_FADEOUT: return fade->m_fFade >= 1.0f;
    case EFADETYPE_FADEIN: return fade->m_fFade <= 0.0f;
    default: return true;
  }
}

void CMainCharacterStateTeleport::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  if (m_boFadeDown) {
    if (!fade) return;
    c->CommonMovement();
    if (!FadeDone(fade)) return;
    // Placed after the wait, so the jump and the camera cut happen while the screen is covered.
    if (m_pxTeleportNode) c->TeleportToNode(m_pxTeleportNode, true, false);
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (m_pxTeleportCam && level && level->m_pxCameraManager)
      level->m_pxCameraManager->SwitchToCamera(m_pxTeleportCam, EPSESWITCH_CAM_TYPE_CUT, (EPSEBlendMethod)0,
                                               kCameraCutTime, 0, 0, 0, 0, 0);
    // With a countdown, control waits for the fade-in to complete.
    m_boFadeComplete = m_boHasCountdown ? 0 : 1;
    fade->StartFade(EFADETYPE_PACKAGEDELAYED_FADEIN, kFadeInSeconds, ScreenFadeCallback, nullptr, 0, 0);
    m_boFadeDown = 0;
    // The body stays held until ScreenFadeCallback hears that the packages are loaded.
    if (PlatformLevel()) HoldBody(c, 1);
  } else if (m_boFadeComplete) {
    if (m_boHasCountdown && g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->Activate321Go(nullptr, nullptr);
    const EPSEMainCharacterControlType type = c->ControlType();
    // Control types 0 to 2 share the Move state; the giant has a state of its own.
    if ((int)type >= 0 && (int)type <= 2)
      m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    else if (type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL)
      m_stateSystem->ChangeToState(&c->m_xStates.xGiantNimbrel);
  }
}

void CMainCharacterStateTeleport::ScreenFadeCallback(EScreenFadeReason i_eReason, void*) {
  CPropMainCharacter* c = g_globalData.m_axMainCharacters[0];
  if (!c) return;
  CMainCharacterStateTeleport& teleport = c->m_xStates.xTeleport;
  if (i_eReason == ESCREENFADEREASON_COMPLETED) {
    teleport.m_boFadeComplete = 1;
    // Restored here and not in LoseFocus: without a countdown the state is left before the fade-in
    // ends, and the checks GainFocus turned off stay off until then.
    g_globalData.EnablePadRemovalChecking(1);
  } else if (i_eReason == ESCREENFADEREASON_PACKAGES_LOADED && PlatformLevel()) {
    HoldBody(c, 0);
    teleport.m_boFadeDown = 0;
  }
}

void CMainCharacterStateTeleport::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  if (PlatformLevel()) {
    c->SetInvulernability(0.0f, 0, 0);
    c->HoldPlayer(0);
  }
  m_pxTeleportCam = nullptr;
}

void TeleportFadePlayer(CFFunctionActionParms* parms) {
  CFTeleportFadePlayer* b = static_cast<CFTeleportFadePlayer*>(parms);
  CPropMainCharacter* c = g_globalData.m_axMainCharacters[0];
  if (!c) return;
  CMainCharacterStateTeleport& teleport = c->m_xStates.xTeleport;
  teleport.m_pxTeleportNode = b->targetPoint.Node();
  teleport.m_boHasCountdown = b->countdownStart;
  teleport.m_fTeleportFadeTime = b->fadeTime;
  CFWorldNode* camera = b->optionalCamera.Node();
  // Null when no camera is given or the node is not a camera; Update then makes no cut.
  teleport.m_pxTeleportCam = camera ? dynamic_cast<CCameraBaseNode*>(camera) : nullptr;
  c->m_boStartTeleport = 1;
}
