// The business-ownership mini-game run by the level's mini-game manager: the giant's approach, the
// swings of the sign by the stick (alternate sides, the same side, a held stick, a fast flick), the snap
// and the new sign, a clock running out mid-swing, and a node without its giant.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "MiniGames/CMainCharacterStateMiniGame_Ownership.h"
#include "MiniGames/CMiniGameManager.h"
#include "MiniGames/CMiniGame_BusinessOwnership.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "minigame_world_support.h"
#include "qexp_MainCharacter.h"
#include "qexp_MiniGameBusinessOwnership.h"
#include "qfcharacteractor.h"

namespace {

const int kRight = 32760, kLeft = -32760;

class Ownership : public MiniGameWorld {
 protected:
  const char* WorldName() const override { return "mini-Ownership"; }
  void TearDown() override {
    characterActor.Release();
    if (padNode && padNode->controller) {
      padNode->controller->channels = nullptr;  // the channels are the fixture's
      padNode->controller->fNoofInputs = 0;
      delete padNode->controller;
      padNode->controller = nullptr;
    }
    if (channelTable) bkHeapFree(channelTable);
    channelTable = nullptr;
    padNode = nullptr, giant = nullptr;
    MiniGameWorld::TearDown();
  }
  /// The game node with its sign and mark, and the giant standing on the mark unless left out.
  void Build(bool withGiant = true) {
    manager = CMiniGameManager();
    frames = 0;
    giant = nullptr, padNode = nullptr, channelTable = nullptr;
    info = new ("File", 0, 0x1001) CIECMiniGameBusinessOwnership();
    if (withGiant) {
      giant = Keep(new ("File", 0, 0x1001) CPropMainCharacter(), "giant");
      giant->InitNode();
      giant->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
      characterActor.Give(giant);
      padNode = Keep(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
      padNode->controller = new ("File", 0, 0x1001) CFController();
      channelTable = (_TBIInputChannel**)bkHeapAlloc(sizeof(_TBIInputChannel*) * 1, "test", 0, 0x1001);
      channelTable[0] = &stick;
      padNode->controller->channels = channelTable;
      padNode->controller->fNoofInputs = 1;
      giant->m_pxController = padNode;
      Ref(info->nimbrel, giant);
    }
    sign = Keep(new ("File", 0, 0x1001) CPropGameObject(), "sign");
    sign->InitNode();
    mark = Keep(new ("File", 0, 0x1001) CPropGameObject(), "mark");
    mark->InitNode();
    Ref(info->objectNode, sign);
    Ref(info->targetNode, mark);
    game = Keep(new ("File", 0, 0x1001) CMiniGame_BusinessOwnership(), "ownership");
    game->entityClass = info;
    game->PostLoadFixup(mini, fFirstFixupPassNumber);
    ASSERT_EQ(manager.ActivateMiniGame(game, 0, EPSEMINIGAMEDIFFICULTY_NORMAL), 1);
  }
  CMainCharacterStateMiniGame_Ownership& State() { return giant->m_xStates.xMiniGame_Ownership; }
  /// A frame with the stick at the value: the manager, the giant's state and the node, then the
  /// character's animations play on.
  void Frame(int stickValue) {
    stick.value = stickValue;
    manager.Update();
    if (giant) {
      giant->m_xStateSystem.CheckForStateChange();
      if (giant->m_xStateSystem.m_currentState == &State()) {
        State().Input();
        State().Update();
      }
    }
    if (manager.m_pxMiniGame) game->Update();
    if (giant) characterActor.Play(1.0f / 60.0f);
    ++frames;
  }
  /// Frames with the stick at the value until the test holds (at most the limit); whether it held.
  template <class F>
  bool FramesUntil(int stickValue, F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame(stickValue);
    }
    return done();
  }
  bool Swaying() { return State().m_eGameState == EGAMESTATE_OWNERSHIP_SWAYINGSIGN; }
  /// Into position and ready to swing.
  void Approach() { ASSERT_TRUE(FramesUntil(0, [&] { return Swaying(); })); }
  /// Swings the sign to each side in turn: the stick pushed until the sign swings that way, then moved
  /// on (to the next side, or released for the same side again) until the sign is back in the middle.
  void Swings(const std::vector<ESignState_Ownership>& sides) {
    for (size_t i = 0; i < sides.size(); ++i) {
      const int push = sides[i] == ESIGNSTATE_OWNERSHIP_LEFT ? kLeft : kRight;
      ASSERT_TRUE(FramesUntil(push, [&] { return State().m_eSignState == sides[i]; })) << "swing " << i;
      const int then = i + 1 < sides.size() && sides[i + 1] != sides[i] ? -push : 0;
      ASSERT_TRUE(FramesUntil(then, [&] { return State().m_eSignState != sides[i]; })) << "return " << i;
    }
  }
  static std::vector<ESignState_Ownership> Alternating(int n) {
    std::vector<ESignState_Ownership> v;
    for (int i = 0; i < n; ++i) v.push_back(i % 2 ? ESIGNSTATE_OWNERSHIP_LEFT : ESIGNSTATE_OWNERSHIP_RIGHT);
    return v;
  }
  bool Finished() { return !manager.m_pxMiniGame; }

  qftest::CharacterActor characterActor;
  CMiniGameManager manager;
  CIECMiniGameBusinessOwnership* info = nullptr;
  CPropMainCharacter* giant = nullptr;
  CPropGameObject* sign = nullptr;
  CPropGameObject* mark = nullptr;
  CMiniGame_BusinessOwnership* game = nullptr;
  CFWorldNodeController* padNode = nullptr;
  _TBIInputChannel stick = {};
  _TBIInputChannel** channelTable = nullptr;
  int frames = 0;
};

}  // namespace

TEST_F(Ownership, TwentyAlternatingSwingsSnapTheSignAndWinAndSameSideSwingsAddLittle) {
  const struct {
    const char* what;
    std::vector<ESignState_Ownership> sides;
    float damage;
    bool snaps;
  } rows[] = {
      {"20 alternating swings: 40 of 40", Alternating(20), 40.0f, true},
      {"19 alternating swings: not yet", Alternating(19), 38.0f, false},
      {"the same side: 2 then 0.05 a swing", std::vector<ESignState_Ownership>(10, ESIGNSTATE_OWNERSHIP_RIGHT), 2.45f,
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TearDown();
    SetUp();
    Build();
    Approach();
    EXPECT_EQ(State().m_eSignState, ESIGNSTATE_OWNERSHIP_MID);
    Swings(r.sides);
    EXPECT_NEAR(State().m_fDamage, r.damage, 1e-3f);
    EXPECT_GT(State().m_fTimer, 0.0f) << "within the clock";
    if (!r.snaps) {
      Frame(0);
      EXPECT_EQ(State().m_eInfoState, EGAMESTATE_INFOSTATE_RUNNINGINFO);
      EXPECT_EQ(CMiniGame_BusinessOwnership::ms_unInfoStringCRC, bkStringCRC("GIANT_SIGNSHAKE_INSTRUCTIONS", 0));
      continue;
    }
    // The sign snaps as soon as it rests in the middle; a new sign follows, and the game ends 2 s after it.
    ASSERT_TRUE(FramesUntil(0, [&] { return State().m_eInfoState == EGAMESTATE_INFOSTATE_WON; }, 60));
    EXPECT_EQ(CMiniGame_BusinessOwnership::ms_unInfoStringCRC, bkStringCRC("GIANT_SIGNSHAKE_WON", 0));
    ASSERT_TRUE(FramesUntil(0, [&] { return State().m_eGameState == EGAMESTATE_OWNERSHIP_COMPLETE; }));
    const int completeAt = frames;
    ASSERT_TRUE(FramesUntil(0, [&] { return Finished(); }));
    EXPECT_NEAR(frames - completeAt, 122, 2) << "2 s, then the manager's deactivation";
    EXPECT_EQ(game->m_boSuccess, 1);
    EXPECT_EQ(giant->m_xStateSystem.m_currentState, &giant->m_xStates.xGiantNimbrel) << "back to the giant's own behaviour";
  }
}

TEST_F(Ownership, HoldingASideNeitherSwingsAgainNorDrainsAndRestingDrains) {
  Build();
  Approach();
  Swings({ESIGNSTATE_OWNERSHIP_RIGHT});
  ASSERT_TRUE(FramesUntil(kRight, [&] { return State().m_eSignState == ESIGNSTATE_OWNERSHIP_RIGHT; }));
  const float timer = State().m_fTimer;
  for (int i = 0; i < 120; ++i) Frame(kRight);
  EXPECT_EQ(State().m_eSignState, ESIGNSTATE_OWNERSHIP_RIGHT) << "held in the hold pose";
  EXPECT_NEAR(State().m_fDamage, 2.05f, 1e-4f) << "no swing while held, no drain";
  EXPECT_NEAR(State().m_fTimer, timer - 2.0f, 1e-3f) << "the clock runs";
  // Released: back to the middle, where the damage drains 0.05 a sixtieth while the stick rests.
  ASSERT_TRUE(FramesUntil(0, [&] {
    return State().m_eSignState == ESIGNSTATE_OWNERSHIP_MID &&
           giant->m_pxCharacterAnimSystem->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_SIGNMID];
  }));
  const float before = State().m_fDamage;
  for (int i = 0; i < 10; ++i) Frame(0);
  EXPECT_NEAR(State().m_fDamage, before - 0.5f, 1e-3f);
  for (int i = 0; i < 60; ++i) Frame(0);
  EXPECT_EQ(State().m_fDamage, 0.0f) << "not below 0";
}

TEST_F(Ownership, AFlickUnderAFifthOfASecondSendsTheNextSwingOppositeTheLast) {
  const struct {
    const char* what;
    int flickFrames;  // frames the stick points left before going back right
    ESignState_Ownership next;
  } rows[] = {
      {"a fast flick: the next swing goes left, against the stick", 2, ESIGNSTATE_OWNERSHIP_LEFT},
      {"no flick: the stick decides", 0, ESIGNSTATE_OWNERSHIP_RIGHT},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TearDown();
    SetUp();
    Build();
    Approach();
    ASSERT_TRUE(FramesUntil(kRight, [&] { return State().m_eSignState == ESIGNSTATE_OWNERSHIP_RIGHT; }));
    // Let the swing into its hold, released, so that the stick's last side change is long past.
    ASSERT_TRUE(FramesUntil(kRight, [&] {
      return giant->m_pxCharacterAnimSystem->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD] != 0;
    }));
    for (int i = 0; i < 30; ++i) Frame(kRight);
    ASSERT_TRUE(FramesUntil(0, [&] { return State().m_eSignState == ESIGNSTATE_OWNERSHIP_MID; }));
    for (int i = 0; i < r.flickFrames; ++i) Frame(kLeft);
    ASSERT_TRUE(FramesUntil(kRight, [&] { return State().m_eSignState != ESIGNSTATE_OWNERSHIP_MID; }));
    EXPECT_EQ(State().m_eSignState, r.next);
  }
}

TEST_F(Ownership, TheClockRunningOutMidSwingStopsEverySignOverlayAndTheGameIsLost) {
  Build();
  Approach();
  ASSERT_TRUE(FramesUntil(kRight, [&] {
    return giant->m_pxCharacterAnimSystem->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD] != 0;
  }));
  State().m_fTimer = 0.01f;
  Frame(kRight);
  EXPECT_EQ(State().m_eInfoState, EGAMESTATE_INFOSTATE_LOST);
  EXPECT_EQ(State().m_eGameState, EGAMESTATE_OWNERSHIP_COMPLETE);
  EXPECT_EQ(State().m_fTimer, 0.0f);
  for (int id = EPSEOVERLAY_ANIM_ID_SIGNRIGHT; id <= EPSEOVERLAY_ANIM_ID_SIGNLEFT_RETURN; ++id) {
    const std::string s = characterActor.Overlay(id);
    EXPECT_TRUE(s == "none" || s.rfind("stop", 0) == 0) << id << ": " << s;
  }
  EXPECT_NE(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD), "none") << "it blends out over a second";
  ASSERT_TRUE(FramesUntil(kRight, [&] { return Finished(); }));
  EXPECT_EQ(game->m_boSuccess, 0) << "a lost game is not won";
  EXPECT_EQ(CMiniGame_BusinessOwnership::ms_unInfoStringCRC, bkStringCRC("GIANT_SIGNSHAKE_LOST", 0));
}

TEST_F(Ownership, WithoutItsGiantTheGameEndsAtOnceUnwon) {
  Build(false);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4 && !Finished(); ++i) Frame(0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Finished()) << "activated, found over, deactivated";
  EXPECT_EQ(game->m_boSuccess, 0);
  EXPECT_NE(log.find("no giant"), std::string::npos) << log;
}
