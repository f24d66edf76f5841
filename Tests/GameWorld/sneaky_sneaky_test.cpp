// The sneaking mini-game in its mini-game world: the awareness meter, the guard waking, turning,
// hunting and leaping, the squash, the pickups and their scores, the vase, the ending and a world
// without its cast; the player's sneaking state; the guard's Z sprites.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "MiniGames/CMainCharacterStateMiniGame_SneakySneaky.h"
#include "MiniGames/CPropSneakyBunlet.h"
#include "MiniGames/CSneakySneakyController.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/heap.h"
#include "qfcharacteractor.h"
#include "bMaths/scalar.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "minigame_world_support.h"
#include "qexp_MainCharacter.h"
#include "qexp_SneakySneakyManager.h"
#include "qfscriptcalllog.h"

namespace {

/// The level's camera context, keeping the wobbles asked of it.
class RecordingCameraContext : public CFCameraContext {
 public:
  RecordingCameraContext() : CFCameraContext("CFCameraContext") {}
  // The call is kept and not passed on to the base class. The style is stored as a float so that
  // one wobble compares as a single vector of four numbers.
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    wobbles.push_back({amplitude, duration, (float)style, wobblesPerSec});
  }
  std::vector<std::vector<float>> wobbles;
};

// Build makes the cast and hands it to the controller through info; a test then sets a state or a
// static value by hand and steps the game with ctl->Update(), one call a frame. Tests with rows
// call TearDown and SetUp themselves before each row, so both must leave the fixture ready for
// another Build.
class Sneaky : public MiniGameWorld {
 protected:
  const char* WorldName() const override { return "mini-Sneaky World 1"; }
  void SetUp() override {
    MiniGameWorld::SetUp();
    // The frame counts expected below rest on sixtieths: 0.5 s is 30 frames and 4 s is 240.
    CFSystem::deltaTDebugSeconds = 1.0f / 60.0f;
    camera.wobbles.clear();
    // The mini-game only borrows this camera, which is a member of the fixture; TearDown takes the
    // pointer back before the base class runs.
    mini->cameraContext = &camera;
  }
  void TearDown() override {
    characterActor.Release();
    mini->cameraContext = nullptr;
    // There is no pad when Build was told to leave it out. The controller is emptied and deleted
    // first, and the pointer table it used is freed after it.
    if (padNode && padNode->controller) {
      padNode->controller->channels = nullptr;  // the channels are the fixture's
      padNode->controller->fNoofInputs = 0;
      delete padNode->controller;
      padNode->controller = nullptr;
    }
    bkHeapFree(channelTable);
    channelTable = nullptr;
    // Cleared because a later row may build without a pad, and its TearDown would otherwise go
    // through the pointer of the row before.
    padNode = nullptr;
    MiniGameWorld::TearDown();
  }
  CFWorldNodeStringOverlay* Overlay(const char* name) {
    CFWorldNodeStringOverlay* o = Keep(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), name);
    o->InitNode();
    return o;
  }
  CPropGameObject* Prop(const char* name, float x, float y, float z) {
    CPropGameObject* p = Keep(new ("File", 0, 0x1001) CPropGameObject(), name);
    p->InitNode();
    Place(p, x, y, z);
    return p;
  }
  /// The world: what the flags leave out is missing.
  void Build(bool withPlayer = true, bool withGuard = true, bool withPad = true, bool withPickups = true) {
    // A row that leaves the player or the guard out must not keep the pointer from the row before.
    player = nullptr, guard = nullptr;
    info = new ("File", 0, 0x1001) CIECSneakySneakyManager();
    // At 60 frames a second the clock runs out after 3600 updates.
    info->gameTime = 60.0f;
    if (withPlayer) {
      player = Keep(new ("File", 0, 0x1001) CPropMainCharacter(), "nimbrel");
      player->InitNode();
      player->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
      player->m_pxCharacterAnimSystem = new ("File", 0, 0x1001) CPropCharacterAnimSystem(player);
      // The player starts at height 200 and the guard stands 800 away along z; the squash test
      // relies on both to tell a leap onto the player from the leap back.
      Place(player, 0.0f, 200.0f, 0.0f);
      player->nodeFlags.visible = 1;
      Ref(info->nimbrel, player);
    }
    if (withGuard) {
      guard = Keep(new ("File", 0, 0x1001) CPropSneakyBunlet(), "bunlet");
      guard->InitNode();
      Place(guard, 0.0f, 200.0f, -800.0f);
      guard->PostLoadFixup(mini, fFirstFixupPassNumber);
      Ref(info->bunlet, guard);
    }
    if (withPad) {
      padNode = Keep(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
      padNode->controller = new ("File", 0, 0x1001) CFController();
      channelTable = (_TBIInputChannel**)bkHeapAlloc(sizeof(_TBIInputChannel*) * 5, "test", 0, 0x1001);
      // The table points into the fixture's own array, so a test works the pad by writing to
      // channel[i]: index 0 is the sideways push and index 4 the jump button.
      for (int i = 0; i < 5; ++i) channelTable[i] = &channel[i];
      padNode->controller->channels = channelTable;
      padNode->controller->fNoofInputs = 5;
      Ref(info->controller, padNode);
    }
    exclamation = Overlay("exclamation");
    stop = Overlay("stop");
    vaseWarning = Overlay("vase warning");
    // These two overlays, the lid and the pickups get no Ref into info; their names are all that
    // Build gives the controller to find them by, so the spelling matters.
    score = Overlay("pickup overlay");
    reduced = Overlay("pickup overlay reduced");
    Ref(info->exclamationOverlay, exclamation);
    Ref(info->stopOverlay, stop);
    Ref(info->vaseWarningOverlay, vaseWarning);
    disguise = Prop("disguise", 0.0f, 200.0f, 0.0f);
    lid = Prop("disguise_lid", 0.0f, 200.0f, 0.0f);
    Ref(info->disguiseNode, disguise);
    // High above the player, so that it is not caught before a test places it.
    vase = Prop("vase", 0.0f, 2000.0f, 0.0f);
    Ref(info->vaseNode, vase);
    if (withPickups) {
      const char* names[4] = {"pickup1", "pickup2", "pickup3", "sideways-pickup"};
      for (int i = 0; i < 4; ++i) pickups[i] = Prop(names[i], 0.0f, 0.0f, 0.0f);
    }
    // The controller comes last: its fix-up needs info attached and the nodes in place. Only the
    // first and the last pass are run.
    ctl = Keep(new ("File", 0, 0x1001) CSneakySneakyController(), "sneaky");
    ctl->entityClass = info;
    ctl->PostLoadFixup(mini, fFirstFixupPassNumber);
    ctl->PostLoadFixup(mini, fLastFixupPassNumber);
    // A vase dropping in the middle of a test would change the meter. The wait of a million
    // seconds is far beyond the longest test, which runs about 60 s.
    vaseAway();
  }
  /// The vase kept waiting for the whole test unless the test drops it.
  void vaseAway() { ctl->m_eVaseState = ESNEAKYVASESTATE_WAIT, ctl->m_fTimeBeforeVaseDrop = 1e6f; }
  /// The player in its sneaking state, walked in and standing where it started.
  void GiveFocus() {
    // One update comes first so that the game is running. ChangeToState only asks for the state
    // and CheckForStateChange carries it out; breathing then replaces the walk in from the side,
    // and the controls are given back.
    ctl->Update();
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMiniGame_SneakySneaky);
    player->m_xStateSystem.CheckForStateChange();
    State().PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
    State().m_boDisableControls = 0;
  }
  CMainCharacterStateMiniGame_SneakySneaky& State() { return player->m_xStates.xMiniGame_SneakySneaky; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctl->Update();
  }
  /// Frames until the guard is in the state (at most the limit); the frames it took, -1 when never.
  int Until(ESneakyBunletState s, int limit = 2000) {
    // The state is looked at after each update, so the count starts at 1 even when the guard is
    // already in that state: a result of 30 means 30 updates.
    for (int i = 1; i <= limit; ++i) {
      ctl->Update();
      if (ctl->m_eBunletState == s) return i;
    }
    return -1;
  }
  void Move(int value) { channel[0].value = value; }
  std::string Text(CFWorldNodeStringOverlay* o) const {
    std::string s;
    // Each wide character is cut to a char, which is enough for the plain texts compared here. An
    // overlay without a string gives an empty text.
    for (const unsigned short* c = o->strPtr; c && *c; ++c) s += (char)*c;
    return s;
  }

  RecordingCameraContext camera;
  /// The animation-tree actor of the mini-game's character.
  qftest::CharacterActor characterActor;
  CIECSneakySneakyManager* info = nullptr;
  CPropMainCharacter* player = nullptr;
  CPropSneakyBunlet* guard = nullptr;
  CFWorldNodeController* padNode = nullptr;
  _TBIInputChannel channel[5] = {};
  _TBIInputChannel** channelTable = nullptr;
  CFWorldNodeStringOverlay *exclamation = nullptr, *stop = nullptr, *vaseWarning = nullptr, *score = nullptr,
                           *reduced = nullptr;
  CPropGameObject *disguise = nullptr, *lid = nullptr, *vase = nullptr;
  CPropGameObject* pickups[4] = {};
  CSneakySneakyController* ctl = nullptr;
};

}  // namespace

TEST_F(Sneaky, TheMeterGrowsByTheTwoDrawsEachFrameAndWakesTheGuardAtOne) {
  Build();
  EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_SEARCH);
  EXPECT_TRUE(progress->IsUnlocked(40));
  // The pickups would draw from the same random sequence and shift the numbers predicted below.
  for (auto& p : ctl->m_pxPickupData) p.pxPickupObject = nullptr;  // only the meter draws
  float expected = 0.0f;
  int frames = 0;
  while (expected < 1.0f) {
    // The prediction works on a copy of the seed, so the controller's own draws in Update start
    // from the same place.
    unsigned int seed = bHoldRand;
    auto draw = [&seed]() {
      seed = seed * 214013u + 2531011u;
      return (int)((seed >> 16) & 0x7FFF);
    };
    // The first draw picks the branch and the second the size. In 85 of 100 cases the step is at
    // most 0.5 / 360, about 0.0014; otherwise it lies between 0.02 and about 0.0228. The mean is
    // near 0.0038 a frame, so the meter fills in some 260 frames.
    const int r = draw();
    expected += r % 100 <= 84 ? (float)draw() / 32767.0f * 0.5f / 360.0f : (float)draw() / 32767.0f / 360.0f + 0.02f;
    ctl->Update();
    ++frames;
    // Checking every frame shows a wrong draw where it happens. The last pass has the meter at 1
    // or more with the guard still asleep, since waking takes one more update.
    ASSERT_FLOAT_EQ(CSneakySneakyController::m_fAwarenessTimer, expected) << "frame " << frames;
    ASSERT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_SEARCH);
  }
  ctl->Update();
  EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_AWARE) << "the frame after the meter is full";
  EXPECT_EQ(guard->m_boFinish, 1) << "the Z sprites stop renewing";
  EXPECT_TRUE(exclamation->nodeFlags.visible && exclamation->nodeFlags.enabled);
  EXPECT_EQ(Text(exclamation), "!");
}

TEST_F(Sneaky, AwarePulsesForTheExclamationTimeThenTurnsAndHuntsFiveFramesAfterTheFlip) {
  Build();
  // A time between two frames keeps rounding out of the count: 30 frames give 0.5 s, still short,
  // and 31 give about 0.517 s.
  info->exclamationTime = 0.51f;
  ctl->PrepareState(ESNEAKYBUNLETSTATE_AWARE);
  const int aware = Until(ESNEAKYBUNLETSTATE_TURNAROUND);
  EXPECT_EQ(aware, 31) << "the first frame past 0.51 s";
  EXPECT_FALSE(exclamation->nodeFlags.visible);
  EXPECT_TRUE(stop->nodeFlags.visible) << "\"stop\" while it turns";
  // Copied out because the flip rewrites the orientation in place.
  const float before[4] = {guard->nextTransform->orientation[0], guard->nextTransform->orientation[1],
                           guard->nextTransform->orientation[2], guard->nextTransform->orientation[3]};
  ctl->Update();  // the flip
  EXPECT_FLOAT_EQ(guard->nextTransform->orientation[1], -before[1]);
  EXPECT_FLOAT_EQ(guard->nextTransform->orientation[3], before[3]);
  // The count starts after the update that flipped the guard, so that frame is not among the five.
  EXPECT_EQ(Until(ESNEAKYBUNLETSTATE_HUNT), 5);
}

TEST_F(Sneaky, FourSecondsWatchedWithoutFastMovementPassUnseenAndSendTheGuardBackToSleep) {
  Build();
  ctl->Update();
  // The hunt is entered directly, without waiting for the meter and the turn.
  ctl->PrepareState(ESNEAKYBUNLETSTATE_HUNT);
  int unseenFrames = 0, firstUnseen = 0;
  // The cap of 300 leaves 60 frames after the four-second watch for the guard to turn back and
  // reset.
  for (int i = 1; i <= 300 && ctl->m_eBunletState != ESNEAKYBUNLETSTATE_SEARCH; ++i) {
    ctl->Update();
    // The counter goes up on every unseen frame, but its old value is 0 only once: when the flag
    // first shows at frame 240, firstUnseen becomes 240 and later frames leave it alone.
    if (ctl->m_pxInfoFlags.NotDetectedByTheBunlet && !unseenFrames++) firstUnseen = i;
  }
  EXPECT_NEAR(firstUnseen, 240, 1) << "4.0 s of sixtieths";
  EXPECT_GE(unseenFrames, 1);
  EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_SEARCH) << "turned back, reset and asleep";
  EXPECT_EQ(CSneakySneakyController::m_fAwarenessTimer, 0.0f);
}

TEST_F(Sneaky, SneakingRaisesAQuestionButNeverLeapsWhileFastMovementOrAJumpLeapsAfterHalfASecond) {
  // 14000 and 14001 sit on either side of the limit: a push has to be greater than 14000 to count
  // as fast.
  const struct {
    const char* what;
    int move;
    bool jumping;
    int leapFrame;  // -1: never within the hunt
  } rows[] = {{"sneaking at the threshold", 14000, false, -1},
              {"fast", 14001, false, 30},
              {"a jump", 0, true, 30}};
  for (const auto& r : rows) {
    // A fresh world for each row. The framework's own SetUp is closed by the first TearDown here,
    // and its final TearDown closes the last row.
    TearDown();
    SetUp();
    Build();
    ctl->Update();
    ctl->PrepareState(ESNEAKYBUNLETSTATE_HUNT);
    Move(r.move);
    // The player was not given its sneaking state through GiveFocus; the controller only has to
    // read this value to take it for a jump.
    if (r.jumping) State().m_ePlayerState = EGAMESTATESNEAKY_PLAYERSTATE_JUMP;
    int leap = -1;
    // 230 frames stay below the 240 of a full watch, so a result of -1 means no leap during the
    // hunt and not that the hunt had ended.
    for (int i = 1; i <= 230 && leap < 0; ++i) {
      ctl->Update();
      if (ctl->m_eBunletState == ESNEAKYBUNLETSTATE_JUMPUP) leap = i;
      if (i == 1) {
        EXPECT_TRUE(exclamation->nodeFlags.enabled) << r.what;
        EXPECT_EQ(Text(exclamation), "?") << r.what;
      }
    }
    if (r.leapFrame < 0)
      EXPECT_EQ(leap, -1) << r.what;
    else
      EXPECT_NEAR(leap, r.leapFrame, 1) << r.what << ": the first frame past 0.5 s";
  }
}

TEST_F(Sneaky, TheSquashTakesUpToFivePointsOnceWobblesAndTheGuardLeapsBackWhileThePlayerReenters) {
  // The rows are less than five points, none and more than five: 3 and 0 both end at 0, never
  // below, while 7 leaves 2.
  for (int points : {3, 0, 7}) {
    TearDown();
    SetUp();
    Build();
    GiveFocus();
    // GiveFocus has run an update, so the guard is put on its start again before the leap.
    Place(guard, 0.0f, 200.0f, -800.0f);
    // The points are static and belong to no single controller, so each row sets its own number.
    CSneakySneakyController::m_nPickupsCollected = points;
    ctl->PrepareState(ESNEAKYBUNLETSTATE_JUMPUP);
    EXPECT_EQ(State().m_boDisableControls, 1);
    ctl->Update();  // the leap ends at once: LAND on the player
    EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_LAND);
    EXPECT_FLOAT_EQ(guard->nextTransform->position[2], player->nextTransform->position[2]);
    ctl->Update();  // the squash
    EXPECT_TRUE(ctl->m_pxInfoFlags.SquashedByBunlet);
    EXPECT_EQ(CSneakySneakyController::m_nPickupsCollected, points > 5 ? points - 5 : 0) << points;
    // Exactly one wobble may have been asked for by now, with all four of its values as given
    // below.
    ASSERT_EQ(camera.wobbles.size(), 1u);
    EXPECT_EQ(camera.wobbles[0], (std::vector<float>{20.0f, 1.0f, 3.0f, 2.0f}));
    EXPECT_FALSE(player->nodeFlags.visible);
    EXPECT_FALSE(disguise->nodeFlags.visible);
    EXPECT_TRUE(reduced->nodeFlags.visible) << "even with no points to take";
    EXPECT_FLOAT_EQ(ctl->m_fReducedScoreTimer, 3.0f);
    ctl->Update();
    EXPECT_FALSE(ctl->m_pxInfoFlags.SquashedByBunlet) << "one frame";
    EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_WAIT);
    EXPECT_EQ(Until(ESNEAKYBUNLETSTATE_JUMPUP), 30) << "0.5 s";
    EXPECT_EQ(Until(ESNEAKYBUNLETSTATE_RESET), 3) << "lands back on its start and resets";
    EXPECT_FLOAT_EQ(guard->nextTransform->position[2], -800.0f);
    // The guard has landed a second time, now on its own start. Had that landing counted as
    // another squash, the row with 7 would show 0 instead of 2.
    EXPECT_EQ(CSneakySneakyController::m_nPickupsCollected, points > 5 ? points - 5 : 0) << "the points go once";
    // The player may come back from either side, so both entries are accepted.
    const EGameStateSneaky_PlayerState s = State().m_ePlayerState;
    EXPECT_TRUE(s == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT || s == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT);
    EXPECT_TRUE(player->nodeFlags.visible) << "walking back in";
    // 180 frames are the 3.0 s of the timer, and it has already been running through the wait and
    // the leap back.
    Frames(180);
    EXPECT_FALSE(reduced->nodeFlags.visible) << "3.0 s later";
    EXPECT_TRUE(score->nodeFlags.visible);
  }
}

TEST_F(Sneaky, APickupCaughtFallingScoresByItsHeightAndFlagsThatFrameOnly) {
  const struct {
    // One height from the middle of each band of 100: the higher the catch, the more points, from
    // 1 near the floor to 4.
    float height;
    int points;
  } rows[] = {{50.0f, 1}, {150.0f, 2}, {250.0f, 3}, {350.0f, 4}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    Build();
    ctl->Update();  // every vertical pickup appears and starts to fall
    ASSERT_EQ(ctl->m_pxPickupData[0].ePickupState, ESNEAKYPICKUPSTATE_DROP);
    // Only the first pickup is left, so the points can come from no other catch.
    for (int i = 1; i < 4; ++i) ctl->m_pxPickupData[i].pxPickupObject = nullptr;
    Place(pickups[0], 0.0f, r.height, 0.0f);
    // 50 below the pickup is near enough for a catch at every height in the rows.
    Place(player, 0.0f, r.height - 50.0f, 0.0f);
    CSneakySneakyController::m_nPickupsCollected = 0;
    ctl->Update();
    EXPECT_EQ(CSneakySneakyController::m_nPickupsCollected, r.points) << r.height;
    EXPECT_TRUE(ctl->m_pxInfoFlags.PickupCollectedBeforeHittingTheFloor);
    // The pickup has already been reset here, so the frame's flag is the only trace of the catch
    // besides the score; the next update clears it.
    EXPECT_EQ(ctl->m_pxPickupData[0].ePickupState, ESNEAKYPICKUPSTATE_DISAPPEARED) << "reset in the same frame";
    ctl->Update();
    EXPECT_FALSE(ctl->m_pxInfoFlags.PickupCollectedBeforeHittingTheFloor);
  }
}

TEST_F(Sneaky, AMissingPickupIsSkipped) {
  Build(true, true, true, false);
  // Ten seconds of play with the player in place: long enough for pickups to fall, had there been
  // any.
  Frames(600);
  EXPECT_EQ(CSneakySneakyController::m_nPickupsCollected, 0);
}

TEST_F(Sneaky, ACaughtVaseDrainsTheMeterASmashedOneWakesASleepingGuardButNotAHuntingOne) {
  Build();
  for (auto& p : ctl->m_pxPickupData) p.pxPickupObject = nullptr;
  // Caught.
  ctl->m_eVaseState = ESNEAKYVASESTATE_WAIT;
  // This undoes the long wait set by Build, so the vase drops on the next update.
  ctl->m_fTimeBeforeVaseDrop = 0.0f;
  ctl->Update();
  EXPECT_EQ(ctl->m_eVaseState, ESNEAKYVASESTATE_DROP);
  EXPECT_TRUE(vase->nodeFlags.visible);
  // 30 above the player, which stands at 200, so the next update counts it as caught.
  Place(vase, 0.0f, 230.0f, 0.0f);
  // Half full, the meter runs down by 1/60 a frame and is empty after about 30 frames.
  CSneakySneakyController::m_fAwarenessTimer = 0.5f;
  ctl->Update();
  EXPECT_EQ(ctl->m_eVaseState, ESNEAKYVASESTATE_COLLECT);
  // Gives the frame in which the vase is back at its start state. Until then every frame must keep
  // the meter's own growth switched off, and -1 would mean it never finished.
  const int drained = [&] {
    for (int i = 1; i < 100; ++i) {
      ctl->Update();
      if (ctl->m_eVaseState == ESNEAKYVASESTATE_INIT) return i;
      EXPECT_EQ(ctl->m_boDisableAwarenessTimer, 1);
    }
    return -1;
  }();
  EXPECT_NEAR(drained, 30, 1) << "the meter runs down by the frame seconds";
  EXPECT_EQ(ctl->m_boDisableAwarenessTimer, 0);
  // Smashed while the guard sleeps: the meter is full within a second and the guard wakes next frame.
  CSneakySneakyController::m_fAwarenessTimer = 0.0f;
  // The smash is set by hand without a fall, so the vase has to be enabled by hand as well.
  ctl->m_eVaseState = ESNEAKYVASESTATE_SMASH;
  vase->nodeFlags.enabled = 1;
  int full = -1;
  for (int i = 1; i <= 60 && full < 0; ++i) {
    ctl->Update();
    EXPECT_TRUE(ctl->m_pxInfoFlags.VaseHitTheFloor);
    if (ctl->m_eVaseState == ESNEAKYVASESTATE_INIT) full = i;
  }
  EXPECT_GT(full, 0);
  EXPECT_GE(CSneakySneakyController::m_fAwarenessTimer, 1.0f);
  // As with the meter's own growth, the guard is still asleep in the frame that fills it and wakes
  // in the next.
  EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_SEARCH);
  ctl->Update();
  EXPECT_EQ(ctl->m_eBunletState, ESNEAKYBUNLETSTATE_AWARE);
  // Smashed while it hunts: the meter is left free.
  ctl->PrepareState(ESNEAKYBUNLETSTATE_HUNT);
  ctl->m_eVaseState = ESNEAKYVASESTATE_SMASH;
  vase->nodeFlags.enabled = 1;
  ctl->Update();
  EXPECT_EQ(ctl->m_boDisableAwarenessTimer, 0);
}

TEST_F(Sneaky, AFrameLongerThanTheTimeLeftEndsOnceAndThePointsAloneDecide) {
  const struct {
    // The line lies between the two rows: 25 points win and pay 125 Z points, five for each, while
    // 24 lose and pay nothing.
    int points;
    bool won;
  } rows[] = {{25, true}, {24, false}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    Build();
    ctl->Update();
    CSneakySneakyController::m_nPickupsCollected = r.points;
    CSneakySneakyController::m_fGameTimer = 0.01f;
    // With 0.01 s left, a frame of 0.5 s carries the clock well past zero. The second update then
    // shows that the ending is not run again.
    CFSystem::deltaTSeconds = 0.5f;
    g_scriptCallLog.Clear();
    ctl->Update();
    ctl->Update();
    // The frame time is static and would otherwise carry over into the next row and the tests that
    // follow.
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
    EXPECT_EQ(overlaySet->m_un32NumResultsItems, 1u) << "ended once";
    EXPECT_TRUE(ShowsRow("SNEAKY_SNEAKY_PICKUP_TEXT", std::to_string(r.points)));
    if (r.won) {
      EXPECT_TRUE(ShowsZPoints(125));
      EXPECT_TRUE(ShowsCarryOn("SNEAKY_SNEAKY_ONWARD"));
    } else {
      EXPECT_TRUE(ShowsZPoints(0));
      EXPECT_TRUE(ShowsCarryOn("SNEAKY_SNEAKY_FAIL_TEXT"));
    }
  }
}

TEST_F(Sneaky, WithoutThePlayerTheGuardOrThePadOnlyTheClockRunsAndTheGameIsLost) {
  const struct {
    const char* what;
    bool player, guard, pad;
  } rows[] = {{"player", false, true, true}, {"guard", true, false, true}, {"input controller", true, true, false}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    // Only Build is captured, because the missing member of the cast is reported during the
    // fix-up.
    testing::internal::CaptureStderr();
    Build(r.player, r.guard, r.pad);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("no ") + r.what), std::string::npos) << log;
    // 30 points would win a full game, so the 0 Z points below show that the missing cast decides
    // and not the score.
    CSneakySneakyController::m_nPickupsCollected = 30;
    // 60 s are 3600 frames; the extra one makes up for rounding in the summed frame times.
    for (int i = 0; i < 3601; ++i) ctl->Update();
    EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS) << r.what;
    EXPECT_TRUE(ShowsZPoints(0)) << r.what;
  }
}

// --- The player's state -------------------------------------------------------------------------------

TEST_F(Sneaky, AJumpReleasedAtOnceIsTheSlowestHeldToTheTimeoutTheFastestWhileStillHeld) {
  const struct {
    float held;  // seconds the button is held before it is let go (0: let go at once)
    float speed;
    // Only zero or not zero counts: 0 means the jump must start while the button is still down,
    // anything else that it waits for the release.
    int framesToJump;
  } rows[] = {{0.0f, 8.0f, 2}, {0.1f, 12.0f, 2}, {0.3f, 16.0f, 0}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    Build();
    GiveFocus();
    _TBIInputChannel& jump = channel[4];
    // The press is new for this one Input call only; the edge is cleared right after it, and from
    // then on the held time is what counts.
    jump.value = 1, jump.edge = 2, jump.durationSeconds = 0.0f;
    State().Input();
    jump.edge = 0;
    if (r.held > 0.0f) {
      jump.durationSeconds = r.held;
      State().Input();
    }
    // A hold of 0.1 s is short of the timeout, so the player must still be on the ground until the
    // button is let go. At 0.3 s this part is skipped, as the jump has already begun.
    if (r.framesToJump) {
      EXPECT_NE(State().m_ePlayerState, EGAMESTATESNEAKY_PLAYERSTATE_JUMP) << r.held;
      jump.value = 0;
      State().Input();
    }
    EXPECT_EQ(State().m_ePlayerState, EGAMESTATESNEAKY_PLAYERSTATE_JUMP) << r.held;
    EXPECT_FLOAT_EQ(player->movingTransform->velocityPer60th[1], r.speed) << r.held;
  }
}

TEST_F(Sneaky, PushesMoveInsideTheLimitsOnlyAndAWeakPushSlowsByTheDeceleration) {
  Build();
  GiveFocus();
  const struct {
    float z;
    int push;
    EGameStateSneaky_PlayerState state;
  } rows[] = {{0.0f, 2000, EGAMESTATESNEAKY_PLAYERSTATE_RIGHT},      {364.0f, 2000, EGAMESTATESNEAKY_PLAYERSTATE_BREATHE},
              {363.0f, 2000, EGAMESTATESNEAKY_PLAYERSTATE_RIGHT},    {0.0f, -2000, EGAMESTATESNEAKY_PLAYERSTATE_LEFT},
              {-434.0f, -2000, EGAMESTATESNEAKY_PLAYERSTATE_BREATHE}, {0.0f, 999, EGAMESTATESNEAKY_PLAYERSTATE_BREATHE},
              {0.0f, 1000, EGAMESTATESNEAKY_PLAYERSTATE_BREATHE}};
  for (const auto& r : rows) {
    Place(player, 0.0f, 200.0f, r.z);
    Move(r.push);
    State().Input();
    EXPECT_EQ(State().m_ePlayerState, r.state) << r.z << " " << r.push;
  }
  float* v = player->movingTransform->velocityPer60th;
  // The last row left a weak push and a breathing player, so the speed falls by 14 percent in one
  // update: 8 - 1.12 = 6.88.
  v[2] = 8.0f;
  State().PlayerUpdate();
  EXPECT_FLOAT_EQ(v[2], 8.0f - 8.0f * 0.14f);
}

TEST_F(Sneaky, TheDisguiseStaysBehindInAJumpAndIsAttachedAgainOnceItHasRisenBack) {
  Build();
  // The jump is played as an overlay animation, so the character needs an actor that can run one.
  characterActor.Give(player);
  GiveFocus();
  State().m_fButtonDuration = 0.0f;
  State().PrepareState(EGAMESTATESNEAKY_PLAYERSTATE_JUMP);
  // The disguise's target lies 30 below where it is worn, here 170, and it moves towards that
  // while the overlay plays.
  EXPECT_FLOAT_EQ(State().m_vDisguiseLerpPos[1], disguise->nextTransform->position[1] - 30.0f);
  State().PlayerUpdate();  // the jump overlay plays: the disguise settles below
  EXPECT_LT(disguise->nextTransform->position[1], 200.0f);
  // Ending the overlay by hand and letting the actor run on for 0.1 s stands for the animation
  // finishing. Only then can the disguise rise again.
  player->m_pxCharacterAnimSystem->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_JUMP, 0.0f);
  characterActor.Play(0.1f);
  // The state leaves JUMP once the disguise is back up; the cap keeps a jump that never ends from
  // hanging the test.
  for (int i = 0; i < 60 && State().m_ePlayerState == EGAMESTATESNEAKY_PLAYERSTATE_JUMP; ++i) State().PlayerUpdate();
  EXPECT_EQ(State().m_ePlayerState, EGAMESTATESNEAKY_PLAYERSTATE_BREATHE);
  EXPECT_EQ(State().m_fButtonDuration, 0.0f);
  EXPECT_NEAR(disguise->nextTransform->position[1], 200.0f, 0.05f) << "risen back to where it was worn";
}

// --- The guard's sprites ------------------------------------------------------------------------------

TEST_F(Sneaky, TheGuardReleasesOneSpriteAtOnceThenOneEveryPointEightSeconds) {
  Build();
  int released[3] = {-1, -1, -1};
  for (int i = 1; i <= 200; ++i) {
    // The sprites are stepped directly, without the controller, so nothing else can wake the guard
    // in between.
    guard->Update_ZSprites();
    for (int k = 0; k < 3; ++k)
      if (released[k] < 0 && guard->m_nZNoReleased > k) released[k] = i;
  }
  EXPECT_EQ(released[0], 1);
  // 0.8 s are 48 frames, so the releases fall at 1, 49 and 97. The tolerance grows with them
  // because rounding adds up.
  EXPECT_NEAR(released[1], 49, 1) << "0.8 s later";
  EXPECT_NEAR(released[2], 97, 2);
}

TEST_F(Sneaky, ASpentSpriteAfterWakingStaysInvisibleNeverABrightSquare) {
  Build();
  // One sprite has to be out before the guard is told to finish, or there would be none to fade.
  guard->Update_ZSprites();
  guard->m_boFinish = 1;
  // 400 frames are over 6 s, enough for the sprite to run out, with no new life given to it after
  // waking.
  for (int i = 0; i < 400; ++i) guard->Update_ZSprites();
  const CSpriteData& spent = guard->m_pxSpriteData[0];
  EXPECT_EQ(spent.boEnabled, 0);
  EXPECT_LE(spent.fAlpha, 0.0f);
  EXPECT_EQ(CPropSneakyBunlet::SpriteAlphaByte(spent), 0);
  // A copy, so the guard's own sprite keeps its values while other alphas are tried.
  CSpriteData fading = spent;
  fading.fAlpha = -0.5f;
  EXPECT_EQ(CPropSneakyBunlet::SpriteAlphaByte(fading), 0) << "a negative alpha never wraps to a bright byte";
  // Full alpha gives 127 and not 255, which is the top of the range used here.
  fading.fAlpha = 1.0f;
  EXPECT_EQ(CPropSneakyBunlet::SpriteAlphaByte(fading), 127);
}
