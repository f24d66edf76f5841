// Movie playback from call to return: the callbacks in order with the memory they supply and get
// back, the pictures and the sound that reach the screen and the audio output, the quit buttons,
// the callback's quit, bStopVideo, disc errors, and malformed movies ending with an error.
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

#include "bDisplay/subtitle.h"
#include "bKernel/event.h"
#include "player_support.h"
#include "thpSource.h"

namespace {

using namespace playertest;

// Records every callback and supplies some of the memory itself.
struct Recorder {
  struct Call {
    EBVideoReasonCode reason;
    int frame;
    int kind;  // memory kind for REQMEM*, else -1
  };
  std::vector<Call> calls;
  bool supply[EBVIDEOMEMREQ_NOOF] = {};
  std::vector<void*> supplied, returned;
  const TestMovie* movie = nullptr;
  // Pictures read back in POSTRENDER: the source frame each matches best and how well.
  std::vector<int> matched;
  double worstMean = 0;
  int initResult = 1;
  int quitAtPass = -1;   // TESTQUIT returns 0 at this pass
  int stopAtPass = -1;   // TESTQUIT calls bStopVideo at this pass
  OSTime openingTakes = 0;  // virtual time the request for the read buffers moves the clock by
  TBVideoData_Init init{};
  TBVideoData_Shutdown shutdown{};
};

int RecordCallback(EBVideoReasonCode reason, int frame, void* data, void* context) {
  Recorder* r = (Recorder*)context;
  int kind = -1;
  if (reason == EBVIDEOREASONCODE_REQMEMENTRY || reason == EBVIDEOREASONCODE_REQMEMEXIT) {
    TBVideoData_RequestMemory* m = (TBVideoData_RequestMemory*)data;
    kind = m->memReqType;
    // Asked after the movie is opened and before it is prepared: time the opening may have taken.
    if (reason == EBVIDEOREASONCODE_REQMEMENTRY && kind == EBVIDEOMEMREQ_GCTHPREADBUF) PLClockAdvance(r->openingTakes);
    if (reason == EBVIDEOREASONCODE_REQMEMENTRY && r->supply[kind]) {
      m->data = bkHeapAllocEx(m->sizeReqd, "Test", 0, 0x2001, "Test", 32);
      r->supplied.push_back(m->data);
    }
    if (reason == EBVIDEOREASONCODE_REQMEMEXIT) {
      r->returned.push_back(m->data);
      bkHeapFree(m->data);
    }
  }
  r->calls.push_back({reason, frame, kind});
  switch (reason) {
    case EBVIDEOREASONCODE_INIT:
      r->init = *(TBVideoData_Init*)data;
      return r->initResult;
    case EBVIDEOREASONCODE_SHUTDOWN:
      r->shutdown = *(TBVideoData_Shutdown*)data;
      break;
    case EBVIDEOREASONCODE_POSTRENDER:
      if (r->movie) {
        const int x = (bDisplayInfo.rmode.fbWidth - kW) / 2, y = (bDisplayInfo.rmode.efbHeight - kH) / 2;
        double mean = 0;
        const int best = BestMatch(ReadEfb(x, y, kW, kH), *r->movie, &mean);
        if (mean < 40) {  // a pass that drew nothing leaves the cleared screen
          r->matched.push_back(best);
          r->worstMean = std::max(r->worstMean, mean);
        }
      }
      break;
    case EBVIDEOREASONCODE_TESTQUIT:
      if (frame == r->stopAtPass) bStopVideo();
      return frame == r->quitAtPass ? 0 : 1;
    default:
      break;
  }
  return 1;
}

class Playback : public PlayerTest {
 protected:
  int Play(const std::string& name, unsigned int flags, Recorder* r = nullptr, unsigned int volume = 255) {
    return bdVideoPlayStream(name.c_str(), flags, r ? RecordCallback : nullptr, r, volume, 0);
  }
  // Nothing of the movie is left behind: memory, callbacks, the quit map.
  void ExpectCleanEnd(size_t freeBefore) {
    EXPECT_EQ(bVideoInfo, nullptr);
    EXPECT_EQ(bExclusiveMap, nullptr);
    EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_STOP);
    EXPECT_EQ(bkHeapFreeSpace(), (int)freeBefore);
    EXPECT_EQ(AIRegisterDMACallback(mixerCallback_), mixerCallback_) << "the mixer's callback is back";
  }
  // Every frame reached the screen, in order, within the JPEG tolerance, from the first to the last.
  static void ExpectEveryFrameShown(const Recorder& r, int frames) {
    EXPECT_LE(r.worstMean, kMeanTolerance);
    std::vector<int> distinct;
    for (int n : r.matched)
      if (distinct.empty() || distinct.back() != n) distinct.push_back(n);
    std::vector<int> everyFrame((size_t)frames);
    std::iota(everyFrame.begin(), everyFrame.end(), 0);
    EXPECT_EQ(distinct, everyFrame);
  }
  // The captured output: silence, then the movie's decoded sound whole and unchanged at volume 255.
  static void ExpectWholeSound(const TestMovie& movie) {
    const std::vector<s16> reference = DecodedSound(movie.file);
    std::vector<s16> out((size_t)PLAudioCapturedPairs() * 2);
    PLAudioCopyCapture(out.data(), 0, PLAudioCapturedPairs());
    auto at = std::search(out.begin(), out.end(), reference.begin(), reference.end());
    ASSERT_NE(at, out.end());
    for (auto it = out.begin(); it != at; ++it) ASSERT_EQ(*it, 0);
  }
};

const unsigned int kGameFlags = 0x0048;  // THP and 0x0008, as the game plays its logo movies

TEST_F(Playback, PlaysAMovieFromCallToReturnWithItsPicturesAndSound) {
  TestMovie movie = MakeMovie(12, 25.0f, true);
  PutFile("logo.thp", movie.file);
  Recorder r;
  r.movie = &movie;
  r.supply[EBVIDEOMEMREQ_GCTHPAUDIODMA] = true;
  r.supply[EBVIDEOMEMREQ_GCTHPREADBUF] = true;
  r.supply[EBVIDEOMEMREQ_GCTHPTEXTUREBUFB] = true;
  const size_t freeBefore = (size_t)bkHeapFreeSpace();
  PLAudioStartCapture();
  EXPECT_EQ(Play("\\logo.thp", kGameFlags | BVIDEOFLAG_VERBOSE, &r), EBVIDEOPLAYSTREAM_FINISHED);
  ExpectCleanEnd(freeBefore);
  EXPECT_NE(Log().find("bdVideoPlayStream:   Dimensions : 64 x 48\n"), std::string::npos);

  // The callbacks in order.
  std::vector<int> memKinds;
  size_t i = 0;
  for (; i < r.calls.size() && r.calls[i].reason == EBVIDEOREASONCODE_REQMEMENTRY; ++i)
    memKinds.push_back(r.calls[i].kind);
  EXPECT_EQ(memKinds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_LT(i, r.calls.size());
  EXPECT_EQ(r.calls[i].reason, EBVIDEOREASONCODE_INIT);
  EXPECT_EQ(r.init.xDim, 64);
  EXPECT_EQ(r.init.yDim, 48);
  EXPECT_EQ(r.init.noofFrames, -1);
  int passes = 0;
  for (++i; i + 1 < r.calls.size() && r.calls[i].reason == EBVIDEOREASONCODE_POSTRENDER &&
            r.calls[i + 1].reason == EBVIDEOREASONCODE_TESTQUIT;
       i += 2, ++passes) {
    EXPECT_EQ(r.calls[i].frame, passes);
    EXPECT_EQ(r.calls[i + 1].frame, passes + 1);
  }
  // The last pass ends on the movie's end, before its TESTQUIT.
  ASSERT_LT(i, r.calls.size());
  if (r.calls[i].reason == EBVIDEOREASONCODE_POSTRENDER) ++i, ++passes;
  std::vector<int> exits;
  for (; i < r.calls.size() && r.calls[i].reason == EBVIDEOREASONCODE_REQMEMEXIT; ++i) exits.push_back(r.calls[i].kind);
  EXPECT_EQ(exits, (std::vector<int>{1, 3, 0}));  // read, texture B, then the audio DMA block last
  ASSERT_EQ(i + 1, r.calls.size());
  EXPECT_EQ(r.calls[i].reason, EBVIDEOREASONCODE_SHUTDOWN);
  EXPECT_EQ(r.calls[i].frame, passes);
  EXPECT_EQ(r.shutdown.xDim, 64);
  std::sort(r.supplied.begin(), r.supplied.end());
  std::sort(r.returned.begin(), r.returned.end());
  EXPECT_EQ(r.supplied, r.returned);

  ExpectEveryFrameShown(r, 12);

  // The sound: the movie's decoded sound whole and unchanged at volume 255, after the silence of the
  // audio DMA block; and that sound is the source within the ADPCM tolerance.
  ExpectWholeSound(movie);
  const std::vector<s16> reference = DecodedSound(movie.file);
  double signal = 0, noise = 0;
  for (size_t k = 0; k < reference.size() && k < movie.sound.samples.size(); ++k) {
    signal += (double)movie.sound.samples[k] * movie.sound.samples[k];
    const double d = (double)reference[k] - movie.sound.samples[k];
    noise += d * d;
  }
  EXPECT_GT(10 * log10(signal / std::max(noise, 1.0)), 30.0);
}

// Headless, play starts on a retrace: however long opening the movie took on the virtual clock (a
// slow disc, retraces passed meanwhile), the movie plays from its first frame to its last with all
// of its sound, as it does when the opening takes no time.
TEST_F(Playback, PlaysTheSameHoweverLongTheOpeningTook) {
  TestMovie movie = MakeMovie(12, 25.0f, true);
  PutFile("slow.thp", movie.file);
  const OSTime retrace = OS_TIMER_CLOCK / 50;
  for (OSTime took : {retrace / 2, retrace * 3 / 2, retrace * 21 / 4}) {
    SCOPED_TRACE(took);
    Recorder r;
    r.movie = &movie;
    r.openingTakes = took;
    PLAudioStartCapture();
    EXPECT_EQ(Play("slow.thp", kGameFlags, &r), EBVIDEOPLAYSTREAM_FINISHED);
    ExpectEveryFrameShown(r, 12);
    ExpectWholeSound(movie);
  }
}

// What the headless opening relies on: a foreground read that waits behind a slow command of the
// drive (as on a loaded host, where the drive's thread waits for a CPU) yields once and moves the
// virtual clock by one yield, instead of moving it for as long as it spins.
std::atomic<int> gSlowCommandsDone{0};
void SlowCommandDone(s32, DVDFileInfo*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ++gSlowCommandsDone;
}

TEST_F(Playback, ADiscWaitMovesTheVirtualClockByOneYieldHoweverSlowTheDrive) {
  PutFile("w.bin", std::vector<uint8_t>(64, 7));
  DVDFileInfo slow;
  ASSERT_TRUE(DVDOpen("w.bin", &slow));
  _TBFileHandleType* fp = nullptr;
  ASSERT_EQ(bkOpenFileReadOnly("w.bin", &fp), 1);
  alignas(32) static u8 slowBuffer[32], buffer[64];
  gSlowCommandsDone = 0;
  ASSERT_TRUE(DVDReadAsyncPrio(&slow, slowBuffer, 32, 0, SlowCommandDone, 2));
  const OSTime before = PLClockPeek();
  EXPECT_EQ(bkReadFromFile(fp, buffer, 64), 64);
  const OSTime took = PLClockPeek() - before;
  EXPECT_EQ(gSlowCommandsDone.load(), 1);
  EXPECT_EQ(buffer[63], 7);
  EXPECT_LT(took, 2 * (OSTime)OS_TIMER_CLOCK / 10000);  // one yield is 0.1 ms
  bkCloseFile(fp);
  DVDClose(&slow);
}

TEST_F(Playback, VolumeScalesTheSound) {
  TestMovie movie = MakeMovie(4, 25.0f, true);
  PutFile("v.thp", movie.file);
  struct Case {
    unsigned int volume;
    int gain;
  } cases[] = {{0, 0}, {128, VolumeTable[64]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    PLAudioStartCapture();
    EXPECT_EQ(Play("v.thp", kGameFlags, nullptr, c.volume), EBVIDEOPLAYSTREAM_FINISHED);
    std::vector<s16> scaled = DecodedSound(movie.file);
    for (s16& s : scaled) s = (s16)((c.gain * s) >> 15);
    std::vector<s16> out((size_t)PLAudioCapturedPairs() * 2);
    PLAudioCopyCapture(out.data(), 0, PLAudioCapturedPairs());
    if (c.gain == 0) {
      for (s16 s : out) ASSERT_EQ(s, 0);
    } else {
      EXPECT_NE(std::search(out.begin(), out.end(), scaled.begin(), scaled.end()), out.end());
    }
  }
}

TEST_F(Playback, QuitButtonsSkipTheMovieUnlessHeldAtTheStartOrNotRead) {
  TestMovie movie = MakeMovie(30, 25.0f, false);
  PutFile("q.thp", movie.file);
  struct Case {
    const char* script;
    unsigned int flags;
    int result;
  } cases[] = {
      {"0- A\n", kGameFlags, EBVIDEOPLAYSTREAM_FINISHED},                      // held from the start
      {"0-2 A\n0-5 pad=1 device=standard\n6- pad=1 device=standard Z\n", kGameFlags, EBVIDEOPLAYSTREAM_USERQUIT},
      {"5- START\n", kGameFlags, EBVIDEOPLAYSTREAM_USERQUIT},
      {"5- R\n", kGameFlags | BVIDEOFLAG_NONEXCLUSIVEQUIT, EBVIDEOPLAYSTREAM_USERQUIT},
      {"5- B\n", 0x8048, EBVIDEOPLAYSTREAM_FINISHED},                          // first logo: no input read
      {"5- B\n", kGameFlags | BVIDEOFLAG_NOQUITBUTTONS, EBVIDEOPLAYSTREAM_FINISHED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(PLPadSetScript(c.script, "test"), 1);
    Recorder r;
    EXPECT_EQ(Play("q.thp", c.flags, &r), c.result);
    if (c.result == EBVIDEOPLAYSTREAM_USERQUIT) {
      EXPECT_LT(r.calls.size(), 60u);
    }
    EXPECT_EQ(bExclusiveMap, nullptr);
    EXPECT_EQ(bVideoInfo, nullptr);
  }
}

TEST_F(Playback, CallbackEndings) {
  TestMovie movie = MakeMovie(30, 25.0f, false);
  PutFile("c.thp", movie.file);
  {
    Recorder r;
    r.quitAtPass = 5;
    EXPECT_EQ(Play("c.thp", kGameFlags | BVIDEOFLAG_NOQUITBUTTONS, &r), EBVIDEOPLAYSTREAM_CALLBACKQUIT);
    EXPECT_EQ(r.calls.back().reason, EBVIDEOREASONCODE_SHUTDOWN);
    EXPECT_EQ(r.calls.back().frame, 5);
  }
  {
    Recorder r;
    r.stopAtPass = 3;  // as the reset handling asks: the movie ends within one pass
    EXPECT_EQ(Play("c.thp", kGameFlags, &r), EBVIDEOPLAYSTREAM_USERQUIT);
    EXPECT_EQ(r.calls.back().frame, 4);
    EXPECT_EQ(bStopVideoFlag, 0);
  }
  {
    Recorder r;
    r.initResult = 0;
    const size_t freeBefore = (size_t)bkHeapFreeSpace();
    EXPECT_EQ(Play("c.thp", kGameFlags, &r), EBVIDEOPLAYSTREAM_INITFAILED);
    ExpectCleanEnd(freeBefore);
    for (const Recorder::Call& call : r.calls) EXPECT_NE(call.reason, EBVIDEOREASONCODE_POSTRENDER);
    EXPECT_EQ(r.calls.back().reason, EBVIDEOREASONCODE_SHUTDOWN);
  }
  {
    // Without BVIDEOFLAG_THP nothing is opened or drawn.
    Recorder r;
    EXPECT_EQ(Play("c.thp", 0x0008, &r), EBVIDEOPLAYSTREAM_FINISHED);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].reason, EBVIDEOREASONCODE_INIT);
    EXPECT_EQ(r.init.xDim, 0);
    EXPECT_EQ(r.init.noofFrames, 0);
    EXPECT_EQ(r.calls[1].reason, EBVIDEOREASONCODE_SHUTDOWN);
  }
}

// A disc error that the kernel waits out pauses the movie and resumes it.
int gDiskErrorEvents;
void ClearDiskError(const char*, const char*, void*, void*) {
  ++gDiskErrorEvents;
  EXPECT_TRUE(bVideoInfo && (bVideoInfo->flags & BVIDEOFLAG_PAUSED));
  EXPECT_EQ(THPPlayerGetState(), THP_PLAYER_PAUSE);
  if (gDiskErrorEvents == 3) PLDVDSetDriveState(DVD_STATE_END);
}
int OpenCoverAtPass(EBVideoReasonCode reason, int frame, void*, void*) {
  if (reason == EBVIDEOREASONCODE_TESTQUIT && frame == 4) PLDVDSetDriveState(DVD_STATE_COVER_OPEN);
  return 1;
}

TEST_F(Playback, ADiscErrorPausesAndResumesTheMovie) {
  TestMovie movie = MakeMovie(10, 25.0f, true);
  PutFile("d.thp", movie.file);
  gDiskErrorEvents = 0;
  _TBEventClient* client = bkTrapEventCallback("_DiskError", ClearDiskError, nullptr);
  EXPECT_EQ(bdVideoPlayStream("d.thp", kGameFlags, OpenCoverAtPass, nullptr, 255, 0), EBVIDEOPLAYSTREAM_FINISHED);
  EXPECT_EQ(gDiskErrorEvents, 3);
  // With subtitles on, the movie ends after the disc error, with the result so far; meanwhile the
  // subtitles were given the time of every pass.
  gDiskErrorEvents = 0;
  bSubtitlesEnabled = 1;
  bSubtitlesTimeElapsed = 0;
  int passes = 0;
  struct Count {
    static int Cb(EBVideoReasonCode reason, int frame, void* data, void* context) {
      if (reason == EBVIDEOREASONCODE_POSTRENDER) ++*(int*)context;
      return OpenCoverAtPass(reason, frame, data, context);
    }
  };
  EXPECT_EQ(bdVideoPlayStream("d.thp", kGameFlags, Count::Cb, &passes, 255, 0), EBVIDEOPLAYSTREAM_FINISHED);
  bSubtitlesEnabled = 0;
  EXPECT_EQ(gDiskErrorEvents, 3);
  EXPECT_EQ(passes, 5);
  EXPECT_GT(bSubtitlesTimeElapsed, 0.0f);
  ASSERT_NE(client, nullptr);
  bkDeleteEventClient(client);
}

TEST_F(Playback, NamesWithBackslashesAndTooLongNames) {
  TestMovie movie = MakeMovie(3, 25.0f, false);
  PutFile("n.thp", movie.file);
  EXPECT_EQ(Play("\\n.thp", kGameFlags), EBVIDEOPLAYSTREAM_FINISHED);
  EXPECT_EQ(Play("/n.thp", kGameFlags), EBVIDEOPLAYSTREAM_FINISHED);
  EXPECT_EQ(Play("missing.thp", kGameFlags), EBVIDEOPLAYSTREAM_ERROR);
  EXPECT_NE(Log().find("bdVideoPlayStream: Unable to load missing.thp [as missing.thp]\n"), std::string::npos);
  const std::string longName = "\\" + std::string(300, 'a') + ".thp";
  EXPECT_EQ(Play(longName, kGameFlags), EBVIDEOPLAYSTREAM_ERROR);
  EXPECT_EQ(bVideoInfo, nullptr);
}

// --- malformed movies ---------------------------------------------------------------------------------------

using movietest::Be32;
using movietest::SetBe32;

struct Malformed {
  const char* name;
  void (*spoil)(std::vector<uint8_t>* file, const movietest::Movie& m);
  const char* logged;  // a text the log must hold
};

const Malformed kMalformed[] = {
    {"version 1.0", [](std::vector<uint8_t>* f, const movietest::Movie&) { SetBe32(f->data() + 4, 0x10000); },
     "its version is not 1.1"},
    {"zero frames", [](std::vector<uint8_t>* f, const movietest::Movie&) { SetBe32(f->data() + 20, 0); },
     "it has no frames"},
    {"17 components",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) { SetBe32(f->data() + m.compInfo, 17); },
     "its component count is not 1 to 16"},
    {"unknown component",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) { (*f)[m.compInfo + 5] = 7; },
     "a component of an unknown type"},
    {"first frame larger than the buffer",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) { SetBe32(f->data() + 24, m.bufSize + 64); },
     "its first frame does not fit the read buffer"},
    {"huge read buffer", [](std::vector<uint8_t>* f, const movietest::Movie&) { SetBe32(f->data() + 8, 0x7FFFFFFF); },
     "its read-buffer size is out of range"},
    {"picture size not a multiple of 16",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) { SetBe32(f->data() + m.compInfo + 20, 65); },
     "its picture size"},
    {"no frame rate", [](std::vector<uint8_t>* f, const movietest::Movie&) { SetBe32(f->data() + 16, 0); },
     "its frame rate is out of range"},
    {"a later frame larger than the buffer",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) {
       SetBe32(f->data() + m.frames[2].offset, m.bufSize + 4096);
     },
     "claims a size of"},
    {"cut short in the middle of a frame",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) { f->resize(m.frames[4].offset + 40); },
     "failed"},
    {"a picture that does not decode",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) {
       memset(f->data() + m.frames[3].compOffsets[0], 0x55, 64);
     },
     "does not decode"},
    {"a sound track that does not decode",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) {
       SetBe32(f->data() + m.frames[3].compOffsets[1], 0xFFFFFF);
     },
     "does not decode"},
    {"component sizes past the frame",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) {
       SetBe32(f->data() + m.frames[2].offset + 8, m.frames[2].size);
     },
     "does not decode"},
    {"the first picture does not decode",
     [](std::vector<uint8_t>* f, const movietest::Movie& m) {
       memset(f->data() + m.frames[0].compOffsets[0], 0x55, 64);
     },
     "Preload failed"},
};

TEST_F(Playback, MalformedMoviesEndWithAnError) {
  TestMovie movie = MakeMovie(8, 25.0f, true);
  movietest::Movie layout;
  ASSERT_TRUE(movietest::ReadMovie(movie.file, &layout));
  for (const Malformed& c : kMalformed) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = movie.file;
    c.spoil(&file, layout);
    PutFile("bad.thp", file);
    const size_t logBefore = Log().size();
    const size_t freeBefore = (size_t)bkHeapFreeSpace();
    Recorder r;
    EXPECT_EQ(Play("bad.thp", kGameFlags, &r), EBVIDEOPLAYSTREAM_ERROR);
    EXPECT_NE(Log().find(c.logged, logBefore), std::string::npos) << Log().substr(logBefore);
    EXPECT_EQ(bVideoInfo, nullptr);
    EXPECT_EQ(bkHeapFreeSpace(), (int)freeBefore);
    EXPECT_EQ(r.supplied, r.returned);
  }
}

TEST_F(Playback, ADiscReadErrorMidMovieIsReported) {
  TestMovie movie = MakeMovie(20, 25.0f, false);
  PutFile("e.thp", movie.file);
  struct Fail {
    static int AtPass(EBVideoReasonCode reason, int frame, void*, void*) {
      if (reason == EBVIDEOREASONCODE_TESTQUIT && frame == 3) PLDVDFailNextReads(1);
      return 1;
    }
  };
  EXPECT_EQ(bdVideoPlayStream("e.thp", kGameFlags, Fail::AtPass, nullptr, 255, 0), EBVIDEOPLAYSTREAM_ERROR);
  EXPECT_EQ(bVideoInfo, nullptr);
}

}  // namespace

namespace {

using namespace playertest;

int CountPasses(EBVideoReasonCode reason, int, void*, void* context) {
  if (reason == EBVIDEOREASONCODE_POSTRENDER) ++*(int*)context;
  return 1;
}

// The sample disc's logo movie, compiled from its source, plays to its end as the game plays it.
TEST_F(PlayerTest, TheSampleDiscLogoMoviePlays) {
  std::vector<uint8_t> thp;
  std::string error;
  ASSERT_TRUE(qftools::CompileMovieSource(std::string(QF_SOURCE_DIR) + "/Data/movies/logo.thp.txt", &thp, &error))
      << error;
  movietest::Movie layout;
  ASSERT_TRUE(movietest::ReadMovie(thp, &layout));
  EXPECT_EQ(layout.numFrames, 75u);
  EXPECT_EQ(layout.numComponents, 2u);
  PutFile("logo.thp", thp);
  int passes = 0;
  EXPECT_EQ(bdVideoPlayStream("\\logo.thp", 0x8048, CountPasses, &passes, 255, 0), EBVIDEOPLAYSTREAM_FINISHED);
  // About one pass a frame: a pass that draws waits a retrace and flips on the next.
  EXPECT_GT(passes, 50);
}

}  // namespace
