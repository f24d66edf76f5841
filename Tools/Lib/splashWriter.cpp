/*
 * Makes a splash by handing one picture, given as pixels, a PNG path or a source entry, to the
 * texture writer as a single frame; the splash tag comes in when CompileSources is called.
 */
#include "splashWriter.h"

namespace qftools {

std::vector<uint8_t> BuildSplash(const RgbaImage& picture, int32_t format, std::string* error) {
  TextureDesc desc;
  desc.format = format;
  desc.frames.push_back(picture);
  return BuildTexture(desc, error);
}

std::vector<uint8_t> BuildSplashFromPng(const std::string& path, int32_t format, std::string* error) {
  RgbaImage picture;
  // Stops before encoding, so no splash is built from an unread picture.
  if (!ReadPngRgba(path, &picture, error)) return {};
  return BuildSplash(picture, format, error);
}

}  // namespace qftools

#include "packageWriter.h"

namespace qftools {

bool CompileSplashSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error) {
  // A splash source is a texture source under another extension and tag.
  auto compile = [&folder](const PackageFile& f, std::string* why) { return CompileTextureSource(folder, f, why); };
  return CompileSources(files, ".spla.txt", "SPLA", compile, error);
}

}  // namespace qftools
