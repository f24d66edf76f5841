// The vertex calls: descriptor, attribute formats, arrays, and the immediate writes of a primitive.
#include "gxstate.h"

using namespace gx;

namespace {

// Packs vertex descriptor and attribute format settings into the library's own copies of the
// registers, and sends those words on with WriteCP. The setters change the copy first and then
// send whole words, so fields set by earlier calls survive. A primitive runs from GXBegin through
// the attribute writers to GXEnd: GXBegin works out the byte count from the descriptor and format,
// the writers append raw values to the stream, and GXEnd compares what was sent with that count.
// The descriptor and format must therefore be set before GXBegin.
void SendVcd() {
  WriteCP(GX_CP_VCD_LO, Lib().vcdLo);
  WriteCP(GX_CP_VCD_HI, Lib().vcdHi);
}

void SendVat(int fmt) {
  WriteCP(GX_CP_VAT_A + fmt, Lib().vat[fmt][0]);
  WriteCP(GX_CP_VAT_B + fmt, Lib().vat[fmt][1]);
  WriteCP(GX_CP_VAT_C + fmt, Lib().vat[fmt][2]);
}

// Changes the library's copy and sends nothing, which lets a list of attributes be gathered before
// one SendVcd. An attribute without a field here leaves both words as they were.
void SetDesc(GXAttr attr, GXAttrType type) {
  Library& l = Lib();
  const u32 t = (u32)type & 3;
  if (attr == GX_VA_PNMTXIDX) {
    // Matrix indices have one bit, present or not, so a type other than GX_NONE is stored as 1.
    l.vcdLo = SetBits(l.vcdLo, 0, 1, t != GX_NONE);
  } else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX7MTXIDX) {
    l.vcdLo = SetBits(l.vcdLo, 1 + (attr - GX_VA_TEX0MTXIDX), 1, t != GX_NONE);
  } else if (attr == GX_VA_POS) {
    l.vcdLo = SetBits(l.vcdLo, 9, 2, t);
  } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
    l.vcdLo = SetBits(l.vcdLo, 11, 2, t);
  } else if (attr == GX_VA_CLR0) {
    l.vcdLo = SetBits(l.vcdLo, 13, 2, t);
  } else if (attr == GX_VA_CLR1) {
    l.vcdLo = SetBits(l.vcdLo, 15, 2, t);
  } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7) {
    l.vcdHi = SetBits(l.vcdHi, 2 * (attr - GX_VA_TEX0), 2, t);
  }
}

// Edits the library's copy of one format; the caller sends it with SendVat. The type is cut to 3
// bits and frac to 0..31. Normals and colours have no fraction field, so frac is ignored for them.
void SetFmt(GXVtxFmt f, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
  u32* v = Lib().vat[f & 7];
  const u32 c = (u32)cnt, t = (u32)type & 7, s = (u32)frac & 31;
  switch (attr) {
    case GX_VA_POS:
      v[0] = SetBits(v[0], 0, 1, c);
      v[0] = SetBits(v[0], 1, 3, t);
      v[0] = SetBits(v[0], 4, 5, s);
      break;
    case GX_VA_NRM:
    case GX_VA_NBT:
      // The three normal layouts take two separate bits: GX_NRM_XYZ clears both, GX_NRM_NBT sets
      // bit 9, and GX_NRM_NBT3 sets bits 9 and 31.
      v[0] = SetBits(v[0], 9, 1, c != GX_NRM_XYZ);
      v[0] = SetBits(v[0], 10, 3, t);
      v[0] = SetBits(v[0], 31, 1, c == GX_NRM_NBT3);
      break;
    case GX_VA_CLR0:
      v[0] = SetBits(v[0], 13, 1, c);
      v[0] = SetBits(v[0], 14, 3, t);
      break;
    case GX_VA_CLR1:
      v[0] = SetBits(v[0], 17, 1, c);
      v[0] = SetBits(v[0], 18, 3, t);
      break;
    case GX_VA_TEX0:
      v[0] = SetBits(v[0], 21, 1, c);
      v[0] = SetBits(v[0], 22, 3, t);
      v[0] = SetBits(v[0], 25, 5, s);
      break;
    case GX_VA_TEX1:
      v[1] = SetBits(v[1], 0, 1, c);
      v[1] = SetBits(v[1], 1, 3, t);
      v[1] = SetBits(v[1], 4, 5, s);
      break;
    case GX_VA_TEX2:
      v[1] = SetBits(v[1], 9, 1, c);
      v[1] = SetBits(v[1], 10, 3, t);
      v[1] = SetBits(v[1], 13, 5, s);
      break;
    case GX_VA_TEX3:
      v[1] = SetBits(v[1], 18, 1, c);
      v[1] = SetBits(v[1], 19, 3, t);
      v[1] = SetBits(v[1], 22, 5, s);
      break;
    case GX_VA_TEX4:
      v[1] = SetBits(v[1], 27, 1, c);
      v[1] = SetBits(v[1], 28, 3, t);
      // The fields of this coordinate straddle two words: count and type end the second at bits 27
      // to 30, and the fraction starts the third at bit 0.
      v[2] = SetBits(v[2], 0, 5, s);
      break;
    case GX_VA_TEX5:
      v[2] = SetBits(v[2], 5, 1, c);
      v[2] = SetBits(v[2], 6, 3, t);
      v[2] = SetBits(v[2], 9, 5, s);
      break;
    case GX_VA_TEX6:
      v[2] = SetBits(v[2], 14, 1, c);
      v[2] = SetBits(v[2], 15, 3, t);
      v[2] = SetBits(v[2], 18, 5, s);
      break;
    case GX_VA_TEX7:
      v[2] = SetBits(v[2], 23, 1, c);
      v[2] = SetBits(v[2], 24, 3, t);
      v[2] = SetBits(v[2], 27, 5, s);
      break;
    default:
      break;
  }
}

// Gives the slot shared by the base and stride registers, or -1 for an attribute without an array.
// GX_VA_TEX2, for example, gives 4 + 2 = 6, and the matrix and light arrays follow from 12.
int ArrayIndex(GXAttr attr) {
  if (attr == GX_VA_POS) return 0;
  if (attr == GX_VA_NRM || attr == GX_VA_NBT) return 1;
  if (attr == GX_VA_CLR0) return 2;
  if (attr == GX_VA_CLR1) return 3;
  if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7) return 4 + (attr - GX_VA_TEX0);
  if (attr >= GX_POS_MTX_ARRAY && attr <= GX_LIGHT_ARRAY) return 12 + (attr - GX_POS_MTX_ARRAY);
  return -1;
}

inline void PutF(f32 v) { Put32(AsBits(v)); }

}  // namespace

extern "C" {

void GXClearVtxDesc(void) {
  Lib().vcdLo = 0;
  Lib().vcdHi = 0;
  SendVcd();
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
  SetDesc(attr, type);
  SendVcd();
}

// Attributes not named in the list keep their setting, and a later entry for the same attribute
// wins. The list must end with GX_VA_NULL; a null list just sends the present words again.
void GXSetVtxDescv(const GXVtxDescList* list) {
  for (; list && list->attr != GX_VA_NULL; ++list) SetDesc(list->attr, list->type);
  SendVcd();
}

// Reads the library's copy, so it mirrors the bit positions in SetDesc, and the two must change
// together. Matrix indices come back as 0 or 1, and an unknown attribute as GX_NONE.
void GXGetVtxDesc(GXAttr attr, GXAttrType* type) {
  const Library& l = Lib();
  u32 t = GX_NONE;
  if (attr == GX_VA_PNMTXIDX) t = Field(l.vcdLo, 0, 1);
  else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX7MTXIDX) t = Field(l.vcdLo, 1 + (attr - GX_VA_TEX0MTXIDX), 1);
  else if (attr == GX_VA_POS) t = Field(l.vcdLo, 9, 2);
  else if (attr == GX_VA_NRM || attr == GX_VA_NBT) t = Field(l.vcdLo, 11, 2);
  else if (attr == GX_VA_CLR0) t = Field(l.vcdLo, 13, 2);
  else if (attr == GX_VA_CLR1) t = Field(l.vcdLo, 15, 2);
  else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7) t = Field(l.vcdHi, 2 * (attr - GX_VA_TEX0), 2);
  if (type) *type = (GXAttrType)t;
}

void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
  SetFmt(vtxfmt, attr, cnt, type, frac);
  // The same mask as in SetFmt, so the row sent is the row edited: 9 means format 1 in both.
  SendVat(vtxfmt & 7);
}

void GXSetVtxAttrFmtv(GXVtxFmt vtxfmt, const GXVtxAttrFmtList* list) {
  for (; list && list->attr != GX_VA_NULL; ++list) SetFmt(vtxfmt, list->attr, list->cnt, list->type, list->frac);
  SendVat(vtxfmt & 7);
}

void GXSetArray(GXAttr attr, const void* base, u8 stride) {
  int i = ArrayIndex(attr);
  if (i < 0) return;
  WriteCP(GX_CP_ARRAY_BASE + i, PLGXEncodeAddress32(base));
  WriteCP(GX_CP_ARRAY_STRIDE + i, stride);
}

void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts) {
  // Comes before the size is taken, since VertexSize relies on the processor having run the
  // descriptor writes sent so far.
  Kick();
  Library& l = Lib();
  const int fmt = vtxfmt & GX_CMD_VAT_MASK;
  // The vertex size follows the descriptor the primitive will meet: the processor's, which has run
  // everything sent so far, or, while a list is recorded, the one the calls have set up.
  size_t vertex = l.recording ? VertexSizeOf(l.vcdLo, l.vcdHi, l.vat[fmt]) : VertexSize(fmt);
  l.inBegin = true;
  // Bytes are counted only when no redirect is in place, here and again in GXEnd.
  l.beginChecked = l.redirect == nullptr;
  l.beginAt = StreamPosition();
  // The 3 is the command byte and the 16-bit vertex count, which are written after beginAt is
  // noted. Three vertices of 16 bytes give 3 + 48 = 51.
  l.beginBytes = 3 + vertex * nverts;
  Put8((u8)((type & GX_CMD_DRAW_MASK) | fmt));
  Put16(nverts);
}

void GXEnd(void) {
  Library& l = Lib();
  if (l.inBegin && l.beginChecked && !l.listOverflow && l.redirect == nullptr) {
    const size_t sent = StreamPosition() - l.beginAt;
    if (sent != l.beginBytes) {
      Error("a primitive sent %zu bytes of vertices where its count and format take %zu; dropped", sent - 3,
            l.beginBytes - 3);
      // Cuts back to before the command byte, so header and vertices go together, and does so
      // ahead of the Kick below. A primitive left with the wrong length would make the bytes after
      // it be read at the wrong place.
      StreamTruncate(l.beginAt);
    }
  }
  l.inBegin = false;
  Kick();
}

// The writers do not look at the descriptor or format. The caller must send each vertex's
// attributes in the order and sizes these call for, as GXEnd compares only the total.
void GXPosition3f32(f32 x, f32 y, f32 z) { Put32x3(AsBits(x), AsBits(y), AsBits(z)); }
void GXPosition2f32(f32 x, f32 y) { Put32x2(AsBits(x), AsBits(y)); }
void GXPosition3s16(s16 x, s16 y, s16 z) {
  // The cast keeps the bit pattern of a negative value: -2 goes out as 0xFFFE.
  Put16((u16)x);
  Put16((u16)y);
  Put16((u16)z);
}
void GXPosition2s16(s16 x, s16 y) {
  Put16((u16)x);
  Put16((u16)y);
}
void GXPosition3u16(u16 x, u16 y, u16 z) {
  Put16(x);
  Put16(y);
  Put16(z);
}
void GXPosition2u16(u16 x, u16 y) {
  Put16(x);
  Put16(y);
}
void GXPosition3s8(s8 x, s8 y, s8 z) {
  Put8((u8)x);
  Put8((u8)y);
  Put8((u8)z);
}
void GXPosition3u8(u8 x, u8 y, u8 z) {
  Put8(x);
  Put8(y);
  Put8(z);
}
// An index into the array given to GXSetArray; its width must match the index type set in the
// descriptor.
void GXPosition1x16(u16 index) { Put16(index); }
void GXPosition1x8(u8 index) { Put8(index); }
void GXNormal3f32(f32 x, f32 y, f32 z) { Put32x3(AsBits(x), AsBits(y), AsBits(z)); }
void GXNormal3s16(s16 x, s16 y, s16 z) {
  Put16((u16)x);
  Put16((u16)y);
  Put16((u16)z);
}
void GXNormal3s8(s8 x, s8 y, s8 z) {
  Put8((u8)x);
  Put8((u8)y);
  Put8((u8)z);
}
void GXNormal1x16(u16 index) { Put16(index); }
void GXNormal1x8(u8 index) { Put8(index); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) { Put8x4(r, g, b, a); }
void GXColor3u8(u8 r, u8 g, u8 b) {
  Put8(r);
  Put8(g);
  Put8(b);
}
void GXColor1u32(u32 rgba) { Put32(rgba); }
// Sends the same two bytes as GXColor1x16; the descriptor decides whether they are read as a
// colour or as an index.
void GXColor1u16(u16 rgb565) { Put16(rgb565); }
void GXColor1x16(u16 index) { Put16(index); }
void GXColor1x8(u8 index) { Put8(index); }
void GXTexCoord2f32(f32 s, f32 t) { Put32x2(AsBits(s), AsBits(t)); }
void GXTexCoord1f32(f32 s) { PutF(s); }
void GXTexCoord2s16(s16 s, s16 t) {
  Put16((u16)s);
  Put16((u16)t);
}
void GXTexCoord2u16(u16 s, u16 t) {
  Put16(s);
  Put16(t);
}
void GXTexCoord2s8(s8 s, s8 t) {
  Put8((u8)s);
  Put8((u8)t);
}
void GXTexCoord2u8(u8 s, u8 t) {
  Put8(s);
  Put8(t);
}
void GXTexCoord1x16(u16 index) { Put16(index); }
void GXTexCoord1x8(u8 index) { Put8(index); }
void GXMatrixIndex1u8(u8 index) { Put8(index); }
void GXMatrixIndex1x8(u8 index) { Put8(index); }

}  // extern "C"
