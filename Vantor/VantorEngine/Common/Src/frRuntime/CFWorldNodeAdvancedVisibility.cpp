// The advanced node's part in the visibility pass and in room changes: its frustum test (through the
// portal a room view was entered by, when that view has one path) and its moves through portals.
#include <math.h>

#include "bMaths/matrix.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/TFAttachmentInfo.h"

// Decides whether the node is in view for the current viewport, and moves it between rooms when
// its motion crosses a portal. TestVisibility goes from the cheap sphere tests to the box test and
// records the outcome both as a result code and as one bit per viewport. CheckPortals compares the
// current and next positions and hands a crossing to MoveThroughPortal, which changes the next
// placement and the node's parent.
bool CFWorldNodeAdvanced::TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) {
  CFMode_World* world = sector ? sector->world : nullptr;
  const int viewport = world ? world->currViewport & 3 : 0;
  // The viewport's bit is cleared first, so each early return leaves the node marked as out of
  // view. Viewport 2, for example, owns the bit with value 4.
  viewportVisibility &= (unsigned char)~(1u << viewport);
  if (nodeFlags.volatileBounds) CalculateBounds();
  if (!transform || !frustum) return false;
  visibilityResult = (unsigned char)frustum->TestSphere(transform->position, boundingRadius);
  if (!visibilityResult) return false;
  // With more than one path into the room, a node outside the first portal's frustum could still
  // be seen through another, so this rejection applies to a single path only.
  if (roomView && roomView->firstPortal && roomView->noofPortals == 1 && !pollFlags.ignorePortalVisibility &&
      !roomView->firstPortal->frustum.TestSphere(transform->position, boundingRadius)) {
    visibilityResult = 0;
    return false;
  }
  // A sphere result of 1 settles the matter; any other non-zero result needs the tighter box test.
  if (visibilityResult != 1) {
    visibilityResult = (unsigned char)frustum->TestBoundingBox(&bounds, transform);
    if (!visibilityResult) return false;
  }
  viewportVisibility |= (unsigned char)(1u << viewport);
  return true;
}

void CFWorldNodeAdvanced::CheckPortals(int copyTransformBeforeMove) {
  // An attached node is carried by its parent, which makes its own tests.
  if (attachmentInfo && attachmentInfo->attachParent && attachmentInfo->attachParent == parent && parent &&
      parent->nodeFlags.portalTests)
    return;
  if (!room || !transform || !nextTransform) return;
  CFWorldNodePortal* portal = nullptr;
  CFWorldNodeRoom* newRoom = room->TestPortals(transform->position, nextTransform->position, &portal);
  if (!newRoom) return;
  // The copy has to come before the move, because MoveThroughPortal may rewrite the next transform
  // with the placement on the portal's far side.
  if (copyTransformBeforeMove && nextTransform != transform) transform->CopyPlacement(nextTransform);
  MoveThroughPortal(portal, newRoom);
}

void CFWorldNodeAdvanced::MoveThroughPortal(CFWorldNodePortal* portal, CFWorldNodeRoom* newRoom) {
  if (portal && portal->portalFlags.hasTransform && nextTransform) {
    TBMatrix m, moved;
    nextTransform->GetMatrix(m);
    bmGCMatMultiply44(moved, portal->teleportTransform, m);
    nextTransform->SetMatrix(moved);
    Teleport();
  }
  if (!newRoom) return;
  // A simulation object that hangs under a simulation goes to the new room's simulation when there
  // is one, otherwise straight under the room.
  const bool simulated = type == EFWORLDNODETYPE_SIMULATIONOBJECT && parent && parent->type == EFWORLDNODETYPE_SIMULATION;
  if (simulated && newRoom->simulation)
    ReattachNode(newRoom->simulation, nullptr);
  else
    ReattachNode(newRoom, nullptr);
}
