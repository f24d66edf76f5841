// The turret: a breakable gun emplacement. It sits closed and cannot be hurt until it is activated (by
// script, by its group, or by itself when its target comes within its radius); then it opens, turns
// about the vertical towards its target, fires a set number of shots through the projectile manager
// from its "barrelend" node, stays open and vulnerable for a while, closes and goes quiet. A base prop,
// when one is named, plays the same animations.
#pragma once
#include "CPropDestructionObject.h"
#include "qexp_Turret.h"
#include "Game/CHomerQuaternionInertia.h"

class CTurretGroup;

enum ETurret_State {
  ETURRET_STATE_INITIALISE = 0,
  ETURRET_STATE_ACTIVATE = 1,
  ETURRET_STATE_TRACKING = 2,
  ETURRET_STATE_FIRING = 3,
  ETURRET_STATE_DEACTIVATE = 4,
  ETURRET_STATE_SHUTDOWN = 5,
  ETURRET_STATE_NOOF = 6,
};

enum ETurret_AnimState {
  ETURRET_ANIMSTATE_OPEN = 0,
  ETURRET_ANIMSTATE_OPENING = 1,
  ETURRET_ANIMSTATE_FIRING = 2,
  ETURRET_ANIMSTATE_CLOSING = 3,
  ETURRET_ANIMSTATE_CLOSED = 4,
};

/// The turret's flags (the first the most significant bit).
union TTurretFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int boDeactivate : 1;
    unsigned int boHandleActivation : 1;
    unsigned int boGroupTurret : 1;
    unsigned int boLive : 1;  // 0x80000000
  };
};
static_assert(sizeof(TTurretFlags) == 4, "a flag word is 32 bits");

/// The seconds between two shots of one activation.
extern const float TURRET_SHOT_INTERVAL;
/// 1 - dot below this counts as aimed.
extern const float TURRET_AIMED_TOLERANCE;

class CPropTurret : public CPropDestructionObject {
 public:
  CPropTurret();
  /// The prop's, then the body's groups set as a turret's.
  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short or with a state out of range.
  int UserFunction2(void* i_pParms) override;
  /// Taken only while live.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void Destroyed() override;

  /// 1 when activated, 0 when already live.
  int ActivateTurret(unsigned int shots);
  void DeactivateTurret();
  /// Closed at once, without the closing animation.
  void ResetTurret();
  void SetAsGroupTurret(CTurretGroup* group);

  unsigned int GetAnimCRC(ETurret_AnimState state) const;
  int SetupAnim(ETurret_AnimState state);
  int IsAnimActive(ETurret_AnimState state);
  void InitialiseOrientation();
  /// 1 when aimed.
  int TrackTarget(int snap);
  void FireProjectile();
  int TargetInRange();
  void InitialiseTurretForSelfActivation();
  void CalculateIdleTime();

  CHomerQuaternionInertia m_xOrientation;
  TBQuaternion m_qOriginalOrientation;
  CECTurret* m_pxEntityInfo;
  CPropBase* m_pxTarget;
  CPropBase* m_pxBase;
  CTurretGroup* m_pxParentGroup;
  float m_fChargeTime;
  float m_fIdleTimer;
  unsigned int m_unNoofShots;
  ETurret_State m_eTurretState;
  TTurretFlags m_xTurretFlags;

 private:
  /// The orientation that faces the target about the vertical from the current one.
  void AimAtTarget(float* o_qAim) const;
  void ApplyOrientation();
};
