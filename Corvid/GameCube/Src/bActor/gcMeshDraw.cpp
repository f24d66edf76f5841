// Rigid mesh drawing on the console: the node walk, the per-layer and per-pass mesh draw with its
// batch drawers, display-list segments, patches, the matrix conversions to the graphics processor's
// forms, matrix-palette entries and the frames of an actor's animated textures.
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "bActor/actor.h"
#include "bActor/actorShader.h"
#include "bActor/actorStencil.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"

// Draws an actor's node tree. bSetupActorNodeList sets the object matrix per node and calls
// bDrawMesh, which for each visible layer selects the shader mode, chooses a batch drawer, runs it
// over the solid, colour-key and alpha batches and deselects the mode. The drawers bind textures
// per batch and send primitives through the bDrawPrimitiveActorIndexed hook. For display-list
// meshes that hook is bDrawPrimitiveDL, which ignores its arguments and reads bMeshAt and
// bDLSegmentAt, so both must be set first. The rest converts matrices for the graphics processor
// and sets frames on animated textures.
_TBMesh* bMeshAt = nullptr;
int bDLSegmentAt = 0;
TBMeshBatchDrawer bMeshDrawUserCallback = nullptr;
int bGCLightMapTextureFixEnabled = 0;
int bStencilShadowsOn = 0;
int bGlobalActorAlphaScale = 127;

// Indexed by layers * 2 + complex, so the order is fixed; the first pair is equal because wrapping
// means nothing without a texture.
const TBMeshBatchDrawer drawFuncLUT[6] = {
    DrawMeshBatches_NoTextureNotComplex,   DrawMeshBatches_NoTextureNotComplex,
    DrawMeshBatches_Texture1NotComplex,    DrawMeshBatches_Texture1Complex,
    DrawMeshBatches_Texture1and2NotComplex, DrawMeshBatches_Texture1and2Complex,
};

namespace {

// One colour for every index, for display-list meshes that carry no colour array.
alignas(32) const u8 kWhite[4] = {255, 255, 255, 255};

const int kRepeatBoth = 12;

// Flag bit 0 picks 1 over 4 and bit 1 picks 2 over 8: flags 0 give 12, the same as kRepeatBoth,
// flags 1 give 9 and flags 3 give 3.
inline int PrimWrap(const _TBMeshPrim* p) { return ((p->flags & 1) ? 1 : 4) + ((p->flags & 2) ? 2 : 8); }

// Primitives lie end to end in the vertex buffer, so the running vertex carries over from one to
// the next; the display-list hook ignores it and steps its own segment index.
void DrawPrim(const _TBMeshPrim* p, _TBVertexBuffer* vb, int* vertex) {
  bDrawPrimitiveActorIndexed((unsigned)p->primType - 1, vb, *vertex, p->noofVertices);
  *vertex += p->noofVertices;
}

void BindFirst(const _TBMeshBatch& batch, int alphaPass) {
  _TBTexture* t = batch.texture1;
  bdSetTexture(0, t);
  // 255 leaves the blend mode as it is. Outside the alpha pass the texture's mode is not applied
  // at all.
  if (alphaPass && t && t->alphaBlendMode != 255) bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, t->alphaBlendMode, 0);
}

/// Stage 1 passes the previous colour through.
void LightMapPassThrough() {
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

/// Stage 1 modulates the previous colour by its texture at twice its value.
void LightMapModulate() {
  // Previous 0.5 times texel 0.5 times 2 is 0.5 again, so a mid-grey light map leaves the colour
  // unchanged.
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
}

}  // namespace

// --- Batch drawers ------------------------------------------------------------------------------------------

void DrawMeshBatches_NoTextureNotComplex(_TBActorInstance*, int noofBatches, _TBMeshBatch* batch, _TBMeshPrim* prim,
                                         int firstVertex, int, _TBVertexBuffer* vb) {
  bdSetTexture(0, nullptr);
  bdSetTexture(1, nullptr);
  int vertex = firstVertex;
  // prim runs on across batches, so the primitive array must be in batch order with no gaps.
  for (int b = 0; b < noofBatches; ++b)
    for (s32 p = 0; p < batch[b].noofPrims; ++p) DrawPrim(prim++, vb, &vertex);
}

void DrawMeshBatches_Texture1NotComplex(_TBActorInstance*, int noofBatches, _TBMeshBatch* batch, _TBMeshPrim* prim,
                                        int firstVertex, int alphaPass, _TBVertexBuffer* vb) {
  bdSetTexture(1, nullptr);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, kRepeatBoth, 0);
  if (bGCLightMapTextureFixEnabled) LightMapPassThrough();
  int vertex = firstVertex;
  for (int b = 0; b < noofBatches; ++b) {
    BindFirst(batch[b], alphaPass);
    for (s32 p = 0; p < batch[b].noofPrims; ++p) DrawPrim(prim++, vb, &vertex);
  }
}

void DrawMeshBatches_Texture1Complex(_TBActorInstance*, int noofBatches, _TBMeshBatch* batch, _TBMeshPrim* prim,
                                     int firstVertex, int alphaPass, _TBVertexBuffer* vb) {
  bdSetTexture(1, nullptr);
  if (bGCLightMapTextureFixEnabled) LightMapPassThrough();
  int vertex = firstVertex;
  for (int b = 0; b < noofBatches; ++b) {
    BindFirst(batch[b], alphaPass);
    const bool textured = batch[b].texture1;
    const bool repeats = (batch[b].flags & 1) != 0;
    if (textured && repeats) bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, kRepeatBoth, 0);
    for (s32 p = 0; p < batch[b].noofPrims; ++p) {
      if (textured && !repeats) bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, (unsigned)PrimWrap(prim), 0);
      DrawPrim(prim++, vb, &vertex);
    }
  }
}

void DrawMeshBatches_Texture1and2NotComplex(_TBActorInstance*, int noofBatches, _TBMeshBatch* batch, _TBMeshPrim* prim,
                                            int firstVertex, int alphaPass, _TBVertexBuffer* vb) {
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, kRepeatBoth, 0);
  int vertex = firstVertex;
  for (int b = 0; b < noofBatches; ++b) {
    BindFirst(batch[b], alphaPass);
    bdSetTexture(1, batch[b].texture2);
    // Chosen per batch, because a batch without a second texture would otherwise keep the modulate
    // set-up of the one before it.
    if (bGCLightMapTextureFixEnabled) {
      if (batch[b].texture2)
        LightMapModulate();
      else
        LightMapPassThrough();
    }
    for (s32 p = 0; p < batch[b].noofPrims; ++p) DrawPrim(prim++, vb, &vertex);
  }
}

void DrawMeshBatches_Texture1and2Complex(_TBActorInstance*, int noofBatches, _TBMeshBatch* batch, _TBMeshPrim* prim,
                                         int firstVertex, int alphaPass, _TBVertexBuffer* vb) {
  int vertex = firstVertex;
  for (int b = 0; b < noofBatches; ++b) {
    BindFirst(batch[b], alphaPass);
    bdSetTexture(1, batch[b].texture2);
    if (bGCLightMapTextureFixEnabled) {
      if (batch[b].texture2)
        LightMapModulate();
      else
        LightMapPassThrough();
    }
    for (s32 p = 0; p < batch[b].noofPrims; ++p) {
      bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, (unsigned)PrimWrap(prim), 0);
      DrawPrim(prim++, vb, &vertex);
    }
  }
}

void DrawMeshBatches_Async(_TBActorInstance*, int, _TBMeshBatch*, _TBMeshPrim*, int, int, _TBVertexBuffer*) {
  if (bMeshAt && bMeshAt->displayList) GXCallDisplayList(bMeshAt->displayList, bMeshAt->displayListSize);
}

void bDrawPrimitiveDL(unsigned int, _TBVertexBuffer*, int, int) {
  const _TBDLSegment& seg = bMeshAt->displaySegments[bDLSegmentAt];
  GXCallDisplayList(bMeshAt->displayList.get() + seg.offset, seg.size);
  // One call uses up one segment, so the segments must be stored in the order in which the drawers
  // visit the primitives.
  ++bDLSegmentAt;
}

// --- Meshes and nodes -----------------------------------------------------------------------------------------

TBMeshBatchDrawer bChooseMeshBatchDrawer(const _TBMesh* mesh, const _TBActorNodeInstance* node) {
  if (node->actorNode && node->actorNode->type == BACTORNODETYPE_ASYNCMESH) return DrawMeshBatches_Async;
  int layers = 0;
  if (!(mesh->flags & BMESHFLAG_UNTEXTURED)) {
    layers = bRenderState.textureEnable[0] ? 1 : 0;
    if (!(mesh->flags & BMESHFLAG_ONELAYER) && bRenderState.textureEnable[1]) ++layers;
  }
  // A locked wrap mode (a projector holds it) is kept: the per-primitive wrap set-up is pointless.
  const int complex = (mesh->flags & BMESHFLAG_COMPLEX) && !bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP] ? 1 : 0;
  // Two enabled layers on a complex mesh with the wrap mode unlocked give 2 * 2 + 1 = 5, the last
  // entry.
  return drawFuncLUT[layers * 2 + complex];
}

// alpha is a set of bits: 1 draws the solid batches, 2 the colour-key ones and 4 the alpha ones,
// so 3 leaves out only the alpha batches and 7 draws all.
void bDrawMesh(_TBMesh* mesh, _TBActorInstance* in, int alpha, _TBActorNodeInstance* node) {
  if (bStencilShadowsOn) {
    bDrawStencilShadows_Mesh(mesh, in, node);
    return;
  }
  bCalcTotalMatrix();
  const _TBActor* actor = in->actor;
  for (int layer = 0; layer < 3; ++layer) {
    if (node->flags & (BNODEINSTFLAG_HIDELAYER0 << layer)) continue;
    if (in->renderMode[layer] == BACTRENDERMODE_NONE) continue;
    // The select comes first because the mode may change bColourChannels and the texture enables;
    // the vertex description and the choice of drawer below depend on them.
    if (!baShaderSelect(in, layer)) continue;
    bSetupVtxDesc(actor->vertexType, bColourChannels > 1 ? 3 : 2);
    bMeshAt = mesh;
    TBMeshBatchDrawer drawer = bMeshDrawUserCallback;
    if (!drawer) {
      if (mesh->flags & BMESHFLAG_DISPLAYLIST) {
        bDLSegmentAt = 0;
        // Replaces any hook the mode's set-up installed: the recorded segments cannot be scaled or
        // turned into lines.
        bDrawPrimitiveActorIndexed = bDrawPrimitiveDL;
        GXSetArray(GX_VA_POS, mesh->positionData, 12);
        GXSetArray(GX_VA_NRM, mesh->normalData, 3);
        if (mesh->colourData)
          GXSetArray(GX_VA_CLR0, mesh->colourData, 4);
        else
          GXSetArray(GX_VA_CLR0, kWhite, 0);
        GXSetArray(GX_VA_TEX0, mesh->textureCoordData, 8);
        GXInvalidateVtxCache();
      }
      drawer = bChooseMeshBatchDrawer(mesh, node);
    }
    // 127 is the neutral scale. Any other makes solid and colour-key batches translucent too, so
    // they need blending.
    const unsigned blend = bGlobalActorAlphaScale != 127 ? 1 : 0;
    if ((alpha & 1) && mesh->noofSolidBatches) {
      bDLSegmentAt = 0;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, blend, 0);
      drawer(in, mesh->noofSolidBatches, mesh->batches, mesh->primitives, 0, 0, mesh->vertexBuffer);
    }
    if ((alpha & 2) && mesh->noofCKeyBatches) {
      // firstCKeyPrimVert does double duty: it is a segment index for display-list meshes and the
      // first vertex for the others.
      bDLSegmentAt = mesh->firstCKeyPrimVert;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, blend, 0);
      drawer(in, mesh->noofCKeyBatches, mesh->batches + mesh->noofSolidBatches, mesh->primitives + mesh->firstCKeyPrim,
             mesh->firstCKeyPrimVert, 0, mesh->vertexBuffer);
    }
    if ((alpha & 4) && mesh->noofAlphaBatches) {
      bDLSegmentAt = mesh->firstAlphaPrimVert;
      bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
      // Translucent surfaces must not write depth, or they would hide others drawn after them and
      // farther away.
      bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
      drawer(in, mesh->noofAlphaBatches, mesh->batches + mesh->noofSolidBatches + mesh->noofCKeyBatches,
             mesh->primitives + mesh->firstAlphaPrim, mesh->firstAlphaPrimVert, 1, mesh->vertexBuffer);
      bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    }
    baShaderDeselect(in, layer);
  }
  // The hook is global; left on bDrawPrimitiveDL it would send the next vertex-buffer mesh to this
  // mesh's segments. A hook from elsewhere is not touched.
  if (bDrawPrimitiveActorIndexed == bDrawPrimitiveDL) bDrawPrimitiveActorIndexed = bDrawPrimitiveVBIndexed;
}

void bDrawPatchMesh(_TBPatchHeader* header) {
  if (!header) return;
  _TBPatch* patches = (_TBPatch*)(header + 1);
  for (u32 i = 0; i < header->patches; ++i) bdDrawPatch(&patches[i]);
}

// Siblings form a ring, so the walk ends when it is back at rootNode, and children are walked by
// recursion. Returns the number of nodes drawn, and 0 for a null root.
int bSetupActorNodeList(_TBActorNodeInstance* rootNode, _TBActorInstance* in, int alpha) {
  if (!rootNode) return 0;
  int drawn = 0;
  _TBActorNodeInstance* node = rootNode;
  do {
    _TBActorNode* an = node->actorNode;
    if ((node->flags & BNODEINSTFLAG_HIDDEN) != BNODEINSTFLAG_HIDDEN && an) {
      const int type = an->type;
      if (type == BACTORNODETYPE_MESH || type == BACTORNODETYPE_ASYNCMESH || type == BACTORNODETYPE_PATCH ||
          type == BACTORNODETYPE_MESHPATCH) {
        TBMatrix m;
        bmGCMatMultiply44(m, in->objectToWorld, node->nodeToLocalWorld);
        bdSetObjectMatrix(m);
        if (type == BACTORNODETYPE_PATCH || type == BACTORNODETYPE_MESHPATCH) bDrawPatchMesh(an->patchData);
        if (type != BACTORNODETYPE_PATCH) bDrawMesh(&an->mesh.mesh, in, alpha, node);
        ++drawn;
      }
    }
    // Outside the test above: the children of a hidden node are still visited and draw by their
    // own flags.
    if (node->children) drawn += bSetupActorNodeList(node->children, in, alpha);
    node = node->next;
  } while (node != rootNode);
  return drawn;
}

// --- Matrix conversions -----------------------------------------------------------------------------------------

void bMatMultiplyTranspose(float* dest, const float* src1, const float* src2, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += src1[k * 4 + r] * src2[c * 4 + k];
      dest[r * 4 + c] = sum;
    }
}

// The way back from the 3 by 4 form: translation at src[3], src[7] and src[11] goes to dest[12] to
// dest[14], and the last column, which the source lacks, is filled with 0, 0, 0, 1.
void bMatCopyTranspose(float* dest, const float* src) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) dest[c * 4 + r] = src[r * 4 + c];
  dest[3] = dest[7] = dest[11] = 0.0f;
  dest[15] = 1.0f;
}

void bmMatTransposeGCPos(float* dest, const float* src) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) dest[r * 4 + c] = src[c * 4 + r];
}

void bmMatTransposeGCTex(float* dest, const float* src) { bmMatTransposeGCPos(dest, src); }

// Plain inverse of the upper 3 by 3. Because the input is laid out for row vectors, that inverse,
// read as the hardware's column form, is already the inverse transpose that normals need: a scale
// of 2 in x gives 0.5. Returns 0 for a singular matrix and then leaves dest and tex untouched.
int bmMatInverseGCNorm(float* dest, float* tex, const float* in) {
  const float a = in[0], b = in[1], c = in[2];
  const float d = in[4], e = in[5], f = in[6];
  const float g = in[8], h = in[9], i = in[10];
  const float terms[6] = {a * e * i, b * f * g, c * d * h, -c * e * g, -a * f * h, -b * d * i};
  float positive = 0.0f, negative = 0.0f;
  for (float t : terms) (t >= 0.0f ? positive : negative) += t;
  const float det = positive + negative;
  // positive - negative is the sum of the terms' sizes, so the ratio tells how far they cancel,
  // independent of the matrix's scale. The zero test comes first and keeps an all-zero matrix from
  // dividing 0 by 0.
  if (det == 0.0f || fabsf(det / (positive - negative)) < 1e-15f) return 0;
  const float inv = 1.0f / det;
  const float out[9] = {(e * i - f * h) * inv, (c * h - b * i) * inv, (b * f - c * e) * inv,
                        (f * g - d * i) * inv, (a * i - c * g) * inv, (c * d - a * f) * inv,
                        (d * h - e * g) * inv, (b * g - a * h) * inv, (a * e - b * d) * inv};
  memcpy(dest, out, sizeof out);
  if (tex)
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) tex[r * 4 + k] = out[r * 3 + k];
      tex[r * 4 + 3] = 0.0f;
    }
  return 1;
}

float* bSetMatrixPaletteEntry(_TBActorInstance* in, _TBActorNodeInstance* node) {
  if (!in->matrixPalette || !node->actorNode) return nullptr;
  const s32 index = node->actorNode->softBone.matrixPaletteIndex;
  // The loader keeps every soft bone's entry inside the actor's palette.
  if (index < 0 || index >= in->actor->matrixPaletteSize) return nullptr;
  // Entries are 12 floats, 3 rows of 4: index 5 starts at float 60. The bone's inverse reference
  // is applied first, then its current placement.
  float* entry = in->matrixPalette + 12 * index;
  bMatMultiplyTranspose(entry, &node->nodeToLocalWorld[0][0], &node->actorNode->softBone.invBoneReference[0][0], 3);
  return entry;
}

// --- Texture frames ------------------------------------------------------------------------------------------

namespace {

// Walks the sibling ring and recurses as the drawing does, but looks at plain mesh nodes only.
// Textures with a single frame are skipped; the result is 1 if at least one texture was passed to
// set.
template <typename Set>
int FramesOfNodes(_TBActorNode* root, Set set) {
  if (!root) return 0;
  int changed = 0;
  _TBActorNode* node = root;
  do {
    if (node->type == BACTORNODETYPE_MESH) {
      _TBMesh& mesh = node->mesh.mesh;
      for (s32 b = 0; b < mesh.noofBatches; ++b)
        for (_TBTexture* t : {mesh.batches[b].texture1.get(), mesh.batches[b].texture2.get()})
          if (t && t->noofFrames > 1) {
            set(t);
            changed = 1;
          }
    }
    if (node->children) changed |= FramesOfNodes(node->children, set);
    node = node->next;
  } while (node != root);
  return changed;
}

template <typename Set>
int FramesOfSkin(_TBActor* actor, Set set) {
  int changed = 0;
  if (actor->flags & BACTORFLAG_SOFTSKIN)
    for (s32 b = 0; b < actor->softSkin.noofBatches; ++b)
      for (_TBTexture* t : {actor->softSkin.batches[b].texture1.get(), actor->softSkin.batches[b].texture2.get()})
        if (t && t->noofFrames > 1) {
          set(t);
          changed = 1;
        }
  return changed;
}

}  // namespace

int bSetActorTextureFramesNodes(_TBActorNode* node, int frame) {
  return FramesOfNodes(node, [frame](_TBTexture* t) { bdSetTextureFrame(t, frame); });
}

int bSetActorTextureFramesByTimeNodes(_TBActorNode* node, int time) {
  return FramesOfNodes(node, [time](_TBTexture* t) { bdSetTextureFrameByTime(t, time); });
}

// Frames are set on the actor's textures, not on an instance, so instances that draw with them
// change together. The result joins the node walk and the soft skin.
int baSetActorTextureFrames(_TBActor* actor, int frame) {
  if (!actor) return 0;
  const int nodes = bSetActorTextureFramesNodes(actor->rootNode, frame);
  return FramesOfSkin(actor, [frame](_TBTexture* t) { bdSetTextureFrame(t, frame); }) | nodes;
}

int baSetActorTextureFramesByTime(_TBActor* actor, int time) {
  if (!actor) return 0;
  const int nodes = bSetActorTextureFramesByTimeNodes(actor->rootNode, time);
  return FramesOfSkin(actor, [time](_TBTexture* t) { bdSetTextureFrameByTime(t, time); }) | nodes;
}
