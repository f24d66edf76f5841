// Distance level of detail, embedded in its users: the size on screen of a thing of m_fRadius at a
// distance from the viewpoint and, optionally, a value interpolated between two bounds by that size,
// re-evaluated only every m_fUpdateInterval seconds (the first time at once, the second at a random
// phase, so that many users spread their work over frames).
#pragma once

enum ELODResDistCalc {
  ELODRESDISTCALC_LOS = 0,   // depth along the view direction
  ELODRESDISTCALC_FULL = 1,  // straight-line distance
  ELODRESDISTCALC_DEFAULT = ELODRESDISTCALC_FULL,
};

class CLODRes {
 public:
  CLODRes();
  /// Full set-up: the value runs from i_fMinVal at size i_fMinSize to i_fMaxVal at i_fMaxSize (clamped to
  /// that run when the lowest bit of i_boConstrain is set); the first Update evaluates at once.
  void Init(float const i_fMinVal, float const i_fMaxVal, float const i_fMinSize, float const i_fMaxSize,
            float const i_fUpdateInterval, int const i_boConstrain);
  /// Size on screen only (the caller sets m_fRadius afterwards); the first Update evaluates at once.
  void Init(float const i_fUpdateInterval);
  /// Re-evaluates from the distance of i_vPos when forced, when the interval has run out or when the
  /// level's camera manager forces every update: 1; otherwise advances the timer: 0.
  int Update(float const* i_vPos, int const i_boForceUpdate);
  /// The same from a distance the caller computed.
  int UpdateForDistance(float const i_fDistance, int const i_boForceUpdate);

  float m_fUpdateInterval;
  float m_fTimer;
  float m_fValue;
  unsigned int m_boFirstUpdate : 1;
  unsigned int m_boConstrain : 1;
  unsigned int m_boSizeOnScreenOnly : 1;
  float m_fFullScreenRadius;
  float m_fMinVal, m_fMaxVal;
  float m_fMinSize, m_fMaxSize;
  float m_fSizeOnScreen;
  float m_fDistanceFromViewpoint;
  ELODResDistCalc m_eDistCalc;
  float m_fRadius;
};
