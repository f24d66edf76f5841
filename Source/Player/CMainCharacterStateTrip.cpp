/*
 * Fixes the slide's velocity once, from the facing on entry, and feeds it to the character every
 * frame, so turning later does not bend the slide.
 */
#include "CMainCharacterStateTrip.h"

#include "CPropMainCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"

// The slide's speed, in units a sixtieth, and the scale Update gives it.
static const float kTripSpeed = 12.0f, kTripInputScale = 60.0f;

void CMainCharacterStateTrip::GainFocus() {
  CMainCharacterState::GainFocus();
  // Zeroed first, so entry without a transform keeps no speed from an earlier trip.
  m_vVelocity[0] = m_vVelocity[1] = m_vVelocity[2] = 0.0f;
  m_vVelocity[3] = 1.0f;
  CPropMainCharacter* c = m_stateSystem ? MainCharacter() : nullptr;
  if (!c || !c->transform) return;
  float facing[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaQuatToDirection(facing, c->transform->orientation, nullptr);
  bmVanillaVectorScaleToLength(m_vVelocity, facing, kTripSpeed);
  m_vVelocity[3] = 1.0f;
}

void CMainCharacterStateTrip::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = m_stateSystem ? MainCharacter() : nullptr;
  if (!c || !c->character) return;
  float v[4];
  // 12 units a sixtieth times 60 gives 720 units a second.
  for (int k = 0; k < 3; ++k) v[k] = m_vVelocity[k] * kTripInputScale;
  v[3] = 1.0f;
  c->Character_SetInputVelocity(v, 0);
}
