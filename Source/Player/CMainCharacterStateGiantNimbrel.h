// The giant robot's state: the whole of a giant-robot section. The stick drives the giant through four
// gaits (breathe, walk, jog, run, the last only during a timed speed boost); head-on collisions stun it
// and damage what it walks into; hazards send it into GiantHit or Trip, a long fall into Death. Four
// attacks exclude one another: the eye laser (recharging over 10 seconds), a combo of up to three
// punches whose windows the punch animations' script actions open and close, the growl (a twister
// that damages what stands around the giant, costing one of up to three collected growls) and the
// stomp with its expanding shockwave.
#pragma once
#include "Props/CPropCharacterAnimSystem.h"
#include "CMainCharacterState.h"
#include "Effects/CWibbleEffect.h"
#include "bMaths/mathsTypes.h"

class CFxLazer;
class CFxScorch;
class CFxShockwave;
class CFWorldNode;
class CFWorldNodeTextureOverlay;
struct _TBBody;
struct _TBSimulation;
struct _TBSimulationCollision;

enum ENimbrelStates {
  ENIMBRELSTATES_BREATHE = 0,
  ENIMBRELSTATES_WALK = 1,
  ENIMBRELSTATES_JOG = 2,
  ENIMBRELSTATES_RUN = 3,
  ENIMBRELSTATES_NOOF = 4,
};

enum ENimbrelComboMoveStates {
  ENIMBRELCOMBOMOVESTATES_SETUPMOVE = 0,
  ENIMBRELCOMBOMOVESTATES_UPDATEMOVE = 1,
  ENIMBRELCOMBOMOVESTATES_CHECKMOVECHANGE = 2,
  ENIMBRELCOMBOMOVESTATES_FINISHING = 3,
  ENIMBRELCOMBOMOVESTATES_NOOF = 4,
};

/// The attack and mode flags, most significant bit first; the "can" flags are set while their action
/// is idle and available.
union UNimbrelAttackFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 13;
    unsigned int boStompShockWave : 1;    // 0x00002000
    unsigned int boCanStomp : 1;          // 0x00004000
    unsigned int boInitStompMode : 1;     // 0x00008000
    unsigned int boInitGrowlMode : 1;     // 0x00010000
    unsigned int boCanGrowl : 1;          // 0x00020000
    unsigned int boComboMoving : 1;       // 0x00040000
    unsigned int boComboTryingToMove : 1; // 0x00080000
    unsigned int boProcessEarlyOut : 1;   // 0x00100000
    unsigned int boEarlyOut : 1;          // 0x00200000
    unsigned int boGoToNextMove : 1;      // 0x00400000
    unsigned int boEarlyOutCombo : 1;     // 0x00800000
    unsigned int boCheckForNextMove : 1;  // 0x01000000
    unsigned int boCanComboDamage : 1;    // 0x02000000
    unsigned int boInitComboMode : 1;     // 0x04000000
    unsigned int boCanStartCombo : 1;     // 0x08000000
    unsigned int boLaserActive : 1;       // 0x10000000
    unsigned int boUseLazer : 1;          // 0x20000000
    unsigned int boInitLazerMode : 1;     // 0x40000000
    unsigned int boCanUseLazerEye : 1;    // 0x80000000
  };
};
static_assert(sizeof(UNimbrelAttackFlags) == 4, "one 32-bit word");

/// All four actions idle: laser ready, no combo, no growl, no stomp.
#define NIMBREL_ATTACKS_IDLE_MASK 0x88024000u
/// Combo, growl and stomp idle (the laser's bit comes on its own).
#define NIMBREL_ATTACKS_IDLE_NO_LASER 0x08024000u

/// One punch of the combo: its overlays and the bones its sweeps run between (shared bone CRCs).
struct CHitComboData {
  int eStandingAnimSegmentID;
  int eRunningAnimSegmentID;
  const unsigned int* unStartCollisionBoneCRC;
  const unsigned int* unCollisionBoneCRC;
  const unsigned int* unStartCollisionBoneOptionalCRC;
  const unsigned int* unCollisionBoneOptionalCRC;
  float fDamage;
  unsigned char pad[3];
};

class CMainCharacterStateGiantNimbrel : public CMainCharacterState {
 public:
  CMainCharacterStateGiantNimbrel();
  ~CMainCharacterStateGiantNimbrel() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  int SafeToPlayOverlayAnim() override { return 1; }
  void PrepareForCutscene() override { ResetState(); }
  void PrepareForHoldState(unsigned int i_nIsHeld) override;
  /// Hazard reactions (electricity, trip, net) while the state has focus; always 1.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void EnableMovement(int i_boEnable) override;
  /// Ends every running action and returns the state to idle.
  virtual void ResetState();

  /// A giant speed pickup: only with all four actions idle, five seconds at full drive.
  void ApplyBoost();
  void UpdateBoost();
  void ResetBoost();
  /// Growls in stock (0..3); 0 when a pickup is refused with three in stock.
  int AddGrowl(int i_nAmount, int i_boSetAmount);
  /// The beam on (sound at the pupil, the laser effect on) or off.
  void EnableLaser(int boEnable);
  // The punch animations' script actions (nothing while no combo runs, but the shockwave).
  void HitComboCheck(int i_boCheck);
  void StartComboDamage(int i_boStart);
  void SetEarlyOutCombo();
  void EnableShockwave();
  void SetAllMoveAnimationsSpeed(float i_fSpeed);
  void UpdateVelocity(float& o_fVelocity, float i_fIncrement, float i_fBoundaryVal, int i_boLockToBoundary,
                      int i_boIncrease);
  void UpdateLerpVelocity(float& o_fVelocity, float i_fIncrement, float i_fBoundaryVal, float i_fSpeed,
                          int i_boLockToBoundary, int i_boIncrease);
  /// The character's body collision callback becomes the giant's.
  void InitColCallback();
  /// The body collision callback while the giant is active: the first record's damage goes to what
  /// the giant ran into; returns 1.
  static int NimbrelCollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                      _TBSimulationCollision* i_pxCollisionInfoArray, int i_nCollisions);
  /// The damage to hand to what the giant ran into (stunning or slowing the giant on the way).
  float HandleCollision(_TBSimulationCollision* i_pxCollisionInfo);
  void UpdateInfoText();
  /// After more than 6 seconds without ground, Death.
  void LongFallDropout();

  // The attacks, run by Update for the action in progress.
  void UpdateLazer(unsigned int i_unLazerAnim);
  void UpdateCombo();
  void UpdateGrowl(unsigned int i_unGrowlAnim);
  void UpdateStomp();

  static const CHitComboData m_axHitComboInfo[3];
  /// The unit forward direction of the orientation (a character faces along its own -z), w 1.
  static void Forward(const float* i_qOrientation, float* o_vForward);

  CWibbleEffectData m_xWibbleData;
  TBVector m_vAcceleration;
  TBVector m_vaBeamPositions[2];
  CPropMainCharacter* m_pxCharacter;
  CFxLazer* m_pxFxLazer;
  CFxScorch* m_pxFxScorch;
  CFxShockwave* m_pxFxShockwave;
  CFWorldNode* m_pxFxTwister;
  float m_fMovementAmount;
  float m_fSpeedBoostTimer;
  float m_fStunTimer;
  ENimbrelStates m_eNimbrelState;
  int m_eCurrentGrowlAnim;
  int m_eCurrentHitComboMove;
  int m_boDoneRumble;
  ENimbrelComboMoveStates m_eComboMoveState;
  unsigned int m_unLazerAnim;
  unsigned int m_unInfoTextCRC;
  int m_boRechargeBoost;
  int m_boShowBoostText;
  int m_boSpeedBoost;
  int m_boResetData;
  int m_boDontResetLazer;
  int m_boStateActive;
  float m_fLazerTimer;
  float m_fLazerRecharge;
  CFWorldNodeTextureOverlay* m_pxLaserAdditiveOverlay;
  float m_fGrowlCounter;
  UNimbrelAttackFlags m_unAttackFlags;
  float m_fTurnSpeed;
  float m_fAccelerationSpeed;
  float m_fSpeedDecrement;
  float m_fMinAccelerationSpeed;
  float m_fRunThreshold;
  float m_fControllerThreshold;
  float m_fStunTimerSeconds;
  float m_fGrowlRadius;
  float m_fLazerDistanceOffset;
  float m_fLazerLength;
  float m_fLazerRechargeTime;
  int m_boScorchWasOn;
  unsigned int m_unComboStage;
  float m_fFallingTime;

  /// The character's animation system, or null.
  static CPropCharacterAnimSystem* Anims(CPropMainCharacter* c);
  /// Whether the overlay is playing on the character.
  static bool OverlayActive(CPropMainCharacter* c, int id);
  /// Stops the overlay on the character over the blend time.
  static void StopOverlay(CPropMainCharacter* c, int id, float blend);

 private:
  /// The gait row of the table for this update; the overlays of the actions that may start now.
  void UpdateGait(unsigned int* o_unLazerAnim, unsigned int* o_unGrowlAnim);
  /// The combo's damage sweep between two bones; 1 when it hit a prop.
  int ComboSweep(unsigned int i_unStartBoneCRC, unsigned int i_unEndBoneCRC, float i_fDamage, float* o_vImpact);
  /// The world position of the bone of the character's actor (the character's position without one).
  void BonePosition(unsigned int i_unBoneCRC, float* o_vPosition);
  /// Hits each prop the upright cylinder reaches with the damage; the force from the centre.
  void SweepCylinder(const float* i_vBase, const float* i_vAxis, float i_fRadius, float i_fHeight, int i_boGrowl);
  /// The beam's frame while it is on.
  void FireLaser();
};
