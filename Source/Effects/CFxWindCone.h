// The wind cone: a gust blown from the node, drawn as a hollow, twisting, widening tube of two
// scrolling texture layers that follows a ring of invisible projectiles fired from the node's nozzle
// along its backward axis. The projectiles steer towards the path the node's facing gives them, so
// the tube bends as the node turns, and those of odd ring slots push the level's falling leaves. The
// wind rises over a second once switched on and dies over half a second once switched off; the
// effect finishes when no projectile is left.
#pragma once
#include "CLeafManager.h"
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECWindConeEffect;

struct CFxWindConeProjectile {
  CFxWindConeProjectile() : m_xTransform(0), m_fRadius(0.0f), m_boActive(0), m_fLifetime(0.0f) {}
  CFMovingTransform m_xTransform;  // position and velocityPer60th
  float m_fRadius;                 // the tube's radius at the projectile
  int m_boActive;
  float m_fLifetime;  // sixtieths left
  CLeafCheckSphere m_xLeafCheckSphere;
};

class CFxWindCone : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxWindCone();
  ~CFxWindCone() override;
  /// The first pass: the projectiles, the tube's vertex buffer, the wind's speed and the circle.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// Moves the live projectiles; the ended ones stop pushing leaves.
  void UpdateProjectiles();
  /// Writes the tube through the live projectiles into the vertex buffer.
  void UpdateVerts();

  float m_fFireDelay;
  CFxWindConeProjectile* m_axProjectiles;
  int m_nNumProjectiles;
  int m_nNumActiveProjectiles;
  int m_nOldestIndex;
  int m_nNewestIndex;
  int m_nNextIndex;
  int m_nNumSegments;
  CHomerLinear m_xWindSpeed;
  float m_fRange;
  float m_fProjectileLifetime;
  TBVector m_vForwards;
  float m_fStartU[2];
  float m_fStartV[2];
  _TBVertexBuffer* m_pxVertexBuffer;
  int m_nNumVertsToDraw;
  TBVector* m_avVertexPositions;

  static TBRenderStateBlock ms_xRenderStateBlock;

 private:
  const CECWindConeEffect* Tuning() const;
  /// The transform the wind follows: the attachment parent's when attached, else the node's own.
  const CFTransform* SourceTransform() const;
  void Fire(int i_nIndex, float i_fSpeed);
  _TBPrimVertex* m_pxDrawVerts;  // the vertices UpdateVerts wrote this frame
};
