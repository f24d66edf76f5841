// STAND-IN until the lightning-sky effect lands: an effect node with the strength of its current
// front flash (0 while it does not flash), whose interval setting only writes its line in
// g_scriptCallLog. Replaced by the effect's own class.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CLightningSkyEffect : public TGameNodeStandIn<CFWorldNodeEffect> {
 public:
  CLightningSkyEffect() : TGameNodeStandIn<CFWorldNodeEffect>("CLightningSkyEffect", kGameFamilyEffect) {}
  void SetIntervals(float minInterval, float maxInterval) {
    g_scriptCallLog.Add("CLightningSkyEffect::SetIntervals(%08X, %g, %g)", ScriptLogNode(this), minInterval, maxInterval);
  }
  float m_frontFlashTotalStrength = 0.0f;
};
