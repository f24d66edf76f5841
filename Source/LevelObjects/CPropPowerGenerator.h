// The power generators: object movers that store power. Working the mover adds power in proportion to
// the operation; power drains while nothing works it; at the maximum the generator counts as at its end,
// runs its max-power actions and starts its effect (once per generator), then holds the maximum or
// drops to 0. The windmill is worked by the player's puff and spins, operating itself above a speed;
// the hit charger is worked by hits of chosen types, drains by time and can latch fully charged.
#pragma once
#include "Game/CStringCRC.h"
#include "Props/CPropObjectMover.h"
#include "qexp_HitCharger.h"
#include "qexp_PowerGenerator.h"
#include "qexp_Windmill.h"

class CFSoundResource;
class CFWorldNodeEffect;

class CPropPowerGenerator : public CPropObjectMover {
 public:
  CPropPowerGenerator();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The reduction while idle, the operation camera's timer, then the mover's frame.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  void Operate(float i_fSpeed, float i_fMaxSpeed) override;
  void OperateEx(float i_fSpeed) override;
  /// Once a frame: the end is the power at its maximum.
  void CheckObjectsStatus() override;

  // --- Own virtual operations, in slot order ---
  virtual void GeneratePower(float i_fPowerIn);
  virtual void ReduceGeneratedPower(float i_fPowerReduction);
  virtual void PoweringUp();

  void InitialisePowerGenerated();
  /// The power as a share of the maximum; 1.0 when the maximum is 0.
  float PowerRatio() const;

  CECPowerGenerator* m_pxEntityInfo;
  float m_fPowerGenerated;
  int m_boCameraActive;
  float m_fCamInteractTimer;
  int m_boCheckedPowerThisFrame;
  int m_nActivated;

  /// The share of its maximum of the generator that last changed it (a game variable).
  static float ms_fPowerGenerated;

 protected:
  /// The generator's record fields after the mover's; 0 (logged) when cut short.
  int ReadGeneratorRecord(const char* reader, int i_nMoreBytes);
};

class CPropWindmill : public CPropPowerGenerator {
 public:
  CPropWindmill();
  ~CPropWindmill() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The spin, the self-operation above its speed, the drop-off, then the generator's frame and the sound.
  void Update() override;
  void EnableNode(int i_boEnabled) override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// A puff spins it up; other hits go to the mover. Always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void Operate(float i_fSpeed, float i_fMaxSpeed) override;
  void OperateEx(float i_fSpeed) override;

  CFSoundResource* m_pxSpinSound;
  int m_bAddedToSpeed;
  CECWindmill* m_pxEntityInfo;
  float m_fRotationSpeed;

 private:
  void StopSpinSound();
  void UpdateSpinSound();
  void Turn();
};

class CPropHitCharger : public CPropPowerGenerator {
 public:
  CPropHitCharger();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  int Load(_TBPackageIndex* pakIndex) override;
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// A hit of its types adds power by the damage; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void Operate(float i_fSpeed, float i_fMaxSpeed) override;
  void OperateEx(float i_fSpeed) override;
  void CheckObjectsStatus() override;
  void GeneratePower(float i_fPowerIn) override;
  void ReduceGeneratedPower(float i_fPowerReduction) override;

  CECHitCharger* m_pxEntityInfo;
  CFWorldNodeEffect* m_pxChargeEffect;
  CFSoundResource* m_pxChargeUpSample;
  CFSoundResource* m_pxChargedSample;
  int m_boFullyCharged;
  int m_boAllreadyCharged;
  float m_fChargerHitTimer;
  float m_fVolumeTimer;

 private:
  void UpdateCharging(float ratio);
  void UpdateCharged(float ratio);
  void StopChargeUp();
  void PlayLoop(EGlobalStringCRC anim, EFAnimLoopStyle style);
};
