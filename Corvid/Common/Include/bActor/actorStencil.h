// Stencil shadows: pixels inside actor shadow volumes are darkened. The graphics processor has no
// stencil buffer, so the destination alpha of the frame buffer counts the volume faces: 127 outside
// every volume, 4 more for each volume a pixel lies in.
#pragma once
#include "bActor/actorInstance.h"
#include "sdk/gx.h"

/// Depth-fail counting (1, the default) or depth-pass counting (0).
extern int bUseZFailShadowVolumes;
/// The shadow colour (default black).
extern GXColor bStencilShadowGxCol;

/// Starts a shadow pass: destination alpha to 127, then alpha-only writes without depth writes,
/// lighting or texture until the end pass.
void bBeginStencilShadow();
/// Draws one mesh as a shadow volume that counts into destination alpha.
void bDrawStencilShadows_Mesh(_TBMesh* mesh, _TBActorInstance* actorInstance, _TBActorNodeInstance* nodeInstance);
/// Darkens the pixels inside a volume toward the shadow colour by alpha / 255 (alpha 0 to 128, the
/// most the mask holds) and restores every state the pass changed.
void bEndStencilShadow(int alpha);
