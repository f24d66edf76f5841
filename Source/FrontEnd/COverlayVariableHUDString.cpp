// The HUD string widget (see the header).
#include "COverlayVariableHUDString.h"

#include "COverlayManager.h"
#include "Game/UtilSaveStream.h"
#include "feCore/fChangeFactor.h"
#include "qexp_VariableStringHUDOverlay.h"

namespace {
// The widget joins the manager's objective table on the last fixup pass, and that table then holds
// its on/off state. UserFunction1 and UserFunction2 write and read that state as a single integer,
// so their stream layouts must stay matched. New text brings the overlay children to full alpha.
const unsigned char kFullAlpha = 127;
const CECVariableStringHUDOverlay* HudInfo(const CFEntityClass* c) {
  return dynamic_cast<const CECVariableStringHUDOverlay*>(c);
}
}  // namespace

void COverlayVariableHUDString::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableString::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  const CECVariableStringHUDOverlay* e = HudInfo(m_pxEntityInfo);
  // Without a resident manager there is no objective table to join.
  if (COverlayManager* manager = ResidentOverlayManager())
    if (e) manager->RegisterHUDObjective(e->displayObjectiveGroup, this, e->startsActivated);
}

void COverlayVariableHUDString::ValueChanged() {
  COverlayVariableString::ValueChanged();
  SetAllAlpha(kFullAlpha);
}

void COverlayVariableHUDString::SetAllAlpha(unsigned char nAlpha) {
  CFWorldNode* first = children;
  while (first && first->type != EFWORLDNODETYPE_OVERLAY) {
    first = first->next;
    // The children form a ring, so coming back to the start means that no overlay was found.
    if (first == children) first = nullptr;
  }
  if (!first) return;
  CFWorldNode* n = first;
  do {
    // Children of other types can sit between overlays and are passed over.
    if (n->type == EFWORLDNODETYPE_OVERLAY)
      if (CFWorldNodeOverlay* o = dynamic_cast<CFWorldNodeOverlay*>(n)) o->AlterToAlpha(nAlpha, 0.0f, EFCHANGETYPE_NONE);
    n = n->next;
  } while (n && n != first);
}

int COverlayVariableHUDString::UserFunction1(void*) {
  const THudObjective* objective = m_pxOverlayManager ? m_pxOverlayManager->FindHudObjective(Variable()) : nullptr;
  if (g_ppSaveDataPos) UtilWriteInt(g_ppSaveDataPos, objective ? objective->boActive : 1);
  return 1;
}

int COverlayVariableHUDString::UserFunction2(void*) {
  int active = 1;
  // The integer is read even when there is no manager to apply it to, which keeps the stream in
  // place for whatever follows. Without a stream, active stays 1.
  if (g_ppSaveDataPos) UtilReadInt(g_ppSaveDataPos, &active);
  const CECVariableStringHUDOverlay* e = HudInfo(m_pxEntityInfo);
  if (m_pxOverlayManager && e) m_pxOverlayManager->SetHUDObjectiveActive(e->displayObjectiveGroup, active);
  return 1;
}
