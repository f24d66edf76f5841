// The two objective pickups (see their headers).
#include "CPropLevelObjectivePickup.h"
#include "CRefPointObjectiveSpritePickup.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjectiveSettings.h"
#include "bKernel/debug.h"

template <class TNode>
static void CompleteObjective(TNode* node) {
  const _TFELevelObjectivePSD* objective = LevelObjectiveSettings(node);
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (objective && objective->nodeIsLevelObjective && progress)
    progress->SetObjectiveCompleted(objective->levelObjectiveGroupID, node->m_nObjectiveID);
}

void CPropLevelObjectivePickup::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPickup::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fLastFixupPassNumber)
    if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(this);
}

void CPropLevelObjectivePickup::CollectPickup() {
  CPropPickup::CollectPickup();
  CompleteObjective(this);
}

int CPropLevelObjectivePickup::UserFunction1(void* i_pParms) {
  CPropPickup::UserFunction1(i_pParms);
  if (g_ppSaveDataPos && nextTransform) UtilWriteShortVector(g_ppSaveDataPos, nextTransform->position, false);
  return 0;
}

int CPropLevelObjectivePickup::UserFunction2(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // The whole record (the pickup's 8 bytes, then the position's 8) is checked before the pickup's part
  // is applied, so that a record cut short at the position leaves the pickup as it was. One cut short
  // sooner is refused by the pickup's own reader.
  if (UtilSaveDataFits(c, 8, true) && !UtilSaveDataFits(c, 16, true)) {
    bkPrintf("CPropLevelObjectivePickup::UserFunction2: the snapshot record of node %08x is cut short at its position; "
             "it is not read\n",
             crc);
    return 0;
  }
  if (!CPropPickup::UserFunction2(i_pParms)) return 0;
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  UtilReadShortVector(c, p, false);
  if (nextTransform) {
    for (int k = 0; k < 3; ++k) nextTransform->position[k] = p[k];
    nextTransform->flags.dirtyTransform = 1;
  }
  return 1;
}

void CRefPointObjectiveSpritePickup::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CRefPointSpritePickup::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fLastFixupPassNumber)
    if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(this);
}

void CRefPointObjectiveSpritePickup::CollectPickup() {
  // The core's collection alone: an objective sprite makes no collected sound.
  CPickup::CollectPickup();
  CompleteObjective(this);
}
