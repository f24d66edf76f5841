// The engine's script actions on nodes.
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "qexp_FaShowNode.h"

void FaShowNode(CFFunctionActionParms* parms) {
  CFFaShowNode* block = static_cast<CFFaShowNode*>(parms);
  if (CFWorldNode* node = block->nodeName.Node()) node->ShowNode(block->visible);
}
