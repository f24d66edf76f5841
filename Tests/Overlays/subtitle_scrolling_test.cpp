// The scrolling subtitle: pages of the lines shown at a time, the shorter last page moved back by
// half a line per missing line, the fade between pages, and the end or the repeat.
#include <string.h>

#include <vector>

#include "Game/CGlobalData.h"
#include "Game/COverlaySubtitleScrolling.h"
#include "feCore/CFSystem.h"
#include "overlay_support.h"
#include "qexp_OverlayPagingText.h"

namespace overlaytest {
namespace {

const float kLine = 10.0f;  // glyph height; spacing 0

class SubtitleScrolling : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    subtitle = Add(new ("File", 0, 0x1001) COverlaySubtitleScrolling(), "subtitle");
    // One glyph per line, five lines.
    for (int line = 0; line < 5; ++line) {
      _TFPrintGlyphInfo g;
      memset(&g, 0, sizeof g);
      g.height = kLine;
      g.line = (signed char)line;
      laidOut.push_back(g);
    }
    subtitle->glyphs = laidOut.data();
    subtitle->lineSpacing = 0.0f;
    CFSystem::deltaTSeconds = 0.5f;
  }
  void TearDown() override {
    subtitle->glyphs = nullptr;
    OverlayTest::TearDown();
  }
  /// One layout: each line's y shift and alpha (from y 0 and alpha 100 for every line).
  struct Frame {
    std::vector<float> shift;
    std::vector<int> alpha;
  };
  Frame Layout() {
    std::vector<_TFGlyphPosColour> p(5);
    for (_TFGlyphPosColour& q : p) {
      memset(&q, 0, sizeof q);
      q.colour.a = 100;
    }
    subtitle->postProcessGlyphsCallback(subtitle, subtitle->glyphCallbackContext, p.data(), 5);
    Frame f;
    for (const _TFGlyphPosColour& q : p) f.shift.push_back(q.yPos[0]), f.alpha.push_back(q.colour.a);
    return f;
  }
  std::vector<int> Visible(const Frame& f) {
    std::vector<int> lines;
    for (int i = 0; i < 5; ++i)
      if (f.alpha[i] == 100) lines.push_back(i);
    return lines;
  }
  COverlaySubtitleScrolling* subtitle = nullptr;
  std::vector<_TFPrintGlyphInfo> laidOut;
};

}  // namespace

TEST_F(SubtitleScrolling, FiveLinesTwoAtATimeShowPagesOfTwoTwoAndOneThenStop) {
  CFSystem::deltaTSeconds = 0.1f;
  subtitle->Init(0.0f, 0);  // the class's second a line, two lines shown
  Frame f = Layout();
  EXPECT_NEAR(f.alpha[0], 40, 1) << "fading in: 1 - 4 x 0.15";
  f = Layout();
  f = Layout();
  EXPECT_EQ(Visible(f), (std::vector<int>{0, 1}));
  EXPECT_EQ(f.shift[0], 0.0f);
  const struct {
    int firstLine;
    std::vector<int> lines;
    float shift;
  } pages[] = {{2, {2, 3}, 2 * kLine}, {4, {4}, 4 * kLine - 0.5f * kLine}};  // the last moved back half a line
  for (const auto& page : pages) {
    const int before = subtitle->m_nLineNum;
    int frames = 3;  // already shown on this page
    while (subtitle->m_nLineNum == before && frames < 40) f = Layout(), ++frames;
    EXPECT_NEAR(frames, 20, 1) << "two seconds a page";
    EXPECT_EQ(subtitle->m_nLineNum, page.firstLine);
    EXPECT_NEAR(f.alpha[before], 60, 1) << "the previous page fades out: 4 x 0.15";
    EXPECT_NEAR(f.alpha[page.firstLine], 40, 1) << "the new one fades in";
    f = Layout();
    f = Layout();
    EXPECT_EQ(Visible(f), page.lines);
    EXPECT_EQ(f.shift[page.firstLine], page.shift);
  }
  for (int i = 0; i < 40; ++i) f = Layout();
  EXPECT_EQ(subtitle->m_nLineNum, 4) << "the last page stays without repeat";
}

TEST_F(SubtitleScrolling, ARepeatingSubtitleGoesBackToTheFirstPage) {
  subtitle->Init(0.0f, 1);
  std::vector<int> pages;
  for (int i = 0; i < 14; ++i) {
    Layout();
    if (pages.empty() || pages.back() != subtitle->m_nLineNum) pages.push_back(subtitle->m_nLineNum);
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 2, 4, 0}));
}

TEST_F(SubtitleScrolling, AGivenTotalTimeIsSharedAmongTheLines) {
  subtitle->Init(10.0f, 0);
  Layout();
  EXPECT_EQ(subtitle->m_nTimePerLine, 2.0f);
  EXPECT_EQ(subtitle->m_nMaxLines, 5);
  EXPECT_EQ(subtitle->m_nLineTimer, 4.0f - 0.5f);
}

TEST_F(SubtitleScrolling, ThePagingTextClassGivesTheLinesShownAndTheTimePerLine) {
  CIECOverlayPagingText* paging = new ("File", 0, 0x1001) CIECOverlayPagingText();
  paging->timePerLine = 3.0f;
  paging->linesToShow = 3;
  subtitle->entityClass = paging;  // the node releases it
  subtitle->Init(0.0f, 0);
  EXPECT_EQ(subtitle->m_nLinesToShow, 3);
  EXPECT_EQ(subtitle->m_nTimePerLine, 3.0f);
  Layout();
  EXPECT_EQ(subtitle->m_nLineTimer, 9.0f - 0.5f) << "three lines of three seconds";
  // Following the spoken subtitle (outside a cutscene), its total time is shared among the lines.
  paging->subtitleText = 1;
  g_globalData.m_nSubtitleTotalTime = 10.0f;
  subtitle->Init(4.0f, 0);
  EXPECT_EQ(subtitle->m_nTotalTime, 10.0f) << "the subtitle's time, not the one given";
  g_globalData.m_nSubtitleTotalTime = 0.0f;
}

}  // namespace overlaytest
