// Fonts: the shared print buffers, the "FONT" loader with its checks, and the glyph lookup.
#include "bDisplay/font.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

// The print buffers' size in characters; the upper layer sets it from "fontbuffersize" before the
// display opens.
int BMAX_PRINT_CHARS = 1024;
// vbText and globalGlyphs are shared by the prints: a new layout overwrites the previous one.
_TBVertexBuffer* vbText = nullptr;
_TBPrintFontGlyph* globalGlyphs = nullptr;
// The number of glyphs really allocated, which can differ from BMAX_PRINT_CHARS if that is changed
// after bInitFont.
int bFontGlyphCapacity = 0;

namespace {

// Built byte by byte, so it works in either host byte order and at any alignment: 00 00 01 02
// gives 258.
u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
u16 Be16(const u8* p) { return (u16)(p[0] << 8 | p[1]); }

// The head fields of a font image, read in the file's order or from a fixed-up image.
struct FontHead {
  s32 fontType;
  float lineHeight;
  // Counted from the start of the image; 0 means the font has no texture.
  u32 textureOffset;
  s32 numGlyphs;  // 16-bit tables
};

// Returns null for a usable font, else the reason for refusing it, and fills h on the way. It
// writes nothing to the image, so a font refused here is left as it was.
const char* CheckFont(const u8* image, int size, bool fixed, FontHead* h) {
  const _TBFont* f = (const _TBFont*)image;
  if (fixed) {
    h->fontType = f->fontType;
    h->lineHeight = f->lineHeight;
    // A fixed-up image holds an address here; turning it back into an offset lets both cases share
    // the range check below.
    h->textureOffset = f->texture ? (u32)((uintptr_t)f->texture.get() - (uintptr_t)image) : 0;
  } else {
    h->fontType = (s32)Be32(image + 32);
    // The float is swapped as an integer and its bits are then copied over: 0x41A00000 becomes
    // 20.0.
    const u32 bits = Be32(image + 36);
    memcpy(&h->lineHeight, &bits, 4);
    h->textureOffset = Be32(image + 44);
  }
  if (h->fontType < EBFONTTYPE_ASCII || h->fontType > EBFONTTYPE_COMPRESSED) return "an unknown font type";
  // The isfinite test also catches NaN, which would pass a plain comparison with zero.
  if (!isfinite(h->lineHeight) || h->lineHeight < 0.0f) return "a line height that is not a size";

  u64 tableEnd;
  if (h->fontType == EBFONTTYPE_ASCII) {
    tableEnd = sizeof(_TBFont);
    // The caller has vouched for 48 bytes only, so the size is tested before the table is read.
    if ((u64)size < tableEnd) return "a glyph table cut short";
    for (int i = 0; i < BFONT_ASCII_GLYPHS; ++i) {
      // The 8-byte entries start at byte 48, with the width at 4 and the height at 6. Entry 2
      // starts at 64 and has its width at 68.
      const u8* e = image + 48 + i * 8;
      const s16 w = fixed ? f->glyphs[i].width : (s16)Be16(e + 4);
      const s16 ht = fixed ? f->glyphs[i].height : (s16)Be16(e + 6);
      if (w < 0 || ht < 0) return "a glyph of negative size";
    }
  } else {
    if ((u64)size < sizeof(_TBFontUnicode)) return "a glyph table cut short";
    const _TBFontUnicode* fu = (const _TBFontUnicode*)image;
    h->numGlyphs = fixed ? fu->numGlyphs : (s32)Be32(image + 48);
    if (h->numGlyphs < 0) return "a negative glyph count";
    // Worked out in 64 bits because a huge count would wrap in 32: 536,870,912 entries of 8 bytes
    // would come out as 0 and pass the size test.
    tableEnd = sizeof(_TBFontUnicode) + (u64)h->numGlyphs * sizeof(_TBFontUnicodeGlyphInfo);
    if ((u64)size < tableEnd) return "more glyphs than the file holds";
    int prev = -1;
    for (s32 i = 0; i < h->numGlyphs; ++i) {
      const int code = fixed ? fu->Glyphs()[i].code : Be16(image + 64 + i * 8);
      // bFindGlyphW does a binary search, so the codes must rise strictly. Starting from -1 lets
      // code 0 come first; 65, 66, 66 is refused at the third entry.
      if (code <= prev) return "glyph codes out of order";
      prev = code;
    }
  }
  if (h->textureOffset) {
    // The texture must start after the glyph table, inside the image and on a multiple of 4. Its
    // own contents are left to bFixupTextureImage.
    if (h->textureOffset < tableEnd || h->textureOffset >= (u32)size || (h->textureOffset & 3))
      return "a texture offset outside the file";
  }
  return nullptr;
}

// Turns the image into host order in place. It must run once per image, since a second swap would
// undo the first, and after CheckFont, which supplies the head fields already converted.
void SwapFont(u8* image, const FontHead& h) {
  _TBFont* f = (_TBFont*)image;
  bkSwapResourceInfo(&f->resInfo);
  f->fontType = h.fontType;
  f->lineHeight = h.lineHeight;
  f->reserved = bkBigEndian32(f->reserved);
  if (h.fontType == EBFONTTYPE_ASCII) {
    for (_TBFontGlyphInfo& g : f->glyphs) {
      g.xPos = (s16)bkBigEndian16((u16)g.xPos);
      g.yPos = (s16)bkBigEndian16((u16)g.yPos);
      g.width = (s16)bkBigEndian16((u16)g.width);
      g.height = (s16)bkBigEndian16((u16)g.height);
    }
  } else {
    _TBFontUnicode* fu = (_TBFontUnicode*)image;
    fu->numGlyphs = h.numGlyphs;
    fu->halfNoofGlyphCols = (s32)bkBigEndian32((u32)fu->halfNoofGlyphCols);
    fu->halfNoofGlyphRows = (s32)bkBigEndian32((u32)fu->halfNoofGlyphRows);
    for (s32 i = 0; i < h.numGlyphs; ++i) {
      _TBFontUnicodeGlyphInfo& g = fu->Glyphs()[i];
      // Code, xPos and yPos take six of the entry's 8 bytes, leaving a single byte each for width
      // and height, which need no swap.
      g.code = bkBigEndian16(g.code);
      g.xPos = (s16)bkBigEndian16((u16)g.xPos);
      g.yPos = (s16)bkBigEndian16((u16)g.yPos);
    }
  }
}

}  // namespace

// --- print buffers -------------------------------------------------------------------------------------

void bInitFont() {
  // Makes only what is missing, so it can be called again after a failure.
  if (!globalGlyphs && BMAX_PRINT_CHARS > 0) {
    globalGlyphs = (_TBPrintFontGlyph*)bkHeapAlloc((unsigned int)(BMAX_PRINT_CHARS * sizeof(_TBPrintFontGlyph)),
                                                   "File", 0, BALLOCFLAG_NEW | EBMODULEID_DISPLAY);
    bFontGlyphCapacity = globalGlyphs ? BMAX_PRINT_CHARS : 0;
    if (!globalGlyphs) bkPrintf("bInitFont: OUT OF MEMORY for %d print glyphs\n", BMAX_PRINT_CHARS);
  }
  // Four vertices per glyph. Without glyph storage no vertex buffer is made.
  if (!vbText && bFontGlyphCapacity > 0 &&
      !bdVertexBufferCreate(&vbText, bFontGlyphCapacity * 4, BVERTTYPE_SINGLE, 0, 1)) {
    vbText = nullptr;
  }
}

void bShutdownFont() {
  if (vbText) bdVertexBufferDestroy(vbText);
  vbText = nullptr;
  bkHeapFree(globalGlyphs);
  globalGlyphs = nullptr;
  bFontGlyphCapacity = 0;
}

// --- resources -----------------------------------------------------------------------------------------

_TBFont* bFixupFontImage(void* image, int size, const char* name) {
  // CheckFont reads head fields up to byte 47 before making size tests of its own, and the records
  // hold 32-bit fields, hence the alignment.
  if (!image || size < 48 || ((uintptr_t)image & 3)) {
    bkPrintf("bLoadFontByCRC: font %s refused: %d bytes cannot hold a font\n", name, size);
    return nullptr;
  }
  u8* raw = (u8*)image;
  _TBFont* font = (_TBFont*)image;
  // A font this run made from this image before (an in-memory package whose resources are made
  // again) is in host order already, its texture offset turned into an address and its texture
  // checked. Nothing in the file can say so.
  const bool fixed = bkImageFixedUp(image, (unsigned int)size) != 0;
  FontHead h = {};
  if (const char* why = CheckFont(raw, size, fixed, &h)) {
    bkPrintf("bLoadFontByCRC: font %s refused: %s (type %d, %d bytes)\n", name, why, (int)h.fontType, size);
    return nullptr;
  }
  // Done before SwapFont, so a malformed texture leaves the font's own part in file order. The
  // texture is told how many bytes remain after its offset.
  if (!fixed && h.textureOffset && !bFixupTextureImage(raw + h.textureOffset, size - (int)h.textureOffset, name)) {
    bkPrintf("bLoadFontByCRC: font %s refused: its texture is malformed\n", name);
    return nullptr;
  }
  if (!fixed) {
    SwapFont(raw, h);
    // The file's offset becomes an address inside the same block, so the image must not be moved
    // from here on.
    font->texture = h.textureOffset ? (_TBTexture*)(raw + h.textureOffset) : nullptr;
  }
  // The texture lives inside the font's memory: deleting it as a texture must never free it.
  if (font->texture) font->texture->resInfo.packageId.loaded = 1;
  return font;
}

_TBResourceInfo* bLoadFontByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  char name[16];
  snprintf(name, sizeof name, "0x%08x", crc);
  // The lambda captures nothing; the name for its messages travels through context.
  auto fixup = [](unsigned char* image, int size, void* context) -> void* {
    return bFixupFontImage(image, size, (const char*)context);
  };
  _TBFont* font = (_TBFont*)bkLoadFixedUpFile(pakIndex, crc, fixup, name);
  if (!font) return nullptr;
  bDeleteGlobalResource(&font->resInfo);
  if (font->texture) {
    // Copying the whole package id overwrites the loaded mark set during the fix-up, so the mark
    // has to be set again straight after.
    font->texture->resInfo.packageId = pakIndex->id;
    font->texture->resInfo.packageId.loaded = 1;
  }
  return &font->resInfo;
}

void bDeleteFont(_TBResourceInfo* resource) {
  _TBFont* font = (_TBFont*)resource;
  if (!font) return;
  // Unbinds the texture from every stage; its memory is the font's and stays.
  if (font->texture) bDeleteTexture(font->texture.get());
  // A font marked as loaded lives in its package's memory and is not freed here. The texture goes
  // first because it lies inside the font's block.
  if (!font->resInfo.packageId.loaded) bkHeapFree(font);
}

// --- glyph lookup ----------------------------------------------------------------------------------------

const _TBFontUnicodeGlyphInfo* bFindGlyphW(const _TBFontUnicode* font, unsigned short code) {
  const int n = font->numGlyphs;
  if (n <= 0) return nullptr;
  const _TBFontUnicodeGlyphInfo* g = font->Glyphs();
  // Reading the first and last entries relies on the empty table having been turned away above.
  if (code < g[0].code || code > g[n - 1].code) return nullptr;
  int low = 0, high = n - 1;
  while (low <= high) {
    // With codes 10, 20, 30, 40 and a search for 30, the middle is first entry 1 (20), so low
    // becomes 2 and entry 2 matches.
    const int middle = (low + high) / 2;
    if (g[middle].code == code) return &g[middle];
    if (g[middle].code < code)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}
