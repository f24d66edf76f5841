// The display-list writer: command streams built in memory, big-endian as the FIFO carries them.
#include "gxstate.h"
#include "sdk/gd.h"

namespace {

// Appends big-endian values to the display list gCurrent points at. The GDWrite calls all end in
// Write, which does nothing without a current list and refuses a value that does not fit. A list
// must go through GDInitGDLObj and then GDSetCurrent before it can be written.
GDLObj* gCurrent = nullptr;

void Write(const u8* bytes, u32 n) {
  GDLObj* dl = gCurrent;
  if (!dl) return;
  // A value goes in whole or not at all. A shorter value after a refused one may still fit, so a
  // full buffer shows in overflowed, not in ptr.
  if (dl->ptr < dl->start || (u32)(dl->top - dl->ptr) < n) {
    dl->overflowed = 1;
    return;
  }
  memcpy(dl->ptr, bytes, n);
  dl->ptr += n;
}

}  // namespace

extern "C" {

void GDInitGDLObj(GDLObj* dl, void* start, u32 length) {
  dl->start = (u8*)start;
  dl->length = length;
  dl->ptr = (u8*)start;
  dl->top = (u8*)start + length;
  dl->overflowed = 0;
}

void GDSetCurrent(GDLObj* dl) { gCurrent = dl; }
GDLObj* GDGetCurrent(void) { return gCurrent; }
void GDFlushCurrToMem(void) {}

// Pads by the offset from start, not the address: offset 37 gets 27 bytes and ends at 64. A full
// buffer stops the padding without setting overflowed.
void GDPadCurr32(void) {
  if (!gCurrent) return;
  while (((u32)(gCurrent->ptr - gCurrent->start) & 31) != 0 && gCurrent->ptr < gCurrent->top) *gCurrent->ptr++ = GX_CMD_NOP;
}

u8* GDGetCurrPointer(void) { return gCurrent ? gCurrent->ptr : nullptr; }
u32 GDGetCurrOffset(void) { return gCurrent ? (u32)(gCurrent->ptr - gCurrent->start) : 0; }
u32 GDGetGDLObjOffset(const GDLObj* dl) { return dl ? (u32)(dl->ptr - dl->start) : 0; }

void GDSetCurrOffset(u32 offset) {
  if (!gCurrent) return;
  if (offset > gCurrent->length) {
    gCurrent->overflowed = 1;
    offset = gCurrent->length;
  }
  gCurrent->ptr = gCurrent->start + offset;
}

void GDAdvCurrOffset(u32 size) { GDSetCurrOffset(GDGetCurrOffset() + size); }

GXBool GDOverflowed(void) { return gCurrent && gCurrent->overflowed ? GX_TRUE : GX_FALSE; }

void GDWrite_u8(u8 v) { Write(&v, 1); }
void GDWrite_u16(u16 v) {
  u8 b[2];
  GXStorePutU16(b, v);
  Write(b, 2);
}
void GDWrite_u24(u32 v) {
  u8 b[3];
  GXStorePutU24(b, v);
  Write(b, 3);
}
void GDWrite_u32(u32 v) {
  u8 b[4];
  GXStorePutU32(b, v);
  Write(b, 4);
}
void GDWrite_f32(f32 v) { GDWrite_u32(gx::AsBits(v)); }

void GDWriteBPCmd(u32 regval) {
  GDWrite_u8(GX_CMD_LOAD_BP);
  GDWrite_u32(regval);
}

void GDWriteCPCmd(u8 addr, u32 value) {
  GDWrite_u8(GX_CMD_LOAD_CP);
  GDWrite_u8(addr);
  GDWrite_u32(value);
}

void GDWriteXFCmd(u16 addr, u32 value) {
  GDWriteXFCmdHdr(addr, 1);
  GDWrite_u32(value);
}

void GDWriteXFCmdHdr(u16 addr, u8 count) {
  GDWrite_u8(GX_CMD_LOAD_XF);
  // The stream holds the count less one. The caller must follow the header with the value words.
  GDWrite_u16((u16)(count ? count - 1 : 0));
  GDWrite_u16(addr);
}

void GDSetTexImgPtr(GXTexMapID id, void* image) {
  if (id >= GX_MAX_TEXMAP) return;
  u32 reg = (id < 4 ? GX_BP_TX_IMAGE3 : GX_BP_TX_IMAGE3_4) + (id & 3);
  GDWriteBPCmd((reg << 24) | (PLGXEncodeAddress24(image) & 0xFFFFFF));
}

// Replaces just the address bytes, so the current offset must stand 2 bytes into a command from
// GDSetTexImgPtr, past opcode and register number.
void GDPatchTexImgPtr(void* image) { GDWrite_u24(PLGXEncodeAddress24(image)); }

}  // extern "C"
