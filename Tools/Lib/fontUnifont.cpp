/*
 * Turns the lines of a Unifont hex file into fixed 32-byte bitmaps keyed by character code, and
 * finds such a file in the usual install folders.
 */
#include "fontUnifont.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace qftools {

bool ReadUnifontHex(const std::string& path, UnifontMap* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    // Lines without a code before the colon are skipped and do not fail the read.
    if (colon == std::string::npos || colon == 0) continue;
    const uint32_t code = (uint32_t)strtoul(line.substr(0, colon).c_str(), nullptr, 16);
    std::string hex = line.substr(colon + 1);
    while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    UnifontGlyph g;
    if (hex.size() == 32) {
      g.width = 8;
      // One byte per row goes to the even index, leaving the odd byte zero, because Pixel steps
      // two bytes per row: row 3 lands in bits[6].
      for (int row = 0; row < 16; ++row) g.bits[row * 2] = (uint8_t)strtoul(hex.substr(row * 2, 2).c_str(), nullptr, 16);
    } else if (hex.size() == 64) {
      g.width = 16;
      for (int i = 0; i < 32; ++i) g.bits[i] = (uint8_t)strtoul(hex.substr(i * 2, 2).c_str(), nullptr, 16);
    } else {
      continue;
    }
    (*out)[code] = g;
  }
  return true;
}

std::string UnifontPath(const std::string& name) {
  for (const char* dir : {"/usr/share/unifont/", "/usr/share/fonts/unifont/"}) {
    std::string p = std::string(dir) + name;
    if (access(p.c_str(), R_OK) == 0) return p;
  }
  return std::string();
}

}  // namespace qftools
