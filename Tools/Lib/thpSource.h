// The movie source of the sample disc: a small text that describes a THP movie, compiled with the
// THP writer. UTF-8 text, one setting per line; '#' starts a comment.
//
//   size 320 240              # width and height, multiples of 16
//   fps 25                    # frames per second
//   quality 85                # JPEG quality, 1 to 100 (default 85)
//   card 2 203060 f0c040      # SECONDS of a title card: a gradient between two RRGGBB colours
//                             # with a bright band sweeping across it, faded in and out
//   png logo.png 2            # SECONDS of a PNG beside the source (of the movie's size)
//   tone 440 6000             # a tone under the whole movie: Hz and amplitude, 32 kHz stereo
//   wav music.wav             # or the sound of a WAV beside the source, resampled to 32 kHz
//
// Pictures follow each other in the order given.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace qftools {

/// Compiles the movie source at path into a THP file. False with *error set.
bool CompileMovieSource(const std::string& path, std::vector<uint8_t>* thp, std::string* error);

}  // namespace qftools
