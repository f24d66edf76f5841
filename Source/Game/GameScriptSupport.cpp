/*
 * Gives callers null-tolerant access to nodes, actors, the current animation event and an overlay.
 * Level, resident data and event parameters are read from globals on each call; the only result
 * kept is the node pointer written back into the caller's reference. Missing objects end in null,
 * false or no action.
 */
#include "GameScriptSupport.h"

#include "CGameMode_World.h"
#include "CGameMode_ResidentData.h"
#include "CGlobalData.h"
#include "FrontEnd/COverlayManager.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "bActor/actorInstance.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

CFWorldNode* GameLevelLazyNode(TFWorldNodeRef& ref) {
  // Tested before nodePtr, so a sector reference is neither returned nor filled in as a node.
  if (ref.isSector) return nullptr;
  if (!ref.nodePtr && ref.nodeCrc && g_globalData.m_pxCurrentLevel) {
    TFNodeLookup found = g_globalData.m_pxCurrentLevel->FindNodeByCrc(ref.nodeCrc, nullptr, 0);
    if (found.node) ref.nodePtr = found.node;
  }
  return ref.nodePtr;
}

// The engine's step counts sixtieths of a second: a step of 2 gives about 0.033.
float GameFrameSeconds() { return CFSystem::deltaT60ths / 60.0f; }

bool GameAnimEventPoint(float* point, float* orientation, const float* offset) {
  _TBActorInstance* instance = fAnimEventParms.fAnimEventActorInstance;
  _TBActorNodeInstance* node = fAnimEventParms.fAnimEventActorNodeInstance;
  // Leaves before any write, so on false both outputs keep their old contents.
  if (!instance || !node) return false;
  point[0] = offset ? offset[0] : 0.0f;
  point[1] = offset ? offset[1] : 0.0f;
  point[2] = offset ? offset[2] : 0.0f;
  point[3] = 1.0f;
  // Node first, then instance: the offset is in the node's space, and the combined matrix below
  // multiplies in the same order.
  bmVanillaMatMultiplyVectorWithW(node->nodeToLocalWorld, point);
  bmVanillaMatMultiplyVectorWithW(instance->objectToWorld, point);
  if (orientation) {
    TBMatrix combined;
    bmGCMatMultiply44(combined, instance->objectToWorld, node->nodeToLocalWorld);
    bmVanillaMatrixToQuat(orientation, combined);
  }
  return true;
}

CFActorResource* GameNodeActor(CFWorldNode* node) {
  if (!node) return nullptr;
  if (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(node)) return object->actorResource;
  if (node->type == EFWORLDNODETYPE_PROP)
    if (CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(node)) return prop->actorResource;
  return nullptr;
}

void ShowGameInfo(unsigned int textCRC, int priority, float displayForTime) {
  COverlayManager* overlays = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxOverlayManager : nullptr;
  COverlayData* record =
      overlays ? overlays->FindOverlayByGameType(EPSEGAME_VARIABLE_GAME_INFO, EOVERLAYFINDREASON_DEFAULT) : nullptr;
  // A missing manager, record or overlay of another class all arrive here as null.
  if (COverlayVariableInfo* info = record ? dynamic_cast<COverlayVariableInfo*>(record->pxOverlayData) : nullptr)
    info->SetInfo(textCRC, priority, displayForTime);
}
