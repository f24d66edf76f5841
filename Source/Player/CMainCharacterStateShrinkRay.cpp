/*
 * Keeps the character fixed and invulnerable at the shrink ray while button presses fill a charge.
 * Input adds the worth of each press, Update lets that worth fade, limits the total and raises
 * m_boFireLaserNow once the charge is full. GainFocus sets up the hold, the overlay and the HUD
 * items, and LoseFocus takes them down and puts the character back into the world.
 */
#include "CMainCharacterStateShrinkRay.h"

#include <string.h>

#include "CPropMainCharacter.h"
#include "Enemies/CPropRoofTopShrinkRay.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Props/CPropCharacterAnimSystem.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

// A full charge, and what a press can add at most.
static const float kFullCharge = 8.0f, kChargeStep = 1.0f;
static const float kAnimBlend = 0.2f;
// Invulnerable while mounted (the collision taken away), and for a moment as it leaves.
static const float kMountedInvulnerability = 60.0f, kLeavingInvulnerability = 0.01f;
// The body is held still while mounted.
static const unsigned int kHeldBodyFlag = 0x100u;
static const char* const kMountedAnim = "rocketbreathe";
static const char* const kChargePrompt = "SHRINKRAY_BASH_TO_CHARGE";

static void HoldBody(CPropMainCharacter* c, int i_boHold) {
  // The flag goes in as the mask as well, so the body's other flags stay as they are.
  if (_TBBody* body = c->Body()) bcBodySetFlags(body, kHeldBodyFlag, i_boHold ? kHeldBodyFlag : 0);
}

static void ShowCharge(int i_boShow) {
  for (int item : {EPSEGAME_VARIABLE_LEVEL_8_SHRINKIFIER, EPSEGAME_VARIABLE_LEVEL_8_SHRINKIFIER_INFO}) {
    if (i_boShow)
      g_globalData.ShowHUD(item);
    else
      g_globalData.HideHUD(item, 0);
  }
}

void CMainCharacterStateShrinkRay::GainFocus() {
  CMainCharacterState::GainFocus();
  m_pPlayer = g_globalData.m_axMainCharacters[0];
  m_fValueToAdd = kChargeStep;
  m_fValueTotal = 0.0f;
  m_fChargedFactor = 0.0f;
  m_boFireLaserNow = 0;
  m_nChargeStringCRC = bkStringCRC(kChargePrompt, 0);
  CPropMainCharacter* c = MainCharacter();
  c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    anims->StopAllOverlayAnims(kAnimBlend);
    anims->OverlaySingleCustomAnim(bkStringLwrCRC(kMountedAnim, 0), kAnimBlend, kAnimBlend, -1);
  }
  c->StopSimulationMovement();
  c->ClearMessages();
  HoldBody(c, 1);
  c->SetInvulernability(kMountedInvulnerability, 0, 1);
  ShowCharge(1);
}

void CMainCharacterStateShrinkRay::Input() {
  const _TBIInputChannel* charge = MainCharacter()->InputChannel(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL);
  if (!charge || charge->edge != 2) return;
  // A press is worth 1 minus the seconds since the last one: after 0.25 seconds it adds 0.75,
  // after a full second nothing.
  m_fValueTotal += m_fValueToAdd;
  m_fValueToAdd = kChargeStep;
}

void CMainCharacterStateShrinkRay::Update() {
  m_fValueToAdd -= CFSystem::deltaTSeconds;
  if (m_fValueToAdd < 0.0f) m_fValueToAdd = 0.0f;
  // The test is strict and a press adds at most 1, so eight presses cannot fill the charge; it
  // takes nine or more.
  if (m_fValueTotal > kFullCharge) {
    MainCharacter()->SetInvulernability(kMountedInvulnerability, 0, 1);
    m_fValueTotal = kFullCharge;
    m_boFireLaserNow = 1;
    ShowCharge(0);
  }
  m_fChargedFactor = m_fValueTotal / kFullCharge;
}

void CMainCharacterStateShrinkRay::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  // Hidden here as well, since the state may be left before the charge is full.
  ShowCharge(0);
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) anims->StopAllOverlayAnims(kAnimBlend);
  HoldBody(c, 0);
  c->SetInvulernability(kLeavingInvulnerability, 0, 0);
  c->SetCollisionRemoved(0);
  if (c->object) c->ExcludeFromSimulation(0);
  // The character's own groups, and only those excluded.
  c->collisionGroups = c->excludedCollisionGroups = MAIN_CHARACTER_COLLISION_GROUPS;
  // Has to follow the assignment above, so that the collision nodes are updated from the restored
  // groups.
  c->UpdateCollisionNodeGroups();
  // m_vRestorePosition must be filled before the state is left, as both the teleport and the copy
  // below read it.
  c->TeleportToPoint(m_vRestorePosition, nullptr, nullptr);
  if (c->transform) memcpy(c->transform->position, m_vRestorePosition, sizeof m_vRestorePosition);
}
