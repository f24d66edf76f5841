// The enemy state system and the platform-enemy base: the lock, the level's hold of its enemies, the
// texture frame that follows the health, the melee hit node, the ice and its thaw, and the snapshot.
#include "enemy_support.h"

#include "bActor/actorInstance.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

class PlatformEnemyBase : public EnemyTest {
 protected:
  /// An enemy with a still actor (its texture frame readable), fixed up.
  TestEnemy* WithActor(const char* name, float x = 0.0f) {
    TestEnemy* e = Enemy(name, x);
    proptest::StillActor* actor = new ("File", 0, 0x1001) proptest::StillActor();
    e->actorResource = actor;
    return e;
  }
  /// An ice block of the level's block manager, with a readable texture frame.
  CPropBlock* Block(const char* name) {
    CPropBlock* block = AddBare(new ("File", 0, 0x1001) CPropBlock(), name);
    block->entityClass = new ("File", 0, 0x1001) CIECBlockObject();
    block->actorResource = new ("File", 0, 0x1001) proptest::StillActor();
    AddIceBlock(block);
    return block;
  }
};

TEST_F(PlatformEnemyBase, ALockedMachineRefusesEveryChange) {
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  ASSERT_EQ(StateName(e), "Idle");
  e->m_xStateSystem.m_boLockState = 1;
  EXPECT_EQ(e->m_xStateSystem.ChangeToState(&e->m_xStates.xRetreat), 0);
  EXPECT_EQ(e->m_xStateSystem.m_nextState, nullptr);
  EXPECT_EQ(e->ChangeToRetreat(), 0);
  e->m_xStateSystem.m_boLockState = 0;
  EXPECT_EQ(e->ChangeToRetreat(), 1);
  e->m_xStateSystem.ClearState();
  EXPECT_EQ(State(e), nullptr) << "forgotten without a call";
}

TEST_F(PlatformEnemyBase, WithItsEnemiesHeldTheLevelGivesThemTheCharacterUpdateOnlyAndPendingChangesStillApply) {
  Place(player, 100.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  level->m_uUpdateFlags.boNPC = 0;
  e->m_xStates.xIdle.m_fIdleTime = 3.0f;
  g_scriptCallLog.Clear();
  e->ChangeToRetreat();
  e->Update();
  EXPECT_EQ(e->m_fDistanceToTargetSqr, 0.0f) << "no proximity test";
  EXPECT_EQ(e->m_xStates.xIdle.m_fIdleTime, 3.0f) << "no state update";
  e->PostUpdate();
  EXPECT_EQ(StateName(e), "Retreat") << "the post-update applies the pending change";
  level->m_uUpdateFlags.boNPC = 1;
  e->Update();
  EXPECT_FLOAT_EQ(e->m_fDistanceToTargetSqr, 10000.0f);
}

TEST_F(PlatformEnemyBase, TheTextureFrameFollowsTheHealthDownToOneUnit) {
  TestEnemy* e = WithActor("grunt");
  Info(e)->multipleFrameTexture = 1;
  Info(e)->matchTextureToHitpoints = 1;
  Info(e)->hitpoints = 4;
  Fix(e);
  EXPECT_EQ(e->actorResource->textureFixedFrame, 3);
  EXPECT_EQ(e->actorResource->textureAnimSpeed, 0.0f);
  const struct {
    float health;
    short frame;
  } rows[] = {{3.0f, 2}, {0.5f, 2}, {1.0f, 0}, {0.0f, 0}, {2.5f, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.health);
    e->m_fHealth = r.health;
    e->Update();
    EXPECT_EQ(e->actorResource->textureFixedFrame, r.frame);
  }
  // Without the multiple-frame texture the rule is off; the fixed frame is the class's.
  TestEnemy* plain = WithActor("plain");
  Info(plain)->matchTextureToHitpoints = 1;
  Fix(plain);
  EXPECT_EQ(plain->m_boMatchTextureToHealth, 0);
}

TEST_F(PlatformEnemyBase, AnEnabledHitNodeHitsThePlayerEveryFrameInReach) {
  Place(player, 40.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  _TBActorNodeInstance node;
  memset(&node, 0, sizeof node);
  node.nodeToLocalWorld[3][0] = 20.0f;  // no actor instance: the node's point is taken as it stands
  e->SetupHitNode(1, &node, 25.0f, 2, 100);
  EXPECT_EQ(e->m_pxHitNode.m_eHitType, EPSEHIT_TYPE_ENEMY_MELEE);
  g_scriptCallLog.Clear();
  for (int i = 0; i < 3; ++i) e->Update();
  EXPECT_EQ(Count("CPropMainCharacter::Hit"), 3);
  EXPECT_TRUE(e->m_pxHitNode.m_boContact);
  EXPECT_EQ(g_scriptCallLog.calls.back(),
            gametest::F("CPropMainCharacter::Hit(%08X, 11, %08X, 100 -0 -0, impact, 2)", gametest::N("player"),
                        gametest::N("grunt")))
      << "pushed from the enemy towards and past the player";
  // Out of reach, or switched off: no hit and no contact.
  Place(player, 60.0f, 0.0f, 0.0f);
  g_scriptCallLog.Clear();
  e->Update();
  EXPECT_EQ(Count("CPropMainCharacter::Hit"), 0);
  EXPECT_FALSE(e->m_pxHitNode.m_boContact);
  Place(player, 40.0f, 0.0f, 0.0f);
  e->SetupHitNode(0, nullptr, 0.0f, 0, 0);
  EXPECT_EQ(e->m_pxHitNode.m_pxNode, &node) << "disabling leaves the node";
  e->Update();
  EXPECT_EQ(Count("CPropMainCharacter::Hit"), 0);
}

TEST_F(PlatformEnemyBase, TwoSecondsOfIceCrackAtOneHalfAndAFifthThenThaw) {
  player->m_xControlProfile.m_fIceThawTime = 2.0f;
  CPropBlock* block = Block("ice");
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  e->SetIce();
  ASSERT_EQ(e->m_pxIceBlock, block);
  EXPECT_TRUE(block->nodeFlags.enabled);
  EXPECT_EQ(block->m_pxOwner, e);
  EXPECT_EQ(block->actorResource->textureFixedFrame, 0);
  CFSystem::deltaTSeconds = 0.125f;
  std::vector<short> frames;
  int thawedAt = -1;
  for (int i = 1; i <= 25 && thawedAt < 0; ++i) {
    if (e->UpdateIce()) thawedAt = i;
    frames.push_back(block->actorResource->textureFixedFrame);
  }
  // Steps of 1/8 s: 1.0 left is not yet below 1.0, 0.5 not below 0.5; 0.0 left still counts down,
  // the next frame reports the thaw.
  EXPECT_EQ(frames, (std::vector<short>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(thawedAt, 17);
  EXPECT_LE(e->m_fIceLifetimeSeconds, 0.0f);
}

TEST_F(PlatformEnemyBase, NoFreeBlockMeansNoFreezeAndAnImmediateThaw) {
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  player->m_xControlProfile.m_fIceThawTime = 2.0f;
  e->SetIce();
  EXPECT_EQ(e->m_pxIceBlock, nullptr);
  EXPECT_EQ(e->UpdateIce(), 1);
}

TEST_F(PlatformEnemyBase, ASilentBreakIsSilentWhileAliveAndFullOfEffectWhenDead) {
  player->m_xControlProfile.m_fIceThawTime = 2.0f;
  CPropBlock* block = Block("ice");
  CFWorldNode* shatter = PooledEffect("shatter");
  static_cast<CECBlockObject*>(block->entityClass)->shatterEffect.nodePtr = shatter;
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  bViewInfo.position[2] = -1000.0f;  // the running effect is away from the viewpoint: a start restarts it
  const std::string sound = gametest::F("CFSoundContext::PlaySoundPositional(%08X", bkStringCRC("s_jelly_unfreeze.wav", 0));
  const struct {
    const char* what;
    float health;
    int silent;
    int sounds, effects;
  } rows[] = {
      {"silent while alive", 1.0f, 1, 0, 0},
      {"loud while alive", 1.0f, 0, 1, 1},
      {"silent when dead: the sound and the break twice", 0.0f, 1, 1, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    e->m_fHealth = r.health;
    static_cast<gametest::RecordingEffect*>(shatter)->SetRunning(false);
    e->SetIce();
    ASSERT_EQ(e->m_pxIceBlock, block);
    g_scriptCallLog.Clear();
    e->ClearIce(r.silent);
    EXPECT_EQ(Count(sound), r.sounds);
    // Each start places the effect at the enemy (a second start restarts the running one).
    EXPECT_EQ(Count(gametest::F("Teleport(%08X, 0 0 0)", gametest::N("shatter"))), r.effects);
    EXPECT_EQ(e->m_pxIceBlock, nullptr);
    EXPECT_FALSE(block->nodeFlags.enabled) << "given back";
  }
}

TEST_F(PlatformEnemyBase, TheRecordKeepsHealthAndADefeatedEnemySavedEnabledReloadsDisabledAndHidden) {
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  e->m_fHealth = 2.5f;
  e->m_boDefeated = 1;
  const std::vector<char> record = Record(e);
  TestEnemy* back = Enemy("again");
  Fix(back);
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_fHealth, 2.5f);
  EXPECT_TRUE(back->m_boDefeated);
  EXPECT_FALSE(back->nodeFlags.enabled);
  EXPECT_FALSE(back->nodeFlags.visible);
  EXPECT_EQ(Record(back).size(), record.size());
  // Saved while disabled: read back as it stands.
  TestEnemy* gone = Enemy("gone");
  Fix(gone);
  gone->m_boDefeated = 1;
  gone->EnableNode(0);
  const std::vector<char> disabled = Record(gone);
  TestEnemy* third = Enemy("third");
  Fix(third);
  ASSERT_EQ(ReadRecord(third, disabled), 1);
  EXPECT_TRUE(third->nodeFlags.visible) << "only an enemy saved enabled is hidden";
}

}  // namespace
