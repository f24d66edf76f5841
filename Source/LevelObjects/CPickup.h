// The pickup core: what every collectable item of a level shares, whichever world node carries it.
// It is the pickup manager's list entry and holds the kind and value, the regeneration, lifetime and
// collection timers, the attraction towards the player once collection has started, and the link to
// the level's record of collected pickups (bit m_nIndex of its kind). A pickup class joins CPickup
// (first base) with a world-node class (second base).
#pragma once
#include "Game/Util_CList.h"

class CFWorldNode;
struct _TFDecalInfo;
struct _TFEPickupPSD;

// The attraction's timing and lift.
extern const float FP_PICKUP_COLLECTED_TIME;        // sixtieths for m_fCollectTVal to go from 0 to 1
extern const float FP_PICKUP_COLLECTED_Y_VEL;       // the lift's top speed, per sixtieth
extern const float FP_PICKUP_COLLECTED_ACCEL_FAC;   // the share of the flight over which the lift builds
extern const float FP_PICKUP_COLLECTED_INERTIA;     // the lift kept per sixtieth afterwards
// Drop shadows.
extern float PICKUP_SHADOW_DIST_SQUARED;
extern const float PICKUP_SHADOW_MIN_ALT, PICKUP_SHADOW_MAX_ALT, PICKUP_SHADOW_MIN_SIZE, PICKUP_SHADOW_MAX_SIZE;
extern int g_boPickupsHaveShadows;

class CPickup : public Util_CListEntry {
 public:
  CPickup();
  ~CPickup() override;

  // --- Virtual operations, in slot order (after the list entry's) ---
  /// The pickup's per-frame work; the entry from which the manager's walk continues (itself, or its
  /// former successor when it left its list).
  virtual Util_CListEntry* UpdatePickup();
  /// Taken by the player: marked for removal, its bit cleared, the collected effect started.
  virtual void CollectPickup();
  /// Brought into play: enabled, shown, the appear effect and its own effects on.
  virtual void Appear();
  /// The attraction starts; 0 when the player should take it at once.
  virtual int StartCollection();

  /// Stores the node, kind, value and regeneration time and, with i_bAddPickup, joins the manager.
  void InitPickup(CFWorldNode* i_pxNode, int i_eType, signed char i_nValue, float i_fRegenerationTime,
                  int i_bAddPickup);
  /// Sorts the pickup into the manager's lists from the level record.
  void SetPickupStatus();
  /// The regeneration countdown; the entry from which the manager's walk continues.
  Util_CListEntry* RegeneratePickup();
  /// The flight towards the first main character while collecting.
  void UpdateAttraction();
  /// The shadow decal is let go (its active flag cleared).
  void ReleaseShadow();
  /// Places the drop shadow on the ground below, sized by the height; released without ground.
  void CreateShadow();
  /// The pickup settings of its node's class, or null (a kind without them).
  virtual const _TFEPickupPSD* PickupInfo() const { return nullptr; }
  /// The shadow's size factor: the sprite's size / 32, or the prop's x scale.
  virtual float ShadowScale() const;
  /// The node's attached effects on (shown) or off.
  void SwitchAttachedEffects(int on);

  CFWorldNode* m_pxNode;
  int m_eType;  // EPSEPickupType
  signed char m_nValue;
  float m_fRegenerationTime;
  float m_fTimeToRegenerate;
  float m_lifeTime;
  float m_delayBeforePickupAllowed;
  float m_fOriginalHeight;
  float m_fBobOffset;
  int m_nIndex;
  int m_bDestroy;
  int m_bCanPickup;
  int m_boAltitudeCalculated;
  int m_bMoving;
  float m_fAltitude;
  float m_fCollectTVal;
  int m_boCollecting;
  int m_boHasShadow;
  float m_fPickupYVelocity;
  float m_vSavedPos[4];
  _TFDecalInfo* m_pxShadowDecal;
};
