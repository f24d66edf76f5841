// The geometry of actors on the console: the mesh, patch and soft-skin fix-ups that turn their file
// offsets into addresses (the image is already checked and in host order), resolve their textures,
// derive the flags the drawing selects on and wrap vertex arrays as vertex buffers; their release;
// and the module's draw hooks.
#include <string.h>

#include "bActor/actor.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "sdk/gd.h"
#include "sdk/os.h"

// Turns actor geometry from its stored form into one the drawing can use, and undoes the run-time
// parts on release. A fix-up relocates stored offsets first, then follows the resulting pointers
// to look up textures and derive flags, and last wraps the vertex array in a vertex buffer, a step
// that display-list geometry skips. Pass flags gather on the actor from its meshes, skin and
// patches. The delete functions for meshes and skins put the plain vertex array back where the
// buffer was.
TBDrawPrimitiveHook bDrawPrimitiveActor = nullptr;
TBDrawPrimitiveHook bDrawPrimitiveActorIndexed = nullptr;

int bInitActorPlatformSpecific() {
  bDrawPrimitiveActor = bdDrawPrimitiveVB;
  bDrawPrimitiveActorIndexed = bDrawPrimitiveVBIndexed;
  return 1;
}

void bShutdownActorPlatformSpecific() {}

namespace {

// Turns an offset into an address: 0x40 in an image at 0x80001000 becomes 0x80001040. Zero means
// absent and stays null. Nothing marks a field as done, so a second run with the same base would
// add it twice.
template <typename T>
inline void Conv(TBPtr32<T>& field, unsigned char* base) {
  if (field.raw()) field.setRaw(field.raw() + (u32)(uintptr_t)base);
}

_TBTexture* FindTexture(u32 crc, const _TBActor* actor) {
  // A CRC of 0 means that no texture is named, so no search is made.
  if (!crc) return nullptr;
  return (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, actor->resInfo.packageId, actor->resInfo.groupId, 0);
}

void OrPassFlags(_TBActor* actor, s32 solid, s32 ckey, s32 alpha) {
  // Bits are added and not cleared, so a mesh without alpha batches does not take away the flag
  // another mesh has set.
  if (solid) actor->flags |= BACTORFLAG_SOLID;
  if (ckey) actor->flags |= BACTORFLAG_CKEY;
  if (alpha) actor->flags |= BACTORFLAG_ALPHA;
}

}  // namespace

void bFixupMeshData(unsigned char* image, _TBMesh* mesh, _TBActor* actor) {
  // These must be addresses before the batch loop below follows them.
  Conv(mesh->batches, image);
  Conv(mesh->primitives, image);
  Conv(mesh->svVerts, image);
  Conv(mesh->svFaces, image);
  Conv(mesh->svEdges, image);
  if (mesh->flags & BMESHFLAG_DISPLAYLIST) {
    Conv(mesh->displayList, image);
    Conv(mesh->displaySegments, image);
    Conv(mesh->positionData, image);
    Conv(mesh->normalData, image);
    Conv(mesh->textureCoordData, image);
    Conv(mesh->colourData, image);
    // The vertex-buffer form's field names nothing in this form.
    mesh->vertexBuffer = nullptr;
  } else {
    Conv(mesh->vertices, image);
    mesh->colourData = nullptr;
    mesh->displayList = nullptr;
    mesh->displaySegments = nullptr;
    mesh->positionData = nullptr;
    mesh->normalData = nullptr;
    mesh->textureCoordData = nullptr;
  }
  if (mesh->noofBatches > 0) {
    int found1 = 0, found2 = 0;
    bool complex = false;
    // The primitives of successive batches lie end to end, so prim runs on across batches and is
    // not reset: if batch 0 has 2, batch 1 starts at primitives[2].
    _TBMeshPrim* prim = mesh->primitives;
    for (s32 b = 0; b < mesh->noofBatches; ++b) {
      _TBMeshBatch& batch = mesh->batches[b];
      batch.texture1 = FindTexture(batch.textureCRC1, actor);
      batch.texture2 = FindTexture(batch.textureCRC2, actor);
      if (batch.texture1) ++found1;
      if (batch.texture2) ++found2;
      // The bit stands until a primitive with either of its two low flag bits set clears it. One
      // such primitive also makes the whole mesh complex.
      batch.flags = 1;
      for (s32 p = 0; p < batch.noofPrims; ++p, ++prim)
        if (prim->flags & 3) {
          batch.flags &= ~1u;
          complex = true;
        }
    }
    if (complex) mesh->flags |= BMESHFLAG_COMPLEX;
    // The counts are of textures found, so a CRC that finds nothing is treated like no texture.
    if (!found1 && !found2) mesh->flags |= BMESHFLAG_UNTEXTURED;
    if (found1 && !found2) mesh->flags |= BMESHFLAG_ONELAYER;
  }
  if (!(mesh->flags & BMESHFLAG_DISPLAYLIST) && mesh->vertices) {
    _TBVertexBuffer* vb = nullptr;
    void* verts = mesh->vertices.get();
    if (!bVertexBufferCreateCopy(&vb, mesh->noofVertices, actor->vertexType, 16, verts, 1)) {
      mesh->vertexBuffer = nullptr;
      return;  // never drawn: the pass flags stay clear
    }
    mesh->vertexBuffer = vb;
  }
  OrPassFlags(actor, mesh->noofSolidBatches, mesh->noofCKeyBatches, mesh->noofAlphaBatches);
}

void bFixupMesh(unsigned char* image, _TBActorNode* node, _TBActor* actor) { bFixupMeshData(image, &node->mesh.mesh, actor); }

void bFixupAsyncMesh(_TBMesh* mesh, unsigned char* image, _TBActor* actor) {
  // Has to come first: it gives the display list its address and the batches the textures that are
  // patched in below.
  bFixupMeshData(image, mesh, actor);
  GDLObj writer;
  GDInitGDLObj(&writer, mesh->displayList, mesh->displayListSize);
  // GD writes go to one current object, so the previous one is kept and put back at the end.
  GDLObj* previous = GDGetCurrent();
  GDSetCurrent(&writer);
  bkPrintf("Fixup %d textures\n", (int)mesh->noofBatches);
  for (s32 b = 0; b < mesh->noofBatches; ++b) {
    const _TBDLTextureOffset& at = mesh->displayTextureOffsets[b];
    const _TBTexture* textures[2] = {mesh->batches[b].texture1, mesh->batches[b].texture2};
    // Offsets count from the start of the display list; 0 marks a layer with nothing to patch.
    const u32 offsets[2] = {at.offset1, at.offset2};
    for (int k = 0; k < 2; ++k) {
      // A texture that was not found leaves the list's address as stored.
      if (!offsets[k] || !textures[k]) continue;
      GDSetCurrOffset(offsets[k]);
      GDPatchTexImgPtr(textures[k]->frames.get());
      // The graphics processor reads the list from main memory and does not see the processor's
      // cache, so the patched bytes are written back.
      DCStoreRange(mesh->displayList.get() + offsets[k], 3);
    }
  }
  GDSetCurrent(previous);
}

void bFixupPatchMesh(unsigned char* image, _TBPatchHeader* header, _TBActor* actor) {
  if (!header) return;
  // The patch records follow the header directly.
  _TBPatch* patches = (_TBPatch*)(header + 1);
  for (u32 i = 0; i < header->patches; ++i) {
    _TBPatch* patch = &patches[i];
    Conv(patch->indexArray, image);
    Conv(patch->vertices, image);
    // Tessellation buffers are this run's; the record itself belongs to the image.
    patch->subVerts = nullptr;
    patch->strips = nullptr;
    patch->tessellationU = patch->tessellationV = 0;
    patch->maxTessellationU = patch->maxTessellationV = 0;
    patch->flags |= BPATCHFLAG_INBLOCK | BPATCHFLAG_RETESSELLATE;
    // Comes after the resets above, so pointers and tessellation sizes stored in the image are
    // gone by the time memory is allocated.
    bAllocatePatchMemory(patch);
    patch->texture1 = FindTexture(patch->textureCRC1, actor);
  }
  actor->flags |= BACTORFLAG_SOLID;
}

void bFixupSoftSkin(_TBActor* actor, bool relocate) {
  // Offsets count from the actor itself. Without relocate the base is null, so Conv adds 0 and
  // addresses already in place stay, while textures, flags and the vertex buffer are still worked
  // out.
  unsigned char* image = relocate ? (unsigned char*)actor : nullptr;
  _TBSoftSkin& skin = actor->softSkin;
  Conv(skin.primitives, image);
  Conv(skin.batches, image);
  Conv(skin.morphTargetData, image);
  Conv(skin.patchData, image);
  skin.flags &= ~(u16)0x1E0;  // run-time state of processor skinning
  if (skin.flags & BSOFTSKINFLAG_DISPLAYLIST) {
    Conv(skin.displayList, image);
    Conv(skin.displaySegments, image);
    Conv(skin.vertExtra, image);
    Conv(skin.vertNormExtra, image);
    Conv(skin.positionData, image);
    Conv(skin.normalData, image);
    Conv(skin.textureCoordData, image);
    Conv(skin.colourData, image);
  } else {
    Conv(skin.vertices, image);
    skin.displayList = nullptr;
    skin.displaySegments = nullptr;
    skin.positionData = nullptr;
    skin.normalData = nullptr;
    skin.textureCoordData = nullptr;
    skin.colourData = nullptr;
  }
  if (skin.morphTargetData) {
    skin.morphTargetData->morpher.lastKeyOffset = 0;
    if (skin.morphTargetData->flags & 2) {
      Conv(skin.morphTargetData->morpher.keys, image);
      // rootNode is followed as it stands, so it has to be an address by now.
      if (actor->rootNode) actor->rootNode->morphTargetData = skin.morphTargetData;
    }
  }
  if (skin.patchData) bFixupPatchMesh(image, skin.patchData, actor);
  if (skin.noofBatches > 0) {
    // Both flags start set, and a batch clears one when its texture for that layer is missing or
    // differs from the first found. With textures A, A, B the third batch clears it; with none, A,
    // A the first does.
    actor->flags |= BACTORFLAG_SKINSHAREDTEX1 | BACTORFLAG_SKINSHAREDTEX2;
    skin.flags |= BSOFTSKINFLAG_NOTCOMPLEX;
    int found1 = 0, found2 = 0;
    _TBTexture* first1 = nullptr;
    _TBTexture* first2 = nullptr;
    _TBSoftSkinPrim* prim = skin.primitives;
    for (s32 b = 0; b < skin.noofBatches; ++b) {
      _TBSoftSkinBatch& batch = skin.batches[b];
      batch.texture1 = FindTexture(batch.textureCRC1, actor);
      batch.texture2 = FindTexture(batch.textureCRC2, actor);
      if (batch.texture1) {
        ++found1;
        if (!first1) first1 = batch.texture1;
      }
      if (batch.texture2) {
        ++found2;
        if (!first2) first2 = batch.texture2;
      }
      if (!batch.texture1 || batch.texture1.get() != first1) actor->flags &= ~(u32)BACTORFLAG_SKINSHAREDTEX1;
      if (!batch.texture2 || batch.texture2.get() != first2) actor->flags &= ~(u32)BACTORFLAG_SKINSHAREDTEX2;
      for (s32 p = 0; p < batch.noofPrims; ++p, ++prim)
        if ((skin.flags & BSOFTSKINFLAG_NOTCOMPLEX) && (prim->flags & 3)) {
          actor->flags |= BACTORFLAG_SKINCOMPLEX;
          skin.flags &= ~(u16)BSOFTSKINFLAG_NOTCOMPLEX;
        }
    }
    if (!found1 && !found2) actor->flags |= BACTORFLAG_SKINUNTEXTURED;
    if (found1 && !found2) actor->flags |= BACTORFLAG_SKINONELAYER;
  }
  if (!(skin.flags & BSOFTSKINFLAG_DISPLAYLIST) && skin.vertices) {
    _TBVertexBuffer* vb = nullptr;
    void* verts = skin.vertices.get();
    if (!bVertexBufferCreateCopy(&vb, skin.noofVertices, actor->vertexType, 0, verts, 1)) {
      skin.vertexBuffer = nullptr;
      // The skin's batch counts add no pass flags in this case, but patches handled above have
      // already marked the actor solid.
      return;
    }
    skin.vertexBuffer = vb;
  }
  OrPassFlags(actor, skin.noofSolidBatches, skin.noofCKeyBatches, skin.noofAlphaBatches);
}

void bDeletePatchMesh(_TBPatchHeader* header) {
  if (!header) return;
  _TBPatch* patches = (_TBPatch*)(header + 1);
  // Releases what belongs to the patches; the header and the records lie in the image and are not
  // freed here.
  for (u32 i = 0; i < header->patches; ++i) bdDeletePatch(&patches[i]);
}

void bDeleteMesh(_TBActorNode* node) {
  if (node->patchData) bDeletePatchMesh(node->patchData);
  _TBMesh& mesh = node->mesh.mesh;
  // A mesh in display-list form was given no vertex buffer, so there is nothing to destroy.
  if (!(mesh.flags & BMESHFLAG_DISPLAYLIST) && mesh.vertexBuffer) {
    // The field holds the vertex array again, as before the buffer wrapped it: an image of an
    // in-memory package is made again from it.
    u8* verts = (u8*)mesh.vertexBuffer->verts;
    // The array's address has to be read before this call, as the buffer that holds it is gone
    // afterwards.
    bdVertexBufferDestroy(mesh.vertexBuffer);
    mesh.vertices = verts;
  }
}

void bDeleteAsyncMesh(_TBActorNode*) {}

void bDeleteSoftSkin(_TBActor* actor) {
  _TBSoftSkin& skin = actor->softSkin;
  if (skin.patchData) bDeletePatchMesh(skin.patchData);
  // Also false when the buffer could not be created, since the fix-up then leaves the field null.
  if (!(skin.flags & BSOFTSKINFLAG_DISPLAYLIST) && skin.vertexBuffer) {
    u8* verts = (u8*)skin.vertexBuffer->verts;  // the vertex array again, as in the image
    bdVertexBufferDestroy(skin.vertexBuffer);
    skin.vertices = verts;
  }
}
