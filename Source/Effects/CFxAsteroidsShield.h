// The energy shield of the asteroids mini-game: a mesh that glows with a slow pulse, wobbles in size
// when struck and shows the strike flashes (its own particles, released where a strike landed) and a
// regular pulse effect only on its own surface, through the frame buffer's alpha channel.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CFActorResource;
class CECAsteroidsShieldEffect;

/// Strike positions that wait to be shown, at most.
#define ASTEROIDS_SHIELD_MAX_HITS 10

class CFxAsteroidsShield : public TGameNode<CFWorldNodeParticleSystem> {
 public:
  CFxAsteroidsShield();
  ~CFxAsteroidsShield() override;
  /// The particle system's fix-up; on the first pass the shield mesh is set up.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// A strike at i_vPos: kept to be shown while fewer than ten wait; the glow speeds up by
  /// i_fFlashSpeedMul and the wobble restarts in every case.
  void Hit(const float* i_vPos, float i_fFlashSpeedMul);
  /// The live particles as camera-facing quads; their fades act on the colour, not on the alpha.
  void DrawParticles();

  /// The glow alpha of this frame (0..127).
  float GlowAlpha() const;

  CFActorResource* m_pxActorResource;
  float m_fWobbleTime;
  float m_fBaseScale;
  float m_fAlphaTime;
  float m_fAlphaInc;
  float m_fPulseDelay;
  CFWorldNodeParticleSystem* m_pxPulseEffect;
  TBVector m_avHitPositions[ASTEROIDS_SHIELD_MAX_HITS];
  int m_nNumHits;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  CECAsteroidsShieldEffect* ShieldTuning() const;
  void SetUpMesh();
  void DrawMeshAlphaPass();
};
