// The actor writer (see the header).
#include "actorWriter.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "toolImage.h"

namespace qftools {

namespace {

// A growing image of big-endian data addressed by offsets, which stay valid when the vector moves,
// as pointers would not. The P functions never grow it, so the bytes they write must have been
// allocated first.
struct Image {
  std::vector<uint8_t> b;
  // Pads up to the alignment, then appends n zero bytes, so every field that is not written later
  // reads as zero. At size 245, Alloc(8) adds three bytes of padding, returns 248 and leaves the
  // size at 256. With n at 0 it returns the aligned end, an offset the next allocation may share.
  uint32_t Alloc(size_t n, size_t align = 4) {
    while (b.size() % align) b.push_back(0);
    const uint32_t at = (uint32_t)b.size();
    b.resize(b.size() + n, 0);
    return at;
  }
  void P8(uint32_t at, uint8_t v) { b[at] = v; }
  void P16(uint32_t at, uint16_t v) {
    b[at] = (uint8_t)(v >> 8);
    b[at + 1] = (uint8_t)v;
  }
  void P32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (24 - 8 * i));
  }
  void PF(uint32_t at, float f) {
    // Copying the bytes gets the float's bit pattern without breaking the aliasing rules; 1.0 is
    // stored as 3F 80 00 00.
    uint32_t v;
    memcpy(&v, &f, 4);
    P32(at, v);
  }
};

// A stored 16-bit number s stands for base + s * scale, separately for each component.
struct Quant {
  float base[4] = {0, 0, 0, 0}, scale[4] = {0, 0, 0, 0};
};

// Finds one base and scale per component over all the given tracks together. A node record has
// room for only one set per kind of track, so callers pass that node's tracks from every segment.
// A chosen quantisation is taken as it is, without a look at the keys.
Quant QuantFor(const std::vector<const std::vector<ActorKey>*>& tracks, int comps, const ActorQuant* chosen = nullptr) {
  Quant q;
  if (chosen && chosen->chosen) {
    for (int c = 0; c < 4; ++c) q.base[c] = chosen->base[c], q.scale[c] = chosen->scale[c];
    return q;
  }
  for (int c = 0; c < comps; ++c) {
    float lo = 0, hi = 0;
    bool any = false;
    for (const auto* t : tracks)
      for (const ActorKey& k : *t) {
        // The first key seeds both ends of the range. Without the flag the initial zero would
        // count as a value, and keys from 10 to 20 would be spread over 0 to 20 and lose half
        // their precision.
        lo = any ? std::min(lo, k.v[c]) : k.v[c];
        hi = any ? std::max(hi, k.v[c]) : k.v[c];
        any = true;
      }
    q.base[c] = lo;
    // Dividing by 65535 maps the lowest value to 0 and the highest to 65535. A component that
    // never changes, or has no keys, gets scale 0 and is carried by its base alone.
    q.scale[c] = hi > lo ? (hi - lo) / 65535.0f : 0.0f;
  }
  return q;
}

uint16_t Quantise(const Quant& q, int c, float v) {
  // Scale 0 marks a constant component; the division below would be by zero.
  if (q.scale[c] == 0.0f) return 0;
  const float x = roundf((v - q.base[c]) / q.scale[c]);
  // The clamp matters for a chosen quantisation, whose range need not cover the keys; without it
  // the cast would be undefined outside 16 bits.
  return (uint16_t)std::min(65535.0f, std::max(0.0f, x));
}

// Both shapes take 32 bytes, with the bases from 0 and the scales from 16. With three components
// the words at 12 and 28 are left at zero.
void PutQuant(Image& im, uint32_t at, const Quant& q, bool four) {
  if (!four) {
    for (int c = 0; c < 3; ++c) im.PF(at + 4 * c, q.base[c]);
    for (int c = 0; c < 3; ++c) im.PF(at + 16 + 4 * c, q.scale[c]);
  } else {
    for (int c = 0; c < 4; ++c) im.PF(at + 4 * c, q.base[c]);
    for (int c = 0; c < 4; ++c) im.PF(at + 16 + 4 * c, q.scale[c]);
  }
}

// A key is its 16-bit time followed by three or four 16-bit values, 8 or 10 bytes in all. The
// quantisation has to equal the one PutQuant wrote to the node's record, or the keys would decode
// to other values.
uint32_t PutKeys(Image& im, const std::vector<ActorKey>& keys, const Quant& q, bool four) {
  const uint32_t stride = four ? 10 : 8;
  const uint32_t at = im.Alloc(stride * keys.size(), 2);
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t k = at + stride * (uint32_t)i;
    im.P16(k, keys[i].time);
    for (int c = 0; c < (four ? 4 : 3); ++c) im.P16(k + 2 + 2 * c, Quantise(q, c, keys[i].v[c]));
  }
  return at;
}

// The 36-byte vertex of the vertex-buffer form: position, normal, colour, texture coordinates.
// PutPatches writes the same fields in a different order.
void PutPrimVertex(Image& im, uint32_t at, const ActorVertex& v) {
  for (int c = 0; c < 3; ++c) im.PF(at + 4 * c, v.pos[c]);
  for (int c = 0; c < 3; ++c) im.PF(at + 12 + 4 * c, v.normal[c]);
  for (int c = 0; c < 4; ++c) im.P8(at + 24 + c, v.rgba[c]);
  im.PF(at + 28, v.uv[0]);
  im.PF(at + 32, v.uv[1]);
}

// Fixed point with 64 for 1.0, so -1.0 becomes -64. Anything from 2.0 upwards is held at 127
// before the cast.
int8_t NormalByte(float n) { return (int8_t)std::max(-128.0f, std::min(127.0f, roundf(n * 64.0f))); }

/// The four vertex arrays of the display-list form; offsets into *at (positions, normals, colours, uvs).
void PutArrays(Image& im, const std::vector<ActorVertex>& verts, bool colours, uint32_t at[4]) {
  // The arrays run in parallel: entry i of each belongs to vertex i, which is why a draw can
  // repeat one index for all four.
  at[0] = im.Alloc(12 * verts.size());
  for (size_t i = 0; i < verts.size(); ++i)
    for (int c = 0; c < 3; ++c) im.PF(at[0] + 12 * (uint32_t)i + 4 * c, verts[i].pos[c]);
  // Three bytes per normal need no alignment; the next Alloc pads back to four.
  at[1] = im.Alloc(3 * verts.size(), 1);
  for (size_t i = 0; i < verts.size(); ++i)
    for (int c = 0; c < 3; ++c) im.P8(at[1] + 3 * (uint32_t)i + c, (uint8_t)NormalByte(verts[i].normal[c]));
  // Offset 0 stands for no colour array, as no array can lie at the start of the image, where the
  // header is.
  at[2] = 0;
  if (colours) {
    at[2] = im.Alloc(4 * verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
      for (int c = 0; c < 4; ++c) im.P8(at[2] + 4 * (uint32_t)i + c, verts[i].rgba[c]);
  }
  at[3] = im.Alloc(8 * verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    im.PF(at[3] + 8 * (uint32_t)i, verts[i].uv[0]);
    im.PF(at[3] + 8 * (uint32_t)i + 4, verts[i].uv[1]);
  }
}

/// Appends one primitive's draw to a command stream.
void AppendDraw(std::vector<uint8_t>& list, const ActorPrim& p) {
  // One opcode byte, a 16-bit count and four 16-bit indices per vertex, 3 + 8n bytes: a strip of
  // four takes 35.
  list.push_back(ActorDrawOpcode(p.kind));
  list.push_back((uint8_t)(p.indices.size() >> 8));
  list.push_back((uint8_t)p.indices.size());
  for (uint16_t i : p.indices)
    for (int a = 0; a < 4; ++a) {
      list.push_back((uint8_t)(i >> 8));
      list.push_back((uint8_t)i);
    }
}

/// Whether vertices of the vertex type carry a position-matrix (texture-matrix) slot byte ahead of
/// their indices, as the engine's vertex descriptor for that type has them.
bool HasPosMatrixSlot(uint8_t vertexType) {
  return vertexType == 18 || vertexType == 19 || vertexType == 20 || vertexType == 21 || vertexType == 22 ||
         vertexType == 25;
}
bool HasTexMatrixSlot(uint8_t vertexType) { return vertexType == 15 || vertexType == 20 || vertexType == 25; }

/// The hardware slot of a vertex's first bone among the primitive's matrices (0 when it has none).
uint8_t SlotOf(const ActorPrim& p, const ActorVertex& v) {
  // A matrix takes three slots, so a bone found third in the list has slot 6. Only the first ten
  // matrices are searched, and a bone that is not among them falls back to slot 0.
  for (size_t m = 0; m < p.matrices.size() && m < 10; ++m)
    if (p.matrices[m] == v.bones[0]) return (uint8_t)(3 * m);
  return 0;
}

/// Appends one soft-skin primitive's draw: each vertex's matrix slots, then its four indices.
void AppendSkinDraw(std::vector<uint8_t>& list, const ActorPrim& p, const std::vector<ActorVertex>& verts,
                    uint8_t vertexType) {
  list.push_back(ActorDrawOpcode(p.kind));
  list.push_back((uint8_t)(p.indices.size() >> 8));
  list.push_back((uint8_t)p.indices.size());
  for (uint16_t i : p.indices) {
    // An index past the vertices gets slot 0, which avoids a read beyond the array.
    const uint8_t slot = i < verts.size() ? SlotOf(p, verts[i]) : 0;
    // The slot bytes precede the indices, position before texture, and are written only for vertex
    // types that have them; the byte count per vertex therefore depends on the type. Slot 6 gives
    // 6 and then 36.
    if (HasPosMatrixSlot(vertexType)) list.push_back(slot);
    if (HasTexMatrixSlot(vertexType)) list.push_back((uint8_t)(30 + slot));
    for (int a = 0; a < 4; ++a) {
      list.push_back((uint8_t)(i >> 8));
      list.push_back((uint8_t)i);
    }
  }
}

// Rounds the list up to a multiple of 32, so the 35 bytes of a four-vertex draw become 64; a list
// already at a multiple is left alone.
void Pad32(std::vector<uint8_t>& list) {
  while (list.size() % 32) list.push_back(0);
}

// The order solid, colour key, alpha is a contract: the records store only counts and first
// indices for the parts, and these are right only if batches and primitives lie in this order. The
// pointers refer to the caller's vectors, which must outlive the result.
std::vector<const ActorBatch*> AllBatches(const std::vector<ActorBatch>& a, const std::vector<ActorBatch>& b,
                                          const std::vector<ActorBatch>& c) {
  std::vector<const ActorBatch*> out;
  for (auto* part : {&a, &b, &c})
    for (const ActorBatch& x : *part) out.push_back(&x);
  return out;
}

size_t PrimsOf(const std::vector<ActorBatch>& part) {
  size_t n = 0;
  for (const ActorBatch& b : part) n += b.prims.size();
  return n;
}

// Counts by noofVertices and not by indices, because in the vertex-buffer form each primitive uses
// up the next run of consecutive vertices.
size_t VertsOf(const std::vector<ActorBatch>& part) {
  size_t n = 0;
  for (const ActorBatch& b : part)
    for (const ActorPrim& p : b.prims) n += p.noofVertices;
  return n;
}

/// A mesh record at `at` (112 bytes) and its arrays.
void PutMesh(Image& im, uint32_t at, const ActorMeshDesc& m, bool async, ActorLayout* layout) {
  // The record itself lies inside a node record that is already allocated, so only its arrays are
  // appended here. Each array's offset is written into the record once the array has its place.
  const auto batches = AllBatches(m.solid, m.colourKey, m.alpha);
  const uint32_t batchAt = im.Alloc(16 * batches.size());
  size_t totalPrims = 0;
  for (const ActorBatch* b : batches) totalPrims += b->prims.size();
  const uint32_t primAt = im.Alloc(8 * totalPrims, 2);
  // Runs on across batches, so all primitive records form one array and a batch finds its own by
  // adding up the counts before it.
  uint32_t pi = 0;
  for (size_t i = 0; i < batches.size(); ++i) {
    im.P32(batchAt + 16 * (uint32_t)i, (uint32_t)batches[i]->prims.size());
    im.P32(batchAt + 16 * (uint32_t)i + 4, batches[i]->texture1);
    im.P32(batchAt + 16 * (uint32_t)i + 8, batches[i]->texture2);
    for (const ActorPrim& p : batches[i]->prims) {
      const uint32_t r = primAt + 8 * pi++;
      im.P8(r, (uint8_t)(p.kind + 1));
      im.P8(r + 1, p.flags);
      // The count follows the form: indices drawn from the list, or vertices taken from the
      // buffer.
      im.P16(r + 2, m.displayList ? (uint16_t)p.indices.size() : p.noofVertices);
    }
  }
  im.P32(at + 8, (uint32_t)batches.size());
  // Alloc returns an offset even for zero bytes, so an empty array has to be written as 0
  // explicitly.
  im.P32(at + 12, batches.empty() ? 0 : batchAt);
  im.P32(at + 16, totalPrims ? primAt : 0);
  im.P32(at + 20, (uint32_t)m.solid.size());
  im.P32(at + 24, (uint32_t)m.colourKey.size());
  im.P32(at + 28, (uint32_t)m.alpha.size());
  // With three solid and two colour-key primitives, the colour-key part starts at primitive 3 and
  // the alpha part at 5.
  const uint32_t firstCKeyPrim = (uint32_t)PrimsOf(m.solid), firstAlphaPrim = firstCKeyPrim + (uint32_t)PrimsOf(m.colourKey);
  im.P32(at + 32, firstCKeyPrim);
  im.P32(at + 36, firstAlphaPrim);
  // The vertex-buffer form ends here: it stores whole vertices and the first vertex of each part,
  // and leaves the display-list fields at zero.
  if (!m.displayList) {
    const uint32_t verts = im.Alloc(36 * m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) PutPrimVertex(im, verts + 36 * (uint32_t)i, m.vertices[i]);
    im.P32(at + 0, (uint32_t)m.vertices.size());
    im.P32(at + 4, m.vertices.empty() ? 0 : verts);
    const uint32_t firstCKeyVert = (uint32_t)VertsOf(m.solid);
    im.P32(at + 40, firstCKeyVert);
    im.P32(at + 44, firstCKeyVert + (uint32_t)VertsOf(m.colourKey));
    return;
  }
  im.P32(at + 76, 0x10);
  uint32_t arrays[4];
  PutArrays(im, m.vertices, m.colours, arrays);
  im.P32(at + 80, arrays[0]);
  im.P32(at + 84, arrays[1]);
  // The record holds the texture coordinates ahead of the colours, the reverse of the order in
  // which PutArrays returns them.
  im.P32(at + 88, arrays[3]);
  im.P32(at + 92, arrays[2]);
  std::vector<uint8_t> list;
  std::vector<std::pair<uint32_t, uint32_t>> segments, texOffsets;
  for (const ActorBatch* b : batches) {
    // An async mesh gets a single continuous list with texture commands between the batches, and
    // its table has one entry per batch. Otherwise each primitive is a padded segment of its own,
    // and the table has one entry per primitive.
    if (async) {
      std::pair<uint32_t, uint32_t> offs = {0, 0};
      for (int k = 0; k < 2; ++k) {
        // A missing texture emits nothing and keeps offset 0, which cannot be mistaken for a real
        // one: the earliest possible offset is 2, after the two command bytes.
        if (!(k ? b->texture2 : b->texture1)) continue;
        list.push_back(0x61);
        list.push_back((uint8_t)(0x94 + k));
        (k ? offs.second : offs.first) = (uint32_t)list.size();
        list.push_back(0);
        list.push_back(0);
        list.push_back(0);
      }
      texOffsets.push_back(offs);
      for (const ActorPrim& p : b->prims) AppendDraw(list, p);
      continue;
    }
    for (const ActorPrim& p : b->prims) {
      const uint32_t start = (uint32_t)list.size();
      AppendDraw(list, p);
      Pad32(list);
      // The length includes the padding, so starts and lengths are multiples of 32. Two
      // four-vertex strips give (0, 64) and (64, 64).
      segments.push_back({start, (uint32_t)list.size() - start});
    }
  }
  Pad32(list);
  // Offsets in the table count from the start of this list and not from the start of the image.
  const uint32_t listAt = im.Alloc(list.size(), 32);
  memcpy(im.b.data() + listAt, list.data(), list.size());
  // BuildActor passes the same layout for every mesh, so it keeps the list of the first
  // display-list mesh only.
  if (layout && !layout->displayList) layout->displayList = listAt;
  im.P32(at + 96, listAt);
  im.P32(at + 100, (uint32_t)list.size());
  const auto& table = async ? texOffsets : segments;
  const uint32_t tableAt = im.Alloc(8 * table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    im.P32(tableAt + 8 * (uint32_t)i, table[i].first);
    im.P32(tableAt + 8 * (uint32_t)i + 4, table[i].second);
  }
  im.P32(at + 104, table.empty() ? 0 : tableAt);
  // Display-list form: the parts start at their first segments.
  im.P32(at + 40, firstCKeyPrim);
  im.P32(at + 44, firstAlphaPrim);
}

// Header and patch records are allocated as one block, and the control points of each patch follow
// behind it. An empty list still yields a header with count 0, which is what emptyPatchBlock asks
// for.
uint32_t PutPatches(Image& im, const std::vector<ActorPatchDesc>& patches) {
  const uint32_t h = im.Alloc(16 + 64 * patches.size());
  im.P32(h, (uint32_t)patches.size());
  for (size_t i = 0; i < patches.size(); ++i) {
    const ActorPatchDesc& p = patches[i];
    const uint32_t r = h + 16 + 64 * (uint32_t)i;
    const uint32_t verts = im.Alloc(36 * p.controls.size());
    for (size_t k = 0; k < p.controls.size(); ++k) {
      const ActorVertex& v = p.controls[k];
      const uint32_t c = verts + 36 * (uint32_t)k;
      // Control points store texture coordinates, colour, normal, position, unlike the vertices of
      // PutPrimVertex.
      im.PF(c, v.uv[0]);
      im.PF(c + 4, v.uv[1]);
      for (int j = 0; j < 4; ++j) im.P8(c + 8 + j, v.rgba[j]);
      for (int j = 0; j < 3; ++j) im.PF(c + 12 + 4 * j, v.normal[j]);
      for (int j = 0; j < 3; ++j) im.PF(c + 24 + 4 * j, v.pos[j]);
    }
    im.P32(r, (uint32_t)p.type);
    im.P32(r + 8, (uint32_t)p.uControls);
    im.P32(r + 12, (uint32_t)p.vControls);
    im.P32(r + 16, 26);  // BVERTTYPE_PATCHCONTROL
    im.P32(r + 24, p.controls.empty() ? 0 : verts);
    im.P32(r + 40, (uint32_t)p.degree);
    im.P8(r + 44, p.tessU);
    im.P8(r + 45, p.tessV);
    im.P8(r + 46, p.tessU);
    im.P8(r + 47, p.tessV);
    im.P32(r + 48, p.texture);
    im.PF(r + 52, 1.0f);
    im.PF(r + 56, 1.0f);
  }
  return h;
}

uint32_t PutMorph(Image& im, const ActorMorphDesc& m) {
  // A 64-byte header, then one block of 32-byte records per target plus one more block. Fifteen
  // targets of four vertices take 64 + 32 * 4 * 16 = 2112 bytes.
  const uint32_t h = im.Alloc(64 + 32 * (size_t)m.verts * (size_t)(m.targets + 1));
  im.P32(h, (uint32_t)m.targets);
  im.P32(h + 4, (uint32_t)m.verts);
  im.P32(h + 16, (uint32_t)m.first);
  // A negative last means up to the final vertex.
  im.P32(h + 20, (uint32_t)(m.last < 0 ? m.verts : m.last));
  if (m.blocks.empty()) {
    // Without given blocks only the first block gets its vertex indices; all else stays zero.
    for (int32_t i = 0; i < m.verts; ++i) im.P32(h + 64 + 32 * (uint32_t)i + 12, (uint32_t)i);
  } else {
    // Bounded by both sizes: surplus records are ignored, and missing ones stay zero.
    for (size_t i = 0; i < m.blocks.size() && i < (size_t)m.verts * (size_t)(m.targets + 1); ++i) {
      const uint32_t r = h + 64 + 32 * (uint32_t)i;
      for (int c = 0; c < 3; ++c) im.PF(r + 4 * (uint32_t)c, m.blocks[i].pos[c]);
      im.P32(r + 12, m.blocks[i].index);
      for (int c = 0; c < 3; ++c) im.PF(r + 16 + 4 * (uint32_t)c, m.blocks[i].normal[c]);
    }
  }
  if (!m.weightKeyTimes.empty()) {
    im.P32(h + 8, 2);
    im.P16(h + 44, (uint16_t)m.weightKeyTimes.size());
    // The keys below store 65535, which this scale turns back into a weight of 1.0.
    for (int c = 0; c < 3; ++c) im.PF(h + 48 + 4 * c, 1.0f / 65535.0f);
    // Twelve bytes per key: the time at 0, the full weight at 2 and the target at 8; the remaining
    // bytes stay zero.
    const uint32_t keys = im.Alloc(12 * m.weightKeyTimes.size(), 2);
    for (size_t k = 0; k < m.weightKeyTimes.size(); ++k) {
      im.P16(keys + 12 * (uint32_t)k, m.weightKeyTimes[k]);
      im.P16(keys + 12 * (uint32_t)k + 2, 65535);
      im.P8(keys + 12 * (uint32_t)k + 8, m.weightKeyTarget);
    }
    im.P32(h + 60, keys);
  }
  return h;
}

void PutSkin(Image& im, const ActorDesc& d, ActorLayout* layout) {
  const ActorSkinDesc& s = d.skin;
  // The skin record sits inside the actor header from byte 32, so all k offsets are absolute and
  // the header must already be allocated.
  const uint32_t k = 32;
  const auto batches = AllBatches(s.solid, s.colourKey, s.alpha);
  const uint32_t batchAt = im.Alloc(16 * batches.size());
  size_t total = 0;
  for (const ActorBatch* b : batches) total += b->prims.size();
  // Eighteen bytes: the four of a mesh primitive, the matrix count at 4 and room for ten matrix
  // bytes from 8.
  const uint32_t primAt = im.Alloc(18 * total, 2);
  if (layout) layout->skinPrims = primAt;
  // The record index and the segment list advance together, one each per primitive, so primitive i
  // is also segment i.
  uint32_t pi = 0;
  std::vector<uint8_t> list;
  std::vector<std::pair<uint32_t, uint32_t>> segments;
  for (size_t i = 0; i < batches.size(); ++i) {
    im.P32(batchAt + 16 * (uint32_t)i, (uint32_t)batches[i]->prims.size());
    im.P32(batchAt + 16 * (uint32_t)i + 4, batches[i]->texture1);
    im.P32(batchAt + 16 * (uint32_t)i + 8, batches[i]->texture2);
    for (const ActorPrim& p : batches[i]->prims) {
      const uint32_t r = primAt + 18 * pi++;
      im.P8(r, (uint8_t)(p.kind + 1));
      im.P8(r + 1, p.flags);
      im.P16(r + 2, s.displayList ? (uint16_t)p.indices.size() : p.noofVertices);
      im.P8(r + 4, (uint8_t)p.matrices.size());
      for (size_t m = 0; m < p.matrices.size() && m < 10; ++m) im.P8(r + 8 + (uint32_t)m, p.matrices[m]);
      const uint32_t start = (uint32_t)list.size();
      AppendSkinDraw(list, p, s.vertices, d.vertexType);
      Pad32(list);
      segments.push_back({start, (uint32_t)list.size() - start});
    }
  }
  im.P32(k + 8, (uint32_t)batches.size());
  im.P32(k + 12, batches.empty() ? 0 : batchAt);
  im.P32(k + 16, total ? primAt : 0);
  im.P32(k + 20, (uint32_t)s.solid.size());
  im.P32(k + 24, (uint32_t)s.colourKey.size());
  im.P32(k + 28, (uint32_t)s.alpha.size());
  const uint32_t firstCKey = (uint32_t)PrimsOf(s.solid), firstAlpha = firstCKey + (uint32_t)PrimsOf(s.colourKey);
  im.P32(k + 32, firstCKey);
  im.P32(k + 36, firstAlpha);
  im.P8(k + 48, s.bonesPerVertex);
  const bool single = s.bonesPerVertex == 1;
  if (!s.patches.empty()) im.P32(k + 92, PutPatches(im, s.patches));
  if (!s.displayList) {
    // Blended vertices (BVERTTYPE_BLENDEDSINGLE, 52 bytes); each vertex's matrix bytes are the
    // hardware slots of its bones among the matrices of the primitive that draws it, the first slot
    // kept in byte 3 as well.
    std::vector<const ActorPrim*> owner(s.vertices.size(), nullptr);
    // Hands out the vertices in drawing order: with two primitives of four, vertex 5 belongs to
    // the second. Vertices left over have no owner and get slot 0 for each bone.
    size_t cursor = 0;
    for (const ActorBatch* b : batches)
      for (const ActorPrim& p : b->prims)
        for (uint16_t n = 0; n < p.noofVertices && cursor < owner.size(); ++n) owner[cursor++] = &p;
    const uint32_t verts = im.Alloc(52 * s.vertices.size());
    for (size_t i = 0; i < s.vertices.size(); ++i) {
      const ActorVertex& v = s.vertices[i];
      const uint32_t a = verts + 52 * (uint32_t)i;
      for (int c = 0; c < 3; ++c) im.PF(a + 4 * c, v.pos[c]);
      for (int c = 0; c < 3; ++c) im.PF(a + 12 + 4 * c, v.weights[c]);
      for (int c = 0; c < 3; ++c) {
        uint8_t slot = 0;
        if (owner[i])
          for (size_t m = 0; m < owner[i]->matrices.size() && m < 10; ++m)
            if (owner[i]->matrices[m] == v.bones[c]) slot = (uint8_t)(3 * m);
        im.P8(a + 24 + c, slot);
        if (c == 0) im.P8(a + 27, slot);
      }
      for (int c = 0; c < 3; ++c) im.PF(a + 28 + 4 * c, v.normal[c]);
      for (int c = 0; c < 4; ++c) im.P8(a + 40 + c, v.rgba[c]);
      im.PF(a + 44, v.uv[0]);
      im.PF(a + 48, v.uv[1]);
    }
    im.P32(k + 0, (uint32_t)s.vertices.size());
    im.P32(k + 4, s.vertices.empty() ? 0 : verts);
    im.P16(k + 50, s.flags);
    return;
  }
  // Bit 0x10 goes with the shorter one-bone records written below; the vertex-buffer form above
  // stores the given flags alone.
  im.P16(k + 50, (uint16_t)(0x2 | (single ? 0x10 : 0) | s.flags));
  uint32_t arrays[4];
  PutArrays(im, s.vertices, true, arrays);
  im.P32(k + 64, arrays[0]);
  im.P32(k + 68, arrays[1]);
  im.P32(k + 72, arrays[3]);
  im.P32(k + 76, arrays[2]);
  im.P32(k + 80, (uint32_t)s.vertices.size());
  im.P32(k + 84, (uint32_t)s.vertices.size());
  // Each record begins with three floats and the bone bytes. Only the longer one, for several
  // bones, also has the three weights at 16.
  const uint32_t rec = single ? 16 : 32;
  // Two arrays of the same shape: the first pass holds positions and goes to k + 4, the second
  // holds normals and goes to k + 96. In the vertex-buffer form k + 4 holds the blended vertices
  // instead.
  for (int which = 0; which < 2; ++which) {
    const uint32_t extra = im.Alloc(rec * s.vertices.size());
    for (size_t i = 0; i < s.vertices.size(); ++i) {
      const ActorVertex& v = s.vertices[i];
      const uint32_t a = extra + rec * (uint32_t)i;
      for (int c = 0; c < 3; ++c) im.PF(a + 4 * c, which ? v.normal[c] : v.pos[c]);
      for (int c = 0; c < (single ? 1 : 3); ++c) im.P8(a + 12 + c, v.bones[c]);
      if (!single) {
        if (!which) im.P8(a + 15, (uint8_t)i);
        for (int c = 0; c < 3; ++c) im.PF(a + 16 + 4 * c, v.weights[c]);
      }
    }
    im.P32(which ? k + 96 : k + 4, s.vertices.empty() ? 0 : extra);
  }
  Pad32(list);
  const uint32_t listAt = im.Alloc(list.size(), 32);
  memcpy(im.b.data() + listAt, list.data(), list.size());
  im.P32(k + 56, listAt);
  im.P32(k + 60, (uint32_t)list.size());
  const uint32_t segAt = im.Alloc(8 * segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    im.P32(segAt + 8 * (uint32_t)i, segments[i].first);
    im.P32(segAt + 8 * (uint32_t)i + 4, segments[i].second);
  }
  im.P32(k + 52, segments.empty() ? 0 : segAt);
  // Each primitive made exactly one segment, so the first primitive of a part is also its first
  // segment.
  im.P32(k + 40, firstCKey);
  im.P32(k + 44, firstAlpha);
}

}  // namespace

uint8_t ActorDrawOpcode(int kind) {
  static const uint8_t kOps[7] = {0xB8, 0xA8, 0xB0, 0x90, 0x98, 0xA0, 0x80};
  // A kind outside 0 to 6 falls back to entry 3. Bit 0 is set on every opcode, so kind 4 gives
  // 0x99.
  return (uint8_t)(kOps[kind < 0 || kind > 6 ? 3 : kind] | 1);
}

// Builds the image front to back, filling in offsets as the blocks they refer to are placed.
// Blocks that others point at, such as the nodes, are allocated before any link to them is
// written. The layout is optional and receives a copy of the offsets at the end.
std::vector<uint8_t> BuildActor(const ActorDesc& d, ActorLayout* layout) {
  Image im;
  ActorLayout lay;
  // The header must be the first allocation, because its fields are written at absolute offsets.
  im.Alloc(244);
  const size_t n = d.nodes.size();
  im.P32(4, (uint32_t)d.groupId << 16);
  im.P32(164, d.flags | (d.softSkin ? 1u : 0u));
  im.PF(188, d.maxRadius);
  for (int i = 0; i < 6; ++i) im.PF(192 + 4 * i, d.bounds[i]);
  im.P8(216, d.paletteSize);
  im.P8(217, d.vertexType);
  im.P32(228, d.nodeNames);
  im.P8(241, (uint8_t)n);

  // Nodes and their rings.
  for (size_t i = 0; i < n; ++i) lay.nodes.push_back(im.Alloc(308));
  lay.nodeTable = n ? im.Alloc(4 * n) : 0;
  im.P32(236, lay.nodeTable);
  auto childrenOf = [&](int parent) {
    std::vector<int> out;
    for (size_t i = 0; i < n; ++i)
      if (d.nodes[i].parent == parent) out.push_back((int)i);
    return out;
  };
  // Parent -1 stands for the roots. Siblings form a circular list in index order: next at 272,
  // previous at 276, parent at 280. In a ring of three the first node's previous is (0 + 3 - 1) %
  // 3 = 2, and a lone node points at itself.
  for (int parent = -1; parent < (int)n; ++parent) {
    const std::vector<int> ring = childrenOf(parent);
    for (size_t k = 0; k < ring.size(); ++k) {
      const uint32_t at = lay.nodes[(size_t)ring[k]];
      im.P32(at + 272, lay.nodes[(size_t)ring[(k + 1) % ring.size()]]);
      im.P32(at + 276, lay.nodes[(size_t)ring[(k + ring.size() - 1) % ring.size()]]);
      im.P32(at + 280, parent < 0 ? 0 : lay.nodes[(size_t)parent]);
    }
    if (parent < 0 && !ring.empty()) im.P32(160, lay.nodes[(size_t)ring[0]]);
    // A parent points only at its first child; the others are reached through the ring.
    if (parent >= 0 && !ring.empty()) im.P32(lay.nodes[(size_t)parent] + 284, lay.nodes[(size_t)ring[0]]);
  }

  // The event string pool: every name and argument, the first at offset 0.
  std::string pool;
  std::map<std::string, uint32_t> at;
  // Returns the offset of a string in the pool and adds it on first sight, so equal strings share
  // one copy. With "step" at 0, the next new string starts at 5, after the terminator.
  auto intern = [&](const std::string& s) {
    auto it = at.find(s);
    if (it != at.end()) return it->second;
    const uint32_t o = (uint32_t)pool.size();
    pool += s;
    pool.push_back(0);
    at[s] = o;
    return o;
  };
  // Every string has to be interned before the pool is copied into the image below. The later
  // calls, made while the events are written, then only look up offsets.
  for (const ActorNodeDesc& node : d.nodes)
    for (const ActorEventDesc& e : node.events) {
      intern(e.name);
      intern(e.argument);
    }
  lay.eventPool = pool.empty() ? 0 : im.Alloc(pool.size(), 1);
  if (!pool.empty()) memcpy(im.b.data() + lay.eventPool, pool.data(), pool.size());
  im.P32(220, lay.eventPool);

  // Node records.
  for (size_t i = 0; i < n; ++i) {
    const ActorNodeDesc& node = d.nodes[i];
    const uint32_t a = lay.nodes[i];
    std::vector<const std::vector<ActorKey>*> pos, rot, scl;
    // Collects the node's tracks from all segments, the same lists the segment loop gathers again
    // before it writes keys. Both must stay alike, or the stored keys would not match the bases
    // and scales written here.
    for (const ActorSegmentDesc& s : d.segments)
      if (i < s.anims.size()) {
        pos.push_back(&s.anims[i].position);
        rot.push_back(&s.anims[i].orientation);
        scl.push_back(&s.anims[i].scale);
      }
    PutQuant(im, a, QuantFor(pos, 3, &node.positionQuant), false);
    PutQuant(im, a + 32, QuantFor(rot, 4, &node.orientationQuant), true);
    PutQuant(im, a + 80, QuantFor(scl, 3, &node.scaleQuant), false);
    im.P8(a + 112, node.type);
    // The track flags: which kinds of tracks the node has in any segment.
    uint8_t trackFlags = 0;
    for (const ActorSegmentDesc& s : d.segments)
      if (i < s.anims.size()) {
        if (!s.anims[i].position.empty()) trackFlags |= 0x1;
        if (!s.anims[i].orientation.empty()) trackFlags |= 0x2;
        if (!s.anims[i].scale.empty()) trackFlags |= 0x4;
      }
    im.P8(a + 113, (uint8_t)(node.flags | trackFlags));
    im.P32(a + 116, (uint32_t)i);
    im.P32(a + 120, StringCRC(node.name));
    im.P32(a + 124, (uint32_t)node.events.size());
    im.P32(lay.nodeTable + 4 * (uint32_t)i, 0);
    uint32_t events = 0;
    if (!node.events.empty()) {
      events = im.Alloc(16 * node.events.size());
      for (size_t e = 0; e < node.events.size(); ++e) {
        const uint32_t r = events + 16 * (uint32_t)e;
        im.P32(r, (uint32_t)node.events[e].frame);
        im.P32(r + 4, intern(node.events[e].name));
        im.P32(r + 8, intern(node.events[e].argument));
        im.P8(r + 12, node.events[e].type);
      }
    }
    // Pushed for nodes without events too, as 0, so that the layout's lists stay indexed by node.
    lay.events.push_back(events);
    im.P32(a + 288, events);
    // The bytes from 128 are shared: type 1 keeps its matrix and palette index there, the mesh
    // types their mesh record.
    if (node.type == 1) {
      for (int k = 0; k < 16; ++k) im.PF(a + 128 + 4 * k, node.invBind[k]);
      im.P32(a + 192, (uint32_t)node.paletteIndex);
    }
    // Type 4 is the one whose list is built in the async manner.
    if (node.type == 2 || node.type == 4 || node.type == 5 || node.type == 6) PutMesh(im, a + 128, node.mesh, node.type == 4, &lay);
    if (!node.patches.empty() || node.emptyPatchBlock) im.P32(a + 296, PutPatches(im, node.patches));
    const uint32_t morph = node.morph ? PutMorph(im, node.morphDesc) : 0;
    lay.morphs.push_back(morph);
    if (morph) im.P32(a + 292, morph);
    const uint32_t name = im.Alloc(node.name.size() + 1, 1);
    memcpy(im.b.data() + name, node.name.c_str(), node.name.size() + 1);
    im.P32(a + 304, name);
  }

  // Segments: the table, then each record with its node table and animation records.
  const size_t ns = d.segments.size();
  lay.segmentTable = ns ? im.Alloc(4 * ns) : 0;
  im.P32(180, lay.segmentTable);
  im.P32(184, (uint32_t)ns);
  for (size_t s = 0; s < ns; ++s) {
    const ActorSegmentDesc& seg = d.segments[s];
    const uint32_t r = im.Alloc(48);
    lay.segments.push_back(r);
    im.P32(lay.segmentTable + 4 * (uint32_t)s, r);
    im.P32(r, StringCRC(seg.name));
    // Times are stored in 1024ths of a frame, so frame 8 becomes 8192. Key times stay in whole
    // frames.
    im.P32(r + 4, (uint32_t)(seg.startFrame * 1024));
    im.P32(r + 8, (uint32_t)(seg.endFrame * 1024));
    im.P32(r + 12, (uint32_t)seg.ticksPerFrame);
    im.P32(r + 24, seg.type.empty() ? 0 : StringCRC(seg.type));
    // The group: the run of consecutive segments of this one's type.
    size_t first = s, last = s;
    while (first > 0 && d.segments[first - 1].type == seg.type && !seg.type.empty()) --first;
    while (last + 1 < ns && d.segments[last + 1].type == seg.type && !seg.type.empty()) ++last;
    // Position within the group, then its size. Types a, a, b give (0, 2), (1, 2), (0, 1); a
    // segment without a type is a group of its own, (0, 1).
    im.P8(r + 28, (uint8_t)(s - first));
    im.P8(r + 29, (uint8_t)(last - first + 1));
    im.P16(r + 30, seg.flags);
    // A negative count means one entry for each node of the actor.
    const int entries = seg.noofNodes < 0 ? (int)n : seg.noofNodes;
    im.P32(r + 32, (uint32_t)entries);
    const uint32_t table = entries ? im.Alloc(4 * (size_t)entries) : 0;
    im.P32(r + 40, table);
    // Tracks past the table are left out, and entries without tracks keep the 0 that Alloc gave
    // them.
    for (int k = 0; k < entries && (size_t)k < seg.anims.size(); ++k) {
      const ActorAnim& anim = seg.anims[(size_t)k];
      if (anim.position.empty() && anim.scale.empty() && anim.orientation.empty() && !anim.emptyPosition) continue;
      std::vector<const std::vector<ActorKey>*> pos, rot, scl;
      for (const ActorSegmentDesc& o : d.segments)
        if ((size_t)k < o.anims.size()) {
          pos.push_back(&o.anims[(size_t)k].position);
          rot.push_back(&o.anims[(size_t)k].orientation);
          scl.push_back(&o.anims[(size_t)k].scale);
        }
      const uint32_t rec = im.Alloc(20);
      lay.animRecords.push_back(rec);
      im.P32(table + 4 * (uint32_t)k, rec);
      im.P16(rec, (uint16_t)anim.position.size());
      im.P16(rec + 2, (uint16_t)anim.scale.size());
      im.P16(rec + 4, (uint16_t)anim.orientation.size());
      // The table may be longer than the node list, and an entry beyond it has no node to choose a
      // quantisation.
      const ActorNodeDesc* owner = (size_t)k < d.nodes.size() ? &d.nodes[(size_t)k] : nullptr;
      if (!anim.position.empty() || anim.emptyPosition) {
        const uint32_t keys = PutKeys(im, anim.position, QuantFor(pos, 3, owner ? &owner->positionQuant : nullptr), false);
        im.P32(rec + 8, keys ? keys : im.Alloc(0, 2));
        // Replaces the offset written just above, which for a zero-length array would point at
        // whatever is allocated next, by eight zero bytes of its own.
        if (anim.position.empty()) im.P32(rec + 8, im.Alloc(8, 2));  // an array holding no key
      }
      if (!anim.scale.empty())
        im.P32(rec + 12, PutKeys(im, anim.scale, QuantFor(scl, 3, owner ? &owner->scaleQuant : nullptr), false));
      if (!anim.orientation.empty())
        im.P32(rec + 16, PutKeys(im, anim.orientation, QuantFor(rot, 4, owner ? &owner->orientationQuant : nullptr), true));
    }
    const uint32_t name = im.Alloc(seg.name.size() + 1, 1);
    memcpy(im.b.data() + name, seg.name.c_str(), seg.name.size() + 1);
    im.P32(r + 44, name);
  }
  if (d.softSkin) PutSkin(im, d, &lay);
  while (im.b.size() % 32) im.b.push_back(0);
  if (layout) *layout = lay;
  return im.b;
}

// Makes a root and one child, and a single segment in which only the child is keyed.
ActorDesc CamActorDesc(const CamActorTake& take, bool withCameraNode) {
  ActorDesc d;
  ActorNodeDesc root, camera;
  root.name = "root";
  camera.name = withCameraNode ? "cameranode" : "lens";
  camera.parent = 0;
  d.nodes = {root, camera};
  ActorSegmentDesc seg;
  seg.name = take.name;
  seg.endFrame = take.endFrame;
  // Tracks are indexed by node: entry 0, the root, stays empty and gets no record from BuildActor,
  // while entry 1 is the camera.
  seg.anims.resize(2);
  seg.anims[1].position = take.position;
  seg.anims[1].orientation = take.orientation;
  seg.anims[1].scale = take.scale;
  d.segments = {seg};
  return d;
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. Its order is the order in which both functions below append segments.
const std::vector<std::string>& CharacterAnimationNames() {
  static const std::vector<std::string> names = {
      "breathe", "walk", "run", "jog", "boostsprint", "phonebooth_breathe", "asteroidbreathe", "spinattack",
      "spinattackunwind", "spinattackend", "sprintstart", "sprint", "jump", "fall", "land", "buttbouncefall",
      "buttbounceland", "hit", "hitpose", "sprintrecoil", "growlstanding", "rungrowl", "winchflat", "winchend",
      "stunrun", "runbash", "wakeypunch", "tonguelash", "noarms", "grappleswing", "puffstart", "puff", "puffend",
      "runlaser", "lasersweepright", "defeated1", "defeated2", "defeated3", "signfightastart", "right", "righthold",
      "rightreturn", "midhold", "left", "lefthold", "leftreturn", "signfightawin", "signfightawinb", "newsign",
      "netstruggle", "ledgegrabhang", "ledgeonehandidle", "ledgeshimmyleft", "ledgeshimmyright", "ledgegrabflipup",
      "ledgegrabflipupland", "ledgefallgrab", "ledgefall2handgrab", "quicktrip", "wakeykick", "wakeyshove",
      "wakeylaser", "wakeykickfail", "wakeypunchfail", "wakeyshovefail", "wakeylaserfail", "fire", "leverplatform",
      "stomp", "hurt", "step_left", "step_right", "jump_up", "charge", "attacka", "attackb", "attackc", "runattacka",
      "runattackb", "runattackc", "aimleft", "aimright", "shoot", "electrified", "trainbreathe", "trainwalk",
      "rocketshake", "trainbreathewinning", "trainwalkwinning", "trainbreathelosing", "trainwalklosing", "pullloop",
      "idle1", "idle2", "idle3", "custom"};
  return names;
}

// Adds a still segment for each listed name the actor lacks. Returns false and changes nothing
// when there is no actor, no such pose or fewer than one frame.
bool AddCharacterAnimations(ActorDesc* actor, const std::string& pose, int frames,
                            const std::vector<std::string>& leaveOut) {
  if (!actor || frames < 1) return false;
  // Should several segments carry the pose's name, the last one is used, as in the source parser's
  // name map.
  const ActorSegmentDesc* from = nullptr;
  for (const ActorSegmentDesc& s : actor->segments)
    if (s.name == pose) from = &s;
  if (!from) return false;
  // Held keys: each track's first value at the start and at the end.
  std::vector<ActorAnim> held(from->anims.size());
  for (size_t n = 0; n < from->anims.size(); ++n) {
    const ActorAnim& a = from->anims[n];
    auto hold = [frames](const std::vector<ActorKey>& track, std::vector<ActorKey>* out) {
      if (track.empty()) return;
      // Both keys take the track's first value, so any movement in the pose is dropped: a first
      // position of (1, 2, 3) with 30 frames gives (1, 2, 3) at 0 and again at 30. An empty track
      // stays empty.
      ActorKey first = track.front(), last = track.front();
      first.time = 0, last.time = (uint16_t)frames;
      *out = {first, last};
    };
    hold(a.position, &held[n].position);
    hold(a.orientation, &held[n].orientation);
    hold(a.scale, &held[n].scale);
  }
  // Collected apart, because the loop below is still walking the actor's segments and appending to
  // them could move them under it.
  std::vector<ActorSegmentDesc> added;
  for (const std::string& name : CharacterAnimationNames()) {
    bool present = std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end();
    for (const ActorSegmentDesc& s : actor->segments) present = present || s.name == name;
    if (present) continue;
    ActorSegmentDesc s;
    s.name = name;
    s.startFrame = 0;
    s.endFrame = frames;
    s.anims = held;
    added.push_back(s);
  }
  actor->segments.insert(actor->segments.end(), added.begin(), added.end());
  return true;
}

// Builds a small character: a root with a square mesh and morph shapes, its bones as direct
// children, and one short segment per animation name.
ActorDesc CharacterActorDesc(const std::vector<std::string>& moreAnimations) {
  static const char* const kBones[] = {"neck", "spine", "spine2", "rshoulder", "lshoulder", "jaw", "origin"};
  ActorDesc d;
  ActorNodeDesc root;
  root.name = "root";
  root.type = 2;
  for (int k = 0; k < 4; ++k) {
    ActorVertex v;
    // The corners of a 4 by 4 square in strip order: (0,0), (0,4), (4,0), (4,4).
    v.pos[0] = (float)(k >> 1) * 4;
    v.pos[1] = (float)(k & 1) * 4;
    root.mesh.vertices.push_back(v);
  }
  ActorPrim quad;
  quad.kind = 4;
  quad.noofVertices = 4;
  quad.indices = {0, 1, 2, 3};
  ActorBatch batch;
  batch.prims = {quad};
  root.mesh.solid = {batch};
  // The eye shapes (default, mad, sad) and the mouth shapes (default to the last lip-sync shape).
  root.morph = true;
  root.morphDesc.targets = 3 + 12;
  root.morphDesc.verts = 4;
  // The root has to go in first, since the bones name it as parent 0.
  d.nodes.push_back(root);
  for (const char* bone : kBones) {
    ActorNodeDesc n;
    n.name = bone;
    n.parent = 0;
    d.nodes.push_back(n);
  }
  std::vector<std::string> names = CharacterAnimationNames();
  names.insert(names.end(), moreAnimations.begin(), moreAnimations.end());
  int frame = 0;
  // Segments follow one another on a common time line, eight frames long with two between them: 0
  // to 8, 10 to 18, 20 to 28. Key times use the same numbering, so they start at the segment's own
  // first frame.
  for (const std::string& name : names) {
    ActorSegmentDesc s;
    s.name = name;
    s.startFrame = frame;
    s.endFrame = frame + 8;
    ActorAnim a;
    ActorKey from, to;
    from.time = (uint16_t)frame, to.time = (uint16_t)(frame + 8);
    to.v[0] = 10;
    a.position = {from, to};
    // One entry only, so just node 0, the root, is animated; the bones have no tracks.
    s.anims = {a};
    d.segments.push_back(s);
    frame += 10;
  }
  return d;
}

}  // namespace qftools
