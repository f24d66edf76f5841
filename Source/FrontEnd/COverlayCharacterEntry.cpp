// The character entry (see the header).
#include "COverlayCharacterEntry.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/debug.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_CharacterEntryOverlaySet.h"

namespace {
const float kMarkerGap = 4.0f;
/// The slots stand on one row at y 0.
const float kSlotY = 0.0f;

void Place(CFWorldNodeOverlay* o, float x, float y, float seconds) {
  if (o) o->AlterToPosition(x, y, seconds, EFCHANGETYPE_NONE, 0);
}

// At most eight characters are shown, leaving the ninth element for the terminator. The cast to
// unsigned char stops a character above 127 from being sign-extended into a wrong wide value.
void ShowText(CFWorldNodeStringOverlay* o, const char* text) {
  if (!o) return;
  unsigned short wide[9];
  int i = 0;
  for (; text[i] && i < 8; ++i) wide[i] = (unsigned char)text[i];
  wide[i] = 0;
  o->SetString(wide);
}
}  // namespace

// A space, not 0, marks an empty slot: Increment, Decrement and GetCurrentString all compare with
// ' '.
COverlayCharacterEntry::COverlayCharacterEntry() { memset(m_aszCharacters, ' ', sizeof m_aszCharacters); }

// Null when the entity class is missing or of another kind, so callers test the result or fall
// back to their own defaults.
const CECCharacterEntryOverlaySet* COverlayCharacterEntry::Settings() const {
  return dynamic_cast<const CECCharacterEntryOverlaySet*>(entityClass);
}

int COverlayCharacterEntry::IsSlotStyle() const {
  const CECCharacterEntryOverlaySet* s = Settings();
  return !s || s->entryStyle != EPSEOVERLAY_CHARACTER_ENTRY_STYLE_GRID_ENTRY;
}

void COverlayCharacterEntry::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeOverlaySet::PostLoadFixup(worldPtr, passNumber);
  // Built once: a set copied later copies the built overlays with its ring.
  if (passNumber != 0 || m_boBuilt) return;
  // Set before the checks below, so a set without settings or template is not tried again.
  m_boBuilt = 1;
  const CECCharacterEntryOverlaySet* s = Settings();
  if (!s) return;
  // Both ends count: 'A' (65) to 'Z' (90) gives 90 - 65 + 1 = 26.
  m_nNumCharacters = (int)s->endCharacter - (int)s->startCharacter + 1;
  m_szStringEntered[0] = m_szStringBackup[0] = 0;
  m_nCurrentChar = 0;
  CFWorldNodeStringOverlay* templ = dynamic_cast<CFWorldNodeStringOverlay*>(s->stringOverlay.Node());
  if (!templ) {
    bkPrintf("COverlayCharacterEntry::PostLoadFixup: *** WARNING the set %08x has no template string overlay: it shows no entry\n", crc);
    return;
  }
  if (IsSlotStyle())
    BuildSlots(s, templ);
  else
    BuildGrid(s, templ);
}

// Gives null for a missing source, a source without a sector, or a copy that is no overlay.
// Callers store that null, and Place and ShowSlot pass over it.
CFWorldNodeOverlay* COverlayCharacterEntry::CopyOverlay(CFWorldNodeOverlay* source) {
  if (!source || !source->sector) return nullptr;
  CFWorldNode* under = source->parent ? source->parent : this;
  return dynamic_cast<CFWorldNodeOverlay*>(
      source->ReplicateNode(under, source->sector, EFWORLDNODEATTACH_CHILD, "CopyOf", 0, 0));
}

void COverlayCharacterEntry::BuildSlots(const CECCharacterEntryOverlaySet* s, CFWorldNodeStringOverlay* templ) {
  m_pxSelectorUpper = dynamic_cast<CFWorldNodeTextureOverlay*>(s->selectionTexture.Node());
  m_pxSelectorLower = dynamic_cast<CFWorldNodeTextureOverlay*>(CopyOverlay(m_pxSelectorUpper));
  m_fCharacterWidth = templ->size[0] + s->xSpacing;
  m_fCharacterHeight = templ->size[1] + s->ySpacing;
  // Seven steps separate the centres of eight slots, so the row is balanced about x 0: with a
  // width of 20 the slots stand at -70, -50 and so on up to 70.
  m_fRowWidth = 7.0f * m_fCharacterWidth;
  // The template itself serves as slot 0, so only seven copies are made.
  m_apxEntryCharacters[0] = templ;
  for (int i = 1; i < CHARACTERENTRY_NOOF_SLOTS; ++i)
    m_apxEntryCharacters[i] = dynamic_cast<CFWorldNodeStringOverlay*>(CopyOverlay(templ));
  for (int i = 0; i < CHARACTERENTRY_NOOF_SLOTS; ++i) {
    Place(m_apxEntryCharacters[i], -m_fRowWidth * 0.5f + (float)i * m_fCharacterWidth, kSlotY, 0.0f);
    m_aszCharacters[i] = ' ';
    ShowSlot(i);
  }
  SetSelectorPosition();
}

// Lays the characters out row by row from the top left, with the template as cell 0. Cell i stands
// in column i % m_nColumns and row i / m_nColumns; SetSelection and AddCharacter rely on the same
// numbering.
void COverlayCharacterEntry::BuildGrid(const CECCharacterEntryOverlaySet* s, CFWorldNodeStringOverlay* templ) {
  m_pxSelectionTexture = dynamic_cast<CFWorldNodeTextureOverlay*>(s->selectionTexture.Node());
  m_nColumns = s->numberOfColumns;
  if (m_nColumns <= 0) {
    bkPrintf("COverlayCharacterEntry::PostLoadFixup: *** WARNING the set %08x has %d columns: one is used\n", crc, m_nColumns);
    m_nColumns = 1;
  }
  if (m_nNumCharacters < 0) m_nNumCharacters = -m_nNumCharacters;
  // m_apxCharacters has this many entries, and the loop below writes one per character.
  if (m_nNumCharacters > CHARACTERENTRY_MAX_GRID_CHARACTERS) m_nNumCharacters = CHARACTERENTRY_MAX_GRID_CHARACTERS;
  // Rounds up so that a part-filled last row counts: 26 characters in 7 columns give 3 full rows
  // and one of 5, so 4.
  m_nRows = m_nNumCharacters / m_nColumns + (m_nNumCharacters % m_nColumns ? 1 : 0);
  m_fCharacterWidth = templ->size[0] + s->xSpacing;
  m_fCharacterHeight = templ->size[1] + s->ySpacing;
  m_fRowWidth = (float)m_nColumns * m_fCharacterWidth;
  m_fRowHeight = (float)m_nRows * m_fCharacterHeight;
  const float left = -m_fRowWidth * 0.5f, top = m_fRowHeight * 0.5f;
  Place(m_pxSelectionTexture, left, top, 0.0f);
  const int first = s->startCharacter <= s->endCharacter ? s->startCharacter : s->endCharacter;
  for (int i = 0; i < m_nNumCharacters; ++i) {
    CFWorldNodeStringOverlay* o = i == 0 ? templ : dynamic_cast<CFWorldNodeStringOverlay*>(CopyOverlay(templ));
    m_apxCharacters[i] = o;
    // A failed copy leaves a gap in the display only; the cell can still be chosen, since
    // AddCharacter works from the cell number and not from the overlay.
    if (!o) continue;
    char text[4];
    snprintf(text, sizeof text, "%c", (char)(first + i));
    ShowText(o, text);
    Place(o, left + (float)(i % m_nColumns) * m_fCharacterWidth, top - (float)(i / m_nColumns) * m_fCharacterHeight, 0.0f);
  }
  m_nCurrentRow = m_nCurrentColumn = 0;
}

void COverlayCharacterEntry::Update() {
  CFWorldNodeOverlaySet::Update();
  if (m_eCurrentState != ECHARACTERENTRYSTATE_MOVING) return;
  m_fCurrentTime += CFSystem::deltaTSeconds;
  // Back in the idle state, SetSelection accepts the next step.
  if (m_fCurrentTime >= CHARACTERENTRY_MOVE_TIME) m_eCurrentState = ECHARACTERENTRYSTATE_IDLE, m_fCurrentTime = 0.0f;
}

// In the slot style left and right only move the marker, though they go through RemoveCharacter
// and AddCharacter, and accept and back do nothing. In the grid style the arrows move the cursor,
// and only accept and back edit the text.
void COverlayCharacterEntry::PerformAction(int up, int down, int left, int right, int accept, int back) {
  if (IsSlotStyle()) {
    if (up) Increment();
    else if (down) Decrement();
    else if (left) RemoveCharacter();
    else if (right) AddCharacter();
    return;
  }
  if (up) SetSelection(m_nCurrentRow - 1, m_nCurrentColumn);
  else if (down) SetSelection(m_nCurrentRow + 1, m_nCurrentColumn);
  else if (left) SetSelection(m_nCurrentRow, m_nCurrentColumn - 1);
  else if (right) SetSelection(m_nCurrentRow, m_nCurrentColumn + 1);
  else if (accept) AddCharacter();
  else if (back) RemoveCharacter();
}

// The result points into this object: copy it if it must outlive the next edit or, in the slot
// style, the next call. Slots after the first space are ignored, so 'A', 'B', ' ', 'C' reads as
// "AB". With all eight filled, the ninth char of m_szCurrent takes the terminator.
const char* COverlayCharacterEntry::GetCurrentString() {
  if (!IsSlotStyle()) return m_szStringEntered;
  int n = 0;
  while (n < CHARACTERENTRY_NOOF_SLOTS && m_aszCharacters[n] != ' ') {
    m_szCurrent[n] = m_aszCharacters[n];
    ++n;
  }
  m_szCurrent[n] = 0;
  return m_szCurrent;
}

void COverlayCharacterEntry::ClearEntry() {
  for (int i = 0; i < CHARACTERENTRY_NOOF_SLOTS; ++i) {
    m_aszCharacters[i] = ' ';
    ShowSlot(i);
  }
  // Must come before SetSelectorPosition, which places the markers from this index.
  m_nCurrentChar = 0;
  SetSelectorPosition();
}

void COverlayCharacterEntry::ShowSlot(int slot) {
  CFWorldNodeStringOverlay* o = slot >= 0 && slot < CHARACTERENTRY_NOOF_SLOTS ? m_apxEntryCharacters[slot] : nullptr;
  if (!o) return;
  m_wszString[0] = (unsigned char)m_aszCharacters[slot];
  m_wszString[1] = 0;
  o->SetString(m_wszString);
}

void COverlayCharacterEntry::Increment() {
  const CECCharacterEntryOverlaySet* s = Settings();
  const int end = s ? s->endCharacter : 'Z';
  char& c = m_aszCharacters[m_nCurrentChar];
  // The cycle passes through the space: with an end of 'Z', 'Z' steps to '[', which is past the
  // end and becomes ' ', and the next step gives 'A'.
  int next = c == ' ' ? 'A' : (unsigned char)c + 1;
  if (next > end) next = ' ';
  c = (char)next;
  ShowSlot(m_nCurrentChar);
}

void COverlayCharacterEntry::Decrement() {
  const CECCharacterEntryOverlaySet* s = Settings();
  const int start = s ? s->startCharacter : 'A', end = s ? s->endCharacter : 'Z';
  char& c = m_aszCharacters[m_nCurrentChar];
  int next = c == 'A' ? ' ' : (unsigned char)c - 1;
  // A space reached from 'A' has to stay, although its code lies below start. Stepping down from a
  // space gives 31, which wraps to the end character, so 'A' goes to ' ' and then to 'Z'.
  if (next != ' ' && next < start) next = end;
  c = (char)next;
  ShowSlot(m_nCurrentChar);
}

// m_nCurrentChar has two meanings: the current slot's index in the slot style, the number of
// characters typed in the grid style. The slot branch therefore only steps right, stopping at the
// last slot.
void COverlayCharacterEntry::AddCharacter() {
  if (IsSlotStyle()) {
    if (m_nCurrentChar < CHARACTERENTRY_NOOF_SLOTS - 1) ++m_nCurrentChar;
    SetSelectorPosition();
    return;
  }
  const int cell = m_nCurrentRow * m_nColumns + m_nCurrentColumn;
  const CECCharacterEntryOverlaySet* s = Settings();
  // With seven characters typed the terminator sits at index 7, still inside the nine-char buffer.
  // A refused call returns before the backup is touched.
  if (!s || m_nCurrentChar >= CHARACTERENTRY_MAX_TYPED || cell < 0 || cell >= m_nNumCharacters) return;
  const int first = s->startCharacter <= s->endCharacter ? s->startCharacter : s->endCharacter;
  // Copied before the edit, so the backup holds the text as it was one change earlier;
  // RemoveCharacter does the same.
  memcpy(m_szStringBackup, m_szStringEntered, sizeof m_szStringBackup);
  m_szStringEntered[m_nCurrentChar++] = (char)(first + cell);
  m_szStringEntered[m_nCurrentChar] = 0;
}

void COverlayCharacterEntry::RemoveCharacter() {
  if (IsSlotStyle()) {
    if (m_nCurrentChar > 0) --m_nCurrentChar;
    SetSelectorPosition();
    return;
  }
  if (m_nCurrentChar <= 0) return;
  memcpy(m_szStringBackup, m_szStringEntered, sizeof m_szStringBackup);
  m_szStringEntered[--m_nCurrentChar] = 0;
}

void COverlayCharacterEntry::SetSelection(int row, int column) {
  // A step asked for during a move is dropped, not queued.
  if (m_eCurrentState != ECHARACTERENTRYSTATE_IDLE) return;
  if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) return;
  // The last row may be part-filled: with 26 characters in 7 columns, row 3 column 4 is cell 25
  // and allowed, while column 5 is cell 26 and refused.
  if (row * m_nColumns + column >= m_nNumCharacters) return;
  m_nCurrentRow = row, m_nCurrentColumn = column;
  // The same arithmetic as in BuildGrid; change both together or the cursor will miss the
  // characters.
  Place(m_pxSelectionTexture, (float)column * m_fCharacterWidth - m_fRowWidth * 0.5f,
        m_fRowHeight * 0.5f - (float)row * m_fCharacterHeight, CHARACTERENTRY_MOVE_TIME);
  m_eCurrentState = ECHARACTERENTRYSTATE_MOVING;
  m_fCurrentTime = 0.0f;
}

// Uses BuildSlots' x formula, so the markers line up with the slot. The offset is the slot's
// height plus the gap: a height of 20 puts them at y 24 and -24, and a missing slot overlay leaves
// 4 and -4.
void COverlayCharacterEntry::SetSelectorPosition() {
  const CFWorldNodeStringOverlay* slot = m_apxEntryCharacters[m_nCurrentChar];
  const float x = (float)m_nCurrentChar * m_fCharacterWidth - m_fRowWidth * 0.5f;
  const float y = kSlotY, h = slot ? slot->size[1] : 0.0f;
  Place(m_pxSelectorUpper, x, y + h + kMarkerGap, 0.0f);
  Place(m_pxSelectorLower, x, y - h - kMarkerGap, 0.0f);
}
