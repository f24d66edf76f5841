/*
 * Gives a state access to its character: the machine keeps the pointer, and MainCharacter() casts
 * the state's m_stateSystem unchecked to reach it.
 */
#include "CMainCharacterStateSystem.h"

#include "CMainCharacterState.h"

CMainCharacterState::~CMainCharacterState() {}

CPropMainCharacter* CMainCharacterState::MainCharacter() const {
  return static_cast<CMainCharacterStateSystem*>(m_stateSystem)->m_pxMainCharacter;
}

CMainCharacterStateSystem::CMainCharacterStateSystem(CPropMainCharacter* i_pxMainCharacter)
    : m_nPassingData(0), m_pxMainCharacter(i_pxMainCharacter) {
  Init("MainCharacter", i_pxMainCharacter);
}
