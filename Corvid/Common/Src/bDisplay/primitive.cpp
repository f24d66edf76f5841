// Vertex layouts and vertex buffers: the size, offset and name tables of the vertex types, and the
// buffers that callers lock, fill, unlock and draw in ranges, with their busy stamps.
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "sdk/os.h"

// Creating a buffer allocates a record and links it into a circular list headed by
// bVertexBufferList; the draw calls turn a vertex range into an address and pass it to the plain
// primitive calls. The stamp lastFlipUsed ties these together: when it equals bFlipCount the
// graphics processor may still be reading the memory, so lock and destroy wait for idle first.
// Callers lock, write, unlock to push the data out of the processor cache, then draw. The list
// head must already point at itself before the first create, because linking goes through its
// prev.
_TBVertexBuffer bVertexBufferList;
_TBIndexBuffer bIndexBufferList;
s32 bLastVtxFormat = -1;
s32 bLastVtxFlags = 0;
float bNormalLength = 20.0f;
GXColor bLineColour = {255, 255, 255, 255};

// Bytes per vertex, indexed by vertex type. The step from single to dual to tri to quad adds 8
// bytes each time, so types 0, 2, 4 and 6 take 36, 44, 52 and 60. Types 13 to 25 have size 0.
const int vertexSizeTable[BVERTTYPE_NOOF] = {36, 24, 44, 32, 52, 40, 60, 48, 52, 60, 68, 76, 16, 0,
                                             0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  36};

// Byte offsets in the order position, normal, u, colour, with -1 for a part the type lacks. They
// must agree with vertexSizeTable: type 0 has its colour at 24 and u at 28, and 8 bytes of texture
// coordinates end at its size of 36. The last type is laid out the other way round, with u first
// and position at 24.
const _TBVertexOffsetInfo vertexOffsetTable[BVERTTYPE_NOOF] = {
    {0, 12, 28, 24},   {0, -1, 16, 12},   {0, 12, 28, 24},   {0, -1, 16, 12},   {0, 12, 28, 24},
    {0, -1, 16, 12},   {0, 12, 28, 24},   {0, -1, 16, 12},   {0, 28, 44, 40},   {0, 28, 44, 40},
    {0, 28, 44, 40},   {0, 28, 44, 40},   {0, -1, -1, 12},   {-1, -1, -1, -1},  {-1, -1, -1, -1},
    {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},
    {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},  {-1, -1, -1, -1},
    {-1, -1, -1, -1},  {24, 12, 0, 8},
};

const char* const vtypeLUT[BVERTTYPE_NOOF] = {
    "BVERTTYPE_SINGLE",
    "BVERTTYPE_SINGLE2D",
    "BVERTTYPE_DUAL",
    "BVERTTYPE_DUAL2D",
    "BVERTTYPE_TRI",
    "BVERTTYPE_TRI2D",
    "BVERTTYPE_QUAD",
    "BVERTTYPE_QUAD2D",
    "BVERTTYPE_BLENDEDSINGLE",
    "BVERTTYPE_BLENDEDDUAL",
    "BVERTTYPE_BLENDEDTRI",
    "BVERTTYPE_BLENDEDQUAD",
    "BVERTTYPE_POINTSPRITE",
    "BVERTTYPE_DISPLAYLIST",
    "BVERTTYPE_DISPLAYLIST_2COLOUR",
    "BVERTTYPE_DISPLAYLIST_ENVMAP",
    "BVERTTYPE_DISPLAYLIST_INDEXED",
    "BVERTTYPE_DISPLAYLIST_INDEXED_2COLOUR",
    "BVERTTYPE_DISPLAYLIST_1BONE",
    "BVERTTYPE_DISPLAYLIST_1BONE_2COLOUR",
    "BVERTTYPE_DISPLAYLIST_1BONE_ENVMAP",
    "BVERTTYPE_DISPLAYLIST_1BONE_INDEXED",
    "BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_2COLOUR",
    "BVERTTYPE_FONT",
    "BVERTTYPE_DISPLAYLIST_INDEXED_ENVMAP",
    "BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_ENVMAP",
    "BVERTTYPE_PATCHCONTROL",
};

int bGetVertexSize(int vertType) {
  if (vertType < 0 || vertType >= BVERTTYPE_NOOF) return 0;
  return vertexSizeTable[vertType];
}

// Any output pointer may be null. An out-of-range type yields -1 for all four parts, the same
// answer as a type without a layout.
void bGetVertexOffsets(int vertType, int* pos, int* norm, int* u, int* col) {
  static const _TBVertexOffsetInfo kNone = {-1, -1, -1, -1};
  const _TBVertexOffsetInfo& o = vertType >= 0 && vertType < BVERTTYPE_NOOF ? vertexOffsetTable[vertType] : kNone;
  if (pos) *pos = o.pos;
  if (norm) *norm = o.norm;
  if (u) *u = o.u;
  if (col) *col = o.col;
}

// The parameter is unsigned, so a negative type arrives as a huge value and one comparison catches
// both ends.
const char* bGetVertexTypeName(unsigned int vertType) {
  return vertType < BVERTTYPE_NOOF ? vtypeLUT[vertType] : "UNKNOWN";
}

// --- Vertex buffers --------------------------------------------------------------------------------------

namespace {

/// Fills a new record, stamps it not in use, links it at the tail of the list and hands it out.
void SetUpAndLink(_TBVertexBuffer* vb, void* verts, int noofVertices, int size, unsigned int flags,
                  unsigned int vertexType, _TBVertexBuffer** vbPtr) {
  memset((void*)vb, 0, sizeof *vb);
  vb->verts = verts;
  vb->noofVertices = noofVertices;
  vb->vertexSize = size;
  vb->flags = flags;
  vb->vertexType = (s32)vertexType;
  // Any stamp other than the current flip reads as idle, so the first lock of a new buffer does
  // not wait.
  vb->lastFlipUsed = bFlipCount - 1;
  // Inserting just before the head is the same as appending at the tail. Both neighbours are read
  // from the head before its prev is overwritten.
  vb->next = &bVertexBufferList;
  vb->prev = bVertexBufferList.prev;
  bVertexBufferList.prev->next = vb;
  bVertexBufferList.prev = vb;
  *vbPtr = vb;
}

/// The checks both create calls share; the vertex size, or -1 with a logged reason.
int CreateChecks(const char* who, int* noofVertices, unsigned int vertexType) {
  if (!bDisplayInfo.started) return -1;
  if (vertexType >= BVERTTYPE_NOOF) {
    bkPrintf("%s: Vertex type %u [%s] has no layout\n", who, vertexType, bGetVertexTypeName(vertexType));
    return -1;
  }
  if (*noofVertices < 0) {
    bkPrintf("%s: %d vertices refused\n", who, *noofVertices);
    return -1;
  }
  // The count is raised through the pointer, so the caller also allocates and records one vertex
  // rather than none.
  if (*noofVertices == 0) *noofVertices = 1;
  // This can be 0 for types 13 to 25. The create calls refuse only negative sizes, so such a
  // buffer is made with no vertex bytes.
  return bGetVertexSize((int)vertexType);
}

/// Whether the range lies inside the buffer; nothing is drawn otherwise.
bool RangeInside(const _TBVertexBuffer* vb, int firstVertex, int vertCount) {
  if (!vb || firstVertex < 0 || vertCount < 0) return false;
  // The sum is taken in 64 bits so that a large start plus a count cannot wrap to a small number.
  // With 100 vertices, start 90 and count 10 pass, while count 11 is refused.
  return (long long)firstVertex + vertCount <= vb->noofVertices;
}

void* RangeStart(const _TBVertexBuffer* vb, int firstVertex) {
  return (u8*)vb->verts + (size_t)firstVertex * (size_t)vb->vertexSize;
}

}  // namespace

// Returns 1 on success and 0 on failure; on failure *vbPtr is left as it was, so callers must test
// the result.
int bdVertexBufferCreate(_TBVertexBuffer** vbPtr, int noofVertices, unsigned int vertexType, unsigned int flags,
                         int noofBuffers) {
  (void)noofBuffers;  // every buffer holds one copy of its vertices
  const int size = CreateChecks("bdVertexBufferCreate", &noofVertices, vertexType);
  if (size < 0) return 0;
  // In 32 bits, 119,304,648 vertices of 36 bytes would wrap to just 32 bytes; the 64-bit product
  // is caught by the limit below.
  const unsigned long long bytes = (unsigned long long)noofVertices * (unsigned)size + sizeof(_TBVertexBuffer);
  if (bytes > 0x7FFFFFFFull) {
    bkPrintf("bdVertexBufferCreate: %d vertices of %d bytes are too many\n", noofVertices, size);
    return 0;
  }
  _TBVertexBuffer* vb = (_TBVertexBuffer*)bkHeapAlloc((unsigned int)bytes, "File", 0, 0x2003);
  if (!vb) {
    bkPrintf("bdVertexBufferCreate: out of memory for %d vertices\n", noofVertices);
    return 0;
  }
  // The vertices sit directly behind the record in the same block, so one free releases both and a
  // locked pointer dies with the buffer.
  SetUpAndLink(vb, vb + 1, noofVertices, size, flags, vertexType, vbPtr);
  return 1;
}

int bVertexBufferCreateCopy(_TBVertexBuffer** vbPtr, int noofVertices, unsigned int vertexType, unsigned int flags,
                            void* data, int noofBuffers) {
  (void)noofBuffers;
  const int size = CreateChecks("bVertexBufferCreateCopy", &noofVertices, vertexType);
  if (size < 0) return 0;
  _TBVertexBuffer* vb = (_TBVertexBuffer*)bkHeapAlloc(sizeof(_TBVertexBuffer), "File", 0, 0x2003);
  if (!vb) {
    bkPrintf("bVertexBufferCreateCopy: out of memory for the buffer record\n");
    return 0;
  }
  // Despite the function's name, the record keeps the caller's pointer and copies no vertices. The
  // caller must keep the data alive while the buffer is used and release it itself, since destroy
  // frees only the record.
  SetUpAndLink(vb, data, noofVertices, size, flags, vertexType, vbPtr);
  return 1;
}

void bdVertexBufferDestroy(_TBVertexBuffer* vbPtr) {
  if (!vbPtr) return;
  // The wait has to come before the free, or the heap could reuse memory that queued commands
  // still read.
  if (vbPtr->lastFlipUsed == bFlipCount) bBlockUntilIdle();
  vbPtr->prev->next = vbPtr->next;
  vbPtr->next->prev = vbPtr->prev;
  bkHeapFree(vbPtr);
}

void* bdVertexBufferLock(_TBVertexBuffer* vbPtr, unsigned int flags) {
  (void)flags;
  if (!vbPtr) return nullptr;
  // The stamp is not cleared by the wait, so a second lock in the same flip waits again.
  if (vbPtr->lastFlipUsed == bFlipCount) bBlockUntilIdle();
  return vbPtr->verts;
}

void bdVertexBufferUnlock(_TBVertexBuffer* vbPtr) {
  if (!vbPtr) return;
  // Writes the cached vertices back to main memory, where the graphics processor reads them. The
  // whole buffer is stored, however little was changed.
  DCStoreRange(vbPtr->verts, (u32)vbPtr->noofVertices * (u32)vbPtr->vertexSize);
}

void bdIndexBufferDestroy(_TBIndexBuffer* ibPtr) {
  if (!ibPtr) return;
  if (ibPtr->lastFlipUsed == bFlipCount) bBlockUntilIdle();
  // Unlike vertex buffers, an index buffer may be unlinked, so its neighbours are touched only
  // when both links are set.
  if (ibPtr->next && ibPtr->prev) {
    ibPtr->prev->next = ibPtr->next;
    ibPtr->next->prev = ibPtr->prev;
  }
  if (ibPtr->suspendedData) bkHeapFree(ibPtr->suspendedData);
  bkHeapFree(ibPtr);
}

void bdDrawPrimitiveVB(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount) {
  if (!RangeInside(vbPtr, firstVertex, vertCount)) return;
  bdDrawPrimitive(primType, RangeStart(vbPtr, firstVertex), vertCount, (unsigned int)vbPtr->vertexType);
  // Marks the buffer idle again, so a lock later in this flip does not stall. Only the indexed
  // draw leaves it marked busy.
  vbPtr->lastFlipUsed = bFlipCount - 1;
}

void bDrawPrimitiveVBNormalVector(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount) {
  if (!RangeInside(vbPtr, firstVertex, vertCount)) return;
  bDrawPrimitiveNormalVector(primType, RangeStart(vbPtr, firstVertex), vertCount, (unsigned int)vbPtr->vertexType);
  vbPtr->lastFlipUsed = bFlipCount - 1;
}

void bDrawPrimitiveVBLineDraw(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount) {
  if (!RangeInside(vbPtr, firstVertex, vertCount)) return;
  bDrawPrimitiveLineMode(primType, RangeStart(vbPtr, firstVertex), vertCount, (unsigned int)vbPtr->vertexType);
  vbPtr->lastFlipUsed = bFlipCount - 1;
}

void bDrawPrimitiveVBIndexed(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount) {
  if (!RangeInside(vbPtr, firstVertex, vertCount)) return;
  bdDrawPrimitiveIndex(primType, RangeStart(vbPtr, firstVertex), vertCount, (unsigned int)vbPtr->vertexType);
  // The graphics processor reads this buffer's memory when it runs the commands.
  vbPtr->lastFlipUsed = bFlipCount;
}
