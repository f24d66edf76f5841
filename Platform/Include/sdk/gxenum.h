// Enumerations of the graphics library: the names and values every GX call takes. The values are
// also the field values of the command stream (sdk/gxregs.h), so a display list written by hand or
// by a tool uses the same numbers.
#pragma once
#include "sdk/types.h"

// Gives the graphics library's callers and the code that packs or reads the command stream one
// shared set of numbers. Many values go unchanged into the bit fields laid out in sdk/gxregs.h, so
// renumbering one changes what a stored display list means. Others are sentinels, counts, flags or
// presets with no field of their own and need translating first. Some enums reuse a value for
// different attributes, so a number has meaning only together with the attribute or register it is
// used for.
typedef u8 GXBool;
#define GX_FALSE ((GXBool)0)
#define GX_TRUE ((GXBool)1)
#define GX_DISABLE ((GXBool)0)
#define GX_ENABLE ((GXBool)1)

#define GX_MAX_Z24 0x00FFFFFFu
#define GX_MAX_Z16 0x0000FFFFu

// --- Vertices ---------------------------------------------------------------------------------------
typedef enum _GXAttr {
  GX_VA_PNMTXIDX = 0,
  GX_VA_TEX0MTXIDX,
  GX_VA_TEX1MTXIDX,
  GX_VA_TEX2MTXIDX,
  GX_VA_TEX3MTXIDX,
  GX_VA_TEX4MTXIDX,
  GX_VA_TEX5MTXIDX,
  GX_VA_TEX6MTXIDX,
  GX_VA_TEX7MTXIDX,
  // From here to GX_LIGHT_ARRAY, the value minus GX_VA_POS is the array's number in the base and
  // stride registers. GX_LIGHT_ARRAY is 24, so 24 - 9 = 15 selects 0xAF and 0xBF. Inserting an
  // attribute would shift that mapping.
  GX_VA_POS = 9,
  GX_VA_NRM,
  GX_VA_CLR0,
  GX_VA_CLR1,
  GX_VA_TEX0,
  GX_VA_TEX1,
  GX_VA_TEX2,
  GX_VA_TEX3,
  GX_VA_TEX4,
  GX_VA_TEX5,
  GX_VA_TEX6,
  GX_VA_TEX7,
  GX_POS_MTX_ARRAY = 21,
  GX_NRM_MTX_ARRAY,
  GX_TEX_MTX_ARRAY,
  GX_LIGHT_ARRAY,
  GX_VA_NBT = 25,
  GX_VA_MAX_ATTR,
  GX_VA_NULL = 0xFF
} GXAttr;

// Position, normal and colour descriptors have two bits and hold all four values. A matrix index
// has a single bit, so only GX_NONE and GX_DIRECT fit there.
typedef enum _GXAttrType { GX_NONE = 0, GX_DIRECT, GX_INDEX8, GX_INDEX16 } GXAttrType;

typedef enum _GXCompCnt {
  GX_POS_XY = 0,
  GX_POS_XYZ = 1,
  GX_NRM_XYZ = 0,
  GX_NRM_NBT = 1,
  // The normal's count field in VAT A is one bit wide, so 2 does not fit it; three separate normal
  // indices are expressed by bit 31 of that register.
  GX_NRM_NBT3 = 2,
  GX_CLR_RGB = 0,
  GX_CLR_RGBA = 1,
  GX_TEX_S = 0,
  GX_TEX_ST = 1
} GXCompCnt;

// Two numberings share this enum: numeric components up to GX_F32 and colours from GX_RGB565.
// Value 3 is GX_S16 for a position but GX_RGBA4 for a colour, so decode the attribute before the
// type.
typedef enum _GXCompType {
  GX_U8 = 0,
  GX_S8 = 1,
  GX_U16 = 2,
  GX_S16 = 3,
  GX_F32 = 4,
  GX_RGB565 = 0,
  GX_RGB8 = 1,
  GX_RGBX8 = 2,
  GX_RGBA4 = 3,
  GX_RGBA6 = 4,
  GX_RGBA8 = 5
} GXCompType;

typedef enum _GXVtxFmt {
  GX_VTXFMT0 = 0,
  GX_VTXFMT1,
  GX_VTXFMT2,
  GX_VTXFMT3,
  GX_VTXFMT4,
  GX_VTXFMT5,
  GX_VTXFMT6,
  GX_VTXFMT7,
  // A count, not a format: OR-ing 8 into a primitive changes the command itself, as 0x90 | 8 is
  // 0x98, a strip instead of triangles.
  GX_MAX_VTXFMT
} GXVtxFmt;

// The primitive's command byte; the low three bits carry the vertex format.
typedef enum _GXPrimitive {
  // Primitives are 8 apart to leave room for the format. A strip in format 2 is 0x9A; masking with
  // 0xF8 gives back 0x98 and with 0x07 gives 2.
  GX_QUADS = 0x80,
  GX_QUADS2 = 0x88,
  GX_TRIANGLES = 0x90,
  GX_TRIANGLESTRIP = 0x98,
  GX_TRIANGLEFAN = 0xA0,
  GX_LINES = 0xA8,
  GX_LINESTRIP = 0xB0,
  GX_POINTS = 0xB8
} GXPrimitive;

// --- Matrices ---------------------------------------------------------------------------------------
// Matrix slots are row numbers of the transform unit's matrix memory (four floats a row).
typedef enum _GXPosNrmMtx {
  // Slots step by 3 because a matrix takes three rows. Slot 3 starts at word 3 * 4 = 12 of
  // position memory, and at 0x0400 + 3 * 3 = 0x0409 of normal memory, whose rows have three
  // floats.
  GX_PNMTX0 = 0,
  GX_PNMTX1 = 3,
  GX_PNMTX2 = 6,
  GX_PNMTX3 = 9,
  GX_PNMTX4 = 12,
  GX_PNMTX5 = 15,
  GX_PNMTX6 = 18,
  GX_PNMTX7 = 21,
  GX_PNMTX8 = 24,
  GX_PNMTX9 = 27
} GXPosNrmMtx;

typedef enum _GXTexMtx {
  // Texture matrices share the 64 rows with the position matrices and start right after GX_PNMTX9,
  // which takes rows 27-29. GX_IDENTITY takes rows 60-62, so every slot fits the six-bit index
  // fields.
  GX_TEXMTX0 = 30,
  GX_TEXMTX1 = 33,
  GX_TEXMTX2 = 36,
  GX_TEXMTX3 = 39,
  GX_TEXMTX4 = 42,
  GX_TEXMTX5 = 45,
  GX_TEXMTX6 = 48,
  GX_TEXMTX7 = 51,
  GX_TEXMTX8 = 54,
  GX_TEXMTX9 = 57,
  GX_IDENTITY = 60
} GXTexMtx;

typedef enum _GXPTTexMtx {
  // Subtract 64 to get the row in post-transform memory: 67 is row 3, at word 0x0500 + 3 * 4 =
  // 0x050C. GX_PTIDENTITY breaks the step of 3; it is row 61 and fills the last three rows.
  GX_PTTEXMTX0 = 64,
  GX_PTTEXMTX1 = 67,
  GX_PTTEXMTX2 = 70,
  GX_PTTEXMTX3 = 73,
  GX_PTTEXMTX4 = 76,
  GX_PTTEXMTX5 = 79,
  GX_PTTEXMTX6 = 82,
  GX_PTTEXMTX7 = 85,
  GX_PTTEXMTX8 = 88,
  GX_PTTEXMTX9 = 91,
  GX_PTTEXMTX10 = 94,
  GX_PTTEXMTX11 = 97,
  GX_PTTEXMTX12 = 100,
  GX_PTTEXMTX13 = 103,
  GX_PTTEXMTX14 = 106,
  GX_PTTEXMTX15 = 109,
  GX_PTTEXMTX16 = 112,
  GX_PTTEXMTX17 = 115,
  GX_PTTEXMTX18 = 118,
  GX_PTTEXMTX19 = 121,
  GX_PTIDENTITY = 125
} GXPTTexMtx;

typedef enum _GXTexMtxType { GX_MTX3x4 = 0, GX_MTX2x4 } GXTexMtxType;

typedef enum _GXProjectionType { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC } GXProjectionType;

// Front faces are those whose vertices run clockwise as the picture is seen on the screen.
typedef enum _GXCullMode { GX_CULL_NONE = 0, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL } GXCullMode;

// --- Texture coordinates ------------------------------------------------------------------------------
typedef enum _GXTexCoordID {
  GX_TEXCOORD0 = 0,
  GX_TEXCOORD1,
  GX_TEXCOORD2,
  GX_TEXCOORD3,
  GX_TEXCOORD4,
  GX_TEXCOORD5,
  GX_TEXCOORD6,
  GX_TEXCOORD7,
  GX_MAX_TEXCOORD,
  // A sentinel to test for before packing: the TEV order's coordinate field has three bits, and
  // 0xFF cut to three bits would read as coordinate 7.
  GX_TEXCOORD_NULL = 0xFF
} GXTexCoordID;

typedef enum _GXTexGenType {
  GX_TG_MTX3x4 = 0,
  GX_TG_MTX2x4,
  GX_TG_BUMP0,
  GX_TG_BUMP1,
  GX_TG_BUMP2,
  GX_TG_BUMP3,
  GX_TG_BUMP4,
  GX_TG_BUMP5,
  GX_TG_BUMP6,
  GX_TG_BUMP7,
  GX_TG_SRTG
} GXTexGenType;

// The source goes in bits 4-8 above the type, so GX_TG_MTX2x4 from GX_TG_TEX0 packs as 1 | 4 << 4
// = 0x41.
typedef enum _GXTexGenSrc {
  GX_TG_POS = 0,
  GX_TG_NRM,
  GX_TG_BINRM,
  GX_TG_TANGENT,
  GX_TG_TEX0,
  GX_TG_TEX1,
  GX_TG_TEX2,
  GX_TG_TEX3,
  GX_TG_TEX4,
  GX_TG_TEX5,
  GX_TG_TEX6,
  GX_TG_TEX7,
  GX_TG_TEXCOORD0,
  GX_TG_TEXCOORD1,
  GX_TG_TEXCOORD2,
  GX_TG_TEXCOORD3,
  GX_TG_TEXCOORD4,
  GX_TG_TEXCOORD5,
  GX_TG_TEXCOORD6,
  GX_TG_COLOR0,
  GX_TG_COLOR1
} GXTexGenSrc;

// --- Lighting -----------------------------------------------------------------------------------------
typedef enum _GXChannelID {
  // The first four values follow the order of the channel control registers: GX_ALPHA0 is 0x100E +
  // 2 = 0x1010. The combined GX_COLOR0A0 stands for two registers, so it cannot be used as such an
  // offset.
  GX_COLOR0 = 0,
  GX_COLOR1,
  GX_ALPHA0,
  GX_ALPHA1,
  GX_COLOR0A0,
  GX_COLOR1A1,
  GX_COLOR_ZERO,
  GX_ALPHA_BUMP,
  GX_ALPHA_BUMPN,
  GX_COLOR_NULL = 0xFF
} GXChannelID;

typedef enum _GXColorSrc { GX_SRC_REG = 0, GX_SRC_VTX } GXColorSrc;

// One bit per light, so lights combine with OR, and GX_MAX_LIGHT is the bit past the last one
// rather than a count. The channel control splits the mask: 0x021 (lights 0 and 5) becomes 1 << 2
// and 2 << 11.
typedef enum _GXLightID {
  GX_LIGHT0 = 0x001,
  GX_LIGHT1 = 0x002,
  GX_LIGHT2 = 0x004,
  GX_LIGHT3 = 0x008,
  GX_LIGHT4 = 0x010,
  GX_LIGHT5 = 0x020,
  GX_LIGHT6 = 0x040,
  GX_LIGHT7 = 0x080,
  GX_MAX_LIGHT = 0x100,
  GX_LIGHT_NULL = 0x000
} GXLightID;

typedef enum _GXDiffuseFn { GX_DF_NONE = 0, GX_DF_SIGN, GX_DF_CLAMP } GXDiffuseFn;
// Zero is not "off" here: GX_AF_SPEC selects specular attenuation and GX_AF_NONE turns attenuation
// off. The control register uses separate enable and spot bits, so the value cannot be shifted in
// directly.
typedef enum _GXAttnFn { GX_AF_SPEC = 0, GX_AF_SPOT, GX_AF_NONE } GXAttnFn;
typedef enum _GXSpotFn { GX_SP_OFF = 0, GX_SP_FLAT, GX_SP_COS, GX_SP_COS2, GX_SP_SHARP, GX_SP_RING1, GX_SP_RING2 } GXSpotFn;
typedef enum _GXDistAttnFn { GX_DA_OFF = 0, GX_DA_GENTLE, GX_DA_MEDIUM, GX_DA_STEEP } GXDistAttnFn;

// --- Textures -----------------------------------------------------------------------------------------
typedef enum _GXTexMapID {
  GX_TEXMAP0 = 0,
  GX_TEXMAP1,
  GX_TEXMAP2,
  GX_TEXMAP3,
  GX_TEXMAP4,
  GX_TEXMAP5,
  GX_TEXMAP6,
  GX_TEXMAP7,
  GX_MAX_TEXMAP,
  GX_TEXMAP_NULL = 0xFF,
  // A flag above the map number, meant to be OR-ed with a map so that the map is kept while its
  // lookup is off.
  GX_TEX_DISABLE = 0x100
} GXTexMapID;

// Texture formats; the copy formats add 0x20 (GX_CTF_*), the depth formats 0x10 (GX_TF_Z*).
typedef enum _GXTexFmt {
  GX_TF_I4 = 0x0,
  GX_TF_I8 = 0x1,
  GX_TF_IA4 = 0x2,
  GX_TF_IA8 = 0x3,
  GX_TF_RGB565 = 0x4,
  GX_TF_RGB5A3 = 0x5,
  GX_TF_RGBA8 = 0x6,
  GX_TF_CMPR = 0xE,
  GX_CTF_R4 = 0x20,
  GX_CTF_RA4 = 0x22,
  GX_CTF_RA8 = 0x23,
  GX_CTF_YUVA8 = 0x26,
  GX_CTF_A8 = 0x27,
  GX_CTF_R8 = 0x28,
  GX_CTF_G8 = 0x29,
  GX_CTF_B8 = 0x2A,
  GX_CTF_RG8 = 0x2B,
  GX_CTF_GB8 = 0x2C,
  // The image register keeps only the low four bits of a format, so 0x11 is stored as 1, the same
  // as GX_TF_I8, and 0x16 as 6, the same as GX_TF_RGBA8. In a copy, GX_COPY_ZFMT and GX_COPY_CTF
  // carry what the nibble loses.
  GX_TF_Z8 = 0x11,
  GX_TF_Z16 = 0x13,
  GX_TF_Z24X8 = 0x16,
  GX_CTF_Z4 = 0x30,
  GX_CTF_Z8M = 0x39,
  GX_CTF_Z8L = 0x3A,
  GX_CTF_Z16L = 0x3C,
  GX_TF_A8 = GX_CTF_A8
} GXTexFmt;

// Palette formats share the image register's format field with GXTexFmt, so their values must stay
// clear of the plain formats there.
typedef enum _GXCITexFmt { GX_TF_C4 = 0x8, GX_TF_C8 = 0x9, GX_TF_C14X2 = 0xA } GXCITexFmt;

typedef enum _GXTexWrapMode { GX_CLAMP = 0, GX_REPEAT, GX_MIRROR, GX_MAX_TEXWRAPMODE } GXTexWrapMode;

// The magnification field is one bit, so only GX_NEAR and GX_LINEAR fit it; the mipmap filters are
// for minification.
typedef enum _GXTexFilter {
  GX_NEAR = 0,
  GX_LINEAR,
  GX_NEAR_MIP_NEAR,
  GX_LIN_MIP_NEAR,
  GX_NEAR_MIP_LIN,
  GX_LIN_MIP_LIN
} GXTexFilter;

typedef enum _GXAnisotropy { GX_ANISO_1 = 0, GX_ANISO_2, GX_ANISO_4, GX_MAX_ANISOTROPY } GXAnisotropy;

typedef enum _GXTlut {
  GX_TLUT0 = 0,
  GX_TLUT1,
  GX_TLUT2,
  GX_TLUT3,
  GX_TLUT4,
  GX_TLUT5,
  GX_TLUT6,
  GX_TLUT7,
  GX_TLUT8,
  GX_TLUT9,
  GX_TLUT10,
  GX_TLUT11,
  GX_TLUT12,
  GX_TLUT13,
  GX_TLUT14,
  GX_TLUT15,
  GX_BIGTLUT0,
  GX_BIGTLUT1,
  GX_BIGTLUT2,
  GX_BIGTLUT3
} GXTlut;

// Numbered apart from the texture formats: IA8 is 0 here but 3 as GX_TF_IA8.
typedef enum _GXTlutFmt { GX_TL_IA8 = 0, GX_TL_RGB565, GX_TL_RGB5A3, GX_MAX_TLUTFMT } GXTlutFmt;

typedef enum _GXZTexOp { GX_ZT_DISABLE = 0, GX_ZT_ADD, GX_ZT_REPLACE, GX_MAX_ZTEXOP } GXZTexOp;

typedef enum _GXTexCacheSize { GX_TEXCACHE_32K = 0, GX_TEXCACHE_128K, GX_TEXCACHE_512K, GX_TEXCACHE_NONE } GXTexCacheSize;

// --- Texture environment ------------------------------------------------------------------------------
typedef enum _GXTevStageID {
  GX_TEVSTAGE0 = 0,
  GX_TEVSTAGE1,
  GX_TEVSTAGE2,
  GX_TEVSTAGE3,
  GX_TEVSTAGE4,
  GX_TEVSTAGE5,
  GX_TEVSTAGE6,
  GX_TEVSTAGE7,
  GX_TEVSTAGE8,
  GX_TEVSTAGE9,
  GX_TEVSTAGE10,
  GX_TEVSTAGE11,
  GX_TEVSTAGE12,
  GX_TEVSTAGE13,
  GX_TEVSTAGE14,
  GX_TEVSTAGE15,
  // The mode register stores stages minus one, so 16 stages are written as 15. Stage 15 uses
  // registers 0xDE and 0xDF, the last ones before the TEV colour registers at 0xE0.
  GX_MAX_TEVSTAGE
} GXTevStageID;

// Presets with no field in the stream; they have to be expanded into combiner inputs and
// operations.
typedef enum _GXTevMode { GX_MODULATE = 0, GX_DECAL, GX_BLEND, GX_REPLACE, GX_PASSCLR } GXTevMode;

// Four bits per input. Texture times raster colour takes a = zero, b = GX_CC_TEXC, c = GX_CC_RASC,
// d = zero, which packs as 0xF8AF.
typedef enum _GXTevColorArg {
  GX_CC_CPREV = 0,
  GX_CC_APREV,
  GX_CC_C0,
  GX_CC_A0,
  GX_CC_C1,
  GX_CC_A1,
  GX_CC_C2,
  GX_CC_A2,
  GX_CC_TEXC,
  GX_CC_TEXA,
  GX_CC_RASC,
  GX_CC_RASA,
  GX_CC_ONE,
  GX_CC_HALF,
  GX_CC_KONST,
  GX_CC_ZERO
} GXTevColorArg;

// Three bits per input and a numbering of its own: zero is 7 here but 15 for colour, so the two
// enums cannot be interchanged.
typedef enum _GXTevAlphaArg {
  GX_CA_APREV = 0,
  GX_CA_A0,
  GX_CA_A1,
  GX_CA_A2,
  GX_CA_TEXA,
  GX_CA_RASA,
  GX_CA_KONST,
  GX_CA_ZERO
} GXTevAlphaArg;

// Compare operations: out = d + (a <op> b ? c : 0), a, b and c taken as 8-bit values.
typedef enum _GXTevOp {
  GX_TEV_ADD = 0,
  GX_TEV_SUB = 1,
  // In the compare operations bit 0 tells equal from greater, and bits 1-2 give the operand: 11 is
  // equal on GR16, since (11 >> 1) & 3 = 1.
  GX_TEV_COMP_R8_GT = 8,
  GX_TEV_COMP_R8_EQ = 9,
  GX_TEV_COMP_GR16_GT = 10,
  GX_TEV_COMP_GR16_EQ = 11,
  GX_TEV_COMP_BGR24_GT = 12,
  GX_TEV_COMP_BGR24_EQ = 13,
  GX_TEV_COMP_RGB8_GT = 14,
  GX_TEV_COMP_RGB8_EQ = 15,
  GX_TEV_COMP_A8_GT = GX_TEV_COMP_RGB8_GT,
  GX_TEV_COMP_A8_EQ = GX_TEV_COMP_RGB8_EQ
} GXTevOp;

typedef enum _GXTevBias { GX_TB_ZERO = 0, GX_TB_ADDHALF, GX_TB_SUBHALF, GX_MAX_TEVBIAS } GXTevBias;
typedef enum _GXTevScale { GX_CS_SCALE_1 = 0, GX_CS_SCALE_2, GX_CS_SCALE_4, GX_CS_DIVIDE_2, GX_MAX_TEVSCALE } GXTevScale;
typedef enum _GXTevRegID { GX_TEVPREV = 0, GX_TEVREG0, GX_TEVREG1, GX_TEVREG2, GX_MAX_TEVREG } GXTevRegID;
// Constants share register addresses with GXTevRegID: GX_KCOLOR1 and GX_TEVREG0 are both 1 and
// both go to 0xE2 and 0xE3. Bit 23 of the written value tells them apart.
typedef enum _GXTevKColorID { GX_KCOLOR0 = 0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3, GX_MAX_KCOLOR } GXTevKColorID;

typedef enum _GXTevKColorSel {
  // Values 0-7 are constants falling in eighths, (8 - value) / 8, so 3 is 5/8. From 0x10 the value
  // is 0x10 + 4 * channel + register: blue of K2 is 0x10 + 8 + 2 = 0x1A.
  GX_TEV_KCSEL_8_8 = 0x00,
  GX_TEV_KCSEL_7_8 = 0x01,
  GX_TEV_KCSEL_6_8 = 0x02,
  GX_TEV_KCSEL_5_8 = 0x03,
  GX_TEV_KCSEL_4_8 = 0x04,
  GX_TEV_KCSEL_3_8 = 0x05,
  GX_TEV_KCSEL_2_8 = 0x06,
  GX_TEV_KCSEL_1_8 = 0x07,
  GX_TEV_KCSEL_1 = GX_TEV_KCSEL_8_8,
  GX_TEV_KCSEL_3_4 = GX_TEV_KCSEL_6_8,
  GX_TEV_KCSEL_1_2 = GX_TEV_KCSEL_4_8,
  GX_TEV_KCSEL_1_4 = GX_TEV_KCSEL_2_8,
  GX_TEV_KCSEL_K0 = 0x0C,
  GX_TEV_KCSEL_K1 = 0x0D,
  GX_TEV_KCSEL_K2 = 0x0E,
  GX_TEV_KCSEL_K3 = 0x0F,
  GX_TEV_KCSEL_K0_R = 0x10,
  GX_TEV_KCSEL_K1_R = 0x11,
  GX_TEV_KCSEL_K2_R = 0x12,
  GX_TEV_KCSEL_K3_R = 0x13,
  GX_TEV_KCSEL_K0_G = 0x14,
  GX_TEV_KCSEL_K1_G = 0x15,
  GX_TEV_KCSEL_K2_G = 0x16,
  GX_TEV_KCSEL_K3_G = 0x17,
  GX_TEV_KCSEL_K0_B = 0x18,
  GX_TEV_KCSEL_K1_B = 0x19,
  GX_TEV_KCSEL_K2_B = 0x1A,
  GX_TEV_KCSEL_K3_B = 0x1B,
  GX_TEV_KCSEL_K0_A = 0x1C,
  GX_TEV_KCSEL_K1_A = 0x1D,
  GX_TEV_KCSEL_K2_A = 0x1E,
  GX_TEV_KCSEL_K3_A = 0x1F
} GXTevKColorSel;

// Matches the colour selections except for 0x0C-0x0F, which name a whole colour and so have no
// alpha counterpart.
typedef enum _GXTevKAlphaSel {
  GX_TEV_KASEL_8_8 = 0x00,
  GX_TEV_KASEL_7_8 = 0x01,
  GX_TEV_KASEL_6_8 = 0x02,
  GX_TEV_KASEL_5_8 = 0x03,
  GX_TEV_KASEL_4_8 = 0x04,
  GX_TEV_KASEL_3_8 = 0x05,
  GX_TEV_KASEL_2_8 = 0x06,
  GX_TEV_KASEL_1_8 = 0x07,
  GX_TEV_KASEL_1 = GX_TEV_KASEL_8_8,
  GX_TEV_KASEL_3_4 = GX_TEV_KASEL_6_8,
  GX_TEV_KASEL_1_2 = GX_TEV_KASEL_4_8,
  GX_TEV_KASEL_1_4 = GX_TEV_KASEL_2_8,
  GX_TEV_KASEL_K0_R = 0x10,
  GX_TEV_KASEL_K1_R = 0x11,
  GX_TEV_KASEL_K2_R = 0x12,
  GX_TEV_KASEL_K3_R = 0x13,
  GX_TEV_KASEL_K0_G = 0x14,
  GX_TEV_KASEL_K1_G = 0x15,
  GX_TEV_KASEL_K2_G = 0x16,
  GX_TEV_KASEL_K3_G = 0x17,
  GX_TEV_KASEL_K0_B = 0x18,
  GX_TEV_KASEL_K1_B = 0x19,
  GX_TEV_KASEL_K2_B = 0x1A,
  GX_TEV_KASEL_K3_B = 0x1B,
  GX_TEV_KASEL_K0_A = 0x1C,
  GX_TEV_KASEL_K1_A = 0x1D,
  GX_TEV_KASEL_K2_A = 0x1E,
  GX_TEV_KASEL_K3_A = 0x1F
} GXTevKAlphaSel;

typedef enum _GXTevSwapSel { GX_TEV_SWAP0 = 0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3, GX_MAX_TEVSWAP } GXTevSwapSel;
typedef enum _GXTevColorChan { GX_CH_RED = 0, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA } GXTevColorChan;

// --- Pixels -------------------------------------------------------------------------------------------
typedef enum _GXCompare {
  // The value is a mask of passing outcomes: 1 less, 2 equal, 4 greater. GX_LEQUAL is 1 | 2 = 3
  // and GX_NEQUAL is 1 | 4 = 5.
  GX_NEVER = 0,
  GX_LESS,
  GX_EQUAL,
  GX_LEQUAL,
  GX_GREATER,
  GX_NEQUAL,
  GX_GEQUAL,
  GX_ALWAYS
} GXCompare;

typedef enum _GXAlphaOp { GX_AOP_AND = 0, GX_AOP_OR, GX_AOP_XOR, GX_AOP_XNOR, GX_MAX_ALPHAOP } GXAlphaOp;

// Not a field value: the colour mode register has separate bits for blend (0), logic (1) and
// subtract (11).
typedef enum _GXBlendMode { GX_BM_NONE = 0, GX_BM_BLEND, GX_BM_LOGIC, GX_BM_SUBTRACT, GX_MAX_BLENDMODE } GXBlendMode;

// As a source factor, "SRCCLR" means the destination colour; as a destination factor, the source.
typedef enum _GXBlendFactor {
  GX_BL_ZERO = 0,
  GX_BL_ONE,
  GX_BL_SRCCLR,
  GX_BL_INVSRCCLR,
  GX_BL_SRCALPHA,
  GX_BL_INVSRCALPHA,
  GX_BL_DSTALPHA,
  GX_BL_INVDSTALPHA,
  GX_BL_DSTCLR = GX_BL_SRCCLR,
  GX_BL_INVDSTCLR = GX_BL_INVSRCCLR
} GXBlendFactor;

// The value is the operation's truth table: bit 0 is the result for source 1 and destination 1,
// bit 1 for 1 and 0, bit 2 for 0 and 1, bit 3 for 0 and 0. XOR sets bits 1 and 2, giving 6.
typedef enum _GXLogicOp {
  GX_LO_CLEAR = 0,
  GX_LO_AND,
  GX_LO_REVAND,
  GX_LO_COPY,
  GX_LO_INVAND,
  GX_LO_NOOP,
  GX_LO_XOR,
  GX_LO_OR,
  GX_LO_NOR,
  GX_LO_EQUIV,
  GX_LO_INV,
  GX_LO_REVOR,
  GX_LO_INVCOPY,
  GX_LO_INVOR,
  GX_LO_NAND,
  GX_LO_SET
} GXLogicOp;

typedef enum _GXPixelFmt {
  GX_PF_RGB8_Z24 = 0,
  GX_PF_RGBA6_Z24,
  GX_PF_RGB565_Z16,
  GX_PF_Z24,
  GX_PF_Y8,
  GX_PF_U8,
  GX_PF_V8,
  GX_PF_YUV420
} GXPixelFmt;

typedef enum _GXZFmt16 { GX_ZC_LINEAR = 0, GX_ZC_NEAR, GX_ZC_MID, GX_ZC_FAR } GXZFmt16;

// Bit 3 marks the orthographic forms; the low three bits are the fog function.
typedef enum _GXFogType {
  GX_FOG_NONE = 0x00,
  GX_FOG_PERSP_LIN = 0x02,
  GX_FOG_PERSP_EXP = 0x04,
  GX_FOG_PERSP_EXP2 = 0x05,
  GX_FOG_PERSP_REVEXP = 0x06,
  GX_FOG_PERSP_REVEXP2 = 0x07,
  GX_FOG_ORTHO_LIN = 0x0A,
  GX_FOG_ORTHO_EXP = 0x0C,
  GX_FOG_ORTHO_EXP2 = 0x0D,
  GX_FOG_ORTHO_REVEXP = 0x0E,
  GX_FOG_ORTHO_REVEXP2 = 0x0F,
  GX_FOG_LIN = GX_FOG_PERSP_LIN,
  GX_FOG_EXP = GX_FOG_PERSP_EXP,
  GX_FOG_EXP2 = GX_FOG_PERSP_EXP2,
  GX_FOG_REVEXP = GX_FOG_PERSP_REVEXP,
  GX_FOG_REVEXP2 = GX_FOG_PERSP_REVEXP2
} GXFogType;

// Texture coordinate offsets of lines and points.
typedef enum _GXTexOffset {
  GX_TO_ZERO = 0,
  GX_TO_SIXTEENTH,
  GX_TO_EIGHTH,
  GX_TO_FOURTH,
  GX_TO_HALF,
  GX_TO_ONE,
  GX_MAX_TEXOFFSET
} GXTexOffset;

// --- Copies -------------------------------------------------------------------------------------------
typedef enum _GXGamma { GX_GM_1_0 = 0, GX_GM_1_7, GX_GM_2_2 } GXGamma;
// Top and bottom are separate bits, equal to the copy command's clamp flags; both together are 3.
typedef enum _GXFBClamp { GX_CLAMP_NONE = 0, GX_CLAMP_TOP = 1, GX_CLAMP_BOTTOM = 2 } GXFBClamp;
// Bit 1 marks an interlaced copy and bit 0 then picks the field, which is why 1 is skipped.
typedef enum _GXCopyMode { GX_COPY_PROGRESSIVE = 0, GX_COPY_INTLC_EVEN = 2, GX_COPY_INTLC_ODD = 3 } GXCopyMode;

// --- Metrics ------------------------------------------------------------------------------------------
typedef enum _GXPerf0 { GX_PERF0_VERTICES = 0, GX_PERF0_CLOCKS = 34, GX_PERF0_NONE = 35 } GXPerf0;
typedef enum _GXPerf1 { GX_PERF1_TEXELS = 0, GX_PERF1_CLOCKS = 21, GX_PERF1_NONE = 22 } GXPerf1;
