// STAND-INS until the halo effect lands: a halo's colours, each call recorded in g_scriptCallLog. The
// node itself is an effect node, switched on and off as an effect. Replaced by CFxHalo.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNode.h"

/// The halo's main and second colours (red, green and blue; alpha kept).
inline void HaloSetColours(CFWorldNode* halo, const TFColour& colour) {
  g_scriptCallLog.Add("CFxHalo(%08X): colours %d %d %d", ScriptLogNode(halo), colour.r, colour.g, colour.b);
}
