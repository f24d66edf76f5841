// An inertia homer for an orientation: it slerps towards the aim, turning at most maxSpeed radians
// per unit of the time step.
#pragma once
#include "bMaths/mathsTypes.h"

class CHomerQuaternionInertia {
 public:
  /// One step; returns the angle turned.
  float Update(float i_deltaT);

  TBQuaternion m_value;
  TBQuaternion m_valueAim;
  float m_factor;
  float m_maxSpeed;
};
