// STAND-IN until the chain effect lands: the chain node a tethered enemy is held by, with the one flag
// the enemy reads (set when the enemy has reached the end of its tether).
#pragma once
#include "Game/GameNodeStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CChainEffect : public TGameNodeStandIn<CFWorldNodeEffect> {
 public:
  CChainEffect() : TGameNodeStandIn<CFWorldNodeEffect>("CChainEffect", kGameFamilyEffect) {}
  int m_boImAtTheEndOfMyTether = 0;
};
