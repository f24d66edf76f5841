// The level-objective attributes of a node's entity class: those of a game object's class (which a
// prop pickup's class also is) and of the objective sprite pickup's class.
#pragma once
#include "frRuntime/CFWorldNode.h"
#include "qexp_GameObject.h"
#include "qexp_ObjectiveSpritePickup.h"

/// The attributes of the node's class; null without a class that has them.
inline const _TFELevelObjectivePSD* LevelObjectiveSettings(const CFWorldNode* node) {
  if (!node || !node->entityClass) return nullptr;
  if (const auto* c = dynamic_cast<const CECObjectiveSpritePickup*>(node->entityClass)) return &c->levelObjectivePSD;
  if (const auto* c = dynamic_cast<const CECGameObject*>(node->entityClass)) return &c->levelObjectivePSD;
  return nullptr;
}
