// A satellite dish of the roof-top boss level. A script raises one dish of a group at a time; while it
// is up the boss's eye laser can be reflected from it, which destroys it (a wreck mesh that smokes for
// a while). Without a reflection it goes down again when its time is up. Rising, it knocks a player
// standing inside it away.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_RoofTopSatellite.h"

class CFxLazer;
class CFWorldNodeEffect;
class CPropCharacter;

enum ESatelliteState : int {
  ESATELLITESTATE_NONE = 0,
  ESATELLITESTATE_RISE_INIT = 1,
  ESATELLITESTATE_RISE = 2,
  ESATELLITESTATE_LOWER = 3,
  ESATELLITESTATE_DESTROY_INIT = 4,
  ESATELLITESTATE_DESTROY = 5,
  ESATELLITESTATE_DESTROYED = 6,
  ESATELLITESTATE_SHRINK_INIT = 7,
  ESATELLITESTATE_SHRINK_UPDATE = 8,
  ESATELLITESTATE_NOOF = 9,
};

enum eSatelliteType : int {
  ESATELLITETYPE_NORMAL = 0,
  ESATELLITETYPE_SHRINKRAY = 1,
  ESATELLITETYPE_NOOF = 2,
};

/// The dish is lowered this far when it goes down; the smoke rises this far in front of the wreck.
extern const float SATELLITE_LOWER_DROP;
extern const float SATELLITE_SMOKE_OFFSET;

class CPropRoofTopSatellite : public CPropGameObject {
 public:
  CPropRoofTopSatellite();
  ~CPropRoofTopSatellite() override;

  /// Every pass clears the action-list flag; the last pass chooses the animations, takes the laser,
  /// boss and smoke from the class and switches the laser off.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The dish's state step, then the game object's update.
  void Update() override;
  /// The mesh, the graphic status and the dish's state.
  int UserFunction1(void* i_pParms) override;
  /// Reads that record; a record cut short or holding a state out of range is refused with a log.
  int UserFunction2(void* i_pParms) override;

  /// The animation names of the kind; only the first choice counts.
  virtual void SetAnimationCRCs(eSatelliteType i_eType);
  void StartSmokeEffect();
  void StopSmokeEffect();
  /// Knocks main character 0 away when it stands inside the dish (which then stops colliding);
  /// otherwise the dish collides.
  void CheckForPlayerProximity();

  CECRoofTopSatellite* SatelliteInfo() const;
  /// The boss as the roof-top boss, or null.
  class CPropRoofTopNimbrel* Boss() const;

  ESatelliteState m_eState;
  float m_vPoint[4];
  float m_fTimer;
  float m_fSmokeTimer;
  int m_boBeingDestroyed;
  int m_boHasFiredOnce;
  int m_boAnimationsSet;
  int m_boPauseTimer;
  int m_boSmoking;
  CFxLazer* m_pxLazer;
  CPropCharacter* m_pxNimbrel;
  CFWorldNodeEffect* m_pxSmokeEffect;
  unsigned int m_nEnableAnimation;
  unsigned int m_nDisableAnimation;
  unsigned int m_nEnabledIdle;
  unsigned int m_nDisabledIdle;
  ESatelliteState m_ePrevState;
};

/// The member of a group as a dish: null for an empty slot or a node that is not a dish (by its
/// entity class, a satellite or derived from it).
CPropRoofTopSatellite* RoofTopSatelliteOf(CFWorldNode* i_pxNode);
