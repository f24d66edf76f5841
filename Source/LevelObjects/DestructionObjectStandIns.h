// STAND-IN until the reactive and destruction objects land: the destruction object as a turret uses it
// (its reactive flags boActive and m_boDestroyed, a hit that is noted in g_scriptCallLog and taken, the
// Destroyed step the real one calls once its destruction event has run, an empty record). The turret's
// entity class is the generated one. Replaced by the reactive and destruction objects.
#pragma once
#include "Game/ScriptTargetStandIns.h"
#include "Props/CPropGameObject.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_Turret.h"

#define GAME_ENTITYCLASS_REACTIVE_OBJECT 240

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
