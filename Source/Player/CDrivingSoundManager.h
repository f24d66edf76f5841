// The car's engine sound: three looping samples (idle, low, high) cross-faded by a smoothed speed, the
// low and high ones raised in pitch as the car goes faster.
#pragma once

class CFSoundResource;

#define DRIVING_SOUND_ENGINE_IDLE "s_dieselhotrod_idle.wav"
#define DRIVING_SOUND_ENGINE_LOW "s_dieselhotrod_low.wav"
#define DRIVING_SOUND_ENGINE_HIGH "s_dieselhotrod_high.wav"

enum EDrivingSoundState {
  EDRIVING_SOUND_STATE_FADE = 0,        // idle fading into low
  EDRIVING_SOUND_STATE_MAIN_ACCEL = 1,  // low fading into high, pitch rising
};

class CDrivingSoundManager {
 public:
  CDrivingSoundManager() = default;
  ~CDrivingSoundManager();
  CDrivingSoundManager(const CDrivingSoundManager&) = delete;
  CDrivingSoundManager& operator=(const CDrivingSoundManager&) = delete;
  /// Starts the three loops: idle at full volume, low and high silent.
  void StartUp();
  /// Stops the three loops and forgets them.
  void Shutdown();
  void Update(float fVelocity);
  /// The smoothing rate per sixtieth: faster cars smooth more slowly.
  float GetTracking() const;
  /// The volume clamped to 0..255; nothing without a sample.
  void SetSampleVolume(CFSoundResource* pxSample, int nVolume);

  CFSoundResource* m_pxIdleSound = nullptr;
  CFSoundResource* m_pxLowSound = nullptr;
  CFSoundResource* m_pxHighSound = nullptr;
  EDrivingSoundState m_eDrivingSoundState = EDRIVING_SOUND_STATE_FADE;
  float m_fInternalVelocity = 0.0f;
};
