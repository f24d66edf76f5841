// Actor lights: the active and inactive lists, creating, placing, colouring and switching lights, and
// the ambient colour. The hardware side (light objects, slots' loads, colour channels) is the
// platform part's.
#include <math.h>
#include <string.h>

#include "bActor/actorLight.h"
#include "bKernel/heap.h"

// Keeps every library light on one of two circular lists whose heads are embedded records, and
// gives lit ones a hardware slot. A light starts on the inactive list without a type; placing it
// sets the type and rebuilds its hardware data. Enabling moves it to the active list and then
// claims a slot, and disabling undoes both. The link pointers double as the membership test: a
// light with a NULL next is on no list.
_TBLightsource bActiveLights, bInactiveLights;
s32 bNoofActiveLights = 0;
s32 bMaxActiveLights = BMAXACTIVELIGHTS;
// Non-zero marks a slot as taken; the light that holds it keeps the index in specInfo.id.
s32 bActiveLight[BMAXACTIVELIGHTS];
s32 bLights = 0;
const u32 bLightChannelLUT[8] = {1, 2, 4, 8, 16, 32, 64, 128};
s32 bAmbientLight[3] = {30, 30, 30};

namespace {

void EmptyList(_TBLightsource& head) { head.next = head.prev = &head; }

void Unlink(_TBLightsource* light) {
  light->prev->next = light->next;
  light->next->prev = light->prev;
  // The cleared links let baEnableLight and baDeleteLight ignore a light that is on no list.
  light->next = light->prev = nullptr;
}

void Append(_TBLightsource& head, _TBLightsource* light) {
  // A head that is still zero is made into an empty ring on first use.
  if (!head.next) EmptyList(head);
  light->prev = head.prev;
  light->next = &head;
  head.prev->next = light;
  head.prev = light;
}

void Normalise3(float* dst, const float* src) {
  const float len = sqrtf(src[0] * src[0] + src[1] * src[1] + src[2] * src[2]);
  // A zero vector stays zero instead of causing a division by zero; (3, 0, 4) has length 5 and
  // becomes (0.6, 0, 0.8).
  const float inv = len > 0.0f ? 1.0f / len : 0.0f;
  dst[0] = src[0] * inv;
  dst[1] = src[1] * inv;
  dst[2] = src[2] * inv;
  dst[3] = 0.0f;
}

/// After a placing: a colour waiting for the type is applied, then the hardware data is rebuilt.
void Placed(_TBLightsource* light) {
  // The waiting colour is already in the light, so clearing the flag and making the call that
  // bUpdateLightColour makes is enough.
  light->flags &= ~BLIGHTFLAG_COLOURWAITING;
  bSetSpecLightInfo(light);
}

}  // namespace

int bInitLights() {
  if (!bInitLightsPlatformSpecific()) return 0;
  EmptyList(bActiveLights);
  EmptyList(bInactiveLights);
  bNoofActiveLights = 0;
  bAmbientLight[0] = bAmbientLight[1] = bAmbientLight[2] = 30;
  return 1;
}

void bShutdownLights() { bShutdownLightsPlatformSpecific(); }

// Takes a caller's record or allocates one. The next field of a caller's record is read to see
// whether it is already listed, so it must be NULL for a new one.
_TBLightsource* baCreateLight(_TBLightsource* light, u32 flags) {
  if (!light) {
    light = (_TBLightsource*)bkHeapAlloc(sizeof(_TBLightsource), __FILE__, __LINE__, 0x2002);
    if (!light) return nullptr;
    memset(light, 0, sizeof *light);
    flags |= BLIGHTFLAG_ALLOCATED;
  } else if (light->next) {
    // A library light made again: out of its list first, so that no list ever holds it twice.
    baEnableLight(light, 0);
    Unlink(light);
    // Keeps the record of who owns the memory, so that baDeleteLight still frees a light allocated
    // here.
    flags |= light->flags & BLIGHTFLAG_ALLOCATED;
  }
  light->flags = flags;
  light->type = BLIGHTTYPE_INVALID;
  light->colour[0] = light->colour[1] = light->colour[2] = 127;
  Append(bInactiveLights, light);
  bInitSpecLightsource(light);
  light->specularIntensity = 0.5f;
  return light;
}

void baDeleteLight(_TBLightsource* light) {
  if (!light || !light->next) return;
  // Switching off first gives back the slot and the active count while the light is still linked.
  baEnableLight(light, 0);
  Unlink(light);
  if (light->flags & BLIGHTFLAG_ALLOCATED) bkHeapFree(light);
}

void baSetDirectionalLight(_TBLightsource* light, const float lightVec[4]) {
  light->type = BLIGHTTYPE_DIRECTIONAL;
  for (int i = 0; i < 3; ++i) light->directional.direction[i] = lightVec[i];
  light->directional.direction[3] = 0.0f;
  Normalise3(light->directional.unitDirection, light->directional.direction);
  Placed(light);
}

void baSetPointLight(_TBLightsource* light, const float position[4], float attenuation) {
  light->type = BLIGHTTYPE_POINT;
  for (int i = 0; i < 4; ++i) light->point.position[i] = position[i];
  light->point.attenuation = attenuation;
  // An attenuation of 4 gives 0.25; zero gives 0 instead of a division by zero.
  light->point.invAttenuation = attenuation != 0.0f ? 1.0f / attenuation : 0.0f;
  Placed(light);
}

void baSetSpotLight(_TBLightsource* light, const float position[4], const float focus[4], float attenuation,
                    float coneAngle) {
  light->type = BLIGHTTYPE_SPOT;
  for (int i = 0; i < 4; ++i) light->spot.position[i] = position[i];
  for (int i = 0; i < 3; ++i) light->spot.direction[i] = focus[i] - position[i];
  light->spot.direction[3] = 0.0f;
  Normalise3(light->spot.unitDirection, light->spot.direction);
  light->spot.attenuation = attenuation;
  light->spot.outerCone = coneAngle;
  // coneAngle is the full cone in radians, so half of it is measured from the axis: 1.047 (60
  // degrees) gives about 0.866.
  light->spot.outerConeCos = cosf(coneAngle * 0.5f);
  Placed(light);
}

void baEnableLight(_TBLightsource* light, int newState) {
  if (!light || !light->next) return;
  const bool on = (light->flags & BLIGHTFLAG_ON) != 0;
  // Asking for the current state changes nothing, which keeps the count in step with the list.
  if ((newState != 0) == on) return;
  if (newState) {
    // At the limit the request is dropped without notice and the light stays inactive.
    if (bNoofActiveLights >= bMaxActiveLights) return;
    Unlink(light);
    Append(bActiveLights, light);
    light->flags |= BLIGHTFLAG_ON;
    ++bNoofActiveLights;
  } else {
    --bNoofActiveLights;
    light->flags &= ~BLIGHTFLAG_ON;
    Unlink(light);
    Append(bInactiveLights, light);
  }
  bEnableSpecLight(light, newState);
}

void baSetAmbientLight(int red, int green, int blue) {
  bAmbientLight[0] = red;
  bAmbientLight[1] = green;
  bAmbientLight[2] = blue;
  bSetAmbientSpecLight();
}

void baSetLightColour(_TBLightsource* light, int red, int green, int blue) {
  light->colour[0] = red;
  light->colour[1] = green;
  light->colour[2] = blue;
  // A light without a type cannot be loaded yet; the colour is stored and Placed applies it.
  if (light->type == BLIGHTTYPE_INVALID)
    light->flags |= BLIGHTFLAG_COLOURWAITING;
  else
    bUpdateLightColour(light);
}

void bUpdateAllLights() {
  if (!bActiveLights.next) return;
  // The link is read after the update, so bUpdateLight must not move the light to another list.
  for (_TBLightsource* l = bActiveLights.next; l != &bActiveLights; l = l->next) bUpdateLight(l);
}

int bFindFreeLight() {
  for (int i = 0; i < BMAXACTIVELIGHTS; ++i)
    if (!bActiveLight[i]) return i;
  return -1;
}

void bEnableSpecLight(_TBLightsource* light, int newState) {
  if (newState) {
    const int slot = bFindFreeLight();
    if (slot < 0) return;
    // The slot is recorded before bUpdateLight runs; -1 means that the light holds none.
    light->specInfo.id = slot;
    bActiveLight[slot] = 1;
    ++bLights;
    bUpdateLight(light);
    bUpdateColourChannelStatus();
  } else if (light->specInfo.id >= 0) {
    bActiveLight[light->specInfo.id] = 0;
    light->specInfo.id = -1;
    --bLights;
    bUpdateColourChannelStatus();
  }
}

void bInitSpecLightsource(_TBLightsource* light) {
  light->specInfo.id = -1;
  light->specInfo.colourChannel = BLIGHTCOLOURCHANNEL_DEFAULT;
}

void bUpdateLightColour(_TBLightsource* light) { bSetSpecLightInfo(light); }
