// The working copies of fixed-up meshes (see collMeshCache.h): made at fix-up, found by the walks
// through a fixed table keyed by the mesh's node or cell array, freed when the mesh is deleted.
#include "collMeshCache.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bKernel/bTypes.h"
#include "bKernel/heap.h"

namespace bcol {

namespace {

/// The table: open addressing on the node or cell array's address, 0 for a free slot and 1 for one freed
/// between others. A fixed table, none of it in the heap; a copy is only ever used for the header, array
/// and root box it was made for, and one left behind by a heap restarted under it is met (and not freed)
/// when a mesh is fixed up where it was.
constexpr unsigned int kSlots = 4096;
constexpr u32 kFree = 0, kGone = 1;
struct Slot {
  u32 key;
  MeshCache* cache;
};
Slot gSlots[kSlots];
/// The copy MeshCacheFind found last, for the walks that come one after another over one mesh; cleared
/// whenever a slot is emptied.
const MeshCache* gLastFound = nullptr;

/// Hierarchies are no deeper than the loader takes.
constexpr int kMaxHierarchyDepth = 32;

inline u32 KeyOf(const _TBCollisionMesh* mesh) { return mesh->nodes.raw(); }

inline unsigned int Home(u32 key) { return (unsigned int)((key >> 2) * 2654435761u) >> 20; }
static_assert(kSlots == 1u << 12, "Home gives 12 bits");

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

/// The slot holding key, or -1.
int SlotOf(u32 key) {
  unsigned int at = Home(key);
  for (unsigned int n = 0; n < kSlots; n++, at = (at + 1) & (kSlots - 1)) {
    if (gSlots[at].key == key) return (int)at;
    if (gSlots[at].key == kFree) return -1;
  }
  return -1;
}

/// Empties slot at (freeing its copy when asked), marking it freed-between only when a later slot of its
/// run is still in use.
void Release(unsigned int at, bool freeCopy = true) {
  gLastFound = nullptr;
  if (freeCopy) bkHeapFree(gSlots[at].cache);
  gSlots[at].cache = nullptr;
  const unsigned int next = (at + 1) & (kSlots - 1);
  if (gSlots[next].key != kFree) {
    gSlots[at].key = kGone;
    return;
  }
  // The end of a run: this slot and the freed ones before it are free again.
  gSlots[at].key = kFree;
  for (unsigned int back = (at + kSlots - 1) & (kSlots - 1); gSlots[back].key == kGone;
       back = (back + kSlots - 1) & (kSlots - 1))
    gSlots[back].key = kFree;
}

/// Whether the walks along a segment have a use for a copy of the mesh.
bool Cached(const _TBCollisionMesh* mesh) {
  if (mesh->type == BCOLLISIONMESHTYPE_AABBTREE) return mesh->nodes;
  return mesh->type == BCOLLISIONMESHTYPE_CELLBASED && mesh->cells && mesh->tris && mesh->noofTris > 0;
}

void Forget(const _TBCollisionMesh* mesh) {
  if (!Cached(mesh)) return;
  const int at = SlotOf(KeyOf(mesh));
  if (at >= 0 && gSlots[at].cache->mesh == mesh) Release((unsigned int)at);
}

/// The number of nodes the tree below node 1 reaches (node 1 among them), or 0 when it is deeper than
/// the walks go. The loader refuses a tree that reaches a node twice.
unsigned int CountNodes(const _TBCollisionMeshNode* nodes) {
  unsigned short stack[BCOLLMESH_MAXTREEDEPTH + 2];
  int count = 1;
  stack[0] = 1;
  unsigned int reached = 0;
  while (count > 0) {
    const unsigned int i = stack[--count];
    reached++;
    const _TBCollisionMeshNode& n = nodes[i];
    if (count + 2 > BCOLLMESH_MAXTREEDEPTH + 2) return 0;
    if (!(n.flags & 0x40)) stack[count++] = n.left;
    if (!(n.flags & 0x80)) stack[count++] = n.right;
  }
  return reached;
}

/// Decodes every node the tree reaches, each from its own box, as the walks decode it, into rows in
/// the order a walk takes them: a node, its left subtree, then its right subtree.
void Decode(const _TBCollisionMesh* mesh, TreeChildBoxes* boxes, TreeLinks* links) {
  struct Pending {
    unsigned short node;
    int rightOf;  ///< the row whose right child this is, or -1
    float min[3], max[3];
  };
  Pending stack[BCOLLMESH_MAXTREEDEPTH + 2];  // as deep as CountNodes found room for
  int count = 1;
  stack[0].node = 1;
  stack[0].rightOf = -1;
  memcpy(stack[0].min, mesh->min, sizeof(stack[0].min));
  memcpy(stack[0].max, mesh->max, sizeof(stack[0].max));
  const _TBCollisionMeshNode* nodes = mesh->nodes;
  unsigned int next = 0;
  while (count > 0) {
    const Pending p = stack[--count];
    const unsigned int row = next++;
    if (p.rightOf >= 0) links[p.rightOf].right = (unsigned short)row;
    const _TBCollisionMeshNode& node = nodes[p.node];
    ChildBoxes c;
    DecodeChildren(&node, p.min, p.max, &c);
    TreeChildBoxes& out = boxes[row];
    TreeLinks& link = links[row];
    link.leaves = (unsigned char)(((node.flags & 0x40) ? 1 : 0) | ((node.flags & 0x80) ? 2 : 0));
    link.left = (node.flags & 0x40) ? node.left : 0;
    link.right = (node.flags & 0x80) ? node.right : 0;
    for (int s = 0; s < 2; s++) {
      const float e[3] = {c.max[s][0] - c.min[s][0], c.max[s][1] - c.min[s][1], c.max[s][2] - c.min[s][2]};
      for (int k = 0; k < 3; k++) out.at[k][s] = c.min[s][k], out.at[k][2 + s] = -c.max[s][k];
      out.at[3][s] = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
      out.at[3][2 + s] = SegmentReach(e);
    }
    // The right child waits below the left one, which takes the next row.
    for (int s = 1; s >= 0; s--) {
      if (node.flags & (s == 0 ? 0x40 : 0x80)) continue;
      Pending& q = stack[count++];
      q.node = s == 0 ? node.left : node.right;
      q.rightOf = s == 0 ? -1 : (int)row;
      memcpy(q.min, c.min[s], sizeof(q.min));
      memcpy(q.max, c.max[s], sizeof(q.max));
    }
  }
}

/// A triangle's box widened by its reach and the rows' margin, in doubles (exact for the sums of floats
/// it takes), or false when the box is not judged or the sums are not finite.
bool WidenedBox(const _TBCollisionMesh* mesh, unsigned int index, double* lo, double* hi, bool* touches,
                const float* cellMin, const float* cellMax) {
  float min[3], max[3];
  const bool judged = TriangleBox(mesh, index, min, max);
  for (int k = 0; k < 3; k++)
    if (!judged || max[k] < cellMin[k] || cellMax[k] < min[k]) *touches = false;
  if (!judged) return false;
  const float e[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
  const double reach = (double)SegmentReach(e);
  double most = reach;
  for (int k = 0; k < 3; k++) most = fmax(most, fmax(fabs((double)min[k]), fabs((double)max[k])));
  const double margin = kRowMargin * most + 1e-30;
  for (int k = 0; k < 3; k++) lo[k] = (double)min[k] - reach - margin, hi[k] = (double)max[k] + reach + margin;
  return isfinite(most) && isfinite(margin);
}

/// The greatest step count whose bound lies at or below v (at or above it for the upper bound), or
/// false when none of 0 to kRowSteps does. The bound keeps a margin from v beside the base's magnitude too,
/// for the walks' sums, which take the slack from the base before adding the steps.
bool StepsBelow(double v, float base, float step, unsigned short* q) {
  v -= kRowMargin * fabs((double)base);
  double n = floor((v - (double)base) / (double)step);
  if (!(n >= 0.0)) n = 0.0;
  if (n > (double)kRowSteps) n = (double)kRowSteps;
  unsigned int i = (unsigned int)n;
  while (i > 0 && (double)RowBound(base, i, step) > v) i--;
  *q = (unsigned short)i;
  return (double)RowBound(base, i, step) <= v;
}
bool StepsAbove(double v, float base, float step, unsigned short* q) {
  v += kRowMargin * fabs((double)base);
  double n = ceil((v - (double)base) / (double)step);
  if (!(n >= 0.0)) n = 0.0;
  if (n > (double)kRowSteps) n = (double)kRowSteps;
  unsigned int i = (unsigned int)n;
  while (i < kRowSteps && (double)RowBound(base, i, step) < v) i++;
  *q = (unsigned short)i;
  return (double)RowBound(base, i, step) >= v;
}

/// A cell's base on one axis, below the least lower bound low of its boxes by the margin the steps keep
/// from the bound (StepsBelow) and rounded down to a float; and how far above the base the greatest
/// upper bound high lies, with its margin.
float CellBaseOf(double low, double high, double* extent) {
  float base = (float)(low - 2.0 * kRowMargin * fabs(low));
  if ((double)base > low - 2.0 * kRowMargin * fabs(low)) base = nextafterf(base, -INFINITY);
  *extent = high + 2.0 * kRowMargin * fabs((double)base) - (double)base;
  return base;
}

/// The grid's box around its triangles' widened boxes, lo to hi in doubles, as floats rounded outward:
/// bounded only when every box was judged and the rounded box is finite.
void SetReachBox(MeshCache* cache, bool bounded, const double* lo, const double* hi) {
  for (int k = 0; k < 3; k++) {
    float min = (float)lo[k], max = (float)hi[k];
    if ((double)min > lo[k]) min = nextafterf(min, -INFINITY);
    if ((double)max < hi[k]) max = nextafterf(max, INFINITY);
    cache->reachMin[k] = min;
    cache->reachMax[k] = max;
    bounded = bounded && isfinite(min) && isfinite(max) && min <= max;
  }
  cache->reachMin[3] = cache->reachMax[3] = 1.0f;
  cache->reachBounded = bounded;
}

/// Fills a grid's rows (see CellRow) and the index of each cell's first row; false when the grid's
/// bounds are beyond what the rows measure.
bool MakeCellRows(const _TBCollisionMesh* mesh, MeshCache* cache, CellRow* rows, unsigned int* cellBlocks) {
  const u64 noofCells = (u64)mesh->cellRes[0] * (u64)mesh->cellRes[1] * (u64)mesh->cellRes[2];
  const _TBCollisionMeshCell* cells = mesh->cells;
  auto cellAt = [&](u64 c, int* at) {
    at[0] = (int)(c / ((u64)mesh->cellRes[1] * (u64)mesh->cellRes[2]));
    at[1] = (int)(c / (u64)mesh->cellRes[2] % (u64)mesh->cellRes[1]);
    at[2] = (int)(c % (u64)mesh->cellRes[2]);
  };
  auto indexOf = [&](const _TBCollisionMeshCell& cell, int i) {
    return ((unsigned int)cell.indexBase + cell.references.get()[i]) & 0xFFFFu;
  };
  // A first pass for each cell's base and the steps: the greatest reach of a cell's widened boxes above
  // its base, in a little fewer steps than the counts reach.
  bool touches = true, bounded = true;
  double extent[3] = {0.0, 0.0, 0.0};
  double reachLo[3] = {INFINITY, INFINITY, INFINITY}, reachHi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (u64 c = 0; c < noofCells; c++) {
    const _TBCollisionMeshCell& cell = cells[c];
    int at[3];
    cellAt(c, at);
    float cellMin[4], cellMax[4];
    CellBox(mesh, at, cellMin, cellMax);
    double low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < cell.noofReferences; i++) {
      double lo[3], hi[3];
      if (!WidenedBox(mesh, indexOf(cell, i), lo, hi, &touches, cellMin, cellMax)) {
        bounded = false;
        continue;
      }
      for (int k = 0; k < 3; k++) low[k] = fmin(low[k], lo[k]), high[k] = fmax(high[k], hi[k]);
    }
    for (int k = 0; k < 3; k++) reachLo[k] = fmin(reachLo[k], low[k]), reachHi[k] = fmax(reachHi[k], high[k]);
    for (int k = 0; k < 3; k++) {
      double e = 0.0;
      if (low[k] <= high[k]) CellBaseOf(low[k], high[k], &e);
      extent[k] = fmax(extent[k], e);
    }
  }
  for (int k = 0; k < 3; k++) {
    const double step = extent[k] / (kRowSteps - 256.0);
    cache->cellStep[k] = step > 0.0 ? (float)step * (1.0f + 1.0f / 1024.0f) : 1.0f;
    if (!isfinite(cache->cellStep[k]) || !(cache->cellStep[k] > 0.0f)) return false;
  }
  cache->blocks = rows;
  cache->cellBlocks = cellBlocks;
  cache->cellBaseMost = 0.0f;
  cache->refsTouchCells = touches;
  SetReachBox(cache, bounded, reachLo, reachHi);
  unsigned int next = 0;
  for (u64 c = 0; c < noofCells; c++) {
    const _TBCollisionMeshCell& cell = cells[c];
    cellBlocks[c] = next;
    int at[3];
    cellAt(c, at);
    float cellMin[4], cellMax[4];
    CellBox(mesh, at, cellMin, cellMax);
    const int refs = cell.noofReferences;
    const int noofBlocks = (refs + 3) / 4;
    const bool grouped = CellRowCount(refs) > (unsigned int)noofBlocks;
    // Block n's row: after its group's row, when the cell has them.
    auto rowOf = [&](int n) { return next + (grouped ? (unsigned int)(n / 4 * 5 + 1 + n % 4) : (unsigned int)n); };
    // The widened boxes again, each cell's base at or below the least of their lower bounds.
    double low[3] = {INFINITY, INFINITY, INFINITY};
    for (int i = 0; i < refs; i++) {
      double lo[3], hi[3];
      if (!WidenedBox(mesh, indexOf(cell, i), lo, hi, &touches, cellMin, cellMax)) continue;
      for (int k = 0; k < 3; k++) low[k] = fmin(low[k], lo[k]);
    }
    float base[3];
    for (int k = 0; k < 3; k++) {
      double e;
      base[k] = isfinite(low[k]) ? CellBaseOf(low[k], low[k], &e) : 0.0f;
    }
    for (int k = 0; k < 3; k++) cache->cellBaseMost = fmaxf(cache->cellBaseMost, fabsf(base[k]));
    const unsigned int rowsOfCell = CellRowCount(refs);
    for (unsigned int r = 0; r < rowsOfCell; r++) {
      memcpy(rows[next + r].base, base, sizeof(base));
      rows[next + r].open = 0;
    }
    // One lane's box into its row: open when a bound is out of the steps' reach.
    auto put = [&](CellRow& row, int lane, bool bounded, const double* lo, const double* hi) {
      bool fits = bounded;
      for (int k = 0; k < 3 && fits; k++)
        fits = StepsBelow(lo[k], base[k], cache->cellStep[k], &row.lo[k][lane]) &&
               StepsAbove(hi[k], base[k], cache->cellStep[k], &row.hi[k][lane]);
      if (fits) return;
      row.open |= 1u << lane;
      for (int k = 0; k < 3; k++) row.lo[k][lane] = 0, row.hi[k][lane] = kRowSteps;
    };
    for (int n = 0; n < noofBlocks; n++) {
      double groupLo[3] = {INFINITY, INFINITY, INFINITY}, groupHi[3] = {-INFINITY, -INFINITY, -INFINITY};
      bool groupBounded = true;
      for (int lane = 0; lane < 4 && 4 * n + lane < refs; lane++) {
        double lo[3], hi[3];
        const bool bounded = WidenedBox(mesh, indexOf(cell, 4 * n + lane), lo, hi, &touches, cellMin, cellMax);
        put(rows[rowOf(n)], lane, bounded, lo, hi);
        if (!bounded || (rows[rowOf(n)].open >> lane & 1u)) groupBounded = false;
        for (int k = 0; k < 3 && bounded; k++) groupLo[k] = fmin(groupLo[k], lo[k]), groupHi[k] = fmax(groupHi[k], hi[k]);
      }
      if (grouped) put(rows[rowOf(n) - 1 - n % 4], n % 4, groupBounded, groupLo, groupHi);
    }
    next += rowsOfCell;
  }
  cellBlocks[noofCells] = next;
  return true;
}

void MakeOne(_TBCollisionMesh* mesh) {
  if (!Cached(mesh)) return;
  const u32 key = KeyOf(mesh);
  // A copy held for this array belongs to an image that was there before this one. It is freed only
  // when it is still one of the heap's blocks in use and still says it is that copy: an image dropped
  // without being deleted leaves its copy behind, while a heap restarted under it leaves a stale
  // address that must not be freed.
  const int held = SlotOf(key);
  if (held >= 0) {
    MeshCache* old = gSlots[held].cache;
    Release((unsigned int)held, bkIsHeapBlock(old) == 1 && old->self == old && (u32)(uintptr_t)old->nodes == key);
  }
  const bool tree = mesh->type == BCOLLISIONMESHTYPE_AABBTREE;
  const unsigned int reached = tree ? CountNodes(mesh->nodes) : 0;
  if (tree && reached == 0) return;
  u64 noofCells = 0, noofBlocks = 0;
  if (!tree) {
    noofCells = (u64)mesh->cellRes[0] * (u64)mesh->cellRes[1] * (u64)mesh->cellRes[2];
    for (u64 c = 0; c < noofCells; c++) noofBlocks += CellRowCount(mesh->cells.get()[c].noofReferences);
  }
  const u64 rowBytes = tree ? (u64)reached * (sizeof(TreeChildBoxes) + sizeof(TreeLinks))
                            : noofBlocks * sizeof(CellRow) + ((noofCells + 1) * sizeof(unsigned int) + 15) / 16 * 16;
  const u64 bytes = sizeof(MeshCache) + 64 + rowBytes;
  // Only room to spare is taken: the copy saves time, and must never be what leaves the heap short.
  int largestFree = 0;
  bkHeapFreeSpace(&largestFree);
  if (bytes > 0x40000000u || (u64)largestFree < 2 * bytes) return;
  unsigned int at = Home(key);
  unsigned int n = 0;
  for (; n < kSlots && gSlots[at].key != kFree && gSlots[at].key != kGone; n++) at = (at + 1) & (kSlots - 1);
  if (n == kSlots) return;  // every slot in use: this mesh is walked without a copy
  unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned int)bytes, "collMeshCache", 0,
                                                     BALLOCFLAG_MALLOC | EBMODULEID_COLLISION);
  if (!block) return;
  MeshCache* cache = (MeshCache*)block;
  cache->self = cache;
  cache->mesh = mesh;
  cache->nodes = mesh->nodes.get();
  memcpy(cache->min, mesh->min, sizeof(cache->min));
  memcpy(cache->max, mesh->max, sizeof(cache->max));
  // Rows start on a 64-byte line, so that a node's row is one line of the cache.
  void* rows = (void*)(((uintptr_t)(block + sizeof(MeshCache)) + 63) & ~(uintptr_t)63);
  memset(rows, 0, (size_t)rowBytes);
  cache->noofNodes = 0;
  cache->boxes = nullptr;
  cache->cellBlocks = nullptr;
  cache->blocks = nullptr;
  cache->refsTouchCells = false;
  cache->reachBounded = false;
  cache->links = nullptr;
  if (tree) {
    cache->noofNodes = reached;
    cache->boxes = (TreeChildBoxes*)rows;
    cache->links = (TreeLinks*)(cache->boxes + reached);
    Decode(mesh, cache->boxes, cache->links);
  } else if (!MakeCellRows(mesh, cache, (CellRow*)rows, (unsigned int*)((CellRow*)rows + noofBlocks))) {
    bkHeapFree(block);
    return;  // bounds the rows cannot measure: the mesh is walked without a copy
  }
  gSlots[at].cache = cache;
  gSlots[at].key = key;
}

/// Runs f over the mesh and, for a hierarchy, every header of its rings.
template <typename F>
void EachHeader(_TBCollisionMesh* mesh, const F& f, int depth = 0) {
  if (!mesh || depth > kMaxHierarchyDepth) return;
  if (mesh->type != BCOLLISIONMESHTYPE_HIERARCHICAL) {
    f(mesh);
    return;
  }
  if (depth > 0) return;
  // The rings below the root, each closed and bounded (the loader checked them).
  struct Local {
    static void Ring(_TBCollisionMesh* first, const F& f, int depth) {
      if (!first || depth > kMaxHierarchyDepth) return;
      _TBCollisionMesh* m = first;
      do {
        f(m);
        Ring(m->children, f, depth + 1);
        m = m->next;
      } while (m && m != first);
    }
  };
  Local::Ring(mesh->root, f, 1);
}

}  // namespace

void MeshCacheMake(_TBCollisionMesh* mesh) { EachHeader(mesh, [](_TBCollisionMesh* m) { MakeOne(m); }); }

void MeshCacheFree(const _TBCollisionMesh* mesh) {
  EachHeader((_TBCollisionMesh*)mesh, [](_TBCollisionMesh* m) { Forget(m); });
}

const MeshCache* MeshCacheFind(const _TBCollisionMesh* mesh) {
  if (mesh->type != BCOLLISIONMESHTYPE_AABBTREE && mesh->type != BCOLLISIONMESHTYPE_CELLBASED) return nullptr;
  const u32 key = KeyOf(mesh);
  if (key == kFree || key == kGone) return nullptr;
  const MeshCache* cache = gLastFound;
  if (!cache || (u32)(uintptr_t)cache->nodes != key) {
    const int at = SlotOf(key);
    if (at < 0) return nullptr;
    cache = gSlots[at].cache;
  }
  const _TBCollisionMesh* owner =
      (mesh->flags & BCOLLMESHFLAG_INSTANCE) ? ((const _TBCollisionMeshInstance*)mesh)->mesh : mesh;
  if (cache->mesh != mesh && cache->mesh != owner) return nullptr;
  if (!SameBytes12(cache->min, mesh->min) || !SameBytes12(cache->max, mesh->max)) return nullptr;
  gLastFound = cache;
  return cache;
}

int MeshCacheCount(unsigned int* bytes) {
  int count = 0;
  unsigned int total = 0;
  for (const Slot& s : gSlots)
    if (s.key != kFree && s.key != kGone) {
      count++;
      total += bkHeapBlockSize(s.cache);
    }
  if (bytes) *bytes = total;
  return count;
}

}  // namespace bcol
