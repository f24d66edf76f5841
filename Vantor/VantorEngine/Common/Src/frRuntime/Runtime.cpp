// The world runtime's set-up, node-type keywords, default node factories and the registry of node
// factories by class name.
#include "frRuntime/Runtime.h"

#include <stdarg.h>
#include <stdio.h>

#include "bDisplay/renderState.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeActorParticleSystem.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"
#include "frRuntime/CFWorldNodeNavMesh.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "frRuntime/CFWorldNodeSingleTrailEffect.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"
#include "frRuntime/CFWorldNodeTrailParticleSystem.h"
#include "frRuntime/CFWorldNodeWaterPlane.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeMeshOverlay.h"
#include "frRuntime/CFWorldNodeSkyBox.h"
#include "frRuntime/CFWorldNodeSplashScreen.h"
#include "frRuntime/CFWorldNodeSpriteBatches.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureBoxOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldNodeSoundEmitters.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldNodePlayer1stPerson.h"
#include "frRuntime/CFWorldNodePlayer3rdPerson.h"
#include "frRuntime/CFWorldNodeRollerBall.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// The argument list handed to the overloaded operator new, so that all the factories allocate with
// the same three arguments. It has to be a macro because it stands for several arguments at once.
#define NODE_TAG "File", 0, 0x1001

// Maps each keyword to the type and sub-type that select a slot in fNodeFactories. The CRC column
// holds 0 until frRefreshNodeTypeCRCs fills it. The extra last row has a null keyword, which ends
// the search in frFindNodeTypeInfo, so new keywords must go before it and be counted in
// FNOOF_NODE_TYPE_KEYWORDS.
_TFNodeTypeInfo fNodeTypeInfo[FNOOF_NODE_TYPE_KEYWORDS + 1] = {
    {"prop", 0, EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST},
    {"dynamic_light", 0, EFWORLDNODETYPE_LIGHT, EFWORLDNODESUBTYPE_FIRST},
    {"skybox", 0, EFWORLDNODETYPE_BACKGROUND, EFWORLDNODESUBTYPE_SKYBOX},
    {"spline", 0, EFWORLDNODETYPE_SPLINE, EFWORLDNODESUBTYPE_FIRST},
    {"trigger_box", 0, EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERBOX},
    {"trigger_sphere", 0, EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERSPHERE},
    {"trigger_plane", 0, EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERPLANE},
    {"trigger_beam", 0, EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERBEAM},
    {"refpoint", 0, EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST},
    {"collision_node", 0, EFWORLDNODETYPE_COLLISIONNODE, EFWORLDNODESUBTYPE_FIRST},
    {"simulation", 0, EFWORLDNODETYPE_SIMULATION, EFWORLDNODESUBTYPE_FIRST},
    {"simulation_object", 0, EFWORLDNODETYPE_SIMULATIONOBJECT, EFWORLDNODESUBTYPE_FIRST},
    {"dummy", 0, EFWORLDNODETYPE_DUMMY, EFWORLDNODESUBTYPE_FIRST},
    {"condition", 0, EFWORLDNODETYPE_CONDITION, EFWORLDNODESUBTYPE_FIRST},
    {"camera", 0, EFWORLDNODETYPE_CAMERA, EFWORLDNODESUBTYPE_FIRST},
    {"light_matrix", 0, EFWORLDNODETYPE_LIGHTMATRIX, EFWORLDNODESUBTYPE_FIRST},
    {"cellarray", 0, EFWORLDNODETYPE_CELLARRAY, EFWORLDNODESUBTYPE_FIRST},
    {"sound_emitter", 0, EFWORLDNODETYPE_SOUNDEMITTER, EFWORLDNODESUBTYPE_FIRST},
    {"audiostream_emitter", 0, EFWORLDNODETYPE_AUDIOSTREAMEMITTER, EFWORLDNODESUBTYPE_FIRST},
    {"effect", 0, EFWORLDNODETYPE_EFFECT, EFWORLDNODESUBTYPE_FIRST},
    {"room", 0, EFWORLDNODETYPE_ROOM, EFWORLDNODESUBTYPE_FIRST},
    {"portal", 0, EFWORLDNODETYPE_PORTAL, EFWORLDNODESUBTYPE_FIRST},
    {"sprite_batches", 0, EFWORLDNODETYPE_SPRITEBATCHES, EFWORLDNODESUBTYPE_FIRST},
    {"group", 0, EFWORLDNODETYPE_GROUP, EFWORLDNODESUBTYPE_FIRST},
    {"decalsystem", 0, EFWORLDNODETYPE_SYSTEM, EFWORLDNODESUBTYPE_DECALSYSTEM},
    {"overlayset", 0, EFWORLDNODETYPE_OVERLAYSET, EFWORLDNODESUBTYPE_FIRST},
    {"containeroverlay", 0, EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_OVERLAY},
    {"textureoverlay", 0, EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_TEXTUREOVERLAY},
    {"stringoverlay", 0, EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_STRINGOVERLAY},
    {"meshoverlay", 0, EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_MESHOVERLAY},
    {"textureboxoverlay", 0, EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_TEXTUREBOXOVERLAY},
    {"navmesh", 0, EFWORLDNODETYPE_AI, EFWORLDNODESUBTYPE_NAVMESH},
    {"joint", 0, EFWORLDNODETYPE_JOINT, EFWORLDNODESUBTYPE_FIRST},
    {"datatable", 0, EFWORLDNODETYPE_DATATABLE, EFWORLDNODESUBTYPE_FIRST},
    {"splash", 0, EFWORLDNODETYPE_BACKGROUND, EFWORLDNODESUBTYPE_SPLASHSCREEN},
    {"controller", 0, EFWORLDNODETYPE_CONTROLLER, EFWORLDNODESUBTYPE_FIRST},
    {"node", 0, EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST},
    {"advancednode", 0, EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_ADVANCED},
    {nullptr, 0, EFWORLDNODETYPE_NOOF, EFWORLDNODESUBTYPE_NOOF},
};

// Default factories, indexed by type and then sub-type. A null slot means that no default class
// exists for the pair, and ReturnParseNode then gives null.
TFNodeFactory fNodeFactories[EFWORLDNODETYPE_NOOF][EFWORLDNODESUBTYPE_NOOF];
// Factories found by class name. Only the first fNoofRegisteredNodeFactories entries count;
// whatever lies beyond them is ignored by the search.
TFRegisteredNodeFactory fRegisteredNodeFactories[FMAX_NODE_FACTORIES];
int fNoofRegisteredNodeFactories = 0;
TFRegisteredSectorFactory fRegisteredSectorFactories[FMAX_SECTOR_FACTORIES];
int fNoofRegisteredSectorFactories = 0;

// --- The factories of the classes built so far -------------------------------------------------

static CFWorldNode* NodeFactory_CFWorldNode() { return new (NODE_TAG) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST); }
// Shares its type with the plain node and differs only in sub-type, so both values are passed to
// the constructor, whereas most factories below leave them to the class's own default constructor.
static CFWorldNode* NodeFactory_CFWorldNodeAdvanced() {
  return new (NODE_TAG) CFWorldNodeAdvanced(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_ADVANCED);
}
static CFWorldNode* NodeFactory_CFWorldNodeProp() { return new (NODE_TAG) CFWorldNodeProp(); }
static CFWorldNode* NodeFactory_CFWorldNodeSimulationObject() { return new (NODE_TAG) CFWorldNodeSimulationObject(); }
// The two player nodes and the roller ball have no slot in the default table. They can be reached
// only by class name, through the list in frInitRuntimeEx.
static CFWorldNode* NodeFactory_CFWorldNodePlayer1stPerson() { return new (NODE_TAG) CFWorldNodePlayer1stPerson(); }
static CFWorldNode* NodeFactory_CFWorldNodePlayer3rdPerson() { return new (NODE_TAG) CFWorldNodePlayer3rdPerson(); }
static CFWorldNode* NodeFactory_CFWorldNodeRollerBall() { return new (NODE_TAG) CFWorldNodeRollerBall(); }
static CFWorldNode* NodeFactory_CFWorldNodeJoint() { return new (NODE_TAG) CFWorldNodeJoint(); }
static CFWorldNode* NodeFactory_CFWorldNodeSimulation() { return new (NODE_TAG) CFWorldNodeSimulation(); }
static CFWorldNode* NodeFactory_CFWorldNodeCollisionNode() { return new (NODE_TAG) CFWorldNodeCollisionNode(); }
static CFWorldNode* NodeFactory_CFWorldNodeCondition() { return new (NODE_TAG) CFWorldNodeCondition(); }
static CFWorldNode* NodeFactory_CFWorldNodeController() { return new (NODE_TAG) CFWorldNodeController(); }
static CFWorldNode* NodeFactory_CFWorldNodeTriggerBox() { return new (NODE_TAG) CFWorldNodeTriggerBox(); }
static CFWorldNode* NodeFactory_CFWorldNodeTriggerSphere() { return new (NODE_TAG) CFWorldNodeTriggerSphere(); }
static CFWorldNode* NodeFactory_CFWorldNodeTriggerPlane() { return new (NODE_TAG) CFWorldNodeTriggerPlane(); }
static CFWorldNode* NodeFactory_CFWorldNodeTriggerBeam() { return new (NODE_TAG) CFWorldNodeTriggerBeam(); }
static CFWorldNode* NodeFactory_CFWorldNodeRefPoint() { return new (NODE_TAG) CFWorldNodeRefPoint(); }
static CFWorldNode* NodeFactory_CFWorldNodeGroup() { return new (NODE_TAG) CFWorldNodeGroup(); }
static CFWorldNode* NodeFactory_CFWorldNodeCellArray() { return new (NODE_TAG) CFWorldNodeCellArray(); }
static CFWorldNode* NodeFactory_CFWorldNodeDummy() { return new (NODE_TAG) CFWorldNodeDummy(); }
static CFWorldNode* NodeFactory_CFWorldNodeDataTable() { return new (NODE_TAG) CFWorldNodeDataTable(); }
// Has no slot in the default table, where the reference point type builds the plain
// CFWorldNodeRefPoint. This kind is built only when its class name is looked up.
static CFWorldNode* NodeFactory_CFWorldNodeTextHolderRefPoint() { return new (NODE_TAG) CFWorldNodeTextHolderRefPoint(); }
static CFWorldNode* NodeFactory_CFWorldNodeRoom() { return new (NODE_TAG) CFWorldNodeRoom(); }
static CFWorldNode* NodeFactory_CFWorldNodeCamera() { return new (NODE_TAG) CFWorldNodeCamera(); }
// The follow, tracking and security cameras are found by class name only; the "camera" keyword
// leads to the plain camera above.
static CFWorldNode* NodeFactory_CFWorldNodeFollowCamera() { return new (NODE_TAG) CFWorldNodeFollowCamera(); }
static CFWorldNode* NodeFactory_CFWorldNodeTrackingCamera() { return new (NODE_TAG) CFWorldNodeTrackingCamera(); }
static CFWorldNode* NodeFactory_CFWorldNodeSecurityCamera() { return new (NODE_TAG) CFWorldNodeSecurityCamera(); }
static CFWorldNode* NodeFactory_CFWorldNodeSoundEmitter() { return new (NODE_TAG) CFWorldNodeSoundEmitter(); }
static CFWorldNode* NodeFactory_CFWorldNodeAudioStreamEmitter() { return new (NODE_TAG) CFWorldNodeAudioStreamEmitter(); }
static CFWorldNode* NodeFactory_CFWorldNodeLight() { return new (NODE_TAG) CFWorldNodeLight(); }
static CFWorldNode* NodeFactory_CFWorldNodeLightMatrix() { return new (NODE_TAG) CFWorldNodeLightMatrix(); }
static CFWorldNode* NodeFactory_CFWorldNodePortal() { return new (NODE_TAG) CFWorldNodePortal(); }
static CFWorldNode* NodeFactory_CFWorldNodeSpline() { return new (NODE_TAG) CFWorldNodeSpline(); }
static CFWorldNode* NodeFactory_CFWorldNodeEffect() { return new (NODE_TAG) CFWorldNodeEffect(); }
// Of the effect kinds from here on, only the decal system has a slot in the default table, under a
// type of its own. The "effect" keyword gives a plain CFWorldNodeEffect, and the others need their
// class name.
static CFWorldNode* NodeFactory_CFWorldNodeParticleSystem() { return new (NODE_TAG) CFWorldNodeParticleSystem(); }
static CFWorldNode* NodeFactory_CFWorldNodeElectricityEffect() { return new (NODE_TAG) CFWorldNodeElectricityEffect(); }
static CFWorldNode* NodeFactory_CFWorldNodeSparkEffect() { return new (NODE_TAG) CFWorldNodeSparkEffect(); }
static CFWorldNode* NodeFactory_CFWorldNodeDecalSystem() { return new (NODE_TAG) CFWorldNodeDecalSystem(); }
static CFWorldNode* NodeFactory_CFWorldNodeTrailParticleSystem() { return new (NODE_TAG) CFWorldNodeTrailParticleSystem(); }
static CFWorldNode* NodeFactory_CFWorldNodeSingleTrailEffect() { return new (NODE_TAG) CFWorldNodeSingleTrailEffect(); }
static CFWorldNode* NodeFactory_CFWorldNodeWaterPlane() { return new (NODE_TAG) CFWorldNodeWaterPlane(); }
static CFWorldNode* NodeFactory_CFWorldNodeActorParticleSystem() { return new (NODE_TAG) CFWorldNodeActorParticleSystem(); }
static CFWorldNode* NodeFactory_CFWorldNodeOverlay() { return new (NODE_TAG) CFWorldNodeOverlay(); }
static CFWorldNode* NodeFactory_CFWorldNodeOverlaySet() { return new (NODE_TAG) CFWorldNodeOverlaySet(); }
static CFWorldNode* NodeFactory_CFWorldNodeStringOverlay() { return new (NODE_TAG) CFWorldNodeStringOverlay(); }
// The circular and scrolling forms are found by class name only, while "stringoverlay" leads to
// the plain string overlay.
static CFWorldNode* NodeFactory_CFWorldNodeCircularStringOverlay() {
  return new (NODE_TAG) CFWorldNodeCircularStringOverlay();
}
static CFWorldNode* NodeFactory_CFWorldNodeScrollingStringOverlay() {
  return new (NODE_TAG) CFWorldNodeScrollingStringOverlay();
}
static CFWorldNode* NodeFactory_CFWorldNodeSplashScreen() { return new (NODE_TAG) CFWorldNodeSplashScreen(); }
static CFWorldNode* NodeFactory_CFWorldNodeSpriteBatches() { return new (NODE_TAG) CFWorldNodeSpriteBatches(); }
static CFWorldNode* NodeFactory_CFWorldNodeMeshOverlay() { return new (NODE_TAG) CFWorldNodeMeshOverlay(); }
static CFWorldNode* NodeFactory_CFWorldNodeSkyBox() { return new (NODE_TAG) CFWorldNodeSkyBox(); }
static CFWorldNode* NodeFactory_CFWorldNodeTextureOverlay() { return new (NODE_TAG) CFWorldNodeTextureOverlay(); }
// Also without a default slot, so a pie chart must be asked for by class name.
static CFWorldNode* NodeFactory_CFWorldNodePieChartOverlay() { return new (NODE_TAG) CFWorldNodePieChartOverlay(); }
static CFWorldNode* NodeFactory_CFWorldNodeTextureBoxOverlay() { return new (NODE_TAG) CFWorldNodeTextureBoxOverlay(); }

// Puts the default table back to the engine's own classes. Any slot replaced since is overwritten
// or cleared, so replacements have to be made again after this call. The registry by class name is
// not touched.
void frResetNodeFactoryTable() {
  // Clearing first leaves null in the pairs that get no factory below, which is how
  // ReturnParseNode recognises them.
  for (auto& row : fNodeFactories)
    for (TFNodeFactory& f : row) f = nullptr;
  TFNodeFactory (&t)[EFWORLDNODETYPE_NOOF][EFWORLDNODESUBTYPE_NOOF] = fNodeFactories;
  // The indices are written as plain numbers and must agree with the values of EFWorldNodeType and
  // EFWorldNodeSubType. If either enum is reordered, this still compiles but a keyword would build
  // the wrong class.
  t[0][0] = NodeFactory_CFWorldNodeSimulationObject;
  t[1][0] = NodeFactory_CFWorldNodeProp;
  // The sky box and the splash screen share the background type and are told apart by sub-type
  // alone.
  t[2][0] = NodeFactory_CFWorldNodeSkyBox;
  t[2][1] = NodeFactory_CFWorldNodeSplashScreen;
  t[3][0] = NodeFactory_CFWorldNodeCamera;
  t[4][0] = NodeFactory_CFWorldNodeRefPoint;
  t[5][0] = NodeFactory_CFWorldNodeEffect;
  t[6][0] = NodeFactory_CFWorldNodeOverlaySet;
  t[7][0] = NodeFactory_CFWorldNodeSpriteBatches;
  t[8][0] = NodeFactory_CFWorldNodeDecalSystem;
  t[9][0] = NodeFactory_CFWorldNodeLight;
  t[10][0] = NodeFactory_CFWorldNodePortal;
  t[11][0] = NodeFactory_CFWorldNodeSpline;
  t[12][0] = NodeFactory_CFWorldNodeGroup;
  t[13][0] = NodeFactory_CFWorldNodeRoom;
  // The four trigger shapes take sub-types 0 to 3. The keyword "trigger_plane", for example,
  // carries the trigger type and the plane sub-type, and so must arrive at t[14][2].
  t[14][0] = NodeFactory_CFWorldNodeTriggerBox;
  t[14][1] = NodeFactory_CFWorldNodeTriggerSphere;
  t[14][2] = NodeFactory_CFWorldNodeTriggerPlane;
  t[14][3] = NodeFactory_CFWorldNodeTriggerBeam;
  t[15][0] = NodeFactory_CFWorldNodeCollisionNode;
  t[16][0] = NodeFactory_CFWorldNodeSimulation;
  t[17][0] = NodeFactory_CFWorldNodeCondition;
  t[18][0] = NodeFactory_CFWorldNodeLightMatrix;
  t[19][0] = NodeFactory_CFWorldNodeCellArray;
  t[20][0] = NodeFactory_CFWorldNodeSoundEmitter;
  // Sub-type 0 is the plain overlay, which the keyword "containeroverlay" selects; the other four
  // each have a class of their own.
  t[21][0] = NodeFactory_CFWorldNodeOverlay;
  t[21][1] = NodeFactory_CFWorldNodeTextureOverlay;
  t[21][2] = NodeFactory_CFWorldNodeStringOverlay;
  t[21][3] = NodeFactory_CFWorldNodeMeshOverlay;
  t[21][4] = NodeFactory_CFWorldNodeTextureBoxOverlay;
  t[22][0] = NodeFactory_CFWorldNodeNavMesh;
  t[23][0] = NodeFactory_CFWorldNodeDummy;
  // The keyword "node" builds the plain class and "advancednode" the advanced one, both under the
  // same type.
  t[24][0] = NodeFactory_CFWorldNode;
  t[24][1] = NodeFactory_CFWorldNodeAdvanced;
  t[25][0] = NodeFactory_CFWorldNodeAudioStreamEmitter;
  t[26][0] = NodeFactory_CFWorldNodeJoint;
  t[27][0] = NodeFactory_CFWorldNodeDataTable;
  t[28][0] = NodeFactory_CFWorldNodeController;
}

namespace {
/// The default table is there from the program's start.
struct TableAtStart {
  // Runs while the program's static objects are being constructed. The order between source files
  // is not fixed, so a static constructor elsewhere may still see a table full of nulls, and a
  // slot it sets itself may be overwritten here.
  TableAtStart() { frResetNodeFactoryTable(); }
} gTableAtStart;
}  // namespace

// --- Set-up --------------------------------------------------------------------------------------

void frInitRuntimeEx(int noofEntityClasses) {
  // The engine's own classes (the render-state blocks, the simulated things, the roller ball) and
  // its first- and third-person player nodes.
  frAddEngineEntityClassDescriptors();
  // Comes after the engine's descriptors have been added, so that they are already present when
  // the tables are set up. Keep this order.
  frInitEntityClassTables(noofEntityClasses);
  // The classes that can be asked for by name. Some, such as the camera and the portal, also have
  // a default slot; others, such as the water plane, are reachable only from here. The list is
  // needed only during this call, since the registry keeps a CRC and a pointer rather than the
  // name.
  const struct {
    const char* name;
    TFNodeFactory factory;
  } engineClasses[] = {
      {"CFWorldNodeFollowCamera", NodeFactory_CFWorldNodeFollowCamera},
      {"CFWorldNodeTrackingCamera", NodeFactory_CFWorldNodeTrackingCamera},
      {"CFWorldNodeSecurityCamera", NodeFactory_CFWorldNodeSecurityCamera},
      {"CFWorldNodeParticleSystem", NodeFactory_CFWorldNodeParticleSystem},
      {"CFWorldNodeTrailParticleSystem", NodeFactory_CFWorldNodeTrailParticleSystem},
      {"CFWorldNodeActorParticleSystem", NodeFactory_CFWorldNodeActorParticleSystem},
      {"CFWorldNodeSingleTrailEffect", NodeFactory_CFWorldNodeSingleTrailEffect},
      {"CFWorldNodeElectricityEffect", NodeFactory_CFWorldNodeElectricityEffect},
      {"CFWorldNodePlayer1stPerson", NodeFactory_CFWorldNodePlayer1stPerson},
      {"CFWorldNodePlayer3rdPerson", NodeFactory_CFWorldNodePlayer3rdPerson},
      {"CFWorldNodeSparkEffect", NodeFactory_CFWorldNodeSparkEffect},
      {"CFWorldNodeCircularStringOverlay", NodeFactory_CFWorldNodeCircularStringOverlay},
      {"CFWorldNodeScrollingStringOverlay", NodeFactory_CFWorldNodeScrollingStringOverlay},
      {"CFWorldNodePieChartOverlay", NodeFactory_CFWorldNodePieChartOverlay},
      {"CFWorldNodeRollerBall", NodeFactory_CFWorldNodeRollerBall},
      {"CFWorldNodeAudioStreamEmitter", NodeFactory_CFWorldNodeAudioStreamEmitter},
      {"CFWorldNodeCamera", NodeFactory_CFWorldNodeCamera},
      {"CFWorldNodeCellArray", NodeFactory_CFWorldNodeCellArray},
      {"CFWorldNodeCollisionNode", NodeFactory_CFWorldNodeCollisionNode},
      {"CFWorldNodeDataTable", NodeFactory_CFWorldNodeDataTable},
      {"CFWorldNodeDecalSystem", NodeFactory_CFWorldNodeDecalSystem},
      {"CFWorldNodeJoint", NodeFactory_CFWorldNodeJoint},
      {"CFWorldNodeLight", NodeFactory_CFWorldNodeLight},
      {"CFWorldNodeLightMatrix", NodeFactory_CFWorldNodeLightMatrix},
      {"CFWorldNodeMeshOverlay", NodeFactory_CFWorldNodeMeshOverlay},
      {"CFWorldNodePortal", NodeFactory_CFWorldNodePortal},
      {"CFWorldNodeSoundEmitter", NodeFactory_CFWorldNodeSoundEmitter},
      {"CFWorldNodeTextureOverlay", NodeFactory_CFWorldNodeTextureOverlay},
      {"CFWorldNodeTextHolderRefPoint", NodeFactory_CFWorldNodeTextHolderRefPoint},
      {"CFWorldNodeWaterPlane", NodeFactory_CFWorldNodeWaterPlane},
  };
  // The result is not looked at, so FMAX_NODE_FACTORIES must leave room for these thirty entries
  // as well as for those registered elsewhere. As the search takes the first match, a later
  // registration under one of these names does not replace the engine's factory.
  for (const auto& c : engineClasses) frRegisterNodeFactory(c.name, c.factory);
}

// Ends what frInitRuntimeEx set up. The default table by type is left alone, so ReturnParseNode
// still builds nodes after this.
void frShutdownRuntime() {
  frShutdownEntityClassTables();
  // Setting the count to 0 is enough to empty the registry, because the search never looks past
  // it. The next set-up writes again from slot 0; without this, a second set-up would add the
  // engine's classes twice.
  fNoofRegisteredNodeFactories = 0;
}

// Adds a class to the registry and returns 1, or returns 0 and changes nothing when it is full.
// Names are not compared with those already there, so a duplicate takes up a slot that the search
// will not reach.
int frRegisterNodeFactory(const char* className, TFNodeFactory nodeFactory) {
  if (fNoofRegisteredNodeFactories >= FMAX_NODE_FACTORIES) return 0;
  // Only the CRC of the name is stored, so the caller's string need not outlive the call. With 5
  // entries present, the new one goes into slot 5 and the count becomes 6.
  fRegisteredNodeFactories[fNoofRegisteredNodeFactories++] = {nodeFactory, bkStringCRC(className, 0)};
  return 1;
}

// The CRC must be made as in registration, by bkStringCRC with a start value of 0. The keyword
// CRCs in fNodeTypeInfo come from a different function and cannot be used here.
TFNodeFactory frFindNodeFactory(unsigned int classCRC) {
  for (int i = 0; i < fNoofRegisteredNodeFactories; ++i)
    if (fRegisteredNodeFactories[i].classCRC == classCRC) return fRegisteredNodeFactories[i].nodeFactory;
  // Null tells the caller that no class of this name is registered.
  return nullptr;
}

// Must run before frFindNodeTypeInfo is used, since until then the keyword CRCs are all 0 and real
// keywords go unfound. Running it again gives the same values and does no harm.
void frRefreshNodeTypeCRCs() {
  // The loop covers the closing row too, whose null keyword must not reach the CRC function.
  for (_TFNodeTypeInfo& info : fNodeTypeInfo)
    if (info.nodeTypeId) info.nodeTypeCRC = bkStringLwrCRC(info.nodeTypeId, 0);
}

// Finds a keyword's row by its CRC, which must be computed like those in frRefreshNodeTypeCRCs.
const _TFNodeTypeInfo* frFindNodeTypeInfo(unsigned int keywordCRC) {
  const _TFNodeTypeInfo* info = fNodeTypeInfo;
  while (info->nodeTypeId && info->nodeTypeCRC != keywordCRC) ++info;
  // Never null: an unknown keyword gives the closing row, so callers must test nodeTypeId rather
  // than the pointer. That row carries the two NOOF values, which ReturnParseNode turns down as
  // out of range.
  return info;
}

// Builds a node from its type and sub-type through the default table. The last two parameters are
// not used, and classes registered by name are not consulted.
CFWorldNode* CFMode_World::ReturnParseNode(char nodeType, char subType, unsigned int, CFEntityClass*) {
  // Plain char may be signed. Going through unsigned char gives a value from 0 to 255, so the type
  // needs only an upper bound.
  const unsigned int t = (unsigned char)nodeType;
  // The sub-type stays signed and is therefore tested at both ends before it is used as an index.
  if (t >= EFWORLDNODETYPE_NOOF || subType < 0 || subType >= EFWORLDNODESUBTYPE_NOOF) return nullptr;
  TFNodeFactory factory = fNodeFactories[t][(int)subType];
  // Each call makes a new node and nothing here keeps hold of it, so it is the caller's to look
  // after. An empty slot gives null, just as a value out of range does.
  return factory ? factory() : nullptr;
}

// Formats a name into a fixed buffer and returns 1 only if the whole text fitted. On 0 the buffer
// may hold a shortened name, which could be mistaken for another one, so the result matters.
int frFormatName(char* dst, unsigned int size, const char* format, ...) {
  // With no room even for the terminator, dst is left untouched.
  if (!size) return 0;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(dst, size, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have, without the terminator, or a negative
  // value on error. With a size of 8, a length of 7 fits, while a length of 8 returns 0 and leaves
  // the first 7 characters and the terminator.
  return n >= 0 && (unsigned int)n < size;
}

// --- Services of the node kinds ------------------------------------------------------------------

unsigned int feGetPackageCRCFromLocation(EFDeployLocation deployLocation, unsigned int sectorPackageCRC,
                                         unsigned int worldPackageCRC) {
  // Chooses between the two CRCs the caller supplies; no package is looked up here.
  switch (deployLocation) {
    case EFDEPLOYLOCATION_SECTOR: return sectorPackageCRC;
    case EFDEPLOYLOCATION_WORLD:
    // The spoof location shares the world's package.
    case EFDEPLOYLOCATION_SPOOF: return worldPackageCRC;
    // Any other location gives 0, so callers must be ready for a result that is neither of the
    // CRCs they passed in.
    default: return 0;
  }
}

// Applies only the states whose enable flag is set. The others keep whatever was set before, and
// nothing is saved or put back, so a block's states stay in force until something else changes
// them. A null block changes nothing.
void frSetRenderStateBlock(CECBaseRenderStateBlock* rs) {
  if (!rs) return;
  const TFEnableFlagsBitfield f = rs->enableFlags;
  // The first argument is the number of the state in bDisplay. These are plain literals and must
  // stay in step with that module. The value goes in the second argument, here and in the calls
  // below except for the last.
  if (f.setAlphaBlendMode) bdSetRenderState(10, (unsigned int)rs->alphaBlendMode, 0);
  if (f.setAlphaEnable) bdSetRenderState(6, rs->alphaEnable, 0);
  if (f.setAlphaTestMode) bdSetRenderState(15, (unsigned int)rs->alphaTestMode, 0);
  if (f.setAntiAlias) bdSetRenderState(0, rs->antiAlias, 0);
  if (f.setBackFaceCull) bdSetRenderState(4, (unsigned int)rs->backFaceCull, 0);
  if (f.setDistanceFog) bdSetRenderState(8, rs->distanceFog, 0);
  if (f.setForceClip) bdSetRenderState(14, rs->forceClip, 0);
  if (f.setFrameWrite) bdSetRenderState(11, rs->frameWrite, 0);
  if (f.setLighting) bdSetRenderState(3, rs->lighting, 0);
  if (f.setTextureFilter) bdSetRenderState(1, (unsigned int)rs->textureFilter, 0);
  if (f.setTextureWrap) bdSetRenderState(2, (unsigned int)rs->textureWrap, 0);
  if (f.setWorldMatrix2D) bdSetRenderState(12, rs->worldMatrix2D, 0);
  if (f.setZWrite) bdSetRenderState(5, rs->zWrite, 0);
  if (f.setZTest) bdSetRenderState(7, (unsigned int)rs->zTest, 0);
  // Unlike the others, this state takes its value in the third argument and passes 0 in the
  // second. Bringing it into line with the calls above would lose the value.
  if (f.setTextureEnable) bdSetRenderState(13, 0, rs->textureEnable);
}

// The callback that FaAddRenderCallback registers. The context is the action list given there, and
// the cast back is unchecked, so nothing else may be passed with this function. Only the pointer
// is handed over, so the list must stay alive for as long as the callback is registered. The world
// argument is there to fit the callback's signature.
void ActionListRenderCallback(CFMode_World*, void* context) { frExecCompleteActionList((CFActionListEntry*)context); }
