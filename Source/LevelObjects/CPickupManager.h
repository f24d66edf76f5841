// The pickup manager: the bookkeeping of every pickup of the current level. Placed pickups are in one
// of three lists (present, waiting to regenerate, gone); spawnable sprite pickups come from pools
// built after the script parse, per palette kind; each frame it updates them and tests them against
// the first main character; it keeps the level's record of collected pickups in step and finds the
// pickup the stretching arms should grab. The manager owns no pickup: the lists only link them.
#pragma once
#include "CPickup.h"

class CRefPointSpritePickup;
class CFTransform;
struct _TBBody;

#define PICKUP_NOOF_TYPES 12
#define PICKUP_MAX_SPAWNING_TYPES 3
#define PICKUP_MAX_SPAWNING_PICKUPS 100

class CPickupManager {
 public:
  CPickupManager();
  /// Unlinks every entry of every list without deleting it.
  virtual ~CPickupManager();
  /// Builds the pools, reads the level record and sorts every placed pickup by it.
  virtual void PostScriptParse();
  virtual void PreShutdown(int) {}
  /// Updates the pickups in play and runs the collection tests.
  virtual void Update();

  /// Links a placed pickup as present and gives it the next index of its kind (-1, logged once per
  /// kind, when the kind's record has no bit left for it).
  void AddPickup(CPickup* i_pxPickup);
  /// Registers a spawnable template (ignored for a kind already there; refused, logged, past three).
  void AddPickupToPalette(CRefPointSpritePickup* i_pxPickup);
  /// Throws out pooled pickups of a kind along a velocity (or a random one); the first thrown or null.
  CPickup* ActivateSpawnablePickup(int i_ePickupType, const float* i_pvLocation, _TBBody* i_ignoreBody,
                                   const float* i_vLaunchVelocity, int i_nAmount, int i_bAlwaysCreate);
  /// Throws i_nAmount pickups out in an even ring from a random start; the first thrown or null.
  CPickup* ActivateSpawnablePickup(int i_ePickupType, const float* i_pvLocation, _TBBody* i_ignoreBody, float i_fOutForce,
                                   float i_fUpForce, int i_nAmount, int i_bAlwaysCreate);
  /// Takes a collected or expired pickup out of play.
  void DestroyPickup(CPickup* i_pxPickup);
  /// The pickup for the stretching arms and its distance, or -1.0 with a null target.
  float GetNearestPickupTarget(CPickup** o_pxTarget, CFTransform* i_pxTrans, float i_fMinRadius);
  /// Enables every placed pickup (not the pooled copies).
  void EnableAllPickups();
  /// Whether a collected pickup of the kind stays collected across visits (the sleepy seeds).
  static int PickupIsSaved(int i_eType);

  /// The collection test of one pickup against the first main character.
  void TestCollection(CPickup* p);
  /// The palette slot of a kind, or -1.
  int PaletteSlotOfType(int i_eType) const;

  Util_CList m_xActivePickups;
  Util_CList m_xRegeneratingPickups;
  Util_CList m_xFreePickups;
  int m_anPickupIndexCount[PICKUP_NOOF_TYPES];
  CRefPointSpritePickup* m_apxSpawningPickupsPalette[PICKUP_MAX_SPAWNING_TYPES];
  CRefPointSpritePickup* m_apxSpawningPickups[PICKUP_MAX_SPAWNING_PICKUPS];
  int m_nSpawningPickupTypes;
  int m_anMaxSpawningPickupsOfType[PICKUP_MAX_SPAWNING_TYPES];
  Util_CList m_axActiveSpawningPickups[PICKUP_MAX_SPAWNING_TYPES];
  Util_CList m_axFreeSpawningPickups[PICKUP_MAX_SPAWNING_TYPES];
  float m_nGravity;
  float m_nVelDropOff;
  float m_nStopUnderVel;

 private:
  int m_anIndexOverflowLogged[PICKUP_NOOF_TYPES];  // the index overflow of a kind is logged once
  int m_nSpawningPickupsMade;
};
