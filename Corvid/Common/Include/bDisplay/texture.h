// Textures: "TEXR" resources used in place, bound to the eight texture stages with the wrap, filter
// and level-of-detail set-up, animated by frame or by time, locked for CPU access, with set and unset
// callbacks, texture-coordinate generation and texture matrices.
//
// The "TEXR" file is a big-endian memory image of _TBTexture followed by its data (palette, frame
// delays, texel frames); offsets in the file are from its start. The loader checks every field,
// offset and size against the file, swaps the structure to host order in place and turns its three
// offsets into addresses; nothing is copied.
//
// Frames follow one another: frame f starts at frames + f x frame size, the frame size being totalArea
// times the format's bits per texel / 8. Each frame holds all its levels of detail in the graphics
// processor's tiled layout (4 x 4 tiles for 16 and 32 bits, 8 x 4 for 8 bits, 8 x 8 for 4 bits, the
// compressed format in 8 x 8 blocks of four 4 x 4 sub-blocks). A palette holds 16 entries (4-bit
// formats) or 256 entries (8-bit formats) of 2 bytes.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "bMaths/mathsTypes.h"
#include "sdk/gxenum.h"
#include "sdk/gxstruct.h"

/// Texture formats. 15 to 23, 29 and 30 are the console's and the only ones uploaded and locked;
/// the others name the formats of other platforms.
enum EBTextureFormat {
  BTEXTUREFORMAT_INVALID = 0,
  BTEXTUREFORMAT_8888ARGB = 1,
  BTEXTUREFORMAT_8888ABGR = 2,
  BTEXTUREFORMAT_1555ARGB = 3,
  BTEXTUREFORMAT_1555ABGR = 4,
  BTEXTUREFORMAT_256PALETTE_8888ARGB = 5,
  BTEXTUREFORMAT_256PALETTE_1555ABGR = 6,
  BTEXTUREFORMAT_16PALETTE_8888ARGB = 7,
  BTEXTUREFORMAT_16PALETTE_1555ABGR = 8,
  BTEXTUREFORMAT_4444ARGB = 9,
  BTEXTUREFORMAT_256PALETTE_8888ABGR = 10,
  BTEXTUREFORMAT_16PALETTE_8888ABGR = 11,
  BTEXTUREFORMAT_8888ARGB_LINEAR = 12,
  BTEXTUREFORMAT_565RGB_LINEAR = 13,
  BTEXTUREFORMAT_1555ARGB_LINEAR = 14,
  BTEXTUREFORMAT_TILE_8888ARGB = 15,
  BTEXTUREFORMAT_TILE_5A3ARGB = 16,
  BTEXTUREFORMAT_TILE_256PALETTE_RGB565 = 17,
  BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3 = 18,
  BTEXTUREFORMAT_TILE_16PALETTE_RGB565 = 19,
  BTEXTUREFORMAT_TILE_16PALETTE_RGB5A3 = 20,
  BTEXTUREFORMAT_TILE_S3TC = 21,
  BTEXTUREFORMAT_TILE_I4 = 22,
  BTEXTUREFORMAT_TILE_565RGB = 23,
  BTEXTUREFORMAT_DXT1 = 24,
  BTEXTUREFORMAT_DXT2 = 25,
  BTEXTUREFORMAT_DXT3 = 26,
  BTEXTUREFORMAT_DXT4 = 27,
  BTEXTUREFORMAT_DXT5 = 28,
  BTEXTUREFORMAT_TILE_I8 = 29,
  BTEXTUREFORMAT_TILE_A8 = 30,
  BTEXTUREFORMAT_4444ABGR = 31,
  BTEXTUREFORMAT_PSP_8888ABGR = 32,
  BTEXTUREFORMAT_PSP_1555ABGR = 33,
  BTEXTUREFORMAT_PSP_4444ABGR = 34,
  BTEXTUREFORMAT_PSP_256PALETTE_8888ABGR = 35,
  BTEXTUREFORMAT_PSP_16PALETTE_8888ABGR = 36,
  BTEXTUREFORMAT_PSP_256PALETTE_1555ABGR = 37,
  BTEXTUREFORMAT_PSP_16PALETTE_1555ABGR = 38,
  BTEXTUREFORMAT_PS3_8888ARGB = 39,
  BTEXTUREFORMAT_FLOAT_A2B10G10R10 = 40,
  BTEXTUREFORMAT_FLOAT_A16B16G16R16 = 41,
  BTEXTUREFORMAT_FLOAT_R32F = 42,
  BTEXTUREFORMATS = 43,
};

enum EBTextureCallback {
  EBTEXTURECALLBACK_SET = 0,
  EBTEXTURECALLBACK_UNSET = 1,
};

/// Texture-coordinate generation of a stage.
enum EBTextureMatrixType {
  BTEXTUREMATRIXTYPE_NONE = 0,
  BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION = 1,
  BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL = 2,
  BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION_ANDPOST = 3,
  BTEXTUREMATRIXTYPE_OBJECTSPACENORMAL_ANDPOST = 4,
  BTEXTUREMATRIXTYPE_TEXTURECOORD = 5,
  BTEXTUREMATRIXTYPE_TEXTURECOORD_ANDPOST = 6,
  BTEXTUREMATRIXTYPE_TEXTURECOORD_NOMATRIX = 7,
  BTEXTUREMATRIXTYPE_CAMERASPACEPOSITION = 8,
  BTEXTUREMATRIXTYPE_CARTOON = 9,
  BTEXTUREMATRIXTYPE_OBJECTSPACEPOSITION_CLIP = 10,
};

struct _TBTexture;
/// A set or unset callback: (texture, stage, context). A set callback returning 0 cancels the upload
/// of the bind that called it.
typedef int TBTextureCallbackFn(_TBTexture* texture, int stage, void* context);
typedef TBTextureCallbackFn* TBTextureCallback;

/// The texture resource, which is also the head of the "TEXR" file (160 bytes, then the data).
struct _TBTexture {
  _TBResourceInfo resInfo;     // packageId becomes the package's id at load
  s32 xDim;                    // width in texels
  s32 yDim;                    // height in texels
  s32 format;                  // EBTextureFormat
  u16 flags;                   // not read by the texture code (render targets carry 0x20)
  u8 mipLevels;                // levels of detail, 1 = no mipmaps
  u8 noofFrames;               // animation frames; 0 counts as 1
  s32 animDuration;            // milliseconds of one animation cycle, 0 = not timed
  u8 alphaBlendMode;           // not read by the texture code
  u8 curFrameNumber;           // the frame shown; 0 at load
  u16 pad;
  s32 totalArea;               // texels of one frame over all its levels of detail
  u32 lastFlipUsed;            // busy stamp: bFlipCount of the last frame that used it
  GXTexObj textureFormat;      // built at upload
  GXTlutObj tlutFormat;        // the palette object of a palette format
  TBPtr32<u8> palette;         // file: offset, 0 = none
  TBPtr32<u8> frames;          // file: offset of frame 0's texels
  TBPtr32<s32> frameDelays;    // file: offset of noofFrames durations in milliseconds, 0 = none
  TBPtr32<TBTextureCallbackFn> setCallback;
  TBPtr32<void> setContext;
  TBPtr32<TBTextureCallbackFn> unsetCallback;
  TBPtr32<void> unsetContext;
  float uScroll;               // fixed u offset through the stage's texture matrix, 0.0 = none
  float vScroll;
  u8 changed;                  // 1: texels or palette changed, re-upload at the next bind
  u8 padding[15];
};
static_assert(sizeof(_TBTexture) == 160, "a TEXR header is 160 bytes");
static_assert(__builtin_offsetof(_TBTexture, textureFormat) == 64, "TEXR layout");
static_assert(__builtin_offsetof(_TBTexture, palette) == 108, "TEXR layout");
static_assert(__builtin_offsetof(_TBTexture, uScroll) == 136, "TEXR layout");
static_assert(__builtin_offsetof(_TBTexture, changed) == 144, "TEXR layout");

// --- Formats -------------------------------------------------------------------------------------------

/// Bits per texel of a console format (4, 8, 16 or 32); 0 for a format the console does not use.
int bTextureFormatBits(int format);
/// Palette entries of a palette format (16 or 256); 0 for the others.
int bTextureFormatPaletteEntries(int format);
/// The tile of a console format in texels (width x height): 4 x 4 (16/32 bits), 8 x 4 (8 bits) or
/// 8 x 8 (4 bits); 0 for an unsupported format.
int bTextureFormatTileWidth(int format);
int bTextureFormatTileHeight(int format);
/// Bytes of one level of detail of w x h texels in the tiled layout (rounded up to whole tiles).
int bTextureLevelBytes(int format, int w, int h);
/// Bytes of one frame: totalArea x bits / 8. 0 for an unsupported format.
int bTextureFrameBytes(const _TBTexture* texture);

// --- Start and shutdown --------------------------------------------------------------------------------

/// Per-stage defaults and the TEV defaults of stage 0; 1. Called by the display's initialisation.
int bTextureInit();
/// Deletes every texture resource of any group. Called by the display's shutdown.
void bTextureShutdown();

// --- Resources -----------------------------------------------------------------------------------------

/// The load function of EBRESTYPE_TEXTURE: the "TEXR" file with the name CRC, checked and fixed up
/// in place; NULL (logged) when it is missing or malformed. The result is the texture's resInfo.
_TBResourceInfo* bLoadTextureByCRC(_TBPackageIndex* index, unsigned int crc);
/// The delete function of EBRESTYPE_TEXTURE: clears every stage it is bound to and frees its memory
/// unless it lives in a loaded package.
void bDeleteTexture(_TBResourceInfo* handle);
static inline void bDeleteTexture(_TBTexture* handle) { bDeleteTexture(&handle->resInfo); }
/// Checks a "TEXR" image of size bytes (still big-endian) and fixes it up in place: swaps it, turns
/// offsets into addresses, sets curFrameNumber to 0. NULL with a log line naming the fault when the
/// image is malformed (then it is left untouched). name labels the log line.
_TBTexture* bFixupTextureImage(void* image, int size, const char* name);

// --- Binding ---------------------------------------------------------------------------------------------

/// Binds a texture to a stage on the main colour channel (NULL clears the stage); 0 when the stage is
/// not enabled (BDRENDERSTATE_TEXTUREENABLE), else 1. Binding the bound texture runs only its set
/// callback. The common call of all drawing code.
int bdSetTexture(int stage, _TBTexture* handle);
/// Binds and re-applies everything even if the texture is bound already; 0 when the stage is not
/// enabled.
int bForceSetTexture(int stage, _TBTexture* handle, GXChannelID channelID);
/// bForceSetTexture with the stage's current texture and the main colour channel.
int bForceSetCurrentTexture(int stage);
/// The bind itself; 1.
int bSetTexture(int stage, _TBTexture* handle, GXChannelID channelID, int force);
/// Builds the texture object of the current frame and loads it into texture map stage.
void bUploadTexture(int stage, _TBTexture* handle, GXTexWrapMode uWrap, GXTexWrapMode vWrap);
/// Waits for the graphics processor to finish everything sent (GXDrawDone).
void bBlockUntilIdle();

// --- Frames ----------------------------------------------------------------------------------------------

/// Selects a frame, reduced modulo the frame count (-1 is the last); re-binds stage 0 when it shows
/// this texture. Returns the frame selected.
int bdSetTextureFrame(_TBTexture* texturePtr, int frameNumber);
/// The frame shown milliseconds into the animation (0 when it is not timed or has one frame).
int bdGetTextureFrameByTime(_TBTexture* texturePtr, int milliseconds);
/// bdSetTextureFrame of bdGetTextureFrameByTime.
int bdSetTextureFrameByTime(_TBTexture* texturePtr, int milliseconds);

// --- Callbacks and information ------------------------------------------------------------------------

/// Sets the set or unset callback; every stage showing the texture gets its unset then set callback.
/// The context must be an object of the system (engine heap or static): it is kept in 32 bits.
void bdSetTextureCallback(_TBTexture* texture, EBTextureCallback cbType, TBTextureCallback callback, void* context);
/// Each output written when its pointer is not NULL (a stored frame count of 0 reads as 1).
void bdGetTextureInfo(_TBTexture* texture, int* width, int* height, EBTextureFormat* format, int* noofFrames,
                      int* currentFrame);

// --- CPU access -------------------------------------------------------------------------------------------

/// The texels of a frame in the tiled layout, or NULL for a format that cannot be locked (or a frame
/// out of range); writes width, height, format, palette and (for lockable formats) the row pitch.
void* bdLockTexture(_TBTexture* texture, int frame, int* xDim, int* yDim, int* pitch, EBTextureFormat* format,
                    unsigned char** palette);
/// flags bit 0: texels written, bit 1: palette written; either makes the next bind re-upload.
void bdUnlockTexture(_TBTexture* texture, int frame, unsigned int flags);

// --- Texture-coordinate generation and texture matrices -------------------------------------------------

/// Sets the generator of coordinate coord for the stage; 0 for a refused type (NONE,
/// CAMERASPACEPOSITION, OBJECTSPACEPOSITION_CLIP), else 1.
int bEnableTextureGeneration(int stage, EBTextureMatrixType type, int coord);
/// Back to the stage's own coordinate through the identity; 1.
int bDisableTextureGeneration(int stage);
int bdEnableTextureMatrix(int stage, EBTextureMatrixType type);
int bdDisableTextureMatrix(int stage);
/// Loads the stage's texture matrix and, when pm is not NULL, its post-matrix (engine matrices, the
/// first three columns used); 1.
int bdSetTextureMatrix(int stage, const TBMatrix m, const TBMatrix pm);
