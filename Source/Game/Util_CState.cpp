/*
 * Links a state into its system and answers from the system's pointers, so a state stores no
 * active flag.
 */
#include "Util_CState.h"

#include "Util_CStateSystem.h"

void Util_CState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  m_name = name;
  m_stateSystem = stateSystem;
  if (stateSystem) stateSystem->AddEntry(this, 1);
}

int Util_CState::IsActive() { return m_stateSystem->m_currentState == this; }

void* Util_CState::GetParent() { return m_stateSystem->m_pParent; }
