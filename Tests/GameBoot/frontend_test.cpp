// The front end on the sample front-end world, traced over frames: its nodes found, the fade-in to
// ACTIVE, the waves, the idle timer and the attract movie it leads to, the fade-out to a level with a
// second exit changing only the exit, the options save, the saved-game information and the bonus
// pictures; the attract mode's quit test and missing movie; the language choice on its world.
#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "FrontEnd/CGameMode_Attract.h"
#include "FrontEnd/CGameMode_FullFrontEnd.h"
#include "FrontEnd/CGameMode_Language.h"
#include "FrontEnd/CGroupFrontEndMenu.h"
#include "FrontEnd/CPropFrontEndMenuBubble.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_TransitionWorld.h"
#include "Game/CGlobalData.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "bKernel/file.h"
#include "feCore/CFController.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "bInput/input.h"
#include "host/plpad.h"
#include "modequeue_support.h"
#include "sampleFrontEndWorldWriter.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "Game/GameNode.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/Runtime.h"

namespace {

using namespace pakfix;

class FrontEndModes : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640;
    feSystem->yRes = 512;
    CFSystem::deltaTSeconds = 0.02f;
    CFSystem::deltaT60ths = 1.2f;
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    g_globalData.m_pxScreenFade = fade;
    g_globalData.m_pxGameProgress = new ("File", 0, 0x1001) CGameProgress();
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();  // the language world's controller
  }
  void TearDown() override {
    // Modes queued for pushing (the attract movie, the health screen) are never pushed.
    modequeue::DropQueuedPushes(stack);
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    modequeue::DropQueuedPushes(stack);
    fade->Release();
    noofRegisteredClasses = 0;
    delete g_globalData.m_pxGameProgress;
    g_globalData = CGlobalData();
    delete feSystem;
    feSystem = nullptr;
    PackageTest::TearDown();
  }
  std::vector<std::string> Queued() const { return modequeue::Queued(stack); }
  bool ExtractQueued(CFMode* mode) const { return modequeue::ExtractQueued(stack, mode); }
  /// One frame: the loader, the screen fade, then the mode.
  void Step(CFMode* mode) {
    Frame();
    fade->Update();
    mode->Update();
  }
  template <class F>
  int StepsUntil(CFMode* mode, F done, int max = 3000) {
    for (int n = 0; n < max; ++n) {
      if (done()) return n;
      Step(mode);
    }
    return -1;
  }
  /// Visible to updates: a world asks for its script.
  static void Uncover(CFMode* mode) {
    TFModeStackFocusFlags flags;
    flags.allFlags = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
    mode->GainedVisibility(flags);
  }
  /// The front end pushed on the sample world and run until its world is set up.
  CGameMode_FullFrontEnd* PushFrontEnd() {
    std::vector<qftools::SampleWorldPackage> packages;
    std::string error;
    EXPECT_TRUE(qftools::BuildSampleFrontEndWorldPackages("", "Full Frontend Levels World", &packages, &error)) << error;
    for (const qftools::SampleWorldPackage& p : packages) PutPackage(p.name, p.image);
    PutPackage("s_front_end", qftools::BuildPackage("s_front_end", {{"readme.txt", {'s'}, {}}}));
    fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);  // black, as the boot check leaves it
    CGameMode_FullFrontEnd* fe = new ("File", 0, 0x1001) CGameMode_FullFrontEnd(0, "FullFrontEnd");
    fe->SetWorld("Full Frontend Levels World", "", nullptr);
    stack->fPushNow(fe, nullptr);
    Uncover(fe);
    EXPECT_GE(StepsUntil(fe, [fe] { return fe->m_eState != CGameMode_FullFrontEnd::ESTATE_NONE; }, 600), 0);
    return fe;
  }
  CGameMode_ScreenFade* fade = nullptr;
};

}  // namespace

TEST_F(FrontEndModes, TheFrontEndFindsItsNodesFadesInAndGoesToTheAttractMovieOnceAfterThirtyIdleSeconds) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  ASSERT_EQ(g_globalData.m_pxFullFrontEnd, fe);
  EXPECT_EQ(fe->m_eState, CGameMode_FullFrontEnd::ESTATE_FADINGIN);
  for (CFWorldNodeOverlay* wave : fe->m_overlayItems) EXPECT_NE(wave, nullptr);
  EXPECT_NE(fe->m_currentWave[0], fe->m_currentWave[1]);
  for (void* node : {(void*)fe->m_pxSelectString, (void*)fe->m_pxBackString, (void*)fe->m_pxRotateString,
                     (void*)fe->m_pxPlayString, (void*)fe->m_pxMenuTitle, (void*)fe->m_pxDurnelLogoOverlay,
                     (void*)fe->m_pxQuillLogoOverlay, (void*)fe->m_bubbleBurstEffect, (void*)fe->m_bubbleSpawnEffect})
    EXPECT_NE(node, nullptr);
  for (CFWorldNode* debris : fe->m_debris) {
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->nodeFlags.enabled, 0u);
  }
  EXPECT_EQ(fe->m_debrisPos[0][1], -20.0f);
  EXPECT_EQ(fe->m_debrisPos[0][2], 60.0f);
  EXPECT_EQ(fe->m_boAllowWidescreenAspectRatio, 0);
  EXPECT_EQ(fe->GetVWTDataSize(), 323000);
  EXPECT_EQ(fe->GetBonusTexture(EBONUS_TEXTURE_NOOF), nullptr);
  // A fade-in of 1.0 s, then ACTIVE.
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  EXPECT_NEAR(StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; }), 50, 2);
  EXPECT_NE(fe->GetBonusTexture(EBONUS_TEXTURE_LOCKED), nullptr);
  // The waves: each slot one alpha unit a frame, up to 70 and back, never both on one overlay.
  for (int f = 0; f < 300; ++f) {
    const int before[2] = {fe->m_waveAlpha[0], fe->m_waveAlpha[1]};
    Step(fe);
    for (int s = 0; s < 2; ++s) {
      EXPECT_LE(abs(fe->m_waveAlpha[s] - before[s]), 1) << f;
      EXPECT_GE(fe->m_waveAlpha[s], 0);
      EXPECT_LE(fe->m_waveAlpha[s], 70);
    }
    EXPECT_NE(fe->m_currentWave[0], fe->m_currentWave[1]);
  }
  // While a reset is in progress the idle time stands still.
  const float idle = fe->m_fCurrentAttractCounter;
  g_globalData.m_xResetFlags.m_boResetInProgress = 1;
  for (int f = 0; f < 20; ++f) Step(fe);
  EXPECT_EQ(fe->m_fCurrentAttractCounter, idle);
  g_globalData.m_xResetFlags.m_boResetInProgress = 0;
  // 30 s without input: every sound stops, the screen fades out for 0.5 s, and as soon as the fade
  // has begun the attract movie is pushed, once.
  fe->ResetAttractTimer();
  EXPECT_NEAR(StepsUntil(fe, [fe] { return fe->m_boAttractPrep != 0; }), 1500, 2);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_TRUE(Queued().empty());
  Step(fe);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Attract"}));
  EXPECT_EQ(fe->m_boAttractPrep, 0);
  for (int f = 0; f < 30; ++f) Step(fe);
  EXPECT_EQ(Queued().size(), 1u);
  // The movie's end restores the front end: a fade-in of 0.5 s.
  CGameMode_FullFrontEnd::AttractFinishedCallback(fe);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
}

TEST_F(FrontEndModes, LoadLevelFadesOutWithTheWaitTextAndASecondExitChangesOnlyTheExit) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; });
  const std::string longName(80, 'w');
  fe->LoadLevel(longName.c_str(), "transab");
  EXPECT_EQ(fe->m_eState, CGameMode_FullFrontEnd::ESTATE_FADINGOUT);
  EXPECT_EQ(fe->m_eExitState, EFRONTEND_EXITSTATE_LOADLEVEL);
  EXPECT_EQ(std::string(fe->m_szLevelToLoad), std::string(63, 'w'));
  EXPECT_STREQ(g_globalData.m_pxGameProgress->m_xCurrentLevelProgress.m_szLoadingTransitionName, "transab");
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_EQ(fade->m_boShowWaitText, 1);
  EXPECT_EQ(fe->m_boUpdateAttract, 0);
  for (int f = 0; f < 50; ++f) Step(fe);
  const float halfway = fade->m_fFade;
  EXPECT_NEAR(halfway, 0.5f, 0.03f);
  // The credits asked for while fading: the fade goes on, the exit changes.
  fe->PlayCredits();
  EXPECT_EQ(fe->m_eExitState, EFRONTEND_EXITSTATE_GAMECREDITS);
  Step(fe);
  EXPECT_GT(fade->m_fFade, halfway);
  // At the fade's end: the credits armed and the mode's own extraction asked for once.
  ASSERT_GE(StepsUntil(fe, [&] { return ExtractQueued(fe); }, 100), 0);
  EXPECT_EQ(g_globalData.m_uFlags.boPendingCredits, 1u);
}

TEST_F(FrontEndModes, SavingOptionsWaitsForTheCardAndClearsTheChangedFlag) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; });
  CLoadSaveManager manager;
  g_globalData.m_pxLoadSaveManager = &manager;
  g_globalData.m_uFlags.boOptionsChanged = 1;
  fe->SaveChangedOptions();
  EXPECT_EQ(manager.m_eCurrentMode, ELOADSAVEMODE_OPTIONS);
  manager.m_eCurrentStatus = ELOADSAVEDATASTATUS_PREPARING;
  for (int f = 0; f < 10; ++f) Step(fe);
  EXPECT_EQ(fe->m_eState, CGameMode_FullFrontEnd::ESTATE_SAVINGOPTIONS);
  EXPECT_EQ(g_globalData.m_uFlags.boOptionsChanged, 1u);
  manager.m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;
  Step(fe);
  EXPECT_EQ(fe->m_eState, CGameMode_FullFrontEnd::ESTATE_ACTIVE);
  EXPECT_EQ(g_globalData.m_uFlags.boOptionsChanged, 0u);
  g_globalData.m_pxLoadSaveManager = nullptr;
}

TEST_F(FrontEndModes, SavedInformationAndTheMiniGameLocksFollowTheProgress) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  CGameProgress* p = g_globalData.m_pxGameProgress;
  CLevelProgress& l = p->m_xCurrentLevelProgress;
  // No resident save: the counts start again.
  p->m_nTotalZsCollected = p->m_nSavedTotalZsCollected = 7;
  p->m_nNumTobbleSleepySeedsCollected = 3;
  fe->RestoreSavedInfo();
  EXPECT_EQ(p->m_nTotalZsCollected, 0);
  EXPECT_EQ(p->m_nSavedTotalZsCollected, 0);
  EXPECT_EQ(p->m_nNumTobbleSleepySeedsCollected, 0);
  // A resident save: its level and its Z total.
  g_globalData.m_uFlags.boSaveGameResident = 1;
  strcpy(l.m_szTempLevelName, "levela");
  p->m_nSavedTotalZsCollected = 12;
  fe->RestoreSavedInfo();
  EXPECT_STREQ(l.m_szLevelName, "levela");
  EXPECT_EQ(p->m_nTotalZsCollected, 12);
  // The all-levels cheat marks every level complete.
  p->SetUnlockable(138, 1);
  fe->RestoreSavedInfo();
  EXPECT_EQ(p->GetLevelComplete(0), 1);
  EXPECT_EQ(p->GetLevelComplete(GAME_NOOF_LEVEL_REFERENCES - 1), 1);
  // The mini-game bubbles: locked unless their unlockable is set.
  CPropLockedFrontEndMenuBubble first, last;
  fe->m_apxMiniGameBubbles[0] = &first;
  fe->m_apxMiniGameBubbles[FRONTEND_NOOF_MINIGAME_BUBBLES - 1] = &last;
  p->SetUnlockable(39, 1);
  p->SetUnlockable(52, 0);
  fe->SetupMinigameLockedStatus();
  EXPECT_EQ(first.m_boLocked, 0);
  EXPECT_EQ(last.m_boLocked, 1);
  fe->m_apxMiniGameBubbles[0] = fe->m_apxMiniGameBubbles[FRONTEND_NOOF_MINIGAME_BUBBLES - 1] = nullptr;
}

/// The front end with the game's node classes and entity classes, as the game has them: the sample
/// world's menus and bubbles are made by their own classes.
class SampleFrontEndMenus : public FrontEndModes {
 protected:
  void SetUp() override {
    FrontEndModes::SetUp();
    for (const TGameNodeRegistration& r : g_gameNodeRegistrations) frRegisterNodeFactory(r.className, r.factory);
    frClearEntityClassDescriptors();
    GameAddEntityClassDescriptors();
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  }
  void TearDown() override {
    modequeue::DropQueuedPushes(stack);
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    frShutdownRuntime();
    frClearEntityClassDescriptors();
    FrontEndModes::TearDown();
  }
};

TEST_F(SampleFrontEndMenus, TheTopMenuOpensAtLoadItsBubblesHoldTheirActorsAndTheSubMenusStayClosed) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  struct Row {
    const char* menu;
    std::vector<const char*> bubbles;
    const char* parent;
  };
  const Row rows[] = {
      {qftools::kSampleFrontEndTopMenu,
       {"1 Main Menu Story Mode", "2 Main Menu Worlds", "3 Main Menu Options", "4 Main Menu Code Entry",
        "5 Main Menu Bonus Items", "6 Main Menu Shop", "7 Main Menu Credits"},
       nullptr},
      {qftools::kSampleFrontEndStoryMenu, {"1 Story Mode New Game", "2 Story Mode Continue"}, qftools::kSampleFrontEndTopMenu},
      {qftools::kSampleFrontEndWorldsMenu, {"Race World Option", qftools::kSampleFrontEndAsteroidsBubble, "Asteroids Easy Option"},
       qftools::kSampleFrontEndTopMenu}};
  for (const Row& r : rows) {
    CGroupFrontEndMenu* menu = dynamic_cast<CGroupFrontEndMenu*>(fe->FindNode(r.menu, nullptr, 1).node);
    ASSERT_NE(menu, nullptr) << r.menu;
    ASSERT_EQ(menu->firstFreeItem, (int)r.bubbles.size()) << r.menu << ": every item is a bubble";
    for (size_t i = 0; i < r.bubbles.size(); ++i) {
      CPropFrontEndMenuBubble* b = dynamic_cast<CPropFrontEndMenuBubble*>(menu->nodePtrs[i]);
      ASSERT_NE(b, nullptr) << r.bubbles[i];
      EXPECT_EQ(b, fe->FindNode(r.bubbles[i], nullptr, 1).node) << r.menu << " item " << i;
      EXPECT_EQ(b->m_pxMenu, menu);
      EXPECT_NE(b->m_pxInsideActorResource, nullptr) << r.bubbles[i] << ": the inside actor";
      EXPECT_NE(b->m_pxOutsideActorResource, nullptr) << r.bubbles[i] << ": the shell";
    }
    CFWorldNode* parent = fe->FindNode(r.parent ? r.parent : "", nullptr, 1).node;
    EXPECT_EQ(menu->m_pxEntityInfo->parentMenu.nodePtr, r.parent ? parent : nullptr) << r.menu;
  }
  // Only the top level is open, at its story-mode bubble; with no save the continue bubble is locked, and
  // once the front end is in, the mini-game bubble is locked until its unlockable is set.
  EXPECT_GE(StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; }), 0);
  EXPECT_EQ(fe->m_pxCurrentMenu, fe->FindNode(qftools::kSampleFrontEndTopMenu, nullptr, 1).node);
  ASSERT_NE(fe->m_pxCurrentMenu, nullptr);
  EXPECT_EQ(fe->m_pxCurrentMenu->m_nCurrentMenuOption, 0);
  for (const char* locked : {"2 Story Mode Continue", "Asteroids Easy Option"}) {
    CPropLockedFrontEndMenuBubble* b = dynamic_cast<CPropLockedFrontEndMenuBubble*>(fe->FindNode(locked, nullptr, 1).node);
    ASSERT_NE(b, nullptr) << locked;
    EXPECT_EQ(b->m_boLocked, 1) << locked;
  }
}

TEST_F(SampleFrontEndMenus, TheMenuPadsDPadTurnsTheRingEachWay) {
  // The menu pad's x channel reads the d-pad at full gain, past the ring's dead zone: right turns the top
  // menu to its next bubble, left back (and round to the last).
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  ASSERT_GE(StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; }), 0);
  CGroupFrontEndMenu* menu = fe->m_pxCurrentMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(StepsUntil(fe, [menu] { return menu->m_xStateSystem.m_currentState == &menu->m_xStates.xIdle; }), 0);
  ASSERT_NE(menu->m_pxController, nullptr);
  menu->m_pxController->fGainedVisibility();  // the pad reads while the front end's world is shown
  struct Case {
    const char* script;
    int option;
  };
  for (const Case& c : {Case{"0-1 RIGHT\n", 1}, Case{"0-1 LEFT\n", 0}, Case{"0-1 LEFT\n", 6}}) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(PLPadSetScript(c.script, "menu"), 1);
    biReadDevices(0.02f);
    menu->Input(0);
    EXPECT_EQ(menu->m_nCurrentMenuOption, c.option);
    PLPadClearScript();
    biReadDevices(0.02f);
    ASSERT_GE(StepsUntil(fe, [menu] { return menu->m_xStateSystem.m_currentState == &menu->m_xStates.xIdle; }), 0);
  }
}

TEST_F(SampleFrontEndMenus, UnderAWorldNamedOnTheCommandLineNoMenuOpens) {
  // The world the command line names drives the game over the front end (its long and its short name;
  // an empty value names none).
  struct Case {
    const char* name;
    const char* value;
    bool open;
  };
  const Case cases[] = {{"world", "lv/play", false}, {"w", "lv/race", false}, {"world", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    feEnvVars->SetVar(c.name, c.value, 0);
    CGameMode_FullFrontEnd* fe = PushFrontEnd();
    EXPECT_EQ(fe->m_pxCurrentMenu != nullptr, c.open);
    modequeue::DropQueuedPushes(stack);
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
  }
}

TEST_F(FrontEndModes, HintStringsFadeOnlyWhenTheirRequestChanges) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  fe->EnableHintStrings(1, 0, 1, 0);
  EXPECT_EQ(fe->m_boSelectActive, 1);
  EXPECT_EQ(fe->m_boBackActive, 0);
  EXPECT_EQ(fe->m_boRotateActive, 1);
  // Half-way through the fade a repeated request leaves the running fade alone: the alpha goes on
  // rising at the same rate as before.
  for (int f = 0; f < 25; ++f) Step(fe);
  const int a0 = fe->m_pxSelectString->colour.a;
  Step(fe);
  const int step = fe->m_pxSelectString->colour.a - a0;
  fe->EnableHintStrings(1, 0, 1, 0);
  Step(fe);
  EXPECT_EQ(fe->m_pxSelectString->colour.a - a0, 2 * step);
}

TEST_F(FrontEndModes, DebrisDriftsInOnlyAfterThirtySecondsAroundTheMarkerOneAtATime) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; });
  // Frames with a player at the pad, so that the attract movie never comes.
  auto frame = [&] {
    fe->ResetAttractTimer();
    Step(fe);
  };
  auto launched = [fe] {
    int n = 0;
    for (CFWorldNode* d : fe->m_debris) n += d->nodeFlags.enabled;
    return n;
  };
  // Under 30 s nothing comes, whatever the draws.
  fe->m_debrisTimer = 0.0f;
  bmVanillaSRand(1);
  for (int f = 0; f < 1400; ++f) frame();
  EXPECT_EQ(launched(), 0);
  EXPECT_GT(fe->m_debrisTimer, 27.0f);
  // Past it, a prop drifts in at about one frame in a hundred: placed within 400 of "pos1" on the
  // ground plane, at its height, enabled and shown, and the time starts again.
  fe->m_debrisTimer = 30.5f;
  int frames = 0;
  while (!launched() && frames < 5000) frame(), ++frames;
  ASSERT_EQ(launched(), 1) << "after " << frames << " frames";
  EXPECT_LE(fe->m_debrisTimer, 0.0201f) << "the time starts again";
  for (CFWorldNode* d : fe->m_debris) {
    if (!d->nodeFlags.enabled) continue;
    EXPECT_EQ(d->nodeFlags.visible, 1u);
    const float* at = d->transform->position;
    EXPECT_LE(fabsf(at[0] - fe->m_debrisPos[0][0]), 400.0f);
    EXPECT_LE(fabsf(at[2] - fe->m_debrisPos[0][2]), 400.0f);
    EXPECT_EQ(at[1], fe->m_debrisPos[0][1]);
    EXPECT_EQ(d->nextTransform->position[0], at[0]) << "both transforms";
  }
  // A prop already drifting is never launched again: with all three out nothing changes.
  for (CFWorldNode* d : fe->m_debris) d->nodeFlags.enabled = 1;
  fe->m_debrisTimer = 31.0f;
  for (int f = 0; f < 2000; ++f) frame();
  EXPECT_GT(fe->m_debrisTimer, 31.0f) << "no launch restarted the time";
}

TEST_F(FrontEndModes, ABurstBubbleIsACopyOfTheTemplateBesideItsBubbleThatDeletesItselfWhenDone) {
  CGameMode_FullFrontEnd* fe = PushFrontEnd();
  CFWorldNode* parent = fe->FindNode("pos1", nullptr, 1).node;
  ASSERT_NE(parent, nullptr);
  CFWorldNodeEffect* templ = fe->m_bubbleBurstEffect;
  ASSERT_NE(templ, nullptr);
  const float at[4] = {30.0f, 40.0f, 50.0f, 1.0f};
  fe->BurstBubble(const_cast<float*>(at), parent);
  CFWorldNodeEffect* copy = nullptr;
  for (CFWorldNode* n = parent->next; n && !copy; n = n->next) copy = n != templ ? dynamic_cast<CFWorldNodeEffect*>(n) : nullptr;
  ASSERT_NE(copy, nullptr) << "the copy stands beside the bubble";
  EXPECT_EQ(copy->sector, parent->sector);
  EXPECT_EQ(copy->transform->position[1], 40.0f);
  EXPECT_EQ(copy->nextTransform->position[2], 50.0f);
  EXPECT_TRUE(copy->Flag(FEFFECTFLAG_DELETEWHENFINISHED));
  EXPECT_FALSE(copy->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_FALSE(copy->Flag(FEFFECTFLAG_RESTART));
  EXPECT_EQ(copy->nodeFlags.enabled, 1u);
  EXPECT_FALSE(templ->Flag(FEFFECTFLAG_DELETEWHENFINISHED)) << "the template stays";
  // Without the template, or without a bubble, nothing is made.
  fe->m_bubbleBurstEffect = nullptr;
  CFWorldNode* before = parent->next;
  fe->BurstBubble(const_cast<float*>(at), parent);
  EXPECT_EQ(parent->next, before);
  fe->m_bubbleBurstEffect = templ;
  fe->BurstBubble(const_cast<float*>(at), nullptr);
  EXPECT_EQ(parent->next, before);
}

TEST_F(FrontEndModes, TheLevelsTransitionTakesTheTypeTheRulesGive) {
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  const struct Row {
    const char* what;
    int continuing, miniGame;
    ELoadSaveMode savedMode;
    EPSETransitionType wantType;
    unsigned int wantFromFrontEnd;
  } rows[] = {
      {"a new level", 0, 0, ELOADSAVEMODE_INGAME, EPSETRANSITION_TYPE_LOADING, 0},
      {"a new mini-game", 0, 1, ELOADSAVEMODE_INGAME, EPSETRANSITION_TYPE_LOADING, 1},
      {"continued from a transition's save", 1, 1, ELOADSAVEMODE_TRANSITION, EPSETRANSITION_TYPE_LEVEL_4, 0},
      {"continued from a mini-game transition's save", 1, 0, ELOADSAVEMODE_MINIGAMETRANSITION,
       EPSETRANSITION_TYPE_LEVEL_4, 0},
      {"continued from a save in the level", 1, 0, ELOADSAVEMODE_INGAME, EPSETRANSITION_TYPE_LEVEL_3, 0},
  };
  CGameProgress* p = g_globalData.m_pxGameProgress;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CGameMode_FullFrontEnd* fe = PushFrontEnd();
    ASSERT_GE(StepsUntil(fe, [fe] { return fe->m_eState == CGameMode_FullFrontEnd::ESTATE_ACTIVE; }), 0);
    p->m_eSavedLoadMode = r.savedMode;
    p->m_xCurrentLevelProgress.m_eSavedTransitionType = EPSETRANSITION_TYPE_LEVEL_4;
    p->m_xCurrentLevelProgress.m_eLoadingTransitionType = EPSETRANSITION_TYPE_LEVEL_3;
    fe->LoadLevel("levela", "transab");
    fe->m_boContinuingGame = r.continuing;
    fe->m_boLevelIsMinigame = r.miniGame;
    ASSERT_GE(StepsUntil(fe, [] { return g_globalData.m_pxTransitionWorld != nullptr; }, 200), 0);
    CGameMode_TransitionWorld* made = g_globalData.m_pxTransitionWorld;
    EXPECT_EQ(made->m_eTransitionType, r.wantType);
    EXPECT_EQ(made->m_uFlags.boFromFrontEnd, r.wantFromFrontEnd);
    EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szNextLevelName, "levela");
    EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szTransitionName, "transab");
    // The front end leaves; the next row starts from a fresh one.
    modequeue::DropQueuedPushes(stack);
    stack->fRunActionQueue();
    if (g_globalData.m_pxTransitionWorld) stack->fExtractModeNow(g_globalData.m_pxTransitionWorld, nullptr);
    g_globalData.m_pxTransitionWorld = nullptr;
    stack->fExtractModeNow(fe, nullptr);
    stack->fRunActionQueue();
  }
  g_globalData.m_pxResidentData = nullptr;
  delete resident;
}

TEST(Attract, AMissingMovieReturnsAtOnceTheCallbackRunsAndTheModeAsksToLeave) {
  qftest::StartHeap(2u << 20);
  static int s_calls;
  s_calls = 0;
  const std::string home(bHomeDirectory);
  snprintf(bHomeDirectory, sizeof bHomeDirectory, "%s", "/nonexistent/");
  CGameMode_Attract* attract = new ("File", 0, 0x1001) CGameMode_Attract(nullptr);
  EXPECT_EQ(attract->opaqueFlags.allFlags, FMODESTACKFOCUS_ALL);
  attract->m_pfnCallback = [](void* context) { s_calls += context == (void*)&s_calls; };
  attract->m_pxContext = &s_calls;
  attract->Pushed(nullptr);
  EXPECT_EQ(s_calls, 1);
  attract->Release();
  snprintf(bHomeDirectory, sizeof bHomeDirectory, "%s", home.c_str());
  // The quit test: only TESTQUIT reads the pads; nothing is held.
  EXPECT_EQ(CGameMode_Attract::VideoCallback(EBVIDEOREASONCODE_TESTQUIT, 0, nullptr, nullptr), 1);
  EXPECT_EQ(CGameMode_Attract::VideoCallback(EBVIDEOREASONCODE_RENDER, 0, nullptr, nullptr), 1);
  EXPECT_STREQ(g_aszAttractVideoName[0], "videogcn\\Attract.thp");
  bShutdownHeap();
}

TEST(Language, ItemsStandForTheirLanguagesAndAnyOtherConsoleLanguagePreselectsUK) {
  const struct {
    int language, item;
  } cases[] = {{BLANGUAGEID_UK, 0}, {BLANGUAGEID_F, 1}, {BLANGUAGEID_D, 2}, {BLANGUAGEID_E, 3}, {BLANGUAGEID_IT, 4},
               {BLANGUAGEID_SW, 5}, {BLANGUAGEID_NL, 6}, {BLANGUAGEID_US, 0}, {BLANGUAGEID_JP, 0}};
  for (const auto& c : cases) EXPECT_EQ(CGameMode_Language::ItemForLanguage(c.language), c.item) << c.language;
  EXPECT_EQ(g_anLanguageItemLanguages[5], BLANGUAGEID_SW);
  EXPECT_EQ(g_anLanguageItemLanguages[6], BLANGUAGEID_NL);
}

TEST_F(FrontEndModes, TheLanguageChoiceWrapsTakesInputOnlyWhenShownAndHandsOverToTheHealthScreen) {
  std::vector<qftools::SampleWorldPackage> packages;
  std::string error;
  ASSERT_TRUE(qftools::BuildSampleLanguageWorldPackages("", "Language World", &packages, &error)) << error;
  for (const qftools::SampleWorldPackage& p : packages) PutPackage(p.name, p.image);
  CGameMode_Language* language = new ("File", 0, 0x1001) CGameMode_Language(0, "Language");
  language->SetWorld("Language World", "", nullptr);
  stack->fPushNow(language, nullptr);
  Uncover(language);
  ASSERT_GE(StepsUntil(language, [&] { return language->m_pxController != nullptr; }, 600), 0);
  for (CFWorldNodeOverlay* flag : language->m_apxPALItems) EXPECT_NE(flag, nullptr);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  CFController* pad = language->m_pxController->controller;
  ASSERT_NE(pad, nullptr);
  ASSERT_GE(pad->fNoofInputs, 3);
  _TBIInputChannel* move = pad->channels[0];
  _TBIInputChannel* accept = pad->channels[2];
  // Accepting during the fade-in does nothing.
  accept->edge = 2;
  language->Input(0);
  EXPECT_EQ(language->m_eCurrentState, ELANGUAGESTATE_FADEIN);
  accept->edge = 0;
  ASSERT_GE(StepsUntil(language, [&] { return language->m_eCurrentState == ELANGUAGESTATE_NORMAL; }), 0);
  // Left from UK is DUT, right from DUT is UK.
  language->SetSelectedItem(0);
  move->edge = 2;
  move->value = -1;
  language->Input(0);
  EXPECT_EQ(language->m_nCurrentLanguage, 6);
  move->value = 1;
  language->Input(0);
  EXPECT_EQ(language->m_nCurrentLanguage, 0);
  language->Input(0);
  language->Input(0);
  EXPECT_EQ(language->m_nCurrentLanguage, 2);
  move->edge = 0;
  // Accept: a fade-out of 0.5 s, then the language set and the mode extracted; its shutdown pushes
  // the health screen.
  accept->edge = 2;
  language->Input(0);
  accept->edge = 0;
  EXPECT_EQ(language->m_eCurrentState, ELANGUAGESTATE_FADEOUT);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  ASSERT_GE(StepsUntil(language, [&] { return ExtractQueued(language); }, 100), 0);
  EXPECT_EQ(bLanguage, BLANGUAGEID_D);
  language->PreShutdown(0);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"HealthScreen"}));
}
