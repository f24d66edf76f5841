// The chase camera: its default place behind the target, stick steering, rotate-behind, being pulled,
// distance resets, sight lines, collision, the distance modifier and hints.
#include <math.h>

#include <string>
#include <vector>

#include "camera_support.h"
#include "Cameras/CChaseCameraNode.h"
#include "Cameras/CTriggerBoxCameraHint.h"
#include "Game/SweptVolumeCollision.h"
#include "Props/CFadePropMesh.h"
#include "bInput/input.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"

using namespace cameratest;

namespace {

// A chase camera whose world queries are scripted: which of the five sight lines of each check are
// blocked (and by what), and what the sphere sweeps hit.
class ScriptedChaseCamera : public CChaseCamera {
 public:
  int TraceSightLine(const float*, const float*, CSweptVolumeCollisioninfo* hit) override {
    const int ray = rayCalls++ % ECHASECAM_DIRECTION_NOOF;
    if (!(blockedRays & (1 << ray))) return 0;
    *hit = CSweptVolumeCollisioninfo{};
    hit->pxSimObject = rayBlockers[ray] ? rayBlockers[ray] : blocker;
    return 1;
  }
  int TraceSphere(const float* start, const float* motion, float, CSweptVolumeCollisioninfo* hits, int) override {
    ++sphereCalls;
    if (!sphereHits) return 0;
    *hits = CSweptVolumeCollisioninfo{};
    hits->xCollisionInfo.time = 0.5f;
    hits->xCollisionInfo.normal[1] = 1.0f;
    for (int i = 0; i < 3; ++i) hits->xCollisionInfo.impact[i] = start[i] + motion[i] * 0.5f;
    hits->pxSimObject = blocker;
    return 1;
  }
  unsigned int blockedRays = 0;
  bool sphereHits = false;
  CPropBase* blocker = nullptr;
  CPropBase* rayBlockers[ECHASECAM_DIRECTION_NOOF] = {};  // a ray's own blocker, else `blocker`
  int rayCalls = 0, sphereCalls = 0;
};
class ScriptedNode : public CChaseCameraNode {
 public:
  CFCamera* CreateCamera() override { return new ("File", 0, 0x1001) ScriptedChaseCamera(); }
};

class ChaseCamera : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    CFSystem::deltaT60ths = 1.0f;
    node = Camera<ScriptedNode, CECChaseCamera>("chase");
    cam = static_cast<ScriptedChaseCamera*>(node->m_pxCamera);
    cam->clipNearDist = 20.0f;
    target = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST), "target");
    target->InitNode();
    cam->m_pxCameraFlags.boActive = 1;
    cam->SetTarget(target);
  }
  /// Moves the target by (dx, dz) and runs one update of the camera.
  void Step(float dx, float dz) {
    target->transform->position[0] += dx;
    target->transform->position[2] += dz;
    cam->Update(1.0f);
  }
  float Distance() const {
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float c = cam->m_xPosition.m_valueAim[i] - cam->m_xTrackingPosition.m_valueAim[i];
      d += c * c;
    }
    return sqrtf(d);
  }
  ScriptedNode* node = nullptr;
  ScriptedChaseCamera* cam = nullptr;
  CFWorldNode* target = nullptr;
};

}  // namespace

TEST_F(ChaseCamera, ByDefaultItSits520BehindAnd22AndAHalfDegreesAbove) {
  EXPECT_FLOAT_EQ(cam->m_fTargetXAngle, 5.8904862f);
  EXPECT_FLOAT_EQ(cam->m_fDefaultDistance, 520.0f);
  // A reset alone (the camera not updating) places it at the distance along the default pitch.
  cam->m_pxCameraFlags.boActive = 0;
  cam->Reset(ECHASECAM_RESETSTATE_BEHIND, 0.0f);
  const float* aim = cam->m_xPosition.m_valueAim;
  EXPECT_NEAR(Distance(), 520.0f, 1e-2f);
  EXPECT_NEAR(aim[1], 520.0f * sinf(22.5f * 0.017453292f), 1e-2f) << "above";
  EXPECT_NEAR(aim[0], 0.0f, 1e-3f);
  EXPECT_GT(aim[2], 0.0f) << "behind a target facing -z";
  EXPECT_EQ(cam->m_xPosition.m_value[2], aim[2]) << "a reset places it at once";
  EXPECT_EQ(cam->m_pxCameraFlags.boNoVerticalTrack, 1u);
  // Updating, the distance keeper brings the horizontal distance to 520 and keeps the height.
  cam->m_pxCameraFlags.boActive = 1;
  for (int i = 0; i < 60; ++i) cam->Update(1.0f);
  EXPECT_NEAR(hypotf(aim[0], aim[2]), 520.0f, 0.1f);
  EXPECT_NEAR(aim[1], 520.0f * sinf(22.5f * 0.017453292f), 1e-2f);
  // The node's fix-up takes the entity class's angles in degrees.
  CIECChaseCamera settings;
  cam->SetupAngleValues(settings.defaultXAngle, settings.minXAngle, settings.maxXAngle, settings.minYAngle,
                        settings.maxYAngle);
  EXPECT_FLOAT_EQ(cam->m_fDefaltXAngle, ChaseCamWrap(-22.5f * 0.017453292f + 6.2831855f));
  EXPECT_FLOAT_EQ(g_globalData.fCamRotationMovement, cam->m_fDefaltXAngle);
}

TEST_F(ChaseCamera, FullStickTurnsTheHeadingByAFortiethOfARadianAndAHalf) {
  CFController controller;
  CFWorldNodeController pad;
  pad.controller = &controller;
  cam->m_pxController = &pad;
  _TBIInputChannel channels[13] = {};
  _TBIInputChannel* table[13];
  for (int i = 0; i < 13; ++i) table[i] = &channels[i], channels[i].maxValue = 100;
  controller.channels = table;
  controller.fNoofInputs = 13;
  channels[2].value = -100;  // full left
  cam->Input(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boRotateYLeft, 1u);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boManualControl, 1u);
  EXPECT_FLOAT_EQ(cam->m_fRotateYSpeed, 0.025f);
  EXPECT_FLOAT_EQ(cam->m_fOverideYAngle, 1.5f);
  cam->UpdateCameraYRotation(1.0f);
  EXPECT_NEAR(cam->m_fLastYRotationChange, 0.0375f, 1e-5f);
  // A locked side pulls the camera in instead of turning.
  cam->LockControls(ECHASECAM_DIRECTION_LEFT, 1);
  cam->Input(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boRotateYLeft, 0u);
  EXPECT_LT(cam->m_fDistanceModifier, 1.0f);
  channels[2].value = 0;
  cam->Input(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boManualLockLeft, 0u) << "releasing the stick releases the lock";
  controller.channels = nullptr;
  controller.fNoofInputs = 0;
  pad.controller = nullptr;
  cam->m_pxController = nullptr;
}

TEST_F(ChaseCamera, AnIdleTargetSwingsBehindAfterASecondAndAHalfAndARequestAtOnce) {
  cam->m_pxChaseCamFlags.boAlwaysRotateBehind = 1;
  CFSystem::deltaTSeconds = 0.5f;
  cam->m_pxChaseCamFlags.boTargetMoving = 1;
  cam->UpdateAlwaysRotateBehind();
  cam->m_pxChaseCamFlags.boTargetMoving = 0;
  const float expected[] = {0.005f, 0.005f, 0.005f, 0.03f};  // the timer goes 1.0, 0.5, 0.0, below
  for (float speed : expected) {
    cam->UpdateAlwaysRotateBehind();
    EXPECT_FLOAT_EQ(cam->m_fTargetYSpeed, speed);
    EXPECT_FLOAT_EQ(cam->m_fTargetXSpeed, speed == 0.005f ? 0.05f : 0.03f);
  }
  cam->m_pxChaseCamFlags.boTargetMoving = 1;
  cam->UpdateAlwaysRotateBehind();
  cam->m_pxChaseCamFlags.boTargetMoving = 0;
  cam->ForceRotateBehind();
  cam->UpdateAlwaysRotateBehind();
  EXPECT_FLOAT_EQ(cam->m_fTargetYSpeed, 0.25f) << "a request swings at once, faster";
  EXPECT_EQ(cam->m_pxChaseCamFlags.boExternalRotateBehindRequest, 0u);
}

TEST_F(ChaseCamera, ATargetPullingAwayIsFollowedAndOneFarAwayResetsTheCamera) {
  Step(0.0f, -10.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boTargetMoving, 1u);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boPulled, 1u) << "the distance grew by more than 1.5 squared";
  Step(0.0f, 0.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boTargetMoving, 0u);
  // More than twice the distance away: reset to the current heading at the end of that update.
  Step(0.0f, -2000.0f);
  EXPECT_NEAR(Distance(), 520.0f, 15.0f) << "back at about its distance (the reset's own update keeps it)";
  EXPECT_NEAR(cam->m_xPosition.m_value[2], cam->m_xPosition.m_valueAim[2], 1e-3f) << "placed at once";
}

TEST_F(ChaseCamera, EightySixtiethsWithoutSightResetTheCamera) {
  cam->blockedRays = 0x1F;
  for (int frame = 1; frame < 80; ++frame) {
    cam->Update(1.0f);
    ASSERT_FLOAT_EQ(cam->m_fLOSResetCount, (float)frame);
    ASSERT_EQ(cam->m_pxChaseCamFlags.boNoLOS, 1u);
  }
  cam->Update(1.0f);
  EXPECT_EQ(cam->m_fLOSResetCount, 0.0f);
  cam->blockedRays = 0;
  cam->Update(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boNoLOS, 0u);
}

TEST_F(ChaseCamera, OnlyTheLeftRayBlockedTurnsTheCameraAwayAndLocksLeftSteering) {
  const struct Row {
    unsigned int blocked;
    bool manual;
    float overide;
    unsigned int lockLeft, lockUp;
  } rows[] = {
      {1u << ECHASECAM_DIRECTION_LEFT, false, -1.5f, 1, 0},
      {1u << ECHASECAM_DIRECTION_RIGHT, false, 1.5f, 0, 0},
      {1u << ECHASECAM_DIRECTION_CENTER, false, 0.0f, 0, 0},  // the centre ray alone changes nothing
      {1u << ECHASECAM_DIRECTION_UP, false, 0.0f, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.blocked);
    cam->blockedRays = 0;
    cam->Reset(ECHASECAM_RESETSTATE_BEHIND, 0.0f);
    cam->m_fOverideYAngle = 0.0f;
    cam->blockedRays = r.blocked;
    cam->rayCalls = 0;
    cam->CheckCameraLOS(1.0f);
    EXPECT_FLOAT_EQ(cam->m_fOverideYAngle, r.overide);
    EXPECT_EQ(cam->m_pxChaseCamFlags.boManualLockLeft, r.lockLeft);
    EXPECT_EQ(cam->m_pxChaseCamFlags.boManualLockUp, r.lockUp);
    if (r.overide != 0.0f) {
      EXPECT_FLOAT_EQ(cam->m_fRotateYSpeed, 0.025f);
      EXPECT_EQ(cam->m_pxChaseCamFlags.boLOSRotateY, 1u);
      EXPECT_FLOAT_EQ(cam->m_fYLosTimer, 1.5f);
      cam->UpdateCameraYRotation(1.0f);
      EXPECT_NEAR(fabsf(cam->m_fLastYRotationChange), 0.0375f, 1e-5f);
    }
  }
  // Every ray clear while the target moves: the locks are released.
  cam->LockControls(ECHASECAM_DIRECTION_LEFT, 1);
  cam->blockedRays = 0;
  cam->m_pxChaseCamFlags.boTargetMoving = 1;
  cam->CheckCameraLOS(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boManualLockLeft, 0u);
}

TEST_F(ChaseCamera, PropsThatFadeInFrontOfTheCameraNeverBlock) {
  CPropBase* fading = AddBare(new ("File", 0, 0x1001) CPropBase(), "fading");
  fading->m_boFadeInFrontOfCamera = 1;
  cam->blocker = fading;
  cam->blockedRays = 0x1F;
  cam->sphereHits = true;
  cam->CheckCameraLOS(1.0f);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boNoLOS, 0u);
  EXPECT_EQ(cam->m_eFirstLOSToCollide, ECHASECAM_DIRECTION_NOOF);
  float start[4] = {0, 0, 0, 1}, motion[4] = {10, 0, 0, 1}, out[4], n[4], reset[4], impact[4];
  EXPECT_EQ(cam->CheckForAndResolveCollisions(start, motion, out, n, reset, impact), 0);
}

// A fresh fader shows how often it was asked to fade out: the first request starts the fade and leaves
// the restore timer alone, every later one finds it fading and sets the timer.
TEST_F(ChaseCamera, APropInFrontOfTheCameraGetsOneFadeForEachSightLineOrSweepThatTouchesIt) {
  CPropBase* props[3];
  for (int i = 0; i < 3; ++i) {
    props[i] = AddBare(new ("File", 0, 0x1001) CPropBase(), ("fading" + std::to_string(i)).c_str());
    props[i]->m_boFadeInFrontOfCamera = 1;
  }
  const auto fresh = [&]() {
    for (CPropBase* p : props) p->m_pxFadeManager->Init(1.0f);
  };
  const auto state = [](CPropBase* p) { return p->m_pxFadeManager->m_xCameraAlphaData.xAlphaDate.eAlphaFadeState; };
  const auto restore = [](CPropBase* p) { return p->m_pxFadeManager->m_xCameraAlphaData.fRestoreTimer; };
  // The left ray touches the first prop, the up and down rays the second, no ray the third.
  fresh();
  cam->rayBlockers[ECHASECAM_DIRECTION_LEFT] = props[0];
  cam->rayBlockers[ECHASECAM_DIRECTION_UP] = cam->rayBlockers[ECHASECAM_DIRECTION_DOWN] = props[1];
  cam->blockedRays = (1u << ECHASECAM_DIRECTION_LEFT) | (1u << ECHASECAM_DIRECTION_UP) | (1u << ECHASECAM_DIRECTION_DOWN);
  cam->rayCalls = 0;
  cam->CheckCameraLOS(1.0f);
  EXPECT_EQ(cam->rayCalls, ECHASECAM_DIRECTION_NOOF);
  EXPECT_EQ(state(props[0]), EACTORALPHAFADESTATE_FADINGOUT);
  EXPECT_EQ(restore(props[0]), 0.0f) << "one fade for one ray";
  EXPECT_EQ(state(props[1]), EACTORALPHAFADESTATE_FADINGOUT);
  EXPECT_EQ(restore(props[1]), FADE_PROP_MESH_RESTORE_DELAY) << "a second fade for the second ray";
  EXPECT_EQ(state(props[2]), EACTORALPHAFADESTATE_VISIBLE) << "no ray, no fade";
  EXPECT_EQ(cam->m_eFirstLOSToCollide, ECHASECAM_DIRECTION_NOOF) << "and none of them blocks";
  // A sweep that touches the third prop fades it once; a motion too small to sweep fades nothing.
  fresh();
  cam->blocker = props[2];
  cam->sphereHits = true;
  float start[4] = {0, 0, 0, 1}, motion[4] = {10, 0, 0, 1}, tiny[4] = {0.00005f, 0, 0, 1}, out[4], n[4], reset[4],
        impact[4];
  EXPECT_EQ(cam->CheckForAndResolveCollisions(start, tiny, out, n, reset, impact), 0);
  EXPECT_EQ(state(props[2]), EACTORALPHAFADESTATE_VISIBLE);
  EXPECT_EQ(cam->CheckForAndResolveCollisions(start, motion, out, n, reset, impact), 0);
  EXPECT_EQ(state(props[2]), EACTORALPHAFADESTATE_FADINGOUT);
  EXPECT_EQ(restore(props[2]), 0.0f) << "one fade for one sweep";
  EXPECT_EQ(state(props[0]), EACTORALPHAFADESTATE_VISIBLE);
}

TEST_F(ChaseCamera, TheSweepSlidesOffSurfacesAndATinyMotionMakesNoSweep) {
  float start[4] = {0, 100, 0, 1}, out[4], n[4], reset[4], impact[4];
  float tiny[4] = {0.00005f, -0.00009f, 0.0f, 1.0f};
  cam->sphereHits = true;
  cam->sphereCalls = 0;
  EXPECT_EQ(cam->CheckForAndResolveCollisions(start, tiny, out, n, reset, impact), 0);
  EXPECT_EQ(cam->sphereCalls, 0);
  float motion[4] = {0, -40, 10, 1};
  ASSERT_EQ(cam->CheckForAndResolveCollisions(start, motion, out, n, reset, impact), 1);
  EXPECT_FLOAT_EQ(reset[1], 100.0f - 20.0f + 0.2f) << "0.2 off the contact plane";
  EXPECT_FLOAT_EQ(out[1], 80.2f) << "the end slid onto the plane";
  EXPECT_FLOAT_EQ(out[2], 10.0f);
  // Eight hits in one update: the camera aim is the last valid reset position.
  for (int i = 0; i < 4; ++i) cam->m_vAimPositionAtStartOfUpdate[i] = start[i];
  cam->m_xPosition.m_valueAim[0] = 0.0f, cam->m_xPosition.m_valueAim[1] = 60.0f, cam->m_xPosition.m_valueAim[2] = 0.0f;
  cam->UpdateCameraCollision(1.0f);
  EXPECT_EQ(cam->sphereCalls, 1 + 8);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boColliding, 1u);
  // The scripted surface is always met half way: each pass slides the end to 0.2 past the contact.
  float m = -40.0f, lastReset = 0.0f;
  for (int pass = 0; pass < 8; ++pass) {
    const float contact = 100.0f + m * 0.5f;
    lastReset = contact + 0.2f;
    m = lastReset - 100.0f;
  }
  EXPECT_FLOAT_EQ(cam->m_xPosition.m_valueAim[1], lastReset);
  EXPECT_FLOAT_EQ(cam->m_fCollisionTimer, 1.5f);
}

TEST_F(ChaseCamera, TheDistanceModifierFloorsAndRecoversAfterTheCollisionTimer) {
  for (int i = 0; i < 100; ++i) cam->PullInCamera(1.0f);
  EXPECT_FLOAT_EQ(cam->m_fDistanceModifier, 0.55f);
  EXPECT_EQ(cam->PullInCamera(1.0f), 0);
  cam->m_fCollisionTimer = 1.5f;
  cam->m_pxChaseCamFlags.boTargetMoving = 1;
  CFSystem::deltaTSeconds = 0.5f;
  for (int i = 0; i < 3; ++i) {
    cam->UpdateCameraCollision(1.0f);  // no motion, no hit: the timer runs down
    EXPECT_FLOAT_EQ(cam->m_fDistanceModifier, i < 2 ? 0.55f : 0.555f) << i;
  }
  cam->UpdateCameraCollision(1.0f);
  EXPECT_FLOAT_EQ(cam->m_fDistanceModifier, 0.56f) << "0.005 a sixtieth";
  cam->m_fDistanceModifier = 0.999f;
  cam->PushOutCamera(1.0f);
  EXPECT_FLOAT_EQ(cam->m_fDistanceModifier, 1.0f);
  EXPECT_EQ(cam->PushOutCamera(1.0f), 0);
}

TEST_F(ChaseCamera, HintsLastOneUpdateAndAHintOnceBoxSuppressesItselfWhenThePlayerSteers) {
  CTriggerBoxCameraHint box;
  box.m_xHintInfo.boSetDistance = 1;
  box.m_xHintInfo.fDistance = 200.0f;
  box.m_xHintInfo.eHintMode = EPSECAMERA_HINT_MODE_HINT_ONCE;
  CChaseCamera::TriggerBoxCameraHintCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_CAMERA_HINT, target,
                                             node, &box);
  EXPECT_EQ(cam->m_xHintRequest.boHintActive, 1);
  cam->UpdateHintInfo();
  EXPECT_FLOAT_EQ(cam->m_fTargetDistance, 200.0f);
  cam->ResetHintInfo();
  EXPECT_FLOAT_EQ(cam->m_fTargetDistance, 520.0f) << "a hint lasts one update";
  // The player steers inside the box: the next report suppresses it instead of hinting.
  cam->m_pxChaseCamFlags.boRotateYLeft = 1;
  cam->RequestHint(&box.m_xHintInfo);
  cam->UpdateHintInfo();
  EXPECT_EQ(cam->m_pxChaseCamFlags.boDisableHint, 1u);
  cam->ResetHintInfo();
  CChaseCamera::TriggerBoxCameraHintCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_CAMERA_HINT, target,
                                             node, &box);
  EXPECT_EQ(box.m_boWhileInTriggerSupress, 1);
  EXPECT_EQ(cam->m_pxChaseCamFlags.boDisableHint, 0u);
  EXPECT_EQ(cam->m_xHintRequest.boHintActive, 0);
  // Other kinds and states are not hints.
  CChaseCamera::TriggerBoxCameraHintCallback(ETRIGGERSTATE_INBOX_WAITING, EPSETRIGGER_TYPE_CAMERA_HINT, target, node,
                                             &box);
  EXPECT_EQ(cam->m_xHintRequest.boHintActive, 0);
  // A pitch request from code: degrees, negated above.
  cam->RequestHintXAngleChange(10.0f, 1, EPSECAMERA_HINT_SPEED_FAST, EPSECAMERA_HINT_MODE_NO_CONTROL);
  EXPECT_FLOAT_EQ(cam->m_xHintRequest.fXAngleRequestValue, -0.17453292f);
  EXPECT_FLOAT_EQ(cam->m_xHintRequest.fXOrientationSpeed, 0.25f);
}

TEST_F(ChaseCamera, AHintTurnsFromTheHeadingTheCameraHadNotFromWhereItsAimWasCarried) {
  for (int i = 0; i < 60; ++i) cam->Update(1.0f);
  // The aim carried half a radian round the target since the last update (as a moving target does).
  float* aim = cam->m_xPosition.m_valueAim;
  const float* P = cam->m_xTrackingPosition.m_valueAim;
  const float vx = aim[0] - P[0], vz = aim[2] - P[2], c = cosf(0.5f), s = sinf(0.5f);
  const float heading = ChaseCamWrap(atan2f(vx, vz));
  cam->m_fCurrentYAngle = heading;
  aim[0] = P[0] + vx * c + vz * s;
  aim[2] = P[2] - vx * s + vz * c;
  const float radius = hypotf(aim[0] - P[0], aim[2] - P[2]);
  // A hint asking for the heading the camera had: it is turned back there and stays.
  cam->m_xHintRequest.boYOrientationRequest = 1;
  cam->m_fTargetYAngle = heading;
  cam->m_fTargetYSpeed = 0.1f;
  cam->UpdateCameraYRotation(1.0f);
  EXPECT_NEAR(cam->m_fCurrentYAngle, heading, 1e-4f);
  EXPECT_NEAR(aim[0] - P[0], vx, 1e-2f);
  EXPECT_NEAR(aim[2] - P[2], vz, 1e-2f);
  EXPECT_NEAR(hypotf(aim[0] - P[0], aim[2] - P[2]), radius, 1e-2f) << "at the same distance";
  // Without a hint the carried aim is where the heading is measured: nothing turns it back.
  aim[0] = P[0] + vx * c + vz * s;
  aim[2] = P[2] - vx * s + vz * c;
  cam->m_xHintRequest.boYOrientationRequest = 0;
  cam->m_pxChaseCamFlags.boPulled = 1;
  cam->m_fTargetYAngle = ChaseCamWrap(heading + 0.5f);
  cam->UpdateCameraYRotation(1.0f);
  EXPECT_NEAR(cam->m_fCurrentYAngle, ChaseCamWrap(heading + 0.5f), 1e-3f);
}
