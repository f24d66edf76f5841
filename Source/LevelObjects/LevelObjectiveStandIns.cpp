// STAND-IN (see the header): the objective nodes register with the game's progress.
#include "LevelObjectiveStandIns.h"

#include "Game/CGlobalData.h"

const _TFELevelObjectivePSD* LevelObjectiveSettings(const CFWorldNode* node) {
  const CFEntityClass* c = node ? node->entityClass : nullptr;
  if (!c) return nullptr;
  if (const CECGameObject* gameObject = dynamic_cast<const CECGameObject*>(c)) return &gameObject->levelObjectivePSD;
  const CECLevelObjectiveClassStandIn* standIn = dynamic_cast<const CECLevelObjectiveClassStandIn*>(c);
  return standIn ? &standIn->levelObjectivePSD : nullptr;
}

void StandInRegisterObjective(CPropLevelObjectivePickup* node) {
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(node);
}

void StandInRegisterObjective(CRefPointObjectiveSpritePickup* node) {
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(node);
}
