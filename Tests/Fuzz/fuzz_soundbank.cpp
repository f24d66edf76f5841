// "SBNK" sound banks beside a sample they name, made twice from an in-memory package: every patch
// registered played (parts with envelopes, sequences of tracks and segments) for a few updates with
// the mixer run after each, some played again over themselves, and stopped.
#define QF_FUZZ_KERNEL
#include "bKernel/crc.h"
#include "bSound/aram.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "fuzzSupport.h"
#include "host/plsound.h"
#include "sampleWriter.h"
#include "soundBankWriter.h"

namespace {

using namespace qftools;

std::vector<uint8_t> Tone() {
  SampleDesc d;
  for (int i = 0; i < 320; ++i) d.samples.push_back((int16_t)(i * 97 % 20000));
  return BuildSample(d);
}

SoundPartDesc Part(float ms) {
  SoundPartDesc p;
  p.sample = "tone";
  p.baseDurationMS = ms;
  p.baseFrequency = 32000;
  return p;
}

SoundEnvelopeDesc Envelope() {
  SoundEnvelopeDesc e;
  e.present = true;
  e.flags = 0x1000 | 0x800 | 1;
  e.lfoFrequency = 4, e.lfoAmplitude = 0.2f;
  e.nodes = {{0, 0}, {0.5f, 1}, {1, 0.2f}};
  return e;
}

SoundBankDesc Bank() {
  SoundBankDesc b;
  SoundPatchDesc plain;
  plain.name = "plain";
  plain.parts = {Part(10)};
  SoundPatchDesc shaped;
  shaped.name = "shaped";
  SoundPartDesc part = Part(20);
  part.volume = Envelope();
  part.pitch = Envelope();
  shaped.parts = {part, Part(5)};
  SoundPatchDesc seq;
  seq.name = "seq";
  seq.sequence = true;
  SoundTrackDesc track;
  SoundSegmentDesc seg;
  SoundPatchRefDesc ref;
  ref.patches = {"plain", "shaped"};
  ref.numRandomDummies = 1;
  seg.refs = {ref};
  seg.minDelay = 1, seg.maxDelay = 3;
  track.segments = {seg, seg};
  seq.tracks = {track};
  b.patches = {plain, shaped, seq};
  return b;
}

/// An exclusive patch (polyMode 2) that a sequence plays twice: the plays share the sequence's id, and
/// the second must stop the first alone.
SoundBankDesc ExclusiveTwice() {
  SoundBankDesc b;
  SoundPatchDesc beep;
  beep.name = "beep";
  beep.polyMode = 2;
  beep.parts = {Part(60)};
  SoundPatchDesc twice;
  twice.name = "twice";
  twice.sequence = true;
  SoundTrackDesc track;
  SoundSegmentDesc seg;
  SoundPatchRefDesc first, second;
  first.patches = second.patches = {"beep"};
  second.delay = 20;
  seg.refs = {first, second};
  track.segments = {seg};
  twice.tracks = {track};
  b.patches = {beep, twice};
  return b;
}

const std::vector<uint8_t>& ToneImage() {
  static const std::vector<uint8_t> tone = Tone();
  return tone;
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("bank", BuildSoundBank(Bank()));
  SoundBankDesc one;
  SoundPatchDesc p;
  p.name = "one";
  p.parts = {Part(1)};
  one.patches = {p};
  seeds.Add("one_patch", BuildSoundBank(one));
  seeds.Add("fault_exclusive_twice_in_a_sequence", BuildSoundBank(ExclusiveTwice()));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> pkg = BuildPackage(
      "fuzz", {{"tone", ToneImage(), {Tag("SAMP")}}, {"res", std::vector<uint8_t>(data, data + size), {Tag("SBNK")}}});
  _TBPackageIndex* pak = qffuzz::InMemoryPackage(pkg.data(), pkg.size());
  if (!pak) return;
  for (int round = 0; round < 2; ++round) {
    bLoadPackageResources(pak, (1u << EBRESTYPE_SAMPLE) | (1u << EBRESTYPE_SOUNDBANK), 0, 0);
    for (int i = 0; i < 4; ++i) bUpdateARAM();
    std::vector<_TBSoundPatch*> patches;
    for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, nullptr); r && patches.size() < 64;
         r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, r))
      patches.push_back((_TBSoundPatch*)r);
    // Every patch and sequence played, the second round half of them again part way, with the engine
    // and the mixer run frame by frame.
    for (_TBSoundPatch* patch : patches) bsPlaySoundPatch(patch, 255, 0, 0, 0, nullptr, nullptr);
    for (u32 ms = 0; ms < 200; ms += 16) {
      if (round && ms == 96)
        for (size_t i = 0; i < patches.size(); i += 2) bsPlaySoundPatch(patches[i], 128, 0, 0, 0, nullptr, nullptr);
      bUpdateSoundPatches(ms);
      PLAXAdvance(PLAXFramePairs(), nullptr);
    }
    bsStopAllSoundPatches();
    bUpdateSoundPatches(200);
    PLAXAdvance(PLAXFramePairs(), nullptr);
    bDeletePackageResources(pak->id, 0xFFFFFFFFu);
  }
  bkClosePackage(pak);
}
