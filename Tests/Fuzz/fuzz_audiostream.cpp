// Audio streams: the input is a whole stream package (records tagged "ASTR" or one
// "__audiostreamarray__", each stream's audio beside them), made twice from an in-memory package. The
// package is also put on the disc under its own name, so every stream registered is started, run for a
// few frames of the background loader and the mixer, and stopped.
#define QF_FUZZ_KERNEL
#define QF_FUZZ_BRIEF_RUNS 1500
#include <sched.h>

#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bSound/audioStream.h"
#include "fuzzSupport.h"
#include "host/plsound.h"
#include "bSound/wave.h"
#include "streamWriter.h"

namespace {

using namespace qftools;

PackageStream Stream(const char* name, int samples, int channels, int subStreams, bool loop, bool longMarkers) {
  StreamDesc d;
  d.channels = channels;
  d.subStreams = subStreams;
  d.loop = loop;
  d.longMarkers = longMarkers;
  d.sound.resize((size_t)subStreams);
  for (int s = 0; s < subStreams; ++s)
    for (int i = 0; i < samples * channels; ++i) d.sound[(size_t)s].push_back((int16_t)((i * 131 + s * 7) % 9000));
  d.markers = {{1.0f, "start"}, {20.0f, "later"}};
  PackageStream p;
  p.name = name;
  if (!BuildStream(d, &p.image)) qffuzz::Fail("the stream writer refused a seed");
  return p;
}

void Frames(int n) {
  for (int f = 0; f < n; ++f) {
    bUpdateBkgLoad();
    PLDVDWaitIdle();
    bUpdateBkgLoad();
    bkUpdate(0x40);
    std::vector<s16> out((size_t)PLAXFramePairs() * 2);
    PLAXAdvance(PLAXFramePairs(), out.data());
    PLClockAdvance((OSTime)((double)PLAXFramePairs() * 40500000.0 / bSoundInfo.DSPRate));
  }
}

void PlayEach() {
  int n = 0;
  for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_AUDIOSTREAM, nullptr); r && n < 4;
       r = bkWalkResourceList(EBRESTYPE_AUDIOSTREAM, r), ++n) {
    _TBAudioStream* s = (_TBAudioStream*)r;
    if (bsPlayAudioStream(s, 0, 200, 0, 0, nullptr, nullptr, 0)) Frames(3);
    bsStopAudioStream(s);
  }
  Frames(1);
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  const PackageStream mono = Stream("mono", 3000, 1, 1, false, false);
  const PackageStream stereo = Stream("stereo", 2000, 2, 1, true, true);
  const PackageStream subs = Stream("subs", 1500, 1, 2, false, false);
  seeds.Add("single", BuildStreamPackage("fuzz", {mono}, false));
  seeds.Add("single_stereo", BuildStreamPackage("fuzz", {stereo}, false));
  seeds.Add("array", BuildStreamPackage("fuzz", {mono, stereo, subs}, true));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  _TBPackageIndex* pak = qffuzz::InMemoryPackage(data, size);
  if (!pak) return;
  // The player reads a stream's audio from the package's file on the disc.
  qffuzz::PutOnDisc(std::string(pak->pakFilename) + ".gcp", data, size);
  for (int round = 0; round < 2; ++round) {
    bLoadPackageResources(pak, 1u << EBRESTYPE_AUDIOSTREAM, 0, 0);
    PlayEach();
    bDeletePackageResources(pak->id, 0xFFFFFFFFu);
  }
  bkClosePackage(pak);
}
