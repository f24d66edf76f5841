// The working copy a mesh keeps beside its image once it is fixed up: each box-tree node's two child
// boxes decoded to floats, or the boxes of each grid cell's triangles four by four, with what the walks along a segment judge
// a box by, so that those walks need not decode a node's inset bytes or gather a triangle's corners at
// every visit. The copy lives in the engine heap, is found from
// the mesh's node array (which its instances share) and goes when the mesh is deleted; a mesh without
// one (the heap had no room to spare) is walked by decoding each node as before, with the same records.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bCollision/collMesh.h"
#include "bCollision/collision.h"

namespace bcol {

/// A mesh triangle's corners and normal in the mesh's own space, each with w = 1, each written whole
/// (one 16-byte store, which the tests' 16-byte loads of it then take straight from the store).
inline void MeshTriangleLocal(const _TBCollisionMesh* mesh, const _TBCollisionMeshTri& tri, _TBCollisionTriangle* t) {
  const _TBCollisionMeshVertex* verts = mesh->vertices;
  const _TBCollisionMeshNormal* normals = mesh->normals;
  auto put = [](float* dest, const _TBCollisionMeshVertex& v) {
#if defined(__GNUC__)
    // x and y as one eight-byte load, then z and w beside them.
    typedef float Four __attribute__((vector_size(16)));
    typedef double Two __attribute__((vector_size(16)));
    double xy;
    __builtin_memcpy(&xy, &v.x, sizeof(xy));
    const Four zw = {v.z, 1.0f, 0.0f, 0.0f};
    const Two c = {xy, ((Two)zw)[0]};
    __builtin_memcpy(dest, &c, sizeof(c));
#else
    dest[0] = v.x, dest[1] = v.y, dest[2] = v.z, dest[3] = 1.0f;
#endif
  };
  put(t->verts[0], verts[tri.vertexIndex[0]]);
  put(t->verts[1], verts[tri.vertexIndex[1]]);
  put(t->verts[2], verts[tri.vertexIndex[2]]);
  put(t->normal, normals[tri.normalIndex]);
}

/// y / 255 rounded to float exactly as the float division rounds it, without its cost. The double
/// product y x (1 / 255) lies within 2^-52 of the true quotient (relative), while the quotient of a float
/// by 255 lies at least 2^-33 of itself away from every half-way point between two floats (or is one
/// of the floats), so rounding the product to float lands on the same float. Infinities, NaN and signed
/// zeros come out as they would from the division.
inline float Over255(float y) { return (float)((double)y * (1.0 / 255.0)); }

/// A node's two child boxes, left then right, as x, y and z of their corners.
struct ChildBoxes {
  float min[2][3], max[2][3];
};

/// The child boxes of a node whose box is min..max: on each axis one child's min and one child's max
/// (the node's flags tell which) move inwards by their inset byte's share of the extent, in 255ths.
inline void DecodeChildren(const _TBCollisionMeshNode* node, const float* min, const float* max, ChildBoxes* c) {
  const unsigned int flags = node->flags;
  auto axis = [&](int k) {
    const float e = max[k] - min[k];
    const float lo = min[k] + Over255((float)node->extentMin[k] * e);
    const float hi = max[k] - Over255((float)node->extentMax[k] * e);
    const bool leftLo = (flags >> (2 * k)) & 1, leftHi = (flags >> (2 * k + 1)) & 1;
    c->min[0][k] = leftLo ? lo : min[k];
    c->min[1][k] = leftLo ? min[k] : lo;
    c->max[0][k] = leftHi ? hi : max[k];
    c->max[1][k] = leftHi ? max[k] : hi;
  };
  axis(0);
  axis(1);
  axis(2);
}

/// How far past a triangle, in parts of its size, the line-triangle test still reports a crossing (its
/// corners' tolerance of bcEpsilon, three times over for the widened corners, with a margin).
constexpr float kReachPerSize = 4.0f;

/// The widening a segment walk gives a box of extents e (before the walk's own slack).
inline float SegmentReach(const float* e) { return kReachPerSize * bcEpsilon * (e[0] + e[1] + e[2]); }

/// The least and the greatest of three values that are not NaN.
inline float Min3(float a, float b, float c) {
  const float ab = a < b ? a : b;
  return ab < c ? ab : c;
}
inline float Max3(float a, float b, float c) {
  const float ab = a > b ? a : b;
  return ab > c ? ab : c;
}

/// The extent on axis k of the grid cells at place at along it: the last cell reaches to the mesh's max.
inline void CellSpan(const _TBCollisionMesh* mesh, int k, int at, float* min, float* max) {
  if (mesh->cellSize[k] == 0.0f) {
    *min = mesh->min[k];
    *max = mesh->max[k];
    return;
  }
  *min = mesh->min[k] + (float)at * mesh->cellSize[k];
  *max = at == mesh->cellRes[k] - 1 ? mesh->max[k] : mesh->min[k] + (float)(at + 1) * mesh->cellSize[k];
}

/// The box of grid cell at (x, y, z) (see CellSpan).
inline void CellBox(const _TBCollisionMesh* mesh, const int* at, float* min, float* max) {
  for (int k = 0; k < 3; k++) CellSpan(mesh, k, at[k], &min[k], &max[k]);
  min[3] = max[3] = 1.0f;
}

/// A mesh triangle's box from its corners as the mesh holds them; false when the corners are not all
/// finite (their sum is not), which leaves the box unjudged.
inline bool TriangleBox(const _TBCollisionMesh* mesh, unsigned int index, float* min, float* max) {
  const _TBCollisionMeshTri& t = mesh->tris.get()[index];
  const _TBCollisionMeshVertex* verts = mesh->vertices;
  const _TBCollisionMeshVertex &p = verts[t.vertexIndex[0]], &q = verts[t.vertexIndex[1]], &r = verts[t.vertexIndex[2]];
  min[0] = Min3(p.x, q.x, r.x), min[1] = Min3(p.y, q.y, r.y), min[2] = Min3(p.z, q.z, r.z);
  max[0] = Max3(p.x, q.x, r.x), max[1] = Max3(p.y, q.y, r.y), max[2] = Max3(p.z, q.z, r.z);
  const float sum = ((p.x + p.y) + (p.z + q.x)) + ((q.y + q.z) + (r.x + r.y)) + r.z;
  return sum - sum == 0.0f;
}

/// Four boxes of one cell of a grid as the copy holds them, one to a lane: for a block, its triangles'
/// boxes (TriangleBox) widened by their SegmentReach, in the cell's order of references; for a group row,
/// the box around its blocks' widened boxes. Each bound is a whole number of the mesh's steps from the
/// cell's base (RowBound), rounded outward and by a margin more, so that a segment judged against the
/// row's boxes (with its slack a little widened) keeps every triangle the same judgement against the
/// boxes as floats would keep, and a few more at most. A lane whose box cannot be given so (its corners
/// are not all finite, or it lies beyond the steps' reach) is open: kept untested. Lanes past the
/// cell's references are unused. One row is one line of the cache.
struct CellRow {
  unsigned short lo[3][4];
  unsigned short hi[3][4];
  float base[3];
  unsigned int open;  ///< bit i: lane i is kept untested
};
static_assert(sizeof(CellRow) == 64, "a cell row is 64 bytes");

/// The greatest step count of a row's bound.
constexpr unsigned int kRowSteps = 32767;

/// The bound a row's step count q stands for, by the sums the walks make.
inline float RowBound(float base, unsigned int q, float step) { return base + (float)q * step; }

/// How far past the widened boxes a row's bounds lie at least, in parts of the largest magnitude
/// among a box's bounds and reach, and by how much of itself a walk widens its slack for the rows:
/// together more than the rounding of the float judgement the rows stand for.
constexpr double kRowMargin = 1.0 / 16384.0;
constexpr float kRowSlackWidening = 1.0f / 1024.0f;

/// A cell of this many blocks or more has a group row before each four of its blocks, whose lane j
/// holds the box around the group's block j (open when one of the block's lanes is), so that a segment
/// that misses a group row's lane passes over that whole block.
constexpr int kGroupedBlocks = 3;

/// The rows a cell of refs references takes in the copy: its blocks, and its group rows when it has them.
inline unsigned int CellRowCount(int refs) {
  const unsigned int blocks = (unsigned int)(refs + 3) / 4;
  return blocks >= (unsigned int)kGroupedBlocks ? blocks + (blocks + 3) / 4 : blocks;
}

/// One node's children as the copy holds them, axis by axis so that a segment walk judges both in one
/// pass: on axis k the left child's min, the right child's, and the left child's max and the right
/// child's negated (so that one comparison tests all four sides, and one sum widens them); in the fourth
/// row what the walk judges them by, worked out once by the same sums as the walk would (the squared
/// length of each one's diagonal, left then right, and each one's SegmentReach).
struct TreeChildBoxes {
  float at[4][4];
  float Min(int s, int k) const { return at[k][s]; }
  float Max(int s, int k) const { return -at[k][2 + s]; }
  float Diagonal2(int s) const { return at[3][s]; }
  float Reach(int s) const { return at[3][2 + s]; }
};
static_assert(sizeof(TreeChildBoxes) == 64, "a node's decoded children are 64 bytes");

/// How one row's children go on, beside the rows: a child that is a triangle by its index, one that is
/// a node by its row. The rows follow the tree depth first, so a node's left child, when it is a node,
/// has the next row; `left` is then unused.
struct TreeLinks {
  unsigned short left, right;
  unsigned char leaves;  ///< 1: the left child is a triangle, 2: the right child is
  unsigned char pad[3];
};

/// Up to four of a box tree's boxes, two levels below a node, one to a lane, so that a segment walk
/// judges them in one pass and passes over the level between: for each of the node's children, left
/// then right, the child itself where it is a triangle, else its two children, left then right (the
/// order a walk meets them in). Each box is its row's (TreeChildBoxes), with its squared diagonal; its
/// reach is kept beside the row (MeshCache::grandReach). A lane left unused
/// holds a box no bounds reach (every bound +infinity). Beside the boxes, what each lane stands for:
/// kGrandTriangle | a triangle's index, or the grand row of a node (whose own lanes are its
/// grandchildren); 0 for a lane left unused.
struct TreeGrandBoxes {
  float min[3][4];     ///< by axis, lane by lane
  float negMax[3][4];  ///< the maxes negated
  unsigned int entry[4];
  float diagonal2[4];  ///< the squared length of each one's diagonal (its row's), 0 for a lane left unused
};
static_assert(sizeof(TreeGrandBoxes) == 128, "a node's grandchildren are two lines of the cache");

constexpr unsigned int kGrandTriangle = 0x80000000u;

/// The working copy of one mesh header.
struct MeshCache {
  const MeshCache* self;               ///< its own address, for telling a copy from a stale address
  const _TBCollisionMesh* mesh;        ///< the header it was made for
  const _TBCollisionMeshNode* nodes;   ///< the node array it decodes
  float min[3], max[3];                ///< the root box it was decoded from
  unsigned int noofNodes;              ///< entries of boxes and links: the nodes the tree reaches
  /// A box tree's, a row for each node, the root's first, depth first; NULL where the copy holds grand
  /// rows (which the walks then take instead; the rows only served to make them).
  TreeChildBoxes* boxes;
  TreeLinks* links;                    ///< beside each row
  /// A box tree's grand rows: one for the root and for each node an even number of levels below it,
  /// the root's first; NULL where a decoded box is not finite, lies inverted on an axis or reaches
  /// past its parent's (the walk over them then could not pass over a level), or the heap had no room.
  TreeGrandBoxes* grand;
  /// Beside each grand row, its lanes' reach: SegmentReach of each box's extents, max - min on each
  /// axis, so that a walk judging a row widens its boxes without working it out first.
  float (*grandReach)[4];
  unsigned int noofGrand;
  /// With the grand rows, where a walk of a segment whose bounds are narrow may start: the mesh's box
  /// cut into entryRes cells on each axis, each overlapping half of each neighbour's, cell i of axis k
  /// from entryEdges[k][i] to entryEdges[k][i + 2] (the first reaching down to -infinity, the last up
  /// to +infinity); for each cell (x major), the grand rows below which lie all the triangles whose
  /// boxes reach into the cell, each a subtree of its own, in the order a walk meets them: the
  /// first in the low half of the cell's word, the second (kEntryNone where there is none) in the high
  /// half; kNoEntry where there are none at all. NULL without.
  unsigned int* entries;
  float* entryEdges[3];
  unsigned int entryRes[3];
  float entryStep[3];                  ///< the mesh's extent on each axis over entryRes
  /// 1 over entryStep and entryRes - 1 on each axis (0 in the fourth lane, and 1 over a step of 0 left
  /// to its axis's one cell): what a walk finds the cell of a segment's bounds by (checked by the edges).
  float entryInvStep[4], entryLast[4];
  /// Entries as those, for segments whose bounds lie within no cell of them: cells twice as wide on
  /// each axis the entries cut (wideEntries NULL without).
  unsigned int* wideEntries;
  float* wideEdges[3];
  unsigned int wideRes[3];
  float wideStep[3];
  float wideInvStep[4], wideLast[4];
  unsigned int* cellBlocks;            ///< a cell grid's: cell c's rows are blocks[cellBlocks[c]] on
  CellRow* blocks;                     ///< (CellRowCount(references) of them: each group row, then its blocks)
  float cellStep[3];                   ///< what one step of a cell row's bounds measures on each axis
  float cellInvStep[4];                ///< 1 / cellStep on each axis (0 in the fourth lane)
  float cellBaseMost;                  ///< the largest magnitude of a cell's base
  /// A grid's axes as a segment walk finds its cells by, worked out with the rows from the header's
  /// fields (x, y and z, then the fourth lane): its min (0), its cell size (1), res - 1 as a float (0),
  /// its max (0) and res - 1 (0). gridExact: every axis is divided (res at least 1, a size not 0) into
  /// no more cells than a float counts exactly, which the walks' three-axis sums need.
  float gridOrigin[4], gridAcross[4], gridLast[4], gridTop[4];
  int gridLastCell[4];
  bool gridExact;
  bool refsTouchCells;                 ///< every cell refers only to triangles whose boxes touch it
  /// A grid's: every triangle its cells refer to has its box judged, and that box widened by its
  /// reach and the rows' margin (as the rows take it) lies within reachMin..reachMax. A tree's with
  /// grand rows: the same for every triangle its leaves hold, each of whose boxes lies within its
  /// leaf's decoded box.
  bool reachBounded;
  float reachMin[4], reachMax[4];      ///< x, y and z, rounded outward to floats; w is 1
  /// A tree's, where reachBounded: the greatest SegmentReach of its triangles' boxes.
  float reachMost;
  /// A tree's with grand rows, and a grid's with its rows where the heap has room to spare for them:
  /// each triangle of the mesh as MeshTriangleLocal gives it (one line of the cache each, where the
  /// mesh's own triangle, corners and normal lie on as many as five), and each one's flag byte; NULL
  /// without. The segment walks over the grand rows and over the grid's rows test triangles on these.
  const _TBCollisionTriangle* corners;
  const unsigned char* triFlags;
};

/// A cell of the entries whose every triangle's box lies apart from it.
constexpr unsigned int kNoEntry = ~0u;
/// The grand rows a cell of the entries names at most: a cell across the boundary of two subtrees
/// names both, rather than the row they hang from and every row on the way down to each.
constexpr int kEntryRows = 2;
/// A half of a cell's word of the entries that names no grand row (a tree has fewer grand rows).
constexpr unsigned int kEntryNone = 0xFFFFu;
/// The most cells of the entries.
constexpr unsigned int kEntryCells = 8192;

/// Makes the working copies of a fixed-up mesh (each box tree of a hierarchy included), replacing any
/// it had. A mesh the heap has no room to spare for gets none, silently.
void MeshCacheMake(_TBCollisionMesh* mesh);
/// Frees the working copies made for the mesh (each box tree of a hierarchy included).
void MeshCacheFree(const _TBCollisionMesh* mesh);
/// The working copy a walk over mesh (a loaded mesh or an instance of one) may use: made for the mesh
/// or the mesh the instance copies, for the same node array and root box. NULL when there is none.
const MeshCache* MeshCacheFind(const _TBCollisionMesh* mesh);
/// The copy MeshCacheFind found last (NULL once a copy is freed).
extern const MeshCache* gMeshCacheLast;
/// memcmp(a, b, 12) == 0, for two three-float fields each followed by at least four bytes more of its
/// structure (read, and passed over), without the call where SSE2 is there.
inline bool SameBytes12(const float* a, const float* b) {
#if defined(__SSE2__)
  const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)a), _mm_loadu_si128((const __m128i*)b));
  return (_mm_movemask_epi8(same) & 0xFFF) == 0xFFF;
#else
  return memcmp(a, b, 12) == 0;
#endif
}

static_assert(offsetof(MeshCache, min) + 16 <= sizeof(MeshCache) &&
                  offsetof(MeshCache, max) + 16 <= sizeof(MeshCache) &&
                  offsetof(_TBCollisionMesh, min) + 16 <= sizeof(_TBCollisionMesh) &&
                  offsetof(_TBCollisionMesh, max) + 16 <= sizeof(_TBCollisionMesh),
              "each corner is followed by four bytes more of its structure");

/// MeshCacheFind for a box tree or cell grid, taken in place where the copy found last was made for
/// this very header (a mesh walked again and again), with the same answer.
inline const MeshCache* MeshCacheFindAgain(const _TBCollisionMesh* mesh) {
  const MeshCache* last = gMeshCacheLast;
  if (last && last->mesh == mesh && (uint32_t)(uintptr_t)last->nodes == mesh->nodes.raw() &&
      SameBytes12(last->min, mesh->min) && SameBytes12(last->max, mesh->max))
    return last;
  return MeshCacheFind(mesh);
}
/// The number of working copies held, and the heap bytes they take (for tests and measurements).
int MeshCacheCount(unsigned int* bytes = nullptr);

}  // namespace bcol
