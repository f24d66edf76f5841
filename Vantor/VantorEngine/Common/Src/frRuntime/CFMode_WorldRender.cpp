// The world mode's frame on screen: the visibility pass (the portal walk from the camera's room, or
// every sector against the frustum), one sorted list of draw entries, the actors' preparation, the
// drawing with the render callbacks between the entries, and the camera's room changes.
#include <string.h>

#include "bActor/actorLight.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFDisplayContext.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/WorldVisibility.h"

#define WORLD_ARRAY_TAG "File", 0, 0x2001

/// Below every priority a draw entry can have.
static const int kBeforeFirstPriority = -129;

// --- The render poll -----------------------------------------------------------------------------

void CFMode_World::Render() {
  // Runs one frame in a fixed order for each view: TestVisibility fills and sorts the draw list,
  // PrepForRender readies the actors found in it, RenderNodes draws it. currentPoll names the
  // running phase and goes back to EFWORLDPOLL_NOOF afterwards. A storage-only world leaves before
  // the vertex buffers flip, while a world whose parse status is neither dubious nor success draws
  // nothing but still flips them.
  CFMode::Render();
  if (worldFlags.storageOnly) return;
  if (parseStatus == EFPARSESTATUS_DUBIOUS || parseStatus == EFPARSESTATUS_SUCCESS) {
    const auto frame = [this](int viewport) {
      currViewport = viewport;
      currentPoll = EFWORLDPOLL_TESTVISIBILITY;
      TestVisibility();
      PrepForRender();
      currentPoll = EFWORLDPOLL_RENDERMIDGROUND;
      RenderNodes();
      currentPoll = EFWORLDPOLL_NOOF;
    };
    // With no viewport bits set, the frame is drawn once as viewport 0, using the camera, room and
    // sector already current.
    if (!activeViewports) {
      frame(0);
    } else {
      // Each viewport through its own display context, camera, room and sector.
      CFWorldNodeRoom* savedRoom = currentRoom;
      CFWorldSector* savedSector = currentSector;
      for (int n = 0; n < FWORLD_NOOF_VIEWPORTS; ++n) {
        if (!(activeViewports & (1u << n))) continue;
        TFViewportInfo& v = viewportInfo[n];
        if (v.dispContext) v.dispContext->fSetupDisplay();
        if (v.camera && v.camera->camera) {
          v.camera->camera->SetupView(nullptr);
          fCurrentCamera = v.camera->camera;
        } else if (fCurrentCamera) {
          fCurrentCamera->SetupView(nullptr);
        }
        // A viewport without a camera node is seen from the room and sector saved before the loop,
        // not from those the previous viewport left behind. Both members are put back after the
        // loop.
        currentRoom = v.camera ? v.camera->room : savedRoom;
        currentSector = v.camera ? v.camera->sector : savedSector;
        frame(n);
      }
      currentRoom = savedRoom;
      currentSector = savedSector;
    }
  }
  sharedVerts2D.Flip();
  sharedVerts3D.Flip();
}

/// The position the camera sees from: the blended one while it blends.
static void CameraPosition(CFCamera* camera, float* pos) {
  // Without a camera or a transform the result stays the origin, (0, 0, 0, 1).
  pos[0] = pos[1] = pos[2] = 0.0f;
  pos[3] = 1.0f;
  if (!camera) return;
  const CFTransform* t = camera->blendType != EFCHANGETYPE_NONE ? &CFCamera::tempTransform : camera->transform;
  if (!t) return;
  pos[0] = t->position[0], pos[1] = t->position[1], pos[2] = t->position[2];
}

// Accepts null, so callers can pass array slots unchecked. IsLoaded matters only when
// hideWhenNotLoaded is set; otherwise the visible flag decides alone.
static bool SectorDrawable(const CFWorldSector* s) {
  return s && s->sectorFlags.visible && (!s->sectorFlags.hideWhenNotLoaded || s->IsLoaded());
}

// Rebuilds visibleNodeList from nothing for the current camera. Portal mode walks outward from the
// camera's room and then adds the sectors that do not depend on that walk; otherwise each drawable
// sector is tested against the frustum. Both ways end in the same sort, and under full light
// management the world's lights are then chosen.
void CFMode_World::TestVisibility() {
  if (!visibleNodeList) return;
  CFFrustum frustum;
  frustum.Setup(fCurrentCamera);
  float C[4];
  CameraPosition(fCurrentCamera, C);
  const unsigned int savedPortalMode = worldFlags.usingPortalVisibility;
  // The portal walk needs a viewpoint, so a frame without a camera takes the frustum branch. The
  // saved setting is restored after the sort, so the switch lasts for this call only.
  if (!fCurrentCamera) worldFlags.usingPortalVisibility = 0;

  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  visibleNodeList->noofElements = 0;
  if (visibleSectorList) visibleSectorList->noofElements = 0;
  ValidatePollFlags();

  if (worldFlags.usingPortalVisibility) {
    sectorPollFlags.visibleThisFrame = 1;
    for (int i = 0; i < noofSectors; ++i) {
      CFWorldSector* s = sectors[i];
      if (!s) continue;
      // Last frame's marks are cleared even on sectors that are not drawable now, before the test
      // that skips the rest of the reset for them.
      s->sectorFlags.foundVisible = 0;
      s->pollFlags.visibleThisFrame = 0;
      if (!SectorDrawable(s)) continue;
      for (CFWorldNode* n = s->firstNodeOfType[EFWORLDNODETYPE_PORTAL]; n;) {
        if (CFWorldNodePortal* p = dynamic_cast<CFWorldNodePortal*>(n))
          p->portalFlags.lookedThroughNoTransform = p->portalFlags.lookingThroughNow = 0;
        // Nodes of one type form a ring, so the loop ends on coming back to the head. Testing for
        // null alone would never stop.
        n = n->nextOfType == s->firstNodeOfType[EFWORLDNODETYPE_PORTAL] ? nullptr : n->nextOfType;
      }
      for (CFWorldNode* n = s->firstNodeOfType[EFWORLDNODETYPE_ROOM]; n;) {
        if (CFWorldNodeRoom* r = dynamic_cast<CFWorldNodeRoom*>(n)) {
          r->noofViews = 0;
          r->roomFlags.foundVisible = 0;
        }
        n = n->nextOfType == s->firstNodeOfType[EFWORLDNODETYPE_ROOM] ? nullptr : n->nextOfType;
      }
    }
    noofRoomViews = 0;
    // View 0 is the seed of the walk: identity transforms and a rectangle over the whole screen,
    // so a halfWidth of 320 gives x from -320 to 320. Without a current room, or when the current
    // sector is not being tested, no walk takes place and only the always-visible and
    // portal-ignoring sectors below can add nodes.
    if (currentRoom && currentSector && currentSector->pollFlags.testVisibility) {
      TFRoomViewInfo& v = roomViews[0];
      memcpy(v.transform, bIdentityMatrix, sizeof(TBMatrix));
      memcpy(v.inverseTransform, bIdentityMatrix, sizeof(TBMatrix));
      v.viewMin[0] = -bViewInfo.halfWidth, v.viewMin[1] = -bViewInfo.halfHeight, v.viewMin[2] = 0.0f, v.viewMin[3] = 0.0f;
      v.viewMax[0] = bViewInfo.halfWidth, v.viewMax[1] = bViewInfo.halfHeight, v.viewMax[2] = 1.0f, v.viewMax[3] = 0.0f;
      v.flags.allFlags = 0;
      v.firstPortal = nullptr;
      v.room = nullptr;
      v.noofPortals = 0;
      currentRoom->TestRoomVisibility(roomViews, &noofRoomViews, visibleSectorList, &frustum);
    }
    for (int i = 0; i < noofSectors; ++i) {
      CFWorldSector* s = sectors[i];
      // The foundVisible test keeps a sector that is already marked from being added a second time
      // here.
      if (s && s->sectorFlags.alwaysVisible && !s->sectorFlags.foundVisible && SectorDrawable(s)) {
        s->sectorFlags.foundVisible = 1;
        s->AddVisibleNodesToList(visibleNodeList, &frustum, C);
      }
    }
    for (int i = 0; visibleSectorList && i < visibleSectorList->noofElements; ++i)
      ((CFWorldSector*)(void*)visibleSectorList->array[i].context.ptr)->AddVisibleNodesToList(visibleNodeList, &frustum, C);
    for (int i = 0; i < noofSectors; ++i) {
      CFWorldSector* s = sectors[i];
      if (!SectorDrawable(s) || !s->pollFlags.ignorePortalVisibility) continue;
      s->AddPortalIgnoringVisibleNodesToList(visibleNodeList, &frustum, C);
      if (s->pollFlags.secondRoomInOtherSector) s->AddSecondRoomVisibleNodesToList(visibleNodeList, &frustum, C);
    }
  } else {
    // Starts at 0 and becomes 1 once a sector reports itself visible, whereas portal mode sets it
    // to 1 outright. Rooms have no test of their own in this branch and take over their sector's
    // result.
    sectorPollFlags.visibleThisFrame = 0;
    for (int i = 0; i < noofSectors; ++i) {
      CFWorldSector* s = sectors[i];
      if (!SectorDrawable(s)) continue;
      s->TestVisibility(visibleNodeList, &frustum, C);
      if (s->pollFlags.visibleThisFrame) sectorPollFlags.visibleThisFrame = 1;
      for (CFWorldNode* n = s->firstNodeOfType[EFWORLDNODETYPE_ROOM]; n;) {
        if (CFWorldNodeRoom* r = dynamic_cast<CFWorldNodeRoom*>(n)) r->roomFlags.foundVisible = s->pollFlags.visibleThisFrame;
        n = n->nextOfType == s->firstNodeOfType[EFWORLDNODETYPE_ROOM] ? nullptr : n->nextOfType;
      }
    }
  }
  // RenderNodes depends on this order: its callback walk only moves forward, so the entries must
  // come in ascending priority.
  bDataArraySortMerge(visibleNodeList);
  worldFlags.usingPortalVisibility = savedPortalMode;

  if (manageLights == EFLIGHTMANAGEMENT_FULL && globalLightingRig) {
    // The flag is cleared first so that, after the call, it shows whether the world lighting was
    // put in place meanwhile. Only if it is still clear is the rig set here.
    worldFlags.usingWorldLighting = 0;
    GetMostInfluentialLights(nullptr, globalLightingRig, 0xFFF, nullptr);
    if (!worldFlags.usingWorldLighting) {
      SetLightingRig(globalLightingRig);
      worldFlags.usingWorldLighting = 1;
    }
    GetAmbientLight(nullptr, &ambientColour, nullptr);
    baSetAmbientLight(ambientColour.r, ambientColour.g, ambientColour.b);
  }
}

// Readies the actors of visible props and simulation objects; other node types are passed over. It
// must run after TestVisibility, whose list it reads, and before RenderNodes draws from the same
// list.
void CFMode_World::PrepForRender() {
  if (!visibleNodeList) return;
  for (int i = visibleNodeList->noofElements - 1; i >= 0; --i) {
    CFWorldNode* node = (CFWorldNode*)(void*)visibleNodeList->array[i].context.ptr;
    CFActorResource* actor = nullptr;
    if (node->type == EFWORLDNODETYPE_PROP) {
      if (CFWorldNodeProp* prop = dynamic_cast<CFWorldNodeProp*>(node)) actor = prop->actorResource;
    } else if (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT) {
      if (CFWorldNodeSimulationObject* o = dynamic_cast<CFWorldNodeSimulationObject*>(node)) actor = o->actorResource;
    }
    if (!actor) continue;
    _TFActorFlags& f = actor->actorFlags;
    // One visit does at most one kind of preparation. Position preparation comes first, and
    // PrepareNodes is called only for an actor whose position is done but whose nodes are not.
    if (!f.hasDonePositionPrep)
      actor->PreparePosition();
    else if (!f.hasDoneNodePrep)
      actor->PrepareNodes();
    // Clearing a done flag makes the next visit prepare again. Actors with none of these four
    // flags keep their done state and are skipped once both parts are finished.
    if (f.prepNodesOnce || f.prepNodesAlways) f.hasDoneNodePrep = 0;
    if (f.prepOnce || f.prepAlways) f.hasDonePositionPrep = 0;
  }
}

// --- Drawing and the render callbacks ------------------------------------------------------------

namespace {

/// The callbacks' progress through one frame's entries.
struct CallbackWalk {
  CFMode_World* world;
  int next = 0;             // the first callback not yet finished
  bool beforeDone = false;  // the before-part of callback `next` was handled

  void Call(const _TFWorldRenderCallbackEntry& c) {
    if (c.callback) c.callback(world, c.context);
  }

  /// Brings the callbacks up to an entry of priority P after entries up to priority L.
  void Advance(int L, int P) {
    // Example: a callback at priority 0 with both BEFORE and AFTER, and entries at -5, 0, 0 and 3.
    // Advance(-129, -5) stops because 0 lies ahead; Advance(-5, 0) makes the before call and
    // waits; Advance(0, 0) does nothing; Advance(0, 3) makes the after call and moves on.
    if (P == L) return;
    while (next < world->noofRenderCallbacks) {
      const _TFWorldRenderCallbackEntry& c = world->renderCallbacks[next];
      const int Q = c.priority;
      // The callbacks are sorted by priority, so the first one beyond P ends the search.
      if (Q > P) return;
      // Such a callback needs an entry of exactly its own priority. With entries at 1 and 7, one
      // at priority 4 is passed without a call, while one lacking this flag still gets its calls
      // between the two entries.
      const bool onlyWith = c.flags & FWORLDRENDERCALLBACK_ONLYWITHENTRIES;
      if (!beforeDone) {
        if ((c.flags & FWORLDRENDERCALLBACK_BEFORE) && L < Q && (!onlyWith || P == Q)) Call(c);
        // Stays set when the function returns below to wait for the after part, so the next
        // Advance does not repeat the before part.
        beforeDone = true;
      }
      if (c.flags & FWORLDRENDERCALLBACK_AFTER) {
        if (P == Q) return;  // after the entries of its own priority
        if (!onlyWith || L == Q) Call(c);
      }
      ++next;
      beforeDone = false;
    }
  }

  /// After the last entry (of priority L): every callback not yet finished.
  void Finish(int L) {
    // No entry follows, so waiting after parts are now due, and callbacks beyond L get their
    // before and after calls back to back. In a frame without entries L is -129, below the signed
    // char range, so only callbacks without ONLYWITHENTRIES run.
    for (; next < world->noofRenderCallbacks; ++next, beforeDone = false) {
      const _TFWorldRenderCallbackEntry& c = world->renderCallbacks[next];
      const int Q = c.priority;
      if ((c.flags & FWORLDRENDERCALLBACK_ONLYWITHENTRIES) && L != Q) continue;
      if (!beforeDone && (c.flags & FWORLDRENDERCALLBACK_BEFORE) && L < Q) Call(c);
      if (c.flags & FWORLDRENDERCALLBACK_AFTER) Call(c);
    }
  }
};

// The most local colour wins: the room's, then the sector's, then the world sector's. If none
// applies, the ambient light stays as the previous node left it.
void SetAmbientFor(CFMode_World* world, CFWorldNode* node) {
  const unsigned char* colour = world->worldSector ? world->worldSector->ambientLightColour : nullptr;
  if (node->room && node->room->roomFlags.localAmbient)
    colour = node->room->ambientLightColour;
  else if (node->sector && node->sector->sectorFlags.localAmbient)
    colour = node->sector->ambientLightColour;
  if (colour) baSetAmbientLight(colour[0], colour[1], colour[2]);
}

}  // namespace

// Draws the sorted list in two passes: first the pre-render work of all nodes, then the entries
// themselves with the callbacks between them. Array and count are read once at the start, so the
// list must not be rebuilt or moved by a callback or a node while drawing.
void CFMode_World::RenderNodes() {
  if (!visibleNodeList) return;
  TBDataElementWide* entries = visibleNodeList->array;
  const int count = visibleNodeList->noofElements;
  for (int i = 0; i < count; ++i) {
    CFWorldNodeAdvanced* node = (CFWorldNodeAdvanced*)(void*)entries[i].context.ptr;
    // A node can own several entries, for instance one per pass; the flag limits PreRender to one
    // call.
    if (node->pollFlags.preRender && !node->pollFlags.hasDonePreRender) {
      node->PreRender();
      node->pollFlags.hasDonePreRender = 1;
    }
  }
  CallbackWalk walk{this};
  int L = kBeforeFirstPriority;
  CFWorldNode* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    const TBDataElementWide& e = entries[i];
    CFWorldNodeAdvanced* node = (CFWorldNodeAdvanced*)(void*)e.context.ptr;
    // Must come before L is updated, since the walk compares the priority just finished with the
    // one about to start.
    walk.Advance(L, e.priority);
    L = e.priority;
    // Entries are sorted by priority, not by room, so the ambient light is set again whenever room
    // or sector differs from the previous entry's. Under full management TestVisibility has
    // already set one ambient light for the frame.
    if (manageLights != EFLIGHTMANAGEMENT_FULL &&
        (!previous || previous->sector != node->sector || previous->room != node->room))
      SetAmbientFor(this, node);
    previous = node;
    // context2 packs both the room view and the pass. An index outside roomViews gives the node a
    // null view.
    const int viewIndex = frDrawEntryRoomView(e.context2.ui);
    TFRoomViewInfo* view = viewIndex >= 0 && viewIndex < FWORLD_MAX_ROOM_VIEWS ? &roomViews[viewIndex] : nullptr;
    switch (frDrawEntryPass(e.context2.ui)) {
      case EFRENDERPASS_BACKGROUND: node->Render_Background(view); break;
      case EFRENDERPASS_MIDGROUND: node->Render_Midground(view); break;
      case EFRENDERPASS_FOREGROUND: node->Render_Foreground(view); break;
      case EFRENDERPASS_EXTRA: node->Render_Extra(view); break;
      default: break;
    }
  }
  walk.Finish(L);
}

// Inserts a callback in priority order, which CallbackWalk relies on, and returns its handle, or 0
// when there is no array or it is full. A handle of 0 asks for a new one.
unsigned int CFMode_World::AddRenderCallback(char priority, TFWorldRenderCallback callback, void* contextPtr, char flags,
                                             unsigned int handle) {
  if (!renderCallbacks || noofRenderCallbacks >= maxRenderCallbacks) return 0;
  // Plain char may be unsigned on some platforms; the cast keeps a priority such as -1 below 0.
  const signed char p = (signed char)priority;
  const unsigned char f = (unsigned char)flags;
  // Among equal priorities a new callback follows the before-only ones and precedes the after ones.
  int at = 0;
  while (at < noofRenderCallbacks) {
    const _TFWorldRenderCallbackEntry& c = renderCallbacks[at];
    // A callback with both BEFORE and AFTER counts as an after one here. Since a newcomer goes in
    // front of these, after callbacks of equal priority run last added first.
    if (c.priority > p || (c.priority == p && (c.flags & FWORLDRENDERCALLBACK_AFTER))) break;
    ++at;
  }
  memmove(&renderCallbacks[at + 1], &renderCallbacks[at], (size_t)(noofRenderCallbacks - at) * sizeof *renderCallbacks);
  ++noofRenderCallbacks;
  if (handle) {
    const unsigned int nextHandle = (unsigned int)(unsigned short)nextRenderCallbackHandle;
    // Moves the counter past a handle chosen by the caller: with the counter at 5, handle 9 makes
    // it 10, and handle 3 makes it 6.
    nextRenderCallbackHandle = (short)((nextHandle > handle ? nextHandle : handle) + 1);
  } else {
    handle = (unsigned int)(unsigned short)nextRenderCallbackHandle;
    nextRenderCallbackHandle = (short)(nextRenderCallbackHandle + 1);
  }
  _TFWorldRenderCallbackEntry& e = renderCallbacks[at];
  e.callback = callback;
  e.context = contextPtr;
  e.handle = handle;
  e.priority = p;
  e.flags = f;
  return handle;
}

// Removes the first entry with this handle and closes the gap, which keeps the priority order.
// Returns 1 if one was found, otherwise 0.
int CFMode_World::RemoveRenderCallback(unsigned int handle) {
  for (int i = 0; i < noofRenderCallbacks; ++i) {
    if (renderCallbacks[i].handle != handle) continue;
    memmove(&renderCallbacks[i], &renderCallbacks[i + 1], (size_t)(noofRenderCallbacks - i - 1) * sizeof *renderCallbacks);
    --noofRenderCallbacks;
    return 1;
  }
  return 0;
}

// --- The camera's room ---------------------------------------------------------------------------

void CFMode_World::TestCameraAgainstPortals() {
  // Tests the line from the last camera position to the present one against the current room's
  // portals, and changes room for each portal crossed.
  if (!currentRoom || !worldFlags.testPortalCrossing || !fCurrentCamera) return;
  float C[4];
  CameraPosition(fCurrentCamera, C);
  // Each room change starts again from the new room's first portal; a bound on the changes keeps a
  // badly built pair of portals from trapping the camera between them.
  for (int changes = 0, i = 0; currentRoom && i < currentRoom->noofPortals && changes < 64;) {
    CFWorldNodePortal* p = currentRoom->portal[i];
    // Which flag counts depends on the side the camera is on: from the room behind the portal it
    // must be passable from the rear, from the other side passable from the front.
    const bool passable = p && (p->roomBehind == currentRoom ? p->portalFlags.passableFromRear : p->portalFlags.passableFromFront);
    CFWorldNodeRoom* next = passable ? p->TestLine(lastCameraPos, C, currentRoom) : nullptr;
    if (!next) {
      ++i;
      continue;
    }
    CameraMovedThroughPortal(fCurrentCamera, p, next);
    ++changes;
    i = 0;
  }
  // The next test starts where this one ended, so consecutive lines join without a gap.
  for (int k = 0; k < 4; ++k) lastCameraPos[k] = C[k];
}

// Changes the current room and, for a portal with a transform, first carries the camera through
// it. A null portal or camera skips the move, but the room still changes.
void CFMode_World::CameraMovedThroughPortal(CFCamera* currentCamera, CFWorldNodePortal* portal, CFWorldNodeRoom* newRoom) {
  if (portal && portal->portalFlags.hasTransform && currentCamera && currentCamera->transform) {
    // While the current camera blends, the view comes from the blended transform, so the move
    // starts there. The result is still written to the camera's own transform.
    const CFTransform* from = currentCamera == fCurrentCamera && currentCamera->blendType != EFCHANGETYPE_NONE
                                  ? &CFCamera::tempTransform
                                  : currentCamera->transform;
    TBMatrix m, moved;
    from->GetMatrix(m);
    bmGCMatMultiply44(moved, portal->teleportTransform, m);
    currentCamera->transform->SetMatrix(moved);
  }
  SetCurrentRoom(newRoom);
}
