// A whole frame of text compared exactly with the image kept under golden/: a Unifont-made 8-bit font
// and a 16-bit font with Japanese text (wrapped, centred and justified), the boot-ROM font, a splash
// and a subtitle line in its box. Set QF_REGEN_GOLDEN=1 to write the image afresh (then look at it
// before keeping it).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "../Display/display_support.h"
#include "bDisplay/splash.h"
#include "bDisplay/subtitle.h"
#include "fontUnifont.h"
#include "fontfix.h"
#include "qfgolden.h"
#include "splashWriter.h"
#include "subtitleWriter.h"

namespace {

std::vector<unsigned short> Utf16(const std::u16string& s) {
  std::vector<unsigned short> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

int Subtitle(EBSubtitleReasonCode, _TBSubtitleParams* params, void* context) {
  params->string = (unsigned short*)context;
  return 1;
}

class TextFrame : public dtest::Display {
 protected:
  void TearDown() override {
    bSubtitlesEnabled = 0;
    bSubtitles = nullptr;
    bSubtitleNext = nullptr;
    bSubtitleFont = nullptr;
    bSubtitleCallback = nullptr;
    bSubtitleParams = {};
    for (void* b : blocks) bkHeapFree(b);
    dtest::Display::TearDown();
  }
  _TBFont* Unifont(const qftools::UnifontFontOptions& options) {
    qftools::FontDesc desc;
    std::string error;
    EXPECT_TRUE(qftools::BuildUnifontFont(options, &desc, &error)) << error;
    _TBFont* f = fontfix::HeapFont(qftools::BuildFont(desc, &error));
    EXPECT_NE(f, nullptr) << error;
    blocks.push_back(f);
    return f;
  }
  void Check(const char* name) {
    bdFlip(0, 0, 0, 127, 0);
    qftest::ExpectScreenshotGolden("Fonts", name, dir_);
  }
  std::vector<void*> blocks;
};

TEST_F(TextFrame, BothFontsASplashAndASubtitle) {
  qftools::UnifontFontOptions latin;
  latin.fontType = qftools::kFont8Bit;
  _TBFont* f8 = Unifont(latin);
  const std::u16string japanese = u"こんにちは、世界。日本語の文字もあります。";
  const std::u16string english = u"The quick brown fox jumps over the lazy dog: wrapped, centred and justified.";
  qftools::UnifontFontOptions wide;
  wide.fontType = qftools::kFont16Bit;
  wide.extraHexPath = qftools::UnifontPath("unifont_jp.hex");
  for (char16_t c : japanese + english) wide.codes.push_back(c);
  _TBFont* f16 = Unifont(wide);
  ASSERT_TRUE(f8 && f16);

  bdFlip(16, 20, 40, 127, 0);  // the background of the frame drawn next
  ASSERT_EQ(dtest::BeginFlat2DScene(), 1);

  // A splash placed by its top-left pixel: a gradient with a frame.
  qftools::RgbaImage picture = qftools::MakeImage(160, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool edge = x < 2 || y < 2 || x >= 158 || y >= 94;
      picture.Set(x, y, edge ? 0xFFFFFFFFu : (uint32_t)(x * 255 / 159) << 24 | (uint32_t)(y * 255 / 95) << 16 | 0x80FFu);
    }
  std::vector<uint8_t> splashImage = qftools::BuildSplash(picture, qftools::kTexRGB565);
  void* splashBlock = fontfix::HeapImage(splashImage);
  blocks.push_back(splashBlock);
  _TBSplash* splash = (_TBSplash*)bFixupTextureImage(splashBlock, (int)splashImage.size(), "splash");
  ASSERT_NE(splash, nullptr);
  bdDrawSplash(splash, 460, 16, 0);

  // The 8-bit font: Latin-1 text through the full print and the lite print.
  std::vector<unsigned short> latin1 = fontfix::Text("Fonts: \xC9t\xE9 \xE0 la plage, na\xEFve \xDC" "ber \xA9 2026");
  _TBFontFormatting top = {-300, 236, 400, 40, EBFONTFORMATTING_LEFT, EBFONTFORMATTING_TOP, 0, 0};
  bdPrintFont(f8, latin1.data(), (int)latin1.size() - 1, &top, 128, 128, 128, 128, nullptr, nullptr);
  std::vector<unsigned short> lite = fontfix::Text("Lite print: one line, no formatting.");
  bdPrintFontLite(f8, lite.data(), (int)lite.size() - 1, -300, 210, 128, 100, 40, 128, nullptr, nullptr);

  // The 16-bit font: Japanese centred in a box, English wrapped and justified.
  std::vector<unsigned short> jp = Utf16(japanese);
  _TBFontFormatting centred = {-300, 170, 260, 60, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_CENTRE, 1, 2};
  bdPrintFont(f16, jp.data(), (int)jp.size() - 1, &centred, 60, 128, 60, 128, nullptr, nullptr);
  std::vector<unsigned short> en = Utf16(english);
  _TBFontFormatting justified = {-300, 90, 300, 80, EBFONTFORMATTING_JUSTIFY, EBFONTFORMATTING_TOP, 1, 0};
  bdPrintFont(f16, en.data(), (int)en.size() - 1, &justified, 128, 128, 128, 128, nullptr, nullptr);

  // The boot-ROM font, as the disc-error screen prints it.
  bdSetIdentityObjectMatrix();
  const char* rom[3] = {"The disc could not be read.", "Please read the instruction", "manual for more information."};
  for (int i = 0; i < 3; ++i) {
    std::vector<unsigned short> line = fontfix::Text(rom[i]);
    bdPrintROMFont(line.data(), (int)line.size() - 1, 40, 16 - 16 * i, 127, 127, 0, 127, 16, nullptr);
  }
  bdFreeROMFont();

  // A subtitle line in its box, below the centre. The 16-bit font has no capital S: the missing glyph
  // (Unifont's replacement character) stands in for it.
  qftools::SubtitleItemDesc item;
  item.duration = 2000.0f;
  item.r = 127, item.g = 110, item.b = 60, item.a = 127;
  item.identifier = "line1";
  std::vector<uint8_t> subs = qftools::BuildSubtitles({item});
  void* subsBlock = fontfix::HeapImage(subs);
  blocks.push_back(subsBlock);
  bSubtitles = bFixupSubtitleImage(subsBlock, (int)subs.size());
  ASSERT_NE(bSubtitles, nullptr);
  bSubtitleNext = bSubtitles->Items();
  bSubtitleIndex = 0;
  bSubtitlesTimeElapsed = 0;
  bSubtitleFont = f16;
  std::vector<unsigned short> line = Utf16(u"Subtitles: こんにちは、世界。");
  bSubtitleCallback = Subtitle;
  bSubtitleCBContext = line.data();
  bSubtitlesEnabled = 1;
  ASSERT_EQ(bVideoUpdateSubtitles(20.0f, nullptr), 1);
  bdEndScene();
  Check("text_frame");
}

}  // namespace
