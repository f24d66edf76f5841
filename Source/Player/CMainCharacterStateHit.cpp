/*
 * Takes control away from the character for a short stagger and then hands it to the Move or Jump
 * state. GainFocus turns movement off and sluggish handling on, starts the pose, sound and rumble
 * and sends a zero input velocity. Update does no more than watch the state timer and the ground
 * test. LoseFocus sets the two control flags the other way and blends the pose out, so a flag
 * added on entry needs its counterpart there.
 */
#include "CMainCharacterStateHit.h"

#include "CPropMainCharacter.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bKernel/crc.h"
#include "feCore/CFTransform.h"

// The hit pose's blends (seconds).
static const float kPoseBlendIn = 0.1f, kPoseBlendOut = 0.2f;
// The impact sounds, by the character that was hit.
static const char* const kQuillfinImpactSound = "s_qf_impact.wav";
static const char* const kTobbleImpactSound = "s_impact.wav";
static const unsigned char kImpactVolume = 255;
static const float kImpactMinRange = 300.0f, kImpactMaxRange = 3000.0f;
static const float kRumblePower = 1.0f, kRumbleDuration = 0.5f;
// How long the stagger lasts (sixtieths in the state): on the ground, and at most.
static const float kGroundStagger60ths = 5.0f, kLongestStagger60ths = 25.0f;

void CMainCharacterStateHit::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (!anims) return;
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
  c->m_uCommonControlFlags |= COMMONCONTROL_boSluggish;
  anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, kPoseBlendIn, kPoseBlendOut, 0);
  const char* sound = nullptr;
  switch (c->ControlType()) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN: sound = kQuillfinImpactSound; break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE: sound = kTobbleImpactSound; break;
    default: break;  // the other characters make no sound when hit
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // The sound plays at the character's position, so it needs a transform as well as a level with a
  // sound manager. The rumble and the stop below happen with or without it.
  if (sound && level && level->m_pxSFXManager && c->transform)
    level->m_pxSFXManager->PlaySound(bkStringCRC(sound, 0), kImpactVolume, c->transform->position, 0, kImpactMinRange,
                                     kImpactMaxRange);
  c->AddRumble(kRumblePower, kRumbleDuration, 0.0f, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);
  if (c->character) {
    const float stop[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    c->Character_SetInputVelocity(stop, 0);
  }
}

void CMainCharacterStateHit::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  if (c->m_eCurrentGameType == EPSEGAMETYPE_2_5D_PLATFORM) c->Update2_5D(1);
  const float t = m_stateSystem->m_timeInCurrentState60ths;
  const bool onGround = c->OnGround(nullptr, nullptr) != 0;
  // A character on the ground leaves once the timer passes 5; one that lands at 12 leaves on that
  // update. In the air it waits until the timer passes 25.
  if (!((onGround && t > kGroundStagger60ths) || t > kLongestStagger60ths)) return;
  if (onGround) {
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
  } else {
    // Falling, as the fall test sends a character off a ledge.
    c->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
    // The passing data has to be set before this call: the Jump state's GainFocus reads it to show
    // the fall instead of applying a jump.
    m_stateSystem->ChangeToState(&c->m_xStates.xJump);
  }
}

void CMainCharacterStateHit::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  // Movement is switched on outright, not put back to what it was before the hit.
  c->m_uCommonControlFlags |= COMMONCONTROL_boEnableMovement;
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boSluggish;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_HITPOSE, kPoseBlendOut);
}
