// The Drive state's effects, sounds and rumble: braking skids and their strength, skid marks, the
// wheel-spin effects and skid marks shown and hidden by their left node, what a scripted contact of the
// car body sounds, rumbles and sparks by its normal and speed, the impact sound's quarter-second rest,
// and the driver's and car's animations chosen from the car's flags.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Effects/CFxSkidMarks.h"
#include "Props/CPropGameObject.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "bCollision/simulationContact.h"
#include "drive_support.h"
#include "qexp_DefaultParticleSystem.h"
#include "qfscriptcalllog.h"

namespace {

using drivetest::kBrake;
using drivetest::kNitro;
using drivetest::kSteer;
using drivetest::kThrottle;

/// A prop that notes each animation it is asked to play.
class AnimatedProp : public CPropGameObject {
 public:
  // Writes the text that the played() lambda in the animation test searches for, so both formats
  // must change together. It returns 1 without calling the base class, so the request is logged
  // and nothing is animated.
  int PlayAnimOfType(unsigned int crc, EFAnimLoopStyle loop, EFAnimIgnore, unsigned int, int, float, float,
                     float) override {
    g_scriptCallLog.Add("PlayAnimOfType(%08X, %08X, %d)", ScriptLogNode(this), crc, (int)loop);
    return 1;
  }
};

// Adds a second body to the drive fixture and feeds hand-made contacts to the Drive state's
// callback, so that effects can be judged from chosen velocities instead of a simulated crash.
class DriveEffects : public drivetest::DriveLevel {
 protected:
  void SetUp() override {
    DriveLevel::SetUp();
    // The wall must be at rest: with its velocity zero, the velocity given to the car's body in
    // Contact is also the relative one.
    memset(&wall, 0, sizeof wall);
  }
  /// One contact of the car's body with the wall, the car moving at rel against it.
  void Contact(const float* normal, const float* rel) {
    _TBSimulationContact contact;
    memset(&contact, 0, sizeof contact);
    // The comma keeps both assignments inside the loop: normal and velocity are copied for x, y
    // and z only, and the fourth components are set apart.
    for (int k = 0; k < 3; ++k) contact.collision.normal[k] = normal[k], body.velocity[k] = rel[k];
    contact.collision.impact[3] = contact.collision.normal[3] = 1.0f;
    contact.body1 = &body;
    contact.body2 = &wall;
    // A ring of one: the contact is its own neighbour on both sides, in keeping with the count of
    // 1 below, so a walk along the links comes straight back to it.
    contact.prev = contact.next = &contact;
    contact.noofSimultaneousContacts = 1;
    // The callback has to answer 1 in every case, also for the ground and for touches too soft to
    // have an effect.
    EXPECT_EQ(CMainCharacterStateDrive::DrivingContactCallback(nullptr, &body, &wall, &contact, 1), 1);
  }
  /// The car running straight along -z at the speed, its motion long settled on its heading.
  void Cruise(float speed) {
    // The state's speeds, the transform's velocity and the smoothed motion vector are set
    // together. If one lagged behind, the next frame would start with a car that is sliding or
    // changing speed.
    Drive().m_fVelocity = Drive().m_fActualVelocity = speed;
    SetVector(player->movingTransform->velocityPer60th, 0.0f, 0.0f, -speed);
    SetVector(Drive().m_vLerpedVector, 0.0f, 0.0f, -speed);
  }
  // The searched text ends after the sound's CRC, so impacts of any volume since the last Clear
  // are counted.
  int ImpactSounds() { return Count("PlaySoundPositional(" + Hex(Crc(DRIVING_SOUND_IMPACT))); }
  _TBBody wall;
};

// The strength runs as 0.5 + 0.5 x speed / 50, held at 1. At 20 it is 0.7, an alpha of about 45;
// at 30 it is 0.8, about 51; at 50 and at 70 it is 64. At 10 there is no skid at all.
TEST_F(DriveEffects, BrakingForwardAboveFifteenWithAllWheelsDownSkidsStrongerWithSpeedUpToFifty) {
  CFxSkidMarks* marks[2] = {AddBare(new ("File", 0, 0x1001) CFxSkidMarks(), "leftskid"),
                            AddBare(new ("File", 0, 0x1001) CFxSkidMarks(), "rightskid")};
  player->m_pxLeftWheelSkidMark = marks[0];
  player->m_pxRightWheelSkidMark = marks[1];
  StartRace(60.0f);
  const float speeds[] = {10.0f, 20.0f, 30.0f, 50.0f, 70.0f};
  for (float speed : speeds) {
    SCOPED_TRACE(speed);
    // A skid or forced-skid time left from the previous speed would otherwise count as this one's.
    Drive().ToggleSkidding(0);
    Drive().m_fForceSkidTimer = 0.0f;
    // A mark's first point opens its strip; the next, four sixtieths on, carries the strength.
    Press(kBrake, 255);
    for (int frame = 0; frame < 5; ++frame) {
      // Set again before each frame, because the held brake would otherwise take the speed down
      // over the five frames.
      Cruise(speed);
      Frame(60.0f);
    }
    Press(kBrake, 0);
    // Read after the last frame, whose braking may have changed the speed from the one set. Both
    // the threshold and the expected strength are reckoned from this value.
    const float moving = Drive().m_fActualVelocity;
    ASSERT_TRUE(Drive().m_boAllWheelsOnGround);
    EXPECT_EQ(Drive().m_boSkidding, moving > 15.0f ? 1 : 0);
    if (!Drive().m_boSkidding) continue;
    const float strength = 0.5f + 0.5f * fminf(moving / 50.0f, 1.0f);
    for (CFxSkidMarks* m : marks) {
      // A mark without points would give a negative index and the two checks below would read
      // outside its arrays, hence the ASSERT.
      ASSERT_GE(m->m_nNewestIndex, 0);
      EXPECT_NEAR(m->m_anAlphas[m->m_nNewestIndex], 64.0f * strength, 1.0f) << "both rear wheels alike";
      EXPECT_FLOAT_EQ(m->m_avPoints[m->m_nNewestIndex][1], 5.0f) << "just above the ground";
    }
  }
}

// Only the right-hand nodes are checked. In the second row the left ones are null, and the right
// ones must then be left as they are, both on entry and at the end of the race.
TEST_F(DriveEffects, TheLeftWheelSpinEffectAndSkidMarkStandForThePair) {
  const struct {
    bool left;
    bool shownAfterEntry;
  } rows[] = {{true, true}, {false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.left);
    CFWorldNodeEffect* spin[2] = {NewEffect("lspin"), NewEffect("rspin")};
    CFWorldNodeEffect* skid[2] = {NewEffect("lmark"), NewEffect("rmark")};
    // Hidden beforehand, so that a node visible after entry was shown by the Drive state.
    for (CFWorldNodeEffect* n : {spin[0], spin[1], skid[0], skid[1]}) n->ShowNode(0);
    player->m_pxLeftWheelSpinEffect = r.left ? spin[0] : nullptr;
    player->m_pxRightWheelSpinEffect = spin[1];
    player->m_pxLeftWheelSkidMark = r.left ? skid[0] : nullptr;
    player->m_pxRightWheelSkidMark = skid[1];
    Enter(&Drive());
    EXPECT_EQ((bool)spin[1]->nodeFlags.visible, r.shownAfterEntry);
    EXPECT_EQ((bool)skid[1]->nodeFlags.visible, r.shownAfterEntry);
    // Shown by hand, since in the second row entry has left them hidden and EndRace would have
    // nothing to hide.
    for (CFWorldNodeEffect* n : {spin[1], skid[1]}) n->ShowNode(1);
    Drive().EndRace();
    EXPECT_EQ((bool)spin[1]->nodeFlags.visible, !r.left) << "hidden with the left one";
    EXPECT_EQ((bool)skid[1]->nodeFlags.visible, !r.left);
    // Leaves Drive, so that the next row's Enter is a new entry with its own nodes.
    Enter(&player->m_xStates.xMove);
  }
}

// The expected volumes fit 255 x speed along the normal / 1500, held at 255: 1000 gives 170 and
// 500 gives 85. Rumble and sparks also need a high total speed: the threshold row has 1000 and
// 1414.2135, whose squares add up to just under 3,000,000, and gets neither.
TEST_F(DriveEffects, AContactSoundsRumblesAndSparksByItsNormalAndItsSpeed) {
  CFWorldNodeEffect* sparks = NewEffect("sparks");
  CECDefaultParticleSystem* sparkSettings = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  // The contact changes the release time in the effect's class settings, so the test supplies its
  // own settings object and reads the result from it.
  sparks->entityClass = sparkSettings;
  playerClass->collisionSparksEffect.nodePtr = sparks;
  Enter(&Drive());
  const float side[3] = {1.0f, 0.0f, 0.0f};
  const float ground[3] = {0.0f, 1.0f, 0.0f};
  const struct {
    const char* what;
    const float* normal;
    float rel[3];
    int volume;         // of the impact sound, -1 for none
    float rumble;       // -1 for none
    float releaseTime;  // of the sparks, 0 for none
  } rows[] = {
      {"ground, however fast", ground, {4000.0f, 0.0f, 3000.0f}, -1, -1.0f, 0.0f},
      {"a touch too soft to hear", side, {100.0f, 0.0f, 0.0f}, -1, -1.0f, 0.0f},
      {"a side knock at the rumble threshold", side, {1000.0f, 0.0f, 1414.2135f}, 170, -1.0f, 0.0f},
      {"a slow side knock", side, {1500.0f, 0.0f, 0.0f}, 255, -1.0f, 0.0f},
      {"between the thresholds, head-on", side, {3000.0f, 0.0f, 0.0f}, 255, 0.4f, 0.025f},
      {"above the full threshold", side, {4000.0f, 0.0f, 3000.0f}, 255, 0.8f, 0.01f},
      {"fast but glancing", side, {500.0f, 0.0f, 4900.0f}, 85, 0.2f, 0.01f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row needs both timers at zero: a running impact rest would silence its sound, and a
    // running spark time would look like new sparks.
    Drive().m_fImpactSoundDelay = Drive().m_fSparksTimer = 0.0f;
    // 1.0 is the value that rows without sparks expect to find untouched.
    sparkSettings->releaseTime = 1.0f;
    pad->StopAllRumbles();
    g_scriptCallLog.Clear();
    Contact(r.normal, r.rel);
    // The volume is searched with a comma on both sides, so that 85 could not match a longer
    // number.
    if (r.volume < 0)
      EXPECT_EQ(ImpactSounds(), 0);
    else
      EXPECT_EQ(Count("PlaySoundPositional(" + Hex(Crc(DRIVING_SOUND_IMPACT)) + gametest::F(", %d,", r.volume)), 1);
    if (r.rumble < 0.0f)
      EXPECT_EQ(Rumble(), -1.0f);
    else
      EXPECT_NEAR(Rumble(), r.rumble, 1e-3f);
    EXPECT_EQ(Drive().m_fSparksTimer, r.releaseTime > 0.0f ? 4.0f : 0.0f);
    EXPECT_NEAR(sparkSettings->releaseTime, r.releaseTime > 0.0f ? r.releaseTime : 1.0f, 1e-5f);
  }
}

// The frames are cut from 0.25 x rate. At 50 Hz that is 12 - 1 = 11 frames, 0.22 s, then 13
// frames, 0.26 s. At 60 Hz it is 14 frames, 0.233 s, then 16 frames, 0.267 s.
TEST_F(DriveEffects, ASecondImpactWithinAQuarterSecondOfAnImpactSoundIsSilent) {
  const float side[3] = {1.0f, 0.0f, 0.0f};
  const float hard[3] = {3000.0f, 0.0f, 0.0f};
  for (float hz : {50.0f, 60.0f}) {
    SCOPED_TRACE(hz);
    StartRace(hz);
    g_scriptCallLog.Clear();
    Contact(side, hard);
    // No frame passes between these two contacts, so the rest must begin with the sound itself.
    Contact(side, hard);
    EXPECT_EQ(ImpactSounds(), 1);
    Frames(hz, (int)(0.25f * hz) - 1);
    Contact(side, hard);
    EXPECT_EQ(ImpactSounds(), 1) << "still within the quarter second";
    Frames(hz, 2);
    // This one sounds two frames after a silent contact, so a silent contact must not start the
    // rest again.
    Contact(side, hard);
    EXPECT_EQ(ImpactSounds(), 2);
    Enter(&player->m_xStates.xMove);
  }
}

TEST_F(DriveEffects, TheDriverAndCarPlayTheAnimationOfTheCarsFlagsOnceForEachChange) {
  AnimatedProp* driver = AddBare(new ("File", 0, 0x1001) AnimatedProp(), "driver");
  AnimatedProp* car = AddBare(new ("File", 0, 0x1001) AnimatedProp(), "car");
  playerClass->racingDriver.nodePtr = driver;
  playerClass->racingVehicle.nodePtr = car;
  Enter(&Drive());
  const unsigned int* crcs = Drive().m_nDrivingAnimCRCs;
  // Adds the car's and the driver's requests for one animation, looped ones only (the closing 1).
  // A result of 2 is taken as one each.
  auto played = [&](EDrivingAnimations anim) {
    return Count(gametest::F("PlayAnimOfType(%08X, %08X, 1)", car->crc, crcs[anim])) +
           Count(gametest::F("PlayAnimOfType(%08X, %08X, 1)", driver->crc, crcs[anim]));
  };
  Frames(60.0f, 3);
  EXPECT_EQ(crcs[EDRIVING_ANIMATION_DRIVE], bkStringCRC("drive", 0));
  EXPECT_EQ(crcs[EDRIVING_ANIMATION_JUMP], bkStringCRC("jump", 0));
  EXPECT_EQ(played(EDRIVING_ANIMATION_STARTLINE_IDLE), 2) << "driver and car, once";
  Drive().m_boEnableCountdown = 1;
  Press(kThrottle, 255);
  // About 3.3 s at 60 Hz, enough for the countdown to run out and the held throttle to take
  // effect.
  Frames(60.0f, 200);
  EXPECT_EQ(Drive().m_eCurrentAnimation, EDRIVING_ANIMATION_DRIVE);
  const struct {
    const char* what;
    int channel, value;
    EDrivingAnimations anim;
  } rows[] = {
      {"stick left", kSteer, -32767, EDRIVING_ANIMATION_STEER_LEFT},
      {"stick right", kSteer, 32767, EDRIVING_ANIMATION_STEER_RIGHT},
      {"brake", kBrake, 255, EDRIVING_ANIMATION_BRAKE},
      {"nitro", kNitro, 1, EDRIVING_ANIMATION_ACCELERATE},
  };
  // The nitro row needs one in stock; without it the press would have nothing to use.
  Drive().m_nNumNitros = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    g_scriptCallLog.Clear();
    Press(r.channel, r.value);
    Frames(60.0f, 3);  // the flags of one frame's input choose the next frame's animation
    Press(r.channel, 0);
    EXPECT_EQ(Drive().m_eCurrentAnimation, r.anim);
    EXPECT_EQ(played(r.anim), 2);
  }
  Drive().ReceiveSpeedBoost(0.0f, 0.0f, 0.0f);
  Frames(60.0f, 2);
  Place(player, 0.0f, 300.0f, 0.0f);
  Frames(60.0f, 40);
  EXPECT_EQ(Drive().m_eCurrentAnimation, EDRIVING_ANIMATION_JUMP) << "airborne";
}

TEST_F(DriveEffects, ThePermanentFlameLightsOnceAtTheStartAndTheHighSpeedEffectFollowsTheSpeed) {
  gametest::RecordingEffect* flame = AddBare(new ("File", 0, 0x1001) gametest::RecordingEffect(), "permflame");
  gametest::RecordingEffect* streaks = AddBare(new ("File", 0, 0x1001) gametest::RecordingEffect(), "streaks");
  // Must not be running beforehand, so that a logged start is the state's doing.
  flame->SetRunning(false);
  playerClass->permamentFlameEffect.nodePtr = flame;
  playerClass->highSpeedEffect.nodePtr = streaks;
  Enter(&Drive());
  Frames(60.0f, 10);
  EXPECT_EQ(Count("start(" + Hex(flame->crc)), 0) << "not during the countdown";
  StartRace(60.0f);
  Frames(60.0f, 10);
  // The log has not been cleared since entry, so this 1 covers the countdown and the ten frames
  // after the start.
  EXPECT_EQ(Count("start(" + Hex(flame->crc)), 1) << "once, at the start";
  // Between 0.6 and 0.9 of the normal top speed the intensity rises in a straight line: (0.75 -
  // 0.6) / 0.3 = 0.5. Outside that span it is held at 0 or 1.
  const struct {
    float fraction, intensity;
  } rows[] = {{0.0f, 0.0f}, {0.6f, 0.0f}, {0.75f, 0.5f}, {0.9f, 1.0f}, {1.3f, 1.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fraction);
    g_scriptCallLog.Clear();
    Drive().m_fActualVelocity = r.fraction * Drive().m_xDrivingProfile.m_fNormalMaxVelocity;
    // Called directly, so that no frame can change the speed just set.
    Drive().UpdateEffects();
    ASSERT_EQ(Count("UserFunction4(" + Hex(streaks->crc)), 1);
    // No row expects -1, so a value that could not be read from the log fails the check below.
    float got = -1.0f;
    for (const std::string& c : g_scriptCallLog.calls)
      if (c.find("UserFunction4(" + Hex(streaks->crc)) != std::string::npos) sscanf(c.c_str() + c.find(", ") + 2, "%g", &got);
    EXPECT_NEAR(got, r.intensity, 1e-4f);
  }
}

TEST_F(DriveEffects, AWrongWaySplineGivesATrackerThatFollowsTheCarEachFrame) {
  // Knots along -z, the car's heading: driving on moves the tracker along them.
  CFWorldNodeSpline* spline = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), "forward");
  SetKnots(spline, {{0.0f, 100.0f}, {0.0f, -40.0f}, {0.0f, -400.0f}, {0.0f, -800.0f}});
  Drive().m_pxWrongWaySpline = spline;
  StartRace(60.0f);
  ASSERT_NE(Drive().m_pxWrongWayTracker, nullptr);
  EXPECT_EQ(Drive().m_pxWrongWayTracker->m_pxTrackSpline, spline);
  EXPECT_EQ(Drive().m_pxWrongWayTracker->m_pxBitfield, &Drive().m_xDrivingMessageBitField);
  // At z = -300 the car has knot 1 (-40) 260 behind it and knot 2 (-400) only 100 ahead, so knot 2
  // becomes the current one.
  Place(player, 0.0f, 0.0f, -300.0f);
  Frame(60.0f);
  EXPECT_EQ(Drive().m_pxWrongWayTracker->m_xCurrent.m_nKnotNumber, 2) << "moved on past knot 1";
  EXPECT_FALSE(Drive().m_xDrivingMessageBitField.bWrongWay);
  Drive().m_pxWrongWaySpline = nullptr;
  Enter(&player->m_xStates.xMove);
  Enter(&Drive());
  EXPECT_EQ(Drive().m_pxWrongWayTracker, nullptr);
  EXPECT_EQ(Drive().m_boUsingWrongWaySpline, 0);
}

}  // namespace
