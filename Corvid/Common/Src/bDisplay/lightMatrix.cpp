// "LTMX" resources: loading with the checks of the image, and the colour lookups.
#include "bDisplay/lightMatrix.h"

#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

namespace {

// Rounds log2 down by counting shifts: 8 gives 3 levels, while 0 and 1 both give 0.
int OctreeDepth(u32 points) {
  int d = 0;
  while (points > 1) {
    points >>= 1;
    ++d;
  }
  return d;
}

// Returns the reason for refusal, or null when the grid fits. A 4 x 4 x 4 grid needs 192 bytes at
// three bytes a point, or 128 as RGB565.
const char* CheckDense(const _TBLightMatrix* m, u64 dataBytes) {
  if (!m->xPoints || !m->yPoints || !m->zPoints) return "a grid without points";
  const u64 bytesPerPoint = (m->flags & BLIGHTMATRIX_RGB565) ? 2 : 3;
  const u64 points = (u64)m->xPoints * m->yPoints * m->zPoints;
  // With huge axes the 64-bit product may have wrapped, but the axis tests come first and refuse
  // them. Within 16 bits per axis the byte count stays below 2^50.
  if (m->xPoints > 0xFFFFu || m->yPoints > 0xFFFFu || m->zPoints > 0xFFFFu || points * bytesPerPoint > dataBytes)
    return "more points than the file holds";
  return nullptr;
}

// words are in host order when swapped is set, else still big-endian.
const char* CheckOctree(const _TBLightMatrix* m, const u32* words, u64 noofWords, bool swapped) {
  // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
  if (m->xPoints == 0 || (m->xPoints & (m->xPoints - 1))) return "an octree size that is not a power of two";
  if (m->xPoints == 1) return nullptr;  // depth 0: no level to descend
  if (noofWords < 8) return "an octree without its root node";
  // Every word is tested, reachable or not, so whichever link the lookup follows leads to eight
  // words inside the data. The lookup's level counter bounds the descent itself.
  for (u64 i = 0; i < noofWords; ++i) {
    const u32 w = swapped ? words[i] : bkBigEndian32(words[i]);
    if (!(w & BLIGHTMATRIX_OCTREE_LINK)) continue;
    const u64 node = w & ~BLIGHTMATRIX_OCTREE_LINK;
    // A node is eight consecutive words: with 16 words a link to 8 passes and a link to 9 is
    // refused.
    if (node + 8 > noofWords) return "an octree link beyond the data";
  }
  return nullptr;
}

}  // namespace

// Works in place and returns the same address. The header and data are written only after the
// checks pass, so a refusal returns null before any swapping.
_TBLightMatrix* bFixupLightMatrixImage(void* image, int size) {
  // The cast keeps the comparison signed, so a negative size is refused instead of turning into a
  // huge unsigned one. The words are read in place as u32, hence the four-byte alignment.
  if (!image || size < (int)sizeof(_TBLightMatrix) || ((uintptr_t)image & 3)) {
    bkPrintf("Light matrix refused: %d bytes cannot hold its head\n", size);
    return nullptr;
  }
  _TBLightMatrix* m = (_TBLightMatrix*)image;
  // An image this run loaded before from the same in-memory package is in host order already, its
  // data pointer set: a second load checks it without swapping it back. Nothing in the file can say so.
  const bool fixed = bkImageFixedUp(image, (unsigned int)size) != 0;
  auto field = [&](u32 v) { return fixed ? v : bkBigEndian32(v); };
  _TBLightMatrix head = *m;
  head.flags = field(m->flags);
  head.xPoints = field(m->xPoints);
  head.yPoints = field(m->yPoints);
  head.zPoints = field(m->zPoints);
  u8* data = (u8*)image + sizeof(_TBLightMatrix);
  const u64 dataBytes = (u64)size - sizeof(_TBLightMatrix);

  const char* problem = nullptr;
  // Dense wins if both flags are set; bdGetLightMatrixElement tests them in the same order, so the
  // layout checked is the layout read.
  if (head.flags & BLIGHTMATRIX_DENSE)
    problem = CheckDense(&head, dataBytes);
  else if (head.flags & BLIGHTMATRIX_OCTREE)
    problem = CheckOctree(&head, (const u32*)data, dataBytes / 4, fixed);
  else
    problem = "neither a dense grid nor an octree";
  if (problem) {
    bkPrintf("Light matrix refused: %s\n", problem);
    return nullptr;
  }
  if (fixed) {
    m->data = data;
    return m;
  }

  bkSwapResourceInfo(&m->resInfo);
  m->flags = head.flags;
  m->xPoints = head.xPoints;
  m->yPoints = head.yPoints;
  m->zPoints = head.zPoints;
  m->data = data;
  if (m->flags & BLIGHTMATRIX_DENSE) {
    if (m->flags & BLIGHTMATRIX_RGB565) {
      // Only 16-bit points have a byte order to change; three-byte colours stay as they are.
      u16* points = (u16*)data;
      const u64 n = (u64)m->xPoints * m->yPoints * m->zPoints;
      for (u64 i = 0; i < n; ++i) points[i] = bkBigEndian16(points[i]);
    }
  } else {
    bkSwapWords32(data, (unsigned int)(dataBytes / 4));
  }
  return m;
}

_TBResourceInfo* bLoadLightMatrixByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  auto fixup = [](unsigned char* image, int size, void*) -> void* { return bFixupLightMatrixImage(image, size); };
  _TBLightMatrix* m = (_TBLightMatrix*)bkLoadFixedUpFile(pakIndex, crc, fixup, nullptr);
  // A failed load is passed on as null rather than as a member address formed from a null pointer.
  return m ? &m->resInfo : nullptr;
}

void bDeleteLightMatrix(_TBResourceInfo* lightMatrix) {
  if (lightMatrix && !lightMatrix->packageId.loaded) bkHeapFree(lightMatrix);
}

// Returns 1 with the colour written, or 0 with r, g and b untouched.
int bdGetLightMatrixElement(_TBLightMatrix* lightMatrix, int x, int y, int z, int* r, int* g, int* b) {
  _TBLightMatrix* m = lightMatrix;
  if (m->flags & BLIGHTMATRIX_DENSE) {
    if (x < 0 || y < 0 || z < 0 || (u32)x >= m->xPoints || (u32)y >= m->yPoints || (u32)z >= m->zPoints) {
      bkPrintf("bdGetLightMatrixElement: index %d %d %d outside the grid\n", x, y, z);
      return 0;
    }
    // x runs fastest, then z, then y. With 4 x points and 2 z points, (1, 1, 1) is point (1 * 2 +
    // 1) * 4 + 1 = 13.
    const u64 point = ((u64)y * m->zPoints + (u64)z) * m->xPoints + (u64)x;
    if (m->flags & BLIGHTMATRIX_RGB565) {
      // Each field is moved to the top of its byte with the low bits left zero, so 0xFFFF reads as
      // 248, 252, 248.
      const u32 v = ((const u16*)m->data.get())[point];
      *r = (int)((v >> 8) & 0xF8);
      *g = (int)((v >> 3) & 0xFC);
      *b = (int)((v << 3) & 0xF8);
    } else {
      const u8* p = m->data.get() + point * 3;
      *r = p[0];
      *g = p[1];
      *b = p[2];
    }
    return 1;
  }
  if (m->flags & BLIGHTMATRIX_OCTREE) {
    const u32* words = (const u32*)m->data.get();
    u32 node = 0;
    for (int level = OctreeDepth(m->xPoints) - 1; level >= 0; --level) {
      // One bit of each coordinate picks the child, highest bit first. In a grid of 8, (5, 2, 1)
      // takes children 4, 2 and 5.
      const u32 child = (((u32)x >> level) & 1) * 4 + (((u32)y >> level) & 1) * 2 + (((u32)z >> level) & 1);
      const u32 word = words[node + child];
      // A colour may sit at any level, and then covers the whole cube below it.
      if (!(word & BLIGHTMATRIX_OCTREE_LINK)) {
        *r = (int)((word >> 16) & 0xFF);
        *g = (int)((word >> 8) & 0xFF);
        *b = (int)(word & 0xFF);
        return 1;
      }
      node = word & ~BLIGHTMATRIX_OCTREE_LINK;
    }
    // Reporting success here would leave the caller's colour unwritten.
    bkPrintf("bdGetLightMatrixElement: Couldn't find light value in octree for index %d %d %d\n", x, y, z);
    return 0;
  }
  bkPrintf("bdGetLightMatrixElement: Invalid light matrix type\n");
  return 0;
}
