// End to end: a mode on the mode stack whose camera context blends from one camera to another over a
// second renders a scene of primitives through the display back-end; the frames at the blend's start,
// middle and end are compared exactly with the images kept under golden/. Set QF_REGEN_GOLDEN=1 to
// write them afresh (then look at them before keeping them).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "bDisplay/display.h"
#include "cameras_support.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "qfgolden.h"

namespace {

constexpr float kFrameSeconds = 0.02f;  // 50 Hz
// A quarter of the full frame keeps the test quick.
constexpr int kFrameWidth = 320, kFrameHeight = 256;
constexpr float kBlendSeconds = 1.0f;

// One vertex of the scene: position and colour.
void Vertex(_TBPrimVertex& v, float x, float y, float z, u8 r, u8 g, u8 b) {
  memset(&v, 0, sizeof v);
  v.x = x, v.y = y, v.z = z;
  v.zn = 1.0f;
  v.rgba[0] = r, v.rgba[1] = g, v.rgba[2] = b, v.rgba[3] = 255;
}

// An axis-aligned box as twelve triangles, each face its own shade of the colour.
void DrawBox(float cx, float cy, float cz, float half, u8 r, u8 g, u8 b) {
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  static const float kShade[6] = {1.0f, 0.55f, 0.8f, 0.65f, 0.9f, 0.45f};
  float corner[8][3];
  for (int i = 0; i < 8; ++i) {
    corner[i][0] = cx + ((i & 4) ? half : -half);
    corner[i][1] = cy + ((i & 2) ? half : -half);
    corner[i][2] = cz + ((i & 1) ? half : -half);
  }
  _TBPrimVertex v[36];
  int n = 0;
  for (int f = 0; f < 6; ++f) {
    const u8 fr = (u8)(r * kShade[f]), fg = (u8)(g * kShade[f]), fb = (u8)(b * kShade[f]);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
      const float* c = corner[kFaces[f][k]];
      Vertex(v[n++], c[0], c[1], c[2], fr, fg, fb);
    }
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, v, n);
}

// A checkered ground of 8 x 8 squares of 100 units around the origin.
void DrawGround() {
  _TBPrimVertex v[6];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const float x0 = -400.0f + i * 100.0f, z0 = -400.0f + j * 100.0f;
      const u8 c = ((i + j) & 1) ? 200 : 90;
      Vertex(v[0], x0, 0, z0, c, c, (u8)(c / 2));
      Vertex(v[1], x0 + 100, 0, z0, c, c, (u8)(c / 2));
      Vertex(v[2], x0 + 100, 0, z0 + 100, c, c, (u8)(c / 2));
      v[3] = v[0];
      v[4] = v[2];
      Vertex(v[5], x0, 0, z0 + 100, c, c, (u8)(c / 2));
      bdDrawPrimitive(BDPRIMTYPE_TRIANGLELIST, v, 6);
    }
}

// The test mode: two cameras looking at the scene from different places; the first update blends from
// the first to the second.
class BlendingCameraMode : public CFMode {
 public:
  BlendingCameraMode() : CFMode("BlendingCameraMode") {}

  void Pushed(void*) override {
    SetCameraContext(GetCameraContext());
    SetDisplayContext(GetDisplayContext());
    SetLightingContext(GetLightingContext());
    displayContext->flags.allFlags = FDISPLAYCONTEXTFLAG_FLIP | FDISPLAYCONTEXTFLAG_CLEARZ | FDISPLAYCONTEXTFLAG_VIEWPORT;
    displayContext->SetFlipColour(20, 30, 50, 127, EFCHANGETYPE_INSTANT, 0.0f);
    from = Add(-150.0f, 250.0f, -650.0f);
    to = Add(550.0f, 350.0f, 250.0f);
    to->SetFov(55.0f, 0.0f, EFCHANGETYPE_INSTANT, 0.0f);
    cameraContext->SetActiveCamera(from, EFCHANGETYPE_NONE, 0.0f);
    SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER),
                 FMODESTACKFOCUS_ALL);
  }

  void Update() override {
    CFMode::Update();
    if (startBlend) {
      cameraContext->SetActiveCamera(to, EFCHANGETYPE_LINEAR, kBlendSeconds);
      startBlend = 0;
    }
  }

  void Render() override {
    CFMode::Render();
    displayContext->fSetupDisplay();
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    bdSetIdentityObjectMatrix();
    bdSetTexture(0, nullptr);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    DrawGround();
    DrawBox(0.0f, 60.0f, 0.0f, 60.0f, 220, 60, 40);
    DrawBox(-220.0f, 40.0f, 180.0f, 40.0f, 50, 200, 70);
    DrawBox(200.0f, 90.0f, -150.0f, 90.0f, 60, 90, 230);
  }

  CFCamera* Add(float x, float y, float z) {
    CFCamera* camera = static_cast<CFCamera*>(feCreateClass("CFCamera"));
    cameraContext->AddCamera(camera);
    camera->Release();
    const float position[4] = {x, y, z, 1.0f}, target[4] = {0.0f, 40.0f, 0.0f, 1.0f};
    camera->transform->SetLookAt(position, target, 0.0f);
    camera->SetClipPlanes(10.0f, 5000.0f);
    return camera;
  }

  CFCamera* from = nullptr;
  CFCamera* to = nullptr;
  int startBlend = 0;
};

class BlendingCamera : public cameratest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    ASSERT_EQ(bdOpenDisplay(kFrameWidth, kFrameHeight, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    feSystem->xRes = kFrameWidth;
    feSystem->yRes = kFrameHeight;
    CFSystem::deltaTSeconds = kFrameSeconds;
    CFSystem::deltaT60ths = kFrameSeconds * 60.0f;
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    feGlobalDisplayContext = new ("File", 0, 0x100D) CFDisplayContext("CFDisplayContext");
    mode = new ("File", 0, 0x100D) BlendingCameraMode();
    feModeStack->Push(mode, nullptr);
    feModeStack->fRunActionQueue();
    shots = dir_ + "/shots";
    PLHostSetOutputDir(shots.c_str());
  }
  void TearDown() override {
    delete feModeStack;
    feModeStack = nullptr;
    delete feGlobalDisplayContext;
    feGlobalDisplayContext = nullptr;
    Engine::TearDown();
  }

  /// One frame: the mode stack's poll, the flip with the mode's flip colour.
  void Frame() {
    feModeStack->Poll(0);
    CFDisplayContext* c = mode->displayContext;
    bdFlip(c->rFlip, c->gFlip, c->bFlip, c->aFlip, 0);
  }

  /// The frame just shown, as written to the output folder.
  qftest::Image Shot(const char* name) {
    qftest::Image img;
    const std::string file = std::string(name) + ".png";
    EXPECT_EQ(PLHostWriteScreenshot(file.c_str()), 1);
    EXPECT_TRUE(qftest::ReadPng(shots + "/" + file, &img)) << file;
    return img;
  }

  /// Compares the frame with golden/<name>.png (or writes it with QF_REGEN_GOLDEN=1).
  void Golden(const char* name, const qftest::Image& got) {
    qftest::ExpectGolden(got, "Cameras", name, shots);
  }

  static int Differ(const qftest::Image& a, const qftest::Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  }

  BlendingCameraMode* mode = nullptr;
  std::string shots;
};

TEST_F(BlendingCamera, FramesAtTheBlendsStartMiddleAndEndMatchTheGoldenImages) {
  Frame();
  const qftest::Image fromOnly = Shot("from_camera");
  // The blend starts in this frame's update: its render is still the old camera's view.
  mode->startBlend = 1;
  Frame();
  ASSERT_EQ(mode->to->blendType, EFCHANGETYPE_LINEAR);
  const qftest::Image start = Shot("blend_start");
  EXPECT_EQ(Differ(start, fromOnly), 0);
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_NEAR(mode->to->blendTimeElapsed, 0.5f, 1e-4f);
  const qftest::Image middle = Shot("blend_middle");
  EXPECT_GT(Differ(middle, start), 500);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(mode->to->blendType, EFCHANGETYPE_NONE);
  EXPECT_EQ(fCurrentCamera, mode->to);
  const qftest::Image end = Shot("blend_end");
  EXPECT_GT(Differ(end, middle), 500);
  Golden("blend_start", start);
  Golden("blend_middle", middle);
  Golden("blend_end", end);
}

}  // namespace
