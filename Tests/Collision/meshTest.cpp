// Collision meshes: the writer's images load and answer per triangle, placement and its matrices,
// instances, loading through packages and the resource registry, and a table of malformed meshes.
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collMesh.h"
#include "bCollision/collision.h"
#include "bKernel/package.h"
#include "bMaths/maths.h"
#include "collMeshWriter.h"

namespace {

using discfix::Get32;
using discfix::HeapCopy;
using discfix::Set32;
using qftools::CollMeshLayout;
using qftools::CollMeshOptions;
using qftools::CollMeshTriangle;
namespace cmes = qftools::cmes;

// Carries no normal of its own, so the order of the corners is what tells the writer which way the
// triangle faces. The face id and flags are there to be read back after loading.
CollMeshTriangle Tri(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                     int face = 0, uint8_t flags = 0) {
  CollMeshTriangle t;
  const float v[3][3] = {{ax, ay, az}, {bx, by, bz}, {cx, cy, cz}};
  memcpy(t.v, v, sizeof(v));
  t.faceId = face;
  t.flags = flags;
  return t;
}

/// A strip of n unit squares along x (two triangles each, sharing vertices), facing +Y.
std::vector<CollMeshTriangle> Strip(int n) {
  // Triangle j of a strip has face id 10 + j and the strip has 2n triangles over 2(n + 1) distinct
  // vertices. The tests below count on this numbering: with n = 5, triangle 9 has face id 19.
  std::vector<CollMeshTriangle> tris;
  for (int i = 0; i < n; i++) {
    const float x = (float)i;
    // The corner order makes (v1 - v0) x (v2 - v0) point up: (0, 0, 1) x (1, 0, 1) = (0, 1, 0).
    // Only this first half of a square carries a flag, so flags read from the wrong triangle show
    // up.
    tris.push_back(Tri(x, 0, 0, x, 0, 1, x + 1, 0, 1, 10 + 2 * i, 0x10));
    tris.push_back(Tri(x, 0, 0, x + 1, 0, 1, x + 1, 0, 0, 11 + 2 * i));
  }
  return tris;
}

std::vector<uint8_t> Mesh(CollMeshLayout layout, int n = 4) {
  CollMeshOptions o;
  o.layout = layout;
  std::string error;
  std::vector<uint8_t> image = qftools::BuildCollisionMesh(Strip(n), o, &error);
  // An ASSERT cannot be used in a function that returns a value, so after a failure the empty
  // image still goes back to the caller.
  EXPECT_FALSE(image.empty()) << error;
  return image;
}

class Meshes : public discfix::DiscTest {
 protected:
  // Gives the loader its own heap copy, because loading turns the block itself into the mesh.
  // Returns null when the image is refused; otherwise the test must hand the mesh to
  // bDeleteCollisionMesh.
  _TBCollisionMesh* Load(const std::vector<uint8_t>& image) {
    _TBCollisionMesh* m = bFixupCollisionMesh(HeapCopy(image), (int)image.size());
    // No package takes part in this load, so the id is zeroed by hand before the mesh is used or
    // deleted.
    if (m) m->resInfo.packageId.word = 0;
    return m;
  }
};

TEST_F(Meshes, WrittenMeshesLoadAndAnswerPerTriangle) {
  for (CollMeshLayout layout : {CollMeshLayout::BoxTree, CollMeshLayout::CellGrid}) {
    _TBCollisionMesh* m = Load(Mesh(layout));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, layout == CollMeshLayout::BoxTree ? 1u : 0u);
    EXPECT_EQ(m->noofTris, 8u);
    // Five x positions (0 to 4) times two z positions. Stored unshared, the 8 triangles would need
    // 24.
    EXPECT_EQ(m->noofVertices, 10u);  // shared along the strip
    EXPECT_EQ(m->noofNormals, 1u);
    // Neither moved nor turned, which is why the world-space query below can be compared exactly
    // with the source corners.
    EXPECT_EQ(m->flags & 3u, 0u);
    const std::vector<CollMeshTriangle> src = Strip(4);
    for (unsigned int i = 0; i < m->noofTris; i++) {
      _TBCollisionTriangle t;
      // Starting at -1 shows whether the call wrote the values: 0 is a legitimate flags result for
      // the second half of each square.
      int face = -1, flags = -1;
      ASSERT_EQ(bcCollisionMeshTriangleGetInfo(m, i, &t, &face, &flags, EBCOLLISIONSPACEREF_WORLD), 1);
      EXPECT_EQ(face, src[i].faceId);
      // The flags byte comes back in the top byte of the word, so 0x10 reads as 0x10000000.
      // Shifting as unsigned keeps a byte of 0x80 or more from overflowing a signed int.
      EXPECT_EQ(flags, (int)((unsigned)src[i].flags << 24));
      for (int v = 0; v < 3; v++) {
        for (int k = 0; k < 3; k++) EXPECT_EQ(t.verts[v][k], src[i].v[v][k]);
        EXPECT_EQ(t.verts[v][3], 1.0f);
      }
      EXPECT_EQ(t.normal[1], 1.0f);
      EXPECT_EQ(t.normal[3], 1.0f);
    }
    // The count itself is the first index out of range. The next call passes the same null outputs
    // with a valid index and succeeds, so the 0 here comes from the index and not from the nulls.
    EXPECT_EQ(bcCollisionMeshTriangleGetInfo(m, m->noofTris, nullptr, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL), 0);
    EXPECT_EQ(bcCollisionMeshTriangleGetInfo(m, 0, nullptr, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
    _TBCollisionAABox box;
    bcMeshGetStaticBounds(m, &box);
    EXPECT_EQ(box.min[0], 0.0f);
    EXPECT_EQ(box.max[0], 4.0f);
    EXPECT_EQ(box.max[2], 1.0f);
    // The same image again is recognised as this run's, not fixed up twice.
    EXPECT_EQ(bFixupCollisionMesh((unsigned char*)m, (int)Mesh(layout).size()), m);
    bDeleteCollisionMesh(m);
  }
}

TEST_F(Meshes, BoxTreeChildrenHoldTheirTriangles) {
  _TBCollisionMesh* m = Load(Mesh(CollMeshLayout::BoxTree, 9));
  ASSERT_NE(m, nullptr);
  // Decode every node's child boxes from the root's and check each leaf's triangle lies in its box.
  struct Item {
    int node;
    _TBCollisionAABox box;
  };
  // The walk starts at node 1, the root. Nodes store their children's boxes only relative to their
  // own, so each stack entry has to carry the decoded box along with the node number.
  std::vector<Item> stack = {{1, {{m->min[0], m->min[1], m->min[2], 1}, {m->max[0], m->max[1], m->max[2], 1}}}};
  int leaves = 0;
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const _TBCollisionMeshNode& n = m->nodes.get()[it.node];
    // Both children start as the parent's whole box. Each node byte then moves a face of one
    // child, and the other child keeps the parent's face.
    _TBCollisionAABox child[2] = {it.box, it.box};
    const unsigned char minBit[3] = {0x01, 0x04, 0x10}, maxBit[3] = {0x02, 0x08, 0x20};
    for (int k = 0; k < 3; k++) {
      const float e = it.box.max[k] - it.box.min[k];
      // The byte is a fraction of the parent's extent in 255ths. Along x the root spans 0 to 9, so
      // a byte of 51 moves a face by 51 * 9 / 255 = 1.8: with the bit set the left child starts at
      // 1.8 and the right at 0, with it clear the other way round.
      child[(n.flags & minBit[k]) ? 0 : 1].min[k] = it.box.min[k] + (float)n.extentMin[k] * e / 255.0f;
      child[(n.flags & maxBit[k]) ? 0 : 1].max[k] = it.box.max[k] - (float)n.extentMax[k] * e / 255.0f;
    }
    const unsigned short link[2] = {n.left, n.right};
    for (int s = 0; s < 2; s++) {
      // 0x40 marks the left link and 0x80 the right link as a leaf. The same 16-bit link is then a
      // triangle index instead of a node number.
      if (n.flags & (s == 0 ? 0x40 : 0x80)) {
        _TBCollisionTriangle t;
        ASSERT_EQ(bcCollisionMeshTriangleGetInfo(m, link[s], &t, nullptr, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
        for (int v = 0; v < 3; v++)
          for (int k = 0; k < 3; k++) {
            // Compared without tolerance: a child box that rounding left even slightly smaller
            // than its triangle would make a walk miss contacts, so the bytes have to err
            // outwards.
            EXPECT_GE(t.verts[v][k], child[s].min[k]);
            EXPECT_LE(t.verts[v][k], child[s].max[k]);
          }
        leaves++;
      } else {
        EXPECT_GT(link[s], it.node) << "children come after their parents";
        stack.push_back({link[s], child[s]});
      }
    }
  }
  // Nine squares of two triangles. The box checks alone would not notice a leaf that the tree had
  // lost.
  EXPECT_EQ(leaves, 18);
  // A two-way tree with 18 leaves has 17 nodes, and four full levels hold only 15, so the deepest
  // node lies at least four links below the root.
  EXPECT_GE(m->pad[0], 4);  // the depth found at load
  bDeleteCollisionMesh(m);
}

TEST_F(Meshes, PlacementKeepsFlagsAndMatricesInStep) {
  _TBCollisionMesh* m = Load(Mesh(CollMeshLayout::BoxTree));
  ASSERT_NE(m, nullptr);
  const float origin[4] = {0, 0, 0, 1}, x1[4] = {1, 0, 0, 1};
  bcCollisionMeshSetPosition(m, origin);
  bcCollisionMeshSetOrientation(m, bIdentityQuaternion);
  // Setting a position or a turn does not by itself mark the mesh: the origin and the identity
  // leave both bits clear.
  EXPECT_EQ(m->flags & 3u, 0u);
  // Compared byte by byte, so even a -0 in place of a 0 in the matrix would fail.
  EXPECT_EQ(memcmp(m->invNodeToWorld, bIdentityMatrix, sizeof(TBMatrix)), 0);
  bcCollisionMeshSetPosition(m, x1);
  // Bit 0 stands for a position away from the origin and bit 1 for a turn, so the value becomes 3
  // once the mesh has both.
  EXPECT_EQ(m->flags & 3u, 1u);
  EXPECT_FLOAT_EQ(m->invNodeToWorld[3][0], -1.0f);
  // a turn that differs from the identity only by rounding still counts as a turn
  const float almost[4] = {0, 0, 0, 0.99999994f};
  bcCollisionMeshSetOrientation(m, almost);
  EXPECT_EQ(m->flags & 3u, 3u);
  // placed and turned: world triangles move with it
  TBQuaternion q;
  bmVanillaQuatYRotation(q, 3.1415927f);
  bcCollisionMeshSetOrientation(m, q);
  _TBCollisionTriangle t;
  ASSERT_EQ(bcCollisionMeshTriangleGetInfo(m, 7, &t, nullptr, nullptr, EBCOLLISIONSPACEREF_WORLD), 1);
  // The turn comes before the move: x = 4 goes to -4 and then to -3. Moving first would give -(4 +
  // 1) = -5. The tolerance covers the rounded value of pi.
  EXPECT_NEAR(t.verts[1][0], 1.0f - 4.0f, 1e-5f);  // (4, 0, 1) half-turned about Y and moved by 1
  EXPECT_NEAR(t.verts[1][2], -1.0f, 1e-5f);
  EXPECT_NEAR(t.normal[1], 1.0f, 1e-5f);
  bDeleteCollisionMesh(m);
}

TEST_F(Meshes, InstancesCountThemselvesAndCallerStorageIsOnlyMarked) {
  _TBCollisionMesh* m = Load(Mesh(CollMeshLayout::CellGrid));
  ASSERT_NE(m, nullptr);
  const float at[4] = {0, 5, 0, 1};
  _TBCollisionMeshInstance* a = bcCollisionMeshInstanceCreate(nullptr, m, at, nullptr);
  _TBCollisionMeshInstance* b = bcCollisionMeshInstanceCreate(nullptr, m, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  // The count covers instances only; the loaded mesh does not count itself, so it is back at 0
  // when the last instance is gone.
  EXPECT_EQ(m->refCount, 2);
  EXPECT_EQ(a->header.flags & (BCOLLMESHFLAG_INSTANCE | BCOLLMESHFLAG_PLACED),
            (unsigned)(BCOLLMESHFLAG_INSTANCE | BCOLLMESHFLAG_PLACED));
  EXPECT_EQ(m->flags & BCOLLMESHFLAG_PLACED, 0u);  // the loaded mesh stays where it was
  EXPECT_EQ(a->mesh, m);
  // Because instances point into the mesh's arrays, the mesh has to outlive them; that is why it
  // is deleted last below.
  EXPECT_EQ(a->header.tris.get(), m->tris.get());  // the arrays are shared
  bcCollisionMeshInstanceDelete(b);
  EXPECT_EQ(m->refCount, 1);
  static _TBCollisionMeshInstance storage;  // caller storage below 4 GB
  _TBCollisionMeshInstance* c = bcCollisionMeshInstanceCreate(&storage, m, nullptr, nullptr);
  EXPECT_EQ(c, &storage);
  EXPECT_EQ(m->refCount, 2);
  EXPECT_NE(storage.header.flags & BCOLLMESHFLAG_CALLERSTORAGE, 0u);
  bcCollisionMeshInstanceDelete(c);
  // The storage belongs to the caller and is not freed by the delete, so reading its flags
  // afterwards is valid.
  EXPECT_NE(storage.header.flags & BCOLLMESHFLAG_DELETED, 0u);
  bcCollisionMeshInstanceDelete(c);  // a second delete is not counted again
  EXPECT_EQ(m->refCount, 1);
  bcCollisionMeshInstanceDelete(a);
  EXPECT_EQ(m->refCount, 0);
  bDeleteCollisionMesh(m);
}

TEST_F(Meshes, HierarchiesLoadWithTheirRings) {
  qftools::CollMeshNode leaf;
  leaf.tris = Strip(1);
  qftools::CollMeshNode withChildren;
  withChildren.tris = Strip(2);
  withChildren.options.layout = CollMeshLayout::CellGrid;
  // The children are copies of leaf, with a layout different from their parent's, so one image
  // holds both kinds of mesh.
  withChildren.children = {leaf, leaf};
  std::string error;
  std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({withChildren, leaf, leaf}, {}, &error);
  ASSERT_FALSE(image.empty()) << error;
  _TBCollisionMesh* m = Load(image);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, 2u);
  _TBCollisionMesh* first = m->root;
  ASSERT_NE(first, nullptr);
  int ring = 0;
  // Siblings form a closed ring without a null at its end, so the walk stops on coming back to the
  // first. The limit of 10 ends it if the ring does not close.
  _TBCollisionMesh* h = first;
  do {
    ring++;
    EXPECT_EQ(h->next->prev.get(), h);
    EXPECT_EQ(h->parent.get(), nullptr);
    h = h->next;
  } while (h != first && ring < 10);
  EXPECT_EQ(ring, 3);
  ASSERT_NE(first->children.get(), nullptr);
  EXPECT_EQ(first->children->parent.get(), first);
  // With two children, two steps along the ring lead back to the first.
  EXPECT_EQ(first->children->next->next.get(), first->children.get());
  // The two-square strip reaches x = 2 and the single squares only x = 1.
  EXPECT_EQ(m->max[0], 2.0f);  // the top header bounds every child
  bDeleteCollisionMesh(m);
}

TEST_F(Meshes, TheSampleDiscsMeshLoadsThroughItsPackage) {
  // The package as the disc builder made it.
  std::vector<uint8_t> pkg;
  ASSERT_TRUE(qftools::ReadFileBytes(std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp", &pkg));
  Put("sample.gcp", pkg);
  _TBPackageIndex* p = bkOpenPackage("sample");
  ASSERT_NE(p, nullptr);
  // The registry loads the package's collision meshes (its other kinds have their own tests).
  ASSERT_GE(bLoadPackageResources(p, 1u << EBRESTYPE_COLLISIONMESH, 0, 0), 1);
  _TBCollisionMesh* m =
      (_TBCollisionMesh*)bkFindResourceByCRC(EBRESTYPE_COLLISIONMESH, bkStringCRC("ground", 0), p->id, 0, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, 1u);
  EXPECT_EQ(m->noofTris, 8u);
  int face = 0;
  EXPECT_EQ(bcCollisionMeshTriangleGetInfo(m, 2, nullptr, &face, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
  EXPECT_EQ(face, 2);  // the ramp
  EXPECT_EQ(m->max[1], 2.0f);
  bkClosePackage(p);
}

TEST_F(Meshes, AMeshOfAnInMemoryPackageIsMadeAgainFromItsImageAndAsNoOtherKind) {
  // The package's resources deleted and made again: the mesh's image is in host order with addresses
  // in it, and only the engine's record says so (deleting the mesh used to forget it, and the second
  // load swapped it back). Other loaders refuse the image.
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"mesh", Mesh(CollMeshLayout::CellGrid, 5), {qftools::Tag("CMES")}}});
  _TBPackageIndex* p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  const unsigned int crc = bkStringCRC("mesh", 0);
  // Taken after the package is loaded and before its mesh is, so that the mesh's own record is the
  // only difference expected at the end.
  const unsigned int recorded = bkNoofFixedUpImages();  // the package's own image
  _TBCollisionMesh* first = nullptr;
  for (int round = 0; round < 2; ++round) {
    const std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_COLLISIONMESH, 0, 0), 1); });
    _TBCollisionMesh* m = (_TBCollisionMesh*)bkFindResourceByCRC(EBRESTYPE_COLLISIONMESH, crc, p->id, 0, 1);
    ASSERT_NE(m, nullptr) << round << ": " << log;
    if (!first) first = m;
    // The mesh is made in place inside the package's block, so the second round has to find it at
    // the same address.
    EXPECT_EQ(m, first);
    EXPECT_EQ(m->noofTris, 10u);
    int face = -1;
    EXPECT_EQ(bcCollisionMeshTriangleGetInfo(m, 9, nullptr, &face, nullptr, EBCOLLISIONSPACEREF_LOCAL), 1);
    EXPECT_EQ(face, 19);
    ASSERT_NE(m->cells.get(), nullptr);
    for (EBResourceType other : {EBRESTYPE_ACTOR, EBRESTYPE_TEXTURE, EBRESTYPE_STRINGTABLE}) {
      // Asks for the mesh's own name as a different kind. The null result alone could also mean
      // that nothing was found, so the log text is checked as well.
      const std::string refusal = LogOf([&] { EXPECT_EQ(bLoadResourceByCRC(p, crc, other, 0), nullptr) << other; });
      EXPECT_NE(refusal.find("another kind"), std::string::npos) << other << ": " << refusal;
    }
    // Deletes the resources but leaves the package open, which is what lets the second round make
    // them again from the same bytes.
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  // One more and not two: the second load found the existing record instead of adding another.
  EXPECT_EQ(bkNoofFixedUpImages(), recorded + 1);
  bkClosePackage(p);
  EXPECT_EQ(bkNoofFixedUpImages(), 0u) << "closing the package forgets the images inside it";
}

// --- malformed meshes ---

struct Malformed {
  // Also used to choose the image and to name the test: a name starting with "hierarchy" gets the
  // Hierarchy() image and its layout is ignored.
  const char* name;
  // Works on the image in file form, before loading, so it edits offsets and big-endian values
  // rather than pointers.
  std::function<void(std::vector<uint8_t>&)> mutate;
  CollMeshLayout layout;
};

// The smallest image that gives the hierarchy cases something to break: a ring of two meshes at
// the top, the first with one child.
std::vector<uint8_t> Hierarchy() {
  qftools::CollMeshNode leaf;
  leaf.tris = Strip(1);
  qftools::CollMeshNode parent = leaf;
  parent.children = {leaf};
  return qftools::BuildCollisionMeshHierarchy({parent, leaf}, {});
}

// The kCells word is the offset of whatever the type calls for: the nodes of a tree, the cells of
// a grid, or the first child header of a hierarchy.
size_t Node(const std::vector<uint8_t>& m, int i) { return Get32(m, cmes::kCells) + cmes::kNodeBytes * (size_t)i; }
size_t Cell(const std::vector<uint8_t>& m, int i) { return Get32(m, cmes::kCells) + cmes::kCellBytes * (size_t)i; }
/// The first cell that holds references.
size_t FullCell(const std::vector<uint8_t>& m) {
  // Has no upper limit, so it may only be given a grid image in which at least one cell holds
  // references.
  for (int i = 0;; i++)
    if (Get32(m, Cell(m, i) + cmes::kCellNoofReferences)) return Cell(m, i);
}
void Set16(std::vector<uint8_t>& m, size_t at, uint16_t v) {
  // High byte first, as in the file: 0xFFF0 is stored as FF, F0.
  m[at] = (uint8_t)(v >> 8);
  m[at + 1] = (uint8_t)v;
}

const CollMeshLayout kTree = CollMeshLayout::BoxTree, kGrid = CollMeshLayout::CellGrid;
const Malformed kMalformed[] = {
    {"truncated header", [](std::vector<uint8_t>& m) { m.resize(400); }, kTree},
    {"truncated arrays", [](std::vector<uint8_t>& m) { m.resize(cmes::kHeaderSize + 40); }, kTree},
    {"vertices past the file", [](std::vector<uint8_t>& m) { Set32(m, cmes::kVertices, (uint32_t)m.size() - 8); }, kTree},
    {"vertex count past the file", [](std::vector<uint8_t>& m) { Set32(m, cmes::kNoofVertices, 0x10000000); }, kTree},
    {"vertices without an offset", [](std::vector<uint8_t>& m) { Set32(m, cmes::kVertices, 0); }, kTree},
    {"misaligned normals", [](std::vector<uint8_t>& m) { Set32(m, cmes::kNormals, Get32(m, cmes::kNormals) + 2); }, kTree},
    {"triangles over the header", [](std::vector<uint8_t>& m) { Set32(m, cmes::kTris, 200); }, kTree},
    {"vertex index at its count",
     [](std::vector<uint8_t>& m) { Set16(m, Get32(m, cmes::kTris) + 2, (uint16_t)Get32(m, cmes::kNoofVertices)); }, kTree},
    {"normal index at its count", [](std::vector<uint8_t>& m) { Set16(m, Get32(m, cmes::kTris) + 6, 1); }, kTree},
    {"triangle count past the file", [](std::vector<uint8_t>& m) { Set32(m, cmes::kNoofTris, 60000); }, kTree},
    {"bad type", [](std::vector<uint8_t>& m) { Set32(m, cmes::kType, 3); }, kTree},
    {"bounds not a number", [](std::vector<uint8_t>& m) { Set32(m, cmes::kMin, 0x7FC00000); }, kTree},
    {"bounds inside out", [](std::vector<uint8_t>& m) { Set32(m, cmes::kMin, 0x47000000); }, kTree},
    {"negative cell size", [](std::vector<uint8_t>& m) { Set32(m, cmes::kCellSize, 0xBF800000); }, kGrid},
    {"tree without nodes", [](std::vector<uint8_t>& m) { Set32(m, cmes::kCells, 0); }, kTree},
    {"tree child outside the file", [](std::vector<uint8_t>& m) {
       const size_t n = Node(m, 1);
       // Clearing 0x40 and 0x80 makes both links read as node numbers; otherwise the value written
       // next would be taken for a triangle index.
       m[n + cmes::kNodeFlags] &= 0x3F;  // both children nodes
       Set16(m, n + cmes::kNodeLeft, 0xFFF0);
     }, kTree},
    {"tree child node 0", [](std::vector<uint8_t>& m) {
       const size_t n = Node(m, 1);
       m[n + cmes::kNodeFlags] &= 0x3F;
       // Node 0 lies inside the array, so a range check alone would let this link through; the
       // tree's nodes start at 1.
       Set16(m, n + cmes::kNodeLeft, 0);
     }, kTree},
    {"tree cycle", [](std::vector<uint8_t>& m) {
       const size_t n = Node(m, 2);
       // Clears only the left leaf bit, 0x40, and leaves the right link as it was.
       m[n + cmes::kNodeFlags] &= 0xBF;  // the left child becomes a node: the root again
       Set16(m, n + cmes::kNodeLeft, 1);
     }, kTree},
    {"tree leaf past the triangles", [](std::vector<uint8_t>& m) {
       for (int i = 1;; i++) {
         const size_t n = Node(m, i);
         if (m[n + cmes::kNodeFlags] & 0x40) {
           // Valid indices end at the count less one: the image has 10 triangles, so 10 is the
           // first bad index.
           Set16(m, n + cmes::kNodeLeft, (uint16_t)Get32(m, cmes::kNoofTris));
           return;
         }
       }
     }, kTree},
    {"grid with cells but no cell array", [](std::vector<uint8_t>& m) { Set32(m, cmes::kCells, 0); }, kGrid},
    {"cell array past the file", [](std::vector<uint8_t>& m) { Set32(m, cmes::kCellRes, 4000); }, kGrid},
    {"cell references past the file",
     [](std::vector<uint8_t>& m) { Set32(m, FullCell(m) + cmes::kCellNoofReferences, 0x7FFFFFFF); }, kGrid},
    {"negative reference count",
     [](std::vector<uint8_t>& m) { Set32(m, FullCell(m) + cmes::kCellNoofReferences, 0xFFFFFFFF); }, kGrid},
    {"cell reference past the triangles after indexBase",
     [](std::vector<uint8_t>& m) { Set32(m, FullCell(m) + cmes::kCellIndexBase, 7); }, kGrid},
    {"two cells sharing references", [](std::vector<uint8_t>& m) {
       const size_t a = FullCell(m);
       for (size_t b = a + cmes::kCellBytes;; b += cmes::kCellBytes)
         if (Get32(m, b + cmes::kCellNoofReferences)) {
           // Both cells still point at references inside the file, so each looks right alone and
           // only comparing the two shows the overlap.
           Set32(m, b + cmes::kCellReferences, Get32(m, a + cmes::kCellReferences));
           return;
         }
     }, kGrid},
    {"hierarchy ring that does not close", [](std::vector<uint8_t>& m) {
       const size_t first = Get32(m, cmes::kCells), second = Get32(m, first + cmes::kNext);
       // A walk from the first mesh now circles on the second and never meets its starting point,
       // so waiting for the start to come round would not end.
       Set32(m, second + cmes::kNext, (uint32_t)second);  // the second points to itself
     }, kTree},
    {"hierarchy link past the file",
     [](std::vector<uint8_t>& m) { Set32(m, Get32(m, cmes::kCells) + cmes::kNext, (uint32_t)m.size()); }, kTree},
    {"hierarchy child in its own ring", [](std::vector<uint8_t>& m) {
       const size_t first = Get32(m, cmes::kCells);
       Set32(m, first + cmes::kChildren, (uint32_t)first);
     }, kTree},
    {"hierarchy child of a bad type",
     [](std::vector<uint8_t>& m) { Set32(m, Get32(m, cmes::kCells) + cmes::kType, 2); }, kTree},
};

// Meshes is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MalformedMeshes : public Meshes, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedMeshes, AreRefusedWithALogLine) {
  const Malformed& c = GetParam();
  const bool hierarchy = strncmp(c.name, "hierarchy", 9) == 0;
  std::vector<uint8_t> image = hierarchy ? Hierarchy() : Mesh(c.layout, 5);
  {
    // A control run on a copy: it shows that the later refusal comes from the mutation, and it
    // leaves the image in file form for mutate.
    _TBCollisionMesh* good = Load(image);
    ASSERT_NE(good, nullptr) << "the image loads before it is spoilt";
    bDeleteCollisionMesh(good);
  }
  c.mutate(image);
  // Read from a package on the disc: the refused block is freed by the loader.
  Put("t.gcp", qftools::BuildPackage("t", {{"mesh", image, {qftools::Tag("CMES")}}}));
  _TBPackageIndex* p = bkOpenPackage("t");
  ASSERT_NE(p, nullptr);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  // A count of 0 could have other causes; the log line ties it to the mesh being refused.
  EXPECT_NE(log.find("Collision mesh refused"), std::string::npos) << log;
  bkClosePackage(p);
  // And in place in an in-memory package.
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"mesh", image, {qftools::Tag("CMES")}}});
  // Here the mesh is part of the package's single block and not an allocation of its own, so the
  // refusal takes place inside memory that the package still uses.
  p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("Collision mesh refused"), std::string::npos) << log;
  bkClosePackage(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedMeshes, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                           // Test names may hold only letters, digits and underscores, so "tree
                           // child node 0" becomes "tree_child_node_0". Names in the table must
                           // stay distinct after this change.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum((unsigned char)ch)) ch = '_';
                           return n;
                         });

}  // namespace
