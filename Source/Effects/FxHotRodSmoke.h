// The hot-rod smoke: a plume that pours out of the node and follows a spline. A textured ribbon (the
// streak) grows from the source along the spline, wiggling with noise and widening, and sprite
// particles travel the same path, growing and changing colour on the way. Switched off, the ribbon
// lets go of its source and runs off the end of the spline while the particles in flight finish their
// journey; then the smoke reports itself finished. The spline is read in its own space and placed with
// the smoke's transform (its origin at the node). It draws in the foreground pass and is never culled.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECHotRodSmokeEffect;
class CLoopArray;
class CSplineBase;
class Util_CEnvelope;

// --- Tuning ---
#define HOTROD_SMOKE_EFFECT_NUM_SECTIONS 10
extern float HOTROD_SMOKE_EFFECT_SECTION_V;           // streak v per unit of length, times the tiling
extern float HOTROD_SMOKE_EFFECT_NOISE_TIME_FAC;      // position noise per second
extern float HOTROD_SMOKE_EFFECT_NOISE_T_FAC;         // position noise per unit of t
extern float HOTROD_SMOKE_EFFECT_NOISE_Y_PHASE;       // noise offset for y
extern float HOTROD_SMOKE_EFFECT_NOISE_Z_PHASE;       // noise offset for z
extern float HOTROD_SMOKE_EFFECT_NOISE_AMP;           // position noise amplitude
extern float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_TIME_FAC;
extern float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_T_FAC;
extern float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_AMP;

/// One smoke particle travelling along the spline.
class CFxHotRodSmokeParticle {
 public:
  enum : unsigned int { boActive = 0x80000000u };
  int IsActive() const { return (m_xFlags & boActive) != 0; }

  float m_fSplineT;     // 0 at the source, 1 at the end
  float m_fTSpeed;      // base progress per second
  int m_nTextureFrame;
  float m_fSize;
  unsigned int m_xFlags;
};

class CFxHotRodSmoke : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxHotRodSmoke();
  /// Frees the ring, the point arrays and the particles; the last smoke frees the shared envelopes.
  ~CFxHotRodSmoke() override;
  /// First pass: the particles, the streak's ring and points (with a streak texture), the spline.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum*, const TFRoomViewInfo*) override { return true; }

  /// Starts the first free particle at the source; nothing when none is free.
  void EmitParticle();

  const CECHotRodSmokeEffect* Tuning() const;
  /// The streak has a texture to draw with.
  int StreakExists() const;
  /// The point of the spline at t (0..1), in the spline's own space.
  void PointAt(float t, float* o_point) const;
  /// The smoke could not be set up (no spline): it neither runs nor draws.
  int IsInert() const { return m_boInert; }
  /// The smokes holding the shared envelopes (0 once they are freed).
  static int EnvelopeUsers() { return ms_nEnvelopeUsers; }

  int m_nNumParticles;
  CFxHotRodSmokeParticle* m_axParticles;
  float m_fSpeedFactor;
  float m_fAlphaFactor;
  CLoopArray* m_pxSections;
  float m_fSplineEmitDelay;
  float m_fParticleEmitDelay;
  CSplineBase* m_pxSpline;
  float (*m_avSectionPositions)[4];
  float* m_afSectionWidths;
  int (*m_anSectionColours)[4];
  float m_fV;
  float m_fU[2];
  float m_fNoisePhase;
  int m_boGrowing;
  int m_boEnding;
  float m_xStartColBot[4];
  float m_xStartColTop[4];
  float m_xEndColBot[4];
  float m_xEndColTop[4];

  static TBRenderStateBlock ms_xRenderStateBlock;
  static Util_CEnvelope* ms_pxSplineWidthEnvelope;
  static Util_CEnvelope* ms_pxSplineAlphaEnvelope;
  static Util_CEnvelope* ms_pxParticleSizeEnvelope;
  static Util_CEnvelope* ms_pxParticleSpeedEnvelope;

 private:
  /// Raises a growth or end time of 0 (or less) to one frame, logged: both are divided by.
  void CheckTuning();
  /// Moves the streak's sections on; returns whether the streak is done.
  int UpdateStreak(float s);
  void DrawStreak(CFMode_World* world, const float M[4][4]);
  void DrawParticles(CFMode_World* world, const float M[4][4]);
  static void CreateEnvelopes();

  int m_boInert;
  static int ms_nEnvelopeUsers;
};
