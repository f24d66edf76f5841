// The wakey-shakey mini-game in its mini-game world: floors of buttons in the windows, right and wrong
// presses, the strike and the tower's floor animations, the giant ready again after each overlay, the
// results, and worlds without their giant, tower, burger NPC or speech.
#include <gtest/gtest.h>

#include <string.h>

#include "Game/CGameMode_ResidentData.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "MiniGames/CMainCharacterStateMiniGame_WakeyShakey.h"
#include "MiniGames/CWakeyShakeyController.h"
#include "MiniGames/CWakeyShakeyTower.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/heap.h"
#include "qfcharacteractor.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "minigame_world_support.h"
#include "qexp_MainCharacter.h"
#include "qexp_WakeyShakeyControllerHeader.h"
#include "qexp_WakeyShakeyManager.h"
#include "qexp_WakeyShakeyTower.h"

namespace {

// Short names for the floor tables. The values of X, O, S and T also index the fixture's eight
// input channels in Press, and E marks a place where no button is asked for.
const int X = EPSECONTROLLER_ACTIONS_JUMP, O = EPSECONTROLLER_ACTIONS_ATTACK_1, S = EPSECONTROLLER_ACTIONS_ATTACK_2,
          T = EPSECONTROLLER_ACTIONS_ATTACK_3, E = EPSECONTROLLER_ACTIONS_HUMOUR;

// Records each wobble asked of the camera instead of performing it. The style is stored as a float
// so that the four arguments can be compared as one vector.
class TowerWobbles : public CFCameraContext {
 public:
  TowerWobbles() : CFCameraContext("CFCameraContext") {}
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    wobbles.push_back({amplitude, duration, (float)style, wobblesPerSec});
  }
  std::vector<std::vector<float>> wobbles;
};

// Build makes a world from a table of floors, and Press and Frame then play it. The objects are
// linked through the manager's entity info, as the controller expects, and most are handed to the
// base fixture by Keep; the pad's controller and its channel table are the exceptions, which
// TearDown frees here.
class Wakey : public MiniGameWorld {
 protected:
  const char* WorldName() const override { return "mini-Wakey Shakey World 1"; }
  void SetUp() override {
    MiniGameWorld::SetUp();
    // One test runs SetUp again on the same fixture object, so wobbles recorded before that have
    // to go.
    camera.wobbles.clear();
    mini->cameraContext = &camera;
  }
  void TearDown() override {
    characterActor.Release();
    // The camera is a member of this fixture and not a heap object, so the mini-game lets go of it
    // before the base class takes the world down.
    mini->cameraContext = nullptr;
    if (padNode && padNode->controller) {
      padNode->controller->channels = nullptr;  // the channels are the fixture's
      padNode->controller->fNoofInputs = 0;
      delete padNode->controller;
      padNode->controller = nullptr;
    }
    // Freed only now that the controller that pointed at the table is gone; the channels it listed
    // are fixture members and are not freed.
    bkHeapFree(channelTable);
    channelTable = nullptr;
    padNode = nullptr;
    MiniGameWorld::TearDown();
  }
  // A null name is allowed and is used for the windows and the button clones.
  CPropGameObject* Prop(const char* name) {
    CPropGameObject* p = Keep(new ("File", 0, 0x1001) CPropGameObject(), name);
    p->InitNode();
    return p;
  }
  /// The world with the floors; what the flags leave out is missing.
  void Build(std::vector<std::vector<int>> floors, bool withGiant = true, bool withTower = true, bool withBunlet = true) {
    // Each floor must list four values, because the loop below reads four from every row without
    // checking its length.
    table = std::move(floors);
    // Reset first, so a world built without one of them does not keep a pointer from the world
    // before; Frame and the end of Build test these pointers.
    giant = nullptr, tower = nullptr, bunlet = nullptr;
    info = new ("File", 0, 0x1001) CIECWakeyShakeyManager();
    if (withGiant) {
      giant = Keep(new ("File", 0, 0x1001) CPropMainCharacter(), "giant");
      giant->InitNode();
      giant->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
      giant->m_pxCharacterAnimSystem = new ("File", 0, 0x1001) CPropCharacterAnimSystem(giant);
      Ref(info->giantNimbrel, giant);
    }
    if (withTower) {
      tower = Keep(new ("File", 0, 0x1001) CWakeyShakeyTower(), "tower");
      tower->InitNode();
      tower->entityClass = towerInfo = new ("File", 0, 0x1001) CIECWakeyShakeyTower();
      Ref(info->tower, tower);
    }
    if (withBunlet) {
      bunlet = Keep(new ("File", 0, 0x1001) CPropSplineBunletNPC(), "bunlet");
      Ref(info->bunlet, bunlet);
    }
    padNode = Keep(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
    padNode->controller = new ("File", 0, 0x1001) CFController();
    channelTable = (_TBIInputChannel**)bkHeapAlloc(sizeof(_TBIInputChannel*) * 8, "test", 0, 0x1001);
    for (int i = 0; i < 8; ++i) channelTable[i] = &channel[i];
    padNode->controller->channels = channelTable;
    padNode->controller->fNoofInputs = 8;
    Ref(info->controller, padNode);
    // This order is the button row used throughout: buttons[j] and m_paxButtons[j] both mean
    // cross, circle, square and triangle for j from 0 to 3.
    const char* names[4] = {"cross", "circle", "square", "triangle"};
    for (int j = 0; j < 4; ++j) buttons[j] = Prop(names[j]);
    Ref(info->crossButton, buttons[0]);
    Ref(info->circleButton, buttons[1]);
    Ref(info->squareButton, buttons[2]);
    Ref(info->triangleButton, buttons[3]);
    windows = Keep(new ("File", 0, 0x1001) CFWorldNodeGroup(), "windows");
    windows->nodePtrs = new ("File", 0, 0x1001) CFWorldNode*[4];
    // The group is full: the first free index is 4, one past the last used index 3.
    windows->maxGroupItems = 4, windows->firstFreeItem = 4, windows->lastUsedItem = 3;
    for (int k = 0; k < 4; ++k) {
      windows->nodePtrs[k] = Prop(nullptr);
      // The windows stand 100 units apart along x, so a button's position tells its window: x =
      // 300 is the fourth.
      Place(windows->nodePtrs[k], 100.0f * (float)k, 500.0f, 0.0f);
    }
    Ref(info->windowGroup, windows);
    ctl = Keep(new ("File", 0, 0x1001) CWakeyShakeyController(), "wakey");
    ctl->entityClass = info;
    ctl->noofRows = (int)table.size();
    // An empty table gives a count of 0 and a null row pointer.
    ctl->rows = table.empty() ? nullptr : new ("File", 0, 0x1001) CFEntityClass*[table.size()];
    for (size_t i = 0; i < table.size(); ++i) {
      CIECWakeyShakeyControllerHeader* h = new ("File", 0, 0x1001) CIECWakeyShakeyControllerHeader();
      // The value is cast unchecked on purpose of the table, so a test can ask for a button that
      // does not exist, such as 99 or -3.
      for (int k = 0; k < 4; ++k) h->buttons[k] = (EPSEControllerActions)table[i][k];
      ctl->rows[i] = h;
    }
    if (tower) tower->PostLoadFixup(mini, fFirstFixupPassNumber);
    // The controller reads the rows in this call: straight after Build the tests find
    // m_unAllPresses counted and bad button values logged. The rows and references must therefore
    // be complete by now.
    ctl->PostLoadFixup(mini, fFirstFixupPassNumber);
    // The world's clones of each model, one per window.
    for (int j = 0; j < 4; ++j)
      for (int k = 1; k < 4; ++k) {
        // Counting starts at k = 1 because the first window uses the world's own model,
        // buttons[j].
        ctl->m_paxButtons[j][k] = Prop(nullptr);
        ctl->m_paxButtons[j][k]->ShowNode(0);
      }
    if (giant) {
      // The change is requested and then carried out at once, so the giant is already in the
      // mini-game state before the first Frame.
      giant->m_xStateSystem.ChangeToState(&giant->m_xStates.xMiniGame_WakeyShakey);
      giant->m_xStateSystem.CheckForStateChange();
    }
  }
  // Goes through giant without a check, so it may be used only in a world built with one.
  CMainCharacterStateMiniGame_WakeyShakey& State() { return giant->m_xStates.xMiniGame_WakeyShakey; }
  /// A frame: the controller, then the giant's state and the tower.
  void Frame() {
    // The controller runs first, so a strike it orders is taken up by the giant and the tower
    // within the same frame.
    ctl->Update();
    if (giant) State().Update();
    if (tower) tower->Update();
    // An edge lasts one frame: a button pressed before this Frame does not count as newly pressed
    // in the next one.
    for (_TBIInputChannel& c : channel) c.edge = 0;
  }
  void Press(int action) {
    // The action is the channel index and must lie between 0 and 7. Frame clears only the edge, so
    // value stays at 1 afterwards.
    channel[action].edge = 2;
    channel[action].value = 1;
  }
  /// The giant's overlay ends (and the giant is ready once it is idle again).
  void OverlayEnds() {
    // Stops the whole range, strikes and fumbles alike, since the caller need not know which
    // overlay the giant is playing.
    for (int id = EPSEOVERLAY_ANIM_ID_WAKEY_KICK; id <= EPSEOVERLAY_ANIM_ID_WAKEY_LASER_FAIL; ++id)
      giant->m_pxCharacterAnimSystem->StopOverlayAnim(id, 0.0f);
    // The actor needs a little time to come back to idle before the state can see it. Only the
    // state is updated, not a whole Frame, so the controller and its clock stand still.
    characterActor.Play(0.1f);
    State().Update();
  }

  TowerWobbles camera;
  /// The animation-tree actor of the mini-game's character.
  qftest::CharacterActor characterActor;
  std::vector<std::vector<int>> table;
  CIECWakeyShakeyManager* info = nullptr;
  CIECWakeyShakeyTower* towerInfo = nullptr;
  CPropMainCharacter* giant = nullptr;
  CWakeyShakeyTower* tower = nullptr;
  CPropSplineBunletNPC* bunlet = nullptr;
  CFWorldNodeController* padNode = nullptr;
  _TBIInputChannel channel[8] = {};
  _TBIInputChannel** channelTable = nullptr;
  CPropGameObject* buttons[4] = {};
  CFWorldNodeGroup* windows = nullptr;
  CWakeyShakeyController* ctl = nullptr;
};

}  // namespace

TEST_F(Wakey, AnEmptyFloorClearsAtOnceAndStrikesTheTower) {
  Build({{E, E, E, E}, {X, O, S, T}});
  characterActor.Give(giant);
  EXPECT_TRUE(progress->IsUnlocked(50));
  // Only real buttons count: none on the first floor and four on the second.
  EXPECT_EQ(ctl->m_unAllPresses, 4u);
  Frame();  // INITIALISE
  // The first place is already empty, so this frame clears the floor and orders the strike without
  // any press.
  Frame();
  EXPECT_TRUE(ctl->m_pxInfoFlags.boFloorCleared);
  EXPECT_EQ(ctl->m_unCurrentLevel, 1u);
  EXPECT_EQ(State().m_eActionState, EGAMESTATE_WAKEYSHAKEY_ACTION);
  // The animation goes by the floors still standing: two floors less the one cleared leave one,
  // which gives the third-floor hit.
  EXPECT_EQ(tower->m_unTargetAnimCRC, CWakeyShakeyTower::GetAnimCRC(EWAKEYSHAKEYTOWER_ANIMID_THIRDFLOOR_HIT))
      << "one floor left";
  EXPECT_EQ(tower->m_xFlags.boCanHitBuilding, 1u);
  bool striking = false;  // one of the giant's strikes plays
  // The range ends at the laser, before the failed variants, so a fumble would not count as a
  // strike.
  for (int id = EPSEOVERLAY_ANIM_ID_WAKEY_KICK; id <= EPSEOVERLAY_ANIM_ID_WAKEY_LASER; ++id)
    striking |= characterActor.Overlay(id) != "none";
  EXPECT_TRUE(striking);
}

TEST_F(Wakey, ButtonsShowInTheWindowsAndTheRightPressesClearTheFloor) {
  Build({{X, O, S, T}, {T, E, E, E}});
  Frame();
  EXPECT_TRUE(buttons[0]->nodeFlags.visible) << "the cross model in the first window";
  // Row 3 is the triangle and column 3 the fourth window, whose x is 3 * 100 = 300.
  EXPECT_FLOAT_EQ(ctl->m_paxButtons[3][3]->nextTransform->position[0], 300.0f) << "a triangle clone in the fourth";
  // One press a frame in the table's order; each has to match the place the floor is waiting for.
  for (int action : {X, O, S, T}) {
    Press(action);
    Frame();
  }
  EXPECT_EQ(ctl->m_unCurrentLevel, 1u);
  EXPECT_EQ(ctl->m_unCorrectPresses, 4u);
  EXPECT_FALSE(buttons[0]->nodeFlags.visible) << "hidden once pressed";
  // The giant strikes; only once its overlay has ended does it read buttons again.
  Press(T);
  Frame();
  EXPECT_EQ(ctl->m_unCurrentLevel, 1u) << "busy striking";
  OverlayEnds();
  EXPECT_EQ(State().m_xStateFlags.boCanPerformAction, 1u) << "ready again once idle";
  // The same button that was ignored during the strike is now accepted, so only the giant's
  // readiness made the difference.
  Press(T);
  Frame();
  Frame();  // the empty places after it
  EXPECT_EQ(ctl->m_unCurrentLevel, 2u);
}

TEST_F(Wakey, AWrongPressGivesRandomButtonsAndTheNextRightPressAdvancesUncounted) {
  Build({{X, O, S, T}, {X, E, E, E}});
  characterActor.Give(giant);
  // Sets how many places get a new random button after a mistake: here the first two, with the
  // other two left empty.
  info->randomButtonRespawnNumber = 2;
  Frame();
  Press(T);
  Frame();
  EXPECT_TRUE(ctl->m_pxInfoFlags.boIncorrectCombination);
  EXPECT_EQ(ctl->m_unWrongPresses, 1u);
  EXPECT_EQ(State().m_eActionState, EGAMESTATE_WAKEYSHAKEY_ACTIONFAIL);
  // A reference into the live game data, so the presses further down use the buttons that were
  // actually drawn.
  const CGameflowData& floor = ctl->m_paxGameFlowData[0];
  // The drawn button cannot be known in advance, so the test only asks that it is one of the four;
  // ButtonRow gives -1 for anything else.
  EXPECT_NE(CWakeyShakeyController::ButtonRow(floor.eaButton[0]), -1);
  EXPECT_NE(CWakeyShakeyController::ButtonRow(floor.eaButton[1]), -1);
  EXPECT_EQ(floor.eaButton[2], EPSECONTROLLER_ACTIONS_HUMOUR);
  EXPECT_EQ(floor.eaButton[3], EPSECONTROLLER_ACTIONS_HUMOUR);
  // The table asks for 4 + 1 = 5 presses, and the two replacement buttons are added on top, giving
  // 7.
  EXPECT_EQ(ctl->m_unAllPresses, 7u) << "5 asked for by the table, 2 more";
  Frame();
  EXPECT_FALSE(ctl->m_pxInfoFlags.boIncorrectCombination) << "one frame";
  OverlayEnds();
  Press(floor.eaButton[0]);
  Frame();
  EXPECT_EQ(ctl->m_unButtonNumber, 1u);
  EXPECT_EQ(ctl->m_unCorrectPresses, 0u) << "the press right after a wrong one is not counted";
  // The mistake costs one uncounted press only; this second right press brings the correct count
  // to 1.
  Press(floor.eaButton[1]);
  Frame();
  EXPECT_EQ(ctl->m_unCorrectPresses, 1u);
  Frame();  // the empty places after them
  EXPECT_EQ(ctl->m_unCurrentLevel, 1u);
}

TEST_F(Wakey, TheTowerTakesAHitOnlyWhileItMayAndPlaysTheFloorAnimationWithItsEffects) {
  Build({{X, E, E, E}, {X, E, E, E}, {X, E, E, E}});
  tower->SetupNextContactAnim(EWAKEYSHAKEYTOWER_ANIMID_HIT, 0, 0);
  // Hit returns 0 whether or not the blow is taken, so the flags and the animation have to show
  // the difference.
  EXPECT_EQ(tower->Hit(EPSEHIT_TYPE_PLAYER_MELEE, giant, nullptr, nullptr, 0.0f), 0);
  tower->Update();
  EXPECT_EQ(tower->m_unCurrentAnimCRC, 0u) << "not while it may not be hit";
  EXPECT_TRUE(camera.wobbles.empty());
  tower->m_xFlags.boCanHitBuilding = 1;
  EXPECT_EQ(tower->Hit(EPSEHIT_TYPE_PLAYER_MELEE, giant, nullptr, nullptr, 0.0f), 0);
  // Taking the hit uses up the permission, so a second blow needs the flag set again.
  EXPECT_EQ(tower->m_xFlags.boCanHitBuilding, 0u);
  EXPECT_EQ(tower->simObjectFlags.excludeFromSimulation, 1u);
  tower->Update();
  EXPECT_EQ(tower->m_unCurrentAnimCRC, bkStringCRC("first_floor_hit", 0));
  ASSERT_EQ(camera.wobbles.size(), 1u);
  // In the order recorded: amplitude, duration, style and wobbles per second.
  EXPECT_EQ(camera.wobbles[0], (std::vector<float>{150.0f, 1.25f, 3.0f, 15.0f}));
  tower->Update();  // the animation has ended (no actor plays it)
  EXPECT_EQ(tower->m_xFlags.boAnimPlaying, 0u);
  EXPECT_EQ(tower->simObjectFlags.excludeFromSimulation, 0u);
  // The floor animation by the floors left after the strike.
  const struct {
    unsigned int cleared;
    EWakeyShakeyTower_AnimID anim;
  } rows[] = {{0, EWAKEYSHAKEYTOWER_ANIMID_HIT},
              {1, EWAKEYSHAKEYTOWER_ANIMID_SECONDFLOOR_HIT},
              {2, EWAKEYSHAKEYTOWER_ANIMID_THIRDFLOOR_HIT},
              {3, EWAKEYSHAKEYTOWER_ANIMID_FINAL_HIT}};
  for (const auto& r : rows) {
    // Set by hand to reach each case without playing. With three floors, 0 cleared leaves three
    // and gives the plain hit, 2 cleared leaves one and gives the third-floor hit, and 3 cleared
    // gives the final hit.
    ctl->m_unCurrentLevel = r.cleared;
    ctl->PerformAction(1);
    EXPECT_EQ(tower->m_unTargetAnimCRC, CWakeyShakeyTower::GetAnimCRC(r.anim)) << r.cleared;
    // Brings the giant back to idle so that the next row's strike starts from the same state.
    OverlayEnds();
  }
  EXPECT_EQ(CWakeyShakeyTower::GetAnimCRC(EWAKEYSHAKEYTOWER_ANIMID_NOOF), 0u);
}

TEST_F(Wakey, NineOfTwelveIsSeventyFivePercentAndAWinGivesTwoZPointsACorrectPress) {
  Build({{E, E, E, E}});
  // The accuracy is 9 / 12 = 75%: correct presses over all those asked for. The two wrong presses
  // do not enter it, and the Z points are 9 * 2 = 18.
  ctl->m_unAllPresses = 12, ctl->m_unCorrectPresses = 9, ctl->m_unWrongPresses = 2;
  // One floor of one cleared is what makes this ending a win, and so worth Z points.
  ctl->m_unCurrentLevel = 1;
  mini->EndGame(0, nullptr, 0);
  EXPECT_TRUE(ShowsRow("WAKEY_SHAKEY_ACCURACY", "75%"));
  EXPECT_TRUE(ShowsRow("WAKEY_SHAKEY_CORRECT", "9"));
  EXPECT_TRUE(ShowsCarryOn("WAKEY_SHAKEY_TASKINFO"));
  EXPECT_TRUE(ShowsZPoints(18));
}

TEST_F(Wakey, TimeRunningOutWhileTheTowerCollapsesFailsWithNoZPoints) {
  Build({{X, E, E, E}, {X, E, E, E}});
  info->gameDuration = 0.1f;
  // The running clock is set as well as the duration, since Build has already run the controller's
  // fixup.
  ctl->m_fTimeRemaining = 0.1f;
  Frame();
  Press(X);
  Frame();
  Frame();  // the empty places after it
  ASSERT_EQ(ctl->m_unCurrentLevel, 1u);
  // The loop stops at the results page or after ten frames, so a game that does not end fails the
  // checks below instead of hanging.
  for (int i = 0; i < 10 && mini->m_eState != EMINIGAME_STATE_RESULTS; ++i) Frame();
  EXPECT_EQ(bunlet->m_boActive, 1) << "the burger NPC set off";
  bunlet->m_boActive = 0;  // the burger NPC has run its course
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
  EXPECT_TRUE(ShowsCarryOn("WAKEY_SHAKEY_FAILINFO1"));
  EXPECT_TRUE(ShowsZPoints(0));
  EXPECT_EQ(ctl->m_eGameState, EGAMESTATUS_WAITINGTOCLOSE);
}

TEST_F(Wakey, WithoutBurgerOrSpeechTheGameStillEndsAndWithoutGiantOrTowerItEndsAtOnceUnwon) {
  // No burger NPC and no speech manager: nothing to wait for.
  Build({{E, E, E, E}}, true, true, false);
  // Each frame is followed by the end of the overlay, so the giant's strike cannot hold up the
  // ending.
  for (int i = 0; i < 5; ++i) {
    Frame();
    OverlayEnds();
  }
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
  EXPECT_TRUE(ShowsZPoints(0)) << "the empty floor asked for no press";
  const struct {
    const char* what;
    bool giant, tower;
  } rows[] = {{"giant", false, true}, {"tower", true, false}};
  for (const auto& r : rows) {
    // Gives each row a world of its own. Google Test's own TearDown then pairs with the last SetUp
    // made here.
    TearDown();
    SetUp();
    // Started after SetUp, so the log holds only what Build caused; the missing object is reported
    // there, before any update.
    testing::internal::CaptureStderr();
    Build({{E, E, E, E}}, r.giant, r.tower);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("no ") + r.what), std::string::npos) << log;
    // A single update of the controller must end the game, with no frames for the giant or the
    // tower.
    ctl->Update();
    EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS) << r.what;
    EXPECT_TRUE(ShowsCarryOn("WAKEY_SHAKEY_FAILINFO1")) << r.what;
  }
}

TEST_F(Wakey, AButtonValueThatIsNoButtonCountsAsAnEmptyPlace) {
  testing::internal::CaptureStderr();
  Build({{X, 99, -3, 12}});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("asks for button 99"), std::string::npos) << log;
  // Only X is counted; the three other values are turned into empty places and add nothing to the
  // presses asked for.
  EXPECT_EQ(ctl->m_unAllPresses, 1u);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(ctl->m_paxGameFlowData[0].eaButton[k], EPSECONTROLLER_ACTIONS_HUMOUR);
  Frame();
  Press(X);
  Frame();
  Frame();
  EXPECT_EQ(ctl->m_unCurrentLevel, 1u) << "the rest of the floor is empty";
}

TEST_F(Wakey, EachSpeechCueIsSpokenOnceAndWithThreeFloorsThirtyPercentFollowsTheFirst) {
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  Build({{X, E, E, E}, {X, E, E, E}, {X, E, E, E}});
  // The cues are kept from the top bit down: cue 0 is 0x80000000, cue 1 is 0x40000000 and so on.
  const auto spoken = [&](EWakeySpeech s) { return (ctl->m_unSpeechPlayed & (0x80000000u >> s)) != 0; };
  Frame();
  EXPECT_TRUE(spoken(EWAKEYSPEECH_INITIALISE));
  EXPECT_FALSE(spoken(EWAKEYSPEECH_30PERCENT));
  Press(X);
  Frame();
  Frame();
  ASSERT_EQ(ctl->m_unCurrentLevel, 1u);
  Frame();
  // One floor of three is about 0.33, which is past 0.3 but short of 0.6, so only the first of the
  // two cues is due.
  EXPECT_TRUE(spoken(EWAKEYSPEECH_30PERCENT)) << "1/3 is past 0.3";
  EXPECT_FALSE(spoken(EWAKEYSPEECH_60PERCENT));
  const unsigned int before = ctl->m_unSpeechPlayed;
  ctl->PlayGameSpeech(EWAKEYSPEECH_30PERCENT);
  EXPECT_EQ(ctl->m_unSpeechPlayed, before) << "once only";
  // The clock is a static member, so it is set through the class and shared by all controllers.
  CWakeyShakeyController::m_fTimeRemaining = 30.0f;
  Frame();
  EXPECT_TRUE(spoken(EWAKEYSPEECH_30SECONDSLEFT));
  EXPECT_FALSE(spoken(EWAKEYSPEECH_10SECONDLEFT));
  ctl->PlayGameSpeech(EWAKEYSPEECH_NOOF);  // past the table: nothing
  // The low 24 bits must stay clear: a cue past the end of the table must not leave a mark there.
  EXPECT_EQ(ctl->m_unSpeechPlayed & 0x00FFFFFFu, 0u);
  // Both globals are cleared before the resident data is deleted, so the fixture's TearDown cannot
  // reach through them to something already gone.
  g_globalData.m_pxResidentData = nullptr;
  g_globalData.m_pxOverlayManager = nullptr;
  delete resident;
}
