// The particle area: a fixed set of sprite particles (snow, dust, bubbles, motes) kept alive inside a
// sphere, either at a fixed place or riding just ahead of the camera. Particles drift, fall, may be
// drawn towards the camera, spin and play a flip-book; one that leaves the sphere or ends its life
// fades out and is reborn somewhere inside. Switching on and off fades the number of live particles up
// and down. Camera-facing quads from a vertex buffer of the area's own: colours are written once,
// alphas and texture coordinates only when they change, positions every frame.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECParticleAreaEffect;

// --- Tuning ---
#define PARTICLE_AREA_EFFECT_FADE_OFF_SPEED 10.0f  // alpha per second of a particle leaving the sphere
#define PARTICLE_AREA_EFFECT_CAM_OFFSET_FAC 1.0f   // radii from the camera to a riding sphere's centre

enum EParticleUpdateState {
  EPARTICLEUPDATESTATE_NULL = 0,           // not set up
  EPARTICLEUPDATESTATE_INITPOSITIONS = 1,  // the next update re-places the particles outside the sphere
  EPARTICLEUPDATESTATE_NORMALUPDATE = 2,
};

/// One particle.
struct CFxParticleAreaParticle {
  float m_vPosition[4];
  float m_vDir[4];  // drift, units per second
  float m_fRotation;
  float m_fRotationSpeed;  // radians per second
  float m_fSize;
  float m_fAlpha;        // 0..1
  float m_fTargetAlpha;  // 0 or 1
  int m_nAnimRow;
  int m_nAnimFrame;
  float m_fAnimDelay;       // seconds to the next frame
  float m_fAnimDelayReset;  // seconds a frame
  float m_fLifetime;        // seconds left
  // Frames for which the alpha or the UVs must still be written: one for each display buffer.
  unsigned int m_nChangedAlpha : 2;
  unsigned int m_nChangedUV : 2;
  unsigned int m_nEnabled : 1;
};

class CFxParticleArea : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxParticleArea();
  /// Deletes the particles and destroys the vertex buffer.
  ~CFxParticleArea() override;
  /// First pass: the particles, the vertex buffer and its colours, the sphere and the live count.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Nothing before fix-up, without a current level or without a current camera.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Writes every particle's colour into its four vertices (alpha 0), then into the second copy.
  void InitVerts();
  /// Rebirth: a new place in the sphere's cube, fading in from 0, a new lifetime.
  void InitParticle(CFxParticleAreaParticle* i_pxParticle);
  const CECParticleAreaEffect* Tuning() const;

  CFxParticleAreaParticle* m_axParticles;
  CECParticleAreaEffect* m_pxEntityClass;
  _TBVertexBuffer* m_pxVertexBuffer;
  float m_vPrevPos[4];
  EParticleUpdateState m_eParticleUpdateState;
  int m_nMaxNumParticles;
  TFColour m_xColour;
  float m_fRadius;
  float m_fSquareRadius;
  CHomerLinear m_xNumberEnabled;
  float m_vGravity[4];

  static TBRenderStateBlock ms_xRenderStateBlock_ParticleArea;

 private:
  /// Raises a flip-book row or frame count of 0 to 1, logged: they are taken modulo and divided by.
  void CheckTuning();
  /// A new lifetime, as at a rebirth.
  void NewLifetime(CFxParticleAreaParticle& p) const;
  /// The particle's fade has ended at 0, or it has run out while invisible: it is reborn when enabled;
  /// particle 0 disabled finishes the area.
  void Expired(int index);
  /// Moves the live count on, enabling or disabling the particles it passes.
  void UpdateLiveCount();
  void UpdateParticle(int index, const float* centre, const float* pull, int moving);
};
