// The twister: a whirlwind of two spinning meshes whose width, height, spin and opacity follow fixed
// curves over its duration. While it runs it drags a falling-leaves effect along (the leaves spread
// round it) and blows those leaves with a strong check sphere circling its axis.
#pragma once
#include "CLeafManager.h"
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFActorResource;
class CECTwisterEffect;
class Util_CEnvelope;

class CFxTwister : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxTwister();
  ~CFxTwister() override;
  /// The first pass: one mesh per layer on the node's own transform, animating its textures.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// Scale, spin, the check sphere and the meshes' alpha from the curves at the share of the duration
  /// run (nothing of that without a duration); then the effect's update.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// The curves, made once for the whole game.
  static void GlobalInitAtGameStart();
  static void GlobalShutdownAtGameEnd();
  /// At the start the twister takes its leaves effect and registers its sphere; at the finish it lets
  /// the leaves wind down and removes the sphere.
  static void EffectCallback(CFWorldNodeEffect* i_pxEffect, void* i_pxContext, EFEffectCallbackReason i_eReason);

  CFActorResource* m_pxActorResource[2];
  float m_fYAngle;  // radians
  CLeafCheckSphere m_xLeafCheckSphere;
  TBVector m_vLeafCheckSpherePos;
  TBVector m_vLeafCheckSphereVel;

  static Util_CEnvelope* ms_xXZScaleEnvelope;
  static Util_CEnvelope* ms_xYScaleEnvelope;
  static Util_CEnvelope* ms_xAlphaEnvelope;
  static Util_CEnvelope* ms_xSpinSpeedEnvelope;
  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  CECTwisterEffect* Tuning() const;
  void SetUpMeshes();
  void Started();
  void Finished();
};
