// The effect hazard: a hazard that behaves exactly as the base; it keeps its own entity class.
#pragma once
#include "CPropHazard.h"
#include "qexp_EffectHazard.h"

class CPropEffectHazard : public CPropHazard {
 public:
  CPropEffectHazard();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;

  CECEffectHazard* m_pxEntityClass;
};
