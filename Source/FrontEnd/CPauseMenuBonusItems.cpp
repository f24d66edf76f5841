// The bonus-items page (see the header).
#include "CPauseMenuBonusItems.h"

#include "CGameMode_FullFrontEnd.h"
#include "COverlayManager.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "bKernel/debug.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"

// Edits one level's bonus choices on a working copy. SetLevel copies the level's saved record into
// the progress's current selections, the switch methods flip flags in that copy, and StoreRecord
// writes it back when the player leaves the page or changes level. After each switch the rows are
// laid out again from the flags, so highlight positions and description texts follow the record
// instead of being tracked separately. Input handles leaving and level changes, while Update polls
// the horizontal channels. The two layout tables are globals that the constructor fills before the
// page becomes ready.
TBonusMenuPositions g_axBonusMenuPositions[3];
TBonusLevel3MenuPositions g_xLevel3MenuPositions;

namespace {
/// The pad channels that show the previous and the next level.
const int kPreviousLevelChannel = 8;
const int kNextLevelChannel = 9;
const float kHighlightAlphaLow = 20.0f, kHighlightAlphaHigh = 127.0f;
const float kBlinkSeconds = 1.0f;
const char kBlinkLoopStyle = 2;
const float kLevel3ScaleSeconds = 0.5f;
const float kLevel3SmallScale = 0.8f;

void SetPair(float* v, float x, float y) { v[0] = x, v[1] = y; }

void FillLayoutTables() {
  // Each row holds three x, y pairs in the order text, standard picture, bonus picture. Row 1, for
  // example, puts the text at (-68, 8), the standard picture at (-16, 8) and the bonus picture at
  // (80, 8). Rows are 72 units apart.
  const float rows[3][6] = {{-68, 80, -16, 80, 80, 80}, {-68, 8, -16, 8, 80, 8}, {-64, -64, -16, -64, 80, -64}};
  for (int r = 0; r < 3; ++r) {
    SetPair(g_axBonusMenuPositions[r].vTextPosition, rows[r][0], rows[r][1]);
    SetPair(g_axBonusMenuPositions[r].vButtonOffPosition, rows[r][2], rows[r][3]);
    SetPair(g_axBonusMenuPositions[r].vButtonOnPosition, rows[r][4], rows[r][5]);
  }
  SetPair(g_xLevel3MenuPositions.vTextPosition, -68, 80);
  SetPair(g_xLevel3MenuPositions.vButtonOffPosition, -32, 80);
  SetPair(g_xLevel3MenuPositions.vButtonOnPosition, 140, 80);
  SetPair(g_xLevel3MenuPositions.vExtraPosition, 56, 80);
}

CGameProgress* Progress() { return g_globalData.m_pxGameProgress; }

// Without a game progress everything counts as locked, so nothing can be switched on.
int Unlocked(int id) { return Progress() && Progress()->IsUnlocked(id); }

unsigned short* GameText(const char* key, int offset) {
  CFStringTableResource* text = g_globalData.m_pxGameText;
  return text ? text->FindString(key, offset) : nullptr;
}

void ResetAttract() {
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
}

// Sets the enabled flag as well as the visibility. SetLevel reads that flag on the list's first
// item to decide whether the selection has to move on, so hiding a node alone would leave an
// absent category selectable.
void Enable(CFWorldNode* o, int on) {
  if (!o) return;
  o->nodeFlags.enabled = on ? 1 : 0;
  o->ShowNode(on);
}

void Place(CFWorldNodeOverlay* o, const float* at) {
  if (o) o->AlterToPosition(at[0], at[1], 0.0f, EFCHANGETYPE_NONE, 0);
}

/// The highlight goes onto a picture: to where the picture stands.
void HighlightOn(CFWorldNodeOverlay* highlight, const float* at) { Place(highlight, at); }

// EBONUS_TEXTURE_NOOF marks an absent category in the records. The range test drops it before it
// can reach GetBonusTexture, and the overlay then keeps the texture it had.
void ShowPicture(CFWorldNodeTextureOverlay* o, int texture) {
  CGameMode_FullFrontEnd* frontEnd = g_globalData.m_pxFullFrontEnd;
  if (!o || !frontEnd || texture < 0 || texture >= EBONUS_TEXTURE_NOOF) return;
  if (_TBTexture* t = frontEnd->GetBonusTexture((EBonusTextures)texture)) o->SetTexture(t);
}

CFWorldNodeTextureOverlay* Picture(CGameMode_PauseMenu* p, const char* name) {
  return p ? dynamic_cast<CFWorldNodeTextureOverlay*>(p->FindNode(name)) : nullptr;
}
CFWorldNodeStringOverlay* String(CGameMode_PauseMenu* p, const char* name) {
  return p ? dynamic_cast<CFWorldNodeStringOverlay*>(p->FindNode(name)) : nullptr;
}
}  // namespace

CPauseMenuScreen_BonusItems::CPauseMenuScreen_BonusItems(CGameMode_PauseMenu* parent)
    : CPauseMenuListScreen(parent, "Bonus Item Menu", "Bonus Items Overlay Set") {
  // Without the list m_boReady stays 0, which turns SetLevel, UpdateSwitchItem and the page's own
  // part of Input into no-ops.
  if (!m_boListReady) return;
  if (COverlayManager* overlays = g_globalData.m_pxOverlayManager) {
    const EPSEGameVariable shown[3] = {EPSEGAME_VARIABLE_BONUS_CHARACTER_SELECTED, EPSEGAME_VARIABLE_BONUS_EFFECT_SELECTED,
                                       EPSEGAME_VARIABLE_BONUS_SKIN_SELECTED};
    for (EPSEGameVariable v : shown) overlays->ShowOverlayByType(v);
    for (EPSEGameVariable v : shown) overlays->RefreshOverlay(v);
  }
  m_pxDescriptionString = String(parent, "Bonus Description String");
  m_pxLevelNameString = String(parent, "Bonus Item Level String");
  m_pxCharacterMenuString = String(parent, "Bonus Item Character String");
  m_pxEffectMenuString = String(parent, "Bonus Item Effect String");
  m_pxSkinMenuString = String(parent, "Bonus Item Vehicle String");
  const char* const pictures[3][3] = {
      {"Character Standard Texture", "Character Bonus Texture", "Character Highlight Texture"},
      {"Effect Standard Texture", "Effect Bonus Texture", "Effect Highlight Texture"},
      {"Skin Standard Texture", "Skin Bonus Texture", "Skin Highlight Texture"}};
  for (int k = 0; k < 3; ++k) {
    m_pxCharacterTextures[k] = Picture(parent, pictures[0][k]);
    m_pxEffectTextures[k] = Picture(parent, pictures[1][k]);
    m_pxSkinTextures[k] = Picture(parent, pictures[2][k]);
  }
  m_pxExtraTexture = Picture(parent, "Character Extra Texture");
  // The second character starts at the size of an unchosen picture, set at once with time 0. The
  // first level-3 layout then animates it only if it is the chosen one.
  if (m_pxExtraTexture) m_pxExtraTexture->AlterToScale(kLevel3SmallScale, kLevel3SmallScale, 0.0f, EFCHANGETYPE_NONE, 0);
  m_pwszLockedString = GameText("MENU_BONUS_LOCKED", 0);
  int word = 0;
  Report("Bonus Items", &word);
  // The layout tables have to be filled before m_boReady is set, since SetLevel places the rows
  // from them.
  SetupItemPositions();
  m_boReady = 1;
}

CPauseMenuScreen_BonusItems::~CPauseMenuScreen_BonusItems() {}

void CPauseMenuScreen_BonusItems::SetupItemPositions() { FillLayoutTables(); }

// Returns a reference, so callers edit the progress's current selections directly. Without a
// progress they all share one static record: reads stay valid, but changes made to it are not
// saved in any level.
CBonusItemsSelected& CPauseMenuScreen_BonusItems::Record() {
  static CBonusItemsSelected none;
  return Progress() ? Progress()->m_xCurrentBonusSelections : none;
}

CFWorldNodeTextureOverlay** CPauseMenuScreen_BonusItems::Pictures(int item) {
  return item == EBONUSITEM_CHARACTER ? m_pxCharacterTextures : item == EBONUSITEM_EFFECT ? m_pxEffectTextures : m_pxSkinTextures;
}

CFWorldNodeStringOverlay* CPauseMenuScreen_BonusItems::ItemText(int item) {
  return item == EBONUSITEM_CHARACTER ? m_pxCharacterMenuString : item == EBONUSITEM_EFFECT ? m_pxEffectMenuString : m_pxSkinMenuString;
}

int CPauseMenuScreen_BonusItems::ItemUnlocked(int item) {
  const CBonusItemsSelected& r = Record();
  return Unlocked(item == EBONUSITEM_CHARACTER ? r.eCharacterUnlockableID
                  : item == EBONUSITEM_EFFECT  ? r.eEffectUnlockableID
                                               : r.eSkinUnlockableID);
}

int CPauseMenuScreen_BonusItems::ItemSelected(int item) {
  const CBonusItemsSelected& r = Record();
  return item == EBONUSITEM_CHARACTER ? r.boCharacterModelSelected : item == EBONUSITEM_EFFECT ? r.boEffectSelected : r.boSkinSelected;
}

// Writes the working copy into the slot of m_eLevelID. It must therefore run before SetLevel,
// which overwrites both the copy and the level number; called afterwards it would lose the
// player's last switches.
void CPauseMenuScreen_BonusItems::StoreRecord() {
  if (Progress()) Progress()->m_axBonusItemSelections[m_eLevelID] = Progress()->m_xCurrentBonusSelections;
}

void CPauseMenuScreen_BonusItems::ShowDescription(unsigned short* text) {
  if (m_pxDescriptionString && text) m_pxDescriptionString->SetString(text);
}

// Expects the previous level's choices to have been stored already. A level outside 0..10 closes
// the page before the working copy, the level number or the texts are touched, so neither saved
// array nor string table is indexed with it.
void CPauseMenuScreen_BonusItems::SetLevel(int level) {
  if (!m_boReady) return;
  if (level < 0 || level >= BONUS_NOOF_LEVELS) {
    // The level comes from the bubble's world data.
    bkPrintf("PauseMenu: *** WARNING the bonus-items page was asked for level %d, outside 0..%d: it closes\n", level,
             BONUS_NOOF_LEVELS - 1);
    int word = 1;
    Report("Bonus Items", &word);
    CloseMenu(0);
    return;
  }
  if (Progress()) Progress()->m_xCurrentBonusSelections = Progress()->m_axBonusItemSelections[level];
  m_eLevelID = level;
  // Even slots hold the text for the standard choice and odd slots the one for the bonus choice.
  // The loop fills 0, 2 and 4 with the same text; the level then serves as the string offset for
  // 1, 3 and 5.
  for (int i = 0; i < 6; i += 2) m_apwszDescriptionStrings[i] = GameText("MENU_BONUS_NORMAL", 0);
  m_apwszDescriptionStrings[1] = GameText("MENU_BONUS_CHARACTER1", level);
  m_apwszDescriptionStrings[3] = GameText("MENU_BONUS_EFFECT1", level);
  m_apwszDescriptionStrings[5] = GameText("MENU_BONUS_SKIN1", level);
  if (m_pxLevelNameString)
    if (unsigned short* name = GameText("LEVEL_1", level)) m_pxLevelNameString->SetString(name);
  // SetupTextures hides the second character's picture, and SetupNeededItems shows it again on
  // level 3, so this order matters. The enabled flags set by SetupNeededItems are in turn needed
  // by the selection code below.
  SetupTextures(level);
  SetupNeededItems();
  if (m_pxMenu) {
    m_pxMenu->m_nSelection = 0;
    CFWorldNode* first = m_pxMenu->Member(0);
    // Item 0 is disabled when the level has no character bonus; the selection then moves on to the
    // next item before the highlight starts to blink.
    if (first && !first->nodeFlags.enabled) m_pxMenu->FindNextItem(0);
    m_pxMenu->UpdateCurrentSelection(1);
  }
  SetSelectedItem(0);
  SetSelectedItem(m_pxMenu ? m_pxMenu->m_nSelection : 0);
}

// Chooses textures only; positions and visibility come from SetupNeededItems. The standard
// character depends on the level: 1, 4, 7 and 9 use one picture, 2, 5 and 10 another, and the
// remaining levels 0, 3, 6 and 8 keep the default set before the switch.
void CPauseMenuScreen_BonusItems::SetupTextures(int level) {
  const CBonusItemsSelected& r = Record();
  if (m_pxExtraTexture) m_pxExtraTexture->ShowNode(0);
  int standard = EBONUS_TEXTURE_CHARACTER_QUILLFIN;
  switch (level) {
    case 1: case 4: case 7: case 9: standard = EBONUS_TEXTURE_CHARACTER_TOBBLE; break;
    case 2: case 5: case 10: standard = EBONUS_TEXTURE_CHARACTER_NIMBREL; break;
    default: break;
  }
  ShowPicture(m_pxCharacterTextures[0], standard);
  if (level == BONUS_LEVEL3_INDEX)
    ShowPicture(m_pxExtraTexture, Unlocked(r.eAltCharacterUnlockableID) ? r.eAltCharacterTexture : EBONUS_TEXTURE_LOCKED);
  // A locked bonus shows the locked picture in place of its own. For an absent category the layout
  // step disables the overlays, so the texture left here is not seen.
  ShowPicture(m_pxCharacterTextures[1], Unlocked(r.eCharacterUnlockableID) ? r.eCharacterTexture : EBONUS_TEXTURE_LOCKED);
  ShowPicture(m_pxEffectTextures[1], Unlocked(r.eEffectUnlockableID) ? r.eEffectTexture : EBONUS_TEXTURE_LOCKED);
  ShowPicture(m_pxSkinTextures[1], Unlocked(r.eSkinUnlockableID) ? r.eSkinTexture : EBONUS_TEXTURE_LOCKED);
  ShowPicture(m_pxEffectTextures[0], EBONUS_TEXTURE_EFFECT);
  ShowPicture(m_pxSkinTextures[0], EBONUS_TEXTURE_SKIN);
}

void CPauseMenuScreen_BonusItems::SetupNeededItems() {
  const CBonusItemsSelected& r = Record();
  const int present[3] = {r.eCharacterTexture != EBONUS_TEXTURE_NOOF, r.eEffectTexture != EBONUS_TEXTURE_NOOF,
                          r.eSkinTexture != EBONUS_TEXTURE_NOOF};
  // Counts the rows in use, not the categories, so present items close up without gaps. With no
  // effect on a level, the character takes row 0 at y 80 and the skin takes row 1 at y 8 instead
  // of row 2 at y -64.
  int row = 0;
  for (int item = 0; item < 3; ++item) {
    CFWorldNodeTextureOverlay** pics = Pictures(item);
    CFWorldNodeStringOverlay* text = ItemText(item);
    if (!present[item]) {
      Enable(text, 0);
      for (int k = 0; k < 3; ++k) Enable(pics[k], 0);
      if (item == EBONUSITEM_CHARACTER) Enable(m_pxExtraTexture, 0);
      continue;
    }
    // The level-3 character row has its own table but stands at y 80 like row 0. Counting it in
    // row makes the next present item start at row 1.
    if (item == EBONUSITEM_CHARACTER && m_eLevelID == BONUS_LEVEL3_INDEX) {
      SetupLevel3NeededItems(1);
      ++row;
      continue;
    }
    const TBonusMenuPositions& at = g_axBonusMenuPositions[row++];
    Place(text, at.vTextPosition);
    Place(pics[0], at.vButtonOffPosition);
    Place(pics[1], at.vButtonOnPosition);
    // The highlight position is derived from the selected flag on each layout, so calling this
    // method after a flip is enough to move it.
    HighlightOn(pics[2], ItemSelected(item) ? at.vButtonOnPosition : at.vButtonOffPosition);
    Enable(text, 1);
    for (int k = 0; k < 3; ++k) Enable(pics[k], 1);
  }
}

void CPauseMenuScreen_BonusItems::SetupLevel3NeededItems(int) {
  const CBonusItemsSelected& r = Record();
  const TBonusLevel3MenuPositions& at = g_xLevel3MenuPositions;
  Place(m_pxCharacterMenuString, at.vTextPosition);
  Place(m_pxCharacterTextures[0], at.vButtonOffPosition);
  Place(m_pxCharacterTextures[1], at.vButtonOnPosition);
  Place(m_pxExtraTexture, at.vExtraPosition);
  CFWorldNodeTextureOverlay* choices[3] = {m_pxCharacterTextures[0], m_pxCharacterTextures[1], m_pxExtraTexture};
  const float* places[3] = {at.vButtonOffPosition, at.vButtonOnPosition, at.vExtraPosition};
  // The second character's flag is tested first because the bonus flag can still be set beside it:
  // stepping over from the bonus picture sets one without clearing the other.
  const int chosen = r.boAltCharacterSelected ? 2 : r.boCharacterModelSelected ? 1 : 0;
  HighlightOn(m_pxCharacterTextures[2], places[chosen]);
  for (int k = 0; k < 3; ++k) {
    if (!choices[k]) continue;
    // The chosen picture goes to full size and the other two to 0.8, over half a second. Missing
    // pictures are skipped, but the index still matches the choice.
    const float scale = k == chosen ? 1.0f : kLevel3SmallScale;
    choices[k]->AlterToScale(scale, scale, kLevel3ScaleSeconds, EFCHANGETYPE_EASEOUT, 0);
  }
  Enable(m_pxCharacterMenuString, 1);
  for (int k = 0; k < 3; ++k) Enable(m_pxCharacterTextures[k], 1);
  Enable(m_pxExtraTexture, 1);
}

void CPauseMenuScreen_BonusItems::MenuCallback(EMenuCallbackReason reason, unsigned int selection) {
  if (reason == EMENUCALLBACKREASON_BACK) return;  // BACK is read by the page itself
  if (reason == EMENUCALLBACKREASON_SELECT) m_boItemSelected = 1;
  if (reason == EMENUCALLBACKREASON_SELECT || reason == EMENUCALLBACKREASON_CHANGED) SetSelectedItem((int)selection);
}

// The old highlight is looked up through m_unSelectedItem before that is overwritten. It is set to
// full alpha at once, which keeps an unselected highlight visible and steady, while the new one
// starts blinking between alpha 20 and 127. Items outside 0..2 are ignored.
void CPauseMenuScreen_BonusItems::SetSelectedItem(int item) {
  if (item < 0 || item > EBONUSITEM_SKIN) return;
  if (CFWorldNodeTextureOverlay* before = Pictures((int)m_unSelectedItem)[2])
    before->AlterToAlpha((unsigned char)kHighlightAlphaHigh, 0.0f, EFCHANGETYPE_NONE);
  m_unSelectedItem = (unsigned int)item;
  if (item == EBONUSITEM_CHARACTER && m_eLevelID == BONUS_LEVEL3_INDEX)
    UpdateLevel3DescriptionString();
  else
    UpdateDescriptionStrings(item);
  if (CFWorldNodeTextureOverlay* now = Pictures(item)[2])
    now->AlterAlpha((unsigned char)kHighlightAlphaLow, (unsigned char)kHighlightAlphaHigh, kBlinkSeconds, 0.0f,
                    EFCHANGETYPE_NONE, kBlinkLoopStyle);
}

// The lock is checked before the choice, so a locked category shows the locked text whatever its
// selected flag says.
void CPauseMenuScreen_BonusItems::UpdateDescriptionStrings(int item) {
  if (item < 0 || item > EBONUSITEM_SKIN) return;
  if (!ItemUnlocked(item)) {
    ShowDescription(m_pwszLockedString);
    return;
  }
  // Two slots belong to each item, standard first. The skin, item 2, reads slot 4 when off and
  // slot 2 * 2 + 1 = 5 when on.
  ShowDescription(m_apwszDescriptionStrings[2 * item + (ItemSelected(item) ? 1 : 0)]);
}

// The second character has no slot in the description table, so its text is fetched by key. The
// other two choices of the row use the ordinary character slots.
void CPauseMenuScreen_BonusItems::UpdateLevel3DescriptionString() {
  if (Record().boAltCharacterSelected)
    ShowDescription(GameText("MENU_BONUS_CHARACTER12", 0));
  else
    UpdateDescriptionStrings(EBONUSITEM_CHARACTER);
}

void CPauseMenuScreen_BonusItems::Input() {
  CPauseMenuListScreen::Input();
  CGameMode_PauseMenu* p = m_pxParent;
  const CFController* c = p ? p->m_pxController : nullptr;
  if (!c || !m_boReady) return;
  if (PauseChannelPressed(c, EPAUSECHANNEL_BACK)) {
    int word = 1;
    Report("Bonus Items", &word);
    // The choices must be saved before CloseMenu, as closing does not store them here.
    StoreRecord();
    p->PlayFrontEndSound(EFRONTENDSOUND_CANCEL);
    CloseMenu(0);
    return;
  }
  int step = 0;
  if (PauseChannelPressed(c, kNextLevelChannel)) step = 1;
  else if (PauseChannelPressed(c, kPreviousLevelChannel)) step = -1;
  if (!step) return;
  ResetAttract();
  p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
  StoreRecord();
  // Adding the level count before the modulo keeps the result from going negative. From level 0 a
  // step back gives (0 - 1 + 11) % 11 = 10, and from level 10 a step forward gives (10 + 1 + 11) %
  // 11 = 0.
  SetLevel((m_eLevelID + step + BONUS_NOOF_LEVELS) % BONUS_NOOF_LEVELS);
}

EPauseMenuPage CPauseMenuScreen_BonusItems::Update() {
  // The flag was set by UpdateSwitchItem in an earlier Update, so the attract timer is reset once
  // more on the Update after a press.
  if (m_boChangeMade) {
    m_boChangeMade = 0;
    ResetAttract();
  }
  UpdateSwitchItem();
  return EPAUSEMENUPAGE_BONUSITEMS;
}

// Effects, skins and ordinary characters have two states, so either direction simply flips them;
// the direction counts only for the level-3 character row. A press on a locked item changes no
// flag and plays no sound, but it still counts as activity for the attract timer.
void CPauseMenuScreen_BonusItems::UpdateSwitchItem() {
  CGameMode_PauseMenu* p = m_pxParent;
  const CFController* c = p ? p->m_pxController : nullptr;
  if (!c || !m_boReady) return;
  // Remembers which channel was pressed, so that the level-3 row reads its direction from the same
  // one. The first channel wins when both are pressed.
  const int first = PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL1);
  if (!first && !PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL2)) return;
  m_boChangeMade = 1;
  ResetAttract();
  CBonusItemsSelected& r = Record();
  const int level3 = m_eLevelID == BONUS_LEVEL3_INDEX;
  switch (m_unSelectedItem) {
    case EBONUSITEM_EFFECT:
      // The comma joins the sound and the flip into one statement, so both depend on the unlock
      // test.
      if (Unlocked(r.eEffectUnlockableID)) p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE), r.boEffectSelected = !r.boEffectSelected;
      break;
    case EBONUSITEM_SKIN:
      if (Unlocked(r.eSkinUnlockableID)) p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE), r.boSkinSelected = !r.boSkinSelected;
      break;
    default:
      if (!level3) {
        if (Unlocked(r.eCharacterUnlockableID))
          p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE), r.boCharacterModelSelected = !r.boCharacterModelSelected;
      } else {
        UpdateLevel3SwitchItem(PauseChannelValue(c, first ? EPAUSECHANNEL_HORIZONTAL1 : EPAUSECHANNEL_HORIZONTAL2));
        SetupLevel3NeededItems(0);
      }
      break;
  }
  // The highlight follows the switched choice (the level-3 character row has placed its own).
  if (!(level3 && m_unSelectedItem == EBONUSITEM_CHARACTER)) SetupNeededItems();
  if (m_unSelectedItem == EBONUSITEM_CHARACTER && level3)
    UpdateLevel3DescriptionString();
  else
    UpdateDescriptionStrings((int)m_unSelectedItem);
}

// Moves the three-way choice by one step, with the sign of d as the direction. On screen the
// pictures stand at x -32 for the standard one, 56 for the second character and 140 for the bonus
// character. A locked choice is passed over, and with both characters locked the standard picture
// stays chosen.
void CPauseMenuScreen_BonusItems::UpdateLevel3SwitchItem(int d) {
  CBonusItemsSelected& r = Record();
  const int character = Unlocked(r.eCharacterUnlockableID), alt = Unlocked(r.eAltCharacterUnlockableID);
  auto click = [this] {
    if (m_pxParent) m_pxParent->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
  };
  if (r.boAltCharacterSelected) {  // A
    if (d > 0 && character) {
      r.boAltCharacterSelected = 0;
      r.boCharacterModelSelected = !r.boCharacterModelSelected;
    } else {
      r.boAltCharacterSelected = 0;
      r.boCharacterModelSelected = 0;
    }
    click();
  } else if (r.boCharacterModelSelected) {  // B
    // The bonus picture is the rightmost, so a step right wraps to the standard one while the
    // bonus character is unlocked. A step left goes to the second character if that is unlocked.
    if (d >= 0) {
      if (character) r.boCharacterModelSelected = 0, click();
      else if (alt) r.boAltCharacterSelected = 1;
    } else {
      if (alt) r.boAltCharacterSelected = 1;
      else if (character) r.boCharacterModelSelected = 0, click();
    }
  } else {  // S
    // From the standard picture a step right tries the second character at x 56 and then the bonus
    // one at 140. A step left wraps round and tries them in the opposite order.
    if (d > 0) {
      if (alt) r.boAltCharacterSelected = 1, click();
      else if (character) r.boCharacterModelSelected = 1, click();
    } else {
      if (character) r.boCharacterModelSelected = 1, click();
      else if (alt) r.boAltCharacterSelected = 1;
    }
  }
}
