// The loading text: the line it finds in the game text, and the wave its letters ride.
#include <math.h>

#include <string>

#include "../PackageHandler/packageFixture.h"
#include "Game/CGlobalData.h"
#include "Game/UtilLoadingText.h"
#include "bKernel/crc.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "fontWriter.h"
#include "stringTableWriter.h"

namespace {

using namespace pakfix;

// Stops at the terminating zero, and turns a null pointer into an empty string, so a line that was
// not found fails the comparison instead of crashing the test.
std::u16string Text(const unsigned short* s) {
  std::u16string out;
  while (s && *s) out += (char16_t)*s++;
  return out;
}

class LoadingText : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    // Has to follow the assignment above, which replaces the whole object, m_xStringCRCs included.
    g_globalData.m_xStringCRCs.Init();
    qftools::StringTableDesc table;
    for (const char* id : {"TITLE_LOADING", "OTHER"}) {
      qftools::StringEntryDesc e;
      e.id = id;
      e.text = std::string(id) == "OTHER" ? u"Other" : u"Loading";
      table.entries.push_back(e);
    }
    qftools::FontDesc font;
    // One glyph is enough: the tests need a font to be present, and none of them draws text with
    // it.
    font.glyphs.push_back({65, 0, 0, 8, 8});
    PutPackage("text", qftools::BuildPackage("text", {{"gametext.uk", qftools::BuildStringTable(table), {qftools::Tag("STAB")}},
                                                      {"mainfont", qftools::BuildFont(font), {qftools::Tag("FONT")}}}));
    ASSERT_GE(LoadNeeded("text", modeA), 0);
    // Both clients below name their package by this lower-case CRC, so it must be made from the
    // name given to PutPackage.
    const unsigned int pak = bkStringLwrCRC("text", 0);
    gameText = static_cast<CFStringTableResource*>(
        feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CFStringTableResource(pak, "gametext"), modeA, 0));
    mainFont = feResourceHandler->RegisterClient(new ("File", 0, 0x100D) CFResourceClient(pak, "mainfont", EFRESCLIENT_FONT),
                                                 modeA, 0);
  }
  void TearDown() override {
    // The globals let go of the text and the font before the two clients are released, so no stale
    // pointer stays behind in them.
    g_globalData = CGlobalData();
    gameText->Release();
    mainFont->Release();
    PackageTest::TearDown();
  }
  CFStringTableResource* gameText = nullptr;
  CFResourceClient* mainFont = nullptr;
};

}  // namespace

TEST_F(LoadingText, TheLineIsTitleLoadingOrTheOneAskedForAndNothingWithoutFontTextOrLine) {
  EXPECT_EQ(UtilFindLoadingText(0), nullptr) << "no game text or font yet";
  g_globalData.m_pxGameText = gameText;
  EXPECT_EQ(UtilFindLoadingText(0), nullptr) << "no main font";
  g_globalData.m_pxMainFont = mainFont;
  // Checked first so that a table that failed to load is reported here, not as a missing line
  // below.
  ASSERT_NE(gameText->stringTablePtr, nullptr);
  EXPECT_EQ(Text(UtilFindLoadingText(0)), u"Loading");
  EXPECT_EQ(Text(UtilFindLoadingText(bkStringCRC("OTHER", 0))), u"Other");
  EXPECT_EQ(UtilFindLoadingText(bkStringCRC("MISSING", 0)), nullptr);
  UtilRenderLoadingText(bkStringCRC("MISSING", 0));  // draws nothing, and needs no display for it
}

TEST_F(LoadingText, EachGlyphRidesAWaveOfItsIndexAndTheRunningTime) {
  _TBPrimVertex quad[4] = {};
  _TBFontCallbackInfo info = {};
  info.curVertex = quad;
  info.glyphIndex = 3;
  // With index 3 and 0.5 s the angle is 3 * 5 + 0.5 * 4 = 17 radians, and sin(17) * 2 is about
  // -1.92. The vertices start at y = 0, so their final y is the offset itself.
  CFSystem::timeRunningSeconds = 0.5f;
  EXPECT_EQ(LoadingFontCallback(EBFONTCALLBACKREASON_COMPLETE, &info), 1);
  EXPECT_EQ(quad[0].y, 0.0f) << "only glyph polygons move";
  EXPECT_EQ(LoadingFontCallback(EBFONTCALLBACKREASON_POLY, &info), 1);
  const float dy = sinf(3 * 5.0f + 0.5f * 4.0f) * 2.0f;
  for (const _TBPrimVertex& v : quad) EXPECT_FLOAT_EQ(v.y, dy);
  // The clock is static and outlives the test, so it is put back to zero.
  CFSystem::timeRunningSeconds = 0.0f;
}
