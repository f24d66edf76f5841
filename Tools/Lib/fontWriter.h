// The font writer: builds "FONT" images (the 48-byte head, the glyph table of an 8-bit font (229
// entries for the codes 27 to 255 and 16 bytes of padding) or of a 16-bit font (a count and entries
// sorted by code), then an embedded "TEXR" image whose own offsets count from its start), and fonts
// made from GNU Unifont's bitmaps packed into a texture page.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "textureWriter.h"
#include "toolImage.h"

namespace qftools {

struct PackageFile;

enum FontType : int32_t {
  kFont8Bit = 0,        // EBFONTTYPE_ASCII
  kFont16Bit = 1,       // EBFONTTYPE_UNICODE
  kFontCompressed = 2,  // EBFONTTYPE_COMPRESSED: the 16-bit table
};

struct FontGlyph {
  uint32_t code = 0;  // 8-bit fonts: 27 to 255; 16-bit fonts: 0 to 0xFFFF
  int16_t xPos = 0, yPos = 0;
  int16_t width = 0, height = 0;
};

struct FontDesc {
  int32_t fontType = kFont8Bit;
  float lineHeight = 16.0f;
  std::vector<FontGlyph> glyphs;  // 8-bit: codes without an entry get width 0; 16-bit: sorted here
  std::vector<uint8_t> texture;   // a "TEXR" image; empty = none (offset 0)
  int32_t halfNoofGlyphCols = 0, halfNoofGlyphRows = 0;
  uint16_t groupId = 0;
  uint32_t packageId = 0;
  uint32_t crc = 0;
};

/// The "FONT" image, or an empty vector with *error set (a code outside the table, a code twice, a
/// size that does not fit the table's fields).
std::vector<uint8_t> BuildFont(const FontDesc& desc, std::string* error = nullptr);

struct UnifontFontOptions {
  int32_t fontType = kFont8Bit;
  /// 16-bit fonts: the characters to hold (27, the missing glyph, and 32 are always added); 8-bit
  /// fonts hold the codes 27 to 255 as Latin-1.
  std::vector<uint32_t> codes;
  int scale = 1;                // each Unifont pixel becomes scale x scale texels
  int32_t textureFormat = kTexI4;
  std::string hexPath;          // empty: this machine's unifont.hex
  std::string extraHexPath;     // searched first when given (unifont_jp.hex for Japanese text)
};

/// A font of Unifont's glyphs: white glyphs on transparent texels, one texel of space around each,
/// lineHeight 16 x scale; the missing glyph (code 27) is Unifont's replacement character.
bool BuildUnifontFont(const UnifontFontOptions& options, FontDesc* out, std::string* error = nullptr);

/// Reads the text source of a font (see Data/README.md) into options; false with *error naming the
/// line.
bool ParseFontSource(const std::string& text, UnifontFontOptions* out, std::string* error);
/// Compiles every "NAME.font.txt" of a package folder's files into the "FONT" NAME tagged "FONT".
bool CompileFontSources(std::vector<PackageFile>* files, std::string* error);

/// Byte offsets inside a "FONT" image, for tests that build malformed fonts.
namespace font {
constexpr size_t kFontType = 32, kLineHeight = 36, kReserved = 40, kTexture = 44, kGlyphs = 48;
constexpr size_t kAsciiEntries = 229, kAsciiEntryBytes = 8, kAsciiSize = 1896;
constexpr size_t kNumGlyphs = 48, kHalfCols = 52, kHalfRows = 56, kUnicodeGlyphs = 64, kUnicodeEntryBytes = 8;
}  // namespace font

}  // namespace qftools
