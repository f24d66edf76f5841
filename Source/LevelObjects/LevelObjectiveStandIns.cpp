// STAND-IN (see the header): the objective nodes register with the game's progress.
#include "LevelObjectiveStandIns.h"

#include "Game/CGlobalData.h"

void StandInRegisterObjective(CPropLevelObjectivePickup* node) {
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(node);
}

void StandInRegisterObjective(CRefPointObjectiveSpritePickup* node) {
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(node);
}
