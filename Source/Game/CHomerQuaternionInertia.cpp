/*
 * Turns an orientation towards its aim by a share of the remaining angle, or by a fixed cap when
 * that share is larger.
 */
#include "CHomerQuaternionInertia.h"

#include <math.h>

#include "PowLookUpTables.h"
#include "UtilMaths.h"
#include "bMaths/quat.h"

float CHomerQuaternionInertia::Update(float i_deltaT) {
  const float dot = bmVanillaQuatDot(m_value, m_valueAim);
  // Rounding can push the dot past 1 or -1, where acosf gives NaN.
  const float half = dot > 1.0f ? 0.0f : dot < -1.0f ? 3.14159265358979f : acosf(dot);
  const float k = 1.0f - HomerPow(1.0f - m_factor, i_deltaT);
  const float cap = m_maxSpeed * i_deltaT;
  if (2.0f * half * k > cap) {
    QuatSlerpAtFixedSpeedSafe(m_value, m_value, m_valueAim, cap);
    return cap;
  }
  QuatSlerpSafe(m_value, m_value, m_valueAim, k);
  return 2.0f * half * k;
}
