// STAND-IN until the turret's entity class is generated: the turret's settings that the turret reads,
// on the destructible prop's generated class with the turret's id. Replaced by the generated turret class.
#pragma once
#include "qexp_PropDestructableObject.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_TURRET 267

/// The turret's settings (after the destructible prop's).
class CECTurret : public CIECPropDestructableObject {
 public:
  CECTurret() { classEnum = GAME_ENTITYCLASS_TURRET; }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == EFENTITYCLASSID_PROP_DESTRUCTABLE_OBJECT || CIECPropDestructableObject::HasParentClass(classId);
  }
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override {
    CIECPropDestructableObject::PostLoadFixup(worldPtr, passNumber);
    if (passNumber != 0) return;
    fFixupNodeRef(worldPtr, target);
    fFixupNodeRef(worldPtr, base);
  }
  TFWorldNodeRef target = {}, base = {};
  int projectile = 0;
  char openFacingTarget = 0;
  float rotationSpeed = 0.025f;
  char handleOwnActivation = 0;
  float activationRadius = 5000.0f;
  float minReactivationTime = 2.0f, maxReactivationTime = 5.0f;
  unsigned char minShots = 2, maxShots = 4;
  CFActionListEntry* destroyedActions = nullptr;
  float vulnerableTime = 3.0f;
};
