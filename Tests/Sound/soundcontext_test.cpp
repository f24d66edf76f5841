// The sound context: managed sounds' delays, late loading, positional retries, repeats, fade-ins
// and the stop forms.
#include "feCore/CFSoundContext.h"
#include "sound_support.h"

namespace {

using soundtest::SoundTest;

// Tests get a package with two samples, a listener at the origin and a context that moves on when
// Frame is called. Time is simulated, so delays and fades can be checked in exact milliseconds.
class ContextTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bsSetListener(identity);
    std::string why;
    pak_ = Package({{"beep", qftools::BuildSample(soundtest::Pcm16(2000), &why), {qftools::Tag("SAMP")}},
                    {"other", qftools::BuildSample(soundtest::Pcm16(2000), &why), {qftools::Tag("SAMP")}}},
                   "sfx");
    ASSERT_TRUE(pak_);
    bLoadPackageResources(pak_, 1u << EBRESTYPE_SAMPLE, BRESOURCE_KEEPGROUP, 0);
    bUpdateARAM();
    ctx_ = new ("File", 0, 0x100D) CFSoundContext("CFSoundContext");
  }
  void TearDown() override {
    // The context goes first, while the kernel and sound library that the base class shuts down
    // are still up.
    delete ctx_;
    SoundTest::TearDown();
  }
  // Creates and loads a sound at volume 200 without starting it, so a test can set delays, range
  // or fades before StartSound reads them.
  CFSoundResource* Make(const char* name, unsigned int id = 0, unsigned int flags = 0) {
    CFSoundResource* s = ctx_->CreateSound(0, bkStringCRC(name, 0), id, 200, flags);
    s->Load(pak_);
    return s;
  }
  // ms of mixing and one context update.
  void Frame(int ms = 20) {
    // Mixing comes before the update, so the context sees channels that have already moved on. At
    // 32 kHz, 20 ms is 32 * 20 = 640 samples; the clock advances 40500 ticks a millisecond.
    PLAXAdvance((u32)(bSoundInfo.DSPRate / 1000 * ms), nullptr);
    PLClockAdvance((OSTime)ms * 40500);
    ctx_->fUpdate(1.0f);
  }
  _TBPackageIndex* pak_ = nullptr;
  CFSoundContext* ctx_ = nullptr;
};

TEST_F(ContextTest, ADelayRangeWhoseMaximumIsBelowItsMinimumTriggersAtOnce) {
  CFSoundResource* s = Make("beep");
  s->minDelay = 0.5f;
  s->maxDelay = 0.2f;
  ctx_->StartSound(s);
  EXPECT_TRUE(s->soundFlags.triggered);
  EXPECT_GE(s->channel, 0);
  CFSoundResource* d = Make("other");
  d->minDelay = 0.1f;
  d->maxDelay = 0.3f;
  ctx_->StartSound(d);
  EXPECT_FALSE(d->soundFlags.triggered);
  // Delays are set in seconds but delayTime counts milliseconds, so 0.1 to 0.3 becomes 100 to 300.
  // The loop below allows 20 * 20 = 400 ms, enough for the longest.
  EXPECT_GE(d->delayTime, 100.0f);
  EXPECT_LE(d->delayTime, 300.0f);
  for (int i = 0; i < 20 && !d->soundFlags.triggered; ++i) Frame();
  EXPECT_TRUE(d->soundFlags.triggered);
}

TEST_F(ContextTest, ASoundStartedBeforeItsPackageBeginsWhenItLoads) {
  CFSoundResource* s = ctx_->StartSound(0, bkStringCRC("beep", 0), 0, 200, 0);
  // Playing without triggered means the sound has been asked for but has no audio yet. Load
  // triggers it directly, with no frame in between.
  EXPECT_TRUE(s->soundFlags.playing);
  EXPECT_FALSE(s->soundFlags.triggered);
  Frame();
  EXPECT_FALSE(s->soundFlags.triggered);
  EXPECT_EQ(s->Load(pak_), 1);
  EXPECT_TRUE(s->soundFlags.triggered);
  EXPECT_GE(s->channel, 0);
}

TEST_F(ContextTest, AnOutOfRangePositionalSoundRetriesEachFrame) {
  CFSoundResource* s = Make("beep");
  float far[4] = {0, 0, 50, 1};
  s->SetPosition(far);
  // The sound is 50 units from the listener and the range ends at 10, so the start is put off.
  // Moving it to 2 lets the next update succeed.
  s->SetRange(1.0f, 10.0f);
  ctx_->StartSound(s);
  EXPECT_FALSE(s->soundFlags.triggered);
  Frame();
  Frame();
  EXPECT_FALSE(s->soundFlags.triggered);
  s->position[2] = 2.0f;
  Frame();
  EXPECT_TRUE(s->soundFlags.triggered);
  EXPECT_GE(s->channel, 0);
}

TEST_F(ContextTest, RepeatsSoundTheFirstPlayPlusTheRepeatCount) {
  for (int repeats : {2, -1}) {
    CFSoundResource* s = Make("beep");
    s->repeatCount = repeats;
    ctx_->StartSound(s);
    int plays = 0;
    u64 last = 0;
    // The 2000 samples last 62.5 ms at 32 kHz, so 100 frames of 30 ms leave ample time for three
    // plays, and for more than ten when the count is -1, which repeats without end.
    for (int i = 0; i < 100 && s->soundFlags.playing; ++i) {
      // A changed triggerTime marks a new play; the flag alone would not tell one repeat from the
      // next.
      if (s->triggerTime != last && s->soundFlags.triggered) {
        ++plays;
        last = s->triggerTime;
      }
      Frame(30);
    }
    if (repeats == 2) {
      EXPECT_EQ(plays, 3);
      EXPECT_FALSE(s->soundFlags.playing);
    } else {
      EXPECT_GT(plays, 10);
      EXPECT_TRUE(s->soundFlags.playing);
    }
    ctx_->StopSound(s);
  }
}

TEST_F(ContextTest, AFlatFadeInStartsSilentAndAPositionalOneAtItsVolume) {
  CFSoundResource* flat = Make("beep");
  flat->repeatCount = -1;
  flat->fadeInTime = 400.0f;
  ctx_->StartSound(flat);
  ASSERT_GE(flat->channel, 0);
  EXPECT_EQ(bSoundChannel[flat->channel].volume, 0);
  EXPECT_EQ(flat->volume, 200);
  Frame(200);
  // Half of the 400 ms fade has passed, so the channel is at half of 200. The sound's own volume
  // stays 200 while the channel's rises.
  EXPECT_NEAR(bSoundChannel[flat->channel].volume, 100, 2);
  CFSoundResource* pos = Make("other");
  float at[4] = {0, 0, 1, 1};
  pos->SetPosition(at);
  pos->fadeInTime = 400.0f;
  ctx_->StartSound(pos);
  ASSERT_GE(pos->channel, 0);
  EXPECT_GT(bSoundChannel[pos->channel].clientVolume, 0);
  Frame(100);
  // The positional sound starts audible, but the update then applies the ramp: 100 of 400 ms gives
  // a quarter of 200.
  EXPECT_NEAR(bSoundChannel[pos->channel].clientVolume, 50, 2);
}

TEST_F(ContextTest, StopDuringAFadeOutDoesNothingAndTheFadeOutStopsTheSound) {
  CFSoundResource* s = Make("beep");
  s->repeatCount = -1;
  ctx_->StartSound(s);
  s->Release();
  Frame();
  s->fadeOutTime = 200.0f;
  Frame();  // the fade-out begins
  s->Stop();
  EXPECT_TRUE(s->soundFlags.playing);
  Frame(100);
  ASSERT_GE(s->channel, 0);
  // Halfway through the 200 ms fade the volume is 100; the next 150 ms takes it past the end,
  // where the sound stops and fadeOutTime is reset.
  EXPECT_NEAR(bSoundChannel[s->channel].clientVolume, 100, 3);
  Frame(150);
  EXPECT_FALSE(s->soundFlags.playing);
  EXPECT_EQ(s->fadeOutTime, 0.0f);
}

TEST_F(ContextTest, StopSoundByCrcStopsTheFirstMatchAndStopByIdAll) {
  CFSoundResource* a = Make("beep", 7);
  CFSoundResource* b = Make("beep", 7);
  Make("other", 7);
  Make("other", 8);
  ctx_->StartSound(a);
  ctx_->StartSound(b);
  // StartSound of a listed sound adds a reference; take it back so the context's stop frees it.
  a->Release();
  b->Release();
  EXPECT_EQ(ctx_->StopSound(bkStringCRC("beep", 0)), 1);
  int beeps = 0;
  for (CFSoundResource* s = ctx_->soundList.contextNext; s != &ctx_->soundList; s = s->contextNext)
    beeps += s->nameCRC == bkStringCRC("beep", 0);
  EXPECT_EQ(beeps, 1);
  // One "beep" is left with id 7, and so is one "other" that was made but not started: stopping by
  // id counts both.
  EXPECT_EQ(ctx_->StopSoundsByID(7), 2);
  EXPECT_EQ(ctx_->StopSound(bkStringCRC("beep", 0)), 0);
  EXPECT_EQ(ctx_->StopSoundsByID(8), 1);
  EXPECT_EQ(ctx_->soundList.contextNext, &ctx_->soundList);
}

}  // namespace
