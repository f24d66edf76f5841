// The fly-around and pivot debug cameras steered by their controllers from input scripts.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "cameras_support.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFDebugCameraInputs.h"
#include "feCore/CFFlyAroundCamera.h"
#include "feCore/CFPivotCamera.h"

using cameratest::Near;

namespace {

// Flies and orbits the debug cameras with scripted pad input and checks where they end up. Each
// test sets a script, makes a camera that the shared context owns and activates, then calls Frame
// once per script frame. Frame reads the pads into the controller's channels, lets the context
// pass the input to its cameras, and moves the host on. Activation has to come before the frames,
// because a controller is off until its camera is the active one.
class DebugCameras : public cameratest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    context = static_cast<CFCameraContext*>(feCreateClass("CFCameraContext"));
    // One sixtieth of a second makes deltaT60ths 1, so each Frame is one unit of camera time.
    SetFrameSeconds(1.0f / 60.0f);
  }
  void TearDown() override {
    if (context) context->Release();
    Engine::TearDown();
  }
  /// The camera made by its class factory, added to the context and made active.
  template <class T>
  T* Make(const char* className) {
    T* camera = dynamic_cast<T*>(feCreateClass(className));
    EXPECT_NE(camera, nullptr);
    context->AddCamera(camera);
    // The context holds its own reference, so the one from creation is dropped. The returned
    // pointer is borrowed and lasts as long as the context keeps the camera.
    camera->Release();
    context->SetActiveCamera(camera, EFCHANGETYPE_NONE, 0.0f);
    return camera;
  }
  static void Script(const char* text) { ASSERT_EQ(PLPadSetScript(text, "test"), 1) << text; }
  /// One frame: the pads and channels read (each read counting readSeconds), the cameras' input.
  void Frame(float readSeconds = 1.0f / 60.0f) {
    // The devices are read before fInput so that the cameras act on this frame's input, not the
    // last one's. The host frame is counted last, which keeps the script in step with the calls.
    biReadDevices(readSeconds);
    context->fInput(CFSystem::deltaT60ths);
    PLHostFrameShown();
  }
  static void SetVar(const char* name, const char* value) {
    // Made on first use; Engine::TearDown deletes it, so variables do not carry over into the next
    // test.
    if (!feEnvVars) feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    feEnvVars->SetVar(name, value, 1);
  }
  CFCameraContext* context = nullptr;
};

TEST_F(DebugCameras, FactoriesMakeThemForPadZeroWithControllersOffUntilActive) {
  CFFlyAroundCamera* fly = dynamic_cast<CFFlyAroundCamera*>(feCreateClass("CFFlyAroundCamera"));
  CFPivotCamera* pivot = dynamic_cast<CFPivotCamera*>(feCreateClass("CFPivotCamera"));
  ASSERT_NE(fly, nullptr);
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(fly->cameraType, 1);
  EXPECT_EQ(pivot->cameraType, 2);
  EXPECT_EQ(fly->padId, 0);
  EXPECT_EQ(fly->switchSticks, 1);
  EXPECT_EQ(pivot->distance, 500.0f);
  EXPECT_EQ(fly->controller.fNoofActiveInputs, EFDEBUGCAMERA_NOOF);
  EXPECT_STREQ(fly->controller.channels[EFDEBUGCAMERA_TOGGLEINPUT]->name, "ToggleInput");
  char name[32];
  fly->GetName(name);
  EXPECT_STREQ(name, "Free Camera");
  pivot->GetName(name);
  EXPECT_STREQ(name, "Pivot Camera");
  EXPECT_EQ(fly->controller.enabled, 0);
  context->AddCamera(fly);
  context->SetActiveCamera(fly, EFCHANGETYPE_NONE, 0.0f);
  // Switching the active camera is what turns the controller on and off; adding the camera to the
  // context is not enough.
  EXPECT_EQ(fly->controller.enabled, 1);
  context->SetActiveCamera(nullptr, EFCHANGETYPE_NONE, 0.0f);
  EXPECT_EQ(fly->controller.enabled, 0);
  CFFlyAroundCamera* replica = dynamic_cast<CFFlyAroundCamera*>(fly->ReplicateCamera(nullptr));
  ASSERT_NE(replica, nullptr);
  EXPECT_EQ(replica->speed, fly->speed);
  // The replica was not added to the context, so the test holds its reference and must release it.
  replica->Release();
  fly->Release();
  pivot->Release();
}

TEST_F(DebugCameras, FlyCameraMovesWithTheMainStickAndTurnsWithTheCStick) {
  Script("0-9 stick=127,0\n10-19 cstick=127,0\n");
  CFFlyAroundCamera* fly = Make<CFFlyAroundCamera>("CFFlyAroundCamera");
  Frame();
  const int value = fly->controller.channels[EFDEBUGCAMERA_LEFTRIGHT]->value;
  EXPECT_EQ(value, BIINPUT_FULL / 5);  // gain 20
  // Five times the base step with no modifier.
  EXPECT_NEAR(fly->transform->position[0], fly->speed * 5.0f * value, 1e-3f);
  for (int i = 1; i < 10; ++i) Frame();
  // The input is held steady, so ten frames give ten equal steps; the tolerance is wider because
  // rounding adds up.
  EXPECT_NEAR(fly->transform->position[0], 10 * fly->speed * 5.0f * value, 1e-2f);
  EXPECT_EQ(fly->yRot, 0.0f);
  // The eleventh call plays script frame 10, the first one with the C stick.
  Frame();
  // The C stick's sideways value turns the camera (yaw decreases, wrapped into 0..2pi).
  EXPECT_NEAR(fly->yRot, 6.2831855f - fly->rotateSpeed * value, 1e-5f);
  const float x = fly->transform->position[0];
  Frame();
  // The main stick is at rest by now, so turning must not move the camera.
  EXPECT_EQ(fly->transform->position[0], x);
}

TEST_F(DebugCameras, FlyCameraTurboGrowsWithTheTimeHeld) {
  Script("0- stick=127,0 R\n");
  CFFlyAroundCamera* fly = Make<CFFlyAroundCamera>("CFFlyAroundCamera");
  const _TBIInputChannel* turbo = fly->controller.channels[EFDEBUGCAMERA_TURBO];
  float before = 0.0f;
  // The limit of 8 frames ends the loop even if the hold time does not grow, and the assertion
  // below then reports it.
  for (int i = 0; i < 8 && turbo->durationSeconds < 2.0f; ++i) {
    before = fly->transform->position[0];
    // Half a second is counted for the read alone; deltaT60ths stays 1, so the long read does not
    // itself lengthen the movement.
    Frame(0.5f);
  }
  ASSERT_FLOAT_EQ(turbo->durationSeconds, 2.0f);
  const float value = (float)fly->controller.channels[EFDEBUGCAMERA_LEFTRIGHT]->value;
  // The difference covers just the last frame. After two seconds of holding, the step is 85 times
  // the base speed instead of 5.
  EXPECT_NEAR(fly->transform->position[0] - before, fly->speed * 85.0f * value, 1e-2f);
}

TEST_F(DebugCameras, FlyCameraPitchStopsShortOfStraightUp) {
  Script("0-59 cstick=0,127\n60- cstick=0,-127\n");
  CFFlyAroundCamera* fly = Make<CFFlyAroundCamera>("CFFlyAroundCamera");
  for (int i = 0; i < 60; ++i) Frame();
  // The limit is a hundredth of a radian below a quarter turn (1.5707964 - 0.01), so the view
  // direction does not reach the vertical.
  EXPECT_FLOAT_EQ(fly->xRot, 1.5607964f);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_FLOAT_EQ(fly->xRot, -1.5607964f);
}

TEST_F(DebugCameras, FlyCameraResumesFromAnOrientationSetOutside) {
  Script("0- cstick=127,0\n");
  CFFlyAroundCamera* fly = Make<CFFlyAroundCamera>("CFFlyAroundCamera");
  Frame();
  // Changes the transform without telling the camera. It must take its yaw from here again,
  // otherwise the next step would start from its old yRot.
  bmVanillaEulerToQuatYXZ(fly->transform->orientation, 0.0f, 2.0f, 0.0f);
  Frame();
  const float value = (float)fly->controller.channels[EFDEBUGCAMERA_STRAFE]->value;
  EXPECT_NEAR(fly->yRot, 2.0f - fly->rotateSpeed * value, 1e-4f);
}

TEST_F(DebugCameras, SwappedSticksTurnWithTheMainStick) {
  // Set before the camera is made, as the value is already expected in switchSticks straight after
  // creation.
  SetVar("debugswapsticks", "0");
  Script("0- stick=127,0\n");
  CFFlyAroundCamera* fly = Make<CFFlyAroundCamera>("CFFlyAroundCamera");
  EXPECT_EQ(fly->switchSticks, 0);
  Frame();
  EXPECT_EQ(fly->transform->position[0], 0.0f);
  EXPECT_LT(fly->yRot, 6.2831855f);
  // One small step down from 0 wraps to just under a full turn. A camera that did not turn would
  // still read 0 and fail here.
  EXPECT_GT(fly->yRot, 6.0f);
}

TEST_F(DebugCameras, YSwitchesTheSticksOffAndOn) {
  Script("0 Y\n0-5 stick=127,0\n3 Y\n");
  CFPivotCamera* pivot = Make<CFPivotCamera>("CFPivotCamera");
  Frame();
  // The press takes effect in its own frame, so the stick held from frame 0 moves nothing.
  EXPECT_EQ(pivot->allowInput, 0);
  Frame();
  Frame();
  EXPECT_EQ(pivot->transform->position[0], 0.0f);
  EXPECT_EQ(pivot->transform->position[2], 0.0f);
  Frame();
  EXPECT_EQ(pivot->allowInput, 1);
  // The second press, on frame 3, lets the stick held in that same frame through again.
  EXPECT_GT(pivot->transform->position[0], 0.0f);
}

TEST_F(DebugCameras, PivotCameraOrbitsAFixedPointAndWrapsOverTheTop) {
  Script("0-39 cstick=0,-127\n");
  CFPivotCamera* pivot = Make<CFPivotCamera>("CFPivotCamera");
  // The camera starts at the origin looking along z, and its distance is 500.
  const float centre[3] = {0.0f, 0.0f, 500.0f};
  for (int i = 0; i < 40; ++i) {
    Frame();
    // The pivot point stays where it was, 500 in front of the camera.
    TBVector forward;
    bmVanillaQuatToForwardVector(forward, pivot->transform->orientation);
    float pivotPoint[3];
    for (int k = 0; k < 3; ++k) pivotPoint[k] = pivot->transform->position[k] + forward[k] * 500.0f;
    ASSERT_TRUE(Near(pivotPoint, centre, 3, 0.05f)) << "frame " << i;
  }
  // 0.05 a poll from 0 downwards: wrapped into 0..2pi, 2 radians short of a full turn.
  EXPECT_NEAR(pivot->xRot, 6.2831855f - 2.0f, 1e-4f);
}

TEST_F(DebugCameras, PivotCameraDistanceIsClamped) {
  Script("0- stick=0,127 R\n");
  CFPivotCamera* pivot = Make<CFPivotCamera>("CFPivotCamera");
  for (int i = 0; i < 60; ++i) Frame();
  // The clamp stores the limit itself, so the comparison can be exact.
  EXPECT_EQ(pivot->distance, pivot->minDistance);
}

}  // namespace
