// "SET " resources: the checks of the image, its fix-up (byte order, offsets, textures, vertex buffer and
// out-code table) and its deletion.
#include "bActor/set.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

_TBSet* lastSetDrawn = nullptr;
u32 lastSetFrame = 0;

namespace {

typedef int (*TBSetFixupFunction)(_TBSet* set);
typedef void (*TBSetDeleteFunction)(_TBSet* set);

const TBSetFixupFunction fixupSet[] = {bRegCellsFixUp};
const TBSetDeleteFunction deleteSet[] = {bRegCellsDelete};
const int kNoofMethods = (int)(sizeof fixupSet / sizeof fixupSet[0]);

// The heap category of the out-code tables.
const unsigned short kOutCodeTag = 0x2002;

inline u32 Be32(const u8* p) { return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3]; }
inline void Sw32(u8* p) {
  const u32 v = Be32(p);
  memcpy(p, &v, 4);
}
inline void Sw16(u8* p) {
  const u8 t = p[0];
  p[0] = p[1];
  p[1] = t;
}

inline u64 NoofCells(const _TBSetRegCells* s) { return (u64)s->xNoofCells * (u64)s->yNoofCells * (u64)s->zNoofCells; }
inline u64 NoofCorners(const _TBSetRegCells* s) {
  return ((u64)s->xNoofCells + 1) * ((u64)s->yNoofCells + 1) * ((u64)s->zNoofCells + 1);
}

// The primitives of every cell (the cells must lie inside the image).
u64 NoofPrims(const _TBSetRegCells* s) {
  u64 total = 0;
  const _TBRegCell* cells = (const _TBRegCell*)((const u8*)s + BSET_CELLS_OFFSET);
  for (u64 c = 0; c < NoofCells(s); ++c) total += (u64)(u32)cells[c].noofPrims;
  return total;
}

// The out-code words, then two texture name CRCs for each primitive: the CRCs are written back into
// the primitives when the set is deleted, so that an image kept in its package can be made again.
inline u64 OutCodeBlockBytes(const _TBSetRegCells* s) { return 4 * NoofCorners(s) + 8 * NoofPrims(s); }

// Checks a region-cells image whose 176-byte head is already in host order; the cells are read in the
// file's order when bigEndian is set. NULL when it is sound, else the fault.
const char* CheckRegCells(const _TBSetRegCells* s, const u8* image, u64 size, bool bigEndian, char* why, size_t whySize) {
  auto field = [&](const s32& v) { return bigEndian ? (s32)Be32((const u8*)&v) : v; };
  if (s->xNoofCells < 1 || s->yNoofCells < 1 || s->zNoofCells < 1) {
    snprintf(why, whySize, "a grid of %d x %d x %d cells", s->xNoofCells, s->yNoofCells, s->zNoofCells);
    return why;
  }
  // Two counts first: the product of all three could wrap around to a small number.
  const u64 xyCells = (u64)s->xNoofCells * (u64)s->yNoofCells;
  const u64 cellCount = NoofCells(s);
  if (xyCells > size / sizeof(_TBRegCell) || cellCount > size / sizeof(_TBRegCell) || BSET_CELLS_OFFSET + cellCount * sizeof(_TBRegCell) > size) {
    snprintf(why, whySize, "%llu cells run past the end of its %llu bytes", (unsigned long long)cellCount,
             (unsigned long long)size);
    return why;
  }
  const _TBRegCell* cells = (const _TBRegCell*)(image + BSET_CELLS_OFFSET);
  const bool vertexBuffer = s->hal.displayList.raw() == 0;
  u64 prims = 0;
  for (u64 c = 0; c < cellCount; ++c) {
    const s32 n = field(cells[c].noofPrims), firstVert = field(cells[c].firstVert), noofVerts = field(cells[c].noofVerts);
    if (n < 0) {
      snprintf(why, whySize, "cell %llu has %d primitives", (unsigned long long)c, n);
      return why;
    }
    if (vertexBuffer && (firstVert < 0 || noofVerts < 0 || (u64)firstVert + (u64)noofVerts > s->hal.totalVertices)) {
      snprintf(why, whySize, "cell %llu uses vertices %d to %lld of %u", (unsigned long long)c, firstVert,
               (long long)firstVert + noofVerts, s->hal.totalVertices);
      return why;
    }
    prims += (u64)n;
  }
  const u64 primsEnd = BSET_CELLS_OFFSET + cellCount * sizeof(_TBRegCell) + prims * sizeof(_TBRegCellPrim);
  if (primsEnd > size) {
    snprintf(why, whySize, "%llu primitives run past the end of its %llu bytes", (unsigned long long)prims,
             (unsigned long long)size);
    return why;
  }
  if (vertexBuffer && primsEnd + (u64)s->hal.totalVertices * (u64)bGetVertexSize(BVERTTYPE_SINGLE) > size) {
    snprintf(why, whySize, "%u vertices run past the end of its %llu bytes", s->hal.totalVertices,
             (unsigned long long)size);
    return why;
  }
  const struct {
    u32 offset;
    const char* name;
  } offsets[] = {{s->hal.displayList.raw(), "display list"},        {s->hal.displaySegments.raw(), "display segments"},
                 {s->hal.positionData.raw(), "positions"},          {s->hal.normalData.raw(), "normals"},
                 {s->hal.textureCoordData.raw(), "texture coordinates"}, {s->hal.colourData.raw(), "colours"},
                 {s->storedGeometry.dataStreams[0].raw(), "data stream 0"}, {s->storedGeometry.dataStreams[1].raw(), "data stream 1"},
                 {s->storedGeometry.dataStreams[2].raw(), "data stream 2"}, {s->storedGeometry.dataStreams[3].raw(), "data stream 3"}};
  for (const auto& o : offsets)
    if (o.offset && (o.offset >= size || (o.offset & 3))) {
      snprintf(why, whySize, "its %s at offset 0x%x lie outside its %llu bytes", o.name, o.offset, (unsigned long long)size);
      return why;
    }
  return nullptr;
}

// Swaps the cells, the primitives and (in vertex-buffer form) the vertices of a checked image whose
// head is in host order already.
void SwapRegCells(_TBSetRegCells* s) {
  u8* p = (u8*)s + BSET_CELLS_OFFSET;
  const u64 cellCount = NoofCells(s);
  for (u64 w = 0; w < cellCount * sizeof(_TBRegCell); w += 4) Sw32(p + w);
  p += cellCount * sizeof(_TBRegCell);
  const u64 prims = NoofPrims(s);
  for (u64 k = 0; k < prims; ++k, p += sizeof(_TBRegCellPrim)) {
    Sw32(p + 0);
    Sw32(p + 4);
    Sw32(p + 8);
    Sw16(p + 12);
    Sw16(p + 14);
    Sw32(p + 16);
    Sw32(p + 20);
  }
  if (s->hal.displayList.raw()) return;
  // Every word but the colour, whose bytes are red, green, blue, alpha in memory order.
  const int size = bGetVertexSize(BVERTTYPE_SINGLE);
  int col = -1;
  bGetVertexOffsets(BVERTTYPE_SINGLE, nullptr, nullptr, nullptr, &col);
  for (u64 v = 0; v < s->hal.totalVertices; ++v, p += size)
    for (int w = 0; w + 4 <= size; w += 4)
      if (w != col) Sw32(p + w);
}

template <typename T>
inline void Conv(TBPtr32<T>& field, u8* base) {
  if (field.raw()) field.setRaw(field.raw() + (u32)(uintptr_t)base);
}

struct SetLoad {
  _TBPackageID packageId;
  unsigned int crc;
};

void* SetFixup(unsigned char* image, int size, void* context) {
  const SetLoad* load = (const SetLoad*)context;
  return bFixupSetImage(image, size, load->packageId);
}

}  // namespace

int bInitSetPlatformSpecific() {
  lastSetDrawn = nullptr;
  lastSetFrame = 0;
  return 1;
}

int bInitSet() { return bInitSetPlatformSpecific(); }

void bShutdownSet() {}

_TBVertexBuffer* MakeVertexBuffer(void* vertices, int count) {
  _TBVertexBuffer* vb = nullptr;
  if (!bVertexBufferCreateCopy(&vb, count, BVERTTYPE_SINGLE, 16, vertices, 1)) return nullptr;
  return vb;
}

_TBSet* bFixupSetImage(void* image, int size, _TBPackageID packageId) {
  if (!image || size < (int)sizeof(_TBSetRegCells) || ((uintptr_t)image & 3)) {
    bkPrintf("bLoadSetByCRC: set refused: %d bytes cannot hold a set\n", size);
    return nullptr;
  }
  u8* const base = (u8*)image;
  _TBSetRegCells* s = (_TBSetRegCells*)image;
  // An image this run checked and fixed up before (an in-memory package whose resources are made
  // again) is in host order with addresses in it and its texture CRCs written back: it is made again
  // without checking, swapping or moving anything. Only the engine's record can say so.
  const bool again = bkImageFixedUp(image, (unsigned int)size) != 0;
  if (!again) {
    // The head in host order, checked before the image is touched.
    _TBSetRegCells head;
    memcpy(&head, image, sizeof head);
    for (size_t w = 0; w < sizeof head; w += 4) Sw32((u8*)&head + w);
    char why[160];
    const char* problem = nullptr;
    if (head.method != BSETMETHOD_REGCELLS) {
      snprintf(why, sizeof why, "method %d is not region cells", head.method);
      problem = why;
    } else {
      problem = CheckRegCells(&head, base, (u64)size, true, why, sizeof why);
    }
    if (problem) {
      bkPrintf("bLoadSetByCRC: set refused: %s\n", problem);
      return nullptr;
    }
    // The resource header has its own swap; the rest of the head is words.
    const _TBResourceInfo info = s->resInfo;
    memcpy(image, &head, sizeof head);
    s->resInfo = info;
    bkSwapResourceInfo(&s->resInfo);
    SwapRegCells(s);
  }
  u8* const reloc = again ? nullptr : base;
  s->resInfo.packageId = packageId;
  for (auto& stream : s->storedGeometry.dataStreams) Conv(stream, reloc);
  if (!fixupSet[s->method]((_TBSet*)s)) return nullptr;
  Conv(s->hal.displayList, reloc);
  Conv(s->hal.displaySegments, reloc);
  Conv(s->hal.positionData, reloc);
  Conv(s->hal.normalData, reloc);
  Conv(s->hal.textureCoordData, reloc);
  Conv(s->hal.colourData, reloc);
  return (_TBSet*)s;
}

int bRegCellsFixUp(_TBSet* set) {
  _TBSetRegCells* s = (_TBSetRegCells*)set;
  u8* const base = (u8*)set;
  const u64 cellCount = NoofCells(s), primCount = NoofPrims(s);
  // The table first: without it the texture CRCs could not be given back at deletion.
  const u64 blockBytes = OutCodeBlockBytes(s);
  u32* block = blockBytes <= 0xFFFFFFFFu ? (u32*)bkHeapAlloc((unsigned int)blockBytes, "File", 0, kOutCodeTag) : nullptr;
  if (!block) {
    bkPrintf("bLoadSetByCRC: set refused: no memory for its out-code table\n");
    return 0;
  }
  memset(block, 0, 4 * NoofCorners(s));
  u32* crcs = block + NoofCorners(s);
  s->cells = (_TBRegCell*)(base + BSET_CELLS_OFFSET);
  _TBRegCellPrim* prim = (_TBRegCellPrim*)(base + BSET_CELLS_OFFSET + cellCount * sizeof(_TBRegCell));
  for (u64 c = 0; c < cellCount; ++c) {
    _TBRegCell& cell = s->cells[c];
    cell.prims = prim;
    for (s32 k = 0; k < cell.noofPrims; ++k, ++prim) {
      *crcs++ = prim->texture.raw();
      *crcs++ = prim->texture2.raw();
      prim->texture = (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, prim->texture.raw(), s->resInfo.packageId,
                                                       s->resInfo.groupId, 0);
      prim->texture2 = (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, prim->texture2.raw(), s->resInfo.packageId,
                                                        s->resInfo.groupId, 0);
    }
  }
  (void)primCount;
  s->hal.vertBuffer = nullptr;
  if (!s->hal.displayList.raw()) s->hal.vertBuffer = MakeVertexBuffer(prim, (int)s->hal.totalVertices);
  s->hal.outCodes = block;
  return 1;
}

void bRegCellsDelete(_TBSet* set) {
  _TBSetRegCells* s = (_TBSetRegCells*)set;
  if (s->hal.vertBuffer) {
    bdVertexBufferDestroy(s->hal.vertBuffer);
    s->hal.vertBuffer = nullptr;
  }
  if (s->hal.outCodes) {
    const u32* crcs = s->hal.outCodes.get() + NoofCorners(s);
    for (u64 c = 0; c < NoofCells(s); ++c) {
      _TBRegCell& cell = s->cells[c];
      for (s32 k = 0; k < cell.noofPrims; ++k) {
        cell.prims[k].texture.setRaw(*crcs++);
        cell.prims[k].texture2.setRaw(*crcs++);
      }
    }
    bkHeapFree(s->hal.outCodes);
    s->hal.outCodes = nullptr;
  }
}

_TBResourceInfo* bLoadSetByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  if (!pakIndex) return nullptr;
  SetLoad load = {pakIndex->id, crc};
  _TBSet* set = (_TBSet*)bkLoadFixedUpFile(pakIndex, crc, SetFixup, &load);
  if (!set) bkPrintf("bLoadSetByCRC: set 0x%08x not loaded\n", crc);
  return set ? &set->resInfo : nullptr;
}

void bDeleteSet(_TBResourceInfo* resource) {
  _TBSet* set = (_TBSet*)resource;
  if (!set) return;
  if (set->method >= 0 && set->method < kNoofMethods) deleteSet[set->method](set);
  if (!set->resInfo.packageId.loaded) bkHeapFree(set);
}
