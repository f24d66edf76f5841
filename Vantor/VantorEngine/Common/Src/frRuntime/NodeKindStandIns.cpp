// STAND-INS for the node kinds still to be built (see NodeKindStandIns.h).
#include "frRuntime/NodeKindStandIns.h"

#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeOverlay.h"

CFWorldNodeKindStandIn::CFWorldNodeKindStandIn(EFWorldNodeType t, EFWorldNodeSubType s) : CFWorldNodeAdvanced(t, s) {}

static CFWorldNode* MakeStandIn(EFWorldNodeType type, int subType) {
  // The overlay kinds still to be built read the overlay record and join their set; they draw nothing.
  if (type == EFWORLDNODETYPE_OVERLAY)
    return new ("File", 0, 0x1001) CFWorldNodeOverlay(type, (EFWorldNodeSubType)subType);
  if (type < EFWORLDNODETYPE_ADVANCED_LAST)
    return new ("File", 0, 0x1001) CFWorldNodeKindStandIn(type, (EFWorldNodeSubType)subType);
  return new ("File", 0, 0x1001) CFWorldNodeBasicKindStandIn(type, (EFWorldNodeSubType)subType);
}

#define FR_DEFINE_STANDIN_FACTORY(name, type, subType) \
  CFWorldNode* NodeFactory_##name() { return MakeStandIn(type, subType); }
FR_STANDIN_NODE_KINDS(FR_DEFINE_STANDIN_FACTORY)
#undef FR_DEFINE_STANDIN_FACTORY
