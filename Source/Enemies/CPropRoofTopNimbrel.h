// The roof-top boss: the giant boss without a travel spline, standing on a city roof. On top of the
// giant boss's update it runs its own attacks: throwing cars from its hands, shaking the roof, roaring,
// and an eye laser that a raised satellite dish can reflect back at it. The player's shrink ray makes
// it dodge; after the fourth such hit it attacks no more. Scripts hurt it between attack sequences.
#pragma once
#include "CPropGiantNimbrelBoss.h"
#include "qexp_RoofTopManager.h"
#include "qexp_RoofTopNimbrel.h"

class CFxLazer;
class CPropRoofTopSatellite;

enum ERoofTopNimbrelState : int {
  EROOFTOPNIMBRELSTATE_NONE = 0,
  EROOFTOPNIMBRELSTATE_THROW_INIT = 1,
  EROOFTOPNIMBRELSTATE_THROW = 2,
  EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT = 3,
  EROOFTOPNIMBRELSTATE_LASER_INIT = 4,
  EROOFTOPNIMBRELSTATE_LASER_UPDATE = 5,
  EROOFTOPNIMBRELSTATE_SHAKE_UPDATE = 6,
  EROOFTOPNIMBRELSTATE_ROAR_UPDATE = 7,
  EROOFTOPNIMBRELSTATE_ATTAcKSEQUENCE_INIT = 8,
  EROOFTOPNIMBRELSTATE_DODGE_INIT = 9,
  EROOFTOPNIMBRELSTATE_DODGE = 10,
  EROOFTOPNIMBRELSTATE_NOOF = 11,
};

extern const float fLaserAimAdjustDelay;
extern const float fLaserEyeAimAdjustment;
extern const float ROOFTOP_NIMBREL_DODGE_ANIM_SPEED;
extern const float NIMBREL_ROOFTOP_DODGE_SLERP;
extern const char* const sDodgeAnims[3];
extern const float NIMBREL_ROOFTOP_DODGE_Y_ROT[3];
/// The beam is reflected only within this distance (XZ) of the active dish.
extern const float ROOFTOP_NIMBREL_REFLECT_RANGE;
/// The reach of the eye beam.
extern const float ROOFTOP_NIMBREL_LASER_LENGTH;

class CPropRoofTopNimbrel : public CPropGiantNimbrelBoss {
 public:
  CPropRoofTopNimbrel();
  ~CPropRoofTopNimbrel() override;

  /// First pass: the manager, its laser effect and a clone of it for the reflection; last pass: the
  /// "neck" and "head" nodes.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The attack step (until the fourth shrink-ray hit), the giant boss's update, the head.
  void Update() override;
  /// The giant boss's record, then the attack state.
  int UserFunction1(void* i_pParms) override;
  /// Reads that record; cut short or holding a state out of range, it is refused with a log.
  int UserFunction2(void* i_pParms) override;

  void EnableNimbrelLaser(int i_bEnable) override;
  void UpdateLaser();
  /// What the beam struck this frame: the active dish near its centre reflects it, the player and
  /// reactive objects are hit; the beam ends at the impact with its contact sprite.
  void OnLaserHit(CFWorldNode* i_pxHit, const float* i_vImpact, float* i_vRay);
  void ReflectLaser();
  void UpdateLaserReflect();
  void UpdateHeadTrackPlayer();
  void Hurt();
  /// A shrink-ray hit: a dodge, unless one is under way.
  void AttackedByLaser();
  void StopRoofTopBoDsAttackSequence();

  // The attacks as the script actions start them.
  void StartThrowAttack();
  void StartShakeAttack(float i_fViolence, float i_fDuration);
  void StartRoarAttack(float i_fViolence, float i_fDuration);
  void StartLaserAttack();

  CECRoofTopNimbrel* RoofTopInfo() const;
  /// The entity class of the roof-top manager, or null.
  CECRoofTopManager* Manager() const;

  int m_nNoofThrows;
  int m_nThrowsTaken;
  int m_boHitLeftSide;
  int m_boHeadTrackPlayer;
  int m_nNoofProjectileActive;
  int m_boAttacking;
  CFWorldNode* m_pxRoofTopManager;
  CFxLazer* m_pxLaser;
  CFxLazer* m_pxReflectedLaser;
  int m_boReflectLaser;
  float m_vLaserSource[4];
  float m_vLaserTarget[4];
  float m_vLastTargetPosition[4];
  CFWorldNode* m_pxReflectedDish;
  float m_fRumbleDuration;
  unsigned int m_unDodgeAnimCRC;
  _TFNodeInstancePtr* m_pxNeck;
  _TFNodeInstancePtr* m_pxHead;
  float m_fAttackTimer;
  float m_fOriginalLaserOffset;
  CPropRoofTopSatellite* m_pxCurrentlyActiveSatellite;
  ERoofTopNimbrelState m_eState;
  int m_nHurtCounter;
  int m_nInAttackSequence;
  int m_nTimesAttackedByLaser;
  float m_vInitialTobblePosition[4];
  float m_fAimAdjustDelay;

 private:
  void TurnTowardsPlayer();
  int DodgeIndex() const;
};
