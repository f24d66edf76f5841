// The train-stopping mini-game run by the level's mini-game manager: the countdown, the push's step
// by difficulty, winning at the start after the breakdown and losing at the end, the onlookers'
// reactions, the player's animation set handed back, the train's record, and a game whose resources
// cannot arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiniGames/CMainCharacterStateMiniGame_TrainStopers.h"
#include "MiniGames/CMiniGameManager.h"
#include "MiniGames/CTrainStopersCharacter_CrombieTobble.h"
#include "MiniGames/CTrainStopersCharacter_DreadedTobble.h"
#include "MiniGames/CTrainStopersController.h"
#include "MiniGames/CTrainStopersTrain.h"
#include "Player/CPropMainCharacter.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFController.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "minigame_world_support.h"
#include "qexp_CrombieTobbleCharacter.h"
#include "qexp_DreadedTobbleCharacter.h"
#include "qexp_MainCharacter.h"
#include "qexp_TrainStopersMiniGame.h"
#include "qexp_TrainStopersTrain.h"
#include "qfcharacteractor.h"

// Steps a complete train-stopping game one sixtieth of a second at a time on a hand-built world
// and checks what its parts hold afterwards. Build creates the player, pad, train, track and
// onlookers and wires them into the game's settings, Start activates the game through the manager,
// and Frame takes the place of the engine's loop by setting the push button and updating the parts
// in a fixed order. Hold puts the train where a test needs it. Tests with a table of cases run
// TearDown and SetUp between rows, so no pointer from one row may be used in the next.
extern char** g_ppSaveDataPos;
extern char* g_pSaveDataRecordEnd;

namespace {

// Track length, so a distance of 60 is a share of 0.06 in ms_fTrainState; 0 is the start, where
// the game is won, and 1000 the end, where it is lost.
const float kTrack = 1000.0f;

// Gives settings and expectations the same hash, so an animation or text is compared CRC with CRC.
// Node names do not go through here: Keep hashes those with bkStringLwrCRC.
unsigned int Crc(const char* s) { return bkStringCRC(s, 0); }

class Train : public MiniGameWorld {
 protected:
  const char* WorldName() const override { return "mini-Train"; }
  // Detaches and frees what the fixture itself owns before the base class deletes the kept nodes
  // and shuts the heap down. The null checks and resets matter because a table test calls this
  // before its first Build, and again after each row.
  void TearDown() override {
    characterActor.Release();
    // The controller was made by Build and is deleted here, so the node's pointer is cleared for
    // the base class to delete a pad that no longer refers to it.
    if (padNode && padNode->controller) {
      padNode->controller->channels = nullptr;  // the channels are the fixture's
      padNode->controller->fNoofInputs = 0;
      delete padNode->controller;
      padNode->controller = nullptr;
    }
    if (channelTable) bkHeapFree(channelTable);
    channelTable = nullptr;
    padNode = nullptr;
    // The settings drop their pointer first, so they never refer to a deleted animation set.
    if (gameAnims) {
      info->tobbleAnimResource.resourcePtr = nullptr;
      delete gameAnims;
      gameAnims = nullptr;
    }
    // The spline went through Keep, so the base class deletes it; only the fixture's pointer is
    // dropped here.
    spline = nullptr;
    MiniGameWorld::TearDown();
  }
  /// The game with its player, mark, pad, train on a straight 100-unit track, and both onlookers, all
  /// fixed up; the resources in unless asked otherwise.
  void Build(bool countdown = false, bool resourcesIn = true) {
    // The manager is a member and outlives a row's heap. Without this reset it could still hold
    // the previous row's game, which no longer exists.
    manager = CMiniGameManager();
    frames = 0;
    info = new ("File", 0, 0x1001) CIECTrainStopersMiniGame();
    info->hasCountdown = countdown;
    info->threeString.attributeCRC = Crc("THREE"), info->twoString.attributeCRC = Crc("TWO");
    info->oneString.attributeCRC = Crc("ONE"), info->goString.attributeCRC = Crc("GO");
    player = Keep(new ("File", 0, 0x1001) CPropMainCharacter(), "tobble");
    player->InitNode();
    player->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
    // Paired with the Release that opens TearDown, which runs while the player still exists.
    characterActor.Give(player);
    Ref(info->tobble, player);
    mark = Keep(new ("File", 0, 0x1001) CPropGameObject(), "mark");
    mark->InitNode();
    Place(mark, 5.0f, 0.0f, 7.0f);
    Ref(info->tobblePositionNode, mark);
    padNode = Keep(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
    padNode->controller = new ("File", 0, 0x1001) CFController();
    // Holds pointers into the fixture's own channel array, so Frame can write a button straight
    // into the array and the controller sees it.
    channelTable = (_TBIInputChannel**)bkHeapAlloc(sizeof(_TBIInputChannel*) * 5, "test", 0, 0x1001);
    for (int i = 0; i < 5; ++i) channelTable[i] = &channel[i];
    padNode->controller->channels = channelTable;
    padNode->controller->fNoofInputs = 5;
    Ref(info->controller, padNode);
    gameAnims = new ("File", 0, 0x1001) CFAnimationResource(0u, "trainanims");
    gameAnims->clientFlags.inMemory = resourcesIn;
    info->tobbleAnimResource.resourcePtr = gameAnims;

    spline = Keep(new ("File", 0, 0x1001) CFWorldNodeSpline(), "track");
    // Two knots and one segment, the ones filled in just below; a further knot or segment would
    // need these counts raised.
    TFSplineParams params = {2, 1};
    spline->InitialiseFromStructure(&params);
    spline->knots[1].localX = kTrack;
    TFSplineSegment& s = spline->segments[0];
    s.entryKnot = &spline->knots[0], s.exitKnot = &spline->knots[1];
    // Set by hand to agree with the knots at 0 and 1000. The spline's two lengths below must match
    // as well, since the tests turn a distance into a share by dividing by kTrack.
    s.xDelta = kTrack, s.yDelta = 0.0f, s.zDelta = 0.0f, s.length = kTrack;
    spline->length = spline->speedBasedLength = kTrack;
    trainInfo = new ("File", 0, 0x1001) CIECTrainStopersTrain();
    trainInfo->breatheAnim.attributeCRC = Crc("breathe");
    trainInfo->breakdownAnim.attributeCRC = Crc("breakdown");
    trainInfo->breakdownBreatheAnim.attributeCRC = Crc("brokenloop");
    train = Keep(new ("File", 0, 0x1001) CTrainStopersTrain(), "train");
    train->InitNode();
    train->entityClass = trainInfo;
    Ref(trainInfo->trackSpline, spline);
    Ref(info->train, train);

    crombieInfo = new ("File", 0, 0x1001) CIECCrombieTobbleCharacter();
    crombieInfo->idleAnim.attributeCRC = Crc("idle");
    crombieInfo->worriedAnim.attributeCRC = Crc("worried"), crombieInfo->relaxingAnim.attributeCRC = Crc("relaxed");
    crombie = Keep(new ("File", 0, 0x1001) CTrainStopersCharacter_CrombieTobble(), "crombie");
    crombie->InitNode();
    crombie->entityClass = crombieInfo;
    dreadedInfo = new ("File", 0, 0x1001) CIECDreadedTobbleCharacter();
    dreadedInfo->idleAnim.attributeCRC = Crc("idle");
    dreadedInfo->winingAnim.attributeCRC = Crc("gloat"), dreadedInfo->loosingAnim.attributeCRC = Crc("despair");
    dreaded = Keep(new ("File", 0, 0x1001) CTrainStopersCharacter_DreadedTobble(), "dreaded");
    dreaded->InitNode();
    dreaded->entityClass = dreadedInfo;
    Place(dreaded, 0.0f, 0.0f, 50.0f);
    Ref(info->crombieTobble, crombie);
    Ref(info->dreadedTobble, dreaded);

    game = Keep(new ("File", 0, 0x1001) CTrainStopersController(), "trainstopers");
    game->entityClass = info;
    // Each pass covers the train, both onlookers and then the game before the next pass begins, so
    // the game is fixed up after the nodes it refers to. The qualified calls run that class's own
    // version without virtual dispatch.
    for (int pass : {fFirstFixupPassNumber, fLastFixupPassNumber}) {
      train->CTrainStopersTrain::PostLoadFixup(mini, pass);
      crombie->CTrainStopersCharacter_CrombieTobble::PostLoadFixup(mini, pass);
      dreaded->CTrainStopersCharacter_DreadedTobble::PostLoadFixup(mini, pass);
      game->PostLoadFixup(mini, pass);
    }
    // Written after both fix-up passes, so these values are the ones the game meets. With
    // resourcesIn false the flags stay 0 until a test raises them by hand.
    train->m_boResourcesLoaded = crombie->m_boResourcesLoaded = dreaded->m_boResourcesLoaded = resourcesIn;
  }
  void Start(EPSEMiniGameDifficulty difficulty = EPSEMINIGAMEDIFFICULTY_NORMAL) {
    ASSERT_EQ(manager.ActivateMiniGame(game, 0, difficulty), 1);
  }
  // The state lives inside the player, so comparing its address with m_currentState tells whether
  // the mini-game has hold of the player.
  CMainCharacterStateMiniGame_TrainStopers& State() { return player->m_xStates.xMiniGame_TrainStopers; }
  /// A frame, the push button pressed on it when asked: the manager, the player's state, the game
  /// node, the train and the onlookers.
  void Frame(bool push = false) {
    // Both fields are written on each frame, so a push lasts exactly one frame and the next plain
    // Frame releases the button.
    channel[4].edge = push ? 2 : 0;
    channel[4].value = push;
    // The order shows in the results: on a push frame ms_fTrainState still holds the share from
    // before the step, because the train updates after the game.
    manager.Update();
    player->m_xStateSystem.CheckForStateChange();
    if (player->m_xStateSystem.m_currentState == &State()) State().Update();
    if (game->pollFlags.allFlags & FWORLDPOLLFLAG_UPDATE) game->Update();  // updated only while active
    train->Update();
    // The casts give the braced list one element type, which the language needs to deduce it.
    for (CTrainStopersCharacter* c : {(CTrainStopersCharacter*)crombie, (CTrainStopersCharacter*)dreaded})
      if (c->m_boActive) c->EvaluateEmotion();
    ++frames;
  }
  /// Frames until the game runs (at most two seconds of them).
  void UntilRunning() {
    // The cap of 300 frames makes a game that never starts fail the assertion below instead of
    // looping for ever; a full countdown needs about 183.
    for (int i = 0; i < 300 && game->m_eGameState != ETRAINSTOPERS_GAMESTATUS_RUNNING; ++i) Frame();
    ASSERT_EQ(game->m_eGameState, ETRAINSTOPERS_GAMESTATUS_RUNNING);
  }
  /// The train at a distance, with no surge under way (the next draw comes after 10 s).
  void Hold(float distance) {
    // Tests that want the train to drive on by itself set m_fJerkTimer to 0 after this call,
    // because the call overwrites it.
    train->m_fDistance = distance;
    train->m_fJerkSpeed = 0.0f;
    train->m_fJerkTimer = 10.0f;
  }
  // Also true before Start, so it means something only once a game has been activated.
  bool Finished() { return !manager.m_pxMiniGame; }

  qftest::CharacterActor characterActor;
  CMiniGameManager manager;
  CIECTrainStopersMiniGame* info = nullptr;
  CIECTrainStopersTrain* trainInfo = nullptr;
  CIECCrombieTobbleCharacter* crombieInfo = nullptr;
  CIECDreadedTobbleCharacter* dreadedInfo = nullptr;
  CPropMainCharacter* player = nullptr;
  CPropGameObject* mark = nullptr;
  CFWorldNodeController* padNode = nullptr;
  _TBIInputChannel channel[5] = {};
  _TBIInputChannel** channelTable = nullptr;
  CFAnimationResource* gameAnims = nullptr;
  CFWorldNodeSpline* spline = nullptr;
  CTrainStopersTrain* train = nullptr;
  CTrainStopersCharacter_CrombieTobble* crombie = nullptr;
  CTrainStopersCharacter_DreadedTobble* dreaded = nullptr;
  CTrainStopersController* game = nullptr;
  int frames = 0;
};

}  // namespace

TEST_F(Train, TheCountdownShowsEachTextForASecondAndGoStaysASecondIntoTheRun) {
  const struct {
    const char* what;
    bool countdown;
    std::vector<std::pair<std::string, int>> shown;  // the texts on show, frames each, from activation
  } rows[] = {
      {"a countdown", true, {{"THREE", 60}, {"TWO", 60}, {"ONE", 60}, {"GO", 61}}},
      {"none: the train starts on the frame after the resources are in", false, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Replaces the world that the test framework, or the row before, has set up, so the row starts
    // on a fresh heap.
    TearDown();
    SetUp();
    // A static outlives the heap, so a text left by the row before would be counted as shown in
    // this one.
    CTrainStopersController::ms_un32CountdownCRC = 0;
    Build(r.countdown);
    Start();
    std::vector<std::pair<std::string, int>> shown;
    int startedAt = -1;
    for (int i = 0; i < 400; ++i) {
      Frame();
      if (train->m_boActive && startedAt < 0) startedAt = frames;
      const ETrainStopers_GameStatus st = game->m_eGameState;
      // The text's CRC alone does not say that it is on show, so frames count only in these
      // states, and in the running state only while m_fCountdown is still above zero.
      const bool up = st == ETRAINSTOPERS_GAMESTATUS_INITIALISE || st == ETRAINSTOPERS_GAMESTATUS_COUNTDOWN ||
                      st == ETRAINSTOPERS_GAMESTATUS_START || (st == ETRAINSTOPERS_GAMESTATUS_RUNNING && game->m_fCountdown > 0.0f);
      const unsigned int k = CTrainStopersController::ms_un32CountdownCRC;
      if (!up || !k) continue;
      const std::string name = k == Crc("THREE") ? "THREE" : k == Crc("TWO") ? "TWO" : k == Crc("ONE") ? "ONE" : "GO";
      // Collapses frames into runs: sixty frames of THREE and then one of TWO give {THREE, 60},
      // {TWO, 1}. A text that came back later would add an entry and fail the size check.
      if (shown.empty() || shown.back().first != name)
        shown.push_back({name, 1});
      else
        ++shown.back().second;
    }
    // A second each, give or take the frame that the sum of sixtieths lands on.
    ASSERT_EQ(shown.size(), r.shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].first, r.shown[i].first);
      EXPECT_NEAR(shown[i].second, r.shown[i].second, 1) << shown[i].first;
    }
    // Activation, then the frame the resources are found in, then the train starts.
    EXPECT_NEAR(startedAt, r.countdown ? 2 + 180 + 1 : 3, r.countdown ? 1 : 0);
  }
}

TEST_F(Train, APushMovesTheTrainBackAFixedStepLessAtHard) {
  const struct {
    EPSEMiniGameDifficulty difficulty;
    float step;
  } rows[] = {{EPSEMINIGAMEDIFFICULTY_NORMAL, 100.0f / 6.0f}, {EPSEMINIGAMEDIFFICULTY_HARD, 12.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.difficulty);
    TearDown();
    SetUp();
    Build();
    Start(r.difficulty);
    UntilRunning();
    // Far enough from the start that one step cannot end the game: 60 becomes about 43.33 at
    // normal and 47.5 at hard.
    Hold(60.0f);
    Frame(true);
    EXPECT_NEAR(train->m_fDistance, 60.0f - r.step, 1e-3f);
    EXPECT_EQ(State().m_eCurrentAnim, ETRAINSTOPERSSTATE_TYPE_PUSH);
    EXPECT_NEAR(CTrainStopersController::ms_fTrainState, 60.0f / kTrack, 1e-4f) << "read before the train moved";
    // With the push frame this makes 28 frames, still under half a second; the two frames after it
    // reach 30, and the player breathes again.
    for (int i = 0; i < 27; ++i) Frame();
    EXPECT_EQ(State().m_eCurrentAnim, ETRAINSTOPERSSTATE_TYPE_PUSH) << "half a second of pushing";
    Frame(), Frame();
    EXPECT_EQ(State().m_eCurrentAnim, ETRAINSTOPERSSTATE_TYPE_BREATHE);
  }
}

TEST_F(Train, PushedToTheStartItBreaksDownAndTheGameIsWonAtTheEndItIsLost) {
  const struct {
    const char* what;
    // At 16.7 a normal step of about 16.667 leaves 0.033, inside the 0.05 margin. The other row
    // begins at 999.96, already within the margin at the far end.
    float from;
    bool push;
    bool won;
    const char* anim;  // the train's animation once it rests
  } rows[] = {
      {"a push to 0.05 or less reaches the start", 16.7f, true, true, "brokenloop"},
      {"the drive to within 0.05 of the end", kTrack - 0.04f, false, false, "breathe"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TearDown();
    SetUp();
    Build();
    Start();
    UntilRunning();
    Hold(r.from);
    train->m_fJerkTimer = 0.0f;  // a surge on the next frame without a push
    Frame(r.push);
    EXPECT_EQ(train->m_boAtStart != 0, r.won);
    EXPECT_EQ(train->m_boAtEnd != 0, !r.won);
    const float rest = train->m_fDistance;
    // Alternates push and plain frames, so both ways of moving the train are tried against its
    // resting place.
    for (int i = 0; i < 10 && !Finished(); ++i) Frame(i % 2 == 0);
    EXPECT_TRUE(Finished());
    EXPECT_EQ(train->m_fDistance, rest) << "at either end the train no longer moves";
    EXPECT_EQ(train->m_unCurrentAnimCRC, Crc(r.anim));
    EXPECT_EQ(game->m_boSuccess, r.won ? 1 : 0);
    EXPECT_EQ(player->m_xStateSystem.m_currentState, &player->m_xStates.xMove) << "the player is handed back";
    EXPECT_FALSE(crombie->m_boActive);
  }
}

TEST_F(Train, TheEndIsSeenOnlyOnAFrameWithoutAPush) {
  Build();
  trainInfo->pushSpeedMultiplier = 0.0f;  // a push that does not move it
  Start();
  UntilRunning();
  // The train sits on the end itself, and with the multiplier at zero the push leaves it there, so
  // only the kind of frame decides whether the end is noticed.
  Hold(kTrack);
  Frame(true);
  EXPECT_FALSE(train->m_boAtEnd) << "a push frame looks at the start only";
  Frame();
  EXPECT_TRUE(train->m_boAtEnd);
}

TEST_F(Train, OnlookersWorryAndGloatAboveThreeQuartersUntilBelowPointSevenAndRelaxBelowAQuarter) {
  Build();
  for (CTrainStopersCharacter* c : {(CTrainStopersCharacter*)crombie, (CTrainStopersCharacter*)dreaded}) {
    c->m_boResourcesLoaded = 1;
    c->Initialise();
  }
  // The order of the rows matters, since the reactions depend on the one before: 0.72 still
  // worries because 0.8 came first, and 0.28 still relaxes after 0.2. Only 0.69 and 0.31 bring
  // back the idle animation.
  const struct {
    float at;
    const char* crombieAnim;
    const char* dreadedAnim;
  } rows[] = {
      {0.5f, "idle", "idle"},   {0.8f, "worried", "gloat"},   {0.72f, "worried", "gloat"},
      {0.69f, "idle", "idle"},  {0.2f, "relaxed", "despair"}, {0.28f, "relaxed", "despair"},
      {0.31f, "idle", "idle"},
  };
  for (const auto& r : rows) {
    for (int i = 0; i < 2; ++i)  // a change of state plays on the next update
      for (CTrainStopersCharacter* c : {(CTrainStopersCharacter*)crombie, (CTrainStopersCharacter*)dreaded}) {
        c->SetEmotionPosition(r.at);
        c->EvaluateEmotion();
      }
    EXPECT_EQ(crombie->m_unCurrentAnimCRC, Crc(r.crombieAnim)) << r.at;
    EXPECT_EQ(dreaded->m_unCurrentAnimCRC, Crc(r.dreadedAnim)) << r.at;
  }
}

TEST_F(Train, ThePlayersAnimationSetIsHandedBackWithItsCountsAsBefore) {
  Build();
  CFBaseAnimActorResource* actor = dynamic_cast<CFBaseAnimActorResource*>(player->actorResource);
  ASSERT_NE(actor, nullptr);
  CFAnimationResource* own = actor->animationResource;
  // A non-zero default, so that the zero used during the game can be told apart from the value
  // handed back.
  actor->defaultAnimCRC = Crc("idle");
  // Taken before Start, so a reference gained during the game and not given back shows as a
  // difference at the end.
  const short ownCount = own->refCount, gameCount = gameAnims->refCount;
  Start();
  UntilRunning();
  EXPECT_EQ(actor->animationResource, gameAnims) << "the game's set while it runs";
  EXPECT_EQ(actor->defaultAnimCRC, 0u);
  // Within 0.05 of the end, so the game is lost on the next frames and the set is handed back by
  // way of a defeat.
  Hold(kTrack - 0.01f);
  train->m_fJerkTimer = 0.0f;
  for (int i = 0; i < 10 && !Finished(); ++i) Frame();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(actor->animationResource, own);
  EXPECT_EQ(actor->defaultAnimCRC, Crc("idle"));
  EXPECT_EQ(own->refCount, ownCount);
  EXPECT_EQ(gameAnims->refCount, gameCount);
}

TEST_F(Train, ItsRecordRoundTrips) {
  Build();
  Place(train, 12.0f, 3.0f, -4.0f);
  std::vector<char> buf(512, 0);
  char* cursor = buf.data();
  // The record functions work through a pointer to the cursor, so the distance it has moved is the
  // record's size.
  g_ppSaveDataPos = &cursor;
  train->UserFunction1(nullptr);
  const long written = cursor - buf.data();
  // Moves the train away, so the position checked below can only come from the record.
  Place(train, 0.0f, 0.0f, 0.0f);
  cursor = buf.data();
  // Marks where the record stops; the read must then finish exactly there, which the comparison
  // with the written length checks.
  g_pSaveDataRecordEnd = buf.data() + written;
  train->UserFunction2(nullptr);
  // Both globals point at locals of this test and must not outlive it.
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  EXPECT_GT(written, 0);
  EXPECT_EQ(cursor - buf.data(), written);
  EXPECT_EQ(train->transform->position[0], 12.0f);
  EXPECT_EQ(train->transform->position[2], -4.0f);
}

TEST_F(Train, AResourceTheLoadedPackagesLackEndsTheGameUnwonWhileLoadingItWaits) {
  // The fixture has no package handler, so this test makes its own and removes it again at the
  // end.
  fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
  fePackageHandler->fInitialise();
  CFPackage* package = fePackageHandler->GetPackageHandle("lv\\train");
  ASSERT_NE(package, nullptr);
  Build(false, false);
  // Ties the three nodes and the animation set to one package, whose state the test then changes
  // by hand.
  for (CFResourceClient* c : {(CFResourceClient*)train, (CFResourceClient*)crombie, (CFResourceClient*)dreaded,
                              (CFResourceClient*)gameAnims})
    c->SetPackageName("lv\\train");
  package->state = EFPACKAGESTATE_LOADING;
  Start();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(Finished()) << "waiting while the package loads";
  EXPECT_EQ(game->m_eGameState, ETRAINSTOPERS_GAMESTATUS_INITIALISE);
  package->state = EFPACKAGESTATE_LOADED;
  // The set's inMemory flag is still false, so it alone is lacking once the package counts as
  // loaded.
  train->m_boResourcesLoaded = crombie->m_boResourcesLoaded = dreaded->m_boResourcesLoaded = 1;  // all but the set
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3 && !Finished(); ++i) Frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Finished());
  EXPECT_EQ(game->m_boSuccess, 0);
  EXPECT_NE(log.find("not in the loaded packages"), std::string::npos) << log;
  EXPECT_NE(player->m_xStateSystem.m_currentState, &State()) << "the player was never taken";
  package->state = EFPACKAGESTATE_NOTLOADED;
  // The package's state was only ever written by hand, and it is put back to not loaded before the
  // handler shuts down.
  fePackageHandler->fShutdown();
  delete fePackageHandler;
  fePackageHandler = nullptr;
}
