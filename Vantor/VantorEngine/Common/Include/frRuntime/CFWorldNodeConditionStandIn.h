// STAND-IN for the condition node, until condition nodes are built: the type, its priority and global
// setting, and its evaluation (which does nothing). Replaced by CFWorldNodeCondition.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeCondition : public CFWorldNode {
 public:
  CFWorldNodeCondition() : CFWorldNode(EFWORLDNODETYPE_CONDITION, EFWORLDNODESUBTYPE_FIRST), priority(0), global(1) {}
  /// Evaluates the node's expression and runs its lists.
  virtual void Eval() {}
  int priority;  // higher first
  int global;    // evaluated while the sector is enabled (1) or only while its package is loaded (0)
};
