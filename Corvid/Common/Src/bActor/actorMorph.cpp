// Morph targets: the target list, the mesh-node and soft-skin owners, and the blends into each
// destination form. The loader has checked that every destination index lies in its arrays and that
// the stored weight keys name blocks the header has; the lists the game passes are checked here.
#include <math.h>
#include <string.h>

#include "bActor/actorMorph.h"
#include "sdk/gx.h"
#include "sdk/os.h"

namespace {

// Turns a list of morph target numbers and weights into vertex data: the base form plus weighted
// offsets, written over the mesh's or soft skin's own vertices. baSetMorphTargetList trims the
// list, then goes either node by node through BlendMeshNode or to BlendSkin for a soft skin. Both
// end in one of three writers, chosen by vertex layout, which share Resolve and Blend.
// BNODEINSTFLAG_MORPHBLENDED on a node instance records that a form is applied, so that an empty
// list restores the base once and then costs nothing. After a write, the touched range is stored
// from the data cache, where the graphics chip can read it.
void BlendSkin(_TBActor* actor, int n, const unsigned char* targets, const float* t, int flags);
void RestoreNodes(_TBActorNode* first, const unsigned char* none, const float* zero);

// Block 0 is the base form and blocks 1 to h->targets are the targets, packed straight after the
// header at 32 bytes a record. With 100 vertices, block 2 starts 6400 bytes past the header.
const _TBMorphVertex* Block(const _TBMorphHeader* h, int b) {
  return (const _TBMorphVertex*)((const u8*)h + sizeof(_TBMorphHeader) + (size_t)b * (size_t)h->noofVerts * 32);
}

/// The blended position and normal of record i.
void Blend(const _TBMorphHeader* h, const _TBMorphVertex* const* blocks, int n, const float* t, int i, bool normals,
           float pos[3], float nrm[3]) {
  // Target records hold offsets from the base, not finished forms, so they are scaled and added.
  // Weights are neither clamped nor made to sum to one: a base x of 2 with an offset of 4 at
  // weight 0.5 gives 4.
  const _TBMorphVertex& base = Block(h, 0)[i];
  pos[0] = base.x, pos[1] = base.y, pos[2] = base.z;
  for (int k = 0; k < n; ++k) {
    const _TBMorphVertex& o = blocks[k][i];
    pos[0] += t[k] * o.x, pos[1] += t[k] * o.y, pos[2] += t[k] * o.z;
  }
  // With normals false, nrm is left unwritten, so callers must not read it.
  if (!normals) return;
  nrm[0] = base.xn, nrm[1] = base.yn, nrm[2] = base.zn;
  for (int k = 0; k < n; ++k) {
    const _TBMorphVertex& o = blocks[k][i];
    nrm[0] += t[k] * o.xn, nrm[1] += t[k] * o.yn, nrm[2] += t[k] * o.zn;
  }
  // Adding offsets changes the length of the normal, so it is scaled back to one. A sum of zero
  // length is kept as it is, to avoid dividing by zero.
  const float len = sqrtf(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
  if (len > 0.0f)
    for (int c = 0; c < 3; ++c) nrm[c] /= len;
}

/// The blocks of the list's targets; a number beyond the header's blocks is taken as no target.
int Resolve(const _TBMorphHeader* h, int n, const unsigned char* targets, const float* t, const _TBMorphVertex** blocks,
            float* weights) {
  // Kept entries are packed to the front, so blocks and weights stay in step and Blend needs no
  // checks. The limit of six matches the arrays of the callers. Target numbers count from 1, with
  // 0 meaning none: targets {2, 0, 3} with weights {0.5, 1, 0.25} give two entries, blocks 2 and
  // 3.
  int used = 0;
  for (int k = 0; k < n && k < 6; ++k) {
    if (!targets[k] || targets[k] > h->targets || t[k] == 0.0f) continue;
    blocks[used] = Block(h, targets[k]);
    weights[used++] = t[k];
  }
  return used;
}

// Covers destination indices from first up to but not including last. With first 10, last 20 and a
// stride of 12, that is 120 bytes starting at byte 120. A missing array or an empty range is
// skipped.
void Flush(const _TBMorphHeader* h, void* base, int stride) {
  if (!base || h->last <= h->first) return;
  DCStoreRange((u8*)base + (size_t)h->first * (size_t)stride, (u32)((h->last - h->first) * stride));
}

bool IsMeshKind(u8 type) {
  return type == BACTORNODETYPE_MESH || type == BACTORNODETYPE_ASYNCMESH || type == BACTORNODETYPE_PATCH ||
         type == BACTORNODETYPE_MESHPATCH;
}

// Relies on the blended vertex types having consecutive values from single to quad.
bool IsBlended(int vertexType) {
  return vertexType >= BVERTTYPE_BLENDEDSINGLE && vertexType <= BVERTTYPE_BLENDEDQUAD;
}

/// Blends the targets into the mesh node's own vertex data (its display-list arrays or vertex buffer).
void BlendMeshForm(_TBActorNode* node, int n, const unsigned char* targets, const float* t, int flags) {
  if (!node || !node->morphTargetData || !IsMeshKind(node->type)) return;
  // The vertices written belong to the actor's node, not to the node instance, so all instances
  // that share the node show the form blended last.
  const _TBMorphHeader* h = node->morphTargetData;
  _TBMesh& mesh = node->mesh.mesh;
  // Display-list meshes keep positions as three floats (12 bytes) and normals as three signed
  // bytes, in separate arrays. Those are the strides passed to Flush.
  if (mesh.flags & BMESHFLAG_DISPLAYLIST) {
    bBlendMorphTargetDLIndexed(h, (float*)mesh.positionData.get(), (signed char*)mesh.normalData.get(), n, targets, t,
                               flags);
    Flush(h, mesh.positionData, 12);
    if (flags & BMORPHFLAG_NORMALS) Flush(h, mesh.normalData, 3);
    // The vertex cache may still hold the old values of the indexed arrays, so it is dropped after
    // the new ones have been stored.
    GXInvalidateVtxCache();
  } else if (mesh.vertexBuffer && mesh.vertexBuffer->verts) {
    _TBVertexBuffer* vb = mesh.vertexBuffer;
    // The normal sits at a different offset in blended vertices. The wrong offset would overwrite
    // other fields of the vertex.
    const int normalOffset = IsBlended(vb->vertexType) ? (int)offsetof(_TBBlendedPrimVertex, xn)
                                                       : (int)offsetof(_TBPrimVertex, xn);
    bBlendMorphTargetMesh(h, (u8*)vb->verts, vb->vertexSize, normalOffset, n, targets, t, flags);
    Flush(h, vb->verts, vb->vertexSize);
  }
}

void BlendMeshNode(_TBActorNodeInstance* ni, int n, const unsigned char* targets, const float* t, int flags) {
  _TBActorNode* node = ni->actorNode;
  if (node && node->morphTargetData && IsMeshKind(node->type)) {
    bool blend = false;
    // A list with targets is blended on every call, because its weights may have changed. An empty
    // list is blended only if this instance still carries the flag: that pass writes the pure
    // base, and clearing the flag makes later empty calls skip the work.
    if (n > 0) {
      ni->flags |= BNODEINSTFLAG_MORPHBLENDED;
      blend = true;
    } else if (ni->flags & BNODEINSTFLAG_MORPHBLENDED) {
      ni->flags &= ~BNODEINSTFLAG_MORPHBLENDED;
      blend = true;
    }
    if (blend) BlendMeshForm(node, n, targets, t, flags);
  }
  // Children are visited whether or not this node has morph data, so meshes below a plain node are
  // reached too. The sibling walk accepts both a closed ring and a list that ends in null.
  if (flags & BMORPHFLAG_CHILDREN) {
    _TBActorNodeInstance* first = ni->children;
    if (first) {
      _TBActorNodeInstance* c = first;
      do {
        BlendMeshNode(c, n, targets, t, flags);
        c = c->next;
      } while (c && c != first);
    }
  }
}

}  // namespace

void baSetMorphTargetList(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, int n,
                          unsigned char* targets, float* t, int flags) {
  if (!instance || !instance->actor || !targets || !t) return;
  if (n > 6) n = 6;
  // Writes to the caller's array: the weight of an entry without a target becomes zero, so that
  // the trimming below can drop it. Targets {3, 0, 5} with weights {0.5, 0.2, 0} shrink to n = 1.
  // A zero in the middle stays and is passed over by Resolve.
  for (int k = 0; k < n; ++k)
    if (!targets[k]) t[k] = 0.0f;
  while (n > 0 && t[n - 1] == 0.0f) --n;
  if (!(instance->actor->flags & BACTORFLAG_SOFTSKIN)) {
    bSetMorphTargetMesh(instance, nodeInstance, n, targets, t, flags);
    return;
  }
  // The soft skin's blended state is kept on the node instance given (the root when none).
  _TBActorNodeInstance* owner = nodeInstance ? nodeInstance : instance->rootNodeInstance;
  if (!owner) return;
  if (n > 0) {
    bSetMorphTargetSkin(instance, n, targets, t, flags);
    // Set after blending, so that the next empty list knows there is a form to undo.
    owner->flags |= BNODEINSTFLAG_MORPHBLENDED;
  } else if (owner->flags & BNODEINSTFLAG_MORPHBLENDED) {
    // Zero targets rewrite the base form. Normals go back only if flags has BMORPHFLAG_NORMALS, as
    // with any other blend.
    bSetMorphTargetSkin(instance, 0, targets, t, flags);
    owner->flags &= ~BNODEINSTFLAG_MORPHBLENDED;
  }
}

void bSetMorphTargetMesh(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, int n,
                         const unsigned char* targets, const float* t, int flags) {
  // A given node instance limits the blend to that node, plus its descendants if
  // BMORPHFLAG_CHILDREN is set. Without one, every node of the root ring is treated the same way.
  if (nodeInstance) {
    BlendMeshNode(nodeInstance, n, targets, t, flags);
    return;
  }
  _TBActorNodeInstance* first = instance->rootNodeInstance;
  if (!first) return;
  _TBActorNodeInstance* ni = first;
  do {
    BlendMeshNode(ni, n, targets, t, flags);
    ni = ni->next;
  } while (ni && ni != first);
}

// The soft skin belongs to the actor, so instances of the same actor share the blended form.
void bSetMorphTargetSkin(_TBActorInstance* instance, int n, const unsigned char* targets, const float* t, int flags) {
  BlendSkin(instance->actor, n, targets, t, flags);
}

// Rewrites the base form for the whole actor without consulting any instance. The blended flags of
// node instances are not touched, so a later empty list may write the base once more.
void bRestoreMorphBase(_TBActor* actor) {
  if (!actor) return;
  // Only there to give the calls valid pointers: with n at 0 no entry is read.
  const unsigned char none[1] = {0};
  const float zero[1] = {0.0f};
  if (actor->rootNode) RestoreNodes(actor->rootNode, none, zero);
  if ((actor->flags & BACTORFLAG_SOFTSKIN) && actor->softSkin.morphTargetData)
    BlendSkin(actor, 0, none, zero, BMORPHFLAG_NORMALS);
}

namespace {

void BlendSkin(_TBActor* actor, int n, const unsigned char* targets, const float* t, int flags) {
  _TBSoftSkin& skin = actor->softSkin;
  const _TBMorphHeader* h = skin.morphTargetData;
  if (!h) return;
  // A skin without display lists keeps whole vertices in a vertex buffer, always of the blended
  // type, so the normal offset is fixed here.
  if (!(skin.flags & BSOFTSKINFLAG_DISPLAYLIST)) {
    _TBVertexBuffer* vb = skin.vertexBuffer;
    if (!vb || !vb->verts) return;
    bBlendMorphTargetMesh(h, (u8*)vb->verts, vb->vertexSize, (int)offsetof(_TBBlendedPrimVertex, xn), n, targets, t,
                          flags);
    Flush(h, vb->verts, vb->vertexSize);
    return;
  }
  // With one bone per vertex the arrays are laid out as for a display-list mesh: 12-byte positions
  // and 3-byte normals. With more bones, each position and normal lies at the start of a 32-byte
  // record.
  if (skin.bonesPerVertex == 1) {
    bBlendMorphTargetDLIndexed(h, (float*)skin.positionData.get(), (signed char*)skin.normalData.get(), n, targets, t,
                               flags);
    Flush(h, skin.positionData, 12);
    if (flags & BMORPHFLAG_NORMALS) Flush(h, skin.normalData, 3);
  } else {
    const int stride = 32;  // bind-pose records of two and three bones
    bBlendMorphTargetDLExtraIndexed(h, skin.vertExtra, skin.vertNormExtra, stride, n, targets, t, flags);
    Flush(h, skin.vertExtra, stride);
    if (flags & BMORPHFLAG_NORMALS) Flush(h, skin.vertNormExtra, stride);
  }
  // Needed for both display-list layouts, which are read through indexed arrays.
  GXInvalidateVtxCache();
}

void RestoreNodes(_TBActorNode* first, const unsigned char* none, const float* zero) {
  _TBActorNode* node = first;
  // Goes through the whole tree, siblings by loop and children by recursion. BlendMeshForm itself
  // passes over nodes that are not meshes or have no morph data.
  do {
    BlendMeshForm(node, 0, none, zero, BMORPHFLAG_NORMALS);
    if (node->children) RestoreNodes(node->children, none, zero);
    node = node->next;
  } while (node && node != first);
}

}  // namespace

void bBlendMorphTargetMesh(const _TBMorphHeader* header, u8* verts, int stride, int normalOffset, int n,
                           const unsigned char* targets, const float* t, int flags) {
  if (!header || !verts) return;
  const _TBMorphVertex* blocks[6];
  float weights[6];
  const int used = Resolve(header, n, targets, t, blocks, weights);
  const bool normals = (flags & BMORPHFLAG_NORMALS) != 0;
  // Only the base block's index is used to find the destination; target records are matched to it
  // by position i. Index 7 with a stride of 36 writes at byte 252.
  const _TBMorphVertex* base = Block(header, 0);
  for (int i = 0; i < header->noofVerts; ++i) {
    float p[3], nr[3];
    // Each form is computed afresh from the stored base, never from the vertices now in the
    // buffer, so repeated blends do not add up.
    Blend(header, blocks, used, weights, i, normals, p, nr);
    u8* v = verts + (size_t)base[i].index * (size_t)stride;
    memcpy(v, p, 12);
    if (normals) memcpy(v + normalOffset, nr, 12);
  }
}

void bBlendMorphTargetDLIndexed(const _TBMorphHeader* header, float* positions, signed char* normals, int n,
                                const unsigned char* targets, const float* t, int flags) {
  if (!header || !positions) return;
  const _TBMorphVertex* blocks[6];
  float weights[6];
  const int used = Resolve(header, n, targets, t, blocks, weights);
  const bool withNormals = (flags & BMORPHFLAG_NORMALS) && normals;
  const _TBMorphVertex* base = Block(header, 0);
  for (int i = 0; i < header->noofVerts; ++i) {
    float p[3], nr[3];
    Blend(header, blocks, used, weights, i, withNormals, p, nr);
    const u32 d = base[i].index;
    memcpy(positions + 3 * (size_t)d, p, 12);
    // Normals are stored with 64 standing for 1.0 and the fraction cut off: 1.0 gives 64 and -0.51
    // gives -32. A unit normal therefore fits in a signed byte.
    if (withNormals)
      for (int c = 0; c < 3; ++c) normals[3 * (size_t)d + c] = (signed char)(int)(nr[c] * 64.0f);
  }
}

void bBlendMorphTargetDLExtraIndexed(const _TBMorphHeader* header, u8* positions, u8* normals, int stride, int n,
                                     const unsigned char* targets, const float* t, int flags) {
  if (!header || !positions) return;
  const _TBMorphVertex* blocks[6];
  float weights[6];
  const int used = Resolve(header, n, targets, t, blocks, weights);
  const bool withNormals = (flags & BMORPHFLAG_NORMALS) && normals;
  const _TBMorphVertex* base = Block(header, 0);
  for (int i = 0; i < header->noofVerts; ++i) {
    float p[3], nr[3];
    Blend(header, blocks, used, weights, i, withNormals, p, nr);
    const size_t d = base[i].index;
    // Only the first 12 bytes of each record are replaced; the rest of the 32 keeps what it held.
    memcpy(positions + d * (size_t)stride, p, 12);
    if (withNormals) memcpy(normals + d * (size_t)stride, nr, 12);
  }
}
