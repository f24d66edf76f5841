// STAND-INS until the pickups land: the two pickup classes that can stand for a level objective (the
// prop objective pickup and the objective sprite pickup; the third, the game object, is the real
// CPropGameObject), with the fields the game progress reads, and the level-objective attributes of the
// two pickups' entity classes (whether the node is an objective, and its group); the game object's
// class is the generated CECGameObject. In the last fix-up pass each registers with the game progress,
// as the real classes do. Replaced by the generated entity classes and the classes' own files.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/GameSectorStandIns.h"
#include "Props/CPropGameObject.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_GameObject.h"

#define GAME_ENTITYCLASS_OBJECTIVE_SPRITE_PICKUP 340
#define GAME_ENTITYCLASS_PROP_LEVEL_OBJECTIVE_PICKUP 341
#define GAME_ENTITYCLASS_PROP_PICKUP_BASE 117

/// An entity class with the level-objective attributes, of the given id and its parents' ids.
class CECLevelObjectiveClassStandIn : public CFEntityClass {
 public:
  CECLevelObjectiveClassStandIn(int classId, int parent1, int parent2, char isObjective)
      : m_anParents{parent1, parent2} {
    classEnum = (short)classId;
    levelObjectivePSD.nodeIsLevelObjective = isObjective;
    levelObjectivePSD.levelObjectiveGroupID = EPSELEVEL_OBJECTIVE_GROUP_TYPE_LEVEL1_ENGINE_PARTS;
  }
  int HasParentClass(EFEntityClassId classId) const override {
    if ((int)classId == classEnum || (int)classId == m_anParents[0] || (int)classId == m_anParents[1]) return 1;
    return CFEntityClass::HasParentClass(classId);
  }
  _TFELevelObjectivePSD levelObjectivePSD;
  int m_anParents[2];
};

/// "Prop Level Objective Pickup": a prop pickup (a game object) that is an objective by default.
class CECPropLevelObjectivePickup : public CECLevelObjectiveClassStandIn {
 public:
  CECPropLevelObjectivePickup()
      : CECLevelObjectiveClassStandIn(GAME_ENTITYCLASS_PROP_LEVEL_OBJECTIVE_PICKUP, GAME_ENTITYCLASS_PROP_PICKUP_BASE,
                                      EFENTITYCLASSID_GAME_OBJECT, 1) {}
};
/// "Objective Sprite Pickup".
class CECObjectiveSpritePickup : public CECLevelObjectiveClassStandIn {
 public:
  CECObjectiveSpritePickup() : CECLevelObjectiveClassStandIn(GAME_ENTITYCLASS_OBJECTIVE_SPRITE_PICKUP, -1, -1, 0) {}
};

/// The level-objective attributes of a node's entity class; null without a class that has them.
inline const _TFELevelObjectivePSD* LevelObjectiveSettings(const CFWorldNode* node) {
  if (!node || !node->entityClass) return nullptr;
  if (const auto* c = dynamic_cast<const CECLevelObjectiveClassStandIn*>(node->entityClass)) return &c->levelObjectivePSD;
  if (const auto* c = dynamic_cast<const CECGameObject*>(node->entityClass)) return &c->levelObjectivePSD;
  return nullptr;
}

class CPropLevelObjectivePickup;
class CRefPointObjectiveSpritePickup;
/// Registers the node's objective with the game's progress, when there is one.
void StandInRegisterObjective(CPropLevelObjectivePickup* node);
void StandInRegisterObjective(CRefPointObjectiveSpritePickup* node);

/// The prop objective pickup: the pickup record first, its prop second.
class CPropLevelObjectivePickup : public CPickup, public TGameNodeStandIn<CPropGameObject> {
 public:
  CPropLevelObjectivePickup() : TGameNodeStandIn<CPropGameObject>("CPropLevelObjectivePickup", kGameFamilyProp) {}
  ~CPropLevelObjectivePickup() override {}
  /// The prop's fix-up; in the last pass the pickup registers its objective.
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    CPropBase::PostLoadFixup(world, passNumber);
    if (passNumber == fLastFixupPassNumber) StandInRegisterObjective(this);
  }
};

/// The objective sprite pickup: the pickup record first, its reference point second.
class CRefPointObjectiveSpritePickup : public CPickup, public TGameNodeStandIn<CFWorldNodeRefPoint> {
 public:
  CRefPointObjectiveSpritePickup()
      : TGameNodeStandIn<CFWorldNodeRefPoint>("CRefPointObjectiveSpritePickup", kGameFamilyRefPoint) {}
  ~CRefPointObjectiveSpritePickup() override {}
  /// The reference point's fix-up; in the last pass the pickup registers its objective.
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    TGameNodeStandIn<CFWorldNodeRefPoint>::PostLoadFixup(world, passNumber);
    if (passNumber == fLastFixupPassNumber) StandInRegisterObjective(this);
  }
  int m_nObjectiveID = 0;
};
