#include "CMainCharacterStateMove.h"

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"

static const int kIdleOverlays[3] = {EPSEOVERLAY_ANIM_ID_IDLE1, EPSEOVERLAY_ANIM_ID_IDLE2, EPSEOVERLAY_ANIM_ID_IDLE3};
static const int kIdleStartAttempts = 3;

/// Idle animations play only in the on-foot game types.
static bool OnFootLevel() {
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level && (level->m_eGameType == EPSEGAMETYPE_PLATFORM || level->m_eGameType == EPSEGAMETYPE_2_5D_PLATFORM);
}

void CMainCharacterStateMove::GainFocus() {
  CMainCharacterState::GainFocus();
  m_eMovementSubstate = EMOVEMENTSUBSTATE_STANDING;
  m_boPlayingIdleAnim = 0;
  m_nIdleTimer = 0.0f;
  MainCharacter()->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement | COMMONCONTROL_boEnableSlowing;
}

void CMainCharacterStateMove::LoseFocus() {
  CMainCharacterState::LoseFocus();
  StopIdleAnims();
}

void CMainCharacterStateMove::StopIdleAnims() {
  if (!OnFootLevel()) return;
  if (CPropCharacterAnimSystem* anims = MainCharacter()->m_pxCharacterAnimSystem)
    for (int id : kIdleOverlays) anims->StopOverlayAnim(id, 0.0f);
  m_boPlayingIdleAnim = 0;
}

void CMainCharacterStateMove::Input() {
  CMainCharacterState::Input();
  CPropMainCharacter* c = MainCharacter();
  CStates& states = c->m_xStates;
  const unsigned int flags = c->m_xControlData.m_uFlags;
  c->JumpTest();
  c->SprintTest();
  const EPSEMainCharacterControlType type = c->ControlType();
  const unsigned int attack =
      type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL ? CONTROL_boAttack2Hit : CONTROL_boAttack2Down;
  if ((flags & attack) && (c->m_nMoveFlags & MOVE_bSpinAttack)) m_stateSystem->ChangeToState(&states.xAttack);
  if ((flags & CONTROL_boAttack3Hit) && !c->OnGround(nullptr, nullptr) && (c->m_nMoveFlags & MOVE_bButtBounce) &&
      c->m_eCurrentGameType != EPSEGAMETYPE_2_5D_PLATFORM)
    m_stateSystem->ChangeToState(&states.xButtBounce);
  if (flags & CONTROL_boAttack1Down) {
    if (type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN) m_stateSystem->ChangeToState(&states.xStretchArms);
    if (type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE) m_stateSystem->ChangeToState(&states.xPuff);
  }
}

void CMainCharacterStateMove::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  c->CommonMovement();
  c->FallTest(0);
  const int move = c->m_eMoveState;
  if (move >= EPROPCHARACTERMOVESTATE_WALKING && move <= EPROPCHARACTERMOVESTATE_SPRINTING && g_globalData.m_pxMusicHandler)
    g_globalData.m_pxMusicHandler->InformOfMovement();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (OnFootLevel()) {
    if (move == EPROPCHARACTERMOVESTATE_STANDING && !m_boPlayingIdleAnim) {
      m_nIdleTimer += CFSystem::deltaTSeconds;
      if (m_nIdleTimer > MOVE_STATE_IDLE_TIME) {
        const int id = kIdleOverlays[bmVanillaRand() % 3];
        if (anims)
          for (int i = 0; i < kIdleStartAttempts; ++i) {
            anims->OverlaySingleAnim(id, 0.25f, 0.2f, 0);
            if (anims->m_boaOverlayActive[id]) break;
          }
        m_boPlayingIdleAnim = 1;
      }
    }
    if (move != EPROPCHARACTERMOVESTATE_STANDING) m_nIdleTimer = 0.0f;
    if (m_boPlayingIdleAnim) {
      if (m_nIdleTimer < MOVE_STATE_IDLE_TIME) {
        StopIdleAnims();
      } else if (!anims || (!anims->m_boaOverlayActive[kIdleOverlays[0]] && !anims->m_boaOverlayActive[kIdleOverlays[1]] &&
                            !anims->m_boaOverlayActive[kIdleOverlays[2]])) {
        m_boPlayingIdleAnim = 0;
        m_nIdleTimer = 0.0f;
      }
    }
  }
  // The ledge drop: only the walking check runs until the ledge system is on.
  m_boCanDropOff = move == EPROPCHARACTERMOVESTATE_WALKING;
}
