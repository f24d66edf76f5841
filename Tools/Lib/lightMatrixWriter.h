// The light-matrix writer: builds "LTMX" images (the 64-byte head, then the point data): dense grids
// of 3-byte or RGB565 points (x fastest, then z, then y) and octrees of 32-bit words made from a
// colour function, uniform regions stored once as leaves.
#pragma once
#include <stdint.h>

#include <functional>
#include <vector>

#include "toolImage.h"

namespace qftools {

enum LightMatrixFlags : uint32_t {
  kLtmxDense = 1,
  kLtmxOctree = 2,
  kLtmxRGB565 = 4,
};

/// The colour of grid point (x, y, z) as 0x00RRGGBB.
using LightColourFn = std::function<uint32_t(int x, int y, int z)>;

/// A dense grid; with rgb565 each point is one big-endian 16-bit RGB565 value, else bytes R, G, B.
std::vector<uint8_t> BuildDenseLightMatrix(int xPoints, int yPoints, int zPoints, bool rgb565,
                                           const LightColourFn& colour, uint16_t groupId = 0);
/// An octree over size x size x size points (size a power of two); yPoints and zPoints are stored as
/// size too.
std::vector<uint8_t> BuildOctreeLightMatrix(int size, const LightColourFn& colour, uint16_t groupId = 0);
/// The image with the given head and raw point data (words or bytes already big-endian), for tests.
std::vector<uint8_t> BuildRawLightMatrix(uint32_t flags, uint32_t xPoints, uint32_t yPoints, uint32_t zPoints,
                                         const std::vector<uint8_t>& data, uint16_t groupId = 0);

namespace ltmx {
constexpr size_t kFlags = 32, kXPoints = 36, kYPoints = 40, kZPoints = 44, kData = 48, kHeaderSize = 64;
}  // namespace ltmx

}  // namespace qftools
