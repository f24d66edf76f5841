// Structures of the graphics library shared with the video interface: colours, the render mode, and
// the opaque objects whose sizes are fixed because the system embeds them in its file images (a
// texture resource holds a GXTexObj and a GXTlutObj in place).
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _GXColor {
  u8 r, g, b, a;
} GXColor;

// Signed 10-bit colour for the texture environment's colour registers (-1024 to 1023).
typedef struct _GXColorS10 {
  s16 r, g, b, a;
} GXColorS10;

// A render mode: the frame sizes, the television mode, anti-aliasing samples and the vertical
// filter that the display copy applies.
typedef struct _GXRenderModeObj {
  u32 viTVmode;
  u16 fbWidth;
  u16 efbHeight;
  u16 xfbHeight;
  u16 viXOrigin;
  u16 viYOrigin;
  u16 viWidth;
  u16 viHeight;
  u32 xFBmode;
  u8 field_rendering;
  u8 aa;
  u8 sample_pattern[12][2];
  u8 vfilter[7];
} GXRenderModeObj;

// Opaque objects. Their contents are register images (sdk/gxregs.h); an address is kept in the
// 24-bit form of the image-address registers (see GXEncodeImageAddress in sdk/gxhost.h).
typedef struct _GXTexObj {
  u32 dummy[8];
} GXTexObj;

typedef struct _GXTlutObj {
  u32 dummy[3];
} GXTlutObj;

typedef struct _GXLightObj {
  u32 dummy[16];
} GXLightObj;

typedef struct _GXFifoObj {
  u8 pad[128];
} GXFifoObj;

#ifdef __cplusplus
}
static_assert(sizeof(GXTexObj) == 32, "a texture resource embeds a 32-byte texture object");
static_assert(sizeof(GXTlutObj) == 12, "a texture resource embeds a 12-byte palette object");
static_assert(sizeof(GXLightObj) == 64, "a light object is 64 bytes");
static_assert(sizeof(GXColor) == 4, "a colour is four bytes");
#endif
