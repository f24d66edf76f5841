// The music handler: tracks, sub-stream volumes, the non-intrusive volume, and the excitement and
// boredom layers over frames.
#include "Game/CMusicHandler.h"
#include "audio_support.h"
#include "bKernel/crc.h"

namespace {

using audiotest::Calls;

// Each test gets a new handler on top of the recording stream handler. What the handler asks of
// the streams is compared as logged text, its own state through its fields. TakeCalls also empties
// the log, so a call to it with the result dropped marks where the next comparison starts.
class Music : public audiotest::AudioTest {
 protected:
  // The base set-up must come first: the handler loads its stream package while it is constructed,
  // so the heap and the recorder have to be there.
  void SetUp() override {
    AudioTest::SetUp();
    music = new ("File", 0, 0x1001) CMusicHandler();
  }
  // The handler goes before the recorder, because its destructor still removes the package through
  // it. A test that has deleted the handler itself leaves null here, which delete ignores.
  void TearDown() override {
    delete music;
    AudioTest::TearDown();
  }
  /// Frames of the handler for the given seconds.
  void Run(float seconds) {
    // At 0.02 s a frame, 0.3 s is meant as 15 updates; the slack of 1e-4 keeps a small rounding
    // error in the sum from adding one more. Over long runs the error can grow, so the tests stay
    // about a tenth of a second or more clear of a limit. Zero seconds runs no frame.
    for (float t = 0.0f; t < seconds - 1e-4f; t += CFSystem::deltaTSeconds) music->Update();
  }
  EMusicExcitement_States State() const { return music->m_xExcitement.eExciteCurrentState; }
  CMusicHandler* music = nullptr;
};

TEST_F(Music, StartUpOpensTheMusicGroupWithItsPackageAndShutdownClosesIt) {
  // The log was emptied before the handler was constructed, so this holds the calls of its
  // start-up.
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::LoadStreamPackage(m_music)"}));
  _TFStreamGroup* group = streams->FindGroup(bkStringCRC("music", 0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->staticData, CMusicHandler::ms_pbStaticMusicStreamData);
  EXPECT_NE(group->staticData, nullptr);
  EXPECT_EQ(music->m_fCurrentStreamVolumes[1], 1.0f);
  EXPECT_EQ(music->m_fMaxSubStreamVolumes[1], 1.0f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_DISABLED);
  delete music;
  // Keeps TearDown from deleting the handler a second time.
  music = nullptr;
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::RemoveStreamPackage(m_music)"}));
  EXPECT_EQ(streams->FindGroup(bkStringCRC("music", 0)), nullptr);
  // The pointer is static and outlives the handler, so it has to be cleared along with it.
  EXPECT_EQ(CMusicHandler::ms_pbStaticMusicStreamData, nullptr);
}

TEST_F(Music, TheCurrentTrackChangesNothingAndTrackZeroStopsTheMusic) {
  TakeCalls();
  // After the track and its fade time come four pairs of volume and fade time, one for each
  // sub-stream. The log puts them as volume, sub-stream, fade: the pair 0.9, 0.5 becomes "0.9, 1,
  // 0.5".
  music->PlayStream(0x10, 1.5f, 0.1f, 0.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::PlayStream(00000010, music, 1, 2, 1.5, 1)",
                                "CFStreamHandler::SetStreamVolume(#0, 0.1, 0, 0)",
                                "CFStreamHandler::SetStreamVolume(#0, 0.9, 1, 0.5)",
                                "CFStreamHandler::SetStreamVolume(#0, 0, 2, 0)", "CFStreamHandler::SetStreamVolume(#0, 0, 3, 0)"}));
  music->PlayStream(0x10, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  EXPECT_TRUE(TakeCalls().empty()) << "not even the volumes";
  EXPECT_FLOAT_EQ(music->m_fCurrentStreamVolumes[1], 0.9f);
  // Only the fade time of 3 s counts for track zero; the volumes passed with it are not sent.
  music->PlayStream(0, 3.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::StopStream(#0, 3)"}));
  EXPECT_EQ(music->m_unCurrentTrackCRC, 0u);
  EXPECT_EQ(music->m_pxCurrentStream, nullptr);
  // Restart plays the track again with every layer at full volume at once.
  music->PlayStream(0x20, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  TakeCalls();
  // The restart gets a stream of its own, #2, after #0 for track 0x10 and one for 0x20. The
  // volumes given to 0x20 are not used again: its silent layers come back at 1 as well.
  music->Restart(0.0f);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::PlayStream(00000020, music, 1, 2, 1, 1)",
                                "CFStreamHandler::SetStreamVolume(#2, 1, 0, 0)", "CFStreamHandler::SetStreamVolume(#2, 1, 1, 0)",
                                "CFStreamHandler::SetStreamVolume(#2, 1, 2, 0)", "CFStreamHandler::SetStreamVolume(#2, 1, 3, 0)"}));
}

TEST_F(Music, TheNonIntrusiveVolumePlaysAQuarterAndKeepsTheStoredVolume) {
  music->PlayStream(0x10, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  music->SetNonIntrusiveVolumes(1);
  TakeCalls();
  // A quarter of 0.8 is sent, 0.2, while the last argument, 1, has the full 0.8 stored.
  music->SetVolume(0.8f, 1, 0.5f, 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0.2, 1, 0.5)"}));
  EXPECT_FLOAT_EQ(music->m_fCurrentStreamVolumes[1], 0.8f);
  // With 0 as the last argument the volume is not stored, so the call below that restores the
  // volumes sends 0 for sub-stream 2 and not 0.4.
  music->SetVolume(0.4f, 2, 0.0f, 0);
  EXPECT_EQ(music->m_fCurrentStreamVolumes[2], 0.0f) << "not stored";
  TakeCalls();
  // Switching the mode off sends the stored volumes again, each over 0.5 s, which brings
  // sub-stream 1 from 0.2 back to 0.8.
  music->SetNonIntrusiveVolumes(0);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0, 0, 0.5)", "CFStreamHandler::SetStreamVolume(#0, 0.8, 1, 0.5)",
                                "CFStreamHandler::SetStreamVolume(#0, 0, 2, 0.5)", "CFStreamHandler::SetStreamVolume(#0, 0, 3, 0.5)"}));
  // A sub-stream outside the four is ignored.
  music->SetVolume(0.5f, 4, 0.0f, 1);
  music->SetVolume(0.5f, -1, 0.0f, 1);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Music, ExcitementStartsOnlyAboveTheThresholdAndFadesTheLayers) {
  music->PlayStream(0x10, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // The first four values are the levels the layers fade up to: the 0.75 of sub-stream 2 is what
  // the fade-in asks for below.
  music->InitStreamVolumes(0.5f, 1.0f, 0.75f, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f);
  // The 80 is not saved up either: once enabled, a further 50 only just reaches the threshold.
  music->AddExcitement(80.0f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_DISABLED) << "ignored while disabled";
  music->EnableExcitement(1);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED);
  music->AddExcitement(50.0f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED) << "exactly at the threshold";
  TakeCalls();
  // No frame has run since the 50 was added, so nothing has decayed and the value is 50.5, just
  // above the threshold of 50.
  music->AddExcitement(0.5f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_FADEIN);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0.75, 2, 2)", "CFStreamHandler::SetStreamVolume(#0, 0, 1, 2)",
                                "CFStreamHandler::SetStreamVolume(#0, 0, 0, 0)"}));
  EXPECT_EQ(music->m_xExcitement.nCurrentFadingInSubstream, 2);
  EXPECT_EQ(music->m_xExcitement.nCurrentFadingOutSubstream, 1);
  // The fade-in takes 2 s, so about 0.1 s of this run already counts towards the layer's play
  // time.
  Run(2.1f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_EXCITED);
  EXPECT_EQ(music->m_xExcitement.nCurrentFadingInSubstream, -1);
  // The value decays below the threshold at once, but the layer plays its 10 s first.
  Run(9.8f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_EXCITED);
  TakeCalls();
  // Some 9.9 s of the layer's 10 are over by now; 0.3 s more takes it past them, and the fade-out
  // starts.
  Run(0.3f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_FADEOUT);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0, 2, 2)", "CFStreamHandler::SetStreamVolume(#0, 1, 1, 2)"}));
  Run(2.1f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED);
  // Events add their rate for the frame's time: 20 a second near enemies.
  const float before = music->m_xExcitement.fExciteCurrentValue;
  music->AddExcitement(EMUSICEXCITEMENT_TYPE_ENEMYPROXIMITY);
  // 20 a second over a frame of 0.02 s adds 0.4.
  EXPECT_FLOAT_EQ(music->m_xExcitement.fExciteCurrentValue, before + 0.4f);
  music->AddExcitement((EMusicExcitementTypes)7);
  EXPECT_FLOAT_EQ(music->m_xExcitement.fExciteCurrentValue, before + 0.4f) << "no such event";
}

TEST_F(Music, NewValuesWhileExcitedKeepTheFadeTimesUntilTheLayerSettles) {
  music->EnableExcitement(1);
  music->AddExcitement(60.0f);
  ASSERT_EQ(State(), EMUSICEXCITEMENT_STATE_FADEIN);
  // The third and fourth values, 5 and 6, are the new fade times and are held back, since a change
  // during a fade would alter its length.
  music->SetNextExcitementValues(40.0f, 20.0f, 5.0f, 6.0f, 1.0f, 90.0f, 0.0f, 20.0f, 3.0f, 1.0f, 1.0f, 0, 0);
  EXPECT_EQ(music->m_xExcitement.fExciteThreshold, 40.0f) << "the rest applies at once";
  EXPECT_EQ(music->m_xExcitement.fExciteFadeInTimeSecs, 2.0f);
  EXPECT_EQ(music->m_xExcitement.fExciteFadeOutTimeSecs, 2.0f);
  Run(2.1f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_EXCITED) << "after the old fade-in time";
  // The new minimum play time of 1 s is in force: under the old 10 s the layer would still be
  // playing.
  Run(1.1f);
  ASSERT_EQ(State(), EMUSICEXCITEMENT_STATE_FADEOUT) << "the value fell below the new threshold";
  // Stops on the very frame the state settles, so the next check still sees the old fade time. The
  // limit of 200 frames is 4 s, enough for the old fade of 2 s but not for the new one of 6 s.
  for (int i = 0; i < 200 && State() != EMUSICEXCITEMENT_STATE_NOTEXCITED; ++i) music->Update();
  ASSERT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED);
  EXPECT_EQ(music->m_xExcitement.fExciteFadeOutTimeSecs, 2.0f) << "taken over on the next frame";
  // The first frame in the settled state takes over the waiting fade times and clears the pending
  // flag.
  music->Update();
  EXPECT_EQ(music->m_xExcitement.fExciteFadeInTimeSecs, 5.0f);
  EXPECT_EQ(music->m_xExcitement.fExciteFadeOutTimeSecs, 6.0f);
  EXPECT_EQ(music->m_boUpdatePendingExcitement, 0);
  // Disabled, new values are not taken at all.
  music->EnableExcitement(0);
  ASSERT_EQ(State(), EMUSICEXCITEMENT_STATE_DISABLED);
  music->SetNextExcitementValues(10.0f, 2.0f, 1.0f, 1.0f, 1.0f, 90.0f, 0.0f, 20.0f, 3.0f, 1.0f, 1.0f, 0, 0);
  // 40 is left from the earlier call; the 10 was dropped.
  EXPECT_EQ(music->m_xExcitement.fExciteThreshold, 40.0f);
}

TEST_F(Music, BoredomComesAfterItsTimeOutIgnoresExcitementAndEndsWithMovementAfterItsMinimum) {
  music->PlayStream(0x10, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  music->InitStreamVolumes(0.6f, 1.0f, 0.75f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  music->EnableExcitement(1);
  Run(29.0f);
  music->InformOfMovement();  // moving puts the idle time back
  // The two runs make 58 s, but only 29 s since the movement, short of the 30 s that bring
  // boredom.
  Run(29.0f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED);
  TakeCalls();
  Run(1.1f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_BOREDFADEIN);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0.6, 0, 2)", "CFStreamHandler::SetStreamVolume(#0, 0, 1, 2)",
                                "CFStreamHandler::SetStreamVolume(#0, 0, 2, 0)"}));
  Run(2.1f);
  ASSERT_EQ(State(), EMUSICEXCITEMENT_STATE_BORED);
  music->AddExcitement(90.0f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_BORED) << "excitement is ignored while bored";
  music->InformOfMovement();
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_BORED) << "before its minimum play time";
  Run(10.1f);
  TakeCalls();
  // The movement reported too early was not remembered: the layer played on past its 10 s, and the
  // fade-out calls come only with this one.
  music->InformOfMovement();
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_BOREDFADEOUT);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::SetStreamVolume(#0, 0, 0, 2)", "CFStreamHandler::SetStreamVolume(#0, 1, 1, 2)"}));
  Run(2.1f);
  EXPECT_EQ(State(), EMUSICEXCITEMENT_STATE_NOTEXCITED);
}

// The seconds are chosen from the default times. For the excited row, 2.5 is the 2 s fade-in and
// half a second of play; for the bored row, 33 is 30 s idle, the 2 s fade and about one of
// boredom. Both layers are still within their 10 s minimum, which does not hold back the
// switch-off.
TEST_F(Music, SwitchingExcitementOffLeavesEachStateItsOwnWay) {
  const struct {
    const char* what;
    float excitement;  // added after enabling
    float seconds;     // then run
    EMusicExcitement_States after;
  } rows[] = {
      {"not excited: disabled at once", 0.0f, 0.0f, EMUSICEXCITEMENT_STATE_DISABLED},
      {"excited: the layer fades out", 90.0f, 2.5f, EMUSICEXCITEMENT_STATE_FADEOUT},
      {"fading in: unchanged", 90.0f, 0.5f, EMUSICEXCITEMENT_STATE_FADEIN},
      {"bored: the boredom ends", 0.0f, 33.0f, EMUSICEXCITEMENT_STATE_BOREDFADEOUT},
  };
  for (const auto& r : rows) {
    music->EnableExcitement(1);
    if (r.excitement > 0.0f) music->AddExcitement(r.excitement);
    Run(r.seconds);
    music->EnableExcitement(0);
    EXPECT_EQ(State(), r.after) << r.what;
    // The rows share one handler, so each must be reset, or the next would start from a state such
    // as a running fade-out.
    music->SetDefaultExcitementValues();
  }
}

TEST_F(Music, APausedHandlerNoticesTheGroupResumedElsewhere) {
  TakeCalls();
  music->Pause();
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::PauseStreamGroup(music)"}));
  music->Update();
  EXPECT_EQ(music->m_boPaused, 1);
  // Clears the flag on the group itself, past the handler, whose own m_boPaused stays 1 until its
  // next Update compares the two.
  streams->FindGroup(bkStringCRC("music", 0))->pauseFlag = 0;
  music->Update();
  EXPECT_EQ(music->m_boPaused, 0);
  music->Pause();
  // Unpause clears both flags at once, with no Update needed.
  music->Unpause();
  EXPECT_EQ(music->m_boPaused, 0);
  EXPECT_EQ(streams->FindGroup(bkStringCRC("music", 0))->pauseFlag, 0);
}

}  // namespace
