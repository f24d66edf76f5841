// The teleport effect: a bright camera-facing flash, an expanding ring and a soft glow on the ground
// below, all from one texture atlas whose regions are given in texels. It runs once (one flash that
// ends the effect) or, when stable, as an endless cycle: a shimmering spark fades in, charges,
// collapses, flashes, fades and waits before starting again.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "frRuntime/CFWorldNodeEffect.h"

enum ETeleportEffectStage {
  ETELEPORTEFFECTSTAGE_FADEIN = 0,
  ETELEPORTEFFECTSTAGE_CHARGING = 1,
  ETELEPORTEFFECTSTAGE_ABOUTTOFLASH = 2,
  ETELEPORTEFFECTSTAGE_FLASH = 3,
  ETELEPORTEFFECTSTAGE_FADING = 4,
  ETELEPORTEFFECTSTAGE_WAITING = 5,
  ETELEPORTEFFECTSTAGE_NOOF = 6,
};

class CECTeleportEffect;

class CTeleportEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  CTeleportEffect();
  ~CTeleportEffect() override;
  /// On pass 0: the callback, the ground, the atlas regions, then the first stage.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Reset() override;
  /// A cube of half size 0.6 radius around the node.
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  void FadeIn();
  void Flash();
  /// Looks for the ground below the node (within 10000 units) and lays the ground glow on it.
  void FindGround();
  /// Vertices 4 to 7: the glow square on the ground with the two half axes.
  void PlotGroundGlow(const float* foreVec, const float* crossVec);
  void ProcessProperties();
  static void GlobalInit();
  static void InitRenderStateBlock();
  static void EffectCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);

  int m_drawGroundGlow;
  _TBPrimVertex m_verts[12];  // 0-3 the flash, 4-7 the ground glow, 8-11 the ring
  unsigned int m_flashColour;  // r << 24 | g << 16 | b << 8 | a
  float m_flashUVs[4];         // U0, U1, V0, V1
  float m_shockwaveUVs[4];
  float m_groundGlowUVs[4];
  float m_dirVec_unit[4];
  int m_testedGround;
  float m_groundPos[4];
  float m_groundNormal[4];
  float m_flashUOffsetFraction;
  float m_spriteAngle;
  float m_sizeFactor;
  ETeleportEffectStage m_stage;
  float m_timeInStage;
  float m_startTimer;
  float m_stableShimmerRandFSigned;

  static TBRenderStateBlock ms_initialRenderStateBlock;

 private:
  const CECTeleportEffect* Tuning() const;
  /// The ground is searched again unless it was found once and the node is static.
  void FindGroundUnlessKnown();
};
