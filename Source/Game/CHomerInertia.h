// Moves a value towards its aim by the fraction `factor` of the remaining distance per unit of the
// time step (frame-rate independent), at most maxSpeed per unit.
#pragma once

class CHomerInertia {
 public:
  void Init(float i_value, float i_valueAim, float i_factor, float i_maxSpeed) {
    m_value = i_value;
    m_valueAim = i_valueAim;
    m_factor = i_factor;
    m_maxSpeed = i_maxSpeed;
  }
  /// Restarts the value at 0.
  void Init(float i_valueAim, float i_factor, float i_maxSpeed) { Init(0.0f, i_valueAim, i_factor, i_maxSpeed); }
  void Update(float i_deltaT);

  float m_value;
  float m_valueAim;
  float m_factor;
  float m_maxSpeed;
};
