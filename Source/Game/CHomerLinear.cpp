/*
 * Steps a value linearly to its aim without overshoot, since a remainder below one step snaps.
 */
#include "CHomerLinear.h"

#include <math.h>

float CHomerLinear::Update(float i_deltaT) {
  const float diff = m_valueAim - m_value;
  const float step = m_speed * i_deltaT;
  if (fabsf(diff) < step) {
    m_value = m_valueAim;
    return diff;
  }
  m_value = diff > 0.0f ? m_value + step : m_value - step;
  return step;
}
