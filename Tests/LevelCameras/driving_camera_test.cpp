// The driving camera: the snap behind the car after a load, the wall ray, the node's settings, and the
// script's temporary change of its angular accuracy.
#include <math.h>

#include <vector>

#include "Cameras/CCamera2_5D.h"
#include "Cameras/CDrivingCamera.h"
#include "qexp_DrivingCamera.h"
#include "bMaths/quat.h"
#include "camera_support.h"
#include "feCore/CFTransform.h"

using namespace cameratest;

namespace {

/// A driving camera whose wall ray hits where the test says.
class WalledDrivingCamera : public CDrivingCamera {
 public:
  // Stores both ends of the ray before looking at wall, so a test can check the ray whether or not
  // it hits. With wall false it returns 0 and leaves o_vImpact untouched; with wall true it copies
  // wallPoint there and returns 1.
  int TraceWallRay(const float* start, const float* end, float* o_vImpact) override {
    for (int i = 0; i < 3; ++i) rayStart[i] = start[i], rayEnd[i] = end[i];
    if (!wall) return 0;
    for (int i = 0; i < 3; ++i) o_vImpact[i] = wallPoint[i];
    return 1;
  }
  bool wall = false;
  float wallPoint[3] = {};
  float rayStart[3] = {}, rayEnd[3] = {};
};

// Hands out the walled camera in place of the plain one. SetUp's static_cast of DrivingCamera() to
// WalledDrivingCamera is only valid because of this override.
class WalledDrivingCameraNode : public CDrivingCameraNode {
 public:
  CFCamera* CreateCamera() override { return new ("File", 0, 0x1001) WalledDrivingCamera(); }
};

class DrivingCameraTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // fCurrentCamera is a global that the accuracy tests overwrite, so it is saved here and put
    // back in TearDown.
    savedCamera = fCurrentCamera;
    node = Camera<WalledDrivingCameraNode, CECDrivingCamera>("drive", &settings);
    // The settings have to be filled in before PostLoadFixup; the first test reads the same five
    // numbers back from the camera.
    settings->distanceFromCar = 800.0f, settings->cameraHeight = 250.0f, settings->targetHeight = 100.0f;
    settings->distanceTrackAccuracy = 0.3f, settings->angularTrackAccuracy = 1.0f;
    node->PostLoadFixup(level, fFirstFixupPassNumber);
    camera = static_cast<WalledDrivingCamera*>(node->DrivingCamera());
    camera->m_pxTarget = player;
    // The car at (100, 20, -50), turned a quarter about y.
    player->transform->position[0] = 100.0f, player->transform->position[1] = 20.0f, player->transform->position[2] = -50.0f;
    bmVanillaEulerToQuatYXZ(player->transform->orientation, 0.0f, 1.5707964f, 0.0f);
  }
  void TearDown() override {
    fCurrentCamera = savedCamera;
    CameraTest::TearDown();
  }
  CFCamera* savedCamera = nullptr;
  CECDrivingCamera* settings = nullptr;
  WalledDrivingCameraNode* node = nullptr;
  WalledDrivingCamera* camera = nullptr;
};

TEST_F(DrivingCameraTest, TheNodeTakesItsSettingsAndTheFirstUpdateSitsTheDistanceBehindAlongTheHeading) {
  EXPECT_EQ(camera->m_fDistanceFromCar, 800.0f);
  EXPECT_EQ(camera->m_fDrivingCameraHeight, 250.0f);
  EXPECT_EQ(camera->m_fDrivingTargetHeight, 100.0f);
  EXPECT_EQ(camera->m_fDistAccuracy, 0.3f);
  EXPECT_EQ(camera->m_fAngularAccuracy, 1.0f);
  EXPECT_EQ(camera->m_boReset, 1);
  // The camera starts far away: the snap ignores where it was.
  camera->m_xCurrentState.vPosition[0] = 5000.0f;
  camera->Update(1.0f);
  EXPECT_EQ(camera->m_pxTrackNode, player);
  EXPECT_EQ(camera->m_boReset, 0);
  float heading[4], along[4];
  bmVanillaQuatToForwardVector(heading, player->transform->orientation);
  bmVanillaQuatToDirection(along, camera->m_vPrevOrientation, nullptr);
  const float* p = player->transform->position;
  const float* c = camera->m_xNextState.vPosition;
  const float dx = c[0] - p[0], dz = c[2] - p[2];
  // The 800 is measured on the ground plane, without the height. The height goes on top of the
  // car's own y: 20 + 250 = 270.
  EXPECT_NEAR(sqrtf(dx * dx + dz * dz), 800.0f, 1e-2f);
  EXPECT_NEAR(c[1], p[1] + 250.0f, 1e-3f);
  // Along the car's heading line, on the side the smoothed orientation points to.
  EXPECT_NEAR(dx * heading[2] - dz * heading[0], 0.0f, 1e-2f) << "on the heading's line";
  float facing[4];
  bmVanillaQuatToDirection(facing, player->transform->orientation, nullptr);
  // The zero cross product above would also hold for a camera in front of the car. The sign of
  // this dot product settles it: -800 is the whole distance, directly against the facing
  // direction.
  EXPECT_NEAR(dx * facing[0] + dz * facing[2], -800.0f, 1e-2f) << "behind the way the car faces";
  EXPECT_NEAR(dx, along[0] * 800.0f, 1e-2f);
  EXPECT_NEAR(dz, along[2] * 800.0f, 1e-2f);
  // The wall ray runs from 50 above the car to the wanted place.
  EXPECT_EQ(camera->rayStart[1], p[1] + 50.0f);
  // With no wall set, the wanted place is also where the camera ends up, so the ray's end can be
  // compared with the new position.
  EXPECT_NEAR(camera->rayEnd[0], c[0], 1e-3f);
}

TEST_F(DrivingCameraTest, AWallPutsTheCameraAtTheHitPoint) {
  camera->wall = true;
  camera->wallPoint[0] = 120.0f, camera->wallPoint[1] = 90.0f, camera->wallPoint[2] = -60.0f;
  // The hit point replaces the wanted place in full, height included: y becomes 90, not 20 + 250 =
  // 270.
  camera->Update(1.0f);
  EXPECT_EQ(camera->m_xNextState.vPosition[0], 120.0f);
  EXPECT_EQ(camera->m_xNextState.vPosition[1], 90.0f);
  EXPECT_EQ(camera->m_xNextState.vPosition[2], -60.0f);
}

TEST_F(DrivingCameraTest, ChangeCameraAccuracyMovesHoldsAndReturnsLinearlyAndIsThenDeleted) {
  // The action works on the current camera, so the driving camera has to be made current first.
  fCurrentCamera = camera;
  // At 0.25 s an update, the phases of 1, 2 and 1 seconds take 4, 8 and 4 updates, which are the
  // 16 entries of the first row. The accuracy moves by (2 - 1) * 0.25 = 0.25 an update. Phases of
  // zero length still take one update each, hence three entries.
  CFSystem::deltaTSeconds = 0.25f;
  struct Row {
    const char* what;
    float to, in, out;
    std::vector<float> accuracies;  // after each update, until the change is deleted
  } rows[] = {
      {"1, 2, 1", 1.0f, 2.0f, 1.0f,
       {1.25f, 1.5f, 1.75f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.75f, 1.5f, 1.25f, 1.0f}},
      {"zero phases move on at the next call", 0.0f, 0.0f, 0.0f, {2.0f, 2.0f, 1.0f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RunAction(E("ChangeCameraAccuracy")
                  .Set("timeToNewValue", {r.to})
                  .Set("timeInNewValue", {r.in})
                  .Set("timeOutOfNewValue", {r.out})
                  .Set("newAngularAccuracy", {2.0}));
    ASSERT_NE(camera->m_pxCameraLerp, nullptr);
    for (size_t i = 0; i < r.accuracies.size(); ++i) {
      ASSERT_NE(camera->m_pxCameraLerp, nullptr) << i;
      // The pointer is kept because the last update deletes the change. For that reason the row's
      // last value is not compared: reading it would touch freed memory.
      CDrivingCameraLerpChange* change = camera->m_pxCameraLerp;
      camera->Update(1.0f);
      if (i + 1 < r.accuracies.size()) {
        EXPECT_FLOAT_EQ(change->m_fCurrentLerp, r.accuracies[i]) << i;
      }
    }
    EXPECT_EQ(camera->m_pxCameraLerp, nullptr) << "deleted once back";
    // The moving value lives in the change object, so deleting that object is enough to bring back
    // the camera's own 1.0.
    EXPECT_EQ(camera->m_fAngularAccuracy, 1.0f) << "the camera's own accuracy is untouched";
  }
}

TEST_F(DrivingCameraTest, ChangeCameraAccuracyLeavesOtherCamerasAlone) {
  CCamera2_5DNode* side = Camera<CCamera2_5DNode, CECCamera2_5D>("side");
  // Neither a camera of another kind nor no camera at all may start a change. The casts give both
  // entries one type for the list.
  for (CFCamera* current : {(CFCamera*)side->Camera2_5D(), (CFCamera*)nullptr}) {
    fCurrentCamera = current;
    RunAction(E("ChangeCameraAccuracy")
                  .Set("timeToNewValue", {1.0})
                  .Set("timeInNewValue", {1.0})
                  .Set("timeOutOfNewValue", {1.0})
                  .Set("newAngularAccuracy", {2.0}));
    EXPECT_EQ(camera->m_pxCameraLerp, nullptr);
  }
}

}  // namespace
