// The info widget (see the header).
#include "COverlayVariableInfo.h"

#include "COverlayManager.h"
#include "COverlayVariableString.h"
#include "Game/CGlobalData.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_VariableInfoOverlay.h"

namespace {
// SetInfo puts up a timed message if its priority is high enough, and Update counts the time down,
// then hides the widget and resets the priority. A display time of 0 means that nothing is
// showing. Both check this option, so turning it off ends a running message and keeps new ones
// hidden.
bool TutorialOn() {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  return options && options->m_xCurrentOptions.m_uOptionsFlags.m_boLiveInfo;
}
}  // namespace

void COverlayVariableInfo::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableSet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  const CECVariableInfoOverlay* e = dynamic_cast<const CECVariableInfoOverlay*>(m_pxEntityInfo);
  m_pxMessageString = e ? dynamic_cast<CFWorldNodeStringOverlay*>(e->quickInfoString.Node()) : nullptr;
}

void COverlayVariableInfo::Update() {
  // No homing, highlight or showing of its own: only the overlays' tweens.
  CFWorldNodeOverlaySet::Update();
  if (m_nDisplayTime <= 0.0f) return;
  m_nDisplayTime -= CFSystem::deltaTSeconds;
  if (m_nDisplayTime <= 0.0f || !TutorialOn()) {
    m_nDisplayTime = 0.0f;
    if (m_pxOverlayManager) m_pxOverlayManager->HideOverlayByType(Variable(), 0);
    m_nPriority = 0;
  }
}

void COverlayVariableInfo::SetInfo(unsigned int i_unStringCRC, int i_nPriority, float i_nDisplayForTime) {
  // A message of equal priority replaces the current one: while a 2 is showing, a 1 is refused and
  // another 2 accepted.
  if (!m_pxMessageString || !i_unStringCRC || i_nPriority < m_nPriority) return;
  m_nPriority = i_nPriority;
  const unsigned int before = m_pxMessageString->stringID;
  if (g_globalData.m_pxGameText) m_pxMessageString->SetString(g_globalData.m_pxGameText, i_unStringCRC, 0);
  m_nDisplayTime = TutorialOn() ? i_nDisplayForTime : 0.0f;
  if (m_nDisplayTime > 0.0f) {
    g_globalData.ShowHUD(Variable());
  } else {
    g_globalData.HideHUD(Variable(), 0);
    // The priority is dropped again so that a message that was not shown can't block later ones.
    m_nPriority = 0;
  }
  // Repeating the same string leaves its paging where it was and just renews the display time.
  if (m_pxMessageString->stringID != before) OverlayRestartPaging(m_pxMessageString, m_nDisplayTime, 1);
}
