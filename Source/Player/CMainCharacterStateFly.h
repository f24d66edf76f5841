// The Fly state: normal flight in a flying level. The flight itself belongs to the main character;
// this state adds the engine and movement sounds, the propellers, wing lights, smoke and rocket flames
// (bursting large after a restart) and the reaction to crashes.
#pragma once
#include "CMainCharacterState.h"

class CFSoundResource;
struct _TBSimulation;
struct _TBBody;
struct _TBSimulationCollision;

/// The flames start this many times their size after a restart and shrink back at this rate a second.
#define ROCKET_FLAME_RESTART_SCALE 10.0f
#define ROCKET_FLAME_SCALE_DOWN_SPEED 40.0f
#define FLY_FLAME_EFFECT_COUNT 6

class CMainCharacterStateFly : public CMainCharacterState {
 public:
  ~CMainCharacterStateFly() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// After a snapshot load: the flames back to their recorded sizes.
  void UserFunction2();
  /// The body's collision callback in flying levels: hit, stall, sparks, scrape; always 1.
  static int CollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                               _TBSimulationCollision* i_pxCollision, int i_nCount);

  CFSoundResource* m_pxMovementSound = nullptr;
  float m_pxSamplePitch = 0.0f;
  int m_boPlaneStarted = 0;
  int m_boMovementSoundActive = 0;
  float m_fFlameEffectOriginalSize[FLY_FLAME_EFFECT_COUNT] = {};
  float m_fFlameEffectScaleUp = 1.0f;
  int m_nFlameTextureIndex = 0;
  int m_boFirst = 1;
};
