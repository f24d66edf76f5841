// Fixtures of the texture tests: textures made by the writer and fixed up in engine heap blocks, and
// a kernel with the display open for binding, drawing, screen textures, bloom and patches.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bDisplay/display.h"
#include "bDisplay/texture.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bMaths/matrix.h"
#include "host/plhost.h"
#include "qftest.h"
#include "sdk/gx.h"
#include "textureWriter.h"

namespace texfix {

/// A texture image copied into an engine heap block (32-byte aligned) and fixed up; NULL when the
/// loader refuses it.
inline _TBTexture* HeapTexture(const std::vector<uint8_t>& image, const char* name = "test") {
  void* block = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
  if (!block) return nullptr;
  memcpy(block, image.data(), image.size());
  _TBTexture* t = bFixupTextureImage(block, (int)image.size(), name);
  if (!t) bkHeapFree(block);
  return t;
}

inline _TBTexture* HeapTexture(const qftools::TextureDesc& desc) {
  std::string error;
  std::vector<uint8_t> image = qftools::BuildTexture(desc, &error);
  EXPECT_FALSE(image.empty()) << error;
  return HeapTexture(image);
}

/// A generated image: a gradient of red along x and green along y, blue by quadrant, alpha by row.
inline qftools::RgbaImage Pattern(int w, int h, uint32_t seed = 0) {
  qftools::RgbaImage im = qftools::MakeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = (uint32_t)(x * 255 / (w > 1 ? w - 1 : 1)), g = (uint32_t)(y * 255 / (h > 1 ? h - 1 : 1));
      uint32_t b = ((x * 2 >= w) ^ (y * 2 >= h)) ? 200u : 40u;
      uint32_t a = (uint32_t)(255 - (y * 128 / (h > 0 ? h : 1)));
      im.Set(x, y, ((r ^ seed) & 255) << 24 | g << 16 | b << 8 | a);
    }
  return im;
}

/// The kernel started with a 16 MB heap and the 640 x 512 PAL display open, headless.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("textures");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    for (_TBTexture* t : owned_) bDeleteTexture(t);
    owned_.clear();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }

  /// A texture deleted at the end of the test.
  _TBTexture* Make(const qftools::TextureDesc& desc) {
    _TBTexture* t = HeapTexture(desc);
    if (t) owned_.push_back(t);
    return t;
  }
  void Forget(_TBTexture* t) {
    for (size_t i = 0; i < owned_.size(); ++i)
      if (owned_[i] == t) owned_.erase(owned_.begin() + (long)i);
  }

  /// 0xAARRGGBB of the embedded frame buffer at (x, y), y from the top.
  static uint32_t Pixel(int x, int y) {
    u32 c;
    GXPeekARGB((u16)x, (u16)y, &c);
    return c;
  }

  /// A screen-aligned quad in the orthographic 2D coordinates (origin at the centre, y up), given
  /// by its top-left corner in screen pixels (y down) and its size, with texture coordinates 0..1.
  static void Quad(float x, float y, float w, float h, uint32_t rgba = 0x80808080u, float u1 = 1.0f, float v1 = 1.0f) {
    _TBPrimVertex v[4];
    const float x0 = x - 320.0f, x1 = x0 + w, y0 = 256.0f - y, y1 = y0 - h;
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const float us[4] = {0, 0, u1, u1}, vs[4] = {0, v1, 0, v1};
    for (int i = 0; i < 4; ++i) {
      memset(&v[i], 0, sizeof v[i]);
      v[i].x = xs[i];
      v[i].y = ys[i];
      v[i].zn = 1.0f;
      v[i].rgba[0] = (u8)(rgba >> 24);
      v[i].rgba[1] = (u8)(rgba >> 16);
      v[i].rgba[2] = (u8)(rgba >> 8);
      v[i].rgba[3] = (u8)rgba;
      v[i].u = us[i];
      v[i].v = vs[i];
    }
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
  }

  /// 2D drawing: orthographic projection, no z, no blending, no culling.
  static void Begin2D() {
    bdSetProjectionMode(0, 0);
    bdSetIdentityObjectMatrix();
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }

  std::string dir_;
  std::vector<_TBTexture*> owned_;
};

}  // namespace texfix
