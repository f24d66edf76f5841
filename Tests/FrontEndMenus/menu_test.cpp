// The front-end bubble menu: its ring, its turning, its states and its input.
#include <math.h>

#include "menu_support.h"
#include "qexp_GroupFrontEndMenu.h"

using namespace menutest;

namespace {

const float kPi = 3.14159265f;
// Three degrees in radians, the most the ring turns in a sixtieth of a second.
const float kStep = 0.0523599f;

class Menus : public MenuTest {
 protected:
  /// A menu of n no-action bubbles, fixed up.
  CGroupFrontEndMenu* Ring(int n, CECGroupFrontEndMenu** o_class = nullptr, const char* name = "menu") {
    std::vector<CFWorldNode*> items;
    for (int i = 0; i < n; ++i) {
      // The menu's name is part of the bubble's name, so rings with different names have bubbles
      // with different names.
      const std::string b = std::string(name) + " bubble " + std::to_string(i);
      bubbles.push_back(NewBubble(b.c_str()));
      items.push_back(bubbles.back());
    }
    CGroupFrontEndMenu* m = NewMenu(name, items, o_class);
    // A copy with the menu at its end, so that in both fix-up passes the bubbles come before the
    // menu that holds them.
    std::vector<CFWorldNode*> all(items);
    all.push_back(m);
    Fixup(all);
    return m;
  }
  // Ring only adds to this list; a test that makes several rings clears it in between.
  std::vector<CPropFrontEndMenuBubble*> bubbles;
};

// The ring's centre is at z 250 and its radius is 80. With four bubbles, item i stands at i
// quarter turns: x = 80 sin, z = 250 - 80 cos, so item 1 is at (80, 250) and item 2 at (0, 330).
TEST_F(Menus, TheCurrentBubbleStandsAtTheNearSideOfTheRingAndTheOthersFollowAtTheIncrement) {
  CGroupFrontEndMenu* m = Ring(4);
  m->UpdateBubblesPositions();
  const struct {
    int item;
    float x, z;
  } rows[] = {{0, 0.0f, 250.0f - 80.0f}, {1, 80.0f, 250.0f}, {2, 0.0f, 250.0f + 80.0f}, {3, -80.0f, 250.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.item);
    EXPECT_NEAR(m->Bubble(r.item)->m_vDesiredPosition[0], r.x, 1e-3f);
    EXPECT_NEAR(m->Bubble(r.item)->m_vDesiredPosition[2], r.z, 1e-3f);
    EXPECT_FLOAT_EQ(m->Bubble(r.item)->m_vDesiredPosition[3], 1.0f);
  }
  EXPECT_NEAR(m->m_fMenuYAngleInc, kPi / 2.0f, 1e-6f);
}

TEST_F(Menus, TheDefaultBubbleIsCurrentAtSetUpAndTheRingStartsTurnedToIt) {
  CECGroupFrontEndMenu* c = nullptr;
  std::vector<CFWorldNode*> items;
  for (const char* n : {"a", "b", "c"}) items.push_back(NewBubble(n));
  CGroupFrontEndMenu* m = NewMenu("menu", items, &c);
  // The default has to be named before the fix-up, which picks the current option. With item 2 of
  // three current, next wraps to 0.
  SetRef(c->defaultBubble, items[2]);
  // NewMenu took its own copy of the list, so adding the menu here only puts it last in the
  // fix-up.
  items.push_back(m);
  Fixup(items);
  EXPECT_EQ(m->m_nCurrentMenuOption, 2);
  EXPECT_EQ(m->m_nNextMenuOption, 0);
  EXPECT_EQ(m->m_nPreviousMenuOption, 1);
  EXPECT_FLOAT_EQ(m->m_fMenuYAngle, m->m_fDesiredMenuYAngle);
  m->UpdateBubblesPositions();
  // 170 is 250 - 80, the near side: the default bubble is in front without any frames of turning.
  EXPECT_NEAR(m->Bubble(2)->m_vDesiredPosition[2], 170.0f, 1e-3f);
}

TEST_F(Menus, TheRingTurnsAtMostThreeDegreesASixtiethTheShortWayAndWrapsByOneIncrement) {
  CGroupFrontEndMenu* m = Ring(4);
  m->ScrollToTheRight();
  EXPECT_NEAR(m->m_fDesiredMenuYAngle, kPi / 2.0f, 1e-6f);
  m->UpdateBubblesPositions();
  EXPECT_NEAR(m->m_fMenuYAngle, kStep, 1e-6f);
  SetRate(30);  // two sixtieths a frame
  m->UpdateBubblesPositions();
  EXPECT_NEAR(m->m_fMenuYAngle, 3.0f * kStep, 1e-5f);
  SetRate(60);
  // A quarter turn is 30 steps and 3 are done, so 40 frames are more than enough; the extra ones
  // show that the ring stops exactly on its goal.
  for (int f = 0; f < 40; ++f) m->UpdateBubblesPositions();
  EXPECT_FLOAT_EQ(m->m_fMenuYAngle, m->m_fDesiredMenuYAngle);
  // From the last option to the first: the short way, one increment.
  m->ScrollToTheRight();
  // Two scrolls in a row move from option 1 to 3, half a turn or 60 steps, which the 100 frames
  // cover.
  m->ScrollToTheRight();
  for (int f = 0; f < 100; ++f) m->UpdateBubblesPositions();
  EXPECT_EQ(m->m_nCurrentMenuOption, 3);
  const float before = m->m_fMenuYAngle;  // -pi/2 once wrapped
  m->ScrollToTheRight();
  EXPECT_EQ(m->m_nCurrentMenuOption, 0);
  int frames = 0;
  while (m->m_fMenuYAngle != m->m_fDesiredMenuYAngle && frames < 200) m->UpdateBubblesPositions(), ++frames;
  EXPECT_NEAR(before, -kPi / 2.0f, 1e-5f);
  // The short way from -90 degrees to 0 takes 90 / 3 = 30 frames; going back the long way, 270
  // degrees, would take 90.
  EXPECT_EQ(frames, (int)ceilf((kPi / 2.0f) / kStep));
}

TEST_F(Menus, HeldStickScrollsOnceThenWaitsUntilTheRingIsWithinOneDegree) {
  CGroupFrontEndMenu* m = Ring(4);
  // The menu is never opened here, so it is put into its idle state by hand: the change is asked
  // for first and takes place at CheckForStateChange.
  m->m_xStates.xIdle.m_stateSystem->ChangeToState(&m->m_xStates.xIdle);
  m->m_xStateSystem.CheckForStateChange();
  // Frame does not clear the channels, so this one press acts as a stick held over the whole loop
  // below.
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS, 32760);
  Frame(m);
  EXPECT_EQ(m->m_nCurrentMenuOption, 1);
  EXPECT_EQ(m->m_xStateSystem.m_currentState, &m->m_xStates.xRotating);
  int frames = 1;
  while (m->m_xStateSystem.m_currentState == &m->m_xStates.xRotating && frames < 100) {
    EXPECT_EQ(m->m_nCurrentMenuOption, 1) << "stick read while rotating, frame " << frames;
    Frame(m);
    ++frames;
  }
  EXPECT_EQ(m->m_xStateSystem.m_currentState, &m->m_xStates.xIdle);
  // 0.0174533 is one degree in radians.
  EXPECT_LT(fabsf(m->m_fDesiredMenuYAngle - m->m_fMenuYAngle), 0.0174533f);
  Frame(m);  // the next frame of held stick scrolls again
  EXPECT_EQ(m->m_nCurrentMenuOption, 2);
  // A push to the left, and one inside the dead zone.
  ClearInput();
  // At three degrees a frame, 60 frames turn up to 180 degrees, enough to finish the quarter turn
  // before the next push.
  for (int f = 0; f < 60; ++f) Frame(m);
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS, -32760);
  Frame(m);
  EXPECT_EQ(m->m_nCurrentMenuOption, 1);
  ClearInput();
  for (int f = 0; f < 60; ++f) Frame(m);
  Press(EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS, 300);
  Frame(m);
  EXPECT_EQ(m->m_nCurrentMenuOption, 1);
  EXPECT_EQ(m->m_xStateSystem.m_currentState, &m->m_xStates.xIdle);
}

// The current bubble ends at 1.2, its two neighbours at 1.1 and the rest at 1.0. With two items
// the other bubble is both previous and next, and it stays at 1.0.
TEST_F(Menus, ScalesFollowTheRolesAndOneAndTwoItemMenusUseTheCurrentBubbleOnly) {
  const struct {
    int items;
    bool right;
    int current;
    std::vector<float> ends;  // each bubble's scale once the tweens have run
  } rows[] = {
      {4, true, 1, {1.1f, 1.2f, 1.1f, 1.0f}},
      {4, false, 3, {1.1f, 1.0f, 1.1f, 1.2f}},
      {2, true, 1, {1.0f, 1.2f}},
      {1, true, 0, {1.2f}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.items) + (r.right ? " right" : " left"));
    bubbles.clear();
    CGroupFrontEndMenu* m = Ring(r.items, nullptr, r.right ? "right" : "left");
    // The opening's scales, at once.
    m->OpenMenu();
    for (int i = 0; i < r.items; ++i) m->Bubble(i)->Update();
    if (r.right)
      m->ScrollToTheRight();
    else
      m->ScrollToTheLeft();
    EXPECT_EQ(m->m_nCurrentMenuOption, r.current);
    // Adding the item count before the modulo keeps the index from going negative at option 0;
    // with a single item, previous and next are both 0.
    EXPECT_EQ(m->m_nPreviousMenuOption, (r.current + r.items - 1) % r.items);
    EXPECT_EQ(m->m_nNextMenuOption, (r.current + 1) % r.items);
    // 61 updates are just over a second at 60 Hz, so the tweens have ended when the scales are
    // read.
    for (int f = 0; f < 61; ++f)
      for (int i = 0; i < r.items; ++i) m->Bubble(i)->Update();
    for (int i = 0; i < r.items; ++i) EXPECT_NEAR(m->Bubble(i)->m_fCurrentScale, r.ends[i], 1e-5f) << "bubble " << i;
  }
}

TEST_F(Menus, AScaleTweenStartsFromThePresentScaleWhileOneRuns) {
  CPropFrontEndMenuBubble* b = NewBubble("b");
  Fixup({b});
  b->AlterToScale(1.0f, 2.0f, 1.0f);
  for (int f = 0; f < 30; ++f) b->Update();
  const float middle = b->m_fCurrentScale;
  // Half of a one-second tween from 1 to 2 has run, and the scale moves linearly.
  EXPECT_NEAR(middle, 1.5f, 1e-3f);
  b->AlterToScale(5.0f, 1.0f, 1.0f);  // the start given is not taken
  EXPECT_FLOAT_EQ(b->m_fStartScale, middle);
  b->Update();
  // The new tween goes from 1.5 to 1 over 60 updates, so the first one takes off 0.5 / 60 and
  // gives about 1.4917.
  EXPECT_NEAR(b->m_fCurrentScale, middle + (1.0f - middle) / 60.0f, 1e-4f);
  // A tween of length 0 gives the end scale on the next update.
  for (int f = 0; f < 61; ++f) b->Update();
  b->AlterToScale(1.0f, 3.0f, 0.0f);
  b->Update();
  EXPECT_FLOAT_EQ(b->m_fCurrentScale, 3.0f);
  EXPECT_EQ(b->m_boScaling, 0);
}

// Continue is item 1 and new game item 0. Two items stand half a turn apart, so the ring has to be
// at pi with a save and at 0 without, already turned when the menu opens.
TEST_F(Menus, TheStoryGroupOpensAtContinueWithAResidentSaveAndAtNewGameWithout) {
  CPropFrontEndMenuBubble* fresh = NewBubble("1 Story Mode New Game");
  CPropFrontEndMenuBubble* cont = NewBubble("2 Story Mode Continue");
  CGroupFrontEndMenu* m = NewMenu("2a story mode group", {fresh, cont});
  Fixup({fresh, cont, m});
  // The same menu is opened three times, which shows that the choice is made afresh at each
  // opening and does not stick.
  for (int resident : {1, 0, 1}) {
    SCOPED_TRACE(resident);
    g_globalData.m_uFlags.boSaveGameResident = resident;
    m->OpenMenu();
    EXPECT_EQ(m->Bubble(m->m_nCurrentMenuOption), resident ? cont : fresh);
    EXPECT_FLOAT_EQ(m->m_fMenuYAngle, (float)m->m_nCurrentMenuOption * m->m_fMenuYAngleInc);
  }
}

TEST_F(Menus, TheRecordedLastMenuOpensAtLoadElseAStartActiveOneElseNone) {
  const struct {
    const char* recorded;  // null: none recorded
    int startActive;       // on menu "a"
    const char* opened;    // null: none opens
  } rows[] = {
      {"b", 1, "b"},
      {nullptr, 1, "a"},
      {nullptr, 0, nullptr},
  };
  int row = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(row);
    // The menus of earlier rows are not removed, so the row number keeps the names, and the CRCs
    // made from them, apart.
    const std::string na = "a" + std::to_string(row), nb = "b" + std::to_string(row);
    ++row;
    CECGroupFrontEndMenu *ca = nullptr, *cb = nullptr;
    CPropFrontEndMenuBubble* x = NewBubble((na + "x").c_str());
    CPropFrontEndMenuBubble* y = NewBubble((nb + "y").c_str());
    CGroupFrontEndMenu* a = NewMenu(na.c_str(), {x}, &ca);
    CGroupFrontEndMenu* b = NewMenu(nb.c_str(), {y}, &cb);
    ca->startActive = (char)r.startActive;
    // Zero stands for no recorded menu. Progress and startActive are both set before Fixup, since
    // it is the fix-up that opens a menu; in the first row both apply and the recorded one wins.
    progress->m_unLastMenuCRC = r.recorded ? bkStringLwrCRC(nb.c_str(), 0) : 0;
    Fixup({x, y, a, b});
    const bool aOpened = a->m_xStateSystem.m_currentState == &a->m_xStates.xOpening;
    const bool bOpened = b->m_xStateSystem.m_currentState == &b->m_xStates.xOpening;
    // The null test comes first, as the last row has no name whose first letter could be read.
    EXPECT_EQ(aOpened, r.opened && r.opened[0] == 'a');
    EXPECT_EQ(bOpened, r.opened && r.opened[0] == 'b');
    EXPECT_EQ(x->m_eState, aOpened ? CPropFrontEndMenuBubble::ESTATE_WAITINGTOAPPEAR
                                   : CPropFrontEndMenuBubble::ESTATE_INACTIVE);
  }
}

TEST_F(Menus, ItemsThatAreNotBubblesAreLeftOutAtTheFirstFixUp) {
  CPropFrontEndMenuBubble* a = NewBubble("a");
  CPropFrontEndMenuBubble* b = NewBubble("b");
  CFWorldNode* other = AddNode("not a bubble", nullptr);
  // Four slots, of which only the first and the last hold bubbles; after the fix-up b has moved
  // from slot 3 to slot 1.
  CGroupFrontEndMenu* m = NewMenu("menu", {a, nullptr, other, b});
  testing::internal::CaptureStderr();
  Fixup({a, b, m});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m->NoofItems(), 2);
  EXPECT_EQ(m->Bubble(0), a);
  EXPECT_EQ(m->Bubble(1), b);
  EXPECT_EQ(a->m_pxMenu, m);
  EXPECT_NE(log.find("an empty slot"), std::string::npos) << log;
  EXPECT_NE(log.find("another kind of node"), std::string::npos) << log;
  // Every step that needs a bubble in each slot runs.
  m->OpenMenu();
  for (int f = 0; f < 5; ++f) Frame(m, true);
  m->ScrollToTheLeft();
  // The increment is a full turn over the two bubbles kept, which is pi; counting all four slots
  // would give pi / 2.
  EXPECT_NEAR(m->m_fMenuYAngleInc, kPi, 1e-6f);
}

}  // namespace
