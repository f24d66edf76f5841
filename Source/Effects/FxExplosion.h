// The explosion: each start plays one explosion of fixed length. A ring of rolling smoke and fire
// particles swells and climbs, burning streakers fly outwards with trails behind them, a camera-facing
// glow opens with a flash, and optionally a glow lies on the ground below, the camera shakes and the
// main characters' controllers rumble. Sizes, speeds and timings are authored for a radius of 500 and
// scale with the node's radius and scale: the explosion's own clock T runs in scaled seconds from 0 to
// 2.5. The explosion draws in the foreground pass; the particles and streakers live in the explosion's
// local space (a uniform scale, no rotation, the node's position as translation).
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECExplosionEffect;

// --- Tuning: the streaker texture's atlas and the streakers' motion ---
extern float EXPLOSIONEFFECT_STREAKER_V_TRAIL_LEADING_EDGE;
extern float EXPLOSIONEFFECT_STREAKER_U_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_V_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_UHALFRANGE_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_U_SIMPLE_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_V_SIMPLE_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_UHALFRANGE_SIMPLE_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_VHALFRANGE_SIMPLE_PARTICLE;
extern float EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN;
extern float EXPLOSIONEFFECT_STREAKER_TAIL_LIFESPAN_VARIATION;
extern float EXPLOSIONEFFECT_STREAKER_INITIAL_V;
extern float EXPLOSIONEFFECT_STREAKER_TAIL_RISE_SPEED_FACTOR;
extern float EXPLOSIONEFFECT_STREAKER_HEAD_DIVE_SPEED_FACTOR;
extern float EXPLOSIONEFFECT_TAIL_V_SPEED;
extern float EXPLOSIONEFFECT_TAIL_V_SPEED_VARIATION;
extern float EXPLOSIONEFFECT_STREAKER_HEAD_SPEED_FACTOR;

/// One smoke-and-fire particle of the ring (local space).
struct SExplosionParticle {
  float vPosition[4];
  float vTorusPosition[4];  // the anchor on the climbing ring
  float fRadius;            // the quad's half size now; fBasicRadius once grown
  float fTextureAngle;
  float fAngleRoundTorus;
  float fTorusTubeRadius;
  float fTorusYAngle;
  float fBasicRadius;
  float fDistAlongLOS;  // along the line of sight, set while drawing
  float fStartDelay;    // scaled seconds before the particle grows
};

/// One burning streaker: a head particle and a trail ribbon from tail to head (local space).
struct SExplosionStreaker {
  float vParticlePosition[4];
  float vHeadPosition[4];
  float vTailPosition[4];
  float vStartPosition[4];
  float vVelocity[4];
  float vInitialDirVec_unit[4];
  float vStreakDirVec_unit[4];
  float fTimeTillLaunch;
  float fParticleSize;
  int boUFlip;
  float fTrailLength;
  float fMaxTrailLength;
  float fWidth;
  float fTailV;
  float fTailVSpeed;
  float fHeadV;
  float fLifespan;
  float fStrength;  // 1 at launch, the streaker's alpha; 0 or less is burnt out
};

class CFxExplosion : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxExplosion();
  ~CFxExplosion() override;
  /// First pass: the start callback, the particle and streaker arrays, the scale.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The first shutdown pass frees both arrays.
  void PreShutdown(int passNumber) override;
  void Update() override;
  /// The effect's reset; an enabled explosion explodes again.
  void Reset() override;
  /// Update keeps the bounds itself.
  int CalculateBounds() override { return 0; }
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  static void EffectCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);
  /// Starts an explosion: fresh particle values (after the first), the streakers' launch, the ground
  /// under the node, the rumble and the camera shake.
  void Explode();
  void InitialiseParticles();
  void ProcessProperties();
  void UpdateStreakers();
  void DrawStreakers();
  void DrawGlow();
  void PlotGroundGlow();
  void DrawGroundGlow();

  static void InitRenderStateBlock();
  static void GlobalInit();
  static void GlobalInitAtLevelStart();
  static void GlobalShutdown();

  const CECExplosionEffect* Tuning() const;
  /// The particles and streakers the arrays hold (0 before fix-up or after a refused allocation).
  int NumParticles() const { return m_nNumParticles; }
  int NumStreakers() const { return m_nNumStreakers; }
  int IsInert() const { return m_boInert; }

  SExplosionParticle* m_axParticles;
  int m_boParticlesInitialised;
  int m_boUpdating;
  float m_fRiseSpeed;
  SExplosionStreaker* m_axStreakers;
  float m_vSmoothCentrePos[4];
  float m_vSmoothCentrePos_worldSpace[4];
  TBMatrix m_mObjectMatrix;
  int m_boFirstFrame;
  float m_fPrevMinDistAlongLOS;
  float m_fPrevMaxDistAlongLOS;
  float m_vGroundPos[4];
  float m_vGroundNormal[4];
  float m_vLocalViewPoint[4];
  float m_fScale;
  float m_fParticlePositionRadius_localScale;
  float m_fRawRadius;
  int m_boStreakersAlive;
  float m_fSizeOnScreen;
  float m_fTimeRunning_scaled;
  float m_fTimeStep_scaled;
  _TBPrimVertex m_axGroundGlowVerts[4];
  int m_boDrawGroundGlow;

  static TBRenderStateBlock ms_xInitialRenderStateBlock;

 private:
  /// The particle's camera-facing quad (strip order) at this frame's size.
  void ParticleQuad(const SExplosionParticle& p, float corners[4][3]) const;
  void DrawSmoke(float nearest, float farthest);
  void DrawFire(float nearest, float farthest);

  int m_nNumParticles;
  int m_nNumStreakers;
  int m_boInert;  // the arrays could not be had: the node neither explodes nor draws
};
