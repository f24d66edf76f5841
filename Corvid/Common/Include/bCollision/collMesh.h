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

/// A loaded mesh placed in the world for one user: the whole header copied (the arrays stay shared).
struct _TBCollMeshNodeInfo;
struct _TBCollisionMeshInstance {
  _TBCollisionMesh header;
  TBPtr32<_TBCollisionMesh> mesh;  ///< the loaded mesh
  TBPtr32<_TBCollMeshNodeInfo> nodeInfo;
  int noofNodeInfo;
  TBPtr32<_TBCollisionAABox> nodeInfoLimitBox;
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
