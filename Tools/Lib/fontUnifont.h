// GNU Unifont's hex bitmaps (one line per character: "XXXX:" then 32 or 64 hex digits, a glyph of
// 8 or 16 x 16 pixels), read for the font writer and the boot-ROM font generator.
#pragma once
#include <stdint.h>

#include <map>
#include <string>

namespace qftools {

struct UnifontGlyph {
  int width = 0;             // 8 or 16
  uint8_t bits[32] = {};     // 16 rows of two bytes, the leftmost pixel in bit 7 of a row's first byte
  bool Pixel(int x, int y) const { return (bits[y * 2 + x / 8] & (0x80 >> (x % 8))) != 0; }
};
using UnifontMap = std::map<uint32_t, UnifontGlyph>;

/// Reads a hex file into *out (adding to what it holds); false when it cannot be opened.
bool ReadUnifontHex(const std::string& path, UnifontMap* out);
/// Where this machine keeps unifont.hex (or another file of the package): the first that exists of
/// /usr/share/unifont/NAME and /usr/share/fonts/unifont/NAME; empty when none does.
std::string UnifontPath(const std::string& name = "unifont.hex");

}  // namespace qftools
