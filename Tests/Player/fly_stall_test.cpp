// The Fly and Stall states: the engine loop after the start sound, the flames' burst after a restart,
// crashes (twice in a quarter second, while stalling, without stalling allowed), the stall's shortest
// time, infinite fuel, the out-of-fuel countdown into death and the reset, the skydiver's last life,
// and the alarm kept silent under cutscene bars or while held.
#include "flight_support.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CStringCRC.h"
#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "qexp_DefaultParticleSystem.h"
#include "qfscriptcalllog.h"

namespace {

// Drives the Fly and Stall states by hand on a flight level and judges them by the state requested
// next, the player's fields and the calls noted in g_scriptCallLog. Setup ties the body to the
// player, so that a crash can reach the player through the collision callback, and then empties
// the log so that counts start at zero. A crash or a stall update may leave a request in
// m_nextState; tests that expect no request clear that field first. The log adds up over a test,
// so tests that count calls row by row clear it for each row.
class FlyStall : public flighttest::FlightLevel {
 protected:
  void SetUp() override {
    FlightLevel::SetUp();
    body.feSimulationObjectNode = player;
    ASSERT_EQ(player->InitSplineTravelLevel(), 1);
    CFlyingSoundCRCS& crcs = player->m_xFlyingSoundCRCS;
    // Three distinct values, so that a test can find each sound in the log by its hex digits, such
    // as "AAAA0001" for the engine loop.
    crcs.m_nFlyingLoopCRC = 0xAAAA0001u;
    crcs.m_nFlyingOutOfFuelLoopCRC = 0xBBBB0001u;
    crcs.m_nFlyingStallAlarmCRC = 0xBBBB0002u;
    Step(1.0f / 60.0f);
    g_scriptCallLog.Clear();
  }
  CMainCharacterStateFly& Fly() { return player->m_xStates.xFly; }
  CMainCharacterStateStall& Stall() { return player->m_xStates.xStall; }
  /// A crash of the character's body into nothing in particular.
  void Crash() {
    _TBSimulationCollision collision = {};
    collision.collision.impact[3] = 1.0f;
    CMainCharacterStateFly::CollisionCallback(nullptr, &body, nullptr, &collision, 1);
  }
  /// The stall's update at a time in the state.
  void StallAt(float sixtieths) {
    // Writing the state's clock directly lets a test jump to any moment without running the frames
    // between; 120 sixtieths are two seconds.
    player->m_xStateSystem.m_timeInCurrentState60ths = sixtieths;
    Stall().Update();
  }
};

TEST_F(FlyStall, TheEngineLoopStartsOnlyOnceTheStartSoundHasStopped) {
  sounds->AddPlaying(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_PLANE_START], true);
  Enter(&Fly());
  for (int frame = 0; frame < 3; ++frame) Fly().Update();
  EXPECT_EQ(Count("StartSoundPositional(AAAA0001"), 0) << "the start sound still plays";
  sounds->SetPlaying(false);
  // Three updates but one expected start: the loop must not be started again on each frame once it
  // runs.
  for (int frame = 0; frame < 3; ++frame) Fly().Update();
  EXPECT_EQ(Count("StartSoundPositional(AAAA0001"), 1);
}

TEST_F(FlyStall, AfterARestartTheFlamesStartTenTimesLargerAndShrinkBackIn0_225Seconds) {
  CFWorldNodeEffect* flame = NewEffect("flame");
  // The burst is written into initialSize of these settings themselves, so the authored 4.0 has to
  // be remembered elsewhere and restored exactly.
  CECDefaultParticleSystem* settings = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  settings->initialSize = 4.0f;
  flame->entityClass = settings;
  playerClass->flameEffect2.nodePtr = flame;
  Enter(&Fly());
  EXPECT_EQ(settings->initialSize, 4.0f) << "the first entry keeps the authored size";
  // Leaving for Move and coming back is what makes the next entry a restart rather than a first
  // entry.
  Enter(&player->m_xStates.xMove);
  Enter(&Fly());
  EXPECT_EQ(settings->initialSize, 40.0f);
  // The factor falls in a straight line by 40 a second: 10 - 40 * 0.1 = 6, 10 - 40 * 0.2 = 2 and
  // 10 - 40 * 0.225 = 1. The last row goes on past the end to show that the size stops at the
  // authored value.
  const struct {
    float seconds, size;
  } frames[] = {{0.1f, 4.0f * 6.0f}, {0.1f, 4.0f * 2.0f}, {0.025f, 4.0f}, {0.1f, 4.0f}};
  for (const auto& f : frames) {
    Step(f.seconds);
    Fly().Update();
    EXPECT_NEAR(settings->initialSize, f.size, 1e-3f);
  }
  // Detached before the delete, so that the flame does not keep a pointer to freed settings.
  flame->entityClass = nullptr;
  delete settings;
}

TEST_F(FlyStall, TwoCrashesInAQuarterSecondSoundTheMetalTwiceAndTheScrapeOnce) {
  playerClass->allowStalling = 1;
  Enter(&Fly());
  const std::string metal = "PlaySoundPositional(" + Hex(bkStringCRC("s_metal_impact.wav", 0));
  const std::string scrape = "StartSoundPositional(" + Hex(bkStringCRC("s_plane_scrape_loop.wav", 0));
  Crash();
  EXPECT_EQ(Next(), &Stall());
  // Only 0.1 of the 0.25 seconds has passed, so the second crash adds a metal hit while the first
  // scrape still runs.
  Step(0.1f);
  player->FlightUpdate(1);  // the scrape timer runs down
  Crash();
  EXPECT_EQ(Count(metal), 2);
  EXPECT_EQ(Count(scrape), 1);
  // 0.3 seconds is longer than a quarter second by itself, so the timer is out even if the second
  // crash had set it afresh.
  Step(0.3f);
  player->FlightUpdate(1);
  EXPECT_EQ(player->m_fFlightHitTimer, 0.0f) << "the scrape has run out";
  Crash();
  EXPECT_EQ(Count(scrape), 2) << "a quarter second later the scrape starts again";
}

TEST_F(FlyStall, ACrashWhileStallingOrWithoutStallingHitsButKeepsTheState) {
  const struct {
    const char* what;
    int allowStalling;
    bool stalling;
  } rows[] = {{"stalling allowed, already stalling", 1, true}, {"stalling not allowed", 0, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    playerClass->allowStalling = (char)r.allowStalling;
    // The casts give both branches one pointer type, which the conditional operator needs for two
    // different state classes.
    Enter(r.stalling ? (Util_CState*)&Stall() : (Util_CState*)&Fly());
    player->m_xStateSystem.m_nextState = nullptr;
    // Zeroed for each row, so that a positive value afterwards can only come from this row's crash
    // and not from the one before.
    player->m_fInvulnerable = 0.0f;
    g_scriptCallLog.Clear();
    Crash();
    EXPECT_EQ(Next(), nullptr);
    EXPECT_GT(player->m_fInvulnerable, 0.0f) << "the crash invulnerability";
    EXPECT_EQ(Count("PlaySoundPositional(" + Hex(bkStringCRC("s_metal_impact.wav", 0))), 1);
  }
}

TEST_F(FlyStall, AStallLastsAtLeastTwoSecondsAndInfiniteFuelCostsNothing) {
  const struct {
    bool infinite;
    float fuelAfterEntry;
  } rows[] = {{false, 40.0f}, {true, 50.0f}};
  for (const auto& r : rows) {
    progress->m_boInfiniteFuel = r.infinite ? 1 : 0;
    Enter(&Fly());
    // Set between the two entries because the segment is taken on entering the stall: 50 - 10 =
    // 40, or still 50 with infinite fuel.
    player->m_fFuel = 50.0f;
    Enter(&Stall());
    EXPECT_EQ(player->m_fFuel, r.fuelAfterEntry) << "one fuel segment of ten";
    player->m_xStateSystem.m_nextState = nullptr;
    // 119 sixtieths are just under two seconds and 121 just over; the exact boundary of 120 is
    // left untested.
    StallAt(119.0f);
    EXPECT_EQ(Next(), nullptr) << "not before two seconds";
    StallAt(121.0f);
    EXPECT_EQ(Next(), &Fly());
  }
  progress->m_boInfiniteFuel = 0;
}

TEST_F(FlyStall, OutOfFuelTheCountdownPingsOnceEachThenDeathAndTheResetToTheCheckpoint) {
  player->m_fFuel = 0.0f;
  Enter(&Stall());
  // An empty tank does not lead straight to death here; the player has to be in the stall for the
  // countdown to run.
  ASSERT_EQ(Current(), &Stall());
  const char* pings[] = {"s_timer_ping_05.wav", "s_timer_ping_04.wav", "s_timer_ping_03.wav",
                         "s_timer_ping_02.wav", "s_timer_ping_01.wav", "s_timer_ping_fail.wav"};
  // Each sixtieth from 0 to 360 is visited, so a ping that sounded on more than one frame would
  // show as a count above one.
  for (int t = 0; t <= 360; ++t) {
    StallAt((float)t);
    // Nothing before 20 % of the six-second stall.
    if (t == 71) {
      for (const char* p : pings) EXPECT_EQ(Count("PlaySound(" + Hex(bkStringCRC(p, 0))), 0) << p;
    }
    // The first ping falls on the threshold frame itself: 20 % of 360 sixtieths is 72.
    if (t == 72) {
      EXPECT_EQ(Count("PlaySound(" + Hex(bkStringCRC(pings[0], 0))), 1);
    }
  }
  for (const char* p : pings) EXPECT_EQ(Count("PlaySound(" + Hex(bkStringCRC(p, 0))), 1) << p;
  // Warning flags are numbered from the top bit down: message type 0 is 0x80000000, type 1 is
  // 0x40000000 and so on.
  EXPECT_NE(player->m_xWarningFlags & (0x80000000u >> EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_OUT_OF_FUEL), 0u);
  EXPECT_NE(Next(), &player->m_xStates.xDeath) << "six seconds exactly is not yet too long";
  StallAt(361.0f);
  EXPECT_EQ(Next(), &player->m_xStates.xDeath);
  // The death asks for the reset; the next flight frame resets to the checkpoint and flies again.
  player->m_xStateSystem.CheckForStateChange();
  // Set by hand in place of the death state's request; FlightUpdate uses it up, refills the fuel
  // to 100 and requests Fly.
  player->m_nFlyReset = 1;
  player->FlightUpdate(0);
  EXPECT_EQ(player->m_fFuel, 100.0f);
  EXPECT_EQ(player->m_nFlyReset, 0);
  EXPECT_EQ(Next(), &Fly());
}

TEST_F(FlyStall, ASkydiverOnItsLastLifeGoesStraightToDeathUnlessInGodMode) {
  player->m_eFlyingPlayerType = 1;
  for (int god : {0, 1}) {
    player->m_bGodMode = god;
    Enter(&Fly());
    // One point of health is the last life. It is set after entering Fly and before entering the
    // stall, which is where the choice of death is made.
    player->m_fHealth = 1.0f;
    player->m_xStateSystem.m_nextState = nullptr;
    Enter(&Stall());
    if (!god) {
      EXPECT_EQ(Next(), &player->m_xStates.xDeath);
    } else {
      EXPECT_EQ(Next(), nullptr);
      // In god mode the entry refills the health to the profile's starting value instead of
      // requesting death.
      EXPECT_EQ(player->m_fHealth, player->m_xControlProfile.m_fStartingHealth);
    }
  }
  player->m_bGodMode = 0;
}

/// A camera context that notes each wobble.
class WobbleCameraContext : public CFCameraContext {
 public:
  WobbleCameraContext() : CFCameraContext("CFCameraContext") {}
  // Logs the call in place of shaking anything; %g drops trailing zeros, so 40.0f appears as "40"
  // in the text the test looks for.
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    g_scriptCallLog.Add("Wobble(%g, %g, %d, %g)", amplitude, duration, style, wobblesPerSec);
  }
};

TEST_F(FlyStall, OnlyTheSkydiversCrashShakesTheCameraAndPlaysItsGlideHit) {
  WobbleCameraContext context;
  // The replacement lives on this test's stack, so the level must get its own context back before
  // the test returns.
  CFCameraContext* savedContext = level->cameraContext;
  level->cameraContext = &context;
  CFAnimatingActorResource* actor =
      new ("File", 0, 0x1001) CFAnimatingActorResource(0, "flyer", 4, (int)FACTORFLAG_ALLOWDEFERREDANIMATION);
  player->actorResource = actor;
  for (int type : {0, 1, 2}) {
    player->m_eFlyingPlayerType = (EPSEFlyingPlayerType)type;
    player->m_fHealth = 3.0f;  // not the last life
    Enter(&Fly());
    // Empties the queue after Fly's entry, so that the search below sees just the animations
    // queued by entering the stall.
    actor->currQueueLength = 0;
    g_scriptCallLog.Clear();
    Enter(&Stall());
    EXPECT_EQ(Count("Wobble(40, 1, 3, 2)"), type == 1 ? 1 : 0) << type;
    // Counting without the arguments as well catches a wobble with other values, which the exact
    // text would miss.
    EXPECT_EQ(Count("Wobble("), type == 1 ? 1 : 0) << type;
    bool glide = false;
    for (int i = 0; i < actor->currQueueLength; ++i)
      glide |= actor->animQueueData[i].baseAnimCRC == bkStringCRC("qf_glide_hit01", 0);
    EXPECT_EQ(glide, type == 1) << type;
  }
  player->actorResource = nullptr;
  delete actor;
  level->cameraContext = savedContext;
}

TEST_F(FlyStall, TheAlarmIsSilentUnderCutsceneBarsOrWhileHeld) {
  // The last row is the control: with neither condition the same empty tank does raise the alarm,
  // so the silence of the first two comes from the bars and the hold.
  const struct {
    const char* what;
    float bars;
    int held;
    int alarms;
  } rows[] = {{"cutscene bars", 0.5f, 0, 0}, {"held", 0.0f, 1, 0}, {"neither", 0.0f, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Enter(&Fly());
    g_scriptCallLog.Clear();
    resident->m_xCutsceneBarFade.m_value = r.bars;
    player->m_bHeld = r.held;
    player->m_fFuel = 0.0f;
    Enter(&Stall());
    // The alarm has two parts, a positional loop and a plain sound, and both must agree with the
    // active flag.
    EXPECT_EQ(Count("StartSoundPositional(BBBB0001"), r.alarms);
    EXPECT_EQ(Count("PlaySound(BBBB0002"), r.alarms);
    EXPECT_EQ(Stall().m_boAlarmSoundsActive, r.alarms);
  }
  resident->m_xCutsceneBarFade.m_value = 0.0f;
  player->m_bHeld = 0;
}

}  // namespace
