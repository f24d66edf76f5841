// The save point: which hits start a save, and the quiet while the save runs and for 1.5 s after.
#include <gtest/gtest.h>

#include "Game/CGlobalData.h"
#include "Game/CPropInteractiveSavePoint.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/CFSystem.h"
#include "qftest.h"

namespace {

// Puts a real player, load/save manager and save point on a fresh heap, with the first two
// registered in g_globalData. Start-up leaves story mode on and the player attacking, so a melee
// hit by the player is accepted until a test changes one of these.
class SavePoint : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    g_globalData.m_uFlags.boStoryMode = 1;
    player = new ("File", 0, 0x1001) CPropMainCharacter();
    SetAttacking(1);
    g_globalData.m_axMainCharacters[0] = player;
    manager = new ("File", 0, 0x1001) CLoadSaveManager();
    g_globalData.m_pxLoadSaveManager = manager;
    point = new ("File", 0, 0x1001) CPropInteractiveSavePoint();
    CFSystem::deltaTSeconds = 0.5f;
  }
  void TearDown() override {
    delete point;
    g_globalData.m_pxLoadSaveManager = nullptr;
    g_globalData.m_axMainCharacters[0] = nullptr;
    delete manager;
    delete player;
    // Comes last, as the point, manager and player were allocated after StartHeap and have to be
    // deleted while the heap exists.
    bShutdownHeap();
  }
  /// Puts the player into its attack state (or its move state).
  void SetAttacking(int attacking) {
    // The cast gives both branches of the conditional one pointer type, since the two states are
    // of different classes.
    player->m_xStateSystem.ChangeToState(attacking ? (Util_CState*)&player->m_xStates.xAttack : &player->m_xStates.xMove);
    player->m_xStateSystem.CheckForStateChange();
  }
  CPropMainCharacter* player = nullptr;
  CLoadSaveManager* manager = nullptr;
  CPropInteractiveSavePoint* point = nullptr;
};

}  // namespace

TEST_F(SavePoint, OnlyThePlayersMeleeAttackInStoryModeStartsASave) {
  CPropMainCharacter other;
  // Each row changes one field of the hit accepted after the loop, so a refusal can be put down to
  // that field.
  const struct {
    const char* what;
    int storyMode;
    EPSEHitType type;
    int attacking;
    bool byPlayer;
  } rows[] = {
      {"free mode", 0, EPSEHIT_TYPE_PLAYER_MELEE, 1, true},
      {"a projectile", 1, EPSEHIT_TYPE_PLAYER_PROJECTILE, 1, true},
      {"someone else", 1, EPSEHIT_TYPE_PLAYER_MELEE, 1, false},
      {"not attacking", 1, EPSEHIT_TYPE_PLAYER_MELEE, 0, true},
  };
  for (const auto& r : rows) {
    g_globalData.m_uFlags.boStoryMode = r.storyMode;
    SetAttacking(r.attacking);
    EXPECT_EQ(point->Hit(r.type, r.byPlayer ? player : &other), 0) << r.what;
    EXPECT_EQ(point->m_boSaving, 0) << r.what;
    EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF) << r.what;
  }
  g_globalData.m_uFlags.boStoryMode = 1;
  // The last row left the player in its move state.
  SetAttacking(1);
  EXPECT_EQ(point->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player), 1);
  EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_INGAME);
  EXPECT_EQ(point->GetType(), 19);
}

TEST_F(SavePoint, HitsAreIgnoredWhileSavingAndForOneAndAHalfSecondsAfter) {
  ASSERT_EQ(point->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player), 1);
  // The test plays the manager's part and sets the status by hand; Update is what lets the point
  // notice it.
  manager->m_eCurrentStatus = ELOADSAVEDATASTATUS_LOADED;  // the save runs
  point->Update();
  EXPECT_EQ(point->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player), 0) << "while saving";
  manager->m_eCurrentStatus = ELOADSAVEDATASTATUS_UNLOADED;  // the buffer is given back
  point->Update();
  EXPECT_EQ(point->m_boTiming, 1);
  // The quiet starts at 0 with the Update above. These hits come at 0 and 0.5 s, and the loop ends
  // at 1.0 s, still short of 1.5.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(point->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player), 0) << "quiet, update " << i;
    point->Update();  // 0.5 s each
  }
  point->Update();  // 1.5 s: quiet over
  EXPECT_EQ(point->m_boTiming, 0);
  EXPECT_EQ(point->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player), 1);
}
