// Loading "FONT", "LTMX", "SPLA" and "SUBT" resources from packages: fix-ups, deletion, a second load
// from the same in-memory image, and tables of malformed images refused with a logged error.
#include <gtest/gtest.h>

#include <functional>

#include "../Files/discFixture.h"
#include "bDisplay/font.h"
#include "bDisplay/lightMatrix.h"
#include "bDisplay/splash.h"
#include "bDisplay/subtitle.h"
#include "fontfix.h"
#include "lightMatrixWriter.h"
#include "splashWriter.h"
#include "subtitleWriter.h"

namespace {

using discfix::DiscTest;
using discfix::HeapCopy;
using qftools::Tag;

// The tests wrap images from the writers in packages, load them and inspect the resources that
// result. InMemory opens a package from a heap copy and leaves closing it to TearDown, while
// packages opened from the fixture's disc are closed by the tests themselves. LoadOne builds on
// InMemory for a single entry named "res" and returns the log along with the resource. Two tables
// drive parameterised suites: kMalformed rows must give null and a logged refusal, and kClaiming
// rows must load correctly however their run-time bytes are set.
qftools::SubtitleItemDesc Item(float start, float duration, const char* identifier) {
  qftools::SubtitleItemDesc d;
  d.startTime = start;
  d.duration = duration;
  d.identifier = identifier;
  return d;
}

struct Loads : DiscTest {
  void TearDown() override {
    // The packages close before the base tear-down, which expects every block to be free again.
    for (_TBPackageIndex* p : packages) bkClosePackage(p);
    DiscTest::TearDown();
  }
  _TBPackageIndex* InMemory(const std::vector<qftools::PackageFile>& files) {
    std::vector<uint8_t> image = qftools::BuildPackage("pkg", files);
    _TBPackageIndex* p = bFixupPackage("pkg.gcp", 1, HeapCopy(image), (int)image.size());
    // A refused package is null and is not recorded, so TearDown closes real packages only.
    if (p) packages.push_back(p);
    return p;
  }
  std::vector<_TBPackageIndex*> packages;
  static qftools::PackageFile File(const std::string& name, const char* tag, const std::vector<uint8_t>& data) {
    return {name, data, {Tag(tag)}};
  }
  // The log of a load of the image as type from a package in memory, and its result.
  _TBResourceInfo* LoadOne(EBResourceType type, const char* tag, const std::vector<uint8_t>& data, std::string* log) {
    // The package stays open until TearDown, so the caller can go on reading the returned
    // resource.
    _TBPackageIndex* p = InMemory({File("res", tag, data)});
    EXPECT_NE(p, nullptr);
    _TBResourceInfo* r = nullptr;
    *log = LogOf([&] { r = bLoadResourceByCRC(p, bkStringCRC("res", 0), type, 0); });
    return r;
  }
};

TEST_F(Loads, AFontLoadsInPlaceWithItsTexture) {
  // The codes must rise, as the SixteenBitCodesOutOfOrder row shows. Here 27 is the first and 'B'
  // the last, which makes 26 and 'C' the nearest misses on either side.
  std::vector<uint8_t> image = fontfix::Font16({27, 32, 'A', 'B'});
  _TBPackageIndex* p = InMemory({File("font", "FONT", image)});
  ASSERT_NE(p, nullptr);
  // The second argument is a mask with one bit for each resource type, and the result is the
  // number of resources loaded.
  ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_FONT, 0, 0), 1);
  _TBFontUnicode* f = (_TBFontUnicode*)bkFindResourceByCRC(EBRESTYPE_FONT, bkStringCRC("font", 0), p->id, 0, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fontType, EBFONTTYPE_UNICODE);
  EXPECT_EQ(f->lineHeight, 16.0f);
  EXPECT_EQ(f->numGlyphs, 4);
  ASSERT_NE(f->texture.get(), nullptr);
  // The package got its own copy, so image still holds the file's bytes and the stored offset can
  // be read from it after the load. The texture pointer must be the font's address plus that
  // offset, which means the texture is used where it lies and not copied.
  EXPECT_EQ((u8*)f->texture.get(), (u8*)f + discfix::Get32(image, qftools::font::kTexture)) << "the embedded texture";
  EXPECT_EQ(f->texture->xDim, 64);
  const _TBFontUnicodeGlyphInfo* b = bFindGlyphW(f, 'B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 10);
  EXPECT_EQ(bFindGlyphW(f, 'C'), nullptr);
  EXPECT_EQ(bFindGlyphW(f, 26), nullptr) << "below the first code";
  EXPECT_EQ(bFindGlyphW(f, 'Z'), nullptr) << "above the last code";

  // Made again from the same image (still in memory): the same, not swapped back.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_FONT, 0, 0), 1);
  // The deletion ended the life of the first font, so the pointer has to be looked up again before
  // it is used.
  f = (_TBFontUnicode*)bkFindResourceByCRC(EBRESTYPE_FONT, bkStringCRC("font", 0), p->id, 0, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numGlyphs, 4);
  EXPECT_EQ(bFindGlyphW(f, 'B')->width, 10);
  EXPECT_EQ(f->texture->xDim, 64);
}

TEST_F(Loads, ResourcesReadFromTheDiscAreFreedWhenDeleted) {
  // One file of each of the four kinds, so a load with every type bit set must return 4.
  Put("pkg.gcp", qftools::BuildPackage("pkg", {File("font", "FONT", fontfix::Font8()),
                                                File("light", "LTMX", qftools::BuildDenseLightMatrix(2, 2, 2, false,
                                                                                                   [](int, int, int) { return 0x102030u; })),
                                                File("subs", "SUBT", qftools::BuildSubtitles({Item(0, 100, "one")})),
                                                File("splash", "SPLA", qftools::BuildSplash(qftools::MakeImage(8, 8, 0xFF0000FFu)))}));
  _TBPackageIndex* p = bkOpenPackage("pkg");
  ASSERT_NE(p, nullptr);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 4); });
  EXPECT_NE(log.find("bLoadSplashByCRC -> "), std::string::npos) << log;
  // bFindResource takes the CRC first and the type second, the reverse of bkFindResourceByCRC.
  _TBFont* f = (_TBFont*)bFindResource(bkStringCRC("font", 0), EBRESTYPE_FONT);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fontType, EBFONTTYPE_ASCII);
  // The 8-bit table has no codes of its own: entry 0 stands for code 27, so 'A' (65) is entry 38.
  EXPECT_EQ(f->glyphs['A' - 27].width, 10);
  _TBSplash* s = (_TBSplash*)bFindResource(bkStringCRC("splash", 0), EBRESTYPE_SPLASH);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->xDim, 8);
  EXPECT_EQ(bdFixSplashCRC(1234u), 1234u);
  bkClosePackage(p);
  // TearDown checks that deleting them freed every block.
}

TEST_F(Loads, ALightMatrixHoldsItsPointsInHostOrder) {
  std::string log;
  // Each axis has its own channel and step, so point (2, 1, 3) is red 2 * 0x10 = 0x20, green 1 *
  // 0x20 = 0x20 and blue 3 * 0x30 = 0x90.
  auto dense = [](int x, int y, int z) { return (uint32_t)(x * 0x10 << 16 | y * 0x20 << 8 | z * 0x30); };
  _TBLightMatrix* m =
      (_TBLightMatrix*)LoadOne(EBRESTYPE_LIGHTMATRIX, "LTMX", qftools::BuildDenseLightMatrix(3, 2, 4, false, dense), &log);
  ASSERT_NE(m, nullptr) << log;
  // The points begin right behind the 64-byte head.
  EXPECT_EQ(m->data.get(), (u8*)m + 64);
  int r, g, b;
  ASSERT_EQ(bdGetLightMatrixElement(m, 2, 1, 3, &r, &g, &b), 1);
  EXPECT_EQ(r, 0x20);
  EXPECT_EQ(g, 0x20);
  EXPECT_EQ(b, 0x90);
}

TEST_F(Loads, SubtitleItemsPointAtTheirStrings) {
  std::vector<qftools::SubtitleItemDesc> items(3);
  // The two closing flags say which of the strings is stored. Item 0 has an identifier but no
  // params, and after the load its params pointer is null, not an empty string; item 1 is the
  // other way round.
  items[0] = {0.0f, 1500.0f, 127, 0, 0, 127, "intro", "", true, false};
  items[1] = {2000.0f, 500.0f, 0, 0, 0, 0, "", "p", false, true};
  items[2] = {3000.0f, 10.0f, 0, 0, 0, 0, "last", "x y", true, true};
  std::string log;
  _TBSubtitle* s = (_TBSubtitle*)LoadOne(EBRESTYPE_SUBTITLE, "SUBT", qftools::BuildSubtitles(items), &log);
  ASSERT_NE(s, nullptr) << log;
  ASSERT_EQ(s->numSubtitles, 3);
  _TBSubtitleItem* it = s->Items();
  EXPECT_EQ(it[0].duration, 1500.0f);
  EXPECT_STREQ(it[0].identifier, "intro");
  EXPECT_EQ(it[0].params.get(), nullptr);
  EXPECT_EQ(it[1].identifier.get(), nullptr);
  EXPECT_STREQ(it[1].params, "p");
  EXPECT_EQ(it[2].startTime, 3000.0f);
  EXPECT_STREQ(it[2].params, "x y");

  std::string emptyLog;
  // A set without items is valid and loads, unlike a dense light matrix without points, which the
  // table below expects to be refused.
  _TBSubtitle* none = (_TBSubtitle*)LoadOne(EBRESTYPE_SUBTITLE, "SUBT", qftools::BuildSubtitles({}), &emptyLog);
  ASSERT_NE(none, nullptr) << emptyLog;
  EXPECT_EQ(none->numSubtitles, 0);
}

TEST_F(Loads, TheSampleDiscHoldsAFontAndASplash) {
  std::vector<uint8_t> sample;
  ASSERT_TRUE(qftools::ReadFileBytes(std::string(QF_BINARY_DIR) + "/disc/PACKAGES_GCN/sample.gcp", &sample))
      << "the sample disc is built with the tree";
  Put("sample.gcp", sample);
  _TBPackageIndex* p = bkOpenPackage("sample");
  ASSERT_NE(p, nullptr);
  std::string log;
  // The number loaded is not checked here; the three lookups below show what arrived, and print
  // the log if one fails.
  log = LogOf([&] { bLoadPackageResources(p, (1u << EBRESTYPE_FONT) | (1u << EBRESTYPE_SPLASH), 0, 0); });
  _TBFont* latin = (_TBFont*)bFindResource(bkStringCRC("default", 0), EBRESTYPE_FONT);
  _TBFontUnicode* japanese = (_TBFontUnicode*)bFindResource(bkStringCRC("japanese", 0), EBRESTYPE_FONT);
  _TBSplash* title = (_TBSplash*)bFindResource(bkStringCRC("title", 0), EBRESTYPE_SPLASH);
  ASSERT_NE(latin, nullptr) << log;
  ASSERT_NE(japanese, nullptr) << log;
  ASSERT_NE(title, nullptr) << log;
  EXPECT_EQ(latin->glyphs['A' - 27].width, 8);
  EXPECT_EQ(latin->lineHeight, 16.0f);
  ASSERT_NE(bFindGlyphW(japanese, 0x4E16), nullptr) << "a kanji of the sample text";
  EXPECT_EQ(bFindGlyphW(japanese, 0x4E16)->width, 16);
  EXPECT_EQ(title->xDim, 320);
  bkClosePackage(p);
}

// --- malformed images -------------------------------------------------------------------------------------

struct Malformed {
  // Becomes the test's name through the generator at INSTANTIATE_TEST_SUITE_P, so it has to be
  // unique in the table and made of letters, digits or underscores.
  const char* name;
  EBResourceType type;
  const char* tag;
  // A function and not the bytes themselves, so the image is built when its test runs and not
  // while the static table is set up.
  std::function<std::vector<uint8_t>()> make;
};

// Works on its own copy and overwrites four bytes in the file's byte order, so at is a byte offset
// into the image and value is a host number.
std::vector<uint8_t> Edit(std::vector<uint8_t> v, size_t at, uint32_t value) {
  discfix::Set32(v, at, value);
  return v;
}
// Shortens the image but leaves its stored counts and offsets alone, so they now describe more
// data than there is.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t size) {
  v.resize(size);
  return v;
}

// Several rows sit just past a limit. Line height 0xC1800000 is -16.0f and 0x7FC00000 a NaN. A 2 x
// 2 x 2 grid needs 24 bytes at three a point and gets 23, or 16 as RGB565 and gets 15. The
// overflowing grid has 2^31 * 2^31 * 4 = 2^64 points, which wraps to 0 in 64 bits and would then
// seem to fit. An octree root is eight words, 32 bytes, and gets 28. EightBitTableCutShort also
// zeroes the texture offset, so the refusal must not depend on an offset beyond the cut.
const Malformed kMalformed[] = {
    {"FontTooShortForItsHead", EBRESTYPE_FONT, "FONT", [] { return Cut(fontfix::Font8(), 40); }},
    {"FontOfUnknownType", EBRESTYPE_FONT, "FONT", [] { return Edit(fontfix::Font8(), qftools::font::kFontType, 7); }},
    {"FontWithANegativeLineHeight", EBRESTYPE_FONT, "FONT",
     [] { return Edit(fontfix::Font8(), qftools::font::kLineHeight, 0xC1800000u); }},
    {"FontWithANaNLineHeight", EBRESTYPE_FONT, "FONT",
     [] { return Edit(fontfix::Font8(), qftools::font::kLineHeight, 0x7FC00000u); }},
    {"EightBitTableCutShort", EBRESTYPE_FONT, "FONT",
     [] { return Edit(Cut(fontfix::Font8(), 1000), qftools::font::kTexture, 0); }},
    {"EightBitGlyphOfNegativeWidth", EBRESTYPE_FONT, "FONT",
     [] {
       std::vector<uint8_t> v = fontfix::Font8();
       // Entries are 8 bytes, so 'A' starts 38 * 8 = 304 bytes into the table. Byte 4 of the entry
       // is the high byte of its big-endian width, and 0xFF there sets the sign bit.
       v[qftools::font::kGlyphs + ('A' - 27) * 8 + 4] = 0xFF;
       return v;
     }},
    {"SixteenBitCountBeyondTheFile", EBRESTYPE_FONT, "FONT",
     [] { return Edit(fontfix::Font16({27, 32}), qftools::font::kNumGlyphs, 100000); }},
    {"SixteenBitNegativeCount", EBRESTYPE_FONT, "FONT",
     [] { return Edit(fontfix::Font16({27, 32}), qftools::font::kNumGlyphs, 0xFFFFFFFFu); }},
    {"SixteenBitCodesOutOfOrder", EBRESTYPE_FONT, "FONT",
     [] {
       std::vector<uint8_t> v = fontfix::Font16({27, 32, 40});
       // The second entry starts 8 bytes in, and + 1 is the low byte of its big-endian code:
       // 0x0020 becomes 0x005A, and the codes run 27, 90, 40.
       v[qftools::font::kUnicodeGlyphs + 8 + 1] = 90;  // 32 becomes 90, above the 40 after it
       return v;
     }},
    {"FontTextureOffsetInsideTheTable", EBRESTYPE_FONT, "FONT", [] { return Edit(fontfix::Font8(), qftools::font::kTexture, 100); }},
    {"FontTextureOffsetBeyondTheFile", EBRESTYPE_FONT, "FONT",
     [] { return Edit(fontfix::Font8(), qftools::font::kTexture, 0x00100000u); }},
    {"FontTextureCutShort", EBRESTYPE_FONT, "FONT", [] { return Cut(fontfix::Font8(), 2100); }},
    {"LightMatrixTooShortForItsHead", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return Cut(qftools::BuildRawLightMatrix(1, 1, 1, 1, {1, 2, 3}), 60); }},
    {"LightMatrixOfNeitherForm", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(0, 1, 1, 1, {1, 2, 3}); }},
    {"DenseGridLargerThanTheFile", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(1, 2, 2, 2, std::vector<uint8_t>(23)); }},
    {"DenseRgb565GridLargerThanTheFile", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(5, 2, 2, 2, std::vector<uint8_t>(15)); }},
    {"DenseGridWhoseCountOverflows", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(1, 0x80000000u, 0x80000000u, 4, std::vector<uint8_t>(24)); }},
    {"DenseGridWithoutPoints", EBRESTYPE_LIGHTMATRIX, "LTMX", [] { return qftools::BuildRawLightMatrix(1, 0, 2, 2, {}); }},
    {"OctreeSizeNotAPowerOfTwo", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(2, 3, 3, 3, std::vector<uint8_t>(32)); }},
    {"OctreeWithoutItsRoot", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] { return qftools::BuildRawLightMatrix(2, 2, 2, 2, std::vector<uint8_t>(28)); }},
    {"OctreeLinkBeyondTheData", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] {
       // A node takes eight words, so in these sixteen the last place one can start is word 8. The
       // link to 9 is too far by a single word.
       std::vector<uint8_t> words(64, 0);
       discfix::Set32(words, 4, 0x80000009u);  // child 1 links to words 9..16 of 16
       return qftools::BuildRawLightMatrix(2, 4, 4, 4, words);
     }},
    {"SubtitlesTooShortForTheirHead", EBRESTYPE_SUBTITLE, "SUBT", [] { return Cut(qftools::BuildSubtitles({}), 34); }},
    {"SubtitleCountBeyondTheFile", EBRESTYPE_SUBTITLE, "SUBT",
     [] { return Edit(qftools::BuildSubtitles({Item(0, 1, "a")}), qftools::subt::kNumSubtitles, 5); }},
    {"SubtitleNegativeCount", EBRESTYPE_SUBTITLE, "SUBT",
     [] { return Edit(qftools::BuildSubtitles({}), qftools::subt::kNumSubtitles, 0xFFFFFFFFu); }},
    {"SubtitleStringBeyondTheFile", EBRESTYPE_SUBTITLE, "SUBT",
     [] {
       return Edit(qftools::BuildSubtitles({Item(0, 1, "a")}),
                   qftools::subt::kItems + qftools::subt::kItemIdentifier, 0x1000);
     }},
    {"SubtitleStringInsideTheItems", EBRESTYPE_SUBTITLE, "SUBT",
     [] {
       // Offset 8 lies before the end of the item table, where no string can start.
       return Edit(qftools::BuildSubtitles({Item(0, 1, "a")}), qftools::subt::kItems + qftools::subt::kItemParams, 8);
     }},
    {"SubtitleStringWithoutItsEnd", EBRESTYPE_SUBTITLE, "SUBT",
     [] {
       std::vector<uint8_t> v = qftools::BuildSubtitles({Item(0, 1, "abc")});
       // Fills everything behind the single item, its terminating zero included, so a search for
       // the string's end would reach the end of the file without finding one.
       for (size_t i = qftools::subt::kItems + qftools::subt::kItemBytes; i < v.size(); ++i) v[i] = 'x';
       return v;
     }},
    {"SplashOfAnUnknownFormat", EBRESTYPE_SPLASH, "SPLA",
     [] { return Edit(qftools::BuildSplash(qftools::MakeImage(8, 8)), qftools::texr::kFormat, 99); }},
    {"SplashTooShortForItsHead", EBRESTYPE_SPLASH, "SPLA",
     [] { return Cut(qftools::BuildSplash(qftools::MakeImage(8, 8)), qftools::texr::kHeaderSize - 4); }},
    {"SplashPictureCutShort", EBRESTYPE_SPLASH, "SPLA",
     [] {
       std::vector<uint8_t> v = qftools::BuildSplash(qftools::MakeImage(8, 8));
       return Cut(v, v.size() - 2);
     }},
    {"SplashPictureBeyondTheFile", EBRESTYPE_SPLASH, "SPLA",
     [] { return Edit(qftools::BuildSplash(qftools::MakeImage(8, 8)), qftools::texr::kFrames, 0x00100000u); }},
    {"SplashPictureInsideTheHead", EBRESTYPE_SPLASH, "SPLA",
     [] { return Edit(qftools::BuildSplash(qftools::MakeImage(8, 8)), qftools::texr::kFrames, 16); }},
    {"SplashLargerThanAConsoleTexture", EBRESTYPE_SPLASH, "SPLA",
     [] { return Edit(qftools::BuildSplash(qftools::MakeImage(8, 8)), qftools::texr::kXDim, 0x7FFFFFFFu); }},
};

class MalformedResource : public Loads, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedResource, IsRefusedWithALoggedError) {
  std::string log;
  _TBResourceInfo* r = LoadOne(GetParam().type, GetParam().tag, GetParam().make(), &log);
  EXPECT_EQ(r, nullptr);
  // This word is what the table relies on, so an error message of any of the four loaders that
  // drops it fails its rows.
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  // A refused image must not stay registered: the list has to be as empty as before the load.
  EXPECT_TRUE(bResourceListEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedResource, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// --- run-time bytes in a file -----------------------------------------------------------------------------

// An image that claims to be fixed up already: bit 0 of its flags byte and every other bit set, wild
// registry links, and a kind's own stored pointer aimed at nothing. Only the run's own record can say an
// image was fixed up, so each is read as the file it is: the claim is cleared, nothing stored is used.
struct Claiming {
  const char* name;
  EBResourceType type;
  const char* tag;
  // Builds the file image with its run-time bytes already filled in.
  std::function<std::vector<uint8_t>()> make;
  // Receives the loaded resource and casts it to the row's own type, so it must agree with type
  // above.
  std::function<void(_TBResourceInfo*)> check;
};

std::vector<uint8_t> ClaimFixedUp(std::vector<uint8_t> v) {
  // Byte 7 is the low byte of the big-endian flags word, which is where bit 0 lives.
  v[7] = 0xFF;
  // The words at 16, 20 and 24 get different values, so a link that survives the load can be
  // traced to its place. The one at 24 becomes 0x13572468 + 24 = 0x13572480, which the test
  // compares with parent.
  for (size_t at = 16; at < 28; at += 4) discfix::Set32(v, at, 0x13572468u + (uint32_t)at);
  return v;
}

const Claiming kClaiming[] = {
    {"Font", EBRESTYPE_FONT, "FONT", [] { return ClaimFixedUp(fontfix::Font16({27, 32, 'A'})); },
     [](_TBResourceInfo* r) {
       _TBFontUnicode* f = (_TBFontUnicode*)r;
       EXPECT_EQ(f->numGlyphs, 3);
       ASSERT_NE(f->texture.get(), nullptr);
       EXPECT_EQ(f->texture->xDim, 64);
     }},
    {"LightMatrix", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] {
       std::vector<uint8_t> v =
           qftools::BuildDenseLightMatrix(2, 2, 2, false, [](int x, int, int) { return x ? 0x405060u : 0u; });
       v[7] = 3;                          // the two bits that once skipped the fix-up
       discfix::Set32(v, 48, 0x00001000u);  // a stored data address
       return v;
     },
     [](_TBResourceInfo* r) {
       _TBLightMatrix* m = (_TBLightMatrix*)r;
       // The pointer is worked out anew from the resource's address; the 0x1000 stored in the file
       // must leave no trace.
       EXPECT_EQ(m->data.get(), (u8*)m + 64);
       int red = 0, green = 0, blue = 0;
       ASSERT_EQ(bdGetLightMatrixElement(m, 1, 0, 0, &red, &green, &blue), 1);
       EXPECT_EQ(red, 0x40);
       EXPECT_EQ(blue, 0x60);
     }},
    {"LightMatrixOctree", EBRESTYPE_LIGHTMATRIX, "LTMX",
     [] {
       std::vector<uint8_t> v =
           qftools::BuildOctreeLightMatrix(4, [](int x, int y, int) { return x == 3 && y == 3 ? 0x708090u : 0u; });
       v[7] = 3;
       discfix::Set32(v, 48, 0x00001000u);
       return v;
     },
     [](_TBResourceInfo* r) {
       int red = 0, green = 0, blue = 0;
       // With 4 points a side, the root's octants are 2 wide. The one around (3, 3, 0) mixes two
       // colours, so the root links to a second level, and the right answer needs that link as
       // well as the leaf in host order.
       ASSERT_EQ(bdGetLightMatrixElement((_TBLightMatrix*)r, 3, 3, 0, &red, &green, &blue), 1);
       EXPECT_EQ(green, 0x80);
     }},
    {"Subtitles", EBRESTYPE_SUBTITLE, "SUBT",
     [] { return ClaimFixedUp(qftools::BuildSubtitles({Item(0, 100, "one")})); },
     [](_TBResourceInfo* r) {
       _TBSubtitle* set = (_TBSubtitle*)r;
       ASSERT_EQ(set->numSubtitles, 1);
       EXPECT_STREQ(set->Items()[0].identifier.get(), "one");
     }},
    {"Splash", EBRESTYPE_SPLASH, "SPLA", [] { return ClaimFixedUp(qftools::BuildSplash(qftools::MakeImage(8, 8))); },
     [](_TBResourceInfo* r) { EXPECT_EQ(((_TBSplash*)r)->xDim, 8); }},
};

class ClaimingResource : public Loads, public ::testing::WithParamInterface<Claiming> {};

TEST_P(ClaimingResource, IsReadAsAFileWithItsClaimAndLinksIgnored) {
  std::vector<uint8_t> bytes = GetParam().make();
  _TBPackageIndex* p = InMemory({File("res", GetParam().tag, bytes)});
  ASSERT_NE(p, nullptr);
  // The second round loads from the same bytes in memory that the first one has already fixed up.
  // Swapping them again, or believing the claim in the first round, would give wrong values in
  // check.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 1) << round;
    _TBResourceInfo* r = bFindResource(bkStringCRC("res", 0), GetParam().type);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->parent.raw(), 0x13572468u + 24) << "the registry's links, not the file's";
    // An ASSERT that fails inside check leaves only that function, so the unload below still runs.
    GetParam().check(r);
    // The unload walks the registry's own links (the fault followed the file's).
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
    EXPECT_TRUE(bResourceListEmpty());
  }
  // On the disc too: each load reads the file anew.
  Put("claim.gcp", qftools::BuildPackage("claim", {File("res", GetParam().tag, bytes)}));
  // This package is not in packages, so it is closed at the end of the test, after check has read
  // the resource that belongs to it.
  _TBPackageIndex* disc = bkOpenPackage("claim");
  ASSERT_NE(disc, nullptr);
  ASSERT_EQ(bLoadPackageResources(disc, 0xFFFFFFFFu, 0, 0), 1);
  GetParam().check(bFindResource(bkStringCRC("res", 0), GetParam().type));
  bkClosePackage(disc);
}

INSTANTIATE_TEST_SUITE_P(Table, ClaimingResource, ::testing::ValuesIn(kClaiming),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
