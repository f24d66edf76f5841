// The stream handler: fades between a group's streams, pre-seek takeover, push and pop, pause,
// the channel limit, stream length, group names and the nested-stop guard; and stream emitters.
#include <math.h>

#include <cstring>
#include <fstream>
#include <string>

#include "feCore/CFPackageHandler.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/CFSystem.h"
#include "qexp_FaPopStreamGroup.h"
#include "qexp_FaPushStreamGroup.h"
#include "stream_support.h"

namespace {

using streamtest::StreamTest;

// Samples per channel in a full block of a stereo stream: 0x10000 bytes a channel, in 8-byte
// frames of 14 samples, so 8192 * 14 = 114688.
const size_t kStereoBlock = 0x10000 / 8 * 14;

// Gives a test its own CFStreamHandler on top of StreamTest's disc and mixer. The tests call it
// through handler_, while the script actions and the finish callback reach the same object through
// the global feStreamHandler, so the two must agree.
class HandlerTest : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    handler_ = new ("File", 0, 0x100D) CFStreamHandler();
    handler_->fInitialise();
    feStreamHandler = handler_;
  }
  void TearDown() override {
    // The handler goes while the sound kernel is still up and its packages are open; the base
    // tear-down then stops the remaining streams and closes the packages.
    delete handler_;
    feStreamHandler = nullptr;
    StreamTest::TearDown();
  }
  // One frame of the handler and the sound.
  void Step() {
    // The handler's clock moves by the time of the pairs Frame() mixes by default. The two
    // expressions must stay the same, or fades and playing times drift away from the sound.
    CFSystem::deltaTDebugSeconds = (float)(PLAXFramePairs() * 4) / (float)bSoundInfo.DSPRate;
    // The handler runs first, so the sound update and the mix of the same step already see what it
    // starts or changes.
    handler_->fUpdate();
    Frame();
  }
  // RunUntil with the handler in the loop. The condition is tested before a step, so one that
  // already holds costs no time, and max keeps a stuck stream from hanging the run.
  template <typename Cond>
  bool StepUntil(Cond cond, int max = 3000) {
    for (int i = 0; i < max; ++i) {
      if (cond()) return true;
      Step();
    }
    return cond();
  }
  // Streams of about the given seconds, mono, at 32 kHz.
  void Streams(std::vector<std::pair<std::string, double>> list) {
    std::vector<qftools::PackageStream> s;
    // 3.0 seconds become 96000 samples; a fraction of a sample is cut off.
    for (auto& [name, seconds] : list) s.push_back(Stream(name, Desc((size_t)(seconds * 32000), 1)));
    // A failed ASSERT here leaves this helper but not the test that called it, which goes on and
    // fails at its own checks.
    ASSERT_TRUE(Disc("handler", s));
  }
  // PlayStream, FindGroup and PopStreamGroup take the CRC of a name, while PushStreamGroup takes
  // the name itself.
  static u32 Crc(const char* s) { return bkStringCRC(s, 0); }
  CFStreamHandler* handler_ = nullptr;
};

TEST_F(HandlerTest, SimpleFadeWaitsForTheStopWhileCrossfadeStartsAtTheFadeOut) {
  Streams({{"a", 3.0}, {"b", 3.0}, {"c", 3.0}, {"d", 3.0}});
  ASSERT_EQ(handler_->PushStreamGroup("music", 1.0f, 127), 1);
  for (EFStreamPlayMode mode : {EFSTREAMPLAY_SIMPLEFADE, EFSTREAMPLAY_CROSSFADE}) {
    const bool cross = mode == EFSTREAMPLAY_CROSSFADE;
    _TFStreamHandle* first = handler_->PlayStream(Crc(cross ? "c" : "a"), Crc("music"), mode, 0, 0.5f, 1.0f, nullptr, nullptr, 0);
    _TFStreamHandle* second =
        handler_->PlayStream(Crc(cross ? "d" : "b"), Crc("music"), mode, 0x40, 0.5f, 1.0f, nullptr, nullptr, 0);
    ASSERT_TRUE(first && second);
    // Stops at the first step where the second stream has left the queue; what the first is doing
    // at that moment is what tells the two modes apart.
    ASSERT_TRUE(StepUntil([&] { return second->status != EFSTREAMSTATUS_QUEUED; }));
    if (cross) {
      // The second starts as the first begins to fade, the fade time + 1 s before its end.
      EXPECT_TRUE(first->flags.inUse);
      EXPECT_EQ(first->status, EFSTREAMSTATUS_FADINGOUT);
      // 0.5 s of fade plus 1 s gives 1.5; the tolerance covers the time being seen in whole steps.
      EXPECT_NEAR(handler_->GetStreamTimeLeft(first), 1.5f, 0.1f);
    } else {
      EXPECT_FALSE(first->flags.inUse) << "the first has stopped";
    }
    // Lets the second play out, so the next mode starts with nothing sounding in the group.
    ASSERT_TRUE(StepUntil([&] { return !second->flags.inUse; }));
  }
}

TEST_F(HandlerTest, AFadingStreamWithNoFadeTimeStartsAtFullVolume) {
  Streams({{"a", 2.0}, {"b", 2.0}});
  ASSERT_EQ(handler_->PushStreamGroup("music", 1.0f, 127), 1);
  for (EFStreamPlayMode mode : {EFSTREAMPLAY_SIMPLEFADE, EFSTREAMPLAY_CROSSFADE}) {
    _TFStreamHandle* s =
        handler_->PlayStream(Crc(mode == EFSTREAMPLAY_SIMPLEFADE ? "a" : "b"), Crc("music"), mode, 0, 0.0f, 1.0f, nullptr, nullptr, 0);
    ASSERT_TRUE(s);
    // Read before any step, so PlayStream itself must have set the full volume; the later check
    // shows that the updates leave it there.
    EXPECT_EQ(s->fadeVolume, 1.0f) << mode;
    ASSERT_TRUE(StepUntil([&] { return s->status == EFSTREAMSTATUS_PLAYING || !s->flags.inUse; }, 200)) << mode;
    EXPECT_EQ(s->fadeVolume, 1.0f) << mode;
    handler_->StopStream(s, 0.0f);
  }
}

TEST_F(HandlerTest, APreSeekedStreamTakesOverWithoutAGap) {
  // The first stream fills its blocks exactly, so its last half ends where its sound ends.
  qftools::StreamDesc a = Desc(2 * kStereoBlock, 2), b = Desc(kStereoBlock, 2);
  ASSERT_TRUE(Disc("seek", {Stream("a", a), Stream("b", b)}));
  handler_->PushStreamGroup("__speech__", 1.0f, 127);
  _TFStreamHandle* sa = handler_->PlayStream(Crc("a"), Crc("__speech__"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(sa);
  ASSERT_TRUE(StepUntil([&] { return sa->audioStream->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  // The pre-seeked stream gets ready behind the playing one and waits paused as the group's
  // nextStream until that one ends.
  _TFStreamHandle* sb = handler_->PlayStream(Crc("b"), Crc("__speech__"), EFSTREAMPLAY_PRESEEK, 0x40, 0, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(sb);
  ASSERT_TRUE(StepUntil([&] { return sb->status == EFSTREAMSTATUS_PAUSED; }));
  EXPECT_EQ(sa->group->nextStream, sb);
  // Capturing starts here, with the second stream ready, so the start of the first stays out of
  // the gap measurement.
  keep_ = true;
  ASSERT_TRUE(StepUntil([&] { return !sa->flags.inUse; }));
  EXPECT_EQ(sb->group->streamPlaying, sb);
  // These steps must end before the second stream's single block does, since silence after its end
  // would count as a gap.
  for (int i = 0; i < 40; ++i) Step();
  // The longest silence in the output around the takeover: at most one frame of the update.
  size_t run = 0, longest = 0, i = 0;
  while (i < captured_.size() / 2 && !captured_[i * 2] && !captured_[i * 2 + 1]) ++i;  // before the capture's sound
  for (; i < captured_.size() / 2; ++i) {
    // A pair is silent when both channels are zero. Three such pairs take run to 1, 2, 3 and
    // longest to 3; the next sounding pair sets run back to 0.
    if (!captured_[i * 2] && !captured_[i * 2 + 1]) {
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
  }
  // One step is four mixer frames. The 16 extra pairs leave room for zeros in the sound itself, as
  // the tone's first sample is 0 in both channels.
  EXPECT_LE(longest, (size_t)PLAXFramePairs() * 4 + 16);
}

TEST_F(HandlerTest, PushSuspendsThePlayingStreamAndTheMatchingPopResumesIt) {
  Streams({{"a", 4.0}, {"b", 4.0}});
  handler_->PushStreamGroup("music", 1.0f, 127);
  _TFStreamHandle* a = handler_->PlayStream(Crc("a"), Crc("music"), EFSTREAMPLAY_SIMPLEFADE, 2, 0.2f, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(StepUntil([&] { return a->status == EFSTREAMSTATUS_PLAYING; }));
  // Pushing a name that is already there adds a level to the same group instead of making a second
  // one.
  ASSERT_EQ(handler_->PushStreamGroup("music", 1.0f, 127), 1);
  _TFStreamGroup* g = handler_->FindGroup(Crc("music"));
  EXPECT_EQ(g->stackLevel, 2);
  EXPECT_EQ(a->status, EFSTREAMSTATUS_FADINGOUT);
  // The suspended stream returns to the queue but keeps its handle, marked with level 1, which is
  // how the pop can find it again.
  ASSERT_TRUE(StepUntil([&] { return a->status == EFSTREAMSTATUS_QUEUED; }));
  EXPECT_TRUE(a->flags.inUse);
  EXPECT_EQ(a->stackLevel, 1);
  _TFStreamHandle* b = handler_->PlayStream(Crc("b"), Crc("music"), EFSTREAMPLAY_INSTANT, 2, 0, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(StepUntil([&] { return b->status == EFSTREAMSTATUS_PLAYING; }));
  ASSERT_EQ(handler_->PopStreamGroup(Crc("music"), 0.0f), 1);
  // Checked without a step in between: a pop with no fade time stops the upper level's stream
  // inside the call.
  EXPECT_FALSE(b->flags.inUse) << "the new level's stream is stopped by the pop";
  EXPECT_EQ(g->stackLevel, 1);
  ASSERT_TRUE(StepUntil([&] { return a->status == EFSTREAMSTATUS_PLAYING; }));
  // The last level goes: the group is freed, and a stream still fading out is stopped with it.
  handler_->StopStream(a, 1.0f);
  EXPECT_EQ(a->status, EFSTREAMSTATUS_FADINGOUT);
  // The pop asks for a 1 s fade, yet with the last level gone the group and its stream end within
  // the call.
  ASSERT_EQ(handler_->PopStreamGroup(Crc("music"), 1.0f), 1);
  EXPECT_EQ(handler_->FindGroup(Crc("music")), nullptr);
  EXPECT_FALSE(a->flags.inUse);
  // Runs the update a few times with the group gone and its stream stopped.
  for (int i = 0; i < 5; ++i) Step();
}

TEST_F(HandlerTest, PausingAGroupPausesItsStreamAndUnpausingAnUnpausedOneFails) {
  Streams({{"a", 4.0}});
  handler_->PushStreamGroup("music", 1.0f, 127);
  _TFStreamHandle* a = handler_->PlayStream(Crc("a"), Crc("music"), EFSTREAMPLAY_INSTANT, 2, 0, 1.0f, nullptr, nullptr, 0);
  // Waits on the audio stream's own status, not the handle's, because the pause is checked there.
  ASSERT_TRUE(StepUntil([&] { return a->audioStream->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  EXPECT_EQ(handler_->PauseStreamGroup("music"), 1);
  // Pauses do not nest: the second one changes nothing and returns 0, and a single unpause is
  // enough to resume.
  EXPECT_EQ(handler_->PauseStreamGroup("music"), 0);
  EXPECT_EQ(a->audioStream->status, EBSOUNDSTREAMSTATUS_PAUSED);
  const float played = a->timePlaying;
  for (int i = 0; i < 10; ++i) Step();
  // An exact comparison, since a paused stream must not gain even one step of time.
  EXPECT_EQ(a->timePlaying, played);
  EXPECT_EQ(handler_->UnpauseStreamGroup("music"), 1);
  EXPECT_EQ(a->audioStream->status, EBSOUNDSTREAMSTATUS_PLAYING);
  EXPECT_EQ(handler_->UnpauseStreamGroup("music"), 0);
}

TEST_F(HandlerTest, AtMostTwoStreamsPlayAndAThirdWaitsForOneToStop) {
  // The lengths decide who makes room: the 2 s stream ends while the 8 s one still plays.
  Streams({{"a", 2.0}, {"b", 8.0}, {"c", 8.0}});
  for (const char* g : {"g1", "g2", "g3"}) handler_->PushStreamGroup(g, 1.0f, 127);
  _TFStreamHandle* a = handler_->PlayStream(Crc("a"), Crc("g1"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  _TFStreamHandle* b = handler_->PlayStream(Crc("b"), Crc("g2"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  Step();
  _TFStreamHandle* c = handler_->PlayStream(Crc("c"), Crc("g3"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(a && b && c);
  // The third stream has a group to itself and still waits, so the limit counts the handler's
  // streams across groups.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(handler_->fStreamsPlaying, 2);
  EXPECT_EQ(c->status, EFSTREAMSTATUS_QUEUED);
  ASSERT_TRUE(StepUntil([&] { return !a->flags.inUse; }));
  // The freed place must be taken within five steps.
  ASSERT_TRUE(StepUntil([&] { return c->status == EFSTREAMSTATUS_PLAYING; }, 5));
  EXPECT_EQ(handler_->fStreamsPlaying, 2);
}

TEST_F(HandlerTest, WhileAPackageLoadsOnlyOneStreamPlays) {
  Streams({{"a", 8.0}, {"b", 8.0}});
  for (const char* g : {"g1", "g2"}) handler_->PushStreamGroup(g, 1.0f, 127);
  CFPackageHandler* packages = new ("File", 0, 0x100D) CFPackageHandler();
  // The flag is set by hand and no package really loads; the handler sees it through
  // fePackageHandler. Separate groups make sure that the flag, not a shared group, holds the
  // second stream back.
  packages->flags.loading = 1;
  fePackageHandler = packages;
  _TFStreamHandle* a = handler_->PlayStream(Crc("a"), Crc("g1"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  Step();
  _TFStreamHandle* b = handler_->PlayStream(Crc("b"), Crc("g2"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, nullptr, nullptr, 0);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(a->status, EFSTREAMSTATUS_PLAYING);
  EXPECT_EQ(b->status, EFSTREAMSTATUS_QUEUED);
  packages->flags.loading = 0;
  Step();
  EXPECT_EQ(b->status, EFSTREAMSTATUS_PLAYING);
  // The global is cleared before the delete, so nothing can reach the freed object through it.
  fePackageHandler = nullptr;
  delete packages;
}

TEST_F(HandlerTest, LengthHalvesAtDoubleSpeedAndGroupNamesKeep31Characters) {
  Streams({{"a", 2.0}});
  // With its terminator the name fills 32 characters, the longest that fits whole.
  const char* name = "abcdefghijklmnopqrstuvwxyz01234";  // 31 characters
  ASSERT_EQ(handler_->PushStreamGroup(name, 1.0f, 127), 1);
  _TFStreamGroup* g = handler_->FindGroup(Crc(name));
  ASSERT_TRUE(g);
  EXPECT_STREQ(g->groupName, name);
  _TFStreamHandle* one = handler_->PlayStream(Crc("a"), Crc(name), EFSTREAMPLAY_INSTANT, 0x40, 0, 1.0f, nullptr, nullptr, 0);
  // The same stream may have two handles at once. At speed 2 its 2 s last 1 s, and the length is
  // known before any step has run.
  _TFStreamHandle* two = handler_->PlayStream(Crc("a"), Crc(name), EFSTREAMPLAY_INSTANT, 0x40, 0, 2.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(one && two);
  EXPECT_FLOAT_EQ(handler_->GetStreamLength(two), handler_->GetStreamLength(one) / 2);
  // A stream that cannot be found gives no handle.
  EXPECT_EQ(handler_->PlayStream(Crc("nosuch"), Crc(name), EFSTREAMPLAY_INSTANT, 0x40, 0, 1.0f, nullptr, nullptr, 0),
            nullptr);
}

TEST_F(HandlerTest, TheScriptActionsPushAndPopAGroupByItsName) {
  CFFaPushStreamGroup push;
  memset(push.streamGroup_Name, 'm', sizeof push.streamGroup_Name);  // no terminator in the script
  FaPushStreamGroup(&push);
  // The field's 32 characters are all 'm', so the last one gives way to the terminator and 31
  // remain.
  const std::string name(31, 'm');
  _TFStreamGroup* g = handler_->FindGroup(Crc(name.c_str()));
  ASSERT_TRUE(g) << "the name is read within its 32 characters";
  EXPECT_EQ(g->stackLevel, 1);
  FaPushStreamGroup(&push);
  EXPECT_EQ(g->stackLevel, 2);
  CFFaPopStreamGroup pop;
  memcpy(pop.streamGroup_Name, push.streamGroup_Name, sizeof pop.streamGroup_Name);
  FaPopStreamGroup(&pop);
  EXPECT_EQ(g->stackLevel, 1);
  FaPopStreamGroup(&pop);
  EXPECT_EQ(handler_->FindGroup(Crc(name.c_str())), nullptr);

  // Without a handler the actions do nothing.
  feStreamHandler = nullptr;
  // handler_ is still alive and is searched below, so a push that reached it would show up as a
  // group.
  FaPushStreamGroup(&push);
  feStreamHandler = handler_;
  EXPECT_EQ(handler_->FindGroup(Crc(name.c_str())), nullptr);
}

// Result of the stop made from inside the notification; -1 while none has returned.
int gNestedStop = -1;
int StopFromFinished(_TFStreamHandle* s, EBSoundStreamCallbackReason reason, void*, void*) {
  // gNestedStop is written after the nested StopStream returns, so it cannot block a further
  // notification during that call. It is the handler's own guard that must prevent endless
  // recursion.
  if (reason == BAUDIOSTREAM_FINISHED && gNestedStop < 0) gNestedStop = feStreamHandler->StopStream(s, 0.0f);
  return 0;
}

TEST_F(HandlerTest, AStopFromTheFinishNotificationOfAStopReturnsAtOnce) {
  Streams({{"a", 4.0}});
  handler_->PushStreamGroup("music", 1.0f, 127);
  _TFStreamHandle* a = handler_->PlayStream(Crc("a"), Crc("music"), EFSTREAMPLAY_INSTANT, 0, 0, 1.0f, StopFromFinished, nullptr, 0);
  // Both the handle and the audio stream must be playing, so that the stop ends a sounding stream
  // and a finish is reported.
  ASSERT_TRUE(StepUntil([&] { return a->status == EFSTREAMSTATUS_PLAYING && a->audioStream->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  gNestedStop = -1;
  EXPECT_EQ(handler_->StopStream(a, 0.0f), 1);
  // The outer stop returns 1 and the one nested in it 0, which shows that the callback ran and was
  // turned away.
  EXPECT_EQ(gNestedStop, 0);
  EXPECT_FALSE(a->flags.inUse);
  // The count went down once for the two calls; a second decrement would leave it off zero.
  EXPECT_EQ(handler_->fStreamsPlaying, 0);
}

// --- emitters ---------------------------------------------------------------------------------------

class EmitterTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    float identity[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) identity[i][j] = i == j ? 1.0f : 0.0f;
    // With an identity matrix the listener sits at the origin unturned, so an emitter's position
    // is also its offset from the listener.
    bsSetListener(identity);
  }
};

TEST_F(EmitterTest, VolumeFollowsTheDistanceBetweenItsRanges) {
  Streams({{"amb", 4.0}});
  handler_->PushStreamGroup("world", 1.0f, 127);
  float pos[4] = {0, 0, 100, 1};
  // The emitter reads the position through this pointer at later steps. Writing to pos moves the
  // source, and the array must live as long as the emitter is updated.
  _TFStreamEmitter* e = handler_->AddStreamEmitter((float(*)[3])pos, Crc("amb"), Crc("world"), 0, 10.0f, 100.0f);
  e->flags.enabled = 1;
  e->flags.trackVolume = 1;
  e->flags.looping = 1;
  Step();
  EXPECT_FALSE(e->flags.withinRange) << "at maxRange it is out of range";
  pos[2] = 55.0f;  // halfway
  Step();
  ASSERT_TRUE(e->flags.withinRange);
  ASSERT_TRUE(e->streamHandle);
  // A new emitter starts silent and fades to its volume at 1 per second.
  EXPECT_FLOAT_EQ(e->streamHandle->volume[0], 0.0f);
  // Volume falls in a straight line from 1 at 10 to 0 at 100: at 55 it is (100 - 55) / (100 - 10)
  // = 0.5.
  EXPECT_FLOAT_EQ(e->streamHandle->targetVolume[0], 0.5f);
  EXPECT_FLOAT_EQ(e->streamHandle->volumeDelta[0], 1.0f);
  Step();
  // Tracking sets the volume to the target on the next step, ahead of the fade of 1 per second.
  EXPECT_FLOAT_EQ(e->streamHandle->volume[0], 0.5f) << "tracked at once";
  pos[2] = 10.0f;
  Step();
  EXPECT_FLOAT_EQ(e->streamHandle->volume[0], 1.0f);
  pos[2] = 200.0f;
  Step();
  EXPECT_FALSE(e->flags.withinRange);
  // Leaving the range gives up the stream, not just its volume.
  EXPECT_EQ(e->streamHandle, nullptr);
  EXPECT_EQ(handler_->RemoveStreamEmitter(e), 1);
  EXPECT_EQ(handler_->RemoveStreamEmitter(nullptr), 0);
}

TEST_F(EmitterTest, ASharerKeepsItsStreamForItsDependantAndRemovalLeavesNoneWithTheSlot) {
  Streams({{"amb", 6.0}});
  handler_->PushStreamGroup("world", 1.0f, 127);
  float p1[4] = {0, 0, 5, 1}, p2[4] = {0, 0, 5, 1};
  _TFStreamEmitter* owner = handler_->AddStreamEmitter((float(*)[3])p1, Crc("amb"), Crc("world"), 0, 10.0f, 100.0f);
  _TFStreamEmitter* dep = handler_->AddStreamEmitter((float(*)[3])p2, Crc("amb"), Crc("world"), 0, 10.0f, 100.0f);
  owner->flags.enabled = dep->flags.enabled = 1;
  owner->flags.shareStream = 1;
  owner->flags.looping = 1;
  dep->flags.findSharedStream = 1;
  Step();
  // Two steps let the dependant find the owner's stream whichever of the two emitters is updated
  // first.
  Step();
  ASSERT_TRUE(owner->streamHandle);
  EXPECT_EQ(dep->parentSharer, owner);
  EXPECT_EQ(dep->streamHandle, owner->streamHandle);
  // Kept apart from the owner, whose own pointer may change once it is out of range.
  _TFStreamHandle* slot = owner->streamHandle;
  p1[2] = 500.0f;  // the owner leaves; its stream plays on silently for the dependant
  Step();
  EXPECT_FALSE(owner->flags.withinRange);
  EXPECT_TRUE(slot->flags.inUse);
  EXPECT_EQ(dep->streamHandle, slot);
  // Removing the sharer must cut the dependant's link and its handle together, or it would go on
  // using a slot that may be given to another stream.
  handler_->RemoveStreamEmitter(owner);
  EXPECT_EQ(dep->parentSharer, nullptr);
  EXPECT_EQ(dep->streamHandle, nullptr);
  // Cleared although p2 has not moved; the steps below bring the dependant back into range.
  EXPECT_FALSE(dep->flags.withinRange);
  for (int i = 0; i < 100; ++i) Step();
  // The dependant has started a stream of its own.
  EXPECT_TRUE(dep->streamHandle && dep->streamHandle->flags.inUse);
}

TEST_F(EmitterTest, PanIsZeroLevelWithTheListenerAndNearOneBesideIt) {
  Streams({{"amb", 4.0}});
  handler_->PushStreamGroup("world", 1.0f, 127);
  float pos[4] = {5, 0, 0, 1};
  _TFStreamEmitter* e = handler_->AddStreamEmitter((float(*)[3])pos, Crc("amb"), Crc("world"), 0, 10.0f, 100.0f);
  e->flags.enabled = 1;
  e->flags.trackPan = 1;
  Step();
  Step();
  ASSERT_TRUE(e->streamHandle);
  // Level means z is exactly 0: the pan is 0 although the source lies 5 to the side.
  EXPECT_FLOAT_EQ(e->streamHandle->pan[0], 0.0f);
  pos[2] = 0.001f;
  Step();
  // A z of 0.001 is enough to leave that case; x then dominates and its sign picks the side, as
  // the -5 below shows.
  EXPECT_NEAR(e->streamHandle->pan[0], 1.0f, 1e-3f);
  pos[0] = -5.0f;
  Step();
  EXPECT_NEAR(e->streamHandle->pan[0], -1.0f, 1e-3f);
}

}  // namespace

namespace {

// The sample disc's stream package: the "music" group plays its looping music stream, and the
// speech stream reports its markers.
TEST_F(HandlerTest, TheSampleDiscsMusicPlaysInTheMusicGroup) {
  const std::string from = std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/streams.gcp";
  const std::string bytes = qftest::ReadFile(from);
  ASSERT_FALSE(bytes.empty()) << from;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // handler opens it.
  std::ofstream(disc_ + "/streams.gcp", std::ios::binary).write(bytes.data(), (long)bytes.size());
  // Loaded by the handler rather than by Disc(), so the package is not in discPackages_ and the
  // base tear-down does not close it.
  ASSERT_EQ(handler_->LoadStreamPackage("streams"), 1);
  handler_->PushStreamGroup("music", 1.0f, 127);
  _TFStreamHandle* m =
      handler_->PlayStream(Crc("music"), Crc("music"), EFSTREAMPLAY_SIMPLEFADE, 2, 1.0f, 1.0f, nullptr, nullptr, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->audioStream->noofChannels, 2);
  EXPECT_NEAR(handler_->GetStreamLength(m), 20.0f, 0.5f);
  keep_ = true;
  ASSERT_TRUE(StepUntil([&] { return m->status == EFSTREAMSTATUS_PLAYING; }));
  for (int i = 0; i < 50; ++i) Step();
  double energy = 0;
  // Sums over the later half of the capture, which leaves out the start-up and the early part of
  // the fade-in.
  for (size_t i = captured_.size() / 2; i < captured_.size(); ++i) energy += (double)captured_[i] * captured_[i];
  // A mean square of 1e5 is an RMS level of about 316 out of 32767, well above rounding noise.
  EXPECT_GT(energy / (double)(captured_.size() / 2), 1e5) << "the music sounds";
  EXPECT_EQ(handler_->RemoveStreamPackage("nosuch"), 0);
}

}  // namespace
