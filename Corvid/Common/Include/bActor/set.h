// Sets: static scenery stored as "SET " resources. A set is a regular grid of region cells over a box,
// each cell listing its textured primitives, with the vertices in a vertex buffer made from the vertices
// stored after the primitives, or in display-list form. The loader checks the image against its size,
// turns its offsets into addresses, resolves the textures by name CRC in the set's package and group,
// makes the vertex buffer and a table of one out-code word per grid corner; the delete function frees
// them again.
#pragma once
#include "bActor/actor.h"
#include "bDisplay/primitive.h"
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

struct _TBTexture;

/// The only method: a grid of region cells.
#define BSETMETHOD_REGCELLS 0

/// Where the cell grid starts in a region-cells image.
#define BSET_CELLS_OFFSET 176

struct _TBRegCellPrim {
  s32 type;
  TBPtr32<_TBTexture> texture;   // the texture's name CRC in the file, the texture once loaded
  s32 noofPrimVerts;
  u16 noofVerts;
  u16 flags;
  TBPtr32<_TBTexture> texture2;  // a second texture, as texture
  u32 pad;
};
static_assert(sizeof(_TBRegCellPrim) == 24, "a region-cell primitive is 24 bytes");

struct _TBRegCell {
  s32 noofPrims;
  s32 noofVerts;
  TBPtr32<_TBRegCellPrim> prims;  // set at load: the cell's first primitive
  s32 firstVert;
  s32 noofSolidPrims;
  s32 noofCKeyPrims;
  s32 noofAlphaPrims;
  s32 firstCKeyVert;
  s32 firstAlphaVert;
  u32 pad[7];
};
static_assert(sizeof(_TBRegCell) == 64, "a region cell is 64 bytes");

/// The common head of every set.
struct _TBSet {
  _TBResourceInfo resInfo;
  s32 method;  // BSETMETHOD_*
  u32 pad1, pad2, pad3;
  _TBStoredGeometry storedGeometry;
};
static_assert(sizeof(_TBSet) == 80, "a set's head is 80 bytes");

/// The run-time part of a region-cells set.
struct _TBSetRegCellHAL {
  TBPtr32<_TBVertexBuffer> vertBuffer;  // made at load when there is no display list
  TBPtr32<u32> outCodes;                // one word per grid corner, made at load
  u32 totalVertices;                    // vertices stored after the primitives
  u32 pad;
  TBPtr32<void> displaySegments;
  TBPtr32<void> displayList;            // non-zero when the set is drawn from display lists
  u32 vertexType;
  u32 pad2;
  TBPtr32<void> positionData;
  TBPtr32<void> normalData;
  TBPtr32<void> textureCoordData;
  TBPtr32<void> colourData;
};
static_assert(sizeof(_TBSetRegCellHAL) == 48, "a region-cells set's run-time part is 48 bytes");

struct _TBSetRegCells : _TBSet {
  s32 xNoofCells, yNoofCells, zNoofCells;
  float xBoundMin, xBoundMax, yBoundMin, yBoundMax, zBoundMin, zBoundMax;
  TBPtr32<_TBRegCell> cells;  // set at load to the grid at BSET_CELLS_OFFSET
  u32 flags;
  u32 pad2;
  _TBSetRegCellHAL hal;
};
static_assert(sizeof(_TBSetRegCells) == BSET_CELLS_OFFSET, "a region-cells set's head is 176 bytes");

/// The set drawn last and the frame it was drawn in (reset at start-up).
extern _TBSet* lastSetDrawn;
extern u32 lastSetFrame;

/// Starts the set module: 1.
int bInitSet();
int bInitSetPlatformSpecific();
void bShutdownSet();

/// The load function of EBRESTYPE_SET: the set, or NULL when the member is missing or refused (logged).
_TBResourceInfo* bLoadSetByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// Frees what the set owns, and the set itself unless it lives in a package held in memory.
void bDeleteSet(_TBResourceInfo* set);
static inline void bDeleteSet(_TBSet* set) { bDeleteSet(&set->resInfo); }

/// Checks a "SET " image of size bytes and fixes it up in place for the package packageId; NULL with a
/// log line naming the fault when it is malformed.
_TBSet* bFixupSetImage(void* image, int size, _TBPackageID packageId);

/// A vertex buffer of count single-texture vertices over vertices (used in place), or NULL.
_TBVertexBuffer* MakeVertexBuffer(void* vertices, int count);

/// The region-cells method's fix-up (after the image is checked) and delete.
int bRegCellsFixUp(_TBSet* set);
void bRegCellsDelete(_TBSet* set);
