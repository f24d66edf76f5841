// An inertia homer for a 3-vector with a factor and a speed cap per component.
#pragma once
#include "bMaths/mathsTypes.h"

class CHomerIndependentVectorInertia {
 public:
  /// One step per component; the value's w becomes 1.
  void Update(float i_deltaT);

  TBVector m_value;
  TBVector m_valueAim;
  TBVector m_factor;
  TBVector m_maxSpeed;
};
