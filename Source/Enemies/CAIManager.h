// The level's AI manager: owns the attack priority list, runs it on the platform level types only, and
// keeps a register of every platform and flying enemy of the level.
#pragma once
#include "Game/Util_CList.h"

class CEnemyAttackPriorityList;
class CPropEnemyAttachment;
class CPropFlyingEnemy;
class CPropPlatformEnemy;

enum EAIEnemyTypes {
  EAITYPE_PLATFORM_ENEMY = 0,
  EAITYPE_FLYING_ENEMY = 1,
  EAITYPE_NOOF = 2,
};

class CAIEnemyListEntry : public Util_CListEntry {
 public:
  ~CAIEnemyListEntry() override {}
  CPropPlatformEnemy* m_pxPlatformEnemy = nullptr;
  CPropFlyingEnemy* m_pxFlyingEnemy = nullptr;
  EAIEnemyTypes m_eAIType = EAITYPE_PLATFORM_ENEMY;
};

class CAIManager {
 public:
  CAIManager();
  ~CAIManager();
  void RegisterEnemy(CPropPlatformEnemy* pxEnemy);
  void RegisterEnemy(CPropFlyingEnemy* pxEnemy);
  /// The attack list's update, in platform and 2.5D platform levels only.
  void Update();

  CEnemyAttackPriorityList* m_pxPriorityList;
  CPropEnemyAttachment* m_pxAttachment;
  Util_CList m_xAIEnemyList;
};
