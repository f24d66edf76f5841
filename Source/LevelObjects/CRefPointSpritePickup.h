// The sprite pickup: a camera-facing sprite that can also be pooled and thrown out at run time, then
// flies under gravity, sweeps into the world, bounces with a share of its speed and settles, and
// expires after its lifetime. Its snapshot record is its node flags and its regeneration countdown.
#pragma once
#include "CPickup.h"
#include "Effects/RefPointSprite.h"
#include "qexp_SpritePickup.h"

class CGameMode_World;
struct _TBBody;

class CRefPointSpritePickup : public CPickup, public CRefPointSprite {
 public:
  CRefPointSpritePickup();
  ~CRefPointSpritePickup() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ShowNode(int show) override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// The engine's integration of the moving transform, skipped in a frame where the pickup's flight
  /// has already moved it.
  void PostUpdate() override;

  Util_CListEntry* UpdatePickup() override;
  void CollectPickup() override;
  void Appear() override;
  int StartCollection() override;

  /// The pickup settings of the node's class, or null.
  const _TFEPickupPSD* PickupInfo() const override;
  /// The sprite's size from its class (64 without one).
  float SpriteSize() const;
  float ShadowScale() const override { return SpriteSize() / 32.0f; }
  /// Whether the class makes this a pool template or copy.
  int IsSpawnable() const;
  /// The flight's sweeps into the world and the bounce or stop they lead to.
  void CollisionStep();

  CGameMode_World* m_pxWorld;
  _TBBody* m_ignoreBody;
  float m_vPositionLastUpdate[4];
  int m_boColliding;
  int m_boIgnoreCollisionBounce;
  int m_boIgnoreAllCollision;
  int m_boMovedThisFrame;  // UpdatePickup integrated the flight this frame
};
