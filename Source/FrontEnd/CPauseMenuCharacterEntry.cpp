// The code-entry page (see the header).
#include "CPauseMenuCharacterEntry.h"

#include "CGameMode_FullFrontEnd.h"
#include "COverlayCharacterEntry.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilNodes.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"

// Turns controller presses into actions on a character entry set and ends with a code or a cancel.
// The constructor looks the set up by name and shows it, and the destructor hides it again. Input
// translates at most one kind of press per call, lets the set perform it first and then closes the
// page on accept or back. If the set was not found its pointer stays null, and Input and the
// destructor leave it alone.
CPauseMenuScreen_CharacterEntry::CPauseMenuScreen_CharacterEntry(CGameMode_PauseMenu* parent)
    : CPauseMenuScreen(parent, "Character Entry Menu") {
  m_pxCharacterEntrySet = parent ? dynamic_cast<COverlayCharacterEntry*>(parent->FindNode("Character Entry Set")) : nullptr;
  if (!m_pxCharacterEntrySet) {
    bkPrintf("PauseMenu: the code-entry page has no \"Character Entry Set\": it closes\n");
    CloseMenu(0);
    return;
  }
  m_pxOverlaySet = m_pxCharacterEntrySet;
  m_pxCharacterEntrySet->nodeFlags.enabled = 1;
  SetHierarchyVisible(m_pxCharacterEntrySet, 1);
  int word = 0;
  Report("Character Entry", &word);
}

CPauseMenuScreen_CharacterEntry::~CPauseMenuScreen_CharacterEntry() {
  if (m_pxCharacterEntrySet) SetHierarchyVisible(m_pxCharacterEntrySet, 0);
}

void CPauseMenuScreen_CharacterEntry::Input() {
  CPauseMenuScreen::Input();
  CGameMode_PauseMenu* p = m_pxParent;
  const CFController* c = p ? p->m_pxController : nullptr;
  if (!c || !m_pxCharacterEntrySet) return;
  // The tests form one chain, so a call yields a single action; a horizontal press hides a
  // vertical one, and both come before accept, back and clear.
  int up = 0, down = 0, left = 0, right = 0, accept = 0, back = 0;
  if (PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL1) || PauseChannelPressed(c, EPAUSECHANNEL_HORIZONTAL2)) {
    p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
    if (PauseChannelValue(c, EPAUSECHANNEL_HORIZONTAL1) < 1 && PauseChannelValue(c, EPAUSECHANNEL_HORIZONTAL2) < 1)
      left = 1;
    else
      right = 1;
  } else if (PauseChannelPressed(c, EPAUSECHANNEL_VERTICAL1) || PauseChannelPressed(c, EPAUSECHANNEL_VERTICAL2)) {
    p->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
    // The two vertical channels have opposite signs for up. A value of 1 on the first or -1 on the
    // second gives up, while 1 on the second with 0 on the first gives down.
    if (PauseChannelValue(c, EPAUSECHANNEL_VERTICAL1) < 1 && PauseChannelValue(c, EPAUSECHANNEL_VERTICAL2) >= 0)
      down = 1;
    else
      up = 1;
  } else if (PauseChannelPressed(c, EPAUSECHANNEL_ACCEPT)) {
    p->PlayFrontEndSound(EFRONTENDSOUND_SELECT);
    accept = 1;
  } else if (PauseChannelPressed(c, EPAUSECHANNEL_BACK)) {
    p->PlayFrontEndSound(EFRONTENDSOUND_CANCEL);
    back = 1;
  } else if (PauseChannelPressed(c, EPAUSECHANNEL_CLEAR)) {
    // Clearing returns early, so it makes no sound, does not reset the attract timer and performs
    // no action on the set.
    m_pxCharacterEntrySet->ClearEntry();
    return;
  } else {
    return;
  }
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
  m_pxCharacterEntrySet->PerformAction(up, down, left, right, accept, back);
  int word = 1;
  if (back) {
    Report("Character Entry", &word);
    CloseMenu(0);
  } else if (accept) {
    // The CRC is taken after PerformAction and before CloseMenu, so the text is read while the
    // page is still open. What follows needs only the number.
    const unsigned int code = bkStringCRC(m_pxCharacterEntrySet->GetCurrentString(), 0);
    Report("Character Entry", &word);
    CloseMenu(0);
    // What the code unlocks the game progress reports itself.
    if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->ProcessCheat(code);
  }
}
