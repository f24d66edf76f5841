/*
 * Picks a random landing position from a node group in two passes: one counts the usable items,
 * the other walks to the drawn one. Both passes must apply the same test to a slot, or the draw
 * could run past the last match. Enabled items are preferred, and the disabled ones join in when
 * no item is enabled.
 */
#include "RoofTopDropPoint.h"

#include <string.h>

#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

/// The item of the group that is the n-th counted one (enabled only, or any), or null.
static CFWorldNode* CountedItem(CFWorldNodeGroup* g, int last, bool enabledOnly, int n) {
  for (int i = 0; i <= last; ++i) {
    CFWorldNode* item = g->nodePtrs[i];
    if (!item || !item->transform || (enabledOnly && !item->nodeFlags.enabled)) continue;
    // The count drops only on items that pass the test, so n = 0 returns the first of them and n =
    // 2 the third.
    if (n-- == 0) return item;
  }
  return nullptr;
}

static int CountItems(CFWorldNodeGroup* g, int last, bool enabledOnly) {
  int n = 0;
  for (int i = 0; i <= last; ++i) {
    CFWorldNode* item = g->nodePtrs[i];
    n += item && item->transform && (!enabledOnly || item->nodeFlags.enabled);
  }
  return n;
}

int RoofTopFindDropPoint(CFWorldNodeGroup* i_pxGroup, float* o_vPoint) {
  // The last slot is clamped to the array, and -1 marks a group with nothing to walk.
  const int last = i_pxGroup && i_pxGroup->nodePtrs
                       ? (i_pxGroup->lastUsedItem < i_pxGroup->maxGroupItems ? i_pxGroup->lastUsedItem
                                                                             : i_pxGroup->maxGroupItems - 1)
                       : -1;
  const int enabled = last >= 0 ? CountItems(i_pxGroup, last, true) : 0;
  const bool enabledOnly = enabled > 0;
  const int count = enabledOnly ? enabled : last >= 0 ? CountItems(i_pxGroup, last, false) : 0;
  if (count == 0) {
    bkPrintf("RoofTopFindDropPoint: drop group %08x has no item to drop on; the car comes down where it is\n",
             i_pxGroup ? i_pxGroup->crc : 0u);
    return 0;
  }
  CFWorldNode* item = CountedItem(i_pxGroup, last, enabledOnly, bmVanillaRand() % count);
  memcpy(o_vPoint, item->transform->position, 4 * sizeof(float));
  return 1;
}
