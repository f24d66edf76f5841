// The advanced world node: its record, its motion after the update and at the end of the frame.
#include "frRuntime/CFWorldNodeAdvanced.h"

#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// Adds render priorities, a squared distance limit and per-frame motion to the basic world node.
// Parsing fills the settings from the record in a fixed field order. Each frame PostUpdate moves
// the next transform by velocity and acceleration, and fDoEndUpdate later tests that move against
// portals and copies it to the current transform. Between those two calls the current transform
// still holds the old placement, which the portal test depends on.
CFWorldNodeAdvanced::CFWorldNodeAdvanced(EFWorldNodeType nodeType, EFWorldNodeSubType nodeSubType)
    : CFWorldNode(nodeType, nodeSubType),
      backgroundPriority(-64),
      midgroundPriority(0),
      foregroundPriority(64),
      extraRenderPriority(96),
      visibilityResult(0),
      viewportVisibility(0),
      sqrCurRenderDistance(0.0f),
      sqrMaxRenderDistance(0.0f),
      lightGroups(0) {
  nodeFlags.advanced = 1;
}

CFWorldNodeAdvanced::~CFWorldNodeAdvanced() {}

void CFWorldNodeAdvanced::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  CFWorldFileParser* parser = world;
  signed char* priorities[4] = {&backgroundPriority, &midgroundPriority, &foregroundPriority, &extraRenderPriority};
  // Each priority is stored as a given mark and a value. The value is read even when the mark is
  // zero, to keep the parser in step with the record, and the constructor's default then stays.
  // Values are narrowed to a signed char, so the usable range is -128 to 127.
  for (signed char* priority : priorities) {
    const int given = parser->fGetNextInt();
    const int value = parser->fGetNextInt();
    if (given) *priority = (signed char)value;
  }
  lightGroups = parser->fGetNextHex8(0);
  viewportFlags = parser->fGetNextHex8(0);
  const int distanceGiven = parser->fGetNextInt();
  const float distance = parser->fGetNextFloat();
  // The limit is kept squared, so 50 is stored as 2500; zero stands for no distance given.
  sqrMaxRenderDistance = distanceGiven ? distance * distance : 0.0f;

  // Only a render-state block class is kept as the node's render states.
  CFEntityClass* states = parser->fGetNextEntityClass(1);
  if (renderStates) renderStates->Release();
  renderStates = nullptr;
  if (states) {
    renderStates = dynamic_cast<CECBaseRenderStateBlock*>(states);
    if (!renderStates) {
      ++parser->parseWarnings;
      bkPrintf("CFWorldNodeAdvanced::ParseNode: *** WARNING node 0x%08x: entity class '%s' is no render-state block;"
               " dropped\n",
               crc, states->classIdent);
      states->Release();
    }
  }
  nodeFlags.hideWhenRoomNotCurrent = parser->fGetNextInt() & 1;
}

void CFWorldNodeAdvanced::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNode::PostLoadFixup(worldPtr, passNumber);
}

void CFWorldNodeAdvanced::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  // A destination of another kind receives the base node data only.
  CFWorldNodeAdvanced* dest = dynamic_cast<CFWorldNodeAdvanced*>(destPtr);
  if (!dest) return;
  dest->backgroundPriority = backgroundPriority;
  dest->midgroundPriority = midgroundPriority;
  dest->foregroundPriority = foregroundPriority;
  dest->extraRenderPriority = extraRenderPriority;
  dest->sqrCurRenderDistance = sqrCurRenderDistance;
  dest->sqrMaxRenderDistance = sqrMaxRenderDistance;
  dest->lightGroups = lightGroups;
}

void CFWorldNodeAdvanced::EnableNode(int isEnabled) { CFWorldNode::EnableNode(isEnabled); }

void CFWorldNodeAdvanced::PostUpdate() {
  // The moving flag has to be checked before movingTransform is used, because velocity and
  // acceleration exist only on a moving transform.
  if (nodeFlags.isStatic || !transform || transform->flags.noVelocity || !transform->flags.moving) return;
  CFMovingTransform* t = movingTransform;
  CFTransform* p = nextTransform ? nextTransform : transform;
  const float dt = CFSystem::deltaT60ths;
  const float halfDt2 = dt * dt * 0.5f;
  // The position step uses the velocity from before this frame's acceleration. With velocity 2,
  // acceleration 1 and dt 2, the position gains 4 + 2 = 6 and the velocity then becomes 4.
  for (int i = 0; i < 3; ++i) {
    p->position[i] += t->velocityPer60th[i] * dt;
    p->position[i] += t->acceleration[i] * halfDt2;
    t->velocityPer60th[i] += t->acceleration[i] * dt;
  }
  if (t->flags.motionBone) {
    for (int i = 0; i < 3; ++i) p->position[i] += t->motionVector[i];
    TBQuaternion turned;
    bmVanillaQuatMultiply(turned, t->orientation, t->motionOrientation);
    for (int i = 0; i < 4; ++i) t->orientation[i] = turned[i];
  }
  t->flags.dirtyTransform = 1;
}

void CFWorldNodeAdvanced::fDoEndUpdate() {
  if (!transform) return;
  // The mark is consumed here, so a teleport skips the portal test and the copy for one call only.
  if (transform->flags.teleported) {
    transform->flags.teleported = 0;
    return;
  }
  CFMode_World* world = sector ? sector->world : nullptr;
  // Portals are tested before the copy, since the test needs the old and the new position; after
  // the copy both would be the same point.
  if (room && world && world->worldFlags.testPortalCrossing && nodeFlags.portalTests) CheckPortals(1);
  if (nextTransform && nextTransform != transform) transform->CopyPlacement(nextTransform);
  transform->flags.dirtyTransform = 1;
}
