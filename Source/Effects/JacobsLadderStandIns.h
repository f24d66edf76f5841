// STAND-IN until the Jacob's ladder effect lands: the electric-arc effect that runs between two sets
// of transforms. It is an effect node that records the sets it is given in g_scriptCallLog. Replaced
// by the effect's own class file.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFTransform;

class CFxJacobsLadder : public CFWorldNodeEffect {
 public:
  ~CFxJacobsLadder() override {}
  /// The arcs run between the i-th left and the i-th right transform, for i below the count.
  void InitialiseSets(int i_nSets, CFTransform** i_apxLeft, CFTransform** i_apxRight) {
    g_scriptCallLog.Add("CFxJacobsLadder::InitialiseSets(%d, %s, %s)", i_nSets, i_apxLeft ? "left" : "none",
                        i_apxRight ? "right" : "none");
  }
};
