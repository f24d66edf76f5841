// Font layout without drawing: glyphs from both table kinds, lines, wrap, alignment, justification,
// vertices, the callback, the length cap and the lite print's vertices.
#include <gtest/gtest.h>

#include <vector>

#include "fontfix.h"

namespace {

using fontfix::Text;

struct Layout : fontfix::FontHeap {
  // Lays text out into verts and lines; returns the line count.
  int Lay(const _TBFont* font, const std::vector<unsigned short>& text, const _TBFontFormatting& fmt,
          TBFontCallback cb = nullptr, void* ctx = nullptr) {
    verts.assign(4 * text.size() + 4, _TBPrimVertex{});
    return bPrintFontVerts(verts.data(), lines, BFONT_MAX_LINES, font, text.data(), (int)text.size() - 1, &fmt, 1, 2, 3,
                           4, cb, ctx);
  }
  static _TBFontFormatting Fmt(float width = 0, EBFontFormatting h = EBFONTFORMATTING_LEFT,
                               EBFontFormatting v = EBFONTFORMATTING_TOP, int wrap = 0, float height = 0) {
    return {0.0f, 0.0f, width, height, h, v, wrap, 0.0f};
  }
  // The glyph codes of line l.
  std::vector<int> Codes(int l) const {
    std::vector<int> c;
    for (int i = 0; i < lines[l].noofGlyphs; ++i) c.push_back(lines[l].glyph[i].charCode);
    return c;
  }
  std::vector<_TBPrimVertex> verts;
  _TBFontLineInfo lines[BFONT_MAX_LINES];
};

TEST_F(Layout, NewlinesEndLinesAndAFinalNewlineLeavesAnEmptyLine) {
  _TBFont* f8 = Make(fontfix::Font8());
  _TBFont* f16 = Make(fontfix::Font16({27, 32, 'a', 'b', 'c'}));
  EXPECT_EQ(Lay(f8, Text(""), Fmt()), 0) << "an empty string lays out nothing";
  // 8-bit fonts break on character 25, 16-bit fonts on 30.
  struct Case {
    _TBFont* font;
    char nl;
  } cases[] = {{f8, 25}, {f16, 30}};
  for (const Case& c : cases) {
    std::string ab = std::string("ab") + c.nl + "c";
    ASSERT_EQ(Lay(c.font, Text(ab), Fmt()), 2);
    EXPECT_EQ(lines[0].noofGlyphs, 2);
    EXPECT_EQ(lines[1].noofGlyphs, 1);
    EXPECT_EQ(lines[1].glyph, lines[0].glyph + 3) << "the newline belongs to no line";
    EXPECT_EQ(lines[0].width, 20.0f);
    EXPECT_EQ(lines[0].height, 16.0f);
    ASSERT_EQ(Lay(c.font, Text(std::string("ab") + c.nl), Fmt()), 2);
    EXPECT_EQ(lines[1].noofGlyphs, 0);
  }
}

TEST_F(Layout, WrapBreaksAtTheLastWordBreakOrAfterTheGlyphThatCrossesTheWidth) {
  // 16-bit fonts break words at spaces; 8-bit fonts at character 27.
  _TBFont* f16 = Make(fontfix::Font16({27, 32, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  _TBFont* f8 = Make(fontfix::Font8());
  ASSERT_EQ(Lay(f16, Text("abc def"), Fmt(50, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 2);
  EXPECT_EQ(Codes(0), (std::vector<int>{'a', 'b', 'c'}));
  EXPECT_EQ(lines[1].glyph, lines[0].glyph + 4) << "the second line starts at the fifth glyph";
  ASSERT_EQ(Lay(f8, Text("abc\x1b" "def"), Fmt(50, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 2);
  EXPECT_EQ(lines[0].noofGlyphs, 3);
  EXPECT_EQ(lines[1].glyph, lines[0].glyph + 4);

  // One word wider than the box: the line keeps the glyph that crossed the width.
  ASSERT_EQ(Lay(f16, Text("abcdefgh"), Fmt(35, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 2);
  EXPECT_EQ(lines[0].noofGlyphs, 4);
  EXPECT_EQ(lines[1].noofGlyphs, 4);
  // A word that fits stays on one line, and a wrap that uses the last glyph leaves no empty line.
  EXPECT_EQ(Lay(f16, Text("abc"), Fmt(30, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 1);
  EXPECT_EQ(Lay(f16, Text("abcd"), Fmt(35, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 1);
  // A newline inside a wrapped text still ends its line.
  ASSERT_EQ(Lay(f16, Text("ab\x1e" "cd"), Fmt(100, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 1)), 2);
  EXPECT_EQ(lines[1].glyph, lines[0].glyph + 3);
}

TEST_F(Layout, LinesStopAtTheLineLimit) {
  _TBFont* f = Make(fontfix::Font8());
  std::vector<unsigned short> text;
  for (int i = 0; i < 100; ++i) text.insert(text.end(), {'a', 25});
  text.push_back(0);
  EXPECT_EQ(Lay(f, text, Fmt()), BFONT_MAX_LINES);
}

TEST_F(Layout, GlyphQuadsCarryTheirCornersTextureCoordinatesAndColour) {
  _TBFont* f = Make(fontfix::Font8());
  ASSERT_EQ(Lay(f, Text("AB"), {100.0f, 50.0f, 0, 0, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0}), 1);
  // 'A' (65) sits at texel (8, 32) of the 64 x 64 page, 10 x 8 texels; the quad is 16 high.
  const float uL = 8.5f / 64, uR = uL + 10.0f / 64, vT = 32.5f / 64, vB = vT + 8.0f / 64;
  const struct {
    float x, y, u, v;
  } want[4] = {{100, 34, uL, vB}, {100, 50, uL, vT}, {110, 34, uR, vB}, {110, 50, uR, vT}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(verts[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(verts[i].y, want[i].y) << i;
    EXPECT_FLOAT_EQ(verts[i].u, want[i].u) << i;
    EXPECT_FLOAT_EQ(verts[i].v, want[i].v) << i;
    EXPECT_EQ(verts[i].z, 0.0f);
    EXPECT_EQ(verts[i].rgba[0], 1);
    EXPECT_EQ(verts[i].rgba[3], 4);
  }
  EXPECT_FLOAT_EQ(verts[4].x, 110.0f) << "the pen moved by the glyph's width";
}

TEST_F(Layout, AlignmentMovesLinesInsideTheBox) {
  _TBFont* f = Make(fontfix::Font16({27, 32, 'a', 'b'}));
  struct Case {
    EBFontFormatting h, v;
    float x, y;  // top-left corner of the first glyph of "ab" (20 wide, 16 high) in a 100 x 60 box
  } cases[] = {
      {EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0},
      {EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_CENTRE, 40, -22},
      {EBFONTFORMATTING_RIGHT, EBFONTFORMATTING_BOTTOM, 80, -44},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Lay(f, Text("ab"), Fmt(100, c.h, c.v, 0, 60)), 1);
    EXPECT_FLOAT_EQ(verts[1].x, c.x) << c.h;
    EXPECT_FLOAT_EQ(verts[1].y, c.y) << c.v;
  }
  // Line spacing adds to the total height: two lines of 16 with a gap of 4, centred in 60.
  _TBFontFormatting fmt = Fmt(100, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_CENTRE, 0, 60);
  fmt.lineSpace = 4;
  ASSERT_EQ(Lay(f, Text("a\x1e" "b"), fmt), 2);
  EXPECT_FLOAT_EQ(verts[1].y, -12.0f);
  EXPECT_FLOAT_EQ(verts[5].y, -32.0f);
}

TEST_F(Layout, JustifyStretchesTheWordBreaksOfALineWithMoreThanOne) {
  _TBFont* f = Make(fontfix::Font16({27, 32, 'a', 'b'}));
  ASSERT_EQ(Lay(f, Text("ab a"), Fmt(100, EBFONTFORMATTING_JUSTIFY)), 1);
  EXPECT_FLOAT_EQ(verts[3 * 4 + 2].x, 40.0f) << "one break only: unstretched and left-aligned";
  ASSERT_EQ(Lay(f, Text("a b a b"), Fmt(100, EBFONTFORMATTING_JUSTIFY)), 1);
  // 70 wide with 3 breaks in 100: each break grows by 10.
  EXPECT_FLOAT_EQ(lines[0].glyph[1].width, 20.0f);
  EXPECT_FLOAT_EQ(verts[6 * 4 + 2].x, 100.0f) << "the last glyph ends at the box's edge";
}

TEST_F(Layout, MissingCharactersShowTheMissingGlyph) {
  // 16-bit: a code the font lacks is drawn as code 27.
  _TBFont* f16 = Make(fontfix::Font16({27, 32, 'a'}));
  ASSERT_EQ(Lay(f16, Text("a\x7f"), Fmt()), 1);
  EXPECT_EQ(lines[0].glyph[1].charCode, 0x7f);
  const _TBFontUnicodeGlyphInfo* missing = bFindGlyphW((_TBFontUnicode*)f16, 27);
  EXPECT_FLOAT_EQ(lines[0].glyph[1].u[0], (missing->xPos + 0.5f) / 64);
  // 8-bit: an entry of width 0 is drawn as entry 0.
  _TBFont* f8 = Make(fontfix::Font8(10, {'Q'}));
  ASSERT_EQ(Lay(f8, Text("Q"), Fmt()), 1);
  EXPECT_EQ(lines[0].glyph[0].charCode, 'Q' - 27);
  EXPECT_FLOAT_EQ(lines[0].glyph[0].u[0], (f8->glyphs[0].xPos + 0.5f) / 64);
  EXPECT_EQ(lines[0].glyph[0].width, 10.0f);
}

TEST_F(Layout, EightBitCodesOutsideTheTableShowTheMissingGlyphAndCommandsTakeNoSpace) {
  _TBFont* f8 = Make(fontfix::Font8());
  // Codes below 27 (but 24 and 25) and above 255 have no entry: they show entry 0.
  std::vector<unsigned short> text = {10, 26, 300, 0xFFFF, 24, 'A', 0};
  ASSERT_EQ(Lay(f8, text, Fmt()), 1);
  ASSERT_EQ(lines[0].noofGlyphs, 6);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(lines[0].glyph[i].u[0], (f8->glyphs[0].xPos + 0.5f) / 64) << i;
    EXPECT_EQ(lines[0].glyph[i].width, 10.0f) << i;
  }
  EXPECT_EQ(lines[0].glyph[4].charCode, BFONT_GLYPH_COMMAND);
  EXPECT_EQ(lines[0].glyph[4].width, 0.0f);
  // Without a callback the command glyph gets no vertices; 'A' keeps its own slot after it.
  EXPECT_FLOAT_EQ(verts[4 * 4 + 1].x, 0.0f);
  EXPECT_FLOAT_EQ(verts[4 * 4 + 1].y, 0.0f);
  EXPECT_EQ(verts[4 * 4 + 1].rgba[0], 0) << "not written";
  EXPECT_FLOAT_EQ(verts[5 * 4 + 1].x, 40.0f);
}

struct Call {
  EBFontCallbackReason reason;
  int line, glyphNumber, glyphIndex;
  long vertex;
};
int Record(EBFontCallbackReason reason, _TBFontCallbackInfo* info) {
  auto* calls = (std::vector<Call>*)info->context;
  calls->push_back({reason, info->lineNumber, info->glyphNumber, info->glyphIndex,
                    info->curVertex ? (long)(info->curVertex - info->vertexBase) : -1});
  // The callback may move the glyph.
  if (reason == EBFONTCALLBACKREASON_POLY) info->curVertex[0].x += 1000.0f;
  return 0;
}

TEST_F(Layout, TheCallbackSeesEveryGlyphInOrderAndThenTheEnd) {
  _TBFont* f = Make(fontfix::Font8());
  std::vector<Call> calls;
  ASSERT_EQ(Lay(f, Text("a\x18" "b\x19" "c"), Fmt(), Record, &calls), 2);
  ASSERT_EQ(calls.size(), 5u);
  const Call want[5] = {{EBFONTCALLBACKREASON_POLY, 0, 0, 1, 0},
                        {EBFONTCALLBACKREASON_COMMAND, 0, 1, 2, 4},
                        {EBFONTCALLBACKREASON_POLY, 0, 2, 3, 8},
                        {EBFONTCALLBACKREASON_POLY, 1, 0, 4, 12},
                        {EBFONTCALLBACKREASON_COMPLETE, 1, 0, 4, 12}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(calls[i].reason, want[i].reason) << i;
    EXPECT_EQ(calls[i].line, want[i].line) << i;
    EXPECT_EQ(calls[i].glyphNumber, want[i].glyphNumber) << i;
    EXPECT_EQ(calls[i].glyphIndex, want[i].glyphIndex) << i;
    EXPECT_EQ(calls[i].vertex, want[i].vertex) << i;
  }
  EXPECT_FLOAT_EQ(verts[0].x, 1000.0f) << "the callback's change stays";
  EXPECT_FLOAT_EQ(verts[4].x, 10.0f) << "a command glyph: four vertices of zero size at the pen";
  EXPECT_FLOAT_EQ(verts[7].x, 10.0f);
}

TEST_F(Layout, TooLongAStringIsCutAtThePrintBufferWithAWarning) {
  _TBFont* f = Make(fontfix::Font8(1));
  std::vector<unsigned short> text(2001, 'a');
  text.back() = 0;
  int n = 0;
  std::string log = LogOf([&] { n = Lay(f, text, Fmt()); });
  ASSERT_EQ(n, 1);
  EXPECT_EQ(lines[0].noofGlyphs, 1024);
  EXPECT_NE(log.find("bPrintFontVerts: *** WARNING : String length truncated to 1024 chars ***\n"), std::string::npos);
  log = LogOf([&] {
    EXPECT_EQ(bPrintFontVerts(verts.data(), lines, 64, nullptr, text.data(), 3, nullptr, 0, 0, 0, 0, nullptr, nullptr), 0);
  });
  EXPECT_NE(log.find("bPrintFontVerts: *** ERROR : Invalid font pointer ***"), std::string::npos);
}

TEST_F(Layout, TheLitePrintWritesOneQuadPerCharacterInPerimeterOrder) {
  _TBFont* f8 = Make(fontfix::Font8());
  std::vector<_TBPrimVertex> v(12);
  std::vector<unsigned short> text = {'A', 25, 'B'};
  ASSERT_EQ(bdPrintFontLiteVerts(v.data(), f8, text.data(), 3, 5.0f, 100.0f, 9, 9, 9, 9, nullptr, nullptr), 12);
  const float uL = 8.0f / 64, uR = uL + 10.0f / 64, vT = 32.0f / 64, vB = vT + 8.0f / 64;
  const struct {
    float x, y, u, v;
  } want[4] = {{5, 84, uL, vB}, {5, 100, uL, vT}, {15, 100, uR, vT}, {15, 84, uR, vB}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, want[i].y) << i;
    EXPECT_FLOAT_EQ(v[i].u, want[i].u) << i;
    EXPECT_FLOAT_EQ(v[i].v, want[i].v) << i;
  }
  // No newline handling: character 25 is outside the table and shows the missing glyph.
  EXPECT_FLOAT_EQ(v[4].u, f8->glyphs[0].xPos / 64.0f);
  EXPECT_FLOAT_EQ(v[8].x, 25.0f);

  // A compressed font has the 16-bit table and is read as one.
  _TBFont* fc = Make(fontfix::Font16({27, 32, 'A'}, 12, qftools::kFontCompressed));
  ASSERT_EQ(bdPrintFontLiteVerts(v.data(), fc, text.data(), 1, 0.0f, 0.0f, 9, 9, 9, 9, nullptr, nullptr), 4);
  EXPECT_FLOAT_EQ(v[2].x, 12.0f);
}

}  // namespace
