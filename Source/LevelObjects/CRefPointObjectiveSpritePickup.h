// The objective sprite pickup: a sprite pickup that registers a level objective in its last fix-up
// pass and completes it when collected, without the collected sound.
#pragma once
#include "CRefPointSpritePickup.h"
#include "qexp_ObjectiveSpritePickup.h"

class CRefPointObjectiveSpritePickup : public CRefPointSpritePickup {
 public:
  CRefPointObjectiveSpritePickup() : m_nObjectiveID(0) {}
  ~CRefPointObjectiveSpritePickup() override {}
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void CollectPickup() override;
  int m_nObjectiveID;
};
