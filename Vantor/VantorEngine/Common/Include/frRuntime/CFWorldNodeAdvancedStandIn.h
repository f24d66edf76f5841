// STAND-IN for the advanced (drawn) node, until it is built: it only marks the node advanced, which
// the base reads to give it a moving transform. Replaced by CFWorldNodeAdvanced.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeAdvanced : public CFWorldNode {
 public:
  CFWorldNodeAdvanced(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType) : CFWorldNode(nodeType, nodeSubType) {
    nodeFlags.advanced = 1;
  }
};
