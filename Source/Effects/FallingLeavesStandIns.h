// STAND-IN until the falling-leaves effect lands: an effect node with the count of its active leaves,
// its class's pile type, and the node and radius of its last move onto a leaf pile (the effect itself
// draws nothing). Replaced by the effect's own class.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_FallingLeavesEffect.h"

class CFallingLeaves : public TGameNodeStandIn<CFWorldNodeEffect> {
 public:
  CFallingLeaves() : TGameNodeStandIn<CFWorldNodeEffect>("CFallingLeaves", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST) {}
  /// The pile type of the node's class (none without one).
  EPSELeafPileType LeafPileType() const {
    const CECFallingLeavesEffect* c = dynamic_cast<const CECFallingLeavesEffect*>(entityClass);
    return c ? c->leafPileType : EPSELEAF_PILE_TYPE_NONE;
  }
  void AssignToNode(CFWorldNode* i_pxNode, float i_fRadius) { m_pxAssignedTo = i_pxNode, m_fAssignedRadius = i_fRadius; }
  int m_nNumActive = 0;
  CFWorldNode* m_pxAssignedTo = nullptr;
  float m_fAssignedRadius = 0.0f;
};
