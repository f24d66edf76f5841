// The drawing code of the stand-in (vertices, rasteriser, pixels, textures, copies) is compiled
// optimised in every build: the system's debug and sanitizer builds draw whole frames in their
// tests, and unoptimised that would take seconds a frame. Include this first in such a file.
#pragma once
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#pragma GCC optimize("O2")
#endif
