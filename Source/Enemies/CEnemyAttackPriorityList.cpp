/*
 * Decides which listed enemies may attack at the moment. RegisterEnemy and RemoveEnemy mark the
 * list as changed, and the next Update measures the distances, sorts by them and deals the points
 * out from the front. An enemy hears from the list only when its status differs from the one
 * stored in its entry.
 */
#include "CEnemyAttackPriorityList.h"

#include "CPropPatrollingEnemy.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"

const int ENEMY_ATTACK_BUDGET = 10;
const float ENEMY_ATTACK_LIST_SORT_INTERVAL = 1.0f;

CEnemyAttackPriorityList::CEnemyAttackPriorityList()
    : m_nNoofAttackingEnemies(0), m_nNoofEnemiesInList(0), m_fTimeSinceLastSort(0.0f), m_boUpdateRequired(0) {}

CEnemyAttackPriorityList::~CEnemyAttackPriorityList() { m_pxPriorityList.Clear(1); }

void CEnemyAttackPriorityList::RegisterEnemy(CPropPatrollingEnemy* enemy, int points) {
  m_pxPriorityList.AddEntry(new ("File", 0, 0x1001) CPriorityListEntry(enemy, points), 1);
  m_boUpdateRequired = 1;
  m_nNoofEnemiesInList += 1;
}

int CEnemyAttackPriorityList::RemoveEnemy(CPropPatrollingEnemy* enemy) {
  for (Util_CListEntry* e = m_pxPriorityList.GetFirst(); e && e != &m_pxPriorityList.m_head; e = e->m_next) {
    CPriorityListEntry* entry = static_cast<CPriorityListEntry*>(e);
    if (entry->m_pxEnemy != enemy) continue;
    m_nNoofEnemiesInList -= 1;
    // Unlinked before it is deleted, and the function returns at once because the walk could not
    // read the next link from a deleted entry.
    m_pxPriorityList.SubEntry(entry);
    delete entry;
    m_boUpdateRequired = 1;
    return 1;
  }
  return 0;
}

void CEnemyAttackPriorityList::Update() {
  m_fTimeSinceLastSort += CFSystem::deltaTSeconds;
  if (!m_boUpdateRequired && !(m_fTimeSinceLastSort > ENEMY_ATTACK_LIST_SORT_INTERVAL)) return;
  m_fTimeSinceLastSort = 0.0f;
  // The sort reads the stored distances, so they are refreshed first.
  RecalculateDistances();
  RecalculateList();
}

void CEnemyAttackPriorityList::RecalculateDistances() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // Without a player the entries keep their earlier distances, 0 for new ones, and the sort still
  // runs.
  if (!player || !player->transform) return;
  for (Util_CListEntry* e = m_pxPriorityList.GetFirst(); e && e != &m_pxPriorityList.m_head; e = e->m_next) {
    CPriorityListEntry* entry = static_cast<CPriorityListEntry*>(e);
    if (entry->m_pxEnemy && entry->m_pxEnemy->transform)
      entry->m_fRadiusSqrFromPlayer =
          bmVectorXZSquaredDistance(entry->m_pxEnemy->transform->position, player->transform->position);
  }
}

int CEnemyAttackPriorityList::RecalculateList() {
  m_nNoofAttackingEnemies = 0;
  // Cleared before the enemies are told anything, so a change made to the list during those calls
  // raises the flag again for the next update.
  m_boUpdateRequired = 0;
  const int count = m_pxPriorityList.GetNumEntries();
  if (count == 0) return 0;
  if (count > 1) {
    // An insertion sort taking each entry from the back: after pass k the first k + 1 are in order,
    // and an entry taken later goes before the equal ones already sorted.
    for (int k = 0; k < count; ++k) {
      // Distances 9, 4, 1 become 1, 9, 4, then 1, 4, 9; the last pass finds 9 already in place.
      CPriorityListEntry* last = static_cast<CPriorityListEntry*>(m_pxPriorityList.GetLast());
      Util_CListEntry* at = m_pxPriorityList.GetFirst();
      for (int step = 0; step < k && last->m_fRadiusSqrFromPlayer > static_cast<CPriorityListEntry*>(at)->m_fRadiusSqrFromPlayer;
           ++step)
        at = at->m_next;
      // When the entry is already in its place, at is the entry itself, and it cannot be inserted
      // before itself once unlinked.
      if (at != last) {
        m_pxPriorityList.SubEntry(last);
        m_pxPriorityList.InsertBefore(last, at);
      }
    }
  }
  return DelegatePoints();
}

int CEnemyAttackPriorityList::DelegatePoints() {
  int budget = ENEMY_ATTACK_BUDGET;
  // With costs 6, 5 and 3, nearest first, the first attacks and leaves 4, the second does not fit
  // and retreats, the third attacks and 1 point is returned.
  for (Util_CListEntry* e = m_pxPriorityList.GetFirst(); e && e != &m_pxPriorityList.m_head; e = e->m_next) {
    CPriorityListEntry* entry = static_cast<CPriorityListEntry*>(e);
    EEnemyAttackStatus status = EENEMY_ATTACK_STATUS_RETREAT;
    // The walk goes on past an enemy that does not fit: a farther, cheaper one may still attack.
    if (budget >= entry->m_nPoints) {
      budget -= entry->m_nPoints;
      m_nNoofAttackingEnemies += 1;
      status = EENEMY_ATTACK_STATUS_ATTACK;
    }
    // A new entry holds the INIT status, which equals neither result, so its enemy is told on the
    // first pass whatever the outcome.
    if (status != entry->m_eStatus) {
      entry->m_eStatus = status;
      // The loop reads this entry's next link after the call, so the entry has to stay listed
      // throughout it.
      ChangeToState(entry->m_pxEnemy, status);
    }
  }
  return budget;
}

void CEnemyAttackPriorityList::ChangeToState(CPropPatrollingEnemy* enemy, EEnemyAttackStatus status) {
  if (!enemy) return;
  if (status == EENEMY_ATTACK_STATUS_ATTACK)
    enemy->ChangeToAttack(0);
  else if (status == EENEMY_ATTACK_STATUS_RETREAT)
    enemy->ChangeToRetreat();
}
