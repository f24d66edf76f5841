// The movie source compiler (see thpSource.h).
#include "thpSource.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "packageWriter.h"
#include "thpWriter.h"

namespace qftools {

namespace {

// Builds a THP movie from a text of one-line settings in a single pass, then hands everything to
// MakeThp. Picture lines append finished RGB images to one frame list at once, using the size and
// rate read so far, so the order of lines matters. Quality and sound settings are only stored, and
// take effect after the last line. File names in the source are looked up beside it, and the first
// line that fails ends the work with an error naming the line.
bool ParseColour(const std::string& text, uint8_t rgb[3]) {
  if (text.size() != 6) return false;
  char* end = nullptr;
  const unsigned long v = strtoul(text.c_str(), &end, 16);
  if (!end || *end) return false;
  rgb[0] = (uint8_t)(v >> 16);
  rgb[1] = (uint8_t)(v >> 8);
  rgb[2] = (uint8_t)v;
  return true;
}

// Frame f of n of a title card: the gradient, the band at its place, the fade at its level.
ThpImage CardFrame(int w, int h, const uint8_t a[3], const uint8_t b[3], int f, int n) {
  ThpImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize((size_t)w * h * 3);
  // Runs from 0 on the first frame to 1 on the last; a single frame has no span to divide by and
  // stays at 0.
  const double t = n > 1 ? (double)f / (n - 1) : 0.0;
  // Brightness starts at 0.05, climbs to full once t reaches 0.2375, and falls the same way at the
  // end.
  const double fade = std::min(1.0, std::min(t, 1.0 - t) * 4.0 + 0.05);
  // For a width of 320 the band's centre moves from -64 to 384, so it enters from beyond the left
  // edge.
  const double band = -0.2 * w + t * 1.4 * w;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double g = (double)(x + y) / (w + h);
      // The 0.3 * y slants the band. Its glow falls linearly from 1 at the centre to 0 at 0.08 of
      // the width, 25.6 pixels for a width of 320.
      const double glow = std::max(0.0, 1.0 - fabs((x + 0.3 * y) - band) / (0.08 * w));
      for (int c = 0; c < 3; ++c) {
        const double v = (a[c] * (1 - g) + b[c] * g) * (1 - 0.6 * glow) + 255 * 0.6 * glow;
        img.rgb[((size_t)y * w + x) * 3 + c] = (uint8_t)std::clamp(v * fade, 0.0, 255.0);
      }
    }
  }
  return img;
}

// "movies/a.txt" gives "movies" and a bare "a.txt" gives ".". "/a.txt" gives an empty text, which
// still works because callers add "/" before the file name.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

bool CompileMovieSource(const std::string& path, std::vector<uint8_t>* thp, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  int w = 0, h = 0, quality = 85;
  double fps = 25;
  double toneHz = 0, toneAmp = 0;
  std::string wav;
  std::vector<ThpImage> frames;
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    const size_t hash = line.find('#');
    // The cut comes before any word is read, so a file name cannot contain '#'.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    const std::string where = path + ":" + std::to_string(lineNo) + ": ";
    bool ok = true;
    std::string why;
    if (key == "size") {
      // Refused once a picture exists, since all frames must share one size. Pictures in turn need
      // w > 0, so the size line has to come before them.
      ok = ReadSourceInt(words, "size width", &w, &why, 16, 4096) && ReadSourceInt(words, "size height", &h, &why, 16, 4096) &&
           w % 16 == 0 && h % 16 == 0 && frames.empty();
    } else if (key == "fps") {
      // Picture lines turn seconds into frames with the rate known at that point, whereas the file
      // and the tone's length use the last rate read.
      ok = ReadSourceFloat(words, "fps", &fps, &why) && fps >= 1 && fps <= 60;
    } else if (key == "quality") {
      ok = ReadSourceInt(words, "quality", &quality, &why, 1, 100);
    } else if (key == "card") {
      double seconds = 0;
      std::string ca, cb;
      uint8_t a[3], b[3];
      ok = ReadSourceFloat(words, "card seconds", &seconds, &why) && (bool)(words >> ca >> cb) && seconds > 0 &&
           ParseColour(ca, a) && ParseColour(cb, b) && w > 0;
      // Two seconds at 25 fps make 50 frames, and a very short card still gets one. A failed line
      // gives 0, which also keeps the unset colours from being used.
      const int n = ok ? std::max(1, (int)lround(seconds * fps)) : 0;
      for (int f = 0; f < n; ++f) frames.push_back(CardFrame(w, h, a, b, f, n));
    } else if (key == "png") {
      double seconds = 0;
      std::string file;
      ok = (bool)(words >> file) && ReadSourceFloat(words, "png seconds", &seconds, &why) && seconds > 0 && w > 0;
      ThpImage img;
      if (ok && !ReadPngRgb(Folder(path) + "/" + file, &img, error)) {
        *error = where + *error;
        return false;
      }
      // MakeThp would refuse a differing size too, but only here can the message name the source
      // line and the file.
      if (ok && (img.width != w || img.height != h)) {
        *error = where + file + " is not of the movie's size";
        return false;
      }
      for (int f = 0; ok && f < std::max(1, (int)lround(seconds * fps)); ++f) frames.push_back(img);
    } else if (key == "tone") {
      // The amplitude limit keeps every tone sample within 16 bits, as the envelope and the sine
      // never exceed 1.
      ok = ReadSourceFloat(words, "tone hz", &toneHz, &why) && ReadSourceFloat(words, "tone amplitude", &toneAmp, &why) &&
           toneHz > 0 && toneAmp >= 0 && toneAmp <= 32767;
    } else if (key == "wav") {
      ok = (bool)(words >> wav);
    } else {
      ok = false;
    }
    if (ok && SourceHasMore(words)) {
      std::string rest;
      std::getline(words, rest);
      ok = false, why = key + ": '" + rest + "' left over";
    }
    // A reader's own message goes first. Failed checks such as fps 99 may leave none, and then the
    // line is quoted without its comment.
    if (!ok) {
      *error = where + (why.empty() ? "cannot read \"" + line + "\"" : why);
      return false;
    }
  }
  if (frames.empty()) {
    *error = path + ": the movie has no pictures";
    return false;
  }
  const int rate = 32000;
  ThpSound sound;
  const bool withSound = toneHz > 0 || !wav.empty();
  // A WAV takes precedence when the source gives both a WAV and a tone.
  if (!wav.empty()) {
    if (!ReadWav(Folder(path) + "/" + wav, &sound, error)) {
      *error = path + ": " + *error;
      return false;
    }
    sound = ResampleSound(sound, rate);
  } else if (toneHz > 0) {
    // Samples per channel for the whole movie: 50 frames at 25 fps make 64000.
    const size_t count = (size_t)(frames.size() * rate / fps);
    sound.channels = 2;
    sound.rate = rate;
    sound.samples.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
      // Fades the tone over its first and last 0.05 s, 1600 samples, so that it does not start or
      // stop with a click; sample 800 is at half level.
      const double env = std::min(1.0, std::min(i, count - i) / (0.05 * rate));
      const double v = toneAmp * env * sin(2 * M_PI * toneHz * (double)i / rate);
      sound.samples[i * 2] = (int16_t)lround(v);
      sound.samples[i * 2 + 1] = (int16_t)lround(v * 0.8);
    }
  }
  if (!MakeThp(frames, (float)fps, quality, withSound ? &sound : nullptr, thp, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace qftools
