// The flying sections' script action: the start of a flying enemy's attack.
#include "CPropFlyingEnemy.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/GameScriptSupport.h"
#include "qexp_TriggerFlyingEnemy.h"

/// Starts the referenced flying enemy, in flying levels only.
void TriggerFlyingEnemy(CFFunctionActionParms* parms) {
  CFTriggerFlyingEnemy* block = static_cast<CFTriggerFlyingEnemy*>(parms);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || level->m_eGameType != EPSEGAMETYPE_FLYING) return;
  if (CPropFlyingEnemy* enemy = dynamic_cast<CPropFlyingEnemy*>(GameLevelLazyNode(block->enemy))) enemy->StartAttack();
}
