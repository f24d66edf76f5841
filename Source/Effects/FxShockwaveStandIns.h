// STAND-IN until the shockwave effect lands: the expanding ring an impact sends over the ground. Its
// start is recorded in g_scriptCallLog with where it starts, its up vector, its lifetime and its final
// radius, and nothing is drawn. Replaced by the effect's own class.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFxShockwave : public CFWorldNodeEffect {
 public:
  CFxShockwave() {}
  ~CFxShockwave() override {}
  /// Starts the ring at the position, lying across the up vector, growing to the radius over the lifetime.
  void Start(const float* i_vPosition, const float* i_vUp, float i_fLifetime, float i_fFinalRadius) {
    g_scriptCallLog.Add("CFxShockwave::Start(%g %g %g, %g %g %g, %g, %g)", i_vPosition[0], i_vPosition[1], i_vPosition[2],
                        i_vUp[0], i_vUp[1], i_vUp[2], i_fLifetime, i_fFinalRadius);
    m_fScale = 0.0f;
  }
  float m_fScale = 0.0f;
};
