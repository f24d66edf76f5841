// The cell layout of the boot-ROM font stand-in, shared by the sheet generator and the font code:
// which cell holds which character of each encoding.
//
// ANSI: cells 0..223 hold the codes 0x20..0xFF (Windows-1252).
// Shift-JIS: cells 0..223 hold the single-byte codes 0x20..0xFF (ASCII and the half-width kana),
// then 94 x 94 cells hold the double-byte codes by JIS row and column: cell 224 + (row - 1) x 94 +
// (column - 1).
#pragma once

namespace plfont {

constexpr int kCellSize = 16;                  // texels per cell side
constexpr int kSheetCells = 16;                // cells per sheet side
constexpr int kSheetTexels = kCellSize * kSheetCells;
constexpr int kSheetBytes = kSheetTexels * kSheetTexels / 2;  // I4
constexpr int kFirstChar = 0x20;
constexpr int kSingleCells = 0x100 - kFirstChar;
constexpr int kAnsiCells = kSingleCells;
constexpr int kJisCells = 94 * 94;
constexpr int kSjisCells = kSingleCells + kJisCells;
constexpr int kGlyphBytes = kCellSize * kCellSize / 8;  // one bit per texel, rows of two bytes
constexpr int kAscent = 14;                    // Unifont's baseline lies two rows above the cell's bottom
constexpr int kDescent = 2;
constexpr int kInvalChar = '?';

/// A lead byte of a Shift-JIS double-byte code.
inline bool IsSjisLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

/// The cell of the Shift-JIS double-byte code (lead, trail), or -1 when the pair names no JIS
/// X 0208 position.
inline int SjisDoubleCell(unsigned lead, unsigned trail) {
  if (!IsSjisLead(lead) || trail < 0x40 || trail > 0xFC || trail == 0x7F) return -1;
  int row = (int)((lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1);
  int col;
  if (trail >= 0x9F) {
    row += 1;
    col = (int)trail - 0x9E;
  } else {
    col = (int)trail - 0x3F - (trail >= 0x80 ? 1 : 0);
  }
  if (row < 1 || row > 94 || col < 1 || col > 94) return -1;
  return kSingleCells + (row - 1) * 94 + (col - 1);
}

/// The cell of a single-byte code, or -1 below the first character.
inline int SingleCell(unsigned c) { return c >= (unsigned)kFirstChar && c <= 0xFF ? (int)c - kFirstChar : -1; }

/// The generated glyphs: per cell its advance in texels (0: no glyph) and its 16 x 16 bitmap.
struct Glyph {
  unsigned char width;
  unsigned char bits[kGlyphBytes];
};

}  // namespace plfont

extern const plfont::Glyph plFontAnsiGlyphs[plfont::kAnsiCells];
extern const plfont::Glyph plFontSjisGlyphs[plfont::kSjisCells];
