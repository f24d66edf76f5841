// texmake: builds a "TEXR" texture image from a texture source or from PNG pictures.
//
//   texmake OUT.texr SOURCE.texr.txt
//   texmake [--format F] [--mipmaps N] [--delay MS]... OUT.texr IMAGE.png...
//
// The source format is described in Data/README.md; with PNG pictures each one is a frame.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "textureWriter.h"

// Returns 2, the exit status for bad arguments, so main can end with it directly; failures while
// reading, building or writing end with 1 instead.
static int Usage() {
  fprintf(stderr,
          "usage: texmake OUT.texr SOURCE.texr.txt\n"
          "       texmake [--format F] [--mipmaps N] [--delay MS]... OUT.texr IMAGE.png...\n");
  return 2;
}

int main(int argc, char** argv) {
  qftools::TextureDesc desc;
  desc.format = qftools::kTexRGB5A3;
  int i = 1;
  // Options come in pairs, so i moves by two and the loop stops at the first word without a
  // leading "--". For "--mipmaps 3 OUT.texr A.png", i goes from 1 to 3 and is left on the output
  // name.
  for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--format") {
      desc.format = qftools::TexFormatByName(argv[i + 1]);
      if (!desc.format) {
        fprintf(stderr, "texmake: unknown format %s\n", argv[i + 1]);
        return 2;
      }
    } else if (opt == "--mipmaps") {
      desc.mipLevels = atoi(argv[i + 1]);
    } else if (opt == "--delay") {
      // Each --delay adds one entry, kept in command-line order.
      desc.frameDelays.push_back(atoi(argv[i + 1]));
    } else {
      return Usage();
    }
  }
  // An output and at least one input must remain, so argv[i] below exists and the picture loop
  // runs at least once.
  if (argc - i < 2) return Usage();
  const std::string out = argv[i++];
  std::string error;
  const std::string first = argv[i];
  if (first.size() > 4 && first.compare(first.size() - 4, 4, ".txt") == 0) {
    std::vector<uint8_t> text;
    if (!qftools::ReadFileBytes(first, &text)) {
      fprintf(stderr, "texmake: cannot read %s\n", first.c_str());
      return 1;
    }
    // The parser gets the source's directory: art/a.texr.txt gives "art", a bare file name gives
    // ".". It also gets the desc that the options have already filled in.
    const size_t slash = first.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : first.substr(0, slash);
    if (!qftools::ParseTextureSource(std::string(text.begin(), text.end()), dir, &desc, &error)) {
      fprintf(stderr, "texmake: %s: %s\n", first.c_str(), error.c_str());
      return 1;
    }
  } else {
    for (; i < argc; ++i) {
      qftools::RgbaImage im;
      if (!qftools::ReadPngRgba(argv[i], &im, &error)) {
        fprintf(stderr, "texmake: %s\n", error.c_str());
        return 1;
      }
      desc.frames.push_back(std::move(im));
    }
  }
  std::vector<uint8_t> image = qftools::BuildTexture(desc, &error);
  // An empty image is the sign of failure; the reason is then in error.
  if (image.empty()) {
    fprintf(stderr, "texmake: %s\n", error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(out, image)) {
    fprintf(stderr, "texmake: cannot write %s\n", out.c_str());
    return 1;
  }
  printf("texmake: %s, %s, %d x %d, %zu frames, %zu bytes\n", out.c_str(), qftools::TexFormatName(desc.format),
         desc.frames[0].width, desc.frames[0].height, desc.frames.size(), image.size());
  return 0;
}
