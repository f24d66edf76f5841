// Audio streams: the slots, pre-loading, pre-seek, notifications, markers, the setters, stopping
// under disc trouble, failed reads, two sub-streams, and malformed records refused.
#include <math.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bSound/sound.h"
#include "stream_support.h"

namespace {

using streamtest::Count;
using streamtest::Notes;
using streamtest::Record;
using streamtest::StreamTest;

// A 64 KB block holds 8192 ADPCM frames of 8 bytes, with 14 samples in each frame: 114688 samples,
// or 3.584 s at 32 kHz.
const size_t kStereoBlock = 0x10000 / 8 * 14;  // samples per channel in a stereo block

// Gives the mixer's number for the voice of one channel of a sub-stream. It reads through the
// stream's sound buffer, so the stream must hold one when this is called.
u32 VoiceIndex(_TBAudioStream* s, int sub = 0, int c = 0) { return s->soundBuffer[sub]->sample[c]->index; }

TEST_F(StreamTest, AThirdStartFailsAndLeavesBothRunningStreamsAlone) {
  ASSERT_TRUE(Disc("three", {Stream("a", Desc(20000)), Stream("b", Desc(20000)), Stream("c", Desc(20000))}));
  _TBAudioStream *a = Find("a"), *b = Find("b"), *c = Find("c");
  ASSERT_TRUE(a && b && c) << Log();
  // Both streams loop, so neither can end and give up its slot while the third is tried.
  ASSERT_EQ(bsPlayAudioStream(a, 1, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_EQ(bsPlayAudioStream(b, 1, 255, 0, 0, Record, nullptr, 0), 1);
  // Two slots exist and both are taken. The refusal must leave c idle with no background channel,
  // and must not report FINISHED for a stream that did not start.
  EXPECT_EQ(bsPlayAudioStream(c, 1, 255, 0, 0, Record, nullptr, 0), 0);
  EXPECT_EQ(c->status, EBSOUNDSTREAMSTATUS_IDLE);
  EXPECT_EQ(c->backgroundChannel, EBBKGCHANNEL_INVALID);
  ASSERT_TRUE(RunUntil([&] { return a->status == EBSOUNDSTREAMSTATUS_PLAYING && b->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  EXPECT_EQ(bActiveAudioStream[0], a);
  EXPECT_EQ(bActiveAudioStream[1], b);
  EXPECT_EQ(bNoofActiveAudioStreams, 2);
  EXPECT_EQ(a->backgroundChannel, EBBKGCHANNEL_AUDIO1);
  EXPECT_EQ(b->backgroundChannel, EBBKGCHANNEL_AUDIO2);
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 0);
}

TEST_F(StreamTest, AOneBlockLoopingStreamFillsBothRingHalvesBeforeItPlays) {
  qftools::PackageStream s = Stream("one", Desc(20000));
  ASSERT_TRUE(Disc("one", {s}));
  _TBAudioStream* st = Find("one");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 1, 255, 0, 0, Record, nullptr, 0), 1);  // 0x1: looping
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  const _TARAMBlock* ring = st->soundBuffer[0]->aram[0];
  const u8* a = PLARHostAddress((u32)ring->offset, ring->size);
  ASSERT_TRUE(a);
  // The 20000 samples round up to 1429 frames of 14, which take 1429 * 8 = 11432 bytes. Data after
  // that in the block is not compared.
  const size_t bytes = 20006 / 14 * 8;
  EXPECT_EQ(memcmp(a, s.image.audio.data(), bytes), 0);
  // After block 0 a one-block loop comes straight back to block 0, so the second half of the ring
  // must hold the same audio as the first.
  EXPECT_EQ(memcmp(a + ring->size / 2, s.image.audio.data(), bytes), 0);
}

TEST_F(StreamTest, PreSeekReportsFinishedSeekingAndStaysPausedUntilFlag16IsCleared) {
  ASSERT_TRUE(Disc("seek", {Stream("s", Desc(3 * kStereoBlock, 2))}));
  _TBAudioStream* st = Find("s");
  ASSERT_TRUE(st);
  // The value 0x20 asks for a pre-seek: the stream loads its audio, reports it once and waits. The
  // 30 extra frames below show that it neither starts by itself nor reports again.
  ASSERT_EQ(bsPlayAudioStream(st, 0x20, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_PRESEEK_FINISHED) > 0; }));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(st->status, EBSOUNDSTREAMSTATUS_PAUSED);
  EXPECT_EQ(Count(BAUDIOSTREAM_PRESEEK_FINISHED), 1);
  PLAXVoiceState v;
  ASSERT_TRUE(PLAXGetVoiceState(VoiceIndex(st), &v));
  EXPECT_EQ(v.state, AX_PB_STATE_STOP);
  // Bit 16 is what holds the stream, though the play call passed 0x20 alone. Clearing it changes
  // the status at once, but the voice needs a mixed frame before samplesPlayed can rise.
  EXPECT_EQ(bsClearAudioStreamFlags(st, 16), 1);
  EXPECT_EQ(st->status, EBSOUNDSTREAMSTATUS_PLAYING);
  Frame();
  ASSERT_TRUE(PLAXGetVoiceState(VoiceIndex(st), &v));
  EXPECT_EQ(v.state, AX_PB_STATE_RUN);
  EXPECT_GT(v.samplesPlayed, 0u);
}

TEST_F(StreamTest, LoopedComesTwoRefillsAfterTheWrapAndFinishedOnceAtTheClearedHalf) {
  // The second block holds just 1000 samples, so both streams cover the case of a short last
  // block.
  qftools::StreamDesc d = Desc(kStereoBlock + 1000, 2);  // two blocks
  ASSERT_TRUE(Disc("loops", {Stream("l", d), Stream("f", Desc(kStereoBlock + 1000, 2))}));
  _TBAudioStream *l = Find("l"), *f = Find("f");
  ASSERT_TRUE(l && f);
  ASSERT_EQ(bsPlayAudioStream(l, 1, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_EQ(bsPlayAudioStream(f, 0, 255, 0, 0, Record, nullptr, 0), 1);
  // LOOPED: when block 0 plays again, after two ring halves of sound (about 7.2 s at 32 kHz).
  const u64 startMixed = PLAXSamplesMixed();
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_LOOPED, l) > 0; }));
  // Time is measured in mixed samples and not by the host's clock, so the speed of the machine has
  // no effect.
  const double seconds = (double)(PLAXSamplesMixed() - startMixed) / 32000.0;
  // The expected time is two whole ring halves, 229376 samples or 7.168 s, and not the 115688
  // samples the stream contains.
  EXPECT_NEAR(seconds, 2.0 * kStereoBlock / 32000.0, 0.2);
  // The non-looping one ends once, when the voice reaches the cleared half after its data.
  ASSERT_TRUE(RunUntil([&] { return f->status == EBSOUNDSTREAMSTATUS_IDLE; }));
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED, f), 1);
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED, l), 0);
  // Another hundred frames show that an idle stream does not report its end a second time.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED, f), 1);
}

TEST_F(StreamTest, MarkersAreReportedOnceWhenTheCursorPassesThem) {
  qftools::StreamDesc d = Desc(32000, 1);
  d.longMarkers = true;
  // Marker times are in milliseconds. The 30 frames below reach about 600 ms, past both 50 and
  // 400.
  d.markers = {{0.0f, "atzero"}, {50.0f, "early"}, {400.0f, "late"}};
  ASSERT_TRUE(Disc("marks", {Stream("m", d)}));
  _TBAudioStream* st = Find("m");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  for (int i = 0; i < 30; ++i) Frame();  // 0.6 s of the 1 s stream
  std::vector<u32> seen;
  for (const auto& n : Notes())
    if (n.reason == BAUDIOSTREAM_MARKER) seen.push_back(n.markerCrc);
  // The marker at 0 lies at the first update's previous cursor: not reported.
  EXPECT_EQ(seen, (std::vector<u32>{bkStringCRC("early", 0), bkStringCRC("late", 0)}));
}

TEST_F(StreamTest, TheFrequencyIsClampedAndZeroMeansTheRecordedRate) {
  ASSERT_TRUE(Disc("freq", {Stream("f", Desc(40000))}));
  _TBAudioStream* st = Find("f");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 1, 255, 0, 0, Record, nullptr, 0), 1);
  PLAXVoiceState v;
  // Rates are held between 8000 and 48000 Hz and the call still succeeds when it clamps: 96000
  // becomes 48000, and 1000 below becomes 8000.
  EXPECT_EQ(bsSetAudioStreamFrequency(st, 96000), 1);
  EXPECT_EQ(st->frequency, 48000);
  ASSERT_TRUE(PLAXGetVoiceState(VoiceIndex(st), &v));
  // The voice's ratio is the stream's rate over the mixer's 32 kHz, so 48000 gives 1.5.
  EXPECT_FLOAT_EQ(v.ratio, 48000.0f / 32000.0f);
  bsSetAudioStreamFrequency(st, 1000);
  EXPECT_EQ(st->frequency, 8000);
  // Zero is not clamped up to 8000; it selects the rate the stream was recorded at, which brings
  // the ratio back to 1.
  bsSetAudioStreamFrequency(st, 0);
  EXPECT_EQ(st->frequency, 32000);
  ASSERT_TRUE(PLAXGetVoiceState(VoiceIndex(st), &v));
  EXPECT_FLOAT_EQ(v.ratio, 1.0f);
}

TEST_F(StreamTest, ACallersHeapBlockShortOfTheStagingSizeIsRefused) {
  ASSERT_TRUE(Disc("data", {Stream("d", Desc(40000))}));
  _TBAudioStream* st = Find("d");
  ASSERT_TRUE(st);
  // Heap blocks are whole 32-byte units: the largest one short of the staging size.
  void* small = bkHeapAlloc(0x40000 - 32, "Test", 0, 0x200A);
  // The block must really be short: had the heap rounded it up to 0x40000 bytes, the refusal below
  // would test nothing.
  ASSERT_LT(bkHeapBlockSize(small), 0x40000u);
  void* enough = bkHeapAlloc(0x40000, "Test", 0, 0x200A);
  EXPECT_EQ(bsSetAudioStreamData(nullptr, enough), 0);
  EXPECT_EQ(bsSetAudioStreamData(st, small), 0);
  // A refused buffer must not leave the stream marked as using caller's data.
  EXPECT_FALSE(st->flags & BSTREAMFLAG_CALLERDATA);
  EXPECT_EQ(bsSetAudioStreamData(st, enough), 1);
  EXPECT_TRUE(st->flags & BSTREAMFLAG_CALLERDATA);
  // It plays from the caller's buffer and leaves it to the caller at the stop.
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  EXPECT_EQ(st->data.get(), (u8*)enough);
  bsStopAudioStream(st);
  EXPECT_EQ(st->data.get(), (u8*)enough);
  // Passing null takes the caller's buffer back from the stream and clears the flag.
  EXPECT_EQ(bsSetAudioStreamData(st, nullptr), 1);
  EXPECT_FALSE(st->flags & BSTREAMFLAG_CALLERDATA);
  // A stream freed while it holds the caller's buffer lets go of it and leaves it allocated.
  EXPECT_EQ(bsSetAudioStreamData(st, enough), 1);
  bsFreeAudioStreamData(st);
  EXPECT_FALSE(st->flags & BSTREAMFLAG_CALLERDATA);
  EXPECT_EQ(bkIsHeapBlock(enough), 1) << "still the caller's block";
  // The stream did not take ownership of either block, so the test frees both.
  bkHeapFree(small);
  bkHeapFree(enough);
}

TEST_F(StreamTest, StopLogsItsThreeLinesAndReportsFinished) {
  ASSERT_TRUE(Disc("stop", {Stream("s", Desc(3 * kStereoBlock, 2))}));
  _TBAudioStream* st = Find("s");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  // The voice number is read while the stream still plays, so the voice can be looked up after the
  // stop.
  const u32 voice = VoiceIndex(st);
  bsStopAudioStream(st);
  // No frame runs between the stop and these checks: the idle status, the freed slot and the
  // FINISHED report are in place when the call returns.
  EXPECT_EQ(st->status, EBSOUNDSTREAMSTATUS_IDLE);
  EXPECT_EQ(st->backgroundChannel, EBBKGCHANNEL_INVALID);
  EXPECT_EQ(bNoofActiveAudioStreams, 0);
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 1);
  PLAXVoiceState v;
  ASSERT_TRUE(PLAXGetVoiceState(voice, &v));
  EXPECT_EQ(v.priority, 0u);  // freed
  const std::string log = Log();
  const size_t a = log.find("Closing background load file handle\n");
  const size_t b = log.find("NULLing background load file handle\n");
  const size_t c = log.find("Closed background load file handle\n");
  ASSERT_NE(a, std::string::npos);
  // The three lines must come in this order. npos is the largest size_t, so b < c rules it out for
  // b, and c needs its own test.
  EXPECT_TRUE(a < b && b < c && c != std::string::npos);
}

TEST_F(StreamTest, StopWaitsForItsReadsWhileTheDriveIsInError) {
  ASSERT_TRUE(Disc("wait", {Stream("s", Desc(3 * kStereoBlock, 2))}));
  _TBAudioStream* st = Find("s");
  ASSERT_TRUE(st);
  // With the cover open the reads issued by the start cannot complete, so the stream still has
  // loads pending when it is stopped.
  PLDVDSetDriveState(DVD_STATE_COVER_OPEN);
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  EXPECT_GT(st->loadsPending, 0);
  std::atomic<bool> released{false};
  // The stop blocks the calling thread, so a second thread has to bring the drive back, here after
  // 300 ms.
  std::thread clear([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    released = true;
    PLDVDSetDriveState(DVD_STATE_END);
  });
  bsStopAudioStream(st);
  // The flag is set before the drive recovers. If it is still false here, the stop returned
  // without waiting for its reads.
  EXPECT_TRUE(released.load());
  // The thread refers to a local variable, so it has to be joined before the test ends.
  clear.join();
  EXPECT_EQ(st->loadsPending, 0);
  EXPECT_EQ(st->status, EBSOUNDSTREAMSTATUS_IDLE);
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 1);
}

TEST_F(StreamTest, AFailedReadPausesTheStreamAndThenEndsIt) {
  ASSERT_TRUE(Disc("fail", {Stream("s", Desc(3 * kStereoBlock, 2))}));
  _TBAudioStream* st = Find("s");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  PLDVDFailNextReads(8);
  // The first wait also accepts idle, since the stream may pass through the failed state and end
  // between two checks.
  ASSERT_TRUE(RunUntil([&] { return (st->flags & BSTREAMFLAG_READFAILED) || st->status == EBSOUNDSTREAMSTATUS_IDLE; }));
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_IDLE; }));
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 1);
  EXPECT_NE(Log().find("a disc read failed"), std::string::npos);
}

TEST_F(StreamTest, TwoSubStreamsEachPlayTheirOwnTailOfTheShortLastBlock) {
  const size_t perBlock = 0x10000 / 8 * 14;  // two sub-streams: 64 KB blocks, mono
  // Each sub-stream is mono and runs 9000 samples into a second block. That short last block holds
  // a tail for both, and each must be read from its own place.
  qftools::StreamDesc d = Desc(perBlock + 9000, 1, 2);
  // The second sub-stream gets a different signal, half the original plus a sine, so reading the
  // wrong tail or swapping the two would show up.
  for (size_t i = 0; i < d.sound[1].size(); ++i) d.sound[1][i] = (int16_t)(d.sound[1][i] / 2 + 3000 * sin(i * 0.01));
  qftools::PackageStream s = Stream("two", d);
  ASSERT_EQ(s.image.noofBlocks, 2);
  ASSERT_TRUE(Disc("two", {s}));
  _TBAudioStream* st = Find("two");
  ASSERT_TRUE(st);
  keep_ = true;
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  // One sub-stream is panned hard left and the other hard right. They then arrive in separate
  // channels of the capture and can be compared one at a time.
  bsSetAudioStreamVolume(st, 255, -255, 0);
  bsSetAudioStreamVolume(st, 255, 255, 1);
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_FINISHED) > 0; }));
  size_t start = 0;
  while (start < captured_.size() && !captured_[start]) ++start;
  // The capture is interleaved stereo, so the index is halved to get a frame and then moved back
  // by 4, but not below 0. A first non-zero value at index 101 gives frame 50 and a start of 46.
  start = start / 2 > 4 ? start / 2 - 4 : 0;
  for (int sub = 0; sub < 2; ++sub) {
    const std::vector<int16_t>& src = s.image.decoded[sub][0];
    int bestWorst = 1 << 30;
    // The first audible value marks the start only roughly, as a source may open with zeros.
    // Twelve alignments from -4 to 7 are tried, and the one with the smallest worst error counts.
    for (int lag = -4; lag < 8; ++lag) {
      int worst = 0;
      for (size_t i = 0; i < src.size(); ++i) {
        const long j = (long)(start + i) + lag;
        // Samples that this alignment places outside the capture are skipped, which keeps the
        // index in bounds.
        if (j < 0 || (size_t)j * 2 + 1 >= captured_.size()) continue;
        worst = std::max(worst, abs(captured_[(size_t)j * 2 + sub] - src[i]));
      }
      bestWorst = std::min(bestWorst, worst);
    }
    // The sub-stream's index picks the left or right value, and a difference of 1 is allowed for
    // rounding in the mixer.
    EXPECT_LE(bestWorst, 1) << "sub-stream " << sub;
  }
}

// --- malformed records ----------------------------------------------------------------------------

struct Malformed {
  const char* what;
  // Byte offset of the field from the start of the stream record.
  size_t at;
  uint32_t value;
};

TEST_F(StreamTest, MalformedRecordsAreRefusedWithALogLine) {
  // One 32-bit field is broken per case, and the rest of the record stays valid, so a refusal can
  // be put down to that field. As a signed number, 0xFFFFFF38 is -200.
  const Malformed cases[] = {
      {"no sub-streams", qftools::astr::kNoofStreams, 0},
      {"five sub-streams", qftools::astr::kNoofStreams, 5},
      {"no blocks", qftools::astr::kNoofBlocks, 0},
      {"a rate of 0", qftools::astr::kFrequency, 0},
      {"a negative rate", qftools::astr::kFrequency, 0xFFFFFF38u},
      {"markers past the file", qftools::astr::kMarkersEx, 0x10000},
      {"too many markers", qftools::astr::kNoofMarkersEx, 0x40000000},
      {"a header past the file", qftools::astr::kAdpcmHeader, 0x7FFFFFF0},
      {"a header inside the record", qftools::astr::kAdpcmHeader, 16},
      {"short markers past the file", qftools::astr::kNoofMarkers, 1000},
      {"audio past the package", qftools::astr::kPakOffset, 0x100000},
      {"packets for more blocks", qftools::astr::kNoofPackets, 0x7FFFFFFF},
  };
  qftools::StreamDesc d = Desc(2000);
  // A marker is included so that the record has marker data for the marker cases to break.
  d.markers = {{10.0f, "m"}};
  for (const Malformed& m : cases) {
    // The package is built anew for each case, so one case's damage does not carry over to the
    // next.
    qftools::PackageStream s = Stream("bad", d);
    // The writer's pakOffset is set by the package; the broken field is applied after it.
    std::string why;
    std::vector<uint8_t> good = qftools::BuildStreamPackage("badpak", {s}, false, {}, {}, &why);
    ASSERT_FALSE(good.empty());
    // A copy is opened in memory just to learn where the record lies; the bytes in good stay as
    // written and are patched afterwards.
    _TBPackageIndex* probe = bFixupPackage("probe.gcp", 1, discfix::HeapCopy(good), (int)good.size());
    ASSERT_TRUE(probe);
    const _TBFileIndex* e = nullptr;
    for (int i = 0; i < probe->noofFiles; ++i)
      if (probe->index[i].crc == bkStringCRC("bad", 0)) e = &probe->index[i];
    ASSERT_TRUE(e);
    // Index offsets count in units of pauSize. With a unit of 2048, for example, offset 3 would be
    // byte 6144. The entry belongs to the probe, so it is read before the probe is closed.
    const size_t recordAt = (size_t)e->offset * probe->pauSize;
    bkClosePackage(probe);
    discfix::Set32(good, recordAt + m.at, m.value);
    // The temporary file object closes at the end of the statement, so the data is written out
    // before the package is opened.
    std::ofstream(disc_ + "/badpak.gcp", std::ios::binary).write((const char*)good.data(), (long)good.size());
    _TBPackageIndex* p = bkOpenPackage("badpak");
    ASSERT_TRUE(p) << m.what;
    bLoadPackageResources(p, 1u << EBRESTYPE_AUDIOSTREAM, BRESOURCE_KEEPGROUP, 0);
    EXPECT_EQ(Find("bad"), nullptr) << m.what;
    bkClosePackage(p);
    EXPECT_NE(Log().find("Audio stream 0x"), std::string::npos) << m.what;
  }
}

TEST_F(StreamTest, ThePlayersOwnFlagsInARecordAreNotTakenFromTheFile) {
  // A record whose stored flags carry the player's run-time bits ("stopping", "looped", "read
  // failed"): it loads without them, and playing and stopping it gives back every block it took.
  qftools::PackageStream s = Stream("bits", Desc(2000));
  std::string why;
  std::vector<uint8_t> bytes = qftools::BuildStreamPackage("bitpak", {s}, false, {}, {}, &why);
  ASSERT_FALSE(bytes.empty()) << why;
  _TBPackageIndex* probe = bFixupPackage("probe.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  ASSERT_TRUE(probe);
  // Zero stands for "not found" and is checked after the search.
  size_t recordAt = 0;
  for (int i = 0; i < probe->noofFiles; ++i)
    if (probe->index[i].crc == bkStringCRC("bits", 0)) recordAt = (size_t)probe->index[i].offset * probe->pauSize;
  bkClosePackage(probe);
  ASSERT_NE(recordAt, 0u);
  // The whole flags word is replaced, so the three run-time bits are the only ones set in the
  // file.
  discfix::Set32(bytes, recordAt + qftools::astr::kFlags,
                 BSTREAMFLAG_STOPPING | BSTREAMFLAG_LOOPED | BSTREAMFLAG_READFAILED);
  std::ofstream(disc_ + "/bitpak.gcp", std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
  _TBPackageIndex* p = bkOpenPackage("bitpak");
  ASSERT_TRUE(p);
  discPackages_.push_back(p);
  bLoadPackageResources(p, 1u << EBRESTYPE_AUDIOSTREAM, BRESOURCE_KEEPGROUP, 0);
  _TBAudioStream* st = Find("bits");
  ASSERT_TRUE(st) << Log();
  EXPECT_EQ(st->flags & (BSTREAMFLAG_STOPPING | BSTREAMFLAG_LOOPED | BSTREAMFLAG_READFAILED), 0u);
  // Measured after loading and before playing, so the later comparison covers what playing takes
  // and stopping gives back. A single frame is run, which stops the stream early in its life.
  const int freeBefore = bkHeapFreeSpace();
  ASSERT_EQ(bsPlayAudioStream(st, 0, 255, 0, 0, Record, nullptr, 0), 1);
  Frame();
  bsStopAudioStream(st);
  EXPECT_EQ(st->status, EBSOUNDSTREAMSTATUS_IDLE);
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
}

TEST_F(StreamTest, AnArrayIsWalkedWithinItsFileAndRefusedWithoutATerminator) {
  qftools::PackageStream a = Stream("a", Desc(2000)), b = Stream("b", Desc(3000, 2));
  ASSERT_TRUE(Disc("arr", {a, b}, true));
  _TBAudioStream *sa = Find("a"), *sb = Find("b");
  ASSERT_TRUE(sa && sb) << Log();
  EXPECT_TRUE(sa->originalFlags & BSTREAMFLAG_ARRAY);
  // Two channels on the second stream show that the walk stepped from the first record to the
  // right place for the next one.
  EXPECT_EQ(sb->noofChannels, 2);
  ASSERT_EQ(bsPlayAudioStream(sb, 0, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return Count(BAUDIOSTREAM_FINISHED) > 0; }));

  // The same array with its terminator cut off.
  std::string why;
  std::vector<uint8_t> bytes = qftools::BuildStreamPackage("cut", {a, b}, true, {}, {}, &why);
  _TBPackageIndex* probe = bFixupPackage("probe.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  ASSERT_TRUE(probe);
  size_t entryAt = 0;
  // This time the index entry is patched and not the record. Entries are 32 bytes long, so entry 2
  // starts 64 bytes into the index.
  for (int i = 0; i < probe->noofFiles; ++i)
    if (probe->index[i].crc == bkStringCRC("__audiostreamarray__", 0))
      entryAt = (size_t)probe->indexOffset * probe->pauSize + (size_t)i * 32;
  bkClosePackage(probe);
  ASSERT_NE(entryAt, 0u);
  // Only the size in the index shrinks; the terminator's bytes are still in the package. A walk
  // that ignored the file's size would find them and succeed, so the refusal shows that the size
  // is the limit.
  discfix::Set32(bytes, entryAt + 8, discfix::Get32(bytes, entryAt + 8) - 272);  // size without the terminator
  std::ofstream(disc_ + "/cut.gcp", std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
  // The log's length is noted first, so the search below starts after earlier lines.
  const size_t before = Log().size();
  _TBPackageIndex* p = bkOpenPackage("cut");
  ASSERT_TRUE(p);
  // The array loader is called directly because its return value, 0 for refused, is what is
  // checked.
  EXPECT_EQ(bLoadAudioStreamArray(p), 0);
  bkClosePackage(p);
  EXPECT_NE(Log().find("no terminator", before), std::string::npos);
}

}  // namespace

namespace {

// The library's shutdown ends a playing stream: it reports FINISHED, leaves auxiliary RAM clean and
// no voice taken.
TEST_F(StreamTest, ShutdownEndsAPlayingStreamAndLeavesNoVoice) {
  ASSERT_TRUE(Disc("down", {Stream("s", Desc(3 * kStereoBlock, 2))}));
  _TBAudioStream* st = Find("s");
  ASSERT_TRUE(st);
  ASSERT_EQ(bsPlayAudioStream(st, 1, 255, 0, 0, Record, nullptr, 0), 1);
  ASSERT_TRUE(RunUntil([&] { return st->status == EBSOUNDSTREAMSTATUS_PLAYING; }));
  // Both channels' voice numbers are taken now, while the stream is playing, for the check after
  // shutdown.
  std::vector<u32> voices = {VoiceIndex(st, 0, 0), VoiceIndex(st, 0, 1)};
  // The packages are closed while the stream still plays, and the list is cleared so that they are
  // not closed twice.
  for (_TBPackageIndex* p : discPackages_) bkClosePackage(p);
  discPackages_.clear();
  bShutdownSound();
  EXPECT_EQ(Count(BAUDIOSTREAM_FINISHED), 1);
  EXPECT_EQ(bNoofActiveAudioStreams, 0);
  for (u32 v : voices) {
    PLAXVoiceState state;
    // After shutdown a voice may no longer be readable, which is accepted; one that can be read
    // must have priority 0, meaning free.
    if (PLAXGetVoiceState(v, &state)) {
      EXPECT_EQ(state.priority, 0u);
    }
  }
  for (int c = 0; c < BNOOFSOUNDCHANNELS; ++c) EXPECT_EQ(bSoundChannel[c].hal.soundBuffer, nullptr);
  EXPECT_NE(Log().find("ARAM Heap is clean"), std::string::npos) << Log();
  // Starting the library again shows that ending it with a stream in play left nothing to block a
  // new start.
  ASSERT_EQ(bInitSound(), 1);
}

}  // namespace
