/*
 * Takes a flying character through an engine failure: a penalty on entry, then a timed wait that
 * ends in flight or death. GainFocus takes the fuel or health, starts the sounds, the shake and
 * the effects, and swaps the plane's render parms for a set owned by this state. Update weighs the
 * time in the state against the fuel and the profile's limit to choose the next state, and
 * animates the propellers and the outline. LoseFocus silences the alarms and gives the plane its
 * own parms back, dropping the reference taken on entry.
 */
#include "CMainCharacterStateStall.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "FlightNodes.h"
#include "Effects/Graphics.h"
#include "FlightMessages.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "bKernel/crc.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeProp.h"

static const unsigned char kFullVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// A stall lasts at least this long before the engine may restart.
static const float kShortestStall = 2.0f;
// The warning outline: yellowish, pulsing up to this thickness twice a second.
static const float kOutlineThickness = 1.5f, kOutlinePulseThickness = 10.0f;
static const int kOutlineR = 255, kOutlineG = 255, kOutlineB = 127, kOutlineA = 127;
// The propellers sputter: on for 0.1 to 0.2 s, off for 0.4 to 0.8 s.
static const float kBubbleOnBase = 0.1f, kBubbleOffBase = 0.4f;
// The skydiver's hit.
static const char* const kGlideHitAnim = "qf_glide_hit01";
static const float kGlideHitBlend = 0.5f;
static const float kWobbleAmplitude = 40.0f, kWobbleDuration = 1.0f, kWobblesPerSecond = 2.0f;
static const int kWobbleStyle = 3;
static const float kRumblePower = 0.5f, kRumbleDuration = 0.75f, kRumbleAttack = 0.1f;
static const float kPi = 3.14159265f;


// Walks pointers to the info's own node references; a reference that FlightEffect resolves to null
// is skipped.
static void SwitchFlames(const CECMainCharacter* info, int i_boOn) {
  for (const TFWorldNodeRef* ref : {&info->permamentFlameEffect, &info->flameEffect1, &info->flameEffect2,
                                    &info->flameEffect3, &info->flameEffect4, &info->flameEffect5})
    if (CFWorldNodeEffect* flame = FlightEffect(*ref)) {
      if (i_boOn)
        flame->SwitchOn();
      else
        flame->SwitchOff();
    }
}

/// The aircraft model's actor resource, or null.
static CFActorResource* AircraftActor(const CECMainCharacter* info) {
  CFWorldNode* node = info ? info->aircraft.Node() : nullptr;
  CFWorldNodeProp* prop = node ? dynamic_cast<CFWorldNodeProp*>(node) : nullptr;
  return prop ? prop->actorResource : nullptr;
}

// The outline set is built once and reused by each stall. The actor is handed this same object, so
// Update changes the outline by writing to the set, without going back to the actor.
CMainCharacterStateStall::CMainCharacterStateStall() {
  m_pxPlaneStallRenderParms = new ("File", 0, 0x1001) CFRenderParms();
  m_pxPlaneStallRenderParms->SetRenderMode_Normal(0);
  m_pxPlaneStallRenderParms->SetRenderMode_Outlined(1, kOutlineThickness, kOutlineR, kOutlineG, kOutlineB, kOutlineA, 0);
}

// Preserved parms are still held here if the state is destroyed in the middle of a stall, before
// LoseFocus could give them back.
CMainCharacterStateStall::~CMainCharacterStateStall() {
  if (m_pxPreservedPlaneRenderParms) m_pxPreservedPlaneRenderParms->Release();
  m_pxPreservedPlaneRenderParms = nullptr;
  if (m_pxPlaneStallRenderParms) m_pxPlaneStallRenderParms->Release();
  m_pxPlaneStallRenderParms = nullptr;
}

void CMainCharacterStateStall::Input() { MainCharacter()->FlightInput(1); }

void CMainCharacterStateStall::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  m_boReleaseStall = 1;
  m_fRestartTime = 0.0f;
  // Cleared before UpdateAlarmSound is called further down, since that starts the sounds only
  // while this is 0.
  m_boAlarmSoundsActive = 0;
  c->m_nCountdownSoundStep = 0;
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  const CCharacterControlFlyingProfile* p = c->m_pxControlFlyingProfile;
  // The penalty: a fuel segment, or a skydiver's life.
  if (c->m_eFlyingPlayerType != 1) {
    // A segment is 100 divided by the profile's segment count: with 4 segments a fuel of 60 falls
    // to 35, and a fuel of 10 stops at 0. Infinite fuel costs nothing, and neither does a count of
    // zero, which also keeps the division away from zero.
    if (!(progress && progress->m_boInfiniteFuel) && p && p->m_fFuelSegments > 0.0f)
      c->m_fFuel = fmaxf(0.0f, c->m_fFuel - 100.0f / p->m_fFuelSegments);
  } else {
    // Infinite lives or infinite health spare the deduction, but the test for zero health below
    // still runs.
    if (!c->m_boInfiniteLives && !(progress && progress->m_boInfiniteHealth)) c->m_fHealth -= 1.0f;
    if (c->m_fHealth <= 0.0f) {
      // God mode refills a drained skydiver to the starting health; otherwise Death is asked for
      // and the motion stopped. The rest of GainFocus runs in either case.
      if (c->m_bGodMode) {
        c->m_fHealth = c->m_xControlProfile.m_fStartingHealth;
      } else {
        m_stateSystem->ChangeToState(&c->m_xStates.xDeath);
        c->m_vMovementVelocity60ths[0] = c->m_vMovementVelocity60ths[1] = c->m_vMovementVelocity60ths[2] = 0.0f;
        c->m_vMovementVelocity60ths[3] = 1.0f;
      }
    }
  }
  c->m_uFlightEffects |= FLIGHT_EFFECT_boShake;
  CSFXManager* sounds = FlightLevelSounds();
  if (sounds && c->transform)
    sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_ROCKET_CRASHSPIN], kFullVolume, c->transform->position, 0,
                      kSoundMinRange, kSoundMaxRange);
  // Comes after the fuel penalty, so a tank emptied by that penalty sounds its alarm on entry.
  UpdateAlarmSound();
  const CECMainCharacter* info = c->MainCharacterInfo();
  // LoseFocus tests the same player type to undo the lights and the outline, so the two conditions
  // have to stay alike.
  if (c->m_eFlyingPlayerType == 0 && info) {
    for (CFWorldNodeEffect* light : {FlightEffect(info->winglightL), FlightEffect(info->winglightR)})
      if (light) {
        light->Reset();
        light->SwitchOn();
      }
    if (CFActorResource* actor = AircraftActor(info)) {
      // A set still held from before is released first. The actor's current set then gets a
      // reference of its own before SetRenderParms replaces it; without that, the actor's might be
      // the last one and the set could be gone when LoseFocus wants it.
      if (m_pxPreservedPlaneRenderParms) m_pxPreservedPlaneRenderParms->Release();
      m_pxPreservedPlaneRenderParms = actor->renderParms;
      if (m_pxPreservedPlaneRenderParms) m_pxPreservedPlaneRenderParms->AddRef();
      actor->SetRenderParms(m_pxPlaneStallRenderParms);
    }
  }
  c->SetInvulernability(p ? p->m_fCrashInvulnerableTime : 0.0f, 1, 1);
  if (info) {
    if (CFWorldNode* smoke = info->smokeEffect.Node())
      UtilSwitchOnEffectRecursive(smoke, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 1, 0, 0);
    if (c->m_eFlyingPlayerType == 1) {
      c->PlayAnimOfType(bkStringCRC(kGlideHitAnim, 0), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kGlideHitBlend, 1.0f,
                        0.0f);
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      if (level && level->cameraContext)
        level->cameraContext->Wobble(kWobbleAmplitude, kWobbleDuration, kWobbleStyle, kWobblesPerSecond);
    }
    // The flames go out whatever the flying type; Update lights them again when the engine
    // restarts with fuel in the tank.
    SwitchFlames(info, 0);
  }
  c->AddRumble(kRumblePower, kRumbleDuration, kRumbleAttack, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);
}

void CMainCharacterStateStall::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  c->FlightUpdate(0);
  c->FlightShootingUpdate();
  const CCharacterControlFlyingProfile* p = c->m_pxControlFlyingProfile;
  const CECMainCharacter* info = c->MainCharacterInfo();
  // The time in the state counts sixtieths of a second, so 150 is 2.5 seconds. The profile's limit
  // is compared in seconds, while the outline pulse below uses the sixtieths.
  const float sixtieths = m_stateSystem->m_timeInCurrentState60ths;
  const float t = sixtieths / 60.0f;
  // The limit is tested before the restart, so outside god mode a stall time of 2 seconds or less
  // leaves no chance to recover. With a limit of 5 seconds and a fuel of 35, flight resumes just
  // after 2 seconds; with no fuel the wait runs past 5 and ends in Death. Without a profile there
  // is no limit.
  if (p && t > p->m_fStallTime) {
    if (!c->m_bGodMode) {
      m_stateSystem->ChangeToState(&c->m_xStates.xDeath);
    } else {
      c->m_fFuel = 100.0f;
      m_stateSystem->ChangeToState(&c->m_xStates.xFly);
    }
  } else if (t > kShortestStall && c->m_fFuel > 0.0f) {
    if (info) SwitchFlames(info, 1);
    if (c->m_bGodMode) c->m_fFuel = 100.0f;
    m_stateSystem->ChangeToState(&c->m_xStates.xFly);
  }
  // The propellers sputter.
  CFWorldNodeEffect* left = info ? FlightEffect(info->propEffectL) : nullptr;
  CFWorldNodeEffect* right = info ? FlightEffect(info->propEffectR) : nullptr;
  if (left && right) {
    m_fBubbleTime += CFSystem::deltaTSeconds;
    // The duration starts at 0 with the bubbles off, so the first stall switches the propellers on
    // at its first update. Nothing here is reset on entry: a later stall carries on with the phase
    // the last one left.
    if (m_fBubbleTime >= m_fBubbleDuration) {
      m_bBubbles = !m_bBubbles;
      // r lies between 0 and 1 as long as bmVanillaRand stays within 0 to 32767. At 0.5 a burst
      // lasts 0.15 seconds and a pause 0.6.
      const float r = (float)bmVanillaRand() / 32767.0f;
      if (m_bBubbles) {
        m_fBubbleDuration = kBubbleOnBase + kBubbleOnBase * r;
        left->SwitchOn();
        right->SwitchOn();
      } else {
        m_fBubbleDuration = kBubbleOffBase + kBubbleOffBase * r;
        left->SwitchOff();
        right->SwitchOff();
      }
      m_fBubbleTime = 0.0f;
    }
  }
  // The warning outline pulses from nothing, twice a second.
  float angle = (sixtieths / 30.0f) * 2.0f * kPi - kPi * 0.5f;
  // At 0 sixtieths the angle is -pi/2, the sine -1 and the thickness 0; at 15 the sine is 1 and
  // the thickness 10; at 30 it is back to 0. Taking off whole turns leaves the sine as it was and
  // keeps its argument small.
  angle = fmodf(angle, 2.0f * kPi);
  m_pxPlaneStallRenderParms->SetRenderMode_Outlined(1, (sinf(angle) + 1.0f) * 0.5f * kOutlinePulseThickness, kOutlineR,
                                                    kOutlineG, kOutlineB, kOutlineA, 0);
}

void CMainCharacterStateStall::UpdateAlarmSound() {
  CPropMainCharacter* c = MainCharacter();
  CSFXManager* sounds = FlightLevelSounds();
  const CFlyingSoundCRCS& crcs = c->m_xFlyingSoundCRCS;
  // The flag is cleared even without a sound manager, so a later call can start the alarm afresh
  // once the bars are gone and the tank is still empty.
  if (FlightCutsceneBarsShowing() || c->m_bHeld) {
    if (m_boAlarmSoundsActive) {
      if (sounds) {
        sounds->StopSound(crcs.m_nFlyingOutOfFuelLoopCRC);
        sounds->StopSound(crcs.m_nFlyingStallAlarmCRC);
      }
      m_boAlarmSoundsActive = 0;
    }
    return;
  }
  // The flag keeps the loop from being started again on every call. It stands for both sounds,
  // which start and stop as a pair.
  if (sounds && !m_boAlarmSoundsActive && c->m_fFuel <= 0.0f) {
    sounds->PlayAdvancedSound(crcs.m_nFlyingOutOfFuelLoopCRC, kFullVolume, 0, c->movingTransform, nullptr, 1, 0, 0,
                              (unsigned int)-1, 0.0f);
    sounds->PlaySound(crcs.m_nFlyingStallAlarmCRC, kFullVolume, nullptr, 0, kSoundMinRange, kSoundMaxRange);
    m_boAlarmSoundsActive = 1;
  }
}

void CMainCharacterStateStall::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  const CFlyingSoundCRCS& crcs = c->m_xFlyingSoundCRCS;
  if (CSFXManager* sounds = FlightLevelSounds()) {
    if (m_boAlarmSoundsActive) {
      sounds->StopSound(crcs.m_nFlyingOutOfFuelLoopCRC);
      sounds->StopSound(crcs.m_nFlyingStallAlarmCRC);
      m_boAlarmSoundsActive = 0;
    }
    // A character that is held leaves the stall without the engine's start sound.
    if (!c->m_bHeld)
      sounds->PlayAdvancedSound(crcs.m_nFlyingStartEngineCRC, kFullVolume, 0, c->movingTransform, nullptr, 1, 0, 0,
                                (unsigned int)-1, 0.0f);
  }
  c->m_uFlightEffects &= ~FLIGHT_EFFECT_boShake;
  const CECMainCharacter* info = c->MainCharacterInfo();
  if (c->m_eFlyingPlayerType == 0 && info) {
    for (CFWorldNodeEffect* light : {FlightEffect(info->winglightL), FlightEffect(info->winglightR)})
      if (light) light->SwitchOff();
    // This state's reference is dropped whether or not the aircraft's actor can still be found,
    // and the null afterwards says that nothing is held.
    if (m_pxPreservedPlaneRenderParms) {
      if (CFActorResource* actor = AircraftActor(info)) actor->SetRenderParms(m_pxPreservedPlaneRenderParms);
      m_pxPreservedPlaneRenderParms->Release();
      m_pxPreservedPlaneRenderParms = nullptr;
    }
  }
}
