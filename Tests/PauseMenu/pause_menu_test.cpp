// The pause menu on a small pause world built in code: activation and its refusal, the fade-in, the
// page callbacks in order, the item list's navigation and text wave, the countdown interrupted and
// resumed, the quit question, the option pages' steps and the panel's layers.
#include <string.h>

#include <string>
#include <vector>

#include "../Fonts/fontfix.h"
#include "../Overlays/overlay_support.h"
#include "FrontEnd/COverlayPauseMenuTextureBox.h"
#include "FrontEnd/CPauseMenuOptionScreens.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "pause_support.h"
#include "qexp_PauseMenuTextureBox.h"
#include "stringTableWriter.h"

namespace pausetest {
namespace {

const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);

/// Every callback the pages make: page name and the first word (or -1 without data), and for the
/// pause page its item and event.
struct Calls {
  std::vector<std::string> log;
};

void Record(const char* page, void* result, void* context) {
  Calls* calls = static_cast<Calls*>(context);
  std::string line = page;
  if (!result) {
    line += " -";
  } else if (!strcmp(page, "pausemenu")) {
    const unsigned int* w = static_cast<const unsigned int*>(result) + (sizeof(void*) / sizeof(unsigned int));
    line += " item " + std::to_string(w[0]) + " event " + std::to_string(w[1]) + " " + std::to_string(w[2]);
  } else {
    line += " " + std::to_string(*static_cast<const int*>(result));
  }
  calls->log.push_back(line);
}

class PauseMenu : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    pause_ = PAUSETEST_NEW CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause_;
    pw_ = new PauseWorld(pause_, world, sector);
    CFSystem::deltaTSeconds = 0.0f;
  }
  void TearDown() override {
    pause_->Deactivate(0);
    pause_->Update();
    delete pw_;
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause_;
    delete g_globalData.m_pxGameOptions;
    g_globalData = CGlobalData();
    OverlayTest::TearDown();
  }
  /// One frame of the menu: the list of the page on screen reads the pad, then the mode updates.
  void Frame(float dt = 0.0f) {
    CFSystem::deltaTSeconds = dt;
    if (pause_->m_pxCurrentScreen) {
      pause_->m_pxCurrentScreen->Input();
      if (pause_->m_pxCurrentScreen && pause_->m_pxCurrentScreen->m_pxMenu) pause_->m_pxCurrentScreen->m_pxMenu->PostUpdate();
    }
    pause_->Update();
    pw_->Release();
    ++g_globalData.m_nFrameCounter;
  }
  /// Chooses an item of the page on screen: down to it from the top, then accept.
  void Choose(int item) {
    for (int i = 0; i < item; ++i) pw_->Press(EPAUSECHANNEL_VERTICAL2, 1), Frame();
    pw_->Press(EPAUSECHANNEL_ACCEPT), Frame();
  }
  CGameMode_PauseMenu* pause_ = nullptr;
  PauseWorld* pw_ = nullptr;
  Calls calls_;
};

}  // namespace

TEST_F(PauseMenu, AnActivationWhileAPageIsUpIsRefusedAndEachPageFreezesTheLevelAsItShould) {
  ASSERT_EQ(pause_->ActivateVariableMenu(Record, &calls_), 1);
  EXPECT_EQ(pause_->opaqueFlags.allFlags & (kInputBit | kUpdateBit), kInputBit | kUpdateBit);
  EXPECT_EQ(pw_->PageSector("Variable Menu")->sectorFlags.enabled, 1u);
  CPauseMenuScreen* page = pause_->m_pxCurrentScreen;
  Calls other;
  EXPECT_EQ(pause_->ActivateQuestionMenu(Record, &other), 0);
  EXPECT_EQ(pause_->Activate321Go(Record, &other), 0);
  EXPECT_EQ(pause_->ActivateInfoScreen(Record, &other, 0x1234), 0);
  EXPECT_EQ(pause_->m_pxCurrentScreen, page);
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_VARIABLE);
  EXPECT_EQ(pause_->m_pContext, &calls_);
  EXPECT_TRUE(other.log.empty());
  EXPECT_EQ(pause_->Deactivate(0), 1);
  EXPECT_EQ(pause_->Deactivate(0), 0);
  EXPECT_EQ(pw_->PageSector("Variable Menu")->sectorFlags.enabled, 0u);
  // The countdown leaves the level running, only its input is taken.
  ASSERT_EQ(pause_->Activate321Go(nullptr, nullptr), 1);
  EXPECT_EQ(pause_->opaqueFlags.allFlags & (kInputBit | kUpdateBit), kInputBit);
  EXPECT_EQ(pause_->m_nWibbleIndex, -1);
  // Zero keys and pages with a missing sector do not leave the menu up.
  pause_->Deactivate(0);
  EXPECT_EQ(pause_->ActivateObjectiveScreen(nullptr, nullptr, 0), 0);
  EXPECT_EQ(pause_->m_boActive, 0);
}

TEST_F(PauseMenu, APageWithoutItsSectorClosesTheMenuAtOnce) {
  delete pw_;
  pw_ = new PauseWorld(pause_, world, sector, {"Question Menu"});
  pause_->ActivateQuestionMenu(Record, &calls_);
  EXPECT_EQ(pause_->m_boActive, 0);
  EXPECT_EQ(pause_->m_pxCurrentScreen, nullptr);
  EXPECT_EQ(pause_->opaqueFlags.allFlags & (kInputBit | kUpdateBit), 0u);
  EXPECT_TRUE(calls_.log.empty());
}

TEST_F(PauseMenu, AMenuReopenedWithinAFrameShowsAtFullAlphaElseItFadesInOverHalfASecond) {
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  pause_->Deactivate(0);
  ++g_globalData.m_nFrameCounter;
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  EXPECT_EQ(pause_->m_fAlphaT, 1.0f);
  pause_->Deactivate(0);
  g_globalData.m_nFrameCounter += 2;
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  EXPECT_EQ(pause_->m_fAlphaT, 0.0f);
  Frame(0.125f);
  EXPECT_FLOAT_EQ(pause_->m_fAlphaT, 0.25f);
  Frame(0.5f);
  EXPECT_EQ(pause_->m_fAlphaT, 1.0f);
}

TEST_F(PauseMenu, WithoutAControllerOrUnderAScreenFadeThePageIsNotRun) {
  ASSERT_EQ(pause_->Activate321Go(nullptr, nullptr), 1);
  g_globalData.m_boControllerInserted = 0;
  Frame(0.5f);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_fTimer, 3.0f);
  g_globalData.m_boControllerInserted = 1;
  Frame(0.5f);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_fTimer, 2.5f);
  // A screen fade in a level closes the page.
  CGameMode_ScreenFade fade;
  fade.m_fFade = 0.5f;
  g_globalData.m_pxScreenFade = &fade;
  Frame(0.5f);
  g_globalData.m_pxScreenFade = nullptr;
  EXPECT_EQ(pause_->m_boActive, 0);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_fTimer, 2.5f);
}

TEST_F(PauseMenu, ThePagesReportThroughTheirCallbackInOrder) {
  // The pause page: opened, an item chosen (options), the page destroyed; the options hub opens.
  ASSERT_EQ(pause_->ActivateVariableMenu(Record, &calls_), 1);
  Choose(1);
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_OPTIONS);
  // BACK from the hub in a level goes back to the pause page.
  pw_->Press(EPAUSECHANNEL_BACK), Frame();
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_VARIABLE);
  pause_->Deactivate(0);
  const std::vector<std::string> pauseLog = {"pausemenu item 0 event 0 1", "pausemenu item 1 event 2 1",
                                             "pausemenu item 1 event 1 1", "Options 0",
                                             "pausemenu item 0 event 0 1", "pausemenu item 0 event 1 1"};
  EXPECT_EQ(calls_.log, pauseLog);
  // The countdown: TWO, ONE, GO, then COMPLETE as it closes; the level's action list runs once at GO.
  calls_.log.clear();
  ASSERT_EQ(pause_->Activate321Go(Record, &calls_), 1);
  for (int i = 0; i < 12 && pause_->m_boActive; ++i) Frame(0.5f);
  EXPECT_EQ(pause_->m_boActive, 0);
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"321Go 1", "321Go 2", "321Go 3", "321Go 4"}));
  // The question: opened, then its answer on every update until the caller closes it; BACK does not
  // answer it.
  for (int answer : {(int)EQUESTIONITEM_YES, -1}) {
    calls_.log.clear();
    ASSERT_EQ(pause_->ActivateQuestionMenu(Record, &calls_), 1);
    if (answer < 0)
      pw_->Press(EPAUSECHANNEL_BACK), Frame();
    else
      Choose(answer);
    Frame();
    const std::string word = answer < 0 ? "Question 3" : "Question 1";
    EXPECT_EQ(calls_.log, (std::vector<std::string>{"Question 0", word, word})) << answer;
    pause_->Deactivate(0);
  }
  // The message: opened, then dismissed with accept.
  calls_.log.clear();
  ASSERT_EQ(pause_->ActivateMessageMenu(Record, &calls_, (unsigned short*)u"Hallo"), 1);
  EXPECT_EQ(pw_->TextNode("Message String")->strPtr[0], u'H');
  pw_->Press(EPAUSECHANNEL_ACCEPT), Frame();
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"Message 0", "Message 1"}));
  EXPECT_EQ(pause_->m_boActive, 0);
}

TEST_F(PauseMenu, ACountdownInterruptedAtOneAndAHalfSecondsResumesWhereItWas) {
  ASSERT_EQ(pause_->Activate321Go(Record, &calls_), 1);
  Frame(0.5f), Frame(0.5f), Frame(0.5f);
  ASSERT_EQ(CPauseMenuScreen_321Go::m_fTimer, 1.5f);
  ASSERT_EQ(CPauseMenuScreen_321Go::m_eCountdownState, E321GO_TWO);
  pw_->Press(EPAUSECHANNEL_START), Frame();
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_VARIABLE);
  EXPECT_EQ(pause_->m_boRestoreTimer, 1);
  EXPECT_EQ(pause_->opaqueFlags.allFlags & (kInputBit | kUpdateBit), kInputBit | kUpdateBit);
  Frame(0.5f);  // the pause page holds the countdown
  EXPECT_EQ(CPauseMenuScreen_321Go::m_fTimer, 1.5f);
  Choose(0);  // continue
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_321GO);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_fTimer, 1.5f);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_eCountdownState, E321GO_TWO);
  EXPECT_EQ(pause_->opaqueFlags.allFlags & kUpdateBit, 0u);
  Frame(0.5f);
  EXPECT_EQ(CPauseMenuScreen_321Go::m_eCountdownState, E321GO_ONE);
}

TEST_F(PauseMenu, TheQuitQuestionAnsweredNoBringsBackThePausePageAndAWaitingInfoPage) {
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  Choose(3);
  ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_QUESTION);
  EXPECT_EQ(pause_->m_boQuittingGame, 1);
  EXPECT_EQ(pause_->m_pxCurrentScreen->m_pxMenu->m_nSelection, (int)EQUESTIONITEM_NO);
  // An info page asked for meanwhile waits.
  EXPECT_EQ(pause_->ActivateInfoScreen(nullptr, nullptr, 0xABCD), 0);
  EXPECT_EQ(pause_->m_boDeferredInfoTextDuringQuit, 1);
  pw_->Press(EPAUSECHANNEL_ACCEPT), Frame();  // NO, the default
  EXPECT_EQ(pause_->m_boQuittingGame, 0);
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_INFO);
  EXPECT_EQ(pause_->m_boDeferredInfoTextDuringQuit, 0);
}

TEST_F(PauseMenu, TheListWrapsOverEnabledItemsAndALockedListIgnoresInput) {
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  CPauseOverlayMenu* list = pause_->m_pxCurrentScreen->m_pxMenu;
  ASSERT_NE(list, nullptr);
  const struct {
    const char* what;
    int disabledMask, start, channel, value, expected;
  } rows[] = {
      {"down", 0, 0, EPAUSECHANNEL_VERTICAL2, 1, 1},
      {"down on the other channel", 0, 0, EPAUSECHANNEL_VERTICAL1, -1, 1},
      {"up from the top wraps", 0, 0, EPAUSECHANNEL_VERTICAL1, 1, 3},
      {"up on the other channel", 0, 2, EPAUSECHANNEL_VERTICAL2, -1, 1},
      {"down from the bottom wraps", 0, 3, EPAUSECHANNEL_VERTICAL2, 1, 0},
      {"disabled items are skipped", 0x6, 0, EPAUSECHANNEL_VERTICAL2, 1, 3},
      {"the only enabled item stays", 0xE, 0, EPAUSECHANNEL_VERTICAL2, 1, 0},
  };
  for (const auto& r : rows) {
    for (int i = 0; i < 4; ++i) list->Member(i)->nodeFlags.enabled = (r.disabledMask >> i) & 1 ? 0 : 1;
    list->m_nSelection = r.start;
    list->UpdateCurrentSelection(1);
    int changed = 0;
    list->m_pfnCallback = [](EMenuCallbackReason reason, unsigned int, void* c) {
      if (reason == EMENUCALLBACKREASON_CHANGED) ++*static_cast<int*>(c);
    };
    list->m_pxContext = &changed;
    pw_->Press(r.channel, r.value);
    list->PostUpdate();
    pw_->Release();
    EXPECT_EQ(list->m_nSelection, r.expected) << r.what;
    EXPECT_EQ(changed, r.expected != r.start ? 1 : 0) << r.what;
  }
  for (int i = 0; i < 4; ++i) list->Member(i)->nodeFlags.enabled = 1;
  list->m_nSelection = 0;
  list->SetLocked(1);
  pw_->Press(EPAUSECHANNEL_VERTICAL2, 1);
  list->PostUpdate();
  EXPECT_EQ(list->m_nSelection, 0);
  list->SetLocked(0);
  list->m_pfnCallback = CPauseMenuListScreen::ListCallback;
  list->m_pxContext = pause_->m_pxCurrentScreen;
}

TEST_F(PauseMenu, OnlyAWaveCommandTheTableHoldsAtTheLeadingCharactersIndexIsWaved) {
  // Entries whose leading character picks their first or second command, one past the table's
  // commands, an entry without commands and one without a leading command character.
  qftools::StringCommandDesc colour, wave;
  colour.type = EBSTRINGCOMMAND_COLOUR;
  wave.type = EBSTRINGCOMMAND_WAVE;
  wave.params[2] = 7;
  const struct {
    const char* key;
    const char16_t* text;
    bool commands;
    int waved;  // 1: the wave command's amplitude is written
  } rows[] = {
      {"WAVE_AT_INDEX", u"\uE001Go", true, 1},
      {"COLOUR_AT_INDEX", u"\uE000Go", true, 0},
      {"PAST_THE_TABLE", u"\uE0FFGo", true, 0},
      {"NO_COMMANDS", u"\uE000Go", false, 0},
      {"NO_LEAD", u"Go", true, 0},
  };
  qftools::StringTableDesc desc;
  for (const auto& r : rows) {
    qftools::StringEntryDesc e;
    e.id = r.key;
    e.text = r.text;
    if (r.commands) e.commands = {colour, wave};
    desc.entries.push_back(e);
  }
  std::vector<uint8_t> image = qftools::BuildStringTable(desc);
  CFStringTableResource* table = PAUSETEST_NEW CFStringTableResource(0, 0x1234);
  table->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
  ASSERT_NE(table->stringTablePtr, nullptr);
  _TBStringCommand* commands = table->stringTablePtr->commands;
  const unsigned int noofCommands = table->stringTablePtr->noofCommands;
  ASSERT_EQ(noofCommands, 8u);
  CFWorldNodeStringOverlay item;
  item.textScaleY = 1.0f;
  item.nodeFlags.visible = 1;
  CPauseOverlayMenu list;
  list.m_fSelectionT = 0.5f;
  for (const auto& r : rows) {
    for (unsigned int i = 0; i < noofCommands; ++i) commands[i].waveParms.amplitude = 7;
    item.stringTableResource = table;
    item.stringTableEntry = table->FindStringTableEntry(r.key);
    ASSERT_NE(item.stringTableEntry, nullptr) << r.key;
    list.SetOverlaySelected(&item, 1);
    // Selected and settling half-way: 40 x (1 - 0.5) x 1 on the wave, nothing else touched.
    int written = 0;
    for (unsigned int i = 0; i < noofCommands; ++i) written += commands[i].waveParms.amplitude != 7;
    EXPECT_EQ(written, r.waved) << r.key;
    _TBStringCommand* found = CPauseOverlayMenu::ItemWaveCommand(&item);
    EXPECT_EQ(found != nullptr, r.waved != 0) << r.key;
    if (found) {
      EXPECT_EQ(found->waveParms.amplitude, 20) << r.key;
    }
  }
  item.stringTableResource = nullptr, item.stringTableEntry = nullptr;
  bDeleteStringTable(table->stringTablePtr);
  table->stringTablePtr = nullptr;
  table->Release();
}

TEST_F(PauseMenu, TheOptionBarsStepAndClampAndBackReturnsToTheHub) {
  g_globalData.m_pxGameOptions = PAUSETEST_NEW CGameOptions();
  CGameOptionsData& o = g_globalData.m_pxGameOptions->m_xCurrentOptions;
  const struct {
    int start, value, expected;
  } music[] = {{175, 1, 185}, {250, 1, 255}, {5, -1, 0}};
  for (const auto& r : music) {
    ASSERT_EQ(pause_->ActivateOptionsMenu(nullptr, nullptr, 0), 1);
    Choose(2);
    ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_AUDIOOPTIONS);
    o.m_nMusicVolume = r.start;
    pw_->Press(EPAUSECHANNEL_HORIZONTAL1, r.value), Frame();
    EXPECT_EQ(o.m_nMusicVolume, r.expected) << r.start;
    pw_->Press(EPAUSECHANNEL_BACK), Frame();
    EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_OPTIONS);
    pause_->Deactivate(0);
  }
  // Screen X at its end stays there; subtitles switch.
  ASSERT_EQ(pause_->ActivateOptionsMenu(nullptr, nullptr, 0), 1);
  Choose(0);
  ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_VIDEOOPTIONS);
  o.m_nScreenX = 50;
  pw_->Press(EPAUSECHANNEL_HORIZONTAL1, 1), Frame();
  EXPECT_EQ(o.m_nScreenX, 50);
  const int subtitles = o.m_uOptionsFlags.m_boSubtitles;
  pw_->Press(EPAUSECHANNEL_VERTICAL2, 1), Frame();
  pw_->Press(EPAUSECHANNEL_VERTICAL2, 1), Frame();
  pw_->Press(EPAUSECHANNEL_HORIZONTAL1, 1), Frame();
  EXPECT_NE((int)o.m_uOptionsFlags.m_boSubtitles, subtitles);
  // In a level the first change does not mark the options as changed (the front end saves them).
  EXPECT_EQ(g_globalData.m_uFlags.boOptionsChanged, 0u);
}

TEST_F(PauseMenu, ThePanelsLayersFadeInWithTheMenuAndScrollInOppositeDirections) {
  COverlayPauseMenuTextureBox box;
  CIECPauseMenuTextureBox* info = PAUSETEST_NEW CIECPauseMenuTextureBox();
  box.entityClass = info;
  COverlayPauseMenuTextureBox::ms_fTime = 0.0f;
  COverlayPauseMenuTextureBox::ms_fU = 0.25f;
  for (float alphaT : {0.0f, 0.5f, 1.0f}) {
    _TBPrimVertex a[4], b[4];
    box.BuildLayer(0, alphaT, a);
    box.BuildLayer(1, alphaT, b);
    EXPECT_EQ(a[0].rgba[3], (unsigned char)(int)(63 * alphaT)) << alphaT;
    EXPECT_EQ(b[0].rgba[1], 125) << alphaT;
    EXPECT_FLOAT_EQ(a[0].u, 1.25f);
    EXPECT_FLOAT_EQ(a[1].u, 0.25f);
    EXPECT_FLOAT_EQ(b[0].u, 0.75f);
    EXPECT_FLOAT_EQ(b[1].u, 1.75f);
    // The corners wave: the top left is 15 sin(2.5 k) above the half height plus 15.
    EXPECT_FLOAT_EQ(a[0].y, 240.0f + 15.0f);
  }
}

}  // namespace pausetest
