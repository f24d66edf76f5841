/*
 * Turns an angle towards its aim by a fraction of the remaining gap, capped by speed; Init must
 * set the fields before the first Update.
 */
#include "CHomerAngleInertia.h"

#include "PowLookUpTables.h"
#include "bMaths/scalar.h"

static const float kPi = 3.14159265358979f;
static const float kTwoPi = 6.28318530717959f;

void CHomerAngleInertia::Init(float i_value, float i_valueAim, float i_factor, float i_maxSpeed) {
  m_value = bmVanillaAngularLimit(i_value);
  Init(i_valueAim, i_factor, i_maxSpeed);
}

void CHomerAngleInertia::Init(float i_valueAim, float i_factor, float i_maxSpeed) {
  m_valueAim = bmVanillaAngularLimit(i_valueAim);
  m_factor = i_factor;
  m_maxSpeed = i_maxSpeed;
}

float CHomerAngleInertia::Update(float i_deltaT) {
  const float k = 1.0f - HomerPow(1.0f - m_factor, i_deltaT);
  float diff = m_valueAim - m_value;
  // Both angles lie in -pi..pi, so the raw gap can near two pi: from 3 to -3 it is -6, which
  // becomes about 0.28.
  if (diff < -kPi)
    diff = (m_valueAim + kTwoPi) - m_value;
  else if (diff > kPi)
    diff = (m_valueAim - kTwoPi) - m_value;
  float delta = diff * k;
  const float cap = m_maxSpeed * i_deltaT;
  if (delta > cap) delta = cap;
  if (delta < -cap) delta = -cap;
  m_value = bmVanillaAngularLimit(m_value + delta);
  return delta;
}
