// A frame of textured primitives, one quad per texture format (one of them mipmapped and drawn small
// with the trilinear filter, one with a uv offset, one animated on its second frame), compared exactly
// with the image kept under golden/. Set QF_REGEN_GOLDEN=1 to write it afresh (then look at it
// before keeping it).
#include <stdlib.h>

#include "qfgolden.h"
#include "texfix.h"

namespace {

using namespace qftools;

// A 32 x 32 picture with a gradient, a border, a diagonal and a translucent band.
RgbaImage Picture(uint32_t seed) {
  RgbaImage im = texfix::Pattern(32, 32, seed);
  for (int i = 0; i < 32; ++i) {
    im.Set(i, 0, 0xFFFFFFFFu);
    im.Set(0, i, 0xFFFFFFFFu);
    im.Set(i, i, 0x000000FFu);
    im.Set(i, 20, 0x00FFFF60u);
  }
  return im;
}

class GoldenFrame : public texfix::DisplayTest {};

TEST_F(GoldenFrame, TexturedQuadsOfEveryFormat) {
  Begin2D();
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  bdClear(40, 40, 90, 127, 1.0f, 0, 0x1F);
  int slot = 0;
  for (int32_t format : kAllTexFormats) {
    TextureDesc d;
    d.format = format;
    d.frames = {Picture(0), Picture(0xA0)};
    d.mipLevels = format == kTexRGB565 ? 6 : 1;
    d.uScroll = format == kTexI8 ? 0.25f : 0.0f;
    _TBTexture* t = Make(d);
    ASSERT_NE(t, nullptr) << TexFormatName(format);
    if (format == kTexRGB5A3) bdSetTextureFrame(t, 1);
    const float x = 16.0f + (float)(slot % 4) * 156.0f, y = 16.0f + (float)(slot / 4) * 164.0f;
    if (format == kTexRGB565) {
      // Mipmapped, drawn at a quarter and an eighth of its size with the trilinear filter.
      bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 5, 0);
      bdSetTexture(0, t);
      Quad(x, y, 96, 96, 0x808080FFu, 8.0f, 8.0f);
      Quad(x + 100, y, 40, 40, 0x808080FFu, 8.0f, 8.0f);
      bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, 1, 0);
    } else {
      bdSetRenderState(BDRENDERSTATE_TEXTUREFILTER, slot & 1 ? 2 : 1, 0);
      bdSetTexture(0, t);
      Quad(x, y, 128, 128, slot == 3 ? 0xFF8040C0u : 0x80808080u);
    }
    ++slot;
  }
  bdSetTexture(0, nullptr);

  qftest::Image frame;
  frame.width = 640;
  frame.height = 512;
  frame.rgb.resize((size_t)640 * 512 * 3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t c = Pixel(x, y);
      u8* p = &frame.rgb[((size_t)y * 640 + x) * 3];
      p[0] = (u8)(c >> 16);
      p[1] = (u8)(c >> 8);
      p[2] = (u8)c;
    }
  qftest::ExpectGolden(frame, "Textures", "texture_formats");
  if (HasFailure()) PLHostWritePNG((dir_ + "/texture_formats.png").c_str(), frame.rgb.data(), 640, 512);
}

}  // namespace
