// thpmake: builds a THP movie from PNG pictures and, optionally, a WAV sound.
//
//   thpmake [--fps F] [--quality Q] [--hold N] [--sound FILE.wav] [--rate HZ] OUT.thp IMAGE.png...
//
// Each picture becomes N frames (--hold, default 1), in the order given; all pictures must have the
// same size, a multiple of 16 in both directions. The sound is resampled to --rate (default 32000,
// the rate the console's audio runs at) and cut or padded with silence to the movie's length.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "thpWriter.h"
#include "toolImage.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: thpmake [--fps F] [--quality Q] [--hold N] [--sound FILE.wav] [--rate HZ] OUT.thp IMAGE.png...\n");
  return 2;
}

bool ParseNumber(const char* text, double lo, double hi, double* out) {
  char* end = nullptr;
  const double v = strtod(text, &end);
  if (!end || *end || end == text || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double fps = 30, quality = 90, hold = 1, rate = 32000;
  std::string soundPath;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (!strcmp(a, "--fps") && hasValue) {
      if (!ParseNumber(argv[++i], 1, 120, &fps)) return Usage();
    } else if (!strcmp(a, "--quality") && hasValue) {
      if (!ParseNumber(argv[++i], 1, 100, &quality)) return Usage();
    } else if (!strcmp(a, "--hold") && hasValue) {
      if (!ParseNumber(argv[++i], 1, 100000, &hold)) return Usage();
    } else if (!strcmp(a, "--rate") && hasValue) {
      if (!ParseNumber(argv[++i], 8000, 48000, &rate)) return Usage();
    } else if (!strcmp(a, "--sound") && hasValue) {
      soundPath = argv[++i];
    } else if (a[0] == '-' && a[1] == '-') {
      return Usage();
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() < 2) return Usage();
  const std::string outPath = paths[0];

  std::string error;
  qftools::ThpMovie movie;
  movie.frameRate = (float)fps;
  for (size_t i = 1; i < paths.size(); ++i) {
    qftools::ThpImage image;
    std::vector<uint8_t> component;
    if (!qftools::ReadPngRgb(paths[i], &image, &error) ||
        !qftools::EncodeThpVideo(image, (int)quality, &component, &error)) {
      fprintf(stderr, "thpmake: %s: %s\n", paths[i].c_str(), error.c_str());
      return 1;
    }
    if (i == 1) {
      movie.width = image.width;
      movie.height = image.height;
    } else if (image.width != movie.width || image.height != movie.height) {
      fprintf(stderr, "thpmake: %s: size %dx%d differs from the first picture's\n", paths[i].c_str(), image.width,
              image.height);
      return 1;
    }
    for (int k = 0; k < (int)hold; ++k) movie.video.push_back(component);
  }

  qftools::ThpSound sound;
  if (!soundPath.empty()) {
    if (!qftools::ReadWav(soundPath, &sound, &error)) {
      fprintf(stderr, "thpmake: %s\n", error.c_str());
      return 1;
    }
    sound = qftools::ResampleSound(sound, (int)rate);
    movie.sound = &sound;
  }

  std::vector<uint8_t> file;
  if (!qftools::BuildThp(movie, &file, &error)) {
    fprintf(stderr, "thpmake: %s\n", error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(outPath, file)) {
    fprintf(stderr, "thpmake: cannot write %s\n", outPath.c_str());
    return 1;
  }
  printf("thpmake: %s: %zu frames of %dx%d at %g fps%s, %zu bytes\n", outPath.c_str(), movie.video.size(),
         movie.width, movie.height, fps, movie.sound ? " with sound" : "", file.size());
  return 0;
}
