// The game classes the script actions and conditions reach, gathered for them, and how an action finds
// a node's class: a node's class is its C++ class (checked with dynamic_cast); where the class id is
// known its entity class is asked too. Also the effect flags the effect actions read.
#pragma once
#include <initializer_list>

#include "CConversation.h"
#include "CHomerBouncy.h"
#include "CHomerLinear.h"
#include "Enemies/CPropArmouredEnemy.h"
#include "Enemies/CPropTetheredEnemy.h"
#include "GameNode.h"
#include "GameSectorNodes.h"
#include "Effects/CLightningSkyEffect.h"
#include "LevelObjects/CPropCannon.h"
#include "LevelObjects/CPropDestructionObject.h"
#include "LevelObjects/CPropHazard.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "LevelObjects/LevelObjectiveSettings.h"
#include "Props/CPropCharacter.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CFActorResource;
class CSplineManager;

/// The node as that game class; null for null or a node of another class.
template <class T>
T* GameNodeCast(CFWorldNode* node) {
  return node ? dynamic_cast<T*>(node) : nullptr;
}
/// The same, and only when the node has an entity class (of the id or derived from it, when one is
/// given).
template <class T>
T* GameNodeOfClass(CFWorldNode* node, int classId = -1) {
  T* object = node && node->entityClass ? dynamic_cast<T*>(node) : nullptr;
  if (object && classId >= 0 && node->entityClass->classEnum != classId &&
      !node->entityClass->HasParentClass((EFEntityClassId)classId))
    return nullptr;
  return object;
}

// --- Effects ----------------------------------------------------------------------------------------

/// The effect flags, the first the most significant bit.
#define GAME_EFFECTFLAG_NEVERENDING 0x80000000u
#define GAME_EFFECTFLAG_RESTART 0x02000000u

