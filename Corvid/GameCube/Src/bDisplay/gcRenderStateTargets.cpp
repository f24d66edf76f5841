// Render targets: off-screen images that the scene is drawn into through the embedded frame buffer
// and then copied out ("resolved") so that they can be bound as textures.
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "sdk/os.h"

// Keeps a ring of render targets headed by bRenderTargetList, whose own record stands for the
// screen. Drawing goes to the embedded frame buffer whichever target is set, so a target's images
// are filled only when bSetRenderTarget switches away from it and Resolve copies the buffer out. A
// target is created, set, drawn into, switched away from and then bound as a texture through its
// embedded dummyTexture. The head must link to itself before the first creation, because insertion
// follows its prev pointer.
_TBRenderTarget bRenderTargetList;
_TBRenderTarget* bCurrentRenderTarget = nullptr;

namespace {

struct ColourFormat {
  EBTextureFormat texture;
  // Used only to compute the image's byte size; the copy format below is what the hardware is told
  // to write. They differ for the 4- and 8-bit targets, where the copy picks one channel.
  GXTexFmt size;
  GXTexFmt copy;
};

/// The colour format of a target, or false for a refused combination.
bool ChooseColourFormat(int rgbBits, unsigned int flags, ColourFormat* out) {
  // Intensity is refused only at 32 bits and alpha only at 4. At 8 bits intensity wins over alpha,
  // and other depths ignore intensity, so 16 bits with alpha gives 5A3 and without it 565.
  const bool intensity = (flags & BDRENDERTARGET_INTENSITY) != 0;
  const bool alpha = (flags & BDRENDERTARGET_ALPHA) != 0;
  switch (rgbBits) {
    case 32:
      if (intensity) return false;
      *out = {BTEXTUREFORMAT_TILE_8888ARGB, GX_TF_RGBA8, GX_TF_RGBA8};
      return true;
    case 4:
      if (alpha) return false;
      *out = {BTEXTUREFORMAT_TILE_I4, GX_TF_I4, (GXTexFmt)GX_CTF_R4};
      return true;
    case 8:
      if (intensity)
        *out = {BTEXTUREFORMAT_TILE_I8, GX_TF_I8, (GXTexFmt)GX_CTF_R8};
      else
        *out = {BTEXTUREFORMAT_TILE_A8, GX_TF_I8, (GXTexFmt)GX_CTF_A8};
      return true;
    default:
      if (alpha)
        *out = {BTEXTUREFORMAT_TILE_5A3ARGB, GX_TF_RGB5A3, GX_TF_RGB5A3};
      else
        *out = {BTEXTUREFORMAT_TILE_565RGB, GX_TF_RGB565, GX_TF_RGB565};
      return true;
  }
}

// Must agree with the depths bdCreateRenderTarget records, as the z image was sized for the same
// format there.
GXTexFmt ZFormatOf(int zDepth) {
  if (zDepth == 8) return GX_TF_Z8;
  if (zDepth == 24) return GX_TF_Z24X8;
  return GX_TF_Z16;
}

// Also used for half-built targets: the record is zeroed at creation, so an image not yet
// allocated is null and skipped. It does not unlink the target.
void FreeTarget(_TBRenderTarget* target) {
  if (target->texData) bkHeapFree(target->texData);
  if (target->zData) bkHeapFree(target->zData);
  bkHeapFree(target);
}

/// Copies the embedded frame buffer into the current off-screen target's images.
void Resolve(_TBRenderTarget* t, unsigned int switchFlags) {
  // Marks the target as used in this flip, which makes bdDeleteRenderTarget wait for the hardware
  // before freeing it.
  t->dummyTexture.lastFlipUsed = bFlipCount;
  if (t->flags & BDRENDERTARGET_NOCOPYFILTER) GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
  GXSetTexCopySrc(0, 0, (u16)t->width, (u16)t->height);
  // Depth is copied first and without clearing, because the colour copy after it may clear the
  // buffer, depth included.
  if (t->zData && (t->zDepth == 8 || t->zDepth == 16 || t->zDepth == 24)) {
    GXSetTexCopyDst((u16)t->width, (u16)t->height, ZFormatOf(t->zDepth), GX_FALSE);
    GXCopyTex(t->zData, GX_FALSE);
  }
  GXSetTexCopyDst((u16)t->width, (u16)t->height, t->copyFormat, GX_FALSE);
  GXCopyTex(t->texData, (switchFlags & BDSETRENDERTARGET_NOCLEAROLD) ? GX_FALSE : GX_TRUE);
  GXPixModeSync();
  if (t->zData && t->zDepth == 16) {
    // The CPU readers of a 16-bit z image take it in the other byte order.
    GXFlush();
    u8* z = (u8*)t->zData;
    const int values = t->width * t->height;
    for (int i = 0; i < values; ++i) {
      const u8 b = z[2 * i];
      z[2 * i] = z[2 * i + 1];
      z[2 * i + 1] = b;
    }
    // Writes the swapped bytes from the data cache back to main memory, where the graphics
    // processor reads them.
    DCStoreRange(t->zData, (u32)values * 2u);
  }
  // The copy filter is global state, so the display mode's own filter is put back for later
  // copies.
  if (t->flags & BDRENDERTARGET_NOCOPYFILTER) {
    const GXRenderModeObj& m = bDisplayInfo.rmode;
    GXSetCopyFilter(m.aa, m.sample_pattern, GX_TRUE, m.vfilter);
  }
}

}  // namespace

_TBRenderTarget* bdCreateRenderTarget(int width, int height, int rgbBits, int zBits, unsigned int flags) {
  if (width <= 0 || height <= 0) {
    bkPrintf("bdCreateRenderTarget: size %d x %d refused\n", width, height);
    return nullptr;
  }
  if (width > bDisplayInfo.xRes) width = bDisplayInfo.xRes;
  if (height > bDisplayInfo.yRes) height = bDisplayInfo.yRes;
  // Without this flag the caller's depths are ignored and the display's are taken.
  if (!(flags & BDRENDERTARGET_USEDEPTHS)) {
    rgbBits = bDisplayInfo.bpp;
    zBits = bDisplayInfo.zDepth;
  }
  ColourFormat colour;
  if (!ChooseColourFormat(rgbBits, flags, &colour)) {
    bkPrintf("bdCreateRenderTarget: %d-bit colour with flags 0x%x refused\n", rgbBits, flags);
    return nullptr;
  }
  _TBRenderTarget* t = (_TBRenderTarget*)bkHeapAlloc(sizeof(_TBRenderTarget), "File", 0, 0x2003);
  if (!t) {
    bkPrintf("bdCreateRenderTarget: out of memory for the target record\n");
    return nullptr;
  }
  memset((void*)t, 0, sizeof *t);
  // A depth of zero means no z image. Otherwise 8 stays 8, 24 and 32 are both recorded as 24, and
  // anything else becomes 16.
  if (zBits) {
    GXTexFmt zFormat = GX_TF_Z16;
    int recorded = 16;
    if (zBits == 8) {
      zFormat = GX_TF_Z8;
      recorded = 8;
    } else if (zBits == 24 || zBits == 32) {
      zFormat = GX_TF_Z24X8;
      recorded = 24;
    }
    zBits = recorded;
    t->zData = bkHeapAlloc(GXGetTexBufferSize((u16)width, (u16)height, zFormat, GX_FALSE, 0), "File", 0, 0x2003);
    if (!t->zData) {
      bkPrintf("bdCreateRenderTarget: out of memory for a %d x %d z image\n", width, height);
      FreeTarget(t);
      return nullptr;
    }
  }
  const u32 bytes = GXGetTexBufferSize((u16)width, (u16)height, colour.size, GX_FALSE, 0);
  t->texData = bkHeapAlloc(bytes, "File", 0, 0x2003);
  if (!t->texData) {
    bkPrintf("bdCreateRenderTarget: out of memory for a %d x %d image\n", width, height);
    FreeTarget(t);
    return nullptr;
  }
  t->textureBytes = (int)bytes;
  t->copyFormat = colour.copy;

  _TBTexture& tex = t->dummyTexture;
  tex.xDim = width;
  tex.yDim = height;
  tex.format = colour.texture;
  tex.flags = 0x20;
  tex.mipLevels = 1;
  tex.noofFrames = 1;
  tex.totalArea = width * height;
  // One flip back, so that a target never resolved does not count as used in this flip.
  tex.lastFlipUsed = bFlipCount - 1;
  tex.palette = nullptr;
  tex.frames = (u8*)t->texData;

  t->width = width;
  t->height = height;
  t->rgbDepth = rgbBits;
  t->zDepth = zBits;
  t->flags = flags;
  t->vpX = t->vpY = 0;
  t->vpWidth = width;
  t->vpHeight = height;
  t->clipXPos = t->clipYPos = 0;
  t->clipWidth = width;
  t->clipHeight = height;

  // Inserts at the tail, just before the head, so the ring runs in order of creation.
  t->next = &bRenderTargetList;
  t->prev = bRenderTargetList.prev;
  bRenderTargetList.prev->next = t;
  bRenderTargetList.prev = t;
  return t;
}

void bdDeleteRenderTarget(_TBRenderTarget* target) {
  // Null deletes every target: each call unlinks the first one, until the head points to itself
  // again.
  if (!target) {
    while (bRenderTargetList.next && bRenderTargetList.next != &bRenderTargetList)
      bdDeleteRenderTarget(bRenderTargetList.next);
    return;
  }
  if (target == &bRenderTargetList) return;
  if (target->dummyTexture.lastFlipUsed == bFlipCount) bBlockUntilIdle();
  // Switching away resolves into the target's images, so this has to come before they are freed.
  if (bCurrentRenderTarget == target) bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0);
  // Unbinds the embedded texture from each stage, which would otherwise keep a pointer into freed
  // memory.
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage)
    if (bRenderState.currentTexture[stage] == &target->dummyTexture) bdSetTexture(stage, nullptr);
  target->prev->next = target->next;
  target->next->prev = target->prev;
  FreeTarget(target);
}

int bSetRenderTarget(_TBRenderTarget* target, int r, int g, int b, int a, float depth, unsigned int flags) {
  // The list head and null both mean the screen; bCurrentRenderTarget holds null for it, while
  // bDisplayInfo.curRenderTarget points to the head.
  if (target == &bRenderTargetList) target = nullptr;
  // The flags act on both sides of the switch: NOCLEAROLD on the outgoing target here, the clear
  // flags on the new one below. Setting the same target again also resolves it.
  if (bCurrentRenderTarget) Resolve(bCurrentRenderTarget, flags);
  bCurrentRenderTarget = target;
  _TBRenderTarget* current = target ? target : &bRenderTargetList;
  bDisplayInfo.curRenderTarget = current;
  // Read before the viewport call, so the clip rectangle set afterwards is the one the record held
  // on entry.
  const int cx = current->clipXPos, cy = current->clipYPos, cw = current->clipWidth, ch = current->clipHeight;
  bdSetViewport(current->vpX, current->vpY, current->vpWidth, current->vpHeight);
  bdSetClipRectangle(cx, cy, cw, ch);
  unsigned int mask = 0;
  if (flags & BDSETRENDERTARGET_CLEARRGB) mask |= BDCLEARFLAG_COLOUR;
  if (flags & BDSETRENDERTARGET_CLEARZ) mask |= BDCLEARFLAG_Z;
  if (mask) bdClear(r, g, b, a, depth, 0, mask);
  return 1;
}

int bdSetRenderTarget(_TBRenderTarget* target, int r, int g, int b, int a, float depth, unsigned int flags) {
  return bSetRenderTarget(target, r, g, b, a, depth, flags);
}

void bdSetRenderTargetAsTexture(_TBRenderTarget* target, int stage) {
  if (!target || target == &bRenderTargetList) {
    bdSetTexture(stage, nullptr);
    return;
  }
  // In anti-aliased modes the EFB holds half the lines, so the image is bound at half its height.
  const int aa = bDisplayInfo.rmode.aa;
  const s32 height = target->dummyTexture.yDim;
  if (aa) target->dummyTexture.yDim = height / 2;
  bdSetTexture(stage, &target->dummyTexture);
  // The halved height is for the bind only: a 448-line target is bound as 224 lines, then its
  // record says 448 again.
  target->dummyTexture.yDim = height;
}
