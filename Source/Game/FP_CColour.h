// A colour of four floats on the engine's 0..127 scale.
#pragma once

class FP_CColour {
 public:
  FP_CColour() : m_r(127.0f), m_g(127.0f), m_b(127.0f), m_a(127.0f) {}
  FP_CColour(float r, float g, float b, float a) : m_r(r), m_g(g), m_b(b), m_a(a) {}
  float m_r, m_g, m_b, m_a;
};
