// The boot-ROM font stand-in: unpacks the generated Unifont cells into the caller's buffer in the
// layout of sdk/osfont.h and finds a character's cell on its sheet.
#include <string.h>

#include "osfontCells.h"
#include "sdk/gxenum.h"
#include "sdk/osfont.h"

namespace {

// Builds a font image inside a buffer the caller owns and then looks characters up in it.
// OSInitFont lays out a header, a table of single-byte widths and the I4 sheets, and keeps the
// buffer's address in gFont, so the buffer must stay in place for as long as OSGetFontTexture is
// used. gEncode matters only at the next OSInitFont; lookups follow the fontType stored in the
// header.
u16 gEncode = OS_FONT_ENCODE_ANSI;
const OSFontHeader* gFont = nullptr;

u8* SheetBase(const OSFontHeader* font, int sheet) {
  return (u8*)font + font->sheetImage + (size_t)sheet * font->sheetSize;
}

// Sets texel (x, y) of an I4 sheet, stored in 8 x 8 tiles of 32 bytes, two texels a byte, the left
// one in the high nibble.
void PutTexel(u8* sheet, int x, int y, u8 value) {
  const int tilesAcross = plfont::kSheetTexels / 8;
  // Texel (9, 10) lies in tile 33, at byte 1056; its row adds 8, so it is the low nibble of byte
  // 1064.
  u8* tile = sheet + ((y / 8) * tilesAcross + x / 8) * 32;
  u8* byte = tile + (y % 8) * 4 + (x % 8) / 2;
  if (x & 1)
    *byte = (u8)((*byte & 0xF0) | (value & 0x0F));
  else
    *byte = (u8)((*byte & 0x0F) | (value << 4));
}

void CellPosition(int cell, int* sheet, int* x, int* y) {
  // Cells run left to right, then down: cell 300 is on sheet 1 at x 192, y 32.
  const int perSheet = plfont::kSheetCells * plfont::kSheetCells;
  *sheet = cell / perSheet;
  *x = (cell % plfont::kSheetCells) * plfont::kCellSize;
  *y = (cell % perSheet) / plfont::kSheetCells * plfont::kCellSize;
}

}  // namespace

extern "C" {

void PLHostSetFontEncode(u16 encode) { gEncode = encode; }

u16 OSGetFontEncode(void) { return gEncode; }

BOOL OSInitFont(OSFontHeader* fontData) {
  if (!fontData || gEncode > OS_FONT_ENCODE_SJIS) return FALSE;
  const bool sjis = gEncode == OS_FONT_ENCODE_SJIS;
  const plfont::Glyph* glyphs = sjis ? plFontSjisGlyphs : plFontAnsiGlyphs;
  const int cells = sjis ? plfont::kSjisCells : plfont::kAnsiCells;
  const u32 bufferSize = sjis ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
  const int perSheet = plfont::kSheetCells * plfont::kSheetCells;
  // Rounded up: 224 ANSI cells take one sheet, 9060 Shift-JIS cells take 36.
  const int sheets = (cells + perSheet - 1) / perSheet;

  OSFontHeader h = {};
  h.fontType = gEncode;
  h.firstChar = plfont::kFirstChar;
  h.lastChar = 0xFF;
  h.invalChar = plfont::kInvalChar;
  h.ascent = plfont::kAscent;
  h.descent = plfont::kDescent;
  h.width = plfont::kCellSize;
  h.leading = plfont::kCellSize;
  h.cellWidth = plfont::kCellSize;
  h.cellHeight = plfont::kCellSize;
  h.sheetSize = plfont::kSheetBytes;
  h.sheetFormat = GX_TF_I4;
  h.sheetColumns = plfont::kSheetCells;
  h.sheetRows = plfont::kSheetCells;
  h.sheetWidth = plfont::kSheetTexels;
  h.sheetHeight = plfont::kSheetTexels;
  h.sheetCount = (u16)sheets;
  h.widthTable = (u32)sizeof(OSFontHeader);
  h.cellCount = (u32)cells;
  // The sheets start on a 32-byte boundary of memory, as the graphics processor reads textures.
  uintptr_t sheetAt = (uintptr_t)fontData + h.widthTable + plfont::kSingleCells;
  // The address is rounded, not the offset, so sheetImage depends on where the buffer lies.
  sheetAt = (sheetAt + 31) & ~(uintptr_t)31;
  h.sheetImage = (u32)(sheetAt - (uintptr_t)fontData);
  // Checked before the first write, so a failure leaves the buffer and gFont as they were.
  if (h.sheetImage + (u32)sheets * h.sheetSize > bufferSize) return FALSE;

  memcpy(fontData, &h, sizeof h);
  u8* widths = (u8*)fontData + h.widthTable;
  for (int c = 0; c < plfont::kSingleCells; ++c) widths[c] = glyphs[c].width;
  // Only lit texels are drawn below, so the background must be cleared here.
  memset(SheetBase(fontData, 0), 0, (size_t)sheets * h.sheetSize);
  for (int cell = 0; cell < cells; ++cell) {
    const plfont::Glyph& g = glyphs[cell];
    if (!g.width) continue;
    int sheet, x0, y0;
    CellPosition(cell, &sheet, &x0, &y0);
    u8* base = SheetBase(fontData, sheet);
    for (int row = 0; row < plfont::kCellSize; ++row) {
      for (int col = 0; col < plfont::kCellSize; ++col) {
        // The highest bit is the leftmost texel: row 3, column 10 tests 0x20 in byte 7.
        if (g.bits[row * 2 + col / 8] & (0x80 >> (col % 8))) PutTexel(base, x0 + col, y0 + row, 0xF);
      }
    }
  }
  gFont = fontData;
  return TRUE;
}

const char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width) {
  const unsigned c = (u8)string[0];
  if (!gFont) {
    if (image) *image = nullptr;
    // At the terminator the string is returned unadvanced, so a caller cannot step past its end.
    return c ? string + 1 : string;
  }
  const bool sjis = gFont->fontType == OS_FONT_ENCODE_SJIS;
  const plfont::Glyph* glyphs = sjis ? plFontSjisGlyphs : plFontAnsiGlyphs;
  const char* next = string + (c ? 1 : 0);
  int cell = -1;
  int advance = 0;
  // A lead byte just before the terminator is taken as a single-byte code.
  if (sjis && plfont::IsSjisLead(c) && string[1]) {
    // For example 0x82 0xA0 is row 4, column 2, which gives cell 507.
    cell = plfont::SjisDoubleCell(c, (u8)string[1]);
    next = string + 2;
    if (cell >= 0 && glyphs[cell].width) advance = gFont->width;
  } else {
    cell = plfont::SingleCell(c);
    if (cell >= 0) advance = ((const u8*)gFont + gFont->widthTable)[cell];
  }
  // Codes without a glyph show the header's invalChar instead, yet a double-byte pair still uses
  // up both bytes.
  if (cell < 0 || advance == 0) {
    cell = plfont::SingleCell(gFont->invalChar);
    advance = ((const u8*)gFont + gFont->widthTable)[cell];
  }
  int sheet, cx, cy;
  CellPosition(cell, &sheet, &cx, &cy);
  if (image) *image = SheetBase(gFont, sheet);
  if (x) *x = cx;
  if (y) *y = cy;
  if (width) *width = advance;
  return next;
}

}  // extern "C"
