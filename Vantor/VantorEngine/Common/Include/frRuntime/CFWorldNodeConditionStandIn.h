// STAND-IN for the condition node, until condition nodes are built: the type, its priority and global
// setting, the state a saved game keeps (its state, its then-list, its remaining runs and its
// schedule), and its evaluation (which does nothing). Replaced by CFWorldNodeCondition.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFActionListEntry;

class CFWorldNodeCondition : public CFWorldNode {
 public:
  CFWorldNodeCondition() : CFWorldNode(EFWORLDNODETYPE_CONDITION, EFWORLDNODESUBTYPE_FIRST), priority(0), global(1) {}
  /// Evaluates the node's expression and runs its lists.
  virtual void Eval() {}
  int priority;  // higher first
  int global;    // evaluated while the sector is enabled (1) or only while its package is loaded (0)
  int state = 0;
  CFActionListEntry* thenActions = nullptr;  // not owned by the stand-in
  int nTimesRemaining = 0;
  unsigned int accumulator = 0;     // frames or seconds, as the schedule says
  unsigned int actionListTime = 0;  // time or frame of the action list
};
