// The display's platform-independent half: the display record, the flip's bookkeeping (kernel update,
// frame times, frame rate, render statistics), scenes, and the display and render-target queries.
#include "bDisplay/display.h"

#include <string.h>

#include "bDisplay/console.h"
#include "bDisplay/renderStats.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"

// Holds the display's shared state and does the work around each frame that does not depend on the
// platform. A frame is drawn between bdBeginScene and bdEndScene, and bdFlip then shows it,
// measures its time and rolls the render statistics over. These three do nothing until
// bDisplayInfo.started is set. The size queries answer from the same record or from a render
// target.
_TBDisplayInfo bDisplayInfo;
u32 bFlipCount = 0;
unsigned long long bFrameStartTime = 0;
// One 60 Hz frame (40,500,000 / 60 ticks) until the first flip measures one.
unsigned long long bLastFrameDuration = 675000;
unsigned long long bRenderDuration = 0;
unsigned long long bIdleDuration = 0;
_TBStopwatch bFpsStopwatch;
float bFPS = 0.0f;
u32 bProgressiveModeAvailable = 0;
u16 bDrawSyncID = 0;
volatile u32 bVsyncCount = 0;
int bEnableLockedCache = 1;
void* bLockedCache = nullptr;
u32 bFrameCount = 0;
u32 bFrameMissThreshold = 1;

int bDisplayFirstFrame() { return bDisplayInfo.firstFrame; }
void bDisplaySetFirstFrame(int set) { bDisplayInfo.firstFrame = set; }

int bInitCommonDisplay() {
  bFpsStopwatch.maxCount = 30;
  bFpsStopwatch.count = 0;
  bFpsStopwatch.value = 0;
  bFpsStopwatch.accum = 0;
  bFpsStopwatch.start = bkTimerRead();
  bInitGraphs();
  bdClearRenderStats();
  return 1;
}

void bShutdownCommonDisplay() {}

int bdBeginScene() {
  if (!bDisplayInfo.started) return 0;
  bDisplayInfo.inScene = 1;
  return 1;
}

void bdEndScene() {
  if (!bDisplayInfo.started) return;
  // The scene is marked closed before the performance monitor, console and graphs are drawn, in
  // that order.
  bDisplayInfo.inScene = 0;
  bPerfMonDraw();
  bRenderConsoleWindow();
  bRenderGraphs();
}

void bdFlip(int red, int green, int blue, int alpha, int flags) {
  if (!bDisplayInfo.started) return;
  // Bit 0 of flags asks for the kernel update. It runs before the timer is read, so its time
  // counts towards this frame.
  if (flags & 1) bkUpdate(0xFFFF);
  bDisplayInfo.flipRed = red;
  bDisplayInfo.flipGreen = green;
  bDisplayInfo.flipBlue = blue;
  bDisplayInfo.flipAlpha = alpha;
  bFlip(red, green, blue, alpha, flags);

  const unsigned long long now = bkTimerRead();
  // A frame lasts from the timer reading after one flip to the reading after the next, so waiting
  // inside bFlip is included.
  bLastFrameDuration = bkTimerDelta(bFrameStartTime, now);
  // bFPS keeps its old value until the stopwatch reports a finished measurement.
  if (bkStopStopwatchEnd(&bFpsStopwatch)) bFPS = bkTimerToFPS(bFpsStopwatch.value);
  // Restarting from the same reading leaves no gap between one measured frame and the next.
  bFpsStopwatch.start = now;

  bDisplayInfo.noofPolysProcessed = 0;
  bFrameStartTime = now;
  ++bFlipCount;
  // The statistics are updated from this frame's counts before the reset starts the next frame.
  bdUpdateRenderStats();
  bdResetRenderStats(bLastFrameDuration);
}

void bdGetDisplayInfo(int* xRes, int* yRes, int* bpp, int* zDepth) {
  if (xRes) *xRes = bDisplayInfo.xRes;
  if (yRes) *yRes = bDisplayInfo.yRes;
  if (bpp) *bpp = bDisplayInfo.bpp;
  if (zDepth) *zDepth = bDisplayInfo.zDepth;
}

void bdGetRenderTargetInfo(_TBRenderTarget* target, int* width, int* height, int* rgbDepth, int* zDepth) {
  if (!target) {
    _TBRenderTarget* current = bDisplayInfo.curRenderTarget;
    // With no target given, the current one counts only if it has a size and is not the list's
    // head record. Otherwise the display's own values are returned: a current target of 512 by 256
    // gives 512 and 256, one of width 0 gives the screen's.
    if (current && current != &bRenderTargetList && current->width && current->height) target = current;
  }
  if (!target || target == &bRenderTargetList) {
    bdGetDisplayInfo(width, height, rgbDepth, zDepth);
    return;
  }
  if (width) *width = target->width;
  if (height) *height = target->height;
  if (rgbDepth) *rgbDepth = target->rgbDepth;
  if (zDepth) *zDepth = target->zDepth;
}

void bdClear(int r, int g, int b, int a, float z, int stencil, unsigned int flags) {
  // Passes the display's full size, whichever render target is current.
  bClear(r, g, b, a, z, stencil, flags, 0, 0, bDisplayInfo.xRes, bDisplayInfo.yRes);
}
