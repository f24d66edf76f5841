// The video interface. A retrace comes 50 or 60 times a second: on the virtual clock a retrace
// wait moves the clock to the next retrace, in a window it waits for real time. The frame buffer
// handed over with VISetNextFrameBuffer is shown at the next flush: a YUV 4:2:2 image (Y0 U Y1 V per
// two pixels, as the console's external frame buffer holds it, lines a multiple of 16 pixels
// long), converted to RGB for the screenshot and the window, and only for them.
#include "../gx/gxhot.h"
#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "../os/ossettle.h"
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

inline u8 Clamp(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

u32 Hz() { return gVI.tvFormat == VI_PAL ? 50u : 60u; }
OSTime RetracePeriod() { return (OSTime)OS_TIMER_CLOCK / Hz(); }

bool Interlaced() { return (gVI.tvMode & 3) == VI_INTERLACE; }

// A YUV 4:2:2 frame into RGB rows (PLVIConvertToRGB): eight pairs of pixels a step where the
// processor has the lanes for it, each pair's four bytes as one lane; the same integer sums as the
// pair at a time below, so the same bytes.
__attribute__((target_clones("avx2", "default"))) void ConvertYuvRows(const u8* yuv, size_t stride, int width,
                                                                       int height, u8* rgb) {
  if (!yuv) {
    memset(rgb, 0, (size_t)width * height * 3);
    return;
  }
  typedef int I32x8 __attribute__((vector_size(32)));
  const I32x8 lo = {}, hi = lo + 255;
  for (int y = 0; y < height; ++y) {
    const u8* row = yuv + (size_t)y * stride;
    u8* out = rgb + (size_t)y * width * 3;
    int x = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 16 <= width; x += 16) {
      I32x8 word;
      memcpy(&word, row + (size_t)x * 2, sizeof word);
      const I32x8 y0 = (word & 255) - 16, u = ((word >> 8) & 255) - 128, y1 = ((word >> 16) & 255) - 16;
      const I32x8 v = ((word >> 24) & 255) - 128;
      const I32x8 rv = 409 * v + 128, gv = -100 * u - 208 * v + 128, bv = 516 * u + 128;
      // Red, green and blue of the first pixel of each pair, then of the second.
      I32x8 c[6] = {(298 * y0 + rv) >> 8, (298 * y0 + gv) >> 8, (298 * y0 + bv) >> 8,
                    (298 * y1 + rv) >> 8, (298 * y1 + gv) >> 8, (298 * y1 + bv) >> 8};
      for (I32x8& e : c) {
        e = e < lo ? lo : e;
        e = e > hi ? hi : e;
      }
      u8* o = out + (size_t)x * 3;
      for (int k = 0; k < 8; ++k, o += 6) {
        for (int j = 0; j < 6; ++j) o[j] = (u8)c[j][k];
      }
    }
#endif
    for (; x < width; x += 2) {
      const u8* p = row + (size_t)x * 2;
      const int u = p[1] - 128, v = p[3] - 128;
      for (int k = 0; k < 2 && x + k < width; ++k) {
        const int yy = p[k * 2] - 16;
        u8* o = out + (size_t)(x + k) * 3;
        o[0] = Clamp((298 * yy + 409 * v + 128) >> 8);
        o[1] = Clamp((298 * yy - 100 * u - 208 * v + 128) >> 8);
        o[2] = Clamp((298 * yy + 516 * u + 128) >> 8);
      }
    }
  }
}

// The frame shown goes to the host as the YUV it was handed over in; it is turned into RGB only
// where something shows it (the window) or writes it (a screenshot).
void Present() {
  const int w = gVI.width, h = gVI.height;
  const size_t stride = (size_t)((w + 15) & ~15) * 2;
  const u8* yuv = !gVI.black && gVI.currentFB && PLGXReadable(gVI.currentFB, stride * h) ? (const u8*)gVI.currentFB
                                                                                         : nullptr;
  PLHostSetPresentedFrame(yuv, stride, w, h);
  if (PLHostIsHeadless()) return;
  gVI.rgb.resize((size_t)w * h * 3);
  PLVIConvertToRGB(yuv, stride, w, h, gVI.rgb.data());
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
  PLDVDRetrace();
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

void PLVIConvertToRGB(const u8* yuv, size_t stride, int width, int height, u8* rgb) {
  ConvertYuvRows(yuv, stride, width, height, rgb);
}

}  // extern "C"
