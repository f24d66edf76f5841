// An inertia homer for an angle in radians: it turns the short way round and keeps the value in
// -pi..pi.
#pragma once

class CHomerAngleInertia {
 public:
  /// Value and aim are wrapped into -pi..pi.
  void Init(float i_value, float i_valueAim, float i_factor, float i_maxSpeed);
  /// Keeps the value; the aim is wrapped.
  void Init(float i_valueAim, float i_factor, float i_maxSpeed);
  /// One step; returns the change made.
  float Update(float i_deltaT);

  float m_value;
  float m_valueAim;
  float m_factor;
  float m_maxSpeed;
};
