// The race objects of a driving level: the checkpoint timer over sequences of checkpoints (bonuses,
// skips, backwards crossings of the lap line, the predicted first crossing), its clock (low time, out of
// time and the restart, infinite time), the wrong-way tracker round a three-knot spline, and the engine
// sound's cross-fade by the smoothed speed.
#include <string.h>

#include <vector>

#include "Game/CGameProgress.h"
#include "bKernel/crc.h"
#include "drive_support.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "Props/CPropDrivingSpeedupPad.h"
#include "Props/CPropDrivingOpponent.h"
#include "Game/UtilSaveStream.h"
#include "Cameras/CDrivingCamera.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qfscriptcalllog.h"

namespace {

// Shared by the race objects' tests. Many of them build a timer or tracker of their own and step
// it by hand, so that no frame of the level interferes.
class DriveRace : public drivetest::DriveLevel {
 protected:
  // Counts the checkpoint sounds since the last Clear. The sequences below take one sound for one
  // bonus.
  int Bonuses() { return Count("PlaySound(" + Hex(Crc(DRIVING_SOUND_CHECKPOINT))); }
};

// --- Checkpoints -------------------------------------------------------------------------------------------

struct Crossing {
  // Counted from 1, as the first checkpoint a reset timer expects is number 1.
  int index;
  int final;
  int taken;  // what ReachCheckpoint returns
};

// A bonus is paid once for progress not made before. Crossing 2 twice is accepted, but the second
// time only sets the next number back from 3 to 2. After a full lap, crossing 3 backwards undoes
// the lap (lap 1, next 3), and crossing it again restores lap 2, next 1 without a fourth bonus.
TEST_F(DriveRace, CheckpointSequencesGiveEachNewStretchOfProgressOneBonus) {
  // A track of two checkpoints and the lap line (index 3, final).
  struct Row {
    const char* name;
    const char* world;
    std::vector<Crossing> crossings;
    int bonuses, lap, next;
    unsigned int bits;  // checkpoint and lap-end bits after the sequence
  } rows[] = {
      {"1, 2, 2", "Track", {{1, 0, 1}, {2, 0, 1}, {2, 0, 1}}, 2, 1, 2, 0x40000000u},
      {"3 before 2 is skipping", "Track", {{1, 0, 1}, {3, 0, 0}}, 1, 1, 2, 0x40000000u},
      {"a lap", "Track", {{1, 0, 1}, {2, 0, 1}, {3, 1, 1}}, 3, 2, 1, 0x60000000u},
      {"backwards over the line and forwards again", "QF 1_1_RACE",
       {{1, 0, 1}, {2, 0, 1}, {3, 1, 1}, {3, 1, 1}, {3, 1, 1}}, 3, 2, 1, 0x60000000u},
      {"the predicted first crossing does nothing", "Track", {{3, 1, 1}, {1, 0, 1}}, 1, 1, 2, 0x40000000u},
      {"a second early crossing sets the expectation back", "Track", {{3, 1, 1}, {3, 1, 1}}, 0, 0, 3, 0u},
      {"no prediction on the race levels", "QF 1_2_RACE", {{3, 1, 1}}, 0, 0, 3, 0u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The level's name decides whether the early first crossing is let pass, so each row sets it
    // before its timer is used.
    strcpy(level->worldName, r.world);
    // The timer keeps a pointer to this word, so the word is declared first and outlives it. It is
    // separate from the Drive state's own word, so no overlay clears its bits.
    DrivingMessageBitfield word;
    word.allBits = 0;
    CDrivingCheckpointTimer timer(&word);
    timer.Reset(30.0f);
    g_scriptCallLog.Clear();
    for (const Crossing& c : r.crossings) EXPECT_EQ(timer.ReachCheckpoint(c.index, 5.0f, c.final), c.taken) << c.index;
    EXPECT_EQ(Bonuses(), r.bonuses);
    // Exact comparison holds here, since 30 plus a few fives has no rounding in a float.
    EXPECT_EQ(timer.m_fRemainingTime, 30.0f + 5.0f * r.bonuses);
    EXPECT_EQ(timer.m_nLapNumber, r.lap);
    EXPECT_EQ(timer.m_nNextCheckNumber, r.next);
    EXPECT_EQ(word.allBits, r.bits);
  }
}

// Seven updates of 0.5 s take 3.5 s off the clock: 30 - 3.5 + 4.75 = 31.25 after the bonus. The
// whole seconds are recorded without their fractions, 4 gained and 3 used.
TEST_F(DriveRace, ABonusRecordsTheSecondsGainedAndUsedAndTheLapLineRefillsTheNitros) {
  settings->drivingNitros = 2;
  DrivingMessageBitfield word;
  word.allBits = 0;
  CDrivingCheckpointTimer timer(&word);
  timer.Reset(30.0f);
  CFSystem::deltaTSeconds = 0.5f;
  for (int i = 0; i < 7; ++i) timer.Update();
  EXPECT_EQ(timer.ReachCheckpoint(1, 4.75f, 0), 1);
  EXPECT_EQ(timer.m_nLastReceivedTime, 4);
  EXPECT_EQ(timer.m_nLastCheckTime, 3);
  EXPECT_EQ(timer.m_fTimeAtLastCheckpoint, 31.25f);
  Drive().m_nNumNitros = 0;
  // The final flag marks the lap line, not the index: checkpoint 2 serves as the line here and
  // brings the nitros back to the level's setting of 2.
  timer.ReachCheckpoint(2, 1.0f, 1);
  EXPECT_EQ(Drive().m_nNumNitros, 2);
  // The crossing leaves the lap time as it is; the message overlay sets it back after showing it.
  EXPECT_EQ(timer.m_fLapTime, 3.5f);
  word.bLoser = 1;
  EXPECT_EQ(timer.ReachCheckpoint(1, 1.0f, 0), 0) << "out of time nothing counts";
}

// --- The clock ---------------------------------------------------------------------------------------------

TEST_F(DriveRace, TheClockRaisesLowTimeOnCrossingTenSecondsAndLosesAtZeroAndRestartsTwoSecondsLater) {
  // Here the Drive state's own timer is used, because losing reaches beyond the clock: it drops
  // the speed boost and later asks for another state.
  Enter(&Drive());
  CDrivingCheckpointTimer& timer = *Drive().m_pxCheckpointTimer;
  DrivingMessageBitfield& word = Drive().m_xDrivingMessageBitField;
  CFSystem::deltaTSeconds = 0.25f;
  // The first update gives 10.25 s, which is not low, and the second gives 10.0 s, which is.
  timer.Reset(10.5f);
  timer.Update();
  EXPECT_FALSE(word.bLowTime);
  timer.Update();
  EXPECT_TRUE(word.bLowTime) << "10.0 s is low";
  // Cleared by hand as the overlay would after showing it. At 9.75 s the bit must stay down, since
  // only the crossing raises it.
  word.bLowTime = 0;
  timer.Update();
  EXPECT_FALSE(word.bLowTime) << "raised once, on crossing";
  // Gives the state a boost, so that its removal can be seen when the time runs out.
  Drive().m_pxSpeedBoost = new ("File", 0, 0x1001) CDrivingSpeedBoost{5.0f, 5.0f, 1.3f, 1.3f};
  // 38 updates take 9.5 s from the 9.75 s left, so 0.25 s remain and the next update is the losing
  // one.
  for (int i = 0; i < 38; ++i) timer.Update();
  EXPECT_FALSE(word.bLoser);
  // Taken before the losing update, so the later check also shows that this update adds nothing to
  // the lap time.
  const float lapTime = timer.m_fLapTime;
  timer.Update();
  EXPECT_TRUE(word.bLoser);
  EXPECT_EQ(timer.m_fRemainingTime, 0.0f);
  EXPECT_EQ(Drive().m_pxSpeedBoost, nullptr);
  // Seven updates are 1.75 s, one short of the two seconds. The state system is asked by hand
  // because no frame is run here.
  for (int i = 0; i < 7; ++i) timer.Update();
  EXPECT_EQ(timer.m_fLapTime, lapTime) << "out of time the lap time stands";
  player->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(Current(), &Drive()) << "1.75 s after";
  timer.Update();
  player->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(Current(), &player->m_xStates.xDeath) << "2.0 s after";
  // The restart leaves the message word empty and the countdown at its full 3 s, ready for the
  // next attempt.
  EXPECT_EQ(word.allBits, 0u);
  EXPECT_EQ(Drive().m_fStartCountdown, 3.0f);
}

TEST_F(DriveRace, WithInfiniteTimeTheClockStandsButTheLapTimeCounts) {
  CGameProgress* saved = g_globalData.m_pxGameProgress;
  CGameProgress progress;
  progress.m_boInfiniteTime = 1;
  // The global points at a local object until it is put back at the end. The checks are EXPECTs
  // for that reason: an ASSERT would leave early and keep the global pointing at a dead object.
  g_globalData.m_pxGameProgress = &progress;
  DrivingMessageBitfield word;
  word.allBits = 0;
  CDrivingCheckpointTimer timer(&word);
  timer.Reset(10.5f);
  CFSystem::deltaTSeconds = 0.25f;
  // 25 s in all, more than twice the time on the clock. Neither the low-time nor the loser bit may
  // appear, while the lap time reaches 25.
  for (int i = 0; i < 100; ++i) timer.Update();
  EXPECT_EQ(timer.m_fRemainingTime, 10.5f);
  EXPECT_EQ(word.allBits, 0u);
  EXPECT_EQ(timer.m_fLapTime, 25.0f);
  g_globalData.m_pxGameProgress = saved;
}

// --- The wrong-way tracker ---------------------------------------------------------------------------------

TEST_F(DriveRace, TheTrackerFollowsAThreeKnotLoopBothWaysAndFlagsTheWrongWay) {
  // Knots 0, 1, 2 at x = 0, 1000, 2000 on the line z = 0; the loop closes from 2 back to 0.
  CFWorldNodeSpline* spline = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), "track");
  // A fresh tracker stands with knot 0 behind it, knot 1 as the current one and knot 2 next.
  SetKnots(spline, {{0.0f, 0.0f}, {1000.0f, 0.0f}, {2000.0f, 0.0f}});
  DrivingMessageBitfield word;
  word.allBits = 0;
  CDrivingWrongWaySplineTracker tracker(spline, &word);
  auto knotsNow = [&] {
    return std::vector<int>{tracker.m_xPrev.m_nKnotNumber, tracker.m_xCurrent.m_nKnotNumber, tracker.m_xNext.m_nKnotNumber};
  };
  EXPECT_EQ(knotsNow(), (std::vector<int>{0, 1, 2}));
  // Headings along the line of knots with the fourth component 1. The tracker judges by heading
  // and position together, so each step below chooses both.
  float east[4] = {1.0f, 0.0f, 0.0f, 1.0f}, west[4] = {-1.0f, 0.0f, 0.0f, 1.0f};
  // Facing the current knot: nothing.
  Place(player, 500.0f, 0.0f, 0.0f);
  // At x = 500 knot 1 is still ahead, so the three knots stay and the answer is 0.
  EXPECT_EQ(tracker.Update(0.0f, east), 0);
  // Past knot 1, facing away from it, knot 2 nearer: forwards, the next knot wrapping to 0.
  Place(player, 1600.0f, 0.0f, 0.0f);
  // At x = 1600 knot 1 is 600 behind and knot 2 is 400 ahead, so the tracker moves on and answers
  // 1.
  EXPECT_EQ(tracker.Update(0.0f, east), 1);
  EXPECT_EQ(knotsNow(), (std::vector<int>{1, 2, 0}));
  // The position has to wrap together with the number: the next knot is again the one at x = 0.
  EXPECT_EQ(tracker.m_xNext.m_vPosition[0], 0.0f);
  // Turned round short of knot 2, knot 1 nearer: backwards, the wrong way.
  Place(player, 1400.0f, 0.0f, 0.0f);
  // At x = 1400 heading west, the current knot 2 is 600 behind and knot 1 is 400 ahead. The three
  // knots step back and the wrong-way bit is raised.
  EXPECT_EQ(tracker.Update(0.0f, west), 0);
  EXPECT_EQ(knotsNow(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(word.bWrongWay);
  // Still the wrong way, past knot 0's side: backwards again, the previous knot wrapping to 2.
  Place(player, 300.0f, 0.0f, 0.0f);
  // At x = 300 knot 1 is 700 behind and knot 0 is 300 ahead, so the tracker steps back once more,
  // across the loop's seam.
  EXPECT_EQ(tracker.Update(0.0f, west), 0);
  EXPECT_EQ(knotsNow(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(tracker.m_xPrev.m_vPosition[0], 2000.0f);
  EXPECT_TRUE(word.bWrongWay);
  // Facing the next knot again ends the wrong way.
  EXPECT_EQ(tracker.Update(0.0f, east), 1);
  // The heading alone clears the bit: the car has not moved, and knot 1 is still 700 away against
  // 300 to knot 0.
  EXPECT_FALSE(word.bWrongWay);
}

// --- The engine sound --------------------------------------------------------------------------------------

/// A sound context whose flat sounds are resources the test can read the volume of.
class EngineSounds : public CFSoundContext {
 public:
  EngineSounds() : CFSoundContext("CFSoundContext") {}
  // Sounds live as long as this context, not until they are stopped, so the engine and the test
  // can still read a sound after StopSound.
  ~EngineSounds() override {
    for (CFSoundResource* s : owned) delete s;
  }
  // Keeps only the CRC and the starting volume. The order of the calls does not matter to the
  // test, which finds the three loops through the engine's own pointers.
  CFSoundResource* StartSound(unsigned int, unsigned int soundCRC, unsigned int, int volume, unsigned int) override {
    CFSoundResource* s = new ("File", 0, 0x1001) CFSoundResource(0, soundCRC);
    s->volume = volume;
    owned.push_back(s);
    return s;
  }
  // Only notes the sound. Deleting it here would make the destructor delete it a second time.
  int StopSound(CFSoundResource* sound) override {
    stopped.push_back(sound);
    return 1;
  }
  std::vector<CFSoundResource*> owned, stopped;
};

TEST_F(DriveRace, TheEngineCrossFadesIdleLowAndHighBySmoothedSpeedWithHighNeverAbove180) {
  CFSoundContext* saved = level->soundContext;
  EngineSounds* sounds = new ("File", 0, 0x1001) EngineSounds();
  level->soundContext = sounds;
  {
    // The inner block ends the engine's life while this context is still the level's, so its
    // destructor stops the loops here and the count after the block can be checked.
    CDrivingSoundManager engine;
    engine.StartUp();
    ASSERT_EQ(sounds->owned.size(), 3u);
    EXPECT_EQ(engine.m_pxIdleSound->nameCRC, Crc(DRIVING_SOUND_ENGINE_IDLE));
    EXPECT_EQ(engine.m_pxLowSound->nameCRC, Crc(DRIVING_SOUND_ENGINE_LOW));
    EXPECT_EQ(engine.m_pxHighSound->nameCRC, Crc(DRIVING_SOUND_ENGINE_HIGH));
    EXPECT_EQ(engine.m_pxIdleSound->volume, 255);
    EXPECT_EQ(engine.m_pxLowSound->volume, 0);
    CFSystem::deltaT60ths = 1.0f;
    // One engine runs through the rows in order, and its stage carries over from row to row. At 4
    // the fade is half way, 255 x 4 / 8 = 127. At 34 the span is half used, (34 - 8) / 52 = 0.5,
    // again 127.
    struct Row {
      float smoothed, speed;
      EDrivingSoundState state;
      int idle, low, high;
    } rows[] = {
        // Below 8: idle fades into low.
        {4.0f, 4.0f, EDRIVING_SOUND_STATE_FADE, 127, 127, 0},
        // Reaching 8: low full, idle silent, the acceleration stage next.
        {8.0f, 8.0f, EDRIVING_SOUND_STATE_MAIN_ACCEL, 0, 255, 0},
        // Half way up the span of 52: low and high at half.
        {34.0f, 34.0f, EDRIVING_SOUND_STATE_MAIN_ACCEL, 0, 127, 127},
        // At the top of the span high is held at 180.
        {60.0f, 60.0f, EDRIVING_SOUND_STATE_MAIN_ACCEL, 0, 0, 180},
        {100.0f, 100.0f, EDRIVING_SOUND_STATE_MAIN_ACCEL, 0, 0, 180},
        // Back below 8: high silent, the fade stage again.
        {7.0f, 7.0f, EDRIVING_SOUND_STATE_FADE, 0, 0, 0},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.smoothed);
      engine.m_fInternalVelocity = r.smoothed;  // steady: the smoothing keeps it
      engine.Update(r.speed);
      EXPECT_FLOAT_EQ(engine.m_fInternalVelocity, r.smoothed);
      EXPECT_EQ(engine.m_eDrivingSoundState, r.state);
      // Only the first row goes this way. The last row, back in the fade stage, falls to the final
      // branch, where just the silent high loop is checked.
      if (r.state == EDRIVING_SOUND_STATE_FADE && r.smoothed < 8.0f && r.idle) {
        EXPECT_EQ(engine.m_pxIdleSound->volume, r.idle);
        EXPECT_EQ(engine.m_pxLowSound->volume, r.low);
      } else if (r.state == EDRIVING_SOUND_STATE_MAIN_ACCEL) {
        EXPECT_EQ(engine.m_pxLowSound->volume, r.low);
        // At exactly 8 the update only hands over from idle to low, so the high loop is checked
        // from the next row on.
        if (r.smoothed > 8.0f) {
          EXPECT_EQ(engine.m_pxHighSound->volume, r.high);
        }
      } else {
        EXPECT_EQ(engine.m_pxHighSound->volume, 0);
      }
    }
    // The smoothing: slow cars track at 0.04 - 0.035 x speed / 60, above 60 at 0.005, per sixtieth.
    engine.m_fInternalVelocity = 30.0f;
    // 0.04 - 0.035 x 30 / 60 = 0.0225. At 60 the same formula gives 0.005, so the constant rate
    // above 60 joins it without a jump.
    EXPECT_FLOAT_EQ(engine.GetTracking(), 0.0225f);
    engine.Update(130.0f);
    // One sixtieth covers 0.0225 of the gap of 100 to the new speed, taking 30 to 32.25.
    EXPECT_NEAR(engine.m_fInternalVelocity, 30.0f + 100.0f * 0.0225f, 1e-4f);
    engine.m_fInternalVelocity = 61.0f;
    EXPECT_FLOAT_EQ(engine.GetTracking(), 0.005f);
    // Volumes are held between 0 and 255, and the call without a sound must simply do nothing.
    engine.SetSampleVolume(engine.m_pxLowSound, 400);
    EXPECT_EQ(engine.m_pxLowSound->volume, 255);
    engine.SetSampleVolume(engine.m_pxLowSound, -3);
    EXPECT_EQ(engine.m_pxLowSound->volume, 0);
    engine.SetSampleVolume(nullptr, 10);
  }
  EXPECT_EQ(sounds->stopped.size(), 3u) << "the destructor stops the three loops";
  // The level gets its own context back before the recording one is deleted, so it does not keep a
  // dangling pointer.
  level->soundContext = saved;
  delete sounds;
}

// --- The driving camera ------------------------------------------------------------------------------------

TEST_F(DriveRace, TheLevelsDefaultDrivingCameraFollowsTheRacingVehicle) {
  CDrivingCameraNode* node = AddBare(new ("File", 0, 0x1001) CDrivingCameraNode(), "drivecam");
  // Called before the node is asked for its camera, which has to exist from here on.
  node->InitialiseFromStructure(nullptr);
  CDrivingCamera* camera = node->DrivingCamera();
  ASSERT_NE(camera, nullptr);
  settings->defaultCamera.nodePtr = node;
  // InitDriving may run before a racing vehicle is known. The camera then stays without a target,
  // and a later call supplies it.
  player->InitDriving(0);
  EXPECT_EQ(camera->m_pxTrackNode, nullptr) << "no racing vehicle: the camera takes its target later";
  CFWorldNode* car = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "car");
  playerClass->racingVehicle.nodePtr = car;
  player->InitDriving(0);
  EXPECT_EQ(camera->m_pxTrackNode, car);
  // A default camera of another kind is left alone.
  settings->defaultCamera.nodePtr = car;
  player->InitDriving(0);
  playerClass->racingVehicle.nodePtr = nullptr;
  settings->defaultCamera.nodePtr = nullptr;
}

// --- Opponents ---------------------------------------------------------------------------------------------

class DriveOpponent : public DriveRace {
 protected:
  // Lays a straight track and one opponent on it with a desired range of 1000 and speeds from 10
  // to 30. The expected speeds below are reckoned from these numbers.
  void SetUp() override {
    DriveRace::SetUp();
    // The track along +z from the origin; the player 0 along it.
    track = AddBare(new ("File", 0, 0x1001) CSplineManager(), "track");
    gametest::StraightSpline(track, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5000.0f}});
    // The track goes through all its fix-up passes before the opponent is given it, so the
    // opponent meets a finished spline.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) track->PostLoadFixup(level, pass);
    rival = AddBare(new ("File", 0, 0x1001) CPropDrivingOpponent(), "rival");
    info = new ("File", 0, 0x1001) CECDrivingOpponent();
    info->travelSpline.nodePtr = track;
    info->travelSpline.nodeCrc = track->crc;
    info->desiredDistance = 1000.0f, info->minimumVelocity = 10.0f, info->maximumVelocity = 30.0f;
    // The class data must be attached before the fix-up, which copies the spline and the range
    // from it.
    rival->entityClass = info;
    rival->PostLoadFixup(level, fFirstFixupPassNumber);
    Place(player, 0.0f, 0.0f, 0.0f);
  }
  CSplineManager* track = nullptr;
  CPropDrivingOpponent* rival = nullptr;
  CECDrivingOpponent* info = nullptr;
};

// Within the range the target falls from 30 beside the player to 10 at 1000 away, and a tenth of
// it is blended in: at 500 the target is 20, so 10 becomes 0.9 x 10 + 0.1 x 20 = 11. At the range
// or beyond, 25 drops to 10 without blending.
TEST_F(DriveOpponent, TheSettingsComeFromTheClassAndLeadModeAtTheDesiredRangeDrivesAtTheMinimumAtOnce) {
  EXPECT_EQ(rival->m_pxSplineManager, track);
  EXPECT_EQ(rival->m_fDesiredRange, 1000.0f);
  EXPECT_EQ(rival->GetType(), EPROPBASE_DRIVING_ENEMY);
  EXPECT_EQ(rival->m_eVelocityMode, EVELOCITYMODE_FIXED);
  float along[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  struct Row {
    float z, velocity, expected;
  } rows[] = {
      {1000.0f, 25.0f, 10.0f},                    // exactly at the range: the minimum at once
      {3000.0f, 25.0f, 10.0f},                    // beyond it
      {-1000.0f, 25.0f, 10.0f},                   // as far behind
      {500.0f, 10.0f, 10.0f * 0.9f + 20.0f * 0.1f},  // half way: towards the middle speed
      {0.0f, 30.0f, 30.0f},                       // level with the player: towards the maximum
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.z);
    // The offset of 40 to the side must not count: the distance is measured along the track only,
    // and its sign is dropped, so behind is treated like ahead.
    Place(rival, 40.0f, 0.0f, r.z);
    rival->m_fVelocity = r.velocity;
    rival->ScaleVelocityFromPerpDistance(along);
    EXPECT_FLOAT_EQ(rival->m_fDistanceFromPlayer, fabsf(r.z));
    EXPECT_FLOAT_EQ(rival->m_fVelocity, r.expected);
  }
}

TEST_F(DriveOpponent, AccelerateModeNeverOvershootsFromEitherSide) {
  // Set by hand, as an opponent that has not started would wait instead of accelerating.
  rival->m_boStarted = 1;
  CFSystem::deltaTSeconds = 0.25f;
  for (float from : {0.0f, 40.0f}) {
    SCOPED_TRACE(from);
    rival->m_eVelocityMode = EVELOCITYMODE_ACCELERATE;
    rival->m_fVelocity = from;
    rival->m_fTargetVelocity = 13.0f;
    // 0 climbs by 3 to 12 and then takes only the last 1 to 13. 40 comes down by 3 and lands on 13
    // after nine frames. Twenty frames are enough for both and show that it stays there.
    rival->m_fAcceleration = 12.0f;  // 3 a frame
    float last = from;
    for (int i = 0; i < 20; ++i) {
      rival->Update();
      const float v = rival->m_fVelocity;
      // Two rules in each frame: the gap to the target does not grow, and the speed stays on the
      // side it came from.
      EXPECT_LE(fabsf(v - 13.0f), fabsf(last - 13.0f));
      EXPECT_TRUE(from < 13.0f ? v <= 13.0f : v >= 13.0f) << v;
      last = v;
    }
    EXPECT_EQ(rival->m_fVelocity, 13.0f);
    // The opponent's speed is per sixtieth of a second and the track's is per second, hence the
    // factor of 60.
    EXPECT_FLOAT_EQ(track->m_fSpeed, 13.0f * 60.0f);
  }
}

TEST_F(DriveOpponent, ItWaitsStillUntilTheCountdownEndsAndWithoutASplineStandsStill) {
  level->m_eGameType = EPSEGAMETYPE_DRIVING;
  Drive().m_fStartCountdown = 2.0f;
  rival->m_fTargetVelocity = 12.0f;
  // A speed left over from before, so that the waiting opponent can be seen to stop it.
  rival->movingTransform->velocityPer60th[0] = 5.0f;
  rival->Update();
  EXPECT_EQ(rival->m_boStarted, 0);
  EXPECT_EQ(rival->movingTransform->velocityPer60th[0], 0.0f);
  EXPECT_EQ(track->m_fSpeed, 0.0f);
  // Just below zero is enough to start. The opponent then goes into lead mode and takes its target
  // speed of 12 at once.
  Drive().m_fStartCountdown = -0.01f;
  rival->Update();
  EXPECT_EQ(rival->m_boStarted, 1);
  EXPECT_EQ(rival->m_eVelocityMode, EVELOCITYMODE_LEAD);
  EXPECT_EQ(rival->m_fVelocity, 12.0f);
  // Without a travel spline nothing moves it and nothing starts.
  CPropDrivingOpponent* lone = AddBare(new ("File", 0, 0x1001) CPropDrivingOpponent(), "lone");
  // This one has no class data either, so its fix-up must cope without it. The countdown is
  // already over, so only the missing spline keeps it from starting.
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) lone->PostLoadFixup(level, pass);
  lone->movingTransform->velocityPer60th[2] = 0.0f;
  for (int i = 0; i < 10; ++i) lone->Update();
  EXPECT_EQ(lone->m_boStarted, 0);
  EXPECT_EQ(lone->movingTransform->velocityPer60th[2], 0.0f);
}

// Lead decides first. Without it, an acceleration of 0 means the speed is fixed and set at once,
// and any other value makes the speed a target to be reached.
TEST_F(DriveOpponent, TheScriptSetsTheSpeedModeAndTheSpline) {
  struct Row {
    int lead;
    float speed, acceleration;
    EVelocityMode mode;
  } rows[] = {
      {1, 20.0f, 0.0f, EVELOCITYMODE_LEAD},
      {0, 20.0f, 0.0f, EVELOCITYMODE_FIXED},
      {0, 25.0f, 4.0f, EVELOCITYMODE_ACCELERATE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    // A speed that no row asks for, so that a fixed speed must come from the action.
    rival->m_fVelocity = 1.0f;
    RunAction(drivetest::E("DrivingSetOpponentSpeed")
                  .Set("drivingOpponent", {gametest::Nd("rival")})
                  .Set("enableLeadAhead", {(double)r.lead})
                  .Set("speed", {r.speed})
                  .Set("acceleration", {r.acceleration}));
    EXPECT_EQ(rival->m_eVelocityMode, r.mode);
    if (r.mode == EVELOCITYMODE_FIXED) { EXPECT_EQ(rival->m_fVelocity, r.speed); }
    if (r.mode == EVELOCITYMODE_ACCELERATE) {
      EXPECT_EQ(rival->m_fTargetVelocity, r.speed);
      EXPECT_EQ(rival->m_fAcceleration, r.acceleration);
    }
  }
  CSplineManager* other = AddBare(new ("File", 0, 0x1001) CSplineManager(), "other");
  gametest::StraightSpline(other, {{700.0f, 0.0f, 0.0f}, {700.0f, 0.0f, 5000.0f}});
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) other->PostLoadFixup(level, pass);
  RunAction(drivetest::E("DrivingSetOpponentSpline").Set("drivingOpponent", {gametest::Nd("rival")}).Set("spline", {gametest::Nd("other")}));
  EXPECT_EQ(rival->m_pxSplineManager, other);
  // The old track is switched off when the new one takes over; left on, it could go on moving the
  // same opponent.
  EXPECT_EQ(track->m_bEnabled, 0);
  EXPECT_EQ(other->m_bEnabled, 1);
  // The move to the new track may still be waiting in the next transform, so that one is read when
  // there is one.
  EXPECT_FLOAT_EQ(rival->nextTransform ? rival->nextTransform->position[0] : rival->transform->position[0], 700.0f);
}

// UserFunction1 writes the record and UserFunction2 reads it back, both through one global cursor.
// The values differ from one another, so two fields swapped in the order would be noticed.
TEST_F(DriveOpponent, ItsRecordRoundTripsAndACutRecordIsRefused) {
  rival->m_fVelocity = 3.0f, rival->m_fTargetVelocity = 4.0f, rival->m_fAcceleration = 5.0f;
  rival->m_eVelocityMode = EVELOCITYMODE_ACCELERATE, rival->m_boStarted = 1, rival->m_fDesiredRange = 700.0f;
  char buffer[512] = {};
  char* cursor = buffer;
  // The global points at a local cursor and is set to null at the end, before the cursor and the
  // buffer go out of scope.
  g_ppSaveDataPos = &cursor;
  rival->UserFunction1(nullptr);
  const long written = cursor - buffer;
  CPropDrivingOpponent* copy = AddBare(new ("File", 0, 0x1001) CPropDrivingOpponent(), "copy");
  // Cleared, so that the 1 found afterwards was set by the reading.
  copy->m_boReengageGravity = 0;
  cursor = buffer;
  copy->UserFunction2(nullptr);
  // Reading must use up exactly the bytes that were written, or whatever follows in a save would
  // be read from the wrong place.
  EXPECT_EQ(cursor - buffer, written);
  EXPECT_EQ(copy->m_fVelocity, 3.0f);
  EXPECT_EQ(copy->m_fTargetVelocity, 4.0f);
  EXPECT_EQ(copy->m_fAcceleration, 5.0f);
  EXPECT_EQ(copy->m_eVelocityMode, EVELOCITYMODE_ACCELERATE);
  EXPECT_EQ(copy->m_boStarted, 1);
  EXPECT_EQ(copy->m_fDesiredRange, 700.0f);
  EXPECT_EQ(copy->m_boReengageGravity, 1);
  // Cut short inside the opponent's fields: nothing of them is read.
  CPropDrivingOpponent* cut = AddBare(new ("File", 0, 0x1001) CPropDrivingOpponent(), "cut");
  cursor = buffer;
  // With only 12 bytes allowed, the opponent's fields do not fit and must keep their starting
  // values; a partly filled opponent is not accepted.
  g_pSaveDataRecordEnd = buffer + 12;
  cut->UserFunction2(nullptr);
  g_pSaveDataRecordEnd = nullptr;
  EXPECT_EQ(cut->m_fVelocity, 0.0f);
  EXPECT_EQ(cut->m_boStarted, 0);
  g_ppSaveDataPos = nullptr;
}

// --- Speed-up pads -----------------------------------------------------------------------------------------

TEST_F(DriveRace, APadBoostsADrivingPlayerOnceInThreeSecondsAndIgnoresEveryOtherHit) {
  CPropDrivingSpeedupPad* pad = AddBare(new ("File", 0, 0x1001) CPropDrivingSpeedupPad(), "pad");
  CECDrivingSpeedupPad* info = new ("File", 0, 0x1001) CECDrivingSpeedupPad();
  info->duration = 2.5f, info->maxVelocityRaise = 1.4f, info->accelRaise = 1.2f;
  pad->entityClass = info;
  pad->PostLoadFixup(level, fFirstFixupPassNumber);
  EXPECT_EQ(pad->GetType(), EPROPBASE_SPEEDUP_PAD);
  Enter(&Drive());
  // Runs over the hit types from melee to three beyond the driving one and leaves out the driving
  // one, which alone may boost.
  for (int type = EPSEHIT_TYPE_PLAYER_MELEE; type <= EPSEHIT_TYPE_PLAYER_DRIVING + 3; ++type) {
    if (type == EPSEHIT_TYPE_PLAYER_DRIVING) continue;
    // Hit answers 0 for the accepted type as well, so only the boost and the timer tell whether a
    // hit counted.
    EXPECT_EQ(pad->Hit((EPSEHitType)type, player, nullptr, nullptr, 0.0f), 0);
    EXPECT_EQ(Drive().m_pxSpeedBoost, nullptr) << type;
    // An ignored hit must not start the rest either, or it would block the real one that follows.
    EXPECT_EQ(pad->m_fDisableTimer, 0.0f) << type;
  }
  EXPECT_EQ(pad->Hit(EPSEHIT_TYPE_PLAYER_DRIVING, player, nullptr, nullptr, 0.0f), 0);
  ASSERT_NE(Drive().m_pxSpeedBoost, nullptr);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fDuration, 2.5f);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fMaxVelFactor, 1.4f);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fAccelFactor, 1.2f);
  Drive().m_pxSpeedBoost->m_fDuration = 0.25f;  // marks the first boost
  CFSystem::deltaTSeconds = 0.5f;
  // Five updates of 0.5 s make 2.5 s, and the sixth below completes the 3 s. The hit in between
  // must leave the marked 0.25 alone and must not lengthen the rest.
  for (int i = 0; i < 5; ++i) pad->Update();
  pad->Hit(EPSEHIT_TYPE_PLAYER_DRIVING, player, nullptr, nullptr, 0.0f);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fDuration, 0.25f) << "2.5 s later the pad still rests";
  pad->Update();
  pad->Hit(EPSEHIT_TYPE_PLAYER_DRIVING, player, nullptr, nullptr, 0.0f);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fDuration, 2.5f) << "3.0 s later it boosts again";
  // The second boost starts a full rest again.
  EXPECT_EQ(pad->m_fDisableTimer, 3.0f);
}

}  // namespace
