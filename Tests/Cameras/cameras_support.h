// A kernel with the display open for the camera, frustum and context tests: the heap, the engine's
// classes, a CFSystem for the screen size and the frame times, and pads driven by input scripts.
#pragma once
#include <gtest/gtest.h>
#include <math.h>

#include "bActor/actor.h"
#include "bActor/actorLight.h"
#include "bActor/actorShader.h"
#include "bDisplay/display.h"
#include "bInput/input.h"
#include "bKernel/kernel.h"
#include "feCore/CFCamera.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "qftest.h"

namespace cameratest {

/// Element-wise comparison of two float arrays.
inline ::testing::AssertionResult Near(const float* got, const float* want, int n, float tolerance = 1e-4f) {
  for (int i = 0; i < n; ++i)
    if (!(fabsf(got[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " != " << want[i];
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult NearMatrix(const TBMatrix got, const TBMatrix want, float tolerance = 1e-4f) {
  return Near(&got[0][0], &want[0][0], 16, tolerance);
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("cameras");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    savedSeconds_ = CFSystem::deltaTSeconds;
    saved60ths_ = CFSystem::deltaT60ths;
    savedDebug60ths_ = CFSystem::deltaTDebug60ths;
    bInitLights();
    fCurrentCamera = nullptr;
  }
  void TearDown() override {
    CFSystem::deltaTSeconds = savedSeconds_;
    CFSystem::deltaT60ths = saved60ths_;
    CFSystem::deltaTDebug60ths = savedDebug60ths_;
    delete feSystem;
    feSystem = nullptr;
    if (feEnvVars) delete feEnvVars;
    feEnvVars = nullptr;
    bExclusiveMap = nullptr;
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
    PLPadResetHost();
  }

  /// Frame times for the next updates: seconds, and sixtieths derived from them.
  static void SetFrameSeconds(float seconds) {
    CFSystem::deltaTSeconds = seconds;
    CFSystem::deltaT60ths = seconds * 60.0f;
    CFSystem::deltaTDebugSeconds = seconds;
    CFSystem::deltaTDebug60ths = seconds * 60.0f;
  }

  std::string dir_;
  float savedSeconds_ = 0, saved60ths_ = 0, savedDebug60ths_ = 0;
};

}  // namespace cameratest
