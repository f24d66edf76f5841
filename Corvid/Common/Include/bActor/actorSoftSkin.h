// Soft-skin drawing: the skin follows up to three bones per vertex. The graphics processor skins it
// (ten palette matrices per primitive, one per vertex) when the skin has one bone per vertex and the
// render mode needs no push-out along the normals; otherwise the processor blends the bone
// transforms into the arrays the display list reads (processor skinning), once per draw for all the
// layers. The arrays are shared by every instance of the actor, so every rewrite waits for the
// draw-sync token of the actor's last draw.
#pragma once
#include "bActor/actorShader.h"

/// What a render mode needs of the skinned draw, one row per EBActRenderMode.
struct _TSoftSkinRenderModeState {
  s32 usingTextures1, usingTextures2, drawingOutline, needNormal, scaling;
};
extern const _TSoftSkinRenderModeState softSkinRenderModeState[BACTRENDERMODE_NOOF];

// Run-time flags of the skin.
#define BSOFTSKINFLAG_CPUSKINNED 0x20  // the arrays hold processor-skinned data
#define BSOFTSKINFLAG_POSDONE 0x40     // positions skinned in this draw
#define BSOFTSKINFLAG_NRMDONE 0x80     // normals skinned in this draw
#define BSOFTSKINFLAG_PUSHEDOUT 0x100  // the positions are pushed out along the normals

typedef void (*TBSoftSkinBatchDrawer)(_TBActorInstance* actorInstance, const _TSoftSkinRenderModeState* state,
                                      int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim, int startVert,
                                      int isAlphaPass, _TBVertexBuffer* vertexBuffer);
typedef void (*TBSoftSkinMatrixLoader)(_TBActorInstance* actorInstance, _TBSoftSkinPrim* prim, int startVert,
                                       u8* DLVerts, int DLVertSize, int needNormal, int scale);

/// Allows the graphics processor to skin skins of more than one bone per vertex (first bone only).
extern int bForceHardSkinning;
/// An application's batch drawer in place of the built-in choice; NULL by default.
extern TBSoftSkinBatchDrawer bSoftSkinDrawUserCallback;
/// Set while the matrix cache holds environment-map texture matrices for the instance drawn.
extern int bActorInstEnvMatrixCacheFlag;
extern const TBSoftSkinBatchDrawer drawSkinFuncDLIndexedLUT[6];
extern const TBSoftSkinBatchDrawer drawSkinFuncLUT[6];

/// Draws the instance's skin for the pass mask alpha (1 solid, 2 colour-key, 4 alpha).
void bDrawSoftSkin(_TBActorInstance* actorInstance, int alpha);

/// Chooses the skinning of one display-list draw, skins on the processor when chosen and binds the
/// vertex arrays; *cpu is 1 for processor skinning; the per-primitive matrix loader, or NULL.
TBSoftSkinMatrixLoader DLIndexed_PickSkinningFunc(_TBActorInstance* actorInstance, const _TSoftSkinRenderModeState* state,
                                                  int* cpu, int* needNormal);
/// After a graphics-processor draw: the plain object matrices back in slot 0.
void DLIndexed_Reset(_TBActorInstance* actorInstance, const _TSoftSkinRenderModeState* state, int cpu);
void skinDLIndexed(_TBActorInstance*, _TBSoftSkinPrim*, int, u8*, int, int, int);
void skinDLEnvMap(_TBActorInstance*, _TBSoftSkinPrim*, int, u8*, int, int, int);
/// Processor skinning of a display-list skin of 1, 2 or 3 bones per vertex; scale non-zero pushes
/// the positions out along the normals by bShaderScale.
void skinDLIndexed1CPU(_TBActorInstance* actorInstance, int needNormal, int scale);
void skinDLIndexed2CPU(_TBActorInstance* actorInstance, int needNormal, int scale);
void skinDLIndexed3CPU(_TBActorInstance* actorInstance, int needNormal, int scale);
void skinDLIndexed1CPUVerts(_TBActorInstance*);
void skinDLIndexed2CPUVerts(_TBActorInstance*);
void skinDLIndexed3CPUVerts(_TBActorInstance*);
void skinDLIndexed1CPUNormals(_TBActorInstance*);
void skinDLIndexed2CPUNormals(_TBActorInstance*);
void skinDLIndexed3CPUNormals(_TBActorInstance*);
/// The bind pose back into the skin's position and normal arrays.
void DLCopyIndexedVerts(_TBActorInstance* actorInstance);
/// Waits until the graphics processor has passed the actor's last draw.
void bWaitSoftSkinDrawSync(_TBActor* actor);
/// The palette processor skinning reads: the locked-cache copy, or the instance's own when it does
/// not fit there.
const float* bSoftSkinCPUPalette(_TBActorInstance* actorInstance);

void DrawSoftSkinBatches_DLIndexed_NoTextureNotComplex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                                       _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int, _TBVertexBuffer*);
void DrawSoftSkinBatches_DLIndexed_Texture1NotComplex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                                      _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int, _TBVertexBuffer*);
void DrawSoftSkinBatches_DLIndexed_Texture1Complex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                                   _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int, _TBVertexBuffer*);
void DrawSoftSkinBatches_DLIndexed_Texture1and2NotComplex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                                          _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int,
                                                          _TBVertexBuffer*);
void DrawSoftSkinBatches_DLIndexed_Texture1and2Complex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                                       _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int, _TBVertexBuffer*);
void DrawSoftSkinBatches_Texture1and2Complex(_TBActorInstance*, const _TSoftSkinRenderModeState*, int,
                                             _TBSoftSkinBatch*, _TBSoftSkinPrim*, int, int, _TBVertexBuffer*);
