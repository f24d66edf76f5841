// Golden-image checks shared by the test programs: frames compared exactly with the PNG images kept
// under Tests/<area>/golden/, rewritten instead when the run has QF_REGEN_GOLDEN=1 (look at them
// before keeping them).
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/plhost.h"

namespace qftest {

/// An RGB image, three bytes a pixel, rows top down.
struct Image {
  int width = 0, height = 0;
  std::vector<u8> rgb;
  u32 At(int x, int y) const {
    const u8* p = &rgb[((size_t)y * width + x) * 3];
    return ((u32)p[0] << 16) | ((u32)p[1] << 8) | p[2];
  }
};

/// Reads a PNG file as RGB (alpha dropped, 16-bit channels cut to 8, palettes expanded).
inline bool ReadPng(const std::string& path, Image* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  png_set_strip_16(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  out->width = (int)png_get_image_width(png, info);
  out->height = (int)png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != (size_t)out->width * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  out->rgb.assign((size_t)out->width * out->height * 3, 0);
  for (int y = 0; y < out->height; ++y) png_read_row(png, &out->rgb[(size_t)y * out->width * 3], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

/// Compares `got` with Tests/<area>/golden/<name>.png to the bit, or writes it there with
/// QF_REGEN_GOLDEN=1. `drawn` says where the frame drawn can be looked at.
inline void ExpectGolden(const Image& got, const std::string& area, const std::string& name,
                         const std::string& drawn = "") {
  const std::string golden = std::string(QF_SOURCE_DIR) + "/Tests/" + area + "/golden/" + name + ".png";
  const char* regen = getenv("QF_REGEN_GOLDEN");
  if (regen && *regen == '1') {
    ASSERT_EQ(PLHostWritePNG(golden.c_str(), got.rgb.data(), got.width, got.height), 1) << golden;
    return;
  }
  Image want;
  ASSERT_TRUE(ReadPng(golden, &want)) << "no golden image " << golden << " (QF_REGEN_GOLDEN=1 writes it)";
  ASSERT_EQ(got.width, want.width) << name;
  ASSERT_EQ(got.height, want.height) << name;
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < got.rgb.size(); ++i)
    if (got.rgb[i] != want.rgb[i] && differ++ == 0) first = i / 3;
  EXPECT_EQ(differ, 0u) << name << ": the first difference at " << first % (size_t)got.width << ","
                        << first / (size_t)got.width << (drawn.empty() ? "" : " (the frame drawn is " + drawn + ")");
}

/// Writes the screenshot of the frame shown as <name>.png into the output folder `outDir` and
/// compares it with Tests/<area>/golden/<name>.png.
inline void ExpectScreenshotGolden(const std::string& area, const std::string& name, const std::string& outDir) {
  const std::string file = name + ".png";
  ASSERT_EQ(PLHostWriteScreenshot(file.c_str()), 1);
  Image got;
  ASSERT_TRUE(ReadPng(outDir + "/" + file, &got)) << outDir << "/" << file;
  ExpectGolden(got, area, name, outDir + "/" + file);
}

}  // namespace qftest
