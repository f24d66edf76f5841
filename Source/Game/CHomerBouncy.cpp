/*
 * Steps a spring whose velocity carries over between updates, so the value can overshoot its aim.
 */
#include "CHomerBouncy.h"

#include "PowLookUpTables.h"

float CHomerBouncy::Update(float i_deltaT) {
  const float k = 1.0f - HomerPow(1.0f - m_factor, i_deltaT);
  const float accel = (m_valueAim - m_value) * k;
  // Not multiplied by i_deltaT here, since k already depends on the step length.
  m_vel += accel;
  if (m_vel > m_maxSpeed) m_vel = m_maxSpeed;
  if (m_vel < -m_maxSpeed) m_vel = -m_maxSpeed;
  m_value += m_vel * i_deltaT;
  if (m_value > m_maxVal) {
    m_value = m_maxVal;
    m_vel = 0.0f;
  } else if (m_value < m_minVal) {
    m_value = m_minVal;
    m_vel = 0.0f;
  }
  // The damping takes the inertia itself as the base.
  m_vel *= HomerPow(m_inertia, i_deltaT);
  return accel;
}
