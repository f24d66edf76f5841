// STAND-INS for the node kinds still to be built: each factory makes a plain node (an advanced one
// for the drawn types 0 to 13) of the kind's type and subtype, which reads only the common and the
// advanced record. Replaced by the node kinds as they land.
#pragma once
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"

#define FR_STANDIN_NODE_KINDS(X)                                            \
  X(CFWorldNodeSoundEmitter, EFWORLDNODETYPE_SOUNDEMITTER, 0)               \
  X(CFWorldNodeAudioStreamEmitter, EFWORLDNODETYPE_AUDIOSTREAMEMITTER, 0)

/// A stand-in node of a kind: basic or advanced by its type.
class CFWorldNodeKindStandIn : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeKindStandIn(EFWorldNodeType t, EFWorldNodeSubType s);
};
class CFWorldNodeBasicKindStandIn : public CFWorldNode {
 public:
  CFWorldNodeBasicKindStandIn(EFWorldNodeType t, EFWorldNodeSubType s) : CFWorldNode(t, s) {}
};

#define FR_DECLARE_STANDIN_FACTORY(name, type, subType) CFWorldNode* NodeFactory_##name();
FR_STANDIN_NODE_KINDS(FR_DECLARE_STANDIN_FACTORY)
#undef FR_DECLARE_STANDIN_FACTORY
