// The sector's part in the visibility pass: which of its nodes get draw entries, through which room
// views, in portal mode and in plain mode; and the draw entries themselves.
#include <string.h>

#include "bMaths/dataArray.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/WorldVisibility.h"

// Chooses the nodes to draw and appends one entry per node, render pass and accepting view to a
// fixed-size list. In portal mode AddVisibleNodesToList goes through the views of the found rooms,
// and two further passes pick up nodes that ignore portals or whose second room lies in another
// sector. Those two only raise the per-type visible flags while the main pass clears them first,
// so the main pass must run before them. TestVisibility is the plain mode, with no room views. All
// of them rely on the summaries in nodePollFlags to skip types with nothing to draw.
#define FWORLDPOLLFLAG_RENDERANY (FFLAGBIT(3) | FFLAGBIT(4) | FFLAGBIT(5) | FFLAGBIT(6))

// Adds up to four entries, one for each render pass the node has a flag for. The caller must have
// set sqrCurRenderDistance, as the sort value comes from it.
void AddNodeToVisibleList(TBDataArrayWide* list, CFWorldNodeAdvanced* node, char worldRoomViewIndex) {
  node->pollFlags.hasDonePreRender = 0;
  const struct {
    unsigned int flag;
    int priority;
    int pass;
    bool nearFirst;
  } passes[4] = {
      {FFLAGBIT(3), node->backgroundPriority, EFRENDERPASS_BACKGROUND, false},
      {FFLAGBIT(4), node->midgroundPriority, EFRENDERPASS_MIDGROUND, true},
      {FFLAGBIT(5), node->foregroundPriority, EFRENDERPASS_FOREGROUND, false},
      {FFLAGBIT(6), node->extraRenderPriority, EFRENDERPASS_EXTRA, false},
  };
  for (const auto& p : passes) {
    if (!(node->pollFlags.allFlags & p.flag)) continue;
    // The list is a fixed array: entries beyond it are not drawn this frame.
    if (list->noofElements >= list->maxElements) return;
    TBDataElementWide& e = list->array[list->noofElements++];
    // The sign sets the order within a priority under an ascending sort: squared distances 4 and
    // 100 stay 4 and 100 in the midground, nearest first, but become -4 and -100 elsewhere,
    // farthest first.
    e.value = p.nearFirst ? node->sqrCurRenderDistance : -node->sqrCurRenderDistance;
    e.priority = p.priority;
    e.context.ptr = (void*)node;
    e.context2.ui = frDrawEntryContext2(worldRoomViewIndex, p.pass);
  }
}

// Returns 1 if the node passes both the visibility and the distance test, even when the list is
// null or full. It also leaves the squared distance in the node for the sort value.
int AddNodeToVisibleList_WithTest(TBDataArrayWide* list, CFWorldNodeAdvanced* node, float* cameraPos,
                                  CFFrustum const* cameraFrustum, TFRoomViewInfo const* roomView, char worldRoomViewIndex) {
  // A node that does not ask for the test keeps the visibleThisFrame it already has, and that
  // value decides.
  if (node->pollFlags.testVisibility) node->pollFlags.visibleThisFrame = node->TestVisibility(cameraFrustum, roomView) ? 1 : 0;
  if (!node->pollFlags.visibleThisFrame) return 0;
  // Without a transform the distance stays 0, so such a node is never dropped for being too far
  // away.
  float d2 = 0.0f;
  if (node->transform) {
    float p[4];
    if (node->nodeFlags.useBoundingBoxCentre)
      node->GetBoundingBoxCentre(p);
    else
      memcpy(p, node->transform->position, sizeof p);
    for (int i = 0; i < 3; ++i) d2 += (p[i] - cameraPos[i]) * (p[i] - cameraPos[i]);
  }
  node->sqrCurRenderDistance = d2;
  // Both sides are squared, which saves the root: a limit of 50 is held as 2500, and a node 60
  // away has 3600 and is dropped. A limit of 0 means no limit.
  if (node->sqrMaxRenderDistance > 0.0f && d2 > node->sqrMaxRenderDistance) return 0;
  if (list) AddNodeToVisibleList(list, node, worldRoomViewIndex);
  return 1;
}

namespace {

/// Each node of the type's ring in order.
template <class F>
void EachOfType(CFWorldSector* s, int t, F f) {
  CFWorldNode* first = s->firstNodeOfType[t];
  for (CFWorldNode* n = first; n;) {
    // Read before the callback, with null standing for the end of the ring. The sector's cursor is
    // not used here, so the callback must not take nodes out of the ring.
    CFWorldNode* next = n->nextOfType == first ? nullptr : n->nextOfType;
    // The cast is unchecked, so t has to be one of the advanced node types, as it is in the loops
    // below.
    f(static_cast<CFWorldNodeAdvanced*>(n));
    n = next;
  }
}

bool Drawable(const CFWorldNode* n, int viewport) {
  // The viewport number selects a bit: viewport 2 tests 1 << 2 = 4. Callers mask it to 0 to 3.
  return n->nodeFlags.visible && (n->viewportFlags & (1u << viewport)) && (n->pollFlags.allFlags & FWORLDPOLLFLAG_RENDERANY);
}

bool PassesRoomRule(const CFWorldNode* n, const CFMode_World* w) {
  return !n->nodeFlags.hideWhenRoomNotCurrent || n->room == w->currentRoom;
}

bool Found(const CFWorldNodeRoom* r) { return r && r->roomFlags.foundVisible; }

}  // namespace

void CFWorldSector::AddVisibleNodesToList(TBDataArrayWide* list, CFFrustum* F, float* C) {
  CFMode_World* w = world;
  // The views for nodes of no room: every considered view that teleports or enters a new sector, and
  // the first considered one without a transform.
  int v0[FWORLD_MAX_ROOM_VIEWS];
  int noofV0 = 0;
  bool plainTaken = false;
  // Each view adds at most one index, so v0 cannot overflow while noofRoomViews stays within
  // FWORLD_MAX_ROOM_VIEWS. With views 0 and 1 plain and view 2 entering a new sector, v0 becomes 0
  // and 2.
  for (int i = 0; i < w->noofRoomViews; ++i) {
    const TFRoomViewInfo& v = w->roomViews[i];
    if (!sectorFlags.alwaysVisible && !(v.room && v.room->sector == this)) continue;
    if (v.flags.hasTransform) {
      if (v.flags.newTransform || v.flags.newSector) v0[noofV0++] = i;
    } else if (!plainTaken) {
      plainTaken = true;
      v0[noofV0++] = i;
    }
  }
  const int viewport = w->currViewport & 3;
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    // Cleared before the skip below, so that a type with nothing to draw does not keep its mark
    // from an earlier pass.
    nodePollFlags[t].visibleThisFrame = 0;
    if (!firstNodeOfType[t] || !(nodePollFlags[t].allFlags & FWORLDPOLLFLAG_RENDERANY)) continue;
    EachOfType(this, t, [&](CFWorldNodeAdvanced* n) {
      if (!Drawable(n, viewport)) return;
      // A node that ends up being tested through no view must not keep the earlier result.
      if (n->pollFlags.testVisibility) n->pollFlags.visibleThisFrame = 0;
      if (!PassesRoomRule(n, w)) return;
      const CFWorldNodeRoom* r1 = nullptr;
      const CFWorldNodeRoom* r2 = nullptr;
      // The node's own room comes first if it was found, and the second room is then only a
      // fallback. If just the second was found, it takes the first place.
      if (Found(n->room)) {
        r1 = n->room;
        if (Found(n->secondRoom)) r2 = n->secondRoom;
      } else if (Found(n->secondRoom)) {
        r1 = n->secondRoom;
      }
      bool accepted = false;
      const auto tryViews = [&](const CFWorldNodeRoom* r) {
        // Does not stop at the first success: each accepting view adds its own entries, tagged
        // with that view's index.
        for (int k = 0; k < r->noofViews; ++k) {
          const int index = r->views[k];
          if (AddNodeToVisibleList_WithTest(list, n, C, F, &w->roomViews[index], (char)index)) accepted = true;
        }
      };
      if (r1) {
        tryViews(r1);
        // Tried only when the first room gave nothing, so a node in two found rooms is not entered
        // through both.
        if (!accepted && r2) tryViews(r2);
      } else if (!n->room && !n->secondRoom) {
        for (int k = 0; k < noofV0; ++k)
          if (AddNodeToVisibleList_WithTest(list, n, C, F, &w->roomViews[v0[k]], (char)v0[k])) accepted = true;
      }
      if (accepted) nodePollFlags[t].visibleThisFrame = 1;
    });
    if (nodePollFlags[t].visibleThisFrame) pollFlags.visibleThisFrame = 1;
  }
  lastPoll = EFWORLDPOLL_TESTVISIBILITY;
}

void CFWorldSector::AddPortalIgnoringVisibleNodesToList(TBDataArrayWide* list, CFFrustum* F, float* C) {
  CFMode_World* w = world;
  const int viewport = w->currViewport & 3;
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    if (!firstNodeOfType[t] || !nodePollFlags[t].ignorePortalVisibility) continue;
    EachOfType(this, t, [&](CFWorldNodeAdvanced* n) {
      // Nodes whose own room was found are left out, since AddVisibleNodesToList already tries
      // them through that room's views and they would be entered twice.
      if (!n->pollFlags.ignorePortalVisibility || !Drawable(n, viewport) || Found(n->room)) return;
      if (n->pollFlags.testVisibility) n->pollFlags.visibleThisFrame = 0;
      if (!PassesRoomRule(n, w)) return;
      if (AddNodeToVisibleList_WithTest(list, n, C, F, nullptr, 0)) nodePollFlags[t].visibleThisFrame = 1;
    });
    if (nodePollFlags[t].visibleThisFrame) pollFlags.visibleThisFrame = 1;
  }
}

void CFWorldSector::AddSecondRoomVisibleNodesToList(TBDataArrayWide* list, CFFrustum* F, float* C) {
  CFMode_World* w = world;
  const int viewport = w->currViewport & 3;
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    if (!firstNodeOfType[t] || !nodePollFlags[t].secondRoomInOtherSector) continue;
    EachOfType(this, t, [&](CFWorldNodeAdvanced* n) {
      if (!n->pollFlags.secondRoomInOtherSector || !Drawable(n, viewport)) return;
      // Takes a node only when its own room was not found but its second room was, so that it is
      // drawn on the strength of the second room alone.
      if (Found(n->room) || !Found(n->secondRoom)) return;
      if (n->pollFlags.testVisibility) n->pollFlags.visibleThisFrame = 0;
      if (!PassesRoomRule(n, w)) return;
      if (AddNodeToVisibleList_WithTest(list, n, C, F, nullptr, 0)) nodePollFlags[t].visibleThisFrame = 1;
    });
    if (nodePollFlags[t].visibleThisFrame) pollFlags.visibleThisFrame = 1;
  }
}

// Tests each node once against the frustum, without rooms or portals. Unlike the portal passes it
// needs a real list, since entries are added without a null check.
void CFWorldSector::TestVisibility(TBDataArrayWide* list, CFFrustum* F, float* C) {
  CFMode_World* w = world;
  const int viewport = w->currViewport & 3;
  pollFlags.visibleThisFrame = 0;
  for (int t = EFWORLDNODETYPE_ADVANCED_FIRST; t < EFWORLDNODETYPE_ADVANCED_LAST; ++t) {
    nodePollFlags[t].visibleThisFrame = 0;
    if (!firstNodeOfType[t] || !(nodePollFlags[t].allFlags & FWORLDPOLLFLAG_RENDERANY)) continue;
    EachOfType(this, t, [&](CFWorldNodeAdvanced* n) {
      if (!Drawable(n, viewport)) return;
      if (!PassesRoomRule(n, w)) {
        // Nodes that do not ask for the test keep their flag, because nothing here would set it
        // again.
        if (n->pollFlags.testVisibility) n->pollFlags.visibleThisFrame = 0;
        return;
      }
      if (n->pollFlags.testVisibility) n->pollFlags.visibleThisFrame = n->TestVisibility(F, nullptr) ? 1 : 0;
      if (!n->pollFlags.visibleThisFrame) return;
      float d2 = 0.0f;
      if (n->transform) {
        float p[4];
        if (n->nodeFlags.useBoundingBoxCentre)
          n->GetBoundingBoxCentre(p);
        else
          memcpy(p, n->transform->position, sizeof p);
        for (int i = 0; i < 3; ++i) d2 += (p[i] - C[i]) * (p[i] - C[i]);
      }
      n->sqrCurRenderDistance = d2;
      if (n->sqrMaxRenderDistance > 0.0f && d2 > n->sqrMaxRenderDistance) return;
      nodePollFlags[t].visibleThisFrame = 1;
      // Only a zero is replaced, so a result already recorded for the node is kept.
      if (!n->visibilityResult) n->visibilityResult = 2;
      // The index -1 marks an entry that belongs to no room view.
      AddNodeToVisibleList(list, n, -1);
    });
    if (nodePollFlags[t].visibleThisFrame) pollFlags.visibleThisFrame = 1;
  }
  lastPoll = EFWORLDPOLL_TESTVISIBILITY;
}
