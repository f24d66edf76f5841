// The attack on foot, by the playable character: the lead character's spin (two alternating swings),
// the second character's spin, during which his costume changes, and the villain's one shot of the
// ice ray in the side-on 2.5D levels, aimed at the nearest target ahead. The spins sweep a growing
// and shrinking cylinder round the character and hit everything inside it.
#pragma once
#include "CMainCharacterState.h"

class CPropProjectile;

enum EAttackType {
  EATTACKTYPE_QF_SPINATTACK = 0,
  EATTACKTYPE_TOBBO_TONGUEATTACK = 1,
  EATTACKTYPE_TOBBO_SPINATTACK = 2,
  EATTACKTYPE_NIMBREL_ICERAY = 3,
};


/// The costume put on at each spin of the second character.
extern int nCostumeSequence[4];
extern float SPIN_ATTACK_HEIGHT;

class CMainCharacterStateAttack : public CMainCharacterState {
 public:
  CMainCharacterStateAttack() {}
  ~CMainCharacterStateAttack() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// Starts (or chains) an attack; Move at once for a character without one.
  void StartAttack();
  /// Launches the held ice ray along the track, aimed at the nearest target ahead.
  void ReleaseShot();
  /// Turns the direction towards the nearest enemy or object ahead (within 50 degrees and 1000 units);
  /// 1 when one was found, else 0 with the direction the incoming one, flattened.
  int CalculateNearestProjectileTarget2_5D(float* i_vPos, float* io_qDirection, int i_boFlatTrajectory);
  /// The second character's costume frame (nothing when it is on already).
  void SetCostume(int i_nCostume);
  /// The held ice ray's size: visual scale 2s + 0.5, collision radius 30s + 10.
  void SetIceRaySize(float i_fScale);

  int m_nTargetCostume = 0;
  EAttackType m_eAttackType = EATTACKTYPE_QF_SPINATTACK;
  int m_bUseSecondayAnim = 0;
  int m_bSpinBackward = 0;
  int m_bReturnAnim = 0;
  CPropProjectile* m_pxAttachedProjectile = nullptr;
  float m_fChargeStartTime = 0.0f;

 private:
  void StartSpin();
  void StartTobbleSpin();
  void StartIceRay();
  /// The spin's hit volume for its ramp r (0..1).
  void Sweep(float i_fRamp);
  /// Whether the character has an attack at all (the villain only in 2.5D levels).
  int m_boHasAttack = 0;
};
