// The flying profiles: the tuning of each flying control set (steering speeds and extents, the
// flight speed and attitude, shooting, fuel, stalling and crash handling). Distances are world units,
// speeds and accelerations units per sixtieth of a second, times seconds.
#pragma once

struct CCharacterControlFlyingProfile {
  float m_fFlyingBackwards;
  float m_fXMaxSpeed, m_fXMaxAcceleration, m_fMaxXExtent;
  float m_fYMaxSpeed, m_fYMaxAcceleration, m_fMaxYExtent;
  float m_fFlySpeed, m_fFlyForwardOffset, m_fFlyVisualPitch, m_fFlyBorderLimit;
  float m_fShotRate, m_fShotTemperature, m_fTemperatureDropRate, m_fOverheatSafeZone, m_fShotMutiplier;
  float m_fFuelUseRate, m_fFuelSegments;
  float m_fStallRestartTime, m_fStallRestartFuelUseRate, m_fStallRestartIncPercent, m_fStallRestartDecPercent;
  float m_fStallSlowingScale, m_fStallClimbAmount;
  float m_fPlayerOnSpline, m_fFlyingMaxCatchupDistance, m_fDriftScale;
  float m_fStallTime, m_fCrashInvulnerableTime;
};
static_assert(sizeof(CCharacterControlFlyingProfile) == 29 * sizeof(float), "a flying profile is 29 floats");

#define FLYING_PROFILE_COUNT 5
/// Sets 0 to 3 are chosen by the control type (forward, backward, the fast one, skydiving); set 4 is
/// never chosen.
inline CCharacterControlFlyingProfile defFlyingProfiles[FLYING_PROFILE_COUNT] = {
    {0, 18, 1.2f, 500, 18, 1.2f, 400, 1000, 1000, -10, 0.89f, 0.2f, 10, 0.6f, 11, 2, 3.5f, 10, 1.5f, 6, 0.4f, 0.6f,
     0.9f, 1.45f, 1, 1000, 0, 6, 1},
    {1, 18, 1.2f, 500, 18, 1.2f, 400, 1000, 1100, 27, 0.89f, 0.2f, 10, 0.6f, 11, 2, 3.5f, 10, 1.5f, 6, 0.4f, 0.6f,
     0.9f, 1.45f, 1, 3000, 0, 6, 1},
    {0, 18, 1.2f, 470, 18, 1.2f, 350, 2000, 1000, -10, 0.7f, 0.2f, 10, 0.6f, 11, 2, 3.5f, 10, 1.5f, 6, 0.4f, 0.6f,
     0.9f, 1.45f, 1, 1000, 0, 6, 1},
    {0, 18, 1.2f, 500, 18, 1.2f, 400, 4000, 1000, -10, 0.7f, 0.2f, 10, 0.6f, 11, 2, 3.5f, 10, 1.5f, 6, 0.4f, 0.6f,
     0.9f, 1.45f, 1, 1000, 0, 6, 1},
    {},
};
