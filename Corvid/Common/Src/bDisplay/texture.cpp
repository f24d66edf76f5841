// Textures, the platform-independent part: the format table, the "TEXR" loader with its checks and
// fix-up, deletion, frames by number and by time, callbacks, information, lock and unlock.
#include "bDisplay/texture.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "sdk/os.h"

// --- formats ------------------------------------------------------------------------------------------

int bTextureFormatBits(int format) {
  // The result is bits per texel. Zero marks an unsupported format, and the tile helpers, the
  // loader's checks and the lock all rely on it to refuse one.
  switch (format) {
    case BTEXTUREFORMAT_TILE_8888ARGB: return 32;
    case BTEXTUREFORMAT_TILE_5A3ARGB:
    case BTEXTUREFORMAT_TILE_565RGB: return 16;
    case BTEXTUREFORMAT_TILE_256PALETTE_RGB565:
    case BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3:
    case BTEXTUREFORMAT_TILE_I8:
    case BTEXTUREFORMAT_TILE_A8: return 8;
    case BTEXTUREFORMAT_TILE_16PALETTE_RGB565:
    case BTEXTUREFORMAT_TILE_16PALETTE_RGB5A3:
    case BTEXTUREFORMAT_TILE_S3TC:
    case BTEXTUREFORMAT_TILE_I4: return 4;
    default: return 0;
  }
}

// Zero means that the format needs no palette. Each entry takes two bytes, so the palettes are 512
// or 32 bytes long.
int bTextureFormatPaletteEntries(int format) {
  switch (format) {
    case BTEXTUREFORMAT_TILE_256PALETTE_RGB565:
    case BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3: return 256;
    case BTEXTUREFORMAT_TILE_16PALETTE_RGB565:
    case BTEXTUREFORMAT_TILE_16PALETTE_RGB5A3: return 16;
    default: return 0;
  }
}

int bTextureFormatTileWidth(int format) {
  const int bits = bTextureFormatBits(format);
  // Tiles are 8 texels wide up to 8 bits and 4 wide above. With the heights below, a tile comes to
  // 32 bytes, or 64 at 32 bits: 8 x 8 at 4 bits, 8 x 4 at 8 bits, 4 x 4 at 16 and 32 bits.
  return bits == 0 ? 0 : bits <= 8 ? 8 : 4;
}

int bTextureFormatTileHeight(int format) {
  const int bits = bTextureFormatBits(format);
  return bits == 0 ? 0 : bits == 4 ? 8 : 4;
}

int bTextureLevelBytes(int format, int w, int h) {
  const int tw = bTextureFormatTileWidth(format), th = bTextureFormatTileHeight(format);
  // An unsupported format has a tile width of 0 and must leave here, before the divisions.
  if (!tw || w <= 0 || h <= 0) return 0;
  // Partly filled tiles count as whole ones: 10 x 10 at 16 bits needs 3 x 3 tiles, 288 bytes.
  return ((w + tw - 1) / tw) * ((h + th - 1) / th) * (format == BTEXTUREFORMAT_TILE_8888ARGB ? 64 : 32);
}

int bTextureFrameBytes(const _TBTexture* texture) {
  // totalArea is in texels and covers all levels of one frame, so this is also the distance
  // between frames. An area of 4096 at 4 bits gives 2048 bytes. The product is formed in 64 bits
  // because area times bits can exceed an int.
  return (int)((long long)texture->totalArea * bTextureFormatBits(texture->format) / 8);
}

// A frame count of 0 counts as one frame, so that choosing a frame never divides by zero.
static int bTextureFrameCount(const _TBTexture* texture) { return texture->noofFrames ? texture->noofFrames : 1; }

// --- loading ------------------------------------------------------------------------------------------

namespace {

// The fields the checks read, in host order, with the three pointer fields as offsets.
struct TextureFields {
  s32 xDim, yDim, format, animDuration, totalArea;
  u32 mipLevels, noofFrames;
  u32 palette, frames, frameDelays;
};

u32 Be32(const void* p) {
  u32 v;
  // Copying the bytes avoids any demand on the alignment of p.
  memcpy(&v, p, 4);
  return bkBigEndian32(v);
}

// Levels of detail a w x h texture can have: halvings down to one texel.
int MaxLevels(int w, int h) {
  int n = 1;
  // The smaller side stays at 1 while the larger goes on halving: 8 x 2, 4 x 1, 2 x 1 and 1 x 1
  // make 4 levels.
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++n;
  }
  return n;
}

// Bytes that mipLevels tiled levels of a w x h texture occupy.
long long LevelsBytes(int format, int w, int h, int levels) {
  long long bytes = 0;
  for (int i = 0; i < levels; ++i) {
    // Small levels still take a whole tile: 8 x 8 at 16 bits with 4 levels needs 128 + 32 + 32 +
    // 32 = 224 bytes.
    bytes += bTextureLevelBytes(format, w, h);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return bytes;
}

// Whether [offset, offset + bytes) lies inside the image behind the header.
bool InImage(u32 offset, long long bytes, int size) {
  // An offset into the header is refused, since the fix-up writes there. The 64-bit sum cannot
  // wrap for offsets near the top of the range.
  return offset >= sizeof(_TBTexture) && bytes >= 0 && (long long)offset + bytes <= (long long)size;
}

// Why the fields cannot describe a texture of an image of size bytes, or NULL when they can.
const char* CheckFields(const TextureFields& f, int size) {
  // The order matters: the format and the size limits come first, so that the level and byte
  // calculations after them work on small, valid numbers.
  const int bits = bTextureFormatBits(f.format);
  if (!bits) return "unsupported format";
  if (f.xDim < 1 || f.yDim < 1 || f.xDim > 1024 || f.yDim > 1024) return "bad size";
  if (f.mipLevels < 1 || (int)f.mipLevels > MaxLevels(f.xDim, f.yDim)) return "bad number of levels of detail";
  // At 4 bits an odd area would end in the middle of a byte.
  if (f.totalArea <= 0 || ((long long)f.totalArea * bits) % 8 != 0) return "bad total area";
  const long long frameBytes = (long long)f.totalArea * bits / 8;
  // The area has to include the padding of small tiles. For 8 x 8 at 16 bits with 4 levels the
  // texels add up to 85, but the 224 bytes require an area of at least 112.
  if (frameBytes < LevelsBytes(f.format, f.xDim, f.yDim, (int)f.mipLevels)) return "total area smaller than its levels";
  const int frames = f.noofFrames ? (int)f.noofFrames : 1;
  if (f.frames == 0 || !InImage(f.frames, frameBytes * frames, size)) return "frames run past the image";
  const int entries = bTextureFormatPaletteEntries(f.format);
  if (entries && f.palette == 0) return "palette missing";
  // A palette that the format does not use is still checked for 16 entries, because
  // bdUnlockTexture stores 32 bytes of it.
  if (f.palette && ((f.palette & 1) || !InImage(f.palette, (long long)(entries ? entries : 16) * 2, size)))
    return "palette outside the image";
  // The delays are read directly as 32-bit values, so they must be aligned, with one for each
  // frame.
  if (f.frameDelays && ((f.frameDelays & 3) || !InImage(f.frameDelays, 4LL * frames, size)))
    return "frame delays outside the image";
  return nullptr;
}

}  // namespace

_TBTexture* bFixupTextureImage(void* image, int size, const char* name) {
  // The structure is laid over the image itself, so a whole header and four-byte alignment are
  // needed before any field is read.
  if (!image || size < (int)sizeof(_TBTexture) || ((uintptr_t)image & 3)) {
    bkPrintf("bLoadTextureByCRC: texture %s refused: %d bytes cannot hold a texture\n", name, size);
    return nullptr;
  }
  _TBTexture* t = (_TBTexture*)image;
  const u8* raw = (const u8*)image;
  const uintptr_t base = (uintptr_t)image;
  // A texture this run made from this image before (an in-memory package whose resources are made
  // again) is in host order already, its offsets turned into addresses. Nothing in the file can say so.
  const bool fixed = bkImageFixedUp(image, (unsigned int)size) != 0;
  TextureFields f;
  if (fixed) {
    // The stored addresses become offsets again by subtracting the base, so a texture made earlier
    // passes through the same checks as a new one.
    f = {t->xDim, t->yDim, t->format, t->animDuration, t->totalArea, t->mipLevels, t->noofFrames,
         t->palette ? (u32)((uintptr_t)t->palette.get() - base) : 0u,
         t->frames ? (u32)((uintptr_t)t->frames.get() - base) : 0u,
         t->frameDelays ? (u32)((uintptr_t)t->frameDelays.get() - base) : 0u};
  } else {
    // These are byte positions in the file's header. The level and frame counts are single bytes
    // and need no swapping.
    f = {(s32)Be32(raw + 32), (s32)Be32(raw + 36), (s32)Be32(raw + 40), (s32)Be32(raw + 48), (s32)Be32(raw + 56),
         raw[46], raw[47], Be32(raw + 108), Be32(raw + 112), Be32(raw + 116)};
  }
  // Nothing has been written so far, so a refused image is left unchanged.
  if (const char* why = CheckFields(f, size)) {
    bkPrintf("bLoadTextureByCRC: texture %s refused: %s (format %d, %d x %d, %u levels, %u frames, %d bytes)\n", name,
             why, (int)f.format, (int)f.xDim, (int)f.yDim, f.mipLevels, f.noofFrames, size);
    return nullptr;
  }
  // The swapping happens once per image; doing it again on a converted one would reverse the
  // values.
  if (!fixed) {
    bkSwapResourceInfo(&t->resInfo);
    t->xDim = f.xDim;
    t->yDim = f.yDim;
    t->format = f.format;
    t->flags = bkBigEndian16(t->flags);
    t->animDuration = f.animDuration;
    t->totalArea = f.totalArea;
    // The value is swapped as an integer and its bits are then copied into the float, so the
    // byte-reversed pattern is never handled as a number.
    t->uScroll = [&] {
      u32 v = Be32(raw + 136);
      float x;
      memcpy(&x, &v, 4);
      return x;
    }();
    t->vScroll = [&] {
      u32 v = Be32(raw + 140);
      float x;
      memcpy(&x, &v, 4);
      return x;
    }();
    // The delays are swapped through their offset, because the pointer field is not set until
    // below. The count is the one CheckFields has bounded.
    if (f.frameDelays) bkSwapWords32((u8*)image + f.frameDelays, f.noofFrames ? f.noofFrames : 1);
  }
  // An absent palette becomes null. The frames need no such case, since CheckFields refuses offset
  // 0 for them.
  t->palette = f.palette ? (u8*)image + f.palette : nullptr;
  t->frames = (u8*)image + f.frames;
  t->frameDelays = f.frameDelays ? (s32*)((u8*)image + f.frameDelays) : nullptr;
  // The frame restarts at 0 even for a texture that was in use before its resources were made
  // again.
  t->curFrameNumber = 0;
  // The run-time fields mean nothing in a file: a stored callback address must never be called.
  t->lastFlipUsed = bFlipCount - 1;
  memset(&t->textureFormat, 0, sizeof t->textureFormat);
  memset(&t->tlutFormat, 0, sizeof t->tlutFormat);
  t->setCallback = nullptr;
  t->setContext = nullptr;
  t->unsetCallback = nullptr;
  t->unsetContext = nullptr;
  t->changed = 0;
  return t;
}

_TBResourceInfo* bLoadTextureByCRC(_TBPackageIndex* index, unsigned int crc) {
  // A missing entry ends here with its own message, apart from the refusals that the fix-up
  // reports.
  if (!bFindIndexFileByCRC(index, crc)) {
    bkPrintf("failed\n");
    return nullptr;
  }
  char name[16];
  // The CRC stands in for a name in the fix-up's messages; its ten characters and the terminator
  // fit the buffer.
  snprintf(name, sizeof name, "0x%08x", crc);
  auto fixup = [](unsigned char* image, int size, void* context) -> void* {
    return bFixupTextureImage(image, size, (const char*)context);
  };
  _TBTexture* texture = (_TBTexture*)bkLoadFixedUpFile(index, crc, fixup, name);
  if (!texture) return nullptr;
  // bDeleteTexture later reads this id to decide whether the memory is to be freed.
  texture->resInfo.packageId = index->id;
  return &texture->resInfo;
}

void bDeleteTexture(_TBResourceInfo* handle) {
  _TBTexture* texture = (_TBTexture*)handle;
  if (!texture) return;
  // A texture used in the current flip may still be read by the graphics processor, so its memory
  // must not go before that is idle. The fix-up sets lastFlipUsed one flip back, so an unused
  // texture does not wait.
  if (texture->lastFlipUsed == bFlipCount) bBlockUntilIdle();
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage) {
    // The same texture can be bound to several stages, so the loop does not stop at the first
    // match.
    if (bRenderState.currentTexture[stage] != texture) continue;
    bdSetTexture(stage, nullptr);
    // A disabled stage refuses the clear; its bookkeeping must still let go of the freed texture.
    if (bRenderState.currentTexture[stage] == texture) bSetTexture(stage, nullptr, bMainColourChannel, 0);
  }
  // Freeing comes last, after every stage has been released. A texture whose package is marked as
  // loaded is not freed here.
  if (!texture->resInfo.packageId.loaded) bkHeapFree(texture);
}

void bTextureShutdown() { bDeleteResourceGroup(1u << EBRESTYPE_TEXTURE, BRESOURCE_ANYGROUP); }

// --- frames -------------------------------------------------------------------------------------------

int bdSetTextureFrame(_TBTexture* texturePtr, int frameNumber) {
  if (!texturePtr) return 0;
  const int frames = bTextureFrameCount(texturePtr);
  // Numbers outside the range wrap round: with 4 frames, 5 gives 1. The remainder of a negative
  // number is negative in C++, so -1 needs the addition below to become 3.
  int frame = frameNumber % frames;
  if (frame < 0) frame += frames;
  // Choosing the current frame again neither marks the texture as changed nor rebinds it.
  if (frame == texturePtr->curFrameNumber) return frame;
  texturePtr->curFrameNumber = (u8)frame;
  texturePtr->changed = 1;
  // The binding would otherwise still refer to the old frame. Only stage 0 is rebound here; a
  // texture on another stage just has its changed flag set.
  if (bRenderState.currentTexture[0] == texturePtr) bForceSetTexture(0, texturePtr, bMainColourChannel);
  return frame;
}

int bdGetTextureFrameByTime(_TBTexture* texturePtr, int milliseconds) {
  // A texture without a running animation reports frame 0, even if another frame has been selected
  // by number.
  if (!texturePtr || texturePtr->animDuration <= 0 || texturePtr->noofFrames < 2) return 0;
  const long long duration = texturePtr->animDuration;
  long long t = milliseconds;
  // A negative time counts back from the end of the animation: at a duration of 100, -30 becomes
  // 70. An exact multiple such as -100 becomes 100, which the next remainder brings to 0.
  if (t < 0) t = duration - ((-t) % duration);
  t %= duration;
  const s32* delays = texturePtr->frameDelays;
  if (delays) {
    long long sum = 0;
    // The first frame whose running total exceeds the time is showing. With delays of 40 and 60, a
    // time of 50 passes the total of 40 and stops at 100, giving frame 1.
    for (int i = 0; i < texturePtr->noofFrames; ++i) {
      sum += delays[i];
      if (t < sum) return i;
    }
  }
  // Reached when there are no delays or when they add up to less than the duration; the current
  // frame then stays.
  return texturePtr->curFrameNumber;
}

int bdSetTextureFrameByTime(_TBTexture* texturePtr, int milliseconds) {
  return bdSetTextureFrame(texturePtr, bdGetTextureFrameByTime(texturePtr, milliseconds));
}

// --- callbacks and information -------------------------------------------------------------------------

// Every stage showing the texture sees it unset and set again.
static void bRunStageCallbacks(_TBTexture* texture) {
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage) {
    if (bRenderState.currentTexture[stage] != texture) continue;
    // Unset runs before set, so a callback pair can release its state for the stage and build it
    // again.
    if (texture->unsetCallback) texture->unsetCallback.get()(texture, stage, texture->unsetContext);
    if (texture->setCallback) texture->setCallback.get()(texture, stage, texture->setContext);
  }
}

void bdSetTextureCallback(_TBTexture* texture, EBTextureCallback cbType, TBTextureCallback callback, void* context) {
  if (!texture) return;
  if (cbType == EBTEXTURECALLBACK_SET) {
    // The new set callback is installed first, so stages already showing the texture call it at
    // once, after the existing unset callback has run.
    texture->setCallback = callback;
    texture->setContext = context;
    bRunStageCallbacks(texture);
  } else if (cbType == EBTEXTURECALLBACK_UNSET) {
    // The old unset callback runs before it is replaced, so it can undo what was set up under it.
    // The set callback then runs again, and its work is left to the new unset callback.
    bRunStageCallbacks(texture);
    texture->unsetCallback = callback;
    texture->unsetContext = context;
  }
}

void bdGetTextureInfo(_TBTexture* texture, int* width, int* height, EBTextureFormat* format, int* noofFrames,
                      int* currentFrame) {
  if (!texture) return;
  // Each output is optional, and a null pointer skips it.
  if (width) *width = texture->xDim;
  if (height) *height = texture->yDim;
  if (format) *format = (EBTextureFormat)texture->format;
  // A stored count of 0 is reported as 1, the same count by which the frame selection wraps.
  if (noofFrames) *noofFrames = bTextureFrameCount(texture);
  if (currentFrame) *currentFrame = texture->curFrameNumber;
}

// --- lock and unlock ----------------------------------------------------------------------------------------

void* bdLockTexture(_TBTexture* texture, int frame, int* xDim, int* yDim, int* pitch, EBTextureFormat* format,
                    unsigned char** palette) {
  if (!texture) return nullptr;
  // Waits when the texture was used in the current flip, so that the caller does not write to
  // memory the graphics processor is still reading.
  if (texture->lastFlipUsed == bFlipCount) bBlockUntilIdle();
  // These outputs are filled even if the frame is refused below; the pitch is written only on
  // success.
  if (xDim) *xDim = texture->xDim;
  if (yDim) *yDim = texture->yDim;
  if (format) *format = (EBTextureFormat)texture->format;
  if (palette) *palette = texture->palette;
  const int bits = bTextureFormatBits(texture->format);
  // A frame outside the texture would hand out memory past its image.
  if (!bits || !texture->frames || frame < 0 || frame >= bTextureFrameCount(texture)) return nullptr;
  // The pitch is the bytes of one row of texels, but the memory is in tile order. At 16 bits and
  // 64 wide it is 128, and a row of 16 tiles, 4 texels high, takes 4 x 128 = 512 bytes.
  if (pitch) *pitch = texture->xDim * bits / 8;
  return texture->frames + (size_t)frame * (size_t)bTextureFrameBytes(texture);
}

void bdUnlockTexture(_TBTexture* texture, int frame, unsigned int flags) {
  if (!texture) return;
  const int frameBytes = bTextureFrameBytes(texture);
  // Bit 1 says that the texels were written and bit 2 the palette. The stores move the processor's
  // cached writes to main memory, where the graphics processor reads. The frame is checked again
  // because it comes from the caller and not from the lock.
  if ((flags & 1) && texture->frames && frameBytes > 0 && frame >= 0 && frame < bTextureFrameCount(texture))
    DCStoreRange(texture->frames + (size_t)frame * (size_t)frameBytes, (u32)frameBytes);
  if ((flags & 2) && texture->palette)
    DCStoreRange(texture->palette, bTextureFormatPaletteEntries(texture->format) == 256 ? 512u : 32u);
  // With neither bit set the lock was for reading only, and the texture does not count as changed.
  if (flags & 3) texture->changed = 1;
}
