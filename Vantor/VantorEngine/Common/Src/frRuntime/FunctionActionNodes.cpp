// The engine's script actions on nodes, sectors and whole worlds, and the two that talk to the rest of
// the program (raising an event, echoing a message).
#include <cstdio>
#include <cstring>

#include "bKernel/event.h"
#include "feCore/CFAnimActorResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSector.h"
#include "FunctionActionSupport.h"
#include "qexp_FaAttachNode.h"
#include "qexp_FaCloseWorld.h"
#include "qexp_FaCorvidEvent.h"
#include "qexp_FaCreateNode.h"
#include "qexp_FaDebugEcho.h"
#include "qexp_FaDeleteNode.h"
#include "qexp_FaDetachNode.h"
#include "qexp_FaEnableActionList.h"
#include "qexp_FaEnableNode.h"
#include "qexp_FaForceSectorLoaded.h"
#include "qexp_FaLoadWorld.h"
#include "qexp_FaPlaceNode.h"
#include "qexp_FaReplicateNode.h"
#include "qexp_FaResetCondition.h"
#include "qexp_FaShowNode.h"

namespace {

/// The sector a new or copied node goes into: the `sector` reference's when it resolved, else the
/// parent's; null when neither is there.
CFWorldSector* fTargetSector(const TFWorldNodeRef& sectorRef, CFWorldNode* parent) {
  if (CFWorldSector* sector = sectorRef.Sector()) return sector;
  return parent ? parent->sector : nullptr;
}

/// The two names are equal ignoring the case of ASCII letters.
bool fSameNameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = (char)(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = (char)(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

/// The block's fixed-size text as a terminated string (a full field has no terminator of its own).
template <size_t N>
void fCopyField(char (&to)[N + 1], const char (&from)[N]) {
  memcpy(to, from, N);
  to[N] = 0;
}

}  // namespace

// --- Single nodes -------------------------------------------------------------------------------------

void FaEnableNode(CFFunctionActionParms* parms) {
  CFFaEnableNode* block = static_cast<CFFaEnableNode*>(parms);
  if (CFWorldNode* node = block->nodeName.Node()) node->EnableNode(block->enabled);
}

void FaShowNode(CFFunctionActionParms* parms) {
  CFFaShowNode* block = static_cast<CFFaShowNode*>(parms);
  if (CFWorldNode* node = block->nodeName.Node()) node->ShowNode(block->visible);
}

void FaDeleteNode(CFFunctionActionParms* parms) {
  CFFaDeleteNode* block = static_cast<CFFaDeleteNode*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  if (!node) return;
  // Forget the node first: a repeat, or a later run, looks the name up again.
  block->node.nodePtr = nullptr;
  node->Delete();
}

void FaCreateNode(CFFunctionActionParms* parms) {
  CFFaCreateNode* block = static_cast<CFFaCreateNode*>(parms);
  CFMode_World* world = fCurrentWorld();
  CFWorldNode* parent = block->parent.Node();
  CFWorldSector* sector = fTargetSector(block->sector, parent);
  if (!world || !sector) return;
  world->CreateNode(sector, parent, block->entityClass.entityClassCRC, block->className, 0x80000000u, nullptr, nullptr);
}

void FaReplicateNode(CFFunctionActionParms* parms) {
  CFFaReplicateNode* block = static_cast<CFFaReplicateNode*>(parms);
  CFWorldNode* node = block->nodeToReplicate.Node();
  CFWorldNode* parent = block->parent.Node();
  CFWorldSector* sector = fTargetSector(block->sector, parent);
  if (!node || !sector) return;
  // The suffix is appended to the name as it stands; it is not a format.
  node->ReplicateNode(parent, sector, parent ? EFWORLDNODEATTACH_CHILD : EFWORLDNODEATTACH_SIBLING, "CopyOf%s", 0, 0);
}

void FaPlaceNode(CFFunctionActionParms* parms) {
  CFFaPlaceNode* block = static_cast<CFFaPlaceNode*>(parms);
  CFWorldNode* node = block->nodeToMove.Node();
  CFWorldNode* target = block->targetNode.Node();
  if (node && target) node->TeleportToNode(target, block->setOrientation != 0, block->setScale != 0);
}

void FaAttachNode(CFFunctionActionParms* parms) {
  CFFaAttachNode* block = static_cast<CFFaAttachNode*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  CFWorldNode* parent = fLazyNode(block->parent);
  if (node && parent) node->MakeAttachment(parent, block->actorNode, block->attachFlags.allBits, nullptr);
}

void FaDetachNode(CFFunctionActionParms* parms) {
  CFFaDetachNode* block = static_cast<CFFaDetachNode*>(parms);
  if (CFWorldNode* node = fLazyNode(block->node)) node->BreakAttachment();
}

void FaEnableActionList(CFFunctionActionParms* parms) {
  CFFaEnableActionList* block = static_cast<CFFaEnableActionList*>(parms);
  if (CFWorldNode* node = block->actionNode.Node()) node->EnableActionList(block->enabled);
}

void FaResetCondition(CFFunctionActionParms* parms) {
  CFFaResetCondition* block = static_cast<CFFaResetCondition*>(parms);
  if (CFWorldNode* node = block->nodeName.Node()) node->Reset();
}

// --- Sectors and worlds ------------------------------------------------------------------------------

void FaForceSectorLoaded(CFFunctionActionParms* parms) {
  CFFaForceSectorLoaded* block = static_cast<CFFaForceSectorLoaded*>(parms);
  if (CFWorldSector* sector = block->sector.Sector()) sector->SetAlwaysLoaded(block->loaded);
}

void FaLoadWorld(CFFunctionActionParms* parms) {
  CFFaLoadWorld* block = static_cast<CFFaLoadWorld*>(parms);
  if (!feModeStack) return;
  char text[sizeof block->worldStr + 1];
  fCopyField(text, block->worldStr);
  const char* name = text;
  const char* path = "";
  if (char* slash = strrchr(text, '\\')) {
    *slash = 0;
    path = text;
    name = slash + 1;
  }
  CFMode* mode = feModeStack->Push("CFMode_World", nullptr);
  if (mode) static_cast<CFMode_World*>(mode)->SetWorld(name, path, nullptr);
}

void FaCloseWorld(CFFunctionActionParms* parms) {
  CFFaCloseWorld* block = static_cast<CFFaCloseWorld*>(parms);
  if (!feModeStack) return;
  char text[sizeof block->worldStr + 1];
  fCopyField(text, block->worldStr);
  if (!text[0]) {
    if (feModeStack->currentMode) feModeStack->ExtractMode(feModeStack->currentMode, nullptr);
    return;
  }
  for (int i = 0; i < feModeStack->stackDepth; ++i) {
    CFMode* mode = feModeStack->stack[i];
    if (!mode || !mode->modeFlags.isWorld) continue;
    if (fSameNameIgnoringCase(static_cast<CFMode_World*>(mode)->worldName, text)) {
      feModeStack->ExtractMode(mode, nullptr);
      return;
    }
  }
}

// --- The rest of the program ---------------------------------------------------------------------------

void FaCorvidEvent(CFFunctionActionParms* parms) {
  CFFaCorvidEvent* block = static_cast<CFFaCorvidEvent*>(parms);
  char eventName[sizeof block->eventName + 1];
  char parameter[sizeof block->parameterString + 1];
  fCopyField(eventName, block->eventName);
  fCopyField(parameter, block->parameterString);
  // While an actor's animation event plays, the text also names the actor and node instances.
  if (fAnimEventParms.fAnimEventActorInstance && fAnimEventParms.fAnimEventActorNodeInstance) {
    char text[2 * 9 + sizeof parameter];
    snprintf(text, sizeof text, "%08x %08x %s", (unsigned int)(uintptr_t)fAnimEventParms.fAnimEventActorInstance,
             (unsigned int)(uintptr_t)fAnimEventParms.fAnimEventActorNodeInstance, parameter);
    bkGenerateEvent(eventName, text, nullptr, 1);
    return;
  }
  bkGenerateEvent(eventName, parameter, nullptr, 1);
}

void FaDebugEcho(CFFunctionActionParms*) {}
