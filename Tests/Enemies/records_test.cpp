// The enemies' snapshot records: written and read back the same, a restore puts a patrolling enemy
// back into its first state out of the attack list, and records cut short are refused with a log.
#include "enemy_support.h"

using namespace enemytest;

namespace {

class EnemyRecords : public EnemyTest {};

TEST_F(EnemyRecords, ARecordReadsBackTheSameAndARestoreStartsTheEnemyAfresh) {
  TestEnemy* e = Enemy("grunt");
  Info(e)->hitpoints = 3;
  Fix(e);
  e->m_fHealth = 2.0f;
  const std::vector<char> record = Record(e);
  // The defeated flag, the graphic record, the enabled flag and the health.
  ASSERT_GE(record.size(), 12u);
  TestEnemy* back = Enemy("back");
  Info(back)->hitpoints = 3;
  Fix(back);
  back->ChangeToAttack(1);
  back->m_xStateSystem.CheckForStateChange();
  List()->RegisterEnemy(back, 2);
  back->m_boInList = 1;
  back->m_boReadyForExplode = 1;
  CPropPatrollingEnemy::m_snEnemiesKilledThisWave = 4;
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_fHealth, 2.0f);
  EXPECT_EQ(Record(back), record);
  EXPECT_FALSE(back->m_boInList);
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 0);
  EXPECT_FALSE(back->m_boReadyForExplode);
  EXPECT_FALSE(back->m_boAttacking);
  EXPECT_EQ(CPropPatrollingEnemy::m_snEnemiesKilledThisWave, 0);
  back->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(StateName(back), "Idle") << "back to its patrol";
}

TEST_F(EnemyRecords, RecordsCutShortAreRefusedWithALogAndChangeNothing) {
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  e->m_fHealth = 0.5f;
  e->m_boDefeated = 1;
  const std::vector<char> record = Record(e);
  TestEnemy* reader = Enemy("reader");
  Info(reader)->hitpoints = 3;
  Fix(reader);
  for (size_t n = 0; n < record.size(); ++n) {
    std::vector<char> cut(record.begin(), record.begin() + (long)n);
    testing::internal::CaptureStderr();
    const int result = ReadRecord(reader, cut);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0) << "cut at " << n;
    EXPECT_NE(log.find("cut short"), std::string::npos) << "cut at " << n << ": " << log;
    EXPECT_EQ(reader->m_fHealth, 3.0f) << "cut at " << n;
    EXPECT_FALSE(reader->m_boDefeated) << "cut at " << n;
    EXPECT_EQ(StateName(reader), "Idle") << "cut at " << n;
    EXPECT_TRUE(reader->nodeFlags.enabled) << "cut at " << n;
  }
}

}  // namespace
