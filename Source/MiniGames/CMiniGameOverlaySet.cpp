// The mini-game overlay set (see the header).
#include "CMiniGameOverlaySet.h"

#include "qexp_MiniGameOverlaySet.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CStringTableManager.h"
#include "Game/CVariablePointer.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/stringTable.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldSector.h"

namespace {

const char* const kStringTableName = "MiniGames String Table";
const char* const kPercentKey = "PERCENT";
// The page's pause when the world gives the set no entity class.
const float kDefaultPauseTimeBeforeExit = 2.0f;

// Null for an empty reference and also for a node of another kind; Show and SetKey accept that
// null, so a page may lack some of its overlays.
CFWorldNodeStringOverlay* StringOverlayOf(const TFWorldNodeRef& ref) {
  return dynamic_cast<CFWorldNodeStringOverlay*>(ref.Node());
}

void Show(CFWorldNodeStringOverlay* overlay, int visible) {
  if (overlay) overlay->ShowNode(visible);
}

void SetKey(CFWorldNodeStringOverlay* overlay, unsigned int key) {
  if (overlay) overlay->SetString(key, 0);
}

/// The entry's text; null when the table is not in or lacks the entry (rather than the table's
/// stand-in text for a missing string).
const unsigned short* EntryText(CFStringTableResource* table, unsigned int key, int offset) {
  // Key 0 means no key and is not looked up.
  _TBStringTableString* entry = table && key ? table->FindStringTableEntryByCRC(key, offset) : nullptr;
  return entry ? entry->string.get() : nullptr;
}

/// The number through the format when it is a safe one, else plain, into a buffer of `chars` units.
void FormatNumber(unsigned short* out, unsigned int chars, const unsigned short* format, int value, const char* plain) {
  if (format && CMiniGameOverlaySet::IsOneIntegerFormat(format))
    bkStringNSprintf16(out, chars, format, value);
  else
    bkStringNSprintf16(out, chars, plain, value);
}

}  // namespace

CMiniGameOverlaySet::CMiniGameOverlaySet()
    : m_pxStringTable(nullptr),
      m_pxInstructions(nullptr),
      m_pxResultsTitle(nullptr),
      m_pxResultsItems{},
      m_pxResultsValues{},
      m_pxScoreText(nullptr),
      m_pxBottomAwaitsText(nullptr),
      m_pxContinueText(nullptr),
      m_un32NumResultsItems(0),
      m_fContinueDisplayTimer(0.0f),
      m_unScoreFormatCRC(0) {}

// Releases the table only if the last PreShutdown pass has not; clearing the pointer in both
// places keeps it to one release.
CMiniGameOverlaySet::~CMiniGameOverlaySet() {
  if (m_pxStringTable) m_pxStringTable->Release();
  m_pxStringTable = nullptr;
}

CECMiniGameOverlaySet* CMiniGameOverlaySet::EntityInfo() const {
  return dynamic_cast<CECMiniGameOverlaySet*>(entityClass);
}

void CMiniGameOverlaySet::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) {
  CFWorldNodeOverlaySet::PostLoadFixup(i_pxWorld, i_nPassNumber);
  if (i_nPassNumber != fFirstFixupPassNumber) return;
  if (const CECMiniGameOverlaySet* ec = EntityInfo()) {
    m_pxInstructions = StringOverlayOf(ec->instructionsText);
    m_pxResultsTitle = StringOverlayOf(ec->resultsTitle);
    m_pxScoreText = StringOverlayOf(ec->pointsText);
    m_pxBottomAwaitsText = StringOverlayOf(ec->bottomAwaitsText);
    for (int i = 0; i < MINIGAME_OVERLAY_RESULT_ROWS; ++i) {
      m_pxResultsItems[i] = StringOverlayOf(ec->resultName[i]);
      m_pxResultsValues[i] = StringOverlayOf(ec->resultValue[i]);
    }
    m_pxContinueText = StringOverlayOf(ec->continueText);
    if (!m_pxInstructions || !m_pxResultsTitle || !m_pxScoreText || !m_pxBottomAwaitsText)
      bkPrintf("CMiniGameOverlaySet: *** WARNING node 0x%08x lacks one of its page's texts; it is left out\n", crc);
  }
  m_un32NumResultsItems = 0;
  if (feResourceHandler && !m_pxStringTable) {
    // The table is looked for in the package of the node's own sector, or in any package when the
    // node has no sector.
    const unsigned int pakCRC = sector ? bkStringLwrCRC(sector->packageName, 0) : FRESOURCE_ANYPACKAGE;
    CLocalStringTableResource* table = new ("File", 0, 0x1001) CLocalStringTableResource(pakCRC, kStringTableName);
    if (table) m_pxStringTable = static_cast<CFStringTableResource*>(feResourceHandler->RegisterClient(table, i_pxWorld, 0));
  }
}

void CMiniGameOverlaySet::PreShutdown(int i_nShutdownPass) {
  CFWorldNodeOverlaySet::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass != fLastShutdownPassNumber || !m_pxStringTable) return;
  m_pxStringTable->Release();
  m_pxStringTable = nullptr;
}

// Any value other than ESCREEN_INSTRUCTIONS gives the results page.
void CMiniGameOverlaySet::ShowItemsForScreen(ESCREEN i_eScreen) {
  const int instructions = i_eScreen == ESCREEN_INSTRUCTIONS;
  Show(m_pxInstructions, instructions);
  Show(m_pxResultsTitle, instructions);
  Show(m_pxScoreText, !instructions);
  Show(m_pxBottomAwaitsText, !instructions);
  // The rows start hidden on both pages and AddResultsItem shows each one it fills, so the page
  // must be switched before its rows are added.
  for (int i = 0; i < MINIGAME_OVERLAY_RESULT_ROWS; ++i) {
    Show(m_pxResultsItems[i], 0);
    Show(m_pxResultsValues[i], 0);
  }
  if (!m_pxContinueText) return;
  // Hiding the prompt is also what makes CanExit answer 0 until the countdown ends.
  m_pxContinueText->ShowNode(0);
  const CECMiniGameOverlaySet* ec = EntityInfo();
  m_fContinueDisplayTimer = ec ? ec->pauseTimeBeforeExit : kDefaultPauseTimeBeforeExit;
  // No pause to count down: the prompt shows at once, or the page could never be left.
  if (!(m_fContinueDisplayTimer > 0.0f)) {
    m_fContinueDisplayTimer = 0.0f;
    ShowContinuePrompt();
  }
}

void CMiniGameOverlaySet::SetInstructions(unsigned int un32InstructionsTextCRC) { SetKey(m_pxInstructions, un32InstructionsTextCRC); }

void CMiniGameOverlaySet::SetResultsTitle(unsigned int un32StringCRC) { SetKey(m_pxResultsTitle, un32StringCRC); }

int CMiniGameOverlaySet::AddResultsItem(unsigned int un32ResultsItemCRC, int n32Score, int boPercent) {
  if (m_un32NumResultsItems >= MINIGAME_OVERLAY_RESULT_ROWS) return 0;
  CFWorldNodeStringOverlay* label = m_pxResultsItems[m_un32NumResultsItems];
  CFWorldNodeStringOverlay* value = m_pxResultsValues[m_un32NumResultsItems];
  Show(label, 1);
  SetKey(label, un32ResultsItemCRC);
  // -1 marks a row that has a label but no number, so a real score of -1 cannot be displayed.
  if (n32Score == -1) {
    Show(value, 0);
  } else if (value) {
    value->ShowNode(1);
    // With a "PERCENT" entry of "%d%%" a score of 75 reads "75%"; if the table or the entry is
    // missing it reads "75".
    const unsigned short* format = boPercent ? EntryText(m_pxStringTable, bkStringCRC(kPercentKey, 0), 0) : nullptr;
    unsigned short text[MINIGAME_OVERLAY_VALUE_CHARS];
    FormatNumber(text, MINIGAME_OVERLAY_VALUE_CHARS, format, n32Score, "%d");
    value->SetString(text);
  }
  // The row counts even when its overlays are missing, so labels and values keep their places on
  // the page.
  ++m_un32NumResultsItems;
  return 1;
}

void CMiniGameOverlaySet::SetZPoints(unsigned int unPoints) {
  // A nonzero stringID refreshes the saved key and a zero one leaves the earlier key in place, so
  // the format can still be found on a later call.
  if (m_pxScoreText && m_pxScoreText->stringID) m_unScoreFormatCRC = m_pxScoreText->stringID;
  const unsigned short* format =
      m_pxScoreText ? EntryText(m_pxScoreText->stringTableResource, m_unScoreFormatCRC, m_pxScoreText->stringTableOffset)
                    : nullptr;
  // format is null whenever m_pxScoreText is, so past this test the line can be used without
  // another check.
  if (!unPoints || !format) {
    Show(m_pxScoreText, 0);
    return;
  }
  m_pxScoreText->ShowNode(1);
  unsigned short text[MINIGAME_OVERLAY_POINTS_CHARS];
  FormatNumber(text, MINIGAME_OVERLAY_POINTS_CHARS, format, (int)unPoints, "%u");
  m_pxScoreText->SetString(text);
  // Adds on every call: 50 points set twice raise the total by 100. Call it once per award, not to
  // refresh the display.
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->m_nTotalZsCollected += (int)unPoints;
}

void CMiniGameOverlaySet::SetCarryOnText(unsigned int un32StringCRC) {
  Show(m_pxBottomAwaitsText, un32StringCRC != 0);
  if (un32StringCRC) SetKey(m_pxBottomAwaitsText, un32StringCRC);
}

// The prompt's own visible flag is the state; there is no separate "may leave" flag to keep in
// step.
int CMiniGameOverlaySet::CanExit() const { return !m_pxContinueText || m_pxContinueText->nodeFlags.visible; }

// Needs m_pxContinueText; both callers have tested it.
void CMiniGameOverlaySet::ShowContinuePrompt() {
  m_pxContinueText->ShowNode(1);
  g_globalData.HideHUD(EPSEGAME_VARIABLE_SUBTITLE_STRING, 1);
}

// The countdown runs on drawing, so it advances only when the set is drawn. With a pause of 2
// seconds and frames of 0.5, the prompt shows on the fourth draw. The timer then rests at 0, which
// makes the early return above the subtraction skip later frames, so the prompt is triggered once
// per page.
void CMiniGameOverlaySet::Render_Foreground(TFRoomViewInfo* roomView) {
  CFWorldNodeOverlaySet::Render_Foreground(roomView);
  if (!m_pxContinueText || !(m_fContinueDisplayTimer > 0.0f)) return;
  m_fContinueDisplayTimer -= CFSystem::deltaTSeconds;
  if (m_fContinueDisplayTimer > 0.0f) return;
  m_fContinueDisplayTimer = 0.0f;
  ShowContinuePrompt();
}

// "%d" and "Z: %3d" pass. "100%%" fails because it converts nothing, "%d of %d" fails at its
// second conversion, and "%s", "%u", "%-3d" and "%ld" fail at the first character that is neither
// a digit nor 'd'.
int CMiniGameOverlaySet::IsOneIntegerFormat(const unsigned short* i_pFormat) {
  if (!i_pFormat) return 0;
  int conversions = 0;
  for (const unsigned short* f = i_pFormat; *f; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == '%') continue;
    while (*f >= '0' && *f <= '9') ++f;
    // A lone '%' at the end of the text leaves f on the terminator, which is not 'd'; returning
    // here keeps the loop from stepping past the end.
    if (*f != 'd' || ++conversions > 1) return 0;
  }
  return conversions == 1;
}
