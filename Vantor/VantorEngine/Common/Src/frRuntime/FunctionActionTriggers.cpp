// The engine's script actions on groups of nodes, and its built-in conditions on condition nodes,
// trigger volumes and controller channels.
#include "bInput/input.h"
#include "bMaths/matrix.h"
#include "feCore/CFController.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "FunctionActionSupport.h"
#include "qexp_FaEnableGroup.h"
#include "qexp_FaShowGroup.h"
#include "qexp_FfConditionIsExecuting.h"
#include "qexp_FfCrossedTriggerPlane.h"
#include "qexp_FfInTriggerZone.h"
#include "qexp_FfInputEdge.h"
#include "qexp_FfTestInputChannel.h"

namespace {

/// The reference's node when it is a group; null otherwise.
CFWorldNodeGroup* fGroupNode(TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  // The static cast checks nothing at run time, so the type test has to come first; the group
  // fields read by the callers depend on it.
  return (node && node->type == EFWORLDNODETYPE_GROUP) ? static_cast<CFWorldNodeGroup*>(node) : nullptr;
}

}  // namespace

// The index is checked against the active inputs before the array is read: with 4 active inputs, 0
// to 3 pass, while -1 and 4 give null. The pointer is the controller's own entry, not a copy, and
// callers must test it for null.
_TBIInputChannel* fControllerChannel(TFWorldNodeRef& ref, int channel) {
  CFWorldNode* node = ref.Node();
  if (!node || node->type != EFWORLDNODETYPE_CONTROLLER) return nullptr;
  CFController* controller = static_cast<CFWorldNodeController*>(node)->controller;
  if (!controller || !controller->channels) return nullptr;
  if (channel < 0 || channel >= controller->fNoofActiveInputs) return nullptr;
  return controller->channels[channel];
}

// The channel must not be null; FfTestInputChannel checks that before it calls. Both numbers
// become floats before the division, so 64 of 128 gives 0.5.
float fChannelFraction(const _TBIInputChannel* channel) {
  // A channel without a maximum reads 0 rather than dividing by zero.
  return channel->maxValue ? (float)channel->value / (float)channel->maxValue : 0.0f;
}

// --- Groups ------------------------------------------------------------------------------------------

void FaEnableGroup(CFFunctionActionParms* parms) {
  CFFaEnableGroup* block = static_cast<CFFaEnableGroup*>(parms);
  CFWorldNodeGroup* group = fGroupNode(block->groupName);
  if (!group || !group->nodePtrs) return;
  // lastUsedItem is an index, not a count, hence the <=: a value of 2 visits slots 0, 1 and 2, and
  // -1 visits none. The second bound keeps the walk inside maxGroupItems, and empty slots are
  // skipped.
  for (int i = 0; i <= group->lastUsedItem && i < group->maxGroupItems; ++i)
    if (CFWorldNode* member = group->nodePtrs[i]) member->EnableNode(block->enabled);
}

void FaShowGroup(CFFunctionActionParms* parms) {
  CFFaShowGroup* block = static_cast<CFFaShowGroup*>(parms);
  CFWorldNodeGroup* group = fGroupNode(block->groupName);
  if (!group || !group->nodePtrs) return;
  for (int i = 0; i <= group->lastUsedItem && i < group->maxGroupItems; ++i)
    if (CFWorldNode* member = group->nodePtrs[i]) member->ShowNode(block->visible);
}

// --- Conditions --------------------------------------------------------------------------------------

int FfConditionIsExecuting(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFFfConditionIsExecuting*>(parms)->nodeName.Node();
  if (!node || node->type != EFWORLDNODETYPE_CONDITION) return 0;
  return static_cast<CFWorldNodeCondition*>(node)->state == EFCONDITIONSTATE_EXECUTION ? 1 : 0;
}

int FfInTriggerZone(CFFunctionActionParms* parms) {
  CFFfInTriggerZone* block = static_cast<CFFfInTriggerZone*>(parms);
  CFWorldNode* node = block->node.Node();
  CFWorldNode* trigger = block->trigger.Node();
  // Only the node needs a transform here, because its position is the single point tested; its
  // size plays no part.
  if (!node || !node->transform || !trigger || trigger->type != EFWORLDNODETYPE_TRIGGER) return 0;
  float* position = node->transform->position;
  // The subtype picks the class for the cast, so a new trigger shape needs its own case. Any other
  // trigger, a plane included, contains nothing.
  switch (trigger->subType) {
    case EFWORLDNODESUBTYPE_TRIGGERBOX: return static_cast<CFWorldNodeTriggerBox*>(trigger)->ContainsPoint(position);
    case EFWORLDNODESUBTYPE_TRIGGERSPHERE:
      return static_cast<CFWorldNodeTriggerSphere*>(trigger)->ContainsPoint(position);
    case EFWORLDNODESUBTYPE_TRIGGERBEAM:
      return static_cast<CFWorldNodeTriggerBeam*>(trigger)->ContainsPoint(position);
    default: return 0;
  }
}

// Reports a change of side between two calls, so it depends on being called repeatedly with the
// same block. block->temp carries the side from call to call: -1 for not yet known, otherwise 0 or
// 1. A call that fails the node checks leaves it untouched.
int FfCrossedTriggerPlane(CFFunctionActionParms* parms) {
  CFFfCrossedTriggerPlane* block = static_cast<CFFfCrossedTriggerPlane*>(parms);
  CFWorldNode* node = block->node.Node();
  CFWorldNode* planeNode = block->plane.Node();
  if (!node || !node->transform || !planeNode || !planeNode->IsNodeOfType(EFWORLDNODETYPE_TRIGGER, EFWORLDNODESUBTYPE_TRIGGERPLANE))
    return 0;
  CFWorldNodeTriggerPlane* plane = static_cast<CFWorldNodeTriggerPlane*>(planeNode);
  float* position = node->transform->position;
  // A point exactly on the plane counts as side 0.
  const signed char side = plane->TestPoint(position, nullptr) > 0.0f ? 1 : 0;
  // The signed cast keeps the -1 mark recognisable where plain char is unsigned; there it would
  // otherwise read as 255.
  const signed char last = (signed char)block->temp;
  // The first call only learns the side; a call on the same side reports nothing.
  if (last == -1 || side == last) {
    block->temp = (char)side;
    return 0;
  }
  // The new side is stored before the rectangle and direction tests, so a crossing they turn down
  // is used up too. Going from 1 to 0 outside the rectangle returns 0, and the next call on side 0
  // sees no change.
  block->temp = (char)side;
  if (!block->infinite) {
    // Only a crossing through the plane's rectangle counts.
    float local[4];
    if (plane->transform) {
      // The rectangle is measured in the plane's own space, so the world position goes through the
      // inverse matrix. It is the position at this call that is tested, not the point where the
      // path met the plane.
      TBMatrix inverse;
      plane->transform->GetInverseMatrix(inverse);
      bmGCMatMultiplyVector2(local, inverse, position);
    } else {
      for (int i = 0; i < 4; ++i) local[i] = position[i];
    }
    float u = 0.0f, v = 0.0f;
    // The two axes lying in the plane become u and v; the third, the distance from it, is dropped.
    switch (plane->plane) {
      case EFPLANEID_XZ: u = local[0], v = local[2]; break;
      case EFPLANEID_XY: u = local[0], v = local[1]; break;
      case EFPLANEID_ZY: u = local[2], v = local[1]; break;
      default: break;
    }
    // The rectangle is centred on the local origin and its edges count as inside: a uDim of 4
    // accepts u from -2 to 2.
    if (u < -plane->uDim * 0.5f || u > plane->uDim * 0.5f || v < -plane->vDim * 0.5f || v > plane->vDim * 0.5f) return 0;
  }
  // Side and last differ by now, so the new side alone tells the direction: from 1 to 0 satisfies
  // modes 0 and 2, but not 1.
  switch ((int)block->crossing) {
    case 0: return side == 0;  // from the front: now behind
    case 1: return side == 1;  // from the back: now in front
    case 2: return 1;
    default: return 0;
  }
}

int FfInputEdge(CFFunctionActionParms* parms) {
  CFFfInputEdge* block = static_cast<CFFfInputEdge*>(parms);
  _TBIInputChannel* channel = fControllerChannel(block->controller, block->channel);
  return channel ? channel->edge : 0;
}

int FfTestInputChannel(CFFunctionActionParms* parms) {
  CFFfTestInputChannel* block = static_cast<CFFfTestInputChannel*>(parms);
  _TBIInputChannel* channel = fControllerChannel(block->controller, block->channel);
  // Without a channel the result is 0 before any comparison, so even "less" or "not equal" fails.
  // A channel without a maximum is still compared, as 0.
  if (!channel) return 0;
  const float value = fChannelFraction(channel);
  // compareValue is matched against the fraction, not the raw reading: 64 of 128 with mode 2 and
  // 0.5 gives 1.
  return fCompareByMode((int)block->compareMode, value, block->compareValue);
}
