/*
 * Eases three components separately towards their aims, so one can arrive before another.
 */
#include "CHomerIndependentVectorInertia.h"

#include "PowLookUpTables.h"

void CHomerIndependentVectorInertia::Update(float i_deltaT) {
  for (int i = 0; i < 3; ++i) {
    const float k = 1.0f - HomerPow(1.0f - m_factor[i], i_deltaT);
    float delta = (m_valueAim[i] - m_value[i]) * k;
    // A speed of 2 over 0.5 allows 1 either way.
    const float cap = m_maxSpeed[i] * i_deltaT;
    if (delta > cap) delta = cap;
    if (delta < -cap) delta = -cap;
    m_value[i] += delta;
  }
  m_value[3] = 1.0f;
}
