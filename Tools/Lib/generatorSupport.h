// What the build's code generators (qexpgen, ecgen) share: failing with a message that names the row,
// name CRCs as the engine computes them, hexadecimal constants, and writing a file only when its text
// changes (so the build does not recompile what includes it). Header only: the generators are built
// before the tools' library, which needs their output.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace gensupport {

/// The generator's name, put in front of every message.
inline const char*& ProgramName() {
  static const char* name = "generator";
  return name;
}

[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
  fprintf(stderr, "%s: %s: %s\n", ProgramName(), where.c_str(), what.c_str());
  exit(1);
}

/// The engine's name CRC of s (bkStringCRC), of s lower-cased (bkStringLwrCRC) when lower is set.
inline uint32_t NameCrc(const std::string& s, bool lower) {
  uint32_t crc = 0;
  for (unsigned char c : s) {
    if (lower && c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
    crc ^= (uint32_t)c << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

/// v as an unsigned C++ constant, "0x0000ABCDu".
inline std::string Hex8(uint32_t v) {
  char s[16];
  snprintf(s, sizeof s, "0x%08Xu", v);
  return s;
}

/// Writes text to path unless the file already holds exactly that text.
inline void WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == text) return;
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) Fail(path, "cannot be written");
}

}  // namespace gensupport
