// The collision-mesh writer.
#include "collMeshWriter.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <tuple>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

// Packs triangles into a binary collision mesh: a header of this many bytes, then shared vertices,
// normals, triangle records and either a grid of cells or a tree of boxes. WriteMesh makes one
// such block, reserving the header as zeros and patching in offsets as each array's place becomes
// known. BuildCollisionMesh writes a single block, while BuildCollisionMeshHierarchy puts an empty
// top block before rings of child blocks that WriteRing links together. The last two functions
// read the text form of a mesh and compile it through the single-block path.
constexpr uint32_t kHeader = 496;

struct Box {
  float min[3], max[3];
};

// Gives the float's bit pattern, used both to store floats and as an exact key for sharing them.
// By bits 0.0 and -0.0 are different.
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

Box TriBox(const CollMeshTriangle& t) {
  Box b;
  for (int k = 0; k < 3; k++) {
    b.min[k] = std::min({t.v[0][k], t.v[1][k], t.v[2][k]});
    b.max[k] = std::max({t.v[0][k], t.v[1][k], t.v[2][k]});
  }
  return b;
}

void Grow(Box* b, const Box& o) {
  for (int k = 0; k < 3; k++) {
    b->min[k] = std::min(b->min[k], o.min[k]);
    b->max[k] = std::max(b->max[k], o.max[k]);
  }
}

// The first triangle replaces the zero box instead of growing it; otherwise the origin would be
// part of every mesh's bounds. No triangles give the zero box.
Box Bounds(const std::vector<CollMeshTriangle>& tris) {
  Box b = {{0, 0, 0}, {0, 0, 0}};
  for (size_t i = 0; i < tris.size(); i++) {
    if (i == 0)
      b = TriBox(tris[i]);
    else
      Grow(&b, TriBox(tris[i]));
  }
  return b;
}

// --- box trees ---

struct TreeNode {
  // Bits 0x01 to 0x20 tell, for the min and max face of each axis, whether the left child (set) or
  // the right one (clear) takes the inset. 0x40 and 0x80 mark the left and right link as a
  // triangle.
  uint8_t flags = 0;
  // Insets in 255ths of the parent box's extent, measured inward from its min and its max face.
  uint8_t extentMin[3] = {0, 0, 0}, extentMax[3] = {0, 0, 0};
  // Each holds a triangle index when its flag bit is set, otherwise a node index.
  uint16_t left = 0, right = 0;
};

/// The face a byte moves to, as the walks decode it.
float DecodeMin(const Box& p, int k, uint8_t b) { return p.min[k] + (float)b * (p.max[k] - p.min[k]) / 255.0f; }
float DecodeMax(const Box& p, int k, uint8_t b) { return p.max[k] - (float)b * (p.max[k] - p.min[k]) / 255.0f; }

/// The largest inset byte whose decoded face still holds the child's face.
uint8_t InsetMin(const Box& p, int k, float face) {
  const float e = p.max[k] - p.min[k];
  // A flat axis has nothing to inset, and the division below would be by zero.
  if (e <= 0.0f) return 0;
  // Rounding down keeps the decoded face outside the child. For a parent from 0 to 10 and a child
  // face at 2.5, 63.75 becomes 63, which decodes to about 2.47. The loop below steps back if float
  // rounding still cuts into the child.
  int b = (int)floorf((face - p.min[k]) / e * 255.0f);
  b = std::clamp(b, 0, 255);
  while (b > 0 && DecodeMin(p, k, (uint8_t)b) > face) b--;
  return (uint8_t)b;
}
// The mirror of InsetMin, counted inward from the max face: for a parent from 0 to 10 and a child
// face at 7.5 the byte is 63, which decodes to about 7.53.
uint8_t InsetMax(const Box& p, int k, float face) {
  const float e = p.max[k] - p.min[k];
  if (e <= 0.0f) return 0;
  int b = (int)floorf((p.max[k] - face) / e * 255.0f);
  b = std::clamp(b, 0, 255);
  while (b > 0 && DecodeMax(p, k, (uint8_t)b) < face) b--;
  return (uint8_t)b;
}

struct TreeBuilder {
  const std::vector<CollMeshTriangle>& tris;
  std::vector<TreeNode> nodes;  // node 0 unused, the root is node 1

  /// Fills node `at`, whose decoded box is p, for the triangles in idx (two or more, or one for a
  /// mesh of a single triangle).
  void Build(size_t at, const Box& p, std::vector<uint16_t> idx) {
    std::vector<uint16_t> half[2];
    if (idx.size() == 1) {
      // Both halves hold the one triangle, so a root with two leaf links can still be written.
      half[0] = half[1] = idx;
    } else {
      // Splits along the longest axis of the decoded box; on a tie the lower axis stays.
      int axis = 0;
      for (int k = 1; k < 3; k++)
        if (p.max[k] - p.min[k] > p.max[axis] - p.min[axis]) axis = k;
      auto centre = [this, axis](uint16_t i) {
        const Box b = TriBox(tris[i]);
        // Twice the centre, which sorts the same way as the centre itself.
        return b.min[axis] + b.max[axis];
      };
      // A stable sort keeps triangles with equal centres in their incoming order, so the same
      // input gives the same tree.
      std::stable_sort(idx.begin(), idx.end(), [&](uint16_t a, uint16_t b) { return centre(a) < centre(b); });
      // Splitting by count leaves neither half empty, which the reads of half[s][0] below need,
      // and keeps the recursion shallow: 5 triangles split into 2 and 3, and 65535 need at most 16
      // levels.
      const size_t mid = idx.size() / 2;
      half[0].assign(idx.begin(), idx.begin() + (long)mid);
      half[1].assign(idx.begin() + (long)mid, idx.end());
    }
    Box child[2];
    for (int s = 0; s < 2; s++) {
      child[s] = TriBox(tris[half[s][0]]);
      for (uint16_t i : half[s]) Grow(&child[s], TriBox(tris[i]));
    }
    // Each face moves in exactly one child: the one it saves more for. The other keeps the parent's.
    TreeNode n;
    // Follows the boxes a reader will decode, which can be slightly larger than the tight child
    // boxes. The next level measures its insets from these; using the tight boxes would make its
    // faces decode to the wrong places.
    Box decoded[2] = {p, p};
    const uint8_t minBit[3] = {0x01, 0x04, 0x10}, maxBit[3] = {0x02, 0x08, 0x20};
    for (int k = 0; k < 3; k++) {
      const uint8_t l = InsetMin(p, k, child[0].min[k]), r = InsetMin(p, k, child[1].min[k]);
      // The larger inset wins and a tie goes left. With l = 0 and r = 63 the byte is 63, the flag
      // bit stays clear and only the right child's face moves.
      const int s = l >= r ? 0 : 1;
      n.extentMin[k] = s == 0 ? l : r;
      if (s == 0) n.flags |= minBit[k];
      decoded[s].min[k] = DecodeMin(p, k, n.extentMin[k]);
      const uint8_t lm = InsetMax(p, k, child[0].max[k]), rm = InsetMax(p, k, child[1].max[k]);
      const int sm = lm >= rm ? 0 : 1;
      n.extentMax[k] = sm == 0 ? lm : rm;
      if (sm == 0) n.flags |= maxBit[k];
      decoded[sm].max[k] = DecodeMax(p, k, n.extentMax[k]);
    }
    // 0 means there is no node to build, which works because entry 0 of nodes is never a child.
    size_t childNode[2] = {0, 0};
    for (int s = 0; s < 2; s++) {
      uint16_t& link = s == 0 ? n.left : n.right;
      if (half[s].size() == 1) {
        n.flags |= s == 0 ? 0x40 : 0x80;
        link = half[s][0];
      } else {
        // Slots for both children are taken before either is filled, so two inner children sit
        // side by side.
        childNode[s] = nodes.size();
        nodes.emplace_back();
        link = (uint16_t)childNode[s];
      }
    }
    // The node is stored by index only now, as emplace_back may have moved the vector and a
    // reference taken earlier would dangle.
    nodes[at] = n;
    for (int s = 0; s < 2; s++)
      if (childNode[s]) Build(childNode[s], decoded[s], half[s]);
  }
};

// --- one mesh block: header, arrays, grid or tree ---

struct Written {
  size_t header;
  Box bounds;
};

// Appends one block and reports its header offset and bounds through out. On failure out is not
// filled and the image may be half written, so the callers return an empty result.
bool WriteMesh(ImageWriter& w, const std::vector<CollMeshTriangle>& tris, const CollMeshOptions& o, bool top,
               Written* out, std::string* error) {
  // Triangle indices are stored in 16 bits, in the cell lists as well as in the tree.
  if (tris.size() > 65535) {
    if (error) *error = "more than 65535 triangles";
    return false;
  }
  // Shared vertices and normals.
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint16_t> vertexIds, normalIds;
  std::vector<std::array<float, 3>> vertices, normals;
  struct Tri {
    uint16_t v[3], n;
  };
  std::vector<Tri> packed;
  for (const CollMeshTriangle& t : tris) {
    Tri p;
    for (int i = 0; i < 3; i++) {
      // Vertices are shared only when all three coordinates match bit for bit; there is no
      // tolerance.
      auto key = std::make_tuple(Bits(t.v[i][0]), Bits(t.v[i][1]), Bits(t.v[i][2]));
      auto it = vertexIds.find(key);
      if (it == vertexIds.end()) {
        // The id is the size before the push, so the vertex must be added right after it.
        it = vertexIds.emplace(key, (uint16_t)vertices.size()).first;
        vertices.push_back({t.v[i][0], t.v[i][1], t.v[i][2]});
      }
      p.v[i] = it->second;
    }
    float e0[3], e1[3];
    for (int k = 0; k < 3; k++) {
      e0[k] = t.v[1][k] - t.v[0][k];
      e1[k] = t.v[2][k] - t.v[1][k];
    }
    // The cross product of two successive edges, so the winding sets the direction: (0,0,0),
    // (1,0,0), (0,1,0) gives (0,0,1).
    float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
    // A triangle without area has length 0 and gets a zero normal instead of a division by zero.
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n) c = (len > 0.0f ? c / len : 0.0f) + 0.0f;  // no negative zeros: they would not share
    auto nkey = std::make_tuple(Bits(n[0]), Bits(n[1]), Bits(n[2]));
    auto nit = normalIds.find(nkey);
    if (nit == normalIds.end()) {
      nit = normalIds.emplace(nkey, (uint16_t)normals.size()).first;
      normals.push_back({n[0], n[1], n[2]});
    }
    p.n = nit->second;
    packed.push_back(p);
    // Checked after each triangle, which may add three vertices at once. An id that wrapped past
    // 16 bits is therefore dropped with the failed mesh and never written out.
    if (vertices.size() > 65535 || normals.size() > 65535) {
      if (error) *error = "more than 65535 vertices or normals";
      return false;
    }
  }
  const Box b = Bounds(tris);
  // Every header field is set relative to h, as a child's block does not start at 0.
  const size_t h = w.Align(4);
  w.PutZeros(kHeader);
  if (!top) {
    // resource header of a child: unused
  }
  int cellRes[3] = {1, 1, 1};
  float cellSize[3] = {0, 0, 0};
  if (o.layout == CollMeshLayout::CellGrid) {
    for (int k = 0; k < 3; k++) {
      cellRes[k] = std::max(1, o.cellRes[k]);
      const float e = b.max[k] - b.min[k];
      // A flat axis gets one cell of size 0 whatever was asked for: 4 by 4 by 4 on a mesh flat in
      // y becomes 4 by 1 by 4.
      if (e <= 0.0f) cellRes[k] = 1;
      cellSize[k] = e > 0.0f ? e / (float)cellRes[k] : 0.0f;
    }
  }
  uint32_t flags = o.convex ? 0x4 : 0;
  if (o.position[0] != 0 || o.position[1] != 0 || o.position[2] != 0) flags |= 0x1;
  // The identity rotation is 0, 0, 0, 1, so any other value sets the bit.
  if (o.orientation[0] != 0 || o.orientation[1] != 0 || o.orientation[2] != 0 || o.orientation[3] != 1) flags |= 0x2;
  for (int k = 0; k < 3; k++) w.Set32(h + 32 + 4 * k, o.layout == CollMeshLayout::CellGrid ? (uint32_t)cellRes[k] : 0);
  w.Set32(h + 44, flags);
  for (int k = 0; k < 3; k++) w.Set32(h + 48 + 4 * k, Bits(cellSize[k]));
  // The layout's tag: 0 for a grid, 1 for a tree. The hierarchy builder later overwrites its top
  // block's with 2.
  w.Set32(h + 60, o.layout == CollMeshLayout::CellGrid ? 0 : 1);
  for (int k = 0; k < 3; k++) w.Set32(h + 64 + 4 * k, Bits(b.min[k]));
  w.Set32(h + 76, o.crc);
  for (int k = 0; k < 3; k++) w.Set32(h + 80 + 4 * k, Bits(b.max[k]));
  w.Set32(h + 128, (uint32_t)vertices.size());
  w.Set32(h + 132, (uint32_t)normals.size());
  w.Set32(h + 136, (uint32_t)tris.size());
  for (int k = 0; k < 3; k++) w.Set32(h + 144 + 4 * k, Bits(o.position[k]));
  w.Set32(h + 156, Bits(1.0f));
  for (int k = 0; k < 4; k++) w.Set32(h + 160 + 4 * k, Bits(o.orientation[k]));
  // Three matrices of 64 bytes start at 208, 272 and 336; the diagonal entries of each are 20
  // bytes apart.
  for (size_t m = 208; m < 400; m += 64)  // lastNodeToWorld, nodeToWorld, invNodeToWorld: identity
    for (int d = 0; d < 4; d++) w.Set32(h + m + 20 * (size_t)d, Bits(1.0f));
  w.Set32(h + 464 + 12, Bits(1.0f));

  if (!vertices.empty()) {
    // Array offsets count from the start of the image, not from h, and must be taken before the
    // data is put. An empty array leaves its offset 0.
    w.Set32(h + 96, (uint32_t)w.Size());
    for (const auto& v : vertices)
      for (float c : v) w.Put32(Bits(c));
  }
  if (!normals.empty()) {
    w.Set32(h + 100, (uint32_t)w.Size());
    for (const auto& n : normals)
      for (float c : n) w.Put32(Bits(c));
  }
  if (!packed.empty()) {
    w.Set32(h + 104, (uint32_t)w.Size());
    // Each record takes 16 bytes: three vertex ids, the normal's id, the face id, the flags and
    // three bytes of padding.
    for (size_t i = 0; i < packed.size(); i++) {
      for (uint16_t v : packed[i].v) w.Put16(v);
      w.Put16(packed[i].n);
      w.Put32((uint32_t)tris[i].faceId);
      w.Put8(tris[i].flags);
      w.PutZeros(3);
    }
  }
  if (o.layout == CollMeshLayout::CellGrid) {
    // The text source allows at most 1024 cells an axis, which keeps this product at 2^30 or less,
    // within an int.
    const int noof = cellRes[0] * cellRes[1] * cellRes[2];
    const size_t cells = w.Size();
    w.Set32(h + 108, (uint32_t)cells);
    // The whole table of 16-byte entries is reserved first, since the triangle lists follow it and
    // vary in length.
    w.PutZeros((size_t)noof * 16);
    for (int x = 0; x < cellRes[0]; x++)
      for (int y = 0; y < cellRes[1]; y++)
        for (int z = 0; z < cellRes[2]; z++) {
          const int at[3] = {x, y, z};
          Box cell;
          for (int k = 0; k < 3; k++) {
            cell.min[k] = b.min[k] + (float)at[k] * cellSize[k];
            // The last cell takes the mesh's own max face, so rounding in the cell size cannot
            // leave a gap at the edge.
            cell.max[k] = at[k] == cellRes[k] - 1 ? b.max[k] : b.min[k] + (float)(at[k] + 1) * cellSize[k];
          }
          std::vector<uint16_t> in;
          for (size_t i = 0; i < tris.size(); i++) {
            const Box t = TriBox(tris[i]);
            bool overlap = true;
            // Compares boxes, not exact shapes, and touching counts: a triangle on a shared face
            // is listed in both cells, and cells of a flat axis still catch theirs.
            for (int k = 0; k < 3; k++) overlap &= t.max[k] >= cell.min[k] && cell.max[k] >= t.min[k];
            if (overlap) in.push_back((uint16_t)i);
          }
          // z runs fastest: with 4 by 1 by 4 cells, cell (2, 0, 3) is entry (2 * 1 + 0) * 4 + 3 =
          // 11, at byte 176 of the table.
          const size_t c = cells + 16 * (size_t)((x * cellRes[1] + y) * cellRes[2] + z);
          // An empty cell keeps its zeroed entry, so its count reads 0.
          if (in.empty()) continue;
          w.Set32(c, in[0]);
          w.Set32(c + 4, (uint32_t)in.size());
          // Unlike the array offsets, this one is relative to the block's header.
          w.Set32(c + 8, (uint32_t)(w.Size() - h));
          // The list is in ascending order, so in[0] is the smallest and no difference is
          // negative: 7, 9, 12 is stored as base 7, count 3 and 0, 2, 5.
          for (uint16_t i : in) w.Put16((uint16_t)(i - in[0]));
          w.Align(4);
        }
  } else if (!tris.empty()) {
    TreeBuilder tb{tris, {}};
    // Entry 0 stays blank and entry 1 is the root that Build fills first.
    tb.nodes.resize(2);
    std::vector<uint16_t> all(tris.size());
    for (size_t i = 0; i < tris.size(); i++) all[i] = (uint16_t)i;
    Box root = b;
    tb.Build(1, root, all);
    if (tb.nodes.size() > 65535) {
      if (error) *error = "a box tree of more than 65535 nodes";
      return false;
    }
    w.Set32(h + 108, (uint32_t)w.Size());
    // Twelve bytes a node, the second of them always 0. The blank entry 0 is written too, so links
    // work as plain indices.
    for (const TreeNode& n : tb.nodes) {
      w.Put8(n.flags);
      w.Put8(0);
      for (uint8_t e : n.extentMin) w.Put8(e);
      for (uint8_t e : n.extentMax) w.Put8(e);
      w.Put16(n.left);
      w.Put16(n.right);
    }
  }
  w.Align(4);
  out->header = h;
  out->bounds = b;
  return true;
}

// Writes a ring of sibling nodes and, depth first, the rings below them. bounds and any are shared
// by the whole recursion, so they end up covering every triangle of the hierarchy.
bool WriteRing(ImageWriter& w, const std::vector<CollMeshNode>& ring, size_t parent, size_t* first, Box* bounds,
               bool* any, std::string* error) {
  std::vector<size_t> headers;
  for (const CollMeshNode& node : ring) {
    Written m;
    if (!WriteMesh(w, node.tris, node.options, false, &m, error)) return false;
    headers.push_back(m.header);
    // A node without triangles has a zero box, which would wrongly pull the origin into the
    // bounds.
    if (!node.tris.empty()) {
      if (*any)
        Grow(bounds, m.bounds);
      else
        *bounds = m.bounds, *any = true;
    }
    w.Set32(m.header + 120, (uint32_t)parent);
    if (!node.children.empty()) {
      size_t child = 0;
      if (!WriteRing(w, node.children, m.header, &child, bounds, any, error)) return false;
      w.Set32(m.header + 124, (uint32_t)child);
    }
  }
  // Siblings are linked once all their offsets are known. In a ring of three the last one's next
  // is the first and the first one's previous is the last; a lone node points to itself. Adding
  // the size before subtracting 1 keeps the unsigned index from wrapping.
  for (size_t i = 0; i < headers.size(); i++) {
    w.Set32(headers[i] + 112, (uint32_t)headers[(i + 1) % headers.size()]);
    w.Set32(headers[i] + 116, (uint32_t)headers[(i + headers.size() - 1) % headers.size()]);
  }
  *first = headers.empty() ? 0 : headers[0];
  return true;
}

}  // namespace

std::vector<uint8_t> BuildCollisionMesh(const std::vector<CollMeshTriangle>& tris, const CollMeshOptions& options,
                                        std::string* error) {
  ImageWriter w;
  Written m;
  if (!WriteMesh(w, tris, options, true, &m, error)) return {};
  // The image's total size, known only after everything is written. The block starts at 0, so 484
  // lies in its header.
  w.Set32(484, (uint32_t)w.Size());
  return w.Bytes();
}

std::vector<uint8_t> BuildCollisionMeshHierarchy(const std::vector<CollMeshNode>& ring, const CollMeshOptions& options,
                                                 std::string* error) {
  ImageWriter w;
  Written top;
  CollMeshOptions o = options;
  // With no triangles the tree layout writes nothing after the header, while a grid would add a
  // cell table.
  o.layout = CollMeshLayout::BoxTree;
  if (!WriteMesh(w, {}, o, true, &top, error)) return {};
  w.Set32(60, 2);
  w.Set32(108, 0);
  Box bounds = {{0, 0, 0}, {0, 0, 0}};
  bool any = false;
  size_t first = 0;
  if (!WriteRing(w, ring, 0, &first, &bounds, &any, error)) return {};
  // The field that holds the grid's or tree's offset in a single mesh holds the first child's
  // header here, or 0 for an empty ring.
  w.Set32(108, (uint32_t)first);
  // Replaces the zero bounds of the empty top block with those gathered from its descendants.
  for (int k = 0; k < 3; k++) {
    w.Set32(64 + 4 * (size_t)k, Bits(bounds.min[k]));
    w.Set32(80 + 4 * (size_t)k, Bits(bounds.max[k]));
  }
  w.Set32(484, (uint32_t)w.Size());
  return w.Bytes();
}

// Adds to tris and changes only the options that the text names, so the caller passes an empty
// list and default options for a fresh mesh.
bool ReadCollisionMeshSource(const std::string& text, std::vector<CollMeshTriangle>* tris, CollMeshOptions* options,
                             std::string* error) {
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* why) {
    if (key == "tri") {
      CollMeshTriangle t;
      static const char* const kCorner[3] = {"tri v0", "tri v1", "tri v2"};
      for (int i = 0; i < 3; ++i)
        for (float& c : t.v[i])
          if (!ReadSourceFloat(in, kCorner[i], &c, why)) return false;
      // Face and flags are optional but positional: a tenth number is the face, and flags can be
      // given only after it.
      if (SourceHasMore(in) && !ReadSourceInt(in, "tri face", &t.faceId, why)) return false;
      if (SourceHasMore(in) && !ReadSourceInt(in, "tri flags", &t.flags, why)) return false;
      tris->push_back(t);
      return true;
    }
    if (key == "layout") {
      std::string l;
      in >> l;
      if (l == "grid") options->layout = CollMeshLayout::CellGrid;
      else if (l == "tree") options->layout = CollMeshLayout::BoxTree;
      else return false;
      return true;
    }
    if (key == "cells") {
      for (int& c : options->cellRes)
        if (!ReadSourceInt(in, "cells", &c, why, 1, 1024)) return false;
      return true;
    }
    // A bare key without a value; the assignment also yields the true that reports success.
    if (key == "convex") return options->convex = true;
    if (key == "position") {
      for (float& c : options->position)
        if (!ReadSourceFloat(in, "position", &c, why)) return false;
      return true;
    }
    *why = "unknown key " + key;
    return false;
  };
  return ReadSourceSettings(text, setting, error);
}

bool CompileCollisionMeshSources(std::vector<PackageFile>* files, std::string* error) {
  auto compile = [](const PackageFile& f, std::string* why) -> std::vector<uint8_t> {
    std::vector<CollMeshTriangle> tris;
    CollMeshOptions options;
    const std::string text(f.data.begin(), f.data.end());
    if (!ReadCollisionMeshSource(text, &tris, &options, why)) return {};
    // Cuts the 9 characters of ".cmes.txt", so "rock.cmes.txt" takes the CRC of "rock". This
    // relies on names that end in that suffix; if the suffix changes, the 9 must too.
    options.crc = StringLwrCRC(f.name.substr(0, f.name.size() - 9));
    return BuildCollisionMesh(tris, options, why);
  };
  return CompileSources(files, ".cmes.txt", "CMES", compile, error);
}

}  // namespace qftools
