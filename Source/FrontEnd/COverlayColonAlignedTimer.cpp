// The colon-aligned timer (see the header).
#include "COverlayColonAlignedTimer.h"

#include "COverlayManager.h"
#include "Game/CGlobalData.h"
#include "bKernel/bkString.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_VariableColonAlignedTimer.h"

namespace {
const int kTextLength = 16;
}  // namespace

// The two texts are looked up once, on the first pass. Either stays null when its setting refers
// to no string overlay, which ValueChanged checks before drawing.
void COverlayColonAlignedTimer::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableSet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  const CECVariableColonAlignedTimer* e = dynamic_cast<const CECVariableColonAlignedTimer*>(m_pxEntityInfo);
  if (!e) return;
  m_pxSecondsOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(e->secondsStringOverlay.Node());
  m_pxHundredthsOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(e->hundredthsStringOverlay.Node());
}

void COverlayColonAlignedTimer::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  const CECVariableColonAlignedTimer* e = dynamic_cast<const CECVariableColonAlignedTimer*>(m_pxEntityInfo);
  if (!e) return;
  // The variable itself, not the homed value: a timer never lags.
  const float time = m_xVarPointer.ReturnVarAsFloat();
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  // Infinite time overrides the variable, and the texts read "0" and ":00".
  if (progress && progress->m_boInfiniteTime) {
    m_nDisplayedSeconds = m_nDisplayedHundredths = 0;
  } else if (e->minsAndSeconds) {
    // In this mode m_nDisplayedSeconds receives the minutes and m_nDisplayedHundredths the
    // seconds.
    COverlayManager::ConvertSecondsToMinSeconds(&m_nDisplayedSeconds, &m_nDisplayedHundredths, time);
  } else {
    // Both parts are cut off, not rounded, so a positive time never shows 100 hundredths: 12.75
    // gives 12 and 75, and 12.999 gives 12 and 99.
    m_nDisplayedSeconds = (int)time;
    m_nDisplayedHundredths = (int)((time - (float)m_nDisplayedSeconds) * 100.0f);
  }
  // Without both texts there is nothing to draw on.
  if (!m_pxSecondsOverlay || !m_pxHundredthsOverlay) return;
  unsigned short text[kTextLength];
  bkStringNSprintf16(text, kTextLength, "%d", m_nDisplayedSeconds);
  m_pxSecondsOverlay->SetString(text);
  // The colon belongs to the second text, and the zero padding keeps that text two digits wide: 5
  // shows as ":05".
  bkStringNSprintf16(text, kTextLength, ":%02d", m_nDisplayedHundredths);
  m_pxHundredthsOverlay->SetString(text);
}
