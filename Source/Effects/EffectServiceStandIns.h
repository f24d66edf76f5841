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
