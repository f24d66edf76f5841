// STAND-INS of the game's replacement node kinds (see the header).
#include "GameSectorStandIns.h"

CDecalSystemBase::CDecalSystemBase() : TGameNodeStandIn<CFWorldNodeDecalSystem>("CDecalSystemBase", kGameFamilyDecalSystem) {}

void CPickup::Appear() {
  g_scriptCallLog.Add("CPickup::Appear(%08X)", ScriptLogNode(dynamic_cast<CFWorldNode*>(this)));
}
