// The game's controller with its rumble envelopes, and its camera context.
#include "CQFController.h"

#include <math.h>
#include "CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"

namespace {
// Mixes timed rumble envelopes into one motor value per frame. The controller's list owns the
// envelopes; UpdateRumble samples each one and then steps it, and an expired envelope removes
// itself during that walk. The camera context limits a wobble and, when vibration is on, asks each
// main character present for a matching rumble before passing the wobble to the engine.
const float kMaxDuration = 3.0f;
const float kKickSeconds = 0.05f;   // the start of an envelope kicks harder
const float kMotorThreshold = 0.1f;  // a smaller sum leaves the motor off
const float kMaxWobble = 120.0f;
const int kFullMotor = 65535;
const float kPi = 3.14159265358979f;
}  // namespace

// --- Envelopes ---

CControllerRumble::CControllerRumble(float delay, float amplitude, float duration, int motor, EBRumbleStyle style,
                                     float attack, float decay)
    : m_boActive(0),
      m_fDuration(duration > kMaxDuration ? kMaxDuration : duration),
      m_fAmplitude(amplitude > 1.0f ? 1.0f : amplitude),
      m_fAttack(attack > 1.0f ? 1.0f : attack),
      m_fDecay(decay > 1.0f ? 1.0f : decay),
      m_nMotor(motor),
      m_eStyle(style),
      m_fTimer(0.0f),
      m_fDelay(delay < 0.0f ? 0.0f : delay),
      m_pxToMe(nullptr) {}

CControllerRumble::~CControllerRumble() {
  // The outside pointer is cleared only if it still names this envelope, so one already reused for
  // a newer envelope is left alone.
  if (m_pxToMe && *m_pxToMe == this) *m_pxToMe = nullptr;
}

void CControllerRumble::Destroy() { Util_CListEntry::Destroy(); }

Util_CListEntry* CControllerRumble::Update() {
  m_fTimer += CFSystem::deltaTSeconds;
  if (!m_boActive) {
    if (m_fTimer >= m_fDelay) m_boActive = 1;
    return this;
  }
  if (m_fTimer > m_fDelay + m_fDuration) {
    m_boActive = 0;
    // Read before Destroy, which deletes this object. The caller continues from the returned
    // entry's m_next, so no envelope is skipped.
    Util_CListEntry* before = m_prev;
    Destroy();
    return before;
  }
  return this;
}

// With amplitude 0.8, duration 2, attack 0.25, decay 0.5 and the smooth style, t = 0.25 gives
// attack 0.25 / 0.5 = 0.5 and decay 1.75 / 1, capped at 1, so the result is 0.4.
float CControllerRumble::CurrentAmplitude(int motorMask) {
  const float t = m_fTimer - m_fDelay;
  if (!(m_nMotor & motorMask) || !m_boActive || t > m_fDuration) return 0.0f;
  const float attackTime = m_fDuration * m_fAttack, decayTime = m_fDuration * m_fDecay;
  // A zero attack or decay time means full strength at once and avoids a division by zero.
  float attack = attackTime != 0.0f ? t / attackTime : 1.0f;
  if (attack > 1.0f) attack = 1.0f;
  float decay = decayTime != 0.0f ? (m_fDuration - t) / decayTime : 1.0f;
  if (decay > 1.0f) decay = 1.0f;
  float wave = 1.0f;
  switch (m_eStyle) {
    case EBRUMBLESTYLE_ABSSIN: wave = fabsf(sinf(kPi * t)); break;
    // Starts with the off half: t = 0.3 gives 0 and t = 0.6 gives 1.
    case EBRUMBLESTYLE_SQUARE: wave = (float)((int)(2.0f * t) % 2); break;
    case EBRUMBLESTYLE_SAWTOOTH: wave = t - (float)(int)t; break;
    case EBRUMBLESTYLE_RANDOM:
      bHoldRand = bHoldRand * 214013u + 2531011u;
      wave = (float)((bHoldRand >> 16) & 0x7FFF) * (1.0f / 32767.0f);
      break;
    default: break;
  }
  // An amplitude of 0.4 counts as 0.7 during the first 0.05 s. The attack still scales it, so the
  // kick is strongest with no attack.
  const float strength = t < kKickSeconds ? 0.5f + 0.5f * m_fAmplitude : m_fAmplitude;
  return strength * attack * decay * wave;
}

// --- The controller ---

CQFController::CQFController() : m_boUpdateRumble(0) {}

CQFController::~CQFController() { m_xRumbleList.Clear(1); }

void CQFController::Update() {
  CFController::Update();
  // While the flag is off, envelopes neither play nor age.
  if (m_boUpdateRumble) UpdateRumble();
}

int CQFController::UpdateRumble() {
  float sum = 0.0f;
  for (Util_CListEntry* e = m_xRumbleList.GetFirst(); e && e != &m_xRumbleList.m_head;) {
    CControllerRumble* rumble = static_cast<CControllerRumble*>(e);
    sum += rumble->CurrentAmplitude(1);
    // Sampled above first, because Update may delete the envelope.
    e = rumble->Update()->m_next;
  }
  // A sum of 0.1 becomes 0.2 of full power, or 13107; from 0.5 upwards the motor runs at its
  // maximum.
  const float level = sum < kMotorThreshold ? 0.0f : sum * 2.0f;
  const int value = level >= 1.0f ? kFullMotor : (int)(level * (float)kFullMotor);
  biFFSetParm(padNumber, BIFFPARM_AMPLITUDE, value);
  return value;
}

void CQFController::AddRumble(CControllerRumble* rumble) {
  if (rumble) m_xRumbleList.AddEntry(rumble, 1);
}

void CQFController::StopAllRumbles() {
  m_xRumbleList.Clear(1);
  biFFSetParm(padNumber, BIFFPARM_AMPLITUDE, 0);
}

void CQFController::fLostVisibility() {
  if (m_boUpdateRumble) StopAllRumbles();
  CFController::fLostVisibility();
}

void CQFController::fGainedVisibility() { CFController::fGainedVisibility(); }

// --- The camera context ---

void CQFCameraContext::Wobble(float amplitude, float duration, int style, float wobblesPerSec) {
  // Limited before the division below, so the rumble amplitude does not exceed 1: a wobble of 60
  // gives 0.5.
  if (amplitude > kMaxWobble) amplitude = kMaxWobble;
  if (duration > kMaxDuration) duration = kMaxDuration;
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  if (options && options->m_xCurrentOptions.m_uOptionsFlags.m_boVibration) {
    for (int slot = 1; slot >= 0; --slot)
      if (CPropMainCharacter* character = g_globalData.m_axMainCharacters[slot])
        character->AddRumble(amplitude / kMaxWobble, duration, 0.0f, duration * 0.25f, 0.0f, EBRUMBLESTYLE_SMOOTH);
  }
  CFCameraContext::Wobble(amplitude, duration, style, wobblesPerSec);
}

void CQFCameraContext::WobbleWithoutRumble(float amplitude, float duration, int style, float wobblesPerSec) {
  CFCameraContext::Wobble(amplitude, duration, style, wobblesPerSec);
}

CFFactoryClass* ClassFactory_CQFController() { return new ("File", 0, 0x1001) CQFController(); }
CFFactoryClass* ClassFactory_CQFCameraContext() { return new ("File", 0, 0x1001) CQFCameraContext(); }
