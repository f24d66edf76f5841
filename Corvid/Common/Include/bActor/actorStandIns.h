// The least of the actor library that the upper layer's transforms and lighting contexts need before
// the library itself is built: node instances with their look-up by name CRC, an actor instance that
// holds its node tree, and the library's lights (active and inactive lists with the library's limit of
// active lights, the ambient colour). The actor library's own headers replace this one.
#pragma once
#include "bMaths/mathsTypes.h"

// --- Nodes ---
/// One node of an instance's node tree: siblings in a ring, children below.
struct _TBActorNodeInstance {
  TBMatrix nodeToLocalWorld;  // the node's matrix in the actor's space after the last animation update
  unsigned int crc;           // name CRC
  _TBActorNodeInstance* parent;
  _TBActorNodeInstance* children;  // first child, or NULL
  _TBActorNodeInstance* next;      // sibling ring
  _TBActorNodeInstance* prev;
};

struct _TBActorInstance {
  _TBActorNodeInstance* rootNodeInstance;
};

/// The node whose name CRC is crc, searched depth first from root (its siblings in their ring, each
/// node's children below it); NULL when there is none or root is NULL.
_TBActorNodeInstance* baFindNodeByCRC(_TBActorNodeInstance* root, unsigned int crc);

// --- Lights ---
/// The most lights the library keeps switched on at once; a light asked to be on beyond it stays off.
#define BMAXACTIVELIGHTS 8

/// Light flags of baCreateLight.
#define BLIGHTFLAG_SPECULAR 0x4
#define BLIGHTFLAG_ALLOCATED 0x80000000u  // the library allocated the record and frees it

struct _TBLightsource {
  int type;
  _TBLightsource* next;  // the library's list links: NULL until the record is a library light
  _TBLightsource* prev;
  float specularIntensity;
  unsigned int flags;
  int active;            // 1 while in the library's active list
  float colour[4];       // r, g, b on the 0 to 127 scale
  float position[4];
  float direction[4];
  float range;
};

/// Makes the record (a new one when NULL) an inactive library light: flags stored, type 0, colour
/// (127, 127, 127), specular intensity 0.5. Returns it, NULL when the allocation fails.
_TBLightsource* baCreateLight(_TBLightsource* light, unsigned int flags);
/// Switches the light off and unlinks it; frees the record only when the library allocated it.
void baDeleteLight(_TBLightsource* light);
/// Moves the light to the active or the inactive list; asking for what is so does nothing. Beyond
/// BMAXACTIVELIGHTS a light asked to be on stays off.
void baEnableLight(_TBLightsource* light, int enable);
/// Sets the global ambient light colour (0 to 127 scale).
void baSetAmbientLight(int r, int g, int b);

/// The library's light state, read by tests and by the draws that light.
struct _TBLightState {
  int noofActiveLights;
  int noofInactiveLights;
  int ambient[3];
  int ambientSets;  // how many times baSetAmbientLight ran
};
extern _TBLightState bLightState;
/// Forgets every light (the lists are emptied without touching the records) and resets the ambient.
void bResetLightStandIn();
