/*
 * Turns a colour callback into a complete light-matrix image, either as a flat grid or as an
 * octree. Both builders sample the callback into a big-endian data block first, then hand it to
 * BuildRawLightMatrix, which puts the head in front. The octree builder may ask for the same point
 * several times, so the callback must give the same answer each time.
 */
#include "lightMatrixWriter.h"

#include "packageWriter.h"

namespace qftools {

// The counts and flags are stored as given and are not compared with the size of data; keeping
// them consistent is up to the caller.
std::vector<uint8_t> BuildRawLightMatrix(uint32_t flags, uint32_t xPoints, uint32_t yPoints, uint32_t zPoints,
                                         const std::vector<uint8_t>& data, uint16_t groupId) {
  ImageWriter w;
  w.PutBytes(ResourceImage(groupId).data(), 32);
  w.Put32(flags);
  w.Put32(xPoints);
  w.Put32(yPoints);
  w.Put32(zPoints);
  w.Put32(0);  // data: set at load
  // Pads the head to 64 bytes: 32 of resource header, 16 of flags and counts, 4 for the data word
  // and these 12.
  w.PutZeros(12);
  w.PutBytes(data.data(), data.size());
  return w.Bytes();
}

std::vector<uint8_t> BuildDenseLightMatrix(int xPoints, int yPoints, int zPoints, bool rgb565,
                                           const LightColourFn& colour, uint16_t groupId) {
  ImageWriter d;
  for (int y = 0; y < yPoints; ++y)
    for (int z = 0; z < zPoints; ++z)
      for (int x = 0; x < xPoints; ++x) {
        const uint32_t c = colour(x, y, z);
        const uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        if (rgb565) {
          // Keeps the top 5, 6 and 5 bits of the channels: 0xFF8040 gives 31, 32 and 8, packed as
          // 0xFC08.
          d.Put16((uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
        } else {
          d.Put8((uint8_t)r);
          d.Put8((uint8_t)g);
          d.Put8((uint8_t)b);
        }
      }
  return BuildRawLightMatrix((uint32_t)kLtmxDense | (rgb565 ? (uint32_t)kLtmxRGB565 : 0u), (uint32_t)xPoints, (uint32_t)yPoints,
                             (uint32_t)zPoints, d.Bytes(), groupId);
}

namespace {

// Writes the node of the cube at (x0, y0, z0) of side `side` into words at node, children first
// allocated at the end; a uniform child becomes a leaf.
struct OctreeBuilder {
  const LightColourFn& colour;
  std::vector<uint32_t> words;

  // Leaves the first corner's colour in *c whatever the result, so c is meaningful to the caller
  // only on true.
  bool Uniform(int x0, int y0, int z0, int side, uint32_t* c) const {
    *c = colour(x0, y0, z0) & 0xFFFFFF;
    for (int y = y0; y < y0 + side; ++y)
      for (int z = z0; z < z0 + side; ++z)
        for (int x = x0; x < x0 + side; ++x)
          if ((colour(x, y, z) & 0xFFFFFF) != *c) return false;
    return true;
  }

  // The node is passed as an index, not a pointer, because the resize below can move the whole
  // array. Halving reaches 1 exactly only when side is a power of two.
  void Node(size_t node, int x0, int y0, int z0, int side) {
    const int half = side / 2;
    for (int child = 0; child < 8; ++child) {
      // Bit 2 of the child number selects the upper half in x, bit 1 in y and bit 0 in z, so child
      // 5 is offset in x and z.
      const int cx = x0 + ((child >> 2) & 1) * half, cy = y0 + ((child >> 1) & 1) * half, cz = z0 + (child & 1) * half;
      uint32_t c;
      // At half 1 the test short-circuits and c stays unset, which is why the next line samples
      // the colour again.
      if (half == 1 || Uniform(cx, cy, cz, half, &c)) {
        words[node + child] = half == 1 ? (colour(cx, cy, cz) & 0xFFFFFF) : c;
      } else {
        const size_t sub = words.size();
        words.resize(sub + 8, 0);
        // The top bit marks a link, and the rest is the word index of the child's eight words.
        // Leaf colours are masked to 24 bits, so they cannot be mistaken for links.
        words[node + child] = 0x80000000u | (uint32_t)sub;
        Node(sub, cx, cy, cz, half);
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> BuildOctreeLightMatrix(int size, const LightColourFn& colour, uint16_t groupId) {
  // The root's eight words must exist before Node fills them. A size below 2 leaves them all zero.
  OctreeBuilder b{colour, std::vector<uint32_t>(8, 0)};
  if (size >= 2) b.Node(0, 0, 0, 0, size);
  ImageWriter d;
  for (uint32_t w : b.words) d.Put32(w);
  return BuildRawLightMatrix(kLtmxOctree, (uint32_t)size, (uint32_t)size, (uint32_t)size, d.Bytes(), groupId);
}

}  // namespace qftools
