/*
 * Creates the attack priority list along with the manager and passes the level's update on to it
 * when the current level has a platform game type. The enemy register is filled by the two
 * RegisterEnemy overloads and emptied in the destructor.
 */
#include "CAIManager.h"

#include "CEnemyAttackPriorityList.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"

CAIManager::CAIManager()
    : m_pxPriorityList(new ("File", 0, 0x1001) CEnemyAttackPriorityList()), m_pxAttachment(nullptr) {}

CAIManager::~CAIManager() {
  delete m_pxPriorityList;
  m_xAIEnemyList.Clear(1);
}

void CAIManager::RegisterEnemy(CPropPlatformEnemy* pxEnemy) {
  CAIEnemyListEntry* entry = new ("File", 0, 0x1001) CAIEnemyListEntry();
  // Just the pointer that fits m_eAIType is set; the other stays null, so readers must check the
  // type first.
  entry->m_pxPlatformEnemy = pxEnemy;
  entry->m_eAIType = EAITYPE_PLATFORM_ENEMY;
  m_xAIEnemyList.AddEntry(entry, 1);
}

void CAIManager::RegisterEnemy(CPropFlyingEnemy* pxEnemy) {
  CAIEnemyListEntry* entry = new ("File", 0, 0x1001) CAIEnemyListEntry();
  entry->m_pxFlyingEnemy = pxEnemy;
  entry->m_eAIType = EAITYPE_FLYING_ENEMY;
  m_xAIEnemyList.AddEntry(entry, 1);
}

void CAIManager::Update() {
  g_levelServiceTrace.Add("AI");
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return;
  if (level->m_eGameType == EPSEGAMETYPE_PLATFORM || level->m_eGameType == EPSEGAMETYPE_2_5D_PLATFORM)
    m_pxPriorityList->Update();
}
