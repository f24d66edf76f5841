// The projectile trail: a streak behind a fast projectile, two crossed triangles from the projectile's
// position back to where it was launched (or at most maxTrailLength behind it), opaque at the
// projectile and clear at the tail, drawn additively without a texture. Inert until switched on: the
// start fixes the tail and the cross's orientation, the next frame draws nothing.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECProjectileTrailEffect;

class CFxProjectileTrail : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxProjectileTrail();
  ~CFxProjectileTrail() override {}
  /// First pass: the radius and length; last pass: the six vertex colours (clear at the tail).
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// The tail at the next transform's position and the cross turned by its orientation; the next
  /// frame draws nothing.
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum*, const TFRoomViewInfo*) override { return true; }

  float m_qDirection[4];
  float m_vVertOffsets[4][4];
  _TBPrimVertex m_vTrailVerts[6];
  float m_vTrailStartPos[4];
  int m_boNoRender;
  float m_fTrailRadius;
  float m_fTrailLength;

 private:
  CECProjectileTrailEffect* Tuning() const;
  /// Brings the tail to within m_fTrailLength of the projectile, on the line between them.
  void LimitLength();
};
