// STAND-IN until the light-shaft effect lands: an effect node whose move onto a node is noted in
// g_scriptCallLog (the shaft itself draws nothing). Replaced by the effect's own class.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFxLightShaft : public TGameNodeStandIn<CFWorldNodeEffect> {
 public:
  CFxLightShaft() : TGameNodeStandIn<CFWorldNodeEffect>("CFxLightShaft", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST) {}
  void MoveToNode(CFWorldNode* i_pxNode) {
    g_scriptCallLog.Add("CFxLightShaft::MoveToNode(%08X)", i_pxNode ? i_pxNode->crc : 0u);
    m_pxOnNode = i_pxNode;
  }
  CFWorldNode* m_pxOnNode = nullptr;
};
