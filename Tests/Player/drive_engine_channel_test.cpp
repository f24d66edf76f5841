// The car's engine loops on the sound library's channels: the three samples of a loaded package
// playing through the level's sound context, their pitch and volume following the smoothed speed, and
// all three channels free again once the engine is shut down.
#include "../Sound/sound_support.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CDrivingSoundManager.h"
#include "bSound/wave.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"

namespace {

constexpr int kRate = 32000;

class EngineChannels : public soundtest::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    std::vector<qftools::PackageFile> files;
    for (const char* name : {DRIVING_SOUND_ENGINE_IDLE, DRIVING_SOUND_ENGINE_LOW, DRIVING_SOUND_ENGINE_HIGH}) {
      qftools::SampleDesc loop = soundtest::Pcm16(3200, kRate);
      loop.loop = true;
      files.push_back({name, qftools::BuildSample(loop), {qftools::Tag("SAMP")}});
    }
    pak = Package(files, "engine");
    ASSERT_NE(pak, nullptr);
    bLoadPackageResources(pak, 1u << EBRESTYPE_SAMPLE, BRESOURCE_KEEPGROUP, 0);
    bUpdateARAM();
    g_globalData = CGlobalData();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    level->soundContext = new ("File", 0, 0x100D) CFSoundContext("CFSoundContext");
    g_globalData.m_pxCurrentLevel = level;
    CFSystem::deltaT60ths = 1.0f;
  }
  void TearDown() override {
    if (level) {
      level->m_pxSFXManager->Shutdown();
      delete level->soundContext;
      level->soundContext = nullptr;
      delete level;
    }
    g_globalData = CGlobalData();
    SoundTest::TearDown();
  }
  /// The engine started, each loop given the package (as the resource handler does once it is loaded).
  void Start(CDrivingSoundManager& engine) {
    engine.StartUp();
    for (CFSoundResource* s : {engine.m_pxIdleSound, engine.m_pxLowSound, engine.m_pxHighSound}) {
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->Load(pak), 1);
      ASSERT_GE(s->channel, 0);
    }
  }
  static int Shifted(float semitones) { return (int)bSoundPatchShiftPitch((float)kRate, semitones); }
  _TBPackageIndex* pak = nullptr;
  CGameMode_World* level = nullptr;
};

}  // namespace

TEST_F(EngineChannels, ThePlayingLoopsPitchUpThreePlusTenSemitonesOverTheSpanAndTheHighLoopStopsAt180) {
  CDrivingSoundManager engine;
  Start(engine);
  const int idle = engine.m_pxIdleSound->channel, low = engine.m_pxLowSound->channel, high = engine.m_pxHighSound->channel;
  const int idlePitch = bsGetChannelFrequency(idle);
  const struct {
    float smoothed;
    float semitones;
    int lowVolume, highVolume;
  } rows[] = {
      {8.0f, 3.0f, 255, 0},     // low takes over from idle, still at the base pitch
      {21.0f, 5.5f, 191, 63},   // a quarter of the span
      {34.0f, 8.0f, 127, 127},  // half way
      {60.0f, 13.0f, 0, 180},   // the top: high held at 180
      {7.0f, 3.0f, 0, 0},       // below 8 again: back to the base pitch, high silent
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.smoothed);
    engine.m_fInternalVelocity = r.smoothed;
    engine.Update(r.smoothed);
    if (r.smoothed == 8.0f) engine.Update(r.smoothed);  // the first update at 8 only swaps idle for low
    EXPECT_EQ(bsGetChannelFrequency(low), Shifted(r.semitones));
    EXPECT_EQ(bsGetChannelFrequency(high), Shifted(r.semitones));
    EXPECT_EQ(bSoundChannel[low].volume, r.lowVolume);
    EXPECT_EQ(bSoundChannel[high].volume, r.highVolume);
  }
  EXPECT_EQ(bsGetChannelFrequency(idle), idlePitch) << "the idle loop keeps its own pitch";
  engine.Shutdown();
  for (int ch : {idle, low, high}) EXPECT_NE(bsGetChannelStatus(ch), BSCHSTATUS_PLAYING) << ch;
  EXPECT_EQ(engine.m_pxLowSound, nullptr);
}
