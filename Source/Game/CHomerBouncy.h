// A damped spring towards the aim, with a speed cap and limits on the value.
#pragma once

class CHomerBouncy {
 public:
  void Init(float i_value, float i_valueAim, float i_factor, float i_maxSpeed, float i_inertia, float i_maxVal,
            float i_minVal) {
    m_value = i_value;
    Init(i_valueAim, i_factor, i_maxSpeed, i_inertia, i_maxVal, i_minVal);
  }
  /// Keeps the value; the velocity restarts at 0.
  void Init(float i_valueAim, float i_factor, float i_maxSpeed, float i_inertia, float i_maxVal, float i_minVal) {
    m_valueAim = i_valueAim;
    m_factor = i_factor;
    m_maxSpeed = i_maxSpeed;
    m_inertia = i_inertia;
    m_vel = 0.0f;
    m_maxVal = i_maxVal;
    m_minVal = i_minVal;
  }
  /// One step; returns the acceleration applied.
  float Update(float i_deltaT);

  float m_value;
  float m_valueAim;
  float m_factor;
  float m_maxSpeed;
  float m_inertia;
  float m_vel;
  float m_maxVal;
  float m_minVal;
};
