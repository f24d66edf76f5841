// Moves a value towards its aim at a constant speed (units per unit of the time step).
#pragma once

class CHomerLinear {
 public:
  void Init(float i_value, float i_valueAim, float i_speed) {
    m_value = i_value;
    m_valueAim = i_valueAim;
    m_speed = i_speed;
  }
  /// Keeps the value.
  void Init(float i_valueAim, float i_speed) {
    m_valueAim = i_valueAim;
    m_speed = i_speed;
  }
  /// One step: lands on the aim (returning the signed distance left) when within the step, else moves
  /// by the step (returning it).
  float Update(float i_deltaT);

  float m_value;
  float m_valueAim;
  float m_speed;
};
