/*
 * Eases a scalar towards its aim, limiting each step to maximum speed times elapsed time.
 */
#include "CHomerInertia.h"

#include "PowLookUpTables.h"

static float Clamp(float v, float limit) { return v > limit ? limit : v < -limit ? -limit : v; }

void CHomerInertia::Update(float i_deltaT) {
  const float k = 1.0f - HomerPow(1.0f - m_factor, i_deltaT);
  m_value += Clamp((m_valueAim - m_value) * k, m_maxSpeed * i_deltaT);
}
