// The boot-ROM font stand-in: the unpacked header and sheets of both encodings, and the cells of
// characters.
#include <gtest/gtest.h>

#include <vector>

#include "fontUnifont.h"
#include "sdk/gxenum.h"
#include "sdk/os.h"

namespace {

// Texel (x, y) of an I4 sheet (8 x 8 tiles, two texels a byte, the left one high).
int Texel(const u8* sheet, int sheetWidth, int x, int y) {
  const u8* tile = sheet + ((y / 8) * (sheetWidth / 8) + x / 8) * 32;
  const u8 b = tile[(y % 8) * 4 + (x % 8) / 2];
  return x & 1 ? b & 15 : b >> 4;
}

struct RomFont : ::testing::Test {
  void TearDown() override { PLHostSetFontEncode(OS_FONT_ENCODE_ANSI); }
  std::vector<u8> Init(u16 encode) {
    PLHostSetFontEncode(encode);
    std::vector<u8> buf((encode == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI) + 64, 0xCD);
    OSFontHeader* h = (OSFontHeader*)(((uintptr_t)buf.data() + 31) & ~(uintptr_t)31);
    offset = (size_t)((u8*)h - buf.data());
    EXPECT_TRUE(OSInitFont(h));
    return buf;
  }
  // The glyph drawn in a cell matches Unifont's bitmap of the character.
  void ExpectGlyph(const OSFontHeader* h, const char* text, uint32_t unicode, const qftools::UnifontMap& uni) {
    void* image = nullptr;
    s32 x = -1, y = -1, w = -1;
    OSGetFontTexture(text, &image, &x, &y, &w);
    ASSERT_NE(image, nullptr);
    const qftools::UnifontGlyph& g = uni.at(unicode);
    EXPECT_EQ(w, g.width) << text;
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col)
        ASSERT_EQ(Texel((const u8*)image, h->sheetWidth, x + col, y + row), col < g.width && g.Pixel(col, row) ? 15 : 0)
            << text << " at " << col << "," << row;
  }
  size_t offset = 0;
};

TEST_F(RomFont, TheAnsiFontFitsItsBufferAndDrawsUnifontsLatinGlyphs) {
  EXPECT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
  std::vector<u8> buf = Init(OS_FONT_ENCODE_ANSI);
  const OSFontHeader* h = (const OSFontHeader*)(buf.data() + offset);
  EXPECT_EQ(h->fontType, OS_FONT_ENCODE_ANSI);
  EXPECT_EQ(h->sheetFormat, GX_TF_I4);
  EXPECT_EQ(h->cellWidth, 16);
  EXPECT_EQ(h->cellHeight, 16);
  EXPECT_EQ(h->ascent + h->descent, h->cellHeight);
  EXPECT_EQ(h->sheetWidth, 256);
  EXPECT_EQ(((uintptr_t)h + h->sheetImage) % 32, 0u) << "sheets are 32-byte aligned";
  EXPECT_LE(h->sheetImage + h->sheetCount * h->sheetSize, OS_FONT_SIZE_ANSI);
  EXPECT_EQ(buf[offset + OS_FONT_SIZE_ANSI], 0xCD) << "nothing written past the buffer";

  qftools::UnifontMap uni;
  ASSERT_TRUE(qftools::ReadUnifontHex(qftools::UnifontPath(), &uni));
  ExpectGlyph(h, "A", 'A', uni);
  ExpectGlyph(h, "\xE9", 0xE9, uni);   // e acute, Latin-1
  ExpectGlyph(h, "\x80", 0x20AC, uni);  // the euro sign of Windows-1252
  // A control character and an undefined code show the '?' glyph.
  for (const char* text : {"\x01", "\x81"}) {
    void *missing = nullptr, *question = nullptr;
    s32 x0, y0, w0, x1, y1, w1;
    OSGetFontTexture(text, &missing, &x0, &y0, &w0);
    OSGetFontTexture("?", &question, &x1, &y1, &w1);
    EXPECT_EQ(missing, question);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    EXPECT_EQ(w0, w1);
  }
  const char* abc = "ab";
  EXPECT_EQ(OSGetFontTexture(abc, nullptr, nullptr, nullptr, nullptr), abc + 1);
}

TEST_F(RomFont, TheShiftJisFontHoldsKanaAndKanjiInItsBuffer) {
  std::vector<u8> buf = Init(OS_FONT_ENCODE_SJIS);
  const OSFontHeader* h = (const OSFontHeader*)(buf.data() + offset);
  EXPECT_EQ(h->fontType, OS_FONT_ENCODE_SJIS);
  EXPECT_LE(h->sheetImage + h->sheetCount * h->sheetSize, OS_FONT_SIZE_SJIS);
  EXPECT_EQ(buf[offset + OS_FONT_SIZE_SJIS], 0xCD);
  qftools::UnifontMap uni;
  // The Japanese glyphs replace Unifont's own where both have one.
  ASSERT_TRUE(qftools::ReadUnifontHex(qftools::UnifontPath(), &uni));
  ASSERT_TRUE(qftools::ReadUnifontHex(qftools::UnifontPath("unifont_jp.hex"), &uni));
  ExpectGlyph(h, "\x82\xA0", 0x3042, uni);  // hiragana a
  ExpectGlyph(h, "\x88\x9F", 0x4E9C, uni);  // the first kanji of level 1
  const char* two = "\x82\xA0x";
  EXPECT_EQ(OSGetFontTexture(two, nullptr, nullptr, nullptr, nullptr), two + 2) << "a double-byte code is one character";
}

TEST_F(RomFont, InitialisingWithoutABufferFails) { EXPECT_FALSE(OSInitFont(nullptr)); }

}  // namespace
