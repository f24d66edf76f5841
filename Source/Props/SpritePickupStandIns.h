// STAND-INS until the pickup manager's spawnable pickups land: the sprite pickup's run-time fields the
// scrap-sorting game drives, and spawning a general pickup with a velocity (recorded by the pickup
// manager's stand-in; no sprite is made yet, so none comes back). Replaced by CRefPointSpritePickup
// and CPickupManager.
#pragma once
#include "Game/CGlobalData.h"
#include "Game/LevelManagerStandIns.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CRefPointSpritePickupStandIn : public CFWorldNodeRefPoint {
 public:
  int m_boIgnoreAllCollision = 0;
  int m_bCanPickup = 1;
  int m_bMoving = 0;
  int m_boIgnoreCollisionBounce = 0;
  float m_lifeTime = 0.0f;
  unsigned int m_unCollectSoundCRC = 0;  // the sound its entity class names, 0 for none
};

/// A general pickup thrown from the position; the sprite made, or null.
inline CRefPointSpritePickupStandIn* SpawnGeneralPickup(const float* position, const float* velocity) {
  if (CPickupManager* pickups = g_globalData.m_pxPickupManager)
    pickups->ActivateSpawnablePickup(1, position, nullptr, velocity, 1, 1);
  return nullptr;
}

/// The pickup manager's gravity and the speed under which a thrown pickup stops (recorded).
inline void SetPickupPhysics(float gravity, float stopUnderVelocity) {
  g_scriptCallLog.Add("CPickupManager: m_nGravity %g, m_nStopUnderVel %g", (double)gravity, (double)stopUnderVelocity);
}
