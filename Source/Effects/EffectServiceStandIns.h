// STAND-IN until the game's effects land: marking a subtree's effect nodes finished does nothing, as
// the effect base has no finished flag yet; switching a subtree's effects on or off only records the
// call and its arguments in g_scriptCallLog. Replaced by the effects' utility.
#pragma once
#include <cstdio>

#include "Game/ScriptCallLogStandIns.h"

class CFWorldNode;

inline void UtilSetFinishedRecursive(CFWorldNode*, int) {}

inline void UtilSwitchOnEffectRecursive(CFWorldNode* node, const float* position, const float* orientation,
                                        int ensureDeleteWhenFinished, int maintainRelativePositions, const float* moveBy,
                                        int maintainRelativeOrientations, const float* rotateBy, int reset,
                                        int effectAttachSiblings, int setRestart) {
  char where[96] = "none", turn[96] = "none";
  if (position) snprintf(where, sizeof where, "%g %g %g", position[0], position[1], position[2]);
  if (orientation)
    snprintf(turn, sizeof turn, "%g %g %g %g", orientation[0], orientation[1], orientation[2], orientation[3]);
  g_scriptCallLog.Add("UtilSwitchOnEffectRecursive(%08X, %s, %s, %d, %d, %s, %d, %s, %d, %d, %d)", ScriptLogNode(node),
                      where, turn, ensureDeleteWhenFinished, maintainRelativePositions, moveBy ? "move" : "none",
                      maintainRelativeOrientations, rotateBy ? "rotate" : "none", reset, effectAttachSiblings, setRestart);
}

inline void UtilSwitchOffEffectRecursive(CFWorldNode* node, int instant, int effectAttachSiblings, int stopRestart) {
  g_scriptCallLog.Add("UtilSwitchOffEffectRecursive(%08X, %d, %d, %d)", ScriptLogNode(node), instant,
                      effectAttachSiblings, stopRestart);
}

// Walks of a node's subtree (the node and, through each children ring, every node below it; not the
// node's own siblings), stand-ins for the effects' utility until it lands.
#include "frRuntime/CFWorldNodeEffect.h"

template <class TVisit>
inline bool UtilAnyNodeInSubtree(CFWorldNode* node, TVisit visit) {
  if (!node) return false;
  if (visit(node)) return true;
  if (CFWorldNode* first = node->children) {
    CFWorldNode* child = first;
    do {
      if (UtilAnyNodeInSubtree(child, visit)) return true;
      child = child->next;
    } while (child && child != first);
  }
  return false;
}

/// 1 when a node of the subtree has the visible node flag.
inline int UtilIsNodeVisibleRecursive(CFWorldNode* node) {
  return UtilAnyNodeInSubtree(node, [](CFWorldNode* n) { return n->nodeFlags.visible != 0; });
}

/// Hides and disables every node of the subtree.
inline void UtilDisableAndHideRecursive(CFWorldNode* node) {
  UtilAnyNodeInSubtree(node, [](CFWorldNode* n) {
    n->ShowNode(0);
    n->EnableNode(0);
    return false;
  });
}

/// Sets or clears deleteWhenFinished on every effect node of the subtree.
inline void UtilSetDeleteWhenFinishedRecursive(CFWorldNode* node, int on) {
  UtilAnyNodeInSubtree(node, [on](CFWorldNode* n) {
    if (CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(n)) effect->SetFlag(FEFFECTFLAG_DELETEWHENFINISHED, on);
    return false;
  });
}
