// The spline-following character's script actions and condition, and the flying levels' hold on the
// main character.
#include "CPropSplineBunletNPC.h"
#include "CRefPointSplineTrigger.h"
#include "CSplineManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_BunletJumpEnd.h"
#include "qexp_BunletJumpStart.h"
#include "qexp_EnableBunlet.h"
#include "qexp_HoldBunlet.h"
#include "qexp_HoldCharacter.h"
#include "qexp_IsBunletCatchable.h"

// Script handlers that switch, hold and jump a spline-following character, ask whether it can be
// caught, and hold the main character. The type test is the dynamic_cast alone, with no class id,
// and a failed lookup makes an action do nothing and the condition answer 0. A jump spans two
// actions: the start enters the jump state and stops the spline manager, the end returns to the
// move state.
static CPropSplineBunletNPC* Bunlet(const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<CPropSplineBunletNPC*>(node) : nullptr;
}

void EnableBunlet(CFFunctionActionParms* parms) {
  CFEnableBunlet* b = static_cast<CFEnableBunlet*>(parms);
  CFWorldNode* trigger = b->splineTrigger.Node();
  if (CPropSplineBunletNPC* bunlet = Bunlet(b->bunlet))
    bunlet->EnableBunlet(b->enable, trigger ? dynamic_cast<CRefPointSplineTrigger*>(trigger) : nullptr);
}

void HoldBunlet(CFFunctionActionParms* parms) {
  CFHoldBunlet* b = static_cast<CFHoldBunlet*>(parms);
  if (CPropSplineBunletNPC* bunlet = Bunlet(b->bunlet)) bunlet->HoldBunlet(b->hold);
}

void BunletJumpStart(CFFunctionActionParms* parms) {
  CFBunletJumpStart* b = static_cast<CFBunletJumpStart*>(parms);
  CPropSplineBunletNPC* bunlet = Bunlet(b->bunlet);
  if (!bunlet) return;
  bunlet->m_xStateSystem.ChangeToState(&bunlet->m_xStates.xJump);
  // BunletJumpEnd only changes the state and sets no speed itself.
  if (bunlet->m_pxSplineManager) bunlet->m_pxSplineManager->SetSpeed(0.0f);
  bunlet->m_xStates.xJump.SetupJumpData(fCurrentActionNode, b->targetPosition.Node(), b->jumpTime);
}

void BunletJumpEnd(CFFunctionActionParms* parms) {
  if (CPropSplineBunletNPC* bunlet = Bunlet(static_cast<CFBunletJumpEnd*>(parms)->bunlet))
    bunlet->m_xStateSystem.ChangeToState(&bunlet->m_xStates.xMove);
}

void HoldCharacter(CFFunctionActionParms* parms) {
  CFHoldCharacter* b = static_cast<CFHoldCharacter*>(parms);
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || level->m_eGameType != EPSEGAMETYPE_FLYING) return;
  CFWorldNode* node = b->target.Node();
  // The script's sense is inverted: hold 1 calls EnableMovement(0), hold 0 calls
  // EnableMovement(1).
  if (CPropMainCharacter* character = node ? dynamic_cast<CPropMainCharacter*>(node) : nullptr)
    character->EnableMovement(!b->hold);
}

int IsBunletCatchable(CFFunctionActionParms* parms) {
  const CPropSplineBunletNPC* bunlet = Bunlet(static_cast<CFIsBunletCatchable*>(parms)->bunlet);
  // Both the class setting and the character's own flag must be on; the null tests come first
  // because && stops at the first failure.
  return bunlet && bunlet->m_pxEntityInfo && bunlet->m_pxEntityInfo->bunletSplineNPCPSD.catchable &&
         bunlet->m_boCatchable;
}
