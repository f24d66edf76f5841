// The game's controller and camera context, made by the engine under its class names "CFController"
// and "CFCameraContext". The controller mixes any number of rumble envelopes every frame and drives
// the pad's motor with their sum; the camera context adds pad rumble to the engine's camera wobble.
#pragma once
#include "Util_CList.h"
#include "bInput/input.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"

/// One rumble envelope: it waits for its delay, then rises over its attack and falls over its decay
/// (fractions of its duration), shaped by its style.
class CControllerRumble : public Util_CListEntry {
 public:
  CControllerRumble(float delay, float amplitude, float duration, int motor, EBRumbleStyle style, float attack,
                    float decay);
  ~CControllerRumble() override;
  /// Removes the envelope from its list and deletes it.
  void Destroy() override;
  /// One frame; the list position the controller's walk goes on from (the entry before this one
  /// when it removed itself).
  Util_CListEntry* Update();
  /// The envelope's strength now on the motors of the mask (0 when not one of them or not active).
  float CurrentAmplitude(int motorMask);

  int m_boActive;
  float m_fDuration, m_fAmplitude;
  float m_fAttack, m_fDecay;
  int m_nMotor;
  EBRumbleStyle m_eStyle;
  float m_fTimer, m_fDelay;
  CControllerRumble** m_pxToMe;
};

class CQFController : public CFController {
 public:
  CQFController();
  /// Deletes every envelope still in the list.
  ~CQFController() override;
  /// Reads the pad, then mixes the rumble when asked to.
  void Update() override;
  void fLostVisibility() override;
  void fGainedVisibility() override;

  /// Sums the envelopes and sets the motor; the force-feedback value set.
  int UpdateRumble();
  /// The controller owns the envelope from then on.
  void AddRumble(CControllerRumble* rumble);
  /// Deletes every envelope and stops the motor.
  void StopAllRumbles();

  Util_CList m_xRumbleList;
  int m_boUpdateRumble;
};

class CQFCameraContext : public CFCameraContext {
 public:
  CQFCameraContext() : CFCameraContext("CFCameraContext") {}
  ~CQFCameraContext() override {}
  /// Clamps the wobble, adds rumble to each main character when vibration is on, then wobbles.
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override;
  /// The engine's wobble with the values as given: no clamping, no rumble.
  void WobbleWithoutRumble(float amplitude, float duration, int style, float wobblesPerSec);
};

CFFactoryClass* ClassFactory_CQFController();
CFFactoryClass* ClassFactory_CQFCameraContext();
