// The attack priority list: every patrolling enemy that has noticed the player, sorted nearest first,
// shares a budget of attack points. Down the list, an enemy whose cost still fits the budget attacks;
// every other one retreats and keeps its distance. The list is re-sorted and the budget re-shared
// every second and whenever an enemy joins or leaves.
#pragma once
#include "Game/Util_CList.h"

class CPropPatrollingEnemy;

/// The attack points shared out at each recalculation.
extern const int ENEMY_ATTACK_BUDGET;
/// Seconds between two recalculations when nothing joins or leaves.
extern const float ENEMY_ATTACK_LIST_SORT_INTERVAL;

enum EEnemyAttackStatus {
  EENEMY_ATTACK_STATUS_ATTACK = 0,
  EENEMY_ATTACK_STATUS_RETREAT = 1,
  EENEMY_ATTACK_STATUS_INIT = 2,
  EENEMY_ATTACK_STATUS_NOOF = 3,
};

class CPriorityListEntry : public Util_CListEntry {
 public:
  CPriorityListEntry(CPropPatrollingEnemy* enemy, int points)
      : m_nPoints(points), m_fRadiusSqrFromPlayer(0.0f), m_pxEnemy(enemy), m_eStatus(EENEMY_ATTACK_STATUS_INIT) {}
  ~CPriorityListEntry() override {}
  int m_nPoints;
  float m_fRadiusSqrFromPlayer;  // horizontal, at the last recalculation
  CPropPatrollingEnemy* m_pxEnemy;
  EEnemyAttackStatus m_eStatus;  // what the list last told the enemy
};

class CEnemyAttackPriorityList {
 public:
  CEnemyAttackPriorityList();
  /// Deletes the entries still listed.
  ~CEnemyAttackPriorityList();
  /// A new entry at the end (no test for an enemy already listed: the enemy keeps its own flag).
  void RegisterEnemy(CPropPatrollingEnemy* enemy, int points);
  /// The enemy's first entry unlinked and deleted; 0 when it is not listed. The enemy is told nothing.
  int RemoveEnemy(CPropPatrollingEnemy* enemy);
  /// Counts the time; recalculates when something joined or left or a second has passed.
  void Update();
  /// Each entry's squared horizontal distance to main character 0.
  void RecalculateDistances();
  /// Sorts nearest first and shares the budget out.
  int RecalculateList();
  /// Shares the budget down the list and tells each enemy whose status changed; the points left.
  int DelegatePoints();
  /// Tells the enemy to attack (not forced) or to retreat.
  void ChangeToState(CPropPatrollingEnemy* enemy, EEnemyAttackStatus status);

  int m_nNoofAttackingEnemies;
  int m_nNoofEnemiesInList;
  float m_fTimeSinceLastSort;
  Util_CList m_pxPriorityList;
  int m_boUpdateRequired;
};
