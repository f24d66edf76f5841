// STAND-IN until the character's trigger-box callback lands (see the header).
#include "OperatorBoxStandIns.h"

#include "CPropMainCharacter.h"
#include "Game/ScriptCallLogStandIns.h"
#include "Props/CPropObjectMover.h"

int MainCharacterOperatorBoxReport(CPropMainCharacter* i_pxCharacter, CPropObjectMover* i_pxObjectMover,
                                   CFWorldNodeRefPoint* i_pxActivationPoint) {
  // Logged before any test, so refused reports appear in the log too.
  g_scriptCallLog.Add("InTriggerBoxCallback(operator, %08X)", ScriptLogNode(i_pxObjectMover));
  CPropMainCharacter* c = i_pxCharacter;
  CPropObjectMover* mover = i_pxObjectMover;
  // The null tests come first because the rest of the line reads through the character.
  if (!c || !mover || !(c->m_xControlData.m_uFlags & CONTROL_boAttack2) || !c->m_xStates.xMove.IsActive()) return 0;
  if (mover->m_boLock || mover->AreAllControlObjectsLocked() || !mover->nodeFlags.enabled) return 0;
  const int type = PropEnumValue(mover->GetObjectType());
  if (!(c->m_nMoveFlags & MOVE_bOperateMachine) || type == EPSEOBJECT_TYPE_HIT || type == EPSEOBJECT_TYPE_NOOF_ENTRIES)
    return 0;
  // The mover and activation point are handed over before the change is requested, so the Operate
  // state has them by the time it is entered.
  c->m_xStates.xOperate.SetupOperatorData(mover, i_pxActivationPoint);
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xOperate);
  return 1;
}
