// A glow, halo or corona about a point: a camera-facing diamond on which one texture is drawn several
// times as discs, each turned, scaled and shifted through its texture coordinates. An optional alpha
// layer writes a mask into the frame's alpha; the colour layer is then added through it (or simply
// added without one). Discs spin, orbit the centre and can radiate outwards as rings of light. The glow
// fades in and out when switched, fades with its size on screen and can lag behind a moving node.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECGlowEffect;
class CLoopArray;

/// One disc of a layer's ring.
struct SNewGlowEffectDisc {
  float m_fRadiationProgress;  // 0 at emission, 1 once radiated out
  float m_fRadians;            // spin angle
  float m_fOrbitRadians;       // orbit angle, kept by the ring slot from one disc to the next
  float m_fRotationSpeed;      // radians per second
  float m_fUVMultiplier;       // above 1 the texture looks smaller than the sprite
  unsigned int* m_pxColour;    // a colour-layer disc's colour word; null in the alpha layer
};

/// Discs per layer the 16-vertex draw array holds (one more when only the top half is drawn).
#define GLOWEFFECT_MAX_DISCS 4
#define GLOWEFFECT_MAX_DISCS_TOP_HALF 5
#define GLOWEFFECT_NUM_VERTS 16

class CGlowEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  CGlowEffect();
  ~CGlowEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Reset() override;
  int CalculateBounds() override;
  /// The intensity: the float pointed to, 0 for null.
  int UserFunction4(void* params) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  static void EffectCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);
  static void GlobalInit();
  static void InitRenderStateBlocks();
  /// Takes the tuning into the node (speeds, thresholds, radius, colours) and restarts the discs.
  void ReceiveFusewireUpdate();
  void InitDiscs(CLoopArray* ring, float orbitRadians, int randomOrbits);
  SNewGlowEffectDisc* EmitDisc(CLoopArray* ring, int radiate, float minRadius);
  void UpdateDiscs(CLoopArray* ring, float rotationSpeed, float radiationSpeed, float minRadius, float orbit, int ringSize);
  /// Writes the discs of a ring at the diamond's points; the vertices written.
  int PlotDiscs(_TBPrimVertex* verts, CLoopArray* ring, float range, const float points[4][3]);

  CLoopArray* m_pxAlphaDiscs;
  CLoopArray* m_pxRGBDiscs;
  unsigned int m_xColour1, m_xColour2;  // r, g, b, a from the top byte down; a always 127
  unsigned int* m_pxNextColour;
  float m_fSizeOnScreen;
  unsigned int m_unStrengthLsh16;  // 16.16, 65536 full
  float m_fNextAlphaRotationSpeed, m_fNextRGBRotationSpeed;
  int m_nAlphaAlphaThresholdToUse;
  float m_fAlphaOrbitRadians;
  float m_fScaledRadius;
  float m_fFinalRadius;
  float m_fIntensity;
  union {
    float m_fShutdownTimeRemaining;
    float m_fStartupTimer;
  };
  int m_boStartingUp;
  float m_vDrawPos[4];
  int m_boDoFade;
  // The ring sizes in use: the tuning's, brought within what one draw holds.
  int m_nNumAlphaDiscs, m_nNumRGBDiscs;

  static TBRenderStateBlock ms_xRenderStateBlock;
  static unsigned int ms_xZeroAlphaColour;

 private:
  const CECGlowEffect* Tuning() const;
  void RestartDiscs();
  void DrawPass(_TBPrimVertex* verts, int count);
};
