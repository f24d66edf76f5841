// The main character's state machine: the game's state system with a word that the requester of a
// change leaves for the next state, and the character that owns it. The character applies a pending
// change once a frame, at the end of its post-update.
#pragma once
#include "Game/Util_CStateSystem.h"

class CPropMainCharacter;

/// m_nPassingData: enter the Jump state falling.
#define MAIN_CHARACTER_PASS_JUMP_FALLING 0x80000000u
/// m_nPassingData: a death by a fall that lasted too long or in a deathbox.
#define MAIN_CHARACTER_PASS_DEATH_FALL 0x20000000u

class CMainCharacterStateSystem : public Util_CStateSystem {
 public:
  /// Named "MainCharacter"; built before the states, so no state is current until the first change.
  explicit CMainCharacterStateSystem(CPropMainCharacter* i_pxMainCharacter);
  ~CMainCharacterStateSystem() override {}

  int m_nPassingData;
  CPropMainCharacter* m_pxMainCharacter;
};
