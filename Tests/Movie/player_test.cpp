// The THP player driven directly: every frame shown when due at 25 and 30 frames per second on a
// PAL TV and checked against its source picture by the number THPPlayerDrawCurrentFrame returns, a
// decoder that falls behind dropping frames but never the last, the end of a movie with and without
// sound, the volume ramp of the mixer, and the state rules.
#include "player_support.h"

namespace {

using namespace playertest;

// The player's memory from the engine heap, as bdVideoPlayStream supplies it.
struct PlayerMemory {
  std::vector<void*> blocks;
  void* Take(u32 size) {
    void* p = bkHeapAllocEx(size, "Test", 0, 0x2003, "Test", 32);
    blocks.push_back(p);
    return p;
  }
  void Supply() {
    THPPlayer& p = ActivePlayer;
    const u32 read = (p.header.bufSize + 31) & ~31u;
    for (THPReadBuffer& b : p.readBuffer) b.ptr = (u8*)Take(read);
    const u32 y = p.videoInfo.xSize * p.videoInfo.ySize;
    for (THPTextureSet& t : p.textureSet) {
      t.ytexture = (u8*)Take(y);
      t.utexture = (u8*)Take(y / 4);
      t.vtexture = (u8*)Take(y / 4);
    }
    if (p.audioExist)
      for (THPAudioBuffer& a : p.audioBuffer) {
        a.buffer = a.curPtr = (s16*)Take(p.header.audioMaxSamples * 4);
        a.validSample = 0;
      }
    p.thpWork = Take(THP_WORK_SIZE);
  }
  ~PlayerMemory() {
    for (void* b : blocks) bkHeapFree(b);
  }
};

class Player : public PlayerTest {
 protected:
  void TearDown() override {
    THPPlayerStop();
    THPPlayerClose();
    THPPlayerQuit();
    memory_.reset();
    PlayerTest::TearDown();
  }

  // Opens and prepares a movie put on the disc, playing alone (the player's own mix buffers).
  void Prepare(const TestMovie& movie) {
    PutFile("m.thp", movie.file);
    ASSERT_EQ(THPPlayerInit(THP_MODE_ALONE), 1);
    ASSERT_EQ(THPPlayerOpen("m.thp", 0), 1);
    memory_ = std::make_unique<PlayerMemory>();
    memory_->Supply();
    ASSERT_EQ(THPPlayerPrepare(0, 0, 0), 1);
  }

  // Draws the current frame as the playback loop does (its alpha is 0: the alpha test passes all).
  static int Draw() {
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
    const int n = THPPlayerDrawCurrentFrame(&bDisplayInfo.rmode, 0, 0, kW, kH);
    bdPopRenderState(BDRENDERSTATE_ALPHATEST);
    return n;
  }

  // One display frame as a playback loop runs it: draw, check the picture against its source, wait
  // for the retrace. Returns the number drawn.
  int Pass(const TestMovie& movie) {
    const int n = Draw();
    if (n >= 0) {
      EXPECT_LT(n, (int)movie.frames.size());
      if (n >= 0 && n < (int)movie.frames.size()) {
        EXPECT_LE(MeanDifference(ReadEfb(0, 0, kW, kH), movie.frames[n]), kMeanTolerance) << "frame " << n;
      }
    }
    THPPlayerDrawDone();
    THPPlayerSettle();
    VIWaitForRetrace();
    return n;
  }

  // Plays to the end; the number drawn at every retrace.
  std::vector<int> PlayAll(const TestMovie& movie, int maxRetraces = 2000) {
    std::vector<int> shown;
    // The virtual clock moves a little with every wait on the disc, so the preparation may have
    // taken time: one retrace wait first, so that play starts on a retrace.
    VIWaitForRetrace();
    EXPECT_EQ(THPPlayerPlay(), 1);
    for (int i = 0; i < maxRetraces && THPPlayerGetState() == THP_PLAYER_PLAY; ++i) shown.push_back(Pass(movie));
    return shown;
  }

  std::unique_ptr<PlayerMemory> memory_;
};

TEST_F(Player, ShowsEveryFrameWhenDueAt25And30FramesPerSecondOnPal) {
  struct Case {
    float fps;
  } cases[] = {{25.0f}, {30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    TestMovie movie = MakeMovie(10, c.fps, false);
    Prepare(movie);
    EXPECT_EQ(THPPlayerDrawCurrentFrame(&bDisplayInfo.rmode, 0, 0, kW, kH), -1);  // nothing due yet
    std::vector<int> shown = PlayAll(movie);
    EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_PLAYED);
    // The first retrace after play takes frame 0; retrace r shows frame (r x fps x 100) / 5000.
    ASSERT_GE(shown.size(), 12u);
    EXPECT_EQ(shown[0], -1);
    for (size_t r = 1; r < shown.size(); ++r) {
      const int due = std::min((int)((r - 1) * (int)(c.fps * 100) / 5000), 9);
      EXPECT_EQ(shown[r], due) << "retrace " << r;
    }
    // A movie without sound ends once its last frame is shown and no further frame comes.
    EXPECT_EQ(shown.back(), 9);
    THPPlayerStop();
    EXPECT_EQ(THPPlayerClose(), 1);
    THPPlayerQuit();
  }
}

TEST_F(Player, ADecoderThatFallsBehindDropsFramesButNeverTheLast) {
  TestMovie movie = MakeMovie(40, 25.0f, true);
  Prepare(movie);
  VIWaitForRetrace();
  ASSERT_EQ(THPPlayerPlay(), 1);
  std::vector<int> shown;
  // For 30 retraces no frame leaves the screen for decoding: the decoder has no texture set and the
  // display asks for frames it does not get.
  for (int i = 0; i < 30; ++i) {
    shown.push_back(Draw());
    GXDrawDone();
    THPPlayerSettle();
    VIWaitForRetrace();
  }
  EXPECT_LT(ActivePlayer.videoAhead, 0);
  for (int i = 0; i < 2000 && THPPlayerGetState() == THP_PLAYER_PLAY; ++i) shown.push_back(Pass(movie));
  EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_PLAYED);
  std::vector<bool> seen(40, false);
  for (int n : shown)
    if (n >= 0) seen[n] = true;
  int dropped = 0;
  for (bool s : seen) dropped += s ? 0 : 1;
  EXPECT_GT(dropped, 5);
  EXPECT_TRUE(seen[39]);
  // Shown in order.
  int last = -1;
  for (int n : shown) {
    if (n < 0) continue;
    EXPECT_GE(n, last);
    last = n;
  }
}

TEST_F(Player, AMovieWithSoundEndsWhenItsLastSoundIsMixed) {
  TestMovie movie = MakeMovie(8, 25.0f, true);
  PLAudioStartCapture();
  Prepare(movie);
  std::vector<int> shown = PlayAll(movie);
  EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_PLAYED);
  EXPECT_EQ(ActivePlayer.curAudioNumber, 8);
  EXPECT_EQ(ActivePlayer.playAudioBuffer, nullptr);
  EXPECT_EQ(shown.back(), 7);
  // Every pair of the movie's sound reached the output, unchanged at full volume.
  const std::vector<s16> reference = DecodedSound(movie.file);
  std::vector<s16> out((size_t)PLAudioCapturedPairs() * 2);
  PLAudioCopyCapture(out.data(), 0, PLAudioCapturedPairs());
  ASSERT_GE(out.size(), reference.size());
  auto it = std::search(out.begin(), out.end(), reference.begin(), reference.end());
  EXPECT_NE(it, out.end());
}

TEST_F(Player, StateRules) {
  TestMovie movie = MakeMovie(4, 25.0f, false);
  EXPECT_EQ(THPPlayerOpen("m.thp", 0), 0);  // not initialised
  Prepare(movie);
  EXPECT_EQ(THPPlayerOpen("m.thp", 0), 0);  // one movie at a time
  EXPECT_EQ(THPPlayerPause(), 0);           // not playing
  EXPECT_EQ(THPPlayerPlay(), 1);
  EXPECT_EQ(THPPlayerClose(), 0);  // refused while playing
  EXPECT_EQ(THPPlayerPrepare(0, 0, 0), 0);
  EXPECT_EQ(THPPlayerSetVolume(64, 0), 0);  // no sound
  EXPECT_EQ(THPPlayerPause(), 1);
  EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_PAUSE);
  EXPECT_EQ(THPPlayerPlay(), 1);
  THPPlayerStop();
  EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_STOP);
  EXPECT_EQ(THPPlayerDrawCurrentFrame(&bDisplayInfo.rmode, 0, 0, kW, kH), -1);
  EXPECT_EQ(THPPlayerClose(), 1);
  EXPECT_EQ(THPPlayerClose(), 0);
}

TEST_F(Player, PrepareFromALaterFrameUsesTheOffsetTable) {
  TestMovie movie = MakeMovie(10, 25.0f, false);
  PutFile("m.thp", movie.file);
  ASSERT_EQ(THPPlayerInit(THP_MODE_ALONE), 1);
  ASSERT_EQ(THPPlayerOpen("m.thp", 0), 1);
  memory_ = std::make_unique<PlayerMemory>();
  memory_->Supply();
  EXPECT_EQ(THPPlayerPrepare(10, 0, 0), 0);  // past the end
  ASSERT_EQ(THPPlayerPrepare(6, 0, 0), 1);
  std::vector<int> shown = PlayAll(movie);
  EXPECT_EQ(shown[1], 6);
  EXPECT_EQ(shown.back(), 9);
}

// The mixer on its own: a buffer of constant sound mixed with the volume ramp.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    PLAIReset();
    memset(&ActivePlayer, 0, sizeof ActivePlayer);
    ActivePlayer.open = 1;
    ActivePlayer.audioExist = 1;
    ActivePlayer.internalState = THP_PLAYER_PLAY;
    ActivePlayer.curVolume = ActivePlayer.targetVolume = 127.0f;
    sound_.assign(200000, 10000);
    buffer_.buffer = buffer_.curPtr = sound_.data();
    buffer_.validSample = (u32)sound_.size() / 2;
    ActivePlayer.playAudioBuffer = &buffer_;
  }
  void TearDown() override {
    memset(&ActivePlayer, 0, sizeof ActivePlayer);
    PLAIReset();
  }
  std::vector<s16> Mix(u32 pairs, const std::vector<s16>* source = nullptr) {
    std::vector<s16> out((size_t)pairs * 2);
    MixAudio(out.data(), source ? source->data() : nullptr, pairs);
    return out;
  }
  std::vector<s16> sound_;
  THPAudioBuffer buffer_{};
};

TEST_F(Mixer, VolumeAtOnceAndRamped) {
  EXPECT_EQ(Mix(1)[0], 10000);  // volume 127: gain 32768
  ASSERT_EQ(THPPlayerSetVolume(0, 0), 1);
  EXPECT_EQ(Mix(1)[0], 0);  // time 0 takes effect on the next pair
  ASSERT_EQ(THPPlayerSetVolume(127, 1000), 1);
  EXPECT_EQ(ActivePlayer.rampCount, 32000);  // 32 pairs a millisecond at 32 kHz
  std::vector<s16> ramp = Mix(32000);
  for (u32 k : {0u, 8000u, 16000u, 31000u}) {
    const int index = (int)(127.0f * (float)(k + 1) / 32000.0f);
    EXPECT_NEAR(ramp[k * 2], (VolumeTable[index] * 10000) >> 15, 40) << k;
    EXPECT_EQ(ramp[k * 2], ramp[k * 2 + 1]);
  }
  EXPECT_LE(ramp[16000 * 2], ramp[31000 * 2]);
  EXPECT_EQ(Mix(1)[0], 10000);
  EXPECT_EQ(ActivePlayer.rampCount, 0);
  AISetDSPSampleRate(AI_SAMPLERATE_48KHZ);
  ASSERT_EQ(THPPlayerSetVolume(0, 1000), 1);
  EXPECT_EQ(ActivePlayer.rampCount, 48000);
  EXPECT_EQ(THPPlayerSetVolume(300, 0), 1);
  EXPECT_EQ(ActivePlayer.targetVolume, 127.0f);  // clamped
}

TEST_F(Mixer, MixesOntoTheSourceAndClamps) {
  std::vector<s16> source = {30000, -100, 30000, -100};
  std::vector<s16> out = Mix(2, &source);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 9900);
  VolumeTable[0] == 0 ? (void)0 : ADD_FAILURE();
  EXPECT_EQ(VolumeTable[127], 32768);
  // Without a movie playing the source passes through.
  ActivePlayer.internalState = THP_PLAYER_PAUSE;
  EXPECT_EQ(Mix(2, &source), source);
}

}  // namespace
