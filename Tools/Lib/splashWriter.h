// The splash writer: a "SPLA" image has exactly the layout of a "TEXR" image (the same head, width
// and height, then the picture), stored under the splash type tag.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "textureWriter.h"

namespace qftools {

/// The splash of one picture in the given console format (RGB565 when none is given).
std::vector<uint8_t> BuildSplash(const RgbaImage& picture, int32_t format = kTexRGB565, std::string* error = nullptr);
/// The splash of a PNG file; empty with *error set when it cannot be read or held.
std::vector<uint8_t> BuildSplashFromPng(const std::string& path, int32_t format = kTexRGB565,
                                        std::string* error = nullptr);

struct PackageFile;
/// Compiles every "NAME.spla.txt" of a package folder's files (the texture source, see
/// Data/README.md) into the "SPLA" NAME tagged "SPLA".
bool CompileSplashSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error);

}  // namespace qftools
