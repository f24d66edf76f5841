// The pause menu's question and message pages on their overlays: the text and the default answer
// shown, the set hidden again when the page closes; the page that was interrupted comes back with
// its own callback; and the game's audio paused once while a page is up and left as it was found.
#include <string.h>

#include <string>
#include <vector>

#include "Game/CGlobalData.h"
#include "FrontEnd/PauseMenuPageStandIns.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "overlay_support.h"
#include "qfstreamrecorder.h"

namespace overlaytest {
namespace {

// Each 16-bit unit is cut to a char, so the result is right for ASCII text only; the texts in
// these tests keep to that ("Ungueltig" is spelled without an umlaut). A null overlay or a null
// string gives "".
std::string Narrow(const CFWorldNodeStringOverlay* o) {
  std::string out;
  for (const unsigned short* s = o ? o->strPtr : nullptr; s && *s; ++s) out.push_back((char)*s);
  return out;
}

// One entry in each list per callback, at the same index. A test that needs two callbacks told
// apart gives each its own Calls as context.
struct Calls {
  std::vector<std::string> pages;
  std::vector<int> results;
};

// The context must point to a Calls, as it is used unchecked. A null result is stored as -1, which
// keeps it apart from a result that points to 0.
void Record(const char* page, void* result, void* context) {
  Calls* calls = static_cast<Calls*>(context);
  calls->pages.push_back(page);
  calls->results.push_back(result ? *static_cast<int*>(result) : -1);
}

class PausePages : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Global state outlives a test, so it is reset before the menu is built.
    g_globalData = CGlobalData();
    pause_ = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    for (const char* name : {"Question Menu Set", "Message Menu Set"}) {
      CFWorldNodeOverlaySet* set = Add(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), name);
      set->InitNode();
      // The sets start hidden, so a visible flag of 1 later can only come from the page being
      // opened.
      set->ShowNode(0);
      pause_->RegisterNode(name, set);
    }
    // Text() casts what FindNode returns without a check, so it may be asked for these four names
    // but not for the two sets above.
    for (const char* name : {"Question String", "Question Yes", "Question No", "Message String"}) {
      CFWorldNodeStringOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), name);
      o->InitNode();
      pause_->RegisterNode(name, o);
    }
  }
  void TearDown() override {
    delete pause_;
    OverlayTest::TearDown();
  }
  CFWorldNodeStringOverlay* Text(const char* name) {
    return static_cast<CFWorldNodeStringOverlay*>(pause_->FindNode(name));
  }
  /// The alpha the overlay is drawn with (the selected answer's is full).
  float Alpha(const char* name) { return Text(name)->properties[EFOVERLAYPROPERTY_A].value; }
  CGameMode_PauseMenu* pause_ = nullptr;
};

}  // namespace

TEST_F(PausePages, TheQuestionShowsItsTextWithTheDefaultAnswerSelected) {
  const struct {
    int defaultYes;
    const char* selected;
    const char* other;
  } rows[] = {{1, "Question Yes", "Question No"}, {0, "Question No", "Question Yes"}};
  // Both rows use the same menu, so the second also shows that a page opens properly after an
  // earlier one was closed.
  for (const auto& r : rows) {
    Calls calls;
    pause_->OpenQuestionPage((unsigned short*)u"Speichern?", Record, &calls, r.defaultYes);
    EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_QUESTION);
    EXPECT_EQ(Narrow(Text("Question String")), "Speichern?");
    EXPECT_EQ(pause_->FindNode("Question Menu Set")->nodeFlags.visible, 1u);
    // Only the order of the two alphas is tested, so the dimmed value may change without breaking
    // this.
    EXPECT_GT(Alpha(r.selected), Alpha(r.other)) << r.selected;
    pause_->Update();
    EXPECT_TRUE(calls.pages.empty()) << "nothing is reported before an answer";
    pause_->CloseCurrentScreen();
    pause_->Update();  // the closed page goes
    EXPECT_EQ(pause_->FindNode("Question Menu Set")->nodeFlags.visible, 0u);
    EXPECT_EQ(pause_->m_boActive, 0);
  }
}

TEST_F(PausePages, TheMessageReportsItsOpeningAndTheInterruptedPageComesBackWithItsOwnCallback) {
  Calls question, message;
  pause_->OpenQuestionPage((unsigned short*)u"Laden?", Record, &question, 0);
  // The message page is the one to come back, with its own callback.
  pause_->m_pwszPageText = (unsigned short*)u"Ungueltig";
  // The request is placed in the menu's fields by hand; the Update below takes it up, switches the
  // page and sets the field back to NOOF.
  pause_->m_eOveridePage = EPAUSEMENUPAGE_MESSAGE;
  pause_->m_pfnOverrideCallback = Record;
  pause_->m_pxOverrideContext = &message;
  pause_->Update();
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_MESSAGE);
  EXPECT_EQ(pause_->m_eOveridePage, EPAUSEMENUPAGE_NOOF);
  EXPECT_EQ(Narrow(Text("Message String")), "Ungueltig");
  EXPECT_EQ(message.pages, (std::vector<std::string>{"Message"}));
  // The opening is reported with a pointer to 0; a null result would have been stored as -1.
  EXPECT_EQ(message.results, (std::vector<int>{0}));
  EXPECT_TRUE(question.pages.empty());
  // The page that is up already is not built again.
  pause_->m_eOveridePage = EPAUSEMENUPAGE_MESSAGE;
  // The request now equals the current page. A rebuild would report the opening again and make the
  // count 2.
  pause_->Update();
  EXPECT_EQ(message.pages.size(), 1u);
}

TEST_F(PausePages, APageTheMenuCannotDrawIsNotOpened) {
  Calls calls;
  // NOOF doubles as the "no page" value, so it must be refused as well as the two real pages.
  for (EPauseMenuPage page : {EPAUSEMENUPAGE_VARIABLE, EPAUSEMENUPAGE_321GO, EPAUSEMENUPAGE_NOOF}) {
    pause_->OpenPage(page, Record, &calls);
    EXPECT_EQ(pause_->m_boActive, 0) << page;
    EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_NOOF) << page;
  }
  EXPECT_TRUE(calls.pages.empty());
}

TEST_F(PausePages, AnActivationWhileAPageIsUpIsRefusedAndChangesNothing) {
  Calls first, second;
  pause_->OpenMessagePage((unsigned short*)u"Hallo", Record, &first);
  // Fatal on purpose: without a page up, the refusals below would prove nothing.
  ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_MESSAGE);
  const struct {
    const char* what;
    // Lambdas without captures convert to this pointer type, which lets the save call, with its
    // extra argument, share the table.
    int (*activate)(CGameMode_PauseMenu*, Calls*);
  } rows[] = {
      {"boot check", [](CGameMode_PauseMenu* p, Calls* c) { return p->ActivateBootcheckMenu(Record, c); }},
      {"detect save", [](CGameMode_PauseMenu* p, Calls* c) { return p->ActivateDetectSaveMenu(Record, c); }},
      {"load game", [](CGameMode_PauseMenu* p, Calls* c) { return p->ActivateLoadGameMenu(Record, c); }},
      {"save game", [](CGameMode_PauseMenu* p, Calls* c) { return p->ActivateSaveGameMenu(Record, c, 1); }},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.activate(pause_, &second), 0) << r.what;
    EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_MESSAGE) << r.what;
    EXPECT_EQ(pause_->m_boCreateSave, 0) << r.what;
  }
  EXPECT_TRUE(second.pages.empty());
  EXPECT_EQ(first.pages, (std::vector<std::string>{"Message"}));
}

TEST_F(PausePages, ThePageUpPausesTheMusicOnceAndClosingLeavesItAsItWasFound) {
  // The two globals set here point at locals of this test, so they are cleared at the end. The
  // checks in between are EXPECTs, because a failing ASSERT would return before that.
  qftest::RecordingStreamHandler streams;
  feStreamHandler = &streams;
  CMusicHandler music;
  g_globalData.m_pxMusicHandler = &music;
  const struct {
    const char* what;
    int pausedBefore;
  } rows[] = {{"music playing", 0}, {"music paused already", 1}};
  for (const auto& r : rows) {
    if (r.pausedBefore) music.Pause(); else music.Unpause();
    pause_->OpenMessagePage((unsigned short*)u"Hallo", nullptr, nullptr);
    EXPECT_EQ(music.m_boPaused, 1) << r.what;
    // The second request must not record "already paused" as the state to return to: in the first
    // row the music has to play again after a single close, although two pauses were asked for.
    pause_->PauseAudio(1, 0);  // asked again while paused: nothing more
    EXPECT_EQ(pause_->m_boAudioPaused, 1) << r.what;
    pause_->CloseCurrentScreen();
    EXPECT_EQ(music.m_boPaused, r.pausedBefore) << r.what;
    EXPECT_EQ(pause_->m_boAudioPaused, 0) << r.what;
  }
  g_globalData.m_pxMusicHandler = nullptr;
  feStreamHandler = nullptr;
}

}  // namespace overlaytest
