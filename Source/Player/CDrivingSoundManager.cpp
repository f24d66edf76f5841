/*
 * Cross-fades three looping engine samples by a smoothed copy of the car's speed. StartUp needs a
 * current level with a sound manager, otherwise no loop is created. Update then moves the smoothed
 * speed a little each frame and works in one of two states, below and above kFadeSpeed, which hand
 * over to each other. Shutdown, which the destructor also runs, stops the loops and drops the
 * pointers.
 */
#include "CDrivingSoundManager.h"

#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bKernel/crc.h"
#include "feCore/CFSystem.h"

// The smoothed speed at which low has replaced idle, and the span above it over which high replaces low.
static const float kFadeSpeed = 8.0f, kAccelSpan = 52.0f;
static const float kBasePitch = 3.0f, kPitchSpan = 10.0f;
static const int kHighVolumeCap = 180;
static const float kFastSpeed = 60.0f, kFastTracking = 0.005f, kSlowTracking = 0.04f, kTrackingDrop = 0.035f;

static CSFXManager* LevelSounds() {
  return g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel->m_pxSFXManager : nullptr;
}

CDrivingSoundManager::~CDrivingSoundManager() { Shutdown(); }

void CDrivingSoundManager::StartUp() {
  CSFXManager* sounds = LevelSounds();
  if (!sounds) return;
  // Kept by the sound-effect manager until Shutdown stops them, so the pointers held here stay good.
  auto loop = [&](const char* name, unsigned char volume) {
    return sounds->PlayAdvancedSound(bkStringCRC(name, 0), volume, 1, nullptr, nullptr, 0, 0, 0, 0xFFFFFFFFu, 0.0f);
  };
  m_pxIdleSound = loop(DRIVING_SOUND_ENGINE_IDLE, 255);
  m_pxLowSound = loop(DRIVING_SOUND_ENGINE_LOW, 0);
  m_pxHighSound = loop(DRIVING_SOUND_ENGINE_HIGH, 0);
  if (m_pxLowSound) {
    CSFXManager::ShiftSoundResourceFrequency(m_pxLowSound, kBasePitch);
    CSFXManager::ShiftSoundResourceFrequency(m_pxHighSound, kBasePitch);
  }
}

void CDrivingSoundManager::Shutdown() {
  // Without a current level no stop is requested; the pointers are cleared all the same.
  if (CSFXManager* sounds = LevelSounds())
    for (CFSoundResource* s : {m_pxLowSound, m_pxIdleSound, m_pxHighSound})
      if (s) sounds->StopSound(s);
  m_pxIdleSound = m_pxLowSound = m_pxHighSound = nullptr;
}

float CDrivingSoundManager::GetTracking() const {
  // Speed 0 gives 0.04, 30 gives 0.0225 and 60 gives 0.005, so the two branches meet without a
  // jump.
  if (m_fInternalVelocity > kFastSpeed) return kFastTracking;
  return kSlowTracking - kTrackingDrop * m_fInternalVelocity / kFastSpeed;
}

void CDrivingSoundManager::SetSampleVolume(CFSoundResource* pxSample, int nVolume) {
  if (!pxSample) return;
  if (CSFXManager* sounds = LevelSounds()) sounds->SetSoundVolume(pxSample, nVolume < 0 ? 0 : nVolume > 255 ? 255 : nVolume);
}

void CDrivingSoundManager::Update(float fVelocity) {
  // The rate comes from the previous smoothed speed. From rest, one sixtieth at a car speed of 50
  // has k = 0.04 and moves the value to 2.
  const float k = GetTracking() * CFSystem::deltaT60ths;
  m_fInternalVelocity = m_fInternalVelocity * (1.0f - k) + fVelocity * k;
  if (m_eDrivingSoundState == EDRIVING_SOUND_STATE_FADE) {
    // The last fading frame usually stops short of the end volumes, so the hand-over sets them
    // exactly.
    if (m_fInternalVelocity >= kFadeSpeed) {
      SetSampleVolume(m_pxLowSound, 255);
      SetSampleVolume(m_pxIdleSound, 0);
      m_eDrivingSoundState = EDRIVING_SOUND_STATE_MAIN_ACCEL;
      return;
    }
    // 0.125 is 1 / kFadeSpeed and has to change with it. Speed 2 gives a = 0.25: low at 63, idle
    // at 191.
    const float a = m_fInternalVelocity * 0.125f;
    SetSampleVolume(m_pxLowSound, (int)(a * 255.0f));
    SetSampleVolume(m_pxIdleSound, (int)((1.0f - a) * 255.0f));
    return;
  }
  // Only pitch and the high loop are reset here; the fade branch sets low and idle from the next
  // frame on.
  if (m_fInternalVelocity < kFadeSpeed) {
    CSFXManager::ShiftSoundResourceFrequency(m_pxLowSound, kBasePitch);
    CSFXManager::ShiftSoundResourceFrequency(m_pxHighSound, kBasePitch);
    SetSampleVolume(m_pxHighSound, 0);
    m_eDrivingSoundState = EDRIVING_SOUND_STATE_FADE;
    return;
  }
  // t is 0 at speed 8 and 1 at 60. Speed 34 gives 0.5: pitch 8, low and high both at 127. Above 60
  // the pitch goes on rising, while the low volume turns negative and is clamped to 0.
  const float t = (m_fInternalVelocity - kFadeSpeed) / kAccelSpan;
  CSFXManager::ShiftSoundResourceFrequency(m_pxLowSound, kBasePitch + kPitchSpan * t);
  CSFXManager::ShiftSoundResourceFrequency(m_pxHighSound, kBasePitch + kPitchSpan * t);
  SetSampleVolume(m_pxLowSound, (int)((1.0f - t) * 255.0f));
  const int high = (int)(t * 255.0f);
  SetSampleVolume(m_pxHighSound, high > kHighVolumeCap ? kHighVolumeCap : high);
}
