// The advanced decal system: a fixed pool of textured ground decals in world space, each a rotated
// quad showing one frame of a flip-book laid out in a grid on one texture, animated by age (looping,
// clamping or running back and forth), drawn in one of four blend styles. Sprite particles that land
// leave their marks here, and characters their footprints.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECDecalSystemAdvanced;

/// The frame tables' size: the most flip-book frames a system shows.
#define DECAL_SYSTEM_MAX_FRAMES 64

/// One decal of the pool; free while fLife60ths is negative.
struct CAdvancedDecal {
  TBVector vPos;
  TBVector vNormal;
  int nFrame;
  int nFrameAdd;       // +1 or -1
  float fLife60ths;    // age; negative marks a free record
  float fAngle;        // turn in the surface plane, radians
  int boFlip;          // mirror u
  int boHard;          // slower animation, larger size
  float fSize;         // edge length
  unsigned char nAlpha;
  unsigned char nSizeVar;    // for derived systems
  unsigned char nRotateVar;  // for derived systems
};

class CDecalSystemAdvanced : public TGameNode<CFWorldNodeRefPoint> {
 public:
  CDecalSystemAdvanced();
  ~CDecalSystemAdvanced() override;
  /// First pass: foreground priority 60 and the pool.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Builds the pool when it is still missing; ages the decals and steps their frames (never frees).
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// A decal at i_vPos on the surface of i_vNormal, at frame 0, age 0 and full alpha; the record that
  /// holds it, or null when the pool is full (without i_boReplaceOldest), empty or not yet built. With
  /// i_boReplaceOldest the first free record is taken, else the oldest (the first of equal ages).
  virtual CAdvancedDecal* AddDecal(float const* i_vPos, float const* i_vNormal, int i_boFlip, int i_boHard, float i_fAngle,
                                   int i_boReplaceOldest);

  /// Builds the frame tables and the pool from the tuning; 0 (the pool unbuilt) while a frame size is
  /// set and the texture is not loaded yet.
  int Initialise();
  /// The tuning, or null when the node has none of this class.
  CECDecalSystemAdvanced* Tuning() const;
  /// The flip-book frames the tables hold (the tuning's numFrames, at most 64).
  int NumFrames() const;

  CAdvancedDecal* m_aDecalArray;
  int m_nNumDecals;  // -1 until the pool is built
  float m_frameU[DECAL_SYSTEM_MAX_FRAMES];
  float m_frameV[DECAL_SYSTEM_MAX_FRAMES];
  float m_uvStep;

 private:
  /// Writes the pass's quads into the shared buffer and draws them; 0 when no buffer could be locked.
  int DrawPass(const CECDecalSystemAdvanced* t, const float* offset, int firstPass);
  int m_boFramesLogged;
};
