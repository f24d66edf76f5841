// "CMES" collision meshes (grids, box trees, hierarchies) made twice from an in-memory package,
// every triangle read and the triangles within a box gathered, through the hierarchy's rings too.
#define QF_FUZZ_KERNEL
#include "bCollision/collMesh.h"
#include "collMeshWriter.h"
#include "fuzzSupport.h"

namespace {

using qftools::CollMeshLayout;
using qftools::CollMeshNode;
using qftools::CollMeshOptions;
using qftools::CollMeshTriangle;

// A strip of n unit squares along x, two triangles each.
std::vector<CollMeshTriangle> Strip(int n, float y = 0) {
  std::vector<CollMeshTriangle> tris;
  for (int i = 0; i < n; i++) {
    const float x = (float)i;
    CollMeshTriangle a, b;
    // Both triangles start at (x, 0) and share the diagonal to (x + 1, 1) in x and z, wound the
    // same way.
    const float va[3][3] = {{x, y, 0}, {x, y, 1}, {x + 1, y, 1}};
    const float vb[3][3] = {{x, y, 0}, {x + 1, y, 1}, {x + 1, y, 0}};
    memcpy(a.v, va, sizeof va);
    memcpy(b.v, vb, sizeof vb);
    // Ids run on without gaps: square 2 has faces 4 and 5. Only the first triangle of each square
    // is given flags.
    a.faceId = 2 * i, b.faceId = 2 * i + 1;
    a.flags = 0x10;
    tris.push_back(a);
    tris.push_back(b);
  }
  return tris;
}

// Declared early because UseRing and UseMesh call each other.
void UseMesh(_TBCollisionMesh* m, int depth);

// A ring of sibling meshes, from first round to first again.
void UseRing(_TBCollisionMesh* first, int depth) {
  // Stops at a null link, on returning to first, or after 64 meshes, since damaged links may form
  // a loop that never meets first again.
  int count = 0;
  for (_TBCollisionMesh* c = first; c && count < 64; ++count) {
    UseMesh(c, depth);
    c = c->next;
    if (c == first) break;
  }
}

void UseMesh(_TBCollisionMesh* m, int depth) {
  // Each nested ring adds one to depth, so links leading back to an ancestor end here instead of
  // using up the stack.
  if (!m || depth > 40) return;
  _TBCollisionAABox box;
  bcMeshGetStaticBounds(m, &box);
  // A hierarchy is only a way to its members: its root ring is walked, and no triangles are asked
  // of it directly.
  if (m->type == BCOLLISIONMESHTYPE_HIERARCHICAL) {
    UseRing(m->root, depth + 1);
    return;
  }
  _TBCollisionTriangle t;
  int face = 0, flags = 0;
  for (unsigned int i = 0; i < m->noofTris && i < 64; ++i)
    if (bcCollisionMeshTriangleGetInfo(m, i, &t, &face, &flags, EBCOLLISIONSPACEREF_WORLD)) qffuzz::Touch((size_t)face);
  _TBCollisionTriangle out[16];
  int index[16];
  _TBCollisionAABox boxes[16];
  const _TBCollisionAABox everything = {{-1e6f, -1e6f, -1e6f, 1}, {1e6f, 1e6f, 1e6f, 1}};
  qffuzz::Touch((size_t)bcCollisionMeshTrianglesWithinAABox(m, &everything, out, 16, index, boxes, 0));
  // The second query uses the mesh's own bounds, with no box output and the last argument 1, so
  // both forms of the call run.
  qffuzz::Touch((size_t)bcCollisionMeshTrianglesWithinAABox(m, &box, out, 16, index, nullptr, 1));
  UseRing(m->children, depth + 1);
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  CollMeshOptions tree;
  CollMeshOptions grid;
  grid.layout = CollMeshLayout::CellGrid;
  grid.position[1] = 2;
  seeds.Add("tree", qftools::BuildCollisionMesh(Strip(5), tree));
  seeds.Add("grid", qftools::BuildCollisionMesh(Strip(4), grid));
  CollMeshNode a, b, c;
  a.tris = Strip(2);
  b.tris = Strip(3, 1);
  b.options = grid;
  c.tris = Strip(1, 2);
  // Children are held by value, so c must be filled before this line copies it.
  a.children = {c};
  CollMeshOptions top;
  // The squares of the two values add up to 1, as a unit quaternion needs.
  top.orientation[1] = 0.7071068f, top.orientation[3] = 0.7071068f;
  seeds.Add("hierarchy", qftools::BuildCollisionMeshHierarchy({a, b}, top));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_COLLISIONMESH, "CMES", data, size,
                            [](_TBResourceInfo* r) { UseMesh((_TBCollisionMesh*)r, 0); });
}
