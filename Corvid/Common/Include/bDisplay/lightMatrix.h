// Light matrices: "LTMX" resources, a grid of precomputed light colours over a room, stored dense (3
// bytes or one RGB565 value per point, x fastest, then z, then y) or as an octree of 32-bit words
// whose uniform regions are stored once. The loader checks the image against its size and swaps the
// point data to host order in place; the lookup answers the colour of one grid point.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

#define BLIGHTMATRIX_DENSE 1u
#define BLIGHTMATRIX_OCTREE 2u
#define BLIGHTMATRIX_RGB565 4u

/// An octree word with this bit links to the node whose first word is at its low 31 bits; without
/// it the word is a leaf 0x00RRGGBB.
#define BLIGHTMATRIX_OCTREE_LINK 0x80000000u

/// The light-matrix resource, which is also the head of the "LTMX" file (64 bytes, then the points).
struct _TBLightMatrix {
  _TBResourceInfo resInfo;
  u32 flags;       // BLIGHTMATRIX_*
  u32 xPoints;     // points along x; for an octree a power of two that sets its depth
  u32 yPoints;
  u32 zPoints;
  TBPtr32<u8> data;  // set at load: the point data behind the head
  u32 pad[3];
};
static_assert(sizeof(_TBLightMatrix) == 64, "an LTMX head is 64 bytes");

/// The load function of EBRESTYPE_LIGHTMATRIX: NULL when the member is missing or malformed (logged).
_TBResourceInfo* bLoadLightMatrixByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// The delete function: frees the block unless it lives in a loaded package.
void bDeleteLightMatrix(_TBResourceInfo* lightMatrix);
static inline void bDeleteLightMatrix(_TBLightMatrix* lightMatrix) { bDeleteLightMatrix(&lightMatrix->resInfo); }
/// Checks an "LTMX" image of size bytes (big-endian, or fixed up by an earlier load) and fixes it up
/// in place; NULL with a log line naming the fault when it is malformed (then it is left untouched).
_TBLightMatrix* bFixupLightMatrixImage(void* image, int size);

/// Writes the colour of grid point (x, y, z) as three values 0 to 255 and returns 1; 0 with nothing
/// written for a matrix of neither form, a point outside the grid, or an octree without a leaf there
/// (each logged).
int bdGetLightMatrixElement(_TBLightMatrix* lightMatrix, int x, int y, int z, int* r, int* g, int* b);
