// Loading "CMES" collision meshes: the file image is checked whole against its own size and counts,
// swapped to host order and its offsets turned into pointers. Every region swapped is claimed once, so
// no part of the file can be read as two things; box trees and hierarchies are walked with fixed
// bounds, so a cycle in the file is refused rather than followed.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bCollision/collMesh.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bMaths/maths.h"
#include "collMeshCache.h"

namespace {

constexpr u32 kHeaderSize = sizeof(_TBCollisionMesh);
/// Hierarchies deeper than this are refused (the actor trees they follow are far shallower).
constexpr int kMaxHierarchyDepth = 32;
/// Box trees deeper than this are refused; the walks keep a stack of this many nodes.
constexpr int kMaxTreeDepth = BCOLLMESH_MAXTREEDEPTH;

struct Walker {
  unsigned char* base;
  u32 size;
  unsigned char* claims;  // one bit per two bytes of the file
  const char* problem;
  bool Fail(const char* why) {
    if (!problem) problem = why;
    return false;
  }
  /// Claims [offset, offset + bytes) for one use; false if any of it is outside the file or claimed.
  bool Claim(u64 offset, u64 bytes, const char* what) {
    if (offset + bytes > size || (offset & 1)) return Fail(what);
    for (u64 unit = offset / 2; unit < (offset + bytes + 1) / 2; unit++) {
      unsigned char& byte = claims[unit >> 3];
      const unsigned char bit = (unsigned char)(1u << (unit & 7));
      if (byte & bit) return Fail("two parts of the mesh share bytes of the file");
      byte |= bit;
    }
    return true;
  }
};

/// An array of count records of elem bytes at the offset: claimed and within the file; none when empty.
bool CheckArray(Walker& w, u32 offset, u32 count, u32 elem, const char* what, unsigned char** out) {
  *out = nullptr;
  if (count == 0) return true;
  if (offset == 0 || (offset & 3)) return w.Fail(what);
  if (!w.Claim(offset, (u64)count * elem, what)) return false;
  *out = w.base + offset;
  return true;
}

bool CheckCells(Walker& w, _TBCollisionMesh* m, u32 headerOffset) {
  u64 noof = 1;
  for (int k = 0; k < 3; k++) {
    if (m->cellRes[k] < 1) noof = 0;
    else noof *= (u64)m->cellRes[k];
  }
  if (noof > w.size / sizeof(_TBCollisionMeshCell)) return w.Fail("more cells than the file can hold");
  const u32 offset = m->cells.raw();
  m->cells = nullptr;
  if (noof == 0) return true;
  if (offset == 0) return w.Fail("a grid with cells but no cell array");
  unsigned char* cellBytes;
  if (!CheckArray(w, offset, (u32)noof, sizeof(_TBCollisionMeshCell), "a cell array past the file", &cellBytes))
    return false;
  _TBCollisionMeshCell* cells = (_TBCollisionMeshCell*)cellBytes;
  for (u64 i = 0; i < noof; i++) {
    _TBCollisionMeshCell& c = cells[i];
    bkSwapWords32(&c, 4);
    const u32 refs = c.references.raw();
    c.references = nullptr;
    if (c.noofReferences < 0) return w.Fail("a cell with a negative reference count");
    if (c.noofReferences == 0) continue;
    const u64 at = (u64)headerOffset + refs;
    if (refs == 0 || !w.Claim(at, (u64)c.noofReferences * 2, "cell references past the file")) {
      return w.Fail("cell references past the file");
    }
    unsigned short* list = (unsigned short*)(w.base + at);
    for (int j = 0; j < c.noofReferences; j++) {
      list[j] = bkBigEndian16(list[j]);
      if ((((u32)c.indexBase + list[j]) & 0xFFFFu) >= m->noofTris) return w.Fail("a cell reference past the triangles");
    }
    c.references = list;
  }
  m->cells = cells;
  return true;
}

bool CheckTree(Walker& w, _TBCollisionMesh* m) {
  const u32 offset = m->nodes.raw();
  m->nodes = nullptr;
  m->pad[0] = 0;
  if (offset == 0) {
    if (m->noofTris) return w.Fail("a box tree without nodes");
    return true;
  }
  if (offset & 3 || offset >= w.size) return w.Fail("a box-tree node array past the file");
  _TBCollisionMeshNode* nodes = (_TBCollisionMeshNode*)(w.base + offset);
  const u32 noofSlots = (w.size - offset) / sizeof(_TBCollisionMeshNode);
  // Depth-first from the root (node 1) with an explicit stack; each node may be reached once only.
  unsigned short stack[kMaxTreeDepth + 1];
  unsigned char depths[kMaxTreeDepth + 1];
  int top = 0, deepest = 1;
  stack[0] = 1;
  depths[0] = 1;
  while (top >= 0) {
    const unsigned int i = stack[top];
    const int depth = depths[top];
    top--;
    if (i == 0 || i >= noofSlots) return w.Fail("a box-tree child outside the file");
    if (!w.Claim((u64)offset + (u64)i * sizeof(_TBCollisionMeshNode), sizeof(_TBCollisionMeshNode),
                 "a box-tree node past the file"))
      return w.Fail("a box-tree node reached twice");
    _TBCollisionMeshNode& n = nodes[i];
    n.left = bkBigEndian16(n.left);
    n.right = bkBigEndian16(n.right);
    if (depth > deepest) deepest = depth;
    const unsigned short child[2] = {n.left, n.right};
    const unsigned char leafBit[2] = {0x40, 0x80};
    for (int s = 0; s < 2; s++) {
      if (n.flags & leafBit[s]) {
        if (child[s] >= m->noofTris) return w.Fail("a box-tree leaf past the triangles");
        continue;
      }
      if (depth >= kMaxTreeDepth || top + 1 >= kMaxTreeDepth) return w.Fail("a box tree too deep");
      stack[++top] = child[s];
      depths[top] = (unsigned char)(depth + 1);
    }
  }
  m->nodes = nodes;
  m->pad[0] = deepest;  // the walks' stack never needs more
  return true;
}

/// Swaps one header and clears what only a run may set.
bool TakeHeader(Walker& w, u32 offset, bool top) {
  if (offset & 3) return w.Fail("a mesh header off its alignment");
  if (!w.Claim(offset, kHeaderSize, "a mesh header past the file")) return false;
  _TBCollisionMesh* m = (_TBCollisionMesh*)(w.base + offset);
  if (top)
    bkSwapResourceInfo(&m->resInfo);
  else
    memset(&m->resInfo, 0, sizeof(m->resInfo));
  bkSwapWords32((unsigned char*)m + sizeof(_TBResourceInfo), (kHeaderSize - sizeof(_TBResourceInfo)) / 4);
  m->flags &= BCOLLMESHFLAG_PLACED | BCOLLMESHFLAG_TURNED | BCOLLMESHFLAG_CONVEX;
  m->actorInstance = nullptr;
  m->refCount = 0;
  m->pad[0] = m->pad[1] = 0;
  memset(m->velocity, 0, sizeof(m->velocity));
  memset(m->angularVelocity, 0, sizeof(m->angularVelocity));
  return true;
}

bool bFixupCollisionNode(Walker& w, _TBCollisionMesh* m, u32 offset);
void Place(_TBCollisionMesh* m);

/// The bounds and cell sizes the walks divide by and compare with must be numbers.
bool CheckNumbers(Walker& w, const _TBCollisionMesh* m) {
  for (int k = 0; k < 3; k++) {
    if (!isfinite(m->min[k]) || !isfinite(m->max[k]) || m->min[k] > m->max[k]) return w.Fail("bad mesh bounds");
    if (!isfinite(m->cellSize[k]) || m->cellSize[k] < 0.0f) return w.Fail("a bad cell size");
  }
  return true;
}


/// Fixes up the ring of sibling headers starting at first, each with its own arrays and children,
/// depth first, checking every link and array against the file.
bool bFixupHierarchyNode(Walker& w, u32 first, u32 parent, int depth) {
  if (depth > kMaxHierarchyDepth) return w.Fail("a hierarchy too deep");
  u32 at = first, previous = first;
  const u32 limit = w.size / kHeaderSize;
  for (u32 count = 0;; count++) {
    if (count >= limit) return w.Fail("a sibling ring that does not close");
    if (!TakeHeader(w, at, false)) return w.Fail("a sibling ring that does not close");
    _TBCollisionMesh* m = (_TBCollisionMesh*)(w.base + at);
    if (m->type != BCOLLISIONMESHTYPE_CELLBASED && m->type != BCOLLISIONMESHTYPE_AABBTREE)
      return w.Fail("a child mesh of a bad type");
    if (!bFixupCollisionNode(w, m, at)) return false;
    const u32 next = m->next.raw(), children = m->children.raw();
    if (next == 0 || (next & 3) || (u64)next + kHeaderSize > w.size) return w.Fail("a sibling ring that does not close");
    // The links come from the walk, so the ring is consistent whatever the file's prev fields say.
    m->parent = parent ? (_TBCollisionMesh*)(w.base + parent) : nullptr;
    m->next = (_TBCollisionMesh*)(w.base + next);
    m->prev = (_TBCollisionMesh*)(w.base + (at == first ? first : previous));
    m->children = nullptr;
    Place(m);
    if (children) {
      if (!bFixupHierarchyNode(w, children, at, depth + 1)) return false;
      m->children = (_TBCollisionMesh*)(w.base + children);
    }
    previous = at;
    if (next == first) break;
    at = next;
  }
  _TBCollisionMesh* head = (_TBCollisionMesh*)(w.base + first);
  head->prev = (_TBCollisionMesh*)(w.base + at);
  return true;
}

/// Fixes up one grid or tree header: its arrays swapped, checked against their counts and turned into
/// addresses, and its cells or tree.
bool bFixupCollisionNode(Walker& w, _TBCollisionMesh* m, u32 offset) {
  if (!CheckNumbers(w, m)) return false;
  unsigned char *v, *n, *t;
  if (!CheckArray(w, m->vertices.raw(), m->noofVertices, 12, "a vertex array past the file", &v) ||
      !CheckArray(w, m->normals.raw(), m->noofNormals, 12, "a normal array past the file", &n) ||
      !CheckArray(w, m->tris.raw(), m->noofTris, 16, "a triangle array past the file", &t))
    return false;
  if (v) bkSwapWords32(v, m->noofVertices * 3);
  if (n) bkSwapWords32(n, m->noofNormals * 3);
  _TBCollisionMeshTri* tris = (_TBCollisionMeshTri*)t;
  for (u32 i = 0; i < m->noofTris; i++) {
    _TBCollisionMeshTri& tri = tris[i];
    for (unsigned short& x : tri.vertexIndex) {
      x = bkBigEndian16(x);
      if (x >= m->noofVertices) return w.Fail("a vertex index past the vertices");
    }
    tri.normalIndex = bkBigEndian16(tri.normalIndex);
    if (tri.normalIndex >= m->noofNormals) return w.Fail("a normal index past the normals");
    tri.faceId = (int)bkBigEndian32((u32)tri.faceId);
  }
  m->vertices = (_TBCollisionMeshVertex*)v;
  m->normals = (_TBCollisionMeshNormal*)n;
  m->tris = tris;
  if (m->type == BCOLLISIONMESHTYPE_CELLBASED) return CheckCells(w, m, offset);
  return CheckTree(w, m);
}

/// Matrices follow the stored placement, whatever the file holds in them.
void Place(_TBCollisionMesh* m) {
  TBVector pos;
  TBQuaternion q;
  memcpy(pos, m->position, sizeof(pos));
  memcpy(q, m->orientation, sizeof(q));
  memcpy(m->nodeToWorld, bIdentityMatrix, sizeof(TBMatrix));
  bcCollisionMeshSetPosition(m, pos);
  bcCollisionMeshSetOrientation(m, q);
}

bool CheckMesh(Walker& w) {
  if (!TakeHeader(w, 0, true)) return false;
  _TBCollisionMesh* m = (_TBCollisionMesh*)w.base;
  switch (m->type) {
    case BCOLLISIONMESHTYPE_CELLBASED:
    case BCOLLISIONMESHTYPE_AABBTREE:
      if (m->next.raw() || m->prev.raw() || m->parent.raw() || m->children.raw())
        return w.Fail("a plain mesh with hierarchy links");
      if (!bFixupCollisionNode(w, m, 0)) return false;
      Place(m);
      return true;
    case BCOLLISIONMESHTYPE_HIERARCHICAL: {
      if (m->noofVertices || m->noofNormals || m->noofTris) return w.Fail("a hierarchy with triangles of its own");
      m->vertices = nullptr, m->normals = nullptr, m->tris = nullptr;
      m->next = nullptr, m->prev = nullptr, m->parent = nullptr, m->children = nullptr;
      const u32 root = m->root.raw();
      m->root = nullptr;
      Place(m);
      if (root) {
        if (!bFixupHierarchyNode(w, root, 0, 1)) return false;
        m->root = (_TBCollisionMesh*)(w.base + root);
      }
      return true;
    }
    default:
      return w.Fail("a bad mesh type");
  }
}

void* MeshFixup(unsigned char* image, int size, void*);
// What the record of fixed images names a mesh by: the loader's fix-up function.
const void* const kMeshKind = (const void*)(uintptr_t)&MeshFixup;

}  // namespace

_TBCollisionMesh* bFixupCollisionMesh(unsigned char* image, int size) {
  if (!image || size < (int)kHeaderSize || ((uintptr_t)image & 3)) {
    bkPrintf("Collision mesh refused: %d bytes cannot hold a mesh\n", size);
    return nullptr;
  }
  // A mesh this run checked and fixed up before (an in-memory package whose resources are made again)
  // is in host order with addresses in it: only the engine's record of fixed images can say so.
  if (bkImageFixedUpKind(image, (unsigned int)size) == kMeshKind) {
    // Its working copies went with the mesh when it was deleted: made again if so.
    _TBCollisionMesh* mesh = (_TBCollisionMesh*)image;
    if (mesh->type == BCOLLISIONMESHTYPE_HIERARCHICAL || !bcol::MeshCacheFind(mesh)) bcol::MeshCacheMake(mesh);
    return mesh;
  }
  if (bkImageFixedUp(image, (unsigned int)size)) {
    bkPrintf("Collision mesh refused: its image was made as another kind of resource already\n");
    return nullptr;
  }
  const unsigned int claimBytes = ((unsigned int)size / 2 + 8) / 8;
  unsigned char* claims = (unsigned char*)bkHeapCalloc(claimBytes, 0, "File", 0, 0x2009);
  if (!claims) {
    bkPrintf("Collision mesh refused: no memory to check it\n");
    return nullptr;
  }
  Walker w = {image, (u32)size, claims, nullptr};
  const bool ok = CheckMesh(w);
  bkHeapFree(claims);
  if (!ok) {
    bkPrintf("Collision mesh refused: %s\n", w.problem ? w.problem : "malformed");
    return nullptr;
  }
  // Remembered until the mesh is deleted (a block of its own) or its package closes.
  if (!bkNoteImageFixedUp(image, (unsigned int)size, kMeshKind)) {
    bkPrintf("Collision mesh refused: no room to record it as fixed up\n");
    return nullptr;
  }
  bcol::MeshCacheMake((_TBCollisionMesh*)image);
  return (_TBCollisionMesh*)image;
}

namespace {
void* MeshFixup(unsigned char* image, int size, void*) { return bFixupCollisionMesh(image, size); }
}  // namespace

_TBCollisionMesh* bLoadCollisionMeshByCRC(_TBPackageIndex* index, unsigned int crc) {
  // An image inside an in-memory package stays in the record while the package is open (closing it
  // forgets the images inside it); a block read from the disc is new at every load.
  return (_TBCollisionMesh*)bkLoadFixedUpFile(index, crc, MeshFixup, nullptr);
}

void bDeleteCollisionMesh(_TBCollisionMesh* handle) {
  if (!handle) return;
  // The working copies go with the mesh, also when its image stays in its package.
  bcol::MeshCacheFree(handle);
  if (handle->resInfo.packageId.loaded) return;
  bkForgetFixedUpImages(handle, 1);
  bkHeapFree(handle);
}
