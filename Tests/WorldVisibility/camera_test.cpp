// Camera nodes: the record, the security camera's sweep, the tracking camera without source or
// target, and the follow camera's bands, smoothing, bearing, obstacles and snap.
#include <math.h>

#include "bMaths/matrix.h"
#include "bInput/input.h"
#include "host/plpad.h"
#include "bMaths/quat.h"
#include "feCore/CFController.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFSecurityTransform.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "qexp_DefaultVantorFollowCamera.h"
#include "qexp_DefaultVantorSecurityCamera.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"
#include "visibility_support.h"

using namespace vistest;

namespace {

/// The yaw (degrees) a transform's forward axis points at, from +z towards +x.
float Yaw(CFTransform* t) {
  TBMatrix m;
  t->GetMatrix(m);
  // Row 2 of the matrix is the forward axis. Taking x before z makes +z 0 degrees and +x 90, and
  // 57.29578 turns radians into degrees.
  return atan2f(m[2][0], m[2][2]) * 57.29578f;
}

// Distance in the x-z plane. Height is left out because the follow camera's distance band and its
// height band are tested apart.
float Horizontal(const float* a, const float* b) {
  return sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class CameraTest : public VisibilityTest {
 protected:
  template <class T>
  T* Camera(const char* name, float x, float y, float z) {
    // The node is placed first and then initialised with no record, so it starts from its
    // defaults. Tests set the entity class afterwards and call PostLoadFixup last, as that is what
    // builds the transforms from it.
    T* c = Add(new ("File", 0, 0x1001) T(), name, main, nullptr, x, y, z);
    c->InitialiseFromStructure(nullptr);
    return c;
  }
  // Steps one node by hand, with both halves of its update in each frame. The step is stored in
  // the global clocks in seconds and in 60ths, so 1/60 s gives 1.0 in the second, and the values
  // stay set after the call.
  static void Frames(CFWorldNodeAdvanced* node, int n, float seconds) {
    CFSystem::deltaTSeconds = seconds;
    CFSystem::deltaT60ths = seconds * 60.0f;
    for (int i = 0; i < n; ++i) {
      node->Update();
      node->fDoEndUpdate();
    }
  }
};

}  // namespace

TEST_F(CameraTest, SecuritySweep) {
  CFSecurityTransform sweep;
  // A 2-second sweep, a 1-second pause and 90 degrees in all, so 45 to each side. One cycle lasts
  // 6 seconds: pause at -45, sweep across, pause at +45, sweep back. Time 9 is therefore the same
  // as time 3, the end of the first sweep, at +45.
  sweep.SetEvaluation(2.0f, 1.0f, 90.0f);
  const struct {
    float t, yaw;
  } cases[] = {{0, -45}, {0.5f, -45}, {1, -45}, {2, 0}, {3, 45}, {3.5f, 45}, {4, 45}, {5, 0}, {6, -45}, {6.5f, -45}, {9, 45}};
  for (const auto& c : cases) {
    sweep.Evaluate(c.t);
    EXPECT_NEAR(Yaw(&sweep), c.yaw, 1e-2) << "t " << c.t;
  }
  // Turned in the base's frame, then placed by it.
  CFTransform* base = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  base->position[0] = 7.0f;
  bmVanillaEulerToQuatYXZ(base->orientation, 0.0f, 90.0f * 0.017453292f, 0.0f);
  const float baseYaw = Yaw(base);
  // Only the size of the turn is checked; the sign is taken from baseYaw, so the later comparison
  // does not depend on the direction of rotation.
  EXPECT_NEAR(fabsf(baseYaw), 90.0f, 1e-2);
  sweep.SetBaseTransform(base);
  // The test gives up its own reference here but goes on using the base through the sweep, which
  // therefore has to hold one of its own.
  base->Release(EFREFTYPE_HARD);
  sweep.Evaluate(2.0f);
  EXPECT_NEAR(Yaw(&sweep), baseYaw, 1e-2) << "mid sweep: the base's own heading";
  EXPECT_NEAR(sweep.position[0], 7.0f, 1e-5);
  // Without a sweep time it holds at its first side.
  sweep.SetBaseTransform(nullptr);
  sweep.SetEvaluation(0.0f, 1.0f, 90.0f);
  // With a pause of 1 and no sweep time, 1.5 would fall in the second pause if the camera jumped
  // across; it is expected to stay at -45 instead.
  for (float t : {0.0f, 1.5f, 3.0f}) {
    sweep.Evaluate(t);
    EXPECT_NEAR(Yaw(&sweep), -45.0f, 1e-2) << t;
  }

  // The node: its camera looks through the sweep, started from the node's placement.
  CFWorldNodeSecurityCamera* node = Camera<CFWorldNodeSecurityCamera>("Guard", 0, 3, 0);
  CECDefaultVantorSecurityCamera* sweepClass = new ("File", 0, 0x1001) CIECDefaultVantorSecurityCamera();
  // Must be set before PostLoadFixup, which makes the sweep from the entity class.
  sweepClass->rotationTime = 2.0f;  // a 2-second sweep, then the pause of 1
  node->entityClass = sweepClass;
  node->PostLoadFixup(world, 0);
  ASSERT_NE(node->securityTrans, nullptr);
  EXPECT_EQ(node->camera->transform, node->securityTrans);
  // Three frames of one second bring the node to time 3: one second of pause and two of sweep,
  // which ends at +45. The height of 3 comes from the node's own placement.
  Frames(node, 3, 1.0f);
  EXPECT_NEAR(Yaw(node->camera->transform), 45.0f, 1e-2);
  EXPECT_NEAR(node->camera->transform->position[1], 3.0f, 1e-5);
}

TEST_F(CameraTest, CameraRecordAndTrackingWithoutSourceOrTarget) {
  CFWorldNodeTrackingCamera* node = Camera<CFWorldNodeTrackingCamera>("Tracker", 1, 2, 3);
  ASSERT_NE(node->camera, nullptr);
  EXPECT_TRUE(node->camera->cameraFlags.setFOV && node->camera->cameraFlags.setClip && node->camera->cameraFlags.update);
  EXPECT_TRUE(node->pollFlags.update);
  // No entity class is given, so there is neither source nor target, yet the tracking transform
  // must still be made and given to the camera.
  node->PostLoadFixup(world, 0);
  ASSERT_NE(node->trackingTrans, nullptr);
  EXPECT_EQ(node->camera->transform, node->trackingTrans);
  Frames(node, 2, 0.5f);
  // tValue adds up the frame times: two frames of 0.5 seconds make 1.0.
  EXPECT_FLOAT_EQ(node->tValue, 1.0f);
  EXPECT_FLOAT_EQ(node->trackingTrans->position[2], 3.0f) << "it looks from its own placement";
  node->PreShutdown(0);
  EXPECT_EQ(node->camera, nullptr);
}

TEST_F(CameraTest, FollowCameraBandsAndSmoothing) {
  Drawn* hero = Thing("Hero", nullptr, 0, 0, 0);
  CECDefaultVantorFollowCamera* ec = new ("File", 0, 0x1001) CIECDefaultVantorFollowCamera();
  // The target is found by the checksum of its lower-cased name, so the hero must be in the world
  // before PostLoadFixup looks for it.
  ec->target.nodeCrc = bkStringLwrCRC("Hero", 0);
  ec->targetLerp = ec->positionLerp = ec->angleLerp = 1;  // no smoothing
  ec->minimumDistance = 4, ec->maximumDistance = 8;
  ec->verticalOffset = 2, ec->verticalTolerance = 1;
  ec->angleOffset = 180, ec->angleTolerance = 30;  // behind the hero, who faces +z
  CFWorldNodeFollowCamera* cam = Camera<CFWorldNodeFollowCamera>("Follow", 0, 10, -20);
  cam->nodeFlags.isStatic = 0;
  cam->entityClass = ec;
  cam->PostLoadFixup(world, 0);
  ASSERT_NE(cam->targetTransform, nullptr);

  // All lerps 1: straight into the bands in one frame.
  Frames(cam, 1, 1.0f / 60.0f);
  const float* at = cam->transform->position;
  EXPECT_NEAR(Horizontal(at, hero->transform->position), 8.0f, 1e-3);
  EXPECT_NEAR(at[1], 3.0f, 1e-3) << "the top of the height band";
  EXPECT_NEAR(at[2], -8.0f, 1e-3);

  // Smoothing 0.5: a 2-unit excess halves in one second at 30 and at 60 frames per second.
  ec->positionLerp = 0.5f;
  for (int fps : {30, 60}) {
    // Both rates start from the same place: 10 away, 2 beyond the maximum, and at a height already
    // inside its band. After one second 1 of the 2 must remain, so 9 is expected. A fixed fraction
    // per frame would give different results at 30 and at 60 frames per second.
    cam->transform->position[0] = 0.0f, cam->transform->position[2] = -10.0f;
    cam->transform->position[1] = 3.0f;
    Frames(cam, fps, 1.0f / (float)fps);
    EXPECT_NEAR(Horizontal(cam->transform->position, hero->transform->position), 9.0f, 1e-2) << fps;
  }

  // A hero on its side: the bearing is left as it is.
  ec->positionLerp = 1.0f;
  // Bearing 90 at distance 8 is within the distance band but 90 degrees from the ideal 180, far
  // outside the tolerance of 30. The camera would therefore be turned if the bearing rule were
  // applied to a hero lying down.
  cam->transform->position[0] = 8.0f, cam->transform->position[2] = 0.0f;
  bmVanillaEulerToQuatYXZ(hero->transform->orientation, 0.0f, 0.0f, 1.5707964f);
  Frames(cam, 1, 1.0f / 60.0f);
  EXPECT_NEAR(cam->transform->position[0], 8.0f, 1e-3);
  EXPECT_NEAR(cam->transform->position[2], 0.0f, 1e-3);
  // Upright again: into the bearing tolerance (30 degrees off behind).
  hero->transform->orientation[0] = hero->transform->orientation[1] = hero->transform->orientation[2] = 0.0f;
  hero->transform->orientation[3] = 1.0f;
  Frames(cam, 1, 1.0f / 60.0f);
  // From bearing 90 the nearest edge of the band is 180 - 30 = 150, and the camera stops there
  // instead of going on to 180.
  EXPECT_NEAR(atan2f(cam->transform->position[0], cam->transform->position[2]) * 57.29578f, 150.0f, 0.1f);

  // Reset: the middle of the band, on the ideal bearing, in one call; the settings unchanged.
  cam->Reset();
  // The middle of 4 to 8 is 6, the height is the offset of 2 with no tolerance added, and x is 0
  // because the ideal bearing is straight behind.
  EXPECT_NEAR(Horizontal(cam->transform->position, hero->transform->position), 6.0f, 1e-3);
  EXPECT_NEAR(cam->transform->position[0], 0.0f, 1e-3);
  EXPECT_NEAR(cam->transform->position[1], 2.0f, 1e-3);
  // These values belong to the entity class and not to the camera, so a reset that narrows the
  // bands to reach the ideal place must leave them as they were.
  EXPECT_EQ(ec->minimumDistance, 4.0f);
  EXPECT_EQ(ec->angleTolerance, 30.0f);
  EXPECT_EQ(ec->verticalTolerance, 1.0f);

  // A wall between the hero and the ideal place: the camera stands at the hit and looks at the hero.
  const float wall[4] = {0, 2, -4, 1};
  CFWorldNodeSimulation* sim = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "Walls", main, nullptr, 0, 0, 0);
  ASSERT_TRUE(qftest::MakeSimulation(sim->Simulation()));
  qftest::AddStaticSphere(sim->Simulation(), wall[0], wall[1], wall[2], 1);
  Frames(cam, 1, 1.0f / 60.0f);
  const float* p = cam->transform->position;
  const float off[3] = {p[0] - wall[0], p[1] - wall[1], p[2] - wall[2]};
  EXPECT_NEAR(sqrtf(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 1.0f, 1e-3) << "on the wall's surface";
  EXPECT_GT(p[2], -4.0f) << "on the hero's side of it";
  TBMatrix m;
  cam->transform->GetMatrix(m);
  const float len = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  // The hero is at the origin, so the direction from the camera to it is the camera's position
  // negated and brought to unit length.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[2][i], -p[i] / len, 1e-3) << "facing the hero, axis " << i;
  sim->Delete();

  // Its input channels.
  ASSERT_NE(cam->controller, nullptr);
  ASSERT_GE(cam->controller->fNoofActiveInputs, 2);
  // The order matters as well as the names: the stick test below reads these two channels by
  // index.
  EXPECT_STREQ(cam->controller->channels[0]->name, "LeftRight");
  EXPECT_STREQ(cam->controller->channels[1]->name, "MoveInOut");
}

TEST_F(CameraTest, AFollowCameraWithoutItsTargetStaysPut) {
  CFWorldNodeFollowCamera* cam = Camera<CFWorldNodeFollowCamera>("Lost", 1, 2, 3);
  CECDefaultVantorFollowCamera* ec = new ("File", 0, 0x1001) CIECDefaultVantorFollowCamera();
  // No node is expected to match this checksum, so the target stays null and the updates must cope
  // with that.
  ec->target.nodeCrc = 0x12345678u;
  cam->entityClass = ec;
  cam->PostLoadFixup(world, 0);
  EXPECT_EQ(cam->targetTransform, nullptr);
  Frames(cam, 3, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(cam->transform->position[2], 3.0f);
}

TEST_F(CameraTest, TheSecondStickTurnsTheFollowCameraAndMovesItInAndOut) {
  Drawn* hero = Thing("Hero", nullptr, 0, 0, 0);
  CECDefaultVantorFollowCamera* ec = new ("File", 0, 0x1001) CIECDefaultVantorFollowCamera();
  ec->target.nodeCrc = bkStringLwrCRC("Hero", 0);
  ec->targetLerp = 1, ec->angleLerp = 1;  // the look-at point and the turn unsmoothed
  // The bands are opened wide so that they do not correct what the stick does: the starting
  // distance of 10 is well inside 1 to 100, and an angle tolerance of 180 allows any bearing.
  ec->minimumDistance = 1, ec->maximumDistance = 100;
  ec->verticalOffset = 0, ec->verticalTolerance = 100;
  ec->angleTolerance = 180;
  CFWorldNodeFollowCamera* cam = Camera<CFWorldNodeFollowCamera>("Follow", 0, 0, -10);
  cam->nodeFlags.isStatic = 0;
  cam->entityClass = ec;
  cam->PostLoadFixup(world, 0);
  ASSERT_NE(cam->controller, nullptr);
  cam->controller->Enable(1);
  // The script pushes the stick fully along x in frames 0 and 1, and fully along y in frames 2 and
  // 3.
  ASSERT_EQ(PLPadSetScript("0-1 cstick=127,0\n2-3 cstick=0,127\n", "test"), 1);
  const auto frame = [&]() {
    // The order counts: the devices are read before the node uses the channels, and showing the
    // frame afterwards moves the script on by one.
    biReadDevices(1.0f / 60.0f);
    Frames(cam, 1, 1.0f / 60.0f);
    PLHostFrameShown();
  };
  frame();
  const _TBIInputChannel* leftRight = cam->controller->channels[0];
  ASSERT_GT(leftRight->value, 0) << "the second stick's x axis drives LeftRight";
  const float ratio = (float)leftRight->value / (float)leftRight->maxValue;
  const float bearing = atan2f(cam->transform->position[0], cam->transform->position[2]);
  // The camera starts at bearing pi, and a small positive turn wraps round to just above -pi. At
  // full ratio one frame turns it by pi / 60, which is 3 degrees.
  EXPECT_NEAR(bearing, -3.14159265f + (1.0f / 60.0f) * 3.14159265f * ratio, 1e-3) << "turned by dt x pi x the ratio";
  // This is script frame 1, still along x. The distance is measured after it, so that the next
  // call, script frame 2, is the first to move the camera in or out.
  frame();
  const float before = Horizontal(cam->transform->position, hero->transform->position);
  frame();
  const _TBIInputChannel* inOut = cam->controller->channels[1];
  ASSERT_NE(inOut->value, 0) << "the second stick's y axis drives MoveInOut";
  const float inOutRatio = (float)inOut->value / (float)inOut->maxValue;
  // The channel's own ratio is used, so the check holds for either sign of the y axis. At a ratio
  // of 1 a distance of 10 becomes 10.2 in one frame.
  EXPECT_NEAR(Horizontal(cam->transform->position, hero->transform->position), before * (1.0f + 0.02f * inOutRatio), 1e-3)
      << "the distance scaled by dt60 x 0.02 x the ratio";
}
