// The cannon: a prop that, when a script fires it, launches a cannonball at its set elevation, tilts
// its turret by that elevation, plays its fire animation and muzzle effect and shakes the level camera.
#pragma once
#include "Props/CPropGameObject.h"
#include "qexp_Cannon.h"

struct _TBActorNodeInstance;
class CFWorldNodeParticleSystem;

class CPropCannon : public CPropGameObject {
 public:
  CPropCannon();
  ~CPropCannon() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// One shot: from the muzzle with the turret tilted, or from the cannon itself without both nodes.
  void FireCannonball();
  /// Looks the turret and muzzle nodes up; a node not found is not looked for again.
  void InitNodes();
  /// The fire animation, the camera's shake and the muzzle effect at the position.
  void PlayEffects(float* i_vPosition);
  /// The shot's orientation: the cannon's turned half a turn about Y, pitched up by the elevation.
  void FireOrientation(float* o_qFire, float* o_qPitch) const;

  float m_fFireTrajectory;
  int m_boUseTurretNode;
  int m_boUseMuzzleNode;
  _TBActorNodeInstance* m_pxTurretNode;
  _TBActorNodeInstance* m_pxMuzzleNode;
  CFWorldNodeParticleSystem* m_pxFireEffect;
};
