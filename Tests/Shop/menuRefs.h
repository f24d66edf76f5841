// A node reference as a record names it.
#pragma once
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/fAttributeTypes.h"

namespace shoptest {
inline void SetRef(TFWorldNodeRef& ref, CFWorldNode* node) {
  ref.nodeCrc = node ? node->crc : 0;
  ref.nodePtr = node;
  ref.isSector = 0;
}
}  // namespace shoptest
