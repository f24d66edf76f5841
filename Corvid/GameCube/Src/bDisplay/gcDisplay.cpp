// The display's console back-end: the video interface and graphics processor brought up with the
// kernel, the render-mode choice, the external frame buffers, the platform flip, clears, the screen
// offset, draw syncs and the graphics processor's hang check.
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/displayEffect.h"
#include "bDisplay/font.h"
#include "bDisplay/renderStats.h"
#include "bDisplay/screenTexture.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "sdk/os.h"
#include "sdk/vi.h"

namespace {

// Holds the hardware's life from start-up to shutdown around one shared record, bDisplayInfo.
// bInitDisplay must run first, since it clears that record and gives the graphics processor its
// FIFO; bdOpenDisplay then picks a mode with bChooseDisplay, allocates its buffers in
// bStartDisplay and shows the first one. From then on bFlip ends each frame: it waits for the
// graphics processor, copies the finished image to the current external buffer, queues that buffer
// for display and swaps. Several methods write hardware state directly and then reapply the cached
// values in bRenderState, so the two agree again afterwards.
const u32 kFifoSize = 0x40000;
// bHangCheck waits for this token, so a draw sync with the same value issued earlier in the frame
// would end its wait too soon. Ordinary IDs start at 1 in bResetDrawSyncs.
const u16 kFlipDrawSync = 0xFFFF;

// Runs on each vertical retrace once bdOpenDisplay has installed it. bVsyncCount just keeps
// running here, while bFrameCount is zeroed by bHangCheck to time a single wait.
void vsyncCallback(u32) {
  bVsyncCount = bVsyncCount + 1;
  ++bFrameCount;
}

/// The engine's 0..127 alpha doubled for the hardware; above 127 gives 255.
u8 HardwareAlpha(int alpha) {
  if (alpha > 127) return 255;
  // Without this test a negative alpha would wrap in the cast: -1 would become 254, almost opaque.
  // In range, 64 gives 128 and 127 gives 254, so 255 is reached only from 128 up.
  if (alpha < 0) return 0;
  return (u8)(alpha * 2);
}

// frameCurrentBuffer is an alias of one of the two buffers, so it is cleared but not freed.
// Clearing all three pointers lets this run again, or after a failed start, without a double free.
void FreeFrameBuffers() {
  if (bDisplayInfo.frameBuffer1) bkHeapFree(bDisplayInfo.frameBuffer1);
  if (bDisplayInfo.frameBuffer2) bkHeapFree(bDisplayInfo.frameBuffer2);
  bDisplayInfo.frameBuffer1 = bDisplayInfo.frameBuffer2 = bDisplayInfo.frameCurrentBuffer = nullptr;
}

/// The TV format from the flags, or from the video interface when none of NTSC, PAL and MPAL is set.
u32 TvFormatOf(u32 flags) {
  // The first match wins, so NTSC takes precedence if several format flags are set, the same order
  // bChooseDisplay uses.
  if (flags & BDDISPLAYFLAG_NTSC) return VI_NTSC;
  if (flags & BDDISPLAYFLAG_PAL) return VI_PAL;
  if (flags & BDDISPLAYFLAG_MPAL) return VI_MPAL;
  return VIGetTvFormat();
}

}  // namespace

// --- Module life ---------------------------------------------------------------------------------------------

int bInitDisplay() {
  VIInit();
  // Clears the open flag, the buffer pointers and the started mark together, so this must come
  // before anything below stores into the record.
  memset(&bDisplayInfo, 0, sizeof bDisplayInfo);
  bViewportInit();

  bDisplayInfo.fifoQueue = bkHeapAlloc(kFifoSize, "File", 0, 0x2003);
  if (!bDisplayInfo.fifoQueue) {
    bkPrintf("bInitDisplay: Unable to allocate the graphics FIFO\n");
    return 0;
  }
  // The processor's cache may still hold lines for this memory from its previous use; written back
  // later, they would overwrite commands in the FIFO.
  DCInvalidateRange(bDisplayInfo.fifoQueue, kFifoSize);
  bDisplayInfo.fifo = GXInit(bDisplayInfo.fifoQueue, kFifoSize);

  bFlipCount = 0;
  bViewInfo.xFov = 1.2217305f;
  bViewInfo.yFov = 0.91629785f;
  bdSetAspectRatio(4, 3);
  bViewInfo.viewZoom = 1.0f;
  bViewInfo.xZoomCentre = 0.5f;
  bViewInfo.yZoomCentre = 0.5f;

  // The list head itself stands for the main frame buffer; bFlip compares against it to tell
  // whether a texture target is still selected.
  bDisplayInfo.curRenderTarget = &bRenderTargetList;
  bCurrentRenderTarget = nullptr;
  // The three lists are circular, and an empty one has its head pointing to itself. The loops in
  // bShutdownDisplay stop on that condition.
  bRenderTargetList.next = bRenderTargetList.prev = &bRenderTargetList;
  bVertexBufferList.next = bVertexBufferList.prev = &bVertexBufferList;
  bIndexBufferList.next = bIndexBufferList.prev = &bIndexBufferList;

  bdSetViewIdentity();
  bdSetViewClipPlanes(10.0f, 10000.0f);
  bInitCommonDisplay();
  if (!bTextureInit()) {
    bkHeapFree(bDisplayInfo.fifoQueue);
    bDisplayInfo.fifoQueue = nullptr;
    return 0;
  }
  bResetDrawSyncs();
  // bLockedCache stays null when the locked cache is not wanted, and the skinning code takes that
  // as the sign to read its records straight from main memory.
  if (bEnableLockedCache) {
    LCEnable();
    bLockedCache = LCGetBase();
  }
  bInitDisplayEffects();
  bProgressiveModeAvailable = VIGetDTVStatus();
  bkPrintf("Digital AV Cable connected. Progressive display mode %s available\n",
           bProgressiveModeAvailable ? "" : "isn't");
  return 1;
}

void bShutdownDisplay() {
  bShutdownCommonDisplay();
  bShutdownGraphs();
  if (bLockedCache) {
    LCDisable();
    bLockedCache = nullptr;
  }
  bTextureShutdown();
  // Each pass destroys the first entry and relies on the destroy call unlinking it, otherwise the
  // loop would not end. The null test covers a list whose head was never set up.
  while (bVertexBufferList.next && bVertexBufferList.next != &bVertexBufferList)
    bdVertexBufferDestroy(bVertexBufferList.next);
  while (bIndexBufferList.next && bIndexBufferList.next != &bIndexBufferList)
    bdIndexBufferDestroy(bIndexBufferList.next);
  if (bDisplayInfo.fifoQueue) bkHeapFree(bDisplayInfo.fifoQueue);
  bDisplayInfo.fifoQueue = nullptr;
  bDisplayInfo.fifo = nullptr;
}

// --- Render mode ------------------------------------------------------------------------------------------------

void bChooseDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags) {
  (void)bpp;
  (void)zDepth;
  _TBDisplayInfo& d = bDisplayInfo;
  // Replaces the whole flag word, the open bit included. bdOpenDisplay refuses to run on an open
  // display and sets the bit again only once everything has succeeded.
  d.flags = flags;
  // The detected TV format goes into this copy first; d.flags receives a format bit only in the
  // branch that really selects the mode.
  u32 local = flags;
  if (!(local & (BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_PAL | BDDISPLAYFLAG_MPAL))) {
    switch (VIGetTvFormat()) {
      case VI_NTSC:
        local |= BDDISPLAYFLAG_NTSC;
        bkPrintf("bChooseDisplay: Auto selecting NTSC mode\n");
        break;
      case VI_PAL:
        local |= BDDISPLAYFLAG_PAL;
        bkPrintf("bChooseDisplay: Auto selecting PAL mode\n");
        break;
      case VI_MPAL:
        local |= BDDISPLAYFLAG_MPAL;
        bkPrintf("bChooseDisplay: Auto selecting MPAL mode\n");
        break;
      default: break;
    }
  }
  const int aa = (local & BDDISPLAYFLAG_ANTIALIAS) != 0;
  int limit = 480;
  int progressive = 0;
  // Dropped from both flag words, so the request falls through to an interlaced mode below and
  // later readers of d.flags don't see a progressive display.
  if ((local & BDDISPLAYFLAG_PROGRESSIVE) && !bProgressiveModeAvailable) {
    local &= ~BDDISPLAYFLAG_PROGRESSIVE;
    d.flags &= ~BDDISPLAYFLAG_PROGRESSIVE;
    bkPrintf("bChooseDisplay: Progressive display mode requested but Digital AV not connected\n");
  }
  // Tested before the TV formats, because a progressive request normally comes with a format bit
  // as well, given or detected. The height is forced to 480 whatever the caller asked.
  if (local & BDDISPLAYFLAG_PROGRESSIVE) {
    bkPrintf("bChooseDisplay: Progressive display mode set\n");
    d.rmode = GXNtsc480Prog;
    yRes = 480;
    limit = 480;
    progressive = 1;
  } else if (local & BDDISPLAYFLAG_NTSC) {
    d.rmode = aa ? GXNtsc480IntAa : GXNtsc480IntDf;
    d.flags |= BDDISPLAYFLAG_NTSC;
  } else if (local & BDDISPLAYFLAG_PAL) {
    d.rmode = aa ? GXPal524IntAa : GXPal528IntDf;
    d.flags |= BDDISPLAYFLAG_PAL;
    limit = 574;
  } else if (local & BDDISPLAYFLAG_MPAL) {
    d.rmode = aa ? GXMpal480IntAa : GXMpal480IntDf;
    d.flags |= BDDISPLAYFLAG_MPAL;
  } else if (local & BDDISPLAYFLAG_EURGB60) {
    d.rmode = aa ? GXEurgb60Hz480IntAa : GXEurgb60Hz480IntDf;
    d.flags |= BDDISPLAYFLAG_EURGB60;
  } else {
    bkPrintf("bChooseDisplay: NTSC & PAL flags both unset, defaulting to NTSC\n");
    d.rmode = aa ? GXNtsc480IntAa : GXNtsc480IntDf;
    d.flags |= BDDISPLAYFLAG_NTSC;
  }
  // The console's OSSetEuRgb60Mode tells the system menu which 60 Hz mode is in use; the stand-in has
  // no system menu, so SETEURGB60 has nothing to tell.
  if (yRes > limit) {
    bkPrintf("bChooseDisplay: Unsupported Y-res (%d), defaulting to max: %d\n", yRes, limit);
    yRes = limit;
  }
  // The limit is the 640 of viWidth below, not the 720 named in the message. A narrower request is
  // accepted and stretched by the video interface to the same width on screen.
  if (xRes > 640) {
    bkPrintf("bChooseDisplay: Unsupported X-res (%d), defaulting to max: %d [hardware max = %d]\n", xRes, 640, 720);
    xRes = 640;
  }
  GXRenderModeObj& m = d.rmode;
  // Progressive mode keeps the preset's heights. Otherwise, with antialiasing and yRes 480, the
  // embedded buffer gets 480 / 2 + 2 = 242 lines, while the external one gets 480 in double-field
  // mode and 240 in the others; bStartDisplay makes up the difference with the vertical copy
  // scale.
  if (!progressive) {
    m.efbHeight = (u16)(aa ? yRes / 2 + 2 : yRes);
    m.xfbHeight = (u16)(m.xFBmode == VI_XFBMODE_DF ? yRes : yRes / 2);
  }
  m.viXOrigin = 40;
  m.viYOrigin = (u16)((limit - yRes) / 2);
  m.viWidth = 640;
  m.fbWidth = (u16)xRes;
  m.viHeight = (u16)yRes;
  // The depths follow from the chosen mode alone, which is why the caller's bpp and zDepth are
  // ignored.
  d.bpp = d.zDepth = m.aa ? 16 : 24;
  d.xRes = xRes;
  d.yRes = yRes;
}

// Applies a mode filled in by bChooseDisplay and allocates the external buffers for it. Returns 0
// with no buffer left allocated if memory runs out; only on success is the display marked as
// started, which bFlip requires.
int bStartDisplay(GXRenderModeObj* mode) {
  _TBDisplayInfo& d = bDisplayInfo;
  bkPrintf("bStartDisplay: Setting (%dx%d) %d bpp %d Z\n", d.xRes, d.yRes, d.bpp, d.zDepth);
  VIConfigure(mode);
  // VIConfigure takes effect only at a retrace after this flush, hence the waits before going on.
  VIFlush();
  VIWaitForRetrace();
  VIWaitForRetrace();

  GXSetScissor(0, 0, mode->fbWidth, mode->efbHeight);
  GXSetDispCopySrc(0, 0, mode->fbWidth, mode->efbHeight);
  // The call returns the number of lines the scaled copy really produces. The copy destination and
  // the allocation use that count rather than xfbHeight, so the copy can't run past the buffer.
  const u32 lines = GXSetDispCopyYScale((f32)mode->xfbHeight / (f32)mode->efbHeight);
  GXSetDispCopyDst(mode->fbWidth, (u16)lines);
  GXSetCopyFilter(mode->aa, mode->sample_pattern, GX_TRUE, mode->vfilter);

  // The width is rounded up to a multiple of 16 pixels, at two bytes a pixel: 640 x 480 takes
  // 614400 bytes, and a width of 600 is stored as 608.
  const u32 size = ((mode->fbWidth + 15u) & ~15u) * lines * 2u;
  d.frameBuffer1 = bkHeapAlloc(size, "File", 0, 0x2003);
  d.frameBuffer2 = nullptr;
  if (d.frameBuffer1 && (d.flags & BDDISPLAYFLAG_DOUBLEBUFFER)) {
    d.frameBuffer2 = bkHeapAlloc(size, "File", 0, 0x2003);
    // Double buffering is all or nothing: if the second buffer fails, the first is given back and
    // the test below reports the failure, rather than running on with one.
    if (!d.frameBuffer2) {
      bkHeapFree(d.frameBuffer1);
      d.frameBuffer1 = nullptr;
    }
  }
  if (!d.frameBuffer1) {
    FreeFrameBuffers();
    return 0;
  }
  d.frameCurrentBuffer = d.frameBuffer2 ? d.frameBuffer2 : d.frameBuffer1;
  // The graphics processor writes these buffers in main memory, so stale cache lines must not be
  // written back over the image.
  DCInvalidateRange(d.frameBuffer1, size);
  if (d.frameBuffer2) DCInvalidateRange(d.frameBuffer2, size);

  // Only the RGBA6 format stores alpha. Effects that work in destination alpha, such as the counts
  // of the stencil shadows, therefore depend on a mode without antialiasing.
  if (mode->aa) {
    bkPrintf("Anti alias mode used .... no alpha in EFB: RGB565\n");
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    d.zDepth = 16;
    d.pixelFormat = BDPIXFORMAT_565;
  } else {
    bkPrintf("Non anti alias mode used alpha present in EFB: RGBA6\n");
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    d.zDepth = 24;
    d.pixelFormat = BDPIXFORMAT_RGBA6;
  }
  GXSetFieldMode(mode->field_rendering, mode->xfbHeight < mode->viHeight ? GX_TRUE : GX_FALSE);
  GXSetViewport(0, 0, mode->fbWidth, mode->xfbHeight, 0, 1);
  GXSetDispCopyGamma(GX_GM_1_0);
  bkPrintf("bStartDisplay: Set (%dx%d) %d bpp %d Z\n", mode->fbWidth, mode->xfbHeight, d.bpp, d.zDepth);

  GXSetNumTevStages(1);
  GXSetNumTexGens(1);
  // Depth is compared after texturing, so a pixel rejected by the alpha test doesn't leave its
  // depth behind.
  GXSetZCompLoc(GX_FALSE);
  bSetupVtxAttrFmts();
  bInitShaderSelector();
  // The console's OSSetProgressiveMode records the scan mode for the next boot; the stand-in keeps
  // nothing across runs, so the PROGRESSIVE bit is only kept in the flags.
  d.inScene = 0;
  d.started = 1;
  return 1;
}

// Returns whether the display was started, so a second call gives 0. Once the mark is clear, bFlip
// returns before it touches any buffer.
int bStopDisplay() {
  const int was = bDisplayInfo.started;
  bDisplayInfo.started = 0;
  return was ? 1 : 0;
}

void bSetupVtxAttrFmts() {
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  // Signed-byte normals have a fixed scale of six fraction bits, so 64 stands for 1.0. NormalByte
  // in the processor skinning writes that scale, and the two must change together.
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
  // Four fraction bits: a stored 16 is 1.0, giving steps of 1/16 and a range of about -2048 to
  // 2048. The texture coordinates of this format have no fraction bits and are whole numbers.
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
}

// --- Opening and closing -------------------------------------------------------------------------------------

int bdOpenDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags) {
  _TBDisplayInfo& d = bDisplayInfo;
  if (d.flags & BDDISPLAYFLAG_OPEN) {
    bkPrintf("bbOpenDisplay: Display is already open\n");
    return 0;
  }
  bViewInfo.dirtyMatrix = 1;
  bChooseDisplay(xRes, yRes, bpp, zDepth, flags);
  if (!bStartDisplay(&d.rmode)) {
    bkPrintf("bdOpenDisplay: Unable to allocate the frame buffers\n");
    d.flags &= ~BDDISPLAYFLAG_OPEN;
    return 0;
  }
  // The first buffer is on screen while frames are copied to the second. With a single buffer both
  // roles fall to the same memory.
  VISetNextFrameBuffer(d.frameBuffer1);
  d.frameCurrentBuffer = d.frameBuffer2 ? d.frameBuffer2 : d.frameBuffer1;
  // bHangCheck depends on this callback: without it bFrameCount would stand still and a hung
  // graphics processor would never be given up.
  VISetPostRetraceCallback(vsyncCallback);
  VIFlush();
  VIWaitForRetrace();
  VIWaitForRetrace();
  bInitFont();

  // The 2D code puts its origin at the screen's centre and subtracts these halves from pixel
  // positions.
  d.xResHalf = d.xRes / 2;
  d.yResHalf = d.yRes / 2;
  d.xAspect = 0.5f;
  // Scales by the shape of the picture: 640 x 480 gives 0.5 x 480 / 640 = 0.375.
  d.yAspect = 0.5f * (float)d.yRes / (float)d.xRes;

  bdSetViewport(0, 0, d.xRes, d.yRes);
  bdSetViewClipPlanes(10.0f, 10000.0f);
  bdSetFOV(1.2217305f, 0.91629785f);

  bSetDefaultRenderStates();
  bCalcOrthoProjectionMatrix();
  bCalcPerspProjectionMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetViewClipPlanes(10.0f, 10000.0f);
  bdSetFogRange(8000.0f, 10000.0f);
  bdSetFogColour(0, 0, 0);
  bdSetIdentityObjectMatrix();

  d.firstFrame = 1;
  d.flags |= BDDISPLAYFLAG_OPEN;
  // No vertex format has the value -1, so nothing remembered from an earlier opening can match the
  // one set next.
  bLastVtxFormat = -1;
  bSetupVtxDesc(BVERTTYPE_SINGLE, 0);
  return 1;
}

int bdCloseDisplay() {
  _TBDisplayInfo& d = bDisplayInfo;
  if (!(d.flags & BDDISPLAYFLAG_OPEN)) {
    bkPrintf("bdCloseDisplay: Display is not open\n");
    return 0;
  }
  // The screen goes black before the buffers are freed, so their memory isn't shown once it is
  // reused. bFlip lifts the black again on the first frame after reopening.
  VISetBlack(GX_TRUE);
  VIFlush();
  d.firstFrame = 1;
  VIWaitForRetrace();
  // Queued commands may still include a copy to an external buffer, so they must finish before the
  // buffers are freed.
  GXDrawDone();
  FreeFrameBuffers();
  VISetNextFrameBuffer(nullptr);
  bShutdownFont();
  const int stopped = bStopDisplay();
  d.flags &= ~BDDISPLAYFLAG_OPEN;
  return stopped;
}

int bGetDisplayFrequency() { return VIGetTvFormat() == VI_NTSC ? 60 : 50; }

// --- The platform flip ---------------------------------------------------------------------------------------

void bFlip(int red, int green, int blue, int alpha, int flags) {
  _TBDisplayInfo& d = bDisplayInfo;
  const GXColor clear = {(u8)red, (u8)green, (u8)blue, HardwareAlpha(alpha)};
  // Set even when the display isn't started. The copy below clears with the colour given to this
  // same flip, so it becomes the background of the next frame.
  GXSetCopyClear(clear, 0x00FFFFFF);
  if (!d.started) return;
  // The display copy reads the embedded frame buffer, so a render target left selected must be
  // closed first.
  if (d.curRenderTarget != &bRenderTargetList) bdSetRenderTarget(nullptr, 0, 0, 0, 127, 1.0f, 0);
  if (flags & 1) bkUpdate(0xFFFF);

  // Must be the last command of the frame: seeing this token means that everything drawn before it
  // has gone through.
  GXSetDrawSync(kFlipDrawSync);
  unsigned long long t0 = bkTimerRead();
  if (bRenderState.hangCheck)
    bHangCheck();
  else
    GXDrawDone();
  // Measures only the time spent waiting for the graphics processor here, not the whole frame's
  // drawing.
  bRenderDuration = bkTimerDelta(t0, bkTimerRead());

  bProcessScreenToTexture();

  t0 = bkTimerRead();
  if (!(d.flags & BDDISPLAYFLAG_NOVSYNC)) VIWaitForRetrace();
  bIdleDuration = bkTimerDelta(t0, bkTimerRead());

  const u32 clearMask = bRenderState.renderState[BDRENDERSTATE_CLEAR][0];
  // The clear that goes with the copy obeys the colour and depth write masks, so they are set from
  // the clear flags first. These calls bypass the cached render states, which are reapplied after
  // the copy.
  if (clearMask) {
    GXSetColorUpdate((clearMask & BDCLEARFLAG_COLOUR) ? GX_TRUE : GX_FALSE);
    if (clearMask & BDCLEARFLAG_Z)
      GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    else
      GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  }
  GXCopyDisp(d.frameCurrentBuffer, clearMask ? GX_TRUE : GX_FALSE);
  GXFlush();

  VISetNextFrameBuffer(d.frameCurrentBuffer);
  // The black set on closing is lifted only now that a finished image is queued, so the buffer's
  // former contents don't show.
  if (d.firstFrame) {
    VISetBlack(GX_FALSE);
    d.firstFrame = 0;
  }
  VIFlush();
  // Replaces the flip token with 1, so the next frame's hang check can't be satisfied by this
  // frame's token.
  bResetDrawSyncs();
  if (clearMask) {
    bSetRenderState(BDRENDERSTATE_FRAMEWRITE, bRenderState.renderState[BDRENDERSTATE_FRAMEWRITE][0],
                    bRenderState.renderState[BDRENDERSTATE_FRAMEWRITE][1]);
    bSetRenderState(BDRENDERSTATE_ZWRITE, bRenderState.renderState[BDRENDERSTATE_ZWRITE][0],
                    bRenderState.renderState[BDRENDERSTATE_ZWRITE][1]);
  }
  // The buffer just queued is about to be shown, so the next frame goes to the other. With one
  // buffer the pointer stays where it is.
  if (d.frameBuffer2)
    d.frameCurrentBuffer = d.frameCurrentBuffer == d.frameBuffer1 ? d.frameBuffer2 : d.frameBuffer1;
  bPerfMonFinish();
  bPerfMonPrepare();

  const GXRenderModeObj& m = d.rmode;
  // In field rendering the viewport is shifted slightly according to the field that comes next, so
  // the two fields sample different lines.
  if (m.field_rendering)
    GXSetViewportJitter(0, 0, m.fbWidth, m.efbHeight, 0, 1, VIGetNextField());
  else
    GXSetViewport(0, 0, m.fbWidth, m.efbHeight, 0, 1);
  GXInvalidateVtxCache();
  GXInvalidateTexAll();
  if (bRenderState.zTexture) bSetNoZTexture();
}

// --- Clears -------------------------------------------------------------------------------------------------------

void bClear(int r, int g, int b, int alpha, float z, int stencil, unsigned int flags, int x, int y, int w, int h) {
  (void)stencil;
  // Builds the frame-write mask one channel per bit: red, green and blue give 0xE, alpha alone
  // 0x10 and all four 0x1E. The stencil shadows use the same values.
  u32 mask = 0;
  if (flags & BDCLEARFLAG_RED) mask |= 0x2;
  if (flags & BDCLEARFLAG_GREEN) mask |= 0x4;
  if (flags & BDCLEARFLAG_BLUE) mask |= 0x8;
  if (flags & BDCLEARFLAG_ALPHA) mask |= 0x10;
  bdPushRenderState(BDRENDERSTATE_FRAMEWRITE, mask, 0);
  if (flags & BDCLEARFLAG_Z) {
    bdPushRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  } else {
    bdPushRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    // With depth writes off the given z has no use, and a fixed 0 keeps the quad's position
    // independent of it.
    z = 0.0f;
  }
  bdPushRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdPushRenderState(BDRENDERSTATE_WORLDMATRIX2D, 0, 0);
  // Remembered so that texture stage 0 can be bound again at the end; the quad must show its plain
  // vertex colour.
  _TBTexture* texture = bRenderState.currentTexture[0];
  bdSetTexture(0, nullptr);
  bSetAlphaBlendMode(BDBLENDMODE_NONE);

  // Pixel positions become centre-based ones: on a 640 x 480 screen a full clear at 0, 0 runs from
  // -320, -240 to 320, 240.
  const float x0 = (float)(x - bDisplayInfo.xResHalf), y0 = (float)(y - bDisplayInfo.yResHalf);
  const float x1 = x0 + (float)w, y1 = y0 + (float)h;
  // The corners go down the left edge and then down the right one, the order DrawScreenQuad in the
  // stencil shadows also uses for its quad list.
  const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
  _TBPrimVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i] = _TBPrimVertex();
    quad[i].x = xs[i];
    quad[i].y = ys[i];
    quad[i].z = z;
    quad[i].rgba[0] = (u8)r;
    quad[i].rgba[1] = (u8)g;
    quad[i].rgba[2] = (u8)b;
    quad[i].rgba[3] = (u8)alpha;
    quad[i].u = us[i];
    quad[i].v = vs[i];
  }
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  // Lets every pixel through, since an active alpha test could discard a clear to alpha 0. The
  // cached state isn't changed, so it is sent again after the draw.
  GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_OR, GX_ALWAYS, 0);
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, quad, 4, BVERTTYPE_SINGLE);

  bSetRenderState(BDRENDERSTATE_ALPHATEST, bRenderState.renderState[BDRENDERSTATE_ALPHATEST][0],
                  bRenderState.renderState[BDRENDERSTATE_ALPHATEST][1]);
  bdPopProjectionMode();
  bSetAlphaBlendMode(bRenderState.renderState[BDRENDERSTATE_ALPHABLENDMODE][0]);
  bdPopRenderState(BDRENDERSTATE_WORLDMATRIX2D);
  bdPopRenderState(BDRENDERSTATE_FRAMEWRITE);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  if (texture) bForceSetTexture(0, texture, bMainColourChannel);
}

// --- Adjustments --------------------------------------------------------------------------------------------------

void bdSetScreenOffset(int x, int y, int waitForCompletion) {
  // Works on the stored mode, so the offset lasts beyond this call. It is measured from the
  // centred position, not added to the previous one: with a width of 640 and x of 8 the origin is
  // 40 + 8 = 48, however often this is called. The sums must not be negative, as the origins are
  // unsigned.
  GXRenderModeObj& m = bDisplayInfo.rmode;
  const int lines = TvFormatOf(bDisplayInfo.flags) == VI_PAL ? 574 : 480;
  m.viXOrigin = (u16)((720 - m.viWidth) / 2 + x);
  m.viYOrigin = (u16)((lines - m.viHeight) / 2 + y);
  VIConfigure(&m);
  VIFlush();
  if (waitForCompletion) {
    VIWaitForRetrace();
    VIWaitForRetrace();
  }
}

void bSetZBuffer(_EBDZDepthFormat mode) {
  // The pixel format is set together with the depth format, so it has to repeat the choice
  // bStartDisplay made for the mode.
  GXSetPixelFmt(bDisplayInfo.rmode.aa ? GX_PF_RGB565_Z16 : GX_PF_RGBA6_Z24, (GXZFmt16)mode);
}

void bResetDrawSyncs() {
  // Token 1 is sent at once and 2 becomes the next ID to hand out, so IDs of an earlier frame
  // don't carry over.
  bDrawSyncID = 1;
  GXSetDrawSync(1);
  bDrawSyncID = 2;
}

// --- Hang check -----------------------------------------------------------------------------------------------------

void bHangCheck() {
  // Counting starts afresh, so the threshold is a number of retraces spent in this wait alone.
  // bFlip must have queued its token already.
  bFrameCount = 0;
  // The retrace callback advances bFrameCount, so a frame that misses its retraces is given up.
  while (GXReadDrawSync() != kFlipDrawSync) {
    if (bFrameCount >= bFrameMissThreshold) {
      OSReport("---------WARNING : ABORTING FRAME----------\n");
      bDiagnoseHang();
      bSetGPHangMetric(1);
      // Gives up the wait but not the flip: bFlip goes on to copy and show whatever has been
      // drawn.
      break;
    }
    OSYieldThread();
  }
}

void bDiagnoseHang() {
  // Takes the counters twice in a row; what matters is whether they moved in between, not their
  // values.
  u32 xfTop0, xfBot0, suRdy0, r0Rdy0, xfTop1, xfBot1, suRdy1, r0Rdy1;
  GXReadXfRasMetric(&xfTop0, &xfBot0, &suRdy0, &r0Rdy0);
  GXReadXfRasMetric(&xfTop1, &xfBot1, &suRdy1, &r0Rdy1);
  GXBool overhi, underlow, readIdle, cmdIdle, brkpt;
  GXGetGPStatus(&overhi, &underlow, &readIdle, &cmdIdle, &brkpt);
  const int xfBotSame = xfBot0 == xfBot1, xfTopSame = xfTop0 == xfTop1;
  const int r0Moved = r0Rdy0 != r0Rdy1, suMoved = suRdy0 != suRdy1;
  // The digits are read idle, command idle, two for counters that stood still and two for counters
  // that moved. For example, 001110 is reported as an illegal instruction and 111111 as not hung.
  // Each named case needs the fifth digit to be 1, so a 0 there ends in the unknown state.
  OSReport("GP status %d%d%d%d%d%d --> ", readIdle ? 1 : 0, cmdIdle ? 1 : 0, xfBotSame, xfTopSame, r0Moved, suMoved);
  if (!xfTopSame && r0Moved)
    OSReport("GP hang due to XF stall bug.\n");
  else if (!xfBotSame && xfTopSame && r0Moved)
    OSReport("GP hang due to unterminated primitive.\n");
  else if (!cmdIdle && xfBotSame && xfTopSame && r0Moved)
    OSReport("GP hang due to illegal instruction.\n");
  else if (readIdle && cmdIdle && xfBotSame && xfTopSame && r0Moved && suMoved)
    OSReport("GP appears to be not hung (waiting for input).\n");
  else
    OSReport("GP is in unknown state.\n");
}

void bSetGPHangMetric(int enable) {
  if (enable) GXSetGPMetric(GX_PERF0_NONE, GX_PERF1_NONE);
  // Raw commands in the FIFO, whose write widths are part of the format: 0x61 is followed by one
  // 32-bit word with the register number in its top byte. That byte stays the same when disabling,
  // and only the value below it becomes 0.
  GXWGFifo.u8 = 0x61;
  GXWGFifo.u32 = enable ? 0x2402C004u : 0x24000000u;
  GXWGFifo.u8 = 0x61;
  GXWGFifo.u32 = enable ? 0x23000020u : 0x23000000u;
  GXWGFifo.u8 = 0x10;
  // After 0x10 come the number of words less one, then the register address, then the data. The 0
  // therefore announces exactly one word; a different count would make the processor misread the
  // commands that follow.
  GXWGFifo.u16 = (u16)0;
  GXWGFifo.u16 = (u16)0x1006;
  GXWGFifo.u32 = enable ? 0x00084400u : 0u;
}
