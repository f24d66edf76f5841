// The room node: its record, its links, its required sectors, the room changes of movers and the
// portal walk that finds what the camera sees.
#include "frRuntime/CFWorldNodeRoom.h"

#include <stdint.h>

#include <initializer_list>
#include <string.h>

#include "bKernel/debug.h"
#include "bMaths/dataArray.h"
#include "bMaths/matrix.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// The counts start at 0 and the links at null, so the loops over portals, views and sectors do
// nothing until ParseNode or SetRequiredSectors fills them.
CFWorldNodeRoom::CFWorldNodeRoom()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_ROOM, EFWORLDNODESUBTYPE_FIRST),
      simulation(nullptr),
      lightMatrix(nullptr),
      fogNearDist(0.0f),
      fogFarDist(0.0f),
      fogFadeTimeSeconds(0.0f),
      noofPortals(0),
      noofViews(0),
      noofSectorsNeeded(0),
      enterActions(nullptr),
      exitActions(nullptr) {
  pollFlags.testVisibility = 0;
  pollFlags.visibleThisFrame = 1;
  roomFlags.allFlags = 0;
  memset(ambientLightColour, 0, sizeof ambientLightColour);
  memset(fogColour, 0, sizeof fogColour);
  memset(clearColour, 0, sizeof clearColour);
  for (CFWorldNodePortal*& p : portal) p = nullptr;
  for (int& v : views) v = 0;
  for (CFWorldSector*& s : sectorsNeeded) s = nullptr;
}

// The two action lists belong to the room and are freed here. The portals, sectors and simulation
// are only links and are left alone.
CFWorldNodeRoom::~CFWorldNodeRoom() {
  frFreeActionList(&enterActions);
  frFreeActionList(&exitActions);
}

// --- The record ----------------------------------------------------------------------------------

void CFWorldNodeRoom::ParseNode(CFMode_World* world) {
  // Tokens are read strictly in the record's order, so a read that is moved, added or dropped
  // shifts every value after it.
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* parser = world;
  for (unsigned char& c : ambientLightColour) c = (unsigned char)parser->fGetNextInt();
  // Only the lowest bit counts for these switches: 1 or 3 turns one on, 0 or 2 leaves it off.
  roomFlags.localAmbient = parser->fGetNextInt() & 1;
  roomFlags.fogEnabled = parser->fGetNextInt() & 1;
  for (unsigned char& c : fogColour) c = (unsigned char)parser->fGetNextInt();
  fogNearDist = parser->fGetNextFloat();
  fogFarDist = parser->fGetNextFloat();
  fogFadeTimeSeconds = parser->fGetNextFloat();
  roomFlags.localFog = parser->fGetNextInt() & 1;
  for (unsigned char& c : clearColour) c = (unsigned char)parser->fGetNextInt();
  // This value is not kept, but it must be read so that the next token is the portal count.
  parser->fGetNextInt();

  const int portals = parser->fGetNextInt();
  // The count is checked before it is stored, since the portal array has a fixed size. A refused
  // record leaves noofPortals as it was.
  if (portals < 0 || portals > FROOM_MAX_PORTALS) {
    bkPrintf("CFWorldNodeRoom: room 0x%08x lists %d portals (at most %d)\n", crc, portals, FROOM_MAX_PORTALS);
    world->fFailParse("room portal count out of range");
    return;
  }
  noofPortals = portals;
  // Until PostLoadFixup has run, these slots hold 32-bit name CRCs in the shape of pointers and
  // must not be followed. The same goes for simulation and sectorsNeeded.
  for (int i = 0; i < portals; ++i) portal[i] = (CFWorldNodePortal*)(uintptr_t)parser->fGetNextHex8(0);
  simulation = (CFWorldNodeSimulation*)(uintptr_t)parser->fGetNextHex8(0);

  const int sectors = parser->fGetNextInt();
  if (sectors < 0 || sectors > FROOM_MAX_SECTORS_NEEDED) {
    bkPrintf("CFWorldNodeRoom: room 0x%08x needs %d sectors (at most %d)\n", crc, sectors, FROOM_MAX_SECTORS_NEEDED);
    world->fFailParse("room sector count out of range");
    return;
  }
  noofSectorsNeeded = sectors;
  for (int i = 0; i < sectors; ++i) sectorsNeeded[i] = (CFWorldSector*)(uintptr_t)parser->fGetNextHex8(0);

  for (CFActionListEntry** list : {&enterActions, &exitActions}) {
    const int entries = parser->fGetNextInt();
    // A list with no entries has only its count in the record, so nothing more is read for it.
    if (!entries) continue;
    frFreeActionList(list);
    *list = parser->fParseActionList(entries);
    // Update polling is asked for only when the room has enter or exit actions.
    SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  }
  noofViews = 0;
}

// Swaps the CRCs stored by ParseNode for real pointers. This is done on pass 0 alone, as a second
// run would take the finished pointers for CRCs.
void CFWorldNodeRoom::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  // Names that find no node of the expected kind leave a null link, which the walk never follows.
  for (int i = 0; i < noofPortals; ++i) {
    const unsigned int portalCRC = (unsigned int)(uintptr_t)portal[i];
    CFWorldNode* node = worldPtr && portalCRC ? worldPtr->FindNodeByCrc(portalCRC, nullptr, 1) : nullptr;
    // The node type is checked as well as the class, so a CRC that belongs to another kind of node
    // does not become a portal link.
    portal[i] = node && node->type == EFWORLDNODETYPE_PORTAL ? dynamic_cast<CFWorldNodePortal*>(node) : nullptr;
  }
  const unsigned int simulationCRC = (unsigned int)(uintptr_t)simulation;
  CFWorldNode* node = worldPtr && simulationCRC ? worldPtr->FindNodeByCrc(simulationCRC, nullptr, 1) : nullptr;
  simulation = node && node->type == EFWORLDNODETYPE_SIMULATION ? dynamic_cast<CFWorldNodeSimulation*>(node) : nullptr;
  for (int i = 0; i < noofSectorsNeeded; ++i) {
    const unsigned int sectorCRC = (unsigned int)(uintptr_t)sectorsNeeded[i];
    sectorsNeeded[i] = worldPtr && sectorCRC ? worldPtr->FindSectorByCrc(sectorCRC) : nullptr;
  }
  fPostLoadFixupActionList(enterActions, worldPtr);
  fPostLoadFixupActionList(exitActions, worldPtr);
}

// Registers the node, then the actions it may run, under the same two packages.
// UnregisterResourceClients walks the same lists to undo this.
void CFWorldNodeRoom::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                              unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (enterActions) frRegisterActionList(enterActions, worldPtr, globalPackageCRC, localPackageCRC);
  if (exitActions) frRegisterActionList(exitActions, worldPtr, globalPackageCRC, localPackageCRC);
  nodeFlags.registered = 1;
}

void CFWorldNodeRoom::UnregisterResourceClients() {
  CFWorldNode::UnregisterResourceClients();
  if (enterActions) frUnregisterActionList(enterActions);
  if (exitActions) frUnregisterActionList(exitActions);
}

// Replaces the whole list of required sectors. A count below 0 becomes 0, one above the capacity
// is cut, and a null array with a positive count gives that many null entries.
void CFWorldNodeRoom::SetRequiredSectors(CFWorldSector** sectors, int noofSectors) {
  if (noofSectors < 0) noofSectors = 0;
  if (noofSectors > FROOM_MAX_SECTORS_NEEDED) {
    bkPrintf("CFWorldNodeRoom::SetRequiredSectors: %d sectors, the first %d kept\n", noofSectors, FROOM_MAX_SECTORS_NEEDED);
    noofSectors = FROOM_MAX_SECTORS_NEEDED;
  }
  for (int i = 0; i < noofSectors; ++i) sectorsNeeded[i] = sectors ? sectors[i] : nullptr;
  noofSectorsNeeded = noofSectors;
  CFMode_World* world = sector ? sector->world : nullptr;
  // If the camera's world already has this as its current room, the room is unset and set again so
  // that the change is made with the new list. The list must therefore be complete before this
  // point.
  if (world && world->currentRoom == this) {
    world->SetCurrentRoom(nullptr);
    world->SetCurrentRoom(this);
  }
}

// --- Room changes --------------------------------------------------------------------------------

CFWorldNodeRoom* CFWorldNodeRoom::TestPortals(float* start, float* end, CFWorldNodePortal** portalPtr) {
  // The first passable portal in list order whose line test succeeds decides the result, even if a
  // later one would be crossed sooner. portalPtr is written only on a hit.
  for (int i = 0; i < noofPortals; ++i) {
    CFWorldNodePortal* p = portal[i];
    if (!p) continue;
    // The side is judged by roomBehind: if that is this room, the mover comes from the rear,
    // otherwise from the front.
    const bool passable = p->roomBehind == this ? p->portalFlags.passableFromRear : p->portalFlags.passableFromFront;
    if (!passable) continue;
    if (CFWorldNodeRoom* next = p->TestLine(start, end, this)) {
      if (portalPtr) *portalPtr = p;
      return next;
    }
  }
  return nullptr;
}

// --- The portal walk -----------------------------------------------------------------------------

void CFWorldNodeRoom::TestRoomVisibility(TFRoomViewInfo* viewInfos, int* noofViewInfos, TBDataArrayWide* visibleSectorList,
                                         CFFrustum* cameraFrustum) {
  // The caller fills the slot at *noofViewInfos but does not count it. This method counts it only
  // when the view is kept, so a merged or refused view leaves the slot free for the next portal.
  const int slot = *noofViewInfos;
  if (slot < 0 || slot >= FWORLD_MAX_ROOM_VIEWS) return;
  TFRoomViewInfo* V = &viewInfos[slot];

  // 1: file the view, merged into the room's first view without a transform when both have none.
  TFRoomViewInfo* merged = nullptr;
  // Rectangles can be joined only when both belong to the untransformed camera. Views through a
  // transforming portal keep their own entries.
  if (!V->flags.hasTransform)
    for (int i = 0; i < noofViews && !merged; ++i)
      if (!viewInfos[views[i]].flags.hasTransform) merged = &viewInfos[views[i]];
  if (merged) {
    for (int k = 0; k < 4; ++k) {
      // The merged rectangle is the union, gaps included: -0.5 to 0 joined with 0.2 to 0.6 becomes
      // -0.5 to 0.6.
      if (V->viewMin[k] < merged->viewMin[k]) merged->viewMin[k] = V->viewMin[k];
      if (V->viewMax[k] > merged->viewMax[k]) merged->viewMax[k] = V->viewMax[k];
    }
    ++merged->noofPortals;
  } else {
    // A room holds 4 views and a frame 32: a path beyond either is not seen.
    if (noofViews >= FROOM_MAX_VIEWS) return;
    roomFlags.foundVisible = 1;
    views[noofViews++] = slot;
    ++*noofViewInfos;
    V->noofPortals = 1;
    V->room = this;
  }

  // 2: the room's sector joins the frame's sectors (at most the list's capacity).
  if (sector && !sector->sectorFlags.foundVisible && visibleSectorList &&
      visibleSectorList->noofElements < visibleSectorList->maxElements) {
    TBDataElementWide& e = visibleSectorList->array[visibleSectorList->noofElements++];
    e.value = 0.0f;
    e.priority = 0;
    e.context.ptr = (void*)sector;
    e.context2.ui = 0;
    // Set only when the sector was really added, so other rooms of this sector do not list it
    // twice, while a full list leaves the flag clear.
    sector->sectorFlags.foundVisible = 1;
  }

  // 3, 4: where the walk stops.
  if (V->flags.lastRoom) return;
  // Despite its name, this is the portal the walk came through to reach this room, set by the
  // calling room. It is null when the view was not entered through a portal.
  CFWorldNodePortal* E = V->firstPortal;
  if (E) {
    // The entry portal can forbid looking through further portals on its far side. The room itself
    // has already been filed above and stays visible.
    if (this == E->roomBehind && !E->portalFlags.canSeePortalsBehind) return;
    if (this == E->roomInFront && !E->portalFlags.canSeePortalsInFront) return;
  }

  // 5: every portal seen from V as it was when the room was entered (the slot may be reused).
  const TFRoomViewInfo from = *V;
  // After a merge the walk still goes on with this view's own rectangle, not the union, so portals
  // are narrowed against what this path really sees.
  for (int i = 0; i < noofPortals; ++i) {
    CFWorldNodePortal* p = portal[i];
    // Neither the entry portal nor its target is looked through again, or the walk would turn
    // straight back.
    if (!p || p == E || (E && p == E->targetPortal)) continue;
    // lookingThroughNow marks the portals on the current path. Skipping them keeps a ring of rooms
    // from recursing without end.
    if (p->portalFlags.tooFarFromCamera || p->portalFlags.lookingThroughNow) continue;
    const bool front = p->roomInFront == this;
    if (front ? !p->portalFlags.transparentFromFront || (E && !E->portalFlags.canSeePortalsInFront)
              : !p->portalFlags.transparentFromRear || (E && !E->portalFlags.canSeePortalsBehind))
      continue;
    // Each portal narrows its own copy, so one portal's small opening does not shrink the view
    // offered to the next.
    TFRoomViewInfo narrowed = from;
    if (p->UpdateStatus(narrowed.viewMin, narrowed.viewMax, &narrowed, cameraFrustum)) continue;
    // The camera must stand on this room's side of the portal: cameraInFront has to be set for the
    // room in front and clear for the room behind.
    if (front != (bool)p->portalFlags.cameraInFront) continue;
    CFWorldNodeRoom* next = front ? p->roomBehind : p->roomInFront;
    if (!next || !next->sector || !next->sector->sectorFlags.visible) continue;
    if (next->sector->sectorFlags.hideWhenNotLoaded && !next->sector->IsLoaded()) continue;
    // The count is read afresh for each portal, because the recursive call below may have filed
    // any number of views.
    const int n = *noofViewInfos;
    if (n >= FWORLD_MAX_ROOM_VIEWS) return;
    TFRoomViewInfo* N = &viewInfos[n];
    *N = from;
    // Only the rectangle is taken from the narrowed copy. Everything else comes from the view as
    // it was on entry.
    memcpy(N->viewMin, narrowed.viewMin, sizeof N->viewMin);
    memcpy(N->viewMax, narrowed.viewMax, sizeof N->viewMax);
    N->firstPortal = p;
    if (p->portalFlags.hasTransform) {
      if (from.flags.hasTransform) {
        // The camera is carried by the path so far, then through this portal: the path's matrix acts
        // first; the inverse undoes this portal first.
        bmGCMatMultiply44(N->transform, p->teleportTransform, from.transform);
        bmGCMatMultiply44(N->inverseTransform, from.inverseTransform, p->teleportTransformInverse);
      } else {
        // This is the first transforming portal on the path, so its matrices are the whole path's
        // transform.
        memcpy(N->transform, p->teleportTransform, sizeof(TBMatrix));
        memcpy(N->inverseTransform, p->teleportTransformInverse, sizeof(TBMatrix));
      }
      N->flags.hasTransform = 1;
      N->flags.newTransform = 1;
    } else {
      // hasTransform is inherited from the path, while newTransform says whether this very portal
      // changed the transform, so it has to be cleared here.
      N->flags.newTransform = 0;
    }
    N->flags.newSector = p->roomInFront && p->roomBehind && p->roomInFront->sector != p->roomBehind->sector;
    // Past the starting room, such a portal still shows the room beyond it, but the walk stops
    // there.
    if (E && p->portalFlags.eitherSideCantSee) N->flags.lastRoom = 1;
    // The mark covers just the recursion. It must be cleared afterwards so that another path can
    // look through the same portal.
    p->portalFlags.lookingThroughNow = 1;
    next->TestRoomVisibility(viewInfos, noofViewInfos, visibleSectorList, cameraFrustum);
    p->portalFlags.lookingThroughNow = 0;
  }
}
