// A pad on a driving track: the player's car driving over it gets a speed boost, and the pad rests for
// three seconds before it boosts again.
#pragma once
#include "CPropGameObject.h"
#include "qexp_DrivingSpeedupPad.h"

/// Seconds a pad rests after a boost.
#define SPEEDUP_PAD_DISABLE_TIME 3.0f

class CPropDrivingSpeedupPad : public CPropGameObject {
 public:
  /// First pass: the boost from the entity class; every later pass: the pad's collision groups.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The game object's frame; a resting pad counts its time down.
  void Update() override;
  /// A driving player boosted, unless the pad rests; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_SPEEDUP_PAD; }

  float m_fAccelerateFactor = 0.0f;
  float m_fMaxVelocityFactor = 0.0f;
  float m_fDuration = 0.0f;
  float m_fDisableTimer = 0.0f;
};

CFWorldNode* NodeFactory_CPropDrivingSpeedupPad();
