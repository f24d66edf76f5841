// The scrolling subtitle overlay.
#include "COverlaySubtitleScrolling.h"

#include "CConversationManager.h"
#include "CGlobalData.h"
#include "feCore/CFSystem.h"
#include "qexp_OverlayPagingText.h"

namespace {
/// Whether the resident conversation manager is running a cutscene's conversation.
bool InCutsceneConversation() {
  const CConversationManager* conversations = CConversationManager::Resident();
  return conversations && conversations->m_xConversationFlags.boActive &&
         conversations->m_xConversationFlags.boCutsceneConversation;
}

const float kFadeSeconds = 0.25f;
const float kDefaultTimePerLine = 1.0f;
const int kDefaultLinesToShow = 2;

unsigned char Scaled(unsigned char alpha, float factor) {
  if (factor <= 0.0f) return 0;
  if (factor >= 1.0f) return alpha;
  return (unsigned char)((float)alpha * factor);
}
}  // namespace

COverlaySubtitleScrolling::COverlaySubtitleScrolling()
    : TGameNode<CFWorldNodeStringOverlay>("COverlaySubtitleScrolling", kGameFamilyOverlay),
      m_boInitialSetup(1),
      m_boRepeat(0),
      m_nLineNum(0),
      m_nLinesToShow(2),
      m_nMaxLines(0),
      m_nTotalTime(0.0f),
      m_nLineSize(0.0f),
      m_nTimePerLine(0.0f),
      m_nLineTimer(0.0f),
      m_nFadeTime(kFadeSeconds) {
  postProcessGlyphsCallback = PostProcessGlyphsCallback;
  glyphCallbackContext = this;
}

void COverlaySubtitleScrolling::PostProcessGlyphsCallback(CFWorldNodeStringOverlay*, void* context,
                                                          _TFGlyphPosColour* glyphs, int count) {
  static_cast<COverlaySubtitleScrolling*>(context)->PostProcessGlyphs(glyphs, count);
}

void COverlaySubtitleScrolling::Init(float totalTime, int boRepeat) {
  // Leaves the line count and timers to the first PostProcessGlyphs call, because the laid-out
  // lines are known only there.
  m_boInitialSetup = 1;
  m_boRepeat = boRepeat;
  m_nLineNum = m_nPreviousLineNum = 0;
  m_nMaxLines = 0;
  // The node's class says whether it follows the spoken subtitle, its time per line and how many lines
  // it shows; a node without one shows two lines a second each.
  const CECOverlayPagingText* paging = entityClass ? dynamic_cast<const CECOverlayPagingText*>(entityClass) : nullptr;
  const int followsSubtitle = paging ? paging->subtitleText : 0;
  const float classTimePerLine = paging ? paging->timePerLine : kDefaultTimePerLine;
  const int classLinesToShow = paging ? paging->linesToShow : kDefaultLinesToShow;
  // A page of 0 lines would make the step to the next page 0, and the text would never move on.
  m_nLinesToShow = classLinesToShow > 0 ? classLinesToShow : 1;
  // Each branch sets one of total time and time per line and zeroes the other; a nonzero total is
  // later divided by the line count. During a cutscene conversation the global time is used as the
  // time per line, undivided.
  if (followsSubtitle) {
    if (InCutsceneConversation()) {
      m_nTimePerLine = g_globalData.m_nSubtitleTotalTime;
      m_nTotalTime = 0.0f;
    } else {
      m_nTotalTime = g_globalData.m_nSubtitleTotalTime;
      m_nTimePerLine = 0.0f;
    }
  } else if (totalTime != 0.0f) {
    m_nTotalTime = totalTime;
    m_nTimePerLine = 0.0f;
  } else {
    m_nTotalTime = 0.0f;
    m_nTimePerLine = classTimePerLine;
  }
  m_nLineTimer = 0.0f;
  m_nLineSize = 0.0f;
  m_nFadeTime = kFadeSeconds;
}

void COverlaySubtitleScrolling::PostProcessGlyphs(_TFGlyphPosColour* positions, int count) {
  // Without glyphs the timers stand still and the initial setup stays pending. Time advances only
  // in this method, so it must run once a frame.
  if (!positions || count <= 0 || !glyphs) return;
  if (m_boInitialSetup) {
    m_boInitialSetup = 0;
    m_nLineSize = glyphs[0].height;
    // Relies on the glyphs being in line order, the last one lying on the last line.
    m_nMaxLines = glyphs[count - 1].line + 1;
    if (m_nMaxLines < 1) m_nMaxLines = 1;
    // A total of 6 s over 3 lines gives 2 s per line, and so 4 s for a page of 2 lines.
    if (m_nTotalTime != 0.0f) m_nTimePerLine = m_nTotalTime / (float)m_nMaxLines;
    if (m_nTimePerLine == 0.0f) m_nTimePerLine = kDefaultTimePerLine;
    m_nLineTimer = m_nTimePerLine * (float)m_nLinesToShow;
    if (InCutsceneConversation())
      CConversationManager::Resident()->m_nCutsceneSubtitleTimeLeft = m_nTimePerLine * (float)(m_nMaxLines + 2);
  }
  const bool lastPage = m_nLineNum + m_nLinesToShow >= m_nMaxLines;
  if (!(lastPage && !m_boRepeat)) {
    m_nLineTimer -= CFSystem::deltaTSeconds;
    if (m_nLineTimer <= 0.0f) {
      const int next = m_nLineNum + m_nLinesToShow < m_nMaxLines ? m_nLineNum + m_nLinesToShow : 0;
      // Repeating text that fits on one page returns to the same line, so only the timer restarts
      // and no new fade begins.
      if (next != m_nLineNum) {
        m_nPreviousLineNum = m_nLineNum;
        m_nLineNum = next;
        m_nFadeTime = kFadeSeconds;
      }
      m_nLineTimer = m_nTimePerLine * (float)m_nLinesToShow;
    }
  }
  m_nFadeTime -= CFSystem::deltaTSeconds;
  if (m_nFadeTime < 0.0f) m_nFadeTime = 0.0f;

  const float step = m_nLineSize + lineSpacing;
  const int shown = m_nMaxLines - m_nLineNum < m_nLinesToShow ? m_nMaxLines - m_nLineNum : m_nLinesToShow;
  const int missing = m_nLinesToShow - shown;
  const float currentShift = step * (float)m_nLineNum - 0.5f * step * (float)missing;
  const float previousShift = step * (float)m_nPreviousLineNum;
  // After Init both line numbers are 0, so the first page fades in with no outgoing page.
  const bool fading = m_nFadeTime > 0.0f && m_nPreviousLineNum != m_nLineNum;
  for (int i = 0; i < count; ++i) {
    const int line = glyphs[i].line;
    _TFGlyphPosColour& p = positions[i];
    // Lines on neither page keep alpha 0, which hides them without removing their glyphs.
    float shift = 0.0f, alpha = 0.0f;
    if (line >= m_nLineNum && line < m_nLineNum + m_nLinesToShow) {
      shift = currentShift;
      // The factor 4 is 1 / kFadeSeconds and must change with it. With 0.1 s left, the new page is
      // at 0.6 and the old one at 0.4.
      alpha = 1.0f - 4.0f * m_nFadeTime;
    } else if (fading && line >= m_nPreviousLineNum && line < m_nPreviousLineNum + m_nLinesToShow) {
      shift = previousShift;
      alpha = 4.0f * m_nFadeTime;
    }
    // The shift is added in place, so the positions must be freshly laid out for each call or the
    // shifts would accumulate.
    for (int c = 0; c < 4; ++c) p.yPos[c] += shift;
    p.colour.a = Scaled(p.colour.a, alpha);
  }
}
