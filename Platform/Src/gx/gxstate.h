// Internal state of the graphics stand-in: the processor's registers (what the command stream has
// set), the embedded frame buffer, and the functions the parts of the stand-in call on each other.
// The library side (the GX calls) keeps its own copies of the registers to compose new values, as
// the console's library does; the processor never reads them.
#pragma once
#include <string.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "sdk/gx.h"
#include "sdk/gxhost.h"
#include "sdk/gxregs.h"

namespace gx {

// Small helpers of the per-pixel code: inlined even in unoptimised builds (see gxhot.h).
#define GX_INLINE inline __attribute__((always_inline))

constexpr int kEfbW = PL_GX_EFB_WIDTH;
constexpr int kEfbH = PL_GX_EFB_HEIGHT;
constexpr int kXfMemWords = 0x680;
constexpr int kXfRegs = 0x60;
constexpr int kTlutEntries = 8192;

// --- Processor -------------------------------------------------------------------------------------
struct Processor {
  // Command processor.
  u32 vcdLo = 0, vcdHi = 0;
  u32 vat[8][3] = {};
  u32 arrayBase[16] = {};
  u32 arrayStride[16] = {};
  u32 mtxIdxA = 0, mtxIdxB = 0;
  // Transform unit: memory (floats kept as their bits) and registers 0x1000 + n.
  u32 xfMem[kXfMemWords] = {};
  u32 xfReg[kXfRegs] = {};
  // BP registers and the mask of the next write.
  u32 bp[256] = {};
  u32 bpMask = 0xFFFFFF;
  // Konstant colours: the RA and BG halves of K0..K3 (BP 0xE0..0xE7 written with bit 23).
  u32 konst[8] = {};
  // Palette memory: entries as the console stores them (16-bit values).
  u16 tlut[kTlutEntries] = {};
  u16 token = 0;
  bool drawDone = true;
  // The embedded frame buffer: colour as r | g << 8 | b << 16 | a << 24 (values already reduced to
  // the pixel format's precision), depth as 24-bit values.
  std::vector<u32> color;
  std::vector<u32> depth;
  // Changes since the last draw; the draw re-derives its set-up when set.
  bool dirty = true;
  PLGXStats stats = {};
  int errorsLogged = 0;
};
// The processor, made at its first use; read on every draw, so the look-up is inline.
extern std::atomic<Processor*> gProcessor;
Processor& MakeProcessor();
GX_INLINE Processor& GP() {
  Processor* const p = gProcessor.load(std::memory_order_acquire);
  return p ? *p : MakeProcessor();
}

/// Logs a refused command (the first few of a run) and counts it.
void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Executes n bytes of commands. With partial set (the FIFO), an incomplete command at the end is
/// left for later and the bytes used are returned; in a display list it is an error.
size_t Execute(const u8* p, size_t n, bool partial, bool inList);

// Register writes of the processor (also used when a list is executed).
void LoadBP(u32 reg, u32 value);
void LoadCP(u32 reg, u32 value);
void LoadXF(u32 addr, u32 value);

// Drawing: a primitive whose vertex data lies at data (count vertices in the given format).
size_t VertexSize(int vat);
/// The bytes of one vertex for a descriptor and the three attribute-format words of a format.
size_t VertexSizeOf(u32 vcdLo, u32 vcdHi, const u32 vat[3]);
void DrawPrimitive(int prim, int vat, const u8* data, int count);

// Copies and clears (gxcopy.cpp).
void ExecuteCopy(u32 control);
void PokeEfb(int x, int y, u32 rgba, bool writeColor);

// Textures (gxtexture.cpp).
void LoadTlut(u32 addressField, u32 destField);
void InvalidateTextureCache();
/// Drops the decoded images read from any of the bytes at dest .. dest + bytes - 1 (a copy wrote them).
void InvalidateTexturesIn(const u8* dest, size_t bytes);
/// The texture format whose tiled layout a texture or copy format uses (GX_TF_I4 .. GX_TF_CMPR).
u32 LayoutOf(u32 fmt);
void TileSize(u32 layout, int* tileW, int* tileH, int* tileBytes);
/// Bytes of one level, and of levels levels, in the tiled layout.
u32 LevelSize(u32 layout, int w, int h);
u32 TextureSize(u32 layout, int w, int h, int levels);

// Reading big-endian values of the stream.
GX_INLINE u16 Rd16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }
GX_INLINE u32 Rd24(const u8* p) { return ((u32)p[0] << 16) | ((u32)p[1] << 8) | p[2]; }
GX_INLINE u32 Rd32(const u8* p) { return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3]; }
GX_INLINE float AsFloat(u32 bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
GX_INLINE u32 AsBits(float f) {
  u32 u;
  memcpy(&u, &f, 4);
  return u;
}
GX_INLINE u32 Field(u32 v, int shift, int bits) { return (v >> shift) & ((1u << bits) - 1); }

/// floor(v) as an integer, without a library call; values beyond +/-2^30 (and NaN) are limited.
GX_INLINE int FloorInt(float v) {
  if (!(v > -1073741824.0f)) return -1073741824;
  if (v > 1073741824.0f) return 1073741824;
  int i = (int)v;
  return i - (v < (float)i ? 1 : 0);
}

// --- Library side -------------------------------------------------------------------------------------
// Shadows of the registers the GX calls compose, and the settings kept until a copy or draw.
struct Library {
  u32 bp[256] = {};
  u32 vcdLo = 0, vcdHi = 0;
  u32 vat[8][3] = {};
  u32 mtxIdxA = 0, mtxIdxB = 0;
  u32 xfReg[kXfRegs] = {};
  // Copy settings, written to the shared copy registers at each copy.
  u16 dispSrc[4] = {0, 0, 640, 480};
  u16 dispDstWidth = 640;
  u32 dispYScaleStep = 256;
  u16 texSrc[4] = {0, 0, 0, 0};
  u16 texDstWidth = 0, texDstHeight = 0;
  u32 texFmt = GX_TF_RGBA8;
  bool texMipmap = false;
  u32 copyClamp = GX_COPY_CLAMP_TOP | GX_COPY_CLAMP_BOTTOM;
  u32 dispGamma = 0;
  // Display-list recording and the write-gather pipe.
  u8* listStart = nullptr;
  u32 listSize = 0;
  u32 listUsed = 0;
  bool listOverflow = false;
  bool recording = false;
  u8* redirect = nullptr;
  GXFifoObj fifoObj = {};
  GXDrawSyncCallback drawSyncCb = nullptr;
  GXDrawDoneCallback drawDoneCb = nullptr;
  // The primitive between GXBegin and GXEnd: where its command starts in the stream and how many
  // bytes its vertices take, so that a primitive sent with the wrong number of vertices is dropped
  // instead of throwing every later command out of step.
  bool inBegin = false;
  bool beginChecked = false;
  size_t beginAt = 0;
  size_t beginBytes = 0;
};
Library& Lib();

// Writing commands: to the list being recorded, or to the FIFO, which runs at once.
// While writes go straight to the FIFO (no display list is recorded and the pipe is not
// redirected), gPut .. gPutEnd is its free room, so that a write of vertex data is a store; else
// both are null and every write takes the slow path (gxfifo.cpp).
extern u8* gPut;
extern u8* gPutEnd;
void PutSlow8(u8 v);
void PutSlow16(u16 v);
void PutSlow32(u32 v);
GX_INLINE void Put8(u8 v) {
  if (gPutEnd - gPut >= 1) {
    *gPut++ = v;
    return;
  }
  PutSlow8(v);
}
// Four bytes, each as Put8 writes it.
GX_INLINE void Put8x4(u8 a, u8 b, u8 c, u8 d) {
  u8* const p = gPut;
  if (gPutEnd - p >= 4) {
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
    gPut = p + 4;
    return;
  }
  PutSlow8(a);
  PutSlow8(b);
  PutSlow8(c);
  PutSlow8(d);
}
GX_INLINE void Put16(u16 v) {
  if (gPutEnd - gPut >= 2) {
    GXStorePutU16(gPut, v);
    gPut += 2;
    return;
  }
  PutSlow16(v);
}
GX_INLINE void Put32(u32 v) {
  if (gPutEnd - gPut >= 4) {
    GXStorePutU32(gPut, v);
    gPut += 4;
    return;
  }
  PutSlow32(v);
}
// Two or three words, each as Put32 writes it (a vertex's coordinates), with one check for room.
GX_INLINE void Put32x2(u32 a, u32 b) {
  u8* const p = gPut;
  if (gPutEnd - p >= 8) {
    GXStorePutU32(p, a);
    GXStorePutU32(p + 4, b);
    gPut = p + 8;
    return;
  }
  PutSlow32(a);
  PutSlow32(b);
}
GX_INLINE void Put32x3(u32 a, u32 b, u32 c) {
  u8* const p = gPut;
  if (gPutEnd - p >= 12) {
    GXStorePutU32(p, a);
    GXStorePutU32(p + 4, b);
    GXStorePutU32(p + 8, c);
    gPut = p + 12;
    return;
  }
  PutSlow32(a);
  PutSlow32(b);
  PutSlow32(c);
}
void PutBytes(const void* p, size_t n);
/// Runs what the FIFO holds (complete commands only).
void Kick();
/// Where the next byte goes in the stream being written (the FIFO or the list being recorded), and
/// dropping what was written after such a position.
size_t StreamPosition();
void StreamTruncate(size_t position);
void WriteBP(u32 reg, u32 value);
void WriteCP(u32 reg, u32 value);
void WriteXF(u32 addr, const u32* values, int count);
void WriteXFReg(u32 addr, u32 value);
// Composing a field of a shadowed BP register and sending it.
void SetBPField(u32 reg, int shift, int bits, u32 value);
u32 SetBits(u32 word, int shift, int bits, u32 value);

// Float in 24 bits (sign, exponent and 15 mantissa bits), as the fog registers keep parameters.
GX_INLINE u32 Float24(float f) { return AsBits(f) >> 8; }
GX_INLINE float FromFloat24(u32 v) { return AsFloat((v & 0xFFFFFF) << 8); }

/// Sets the library's and the processor's defaults (GXInit).
void InitDefaults();

}  // namespace gx
