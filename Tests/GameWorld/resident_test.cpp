// The resident-data mode: its settings, its service order per frame, the cutscene bars, the display
// effects once a frame, deferred transition worlds and bounded transition names.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "FrontEnd/COverlayManager.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CWibbleEffect.h"
#include "Game/CGameMode_WorldBase.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bKernel/kernel.h"
#include "Game/TransitionWorlds.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "qfdrawstream.h"
#include "qftest.h"

namespace {

// Each test starts from fresh globals, its own 4 MB heap and a time step of exactly one 60th, so a
// number of updates reads directly as a number of 60ths. The mode publishes itself nowhere on its
// own here: SetUp stores it in g_globalData, where static code such as the display effects
// callback looks for it.
class Resident : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap has to be running before the tagged new below allocates the mode from it.
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    g_levelServiceTrace = {};
  }
  void TearDown() override {
    // The mode goes first, while the globals and the heap it was allocated from are still there;
    // shutting the heap down comes last.
    delete resident;
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  // Joins the recorded service names in call order, with a space after each one. That is why an
  // expected trace reads "Cutscenes " with a trailing space, and an empty string means that no
  // service was recorded.
  std::string Trace() const {
    std::string out;
    for (int i = 0; i < g_levelServiceTrace.count; ++i) out += std::string(g_levelServiceTrace.names[i]) + " ";
    return out;
  }
  CGameMode_ResidentData* resident = nullptr;
};

}  // namespace

TEST_F(Resident, TheModeRunsUnderEverythingAndAllowsSoftResets) {
  EXPECT_STREQ(resident->className, "CGameMode_ResidentData");
  EXPECT_EQ(resident->updatePriority, -30);
  EXPECT_EQ(resident->renderPriority, 72);
  EXPECT_EQ(resident->postRenderPriority, 120);
  EXPECT_EQ(resident->updateBehaviour, EFMODEBEHAVIOUR_ALWAYS);
  EXPECT_EQ(resident->guiBehaviour, EFMODEBEHAVIOUR_ALWAYS);
  EXPECT_EQ(resident->inputBehaviour, EFMODEBEHAVIOUR_NORMAL);
  // SetUp resets the globals and then stores only the mode itself, so this pointer can only have
  // been filled in while the mode was being constructed.
  EXPECT_EQ(g_globalData.m_pxOverlayManager, resident->m_pxOverlayManager);
  EXPECT_EQ(g_globalData.m_xResetFlags.m_boCanISoftResetYet, 1u);
  EXPECT_EQ(resident->m_fCutsceneBarTimer, 20.0f);
  EXPECT_EQ(resident->m_xCutsceneBarFade.m_speed, 0.1f);
  EXPECT_EQ(resident->m_xCutsceneBarVertsTop[1].y - resident->m_xCutsceneBarVertsTop[0].y, 32.0f);
  EXPECT_EQ(resident->m_xCutsceneBarVertsBottom[1].y - resident->m_xCutsceneBarVertsBottom[0].y, 32.0f);
}

// Each manager is put into a state that its own update would change, and after one Update of the
// mode the test looks at which states have changed. Work that runs in every row (load and save,
// wibble, frame counter) is thereby told apart from work that stops while paused or unplugged.
TEST_F(Resident, EachFrameRunsTheServicesInOrderAndFreezesSomeWhilePausedOrUnplugged) {
  CMusicHandler music;
  music.EnableExcitement(1);  // its frame moves the bored timer on
  CSpeechManager* speech = resident->m_pxSpeechManager;
  CLoadSaveManager loadSave;
  CGameMode_PauseMenu pause;
  g_globalData.m_pxMusicHandler = &music;
  g_globalData.m_pxLoadSaveManager = &loadSave;
  g_globalData.m_pxPauseMenu = &pause;
  const struct {
    const char* what;
    int paused;
    EPauseMenuPage page;
    int controllerIn;
    const char* trace;  // the services that stand in for their own classes
  } rows[] = {
      {"running", 0, EPAUSEMENUPAGE_VARIABLE, 1, "Cutscenes "},
      {"paused", 1, EPAUSEMENUPAGE_VARIABLE, 1, ""},
      {"the countdown", 1, EPAUSEMENUPAGE_321GO, 1, "Cutscenes "},
      {"controller out", 0, EPAUSEMENUPAGE_VARIABLE, 0, ""},
  };
  // The expected trace doubles as the expectation for the services that leave no name in it: where
  // it contains "Cutscenes", the music, speech, conversation and bloom states must have moved on,
  // and where it is empty they must not.
  const auto ranServices = [](const char* trace) { return strstr(trace, "Cutscenes") != nullptr; };
  for (const auto& r : rows) {
    pause.m_boActive = r.paused;
    pause.m_eCurrentPage = r.page;
    g_globalData.m_boControllerInserted = r.controllerIn;
    // Cleared for each row, or names recorded by the row before would still be in the trace.
    g_levelServiceTrace = {};
    // A finished operation goes idle on the manager's next update: so the manager ran in every row.
    loadSave.m_eCurrentSubState = loadSave.m_eLastSubState = ELOADSAVESUBSTATE_SHUTDOWN;
    const int frame = g_globalData.m_nFrameCounter;
    music.m_xExcitement.fBoredCurrentTimeSecs = 0.0f;
    speech->m_xFlags.boSpeechPlaying = 1;  // a line whose stream is gone ends at its next frame
    speech->m_unCurrentSpeechID = 0x77;
    // A conversation whose end is pending tidies up at its manager's next update.
    CConversationManager* conversations = resident->m_pxConversationManager;
    conversations->m_xConversationFlags.allFlags = 0;
    conversations->m_xConversationFlags.boActive = 1;
    conversations->m_xConversationFlags.boEndConversation = 1;
    conversations->m_xConversationFlags.boFreeRoamConversation = 1;
    // A bloom request ages only with the services; a wibble request runs in every row.
    CBloomEffect* bloom = resident->m_pxBloomEffect;
    // Emptying the set first makes controller 0 the request made on the next line, so its running
    // time can only come from this row's update.
    bloom->RemoveAllBlooms();
    bloom->GetNewBloom(0)->Init();
    CWibbleEffect* wibble = resident->m_pxWibbleEffect;
    wibble->StopWibble(-1, 0.0f);
    CWibbleEffectData look;
    wibble->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0);
    resident->Update();
    EXPECT_EQ(bloom->m_axControllers[0].m_fTimeRunningSeconds > 0.0f, ranServices(r.trace)) << r.what;
    EXPECT_GT(wibble->m_axControllers[0].m_fTimer, 0.0f) << r.what;
    EXPECT_EQ(conversations->m_xConversationFlags.boActive == 0, ranServices(r.trace)) << r.what;
    EXPECT_EQ(Trace(), r.trace) << r.what;
    EXPECT_EQ(loadSave.m_eCurrentSubState, ELOADSAVESUBSTATE_NOOF) << r.what;
    const bool servicesRun = strstr(r.trace, "Cutscenes") != nullptr;
    // In the frozen rows the conversation is still active at this point, so it is cleared by hand
    // and does not reach the next row or the update after the loop.
    conversations->m_xConversationFlags.allFlags = 0;
    EXPECT_EQ(music.m_xExcitement.fBoredCurrentTimeSecs > 0.0f, servicesRun) << r.what;
    EXPECT_EQ(speech->m_unCurrentSpeechID == 0, servicesRun) << r.what;
    EXPECT_EQ(g_globalData.m_nFrameCounter, frame + 1) << r.what;
  }
  // The bars do not count down while the services stand still.
  resident->ShowCutsceneBars();
  // The last row left the controller out, so this update runs with the services frozen and the
  // timer keeps its full 20.
  resident->Update();
  EXPECT_EQ(resident->m_fCutsceneBarTimer, 20.0f);
  // The three managers are locals that die at the end of this body, before TearDown deletes the
  // mode, so the globals must let go of them here.
  g_globalData.m_pxMusicHandler = nullptr;
  g_globalData.m_pxLoadSaveManager = nullptr;
  g_globalData.m_pxPauseMenu = nullptr;
}

// With a step of one 60th the 20-unit timer lasts twenty updates. The aim stays at 1 for updates 0
// to 18 and drops to 0 on update 19, while the HUD's reference is held until the fade itself has
// reached 0.
TEST_F(Resident, ShowingTheBarsOnceHoldsThemTwentySixtiethsThenFadesAndRestoresTheHud) {
  COverlayManager* hud = resident->m_pxOverlayManager;
  resident->ShowCutsceneBars();
  EXPECT_EQ(hud->m_nHudOnScreen_RefCount, 1);
  // A repeated request must not take a second reference. The HUD is given back once, so a count of
  // 2 would end at 1 and leave it hidden.
  resident->ShowCutsceneBars();
  EXPECT_EQ(hud->m_nHudOnScreen_RefCount, 1) << "hidden once";
  int frames = 0;
  for (; frames < 20; ++frames) {
    resident->Update();
    EXPECT_EQ(resident->m_xCutsceneBarFade.m_valueAim, frames < 19 ? 1.0f : 0.0f) << frames;
  }
  EXPECT_EQ(resident->m_boHudHidden, 1);
  // The fade had risen by 0.1 a frame to 1.0; it now falls by the same, and the HUD returns at 0.
  while (resident->m_boHudHidden && frames < 100) {
    resident->Update();
    ++frames;
  }
  EXPECT_EQ(resident->m_xCutsceneBarFade.m_value, 0.0f);
  EXPECT_EQ(hud->m_nHudOnScreen_RefCount, 0) << "restored";
  // Twenty frames of holding plus a fall of ten steps of 0.1. The bound is 29 and not 30 because
  // the twentieth update, which lowers the aim, may already take the first step down.
  EXPECT_GE(frames, 29);
  // This fixture opens no display, so the line only checks that the call returns once the bars
  // have faded out.
  resident->RenderCutsceneBars();
}

// The callback marks the effects as done for the frame. The Render that follows sees the mark,
// skips its own application and clears it, so the count goes 1, 2, 2, and the last Render brings
// it to 3.
TEST_F(Resident, DisplayEffectsAreAppliedOncePerFrameWithOrWithoutALevel) {
  resident->Render();
  EXPECT_EQ(resident->m_nDisplayEffectApplications, 1) << "no level: the resident mode applies them";
  CGameMode_WorldBase::DisplayEffectsRenderCallback(nullptr, nullptr);
  resident->Render();
  EXPECT_EQ(resident->m_nDisplayEffectApplications, 2) << "with a level: its callback, and not again";
  resident->Render();
  EXPECT_EQ(resident->m_nDisplayEffectApplications, 3);
}

// A request made while a transition world exists is only stored. Each Update then checks whether
// the old world has left the mode stack, and the new one is made from the stored names, type and
// flag on the first update that finds it gone.
TEST_F(Resident, ALoadTransitionWhileOneExistsWaitsForTheOldToLeaveAndTakesTheLatestNames) {
  CFModeStack stack;
  CFModeStack* saved = feModeStack;
  // The test's own stack stands in for the global one, so that it alone decides whether the old
  // world counts as being on it. The saved pointer is put back at the end.
  feModeStack = &stack;
  CGameMode_TransitionWorld old("old", "level1", EPSETRANSITION_TYPE_LOADING, 0);
  g_globalData.m_pxTransitionWorld = &old;
  CFMode* onStack[1] = {&old};
  stack.stack = onStack;
  stack.stackSize = 1;
  resident->LoadTransition("first", "level2", EPSETRANSITION_TYPE_LOADING, 0);
  // The second request overwrites the whole of the first: name, next level, type and front end
  // flag are all checked below against this call.
  resident->LoadTransition("second", "level3", EPSETRANSITION_TYPE_LEVEL_4, 1);
  EXPECT_EQ(g_globalData.m_pxTransitionWorld, &old) << "nothing made yet";
  resident->Update();
  EXPECT_EQ(g_globalData.m_pxTransitionWorld, &old) << "the old one is still on the stack";
  // Shrinking the stack to nothing is how the old world leaves it; the object itself lives on as a
  // local.
  stack.stackSize = 0;
  resident->Update();
  CGameMode_TransitionWorld* made = g_globalData.m_pxTransitionWorld;
  ASSERT_NE(made, &old);
  ASSERT_NE(made, nullptr);
  // The stored type also picks the class: the level 4 type gives the derived transition world, not
  // the plain one.
  EXPECT_NE(dynamic_cast<CGameMode_L4TransWorld*>(made), nullptr);
  EXPECT_STREQ(made->worldName, "second");
  EXPECT_STREQ(made->m_sNextWorld, "level3");
  EXPECT_EQ(made->m_uFlags.boFromFrontEnd, 1u);
  EXPECT_EQ(resident->m_xDeferredTransitionInfo.m_boTransitionWaiting, 0);
  // The stack was pointed at a local array that it does not own, so it must forget the array
  // before it is destroyed.
  stack.stack = nullptr;
  // The queued push hands the new world to the stack, which releases it.
  g_globalData.m_pxTransitionWorld = nullptr;
  feModeStack = saved;
}

TEST_F(Resident, TransitionNamesAreReadNoFurtherThanTheirCallersFieldsAndTerminated) {
  // A 64-character field with no terminator, followed by more bytes that are not part of it.
  char block[80];
  memset(block, 'a', sizeof block);
  block[79] = 0;
  resident->m_xDeferredTransitionInfo.m_boTransitionWaiting = 0;
  CGameMode_TransitionWorld old("old", "", EPSETRANSITION_TYPE_LOADING, 0);
  g_globalData.m_pxTransitionWorld = &old;  // keeps the new world from being made
  resident->LoadTransition(block, "next", EPSETRANSITION_TYPE_LOADING, 0);
  // The block holds 79 letters before its zero, so an unbounded copy would measure 79. A length of
  // 64 means that the copy stopped at the end of the field and added its own terminator, which
  // takes a buffer of at least 65 bytes.
  EXPECT_EQ(strlen(resident->m_xDeferredTransitionInfo.m_szTransitionName), 64u);
  EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szNextLevelName, "next");
  g_globalData.m_pxTransitionWorld = nullptr;
}

namespace {

// The resident mode over an open display, so that its drawing reaches the graphics processor.
class ResidentDrawing : public ::testing::Test {
 protected:
  // The kernel comes up before the display, and both before the system object and the mode, which
  // are allocated with the kernel's tagged new. What the two write to stderr while opening is
  // captured and dropped.
  void SetUp() override {
    qftest::StartHeadlessHost("residentdraw");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    g_globalData = CGlobalData();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    // The bars are expected at the edges of this size: half of 640 and of 512 gives the 320 and
    // 256 in the vertex table of the first test.
    feSystem->xRes = 640, feSystem->yRes = 512;
    CFSystem::deltaT60ths = 1.0f;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  }
  // Undoes SetUp in reverse: the mode and the system are deleted while the display and kernel
  // still run, then the display closes, then the kernel.
  void TearDown() override {
    delete resident;
    delete feSystem;
    feSystem = nullptr;
    g_globalData = CGlobalData();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
  CGameMode_ResidentData* resident = nullptr;
};

}  // namespace

TEST_F(ResidentDrawing, TheBarsAreTwoBlackStripsAtTheFadesAlphaAndNothingOnceFaded) {
  {
    qftest::Stream s;
    resident->RenderCutsceneBars();
    EXPECT_TRUE(s.Prims().empty()) << "no bars before they are shown";
  }
  resident->ShowCutsceneBars();
  for (int i = 0; i < 3; ++i) resident->Update();  // the fade has risen to about 0.3
  const float fade = resident->m_xCutsceneBarFade.m_value;
  ASSERT_GT(fade, 0.0f);
  ASSERT_LT(fade, 1.0f);
  // The same scaling and truncation as the drawing is held to: a fade of 0.3 gives 38.1 and so an
  // alpha of 38, and a full fade gives 127.
  const unsigned char alpha = (unsigned char)(fade * 127.0f);
  qftest::Stream s;
  resident->RenderCutsceneBars();
  const std::vector<qftest::StreamPrim> prims = s.Prims();
  ASSERT_EQ(prims.size(), 2u);
  // Top, then bottom: 32 pixels at the edges of the 640 x 512 screen, centred on it.
  const float expected[2][4][2] = {{{-320, -256}, {-320, -224}, {320, -256}, {320, -224}},
                                   {{-320, 224}, {-320, 256}, {320, 224}, {320, 256}}};
  // Each bar is one strip of four vertices in the order left top, left bottom, right top, right
  // bottom, with y growing downwards. A changed order would twist the strip even with the same
  // corners.
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(prims[b].op, GX_TRIANGLESTRIP) << b;
    ASSERT_EQ(prims[b].verts.size(), 4u) << b;
    for (int v = 0; v < 4; ++v) {
      const qftest::StreamVertex& got = prims[b].verts[v];
      EXPECT_EQ(got.x, expected[b][v][0]) << b << " " << v;
      EXPECT_EQ(got.y, expected[b][v][1]) << b << " " << v;
      EXPECT_EQ(got.z, 0.0f);
      // The OR of the three bytes is 0 only when each of them is 0.
      EXPECT_EQ(got.rgba[0] | got.rgba[1] | got.rgba[2], 0) << "black";
      EXPECT_EQ(got.rgba[3], alpha) << b << " " << v;
    }
  }
  const struct {
    unsigned int state, value;
  } states[] = {{BDRENDERSTATE_ALPHABLENDENABLE, 1}, {BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND},
                {BDRENDERSTATE_LIGHTING, 0},         {BDRENDERSTATE_ZWRITE, 0}};
  // Read back after the draw, so these are the states that RenderCutsceneBars leaves set: alpha
  // blending on, lighting and depth writes off.
  for (const auto& r : states) EXPECT_EQ(bdGetRenderState(r.state, nullptr), r.value) << r.state;
  // Left alone, the bars fade out and are drawn no more.
  for (int i = 0; i < 60; ++i) resident->Update();
  // Holding takes 20 updates and falling about 10, so the 3 earlier updates and these 60 are well
  // past the end of the fade.
  ASSERT_EQ(resident->m_xCutsceneBarFade.m_value, 0.0f);
  qftest::Stream after;
  resident->RenderCutsceneBars();
  EXPECT_TRUE(after.Prims().empty());
}

TEST_F(ResidentDrawing, TheWibbleIsDrawnUnderTheDisplayEffectsExceptBehindThePauseMenu) {
  CGameMode_PauseMenu pause;
  CWibbleEffectData look;
  resident->m_pxWibbleEffect->StartWibble(-1.0f, 0.0f, 0.0f, &look, 0);
  // One update makes the request live before anything is drawn.
  resident->m_pxWibbleEffect->Update();
  // The callback is static and finds the mode through this global, which this fixture's SetUp
  // leaves empty.
  g_globalData.m_pxResidentData = resident;
  const struct {
    const char* what;
    bool menu;
    int active;
    EPauseMenuPage page;
    int drawn;
  } rows[] = {{"no pause menu", false, 0, EPAUSEMENUPAGE_VARIABLE, 1},
              {"menu closed", true, 0, EPAUSEMENUPAGE_VARIABLE, 1},
              {"menu open", true, 1, EPAUSEMENUPAGE_VARIABLE, 0},
              {"the countdown", true, 1, EPAUSEMENUPAGE_321GO, 1}};
  for (const auto& r : rows) {
    g_globalData.m_pxPauseMenu = r.menu ? &pause : nullptr;
    pause.m_boActive = r.active;
    pause.m_eCurrentPage = r.page;
    const int applied = resident->m_nDisplayEffectApplications;
    qftest::Stream s;
    CGameMode_WorldBase::DisplayEffectsRenderCallback(nullptr, nullptr);
    resident->m_boDisplayEffectsRendered = 0;  // the next frame
    int strips = 0;
    // Only primitives of exactly 660 vertices are counted as the wibble; whatever else the display
    // effects draw is ignored.
    for (const qftest::StreamPrim& p : s.Prims()) strips += p.verts.size() == 660u;
    EXPECT_EQ(strips, r.drawn) << r.what;
    // The open menu holds back the wibble alone: the effects are still applied once in every row.
    EXPECT_EQ(resident->m_nDisplayEffectApplications - applied, 1) << r.what;
  }
  g_globalData.m_pxPauseMenu = nullptr;
  g_globalData.m_pxResidentData = nullptr;
}
