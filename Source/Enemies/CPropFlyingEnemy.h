// The base of the flying sections' enemies. A flying enemy waits hidden, disabled and out of the
// simulation until "TriggerFlyingEnemy" starts it; from then on its states run for as long as the
// camera that was active at its start stays active (a dying enemy runs on whatever the camera).
#pragma once
#include "CEnemyStateSystem.h"
#include "Props/CPropCharacter.h"
#include "qexp_FlyingEnemy.h"

class CFSoundResource;
class CSplineCamera;

/// The flight sound's range.
extern const float FLYING_ENEMY_SFX_MIN_RANGE;
extern const float FLYING_ENEMY_SFX_MAX_RANGE;
/// The body flag the flying enemies raise while they fly under their own control.
extern const unsigned int FLYING_ENEMY_BODY_FLAG;

class CPropFlyingEnemy : public CPropCharacter {
 public:
  CPropFlyingEnemy();
  ~CPropFlyingEnemy() override;

  /// First pass: the entity class and the health; last pass: the collision groups, the AI manager's
  /// register and the character controller.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The character's update, then the states while the start camera is active or the enemy dies.
  void Update() override;
  /// The attached effects on or off (instantly) with the node.
  void ShowNode(int i_nVisible) override;
  /// The character's post-update, then the state change asked for during the frame.
  void PostUpdate() override;

  // --- Own virtual operations, in slot order ---
  /// The flight sound and the camera the attack belongs to.
  virtual void StartAttack();
  /// Hidden, disabled, out of the simulation, defeated and silent for good.
  virtual void Shutdown();
  virtual int IsDying() { return 0; }

  /// The looping flight sound, unless silent or already playing under the node's name.
  void StartSFX();
  void StopSFX();
  /// Puts the enemy at the place still: the transform, a teleport, no simulated movement, the flag up.
  void TeleportAndFreeze(float* i_vPosition, float* i_qOrientation);
  /// The attached effects switched off (instant or running down), siblings included.
  void SwitchOffAttachedEffects(int i_boInstant);
  /// The body's world velocity, when there is a body.
  void SetBodyVelocity(const float* i_vPerSecond);
  /// Shown, enabled and in the simulation, or none of them.
  void Activate(int i_boOn);

  CEnemyStateSystem m_xStateSystem;
  CECFlyingEnemy* m_pxEntityClass;
  float m_fRollAngle;
  TBVector m_vLastEulerRotation;
  CFSoundResource* m_pxSoundResource;
  CPropCharacter* m_pxAttackTarget;
  CSplineCamera* m_pxCamera;
};
