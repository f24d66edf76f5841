// The scrolling credits overlay: groups, their layout, scrolling and recycling, the style changes, the
// skip button, and the table's malformed headers and commands.
#include <gtest/gtest.h>

#include "qexp_GameCreditsOverlay.h"
#include "FrontEnd/CGameCreditsOverlay.h"
#include "bDisplay/font.h"
#include "feCore/CFResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "menuRefs.h"
#include "shop_support.h"

namespace {

using shoptest::Row;
using shoptest::ShopTest;

// Fixture around one credits overlay with two template children, a line and a picture, which the
// settings entity names as the nodes to replicate. A test calls Run to load a table and start it,
// steps it with Frame or FramesUntil, then reads the overlay's counters and the positions of its
// line slots.
class Credits : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    credits = Add(new ("File", 0, 0x1001) CGameCreditsOverlay(), "Credits");
    credits->InitNode();
    line = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "Line", credits);
    line->InitNode();
    line->InitPropertiesFromTransform();
    picture = Add(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), "Picture", credits);
    picture->InitNode();
    picture->InitPropertiesFromTransform();
    // The base size that an entry's Ts command is measured against: Ts(64,32) on this 64 by 64
    // picture gives scales of 1.0 and 0.5.
    picture->size[0] = picture->size[1] = 64.0f;
    settings = new ("File", 0, 0x1001) CECGameCreditsOverlay();
    settings->InitEntityClass();
    shoptest::SetRef(settings->creditsReplicateString, line);
    shoptest::SetRef(settings->creditsReplicateTexture, picture);
    settings->AddRef();
    credits->entityClass = settings;
    // A font of line height 16 for the static layout.
    memset(&font, 0, sizeof font);
    font.lineHeight = 16.0f;
    fontResource = new ("File", 0, 0x1001) CFResource(0, "font", EFRESCLIENT_FONT);
    // The font is a member of the fixture, so the resource only borrows it.
    fontResource->fontPtr = &font;
    line->fontResource = fontResource;
    line->textScaleY = 1.0f;
  }
  // The lines that point to the font resource are detached and the borrowed font pointer is
  // cleared before the release, all ahead of the base class's TearDown. A slot may be null when no
  // lines were made.
  void TearDown() override {
    for (CFWorldNodeStringOverlay* s : credits->m_apxStrings)
      if (s && s->fontResource == fontResource) s->fontResource = nullptr;
    fontResource->fontPtr = nullptr;
    fontResource->Release();
    ShopTest::TearDown();
  }
  // The controller and the visible flag are set before the two fixup passes, and the table before
  // Init and Start. A test may call this several times on the same overlay, each call starting a
  // new table.
  void Run(const std::vector<Row>& rows, const std::vector<std::string>& images = {}, bool pad = false,
           const std::string& count = "") {
    shoptest::SetRef(settings->controller, pad ? NewPad("Pad") : nullptr);
    credits->nodeFlags.visible = 1;
    for (int pass : {fFirstFixupPassNumber, fLastFixupPassNumber}) credits->PostLoadFixup(world, pass);
    credits->m_pxStringTable = CreditsTable(images, rows, count);
    credits->Init();
    credits->Start();
  }
  void Frame() { credits->Update(); }
  /// Frames until the condition holds (-1 after max).
  template <class F>
  int FramesUntil(F done, int max = 2000) {
    // The condition is tested before each update, so the result is the number of frames run, and 0
    // means it held already.
    for (int f = 0; f < max; ++f) {
      if (done()) return f;
      Frame();
    }
    return -1;
  }
  float Y(int slot) const { return credits->m_apxStrings[slot]->properties[EFOVERLAYPROPERTY_POS_Y].value; }
  float X(int slot) const { return credits->m_apxStrings[slot]->properties[EFOVERLAYPROPERTY_POS_X].value; }

  CGameCreditsOverlay* credits = nullptr;
  CFWorldNodeStringOverlay* line = nullptr;
  CFWorldNodeTextureOverlay* picture = nullptr;
  CECGameCreditsOverlay* settings = nullptr;
  _TBFont font;
  CFResource* fontResource = nullptr;
};

TEST_F(Credits, DelayFreeEntriesChainIntoOneGroupOneSecondAfterTheStart) {
  Run({{u"a", "-"}, {u"b", ""}, {u"c", "G(2)"}, {u"d", ""}, {u"e", "E()"}});
  for (CFWorldNodeStringOverlay* s : credits->m_apxStrings) ASSERT_NE(s, nullptr);
  // A slot not in use rests at -350, the height at which a scrolling line starts.
  EXPECT_EQ(Y(5), -350.0f);
  // 1.0 s at 50 Hz: the three entries up to the first delay, in one frame.
  EXPECT_NEAR(FramesUntil([&] { return credits->m_nCurrentStringNumber > 0; }), 50, 1);
  EXPECT_EQ(credits->m_nCurrentStringNumber, 3);
  EXPECT_EQ(credits->m_cNumActiveStrings, 3);
  // Two seconds later the group goes, "d" stands alone and the end command stops the credits.
  EXPECT_NEAR(FramesUntil([&] { return credits->m_nCurrentStringNumber > 3; }), 100, 1);
  // "d" has no delay, so "e" is read in the same frame and counts as an entry, but it adds no
  // active line. The group of three has given way, which leaves "d" alone.
  EXPECT_EQ(credits->m_nCurrentStringNumber, 5);
  EXPECT_EQ(credits->m_cNumActiveStrings, 1);
  EXPECT_EQ(credits->m_eCurrentState, EGAMECREDITSTATE_IDLE);
}

TEST_F(Credits, AStaticGroupIsCentredOnTheOffsetOfItsLastEntry) {
  // The top line sits at the offset plus half the line count, rounded down, times the line height,
  // and each further line is 16 lower. Three lines start at 20 + 1 * 16 = 36; four start at 20 + 2
  // * 16 = 52, so an even group has its extra line above the offset.
  struct Case {
    int lines;
    std::vector<float> ys;  // offset y 20, line height 16
  } cases[] = {{3, {36, 20, 4}}, {4, {52, 36, 20, 4}}, {1, {20}}};
  for (const Case& c : cases) {
    std::vector<Row> rows;
    for (int i = 0; i + 1 < c.lines; ++i) rows.push_back({u"line", ""});
    rows.push_back({u"last", "O(10,20)G(5)"});
    Run(rows);
    FramesUntil([&] { return credits->m_nCurrentStringNumber > 0; });
    for (int i = 0; i < c.lines; ++i) {
      // Only the last entry has an O command, yet its x applies to the whole group.
      EXPECT_EQ(X(credits->m_cActiveHeadIndex + i), 10.0f) << c.lines;
      EXPECT_EQ(Y(credits->m_cActiveHeadIndex + i), c.ys[i]) << c.lines << " line " << i;
    }
  }
}

TEST_F(Credits, AScrollingLineCrossesTheScreenInFifteenSecondsAndIsRecycledAt345) {
  // The line climbs from -350 to 350 in 750 frames of 0.02 s while x grows from 0 to the 30 of its
  // O command, so frame 375 finds it near y 0 and x 15.
  Run({{u"", "Sc()G(1)"}, {u"one", "O(30,0)G(100)"}});
  FramesUntil([&] { return credits->m_cNumActiveStrings == 1; });
  EXPECT_EQ(credits->m_eCurrentStyle, EGAMECREDITSSTYLE_SCROLLING);
  // Kept for the checks at the end, which read the slot after its line has left the active ones.
  const int slot = credits->m_cActiveHeadIndex;
  EXPECT_EQ(Y(slot), -350.0f);
  for (int f = 0; f < 375; ++f) Frame();  // 7.5 s: half way
  EXPECT_NEAR(Y(slot), 0.0f, 1.0f);
  EXPECT_NEAR(X(slot), 15.0f, 0.5f);
  // 345 is reached 695/700 of the way, after 14.89 s.
  const int frames = FramesUntil([&] { return credits->m_cNumActiveStrings == 0; });
  EXPECT_NEAR(375 + frames, 745, 2);
  // Recycling puts the slot back at its starting position, with x cleared as well.
  EXPECT_EQ(Y(slot), -350.0f);
  EXPECT_EQ(X(slot), 0.0f);
}

TEST_F(Credits, StylesChangeAtOnceFromStaticAndOnlyOnceTheLastScrollingLineIsGone) {
  // Static to scrolling when the static group's time is up.
  Run({{u"still", "G(2)"}, {u"", "Sc()G(1)"}, {u"moving", "G(1)"}, {u"", "St()G(1)"}, {u"again", "G(50)"}});
  FramesUntil([&] { return credits->m_nCurrentStringNumber == 1; });
  // 150 frames are three seconds: the two of G(2) and the one of the G(1) that stands beside Sc().
  EXPECT_NEAR(FramesUntil([&] { return credits->m_eCurrentStyle == EGAMECREDITSSTYLE_SCROLLING; }), 150, 2);
  // Scrolling to static: the last line must reach the top first (about 15 s after it started).
  FramesUntil([&] { return credits->m_nCurrentStringNumber == 4; });
  // The fourth entry, with St(), has been read, but the style waits while "moving" is still on its
  // way up.
  EXPECT_EQ(credits->m_cNumActiveStrings, 1);
  const int frames = FramesUntil([&] { return credits->m_eCurrentStyle == EGAMECREDITSSTYLE_STATIC; });
  EXPECT_GT(frames, 600);
  EXPECT_EQ(credits->m_cNumActiveStrings, 0);
  // The wait for the last line used up the delay of the St() entry, so "again" follows within a
  // few frames.
  FramesUntil([&] { return credits->m_nCurrentStringNumber == 5; }, 5);
  EXPECT_EQ(credits->m_nCurrentStringNumber, 5);
}

TEST_F(Credits, BackStopsTheCreditsOnlyWithAController) {
  for (bool pad : {true, false}) {
    Run({{u"a", "G(100)"}}, {}, pad);
    FramesUntil([&] { return credits->m_nCurrentStringNumber > 0; });
    Press(EPSEFRONT_END_CONTROLLER_ACTIONS_BACK);
    Frame();
    EXPECT_EQ(credits->m_eCurrentState, pad ? EGAMECREDITSTATE_IDLE : EGAMECREDITSTATE_RUNNING) << pad;
    // Without this the press would carry over into the run without a controller.
    ClearInput();
  }
}

// A group longer than the ring waits for free lines instead of overrunning it.
TEST_F(Credits, AGroupLongerThanTheRingGoesOnInALaterFrame) {
  // With the closing entry the group has 26 entries against 20 slots: 20 go out in the first frame
  // and 26 - 20 = 6 in the next, when the first 20 are no longer active.
  std::vector<Row> rows(25, Row{u"name", ""});
  rows.push_back({u"", "G(100)"});
  Run(rows);
  testing::internal::CaptureStderr();
  FramesUntil([&] { return credits->m_nCurrentStringNumber > 0; });
  EXPECT_EQ(credits->m_nCurrentStringNumber, 20);
  EXPECT_EQ(credits->m_cNumActiveStrings, 20);
  Frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("goes on in a later frame"), std::string::npos) << log;
  EXPECT_EQ(credits->m_nCurrentStringNumber, 26);
  EXPECT_EQ(credits->m_cNumActiveStrings, 6);
}

TEST_F(Credits, AHeaderOfMoreThanSevenImagesIsClampedAndBadImageNumbersAreIgnored) {
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back("pic" + std::to_string(i));
  testing::internal::CaptureStderr();
  // Image numbers count from 0, so with seven images kept -1 and 7 lie just outside the range and
  // 6 is the last valid one.
  Run({{u"", "T(-1)"}, {u"", "T(7)"}, {u"", "T(6)Ts(64,32)G(100)"}}, names, false, "(9)");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(credits->m_nNumTextures, 7);
  EXPECT_NE(log.find("the header names 9 images; 7 kept"), std::string::npos) << log;
  FramesUntil([&] { return credits->m_nCurrentStringNumber > 0; });
  // The two names beyond the seventh are read as credit lines; of the three image entries only T(6) shows.
  EXPECT_EQ(credits->m_nCurrentStringNumber, 5);
  EXPECT_EQ(credits->m_cNumActiveStrings, 2);
  EXPECT_EQ(credits->m_cNumActiveTextures, 1);
  CFWorldNodeTextureOverlay* shown = credits->m_apxTextures[0];
  EXPECT_EQ(shown->properties[EFOVERLAYPROPERTY_SCALE_X].value, 1.0f);
  EXPECT_EQ(shown->properties[EFOVERLAYPROPERTY_SCALE_Y].value, 0.5f);
}

TEST_F(Credits, AMalformedCommandEndsTheEntrysCommandString) {
  // What was read before the bad command stays in force and what follows is dropped: in
  // "G(3)X(1)O(7,0)" the delay of 3 holds, but O is not reached and the offset stays 0. Lower case
  // and a space between commands are accepted.
  struct Case {
    const char* commands;
    float delaySeconds, offsetX;
    bool logged;
  } cases[] = {
      {"G(3)O(7,0)", 3, 7, false}, {"g(3) o(7,0)", 3, 7, false}, {"G3)O(7,0)", 0, 0, true},
      {"G(3)X(1)O(7,0)", 3, 0, true}, {"G(3)O(7,0", 3, 0, true},  {"G(x)", 0, 0, true},
      {"C(1,2,3)O(7,0)", 0, 0, true},
  };
  Run({{u"a", "G(1000)"}});
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // Called directly with no frame in between, so the clock stands still and the target time less
    // the current time is exactly the delay. Each call starts afresh: the third case expects 0 for
    // both values right after a case that set 3 and 7.
    const int zero = credits->ProcessCommands(c.commands);
    const std::string log = testing::internal::GetCapturedStderr();
    // The result is nonzero when the commands leave no delay, the case in which an entry chains to
    // the next.
    EXPECT_EQ(zero, c.delaySeconds == 0) << c.commands;
    EXPECT_EQ(credits->m_fNextTargetTime - credits->m_fCurrentTime, c.delaySeconds) << c.commands;
    EXPECT_EQ(credits->m_fNextOffsetX, c.offsetX) << c.commands;
    EXPECT_EQ(log.find("malformed") != std::string::npos, c.logged) << c.commands << log;
  }
}

}  // namespace
