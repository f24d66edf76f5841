// An inertia homer for a 3-vector as a whole: it moves along the straight line to the aim.
#pragma once
#include "bMaths/mathsTypes.h"

class CHomerVectorInertia {
 public:
  void Update(float i_deltaT);

  TBVector m_value;
  TBVector m_valueAim;
  float m_factor;
  float m_maxSpeed;
};
