// The least stand-ins for the actor library's lights (see bActor/actorStandIns.h).
#include <string.h>

#include "bActor/actorStandIns.h"
#include "bKernel/heap.h"

// A light store without hardware: two circular lists and counters in bLightState that follow each
// move between them. A light is created inactive, and enabling or disabling relinks it and adjusts
// both counts together. The active field says which list holds it, and a NULL next means neither.
_TBLightState bLightState;

// --- Lights: two circular lists with embedded heads ---

namespace {

_TBLightsource gActiveHead, gInactiveHead;

void InitHead(_TBLightsource& head) {
  // Heads start zeroed, so they are closed into an empty ring on first use.
  if (!head.next) head.next = head.prev = &head;
}

void Unlink(_TBLightsource* light) {
  light->prev->next = light->next;
  light->next->prev = light->prev;
  light->next = light->prev = nullptr;
}

// Newest first: linking A and then B gives head, B, A.
void LinkAtHead(_TBLightsource& head, _TBLightsource* light) {
  InitHead(head);
  light->next = head.next;
  light->prev = &head;
  head.next->prev = light;
  head.next = light;
}

}  // namespace

// Empties the lists by resetting the heads alone; lights that were linked keep their own pointers
// and active value.
void bResetLightStandIn() {
  gActiveHead.next = gActiveHead.prev = &gActiveHead;
  gInactiveHead.next = gInactiveHead.prev = &gInactiveHead;
  memset(&bLightState, 0, sizeof bLightState);
}

_TBLightsource* baCreateLight(_TBLightsource* light, unsigned int flags) {
  if (!light) {
    light = (_TBLightsource*)bkHeapAlloc(sizeof(_TBLightsource), "File", 0, 0x2002);
    if (!light) return nullptr;
    memset(light, 0, sizeof *light);
    flags |= BLIGHTFLAG_ALLOCATED;
  } else if (light->next) {
    // Made a library light again: out of the lists first, so that they never hold it twice.
    baEnableLight(light, 0);
    Unlink(light);
    // Once disabled, the light is counted as inactive, so this is the count to lower before it is
    // added again below.
    --bLightState.noofInactiveLights;
    flags |= light->flags & BLIGHTFLAG_ALLOCATED;
  }
  light->flags = flags;
  light->type = 0;
  light->colour[0] = light->colour[1] = light->colour[2] = 127.0f;
  light->colour[3] = 127.0f;
  light->specularIntensity = 0.5f;
  light->active = 0;
  LinkAtHead(gInactiveHead, light);
  ++bLightState.noofInactiveLights;
  return light;
}

void baDeleteLight(_TBLightsource* light) {
  if (!light || !light->next) return;
  baEnableLight(light, 0);
  Unlink(light);
  --bLightState.noofInactiveLights;
  if (light->flags & BLIGHTFLAG_ALLOCATED) bkHeapFree(light);
}

void baEnableLight(_TBLightsource* light, int enable) {
  if (!light || !light->next) return;
  // Reduced to 0 or 1 so that it can be compared with active.
  enable = enable ? 1 : 0;
  if (light->active == enable) return;
  // Checked before unlinking, so a refused light stays on the inactive list.
  if (enable && bLightState.noofActiveLights >= BMAXACTIVELIGHTS) return;
  Unlink(light);
  if (enable) {
    LinkAtHead(gActiveHead, light);
    ++bLightState.noofActiveLights;
    --bLightState.noofInactiveLights;
  } else {
    LinkAtHead(gInactiveHead, light);
    --bLightState.noofActiveLights;
    ++bLightState.noofInactiveLights;
  }
  light->active = enable;
}

void baSetAmbientLight(int r, int g, int b) {
  bLightState.ambient[0] = r;
  bLightState.ambient[1] = g;
  bLightState.ambient[2] = b;
  // Counts the calls, even when the colour is unchanged.
  ++bLightState.ambientSets;
}
