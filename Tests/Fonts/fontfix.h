// Fixtures of the font tests: fonts, light matrices and subtitles made by the writers and fixed up in
// engine heap blocks, synthetic fonts whose glyphs are easy to reason about, and 16-bit text.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bDisplay/font.h"
#include "bKernel/heap.h"
#include "fontWriter.h"
#include "qftest.h"

namespace fontfix {

/// A copy of an image in a 32-byte aligned engine heap block.
inline void* HeapImage(const std::vector<uint8_t>& image) {
  void* block = bkHeapAllocEx((unsigned)image.size() + 1, "Test", 0, 0x2001, nullptr, 32);
  if (block && !image.empty()) memcpy(block, image.data(), image.size());
  return block;
}

/// A font image fixed up in a heap block; NULL (the block freed) when refused.
inline _TBFont* HeapFont(const std::vector<uint8_t>& image) {
  void* block = HeapImage(image);
  _TBFont* f = bFixupFontImage(block, (int)image.size(), "test");
  if (!f) bkHeapFree(block);
  return f;
}

/// A small white page for the synthetic fonts (64 x 64 I8).
inline std::vector<uint8_t> Page(int w = 64, int h = 64) {
  qftools::TextureDesc t;
  t.format = qftools::kTexI8;
  t.frames.push_back(qftools::MakeImage(w, h, 0xFFFFFFFFu));
  return qftools::BuildTexture(t);
}

/// An 8-bit font: every code from 27 to 127 is a glyph `width` wide at (code % 8 x 8, code / 8 x 8)
/// except the codes listed in `missing`; line height 16.
inline std::vector<uint8_t> Font8(int width = 10, std::vector<uint32_t> missing = {}) {
  qftools::FontDesc d;
  d.fontType = qftools::kFont8Bit;
  d.lineHeight = 16.0f;
  for (uint32_t c = 27; c <= 127; ++c) {
    bool skip = false;
    for (uint32_t m : missing) skip |= m == c;
    if (skip) continue;
    d.glyphs.push_back({c, (int16_t)(c % 8 * 8), (int16_t)(c / 8 * 4), (int16_t)width, 8});
  }
  d.texture = Page();
  return qftools::BuildFont(d);
}

/// A 16-bit font (type given) of the codes listed, each `width` wide, height 8, line height 16.
inline std::vector<uint8_t> Font16(const std::vector<uint32_t>& codes, int width = 10,
                                   int32_t type = qftools::kFont16Bit) {
  qftools::FontDesc d;
  d.fontType = type;
  d.lineHeight = 16.0f;
  int i = 0;
  for (uint32_t c : codes) {
    d.glyphs.push_back({c, (int16_t)(i % 6 * 10), (int16_t)(i / 6 * 8), (int16_t)width, 8});
    ++i;
  }
  d.texture = Page();
  return qftools::BuildFont(d);
}

/// 16-bit text of an 8-bit string (bytes as codes).
inline std::vector<unsigned short> Text(const std::string& s) {
  std::vector<unsigned short> t;
  for (unsigned char c : s) t.push_back(c);
  t.push_back(0);
  return t;
}

/// The heap with the font print buffers, and the log captured; no display.
class FontHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(16u * 1024u * 1024u);
    BMAX_PRINT_CHARS = 1024;
    bInitFont();
  }
  void TearDown() override {
    for (_TBFont* f : fonts_) bkHeapFree(f);
    fonts_.clear();
    bShutdownFont();
  }
  _TBFont* Make(const std::vector<uint8_t>& image) {
    _TBFont* f = HeapFont(image);
    if (f) fonts_.push_back(f);
    return f;
  }
  static std::string LogOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  std::vector<_TBFont*> fonts_;
};

}  // namespace fontfix
