// The giant robot's script actions, run from the action lists of its punch and stomp animations. Each
// acts only when the node running the list is a main character whose current state is the giant's.
#include "CPropMainCharacter.h"
#include "Game/ScriptTargets.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_CanEarlyOutCombo.h"
#include "qexp_EnableHitComboDamage.h"
#include "qexp_EnablePunch.h"
#include "qexp_EnableShockwave.h"
#include "qexp_HitComboCheck.h"

/// The giant state of the main character running the action list, or null.
static CMainCharacterStateGiantNimbrel* ActiveGiant() {
  CPropMainCharacter* c = GameNodeOfClass<CPropMainCharacter>(fCurrentActionNode, EFENTITYCLASSID_MAIN_CHARACTER);
  if (!c || c->m_xStateSystem.m_currentState != &c->m_xStates.xGiantNimbrel) return nullptr;
  return &c->m_xStates.xGiantNimbrel;
}

void EnablePunch(CFFunctionActionParms*) {}

void HitComboCheck(CFFunctionActionParms* parms) {
  if (CMainCharacterStateGiantNimbrel* giant = ActiveGiant()) giant->HitComboCheck(static_cast<CFHitComboCheck*>(parms)->start);
}

void EnableHitComboDamage(CFFunctionActionParms* parms) {
  if (CMainCharacterStateGiantNimbrel* giant = ActiveGiant())
    giant->StartComboDamage(static_cast<CFEnableHitComboDamage*>(parms)->enable);
}

void CanEarlyOutCombo(CFFunctionActionParms*) {
  if (CMainCharacterStateGiantNimbrel* giant = ActiveGiant()) giant->SetEarlyOutCombo();
}

void EnableShockwave(CFFunctionActionParms*) {
  if (CMainCharacterStateGiantNimbrel* giant = ActiveGiant()) giant->EnableShockwave();
}
