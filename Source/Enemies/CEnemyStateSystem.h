// The state machine of every enemy: the game's state system with a back pointer to its enemy and a
// lock. While locked, every request to change state is refused; a state that must not be interrupted
// (entry, hit, death, iced) sets the lock when it takes over and clears it when it hands over.
#pragma once
#include "Game/Util_CStateSystem.h"

class CPropCharacter;

class CEnemyStateSystem : public Util_CStateSystem {
 public:
  explicit CEnemyStateSystem(CPropCharacter* owner) : m_pxEnemy(owner), m_boLockState(0) {}
  ~CEnemyStateSystem() override {}
  /// 0 at once while locked; otherwise the state system's request.
  int ChangeToState(Util_CState* state) override {
    if (m_boLockState) return 0;
    return Util_CStateSystem::ChangeToState(state);
  }
  /// Forgets the current state without calling it (before a restored enemy takes its first state).
  void ClearState() { m_currentState = nullptr; }

  CPropCharacter* m_pxEnemy;
  int m_boLockState;
};
