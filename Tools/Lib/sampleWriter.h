// The sample writer: "SAMP" images of 16-bit PCM, 8-bit PCM or the console's 4-bit ADPCM, from a
// WAV file or from samples made in code. The image is the 32-byte header (sample count, rate, bit
// depth, channels, default play flags, group, encoded) and, for ADPCM, the 96-byte ADPCM header
// (start, end and loop nibble addresses, the 8 coefficient pairs, the first frame's predictor and
// scale, the loop's predictor, scale and history), then the data. ADPCM frames hold 14 samples
// each after a predictor-and-scale byte; the coefficients are chosen from the sound.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

struct PackageFile;

enum SampleFormat { kSamplePcm16 = 0, kSamplePcm8 = 1, kSampleAdpcm = 2 };

struct SampleDesc {
  SampleFormat format = kSamplePcm16;
  int rate = 32000;
  int channels = 1;              // PCM may interleave channels; ADPCM is mono
  std::vector<int16_t> samples;  // interleaved
  uint32_t flags = 0;            // the sample's default play flags (0x10: loops)
  int32_t groupId = 0;
  bool loop = false;     // loops by default (play flag 0x10); ADPCM: the header's loop flag and point
  size_t loopStart = 0;  // the sample a loop goes back to
};

/// Byte offsets inside a sample image, for tests that build malformed samples.
namespace samp {
constexpr size_t kNoofSamples = 0, kFrequency = 4, kBitDepth = 8, kNoofChannels = 10, kFlags = 12, kGroupId = 16,
                 kEncoded = 20, kHeaderSize = 32;
// Inside the ADPCM header, which starts at 32.
constexpr size_t kAdpcmSa = 32 + 16, kAdpcmEa = 32 + 20, kAdpcmCa = 32 + 24, kAdpcmCoef = 32 + 28,
                 kAdpcmPs = 32 + 62, kAdpcmLps = 32 + 68, kAdpcmHeaderEnd = 128;
}  // namespace samp

/// Bytes of data the loader expects for n samples of ADPCM: (n + 2 (n / 14) + n mod 14) / 2.
size_t SampleAdpcmSize(size_t n);
/// The nibble address of ADPCM sample i from the start of the data.
uint32_t SampleAdpcmNibble(size_t i);
/// The image; empty with *error set for a description that cannot be written.
std::vector<uint8_t> BuildSample(const SampleDesc& desc, std::string* error = nullptr);
/// The 16-bit PCM sound of a WAV file's bytes into desc (rate, channels, samples). False with *error.
bool SampleFromWav(const std::vector<uint8_t>& wav, SampleDesc* desc, std::string* error);

/// A sine of the frequency for the milliseconds at the level (0 to 1 of full scale).
std::vector<int16_t> SampleTone(int rate, double hz, int ms, double level);

/// Reads a sample source (see Data/README.md); WAV files are found in folder. False with *why.
bool ParseSampleSource(const std::string& text, const std::string& folder, SampleDesc* desc, std::string* why);
/// Compiles every "NAME.samp.txt" of a package folder's files into the "SAMP" NAME tagged "SAMP".
bool CompileSampleSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error);

}  // namespace qftools
