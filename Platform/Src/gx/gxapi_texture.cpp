// The texture calls: texture and palette objects, loading them into the texture maps, sizes.
//
// A texture object is the register image of one map: word 0 mode 0, 1 mode 1, 2 image 0 (size and
// layout), 3 image address (24-bit form), 4 user data (32-bit form), 5 palette name, 6 flags
// (bit 0 mipmap, bit 1 palette texture), 7 the format as given.
// A palette object: word 0 format, 1 address (24-bit form), 2 entries.
#include <math.h>

#include "gxstate.h"

using namespace gx;

namespace {

// Builds texture and palette objects in memory and turns them into BP writes when they are loaded.
// GXInitTexObj and GXInitTexObjCI clear and fill a whole object, so the calls that adjust filter,
// wrap, LOD or palette must come after them, and a change reaches the registers at the next
// GXLoadTexObj. A palette's format is remembered by name when GXLoadTlut runs and read back when a
// palette texture is loaded, so the palette has to be loaded first.
enum { kMode0, kMode1, kImage0, kImage3, kUser, kTlut, kFlags, kFormat };

// Records a format when set is 0 or more, and returns the one held for the name. Names outside 0
// to 19, and names not yet loaded, give 0.
u32 TlutFormats(int name, int set = -1) {
  static u32 fmt[20] = {};
  if (name < 0 || name >= 20) return 0;
  if (set >= 0) fmt[name] = (u32)set;
  return fmt[name];
}

// Names 0 to 15 are 256 entries apart and later ones 1024 apart: name 17 starts at 5120.
u32 TlutOffset(u32 name) { return name < 16 ? name * 256 : 4096 + (name - 16) * 1024; }

// Counts halvings until both sides are 1, the shorter side waiting at 1: 64 by 16 gives 6.
int MaxLevel(int w, int h) {
  int n = 0;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++n;
  }
  return n;
}

void InitCommon(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, GXTexWrapMode wrapS,
                GXTexWrapMode wrapT, GXBool mipmap) {
  // Clearing first also drops user data and palette name left from an earlier use.
  memset(obj, 0, sizeof *obj);
  u32* w = obj->dummy;
  w[kMode0] = ((u32)wrapS & 3) | (((u32)wrapT & 3) << 2) | (1u << 4) |
              ((u32)(mipmap ? GX_LIN_MIP_LIN : GX_LINEAR) << 5);
  // Levels are kept in 16ths in bits 8 to 15: a 64 by 64 texture has 6 levels below the base,
  // stored as 96.
  w[kMode1] = mipmap ? (u32)std::min(255, MaxLevel(width, height) * 16) << 8 : 0;
  // Sizes are stored less one so that 1024 fits in 10 bits. A size of 0 is stored as 0 and reads
  // back as 1.
  u32 wd = width ? width - 1u : 0, ht = height ? height - 1u : 0;
  w[kImage0] = (wd & 0x3FF) | ((ht & 0x3FF) << 10) | (LayoutOf(format) << 20);
  w[kImage3] = PLGXEncodeAddress24(image);
  w[kFlags] = mipmap ? 1u : 0u;
  w[kFormat] = format;
}

}  // namespace

extern "C" {

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
  InitCommon(obj, image, width, height, format, wrapS, wrapT, mipmap);
}

void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName) {
  InitCommon(obj, image, width, height, format, wrapS, wrapT, mipmap);
  obj->dummy[kTlut] = tlutName;
  // This flag makes GXLoadTexObj write the palette register; setting a name with GXInitTexObjTlut
  // does not raise it.
  obj->dummy[kFlags] |= 2;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso) {
  u32* w = obj->dummy;
  // The bias is rounded to 32nds and held to a signed byte: 1.5 becomes 48, and -5 is limited to
  // -128.
  int bias = (int)floorf(lodBias * 32.0f + 0.5f);
  bias = bias < -128 ? -128 : bias > 127 ? 127 : bias;
  u32 m0 = w[kMode0];
  m0 = SetBits(m0, 4, 1, magFilt == GX_LINEAR ? 1 : 0);
  m0 = SetBits(m0, 5, 3, minFilt);
  // The bit is inverted: it is set when edge LOD is off.
  m0 = SetBits(m0, 8, 1, doEdgeLod ? 0 : 1);
  m0 = SetBits(m0, 9, 8, (u32)(bias & 0xFF));
  m0 = SetBits(m0, 19, 2, maxAniso);
  m0 = SetBits(m0, 21, 1, biasClamp ? 1 : 0);
  w[kMode0] = m0;
  // LOD limits are rounded to 16ths and held to 0 to 255, so 2.5 becomes 40.
  auto lod = [](f32 v) {
    int n = (int)floorf(v * 16.0f + 0.5f);
    return (u32)(n < 0 ? 0 : n > 255 ? 255 : n);
  };
  // Replaces the whole word, including the range worked out from the size at initialisation.
  w[kMode1] = lod(minLod) | (lod(maxLod) << 8);
}

void GXInitTexObjData(GXTexObj* obj, void* image) { obj->dummy[kImage3] = PLGXEncodeAddress24(image); }

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode wrapS, GXTexWrapMode wrapT) {
  obj->dummy[kMode0] = SetBits(SetBits(obj->dummy[kMode0], 0, 2, wrapS), 2, 2, wrapT);
}

void GXInitTexObjTlut(GXTexObj* obj, u32 tlutName) { obj->dummy[kTlut] = tlutName; }

void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt) {
  obj->dummy[kMode0] = SetBits(SetBits(obj->dummy[kMode0], 4, 1, magFilt == GX_LINEAR ? 1 : 0), 5, 3, minFilt);
}

void GXInitTexObjUserData(GXTexObj* obj, void* userData) { obj->dummy[kUser] = PLGXEncodeAddress32(userData); }
void* GXGetTexObjUserData(const GXTexObj* obj) { return PLGXResolveAddress32(obj->dummy[kUser]); }
void* GXGetTexObjData(const GXTexObj* obj) { return PLGXResolveAddress24(obj->dummy[kImage3]); }
u16 GXGetTexObjWidth(const GXTexObj* obj) { return (u16)(Field(obj->dummy[kImage0], 0, 10) + 1); }
u16 GXGetTexObjHeight(const GXTexObj* obj) { return (u16)(Field(obj->dummy[kImage0], 10, 10) + 1); }
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj) { return (GXTexFmt)obj->dummy[kFormat]; }
GXTexWrapMode GXGetTexObjWrapS(const GXTexObj* obj) { return (GXTexWrapMode)Field(obj->dummy[kMode0], 0, 2); }
GXTexWrapMode GXGetTexObjWrapT(const GXTexObj* obj) { return (GXTexWrapMode)Field(obj->dummy[kMode0], 2, 2); }
GXBool GXGetTexObjMipMap(const GXTexObj* obj) { return (GXBool)(obj->dummy[kFlags] & 1); }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
  if (id >= GX_MAX_TEXMAP) return;
  const u32* w = obj->dummy;
  // Maps 0 to 3 and 4 to 7 have separate register groups: map 6 is entry 2 of the second.
  const u32 o = id & 3;
  const bool hi = id >= 4;
  WriteBP((hi ? GX_BP_TX_MODE0_4 : GX_BP_TX_MODE0) + o, w[kMode0]);
  WriteBP((hi ? GX_BP_TX_MODE1_4 : GX_BP_TX_MODE1) + o, w[kMode1]);
  WriteBP((hi ? GX_BP_TX_IMAGE0_4 : GX_BP_TX_IMAGE0) + o, w[kImage0]);
  WriteBP((hi ? GX_BP_TX_IMAGE3_4 : GX_BP_TX_IMAGE3) + o, w[kImage3]);
  if (w[kFlags] & 2) {
    u32 name = w[kTlut];
    // The palette position is in units of 16 entries, so name 17 gives 320; the format sits above
    // it from bit 10.
    WriteBP((hi ? GX_BP_TX_TLUT_4 : GX_BP_TX_TLUT) + o, ((TlutOffset(name) / 16) & 0x3FF) | (TlutFormats((int)name) << 10));
  }
}

void GXInitTlutObj(GXTlutObj* tlutObj, void* lut, GXTlutFmt fmt, u16 nEntries) {
  tlutObj->dummy[0] = fmt;
  tlutObj->dummy[1] = PLGXEncodeAddress24(lut);
  tlutObj->dummy[2] = nEntries;
}

void GXLoadTlut(const GXTlutObj* tlutObj, u32 tlutName) {
  if (tlutName >= 20) return;
  // Entries are loaded in blocks of 16, rounded up: 100 entries need 7.
  const u32 count = (tlutObj->dummy[2] + 15) / 16;
  // The two load registers do not carry the format, so it is kept for the texture load.
  TlutFormats((int)tlutName, (int)(tlutObj->dummy[0] & 3));
  WriteBP(GX_BP_LOADTLUT0, tlutObj->dummy[1]);
  WriteBP(GX_BP_LOADTLUT1, ((TlutOffset(tlutName) / 16) & 0x3FF) | ((count & 0x7FF) << 10));
}

u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod) {
  // With mipmaps, maxLod is used as the number of levels, and 0 counts as one.
  int levels = mipmap ? (maxLod > 0 ? maxLod : 1) : 1;
  return TextureSize(LayoutOf(format), width, height, levels);
}

void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, u32 bias) {
  // Formats other than the two named take kind 0.
  u32 kind = fmt == GX_TF_Z16 ? 1 : fmt == GX_TF_Z24X8 ? 2 : 0;
  WriteBP(GX_BP_ZTEX_BIAS, bias & 0xFFFFFF);
  WriteBP(GX_BP_ZTEX_MODE, kind | ((u32)op << 2));
}

}  // extern "C"
