// The prop objective pickup: a prop pickup that registers a level objective in its last fix-up pass
// and completes it when collected; its snapshot record adds its position.
#pragma once
#include "CPropPickup.h"
#include "qexp_PropLevelObjectivePickup.h"

class CPropLevelObjectivePickup : public CPropPickup {
 public:
  CPropLevelObjectivePickup() : m_nObjectiveID(0) {}
  ~CPropLevelObjectivePickup() override {}
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void CollectPickup() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  int m_nObjectiveID;
};
