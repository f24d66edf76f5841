// "TEXR" images: the writer's formats decode back to their sources, textures load in place from
// packages in memory and on the disc, and malformed images are refused with a logged error.
#include <gtest/gtest.h>

#include "../Files/discFixture.h"
#include "packageFolder.h"
#include "bDisplay/texture.h"
#include "texfix.h"
#include "textureWriter.h"

namespace {

using namespace qftools;
using discfix::DiscTest;
using discfix::HeapCopy;

// What each format keeps of a colour, as the graphics processor reads it back.
uint32_t Expected(int32_t format, uint32_t c) {
  const int r = c >> 24, g = (c >> 16) & 255, b = (c >> 8) & 255, a = c & 255;
  // The weights add up to 1000 and the 500 rounds to the nearest value, so white stays exactly
  // 255.
  const int i = (r * 299 + g * 587 + b * 114 + 500) / 1000;
  switch (format) {
    case kTexRGBA8: return c;
    case kTexRGB5A3: return FromRGB5A3(ToRGB5A3(c));
    case kTexRGB565: return FromRGB565(ToRGB565(c));
    // A format with one value per texel reads back with that value in all four channels, alpha
    // included, so the byte is repeated by the multiplication.
    case kTexI8: return (uint32_t)i * 0x01010101u;
    case kTexA8: return (uint32_t)a * 0x01010101u;
    // Rounds to 4 bits, then multiplying by 17 repeats the nibble: an intensity of 128 gives (1920
    // + 127) / 255 = 8, which reads back as 136.
    case kTexI4: {
      const uint32_t v = (uint32_t)((i * 15 + 127) / 255) * 17;
      return v * 0x01010101u;
    }
    default: return c;
  }
}

TEST(TextureWriter, EveryDirectFormatDecodesToWhatItKeepsOfItsSource) {
  const RgbaImage src = texfix::Pattern(24, 12);  // partial tiles in every layout
  for (int32_t f : {kTexRGBA8, kTexRGB5A3, kTexRGB565, kTexI8, kTexA8, kTexI4}) {
    RgbaImage back = DecodeLevel(f, EncodeLevel(f, src).data(), src.width, src.height);
    // An ASSERT rather than an EXPECT: a broken codec stops at its first wrong texel instead of
    // reporting up to 288 of them for each format.
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) ASSERT_EQ(back.At(x, y), Expected(f, src.At(x, y))) << TexFormatName(f) << " " << x << "," << y;
  }
}

TEST(TextureWriter, PaletteFormatsAreExactUpToTheirEntriesAndCompressedBlocksKeepTwoColours) {
  RgbaImage few = MakeImage(16, 8);
  const uint32_t colours[5] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFF80u, 0x00000000u};
  // x / 4 runs from 0 to 3 and y from 0 to 7, so all five colours occur. The palette must then
  // have exactly five entries, not be padded to the format's capacity.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) few.Set(x, y, colours[(x / 4 + y) % 5]);
  for (int32_t f : {kTexC4RGB5A3, kTexC8RGB5A3}) {
    std::vector<uint16_t> pal = MakePalette(f, {few});
    EXPECT_EQ(pal.size(), 5u);
    RgbaImage back = DecodeLevel(f, EncodeLevel(f, few, pal).data(), 16, 8, pal);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(back.At(x, y), FromRGB5A3(ToRGB5A3(few.At(x, y)))) << x << "," << y;
  }
  // More colours than entries: the median cut keeps 16 entries and every texel maps near its colour.
  RgbaImage many = texfix::Pattern(32, 32);
  std::vector<uint16_t> pal = MakePalette(kTexC4RGB565, {many});
  EXPECT_EQ(pal.size(), 16u);
  // Compressed: a block of two colours (and one of transparency) decodes exactly.
  RgbaImage two = MakeImage(8, 8, 0xF80000FFu);
  // CMPR codes blocks of 4 x 4 texels. The two right-hand blocks alternate red and blue rows, and
  // the lower left one is red with a single transparent texel, so no block mixes transparency with
  // two colours and an exact result is possible.
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) two.Set(x, y, (y & 1) ? 0x0000F8FFu : 0xF80000FFu);
  two.Set(0, 4, 0);
  RgbaImage back = DecodeLevel(kTexCMPR, EncodeLevel(kTexCMPR, two).data(), 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(back.At(x, y), (x == 0 && y == 4) ? 0u : FromRGB565(ToRGB565(two.At(x, y)))) << x << "," << y;
}

TEST(TextureWriter, RefusesWhatTheConsoleCannotHold) {
  std::string error;
  TextureDesc d;
  EXPECT_TRUE(BuildTexture(d, &error).empty()) << "no frames";
  d.frames = {MakeImage(2048, 4)};
  EXPECT_TRUE(BuildTexture(d, &error).empty());
  d.frames = {MakeImage(8, 8), MakeImage(4, 4)};
  EXPECT_TRUE(BuildTexture(d, &error).empty()) << "frames of two sizes";
  d.frames = {MakeImage(8, 8)};
  d.mipLevels = 5;
  EXPECT_TRUE(BuildTexture(d, &error).empty()) << "8 x 8 has 4 levels";
  // Back to the legal 4 levels (8, 4, 2, 1), so that the format alone can cause the last refusal.
  d.mipLevels = 4;
  d.format = 24;  // another platform's format
  EXPECT_TRUE(BuildTexture(d, &error).empty());
}

TEST(TextureImage, FixesUpInPlaceWithEveryLevelAndFrame) {
  qftest::StartHeap();
  TextureDesc d;
  d.format = kTexC4RGB565;
  d.frames = {texfix::Pattern(32, 16), texfix::Pattern(32, 16, 0xFF)};
  d.mipLevels = 3;
  d.frameDelays = {100, 250};
  d.uScroll = 0.25f;
  d.flags = 0x1234;
  std::vector<uint8_t> image = BuildTexture(d);
  ASSERT_FALSE(image.empty());
  _TBTexture* t = texfix::HeapTexture(image);
  ASSERT_NE(t, nullptr);
  // Fixing up turns the offsets stored in the header into addresses within the same block, so the
  // pointers below are checked against this base.
  u8* base = (u8*)t;
  EXPECT_EQ(t->xDim, 32);
  EXPECT_EQ(t->yDim, 16);
  EXPECT_EQ(t->format, BTEXTUREFORMAT_TILE_16PALETTE_RGB565);
  EXPECT_EQ(t->flags, 0x1234);
  EXPECT_EQ(t->mipLevels, 3);
  EXPECT_EQ(t->noofFrames, 2);
  EXPECT_EQ(t->animDuration, 350);
  EXPECT_EQ(t->uScroll, 0.25f);
  // Levels of 32 x 16, 16 x 8 and 8 x 4 texels, each padded to whole 8 x 8 tiles.
  EXPECT_EQ(bTextureFrameBytes(t), (int)(TexLevelBytes(d.format, 32, 16) + TexLevelBytes(d.format, 16, 8) +
                                         TexLevelBytes(d.format, 8, 4)));
  EXPECT_EQ(t->palette.get(), base + 160);
  EXPECT_EQ(t->frameDelays.get()[0], 100);
  EXPECT_EQ(t->frameDelays.get()[1], 250);
  EXPECT_GE(t->frames.get(), base + 160);
  // At 4 bits a texel the levels take 256, 64 and 32 bytes (8 x 4 is padded to 8 x 8), 352 a
  // frame. The palette follows the 160-byte header, and the two frames, 704 bytes, must end
  // exactly where the image ends.
  EXPECT_EQ(t->frames.get() + 2 * bTextureFrameBytes(t), base + image.size());
  std::vector<uint16_t> pal(16);
  // Palette entries keep their big-endian order after the fix-up, so each is put together from its
  // two bytes, which gives the same value on a host of either byte order.
  for (int i = 0; i < 16; ++i) pal[i] = (uint16_t)((t->palette.get()[2 * i] << 8) | t->palette.get()[2 * i + 1]);
  RgbaImage frame1 = DecodeLevel(d.format, t->frames.get() + bTextureFrameBytes(t), 32, 16, pal);
  // The expected frame is encoded with the palette read from the image, not with one made afresh,
  // so a different order of entries cannot cause a mismatch.
  RgbaImage want = DecodeLevel(d.format, EncodeLevel(d.format, d.frames[1], pal).data(), 32, 16, pal);
  EXPECT_EQ(frame1.rgba, want.rgba);
  // Fixing the same image up again, once the run has recorded it (its package's resources made anew),
  // leaves it as it is.
  _TBTexture copy = *t;
  // The record is what tells an image already in host order from one in file order. Without it a
  // second fix-up reads converted fields as file fields, which is the refusal checked after
  // bkForgetFixedUpImages.
  ASSERT_TRUE(bkNoteImageFixedUp(t, (unsigned)image.size(), "test"));
  EXPECT_EQ(bFixupTextureImage(t, (int)image.size(), "again"), t);
  EXPECT_EQ(memcmp(&copy, t, sizeof copy), 0);
  bkForgetFixedUpImages(t, image.size());
  // Unrecorded, the image is read as a file again: in host order now, it is refused.
  EXPECT_EQ(bFixupTextureImage(t, (int)image.size(), "unrecorded"), nullptr);
  // The refused fix-up does not free the block, so the test still owns it.
  bkHeapFree(t);
}

TEST(TextureImage, StoredRunTimeFieldsAreClearedSoNoStoredAddressIsEverCalled) {
  qftest::StartHeap();
  TextureDesc d;
  d.frames = {MakeImage(8, 8)};
  std::vector<uint8_t> image = BuildTexture(d);
  // These fields mean something only while the program runs, so whatever a file holds there must
  // be thrown away. A callback address kept from the file would send a later call to a meaningless
  // place.
  for (size_t at = 60; at < 108; ++at) image[at] = 0xAB;   // stamp, texture and palette objects
  for (size_t at = 120; at < 136; ++at) image[at] = 0xCD;  // callbacks and contexts
  // The image has one frame, so a current frame of 7 kept from the file would select texels past
  // its end.
  image[texr::kCurFrame] = 7;
  image[texr::kChanged] = 1;
  _TBTexture* t = texfix::HeapTexture(image);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->setCallback.raw(), 0u);
  EXPECT_EQ(t->unsetCallback.raw(), 0u);
  EXPECT_EQ(t->setContext.raw(), 0u);
  EXPECT_EQ(t->curFrameNumber, 0);
  EXPECT_EQ(t->changed, 0);
  bkHeapFree(t);
}

// One malformed image per fault: the field written, and the words of the logged reason.
struct Malformed {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters googletest accepts there.
  const char* name;
  size_t at;
  int bytes;  // 1, 2 or 4
  uint32_t value;
  // Matched as part of the logged text, so rewording a message in the loader means changing the
  // table too.
  const char* why;
};

// googletest finds this by the type's namespace; without it a failure would print the struct as
// raw bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class TextureImageRefused : public ::testing::TestWithParam<Malformed> {};

TEST_P(TextureImageRefused, WithALoggedReason) {
  qftest::StartHeap();
  // The image starts out valid and has what the table breaks: a palette, delays and two frames. As
  // a single field is then overwritten, the logged reason can be tied to that field.
  TextureDesc d;
  d.format = kTexC8RGB5A3;
  d.frames = {texfix::Pattern(16, 8), texfix::Pattern(16, 8, 3)};
  d.frameDelays = {50, 50};
  std::vector<uint8_t> image = BuildTexture(d);
  const Malformed& m = GetParam();
  // Stores the value high byte first: 24 in 4 bytes becomes 00 00 00 18 in hexadecimal. For a
  // one-byte field the shift is 0, so the low byte is stored.
  for (int i = 0; i < m.bytes; ++i) image[m.at + i] = (uint8_t)(m.value >> (8 * (m.bytes - 1 - i)));
  // Measured before the image goes onto the heap; the same figure at the end shows that the
  // refusal gave the block back.
  const int freeBefore = bkHeapFreeSpace();
  testing::internal::CaptureStderr();
  _TBTexture* t = texfix::HeapTexture(image);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(t, nullptr);
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  EXPECT_NE(log.find(m.why), std::string::npos) << log;
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
}

// Several values sit close to a limit. A 16 x 8 image has 5 levels (16, 8, 4, 2, 1), so 6 is one
// too many. Its top level has 128 texels, so a total area of 64 is too small. 161 is odd, which
// two-byte palette entries cannot start at, and 0x1A2 is 418, not a multiple of 4 as the delays
// need.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureImageRefused,
    ::testing::Values(Malformed{"FormatZero", texr::kFormat, 4, 0, "unsupported format"},
                      Malformed{"FormatOfAnotherPlatform", texr::kFormat, 4, 24, "unsupported format"},
                      Malformed{"FormatOutOfRange", texr::kFormat, 4, 99, "unsupported format"},
                      Malformed{"ZeroWidth", texr::kXDim, 4, 0, "bad size"},
                      Malformed{"NegativeHeight", texr::kYDim, 4, 0xFFFFFFF0u, "bad size"},
                      Malformed{"TooWide", texr::kXDim, 4, 2048, "bad size"},
                      Malformed{"NoLevels", texr::kMipLevels, 1, 0, "levels"},
                      Malformed{"MoreLevelsThanHalvings", texr::kMipLevels, 1, 6, "levels"},
                      Malformed{"TotalAreaTooSmall", texr::kTotalArea, 4, 64, "total area"},
                      Malformed{"TotalAreaNegative", texr::kTotalArea, 4, 0x80000000u, "total area"},
                      Malformed{"FramesAtZero", texr::kFrames, 4, 0, "frames run past"},
                      Malformed{"FramesInsideTheHeader", texr::kFrames, 4, 64, "frames run past"},
                      Malformed{"FramesPastTheEnd", texr::kFrames, 4, 0x7FFFFFF0u, "frames run past"},
                      Malformed{"MoreFramesThanTheImageHolds", texr::kNoofFrames, 1, 3, "frames run past"},
                      Malformed{"HugeTotalAreaRunsPastTheImage", texr::kTotalArea, 4, 0x40000000u, "frames run past"},
                      Malformed{"PaletteMissing", texr::kPalette, 4, 0, "palette missing"},
                      Malformed{"PaletteOutside", texr::kPalette, 4, 0xFFFFFF00u, "palette outside"},
                      Malformed{"PaletteOdd", texr::kPalette, 4, 161, "palette outside"},
                      Malformed{"DelaysOutside", texr::kFrameDelays, 4, 0x10000000u, "frame delays outside"},
                      Malformed{"DelaysMisaligned", texr::kFrameDelays, 4, 0x1A2, "frame delays outside"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST(TextureImage, TooSmallToHoldAHeaderIsRefused) {
  qftest::StartHeap();
  TextureDesc d;
  d.frames = {MakeImage(4, 4)};
  std::vector<uint8_t> image = BuildTexture(d);
  // 100 bytes are fewer than the 160 of the header, so the length has to be checked before the
  // fields near its end are read.
  image.resize(100);
  testing::internal::CaptureStderr();
  EXPECT_EQ(texfix::HeapTexture(image), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot hold a texture"), std::string::npos);
}

class TexturePackages : public DiscTest {
 protected:
  // Tests look an entry up again by the CRC of this name, so it must match the string given to
  // bkStringCRC exactly.
  static PackageFile File(const std::string& name, const std::vector<uint8_t>& data) {
    PackageFile f;
    f.name = name;
    f.data = data;
    f.tags = {Tag("TEXR")};
    return f;
  }
  static std::vector<uint8_t> Image(int w, int h, int32_t format = kTexRGB565, uint16_t group = 0) {
    TextureDesc d;
    d.format = format;
    d.frames = {texfix::Pattern(w, h)};
    d.groupId = group;
    return BuildTexture(d);
  }
};

TEST_F(TexturePackages, LoadInPlaceFromAnInMemoryPackageAndStayWithItWhenDeleted) {
  std::vector<uint8_t> bytes = BuildPackage("texpak", {File("logo", Image(32, 32)), File("icon", Image(8, 4, kTexI8, 5))});
  _TBPackageIndex* pak = bFixupPackage("texpak.gcp", 1, HeapCopy(bytes), (int)bytes.size());
  ASSERT_NE(pak, nullptr);
  // The second argument is a set of resource types with one bit for each, and the result is the
  // number loaded. BRESOURCE_KEEPGROUP lets the icon keep the group 5 written in its image.
  EXPECT_EQ(bLoadPackageResources(pak, 1u << EBRESTYPE_TEXTURE, BRESOURCE_KEEPGROUP, 0), 2);
  _TBTexture* logo = (_TBTexture*)bFindResource(bkStringCRC("logo", 0), EBRESTYPE_TEXTURE);
  _TBTexture* icon = (_TBTexture*)bFindResource(bkStringCRC("icon", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(icon, nullptr);
  // Used in place: the textures are inside the package's image.
  const u8* image = pak->data ? pak->data.get() : (const u8*)pak;
  // An address inside the image means that no copy was made, so these textures are usable only as
  // long as the package's memory is.
  EXPECT_GT((const u8*)logo, image);
  EXPECT_LT((const u8*)logo, image + bytes.size());
  EXPECT_TRUE(bkPackageIDsEqual(logo->resInfo.packageId, pak->id));
  EXPECT_EQ(logo->resInfo.packageId.loaded, 1u);
  EXPECT_EQ(icon->resInfo.groupId, 5);
  EXPECT_EQ(icon->xDim, 8);
  EXPECT_EQ(icon->format, BTEXTUREFORMAT_TILE_I8);
  EXPECT_GT(icon->frames.get(), (u8*)icon);
  // Removes the textures from the resource list but leaves the image they lie in, which is what
  // lets the second load make them again.
  bDeletePackageResources(pak->id, 1u << EBRESTYPE_TEXTURE);
  EXPECT_TRUE(bResourceListEmpty());
  // Made again from the same image, already in host order.
  EXPECT_EQ(bLoadPackageResources(pak, 1u << EBRESTYPE_TEXTURE, BRESOURCE_KEEPGROUP, 0), 2);
  EXPECT_EQ(((_TBTexture*)bFindResource(bkStringCRC("icon", 0), EBRESTYPE_TEXTURE))->xDim, 8);
  bkClosePackage(pak);
}

TEST_F(TexturePackages, LoadFromAPackageOnTheDiscAndFreeTheirBlocksWhenDeleted) {
  Put("disk.gcp", BuildPackage("disk", {File("a", Image(16, 16, kTexRGBA8)), File("b", Image(64, 8, kTexCMPR))}));
  _TBPackageIndex* pak = bkOpenPackage("disk");
  ASSERT_NE(pak, nullptr);
  EXPECT_EQ(bLoadPackageResources(pak, 1u << EBRESTYPE_TEXTURE, 0, 0), 2);
  _TBTexture* b = (_TBTexture*)bFindResource(bkStringCRC("b", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(b, nullptr);
  // 0 here, against 1 for the package fixed up in memory: these textures have blocks of their own
  // instead of lying in the package's image.
  EXPECT_EQ(b->resInfo.packageId.loaded, 0u);
  EXPECT_EQ(b->format, BTEXTUREFORMAT_TILE_S3TC);
  bkClosePackage(pak);  // deletes its resources: the leak check of the fixture sees every block freed
}

TEST_F(TexturePackages, AMalformedTextureIsRefusedAndTheOthersOfItsPackageLoad) {
  std::vector<uint8_t> bad = Image(16, 16);
  // Only the frames offset is spoilt, so the image passes the checks before it and is refused for
  // the reason the log is searched for.
  discfix::Set32(bad, texr::kFrames, 0x00FFFFF0u);
  Put("mixed.gcp", BuildPackage("mixed", {File("good", Image(16, 16)), File("bad", bad)}));
  _TBPackageIndex* pak = bkOpenPackage("mixed");
  ASSERT_NE(pak, nullptr);
  // The result counts the textures that loaded, 1 of 2. The bad one must not be found afterwards
  // either, or a caller would get a texture whose frames lie outside its image.
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(pak, 1u << EBRESTYPE_TEXTURE, 0, 0), 1); });
  EXPECT_NE(log.find("frames run past the image"), std::string::npos) << log;
  EXPECT_EQ(bFindResource(bkStringCRC("bad", 0), EBRESTYPE_TEXTURE), nullptr);
  EXPECT_NE(bFindResource(bkStringCRC("good", 0), EBRESTYPE_TEXTURE), nullptr);
  bkClosePackage(pak);
}

TEST_F(TexturePackages, AMissingTextureLogsFailed) {
  Put("empty.gcp", BuildPackage("empty", {File("only", Image(4, 4))}));
  _TBPackageIndex* pak = bkOpenPackage("empty");
  ASSERT_NE(pak, nullptr);
  // A name the package lacks gives null and a log entry. The newline in the search ties the word
  // to the end of a line.
  std::string log = LogOf([&] { EXPECT_EQ(bLoadTextureByCRC(pak, bkStringCRC("other", 0)), nullptr); });
  EXPECT_NE(log.find("failed\n"), std::string::npos) << log;
  bkClosePackage(pak);
}

TEST_F(TexturePackages, TheSampleDiscsTextureIsCompiledFromItsSourceAndLoads) {
  std::vector<PackageFile> files;
  std::string error;
  // Order matters: the folder is gathered into `files`, the sources in that list are compiled in
  // place, and the result is packed. The ASSERTs stop the test before a half-made list is packed.
  ASSERT_TRUE(GatherPackageFolder(QF_SOURCE_DIR "/Data/packages/sample", true, &files, &error)) << error;
  ASSERT_TRUE(CompileTextureSources(QF_SOURCE_DIR "/Data/packages/sample", &files, &error)) << error;
  Put("PACKAGES_GCN/sample.gcp", BuildPackage("sample", files));
  // The package lies in a subfolder but is opened by its bare name, so the open below relies on
  // this search path.
  bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
  _TBPackageIndex* p = bkOpenPackage("sample");
  ASSERT_NE(p, nullptr);
  EXPECT_GE(bLoadPackageResources(p, 1u << EBRESTYPE_TEXTURE, 0, 0), 1);
  _TBTexture* t = (_TBTexture*)bFindResource(bkStringCRC("sample_checker", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->format, BTEXTUREFORMAT_TILE_5A3ARGB);
  EXPECT_EQ(t->xDim, 64);
  EXPECT_EQ(t->mipLevels, 4);
  EXPECT_EQ(t->noofFrames, 2);
  EXPECT_EQ(bdGetTextureFrameByTime(t, 300), 1);
  bkClosePackage(p);
}

TEST(TextureSource, SettingsFramesAndErrorsByLine) {
  TextureDesc d;
  std::string error;
  ASSERT_TRUE(ParseTextureSource("format c4_5a3  # palette\nmipmaps 2\nframe fill 8 4 ff000080\n"
                                 "frame checker 8 4 2 000000ff ffffffff\nframe gradient 8 4 000000ff ffffffff\n"
                                 "delays 10 20 30\nduration 100\nscroll 0.5 0.25\n",
                                 "", &d, &error))
      << error;
  EXPECT_EQ(d.format, kTexC4RGB5A3);
  EXPECT_EQ(d.mipLevels, 2);
  ASSERT_EQ(d.frames.size(), 3u);
  EXPECT_EQ(d.frames[0].At(3, 2), 0xFF000080u);
  // With cells of 2 texels, x = 2 is the first texel of the second cell, so it has the second
  // colour. The gradient reaches its second colour at the last column, x = 7.
  EXPECT_EQ(d.frames[1].At(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(d.frames[2].At(7, 0), 0xFFFFFFFFu);
  EXPECT_EQ(d.frameDelays, (std::vector<int32_t>{10, 20, 30}));
  // A stated duration wins over the sum of the delays, which would be 60.
  EXPECT_EQ(d.animDuration, 100);
  EXPECT_EQ(d.vScroll, 0.25f);
  EXPECT_FALSE(BuildTexture(d).empty());
  const struct {
    const char* text;
    const char* why;
  } bad[] = {{"format dxt1\n", "line 1: unknown format"},
             {"\nframe fill 0 4 ff0000ff\n", "line 2"},
             {"frame checker 8 8 0 ff0000ff 00ff00ff\n", "line 1"},
             {"frame fill 8 8 red\n", "line 1"},
             {"frame png /nonexistent/x.png\n", "line 1"},
             {"frame spiral 8 8\n", "unknown frame kind"},
             {"colour red\n", "unknown setting"},
             {"name menu\\glyph\n", "without folders"},
             {"name\n", "line 1"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(ParseTextureSource(b.text, "", &d, &error)) << b.text;
    EXPECT_NE(error.find(b.why), std::string::npos) << b.text << ": " << error;
  }
}

TEST(TextureSource, ASourceThatNamesItsResourceIsPackedUnderThatNameInItsFolder) {
  auto source = [](const char* name, const std::string& text) {
    PackageFile f;
    f.name = name;
    f.data.assign(text.begin(), text.end());
    return f;
  };
  std::vector<PackageFile> files = {source("menu\\glyph.texr.txt", "name btn_glyph\nframe fill 4 4 ffffffff\n"),
                                    source("plain.texr.txt", "frame fill 4 4 000000ff\n"),
                                    source("top.texr.txt", "name top_glyph\nframe fill 4 4 000000ff\n")};
  std::string error;
  // Compiling changes the list in place and keeps its order. A name setting replaces the last part
  // of the path and keeps the folder, so menu\glyph becomes menu\btn_glyph; without one, the file
  // name just loses .texr.txt.
  ASSERT_TRUE(CompileTextureSources("", &files, &error)) << error;
  EXPECT_EQ(files[0].name, "menu\\btn_glyph");
  EXPECT_EQ(files[1].name, "plain");
  EXPECT_EQ(files[2].name, "top_glyph");
  // The helper above sets no tags, so finding TEXR on each entry shows that the compile step added
  // it.
  for (const PackageFile& f : files) EXPECT_EQ(f.tags, std::vector<uint32_t>{Tag("TEXR")}) << f.name;
}

}  // namespace
