// The engine's script actions for sound, reverb and the camera's wobble, checked against a sound
// context, a camera context and a world that note what they are asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bSound/wave.h"
#include "bActor/actorInstance.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSoundContext.h"
#include "node_support.h"
#include "qexp_FaCameraWobble.h"
#include "qexp_FaPlaySound2D.h"
#include "qexp_FaPlaySound3D.h"
#include "qexp_FaSetReverbGameCube.h"
#include "qexp_FaSetReverbPC.h"
#include "qexp_FaSetSoundPackages.h"
#include "qexp_FaStartAmbientSound.h"
#include "qexp_FaStopAmbientSound.h"

namespace {

using worldtest::NodeTest;
using worldtest::TestNode;

struct SoundCall {
  std::string kind;
  unsigned int crc;
  int volume;
  unsigned int flags;
  float position[3];
  float minRange, maxRange;
};

class RecordingSounds : public CFSoundContext {
 public:
  RecordingSounds() : CFSoundContext("CFSoundContext") {}
  int PlaySound(unsigned int soundCRC, int volume, unsigned int flags) override {
    calls.push_back({"plain", soundCRC, volume, flags, {0, 0, 0}, 0, 0});
    return 1;
  }
  int PlaySoundPositional(unsigned int soundCRC, int volume, float* position, float minRange, float maxRange,
                          unsigned int flags) override {
    calls.push_back({"positional", soundCRC, volume, flags, {position[0], position[1], position[2]}, minRange, maxRange});
    return 1;
  }
  CFSoundResource* CreateSound(unsigned int pakCRC, unsigned int soundCRC, unsigned int, int volume,
                               unsigned int flags) override {
    calls.push_back({"create", soundCRC, volume, flags, {0, 0, 0}, 0, 0});
    createdPak = pakCRC;
    if (!makeSounds) return nullptr;
    return Link(new ("File", 0, 0x100D) CFSoundResource(pakCRC, soundCRC));
  }
  /// A sound of that name linked into the context's list, as a started sound is.
  CFSoundResource* Link(CFSoundResource* s) {
    s->contextPrev = soundList.contextPrev;
    s->contextNext = &soundList;
    soundList.contextPrev->contextNext = s;
    soundList.contextPrev = s;
    owned.push_back(s);
    return s;
  }
  ~RecordingSounds() override {
    for (CFSoundResource* s : owned) delete s;
  }
  std::vector<SoundCall> calls;
  std::vector<CFSoundResource*> owned;
  unsigned int createdPak = 0;
  bool makeSounds = true;
};

class RecordingCamera : public CFCameraContext {
 public:
  RecordingCamera() : CFCameraContext("CFCameraContext") {}
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    wobbles.push_back({amplitude, duration, (float)style, wobblesPerSec});
  }
  std::vector<std::vector<float>> wobbles;
};

class RecordingWorld : public CFMode_World {
 public:
  RecordingWorld() : CFMode_World(0, "CFMode_World") {}
  void SetAudioPackages(const char* const* names, int noofPackages) override {
    packages.assign(names, names + noofPackages);
  }
  std::vector<std::string> packages;
};

class SoundActions : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    sounds = new ("File", 0, 0x100D) RecordingSounds();
    world->soundContext = sounds;
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    NodeTest::TearDown();  // the world frees its sound context
  }
  static TFAssetAttribute Sound(const char* name) {
    TFAssetAttribute a = {};
    a.attributeCRC = bkStringLwrCRC(name, 0);
    return a;
  }
  RecordingSounds* sounds = nullptr;
};

TEST_F(SoundActions, PlainSoundsPassTheirFlags) {
  CFFaPlaySound2D play;
  play.soundName = Sound("click");
  play.soundNameOld = 0x1234;  // read, never used
  play.volume = 200;
  FaPlaySound2D(&play);
  play.bypassEffects = 1;
  FaPlaySound2D(&play);
  ASSERT_EQ(sounds->calls.size(), 2u);
  EXPECT_EQ(sounds->calls[0].kind, "plain");
  EXPECT_EQ(sounds->calls[0].crc, bkStringLwrCRC("click", 0));
  EXPECT_EQ(sounds->calls[0].volume, 200);
  EXPECT_EQ(sounds->calls[0].flags, 0u);
  EXPECT_EQ(sounds->calls[1].flags, 0x200u);
}

TEST_F(SoundActions, PositionalSoundsAtAFoundNodeElsePlain) {
  TestNode* node = AddNode("bell");
  node->InitNode();
  node->transform->position[0] = 1.0f;
  node->transform->position[1] = 2.0f;
  node->transform->position[2] = 3.0f;
  CFFaPlaySound3D play;
  play.soundName = Sound("ding");
  play.volume = 90;
  play.minDistance = 5.0f;
  play.maxDistance = 50.0f;
  struct Case {
    const char* node;
    int tracking, bypass;
    const char* kind;
    unsigned int flags;
  } cases[] = {
      {"", 0, 0, "plain", 0u},                     // no node name
      {"nobody", 0, 1, "plain", 0x200u},           // a name that finds nothing
      {"bell", 0, 0, "positional", 0u},            // found (later than the load)
      {"bell", 1, 0, "positional", 0x08000000u},   // follows the position
      {"bell", 1, 1, "positional", 0x18000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    play.nodeName = {};
    if (c.node[0]) play.nodeName.nodeCrc = bkStringLwrCRC(c.node, 0);
    play.isTracking = (char)c.tracking;
    play.bypassEffects = (char)c.bypass;
    sounds->calls.clear();
    FaPlaySound3D(&play);
    ASSERT_EQ(sounds->calls.size(), 1u);
    const SoundCall& call = sounds->calls[0];
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.flags, c.flags);
    EXPECT_EQ(call.crc, bkStringLwrCRC("ding", 0));
    EXPECT_EQ(call.volume, 90);
    if (call.kind == "positional") {
      EXPECT_EQ(call.position[0], 1.0f);
      EXPECT_EQ(call.position[1], 2.0f);
      EXPECT_EQ(call.position[2], 3.0f);
      EXPECT_EQ(call.minRange, 5.0f);
      EXPECT_EQ(call.maxRange, 50.0f);
    }
  }
}

TEST_F(SoundActions, TheReservedNamePlaysAtTheAnimationEventsActor) {
  TestNode* owner = AddNode("singer");
  owner->InitNode();
  owner->transform->position[0] = 7.0f;
  CFActorResource actor(0, "singer", 0, 0);
  actor.ownerNode = owner;
  _TBActorInstance instance = {};
  instance.feActorResourcePtr = &actor;
  CFFaPlaySound3D play;
  play.soundName = Sound("la");
  play.nodeName.nodeCrc = 0xDC26D74Au;
  const _TFPlayAnimEventParms saved = fAnimEventParms;
  FaPlaySound3D(&play);  // no event playing: no node, a plain sound
  fAnimEventParms.fAnimEventActorInstance = &instance;
  FaPlaySound3D(&play);
  instance.feActorResourcePtr = nullptr;
  FaPlaySound3D(&play);  // an instance without a resource: plain again
  fAnimEventParms = saved;
  ASSERT_EQ(sounds->calls.size(), 3u);
  EXPECT_EQ(sounds->calls[0].kind, "plain");
  EXPECT_EQ(sounds->calls[1].kind, "positional");
  EXPECT_EQ(sounds->calls[1].position[0], 7.0f);
  EXPECT_EQ(sounds->calls[2].kind, "plain");
  EXPECT_EQ(play.nodeName.nodePtr, nullptr) << "the event's actor is not remembered";
}

TEST_F(SoundActions, AmbientSoundsStartFadingInAndStopEveryInstanceFadingOut) {
  CFFaStartAmbientSound start;
  start.soundName = Sound("wind");
  start.volume = 100;
  start.fadeDelay = 2;
  FaStartAmbientSound(&start);
  ASSERT_EQ(sounds->owned.size(), 1u);
  EXPECT_EQ(sounds->createdPak, 0xFFFFFFFFu);
  EXPECT_EQ(sounds->calls[0].volume, 100);
  CFSoundResource* first = sounds->owned[0];
  EXPECT_EQ(first->fadeInTime, 2000.0f);
  EXPECT_EQ(first->soundFlags.playing, 1u);
  FaStartAmbientSound(&start);
  CFSoundResource* other = sounds->Link(new ("File", 0, 0x100D) CFSoundResource(0, bkStringLwrCRC("rain", 0)));
  other->Start();

  CFFaStopAmbientSound stop;
  stop.soundName = Sound("wind");
  stop.fadeDelay = 3;
  FaStopAmbientSound(&stop);
  for (CFSoundResource* s : {sounds->owned[0], sounds->owned[1]}) EXPECT_EQ(s->fadeOutTime, 3000.0f);
  EXPECT_EQ(other->fadeOutTime, 0.0f) << "another sound is left alone";
  EXPECT_EQ(other->soundFlags.playing, 1u);

  // With no fade the instances stop at once.
  stop.fadeDelay = 0;
  for (CFSoundResource* s : {sounds->owned[0], sounds->owned[1]}) s->fadeOutTime = 0.0f;
  FaStopAmbientSound(&stop);
  for (CFSoundResource* s : {sounds->owned[0], sounds->owned[1]}) EXPECT_EQ(s->soundFlags.playing, 0u);

  // A context that makes no sound: nothing to start.
  sounds->makeSounds = false;
  FaStartAmbientSound(&start);
  EXPECT_EQ(sounds->owned.size(), 3u);
}

TEST_F(SoundActions, SoundPackagesPassTheNamedSlotsInOrder) {
  RecordingWorld* audio = new ("File", 0, 0x1001) RecordingWorld();
  feModeStack->currentMode = audio;
  CFFaSetSoundPackages set;
  strcpy(set.package_Name_2, "music\\forest");
  memset(set.package_Name_4, 'p', sizeof set.package_Name_4);  // a name that fills its field
  FaSetSoundPackages(&set);
  ASSERT_EQ(audio->packages.size(), 2u);
  EXPECT_EQ(audio->packages[0], "music\\forest");
  EXPECT_EQ(audio->packages[1], std::string(sizeof set.package_Name_4, 'p'));
  CFFaSetSoundPackages none;
  FaSetSoundPackages(&none);
  EXPECT_TRUE(audio->packages.empty()) << "no names: every audio package goes";
  feModeStack->currentMode = world;
  delete audio;
}

TEST_F(SoundActions, NoWorldNoSound) {
  feModeStack->currentMode = nullptr;
  CFFaPlaySound2D play;
  FaPlaySound2D(&play);
  CFFaPlaySound3D play3;
  FaPlaySound3D(&play3);
  CFFaStartAmbientSound start;
  FaStartAmbientSound(&start);
  CFFaStopAmbientSound stop;
  FaStopAmbientSound(&stop);
  CFFaSetSoundPackages packages;
  FaSetSoundPackages(&packages);
  CFFaCameraWobble wobble;
  FaCameraWobble(&wobble);
  EXPECT_TRUE(sounds->calls.empty());
}

TEST_F(SoundActions, CameraWobbleGoesToTheWorldsCameraContext) {
  CFFaCameraWobble wobble;
  wobble.amplitude = 0.5f;
  wobble.duration = 2.0f;
  wobble.wobblesPerSecond = 4.0f;
  wobble.style = (EPSECameraWobbleStyle)1;
  FaCameraWobble(&wobble);  // no camera context: nothing
  RecordingCamera* camera = new ("File", 0, 0x100D) RecordingCamera();
  world->SetCameraContext(camera);
  FaCameraWobble(&wobble);
  ASSERT_EQ(camera->wobbles.size(), 1u);
  EXPECT_EQ(camera->wobbles[0], (std::vector<float>{0.5f, 2.0f, 1.0f, 4.0f})) << "style before the rate";
}

TEST_F(SoundActions, ReverbOfThisMachineIsSetAndTheOthersAreNot) {
  TBGlobalReverbSetting before;
  bsGetGlobalReverb(&before);
  CFFaSetReverbPC pc;
  pc.type = (EPSEReverbTypePC)2;
  pc.level = 9;
  FaSetReverbPC(&pc);
  TBGlobalReverbSetting now;
  bsGetGlobalReverb(&now);
  EXPECT_EQ(memcmp(&now, &before, sizeof now), 0) << "another machine's setting changes nothing";

  CFFaSetReverbGameCube gc;
  gc.type = (EPSEReverbTypeGameCube)2;
  gc.level = 200;
  gc.delay = 10;
  gc.feedback = 250;
  FaSetReverbGameCube(&gc);
  bsGetGlobalReverb(&now);
  EXPECT_EQ(now.reverbType, 2);
  EXPECT_EQ(now.level, 200) << "the bytes are widened unsigned";
  EXPECT_EQ(now.delay, 10);
  EXPECT_EQ(now.feedback, 250);
  bsDisableGlobalReverb();
}

}  // namespace
