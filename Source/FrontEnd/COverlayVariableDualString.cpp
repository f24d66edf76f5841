// The dual string widget (see the header).
#include "COverlayVariableDualString.h"

#include "COverlayManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_VariableDualStringOverlay.h"

namespace {
// Two string overlays take turns, with m_boWhichString naming the current one. When the text
// changes, ValueChanged fades that one out, switches the index and points m_pxStringOverlay at the
// other, so that the base class writes the new text there. PostLoadFixup makes the second overlay
// on the first pass and allows fading from the last. Update hides the widget after its text has
// faded and shows it again when there is text.
const unsigned char kFullAlpha = 127;
// A copy at or below this alpha counts as faded out.
const float kFadedOut = 0.01f;
}  // namespace

const CECVariableDualStringOverlay* COverlayVariableDualString::DualInfo() const {
  return dynamic_cast<const CECVariableDualStringOverlay*>(m_pxEntityInfo);
}

bool COverlayVariableDualString::SubtitlesOff() const {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  // Missing options count as subtitles off; other variables are unaffected by the setting.
  return Variable() == EPSEGAME_VARIABLE_SUBTITLE_STRING &&
         !(options && options->m_xCurrentOptions.m_uOptionsFlags.m_boSubtitles);
}

void COverlayVariableDualString::ColourCopy(CFWorldNodeStringOverlay* copy, float duration) {
  // The type is checked before the pointer is read as a colour, since the variable may hold
  // another kind of value.
  if (!copy || m_xColourVarPointer.m_eVariableType != EVARIABLETYPE_COLOUR || !m_xColourVarPointer.m_uVarPtr.m_pColour)
    return;
  const unsigned char* c = m_xColourVarPointer.m_uVarPtr.m_pColour;
  copy->AlterToRGB(c[0], c[1], c[2], duration, EFCHANGETYPE_NONE);
}

void COverlayVariableDualString::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableString::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECVariableDualStringOverlay* e = DualInfo();
  // This must come before the return below, which leaves on the last pass too. Until the flag is
  // set, new text replaces the old without a fade.
  if (i_nFixupPass == fLastFixupPassNumber) m_boAllowFade = 1;
  if (i_nFixupPass != fFirstFixupPassNumber || !e) return;
  m_xColourVarPointer.InitFromGameVar((EPSEGameVariable)e->nextStringColour);
  m_boWhichString = 0;
  CFWorldNodeStringOverlay* first = m_pxStringOverlay;
  m_paxStringOverlays[0] = first;
  if (!first) return;
  // The copy takes its font client from the original as the text overlay's replication does (shared,
  // or a copy of its own): the original keeps its font.
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // A sibling of the original in the set, which takes it into its drawing ring.
  m_paxStringOverlays[1] =
      level ? dynamic_cast<CFWorldNodeStringOverlay*>(level->CloneNode(first, 1, sector, 1, nullptr, 0)) : nullptr;
  // The clone may already belong to a set, and the test avoids adding it a second time.
  if (m_paxStringOverlays[1] && !m_paxStringOverlays[1]->overlaySet) AddOverlay(m_paxStringOverlays[1]);
  ColourCopy(first, 0.0f);
  // The original starts visible if it already has a string, while the clone starts transparent,
  // ready to be the first incoming copy.
  first->AlterToAlpha(first->stringID ? kFullAlpha : 0, 0.0f, EFCHANGETYPE_NONE);
  if (m_paxStringOverlays[1]) m_paxStringOverlays[1]->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
}

void COverlayVariableDualString::Update() {
  const CECVariableDualStringOverlay* e = DualInfo();
  CFWorldNodeStringOverlay* current = m_paxStringOverlays[m_boWhichString];
  COverlayManager* manager = m_pxOverlayManager;
  if (e && manager && current) {
    const EPSEGameVariable variable = Variable();
    const float alpha = current->properties[EFOVERLAYPROPERTY_A].value;
    if (SubtitlesOff()) {
      if (manager->IsOverlayVisible(variable)) {
        current->AlterToAlpha(0, e->transitionTime, EFCHANGETYPE_NONE);
        // Hiding waits until the fade has brought the alpha down to 0.01; hiding at once would cut
        // the text off.
        if (alpha <= kFadedOut) g_globalData.HideHUD(variable, 0);
      }
    } else if (e->useStringTableEntries && !e->useOnScreenTimers) {
      const unsigned int crc = m_xVarPointer.ReturnVarAsCRC();
      // An empty value hides the widget after the old text has faded out, whereas new text shows
      // it without waiting.
      if (!crc && manager->IsOverlayVisible(variable) && alpha <= kFadedOut)
        manager->HideOverlayByType(variable, 0);
      else if (crc && !manager->IsOverlayVisible(variable))
        manager->ShowOverlayByType(variable);
    }
  }
  COverlayVariableSet::Update();
}

void COverlayVariableDualString::ValueChanged() {
  const CECVariableDualStringOverlay* e = DualInfo();
  const unsigned int crc = DisplayWord();
  if (!e || SubtitlesOff()) {
    if (crc) COverlayVariableString::ValueChanged();
    return;
  }
  if (m_boAllowFade && m_paxStringOverlays[0] && m_paxStringOverlays[1]) {
    m_paxStringOverlays[m_boWhichString]->AlterToAlpha(0, e->transitionTime, EFCHANGETYPE_NONE);
    if (crc) {
      m_boWhichString = !m_boWhichString;
      CFWorldNodeStringOverlay* incoming = m_paxStringOverlays[m_boWhichString];
      // The switch has to precede the base call at the end, or the new text would overwrite the
      // copy that is fading out.
      m_pxStringOverlay = incoming;
      // The alpha is set to 0 at once so that the fade-in starts from transparent, even if this
      // copy was still fading out.
      incoming->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
      ColourCopy(incoming, 0.0f);
      incoming->AlterToAlpha(kFullAlpha, e->transitionTime, EFCHANGETYPE_NONE);
    } else {
      // With no new text the index stays put: the current copy keeps its old words while it fades,
      // and the other is cleared at once.
      m_paxStringOverlays[!m_boWhichString]->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
    }
  }
  if (crc) COverlayVariableString::ValueChanged();
}
