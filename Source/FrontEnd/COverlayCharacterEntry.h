// The character entry: an overlay set of the pause world that lets the player type a short code. In
// the slot style eight slots each cycle through a space and the characters from startCharacter to
// endCharacter, with markers above and below the current slot; in the grid style the characters
// stand in a grid, a cursor moves over them one cell per quarter second and accept appends the
// character under it. The set builds its slots or grid from one template string overlay at its first
// fix-up pass.
#pragma once
#include "frRuntime/CFWorldNodeOverlaySet.h"

class CECCharacterEntryOverlaySet;
class CFWorldNodeStringOverlay;
class CFWorldNodeTextureOverlay;

enum ECharacterEntryStates {
  ECHARACTERENTRYSTATE_IDLE = 0,
  ECHARACTERENTRYSTATE_MOVING = 1,
};

#define CHARACTERENTRY_NOOF_SLOTS 8
#define CHARACTERENTRY_MAX_GRID_CHARACTERS 30
/// The grid style's typed text holds at most this many characters.
#define CHARACTERENTRY_MAX_TYPED 7
/// Seconds the grid cursor takes over one cell.
#define CHARACTERENTRY_MOVE_TIME 0.25f

class COverlayCharacterEntry : public CFWorldNodeOverlaySet {
 public:
  COverlayCharacterEntry();
  ~COverlayCharacterEntry() override {}
  /// The set's own fix-up, then at the first pass the slots or the grid.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The set's update, then the grid cursor's timer.
  void Update() override;

  /// One input action: the first true argument, in this order, counts.
  void PerformAction(int up, int down, int left, int right, int accept, int back);
  /// The typed text: the slots up to the first empty one, or the grid's typed characters.
  const char* GetCurrentString();
  /// Empties the slots, back to slot 0.
  void ClearEntry();
  void Increment();
  void Decrement();
  void AddCharacter();
  void RemoveCharacter();
  /// Moves the grid cursor to a cell holding a character, only while it is not moving.
  void SetSelection(int row, int column);
  /// Places the slot markers above and below the current slot.
  void SetSelectorPosition();

  /// 1 for the slot style, 0 for the grid style (the entity class's, slot style without one).
  int IsSlotStyle() const;

  int m_nNumCharacters = 0;
  int m_nCurrentChar = 0;
  char m_szStringEntered[9] = {};
  char m_szStringBackup[9] = {};
  unsigned short m_wszString[9] = {};
  float m_fRowWidth = 0.0f, m_fRowHeight = 0.0f, m_fCharacterWidth = 0.0f, m_fCharacterHeight = 0.0f;
  CFWorldNodeStringOverlay* m_apxCharacters[CHARACTERENTRY_MAX_GRID_CHARACTERS] = {};
  CFWorldNodeTextureOverlay* m_pxSelectionTexture = nullptr;
  int m_nRows = 0, m_nColumns = 0;
  float m_fCurrentTime = 0.0f;
  ECharacterEntryStates m_eCurrentState = ECHARACTERENTRYSTATE_IDLE;
  CFWorldNodeStringOverlay* m_apxEntryCharacters[CHARACTERENTRY_NOOF_SLOTS] = {};
  char m_aszCharacters[CHARACTERENTRY_NOOF_SLOTS] = {};
  CFWorldNodeTextureOverlay* m_pxSelectorUpper = nullptr;
  CFWorldNodeTextureOverlay* m_pxSelectorLower = nullptr;
  int m_nCurrentRow = 0, m_nCurrentColumn = 0;

 private:
  const CECCharacterEntryOverlaySet* Settings() const;
  void BuildSlots(const CECCharacterEntryOverlaySet* s, CFWorldNodeStringOverlay* templ);
  void BuildGrid(const CECCharacterEntryOverlaySet* s, CFWorldNodeStringOverlay* templ);
  /// A copy of an overlay of this set, beside it under the same parent.
  CFWorldNodeOverlay* CopyOverlay(CFWorldNodeOverlay* source);
  /// Shows one character in a slot's overlay (a space for 0).
  void ShowSlot(int slot);
  char m_szCurrent[CHARACTERENTRY_NOOF_SLOTS + 1] = {};
  int m_boBuilt = 0;
};
