// Vertex fetch and primitive assembly: the vertex descriptor and attribute formats say how each
// vertex lies in the stream (direct values, big-endian) or in the arrays (indexed, host order);
// the vertices are transformed and handed to the rasteriser as points, lines or triangles.
#include "gxhot.h"
#include <atomic>

#include "gxdraw.h"

namespace gx {

namespace {

struct AttrDesc {
  int kind = GX_NONE;  // GXAttrType
  int cnt = 0;
  int type = 0;
  int shift = 0;
  int comps = 0;
  int compSize = 0;
  int directSize = 0;
  const u8* base = nullptr;  // indexed: the array
  u32 stride = 0;
};

struct Loader {
  bool pnIdx = false;
  bool texIdx[8] = {};
  AttrDesc pos, nrm, clr[2], tex[8];
  int nrmIndices = 1;
  size_t size = 0;
  // Every attribute in the stream, positions, normals and coordinates as floats, no matrix
  // indices: the usual format, read by DecodeDirect.
  bool directFloats = false;
  // The texture coordinates the vertices have, in order.
  int numTex = 0;
  int texList[8] = {};
};

int CompSize(int type) { return type == GX_U8 || type == GX_S8 ? 1 : type == GX_U16 || type == GX_S16 ? 2 : 4; }

int ColorSize(int type) {
  static const int sizes[8] = {2, 3, 4, 2, 3, 4, 4, 4};
  return sizes[type & 7];
}

size_t AttrSize(const AttrDesc& a, int indices) {
  switch (a.kind) {
    case GX_DIRECT: return (size_t)a.directSize;
    case GX_INDEX8: return (size_t)indices;
    case GX_INDEX16: return (size_t)indices * 2;
    default: return 0;
  }
}

void SetArray(AttrDesc* a, int array) {
  if (a->kind == GX_INDEX8 || a->kind == GX_INDEX16) {
    a->base = PLGXResolveAddress32(GP().arrayBase[array]);
    a->stride = GP().arrayStride[array];
  }
}

Loader MakeLoader(u32 vcdLo, u32 vcdHi, const u32 vat[3]) {
  Loader l;
  const u32 A = vat[0], B = vat[1], C = vat[2];
  l.pnIdx = (vcdLo & 1) != 0;
  for (int i = 0; i < 8; ++i) l.texIdx[i] = ((vcdLo >> (1 + i)) & 1) != 0;
  l.pos.kind = (int)Field(vcdLo, 9, 2);
  l.nrm.kind = (int)Field(vcdLo, 11, 2);
  l.clr[0].kind = (int)Field(vcdLo, 13, 2);
  l.clr[1].kind = (int)Field(vcdLo, 15, 2);
  for (int i = 0; i < 8; ++i) l.tex[i].kind = (int)Field(vcdHi, 2 * i, 2);

  l.pos.cnt = (int)Field(A, 0, 1);
  l.pos.type = (int)Field(A, 1, 3);
  l.pos.shift = (int)Field(A, 4, 5);
  l.pos.comps = l.pos.cnt ? 3 : 2;
  l.nrm.cnt = (int)Field(A, 9, 1);
  l.nrm.type = (int)Field(A, 10, 3);
  l.nrm.comps = l.nrm.cnt ? 9 : 3;
  l.nrmIndices = (l.nrm.cnt && (A >> 31)) ? 3 : 1;
  l.clr[0].cnt = (int)Field(A, 13, 1);
  l.clr[0].type = (int)Field(A, 14, 3);
  l.clr[1].cnt = (int)Field(A, 17, 1);
  l.clr[1].type = (int)Field(A, 18, 3);
  const u32 texCnt[8] = {Field(A, 21, 1), Field(B, 0, 1), Field(B, 9, 1), Field(B, 18, 1),
                         Field(B, 27, 1), Field(C, 5, 1), Field(C, 14, 1), Field(C, 23, 1)};
  const u32 texType[8] = {Field(A, 22, 3), Field(B, 1, 3), Field(B, 10, 3), Field(B, 19, 3),
                          Field(B, 28, 3), Field(C, 6, 3), Field(C, 15, 3), Field(C, 24, 3)};
  const u32 texShift[8] = {Field(A, 25, 5), Field(B, 4, 5), Field(B, 13, 5), Field(B, 22, 5),
                           Field(C, 0, 5), Field(C, 9, 5), Field(C, 18, 5), Field(C, 27, 5)};
  for (int i = 0; i < 8; ++i) {
    l.tex[i].cnt = (int)texCnt[i];
    l.tex[i].type = (int)texType[i];
    l.tex[i].shift = (int)texShift[i];
    l.tex[i].comps = texCnt[i] ? 2 : 1;
  }
  for (AttrDesc* a : {&l.pos, &l.nrm}) {
    a->compSize = CompSize(a->type);
    a->directSize = a->comps * a->compSize;
  }
  for (int i = 0; i < 8; ++i) {
    l.tex[i].compSize = CompSize(l.tex[i].type);
    l.tex[i].directSize = l.tex[i].comps * l.tex[i].compSize;
  }
  for (int c = 0; c < 2; ++c) l.clr[c].directSize = ColorSize(l.clr[c].type);

  l.size = (l.pnIdx ? 1 : 0);
  for (int i = 0; i < 8; ++i) l.size += l.texIdx[i] ? 1 : 0;
  l.size += AttrSize(l.pos, 1) + AttrSize(l.nrm, l.nrmIndices) + AttrSize(l.clr[0], 1) + AttrSize(l.clr[1], 1);
  for (int i = 0; i < 8; ++i) l.size += AttrSize(l.tex[i], 1);
  auto floats = [](const AttrDesc& a) { return a.kind == GX_NONE || (a.kind == GX_DIRECT && a.type == GX_F32); };
  l.directFloats = !l.pnIdx && l.pos.kind == GX_DIRECT && l.pos.type == GX_F32 && floats(l.nrm) &&
                   (l.clr[0].kind == GX_NONE || l.clr[0].kind == GX_DIRECT) &&
                   (l.clr[1].kind == GX_NONE || l.clr[1].kind == GX_DIRECT);
  for (int i = 0; i < 8; ++i) l.directFloats = l.directFloats && !l.texIdx[i] && floats(l.tex[i]);
  for (int i = 0; i < 8; ++i)
    if (l.tex[i].kind != GX_NONE) l.texList[l.numTex++] = i;
  return l;
}

float ReadComp(const u8* p, int type, bool bigEndian) {
  switch (type) {
    case GX_U8: return (float)p[0];
    case GX_S8: return (float)(s8)p[0];
    case GX_U16: {
      u16 v;
      if (bigEndian) v = Rd16(p); else memcpy(&v, p, 2);
      return (float)v;
    }
    case GX_S16: {
      u16 v;
      if (bigEndian) v = Rd16(p); else memcpy(&v, p, 2);
      return (float)(s16)v;
    }
    default: {
      u32 v;
      if (bigEndian) v = Rd32(p); else memcpy(&v, p, 4);
      return AsFloat(v);
    }
  }
}

u8 Expand4(u32 v) { return (u8)((v << 4) | v); }
u8 Expand5(u32 v) { return (u8)((v << 3) | (v >> 2)); }
u8 Expand6(u32 v) { return (u8)((v << 2) | (v >> 4)); }

void ReadColor(const u8* p, int type, bool bigEndian, u8 out[4]) {
  auto rd16 = [&](const u8* q) -> u32 {
    u16 v;
    if (bigEndian) v = Rd16(q); else memcpy(&v, q, 2);
    return v;
  };
  switch (type) {
    case GX_RGB565: {
      u32 v = rd16(p);
      out[0] = Expand5(v >> 11);
      out[1] = Expand6((v >> 5) & 63);
      out[2] = Expand5(v & 31);
      out[3] = 255;
      break;
    }
    case GX_RGB8:
    case GX_RGBX8:
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = 255;
      break;
    case GX_RGBA4: {
      u32 v = rd16(p);
      out[0] = Expand4(v >> 12);
      out[1] = Expand4((v >> 8) & 15);
      out[2] = Expand4((v >> 4) & 15);
      out[3] = Expand4(v & 15);
      break;
    }
    case GX_RGBA6: {
      u32 v = Rd24(p);
      out[0] = Expand6(v >> 18);
      out[1] = Expand6((v >> 12) & 63);
      out[2] = Expand6((v >> 6) & 63);
      out[3] = Expand6(v & 63);
      break;
    }
    default:
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = p[3];
      break;
  }
}

// Where the attribute's value lies for this vertex: in the stream, or in its array.
struct Source {
  const u8* p;
  bool bigEndian;
};

bool Locate(const AttrDesc& a, const u8*& cursor, size_t valueSize, Source* src, bool* bad) {
  if (a.kind == GX_NONE) return false;
  if (a.kind == GX_DIRECT) {
    src->p = cursor;
    src->bigEndian = true;
    cursor += a.directSize;
    return true;
  }
  u32 index;
  if (a.kind == GX_INDEX8) {
    index = cursor[0];
    cursor += 1;
  } else {
    index = Rd16(cursor);
    cursor += 2;
  }
  const u8* p = a.base ? a.base + (size_t)index * a.stride : nullptr;
  if (!p || !PLGXReadable(p, valueSize)) {
    *bad = true;
    return false;
  }
  src->p = p;
  src->bigEndian = false;
  return true;
}

// idxA and idxB: the matrix index registers.
void DecodeVertex(const Loader& l, u32 idxA, u32 idxB, const u8* cursor, InVertex* v, bool* bad) {
  v->pnIdx = (int)(idxA & 63);
  for (int i = 0; i < 8; ++i) {
    v->texIdx[i] = i < 4 ? (int)Field(idxA, 6 + 6 * i, 6) : (int)Field(idxB, 6 * (i - 4), 6);
  }
  if (l.pnIdx) v->pnIdx = *cursor++ & 63;
  for (int i = 0; i < 8; ++i)
    if (l.texIdx[i]) v->texIdx[i] = *cursor++ & 63;

  Source s;
  v->pos[0] = v->pos[1] = v->pos[2] = 0;
  if (Locate(l.pos, cursor, (size_t)l.pos.directSize, &s, bad)) {
    float scale = 1.0f / (float)(1u << l.pos.shift);
    for (int k = 0; k < l.pos.comps; ++k) {
      float c = ReadComp(s.p + k * l.pos.compSize, l.pos.type, s.bigEndian);
      v->pos[k] = l.pos.type == GX_F32 ? c : c * scale;
    }
  }
  v->hasNrm = false;
  v->nrm[0] = v->nrm[1] = v->nrm[2] = 0;
  if (l.nrm.kind != GX_NONE) {
    // Normals have a fixed point: 6 fraction bits as bytes, 14 as 16-bit values.
    static const float kNrmScale[5] = {1.0f / 128, 1.0f / 64, 1.0f / 32768, 1.0f / 16384, 1.0f};
    if (l.nrmIndices == 3 && l.nrm.kind != GX_DIRECT) {
      // Three indices: normal, binormal, tangent; only the normal is used.
      const u8* first = cursor;
      if (Locate(l.nrm, first, (size_t)(3 * l.nrm.compSize), &s, bad)) {
        for (int k = 0; k < 3; ++k)
          v->nrm[k] = ReadComp(s.p + k * l.nrm.compSize, l.nrm.type, false) * kNrmScale[l.nrm.type > 4 ? 4 : l.nrm.type];
        v->hasNrm = true;
      }
      cursor += (l.nrm.kind == GX_INDEX8 ? 1 : 2) * 3;
    } else if (Locate(l.nrm, cursor, (size_t)l.nrm.directSize, &s, bad)) {
      for (int k = 0; k < 3; ++k)
        v->nrm[k] = ReadComp(s.p + k * l.nrm.compSize, l.nrm.type, s.bigEndian) * kNrmScale[l.nrm.type > 4 ? 4 : l.nrm.type];
      v->hasNrm = true;
    }
  }
  for (int c = 0; c < 2; ++c) {
    v->hasClr[c] = false;
    v->clr[c][0] = v->clr[c][1] = v->clr[c][2] = v->clr[c][3] = 255;
    if (Locate(l.clr[c], cursor, (size_t)l.clr[c].directSize, &s, bad)) {
      ReadColor(s.p, l.clr[c].type, s.bigEndian, v->clr[c]);
      v->hasClr[c] = true;
    }
  }
  for (int i = 0; i < 8; ++i) {
    v->tex[i][0] = v->tex[i][1] = 0;
    const AttrDesc& a = l.tex[i];
    if (Locate(a, cursor, (size_t)a.directSize, &s, bad)) {
      float scale = 1.0f / (float)(1u << a.shift);
      for (int k = 0; k < a.comps; ++k) {
        float c = ReadComp(s.p + k * a.compSize, a.type, s.bigEndian);
        v->tex[i][k] = a.type == GX_F32 ? c : c * scale;
      }
    }
  }
}

// What DecodeVertex gives a vertex of a loader whose attributes are all direct floats (and
// colours) apart from the values in its stream: the matrix indices, and the attributes it lacks.
void DirectDefaults(const Loader& l, u32 idxA, u32 idxB, InVertex* v) {
  v->pnIdx = (int)(idxA & 63);
  for (int i = 0; i < 8; ++i) {
    v->texIdx[i] = i < 4 ? (int)Field(idxA, 6 + 6 * i, 6) : (int)Field(idxB, 6 * (i - 4), 6);
  }
  v->pos[0] = v->pos[1] = v->pos[2] = 0;
  v->hasNrm = l.nrm.kind != GX_NONE;
  v->nrm[0] = v->nrm[1] = v->nrm[2] = 0;
  for (int c = 0; c < 2; ++c) {
    v->hasClr[c] = l.clr[c].kind != GX_NONE;
    v->clr[c][0] = v->clr[c][1] = v->clr[c][2] = v->clr[c][3] = 255;
  }
  for (int i = 0; i < 8; ++i) v->tex[i][0] = v->tex[i][1] = 0;
}

// DecodeVertex for such a loader, into a vertex that holds its DirectDefaults: the same values.
// In two parts, the position first (it leads the vertex), then the rest (DecodeDirectRest).
GX_INLINE void DecodeDirectPosition(const Loader& l, const u8* p, InVertex* v) {
  for (int k = 0; k < l.pos.comps; ++k) v->pos[k] = AsFloat(Rd32(p + 4 * k));
}
GX_INLINE void DecodeDirectRest(const Loader& l, const u8* p, InVertex* v) {
  p += l.pos.directSize;
  if (v->hasNrm) {
    for (int k = 0; k < 3; ++k) v->nrm[k] = AsFloat(Rd32(p + 4 * k)) * 1.0f;  // as the unit scale of floats
    p += l.nrm.directSize;
  }
  for (int c = 0; c < 2; ++c) {
    if (v->hasClr[c]) {
      ReadColor(p, l.clr[c].type, true, v->clr[c]);
      p += l.clr[c].directSize;
    }
  }
  for (int u = 0; u < l.numTex; ++u) {
    const int i = l.texList[u];
    const AttrDesc& a = l.tex[i];
    for (int k = 0; k < a.comps; ++k) v->tex[i][k] = AsFloat(Rd32(p + 4 * k));
    p += a.directSize;
  }
}
GX_INLINE void DecodeDirect(const Loader& l, const u8* p, InVertex* v) {
  DecodeDirectPosition(l, p, v);
  DecodeDirectRest(l, p, v);
}

// The primitives a draw of count vertices makes: quads, triangles, lines or points.
int PrimitiveCount(int prim, int count) {
  switch (prim) {
    case GX_QUADS:
    case GX_QUADS2: return count / 4;
    case GX_TRIANGLES: return count / 3;
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN: return std::max(0, count - 2);
    case GX_LINES: return count / 2;
    case GX_LINESTRIP: return std::max(0, count - 1);
    case GX_POINTS: return count;
    default: return 0;
  }
}

// The vertices each primitive has of its own, or 0 where primitives share them (strips, fans).
int VerticesEach(int prim) {
  switch (prim) {
    case GX_QUADS:
    case GX_QUADS2: return 4;
    case GX_TRIANGLES: return 3;
    case GX_LINES: return 2;
    case GX_POINTS: return 1;
    default: return 0;
  }
}

// Hands the primitives first .. end - 1 of a draw to the rasteriser, in order.
void Assemble(const DrawSetup& s, int prim, const Vertex* v, int first, int end) {
  switch (prim) {
    case GX_QUADS:
    case GX_QUADS2:
      for (int q = first; q < end; ++q) {
        const int i = 4 * q;
        DrawQuad(s, v[i], v[i + 1], v[i + 2], v[i + 3]);
      }
      break;
    case GX_TRIANGLES:
      for (int t = first; t < end; ++t) DrawTriangle(s, v[3 * t], v[3 * t + 1], v[3 * t + 2]);
      break;
    case GX_TRIANGLESTRIP:
      for (int i = first; i < end; ++i) {
        if (i & 1) {
          DrawTriangle(s, v[i + 1], v[i], v[i + 2]);
        } else {
          DrawTriangle(s, v[i], v[i + 1], v[i + 2]);
        }
      }
      break;
    case GX_TRIANGLEFAN:
      for (int i = first + 1; i < end + 1; ++i) DrawTriangle(s, v[0], v[i], v[i + 1]);
      break;
    case GX_LINES:
      for (int l = first; l < end; ++l) DrawLine(s, v[2 * l], v[2 * l + 1]);
      break;
    case GX_LINESTRIP:
      for (int i = first; i < end; ++i) DrawLine(s, v[i], v[i + 1]);
      break;
    case GX_POINTS:
      for (int i = first; i < end; ++i) DrawPoint(s, v[i]);
      break;
    default:
      break;
  }
}

// A block's own vertices (SetUpOwnVertices), on the thread that sets the block up.
std::vector<Vertex>& Scratch() {
  static thread_local std::vector<Vertex> v;
  return v;
}

// The whole list of a draw whose primitives share vertices, read by its blocks on every thread. Not
// Scratch: the thread that made the list may finish the blocks of a draw set up behind it (see
// SetUpPrimitivesBehind) before it hands the list's primitives on, and those blocks fill Scratch.
std::vector<Vertex>& SharedList() {
  static thread_local std::vector<Vertex> v;
  return v;
}

Loader MakeLoader(int vat) {
  const Processor& gp = GP();
  return MakeLoader(gp.vcdLo, gp.vcdHi, gp.vat[vat & 7]);
}

// A draw whose vertices all lie in the stream, set up behind the calls that follow it: its own
// copy of the vertices and of what the transform reads, so that what the calls change next does
// not reach it.
struct BehindDraw {
  Loader loader;
  int prim = 0, count = 0, perPrim = 0;
  u32 idxA = 0, idxB = 0;
  std::vector<u8> bytes;
  u32 xfMem[kXfMemWords];
  u32 xfReg[kXfRegs];
};

// Vertices are decoded this many at a time and then transformed together (TransformVertices).
constexpr int kXfRun = 16;

// The quads first .. end - 1 of a draw of vertices all in the stream whose quads may be found to
// draw nothing (QuadHidden), into vs (the block's vertices): the corners' positions are decoded and
// transformed and each quad tested before any colour or coordinate is worked out, then the rest of
// the quads that draw are decoded and transformed, and those drawn in order. A quad behind every
// depth held when the draw starts is behind them still when its turn comes, as the less or
// less-equal test lets only nearer depths be written; a vertex's transform changes nothing but the
// vertex.
void SetUpOwnQuads(const DrawSetup& s, const Loader& l, u32 idxA, u32 idxB, const XfPlan& plan, const u8* data,
                   int first, int end, std::vector<Vertex>& vs) {
  const int quads = end - first;
  const size_t quadBytes = 4 * l.size;
  const u8* const start = data + (size_t)first * quadBytes;
  // Each quad's view positions, and whether it draws (its colours and coordinates then worked out).
  // The stream names no matrix, so a quad's corners share their matrices: the plan transforms them
  // together.
  static thread_local std::vector<XfFour> fours;
  static thread_local std::vector<u8> left;
  fours.resize((size_t)quads);
  left.resize((size_t)quads);
  InVertex in[4];
  for (InVertex& v : in) DirectDefaults(l, idxA, idxB, &v);
  // The test costs a depth read, mostly for nothing in a draw that is drawn whole: after a run of
  // kTrials tested quads that all draw, only every kTrials-th quad is tested, until one draws
  // nothing again.
  constexpr int kTrials = 16;
  int drawing = 0;
  for (int q = 0; q < quads; ++q) {
    const u8* const at = start + (size_t)q * quadBytes;
    Vertex* const out = &vs[4 * (size_t)q];
    for (int j = 0; j < 4; ++j) DecodeDirectPosition(l, at + (size_t)j * l.size, &in[j]);
    TransformFourPositions(plan, in, out, &fours[(size_t)q]);
    const bool tested = drawing < kTrials || q % kTrials == 0;
    const bool hidden = tested && QuadHidden(s, out[0], out[1], out[2], out[3]);
    drawing = hidden ? 0 : drawing + (tested ? 1 : 0);
    left[(size_t)q] = hidden ? 0 : 1;
  }
  for (int q = 0; q < quads; ++q) {
    if (!left[(size_t)q]) continue;
    const u8* const at = start + (size_t)q * quadBytes;
    for (int j = 0; j < 4; ++j) DecodeDirect(l, at + (size_t)j * l.size, &in[j]);
    TransformFourRest(plan, in, fours[(size_t)q], &vs[4 * (size_t)q]);
  }
  int drawn = 0;
  for (int q = 0; q < quads; ++q) {
    if (!left[(size_t)q]) continue;
    const Vertex* const v = &vs[4 * (size_t)q];
    DrawQuad(s, v[0], v[1], v[2], v[3]);
    ++drawn;
  }
  NoteHiddenQuads(quads, quads - drawn);
}

// Decodes, transforms and sets up the primitives first .. end - 1 of a draw of count vertices,
// perPrim to a primitive (those past the last primitive are read with it); hide: quads may be
// passed over as hidden (QuadsMayHide or QuadsMayHideBehind accepted the draw).
void SetUpOwnVertices(const DrawSetup& s, const Loader& l, u32 idxA, u32 idxB, const XfState& xf, int prim,
                      int perPrim, const u8* data, int count, int first, int end, bool hide, bool* bad) {
  // The block's vertices only: the primitives are handed over from 0 within them.
  std::vector<Vertex>& vs = Scratch();
  const int v0 = first * perPrim, v1 = end == PrimitiveCount(prim, count) ? count : end * perPrim;
  vs.resize((size_t)(v1 - v0));
  XfPlan plan;
  MakeXfPlan(xf, &plan);
  if ((prim == GX_QUADS || prim == GX_QUADS2) && l.directFloats && plan.fourAtOnce && hide) {
    SetUpOwnQuads(s, l, idxA, idxB, plan, data, first, end, vs);
    return;
  }
  // Decoded a few at a time, and those transformed together.
  InVertex in[kXfRun];
  if (l.directFloats)
    for (InVertex& v : in) DirectDefaults(l, idxA, idxB, &v);
  for (int i = v0; i < v1; i += kXfRun) {
    const int n = std::min(kXfRun, v1 - i);
    for (int k = 0; k < n; ++k) {
      const u8* const at = data + (size_t)(i + k) * l.size;
      if (l.directFloats) {
        DecodeDirect(l, at, &in[k]);
      } else {
        DecodeVertex(l, idxA, idxB, at, &in[k], bad);
      }
    }
    TransformVertices(plan, in, n, &vs[(size_t)(i - v0)]);
  }
  Assemble(s, prim, vs.data(), 0, end - first);
}

bool Indexed(const Loader& l) {
  auto indexed = [](const AttrDesc& a) { return a.kind == GX_INDEX8 || a.kind == GX_INDEX16; };
  if (indexed(l.pos) || indexed(l.nrm) || indexed(l.clr[0]) || indexed(l.clr[1])) return true;
  for (const AttrDesc& a : l.tex)
    if (indexed(a)) return true;
  return false;
}

}  // namespace

size_t VertexSize(int vat) { return MakeLoader(vat).size; }
size_t VertexSizeOf(u32 vcdLo, u32 vcdHi, const u32 vat[3]) { return MakeLoader(vcdLo, vcdHi, vat).size; }

void DrawPrimitive(int prim, int vat, const u8* data, int count) {
  if (count <= 0) return;
  Loader l = MakeLoader(vat);
  SetArray(&l.pos, 0);
  SetArray(&l.nrm, 1);
  SetArray(&l.clr[0], 2);
  SetArray(&l.clr[1], 3);
  for (int i = 0; i < 8; ++i) SetArray(&l.tex[i], 4 + i);
  if (l.pos.kind == GX_NONE) {
    Error("primitive without positions (vertex format %d)", vat);
    return;
  }

  const DrawSetup& s = CurrentSetup();
  const Processor& gp = GP();
  const int prims = PrimitiveCount(prim, count);
  const int perPrim = VerticesEach(prim);
  GP().stats.vertices += (u64)count;
  if (perPrim > 0 && !Indexed(l) && SetsUpBehind()) {
    // Copies in turn: those the set-ups of the last kMaxDrawsBehind draws may still read, and this
    // draw's.
    static BehindDraw* draws[kMaxDrawsBehind + 1];
    static int next = 0;
    if (!draws[next]) draws[next] = new BehindDraw();
    BehindDraw& d = *draws[next];
    next = (next + 1) % (kMaxDrawsBehind + 1);
    d.loader = l;
    d.prim = prim;
    d.count = count;
    d.perPrim = perPrim;
    d.idxA = gp.mtxIdxA;
    d.idxB = gp.mtxIdxB;
    d.bytes.assign(data, data + (size_t)count * l.size);
    memcpy(d.xfMem, gp.xfMem, sizeof d.xfMem);
    memcpy(d.xfReg, gp.xfReg, sizeof d.xfReg);
    // Only a draw whose set-up can pass over hidden quads (four positions transformed at once) may
    // have what waits drawn first for it, so that each such pass is judged by how much it hid.
    bool hide = false;
    if ((prim == GX_QUADS || prim == GX_QUADS2) && l.directFloats) {
      XfPlan plan;
      MakeXfPlan(XfState{d.xfMem, d.xfReg}, &plan);
      hide = plan.fourAtOnce && QuadsMayHideBehind(s, prims);
    }
    SetUpPrimitivesBehind(s, prims, [&d, hide](const DrawSetup& kept, int first, int end) {
      // Direct vertices read nothing outside the stream.
      bool bad = false;
      SetUpOwnVertices(kept, d.loader, d.idxA, d.idxB, XfState{d.xfMem, d.xfReg}, d.prim, d.perPrim,
                       d.bytes.data(), d.count, first, end, hide, &bad);
    });
    EndDraw();
    return;
  }

  const XfState xf{gp.xfMem, gp.xfReg};
  std::atomic<bool> bad{false};
  const bool hide = QuadsMayHide(s);
  if (perPrim > 0) {
    // Primitives of their own vertices: each block of them decodes and transforms its vertices,
    // then sets them up, in one pass on the rasteriser's threads.
    SetUpPrimitives(s, prims, [&](int first, int end) {
      bool blockBad = false;
      SetUpOwnVertices(s, l, gp.mtxIdxA, gp.mtxIdxB, xf, prim, perPrim, data, count, first, end, hide, &blockBad);
      if (blockBad) bad.store(true);
    });
  } else {
    // Strips and fans share vertices between primitives: every vertex first, in blocks on the
    // rasteriser's threads, each block into its own part of the list.
    std::vector<Vertex>& vs = SharedList();
    vs.resize((size_t)count);
    constexpr int kMaxBlocks = 256;
    const int block = std::max(256, (count + kMaxBlocks - 1) / kMaxBlocks);
    ParallelFor((count + block - 1) / block, [&](int b) {
      bool blockBad = false;
      XfPlan plan;
      MakeXfPlan(xf, &plan);
      const int end = std::min(count, (b + 1) * block);
      for (int i = b * block; i < end; i += kXfRun) {
        InVertex in[kXfRun];
        const int n = std::min(kXfRun, end - i);
        for (int k = 0; k < n; ++k)
          DecodeVertex(l, gp.mtxIdxA, gp.mtxIdxB, data + (size_t)(i + k) * l.size, &in[k], &blockBad);
        TransformVertices(plan, in, n, &vs[(size_t)i]);
      }
      if (blockBad) bad.store(true);
    });
    const Vertex* v = vs.data();
    SetUpPrimitives(s, prims, [&](int first, int end) { Assemble(s, prim, v, first, end); });
  }
  if (bad.load()) Error("indexed vertex data outside memory (vertex format %d); read as zero", vat);
  EndDraw();
}

const DrawSetup& CurrentSetup() {
  static DrawSetup* setup = new DrawSetup();
  Processor& gp = GP();
  if (!gp.dirty) return *setup;
  gp.dirty = false;
  setup->generation++;
  RasterSetup& r = setup->raster;
  r.numColors = (int)(gp.xfReg[GX_XF_NUM_COLORS - 0x1000] & 3);
  if (r.numColors > 2) r.numColors = 2;
  r.numTexGens = (int)(gp.xfReg[GX_XF_NUM_TEXGENS - 0x1000] & 15);
  if (r.numTexGens > 8) r.numTexGens = 8;
  r.cull = (int)Field(gp.bp[GX_BP_GENMODE], 14, 2);
  u32 tl = gp.bp[GX_BP_SCISSOR_TL], br = gp.bp[GX_BP_SCISSOR_BR];
  r.scTop = (int)Field(tl, 0, 11) - GX_SCREEN_OFFSET;
  r.scLeft = (int)Field(tl, 12, 11) - GX_SCREEN_OFFSET;
  r.scBottom = (int)Field(br, 0, 11) - GX_SCREEN_OFFSET;
  r.scRight = (int)Field(br, 12, 11) - GX_SCREEN_OFFSET;
  if (r.scLeft < 0) r.scLeft = 0;
  if (r.scTop < 0) r.scTop = 0;
  if (r.scRight > kEfbW - 1) r.scRight = kEfbW - 1;
  if (r.scBottom > kEfbH - 1) r.scBottom = kEfbH - 1;
  for (int i = 0; i < 3; ++i) {
    r.vpScale[i] = AsFloat(gp.xfReg[GX_XF_VIEWPORT - 0x1000 + i]);
    r.vpOffset[i] = AsFloat(gp.xfReg[GX_XF_VIEWPORT - 0x1000 + 3 + i]);
  }
  r.vpOffset[0] -= (float)GX_SCREEN_OFFSET;
  r.vpOffset[1] -= (float)GX_SCREEN_OFFSET;
  u32 lp = gp.bp[GX_BP_LINEPT];
  r.lineWidth = (float)Field(lp, 0, 8) / 6.0f;
  r.pointSize = (float)Field(lp, 8, 8) / 6.0f;
  BuildPixelSetup(&setup->pixel);
  setup->pixel.numColors = r.numColors;
  setup->pixel.numTexGens = r.numTexGens;
  for (int i = 0; i < 8; ++i) r.texUsed[i] = r.texDeriv[i] = false;
  const PixelSetup& p = setup->pixel;
  for (int i = 0; i < p.numStages; ++i) {
    const TevStage& st = p.stage[i];
    if (st.texEnable && st.texCoord < r.numTexGens) {
      r.texUsed[st.texCoord] = true;
      if (p.sampler[st.texMap].needLod) r.texDeriv[st.texCoord] = true;
    }
  }
  r.numTexUsed = 0;
  for (int t = 0; t < 8; ++t)
    if (r.texUsed[t]) r.texList[r.numTexUsed++] = t;
  return *setup;
}

}  // namespace gx
