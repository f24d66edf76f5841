// The mini-game overlay set: which texts each page shows, the result rows and their value formats,
// the Z points, and when a page may be left.
#include <gtest/gtest.h>

#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "MiniGames/CMiniGameOverlaySet.h"
#include "bKernel/crc.h"
#include "feCore/CFSystem.h"
#include "minigame_pages.h"
#include "qexp_MiniGameOverlaySet.h"
#include "qftest.h"

namespace {

// The fixture owns the progress and the entity class; the set and its texts belong to pages. Tests
// call pages.Build() themselves, because some need several sets with different string tables, so
// the set is null until then. SetUp starts the heap before its first allocation, and TearDown
// shuts it down last, after everything taken from it is deleted.
class OverlaySet : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CFWorldNodeOverlaySet::renderOverlays = 0;
  }
  void TearDown() override {
    // The set only borrows ec, which is deleted first, so the pointer is cleared before the set
    // itself goes in pages.Destroy(). A test that never built a set has nothing to clear.
    if (pages.set) pages.set->entityClass = nullptr;
    delete ec;
    pages.Destroy();
    delete progress;
    g_globalData = CGlobalData();
    CFWorldNodeOverlaySet::renderOverlays = 1;
    bShutdownHeap();
  }
  /// The set with an entity class giving the page's pause.
  void WithPause(float seconds) {
    // Needs a built set. The pause is written after InitEntityClass(), so nothing that call sets
    // up can replace the value given here.
    ec = new ("File", 0, 0x1001) CECMiniGameOverlaySet();
    ec->InitEntityClass();
    ec->pauseTimeBeforeExit = seconds;
    pages.set->entityClass = ec;
  }
  void Draw(int frames) {
    // Each call counts as one frame of CFSystem::deltaTSeconds, so the time drawn is frames times
    // that value.
    for (int i = 0; i < frames; ++i) pages.set->Render_Foreground(nullptr);
  }
  bool Shown(const CFWorldNodeStringOverlay* t) const { return MiniGamePages::Visible(t); }

  MiniGamePages pages;
  CECMiniGameOverlaySet* ec = nullptr;
  CGameProgress* progress = nullptr;
};

TEST_F(OverlaySet, EachPageShowsItsTextsAndHidesTheRowsAndThePrompt) {
  pages.Build();
  CMiniGameOverlaySet* s = pages.set;
  // MiniGamePages makes its texts hidden, so all are shown first: a text found hidden below was
  // hidden by ShowItemsForScreen().
  for (CFWorldNodeStringOverlay* t : pages.texts) t->ShowNode(1);
  const struct {
    ESCREEN screen;
    bool instructions, title, points, closing;
  } rows[] = {{ESCREEN_INSTRUCTIONS, true, true, false, false}, {ESCREEN_RESULTS, false, false, true, true}};
  // The second page starts from what the first left, so it must bring back the points and closing
  // lines that the instructions page hid.
  for (const auto& r : rows) {
    s->ShowItemsForScreen(r.screen);
    EXPECT_EQ(Shown(s->m_pxInstructions), r.instructions) << r.screen;
    EXPECT_EQ(Shown(s->m_pxResultsTitle), r.title) << r.screen;
    EXPECT_EQ(Shown(s->m_pxScoreText), r.points) << r.screen;
    EXPECT_EQ(Shown(s->m_pxBottomAwaitsText), r.closing) << r.screen;
    for (int i = 0; i < MINIGAME_OVERLAY_RESULT_ROWS; ++i) {
      EXPECT_FALSE(Shown(s->m_pxResultsItems[i])) << r.screen;
      EXPECT_FALSE(Shown(s->m_pxResultsValues[i])) << r.screen;
    }
    EXPECT_FALSE(Shown(s->m_pxContinueText)) << r.screen;
    EXPECT_FLOAT_EQ(s->m_fContinueDisplayTimer, 2.0f) << "the default pause";
  }
}

TEST_F(OverlaySet, RowsFillInOrderAFourthIsRefusedAndMinusOneHidesTheValue) {
  pages.Build();
  CMiniGameOverlaySet* s = pages.set;
  s->ShowItemsForScreen(ESCREEN_RESULTS);
  // Changing the page leaves the row count alone, so the test sets its own starting point of 0
  // before filling rows.
  s->m_un32NumResultsItems = 0;
  EXPECT_EQ(s->AddResultsItem(bkStringCRC("ROW_A", 0), 12, 0), 1);
  // A value of -1 still takes up a row: ROW_B becomes row 1 with its value hidden, and ROW_C goes
  // into row 2.
  EXPECT_EQ(s->AddResultsItem(bkStringCRC("ROW_B", 0), -1, 0), 1);
  // The last argument of 1 selects the table's PERCENT entry: "%d%%" with 75 gives "75%". With 0,
  // as in ROW_A, the number shows plain.
  EXPECT_EQ(s->AddResultsItem(bkStringCRC("ROW_C", 0), 75, 1), 1);
  EXPECT_TRUE(pages.ShowsRow("ROW_A", "12"));
  EXPECT_TRUE(pages.ShowsRow("ROW_B", "")) << "a label without a value";
  EXPECT_TRUE(Shown(s->m_pxResultsItems[1]));
  EXPECT_TRUE(pages.ShowsRow("ROW_C", "75%")) << "through the table's PERCENT format";
  EXPECT_EQ(s->AddResultsItem(bkStringCRC("ROW_D", 0), 5, 0), 0);
  EXPECT_EQ(s->m_un32NumResultsItems, 3u);
  // ShowsRow() looks only at rows below the count, so this would also catch ROW_D written over an
  // earlier row.
  EXPECT_FALSE(pages.ShowsRow("ROW_D", "5"));
  EXPECT_TRUE(pages.ShowsRow("ROW_A", "12")) << "the refused row changed nothing";
  // A new page keeps the count: a world has three rows to give in all.
  s->ShowItemsForScreen(ESCREEN_INSTRUCTIONS);
  EXPECT_EQ(s->AddResultsItem(bkStringCRC("ROW_E", 0), 1, 0), 0);
}

TEST_F(OverlaySet, AStringTableFormatIsUsedOnlyWithOneIntegerConversionAndNeverOverrunsItsBuffer) {
  // Sixty letters and "75" make 62 characters. The row shows the first 31, so the text is cut
  // before the number is reached.
  const std::u16string longFormat = std::u16string(60, u'x') + u"%d";
  // An accepted format has exactly one integer conversion, with a width allowed and "%%" as plain
  // text: "%3d pc" gives " 75 pc". The formats refused here fall back to the bare "75", so the row
  // is still filled and AddResultsItem() still returns 1.
  const struct {
    const char* what;
    std::u16string format;
    std::string shown;
  } rows[] = {
      {"one %d beside %%", u"%d%%", "75%"},
      {"a width", u"%3d pc", " 75 pc"},
      {"no conversion", u"percent", "75"},
      {"two conversions", u"%d of %d", "75"},
      {"a string conversion", u"%s%d", "75"},
      {"a float conversion", u"%f", "75"},
      {"a trailing percent", u"%d%", "75"},
      {"longer than the value's buffer", longFormat, std::string(31, 'x')},
  };
  for (const auto& r : rows) {
    pages.Build(true, r.format);
    EXPECT_EQ(pages.set->AddResultsItem(bkStringCRC("ROW", 0), 75, 1), 1) << r.what;
    EXPECT_EQ(MiniGamePages::Narrow(pages.set->m_pxResultsValues[0]->strPtr), r.shown) << r.what;
    // Build() overwrites the set and table pointers without freeing them, so each set is destroyed
    // before the next is built.
    pages.Destroy();
  }
  // Without a "PERCENT" entry the number shows plain.
  pages.Build(true, u"");
  pages.set->AddResultsItem(bkStringCRC("ROW", 0), 75, 1);
  EXPECT_TRUE(pages.ShowsRow("ROW", "75"));
}

TEST_F(OverlaySet, ZPointsShowThroughTheLinesFormatAndAddToTheTotalZeroOrNoFormatHidesAndAddsNothing) {
  pages.Build();
  // The total belongs to the fixture's progress, not to the set, so it carries over each rebuild:
  // 100 + 0 + 7 + 5 = 112, unchanged by the missing entry, then + 9 = 121.
  progress->m_nTotalZsCollected = 100;
  pages.set->SetZPoints(0);
  EXPECT_FALSE(Shown(pages.set->m_pxScoreText));
  EXPECT_EQ(progress->m_nTotalZsCollected, 100);
  pages.set->SetZPoints(7);
  EXPECT_TRUE(pages.ShowsZPoints(7));
  EXPECT_EQ(progress->m_nTotalZsCollected, 107);
  pages.set->SetZPoints(5);
  EXPECT_TRUE(pages.ShowsZPoints(5)) << "the line keeps its format once it shows points";
  EXPECT_EQ(progress->m_nTotalZsCollected, 112);
  pages.Destroy();

  // A points line whose entry is missing hides; an unsafe format shows the plain number.
  pages.Build(true, u"%d%%", u"");
  // Shown by hand first, so that the hidden line below is the work of SetZPoints().
  pages.set->m_pxScoreText->ShowNode(1);
  pages.set->SetZPoints(9);
  EXPECT_FALSE(Shown(pages.set->m_pxScoreText));
  EXPECT_EQ(progress->m_nTotalZsCollected, 112);
  pages.Destroy();
  pages.Build(true, u"%d%%", u"%s Zs");
  // Unlike a missing entry, a refused format still counts the points: the line shows "9" and the
  // total rises by 9.
  pages.set->SetZPoints(9);
  EXPECT_EQ(MiniGamePages::Narrow(pages.set->m_pxScoreText->strPtr), "9");
  EXPECT_EQ(progress->m_nTotalZsCollected, 121);
}

TEST_F(OverlaySet, TheClosingLineShowsItsKeyAndZeroHidesIt) {
  pages.Build();
  pages.set->SetCarryOnText(bkStringCRC("ONWARD", 0));
  EXPECT_TRUE(pages.ShowsCarryOn("ONWARD"));
  pages.set->SetCarryOnText(0);
  EXPECT_FALSE(Shown(pages.set->m_pxBottomAwaitsText));
  pages.set->SetInstructions(bkStringCRC("HOW_TO", 0));
  pages.set->SetResultsTitle(bkStringCRC("TITLE", 0));
  // Only the keys are compared: these texts start hidden, and no page has been shown in this test.
  EXPECT_EQ(pages.set->m_pxInstructions->stringID, bkStringCRC("HOW_TO", 0));
  EXPECT_EQ(pages.set->m_pxResultsTitle->stringID, bkStringCRC("TITLE", 0));
}

TEST_F(OverlaySet, APageMayBeLeftOnceThePromptShowsAfterThePauseOfDrawing) {
  // The frame counts follow from the quarter-second step: 2.0 / 0.25 = 8 and 0.5 / 0.25 = 2.
  // Without a prompt, or with a pause of 0 or less, the page can be left before anything is drawn.
  const struct {
    const char* what;
    bool prompt;
    float pause;
    int framesBeforeLeavable;  // frames of drawing, a quarter of a second each
  } rows[] = {
      {"no prompt", false, 2.0f, 0},
      {"the default pause", true, 2.0f, 8},
      {"half a second", true, 0.5f, 2},
      {"a pause of 0", true, 0.0f, 0},
      {"a negative pause", true, -1.0f, 0},
  };
  CFSystem::deltaTSeconds = 0.25f;  // exact in binary: the pauses end on a frame
  for (const auto& r : rows) {
    pages.Build(r.prompt);
    WithPause(r.pause);
    pages.set->ShowItemsForScreen(ESCREEN_RESULTS);
    if (r.framesBeforeLeavable > 0) {
      // Stops one frame short of the pause, so the single Draw(1) below must be the frame that
      // shows the prompt and allows leaving.
      Draw(r.framesBeforeLeavable - 1);
      EXPECT_FALSE(pages.set->CanExit()) << r.what;
      EXPECT_FALSE(Shown(pages.set->m_pxContinueText)) << r.what;
      Draw(1);
    }
    EXPECT_TRUE(pages.set->CanExit()) << r.what;
    if (r.prompt) {
      EXPECT_TRUE(Shown(pages.set->m_pxContinueText)) << r.what;
    }
    // The timer ends at exactly 0 in every row, including the negative pause and the set without a
    // prompt.
    EXPECT_FLOAT_EQ(pages.set->m_fContinueDisplayTimer, 0.0f) << r.what;
    // The next page hides the prompt and counts again.
    pages.set->ShowItemsForScreen(ESCREEN_INSTRUCTIONS);
    EXPECT_EQ(pages.set->CanExit() != 0, !r.prompt || r.pause <= 0.0f) << r.what;
    // Detached, deleted and nulled within the loop: the next row makes its own entity class, and
    // TearDown() would otherwise delete this one again.
    pages.set->entityClass = nullptr;
    delete ec;
    ec = nullptr;
    pages.Destroy();
  }
}

}  // namespace
