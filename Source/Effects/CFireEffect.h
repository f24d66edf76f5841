// The fire: a vertical strip of up to nine sections born at the foot at noisy intervals and widths,
// rising with an upward acceleration in world space, drawn as one camera-facing triangle strip in
// three passes (an alpha-tested flame whose threshold flickers, an additive highlight, a coloured
// glow). The strip leans towards the viewer at its foot and away at its top. It grows to full strength
// when started and dies down when switched off; a backdrop fire stays at a fixed bearing and distance
// from the camera.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECFireEffect;
class CFWorldNodeParticleSystem;
class CLoopArray;

class CFireEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  /// One section of the strip.
  struct TSection {
    float position[4];
    float velocity[4];
    unsigned char alphaVariationA, alphaVariationB;
    int alpha;  // 0..256
    unsigned char glow[3];
    float width;       // half-width at this section
    float widthRatio;  // the far edge's width over the near edge's
    float v;
    float edgeOffset;  // height offset of the two edges, +-
  };

  CFireEffect();
  ~CFireEffect() override;
  /// The first pass sizes the flame, makes its sections and picks its strength; the later passes look
  /// for the ember emitter.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// A backdrop fire is drawn in the midground pass, as it is in the foreground otherwise.
  void Render_Midground(TFRoomViewInfo* roomView) override { Render_Foreground(roomView); }
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  void UpdateCentrePosition();
  /// Runs the update once per section, each step reaching the next emission: the flame at full height.
  void Pose();
  void UpdateObjectMatrix();
  /// START switches the ember emitter on, SHUTDOWN off.
  static void EffectCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);

  float m_vCentre[4];
  float m_fSizeOnScreen;
  int m_boFirstUpdate;
  int m_boDoPose;
  CFWorldNodeParticleSystem* m_pxEmberEmitter;
  CLoopArray* m_pxSections;
  float m_fHeight;
  float m_fHalfWidth;
  float m_fWidthNoiseOffset;
  float m_fThresholdNoiseOffset;
  float m_fEmissionTimer;
  float m_fVScroll;
  float m_fVOffset;
  float m_fSectionV;
  float m_fSectionVStep;
  float m_fSpeed;
  float m_fAlphaThreshold;
  TBMatrix m_mObjMat;
  TBMatrix m_mInvObjMat;
  float m_fAverageSectionHeight;
  float m_fFlameHeight;
  float m_fStrength;
  int m_nStrength256;

  static TBRenderStateBlock ms_xInitialRenderStateBlock;
  static float* ms_fTimeStep;
  static int ms_boPosing;

 private:
  const CECFireEffect* Tuning() const;
  float ScaleY() const;
  void SwitchEmbersOn();
  void UpdateSections(float step);
  void EmitSection();
  CFWorldNodeParticleSystem* FindEmberEmitter();
};
