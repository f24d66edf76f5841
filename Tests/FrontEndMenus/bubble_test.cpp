// The menu bubbles: their states, motion, depth fade, locked look, bent labels and texture swaps; and,
// as a table, the menus' input and the bubbles' actions on the recording pause menu and a front end
// that is made but not pushed.
#include <math.h>
#include <string.h>

#include "FrontEnd/CGameMode_FullFrontEnd.h"
#include "bKernel/file.h"
#include "feCore/CFAnimActorResource.h"
#include "../PauseMenu/pause_support.h"
#include "menu_support.h"
#include "qexp_GroupFrontEndMenu.h"
#include "qexp_PropLockedFrontendMenuBubble.h"
#include "qexp_OverlayFrontEndBubbleLabel.h"
#include "qfscriptcalllog.h"

using namespace menutest;

namespace {

// Drives single bubbles by hand, one Update a frame, and checks their state, position, fade and
// look; a second fixture, Actions, does the same for choices made in menus. Update leaves the new
// position in the next transform, and Settle carries it over before the following frame. Actions
// joins a top menu and a sub-menu to a front end and a pause menu that record their sounds. Its
// tests either send a button through Press and Frame or call PerformAction directly, then look at
// the menus, the front end and the shared g_globalData.
class Bubbles : public MenuTest {
 protected:
  /// Places the bubble (both transforms) at p.
  static void Place(CPropFrontEndMenuBubble* b, float x, float y, float z) {
    for (CFTransform* t : {b->transform, b->nextTransform}) {
      if (!t) continue;
      t->position[0] = x, t->position[1] = y, t->position[2] = z, t->position[3] = 1.0f;
    }
  }
  /// The next transform becomes the transform, as the world's frame does.
  static void Settle(CPropFrontEndMenuBubble* b) {
    // Sixteen bytes are the four floats of the position; the rest of the transform stays as it
    // was.
    if (b->nextTransform && b->transform) memcpy(b->transform->position, b->nextTransform->position, 16);
  }
  // The actor does not count as loaded until a test sets its inMemory flag, which lets the test
  // choose the moment.
  static CFAnimatingActorResource* NewActor(const char* name) {
    return new ("File", 0, 0x1001) CFAnimatingActorResource(0, name, 2, 0);
  }
};

TEST_F(Bubbles, ABubbleWaitsForBothActorsThenAtMostAFurtherDelayBeforeItRises) {
  CPropFrontEndMenuBubble* b = NewBubble("b");
  b->actorResource = NewActor("inside");
  Fixup({b});
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_INACTIVE);
  EXPECT_EQ(b->nodeFlags.enabled, 0u);
  b->m_pxOutsideActorResource = NewActor("shell");
  b->Appear();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR);
  EXPECT_LE(b->m_fTimer, 0.15f);
  // Thirty frames are half a second at 60 Hz, well over the longest delay of 0.15 s, so it is the
  // missing actors that hold the bubble back.
  for (int f = 0; f < 30; ++f) b->Update();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR) << "an actor is not in memory";
  b->m_pxInsideActorResource->clientFlags.inMemory = 1;
  // One loaded actor is not enough, however long the wait.
  for (int f = 0; f < 30; ++f) b->Update();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR);
  b->m_pxOutsideActorResource->clientFlags.inMemory = 1;
  int frames = 0;
  while (b->m_eState == CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR && frames < 100) b->Update(), ++frames;
  EXPECT_LE(frames, 10);  // 0.15 s at 60 Hz, and the frame that finds the timer run out
  ASSERT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_APPEARING);
  // It starts 210 to 360 units below and rises 5 + deltaT60ths a frame to its place.
  const float start = b->m_vMoveToPosition[1];
  EXPECT_GE(start, -360.0f);
  EXPECT_LE(start, -210.0f);
  EXPECT_EQ(b->nodeFlags.visible, 1u);
  b->SetDesiredPosition((const float[4]){0.0f, 0.0f, 170.0f, 1.0f});
  b->Update();
  // At 60 Hz deltaT60ths is 1, so the step is 5 + 1 = 6. The height alone is eased; the depth
  // takes the desired 170 at once.
  EXPECT_FLOAT_EQ(b->m_vMoveToPosition[1], start + 6.0f);
  EXPECT_FLOAT_EQ(b->m_vMoveToPosition[2], 170.0f);
  while (b->m_eState == CPropFrontEndMenuBubble::ESTATE_APPEARING && frames < 500) b->Update(), ++frames;
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_IDLE);
  // The rise ends exactly on the desired height. From -211, for example, 35 steps reach -1 and the
  // next would pass zero by 5, so the last step has to be cut short.
  EXPECT_FLOAT_EQ(b->m_vMoveToPosition[1], 0.0f);
}

TEST_F(Bubbles, ARemovedBubbleRisesPast350ThenHides) {
  CPropFrontEndMenuBubble* b = NewBubble("b");
  Fixup({b});
  b->Remove();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_WAITINGTOREMOVE);
  // Made visible by hand, so that the hidden flag at the end is a change made by the removal.
  b->nodeFlags.visible = 1;
  int frames = 0;
  while (b->m_eState != CPropFrontEndMenuBubble::ESTATE_REMOVED && frames < 200) {
    b->Update();
    // Without this copy the next Update would start from the old position again and the bubble
    // would not travel.
    Settle(b);
    ++frames;
  }
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_REMOVED);
  EXPECT_GT(b->m_vMoveToPosition[1], 350.0f);
  EXPECT_EQ(b->nodeFlags.visible, 0u);
}

TEST_F(Bubbles, VelocityKeeps94PercentASixtiethAndThePullIsFullFrom200Units) {
  const struct {
    float distance;
    float pull;  // the acceleration of the first frame
  } rows[] = {{400.0f, 0.4f}, {200.0f, 0.4f}, {100.0f, 0.2f}, {0.0f, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    CPropFrontEndMenuBubble* b = NewBubble("b");
    Fixup({b});
    b->m_fWobbleOffsetTimer = 100.0f;  // no wobble in the way
    Place(b, 0.0f, 0.0f, 0.0f);
    b->m_vMoveToPosition[0] = r.distance;
    b->Update();
    // The pull grows with distance up to 0.4 at 200 units, so 100 units give 0.2 and 400 give no
    // more than 200. The damping also applies to the speed gained in this frame: 0.4 * 0.94 =
    // 0.376.
    EXPECT_NEAR(b->m_vLinearVelocity[0], r.pull * 0.94f, 1e-6f);
    // The step is the damped speed plus half the acceleration, for one sixtieth: 0.376 + 0.2 =
    // 0.576 at full pull.
    EXPECT_NEAR(b->nextTransform->position[0], r.pull * 0.94f + 0.5f * r.pull, 1e-6f);
    // With no pull the speed is kept at 94 % each sixtieth.
    b->m_vMoveToPosition[0] = b->nextTransform->position[0];
    // After this copy the bubble stands on its target, so there is no pull and damping alone acts:
    // 0.376 becomes 0.35344.
    Settle(b);
    const float v = b->m_vLinearVelocity[0];
    b->Update();
    EXPECT_NEAR(b->m_vLinearVelocity[0], v * 0.94f, 1e-6f);
  }
}

TEST_F(Bubbles, TheDepthFadeHidesBubblesFarBehindTheRingAndCapsTheNearOnes) {
  CGroupFrontEndMenu* m = NewMenu("menu", {});
  Fixup({m});
  const struct {
    float z;
    float factor;
  } rows[] = {{170.0f, 0.99f}, {100.0f, 0.999f}, {250.0f, 0.495f}, {330.0f, 0.0f}, {500.0f, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.z);
    CPropFrontEndMenuBubble* b = NewBubble("b");
    Fixup({b});
    // The menu was made with an empty bubble list, so the link is set by hand after the fixup.
    b->m_pxMenu = m;
    b->m_fWobbleOffsetTimer = 100.0f;
    Place(b, 0.0f, 0.0f, r.z);
    b->m_vMoveToPosition[2] = r.z;
    b->Update();
    // The rows lie on a line from 0.99 at depth 170 down to 0 at 330. Depth 250 is halfway and
    // gives 0.495. Nearer than 170 the line would pass 1, so 100 is held at 0.999, and beyond 330
    // the factor stays at 0 instead of going negative.
    EXPECT_NEAR(b->m_fForegroundFactor, r.factor, 1e-4f);
  }
}

TEST_F(Bubbles, ALockedBubbleDrawsAtHalfAlphaWithItsLockedTextureAndRefusesItsAction) {
  CPropLockedFrontEndMenuBubble* b =
      NewBubble<CPropLockedFrontEndMenuBubble, CECPropLockedFrontendMenuBubble>("b", EPSEMENU_OPTION_TYPE_START_CREDITS);
  CECPropLockedFrontendMenuBubble* c = static_cast<CECPropLockedFrontendMenuBubble*>(b->entityClass);
  // Read before the test writes to the class, so these are the values that NewBubble hands over.
  EXPECT_EQ(c->insideReplaceTexture.resourceCrc, 0xD0DC641Du);
  EXPECT_EQ(c->outsideReplaceWithTexture.resourceCrc, 0x23EFEC5Bu);
  // The class flag has to be set before Fixup, which carries it into the bubble's own m_boLocked.
  c->locked = 1;
  Fixup({b});
  EXPECT_EQ(b->m_boLocked, 1);
  b->Render_Foreground(nullptr);
  EXPECT_FLOAT_EQ(b->m_fActorAlpha, 0.5f);
  b->PerformAction();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_INACTIVE) << "a locked bubble does not burst";
  EXPECT_EQ(progress->m_unLastMenuCRC, 0u);
  // The lock can change after the fixup: the next render goes back to 0.99 alpha and the same
  // action now bursts the bubble.
  b->SetLocked(0);
  b->Render_Foreground(nullptr);
  EXPECT_FLOAT_EQ(b->m_fActorAlpha, 0.99f);
  b->PerformAction();
  EXPECT_EQ(b->m_eState, CPropFrontEndMenuBubble::ESTATE_BURSTING);
}

TEST_F(Bubbles, ALabelWiderThan350UnitsIsBentOnAnArcOf35Radians) {
  const struct {
    int glyphs;
    float width;  // of each glyph
    float arc;    // radians spanned
  } rows[] = {{10, 10.0f, 1.0f}, {40, 10.0f, 3.5f}, {1, 350.0f, 3.5f}};
  // The arc is one radian for each 100 units of width, up to 3.5. Ten glyphs of 10 units span 1
  // radian; forty would need 4 and are squeezed into 3.5. One glyph of 350 units sits exactly on
  // the limit.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.glyphs);
    COverlayFrontEndBubbleLabel* label = Add(new ("File", 0, 0x1001) COverlayFrontEndBubbleLabel(), "label");
    label->InitNode();
    CECOverlayFrontEndBubbleLabel* c = new ("File", 0, 0x1001) CECOverlayFrontEndBubbleLabel();
    c->InitEntityClass();
    c->AddRef();
    label->entityClass = c;
    label->PostLoadFixup(world, fFirstFixupPassNumber);
    EXPECT_FLOAT_EQ(label->textScaleX, 1.0f);
    std::vector<_TFGlyphPosColour> g((size_t)r.glyphs);
    // The glyphs are laid edge to edge on a straight line, corner 0 at the left and corner 1 at
    // the right.
    for (int i = 0; i < r.glyphs; ++i) g[i].xPos[0] = i * r.width, g[i].xPos[1] = (i + 1) * r.width;
    label->PostProcessGlyphs(g.data(), r.glyphs);
    // With x passed first the angle is measured from the y axis, and it falls along the text, so
    // the span is first minus last.
    const float first = atan2f(g.front().xPos[0], g.front().yPos[0]);
    const float last = atan2f(g.back().xPos[1], g.back().yPos[1]);
    float span = first - last;
    // An arc of 3.5 radians is more than half a turn, so the two angles can fall on either side of
    // the wrap of atan2f. The difference is then -2.783, and a whole turn brings it back to 3.5.
    if (span < 0.0f) span += 2.0f * 3.14159265f;
    EXPECT_NEAR(span, r.arc, 1e-3f);
    // Inner corners on the radius, outer ones 15 units further out.
    EXPECT_NEAR(hypotf(g[0].xPos[0], g[0].yPos[0]), 25.0f, 1e-3f);
    EXPECT_NEAR(hypotf(g[0].xPos[2], g[0].yPos[2]), 40.0f, 1e-3f);
    // Centred on the start angle, 225 degrees.
    const float middle = first - span / 2.0f;
    // Cosines are compared because the middle can be a whole turn away from -225 degrees. For the
    // arc of 1 radian it comes out as 2.356 against -3.927.
    EXPECT_NEAR(cosf(middle), cosf(-225.0f * 3.14159265f / 180.0f), 1e-3f);
  }
}

// --- Input and actions --------------------------------------------------------------------------

class Actions : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    frontEnd = new ("File", 0, 0x1001) CGameMode_FullFrontEnd(0, "FullFrontEnd");
    pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    // The pause menu and the front end get separate recorders, so a test can tell which of the two
    // played a sound.
    pause->soundContext = sounds = new ("File", 0, 0x1001) pausetest::RecordingSounds();
    frontEnd->soundContext = menuSounds = new ("File", 0, 0x1001) pausetest::RecordingSounds();
    g_globalData.m_pxPauseMenu = pause;
    g_globalData.m_boControllerInserted = 1;
    pauseWorld = new pausetest::PauseWorld(pause, world, sector);
  }
  void TearDown() override {
    // The pause menu is deactivated while its world still exists. The world is then deleted before
    // the menu it was made with, and the global pointer is cleared before the menu is freed.
    pause->Deactivate(0);
    delete pauseWorld;
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause;
    // The front end goes first; the menus, going after it, find no front end to tell.
    delete frontEnd;
    MenuTest::TearDown();
  }
  /// A top menu with a sub-menu "sub" whose one bubble acts by type; both fixed up, the sub-menu open
  /// and idle.
  CPropFrontEndMenuBubble* SubMenuBubble(int type, const char* subName = "sub", bool locked = false) {
    // Each row's nodes have names of their own, as the references find their nodes by name.
    const std::string n = std::to_string(++made);
    CPropFrontEndMenuBubble* into = NewBubble(("into " + n).c_str(), EPSEMENU_OPTION_TYPE_SUB_MENU);
    CPropFrontEndMenuBubble* b =
        locked ? NewBubble<CPropLockedFrontEndMenuBubble, CECPropLockedFrontendMenuBubble>(("act " + n).c_str(), type)
               : NewBubble(("act " + n).c_str(), type);
    top = NewMenu(("top " + n).c_str(), {into});
    sub = NewMenu(subName, {b}, &subClass);
    // The links are set before Fixup, which needs them in place. The parent link is the way back
    // for BACK, and the sub-menu link is the way down from the top menu's bubble.
    SetRef(subClass->parentMenu, top);
    SetRef(ClassOf(into)->subMenu, sub);
    Fixup({into, b, top, sub});
    sub->OpenMenu();
    // The sub-menu is put straight into idle, and CheckForStateChange makes the change take effect
    // at once. Input can then be sent without running the frames of the opening. The bubble itself
    // is still waiting to appear.
    sub->m_xStateSystem.ChangeToState(&sub->m_xStates.xIdle);
    sub->m_xStateSystem.CheckForStateChange();
    return b;
  }
  CGameMode_FullFrontEnd* frontEnd = nullptr;
  CGameMode_PauseMenu* pause = nullptr;
  pausetest::RecordingSounds* sounds = nullptr;
  /// The front end's own: the menus' select and back sounds.
  pausetest::RecordingSounds* menuSounds = nullptr;
  pausetest::PauseWorld* pauseWorld = nullptr;
  CGroupFrontEndMenu *top = nullptr, *sub = nullptr;
  CECGroupFrontEndMenu* subClass = nullptr;
  int made = 0;
};

TEST_F(Actions, BackClosesASubMenuAndOpensItsParentButATopMenuIgnoresIt) {
  SubMenuBubble(EPSEMENU_OPTION_TYPE_NO_ACTION);
  EXPECT_EQ(frontEnd->m_pxCurrentMenu, sub);
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_BACK);
  Frame(sub);
  EXPECT_EQ(sub->m_xStateSystem.m_currentState, &sub->m_xStates.xClosing);
  EXPECT_EQ(sub->m_boGoingBack, 1);
  EXPECT_EQ(sub->Bubble(0)->m_eState, CPropFrontEndMenuBubble::ESTATE_WAITINGTOREMOVE) << "going back removes";
  EXPECT_EQ(frontEnd->m_pxCurrentMenu, top);
  EXPECT_EQ(top->m_xStateSystem.m_currentState, &top->m_xStates.xOpening);
  // Going back makes two sounds, one in each recorder: this one from the pause menu's and
  // s_fe_back.wav from the front end's.
  EXPECT_EQ(sounds->Count("s_menu_back.wav"), 1);
  // Asserted, because the next line reads the last recorded volume and needs the list not to be
  // empty.
  ASSERT_EQ(menuSounds->Count("s_fe_back.wav"), 1);
  EXPECT_EQ(menuSounds->volumes.back(), 225);
  // The top menu, idle, ignores BACK.
  top->m_xStateSystem.ChangeToState(&top->m_xStates.xIdle);
  top->m_xStateSystem.CheckForStateChange();
  // Cleared so that the empty log below speaks for the second press alone. The sound recorder is
  // not cleared, so its count must still be 1.
  g_scriptCallLog.Clear();
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_BACK);
  Frame(top);
  EXPECT_EQ(top->m_xStateSystem.m_currentState, &top->m_xStates.xIdle);
  EXPECT_EQ(frontEnd->m_pxCurrentMenu, top);
  EXPECT_TRUE(g_scriptCallLog.calls.empty());
  EXPECT_EQ(menuSounds->Count("s_fe_back.wav"), 1);
}

TEST_F(Actions, ChoosingABubbleClosesTheMenuOnlyForSubMenusAndUnlockedLevels) {
  const struct {
    const char* name;
    int type;
    bool locked;
    bool closes;
    CPropFrontEndMenuBubble::EState after;
  } rows[] = {
      {"no action", EPSEMENU_OPTION_TYPE_NO_ACTION, false, false, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR},
      {"sub menu", EPSEMENU_OPTION_TYPE_SUB_MENU, false, true, CPropFrontEndMenuBubble::ESTATE_BURSTING},
      {"level", EPSEMENU_OPTION_TYPE_LOAD_LEVEL, false, true, CPropFrontEndMenuBubble::ESTATE_BURSTING},
      {"locked level", EPSEMENU_OPTION_TYPE_LOAD_LEVEL, true, false, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR},
      {"options", EPSEMENU_OPTION_TYPE_SHOW_OPTIONS, false, false, CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    g_scriptCallLog.Clear();
    CPropFrontEndMenuBubble* b = SubMenuBubble(r.type, "sub", r.locked);
    // All rows get a level name, so whether it reaches the front end depends on the type and the
    // lock.
    strcpy(ClassOf(b)->levelToLoad, "somewhere");
    // The cast holds because SubMenuBubble makes the locked class exactly when r.locked is set.
    if (r.locked) static_cast<CPropLockedFrontEndMenuBubble*>(b)->SetLocked(1);
    // The recorder is shared by the rows, so the sounds of the row before are dropped.
    menuSounds->played.clear(), menuSounds->volumes.clear();
    Press(EPSEFRONT_END_CONTROLLER_ACTIONS_SELECT);
    Frame(sub);
    // Every choice but a bubble without an action sounds the select at 225.
    EXPECT_EQ(menuSounds->Count("s_fe_select.wav"), r.type == EPSEMENU_OPTION_TYPE_NO_ACTION ? 0 : 1);
    if (!menuSounds->volumes.empty()) { EXPECT_EQ(menuSounds->volumes.back(), 225); }
    EXPECT_EQ(sub->m_xStateSystem.m_currentState == &sub->m_xStates.xClosing, r.closes);
    // WAITINGTOAPPEAR is the state the bubble has had since the menu opened, so those rows show a
    // choice that leaves it alone.
    EXPECT_EQ(b->m_eState, r.after);
    EXPECT_EQ(strcmp(frontEnd->m_szLevelToLoad, "somewhere") == 0, r.type == EPSEMENU_OPTION_TYPE_LOAD_LEVEL && !r.locked);
    // Emptied so that a level name from this row cannot pass for the next row's.
    frontEnd->m_szLevelToLoad[0] = 0;
  }
}

TEST_F(Actions, EachOptionTypeActsOnTheFrontEndThePauseMenuOrTheProgress) {
  const struct {
    int type;
    EPauseMenuPage page;     // the pause menu's page opened (pages this game does not draw close at once), or NOOF
    const char* level;       // the level the front end leaves for, or null
    bool bursts;
    bool recordsMenu;
  } rows[] = {
      {EPSEMENU_OPTION_TYPE_NO_ACTION, EPAUSEMENUPAGE_NOOF, nullptr, false, false},
      {EPSEMENU_OPTION_TYPE_SHOW_OPTIONS, EPAUSEMENUPAGE_OPTIONS, nullptr, false, false},
      {EPSEMENU_OPTION_TYPE_START_NEW_GAME, EPAUSEMENUPAGE_NOOF, "QF 1_1_RACE", true, true},
      {EPSEMENU_OPTION_TYPE_CHARACTER_ENTRY, EPAUSEMENUPAGE_CHARENTRY, nullptr, false, false},
      {EPSEMENU_OPTION_TYPE_START_CREDITS, EPAUSEMENUPAGE_NOOF, nullptr, true, true},
      {EPSEMENU_OPTION_TYPE_ENTER_SHOP, EPAUSEMENUPAGE_NOOF, nullptr, true, true},
      {EPSEMENU_OPTION_TYPE_OPEN_BONUS_SCREEN, EPAUSEMENUPAGE_BONUSITEMS, nullptr, false, false},
      {EPSEMENU_OPTION_TYPE_OPEN_GAME_STATUS, EPAUSEMENUPAGE_GAMESTATUS, nullptr, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    g_scriptCallLog.Clear();
    progress->m_unLastMenuCRC = 0;
    frontEnd->m_szLevelToLoad[0] = 0;
    CPropFrontEndMenuBubble* b = SubMenuBubble(r.type);
    ClassOf(b)->levelID = EPSEMAJOR_LEVEL_NAME_LEVEL_8;
    // Closes a page that the row before may have left up, so the current page is this row's doing.
    pause->Deactivate(0);
    g_globalData.m_nFrameCounter += 10;
    // The recorder keeps counting over all rows, so the count is taken before the action and
    // compared with the one after.
    const int select = sounds->Count("s_select.wav");
    b->PerformAction();
    // Every page opened plays the select sound; the options and game status pages stay up.
    EXPECT_EQ(sounds->Count("s_select.wav") > select, r.page != EPAUSEMENUPAGE_NOOF);
    if (r.page == EPAUSEMENUPAGE_OPTIONS || r.page == EPAUSEMENUPAGE_GAMESTATUS) {
      EXPECT_EQ(pause->m_eCurrentPage, r.page);
    }
    EXPECT_STREQ(frontEnd->m_szLevelToLoad, r.level ? r.level : "");
    if (r.level) {
      EXPECT_STREQ(frontEnd->m_szTransWorldToLoad, "L1 Loading TransWorld");
    }
    EXPECT_EQ(b->m_eState == CPropFrontEndMenuBubble::ESTATE_BURSTING, r.bursts);
    // What is recorded is the CRC of the name of the menu that holds the bubble, not of the
    // bubble. The rows that record it are the ones that burst.
    EXPECT_EQ(progress->m_unLastMenuCRC, r.recordsMenu ? bkStringLwrCRC("sub", 0) : 0u);
  }
}

TEST_F(Actions, ALevelBubbleSetsTheStoryFlagByItsMenusName) {
  const struct {
    const char* menu;
    int before, after;
  } rows[] = {{"2b main worlds", 1, 0}, {"2a story mode group", 0, 1}, {"other", 1, 1}, {"other", 0, 0}};
  // The first two menus start with the opposite of the flag they set, so the change shows. Any
  // change to the flag would show under the other name, which is tried with both values.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.menu);
    CPropFrontEndMenuBubble* b = SubMenuBubble(EPSEMENU_OPTION_TYPE_LOAD_LEVEL, r.menu);
    strcpy(ClassOf(b)->levelToLoad, "lv/play");
    ClassOf(b)->miniGame = 1;
    g_globalData.m_uFlags.boStoryMode = (unsigned)r.before;
    // Set to 1 first, so that the 0 below proves that choosing a level clears it.
    frontEnd->m_boContinuingGame = 1;
    b->PerformAction();
    EXPECT_EQ((int)g_globalData.m_uFlags.boStoryMode, r.after);
    EXPECT_EQ(frontEnd->m_boContinuingGame, 0);
    EXPECT_EQ(frontEnd->m_boLevelIsMinigame, 1);
  }
}

TEST_F(Actions, ANewGameWithAResidentSaveAsksFirstAndOnlyYesStartsIt) {
  g_globalData.m_uFlags.boSaveGameResident = 1;
  CPropFrontEndMenuBubble* b = SubMenuBubble(EPSEMENU_OPTION_TYPE_START_NEW_GAME);
  b->PerformAction();
  // Asserted, as the next line reads the selection through the screen that the question opened.
  ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_QUESTION);
  EXPECT_EQ(pause->m_pxCurrentScreen->m_pxMenu->m_nSelection, (int)EQUESTIONITEM_NO);
  EXPECT_STREQ(frontEnd->m_szLevelToLoad, "");
  int no = EQUESTIONMENUREASON_CLOSEDNO, yes = EQUESTIONMENUREASON_CLOSEDYES, back = EQUESTIONMENUREASON_BACK;
  // The answer reaches the callback as a pointer to the reason, so each reason needs a variable of
  // its own.
  pause->m_pfnCallBack("Question", &back, pause->m_pContext);
  EXPECT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_QUESTION) << "BACK does not answer";
  pause->m_pfnCallBack("Question", &no, pause->m_pContext);
  EXPECT_STREQ(frontEnd->m_szLevelToLoad, "");
  EXPECT_EQ(pause->m_boActive, 0);
  // NO closes the question and starts nothing, but the bubble can be chosen again and asks anew
  // before YES.
  b->PerformAction();
  pause->m_pfnCallBack("Question", &yes, pause->m_pContext);
  EXPECT_STREQ(frontEnd->m_szLevelToLoad, "QF 1_1_RACE");
  EXPECT_EQ((int)g_globalData.m_uFlags.boStoryMode, 1);
}

TEST_F(Actions, TheOptionsCallbackSavesTheOptionsOnlyWithBothFlags) {
  const struct {
    int resident, changed;
    bool saves;
  } rows[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.resident * 2 + r.changed);
    // Set for each row, since a row that saves leaves the front end in ESTATE_SAVINGOPTIONS.
    frontEnd->m_eState = CGameMode_FullFrontEnd::ESTATE_ACTIVE;
    g_globalData.m_uFlags.boSaveGameResident = (unsigned)r.resident;
    g_globalData.m_uFlags.boOptionsChanged = (unsigned)r.changed;
    int left = 1;
    CPropFrontEndMenuBubble::OptionsScreenCallback("Options", &left, nullptr);
    // The save begins when there is a resident save and the options have changed; with either flag
    // clear the state stays active.
    EXPECT_EQ(frontEnd->m_eState == CGameMode_FullFrontEnd::ESTATE_SAVINGOPTIONS, r.saves);
  }
}

TEST_F(Actions, AMovieNameTakesTheLanguageFolderOnlyOutsideUKAndUSAndATooLongOneIsRefused) {
  // The language is global, so it is kept here and put back after the rows.
  const EBLanguageID saved = bLanguage;
  const struct {
    EBLanguageID language;
    int localised;
    const char* video;
    const char* expected;
  } rows[] = {
      {BLANGUAGEID_D, 1, "intro.thp", "d\\intro.thp"},
      {BLANGUAGEID_UK, 1, "intro.thp", "intro.thp"},
      {BLANGUAGEID_US, 1, "intro.thp", "intro.thp"},
      {BLANGUAGEID_D, 0, "intro.thp", "intro.thp"},
      {BLANGUAGEID_D, 1, "a_name_of_thirty_characters.thp", ""},
      {BLANGUAGEID_UK, 1, "a_name_of_thirty_characters.thp", "a_name_of_thirty_characters.thp"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expected);
    CPropFrontEndMenuBubble* b = NewBubble("movie", EPSEMENU_OPTION_TYPE_PLAY_VIDEO);
    Fixup({b});
    bLanguage = r.language;
    ClassOf(b)->playLocalisedVersion = (char)r.localised;
    snprintf(ClassOf(b)->videoToPlay, sizeof ClassOf(b)->videoToPlay, "%s", r.video);
    testing::internal::CaptureStderr();
    b->PlayVideo(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(b->m_szVideoName, r.expected);
    // The log must mention the refusal exactly when the name is empty, so a name that was accepted
    // must not bring the message.
    EXPECT_EQ(log.find("nothing plays") != std::string::npos, r.expected[0] == 0) << log;
  }
  bLanguage = saved;
}

}  // namespace
