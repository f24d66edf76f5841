// STAND-IN for the node-factory registry (see NodeFactoryStandIns.h).
#include "frRuntime/NodeFactoryStandIns.h"

#include "bKernel/crc.h"
#include "frRuntime/CFMode_World.h"

namespace {
struct Registered {
  TFNodeFactory factory;
  unsigned int classNameCrc;
};
Registered gFactories[FMAX_NODE_FACTORIES];
int gNoofFactories = 0;
}  // namespace

// Starts with every slot null and is filled by no code here, so ReturnParseNode gives null until a
// slot is set from elsewhere.
TFNodeFactory fNodeFactories[EFWORLDNODETYPE_NOOF][EFWORLDNODESUBTYPE_NOOF];

int frRegisterNodeFactory(const char* className, TFNodeFactory nodeFactory) {
  if (gNoofFactories >= FMAX_NODE_FACTORIES) return 0;
  gFactories[gNoofFactories++] = {nodeFactory, bkStringCRC(className, 0)};
  return 1;
}

// Expects the CRC that registration computed, with the same start value of 0. The first match
// wins, so a name registered twice keeps its earlier factory.
TFNodeFactory frFindNodeFactory(unsigned int classNameCrc) {
  for (int i = 0; i < gNoofFactories; ++i)
    if (gFactories[i].classNameCrc == classNameCrc) return gFactories[i].factory;
  return nullptr;
}

// Empties both the registry and the table by type, so that neither route builds a node afterwards.
void frClearNodeFactories() {
  gNoofFactories = 0;
  for (auto& row : fNodeFactories)
    for (TFNodeFactory& f : row) f = nullptr;
}

CFWorldNode* CFMode_World::ReturnParseNode(char nodeType, char subType, unsigned int, CFEntityClass*) {
  const unsigned int t = (unsigned char)nodeType;
  if (t >= EFWORLDNODETYPE_NOOF || subType < 0 || subType >= EFWORLDNODESUBTYPE_NOOF) return nullptr;
  TFNodeFactory factory = fNodeFactories[t][(int)subType];
  return factory ? factory() : nullptr;
}
