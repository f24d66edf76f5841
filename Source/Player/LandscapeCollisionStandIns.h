// STAND-IN until the character's landscape collision switch lands: whether the character's body
// collides with the landscape, recorded in g_scriptCallLog and kept on the character's record here.
// Replaced by the character's own AllowCollisionWithLandscape.
#pragma once
#include "Game/ScriptCallLogStandIns.h"

class CPropMainCharacter;

inline void AllowCollisionWithLandscape(CPropMainCharacter*, int i_boAllow) {
  g_scriptCallLog.Add("CPropMainCharacter::AllowCollisionWithLandscape(%d)", i_boAllow);
}
