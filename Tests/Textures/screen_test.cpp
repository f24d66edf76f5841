// Screen textures: the tiling conversions, the screen bound as a texture, and the screen-to-texture
// grab served by the flip.
#include "bDisplay/screenTexture.h"
#include "texfix.h"

namespace {

using namespace qftools;

class ScreenTextures : public texfix::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Begin2D();
  }
  // Four quadrant colours over the whole screen.
  void DrawQuadrants() {
    // A texture still bound from earlier drawing could alter the flat colours that the tests
    // compare.
    bdSetTexture(0, nullptr);
    Quad(0, 0, 320, 256, 0xFF0000FFu);
    Quad(320, 0, 320, 256, 0x00FF00FFu);
    Quad(0, 256, 320, 256, 0x0000FFFFu);
    Quad(320, 256, 320, 256, 0xFFFF00FFu);
  }
};

TEST_F(ScreenTextures, TilingRoundTripsAreTheIdentityInBothDirectionsAndInPlace) {
  for (int32_t format : {kTexRGBA8, kTexRGB5A3, kTexRGB565}) {
    TextureDesc d;
    d.format = format;
    d.frames = {texfix::Pattern(32, 16), texfix::Pattern(32, 16, 0x55)};
    _TBTexture* t = Make(d);
    // Selecting the second frame checks that the conversions work on the current frame. Its data
    // starts one frame size into the buffer.
    bdSetTextureFrame(t, 1);
    const int bytes = bTextureFrameBytes(t);
    u8* frame = t->frames.get() + bytes;
    // Because 37 is odd, the sequence passes through all 256 byte values before it repeats, so
    // misplaced bytes show up.
    for (int i = 0; i < bytes; ++i) frame[i] = (u8)(i * 37 + 11);
    std::vector<u8> tiled(frame, frame + bytes), linear(bytes);
    EXPECT_EQ(bFormatTextureIntoLinearData(t, linear.data(), nullptr), 1);
    // Clearing the frame makes sure the comparison sees what the conversion wrote and not the old
    // contents.
    memset(frame, 0, bytes);
    EXPECT_EQ(bFormatLinearDataIntoTexture(t, linear.data(), nullptr), 1);
    EXPECT_EQ(std::vector<u8>(frame, frame + bytes), tiled) << TexFormatName(format);
    // A null buffer asks for conversion within the texture's own memory, so the frame itself now
    // holds the linear bytes.
    EXPECT_EQ(bFormatTextureIntoLinearData(t, nullptr, nullptr), 1);
    EXPECT_EQ(std::vector<u8>(frame, frame + bytes), linear) << "in place";
    EXPECT_EQ(bFormatLinearDataIntoTexture(t, nullptr, nullptr), 1);
    EXPECT_EQ(std::vector<u8>(frame, frame + bytes), tiled) << "in place back";
  }
}

TEST_F(ScreenTextures, ALinearImageIsTheTexturesPictureRowByRow) {
  TextureDesc d;
  d.frames = {MakeImage(8, 8)};
  _TBTexture* t = Make(d);
  RgbaImage want = texfix::Pattern(8, 8);
  std::vector<u8> argb;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t c = want.At(x, y);
      // At returns red in the top byte and alpha in the lowest, while the linear data is ordered
      // alpha, red, green, blue: 0x11223344 is stored as 44 11 22 33.
      argb.insert(argb.end(), {(u8)c, (u8)(c >> 24), (u8)(c >> 16), (u8)(c >> 8)});
    }
  bFormatLinearDataIntoTexture(t, argb.data(), nullptr);
  EXPECT_EQ(DecodeLevel(kTexRGBA8, t->frames.get(), 8, 8).rgba, want.rgba);
}

TEST_F(ScreenTextures, ConversionsRefuseWhatTheyCannotServe) {
  TextureDesc d;
  d.format = kTexI8;
  d.frames = {MakeImage(8, 8)};
  _TBTexture* t = Make(d);
  std::vector<u8> buf(256);
  testing::internal::CaptureStderr();
  EXPECT_EQ(bFormatTextureIntoLinearData(t, buf.data(), nullptr), 0);
  d.format = kTexRGB565;
  // The format is convertible this time, but a width of 6 does not fill whole 4 x 4 tiles, so the
  // size is what gets refused.
  d.frames = {MakeImage(6, 8)};
  EXPECT_EQ(bFormatLinearDataIntoTexture(Make(d), buf.data(), nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be converted"), std::string::npos);
  // A null texture returns 1, unlike the refusals above, so the return value alone does not prove
  // that anything was converted.
  EXPECT_EQ(bFormatLinearDataIntoTexture(nullptr, buf.data(), nullptr), 1);
}

TEST_F(ScreenTextures, AScreenCaptureLargerThanTheDisplayIsClippedAndItsScalesStayOne) {
  _TBScreenAsTextureInfo info = {};
  info.width = 1000;
  info.height = 800;
  ASSERT_EQ(bdBeginScreenAsTexture(BDSCREENASTEXTURE_OWNSIZE | BDSCREENASTEXTURE_32BIT, &info), 1);
  ASSERT_NE(info.target, nullptr);
  EXPECT_EQ(info.texWidth, 640);
  EXPECT_EQ(info.texHeight, 512);
  EXPECT_EQ(info.target->dummyTexture.format, BTEXTUREFORMAT_TILE_8888ARGB);
  // The quadrants are drawn between begin and set, because bdSetScreenAsTexture must deliver the
  // picture as it stands when called.
  DrawQuadrants();
  EXPECT_EQ(bdSetScreenAsTexture(2, &info), 1);
  // The oversized request is cut to 640 x 512 instead of being scaled, so the whole target is in
  // use and texture coordinates need no correction.
  EXPECT_EQ(info.sScale, 1.0f);
  EXPECT_EQ(info.tScale, 1.0f);
  EXPECT_EQ(bRenderState.currentTexture[2], &info.target->dummyTexture);
  // The target holds the picture drawn so far.
  RgbaImage shot = DecodeLevel(kTexRGBA8, (const u8*)info.target->texData, 640, 512);
  // Setting the low byte on the decoded side takes alpha out of the comparison.
  EXPECT_EQ(shot.At(100, 100) | 0xFF, 0xFF0000FFu);
  EXPECT_EQ(shot.At(500, 100) | 0xFF, 0x00FF00FFu);
  EXPECT_EQ(shot.At(100, 400) | 0xFF, 0x0000FFFFu);
  // Stage 2 holds a pointer into info.target, so it is unbound before the capture is ended and the
  // target given up.
  bdSetTexture(2, nullptr);
  bdEndScreenAsTexture(&info);
  EXPECT_EQ(info.target, nullptr);
  EXPECT_EQ(bdSetScreenAsTexture(0, &info), 0) << "no target";
}

TEST_F(ScreenTextures, ASmallerCaptureOfTheDisplaysDepthUsesItsOwnSize) {
  _TBScreenAsTextureInfo info = {};
  info.width = 320;
  info.height = 256;
  ASSERT_EQ(bdBeginScreenAsTexture(BDSCREENASTEXTURE_OWNSIZE | BDSCREENASTEXTURE_16BIT, &info), 1);
  EXPECT_EQ(info.texWidth, 320);
  // The 16-bit flag selects the 565 format, where the 32-bit request above got 8888.
  EXPECT_EQ(info.target->dummyTexture.format, BTEXTUREFORMAT_TILE_565RGB);
  bdEndScreenAsTexture(&info);
}

class ScreenGrab : public ScreenTextures {
 protected:
  void TearDown() override {
    // The request is global and holds a raw texture pointer. Resetting it keeps a later flip from
    // serving a request left by this test.
    bScreenToTexture = TBScreenToTexture();
    ScreenTextures::TearDown();
  }
  // Hides whatever the flip writes to stderr. GoogleTest allows one stderr capture at a time, so
  // this must not be called while a test is capturing.
  void Flip() {
    testing::internal::CaptureStderr();
    bdFlip(0, 0, 0, 127, 1);
    testing::internal::GetCapturedStderr();
  }
  // Fills in the request directly and marks it as processing, which makes the next flips act on
  // it. passn is the number of flips to let pass first.
  void Request(_TBTexture* t, int passn, int x, int y, int w, int h) {
    bScreenToTexture.texture = t;
    bScreenToTexture.passn = passn;
    bScreenToTexture.screenXp = x;
    bScreenToTexture.screenYp = y;
    bScreenToTexture.screenWidth = w;
    bScreenToTexture.screenHeight = h;
    bScreenToTexture.status = EBSCREENTOTEXTURESTATE_PROCESSING;
  }
};

TEST_F(ScreenGrab, WaitsItsPassesThenScalesTheScreenIntoTheTexture) {
  TextureDesc d;
  d.frames = {MakeImage(64, 32)};
  _TBTexture* t = Make(d);
  Request(t, 2, 0, 0, 640, 512);
  // With passn at 2, the first two flips only count down and the third does the grab. The picture
  // is drawn anew before each flip.
  for (int flip = 1; flip <= 2; ++flip) {
    DrawQuadrants();
    Flip();
    EXPECT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_PROCESSING) << flip;
  }
  DrawQuadrants();
  Flip();
  ASSERT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_SUCCESS);
  EXPECT_EQ(t->changed, 1);
  RgbaImage got = DecodeLevel(kTexRGBA8, t->frames.get(), 64, 32);
  // The 640 x 512 screen shrinks by 10 across and 16 down, so texel (5, 5) comes from around pixel
  // (50, 80) and the quadrants meet at texel (32, 16).
  EXPECT_EQ(got.At(5, 5), 0xFF0000FFu);
  EXPECT_EQ(got.At(60, 5), 0x00FF00FFu);
  EXPECT_EQ(got.At(5, 28), 0x0000FFFFu);
  EXPECT_EQ(got.At(60, 28), 0xFFFF00FFu);
}

TEST_F(ScreenGrab, ARectangleOfTheScreenFillsA16BitTextureWithOpaqueTexels) {
  TextureDesc d;
  d.format = kTexRGB5A3;
  d.frames = {MakeImage(16, 16)};
  _TBTexture* t = Make(d);
  // The rectangle spans 300 to 340 and 240 to 272, so the screen centre (320, 256) lies in its
  // middle and each quadrant fills 8 x 8 texels.
  Request(t, 0, 300, 240, 40, 32);  // around the centre: four quadrants in the four corners
  DrawQuadrants();
  Flip();
  ASSERT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_SUCCESS);
  RgbaImage got = DecodeLevel(kTexRGB5A3, t->frames.get(), 16, 16);
  // Alpha is compared here without a mask, so the grab itself must write opaque texels.
  EXPECT_EQ(got.At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(got.At(14, 1), 0x00FF00FFu);
  EXPECT_EQ(got.At(1, 14), 0x0000FFFFu);
  EXPECT_EQ(got.At(14, 14), 0xFFFF00FFu);
}

TEST_F(ScreenGrab, ATextureThatCannotBeLockedOrFilledFails) {
  TextureDesc d;
  d.format = kTexI4;
  d.frames = {MakeImage(16, 16)};
  Request(Make(d), 0, 0, 0, 640, 512);
  // With no passes to wait for, the failure must be reported by the very first flip.
  Flip();
  EXPECT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_FAILED);
  Request(nullptr, 0, 0, 0, 640, 512);
  Flip();
  EXPECT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_FAILED);
  // An idle request is left alone, even with the null texture from the previous step still in it.
  bScreenToTexture.status = EBSCREENTOTEXTURESTATE_IDLE;
  Flip();
  EXPECT_EQ(bScreenToTexture.status, EBSCREENTOTEXTURESTATE_IDLE);
}

}  // namespace
