// End to end on the real stream handler and mixer: the script's audio actions change the level music
// and stop a speech line that the level's speech manager is playing; the mixed output, captured, has
// the first track, then the second with the line over it, then the second alone, and two runs give the
// same output sample for sample.
#include <math.h>
#include <string.h>

#include "../Sound/stream_support.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSpeechManager.h"
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "qexp_PlayMusicStream.h"
#include "qexp_StopSpeech.h"
#include "stringTableWriter.h"

namespace {

constexpr int kRate = 32000;
constexpr double kCalmHz = 250.0, kChaseHz = 1000.0, kSpeechHz = 3000.0;

std::vector<int16_t> Sine(double hz, double seconds, double amplitude) {
  std::vector<int16_t> v((size_t)(seconds * kRate));
  for (size_t i = 0; i < v.size(); ++i) v[i] = (int16_t)(amplitude * sin(2 * 3.14159265358979 * hz * (double)i / kRate));
  return v;
}

/// The power of one frequency over a run of the left channel (Goertzel), per sample.
double Power(const std::vector<s16>& stereo, size_t from, size_t to, double hz) {
  const double w = 2 * 3.14159265358979 * hz / kRate, c = 2 * cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to; ++i) {
    const double s = stereo[i * 2] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (double)((to - from) * (to - from));
}

class AudioEndToEnd : public streamtest::StreamTest {
 protected:
  struct Run {
    std::vector<s16> capture;
    std::vector<size_t> marks;  // capture positions (stereo pairs) of the trigger and the stop
    std::vector<std::string> states;
  };

  /// One run from a fresh start: the level's packages, the music handler and the speech manager, the
  /// calm track for a second, the trigger, a second and a half, the stop, another second.
  Run Play() {
    Run out;
    qftools::StreamDesc calm = Tone(kCalmHz), chase = Tone(kChaseHz), line = Tone(kSpeechHz, 3.0);
    if (!Disc("m_music", {Stream("calm", calm), Stream("chase", chase)}) || !Disc("s_l1", {Stream("a_LINE_A", line)})) {
      ADD_FAILURE() << "the packages";
      return out;
    }
    CFStreamHandler* handler = new ("File", 0, 0x100D) CFStreamHandler();
    handler->fInitialise();
    feStreamHandler = handler;
    g_globalData = CGlobalData();
    CMusicHandler* music = new ("File", 0, 0x1001) CMusicHandler();
    CSpeechManager::PushSpeechGroup();
    // The resident mode owns the speech manager the script actions reach.
    CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    CSpeechManager* speech = resident->m_pxSpeechManager;
    CFStringTableResource* table = Table();
    EXPECT_EQ(speech->LoadGroup(0, table, 1), 1);
    keep_ = true;
    captured_.clear();
    const auto frames = [&](double seconds) {
      const int n = (int)(seconds * 50);
      for (int i = 0; i < n; ++i) {
        CFSystem::deltaTSeconds = CFSystem::deltaTDebugSeconds = (float)(PLAXFramePairs() * 4) / (float)bSoundInfo.DSPRate;
        CFSystem::deltaT60ths = CFSystem::deltaTSeconds * 60.0f;
        music->Update();
        speech->Update();
        handler->fUpdate();
        Frame();
      }
    };
    const auto state = [&] {
      char text[96];
      snprintf(text, sizeof text, "track %08X line %08X playing %d", music->m_unCurrentTrackCRC,
               speech->m_unCurrentSpeechID, speech->IsSpeechPlaying(bkStringCRC("LINE_A", 0)));
      out.states.push_back(text);
    };
    CFPlayMusicStream calmTrack;
    calmTrack.track = bkStringCRC("calm", 0);
    calmTrack.subStreamVolumes[0] = 255;
    g_globalData.m_pxMusicHandler = music;
    PlayMusicStream(&calmTrack);
    frames(1.0);
    state();
    // The chase music at once, and the line the level plays beside it.
    out.marks.push_back(captured_.size() / 2);
    CFPlayMusicStream chaseTrack;
    chaseTrack.track = bkStringCRC("chase", 0);
    chaseTrack.fadeTime = 0.1f;
    chaseTrack.subStreamVolumes[0] = 255;
    PlayMusicStream(&chaseTrack);
    EXPECT_EQ(speech->PlaySpeech(bkStringCRC("LINE_A", 0), 0, nullptr, EPSESPEECH_PRIORITY_NORMAL, 0, 0), 1);
    frames(1.5);
    state();
    // The script stops the line.
    out.marks.push_back(captured_.size() / 2);
    CFStopSpeech stop;
    stop.speechId.attributeCRC = bkStringCRC("LINE_A", 0);
    StopSpeech(&stop);
    frames(1.0);
    state();
    out.capture = captured_;
    keep_ = false;
    g_globalData.m_pxMusicHandler = nullptr;
    speech->UnloadGroup(0);
    g_globalData.m_pxResidentData = nullptr;
    delete resident;
    CSpeechManager::PopSpeechGroup();
    delete music;
    bDeleteStringTable(table->stringTablePtr);
    table->stringTablePtr = nullptr;
    table->Release();
    delete handler;
    feStreamHandler = nullptr;
    return out;
  }

  static qftools::StreamDesc Tone(double hz, double seconds = 6.0) {
    qftools::StreamDesc d;
    d.sound.push_back(Sine(hz, seconds, 9000));
    d.loop = true;
    return d;
  }

  static CFStringTableResource* Table() {
    qftools::StringTableDesc desc;
    qftools::StringEntryDesc e;
    e.id = "LINE_A";
    e.text = u"Over here!";
    e.audio = "a_LINE_A";
    desc.entries.push_back(e);
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    CFStringTableResource* table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("speech", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    return table;
  }
};

TEST_F(AudioEndToEnd, TheTriggerChangesTheMusicUnderTheLineAndTheScriptStopsIt) {
  const Run run = Play();
  ASSERT_EQ(run.marks.size(), 2u);
  ASSERT_GT(run.capture.size() / 2, run.marks[1] + kRate / 2);
  const size_t trigger = run.marks[0], stop = run.marks[1];
  const size_t settle = kRate / 2;  // the fades and the pre-seek are over by then
  const double calmBefore = Power(run.capture, trigger - settle, trigger, kCalmHz);
  const double chaseBefore = Power(run.capture, trigger - settle, trigger, kChaseHz);
  const double calmAfter = Power(run.capture, trigger + settle, stop, kCalmHz);
  const double chaseAfter = Power(run.capture, trigger + settle, stop, kChaseHz);
  const double speechDuring = Power(run.capture, trigger + settle, stop, kSpeechHz);
  const double speechAfter = Power(run.capture, stop + settle, run.capture.size() / 2, kSpeechHz);
  const double speechBefore = Power(run.capture, trigger - settle, trigger, kSpeechHz);
  EXPECT_GT(calmBefore, 100 * chaseBefore) << "the calm track first";
  EXPECT_GT(chaseAfter, 100 * calmAfter) << "the chase track after the trigger";
  EXPECT_GT(speechDuring, 100 * speechBefore) << "the line over the music";
  EXPECT_GT(speechDuring, 100 * speechAfter) << "nothing of the line after the stop";
  EXPECT_GT(Power(run.capture, stop + settle, run.capture.size() / 2, kChaseHz), 100 * speechAfter) << "the music plays on";
  char calm[64], chase[64];
  snprintf(calm, sizeof calm, "track %08X line 00000000 playing 0", bkStringCRC("calm", 0));
  snprintf(chase, sizeof chase, "track %08X line %08X playing 1", bkStringCRC("chase", 0), bkStringCRC("LINE_A", 0));
  EXPECT_EQ(run.states[0], calm);
  EXPECT_EQ(run.states[1], chase);
  // The same again from a fresh start: the same sound sample for sample.
  TearDown();
  SetUp();
  const Run again = Play();
  EXPECT_EQ(again.states, run.states);
  ASSERT_EQ(again.capture.size(), run.capture.size());
  EXPECT_TRUE(again.capture == run.capture) << "identical runs";
}

}  // namespace
