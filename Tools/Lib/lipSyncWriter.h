// The lip-sync writer: "LIPS" records (the 32-byte resource header, the sample count, flags, peak
// and average levels, three pseudo-frequencies) with their data (a level byte per sixtieth of a
// second, then optionally a frequency byte per entry, each followed by 8 band levels), records
// computed from recorded speech, synthesised records (no data), and "__lipsyncarray__" files of
// records without data ended by a terminator record.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace qftools {

constexpr uint32_t kLipSyncFrequency = 0x4, kLipSyncBands = 0x8, kLipSyncSynthesised = 0x20;

struct LipSyncDesc {
  uint16_t groupId = 0;
  uint32_t crc = 0;  // the name CRC kept in the header (array records)
  uint32_t noofSamples = 0;  // for a synthesised record; otherwise levels.size()
  uint32_t flags = 0;
  uint8_t peakVolume = 0;
  uint8_t averageVolume = 0;
  std::vector<uint8_t> levels;
  std::vector<uint8_t> frequencies;               // with kLipSyncFrequency
  std::vector<std::array<uint8_t, 8>> bands;      // with kLipSyncBands too
};

/// The record of recorded speech (mono 16-bit samples at the rate) at 60 entries per second: each
/// entry's level is its RMS against full scale, its frequency byte the zero-crossing rate / 43, and
/// its bands the levels of 8 octave bands from 86 Hz up.
LipSyncDesc LipSyncFromSound(const std::vector<int16_t>& samples, int rate, bool withFrequency, bool withBands);
/// The same from a 16-bit PCM WAV file's bytes (stereo is mixed to mono). False with *error.
bool LipSyncFromWav(const std::vector<uint8_t>& wav, bool withFrequency, bool withBands, LipSyncDesc* desc,
                    std::string* error);
/// A synthesised record of the length and average level.
LipSyncDesc LipSyncSynthesised(uint32_t noofSamples, uint8_t averageVolume, uint8_t peakVolume = 0);
/// The record's image (with its data unless it is synthesised).
std::vector<uint8_t> BuildLipSync(const LipSyncDesc& desc);
/// The "__lipsyncarray__" file: each record without data, then the terminator.
std::vector<uint8_t> BuildLipSyncArray(const std::vector<LipSyncDesc>& records);

}  // namespace qftools
