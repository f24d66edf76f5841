/*
 * Runs the character on the ground. Input tests for jumping, sprinting and attacking, while Update
 * drives the movement, the fall test, the idle animations and the drop over a ledge. The drop is
 * spread over several updates: one finds the ledge, turns movement off and starts an overlay, and
 * a later one passes the stored ledge to the Grab state once that overlay has ended. The stored
 * ledge is a file static, so all instances of this state share it.
 */
#include "CMainCharacterStateMove.h"

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

static const int kIdleOverlays[3] = {EPSEOVERLAY_ANIM_ID_IDLE1, EPSEOVERLAY_ANIM_ID_IDLE2, EPSEOVERLAY_ANIM_ID_IDLE3};
static const int kIdleStartAttempts = 3;
// The ledge found by the last drop test, read when the drop's overlay has played, and the overlays of
// a drop to a one-handed hang and to a two-handed one.
static TLEDGEDROPDATA gs_xLedgeDropData;
static const int gs_aeLedgeDropAnimations[2] = {EPSEOVERLAY_ANIM_ID_LEDGEDROP_1_HAND, EPSEOVERLAY_ANIM_ID_LEDGEDROP_2_HAND};

static bool ValidOverlay(int id) { return id >= 0 && id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; }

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
  // Copied before JumpTest and SprintTest, so the attack tests below see the buttons as they were
  // on entry, whatever those calls do to the flags.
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
  // Relies on the order of the enum: whatever lies from walking to sprinting counts as movement
  // for the music.
  if (move >= EPROPCHARACTERMOVESTATE_WALKING && move <= EPROPCHARACTERMOVESTATE_SPRINTING && g_globalData.m_pxMusicHandler)
    g_globalData.m_pxMusicHandler->InformOfMovement();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (OnFootLevel()) {
    if (move == EPROPCHARACTERMOVESTATE_STANDING && !m_boPlayingIdleAnim) {
      m_nIdleTimer += CFSystem::deltaTSeconds;
      if (m_nIdleTimer > MOVE_STATE_IDLE_TIME) {
        // One idle is picked and asked for up to three times, until it shows as active. If it
        // never does, the flag is still set, and the test further down finds no idle overlay
        // running, clears the flag and starts the eight seconds again.
        const int id = kIdleOverlays[bmVanillaRand() % 3];
        if (anims)
          for (int i = 0; i < kIdleStartAttempts; ++i) {
            anims->OverlaySingleAnim(id, 0.25f, 0.2f, 0);
            if (anims->m_boaOverlayActive[id]) break;
          }
        m_boPlayingIdleAnim = 1;
      }
    }
    // This zero is also the signal that ends a running idle. The timer stands above 8 while the
    // idle plays, so the test below sees a value under 8 only after the character has moved.
    if (move != EPROPCHARACTERMOVESTATE_STANDING) m_nIdleTimer = 0.0f;
    if (m_boPlayingIdleAnim) {
      if (m_nIdleTimer < MOVE_STATE_IDLE_TIME) {
        StopIdleAnims();
      } else if (!anims || (!anims->m_boaOverlayActive[kIdleOverlays[0]] && !anims->m_boaOverlayActive[kIdleOverlays[1]] &&
                            !anims->m_boaOverlayActive[kIdleOverlays[2]])) {
        // The idle has played out by itself; the next one needs another full eight seconds of
        // standing.
        m_boPlayingIdleAnim = 0;
        m_nIdleTimer = 0.0f;
      }
    }
  }
  // The ledge drop: walking to an edge turns the character to the wall below it; once the drop's
  // overlay has played it hangs there.
  m_boCanDropOff = move == EPROPCHARACTERMOVESTATE_WALKING;
  if (m_boNeedToDropOff) {
    // Holds here while the drop's overlay is active. With no animation system or no valid overlay
    // the character goes straight to hanging.
    if (anims && ValidOverlay(m_eDropAnimation) && anims->m_boaOverlayActive[m_eDropAnimation]) return;
    m_stateSystem->ChangeToState(&c->m_xStates.xGrab);
    c->m_xStates.xGrab.TakeLedge(gs_xLedgeDropData.vEdgePosition, gs_xLedgeDropData.vWallNormal,
                                 gs_xLedgeDropData.vVerticalSurfaceNormal, gs_xLedgeDropData.un32LedgeGrabType);
    m_boNeedToDropOff = 0;
    c->m_uCommonControlFlags |= COMMONCONTROL_boEnableMovement;
    return;
  }
  // The ledge check comes last, so the shared record is handed out for writing only when the
  // character walks on the ground and ledges are allowed. A pending drop has already returned
  // above, which keeps its record unchanged while the overlay plays.
  if (!c->AllowLedgeSystem() || !m_boCanDropOff || !c->OnGround(nullptr, nullptr) || !c->CheckForLedgeDrop(&gs_xLedgeDropData))
    return;
  // Only a grab-only ledge gets the one-handed overlay; other types get the two-handed one.
  m_eDropAnimation = gs_aeLedgeDropAnimations[gs_xLedgeDropData.un32LedgeGrabType == ELEDGEGRABTYPE_GRABONLY ? 0 : 1];
  if (anims) anims->OverlaySingleAnim(m_eDropAnimation, 0.25f, 0.0f, 0);
  if (CFTransform* next = c->nextTransform) {
    // Turns the character along the wall normal and puts it on the edge at once, before the
    // overlay has played.
    bmVanillaDirectionToQuat(next->orientation, gs_xLedgeDropData.vWallNormal, bYAxisVector);
    next->flags.dirtyTransform = 1;
    for (int k = 0; k < 4; ++k) next->position[k] = gs_xLedgeDropData.vEdgePosition[k];
    next->flags.dirtyTransform = 1;
  }
  m_boNeedToDropOff = 1;
  // Movement stays off until the hand-over above turns it on again, so that walking cannot carry
  // the character away from the edge.
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
}
