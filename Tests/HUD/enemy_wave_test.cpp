// The enemy wave action: the wave's counters start, and the wave's HUD set counts from 0 to the wave's
// size and shows at its visible alpha at once.
#include "Enemies/CPropPatrollingEnemy.h"
#include "hud_support.h"
#include "qexp_SetupEnemyWave.h"
#include "qexp_VariableOverlaySet.h"

namespace {

using namespace hudtest;

class EnemyWave : public HudTest {};

TEST_F(EnemyWave, TheWaveActionStartsTheCountersAndTheRangeOfTheWavesSet) {
  CECVariableOverlaySet* c;
  COverlayVariableSet* set = NewSet("wave", EPSEGAME_VARIABLE_LEVEL_8_ENEMY_WAVE, &c);
  c->visibleAlpha = 0.5f;
  Fixup(set);
  ASSERT_NE(set->rootOverlay, nullptr);
  CPropPatrollingEnemy::m_snEnemiesKilledThisWave = 3;
  CFSetupEnemyWave block;
  block.numEnemies = 6;
  SetupEnemyWave(&block);
  EXPECT_EQ(CPropPatrollingEnemy::m_snEnemiesThisWave, 6);
  EXPECT_EQ(CPropPatrollingEnemy::m_snEnemiesKilledThisWave, 0);
  EXPECT_EQ(set->m_xVarPointer.m_uMin.m_int, 0);
  EXPECT_EQ(set->m_xVarPointer.m_uMax.m_int, 6);
  set->rootOverlay->Update();
  EXPECT_FLOAT_EQ(set->rootOverlay->properties[EFOVERLAYPROPERTY_A].value, 63.0f / 127.0f) << "0.5 of 127, at once";
  // Without the wave's set the counters still start.
  manager->UnRegisterOverlay(set);
  block.numEnemies = 2;
  SetupEnemyWave(&block);
  EXPECT_EQ(CPropPatrollingEnemy::m_snEnemiesThisWave, 2);
  CPropPatrollingEnemy::m_snEnemiesThisWave = 0;
}

}  // namespace
