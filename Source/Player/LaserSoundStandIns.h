// STAND-IN until the main character's laser sound lands: starting and stopping the giant's laser sound
// (at the eye when it starts) is recorded in g_scriptCallLog. Replaced by CPropMainCharacter::PlayLaserSFX.
#pragma once
#include "Game/ScriptCallLogStandIns.h"

class CPropMainCharacter;

inline void MainCharacterPlayLaserSFX(CPropMainCharacter* i_pxCharacter, int i_boOn, const float* i_vPosition) {
  (void)i_pxCharacter;
  if (i_boOn && i_vPosition)
    g_scriptCallLog.Add("CPropMainCharacter::PlayLaserSFX(1, %g, %g, %g)", i_vPosition[0], i_vPosition[1], i_vPosition[2]);
  else
    g_scriptCallLog.Add("CPropMainCharacter::PlayLaserSFX(%d)", i_boOn ? 1 : 0);
}
