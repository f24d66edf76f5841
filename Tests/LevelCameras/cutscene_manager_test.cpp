// The cutscene manager as a trace of its states, and the cutscene actors taking props over and
// giving them back.
#include <string>
#include <vector>

#include "camera_support.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Cameras/CRefPointCutsceneActor.h"
#include "Game/CGameMode_TransitionWorld.h"
#include "Game/CGameOptions.h"
#include "Props/CPropBase.h"
#include "qexp_Character.h"
#include "frRuntime/TFAttachmentInfo.h"

using namespace cameratest;

namespace {

// State() indexes this table with the manager's m_cutsceneState, so the names must stay in the
// order of the state enum's values.
const char* const kStates[] = {"INACTIVE", "AUDIOSEEK", "PAKWAIT", "PLAYING"};

// Drives the resident data's cutscene manager by hand: a test builds a shot, starts it, and calls
// Update once for each frame it wants. A shot whose prop has not arrived holds the manager in
// PAKWAIT, which is how the tests keep a cutscene running while they look at it.
class Cutscenes : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    manager = resident->m_pxCutsceneManager;
    g_globalData.m_pxGameOptions = &options;
    // Any volume other than 0 would do here; it lets a test tell a saved or restored volume from a
    // muted one.
    options.m_xCurrentOptions.m_nSFXVolume = 200;
  }
  void TearDown() override {
    // fakeInstance is a member of this fixture and not a heap object, so no resource may still
    // point to it when it is released. The loop has to run before CameraTest::TearDown, while the
    // resources in the list are still there.
    for (CFActorResource* a : actors) a->actorInstance = nullptr;  // never a real one; the props release them
    // options dies with the fixture, so the global must not keep its address.
    g_globalData.m_pxGameOptions = nullptr;
    CameraTest::TearDown();
  }
  /// A cutscene camera node with its settings.
  CCutsceneCameraNode* Shot(const char* name, CECCutsceneCamera** settings = nullptr) {
    CCutsceneCameraNode* node = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), name);
    CECCutsceneCamera* s = new ("File", 0, 0x1001) CIECCutsceneCamera();
    // Sound and music stay untouched unless a test asks for it through the settings pointer.
    s->stopSFX = s->stopMusic = 0;
    node->entityClass = s;
    if (settings) *settings = s;
    return node;
  }
  /// An actor of the shot taking over a prop whose actor is not yet in memory (loaded with Arrive).
  CPropBase* LateProp(CCutsceneCameraNode* shot, const char* name, CECRefPointCutsceneActor** settings = nullptr) {
    CPropBase* prop = AddBare(new ("File", 0, 0x1001) CPropBase(), name);
    CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(0, name, 0, 0);
    // Remembered only so that TearDown can clear the instance pointer; the list does not own the
    // resource.
    actors.push_back(actor);
    prop->actorResource = actor;
    // The actor becomes a child of the shot, and tests with a single prop fetch it again through
    // shot->children.
    CRefPointCutsceneActor* a = AddBare(new ("File", 0, 0x1001) CRefPointCutsceneActor(), (std::string(name) + "_actor").c_str(), shot);
    CECRefPointCutsceneActor* s = new ("File", 0, 0x1001) CIECRefPointCutsceneActor();
    // The reference is filled in already resolved, with the pointer and the name's checksum both
    // naming the same prop.
    s->prop.nodePtr = prop;
    s->prop.nodeCrc = gametest::N(name);
    a->entityClass = s;
    if (settings) *settings = s;
    return prop;
  }
  /// The prop's actor is in memory.
  void Arrive(CPropBase* prop) { prop->actorResource->actorInstance = &fakeInstance; }
  std::string State() const { return kStates[manager->m_cutsceneState]; }
  /// The states after each of the frames.
  std::vector<std::string> Frames(int n) {
    std::vector<std::string> trace;
    for (int i = 0; i < n; ++i) {
      // The state is read after the update, so a trace leaves out the state that the start call
      // itself produced, and a state entered and left within one update never appears in it.
      manager->Update();
      trace.push_back(State());
    }
    return trace;
  }
  CCutsceneManager* manager = nullptr;
  CGameOptions options;
  // Borrowed pointers, one for each LateProp call.
  std::vector<CFActorResource*> actors;
  _TBActorInstance fakeInstance = {};
};

using Trace = std::vector<std::string>;

}  // namespace

TEST_F(Cutscenes, WithoutActorsOrACameraActorACutsceneEndsInTheFrameItPlays) {
  CCutsceneCameraNode* shot = Shot("shot");
  manager->StartFullCutscene(shot, 0, 0, 0);
  EXPECT_EQ(State(), "PLAYING");
  EXPECT_EQ(manager->m_cameraNode, shot);
  EXPECT_EQ(shot->nodeFlags.enabled, 1u);
  // With nothing to wait for, the start call reaches PLAYING by itself and the first update ends
  // it. The second update shows that it stays ended.
  EXPECT_EQ(Frames(2), (Trace{"INACTIVE", "INACTIVE"}));
  EXPECT_EQ(manager->m_cameraNode, nullptr);
  manager->StartFullCutscene(nullptr, 0, 0, 0);
  EXPECT_EQ(State(), "INACTIVE") << "no camera: nothing";
}

TEST_F(Cutscenes, LateParticipantsWaitInPakwaitAndABlackScreenCutsInWhenPlayingBegins) {
  CECCutsceneCamera* s = nullptr;
  CCutsceneCameraNode* shot = Shot("shot", &s);
  s->blackScreen = 1;
  CPropBase* late = LateProp(shot, "late");
  // Starting from a clear screen proves that the 1.0 checked below was set by the start call,
  // without any update.
  fade->m_fFade = 0.0f;
  manager->StartFullCutscene(shot, 0, 0, 0);
  EXPECT_EQ(State(), "PAKWAIT");
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_EQ(fade->m_fFade, 1.0f) << "black at once";
  EXPECT_EQ(Frames(3), (Trace{"PAKWAIT", "PAKWAIT", "PAKWAIT"}));
  Arrive(late);
  // A single update goes from PAKWAIT through PLAYING to INACTIVE, so PLAYING is not in the trace.
  EXPECT_EQ(Frames(1), (Trace{"INACTIVE"})) << "it plays and, its prop not animating, ends";
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  EXPECT_EQ(manager->m_cutsceneFlags.boBlackScreen, 0u);
}

TEST_F(Cutscenes, StopSFXOnTwoInARowSavesTheVolumeOnceAndRestoresTheFirst) {
  CECCutsceneCamera *a = nullptr, *b = nullptr;
  CCutsceneCameraNode* first = Shot("first", &a);
  CCutsceneCameraNode* second = Shot("second", &b);
  a->stopSFX = b->stopSFX = 1;
  // Neither prop ever arrives, so the first cutscene is still waiting when the second one starts.
  LateProp(first, "p1");
  LateProp(second, "p2");
  manager->StartFullCutscene(first, 0, 0, 0);
  EXPECT_EQ(manager->m_nInitialSFXVolume, 200);
  EXPECT_EQ(options.m_xCurrentOptions.m_nSFXVolume, 0);
  // By now the current volume is 0. Saving it again would replace the 200 with 0, and the ending
  // would then restore silence.
  manager->StartFullCutscene(second, 0, 0, 0);
  EXPECT_EQ(manager->m_nInitialSFXVolume, 200) << "saved once";
  manager->EndCutscene();
  // -1 marks that no volume is saved, which keeps it apart from a saved volume of 0.
  EXPECT_EQ(manager->m_nInitialSFXVolume, -1);
  EXPECT_EQ(options.m_xCurrentOptions.m_nSFXVolume, 200);
}

TEST_F(Cutscenes, OneStartedWithQueueWhileAnotherRunsFollowsIt) {
  CCutsceneCameraNode* first = Shot("first");
  CCutsceneCameraNode* second = Shot("second");
  // This prop never arrives, so the first cutscene cannot end by itself and the second has to
  // queue behind it.
  LateProp(first, "p1");
  CPropBase* p2 = LateProp(second, "p2");
  manager->StartFullCutscene(first, 0, 0, 0);
  manager->StartFullCutscene(second, 1, 0, 1);
  EXPECT_EQ(manager->m_cameraNode, first);
  EXPECT_EQ(manager->m_queuedCutsceneCamera, second);
  // The queued cutscene is started inside this call: no update runs before the checks that follow.
  manager->EndCutscene();
  EXPECT_EQ(manager->m_cameraNode, second) << "the queued one follows";
  EXPECT_EQ(manager->m_queuedCutsceneCamera, nullptr);
  EXPECT_EQ(State(), "PAKWAIT");
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT) << "across the seam through black";
  Arrive(p2);
  EXPECT_EQ(Frames(1), (Trace{"INACTIVE"}));
  manager->ClearCutsceneQueue();
  // The camera of the cutscene that has ended stays remembered until the queue is cleared.
  EXPECT_EQ(manager->m_previousCameraNode, nullptr);
}

TEST_F(Cutscenes, ATransitionAfterCutsceneEndsBlackAndStartsTheTransitionWorldWithASave) {
  CGameMode_TransitionWorld* trans =
      new ("File", 0, 0x1001) CGameMode_TransitionWorld("trans", "level_b", EPSETRANSITION_TYPE_LOADING, 0);
  g_globalData.m_pxTransitionWorld = trans;
  // The third argument asks for the transition; the other tests pass 0 there.
  manager->StartFullCutscene(Shot("shot"), 0, 1, 0);
  EXPECT_EQ(Frames(1), (Trace{"INACTIVE"}));
  EXPECT_EQ(trans->m_uFlags.boSaveBeforeTransition, 1u);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  // The test owns the transition world, so the global is cleared before the object is deleted.
  g_globalData.m_pxTransitionWorld = nullptr;
  delete trans;
}

TEST_F(Cutscenes, MissingServicesAreSkippedAndTheCutsceneStillPlaysAndEnds) {
  // The globals are kept so that TearDown runs with the same ones as before the test.
  CGameMode_ResidentData* savedResident = g_globalData.m_pxResidentData;
  CGameMode_ScreenFade* savedFade = g_globalData.m_pxScreenFade;
  CMusicHandler* savedMusic = g_globalData.m_pxMusicHandler;
  CGameMode_World* savedLevel = g_globalData.m_pxCurrentLevel;
  g_globalData.m_pxResidentData = nullptr;
  g_globalData.m_pxScreenFade = nullptr;
  g_globalData.m_pxMusicHandler = nullptr;
  g_globalData.m_pxCurrentLevel = nullptr;
  CECCutsceneCamera* s = nullptr;
  CCutsceneCameraNode* shot = Shot("shot", &s);
  // Each of these settings, and the speech ID below, calls on a service that has just been taken
  // away.
  s->stopSFX = s->stopMusic = s->blackScreen = 1;
  s->audioID.attributeCRC = 0x1234u;
  // A manager of its own, since the one in the fixture belongs to the resident data that is now
  // unhooked.
  CCutsceneManager alone;
  alone.StartFullCutscene(shot, 1, 0, 0);
  EXPECT_EQ(alone.m_cutsceneState, ECUTSCENESTATE_PLAYING) << "no conversation manager: no speech to wait for";
  alone.Update();
  EXPECT_EQ(alone.m_cutsceneState, ECUTSCENESTATE_INACTIVE);
  g_globalData.m_pxResidentData = savedResident;
  g_globalData.m_pxScreenFade = savedFade;
  g_globalData.m_pxMusicHandler = savedMusic;
  g_globalData.m_pxCurrentLevel = savedLevel;
}

// --- The actors ---

TEST_F(Cutscenes, AnActorGivesItsPropBackWhereTheCutsceneLeftItOrWhereItWas) {
  // The prop starts at 75, the actor node stands at -30 and the cutscene puts the prop at 0. NONE
  // leaves it at 0, DEFAULT returns it to 75 and HERE moves it to the actor's -30.
  struct Row {
    EPSECutsceneRepositionBehaviour end;
    float endX;
  } rows[] = {{EPSECUTSCENE_REPOSITION_BEHAVIOUR_NONE, 0.0f},
              {EPSECUTSCENE_REPOSITION_BEHAVIOUR_DEFAULT, 75.0f},
              {EPSECUTSCENE_REPOSITION_BEHAVIOUR_HERE, -30.0f}};
  for (const Row& r : rows) {
    // A new shot for each row keeps the row's actor as the only child, so shot->children is the
    // right one.
    CCutsceneCameraNode* shot = Shot("shot");
    CECRefPointCutsceneActor* s = nullptr;
    CPropBase* prop = LateProp(shot, "prop", &s);
    Arrive(prop);
    s->endReposition = r.end;
    CRefPointCutsceneActor* actor = static_cast<CRefPointCutsceneActor*>(shot->children);
    actor->transform->position[0] = -30.0f;
    prop->transform->position[0] = 75.0f;
    // Hidden beforehand, so that the setup has to show the prop and the reset has to hide it
    // again.
    prop->nodeFlags.visible = 0;
    // Taken after the prop is hidden and before the setup, because this is the state the reset
    // must bring back bit for bit.
    const unsigned int nodeFlags = prop->nodeFlags.allFlags, pollFlags = prop->pollFlags.allFlags;
    actor->SetupActor(prop, 0x1111u, nullptr, nullptr);
    EXPECT_EQ(prop->transform->position[0], 0.0f) << "at the cutscene's origin";
    EXPECT_EQ(prop->nodeFlags.visible, 1u);
    EXPECT_EQ(prop->m_boInCutscene, 1);
    EXPECT_EQ(actor->pollFlags.update, 1u) << "the actor updates while it has the prop";
    EXPECT_EQ(actor->HasAnimFinished(), 1) << "an animation the prop does not hold counts as finished";
    actor->ResetActor();
    EXPECT_FLOAT_EQ(prop->transform->position[0], r.endX) << r.end;
    EXPECT_EQ(prop->nodeFlags.allFlags, nodeFlags) << r.end;
    EXPECT_EQ(prop->pollFlags.allFlags, pollFlags) << r.end;
    EXPECT_EQ(prop->m_boInCutscene, 0);
    EXPECT_EQ(actor->pollFlags.update, 0u);
  }
}

TEST_F(Cutscenes, AHiddenPropIsHiddenForTheCutsceneOnlyAndAnAttachmentIsFreeDuringIt) {
  CCutsceneCameraNode* shot = Shot("shot");
  CECRefPointCutsceneActor* s = nullptr;
  CPropBase* prop = LateProp(shot, "prop", &s);
  CRefPointCutsceneActor* actor = static_cast<CRefPointCutsceneActor*>(shot->children);
  s->hide = 1;
  prop->nodeFlags.visible = prop->nodeFlags.enabled = 1;
  // The prop has not arrived here, so the setup and the reset run with a null actorInstance.
  actor->SetupActor(prop, 0x1111u, nullptr, nullptr);
  EXPECT_EQ(prop->nodeFlags.visible, 0u);
  EXPECT_EQ(prop->nodeFlags.enabled, 0u);
  EXPECT_EQ(actor->HasAnimFinished(), 1);
  actor->ResetActor();
  EXPECT_EQ(prop->nodeFlags.visible, 1u);
  EXPECT_EQ(prop->nodeFlags.enabled, 1u);
  // A prop riding a platform is let go for the cutscene and rides again afterwards.
  s->hide = 0;
  s->breakAttachment = 1;
  CFTransform platform(0u);
  TFAttachmentInfo ride = {};
  ride.attachTransform = &platform;
  prop->attachmentInfo = &ride;
  actor->SetupActor(prop, 0x1111u, nullptr, nullptr);
  EXPECT_EQ(ride.attachTransform, nullptr);
  actor->ResetActor();
  EXPECT_EQ(ride.attachTransform, &platform);
  // ride and platform are locals that end with the test body, before TearDown, so the prop must
  // let go of them here.
  prop->attachmentInfo = nullptr;
  // An actor cut keeps the prop's actor updating for its length.
  actor->SetupActor(prop, 0x1111u, nullptr, nullptr);
  actor->ActorCut(2.0f);
  // With a step of 1 a cut of length 2 takes two updates: after the first the rate is still held
  // at 2, after the second it is back to 0.
  CFSystem::deltaT60ths = 1.0f;
  actor->Update();
  EXPECT_EQ(prop->actorResource->lodUpdateRate[0], 2);
  actor->Update();
  EXPECT_EQ(prop->actorResource->lodUpdateRate[0], 0);
  actor->ResetActor();
}

TEST_F(Cutscenes, AStreamThatStopsWhileSeekingIsStartedAgainAndTheCutsceneWaitsForTheLine) {
  CSpeechManager* speech = resident->m_pxSpeechManager;
  ASSERT_NE(speech, nullptr);
  const unsigned int line = 0x51E5u;
  manager->StartFullCutscene(Shot("shot"), 0, 0, 0);
  manager->EndCutscene();
  // The line is being sought when its stream stops.
  manager->m_cutsceneState = ECUTSCENESTATE_AUDIOSEEK;
  // The manager and the speech manager must name the same line, as the speech calls below are
  // asked about this ID.
  manager->m_unSpeechID = line;
  speech->m_unCurrentSpeechID = line;
  speech->m_xFlags.boSpeechPreseeking = 1;
  speech->m_xFlags.boSpeechFinished = 1;
  // Confirms that the flags set by hand really amount to a stopped seek before the manager is
  // judged on it.
  ASSERT_TRUE(speech->StreamStoppedDuringSeek(line));
  EXPECT_EQ(Frames(2), (Trace{"AUDIOSEEK", "AUDIOSEEK"})) << "restarted, and waiting for the line";
  EXPECT_FALSE(speech->StreamStoppedDuringSeek(line)) << "the stopped stream was dropped";
  // The line is ready: the cutscene plays (and, with nothing in it, ends).
  speech->m_unCurrentSpeechID = line;
  // Together with the ID and the flag below this makes up a line that is ready, which the
  // assertion checks before the update relies on it.
  speech->m_unSpeechFlags = 0;
  speech->m_xFlags.boPreSeekOnly = 1;
  ASSERT_TRUE(speech->SpeechReadyToPlay(line));
  // One update leaves AUDIOSEEK, plays and ends, as the shot has no actors.
  EXPECT_EQ(Frames(1), (Trace{"INACTIVE"}));
}

TEST_F(Cutscenes, ACharacterGetsItsMoveAnimationsRebuiltAfterTheCutscene) {
  CCutsceneCameraNode* shot = Shot("shot");
  CPropCharacter* hero = AddBare(new ("File", 0, 0x1001) CPropCharacter(), "hero");
  hero->entityClass = EntityClassFactory_Character();
  CPropCharacterAnimSystem anims(hero);
  hero->m_pxCharacterAnimSystem = &anims;
  CRefPointCutsceneActor* actor = AddBare(new ("File", 0, 0x1001) CRefPointCutsceneActor(), "hero_actor", shot);
  actor->entityClass = new ("File", 0, 0x1001) CIECRefPointCutsceneActor();
  actor->SetupActor(hero, 0x1111u, nullptr, nullptr);
  EXPECT_EQ(actor->m_flags.m_isCharacter, 1u);
  // A marker value: if the reset did not set the stages again, 99 would still be there.
  anims.m_nMoveAnimStages = 99;
  actor->ResetActor();
  EXPECT_NE(anims.m_nMoveAnimStages, 99) << "the move animations were set up again";
  // anims is a local that ends before TearDown, so the character must not keep its address.
  hero->m_pxCharacterAnimSystem = nullptr;
}
