// Collision meshes: triangle soups with shared vertices and normals, 16-byte triangles with a face id
// and flag bits, and one of three layouts (a cell grid, a tree of boxes, a hierarchy of child meshes
// that follow the nodes of an animated actor). A mesh is the "CMES" resource, loaded whole and used in
// place: the file image is the structure, its offsets turned into pointers by the loader.
#pragma once
#include "bCollision/colPrims.h"
#include "bKernel/resource.h"

struct _TBActorInstance;
struct _TBActorNodeInstance;

enum EBCollisionMeshType {
  BCOLLISIONMESHTYPE_CELLBASED = 0,
  BCOLLISIONMESHTYPE_AABBTREE = 1,
  BCOLLISIONMESHTYPE_HIERARCHICAL = 2,
  BCOLLISIONMESHTYPES = 3,
};

// Mesh flags.
#define BCOLLMESHFLAG_PLACED 0x1         ///< position is not (0, 0, 0)
#define BCOLLMESHFLAG_TURNED 0x2         ///< orientation is not the identity
#define BCOLLMESHFLAG_CONVEX 0x4         ///< two convex meshes take the convex test
#define BCOLLMESHFLAG_INSTANCE 0x8       ///< this is a _TBCollisionMeshInstance
#define BCOLLMESHFLAG_DELETED 0x40000000u ///< an instance in caller storage that has been deleted
#define BCOLLMESHFLAG_CALLERSTORAGE 0x80000000u ///< the instance lives in caller storage

/// Box trees deeper than this are refused at load; the tree walks keep a stack of this many nodes.
#define BCOLLMESH_MAXTREEDEPTH 64

/// A vertex or a normal: three floats in the mesh's local space.
struct _TBCollisionMeshVertex {
  float x, y, z;
};
typedef _TBCollisionMeshVertex _TBCollisionMeshNormal;

/// A triangle: three vertex indices, a normal index, the face id reported in typeID and the flag byte
/// placed in the top byte of the test flags (0x10, 0x20, 0x40 switch off edges 0, 1, 2).
struct _TBCollisionMeshTri {
  unsigned short vertexIndex[3];
  unsigned short normalIndex;
  int faceId;
  unsigned char flags;
  unsigned char pad[3];
};

/// A grid cell: the triangle index of reference j is (low 16 bits of indexBase + reference j) mod 65536.
struct _TBCollisionMeshCell {
  int indexBase;
  int noofReferences;
  TBPtr32<unsigned short> references;  ///< an offset from the owning mesh's header in the file
  int pad1;
};

/// A box-tree node: byte-quantised insets of its two children's boxes within its own.
struct _TBCollisionMeshNode {
  unsigned char flags;
  unsigned char pad;
  unsigned char extentMin[3];
  unsigned char extentMax[3];
  unsigned short left;
  unsigned short right;
};

/// The mesh header, which is also the start of the file image.
struct _TBCollisionMesh {
  _TBResourceInfo resInfo;
  int cellRes[3];
  unsigned int flags;
  float cellSize[3];
  unsigned int type;  ///< EBCollisionMeshType
  float min[3];
  unsigned int crc;
  float max[3];
  union {
    TBPtr32<_TBActorInstance> actorInstance;
    TBPtr32<_TBActorNodeInstance> nodeInstance;
  };
  TBPtr32<_TBCollisionMeshVertex> vertices;
  TBPtr32<_TBCollisionMeshNormal> normals;
  TBPtr32<_TBCollisionMeshTri> tris;
  union {
    TBPtr32<_TBCollisionMeshCell> cells;
    TBPtr32<_TBCollisionMeshNode> nodes;
    TBPtr32<_TBCollisionMesh> root;
  };
  TBPtr32<_TBCollisionMesh> next;
  TBPtr32<_TBCollisionMesh> prev;
  TBPtr32<_TBCollisionMesh> parent;
  TBPtr32<_TBCollisionMesh> children;
  unsigned int noofVertices;
  unsigned int noofNormals;
  unsigned int noofTris;
  int refCount;
  TBVector position;
  TBQuaternion orientation;
  TBVector velocity;
  TBVector angularVelocity;
  TBMatrix lastNodeToWorld;
  TBMatrix nodeToWorld;
  TBMatrix invNodeToWorld;
  TBMatrix momentOfInertia;
  TBVector centreOfGravity;
  float volume;
  int dataSize;
  int pad[2];
};
static_assert(sizeof(_TBCollisionMeshVertex) == 12 && sizeof(_TBCollisionMeshTri) == 16 &&
                  sizeof(_TBCollisionMeshCell) == 16 && sizeof(_TBCollisionMeshNode) == 12,
              "the mesh arrays' records are 12, 16, 16 and 12 bytes");
static_assert(sizeof(_TBCollisionMesh) == bColSizeList[EBCOLLISION_MESH], "the mesh header is 496 bytes");

/// One entry of a box tree's quick-start list: a node (or a triangle) near the region of interest.
struct _TBCollMeshNodeInfo {
  union {
    TBPtr32<_TBCollisionMeshNode> node;
    unsigned short triIndex;
  };
  char depth;  ///< levels below the root
  char cpad[3];
  int flags;   ///< BCOLLNODEINFO_ flags
  int pad;
  TBVector min, max;  ///< the node's box, in world position when the mesh is placed away from the origin
};
#define BCOLLNODEINFO_FULL 0x1      ///< both children reach the box but the list had no room to split
#define BCOLLNODEINFO_TRIANGLE 0x2  ///< the entry is a triangle

/// Storage for one quick-start list.
struct _TBCollMeshQuickStartInfo {
  _TBCollMeshNodeInfo nodeInfo[4];
  _TBCollisionAABox limitBox;
  int noofNodeInfo;
};

/// A loaded mesh placed in the world for one user: the whole header copied (the arrays stay shared).
/// The fields after the header are the run's own, never part of a file, so they hold plain pointers: a
/// quick-start list lent to the instance may live on its user's stack.
struct _TBCollisionMeshInstance {
  _TBCollisionMesh header;
  _TBCollisionMesh* mesh;  ///< the loaded mesh
  _TBCollMeshNodeInfo* nodeInfo;
  int noofNodeInfo;
  _TBCollisionAABox* nodeInfoLimitBox;
};

/// The space a query answers in.
enum EBCollisionSpaceRefType {
  EBCOLLISIONSPACEREF_LOCAL = 0,
  EBCOLLISIONSPACEREF_WORLD = 1,
};

// --- Loading ---
/// The "CMES" load function: reads the file, checks every offset, count and index against the file and
/// its arrays, swaps it to host order and turns its offsets into pointers. NULL when the file is not in
/// the package, or (logged) when it is malformed.
_TBCollisionMesh* bLoadCollisionMeshByCRC(_TBPackageIndex* index, unsigned int crc);
/// Checks and fixes up a mesh image of size bytes in place (the loader's work on an image in memory):
/// the mesh, or NULL (logged) when it is refused. An image this run already fixed up is returned as is.
_TBCollisionMesh* bFixupCollisionMesh(unsigned char* image, int size);
/// The "CMES" delete function: frees the mesh unless it lives inside its package's data.
void bDeleteCollisionMesh(_TBCollisionMesh* handle);

// --- Placement ---
/// Stores the position (flag 0x1 when it is not the origin) and keeps the matrices in step.
void bcCollisionMeshSetPosition(_TBCollisionMesh* mesh, const float* pos);
/// Stores the orientation (flag 0x2 unless it is exactly the identity) and keeps the matrices in step.
void bcCollisionMeshSetOrientation(_TBCollisionMesh* mesh, const float* orientation);

// --- Queries ---
/// Triangle index of the mesh: its vertices and normal (w = 1), face id and flag byte (in the top byte of
/// an int, as the test flags take it), each output optional; in the mesh's space or the world's. 0 when
/// the index is out of range.
int bcCollisionMeshTriangleGetInfo(const _TBCollisionMesh* mesh, unsigned int index, _TBCollisionTriangle* triangle,
                                   int* faceId, int* triFlags, EBCollisionSpaceRefType space);

// --- Instances ---
/// Copies the mesh's header into instance (caller storage, marked 0x80000000) or into a new heap block,
/// counts it in the mesh's refCount and places it when position or orientation is given. NULL when the
/// heap has no room or mesh is NULL.
_TBCollisionMeshInstance* bcCollisionMeshInstanceCreate(_TBCollisionMeshInstance* instance, _TBCollisionMesh* mesh,
                                                        const float* position, const float* orientation);
/// Uncounts the instance; frees a heap instance, only marks one in caller storage as deleted.
void bcCollisionMeshInstanceDelete(_TBCollisionMeshInstance* instance);

// --- Bounds ---
/// The cube of half side max(|min|, |max|) about position, swept by the motion; rotation is not used.
void bcMeshGetBounds(const _TBCollisionMesh* mesh, _TBCollisionAABox* bounds, const float* motion,
                     const float* rotation, const float* centreOfRotation);
/// The mesh's box as placed: min to max unplaced, moved by position, or around the eight turned corners.
void bcMeshGetStaticBounds(const _TBCollisionMesh* mesh, _TBCollisionAABox* bounds);

// --- Walks (collMeshWalk) ---
/// A reject callback of the cell walk: non-zero when the moving primitive cannot reach the box.
typedef int (*TBCellRejectFunc)(const float* min, const float* max, _TBCollisionParameters* parms);
/// A reject callback of the tree walk.
typedef int (*TBTreeRejectFunc)(const _TBCollisionAABox* box, _TBCollisionParameters* parms);

/// Quick starts of the box-tree walk are allowed (1).
extern int useFastAABBMeshNodeLists;
/// Redundant contacts of neighbouring triangles are removed (1).
extern int bRemoveRedundant;

/// The block of the triangles-within-a-box search.
struct _TBTriListInfo {
  const _TBCollisionAABox* aabox;
  int triCount;
  int maxTris;
  _TBCollisionTriangle* triList;
  int* triIndexList;
  _TBCollisionAABox* boundsList;
};

/// Walks a cell grid: every triangle of the cells objectBounds reaches, each tested once until it gives
/// a record. Returns 0; the records and their count are in the block.
int bCollideCellBasedMesh(const _TBCollisionMesh* mesh, TBCellRejectFunc boundsFunc, TBCollideFunc triFunc,
                          _TBCollisionParameters* parms);
/// Walks a box tree, from the instance's quick-start list when it has a usable one. Returns 0.
int bCollideAABBMesh(const _TBCollisionMesh* mesh, TBTreeRejectFunc boundsFunc, TBCollideFunc triFunc,
                     _TBCollisionParameters* parms);
/// Walks the subtree of one node whose box is min to max. Returns 0.
int bCollideAABBMeshNodes(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node, const float* min,
                          const float* max, TBTreeRejectFunc boundsFunc, TBCollideFunc triFunc,
                          _TBCollisionParameters* parms);
/// The block of a walk for a segment that neither moves nor turns: the walk's block first, then the
/// segment as start, direction (end - start) and the direction's reciprocals (0 where it is 0), and
/// the slack every box is widened by for rounding.
struct _TBSegmentWalk {
  _TBCollisionParameters parms;
  float start[3], dir[3], inv[3];
  float slack;
};
/// Fills a segment walk's segment fields from its block's primitive (a _TBCollisionLine in the mesh's
/// space).
void bSegmentWalkInit(_TBSegmentWalk* walk, const _TBCollisionMesh* mesh);
/// The tree walk's reject callback for a segment walk (parms is the walk's block): non-zero when the
/// segment passes outside the box widened by what the line-triangle test's tolerance can reach.
int bSegmentRejectsBox(const _TBCollisionAABox* box, _TBCollisionParameters* parms);
/// Walks a box tree skipping the nodes, no larger than the segment, that a segment walk's segment passes
/// outside (as bSegmentRejectsBox tells), in the order of bCollideAABBMesh and with its records. Returns 0.
int bCollideAABBMeshAlongSegment(const _TBCollisionMesh* mesh, TBCollideFunc triFunc, _TBSegmentWalk* walk);
/// Walks a cell grid along a segment walk's segment, cell by cell, and leaves the same records as
/// bCollideCellBasedMesh with no reject callback. Returns 0.
int bCollideCellBasedMeshAlongSegment(const _TBCollisionMesh* mesh, TBCollideFunc triFunc, _TBSegmentWalk* walk);
/// Tests one triangle and files its records in order; the block's count, or 0 when the triangle's plane
/// is out of reach.
int bCollideMeshTriangle(const _TBCollisionMesh* mesh, unsigned int triIndex, TBCollideFunc triFunc,
                         _TBCollisionParameters* parms);
/// Builds or refines a quick-start list of at most maxNodes entries for the box; the number of entries.
int bcGetAABBMeshNodesIntersectingBox(_TBCollisionMesh* mesh, const _TBCollisionAABox* box, char maxNodes,
                                      _TBCollMeshNodeInfo* nodeInfoList, _TBCollisionAABox* limitBox, int noTriangles,
                                      int storeResult);
/// Removes at most maxToRemove records (never the last one) that repeat a neighbour's contact on a
/// shared vertex or edge; the number removed.
int bRemoveRedundantTriangleCollisions(const _TBCollisionMesh* mesh, _TBCollision* collisionInfo,
                                       int* noofCollisionsPtr, int maxToRemove);
/// 1 when part1 of tri1 lies on tri2, else 2 when part2 of tri2 lies on tri1, else 0.
int bCheckForRedundantTrianglePart(const _TBCollisionMeshTri* meshTri1, int part1, const _TBCollisionMeshTri* meshTri2,
                                   int part2);
int bIsTrianglePartOnTriangle(const _TBCollisionMeshTri* meshTri1, int part1, const _TBCollisionMeshTri* meshTri2);
int bAreVertsInTriangle(const _TBCollisionMeshTri* meshTri, int vertIndex1, int vertIndex2);
int bIsVertInTriangle(const _TBCollisionMeshTri* meshTri, int vertIndex);
/// The faces (planeFunc) then the edges (lineFunc) of the box against the block's primitive; 1 when the
/// records are full.
int bCollideAABox(const _TBCollisionAABox* aabox, TBCollideFunc lineFunc, TBCollideFunc planeFunc,
                  _TBCollisionParameters* parms);
int bCollideAABoxPlanes(const _TBCollisionAABox* aabox, TBCollideFunc planeFunc, _TBCollisionParameters* parms);
int bCollideAABoxLines(const _TBCollisionAABox* aabox, TBCollideFunc lineFunc, _TBCollisionParameters* parms);
/// Writes at most maxTris triangles of the mesh within the box (world space unless meshSpace), with
/// their indices and boxes when those arrays are given; the number written.
int bcCollisionMeshTrianglesWithinAABox(const _TBCollisionMesh* mesh, const _TBCollisionAABox* aabox,
                                        _TBCollisionTriangle* triList, int maxTris, int* triIndexList,
                                        _TBCollisionAABox* boundsList, int meshSpace);
int bReturnTrianglesWithinAABoxCellBasedMesh(const _TBCollisionMesh* mesh, _TBTriListInfo* triListInfo);
int bReturnTrianglesWithinAABoxAABBMesh(const _TBCollisionMesh* mesh, _TBTriListInfo* triListInfo);
int bReturnTrianglesWithinAABoxAABBMeshNodes(const _TBCollisionMesh* mesh, const _TBCollisionMeshNode* node,
                                             const float* min, const float* max, _TBTriListInfo* triListInfo);
/// The two child boxes of a box-tree node whose own box is min to max.
void bDecodeAABBMeshNode(const _TBCollisionMeshNode* node, const float* min, const float* max,
                         _TBCollisionAABox* left, _TBCollisionAABox* right);

// --- A moving mesh (collMeshMover) ---
// Each test against a primitive is the primitive's test against the mesh, turned round: the mesh's
// triangle moves to side 1 of the records, mesh1 is the mesh and side 2 is cleared. The default centre
// is the world origin.
#define BC_MESH_TEST(name, B)                                                                                     \
  int name(const _TBCollisionMesh* a, const B* b, const float* motion, const float* rotation,                     \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)
BC_MESH_TEST(bcCollideMeshPoint, _TBCollisionPoint);
BC_MESH_TEST(bcCollideMeshLine, _TBCollisionLine);
/// The normal is the triangle's own.
BC_MESH_TEST(bcCollideMeshTriangle, _TBCollisionTriangle);
BC_MESH_TEST(bcCollideMeshSphere, _TBCollisionSphere);
BC_MESH_TEST(bcCollideMeshAABox, _TBCollisionAABox);
BC_MESH_TEST(bcCollideMeshBox, _TBCollisionBox);
BC_MESH_TEST(bcCollideMeshAACylinder, _TBCollisionAACylinder);
BC_MESH_TEST(bcCollideMeshCylinder, _TBCollisionCylinder);
BC_MESH_TEST(bcCollideMeshAACone, _TBCollisionAACone);
BC_MESH_TEST(bcCollideMeshCone, _TBCollisionCone);
BC_MESH_TEST(bcCollideMeshAACapsule, _TBCollisionAACapsule);
BC_MESH_TEST(bcCollideMeshCapsule, _TBCollisionCapsule);
/// Every vertex on the solid side at the start, in vertex order; else the nearest vertex swept.
BC_MESH_TEST(bcCollideMeshPlane, _TBCollisionPlane);
/// Two convex meshes by the convex test; else each triangle of a cell-based A against B, deepest first
/// with BCOLLFLAG_PENETRATION.
BC_MESH_TEST(bcCollideMeshMesh, _TBCollisionMesh);
/// A static search of at most ten steps for a direction that separates two convex meshes.
BC_MESH_TEST(bcCollideMeshMeshConvex, _TBCollisionMesh);
/// The mesh's interval on v (world space); returns the index of the vertex furthest along v. The mesh
/// must hold a vertex.
int bProjectMeshOntoVector(float* min, float* max, const _TBCollisionMesh* mesh, const float* v);
