// The world mode's lighting rigs (the lights that influence a target most, faded into and out of the
// selection over successive calls and bound to the world's pool of light sources), the ambient colour
// of a place, and its viewports.
#include <stdlib.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"

namespace {

// One light with its sort key; the smaller the key, the stronger the light's influence on the
// target.
struct Candidate {
  float key;
  CFWorldNodeLight* light;
};

// Compares instead of subtracting: the difference of keys such as 0.25 and 0.75, cut to an int,
// would be 0 and read as a tie. Ascending order puts the most influential light first.
int fSortLightCallback(const void* a, const void* b) {
  const float ka = ((const Candidate*)a)->key, kb = ((const Candidate*)b)->key;
  return ka > kb ? 1 : ka < kb ? -1 : 0;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// The light may reach the target's room: its own, or a neighbour through a portal that lists the
/// target's room among the light's affected rooms.
bool PassesRoomRule(const CFWorldSector* s, const CFWorldNodeLight* light, const CFWorldNodeRoom* targetRoom) {
  if (s->sectorFlags.alwaysVisible || !light->room || !targetRoom || light->room == targetRoom) return true;
  // The first portal that joins the two rooms decides. If the light does not list the target's
  // room there, no further portal is tried, and a light with no portal between its room and the
  // target's fails.
  for (int i = 0; i < targetRoom->noofPortals; ++i) {
    const CFWorldNodePortal* p = targetRoom->portal[i];
    if (!p || (p->roomInFront != light->room && p->roomBehind != light->room)) continue;
    const int n = light->noofRooms < 4 ? light->noofRooms : 4;
    for (int k = 0; k < n; ++k)
      if (light->affectedRooms[k] == targetRoom) return true;
    return false;
  }
  return false;
}

}  // namespace

// Allocates the rig and its entries as one block. The struct already holds one entry, so 8 lights
// add 7 more and 0 lights add none. The ceiling of 255 fits the byte-sized counts and keeps index
// 0xFF free as the "not in the rig" mark of GetMostInfluentialLights.
TFLightingRig* CFMode_World::CreateLightingRig(int maxLights, unsigned char fadeSpeed) {
  if (maxLights < 0) maxLights = 0;
  if (maxLights > 255) maxLights = 255;
  const unsigned int size = (unsigned int)(sizeof(TFLightingRig) + (size_t)(maxLights ? maxLights - 1 : 0) * sizeof(_TFLightingRigLight));
  TFLightingRig* rig = (TFLightingRig*)bkHeapCalloc(size, 0, "File", 0, 0x2001);
  if (!rig) return nullptr;
  rig->maxLights = (unsigned char)maxLights;
  rig->fadeSpeed = fadeSpeed;
  rig->firstPass = 1;
  return rig;
}

// The entries stay in memory but are no longer counted. With firstPass set, the next selection
// enters its lights at the full fade of 256 instead of growing them.
void CFMode_World::ClearLightingRig(TFLightingRig* rig) {
  if (!rig) return;
  rig->noofLights = 0;
  rig->firstPass = 1;
}

// Works in three steps: collect and sort candidates, let every old entry fade a step, then
// strengthen or add the wanted ones. A null node selects for the current camera in the current
// room and sector. Returns the number of entries in the rig, including lights still fading out.
int CFMode_World::GetMostInfluentialLights(CFWorldNode* node, TFLightingRig* rig, unsigned int lightGroups, char*) {
  if (!rig) return 0;
  CFWorldNodeRoom* targetRoom;
  CFWorldSector* targetSector;
  CFTransform* targetTransform = nullptr;
  float radius;
  if (node) {
    targetRoom = node->room, targetSector = node->sector, targetTransform = node->transform, radius = node->boundingRadius;
  } else {
    targetRoom = currentRoom, targetSector = currentSector, radius = 9999999.0f;
    if (fCurrentCamera)
      targetTransform = fCurrentCamera->blendType != EFCHANGETYPE_NONE ? &CFCamera::tempTransform : fCurrentCamera->transform;
  }
  // The rig keeps the pointer, not a copy, and SetLightingRig reads it later, so the transform
  // must still exist when the rig is bound.
  rig->transform = targetTransform;
  rig->targetRadius = radius;
  if (!targetSector || !targetTransform) {
    rig->noofLights = 0;
    return 0;
  }
  const float* target = targetTransform->position;

  // The candidates: at most 32, the nearest kept when there are more.
  Candidate candidates[FWORLD_MAX_LIGHT_CANDIDATES];
  int count = 0;
  for (int si = 0; si < noofSectors; ++si) {
    CFWorldSector* s = sectors[si];
    if (!s || !(s->sectorFlags.visible || s->sectorFlags.alwaysVisible)) continue;
    CFWorldNode* first = s->firstNodeOfType[EFWORLDNODETYPE_LIGHT];
    // The list of a type is circular, so the walk ends when the next node is the first one again.
    for (CFWorldNode* n = first; n; n = n->nextOfType == first ? nullptr : n->nextOfType) {
      CFWorldNodeLight* light = dynamic_cast<CFWorldNodeLight*>(n);
      if (!light || !light->nodeFlags.enabled || !(light->lightGroups & lightGroups) || !light->transform) continue;
      if (!PassesRoomRule(s, light, targetRoom)) continue;
      if (!light->TestAreaOfEffect(targetTransform->position)) continue;
      const float* at = light->transform->position;
      const bool directionalEverywhere = light->lightType == BLIGHTTYPE_DIRECTIONAL && light->maxRange <= 0.0f;
      // Leaves out a target further along the light's direction vector than the light itself. With
      // direction (0, 1, 0) and the light at height 5, a target at height 7 is skipped and one at
      // height 3 stays.
      if ((light->lightType == BLIGHTTYPE_SPOT || (light->lightType == BLIGHTTYPE_DIRECTIONAL && light->maxRange > 0.0f)) &&
          Dot3(light->direction, target) > Dot3(light->direction, at))
        continue;
      // A directional light without a range keeps key 0, so distance never counts against it.
      float key = 0.0f;
      if (!directionalEverywhere) {
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) d2 += (target[k] - at[k]) * (target[k] - at[k]);
        if (rig != globalLightingRig && d2 >= light->boundingRadius * light->boundingRadius + radius * radius) continue;
        // Scales the squared distance, so a strong light can beat a nearer weak one: distance 10
        // with ooLuminance 0.5 gives 100 * 0.25 = 25, ahead of distance 6 with 1.0, which gives
        // 36.
        key = d2 * light->ooLuminance * light->ooLuminance;
      }
      if (count < FWORLD_MAX_LIGHT_CANDIDATES) {
        candidates[count++] = {key, light};
        continue;
      }
      int worst = 0;
      for (int k = 1; k < count; ++k)
        if (candidates[k].key > candidates[worst].key) worst = k;
      if (key < candidates[worst].key) candidates[worst] = {key, light};
    }
  }
  qsort(candidates, (size_t)count, sizeof(Candidate), fSortLightCallback);

  // The inRig field lives on the light and is shared by all rigs, so it may hold an index from
  // another one. Both old entries and candidates are reset before it is used as this rig's index.
  for (int i = 0; i < rig->noofLights; ++i)
    if (rig->lights[i].lightPtr) rig->lights[i].lightPtr->inRig = 0xFF;
  for (int i = 0; i < count; ++i) candidates[i].light->inRig = 0xFF;

  // The old entries fade; those still lit keep their places.
  int kept = 0;
  // Compacts in place: kept never passes i, so no entry is overwritten before it has been read.
  for (int i = 0; i < rig->noofLights; ++i) {
    _TFLightingRigLight e = rig->lights[i];
    e.fade -= rig->fadeSpeed;
    if (e.fade <= 0 || !e.lightPtr) continue;
    e.lightPtr->inRig = (unsigned char)kept;
    rig->lights[kept++] = e;
  }
  // The wanted lights grow (by the fade speed net of the drop above) or enter where there is room.
  const int ranks = count < rig->maxLights ? count : rig->maxLights;
  for (int i = 0; i < ranks; ++i) {
    CFWorldNodeLight* light = candidates[i].light;
    if (light->inRig != 0xFF) {
      _TFLightingRigLight& e = rig->lights[light->inRig];
      // Twice the speed makes up for the drop above and adds one step. At speed 10, 100 falls to
      // 90 and rises to 110, while 256 falls to 246 and is capped at 256 again.
      e.fade = e.fade > 256 - 2 * rig->fadeSpeed ? 256 : e.fade + 2 * rig->fadeSpeed;
    } else if (kept < rig->maxLights) {
      light->inRig = (unsigned char)kept;
      // The extra 1 keeps a new light alive through the next call's drop: at speed 10 it enters at
      // 11, falls to 1 and grows to 21. Entering at 10 it would reach 0 and be removed before it
      // could grow. While fading lights hold all the places, a wanted light has to wait.
      rig->lights[kept++] = {light, rig->firstPass ? 256 : rig->fadeSpeed + 1};
    }
  }
  rig->noofLights = (unsigned char)kept;
  rig->firstPass = 0;
  return kept;
}

// Turns everything off first, so a null rig leaves the context without lights. Entry i is bound to
// pool slot i, and a source is enabled only when SetLightParms reports success.
void CFMode_World::SetLightingRig(TFLightingRig* rig) {
  worldFlags.usingWorldLighting = 0;
  if (lightingContext) lightingContext->DisableAllLights();
  if (!rig) return;
  // One pooled light source per entry: a rig larger than the pool binds its first entries only.
  int bound = rig->noofLights;
  if (bound > maxActiveLights) bound = maxActiveLights;
  if (bound > 8) bound = 8;
  for (int i = 0; i < bound; ++i) {
    CFWorldNodeLight* light = rig->lights[i].lightPtr;
    CFLightsource* source = lightPool[i];
    if (!light || !source) continue;
    if (light->SetLightParms(source, rig->transform, 2.0f * rig->targetRadius, rig->lights[i].fade) && lightingContext)
      lightingContext->Enable(source, 1);
  }
}

// Tries the most local source first: the room's light matrix, the room's own ambient, the same two
// for the sector, then the world sector. If none applies the colour is left as it came in; alpha
// is not written.
void CFMode_World::GetAmbientLight(CFWorldNode* node, TFColour* colour, char*) {
  CFWorldNodeRoom* room;
  CFWorldSector* sector;
  float position[4] = {0, 0, 0, 1};
  bool hasPosition = false;
  if (node) {
    room = node->room, sector = node->sector;
    if (node->transform) {
      memcpy(position, node->transform->position, sizeof position);
      hasPosition = true;
    }
  } else {
    room = currentRoom, sector = currentSector;
    if (CFCamera* c = fCurrentCamera) {
      const CFTransform* t = c->blendType != EFCHANGETYPE_NONE ? &CFCamera::tempTransform : c->transform;
      if (t) {
        memcpy(position, t->position, sizeof position);
        hasPosition = true;
      }
    }
  }
  const auto set = [colour](const unsigned char* c) { colour->r = c[0], colour->g = c[1], colour->b = c[2]; };
  const auto fromMatrix = [&](CFWorldNodeLightMatrix* m) {
    TFColour value = {0, 0, 0, 0};
    if (!m || !hasPosition || !m->GetLightValue(position, &value)) return false;
    // Matrix values are halved, so 200 becomes 100 and 255 becomes 127.
    colour->r = (unsigned char)(value.r >> 1), colour->g = (unsigned char)(value.g >> 1), colour->b = (unsigned char)(value.b >> 1);
    return true;
  };
  if (room) {
    if (fromMatrix(room->lightMatrix)) return;
    if (room->roomFlags.localAmbient) return set(room->ambientLightColour);
  }
  if (sector) {
    if (fromMatrix(sector->lightMatrix)) return;
    if (sector->sectorFlags.localAmbient) return set(sector->ambientLightColour);
  }
  if (worldSector) set(worldSector->ambientLightColour);
}

void CFMode_World::EnableViewport(int viewportNo) {
  if (viewportNo < 0 || viewportNo >= FWORLD_NOOF_VIEWPORTS) {
    bkPrintf("CFMode_World::EnableViewport: no viewport %d\n", viewportNo);
    return;
  }
  activeViewports |= 1u << viewportNo;
  TFViewportInfo& v = viewportInfo[viewportNo];
  // A viewport that has its context keeps it, so enabling it again takes no second reference.
  if (v.dispContext) return;
  if (viewportNo == 0 && displayContext) {
    v.dispContext = displayContext;
    displayContext->AddRef();
  } else {
    v.dispContext = GetDisplayContext();
  }
}

void CFMode_World::SetViewportCamera(CFWorldNodeCamera* camera, int viewportNo) {
  if (viewportNo < 0 || viewportNo >= FWORLD_NOOF_VIEWPORTS) {
    bkPrintf("CFMode_World::SetViewportCamera: no viewport %d\n", viewportNo);
    return;
  }
  TFViewportInfo& v = viewportInfo[viewportNo];
  // The old camera is deactivated before the new one is activated, so setting the same camera
  // again leaves it active.
  if (v.camera && v.camera->camera) v.camera->camera->Deactivate();
  v.camera = camera;
  if (!activeViewports) {
    if (cameraContext) cameraContext->SetActiveCamera(camera ? camera->camera : nullptr, EFCHANGETYPE_NONE, 1.0f);
    // The next selection starts at full strength.
    if (globalLightingRig) ClearLightingRig(globalLightingRig);
  }
  if (!camera) return;
  if (camera->camera) camera->camera->Activate();
  // Only viewport 0 moves the world's current place. The room takes precedence over the sector,
  // and a change of room runs the exit and enter actions.
  if (viewportNo != 0) return;
  if (camera->room)
    SetCurrentRoom(camera->room);
  else if (camera->sector)
    SetCurrentSector(camera->sector);
}
