// The least of the actor library's parts that are not built yet: the start-up of sets, cameras and
// extras, the shader selector's select and deselect, soft-skin drawing and the
// stencil-shadow mesh form. Each part's own module replaces its stand-ins here.
#pragma once
#include "bActor/actor.h"
#include "bActor/actorLight.h"
#include "bActor/actorMorph.h"
#include "bMaths/mathsTypes.h"

// --- Module parts not built yet ---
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
/// Draws a soft-skinned instance (the stand-in draws nothing).
void bDrawSoftSkin(_TBActorInstance* instance, int alpha);
/// The stencil-shadow form of a mesh (the stand-in draws nothing).
void bDrawStencilShadows_Mesh(_TBMesh* mesh, _TBActorInstance* instance, _TBActorNodeInstance* node);
/// The stencil-shadow pass brackets (the stand-ins count them).
void bBeginStencilShadow();
void bEndStencilShadow(int alpha);
extern int bStencilShadowBegins;
extern int bStencilShadowEnds;
