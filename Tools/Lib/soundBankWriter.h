// The sound-bank writer: "SBNK" images of a header, the patch records, then all parts, envelopes,
// envelope nodes, tracks, segments and patch references, every offset from the start of the bank.
// Patches are written so that each sequence comes after the patches of the bank it references.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace qftools {

struct PackageFile;

struct SoundEnvelopeDesc {
  bool present = false;
  float lfoFrequency = 0, lfoAmplitude = 0, lfoDelay = 0;
  uint16_t flags = 0;  // waveform in the low byte; 0x800 LFO on, 0x1000 envelope on, ...
  std::vector<std::pair<float, float>> nodes;  // (normalised time, value)
};

struct SoundPartDesc {
  std::string sample;  // its name (the CRC is written)
  int16_t masterVolume = 255, masterPitch = 0, masterPan = 0;
  uint16_t flags = 0;
  uint8_t varyVolume = 0, varyPitch = 0, varyPan = 0, varyVolumeFlags = 0, varyPitchFlags = 0, varyPanFlags = 0;
  int16_t pitchRange = 0;
  float baseDurationMS = 0;
  uint32_t baseFrequency = 0;
  SoundEnvelopeDesc volume, pitch, pan;
};

struct SoundPatchRefDesc {
  float delay = 0;
  int16_t numRandomDummies = 0;
  std::vector<std::string> patches;
};

struct SoundSegmentDesc {
  float startTime = 0, minDelay = 0, maxDelay = 0;
  std::vector<SoundPatchRefDesc> refs;
};

struct SoundTrackDesc {
  float startTime = 0;
  int16_t masterVolume = 255;
  std::vector<SoundSegmentDesc> segments;
};

struct SoundPatchDesc {
  std::string name;
  uint16_t groupId = 0;
  bool sequence = false;
  uint32_t flags = 0;
  uint16_t polyMode = 0, priority = 0;
  std::vector<SoundPartDesc> parts;
  std::vector<SoundTrackDesc> tracks;
};

struct SoundBankDesc {
  uint16_t groupId = 0;
  std::vector<SoundPatchDesc> patches;
};

/// The bank image; empty with *error for patches whose references go round in a circle.
std::vector<uint8_t> BuildSoundBank(const SoundBankDesc& desc, std::string* error = nullptr);

/// Byte offsets of the header's fields and record sizes, for tests that build malformed banks.
namespace sbnk {
constexpr size_t kTotalSize = 32, kNumPatches = 36, kNumParts = 40, kNumEnvelopes = 44, kPatchList = 48,
                 kPartList = 52, kEnvelopeList = 56, kNodeList = 60, kHeader = 64, kPatch = 52, kPart = 40,
                 kEnvelope = 20, kTrack = 16, kSegment = 20;
// Inside a patch record.
constexpr size_t kPatchParts = 36, kPatchNumParts = 40;
// Inside a part record.
constexpr size_t kPartEnvelopeVolume = 4, kPartEnvelopePitch = 8;
}  // namespace sbnk

/// Reads a bank source (see Data/README.md). False with *why.
bool ParseSoundBankSource(const std::string& text, SoundBankDesc* desc, std::string* why);
/// Compiles every "NAME.sbnk.txt" of a package folder's files into the "SBNK" NAME tagged "SBNK".
bool CompileSoundBankSources(std::vector<PackageFile>* files, std::string* error);

}  // namespace qftools
