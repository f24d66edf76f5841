// STAND-IN until the game types land: the first frame after the load takes the level's game type and
// requests the Move state (the state system waits that frame); the death state records its entries.
// Replaced by the game types' own set-up and the death state's files.
#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/ScriptCallLogStandIns.h"

int CPropMainCharacter::CheckCurrentGameType() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  if (m_eCurrentGameType == (EPSEGameType)level->m_eGameType) return 1;
  m_eCurrentGameType = (EPSEGameType)level->m_eGameType;
  m_xStateSystem.ChangeToState(&m_xStates.xMove);
  return 0;
}

void CMainCharacterStateDeath::GainFocus() {
  g_scriptCallLog.Add("CMainCharacterStateDeath::GainFocus(%08X)",
                      (unsigned int)static_cast<CMainCharacterStateSystem*>(m_stateSystem)->m_nPassingData);
}
