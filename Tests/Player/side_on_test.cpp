// The side-on movement along the track: the stick limit, a wall that stops the track and steps it
// back through the history, the drift followed without a set velocity, the skid's direction and ramp,
// a jump pad's arc and landing, and which contacts count as walls.
#include <math.h>

#include "flight_support.h"
#include "bCollision/simulationContact.h"
#include "bMaths/quat.h"
#include "qexp_Set2_5DSkid.h"

namespace {

class SideOn : public flighttest::FlightLevel {
 protected:
  void SetUp() override {
    FlightLevel::SetUp();
    level->m_eGameType = EPSEGAMETYPE_2_5D_PLATFORM;
    player->m_eCurrentGameType = EPSEGAMETYPE_2_5D_PLATFORM;
    level->m_px2_5DTrackSpline = travel;
    body.feSimulationObjectNode = player;
    ASSERT_EQ(player->InitSplineTravelLevel(), 1);
    Step(1.0f / 60.0f);
  }
  void TearDown() override {
    level->m_px2_5DTrackSpline = nullptr;
    FlightLevel::TearDown();
  }
};

TEST_F(SideOn, TheStickKeepsOnlyItsSidewaysPartFullLengthWhenMostlySideways) {
  const struct {
    float x, z, outX;
  } rows[] = {{0.6f, 0.3f, sqrtf(0.45f)}, {0.9f, 0.8f, 1.0f}, {-0.9f, 0.8f, -1.0f}, {0.3f, 0.6f, 0.3f}, {0.0f, 1.0f, 0.0f}};
  for (const auto& r : rows) {
    float v[4] = {r.x, 0.0f, r.z, 1.0f};
    CPropMainCharacter::LimitInput2_5D(v);
    EXPECT_NEAR(v[0], r.outX, 1e-5f) << r.x << " " << r.z;
    EXPECT_EQ(v[2], 0.0f);
  }
}

TEST_F(SideOn, TheCommonMovementDrivesTheTrackEachFrame) {
  travel->ResetSplineTime(30.0f);
  player->m_fLastSplinePosTime[0] = -1.0f;
  player->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement;
  player->CommonMovement();
  EXPECT_FLOAT_EQ(player->m_fLastSplinePosTime[0], 30.0f) << "the history moved on to the track's time";
  EXPECT_EQ(player->m_fLastSplinePosTime[1], -1.0f);
}

TEST_F(SideOn, AWallInFrontStopsTheTrackAndStepsItBackWhileTheContactLasts) {
  player->m_fLastSplinePosTime[0] = 10.0f;
  player->m_fLastSplinePosTime[1] = 8.0f;
  travel->m_fTValue = 12.0f;
  // The track time after each frame in contact with a wall ahead.
  const float times[] = {10.0f, 8.0f, 6.0f, 4.0f};
  for (float t : times) {
    player->m_boInContactWithWall = 1;
    player->m_boWallContactFront = 1;
    player->Update2_5D(1);
    EXPECT_FLOAT_EQ(travel->m_fTValue, t);
    EXPECT_EQ(travel->m_fSpeed, 0.0f) << "the track stops";
    EXPECT_EQ(player->m_boInContactWithWall, 0) << "a contact lasts one frame";
  }
  // A wall behind pushes the other way.
  for (float t : {6.0f, 8.0f}) {
    player->m_boInContactWithWall = 1;
    player->m_boWallContactFront = 0;
    player->Update2_5D(1);
    EXPECT_FLOAT_EQ(travel->m_fTValue, t);
  }
}

TEST_F(SideOn, WithoutASetVelocityTheTrackFollowsTheCharactersDrift) {
  float at[4], q[4];
  travel->ResetSplineTime(50.0f);
  travel->GetCurrentSplinePosition(at, q);
  // The character stands 30 ahead of its track point, along the track.
  Place(player, at[0], at[1], at[2] + 30.0f);
  bmVanillaQuatToDirection(player->m_vCurrentOrientation, q, nullptr);
  player->m_vCurrentOrientation[1] = 0.0f;
  player->Update2_5D(0);
  EXPECT_NEAR(fabsf(travel->m_fSpeed), 30.0f * 0.5f * 60.0f, 1e-2f) << "half the gap a sixtieth, as a speed";
  float before[4];
  memcpy(before, at, sizeof before);
  travel->Update();
  travel->GetCurrentSplinePosition(at, nullptr);
  EXPECT_GT(at[2], before[2]) << "towards the character";
}

TEST_F(SideOn, ASkidAgainstTheTracksDirectionAimsItsLevelAtZero) {
  const struct {
    int enable;
    float speed;
    int forward;
    float aim;
  } rows[] = {{1, 500.0f, 1, 1.0f}, {1, -500.0f, 1, 0.0f}, {1, 500.0f, 0, 0.0f}, {1, -500.0f, 0, 1.0f}, {0, 500.0f, 1, 0.0f}};
  for (const auto& r : rows) {
    travel->m_bForwardTravel = r.forward;
    player->m_fCurrSkidSpeed = 77.0f;
    player->m_boDoneFirstSkid = 1;
    CFSet2_5DSkid b;
    b.enableSkid = (char)r.enable;
    b.skidSpeed = r.speed;
    Set2_5DSkid(&b);
    EXPECT_EQ(player->m_xSkidLevel.m_valueAim, r.aim) << r.speed << " " << r.forward;
    EXPECT_EQ(player->m_fSkidSpeed, r.speed);
    // A skid that aims on starts from nothing, and ramps in only after touching the ground.
    EXPECT_EQ(player->m_fCurrSkidSpeed, r.aim != 0.0f ? 0.0f : 77.0f);
    EXPECT_EQ(player->m_boDoneFirstSkid, r.aim != 0.0f ? 0 : 1);
  }
  travel->m_bForwardTravel = 1;
}

TEST_F(SideOn, AJumpPadsArcPeaksAtHalfItsLengthAndLandsAtItsTime) {
  for (int saveMinimum : {0, 1}) {
    player->m_fMinimumTime = 5.0f;
    player->m_boLaunched = 1;
    player->m_fLaunchCycle = 0.0f;
    SetVector(player->m_vLaunchStartPos, 0.0f, 0.0f, 0.0f);
    SetVector(player->m_vLaunchEndPos, 0.0f, 0.0f, 1000.0f);
    player->m_fDistance = 1000.0f;
    player->m_fLandTime = 60.0f;
    player->m_boSaveMinimum = saveMinimum;
    // Half the flight in one frame: the cycle is 0.5 when the height is taken.
    Step(0.5f / 0.8f);
    player->Update2_5D(1);
    EXPECT_NEAR(player->nextTransform->position[1], 500.0f, 2.0f) << "half the jump's length above the line";
    EXPECT_EQ(player->m_boLaunched, 1);
    player->Update2_5D(1);
    EXPECT_NEAR(player->nextTransform->position[1], 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(player->nextTransform->position[2], 500.0f);
    EXPECT_EQ(player->m_boLaunched, 0) << "landed";
    EXPECT_FLOAT_EQ(travel->m_fTValue, 60.0f);
    EXPECT_EQ(player->m_fLastSplinePosTime[0], 60.0f);
    EXPECT_EQ(player->m_fLastSplinePosTime[1], 60.0f);
    EXPECT_EQ(player->m_fMinimumTime, saveMinimum ? 60.0f : 5.0f);
  }
}

TEST_F(SideOn, OnlySurfacesSteeperThan45DegreesAreWalls) {
  const float h = sqrtf(0.5f);
  const struct {
    const char* what;
    float n[3];
    bool wall;
  } rows[] = {{"a vertical wall", {0.0f, 0.0f, -1.0f}, true},
              {"a floor", {0.0f, 1.0f, 0.0f}, false},
              {"a ceiling", {0.0f, -1.0f, 0.0f}, false},
              {"a steep slope", {0.9f, 0.4359f, 0.0f}, true},
              {"exactly 45 degrees", {h, h, 0.0f}, false},
              {"exactly 45 degrees overhead", {h, -h, 0.0f}, false}};
  for (const auto& r : rows) {
    _TBSimulationContact contact = {};
    for (int k = 0; k < 3; ++k) contact.collision.normal[k] = r.n[k];
    contact.body1 = &body;
    player->m_boInContactWithWall = 0;
    EXPECT_EQ(CPropMainCharacter::Level2_5DContactCallback(nullptr, &body, nullptr, &contact, 1), 1);
    EXPECT_EQ(player->m_boInContactWithWall, r.wall ? 1 : 0) << r.what;
  }
  // A wall whose normal points against the track's direction lies ahead; the body's side flips it.
  float q[4], f[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  travel->GetCurrentSplinePosition(nullptr, q);
  bmVanillaQuatRotateVector(q, f);
  for (int side : {0, 1}) {
    _TBSimulationContact contact = {};
    for (int k = 0; k < 3; ++k) contact.collision.normal[k] = -f[k];
    contact.body1 = side ? nullptr : &body;
    contact.body2 = side ? &body : nullptr;
    CPropMainCharacter::Level2_5DContactCallback(nullptr, &body, nullptr, &contact, 1);
    EXPECT_EQ(player->m_boWallContactFront, side ? 0 : 1) << side;
  }
}

}  // namespace
