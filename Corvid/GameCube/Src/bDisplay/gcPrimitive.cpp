// Primitives, the console back-end: the vertex descriptor cache and the immediate-mode draws, which
// stream every vertex into the graphics FIFO. A draw whose emitted vertices exceed what one GXBegin
// takes is sent as several primitives where its type allows (lists), and refused otherwise.
#include "bDisplay/display.h"
#include "bKernel/debug.h"

namespace {

// Indexed by the engine's primitive type, so an index must pass ValidPrim first. Several engine
// types share one GX type, which is why SourceIndex tests the engine type and not the GX one.
const GXPrimitive kPrimLUT[BDPRIMTYPE_NOOF] = {GX_POINTS,        GX_LINES,         GX_LINESTRIP,
                                               GX_TRIANGLES,     GX_TRIANGLESTRIP, GX_TRIANGLEFAN,
                                               GX_QUADS,         GX_TRIANGLESTRIP, GX_QUADS};
/// Quads in strip order are sent in this order, split along the strip's diagonal 1-2.
const int kQuadOrder[4] = {1, 3, 2, 0};

/// Vertices per primitive of a list type, 0 for strips and fans (which cannot be split freely).
int GroupSize(GXPrimitive prim) {
  switch (prim) {
    case GX_POINTS: return 1;
    case GX_LINES: return 2;
    case GX_TRIANGLES: return 3;
    case GX_QUADS: return 4;
    // Zero tells Send that the draw cannot be split, and tells UsedVertices to leave the count
    // untrimmed.
    default: return 0;
  }
}

// Guards the kPrimLUT lookup. The type is unsigned, so a negative value passed by a caller arrives
// as a huge number and is refused too.
bool ValidPrim(const char* who, unsigned int primType) {
  if (primType < BDPRIMTYPE_NOOF) return true;
  bkPrintf("%s: Primitive type %u is out of range, not drawn\n", who, primType);
  return false;
}

// Takes exactly three permitted types; a draw that permits two passes one of them twice.
bool Accepts(const char* who, unsigned int vertType, unsigned int a, unsigned int b, unsigned int c) {
  if (vertType == a || vertType == b || vertType == c) return true;
  bkPrintf("%s: Vertex type %d [%s] not yet supported\n", who, (int)vertType, bGetVertexTypeName(vertType));
  return false;
}

/// Sends count emitted vertices as one or more primitives of prim; emit(k) writes emitted vertex k.
template <typename Emit>
void Send(const char* who, GXPrimitive prim, long long count, Emit emit) {
  // An empty draw never opens a GXBegin.
  if (count <= 0) return;
  long long chunk = count;
  if (count > BDMAX_PRIM_VERTS) {
    const int group = GroupSize(prim);
    if (!group) {
      bkPrintf("%s: %lld vertices are more than one strip or fan can take (%d), not drawn\n", who, count,
               BDMAX_PRIM_VERTS);
      return;
    }
    // Rounding down to whole groups keeps a primitive from straddling two GXBegin calls. With a
    // limit of 65535, quads go in chunks of 65532, so 70000 vertices are sent as 65532 and then
    // 4468.
    chunk = (BDMAX_PRIM_VERTS / group) * group;
  }
  for (long long start = 0; start < count; start += chunk) {
    const long long n = count - start < chunk ? count - start : chunk;
    // The count given here must equal the vertices written before GXEnd, because the FIFO is
    // parsed by that count. The cast loses nothing, as n never exceeds BDMAX_PRIM_VERTS.
    GXBegin(prim, GX_VTXFMT0, (u16)n);
    // k counts through the whole draw and does not restart with each chunk, so the callbacks can
    // derive source vertices from it directly.
    for (long long k = start; k < start + n; ++k) emit(k);
    GXEnd();
  }
}

/// The shared start of every draw: matrices, stages, and the descriptor for the type.
bool Prologue(int vertType, int extraFlags) {
  bCalcTotalMatrix();
  bSetNumberOfActiveStages(bRenderState.basicStages, 0);
  // The draws test bColourChannels again after this call to decide whether to write a second
  // colour. Both tests must agree, or the vertex data no longer matches the descriptor.
  const int flags = (bColourChannels > 1 ? BVTXDESC_CLR1 : 0) | extraFlags;
  // False means the vertex type has no descriptor; the caller must then return before any GXBegin.
  return bSetupVtxDesc(vertType, flags) != 0;
}

// The second colour channel has no data of its own in these vertices, so it repeats the first
// colour.
void Colour(const u8* rgba, bool two) {
  GXColor4u8(rgba[0], rgba[1], rgba[2], rgba[3]);
  if (two) GXColor4u8(rgba[0], rgba[1], rgba[2], rgba[3]);
}

/// One vertex of a direct draw at position p (its own, or moved).
void EmitVertex(unsigned int vertType, const u8* vertex, const float* p, const u8* colour, bool two) {
  // Within each case the writes follow the hardware's attribute order: matrix index, position,
  // normal, colours, texture coordinate. Changing the order or leaving one out shifts everything
  // that follows in the FIFO.
  switch (vertType) {
    case BVERTTYPE_SINGLE: {
      const _TBPrimVertex* v = (const _TBPrimVertex*)vertex;
      GXPosition3f32(p[0], p[1], p[2]);
      GXNormal3f32(v->xn, v->yn, v->zn);
      Colour(colour ? colour : v->rgba, two);
      GXTexCoord2f32(v->u, v->v);
      break;
    }
    case BVERTTYPE_SINGLE2D: {
      const _TBPrimVertex2D* v = (const _TBPrimVertex2D*)vertex;
      GXPosition3f32(p[0], p[1], p[2]);
      // The 2D vertex stores no normal, but its descriptor is the same as the single type's and
      // includes one, so a constant is sent.
      GXNormal3f32(0.0f, 0.0f, -1.0f);
      Colour(colour ? colour : v->rgba, two);
      GXTexCoord2f32(v->u, v->v);
      break;
    }
    case BVERTTYPE_BLENDEDSINGLE: {
      const _TBBlendedPrimVertex* v = (const _TBBlendedPrimVertex*)vertex;
      // The descriptor for this type starts with a direct matrix index, so it has to precede the
      // position. Only the first of the vertex's indices is used.
      GXMatrixIndex1u8(v->mtx.matrixIndex[0]);
      GXPosition3f32(p[0], p[1], p[2]);
      GXNormal3f32(v->xn, v->yn, v->zn);
      Colour(colour ? colour : v->rgba, two);
      GXTexCoord2f32(v->u, v->v);
      break;
    }
    default: break;
  }
}

/// The position and normal of a vertex of type 0, 1 or 8 (type 1 has the normal (0, 0, -1)).
void PositionNormal(unsigned int vertType, const u8* vertex, float* p, float* n) {
  const float* f = (const float*)vertex;
  p[0] = f[0];
  p[1] = f[1];
  p[2] = f[2];
  if (vertType == BVERTTYPE_SINGLE2D) {
    n[0] = 0.0f, n[1] = 0.0f, n[2] = -1.0f;
    return;
  }
  // The normal directly follows the 12-byte position, except in the blended type, where it starts
  // at byte 28. bdDrawPrimitiveIndex uses the same offsets, so a change of layout must be made in
  // both.
  const float* nf = (const float*)(vertex + (vertType == BVERTTYPE_BLENDEDSINGLE ? 28 : 12));
  n[0] = nf[0], n[1] = nf[1], n[2] = nf[2];
}

/// The number of source vertices used: whole primitives of a list, all of a strip or fan.
int UsedVertices(GXPrimitive prim, int vertCount) {
  const int group = GroupSize(prim);
  // Ten vertices of a triangle list give 9. Testing for more than 1 also keeps the modulo away
  // from the zero that strips and fans return.
  return group > 1 ? vertCount - vertCount % group : vertCount;
}

/// Source index of emitted vertex k: quad lists are re-ordered, everything else sent as given.
long long SourceIndex(unsigned int primType, long long k) {
  // Emitted vertices 4 to 7 read sources 5, 7, 6 and 4. This walks around the outline, where strip
  // order would cross over itself.
  if (primType == BDPRIMTYPE_QUADLIST) return (k & ~3ll) + kQuadOrder[k & 3];
  return k;
}

// Shared by bdDrawPrimitive and bDrawPrimitiveScaled, which must have checked both types already.
// A null scale draws the vertices where they are.
void DrawDirect(const char* who, unsigned int primType, void* vertices, int vertCount, unsigned int vertType,
                const float* scale) {
  const GXPrimitive prim = kPrimLUT[primType];
  const int used = UsedVertices(prim, vertCount);
  // Tested before Prologue, so an empty draw changes no graphics state.
  if (used <= 0 || !vertices) return;
  if (!Prologue((int)vertType, 0)) return;
  const bool two = bColourChannels > 1;
  const u8* base = (const u8*)vertices;
  const int size = bGetVertexSize((int)vertType);
  Send(who, prim, used, [&](long long k) {
    const u8* v = base + SourceIndex(primType, k) * size;
    float p[3], n[3];
    PositionNormal(vertType, v, p, n);
    if (scale) {
      // The scale is a distance along the normal for each axis, not a factor on the size. A normal
      // of (0, 1, 0) with a scale of (2, 2, 2) raises the vertex by 2, and zeros leave it in
      // place.
      p[0] += n[0] * scale[0];
      p[1] += n[1] * scale[1];
      p[2] += n[2] * scale[2];
    }
    EmitVertex(vertType, v, p, nullptr, two);
  });
}

}  // namespace

// Returns 1 when the descriptor matches the type and flags, 0 for an unknown type. The last pair
// is remembered in bLastVtxFormat and bLastVtxFlags, so a descriptor changed elsewhere without
// updating them would go unnoticed here.
int bSetupVtxDesc(int vertType, int flags) {
  // With this flag the listed display-list types decide about the second colour themselves,
  // overriding the caller's BVTXDESC_CLR1. Other types keep what the caller asked for.
  if (flags & BVTXDESC_BYTYPE) {
    switch (vertType) {
      case BVERTTYPE_DISPLAYLIST_2COLOUR:
      case BVERTTYPE_DISPLAYLIST_INDEXED_2COLOUR:
      case BVERTTYPE_DISPLAYLIST_1BONE_2COLOUR:
      case BVERTTYPE_DISPLAYLIST_1BONE_INDEXED_2COLOUR: flags |= BVTXDESC_CLR1; break;
      case BVERTTYPE_DISPLAYLIST:
      case BVERTTYPE_DISPLAYLIST_ENVMAP:
      case BVERTTYPE_DISPLAYLIST_INDEXED:
      case BVERTTYPE_DISPLAYLIST_1BONE:
      case BVERTTYPE_DISPLAYLIST_1BONE_ENVMAP:
      case BVERTTYPE_DISPLAYLIST_1BONE_INDEXED: flags &= ~BVTXDESC_CLR1; break;
      default: break;
    }
    // Dropped before the cache test, so a request by type and an equivalent explicit one compare
    // as equal.
    flags &= ~BVTXDESC_BYTYPE;
  }
  if (vertType == bLastVtxFormat && flags == bLastVtxFlags) return 1;
  const GXAttrType a = (flags & BVTXDESC_INDEXED) ? GX_INDEX16 : GX_DIRECT;
  const bool clr1 = (flags & BVTXDESC_CLR1) != 0;
  // Which attributes each type has: matrix indices, then position, normal, colours and coordinates.
  bool pnmtx = false, texmtx = false, nrm = true, tex1 = false, indexed = false, clr0Direct = false, clr1Allowed = true;
  switch (vertType) {
    case 0: case 1: break;
    case 2: case 3: tex1 = true; break;
    case 8: pnmtx = true; break;
    // The display-list types index every attribute with 16 bits.
    case 13: case 14: indexed = true; break;
    case 18: case 19: pnmtx = indexed = true; break;
    case 15: texmtx = indexed = true; break;
    case 20: pnmtx = texmtx = indexed = true; break;
    // These types ignore BVTXDESC_CLR1 even when it is set.
    case 16: case 24: indexed = true, clr1Allowed = false; break;
    // The colour is stored in the stream itself while the other attributes are indexed.
    case 17: indexed = true, clr0Direct = true; break;
    case 21: pnmtx = indexed = true, clr1Allowed = false; break;
    case 22: pnmtx = indexed = true, clr0Direct = true; break;
    case 25: pnmtx = texmtx = indexed = true, clr1Allowed = false; break;
    case 23: nrm = false; break;
    // Leaves before the cache is written, so the cache still describes the descriptor in force.
    default: return 0;
  }
  bLastVtxFormat = vertType;
  bLastVtxFlags = flags;
  // Turns every attribute off first, so nothing enabled for the previous type remains when this
  // one lacks it.
  GXClearVtxDesc();
  // BVTXDESC_INDEXED matters just for the types not marked as indexed above; display-list types
  // use 16-bit indices with or without it.
  const GXAttrType kind = indexed ? GX_INDEX16 : a;
  // Matrix indices stay direct even when the rest of the vertex is indexed.
  if (pnmtx) GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
  if (texmtx) GXSetVtxDesc(GX_VA_TEX0MTXIDX, GX_DIRECT);
  GXSetVtxDesc(GX_VA_POS, kind);
  if (nrm) GXSetVtxDesc(GX_VA_NRM, kind);
  const GXAttrType clr0 = clr0Direct ? GX_DIRECT : kind;
  GXSetVtxDesc(GX_VA_CLR0, clr0);
  if (clr1 && clr1Allowed) GXSetVtxDesc(GX_VA_CLR1, clr0);
  GXSetVtxDesc(GX_VA_TEX0, kind);
  if (tex1) GXSetVtxDesc(GX_VA_TEX1, kind);
  return 1;
}

void bdDrawPrimitive(unsigned int primType, _TBPrimVertex* vertices, int vertCount) {
  bdDrawPrimitive(primType, vertices, vertCount, BVERTTYPE_SINGLE);
}

void bdDrawPrimitive(unsigned int primType, void* vertices, int vertCount, unsigned int vertType) {
  const char* who = "bdDrawPrimitive";
  if (!ValidPrim(who, primType)) return;
  if (!Accepts(who, vertType, BVERTTYPE_SINGLE, BVERTTYPE_SINGLE2D, BVERTTYPE_BLENDEDSINGLE)) return;
  DrawDirect(who, primType, vertices, vertCount, vertType, nullptr);
}

// Draws with each vertex pushed out along its normal. The 2D type is not accepted.
void bDrawPrimitiveScaled(unsigned int primType, void* vertices, int vertCount, unsigned int vertType, float* scale) {
  const char* who = "bDrawPrimitiveScaled";
  if (!ValidPrim(who, primType)) return;
  if (!Accepts(who, vertType, BVERTTYPE_SINGLE, BVERTTYPE_BLENDEDSINGLE, BVERTTYPE_BLENDEDSINGLE)) return;
  static const float kNoScale[3] = {0, 0, 0};
  // A null scale becomes zeros, which gives the same picture as bdDrawPrimitive.
  DrawDirect(who, primType, vertices, vertCount, vertType, scale ? scale : kNoScale);
}

// Draws one line per vertex, from the vertex along its normal. The primitive type has no
// influence, so it is not checked.
void bDrawPrimitiveNormalVector(unsigned int primType, void* vertices, int vertCount, unsigned int vertType) {
  (void)primType;
  const char* who = "bDrawPrimitiveNormalVector";
  if (!Accepts(who, vertType, BVERTTYPE_SINGLE, BVERTTYPE_BLENDEDSINGLE, BVERTTYPE_BLENDEDSINGLE)) return;
  if (vertCount <= 0 || !vertices || !Prologue((int)vertType, 0)) return;
  const bool two = bColourChannels > 1;
  const u8* base = (const u8*)vertices;
  const int size = bGetVertexSize((int)vertType);
  // Emitted vertices 6 and 7 both come from source vertex 3: the even one is its position, the odd
  // one the tip. The count is computed in 64 bits because doubling could overflow an int.
  Send(who, GX_LINES, 2ll * vertCount, [&](long long k) {
    const u8* v = base + (k / 2) * size;
    float p[3], n[3];
    PositionNormal(vertType, v, p, n);
    if (k & 1) {
      p[0] += n[0] * bNormalLength;
      p[1] += n[1] * bNormalLength;
      p[2] += n[2] * bNormalLength;
    }
    EmitVertex(vertType, v, p, nullptr, two);
  });
}

// Draws the edges of triangles or quads as separate lines in bLineColour. Lists are drawn face by
// face, so an edge shared by two faces is sent twice.
void bDrawPrimitiveLineMode(unsigned int primType, void* vertices, int vertCount, unsigned int vertType) {
  const char* who = "bDrawPrimitiveLineMode";
  if (!Accepts(who, vertType, BVERTTYPE_SINGLE, BVERTTYPE_BLENDEDSINGLE, BVERTTYPE_BLENDEDSINGLE)) return;
  if (!vertices || vertCount <= 0) return;
  long long edges = 0;
  int used = vertCount;
  switch (primType) {
    case BDPRIMTYPE_TRIANGLESTRIP:
      if (vertCount < 2) return;
      // The first two vertices give one edge and every further vertex adds two, so 5 vertices give
      // 1 + 2 * 3 = 7.
      edges = 1 + 2ll * (vertCount - 2);
      break;
    case BDPRIMTYPE_TRIANGLELIST:
      used = vertCount - vertCount % 3;
      // A closed face has as many edges as corners, so the trimmed vertex count is also the edge
      // count.
      edges = used;
      break;
    case BDPRIMTYPE_QUADLIST:
      used = vertCount - vertCount % 4;
      edges = used;
      break;
    default: return;  // other primitives have no edges to draw
  }
  if (edges <= 0 || !Prologue((int)vertType, 0)) return;
  const bool two = bColourChannels > 1;
  const u8* base = (const u8*)vertices;
  const int size = bGetVertexSize((int)vertType);
  const u8 colour[4] = {bLineColour.r, bLineColour.g, bLineColour.b, bLineColour.a};
  Send(who, GX_LINES, 2 * edges, [&](long long k) {
    const long long e = k / 2;
    const int end = (int)(k & 1);
    long long from, to;
    if (primType == BDPRIMTYPE_TRIANGLESTRIP) {
      if (e == 0) {
        from = 0, to = 1;
      } else {
        // Vertex i adds an edge from i - 1 and then one back to i - 2. Edges 1 to 4 are 1-2, 2-0,
        // 2-3 and 3-1.
        const long long i = 2 + (e - 1) / 2;
        if ((e - 1) % 2 == 0)
          from = i - 1, to = i;
        else
          from = i, to = i - 2;
      }
    } else {
      const int group = primType == BDPRIMTYPE_TRIANGLELIST ? 3 : 4;
      const long long first = e / group * group, j = e % group;
      from = first + j;
      // The modulo closes the face: edge 5 of a triangle list runs from vertex 5 back to vertex 3.
      to = first + (j + 1) % group;
    }
    const u8* v = base + (end ? to : from) * size;
    float p[3], n[3];
    PositionNormal(vertType, v, p, n);
    EmitVertex(vertType, v, p, colour, two);
  });
}

// Sends indices in place of vertex data. The graphics processor fetches the attributes from the
// caller's array itself, so that array must stay in place until the draw has been processed.
void bdDrawPrimitiveIndex(unsigned int primType, void* vertices, int vertCount, unsigned int vertType) {
  const char* who = "bdDrawPrimitiveIndex";
  if (!ValidPrim(who, primType)) return;
  if (!Accepts(who, vertType, BVERTTYPE_SINGLE, BVERTTYPE_DUAL, BVERTTYPE_BLENDEDSINGLE)) return;
  const GXPrimitive prim = kPrimLUT[primType];
  const int used = UsedVertices(prim, vertCount);
  if (used <= 0 || !vertices) return;
  // This limit is one above what Send allows for a strip or fan, so a strip of 65536 vertices
  // passes here and is refused there.
  if (used > BDMAX_PRIM_VERTS + 1) {
    // Beyond 65536 vertices the 16-bit indices cannot reach them.
    bkPrintf("%s: %d vertices are more than 16-bit indices reach, not drawn\n", who, used);
    return;
  }
  if (!Prologue((int)vertType, BVTXDESC_INDEXED)) return;
  const bool two = bColourChannels > 1;
  const u8* base = (const u8*)vertices;
  const int size = bGetVertexSize((int)vertType);
  // Byte offsets into the interleaved vertex; they must follow the vertex structures.
  const int nrm = vertType == BVERTTYPE_BLENDEDSINGLE ? 28 : 12;
  const int col = vertType == BVERTTYPE_BLENDEDSINGLE ? 40 : 24;
  const int uv = vertType == BVERTTYPE_BLENDEDSINGLE ? 44 : 28;
  if (vertType == BVERTTYPE_BLENDEDSINGLE) GXSetArray(GX_POS_MTX_ARRAY, base + 24, (u8)size);
  // Every array uses the whole vertex as its stride, so one index selects all attributes of a
  // vertex. The stride is passed as a u8, so a vertex must be smaller than 256 bytes.
  GXSetArray(GX_VA_POS, base, (u8)size);
  GXSetArray(GX_VA_NRM, base + nrm, (u8)size);
  GXSetArray(GX_VA_CLR0, base + col, (u8)size);
  // Both colour channels read the same bytes, as Colour does for direct draws.
  if (two) GXSetArray(GX_VA_CLR1, base + col, (u8)size);
  GXSetArray(GX_VA_TEX0, base + uv, (u8)size);
  if (vertType == BVERTTYPE_DUAL) GXSetArray(GX_VA_TEX1, base + 36, (u8)size);
  Send(who, prim, used, [&](long long k) {
    const long long i = SourceIndex(primType, k);
    // The blended type's direct matrix index is the vertex's own, as the direct draw sends it.
    if (vertType == BVERTTYPE_BLENDEDSINGLE)
      GXMatrixIndex1u8(((const _TBBlendedPrimVertex*)(base + i * size))->mtx.matrixIndex[0]);
    const u16 index = (u16)i;
    // The indices follow the descriptor's attribute order, one for each attribute enabled there.
    GXPosition1x16(index);
    GXNormal1x16(index);
    GXColor1x16(index);
    if (two) GXColor1x16(index);
    GXTexCoord1x16(index);
    if (vertType == BVERTTYPE_DUAL) GXTexCoord1x16(index);
  });
}
