// Helpers of the display tests: the kernel brought up with the display open at 640 x 512 PAL, the
// debug log, a capture of the graphics commands a call sends, and EFB pixel reads.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "qftest.h"
#include "sdk/gx.h"
#include "sdk/vi.h"

namespace dtest {

/// The kernel up (display module started), the display optionally opened.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    bInitCRCTable();
    if (bHeap.heapSize) bShutdownHeap();
    dir_ = qftest::MakeTempDir("display");
    PLHostSetOutputDir(dir_.c_str());
    PLClockSetVirtual(1);
    PLVISetTvFormat(VI_PAL);
    PLVISetDTVStatus(0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    if (OpenAtStart()) {
      ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL), 1);
    }
  }
  void TearDown() override {
    if (bDisplayInfo.flags & BDDISPLAYFLAG_OPEN) bdCloseDisplay();
    bColourChannels = 1;
    bkShutdown();
    ::testing::internal::GetCapturedStderr();
  }
  virtual bool OpenAtStart() const { return true; }

  std::string Log() const { return qftest::ReadFile(dir_ + "/debugLog.txt"); }
  /// The log written since the last call.
  std::string NewLog() {
    std::string all = Log();
    std::string fresh = all.substr(std::min(logSeen_, all.size()));
    logSeen_ = all.size();
    return fresh;
  }

  static u32 Pixel(int x, int y) {
    u32 c;
    GXPeekARGB((u16)x, (u16)y, &c);
    return c;
  }

  std::string dir_;
  size_t logSeen_ = 0;
};

/// The display module started but the display not opened.
class ClosedDisplay : public Display {
 protected:
  bool OpenAtStart() const override { return false; }
};

/// The command bytes that the calls made inside it send to the graphics processor (recorded as a
/// display list, so nothing is drawn).
struct Capture {
  explicit Capture(size_t bytes = 1 << 16) : raw(bytes + 64, 0) {
    data = (u8*)(((uintptr_t)raw.data() + 31) & ~(uintptr_t)31);
    GXBeginDisplayList(data, (u32)bytes);
  }
  /// The bytes recorded (padded to 32 with no-operations); 0 when nothing was sent.
  u32 End() {
    size = GXEndDisplayList();
    return size;
  }
  std::vector<u8> raw;
  u8* data;
  u32 size = 0;
};

/// Begins a scene for flat 2D drawing (orthographic, identity object matrix, depth test on, no
/// culling, no lighting, normal alpha blending); bdBeginScene's result.
inline int BeginFlat2DScene() {
  if (!bdBeginScene()) return 0;
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetIdentityObjectMatrix();
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  return 1;
}

inline float BigFloat(const u8* p) {
  u32 v = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
  float f;
  memcpy(&f, &v, 4);
  return f;
}
inline u16 Big16(const u8* p) { return (u16)((p[0] << 8) | p[1]); }

inline _TBPrimVertex Vertex(float x, float y, float z, u32 rgba, float u = 0, float v = 0) {
  _TBPrimVertex p = {};
  p.x = x, p.y = y, p.z = z;
  p.xn = 0, p.yn = 0, p.zn = -1;
  p.rgba[0] = (u8)(rgba >> 24), p.rgba[1] = (u8)(rgba >> 16), p.rgba[2] = (u8)(rgba >> 8), p.rgba[3] = (u8)rgba;
  p.u = u, p.v = v;
  return p;
}

}  // namespace dtest
