// STAND-IN until the visual effects land: the size-on-screen tracker that scales a prop's outline.
// Replaced by the effects' own class.
#pragma once

/// How large a thing of m_fRadius looks from the camera, and a value between two bounds that follows
/// that size.
class CLODRes {
 public:
  /// The value runs from minVal at size minSize to maxVal at size maxSize (clamped to that run when
  /// constrained); it is measured again every updateInterval seconds.
  void Init(float minVal, float maxVal, float minSize, float maxSize, float updateInterval, int constrain);
  /// Measures again when forced, when the interval has run out, or when the camera manager forces
  /// every size update; the first update starts the interval at a random phase.
  void Update(const float* pos, int force);

  float m_fValue = 0.0f;
  float m_fSizeOnScreen = 0.0f;
  float m_fRadius = 1.0f;
  float m_fMinVal = 0.0f, m_fMaxVal = 0.0f, m_fMinSize = 0.0f, m_fMaxSize = 1.0f;
  float m_fUpdateInterval = 0.0f;
  float m_fTimer = -1.0f;  // seconds to the next measure; below 0 before the first update
  int m_boConstrain = 0;
};
