// The display-list writer: builds and patches command streams in memory (sdk/gxregs.h) without
// going through the FIFO. Writes past the end of the list are dropped and mark it overflowed.
#pragma once
#include "sdk/gxenum.h"
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _GDLObj {
  u8* start;
  u32 length;
  u8* ptr;
  u8* top;
  u32 overflowed;
} GDLObj;

void GDInitGDLObj(GDLObj* dl, void* start, u32 length);
void GDSetCurrent(GDLObj* dl);
GDLObj* GDGetCurrent(void);
void GDFlushCurrToMem(void);
/// Pads with no-operations to a multiple of 32 bytes.
void GDPadCurr32(void);
u8* GDGetCurrPointer(void);
u32 GDGetCurrOffset(void);
void GDSetCurrOffset(u32 offset);  // an offset past the end marks the list overflowed
void GDAdvCurrOffset(u32 size);
u32 GDGetGDLObjOffset(const GDLObj* dl);
GXBool GDOverflowed(void);

void GDWrite_u8(u8 v);
void GDWrite_u16(u16 v);
void GDWrite_u24(u32 v);
void GDWrite_u32(u32 v);
void GDWrite_f32(f32 v);
/// A BP register load: regval holds the register in bits 24-31 and the value in bits 0-23.
void GDWriteBPCmd(u32 regval);
void GDWriteCPCmd(u8 addr, u32 value);
void GDWriteXFCmd(u16 addr, u32 value);
void GDWriteXFCmdHdr(u16 addr, u8 count);
/// A texture's image address for map id (a complete BP load).
void GDSetTexImgPtr(GXTexMapID id, void* image);
/// Overwrites the three value bytes at the current position (the value of an image-address BP load,
/// two bytes after its 0x61) with the image address of image, and moves past them.
void GDPatchTexImgPtr(void* image);

#ifdef __cplusplus
}
#endif
