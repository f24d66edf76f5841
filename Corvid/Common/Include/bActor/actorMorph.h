// Morph targets: per-vertex position (and normal) offsets of a mesh node or the soft skin, added to
// the base shape with weights and written into the vertex data before drawing.
#pragma once
#include "bActor/actorInstance.h"

/// Call flags of the morph operations.
#define BMORPHFLAG_CHILDREN 0x1  // apply to the node's children too (recursively)
#define BMORPHFLAG_NORMALS 0x2   // blend normals as well as positions

/// Node-instance flag: the node's vertices hold a blended shape (an empty list restores the base once).
#define BNODEINSTFLAG_MORPHBLENDED 0x10

/// Blends n targets (block numbers, 0 for none) with weights t into the node's mesh (NULL: every
/// node of the root ring) or the actor's soft skin. Entries naming target 0 get weight 0 in t, and
/// trailing zero weights are not visited; a target number beyond the header's blocks counts as 0.
void baSetMorphTargetList(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, int n,
                          unsigned char* targets, float* t, int flags);
void bSetMorphTargetMesh(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, int n,
                         const unsigned char* targets, const float* t, int flags);
void bSetMorphTargetSkin(_TBActorInstance* instance, int n, const unsigned char* targets, const float* t, int flags);
/// Writes the base shape (positions and normals) back into every morphing mesh node and the soft
/// skin: the blends live in the actor's own vertex data, so an actor made again from an image this
/// run fixed up before starts from its base shape, not from its last life's blend.
void bRestoreMorphBase(_TBActor* actor);

/// The blend into one destination form: vertex-buffer vertices of the given stride with the normal
/// at normalOffset; display-list positions (3 floats) and normals (3 signed bytes, x 64); records of
/// the given stride with the position first (normals in their own records).
void bBlendMorphTargetMesh(const _TBMorphHeader* header, u8* verts, int stride, int normalOffset, int n,
                           const unsigned char* targets, const float* t, int flags);
void bBlendMorphTargetDLIndexed(const _TBMorphHeader* header, float* positions, signed char* normals, int n,
                                const unsigned char* targets, const float* t, int flags);
void bBlendMorphTargetDLExtraIndexed(const _TBMorphHeader* header, u8* positions, u8* normals, int stride, int n,
                                     const unsigned char* targets, const float* t, int flags);
