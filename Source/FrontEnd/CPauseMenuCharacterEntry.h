// The code-entry page: reads the pause world's controller, drives the character entry set and hands
// the CRC of the typed text to the game progress when the player accepts.
#pragma once
#include "CPauseMenuScreen.h"

class COverlayCharacterEntry;

class CPauseMenuScreen_CharacterEntry : public CPauseMenuScreen {
 public:
  /// Binds "Character Entry Menu", shows "Character Entry Set" (closes at once without it) and
  /// reports "Character Entry" 0.
  explicit CPauseMenuScreen_CharacterEntry(CGameMode_PauseMenu* parent);
  ~CPauseMenuScreen_CharacterEntry() override;
  void Input() override;
  EPauseMenuPage Update() override { return EPAUSEMENUPAGE_CHARENTRY; }

  COverlayCharacterEntry* m_pxCharacterEntrySet = nullptr;
};
