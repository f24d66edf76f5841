/*
 * Runs the sounds and effects around normal flight, while the character's own FlightInput and
 * FlightUpdate do the flying. GainFocus resets the sound flags and starts the flames, Update then
 * brings in the engine loop and the movement loop and settles the flame size, and LoseFocus stops
 * the sounds. The flame sizes live in entity classes, so the original sizes are recorded once and
 * each later size is worked out from them. CollisionCallback is static and finds the character
 * from the two bodies; it may move the character into the stall state.
 */
#include "CMainCharacterStateFly.h"

#include <algorithm>

#include "CPropMainCharacter.h"
#include "FlightNodes.h"
#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/UtilNodes.h"
#include "bKernel/crc.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_DefaultParticleSystem.h"

static const unsigned char kFullVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// At full stick the movement loop is raised by five semitones, at half stick by 2.5.
static const float kMovementFadeInMs = 200.0f, kMovementPitchSemitones = 5.0f;
static const float kHitDamage = 100.0f;
static const float kScrapeSeconds = 0.25f;
static const char* const kMetalImpactSound = "s_metal_impact.wav";
static const char* const kScrapeLoopSound = "s_plane_scrape_loop.wav";


/// The six flame effects, in order (null where the attribute names no effect).
static void FlameEffects(const CECMainCharacter* info, CFWorldNodeEffect** o_apxFlames) {
  const TFWorldNodeRef* refs[FLY_FLAME_EFFECT_COUNT] = {&info->permamentFlameEffect, &info->flameEffect1, &info->flameEffect2,
                                                        &info->flameEffect3, &info->flameEffect4, &info->flameEffect5};
  // The order must stay fixed, because the index also picks the entry in
  // m_fFlameEffectOriginalSize.
  for (int i = 0; i < FLY_FLAME_EFFECT_COUNT; ++i) o_apxFlames[i] = FlightEffect(*refs[i]);
}

/// The particle system's entity class, whose size every node sharing it shows.
static CECDefaultParticleSystem* FlameClass(CFWorldNodeEffect* i_pxFlame) {
  return i_pxFlame && i_pxFlame->entityClass ? dynamic_cast<CECDefaultParticleSystem*>(i_pxFlame->entityClass) : nullptr;
}

/// Plays the sound tracking the character's moving transform.
static CFSoundResource* PlayTracked(CSFXManager* sounds, unsigned int crc, CPropMainCharacter* c, int preserve,
                                    float fadeInMs) {
  return sounds->PlayAdvancedSound(crc, kFullVolume, preserve, c->movingTransform, nullptr, 1, 0, 0, (unsigned int)-1,
                                   fadeInMs);
}

void CMainCharacterStateFly::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  // The first entry starts at normal size. Later ones start at 10, and Update takes that down by
  // 40 a second, reaching 1 after 9 / 40 = 0.225 seconds.
  m_fFlameEffectScaleUp = m_boFirst ? 1.0f : ROCKET_FLAME_RESTART_SCALE;
  m_boFirst = 0;
  m_boMovementSoundActive = 0;
  m_boPlaneStarted = 0;
  const CECMainCharacter* info = c->MainCharacterInfo();
  if (!info) return;
  if (c->m_eFlyingPlayerType == 0) {
    for (CFWorldNodeEffect* prop : {FlightEffect(info->propEffectL), FlightEffect(info->propEffectR)})
      if (prop) prop->SwitchOn();
    for (CFWorldNodeEffect* light : {FlightEffect(info->winglightL), FlightEffect(info->winglightR)})
      if (light) light->SwitchOff();
  }
  if (CFWorldNode* smoke = info->smokeEffect.Node()) UtilSwitchOffEffectRecursive(smoke, 0, 0, 0);
  CFWorldNodeEffect* flames[FLY_FLAME_EFFECT_COUNT];
  FlameEffects(info, flames);
  for (int i = 0; i < FLY_FLAME_EFFECT_COUNT; ++i) {
    if (!flames[i]) continue;
    if (CECDefaultParticleSystem* settings = FlameClass(flames[i])) {
      // Zero means not recorded yet. The first entry runs at scale 1 and stores the untouched
      // size; later entries multiply it, so a size of 2 starts at 20. Recording again while
      // enlarged would make the flames grow with each restart.
      if (m_fFlameEffectOriginalSize[i] != 0.0f)
        settings->initialSize = m_fFlameEffectOriginalSize[i] * m_fFlameEffectScaleUp;
      else
        m_fFlameEffectOriginalSize[i] = settings->initialSize;
    }
    flames[i]->Reset();
    flames[i]->SwitchOn();
  }
}

void CMainCharacterStateFly::Input() { MainCharacter()->FlightInput(0); }

void CMainCharacterStateFly::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  // The flames shrink back after a restart and are emitted with the character's motion.
  if (m_fFlameEffectScaleUp > 1.0f)
    m_fFlameEffectScaleUp = std::max(1.0f, m_fFlameEffectScaleUp - ROCKET_FLAME_SCALE_DOWN_SPEED * CFSystem::deltaTSeconds);
  if (const CECMainCharacter* info = c->MainCharacterInfo()) {
    CFWorldNodeEffect* flames[FLY_FLAME_EFFECT_COUNT];
    FlameEffects(info, flames);
    for (int i = 0; i < FLY_FLAME_EFFECT_COUNT; ++i) {
      if (!flames[i]) continue;
      CECDefaultParticleSystem* settings = FlameClass(flames[i]);
      // Skips flames whose size was not recorded, as scaling zero would shrink them to nothing.
      if (settings && m_fFlameEffectOriginalSize[i] != 0.0f)
        settings->initialSize = m_fFlameEffectOriginalSize[i] * m_fFlameEffectScaleUp;
      if (flames[i]->movingTransform && c->movingTransform)
        for (int k = 0; k < 4; ++k) flames[i]->movingTransform->velocityPer60th[k] = c->movingTransform->velocityPer60th[k];
    }
  }
  CSFXManager* sounds = FlightLevelSounds();
  const CFlyingSoundCRCS& crcs = c->m_xFlyingSoundCRCS;
  // The engine loop waits for the start sound to end.
  if (sounds && !m_boPlaneStarted && !sounds->IsSoundPlaying(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLANE_START])) {
    PlayTracked(sounds, crcs.m_nFlyingLoopCRC, c, 0, 0.0f);
    m_boPlaneStarted = 1;
  }
  if (sounds && m_boPlaneStarted) {
    const float magnitude = c->m_xControlData.nMagnitude;
    const bool moving = magnitude > 0.0f;
    if (!m_boMovementSoundActive && moving) {
      m_pxMovementSound = PlayTracked(sounds, crcs.m_nFlyingMoveLoopCRC, c, 1, kMovementFadeInMs);
      // The flag is set only when a sound was really obtained, so a failed start is tried again in
      // the next update while the stick is still held.
      if (m_pxMovementSound) {
        sounds->SetSoundVolume(m_pxMovementSound, (int)(magnitude * 255.0f));
        m_boMovementSoundActive = 1;
      }
    } else if (m_boMovementSoundActive && !moving) {
      PlayTracked(sounds, crcs.m_nFlyingMoveReleaseCRC, c, 0, 0.0f);
      // Stopped by CRC, and the pointer is dropped with it so that the block below cannot touch a
      // sound that has ended.
      sounds->StopSound(crcs.m_nFlyingMoveLoopCRC);
      m_boMovementSoundActive = 0;
      m_pxMovementSound = nullptr;
    }
    if (m_boMovementSoundActive && m_pxMovementSound) {
      CSFXManager::ShiftSoundResourceFrequency(m_pxMovementSound, magnitude * kMovementPitchSemitones);
      sounds->SetSoundVolume(m_pxMovementSound, (int)(magnitude * 255.0f));
    }
  }
  c->FlightUpdate(0);
  c->FlightShootingUpdate();
}

void CMainCharacterStateFly::LoseFocus() {
  CMainCharacterState::LoseFocus();
  const CFlyingSoundCRCS& crcs = MainCharacter()->m_xFlyingSoundCRCS;
  // Stops by CRC, because the engine loop and the release sound were started without keeping a
  // pointer.
  if (CSFXManager* sounds = FlightLevelSounds())
    for (unsigned int crc : {crcs.m_nFlyingLoopCRC, crcs.m_nFlyingMoveLoopCRC, crcs.m_nFlyingMoveReleaseCRC})
      sounds->StopSound(crc);
  m_pxMovementSound = nullptr;
}

void CMainCharacterStateFly::UserFunction2() {
  // Ends a running burst as well; otherwise the next Update would enlarge the restored sizes
  // again.
  m_fFlameEffectScaleUp = 1.0f;
  const CECMainCharacter* info = MainCharacter()->MainCharacterInfo();
  if (!info) return;
  CFWorldNodeEffect* flames[FLY_FLAME_EFFECT_COUNT];
  FlameEffects(info, flames);
  for (int i = 0; i < FLY_FLAME_EFFECT_COUNT; ++i) {
    CECDefaultParticleSystem* settings = FlameClass(flames[i]);
    if (settings && m_fFlameEffectOriginalSize[i] != 0.0f) settings->initialSize = m_fFlameEffectOriginalSize[i];
  }
}

int CMainCharacterStateFly::CollisionCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                              _TBSimulationCollision* i_pxCollision, int) {
  CPropMainCharacter* c = nullptr;
  CPropBase* other = nullptr;
  CPropMainCharacter::CollisionSides(i_pxBody1, i_pxBody2, &c, &other);
  // Contacts without the character, or during its death, have no effect at all.
  if (!c || c->IsInDeathState()) return 1;
  float* impact = i_pxCollision ? i_pxCollision->collision.impact : nullptr;
  if (other) other->Hit(EPSEHIT_TYPE_PLAYER_GENERAL, c, nullptr, impact, kHitDamage);
  const CECMainCharacter* info = c->MainCharacterInfo();
  // A character already stalling does not enter the state again, and the crash effect plays only
  // along with a new stall. The remaining reactions below do not depend on it.
  if (!c->m_xStates.xStall.IsActive() && info && info->allowStalling) {
    c->m_xStateSystem.ChangeToState(&c->m_xStates.xStall);
    if (CFWorldNode* crash = info->vehicleImpactEffect.Node()) {
      UtilSwitchOnEffectRecursive(crash, impact, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      if (c->movingTransform) UtilSetNodeVelocityRecursive(crash, c->movingTransform->velocityPer60th);
    }
  }
  // Without a flying profile the time is zero.
  c->SetInvulernability(c->m_pxControlFlyingProfile ? c->m_pxControlFlyingProfile->m_fCrashInvulnerableTime : 0.0f, 0, 1);
  if (CFWorldNodeEffect* sparks = info ? FlightEffect(info->collisionSparks) : nullptr) {
    sparks->SwitchOff();
    if (c->transform)
      for (CFTransform* t : {sparks->transform, sparks->nextTransform})
        if (t) {
          // Both the current and the next transform are moved, so neither keeps the place of an
          // earlier crash.
          for (int k = 0; k < 4; ++k) t->position[k] = c->transform->position[k];
          t->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
        }
    sparks->SetFlag(FEFFECTFLAG_RESTART, 0);
    sparks->SwitchOn();
  }
  CSFXManager* sounds = FlightLevelSounds();
  if (sounds && c->transform)
    sounds->PlaySound(bkStringCRC(kMetalImpactSound, 0), kFullVolume, c->transform->position, 1, kSoundMinRange,
                      kSoundMaxRange);
  // A second crash while the scrape still sounds neither restarts it nor the burger bits.
  if (c->m_fFlightHitTimer == 0.0f) {
    if (sounds) PlayTracked(sounds, bkStringCRC(kScrapeLoopSound, 0), c, 0, 0.0f);
    if (info)
      for (CFWorldNodeEffect* burger : {FlightEffect(info->burgerPickleEffect), FlightEffect(info->burgerTomatoEffect)})
        if (burger) burger->Restart();
  }
  // Set on every crash and only after the test above, so repeated contacts keep pushing the end
  // back and the scrape starts just once.
  c->m_fFlightHitTimer = kScrapeSeconds;
  return 1;
}
