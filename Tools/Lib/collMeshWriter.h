// The collision-mesh writer: "CMES" images (a 496-byte header that is also the mesh, shared vertices and
// normals, 16-byte triangles with their face ids and flag bytes) laid out as a cell grid, a box tree or a
// hierarchy of child meshes in sibling rings that follow an actor's node tree.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"

namespace qftools {

struct CollMeshTriangle {
  float v[3][3];
  int32_t faceId = 0;
  uint8_t flags = 0;  ///< 0x10, 0x20, 0x40: no contacts on edge 0, 1, 2
};

enum class CollMeshLayout { CellGrid, BoxTree };

struct CollMeshOptions {
  CollMeshLayout layout = CollMeshLayout::BoxTree;
  int cellRes[3] = {4, 1, 4};  ///< cells per axis of a grid
  bool convex = false;          ///< mesh flag 0x4
  float position[3] = {0, 0, 0};
  float orientation[4] = {0, 0, 0, 1};
  uint32_t crc = 0;  ///< carried in the header
};

/// One mesh of a hierarchy: its own triangles and layout, and the ring of its children.
struct CollMeshNode {
  std::vector<CollMeshTriangle> tris;
  CollMeshOptions options;
  std::vector<CollMeshNode> children;
};

/// A grid or tree mesh of the triangles; an empty image with *error set when they cannot be written
/// (more than 65535 triangles, vertices or normals, a grid of no cells).
std::vector<uint8_t> BuildCollisionMesh(const std::vector<CollMeshTriangle>& tris, const CollMeshOptions& options,
                                        std::string* error = nullptr);
/// A hierarchy: a top header over the ring of the given meshes (each with its children below it), in the
/// order of the actor's node tree they follow; options give the top header's flags and placement.
std::vector<uint8_t> BuildCollisionMeshHierarchy(const std::vector<CollMeshNode>& ring, const CollMeshOptions& options,
                                                 std::string* error = nullptr);

/// Reads a mesh source: lines "tri x y z  x y z  x y z [faceId [flags]]", "layout grid|tree",
/// "cells nx ny nz", "convex", "position x y z". False with *error "line N: why".
bool ReadCollisionMeshSource(const std::string& text, std::vector<CollMeshTriangle>* tris, CollMeshOptions* options,
                             std::string* error);

/// Compiles every "*.cmes.txt" of a package folder's files into the mesh packed as the name without
/// ".cmes.txt", tagged "CMES". False with *error "NAME: why" at the first source refused.
bool CompileCollisionMeshSources(std::vector<PackageFile>* files, std::string* error);

/// Byte offsets of the header's fields, for tests that build malformed meshes.
namespace cmes {
constexpr size_t kCellRes = 32, kFlags = 44, kCellSize = 48, kType = 60, kMin = 64, kCrc = 76, kMax = 80,
                 kActor = 92, kVertices = 96, kNormals = 100, kTris = 104, kCells = 108, kNext = 112, kPrev = 116,
                 kParent = 120, kChildren = 124, kNoofVertices = 128, kNoofNormals = 132, kNoofTris = 136,
                 kRefCount = 140, kPosition = 144, kOrientation = 160, kHeaderSize = 496;
// Within a cell of 16 bytes and a box-tree node of 12.
constexpr size_t kCellIndexBase = 0, kCellNoofReferences = 4, kCellReferences = 8, kCellBytes = 16;
constexpr size_t kNodeFlags = 0, kNodeExtentMin = 2, kNodeExtentMax = 5, kNodeLeft = 8, kNodeRight = 10,
                 kNodeBytes = 12;
}  // namespace cmes

}  // namespace qftools
