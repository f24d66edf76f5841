// The actor module: start-up and shutdown, the "ACTR" loader (check, swap, relocate in place), the
// release of an actor and node counting.
#include "bActor/actor.h"

#include <stdio.h>
#include <string.h>

#include "actorCheck.h"
#include "bActor/actorCamera.h"
#include "bActor/actorLight.h"
#include "bActor/actorMorph.h"
#include "bActor/actorStencil.h"
#include "bActor/set.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/modules.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

using namespace bactor;

// Turns an actor image from a package into live structures in place, and releases them again.
// bLoadActorByCRC passes ActorFixup to the kernel loader, which leads to bFixupActorImage: the
// image is checked, its regions are swapped to host order, then offsets become addresses from the
// header down through segments and nodes. The node walk needs the segment, event and node tables
// relocated before it starts. bDeleteActor walks the same tree to release what the load made. The
// callbacks below are shared state: the load calls the first, the release the second.
TBAnimEventFixupCallback bAnimEventFixupCallback = nullptr;
TBAnimEventFixupCallback bAnimEventFreeCallback = nullptr;
TBAnimEventPlayCallback bAnimEventPlayCallback = nullptr;

// Install these before the first actor loads: the fixup runs during the load, and actors already
// in memory are not visited again. The load and release paths test for null, so null switches
// their callbacks off.
void bSetAnimEventCallbacks(TBAnimEventFixupCallback fixup, TBAnimEventFixupCallback free,
                            TBAnimEventPlayCallback play) {
  bAnimEventFixupCallback = fixup;
  bAnimEventFreeCallback = free;
  bAnimEventPlayCallback = play;
}

// --- Start and shutdown -----------------------------------------------------------------------------------

int bInitActor() {
  // Modules start in a fixed order, and a failure shuts down those already up, newest first, so a
  // return of 0 leaves none of them running.
  if (!bInitActorPlatformSpecific()) return 0;
  if (!bInitLights()) {
    bShutdownActorPlatformSpecific();
    return 0;
  }
  if (!bInitSet()) {
    bShutdownLights();
    bShutdownActorPlatformSpecific();
    return 0;
  }
  if (!bInitCamera()) {
    bShutdownSet();
    bShutdownLights();
    bShutdownActorPlatformSpecific();
    return 0;
  }
  bInitExtras();
  bStencilShadowGxCol = GXColor{0, 0, 0, 0};
  bStencilShadowsOn = 0;
  return 1;
}

// Runs the start-up order backwards, so a module goes down before those that were started ahead of
// it.
void bShutdownActor() {
  bShutdownExtras();
  bShutdownCamera();
  bShutdownSet();
  bShutdownLights();
  bShutdownActorPlatformSpecific();
}

// --- Swapping: every region the checker found, by its layout ---------------------------------------------

namespace {

// Goes through memcpy because p is a plain byte pointer, with no promise of alignment for a u32.
inline void Sw32(u8* p) {
  u32 v;
  memcpy(&v, p, 4);
  v = bkBigEndian32(v);
  memcpy(p, &v, 4);
}
inline void Sw16(u8* p) {
  u16 v;
  memcpy(&v, p, 2);
  v = bkBigEndian16(v);
  memcpy(p, &v, 2);
}
// Swaps the words in the half-open byte range from..to, so (0, 12) covers offsets 0, 4 and 8. A
// tail shorter than a word is left alone.
inline void Words(u8* p, u32 from, u32 to) {
  for (u32 i = from; i + 4 <= to; i += 4) Sw32(p + i);
}
inline void Halves(u8* p, u32 from, u32 to) {
  for (u32 i = from; i + 2 <= to; i += 2) Sw16(p + i);
}

// One 32-byte record: three words, two halfwords at 12 and 14, then four words. A node holds such
// records at 0 and 80.
void SwapQuant3(u8* q) {
  Words(q, 0, 12);
  Halves(q, 12, 16);
  Words(q, 16, 32);
}

// Swaps one region in place by the fixed offsets of its kind. Swapping is its own inverse, so a
// region must pass through here exactly once. Offsets missing from the ranges, such as 80 and 81
// in the header, keep their bytes as loaded. Any change to a structure's layout has to be repeated
// here.
void SwapRegion(u8* image, const Region& r, const _TBActor* actor) {
  u8* p = image + r.start;
  const u32 len = r.end - r.start;
  switch (r.kind) {
    case kRegHeader:
      bkSwapResourceInfo((_TBResourceInfo*)p);  // the resource header, once
      Words(p, 32, 80);    // soft skin up to bonesPerVertex
      Sw16(p + 82);        // its flags
      Words(p, 84, 216);
      Sw16(p + 218);       // drawSync
      Words(p, 220, 240);
      break;
    case kRegNode:
      SwapQuant3(p);
      Words(p, 32, 64);
      Halves(p, 64, 68);
      Words(p, 68, 80);
      SwapQuant3(p + 80);
      Sw16(p + 114);
      Words(p, 116, 308);
      break;
    case kRegEvents:
      // Records are 16 bytes: three words, two bytes left as they are, and a halfword at 14.
      for (u32 e = 0; e < len; e += 16) {
        Words(p + e, 0, 12);
        Sw16(p + e + 14);
      }
      break;
    case kRegSegment:
      Words(p, 0, 28);
      Sw16(p + 30);
      Words(p, 32, 48);
      break;
    case kRegAnimNode:
      Halves(p, 0, 6);
      Words(p, 8, 20);
      break;
    case kRegKeys3:
    case kRegKeys4:
    case kRegPatchIndices:
    case kRegSvEdges: Halves(p, 0, len); break;
    case kRegMorphKeys:
      // Of each 12-byte key the first four halfwords are swapped and the last four bytes stay
      // untouched.
      for (u32 k = 0; k < len; k += 12) Halves(p + k, 0, 8);
      break;
    case kRegMorph:
      Words(p, 0, 44);
      Halves(p, 44, 48);
      Words(p, 48, len);
      break;
    case kRegPatchHeader:
      Words(p, 0, 16);
      // After the 16-byte header come 64-byte records, in which bytes 44 to 47 are not swapped.
      for (u32 q = 16; q < len; q += 64) {
        Words(p + q, 0, 44);
        Words(p + q, 48, 64);
      }
      break;
    case kRegPrims:
      for (u32 k = 0; k < len; k += 8) Halves(p + k, 2, 8);
      break;
    case kRegSkinPrims:
      // The stride is 18 bytes, not a multiple of four, and just the halfwords at 2 and 6 are
      // swapped.
      for (u32 k = 0; k < len; k += 18) {
        Sw16(p + k + 2);
        Sw16(p + k + 6);
      }
      break;
    case kRegSvFaces:
      // 24 bytes a face: three words, four halfwords, one word.
      for (u32 k = 0; k < len; k += 24) {
        Words(p + k, 0, 12);
        Halves(p + k, 12, 20);
        Sw32(p + k + 20);
      }
      break;
    case kRegVertices:
    case kRegPatchVertices: {
      // Every word but the colour, and the matrix indices of the blended types.
      const int type = r.param, size = bGetVertexSize(type);
      // Stays -1 when the type has no colour, and -1 never equals a word offset, so nothing is
      // skipped on its account.
      int col = -1;
      bGetVertexOffsets(type, nullptr, nullptr, nullptr, &col);
      const int mtx = type >= BVERTTYPE_BLENDEDSINGLE && type <= BVERTTYPE_BLENDEDQUAD ? 24 : -1;
      for (u32 v = 0; v + (u32)size <= len; v += (u32)size)
        for (int w = 0; w + 4 <= size; w += 4)
          if (w != col && w != mtx) Sw32(p + v + (u32)w);
      break;
    }
    case kRegSkinExtra: {
      const bool single = actor->softSkin.bonesPerVertex == 1 && (actor->softSkin.flags & BSOFTSKINFLAG_SINGLEBONE);
      const u32 rec = single ? 16 : 32;
      // r.param is the offset within a record of the word to leave alone. With 16-byte records and
      // a param of 12, the words at 12, 28, 44 and so on are skipped.
      for (u32 w = 0; w + 4 <= len; w += 4)
        if (w % rec != r.param) Sw32(p + w);
      break;
    }
    case kRegDisplayList:
    case kRegBytes: break;  // commands stay big-endian as the processor reads them; bytes have no order
    default: Words(p, 0, len); break;  // tables of words and float arrays
  }
}

// Adds the base to a stored offset; zero means null and stays null. Offset 0x40 with base 0x10000
// becomes 0x10040. A null base adds nothing, which is how an image already relocated passes
// through unchanged.
template <typename T>
inline void Conv(TBPtr32<T>& field, u8* base) {
  if (field.raw()) field.setRaw(field.raw() + (u32)(uintptr_t)base);
}

void FixupActorNodeListAt(unsigned char* basePtr, _TBActorNode* rootNode, int depth, _TBActor* actor);

}  // namespace

// --- The node tree ----------------------------------------------------------------------------------------

void FixupActorNodeList(unsigned char* basePtr, _TBActorNode* rootNode, int depth, _TBActor* actor) {
  FixupActorNodeListAt(basePtr, rootNode, depth, actor);
}

namespace {

// Relocates a ring of siblings and, by recursion, their children. rootNode must not be null and
// must already be an address, and the ring must close on it, since the loop has no null test. A
// null basePtr means the addresses are in place and just the run-time state is reset.
void FixupActorNodeListAt(unsigned char* basePtr, _TBActorNode* rootNode, int depth, _TBActor* actor) {
  _TBActorNode* node = rootNode;
  do {
    // The file's own node index picks the slot, so nodePtrs must be relocated before the walk.
    actor->nodePtrs[node->nodeIndex] = node;
    node->actor = actor;
    // Key caches and run-time fields mean nothing in a file.
    node->positionQuantisationNode.lastAnimTrack = nullptr;
    node->positionQuantisationNode.lastKeyOffset = 0;
    node->orientationQuantisationNode.lastAnimTrack = nullptr;
    node->orientationQuantisationNode.lastKeyOffset = 0;
    node->scaleQuantisationNode.lastAnimTrack = nullptr;
    node->scaleQuantisationNode.lastKeyOffset = 0;
    Conv(node->next, basePtr);
    Conv(node->prev, basePtr);
    Conv(node->parent, basePtr);
    Conv(node->children, basePtr);
    Conv(node->actAnimEvents, basePtr);
    for (s32 i = 0; i < node->noofActAnimEvents; ++i) {
      _TBActorAnimEvent* e = &node->actAnimEvents[i];
      if (basePtr) {  // pool offsets, the first time only
        // Unlike Conv this has no null test: offset 0 is the start of the pool. animEventData is
        // already an address here, so with the pool at 0x5000 an offset of 0x20 gives 0x5020.
        e->event.setRaw(e->event.raw() + actor->animEventData.raw());
        e->argument.setRaw(e->argument.raw() + actor->animEventData.raw());
      }
      // Zeroed before the callback runs, so a count from the file or an earlier load never reaches
      // it.
      e->noofActions = 0;
      if (e->type == EBANIMEVENTTYPE_ACTIONLIST && bAnimEventFixupCallback) bAnimEventFixupCallback(actor, node, e);
      // Marks the segments whose frame range holds this event, both ends included. Segment frames
      // carry 10 fraction bits: a start of 10240 and an end of 20480 span frames 10 to 20, so an
      // event at frame 15 sets the flag. Segments already marked are passed over.
      for (u32 s = 0; s < actor->numAnimSegments; ++s) {
        _TBActorAnimSegment* seg = actor->animSegments[s];
        if (seg->flags & BANIMSEGFLAG_HASEVENTS) continue;
        if ((seg->startFrame >> 10) <= e->frame && e->frame <= (seg->endFrame >> 10)) seg->flags |= BANIMSEGFLAG_HASEVENTS;
      }
    }
    Conv(node->morphTargetData, basePtr);
    Conv(node->patchData, basePtr);
    if (node->patchData) bFixupPatchMesh(basePtr, node->patchData, actor);
    switch (node->type) {
      case BACTORNODETYPE_ASYNCMESH: bFixupAsyncMesh(&node->asyncMesh.mesh, basePtr, actor); break;
      case BACTORNODETYPE_MESH:
      case BACTORNODETYPE_PATCH:
      case BACTORNODETYPE_MESHPATCH: bFixupMesh(basePtr, node, actor); break;
      default: break;
    }
    if (node->type == BACTORNODETYPE_MESH || node->type == BACTORNODETYPE_ASYNCMESH ||
        node->type == BACTORNODETYPE_PATCH || node->type == BACTORNODETYPE_MESHPATCH)
      for (TBPtr32<float>& stream : node->mesh.storedGeometry.dataStreams) Conv(stream, basePtr);
    if (node->morphTargetData) {
      node->morphTargetData->morpher.lastKeyOffset = 0;
      // The key pointer is relocated just when this flag bit is set; otherwise the field is left
      // as it stands.
      if (node->morphTargetData->flags & 2) Conv(node->morphTargetData->morpher.keys, basePtr);
    }
    Conv(node->name, basePtr);
    if (node->children) FixupActorNodeListAt(basePtr, node->children, depth + 1, actor);
    // next was relocated above, so it can be followed as an address.
    node = node->next;
  } while (node != rootNode);
}

// Releases what hangs off the nodes, not the nodes themselves: they lie inside the actor image,
// which is why next can still be read after a node's meshes are gone. The image must therefore
// outlive this walk.
void DeleteActorNodeListAt(_TBActor* actor, _TBActorNode* rootNode) {
  _TBActorNode* node = rootNode;
  do {
    if (bAnimEventFreeCallback)
      for (s32 i = 0; i < node->noofActAnimEvents; ++i)
        if (node->actAnimEvents[i].type == EBANIMEVENTTYPE_ACTIONLIST) bAnimEventFreeCallback(actor, node, &node->actAnimEvents[i]);
    switch (node->type) {
      case BACTORNODETYPE_ASYNCMESH: bDeleteAsyncMesh(node); break;
      case BACTORNODETYPE_MESH:
      case BACTORNODETYPE_PATCH:
      case BACTORNODETYPE_MESHPATCH: bDeleteMesh(node); break;
      default: break;
    }
    // The load made the tessellation buffers of every node's patch block; the mesh release above frees
    // those of the mesh kinds, so the others are freed here.
    if (node->patchData && node->type != BACTORNODETYPE_MESH && node->type != BACTORNODETYPE_PATCH &&
        node->type != BACTORNODETYPE_MESHPATCH)
      bDeletePatchMesh(node->patchData);
    if (node->children) DeleteActorNodeListAt(actor, node->children);
    node = node->next;
  } while (node != rootNode);
}

}  // namespace

// Takes the null root of an actor without nodes, which the walk itself cannot.
void DeleteActorNodeList(_TBActor* actor, _TBActorNode* rootNode) {
  if (rootNode) DeleteActorNodeListAt(actor, rootNode);
}

// Counts a whole sibling ring with all descendants. Two siblings, one of them with a single child,
// give 3. It also stops at a null next, so an open list can be counted too.
unsigned int CountActorNodes(_TBActorNode* rootNode) {
  if (!rootNode) return 0;
  unsigned int n = 0;
  _TBActorNode* node = rootNode;
  do {
    n += 1;
    if (node->children) n += CountActorNodes(node->children);
    node = node->next;
  } while (node && node != rootNode);
  return n;
}

// Counts one subtree and leaves the node's siblings out: a node with two childless children gives
// 3, however many siblings it has.
unsigned int CountActorNodesFromNode(_TBActorNode* rootNode) {
  if (!rootNode) return 0;
  return 1 + (rootNode->children ? CountActorNodes(rootNode->children) : 0);
}

// --- Loading --------------------------------------------------------------------------------------------

_TBActor* bFixupActorImage(void* image, int size, _TBPackageID packageId, const char* name) {
  // An image this run checked and fixed up before (an in-memory package whose resources are made
  // again) is in host order with addresses in it, its run-time parts gone with the actor deleted: it
  // is made again without checking, swapping or moving anything. Only the engine's record of fixed
  // images can say so, never the image's own bytes.
  const bool again = image && size > 0 && bkImageFixedUp(image, (unsigned int)size);
  u8* const base = (u8*)image;
  _TBActor* actor = (_TBActor*)image;
  // Swapping or adding the base a second time would corrupt the image, so this whole step is kept
  // to the first pass.
  if (!again) {
    char why[160];
    RegionMap map;
    if (!image || size <= 0 || !CheckActorImage((const u8*)image, (u32)size, &map, why, sizeof why)) {
      // A null image or a bad size skips the checker, which would have filled in the reason, so
      // one is written here for the log.
      if (!image || size <= 0) snprintf(why, sizeof why, "%d bytes cannot hold an actor", size);
      bkPrintf("bLoadActorByCRC: actor %s refused: %s\n", name, why);
      map.Free();
      return nullptr;
    }
    for (int i = 0; i < map.count; ++i)
      if (map.regions[i].kind != kRegSkinExtra) SwapRegion(base, map.regions[i], actor);
    // The bind-pose records are swapped by the skin's layout, read from the now swapped header.
    for (int i = 0; i < map.count; ++i)
      if (map.regions[i].kind == kRegSkinExtra) SwapRegion(base, map.regions[i], actor);
    map.Free();
  }
  // Offsets become addresses the first time only: moved by no base, an address stays as it is.
  u8* const reloc = again ? nullptr : base;

  actor->resInfo.packageId = packageId;
  actor->drawSync = 0;
  actor->lastFrameCount = 0;

  Conv(actor->rootNode, reloc);
  Conv(actor->animSegments, reloc);
  // The table holds offsets too, so an entry must be converted before its segment can be touched.
  // The index is renumbered to the table position, whatever the file held.
  for (u32 i = 0; i < actor->numAnimSegments; ++i) {
    Conv(actor->animSegments[i], reloc);
    actor->animSegments[i]->index = (s32)i;
  }
  // Must come before the node walk, which adds this address to the event offsets.
  Conv(actor->animEventData, reloc);
  for (u32 i = 0; i < actor->numAnimSegments; ++i) {
    _TBActorAnimSegment* seg = actor->animSegments[i];
    Conv(seg->name, reloc);
    Conv(seg->animNode, reloc);
    for (s32 k = 0; k < seg->noofNodes; ++k) {
      TBPtr32<_TBActorAnimNode>& entry = seg->animNode[k];
      Conv(entry, reloc);
      // A segment may have no track for a node; that entry is null and has no keys to relocate.
      if (!entry) continue;
      Conv(entry->positionKeys, reloc);
      Conv(entry->scaleKeys, reloc);
      Conv(entry->orientationKeys, reloc);
    }
    seg->actor = actor;
  }
  Conv(actor->animSegmentNames, reloc);
  // Cleared before the node walk, so the file's values of these bits do not survive the load.
  actor->flags &= ~(u32)(BACTORFLAG_SOLID | BACTORFLAG_CKEY | BACTORFLAG_ALPHA);
  Conv(actor->nodePtrs, reloc);
  if (actor->rootNode) FixupActorNodeList(reloc, actor->rootNode, 0, actor);
  if (actor->flags & BACTORFLAG_SOFTSKIN) bFixupSoftSkin(actor, !again);
  if (again) bRestoreMorphBase(actor);
  return actor;
}

namespace {

// Carries the loader's arguments through the untyped context pointer to ActorFixup. The name needs
// 11 bytes: "0x", eight hex digits and the terminator.
struct ActorLoad {
  _TBPackageID packageId;
  char name[16];
};

void* ActorFixup(unsigned char* image, int size, void* context) {
  const ActorLoad* load = (const ActorLoad*)context;
  return bFixupActorImage(image, size, load->packageId, load->name);
}

}  // namespace

_TBResourceInfo* bLoadActorByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  if (!pakIndex) return nullptr;
  ActorLoad load;
  load.packageId = pakIndex->id;
  snprintf(load.name, sizeof load.name, "0x%08x", crc);
  // bkLoadFixedUpFile notes an image of an in-memory package once made, and refuses one made as
  // another kind of resource; a refused block read from the disc is freed.
  _TBActor* actor = (_TBActor*)bkLoadFixedUpFile(pakIndex, crc, ActorFixup, &load);
  // bDeleteActor casts this pointer straight back to an actor, so resInfo has to stay the first
  // member.
  return actor ? &actor->resInfo : nullptr;
}

// Nodes and skin go first because their records lie in the image. The block is freed last, and
// just when packageId.loaded is clear; otherwise it stays in place, as with the in-memory packages
// whose images bFixupActorImage can make again.
void bDeleteActor(_TBResourceInfo* resource) {
  _TBActor* actor = (_TBActor*)resource;
  if (!actor) return;
  DeleteActorNodeList(actor, actor->rootNode);
  if (actor->flags & BACTORFLAG_SOFTSKIN) bDeleteSoftSkin(actor);
  if (!actor->resInfo.packageId.loaded) bkHeapFree(actor);
}
