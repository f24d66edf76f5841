// The rail, LAN and 2.5D cameras, their script actions, and the camera-hint box.
#include <math.h>

#include <string>
#include <vector>

#include "camera_support.h"
#include "Cameras/CCamera2_5D.h"
#include "Cameras/CChaseCameraNode.h"
#include "Cameras/CLANCamera.h"
#include "Cameras/CRailCamera.h"
#include "Cameras/CTriggerBoxCameraHint.h"
#include "Cameras/CameraFade.h"
#include "Game/SweptVolumeCollision.h"
#include "LevelObjects/CSplineManager.h"
#include "Props/CPropBase.h"
#include "qexp_TriggerBox.h"
#include "qexp_TriggerBoxCameraHint.h"

using namespace cameratest;
using gametest::Nd;

namespace {

// Adds nothing to CameraTest; it gives these tests their own suite name.
class CameraKinds : public CameraTest {};

// --- The rail camera ---

TEST(RailCameraSpeed, TimedRailsTakeLengthOverTimeAndABadTimeFallsBackToTheSpeed) {
  // Uses a plain TEST because RailCameraSpeed needs just the settings and a length, with no level.
  // A timed rail divides length by time, 1000 / 10 = 100; a time of 0 or less uses travelSpeed
  // instead, here 7.
  struct Row {
    const char* what;
    char timeTravel;
    float travelTime, travelSpeed, length, speed;
  } rows[] = {
      {"by time", 1, 10.0f, 7.0f, 1000.0f, 100.0f},
      {"by speed", 0, 10.0f, 7.0f, 1000.0f, 7.0f},
      {"a time of 0", 1, 0.0f, 7.0f, 1000.0f, 7.0f},
      {"a negative time", 1, -4.0f, 7.0f, 1000.0f, 7.0f},
  };
  for (const Row& r : rows) {
    CIECRailCamera s;
    s.timeTravel = r.timeTravel;
    s.travelTime = r.travelTime;
    s.travelSpeed = r.travelSpeed;
    testing::internal::CaptureStderr();
    const float speed = RailCameraSpeed(s, r.length);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(speed, r.speed) << r.what;
    // Catches a division by a time of 0, which would give infinity.
    EXPECT_TRUE(std::isfinite(speed)) << r.what;
    // Compares two truth values, so the warning must be present for the bad times and absent for
    // the good rows.
    EXPECT_EQ(log.find("WARNING travel time") != std::string::npos, r.timeTravel && r.travelTime <= 0.0f) << r.what << log;
  }
}

TEST_F(CameraKinds, ARailRestartsWhenActivatedAndStopsWhenLeft) {
  CECRailCamera* s = nullptr;
  CRailCameraNode* rail = Camera<CRailCameraNode, CECRailCamera>("rail", &s);
  s->spline.nodeCrc = gametest::N("travel");
  s->spline.nodePtr = travel;
  s->timeTravel = 1;
  s->travelTime = 10.0f;
  s->orientationSpeed = 0.5f;
  rail->PostLoadFixup(level, fFirstFixupPassNumber);
  CRailCamera* camera = rail->m_pxRailCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->m_pxSplineManager, travel);
  EXPECT_FLOAT_EQ(camera->m_fSpeed, 10.0f) << "100 units in 10 seconds";
  EXPECT_FLOAT_EQ(camera->m_xTracker.m_factor, 0.5f);
  // The rail is moved along and given another speed first, so that the values checked after the
  // switch show that activation has reset both.
  travel->ResetSplineTime(60.0f);
  travel->SetSpeed(3.0f);
  // A cut with a blend time of 0 makes the rail camera current at once, so its effects can be
  // checked without updates.
  cameras->SwitchToCamera(rail, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, 0.0f, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(travel->m_fTValue, 0.0f) << "back to the rail's start";
  EXPECT_FLOAT_EQ(travel->m_fSpeed, 10.0f);
  EXPECT_EQ(travel->nodeFlags.enabled, 1u);
  EXPECT_FLOAT_EQ(camera->m_xNextState.vPosition[2], 6.5f) << "on the rail";
  // Scripts change its speed and turning speed.
  RunAction(E("SetRailCameraSplineSpeed").Set("camera", {Nd("rail")}).Set("splineSpeed", {25.0}));
  // The action writes the camera's own speed and, as this rail is running, the spline manager's
  // too. Both must agree, because activation copies the camera's speed to the spline.
  EXPECT_FLOAT_EQ(camera->m_fSpeed, 25.0f);
  EXPECT_FLOAT_EQ(travel->m_fSpeed, 25.0f);
  RunAction(E("SetRailCameraOrientationSpeed").Set("camera", {Nd("rail")}).Set("orientationSpeed", {0.125}));
  EXPECT_FLOAT_EQ(camera->m_xTracker.m_factor, 0.125f);
  camera->UnsetAsCurrentCamera();
  EXPECT_EQ(travel->nodeFlags.enabled, 0u) << "the rail stops while another camera is the view";
}

TEST_F(CameraKinds, RailActionsLeaveOtherCamerasAlone) {
  CCameraBaseNode* plain = Camera("plain");
  // Any camera has this tracker, so an action that skipped the check for a rail camera would
  // change it here.
  const float factor = plain->m_pxCamera->m_xTracker.m_factor;
  RunAction(E("SetRailCameraOrientationSpeed").Set("camera", {Nd("plain")}).Set("orientationSpeed", {0.75}));
  RunAction(E("SetRailCameraSplineSpeed").Set("camera", {Nd("plain")}).Set("splineSpeed", {5.0}));
  EXPECT_EQ(plain->m_pxCamera->m_xTracker.m_factor, factor);
}

// --- The LAN camera ---

// A LAN camera whose fade queries report one fading prop.
class ScriptedLANCamera : public CLANCamera {
 public:
  int TraceFadeRay(const float*, const float*, CSweptVolumeCollisioninfo* hits, int) override {
    ++rays;
    return Report(hits);
  }
  int TraceFadeSphere(const float*, float radius, CSweptVolumeCollisioninfo* hits, int) override {
    lastRadius = radius;
    return Report(hits);
  }
  int Report(CSweptVolumeCollisioninfo* hits) {
    if (!blocker) return 0;
    // Clears the caller's record first, so that no stale field is read along with the prop. The
    // array must have room for one hit; the limit passed in isn't consulted.
    hits[0] = CSweptVolumeCollisioninfo{};
    hits[0].pxSimObject = blocker;
    return 1;
  }
  // Not owned: the prop belongs to the test's level and must outlive the queries.
  CPropBase* blocker = nullptr;
  int rays = 0;
  float lastRadius = 0.0f;
};
class ScriptedLANNode : public CLANCameraNode {
 public:
  // Makes the node build the scripted camera, which is what makes the static_cast to
  // ScriptedLANCamera in the fading test valid.
  CFCamera* CreateCamera() override { return new ("File", 0, 0x1001) ScriptedLANCamera(); }
};

TEST_F(CameraKinds, TheLANCameraStandsBeyondItsAnchorAtItsPitch) {
  CFWorldNode* focus = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "focus");
  // The anchor's height of 500 is far from the target's 20, so a camera that took its height from
  // the wrong one would miss by 480.
  focus->transform->position[0] = 0.0f, focus->transform->position[1] = 500.0f, focus->transform->position[2] = 100.0f;
  CFWorldNode* target = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "target");
  target->transform->position[1] = 20.0f;
  struct Row {
    const char* what;
    int below;
    // The sine of the 30 degree pitch, negative when the camera is to stand below the target.
    float heightOverAnchor;
  } rows[] = {{"above", 0, 0.5f}, {"below", 1, -0.5f}};
  for (const Row& r : rows) {
    CECLANCamera* s = nullptr;
    // The row's text also names the node, so the two passes don't create nodes of the same name.
    ScriptedLANNode* node = Camera<ScriptedLANNode, CECLANCamera>(r.what, &s);
    s->infocusTarget.nodePtr = focus;
    s->infocusTarget.nodeCrc = gametest::N("focus");
    s->distance = 200.0f;
    s->xAngle = 30.0f;
    s->xAngleBelowTarget = (char)r.below;
    node->PostLoadFixup(level, fFirstFixupPassNumber);
    CLANCamera* c = node->LANCamera();
    c->SetTarget(target);
    c->UpdateNewPosition(1.0f);
    const float* p = c->m_xNextState.vPosition;
    // 200 times 0.5 is 100, so the camera stands at height 120 in the first row and at -80 in the
    // second.
    EXPECT_NEAR(p[1], 20.0f + 200.0f * r.heightOverAnchor, 1e-3f) << r.what << ": the target's height, whatever the anchor's";
    // The target is at z 0 and the anchor at z 100, so beyond the anchor is further along +z: 100
    // + 200 * 0.866 = 273.2. The factor 0.017453292 turns degrees into radians.
    EXPECT_NEAR(p[2], 100.0f + 200.0f * cosf(30.0f * 0.017453292f), 1e-2f) << r.what << ": beyond the anchor";
    EXPECT_NEAR(p[0], 0.0f, 1e-3f) << r.what;
  }
}

TEST_F(CameraKinds, WithoutAnInFocusNodeTheLANCameraKeepsItsViewAndPropsFadeWithoutPushingIt) {
  ScriptedLANNode* node = Camera<ScriptedLANNode>("lan");
  ScriptedLANCamera* c = static_cast<ScriptedLANCamera*>(node->LANCamera());
  CFWorldNode* target = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "target");
  c->SetTarget(target);
  // An arbitrary marker: if the update computed a position without an anchor, 33 would be
  // overwritten.
  c->m_xNextState.vPosition[0] = 33.0f;
  c->UpdateNewPosition(1.0f);
  EXPECT_EQ(c->m_xNextState.vPosition[0], 33.0f);
  CPropBase* fading = AddBare(new ("File", 0, 0x1001) CPropBase(), "fading");
  // The flag that lets a prop fade; the solid prop below goes without it and isn't counted.
  fading->m_boFadeInFrontOfCamera = 1;
  c->blocker = fading;
  c->clipNearDist = 2.0f;
  // The camera is marked active by hand, as the test doesn't switch to it through the camera
  // manager.
  c->m_pxCameraFlags.boActive = 1;
  c->Update(1.0f);
  EXPECT_EQ(c->rays, 1);
  EXPECT_FLOAT_EQ(c->lastRadius, 6.0f) << "the near clip plus 4";
  EXPECT_EQ(c->m_xNextState.vPosition[0], 33.0f) << "the camera never moves round what is in the way";
  CSweptVolumeCollisioninfo hits[2] = {};
  hits[0].pxSimObject = fading;
  CPropBase* solid = AddBare(new ("File", 0, 0x1001) CPropBase(), "solid");
  hits[1].pxSimObject = solid;
  EXPECT_EQ(CameraFadeHits(hits, 2), 1) << "only props that fade in front of the camera";
}

// --- The 2.5D camera ---

TEST_F(CameraKinds, The2_5DCameraStandsBesideTheTrackAndFlipsSides) {
  // The camera takes its track from the player's last spline position and direction. Here the
  // track passes (10, 0, 0) and runs along x, so its side is the z axis.
  player->m_vLastSplinePos[0][0] = 10.0f, player->m_vLastSplinePos[0][1] = 0.0f, player->m_vLastSplinePos[0][2] = 0.0f;
  player->m_vLastSplineOri[0][0] = 1.0f, player->m_vLastSplineOri[0][1] = 0.0f, player->m_vLastSplineOri[0][2] = 0.0f;
  CECCamera2_5D* s = nullptr;
  CCamera2_5DNode* node = Camera<CCamera2_5DNode, CECCamera2_5D>("side", &s);
  node->PostLoadFixup(level, fFirstFixupPassNumber);
  CCamera2_5D* c = node->Camera2_5D();
  // No setting was changed, so these are the entity class's default distance and height.
  EXPECT_FLOAT_EQ(c->m_fDistanceFromNode, 1000.0f);
  EXPECT_FLOAT_EQ(c->m_fCameraHeight, 400.0f);
  // A step of 1 takes the camera all the way to its place, so the position can be checked exactly.
  c->SetCameraPosition(1.0f);
  EXPECT_FLOAT_EQ(c->m_xNextState.vPosition[0], 10.0f);
  EXPECT_FLOAT_EQ(c->m_xNextState.vPosition[1], 400.0f);
  EXPECT_FLOAT_EQ(c->m_xNextState.vPosition[2], 1000.0f) << "to the track's side";
  EXPECT_FLOAT_EQ(c->m_vLookAtPosition[1], 150.0f);
  c->m_boFlipSide = 1;
  c->SetCameraPosition(1.0f);
  EXPECT_FLOAT_EQ(c->m_xNextState.vPosition[2], -1000.0f) << "the mirror position across the track";
  // The track point follows by 5 % an update.
  player->m_vLastSplinePos[0][0] = 110.0f;
  // The track point goes from 10 towards 110 by 0.05 of the gap, 5 units, and so reaches 15.
  c->SetCameraPosition(0.05f);
  EXPECT_FLOAT_EQ(c->m_vTrackPosition[0], 15.0f);
}

TEST_F(CameraKinds, Set2_5DCameraDistanceZoomsOverTimeAndOffsetsMoveTheView) {
  CCamera2_5DNode* node = Camera<CCamera2_5DNode, CECCamera2_5D>("side");
  node->PostLoadFixup(level, fFirstFixupPassNumber);
  CCamera2_5D* c = node->Camera2_5D();
  // The script gives percentages: a scale of 200 becomes an aim of 2.0, and a speed of 10 a factor
  // of 0.1 for each step.
  RunAction(E("Set2_5DCameraDistance").Set("camera", {Nd("side")}).Set("scale", {200.0}).Set("speed", {10.0}));
  EXPECT_FLOAT_EQ(c->m_xDistanceScale.m_valueAim, 2.0f);
  EXPECT_FLOAT_EQ(c->m_xDistanceScale.m_factor, 0.1f);
  CFSystem::deltaT60ths = 1.0f;
  float last = c->m_xDistanceScale.m_value;
  for (int i = 0; i < 200; ++i) {
    c->m_xDistanceScale.Update(1.0f);
    // The scale may stand still but must not drop on its way up, which rules out overshooting and
    // swinging back.
    EXPECT_GE(c->m_xDistanceScale.m_value, last);
    last = c->m_xDistanceScale.m_value;
  }
  EXPECT_NEAR(last, 2.0f, 1e-3f) << "distance and heights doubled over time";
  RunAction(E("Set2_5DCameraOffsets").Set("camera", {Nd("side")}).Set("positionOffset", {1.0, 2.0, 3.0}).Set("rotationOffset", {0.0, 90.0, 0.0}));
  EXPECT_FLOAT_EQ(c->m_vCameraRelativeOffset[1], 2.0f);
  // The script's angles are in degrees. A quaternion holds the sine of half the angle, so 90
  // degrees gives sin 45, about 0.7071; fabsf leaves the direction of the turn open.
  EXPECT_NEAR(fabsf(c->m_qOrientationOffset[1]), sinf(3.14159265f / 4.0f), 1e-5f) << "a quarter turn about y";
}

// --- Camera hints and trigger boxes ---

TEST_F(CameraKinds, AHintOnceBoxStaysSilentUntilTheTargetHasLeft) {
  CTriggerBoxCameraHint* box = AddBare(new ("File", 0, 0x1001) CTriggerBoxCameraHint(), "box");
  box->InitNode();
  // A cube reaching 50 each way from its centre, so x 0 and 10 are inside and 500 is outside.
  box->xMin = box->yMin = box->zMin = -50.0f;
  box->xMax = box->yMax = box->zMax = 50.0f;
  box->m_eTriggerType = EPSETRIGGER_TYPE_CAMERA_HINT;
  box->m_boActive = 1;
  CFWorldNode* target = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "target");
  // The target's steps: inside, inside, outside, inside again; the box silenced before the first.
  struct Row {
    float x;
    ETriggerState reported;
    int suppressedAfter;
  } rows[] = {
      {0.0f, ETRIGGERSTATE_NOTINBOX, 1},
      {10.0f, ETRIGGERSTATE_NOTINBOX, 1},
      {500.0f, ETRIGGERSTATE_NOTINBOX, 0},
      {0.0f, ETRIGGERSTATE_INBOX_PERFORMACTION, 0},
  };
  // Set by hand to stand for a hint already given. While it is set, a target inside is reported as
  // outside; the first step outside clears it, and the next entry triggers again.
  box->m_boWhileInTriggerSupress = 1;
  for (const Row& r : rows) {
    target->transform->position[0] = r.x;
    // Each step gets a fresh timer, so no waiting time carries over from one row to the next.
    float timer = 0.0f;
    EXPECT_EQ(box->IsNodeInTriggerBox(target, &timer), r.reported) << r.x;
    EXPECT_EQ(box->m_boWhileInTriggerSupress, r.suppressedAfter) << r.x;
  }
}

TEST_F(CameraKinds, AHintBoxTakesItsHintFromItsClassAndActivateTriggerBoxOnlySwitchesBoxes) {
  CTriggerBoxCameraHint* box = AddBare(new ("File", 0, 0x1001) CTriggerBoxCameraHint(), "box");
  CECTriggerBoxCameraHint* s = new ("File", 0, 0x1001) CECTriggerBoxCameraHint();
  // Distance needs its own switch as well as a value; both must reach the hint info for the
  // distance to be requested.
  s->setDistance = 1;
  s->distance = 321.0f;
  s->hintMode = EPSECAMERA_HINT_MODE_HINT_ONCE;
  box->entityClass = s;
  box->PostLoadFixup(level, fFirstFixupPassNumber);
  EXPECT_EQ(box->m_pxEntityInfo, s);
  EXPECT_EQ(box->m_xHintInfo.boSetDistance, 1);
  EXPECT_FLOAT_EQ(box->m_xHintInfo.fDistance, 321.0f);
  EXPECT_EQ(box->m_xHintInfo.eHintMode, EPSECAMERA_HINT_MODE_HINT_ONCE);
  EXPECT_EQ(box->m_xHintInfo.pxOrientationNode, nullptr);
  // Without an orientation node the hint still brings its distance and mode to the chase camera.
  CChaseCameraNode* chase = Camera<CChaseCameraNode, CECChaseCamera>("chase");
  CChaseCamera* camera = chase->ChaseCamera();
  // Called directly, as a trigger box would report a target inside. The chase camera is found
  // through the node passed in, and the hint is read from the box into a request on that camera.
  CChaseCamera::TriggerBoxCameraHintCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_CAMERA_HINT, player,
                                             chase, box);
  EXPECT_EQ(camera->m_xHintRequest.boHintActive, 1);
  EXPECT_EQ(camera->m_xHintRequest.boDistanceActiveRequest, 1);
  EXPECT_FLOAT_EQ(camera->m_xHintRequest.fDistanceRequestValue, 321.0f);
  // No orientation node means that no turn is requested, while the distance request stands on its
  // own.
  EXPECT_EQ(camera->m_xHintRequest.boYOrientationRequest, 0);
  EXPECT_EQ(camera->m_xHintRequest.eHintMode, EPSECAMERA_HINT_MODE_HINT_ONCE);
  // "ActivateTriggerBox" switches trigger boxes and leaves every other node alone.
  RunAction(E("ActivateTriggerBox").Set("triggerBox", {Nd("box")}).Set("activate", {1}));
  EXPECT_EQ(box->m_boActive, 1);
  // Switching on and then off shows that the activate value is obeyed and not merely toggled.
  RunAction(E("ActivateTriggerBox").Set("triggerBox", {Nd("box")}).Set("activate", {0}));
  EXPECT_EQ(box->m_boActive, 0);
  CCameraBaseNode* notABox = Camera("notabox");
  // All flags are compared as one word, so a change to any of them on the wrong kind of node is
  // caught.
  const unsigned int flags = notABox->nodeFlags.allFlags;
  RunAction(E("ActivateTriggerBox").Set("triggerBox", {Nd("notabox")}).Set("activate", {1}));
  EXPECT_EQ(notABox->nodeFlags.allFlags, flags);
}

}  // namespace
