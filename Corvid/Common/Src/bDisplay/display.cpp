// The display (minimal until the display back-end is built): the frame buffers, the flip on the
// retrace with the kernel update, and the 50/60 Hz video modes.
#include "bDisplay/display.h"

#include <stdarg.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "sdk/vi.h"

u32 bFlipCount = 0;

namespace {

const unsigned int kFifoSize = 256 * 1024;

struct DisplayState {
  void* fifo;
  u8* frameBuffer1;
  u8* frameBuffer2;
  u8* frameCurrentBuffer;
  int xRes, yRes, bpp, zDepth;
  unsigned int flags;
  int open;
  int started;
  int firstFrame;
  int flipRed, flipGreen, flipBlue, flipAlpha;
  float viewNear, viewFar;
};
DisplayState gDisplay;

GXRenderModeObj gMode;

void FillYUV(u8* fb, int width, int height, int r, int g, int b) {
  int y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
  int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
  int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
  for (int i = 0; i < width * height / 2; ++i) {
    fb[i * 4 + 0] = (u8)y;
    fb[i * 4 + 1] = (u8)u;
    fb[i * 4 + 2] = (u8)y;
    fb[i * 4 + 3] = (u8)v;
  }
}

}  // namespace

int bDisplayFirstFrame() { return gDisplay.firstFrame; }
void bDisplaySetFirstFrame(int set) { gDisplay.firstFrame = set; }

int bInitDisplay() {
  memset(&gDisplay, 0, sizeof gDisplay);
  gDisplay.fifo = bkHeapAlloc(kFifoSize, "File", 0, 0x2003);
  if (!gDisplay.fifo) {
    bkPrintf("bInitDisplay: Unable to allocate the graphics FIFO\n");
    return 0;
  }
  VIInit();
  bFlipCount = 0;
  return 1;
}

void bShutdownDisplay() {
  if (gDisplay.fifo) bkHeapFree(gDisplay.fifo);
  gDisplay.fifo = nullptr;
}

int bdOpenDisplay(int xRes, int yRes, int bpp, int zDepth, unsigned int flags) {
  if (gDisplay.open) {
    bkPrintf("bbOpenDisplay: Display is already open\n");
    return 0;
  }
  const int pal = (flags & 4) != 0;
  bkPrintf(pal ? "bChooseDisplay: Auto selecting PAL mode\n" : "bChooseDisplay: Auto selecting NTSC mode\n");
  const int maxY = pal ? 528 : 480;
  if (yRes > maxY) {
    bkPrintf("bChooseDisplay: Unsupported Y-res (%d), defaulting to max: %d\n", yRes, maxY);
    yRes = maxY;
  }
  if (xRes > 640) {
    bkPrintf("bChooseDisplay: Unsupported X-res (%d), defaulting to max: %d [hardware max = %d]\n", xRes, 640, 640);
    xRes = 640;
  }
  bkPrintf("bStartDisplay: Setting (%dx%d) %d bpp %d Z\n", xRes, yRes, bpp, zDepth);
  const unsigned int fbSize = (unsigned int)(xRes * yRes * 2);
  gDisplay.frameBuffer1 = (u8*)bkHeapAllocEx(fbSize, 32, "Display", "File", 0, 0x2003);
  gDisplay.frameBuffer2 = (u8*)bkHeapAllocEx(fbSize, 32, "Display", "File", 0, 0x2003);
  if (!gDisplay.frameBuffer1 || !gDisplay.frameBuffer2) {
    bkPrintf("bdOpenDisplay: Unable to allocate the frame buffers\n");
    if (gDisplay.frameBuffer1) bkHeapFree(gDisplay.frameBuffer1);
    if (gDisplay.frameBuffer2) bkHeapFree(gDisplay.frameBuffer2);
    gDisplay.frameBuffer1 = gDisplay.frameBuffer2 = nullptr;
    return 0;
  }
  memset(&gMode, 0, sizeof gMode);
  gMode.viTVmode = pal ? VI_TVMODE_PAL_INT : VI_TVMODE_NTSC_INT;
  gMode.fbWidth = (u16)xRes;
  gMode.efbHeight = (u16)yRes;
  gMode.xfbHeight = (u16)yRes;
  VIConfigure(&gMode);
  gDisplay.frameCurrentBuffer = gDisplay.frameBuffer1;
  gDisplay.xRes = xRes;
  gDisplay.yRes = yRes;
  gDisplay.bpp = 24;
  gDisplay.zDepth = 24;
  gDisplay.flags = flags;
  gDisplay.firstFrame = 1;
  gDisplay.open = 1;
  gDisplay.started = 1;
  bkPrintf("bStartDisplay: Set (%dx%d) %d bpp %d Z\n", xRes, yRes, gDisplay.bpp, gDisplay.zDepth);
  return 1;
}

void bdCloseDisplay() {
  if (!gDisplay.open) {
    bkPrintf("bdCloseDisplay: Display is not open\n");
    return;
  }
  VISetBlack(TRUE);
  VIFlush();
  gDisplay.firstFrame = 1;
  VIWaitForRetrace();
  bkHeapFree(gDisplay.frameBuffer1);
  bkHeapFree(gDisplay.frameBuffer2);
  gDisplay.frameBuffer1 = gDisplay.frameBuffer2 = gDisplay.frameCurrentBuffer = nullptr;
  gDisplay.started = 0;
  gDisplay.open = 0;
}

void bdFlip(int red, int green, int blue, int alpha, int flags) {
  if (!gDisplay.started) return;
  if (flags & 1) bkUpdate(0xFFFF);
  gDisplay.flipRed = red;
  gDisplay.flipGreen = green;
  gDisplay.flipBlue = blue;
  gDisplay.flipAlpha = alpha;
  if (flags & 1) bkUpdate(0xFFFF);
  VIWaitForRetrace();
  FillYUV(gDisplay.frameCurrentBuffer, gDisplay.xRes, gDisplay.yRes, red & 255, green & 255, blue & 255);
  VISetNextFrameBuffer(gDisplay.frameCurrentBuffer);
  if (gDisplay.firstFrame) {
    VISetBlack(FALSE);
    gDisplay.firstFrame = 0;
  }
  VIFlush();
  gDisplay.frameCurrentBuffer =
      gDisplay.frameCurrentBuffer == gDisplay.frameBuffer1 ? gDisplay.frameBuffer2 : gDisplay.frameBuffer1;
  ++bFlipCount;
}

void bdGetDisplayInfo(int* xRes, int* yRes, int* bpp, int* zDepth) {
  if (xRes) *xRes = gDisplay.xRes;
  if (yRes) *yRes = gDisplay.yRes;
  if (bpp) *bpp = gDisplay.bpp;
  if (zDepth) *zDepth = gDisplay.zDepth;
}

int bdBeginScene() { return gDisplay.started; }
void bdEndScene() {}
void bdSetViewport(int, int, int, int) {}
void bdSetViewClipPlanes(float nearPlane, float farPlane) {
  gDisplay.viewNear = nearPlane;
  gDisplay.viewFar = farPlane;
}
void bdEnableConsoleWindow(int) {}
void bdConsoleWindowPrintf(const char*, ...) {}
void bStopVideo() {}
