// Fonts: "FONT" resources (a glyph table and an embedded texture page) that turn 16-bit strings into
// textured quads. The full print breaks lines on newline characters, wraps words inside a rectangle,
// aligns and justifies, and hands every glyph's vertices to an optional callback; the measures are
// built on it; the lite print draws one line at a point. The console's boot-ROM font needs no
// resource and serves messages that must appear without any package.
//
// The "FONT" file is a big-endian memory image: the 48-byte head (resource head, type, line height,
// reserved word, texture offset), then the glyph table of its type: 229 entries for the codes 27 to
// 255 and 16 bytes of padding (8-bit fonts), or a count and entries sorted by code (16-bit fonts);
// the texture is an embedded "TEXR" image whose own offsets count from its start. The loader checks
// every field against the file, swaps it to host order in place and turns the offsets into
// addresses.
//
// Character codes with a meaning of their own, as the full print sees them:
//   8-bit tables: 27 the missing glyph and the word break, 25 newline, 24 command;
//   16-bit tables: 27 the missing glyph, 30 newline, 32 (space) the word break; no command.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "sdk/osfont.h"

enum EBFontType {
  EBFONTTYPE_ASCII = 0,
  EBFONTTYPE_UNICODE = 1,
  EBFONTTYPE_COMPRESSED = 2,
};

enum EBFontFormatting {
  EBFONTFORMATTING_LEFT = 0,
  EBFONTFORMATTING_TOP = 1,
  EBFONTFORMATTING_CENTRE = 2,
  EBFONTFORMATTING_RIGHT = 3,
  EBFONTFORMATTING_BOTTOM = 4,
  EBFONTFORMATTING_JUSTIFY = 5,
};

enum EBFontCallbackReason {
  EBFONTCALLBACKREASON_POLY = 0,
  EBFONTCALLBACKREASON_ESCAPE = 1,
  EBFONTCALLBACKREASON_TEXTURE = 2,
  EBFONTCALLBACKREASON_COMMAND = 3,
  EBFONTCALLBACKREASON_COMPLETE = 4,
};

/// Glyph codes of the 8-bit table with a meaning of their own (the character minus 27).
#define BFONT_GLYPH_WORDBREAK 0
#define BFONT_GLYPH_NEWLINE (-2)
#define BFONT_GLYPH_COMMAND (-3)
/// The characters of the 16-bit tables with a meaning of their own.
#define BFONT_CHAR_MISSING 27
#define BFONT_CHAR_NEWLINE16 30
#define BFONT_CHAR_WORDBREAK16 32

#define BFONT_ASCII_FIRST 27
#define BFONT_ASCII_GLYPHS 229
/// Lines one print lays out at most.
#define BFONT_MAX_LINES 64

struct _TBFontGlyphInfo {
  s16 xPos;    // left texel column in the texture
  s16 yPos;    // top texel row
  s16 width;   // texels, and the advance in pixels; 0 = no glyph for this code
  s16 height;  // texels
};
static_assert(sizeof(_TBFontGlyphInfo) == 8, "an 8-bit glyph entry is 8 bytes");

struct _TBFontUnicodeGlyphInfo {
  u16 code;
  s16 xPos;
  s16 yPos;
  u8 width;
  u8 height;
};
static_assert(sizeof(_TBFontUnicodeGlyphInfo) == 8, "a 16-bit glyph entry is 8 bytes");

/// A font with the 8-bit table (and the common head of every font).
struct _TBFont {
  _TBResourceInfo resInfo;
  s32 fontType;                 // EBFontType
  float lineHeight;             // pixels: a line, and every printed glyph quad
  u32 reserved;
  TBPtr32<_TBTexture> texture;  // file: offset of the embedded texture, 0 = none
  _TBFontGlyphInfo glyphs[BFONT_ASCII_GLYPHS];
  u8 pading[16];
};
static_assert(sizeof(_TBFont) == 1896, "an 8-bit FONT is 1896 bytes before its texture");

/// A font with the 16-bit table; the entries follow the structure, sorted by code.
struct _TBFontUnicode {
  _TBResourceInfo resInfo;
  s32 fontType;
  float lineHeight;
  u32 reserved;
  TBPtr32<_TBTexture> texture;
  s32 numGlyphs;
  s32 halfNoofGlyphCols;
  s32 halfNoofGlyphRows;
  u32 pad;
  _TBFontUnicodeGlyphInfo* Glyphs() { return (_TBFontUnicodeGlyphInfo*)(this + 1); }
  const _TBFontUnicodeGlyphInfo* Glyphs() const { return (const _TBFontUnicodeGlyphInfo*)(this + 1); }
};
static_assert(sizeof(_TBFontUnicode) == 64, "a 16-bit FONT head is 64 bytes");

/// One printed character.
struct _TBPrintFontGlyph {
  _TBTexture* texture;  // the font's
  float width;          // advance and quad width in pixels
  float height;         // quad height: the font's lineHeight
  float u[4];           // corners top-left, bottom-left, bottom-right, top-right
  float v[4];
  s32 charCode;         // the glyph code (see the table above)
  void* context;
  u16 glyphFontIdx;
};

struct _TBFontLineInfo {
  _TBPrintFontGlyph* glyph;  // the line's first glyph
  s32 noofGlyphs;
  float width;   // sum of the glyph widths
  float height;  // the tallest glyph, at least lineHeight
};

struct _TBFontFormatting {
  float x, y;           // top-left corner; y grows upwards and lines go down
  float width, height;
  EBFontFormatting horzFormat;
  EBFontFormatting vertFormat;
  s32 wrap;             // non-zero: word wrap at width
  float lineSpace;      // extra gap between lines
};

struct _TBFontCallbackInfo {
  _TBPrimVertex* vertexBase;   // the print's first vertex
  _TBPrimVertex* curVertex;    // the current glyph's first vertex
  _TBPrintFontGlyph* glyphs;
  _TBPrintFontGlyph* curGlyph;
  char* escapeString;
  int lineNumber;
  int glyphNumber;             // index within the line
  int glyphIndex;              // glyphs handed to the callback so far, the current one included
  void* context;
};

/// The callback may change the current glyph's vertices before they are drawn; its result is unused.
typedef int (*TBFontCallback)(EBFontCallbackReason reason, _TBFontCallbackInfo* info);

/// Characters one print through the shared buffers holds; the engine sets it from "fontbuffersize"
/// before the display opens.
extern int BMAX_PRINT_CHARS;
/// The shared print buffers: BMAX_PRINT_CHARS x 4 vertices and BMAX_PRINT_CHARS glyphs.
extern _TBVertexBuffer* vbText;
extern _TBPrintFontGlyph* globalGlyphs;
/// The boot-ROM font, NULL while not loaded, and the sheet last loaded into texture map 0.
extern OSFontHeader* bROMFont;
extern void* bROMLastTexture;

// --- Print buffers ---------------------------------------------------------------------------------------

/// Creates the glyph array and the text vertex buffer (the buffer only once the display has started).
void bInitFont();
void bShutdownFont();

// --- Resources ---------------------------------------------------------------------------------------------

/// The load function of EBRESTYPE_FONT: the font used in place; NULL when it is missing or malformed
/// (logged).
_TBResourceInfo* bLoadFontByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// The delete function: unbinds the font's texture from every stage and frees the block unless it
/// lives in a loaded package.
void bDeleteFont(_TBResourceInfo* font);
static inline void bDeleteFont(_TBFont* font) { bDeleteFont(&font->resInfo); }
/// Checks a "FONT" image of size bytes (big-endian, or fixed up by an earlier load) and fixes it up in
/// place; NULL with a log line naming the fault when it is malformed (then it is left untouched).
_TBFont* bFixupFontImage(void* image, int size, const char* name);

// --- Layout and printing -----------------------------------------------------------------------------

/// The entry of a code in a 16-bit table; NULL when the font has none.
const _TBFontUnicodeGlyphInfo* bFindGlyphW(const _TBFontUnicode* font, unsigned short code);
/// Lays the string out into at most maxLines lines and writes four vertices per printed glyph from
/// vertBase (a slot of four for every glyph of every line); returns the number of lines (0 for no
/// font, an empty string or no glyph array).
int bPrintFontVerts(_TBPrimVertex* vertBase, _TBFontLineInfo* line, int maxLines, const _TBFont* font,
                    const unsigned short* string, int strLen, const _TBFontFormatting* formatting, int r, int g,
                    int b, int a, TBFontCallback callback, void* callbackContext);
/// Formats and draws the string through the given buffer (vbText for bdPrintFont).
void bPrintFont(_TBVertexBuffer* vb, const _TBFont* font, const unsigned short* string, int strLen,
                const _TBFontFormatting* formatting, int r, int g, int b, int a, TBFontCallback callback,
                void* callbackContext);
void bdPrintFont(const _TBFont* font, const unsigned short* string, int strLen, const _TBFontFormatting* formatting,
                 int r, int g, int b, int a, TBFontCallback callback, void* callbackContext);
/// rect = minimum x, minimum y, maximum x, maximum y of every laid-out glyph corner; 1 when something
/// was laid out.
int bdFontFormattedRect(float* rect, const _TBFont* font, const unsigned short* string, int strLen,
                        const _TBFontFormatting* formatting, TBFontCallback callback, void* callbackContext);
/// The size of the laid-out string (each output optional); the result of bdFontFormattedRect.
int bdFontExtent(const _TBFont* font, const unsigned short* string, int strLen, float* width, float* height,
                 TBFontCallback callback, void* callbackContext);

// --- Lite print: one line at a point, no newline, wrap or command handling ------------------------------

void bdPrintFontLite(const _TBFont* font, const unsigned short* string, int strLen, float x, float y, int r, int g,
                     int b, int a, TBFontCallback callback, void* callbackContext);
/// Through the given buffer; the text is capped at the buffer's characters.
void bPrintFontLite(_TBVertexBuffer* vb, const _TBFont* font, const unsigned short* string, int strLen, float x,
                    float y, int r, int g, int b, int a, TBFontCallback callback, void* callbackContext);
/// Writes 4 x strLen vertices into verts and returns their number.
int bdPrintFontLiteVerts(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen,
                         float x, float y, int r, int g, int b, int a, TBFontCallback callback,
                         void* callbackContext);
/// The halves: the 8-bit table, the 16-bit table.
int bPrintFontLiteVerts(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen,
                        float x, float y, int r, int g, int b, int a, TBFontCallback callback, void* callbackContext);
int bPrintFontLiteVertsW(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen,
                         float x, float y, int r, int g, int b, int a, TBFontCallback callback,
                         void* callbackContext);

// --- Boot-ROM font ----------------------------------------------------------------------------------------

/// 1 when loaded (or loaded already); 0 (logged) when the memory or the font cannot be had.
int bdLoadROMFont();
void bdFreeROMFont();
/// Draws 16-bit text (at most len characters, up to a 0) at (x, y) in the current projection, each
/// character cwidth pixels wide (0: the font's cell width); returns the width in pixels of the last
/// line and writes the line height to *cheight when given. 0 when the font cannot be loaded.
int bdPrintROMFont(unsigned short* string, int len, int x, int y, int r, int g, int b, int a, int cwidth,
                   int* cheight);
/// One character quad; positions in sixteenths of a pixel, texel coordinates of its cell.
void bDrawROMFontChar(int x, int y, int z, int r, int g, int b, int a, int xChar, int yChar, int fontSize);
/// Loads a font sheet into texture map 0 unless it is the one loaded last.
void bLoadROMFontTexture(void* texture);
