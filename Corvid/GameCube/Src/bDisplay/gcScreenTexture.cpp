// Screen textures, the console part: the screen copied into a render target and bound, and the
// screen-to-texture grab, which copies four screen lines at a time through a small buffer and
// scales them into a texture.
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/screenTexture.h"
#include "bKernel/debug.h"
#include "sdk/gx.h"
#include "sdk/os.h"

TBScreenToTexture bScreenToTexture;

namespace {

// Four screen lines of up to 1024 32-bit texels.
alignas(32) u8 scrTileBuf[16 * 1024];
// Where the strip is made linear when the locked cache is off.
alignas(32) u8 scrLinearBuf[16 * 1024];

void RestoreCopyFilter() {
  GXSetCopyFilter(bDisplayInfo.rmode.aa, bDisplayInfo.rmode.sample_pattern, GX_TRUE, bDisplayInfo.rmode.vfilter);
}

GXTexFmt CopyFormat(int format) {
  switch (format) {
    case BTEXTUREFORMAT_TILE_8888ARGB: return GX_TF_RGBA8;
    case BTEXTUREFORMAT_TILE_5A3ARGB: return GX_TF_RGB5A3;
    case BTEXTUREFORMAT_TILE_I4: return GX_CTF_R4;
    case BTEXTUREFORMAT_TILE_I8: return GX_CTF_R8;
    case BTEXTUREFORMAT_TILE_A8: return GX_CTF_A8;
    default: return GX_TF_RGB565;
  }
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int bdBeginScreenAsTexture(unsigned int flags, _TBScreenAsTextureInfo* info) {
  if (!info) return 0;
  info->flags = (int)flags;
  int xRes = 0, yRes = 0, bpp = 0;
  bdGetDisplayInfo(&xRes, &yRes, &bpp, nullptr);
  const int w = (flags & BDSCREENASTEXTURE_OWNSIZE) ? info->width : xRes;
  const int h = (flags & BDSCREENASTEXTURE_OWNSIZE) ? info->height : yRes;
  const int depth = (flags & BDSCREENASTEXTURE_16BIT) ? 16 : (flags & BDSCREENASTEXTURE_32BIT) ? 32 : bpp;
  _TBRenderTarget* target = bdCreateRenderTarget(w, h, depth, 0, 1);
  info->target = target;
  if (!target) return 0;
  info->texWidth = target->width;
  info->texHeight = target->height;
  info->width = w;
  info->height = h;
  return 1;
}

int bCopyScreenIntoBuffer(int, _TBScreenAsTextureInfo* info) {
  _TBRenderTarget* target = info->target;
  int xRes = 0, yRes = 0;
  bdGetDisplayInfo(&xRes, &yRes, nullptr, nullptr);
  GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
  GXSetTexCopySrc(0, 0, (u16)xRes, (u16)yRes);
  GXSetTexCopyDst((u16)target->width, (u16)target->height, CopyFormat(target->dummyTexture.format), GX_FALSE);
  GXCopyTex(target->texData, GX_FALSE);
  GXPixModeSync();
  RestoreCopyFilter();
  return 1;
}

int bMakeScreenTextureActive(int stage, _TBScreenAsTextureInfo* info) {
  bdSetRenderTargetAsTexture(info->target, stage);
  const float s = info->texWidth > 0 ? (float)info->width / (float)info->texWidth : 1.0f;
  const float t = info->texHeight > 0 ? (float)info->height / (float)info->texHeight : 1.0f;
  info->sScale = s < 1.0f ? s : 1.0f;
  info->tScale = t < 1.0f ? t : 1.0f;
  return 1;
}

int bdSetScreenAsTexture(int stage, _TBScreenAsTextureInfo* info) {
  if (!info || !info->target) return 0;
  return bCopyScreenIntoBuffer(stage, info) && bMakeScreenTextureActive(stage, info);
}

void bdEndScreenAsTexture(_TBScreenAsTextureInfo* info) {
  if (!info) return;
  if (info->target) bdDeleteRenderTarget(info->target);
  info->target = nullptr;
}

void bProcessScreenToTexture() {
  TBScreenToTexture& req = bScreenToTexture;
  if (req.status != EBSCREENTOTEXTURESTATE_PROCESSING) return;
  if (req.passn > 0) {
    --req.passn;
    return;
  }
  _TBTexture* texture = req.texture;
  int xDim = 0, yDim = 0;
  EBTextureFormat format = BTEXTUREFORMAT_INVALID;
  u8* frame = texture ? (u8*)bdLockTexture(texture, 0, &xDim, &yDim, nullptr, &format, nullptr) : nullptr;
  const int bits = texture ? bTextureFormatBits(format) : 0;
  int xRes = 0, yRes = 0;
  bdGetDisplayInfo(&xRes, &yRes, nullptr, nullptr);
  // The frame is written row-major at the format's own texel size, then tiled in place: only the
  // 16- and 32-bit tiled formats with whole tiles hold that, and a strip must fit the buffer.
  if (!frame || (bits != 16 && bits != 32) || format == BTEXTUREFORMAT_TILE_S3TC || (xDim & 3) || (yDim & 3) ||
      xRes <= 0 || yRes <= 0 || (xRes & 3) || (size_t)xRes * 4 * 4 > sizeof scrTileBuf) {
    if (frame || texture) bkPrintf("bProcessScreenToTexture: texture cannot take the screen\n");
    req.status = EBSCREENTOTEXTURESTATE_FAILED;
    return;
  }
  const bool is32 = format == BTEXTUREFORMAT_TILE_8888ARGB;
  GXDrawDone();
  GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
  const float xScale = (float)req.screenWidth / (float)xDim, yScale = (float)req.screenHeight / (float)yDim;
  const GXTexFmt copyFormat = is32 ? GX_TF_RGBA8 : GX_TF_RGB5A3;

  // scrTileBuf as one frame of the texture's format, the display's width by 4 lines.
  _TBTexture strip;
  memset(&strip, 0, sizeof strip);
  strip.xDim = xRes;
  strip.yDim = 4;
  strip.format = is32 ? BTEXTUREFORMAT_TILE_8888ARGB : BTEXTUREFORMAT_TILE_5A3ARGB;
  strip.mipLevels = 1;
  strip.noofFrames = 1;
  strip.totalArea = xRes * 4;
  strip.frames = scrTileBuf;
  u8* linear = bLockedCache ? (u8*)bLockedCache : scrLinearBuf;
  const size_t texel = is32 ? 4 : 2;

  int stripTop = -1;
  for (int y = 0; y < yDim; ++y) {
    const int sy = Clamp((int)((float)y * yScale + (float)req.screenYp), 0, yRes - 1);
    if ((sy & ~3) != stripTop) {
      stripTop = sy & ~3;
      DCInvalidateRange(scrTileBuf, sizeof scrTileBuf);
      GXSetTexCopySrc(0, (u16)stripTop, (u16)xRes, 4);
      GXSetTexCopyDst((u16)xRes, 4, copyFormat, GX_FALSE);
      GXCopyTex(scrTileBuf, GX_FALSE);
      GXPixModeSync();
      GXFlush();
      bFormatTextureIntoLinearData(&strip, linear, nullptr);
    }
    for (int x = 0; x < xDim; ++x) {
      const int sx = Clamp((int)((float)x * xScale + (float)req.screenXp), 0, xRes - 1);
      const u8* from = linear + ((size_t)(sy & 3) * xRes + sx) * texel;
      u8* to = frame + ((size_t)y * xDim + x) * texel;
      if (is32) {
        to[0] = 255;
        to[1] = from[1];
        to[2] = from[2];
        to[3] = from[3];
      } else {
        u16 v = (u16)((from[0] << 8) | from[1]);
        if (!(v & 0x8000)) v |= 0x7000;
        to[0] = (u8)(v >> 8);
        to[1] = (u8)v;
      }
    }
  }
  RestoreCopyFilter();
  // The lock handed out frame 0: tile that frame, whichever frame is current.
  const u8 current = texture->curFrameNumber;
  texture->curFrameNumber = 0;
  bFormatLinearDataIntoTexture(texture, nullptr, nullptr);
  texture->curFrameNumber = current;
  bdUnlockTexture(texture, 0, 1);
  req.status = EBSCREENTOTEXTURESTATE_SUCCESS;
}
