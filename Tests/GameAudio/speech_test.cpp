// The speech manager: groups and their reference counts, priorities and the queue, pre-seeked lines,
// the stream's callbacks and a stream that ends unannounced.
#include <string.h>

#include "Game/CSpeechManager.h"
#include "audio_support.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "stringTableWriter.h"

namespace {

using audiotest::Calls;

// The manager works with hashes, not keys. The same hash with seed 0 turns a line's key into its
// speech id and its audio name into the stream id: Id("a_LINE_A") is what PlayStream is expected
// to receive.
unsigned int Id(const char* key) { return bkStringCRC(key, 0); }

// Fixture that puts a real manager on top of a recording stream handler. The tests start lines,
// fire the stream callbacks by hand, call Update as a frame would, and compare what TakeCalls
// returns. TakeCalls also empties the record, so each comparison covers only the calls since the
// previous one.
class Speech : public audiotest::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    streams->PushStreamGroup("__speech__", 1.0f, 127);
    qftools::StringTableDesc desc;
    // The audio name differs from the key, so a test can tell the stream's hash from the line's
    // id.
    for (const char* key : {"LINE_A", "LINE_B", "LINE_C", "LINE_D", "LINE_E"}) {
      qftools::StringEntryDesc e;
      e.id = key;
      e.text = u"words";
      e.audio = std::string("a_") + key;
      desc.entries.push_back(e);
    }
    qftools::StringEntryDesc silent;
    silent.id = "NO_AUDIO";
    silent.text = u"quiet";
    desc.entries.push_back(silent);
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    // The vector ends with SetUp, so the bytes go into a heap block that outlives it.
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("speech", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    ASSERT_NE(table->stringTablePtr, nullptr);
    speech = new ("File", 0, 0x1001) CSpeechManager();
  }
  void TearDown() override {
    // The manager goes first because its groups may still point at the table. The table's pointer
    // is then cleared before Release, so the resource no longer refers to the deleted string
    // table.
    delete speech;
    bDeleteStringTable(table->stringTablePtr);
    table->stringTablePtr = nullptr;
    table->Release();
    AudioTest::TearDown();
  }
  /// Group 0 loaded with the table (its lip sync not asked for: no package handler here).
  void LoadGroup0() {
    // A failed ASSERT here leaves only this helper, and the calling test runs on. The recorded
    // package load is dropped so that it does not show up in the test's own comparisons.
    ASSERT_EQ(speech->LoadGroup(0, table, 1), 1);
    TakeCalls();
  }
  /// The line's stream reports its pre-seek done, as the handler does once it is buffered.
  void Preseeked() { streams->Fire(speech->m_pxSpeechStream, BAUDIOSTREAM_PRESEEK_FINISHED); }
  CSpeechManager* speech = nullptr;
  CFStringTableResource* table = nullptr;
};

TEST_F(Speech, AGroupIsCountedAndUnloadingItTwiceLogsAndAnswersZero) {
  EXPECT_EQ(speech->LoadGroup(3, table, 1), 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::LoadStreamPackage(s_l4)"}));
  testing::internal::CaptureStderr();
  // An answer of 0 does not mean the group is absent: the repeated load still raises the count
  // from 1 to 2. The log line shows the count as it was before that, 1.
  EXPECT_EQ(speech->LoadGroup(3, table, 1), 0) << "already loaded";
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "CA: loading the group when its already loaded - groupid = 3 - ref count = 1"),
            std::string::npos);
  EXPECT_EQ(speech->m_axSpeechGroupInfo[3].refCount, 2);
  // UnloadGroup answers 0 whether or not it frees anything, so the recorded calls tell the cases
  // apart: 2 to 1 keeps the package, 1 to 0 removes it and drops the table.
  EXPECT_EQ(speech->UnloadGroup(3), 0);
  EXPECT_TRUE(TakeCalls().empty()) << "still referenced";
  EXPECT_EQ(speech->UnloadGroup(3), 0);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::RemoveStreamPackage(s_l4)"}));
  EXPECT_EQ(speech->GetSpeechGroupStringTable(3), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(speech->UnloadGroup(3), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CA: Unloading group when its already loaded - groupid = 3"),
            std::string::npos);
  EXPECT_EQ(speech->m_axSpeechGroupInfo[3].refCount, 0) << "never below 0";
  EXPECT_TRUE(TakeCalls().empty());
  // Transition groups have their own packages; groups outside 0-18 are refused.
  EXPECT_EQ(speech->LoadGroup(18, table, 0), 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::LoadStreamPackage(tr_l9)"}));
  // -1 and 19 lie just outside the two ends of the valid range; no package call may be made for
  // them.
  for (int group : {-1, 19, 1000}) {
    EXPECT_EQ(speech->LoadGroup(group, table, 0), 0) << group;
    EXPECT_EQ(speech->UnloadGroup(group), 0) << group;
  }
  EXPECT_TRUE(TakeCalls().empty());
  // A stream package that will not load leaves the group without a table.
  streams->missingPackages.insert("s_l1");
  EXPECT_EQ(speech->LoadGroup(0, table, 1), 0);
  EXPECT_EQ(speech->GetSpeechGroupStringTable(0), nullptr);
}

TEST_F(Speech, LinesThatCannotPlayAreDroppedSilently) {
  // The arguments are the line, its group, the face to lip sync, the priority, whether the line
  // may be queued and whether it should only pre-seek until its cue.
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 2, 1, 0), 0) << "the group is not loaded";
  LoadGroup0();
  EXPECT_EQ(speech->PlaySpeech(Id("NO_AUDIO"), 0, nullptr, 2, 1, 0), 0) << "no audio name";
  EXPECT_EQ(speech->PlaySpeech(Id("NOT_IN_THE_TABLE"), 0, nullptr, 2, 1, 0), 0);
  EXPECT_EQ(speech->PlaySpeech(0, 0, nullptr, 2, 1, 0), 0);
  // Set last, because a refusing handler would hide the reasons tested above.
  streams->refusePlay = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 2, 1, 0), 0) << "the stream will not start";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A failed start must leave no trace. If priority 2 stayed behind, later lines of priority 2 or
  // lower could not start although nothing plays.
  EXPECT_EQ(speech->m_unCurrentSpeechID, 0u);
  EXPECT_EQ(speech->m_eCurrentSpeechPriority, EPSESPEECH_PRIORITY_NONE);
  EXPECT_EQ(speech->m_eCurrentSpeechGroup, EPSESPEECH_GROUP_NOOF);
}

TEST_F(Speech, OnlyAStrictlyHigherPriorityInterruptsAndTheQueueKeepsPriorityOrder) {
  LoadGroup0();
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 2, 1, 0), 1);
  // The stream id is printed as eight hex digits, hence the nine characters with the terminator.
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::PlayStream(" + [] {
                                  char t[9];
                                  snprintf(t, sizeof t, "%08X", Id("a_LINE_A"));
                                  return std::string(t);
                                }() + ", __speech__, 3, 0, 0, 1)"}));
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_B"), 0, nullptr, 2, 0, 0), 0) << "equal, not queued";
  EXPECT_EQ(speech->m_unQueueLength, 0u);
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_B"), 0, nullptr, 2, 1, 0), 1) << "equal, queued while the queue is empty";
  // A line enters a queue that already has entries only in front of a lower one. LINE_B waits with
  // priority 2, so LINE_C with 2 finds no place.
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_C"), 0, nullptr, 2, 1, 0), 0) << "nothing of lower priority queued";
  EXPECT_EQ(speech->m_unQueueLength, 1u);
  EXPECT_EQ(speech->m_unCurrentSpeechID, Id("LINE_A"));
  EXPECT_TRUE(TakeCalls().empty());
  // A higher one takes over with its own priority.
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_C"), 0, nullptr, 5, 0, 0), 1);
  // The old stream has to be stopped before the new one starts, so the stop is the first call
  // recorded.
  EXPECT_EQ(TakeCalls()[0], "CFStreamHandler::StopStream(#0, 0)");
  EXPECT_EQ(speech->m_unCurrentSpeechID, Id("LINE_C"));
  EXPECT_EQ(speech->m_eCurrentSpeechPriority, EPSESPEECH_PRIORITY_CONVERSATION);
}

// The queue holds three lines. With 4 3 1 waiting, a 2 goes in at the first lower entry, the 1,
// which is pushed off the end and leaves 4 3 2. A 1 finds nothing lower and is refused.
TEST_F(Speech, AFullQueueTakesALineBeforeTheFirstLowerOneAndDropsItsLast) {
  const struct {
    const char* what;
    std::vector<int> queue;  // priorities already queued, highest first
    int priority;
    int answer;
    std::vector<int> after;
  } rows[] = {
      {"4 3 1 and a 2", {4, 3, 1}, 2, 1, {4, 3, 2}},
      {"4 3 1 and a 5", {4, 3, 1}, 5, 1, {5, 4, 3}},
      {"4 3 1 and a 1", {4, 3, 1}, 1, 0, {4, 3, 1}},
      {"3 2 and a 3", {3, 2}, 3, 1, {3, 3, 2}},
      {"empty and a 1", {}, 1, 1, {1}},
      {"2 and a 2", {2}, 2, 0, {2}},
  };
  for (const auto& r : rows) {
    CSpeechManager queue;
    for (int p : r.queue) {
      // Only the first entry can go through AddItemToQueue. The rows run from high to low, and a 3
      // offered behind a 4 would be refused, so the rest are written straight into the array.
      if (!queue.m_unQueueLength) {
        queue.AddItemToQueue(0x100 + p, EPSESPEECH_GROUP_SPEECH_LEVEL1, (EPSESpeechPriority)p, nullptr, 0);
      } else {
        queue.m_axSpeechQueue[queue.m_unQueueLength++] = {(unsigned)(0x100 + p), EPSESPEECH_GROUP_SPEECH_LEVEL1,
                                                          (EPSESpeechPriority)p, nullptr, 0};
      }
    }
    // 0x200 cannot clash with the ids already queued, which are 0x100 plus the priority.
    EXPECT_EQ(queue.AddItemToQueue(0x200, EPSESPEECH_GROUP_SPEECH_LEVEL1, (EPSESpeechPriority)r.priority, nullptr, 0),
              r.answer)
        << r.what;
    std::vector<int> after;
    for (unsigned i = 0; i < queue.m_unQueueLength; ++i) after.push_back(queue.m_axSpeechQueue[i].ePriority);
    EXPECT_EQ(after, r.after) << r.what;
  }
  CSpeechManager queue;
  for (unsigned id : {0x11u, 0x12u, 0x13u}) queue.AddItemToQueue(id, EPSESPEECH_GROUP_SPEECH_LEVEL1, EPSESPEECH_PRIORITY_CUTSCENE, nullptr, 0);
  EXPECT_EQ(queue.m_unQueueLength, 1u) << "equal priorities behind the head are not queued";
  EXPECT_EQ(queue.RemoveItemFromQueue(0x99), 0);
  // Free places hold id 0, so a request to remove 0 must not match one of them.
  EXPECT_EQ(queue.RemoveItemFromQueue(0), 0);
  EXPECT_EQ(queue.RemoveItemFromQueue(0x11), 1);
  EXPECT_EQ(queue.m_unQueueLength, 0u);
  EXPECT_EQ(queue.m_axSpeechQueue[0].unSpeechID, 0u) << "the freed place is cleared";
}

TEST_F(Speech, AFinishedLineHandsOverToTheHeadOfTheQueue) {
  LoadGroup0();
  const int mouth[12] = {0, 0, 9, 10, 11, 6, 0, 0, 0, 0, 0, 0};
  CCharacterExpression face;
  face.InitBlendMouth(mouth);
  ASSERT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, &face, 2, 1, 0), 1);
  EXPECT_EQ(speech->m_pxLipSync->m_characterExpression, &face);
  // Moved away from 1 so that the 1.0 expected further down can only come from the lip sync being
  // stopped.
  face.m_xMouthBlendModifier.m_valueAim = 0.0f;
  ASSERT_EQ(speech->PlaySpeech(Id("LINE_B"), 0, nullptr, 1, 1, 0), 1);
  // Kept because the manager forgets its handle as soon as the finished callback arrives.
  _TFStreamHandle* first = speech->m_pxSpeechStream;
  speech->Update();
  EXPECT_EQ(speech->m_unCurrentSpeechID, Id("LINE_A")) << "pre-seeking: nothing happens";
  Preseeked();
  speech->Update();
  EXPECT_TRUE(speech->IsSpeechPlaying(Id("LINE_A")));
  TakeCalls();
  // The callback only marks the line finished and lets go of the stream; the lip sync stop and the
  // handover to LINE_B wait for the next Update.
  streams->Fire(first, BAUDIOSTREAM_FINISHED);
  EXPECT_EQ(speech->IsSpeechFinished(Id("LINE_A")), 1);
  EXPECT_EQ(speech->m_pxSpeechStream, nullptr);
  speech->Update();
  EXPECT_EQ(face.m_xMouthBlendModifier.m_valueAim, 1.0f) << "the line's lip sync stopped";
  EXPECT_EQ(speech->m_unCurrentSpeechID, Id("LINE_B"));
  EXPECT_EQ(speech->m_eCurrentSpeechPriority, EPSESPEECH_PRIORITY_LOW);
  EXPECT_EQ(speech->m_unQueueLength, 0u);
  ASSERT_EQ(TakeCalls().size(), 1u) << "its stream started, nothing stopped";
  // The end marker stops the line at the next frame as its end does.
  Preseeked();
  _TBAudioStreamMarker marker = {0.0f, g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_SOUND_ENDMARKER)};
  // Unlike the finished callback, the marker leaves the stream open and only sets a flag. Update
  // must therefore stop stream #1 itself, and with the queue empty no line follows.
  streams->Fire(speech->m_pxSpeechStream, BAUDIOSTREAM_MARKER, &marker);
  EXPECT_EQ(speech->m_xFlags.boHitStreamMarker, 1u);
  speech->Update();
  EXPECT_EQ(speech->m_unCurrentSpeechID, 0u);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::StopStream(#1, 0)"}));
}

TEST_F(Speech, AStreamEndingWithoutItsCallbackIsCaughtByItsTimeLeft) {
  LoadGroup0();
  ASSERT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 2, 1, 0), 1);
  Preseeked();
  speech->Update();
  EXPECT_EQ(speech->m_unCurrentSpeechID, Id("LINE_A"));
  TakeCalls();
  // No callback is fired here; the negative time left is the only sign of the end. The manager
  // still holds the handle, so it has to stop the stream as well.
  streams->timeLeft[0] = -0.01f;
  speech->Update();
  EXPECT_EQ(speech->m_unCurrentSpeechID, 0u);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::StopStream(#0, 0)"}));
}

TEST_F(Speech, APreseekOnlyLineIsReadyOnlyAfterItsPreseekAndStartsOnCue) {
  LoadGroup0();
  const unsigned int line = Id("LINE_D");
  // The final 1 asks for the pre-seek only: the line is buffered, then held until
  // ActivatePreseekSpeech.
  ASSERT_EQ(speech->PlaySpeech(line, 0, nullptr, 6, 0, 1), 1);
  EXPECT_FALSE(speech->SpeechReadyToPlay(line));
  EXPECT_FALSE(speech->SpeechHasPreseeked(line));
  EXPECT_EQ(speech->ActivatePreseekSpeech(line), 0) << "still pre-seeking";
  TakeCalls();
  Preseeked();
  // The pause comes from the callback itself, with no Update in between, so the buffered line
  // cannot start before its cue.
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::PauseStreamGroup(__speech__)"})) << "the line waits";
  EXPECT_TRUE(speech->SpeechReadyToPlay(line));
  EXPECT_TRUE(speech->SpeechHasPreseeked(line));
  EXPECT_FALSE(speech->SpeechReadyToPlay(Id("LINE_A")));
  EXPECT_EQ(speech->ActivatePreseekSpeech(Id("LINE_A")), 0) << "not the waiting line";
  // The cue starts no new stream; it unpauses the group that holds the buffered one. A second cue
  // answers 0 because the line no longer waits.
  EXPECT_EQ(speech->ActivatePreseekSpeech(line), 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::UnpauseStreamGroup(__speech__)"}));
  EXPECT_FALSE(speech->SpeechReadyToPlay(line)) << "playing now";
  EXPECT_EQ(speech->ActivatePreseekSpeech(line), 0);
  // Stopping answers for the current line only.
  EXPECT_EQ(speech->StopSpeech(Id("LINE_A")), 0);
  EXPECT_EQ(speech->StopSpeech(line), 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::StopStream(#0, 0)"}));
  EXPECT_FALSE(speech->m_xFlags.boSpeechPlaying);
  EXPECT_EQ(speech->m_eCurrentSpeechPriority, EPSESPEECH_PRIORITY_NONE);
  // Priority 1 can start only if the stop has cleared the old priority of 6.
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 1, 0, 0), 1) << "a low line plays after the stop";
}

TEST_F(Speech, StoppingAPreseekedLineThatWaitsForItsCueLetsGoOfItsStreamAndPriority) {
  LoadGroup0();
  const unsigned int line = Id("LINE_D");
  ASSERT_EQ(speech->PlaySpeech(line, 0, nullptr, 6, 0, 1), 1);
  Preseeked();
  TakeCalls();
  // Here the line is stopped without ever being activated, so the stop must also work in the
  // waiting state.
  EXPECT_EQ(speech->StopSpeech(line), 1);
  EXPECT_EQ(TakeCalls(), (Calls{"CFStreamHandler::StopStream(#0, 0)"}));
  EXPECT_EQ(speech->m_pxSpeechStream, nullptr);
  EXPECT_EQ(speech->m_eCurrentSpeechPriority, EPSESPEECH_PRIORITY_NONE);
  // With queueing off, a leftover priority of 6 would make this line of priority 5 answer 0.
  EXPECT_EQ(speech->PlaySpeech(Id("LINE_A"), 0, nullptr, 5, 0, 0), 1) << "a lower line plays after the stop";
}

TEST_F(Speech, AStreamStoppedWhileSeekingIsReported) {
  LoadGroup0();
  ASSERT_EQ(speech->PlaySpeech(Id("LINE_E"), 0, nullptr, 3, 0, 1), 1);
  // The stream finishes before any pre-seek report, which is what sets this case apart from a
  // normal end.
  streams->Fire(speech->m_pxSpeechStream, BAUDIOSTREAM_FINISHED);
  EXPECT_TRUE(speech->StreamStoppedDuringSeek(Id("LINE_E")));
  EXPECT_EQ(speech->GetSpeechLength(), 0.0f) << "no stream any more";
  // A callback of a stream that is no longer the line's changes nothing.
  qftest::RecordingStreamHandler other;
  // A second handler supplies a handle the manager never held, but with the manager's own callback
  // and user pointer. Only a comparison of handles can tell the callback to ignore it.
  _TFStreamHandle* stale = other.PlayStream(1, 2, EFSTREAMPLAY_PRESEEK, 0, 0, 1, &CSpeechManager::StreamCallback, speech, 0);
  // The whole flag word is compared, so a change to any bit would show.
  const unsigned int flags = speech->m_unSpeechFlags;
  other.Fire(stale, BAUDIOSTREAM_PRESEEK_FINISHED);
  EXPECT_EQ(speech->m_unSpeechFlags, flags);
}

}  // namespace
