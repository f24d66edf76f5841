// The camera base: ground-following tracking, field-of-view changes, wobble, rooms, the erratic frame
// test, targets and the node's fix-up from its entity class.
#include "camera_support.h"

#include <math.h>

#include "Game/UtilMaths.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldSector.h"
#include "qfsimworld.h"

using namespace cameratest;

namespace {

class CameraBase : public CameraTest {
 protected:
  /// A target node at (x, y, z).
  CFWorldNode* Target(float x, float y, float z) {
    CFWorldNode* t = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST), "target");
    t->InitNode();
    Place(t, x, y, z);
    return t;
  }
};

}  // namespace

TEST_F(CameraBase, GroundFollowingKeepsTheTrackingPointAtMost110BelowTheTarget) {
  CCameraBaseNode* node = Camera("c");
  CCameraBase* c = node->m_pxCamera;
  CFWorldNode* target = Target(0.0f, 500.0f, 0.0f);
  c->SetTarget(target);
  c->m_pxCameraFlags.boNoVerticalTrack = 1;
  for (float& v : c->m_xNextState.vPosition) v = 0.0f;
  c->m_xNextState.vPosition[2] = -300.0f;
  c->m_xNextState.vPosition[3] = 1.0f;
  // No ground under the target (the level has no sectors): far above it.
  c->TrackTarget(1.0f, 1);
  EXPECT_EQ(c->m_fGroundHeight, UTIL_ALTITUDE_NONE);
  EXPECT_EQ(c->m_xYTracker.m_value[1], 500.0f - CAMERA_GROUND_FOLLOW_MAX_HEIGHT);
  // Not instant: the homer moves towards the new aim, no further.
  Place(target, 0.0f, 700.0f, 0.0f);
  c->TrackTarget(1.0f, 0);
  EXPECT_GT(c->m_xYTracker.m_value[1], 390.0f);
  EXPECT_LE(c->m_xYTracker.m_value[1], 590.0f);
  // The orientation looks from the camera towards the point raised by the orientation offset.
  c->m_fTargetOrientOffset = 110.0f;
  Place(target, 0.0f, 0.0f, 300.0f);
  c->TrackTarget(1.0f, 1);
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bmVanillaQuatRotateVector(c->m_xNextState.qOrientation, forward);
  EXPECT_NEAR(forward[1], 0.0f, 1e-4f) << "the point is level with the camera";
  EXPECT_NEAR(fabsf(forward[2]), 1.0f, 1e-4f);
}

TEST_F(CameraBase, GroundFollowingMeasuresTheGroundUnderTheTargetInTheLevelsFirstSector) {
  // The level's first sector holds ground whose top lies at y 0 under the origin (a ball of radius
  // 1000).
  CFWorldSector sector("sector", nullptr, nullptr);
  CFWorldNodeSimulation simulation;
  ASSERT_TRUE(qftest::MakeSimulation(simulation.Simulation()));
  qftest::AddStaticSphere(simulation.Simulation(), 0.0f, -1000.0f, 0.0f, 1000.0f);
  simulation.fAttachToSector(&sector);
  CFWorldSector* sectors[1] = {&sector};
  CFWorldSector** const oldSectors = level->sectors;
  const int oldCount = level->noofSectors;
  level->sectors = sectors;
  level->noofSectors = 1;
  CCameraBase* c = Camera("c")->m_pxCamera;
  CFWorldNode* target = Target(0.0f, 80.0f, 0.0f);
  c->SetTarget(target);
  c->m_pxCameraFlags.boNoVerticalTrack = 1;
  // Within 110 of the ground: the tracking point is on the ground under the target.
  c->TrackTarget(1.0f, 1);
  EXPECT_NEAR(c->m_fGroundHeight, 80.0f, 1e-2f);
  EXPECT_NEAR(c->m_xYTracker.m_value[1], 0.0f, 1e-2f);
  // Higher: the ground is measured, and the tracking point stays 110 below the target.
  Place(target, 0.0f, 400.0f, 0.0f);
  c->TrackTarget(1.0f, 1);
  EXPECT_NEAR(c->m_fGroundHeight, 400.0f, 1e-2f);
  EXPECT_NEAR(c->m_xYTracker.m_value[1], 400.0f - CAMERA_GROUND_FOLLOW_MAX_HEIGHT, 1e-2f);
  // Off the ground's edge there is nothing under it: 110 below as well.
  Place(target, 1500.0f, 50.0f, 0.0f);
  c->TrackTarget(1.0f, 1);
  EXPECT_EQ(c->m_fGroundHeight, UTIL_ALTITUDE_NONE);
  EXPECT_NEAR(c->m_xYTracker.m_value[1], 50.0f - CAMERA_GROUND_FOLLOW_MAX_HEIGHT, 1e-2f);
  level->sectors = oldSectors;
  level->noofSectors = oldCount;
}

TEST_F(CameraBase, TheSameFieldOfViewTwiceChangesTheEngineOnce) {
  CCameraBase* c = Camera("c")->m_pxCamera;
  c->SetNextFoV(60.0f);
  EXPECT_FLOAT_EQ(c->hFov, 60.0f);
  EXPECT_FLOAT_EQ(c->m_xCurrentState.fFoV, 60.0f);
  c->hFov = 10.0f;  // marks whether the engine is told again
  c->SetNextFoV(60.0f);
  EXPECT_FLOAT_EQ(c->hFov, 10.0f) << "no second engine change";
  c->SetNextFoV(50.0f);
  EXPECT_FLOAT_EQ(c->hFov, 50.0f);
}

TEST_F(CameraBase, AWobbleStartsWithinItsViolenceAndFallsLinearlyToNothing) {
  CCameraBaseNode* node = Camera("c");
  CCameraBase* c = node->m_pxCamera;
  const float violence = 12.0f, duration = 2.0f;
  c->ErraticWobble(violence, duration);
  EXPECT_FLOAT_EQ(c->m_fWobbleViolence, violence / duration);
  CFSystem::deltaTSeconds = 0.5f;
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    const float amount = violence * (1.0f - 0.5f * step / duration);
    unsigned int state = 77u + step;
    bHoldRand = state;
    c->UpdateTransform(1.0f);
    for (int i = 0; i < 3; ++i) {
      state = state * 214013u + 2531011u;
      const float r = (float)((state >> 16) & 0x7FFF);
      const float expected = step < 4 ? r * (1.0f / 32767.0f) * amount : 0.0f;
      EXPECT_FLOAT_EQ(node->transform->position[i] - c->m_xNextState.vPosition[i], expected) << i;
      EXPECT_GE(node->transform->position[i] - c->m_xNextState.vPosition[i], 0.0f);
      EXPECT_LE(node->transform->position[i] - c->m_xNextState.vPosition[i], violence);
    }
  }
  EXPECT_LE(c->m_fWobbleDuration, 0.0f);
}

TEST_F(CameraBase, SetRoomTakesTheRoomsSectorOrTheOneGivenWithoutARoom) {
  CCameraBase* c = Camera("c")->m_pxCamera;
  c->m_pxCameraNode = nullptr;  // no reattachment of the node
  CFWorldSector other("Other", nullptr, level);
  c->SetRoom(nullptr, &other, 1);
  EXPECT_EQ(c->m_pxRoom, nullptr);
  EXPECT_EQ(c->m_pxSector, &other);
  CFWorldNodeRoom room;
  room.sector = sector;
  c->SetRoom(&room, &other, 0);
  EXPECT_EQ(c->m_pxRoom, &room);
  EXPECT_EQ(c->m_pxSector, sector);
}

TEST_F(CameraBase, TheErraticFrameTestAlternatesTheFirstTargetRateAndLeavesTheLast) {
  CECCameraBase* settings = nullptr;
  CCameraBaseNode* node = Camera("c", &settings);
  node->m_pxCamera->m_pxCameraNode = node;
  settings->eraticFrameTest = 1;
  CFSystem* saved = feSystem;
  feSystem = new ("File", 0, 0x100D) CFSystem();
  const float expected[] = {30.0f, 60.0f, 30.0f};
  for (float fps : expected) {
    node->m_pxCamera->Update(1.0f);
    EXPECT_EQ(feSystem->targetFPS[0], fps);
  }
  settings->eraticFrameTest = 0;
  node->m_pxCamera->Update(1.0f);
  EXPECT_EQ(feSystem->targetFPS[0], 30.0f) << "the last rate written stays";
  delete feSystem;
  feSystem = saved;
}

TEST_F(CameraBase, TargetsAreNodesOrActorNodeInstances) {
  CCameraBase* c = Camera("c")->m_pxCamera;
  CFWorldNode* target = Target(1.0f, 2.0f, 3.0f);
  c->SetTarget(nullptr);
  EXPECT_EQ(c->m_pxTarget, nullptr);
  c->SetTarget(target);
  EXPECT_EQ(c->m_pxCameraFlags.boTrackTypeNode, 1u);
  EXPECT_EQ(c->m_pvTrackingPos, target->transform->position);
  _TFNodeInstancePtr instance = {};
  c->SetTargetNodeInstance(&instance);
  EXPECT_EQ(c->m_pxCameraFlags.boTrackTypeNode, 0u);
  EXPECT_EQ(c->m_pvTrackingPos, nullptr);
  c->TrackTarget(1.0f, 1);  // an instance without a resource has no position: nothing moves
  EXPECT_EQ(c->m_xNextState.qOrientation[3], 1.0f);
}

TEST_F(CameraBase, TheNodesFixupCarriesItsEntityClassOntoTheCamera) {
  CECCameraBase* settings = nullptr;
  CCameraBaseNode* node = Camera("c", &settings);
  CFWorldNode* target = Target(0.0f, 0.0f, 100.0f);
  settings->target.nodeCrc = gametest::N("target");
  settings->track = 1;
  settings->supressRoomSectorLoading = 1;
  settings->holdGameObjects = 1;
  settings->holdPlayer = 0;
  node->PostLoadFixup(level, fFirstFixupPassNumber);
  CCameraBase* c = node->m_pxCamera;
  EXPECT_EQ(c->m_pxCameraNode, node);
  EXPECT_EQ(c->m_pxTarget, target);
  EXPECT_EQ(c->m_pxCameraFlags.boTrack, 1u);
  EXPECT_EQ(c->m_pxCameraFlags.boSupressRoomSectorLoading, 1u);
  EXPECT_EQ(c->m_pxHoldStateFlags.allFlags, 0x80000000u | 0x40000000u | 0x10000000u | 0x08000000u);
  EXPECT_EQ(node->nextTransform, node->transform);
  EXPECT_EQ(node->m_pxEntityInfo, settings);
  cameras->ActivateCamera(node);
  EXPECT_EQ(g_globalData.m_boSupressRoomSectorLoading, 1);
}
