// The temporary platform: hidden and out of the simulation until a script calls it up; it fades in over
// a second, stays solid for a given time (or for good) and fades out again.
#pragma once
#include "CPropPlatform.h"
#include "qexp_TemporaryPlatform.h"

enum ETempPlatformStates {
  TEMP_PLATFORM_STATE_FADE_IN = 0,
  TEMP_PLATFORM_STATE_FADE_OUT = 1,
  TEMP_PLATFORM_STATE_FADE_SOLID = 2,
  TEMP_PLATFORM_STATE_FADE_HIDDEN = 3,
  TEMP_PLATFORM_STATE_NOOF_ENTRIES = 4,
};

/// Seconds of a fade in or out.
extern const float TEMPORARY_PLATFORM_FADE_TIME;

class CPropTemporaryPlatform : public CPropPlatform {
 public:
  CPropTemporaryPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  virtual int TempFlyingNodeReset(void*) { return 1; }

  /// Calls the platform up for the time (0 or less: for good); only while it is hidden.
  void ActivateTempPlatform(float i_fTime);
  /// The current state's exit action, then the new state.
  void ChangeToState(ETempPlatformStates i_eState);
  void ResetPlatform() {}

  ETempPlatformStates m_eState;
  int m_boPermanent;
  float m_fActivateTime;
  float m_fFadeTime;
  float m_fCurrentAlpha;
  float m_fMinAlpha;

 private:
  void SetAlpha(float i_fAlpha);
};
