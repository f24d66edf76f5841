// The least of the actor library's parts that are not built yet: the lights (active and inactive lists
// with the library's limit of active lights, the ambient colour), the start-up of lights, sets, cameras
// and extras, the shader selector's select and deselect, morph-target lists, soft-skin drawing and the
// stencil-shadow mesh form. Each part's own module replaces its stand-ins here.
#pragma once
#include "bActor/actor.h"
#include "bMaths/mathsTypes.h"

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

// --- Module parts not built yet ---
int bInitLights();
void bShutdownLights();
int bInitSet();
void bShutdownSet();
int bInitCamera();
void bShutdownCamera();
int bInitExtras();
void bShutdownExtras();
/// The stencil-shadow colour (r, g, b).
extern int bStencilShadowColour[3];

/// Readies the graphics processor for the instance's render mode of layer pass; 0 skips the layer.
/// The stand-in selects the normal mode's plain set-up: vertex colour times texture.
int baShaderSelect(_TBActorInstance* instance, int pass);
void baShaderDeselect(_TBActorInstance* instance, int pass);
/// Blends the node's morph targets into its vertices (the stand-in does nothing).
void baSetMorphTargetList(_TBActorInstance* instance, _TBActorNodeInstance* node, int count, unsigned char* targets,
                          float* weights, int options);
/// Draws a soft-skinned instance (the stand-in draws nothing).
void bDrawSoftSkin(_TBActorInstance* instance, int alpha);
/// The stencil-shadow form of a mesh (the stand-in draws nothing).
void bDrawStencilShadows_Mesh(_TBMesh* mesh, _TBActorInstance* instance, _TBActorNodeInstance* node);
/// The stencil-shadow pass brackets (the stand-ins count them).
void bBeginStencilShadow();
void bEndStencilShadow(int alpha);
extern int bStencilShadowBegins;
extern int bStencilShadowEnds;
