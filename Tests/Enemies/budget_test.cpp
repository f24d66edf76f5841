// The attack budget: the list sorted nearest first shares ten points down the list; what each enemy is
// told, and when the list is (not) recalculated.
#include "enemy_support.h"

using namespace enemytest;

namespace {

struct Listed {
  float x;
  int cost;
};

class AttackBudget : public EnemyTest {
 protected:
  /// Enemies at the given distances along x from the player at the origin, fixed up and listed in
  /// order with their costs.
  std::vector<TestEnemy*> ListEnemies(std::initializer_list<Listed> rows) {
    Place(player, 0.0f, 0.0f, 0.0f);
    std::vector<TestEnemy*> out;
    int i = 0;
    for (const Listed& r : rows) {
      const std::string name = "enemy" + std::to_string(i++);
      TestEnemy* e = Enemy(name.c_str(), r.x, 0.0f);
      Info(e)->priorityPoints = (unsigned char)r.cost;
      Fix(e);
      List()->RegisterEnemy(e, r.cost);
      e->m_boInList = 1;
      out.push_back(e);
    }
    return out;
  }
  /// The statuses in list order, with the enemy's index.
  std::vector<std::pair<int, EEnemyAttackStatus>> Statuses(const std::vector<TestEnemy*>& enemies) {
    std::vector<std::pair<int, EEnemyAttackStatus>> out;
    Util_CList& l = List()->m_pxPriorityList;
    for (Util_CListEntry* e = l.GetFirst(); e && e != &l.m_head; e = e->m_next) {
      CPriorityListEntry* entry = static_cast<CPriorityListEntry*>(e);
      int index = -1;
      for (size_t i = 0; i < enemies.size(); ++i)
        if (enemies[i] == entry->m_pxEnemy) index = (int)i;
      out.push_back({index, entry->m_eStatus});
    }
    return out;
  }
  static void ApplyAll(const std::vector<TestEnemy*>& enemies) {
    for (TestEnemy* e : enemies) e->m_xStateSystem.CheckForStateChange();
  }
};

constexpr EEnemyAttackStatus A = EENEMY_ATTACK_STATUS_ATTACK, R = EENEMY_ATTACK_STATUS_RETREAT;

TEST_F(AttackBudget, TheWorkedExampleAttacksRetreatsAttacksThenSwapsWhenTheSecondComesNearer) {
  std::vector<TestEnemy*> e = ListEnemies({{300.0f, 3}, {100.0f, 6}, {200.0f, 5}});
  List()->Update();
  ApplyAll(e);
  using S = std::vector<std::pair<int, EEnemyAttackStatus>>;
  EXPECT_EQ(Statuses(e), (S{{1, A}, {2, R}, {0, A}})) << "nearest first: 6 of 10, 5 does not fit in 4, 3 does";
  EXPECT_EQ(List()->m_nNoofAttackingEnemies, 2);
  EXPECT_EQ(StateName(e[1]), "Attack");
  EXPECT_EQ(StateName(e[2]), "Retreat");
  EXPECT_EQ(StateName(e[0]), "Attack");
  // The second walks nearer than the first: within a second the list swaps them.
  Place(e[2], 50.0f, 0.0f, 0.0f);
  for (int i = 0; i < 30; ++i) List()->Update();
  EXPECT_EQ(Statuses(e), (S{{1, A}, {2, R}, {0, A}})) << "half a second: not yet recalculated";
  for (int i = 0; i < 31; ++i) List()->Update();
  ApplyAll(e);
  EXPECT_EQ(Statuses(e), (S{{2, A}, {1, R}, {0, A}}));
  EXPECT_EQ(StateName(e[2]), "Attack");
  EXPECT_EQ(StateName(e[1]), "Retreat");
}

TEST_F(AttackBudget, ShareOutsByCostAndCount) {
  const struct {
    const char* what;
    std::initializer_list<Listed> rows;
    std::vector<EEnemyAttackStatus> statuses;  // in list order (nearest first)
    int left;
  } rows[] = {
      {"a single enemy of cost 10 attacks", {{100.0f, 10}}, {A}, 0},
      {"a single enemy of cost 11 always retreats", {{100.0f, 11}}, {R}, 10},
      {"two of cost 5 attack, a third of any cost retreats", {{100.0f, 5}, {200.0f, 5}, {300.0f, 1}}, {A, A, R}, 0},
      {"the walk goes on past one that does not fit", {{100.0f, 8}, {200.0f, 3}, {300.0f, 2}}, {A, R, A}, 0},
      {"two at one distance: the sort takes each from the back in turn", {{100.0f, 6}, {100.0f, 5}}, {A, R}, 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<TestEnemy*> e = ListEnemies(r.rows);
    List()->RecalculateDistances();
    EXPECT_EQ(List()->RecalculateList(), r.left);
    std::vector<EEnemyAttackStatus> got;
    for (const auto& s : Statuses(e)) got.push_back(s.second);
    EXPECT_EQ(got, r.statuses);
    for (TestEnemy* x : e) EXPECT_EQ(List()->RemoveEnemy(x), 1);
    EXPECT_EQ(List()->m_nNoofEnemiesInList, 0);
  }
  EXPECT_EQ(List()->RemoveEnemy(nullptr), 0) << "an enemy not listed: nothing changes";
}

TEST_F(AttackBudget, ADrivingLevelFreezesTheListAndARejoiningEnemyGetsAFreshDecision) {
  std::vector<TestEnemy*> e = ListEnemies({{100.0f, 5}});
  level->m_eGameType = EPSEGAMETYPE_DRIVING;
  level->m_pxAIManager->Update();
  EXPECT_EQ(Statuses(e)[0].second, EENEMY_ATTACK_STATUS_INIT) << "not updated in a driving level";
  level->m_eGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  level->m_pxAIManager->Update();
  ApplyAll(e);
  EXPECT_EQ(Statuses(e)[0].second, A);
  EXPECT_EQ(StateName(e[0]), "Attack");
  // Back to the patrol (leaving the list), then listed again: told to attack again though its
  // status was already ATTACK.
  e[0]->ReturnToPatrolling();
  ApplyAll(e);
  EXPECT_EQ(StateName(e[0]), "Idle");
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 0);
  List()->RegisterEnemy(e[0], 5);
  level->m_pxAIManager->Update();
  ApplyAll(e);
  EXPECT_EQ(StateName(e[0]), "Attack");
}

}  // namespace

namespace {

TEST_F(AttackBudget, AnEnemyDeletedWhileListedLeavesNoEntryBehind) {
  std::vector<TestEnemy*> e = ListEnemies({{100.0f, 5}, {200.0f, 5}});
  delete e[0];
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 1);
  List()->Update();  // the distances of the entries left only
  EXPECT_EQ(List()->m_nNoofAttackingEnemies, 1);
}

}  // namespace
