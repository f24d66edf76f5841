/*
 * Carries the character through the air, from the jump or the start of a fall to landing, a ledge
 * or death. GainFocus reads the state system's passing data to tell a fall from a jump, Input
 * turns buttons into a double jump or an air attack, and Update steers, tests for the ways out and
 * scales the body's gravity to shape the arc. The single and double jump permissions stay on the
 * state object between visits, and Update gives them back on the ground. LoseFocus returns gravity
 * to normal.
 */
#include "CMainCharacterStateJump.h"

#include <string.h>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "feCore/CFMovingTransform.h"

// The same bit as GRAB_BODY_HOLD_FLAG. While the body carries it, Update stops after the common
// movement, with no landing, death, gravity or ledge tests.
static const unsigned int kBodyFlagSkipAirborne = 0x100;
// The height above the character at which the ledge catch looks for a wall.
static const float kLedgeCatchHeight = 100.0f;

static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

void CMainCharacterStateJump::GainFocus() {
  CMainCharacterState::GainFocus();
  if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->InformOfMovement();
  CPropMainCharacter* c = MainCharacter();
  m_boFalling = 0;
  m_boCanAttack = 1;
  // Assigned, not or-ed, so flags left by the previous state, such as the sluggish one, are
  // dropped.
  c->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement | COMMONCONTROL_boEnableSlowing;
  CMainCharacterStateSystem* system = System(m_stateSystem);
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    anims->StopAllOverlayAnims(0.2f, EPSEOVERLAY_ANIM_ID_NOARMS);
    for (int id : {EPSEOVERLAY_ANIM_ID_JUMP_START, EPSEOVERLAY_ANIM_ID_JUMP_START2, EPSEOVERLAY_ANIM_ID_JUMP_FALL})
      anims->StopOverlayAnim(id, 0.0f);
    // A spent single jump also counts as a fall: entering again before a landing shows the fall
    // overlay and applies no jump.
    if (((unsigned int)system->m_nPassingData & MAIN_CHARACTER_PASS_JUMP_FALLING) || !m_boCanSingleJump) {
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_JUMP_FALL, 0.2f, 0.2f, 0);
    } else {
      c->ApplyJump(c->m_xControlProfile.m_fJumpStrength * 60.0f);
      m_boCanSingleJump = 0;
      // If the first start overlay still reads as active after the stop above, the second one is
      // used in its place.
      const int start = anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_JUMP_START] ? EPSEOVERLAY_ANIM_ID_JUMP_START2
                                                                                 : EPSEOVERLAY_ANIM_ID_JUMP_START;
      anims->OverlaySingleAnim(start, 0.2f, 0.2f, 0);
      anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONBLENDOUT, EPSEOVERLAY_ANIM_ID_JUMP_FALL, start, 0.2f, 0.2f);
    }
  }
  // Cleared once read, so that an entry which passes nothing is not taken for a fall.
  system->m_nPassingData = 0;
}

void CMainCharacterStateJump::Input() {
  CMainCharacterState::Input();
  CPropMainCharacter* c = MainCharacter();
  CStates& states = c->m_xStates;
  // Only the double jump permission is tested, not how the character left the ground, so walking
  // off an edge leaves one jump to use in the air.
  if (m_boCanDoubleJump && (c->m_xControlData.m_uFlags & CONTROL_boJump)) {
    c->ApplyJump(c->m_xControlProfile.m_fDoubleJumpStrength * 60.0f);
    if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
      for (int id : {EPSEOVERLAY_ANIM_ID_JUMP_START, EPSEOVERLAY_ANIM_ID_JUMP_START2, EPSEOVERLAY_ANIM_ID_JUMP_FALL})
        anims->StopOverlayAnim(id, 0.2f);
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START, 0.4f, 0.2f, 0);
      anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONBLENDOUT, EPSEOVERLAY_ANIM_ID_JUMP_FALL,
                                    EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START, 0.2f, 0.2f);
    }
    // Rising again: Update goes back to the up thrust, and the death test waits until the velocity
    // turns down once more.
    m_boFalling = 0;
    m_boCanDoubleJump = 0;
  }
  const unsigned int flags = c->m_xControlData.m_uFlags;
  const EPSEMainCharacterControlType type = c->ControlType();
  // This button comes first. While it is hit the other attacks are not looked at, even if the
  // bounce itself is refused.
  if (flags & CONTROL_boAttack3Hit) {
    if (!c->OnGround(nullptr, nullptr) && c->m_eCurrentGameType != EPSEGAMETYPE_2_5D_PLATFORM &&
        (c->m_nMoveFlags & MOVE_bButtBounce))
      m_stateSystem->ChangeToState(&states.xButtBounce);
  } else if (flags & CONTROL_boAttack1) {
    if (type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN) m_stateSystem->ChangeToState(&states.xStretchArms);
    if (type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE) m_stateSystem->ChangeToState(&states.xPuff);
  } else if ((flags & CONTROL_boAttack2Hit) && (c->m_nMoveFlags & MOVE_bSpinAttack)) {
    m_stateSystem->ChangeToState(&states.xAttack);
  }
}

void CMainCharacterStateJump::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  c->CommonMovement();
  _TBBody* body = c->Body();
  if (body && (body->flags & kBodyFlagSkipAirborne)) return;
  if (c->OnGround(nullptr, nullptr)) {
    m_boCanSingleJump = 1;
    m_boCanDoubleJump = 1;
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    c->PlayLandSound();
    c->AddImpactLeafSphere(PLAYER_LEAVES_LAND_LIFETIME, EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT);
  }
  CMainCharacterStateSystem* system = System(m_stateSystem);
  // The timer counts from entering the state, so the rise is included: 360 sixtieths are six
  // seconds in the air, not six seconds of falling.
  if (m_boFalling && system->m_timeInCurrentState60ths > JUMP_STATE_DEATH_FALL_TIME60THS && !c->m_boDebug2_5DSpline) {
    system->m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
    m_stateSystem->ChangeToState(&c->m_xStates.xDeath);
    return;
  }
  // Zero velocity, the top of the arc, already counts as falling. After that only a double jump or
  // a new entry clears the flag, so an upward push from elsewhere does not bring back the up
  // thrust.
  if (!m_boFalling && body && !(body->velocity[1] > 0.0f)) m_boFalling = 1;
  if (body && body->simulation) {
    // The thrust is an acceleration added to gravity, expressed as a multiplier of it. With
    // gravity -10, a unit distance of 1 and a thrust of -5, (-5 - 10) / -10 gives 1.5, a pull half
    // as strong again; a thrust of 5 gives 0.5.
    const float thrust = m_boFalling ? c->m_xControlProfile.m_fJumpDownThrust : c->m_xControlProfile.m_fJumpUpThrust;
    const _TBSimulation* sim = body->simulation;
    // A simulation without gravity leaves the multiplier as it is.
    if (sim->gravity[1] != 0.0f) body->gravityMultiplier = (thrust * sim->unitDistanceInWorldScale + sim->gravity[1]) / sim->gravity[1];
  }
  // The ledge catch: falling past a wall top it can hang from, the character grabs it.
  if (!c->AllowLedgeSystem() || !c->movingTransform) return;
  TLEDGEGRABDATA ledge;
  // Zeroed so that the fields not filled in below reach the ledge test as 0.
  memset(&ledge, 0, sizeof ledge);
  ledge.fHeightOffset = kLedgeCatchHeight;
  memcpy(ledge.vTestPosition, c->movingTransform->position, sizeof ledge.vTestPosition);
  memcpy(ledge.qTestOrientation, c->movingTransform->orientation, sizeof ledge.qTestOrientation);
  if (!c->CheckForLedgeGrab(&ledge)) return;
  m_stateSystem->ChangeToState(&c->m_xStates.xGrab);
  c->m_xStates.xGrab.TakeLedge(ledge.vEdgePosition, ledge.vWallNormal, ledge.vVerticalSurfaceNormal, ledge.un32LedgeGrabType);
}

void CMainCharacterStateJump::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    for (int id : {EPSEOVERLAY_ANIM_ID_JUMP_START, EPSEOVERLAY_ANIM_ID_JUMP_START2, EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START,
                   EPSEOVERLAY_ANIM_ID_JUMP_FALL})
      anims->StopOverlayAnim(id, 0.1f);
    // The chain is switched off too; otherwise the start overlay blending out could bring up the
    // fall overlay in the next state.
    anims->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
  }
  // The multiplier is stored on the body, so without this the next state would go on with the
  // gravity of the last thrust.
  if (_TBBody* body = c->Body()) body->gravityMultiplier = 1.0f;
}
