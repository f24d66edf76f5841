// The sample disc's font source: settings read into the Unifont font options, and lines refused.
#include <gtest/gtest.h>

#include "fontWriter.h"

namespace {

// Passes small source texts to ParseFontSource, which fills the options or returns false with a
// message.
TEST(FontSource, SettingsBecomeTheFontsOptions) {
  qftools::UnifontFontOptions o;
  std::string error;
  ASSERT_TRUE(qftools::ParseFontSource("# comment\ntype 16bit\nscale 2\nformat i8\nchars A\xC3\xA9\xE3\x81\x82\nchars B\n", &o,
                                       &error))
      << error;
  EXPECT_EQ(o.fontType, qftools::kFont16Bit);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.textureFormat, qftools::kTexI8);
  // Both chars lines add to one list, in file order. The bytes C3 A9 decode to 0xE9 and E3 81 82
  // to 0x3042.
  EXPECT_EQ(o.codes, (std::vector<uint32_t>{'A', 0xE9, 0x3042, 'B'}));
}

TEST(FontSource, BadLinesAreRefusedByNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"type 7bit\n", "line 1"},
      {"\nscale 9\n", "line 2"},
      {"format jpeg\n", "line 1"},
      {"chars \xE3\x81\n", "malformed UTF-8"},
      {"chars \xFF\n", "malformed UTF-8"},
      {"colour red\n", "unknown setting 'colour'"},
  };
  for (const auto& c : cases) {
    qftools::UnifontFontOptions o;
    std::string error;
    EXPECT_FALSE(qftools::ParseFontSource(c.text, &o, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
