// The graphics processor's command stream, as the FIFO, display lists and the GD writer carry it.
// Every GX call is encoded into this stream and the stand-in rasterises what the stream says, so a
// display list built by a tool, by GD or by GXBeginDisplayList draws the same.
//
// Byte order: the stream is big-endian, as the console writes it. Memory the processor reads by
// address (vertex and matrix arrays) holds host-order values; texels and palettes are in the
// console's tiled byte layouts (16-bit texels and palette entries big-endian).
//
// Commands:
//   0x00                         no operation
//   0x08 reg:u8 value:u32        command-processor register (vertex descriptor, formats, arrays)
//   0x10 n-1:u16 addr:u16 v[n]   transform-unit registers and memory (n 32-bit words)
//   0x20/0x28/0x30/0x38 idx:u16 (len-1)<<12|addr:u16
//                                indexed load of position, normal, texture matrices or a light from
//                                the arrays GX_POS_MTX_ARRAY .. GX_LIGHT_ARRAY
//   0x40 addr:u32 size:u32       call a display list (not allowed inside a display list)
//   0x48                         invalidate the vertex cache
//   0x61 reg:u8 value:u24        pixel-engine / texture / TEV register ("BP")
//   0x80..0xBF count:u16 data    a primitive (GXPrimitive | vertex format) and its vertices
#pragma once
#include "sdk/types.h"

#define GX_CMD_NOP 0x00
#define GX_CMD_LOAD_CP 0x08
#define GX_CMD_LOAD_XF 0x10
#define GX_CMD_LOAD_INDX_A 0x20
#define GX_CMD_LOAD_INDX_B 0x28
#define GX_CMD_LOAD_INDX_C 0x30
#define GX_CMD_LOAD_INDX_D 0x38
#define GX_CMD_CALL_DL 0x40
#define GX_CMD_INVL_VC 0x48
#define GX_CMD_LOAD_BP 0x61
#define GX_CMD_DRAW_MASK 0xF8
#define GX_CMD_VAT_MASK 0x07

// --- Command-processor registers ------------------------------------------------------------------
// VCD low: bit 0 position/normal matrix index, bits 1-8 texture matrix indices 0-7 (1 = direct),
// bits 9-10 position, 11-12 normal, 13-14 colour 0, 15-16 colour 1 (GXAttrType each).
// VCD high: two bits per texture coordinate 0-7.
#define GX_CP_MTXIDX_A 0x30  // bits 0-5 position matrix, 6-11/12-17/18-23/24-29 texture matrices 0-3
#define GX_CP_MTXIDX_B 0x40  // texture matrices 4-7, six bits each
#define GX_CP_VCD_LO 0x50
#define GX_CP_VCD_HI 0x60
// VAT A (0x70 + format): pos count 0, type 1-3, shift 4-8; normal count 9, type 10-12;
// colour 0 count 13, type 14-16; colour 1 count 17, type 18-20; tex 0 count 21, type 22-24,
// shift 25-29; bit 31 three normal indices.
// VAT B (0x80 + format): tex 1 at 0-8, tex 2 at 9-17, tex 3 at 18-26, tex 4 count 27 type 28-30.
// VAT C (0x90 + format): tex 4 shift 0-4, tex 5 at 5-13, tex 6 at 14-22, tex 7 at 23-31.
#define GX_CP_VAT_A 0x70
#define GX_CP_VAT_B 0x80
#define GX_CP_VAT_C 0x90
// Array base (an address in the 32-bit form, see sdk/gxhost.h) and stride, one per array:
// 0 position, 1 normal, 2-3 colours, 4-11 texture coordinates, 12 position matrices,
// 13 normal matrices, 14 texture matrices, 15 lights.
#define GX_CP_ARRAY_BASE 0xA0
#define GX_CP_ARRAY_STRIDE 0xB0

// --- Transform-unit memory and registers (word addresses) -------------------------------------------
#define GX_XF_POSMTX_BASE 0x0000  // 64 rows of four floats: position and texture matrices
#define GX_XF_NRMMTX_BASE 0x0400  // 32 rows of three floats: normal matrices
#define GX_XF_PTMTX_BASE 0x0500   // 64 rows of four floats: post-transform matrices
#define GX_XF_LIGHT_BASE 0x0600   // 8 lights of 16 words (see GXLightObj)
#define GX_XF_ERROR 0x1000
#define GX_XF_PERF 0x1006           // metrics: accepted and ignored
#define GX_XF_NUM_COLORS 0x1009
#define GX_XF_AMBIENT0 0x100A     // 0xRRGGBBAA
#define GX_XF_AMBIENT1 0x100B
#define GX_XF_MATERIAL0 0x100C
#define GX_XF_MATERIAL1 0x100D
#define GX_XF_CHAN_COLOR0 0x100E  // channel controls: colour 0, colour 1, alpha 0, alpha 1
#define GX_XF_CHAN_COLOR1 0x100F
#define GX_XF_CHAN_ALPHA0 0x1010
#define GX_XF_CHAN_ALPHA1 0x1011
#define GX_XF_MTXIDX_A 0x1018
#define GX_XF_MTXIDX_B 0x1019
#define GX_XF_VIEWPORT 0x101A     // six floats: scale x, y, z, offset x, y, z (x and y offsets + 342)
#define GX_XF_PROJECTION 0x1020   // six floats and the projection type
#define GX_XF_NUM_TEXGENS 0x103F
#define GX_XF_TEXGEN 0x1040       // eight texture-coordinate generators
#define GX_XF_POSTTEX 0x1050      // eight post-transform selections
// Channel control bits.
#define GX_XF_CHAN_MATSRC 0x0001
#define GX_XF_CHAN_ENABLE 0x0002
#define GX_XF_CHAN_LIGHTS_LO_SHIFT 2   // lights 0-3
#define GX_XF_CHAN_AMBSRC 0x0040
#define GX_XF_CHAN_DIFFUSE_SHIFT 7     // GXDiffuseFn, two bits
#define GX_XF_CHAN_ATTN_ENABLE 0x0200
#define GX_XF_CHAN_ATTN_SPOT 0x0400    // clear: specular attenuation
#define GX_XF_CHAN_LIGHTS_HI_SHIFT 11  // lights 4-7
// Texture generator: bits 0-3 GXTexGenType, bits 4-8 GXTexGenSrc. Post selection: bits 0-5 the
// post matrix row (GXPTTexMtx - 64), bit 8 normalise.
#define GX_SCREEN_OFFSET 342

// --- BP registers ------------------------------------------------------------------------------------
#define GX_BP_GENMODE 0x00        // tex gens 0-3, channels 4-6, multisample 9, TEV stages-1 10-13, cull 14-15
#define GX_BP_COPYFILTER0 0x01    // sample pattern, four registers (accepted; samples are not used)
#define GX_BP_SCISSOR_TL 0x20     // y 0-10, x 12-22, each + 342
#define GX_BP_SCISSOR_BR 0x21
#define GX_BP_LINEPT 0x22         // line width 0-7 and point size 8-15 in sixths of a pixel
#define GX_BP_PERF0 0x23          // metrics: accepted and ignored
#define GX_BP_PERF1 0x24
#define GX_BP_TREF 0x28           // TEV order, two stages a register: map 0-2, coord 3-5, enable 6, channel 7-9
#define GX_BP_SSIZE 0x30          // texture coordinate scales (accepted; scaling follows the texture)
#define GX_BP_ZMODE 0x40          // enable 0, GXCompare 1-3, update 4
#define GX_BP_CMODE0 0x41         // blend 0, logic 1, dither 2, colour 3, alpha 4, dst 5-7, src 8-10, subtract 11, logic op 12-15
#define GX_BP_CMODE1 0x42         // constant alpha 0-7, enable 8
#define GX_BP_PE_CONTROL 0x43     // GXPixelFmt 0-2, GXZFmt16 3-5, z before texture 6
#define GX_BP_FIELDMASK 0x44
#define GX_BP_DRAWDONE 0x45
#define GX_BP_TOKEN 0x47
#define GX_BP_TOKEN_INT 0x48      // draw-sync token, 16 bits
#define GX_BP_COPY_SRC_TL 0x49    // x 0-9, y 10-19
#define GX_BP_COPY_SRC_WH 0x4A    // width-1 0-9, height-1 10-19
#define GX_BP_COPY_DST 0x4B       // image address (24-bit form)
#define GX_BP_COPY_STRIDE 0x4D    // display: line stride in 32-byte units; texture: destination width
#define GX_BP_COPY_YSCALE 0x4E    // y step in 256ths, 9 bits
#define GX_BP_CLEAR_AR 0x4F       // alpha 8-15, red 0-7
#define GX_BP_CLEAR_GB 0x50       // green 8-15, blue 0-7
#define GX_BP_CLEAR_Z 0x51
#define GX_BP_COPY_EXEC 0x52      // see GX_COPY_* below
#define GX_BP_COPYFILTER_V0 0x53  // vertical filter taps 0-3, six bits each
#define GX_BP_COPYFILTER_V1 0x54  // taps 4-6
#define GX_BP_SCISSOR_OFFSET 0x59 // x 0-9, y 10-19, in two-pixel units
#define GX_BP_TEXINVALIDATE 0x66
#define GX_BP_LOADTLUT0 0x64      // palette address (24-bit form)
#define GX_BP_LOADTLUT1 0x65      // destination entry / 16 at 0-9, entries / 16 at 10-20
#define GX_BP_FIELDMODE 0x68
#define GX_BP_TX_MODE0 0x80       // wrap s 0-1, wrap t 2-3, mag 4, min 5-7, LOD bias 9-16 (signed 32ths), aniso 19-20, bias clamp 21, edge LOD 8
#define GX_BP_TX_MODE1 0x84       // min LOD 0-7, max LOD 8-15 (16ths)
#define GX_BP_TX_IMAGE0 0x88      // width-1 0-9, height-1 10-19, GXTexFmt 20-23
#define GX_BP_TX_IMAGE1 0x8C
#define GX_BP_TX_IMAGE2 0x90
#define GX_BP_TX_IMAGE3 0x94      // image address (24-bit form)
#define GX_BP_TX_TLUT 0x98        // palette entry / 16 at 0-9, GXTlutFmt 10-11
#define GX_BP_TX_MODE0_4 0xA0     // the same for texture maps 4-7
#define GX_BP_TX_MODE1_4 0xA4
#define GX_BP_TX_IMAGE0_4 0xA8
#define GX_BP_TX_IMAGE1_4 0xAC
#define GX_BP_TX_IMAGE2_4 0xB0
#define GX_BP_TX_IMAGE3_4 0xB4
#define GX_BP_TX_TLUT_4 0xB8
#define GX_BP_TEV_COLOR 0xC0      // 0xC0 + 2 stage: d 0-3, c 4-7, b 8-11, a 12-15, bias 16-17, sub 18, clamp 19, scale 20-21, dest 22-23
#define GX_BP_TEV_ALPHA 0xC1      // 0xC1 + 2 stage: ras swap 0-1, tex swap 2-3, d 4-6, c 7-9, b 10-12, a 13-15, then as colour
#define GX_BP_TEV_REG_RA 0xE0     // 0xE0 + 2 reg: red 0-10, alpha 12-22, bit 23 konstant
#define GX_BP_TEV_REG_BG 0xE1     // 0xE1 + 2 reg: blue 0-10, green 12-22, bit 23 konstant
#define GX_BP_FOG_A 0xEE          // fog parameters, each the top 24 bits of a float
#define GX_BP_FOG_B 0xEF
#define GX_BP_FOG_TYPE 0xF0       // GXFogType 0-3
#define GX_BP_FOG_C 0xF1
#define GX_BP_FOG_COLOR 0xF2      // red 16-23, green 8-15, blue 0-7
#define GX_BP_ALPHACOMPARE 0xF3   // ref0 0-7, ref1 8-15, comp0 16-18, comp1 19-21, op 22-23
#define GX_BP_ZTEX_BIAS 0xF4
#define GX_BP_ZTEX_MODE 0xF5      // format 0-1 (0 Z8, 1 Z16, 2 Z24X8), op 2-3
#define GX_BP_TEV_KSEL 0xF6       // 0xF6 + i: swap table (i/2) entries 0-3, stage 2i kc 4-8 ka 9-13, stage 2i+1 kc 14-18 ka 19-23
#define GX_BP_MASK 0xFE           // the next BP write changes only the bits set here

// Copy execution (GX_BP_COPY_EXEC).
#define GX_COPY_CLAMP_TOP 0x000001
#define GX_COPY_CLAMP_BOTTOM 0x000002
#define GX_COPY_FMT_SHIFT 3       // four bits: the texture format's low nibble
#define GX_COPY_GAMMA_SHIFT 7     // GXGamma, two bits
#define GX_COPY_MIPMAP 0x000200   // halve the image with a box filter
#define GX_COPY_YSCALE 0x000400
#define GX_COPY_CLEAR 0x000800
#define GX_COPY_TO_XFB 0x004000
#define GX_COPY_INTENSITY 0x008000  // intensity formats convert colour to intensity
#define GX_COPY_CTF 0x010000        // the format is a copy format (GX_CTF_*)
#define GX_COPY_ZFMT 0x020000       // the format is a depth format (GX_TF_Z*)
// Every copy applies the vertical filter of GX_BP_COPYFILTER_V0/V1 (taps 0-1 weigh the line above,
// 2-4 the line, 5-6 the line below, in 64ths); GXSetCopyFilter without a filter sets 0, 0, 21, 22, 21, 0, 0.

// The big-endian helpers that every writer of the stream uses.
static inline void GXStorePutU16(u8* p, u16 v) {
  p[0] = (u8)(v >> 8);
  p[1] = (u8)v;
}
static inline void GXStorePutU24(u8* p, u32 v) {
  p[0] = (u8)(v >> 16);
  p[1] = (u8)(v >> 8);
  p[2] = (u8)v;
}
static inline void GXStorePutU32(u8* p, u32 v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The same four bytes in one store (the compiler does not always merge the byte stores).
  v = __builtin_bswap32(v);
  __builtin_memcpy(p, &v, 4);
#else
  p[0] = (u8)(v >> 24);
  p[1] = (u8)(v >> 16);
  p[2] = (u8)(v >> 8);
  p[3] = (u8)v;
#endif
}
