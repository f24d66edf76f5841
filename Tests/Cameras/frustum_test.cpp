// The view frustum: planes from no camera, a camera or an opening, and the box, quad and sphere tests.
#include <gtest/gtest.h>

#include "bMaths/quat.h"
#include "cameras_support.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFFrustum.h"

namespace {

class Frustum : public cameratest::Engine {};

float Side(const float* plane, const float* p) { return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3]; }

TEST_F(Frustum, WithoutCameraIsAQuarterTurnWideVolumeAlongZ) {
  CFFrustum f;
  f.Setup(nullptr);
  float near[4] = {0.0f, 0.0f, 100.0f, 1.0f}, far[4] = {0.0f, 0.0f, 50001.0f, 1.0f}, origin[4] = {0, 0, 0, 1};
  EXPECT_EQ(f.TestSphere(near, 0.0f), 1);
  EXPECT_EQ(f.TestSphere(far, 0.0f), 0);
  EXPECT_EQ(f.TestSphere(origin, 10.0f), 2);
  // Touching a plane from inside counts as inside it.
  float touching[4] = {0.0f, 0.0f, 49990.0f, 1.0f};
  EXPECT_EQ(f.TestSphere(touching, 10.0f), 1);
  EXPECT_EQ(f.TestSphere(touching, 10.5f), 2);
}

TEST_F(Frustum, FromACameraFollowsItsViewAndFarDistance) {
  CFCameraContext* context = static_cast<CFCameraContext*>(feCreateClass("CFCameraContext"));
  CFCamera* camera = static_cast<CFCamera*>(feCreateClass("CFCamera"));
  context->AddCamera(camera);
  camera->Release();
  // At (100, 0, 0) looking along -x (a quarter turn about y), seeing 90 degrees both ways.
  bmVanillaQuatYRotation(camera->transform->orientation, 1.5707964f);
  camera->transform->position[0] = 100.0f;
  camera->SetFov(90.0f, 90.0f, EFCHANGETYPE_INSTANT, 0.0f);
  camera->SetClipPlanes(1.0f, 1000.0f);
  context->SetActiveCamera(camera, EFCHANGETYPE_NONE, 0.0f);
  context->SetupView();
  CFFrustum f;
  f.Setup(camera);
  struct Case {
    const char* name;
    float p[4];
    int inside;
  } cases[] = {
      {"ahead", {-400.0f, 0.0f, 0.0f, 1.0f}, 1},
      {"behind", {300.0f, 0.0f, 0.0f, 1.0f}, 0},
      {"beyond the far distance", {-1000.0f, 0.0f, 0.0f, 1.0f}, 0},
      {"off to the side", {0.0f, 0.0f, 300.0f, 1.0f}, 0},
      {"just inside the side", {0.0f, 0.0f, 90.0f, 1.0f}, 1},
  };
  for (Case& c : cases) EXPECT_EQ(f.TestSphere(c.p, 0.0f) != 0, c.inside != 0) << c.name;
  EXPECT_NEAR(Side(f.frustumFar, cases[0].p), 1000.0f - 500.0f, 1e-2f);
  context->Release();
}

TEST_F(Frustum, BlendingCurrentCameraUsesTheBlendedView) {
  CFCameraContext* context = static_cast<CFCameraContext*>(feCreateClass("CFCameraContext"));
  CFCamera* from = static_cast<CFCamera*>(feCreateClass("CFCamera"));
  CFCamera* to = static_cast<CFCamera*>(feCreateClass("CFCamera"));
  context->AddCamera(from);
  context->AddCamera(to);
  from->Release();
  to->Release();
  to->transform->position[2] = 1000.0f;
  context->SetActiveCamera(from, EFCHANGETYPE_NONE, 0.0f);
  context->SetActiveCamera(to, EFCHANGETYPE_LINEAR, 1.0f);
  SetFrameSeconds(0.5f);
  context->fUpdate(CFSystem::deltaT60ths);
  // Not yet the current camera: its own transform counts.
  CFFrustum f;
  f.Setup(to);
  float between[4] = {0.0f, 0.0f, 700.0f, 1.0f};
  EXPECT_EQ(f.TestSphere(between, 0.0f), 0);
  // Once it has set the view half-way, the frustum stands at the blended position, 500.
  context->SetupView();
  f.Setup(to);
  EXPECT_EQ(f.TestSphere(between, 0.0f), 1);
  context->Release();
}

TEST_F(Frustum, ThroughAnOpeningNarrowsToItsCorners) {
  const float eye[4] = {0, 0, 0, 1};
  const float bl[4] = {-10, -10, 100, 1}, tl[4] = {-10, 10, 100, 1}, tr[4] = {10, 10, 100, 1}, br[4] = {10, -10, 100, 1};
  CFFrustum f;
  f.Setup(eye, bl, tl, tr, br, 1000.0f);
  float through[4] = {0, 0, 500, 1}, beside[4] = {60, 0, 500, 1}, above[4] = {0, 60, 500, 1}, beyond[4] = {0, 0, 1001, 1};
  EXPECT_EQ(f.TestSphere(through, 1.0f), 1);
  EXPECT_EQ(f.TestSphere(beside, 1.0f), 0);
  EXPECT_EQ(f.TestSphere(above, 1.0f), 0);
  EXPECT_EQ(f.TestSphere(beyond, 0.5f), 0);
  // Every normal points into the volume.
  for (const float* plane : f.planes) EXPECT_GT(Side(plane, through), 0.0f);
}

TEST_F(Frustum, QuadIsOutsideOnlyWhenOnePlaneHasAllFourCorners) {
  CFFrustum f;
  f.Setup(nullptr);
  const float farA[4] = {-10, -10, 60000, 1}, farB[4] = {10, -10, 60000, 1}, farC[4] = {10, 10, 60000, 1},
              farD[4] = {-10, 10, 60000, 1};
  EXPECT_EQ(f.TestQuad(farA, farB, farC, farD), 0);
  // One corner left of the left plane, three right of the right plane: no single plane has them all.
  const float left[4] = {-300, 0, 100, 1}, r1[4] = {300, 0, 100, 1}, r2[4] = {300, 10, 100, 1}, r3[4] = {300, -10, 100, 1};
  EXPECT_EQ(f.TestQuad(left, r1, r2, r3), 1);
  const float in1[4] = {-1, -1, 100, 1}, in2[4] = {1, -1, 100, 1}, in3[4] = {1, 1, 100, 1}, in4[4] = {-1, 1, 100, 1};
  EXPECT_EQ(f.TestQuad(in1, in2, in3, in4), 1);
}

TEST_F(Frustum, BoxUsesItsProjectedRadiusOnEachPlane) {
  CFFrustum f;
  f.Setup(nullptr);
  _TFBoundingBox box = {};
  box.xMin = box.yMin = box.zMin = -10.0f;
  box.xMax = box.yMax = box.zMax = 10.0f;
  CFTransform t(FTRANSFORMFLAG_ORIENTATION);
  t.position[0] = -20.0f, t.position[2] = 10.0f;
  // The centre is behind the left plane by 7.07, less than the projected radius 14.1.
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 1);
  t.position[0] = -40.0f;
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 0);
  // Half the size: the radius shrinks to 7.07 and a centre 8.5 behind is out.
  t.position[0] = -22.0f;
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 1);
  t.scale[0] = t.scale[1] = t.scale[2] = 0.5f;
  t.SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 0);
  // Turned an eighth about y, a face of the box turns toward the left plane: its reach across the
  // plane's normal shrinks from 14.1 to 10 and a centre 12 behind is out.
  t.scale[0] = t.scale[1] = t.scale[2] = 1.0f;
  t.position[0] = -27.0f;
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 1);
  bmVanillaQuatYRotation(t.orientation, 0.7853982f);
  EXPECT_EQ(f.TestBoundingBox(&box, &t), 0);
}

}  // namespace
