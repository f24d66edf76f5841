// The main character's death: it stops, plays a death animation (or lets the plane fall), waits,
// fades the screen out, restores health and respawns at a checkpoint through its game type's set-up,
// then fades back in once the packages are loaded. There is no life counter: a death always ends in a
// respawn.
#pragma once
#include "CMainCharacterState.h"
#include "Game/CGameMode_ScreenFade.h"


/// Seconds before the fade-out: an ordinary death, the giant form's collapse.
extern const float DEATH_STATE_WAIT_TIME;
extern const float DEATH_STATE_GIANT_WAIT_TIME;
/// The fade-out and the fade-in, in seconds.
extern const float DEATH_STATE_FADE_TIME;
/// The giant form's collapse volume.
extern const float DEATH_STATE_GIANT_COLLISION_RADIUS;
extern const float DEATH_STATE_GIANT_COLLISION_HEIGHT;
/// The body flag that holds the character from the respawn until the fade-in's packages are loaded.
#define DEATH_STATE_BODY_HOLD_FLAG 0x100u

class CMainCharacterStateDeath : public CMainCharacterState {
 public:
  ~CMainCharacterStateDeath() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// No overlay animation may start while dead.
  int SafeToPlayOverlayAnim() override { return 0; }

  /// The fade-in's callback: the packages loaded release the held body; the completed fade lets the
  /// controller-removal check back on.
  static void ScreenFadeCallback(EScreenFadeReason i_eReason, void* i_pContext);
  /// The falling giant's body knocks into what it meets (every frame of its death).
  void UpdateGiantNimbrelCollision();

  int m_boFadeDown = 0;
  int m_boActiveCutsceneCamera = 0;
  float m_fDeathWaitTime = 0.0f;
  int m_boOldDisableMovementState = 0;
  float m_fNimbrelCollisionRadius = 0.0f;
  float m_fNimbrelCollisionHeight = 0.0f;

  /// The chase camera of the active camera node, or null when the active camera is not a chase camera.
  static class CChaseCamera* ActiveChaseCamera();

 private:
  /// The fade is done, or there is no fade to wait for.
  static bool FadeDone();
  void Respawn();
  int m_boFallDeath = 0;  // the entry's passing word had the fall bit
};
