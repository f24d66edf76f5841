// Font layout and printing: glyphs from the font's table, lines with newlines and word wrap,
// alignment and justification, the vertices of every glyph, the draw, the measures and the lite print.
#include <float.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/font.h"
#include "bKernel/debug.h"

// Turns strings into textured quads by two routes, one with layout and one without. The full print
// looks up its glyphs into globalGlyphs, breaks them into lines, aligns them and writes four
// vertices per glyph; bPrintFont then draws those quads, while bdFontFormattedRect measures them.
// The lite print writes one unbroken row straight from the font's table and draws it in a single
// call. Both work in vbText by default, so each print or measure replaces what was there.
extern int bFontGlyphCapacity;

namespace {

// Zero-size entries for characters that take no room. Being static, they can be returned by
// pointer like a table entry.
const _TBFontGlyphInfo kNoGlyph8 = {0, 0, 0, 0};
const _TBFontUnicodeGlyphInfo kNoGlyph16 = {0, 0, 0, 0, 0};

// Decides which glyph table the font is read with; a type other than these two means the 8-bit
// table.
bool IsWide(const _TBFont* font) {
  return font->fontType == EBFONTTYPE_UNICODE || font->fontType == EBFONTTYPE_COMPRESSED;
}

// The 8-bit table's entry of character c. The table holds the codes 27 to 255 only: any other code
// shows the missing glyph (entry 0), except that the full print gives its newline (25) and command
// (24) characters no size at all.
const _TBFontGlyphInfo* Entry8(const _TBFont* font, unsigned c, bool specials) {
  if (specials && (c == 24 || c == 25)) return &kNoGlyph8;
  const int e = (int)c - BFONT_ASCII_FIRST;
  // Tested before indexing, as c can be any 16-bit value. With a first code of 27, character 65 is
  // entry 38.
  if (e < 0 || e >= BFONT_ASCII_GLYPHS) return &font->glyphs[0];
  const _TBFontGlyphInfo* g = &font->glyphs[e];
  // A zero width marks an unused entry, which shows the missing glyph too.
  return g->width ? g : &font->glyphs[0];
}

// The 16-bit table's entry of c, else the missing glyph's; a font without one shows nothing.
const _TBFontUnicodeGlyphInfo* Entry16(const _TBFont* font, unsigned short c) {
  const _TBFontUnicode* fu = (const _TBFontUnicode*)font;
  const _TBFontUnicodeGlyphInfo* g = bFindGlyphW(fu, c);
  if (!g) g = bFindGlyphW(fu, BFONT_CHAR_MISSING);
  return g ? g : &kNoGlyph16;
}

// Falls back to 1 by 1 so that the callers can divide by the size without a check.
void TextureSize(const _TBFont* font, float* tw, float* th) {
  const _TBTexture* t = font->texture;
  *tw = t && t->xDim > 0 ? (float)t->xDim : 1.0f;
  *th = t && t->yDim > 0 ? (float)t->yDim : 1.0f;
}

// The 8-bit codes compared here already have BFONT_ASCII_FIRST subtracted by MakeGlyph; the 16-bit
// ones are the characters themselves.
bool IsNewline(bool wide, int code) { return wide ? code == BFONT_CHAR_NEWLINE16 : code == BFONT_GLYPH_NEWLINE; }
bool IsWordBreak(bool wide, int code) {
  return wide ? code == BFONT_CHAR_WORDBREAK16 : code == BFONT_GLYPH_WORDBREAK;
}
bool IsCommand(bool wide, int code) { return !wide && code == BFONT_GLYPH_COMMAND; }

// Fills one layout glyph with its size and texture corners. The corners run top left, bottom left,
// bottom right, top right, and the vertex code in bPrintFontVerts picks them by these indices.
void MakeGlyph(const _TBFont* font, unsigned short c, float tw, float th, _TBPrintFontGlyph* out) {
  int xPos, yPos, width, height;
  if (IsWide(font)) {
    const _TBFontUnicodeGlyphInfo* e = Entry16(font, c);
    xPos = e->xPos, yPos = e->yPos, width = e->width, height = e->height;
    out->charCode = c;
  } else {
    const _TBFontGlyphInfo* e = Entry8(font, c, true);
    xPos = e->xPos, yPos = e->yPos, width = e->width, height = e->height;
    out->charCode = (int)c - BFONT_ASCII_FIRST;
  }
  out->texture = font->texture;
  out->width = (float)width;
  // The quad is as tall as the font's line, whatever the height of the glyph's own entry, which
  // only sets the texture range.
  out->height = font->lineHeight;
  // The half moves the edge to a texel centre. With xPos 10, width 8 and a texture 256 wide, u
  // runs from 10.5/256 to 18.5/256.
  const float uL = ((float)xPos + 0.5f) / tw, uR = uL + (float)width / tw;
  const float vT = ((float)yPos + 0.5f) / th, vB = vT + (float)height / th;
  out->u[0] = uL, out->u[1] = uL, out->u[2] = uR, out->u[3] = uR;
  out->v[0] = vT, out->v[1] = vB, out->v[2] = vB, out->v[3] = vT;
  out->context = nullptr;
  out->glyphFontIdx = 0;
}

// Colours are cut to one byte, so callers should stay within 0 to 255.
void SetVertex(_TBPrimVertex* v, float x, float y, float u, float t, int r, int g, int b, int a) {
  v->x = x;
  v->y = y;
  v->z = 0.0f;
  v->rgba[0] = (u8)r;
  v->rgba[1] = (u8)g;
  v->rgba[2] = (u8)b;
  v->rgba[3] = (u8)a;
  v->u = u;
  v->v = t;
}

// Splits the glyphs into lines; returns their number.
int BreakLines(bool wide, _TBPrintFontGlyph* glyphs, int count, const _TBFontFormatting* fmt,
               _TBFontLineInfo* lines, int maxLines) {
  // Lines are ranges inside glyphs, not copies. The newline or word break that ends a line belongs
  // to neither neighbour.
  int noofLines = 0;
  int start = 0;
  for (;;) {
    // Text beyond the last line allowed is left out.
    if (noofLines >= maxLines) break;
    int end = start;
    float width = 0.0f;
    bool tooWide = false;
    while (end < count && !IsNewline(wide, glyphs[end].charCode)) {
      width += glyphs[end].width;
      ++end;
      // Tested after the glyph is added, so end already lies past the one that did not fit.
      if (fmt->wrap && width > fmt->width) {
        tooWide = true;
        break;
      }
    }
    int next;
    if (!tooWide) {
      // A newline as the last glyph still leads to one more, empty line, unlike a wrap at the end
      // of the text.
      next = end < count ? end + 1 : -1;  // after the newline, or the end of the layout
    } else {
      // Looks back for the last word break. With glyphs 10 wide and a width of 50, "abc defg"
      // overflows at e; the search finds the space at 3, so the line is "abc" and the next starts
      // at d.
      int k = end - 1;
      while (k >= start && !IsWordBreak(wide, glyphs[k].charCode)) --k;
      if (k >= start) {
        next = k + 1;
        end = k;
      } else {
        // A word with no break is cut after the glyph that overflowed, which stays on this line.
        // At least one glyph is used up each time, so the loop always moves on.
        next = end;
      }
      // A wrap that used up the last glyph leaves no line behind it.
      if (next >= count) next = -1;
    }
    lines[noofLines].glyph = glyphs + start;
    lines[noofLines].noofGlyphs = end - start;
    ++noofLines;
    if (next < 0) break;
    start = next;
  }
  return noofLines;
}

}  // namespace

// Lays out a string and writes its vertices in three steps: look up the glyphs, split and measure
// the lines, then place the quads. It returns the number of lines, or 0 when there is nothing to
// lay out. The lines point into globalGlyphs, so the caller must be done with them before the next
// layout. vertBase needs room for four vertices per character.
int bPrintFontVerts(_TBPrimVertex* vertBase, _TBFontLineInfo* line, int maxLines, const _TBFont* font,
                    const unsigned short* string, int strLen, const _TBFontFormatting* formatting, int r, int g,
                    int b, int a, TBFontCallback callback, void* callbackContext) {
  if (!globalGlyphs) return 0;
  if (!font) {
    bkPrintf("bPrintFontVerts: *** ERROR : Invalid font pointer ***");
    return 0;
  }
  // The smaller of the two, so raising BMAX_PRINT_CHARS after the buffer was made cannot run past
  // its end.
  const int limit = BMAX_PRINT_CHARS < bFontGlyphCapacity ? BMAX_PRINT_CHARS : bFontGlyphCapacity;
  if (strLen > limit) {
    bkPrintf("bPrintFontVerts: *** WARNING : String length truncated to %d chars ***\n", limit);
    strLen = limit;
  }
  if (!string || strLen <= 0 || maxLines <= 0) return 0;

  const bool wide = IsWide(font);
  float tw, th;
  TextureSize(font, &tw, &th);
  for (int i = 0; i < strLen; ++i) MakeGlyph(font, string[i], tw, th, &globalGlyphs[i]);
  const int noofLines = BreakLines(wide, globalGlyphs, strLen, formatting, line, maxLines);

  float total = 0.0f;
  for (int l = 0; l < noofLines; ++l) {
    _TBFontLineInfo& li = line[l];
    // Measured afresh, because the width summed while breaking may include glyphs that moved to
    // the next line.
    li.width = 0.0f;
    li.height = font->lineHeight;
    for (int i = 0; i < li.noofGlyphs; ++i) {
      li.width += li.glyph[i].width;
      if (li.glyph[i].height > li.height) li.height = li.glyph[i].height;
    }
    total += li.height;
  }
  // There is one gap fewer than there are lines: three lines of 20 with a spacing of 2 make 64.
  total += formatting->lineSpace * (float)(noofLines - 1);

  // y grows upwards and top is the upper edge of the first line. In a box 100 high, text 64 high
  // starts 18 lower when centred and 36 lower at the bottom.
  float top = formatting->y;
  if (formatting->vertFormat == EBFONTFORMATTING_CENTRE)
    top -= (formatting->height - total) / 2.0f;
  else if (formatting->vertFormat == EBFONTFORMATTING_BOTTOM)
    top -= formatting->height - total;

  // Zeroed so that glyphIndex starts at 0; it is raised before each glyph's callback, which makes
  // the first one 1.
  _TBFontCallbackInfo info = {};
  info.vertexBase = vertBase;
  info.glyphs = globalGlyphs;
  info.context = callbackContext;
  _TBPrimVertex* v = vertBase;
  for (int l = 0; l < noofLines; ++l) {
    _TBFontLineInfo& li = line[l];
    float offset = 0.0f;
    if (formatting->horzFormat == EBFONTFORMATTING_CENTRE) {
      offset = (formatting->width - li.width) / 2.0f;
    } else if (formatting->horzFormat == EBFONTFORMATTING_RIGHT) {
      offset = formatting->width - li.width;
    } else if (formatting->horzFormat == EBFONTFORMATTING_JUSTIFY) {
      int breaks = 0;
      for (int i = 0; i < li.noofGlyphs; ++i) breaks += IsWordBreak(wide, li.glyph[i].charCode);
      // Lines with fewer than two word breaks stay left aligned. Otherwise the spare width is
      // shared out: a box of 200, a line of 170 and three breaks widen each break by 10.
      if (breaks > 1) {
        const float grow = (formatting->width - li.width) / (float)breaks;
        for (int i = 0; i < li.noofGlyphs; ++i)
          if (IsWordBreak(wide, li.glyph[i].charCode)) li.glyph[i].width += grow;
      }
    }
    float pen = formatting->x + offset;
    info.lineNumber = l;
    // v moves on by four vertices for every glyph in the line, even one that writes none.
    // bPrintFont and bdFontFormattedRect find a glyph's vertices by the same count.
    for (int i = 0; i < li.noofGlyphs; ++i, v += 4) {
      _TBPrintFontGlyph* gl = &li.glyph[i];
      info.glyphNumber = i;
      if (IsNewline(wide, gl->charCode)) {
        // takes no space and gets no vertices
      } else if (IsCommand(wide, gl->charCode)) {
        // A command draws nothing itself: its four vertices sit together at the pen for the
        // callback to change. With no callback they stay unwritten, and HasVertices makes the
        // readers skip them.
        if (callback) {
          for (int k = 0; k < 4; ++k) SetVertex(&v[k], pen, top, 0.0f, 0.0f, r, g, b, a);
          info.curVertex = v;
          info.curGlyph = gl;
          ++info.glyphIndex;
          callback(EBFONTCALLBACKREASON_COMMAND, &info);
        }
      } else {
        const float yt = top - (li.height - gl->height) / 2.0f;
        // The order is bottom left, top left, bottom right, top right, as a strip of two triangles
        // needs, so the texture corners are taken as 1, 0, 2, 3.
        SetVertex(&v[0], pen, yt - gl->height, gl->u[1], gl->v[1], r, g, b, a);
        SetVertex(&v[1], pen, yt, gl->u[0], gl->v[0], r, g, b, a);
        SetVertex(&v[2], pen + gl->width, yt - gl->height, gl->u[2], gl->v[2], r, g, b, a);
        SetVertex(&v[3], pen + gl->width, yt, gl->u[3], gl->v[3], r, g, b, a);
        if (callback) {
          info.curVertex = v;
          info.curGlyph = gl;
          ++info.glyphIndex;
          callback(EBFONTCALLBACKREASON_POLY, &info);
        }
      }
      pen += gl->width;
    }
    top -= li.height + formatting->lineSpace;
  }
  // Called once after the last line; the early returns above do not reach it.
  if (callback) callback(EBFONTCALLBACKREASON_COMPLETE, &info);
  return noofLines;
}

namespace {

// Whether the slot of a laid-out glyph holds vertices to draw or measure: newlines never do, and a
// command glyph only when a callback was given to fill them.
bool HasVertices(const _TBFont* font, const _TBPrintFontGlyph& g, TBFontCallback callback) {
  const bool wide = IsWide(font);
  if (IsNewline(wide, g.charCode)) return false;
  return callback || !IsCommand(wide, g.charCode);
}

// The glyphs one print may lay out into vb: a buffer smaller than the print buffers cuts the text
// with the layout's own warning (the layout cuts it at the print buffers).
int CapToBuffer(_TBVertexBuffer* vb, int strLen) {
  const int fits = vb->noofVertices / 4;
  const int limit = BMAX_PRINT_CHARS < bFontGlyphCapacity ? BMAX_PRINT_CHARS : bFontGlyphCapacity;
  // When the buffer is at least as big as the layout's limit, the string is passed on uncut so
  // that the warning is printed once, by the layout.
  if (strLen <= fits || fits >= limit) return strLen;
  bkPrintf("bPrintFontVerts: *** WARNING : String length truncated to %d chars ***\n", fits);
  return fits;
}

}  // namespace

// Lays the text out in the locked buffer, unlocks it and then draws glyph by glyph, because glyphs
// may differ in texture.
void bPrintFont(_TBVertexBuffer* vb, const _TBFont* font, const unsigned short* string, int strLen,
                const _TBFontFormatting* formatting, int r, int g, int b, int a, TBFontCallback callback,
                void* callbackContext) {
  if (!vb) return;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vb, 0);
  if (!verts) return;
  _TBFontLineInfo lines[BFONT_MAX_LINES];
  const int noofLines = bPrintFontVerts(verts, lines, BFONT_MAX_LINES, font, string, CapToBuffer(vb, strLen),
                                        formatting, r, g, b, a, callback, callbackContext);
  bdVertexBufferUnlock(vb);
  bool bound = false;
  _TBTexture* boundTexture = nullptr;
  int slot = 0;
  for (int l = 0; l < noofLines; ++l) {
    // slot goes up for skipped glyphs too, in step with the layout.
    for (int i = 0; i < lines[l].noofGlyphs; ++i, ++slot) {
      const _TBPrintFontGlyph& gl = lines[l].glyph[i];
      if (!HasVertices(font, gl, callback)) continue;
      // The bound flag is needed for the first glyph, as its texture may be null and would then
      // equal the starting value.
      if (!bound || gl.texture != boundTexture) {
        bdSetTexture(0, gl.texture);
        boundTexture = gl.texture;
        bound = true;
      }
      // Each glyph is a strip of its own: the third, slot 2, starts at vertex 8.
      bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, vb, slot * 4, 4);
    }
  }
}

void bdPrintFont(const _TBFont* font, const unsigned short* string, int strLen, const _TBFontFormatting* formatting,
                 int r, int g, int b, int a, TBFontCallback callback, void* callbackContext) {
  bPrintFont(vbText, font, string, strLen, formatting, r, g, b, a, callback, callbackContext);
}

// Measures by doing a real layout in vbText, so it replaces the vertices there and runs the
// callback as a print would. The result is left, bottom, right, top, and the return value is 1 if
// some glyph had vertices.
int bdFontFormattedRect(float* rect, const _TBFont* font, const unsigned short* string, int strLen,
                        const _TBFontFormatting* formatting, TBFontCallback callback, void* callbackContext) {
  // This return and the next leave rect unwritten, so it means something only after a result of 1.
  if (strLen <= 0 || !vbText) return 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vbText, 0);
  if (!verts) return 0;
  _TBFontLineInfo lines[BFONT_MAX_LINES];
  const int noofLines = bPrintFontVerts(verts, lines, BFONT_MAX_LINES, font, string, CapToBuffer(vbText, strLen),
                                        formatting, 0, 0, 0, 0, callback, callbackContext);
  // Starts inside out so that the first vertex replaces all four values.
  rect[0] = FLT_MAX;
  rect[1] = FLT_MAX;
  rect[2] = -FLT_MAX;
  rect[3] = -FLT_MAX;
  if (noofLines == 0) {
    bdVertexBufferUnlock(vbText);
    return 0;
  }
  bool seen = false;
  int slot = 0;
  for (int l = 0; l < noofLines; ++l) {
    for (int i = 0; i < lines[l].noofGlyphs; ++i, ++slot) {
      if (!HasVertices(font, lines[l].glyph[i], callback)) continue;
      for (int k = 0; k < 4; ++k) {
        const _TBPrimVertex& v = verts[slot * 4 + k];
        if (v.x < rect[0]) rect[0] = v.x;
        if (v.y < rect[1]) rect[1] = v.y;
        if (v.x > rect[2]) rect[2] = v.x;
        if (v.y > rect[3]) rect[3] = v.y;
        seen = true;
      }
    }
  }
  bdVertexBufferUnlock(vbText);
  return seen ? 1 : 0;
}

int bdFontExtent(const _TBFont* font, const unsigned short* string, int strLen, float* width, float* height,
                 TBFontCallback callback, void* callbackContext) {
  // Wrapping is off, so the zero width does not break the text; newlines still do.
  const _TBFontFormatting fmt = {0.0f, 0.0f, 0.0f, 0.0f, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0.0f};
  float rect[4];
  const int result = bdFontFormattedRect(rect, font, string, strLen, &fmt, callback, callbackContext);
  // With nothing measured, width and height keep the caller's values.
  if (result) {
    if (width) *width = rect[2] - rect[0];
    if (height) *height = rect[3] - rect[1];
  }
  return result;
}

// --- lite print ----------------------------------------------------------------------------------------

namespace {

// The loop shared by both table formats; entry looks up one character's position and size.
// Newlines, wrapping and commands have no meaning here, and globalGlyphs is not used. Returns the
// number of vertices written, four per character.
template <typename EntryFn>
int LiteVerts(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen, float x, float y,
              int r, int g, int b, int a, TBFontCallback callback, void* callbackContext, EntryFn entry) {
  if (!font || !string || strLen <= 0) return 0;
  float tw, th;
  TextureSize(font, &tw, &th);
  const float lh = font->lineHeight;
  _TBFontCallbackInfo info = {};
  info.vertexBase = verts;
  info.context = callbackContext;
  for (int i = 0; i < strLen; ++i) {
    int xPos, yPos, width, height;
    entry(string[i], &xPos, &yPos, &width, &height);
    // Texture edges are taken without the half texel that MakeGlyph adds.
    const float uL = (float)xPos / tw, uR = uL + (float)width / tw;
    const float vT = (float)yPos / th, vB = vT + (float)height / th;
    _TBPrimVertex* v = verts + i * 4;
    // The corners go round the quad: bottom left, top left, top right, bottom right. That suits
    // the quad list of bPrintFontLite, not the strips of the full print.
    SetVertex(&v[0], x, y - lh, uL, vB, r, g, b, a);
    SetVertex(&v[1], x, y, uL, vT, r, g, b, a);
    SetVertex(&v[2], x + (float)width, y, uR, vT, r, g, b, a);
    SetVertex(&v[3], x + (float)width, y - lh, uR, vB, r, g, b, a);
    if (callback) {
      info.curVertex = v;
      info.lineNumber = 0;
      info.glyphNumber = i;
      // Counts from 1, as in the full print; glyphs and curGlyph stay null because there is no
      // layout glyph to point to.
      info.glyphIndex = i + 1;
      callback(EBFONTCALLBACKREASON_POLY, &info);
    }
    x += (float)width;
  }
  return strLen * 4;
}

}  // namespace

// Passing false makes the codes 24 and 25 show the missing glyph instead of taking no room.
int bPrintFontLiteVerts(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen, float x,
                        float y, int r, int g, int b, int a, TBFontCallback callback, void* callbackContext) {
  return LiteVerts(verts, font, string, strLen, x, y, r, g, b, a, callback, callbackContext,
                   [&](unsigned short c, int* xp, int* yp, int* w, int* h) {
                     const _TBFontGlyphInfo* e = Entry8(font, c, false);
                     *xp = e->xPos, *yp = e->yPos, *w = e->width, *h = e->height;
                   });
}

// Reads the font as a 16-bit one without checking, so the caller must know its type, as
// bdPrintFontLiteVerts does.
int bPrintFontLiteVertsW(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen,
                         float x, float y, int r, int g, int b, int a, TBFontCallback callback,
                         void* callbackContext) {
  return LiteVerts(verts, font, string, strLen, x, y, r, g, b, a, callback, callbackContext,
                   [&](unsigned short c, int* xp, int* yp, int* w, int* h) {
                     const _TBFontUnicodeGlyphInfo* e = Entry16(font, c);
                     *xp = e->xPos, *yp = e->yPos, *w = e->width, *h = e->height;
                   });
}

int bdPrintFontLiteVerts(_TBPrimVertex* verts, const _TBFont* font, const unsigned short* string, int strLen,
                         float x, float y, int r, int g, int b, int a, TBFontCallback callback,
                         void* callbackContext) {
  if (!font) return 0;
  // A compressed font holds the 16-bit table: read as the 8-bit one it would be read past its end.
  if (IsWide(font))
    return bPrintFontLiteVertsW(verts, font, string, strLen, x, y, r, g, b, a, callback, callbackContext);
  return bPrintFontLiteVerts(verts, font, string, strLen, x, y, r, g, b, a, callback, callbackContext);
}

void bPrintFontLite(_TBVertexBuffer* vb, const _TBFont* font, const unsigned short* string, int strLen, float x,
                    float y, int r, int g, int b, int a, TBFontCallback callback, void* callbackContext) {
  if (!vb || !font || !string || strLen <= 0) return;
  // Four vertices per character, so a buffer of 400 vertices takes at most 100 characters.
  int limit = BMAX_PRINT_CHARS < vb->noofVertices / 4 ? BMAX_PRINT_CHARS : vb->noofVertices / 4;
  if (strLen > limit) {
    bkPrintf("bPrintFontLite: *** WARNING : String length truncated to %d chars ***\n", limit);
    strLen = limit;
  }
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vb, 0);
  if (!verts) return;
  const int count = bdPrintFontLiteVerts(verts, font, string, strLen, x, y, r, g, b, a, callback, callbackContext);
  // Unlocked before the count is tested, so the buffer is released even when there is nothing to
  // draw.
  bdVertexBufferUnlock(vb);
  if (count <= 0) return;
  // One texture serves the whole string, which allows a single draw call.
  bdSetTexture(0, font->texture);
  bdDrawPrimitiveVB(BDPRIMTYPE_QUADLIST_RING, vb, 0, count);
}

void bdPrintFontLite(const _TBFont* font, const unsigned short* string, int strLen, float x, float y, int r, int g,
                     int b, int a, TBFontCallback callback, void* callbackContext) {
  bPrintFontLite(vbText, font, string, strLen, x, y, r, g, b, a, callback, callbackContext);
}
