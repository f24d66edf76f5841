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
  if (!ReadPngRgba(path, &picture, error)) return {};
  return BuildSplash(picture, format, error);
}

}  // namespace qftools

#include "packageWriter.h"

namespace qftools {

bool CompileSplashSources(const std::string& folder, std::vector<PackageFile>* files, std::string* error) {
  // A splash source is a texture source under another extension: rename, compile, retag.
  const std::string ext = ".spla.txt";
  std::vector<PackageFile> sources;
  for (PackageFile& f : *files) {
    if (f.name.size() <= ext.size() || f.name.compare(f.name.size() - ext.size(), ext.size(), ext) != 0) continue;
    PackageFile source = f;
    source.name = f.name.substr(0, f.name.size() - ext.size()) + ".texr.txt";
    std::vector<PackageFile> one = {source};
    if (!CompileTextureSources(folder, &one, error)) return false;
    f.name = one[0].name;
    f.data = std::move(one[0].data);
    f.tags = {Tag("SPLA")};
  }
  return true;
}

}  // namespace qftools
