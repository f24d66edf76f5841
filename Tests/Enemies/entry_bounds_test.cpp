// How a patrolling enemy enters the level (by its entry animation, or running to the nearest zone of
// its bounding mesh), and the bounding mesh: pushed back onto it, no attack while the player is off it,
// and giving up an attack once the player has been off it for half a second.
#include "enemy_support.h"

using namespace enemytest;

namespace {

class EntryAndBounds : public EnemyTest {
 protected:
  static void Apply(CPropPatrollingEnemy* e) { e->m_xStateSystem.CheckForStateChange(); }
};

TEST_F(EntryAndBounds, AnEntryAnimationHoldsTheEnemyLockedUntilItEnds) {
  TestEnemy* e = Enemy("diver");
  Info(e)->entryType = EPSEENEMY_ENTRY_TYPE_ANIM;
  Info(e)->entryAnim.attributeCRC = 0xD1FEu;
  Fix(e);
  EXPECT_EQ(StateName(e), "Entry");
  EXPECT_TRUE(e->m_xStateSystem.m_boLockState);
  EXPECT_EQ(e->anims.back(), 0xD1FEu) << "played once";
  EXPECT_EQ(e->loops.back(), EFANIMLOOPSTYLE_NONE);
  EXPECT_EQ(e->ChangeToRetreat(), 0) << "locked";
  Step(e);  // no actor plays it: it has ended
  Apply(e);
  EXPECT_EQ(StateName(e), "Idle");
  EXPECT_FALSE(e->m_xStateSystem.m_boLockState);
}

TEST_F(EntryAndBounds, AnEnemyOffItsMeshRunsToTheNearestZoneThenPatrolsInsideIt) {
  CNavMeshBase* mesh = Mesh("yard", 0.0f, 0.0f, 400.0f, 200.0f);
  TestEnemy* e = Enemy("dropper", 200.0f, 100.0f);
  Info(e)->entryType = EPSEENEMY_ENTRY_TYPE_FIND_NEAREST_NAV_ZONE;
  Info(e)->boundingAreaNavmesh.nodeCrc = mesh->crc;
  Info(e)->attackVelocity = 10.0f;
  Fix(e);
  ASSERT_EQ(StateName(e), "Entry");
  EXPECT_FALSE(e->m_xBoundingMesh.m_boActive) << "off while it runs in";
  // The zone's point: the middle of its x and of its z.
  EXPECT_EQ(e->m_xStates.xEntry.m_vTargetPos[0], 200.0f);
  EXPECT_EQ(e->m_xStates.xEntry.m_vTargetPos[2], 100.0f);
  Place(e, 200.0f, 0.0f, 700.0f);  // dropped in off the mesh
  int frames = 0;
  while (StateName(e) == "Entry" && frames < 200) Step(e), ++frames;
  EXPECT_EQ(StateName(e), "Idle");
  EXPECT_LT(e->transform->position[2], 160.0f) << "within 50 of the point";
  EXPECT_TRUE(e->m_xBoundingMesh.m_boActive);
  EXPECT_FALSE(e->m_boRunning);
}

TEST_F(EntryAndBounds, TheMeshPushesTheEnemyBackAndAPlayerOffItIsLeftAlone) {
  CNavMeshBase* mesh = Mesh("yard", 0.0f, 0.0f, 400.0f, 400.0f);
  TestEnemy* e = Enemy("guard", 200.0f, 200.0f);
  Info(e)->boundingAreaNavmesh.nodeCrc = mesh->crc;
  Info(e)->priorityPoints = 0;
  Fix(e);
  ASSERT_TRUE(e->m_xBoundingMesh.m_boActive);
  // Heading out over the +x side: the look-ahead finds it outside, the push sends it back.
  Place(e, 398.0f, 0.0f, 200.0f);
  e->movingTransform->velocityPer60th[0] = 6.0f;
  mesh->Update();
  EXPECT_EQ(e->UpdateBoundingMesh(), 0);
  EXPECT_EQ(e->movingTransform->velocityPer60th[0], -5.0f);
  EXPECT_EQ(e->movingTransform->velocityPer60th[2], 0.0f) << "a component within range is not written";
  // The player in range but off the mesh: no attack, and the time off it counts.
  Place(e, 200.0f, 0.0f, 200.0f);
  e->movingTransform->velocityPer60th[0] = 0.0f;
  Place(player, 200.0f, 0.0f, 500.0f);
  mesh->Update();
  EXPECT_FALSE(mesh->m_boPlayerInBounds);
  EXPECT_EQ(e->ChangeToAttack(0), 0);
  EXPECT_EQ(e->ChangeToAttack(1), 1) << "forced";
  Apply(e);
  ASSERT_EQ(StateName(e), "Attack");
  CFSystem::deltaTSeconds = 0.125f;
  int gaveUp = -1;
  for (int f = 1; f <= 10 && gaveUp < 0; ++f) {
    mesh->Update();
    e->Update();
    e->PostUpdate();
    if (StateName(e) != "Attack") gaveUp = f;
  }
  // The bounding area counts after the state has run: the state sees 0.625 s on the sixth frame.
  EXPECT_EQ(gaveUp, 6) << "off the mesh for more than half a second";
  EXPECT_EQ(StateName(e), "Idle");
}

}  // namespace
