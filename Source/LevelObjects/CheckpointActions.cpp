// The checkpoint family's script action "CheckpointLevel": the checkpoint becomes current and the level
// is saved, without the latch or the checkpoint's actions that walking into it gives.
#include "CCheckpointManager.h"
#include "CTriggerBoxCheckpoint.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "qexp_CheckpointLevel.h"

void CheckpointLevel(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFCheckpointLevel*>(parms)->checkpoint.Node();
  CTriggerBoxCheckpoint* checkpoint = node ? dynamic_cast<CTriggerBoxCheckpoint*>(node) : nullptr;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!checkpoint || !level || !level->m_pxCheckpointManager) return;
  level->m_pxCheckpointManager->SetActiveCheckpoint(checkpoint, 0);
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->SaveLevelStatus(checkpoint->IsPrimary());
}
