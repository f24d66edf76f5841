// The audio-stream tests' set-up: the sound tests' kernel, with a disc folder of its own to hold
// the stream packages the stream writer builds, a frame step that runs the loader, the sound update
// and the mixer (keeping the output), and a record of each stream's notifications.
#pragma once
#include <sched.h>

#include <fstream>
#include <string>
#include <vector>

#include "bKernel/bkgload.h"
#include "bSound/audioStream.h"
#include "host/plhost.h"
#include "sdk/dvd.h"
#include "sound_support.h"
#include "streamWriter.h"

namespace streamtest {

struct Note {
  _TBAudioStream* stream;
  EBSoundStreamCallbackReason reason;
  u32 markerCrc;
};

inline std::vector<Note>& Notes() {
  static std::vector<Note> notes;
  return notes;
}

inline void Record(_TBAudioStream* s, EBSoundStreamCallbackReason reason, void* data, void*) {
  Notes().push_back({s, reason, reason == BAUDIOSTREAM_MARKER && data ? ((_TBAudioStreamMarker*)data)->crc : 0});
}

inline int Count(EBSoundStreamCallbackReason reason, _TBAudioStream* s = nullptr) {
  int n = 0;
  for (const Note& note : Notes())
    if (note.reason == reason && (!s || note.stream == s)) ++n;
  return n;
}

/// n samples of a tone per channel (left and right at different pitches), interleaved.
inline std::vector<int16_t> Tone(size_t n, int channels, int rate = 32000) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      v.push_back((int16_t)(8000 * sin(2 * 3.14159265358979 * (c ? 660.0 : 440.0) * (double)i / rate) +
                            1500 * sin(2 * 3.14159265358979 * 97.0 * (double)i / rate)));
  return v;
}

class StreamTest : public soundtest::SoundTest {
 protected:
  unsigned int ARAMSize() const override { return 4u << 20; }

  void SetUp() override {
    soundtest::SoundTest::SetUp();
    disc_ = qftest::MakeTempDir("streamdisc");
    PLHostSetDiscDir(disc_.c_str());
    Notes().clear();
    PLDVDFailNextReads(0);
  }

  void TearDown() override {
    bStopAllAudioStreams();
    for (_TBPackageIndex* p : discPackages_) bkClosePackage(p);
    discPackages_.clear();
    PLDVDSetDriveState(DVD_STATE_END);
    PLDVDFailNextReads(0);
    soundtest::SoundTest::TearDown();
  }

  /// Writes the package to the disc and opens it with its streams loaded (NULL when it will not open).
  _TBPackageIndex* Disc(const std::string& name, const std::vector<qftools::PackageStream>& streams,
                        bool asArray = false) {
    std::string why;
    std::vector<uint8_t> bytes = qftools::BuildStreamPackage(name, streams, asArray, {}, {}, &why);
    EXPECT_FALSE(bytes.empty()) << why;
    std::ofstream(disc_ + "/" + name + ".gcp", std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
    _TBPackageIndex* p = bkOpenPackage(name.c_str());
    if (!p) return nullptr;
    discPackages_.push_back(p);
    bLoadPackageResources(p, 1u << EBRESTYPE_AUDIOSTREAM, BRESOURCE_KEEPGROUP, 0);
    return p;
  }

  static qftools::PackageStream Stream(const std::string& name, const qftools::StreamDesc& d) {
    qftools::PackageStream s{name, {}};
    std::string why;
    EXPECT_TRUE(qftools::BuildStream(d, &s.image, &why)) << why;
    return s;
  }

  static qftools::StreamDesc Desc(size_t samples, int channels = 1, int subStreams = 1) {
    qftools::StreamDesc d;
    d.channels = channels;
    d.subStreams = subStreams;
    for (int s = 0; s < subStreams; ++s) d.sound.push_back(Tone(samples, channels));
    return d;
  }

  static _TBAudioStream* Find(const std::string& name) {
    return (_TBAudioStream*)bFindResource(bkStringCRC(name.c_str(), 0), EBRESTYPE_AUDIOSTREAM);
  }

  static bool AnyLoadRunning() {
    for (const _TBkgSchedulerChannel& ch : bkgChannel)
      if ((ch.state & 1) && !(ch.flags & BKGCHANNEL_ENDED)) return true;
    return false;
  }

  /// One frame: the loader (waiting for the worker), the sound update and pairs of mixed output.
  void Frame(u32 pairs = 0) {
    if (!pairs) pairs = PLAXFramePairs() * 4;
    bUpdateBkgLoad();
    for (int i = 0; i < 2000000 && !bkgLoadWake && AnyLoadRunning(); ++i) sched_yield();
    PLDVDWaitIdle();
    bUpdateBkgLoad();
    bkUpdate(0x40);
    std::vector<s16> out(pairs * 2);
    PLAXAdvance(pairs, out.data());
    if (keep_) captured_.insert(captured_.end(), out.begin(), out.end());
    PLClockAdvance((OSTime)((double)pairs * 40500000.0 / bSoundInfo.DSPRate));
  }

  /// Frames until cond holds (at most max); whether it held.
  template <typename Cond>
  bool RunUntil(Cond cond, int max = 4000) {
    for (int i = 0; i < max; ++i) {
      if (cond()) return true;
      Frame();
    }
    return cond();
  }

  std::string disc_;
  std::vector<_TBPackageIndex*> discPackages_;
  bool keep_ = false;
  std::vector<s16> captured_;
};

}  // namespace streamtest
