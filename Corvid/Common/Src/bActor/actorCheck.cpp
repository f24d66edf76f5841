// The actor image's checker: before anything is swapped or converted, every record and array the
// image refers to is found inside it, each node index is in range and used once, sibling rings close
// with matching back links, display lists hold only what the drawing sends and index inside their
// arrays, and no two records overlap (a key or vertex array shared by several tracks or meshes is
// one region). The regions found are handed to the fix-up walker so each is swapped exactly once.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "actorCheck.h"
#include "bKernel/heap.h"
#include "sdk/gxregs.h"

namespace bactor {

// Binary search, so it gives right answers only once Checker::Overlaps has sorted the regions by
// start and left one per start. A region found at start under another kind gives nullptr, as does
// an empty map, where hi begins at -1. The pointer goes into the regions array and dies with it.
Region* RegionMap::Find(u32 start, u8 kind) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (regions[mid].start == start) return regions[mid].kind == kind ? &regions[mid] : nullptr;
    if (regions[mid].start < start)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

// Clearing cap along with the pointer matters: Claim grows the array when count equals cap, so a
// freed map begins again at 64 entries instead of writing through a null pointer.
void RegionMap::Free() {
  bkHeapFree(regions);
  regions = nullptr;
  count = cap = 0;
}

namespace {

// Kinds that several records may share: the walker swaps them once.
bool Shareable(u8 kind) {
  // A kind not listed here must have a single owner. Two meshes naming the same batch array, for
  // instance, claim the same start twice, and Overlaps refuses the image.
  switch (kind) {
    case kRegKeys3:
    case kRegKeys4:
    case kRegPositions:
    case kRegBytes:
    case kRegTexCoords:
    case kRegFloats:
    case kRegDisplayList: return true;
    default: return false;
  }
}

// The draw opcodes of the command stream; the low three bits are the vertex format.
bool IsDrawOpcode(u8 op) {
  // Masking with 0xF8 drops the vertex format: 0x91 becomes 0x90, triangles, with format 1 in the
  // low bits. Callers test the format themselves.
  switch (op & 0xF8) {
    case GX_QUADS:
    case GX_TRIANGLES:
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
    case GX_LINES:
    case GX_LINESTRIP:
    case GX_POINTS: return true;
    default: return false;
  }
}

// State of one pass over one image. Failure is sticky: once ok is false, Claim, Str and Range
// refuse at once, which is why many callers ignore their results and test ok later. The first five
// fields have no defaults and are filled by position in CheckActorImage, so their order must be
// kept.
struct Checker {
  const u8* img;
  u32 size;
  RegionMap* map;
  char* why;
  int whyLen;
  bool ok = true;
  u8 noofNodes = 0;
  u8 paletteSize = 0;
  u8 vertexType = 0;
  u32 eventPool = 0;
  // MeshArrays fills this and Node reads it to bound the morph targets. Node zeroes it before each
  // mesh, or counts from the previous node would carry over.
  u32 meshMax[4] = {};  // one past the largest index of each array the last display-list mesh reads
  // One bit per index, 256 in all, enough for any 8-bit node count.
  u8 seen[32] = {};  // node indices met so far

  // The format string is argument 2 because the implicit this counts as argument 1.
  bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // No bounds test here: the word must lie in a record already claimed or in a range the caller
  // has compared with size.
  u32 W(u32 off) const { return Rd32(img + off); }
  s32 S(u32 off) const { return (s32)Rd32(img + off); }

  /// Records [off, off + len) as a region of kind; the range must lie inside the image and be aligned.
  bool Claim(u32 off, unsigned long long len, u8 kind, const char* what, u32 align = 4, u16 param = 0) {
    // After a failure nothing more is recorded, so a false result also tells the caller not to
    // read the range.
    if (!ok) return false;
    // Offset 0 means "no array", which is acceptable only with a length of 0. The header alone
    // really starts there.
    if (off == 0 && len && kind != kRegHeader) return Fail("%s has no offset", what);
    // The sum is taken in 64 bits. In 32 bits, offset 0xFFFFFFF0 with length 0x20 would wrap to
    // 0x10 and pass.
    if ((unsigned long long)off + len > size) return Fail("%s at 0x%x (%llu bytes) is outside the image", what, off, len);
    if (align > 1 && (off % align)) return Fail("%s at 0x%x is misaligned", what, off);
    // An empty range still has its offset tested above but leaves no region, so Find returns
    // nullptr for it and it cannot collide with a neighbour in Overlaps.
    if (!len) return true;
    if (map->count == map->cap) {
      const int cap = map->cap ? map->cap * 2 : 64;
      // The map's pointer and capacity change only after the new block is known to exist. Capacity
      // runs 64, 128, 256 and so on.
      Region* grown = (Region*)bkHeapRealloc(map->regions, (unsigned)cap * sizeof(Region));
      if (!grown) return Fail("out of memory checking it");
      map->regions = grown;
      map->cap = cap;
    }
    // The end is exclusive and fits 32 bits, since it was found to be no larger than size.
    map->regions[map->count++] = {off, (u32)(off + len), kind, 0, param};
    return true;
  }

  /// A zero-terminated string at off.
  bool Str(u32 off, const char* what) {
    // Strings are tested but not claimed, so several names may share the same text without
    // counting as an overlap.
    if (!ok) return false;
    if (off >= size || !memchr(img + off, 0, size - off)) return Fail("%s at 0x%x is not a string inside the image", what, off);
    return true;
  }

  // Tests only where something starts, its length being unknown here. Offset 0 passes, and so does
  // an offset equal to size.
  bool Range(u32 off, const char* what) {
    if (ok && off > size) return Fail("%s at 0x%x is outside the image", what, off);
    return ok;
  }

  bool Header();
  bool Nodes(u32 root);
  bool Node(u32 n);
  bool Events(u32 n);
  bool Mesh(u32 m, bool async);
  bool DisplayList(u32 list, u32 begin, u32 end, u32 maxIndex[4]);
  bool MeshArrays(u32 m, const u32 maxIndex[4]);
  bool SkinDisplayList(u32 list, u32 begin, u32 end, u32 maxIndex[4]);
  bool Patches(u32 h);
  bool Morph(u32 m, u32 positions, u32 normals);
  bool Segments();
  bool Skin();
  bool Overlaps();
};

// Only the first failure writes the message; later ones, often consequences of it, leave it alone.
// It returns false so that callers can fail and return in one statement.
bool Checker::Fail(const char* fmt, ...) {
  if (ok) {
    va_list args;
    va_start(args, fmt);
    vsnprintf(why, (size_t)whyLen, fmt, args);
    va_end(args);
  }
  ok = false;
  return false;
}

// The fixed offsets below can be read only after the size test. Node count, palette size, vertex
// type and event pool must be loaded before Nodes and Skin, which judge their records by them.
// Overlaps runs last because it needs every claim and reorders the map.
bool Checker::Header() {
  if (size < sizeof(_TBActor)) return Fail("%u bytes cannot hold an actor header", size);
  if ((uintptr_t)img & 3) return Fail("the image is misaligned");
  Claim(0, sizeof(_TBActor), kRegHeader, "the header");
  noofNodes = img[241];
  paletteSize = img[216];
  vertexType = img[217];
  eventPool = W(220);
  Range(eventPool, "the event string pool");
  Range(W(224), "the segment names");
  const u32 root = W(160);
  // Root and count must be both zero or both non-zero: 5 nodes with root 0 fails, and so does a
  // root with a count of 0.
  if (!root != !noofNodes) return Fail("%u nodes but root node offset 0x%x", noofNodes, root);
  if (noofNodes) Claim(W(236), 4ull * noofNodes, kRegNodePtrs, "the node table");
  if (root) Nodes(root);
  if (ok) Segments();
  if (ok && (W(164) & BACTORFLAG_SOFTSKIN)) Skin();
  return ok && Overlaps();
}

// Every ring from the root, depth first with an explicit stack: each node index once, rings closed
// with matching back links, every node's parent the ring's parent.
bool Checker::Nodes(u32 root) {
  // Each entry is a ring still to walk, with the offset of the node owning it; the root ring has
  // parent 0. An entry is pushed only for a node whose index was new, and there are at most 255 of
  // those, so 256 entries are enough.
  struct Ring {
    u32 first, parent;
  } stack[256];
  int top = 0;
  stack[top++] = {root, 0};
  unsigned total = 0;
  while (top > 0 && ok) {
    const Ring ring = stack[--top];
    u32 cur = ring.first;
    unsigned length = 0;
    for (;;) {
      // The claim must come before any field of the node is read, because cur is still an unproven
      // offset when it is the root or a first child.
      if (!Claim(cur, sizeof(_TBActorNode), kRegNode, "a node")) return false;
      const s32 index = S(cur + 116);
      if (index < 0 || index >= noofNodes) return Fail("node at 0x%x has index %d of %u nodes", cur, index, noofNodes);
      // This also ends cycles in the tree: a child link leading back to an ancestor meets an index
      // already marked. Index 13, for example, is bit 5 of byte 1.
      if (seen[index >> 3] & (1 << (index & 7))) return Fail("node index %d is used twice", index);
      seen[index >> 3] |= (u8)(1 << (index & 7));
      if (W(cur + 280) != ring.parent) return Fail("node %d does not name its ring's parent", index);
      if (!Node(cur)) return false;
      if (const u32 children = W(cur + 284)) {
        if (top >= 256) return Fail("the node tree nests deeper than its node count");
        stack[top++] = {children, cur};
      }
      ++total;
      if (++length > noofNodes) return Fail("a sibling ring does not close");
      const u32 next = W(cur + 272);
      // The whole next node must fit before its back link at offset 276 is read, one line further
      // on. Claim looks at it again when the walk moves there.
      if (next == 0 || (unsigned long long)next + sizeof(_TBActorNode) > size || (next & 3))
        return Fail("node %d has a bad next sibling 0x%x", index, next);
      if (W(next + 276) != cur) return Fail("node %d's next sibling does not point back at it", index);
      // The ring closes only on its first node. A node without siblings names itself as both next
      // and previous, and so leaves after one round.
      if (next == ring.first) break;
      cur = next;
    }
  }
  // Indexes are unique and below the count, so equal totals mean that every index from 0 to
  // noofNodes - 1 was met.
  if (ok && total != noofNodes) return Fail("the node tree holds %u nodes, the header says %u", total, noofNodes);
  return ok;
}

// The mesh is examined before the morph block, since the morph limits come from the arrays the
// mesh was found to have. Results of Events and Patches are dropped on purpose: ok keeps a failure
// until it is tested below.
bool Checker::Node(u32 n) {
  const u8 type = img[n + 112];
  if (type > BACTORNODETYPE_MESHPATCH) return Fail("node at 0x%x has unknown kind %u", n, type);
  Events(n);
  if (const u32 patch = W(n + 296)) Patches(patch);
  // Morph targets write into the node's mesh: a node without one has nowhere to put a vertex.
  u32 morphPositions = 0, morphNormals = 0;
  if (type == BACTORNODETYPE_MESH || type == BACTORNODETYPE_ASYNCMESH || type == BACTORNODETYPE_PATCH ||
      type == BACTORNODETYPE_MESHPATCH) {
    for (u32& m : meshMax) m = 0;
    if (Mesh(n + 128, type == BACTORNODETYPE_ASYNCMESH)) {
      if (W(n + 128 + 76) & BMESHFLAG_DISPLAYLIST) {
        // In display-list form the limits are what the draws actually index. A mesh without
        // normals gets the largest value, so that only the position count limits the morph; in a
        // vertex buffer one count serves both.
        morphPositions = W(n + 128 + 80) ? meshMax[0] : 0;
        morphNormals = W(n + 128 + 84) ? meshMax[1] : 0xFFFFFFFFu;
      } else {
        morphPositions = W(n + 128 + 4) ? W(n + 128) : 0;
        morphNormals = morphPositions;
      }
    }
    for (int s = 0; s < 4; ++s) Range(W(n + 256 + 4 * s), "a stored-geometry stream");
  }
  if (!ok) return false;
  if (const u32 morph = W(n + 292)) Morph(morph, morphPositions, morphNormals);
  if (type == BACTORNODETYPE_SOFTBONE) {
    const s32 entry = S(n + 128 + 64);
    if (entry < 0 || (paletteSize && entry >= paletteSize))
      return Fail("soft bone at 0x%x uses palette entry %d of %u", n, entry, paletteSize);
  }
  if (const u32 name = W(n + 304)) Str(name, "a node name");
  return ok;
}

// The count is bounded before it is multiplied, and a node without events returns before its array
// offset is looked at.
bool Checker::Events(u32 n) {
  const s32 count = S(n + 124);
  if (count < 0 || count > 65536) return Fail("node at 0x%x has %d events", n, count);
  if (!count) return true;
  const u32 events = W(n + 288);
  if (!Claim(events, 16ull * (u32)count, kRegEvents, "an event array")) return false;
  if (!eventPool) return Fail("events without an event string pool");
  for (s32 i = 0; i < count && ok; ++i) {
    const u32 e = events + 16 * (u32)i;
    if (img[e + 12] > EBANIMEVENTTYPE_ACTIONLIST) return Fail("event %d of node at 0x%x has type %u", i, n, img[e + 12]);
    // Text offsets are relative to the pool. The 64-bit sums are tested first because the 32-bit
    // sums handed to Str could wrap round to a valid offset. A sum equal to size gets past this
    // line but is refused by Str.
    if ((unsigned long long)eventPool + W(e + 4) > size || (unsigned long long)eventPool + W(e + 8) > size)
      return Fail("event %d of node at 0x%x names text outside the image", i, n);
    Str(eventPool + W(e + 4), "an event name");
    Str(eventPool + W(e + 8), "an event argument");
  }
  return ok;
}

// The primitives used by the batches [first, first + n) of a batch array.
static unsigned long long PrimsOf(const u8* img, u32 batches, s32 first, s32 n) {
  // Callers must have shown that the batches are inside the image and their counts not negative.
  // The sum is 64-bit because up to 65536 counts of 31 bits each do not fit 32.
  unsigned long long total = 0;
  for (s32 b = first; b < first + n; ++b) total += (u32)Rd32(img + batches + 16 * (u32)b);
  return total;
}

// Works from counts to arrays: batch counts give the number of primitives, primitives and first
// segments give the number of list segments, and the draws in those segments give the array sizes.
// Each step relies on the one before having been bounded.
bool Checker::Mesh(u32 m, bool async) {
  const s32 nb = S(m + 8);
  if (nb < 0 || nb > 65536) return Fail("mesh at 0x%x has %d batches", m, nb);
  const u32 batches = W(m + 12), prims = W(m + 16);
  if (!Claim(batches, 16ull * (u32)nb, kRegBatches, "a batch array")) return false;
  for (s32 b = 0; b < nb; ++b)
    if (S(batches + 16 * (u32)b) < 0) return Fail("batch %d of mesh at 0x%x has a negative primitive count", b, m);
  const unsigned long long total = PrimsOf(img, batches, 0, nb);
  // The cap keeps 8 * total at or below 2^27, so the 32-bit offsets worked out from it later do
  // not wrap.
  if (total > (1u << 24)) return Fail("mesh at 0x%x has %llu primitives", m, total);
  if (!Claim(prims, 8 * total, kRegPrims, "a primitive array")) return false;
  for (unsigned long long p = 0; p < total; ++p) {
    const u8 t = img[prims + 8 * p];
    if (t < 1 || t > 7) return Fail("primitive %llu of mesh at 0x%x has type %u", p, m, t);
  }
  const s32 solid = S(m + 20), ckey = S(m + 24), alpha = S(m + 28);
  if (solid < 0 || ckey < 0 || alpha < 0 || (long long)solid + ckey + alpha > nb)
    return Fail("mesh at 0x%x splits %d batches as %d, %d, %d", m, nb, solid, ckey, alpha);
  const s32 firstCKey = S(m + 32), firstAlpha = S(m + 36);
  // Batches are ordered solid, colour-key, alpha. With a split of 2, 1, 2 the colour-key
  // primitives are those of batch 2 and the alpha ones those of batches 3 and 4.
  const unsigned long long ckeyPrims = PrimsOf(img, batches, solid, ckey), alphaPrims = PrimsOf(img, batches, solid + ckey, alpha);
  if (firstCKey < 0 || firstAlpha < 0 || (u32)firstCKey + ckeyPrims > total || (u32)firstAlpha + alphaPrims > total)
    return Fail("mesh at 0x%x starts its colour-key or alpha part outside its primitives", m);
  const s32 svFaces = S(m + 60), svEdges = S(m + 68), svVerts = S(m + 72);
  if (svFaces < 0 || svEdges < 0 || svVerts < 0) return Fail("mesh at 0x%x has a negative shadow count", m);
  // A mesh without shadow data has counts of 0, so these three claims pass with offset 0 and
  // record nothing.
  Claim(W(m + 48), 12ull * (u32)svVerts, kRegFloats, "shadow vertices", 4, 4);
  Claim(W(m + 52), 24ull * (u32)svFaces, kRegSvFaces, "shadow faces");
  Claim(W(m + 56), 8ull * (u32)svEdges, kRegSvEdges, "shadow edges", 2);
  if (!ok) return false;
  const u32 flags = W(m + 76);
  if (async && !(flags & BMESHFLAG_DISPLAYLIST)) return Fail("asynchronous mesh at 0x%x is not a display list", m);
  if (!(flags & BMESHFLAG_DISPLAYLIST)) {
    const s32 nv = S(m + 0);
    if (nv < 0) return Fail("mesh at 0x%x has %d vertices", m, nv);
    // No vertices or no buffer is accepted without a region, and the vertex type is then not
    // judged.
    if (!nv || !W(m + 4)) return true;
    if (vertexType != BVERTTYPE_SINGLE && vertexType != BVERTTYPE_DUAL && vertexType != BVERTTYPE_BLENDEDSINGLE)
      return Fail("mesh at 0x%x: vertex type %u has no vertex-buffer drawing", m, vertexType);
    return Claim(W(m + 4), (unsigned long long)nv * (u32)bGetVertexSize(vertexType), kRegVertices, "a vertex array", 4,
                 vertexType);
  }
  // The vertex type belongs to the whole actor, not to the mesh, so a display-list mesh is refused
  // when the header names a vertex-buffer type.
  if (vertexType != BVERTTYPE_DISPLAYLIST && vertexType != BVERTTYPE_DISPLAYLIST_2COLOUR)
    return Fail("mesh at 0x%x: vertex type %u is not drawn from display lists", m, vertexType);
  const u32 list = W(m + 96), listSize = W(m + 100);
  // Byte alignment is enough, since the list is a stream of bytes.
  if (!Claim(list, listSize, kRegDisplayList, "a display list", 1)) return false;
  u32 maxIndex[4] = {0, 0, 0, 0};  // one past the largest index of positions, normals, colours, coordinates
  if (async) {
    const u32 offsets = W(m + 104);
    if (!Claim(offsets, 8ull * (u32)nb, kRegDLTexOffsets, "texture patch offsets")) return false;
    for (s32 b = 0; b < nb; ++b)
      for (int k = 0; k < 2; ++k) {
        const u32 at = W(offsets + 8 * (u32)b + 4 * (u32)k);
        if (!at) continue;
        // The offset points at the 3 value bytes of a register load, behind its opcode and
        // register number. With at = 12 the opcode is byte 10, the register byte 11 and the value
        // bytes 12 to 14, so the list needs at least 15 bytes. An offset below 2 would make the
        // reads underneath start before the list.
        if (at < 2 || (unsigned long long)at + 3 > listSize)
          return Fail("texture patch offset 0x%x of mesh at 0x%x is outside its list", at, m);
        const u8 reg = img[list + at - 1];
        const bool imageReg = (reg >= GX_BP_TX_IMAGE3 && reg < GX_BP_TX_IMAGE3 + 4) ||
                              (reg >= GX_BP_TX_IMAGE3_4 && reg < GX_BP_TX_IMAGE3_4 + 4);
        if (img[list + at - 2] != GX_CMD_LOAD_BP || !imageReg)
          return Fail("texture patch offset 0x%x of mesh at 0x%x is not a texture image load", at, m);
      }
    // An asynchronous mesh has no segment table: its list is walked whole, as one range.
    if (!DisplayList(list, 0, listSize, maxIndex)) return false;
    return MeshArrays(m, maxIndex);
  }
  const s32 firstCKeyVert = S(m + 40), firstAlphaVert = S(m + 44);
  if (firstCKeyVert < 0 || firstAlphaVert < 0) return Fail("mesh at 0x%x has a negative first segment", m);
  // The table must reach the furthest segment any part uses. With 10 primitives, a colour-key part
  // of 4 primitives starting at segment 8 needs 12 segments, or 96 bytes.
  unsigned long long segments = total;
  if ((u32)firstCKeyVert + ckeyPrims > segments) segments = (u32)firstCKeyVert + ckeyPrims;
  if ((u32)firstAlphaVert + alphaPrims > segments) segments = (u32)firstAlphaVert + alphaPrims;
  const u32 segs = W(m + 104);
  if (!Claim(segs, 8 * segments, kRegDLSegments, "display-list segments")) return false;
  for (unsigned long long s = 0; s < segments; ++s) {
    const u32 off = W(segs + 8 * (u32)s), len = W(segs + 8 * (u32)s + 4);
    if ((unsigned long long)off + len > listSize) return Fail("segment %llu of mesh at 0x%x is outside its list", s, m);
    // maxIndex is carried from one segment to the next, so MeshArrays sees the largest index of
    // the whole mesh. The end cannot wrap, having just been compared with the list size.
    if (!DisplayList(list, off, off + len, maxIndex)) return false;
  }
  return MeshArrays(m, maxIndex);
}

// Commands the drawing sends from a mesh's list: no-operations, texture and other register loads of
// the pixel engine, and indexed draws in vertex format 1 (positions, normals, colours and texture
// coordinates by 16-bit index, a second colour index with the two-colour type).
bool Checker::DisplayList(u32 list, u32 begin, u32 end, u32 maxIndex[4]) {
  // The walk keeps i at or below end, so end - i does not go below zero. Each command's length is
  // tested before its bytes are read, and a command may not run on into the next segment.
  const u8* p = img + list;
  const int attrs = vertexType == BVERTTYPE_DISPLAYLIST_2COLOUR ? 5 : 4;
  for (u32 i = begin; i < end;) {
    const u8 op = p[i];
    if (op == GX_CMD_NOP) {
      ++i;
    } else if (op == GX_CMD_LOAD_BP) {
      if (end - i < 5) return Fail("a register load at 0x%x of a display list is cut short", i);
      i += 5;
    } else if (IsDrawOpcode(op) && (op & 7) == GX_VTXFMT1) {
      if (end - i < 3) return Fail("a draw at 0x%x of a display list is cut short", i);
      const u32 n = Rd16(p + i + 1);
      i += 3;
      // Each vertex takes 2 bytes per attribute: a draw of 4 vertices with 4 attributes needs 32
      // bytes after its 3-byte head.
      if ((unsigned long long)n * 2 * attrs > end - i) return Fail("a draw of %u vertices overruns its display list", n);
      for (u32 v = 0; v < n; ++v, i += 2 * attrs)
        for (int a = 0; a < attrs; ++a) {
          const int slot = a == 4 ? 2 : a;  // the second colour reads the colour array too
          // The index is stored plus one, so 0 can mean "not read at all" and the value is
          // directly the number of elements needed.
          const u32 index = Rd16(p + i + 2 * a) + 1u;
          if (index > maxIndex[slot]) maxIndex[slot] = index;
        }
    } else {
      return Fail("a display list holds command 0x%02x at 0x%x that meshes do not send", op, i);
    }
  }
  return true;
}

// A skin's draws in vertex format 1 with the attributes its vertex type gives each vertex: the
// matrix slots (direct bytes), then positions, normals, colours and texture coordinates by 16-bit
// index, colours direct in the types that send them so.
bool Checker::SkinDisplayList(u32 list, u32 begin, u32 end, u32 maxIndex[4]) {
  bool pnmtx = false, texmtx = false, clr0Direct = false, twoColour = false;
  switch (vertexType) {
    case BVERTTYPE_DISPLAYLIST: case BVERTTYPE_DISPLAYLIST_INDEXED: case BVERTTYPE_DISPLAYLIST_INDEXED_ENVMAP: break;
    case BVERTTYPE_DISPLAYLIST_2COLOUR: twoColour = true; break;
    case BVERTTYPE_DISPLAYLIST_ENVMAP: texmtx = true; break;
    case BVERTTYPE_DISPLAYLIST_INDEXED_2COLOUR: clr0Direct = twoColour = true; break;
    case BVERTTYPE_DISPLAYLIST_1BONE: case BVERTTYPE_DISPLAYLIST_1BONE_INDEXED: pnmtx = true; break;
    case BVERTTYPE_DISPLAYLIST_1BONE_2COLOUR: pnmtx = twoColour = true; break;
    case BVERTTYPE_DISPLAYLIST_1BONE_ENVMAP: case BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_ENVMAP: pnmtx = texmtx = true; break;
    case BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_2COLOUR: pnmtx = clr0Direct = twoColour = true; break;
    default: return Fail("the soft skin's vertex type %u is not drawn from display lists", vertexType);
  }
  const u32 colour = clr0Direct ? 4 : 2;
  // Bytes per vertex. One matrix byte with two indexed colours gives 1 + 4 + 2 * 2 + 2 = 11; with
  // two direct colours it is 1 + 4 + 4 * 2 + 2 = 15. The loop below must step through the fields
  // in this same order.
  const u32 stride = (pnmtx ? 1 : 0) + (texmtx ? 1 : 0) + 4 + colour * (twoColour ? 2 : 1) + 2;
  const u8* p = img + list;
  for (u32 i = begin; i < end;) {
    const u8 op = p[i];
    if (op == GX_CMD_NOP) {
      ++i;
    } else if (op == GX_CMD_LOAD_BP) {
      if (end - i < 5) return Fail("a register load at 0x%x of the skin's display list is cut short", i);
      i += 5;
    } else if (IsDrawOpcode(op) && (op & 7) == GX_VTXFMT1) {
      if (end - i < 3) return Fail("a draw at 0x%x of the skin's display list is cut short", i);
      const u32 n = Rd16(p + i + 1);
      i += 3;
      if ((unsigned long long)n * stride > end - i) return Fail("a skin draw of %u vertices overruns its display list", n);
      for (u32 v = 0; v < n; ++v, i += stride) {
        u32 at = i + (pnmtx ? 1 : 0) + (texmtx ? 1 : 0);
        // A position matrix fills three rows of the hardware's matrix memory, so slots run up to
        // three times the number of matrices.
        if (pnmtx && p[i] >= 3 * BSOFTSKIN_MAX_PRIM_MATRICES)
          return Fail("a skin vertex at 0x%x selects matrix slot %u", i, p[i]);
        const u32 pos = Rd16(p + at) + 1u, nrm = Rd16(p + at + 2) + 1u;
        at += 4;
        // Direct colours leave this at 0, so they do not ask for a colour array. With two indexed
        // colours the larger index counts, both reading the same array.
        u32 clr = 0;
        if (!clr0Direct) clr = Rd16(p + at) + 1u;
        at += colour;
        if (twoColour && !clr0Direct && Rd16(p + at) + 1u > clr) clr = Rd16(p + at) + 1u;
        if (twoColour) at += colour;
        const u32 tex = Rd16(p + at) + 1u;
        if (pos > maxIndex[0]) maxIndex[0] = pos;
        if (nrm > maxIndex[1]) maxIndex[1] = nrm;
        if (clr > maxIndex[2]) maxIndex[2] = clr;
        if (tex > maxIndex[3]) maxIndex[3] = tex;
      }
    } else {
      return Fail("the skin's display list holds command 0x%02x at 0x%x that skins do not send", op, i);
    }
  }
  return true;
}

// Array sizes are not stored for a mesh, so they are derived from the largest index: 100 positions
// of 12 bytes claim 1200 bytes. An array that no draw reads is passed over and gets no region.
bool Checker::MeshArrays(u32 m, const u32 maxIndex[4]) {
  static const char* const kWhat[4] = {"the positions", "the normals", "the colours", "the texture coordinates"};
  static const u32 kStride[4] = {12, 3, 4, 8};
  static const u8 kKind[4] = {kRegPositions, kRegBytes, kRegBytes, kRegTexCoords};
  static const u32 kAt[4] = {80, 84, 92, 88};
  for (int a = 0; a < 4 && ok; ++a) {
    const u32 array = W(m + kAt[a]);
    if (!maxIndex[a]) continue;
    if (!array) {
      if (a == 2) continue;  // no colours: the drawing binds one white colour for every index
      return Fail("mesh at 0x%x indexes %s but has none", m, kWhat[a]);
    }
    Claim(array, (unsigned long long)maxIndex[a] * kStride[a], kKind[a], kWhat[a], a == 0 || a == 3 ? 4 : 1, 4);
    meshMax[a] = maxIndex[a];
  }
  return ok;
}

bool Checker::Patches(u32 h) {
  // Only the 16-byte head is claimed at first, because the patch count needed for the full length
  // lies inside it.
  if (!Claim(h, 16, kRegPatchHeader, "a patch block")) return false;
  const u32 n = W(h);
  if (n > 4096) return Fail("a patch block holds %u patches", n);
  if ((unsigned long long)h + 16 + 64ull * n > size) return Fail("patch block at 0x%x is outside the image", h);
  // Lengthens the region just claimed instead of adding a second. It must come before any other
  // Claim, or count - 1 would be a different region.
  map->regions[map->count - 1].end += 64 * n;
  for (u32 i = 0; i < n && ok; ++i) {
    const u32 p = h + 16 + 64 * i;
    const s32 vtype = S(p + 16), nu = S(p + 8), nv = S(p + 12);
    // A vertex type outside the table gives size 0 and is refused, as is a type whose size is 0.
    // The limit of 1024 each way keeps nu * nv within 2^20.
    const int vsize = vtype >= 0 && vtype < BVERTTYPE_NOOF ? bGetVertexSize(vtype) : 0;
    if (!vsize || nu < 1 || nv < 1 || nu > 1024 || nv > 1024)
      return Fail("patch %u at 0x%x: %d x %d controls of vertex type %d", i, p, nu, nv, vtype);
    u32 count = (u32)(nu * nv);
    if (const u32 indices = W(p + 20)) {
      if (!Claim(indices, 2ull * count, kRegPatchIndices, "patch indices", 2)) return false;
      u32 top = 0;
      // With indices, the number of control vertices is the largest index plus one: a 4 x 4 patch
      // whose largest index is 11 claims 12 vertices, not 16.
      for (u32 k = 0; k < (u32)(nu * nv); ++k) top = Rd16(img + indices + 2 * k) + 1u > top ? Rd16(img + indices + 2 * k) + 1u : top;
      count = top;
    }
    Claim(W(p + 24), (unsigned long long)count * (u32)vsize, kRegPatchVertices, "patch control vertices", 4, (u16)vtype);
  }
  return ok;
}

// Destination vertices the blend writes must lie in the owner's arrays of positions (and normals;
// 0xFFFFFFFF when the owner has no normal array), and each weight key must name a block the header has.
bool Checker::Morph(u32 m, u32 positions, u32 normals) {
  // The 64 bytes of the header are tested by hand because the full length depends on counts stored
  // in them.
  if ((unsigned long long)m + 64 > size || (m & 3)) return Fail("morph header at 0x%x is outside the image", m);
  const s32 targets = S(m), verts = S(m + 4);
  if (targets < 0 || targets > 255 || verts < 0 || verts > (1 << 20))
    return Fail("morph header at 0x%x: %d targets of %d vertices", m, targets, verts);
  // The header is followed by targets + 1 blocks of 32-byte records: 2 targets of 100 vertices
  // take 64 + 32 * 100 * 3 = 9664 bytes.
  if (!Claim(m, 64 + 32ull * (u32)verts * (u32)(targets + 1), kRegMorph, "a morph header", 4, 0)) return false;
  if (W(m + 8) & 2) {
    const u16 keys = Rd16(img + m + 44);
    if (!keys) return Fail("morph header at 0x%x has a weight track without keys", m);
    if (!Claim(W(m + 60), 12ull * keys, kRegMorphKeys, "morph weight keys", 2)) return false;
    for (u32 k = 0; k < keys; ++k)
      for (int t = 0; t < 3; ++t)
        if (img[W(m + 60) + 12 * k + 8 + t] > targets)
          return Fail("morph weight key %u at 0x%x names target %u of %d", k, m, img[W(m + 60) + 12 * k + 8 + t], targets);
  }
  // Position and normal are written at the same vertex number, so the shorter array decides. An
  // owner without a mesh passes 0, and any vertex at all is then refused.
  const u32 limit = normals < positions ? normals : positions;
  for (s32 i = 0; i < verts; ++i) {
    const u32 d = W(m + 64 + 32 * (u32)i + 12);
    if (d >= limit) return Fail("morph vertex %d at 0x%x writes vertex %u of %u", i, m, d, limit);
  }
  const s32 first = S(m + 16), last = S(m + 20);
  // last may equal the number of positions, as an exclusive end would.
  if (first < 0 || last < first || (u32)last > positions)
    return Fail("morph header at 0x%x touches vertices %d to %d of %u", m, first, last, positions);
  return ok;
}

// Every slot of the table must name a segment, as an offset of 0 fails in Claim. Entries of a
// segment's own node table may be 0 and are skipped.
bool Checker::Segments() {
  const u32 num = W(184);
  if (num > 65536) return Fail("%u animation segments", num);
  const u32 slots = W(180);
  if (!Claim(slots, 4ull * num, kRegSegPtrs, "the segment table")) return false;
  for (u32 i = 0; i < num && ok; ++i) {
    const u32 s = W(slots + 4 * i);
    if (!Claim(s, sizeof(_TBActorAnimSegment), kRegSegment, "a segment")) return false;
    const s32 start = S(s + 4), end = S(s + 8), ticks = S(s + 12);
    if (ticks <= 0 || ticks > (1 << 20)) return Fail("segment %u has %d ticks per frame", i, ticks);
    if (end < start) return Fail("segment %u ends (%d) before it starts (%d)", i, end, start);
    // Key times are 16-bit whole frames: a segment beyond them has nothing to play.
    if (start < 0 || end > 65535 * 1024) return Fail("segment %u spans frames %d to %d, beyond its keys", i, start, end);
    const u8 typeIndex = img[s + 28], ofType = img[s + 29];
    // The group starts at i - typeIndex and must end inside the table. Segment 5 as member 2 of 4
    // means segments 3 to 6, so num must be at least 7. Testing typeIndex > i first keeps the
    // unsigned subtraction from wrapping. A group size of 0 skips the test.
    if (ofType && (typeIndex >= ofType || typeIndex > i || i - typeIndex + ofType > num))
      return Fail("segment %u is member %u of a type group of %u outside the segment table", i, typeIndex, ofType);
    const s32 nodes = S(s + 32);
    if (nodes < 0 || nodes > 256) return Fail("segment %u has %d node entries", i, nodes);
    const u32 table = W(s + 40);
    if (!Claim(table, 4ull * (u32)nodes, kRegAnimNodePtrs, "a segment's node table")) return false;
    for (s32 k = 0; k < nodes && ok; ++k) {
      const u32 a = W(table + 4 * (u32)k);
      if (!a) continue;
      if (!Claim(a, sizeof(_TBActorAnimNode), kRegAnimNode, "an animation record")) return false;
      // The three key counts are 16-bit values at the start of the record, read only after the
      // record itself was claimed. Position and scale keys take 8 bytes, orientation keys 10.
      Claim(W(a + 8), 8ull * Rd16(img + a), kRegKeys3, "position keys", 2);
      Claim(W(a + 12), 8ull * Rd16(img + a + 2), kRegKeys3, "scale keys", 2);
      Claim(W(a + 16), 10ull * Rd16(img + a + 4), kRegKeys4, "orientation keys", 2);
    }
    if (const u32 name = W(s + 44)) Str(name, "a segment name");
  }
  return ok;
}

// Follows the same path as Mesh for the skin record held in the header, then splits: the
// display-list form checks segments, draws and bind-pose records, the other form a single vertex
// buffer.
bool Checker::Skin() {
  const u32 k = 32;  // the record inside the header
  const s32 nb = S(k + 8);
  if (nb < 0 || nb > 65536) return Fail("the soft skin has %d batches", nb);
  const u32 batches = W(k + 12), prims = W(k + 16);
  if (!Claim(batches, 16ull * (u32)nb, kRegSkinBatches, "the skin's batches")) return false;
  for (s32 b = 0; b < nb; ++b)
    if (S(batches + 16 * (u32)b) < 0) return Fail("skin batch %d has a negative primitive count", b);
  const unsigned long long total = PrimsOf(img, batches, 0, nb);
  if (total > (1u << 24)) return Fail("the soft skin has %llu primitives", total);
  if (!Claim(prims, 18 * total, kRegSkinPrims, "the skin's primitives", 2)) return false;
  // A patch primitive draws the next patch of the skin's patch block: each needs a patch of its own.
  const u32 patchBlock = W(k + 92);
  // The patch block is not claimed until Patches runs further down, so its count is read here
  // under a bounds test of its own. Without a readable block the count is 0 and the first patch
  // primitive fails.
  const u32 noofPatches = patchBlock && (unsigned long long)patchBlock + 4 <= size ? W(patchBlock) : 0;
  u32 patchPrims = 0;
  for (unsigned long long p = 0; p < total; ++p) {
    const u8* r = img + prims + 18 * p;
    if (r[0] < 1 || r[0] > BSOFTSKINPRIM_PATCH) return Fail("skin primitive %llu has type %u", p, r[0]);
    if (r[0] == BSOFTSKINPRIM_PATCH && ++patchPrims > noofPatches)
      return Fail("skin primitive %llu is patch %u of a patch block of %u", p, patchPrims - 1, noofPatches);
    // The matrix count must be bounded before the loop below uses it to read palette entries from
    // byte 8 of the 18-byte record.
    if (r[4] > BSOFTSKIN_MAX_PRIM_MATRICES) return Fail("skin primitive %llu uses %u matrices of 10", p, r[4]);
    for (int m = 0; m < r[4]; ++m)
      if (r[8 + m] >= paletteSize) return Fail("skin primitive %llu uses palette entry %u of %u", p, r[8 + m], paletteSize);
  }
  const s32 solid = S(k + 20), ckey = S(k + 24), alpha = S(k + 28);
  if (solid < 0 || ckey < 0 || alpha < 0 || (long long)solid + ckey + alpha > nb)
    return Fail("the soft skin splits %d batches as %d, %d, %d", nb, solid, ckey, alpha);
  const s32 firstCKey = S(k + 32), firstAlpha = S(k + 36);
  if (firstCKey < 0 || firstAlpha < 0 || (u32)firstCKey + PrimsOf(img, batches, solid, ckey) > total ||
      (u32)firstAlpha + PrimsOf(img, batches, solid + ckey, alpha) > total)
    return Fail("the soft skin starts its colour-key or alpha part outside its primitives");
  const u8 bones = img[k + 48];
  // Bind-pose records keep their palette entries from byte 12 and a normal's number in byte 15, so
  // three entries are the most that fit between.
  if (bones < 1 || bones > 3) return Fail("the soft skin has %u bones per vertex", bones);
  const u16 flags = Rd16(img + k + 50);
  if (const u32 morph = W(k + 88)) {
    // The blend writes the skin's vertex buffer, or its position and normal arrays (bind-pose
    // records with several bones) in the display-list form.
    u32 positions = 0, normals = 0;
    if (flags & BSOFTSKINFLAG_DISPLAYLIST) {
      // Negative counts are taken as 0 for the morph limit; they are refused by name further down.
      positions = S(k + 80) > 0 ? (u32)S(k + 80) : 0;
      normals = S(k + 84) > 0 ? (u32)S(k + 84) : 0;
    } else if (W(k + 4) && S(k + 0) > 0) {
      positions = normals = (u32)S(k + 0);
    }
    Morph(morph, positions, normals);
  }
  if (const u32 patch = W(k + 92)) Patches(patch);
  if (!ok) return false;
  if (flags & BSOFTSKINFLAG_DISPLAYLIST) {
    const u32 list = W(k + 56), listSize = W(k + 60);
    if (!Claim(list, listSize, kRegDisplayList, "the skin's display list", 1)) return false;
    unsigned long long segments = total;
    const s32 firstCKeyVert = S(k + 40), firstAlphaVert = S(k + 44);
    if (firstCKeyVert < 0 || firstAlphaVert < 0) return Fail("the soft skin has a negative first segment");
    segments = segments > (u32)firstCKeyVert + PrimsOf(img, batches, solid, ckey) ? segments : (u32)firstCKeyVert + PrimsOf(img, batches, solid, ckey);
    segments = segments > (u32)firstAlphaVert + PrimsOf(img, batches, solid + ckey, alpha) ? segments : (u32)firstAlphaVert + PrimsOf(img, batches, solid + ckey, alpha);
    const u32 segs = W(k + 52);
    if (!Claim(segs, 8 * segments, kRegDLSegments, "the skin's segments")) return false;
    // All segments are bounded before any is walked, so the 32-bit off + len in the second loop
    // cannot wrap or leave the list.
    for (unsigned long long s = 0; s < segments; ++s)
      if ((unsigned long long)W(segs + 8 * (u32)s) + W(segs + 8 * (u32)s + 4) > listSize)
        return Fail("skin segment %llu is outside its list", s);
    const s32 positions = S(k + 80), normals = S(k + 84);
    if (positions < 0 || normals < 0) return Fail("the soft skin has %d positions and %d normals", positions, normals);
    // The draws index the arrays: positions and normals within the counts the skinning rewrites,
    // colours and texture coordinates within arrays of their own.
    u32 maxIndex[4] = {0, 0, 0, 0};
    for (unsigned long long s = 0; s < segments && ok; ++s) {
      const u32 off = W(segs + 8 * (u32)s), len = W(segs + 8 * (u32)s + 4);
      if (!SkinDisplayList(list, off, off + len, maxIndex)) return false;
    }
    // Unlike a mesh, the skin stores its position and normal counts. maxIndex is one past the
    // largest index, so being equal to the count is still in range.
    if (maxIndex[0] > (u32)positions || maxIndex[1] > (u32)normals)
      return Fail("the skin's display list indexes position %u of %d or normal %u of %d", maxIndex[0] - 1, positions,
                  maxIndex[1] ? maxIndex[1] - 1 : 0, normals);
    const bool single = bones == 1 && (flags & BSOFTSKINFLAG_SINGLEBONE);
    // The short 16-byte record needs both one bone and the flag; one bone without the flag still
    // uses 32 bytes.
    const u32 rec = single ? 16 : 32;
    Claim(W(k + 64), 12ull * (u32)positions, kRegPositions, "the skin's positions");
    Claim(W(k + 68), 3ull * (u32)normals, kRegBytes, "the skin's normals", 1);
    // No counts are stored for these two arrays, so their sizes come from the draws. Coordinates
    // that are indexed but missing fail in Claim, while missing colours are accepted.
    if (maxIndex[3]) Claim(W(k + 72), 8ull * maxIndex[3], kRegTexCoords, "the skin's texture coordinates", 4, 4);
    if (maxIndex[2] && W(k + 76)) Claim(W(k + 76), 4ull * maxIndex[2], kRegBytes, "the skin's colours", 1, 4);
    Claim(W(k + 4), (unsigned long long)rec * (u32)positions, kRegSkinExtra, "the skin's bind-pose positions", 4, 12);
    Claim(W(k + 96), (unsigned long long)rec * (u32)normals, kRegSkinExtra, "the skin's bind-pose normals", 4, 12);
    if (!ok) return false;
    // Bind-pose records name the palette entries processor skinning reads.
    for (int which = 0; which < 2; ++which) {
      const u32 base = W(k + (which ? 96 : 4));
      const s32 n = which ? normals : positions;
      for (s32 i = 0; i < n; ++i) {
        const u8* r = img + base + rec * (u32)i;
        for (int b = 0; b < (single ? 1 : bones); ++b)
          if (r[12 + b] >= paletteSize) return Fail("bind-pose record %d uses palette entry %u of %u", i, r[12 + b], paletteSize);
        // Only position records of the long form name a normal, and the test is skipped when the
        // skin has none.
        if (!which && !single && r[15] >= (u32)normals && normals) return Fail("bind-pose record %d names normal %u of %d", i, r[15], normals);
      }
    }
    return true;
  }
  const s32 nv = S(k + 0);
  if (nv < 0) return Fail("the soft skin has %d vertices", nv);
  if (!nv || !W(k + 4)) return true;
  if (vertexType < BVERTTYPE_BLENDEDSINGLE || vertexType > BVERTTYPE_BLENDEDQUAD)
    return Fail("the soft skin's vertex type %u is not a blended one", vertexType);
  const int vsize = bGetVertexSize(vertexType);
  if (!Claim(W(k + 4), (unsigned long long)nv * (u32)vsize, kRegVertices, "the skin's vertices", 4, vertexType)) return false;
  // A vertex's matrix bytes are hardware slots of its primitive's matrices.
  for (s32 i = 0; i < nv; ++i)
    for (int b = 0; b < 4; ++b)
      if (img[W(k + 4) + (u32)vsize * (u32)i + 24 + b] >= 3 * BSOFTSKIN_MAX_PRIM_MATRICES)
        return Fail("skin vertex %d selects matrix slot %u", i, img[W(k + 4) + (u32)vsize * (u32)i + 24 + b]);
  return true;
}

// Sorts the claims by start, then folds repeated claims together in place. Find depends on the
// order and uniqueness this leaves.
bool Checker::Overlaps() {
  Region* r = map->regions;
  // Insertion sort keeps equal starts in claim order; images hold few hundred regions.
  for (int i = 1; i < map->count; ++i) {
    Region x = r[i];
    int j = i - 1;
    while (j >= 0 && r[j].start > x.start) {
      r[j + 1] = r[j];
      --j;
    }
    r[j + 1] = x;
  }
  int out = 0;
  for (int i = 0; i < map->count; ++i) {
    if (out > 0 && r[out - 1].start == r[i].start && r[out - 1].kind == r[i].kind && Shareable(r[i].kind)) {
      // The longer claim wins: positions at 0x400 ending at 0x460 for one mesh and 0x4C0 for
      // another become one region up to 0x4C0.
      if (r[i].end > r[out - 1].end) r[out - 1].end = r[i].end;
      continue;
    }
    // Comparing with the last kept region is enough, because kept regions are sorted and apart, so
    // it has the highest end. Sharing needs the same start and kind: two position arrays that
    // overlap only in part fail here.
    if (out > 0 && r[i].start < r[out - 1].end)
      return Fail("records at 0x%x and 0x%x overlap", r[out - 1].start, r[i].start);
    r[out++] = r[i];
  }
  map->count = out;
  return true;
}

}  // namespace

// The map should arrive empty, since Claim appends and old entries would join the overlap test. It
// is not freed here, and after a failure it still holds the claims made so far. whyLen must be at
// least 1; on success why is left as an empty string.
bool CheckActorImage(const u8* image, u32 size, RegionMap* map, char* why, int whyLen) {
  Checker c{image, size, map, why, whyLen};
  why[0] = 0;
  return c.Header();
}

}  // namespace bactor
