// Screen textures, the platform-independent part: the tiling conversions between linear images and
// the graphics processor's 4 x 4 tiles.
#include "bDisplay/screenTexture.h"

#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "sdk/os.h"

namespace {

// Converts the top level of a w x h frame of a 16- or 32-bit format between linear and tiled order.
// A 16-bit tile is its 16 texels row by row; a 32-bit tile is the 16 alpha-red pairs, then the 16
// green-blue pairs.
void Convert(const u8* src, u8* dst, int w, int h, bool is32, bool toTiled) {
  const int tilesX = w / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t tile = (size_t)((y / 4) * tilesX + x / 4);
      const int i = (y % 4) * 4 + (x % 4);
      const size_t lin = (size_t)y * w + x;
      if (is32) {
        u8* t = (u8*)(toTiled ? dst : src) + tile * 64;
        u8* l = (u8*)(toTiled ? src : dst) + lin * 4;
        u8* ar = t + 2 * i;
        u8* gb = t + 32 + 2 * i;
        if (toTiled) {
          ar[0] = l[0];
          ar[1] = l[1];
          gb[0] = l[2];
          gb[1] = l[3];
        } else {
          l[0] = ar[0];
          l[1] = ar[1];
          l[2] = gb[0];
          l[3] = gb[1];
        }
      } else {
        const u8* from = toTiled ? src + lin * 2 : src + tile * 32 + 2 * i;
        u8* to = toTiled ? dst + tile * 32 + 2 * i : dst + lin * 2;
        to[0] = from[0];
        to[1] = from[1];
      }
    }
}

int Format(_TBTexture* texture, void* other, bool toTiled) {
  if (!texture) return 1;
  const int bits = bTextureFormatBits(texture->format);
  const int w = texture->xDim, h = texture->yDim;
  if ((bits != 16 && bits != 32) || texture->format == BTEXTUREFORMAT_TILE_S3TC || w <= 0 || h <= 0 || (w & 3) ||
      (h & 3) || !texture->frames) {
    bkPrintf("bFormatLinearDataIntoTexture: format %d at %d x %d cannot be converted\n", texture->format, w, h);
    return 0;
  }
  u8* frame = texture->frames + (size_t)bTextureFrameBytes(texture) * texture->curFrameNumber;
  const size_t bytes = (size_t)w * h * (size_t)(bits / 8);
  if (other) {
    if (toTiled) Convert((const u8*)other, frame, w, h, bits == 32, true);
    else Convert(frame, (u8*)other, w, h, bits == 32, false);
    return 1;
  }
  // In place: the frame is copied aside first, then converted back into its own memory.
  u8* copy = (u8*)bkHeapAlloc((unsigned int)bytes, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_DISPLAY);
  if (!copy) {
    bkPrintf("bFormatLinearDataIntoTexture: no memory for %u bytes\n", (unsigned)bytes);
    return 0;
  }
  memcpy(copy, frame, bytes);
  Convert(copy, frame, w, h, bits == 32, toTiled);
  bkHeapFree(copy);
  DCFlushRange(frame, (u32)bytes);
  return 1;
}

}  // namespace

int bFormatLinearDataIntoTexture(_TBTexture* texture, void* srcImageData, void*) {
  return Format(texture, srcImageData, true);
}

int bFormatTextureIntoLinearData(_TBTexture* texture, void* dstImageData, void*) {
  return Format(texture, dstImageData, false);
}
