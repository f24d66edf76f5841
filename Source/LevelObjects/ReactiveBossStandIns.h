// STAND-IN until the giant boss lands: the boss flasher's hit makes the boss flash red; the stand-in
// notes the call in g_scriptCallLog. Replaced by the boss's own FlashRed.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNode.h"

/// The boss node (null for none) flashes red.
inline void ReactiveFlashBossRed(CFWorldNode* boss) {
  g_scriptCallLog.Add("CPropGiantNimbrelBoss::FlashRed(%08X)", boss ? boss->crc : 0u);
}
