// The wind: a level-wide wind that drifts in direction and strength by noise, plus up to 99 local
// winds that moving things register each frame (a character's velocity pushes air along its path, a
// butt-bounce or attack pushes air outwards). Local winds last until the next wind update.
#pragma once

/// The level wind's strength scale.
extern const float WIND_MULTIPLIER;

#define WIND_MAX_LOCAL_WINDS 100

struct TTEMPORARYLOCALWIND {
  float vPosition[4];
  union {
    float vDirection[4];  // a velocity, units per second
    float fMagnitude;     // a radial wind's strength
  };
  float fSquaredRadius;
  int bUseDirection;  // 1: directional; 0: radial, blowing away from vPosition
};

class CWindManager {
 public:
  CWindManager();

  /// The level wind from the room's, the sector's or the world sector's settings; the local winds
  /// cleared. Without any settings nothing changes.
  void Update();
  /// A directional local wind along a mover's velocity (per sixtieth); ignored for a still mover or
  /// when 99 winds are kept.
  void ReactToPosition(const float* i_vPosition, const float* i_vVelocity, float i_fRadius);
  /// A radial local wind of that magnitude; ignored for a tiny magnitude or when 99 winds are kept.
  void ReactToPosition(const float* i_vPosition, const float i_fMagnitude, float i_fRadius);
  /// The level wind plus every local wind reaching the point, fading to nothing at its radius.
  void GetWindForPosition(float* o_vWind, const float* i_vPosition, const float i_fNoiseOffset) const;

  TTEMPORARYLOCALWIND m_axTempLocalWind[WIND_MAX_LOCAL_WINDS];
  float m_fTime;
  float m_fWindDirX, m_fWindDirZ;
  unsigned int m_un32NoofTempLocalWinds;

 private:
  TTEMPORARYLOCALWIND* NewLocalWind(const float* i_vPosition, float i_fRadius);
};
