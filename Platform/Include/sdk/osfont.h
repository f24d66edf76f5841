// The console's boot-ROM font: the encoding the console uses, the font data unpacked into a caller's
// buffer (a header, a glyph-width table and the glyph sheets as I4 textures), and the sheet position
// of a character.
//
// The host has no boot ROM: the stand-in's sheets are made at build time from GNU Unifont, 16 x 16
// cells on 256 x 256 I4 sheets (16 x 16 cells each), the Latin characters from unifont.hex and the
// Japanese ones from unifont_jp.hex.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OS_FONT_ENCODE_ANSI 0u
#define OS_FONT_ENCODE_SJIS 1u

/// Bytes a caller gives OSInitFont for each encoding.
#define OS_FONT_SIZE_ANSI 131360u
#define OS_FONT_SIZE_SJIS 1183488u

/// The head of the unpacked font data; offsets count from the header's own address.
typedef struct OSFontHeader {
  u16 fontType;      // OS_FONT_ENCODE_*
  u16 firstChar;     // first single-byte code with a cell
  u16 lastChar;      // last single-byte code with a cell
  u16 invalChar;     // the code whose glyph stands for a character the font lacks
  u16 ascent;        // texels above the baseline
  u16 descent;       // texels below it
  u16 width;         // the advance of a double-byte (full-width) character
  u16 leading;       // distance between baselines
  u16 cellWidth;     // texels of one cell
  u16 cellHeight;
  u32 sheetSize;     // bytes of one sheet
  u16 sheetFormat;   // GX_TF_I4
  u16 sheetColumns;  // cells across a sheet
  u16 sheetRows;     // cells down a sheet
  u16 sheetWidth;    // texels of a sheet
  u16 sheetHeight;
  u16 sheetCount;
  u32 widthTable;    // offset of one advance byte per single-byte cell
  u32 sheetImage;    // offset of sheet 0 (32-byte aligned); the sheets follow each other
  u32 cellCount;     // cells over all sheets that hold a character
} OSFontHeader;

/// The encoding of the console's font: OS_FONT_ENCODE_SJIS on a Japanese console, else ANSI.
u16 OSGetFontEncode(void);
/// Unpacks the font of the current encoding into fontData, which must hold OS_FONT_SIZE_ANSI or
/// OS_FONT_SIZE_SJIS bytes; FALSE when fontData is NULL. The font stays in use for OSGetFontTexture.
BOOL OSInitFont(OSFontHeader* fontData);
/// The glyph of the first character of string (one byte, or two for a Shift-JIS double-byte code):
/// the sheet image, the texel position of its cell and its advance in texels. A character the font
/// lacks gives the invalChar glyph. Returns the string after the character; with no font initialised
/// *image is NULL and the string advances by one byte.
const char* OSGetFontTexture(const char* string, void** image, s32* x, s32* y, s32* width);

/// Host control: the encoding OSGetFontEncode reports (the console's region); ANSI at start.
void PLHostSetFontEncode(u16 encode);

#ifdef __cplusplus
}
#endif
