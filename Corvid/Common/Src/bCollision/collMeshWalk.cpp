// Walks over collision meshes: the cell grid and the box tree, the per-triangle step that files each
// triangle test's records in order, redundant-contact removal, quick-start node lists, the faces and
// edges of a box, and the triangles of a mesh within a box. The tree walks recurse no deeper than the
// depth the loader found (BCOLLMESH_MAXTREEDEPTH at most).
#include <float.h>
#include <stddef.h>
#include <math.h>
#include <string.h>

#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bMaths/maths.h"
#include "colInternal.h"
#include "colTestInternal.h"
#include "collLineAtRest.h"
#include "collMeshCache.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace bcol;

int useFastAABBMeshNodeLists = 1;
int bRemoveRedundant = 1;

namespace {

inline void Copy3(float* dest, const float* src) {
  dest[0] = src[0];
  dest[1] = src[1];
  dest[2] = src[2];
}

/// Inclusive overlap of two boxes given by their corners.
bool Touches(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
  for (int k = 0; k < 3; k++)
    if (aMax[k] < bMin[k] || bMax[k] < aMin[k]) return false;
  return true;
}

/// Touches for boxes whose corners may be read as four floats each (the fourth lane is passed over):
/// the same answer, the three axes at once where SSE2 is there.
inline bool TouchesBox(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
#if defined(__SSE2__)
  const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(aMax), _mm_loadu_ps(bMin)),
                                 _mm_cmplt_ps(_mm_loadu_ps(bMax), _mm_loadu_ps(aMin)));
  return (_mm_movemask_ps(apart) & 7) == 0;
#else
  return Touches(aMin, aMax, bMin, bMax);
#endif
}

/// Strict overlap: touching faces do not count.
bool Overlaps(const float* aMin, const float* aMax, const float* bMin, const float* bMax) {
  for (int k = 0; k < 3; k++)
    if (!(aMax[k] > bMin[k] && aMin[k] < bMax[k])) return false;
  return true;
}

void BoxOf(_TBCollisionAABox* box, const float* min, const float* max) {
  Set4(box->min, min[0], min[1], min[2], 1.0f);
  Set4(box->max, max[0], max[1], max[2], 1.0f);
}

/// Triangle index in the mesh's own space, as bcCollisionMeshTriangleGetInfo gives it (and leaves t
/// alone for an index the mesh does not have).
inline void LocalTriangle(const _TBCollisionMesh* mesh, unsigned int index, _TBCollisionTriangle* t) {
  if (index >= mesh->noofTris || !mesh->tris) return;
  MeshTriangleLocal(mesh, mesh->tris.get()[index], t);
}

/// Whether a record is a boolean test's start contact, which carries no time or penetration.
bool BooleanStart(const _TBCollisionParameters* p, const _TBCollision& r) {
  return (p->flags & BCOLLFLAG_BOOLEAN) && (r.flags & BCOLLRESULT_ATSTART);
}

/// Where a record goes among the block's: before the first with a later time or (without time) a
/// smaller penetration; records with equal keys keep their arrival order. A boolean test's start
/// contacts come first, in arrival order, and are never displaced: they settle the answer.
int FilePlace(const _TBCollisionParameters* p, const _TBCollision& r) {
  const int n = p->collisions;
  if (BooleanStart(p, r)) {
    for (int j = 0; j < n; j++)
      if (!BooleanStart(p, p->collisionInfo[j])) return j;
    return n;
  }
  int first = 0;
  while (first < n && BooleanStart(p, p->collisionInfo[first])) first++;
  if (first > 0) {
    // Past the start contacts the usual order holds.
    _TBCollisionParameters rest = *p;
    rest.collisionInfo += first;
    rest.collisions -= first;
    return first + FilePlace(&rest, r);
  }
  if (p->flags & BCOLLFLAG_TIME) {
    for (int j = 0; j < n; j++)
      if (p->collisionInfo[j].time > r.time) return j;
  } else if (p->flags & BCOLLFLAG_PENETRATION) {
    for (int j = 0; j < n; j++)
      if (p->collisionInfo[j].penetration < r.penetration) return j;
  }
  return n;
}

}  // namespace

void bDecodeAABBMeshNode(const _TBCollisionMeshNode* node, const float* min, const float* max, _TBCollisionAABox* left,
                         _TBCollisionAABox* right) {
  ChildBoxes c;
  DecodeChildren(node, min, max, &c);
  BoxOf(left, c.min[0], c.max[0]);
  BoxOf(right, c.min[1], c.max[1]);
}

// --- the per-triangle step ---

/// Files a found record into the caller's array: its flags, the fields the flags ask for and the
/// triangle's identity; the caller's other fields of that record are left alone.
static inline void FileRecord(_TBCollision* dest, const _TBCollision* src, int flags) {
  dest->flags = src->flags;
  // A boolean test's start contact carries only its flag and the triangle it was found on.
  const bool onlyFlag = (flags & BCOLLFLAG_BOOLEAN) && (src->flags & BCOLLRESULT_ATSTART);
  if (!onlyFlag) {
    if (flags & BCOLLFLAG_TIME) dest->time = src->time;
    if (flags & BCOLLFLAG_IMPACT) memcpy(dest->impact, src->impact, sizeof(dest->impact));
    if (flags & BCOLLFLAG_NORMAL) memcpy(dest->normal, src->normal, sizeof(dest->normal));
    if (flags & BCOLLFLAG_POSITION) memcpy(dest->position, src->position, sizeof(dest->position));
    if (flags & BCOLLFLAG_PENETRATION) dest->penetration = src->penetration;
  }
  memcpy((void*)&dest->info3D, (const void*)&src->info3D, sizeof(dest->info3D));
}

namespace {

/// The caller's record at the first slot a walk fills, as it was before the walk, so that a boolean
/// test's start contact can be handed back carrying only its flag.
struct FirstSlot {
  int at = -1;
  _TBCollision pristine;
  explicit FirstSlot(const _TBCollisionParameters* parms) {
    if (!(parms->flags & BCOLLFLAG_BOOLEAN) || parms->collisions < 0 || parms->collisions >= parms->maxCollisions)
      return;
    at = parms->collisions;
    bCopyCollision(&pristine, &parms->collisionInfo[at]);
  }
};

}  // namespace

/// A boolean test that met a start contact answers yes with that one record: the walk's other records
/// go, and the contact lands in the first slot as the caller gave it, with only its flag and the
/// triangle it was found on (records that moved through the slots left their fields behind them).
__attribute__((noinline)) static void BooleanStartAloneFrom(const FirstSlot& first, _TBCollisionParameters* parms) {
  for (int i = first.at; i < parms->collisions; i++) {
    if (!(parms->collisionInfo[i].flags & BCOLLRESULT_ATSTART)) continue;
    _TBCollision r;
    bCopyCollision(&r, &first.pristine);
    r.flags = BCOLLRESULT_ATSTART;
    memcpy((void*)&r.info3D, (const void*)&parms->collisionInfo[i].info3D, sizeof(r.info3D));
    bCopyCollision(&parms->collisionInfo[first.at], &r);
    parms->collisions = first.at + 1;
    return;
  }
}

/// BooleanStartAloneFrom where the walk is a boolean test's (taken in place: most walks are not).
static inline void BooleanStartAlone(const FirstSlot& first, _TBCollisionParameters* parms) {
  if (first.at >= 0) BooleanStartAloneFrom(first, parms);
}

/// Whether a walk's triangle test is the line-triangle test of a segment at rest, which the walk runs
/// in place (StillLineTriangle) rather than through the table.
static inline bool LineTestAtRest(TBCollideFunc triFunc, const _TBCollisionParameters* parms) {
  return triFunc == &bcCollideEntry<_TBCollisionLine, _TBCollisionTriangle, bcCollideLineTriangle> &&
         !parms->motion && !parms->rotation;
}

/// Where the block's box lies along the triangle's normal from its corner 0, by bProjectAABoxOntoVector's
/// sums: its centre's distance along and its half extent r. With the segment of a line test, also its
/// ends' distances ds and de, by EndDistances' sums. Four dot products at once where SSE2 is there.
static inline void BoxAlongNormal(const _TBCollisionAABox& ob, const _TBCollisionTriangle& tri,
                                  const _TBCollisionLine* line, float* along, float* r, float* ds, float* de) {
#if defined(__SSE2__)
  const __m128 min = _mm_loadu_ps(ob.min), max = _mm_loadu_ps(ob.max), half = _mm_set1_ps(0.5f);
  const __m128 v0 = _mm_loadu_ps(tri.verts[0]), n = _mm_loadu_ps(tri.normal);
  const __m128 pc = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(min, max), half), v0), n);
  const __m128 ph = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(max, min), half), n));
  __m128 ps = ph, pe = ph;
  if (line) {
    ps = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(line->start), v0), n);
    pe = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(line->end), v0), n);
  }
  // (x + y) + z of each of the four, lane by lane.
  const __m128 a = _mm_unpacklo_ps(pc, ph), b = _mm_unpacklo_ps(ps, pe);
  const __m128 c = _mm_unpackhi_ps(pc, ph), d = _mm_unpackhi_ps(ps, pe);
  const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_movelh_ps(a, b), _mm_movehl_ps(b, a)), _mm_movelh_ps(c, d));
  alignas(16) float out[4];
  _mm_store_ps(out, sum);
  *along = out[0], *r = out[1], *ds = out[2], *de = out[3];
#else
  float half[3], centre[3];
  for (int k = 0; k < 3; k++) {
    half[k] = (ob.max[k] - ob.min[k]) * 0.5f;
    centre[k] = (ob.min[k] + ob.max[k]) * 0.5f - tri.verts[0][k];
  }
  const float* v = tri.normal;
  *along = Dot(centre, v);
  *r = fabsf(half[0] * v[0]) + fabsf(half[1] * v[1]) + fabsf(half[2] * v[2]);
  if (line) SegmentCrossesPlane(line->start, line->end, tri.verts[0], v, ds, de);
#endif
}

/// The records one triangle (already read into tri) gives the block's primitive, into local[6] (0 to 6
/// of them), or -1 when the block's box lies wholly on one side of its plane. Sets the triangle's byte
/// of the flags. Only the first `room` records are readied: the test must give no more than that many
/// (6, or 1 for the line-triangle test of a segment at rest). With crossedOnly, a segment at rest that
/// does not cross the plane gives 0 before its box is judged or the byte set (the segment walks set it
/// only for the triangles whose plane the segment crosses). Taken into each walk's step whole.
__attribute__((always_inline)) static inline int TriangleRecords(const _TBCollisionMesh* mesh, unsigned int triIndex,
                                                                 const _TBCollisionTriangle& tri, TBCollideFunc triFunc,
                                                                 _TBCollisionParameters* parms, _TBCollision* local,
                                                                 int room = 6, bool crossedOnly = false) {
  // The line-triangle test at rest gives at most one record, and only its first is read.
  const bool lineAtRest = LineTestAtRest(triFunc, parms);
  const _TBCollisionLine* line = lineAtRest ? (const _TBCollisionLine*)parms->primitive : nullptr;
  // The triangle's identity fields are the walk's to fill; what a test leaves of them reads as none.
  if (lineAtRest) room = 1;
  local[0].flags = 0;
  memset((void*)&local[0].info3D, 0, sizeof(local[0].info3D));
  for (int i = 1; i < room; i++) {
    local[i].flags = 0;
    memset((void*)&local[i].info3D, 0, sizeof(local[i].info3D));
  }
  // The box wholly on one side of the triangle's plane cannot touch it.
  float along, r, ds = 0.0f, de = 0.0f;
  BoxAlongNormal(parms->objectBounds, tri, line, &along, &r, &ds, &de);
  // The test's own first judgement (StillLineTriangle gives no record here either), told first: a
  // segment whose ends lie on one side gives nothing whatever the box's side.
  if (crossedOnly && lineAtRest && !EndsCross(ds, de)) return 0;
  if (along + r < 0.0f || along - r > 0.0f) return -1;
  const _TBCollisionMeshTri& meshTri = mesh->tris.get()[triIndex];
  parms->flags = (int)(((unsigned int)parms->flags & ~BCOLLFLAG_TRIANGLEBYTE) | ((unsigned int)meshTri.flags << 24));
  if (lineAtRest)
    return StillLineTriangle(line, &tri, ds, de, RefOf(parms->centreOfRotation, line->start), parms->flags, local);
  const int n = triFunc(parms->primitive, &tri, parms->motion, parms->rotation, parms->centreOfRotation, parms->flags,
                        local, 6);
  return n > 6 ? 6 : (n < 0 ? 0 : n);
}

/// FilePlace, its usual order by time taken in place when the test is not a boolean one.
static inline int FileAt(const _TBCollisionParameters* p, const _TBCollision& r) {
  if ((p->flags & (BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME)) != BCOLLFLAG_TIME) return FilePlace(p, r);
  const int n = p->collisions;
  for (int j = 0; j < n; j++)
    if (p->collisionInfo[j].time > r.time) return j;
  return n;
}

/// Files record r at slot j, before the block's records from j on (the last dropping off a full block).
/// The slot that frees up (unused, or the record that drops off) moves to j, so that the new record
/// does not inherit the fields of the one it displaces.
__attribute__((noinline)) static void FileBefore(_TBCollisionParameters* parms, int j, const _TBCollision& r) {
  const int max = parms->maxCollisions;
  const int keep = parms->collisions < max ? parms->collisions : max - 1;
  _TBCollision freed;
  bCopyCollision(&freed, &parms->collisionInfo[keep]);
  bMoveCollisions(&parms->collisionInfo[j + 1], &parms->collisionInfo[j], keep - j);
  bCopyCollision(&parms->collisionInfo[j], &freed);
  FileRecord(&parms->collisionInfo[j], &r, parms->flags);
  if (parms->collisions < max) parms->collisions++;
}

/// Files the n records triangle triIndex gave (local, which takes the triangle's identity) in order;
/// the block's count.
static int FileRecords(const _TBCollisionMesh* mesh, unsigned int triIndex, _TBCollisionParameters* parms,
                       _TBCollision* local, int n) {
  const _TBCollisionMeshTri& meshTri = mesh->tris.get()[triIndex];
  for (int i = 0; i < n; i++) {
    _TBCollision& r = local[i];
    r.info3D.mesh2 = (_TBCollisionMesh*)mesh;
    r.info3D.tri2 = (unsigned short)triIndex;
    if (parms->flags & BCOLLFLAG_FACEID) r.info3D.typeID2 = (unsigned int)meshTri.faceId;
    const int max = parms->maxCollisions;
    const int j = FileAt(parms, r);
    if (j < parms->collisions) {
      FileBefore(parms, j, r);
    } else if (parms->collisions < max) {
      FileRecord(&parms->collisionInfo[parms->collisions++], &r, parms->flags);
    }
    if (parms->collisions >= max)
      bRemoveRedundantTriangleCollisions(mesh, parms->collisionInfo, &parms->collisions, 1);
  }
  return parms->collisions;
}

/// bCollideMeshTriangle, readying only `room` records for the test (see TriangleRecords).
static int FileTriangle(const _TBCollisionMesh* mesh, unsigned int triIndex, TBCollideFunc triFunc,
                        _TBCollisionParameters* parms, int room, bool crossedOnly = false) {
  if (triIndex >= mesh->noofTris) return 0;
  _TBCollision local[6];
  _TBCollisionTriangle tri;
  LocalTriangle(mesh, triIndex, &tri);
  const int n = TriangleRecords(mesh, triIndex, tri, triFunc, parms, local, room, crossedOnly);
  if (n < 0) return 0;
  if (n == 0) return parms->collisions;
  return FileRecords(mesh, triIndex, parms, local, n);
}

/// TriangleRecords for the line-triangle test of a segment at rest (room 1, crossedOnly), the walk's
/// segment being line: the same judgements in the same order, its one record into *c (its flags and
/// the triangle's identity cleared first where it gives one; *c is left alone where it gives none).
/// With copy, the triangle is taken from the working copy's (MeshCache::corners), the same values.
__attribute__((always_inline)) static inline int StillLineRecord(const _TBCollisionMesh* mesh, unsigned int triIndex,
                                                                 const _TBCollisionLine* line,
                                                                 _TBCollisionParameters* parms, _TBCollision* c,
                                                                 const MeshCache* copy = nullptr) {
  _TBCollisionTriangle gathered;
  const _TBCollisionTriangle* held = copy ? &copy->corners[triIndex] : nullptr;
  if (!held) MeshTriangleLocal(mesh, mesh->tris.get()[triIndex], &gathered);
  const _TBCollisionTriangle& tri = held ? *held : gathered;
  const unsigned int triFlags = held ? copy->triFlags[triIndex] : mesh->tris.get()[triIndex].flags;
  float along, r, ds, de;
  BoxAlongNormal(parms->objectBounds, tri, line, &along, &r, &ds, &de);
  if (!EndsCross(ds, de)) return 0;
  if (along + r < 0.0f || along - r > 0.0f) return -1;
  parms->flags = (int)(((unsigned int)parms->flags & ~BCOLLFLAG_TRIANGLEBYTE) | (triFlags << 24));
  float P[4];
  if (CrossesFaceFrom(line, &tri, ds, de, P) <= 0) return 0;
  c->flags = 0;
  memset((void*)&c->info3D, 0, sizeof(c->info3D));
  StillLineContact(line, &tri, ds, de, P, RefOf(parms->centreOfRotation, line->start), parms->flags, c);
  return 1;
}

/// FileTriangle(mesh, triIndex, line test, parms, 1, true) for a walk whose test is the line-triangle
/// test of a segment at rest (LineTestAtRest): the same records filed. copy: a working copy holding
/// the mesh's triangles, or NULL.
__attribute__((noinline)) static void FileStillLine(const _TBCollisionMesh* mesh, unsigned int triIndex,
                                                    _TBCollisionParameters* parms, const MeshCache* copy) {
  if (triIndex >= mesh->noofTris) return;
  const int n = parms->collisions;
  if ((parms->flags & (BCOLLFLAG_BOOLEAN | BCOLLFLAG_TIME)) == BCOLLFLAG_TIME && n < parms->maxCollisions) {
    // Filed by time, its time 0 goes after every record of no later time: where none is later, into
    // the next free slot, where FileRecord would copy it (the fields the flags ask for, its flags and
    // the triangle's identity), built there in place.
    bool last = true;
    for (int j = 0; j < n; j++) last &= !(parms->collisionInfo[j].time > 0.0f);
    if (last) {
      _TBCollision* r = &parms->collisionInfo[n];
      if (StillLineRecord(mesh, triIndex, (const _TBCollisionLine*)parms->primitive, parms, r, copy) <= 0) return;
      r->info3D.mesh2 = (_TBCollisionMesh*)mesh;
      r->info3D.tri2 = (unsigned short)triIndex;
      if (parms->flags & BCOLLFLAG_FACEID) r->info3D.typeID2 = (unsigned int)mesh->tris.get()[triIndex].faceId;
      if (++parms->collisions >= parms->maxCollisions)
        bRemoveRedundantTriangleCollisions(mesh, parms->collisionInfo, &parms->collisions, 1);
      return;
    }
  }
  _TBCollision local;
  if (StillLineRecord(mesh, triIndex, (const _TBCollisionLine*)parms->primitive, parms, &local, copy) > 0)
    FileRecords(mesh, triIndex, parms, &local, 1);
}

int bCollideMeshTriangle(const _TBCollisionMesh* mesh, unsigned int triIndex, TBCollideFunc triFunc,
                         _TBCollisionParameters* parms) {
  return FileTriangle(mesh, triIndex, triFunc, parms, 6);
}

// --- the cell walk ---

/// The cells objectBounds reaches on one axis: [first, end).
static void CellRange(const _TBCollisionMesh* mesh, int k, const _TBCollisionAABox& ob, int* first, int* end) {
  const int res = mesh->cellRes[k];
  *first = *end = 0;
  if (res < 1) return;
  if (mesh->cellSize[k] == 0.0f) {
    *end = 1;
    return;
  }
  // Clamped as floats first (NaN included): a far box must not overflow the conversion.
  float f = floorf((ob.min[k] - mesh->min[k]) / mesh->cellSize[k]);
  float e = floorf((ob.max[k] - mesh->min[k]) / mesh->cellSize[k]) + 1.0f;
  // The last cell reaches to the mesh's max, however far that lies beyond res cells of cellSize, so a
  // box past the last full cell still starts in it.
  if (!(f >= 0.0f)) f = 0.0f;
  if (f > (float)(res - 1)) f = (float)(res - 1);
  if (!(e >= 0.0f)) e = 0.0f;
  if (e > (float)res) e = (float)res;
  *first = (int)f;
  *end = (int)e;
}

/// floorf(q) clamped to the cells 0 to res - 1 (NaN to 0), as CellRange takes a box's first cell:
/// for q at or above 0 the floor is the truncation, and res - 1 as a float is a whole number.
static inline int FloorCell(float q, int res) {
  const float last = (float)(res - 1);
  return q >= 0.0f ? (int)(q < last ? q : last) : 0;
}

/// What CellRanges divides a grid by, worked out once for a walk.
struct GridAxes {
  const _TBCollisionMesh* mesh;
  /// Every axis is divided, into no more cells than a float counts exactly: the three axes are taken at
  /// once (the fields below are set).
  bool exact;
#if defined(__SSE2__)
  __m128 origin, across, last, top;  ///< the grid's min, its cell size, res - 1 as floats, its max
  __m128i lastCell;                  ///< res - 1
#endif
  explicit GridAxes(const _TBCollisionMesh* m) : mesh(m), exact(false) { WorkOut(m); }
  /// The same axes from a grid's working copy, which holds them worked out (where it has its rows), else
  /// from the header.
  GridAxes(const _TBCollisionMesh* m, const MeshCache* cache) : mesh(m), exact(false) {
    if (!cache || !cache->blocks) {
      WorkOut(m);
      return;
    }
#if defined(__SSE2__)
    exact = cache->gridExact;
    origin = _mm_loadu_ps(cache->gridOrigin);
    across = _mm_loadu_ps(cache->gridAcross);
    last = _mm_loadu_ps(cache->gridLast);
    top = _mm_loadu_ps(cache->gridTop);
    lastCell = _mm_loadu_si128((const __m128i*)cache->gridLastCell);
#endif
  }

 private:
  void WorkOut(const _TBCollisionMesh* m) {
#if defined(__SSE2__)
    constexpr int kExact = 1 << 24;
    const int* res = m->cellRes;
    const float* size = m->cellSize;
    // Four-lane loads of the header's three-value fields; the field that follows each is masked off.
    const __m128i xyz = _mm_set_epi32(0, -1, -1, -1);
    const __m128i counts = _mm_loadu_si128((const __m128i*)res);
    const __m128 sizes = _mm_loadu_ps(size);
    // 1 <= res <= kExact and size != 0 on every axis.
    const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi32(counts, _mm_setzero_si128()),
                                          _mm_cmplt_epi32(counts, _mm_set1_epi32(kExact + 1)));
    const __m128 divided = _mm_and_ps(_mm_castsi128_ps(inRange), _mm_cmpneq_ps(sizes, _mm_setzero_ps()));
    exact = (_mm_movemask_ps(divided) & 7) == 7;
    origin = _mm_and_ps(_mm_loadu_ps(m->min), _mm_castsi128_ps(xyz));
    across = _mm_or_ps(_mm_and_ps(sizes, _mm_castsi128_ps(xyz)),
                       _mm_andnot_ps(_mm_castsi128_ps(xyz), _mm_set1_ps(1.0f)));  // 1 in the fourth lane
    top = _mm_and_ps(_mm_loadu_ps(m->max), _mm_castsi128_ps(xyz));
    lastCell = _mm_and_si128(_mm_sub_epi32(counts, _mm_set1_epi32(1)), xyz);
    last = _mm_cvtepi32_ps(lastCell);
#else
    (void)m;
#endif
  }
};

/// CellRange on the three axes: [first[k], end[k]) for each. first and end hold four ints each (what
/// lands in the fourth is no cell's).
static inline void CellRanges(const GridAxes& grid, const _TBCollisionAABox& box, int* first, int* end) {
#if defined(__SSE2__)
  if (grid.exact) {
    // The same divisions, three axes at a time: the floor of a quotient at or above 0 is its truncation,
    // and with res - 1 as the greatest cell, floor(max) + 1 clamped to res is the truncation of max
    // clamped to res - 1, plus 1.
    const __m128 lo = _mm_div_ps(_mm_sub_ps(_mm_loadu_ps(box.min), grid.origin), grid.across);
    const __m128 hi = _mm_div_ps(_mm_sub_ps(_mm_loadu_ps(box.max), grid.origin), grid.across);
    const __m128 loIn = _mm_cmpge_ps(lo, _mm_setzero_ps()), hiIn = _mm_cmpge_ps(hi, _mm_setzero_ps());
    const __m128i f = _mm_cvttps_epi32(_mm_and_ps(loIn, _mm_min_ps(lo, grid.last)));
    const __m128i e =
        _mm_sub_epi32(_mm_cvttps_epi32(_mm_and_ps(hiIn, _mm_min_ps(hi, grid.last))), _mm_castps_si128(hiIn));
    _mm_storeu_si128((__m128i*)first, f);
    _mm_storeu_si128((__m128i*)end, e);
    return;
  }
#endif
  for (int k = 0; k < 3; k++) CellRange(grid.mesh, k, box, &first[k], &end[k]);
}

static void CellRanges(const _TBCollisionMesh* mesh, const _TBCollisionAABox& box, int* first, int* end) {
  CellRanges(GridAxes(mesh), box, first, end);
}

/// Whether the box min..max touches grid cell at (CellBox's box of it, Touches' test).
static inline bool TouchesCell(const GridAxes& grid, const int* at, const float* min, const float* max) {
#if defined(__SSE2__)
  if (grid.exact) {
    const __m128i cell = _mm_set_epi32(0, at[2], at[1], at[0]);
    const __m128 lo = _mm_add_ps(grid.origin, _mm_mul_ps(_mm_cvtepi32_ps(cell), grid.across));
    const __m128 next = _mm_add_ps(grid.origin,
                                   _mm_mul_ps(_mm_cvtepi32_ps(_mm_add_epi32(cell, _mm_set1_epi32(1))), grid.across));
    const __m128 isLast = _mm_castsi128_ps(_mm_cmpeq_epi32(cell, grid.lastCell));
    const __m128 hi = _mm_or_ps(_mm_and_ps(isLast, grid.top), _mm_andnot_ps(isLast, next));
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(max), lo), _mm_cmplt_ps(hi, _mm_loadu_ps(min)));
    return (_mm_movemask_ps(apart) & 7) == 0;
  }
#endif
  float cellMin[4], cellMax[4];
  CellBox(grid.mesh, at, cellMin, cellMax);
  return Touches(min, max, cellMin, cellMax);
}

namespace {

/// The triangles of a cell that have no record yet, handed to file(index), but for those passOver(index)
/// passes over (asked first, before the records are searched).
template <typename PassOver, typename File>
inline void VisitCell(const _TBCollisionMeshCell& cell, const _TBCollisionParameters* parms, const PassOver& passOver,
                      const File& file) {
  const unsigned short* refs = cell.references;
  for (int i = 0; i < cell.noofReferences; i++) {
    const unsigned int tri = ((unsigned int)cell.indexBase + refs[i]) & 0xFFFFu;
    if (passOver(tri)) continue;
    bool done = false;
    for (int r = 0; r < parms->collisions && !done; r++) done = parms->collisionInfo[r].info3D.tri2 == tri;
    if (!done) file(tri);
  }
}

/// The cell walk: every cell objectBounds reaches and boundsFunc keeps, in order of x, y then z, and in
/// each the triangles that have no record yet handed to file(index), which tests and files them.
template <typename File>
void WalkCells(const _TBCollisionMesh* mesh, TBCellRejectFunc boundsFunc, _TBCollisionParameters* parms,
               const File& file) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (mesh->type != BCOLLISIONMESHTYPE_CELLBASED || !mesh->cells) return;
  if (!TouchesBox(ob.min, ob.max, mesh->min, mesh->max)) return;
  if (boundsFunc && boundsFunc(mesh->min, mesh->max, parms)) return;
  int first[4], end[4];
  CellRanges(mesh, ob, first, end);
  parms->collisions = 0;
  const FirstSlot firstSlot(parms);
  const _TBCollisionMeshCell* cells = mesh->cells;
  int at[3];
  for (at[0] = first[0]; at[0] < end[0]; at[0]++)
    for (at[1] = first[1]; at[1] < end[1]; at[1]++)
      for (at[2] = first[2]; at[2] < end[2]; at[2]++) {
        float min[4], max[4];
        CellBox(mesh, at, min, max);
        if (!TouchesBox(ob.min, ob.max, min, max)) continue;
        if (boundsFunc && boundsFunc(min, max, parms)) continue;
        VisitCell(
            cells[(at[0] * mesh->cellRes[1] + at[1]) * mesh->cellRes[2] + at[2]], parms,
            [](unsigned int) { return false; }, file);
      }
  BooleanStartAlone(firstSlot, parms);
}

/// WalkCells with no reject callback, keeping the cells whose box touches near..far (every cell where
/// not bounded): the same cells in the same order with the same visits. Each judgement of a cell is
/// made axis by axis (CellBox's sums, and each test's comparisons, take one axis at a time), so an axis
/// is judged once for the cells that share its place on it, and the cells along the next axes are
/// passed over where it fails, rather than each cell the bounds reach being boxed and judged. file
/// does nothing for a triangle whose bit (its index & 63) is clear in `filed`: that one is passed over.
template <typename File>
void WalkCellsNear(const _TBCollisionMesh* mesh, _TBCollisionParameters* parms, bool bounded, const float* near,
                   const float* far, uint64_t filed, const File& file) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (mesh->type != BCOLLISIONMESHTYPE_CELLBASED || !mesh->cells) return;
  if (!TouchesBox(ob.min, ob.max, mesh->min, mesh->max)) return;
  int first[4], end[4];
  CellRanges(mesh, ob, first, end);
  parms->collisions = 0;
  const FirstSlot firstSlot(parms);
  const _TBCollisionMeshCell* cells = mesh->cells;
  // The cells' span on axis k (CellBox's), then the bounds' Touches and near..far's on that axis.
  auto kept = [&](int k, int at) {
    float min, max;
    CellSpan(mesh, k, at, &min, &max);
    if (ob.max[k] < min || max < ob.min[k]) return false;
    return !bounded || !(far[k] < min || max < near[k]);
  };
  for (int x = first[0]; x < end[0]; x++) {
    if (!kept(0, x)) continue;
    for (int y = first[1]; y < end[1]; y++) {
      if (!kept(1, y)) continue;
      for (int z = first[2]; z < end[2]; z++) {
        if (!kept(2, z)) continue;
        VisitCell(
            cells[(x * mesh->cellRes[1] + y) * mesh->cellRes[2] + z], parms,
            [filed](unsigned int tri) { return !(filed >> (tri & 63u) & 1u); }, file);
      }
    }
  }
  BooleanStartAlone(firstSlot, parms);
}

}  // namespace

int bCollideCellBasedMesh(const _TBCollisionMesh* mesh, TBCellRejectFunc boundsFunc, TBCollideFunc triFunc,
                          _TBCollisionParameters* parms) {
  WalkCells(mesh, boundsFunc, parms, [=](unsigned int tri) { FileTriangle(mesh, tri, triFunc, parms, 6); });
  return 0;
}

// --- the walks along a segment ---

namespace {

/// Whether a walk's triangle test is the line-triangle test of a segment at rest, which meets only
/// triangles whose plane it crosses and gives at most one record for each.
bool StillLineTest(TBCollideFunc f, const _TBCollisionParameters* parms) {
  return f == &bcCollideEntry<_TBCollisionLine, _TBCollisionTriangle, bcCollideLineTriangle> && !parms->motion &&
         !parms->rotation;
}

/// Clips the walk's segment (t from 0 to 1) to the box min..max widened by pad: false when it passes
/// outside. Rounding errs towards keeping the box, and NaN never rejects it.
inline bool ClipSegment(const _TBSegmentWalk* w, const float* min, const float* max, float pad, float* tIn, float* tOut) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 3; k++) {
    const float lo = min[k] - pad, hi = max[k] + pad;
    if (w->inv[k] == 0.0f) {
      if (w->start[k] < lo || w->start[k] > hi) return false;
      continue;
    }
    float a = (lo - w->start[k]) * w->inv[k], b = (hi - w->start[k]) * w->inv[k];
    if (a > b) {
      const float x = a;
      a = b;
      b = x;
    }
    if (a > t0) t0 = a;
    if (b < t1) t1 = b;
    if (t0 > t1) return false;
  }
  *tIn = t0;
  *tOut = t1;
  return true;
}

/// ClipSegment for a box whose corners may be read as four floats each (the fourth lane is passed
/// over): the same answer and the same times, the three axes at once where SSE2 is there.
inline bool ClipSegmentBox(const _TBSegmentWalk* w, const float* min, const float* max, float pad, float* tIn,
                           float* tOut) {
#if defined(__SSE2__)
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), widen = _mm_set1_ps(pad);
  const __m128 lo = _mm_sub_ps(_mm_loadu_ps(min), widen), hi = _mm_add_ps(_mm_loadu_ps(max), widen);
  const __m128 start = _mm_loadu_ps(w->start), inv = _mm_loadu_ps(w->inv);
  // An axis the segment does not run along: its start must lie within the widened box.
  const __m128 still = _mm_and_ps(_mm_cmpeq_ps(inv, zero), xyz);
  const __m128 out = _mm_and_ps(still, _mm_or_ps(_mm_cmplt_ps(start, lo), _mm_cmpgt_ps(start, hi)));
  const __m128 runs = _mm_andnot_ps(still, xyz);
  const __m128 a = _mm_mul_ps(_mm_sub_ps(lo, start), inv), b = _mm_mul_ps(_mm_sub_ps(hi, start), inv);
  // a > b ? b : a and a > b ? a : b, as ClipSegment's swap leaves them, then each against 0 and 1 as
  // ClipSegment narrows t0 and t1 (a NaN never narrows); an axis that does not run gives 0 and 1.
  const __m128 near = _mm_max_ps(_mm_and_ps(runs, _mm_min_ps(b, a)), zero);
  const __m128 far = _mm_min_ps(_mm_or_ps(_mm_and_ps(runs, _mm_max_ps(a, b)), _mm_andnot_ps(runs, one)), one);
  // Narrowed axis by axis, x, y then z, as ClipSegment's loop narrows them (which keeps its choice
  // between a 0 and a -0 of equal standing).
  const __m128 t0 = _mm_max_ps(_mm_movehl_ps(near, near),
                               _mm_max_ps(_mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 1, 1, 1)), near));
  const __m128 t1 =
      _mm_min_ps(_mm_movehl_ps(far, far), _mm_min_ps(_mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 1, 1, 1)), far));
  if ((_mm_movemask_ps(out) & 7) || _mm_comigt_ss(t0, t1)) return false;
  *tIn = _mm_cvtss_f32(t0);
  *tOut = _mm_cvtss_f32(t1);
  return true;
#else
  return ClipSegment(w, min, max, pad, tIn, tOut);
#endif
}

/// The widening of a box for the segment: the test's reach past a triangle as large as the box, and
/// the walk's slack for rounding.
float BoxPad(const _TBSegmentWalk* w, const float* min, const float* max) {
  const float e[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
  return SegmentReach(e) + w->slack;
}

void SegmentPoint(const _TBSegmentWalk* w, float t, float* p) {
  for (int k = 0; k < 3; k++) p[k] = w->start[k] + w->dir[k] * t;
}

/// How the rows of a grid's working copy judge a segment walk's path (the walk's, the same for every
/// row): by the exact sums of ClipSegment, with the test for an axis the segment does not run along
/// (kStillPath) or without it, for a segment that runs along every axis (kRunningPath); or by the
/// affine sums (kAffinePath; see SegmentJudge::AffineTerms).
enum RowPath { kStillPath, kRunningPath, kAffinePath };

/// What a segment walk judges the rows of a grid's working copy by.
struct SegmentJudge {
  const _TBSegmentWalk* walk;
  float slack;  ///< the walk's slack, widened for the rows' rounded bounds
#if !defined(__SSE2__)
  float step[3];  ///< what one step of a row's bounds measures
#else
  /// By axis, each in all four lanes: the segment's start, its reciprocals and the steps.
  __m128 startAt[3], invAt[3], stepAt[3];
  /// By lane, x, y and z: the segment's bounds, the steps' reciprocals, and the margin in steps for the
  /// rounding of a row's float bounds and of these sums.
  __m128 obMinAll, obMaxAll, invStepAll, marginAll;
  __m128 slackAll;
  /// The path's affine judgement (see Reaches), where `affine`: by axis in all four lanes, step x inv, the
  /// time along the segment one step of a row's bounds measures; by lane, x, y and z, the segment's
  /// start and reciprocals, and the widening in time of the near side (on the lower bounds where the
  /// segment runs up the axis, on the upper ones where it runs down) and of the far side.
  __m128 stepInvAt[3];
  __m128 startAll, invAll, widenLo, widenHi;
#endif
  /// The segment runs along every axis, and its terms and the rows' are finite and far from overflow:
  /// the rows' path is judged by the affine sums (see Reaches).
  bool affine = false;
  /// Where `affine`: bit k set where the segment runs down axis k (see Reaches' kDown).
  int down = 0;
  /// affineWanted: the affine judgement's terms are worked out where it applies.
  SegmentJudge(const _TBSegmentWalk* w, const MeshCache* cache, bool affineWanted) : walk(w) {
    slack = w->slack + w->slack * kRowSlackWidening;
#if !defined(__SSE2__)
    (void)affineWanted;
    for (int k = 0; k < 3; k++) step[k] = cache ? cache->cellStep[k] : 1.0f;
#else
    const _TBCollisionAABox& ob = w->parms.objectBounds;
    // Four-float loads of three-float fields (the walk's, the copy's and the bounds' own fourth lanes,
    // the field that follows or w, are masked off or passed over).
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 start = _mm_loadu_ps(w->start), inv = _mm_loadu_ps(w->inv);
    const __m128 steps = cache ? _mm_loadu_ps(cache->cellStep) : _mm_set1_ps(1.0f);
    slackAll = _mm_set1_ps(slack);
    // Only what the walk's rows are judged by: the affine terms or the exact ones, and the step counts
    // of the segment's bounds only for a walk that judges those first (one that wants no affine terms).
    if (affineWanted && cache && cache->blocks) AffineTerms(start, inv, steps, xyz, cache->cellBaseMost);
    if (!affine) {
      startAt[0] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(0, 0, 0, 0));
      startAt[1] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(1, 1, 1, 1));
      startAt[2] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(2, 2, 2, 2));
      invAt[0] = _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(0, 0, 0, 0));
      invAt[1] = _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(1, 1, 1, 1));
      invAt[2] = _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(2, 2, 2, 2));
      stepAt[0] = _mm_shuffle_ps(steps, steps, _MM_SHUFFLE(0, 0, 0, 0));
      stepAt[1] = _mm_shuffle_ps(steps, steps, _MM_SHUFFLE(1, 1, 1, 1));
      stepAt[2] = _mm_shuffle_ps(steps, steps, _MM_SHUFFLE(2, 2, 2, 2));
    }
    if (affineWanted) return;
    // 1 / step and 2 + 8 eps (most + (kRowSteps + 1) step) / step on x, y and z, by the same sums an
    // axis at a time would make; 0 and kRowSteps in the fourth lane.
    const __m128 most = _mm_set1_ps((cache ? cache->cellBaseMost : 0.0f) + slack);
    const __m128 invStep = cache ? _mm_loadu_ps(cache->cellInvStep) : _mm_set1_ps(1.0f);
    const __m128 reach = _mm_add_ps(most, _mm_mul_ps(_mm_set1_ps((float)(kRowSteps + 1)), steps));
    const __m128 margin =
        _mm_add_ps(_mm_set1_ps(2.0f), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(8.0f * FLT_EPSILON), reach), invStep));
    obMinAll = _mm_and_ps(_mm_loadu_ps(ob.min), xyz);
    obMaxAll = _mm_and_ps(_mm_loadu_ps(ob.max), xyz);
    invStepAll = _mm_and_ps(invStep, xyz);
    marginAll = _mm_or_ps(_mm_and_ps(margin, xyz), _mm_andnot_ps(xyz, _mm_set1_ps((float)kRowSteps)));
#endif
  }

#if defined(__SSE2__)
  /// The affine judgement's terms. On each axis a row's bound is q x step + (base -+ slack), and the
  /// path's time at it ((bound - start) x inv, as ClipSegment takes it) is q x (step x inv) + ((base -+
  /// slack) - start) x inv, the second term the same for all of a cell's rows. With most at least
  /// |start| + the magnitude of every base less or plus the slack + every bound's q x step, the exact
  /// judgement's time lies within 4 u (u = 2^-24) of the true one in parts of |inv| x most, and these
  /// sums' within 6 u and 2 u of their widening; the widening of 64 u |inv| most (and 2^-100 for values
  /// too small to round relatively) takes each near side's time below, and each far side's above, the
  /// exact judgement's, so every lane that judgement keeps is kept (and a few more at most). A row's
  /// closed lanes are never inverted (each lower bound's count lies below its upper bound's).
  void AffineTerms(__m128 start, __m128 inv, __m128 steps, __m128 xyz, float baseMost) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 magInv = _mm_andnot_ps(sign, inv);
    // most: |start| + the greatest base + slack + 32768 steps, a little more for the rounding of its sums.
    const __m128 most = _mm_mul_ps(
        _mm_add_ps(_mm_add_ps(_mm_andnot_ps(sign, start), _mm_set1_ps(baseMost + slack)),
                   _mm_mul_ps(_mm_set1_ps(32768.0f), steps)),
        _mm_set1_ps(1.0f + 1.0f / 65536.0f));
    const __m128 scale = _mm_mul_ps(most, magInv);
    const __m128 widen = _mm_add_ps(_mm_mul_ps(scale, _mm_set1_ps(64.0f / 16777216.0f)), _mm_set1_ps(0x1p-100f));
    // Every axis runs, and every term (the time of a bound, |inv| x most at most a few times over, the
    // widening) stays finite: scale x 4 below the greatest float (which a NaN never is).
    const __m128 runs = _mm_cmpneq_ps(inv, _mm_setzero_ps());
    const __m128 bounded = _mm_cmplt_ps(_mm_mul_ps(scale, _mm_set1_ps(4.0f)), _mm_set1_ps(FLT_MAX));
    affine = (_mm_movemask_ps(_mm_and_ps(runs, bounded)) & 7) == 7;
    const __m128 stepInv = _mm_mul_ps(steps, inv);
    stepInvAt[0] = _mm_shuffle_ps(stepInv, stepInv, _MM_SHUFFLE(0, 0, 0, 0));
    stepInvAt[1] = _mm_shuffle_ps(stepInv, stepInv, _MM_SHUFFLE(1, 1, 1, 1));
    stepInvAt[2] = _mm_shuffle_ps(stepInv, stepInv, _MM_SHUFFLE(2, 2, 2, 2));
    startAll = _mm_and_ps(start, xyz);
    invAll = _mm_and_ps(inv, xyz);
    // The near side is the lower bounds' where the segment runs up the axis: widened down, the far side up.
    const __m128 down = _mm_cmplt_ps(inv, _mm_setzero_ps());
    this->down = _mm_movemask_ps(down) & 7;
    const __m128 w = _mm_and_ps(widen, xyz);
    widenLo = _mm_xor_ps(w, _mm_andnot_ps(down, sign));
    widenHi = _mm_xor_ps(w, _mm_and_ps(down, sign));
  }
#endif

  /// What a cell's rows' bounds are measured from, with the slack taken off below and added above; and
  /// by the segment's bounds, the step counts a lane's lower bound must pass, or its upper bound fall
  /// short of, for the lane to be missed whatever the rounding of the sums its float bounds are made by.
  struct Base {
#if !defined(__SSE2__)
    float lo[3], hi[3];
#else
    __m128 loAt[3], hiAt[3];
    /// For the affine judgement, by axis in all four lanes: the time along the segment of the lower and
    /// of the upper bounds' step 0, each side widened (see AffineTerms).
    __m128 tLoAt[3], tHiAt[3];
    /// Step counts the rows' are compared with, as rows lay them out: the lower bounds' limits on x and
    /// y, then z's and none (for the upper bounds on x); the upper bounds' limits, none (for the lower
    /// bounds on z) and x's, then y's and z's.
    __m128i aboveXY, aboveZ, belowX, belowYZ;
#endif
  };
  /// kBounds: the step counts are worked out too (Reaches with kBoundsFirst, the only one to read them).
  /// kAffine: the times of the affine judgement, in place of the bounds' bases the exact one reads.
  template <bool kBounds, bool kAffine>
  void CellBase(const CellRow& first, Base* b) const {
#if defined(__SSE2__)
    // The base's x, y and z (the row's open bits after them count as 0).
    const __m128 base = _mm_and_ps(_mm_loadu_ps(first.base), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    const __m128 lo = _mm_sub_ps(base, slackAll), hi = _mm_add_ps(base, slackAll);
    auto spread = [](__m128 v, __m128* at) {
      at[0] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
      at[1] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
      at[2] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    };
    if (kAffine) {
      // ((base -+ slack) - start) x inv, then widened.
      spread(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(lo, startAll), invAll), widenLo), b->tLoAt);
      spread(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(hi, startAll), invAll), widenHi), b->tHiAt);
    } else {
      spread(lo, b->loAt);
      spread(hi, b->hiAt);
    }
    if (!kBounds) return;
    // (obMax - lo) / step, and more by the margin, is the most a lower bound missed by obMax may have;
    // (obMin - hi) / step less the margin the least an upper bound missed below obMin may have. NaN
    // lets every lane pass; the counts are held to -1 to kRowSteps. The fourth lane's margin takes its
    // counts to kRowSteps and -1, which let every lane pass, for the halves of the rows' layout that
    // hold the other bounds.
    const __m128 top = _mm_set1_ps((float)kRowSteps), none = _mm_set1_ps(-1.0f);
    const __m128 above = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(obMaxAll, lo), invStepAll), marginAll);
    const __m128 below = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(obMinAll, hi), invStepAll), marginAll);
    const __m128i a = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(above, top), none));
    const __m128i u = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(below, none), top));
    // Each count twice over in each 32-bit lane, then spread four to a half.
    const __m128i aa = _mm_unpacklo_epi16(_mm_packs_epi32(a, a), _mm_packs_epi32(a, a));
    const __m128i uu = _mm_unpacklo_epi16(_mm_packs_epi32(u, u), _mm_packs_epi32(u, u));
    b->aboveXY = _mm_shuffle_epi32(aa, _MM_SHUFFLE(1, 1, 0, 0));
    b->aboveZ = _mm_shuffle_epi32(aa, _MM_SHUFFLE(3, 3, 2, 2));
    b->belowX = _mm_shuffle_epi32(uu, _MM_SHUFFLE(0, 0, 3, 3));
    b->belowYZ = _mm_shuffle_epi32(uu, _MM_SHUFFLE(2, 2, 1, 1));
#else
    for (int k = 0; k < 3; k++) {
      b->lo[k] = first.base[k] - slack;
      b->hi[k] = first.base[k] + slack;
    }
#endif
  }

  /// The cell search's judgement of the four boxes of a cell's row (lanes below `lanes`): bit i set when
  /// lane i's box may meet the segment, clear when the segment's bounds, or its path, miss it widened by
  /// the slack. The comparisons of CellSearch::Triangle and ClipSegment, one box to a lane, axis by axis;
  /// the rows' bounds lie outside the float boxes those judge, by more than their rounding and the
  /// rounding of these sums, so a box they keep is kept here. An open lane is kept untested.
  /// kBoundsFirst (a speed choice, the answer is the same) passes over the path's clip where the
  /// segment's bounds alone miss every box: worth its test for a segment shorter than the boxes' cell.
  /// Without it the path alone judges: the path lies within the segment's bounds, so of the boxes the
  /// bounds miss it keeps only those its clip's rounding lets through, whose triangles the segment does
  /// not cross (more lanes kept than both would keep, never fewer).
  /// kPath (see RowPath): the exact sums, with or without the test for an axis the segment does not
  /// run along (the same answer where it runs along every axis); or the affine sums, each lane's side
  /// times widened: every lane the exact sums keep is kept, and a few more at most.
  /// kBoundsOnly judges by the segment's bounds alone, keeping every lane they reach (more lanes kept
  /// than the path would keep, never fewer): for a group row of a segment shorter than a cell, whose
  /// path seldom misses a block its bounds reach, the block's own row then judges the path.
  /// kDown (the walk's, the same for every row), for the affine sums: bit k set where the segment runs
  /// down axis k, which tells each lane's near side from its far side (see below); -1 leaves them unknown.
  template <bool kBoundsFirst, RowPath kPath, bool kBoundsOnly = false, int kDown = -1>
  __attribute__((always_inline)) inline unsigned int Reaches(const CellRow& b, const Base& base, int lanes) const {
    const unsigned int used = (1u << lanes) - 1u;
    const unsigned int closed = ~b.open;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i qLo01 = _mm_load_si128((const __m128i*)b.lo[0]);    // lo x, lo y
    const __m128i qLo2Hi0 = _mm_load_si128((const __m128i*)b.lo[2]);  // lo z, hi x
    const __m128i qHi12 = _mm_load_si128((const __m128i*)b.hi[1]);    // hi y, hi z
    __m128 miss = _mm_setzero_ps();
    if (kBoundsFirst) {
      // The segment's bounds by the step counts: a lane whose lower bound lies above the segment's, or
      // its upper bound below them, on any axis.
      const __m128i apart16 = _mm_or_si128(
          _mm_or_si128(_mm_cmpgt_epi16(qLo01, base.aboveXY), _mm_cmpgt_epi16(qLo2Hi0, base.aboveZ)),
          _mm_or_si128(_mm_cmplt_epi16(qLo2Hi0, base.belowX), _mm_cmplt_epi16(qHi12, base.belowYZ)));
      const __m128i apart4 = _mm_or_si128(apart16, _mm_srli_si128(apart16, 8));
      miss = _mm_castsi128_ps(_mm_unpacklo_epi16(apart4, apart4));
      // Where the segment's bounds miss every closed box of the row, its path cannot change the answer.
      const unsigned int missed = (unsigned int)_mm_movemask_ps(miss);
      if (kBoundsOnly || ((missed | ~closed) & used) == used) return ~(missed & closed) & used;
    }
    // The path: the float bounds, q x step from the base, less the slack below and plus it above.
    auto bound = [&](__m128i q, int k, const __m128* at) {
      return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(q), stepAt[k]), at[k]);
    };
    __m128 t0 = _mm_setzero_ps(), t1 = _mm_set1_ps(1.0f);
    if (kPath == kAffinePath) {
      // The times of each lane's sides, q x (step x inv) + the cell's time of step 0: the lesser the
      // near side's, as ClipSegment's swap leaves it, the greater the far side's (a row's boxes are not
      // inverted, and each side's widening keeps that order). On a closed lane that order is the
      // segment's way along the axis: the lower side's time is the lesser where it runs up (finite
      // sums of ordered terms by a positive reciprocal keep their order) and the greater where it runs
      // down, so where kDown tells the way, each side is taken as it is (the same value the lesser and
      // greater would be, but for the sign of a zero, which no comparison below tells).
      __m128 near[3], far[3];
      auto times = [&](int k, __m128i qLo, __m128i qHi) {
        const __m128 a = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(qLo), stepInvAt[k]), base.tLoAt[k]);
        const __m128 c = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(qHi), stepInvAt[k]), base.tHiAt[k]);
        if (kDown >= 0) {
          const bool down = (kDown >> k) & 1;
          near[k] = down ? c : a;
          far[k] = down ? a : c;
          return;
        }
        near[k] = _mm_min_ps(c, a);
        far[k] = _mm_max_ps(a, c);
      };
      times(0, _mm_unpacklo_epi16(qLo01, zero), _mm_unpackhi_epi16(qLo2Hi0, zero));
      times(1, _mm_unpackhi_epi16(qLo01, zero), _mm_unpacklo_epi16(qHi12, zero));
      times(2, _mm_unpacklo_epi16(qLo2Hi0, zero), _mm_unpackhi_epi16(qHi12, zero));
      // Every time is finite (see AffineTerms), so the greatest near side and the least far side may be
      // taken in pairs, whatever the order.
      t0 = _mm_max_ps(_mm_max_ps(near[0], near[1]), _mm_max_ps(near[2], t0));
      t1 = _mm_min_ps(_mm_min_ps(far[0], far[1]), _mm_min_ps(far[2], t1));
      miss = _mm_or_ps(miss, _mm_cmpgt_ps(t0, t1));
      return ~((unsigned int)_mm_movemask_ps(miss) & closed) & used;
    }
    // Axis by axis, each written out (held in registers rather than in an array the loop would index).
    auto axis = [&](int k, __m128 lo, __m128 hi) {
      const __m128 s = startAt[k];
      if (kPath == kStillPath && walk->inv[k] == 0.0f) {
        miss = _mm_or_ps(miss, _mm_or_ps(_mm_cmplt_ps(s, lo), _mm_cmpgt_ps(s, hi)));
        return;
      }
      const __m128 inv = invAt[k];
      const __m128 a = _mm_mul_ps(_mm_sub_ps(lo, s), inv), c = _mm_mul_ps(_mm_sub_ps(hi, s), inv);
      // a > c ? c : a and a > c ? a : c, as ClipSegment's swap leaves them; a NaN never narrows.
      t0 = _mm_max_ps(_mm_min_ps(c, a), t0);
      t1 = _mm_min_ps(_mm_max_ps(a, c), t1);
    };
    axis(0, bound(_mm_unpacklo_epi16(qLo01, zero), 0, base.loAt),
         bound(_mm_unpackhi_epi16(qLo2Hi0, zero), 0, base.hiAt));
    axis(1, bound(_mm_unpackhi_epi16(qLo01, zero), 1, base.loAt), bound(_mm_unpacklo_epi16(qHi12, zero), 1, base.hiAt));
    axis(2, bound(_mm_unpacklo_epi16(qLo2Hi0, zero), 2, base.loAt),
         bound(_mm_unpackhi_epi16(qHi12, zero), 2, base.hiAt));
    miss = _mm_or_ps(miss, _mm_cmpgt_ps(t0, t1));
    return ~((unsigned int)_mm_movemask_ps(miss) & closed) & used;
#else
    unsigned int kept = 0;
    const _TBCollisionAABox& ob = walk->parms.objectBounds;
    for (int i = 0; i < lanes; i++) {
      bool reaches = true;
      if (closed >> i & 1u) {
        float min[3], max[3];
        for (int k = 0; k < 3; k++) {
          min[k] = (float)b.lo[k][i] * step[k] + base.lo[k];
          max[k] = (float)b.hi[k][i] * step[k] + base.hi[k];
          if (ob.max[k] < min[k] || max[k] < ob.min[k]) reaches = false;
        }
        float t0, t1;
        if (reaches) reaches = ClipSegment(walk, min, max, 0.0f, &t0, &t1);
      }
      if (reaches) kept |= 1u << i;
    }
    return kept & used;
#endif
  }
};

/// What a segment walk judges the rows of a tree's working copy by.
struct TreeJudge {
  const _TBSegmentWalk* walk;
  float length2;  ///< the segment's squared length: tree boxes larger than it are kept untested
  bool anyStill;  ///< there is an axis along which the segment does not run
#if defined(__SSE2__)
  __m128 slackAll, length2All;
  /// By axis, for the rows' two mins and two negated maxes: the segment's bounds as obMax, obMax,
  /// -obMin, -obMin, its start as s, s, -s, -s and its reciprocal as inv, inv, -inv, -inv.
  __m128 boundsAt[3], startSigned[3], invSigned[3];
#endif
  TreeJudge(const _TBSegmentWalk* w, float len2)
      : walk(w), length2(len2), anyStill(w->inv[0] == 0.0f || w->inv[1] == 0.0f || w->inv[2] == 0.0f) {
#if defined(__SSE2__)
    const _TBCollisionAABox& ob = w->parms.objectBounds;
    slackAll = _mm_set1_ps(w->slack);
    length2All = _mm_set1_ps(len2);
    for (int k = 0; k < 3; k++) {
      boundsAt[k] = _mm_set_ps(-ob.min[k], -ob.min[k], ob.max[k], ob.max[k]);
      startSigned[k] = _mm_set_ps(-w->start[k], -w->start[k], w->start[k], w->start[k]);
      invSigned[k] = _mm_set_ps(-w->inv[k], -w->inv[k], w->inv[k], w->inv[k]);
    }
#endif
  }
};

/// Bit s set when child s of a decoded node is kept by the segment walk: the segment's bounds overlap
/// it, and it is larger than the segment or the segment passes through it widened by the walk's pad
/// (the same sums and comparisons as Overlaps, the walk's reject and ClipSegment, both children at
/// once: lanes 0 and 1 take the children's mins and the clip's near ends, lanes 2 and 3 their maxes and
/// far ends; each child's clip is judged once at the end, which gives ClipSegment's answer since its
/// bounds only ever narrow).
inline unsigned int KeptChildren(const TreeChildBoxes& c, const TreeJudge& j) {
#if defined(__SSE2__)
  const __m128 x[3] = {_mm_load_ps(c.at[0]), _mm_load_ps(c.at[1]), _mm_load_ps(c.at[2])};
  const __m128 w = _mm_load_ps(c.at[3]);
  // obMax > min, and -max < -obMin (obMin < max) for the negated maxes, on every axis.
  const __m128 apart = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(x[0], j.boundsAt[0]), _mm_cmplt_ps(x[1], j.boundsAt[1])),
                                  _mm_cmplt_ps(x[2], j.boundsAt[2]));
  const unsigned int sides = (unsigned int)_mm_movemask_ps(apart);
  const unsigned int overlap = sides & (sides >> 2) & 3u;
  const unsigned int larger = (unsigned int)_mm_movemask_ps(_mm_cmpgt_ps(w, j.length2All));
  // Children larger than the segment are kept untested.
  if (!(overlap & ~larger)) return overlap;
  // min - pad, and -max - pad, which is -(max + pad) exactly.
  const __m128 pad = _mm_add_ps(_mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 2, 3, 2)), j.slackAll);
  __m128 t0 = _mm_setzero_ps(), t1 = _mm_set1_ps(1.0f);
  auto clip = [&](int k) {
    // (lo - start) x inv, and (-hi - -start) x -inv, which is (hi - start) x inv exactly.
    const __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(x[k], pad), j.startSigned[k]), j.invSigned[k]);  // a0, a1, b0, b1
    const __m128 swapped = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 0, 3, 2));                              // b0, b1, a0, a1
    // a > b ? b : a and a > b ? a : b, as ClipSegment's swap leaves them; a NaN never narrows.
    t0 = _mm_max_ps(_mm_min_ps(swapped, t), t0);
    t1 = _mm_min_ps(_mm_max_ps(t, swapped), t1);
  };
  unsigned int outside = 0;
  if (!j.anyStill) {
    clip(0);
    clip(1);
    clip(2);
  } else {
    for (int k = 0; k < 3; k++) {
      if (j.walk->inv[k] != 0.0f) {
        clip(k);
        continue;
      }
      // An axis the segment does not run along: its start must lie within the widened box (start < lo,
      // or -start < -hi).
      const unsigned int out =
          (unsigned int)_mm_movemask_ps(_mm_cmplt_ps(j.startSigned[k], _mm_sub_ps(x[k], pad)));
      outside |= out | (out >> 2);
    }
  }
  const unsigned int missed = (unsigned int)_mm_movemask_ps(_mm_cmpgt_ps(t0, t1)) | outside;
  return overlap & (larger | ~missed);
#else
  unsigned int kept = 0;
  const _TBCollisionAABox& ob = j.walk->parms.objectBounds;
  for (int s = 0; s < 2; s++) {
    const float min[3] = {c.Min(s, 0), c.Min(s, 1), c.Min(s, 2)}, max[3] = {c.Max(s, 0), c.Max(s, 1), c.Max(s, 2)};
    if (!Overlaps(ob.min, ob.max, min, max)) continue;
    float t0, t1;
    if (!(c.Diagonal2(s) > j.length2) && !ClipSegment(j.walk, min, max, c.Reach(s) + j.walk->slack, &t0, &t1))
      continue;
    kept |= 1u << s;
  }
  return kept;
#endif
}

#if defined(__SSE2__)
/// What a segment walk judges a tree's grand rows by: TreeJudge's terms, each in all four lanes, for
/// the mins as they stand and for the negated maxes.
struct GrandJudge {
  const _TBSegmentWalk* walk;
  bool anyStill;  ///< there is an axis along which the segment does not run
  __m128 slack, length2;
  __m128 obMax[3], negObMin[3], start[3], inv[3];
  /// ob: the bounds the boxes are judged by, the segment's own or narrower ones (see NarrowBounds).
  GrandJudge(const _TBSegmentWalk* w, float len2, const _TBCollisionAABox& ob)
      : walk(w), anyStill((_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(w->inv), _mm_setzero_ps())) & 7) != 0) {
    slack = _mm_set1_ps(w->slack);
    length2 = _mm_set1_ps(len2);
    // Each axis spread from a four-float load (the fourth lanes are passed over), negated by its sign.
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 vMax = _mm_loadu_ps(ob.max), vNegMin = _mm_xor_ps(_mm_loadu_ps(ob.min), sign);
    const __m128 vStart = _mm_loadu_ps(w->start), vInv = _mm_loadu_ps(w->inv);
    auto spread = [](__m128 v, __m128* out) {
      out[0] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
      out[1] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
      out[2] = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    };
    spread(vMax, obMax);
    spread(vNegMin, negObMin);
    spread(vStart, start);
    spread(vInv, inv);
  }
};

/// Whether the segment walk's segment, its reciprocals, slack and bounds and its squared length are
/// all finite: then a box it keeps has every box around it kept too (see Nested), which the walk over
/// the grand rows takes for granted.
inline bool FiniteSegment(const _TBSegmentWalk* w, float length2) {
  const __m128 sign = _mm_set1_ps(-0.0f), inf = _mm_set1_ps(INFINITY);
  auto finite = [&](__m128 v) { return _mm_cmplt_ps(_mm_andnot_ps(sign, v), inf); };
  // start, dir, inv and slack follow each other: the loads of start and of inv cover them but dir's y
  // and z, which the squared length being finite tells finite (as it does each of dir's). (Those two
  // loads are the ones bSegmentWalkInit's stores hand on whole.)
  static_assert(offsetof(_TBSegmentWalk, slack) == offsetof(_TBSegmentWalk, start) + 9 * sizeof(float),
                "the segment's fields follow each other");
  const __m128 a = _mm_and_ps(finite(_mm_loadu_ps(w->start)), finite(_mm_loadu_ps(w->inv)));
  const __m128 b =
      _mm_and_ps(finite(_mm_loadu_ps(w->parms.objectBounds.min)), finite(_mm_loadu_ps(w->parms.objectBounds.max)));
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(a, b), finite(_mm_set1_ps(length2)))) == 15;
}

/// Bit i set when lane i of a grand row is kept by the segment walk: for each lane the sums and
/// comparisons KeptChildren makes for the child of its row the lane was taken from, in the same order.
/// kNegative (the walk's, the same for every row): -1 for a segment that does not run along every axis;
/// else bit k set where it runs down axis k. A segment that runs along every axis has on each the near
/// side's t and the far side's in an order its way tells (a row's boxes are not inverted, and the
/// sums of finite values with a finite reciprocal keep their order), so the clip takes each as it is
/// where ClipSegment's swap would take the lesser and the greater: the same values.
/// Taken into the walk whole, without a call for each row it judges.
template <int kNegative>
__attribute__((always_inline)) inline unsigned int GrandKept(const TreeGrandBoxes& g, const float* reach,
                                                             const GrandJudge& j) {
  const __m128 mn[3] = {_mm_load_ps(g.min[0]), _mm_load_ps(g.min[1]), _mm_load_ps(g.min[2])};
  const __m128 nx[3] = {_mm_load_ps(g.negMax[0]), _mm_load_ps(g.negMax[1]), _mm_load_ps(g.negMax[2])};
  // obMax > min, and -max < -obMin (obMin < max), on every axis.
  const __m128 below = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(mn[0], j.obMax[0]), _mm_cmplt_ps(mn[1], j.obMax[1])),
                                  _mm_cmplt_ps(mn[2], j.obMax[2]));
  const __m128 above = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(nx[0], j.negObMin[0]), _mm_cmplt_ps(nx[1], j.negObMin[1])),
                                  _mm_cmplt_ps(nx[2], j.negObMin[2]));
  const unsigned int overlap = (unsigned int)_mm_movemask_ps(_mm_and_ps(below, above));
  const unsigned int larger = (unsigned int)_mm_movemask_ps(_mm_cmpgt_ps(_mm_load_ps(g.diagonal2), j.length2));
  // Boxes larger than the segment are kept untested.
  if (!(overlap & ~larger)) return overlap;
  // The pad: each box's reach, kept beside its row, and the slack. (An unused lane's NaN and
  // infinities are never read: it does not overlap.)
  const __m128 pad = _mm_add_ps(_mm_load_ps(reach), j.slack);
  if (kNegative >= 0) {
    __m128 t0 = _mm_setzero_ps(), t1 = _mm_set1_ps(1.0f);
    // ((min - pad) - start) x inv, and ((max + pad) - start) x inv, max + pad being pad - -max exactly.
    auto clip = [&](int k) {
      const __m128 lo = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(mn[k], pad), j.start[k]), j.inv[k]);
      const __m128 hi = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(pad, nx[k]), j.start[k]), j.inv[k]);
      const bool down = (kNegative >> k) & 1;
      t0 = _mm_max_ps(down ? hi : lo, t0);
      t1 = _mm_min_ps(down ? lo : hi, t1);
    };
    clip(0);
    clip(1);
    clip(2);
    return overlap & (larger | ~(unsigned int)_mm_movemask_ps(_mm_cmpgt_ps(t0, t1)));
  }
  // The maxes: -max negated back, exactly.
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 mx[3] = {_mm_xor_ps(nx[0], sign), _mm_xor_ps(nx[1], sign), _mm_xor_ps(nx[2], sign)};
  __m128 t0 = _mm_setzero_ps(), t1 = _mm_set1_ps(1.0f);
  // The far side's t by ((max + pad) - start) x inv: the sums ClipSegment makes of the negated max,
  // start and reciprocal give its negation's negation, the same but for the sign of a zero, which no
  // comparison below tells.
  auto clip = [&](int k) {
    const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(mn[k], pad), j.start[k]), j.inv[k]);
    const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(mx[k], pad), j.start[k]), j.inv[k]);
    t0 = _mm_max_ps(_mm_min_ps(b, a), t0);
    t1 = _mm_min_ps(_mm_max_ps(a, b), t1);
  };
  __m128 outside = _mm_setzero_ps();
  if (!j.anyStill) {
    clip(0);
    clip(1);
    clip(2);
  } else {
    for (int k = 0; k < 3; k++) {
      if (j.walk->inv[k] != 0.0f) {
        clip(k);
        continue;
      }
      outside = _mm_or_ps(outside, _mm_or_ps(_mm_cmplt_ps(j.start[k], _mm_sub_ps(mn[k], pad)),
                                             _mm_cmpgt_ps(j.start[k], _mm_add_ps(mx[k], pad))));
    }
  }
  const unsigned int missed = (unsigned int)_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(t0, t1), outside));
  return overlap & (larger | ~missed);
}
#endif

/// The triangles a segment crosses on its way through a cell grid, found ahead of filing: up to
/// kMaxFound are kept, and the search gives up past that many. A walk that meets one alone leaves the
/// same records whatever order it visits the cells in; with more, the order of the full walk decides
/// among records of equal time, and the found ones are filed in that order.
struct CellSearch {
  enum { kMaxFound = 8, kTested = 32 };
  const _TBCollisionMesh* mesh;
  TBCollideFunc triFunc;
  const _TBSegmentWalk* walk;
  bool lineTest;  ///< the test is the line-triangle test at rest: planes the segment misses give nothing
  /// The walk's block, or a copy of it, its flags free to take each triangle's byte (the walk's own,
  /// where it is the line test's, put back once the search is over).
  _TBCollisionParameters* probe;
  int first[4] = {}, end[4] = {};  ///< the cells objectBounds reaches, as the full walk takes them (x, y, z)
  float pad = 0.0f;              ///< the widening of each stretch's box (set where stretches are taken)
  bool boundsFirst;              ///< the segment's bounds are narrower than a cell wherever the grid divides
  bool anyStill;                 ///< there is an axis along which the segment does not run
  bool affine;                   ///< the judge's rows' path is judged by its affine sums
  const GridAxes* grid;          ///< what the grid's cells are found by
  const MeshCache* cache;        ///< the mesh's working copy, with its cells' triangle boxes, or NULL
  const MeshCache* held;         ///< the copy where it holds the mesh's triangles too, else NULL
  const SegmentJudge* judge;     ///< what judges them
  unsigned int found[kMaxFound + 1];
  int noofFound = 0;
  /// The line-triangle test's one record for each found triangle (when it gave exactly one): the
  /// record filing would make again, by the same test on the same triangle and segment.
  _TBCollision record[kMaxFound + 1];
  bool recorded[kMaxFound + 1];
  /// The cells the stretch before searched, [seenLo[k], seenHi[k]) on each axis: passed over when the
  /// next stretch reaches them again (a search again would only repeat it). The ends of the stretches'
  /// ranges move one way along each axis (the stretches follow each other along the segment, and no sum
  /// that makes a range's ends falls as the t it starts from rises), so a cell of an earlier stretch
  /// that a later one reaches lies in every range between them, the one before included: a segment of
  /// finite ends has no cell searched twice.
  int seenLo[3] = {0, 0, 0}, seenHi[3] = {0, 0, 0};
  /// Triangles tested, each in the slot its index's low bits name (the last one tested there): one in
  /// several cells is tested once unless another took its slot in between (a test is then only
  /// repeated). Empty slots hold ~0u, which no index is.
  unsigned int tested[kTested];

  void ClearTested() { memset(tested, 0xFF, sizeof(tested)); }

  /// Whether triangle index was tested lately; it counts as tested from now on. *unseen tells that its
  /// slot was empty: no triangle of the slot was tested before (slots never empty again), so this one
  /// was not, nor found.
  bool Tested(unsigned int index, bool* unseen) {
    unsigned int& slot = tested[index & (kTested - 1)];
    if (slot == index) return true;
    *unseen = slot == ~0u;
    slot = index;
    return false;
  }

  bool Full() const { return noofFound > kMaxFound; }

  bool Found(unsigned int index) const { return Which(index) >= 0; }

  int Which(unsigned int index) const {
    for (int i = 0; i < noofFound; i++)
      if (found[i] == index) return i;
    return -1;
  }

  /// Files found triangle i into the walk's block as FileTriangle would, from its kept record when it
  /// has one (setting the triangle's byte of the flags as the test would have).
  /// (Filing gives the kept record the triangle's identity, the same each time it is filed.)
  void File(int i, _TBCollisionParameters* parms, int room) {
    const unsigned int index = found[i];
    if (!recorded[i]) {
      FileTriangle(mesh, index, triFunc, parms, room);
      return;
    }
    const _TBCollisionMeshTri& meshTri = mesh->tris.get()[index];
    parms->flags = (int)(((unsigned int)parms->flags & ~BCOLLFLAG_TRIANGLEBYTE) | ((unsigned int)meshTri.flags << 24));
    FileRecords(mesh, index, parms, &record[i], 1);
  }

  /// Files the found triangles (more than one) into the walk's block by the full walk's visits, of which
  /// only those to the found triangles give records. When every cell of the grid refers only to
  /// triangles whose boxes touch it, the cells that touch none of the found triangles' boxes would give
  /// nothing, and are passed over. (Out of line: few segments cross more than one triangle.)
  __attribute__((noinline)) void FileInWalkOrder(_TBCollisionParameters* parms, int room) {
    float near[3] = {INFINITY, INFINITY, INFINITY}, far[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool bounded = cache && cache->refsTouchCells;
    for (int i = 0; i < noofFound && bounded; i++) {
      float min[3], max[3];
      bounded = TriangleBox(mesh, found[i], min, max);
      for (int k = 0; k < 3; k++) near[k] = fminf(near[k], min[k]), far[k] = fmaxf(far[k], max[k]);
    }
    uint64_t filed = 0;
    for (int i = 0; i < noofFound; i++) filed |= 1ull << (found[i] & 63u);
    WalkCellsNear(mesh, parms, bounded, near, far, filed, [&](unsigned int index) {
      const int i = Which(index);
      if (i >= 0) File(i, parms, room);
    });
  }

  /// File(i) into the walk's block holding no records yet, where the only place is its first slot and
  /// the one record has none to repeat (FileRecords' steps for it, taken in place).
  void FileAlone(int i, _TBCollisionParameters* parms, int room) {
    if (!recorded[i] || parms->collisions != 0 || parms->maxCollisions < 1) {
      File(i, parms, room);
      return;
    }
    const unsigned int index = found[i];
    const _TBCollisionMeshTri& meshTri = mesh->tris.get()[index];
    parms->flags = (int)(((unsigned int)parms->flags & ~BCOLLFLAG_TRIANGLEBYTE) | ((unsigned int)meshTri.flags << 24));
    _TBCollision& r = record[i];
    r.info3D.mesh2 = (_TBCollisionMesh*)mesh;
    r.info3D.tri2 = (unsigned short)index;
    if (parms->flags & BCOLLFLAG_FACEID) r.info3D.typeID2 = (unsigned int)meshTri.faceId;
    FileRecord(&parms->collisionInfo[0], &r, parms->flags);
    parms->collisions = 1;
  }

  void Triangle(unsigned int index) {
    bool unseen;
    if (Tested(index, &unseen) || index >= mesh->noofTris) return;
    // The triangle's box from its corners as the mesh holds them, before the triangle is read whole.
    float min[3], max[3];
    if (TriangleBox(mesh, index, min, max)) {
      // The segment's bounds first, then its path, each against the triangle's box widened by the
      // test's reach past it.
      const float pad = BoxPad(walk, min, max);
      const _TBCollisionAABox& ob = probe->objectBounds;
      for (int k = 0; k < 3; k++)
        if (ob.max[k] < min[k] - pad || max[k] + pad < ob.min[k]) return;
      float t0, t1;
      if (!ClipSegment(walk, min, max, pad, &t0, &t1)) return;
    }
    Reached(index, unseen);
  }

  /// A triangle whose box the segment reaches: tested unless found already (which an unseen one is not).
  void Reached(unsigned int index, bool unseen) {
    if (!unseen && Found(index)) return;
    // The line test's one record goes straight to the found triangle's slot (kept only when found).
    if (lineTest) {
      const _TBCollisionLine* line = (const _TBCollisionLine*)probe->primitive;
      if (StillLineRecord(mesh, index, line, probe, &record[noofFound], held) <= 0) return;
      recorded[noofFound] = true;
      found[noofFound++] = index;
      return;
    }
    _TBCollisionTriangle tri;
    LocalTriangle(mesh, index, &tri);
    _TBCollision local[6];
    if (TriangleRecords(mesh, index, tri, triFunc, probe, local, 6, true) <= 0) return;
    recorded[noofFound] = false;
    found[noofFound++] = index;
  }

  void Cell(const int* at) {
    const int id = (at[0] * mesh->cellRes[1] + at[1]) * mesh->cellRes[2] + at[2];
    if (!TouchesCell(*grid, at, probe->objectBounds.min, probe->objectBounds.max)) return;
    const _TBCollisionMeshCell& cell = mesh->cells[id];
    if (!cache) {
      for (int i = 0; i < cell.noofReferences && !Full(); i++)
        Triangle(((unsigned int)cell.indexBase + cell.references[i]) & 0xFFFFu);
      return;
    }
    if (boundsFirst)
      anyStill ? Blocks<true, kStillPath>(cell, id) : Blocks<true, kRunningPath>(cell, id);
    else if (affine)
      AffineBlocks(cell, id);
    else
      anyStill ? Blocks<false, kStillPath>(cell, id) : Blocks<false, kRunningPath>(cell, id);
  }

  /// Blocks by the affine sums, for the walk's way along each axis (see SegmentJudge::Reaches).
  void AffineBlocks(const _TBCollisionMeshCell& cell, int id) {
    switch (judge->down) {
      case 0: Blocks<false, kAffinePath, 0>(cell, id); break;
      case 1: Blocks<false, kAffinePath, 1>(cell, id); break;
      case 2: Blocks<false, kAffinePath, 2>(cell, id); break;
      case 3: Blocks<false, kAffinePath, 3>(cell, id); break;
      case 4: Blocks<false, kAffinePath, 4>(cell, id); break;
      case 5: Blocks<false, kAffinePath, 5>(cell, id); break;
      case 6: Blocks<false, kAffinePath, 6>(cell, id); break;
      default: Blocks<false, kAffinePath, 7>(cell, id); break;
    }
  }

  /// Four triangles' boxes at a time from the working copy, the blocks of a cell that has group rows
  /// only where the segment reaches their group row's lane (by its bounds alone, for a segment shorter
  /// than a cell); the triangles it reaches in turn.
  template <bool kBoundsFirst, RowPath kPath, int kDown = -1>
  __attribute__((always_inline)) void Blocks(const _TBCollisionMeshCell& cell, int id) {
    const CellRow* row = cache->blocks + cache->cellBlocks[id];
    const int noofBlocks = (cell.noofReferences + 3) / 4;
    if (noofBlocks == 0) return;
    SegmentJudge::Base base;
    judge->CellBase<kBoundsFirst, kPath == kAffinePath>(row[0], &base);
    if (noofBlocks < kGroupedBlocks) {
      for (int n = 0; n < noofBlocks && !Full(); n++) Block<kBoundsFirst, kPath, kDown>(cell, row[n], base, n);
      return;
    }
    for (int n = 0; n < noofBlocks && !Full(); n += 4) {
      const int inGroup = noofBlocks - n < 4 ? noofBlocks - n : 4;
      const unsigned int kept = judge->Reaches<kBoundsFirst, kPath, kBoundsFirst, kDown>(row[0], base, inGroup);
      // Lane by lane, by a branch each (see Block; kept holds no lane past the group's); most groups
      // keep none.
      if (kept != 0) {
        if ((kept & 1u) && !Full()) Block<kBoundsFirst, kPath, kDown>(cell, row[1], base, n);
        if ((kept & 2u) && !Full()) Block<kBoundsFirst, kPath, kDown>(cell, row[2], base, n + 1);
        if ((kept & 4u) && !Full()) Block<kBoundsFirst, kPath, kDown>(cell, row[3], base, n + 2);
        if ((kept & 8u) && !Full()) Block<kBoundsFirst, kPath, kDown>(cell, row[4], base, n + 3);
      }
      row += 1 + inGroup;
    }
  }

  /// Block n of a cell's references: the triangles the segment reaches, tested unless tested lately.
  template <bool kBoundsFirst, RowPath kPath, int kDown = -1>
  void Block(const _TBCollisionMeshCell& cell, const CellRow& block, const SegmentJudge::Base& base, int n) {
    const unsigned short* refs = cell.references;
    const int i = 4 * n;
    const int lanes = cell.noofReferences - i < 4 ? cell.noofReferences - i : 4;
    const unsigned int kept = judge->Reaches<kBoundsFirst, kPath, false, kDown>(block, base, lanes);
    // Lane by lane, by a branch each rather than by the number of the next lane kept (kept holds no
    // lane past the block's): the triangles the search goes on to are then foretold, and fetched while
    // the judgement that keeps them is made.
    auto lane = [&](int j) {
      if (Full()) return;
      const unsigned int index = ((unsigned int)cell.indexBase + refs[i + j]) & 0xFFFFu;
      bool unseen;
      if (!Tested(index, &unseen) && index < mesh->noofTris) Reached(index, unseen);
    };
    if (kept & 1u) lane(0);
    if (kept & 2u) lane(1);
    if (kept & 4u) lane(2);
    if (kept & 8u) lane(3);
  }

  /// The box of the stretch of the segment from ta to tb, widened by pad.
  void StretchBox(float ta, float tb, _TBCollisionAABox& box) const {
#if defined(__SSE2__)
    // SegmentPoint at each end, and the box around them, four lanes at a time by the same sums.
    const __m128 start = _mm_set_ps(0.0f, walk->start[2], walk->start[1], walk->start[0]);
    const __m128 dir = _mm_set_ps(0.0f, walk->dir[2], walk->dir[1], walk->dir[0]);
    const __m128 a = _mm_add_ps(start, _mm_mul_ps(dir, _mm_set1_ps(ta)));
    const __m128 b = _mm_add_ps(start, _mm_mul_ps(dir, _mm_set1_ps(tb)));
    const __m128 widen = _mm_set1_ps(pad);
    _mm_storeu_ps(box.min, _mm_sub_ps(_mm_min_ps(a, b), widen));  // a < b ? a : b
    _mm_storeu_ps(box.max, _mm_add_ps(_mm_max_ps(b, a), widen));  // a < b ? b : a
#else
    float a[3], b[3];
    SegmentPoint(walk, ta, a);
    SegmentPoint(walk, tb, b);
    box.min[3] = box.max[3] = 1.0f;
    for (int k = 0; k < 3; k++) {
      box.min[k] = (a[k] < b[k] ? a[k] : b[k]) - pad;
      box.max[k] = (a[k] < b[k] ? b[k] : a[k]) + pad;
    }
#endif
  }

  /// The cells the stretch of the segment from ta to tb reaches, widened by pad, within the full walk's.
  void Stretch(float ta, float tb) {
    _TBCollisionAABox box;
    StretchBox(ta, tb, box);
    Cells(box);
  }

  /// The stretch from ta to tb searched at once when its box reaches no more than four cells, two at
  /// most on any axis: true then. The walk from wall to wall would search the same cells (its stretches'
  /// boxes lie within this box, and those of its first and last stretch reach as far as it does at either
  /// end on every axis), but for one of four that its path may pass beside: a cell searched besides finds
  /// only triangles that give a record, which the walk finds wherever they lie, so the same are found.
  /// (The walk's first stretch: no cell was searched before it.)
  bool FewCells(float ta, float tb) {
    _TBCollisionAABox box;
    StretchBox(ta, tb, box);
    int lo[4], hi[4];
    Range(box, lo, hi);
#if defined(__SSE2__)
    // The spans on the three axes at once: none above 2, and not all three 2 (eight cells); with spans
    // of 0 to 2 every other product is at most 4.
    const __m128i l = _mm_loadu_si128((const __m128i*)lo), h = _mm_loadu_si128((const __m128i*)hi);
    const __m128i span = _mm_and_si128(_mm_sub_epi32(h, l), _mm_cmpgt_epi32(h, l));
    const __m128i two = _mm_set1_epi32(2);
    if ((_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(span, two))) & 7) ||
        (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(span, two))) & 7) == 7)
      return false;
#else
    int cells = 1;
    for (int k = 0; k < 3; k++) {
      const int span = hi[k] > lo[k] ? hi[k] - lo[k] : 0;
      if (span > 2) return false;
      cells *= span;
    }
    if (cells > 4) return false;
#endif
    // CellsIn's visits, with none of the cells searched before.
    int at[3];
    for (at[0] = lo[0]; at[0] < hi[0]; at[0]++)
      for (at[1] = lo[1]; at[1] < hi[1]; at[1]++)
        for (at[2] = lo[2]; at[2] < hi[2] && !Full(); at[2]++) Cell(at);
    return true;
  }

  /// The cells box reaches within the full walk's: [lo[k], hi[k]) on each axis (four ints each).
  __attribute__((always_inline)) void Range(const _TBCollisionAABox& box, int* lo, int* hi) const {
    CellRanges(*grid, box, lo, hi);
#if defined(__SSE2__)
    if (grid->exact) {
      // The three axes at once (CellRanges wrote all four lanes; what lands in the fourth is no cell's).
      const __m128i l = _mm_loadu_si128((const __m128i*)lo), h = _mm_loadu_si128((const __m128i*)hi);
      const __m128i f = _mm_loadu_si128((const __m128i*)first), e = _mm_loadu_si128((const __m128i*)end);
      const __m128i below = _mm_cmpgt_epi32(f, l), above = _mm_cmpgt_epi32(h, e);
      _mm_storeu_si128((__m128i*)lo, _mm_or_si128(_mm_and_si128(below, f), _mm_andnot_si128(below, l)));
      _mm_storeu_si128((__m128i*)hi, _mm_or_si128(_mm_and_si128(above, e), _mm_andnot_si128(above, h)));
      return;
    }
#endif
    for (int k = 0; k < 3; k++) {
      if (lo[k] < first[k]) lo[k] = first[k];
      if (hi[k] > end[k]) hi[k] = end[k];
    }
  }

  /// The cells box reaches within the full walk's.
  void Cells(const _TBCollisionAABox& box) {
    int lo[4], hi[4];
    Range(box, lo, hi);
    CellsIn(lo, hi);
  }

  /// The cells [lo[k], hi[k]) on each axis, but those the stretch before searched.
  void CellsIn(const int* lo, const int* hi) {
    int at[3];
    for (at[0] = lo[0]; at[0] < hi[0]; at[0]++)
      for (at[1] = lo[1]; at[1] < hi[1]; at[1]++) {
        at[2] = lo[2];
        if (at[0] >= seenLo[0] && at[0] < seenHi[0] && at[1] >= seenLo[1] && at[1] < seenHi[1]) {
          // The stretch before searched this row's cells from seenLo[2] to seenHi[2].
          const int stop = hi[2] < seenLo[2] ? hi[2] : seenLo[2];
          for (; at[2] < stop && !Full(); at[2]++) Cell(at);
          if (at[2] < seenHi[2]) at[2] = seenHi[2];
        }
        for (; at[2] < hi[2] && !Full(); at[2]++) Cell(at);
      }
    for (int k = 0; k < 3; k++) seenLo[k] = lo[k], seenHi[k] = hi[k];
  }
};

}  // namespace

void bSegmentWalkInit(_TBSegmentWalk* walk, const _TBCollisionMesh* mesh) {
  const _TBCollisionLine* line = (const _TBCollisionLine*)walk->parms.primitive;
#if defined(__SSE2__)
  // The x, y and z of a four-float load; the fourth lane (w, or what follows a corner in the mesh's
  // header) counts as 0.
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  // (The caller's ends, a field at a time: see PointByFields.)
  const __m128 start = PointByFields(line->start);
  const __m128 end = PointByFields(line->end);
  // The largest magnitude of the ends and the mesh's corners, and 1 (a NaN passed over).
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 most = _mm_set1_ps(1.0f);
  // v > most ? v : most, for the ends then the corners, written out.
  auto widen = [&](__m128 v) { most = _mm_max_ps(_mm_andnot_ps(sign, v), most); };
  widen(start);
  widen(end);
  widen(_mm_and_ps(_mm_loadu_ps(mesh->min), xyz));
  widen(_mm_and_ps(_mm_loadu_ps(mesh->max), xyz));
  most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(1, 0, 3, 2)));
  most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(2, 3, 0, 1)));
  {
    // dir = end - start, and inv = 1 / dir where dir is not 0, three axes at a time.
    const __m128 dir = _mm_sub_ps(end, start);
    const __m128 inv = _mm_andnot_ps(_mm_cmpeq_ps(dir, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), dir));
    // Far beyond the rounding of the crossing point, of the decoded node boxes and of the clipping.
    const __m128 slack = _mm_mul_ps(_mm_set1_ps(1e-4f), most);
    // Four-float stores of the fields, which follow each other: dir first, then start with dir's x in
    // its fourth lane, then inv with the slack in its fourth, so that the walks' four-float loads of
    // start and of inv right after each lie within the last store to reach their bytes, which the load
    // then takes straight from the store.
    static_assert(offsetof(_TBSegmentWalk, dir) == offsetof(_TBSegmentWalk, start) + 3 * sizeof(float) &&
                      offsetof(_TBSegmentWalk, inv) == offsetof(_TBSegmentWalk, dir) + 3 * sizeof(float) &&
                      offsetof(_TBSegmentWalk, slack) == offsetof(_TBSegmentWalk, inv) + 3 * sizeof(float),
                  "the segment's fields follow each other");
    const __m128 w = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    _mm_storeu_ps(walk->dir, dir);
    _mm_storeu_ps(walk->start, _mm_or_ps(start, _mm_and_ps(_mm_shuffle_ps(dir, dir, _MM_SHUFFLE(0, 0, 0, 0)), w)));
    _mm_storeu_ps(walk->inv, _mm_or_ps(_mm_and_ps(inv, xyz), _mm_and_ps(slack, w)));
  }
#else
  for (int k = 0; k < 3; k++) {
    walk->start[k] = line->start[k];
    walk->dir[k] = line->end[k] - line->start[k];
    walk->inv[k] = walk->dir[k] == 0.0f ? 0.0f : 1.0f / walk->dir[k];
  }
  // The largest magnitude of the ends and the mesh's corners, and 1 (a NaN passed over).
  float size = 1.0f;
  for (int k = 0; k < 3; k++) {
    const float m[4] = {fabsf(line->start[k]), fabsf(line->end[k]), fabsf(mesh->min[k]), fabsf(mesh->max[k])};
    for (float v : m)
      if (v > size) size = v;
  }
  // Far beyond the rounding of the crossing point, of the decoded node boxes and of the clipping.
  walk->slack = 1e-4f * size;
#endif
}

int bSegmentRejectsBox(const _TBCollisionAABox* box, _TBCollisionParameters* parms) {
  const _TBSegmentWalk* w = (const _TBSegmentWalk*)parms;
  float t0, t1;
  return ClipSegment(w, box->min, box->max, BoxPad(w, box->min, box->max), &t0, &t1) ? 0 : 1;
}

/// Where the cell-by-cell walk starts, at t0 along the segment: by axis the walls it has to cross from
/// the cell it lies in to the last cell its way (0 where the grid is not divided, the segment does not
/// run or the cell is the last one its way), the t of the wall it crosses first and the t between walls
/// (infinite where there is no wall to cross).
static void StartCells(const GridAxes& grid, const _TBSegmentWalk* walk, float t0, int* walls, float* next,
                       float* delta) {
  const _TBCollisionMesh* mesh = grid.mesh;
#if defined(__SSE2__)
  if (grid.exact) {
    // The sums below an axis at a time, lane by lane: every lane takes the same operations in the same
    // order, so each value is the one the axis's own sums give. The fourth lane is no axis (its res - 1
    // is 0) and gives no step.
    // (dir a field at a time, as bSegmentWalkInit's stores hand it on; start and inv whole.)
    const __m128 start = _mm_loadu_ps(walk->start), dir = PointByFields(walk->dir), inv = _mm_loadu_ps(walk->inv);
    const __m128 zero = _mm_setzero_ps();
    // SegmentPoint at t0, and FloorCell of its place in the grid.
    const __m128 p = _mm_add_ps(start, _mm_mul_ps(dir, _mm_set1_ps(t0)));
    const __m128 q = _mm_div_ps(_mm_sub_ps(p, grid.origin), grid.across);
    const __m128i floor = _mm_cvttps_epi32(_mm_and_ps(_mm_cmpge_ps(q, zero), _mm_min_ps(q, grid.last)));
    // Divided (res above 1 and a size above 0), and each way a step may go.
    const __m128i divided = _mm_and_si128(_mm_cmpgt_epi32(grid.lastCell, _mm_setzero_si128()),
                                          _mm_castps_si128(_mm_cmpgt_ps(grid.across, zero)));
    const __m128i at = _mm_and_si128(divided, floor);
    const __m128i up = _mm_and_si128(_mm_and_si128(divided, _mm_castps_si128(_mm_cmpgt_ps(dir, zero))),
                                     _mm_cmplt_epi32(at, grid.lastCell));
    const __m128i down = _mm_and_si128(_mm_and_si128(divided, _mm_castps_si128(_mm_cmplt_ps(dir, zero))),
                                       _mm_cmpgt_epi32(at, _mm_setzero_si128()));
    const __m128 moves = _mm_castsi128_ps(_mm_or_si128(up, down));
    // The wall ahead: cell + 1 going up, cell going down; the size between walls, negated going down.
    const __m128 wall = _mm_cvtepi32_ps(_mm_sub_epi32(at, up));
    const __m128 toWall = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(grid.origin, _mm_mul_ps(wall, grid.across)), start), inv);
    const __m128 size = _mm_xor_ps(grid.across, _mm_and_ps(_mm_castsi128_ps(down), _mm_set1_ps(-0.0f)));
    const __m128 between = _mm_mul_ps(size, inv);
    const __m128 none = _mm_set1_ps(INFINITY);
    alignas(16) int left[4];
    alignas(16) float nexts[4], deltas[4];
    // res - 1 - cell going up, cell going down.
    _mm_store_si128((__m128i*)left,
                    _mm_or_si128(_mm_and_si128(up, _mm_sub_epi32(grid.lastCell, at)), _mm_and_si128(down, at)));
    _mm_store_ps(nexts, _mm_or_ps(_mm_and_ps(moves, toWall), _mm_andnot_ps(moves, none)));
    _mm_store_ps(deltas, _mm_or_ps(_mm_and_ps(moves, between), _mm_andnot_ps(moves, none)));
    for (int k = 0; k < 3; k++) walls[k] = left[k], next[k] = nexts[k], delta[k] = deltas[k];
    return;
  }
#endif
  float p[3];
  SegmentPoint(walk, t0, p);
  for (int k = 0; k < 3; k++) {
    const int res = mesh->cellRes[k];
    const float size = mesh->cellSize[k];
    walls[k] = 0;
    next[k] = delta[k] = INFINITY;
    if (res <= 1 || !(size > 0.0f)) continue;
    const int cell = FloorCell((p[k] - mesh->min[k]) / size, res);
    if (walk->dir[k] > 0.0f && cell < res - 1) {
      walls[k] = res - 1 - cell;
      next[k] = (mesh->min[k] + (float)(cell + 1) * size - walk->start[k]) * walk->inv[k];
      delta[k] = size * walk->inv[k];
    } else if (walk->dir[k] < 0.0f && cell > 0) {
      walls[k] = cell;
      next[k] = (mesh->min[k] + (float)cell * size - walk->start[k]) * walk->inv[k];
      delta[k] = -size * walk->inv[k];
    }
  }
}

int bCollideCellBasedMeshAlongSegment(const _TBCollisionMesh* mesh, TBCollideFunc triFunc, _TBSegmentWalk* walk) {
  _TBCollisionParameters* parms = &walk->parms;
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (mesh->type != BCOLLISIONMESHTYPE_CELLBASED || !mesh->cells) return 0;
  if (!TouchesBox(ob.min, ob.max, mesh->min, mesh->max)) return 0;
  CellSearch search;
  search.ClearTested();
  search.mesh = mesh;
  search.triFunc = triFunc;
  search.walk = walk;
  search.lineTest = StillLineTest(triFunc, parms);
  const int room = search.lineTest ? 1 : 6;
  // The line test's search works on the walk's block itself, its flags put back after it (a copy of
  // the block would cost more than the one field); any other test's on a copy.
  _TBCollisionParameters copy;
  const int flags = parms->flags;
  if (search.lineTest) {
    search.probe = parms;
  } else {
    copy = *parms;
    search.probe = &copy;
  }
  const MeshCache* cache = MeshCacheFindAgain(mesh);
  search.cache = cache && cache->blocks ? cache : nullptr;
  search.held = search.cache && search.cache->corners ? search.cache : nullptr;
  const GridAxes grid(mesh, search.cache);
  search.grid = &grid;
  CellRanges(grid, ob, search.first, search.end);
#if defined(__SSE2__)
  const __m128i firstNext = _mm_add_epi32(_mm_loadu_si128((const __m128i*)search.first), _mm_set1_epi32(1));
  const __m128i ends = _mm_loadu_si128((const __m128i*)search.end);
  const bool oneCell = (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(firstNext, ends))) & 7) == 7;
#else
  const bool oneCell = search.first[0] + 1 == search.end[0] && search.first[1] + 1 == search.end[1] &&
                       search.first[2] + 1 == search.end[2];
#endif
#if defined(__SSE2__)
  if (oneCell && search.cache) {
    // The cell's rows and its references, fetched while the segment's judgement is set up: they lie
    // anywhere in the copy and the mesh, and each is read only through the one before it. (The first
    // three of a cell's group rows, wherever it has that many.)
    const int id = (search.first[0] * mesh->cellRes[1] + search.first[1]) * mesh->cellRes[2] + search.first[2];
    const CellRow* rows = search.cache->blocks + search.cache->cellBlocks[id];
    _mm_prefetch((const char*)rows, _MM_HINT_T0);
    _mm_prefetch((const char*)(rows + 5), _MM_HINT_T0);
    _mm_prefetch((const char*)(rows + 10), _MM_HINT_T0);
    _mm_prefetch((const char*)mesh->cells[id].references.get(), _MM_HINT_T0);
  }
#endif
#if defined(__SSE2__)
  {
    // The axes at once (four-lane loads of the header's three-value fields, the fourth lane passed over).
    const __m128 narrow =
        _mm_cmplt_ps(_mm_sub_ps(_mm_loadu_ps(ob.max), _mm_loadu_ps(ob.min)), _mm_loadu_ps(mesh->cellSize));
    const __m128i divided = _mm_cmpgt_epi32(_mm_loadu_si128((const __m128i*)mesh->cellRes), _mm_set1_epi32(1));
    search.boundsFirst = (_mm_movemask_ps(_mm_andnot_ps(narrow, _mm_castsi128_ps(divided))) & 7) == 0;
  }
#else
  search.boundsFirst = true;
  for (int k = 0; k < 3; k++)
    if (mesh->cellRes[k] > 1 && !(ob.max[k] - ob.min[k] < mesh->cellSize[k])) search.boundsFirst = false;
#endif
  // The affine judgement for a segment longer than a cell, whose rows' path is judged at every row; a
  // shorter one's bounds pass over most rows first, and it would not repay its terms.
  const SegmentJudge judge(walk, cache, !search.boundsFirst);
  search.judge = &judge;
  search.affine = judge.affine;
#if defined(__SSE2__)
  search.anyStill = (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(walk->inv), _mm_setzero_ps())) & 7) != 0;
#else
  search.anyStill = walk->inv[0] == 0.0f || walk->inv[1] == 0.0f || walk->inv[2] == 0.0f;
#endif
  if (oneCell) {
    // The segment's bounds lie in one cell (the full walk visits no other). The walk below would search
    // that cell or none, and the full walk visits it whole, so the cell is searched at once, without
    // the segment's clip or a stretch's box: the triangles found are those of the cell the test gives
    // a record for, which the full walk files, and no stretch could find others.
    search.Cell(search.first);
  } else {
    // Triangles are found from every cell they lie in, so the cells reached need widening only by the
    // test's reach past a triangle as large as a cell.
    search.pad =
        kReachPerSize * bcEpsilon * (mesh->cellSize[0] + mesh->cellSize[1] + mesh->cellSize[2]) + walk->slack;
    // The part of the segment a triangle can be met on: within the box around the triangles' boxes
    // widened by their reach, where the working copy holds it (its margin and the slack's widening take
    // in the rounding of each triangle's own widening), else within the mesh's box widened by the reach
    // of a triangle as large as it.
    const float* reachMin = mesh->min;
    const float* reachMax = mesh->max;
    float reachPad;
    if (search.cache && search.cache->reachBounded) {
      reachMin = search.cache->reachMin;
      reachMax = search.cache->reachMax;
      reachPad = walk->slack + walk->slack * kRowSlackWidening;
    } else {
      reachPad = BoxPad(walk, mesh->min, mesh->max);
    }
    float t0, t1;
    if (ClipSegmentBox(walk, reachMin, reachMax, reachPad, &t0, &t1) && !search.FewCells(t0, t1)) {
      // Cell by cell along the segment: the stretch within each cell on the way, with the cells around it
      // that the widening reaches.
      int walls[3];
      float next[3], delta[3];
      StartCells(grid, walk, t0, walls, next, delta);
      float ta = t0;
      // Each step crosses one cell wall; past that many, what is left is taken as one stretch.
      int steps = mesh->cellRes[0] + mesh->cellRes[1] + mesh->cellRes[2] + 3;
      while (!search.Full()) {
        // The nearest wall ahead before t1, and the first axis of those whose wall lies there (a NaN is
        // never nearer): the axis by sums rather than branches, whose way the segment's slant would
        // hardly foretell.
        float tb = next[0] < t1 ? next[0] : t1;
        tb = next[1] < tb ? next[1] : tb;
        tb = next[2] < tb ? next[2] : tb;
        if (!(tb < t1) || --steps <= 0) {
          search.Stretch(ta, t1);
          break;
        }
        const int past0 = next[0] != tb, past1 = past0 & (next[1] != tb);
        const int axis = past0 + past1;
        search.Stretch(ta, tb);
        next[axis] = --walls[axis] <= 0 ? INFINITY : next[axis] + delta[axis];
        ta = tb > ta ? tb : ta;
      }
    }
  }
  parms->flags = flags;
  if (search.Full()) return bCollideCellBasedMesh(mesh, nullptr, triFunc, parms);
  if (search.noofFound > 1) {
    search.FileInWalkOrder(parms, room);
    return 0;
  }
  parms->collisions = 0;
  const FirstSlot firstSlot(parms);
  if (search.noofFound == 1) search.FileAlone(0, parms, room);
  BooleanStartAlone(firstSlot, parms);
  return 0;
}

// --- the tree walk ---

namespace {

/// Whether a tree walk's reject callback turns down the box min..max.
bool RejectedBox(TBTreeRejectFunc boundsFunc, const float* min, const float* max, _TBCollisionParameters* parms) {
  _TBCollisionAABox box;
  BoxOf(&box, min, max);
  return boundsFunc(&box, parms) != 0;
}

/// The subtree of node (its box min to max): each child the block's bounds overlap and reject() keeps,
/// triangles by step(index), nodes in turn, left before right.
/// The walk keeps the right children it has yet to visit on a stack of its own, one at most for each
/// level below the start (the loader refuses trees deeper than BCOLLMESH_MAXTREEDEPTH), and judges each
/// when it comes to it, after the left child's subtree, as a walk by recursion would.
template <typename Reject, typename Step>
void WalkNodes(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node, const float* min, const float* max,
               const Reject& reject, const Step& step, const _TBCollisionParameters* parms) {
  struct Waiting {
    bool leaf;
    unsigned short link;
    float min[3], max[3];
  };
  Waiting waiting[BCOLLMESH_MAXTREEDEPTH + 1];
  int noofWaiting = 0;
  const _TBCollisionMeshNode* nodes = mesh->nodes;
  const _TBCollisionAABox& ob = parms->objectBounds;
  auto kept = [&](const float* boxMin, const float* boxMax) {
    return Overlaps(ob.min, ob.max, boxMin, boxMax) && !reject(boxMin, boxMax);
  };
  float at[2][3];
  Copy3(at[0], min);
  Copy3(at[1], max);
  for (;;) {
    ChildBoxes child;
    DecodeChildren(node, at[0], at[1], &child);
    if (noofWaiting > BCOLLMESH_MAXTREEDEPTH) return;  // deeper than any tree the loader takes
    Waiting& right = waiting[noofWaiting++];
    right.leaf = (node->flags & 0x80) != 0;
    right.link = node->right;
    Copy3(right.min, child.min[1]);
    Copy3(right.max, child.max[1]);
    if (kept(child.min[0], child.max[0])) {
      if (!(node->flags & 0x40)) {
        node = &nodes[node->left];
        Copy3(at[0], child.min[0]);
        Copy3(at[1], child.max[0]);
        continue;
      }
      step(node->left);
    }
    // The right child waiting last: a triangle is tested, a node walked next.
    for (;;) {
      if (noofWaiting == 0) return;
      const Waiting& w = waiting[--noofWaiting];
      if (!kept(w.min, w.max)) continue;
      if (!w.leaf) {
        node = &nodes[w.link];
        Copy3(at[0], w.min);
        Copy3(at[1], w.max);
        break;
      }
      step(w.link);
    }
  }
}

/// The tree below the root as WalkNodes walks it for a segment walk, from the decoded copy: the same
/// children kept, the same triangles stepped in the same order. Only the kept right children wait.
template <typename Step>
void WalkDecoded(const MeshCache* cache, const TreeJudge& judge, const Step& step) {
  struct Waiting {
    bool leaf;
    unsigned short link;
  };
  Waiting waiting[BCOLLMESH_MAXTREEDEPTH + 1];
  int noofWaiting = 0;
  const TreeChildBoxes* rows = cache->boxes;
  const TreeLinks* links = cache->links;
  unsigned int at = 0;  // the root's row
  for (;;) {
    const unsigned int kept = KeptChildren(rows[at], judge);
    const TreeLinks& link = links[at];
    if (kept == 2) {
      // The right child alone: walked now, as it would be taken off the top of the waiting ones next.
      if (!(link.leaves & 2)) {
        at = link.right;
        continue;
      }
      step(link.right);
    } else if (kept) {
      if (kept & 2) {
        if (noofWaiting > BCOLLMESH_MAXTREEDEPTH) return;  // deeper than any tree the loader takes
        waiting[noofWaiting++] = {(link.leaves & 2) != 0, link.right};
      }
      if (!(link.leaves & 1)) {
        at++;  // the left child's row is the next
        continue;
      }
      step(link.left);
    }
    // The right child waiting last: a triangle is tested, a node walked next.
    for (;;) {
      if (noofWaiting == 0) return;
      const Waiting& w = waiting[--noofWaiting];
      if (!w.leaf) {
        at = w.link;
        break;
      }
      step(w.link);
    }
  }
}

#if defined(__SSE2__)
/// The grand row a walk of a segment whose bounds are ob may start from: the entry of a cell they lie
/// within, else the root's (0); kNoEntry where the cell's triangles' boxes all lie apart from them.
/// *also: the grand row the walk goes on to after that one's subtree (the cell's second), or kNoEntry.
/// With wide, from the wide entries.
inline unsigned int EntryOf(const MeshCache* cache, const _TBCollisionAABox& ob, unsigned int* also,
                            bool wide = false) {
  *also = kNoEntry;
  const unsigned int* entries = wide ? cache->wideEntries : cache->entries;
  if (!entries) return 0;
  const float* const* cellEdges = wide ? cache->wideEdges : cache->entryEdges;
  const unsigned int* res = wide ? cache->wideRes : cache->entryRes;
  // The cell of the bounds' min on the three axes at once (an axis of one cell takes cell 0): any cell
  // will do whose edges hold the bounds, which the edges then tell.
  const __m128 q = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(ob.min), _mm_loadu_ps(cache->min)),
                                         _mm_loadu_ps(wide ? cache->wideInvStep : cache->entryInvStep)),
                              _mm_set1_ps(1.0f));
  alignas(16) int at[4];
  _mm_store_si128((__m128i*)at, _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(q, _mm_setzero_ps()),
                                                            _mm_loadu_ps(wide ? cache->wideLast : cache->entryLast))));
  for (int k = 0; k < 3; k++) {
    const float* edges = cellEdges[k];
    if (!(edges[at[k]] <= ob.min[k] && ob.max[k] <= edges[at[k] + 2])) return 0;
  }
  const unsigned int cell =
      entries[((unsigned int)at[0] * res[1] + (unsigned int)at[1]) * res[2] + (unsigned int)at[2]];
  const unsigned int first = cell & 0xFFFFu, second = cell >> 16;
  *also = second == kEntryNone ? kNoEntry : second;
  return first == kEntryNone ? kNoEntry : first;
}

/// Bounds a tree walk over the grand rows may judge boxes by in place of the segment's own (which are
/// wider than any cell of the entries), into nb: false where no triangle can give the segment a record.
/// A triangle that gives one is met within its box widened by its reach, and the rounding of the
/// crossing (the slack covers it), so at a point of the segment within the copy's reach box widened by
/// the slack, which lies between the ends t0 and t1 of the segment's clip by that box (its rounding errs
/// towards keeping). nb is the segment's bounds cut down to the box around the points at t0 and t1,
/// widened by the greatest reach and twice the slack: it overlaps each box around such a triangle's
/// wherever the segment's bounds do, so the walk keeps every triangle that gives a record, and passes
/// over some of the others (which give none), in the same order.
inline bool NarrowBounds(const MeshCache* cache, const _TBSegmentWalk* w, _TBCollisionAABox* nb) {
  float t0, t1;
  if (!ClipSegmentBox(w, cache->reachMin, cache->reachMax, w->slack + w->slack * kRowSlackWidening, &t0, &t1))
    return false;
  const _TBCollisionAABox& ob = w->parms.objectBounds;
  // (dir a field at a time, as bSegmentWalkInit's stores hand it on; start whole.)
  const __m128 start = _mm_loadu_ps(w->start), dir = PointByFields(w->dir);
  const __m128 a = _mm_add_ps(start, _mm_mul_ps(dir, _mm_set1_ps(t0)));
  const __m128 b = _mm_add_ps(start, _mm_mul_ps(dir, _mm_set1_ps(t1)));
  const __m128 widen = _mm_set1_ps(cache->reachMost + 2.0f * w->slack);
  const __m128 lo = _mm_sub_ps(_mm_min_ps(a, b), widen), hi = _mm_add_ps(_mm_max_ps(a, b), widen);
  // max(ob.min, lo) and min(ob.max, hi), the bounds' own fourth lanes kept (each corner one store, which
  // the loads of it right after take straight from the store).
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 obMin = _mm_loadu_ps(ob.min), obMax = _mm_loadu_ps(ob.max);
  _mm_storeu_ps(nb->min, _mm_or_ps(_mm_and_ps(_mm_max_ps(lo, obMin), xyz), _mm_andnot_ps(xyz, obMin)));
  _mm_storeu_ps(nb->max, _mm_or_ps(_mm_and_ps(_mm_min_ps(hi, obMax), xyz), _mm_andnot_ps(xyz, obMax)));
  return true;
}

/// The tree below the root as WalkDecoded walks it, from the grand rows: a lane is kept just when its
/// box is, which (the boxes being Nested and the segment finite) is just when it and the box it hangs
/// from are, so the same triangles are stepped in the same order, with half the rows visited.
/// Starting at grand row `at` (0, the root's, or the entry the segment's bounds lie in: all the triangles
/// whose boxes they reach lie below it, and a triangle kept has every box above it kept), and going on
/// to grand row `also` after its subtree where the entry names a second (kNoEntry where it does not):
/// the triangles below the two are those below the row they hang from, in the same order.
template <int kNegative, typename Step>
void WalkGrand(const MeshCache* cache, const GrandJudge& judge, const Step& step, unsigned int at, unsigned int also) {
  constexpr int kRoom = 4 * (BCOLLMESH_MAXTREEDEPTH + 2) + 1;
  unsigned int waiting[kRoom];  // lanes kept and not yet taken, the next on top
  int noofWaiting = 0;
  // The second row of the entry waits below everything the first one's subtree keeps.
  if (also != kNoEntry) waiting[noofWaiting++] = also;
  const TreeGrandBoxes* rows = cache->grand;
  for (;;) {
    const unsigned int kept = GrandKept<kNegative>(rows[at], cache->grandReach[at], judge);
    if (kept) {
      if (noofWaiting + 4 > kRoom) return;  // deeper than any tree the loader takes
      const TreeGrandBoxes& link = rows[at];
      // The lanes after the first wait, the last of them lowest, each by a branch: what waits, and
      // where the top of the waiting ones lies, are then foretold rather than worked out from the
      // lanes kept.
      const unsigned int later = kept & (kept - 1u);
      if (later & 8u) waiting[noofWaiting++] = link.entry[3];
      if (later & 4u) waiting[noofWaiting++] = link.entry[2];
      if (later & 2u) waiting[noofWaiting++] = link.entry[1];
      // The first lane kept, by branches: the way the walk goes on is then foretold, and the row it
      // goes on to is fetched ahead of the judgement that confirms it.
      unsigned int first;
      if (kept & 1u)
        first = link.entry[0];
      else if (kept & 2u)
        first = link.entry[1];
      else if (kept & 4u)
        first = link.entry[2];
      else
        first = link.entry[3];
      if (!(first & kGrandTriangle)) {
        at = first;
        continue;
      }
      step(first & ~kGrandTriangle);
    }
    for (;;) {
      if (noofWaiting == 0) return;
      const unsigned int e = waiting[--noofWaiting];
      if (!(e & kGrandTriangle)) {
        at = e;
        break;
      }
      step(e & ~kGrandTriangle);
    }
  }
}

/// WalkGrand with the rows judged by the way the segment runs on each axis, where it runs along every
/// axis.
template <typename Step>
void WalkGrandBySigns(const MeshCache* cache, const GrandJudge& judge, const Step& step, unsigned int at,
                      unsigned int also) {
  switch (judge.anyStill ? -1 : _mm_movemask_ps(_mm_loadu_ps(judge.walk->inv)) & 7) {
    case 0: WalkGrand<0>(cache, judge, step, at, also); break;
    case 1: WalkGrand<1>(cache, judge, step, at, also); break;
    case 2: WalkGrand<2>(cache, judge, step, at, also); break;
    case 3: WalkGrand<3>(cache, judge, step, at, also); break;
    case 4: WalkGrand<4>(cache, judge, step, at, also); break;
    case 5: WalkGrand<5>(cache, judge, step, at, also); break;
    case 6: WalkGrand<6>(cache, judge, step, at, also); break;
    case 7: WalkGrand<7>(cache, judge, step, at, also); break;
    default: WalkGrand<-1>(cache, judge, step, at, also); break;
  }
}

/// The grand row a walk over the copy's grand rows starts from (and *also, the one it goes on to after
/// that one's subtree, or kNoEntry), and the bounds it judges boxes by, for a finite segment
/// (FiniteSegment): as bCollideAABBMeshAlongSegment finds them.
inline unsigned int GrandStart(const MeshCache* cache, const _TBSegmentWalk* walk, _TBCollisionAABox* narrow,
                               const _TBCollisionAABox** bounds, unsigned int* also) {
  *bounds = &walk->parms.objectBounds;
  unsigned int from = EntryOf(cache, walk->parms.objectBounds, also);
  if (from == 0 && cache->reachBounded) {
    if (!NarrowBounds(cache, walk, narrow)) return kNoEntry;
    *bounds = narrow;
    from = EntryOf(cache, *narrow, also);
    if (from == 0) from = EntryOf(cache, *narrow, also, true);
  }
  return from;
}
#endif

static_assert(offsetof(_TBCollisionMesh, min) + 16 <= sizeof(_TBCollisionMesh) &&
                  offsetof(_TBCollisionMesh, max) + 16 <= sizeof(_TBCollisionMesh),
              "each corner of a mesh's header is followed by four bytes more of it");

/// The whole tree, from the instance's quick-start list when it has a usable one; triangles by
/// step(index). From the root the tree below it is walked by fromRoot().
/// rejectRoot() tells whether reject turns down the mesh's own box.
template <typename Reject, typename RejectRoot, typename Step, typename FromRoot>
void WalkTree(const _TBCollisionMesh* mesh, const Reject& reject, const RejectRoot& rejectRoot, const Step& step,
              _TBCollisionParameters* parms, const FromRoot& fromRoot) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (mesh->type != BCOLLISIONMESHTYPE_AABBTREE || !mesh->nodes) return;
  const FirstSlot firstSlot(parms);
  const _TBCollisionMeshInstance* inst =
      (mesh->flags & BCOLLMESHFLAG_INSTANCE) ? (const _TBCollisionMeshInstance*)mesh : nullptr;
  if (useFastAABBMeshNodeLists && inst && inst->noofNodeInfo > 0 && inst->nodeInfo) {
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* shift = (mesh->flags & BCOLLMESHFLAG_PLACED) ? mesh->position : zero;
    bool inside = true;
    if (const _TBCollisionAABox* limit = inst->nodeInfoLimitBox)
      for (int k = 0; k < 3; k++)
        inside &= ob.min[k] >= limit->min[k] - shift[k] && ob.max[k] <= limit->max[k] - shift[k];
    if (inside) {
      const _TBCollMeshNodeInfo* list = inst->nodeInfo;
      for (int i = 0; i < inst->noofNodeInfo; i++) {
        const _TBCollMeshNodeInfo& e = list[i];
        if (e.flags & BCOLLNODEINFO_TRIANGLE) {
          step(e.triIndex);
          continue;
        }
        float min[3], max[3];
        for (int k = 0; k < 3; k++) min[k] = e.min[k] - shift[k], max[k] = e.max[k] - shift[k];
        WalkNodes(mesh, e.node, min, max, reject, step, parms);
      }
      bRemoveRedundantTriangleCollisions(mesh, parms->collisionInfo, &parms->collisions, parms->maxCollisions);
      BooleanStartAlone(firstSlot, parms);
      return;
    }
  }
  if (!TouchesBox(ob.min, ob.max, mesh->min, mesh->max)) return;
  if (rejectRoot()) return;
  fromRoot();
  if (parms->collisions > 0)
    bRemoveRedundantTriangleCollisions(mesh, parms->collisionInfo, &parms->collisions, parms->maxCollisions);
  BooleanStartAlone(firstSlot, parms);
}

template <typename Reject, typename Step>
void WalkTree(const _TBCollisionMesh* mesh, const Reject& reject, const Step& step, _TBCollisionParameters* parms) {
  WalkTree(
      mesh, reject, [&] { return reject(mesh->min, mesh->max); }, step, parms,
      [&] { WalkNodes(mesh, &mesh->nodes.get()[1], mesh->min, mesh->max, reject, step, parms); });
}

}  // namespace

int bCollideAABBMeshNodes(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node, const float* min,
                          const float* max, TBTreeRejectFunc boundsFunc, TBCollideFunc triFunc,
                          _TBCollisionParameters* parms) {
  auto reject = [&](const float* boxMin, const float* boxMax) { return boundsFunc && RejectedBox(boundsFunc, boxMin, boxMax, parms); };
  auto step = [&](unsigned int index) { bCollideMeshTriangle(mesh, index, triFunc, parms); };
  WalkNodes(mesh, node, min, max, reject, step, parms);
  return 0;
}

int bCollideAABBMesh(const _TBCollisionMesh* mesh, TBTreeRejectFunc boundsFunc, TBCollideFunc triFunc,
                     _TBCollisionParameters* parms) {
  auto reject = [&](const float* boxMin, const float* boxMax) { return boundsFunc && RejectedBox(boundsFunc, boxMin, boxMax, parms); };
  auto step = [&](unsigned int index) { bCollideMeshTriangle(mesh, index, triFunc, parms); };
  WalkTree(mesh, reject, step, parms);
  return 0;
}

#if defined(__SSE2__)
/// bCollideAABBMeshAlongSegment for the line-triangle test of a finite segment at rest over a tree whose
/// working copy has grand rows, walked from its root (no quick-start list): the same steps in the same
/// order, without the general walk's set-up. False, having done nothing, where the walk is not of that
/// kind.
static bool StillLineGrandWalk(const _TBCollisionMesh* mesh, _TBSegmentWalk* walk, float length2) {
  _TBCollisionParameters* parms = &walk->parms;
  if (mesh->type != BCOLLISIONMESHTYPE_AABBTREE || !mesh->nodes) return false;
  if ((mesh->flags & BCOLLMESHFLAG_INSTANCE) && useFastAABBMeshNodeLists) {
    const _TBCollisionMeshInstance* inst = (const _TBCollisionMeshInstance*)mesh;
    if (inst->noofNodeInfo > 0 && inst->nodeInfo) return false;
  }
  const MeshCache* cache = MeshCacheFindAgain(mesh);
  if (!cache || !cache->grand || !FiniteSegment(walk, length2)) return false;
  _TBCollisionAABox narrow;
  const _TBCollisionAABox* bounds;
  unsigned int also;
  const unsigned int from = GrandStart(cache, walk, &narrow, &bounds, &also);
  if (from != kNoEntry) {
    _mm_prefetch((const char*)(cache->grand + from), _MM_HINT_T0);
    _mm_prefetch((const char*)(cache->grand + from) + 64, _MM_HINT_T0);
  }
  const FirstSlot firstSlot(parms);
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (!TouchesBox(ob.min, ob.max, mesh->min, mesh->max)) return true;
  // The root's own box: kept untested where it is larger than the segment, as the general walk keeps it.
  const float e[3] = {mesh->max[0] - mesh->min[0], mesh->max[1] - mesh->min[1], mesh->max[2] - mesh->min[2]};
  if (!(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] > length2)) {
    float t0, t1;
    if (!ClipSegmentBox(walk, mesh->min, mesh->max, SegmentReach(e) + walk->slack, &t0, &t1)) return true;
  }
  if (from != kNoEntry) {
    const MeshCache* copy = cache->corners ? cache : nullptr;
    auto step = [=](unsigned int index) { FileStillLine(mesh, index, parms, copy); };
    WalkGrandBySigns(cache, GrandJudge(walk, length2, *bounds), step, from, also);
  }
  // (One record alone has none to repeat.)
  if (parms->collisions > 1)
    bRemoveRedundantTriangleCollisions(mesh, parms->collisionInfo, &parms->collisions, parms->maxCollisions);
  BooleanStartAlone(firstSlot, parms);
  return true;
}
#endif

int bCollideAABBMeshAlongSegment(const _TBCollisionMesh* mesh, TBCollideFunc triFunc, _TBSegmentWalk* walk) {
  const float length2 = walk->dir[0] * walk->dir[0] + walk->dir[1] * walk->dir[1] + walk->dir[2] * walk->dir[2];
#if defined(__SSE2__)
  if (StillLineTest(triFunc, &walk->parms) && StillLineGrandWalk(mesh, walk, length2)) return 0;
#endif
  auto reject = [walk, length2](const float* min, const float* max) {
    // A box larger than the segment is seldom missed by a segment that reaches its bounds: it is kept
    // untested, as the full walk would.
    const float e[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
    if (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] > length2) return false;
    float t0, t1;
    return !ClipSegment(walk, min, max, SegmentReach(e) + walk->slack, &t0, &t1);
  };
  _TBCollisionParameters* parms = &walk->parms;
  const bool lineTest = StillLineTest(triFunc, parms);
  auto step = [=](unsigned int index) {
    if (!lineTest)
      bCollideMeshTriangle(mesh, index, triFunc, parms);
    else
      FileStillLine(mesh, index, parms, nullptr);
  };
  const MeshCache* cache = mesh->type == BCOLLISIONMESHTYPE_AABBTREE && mesh->nodes ? MeshCacheFind(mesh) : nullptr;
  // reject for the mesh's own box, its clip taken on the three axes at once (the header's fields after
  // each corner passed over).
  auto rejectRoot = [walk, length2, mesh] {
    const float e[3] = {mesh->max[0] - mesh->min[0], mesh->max[1] - mesh->min[1], mesh->max[2] - mesh->min[2]};
    if (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] > length2) return false;
    float t0, t1;
    return !ClipSegmentBox(walk, mesh->min, mesh->max, SegmentReach(e) + walk->slack, &t0, &t1);
  };
#if defined(__SSE2__)
  // The grand row the walk starts from, found ahead of the root's judgement and fetched meanwhile (it
  // lies anywhere in the copy, and is seldom in the cache).
  const bool grand = cache && cache->grand;
  unsigned int also = kNoEntry;
  unsigned int from = grand ? EntryOf(cache, parms->objectBounds, &also) : kNoEntry;
  // Bounds too wide for a cell of the entries are narrowed to the part of the segment that can meet a
  // triangle, which starts the walk deeper too where they then lie within a cell of the entries or of
  // the wide ones.
  _TBCollisionAABox narrow;
  const _TBCollisionAABox* bounds = &parms->objectBounds;
  if (from == 0 && cache->reachBounded && FiniteSegment(walk, length2)) {
    if (NarrowBounds(cache, walk, &narrow)) {
      bounds = &narrow;
      from = EntryOf(cache, narrow, &also);
      if (from == 0) from = EntryOf(cache, narrow, &also, true);
    } else {
      from = kNoEntry;
    }
  }
  if (from != kNoEntry) {
    _mm_prefetch((const char*)(cache->grand + from), _MM_HINT_T0);
    _mm_prefetch((const char*)(cache->grand + from) + 64, _MM_HINT_T0);
  }
#endif
  WalkTree(mesh, reject, rejectRoot, step, parms, [&] {
#if defined(__SSE2__)
    if (grand && FiniteSegment(walk, length2)) {
      if (from != kNoEntry) WalkGrandBySigns(cache, GrandJudge(walk, length2, *bounds), step, from, also);
      return;
    }
#endif
    if (cache && cache->boxes)
      WalkDecoded(cache, TreeJudge(walk, length2), step);
    else
      WalkNodes(mesh, &mesh->nodes.get()[1], mesh->min, mesh->max, reject, step, parms);
  });
  return 0;
}

// --- quick-start lists ---

int bcGetAABBMeshNodesIntersectingBox(_TBCollisionMesh* mesh, const _TBCollisionAABox* box, char maxNodes,
                                      _TBCollMeshNodeInfo* nodeInfoList, _TBCollisionAABox* limitBox, int noTriangles,
                                      int storeResult) {
  if (!mesh || mesh->type != BCOLLISIONMESHTYPE_AABBTREE || !mesh->nodes || maxNodes < 1) return 0;
  _TBCollisionMeshInstance* inst = (mesh->flags & BCOLLMESHFLAG_INSTANCE) ? (_TBCollisionMeshInstance*)mesh : nullptr;
  int count = 0;
  bool reused = false;
  if (useFastAABBMeshNodeLists && inst && inst->nodeInfo && inst->noofNodeInfo >= 1 &&
      inst->noofNodeInfo <= maxNodes) {
    const _TBCollisionAABox* limit = inst->nodeInfoLimitBox;
    bool inside = true;
    if (limit)
      for (int k = 0; k < 3; k++) inside &= box->min[k] >= limit->min[k] && box->max[k] <= limit->max[k];
    if (inside) {
      count = inst->noofNodeInfo;
      if (inst->nodeInfo != nodeInfoList)
        memmove(nodeInfoList, inst->nodeInfo, sizeof(_TBCollMeshNodeInfo) * (size_t)count);
      if (limitBox && limit && limit != limitBox) *limitBox = *limit;
      for (int i = 0; i < count; i++) nodeInfoList[i].flags &= ~BCOLLNODEINFO_FULL;
      reused = true;
    }
  }
  if (!reused) {
    _TBCollMeshNodeInfo& e = nodeInfoList[0];
    memset(&e, 0, sizeof(e));
    e.node = &mesh->nodes.get()[1];
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* shift = (mesh->flags & BCOLLMESHFLAG_PLACED) ? mesh->position : zero;
    Set4(e.min, mesh->min[0] + shift[0], mesh->min[1] + shift[1], mesh->min[2] + shift[2], 1.0f);
    Set4(e.max, mesh->max[0] + shift[0], mesh->max[1] + shift[1], mesh->max[2] + shift[2], 1.0f);
    count = 1;
    if (limitBox) {
      for (int k = 0; k < 3; k++) limitBox->min[k] = e.min[k] - 10000.0f, limitBox->max[k] = e.max[k] + 10000.0f;
      limitBox->min[3] = limitBox->max[3] = 1.0f;
    }
  }
  // Each change takes an entry a level deeper or drops one, so the passes end; the cap is a guard.
  bool changed = true;
  for (int pass = 0; changed && pass < 4 * BCOLLMESH_MAXTREEDEPTH * (int)maxNodes; pass++) {
    changed = false;
    for (int i = 0; i < count;) {
      _TBCollMeshNodeInfo& e = nodeInfoList[i];
      const bool full = count >= maxNodes;
      const _TBCollisionMeshNode* node = e.node;
      if ((e.flags & BCOLLNODEINFO_TRIANGLE) || (full && (e.flags & BCOLLNODEINFO_FULL)) ||
          (noTriangles && (node->flags & 0xC0))) {
        i++;
        continue;
      }
      _TBCollisionAABox child[2];
      bDecodeAABBMeshNode(node, e.min, e.max, &child[0], &child[1]);
      const bool hit[2] = {Overlaps(child[0].min, child[0].max, box->min, box->max),
                           Overlaps(child[1].min, child[1].max, box->min, box->max)};
      if (hit[0] && hit[1] && full) {
        e.flags |= BCOLLNODEINFO_FULL;
        i++;
        continue;
      }
      if (limitBox)
        for (int s = 0; s < 2; s++) {
          if (hit[s]) continue;
          for (int k = 0; k < 3; k++) {
            if (child[s].max[k] <= box->min[k]) {
              if (child[s].max[k] > limitBox->min[k]) limitBox->min[k] = child[s].max[k];
              break;
            }
            if (child[s].min[k] >= box->max[k]) {
              if (child[s].min[k] < limitBox->max[k]) limitBox->max[k] = child[s].min[k];
              break;
            }
          }
        }
      if (!hit[0] && !hit[1]) {
        memmove(&nodeInfoList[i], &nodeInfoList[i + 1], sizeof(_TBCollMeshNodeInfo) * (size_t)(count - i - 1));
        count--;
        if (full) changed = true;
        continue;
      }
      const unsigned short link[2] = {node->left, node->right};
      const char depth = e.depth;
      auto make = [&](_TBCollMeshNodeInfo& out, int s) {
        memset(&out, 0, sizeof(out));
        if (node->flags & (s == 0 ? 0x40 : 0x80)) {
          out.triIndex = link[s];
          out.flags = BCOLLNODEINFO_TRIANGLE;
        } else {
          out.node = &mesh->nodes.get()[link[s]];
        }
        out.depth = (char)(depth + 1);
        Copy4(out.min, child[s].min);
        Copy4(out.max, child[s].max);
      };
      const int firstHit = hit[0] ? 0 : 1;
      make(nodeInfoList[i], firstHit);
      if (hit[0] && hit[1]) make(nodeInfoList[count++], 1);
      changed = true;
      i++;
    }
  }
  if (storeResult && inst) {
    inst->nodeInfo = nodeInfoList;
    inst->nodeInfoLimitBox = limitBox;
    inst->noofNodeInfo = count;
  }
  return count;
}

// --- redundant contacts ---

int bIsVertInTriangle(const _TBCollisionMeshTri* meshTri, int vertIndex) {
  return meshTri->vertexIndex[0] == vertIndex || meshTri->vertexIndex[1] == vertIndex ||
         meshTri->vertexIndex[2] == vertIndex;
}

int bAreVertsInTriangle(const _TBCollisionMeshTri* meshTri, int vertIndex1, int vertIndex2) {
  return bIsVertInTriangle(meshTri, vertIndex1) && bIsVertInTriangle(meshTri, vertIndex2);
}

int bIsTrianglePartOnTriangle(const _TBCollisionMeshTri* meshTri1, int part1, const _TBCollisionMeshTri* meshTri2) {
  const unsigned short* v = meshTri1->vertexIndex;
  switch (part1) {
    case EBTRIANGLEPART_VERT0:
    case EBTRIANGLEPART_VERT1:
    case EBTRIANGLEPART_VERT2: return bIsVertInTriangle(meshTri2, v[part1 - EBTRIANGLEPART_VERT0]);
    case EBTRIANGLEPART_EDGE0: return bAreVertsInTriangle(meshTri2, v[0], v[1]);
    case EBTRIANGLEPART_EDGE1: return bAreVertsInTriangle(meshTri2, v[1], v[2]);
    case EBTRIANGLEPART_EDGE2: return bAreVertsInTriangle(meshTri2, v[0], v[2]);
    default: return 0;
  }
}

int bCheckForRedundantTrianglePart(const _TBCollisionMeshTri* meshTri1, int part1, const _TBCollisionMeshTri* meshTri2,
                                   int part2) {
  if (part1 == EBTRIANGLEPART_NONE && part2 == EBTRIANGLEPART_NONE) return 0;
  if (bIsTrianglePartOnTriangle(meshTri1, part1, meshTri2)) return 1;
  if (bIsTrianglePartOnTriangle(meshTri2, part2, meshTri1)) return 2;
  return 0;
}

int bRemoveRedundantTriangleCollisions(const _TBCollisionMesh* mesh, _TBCollision* collisionInfo,
                                       int* noofCollisionsPtr, int maxToRemove) {
  if (!bRemoveRedundant) return 0;
  const int count = *noofCollisionsPtr;
  const int limit = maxToRemove < count - 1 ? maxToRemove : count - 1;
  if (limit <= 0 || !mesh->tris) return 0;
  const _TBCollisionMeshTri* tris = mesh->tris;
  int marked = 0;
  for (int i = 0; i < count && marked < limit; i++)
    for (int j = i + 1; j < count && marked < limit; j++) {
      const _TBCollision3DSpecific &a = collisionInfo[i].info3D, &b = collisionInfo[j].info3D;
      if (a.tri2 >= mesh->noofTris || b.tri2 >= mesh->noofTris) continue;
      const int which = bCheckForRedundantTrianglePart(&tris[a.tri2], a.trianglePart2, &tris[b.tri2], b.trianglePart2);
      _TBCollision* r = which == 1 ? &collisionInfo[i] : (which == 2 ? &collisionInfo[j] : nullptr);
      if (r && !(r->flags & BCOLLRESULT_REDUNDANT)) {
        r->flags |= BCOLLRESULT_REDUNDANT;
        marked++;
      }
    }
  int n = count;
  for (int i = count - 1; i >= 0; i--)
    if (collisionInfo[i].flags & BCOLLRESULT_REDUNDANT) {
      bMoveCollisions(&collisionInfo[i], &collisionInfo[i + 1], n - i - 1);
      n--;
    }
  *noofCollisionsPtr = n;
  return count - n;
}

// --- the faces and edges of a box ---

/// Room of the scratch block a face or edge test writes into before its records are checked.
enum { kBoxWalkRoom = 4 };

/// Runs one face or edge test of the box walk into a scratch block. The walk checks each record's
/// impact (and for an edge its normal), so the test is asked for both whatever the caller's flags, and
/// it runs as a full test: a boolean test's start contact has neither, and a start contact beside a face
/// must still be told from one on it. The caller's records receive only what the walk keeps.
static int BoxWalkTest(TBCollideFunc f, const void* b, _TBCollisionParameters* parms, _TBCollision* scratch) {
  for (int i = 0; i < kBoxWalkRoom; i++) scratch[i].flags = 0;
  const int left = parms->maxCollisions - parms->collisions;
  const int room = left < kBoxWalkRoom ? left : (int)kBoxWalkRoom;
  const int testFlags = (parms->flags & ~BCOLLFLAG_BOOLEAN) | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;
  int n = f(parms->primitive, b, parms->motion, parms->rotation, parms->centreOfRotation, testFlags, scratch, room);
  return n < 0 ? 0 : (n > room ? room : n);
}

/// Appends a kept record of the box walk to the caller's records by the filing rule.
static void BoxWalkKeep(_TBCollisionParameters* parms, const _TBCollision* r) {
  FileRecord(&parms->collisionInfo[parms->collisions++], r, parms->flags);
}

int bCollideAABoxPlanes(const _TBCollisionAABox* aabox, TBCollideFunc planeFunc, _TBCollisionParameters* parms) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  float centre[3];
  for (int k = 0; k < 3; k++) centre[k] = (aabox->min[k] + aabox->max[k]) * 0.5f;
  for (int face = 0; face < 6; face++) {
    const int axis = face % 3;
    const bool plus = face < 3;
    const float coord = plus ? aabox->max[axis] : aabox->min[axis];
    if (!(ob.min[axis] <= coord && coord <= ob.max[axis])) continue;
    _TBCollisionPlane plane;
    Set4(plane.normal, 0.0f, 0.0f, 0.0f, plus ? coord : -coord);
    plane.normal[axis] = plus ? 1.0f : -1.0f;
    _TBCollision scratch[kBoxWalkRoom];
    const int n = BoxWalkTest(planeFunc, &plane, parms, scratch);
    for (int i = 0; i < n; i++) {
      const float* p = scratch[i].impact;
      bool on = plus ? (centre[axis] <= p[axis] && p[axis] <= aabox->max[axis] + bcEpsilon)
                     : (aabox->min[axis] - bcEpsilon <= p[axis] && p[axis] <= centre[axis]);
      for (int k = 0; k < 3 && on; k++)
        if (k != axis) on = aabox->min[k] - bcEpsilon <= p[k] && p[k] <= aabox->max[k] + bcEpsilon;
      if (on) BoxWalkKeep(parms, &scratch[i]);
    }
    if (parms->collisions >= parms->maxCollisions) return 1;
  }
  return 0;
}

/// The table of the box's twelve edges by corner number.
static const int bCollisionBoxLineList[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                                 {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};

int bCollideAABoxLines(const _TBCollisionAABox* aabox, TBCollideFunc lineFunc, _TBCollisionParameters* parms) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  float corner[8][4], centre[3];
  for (int k = 0; k < 3; k++) centre[k] = (aabox->min[k] + aabox->max[k]) * 0.5f;
  for (int c = 0; c < 8; c++) {
    const bool x = c == 1 || c == 2 || c == 5 || c == 6, y = c == 2 || c == 3 || c == 6 || c == 7, z = c >= 4;
    Set4(corner[c], x ? aabox->max[0] : aabox->min[0], y ? aabox->max[1] : aabox->min[1],
         z ? aabox->max[2] : aabox->min[2], 1.0f);
  }
  for (const auto& edge : bCollisionBoxLineList) {
    const float *a = corner[edge[0]], *b = corner[edge[1]];
    bool out = false;
    for (int k = 0; k < 3 && !out; k++)
      out = (a[k] < ob.min[k] && b[k] < ob.min[k]) || (a[k] > ob.max[k] && b[k] > ob.max[k]);
    if (out) continue;
    _TBCollisionLine line;
    Copy4(line.start, a);
    Copy4(line.end, b);
    _TBCollision scratch[kBoxWalkRoom];
    const int n = BoxWalkTest(lineFunc, &line, parms, scratch);
    for (int i = 0; i < n; i++) {
      const _TBCollision& r = scratch[i];
      bool away = true;
      for (int k = 0; k < 3 && away; k++) away = r.normal[k] * (r.impact[k] - centre[k]) > -bcEpsilon;
      if (away) BoxWalkKeep(parms, &r);
    }
    if (parms->collisions >= parms->maxCollisions) return 1;
  }
  return 0;
}

int bCollideAABox(const _TBCollisionAABox* aabox, TBCollideFunc lineFunc, TBCollideFunc planeFunc,
                  _TBCollisionParameters* parms) {
  const _TBCollisionAABox& ob = parms->objectBounds;
  if (!Overlaps(ob.min, ob.max, aabox->min, aabox->max)) return 0;
  if (planeFunc && bCollideAABoxPlanes(aabox, planeFunc, parms)) return 1;
  if (lineFunc) return bCollideAABoxLines(aabox, lineFunc, parms);
  return 0;
}

// --- triangles within a box ---

namespace {

/// Writes triangle index into the search's output, in world space when the mesh is placed.
bool WriteTriangle(const _TBCollisionMesh* mesh, unsigned int index, const _TBCollisionAABox* ownBox,
                   _TBTriListInfo* info) {
  _TBCollisionTriangle* t = &info->triList[info->triCount];
  const bool placed = (mesh->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED)) != 0;
  bcCollisionMeshTriangleGetInfo(mesh, index, t, nullptr, nullptr,
                                 placed ? EBCOLLISIONSPACEREF_WORLD : EBCOLLISIONSPACEREF_LOCAL);
  if (info->triIndexList) info->triIndexList[info->triCount] = (int)index;
  if (info->boundsList) {
    if (placed || !ownBox)
      bcTriangleGetStaticBounds(t, &info->boundsList[info->triCount]);
    else
      info->boundsList[info->triCount] = *ownBox;
  }
  return ++info->triCount >= info->maxTris;
}

}  // namespace

int bReturnTrianglesWithinAABoxCellBasedMesh(const _TBCollisionMesh* mesh, _TBTriListInfo* info) {
  const _TBCollisionAABox& q = *info->aabox;
  if (mesh->type != BCOLLISIONMESHTYPE_CELLBASED || !mesh->cells || !Touches(q.min, q.max, mesh->min, mesh->max))
    return 0;
  int first[4], end[4];
  CellRanges(mesh, q, first, end);
  const _TBCollisionMeshCell* cells = mesh->cells;
  int at[3];
  for (at[0] = first[0]; at[0] < end[0]; at[0]++)
    for (at[1] = first[1]; at[1] < end[1]; at[1]++)
      for (at[2] = first[2]; at[2] < end[2]; at[2]++) {
        float min[4], max[4];
        CellBox(mesh, at, min, max);
        if (!Touches(q.min, q.max, min, max)) continue;
        const _TBCollisionMeshCell& cell = cells[(at[0] * mesh->cellRes[1] + at[1]) * mesh->cellRes[2] + at[2]];
        const unsigned short* refs = cell.references;
        for (int i = 0; i < cell.noofReferences; i++) {
          const unsigned int index = ((unsigned int)cell.indexBase + refs[i]) & 0xFFFFu;
          _TBCollisionTriangle local;
          LocalTriangle(mesh, index, &local);
          _TBCollisionAABox own;
          bcTriangleGetStaticBounds(&local, &own);
          if (!Touches(q.min, q.max, own.min, own.max)) continue;
          bool written = false;
          if (info->triIndexList) {
            for (int w = 0; w < info->triCount && !written; w++) written = info->triIndexList[w] == (int)index;
          } else {
            _TBCollisionTriangle out;
            const bool placed = (mesh->flags & (BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED)) != 0;
            bcCollisionMeshTriangleGetInfo(mesh, index, &out, nullptr, nullptr,
                                           placed ? EBCOLLISIONSPACEREF_WORLD : EBCOLLISIONSPACEREF_LOCAL);
            for (int w = 0; w < info->triCount && !written; w++)
              written = memcmp(&info->triList[w], &out, sizeof(out)) == 0;
          }
          if (!written && WriteTriangle(mesh, index, &own, info)) return 1;
        }
      }
  return 0;
}

int bReturnTrianglesWithinAABoxAABBMeshNodes(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node,
                                             const float* min, const float* max, _TBTriListInfo* info) {
  _TBCollisionAABox child[2];
  bDecodeAABBMeshNode(node, min, max, &child[0], &child[1]);
  const unsigned short link[2] = {node->left, node->right};
  const _TBCollisionAABox& q = *info->aabox;
  for (int s = 0; s < 2; s++) {
    if (!Touches(q.min, q.max, child[s].min, child[s].max)) continue;
    if (node->flags & (s == 0 ? 0x40 : 0x80)) {
      if (WriteTriangle(mesh, link[s], &child[s], info)) return 1;
    } else if (bReturnTrianglesWithinAABoxAABBMeshNodes(mesh, &mesh->nodes.get()[link[s]], child[s].min, child[s].max,
                                                        info)) {
      return 1;
    }
  }
  return 0;
}

int bReturnTrianglesWithinAABoxAABBMesh(const _TBCollisionMesh* mesh, _TBTriListInfo* info) {
  const _TBCollisionAABox& q = *info->aabox;
  if (mesh->type != BCOLLISIONMESHTYPE_AABBTREE || !mesh->nodes || !Touches(q.min, q.max, mesh->min, mesh->max))
    return 0;
  return bReturnTrianglesWithinAABoxAABBMeshNodes(mesh, &mesh->nodes.get()[1], mesh->min, mesh->max, info);
}

int bcCollisionMeshTrianglesWithinAABox(const _TBCollisionMesh* mesh, const _TBCollisionAABox* aabox,
                                        _TBCollisionTriangle* triList, int maxTris, int* triIndexList,
                                        _TBCollisionAABox* boundsList, int meshSpace) {
  if (!mesh || maxTris <= 0) return 0;
  _TBCollisionAABox box = *aabox;
  if (!meshSpace && (mesh->flags & BCOLLMESHFLAG_TURNED)) {
    for (int i = 0; i < 8; i++) {
      float c[4] = {(i & 1) ? aabox->max[0] : aabox->min[0], (i & 2) ? aabox->max[1] : aabox->min[1],
                    (i & 4) ? aabox->max[2] : aabox->min[2], 1.0f};
      bmGCMatMultiplyVector(mesh->invNodeToWorld, c);
      if (i == 0)
        BoxFromPoint(&box, c);
      else
        Widen(&box, c);
    }
  } else if (!meshSpace && (mesh->flags & BCOLLMESHFLAG_PLACED)) {
    for (int k = 0; k < 3; k++) box.min[k] -= mesh->position[k], box.max[k] -= mesh->position[k];
  }
  _TBTriListInfo info = {&box, 0, maxTris, triList, triIndexList, boundsList};
  if (mesh->type == BCOLLISIONMESHTYPE_CELLBASED)
    bReturnTrianglesWithinAABoxCellBasedMesh(mesh, &info);
  else if (mesh->type == BCOLLISIONMESHTYPE_AABBTREE)
    bReturnTrianglesWithinAABoxAABBMesh(mesh, &info);
  return info.triCount;
}
