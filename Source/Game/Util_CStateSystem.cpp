/*
 * Runs one current state and splits a change into a request and a later switch. ChangeToState only
 * fills m_nextState; until CheckForStateChange consumes it, Update and PostUpdate do nothing,
 * while input and rendering still reach the old state.
 */
#include "Util_CStateSystem.h"

#include "feCore/CFSystem.h"

Util_CStateSystem::Util_CStateSystem()
    : m_currentState(nullptr),
      m_prevState(nullptr),
      m_nextState(nullptr),
      m_pParent(nullptr),
      m_name(nullptr),
      m_timeInCurrentState60ths(0.0f),
      m_timeInPrevState(0.0f) {}

// Emptying the list here without deleting matters because the base destructor runs next and would
// delete any state still linked.
Util_CStateSystem::~Util_CStateSystem() { Clear(0); }

void Util_CStateSystem::Init(const char* name, void* parent) {
  m_name = name;
  m_pParent = parent;
  // States must be linked by Setup before this point, as one added later gets no Init call from
  // here.
  for (Util_CListEntry* e = m_head.m_next; e != &m_head; e = e->m_next) static_cast<Util_CState*>(e)->Init();
  if (!m_currentState && m_numEntries) {
    m_currentState = static_cast<Util_CState*>(m_head.m_next);
    m_currentState->GainFocus();
  }
}

void Util_CStateSystem::Init(const char* name, void* parent, float, float) { Init(name, parent); }

int Util_CStateSystem::ChangeToState(Util_CState* newState) {
  // Asking for the current state is refused too, and it does not cancel a change already pending.
  if (newState == m_currentState || newState == m_nextState) return 0;
  if (!newState->StateAllowed()) return 0;
  if (m_currentState && !m_currentState->ChangeToStateAllowed(newState)) return 0;
  m_nextState = newState;
  return 1;
}

void Util_CStateSystem::CheckForStateChange() {
  if (!m_nextState) return;
  m_timeInPrevState = m_timeInCurrentState60ths;
  if (m_currentState) m_currentState->LoseFocus();
  // Read again: a change accepted inside LoseFocus replaces the target.
  Util_CState* target = m_nextState;
  m_prevState = m_currentState;
  m_timeInCurrentState60ths = 0.0f;
  // Cleared before GainFocus, so a change requested inside that call stays pending for the next
  // check. The new state is also already current by then, so it is the one asked for permission.
  m_nextState = nullptr;
  m_currentState = target;
  if (m_currentState) m_currentState->GainFocus();
}

void Util_CStateSystem::Update() {
  if (m_nextState || !m_currentState) return;
  m_currentState->Update();
  // Time is counted even when the state has just requested a change in its Update; counting stops
  // from the next call.
  m_timeInCurrentState60ths += CFSystem::deltaT60ths;
}

void Util_CStateSystem::PostUpdate() {
  if (!m_nextState && m_currentState) m_currentState->PostUpdate();
}

void Util_CStateSystem::Input() {
  if (m_currentState) m_currentState->Input();
}

void Util_CStateSystem::Render_Midground(TFRoomViewInfo* view) {
  if (m_currentState) m_currentState->Render_Midground(view);
}

void Util_CStateSystem::Render_Foreground(TFRoomViewInfo* view) {
  if (m_currentState) m_currentState->Render_Foreground(view);
}
