// The set writer: builds "SET " images of the region-cells method (the 176-byte head, a grid of 64-byte
// cells, every cell's 24-byte primitives cell after cell, then the vertices in single-texture form), and
// reads set sources (see Data/README.md).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

struct SetVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 1, nz = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;
};

struct SetPrim {
  int32_t type = 0;
  uint32_t texture = 0;   // name CRC, 0 for none
  uint32_t texture2 = 0;
  int32_t noofPrimVerts = 0;
  uint16_t noofVerts = 0;
  uint16_t flags = 0;
};

struct SetCell {
  std::vector<SetPrim> prims;
  int32_t firstVert = 0, noofVerts = 0;
  int32_t noofSolidPrims = -1;  // -1: every primitive
  int32_t noofCKeyPrims = 0, noofAlphaPrims = 0, firstCKeyVert = 0, firstAlphaVert = 0;
};

struct SetDesc {
  int32_t method = 0;
  int32_t xCells = 1, yCells = 1, zCells = 1;
  float bounds[6] = {0, 1, 0, 1, 0, 1};  // x min, x max, y min, y max, z min, z max
  uint32_t flags = 0;
  uint32_t vertexType = 0;
  uint16_t groupId = 0;
  std::vector<SetCell> cells;  // x y z cells in order; missing ones are empty
  std::vector<SetVertex> vertices;
  /// Bytes of a display list placed after the primitives; when set no vertices are written and the
  /// head's display list points at it.
  std::vector<uint8_t> displayList;
};

/// The image of desc.
std::vector<uint8_t> BuildSet(const SetDesc& desc);

/// Reads a set source ("grid X Y Z", "bounds", "flags", "cell", "prim TYPE TEXTURE TEXTURE2 FLAGS",
/// "vert X Y Z NX NY NZ R G B A U V"); a prim's vertices are the vert lines after it. False with *error.
bool ReadSetSource(const std::string& text, SetDesc* out, std::string* error);
/// Compiles every set source among a package folder's files ("NAME.set.txt") into a "SET " image.
bool CompileSetSources(std::vector<PackageFile>* files, std::string* error);

namespace setimg {
constexpr size_t kMethod = 32, kNoofVertices = 48, kDataStreams = 64, kXCells = 80, kYCells = 84, kZCells = 88,
                 kBounds = 92, kCells = 116, kFlags = 120, kVertBuffer = 128, kOutCodes = 132, kTotalVertices = 136,
                 kDisplaySegments = 144, kDisplayList = 148, kVertexType = 152, kPositionData = 160,
                 kHeaderSize = 176, kCellSize = 64, kPrimSize = 24, kVertexSize = 36;
// Inside a cell.
constexpr size_t kCellNoofPrims = 0, kCellNoofVerts = 4, kCellFirstVert = 12;
}  // namespace setimg

}  // namespace qftools
