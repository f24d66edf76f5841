// The drip: drops of liquid form at spawn points, swell for a short time, fall under gravity to the
// floor found below them and there restart a shared splash particle effect and lay a decal; after a
// random pause they form again. The spawn points are the node's children: each reference point drips a
// fixed number of drops from its place, each trigger box drops at random places on its top face, their
// number set per box or by the box's area.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECDripEffect;
class CFWorldNodeParticleSystem;

/// One drop.
struct CFxDripParticle {
  CFWorldNode* m_pxSpawnNode;  // the reference point or trigger box it comes from
  TBVector m_vPosition;
  TBVector m_vNormal;           // the floor's normal under the drop
  float m_fTimeRunningSeconds;  // since it formed; -1 while waiting to form
  float m_fFloorY;              // the floor's height under it; DRIP_NO_FLOOR while not found
  float m_fSpawnDelay;          // seconds left before it forms again
};

class CFxDrip : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxDrip();
  ~CFxDrip() override;
  /// On the last pass the drip's own splash copy and one drop for each spawn the children give.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The drop has landed: the splash restarts at it and the decal system gets a decal.
  void FloorCollisionCallback(CFxDripParticle* particle);

  CFWorldNodeParticleSystem* m_pxSplashEffect;
  CFxDripParticle* m_axParticles;
  int m_nNumParticles;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECDripEffect* Tuning() const;
  /// The drops a child gives: reference points and trigger boxes only.
  int DropsOfChild(const CECDripEffect* t, CFWorldNode* child) const;
  /// The floor below a point: 1 with its height and normal, 0 when nothing lies within reach.
  int FindFloor(const float* at, float* o_fFloorY, float* o_vNormal) const;
  float SpawnDelay(const CECDripEffect* t) const;
  void Form(const CECDripEffect* t, CFxDripParticle* p);
};
