// The string widget (see the header).
#include "COverlayVariableString.h"

#include "COverlayManager.h"
#include "Game/COverlaySubtitleScrolling.h"
#include "Game/CGlobalData.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_VariableStringOverlay.h"

namespace {
// Counted in characters, including the terminating zero.
const int kTextLength = 64;
// The paging-text overlay's entity class.
const int kPagingTextClass = 83;
}  // namespace

// The entity class is tested before the cast, so a null overlay or one of another class is simply
// left alone.
void OverlayRestartPaging(CFWorldNodeStringOverlay* overlay, float totalTime, int repeat) {
  if (!overlay || !overlay->IsNodeOfEntityClass((EFEntityClassId)kPagingTextClass, false)) return;
  if (COverlaySubtitleScrolling* paging = dynamic_cast<COverlaySubtitleScrolling*>(overlay))
    paging->Init(totalTime, repeat);
}

// Whether the value is a CRC must be settled before the base runs, since its last pass chooses
// between raw word and homed float by that flag. The string overlay is found on the first pass so
// that the base's first ValueChanged can write to it.
void COverlayVariableString::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxStringEntityInfo = dynamic_cast<CECVariableStringOverlay*>(entityClass);
    m_boDisplayValueCRC = m_pxStringEntityInfo && m_pxStringEntityInfo->useStringTableEntries;
  }
  COverlayVariableSet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (!m_pxStringEntityInfo) return;
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxStringOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(m_pxStringEntityInfo->stringOverlay.Node());
  if (i_nFixupPass == fLastFixupPassNumber && m_pxStringEntityInfo->rotation != 0.0f && m_pxStringOverlay)
    m_pxStringOverlay->AlterToOrientation(m_pxStringEntityInfo->rotation, 0.0f, EFCHANGETYPE_NONE, 0);
}

// A string-table widget is shown while its CRC is non-zero and hidden when it becomes 0. This runs
// before the base update and reads the variable itself, so it does not depend on the displayed
// word having changed.
void COverlayVariableString::Update() {
  const CECVariableStringOverlay* e = m_pxStringEntityInfo;
  if (e && e->useStringTableEntries && !e->useOnScreenTimers && m_pxOverlayManager) {
    const EPSEGameVariable variable = Variable();
    const unsigned int crc = m_xVarPointer.ReturnVarAsCRC();
    // Explicit control blocks only the showing; a CRC of 0 hides the overlay regardless.
    if (crc && !m_pxOverlayManager->IsOverlayVisible(variable) &&
        !m_pxOverlayManager->DoesOverlayHaveExplicitControl(variable))
      g_globalData.ShowHUD(variable);
    else if (!crc && m_pxOverlayManager->IsOverlayVisible(variable))
      g_globalData.HideHUD(variable, 0);
  }
  COverlayVariableSet::Update();
}

// The remembered text must be cleared before the base call, because that call refreshes and
// rewrites the text. Otherwise a timer that comes back with a different time would tick at once.
void COverlayVariableString::VisibilityStateChanged(int i_boVisible) {
  if (i_boVisible && m_pxStringEntityInfo &&
      m_pxStringEntityInfo->stringConversionType == EPSESTRING_CONVERSION_TYPE_TIMER)
    m_unLastTimeCRC = 0;
  COverlayVariableSet::VisibilityStateChanged(i_boVisible);
}

void COverlayVariableString::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  WriteText(m_pxStringOverlay);
}

// Picks the format from the entity's settings and the variable's type. String-table entries come
// first, then the maximum display, which takes precedence over the timer and percentage
// conversions.
void COverlayVariableString::WriteText(CFWorldNodeStringOverlay* overlay) {
  const CECVariableStringOverlay* e = m_pxStringEntityInfo;
  if (!e || !overlay) return;
  if (e->useStringTableEntries) {
    // The raw word is the CRC itself, so it must not be read as a float.
    const unsigned int crc = DisplayWord();
    if (CFStringTableResource* table = g_globalData.FindStringTableForString(crc))
      overlay->SetString(table, crc, 0);
    else
      overlay->SetString(CFStringTableResource::badString);
    OverlayRestartPaging(overlay, 0.0f, 0);
    return;
  }
  unsigned short text[kTextLength];
  const float value = DisplayValue();
  const bool isInt = m_xVarPointer.m_eVariableType == EVARIABLETYPE_INT;
  const bool isFloat = m_xVarPointer.m_eVariableType == EVARIABLETYPE_FLOAT;
  // A number-mode widget on a variable that is neither INT nor FLOAT keeps the text it has.
  if (!isInt && !isFloat) return;
  // The maximum is read from the union member that matches the variable's type. An INT at 3 of 10
  // gives "3/10".
  if (e->showMaxValue) {
    if (isInt)
      bkStringNSprintf16(text, kTextLength, "%d/%d", (int)value, m_xVarPointer.m_uMax.m_int);
    else
      bkStringNSprintf16(text, kTextLength, "%.2f/%.2f", value, m_xVarPointer.m_uMax.m_float);
  } else if (e->stringConversionType == EPSESTRING_CONVERSION_TYPE_TIMER) {
    // Fractions of a second are dropped, so 59.9 is formatted as 59 and the text stays the same
    // for many frames.
    COverlayManager::ConvertSecondsToTime(text, kTextLength, (int)value, e->showJustSeconds);
    char narrow[kTextLength];
    int i = 0;
    // The CRC function takes narrow characters, so the text is copied down; the bound leaves room
    // for the terminator.
    for (; i < kTextLength - 1 && text[i]; ++i) narrow[i] = (char)text[i];
    narrow[i] = 0;
    const unsigned int crc = bkStringCRC(narrow, 0);
    if (crc != m_unLastTimeCRC) {
      // A shown timer ticks once per change of its text, and not on its first text.
      if (m_unLastTimeCRC) OverlayPlaySound(e->timerChangeSFX);
      m_unLastTimeCRC = crc;
    }
  } else if (e->stringConversionType == EPSESTRING_CONVERSION_TYPE_PERCENTAGE) {
    // The value is printed as it stands, not divided by the maximum: 42 gives "42%".
    if (isInt)
      bkStringNSprintf16(text, kTextLength, "%d%%", (int)value);
    else
      bkStringNSprintf16(text, kTextLength, "%.2f%%", value);
  } else {
    // The displayed value is homed as a float and truncated here, so an INT on its way to 10 shows
    // 9 at 9.97.
    if (isInt)
      bkStringNSprintf16(text, kTextLength, "%d", (int)value);
    else
      bkStringNSprintf16(text, kTextLength, "%.2f", value);
  }
  overlay->SetString(text);
  OverlayRestartPaging(overlay, 0.0f, 0);
}
