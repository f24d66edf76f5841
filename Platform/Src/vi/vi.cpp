// The video interface. A retrace comes 50 or 60 times a second: on the virtual clock a retrace
// wait moves the clock to the next retrace, in a window it waits for real time. The frame buffer
// handed over with VISetNextFrameBuffer is shown at the next flush: a YUV 4:2:2 image (Y0 U Y1 V per
// two pixels, as the console's external frame buffer holds it, lines a multiple of 16 pixels
// long), converted to RGB for the screenshot and the window.
#include "../gx/gxhot.h"
#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "host/plhost.h"
#include "sdk/gxhost.h"
#include "sdk/os.h"
#include "sdk/vi.h"

namespace {

struct VIState {
  u32 tvFormat = VI_PAL;
  u32 tvMode = VI_TVMODE_PAL_INT;
  bool configured = false;
  int width = 640;
  int height = 512;
  void* nextFB = nullptr;
  void* currentFB = nullptr;
  bool handedOver = false;  // a buffer was handed over since the last flush
  bool black = true;
  bool blackNext = true;
  u32 retraceCount = 0;
  OSTime lastRetrace = 0;  // the time of the last retrace counted
  VIRetraceCallback pre = nullptr;
  VIRetraceCallback post = nullptr;
  std::vector<u8> rgb;
};
VIState gVI;
u32 gConsoleFormat = VI_PAL;
u32 gDTVStatus = 0;

// More retraces than this passed in one wait (a long stall) run their callbacks only this often.
const u32 kMaxCallbacksPerWait = 8;

u32 Hz() { return gVI.tvFormat == VI_PAL ? 50u : 60u; }
OSTime RetracePeriod() { return (OSTime)OS_TIMER_CLOCK / Hz(); }

bool Interlaced() { return (gVI.tvMode & 3) == VI_INTERLACE; }

inline __attribute__((always_inline)) u8 Clamp(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

void Present() {
  const int w = gVI.width, h = gVI.height;
  gVI.rgb.assign((size_t)w * h * 3, 0);
  const size_t stride = (size_t)((w + 15) & ~15) * 2;
  if (!gVI.black && gVI.currentFB && PLGXReadable(gVI.currentFB, stride * h)) {
    const u8* fb = (const u8*)gVI.currentFB;
    u8* rgb = gVI.rgb.data();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; x += 2) {
        const u8* p = fb + (size_t)y * stride + (size_t)x * 2;
        int y0 = p[0], u = p[1] - 128, y1 = p[2], v = p[3] - 128;
        for (int k = 0; k < 2 && x + k < w; ++k) {
          int yy = (k ? y1 : y0) - 16;
          u8* o = rgb + ((size_t)y * w + x + k) * 3;
          o[0] = Clamp((298 * yy + 409 * v + 128) >> 8);
          o[1] = Clamp((298 * yy - 100 * u - 208 * v + 128) >> 8);
          o[2] = Clamp((298 * yy + 516 * u + 128) >> 8);
        }
      }
    }
  }
  PLHostSetPresentedFrame(gVI.rgb.data(), w, h);
  PLVIWindowPresent(gVI.rgb.data(), w, h);
}

void RunCallbacks(u32 count) {
  // The retrace callbacks are interrupt-level code: they run with interrupts disabled.
  BOOL level = OSDisableInterrupts();
  if (gVI.pre) gVI.pre(count);
  if (gVI.post) gVI.post(count);
  OSRestoreInterrupts(level);
}

}  // namespace

extern "C" {

void VIInit(void) {
  gVI = VIState();
  gVI.tvFormat = gConsoleFormat;
  gVI.tvMode = VI_TVMODE(gConsoleFormat, VI_INTERLACE);
  const OSTime period = RetracePeriod();
  gVI.lastRetrace = PLClockPeek() / period * period;
}

void VIConfigure(const GXRenderModeObj* rm) {
  if (!rm) return;
  gVI.tvMode = rm->viTVmode;
  u32 fmt = rm->viTVmode >> 2;
  // The debug formats run as their standard.
  gVI.tvFormat = fmt == VI_DEBUG ? VI_NTSC : fmt == VI_DEBUG_PAL ? VI_PAL : fmt;
  gVI.configured = true;
  if (rm->fbWidth > 0 && rm->xfbHeight > 0) {
    gVI.width = rm->fbWidth;
    gVI.height = rm->xfbHeight;
  }
}

void VIFlush(void) {
  gVI.black = gVI.blackNext;
  // Each buffer handed over and flushed while the picture is not black is one frame shown, the same
  // buffer again included (a single-buffered display hands over one buffer every frame). The buffer
  // a display hands over as it opens, before its first flip, shows nothing; a flush that hands over
  // nothing (a change of blanking or of the screen's position) is no frame.
  if (gVI.handedOver && gVI.nextFB) {
    gVI.currentFB = gVI.nextFB;
    if (!gVI.black) PLHostFrameShown();
  }
  gVI.handedOver = false;
  Present();
}

void VIWaitForRetrace(void) {
  const OSTime period = RetracePeriod();
  OSTime now = PLClockPeek();
  OSTime next = (now / period + 1) * period;
  if (PLClockIsVirtual()) {
    // The retrace comes once every thread the engine waits on has done what it can.
    PLSettleThreads();
    PLClockSet(next);
  } else {
    auto ns = (long long)((next - now) * 1000000000LL / OS_TIMER_CLOCK);
    if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    now = PLClockPeek();
    if (now > next) next = now / period * period;
  }
  // Every retrace passed since the last one counted, at least the one waited for.
  const OSTime last = gVI.lastRetrace / period * period;
  u32 passed = next > last ? (u32)std::min<OSTime>((next - last) / period, 1000000) : 1;
  if (passed == 0) passed = 1;
  gVI.lastRetrace = next;
  u32 runs = std::min(passed, kMaxCallbacksPerWait);
  gVI.retraceCount += passed - runs;
  for (u32 i = 0; i < runs; ++i) {
    ++gVI.retraceCount;
    RunCallbacks(gVI.retraceCount);
  }
  PLVIWindowPump();
  PLPollAlarms();
}

void VISetNextFrameBuffer(void* fb) {
  gVI.nextFB = fb;
  gVI.handedOver = fb != nullptr;
}
void* VIGetNextFrameBuffer(void) { return gVI.nextFB; }
void* VIGetCurrentFrameBuffer(void) { return gVI.currentFB; }
void VISetBlack(BOOL black) { gVI.blackNext = black != 0; }
u32 VIGetRetraceCount(void) { return gVI.retraceCount; }

u32 VIGetNextField(void) {
  if (!Interlaced()) return VI_FIELD_ABOVE;
  // Fields alternate each retrace; the first shown after start is the upper one.
  return ((gVI.retraceCount + 1) & 1) ? VI_FIELD_ABOVE : VI_FIELD_BELOW;
}

u32 VIGetCurrentLine(void) { return 0; }
u32 VIGetTvFormat(void) { return gVI.configured ? gVI.tvFormat : gConsoleFormat; }
u32 VIGetDTVStatus(void) { return gDTVStatus; }

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) {
  BOOL level = OSDisableInterrupts();
  VIRetraceCallback old = gVI.pre;
  gVI.pre = callback;
  OSRestoreInterrupts(level);
  return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
  BOOL level = OSDisableInterrupts();
  VIRetraceCallback old = gVI.post;
  gVI.post = callback;
  OSRestoreInterrupts(level);
  return old;
}

void PLVISetTvFormat(u32 format) {
  gConsoleFormat = format == VI_NTSC || format == VI_MPAL || format == VI_EURGB60 ? format : VI_PAL;
}

void PLVISetDTVStatus(u32 connected) { gDTVStatus = connected ? 1 : 0; }

}  // extern "C"
