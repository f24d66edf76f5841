// Vertex types, primitives and vertex buffers: the 27 vertex types with their layouts, the nine
// primitive types, the immediate-mode draws (direct, scaled, normal vectors, line mode, indexed), the
// graphics processor's vertex descriptor cache, and vertex buffers that callers lock, fill, unlock and
// draw in ranges.
//
// Every draw goes through vertex format 0. GXBegin takes at most 65535 vertices: a draw whose emitted
// vertex count is larger is split into several primitives where the primitive type allows it (point,
// line, triangle and quad lists; strips and fans are refused with a logged message).
#pragma once
#include "bKernel/bTypes.h"
#include "sdk/gx.h"

enum EVertexType {
  BVERTTYPE_SINGLE = 0,
  BVERTTYPE_SINGLE2D = 1,
  BVERTTYPE_DUAL = 2,
  BVERTTYPE_DUAL2D = 3,
  BVERTTYPE_TRI = 4,
  BVERTTYPE_TRI2D = 5,
  BVERTTYPE_QUAD = 6,
  BVERTTYPE_QUAD2D = 7,
  BVERTTYPE_BLENDEDSINGLE = 8,
  BVERTTYPE_BLENDEDDUAL = 9,
  BVERTTYPE_BLENDEDTRI = 10,
  BVERTTYPE_BLENDEDQUAD = 11,
  BVERTTYPE_POINTSPRITE = 12,
  BVERTTYPE_DISPLAYLIST = 13,
  BVERTTYPE_DISPLAYLIST_2COLOUR = 14,
  BVERTTYPE_DISPLAYLIST_ENVMAP = 15,
  BVERTTYPE_DISPLAYLIST_INDEXED = 16,
  BVERTTYPE_DISPLAYLIST_INDEXED_2COLOUR = 17,
  BVERTTYPE_DISPLAYLIST_1BONE = 18,
  BVERTTYPE_DISPLAYLIST_1BONE_2COLOUR = 19,
  BVERTTYPE_DISPLAYLIST_1BONE_ENVMAP = 20,
  BVERTTYPE_DISPLAYLIST_1BONE_INDEXED = 21,
  BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_2COLOUR = 22,
  BVERTTYPE_FONT = 23,
  BVERTTYPE_DISPLAYLIST_INDEXED_ENVMAP = 24,
  BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_ENVMAP = 25,
  BVERTTYPE_PATCHCONTROL = 26,
  BVERTTYPE_NOOF = 27,
};

enum EBPrimType {
  BDPRIMTYPE_POINTLIST = 0,
  BDPRIMTYPE_LINELIST = 1,
  BDPRIMTYPE_LINESTRIP = 2,
  BDPRIMTYPE_TRIANGLELIST = 3,
  BDPRIMTYPE_TRIANGLESTRIP = 4,
  BDPRIMTYPE_TRIANGLEFAN = 5,
  BDPRIMTYPE_QUADLIST = 6,         // quads in strip order, re-ordered 1, 3, 2, 0
  BDPRIMTYPE_QUADSTRIP = 7,        // drawn as a triangle strip
  BDPRIMTYPE_QUADLIST_RING = 8,    // quads in perimeter order, sent unchanged
  BDPRIMTYPE_NOOF = 9,
};

/// The most vertices one GXBegin takes.
#define BDMAX_PRIM_VERTS 65535

// Vertex colour: `colour` as a word, or `rgba` bytes red, green, blue, alpha (sent in that order).
#define BVERTEX_COLOUR  \
  union {               \
    u32 colour;         \
    u8 rgba[4];         \
  }

struct _TBPrimVertex {
  float x, y, z;
  float xn, yn, zn;
  BVERTEX_COLOUR;
  float u, v;
};
struct _TBPrimVertex2D {
  float x, y, z;
  BVERTEX_COLOUR;
  float u, v;
};
struct _TBDualPrimVertex : _TBPrimVertex {
  float u2, v2;
};
struct _TBDualPrimVertex2D : _TBPrimVertex2D {
  float u2, v2;
};
struct _TBTriPrimVertex : _TBDualPrimVertex {
  float u3, v3;
};
struct _TBTriPrimVertex2D : _TBDualPrimVertex2D {
  float u3, v3;
};
struct _TBQuadPrimVertex : _TBTriPrimVertex {
  float u4, v4;
};
struct _TBQuadPrimVertex2D : _TBTriPrimVertex2D {
  float u4, v4;
};
struct _TBBlendedPrimVertex {
  float x, y, z;
  float weight[3];
  union {
    u32 matrixIndices;
    u8 matrixIndex[4];
  } mtx;
  float xn, yn, zn;
  BVERTEX_COLOUR;
  float u, v;
};
struct _TBDualBlendedPrimVertex {
  float x, y, z;
  float weight[3];
  u8 matrixIndex[4];
  float xn, yn, zn;
  BVERTEX_COLOUR;
  float u, v, u2, v2;
};
struct _TBTriBlendedPrimVertex : _TBDualBlendedPrimVertex {
  float u3, v3;
};
struct _TBQuadBlendedPrimVertex : _TBTriBlendedPrimVertex {
  float u4, v4;
};
struct _TBPointSpritePrimVertex {
  float x, y, z;
  BVERTEX_COLOUR;
};
struct _TBPatchControlVertex {
  float u, v;
  BVERTEX_COLOUR;
  float xn, yn, zn;
  float x, y, z;
};

static_assert(sizeof(_TBPrimVertex) == 36 && sizeof(_TBPrimVertex2D) == 24, "vertex sizes");
static_assert(sizeof(_TBDualPrimVertex) == 44 && sizeof(_TBDualPrimVertex2D) == 32, "vertex sizes");
static_assert(sizeof(_TBTriPrimVertex) == 52 && sizeof(_TBTriPrimVertex2D) == 40, "vertex sizes");
static_assert(sizeof(_TBQuadPrimVertex) == 60 && sizeof(_TBQuadPrimVertex2D) == 48, "vertex sizes");
static_assert(sizeof(_TBBlendedPrimVertex) == 52 && sizeof(_TBDualBlendedPrimVertex) == 60, "vertex sizes");
static_assert(sizeof(_TBTriBlendedPrimVertex) == 68 && sizeof(_TBQuadBlendedPrimVertex) == 76, "vertex sizes");
static_assert(sizeof(_TBPointSpritePrimVertex) == 16 && sizeof(_TBPatchControlVertex) == 36, "vertex sizes");

/// Byte offsets of the components of a vertex type, -1 where it has none.
struct _TBVertexOffsetInfo {
  int pos, norm, u, col;
};

extern const int vertexSizeTable[BVERTTYPE_NOOF];
extern const _TBVertexOffsetInfo vertexOffsetTable[BVERTTYPE_NOOF];
extern const char* const vtypeLUT[BVERTTYPE_NOOF];

/// A block of vertices. Made by bdVertexBufferCreate it is one heap block, the record followed by its
/// vertices; made by bVertexBufferCreateCopy the vertices are the caller's.
struct _TBVertexBuffer {
  void* verts;
  s32 noofVertices;
  s32 vertexSize;
  u32 flags;             // kept, not interpreted
  s32 vertexType;        // EVertexType
  _TBVertexBuffer* next;
  _TBVertexBuffer* prev;
  u32 lastFlipUsed;      // busy stamp: the graphics processor may read it while this equals bFlipCount
};

struct _TBIndexBuffer {
  void* suspendedData;
  s32 noofIndices;
  s32 indexBits;
  u32 lastFlipUsed;
  _TBIndexBuffer* next;
  _TBIndexBuffer* prev;
};

extern _TBVertexBuffer bVertexBufferList;
extern _TBIndexBuffer bIndexBufferList;
/// The vertex descriptor cache.
extern s32 bLastVtxFormat;
extern s32 bLastVtxFlags;
/// Length of the normal-vector draw's lines, and the colour of every line of the line-mode draw.
extern float bNormalLength;
extern GXColor bLineColour;

/// Vertex descriptor flags.
#define BVTXDESC_CLR1 0x1
#define BVTXDESC_BYTYPE 0x2
#define BVTXDESC_INDEXED 0x4

// --- Vertex descriptor and layouts --------------------------------------------------------------------------

/// Sets the vertex descriptor for a type; 1 when set or already current, 0 for a type with none.
int bSetupVtxDesc(int vertType, int flags);
/// Bytes per vertex of a type; 0 for a number outside the table.
int bGetVertexSize(int vertType);
/// Writes each requested component offset (pointers may be NULL); -1 for a number outside the table.
void bGetVertexOffsets(int vertType, int* pos, int* norm, int* u, int* col);
/// The name of a vertex type, "UNKNOWN" beyond the last.
const char* bGetVertexTypeName(unsigned int vertType);

// --- Immediate draws -------------------------------------------------------------------------------------

void bdDrawPrimitive(unsigned int primType, _TBPrimVertex* vertices, int vertCount);
/// Draws vertCount vertices of vertType as primType; types the path does not take are logged.
void bdDrawPrimitive(unsigned int primType, void* vertices, int vertCount, unsigned int vertType);
/// As bdDrawPrimitive with each position moved along its normal by the three factors of scale.
void bDrawPrimitiveScaled(unsigned int primType, void* vertices, int vertCount, unsigned int vertType, float* scale);
/// One line per vertex along its normal (bNormalLength); primType is not used.
void bDrawPrimitiveNormalVector(unsigned int primType, void* vertices, int vertCount, unsigned int vertType);
/// The edges of triangle lists, triangle strips and quad lists as lines of bLineColour.
void bDrawPrimitiveLineMode(unsigned int primType, void* vertices, int vertCount, unsigned int vertType);
/// Through vertex arrays over the given vertices with 16-bit indices 0 .. vertCount - 1.
void bdDrawPrimitiveIndex(unsigned int primType, void* vertices, int vertCount, unsigned int vertType);

// --- Vertex buffers -----------------------------------------------------------------------------------------

/// Vertices firstVertex .. firstVertex + vertCount - 1 of a buffer; a range past its end draws nothing.
void bdDrawPrimitiveVB(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
void bDrawPrimitiveVBNormalVector(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
void bDrawPrimitiveVBLineDraw(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
void bDrawPrimitiveVBIndexed(unsigned int primType, _TBVertexBuffer* vbPtr, int firstVertex, int vertCount);
/// 1 after storing the new buffer through vbPtr; 0 (nothing stored) when the display is not started,
/// the type has no size or the count is negative, or memory runs out.
int bdVertexBufferCreate(_TBVertexBuffer** vbPtr, int noofVertices, unsigned int vertexType, unsigned int flags,
                         int noofBuffers);
/// As bdVertexBufferCreate over the caller's vertex memory, used in place.
int bVertexBufferCreateCopy(_TBVertexBuffer** vbPtr, int noofVertices, unsigned int vertexType, unsigned int flags,
                            void* data, int noofBuffers);
/// Waits for the graphics processor when the buffer is in use this frame; NULL is ignored.
void bdVertexBufferDestroy(_TBVertexBuffer* vbPtr);
/// The vertex memory, after waiting for the graphics processor when the buffer is in use this frame.
void* bdVertexBufferLock(_TBVertexBuffer* vbPtr, unsigned int flags);
/// Makes the CPU's writes visible to the graphics processor.
void bdVertexBufferUnlock(_TBVertexBuffer* vbPtr);
/// Unlinks and frees an index buffer (and its data).
void bdIndexBufferDestroy(_TBIndexBuffer* ibPtr);
