/*
 * Handles a hit on the giant character, with a full reaction only for electricity: a throw up and
 * away from the source, a slide after landing, then a stop and GiantNimbrelGeneralInit. Other hit
 * types just stop the character. The hit type and both hit positions must be set before GainFocus,
 * which reads them.
 */
#include "CMainCharacterStateGiantHit.h"

#include "CPropMainCharacter.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"

// The shock's throw: up, and back from its source (units a frame, scaled to sixtieths).
static const float kShockJump = 1000.0f, kShockRecoil = 4000.0f;
static const float kRumblePower = 1.0f, kRumbleDuration = 0.5f;
// The slide after landing: how long (seconds) and what it keeps of its speed each frame.
static const float kSlideTime = 1.0f, kSlideKeep = 0.95f;

/// The character's input, extra and full velocities zeroed.
static void StopCharacter(CPropMainCharacter* c) {
  if (!c->character) return;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  c->Character_SetInputVelocity(zero, 0);
  c->Character_SetExtraVelocity(zero, 0, 0.0f);
  c->Character_SetVelocity(zero, 1, 0);
}

void CMainCharacterStateGiantHit::GainFocus() {
  CMainCharacterState::GainFocus();
  m_pxCharacter = m_stateSystem ? MainCharacter() : nullptr;
  CPropMainCharacter* c = m_pxCharacter;
  if (!c) return;
  m_vVelocity[0] = m_vVelocity[1] = m_vVelocity[2] = 0.0f;
  m_vVelocity[3] = 1.0f;
  StopCharacter(c);
  if (m_eHitType != EPSEHIT_TYPE_HAZARD_ELECTRICITY) return;
  // Scales the throw to the frame: at two sixtieths the jump is 500 instead of 1000. A frame of no
  // length gives no throw rather than a division by zero.
  const float perSixtieth = CFSystem::deltaT60ths > 0.0f ? 1.0f / CFSystem::deltaT60ths : 0.0f;
  if (c->character) {
    const float jump[4] = {0.0f, kShockJump * perSixtieth, 0.0f, 1.0f};
    c->Character_SetVelocity(jump, 1, 0);
  }
  float away[4];
  // From the source towards the impact point, so the character is pushed away from what hit it.
  for (int k = 0; k < 3; ++k) away[k] = m_vHitImpactPosition[k] - m_vHitSourcePosition[k];
  away[3] = 1.0f;
  bmVanillaVectorNorm(m_vRepelDirection, away);
  m_vRepelDirection[3] = 1.0f;
  for (int k = 0; k < 3; ++k) m_vVelocity[k] = m_vRepelDirection[k] * kShockRecoil * perSixtieth;
  if (c->character) c->Character_SetExtraVelocity(m_vVelocity, 1, 0.0f);
  c->AddRumble(kRumblePower, kRumbleDuration, 0.0f, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);
  m_fSlideTimer = 0.0f;
  m_boPerformSlide = 0;
}

void CMainCharacterStateGiantHit::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = m_pxCharacter;
  if (!c || m_eHitType != EPSEHIT_TYPE_HAZARD_ELECTRICITY) return;
  if (!m_boPerformSlide) {
    // The slide time starts only at landing, so the length of the throw does not shorten it.
    if (c->OnGround(nullptr, nullptr)) {
      m_boPerformSlide = 1;
      m_fSlideTimer = kSlideTime;
    }
    return;
  }
  m_fSlideTimer -= CFSystem::deltaTSeconds;
  if (m_fSlideTimer < 0.0f) m_fSlideTimer = 0.0f;
  if (m_fSlideTimer > 0.0f) {
    if (c->character) {
      float v[4];
      for (int k = 0; k < 4; ++k) v[k] = c->character->extraVelocity[k];
      for (int k = 0; k < 3; ++k) v[k] *= kSlideKeep;
      c->Character_SetExtraVelocity(v, 1, 0.0f);
    }
    return;
  }
  StopCharacter(c);
  c->GiantNimbrelGeneralInit();
}

void CMainCharacterStateGiantHit::LoseFocus() {
  CMainCharacterState::LoseFocus();
  // Clears the type so that an old shock is not replayed on the next entry.
  m_eHitType = EPSEHIT_TYPE_NOOF_ENTRIES;
}
