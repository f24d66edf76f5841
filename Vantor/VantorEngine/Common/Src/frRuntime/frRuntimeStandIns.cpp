// STAND-IN until the world runtime lands: the node-factory registry and the runtime's start-up.
#include "frRuntime/frRuntimeStandIns.h"

#include "bKernel/crc.h"
#include "bKernel/heap.h"

// Maps class name CRCs to functions that create world nodes, using a fixed table filled from the
// front. Start-up stores the entity class count and registers the engine's node names, all with
// one factory that makes a plain CFWorldNode. Lookup compares CRCs alone, since the names
// themselves are not stored.
TFRegisteredNodeFactory fRegisteredNodeFactories[FR_MAX_NODE_FACTORIES];
int fNoofRegisteredNodeFactories = 0;
int fNoofEntityClasses = 0;

int frRegisterNodeFactory(char* className, CFWorldNode* (*nodeFactory)()) {
  // A full table refuses the entry and returns 0, leaving the count and existing entries as they
  // were.
  if (fNoofRegisteredNodeFactories >= FR_MAX_NODE_FACTORIES) return 0;
  fRegisteredNodeFactories[fNoofRegisteredNodeFactories].nodeFactory = nodeFactory;
  fRegisteredNodeFactories[fNoofRegisteredNodeFactories].classCRC = bkStringCRC(className, 0);
  ++fNoofRegisteredNodeFactories;
  return 1;
}

TFNodeFactory frFindNodeFactory(unsigned int classCRC) {
  // The search runs in registration order and duplicates are not rejected, so the earliest entry
  // for a CRC wins. A factory registered before frInitRuntimeEx therefore takes precedence over
  // the plain one added there for the same name.
  for (int i = 0; i < fNoofRegisteredNodeFactories; ++i)
    if (fRegisteredNodeFactories[i].classCRC == classCRC) return fRegisteredNodeFactories[i].nodeFactory;
  return nullptr;
}

// Every engine node kind is a plain node until the kinds exist.
static CFWorldNode* NodeFactory_EngineStandIn() { return new ("File", 0, 0x1001) CFWorldNode(24, 0); }

void frInitRuntimeEx(int noofEntityClasses) {
  static const char* const kEngineClasses[] = {
      "CFWorldNodeFollowCamera",         "CFWorldNodeTrackingCamera",       "CFWorldNodeSecurityCamera",
      "CFWorldNodeParticleSystem",       "CFWorldNodeTrailParticleSystem",  "CFWorldNodeActorParticleSystem",
      "CFWorldNodeSingleTrailEffect",    "CFWorldNodeElectricityEffect",    "CFWorldNodePlayer1stPerson",
      "CFWorldNodePlayer3rdPerson",      "CFWorldNodeSparkEffect",          "CFWorldNodeCircularStringOverlay",
      "CFWorldNodeScrollingStringOverlay", "CFWorldNodePieChartOverlay",    "CFWorldNodeRollerBall",
      "CFWorldNodeAudioStreamEmitter",   "CFWorldNodeCamera",               "CFWorldNodeCellArray",
      "CFWorldNodeCollisionNode",        "CFWorldNodeDataTable",            "CFWorldNodeDecalSystem",
      "CFWorldNodeJoint",                "CFWorldNodeLight",                "CFWorldNodeLightMatrix",
      "CFWorldNodeMeshOverlay",          "CFWorldNodePortal",               "CFWorldNodeSoundEmitter",
      "CFWorldNodeTextureOverlay",       "CFWorldNodeTextHolderRefPoint",   "CFWorldNodeWaterPlane"};
  fNoofEntityClasses = noofEntityClasses;
  // The cast only satisfies the non-const parameter; the name is used just to compute its CRC.
  for (const char* name : kEngineClasses) frRegisterNodeFactory(const_cast<char*>(name), NodeFactory_EngineStandIn);
}
