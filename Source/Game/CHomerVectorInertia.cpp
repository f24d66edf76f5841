/*
 * Moves a vector towards its aim, capping the step's length rather than each axis, so the path
 * stays straight.
 */
#include "CHomerVectorInertia.h"

#include <math.h>

#include "PowLookUpTables.h"

void CHomerVectorInertia::Update(float i_deltaT) {
  const float k = 1.0f - HomerPow(1.0f - m_factor, i_deltaT);
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = m_valueAim[i] - m_value[i];
  const float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Already at the aim: the division by len below needs a non-zero length.
  if (len == 0.0f) return;
  float step = len * k;
  if (step > m_maxSpeed * i_deltaT) step = m_maxSpeed * i_deltaT;
  for (int i = 0; i < 3; ++i) m_value[i] += d[i] * (step / len);
}
