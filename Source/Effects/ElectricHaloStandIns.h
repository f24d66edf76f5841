// STAND-INS until the electric beam and the halo effects land: placing the crane's beam, ending it on
// a transform, and a halo's reset and colours, each call recorded in g_scriptCallLog. The nodes
// themselves are effect nodes, switched on and off as effects. Replaced by CFxElectric and CFxHalo.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNode.h"

class CFTransform;

/// The beam's start placed at the point.
inline void ElectricPlaceAt(CFWorldNode* beam, const float* point) {
  g_scriptCallLog.Add("CFxElectric(%08X): at %g %g %g", ScriptLogNode(beam), (double)point[0], (double)point[1],
                      (double)point[2]);
}

/// The beam's end following the transform.
inline void ElectricSetEndPoint(CFWorldNode* beam, CFTransform* end, float offset) {
  g_scriptCallLog.Add("CFxElectric(%08X)::SetEndPoint(%s, %g)", ScriptLogNode(beam), end ? "transform" : "none",
                      (double)offset);
}

/// The halo's main and second colours (red, green and blue; alpha kept).
inline void HaloSetColours(CFWorldNode* halo, const TFColour& colour) {
  g_scriptCallLog.Add("CFxHalo(%08X): colours %d %d %d", ScriptLogNode(halo), colour.r, colour.g, colour.b);
}
