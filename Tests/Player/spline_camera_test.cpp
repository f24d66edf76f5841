// The spline camera of the flying levels: its fix-up onto the flight's spline, following the tracking
// transform behind the flyer (turned about while flying backwards, smoothed), its snapshot record, and
// "SetActiveSplineCheckpoint".
#include <math.h>

#include "flight_support.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "bMaths/quat.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "qexp_RefPointSplineTrigger.h"
#include "qfscriptcalllog.h"

namespace {

using flighttest::FlightLevel;

// The flight level is extended with a flying profile owned by the fixture, which the player points
// at during each test. Load brings the camera to its state after loading, and the tests then
// change the player, the spline time or the frame time and call Update, the snapshot functions or
// the checkpoint action. The expected placement comes from the spline manager's tracking
// transform, so no track coordinates are written into the tests.
class SplineCam : public FlightLevel {
 protected:
  void SetUp() override {
    FlightLevel::SetUp();
    // The distance the camera keeps behind the track point along its own view axis, as the
    // placement test checks.
    profile.m_fFlyForwardOffset = 50.0f;
    profile.m_fPlayerOnSpline = 1.0f;
    profile.m_fFuelSegments = 20.0f;
    player->m_pxControlFlyingProfile = &profile;
    savedDelta = CFSystem::deltaT60ths;
  }
  void TearDown() override {
    // The frame time is a static shared with other tests, so the value found at the start is put
    // back.
    CFSystem::deltaT60ths = savedDelta;
    // The profile is a member of the fixture, so the player lets go of it before the level is
    // taken down.
    player->m_pxControlFlyingProfile = nullptr;
    FlightLevel::TearDown();
  }
  /// The camera as a level's load leaves it: its camera made, then every fix-up pass.
  void Load() {
    // Clearing the manager makes the fix-up find it again, so a second Load within one test starts
    // from the same state as the first.
    camera->m_pxSplineManager = nullptr;
    camera->InitialiseFromStructure(nullptr);
    // Both pass numbers are inclusive, and the passes run in rising order.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) camera->PostLoadFixup(level, pass);
  }
  /// The direction the camera looks along (its Z axis).
  static void ViewAxis(const float* q, float* axis) {
    axis[0] = axis[1] = 0.0f, axis[2] = 1.0f, axis[3] = 1.0f;
    bmVanillaQuatRotateVector(q, axis);
  }
  CCharacterControlFlyingProfile profile = {};
  float savedDelta = 1.0f;
};

TEST_F(SplineCam, TheLoadTakesTheTargetSplineDisabledAndPlacesTheViewAtItsStart) {
  // Time 40 and the enabled flag are set first so that the load has something to undo: the checks
  // below expect time 0 and a disabled manager.
  travel->ResetSplineTime(40.0f);
  travel->nodeFlags.enabled = 1;
  Load();
  ASSERT_NE(camera->baseTrans, nullptr);
  EXPECT_EQ(camera->m_pxSplineManager, travel);
  EXPECT_EQ(camera->camera->transform, camera->baseTrans) << "the engine camera looks through it";
  EXPECT_EQ(camera->nextTransform, camera->baseTrans);
  EXPECT_EQ(travel->nodeFlags.enabled, 0u) << "the flight starts it";
  EXPECT_EQ(travel->m_fTValue, 0.0f) << "back at the spline's start";
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(camera->baseTrans->orientation[i], travel->trackingTrans->orientation[i]);
  EXPECT_EQ(camera->pollFlags.update, 1u) << "it updates before the camera manager enables it";
  camera->EnableNode(1);
  EXPECT_EQ(travel->nodeFlags.enabled, 1u) << "the manager goes with the camera";
}

// The forward round has to come first, because it stores the axis that the backward round is
// compared with. Backwards, the axis changes sign, and the offset of -50 along it puts the camera
// on the other side of the track point.
TEST_F(SplineCam, FlyingBackwardsTurnsTheViewAboutAndTakesTheOffsetAlongTheTurnedAxis) {
  float forwardAxis[4] = {};
  for (float backwards : {0.0f, 1.0f}) {
    // Set before Load, so the load already places the view turned about. That is why Update then
    // has no turn left to report.
    player->m_fFlyBackwards = backwards;
    Load();
    // Smoothing covers a tenth of the way per sixtieth, so ten sixtieths give the full 1.0.
    CFSystem::deltaT60ths = 10.0f;  // the whole way in one update
    camera->Update();
    const float* track = travel->trackingTrans->position;
    float axis[4];
    ViewAxis(camera->baseTrans->orientation, axis);
    if (backwards == 0.0f) {
      for (int i = 0; i < 4; ++i) forwardAxis[i] = axis[i];
      ASSERT_GT(fabsf(axis[2]), 0.9f) << "the test spline runs along z";
    }
    const float sign = backwards == 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(axis[i], sign * forwardAxis[i], 1e-4f) << "backwards " << backwards << " axis " << i;
      EXPECT_NEAR(camera->baseTrans->position[i], track[i] - 50.0f * axis[i], 1e-3f) << "backwards " << backwards;
    }
    // With x, y and z at zero the quaternion is the identity, whichever sign w has.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera->m_qAngularChange[i], 0.0f, 1e-5f) << "no turn this frame";
    // The camera manager's update of the camera base keeps the placement.
    const float placed[3] = {camera->baseTrans->position[0], camera->baseTrans->position[1], camera->baseTrans->position[2]};
    // The positions must match exactly afterwards, since this update may not move a camera that
    // has already been placed.
    camera->m_pxCamera->UpdateTransform(1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(camera->baseTrans->position[i], placed[i]) << "backwards " << backwards;
  }
}

TEST_F(SplineCam, ATurnAboutIsSmoothedByATenthASixtiethAndReportedAsTheFramesChange) {
  Load();
  const float before[4] = {camera->baseTrans->orientation[0], camera->baseTrans->orientation[1],
                           camera->baseTrans->orientation[2], camera->baseTrans->orientation[3]};
  // Changed after Load, unlike in the placement test, so the next Update meets a half turn that
  // still has to be made.
  player->m_fFlyBackwards = 1.0f;
  CFSystem::deltaT60ths = 1.0f;
  camera->Update();
  // The dot product of two unit quaternions is the cosine of half the angle between them. A tenth
  // of 180 degrees is 18, half of that is 9 degrees or 0.05 pi, and its cosine is about 0.988. The
  // absolute value is taken because q and -q are the same rotation.
  const float dot = fabsf(bmVanillaQuatDot(before, camera->baseTrans->orientation));
  EXPECT_NEAR(dot, cosf(0.05f * 3.14159265f), 1e-4f) << "a tenth of the half turn";
  // A half turn has w = cos(90 degrees) = 0, whereas the smoothed 18 degrees would give 0.988.
  EXPECT_NEAR(fabsf(camera->m_qAngularChange[3]), 0.0f, 1e-4f) << "the change reported is the whole half turn";
}

TEST_F(SplineCam, TheSnapshotMovesTheLiveManagerOnByAHalfAndRestoresRoomAndTime) {
  Load();
  CFWorldNodeRoom* room = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "cockpitroom");
  level->currentRoom = room;
  travel->ResetSplineTime(30.0f);
  char record[256] = {};
  char* cursor = record;
  g_ppSaveDataPos = &cursor;
  camera->UserFunction1(nullptr);
  const long written = cursor - record;
  // Writing is not free of side effects: it moves the live manager from 30 to 30.5, and the read
  // below restores that same 30.5.
  EXPECT_EQ(travel->m_fTValue, 30.5f) << "kept on the live manager";
  unsigned int crc = 0;
  // The cursor goes back to the start, where the room's CRC is the first thing in the record.
  cursor = record;
  UtilReadUint32(&cursor, &crc);
  EXPECT_EQ(crc, room->crc);
  EXPECT_GT(written, 4) << "the manager's record follows";

  // Room, time and turn are all changed, so each check after the read depends on the restore.
  level->currentRoom = nullptr;
  travel->ResetSplineTime(80.0f);
  camera->m_qAngularChange[0] = 0.5f;
  cursor = record;
  camera->UserFunction2(nullptr);
  EXPECT_EQ(cursor - record, written);
  EXPECT_EQ(level->currentRoom, room);
  EXPECT_EQ(travel->m_fTValue, 30.5f);
  EXPECT_EQ(camera->m_qAngularChange[0], 0.0f);

  // Cut short inside the room's name: refused, logged, nothing read.
  level->currentRoom = nullptr;
  cursor = record;
  // Two bytes in lies the middle of the four-byte CRC. The cursor has to stay at the start, so not
  // even part of the name counts as read.
  g_pSaveDataRecordEnd = record + 2;
  testing::internal::CaptureStderr();
  camera->UserFunction2(nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  EXPECT_EQ(cursor, record);
  EXPECT_EQ(level->currentRoom, nullptr);
  EXPECT_NE(log.find("cut short"), std::string::npos) << log;
}

// Fuel is first raised to the next multiple of the segment value, and then 500 divided by that
// value is added, with 100 as the limit. For 20 segments and fuel 90 that is (4 + 1) x 20 + 25 =
// 125, cut to 100.
TEST_F(SplineCam, ACheckpointRoundsTheFuelUpToItsSegmentAndAddsFiveMore) {
  struct {
    float segments, fuel, left;
  } const rows[] = {
      {20.0f, 37.0f, 65.0f},   // (1 + 1) x 20 + 25
      {20.0f, 40.0f, 85.0f},   // on a segment's edge: the next one up
      {20.0f, 0.0f, 45.0f},
      {20.0f, 90.0f, 100.0f},  // never above a full tank
      {10.0f, 37.0f, 90.0f},   // (3 + 1) x 10 + 50
      {0.0f, 37.0f, 37.0f},    // a profile without segments: no division by zero, the tank as it was
  };
  for (const auto& r : rows) {
    profile.m_fFuelSegments = r.segments;
    player->m_fFuel = r.fuel;
    // Run without a trigger, so nothing is used up and the action can repeat for each row.
    RunAction(qftools::WsActionEntry("SetActiveSplineCheckpoint"));
    EXPECT_FLOAT_EQ(player->m_fFuel, r.left) << r.segments << " segments, fuel " << r.fuel;
  }
}

TEST_F(SplineCam, ASplineTriggerFiresItsCheckpointOnceAndNothingHappensDuringDeath) {
  CRefPointSplineTrigger* trigger = AddBare(new ("File", 0, 0x1001) CRefPointSplineTrigger(), "checkpoint1");
  // The class is a local, so the trigger's pointer to it is cleared before the test ends.
  CECRefPointSplineTrigger triggerClass;
  trigger->entityClass = &triggerClass;
  trigger->nodeFlags.enabled = 1;
  player->m_fFuel = 37.0f;
  g_scriptCallLog.Clear();
  RunAction(qftools::WsActionEntry("SetActiveSplineCheckpoint"), trigger);
  EXPECT_EQ(player->m_fFuel, 65.0f);
  EXPECT_EQ(trigger->nodeFlags.enabled, 0u) << "used";
  EXPECT_TRUE(WorkingSaved());
  EXPECT_EQ(player->m_afMessageTimeLeft[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_CHECKPOINT], 2.0f);
  // The text stops after the 255, so the count does not depend on any later arguments.
  const std::string sound = "PlaySound(" + Hex(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_CHECKPOINTPASSED]) + ", 255";
  EXPECT_EQ(Count(sound), 1);
  // Fuel goes back to 37 so that a second award would show. The call log is not cleared, so the
  // sound's count has to stay at 1.
  player->m_fFuel = 37.0f;
  RunAction(qftools::WsActionEntry("SetActiveSplineCheckpoint"), trigger);
  EXPECT_EQ(player->m_fFuel, 37.0f) << "the second pass of the same trigger does nothing";
  EXPECT_EQ(Count(sound), 1);
  trigger->entityClass = nullptr;

  // The action is run without the used trigger here, so it is the death state alone that holds the
  // fuel at 37.
  Enter(&player->m_xStates.xDeath);
  RunAction(qftools::WsActionEntry("SetActiveSplineCheckpoint"));
  EXPECT_EQ(player->m_fFuel, 37.0f) << "dying: nothing";
}

}  // namespace
