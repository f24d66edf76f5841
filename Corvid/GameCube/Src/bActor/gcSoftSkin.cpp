// Soft-skin drawing on the console: the per-draw choice of skinning, the matrix cache and the
// per-primitive matrix loads of graphics-processor skinning, the display-list drawers and the
// vertex-buffer drawer. Processor skinning itself is in gcSoftSkinCPU.cpp.
#include <math.h>
#include <string.h>

#include "bActor/actorSoftSkin.h"
#include "bDisplay/display.h"
#include "bKernel/timer.h"
#include "bMaths/matrix.h"

// When set, skins with more than one bone per vertex may also be skinned by the graphics
// processor. It does not override bForceCPUSkinning or patch data, both of which still choose the
// processor.
int bForceHardSkinning = 0;
// When set, this drawer replaces the table lookup in bDrawSoftSkin for each layer and pass. The
// unbinding of unused textures belongs to the lookup, so it is skipped too and the callback must
// deal with textures itself.
TBSoftSkinBatchDrawer bSoftSkinDrawUserCallback = nullptr;
// Worked out afresh by each bDrawSoftSkin call; non-zero makes FillMatrixCache build real
// environment matrices instead of identity ones.
int bActorInstEnvMatrixCacheFlag = 0;

// Indexed directly by render mode, so the rows must stay in the order of the enum's values.
const _TSoftSkinRenderModeState softSkinRenderModeState[BACTRENDERMODE_NOOF] = {
    {0, 0, 0, 0, 0},  // NONE
    {1, 1, 0, 0, 0},  // NORMAL
    {1, 0, 0, 1, 0},  // CARTOONLIT
    {0, 0, 0, 0, 0},  // ZONLY
    {0, 0, 1, 1, 1},  // OUTLINED
    {0, 0, 1, 1, 1},  // OUTLINED_VERTEXCOLOUR
    {0, 0, 0, 1, 1},  // SHELL
    {1, 1, 0, 1, 0},  // ENVIRONMENT
    {1, 1, 0, 1, 0},  // CUSTOM
    {0, 0, 0, 1, 0},  // SHADOW
    {1, 1, 0, 1, 0},  // OUTLINED_TEXTURE
    {0, 0, 0, 0, 0},  // LINEDRAW
    {0, 0, 0, 1, 0},  // NORMALVECTOR
    {1, 1, 0, 0, 0},  // SOLIDTEXTURE
    {1, 1, 0, 0, 0},  // SOLIDTEXTUREANDVERTEX
    {1, 1, 0, 0, 0},  // NOVERTEXCOLOUR
    {1, 1, 0, 1, 0},  // ALPHAEDGE
};

// The index is the number of textures in use (0 to 2) times 2, plus 1 for complex. One texture on
// a complex skin gives 1 * 2 + 1 = 3, the Texture1Complex drawer. Untextured skins have no complex
// variant, so entries 0 and 1 are the same.
const TBSoftSkinBatchDrawer drawSkinFuncDLIndexedLUT[6] = {
    DrawSoftSkinBatches_DLIndexed_NoTextureNotComplex,    DrawSoftSkinBatches_DLIndexed_NoTextureNotComplex,
    DrawSoftSkinBatches_DLIndexed_Texture1NotComplex,     DrawSoftSkinBatches_DLIndexed_Texture1Complex,
    DrawSoftSkinBatches_DLIndexed_Texture1and2NotComplex, DrawSoftSkinBatches_DLIndexed_Texture1and2Complex,
};
// Same index as the display-list table, but one drawer serves all six cases because it reads the
// texture use from the render-mode row itself.
const TBSoftSkinBatchDrawer drawSkinFuncLUT[6] = {
    DrawSoftSkinBatches_Texture1and2Complex, DrawSoftSkinBatches_Texture1and2Complex,
    DrawSoftSkinBatches_Texture1and2Complex, DrawSoftSkinBatches_Texture1and2Complex,
    DrawSoftSkinBatches_Texture1and2Complex, DrawSoftSkinBatches_Texture1and2Complex,
};

namespace {

// One colour for every index, for display-list skins that carry no colour array.
alignas(32) const u8 kWhite[4] = {255, 255, 255, 255};

// The bind pose of one primitive of a vertex-buffer skin while it is drawn skinned: six floats a
// vertex, as many vertices as one primitive can have.
float actorVertexStore[BDMAX_PRIM_VERTS * 6];

// A skin drawer's pass flag and the segment where its part starts.
int gSegmentAt = 0;

// Packs two independent wrap choices into one render-state value: flag 1 selects 1 instead of 4,
// flag 2 selects 2 instead of 8. Flags 0, 1, 2 and 3 therefore give 12, 9, 6 and 3.
inline int PrimWrap(const _TBSoftSkinPrim* p) { return ((p->flags & 1) ? 1 : 4) + ((p->flags & 2) ? 2 : 8); }

// One palette entry in the form the indexed matrix loads fetch. The members start at bytes 0, 48
// and 84, and those offsets are written as plain numbers wherever the arrays are bound, so a
// change of order or size must be carried there as well.
struct _TBMatrixGCData {
  float vertex[3][4];
  float normal[3][3];
  float texture[3][4];
};
static_assert(sizeof(_TBMatrixGCData) == 132, "a matrix-cache entry is 132 bytes");

// The cache lies in the same block as the palette, right behind it. The palette is given 64 bytes
// an entry here although its entries are read as 12 floats (48 bytes). With 10 entries the cache
// starts at byte 640 and takes another 1320.
_TBMatrixGCData* MatrixCache(_TBActorInstance* in) {
  return (_TBMatrixGCData*)((u8*)in->matrixPalette + 64 * (size_t)in->actor->matrixPaletteSize);
}

/// Every palette entry times object-to-view, in the graphics processor's forms, bound as the matrix
/// arrays the indexed loads read.
void FillMatrixCache(_TBActorInstance* in, int envMatrices) {
  const int n = in->actor->matrixPaletteSize;
  _TBMatrixGCData* cache = MatrixCache(in);
  for (int i = 0; i < n; ++i) {
    TBMatrix entry, product;
    // Palette entries are three rows of four floats with the translation in the fourth column, so
    // each is turned round into a TBMatrix before it can be multiplied.
    bMatCopyTranspose(&entry[0][0], in->matrixPalette + 12 * i);
    bmGCMatMultiply44(product, bViewInfo.totalMatrix, entry);
    bmMatTransposeGCPos(&cache[i].vertex[0][0], &product[0][0]);
    if (envMatrices) {
      bmMatInverseGCNorm(&cache[i].normal[0][0], &cache[i].texture[0][0], &product[0][0]);
    } else {
      bmMatInverseGCNorm(&cache[i].normal[0][0], nullptr, &product[0][0]);
      // skinDLEnvMap is chosen by the skin's own flag, even in draws where envMatrices is 0, so
      // the texture matrix must hold something valid. Identity is stored for that case.
      bmMatTransposeGCTex(&cache[i].texture[0][0], &bIdentityMatrix[0][0]);
    }
  }
  // The graphics processor reads main memory, not the processor's cache, so the new matrices are
  // written out first. Its vertex cache is then invalidated, or indexed loads could still return
  // the matrices of an earlier draw.
  DCStoreRange(cache, (u32)n * 132u);
  GXInvalidateVtxCache();
  // All three arrays step by the whole entry size, so one palette index fetches the matching
  // position, normal and texture matrix.
  GXSetArray(GX_POS_MTX_ARRAY, cache, 132);
  GXSetArray(GX_NRM_MTX_ARRAY, (u8*)cache + 48, 132);
  GXSetArray(GX_TEX_MTX_ARRAY, (u8*)cache + 84, 132);
}

/// The plain object-to-view matrices back in slot 0, made current.
void PlainSlot0() {
  // The per-primitive loads start at slot 0 and overwrite it, so whatever is drawn next with
  // unskinned vertices would otherwise inherit a bone's matrix.
  GXLoadPosMtxImm(bViewInfo.GCTotalMatrix, GX_PNMTX0);
  GXLoadNrmMtxImm(bViewInfo.GCNormalMatrix, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);
}

void CallSegment(const _TBSoftSkin& skin, int segment) {
  const _TBDLSegment& seg = skin.displaySegments[segment];
  GXCallDisplayList(skin.displayList.get() + seg.offset, seg.size);
}

void AlphaBlendFrom(const _TBTexture* t, int isAlphaPass) {
  (void)isAlphaPass;
  // A missing texture or a mode of 255 leaves the blend mode as it stands, so the mode set by an
  // earlier batch stays in force.
  if (t && t->alphaBlendMode != 255) bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, t->alphaBlendMode, 0);
}

/// The walk shared by the display-list drawers: textures bound by bind (per batch and primitive),
/// each drawn primitive's segment called after its matrices were loaded.
template <typename BindBatch, typename BindPrim>
void DrawDLPrims(_TBActorInstance* in, const _TSoftSkinRenderModeState* state, int noofBatches, _TBSoftSkinBatch* batch,
                 _TBSoftSkinPrim* prim, int startVert, BindBatch bindBatch, BindPrim bindPrim) {
  int cpu = 0, needNormal = 0;
  // Must come before the first segment is called: it skins the arrays or restores the bind pose,
  // and binds them. A null loader means the processor has done the skinning and no matrices are
  // loaded per primitive.
  const TBSoftSkinMatrixLoader loader = DLIndexed_PickSkinningFunc(in, state, &cpu, &needNormal);
  const _TBSoftSkin& skin = in->actor->softSkin;
  int segment = gSegmentAt;
  for (int b = 0; b < noofBatches; ++b) {
    bindBatch(batch[b]);
    // Primitive and segment advance together, also for primitives that are skipped, because
    // segments are found by counting and not through a link in the primitive.
    for (s32 p = 0; p < batch[b].noofPrims; ++p, ++prim, ++segment) {
      const int vert = startVert;
      // Moved on before the skip test, so primitives after a skipped one keep their right first
      // vertex.
      startVert += prim->noofVertices;
      if (state->drawingOutline && (prim->flags & 4)) continue;
      bindPrim(batch[b], prim);
      if (loader) loader(in, prim, vert, skin.displayList, 0, needNormal, state->scaling);
      CallSegment(skin, segment);
    }
  }
  DLIndexed_Reset(in, state, cpu);
}

}  // namespace

// --- Draw-sync tokens ---------------------------------------------------------------------------------------

void bWaitSoftSkinDrawSync(_TBActor* actor) {
  // Zero means that no earlier draw of this frame is on record, so there is nothing to wait for.
  if (!actor->drawSync) return;
  // The token is passed once the graphics processor has read it; the bound keeps a token another
  // user of the counter has overtaken from holding the draw for ever.
  for (int tries = 0; tries < 100000 && GXReadDrawSync() < actor->drawSync; ++tries) bkSleep(0, 1);
}

// --- The draw ---------------------------------------------------------------------------------------------

void bDrawSoftSkin(_TBActorInstance* in, int alpha) {
  _TBActor* actor = in->actor;
  _TBSoftSkin& skin = actor->softSkin;
  TBMatrix saved;
  // The draw replaces the global object matrix by the instance's own. The caller's is kept here
  // and put back, with the total matrix recalculated, at the end.
  memcpy(saved, bViewInfo.objectMatrix, sizeof saved);
  bdSetObjectMatrix(in->objectToWorld);
  // FillMatrixCache multiplies by the total matrix, so it must be up to date for this instance
  // before the cache is filled.
  bCalcTotalMatrix();

  // A token is only worth waiting for if it was issued in this frame. One that is not below the
  // next token to be issued cannot come from the present count, so it is dropped too.
  if (actor->lastFrameCount != bFlipCount) actor->drawSync = 0;
  if (actor->drawSync >= bDrawSyncID) actor->drawSync = 0;

  int scaling = 0, environment = 0;
  for (int layer = 0; layer < 3; ++layer) {
    const EBActRenderMode mode = in->renderMode[layer];
    // The cast turns a negative mode into a very large number, so one comparison rejects values on
    // both sides of the table.
    if ((unsigned)mode >= BACTRENDERMODE_NOOF) continue;
    scaling |= softSkinRenderModeState[mode].scaling;
    environment |= mode == BACTRENDERMODE_ENVIRONMENT;
  }
  int forcedHere = 0;
  if (skin.bonesPerVertex == 1 && actor->vertexType == BVERTTYPE_DISPLAYLIST_1BONE_INDEXED && environment) {
    // Set through the global, not a local, because the drawers repeat the skinning test for
    // themselves later and must reach the same answer.
    bForceCPUSkinning = 1;
    forcedHere = 1;
  }
  // The vertex-buffer drawer uses this same test to decide whether to read the matrix cache. The
  // two must agree, since the cache is filled only when this one is false.
  const int cpu = bForceCPUSkinning || skin.patchData || (skin.bonesPerVertex > 1 && !bForceHardSkinning);
  const int palette = actor->matrixPaletteSize;
  if ((cpu || scaling) && in->matrixPalette && palette) {
    // The size is rounded up to whole 32-byte cache lines: 3 entries are 144 bytes and become 160.
    // The store has to come before the locked-cache load, which copies from main memory and would
    // otherwise pick up old matrices.
    DCStoreRange(in->matrixPalette, ((u32)palette * 48u + 31u) & ~31u);
    if (bLockedCache && palette <= BSOFTSKIN_MAX_CPU_PALETTE)
      LCLoadData(bLockedCache, in->matrixPalette, (u32)palette * 48u);
    if (skin.vertExtra && skin.positions > 0) DCStoreRange(skin.vertExtra, (u32)skin.positions * 32u);
  }

  bActorInstEnvMatrixCacheFlag = 0;
  if (!cpu && in->matrixPalette && palette) {
    // An earlier draw in this frame may still be fetching from the cache about to be rewritten, so
    // the graphics processor has to get past it first.
    bWaitSoftSkinDrawSync(actor);
    // Environment matrices are built only when the environment mode is the sole layer. With any
    // other layer in use the flag stays 0 and the cache gets identity texture matrices.
    if (in->renderMode[0] == BACTRENDERMODE_ENVIRONMENT && in->renderMode[1] == BACTRENDERMODE_NONE &&
        in->renderMode[2] == BACTRENDERMODE_NONE)
      bActorInstEnvMatrixCacheFlag = skin.flags & BSOFTSKINFLAG_ENVMAP;
    FillMatrixCache(in, bActorInstEnvMatrixCacheFlag);
  }

  // Cleared once per draw and not between layers, so what one layer's skinning records here still
  // holds for the next layer.
  skin.flags &= (u16) ~(BSOFTSKINFLAG_POSDONE | BSOFTSKINFLAG_NRMDONE | BSOFTSKINFLAG_PUSHEDOUT);
  const int displayList = (skin.flags & BSOFTSKINFLAG_DISPLAYLIST) != 0;
  for (int layer = 0; layer < 3; ++layer) {
    const EBActRenderMode mode = in->renderMode[layer];
    if (mode == BACTRENDERMODE_NONE || (unsigned)mode >= BACTRENDERMODE_NOOF) continue;
    // A refused layer draws nothing, issues no token and is not deselected.
    if (!baShaderSelect(in, layer)) continue;
    bSetupVtxDesc(actor->vertexType, bColourChannels > 1 ? 3 : 2);
    const _TSoftSkinRenderModeState* row = &softSkinRenderModeState[mode];
    TBSoftSkinBatchDrawer drawer = bSoftSkinDrawUserCallback;
    if (!drawer) {
      const int tex1 = !(actor->flags & BACTORFLAG_SKINUNTEXTURED) && bRenderState.textureEnable[0] && row->usingTextures1;
      // The second texture depends on the first, so the sum in the table index can only mean none,
      // the first alone, or both.
      const int tex2 = tex1 && !(actor->flags & BACTORFLAG_SKINONELAYER) && bRenderState.textureEnable[1] &&
                       row->usingTextures2;
      if (!tex1) bdSetTexture(0, nullptr);
      if (!tex2) bdSetTexture(1, nullptr);
      // The complex drawers differ by setting the wrap mode per primitive. With that state locked
      // they could not do so, and the simpler ones are used.
      const int complex =
          (actor->flags & BACTORFLAG_SKINCOMPLEX) && !bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP] ? 1 : 0;
      const int entry = (tex1 + tex2) * 2 + complex;
      drawer = displayList ? drawSkinFuncDLIndexedLUT[entry] : drawSkinFuncLUT[entry];
    }
    // At a global alpha scale of 127 the solid and colour-key passes are drawn unblended; any
    // other value turns blending on for them.
    const unsigned blend = bGlobalActorAlphaScale != 127 ? 1 : 0;
    if ((alpha & 1) && skin.noofSolidBatches) {
      gSegmentAt = 0;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, blend, 0);
      drawer(in, row, skin.noofSolidBatches, skin.batches, skin.primitives, 0, 0, skin.vertexBuffer);
    }
    if ((alpha & 2) && skin.noofCKeyBatches) {
      gSegmentAt = skin.firstCKeyPrimVert;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, blend, 0);
      drawer(in, row, skin.noofCKeyBatches, skin.batches + skin.noofSolidBatches, skin.primitives + skin.firstCKeyPrim,
             skin.firstCKeyPrimVert, 0, skin.vertexBuffer);
    }
    if ((alpha & 4) && skin.noofAlphaBatches) {
      gSegmentAt = skin.firstAlphaPrimVert;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
      // Translucent surfaces are tested against depth but do not write it, so they don't hide what
      // is drawn behind them later. Writing is switched on again straight after the pass.
      bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
      // Batches are stored solid first, then colour-key, then alpha. With 3 solid and 2 colour-key
      // batches the alpha ones start at index 5.
      drawer(in, row, skin.noofAlphaBatches, skin.batches + skin.noofSolidBatches + skin.noofCKeyBatches,
             skin.primitives + skin.firstAlphaPrim, skin.firstAlphaPrimVert, 1, skin.vertexBuffer);
      bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    }
    actor->lastFrameCount = bFlipCount;
    actor->drawSync = bDrawSyncID;
    // The token is queued behind this layer's drawing commands, so reading it back shows that they
    // have been reached. The counter moves on afterwards, which gives each layer a higher token
    // than the one before.
    GXSetDrawSync(bDrawSyncID);
    ++bDrawSyncID;
    baShaderDeselect(in, layer);
  }
  if (forcedHere) bForceCPUSkinning = 0;
  GXSetCurrentMtx(GX_PNMTX0);
  bdSetObjectMatrix(saved);
  bCalcTotalMatrix();
}

// --- Choice of skinning ---------------------------------------------------------------------------------

TBSoftSkinMatrixLoader DLIndexed_PickSkinningFunc(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                  int* cpu, int* needNormal) {
  _TBSoftSkin& skin = in->actor->softSkin;
  // The lighting state alone is not enough; with no lights present, normals are not asked for on
  // its account.
  const int lit = bRenderState.renderState[BDRENDERSTATE_LIGHTING][0] && bLights > 0;
  *needNormal = state->needNormal || lit || state->scaling;
  TBSoftSkinMatrixLoader loader = nullptr;
  // Scaling forces the processor path because the matrix loaders ignore their scaling argument;
  // only the processor routines are handed it to act on.
  if (bForceCPUSkinning || skin.patchData || (skin.bonesPerVertex > 1 && !bForceHardSkinning) || state->scaling) {
    if (skin.bonesPerVertex == 1)
      skinDLIndexed1CPU(in, *needNormal, state->scaling);
    else if (skin.bonesPerVertex == 2)
      skinDLIndexed2CPU(in, *needNormal, state->scaling);
    else
      skinDLIndexed3CPU(in, *needNormal, state->scaling);
    // Whatever the bone count, the arrays now hold skinned data that the next graphics-processor
    // draw must replace by the bind pose.
    skin.flags |= BSOFTSKINFLAG_CPUSKINNED;
    *cpu = 1;
  } else {
    loader = (skin.flags & BSOFTSKINFLAG_ENVMAP) ? skinDLEnvMap : skinDLIndexed;
    *cpu = 0;
    // The arrays still hold a pose from an earlier processor-skinned draw. Applying bone matrices
    // on top would transform the vertices twice, so the bind pose is copied back first.
    if (skin.flags & BSOFTSKINFLAG_CPUSKINNED) DLCopyIndexedVerts(in);
  }
  // Bound on every pick, after the skinning or copying above has finished with the arrays. Strides
  // are in bytes: 12 is three floats, while a normal takes only 3 bytes.
  GXSetArray(GX_VA_POS, skin.positionData, 12);
  GXSetArray(GX_VA_NRM, skin.normalData, 3);
  if (skin.colourData)
    GXSetArray(GX_VA_CLR0, skin.colourData, 4);
  else
    GXSetArray(GX_VA_CLR0, kWhite, 0);
  GXSetArray(GX_VA_TEX0, skin.textureCoordData, 8);
  return loader;
}

void DLIndexed_Reset(_TBActorInstance* in, const _TSoftSkinRenderModeState*, int cpu) {
  // Processor skinning loaded no bone matrices, so slot 0 is intact. The CPUSKINNED flag must also
  // survive, as it tells the next graphics-processor draw to restore the bind pose.
  if (cpu) return;
  PlainSlot0();
  in->actor->softSkin.flags &= (u16)~BSOFTSKINFLAG_CPUSKINNED;
}

void skinDLIndexed(_TBActorInstance*, _TBSoftSkinPrim* prim, int, u8*, int, int, int) {
  // Each matrix fills three rows of matrix memory, so the primitive's matrix k goes to address 3 *
  // k: the third one (k = 2) goes to 6. The slot bytes in the vertices use the same numbering.
  for (int k = 0; k < prim->noofMatrices && k < BSOFTSKIN_MAX_PRIM_MATRICES; ++k) {
    GXLoadPosMtxIndx(prim->matrixIndices[k], (u32)(3 * k));
    GXLoadNrmMtxIndx3x3(prim->matrixIndices[k], (u32)(3 * k));
  }
}

// As skinDLIndexed, with a texture matrix added for each bone so that generated coordinates follow
// it. It relies on the texture matrices that FillMatrixCache stores in either case.
void skinDLEnvMap(_TBActorInstance*, _TBSoftSkinPrim* prim, int, u8*, int, int, int) {
  for (int k = 0; k < prim->noofMatrices && k < BSOFTSKIN_MAX_PRIM_MATRICES; ++k) {
    GXLoadPosMtxIndx(prim->matrixIndices[k], (u32)(3 * k));
    GXLoadNrmMtxIndx3x3(prim->matrixIndices[k], (u32)(3 * k));
    GXLoadTexMtxIndx(prim->matrixIndices[k], (u32)(GX_TEXMTX0 + 3 * k), GX_MTX3x4);
  }
}

// --- Display-list drawers ---------------------------------------------------------------------------------

void DrawSoftSkinBatches_DLIndexed_NoTextureNotComplex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                       int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim,
                                                       int startVert, int, _TBVertexBuffer*) {
  bdSetTexture(0, nullptr);
  bdSetTexture(1, nullptr);
  DrawDLPrims(in, state, noofBatches, batch, prim, startVert, [](const _TBSoftSkinBatch&) {},
              [](const _TBSoftSkinBatch&, const _TBSoftSkinPrim*) {});
}

void DrawSoftSkinBatches_DLIndexed_Texture1NotComplex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                      int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim,
                                                      int startVert, int isAlphaPass, _TBVertexBuffer*) {
  bdSetTexture(1, nullptr);
  // With one texture common to the whole skin it is bound once from the first batch, and the
  // per-primitive binding is left out. The batch count is tested because batch[0] is read.
  const bool shared = (in->actor->flags & BACTORFLAG_SKINSHAREDTEX1) && !state->drawingOutline && noofBatches > 0;
  if (shared) {
    bdSetTexture(0, batch[0].texture1);
    AlphaBlendFrom(batch[0].texture1, isAlphaPass);
  }
  DrawDLPrims(
      in, state, noofBatches, batch, prim, startVert,
      [&](const _TBSoftSkinBatch& b) {
        if (!shared) AlphaBlendFrom(b.texture1, isAlphaPass);
      },
      [&](const _TBSoftSkinBatch& b, const _TBSoftSkinPrim*) {
        if (!shared) bdSetTexture(0, b.texture1);
      });
}

void DrawSoftSkinBatches_DLIndexed_Texture1Complex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                   int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim,
                                                   int startVert, int isAlphaPass, _TBVertexBuffer*) {
  bdSetTexture(1, nullptr);
  DrawDLPrims(
      in, state, noofBatches, batch, prim, startVert,
      [&](const _TBSoftSkinBatch& b) { AlphaBlendFrom(b.texture1, isAlphaPass); },
      [&](const _TBSoftSkinBatch& b, const _TBSoftSkinPrim* p) {
        bdSetTexture(0, b.texture1);
        // Tested again for each primitive, so a locked wrap mode is left alone even if this drawer
        // was reached without the table lookup.
        if (!bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP])
          bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, (unsigned)PrimWrap(p), 0);
      });
}

void DrawSoftSkinBatches_DLIndexed_Texture1and2NotComplex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                          int noofBatches, _TBSoftSkinBatch* batch,
                                                          _TBSoftSkinPrim* prim, int startVert, int isAlphaPass,
                                                          _TBVertexBuffer*) {
  const u32 both = BACTORFLAG_SKINSHAREDTEX1 | BACTORFLAG_SKINSHAREDTEX2;
  // Both textures must be shared to take the short way. If only one is, both are bound per
  // primitive as usual.
  const bool shared = (in->actor->flags & both) == both && !state->drawingOutline && noofBatches > 0;
  if (shared) {
    bdSetTexture(0, batch[0].texture1);
    bdSetTexture(1, batch[0].texture2);
    AlphaBlendFrom(batch[0].texture1, isAlphaPass);
  }
  DrawDLPrims(
      in, state, noofBatches, batch, prim, startVert,
      [&](const _TBSoftSkinBatch& b) {
        if (!shared) AlphaBlendFrom(b.texture1, isAlphaPass);
      },
      [&](const _TBSoftSkinBatch& b, const _TBSoftSkinPrim*) {
        if (shared) return;
        bdSetTexture(0, b.texture1);
        bdSetTexture(1, b.texture2);
      });
}

void DrawSoftSkinBatches_DLIndexed_Texture1and2Complex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                                       int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim,
                                                       int startVert, int isAlphaPass, _TBVertexBuffer*) {
  DrawDLPrims(
      in, state, noofBatches, batch, prim, startVert,
      [&](const _TBSoftSkinBatch& b) { AlphaBlendFrom(b.texture1, isAlphaPass); },
      [&](const _TBSoftSkinBatch& b, const _TBSoftSkinPrim* p) {
        bdSetTexture(0, b.texture1);
        bdSetTexture(1, b.texture2);
        if (!bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP])
          bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, (unsigned)PrimWrap(p), 0);
      });
}

// --- Vertex-buffer drawer -------------------------------------------------------------------------------

namespace {

/// Processor skinning of one blended vertex in place: its slot bytes name entries of the
/// primitive's matrices; a slot past them takes the first.
void SkinBlendedVertex(_TBBlendedPrimVertex* v, const _TBSoftSkinPrim* prim, const float* palette, int bones,
                       int paletteSize, int needNormal) {
  float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  const float src[3] = {v->x, v->y, v->z}, nsrc[3] = {v->xn, v->yn, v->zn};
  for (int b = 0; b < bones; ++b) {
    // A single bone counts in full and the stored weight is not read. With two bones that shift x
    // by 2 and by 6, weights of 0.75 and 0.25 take x = 1 to 0.75 * 3 + 0.25 * 7 = 4.
    const float w = bones == 1 ? 1.0f : v->weight[b];
    // Slot bytes are matrix-memory addresses, three to a matrix, so a byte of 6 means the
    // primitive's third matrix.
    int k = v->mtx.matrixIndex[b] / 3;
    if (k >= prim->noofMatrices) k = 0;
    // An index beyond the palette falls back to entry 0, which keeps the read inside the palette.
    const int entry = prim->matrixIndices[k] < paletteSize ? prim->matrixIndices[k] : 0;
    const float* m = palette + 12 * entry;
    for (int r = 0; r < 3; ++r) {
      p[r] += w * (m[4 * r] * src[0] + m[4 * r + 1] * src[1] + m[4 * r + 2] * src[2] + m[4 * r + 3]);
      n[r] += w * (m[4 * r] * nsrc[0] + m[4 * r + 1] * nsrc[1] + m[4 * r + 2] * nsrc[2]);
    }
  }
  // A weighted sum of unit normals pointing different ways comes out shorter than one, so blended
  // normals are scaled back to unit length. A sum of zero is left alone to avoid dividing by zero.
  if (needNormal && bones > 1) {
    const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (len2 > 0.0f) {
      const float inv = 1.0f / sqrtf(len2);
      n[0] *= inv, n[1] *= inv, n[2] *= inv;
    }
  }
  v->x = p[0], v->y = p[1], v->z = p[2];
  if (needNormal) v->xn = n[0], v->yn = n[1], v->zn = n[2];
  // The vertex is now in object space, so it must be drawn with the plain matrix in slot 0 and not
  // with a bone's. The caller restores this byte after the draw.
  v->mtx.matrixIndex[0] = 0;
}

}  // namespace

void DrawSoftSkinBatches_Texture1and2Complex(_TBActorInstance* in, const _TSoftSkinRenderModeState* state,
                                             int noofBatches, _TBSoftSkinBatch* batch, _TBSoftSkinPrim* prim,
                                             int startVert, int, _TBVertexBuffer* vb) {
  if (!vb || !in->matrixPalette) return;
  _TBActor* actor = in->actor;
  _TBSoftSkin& skin = actor->softSkin;
  const int texturing = state->usingTextures1 || state->usingTextures2;
  const int needNormal = state->needNormal ||
                         (bRenderState.renderState[BDRENDERSTATE_LIGHTING][0] && bLights > 0) ||
                         bRenderState.environmentMapActive;
  const int cpu = bForceCPUSkinning || skin.patchData || (skin.bonesPerVertex > 1 && !bForceHardSkinning);
  // Limits the count to the range 1 to 3: a stored 0 is treated as 1 and a stored 4 as 3.
  const int bones = skin.bonesPerVertex < 1 ? 1 : skin.bonesPerVertex > 3 ? 3 : skin.bonesPerVertex;
  // The patches follow directly behind the patch-data header in the same block.
  _TBPatch* patches = skin.patchData ? (_TBPatch*)(skin.patchData.get() + 1) : nullptr;
  const u32 noofPatches = skin.patchData ? skin.patchData->patches : 0;
  u32 patchAt = 0;
  // Only positions and normals are bound, since skinDLIndexed, the loader used below, fetches no
  // texture matrices.
  if (!cpu) GXSetArray(GX_POS_MTX_ARRAY, MatrixCache(in), 132), GXSetArray(GX_NRM_MTX_ARRAY, (u8*)MatrixCache(in) + 48, 132);
  for (int b = 0; b < noofBatches; ++b) {
    if (state->usingTextures1 && batch[b].texture1) AlphaBlendFrom(batch[b].texture1, 1);
    for (s32 p = 0; p < batch[b].noofPrims; ++p, ++prim) {
      const int first = startVert, count = prim->noofVertices;
      startVert += count;
      // A patch primitive owns the next patch of the block, counted from 0 in this call, drawn or not.
      const bool patch = prim->primType == BSOFTSKINPRIM_PATCH;
      const u32 patchOf = patch ? patchAt++ : 0;
      if (state->drawingOutline && (prim->flags & 4)) continue;
      // A primitive reaching outside the vertex buffer is left out. Its vertices were already
      // counted, so later primitives keep their places.
      if (first < 0 || first + count > vb->noofVertices) continue;
      if (texturing && !bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP])
        bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, (unsigned)PrimWrap(prim), 0);
      if (state->usingTextures1) bdSetTexture(0, batch[b].texture1);
      if (state->usingTextures2) bdSetTexture(1, batch[b].texture2);
      // A patch is marked to be tessellated afresh from its control mesh.
      auto drawPrim = [&] {
        if (!patch) {
          // Stored primitive types are one higher than the numbers this call takes.
          bDrawPrimitiveActor((unsigned)(prim->primType - 1), vb, first, count);
        } else if (patchOf < noofPatches) {
          patches[patchOf].flags |= BPATCHFLAG_RETESSELLATE;
          bdDrawPatch(&patches[patchOf]);
        }
      };
      if (!cpu) {
        skinDLIndexed(in, prim, first, nullptr, 0, needNormal, 0);
        drawPrim();
        continue;
      }
      _TBBlendedPrimVertex* verts = (_TBBlendedPrimVertex*)((u8*)vb->verts + (size_t)first * (size_t)vb->vertexSize);
      auto at = [&](int i) { return (_TBBlendedPrimVertex*)((u8*)verts + (size_t)i * (size_t)vb->vertexSize); };
      for (int i = 0; i < count; ++i) {
        float* store = actorVertexStore + 6 * i;
        // Skinning overwrites the vertex in place, so its position and normal are saved first.
        store[0] = at(i)->x, store[1] = at(i)->y, store[2] = at(i)->z;
        store[3] = at(i)->xn, store[4] = at(i)->yn, store[5] = at(i)->zn;
        SkinBlendedVertex(at(i), prim, in->matrixPalette, bones, actor->matrixPaletteSize, needNormal);
      }
      // The skinned vertices may still be only in the processor's cache. They are written to
      // memory before the draw so that the graphics processor sees them.
      DCStoreRange(verts, (u32)count * (u32)vb->vertexSize);
      drawPrim();
      for (int i = 0; i < count; ++i) {
        const float* store = actorVertexStore + 6 * i;
        // The bind pose goes back after each primitive, so that the next layer or frame skins from
        // the original vertices and not from an already skinned pose.
        at(i)->x = store[0], at(i)->y = store[1], at(i)->z = store[2];
        at(i)->xn = store[3], at(i)->yn = store[4], at(i)->zn = store[5];
        // Skinning uses at most three slot bytes, which leaves the fourth to hold a copy of the
        // first. That copy undoes the zero written by SkinBlendedVertex.
        at(i)->mtx.matrixIndex[0] = at(i)->mtx.matrixIndex[3];
      }
    }
  }
  if (!cpu) PlainSlot0();
}
