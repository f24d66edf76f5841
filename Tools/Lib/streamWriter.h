// The stream writer: "ASTR" records and their audio, alone or as a package's "__audiostreamarray__".
// A record is 272 bytes, then its markers (8 bytes each, or 64 with long markers) and one 96-byte
// ADPCM header per sub-stream channel. The audio is the console's 4-bit ADPCM, each channel coded
// as one sound (its histories carried across blocks), laid out in blocks of S sub-streams x C
// channels: b = 0x20000 bytes per sub-stream (0x10000 with more than one), channel c's b / C bytes
// at c x b / C; the short last block holds each sub-stream's tail (its remaining packets' bytes
// rounded up to 2048) one after another, channel c's part at c x tail / C inside the tail.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"

namespace qftools {

struct StreamMarker {
  float timeMs = 0;
  std::string name;  // its CRC is the marker's; long markers also keep the name
};

struct StreamDesc {
  int rate = 32000;
  int channels = 1;    // 1 or 2
  int subStreams = 1;  // 1 to 4
  /// Per sub-stream, the channels' samples interleaved; shorter sub-streams are padded with silence.
  std::vector<std::vector<int16_t>> sound;
  bool loop = false;  // the record's loop flag
  bool longMarkers = false;
  std::vector<StreamMarker> markers;
  int32_t groupId = 0;
};

/// A written stream: its record (pakOffset still 0) and its audio, and the sound the audio decodes to
/// ([sub-stream][channel], padded to whole frames).
struct StreamImage {
  std::vector<uint8_t> record;
  std::vector<uint8_t> audio;
  std::vector<std::vector<std::vector<int16_t>>> decoded;
  int noofBlocks = 0;
};

/// Byte offsets inside a record, for tests that build malformed streams.
namespace astr {
constexpr size_t kNoofSamples = 32, kFrequency = 36, kFlags = 44, kPakOffset = 56, kNoofStreams = 112,
                 kNoofBlocks = 120, kType = 144, kNoofMarkers = 192, kMarkers = 196, kNoofPackets = 216,
                 kMarkersEx = 224, kNoofMarkersEx = 228, kAdpcmHeader = 240, kRecordSize = 272;
}  // namespace astr

/// The stream; false with *error for a description that cannot be written.
bool BuildStream(const StreamDesc& desc, StreamImage* out, std::string* error = nullptr);
/// Sets the record's pakOffset (in units of the package's pauSize).
void SetStreamPakOffset(std::vector<uint8_t>* record, uint32_t pakOffset);

struct PackageStream {
  std::string name;  // the record's file name (its CRC is the stream's)
  StreamImage image;
};

/// A package of the streams (each record tagged "ASTR", or all of them in "__audiostreamarray__"
/// ended by its terminator), each stream's audio as a file "NAME.audio", and the other files. The
/// records' pakOffsets point at their audio. Empty with *error on failure.
std::vector<uint8_t> BuildStreamPackage(const std::string& packageName, const std::vector<PackageStream>& streams,
                                        bool asArray, const std::vector<PackageFile>& others = {},
                                        const PackageOptions& options = {}, std::string* error = nullptr);

/// The sample disc's stream package: a looping stereo music stream "music" of about 20 s (a chord
/// sequence) and a mono speech stream "speech" with markers.
std::vector<uint8_t> BuildSampleStreamPackage(const std::string& packageName, std::string* error = nullptr);
/// The sample disc's music package: the same two streams and a second music track "chase" (a steady
/// 1 kHz tone over 440 Hz, 10 s, looping, stereo).
std::vector<uint8_t> BuildSampleMusicPackage(const std::string& packageName, std::string* error = nullptr);
/// The sample disc's front-end music group: the one track "mu_frontend.wav", a looping stereo
/// arpeggio of 8 s.
std::vector<uint8_t> BuildSampleFrontEndMusicPackage(const std::string& packageName, std::string* error = nullptr);

}  // namespace qftools
