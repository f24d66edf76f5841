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

/// The copy MeshCacheFind found last, for the walks that come one after another over one mesh; cleared
/// whenever a slot is emptied.
const MeshCache* gMeshCacheLast = nullptr;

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

/// Hierarchies are no deeper than the loader takes.
constexpr int kMaxHierarchyDepth = 32;

inline u32 KeyOf(const _TBCollisionMesh* mesh) { return mesh->nodes.raw(); }

inline unsigned int Home(u32 key) { return (unsigned int)((key >> 2) * 2654435761u) >> 20; }
static_assert(kSlots == 1u << 12, "Home gives 12 bits");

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
  gMeshCacheLast = nullptr;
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

/// The number of nodes an even number of levels below node 1 (node 1 among them), for a tree whose
/// depth CountNodes found within the walks' reach.
unsigned int CountEvenNodes(const _TBCollisionMeshNode* nodes) {
  unsigned int stack[BCOLLMESH_MAXTREEDEPTH + 2];  // each node twice over, plus 1 for an odd level
  int count = 1;
  stack[0] = 1u << 1;
  unsigned int even = 0;
  while (count > 0) {
    const unsigned int e = stack[--count];
    const unsigned int below = (e & 1u) ^ 1u;
    even += below;
    const _TBCollisionMeshNode& n = nodes[e >> 1];
    if (count + 2 > BCOLLMESH_MAXTREEDEPTH + 2) return 0;
    if (!(n.flags & 0x40)) stack[count++] = (unsigned int)n.left << 1 | below;
    if (!(n.flags & 0x80)) stack[count++] = (unsigned int)n.right << 1 | below;
  }
  return even;
}

/// Whether every decoded box is finite and not inverted, and each node's row's boxes lie within its
/// parent's box of it, with diagonals and reaches no larger: then whatever a segment walk keeps, it
/// keeps every box above it too (each sum it judges a box by only grows with the box).
bool Nested(const TreeChildBoxes* boxes, const TreeLinks* links, unsigned int noofRows) {
  for (unsigned int r = 0; r < noofRows; r++) {
    const TreeChildBoxes& b = boxes[r];
    for (int s = 0; s < 2; s++) {
      for (int k = 0; k < 3; k++)
        if (!(isfinite(b.Min(s, k)) && isfinite(b.Max(s, k)) && b.Min(s, k) <= b.Max(s, k))) return false;
      if (!isfinite(b.Diagonal2(s)) || !isfinite(b.Reach(s))) return false;
      if (links[r].leaves & (1u << s)) continue;
      const unsigned int c = s == 0 ? r + 1 : links[r].right;
      if (c <= r || c >= noofRows) return false;
      for (int t = 0; t < 2; t++) {
        for (int k = 0; k < 3; k++)
          if (boxes[c].Min(t, k) < b.Min(s, k) || boxes[c].Max(t, k) > b.Max(s, k)) return false;
        if (boxes[c].Diagonal2(t) > b.Diagonal2(s) || boxes[c].Reach(t) > b.Reach(s)) return false;
      }
    }
  }
  return true;
}

/// grandOf's mark of a row an odd number of levels below the root, which has no grand row.
constexpr unsigned int kOdd = ~0u;

/// Fills the grand rows of a decoded tree (see TreeGrandBoxes), noofGrand of them, using grandOf (a
/// word for each row) to number them; false, leaving the copy without them, when its boxes are not
/// Nested.
bool MakeGrandRows(MeshCache* cache, TreeGrandBoxes* grand, unsigned int noofGrand, unsigned int* grandOf) {
  const unsigned int noofRows = cache->noofNodes;
  const TreeChildBoxes* boxes = cache->boxes;
  const TreeLinks* links = cache->links;
  if (!Nested(boxes, links, noofRows)) return false;
  // Each row's grand row, the rows in order (a node's row comes before its children's, which its own
  // number marks even or odd first): kOdd for a row an odd number of levels below the root.
  constexpr unsigned int kEven = ~1u;
  auto childRow = [&](unsigned int r, int s) { return s == 0 ? r + 1 : (unsigned int)links[r].right; };
  grandOf[0] = kEven;
  unsigned int next = 0;
  for (unsigned int r = 0; r < noofRows; r++) {
    if (grandOf[r] == kEven) grandOf[r] = next++;
    for (int s = 0; s < 2; s++)
      if (!(links[r].leaves & (1u << s))) grandOf[childRow(r, s)] = grandOf[r] == kOdd ? kEven : kOdd;
  }
  if (next != noofGrand) return false;
  for (unsigned int r = 0; r < noofRows; r++) {
    if (grandOf[r] == kOdd) continue;
    TreeGrandBoxes& g = grand[grandOf[r]];
    for (int lane = 0; lane < 4; lane++) {
      for (int k = 0; k < 3; k++) g.min[k][lane] = g.negMax[k][lane] = INFINITY;
      g.entry[lane] = 0;
      g.diagonal2[lane] = 0.0f;
    }
    int lane = 0;
    auto put = [&](unsigned int row, int s, unsigned int entry) {
      const TreeChildBoxes& b = boxes[row];
      for (int k = 0; k < 3; k++) g.min[k][lane] = b.at[k][s], g.negMax[k][lane] = b.at[k][2 + s];
      g.diagonal2[lane] = b.Diagonal2(s);
      g.entry[lane++] = entry;
    };
    auto triangle = [&](unsigned int row, int s) {
      return kGrandTriangle | (s == 0 ? links[row].left : links[row].right);
    };
    for (int s = 0; s < 2; s++) {
      if (links[r].leaves & (1u << s)) {
        put(r, s, triangle(r, s));
        continue;
      }
      const unsigned int c = childRow(r, s);
      for (int t = 0; t < 2; t++)
        put(c, t, (links[c].leaves & (1u << t)) ? triangle(c, t) : grandOf[childRow(c, t)]);
    }
  }
  return true;
}

/// The entries' cells on each axis of a mesh whose box is min..max, as near to cubes as kEntryCells
/// of them allow (an axis less than four cells deep is left whole); false when the box is not finite.
bool EntryResolution(const float* min, const float* max, unsigned int* res) {
  double ext[3], most = 0.0;
  for (int k = 0; k < 3; k++) {
    ext[k] = (double)max[k] - (double)min[k];
    if (!isfinite(ext[k]) || ext[k] < 0.0) return false;
    most = fmax(most, ext[k]);
  }
  res[0] = res[1] = res[2] = 1;
  if (!(most > 0.0)) return true;
  auto cells = [&](double side, unsigned int* r) {
    u64 n = 1;
    for (int k = 0; k < 3; k++) {
      // An axis only a few cells deep is not cut: a segment's bounds would seldom lie within a cell of it.
      r[k] = ext[k] >= 4.0 * side ? (unsigned int)fmin(ceil(ext[k] / side), 4096.0) : 1u;
      n *= r[k];
    }
    return n;
  };
  // The cell shrinks until it would take more than kEntryCells.
  double side = most;
  for (int i = 0; i < 400; i++) {
    side *= 0.95;
    unsigned int r[3];
    if (cells(side, r) > kEntryCells) break;
    memcpy(res, r, sizeof(r));
  }
  return true;
}

/// The search for the grand row a walk may start from for segments whose bounds lie within a region:
/// below it lie all the triangles whose boxes are not apart from the region (boxes are Nested, so a
/// node whose box is apart from it has no such triangle below it).
struct EntrySearch {
  const TreeChildBoxes* boxes;
  const TreeLinks* links;
  const unsigned int* grandOf;
  float min[3], max[3];

  /// Whether child s of row r lies apart from the region on some axis (touching is not apart).
  bool Apart(unsigned int r, int s) const {
    for (int k = 0; k < 3; k++)
      if (boxes[r].Min(s, k) >= max[k] || boxes[r].Max(s, k) <= min[k]) return true;
    return false;
  }
  /// The grand row whose lanes hold row r's children: r's own, or its parent's for a row an odd
  /// number of levels below the root.
  unsigned int GrandOf(unsigned int r, unsigned int parent) const {
    return grandOf[r] != kOdd ? grandOf[r] : grandOf[parent];
  }
  /// For row r's subtree (its parent's row given): false where every triangle's box below it lies
  /// clear of the region (Apart), else true with the grand rows below which all the others lie, *n of them
  /// (kEntryRows at most), in the order a walk meets them, none within another.
  bool Below(unsigned int r, unsigned int parent, unsigned int* rows, int* n) const {
    unsigned int part[2][kEntryRows];
    int count[2] = {0, 0}, found = 0;
    // Whether only the row holding r's children holds what lies below r: a child that is a triangle
    // is one of that row's lanes, and a child's rows naming r's own grand row name all of r.
    bool whole = false;
    for (int s = 0; s < 2; s++) {
      if (Apart(r, s)) continue;
      if (links[r].leaves & (1u << s)) {
        found++;
        whole = true;
        continue;
      }
      if (!Below(s == 0 ? r + 1 : (unsigned int)links[r].right, r, part[s], &count[s])) continue;
      found++;
      for (int i = 0; i < count[s]; i++) whole |= grandOf[r] != kOdd && part[s][i] == grandOf[r];
    }
    if (found == 0) return false;
    if (whole || count[0] + count[1] > kEntryRows) {
      rows[0] = GrandOf(r, parent);
      *n = 1;
      return true;
    }
    *n = 0;
    for (int s = 0; s < 2; s++)
      for (int i = 0; i < count[s]; i++) rows[(*n)++] = part[s][i];
    return true;
  }
};

/// Where one set of a tree's entries goes (see MeshCache::entries, and its wide entries).
struct EntryFields {
  unsigned int** entries;
  float** edges;
  unsigned int* res;
  float *step, *invStep, *last;
};

EntryFields FineEntries(MeshCache* cache) {
  return {&cache->entries, cache->entryEdges, cache->entryRes, cache->entryStep, cache->entryInvStep,
          cache->entryLast};
}
EntryFields WideEntries(MeshCache* cache) {
  return {&cache->wideEntries, cache->wideEdges, cache->wideRes, cache->wideStep, cache->wideInvStep,
          cache->wideLast};
}

/// The wide entries' cells on each axis: half as many as res (rounded up) on each axis it cuts.
void WideResolution(const unsigned int* res, unsigned int* wide) {
  for (int k = 0; k < 3; k++) wide[k] = (res[k] + 1) / 2;
}

/// Fills a set of entries of a tree with grand rows (see MeshCache::entries), res cells on each axis.
void MakeEntries(MeshCache* cache, const EntryFields& f, unsigned int* entries, float* edges, const unsigned int* res,
                 const unsigned int* grandOf) {
  for (int k = 0; k < 3; k++) {
    const float step = (cache->max[k] - cache->min[k]) / (float)res[k];
    f.step[k] = step;
    f.res[k] = res[k];
    f.edges[k] = edges;
    edges[0] = -INFINITY;
    for (unsigned int j = 1; j <= res[k]; j++) edges[j] = cache->min[k] + (float)(j - 1) * step;
    edges[res[k] + 1] = INFINITY;
    edges += res[k] + 2;
    f.invStep[k] = res[k] > 1 ? 1.0f / step : 0.0f;
    f.last[k] = (float)(res[k] - 1);
  }
  f.invStep[3] = f.last[3] = 0.0f;
  EntrySearch search;
  search.boxes = cache->boxes;
  search.links = cache->links;
  search.grandOf = grandOf;
  unsigned int c = 0;
  for (unsigned int i = 0; i < res[0]; i++)
    for (unsigned int j = 0; j < res[1]; j++)
      for (unsigned int l = 0; l < res[2]; l++, c++) {
        const unsigned int at[3] = {i, j, l};
        for (int k = 0; k < 3; k++) {
          search.min[k] = f.edges[k][at[k]];
          search.max[k] = f.edges[k][at[k] + 2];
        }
        unsigned int rows[kEntryRows];
        int n = 0;
        if (!search.Below(0, 0, rows, &n)) n = 0;
        static_assert(kEntryRows == 2 && (kNoEntry & 0xFFFFu) == kEntryNone,
                      "a cell's rows are the halves of its word");
        entries[c] = n == 0 ? kNoEntry : rows[0] | (n == 2 ? rows[1] : kEntryNone) << 16;
      }
  *f.entries = entries;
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
    cache->cellInvStep[k] = 1.0f / cache->cellStep[k];
  }
  cache->cellInvStep[3] = 0.0f;
  // The axes' lanes, by the header's fields as the walk's own set-up takes them.
  constexpr int kExact = 1 << 24;
  cache->gridExact = true;
  for (int k = 0; k < 3; k++) {
    const int res = mesh->cellRes[k];
    cache->gridExact = cache->gridExact && res >= 1 && res <= kExact && mesh->cellSize[k] != 0.0f;
    cache->gridOrigin[k] = mesh->min[k];
    cache->gridAcross[k] = mesh->cellSize[k];
    cache->gridTop[k] = mesh->max[k];
    cache->gridLastCell[k] = res - 1;
    cache->gridLast[k] = (float)(res - 1);
  }
  cache->gridOrigin[3] = cache->gridLast[3] = cache->gridTop[3] = 0.0f;
  cache->gridAcross[3] = 1.0f;
  cache->gridLastCell[3] = 0;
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

/// What a copy's rows are aligned to within its block.
constexpr unsigned int kRowsAlign = 128;

/// A copy's block for the mesh with rowBytes of rows, its header filled in as a copy of nothing yet,
/// the rows (on a 128-byte boundary: a row of 64 bytes is one line of the cache, and a grand row of 128
/// two lines that the cache fetches as a pair) zeroed; NULL when the heap has no such block.
MeshCache* NewCopy(const _TBCollisionMesh* mesh, u64 rowBytes, void** rows) {
  unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned int)(sizeof(MeshCache) + kRowsAlign + rowBytes),
                                                     "collMeshCache", 0, BALLOCFLAG_MALLOC | EBMODULEID_COLLISION);
  if (!block) return nullptr;
  MeshCache* cache = (MeshCache*)block;
  cache->self = cache;
  cache->mesh = mesh;
  cache->nodes = mesh->nodes.get();
  memcpy(cache->min, mesh->min, sizeof(cache->min));
  memcpy(cache->max, mesh->max, sizeof(cache->max));
  *rows = (void*)(((uintptr_t)(block + sizeof(MeshCache)) + kRowsAlign - 1) & ~(uintptr_t)(kRowsAlign - 1));
  memset(*rows, 0, (size_t)rowBytes);
  cache->noofNodes = 0;
  cache->boxes = nullptr;
  cache->cellBlocks = nullptr;
  cache->blocks = nullptr;
  cache->refsTouchCells = false;
  cache->gridExact = false;
  cache->reachBounded = false;
  cache->reachMost = 0.0f;
  cache->links = nullptr;
  cache->grand = nullptr;
  cache->grandReach = nullptr;
  cache->noofGrand = 0;
  cache->entries = nullptr;
  cache->wideEntries = nullptr;
  cache->corners = nullptr;
  cache->triFlags = nullptr;
  return cache;
}

/// The bytes of a tree's triangles as its copy holds them (MeshCache::corners, then the flag bytes),
/// with room to put the first on a line of the cache.
u64 CornerBytes(unsigned int noofTris) { return 64 + (u64)noofTris * (sizeof(_TBCollisionTriangle) + 1); }
static_assert(sizeof(_TBCollisionTriangle) == 64, "a triangle's corners and normal are one line of the cache");

/// Puts each of the mesh's triangles into the copy as MeshTriangleLocal gives it, and each one's flag
/// byte, at the end of the block whose rows end at end (CornerBytes' room before them puts the first
/// on a line of the cache). (The loader checked every triangle's indices.)
void PutCorners(const _TBCollisionMesh* mesh, MeshCache* cache, uintptr_t end) {
  const _TBCollisionMeshTri* tris = mesh->tris;
  if (!tris) return;
  _TBCollisionTriangle* corners =
      (_TBCollisionTriangle*)((end - (uintptr_t)(CornerBytes(mesh->noofTris) - 64)) & ~(uintptr_t)63);
  unsigned char* flags = (unsigned char*)(corners + mesh->noofTris);
  for (unsigned int t = 0; t < mesh->noofTris; t++) {
    MeshTriangleLocal(mesh, tris[t], &corners[t]);
    flags[t] = tris[t].flags;
  }
  cache->corners = corners;
  cache->triFlags = flags;
}

/// The bytes of a tree's grand rows, their reach and their entries (entryRes cells on each axis, or none),
/// and its noofTris triangles.
u64 GrandBytes(unsigned int noofGrand, const unsigned int* entryRes, unsigned int noofTris) {
  if (!noofGrand) return 0;
  auto words = [](const unsigned int* res) {
    return (u64)res[0] * res[1] * res[2] + (u64)res[0] + res[1] + res[2] + 6;  // cells and edges
  };
  unsigned int wide[3] = {0, 0, 0};
  if (entryRes) WideResolution(entryRes, wide);
  // Each row with its lanes' reach beside it, then the entries, then the triangles.
  return (u64)noofGrand * (sizeof(TreeGrandBoxes) + 4 * sizeof(float)) +
         (entryRes ? (words(entryRes) + words(wide)) * 4 : 0) + CornerBytes(noofTris);
}

/// The bytes of the scratch block the grand rows are made from: the rows and links of the nodes a tree
/// reaches, and a word for each row that numbers the grand rows.
u64 ScratchBytes(unsigned int reached) {
  return 64 + (u64)reached * (sizeof(TreeChildBoxes) + sizeof(TreeLinks) + sizeof(unsigned int));
}

/// The box around a decoded tree's triangles' boxes widened by their reach (WidenedBox), and the
/// greatest reach, into the copy: bounded only when every triangle a leaf holds has its box judged and
/// lying within the leaf's box (a leaf naming no triangle of the mesh holds none).
void SetTreeReach(const _TBCollisionMesh* mesh, MeshCache* cache) {
  const TreeChildBoxes* boxes = cache->boxes;
  const TreeLinks* links = cache->links;
  const float none[3] = {-INFINITY, -INFINITY, -INFINITY}, all[3] = {INFINITY, INFINITY, INFINITY};
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  bool bounded = true, touches = true;
  float most = 0.0f;
  for (unsigned int r = 0; r < cache->noofNodes && bounded; r++)
    for (int s = 0; s < 2 && bounded; s++) {
      if (!(links[r].leaves & (1u << s))) continue;
      const unsigned int t = s == 0 ? links[r].left : links[r].right;
      if (t >= mesh->noofTris) continue;
      float min[3], max[3];
      if (!TriangleBox(mesh, t, min, max)) {
        bounded = false;
        break;
      }
      for (int k = 0; k < 3; k++)
        if (!(boxes[r].Min(s, k) <= min[k] && max[k] <= boxes[r].Max(s, k))) bounded = false;
      double l[3], h[3];
      if (!WidenedBox(mesh, t, l, h, &touches, none, all)) bounded = false;
      const float e[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
      most = fmaxf(most, SegmentReach(e));
      for (int k = 0; k < 3; k++) lo[k] = fmin(lo[k], l[k]), hi[k] = fmax(hi[k], h[k]);
    }
  SetReachBox(cache, bounded && isfinite(most), lo, hi);
  cache->reachMost = most;
}

/// A tree's copy holding its grand rows and their entries (entryRes cells on each axis, or none),
/// made from its rows and links decoded into a scratch block that goes once they are made; NULL where
/// the heap has no room for both, or the tree's boxes are not Nested.
MeshCache* GrandCopy(const _TBCollisionMesh* mesh, unsigned int reached, unsigned int noofGrand,
                     const unsigned int* entryRes) {
  void* rows;
  const u64 bytes = GrandBytes(noofGrand, entryRes, mesh->noofTris);
  MeshCache* cache = NewCopy(mesh, bytes, &rows);
  if (!cache) return nullptr;
  unsigned char* scratch = (unsigned char*)bkHeapAlloc((unsigned int)ScratchBytes(reached), "collMeshCache", 0,
                                                       BALLOCFLAG_MALLOC | EBMODULEID_COLLISION);
  if (!scratch) {
    bkHeapFree(cache);
    return nullptr;
  }
  TreeChildBoxes* boxes = (TreeChildBoxes*)(((uintptr_t)scratch + 63) & ~(uintptr_t)63);
  TreeLinks* links = (TreeLinks*)(boxes + reached);
  unsigned int* grandOf = (unsigned int*)(links + reached);
  memset(links, 0, (size_t)reached * sizeof(TreeLinks));
  Decode(mesh, boxes, links);
  cache->noofNodes = reached;
  cache->boxes = boxes;
  cache->links = links;
  TreeGrandBoxes* grand = (TreeGrandBoxes*)rows;
  const bool made = MakeGrandRows(cache, grand, noofGrand, grandOf);
  if (made) {
    SetTreeReach(mesh, cache);
    cache->grand = grand;
    cache->noofGrand = noofGrand;
    float(*reach)[4] = (float(*)[4])(grand + noofGrand);
    for (unsigned int g = 0; g < noofGrand; g++)
      for (int lane = 0; lane < 4; lane++) {
        // SegmentReach of the box's extents, max - min on each axis (the negated max negated back).
        float e[3];
        for (int k = 0; k < 3; k++) e[k] = -grand[g].negMax[k][lane] - grand[g].min[k][lane];
        reach[g][lane] = SegmentReach(e);
      }
    cache->grandReach = reach;
    PutCorners(mesh, cache, (uintptr_t)rows + (uintptr_t)bytes);
    if (entryRes) {
      // The entries, their edges, then the wide entries and theirs.
      const u64 cells = (u64)entryRes[0] * entryRes[1] * entryRes[2];
      unsigned int* entries = (unsigned int*)(reach + noofGrand);
      float* edges = (float*)(entries + cells);
      MakeEntries(cache, FineEntries(cache), entries, edges, entryRes, grandOf);
      unsigned int wide[3];
      WideResolution(entryRes, wide);
      unsigned int* wideEntries = (unsigned int*)(edges + entryRes[0] + entryRes[1] + entryRes[2] + 6);
      MakeEntries(cache, WideEntries(cache), wideEntries, (float*)(wideEntries + (u64)wide[0] * wide[1] * wide[2]),
                  wide, grandOf);
    }
  }
  cache->boxes = nullptr;
  cache->links = nullptr;
  bkHeapFree(scratch);
  if (made) return cache;
  bkHeapFree(cache);
  return nullptr;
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
  // A tree's grand rows, where they can be made, are the whole of its copy with their entries; else
  // its copy holds its rows and links.
  const unsigned int noofGrand = tree ? CountEvenNodes(mesh->nodes) : 0;
  unsigned int entryRes[3] = {0, 0, 0};
  // (A cell's word of the entries holds two grand rows' numbers in 16 bits each.)
  const bool withEntries = noofGrand > 0 && noofGrand < kEntryNone && EntryResolution(mesh->min, mesh->max, entryRes);
  const u64 grandBytes = GrandBytes(noofGrand, withEntries ? entryRes : nullptr, mesh->noofTris);
  const u64 scratchBytes = ScratchBytes(reached);
  const u64 rowBytes = tree ? (u64)reached * (sizeof(TreeChildBoxes) + sizeof(TreeLinks))
                            : noofBlocks * sizeof(CellRow) + ((noofCells + 1) * sizeof(unsigned int) + 15) / 16 * 16;
  // Only room to spare is taken: the copy saves time, and must never be what leaves the heap short.
  // Without room for the grand rows and the rows they are made from at once, the copy holds the rows.
  int largestFree = 0;
  bkHeapFreeSpace(&largestFree);
  const bool withGrand = noofGrand > 0 && grandBytes + scratchBytes < 0x40000000u &&
                         (u64)largestFree >= 2 * (sizeof(MeshCache) + kRowsAlign + grandBytes) + scratchBytes;
  u64 bytes = sizeof(MeshCache) + kRowsAlign + rowBytes;
  // A grid's copy holds its triangles too (its walks along a segment test them there) where that
  // leaves room to spare; else its rows alone.
  const u64 cornerBytes = tree ? 0 : CornerBytes(mesh->noofTris);
  const bool withCorners = !tree && bytes + cornerBytes <= 0x40000000u && (u64)largestFree >= 2 * (bytes + cornerBytes);
  if (withCorners) bytes += cornerBytes;
  if (!withGrand && (bytes > 0x40000000u || (u64)largestFree < 2 * bytes)) return;
  unsigned int at = Home(key);
  unsigned int n = 0;
  for (; n < kSlots && gSlots[at].key != kFree && gSlots[at].key != kGone; n++) at = (at + 1) & (kSlots - 1);
  if (n == kSlots) return;  // every slot in use: this mesh is walked without a copy
  MeshCache* cache = withGrand ? GrandCopy(mesh, reached, noofGrand, withEntries ? entryRes : nullptr) : nullptr;
  if (!cache) {
    if (bytes > 0x40000000u || (u64)largestFree < 2 * bytes) return;
    void* rows;
    cache = NewCopy(mesh, withCorners ? rowBytes + cornerBytes : rowBytes, &rows);
    if (!cache) return;
    if (tree) {
      cache->noofNodes = reached;
      cache->boxes = (TreeChildBoxes*)rows;
      cache->links = (TreeLinks*)(cache->boxes + reached);
      Decode(mesh, cache->boxes, cache->links);
    } else if (!MakeCellRows(mesh, cache, (CellRow*)rows, (unsigned int*)((CellRow*)rows + noofBlocks))) {
      bkHeapFree(cache);
      return;  // bounds the rows cannot measure: the mesh is walked without a copy
    }
    if (withCorners) PutCorners(mesh, cache, (uintptr_t)rows + (uintptr_t)(rowBytes + cornerBytes));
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
  const MeshCache* cache = gMeshCacheLast;
  if (!cache || (u32)(uintptr_t)cache->nodes != key) {
    const int at = SlotOf(key);
    if (at < 0) return nullptr;
    cache = gSlots[at].cache;
  }
  const _TBCollisionMesh* owner =
      (mesh->flags & BCOLLMESHFLAG_INSTANCE) ? ((const _TBCollisionMeshInstance*)mesh)->mesh : mesh;
  if (cache->mesh != mesh && cache->mesh != owner) return nullptr;
  if (!SameBytes12(cache->min, mesh->min) || !SameBytes12(cache->max, mesh->max)) return nullptr;
  gMeshCacheLast = cache;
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
