// The message manager (see the header).
#include "CMessageManager.h"

#include "COverlayFloatingText.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"

namespace {
// This is an upper limit: HideText keeps a shorter remaining time, so a text with 0.2 s left still
// goes in 0.2 s.
const float kTakeOverFadeSeconds = 0.5f;
}  // namespace

COverlayFloatingText* CMessageManager::FloatingTextFrom(CFWorldNode* node) {
  if (!node) return nullptr;
  CFWorldNode* n = node;
  // Siblings form a ring, so the walk ends on coming back to node; the null test also ends it on
  // an open chain. The node is tested before stepping, so a lone floating text finds itself.
  do {
    if (COverlayFloatingText* text = dynamic_cast<COverlayFloatingText*>(n)) return text;
    // The set is world data: a child of another kind is never written as a floating text.
    if (!m_boOtherChildLogged) {
      bkPrintf("CMessageManager: *** WARNING child %08X of the message set is no floating text; passed over\n", n->crc);
      m_boOtherChildLogged = 1;
    }
    n = n->next;
  } while (n && n != node);
  return nullptr;
}

void CMessageManager::Init(const char* i_sStringOverlaySet) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFWorldNode* node = level && i_sStringOverlaySet ? (CFWorldNode*)level->FindNode(i_sStringOverlaySet, nullptr, 0) : nullptr;
  UseMessageOverlaySet(dynamic_cast<CFWorldNodeOverlaySet*>(node));
}

void CMessageManager::UseMessageOverlaySet(CFWorldNodeOverlaySet* i_pxSet) {
  m_pxMessageOverlaySet = i_pxSet;
  m_boOtherChildLogged = 0;
  m_pxFirstMessageStringOverlay = m_pxCurrentMessageStringOverlay = i_pxSet ? FloatingTextFrom(i_pxSet->children) : nullptr;
}

COverlayFloatingText* CMessageManager::AddOverideMessage(unsigned short* i_sMessage, float, float (*i_pvStartPos)[3],
                                                         float (*i_pvOffset)[3], unsigned int i_unParentCRC,
                                                         COverlayFloatingText* i_pxFloatingText) {
  // Texts are reused, so the one the caller remembers may by now show another object's message;
  // the CRC test leaves that one alone. The fade must precede StartFloating, because with a single
  // text in the set both act on the same one and the new timer has to win.
  if (i_pxFloatingText && i_pxFloatingText->m_unParentCRC == i_unParentCRC) i_pxFloatingText->HideText(kTakeOverFadeSeconds);
  COverlayFloatingText* text = m_pxCurrentMessageStringOverlay;
  if (!text || !i_pvStartPos) return nullptr;
  text->SetOverlayString(i_sMessage, i_unParentCRC);
  text->StartFloating(i_pvStartPos, i_pvOffset, text->TimeToDisplay());
  // The turn passes on at once, whether or not the next text is still showing: with three texts,
  // the fourth message takes over the first. When no other is found, the same text is kept for the
  // next call.
  m_pxCurrentMessageStringOverlay = FloatingTextFrom(text->next);
  if (!m_pxCurrentMessageStringOverlay) m_pxCurrentMessageStringOverlay = text;
  return text;
}

int CMessageManager::RemoveMessage(unsigned int i_unParentCRC, COverlayFloatingText* i_pxFloatingText) {
  if (!i_pxFloatingText || i_pxFloatingText->m_unParentCRC != i_unParentCRC) return 0;
  i_pxFloatingText->HideText(kTakeOverFadeSeconds);
  return 1;
}
