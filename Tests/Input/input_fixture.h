// A kernel brought up for the input tests, with the pads driven by input scripts one frame at a time.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bDisplay/display.h"
#include "bInput/input.h"
#include "bInput/padInfo.h"
#include "bKernel/event.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "qftest.h"

namespace inputtest {

/// One 50 Hz frame: the display's default mode.
constexpr float kFrameSeconds = 0.02f;

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("input");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 8u << 20, 0), 1);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    bExclusiveMap = nullptr;
    testing::internal::CaptureStderr();
    bkShutdown();
    testing::internal::GetCapturedStderr();
    PLPadResetHost();
  }

 public:
  /// Loads the script; its frame 0 is the next read.
  static void Script(const char* text) { ASSERT_EQ(PLPadSetScript(text, "test"), 1) << text; }

  /// One frame: the channels read (so the pads too), then the frame shown. The result of biReadDevices.
  static int Frame(float deltaT = kFrameSeconds) {
    int changed = biReadDevices(deltaT);
    PLHostFrameShown();
    return changed;
  }
  /// Frames until the script is at `frame` (the next read reads it).
  static void FramesUntil(u32 frame) {
    while (PLPadScriptFrame() < frame) Frame();
  }

 protected:
  std::string dir_;
};

}  // namespace inputtest
