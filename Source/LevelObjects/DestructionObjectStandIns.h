// STAND-IN until the reactive and destruction objects land: the destruction object as a turret uses it
// (its reactive flags boActive and m_boDestroyed, a hit that is noted in g_scriptCallLog and taken, the
// Destroyed step the real one calls once its destruction event has run, an empty record), and the
// turret's entity class with the settings the turret reads, on the destructible prop's stand-in class.
// Replaced by the reactive and destruction objects and the generated turret class.
#pragma once
#include "Game/ScriptTargetStandIns.h"
#include "Props/CPropGameObject.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_REACTIVE_OBJECT 240
#define GAME_ENTITYCLASS_TURRET 267

/// The reactive object's flags that others read (the first the most significant bit).
union TReactiveObjectFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 30;
    unsigned int m_boDestroyed : 1;
    unsigned int boActive : 1;  // 0x80000000
  };
};

class CPropDestructionObject : public CPropGameObject {
 public:
  CPropDestructionObject() { m_xReactiveFlags.unAllFlags = 0x80000000u; }
  int Hit(EPSEHitType hitType, CPropBase*, float*, float*, float damage) override {
    g_scriptCallLog.Add("CPropReactiveObject::Hit(%08X, %d, %g)", ScriptLogNode(this), (int)hitType, damage);
    return 1;
  }
  /// Called once the destruction event has run.
  virtual void Destroyed() {}
  TReactiveObjectFlags m_xReactiveFlags;
};

/// The turret's settings (after the destructible prop's).
class CECTurret : public CECGameClassStandIn {
 public:
  CECTurret()
      : CECGameClassStandIn({GAME_ENTITYCLASS_TURRET, EFENTITYCLASSID_PROP_DESTRUCTABLE_OBJECT,
                             GAME_ENTITYCLASS_REACTIVE_OBJECT, 333}) {}
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override {
    CECGameClassStandIn::PostLoadFixup(worldPtr, passNumber);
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
