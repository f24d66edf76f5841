// The engine's script actions on nodes.
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "qexp_FaShowNode.h"

namespace {

/// The node a reference names, or null when it names none, or names a sector in its place.
CFWorldNode* RefNode(CFFunctionActionParms* parms, const TFWorldNodeRef& ref) {
  if (!ref.nodePtr) return nullptr;
  CFMode_World* w = parms->world;
  if (w && (void*)w->FindSectorByCrc(ref.nodeCrc) == (void*)ref.nodePtr) return nullptr;
  return ref.nodePtr;
}

}  // namespace

void FaShowNode(CFFunctionActionParms* parms) {
  CFFaShowNode* block = static_cast<CFFaShowNode*>(parms);
  if (CFWorldNode* node = RefNode(parms, block->nodeName)) node->ShowNode(block->visible);
}
