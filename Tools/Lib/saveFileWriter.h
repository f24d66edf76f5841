// The memory-card save-file writer: builds the bytes of a save file as the system writes it (the
// comment block, banner and palette, icon frames and palette, the 96-byte header with its CRCs, the
// data, zeros to the end of the last sector), with knobs to build the damaged files tests need.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

struct SaveFileDesc {
  std::string gameName = "Quillfin";
  std::string comment = "Quillfin save";
  std::vector<uint8_t> banner;         // 96 x 32 indices; empty: a pattern
  std::vector<uint8_t> bannerPalette;  // 512 bytes; empty: a pattern
  std::vector<std::vector<uint8_t>> iconFrames;  // 32 x 32 indices each; empty: one patterned frame
  std::vector<uint8_t> iconPalette;    // 512 bytes; empty: a pattern
  std::u16string description;
  std::vector<uint8_t> data;
  int32_t version = 4;
  int sectorSize = 8192;
  // Faults: a header CRC off by one, a data CRC off by one.
  bool badHeaderCRC = false;
  bool badDataCRC = false;
};

/// The header's place: 4160 + 1024 x icon frames.
size_t SaveFileHeaderOffset(const SaveFileDesc& desc);
/// The whole file, rounded up to the sector size.
std::vector<uint8_t> BuildSaveFile(const SaveFileDesc& desc);

/// Offsets inside a save file.
namespace savefile {
constexpr size_t kGameName = 0, kComment = 32, kBanner = 64, kBannerPalette = 3136, kIcons = 3648;
constexpr size_t kHeaderVersion = 0, kHeaderDataSize = 4, kHeaderDataCRC = 8, kHeaderCRC = 12,
                 kHeaderDescription = 16, kHeaderBytes = 96;
}  // namespace savefile

}  // namespace qftools
